/*
 * Checks the draw library's canvas pixel by pixel on small CBitmaps: filled shapes and lines with
 * their left-out edges, pens and brushes, blits with clipping, masks and alpha, exact inversion,
 * scaled painting, opaque text and font mapping. Most tests draw on a fresh kGround bitmap and
 * compare Picture's text rendering against a literal, so a wrong pixel shows as a wrong character
 * in its place.
 */
#include "draw/Canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>
#include <random>
#include <string>

using namespace draw;

namespace {

// Three distinct colours, so Picture can tell ink, fill and ground apart; kFill is stored as
// 0xFF8000.
constexpr COLORREF kGround = Rgb(0xF8, 0xF8, 0xF8);
constexpr COLORREF kInk = Rgb(10, 20, 30);
constexpr COLORREF kFill = Rgb(0, 128, 255);

// The pixels of a bitmap as rows of '#' (ink), 'o' (fill) and '.' (anything else).
std::string Picture(const CBitmap& bitmap, const Rect& part) {
  std::string rows;
  // part is half-open and each row ends in a newline, so a 5 by 4 bitmap gives four lines of five
  // characters.
  for (int y = part.top; y < part.bottom; ++y) {
    for (int x = part.left; x < part.right; ++x) {
      const COLORREF c = bitmap.Pixel(x, y);
      rows += c == kInk ? '#' : c == kFill ? 'o' : '.';
    }
    rows += '\n';
  }
  return rows;
}

}  // namespace

// COLORREF keeps red in the low byte, so 0xFF8000 is red 0, green 128, blue 255; QRgb puts alpha
// and red on top, which turns 0xB4A791 into 0xFF91A7B4.
TEST(Colour, ColorRefIsBlueGreenRed) {
  EXPECT_EQ(RedOf(0xFF8000), 0);
  EXPECT_EQ(GreenOf(0xFF8000), 128);
  EXPECT_EQ(BlueOf(0xFF8000), 255);
  EXPECT_EQ(Rgb(0, 128, 255), 0xFF8000u);
  EXPECT_EQ(ToQRgb(0xB4A791), 0xFF91A7B4u);
  EXPECT_EQ(FromQRgb(0xFF91A7B4u), 0xB4A791u);
  EXPECT_EQ(Inverted(0xF8F8F8), 0x070707u);
}

TEST(Canvas, FilledRectanglesLeaveOutRightAndBottomEdges) {
  struct Case {
    Rect rect;
    const char* picture;
  } cases[] = {
      {{1, 1, 4, 3}, ".....\n.###.\n.###.\n.....\n"},
      {{2, 2, 2, 4}, ".....\n.....\n.....\n.....\n"},     // no width
      {{3, 1, 1, 3}, ".....\n.....\n.....\n.....\n"},     // right before left
      {{-2, -2, 2, 1}, "##...\n.....\n.....\n.....\n"},   // clipped at the corner
      {{3, 2, 9, 9}, ".....\n.....\n...##\n...##\n"},     // clipped past the edge
  };
  // Each case gets a fresh bitmap; {1, 1, 4, 3} fills columns 1 to 3 and rows 1 to 2, leaving out
  // right 4 and bottom 3.
  for (const Case& c : cases) {
    CBitmap bitmap(5, 4, 1.0, kGround);
    CCanvas canvas(bitmap);
    canvas.FillSolidRect(c.rect, kInk);
    EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), c.picture) << c.rect.left << "," << c.rect.top;
  }
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
  struct Case {
    Point from, to;
    const char* picture;
  } cases[] = {
      {{0, 1}, {4, 1}, ".....\n####.\n.....\n.....\n"},
      {{4, 2}, {0, 2}, ".....\n.....\n.####\n.....\n"},
      {{2, 0}, {2, 4}, "..#..\n..#..\n..#..\n..#..\n"},
      {{0, 0}, {3, 3}, "#....\n.#...\n..#..\n.....\n"},
      {{1, 1}, {1, 1}, ".....\n.....\n.....\n.....\n"},
  };
  // Only the start is drawn, in either direction: {4, 2} to {0, 2} marks columns 4 down to 1, and
  // a zero-length line marks nothing.
  for (const Case& c : cases) {
    CBitmap bitmap(5, 4, 1.0, kGround);
    CCanvas canvas(bitmap);
    canvas.SelectPen(CPen::Solid(kInk));
    canvas.MoveTo(c.from.x, c.from.y);
    canvas.LineTo(c.to.x, c.to.y);
    EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), c.picture);
    EXPECT_EQ(canvas.CurrentPosition(), c.to);
  }
}

TEST(Canvas, PolylineDrawsEveryPointButTheLast) {
  CBitmap bitmap(5, 4, 1.0, kGround);
  CCanvas canvas(bitmap);
  canvas.SelectPen(CPen::Solid(kInk));
  canvas.MoveTo(4, 3);
  // The polyline starts at its first point, not at (4, 3), and keeps that position; each segment
  // leaves out its end, so (3, 3) to (0, 3) marks columns 3 to 1.
  canvas.Polyline({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
  EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), "####.\n...#.\n...#.\n.###.\n");
  EXPECT_EQ(canvas.CurrentPosition(), (Point{4, 3}));
}

TEST(Canvas, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  struct Case {
    CPen pen;
    const char* picture;
  } cases[] = {
      {CPen::Solid(kInk), "......\n.####.\n.#oo#.\n.####.\n......\n"},
      {CPen::Solid(kInk, 2), "......\n.####.\n.####.\n.####.\n......\n"},
      // Without a pen the fill stops one pixel short on the right and below.
      {CPen::None(), "......\n.ooo..\n.ooo..\n......\n......\n"},
  };
  // Rectangle(1, 1, 5, 4) outlines columns 1 to 4 and rows 1 to 3 with a one-pixel pen, leaving
  // columns 2 and 3 of row 2 for the brush.
  for (const Case& c : cases) {
    CBitmap bitmap(6, 5, 1.0, kGround);
    CCanvas canvas(bitmap);
    canvas.SelectPen(c.pen);
    canvas.SelectBrush(CBrush::Solid(kFill));
    canvas.Rectangle(1, 1, 5, 4);
    EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), c.picture);
  }
}

TEST(Canvas, HollowBrushAndFrameRectKeepTheInside) {
  CBitmap bitmap(6, 5, 1.0, kGround);
  CCanvas canvas(bitmap);
  canvas.SelectPen(CPen::Solid(kInk));
  canvas.SelectBrush(CBrush::Hollow());
  canvas.Rectangle(0, 0, 4, 4);
  // The frame is drawn in the brush colour over the earlier outline, as at (2, 3); the hollow
  // brush and the frame both leave what lies inside them untouched.
  canvas.FrameRect({2, 1, 6, 5}, CBrush::Solid(kFill));
  EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), "####..\n#.oooo\n#.o#.o\n##o#.o\n..oooo\n");
}

TEST(Canvas, DottedPenDrawsOnePixelInThree) {
  CBitmap bitmap(10, 1, 1.0, kGround);
  CCanvas canvas(bitmap);
  canvas.SelectPen(CPen::Dotted(kInk));
  canvas.MoveTo(0, 0);
  canvas.LineTo(10, 0);
  EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), "#..#..#..#\n");
}

TEST(Canvas, PolygonFillsInsideItsEdgesAndOutlinesClosed) {
  CBitmap bitmap(7, 6, 1.0, kGround);
  CCanvas canvas(bitmap);
  canvas.SelectPen(CPen::None());
  canvas.SelectBrush(CBrush::Solid(kFill));
  // Without a pen the fill leaves out column 5 and row 4; with a pen the closed outline adds them.
  canvas.Polygon({{1, 1}, {5, 1}, {5, 4}, {1, 4}});
  EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), ".......\n.oooo..\n.oooo..\n.oooo..\n.......\n.......\n");
  canvas.SelectPen(CPen::Solid(kInk));
  canvas.Polygon({{1, 1}, {5, 1}, {5, 4}, {1, 4}});
  EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), ".......\n.#####.\n.#ooo#.\n.#ooo#.\n.#####.\n.......\n");
}

TEST(Canvas, InversionIsExactAndUndoesItself) {
  for (const double scale : {1.0, 2.0, 1.5}) {
    CBitmap bitmap(40, 30, scale, kGround);
    // Fixed-seed random opaque pixels, so an inversion that missed or doubled a device pixel
    // cannot hide in a flat ground.
    std::mt19937 random(7);
    for (int y = 0; y < bitmap.Image().height(); ++y) {
      for (int x = 0; x < bitmap.Image().width(); ++x) bitmap.Image().setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
    }
    const QImage before = bitmap.Image().copy();
    {
      CCanvas canvas(bitmap);
      canvas.InvertRect({5, 0, 6, 30});  // a one-pixel column, as the tracking bar
      canvas.InvertRect({0, 3, 25, 20});
      // (5, 1) lies in the column but above the second rectangle, so it is inverted once.
      EXPECT_EQ(bitmap.Pixel(5, 1), Inverted(FromQRgb(before.pixel(bitmap.Device(5), bitmap.Device(1)))));
      EXPECT_NE(bitmap.Image(), before);
      canvas.InvertRect({0, 3, 25, 20});
      canvas.InvertRect({5, 0, 6, 30});
    }
    EXPECT_EQ(bitmap.Image(), before) << "scale " << scale;
  }
}

// The tracking bar moves by repainting its old and new columns only: at every
// scale the screen must then show what a repaint of the whole would, or the
// bar leaves a trail.
TEST(Canvas, ARepaintedColumnLandsOnTheScreenAsTheWholeWould) {
  // At 1.5 and 1.25 a logical column spans a fractional number of device pixels, which is where a
  // partial repaint could differ from a full one.
  for (const double scale : {1.0, 2.0, 1.5, 1.25}) {
    CBitmap bitmap(40, 30, scale, kGround);
    std::mt19937 random(11);
    for (int y = 0; y < bitmap.Image().height(); ++y) {
      for (int x = 0; x < bitmap.Image().width(); ++x) bitmap.Image().setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
    }
    const auto whole = [&] {
      QImage screen(bitmap.Image().size(), QImage::Format_RGB32);
      screen.setDevicePixelRatio(scale);
      screen.fill(Qt::black);
      QPainter painter(&screen);
      bitmap.PaintTo(painter, 0, 0);
      return screen;
    };
    QImage screen = whole();
    for (int x = 3; x < 9; ++x) {
      for (int pass = 0; pass < 2; ++pass) {  // drawn, then taken away
        const Rect column{x, 0, x + 1, 30};
        CCanvas(bitmap).InvertRect(column);
        {
          // Only the column's rectangle is painted onto the screen kept across steps, so any
          // device pixel it misses keeps its old colour.
          QPainter painter(&screen);
          bitmap.PaintTo(painter, column.left, column.top, column);
        }
        EXPECT_EQ(screen, whole()) << "scale " << scale << ", column " << x << ", pass " << pass;
      }
    }
  }
}

TEST(Canvas, InvertingTheGroundGivesItsComplement) {
  CBitmap bitmap(3, 3, 1.0, kGround);
  CCanvas canvas(bitmap);
  canvas.InvertRect({1, 0, 2, 3});
  EXPECT_EQ(bitmap.Pixel(1, 1), 0x070707u);
  EXPECT_EQ(bitmap.Pixel(0, 1), kGround);
  EXPECT_EQ(bitmap.Pixel(2, 1), kGround);
}

TEST(Canvas, LogicalPixelsCoverTheirDeviceBlockAtScale) {
  CBitmap bitmap(4, 3, 2.0, kGround);
  ASSERT_EQ(bitmap.Image().size(), QSize(8, 6));
  CCanvas canvas(bitmap);
  canvas.SelectPen(CPen::Solid(kInk));
  canvas.MoveTo(1, 1);
  canvas.LineTo(3, 1);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The line marks logical pixels 1 and 2 of row 1, which at scale 2 are device columns 2 to 5
      // of rows 2 and 3.
      const bool inLine = x >= 2 && x < 6 && y >= 2 && y < 4;
      EXPECT_EQ(FromQRgb(bitmap.Image().pixel(x, y)), inLine ? kInk : kGround) << x << "," << y;
    }
  }
}

TEST(Canvas, BlitCopiesClipsAndMasks) {
  CBitmap source(3, 2, 1.0, kInk);
  source.Image().setPixel(1, 0, ToQRgb(kFill));
  CBitmap bitmap(5, 3, 1.0, kGround);
  CCanvas canvas(bitmap);
  canvas.Blit(3, 1, source);  // the right column falls off the bitmap
  EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), ".....\n...#o\n...##\n");
  // Source pixels equal to kFill are skipped, so (1, 0) keeps the ground while the ink overwrites
  // the rest of rows 0 and 1.
  canvas.BlitMasked(0, 0, 3, 2, source, 0, 0, kFill);
  EXPECT_EQ(Picture(bitmap, bitmap.Bounds()), "#.#..\n####o\n...##\n");
}

TEST(Canvas, BlitBlendsASourceWithAlpha) {
  CBitmap source = CBitmap::Transparent(2, 1);
  // Only pixel 0 is opaque; pixel 1 stays fully transparent, so the ground must show through
  // there.
  source.Image().setPixel(0, 0, qPremultiply(qRgba(0, 128, 255, 255)));
  CBitmap bitmap(2, 1, 1.0, kGround);
  CCanvas canvas(bitmap);
  canvas.Blit(0, 0, source);
  EXPECT_EQ(bitmap.Pixel(0, 0), kFill);
  EXPECT_EQ(bitmap.Pixel(1, 0), kGround);
}

TEST(Canvas, OpaqueTextFillsItsExtentWithTheBackColour) {
  CBitmap bitmap(40, 30, 1.0, kGround);
  CCanvas canvas(bitmap);
  canvas.SelectFont(CFont::FromPixelHeight("Arial", 10));
  canvas.SetBackMode(BackMode::Opaque);
  canvas.SetBackColour(kFill);
  canvas.TextOut(3, 4, QStringLiteral("  "));  // spaces: an extent without glyphs
  const QSize extent = canvas.TextExtent(QStringLiteral("  "));
  ASSERT_GT(extent.width(), 2);
  // The extent's first and last pixels from (3, 4) take the back colour, while the pixels just
  // past either side keep the ground.
  EXPECT_EQ(bitmap.Pixel(3, 4), kFill);
  EXPECT_EQ(bitmap.Pixel(3 + extent.width() - 1, 4 + extent.height() - 1), kFill);
  EXPECT_EQ(bitmap.Pixel(3 + extent.width(), 4), kGround);
  EXPECT_EQ(bitmap.Pixel(2, 4), kGround);
}

TEST(Font, FacesMapOntoLiberationFontsBySize) {
  bool bold = false;
  EXPECT_EQ(MapFontFace("Arial", &bold), QStringLiteral("Liberation Sans"));
  EXPECT_FALSE(bold);
  EXPECT_EQ(MapFontFace("Arial Bold", &bold), QStringLiteral("Liberation Sans"));
  EXPECT_TRUE(bold);
  EXPECT_EQ(MapFontFace("Tohama"), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(MapFontFace("Courier New"), QStringLiteral("Liberation Mono"));
  // Point tenths become whole pixels: 100 gives 13 and 85 gives 11.
  EXPECT_EQ(PointTenthsToPixels(100), 13);
  EXPECT_EQ(PointTenthsToPixels(85), 11);
  const CFont font = CFont::FromPointTenths("Arial Bold", 100);
  EXPECT_EQ(font.PixelHeight(), 13);
  EXPECT_EQ(font.Get().weight(), QFont::Bold);
  // The installed family, not a stand-in: text measures alike on every machine.
  EXPECT_EQ(QFontInfo(font.Get()).family(), QStringLiteral("Liberation Sans"));
}
