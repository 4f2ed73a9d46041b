/*
 * Imports a WAV or MP3 file into a new audio segment and identifies file content from its first
 * bytes. Run publishes the decode in g_running so the static codec callbacks reach OnData, which
 * prepares the formats on the first block and then converts each block piece by piece into the
 * work buffer. When resampling, Hold keeps the last kHeldFrames converted frames back, and Flush
 * drains the converter, tops up with the repeated last frame and trims to the exact length. The
 * segment is then padded to one second and closed.
 */
#include "AudioDecode.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "AudioSegment.h"
#include "ByteFields.h"
#include "File.h"
#include "Generic.h"
#include "Lunder.h"
#include "Ombrel.h"
#include "pro.h"

namespace io {
namespace {

// Prepare refuses source rates outside kLowestRate..kHighestRate.
constexpr uint32_t kLowestRate = 1000;
// More than the repeated last frame can make past the length (some 130 frames from 1000 Hz).
constexpr uint32_t kHeldFrames = 4096;
// Flush tries at most this many drain-and-top-up rounds before trimming whatever it has.
constexpr int kTopUpRounds = 4;
constexpr uint32_t kHighestRate = 384000;
// Data sizes a writer leaves in the header when it could not know the length.
constexpr uint32_t kOpenSizeZero = 0;
constexpr uint32_t kOpenSizeAll = 0xFFFFFFFF;

// The decode under way, if any. The static callbacks reach it only through this pointer, and a
// null here makes them cancel the codec.
CAudioDecode* g_running = nullptr;

std::string WaveFormatText(const std::string& path);

// Only rate, channels and bits are compared, because a later block must match the first in these
// three.
bool SameFormat(const AudioQuality& a, const AudioQuality& b) {
  return a.samplesPerSecond == b.samplesPerSecond && a.channels == b.channels && a.bitsPerSample == b.bitsPerSample;
}

}  // namespace

CAudioDecode::CAudioDecode(CProApp& app) : app_(app) {}

CAudioDecode::~CAudioDecode() {
  if (g_running == this) g_running = nullptr;
}

// The codec's data callback. With no decode running it reports the fault and asks the codec to
// stop.
void CAudioDecode::ImportDataCallback(unsigned char* samples, uint32_t bytes, AudioQuality* format, short percent,
                                      int* cancel) {
  if (g_running) {
    g_running->OnData(samples, bytes, format, percent, cancel);
  } else {
    ReportError(kSource, __LINE__, "");
    if (cancel) *cancel = 1;
  }
}

// Progress from the MP3 decoder. It shares cancelled_ with the data path, so a Cancel here also
// turns the outcome into Cancelled.
void CAudioDecode::ImportProgressCallback(short percent, int* cancel) {
  if (g_running) {
    FollowCodecProgress(g_running->app_.progressWindow, percent, g_running->cancelled_, cancel);
  } else if (cancel) {
    *cancel = 1;
  }
}

// ImportDataCallback and ImportProgressCallback work only while this is true.
bool CAudioDecode::Running() { return g_running != nullptr; }

// A missing work buffer fails before any segment is made. On every outcome other than Done, the
// segment's files are deleted and segment_ is reset, so TakeSegment then yields null.
CAudioDecode::Outcome CAudioDecode::Run(const std::string& path, AudioFileType type) {
  if (!app_.workBuffer.Data()) {
    ReportError(kSource, __LINE__, "");
    return Outcome::Failed;
  }
  segment_ = app_.NewAudioSegment();
  app_.NoteImportStarted(*segment_, path);
  // Closing the take waits for the disk; most of it is there by then.
  segment_->SetWriteBehind(true);
  // The data callback rejects blocks once importTarget is cleared, which happens before the
  // segment is finished.
  app_.importTarget = segment_;
  g_running = this;
  Outcome outcome = Outcome::Failed;
  {
    // The watch counts the reports raised during the decode, and Decode treats any reported fault
    // as Failed.
    CReportWatch watch;
    outcome = Decode(path, type, watch);
  }
  // Cleared before the progress window ends, so a late callback cannot reach this object.
  g_running = nullptr;
  app_.importTarget.reset();
  app_.progressWindow.End();
  if (outcome == Outcome::Done) {
    app_.NoteImportWhole(*segment_);
    Finish(path);
  } else {
    DeleteSegmentFiles(*segment_);
    segment_.reset();
  }
  return outcome;
}

// The checks run in order of precedence: cancel, refusal, reported fault, codec cancel. Only after
// these does it flush the converter, check the length, pad and close.
CAudioDecode::Outcome CAudioDecode::Decode(const std::string& path, AudioFileType type, CReportWatch& watch) {
  if (segment_->Open(1) != 1) return Outcome::Failed;
  app_.progressWindow.SetMessage(type == AudioFileType::Mp3 ? kDecodingMp3Caption : kImportingCaption, 1);
  if (app_.progressWindow.Begin() != 1) return Outcome::Failed;
  // Which status codes the codec gives depends on whether the MP3 or the WAV decoder ran.
  unsigned int result = 0;
  if (type == AudioFileType::Mp3) {
    result = CLunder().Decode(path.c_str(), &ImportProgressCallback, &ImportDataCallback);
  } else {
    result = COmbrel().Decode(path.c_str(), &ImportDataCallback);
  }
  // Our own stops come first: the codec answers "cancelled" to them as well.
  if (cancelled_) return Outcome::Cancelled;
  // An unreadable result becomes a refusal with a reason only for the matching file type. The WAV
  // reason comes from the header's format tag.
  if (result == kOmbrelUnreadable && type == AudioFileType::Wave) Refuse(CannotImportText(path, WaveFormatText(path)));
  if (result == kLunderUnreadable && type == AudioFileType::Mp3) {
    Refuse(CannotImportText(path, "it holds no MP3 audio the decoder can read"));
  }
  if (!refusal_.empty()) return Outcome::Refused;
  // A fault already reported, a failed write or a missing codec worker counts as a failure rather
  // than a refusal.
  if (watch.Count() > 0 || writeFailed_ || result == kOmbrelNoWorker) return Outcome::Failed;
  if (result == kOmbrelCancelled) return Outcome::Cancelled;
  // Flush can refuse through Append (too long), so a failed Flush may yield either Refused or
  // Failed.
  if (!Flush()) return refusal_.empty() ? Outcome::Failed : Outcome::Refused;
  // A file that gave no whole frame, or only frames that were cut away, is refused rather than
  // kept as silence.
  if (segment_->length == 0) {
    Refuse(kNoSizeText);
    return Outcome::Refused;
  }
  // The close writes what is still held back; a fault there loses audio too.
  if (!PadToOneSecond() || segment_->Close() != 1 || watch.Count() > 0) return Outcome::Failed;
  return Outcome::Done;
}

// Runs only after a Done outcome, once the segment is closed.
void CAudioDecode::Finish(const std::string& path) {
  segment_->sourceName = path;
  MapPeaks(*segment_);
  ViewWhole(*segment_);
  segment_->tempo = app_.project.tempo;
}

void CAudioDecode::OnData(unsigned char* samples, uint32_t bytes, const AudioQuality* format, short percent,
                          int* cancel) {
  // Without a cancel pointer the codec cannot be told to stop, so the fault is only reported.
  if (!cancel) {
    ReportError(kSource, __LINE__, "");
    return;
  }
  if (!samples || !format) {
    ReportError(kSource, __LINE__, "");
    *cancel = 1;
    return;
  }
  if (!app_.importTarget) {
    ReportError(kSource, __LINE__, "");
    *cancel = 1;
    return;
  }
  // Lets the progress window handle one pending event. If Cancel was pressed, this sets cancelled_
  // and *cancel and skips the block.
  if (CancelAfterPump(app_.progressWindow, cancelled_, cancel)) return;
  *cancel = 0;
  // The first block goes to Prepare. Every later block must keep the source format, or the whole
  // import is refused, since Refuse returns false.
  const bool fits = prepared_ ? (SameFormat(*format, source_) || Refuse(kUnsupportedFormatText)) : Prepare(*format);
  if (!fits || !Convert(samples, bytes)) {
    *cancel = 1;
    return;
  }
  app_.progressWindow.SetPercent(percent);
}

// Only the first reason is kept, so a later refusal never hides the cause. It returns false so
// callers can return it directly.
bool CAudioDecode::Refuse(const std::string& text) {
  if (refusal_.empty()) refusal_ = text;
  return false;
}

// Accepts mono or stereo at 8 or 16 bits. The target keeps the channels but is always 16-bit at
// kOneSecondFrames per second.
bool CAudioDecode::Prepare(const AudioQuality& format) {
  // A rate from a damaged header would make the converted block grow without bound.
  if (format.samplesPerSecond < kLowestRate || format.samplesPerSecond > kHighestRate ||
      (format.channels != 1 && format.channels != 2) || (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
    return Refuse(kUnsupportedFormatText);
  }
  source_ = format;
  target_ = AudioQuality{kOneSecondFrames, format.channels, 16};
  app_.progressWindow.SetMessage(kImportingCaption, 1);
  segment_->SetFormat(target_);
  // Counted in target frames of 2 bytes per channel, since the target is always 16-bit.
  capacityFrames_ = app_.workBufferSize / (target_.channels * 2u);
  resampling_ = source_.samplesPerSecond != target_.samplesPerSecond;
  if (resampling_) {
    // Half the room per piece, so what the converter still holds always fits beside it.
    const double ratio = static_cast<double>(target_.samplesPerSecond) / source_.samplesPerSecond;
    // Example: with capacityFrames_ 65536 and 22050 Hz in, the ratio is 2, so a piece is 16384
    // source frames. That produces about 32768 target frames, half the buffer.
    pieceFrames_ = std::max<uint32_t>(1, static_cast<uint32_t>(capacityFrames_ / 2 / ratio));
    const uint32_t pieceBytes = pieceFrames_ * source_.channels * (source_.bitsPerSample / 8u);
    app_.importConverter.Reset();
    SetupRateConversion(&app_.importConverter, &source_, &target_, pieceBytes);
  } else {
    pieceFrames_ = capacityFrames_;
  }
  prepared_ = true;
  return true;
}

// Example: stereo 16-bit gives 4-byte frames, so 4098 bytes make 1024 frames. The 2 trailing bytes
// are dropped.
bool CAudioDecode::Convert(const unsigned char* samples, uint32_t bytes) {
  const uint32_t frameBytes = source_.channels * (source_.bitsPerSample / 8u);
  const uint32_t frames = bytes / frameBytes;
  if (frames == 0) return true;
  sourceFrames_ += frames;
  // Kept as raw source bytes so TopUp can repeat it through the converter.
  lastFrame_.assign(samples + static_cast<size_t>(frames - 1) * frameBytes,
                    samples + static_cast<size_t>(frames) * frameBytes);
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(pieceFrames_, frames - done);
    if (!ConvertPiece(samples + static_cast<size_t>(done) * frameBytes, n)) return false;
    done += n;
  }
  return true;
}

// The output goes into the shared work buffer, which is reused for every piece, so Hold must take
// the frames before the next conversion.
bool CAudioDecode::ConvertPiece(const unsigned char* piece, uint32_t frames) {
  const uint32_t frameBytes = source_.channels * (source_.bitsPerSample / 8u);
  auto* work = static_cast<int16_t*>(app_.workBuffer.Data());
  // The room in bytes that the converter may fill, which is capacityFrames_ target frames.
  const uint32_t workBytes = capacityFrames_ * target_.channels * 2u;
  uint32_t made = 0;
  ConvertAudioFormat(&source_, &target_, piece, work, frames * frameBytes, workBytes, &app_.importConverter, &made);
  if (!Hold(work, made)) return false;
  // A full buffer may leave frames in the converter; they come out before the next piece goes in.
  while (made == capacityFrames_) {
    ConvertAudioFormat(&source_, &target_, piece, work, 0, workBytes, &app_.importConverter, &made);
    if (!Hold(work, made)) return false;
  }
  return true;
}

// Without resampling, frames go straight to the segment. Otherwise the newest kHeldFrames always
// stay in held_ until Flush decides how many belong to the file.
bool CAudioDecode::Hold(const int16_t* frames, uint32_t count) {
  if (!resampling_) return Append(frames, count);
  const size_t ch = target_.channels;
  // Example: with count 5000, all of held_ is appended, then the first 904 new frames. The last
  // 4096 become held_.
  if (count >= kHeldFrames) {
    // What was held, and all of these but their end, go on.
    const uint32_t passed = count - kHeldFrames;
    if (!Append(held_.data(), static_cast<uint32_t>(held_.size() / ch)) || !Append(frames, passed)) return false;
    held_.assign(frames + passed * ch, frames + static_cast<size_t>(count) * ch);
    return true;
  }
  // Example: with 4096 held and 1000 new, held_ grows to 5096. The oldest 1000 are then appended
  // and erased.
  held_.insert(held_.end(), frames, frames + static_cast<size_t>(count) * ch);
  const size_t over = held_.size() / ch > kHeldFrames ? held_.size() / ch - kHeldFrames : 0;
  if (over == 0) return true;
  if (!Append(held_.data(), static_cast<uint32_t>(over))) return false;
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(over * ch));
  return true;
}

// Frames appended to the segment plus those still held back.
uint64_t CAudioDecode::Converted() const { return segment_->length + held_.size() / target_.channels; }

// Empties the converter into the work buffer until a call returns less than a full buffer.
bool CAudioDecode::Drain() {
  auto* work = static_cast<int16_t*>(app_.workBuffer.Data());
  for (;;) {
    uint32_t made = 0;
    app_.importConverter.Flush(work, capacityFrames_, &made);
    if (!Hold(work, made)) return false;
    if (made < capacityFrames_) return true;
  }
}

// Enough repeats of the file's last frame to make the missing frames, and a few more.
bool CAudioDecode::TopUp(uint64_t missing) {
  const double ratio = static_cast<double>(target_.samplesPerSecond) / source_.samplesPerSecond;
  // Example: 100 frames missing from 8000 Hz gives a ratio of 5.5125, so ceil(18.14) + 2 = 21
  // repeats. Repeats never exceed pieceFrames_, so the result fits the buffer.
  const auto repeats = static_cast<uint32_t>(std::min<double>(pieceFrames_, std::ceil(missing / ratio) + 2));
  std::vector<uint8_t> pad;
  pad.reserve(static_cast<size_t>(repeats) * lastFrame_.size());
  for (uint32_t i = 0; i < repeats; ++i) pad.insert(pad.end(), lastFrame_.begin(), lastFrame_.end());
  return ConvertPiece(pad.data(), repeats);
}

// Without resampling, every frame has already been appended and nothing is held.
bool CAudioDecode::Flush() {
  if (!resampling_) return true;
  const uint64_t from = source_.samplesPerSecond;
  // The rounded target length, source frames times the target rate over the source rate. Example:
  // 3 frames at 48000 Hz give (264600 + 48000) / 96000 = 3.
  const uint64_t wanted = (sourceFrames_ * target_.samplesPerSecond * 2 + from) / (2 * from);
  for (int round = 0; round < kTopUpRounds; ++round) {
    if (!Drain()) return false;
    if (Converted() >= wanted) break;
    if (!TopUp(wanted - Converted())) return false;
  }
  // What ran past the length goes.
  const uint64_t appended = segment_->length;
  // Only as many held frames are kept as reach the wanted length. The rest, made from the padding,
  // are discarded.
  const uint64_t keep = wanted > appended ? std::min<uint64_t>(wanted - appended, held_.size() / target_.channels) : 0;
  const bool kept = Append(held_.data(), static_cast<uint32_t>(keep));
  held_.clear();
  return kept;
}

// A segment shorter than one second gets trailing silence up to kOneSecondFrames.
bool CAudioDecode::PadToOneSecond() {
  if (segment_->length >= kOneSecondFrames) return true;
  const uint32_t missing = kOneSecondFrames - segment_->length;
  auto* work = static_cast<int16_t*>(app_.workBuffer.Data());
  std::memset(work, 0, static_cast<size_t>(missing) * target_.channels * 2u);
  return Append(work, missing);
}

// Written frames count toward segment_->length only when the whole count was written.
bool CAudioDecode::Append(const int16_t* frames, uint32_t count) {
  if (count == 0) return true;
  // Written as a subtraction, so the sum cannot overflow while the length stays within the
  // maximum.
  if (count > app_.kMaxProjectFrames - segment_->length) return Refuse(kTooLongText);
  uint32_t written = 0;
  if (segment_->Write(frames, count, &written) != 0 || written != count) {
    // The segment's file has reported why.
    writeFailed_ = true;
    return false;
  }
  segment_->length += count;
  return true;
}

namespace {

// What a WAV file of audio the codec cannot read holds, by its format tag.
std::string WaveFormatText(const std::string& path) {
  // If the header cannot be read, the result only says that the header is damaged.
  OmbrelWaveHeaderInfo info{};
  if (COmbrel().GetHeaderParameters(path.c_str(), &info) != 0) return "it is a WAV file whose header is damaged";
  struct Named {
    uint16_t tag;
    const char* name;
  };
  static constexpr Named kFormats[] = {{0x0002, "MS ADPCM"}, {0x0011, "IMA ADPCM"}, {0x0031, "GSM 6.10"},
                                       {0x0050, "MPEG"},     {0x0055, "MP3"},       {0x0006, "A-law"},
                                       {0x0007, "mu-law"},   {0x0003, "floating-point"}};
  // An unmatched tag is shown in hex in a fixed 96-byte text.
  const auto tag = static_cast<uint16_t>(info.formatTag);
  for (const Named& format : kFormats) {
    if (format.tag == tag) {
      return std::string("it is a WAV file of ") + format.name + " audio that Tessiro cannot read whole";
    }
  }
  char text[96];
  std::snprintf(text, sizeof text, "it is a WAV file of audio in format 0x%04X, which Tessiro cannot read", tag);
  return text;
}

// Compares tag at offset at, and is false when fewer than at plus the tag's length bytes were
// read.
bool StartsWith(const uint8_t* bytes, size_t count, const char* tag, size_t at = 0) {
  const size_t n = std::strlen(tag);
  return count >= at + n && std::memcmp(bytes + at, tag, n) == 0;
}

// An MPEG audio frame header: sync, a version, a layer, a bitrate and a rate that exist.
bool IsMpegFrame(const uint8_t* b, size_t count) {
  return count >= 4 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 &&
         (b[2] >> 4) != 0x0F && ((b[2] >> 2) & 3) != 3;
}

// Printable text throughout (UTF-8 allowed): what a text editor wrote.
bool IsText(const uint8_t* b, size_t count) {
  // Bytes of 0x80 and above pass, which lets UTF-8 through. Control bytes other than newline,
  // carriage return and tab fail, and so does DEL.
  if (count == 0) return false;
  for (size_t i = 0; i < count; ++i) {
    if (b[i] < 0x20 && b[i] != '\n' && b[i] != '\r' && b[i] != '\t') return false;
    if (b[i] == 0x7F) return false;
  }
  return true;
}

}  // namespace

// The type comes from content, never from the extension. A file that cannot be opened or gives no
// bytes is None, with the reason in what.
AudioFileContent ContentOf(const std::string& path) {
  platform::CFile file;
  if (!file.Open(path, platform::CFile::Mode::ReadRegular)) {
    return {AudioFileType::None, std::string("it could not be read (") + std::strerror(errno) + ")"};
  }
  // Only the first 512 bytes, or fewer in a short file, are examined.
  uint8_t head[512];
  const int64_t got = file.Read(head, sizeof head);
  const size_t n = got > 0 ? static_cast<size_t>(got) : 0;
  if (n == 0) return {AudioFileType::None, "it is empty"};
  // Checked before the table, so the table's bare RIFF entry catches only RIFF files that are not
  // WAVE.
  if (StartsWith(head, n, "RIFF") && StartsWith(head, n, "WAVE", 8)) return {AudioFileType::Wave, ""};
  if (StartsWith(head, n, "ID3") || IsMpegFrame(head, n)) return {AudioFileType::Mp3, ""};
  struct Kind {
    const char* tag;
    size_t at;
    const char* what;
  };
  // Entries are tried in order, and each tag is matched at its own offset.
  static constexpr Kind kKinds[] = {
      {"RF64", 0, "it is an RF64 file (a WAV file of more than 4 GB), which Tessiro cannot read"},
      {"BW64", 0, "it is a BW64 file (a WAV file of more than 4 GB), which Tessiro cannot read"},
      {"RIFX", 0, "it is a big-endian WAV file (RIFX), which Tessiro cannot read"},
      {"AIFF", 8, "it is an AIFF file, not a WAV or MP3 file"},
      {"AIFC", 8, "it is an AIFF-C file, not a WAV or MP3 file"},
      {"OggS", 0, "it is an Ogg file, not a WAV or MP3 file"},
      {"fLaC", 0, "it is a FLAC file, not a WAV or MP3 file"},
      {".snd", 0, "it is an AU file, not a WAV or MP3 file"},
      {"caff", 0, "it is a CAF file, not a WAV or MP3 file"},
      {"RIFF", 0, "it is a RIFF file of another kind than WAV"},
  };
  for (const Kind& kind : kKinds) {
    if (StartsWith(head, n, kind.tag, kind.at)) return {AudioFileType::None, kind.what};
  }
  // Only here is unknown set, meaning the start matched no known kind.
  if (IsText(head, n)) return {AudioFileType::None, "it is a text file, not an audio file"};
  return {AudioFileType::None, "it is neither a WAV nor an MP3 file", true};
}

std::string CannotImportText(const std::string& path, const std::string& what) {
  return "Cannot import " + path + ": " + what + ". Nothing was imported.";
}

// Any check that fails gives false, so a file that cannot be probed is not called cut short.
bool IsWaveCutShort(const std::string& path) {
  // A FIFO or a device would block the probe; the decode refuses those itself.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  OmbrelWaveHeaderInfo info{};
  // The chunk's declared size sits in the 4 bytes just before the data, so an offset below 4
  // leaves nothing to read.
  if (COmbrel().GetHeaderParameters(path.c_str(), &info) != 0 || info.dataOffset < 4) return false;
  platform::CFile file;
  if (!file.Open(path, platform::CFile::Mode::ReadRegular)) return false;
  uint8_t field[4];
  if (file.ReadAt(field, sizeof field, static_cast<int64_t>(info.dataOffset) - 4) != 4) return false;
  const uint32_t declared = bytes::GetU32(field);
  // These two values mean the length was left open, so no cut can be judged from them.
  if (declared == kOpenSizeZero || declared == kOpenSizeAll) return false;
  // The codec's data size stops where the file does.
  return declared > info.dataSize;
}

}  // namespace io
