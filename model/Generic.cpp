/*
 * Shared helpers: error reporting, level and pitch conversions, formatting and parsing of clock
 * time (minutes:seconds.milliseconds) and tempo time (bars:beats:quarters.hundredths) against a
 * sample rate, small platform chores, and audio format conversion. Null pointer arguments are
 * mostly reported through ReportNull, which also supplies the 0 returned. The parse functions zero
 * their outputs first, so a rejected text reads as time zero. Audio conversion takes two calls in
 * order: SetupRateConversion prepares a CRateConverter with the channel count and block size that
 * ConvertAudioFormat will later feed it. ConvertAudioFormat then copies, converts in one pass, or
 * resamples piece by piece and narrows each piece to the target format.
 */
#include "Generic.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"
#include "File.h"
#include "Folders.h"
#include "RateConverter.h"
#include "ReportSink.h"

extern char** environ;

namespace {

// Source name given with every report made from here.
constexpr const char* kSource = "Generic";
constexpr int kLineLocalTime = 1316;
constexpr int kLineNullPointer = __LINE__;  // every null argument reports this line
constexpr int kLineSourceRateZero = 1354;
constexpr int kLineCopyNoOutFrames = 1582;
constexpr int kLineConvertNoOutFrames = 1591;
constexpr int kLineConvertNoConverter = 1609;
constexpr int kLineNarrowNoConverter = 1618;
constexpr int kLineNarrowNoOutFrames = 1630;
constexpr int kLineUnsupportedRate = __LINE__;
constexpr int kLineUnsupportedFormat = __LINE__;
constexpr int kLineTargetTooSmall = __LINE__;
constexpr int kLineConverterChannels = __LINE__;

// Returns 0 so callers can write `return ReportNull();` as their failure result.
int ReportNull() {
  ReportError(kSource, kLineNullPointer, "");
  return 0;
}

// Accepts only digits, ':' and '.', so signs, spaces and letters reject the text; an empty string
// passes, which is why callers test for it first.
bool OnlyTimeCharacters(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (!((*p >= '0' && *p <= '9') || *p == ':' || *p == '.')) return false;
  }
  return true;
}

// A field of a time text, cut at 63 characters and read as a decimal integer.
// A field of digits as a number; a field too long for 32 bits gives the largest.
int32_t ReadField(const char* begin, const char* end) {
  // The copy gives strtoll a terminated string, so it never reads past the field into the rest of
  // the text.
  char field[64];
  size_t length = static_cast<size_t>(end - begin);
  if (length > 63) length = 63;
  std::memcpy(field, begin, length);
  field[length] = '\0';
  // strtoll stops at the first non-digit, and an empty field gives 0; for example "99999999999"
  // clamps to 2147483647.
  const long long value = std::strtoll(field, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, 0, std::numeric_limits<int32_t>::max()));
}

// A frame count rounded to nearest, 0 below and the largest frame count above the range.
uint32_t FramesOf(double value) {
  // Written as !(value > 0) so that NaN also gives 0.
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  // llround rounds halves away from zero, so 2.5 becomes 3.
  return static_cast<uint32_t>(std::llround(value));
}

// Choice 1 gives three beats per bar; any other value gives four.
int BeatsPerBar(int beatsPerBarChoice) { return beatsPerBarChoice == 1 ? 3 : 4; }

// Starts a program with arguments and reaps it in the background; true when it started.
bool StartDetached(const std::vector<std::string>& arguments) {
  // argv points into the strings of `arguments`, which must outlive the spawn call; posix_spawnp
  // looks argv[0] up on PATH and passes on this process's environment.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // A detached thread waits for the child so it does not linger as a zombie; its exit status is
  // not passed back, and true only means the program was started.
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

// Splits on spaces only, not tabs; runs of spaces give no empty words, so "  a  b " gives {"a",
// "b"}.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

}  // namespace

// Tags the report with the Program origin and returns whatever DeliverReport returns.
int ReportError(const char* sourcePath, int line, const char* message) {
  return DeliverReport(ReportOrigin::Program, sourcePath, line, message);
}

uint32_t GetUniqueTickCount() {
  // Snippets, segments and effects draw from one rising sequence.
  return platform::GetUniqueTickCount32();
}

// The caller's array must hold 100 shorts; it gets a copy of the fixed table and is returned,
// while null yields a report and nullptr.
short* InitLevelScaleTable(short table[100]) {
  static const short kScale[100] = {
      0,  15, 23, 30, 34, 38, 42, 45, 47, 50, 52, 53, 55, 57, 58, 60, 61, 62, 63, 65,
      66, 67, 68, 69, 69, 70, 71, 72, 73, 73, 74, 75, 75, 76, 77, 77, 78, 78, 79, 80,
      80, 81, 81, 82, 82, 83, 83, 84, 84, 84, 85, 85, 86, 86, 87, 87, 87, 88, 88, 88,
      89, 89, 89, 90, 90, 90, 91, 91, 91, 92, 92, 92, 93, 93, 93, 94, 94, 94, 94, 95,
      95, 95, 95, 96, 96, 96, 96, 97, 97, 97, 97, 98, 98, 98, 98, 99, 99, 99, 99, 100};
  if (!table) {
    ReportNull();
    return nullptr;
  }
  std::memcpy(table, kScale, sizeof kScale);
  return table;
}

bool IsPointInRect(int x, int y, int left, int top, int right, int bottom) {
  // Inclusive on all four edges, so a point on the border counts as inside.
  return left <= x && x <= right && top <= y && y <= bottom;
}

int PercentToDecibel(float percent, float* decibels) {
  if (!decibels) return ReportNull();
  *decibels = percent == 0.0f ? -140.0f : std::log10(percent / 100.0f) * 20.0f / std::log10(10.0f);
  return 1;
}

int DecibelToPercent(float decibels, float* percent) {
  if (!percent) return ReportNull();
  *percent = std::pow(10.0f, decibels / 20.0f) * 100.0f;
  return 1;
}

int RatioToSemitones(float ratio, float* semitones) {
  if (!semitones) return ReportNull();
  *semitones = std::log(ratio) / std::log(2.0f) * 12.0f;
  return 0;
}

int SemitonesToRatio(float semitones, float* ratio) {
  if (!ratio) return ReportNull();
  *ratio = std::pow(2.0f, semitones / 12.0f);
  return 0;
}

// out must hold 32 bytes. For example, 90500 frames at 1000 Hz are 90.5 s: minutes 1, seconds 30,
// milliseconds 500, giving "01:30.500".
int FormatSamplesAsTime(uint32_t frames, uint32_t rate, char* out) {
  if (!out) return ReportNull();
  if (rate == 0) {
    ReportError(kSource, __LINE__, "Divide By Zero Violation");
    out[0] = '\0';
    return 0;
  }
  const float seconds = static_cast<float>(frames) / static_cast<float>(rate);
  const int whole = static_cast<int>(seconds);
  const int minutes = static_cast<int>(seconds / 60.0f);
  // Milliseconds are truncated, not rounded, and carry the float's precision.
  const int milliseconds = static_cast<int>((seconds - static_cast<float>(whole)) * 1000.0f);
  const int secondsField = whole - 60 * minutes;
  // From 100 minutes the minutes column widens to three; the space padding from the widths is
  // turned into zeros below.
  const int length = std::snprintf(out, 32, minutes > 99 ? "%3d:%2d.%3d" : "%2d:%2d.%3d", minutes, secondsField,
                                   milliseconds);
  for (char* p = out; *p; ++p) {
    if (*p == ' ') *p = '0';
  }
  return length > 0 ? length : 0;
}

// out must hold 64 bytes; bars count from 0. For example, 5625 frames at 1000 Hz and 120 bpm in
// four beats per bar are 11.25 beats: bars 2, beat 3, quarter (3.25 × 4 = 13) % 4 = 1, hundredths
// 0, giving "2:3:1.00".
int FormatSamplesAsTempoTime(uint32_t frames, uint32_t rate, float tempoBpm, int beatsPerBarChoice, char* out) {
  if (!out) return ReportNull();
  if (rate == 0) {
    ReportError(kSource, __LINE__, "Divide By Zero Violation");
    out[0] = '\0';
    return 0;
  }
  const int b = BeatsPerBar(beatsPerBarChoice);
  const float beats = static_cast<float>(frames) / static_cast<float>(rate) * tempoBpm / 60.0f;
  const long wholeBeats = static_cast<long>(beats);
  const long bars = static_cast<long>(beats / static_cast<float>(b));
  const long beat = wholeBeats % b;
  // Quarter is the quarter-beat within the current beat, taken from the position inside the bar
  // times four.
  const long quarter = static_cast<long>((beats - static_cast<float>(bars * b)) * 4.0f) % 4;
  // Hundredths of a quarter: the part of the beat past the whole quarters, scaled by 400.
  const long hundredths = static_cast<long>(
      ((beats - static_cast<float>(wholeBeats)) - static_cast<float>(quarter) * 0.25f) * 4.0f * 100.0f);
  // From 1000 bars on, only tenths are shown, which keeps the text shorter.
  const int length = bars >= 1000
      ? std::snprintf(out, 64, "%ld:%ld:%ld.%.1ld", bars, beat, quarter, hundredths / 10)
      : std::snprintf(out, 64, "%ld:%ld:%ld.%.2ld", bars, beat, quarter, hundredths);
  return length > 0 ? length : 0;
}

// Returns 0 in every case, including success; callers read the outputs, which stay zero for
// rejected text.
int ParseTimeText(const char* text, int32_t* minutes, int32_t* seconds, int32_t* milliseconds) {
  if (!text || !minutes || !seconds || !milliseconds) return ReportNull();
  *minutes = *seconds = *milliseconds = 0;
  if (!*text || !OnlyTimeCharacters(text)) return 0;

  const char* end = text + std::strlen(text);
  const char* colon = std::strchr(text, ':');
  const char* secondsStart = text;
  // Only a single colon splits off minutes. With two or more, minutes stay 0 and seconds read up
  // to the first colon, so "1:2:3" gives seconds 1.
  if (colon && !std::strchr(colon + 1, ':')) {
    *minutes = ReadField(text, colon);
    secondsStart = colon + 1;
  }
  const char* dot = std::strchr(secondsStart, '.');
  *seconds = ReadField(secondsStart, dot ? dot : end);
  if (dot) {
    const char* msStart = dot + 1;
    // At most three fraction digits are read, scaled by place: "1:30.5" gives 500 milliseconds,
    // "1:30.25" gives 250, and "0.1234" gives 123.
    const size_t digits = std::min<size_t>(static_cast<size_t>(end - msStart), 3);
    int32_t value = ReadField(msStart, msStart + digits);
    if (digits == 1) value *= 100;
    if (digits == 2) value *= 10;
    *milliseconds = value;
  }
  return 0;
}

// Inverse of the tempo format: "2:3:1.20" gives bars 2, beats 3, quarters 1, hundredths 20.
// Returns 0 in every case.
int ParseTempoTimeText(const char* text, int32_t* bars, int32_t* beats, int32_t* quarters, int32_t* hundredths) {
  if (!text || !bars || !beats || !quarters || !hundredths) return ReportNull();
  *bars = *beats = *quarters = *hundredths = 0;
  if (!*text || !OnlyTimeCharacters(text)) return 0;

  int colons = 0;
  int dots = 0;
  for (const char* p = text; *p; ++p) {
    colons += *p == ':';
    dots += *p == '.';
  }
  // More than two colons or one dot rejects the text, leaving all zeros.
  if (colons > 2 || dots > 1) return 0;

  const char* end = text + std::strlen(text);
  // A bare number is bars, read from at most six characters ("1234567" gives 123456); with a dot,
  // a lone number before it is quarters instead ("7.5" gives quarters 7).
  if (colons == 0 && dots == 0) {
    *bars = ReadField(text, std::min(end, text + 6));
    return 0;
  }
  const char* dot = std::strchr(text, '.');
  const char* fieldsEnd = dot ? dot : end;
  if (dot) {
    const char* start = dot + 1;
    const size_t digits = std::min<size_t>(static_cast<size_t>(end - start), 2);
    int32_t value = ReadField(start, start + digits);
    // One digit is tenths, so ".5" gives 50 hundredths.
    if (digits == 1) value *= 10;
    *hundredths = value;
  }
  // Fields before the dot fill from the right: quarter, then beat, then bar.
  int32_t* targets[3] = {quarters, beats, bars};
  const char* fieldEnd = fieldsEnd;
  // Each pass takes the field ending at fieldEnd, then steps back over the colon; "3:1" gives
  // quarters 1 and beats 3, and bars stay 0.
  for (int i = 0; i < 3; ++i) {
    const char* fieldStart = fieldEnd;
    while (fieldStart > text && fieldStart[-1] != ':') --fieldStart;
    *targets[i] = ReadField(fieldStart, fieldEnd);
    if (fieldStart == text) break;
    fieldEnd = fieldStart - 1;
  }
  return 0;
}

// For example, "1:30.5" at 44100 Hz gives 90 × 44100 + 22050 = 3991050 frames; rejected text gives
// 0.
int ParseTimeToSamples(const char* text, uint32_t rate, uint32_t* frames) {
  if (!frames) return ReportNull();
  int32_t minutes, seconds, milliseconds;
  if (!text) return ReportNull();
  ParseTimeText(text, &minutes, &seconds, &milliseconds);
  // Whole seconds in 64 bits, exact; a time past the largest frame count stops there.
  const int64_t wholeFrames = (int64_t{seconds} + 60 * int64_t{minutes}) * rate;
  *frames = FramesOf(static_cast<double>(wholeFrames) + static_cast<double>(rate) * milliseconds / 1000.0);
  return 0;
}

// Inverse of FormatSamplesAsTempoTime: "2:3:1.00" at 120 bpm, four beats per bar and 1000 Hz is
// 11.25 beats, or 5.625 s, giving 5625 frames. Frames are zeroed before the tempo check, so a
// non-positive or NaN tempo leaves 0.
int ParseTempoTimeToSamples(const char* text, int beatsPerBarChoice, float tempoBpm, uint32_t rate,
                            uint32_t* frames) {
  if (!frames || !text) return ReportNull();
  *frames = 0;
  if (!(tempoBpm > 0.0f)) {
    ReportError(kSource, __LINE__, "Divide By Zero Violation");
    return 0;
  }
  int32_t bars, beat, quarter, hundredths;
  ParseTempoTimeText(text, &bars, &beat, &quarter, &hundredths);
  const double b = BeatsPerBar(beatsPerBarChoice);
  // Hundredths are of a quarter, as the tempo display shows them. In double:
  // bar numbers of any length neither overflow nor wrap.
  const double beats = hundredths / 100.0 * 0.25 + quarter * 0.25 + beat + bars * b;
  *frames = FramesOf(static_cast<double>(rate) * (beats / (static_cast<double>(tempoBpm) / 60.0)));
  return 0;
}

int FormatTimeParts(int32_t minutes, int32_t seconds, int32_t milliseconds, char* out) {
  if (!out) return ReportNull();
  // Each snprintf is bounded at 16 bytes from its own start, so out needs room for the earlier
  // parts plus 16. Zero minutes print as "00:", while other minutes are not padded: (5, 7, 42)
  // gives "5:07.042".
  int length = minutes == 0 ? std::snprintf(out, 16, "00:") : std::snprintf(out, 16, "%ld:", static_cast<long>(minutes));
  length += std::snprintf(out + length, 16, seconds < 10 ? "0%ld." : "%ld.", static_cast<long>(seconds));
  // Milliseconds are padded to three digits by hand.
  const char* msFormat = milliseconds < 10 ? "00%ld" : milliseconds < 100 ? "0%ld" : "%ld";
  std::snprintf(out + length, 16, msFormat, static_cast<long>(milliseconds));
  return 0;
}

// For example, "1:5.5" becomes "1:05.500", and text that is rejected becomes "00:00.000".
int NormalizeTimeString(const char* text, char* out) {
  if (!text || !out) return ReportNull();
  int32_t minutes, seconds, milliseconds;
  ParseTimeText(text, &minutes, &seconds, &milliseconds);
  return FormatTimeParts(minutes, seconds, milliseconds, out);
}

// Reads at most maxChars characters, or up to the terminator, and ignores anything after the
// number; null, unparsable or non-finite text (from_chars accepts "inf" and "nan") gives 0.
double ParseNumberText(const char* text, size_t maxChars) {
  if (!text) return 0.0;
  const char* end = text;
  while (static_cast<size_t>(end - text) < maxChars && *end) ++end;
  const char* at = text;
  while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) ++at;
  // from_chars does not accept a leading '+', so one is skipped here.
  if (at < end && *at == '+') ++at;
  double value = 0.0;
  // from_chars ignores the locale, unlike strtod.
  const auto [stop, error] = std::from_chars(at, end, value);
  if (error == std::errc::result_out_of_range) {
    // Too small a number is 0, too large one the largest of its sign.
    const char* digits = at < stop && *at == '-' ? at + 1 : at;
    const char* exponent = std::find_if(digits, stop, [](char c) { return c == 'e' || c == 'E'; });
    // With an exponent, a negative one means the number was too small: "1e-400" gives 0 and
    // "1e400" gives the largest double. Without one, too small means only zeros before the point.
    const bool tiny = exponent != stop ? exponent + 1 < stop && exponent[1] == '-'
                                       : std::all_of(digits, std::find(digits, stop, '.'), [](char c) { return c == '0'; });
    if (tiny) return 0.0;
    return *at == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  }
  if (error != std::errc() || !std::isfinite(value)) return 0.0;
  return value;
}

// out must hold 15 bytes and receives local time as YYYYMMDDHHMMSS; if the local time cannot be
// had, out is left untouched.
void GetTimestampText(char* out) {
  if (!out) {
    ReportNull();
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local;
  if (!localtime_r(&now, &local)) {
    ReportError(kSource, kLineLocalTime, "");
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d%.2d%.2d%.2d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  text[14] = '\0';  // four-digit years until 9999
  std::memcpy(out, text, 15);
}

// out receives the upper-case type for a name ending in '.' and one of these suffixes, in any
// case, so "song.wav" gives "WAV"; any other name gives an empty string.
void GetAudioFileType(const char* fileName, char out[4]) {
  if (!fileName || !out) {
    ReportNull();
    return;
  }
  out[0] = '\0';
  const size_t length = std::strlen(fileName);
  if (length < 4 || fileName[length - 4] != '.') return;
  static const char* const kTypes[] = {"WAV", "MP3", "MIX", "PCM", "PEK", "QVK"};
  for (const char* type : kTypes) {
    if (strcasecmp(fileName + length - 3, type) == 0) {
      std::memcpy(out, type, 4);
      return;
    }
  }
}

// out must hold 256 bytes; a longer folder path sets ENAMETOOLONG, reports, empties out and
// returns 0, and success returns 1.
int GetProgramFolder(char* out) {
  if (!out) return ReportNull();
  const std::string folder = platform::ProgramFolder();
  if (folder.size() > 255) {
    errno = ENAMETOOLONG;
    ReportError(kSource, __LINE__, "");
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, folder.c_str(), folder.size() + 1);
  return 1;
}

int OpenURL(const char* address) {
  if (!address) return ReportNull();
  // Addresses starting with "http" or "mail" are passed on as they are; anything else is taken as
  // a path under the program folder and made a file URL.
  const bool direct = std::strncmp(address, "http", 4) == 0 || std::strncmp(address, "mail", 4) == 0;
  const std::string url = direct ? std::string(address) : "file://" + platform::ProgramFolder() + "/" + address;
  constexpr int kOpened = 33;  // above 32: the desktop took the request
  if (StartDetached({"xdg-open", url})) return kOpened;

  // No desktop opener: fall back on the user's browser, as Debian names it.
  const char* browser = std::getenv("BROWSER");
  std::string command = browser && *browser ? browser : "x-www-browser";
  // Only the first of colon-separated commands is used, and the text from a "%s" on is dropped,
  // with the address appended as the last argument instead: "firefox %s:chromium" runs firefox
  // with the URL.
  command = command.substr(0, command.find(':'));
  const size_t placeholder = command.find("%s");
  if (placeholder != std::string::npos) command.resize(placeholder);
  std::vector<std::string> arguments = SplitWords(command);
  if (arguments.empty()) return ENOENT;
  arguments.push_back(url);
  if (StartDetached(arguments)) return kOpened;
  // Failures are kept within 1..32, below the success value, and ENOENT is used otherwise.
  return errno > 0 && errno <= 32 ? errno : ENOENT;
}

// Picks the first write_check_N name that is neither a file nor a folder, creates it, then removes
// it; returns 1 only if the creation worked. An empty folder probes from "/".
int CanWriteToFolder(const char* folder) {
  if (!folder) return ReportNull();
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  std::string name;
  for (long n = 0;; ++n) {
    name = base + "write_check_" + std::to_string(n);
    if (!platform::FileExists(name) && !platform::FolderExists(name)) break;
  }
  platform::CFile probe;
  if (!probe.Open(name, platform::CFile::Mode::Create)) return 0;
  probe.Close();
  platform::RemoveFile(name);
  return 1;
}

namespace {

// Rates a decoded file may have; anything else is a broken or hostile header.
constexpr uint32_t kLowestRate = 1000;
constexpr uint32_t kHighestRate = 384000;
// Source frames converted per step of a resampling, so that the intermediate
// 16-bit frames fit on the stack.
constexpr uint32_t kPieceFrames = 4096;

// Mono or stereo, with 8 or 16 bits per sample; every conversion path checks both formats with
// this.
bool IsHandledFormat(const AudioQuality& format) {
  return (format.channels == 1 || format.channels == 2) && (format.bitsPerSample == 8 || format.bitsPerSample == 16);
}

bool IsHandledRate(uint32_t rate) { return rate >= kLowestRate && rate <= kHighestRate; }

void ReportUnsupportedRate(uint32_t rate) {
  char message[128];
  std::snprintf(message, sizeof message, "Unsupported sample rate: %u Hz. Audio from %u to %u Hz can be imported.",
                rate, kLowestRate, kHighestRate);
  ReportError(kSource, kLineUnsupportedRate, message);
}

// For example, 1000 bytes of 8-bit mono to 16-bit stereo are 1000 samples, doubled to 2000, times
// 2 bytes: 4000. An odd byte count of 16-bit audio drops the last byte.
size_t ConvertedBytes(const AudioQuality& source, const AudioQuality& target, size_t sourceBytes) {
  size_t samples = source.bitsPerSample == 8 ? sourceBytes : sourceBytes / 2;
  if (source.channels == 1 && target.channels == 2) samples *= 2;
  if (source.channels == 2 && target.channels == 1) samples /= 2;
  return samples * (target.bitsPerSample / 8);
}

// The conversion itself, for formats both handled. Writes never run ahead of
// reads when the result is not larger than the source, so a narrowing
// conversion may work in place.
void ConvertSamples(const AudioQuality& source, const AudioQuality& target, const uint8_t* in, uint8_t* out,
                    size_t sourceBytes) {
  const bool in8 = source.bitsPerSample == 8;
  const bool out8 = target.bitsPerSample == 8;
  const size_t samples = in8 ? sourceBytes : sourceBytes / 2;
  auto read = [&](size_t i) -> int {
    // 8-bit samples are unsigned around 128 and scaled by 256 to the 16-bit range; 16-bit samples
    // are signed little-endian.
    if (in8) return (in[i] - 128) * 256;
    return static_cast<int16_t>(static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
  };
  auto write = [&](size_t i, int value) {
    if (out8) {
      // Narrowing keeps the high byte and re-centres it on 128, so 8-bit 0 read as -32768 writes
      // back as 0.
      out[i] = static_cast<uint8_t>((value >> 8) + 128);
    } else {
      out[2 * i] = static_cast<uint8_t>(value & 0xFF);
      out[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
  };
  if (source.channels == 1 && target.channels == 2) {
    for (size_t i = 0; i < samples; ++i) {
      const int value = read(i);
      write(2 * i, value);
      write(2 * i + 1, value);
    }
  } else if (source.channels == 2 && target.channels == 1) {
    for (size_t i = 0; i < samples / 2; ++i) {
      const int left = read(2 * i);
      const int right = read(2 * i + 1);
      // Stereo to mono averages the pair with rounding: left 100 and right 201 give 151.
      write(i, static_cast<int>(right * 0.5 + left * 0.5 + 0.5));
    }
  } else {
    for (size_t i = 0; i < samples; ++i) write(i, read(i));
  }
}

// Feeds the source through the converter in pieces, as 16-bit frames of
// `channels` channels, and writes at most capacityFrames frames of the target
// format; what does not fit stays in the converter.
uint32_t Resample(CRateConverter& converter, const AudioQuality& source, const AudioQuality& target,
                  uint16_t channels, const uint8_t* samples, uint32_t frames, uint8_t* out, uint32_t capacityFrames) {
  // The staged and produced pieces are laid out for the converter's channel count, so a converter
  // prepared for another count is refused.
  if (converter.Channels() != channels) {
    ReportError(kSource, kLineConverterChannels, "");
    return 0;
  }
  const AudioQuality piece{source.samplesPerSecond, channels, 16};
  const AudioQuality resampled{target.samplesPerSecond, channels, 16};
  const size_t sourceFrameBytes = source.channels * (source.bitsPerSample / 8);
  const size_t targetFrameBytes = target.channels * (target.bitsPerSample / 8);
  // Each buffer holds one piece of up to two channels, 16 KB apiece.
  int16_t staged[kPieceFrames * 2];
  int16_t made[kPieceFrames * 2];
  uint32_t written = 0;
  // One piece in (or none), then whatever the converter hands out while there is room.
  auto pump = [&](uint32_t n) {
    for (uint32_t in = n;; in = 0) {
      // When the target is full, room is 0 and the converter produces nothing, which ends the
      // pump.
      const uint32_t room = std::min(kPieceFrames, capacityFrames - written);
      uint32_t got = 0;
      converter.Process(staged, in, made, room, &got);
      // Output goes straight from 16-bit frames to the target format at the write position,
      // changing the channel count too when `channels` differs from the target's.
      ConvertSamples(resampled, target, reinterpret_cast<const uint8_t*>(made), out + written * targetFrameBytes,
                     static_cast<size_t>(got) * channels * 2);
      written += got;
      if (got == 0 || written == capacityFrames) return;
    }
  };
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(kPieceFrames, frames - done);
    ConvertSamples(source, piece, samples + done * sourceFrameBytes, reinterpret_cast<uint8_t*>(staged),
                   n * sourceFrameBytes);
    pump(n);
    done += n;
  }
  // With no source frames, one pump still drains whatever the converter holds from earlier calls.
  if (frames == 0) pump(0);
  return written;
}

}  // namespace

// Returns 0 in every case. The converter's channel count must match the branch ConvertAudioFormat
// will take, or Resample refuses it: widening to 16 bits, or changing channels at the same width,
// uses the target's channels, while narrowing from 16 bits uses the source's.
int SetupRateConversion(CRateConverter* converter, const AudioQuality* source, const AudioQuality* target, uint32_t bytes) {
  if (!converter || !source || !target) return ReportNull();
  if (source->samplesPerSecond == 0) {
    ReportError(kSource, kLineSourceRateZero, "Divide By Zero Violation");
    return 0;
  }
  if (!IsHandledRate(source->samplesPerSecond) || !IsHandledRate(target->samplesPerSecond)) {
    // The report names the source rate when it is out of range, and the target rate otherwise.
    ReportUnsupportedRate(IsHandledRate(source->samplesPerSecond) ? target->samplesPerSecond
                                                                  : source->samplesPerSecond);
    return 0;
  }
  if (!IsHandledFormat(*source) || !IsHandledFormat(*target)) {
    ReportError(kSource, kLineUnsupportedFormat, "Unsupported audio format.");
    return 0;
  }
  const float ratio = static_cast<float>(target->samplesPerSecond) / static_cast<float>(source->samplesPerSecond);
  const uint32_t perChannel = bytes / source->channels;
  uint16_t channels = converter->Channels();
  uint32_t blockFrames = converter->BlockFrames();
  if (target->bitsPerSample == 16 ||
      (source->bitsPerSample == target->bitsPerSample && source->channels != target->channels)) {
    // The block is the source samples per channel scaled by the rate ratio: 8192 bytes of 8-bit
    // stereo at 44100 to 22050 Hz gives 4096 × 0.5 = 2048 frames.
    blockFrames = static_cast<uint32_t>(ratio * perChannel + 0.5);
    channels = target->channels;
  } else if (source->bitsPerSample == 16) {
    // A 16-bit source has two bytes per sample, hence the halving. In the remaining case, 8 bits
    // to 8 bits with the same channels, the converter keeps its current channel count and block
    // size.
    blockFrames = static_cast<uint32_t>(ratio * (perChannel / 2) + 0.5);
    channels = source->channels;
  }
  converter->Setup(channels, source->samplesPerSecond, target->samplesPerSecond, blockFrames);
  return 0;
}

// Changes channels and sample width without a rate change. It returns 0 in every case; unhandled
// formats are skipped without a report, and a target too small is reported.
int ConvertChannelsAndBits(const AudioQuality* source, const AudioQuality* target, const void* sourceSamples,
                           void* targetBuffer, uint32_t sourceBytes, uint32_t targetCapacityBytes) {
  if (!source || !target || !sourceSamples || !targetBuffer) return ReportNull();
  if (!IsHandledFormat(*source) || !IsHandledFormat(*target)) return 0;
  if (ConvertedBytes(*source, *target, sourceBytes) > targetCapacityBytes) {
    ReportError(kSource, kLineTargetTooSmall, "");
    return 0;
  }
  ConvertSamples(*source, *target, static_cast<const uint8_t*>(sourceSamples), static_cast<uint8_t*>(targetBuffer),
                 sourceBytes);
  return 0;
}

// outFrames is zeroed first, so every failure leaves 0. Frames come from the byte count: 4000
// bytes of 16-bit stereo are 1000 frames. Only 8 bits to 8 bits with the same channels and a
// different rate falls through to the unsupported report.
int ConvertAudioFormat(const AudioQuality* source, const AudioQuality* target, const void* sourceSamples,
                       void* targetBuffer, uint32_t sourceBytes, uint32_t targetCapacityBytes, CRateConverter* converter,
                       uint32_t* outFrames) {
  if (!source || !target || !sourceSamples || !targetBuffer) return ReportNull();
  if (outFrames) *outFrames = 0;
  if (!IsHandledFormat(*source) || !IsHandledFormat(*target)) {
    ReportError(kSource, kLineUnsupportedFormat, "Unsupported audio format.");
    return 0;
  }
  const auto* in = static_cast<const uint8_t*>(sourceSamples);
  auto* out = static_cast<uint8_t*>(targetBuffer);
  const uint32_t frames = sourceBytes / source->channels / (source->bitsPerSample / 8);
  const bool sameRate = source->samplesPerSecond == target->samplesPerSecond;
  const bool sameBits = source->bitsPerSample == target->bitsPerSample;
  const bool sameChannels = source->channels == target->channels;

  // Without a rate change everything is one pass into the target.
  auto convertDirectly = [&](int noOutFramesLine) {
    if (!outFrames) {
      ReportError(kSource, noOutFramesLine, "");
      return;
    }
    if (ConvertedBytes(*source, *target, sourceBytes) > targetCapacityBytes) {
      ReportError(kSource, kLineTargetTooSmall, "");
      return;
    }
    ConvertSamples(*source, *target, in, out, sourceBytes);
    *outFrames = frames;
  };
  // Resampling works on 16-bit frames of `channels` channels (those the
  // converter was prepared with); each piece is narrowed as it comes out.
  auto resample = [&](uint16_t channels, int noConverterLine, int noOutFramesLine) {
    if (!outFrames) {
      ReportError(kSource, noOutFramesLine, "");
      return;
    }
    if (!converter) {
      ReportError(kSource, noConverterLine, "");
      return;
    }
    // Refused, with its report, when the converter was prepared.
    if (!IsHandledRate(source->samplesPerSecond)) return;
    // Capacity in whole target frames: 8192 bytes of 8-bit stereo hold 4096 frames; resampled
    // output beyond that stays in the converter.
    const uint32_t capacityFrames = targetCapacityBytes / (target->channels * (target->bitsPerSample / 8u));
    *outFrames = Resample(*converter, *source, *target, channels, in, frames, out, capacityFrames);
  };

  if (sameBits && sameChannels && sameRate) {
    if (!outFrames) {
      ReportError(kSource, kLineCopyNoOutFrames, "");
      return 0;
    }
    if (sourceBytes > targetCapacityBytes) {
      ReportError(kSource, kLineTargetTooSmall, "");
      return 0;
    }
    // memmove, because the target may overlap the source.
    std::memmove(out, in, sourceBytes);
    *outFrames = frames;
  } else if (target->bitsPerSample == 16 || (sameBits && !sameChannels)) {
    if (sameRate) {
      convertDirectly(kLineConvertNoOutFrames);
    } else {
      resample(target->channels, kLineConvertNoConverter, kLineConvertNoOutFrames);
    }
  } else if (source->bitsPerSample == 16) {
    if (sameRate) {
      convertDirectly(kLineNarrowNoOutFrames);
    } else {
      resample(source->channels, kLineNarrowNoConverter, kLineNarrowNoOutFrames);
    }
  } else {
    ReportError(kSource, kLineUnsupportedFormat, "Unsupported audio format.");
  }
  return 0;
}
