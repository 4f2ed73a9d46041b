/*
 * Holds the state behind one audio effect's dialog and answers the view's questions: which
 * controls exist, and their labels, texts, slider positions, checks and enabled states. Controls
 * come in left/right pairs. Pairs 1 and 2 are gain levels shown in dB or percent; higher pairs are
 * plain values with their own ranges. kPairControls maps each pair to its edit, unit-label and
 * slider ids. Input arrives through Check, Click, Select, Commit and Scroll, which clamp values,
 * mirror them to the other channel when locked and refresh the affected controls; level, value and
 * slider changes then call UpdateEffect. Presets are byte records with per-key offsets: built-ins
 * first, then user presets read from and written back to a file.
 */
#include "FXDialog.h"

#include <cstdio>

#include "FloatText.h"
#include "edit/EditOperation.h"

namespace forms {

// Per pair, in pair order: edit ids, unit-label ids and slider ids, each given as left then right.
// A 0 marks a control the pair lacks, and Side never matches it.
const PairControls kPairControls[kPairs] = {
    {{1163, 1164}, {1165, 1166}, {1161, 1162}}, {{1178, 1179}, {1180, 1181}, {1192, 1193}},
    {{1182, 1183}, {0, 0}, {0, 0}},             {{1184, 1185}, {0, 0}, {0, 0}},
    {{1198, 1199}, {0, 0}, {0, 0}},             {{1196, 1197}, {0, 0}, {0, 0}},
    {{1121, 1122}, {0, 0}, {0, 0}},
};

namespace {

constexpr int kLevelDecimals = 2;
constexpr int kInitialFinalDecimals = 4;
// Remove's "skip nothing".
constexpr int kSkipNone = 9999;

struct ScrollItem {
  const char* name;
  int pair;
};
// The scroll-item combo's entries, each with the pair it drives; the combo index is the position
// in this list. Example: for echo, index 3 drives pair 5. Kinds without a scroll tool get an empty
// list.
const std::vector<ScrollItem>& ScrollItems(EffectKind kind) {
  static const std::vector<ScrollItem> none;
  static const std::vector<ScrollItem> echo = {
      {"Dry Volume", 1}, {"Wet Volume", 2}, {"Delay", 3}, {"Decline Percentage", 5}};
  static const std::vector<ScrollItem> reverb = {{"Dry Volume", 1},
                                                 {"Wet Volume", 2},
                                                 {"Early Refelctions", 3},
                                                 {"Late Refelctions", 4},
                                                 {"Decline Percentage", 5}};
  static const std::vector<ScrollItem> modulated = {{"Dry Volume", 1}, {"Wet Volume", 2},    {"Delay", 3},
                                                    {"LFO Delay", 4},  {"LFO Frequency", 6}, {"LFO Phase", 7}};
  switch (kind) {
    case EffectEcho: return echo;
    case EffectReverb: return reverb;
    case EffectChorus:
    case EffectFlange: return modulated;
    default: return none;
  }
}

// Where each kind keeps pairs 3 to 7 in its preset records (left; right follows at +4).
struct PairOffset {
  int pair;
  uint32_t offset;
};
// Example: reverb keeps pair 4's left value at 172 and its right value at 176. Keys not listed
// keep no plain pairs.
std::vector<PairOffset> PairOffsets(const std::string& key) {
  if (key == "reverb") return {{3, 164}, {4, 172}, {5, 180}};
  if (key == "echo") return {{3, 164}, {5, 172}};
  if (key == "flange" || key == "chorus") return {{3, 164}, {4, 172}, {6, 180}, {7, 188}};
  return {};
}
// Keys whose records hold the two gain levels at kLevelOffset.
bool KeepsLevels(const std::string& key) {
  return key == "fade" || key == "reverb" || key == "echo" || key == "flange" || key == "chorus";
}
// Example: level pair 0 uses 132 for left, 136 for right, and 140 and 144 for their percent flags;
// pair 1 uses 148 through 160 in the same order.
constexpr uint32_t kLevelOffset[2] = {132, 148};  // then right +4, flags +8 and +12
// Offsets are reused across keys without meeting in one record. Only fade writes the curve and it
// has no plain pairs; stretch_compress and equalizer use 132 but keep no levels.
constexpr uint32_t kCurveOffset = 164;
constexpr uint32_t kInitialOffset = 132, kFinalOffset = 136;
constexpr uint32_t kEqualizerSlopeOffset = 132;

// Example: with ids {1163, 1164}, control 1164 gives 1 and 1163 gives 0; any id outside the pair
// gives -1.
int Side(int controlId, const int ids[2]) {
  if (controlId == ids[0] && ids[0] != 0) return 0;
  if (controlId == ids[1] && ids[1] != 0) return 1;
  return -1;
}

}  // namespace

CFXDialog::CFXDialog(int templateId, std::string caption, std::string source)
    : source_(std::move(source)), templateId_(templateId), caption_(std::move(caption)) {
  char folder[256] = {};
  // The preset folder stays empty unless GetProgramFolder returns 1.
  if (GetProgramFolder(folder) == 1) presetFolder_ = folder;
}

void CFXDialog::Tell(const std::string& text) const {
  // With no inform_ set, messages are dropped.
  if (inform_) inform_(text);
}

bool CFXDialog::Has(int controlId) const {
  switch (controlId) {
    case id::kOk:
    case id::kCancel: return true;
    case id::kScopeHighlighted:
    case id::kScopeMarkers:
    case id::kScopeWhole: return hasScope_;
    case id::kLock: return hasLock_;
    case id::kSame: return hasSame_;
    case id::kLeft:
    case id::kRight: return hasChannelChecks_;
    case id::kUnits: return hasUnits_;
    case id::kSlope: return hasSlope_;
    case id::kScrollItem:
    case id::kScrollLeft:
    case id::kScrollRight: return hasScrollTool_;
    case id::kPresetList:
    case id::kPresetName:
    case id::kPresetAdd:
    case id::kPresetRemove: return hasPresets_;
    case id::kInitial:
    case id::kFinal: return hasInitialFinal_;
    case id::kInitialSlider:
    case id::kFinalSlider: return hasInitialFinal_ && hasInitialFinalSliders_;
    default: break;
  }
  // Pairs 1 and 2 read levels_, and higher pairs read values_[pair - 3]. Sliders exist only for
  // level pairs that have their own.
  for (int pair = 1; pair <= kPairs; ++pair) {
    const PairControls& c = kPairControls[pair - 1];
    const bool present = pair <= 2 ? levels_[pair - 1].present : values_[pair - 3].present;
    if (Side(controlId, c.edit) >= 0) return present;
    if (Side(controlId, c.unitLabel) >= 0) return present;
    if (Side(controlId, c.slider) >= 0) return present && pair <= 2 && levels_[pair - 1].ownSliders;
  }
  return false;
}

std::string CFXDialog::Text(int controlId) const {
  const auto it = texts_.find(controlId);
  // Controls never set read as empty text, position 0, unchecked (below) and enabled.
  return it == texts_.end() ? std::string() : it->second;
}
int CFXDialog::Position(int sliderId) const {
  const auto it = positions_.find(sliderId);
  return it == positions_.end() ? 0 : it->second;
}
bool CFXDialog::Checked(int controlId) const {
  const auto it = checked_.find(controlId);
  return it != checked_.end() && it->second;
}
bool CFXDialog::Enabled(int controlId) const {
  const auto it = enabled_.find(controlId);
  return it == enabled_.end() || it->second;
}

std::vector<std::string> CFXDialog::Items(int comboId) const {
  if (comboId == id::kUnits) return {"Decibel", "Percentage"};
  if (comboId == id::kSlope) return {"Linear", "Logarithmic"};
  if (comboId == id::kScrollItem) {
    std::vector<std::string> names;
    for (const ScrollItem& item : ScrollItems(effectKind_)) names.emplace_back(item.name);
    return names;
  }
  return {};
}

std::string CFXDialog::Label(int controlId) const {
  switch (controlId) {
    case id::kOk: return "OK";
    case id::kCancel: return "Cancel";
    // The three scope radios take their labels from scopeTexts_ in radio order.
    case id::kScopeHighlighted: return scopeTexts_[0];
    case id::kScopeMarkers: return scopeTexts_[1];
    case id::kScopeWhole: return scopeTexts_[2];
    case id::kLock: return "Lock Left and Right Channels";
    case id::kSame: return "Lock Inital and Final";
    case id::kLeft: return "Left Channel";
    case id::kRight: return "Right Channel";
    case id::kUnits: return "Units:";
    case id::kSlope: return "Slope Type:";
    case id::kScrollItem: return "Use Scroll Tool for:";
    case id::kPresetAdd: return "Add";
    case id::kPresetRemove: return "Remove";
    default: break;
  }
  // Only the left edit of a pair carries the pair's label.
  for (int pair = 1; pair <= kPairs; ++pair) {
    if (Side(controlId, kPairControls[pair - 1].edit) == 0) {
      return pair <= 2 ? levels_[pair - 1].label : values_[pair - 3].label;
    }
  }
  return "";
}

int CFXDialog::Selection(int comboId) const {
  // Any non-zero units or slope value shows as the second combo entry.
  if (comboId == id::kUnits) return units_ != 0 ? 1 : 0;
  if (comboId == id::kSlope) return slope_ != 0 ? 1 : 0;
  if (comboId == id::kScrollItem) return scrollItem_;
  return -1;
}

std::vector<std::string> CFXDialog::PresetNames() const {
  std::vector<std::string> names;
  for (const CPresetRecord& p : presets_) names.push_back(p.Name());
  return names;
}

void CFXDialog::InitDialog() {
  InitControls();
  ShowValues();
}

void CFXDialog::InitControls() {
  // One channel makes the channels dependent and two make them independent. Any other count is
  // reported and leaves channelsIndependent_ as it was.
  if (channelCount_ == 1 || channelCount_ == 2) {
    channelsIndependent_ = channelCount_ == 2;
  } else {
    ReportError("FXDialog", 374, "");
  }
  // The scroll tool starts on its first item each time the dialog opens.
  scrollItem_ = 0;
  if (hasPresets_) LoadPresets();
}

void CFXDialog::ShowValues() {
  if (hasLock_) {
    // Without independent channels the lock shows as ticked and cannot be changed; lock_ itself is
    // left untouched.
    SetChecked(id::kLock, channelsIndependent_ ? lock_ != 0 : true);
    SetEnabled(id::kLock, channelsIndependent_);
  }
  if (hasSame_) SetChecked(id::kSame, same_ != 0);
  if (hasChannelChecks_) {
    SetChecked(id::kLeft, left_ != 0);
    SetChecked(id::kRight, right_ != 0);
  }
  if (hasScope_) {
    // A live effect can act only on the whole. Otherwise a scope whose selection is unavailable
    // falls back to Whole; for example, Markers with no markers becomes Whole.
    if (live_) {
      SetEnabled(id::kScopeHighlighted, false);
      SetEnabled(id::kScopeMarkers, false);
      scope_ = id::kScopeWhole;
    } else {
      SetEnabled(id::kScopeHighlighted, highlightAvailable_);
      SetEnabled(id::kScopeMarkers, markersAvailable_);
      if (!highlightAvailable_ && scope_ == id::kScopeHighlighted) scope_ = id::kScopeWhole;
      if (!markersAvailable_ && scope_ == id::kScopeMarkers) scope_ = id::kScopeWhole;
    }
    for (int radio : {id::kScopeHighlighted, id::kScopeMarkers, id::kScopeWhole}) SetChecked(radio, scope_ == radio);
  }
  ShowUnitLabels();
  UpdateUnits(units_);
  ShowLevelSliders();
  for (int pair = 3; pair <= kPairs; ++pair) ShowValuePair(pair);
  ShowInitialFinal();
  ShowScrollTool();
}

void CFXDialog::ShowUnitLabels() {
  for (int pair = 1; pair <= 2; ++pair) {
    if (!levels_[pair - 1].present) continue;
    // Both channels' unit labels show % in percent units and dB otherwise.
    for (int label : kPairControls[pair - 1].unitLabel) SetText(label, units_ == UnitsPercent ? "%" : "dB");
  }
}

void CFXDialog::UpdateUnits(int32_t units) {
  // Values other than the two known units are ignored.
  if (units != UnitsDecibel && units != UnitsPercent) return;
  for (int pair = 1; pair <= 2; ++pair) {
    if (levels_[pair - 1].present) ShowLevel(pair);
  }
}

void CFXDialog::ShowLevel(int pair) {
  const LevelPair& level = levels_[pair - 1];
  for (int c = 0; c < 2; ++c) {
    // The edits show the current units with two decimals, while sliders below always work in dB.
    const float shown = units_ == UnitsPercent ? level.channel[c].Percent() : level.channel[c].Db();
    SetText(kPairControls[pair - 1].edit[c], FormatFloat(shown, kLevelDecimals));
  }
}

void CFXDialog::ShowLevelSliders() {
  for (int pair = 1; pair <= 2; ++pair) {
    const LevelPair& level = levels_[pair - 1];
    if (!level.present || !level.ownSliders) continue;
    for (int c = 0; c < 2; ++c) {
      SetPosition(kPairControls[pair - 1].slider[c], ValueToPosition(level.channel[c].Db(), level.minDb, level.maxDb));
    }
  }
}

void CFXDialog::ShowValuePair(int pair) {
  const ValuePair& value = values_[pair - 3];
  if (!value.present) return;
  for (int c = 0; c < 2; ++c) SetText(kPairControls[pair - 1].edit[c], FormatFloat(value.value[c], kLevelDecimals));
}

void CFXDialog::ShowInitialFinal() {
  if (!hasInitialFinal_) return;
  SetText(id::kInitial, FormatFloat(initial_, kInitialFinalDecimals));
  SetText(id::kFinal, FormatFloat(final_, kInitialFinalDecimals));
  ShowInitialFinalSliders();
}

void CFXDialog::ShowInitialFinalSliders() {
  if (!hasInitialFinal_ || !hasInitialFinalSliders_) return;
  SetPosition(id::kInitialSlider, ValueToPosition(initial_, initialMin_, initialMax_));
  SetPosition(id::kFinalSlider, ValueToPosition(final_, initialMin_, initialMax_));
}

float CFXDialog::ClampValue(float value) const { return ClampToRange(value, initialMin_, initialMax_); }

// Returns 0, meaning no pair, when there is no scroll tool or the item index is outside the kind's
// list. Example: a reverb on item 4 drives pair 5.
int CFXDialog::ScrollPair() const {
  const std::vector<ScrollItem>& items = ScrollItems(effectKind_);
  if (!hasScrollTool_ || scrollItem_ < 0 || scrollItem_ >= static_cast<int>(items.size())) return 0;
  return items[static_cast<size_t>(scrollItem_)].pair;
}

float CFXDialog::PairValue(int pair, int channel) const {
  return pair <= 2 ? levels_[pair - 1].channel[channel].Db() : values_[pair - 3].value[channel];
}

void CFXDialog::SetPairValue(int pair, int channel, float value) {
  if (pair <= 2) {
    levels_[pair - 1].channel[channel].SetDb(value);
  } else {
    values_[pair - 3].value[channel] = value;
  }
}

void CFXDialog::ShowScrollTool() {
  const int pair = ScrollPair();
  if (pair == 0) return;
  // The slider range comes from the level's dB range or the value pair's own range.
  const float min = pair <= 2 ? levels_[pair - 1].minDb : values_[pair - 3].min;
  const float max = pair <= 2 ? levels_[pair - 1].maxDb : values_[pair - 3].max;
  SetPosition(id::kScrollLeft, ValueToPosition(PairValue(pair, 0), min, max));
  SetPosition(id::kScrollRight, ValueToPosition(PairValue(pair, 1), min, max));
}

// Only the four check boxes are stored; other ids are ignored. The state is echoed so the view
// matches the stored flag.
void CFXDialog::Check(int controlId, bool ticked) {
  const int32_t flag = ticked ? 1 : 0;
  if (controlId == id::kLock) lock_ = flag;
  if (controlId == id::kSame) same_ = flag;
  if (controlId == id::kLeft) left_ = flag;
  if (controlId == id::kRight) right_ = flag;
  if (controlId == id::kLock || controlId == id::kSame || controlId == id::kLeft || controlId == id::kRight) {
    SetChecked(controlId, ticked);
  }
}

void CFXDialog::Click(int controlId) {
  if (hasScope_ && (controlId == id::kScopeHighlighted || controlId == id::kScopeMarkers || controlId == id::kScopeWhole)) {
    // A disabled scope radio is ignored, so an unavailable scope cannot be chosen.
    if (!Enabled(controlId)) return;
    scope_ = controlId;
    for (int radio : {id::kScopeHighlighted, id::kScopeMarkers, id::kScopeWhole}) SetChecked(radio, scope_ == radio);
  }
}

void CFXDialog::Select(int comboId, int index) {
  if (comboId == id::kUnits && hasUnits_) {
    // Index 0 means decibel and any other index means percent. Levels are redrawn only when the
    // units actually change; unit labels are refreshed either way.
    const int32_t units = index != 0 ? UnitsPercent : UnitsDecibel;
    if (units != units_) {
      units_ = units;
      UpdateUnits(units_);
    }
    ShowUnitLabels();
  } else if (comboId == id::kSlope && hasSlope_) {
    slope_ = index != 0 ? 1 : 0;
  } else if (comboId == id::kScrollItem && hasScrollTool_) {
    scrollItem_ = index;
    // The two scroll sliders jump to the newly chosen pair's values.
    ShowScrollTool();
  }
}

void CFXDialog::Commit(int editId, const std::string& text) {
  if (hasInitialFinal_ && (editId == id::kInitial || editId == id::kFinal)) {
    CommitInitialFinal(editId == id::kInitial ? 0 : 1, text);
    return;
  }
  // The first pair whose edit ids match decides. An edit belonging to an absent pair is dropped
  // without trying later pairs.
  for (int pair = 1; pair <= kPairs; ++pair) {
    const int side = Side(editId, kPairControls[pair - 1].edit);
    if (side < 0) continue;
    if (pair <= 2 && levels_[pair - 1].present) CommitLevel(pair, side, text);
    if (pair > 2 && values_[pair - 3].present) CommitValue(pair, side, text);
    return;
  }
}

void CFXDialog::CommitLevel(int pair, int channel, const std::string& text) {
  LevelPair& level = levels_[pair - 1];
  float typed = ParseFloat(text);
  // A percent entry is converted to dB, so clamping always uses the dB range. The clamped value is
  // then stored back in the units the user typed.
  if (units_ == UnitsPercent) typed = PercentToDb(typed);
  const float db = ClampToRange(typed, level.minDb, level.maxDb);
  LevelChannel& mine = level.channel[channel];
  if (units_ == UnitsPercent) {
    mine.SetPercent(DbToPercent(db));
  } else {
    mine.SetDb(db);
  }
  // When locked, the whole channel, percent state included, is copied to the other side.
  if (lock_ != 0) level.channel[1 - channel] = mine;
  ShowLevel(pair);
  if (pair == 1) {
    // Only level pair 1 refreshes the scroll tool and the level sliders after a typed edit.
    ShowScrollTool();
    ShowLevelSliders();
  }
  UpdateEffect();
}

// The LFO sweeps below the delay: an LFO delay above the delay would reach
// before the sound.
void CFXDialog::KeepLfoDelayWithinDelay(int channel) {
  // Works on values_[0] and values_[1], which are pairs 3 and 4, only when LfoRule holds and both
  // pairs are present. Example: with pair 3 at 20 and pair 4 at 35, pair 4 becomes 20.
  if (!LfoRule() || !values_[0].present || !values_[1].present) return;
  float& delay = values_[0].value[channel];
  float& lfo = values_[1].value[channel];
  if (lfo > delay) lfo = delay;
}

void CFXDialog::CommitValue(int pair, int channel, const std::string& text) {
  ValuePair& value = values_[pair - 3];
  value.value[channel] = ClampToRange(ParseFloat(text), value.min, value.max);
  // Changing either pair 3 or pair 4 can pull pair 4 down, so both are redrawn below along with
  // the pair that was typed in.
  if (pair == 3 || pair == 4) KeepLfoDelayWithinDelay(channel);
  if (lock_ != 0) {
    value.value[1 - channel] = value.value[channel];
    if (pair == 3 || pair == 4) KeepLfoDelayWithinDelay(1 - channel);
  }
  ShowValuePair(3);
  ShowValuePair(4);
  ShowValuePair(pair);
  UpdateEffect();
}

void CFXDialog::CommitInitialFinal(int which, const std::string& text) {
  // Clamped to the initial/final range. With same_ set, initial and final both take the value.
  const float value = ClampValue(ParseFloat(text));
  (which == 0 ? initial_ : final_) = value;
  if (same_ != 0) (which == 0 ? final_ : initial_) = value;
  ShowInitialFinal();
}

void CFXDialog::Scroll(int sliderId, SliderAction action, int thumb) {
  // Actions that leave the thumb where it is return nothing and change nothing.
  const std::optional<int> moved = MovedPosition(Position(sliderId), action, thumb);
  if (!moved) return;
  const int position = ClampPosition(*moved);
  // other is 1 when locked, so a move then applies to both channels.
  const int other = lock_ != 0;
  if (hasScrollTool_ && (sliderId == id::kScrollLeft || sliderId == id::kScrollRight)) {
    const int pair = ScrollPair();
    if (pair == 0) return;
    const int channel = sliderId == id::kScrollLeft ? 0 : 1;
    const float min = pair <= 2 ? levels_[pair - 1].minDb : values_[pair - 3].min;
    const float max = pair <= 2 ? levels_[pair - 1].maxDb : values_[pair - 3].max;
    const float value = PositionToValue(position, min, max);
    // The chosen channel is always set; the second pass runs only when locked.
    for (int c : {channel, 1 - channel}) {
      if (c != channel && !other) break;
      SetPairValue(pair, c, value);
      if (pair == 3 || pair == 4) KeepLfoDelayWithinDelay(c);
    }
    if (pair <= 2) {
      ShowLevel(pair);
      ShowLevelSliders();
    } else {
      ShowValuePair(3);
      ShowValuePair(4);
      ShowValuePair(pair);
    }
    SetPosition(sliderId, position);
    // When locked, both scroll sliders end at the same position, matching the shared value.
    if (other) SetPosition(sliderId == id::kScrollLeft ? id::kScrollRight : id::kScrollLeft, position);
    UpdateEffect();
    return;
  }
  // Slider ids of level pairs without their own sliders, or whose pair is absent, fall through to
  // the initial/final check below.
  for (int pair = 1; pair <= 2; ++pair) {
    LevelPair& level = levels_[pair - 1];
    const int channel = Side(sliderId, kPairControls[pair - 1].slider);
    if (channel < 0 || !level.present || !level.ownSliders) continue;
    const float db = PositionToValue(position, level.minDb, level.maxDb);
    level.channel[channel].SetDb(db);
    if (other) level.channel[1 - channel].SetDb(db);
    ShowLevel(pair);
    ShowLevelSliders();
    ShowScrollTool();
    UpdateEffect();
    return;
  }
  if (hasInitialFinal_ && hasInitialFinalSliders_ && (sliderId == id::kInitialSlider || sliderId == id::kFinalSlider)) {
    const float value = PositionToValue(position, initialMin_, initialMax_);
    (sliderId == id::kInitialSlider ? initial_ : final_) = value;
    if (same_ != 0) (sliderId == id::kInitialSlider ? final_ : initial_) = value;
    ShowInitialFinal();
    UpdateEffect();
  }
}

int32_t CFXDialog::GetChannelMode() const {
  // Both ticked gives Both, one ticked gives that side, and neither gives None.
  if (left_ != 0 && right_ != 0) return ChannelModeBoth;
  if (left_ != 0) return ChannelModeLeft;
  if (right_ != 0) return ChannelModeRight;
  return ChannelModeNone;
}

int CFXDialog::GetParameters(OperationDialogValues* values) const {
  // With no output record the error is reported and 3 is returned; 0 means the record was filled.
  if (!values) {
    ReportError(source_.c_str(), __LINE__, "");
    return 3;
  }
  values->level1Left = levels_[0].channel[0].Gain();
  values->level1Right = levels_[0].channel[1].Gain();
  values->level2Left = levels_[1].channel[0].Gain();
  values->level2Right = levels_[1].channel[1].Gain();
  // The range is written only when the dialog has a scope; otherwise values->range keeps what the
  // caller put there.
  if (hasScope_) {
    values->range = scope_ == id::kScopeHighlighted ? EditRangeHighlighted
                    : scope_ == id::kScopeMarkers   ? EditRangeMarkers
                                                    : EditRangeWhole;
  }
  values->channelMode = GetChannelMode();
  values->initialValue = initial_;
  values->finalValue = final_;
  values->curve = slope_;
  return 0;
}

// Presets.

CPresetRecord CFXDialog::NewPreset(const std::string& name) const {
  // The record's size depends on the preset key.
  CPresetRecord record(PresetRecordBytes(presetKey_));
  record.SetName(name);
  return record;
}

void CFXDialog::AddBuiltIn(CPresetRecord record) {
  // Built-ins beyond kMaxPresets are dropped, and builtInCount_ keeps marking where user presets
  // start.
  if (presets_.size() >= kMaxPresets) return;
  presets_.push_back(std::move(record));
  builtInCount_ = static_cast<int>(presets_.size());
}

void CFXDialog::LoadPresets() {
  presets_.clear();
  builtInCount_ = 0;
  // With no preset key the list stays empty.
  if (presetKey_.empty()) return;
  LoadDefaultPresets();
  builtInCount_ = static_cast<int>(presets_.size());
  const std::string path = PresetFilePath(presetFolder_, presetKey_);
  // The file may fill only the room the built-ins leave under kMaxPresets.
  PresetFileContents file = ReadPresetFile(path, presetKey_, kMaxPresets - presets_.size());
  for (CPresetRecord& record : file.records) presets_.push_back(std::move(record));
  if (file.partlyUnreadable) {
    Tell("Some presets in " + path + " could not be read; they are left out, and the file is kept as it is "
         "until you add or remove a preset.");
  }
}

void CFXDialog::WritePresets(int skip) {
  if (presetKey_.empty()) return;
  std::vector<CPresetRecord> mine;
  // Only user presets, from builtInCount_ onward, are written, minus the one at skip. Built-ins
  // never go into the file.
  for (int i = builtInCount_; i < static_cast<int>(presets_.size()); ++i) {
    if (i != skip) mine.push_back(presets_[static_cast<size_t>(i)]);
  }
  const std::string path = PresetFilePath(presetFolder_, presetKey_);
  switch (WritePresetFile(path, mine)) {
    case PresetWrite::Written: break;
    case PresetWrite::NotOpened: {
      char text[600];
      // snprintf cuts a long path off at the buffer's end rather than overrunning it.
      std::snprintf(text, sizeof text, "Failed to open Preset File for write: %s\n", path.c_str());
      Tell(text);
      break;
    }
    case PresetWrite::NotWritten:
      // The old file stays as it was: nothing of this write reached it.
      ReportError("FXDialog", __LINE__, "Failed to write preset data.");
      break;
  }
}

void CFXDialog::StorePreset(CPresetRecord& record) const {
  // stretch_compress and pitch_shift keep same_ in the lock slot and other keys keep lock_;
  // OnApplyPreset reads the slot back the same way.
  const bool pairs = presetKey_ == "stretch_compress" || presetKey_ == "pitch_shift";
  record.SetInt(kPresetLockOffset, pairs ? same_ : lock_);
  if (KeepsLevels(presetKey_)) {
    for (int pair = 0; pair < 2; ++pair) {
      for (int c = 0; c < 2; ++c) {
        const LevelChannel& channel = levels_[pair].channel[c];
        // Example: pair 0's right channel stores its value at 136 and its percent flag at 144.
        record.SetFloat(kLevelOffset[pair] + 4 * c, channel.Stored());
        record.SetInt(kLevelOffset[pair] + 8 + 4 * c, channel.percentValid);
      }
    }
  }
  if (presetKey_ == "fade") record.SetInt(kCurveOffset, slope_);
  for (const PairOffset& at : PairOffsets(presetKey_)) {
    for (int c = 0; c < 2; ++c) record.SetFloat(at.offset + 4 * c, values_[at.pair - 3].value[c]);
  }
  if (presetKey_ == "stretch_compress") {
    record.SetFloat(kInitialOffset, initial_);
    record.SetFloat(kFinalOffset, final_);
  }
  if (presetKey_ == "equalizer") record.SetInt(kEqualizerSlopeOffset, slope_);
  StorePresetExtra(record);
}

void CFXDialog::OnAddPreset(const std::string& name) {
  // A full list is reported before an empty name is checked.
  if (presets_.size() >= kMaxPresets) {
    Tell("Sorry, you've enetered the maximum number of presets.");
    return;
  }
  if (name.empty()) {
    Tell("You must enter a preset name.");
    return;
  }
  CPresetRecord record = NewPreset(name);
  StorePreset(record);
  presets_.push_back(std::move(record));
  SetText(id::kPresetName, "");
  WritePresets(kSkipNone);
}

void CFXDialog::OnRemovePreset(int index) {
  // Indices below builtInCount_ are built-ins and cannot be removed. An index of -1 passes this
  // check and skips nothing, so the file is rewritten unchanged.
  if (index >= 0 && index < builtInCount_) {
    Tell("Sorry, this is a default preset.  Cannot delete.");
    return;
  }
  // The file is rewritten without the preset and the list is then reloaded from it, so presets_
  // matches what was written.
  WritePresets(index);
  LoadPresets();
}

void CFXDialog::OnApplyPreset(int index) {
  if (index < 0 || index >= static_cast<int>(presets_.size()) || index >= static_cast<int>(kMaxPresets)) return;
  const CPresetRecord& record = presets_[static_cast<size_t>(index)];
  if (presetKey_ == "stretch_compress" || presetKey_ == "pitch_shift") {
    // The lock slot is read the same way StorePreset wrote it: into same_ for the two pair keys,
    // into lock_ otherwise.
    same_ = record.Int(kPresetLockOffset) != 0;
  } else {
    lock_ = record.Int(kPresetLockOffset) != 0;
  }
  if (KeepsLevels(presetKey_)) {
    for (int pair = 0; pair < 2; ++pair) {
      for (int c = 0; c < 2; ++c) {
        levels_[pair].channel[c].SetStored(record.Float(kLevelOffset[pair] + 4 * c),
                                           record.Int(kLevelOffset[pair] + 8 + 4 * c));
      }
    }
  }
  if (presetKey_ == "fade") slope_ = record.Int(kCurveOffset) != 0;
  for (const PairOffset& at : PairOffsets(presetKey_)) {
    for (int c = 0; c < 2; ++c) values_[at.pair - 3].value[c] = record.Float(at.offset + 4 * c);
  }
  if (presetKey_ == "stretch_compress") {
    initial_ = record.Float(kInitialOffset);
    final_ = record.Float(kFinalOffset);
  }
  if (presetKey_ == "equalizer") slope_ = record.Int(kEqualizerSlopeOffset) != 0;
  ApplyPresetExtra(record);
  // ShowValues redraws the controls from the applied values before the effect is updated.
  ShowValues();
  UpdateEffect();
}

}  // namespace forms
