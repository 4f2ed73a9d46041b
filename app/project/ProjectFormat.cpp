/*
 * Reads and writes the binary project image. A fixed header holds the tags, settings, master
 * effect chain, loop bank, editor state and per-track records. Snippet records follow it in track
 * order, then the level points of Levels slots, master chain first. Each record's fixed fields are
 * listed once in a template that bytes::FieldReader walks when parsing and bytes::FieldWriter when
 * serializing, so both directions share offsets. ParseProject sizes the file from header counts
 * through RequiredProjectBytes, reads and checks the records (refusing bad values with a message
 * in problem), then mends track arming and editor state. SerializeProject computes the same size
 * from the image, zero-fills the buffer and writes the same layout.
 */
#include "ProjectFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "AudioLoop.h"
#include "ByteFields.h"

using namespace qvk;

namespace {

// ---- Effect parameter records, field by field -----------------------------

constexpr float EchoParams::*kEchoFields[] = {
    &EchoParams::dryGainLeft,  &EchoParams::dryGainRight, &EchoParams::echoGainLeft, &EchoParams::echoGainRight,
    &EchoParams::decayLeft,    &EchoParams::decayRight,   &EchoParams::delayMsLeft,  &EchoParams::delayMsRight,
};
// As with the echo list above, list order is byte order in the parameter block: PutFloats and
// GetFloats place field i at byte 4*i, so the ten reverb floats take bytes 0 to 39 and the twelve
// chorus/flange floats bytes 0 to 47.
constexpr float ReverbParams::*kReverbFields[] = {
    &ReverbParams::dryGainLeft,       &ReverbParams::dryGainRight,      &ReverbParams::reverbGainLeft,
    &ReverbParams::reverbGainRight,   &ReverbParams::decayLeft,         &ReverbParams::decayRight,
    &ReverbParams::delayMsLeft,       &ReverbParams::delayMsRight,      &ReverbParams::secondDelayMsLeft,
    &ReverbParams::secondDelayMsRight,
};
constexpr float ChorusFlangeParams::*kChorusFlangeFields[] = {
    &ChorusFlangeParams::dryGainLeft,     &ChorusFlangeParams::dryGainRight,
    &ChorusFlangeParams::wetGainLeft,     &ChorusFlangeParams::wetGainRight,
    &ChorusFlangeParams::lfoHzLeft,       &ChorusFlangeParams::lfoHzRight,
    &ChorusFlangeParams::lfoPhaseDegLeft, &ChorusFlangeParams::lfoPhaseDegRight,
    &ChorusFlangeParams::delayMsLeft,     &ChorusFlangeParams::delayMsRight,
    &ChorusFlangeParams::depthMsLeft,     &ChorusFlangeParams::depthMsRight,
};

// ---- Fields, listed once for both ways -----------------------------------
// Each record's fixed fields are named once, in a list that the reader walks
// with bytes::FieldReader and the writer with bytes::FieldWriter, so that what
// is written is what is read.

// Entry is Zelmo_Level_Entry, const for writing; the same for the lists below.
template <class Entry, class Field>
void LevelEntryFields(Entry& e, const Field& field) {
  // Five 4-byte fields at offsets 0 to 16; ReadPoints and PutChainPoints step kLevelEntryBytes
  // between entries.
  field(0, e.identifier);
  field(4, e.tempo);
  field(8, e.gain);
  field(12, e.position);
  field(16, e.samplePosition);
}

template <class Levels, class Field>
void LevelsParameterFields(Levels& p, const Field& field) {
  // Only these three fields of the Levels record enter the parameter block; DecodeEffectParameters
  // checks only currentTempo for being finite.
  field(0, p.currentSample);
  field(4, p.projectLength);
  field(8, p.currentTempo);
}

// The segment's fields but its two paths, which the reader and the writer check each its own way.
template <class Segment, class Field>
void SegmentFields(Segment& s, const Field& field) {
  // ReadPath demands a terminator inside kPathBytes, and PutPath refuses a path of kPathBytes or
  // more.
  field(kSegOffTempo, s.tempo);
  field(kSegOffChannels, s.channels);
  field(kSegOffState, s.state);
}

// A snippet's fields but its segment and its loop number, one of which it holds.
template <class Snippet, class Field>
void SnippetFields(Snippet& s, const Field& field) {
  // The tail after these fields is handled by ReadSnippet and PutSnippet, which choose a segment
  // or a loop number by IsExtended.
  field(kSnipOffId, s.savedId);
  field(kSnipOffKind, s.kind);
  field(kSnipOffSelected, s.selected);
  field(kSnipOffTempo, s.tempo);
  field(kSnipOffRatio, s.ratio);
  field(kSnipOffStart, s.start);
  field(kSnipOffEnd, s.end);
  field(kSnipOffLength, s.length);
  field(kSnipOffCarry, s.carry);
}

// A track's fields but its description, its snippet count and its chain.
template <class Track, class Field>
void TrackFields(Track& t, const Field& field) {
  // ReadTrack accepts only type 0 or 1 and clamps pitch after this list reads it; the snippet
  // count at kTrackOffSnippetCount is read on its own by RequiredProjectBytes and ParseProject.
  field(kTrackOffType, t.type);
  field(kTrackOffPitch, t.pitch);
  field(kTrackOffGainLeft, t.gainLeft);
  field(kTrackOffGainRight, t.gainRight);
  field(kTrackOffArmed, t.armed);
  field(kTrackOffSolo, t.solo);
  field(kTrackOffMute, t.mute);
  field(kTrackOffSelected, t.selected);
  field(kTrackOffRecordSlot, t.recordSlot);
  field(kTrackOffLevelsLength, t.levelsLength);
  field(kTrackOffColors, t.colors);
  field(kTrackOffChainBypass, t.chainBypass);
}

// A loop's fields but its title and its segment.
template <class Loop, class Field>
void LoopFields(Loop& l, const Field& field) {
  // ReadLoops requires a number from 0 to kMaxLoops - 1, used once, and PutLoops refuses the same
  // cases on writing.
  field(kLoopOffNumber, l.number);
  field(kLoopOffMeasures, l.measures);
  field(kLoopOffWord, l.loopWord);
}

// The editor's fields but its segment, which only an independent source holds.
template <class Editor, class Field>
void EditorFields(Editor& e, const Field& field) {
  // These offsets count from the start of the file, since callers hand EditorFields the file start
  // rather than a record.
  field(kOffEditorSource, e.source);
  field(kOffEditorSnippetId, e.savedSnippetId);
  field(kOffEditorTrack, e.trackIndex);
  field(kOffEditorLoop, e.loopNumber);
}

// The header's settings. The solo flag read here is made again from the
// tracks once they are read.
template <class Image, class Field>
void HeaderFields(Image& image, const Field& field) {
  // Offsets count from the file start; ParseProject repairs the view fields and recomputes
  // viewSpan after this list reads them.
  field(kOffGenre, image.tags.genre);
  field(kOffTempo, image.tempo);
  field(kOffPitch, image.pitch);
  field(kOffMasterGainLeft, image.masterGainLeft);
  field(kOffMasterGainRight, image.masterGainRight);
  field(kOffViewStart, image.viewStart);
  field(kOffViewEnd, image.viewEnd);
  field(kOffViewSpan, image.viewSpan);
  field(kOffMasterLevelsLength, image.masterLevelsLength);
  field(kOffSoloActive, image.soloActive);
  field(kOffBypassAll, image.bypassAll);
}

// ---- Effect parameter records, by kind ------------------------------------

template <class R, size_t N>
void PutFloats(uint8_t* block, const R& record, float R::*const (&fields)[N]) {
  // With eight echo fields this fills bytes 0 to 31; the rest of the block keeps the zeros
  // EncodeEffectParameters put there.
  for (size_t i = 0; i < N; ++i) bytes::PutF32(block + 4 * i, record.*fields[i]);
}

// Reads every field even after a non-finite one, so the record is always fully filled; the result
// only reports whether all were finite.
template <class R, size_t N>
bool GetFloats(const uint8_t* block, R* record, float R::*const (&fields)[N]) {
  bool finite = true;
  for (size_t i = 0; i < N; ++i) {
    record->*fields[i] = bytes::GetF32(block + 4 * i);
    finite = finite && std::isfinite(record->*fields[i]);
  }
  return finite;
}

// Mode at byte 0, left band b at 4 + 4b, right band b at 44 + 4b; band 2, for example, sits at
// bytes 12 and 52.
void PutEqualizer(uint8_t* block, const EqualizerParams& p) {
  bytes::PutI32(block, p.interpolationMode);
  for (int b = 0; b < kEqualizerBandCount; ++b) {
    bytes::PutF32(block + 4 + 4 * b, p.left.gains[b]);
    bytes::PutF32(block + 44 + 4 * b, p.right.gains[b]);
  }
}

// Same layout as PutEqualizer; all bands are read, and the result is false if any left or right
// gain is NaN or infinite.
bool GetEqualizer(const uint8_t* block, EqualizerParams* p) {
  p->interpolationMode = bytes::GetI32(block);
  bool finite = true;
  for (int b = 0; b < kEqualizerBandCount; ++b) {
    p->left.gains[b] = bytes::GetF32(block + 4 + 4 * b);
    p->right.gains[b] = bytes::GetF32(block + 44 + 4 * b);
    finite = finite && std::isfinite(p->left.gains[b]) && std::isfinite(p->right.gains[b]);
  }
  return finite;
}

// Compares all five fields with ==, so entries holding NaN in the same field are unequal.
bool SameEntry(const Zelmo_Level_Entry& a, const Zelmo_Level_Entry& b) {
  return a.identifier == b.identifier && a.tempo == b.tempo && a.gain == b.gain && a.position == b.position &&
         a.samplePosition == b.samplePosition;
}

// ---- Reading --------------------------------------------------------------

bool IsValidUtf8(const unsigned char* p, size_t n) {
  // Walks one character at a time: the lead byte sets how many continuation bytes follow, lead
  // bytes 0x80 to 0xC1 and above 0xF4 fail at once, and each continuation byte must have the form
  // 10xxxxxx.
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    size_t follow;
    if (c < 0x80) {
      follow = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      follow = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      follow = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      follow = 3;
    } else {
      return false;
    }
    // Because i < n, n - i - 1 cannot wrap. For n = 2, i = 1 and lead 0xC3, one byte is needed but
    // none remain, so the text is refused.
    if (follow > n - i - 1) return false;
    for (size_t k = 1; k <= follow; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += follow + 1;
  }
  return true;
}

// Returns false so callers can write return Fail(...); a null problem drops the text.
bool Fail(std::string* problem, const std::string& text) {
  if (problem) *problem = text;
  return false;
}

// Both arguments are doubles, so int counts and floats are promoted to suit %g; snprintf cuts the
// result to 159 characters.
std::string Format(const char* format, double a, double b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Both bounds are inclusive; NaN and infinities are refused.
bool InRange(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

// The text of a field that must hold its terminator.
bool ReadText(const uint8_t* at, size_t field, std::string* out) {
  // Searches only within the field, so a field filled without a zero byte is refused rather than
  // read past its end.
  const void* end = std::memchr(at, 0, field);
  if (!end) return false;
  *out = TextFromLegacyBytes(reinterpret_cast<const char*>(at), static_cast<const uint8_t*>(end) - at);
  return true;
}

bool ReadPath(const uint8_t* at, std::string* out) {
  const void* end = std::memchr(at, 0, kPathBytes);
  if (!end) return false;
  // Paths are kept byte for byte, whereas texts go through TextFromLegacyBytes.
  out->assign(reinterpret_cast<const char*>(at), static_cast<const uint8_t*>(end) - at);
  return true;
}

// Segment fields from where they begin; what is wrong with them, or "".
std::string ReadSegment(const uint8_t* at, ProjectSegmentRecord* s) {
  // Fields are read first, then checked: 1 or 2 channels, a finite positive tempo, both paths
  // terminated inside their fields.
  SegmentFields(*s, bytes::FieldReader{at});
  if (s->channels != 1 && s->channels != 2) return Format("has %g channels", s->channels);
  if (!(std::isfinite(s->tempo) && s->tempo > 0.0f)) return "has no usable tempo";
  if (!ReadPath(at + kSegOffPcm, &s->pcmPath) || !ReadPath(at + kSegOffPek, &s->pekPath)) {
    return "has an audio file path that does not end inside its field";
  }
  // The length is unsigned here; above 0x7FFFFFFF it would be negative as a signed 32-bit value.
  if (s->state[kStateLength] > 0x7FFFFFFFu) return "has a negative length";
  return "";
}

// Counts from a chain's fixed block, needed before its level points can be located; the arrays are
// filled only up to count.
struct ChainCounts {
  int count = 0;
  int32_t types[kChainSlots] = {};
  int32_t independent[kChainSlots] = {};
  int32_t points1[kChainSlots] = {};
  int32_t points2[kChainSlots] = {};
  uint64_t points = 0;  // level entries that follow the snippet records
};

// Only Levels slots add points, and their second list only when channels are independent,
// otherwise points2 stays 0. A Levels slot with counts 3 and 2 adds 5 when independent, 3 when
// not.
bool ReadChainCounts(const uint8_t* block, const std::string& chain, ChainCounts* c, std::string* problem) {
  c->count = bytes::GetI16(block + kChainOffCount);
  if (c->count < 0 || c->count > kChainSlots) {
    return Fail(problem, chain + Format(" holds %g effects (at most 10)", c->count));
  }
  for (int i = 0; i < c->count; ++i) {
    c->types[i] = bytes::GetI32(block + kChainOffTypes + 4 * i);
    c->independent[i] = bytes::GetI32(block + kChainOffIndependent + 4 * i);
    if (c->types[i] != static_cast<int32_t>(ZelmoLevels)) continue;
    c->points1[i] = bytes::GetI32(block + kChainOffPoints1 + 4 * i);
    c->points2[i] = c->independent[i] ? bytes::GetI32(block + kChainOffPoints2 + 4 * i) : 0;
    if (c->points1[i] < 0 || c->points2[i] < 0) return Fail(problem, chain + " has a negative number of level points");
    // Summed in 64 bits: at most ten slots of two non-negative int32 counts cannot overflow it.
    c->points += static_cast<uint64_t>(c->points1[i]) + static_cast<uint64_t>(c->points2[i]);
  }
  return true;
}

// Track indices are zero-based but the name is one-based, so t = 0 gives "track 1".
std::string TrackName(int t) { return Format("track %g", t + 1); }

bool ReadChain(const uint8_t* block, const std::string& chain, const ChainCounts& counts, ProjectChainRecord* out,
               std::string* problem) {
  // Each slot keeps its raw parameter block. Decoding here only verifies the five effect kinds
  // listed, and the decoded record is discarded.
  out->effects.assign(counts.count, ProjectEffectSlot{});
  for (int i = 0; i < counts.count; ++i) {
    ProjectEffectSlot& slot = out->effects[i];
    slot.type = counts.types[i];
    std::memcpy(slot.parameters.data(), block + kChainOffParameters + kParameterBlockBytes * i, kParameterBlockBytes);
    slot.channelsIndependent = counts.independent[i];
    slot.bypass = bytes::GetI32(block + kChainOffBypass + 4 * i);
    EffectParameters record;
    const bool known = slot.type == static_cast<int32_t>(ZelmoEcho) || slot.type == static_cast<int32_t>(ZelmoReverb) ||
                       slot.type == static_cast<int32_t>(ZelmoChorus) ||
                       slot.type == static_cast<int32_t>(ZelmoFlange) ||
                       slot.type == static_cast<int32_t>(ZelmoEqualizer);
    // Levels and unknown types are not decoded here, so their blocks are kept as they stand.
    if (known && !DecodeEffectParameters(slot.type, slot.parameters.data(), &record)) {
      return Fail(problem, chain + Format(" has effect %g with a setting that is not a number", i + 1));
    }
  }
  return true;
}

bool ReadPoints(const uint8_t*& at, int32_t count, const std::string& chain, std::vector<Zelmo_Level_Entry>* out,
                std::string* problem) {
  // at is advanced by reference past each entry, so the caller continues at the next record; on
  // failure at stops mid-list, and every caller then returns false.
  out->resize(count);
  for (int32_t k = 0; k < count; ++k, at += kLevelEntryBytes) {
    Zelmo_Level_Entry e{};
    LevelEntryFields(e, bytes::FieldReader{at});
    // Tempo must be finite and positive, gain between 0 and kMaxGain.
    if (!(std::isfinite(e.tempo) && e.tempo > 0.0f) || !InRange(e.gain, 0.0f, kMaxGain)) {
      return Fail(problem, chain + " has a level point that is not usable");
    }
    (*out)[k] = e;
  }
  return true;
}

// Visits slots in the order PutChainPoints writes them: for each Levels slot, points1 then
// points2.
bool ReadChainPoints(const uint8_t*& at, const ChainCounts& counts, const std::string& chain, ProjectChainRecord* out,
                     std::string* problem) {
  for (int i = 0; i < counts.count; ++i) {
    if (counts.types[i] != static_cast<int32_t>(ZelmoLevels)) continue;
    if (!ReadPoints(at, counts.points1[i], chain, &out->effects[i].points1, problem)) return false;
    if (!ReadPoints(at, counts.points2[i], chain, &out->effects[i].points2, problem)) return false;
  }
  return true;
}

// Fixed-size track records start at kOffTracks; track t begins kTrackRecordBytes * t bytes later.
const uint8_t* TrackRecord(const uint8_t* data, int t) { return data + kOffTracks + kTrackRecordBytes * t; }

bool ReadSnippet(const uint8_t* at, const std::string& track, const std::vector<ProjectLoopRecord>& loops,
                 ProjectSnippetRecord* s, std::string* problem) {
  // Requires loops to be read already, since a loop snippet must name a loop in the bank.
  SnippetFields(*s, bytes::FieldReader{at});
  // Beyond these the tempo/pitch processor would need absurd buffers or positions would overflow.
  if (!InRange(s->tempo, 1.0f, 1.0e6f) || !InRange(s->ratio, 0.001f, 1000.0f) || !InRange(s->carry, -1.0f, 1.0f)) {
    return Fail(problem, "a snippet on " + track + " has timing values that are not usable");
  }
  // For example, start 100, length 50, end 90 is refused because end is before start.
  if (s->start < 0 || s->length < 0 || s->end < s->start) {
    return Fail(problem, "a snippet on " + track + " has a negative position or length");
  }
  // Adding in 64 bits keeps a large start plus length from wrapping before the comparison.
  if (s->end > kMaxProjectFrames || int64_t{s->start} + s->length > kMaxProjectFrames) {
    return Fail(problem, "a snippet on " + track + " ends past the maximum project length of 90 minutes");
  }
  if (s->IsExtended()) {
    const std::string wrong = ReadSegment(at + kSnipOffSegment, &s->segment);
    if (!wrong.empty()) return Fail(problem, "the audio of a snippet on " + track + " " + wrong);
    return true;
  }
  // Only non-extended snippets carry a loop number; extended ones keep the default.
  s->loopNumber = bytes::GetI32(at + kSnipOffLoopNumber);
  const bool exists = std::any_of(loops.begin(), loops.end(),
                                  [s](const ProjectLoopRecord& l) { return l.number == s->loopNumber; });
  if (!exists) {
    return Fail(problem,
                "a loop snippet on " + track + Format(" plays loop %g, which the project does not hold", s->loopNumber));
  }
  return true;
}

bool ReadLoops(const uint8_t* data, std::vector<ProjectLoopRecord>* loops, std::string* problem) {
  // The count is a 16-bit field; a negative count or one above kMaxLoops is refused before any
  // record is read.
  const int count = bytes::GetI16(data + kOffLoopCount);
  if (count < 0 || count > kMaxLoops) return Fail(problem, Format("it holds %g loops (at most 32)", count));
  loops->assign(count, ProjectLoopRecord{});
  // Marks numbers already seen so a repeated number is refused; the range check before indexing
  // keeps the index inside the array.
  bool used[kMaxLoops] = {};
  for (int i = 0; i < count; ++i) {
    const uint8_t* at = data + kOffLoops + kLoopRecordBytes * i;
    ProjectLoopRecord& loop = (*loops)[i];
    LoopFields(loop, bytes::FieldReader{at});
    if (loop.number < 0 || loop.number >= kMaxLoops) return Fail(problem, Format("it holds a loop numbered %g", loop.number));
    if (used[loop.number]) return Fail(problem, Format("it holds loop %g twice", loop.number));
    used[loop.number] = true;
    // A title may fill its field: at most 63 characters are taken.
    const char* title = reinterpret_cast<const char*>(at + kLoopOffTitle);
    loop.title = CutText(TextFromLegacyBytes(title, strnlen(title, kLoopTitleBytes)), kLoopTitleBytes);
    const std::string wrong = ReadSegment(at + kLoopOffSegment, &loop.segment);
    if (!wrong.empty()) return Fail(problem, Format("the audio of loop %g ", loop.number) + wrong);
    // Checked only after ReadSegment accepted the segment, so the length is known to fit in 31
    // bits.
    if (loop.segment.state[kStateLength] > kMaxLoopFrames) {
      return Fail(problem, Format("loop %g is longer than 30 seconds", loop.number));
    }
  }
  return true;
}

bool ReadTags(const uint8_t* data, ProjectTags* tags, std::string* problem) {
  // The && chain stops at the first unterminated field; fields before it may already be filled.
  const bool terminated = ReadText(data + kOffTitle, kTitleBytes, &tags->title) &&
                          ReadText(data + kOffArtist, kTitleBytes, &tags->artist) &&
                          ReadText(data + kOffAlbum, kTitleBytes, &tags->album) &&
                          ReadText(data + kOffYear, kYearBytes, &tags->year) &&
                          ReadText(data + kOffDescription, kDescriptionBytes, &tags->description);
  return terminated || Fail(problem, "one of its description fields does not end inside its field");
}

// Fills counts, which ParseProject keeps per track so ReadChainPoints can later find this track's
// level points.
bool ReadTrack(const uint8_t* data, int t, ProjectTrackRecord* track, ChainCounts* counts, std::string* problem) {
  const uint8_t* at = TrackRecord(data, t);
  const std::string name = TrackName(t);
  TrackFields(*track, bytes::FieldReader{at});
  if (track->type != 0 && track->type != 1) return Fail(problem, name + Format(" has an unknown type (%g)", track->type));
  if (!ReadText(at + kTrackOffDescription, kTrackDescriptionBytes, &track->description)) {
    return Fail(problem, "the description of " + name + " does not end inside its field");
  }
  if (!std::isfinite(track->pitch) || !InRange(track->gainLeft, 0.0f, kMaxGain) ||
      !InRange(track->gainRight, 0.0f, kMaxGain)) {
    return Fail(problem, name + " has a pitch or volume that is not usable");
  }
  // A finite pitch outside ±12 is pulled in rather than refused: 15 becomes 12.
  track->pitch = std::clamp(track->pitch, -12.0f, 12.0f);
  return ReadChainCounts(at + kTrackOffChain, "the effects of " + name, counts, problem) &&
         ReadChain(at + kTrackOffChain, "the effects of " + name, *counts, &track->chain, problem);
}

// What loading mends rather than refuses.
void MendTracks(ProjectImage* image) {
  // Leaves at most four tracks armed, each with a distinct record slot from 1 to 4.
  int armed = 0;
  bool slotTaken[5] = {};
  std::vector<ProjectTrackRecord*> needSlot;
  image->soloActive = 0;
  for (ProjectTrackRecord& track : image->tracks) {
    // A track takes the type of the last snippet added to it.
    const int16_t type = track.snippets.empty() ? track.type : (track.snippets.back().IsExtended() ? 0 : 1);
    // An armed track is disarmed if its type is not 0 or four tracks are already armed, so a fifth
    // armed type-0 track loses arming.
    if (track.armed && (type != 0 || armed == 4)) track.armed = 0;
    // soloActive is rebuilt from the tracks, overriding the header value.
    if (track.solo) image->soloActive = 1;
    if (!track.armed) continue;
    ++armed;
    // A track keeps a slot from 1 to 4 that no earlier track took; slotTaken[0] is never used.
    if (track.recordSlot >= 1 && track.recordSlot <= 4 && !slotTaken[track.recordSlot]) {
      slotTaken[track.recordSlot] = true;
    } else {
      needSlot.push_back(&track);
    }
  }
  // With at most four armed, free slots always cover needSlot: if slots 2 and 3 were kept, the two
  // tracks needing one get 1 and 4.
  for (ProjectTrackRecord* track : needSlot) {
    int slot = 1;
    while (slotTaken[slot]) ++slot;
    slotTaken[slot] = true;
    track->recordSlot = slot;
  }
}

// Must run after tracks and loops are read, since snippet and loop sources are checked against
// them; any source that fails resets the whole record to its default.
void MendEditor(const uint8_t* data, ProjectImage* image) {
  ProjectEditorRecord& e = image->editor;
  EditorFields(e, bytes::FieldReader{data});
  // A source outside the known range is unusable; kEditorNothing passes with no further check.
  bool usable = e.source >= kEditorNothing && e.source <= kEditorLoop;
  if (e.source == kEditorIndependent) {
    usable = ReadSegment(data + kOffEditorTempo, &e.segment).empty();
  } else if (e.source == kEditorSnippet) {
    // trackIndex is bounded before it indexes tracks.
    usable = e.trackIndex >= 0 && e.trackIndex < kTracks &&
             std::any_of(image->tracks[e.trackIndex].snippets.begin(), image->tracks[e.trackIndex].snippets.end(),
                         [&e](const ProjectSnippetRecord& s) { return s.savedId == e.savedSnippetId; });
  } else if (e.source == kEditorLoop) {
    usable = std::any_of(image->loops.begin(), image->loops.end(),
                         [&e](const ProjectLoopRecord& l) { return l.number == e.loopNumber; });
  }
  if (!usable) e = ProjectEditorRecord{};
}

// ---- Writing --------------------------------------------------------------

void PutText(uint8_t* at, size_t field, const std::string& text) {
  // Cuts to one byte less than the field; the buffer is zero-filled, so the byte after the text
  // remains the terminator ReadText needs.
  const std::string cut = CutText(text, field - 1);
  std::memcpy(at, cut.data(), cut.size());
}

bool PutPath(uint8_t* at, const std::string& path, std::string* problem) {
  // A path of kPathBytes or more would leave no room for the zero byte ReadPath requires.
  if (path.size() >= kPathBytes) return Fail(problem, "the path " + path + " is longer than 260 bytes");
  std::memcpy(at, path.data(), path.size());
  return true;
}

bool PutSegment(uint8_t* at, const ProjectSegmentRecord& s, std::string* problem) {
  SegmentFields(s, bytes::FieldWriter{at});
  return PutPath(at + kSegOffPcm, s.pcmPath, problem) && PutPath(at + kSegOffPek, s.pekPath, problem);
}

bool PutChain(uint8_t* block, const ProjectChainRecord& chain, const std::string& name, std::string* problem) {
  // The points2 count is written only for independent channels, matching ReadChainCounts, which
  // reads points2 only then.
  if (chain.effects.size() > static_cast<size_t>(kChainSlots)) return Fail(problem, name + " holds more than 10 effects");
  bytes::PutI16(block + kChainOffCount, static_cast<int16_t>(chain.effects.size()));
  for (size_t i = 0; i < chain.effects.size(); ++i) {
    const ProjectEffectSlot& slot = chain.effects[i];
    bytes::PutI32(block + kChainOffTypes + 4 * i, slot.type);
    std::memcpy(block + kChainOffParameters + kParameterBlockBytes * i, slot.parameters.data(), kParameterBlockBytes);
    bytes::PutI32(block + kChainOffIndependent + 4 * i, slot.channelsIndependent);
    bytes::PutI32(block + kChainOffBypass + 4 * i, slot.bypass);
    if (slot.type != static_cast<int32_t>(ZelmoLevels)) continue;
    // Counts are stored as int32, so larger lists are refused rather than truncated.
    if (slot.points1.size() > 0x7FFFFFFF || slot.points2.size() > 0x7FFFFFFF) {
      return Fail(problem, name + " has too many level points");
    }
    bytes::PutI32(block + kChainOffPoints1 + 4 * i, static_cast<int32_t>(slot.points1.size()));
    if (slot.channelsIndependent) {
      bytes::PutI32(block + kChainOffPoints2 + 4 * i, static_cast<int32_t>(slot.points2.size()));
    }
  }
  return true;
}

// Must count exactly the entries PutChainPoints writes, or the size SerializeProject allocates
// would not match the data written.
uint64_t ChainPointCount(const ProjectChainRecord& chain) {
  uint64_t n = 0;
  for (const ProjectEffectSlot& slot : chain.effects) {
    if (slot.type != static_cast<int32_t>(ZelmoLevels)) continue;
    n += slot.points1.size() + (slot.channelsIndependent ? slot.points2.size() : 0);
  }
  return n;
}

// Returns the position after the last entry, so calls chain across the master and every track.
uint8_t* PutChainPoints(uint8_t* at, const ProjectChainRecord& chain) {
  for (const ProjectEffectSlot& slot : chain.effects) {
    if (slot.type != static_cast<int32_t>(ZelmoLevels)) continue;
    for (const Zelmo_Level_Entry& e : slot.points1) {
      // std::exchange gives the writer the current position and advances at by one entry.
      LevelEntryFields(e, bytes::FieldWriter{std::exchange(at, at + kLevelEntryBytes)});
    }
    if (!slot.channelsIndependent) continue;
    for (const Zelmo_Level_Entry& e : slot.points2) {
      LevelEntryFields(e, bytes::FieldWriter{std::exchange(at, at + kLevelEntryBytes)});
    }
  }
  return at;
}

bool PutSnippet(uint8_t* at, const ProjectSnippetRecord& s, std::string* problem) {
  SnippetFields(s, bytes::FieldWriter{at});
  if (!s.IsExtended()) {
    bytes::PutI32(at + kSnipOffLoopNumber, s.loopNumber);
    return true;
  }
  return PutSegment(at + kSnipOffSegment, s.segment, problem);
}

// The snippet count is stored in 16 bits, so the size is checked before writing; snippet records
// themselves are written later by SerializeProject.
bool PutTrack(uint8_t* at, const ProjectTrackRecord& track, int t, std::string* problem) {
  if (track.snippets.size() > static_cast<size_t>(kMaxSnippetsPerTrack)) {
    return Fail(problem, TrackName(t) + " holds more than 32767 snippets");
  }
  TrackFields(track, bytes::FieldWriter{at});
  PutText(at + kTrackOffDescription, kTrackDescriptionBytes, track.description);
  bytes::PutI16(at + kTrackOffSnippetCount, static_cast<int16_t>(track.snippets.size()));
  return PutChain(at + kTrackOffChain, track.chain, "the effects of " + TrackName(t), problem);
}

// Refuses numbers that are out of range or repeated, the same rules ReadLoops applies, so a saved
// bank reads back.
bool PutLoops(uint8_t* data, const std::vector<ProjectLoopRecord>& loops, std::string* problem) {
  if (loops.size() > static_cast<size_t>(kMaxLoops)) return Fail(problem, "the project holds more than 32 loops");
  bytes::PutI16(data + kOffLoopCount, static_cast<int16_t>(loops.size()));
  bool used[kMaxLoops] = {};
  for (size_t i = 0; i < loops.size(); ++i) {
    const ProjectLoopRecord& loop = loops[i];
    if (loop.number < 0 || loop.number >= kMaxLoops || used[loop.number]) {
      return Fail(problem, Format("the Loop Bank holds a loop numbered %g", loop.number));
    }
    used[loop.number] = true;
    uint8_t* at = data + kOffLoops + kLoopRecordBytes * i;
    LoopFields(loop, bytes::FieldWriter{at});
    // Unlike PutText, the title may fill the whole field without a terminator; ReadLoops reads it
    // with strnlen bounded by the field.
    const std::string title = CutText(loop.title, kLoopTitleBytes);
    std::memcpy(at + kLoopOffTitle, title.data(), title.size());
    if (!PutSegment(at + kLoopOffSegment, loop.segment, problem)) return false;
  }
  return true;
}

bool PutEditor(uint8_t* data, const ProjectEditorRecord& e, std::string* problem) {
  EditorFields(e, bytes::FieldWriter{data});
  // Only an independent source writes a segment; other sources leave those bytes zero.
  return e.source != kEditorIndependent || PutSegment(data + kOffEditorTempo, e.segment, problem);
}

}  // namespace

// ---- Public ---------------------------------------------------------------

bool ProjectEffectSlot::operator==(const ProjectEffectSlot& o) const {
  // The four-iterator std::equal also requires equal lengths; level points compare through
  // SameEntry.
  return type == o.type && parameters == o.parameters && channelsIndependent == o.channelsIndependent &&
         bypass == o.bypass && std::equal(points1.begin(), points1.end(), o.points1.begin(), o.points1.end(), SameEntry) &&
         std::equal(points2.begin(), points2.end(), o.points2.begin(), o.points2.end(), SameEntry);
}

// Colors are compared member by member, snippets through their own ==.
bool ProjectTrackRecord::operator==(const ProjectTrackRecord& o) const {
  return type == o.type && description == o.description && pitch == o.pitch && gainLeft == o.gainLeft &&
         gainRight == o.gainRight && armed == o.armed && solo == o.solo && mute == o.mute && selected == o.selected &&
         recordSlot == o.recordSlot && levelsLength == o.levelsLength && colors.snippetBox == o.colors.snippetBox &&
         colors.waveformFill == o.colors.waveformFill && colors.waveformOutline == o.colors.waveformOutline &&
         colors.marker == o.colors.marker && chain == o.chain && chainBypass == o.chainBypass &&
         snippets == o.snippets;
}

// Chorus and Flange share one record, and every other type, known or not, falls to the Levels
// record.
void* EffectParameterRecord(int32_t type, EffectParameters* p) {
  switch (type) {
    case static_cast<int32_t>(ZelmoEcho):
      return &p->echo;
    case static_cast<int32_t>(ZelmoReverb):
      return &p->reverb;
    case static_cast<int32_t>(ZelmoChorus):
    case static_cast<int32_t>(ZelmoFlange):
      return &p->chorusFlange;
    case static_cast<int32_t>(ZelmoEqualizer):
      return &p->equalizer;
    default:
      return &p->levels;
  }
}

bool EncodeEffectParameters(int32_t type, const EffectParameters& r, uint8_t* block) {
  // Zeroing first leaves bytes past a kind's fields at 0; an unknown type returns false with the
  // block all zero.
  std::memset(block, 0, kParameterBlockBytes);
  switch (type) {
    case static_cast<int32_t>(ZelmoEcho):
      PutFloats(block, r.echo, kEchoFields);
      return true;
    case static_cast<int32_t>(ZelmoReverb):
      PutFloats(block, r.reverb, kReverbFields);
      return true;
    case static_cast<int32_t>(ZelmoChorus):
    case static_cast<int32_t>(ZelmoFlange):
      PutFloats(block, r.chorusFlange, kChorusFlangeFields);
      return true;
    case static_cast<int32_t>(ZelmoEqualizer):
      PutEqualizer(block, r.equalizer);
      return true;
    case static_cast<int32_t>(ZelmoLevels):
      LevelsParameterFields(r.levels, bytes::FieldWriter{block});
      return true;
    default:
      return false;
  }
}

// Returns false for unknown types; for Levels the result only says whether currentTempo is finite.
bool DecodeEffectParameters(int32_t type, const uint8_t* block, EffectParameters* r) {
  switch (type) {
    case static_cast<int32_t>(ZelmoEcho):
      return GetFloats(block, &r->echo, kEchoFields);
    case static_cast<int32_t>(ZelmoReverb):
      return GetFloats(block, &r->reverb, kReverbFields);
    case static_cast<int32_t>(ZelmoChorus):
    case static_cast<int32_t>(ZelmoFlange):
      return GetFloats(block, &r->chorusFlange, kChorusFlangeFields);
    case static_cast<int32_t>(ZelmoEqualizer):
      return GetEqualizer(block, &r->equalizer);
    case static_cast<int32_t>(ZelmoLevels):
      LevelsParameterFields(r->levels, bytes::FieldReader{block});
      return std::isfinite(r->levels.currentTempo);
    default:
      return false;
  }
}

// Valid UTF-8 is kept as it is; otherwise each byte is taken as a Latin-1 code point and
// re-encoded, so 0xE9 becomes 0xC3 0xA9.
std::string TextFromLegacyBytes(const char* bytes, size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  if (IsValidUtf8(p, length)) return std::string(bytes, length);
  std::string text;
  // Each byte yields at most two, so twice the length is enough.
  text.reserve(length * 2);
  for (size_t k = 0; k < length; ++k) {
    const unsigned char c = p[k];
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

// Reads only counts in the header, so it needs just kHeaderBytes of data; it returns 0 on failure,
// which a real size never is because kHeaderBytes is added.
uint64_t RequiredProjectBytes(const uint8_t* data, std::string* problem) {
  ChainCounts counts;
  if (!ReadChainCounts(data + kOffMasterChain, "the master effects", &counts, problem)) return 0;
  uint64_t points = counts.points;
  uint64_t snippets = 0;
  for (int t = 0; t < kTracks; ++t) {
    const int16_t n = bytes::GetI16(TrackRecord(data, t) + kTrackOffSnippetCount);
    // Fail's result is dropped because this function reports failure as 0.
    if (n < 0) {
      Fail(problem, TrackName(t) + " has a negative number of snippets");
      return 0;
    }
    snippets += static_cast<uint64_t>(n);
    ChainCounts track;
    if (!ReadChainCounts(TrackRecord(data, t) + kTrackOffChain, "the effects of " + TrackName(t), &track, problem)) {
      return 0;
    }
    points += track.points;
  }
  // With 3 snippets and 4 level points, for example, the file needs kHeaderBytes + 3 *
  // kSnippetRecordBytes + 4 * kLevelEntryBytes.
  return kHeaderBytes + snippets * kSnippetRecordBytes + points * kLevelEntryBytes;
}

bool ParseProject(const uint8_t* data, size_t size, ProjectImage* image, std::string* problem) {
  // Size and magic are checked first, then the full size from header counts, so every later read
  // stays inside the buffer.
  if (size < kHeaderBytes) return Fail(problem, Format("it is shorter than a project header (%.0f bytes)", static_cast<double>(size)));
  if (std::memcmp(data, kMagic, kMagicBytes) != 0) return Fail(problem, "it is not a Tessiro project");
  const uint64_t required = RequiredProjectBytes(data, problem);
  if (required == 0) return false;
  if (size < required) {
    return Fail(problem, Format("it is cut short: it holds %.0f bytes where its records need %.0f", static_cast<double>(size),
                                static_cast<double>(required)));
  }
  *image = ProjectImage{};
  // The image was reset just above, so nothing from an earlier image survives; on failure it is
  // left partly filled.
  if (!ReadTags(data, &image->tags, problem)) return false;
  HeaderFields(*image, bytes::FieldReader{data});
  if (!std::isfinite(image->tempo)) return Fail(problem, "its tempo is not a number");
  if (image->tempo < kMinTempo || image->tempo > kMaxTempo) {
    return Fail(problem, Format("its tempo (%g BPM) lies outside 50 to 250 BPM", image->tempo));
  }
  if (!std::isfinite(image->pitch)) return Fail(problem, "its pitch is not a number");
  image->pitch = std::clamp(image->pitch, -12.0f, 12.0f);
  if (!InRange(image->masterGainLeft, 0.0f, kMaxGain) || !InRange(image->masterGainRight, 0.0f, kMaxGain)) {
    return Fail(problem, "its master volume is not usable");
  }
  // A negative start or an empty or reversed view falls back to frames 0 to 441000, and viewSpan
  // is recomputed whatever the file held.
  if (image->viewStart < 0 || image->viewEnd <= image->viewStart) {
    image->viewStart = 0;
    image->viewEnd = 441000;
  }
  image->viewSpan = image->viewEnd - image->viewStart;

  // Counts are read again the same way RequiredProjectBytes read them, now kept for the
  // level-point pass.
  ChainCounts master;
  if (!ReadChainCounts(data + kOffMasterChain, "the master effects", &master, problem) ||
      !ReadChain(data + kOffMasterChain, "the master effects", master, &image->masterChain, problem)) {
    return false;
  }
  // Loops come before snippets because ReadSnippet checks each loop number against them.
  if (!ReadLoops(data, &image->loops, problem)) return false;
  ChainCounts trackCounts[kTracks];
  for (int t = 0; t < kTracks; ++t) {
    if (!ReadTrack(data, t, &image->tracks[t], &trackCounts[t], problem)) return false;
  }
  // Snippet records follow the header in track order, then level points: master chain first, then
  // each track, as SerializeProject writes them.
  const uint8_t* at = data + kHeaderBytes;
  for (int t = 0; t < kTracks; ++t) {
    // n was checked non-negative in RequiredProjectBytes.
    const int16_t n = bytes::GetI16(TrackRecord(data, t) + kTrackOffSnippetCount);
    image->tracks[t].snippets.resize(n);
    // Named once per track: formatting it for each of thousands of snippets showed in a large open.
    const std::string track = TrackName(t);
    for (int k = 0; k < n; ++k, at += kSnippetRecordBytes) {
      if (!ReadSnippet(at, track, image->loops, &image->tracks[t].snippets[k], problem)) return false;
    }
  }
  if (!ReadChainPoints(at, master, "the master effects", &image->masterChain, problem)) return false;
  for (int t = 0; t < kTracks; ++t) {
    if (!ReadChainPoints(at, trackCounts[t], "the effects of " + TrackName(t), &image->tracks[t].chain, problem)) {
      return false;
    }
  }
  // Mending runs last, because it needs tracks, snippets and loops in place.
  MendTracks(image);
  MendEditor(data, image);
  return true;
}

// Sizes the buffer with the same formula as RequiredProjectBytes, counting points through
// ChainPointCount.
bool SerializeProject(const ProjectImage& image, std::vector<uint8_t>* out, std::string* problem) {
  uint64_t snippets = 0;
  uint64_t points = ChainPointCount(image.masterChain);
  for (const ProjectTrackRecord& track : image.tracks) {
    snippets += track.snippets.size();
    points += ChainPointCount(track.chain);
  }
  const uint64_t total = kHeaderBytes + snippets * kSnippetRecordBytes + points * kLevelEntryBytes;
  // Refuses images whose file would exceed 0x7FFFFFFF bytes.
  if (total > 0x7FFFFFFF) return Fail(problem, "the project is too large for one file");
  // Zero-filling supplies text and path terminators and the zero bytes of unused chain slots.
  out->assign(static_cast<size_t>(total), 0);
  uint8_t* data = out->data();
  std::memcpy(data, kMagic, kMagicBytes);
  PutText(data + kOffTitle, kTitleBytes, image.tags.title);
  PutText(data + kOffArtist, kTitleBytes, image.tags.artist);
  PutText(data + kOffAlbum, kTitleBytes, image.tags.album);
  PutText(data + kOffYear, kYearBytes, image.tags.year);
  PutText(data + kOffDescription, kDescriptionBytes, image.tags.description);
  HeaderFields(image, bytes::FieldWriter{data});
  if (!PutChain(data + kOffMasterChain, image.masterChain, "the master effects", problem)) return false;
  // Track records first: loop count and editor source lie in the tails of records before them.
  for (int t = 0; t < kTracks; ++t) {
    if (!PutTrack(data + kOffTracks + kTrackRecordBytes * t, image.tracks[t], t, problem)) return false;
  }
  if (!PutLoops(data, image.loops, problem) || !PutEditor(data, image.editor, problem)) return false;
  // Snippets go in track order directly after the header, where ParseProject reads them.
  uint8_t* at = data + kHeaderBytes;
  for (const ProjectTrackRecord& track : image.tracks) {
    for (const ProjectSnippetRecord& s : track.snippets) {
      if (!PutSnippet(at, s, problem)) return false;
      at += kSnippetRecordBytes;
    }
  }
  // Level points follow all snippets, master first, in the order ParseProject's ReadChainPoints
  // calls expect.
  at = PutChainPoints(at, image.masterChain);
  for (const ProjectTrackRecord& track : image.tracks) at = PutChainPoints(at, track.chain);
  return true;
}
