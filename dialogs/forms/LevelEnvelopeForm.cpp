/*
 * Draws and edits one channel's level envelope: a list of points (frame, gain) read from the
 * engine, each joined to the next by a straight ramp. Draw maps each point and clipped segment
 * into graph coordinates for the window given by viewStart_, viewEnd_ and viewWidth_. MouseMove
 * hit-tests those shapes to choose a point, and ShowPoint fills the point, time and level texts.
 * SetGain, InsertPoint, DeletePoint and CommitLevel change the engine's list, then call Modified.
 * Every change to viewStart_ or viewEnd_ must end with ViewChanged, because the geometry and
 * scroll methods read viewWidth_.
 */
#include "LevelEnvelopeForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "FloatText.h"
#include "Generic.h"
#include "LevelChannels.h"

namespace forms {

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kLevelDecimals = 2;
constexpr float kMaxPercent = 300.0f;

// The gain at frame t of the ramp from (a, ga) to (b, gb).
double GainBetween(uint32_t a, float ga, uint32_t b, float gb, uint32_t t) {
  // Two points on one frame would divide by zero, so the later gain is used. Otherwise gain is
  // linear in t: from (0, 1.0) to (100, 0.0), frame 25 gives 1 + (-1) * 25 / 100 = 0.75.
  if (b == a) return gb;
  return ga + (static_cast<double>(gb) - ga) * (static_cast<double>(t) - a) / (static_cast<double>(b) - a);
}

}  // namespace

void CAudioLevelsVisualDialog::Bind(CZelmo* engine, short number) {
  engine_ = engine;
  number_ = number;
  ClearPoint();
}

void CAudioLevelsVisualDialog::Unbind() {
  engine_ = nullptr;
  dragging_ = false;
  ClearPoint();
}

void CAudioLevelsVisualDialog::InitDialog() {
  ClearPoint();
  dragging_ = false;
  viewStart_ = 0;
  viewEnd_ = source_.length;
  // With no engine bound the channels count as linked, and mode 3 stands for both channels at
  // once.
  independent_ = engine_ ? engine_->GetLevelsChannelsIndependent(number_) : 0;
  channelMode_ = independent_ ? 1 : 3;
  bpmUnits_ = false;
  pointer_.clear();
  ViewChanged();
}

// Geometry. A view of no width puts every point at its left edge.

int CAudioLevelsVisualDialog::FrameToX(uint32_t frame, uint32_t viewStart, uint32_t viewWidth) {
  // A frame before the view is pinned to the left edge rather than going negative. Otherwise the
  // offset is scaled to kGraphWidth and rounded to nearest, so a frame a quarter of the way in
  // lands at a quarter of kGraphWidth.
  if (viewWidth == 0 || frame <= viewStart) return 0;
  return static_cast<int>(std::trunc(static_cast<double>(frame - viewStart) / viewWidth * kGraphWidth + 0.5));
}

int CAudioLevelsVisualDialog::GainToY(float gain) {
  // Full kMaxGain maps to 0, the top, and zero gain maps to kGraphHeight. The scaled height is
  // truncated before the flip, and the flipped value is rounded.
  const double scaled = std::trunc(static_cast<double>(gain) / kMaxGain * kGraphHeight);
  return static_cast<int>(std::trunc(kGraphHeight - scaled + 0.5));
}

uint32_t CAudioLevelsVisualDialog::XToFrame(int x, uint32_t viewStart, uint32_t viewWidth) {
  // The inverse of FrameToX, measured from kAreaLeft. A pointer left of the area gives a negative
  // frame, which is held at 0.
  const double at = static_cast<double>(x - kAreaLeft) / kGraphWidth * viewWidth + viewStart;
  return at <= 0.0 ? 0u : static_cast<uint32_t>(std::trunc(at));
}

float CAudioLevelsVisualDialog::YToGain(int y) {
  // Heights above kAreaBottom give positive gains. kAreaTop gives kMaxGain only when the area is
  // kGraphHeight tall.
  return static_cast<float>(static_cast<double>(kAreaBottom - y) / kGraphHeight * kMaxGain);
}

bool CAudioLevelsVisualDialog::InArea(int x, int y) const {
  return IsPointInRect(x, y, kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
}

std::vector<Zelmo_Level_Entry> CAudioLevelsVisualDialog::Points() const {
  if (!engine_) return {};
  const unsigned int channel = Channel();
  // Room is made before the chain's lock is taken, so the player never waits for an allocation.
  std::vector<Zelmo_Level_Entry> points(static_cast<size_t>(std::max<short>(engine_->GetTotalLevelPoints(number_, channel), 0)));
  const short copied = engine_->CopyLevelEntries(number_, channel, points.data(), static_cast<short>(points.size()));
  // The copy can return fewer entries than were counted, so the list is cut to the copied count; a
  // negative count leaves it empty.
  points.resize(std::min(points.size(), static_cast<size_t>(std::max<short>(copied, 0))));
  return points;
}

CAudioLevelsVisualDialog::Drawing CAudioLevelsVisualDialog::Draw() const {
  Drawing drawing;
  // The last label is taken in double, where three quarters of a width above about 1.4 billion
  // frames does not wrap.
  const uint32_t quarters[4] = {viewStart_, viewStart_ + viewWidth_ / 4, viewStart_ + viewWidth_ / 2,
                                viewStart_ + static_cast<uint32_t>(std::trunc(0.75 * viewWidth_))};
  for (int i = 0; i < 4; ++i) drawing.timeLabels[static_cast<size_t>(i)] = TimeText(quarters[i]);
  const std::vector<Zelmo_Level_Entry> points = Points();
  auto at = [this](uint32_t frame, double gain) {
    return std::pair<int, int>{kGraphLeft + FrameToX(frame, viewStart_, viewWidth_),
                               GainToY(static_cast<float>(gain))};
  };
  bool first = true;
  for (size_t i = 0; i < points.size(); ++i) {
    const Zelmo_Level_Entry& p = points[i];
    const uint32_t frame = p.samplePosition;
    if (frame >= viewStart_ && frame <= viewEnd_) {
      const int x = FrameToX(frame, viewStart_, viewWidth_), y = GainToY(p.gain);
      drawing.squares.push_back(Square(x, y));
      drawing.hitRects.push_back(HitRect(x, y));
      // firstDrawnIndex ties hitRects[k] back to the full list: hit k is point firstDrawnIndex +
      // k.
      if (first) drawing.firstDrawnIndex = static_cast<int>(i);
      first = false;
    }
    if (i > 0) {
      const Zelmo_Level_Entry& q = points[i - 1];
      // Each ramp is clipped to the view, and its ends are re-evaluated on the ramp so a partly
      // visible segment keeps its slope.
      const uint32_t from = std::max(q.samplePosition, viewStart_), to = std::min(frame, viewEnd_);
      if (frame >= viewStart_ && q.samplePosition <= viewEnd_ && from <= to) {
        const auto a = at(from, GainBetween(q.samplePosition, q.gain, frame, p.gain, from));
        const auto b = at(to, GainBetween(q.samplePosition, q.gain, frame, p.gain, to));
        drawing.lines.push_back({a.first, a.second, b.first, b.second});
      }
    }
    // Once a point past the view has had its incoming ramp drawn, nothing later can show, so the
    // held-level tail below is skipped too.
    if (frame > viewEnd_) return drawing;
  }
  // Past the last point its level holds, to the end of the audio.
  const uint32_t audioEnd = std::min(viewEnd_, source_.length);
  // The tail is drawn only when the loop ran to the end of the list.
  if (!points.empty() && points.back().samplePosition < audioEnd && viewStart_ < audioEnd) {
    const auto a = at(std::max(points.back().samplePosition, viewStart_), points.back().gain);
    const auto b = at(audioEnd, points.back().gain);
    drawing.lines.push_back({a.first, a.second, b.first, b.second});
  }
  return drawing;
}

std::string CAudioLevelsVisualDialog::TimeText(uint32_t frame) const {
  // Zeroed so an unwritten buffer reads as an empty string.
  char text[64] = {};
  if (bpmUnits_) {
    FormatSamplesAsTempoTime(frame, kRate, source_.tempo, source_.beatsPerBarChoice, text);
  } else {
    FormatSamplesAsTime(frame, kRate, text);
  }
  return text;
}

std::string CAudioLevelsVisualDialog::LevelText(float gain) const {
  const float percent = gain * 100.0f;
  // units_ 1 shows percent; any other value shows decibels.
  return FormatFloat(units_ == 1 ? percent : PercentToDb(percent), kLevelDecimals);
}

// The mouse.

void CAudioLevelsVisualDialog::MouseMove(int x, int y) {
  if (InArea(x, y)) {
    const float level = YToGain(y);
    char text[128];
    if (units_ == 1) {
      std::snprintf(text, sizeof text, "Time: %s    Level: %.2f %c", TimeText(XToFrame(x, viewStart_, viewWidth_)).c_str(),
                    static_cast<double>(level * 100.0f), '%');
    } else {
      std::snprintf(text, sizeof text, "Time: %s    Level: %.2f dB",
                    TimeText(XToFrame(x, viewStart_, viewWidth_)).c_str(),
                    static_cast<double>(PercentToDb(level * 100.0f)));
    }
    pointer_ = text;
  } else {
    pointer_.clear();
  }
  if (dragging_) {
    // While dragging, a pointer above the area sets kMaxGain and one below it sets silence, so the
    // point can be pushed to either limit.
    SetGain(y < kAreaTop ? kMaxGain : y > kAreaBottom ? 0.0f : YToGain(y));
    return;
  }
  const Drawing drawing = Draw();
  for (size_t k = 0; k < drawing.hitRects.size(); ++k) {
    const Rect& r = drawing.hitRects[k];
    if (IsPointInRect(x, y, r.left, r.top, r.right, r.bottom)) {
      sizeCursor_ = true;
      pointSelected_ = true;
      // Numbers are 1-based positions in the whole list, not just the drawn part.
      pointNumber_ = drawing.firstDrawnIndex + static_cast<int>(k) + 1;
      ShowPoint(pointNumber_);
      return;
    }
  }
  // Outside the area with no hit, the last selection stays as it was.
  if (InArea(x, y)) {
    sizeCursor_ = false;
    pointSelected_ = false;
  }
}

void CAudioLevelsVisualDialog::MouseDown() {
  // SetGain acts on shownPoint_, which a hover over a point has just set.
  if (pointSelected_ && engine_) dragging_ = true;
}

void CAudioLevelsVisualDialog::MouseUp() { dragging_ = false; }

void CAudioLevelsVisualDialog::ShowPoint(int number) {
  const std::vector<Zelmo_Level_Entry> points = Points();
  // Numbers are 1-based; anything outside 1..size, including a point deleted meanwhile, clears the
  // display.
  if (number < 1 || number > static_cast<int>(points.size())) {
    ClearPoint();
    return;
  }
  shownPoint_ = number;
  const Zelmo_Level_Entry& p = points[static_cast<size_t>(number - 1)];
  pointText_ = std::to_string(number);
  timeText_ = TimeText(p.samplePosition);
  levelText_ = LevelText(p.gain);
}

void CAudioLevelsVisualDialog::ClearPoint() {
  pointSelected_ = false;
  sizeCursor_ = false;
  pointNumber_ = shownPoint_ = 0;
  pointText_.clear();
  timeText_.clear();
  levelText_.clear();
}

void CAudioLevelsVisualDialog::SetGain(float gain) {
  if (!engine_ || shownPoint_ == 0) return;
  engine_->SetLevelEntryGain(number_, static_cast<short>(shownPoint_), Channel(), gain);
  Modified();
  // Reloads the texts so the level field shows the value the engine now holds.
  ShowPoint(shownPoint_);
}

// The point commands.

void CAudioLevelsVisualDialog::OpenContextMenu(int x, int y) {
  contextX_ = x;
  contextY_ = y;
}

void CAudioLevelsVisualDialog::InsertPoint() {
  // Only a right-click inside the graph's left edge can place a point.
  if (!engine_ || contextX_ < kAreaLeft) return;
  const uint32_t frame = XToFrame(contextX_, viewStart_, viewWidth_);
  const unsigned int channel = Channel();
  if (engine_->CheckIfLevelPointExists(number_, frame, channel)) {
    Tell(kPointExistsText);
    return;
  }
  if (frame == 0 || frame > viewEnd_) return;
  // The new point takes the envelope's current level at that frame, so inserting it leaves the
  // curve's shape unchanged.
  Zelmo_Level_Entry entry{GetUniqueTickCount(), source_.tempo, engine_->GetLevelVolumeAt(number_, frame, channel),
                          frame, frame};
  engine_->AddLevelEntry(number_, &entry, channel);
  // Numbers after the new point moved on by one.
  ClearPoint();
  Modified();
}

void CAudioLevelsVisualDialog::DeletePoint() {
  if (!engine_ || !pointSelected_) return;
  // Point 1 is the envelope's starting level and is refused here with a message.
  if (pointNumber_ == 1) {
    Tell(kInitialPointText);
    return;
  }
  // The engine's removal call is given the 1-based number minus one.
  engine_->RemoveLevelEntryByNumber(number_, static_cast<unsigned int>(pointNumber_ - 1), Channel());
  ClearPoint();
  Modified();
}

void CAudioLevelsVisualDialog::CommitLevel(const std::string& text) {
  if (shownPoint_ == 0) {
    levelText_.clear();
    return;
  }
  const float typed = ParseFloat(text);
  // Typed decibels are turned into percent first, so both units share the limits below.
  float percent = units_ == 1 ? typed : DbToPercent(typed);
  // No number and below nothing are silence.
  if (!(percent > 0.0f)) percent = 0.0f;
  // At most 300 percent, a gain of 3.0; typing 150 in percent mode stores 1.5.
  percent = std::min(percent, kMaxPercent);
  SetGain(percent / 100.0f);
}

// The combos.

void CAudioLevelsVisualDialog::SelectChannel(int index) {
  if (!independent_) return;
  // Combo index 1 is the right channel (mode 2); index 0 is the left (mode 1).
  channelMode_ = index == 1 ? 2 : 1;
  ClearPoint();
}

void CAudioLevelsVisualDialog::SelectUnits(int index) {
  units_ = index != 0 ? 1 : 0;
  if (shownPoint_) ShowPoint(shownPoint_);
}

void CAudioLevelsVisualDialog::SelectTimeUnits(int index) {
  bpmUnits_ = index != 0;
  if (shownPoint_) ShowPoint(shownPoint_);
}

// The view.

void CAudioLevelsVisualDialog::ZoomIn() {
  // A view narrower than kSmallestZoomWidth frames is not narrowed further.
  if (viewWidth_ < kSmallestZoomWidth) return;
  if (viewStart_ == 0) {
    // At the start of the audio the left edge stays and the width halves. At the end the right
    // edge stays. Otherwise a quarter comes off each side, so 1000–5000 becomes 2000–4000.
    viewEnd_ = viewWidth_ / 2;
  } else if (viewEnd_ == source_.length) {
    viewStart_ += viewWidth_ / 2;
  } else {
    viewStart_ += viewWidth_ / 4;
    viewEnd_ -= viewWidth_ / 4;
  }
  ViewChanged();
}

void CAudioLevelsVisualDialog::ZoomOut() {
  const uint32_t quarter = viewWidth_ / 4;
  // Widens by a quarter on each side, with the start held at 0 and the end at the audio length.
  viewStart_ = viewStart_ > quarter ? viewStart_ - quarter : 0;
  // Never past the project's end, even from a view that reached a later point.
  viewEnd_ = std::max(viewStart_, std::min(source_.length, viewEnd_ + quarter));
  ViewChanged();
}

void CAudioLevelsVisualDialog::ViewAll() {
  viewStart_ = 0;
  const std::vector<Zelmo_Level_Entry> points = Points();
  // Reaches the later of the audio's end and the last point, so every point is in view.
  viewEnd_ = std::max(source_.length, points.empty() ? 0u : points.back().samplePosition);
  ViewChanged();
}

void CAudioLevelsVisualDialog::Scroll(SliderAction action, int thumb) {
  const uint32_t width = viewWidth_;
  const uint32_t total = source_.length;
  uint32_t step = 0;
  switch (action) {
    case SliderAction::LineLess:
    case SliderAction::LineMore: step = width / 4; break;
    case SliderAction::PageLess:
    case SliderAction::PageMore: step = width; break;
    case SliderAction::Track: {
      // The thumb's place out of kScrollSteps is scaled to a start frame in the audio.
      viewStart_ = static_cast<uint32_t>(std::trunc(static_cast<double>(std::clamp(thumb, 0, kScrollSteps)) /
                                                    kScrollSteps * total));
      // The thumb's last place still shows a full view.
      if (total >= width && viewStart_ > total - width) viewStart_ = total - width;
      // Every scroll keeps the width and moves both edges together.
      viewEnd_ = viewStart_ + width;
      ViewChanged();
      return;
    }
    default: return;
  }
  if (action == SliderAction::LineLess || action == SliderAction::PageLess) {
    viewStart_ = viewStart_ > step ? viewStart_ - step : 0;
    viewEnd_ = viewStart_ + width;
  } else {
    uint32_t end = viewEnd_ + step;
    // Scrolling forward stops at the audio's end, but a view already past it is not pulled back.
    if (end > total) end = std::max(total, viewEnd_);
    viewEnd_ = end;
    viewStart_ = end - width;
  }
  ViewChanged();
}

// Derived state: each view change must pass through here before anything draws or maps
// coordinates.
void CAudioLevelsVisualDialog::ViewChanged() { viewWidth_ = viewEnd_ - viewStart_; }

int CAudioLevelsVisualDialog::ScrollPage() const {
  if (source_.length == 0) return kSmallestScrollPage;
  // The thumb's size is the share of the audio in view, between kSmallestScrollPage and
  // kScrollSteps steps.
  const double page = std::trunc(static_cast<double>(viewWidth_) / source_.length * kScrollSteps);
  return static_cast<int>(std::clamp(page, static_cast<double>(kSmallestScrollPage), static_cast<double>(kScrollSteps)));
}

int CAudioLevelsVisualDialog::ScrollPosition() const {
  if (source_.length == 0) return 0;
  // An empty audio gives position 0 rather than dividing by zero.
  const double position = std::trunc(static_cast<double>(viewStart_) / source_.length * kScrollSteps);
  return static_cast<int>(std::min(position, static_cast<double>(kScrollSteps)));
}

// What is shown.

std::string CAudioLevelsVisualDialog::Text(int controlId) const {
  switch (controlId) {
    case kPointer: return pointer_;
    case kPoint: return pointText_;
    case kTime: return timeText_;
    case kLevel: return levelText_;
    case kLevelUnit: return units_ == 1 ? "%" : "dB";
    default: return "";
  }
}

std::vector<std::string> CAudioLevelsVisualDialog::Items(int comboId) const {
  switch (comboId) {
    case kChannel:
      return independent_ ? std::vector<std::string>{"Left Channel", "Right Channel"}
                          : std::vector<std::string>{"Both Channels"};
    case kTimeUnits: return {"Standard", "BPM"};
    case kUnits: return {"Decibel", "Percentage"};
    default: return {};
  }
}

int CAudioLevelsVisualDialog::Selection(int comboId) const {
  switch (comboId) {
    // Mode 2 (right) is combo row 1. Modes 1 and 3 both show row 0, since the linked list has one
    // row.
    case kChannel: return channelMode_ == 2 ? 1 : 0;
    case kTimeUnits: return bpmUnits_ ? 1 : 0;
    // units_ doubles as the combo row: 0 is decibels, 1 is percent.
    case kUnits: return units_;
    default: return 0;
  }
}

void CAudioLevelsVisualDialog::Tell(const std::string& text) const {
  // Messages and change notices go only to callbacks that have been set; an unset one drops them.
  if (inform_) inform_(text);
}

void CAudioLevelsVisualDialog::Modified() const {
  if (modified_) modified_();
}

}  // namespace forms
