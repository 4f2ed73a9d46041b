/*
 * CBitmap keeps a QImage in device pixels together with a logical width and height and the scale
 * between them. Every coordinate a caller passes is logical and is turned into device pixels by
 * flooring logical times scale. The constructor and the factories make either an opaque RGB32
 * image or a premultiplied ARGB one. Pixel and Alpha read one logical point. Transposed and Copy
 * derive new bitmaps that keep the scale, and PaintTo draws a logical part at the exact extent of
 * its device pixels.
 */
#include "draw/Bitmap.h"

#include <cmath>

namespace draw {

namespace {

// Sizes of zero or less give 0, so QImage is built null rather than asked for a negative size. The
// 1e-9 stops a product that rounding leaves just under a whole number from flooring one short.
// Example: 100 logical at 1.25 gives 125 device pixels, and 3 at 1.5 gives floor(4.5) = 4.
int DeviceSize(int logical, double scale) {
  return logical <= 0 ? 0 : static_cast<int>(std::floor(logical * scale + 1e-9));
}

}  // namespace

// The logical size is clamped at 0 as well, so Pixel and Alpha treat a negative request as an
// empty bitmap.
CBitmap::CBitmap(int width, int height, double scale, COLORREF fill)
    : image_(DeviceSize(width, scale), DeviceSize(height, scale), QImage::Format_RGB32),
      scale_(scale),
      width_(std::max(0, width)),
      height_(std::max(0, height)) {
  // A zero-sized image is null and is left unfilled.
  if (!image_.isNull()) image_.fill(ToQRgb(fill));
}

CBitmap CBitmap::Transparent(int width, int height, double scale) {
  CBitmap bitmap;
  bitmap.image_ = QImage(DeviceSize(width, scale), DeviceSize(height, scale), QImage::Format_ARGB32_Premultiplied);
  // In premultiplied ARGB, 0 is fully transparent, so every pixel starts see-through.
  if (!bitmap.image_.isNull()) bitmap.image_.fill(0);
  bitmap.scale_ = scale;
  bitmap.width_ = std::max(0, width);
  bitmap.height_ = std::max(0, height);
  return bitmap;
}

// The logical size is derived back from the device size. Example: 250 pixels at scale 1.5 gives
// floor(166.67) = 166. The device pixel ratio is reset to 1, so only scale_ carries the scale and
// the image's own ratio cannot scale it again.
CBitmap CBitmap::FromImage(QImage image, double scale) {
  CBitmap bitmap;
  const bool alpha = image.hasAlphaChannel();
  bitmap.image_ = image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  bitmap.image_.setDevicePixelRatio(1.0);
  bitmap.scale_ = scale;
  bitmap.width_ = static_cast<int>(std::floor(bitmap.image_.width() / scale + 1e-9));
  bitmap.height_ = static_cast<int>(std::floor(bitmap.image_.height() / scale + 1e-9));
  return bitmap;
}

// Uses the same rounding as DeviceSize but does not clamp negatives, so a negative logical edge
// maps to a negative device edge.
int CBitmap::ScaledDevice(int logical) const { return static_cast<int>(std::floor(logical * scale_ + 1e-9)); }

COLORREF CBitmap::Pixel(int x, int y) const {
  // A point outside the logical bounds reads as 0 rather than touching the image. A point inside
  // is mapped to its device pixel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return FromQRgb(image_.pixel(Device(x), Device(y)));
}

int CBitmap::Alpha(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return qAlpha(image_.pixel(Device(x), Device(y)));
}

// Rows and columns are swapped over device pixels. Each pixel is read as a 32-bit QRgb, which both
// formats used here store. The logical width and height swap with them. For a null image the loops
// do nothing.
CBitmap CBitmap::Transposed() const {
  CBitmap result;
  result.image_ = QImage(image_.height(), image_.width(), image_.format());
  for (int y = 0; y < image_.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    for (int x = 0; x < image_.width(); ++x) {
      reinterpret_cast<QRgb*>(result.image_.scanLine(x))[y] = row[x];
    }
  }
  result.scale_ = scale_;
  result.width_ = height_;
  result.height_ = width_;
  return result;
}

CBitmap CBitmap::Copy(const Rect& part) const {
  const Rect clipped = part.Intersected(Bounds());
  if (clipped.IsEmpty()) return CBitmap();
  CBitmap result;
  // Each device extent is the difference of two floored edges, so copies of neighbouring parts
  // tile without a gap or an overlap. Example: at 1.5, logical 1 to 3 becomes device 1 to 4, which
  // is 3 pixels.
  result.image_ = image_.copy(Device(clipped.left), Device(clipped.top), Device(clipped.right) - Device(clipped.left),
                              Device(clipped.bottom) - Device(clipped.top));
  result.scale_ = scale_;
  result.width_ = clipped.Width();
  result.height_ = clipped.Height();
  return result;
}

// The point (x, y) is where part's top-left corner lands. When part reaches outside the bounds,
// the target is shifted by however much was clipped. Example: part.left = -2 is clipped to 0, so
// drawing starts at x + 2.
void CBitmap::PaintTo(QPainter& painter, int x, int y, const Rect& part) const {
  const Rect clipped = part.Intersected(Bounds());
  if (clipped.IsEmpty() || image_.isNull()) return;
  const QRect source(Device(clipped.left), Device(clipped.top), Device(clipped.right) - Device(clipped.left),
                     Device(clipped.bottom) - Device(clipped.top));
  // The target is the source's own device pixels: a logical rectangle at a
  // fractional scale would stretch them, and a partial repaint would then leave
  // pixels that a repaint of the whole never matches (a moved line's trail).
  const QRectF target(x - part.left + source.left() / scale_, y - part.top + source.top() / scale_,
                      source.width() / scale_, source.height() / scale_);
  painter.drawImage(target, image_, source);
}

}  // namespace draw
