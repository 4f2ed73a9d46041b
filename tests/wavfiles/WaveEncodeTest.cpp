// Encoding: the canonical header with its fields worked out by hand, bit-exact
// round trips through our reader and through sox, and a destination that is
// never touched until the new file is complete.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include <cstring>

#include "AudioFixtures.h"
#include "Folders.h"
#include "Ombrel.h"
#include "ReportRecorder.h"
#include "TempFolder.h"

using namespace tessiro::test;

namespace {

// What the encode callback hands out: a source of bytes in pieces of varying
// size, and the hooks the tests need (cancel, a look at the destination).
struct Feed {
  // The whole stream the callback hands out; position counts how much of it has already been
  // given.
  std::vector<uint8_t> bytes;
  size_t position = 0;
  // Call k asks for pieceSizes[k % size] bytes, capped by the capacity Encode offers, so {1, 64,
  // 257} gives pieces of 1, 64, 257, 1, 64 and so on.
  std::vector<size_t> pieceSizes = {70000};  // cycled
  size_t calls = 0;
  // The call index never goes below zero, so -1 means no call ever cancels.
  int cancelAtCall = -1;
  // When nonzero, the callback copies nothing and reports capacity + overclaim bytes.
  uint32_t overclaim = 0;  // claim this many bytes more than the capacity
  // Read before any bytes are handed out, so watched records the destination as it stood while
  // encoding was still going on.
  std::string watchPath;   // read at every call
  std::vector<std::vector<uint8_t>> watched;
};

// The callback is a plain function pointer with no user data, so its state lives in one static
// Feed that SetUp resets before each test.
Feed& TheFeed() {
  static Feed feed;
  return feed;
}

// Each call first records the watched file, then sets cancel, then delivers a piece, so the call
// that cancels still hands over its bytes. Once every byte is out, each further call reports 0.
void FeedCallback(unsigned char* buffer, OmbrelByteCount capacity, OmbrelByteCount* got, int* cancel) {
  Feed& f = TheFeed();
  const size_t call = f.calls++;
  if (!f.watchPath.empty()) f.watched.push_back(ReadBytes(f.watchPath));
  *cancel = static_cast<int>(call) == f.cancelAtCall ? 1 : 0;
  if (f.overclaim) {
    *got = capacity + f.overclaim;
    return;
  }
  const size_t want = std::min<size_t>(f.pieceSizes[call % f.pieceSizes.size()], capacity);
  // Never past the end of bytes: with 176400 bytes and pieces of 70000, the third call gets at
  // most 36400.
  const size_t n = std::min(want, f.bytes.size() - f.position);
  if (n > 0) std::memcpy(buffer, f.bytes.data() + f.position, n);
  f.position += n;
  *got = static_cast<OmbrelByteCount>(n);
}

// Little-endian; the top byte is widened to uint32_t first so shifting it by 24 cannot reach the
// sign bit of an int.
uint32_t Le32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

class WaveEncode : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFeed() = Feed{};
    ResetCapture();
  }

  // Resets only the stream; pieceSizes, cancelAtCall, overclaim and watchPath set by the test stay
  // in force.
  unsigned int Encode(AudioQuality format, const std::vector<uint8_t>& bytes) {
    TheFeed().bytes = bytes;
    TheFeed().position = 0;
    TheFeed().calls = 0;
    return COmbrel().Encode(path_.c_str(), format, FeedCallback);
  }

  // The names in the folder other than the ones a test made itself.
  std::vector<std::string> Leftovers(const std::vector<std::string>& expected) {
    std::vector<std::string> left;
    for (const std::string& name : platform::ListFolder(folder_.Path())) {
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) left.push_back(name);
    }
    return left;
  }

  CTempFolder folder_;
  // Declared after folder_, so the folder exists before this path is built from it.
  std::string path_ = folder_ / "out.wav";
};

// A staircase through every boundary value: -32768, -1, 0, 1, 32767 and all between in steps.
std::vector<int16_t> Staircase(size_t count) {
  std::vector<int16_t> s = {-32768, -1, 0, 1, 32767};
  // The cast keeps the low 16 bits, so the values climb from -32768 in steps of 37 and wrap round
  // the whole range.
  for (size_t i = 0; s.size() < count; ++i) s.push_back(static_cast<int16_t>(i * 37 - 32768));
  return s;
}

}  // namespace

TEST_F(WaveEncode, NothingToWriteGivesAHeaderOnlyFile) {
  ASSERT_EQ(Encode({44100, 2, 16}, {}), kOmbrelDone);
  const std::vector<uint8_t> file = ReadBytes(path_);
  ASSERT_EQ(file.size(), 44u);
  EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
  EXPECT_EQ(Le32At(file, 4), 36u);
  EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
  // The data chunk's size field, zero when there is no audio.
  EXPECT_EQ(Le32At(file, 40), 0u);
}

TEST_F(WaveEncode, OneSecondOfStereoGivesTheCanonicalHeader) {
  // One second of stereo: 44100 frames x 2 channels x 2 bytes = 176400.
  ASSERT_EQ(Encode({44100, 2, 16}, std::vector<uint8_t>(176400, 0x5A)), kOmbrelDone);
  const std::vector<uint8_t> file = ReadBytes(path_);
  ASSERT_EQ(file.size(), 176444u);
  // 176444 - 8.
  EXPECT_EQ(Le32At(file, 4), 176436u);
  EXPECT_EQ(Le32At(file, 16), 16u);
  EXPECT_EQ(Le16At(file, 20), 1);
  EXPECT_EQ(Le16At(file, 22), 2);
  EXPECT_EQ(Le32At(file, 24), 44100u);
  // Byte rate 44100 x 4, and a block align of 2 channels x 2 bytes.
  EXPECT_EQ(Le32At(file, 28), 176400u);
  EXPECT_EQ(Le16At(file, 32), 4);
  EXPECT_EQ(Le16At(file, 34), 16);
  EXPECT_EQ(std::memcmp(file.data() + 36, "data", 4), 0);
  EXPECT_EQ(Le32At(file, 40), 176400u);
  // The transfer pieces are appended in order.
  EXPECT_TRUE(std::all_of(file.begin() + 44, file.end(), [](uint8_t b) { return b == 0x5A; }));
}

TEST_F(WaveEncode, KnownSignalReadsBackBitExact) {
  struct Case {
    AudioQuality format;
    std::vector<size_t> pieces;
  } cases[] = {{{44100, 1, 16}, {1, 64, 257, 8192, 65536}},
               {{48000, 2, 16}, {131072}},
               {{22050, 2, 16}, {4, 1000, 3}}};
  for (const Case& c : cases) {
    TheFeed() = Feed{};
    TheFeed().pieceSizes = c.pieces;
    // 100003 frames is odd, so the final piece does not line up with the piece sizes.
    const std::vector<int16_t> signal = Staircase(100003 * c.format.channels);
    ASSERT_EQ(Encode(c.format, Pcm16Bytes(signal)), kOmbrelDone);
    ResetCapture();
    ASSERT_EQ(COmbrel().Decode(path_.c_str(), CaptureDecoded), kOmbrelDone);
    EXPECT_EQ(Capture().AllSamples16(), signal);
    EXPECT_EQ(Capture().blocks[0].format.channels, c.format.channels);
    EXPECT_EQ(Capture().blocks[0].format.samplesPerSecond, c.format.samplesPerSecond);
  }
}

TEST_F(WaveEncode, EightBitOddLengthIsPaddedAndReadsBack) {
  std::vector<uint8_t> bytes(1001);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(Encode({11025, 1, 8}, bytes), kOmbrelDone);
  const std::vector<uint8_t> file = ReadBytes(path_);
  // The data size stays 1001 while the RIFF size counts the pad, giving file.size() - 8 = 1038.
  ASSERT_EQ(file.size(), 44u + 1001 + 1);  // the pad byte a RIFF chunk of odd length takes
  EXPECT_EQ(Le32At(file, 4), file.size() - 8);
  EXPECT_EQ(Le32At(file, 40), 1001u);
  EXPECT_EQ(Le32At(file, 28), 11025u);
  // Block align 1 for 8-bit mono.
  EXPECT_EQ(Le16At(file, 32), 1);
  ASSERT_EQ(COmbrel().Decode(path_.c_str(), CaptureDecoded), kOmbrelDone);
  EXPECT_EQ(Capture().AllBytes(), bytes);
}

TEST_F(WaveEncode, SoxReadsOurFilesBackBitExact) {
  if (!ProgramAvailable("sox")) GTEST_SKIP() << "sox is not installed";
  const std::vector<int16_t> signal = Staircase(2 * 44100);
  ASSERT_EQ(Encode({44100, 2, 16}, Pcm16Bytes(signal)), kOmbrelDone);
  ASSERT_EQ(RunProgram({"sox", path_, "-t", "raw", folder_ / "back.raw"}), 0);
  EXPECT_EQ(ReadBytes(folder_ / "back.raw"), Pcm16Bytes(signal));

  std::vector<uint8_t> eight(777);
  for (size_t i = 0; i < eight.size(); ++i) eight[i] = static_cast<uint8_t>(i * 3);
  ASSERT_EQ(Encode({8000, 1, 8}, eight), kOmbrelDone);
  ASSERT_EQ(RunProgram({"sox", path_, "-t", "raw", folder_ / "back8.raw"}), 0);
  EXPECT_EQ(ReadBytes(folder_ / "back8.raw"), eight);
}

TEST_F(WaveEncode, DestinationStaysUntilTheNewFileIsComplete) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  WriteBytes(path_, old);
  TheFeed().watchPath = path_;
  TheFeed().pieceSizes = {10000};
  ASSERT_EQ(Encode({44100, 1, 16}, std::vector<uint8_t>(50000, 3)), kOmbrelDone);
  // While the audio was still coming, the old file was there, whole.
  ASSERT_EQ(TheFeed().watched.size(), 6u);
  for (const auto& seen : TheFeed().watched) EXPECT_EQ(seen, old);
  // 44 header bytes + 50000 bytes of audio.
  EXPECT_EQ(ReadBytes(path_).size(), 50044u);
  EXPECT_TRUE(Leftovers({"out.wav"}).empty());
}

TEST_F(WaveEncode, CancelKeepsTheOldFileAndLeavesNothingBehind) {
  WriteBytes(path_, {'k', 'e', 'e', 'p'});
  // The third call cancels, after two pieces have already been written somewhere.
  TheFeed().cancelAtCall = 2;
  EXPECT_EQ(Encode({44100, 2, 16}, std::vector<uint8_t>(500000, 1)), kOmbrelCancelled);
  EXPECT_EQ(ReadBytes(path_), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(Leftovers({"out.wav"}).empty());

  // Cancelled before there was any destination: none appears.
  TheFeed() = Feed{};
  TheFeed().cancelAtCall = 0;
  const std::string fresh = folder_ / "fresh.wav";
  TheFeed().bytes = std::vector<uint8_t>(10, 1);
  EXPECT_EQ(COmbrel().Encode(fresh.c_str(), {44100, 2, 16}, FeedCallback), kOmbrelCancelled);
  EXPECT_FALSE(platform::FileExists(fresh));
  EXPECT_TRUE(Leftovers({"out.wav"}).empty());
}

TEST_F(WaveEncode, SourceClaimingMoreThanItsBufferIsRefused) {
  WriteBytes(path_, {'o', 'l', 'd'});
  TheFeed().overclaim = 1;
  EXPECT_EQ(Encode({44100, 2, 16}, {}), kOmbrelDone);
  const auto reports = Reports().Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report.title, "WaveEncoder");
  EXPECT_NE(reports[0].report.message.find("more bytes than its buffer holds"), std::string::npos);
  EXPECT_EQ(ReadBytes(path_), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_TRUE(Leftovers({"out.wav"}).empty());
}

TEST_F(WaveEncode, UnwritablePlacesAndBadRequestsAreReported) {
  const std::string nowhere = folder_ / "no/such/folder/out.wav";
  TheFeed().bytes = std::vector<uint8_t>(100, 1);
  // A folder that is not there is the user's to hear of: its cause, no report.
  int cause = 0;
  // A missing folder is found before the callback is ever called, and errno comes back through
  // cause.
  EXPECT_EQ(COmbrel().Encode(nowhere.c_str(), {44100, 2, 16}, FeedCallback, &cause), kOmbrelNotWritten);
  EXPECT_EQ(cause, ENOENT);
  auto reports = Reports().Take();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(TheFeed().calls, 0u);

  // A null callback is reported, yet the call still returns kOmbrelDone.
  EXPECT_EQ(COmbrel().Encode(path_.c_str(), {44100, 2, 16}, nullptr), kOmbrelDone);
  reports = Reports().Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report.line, 165);

  // Zero channels, 12 bits and a zero rate each give one report, and none of them creates the
  // file.
  EXPECT_EQ(COmbrel().Encode(path_.c_str(), {44100, 0, 16}, FeedCallback), kOmbrelDone);
  EXPECT_EQ(COmbrel().Encode(path_.c_str(), {44100, 2, 12}, FeedCallback), kOmbrelDone);
  EXPECT_EQ(COmbrel().Encode(path_.c_str(), {0, 2, 16}, FeedCallback), kOmbrelDone);
  reports = Reports().Take();
  ASSERT_EQ(reports.size(), 3u);
  for (const auto& r : reports) EXPECT_NE(r.report.message.find("Cannot write a WAV file"), std::string::npos);
  EXPECT_FALSE(platform::FileExists(path_));
  // Nothing is listed as expected, so the folder must be left empty.
  EXPECT_TRUE(Leftovers({}).empty());
}

TEST_F(WaveEncode, NewFileGetsTheUsualPermissions) {
  // With umask 022, a file created with mode 0666 ends up 0644, and that is the mode checked
  // below.
  const mode_t before = ::umask(022);
  ASSERT_EQ(Encode({44100, 1, 16}, std::vector<uint8_t>(10, 0)), kOmbrelDone);
  ::umask(before);
  struct stat info;
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}
