/*
 * Tests the export commands end to end. These cover the project mix, wave and MP3 mixdowns, the
 * selected loop, the editor's audio and a mixdown onto a track. Most tests render through
 * `CProApp`, then read the file back, through an import or by parsing the WAV chunks, and compare
 * samples, header fields, lengths or tone timing. Other tests check the failure paths: cancelled,
 * failed or full-disk exports must leave an existing file and the temp audio unchanged, read-only
 * targets are refused before rendering, MP3 output is streamed to a stub LAME, and every import or
 * export is refused during playback. The fixture places snippets, queues the file and quality
 * answers each command asks for, and installs echo chains.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <mutex>

#include "AudioFixtures.h"
#include "AudioLoop.h"
#include "AudioSnippetExtended.h"
#include "ByteFields.h"
#include "Folders.h"
#include "io/ImportFixture.h"
#include "ProgramStub.h"
#include "ReportRecorder.h"
#include "SmallTmpfs.h"
#include "requests/EditRequests.h"
#include "requests/ImportExportRequests.h"

namespace tessiro::test {
namespace {

using Command = int (CProApp::*)();
using Quality = WaveQualityRequest::Result;

// Built on the import fixture so exported files can be imported back and compared.
class ExportTest : public ImportTest {
 protected:
  // An extended snippet of samples from start on the track, timed at the project tempo.
  void Place(int track, const std::vector<int16_t>& samples, uint16_t channels, uint32_t start) {
    // The segment, the snippet field and `SetTempo` all take the project tempo, so the expected
    // mixes in these tests use the placed samples frame for frame.
    std::shared_ptr<CAudioSegment> segment = MakeSegment(samples, channels);
    segment->tempo = app->project.tempo;
    auto snippet = std::make_shared<CAudioSnippetExtended>(segment);
    snippet->start = start;
    snippet->tempo = app->project.tempo;
    snippet->SetTempo(app->project.tempo);
    ASSERT_EQ(app->project.AddSnippetToTrack(snippet, track), 1);
  }
  // Queues the chosen path and, unless `quality` is `std::nullopt` (the MP3 commands ask no
  // quality), the quality answer, then runs the member command and returns its status.
  int Write(Command command, const std::string& path, std::optional<Quality> quality = Quality{}) {
    seams.ui.ExpectFile(path);
    if (quality) seams.ui.ExpectRequest<WaveQualityRequest>(*quality);
    return (app.get()->*command)();
  }
  // The file brought back through an import into the Audio Editor.
  std::vector<int16_t> ReadBack(const std::string& path, uint16_t* channels = nullptr) {
    return ImportSamples(Target::Editor, path, channels);
  }
  void SetChain(int track, const EchoParams& echo) {
    auto chain = std::make_unique<CZelmo>();
    // A two-channel chain whose buffer sizes follow the app's buffer frames, plus 16384 of extra
    // room, holding one echo effect.
    chain->SetChannels(2);
    chain->UpdateBufferSizes(static_cast<uint32_t>(app->bufferFrames), static_cast<uint32_t>(app->bufferFrames) + 16384);
    short number = 0;
    chain->AddEffect(ZelmoEcho, &number, nullptr);
    chain->SetEffectParameters(number, const_cast<EchoParams*>(&echo));
    std::lock_guard<platform::CCriticalSection> hold(app->project.GetLock());
    // `effectChains` is indexed one past the track number, and the chain is swapped in while the
    // project's lock is held.
    app->effectChains[1 + track] = std::move(chain);
  }
};

// The cast truncates toward zero, e.g. 7 × 0.25 = 1.75 becomes 1; expected mixes apply each gain
// as a separate truncating step.
int16_t Scaled(int16_t sample, float gain) { return static_cast<int16_t>(static_cast<float>(sample) * gain); }

TEST_F(ExportTest, TheProjectMixRoundTripsThroughWaveWithGainsMuteAndMaster) {
  const std::vector<int16_t> music = Staircase(60000, 2);
  Place(0, music, 2, 0);
  // Track 1's mono snippet is muted below, yet its end at 70000 frames still sets the length of
  // the mix.
  Place(1, Constant(60000, 1, 1000, 0), 1, 10000);
  app->project.SetTrackGains(0, 0.5f, 0.25f);
  app->project.ToggleMute(1);
  app->project.masterRightGain = 0.5f;
  std::vector<int16_t> expected(70000 * 2, 0);
  for (size_t f = 0; f < 60000; ++f) {
    expected[2 * f] = Scaled(music[2 * f], 0.5f);
    // Right samples take the track gain (0.25) and then the master (0.5), truncated after each,
    // e.g. 7 → 1 → 0; the left only takes the track's 0.5.
    expected[2 * f + 1] = Scaled(Scaled(music[2 * f + 1], 0.25f), 0.5f);
  }
  ASSERT_EQ(Write(&CProApp::ExportProjectAsAudioFile, audio / "mix.wav"), status::kDone);
  EXPECT_EQ(ReadBack(audio / "mix.wav"), expected);
  // The mixdown gets ".wav" added to the chosen name and must give a file byte for byte equal to
  // the project export.
  ASSERT_EQ(Write(&CProApp::MixdownToWaveFile, audio / "mixdown"), status::kDone);
  EXPECT_EQ(ReadBytes(audio / "mixdown.wav"), ReadBytes(audio / "mix.wav"));
  // Nothing of the render stays: mute, gains and the master are as they were.
  EXPECT_EQ(app->project.soloActive, 0);
  EXPECT_FLOAT_EQ(app->project.masterRightGain, 0.5f);
  EXPECT_EQ(app->project.playing, 0);
}

// Track 2 is soloed, which silences track 0's constant 3000, and its echo chain must sound past
// the end of the project.
TEST_F(ExportTest, ASoloTracksChainSoundsAndRingsOutPastTheProjectEnd) {
  std::vector<int16_t> impulse(60000 * 2, 0);
  impulse[2 * 1000] = impulse[2 * 1000 + 1] = 10000;
  impulse[2 * 59000] = impulse[2 * 59000 + 1] = 8000;
  Place(2, impulse, 2, 0);
  Place(0, Constant(60000, 2, 3000, 3000), 2, 0);
  app->project.ToggleSolo(2);
  app->project.UpdateSoloState();
  app->project.SetTailSeconds(1);  // "Extend Playback": what plays on past the end
  SetChain(2, EchoParams{1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 100.0f, 100.0f});  // one tap, 4410 frames later
  ASSERT_EQ(Write(&CProApp::ExportProjectAsAudioFile, audio / "echo.wav"), status::kDone);
  const std::vector<int16_t> mix = ReadBack(audio / "echo.wav");
  // The file ends at the last echo, frame 63410, not at the 60000-frame project end or a full
  // second later.
  ASSERT_EQ(mix.size(), (59000u + 4410u + 1u) * 2);
  std::vector<int16_t> expected(mix.size(), 0);
  // The echo repeats each impulse 4410 frames later at half height: 10000 gives 5000, and 8000
  // gives 4000.
  for (auto [frame, value] : {std::pair{1000, 10000}, {5410, 5000}, {59000, 8000}, {63410, 4000}}) {
    expected[2 * frame] = expected[2 * frame + 1] = static_cast<int16_t>(value);
  }
  EXPECT_EQ(mix, expected);
}

TEST_F(ExportTest, Mp3ExportsOfTheMixALoopAndTheEditorCorrelateWithTheirAudio) {
  // The MP3 exports need the `lame` program, so the test is skipped without it.
  if (!ProgramAvailable("lame")) GTEST_SKIP() << "lame is not installed";
  const std::vector<int16_t> sine = Sine(88200, 2, 12000, 440, 44100);
  Place(0, sine, 2, 0);
  auto loop = std::make_shared<CAudioLoop>();
  loop->SetSegment(MakeSegment(sine, 2));
  app->loopBank.AddLoop(loop);
  app->SetEditorIndependentAudio(MakeSegment(Sine(88200, 1, 12000, 440, 44100), 1));
  const struct {
    Command command;
    const char* name;
    uint16_t channels;
  } exports[] = {{&CProApp::MixdownToMp3File, "mix.mp3", 2},
                 {&CProApp::ExportSelectedLoopAsAudioFile, "loop.mp3", 2},
                 {&CProApp::ExportCurrentAudioAsAudioFile, "editor.mp3", 1}};
  for (const auto& e : exports) {
    SCOPED_TRACE(e.name);
    // `std::nullopt` because the MP3 commands ask no quality.
    ASSERT_EQ(Write(e.command, audio / e.name, std::nullopt), status::kDone);
    uint16_t channels = 0;
    // Onto a track: the loop and the editor's audio still to export stay as they are.
    const std::vector<int16_t> back = ImportSamples(Target::Track, audio / e.name, &channels);
    ASSERT_EQ(channels, e.channels);
    for (int c = 0; c < channels; ++c) {
      // MP3 coding shifts and alters samples, so each channel is matched by its best correlation
      // over shifts of up to 2400 frames, on a window from frame 4410, and must exceed 0.99.
      EXPECT_GT(BestCorrelation(Channel(sine, 2, c, 4410, 66150), Channel(back, channels, c, 4410), 2400), 0.99);
    }
  }
}

TEST_F(ExportTest, ALoopAndTheEditorsAudioRoundTripThroughWaveUnchanged) {
  const std::vector<int16_t> stereo = Staircase(70000, 2);
  auto loop = std::make_shared<CAudioLoop>();
  loop->SetSegment(MakeSegment(stereo, 2));
  app->loopBank.AddLoop(loop);
  ASSERT_EQ(Write(&CProApp::ExportSelectedLoopAsAudioFile, audio / "loop.wav"), status::kDone);
  // Imported into the Loop Bank, the WAV must give back the exact stereo samples.
  EXPECT_EQ(ImportSamples(Target::LoopBank, audio / "loop.wav"), stereo);

  const std::vector<int16_t> mono = Staircase(50000, 1);
  app->SetEditorIndependentAudio(MakeSegment(mono, 1));
  // Mono, 44100 Hz and 16 bits match the source, so the round trip must be exact.
  ASSERT_EQ(Write(&CProApp::ExportCurrentAudioAsAudioFile, audio / "editor.wav", Quality{1, 44100, 16}),
            status::kDone);
  EXPECT_EQ(ReadBack(audio / "editor.wav"), mono);
}

TEST_F(ExportTest, AWaveExportTakesTheChosenChannelsRateAndBits) {
  app->SetEditorIndependentAudio(MakeSegment(Sine(88200, 2, 12000, 440, 44100), 2));
  // The stereo 440 Hz tone is exported as mono, 22050 Hz and 8 bits.
  ASSERT_EQ(Write(&CProApp::ExportCurrentAudioAsAudioFile, audio / "small.wav", Quality{1, 22050, 8}), status::kDone);
  const std::vector<uint8_t> file = ReadBytes(audio / "small.wav");
  ASSERT_GE(file.size(), 44u);
  // In the canonical 44-byte WAV header, channels sit at offset 22, the rate at 24, bits per
  // sample at 34 and the data size at 40.
  EXPECT_EQ(bytes::GetU16(&file[22]), 1);
  EXPECT_EQ(bytes::GetU32(&file[24]), 22050u);
  EXPECT_EQ(bytes::GetU16(&file[34]), 8);
  // 88200 frames at half the rate give 44100 mono 8-bit frames, i.e. about 44100 data bytes, with
  // 2 bytes of slack.
  EXPECT_NEAR(static_cast<double>(bytes::GetU32(&file[40])), 44100.0, 2.0);
  const std::vector<int16_t> back = ReadBack(audio / "small.wav");
  // The tone must stay at 440 Hz after resampling, within 1 %.
  EXPECT_NEAR(FrequencyOf(back, 1, 0, 8820, 66150, 440), 440, 4.4);

  seams.ui.ExpectFile(audio / "bad.wav");
  // A rate of 7999 is below the allowed range, so the export is refused with a box and no file is
  // created.
  seams.ui.ExpectRequest<WaveQualityRequest>(Quality{2, 7999, 16});
  seams.ui.ExpectBox("Sample rate must be between 8000 and 44100.");
  EXPECT_EQ(app->ExportCurrentAudioAsAudioFile(), status::kNothingDone);
  EXPECT_FALSE(std::filesystem::exists(audio / "bad.wav"));
}

// The samples of a PCM WAV file as 16-bit values, found by its chunks.
std::vector<int16_t> WaveSamples(const std::string& path, uint16_t* channels, uint32_t* rate) {
  const std::vector<uint8_t> file = ReadBytes(path);
  uint16_t bits = 16;
  for (size_t at = 12; at + 8 <= file.size();) {
    const std::string id(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 4));
    const size_t size = std::min<size_t>(bytes::GetU32(&file[at + 4]), file.size() - at - 8);
    const uint8_t* body = &file[at + 8];
    // The rate and bits only count if the fmt chunk comes before the data chunk; otherwise bits
    // stays at 16 and the channel and rate outputs are not set.
    if (id == "fmt ") {
      *channels = bytes::GetU16(body + 2);
      *rate = bytes::GetU32(body + 4);
      bits = bytes::GetU16(body + 14);
    } else if (id == "data") {
      // 8-bit data has one byte per sample and 16-bit data two.
      std::vector<int16_t> samples(bits == 8 ? size : size / 2);
      for (size_t i = 0; i < samples.size(); ++i) {
        // 8-bit samples are unsigned around 128, so they are centred and scaled by 256 to the
        // 16-bit range.
        samples[i] = bits == 8 ? static_cast<int16_t>((body[i] - 128) * 256)
                               : static_cast<int16_t>(bytes::GetU16(body + 2 * i));
      }
      return samples;
    }
    // Odd-sized chunks are followed by one pad byte, so `size & 1` keeps the walk on chunk
    // boundaries.
    at += 8 + size + (size & 1);
  }
  return {};
}

TEST_F(ExportTest, AWaveExportKeepsItsLengthAndItsToneAtEveryRateWidthAndChannelCount) {
  // Far past the first buffer: silence, then a 1 kHz burst from half a second
  // before the end, which must start where it started in the project.
  struct Length {
    uint32_t seconds;
    uint16_t sourceChannels;
    std::vector<Quality> qualities;
  };
  std::vector<Quality> every;
  for (uint16_t channels : {1, 2}) {
    for (uint16_t bits : {8, 16}) {
      // 2 channel counts × 2 widths × 6 rates give 24 qualities for each of the first two lengths.
      for (int32_t rate : {8000, 11025, 22050, 32000, 37913, 44100}) every.push_back(Quality{channels, rate, bits});
    }
  }
  // The 600-second source is mono and is exported at only two qualities.
  const Length lengths[] = {{3, 2, every}, {60, 2, every}, {600, 1, {Quality{2, 22050, 8}, Quality{1, 32000, 16}}}};
  constexpr double kAmplitude = 16000;
  for (const Length& length : lengths) {
    const uint32_t frames = length.seconds * 44100;
    // The burst starts 22050 frames, half a second, before the end.
    const uint32_t onset = frames - 22050;
    std::vector<int16_t> source(static_cast<size_t>(frames) * length.sourceChannels, 0);
    for (uint32_t f = onset; f < frames; ++f) {
      const auto v = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * 1000.0 * (f - onset) / 44100)));
      for (uint16_t c = 0; c < length.sourceChannels; ++c) source[static_cast<size_t>(f) * length.sourceChannels + c] = v;
    }
    app->SetEditorIndependentAudio(MakeSegment(source, length.sourceChannels));
    // The source is released once the editor holds the audio.
    source = {};
    for (const Quality& quality : length.qualities) {
      SCOPED_TRACE(std::to_string(length.seconds) + " s to " + std::to_string(quality.channels) + " channels, " +
                   std::to_string(quality.samplesPerSecond) + " Hz, " + std::to_string(quality.bitsPerSample) + " bits");
      ASSERT_EQ(Write(&CProApp::ExportCurrentAudioAsAudioFile, audio / "long.wav", quality), status::kDone);
      uint16_t channels = 0;
      uint32_t rate = 0;
      const std::vector<int16_t> back = WaveSamples(audio / "long.wav", &channels, &rate);
      ASSERT_EQ(channels, quality.channels);
      ASSERT_EQ(rate, quality.samplesPerSecond);
      // The length scales by rate / 44100; for example, 3 s (132300 frames) at 8000 Hz should give
      // 24000 frames.
      const double wanted = static_cast<double>(frames) * rate / 44100;
      EXPECT_NEAR(static_cast<double>(back.size() / channels), wanted, 2.0);
      // The burst passes half its height a twelfth of a cycle after its start.
      const double rises = (onset / 44100.0 + 1.0 / 12000) * rate;
      size_t first = back.size();
      // The search starts 64 frames before the expected rise, so only a late or early onset within
      // that window is measured.
      for (size_t i = static_cast<size_t>(rises) * channels - 64 * channels; i < back.size(); ++i) {
        if (std::abs(back[i]) > kAmplitude / 2) {
          first = i / channels;
          break;
        }
      }
      EXPECT_NEAR(static_cast<double>(first), rises, 2.0);
    }
  }
}

TEST_F(ExportTest, ACancelledOrFailedExportLeavesTheExistingFileAsItWas) {
  const std::vector<uint8_t> kept(1000, 0x42);
  WriteBytes(audio / "keep.wav", kept);
  WriteBytes(audio / "keep.mp3", kept);
  std::shared_ptr<CAudioSegment> segment = MakeSegment(Staircase(600000, 2), 2);
  app->SetEditorIndependentAudio(segment);
  const std::vector<std::string> before = TempAudio();
  for (const char* name : {"keep.wav", "keep.mp3"}) {
    const bool mp3 = std::string(name).ends_with("mp3");
    if (mp3 && !ProgramAvailable("lame")) continue;
    // The export is cancelled at its second progress pump, and each file must keep its old bytes.
    seams.progress.CancelAtPump(2, &app->progressWindow);
    EXPECT_EQ(Write(&CProApp::ExportCurrentAudioAsAudioFile, audio / name, mp3 ? std::nullopt : std::optional(Quality{})),
              status::kCancelled);
    EXPECT_EQ(ReadBytes(audio / name), kept) << name;
  }
  // A segment whose file holds less than its length says cannot pass for whole.
  std::filesystem::resize_file(segment->GetPcmFileName(), 300000 * 4);
  EXPECT_EQ(Write(&CProApp::ExportCurrentAudioAsAudioFile, audio / "keep.wav"), status::kFaultReported);
  EXPECT_EQ(Reports().Take().size(), 1u);
  EXPECT_EQ(ReadBytes(audio / "keep.wav"), kept);
  EXPECT_EQ(TempAudio(), before);
}

// An export onto a full disk says which file, that the disk is full and that
// the file there is as it was (or that none was left), as the save does: no
// fault report, no words of LAME's, no half-written file.
TEST_F(ExportTest, AnExportOntoAFullDiskSaysSoPlainlyAndKeepsTheOldFile) {
  const std::string full = audio / "full";
  ASSERT_TRUE(platform::CreateFolder(full));
  CSmallTmpfs tmpfs;
  // A 1 MiB tmpfs is mounted on the folder; where that cannot be done, the test is skipped with
  // the reason.
  if (!tmpfs.Mount(full, 1u << 20)) GTEST_SKIP() << tmpfs.WhyNot();
  const std::vector<uint8_t> kept(1000, 0x42);
  std::shared_ptr<CAudioSegment> segment = MakeSegment(Staircase(600000, 2), 2);  // 2.4 MB as WAV, 326 KB as MP3
  app->SetEditorIndependentAudio(segment);
  Place(0, Staircase(600000, 2), 2, 0);
  struct Case {
    const char* name;
    Command command;
    bool mp3;
    bool existed;
  } cases[] = {
      {"keep.wav", &CProApp::ExportCurrentAudioAsAudioFile, false, true},
      {"new.wav", &CProApp::MixdownToWaveFile, false, false},
      {"keep.mp3", &CProApp::ExportCurrentAudioAsAudioFile, true, true},  // LAME reads the segment's file
      {"new.mp3", &CProApp::MixdownToMp3File, true, false},               // the mix streams through LAME
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mp3 && !ProgramAvailable("lame")) continue;
    const std::string path = full + "/" + c.name;
    if (c.existed) WriteBytes(path, kept);
    // Each case starts with only 16 × 4096 bytes (64 KiB) free, well under any output shown in the
    // note above.
    ASSERT_TRUE(tmpfs.LeaveFree(16 * 4096));
    const std::vector<std::string> before = platform::ListFolder(full);
    seams.ui.ExpectFile(path);
    if (!c.mp3) seams.ui.ExpectRequest<WaveQualityRequest>(Quality{});
    seams.ui.ExpectBox("The audio was not exported to " + path +
                       ": the disk is full (No space left on device). " +
                       (c.existed ? "The file there is as it was before." : "Nothing was left there."));
    EXPECT_EQ((app.get()->*c.command)(), status::kFaultReported);
    // Every queued file answer and box must have been used.
    seams.ui.CheckDone();
    EXPECT_TRUE(Reports().Take().empty());
    if (c.existed) {
      EXPECT_EQ(ReadBytes(path), kept);
    }
    EXPECT_EQ(platform::ListFolder(full), before) << "no half-written file left";
    // A failed MP3 export must not leave LAME running.
    EXPECT_TRUE(NoChildProcesses());
  }
}

// A read-only file is the user's to keep: the export says so before it renders
// and asks for another name; the one chosen then gets the audio.
TEST_F(ExportTest, AReadOnlyFileIsNotExportedOverAndAnotherNameIsAsked) {
  const std::vector<uint8_t> kept(1000, 0x42);
  const std::string locked = audio / "locked.wav";
  WriteBytes(locked, kept);
  // Mode 0444 makes the file read-only; the symlink to it must be refused too, and the refusal
  // names the link's own path.
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  const std::string link = audio / "to-locked.wav";
  ASSERT_EQ(::symlink(locked.c_str(), link.c_str()), 0);
  const std::vector<int16_t> mono = Staircase(50000, 1);
  app->SetEditorIndependentAudio(MakeSegment(mono, 1));
  for (const std::string& refused : {locked, link}) {
    SCOPED_TRACE(refused);
    const std::string other = audio / "other.wav";
    std::remove(other.c_str());
    seams.ui.ExpectFile(refused);
    seams.ui.ExpectBox("Cannot write the audio file.  The file is read-only:\n" + refused +
                       "\n\nPlease choose another name.");
    // `Write` queues "other.wav" as the second choice, after the refusal box.
    EXPECT_EQ(Write(&CProApp::ExportCurrentAudioAsAudioFile, other, Quality{1, 44100, 16}), status::kDone);
    // The second file chooser opens at the refused path.
    EXPECT_EQ(seams.ui.FileChoosers().back().initialPath, refused);
    EXPECT_EQ(ReadBack(other), mono);
    EXPECT_EQ(ReadBytes(locked), kept);
  }
  // Cancelled at the second name: nothing is written anywhere.
  seams.ui.ExpectFile(locked);
  seams.ui.ExpectBoxWhere([](const std::string& text) { return text.find("read-only") != std::string::npos; });
  // A `std::nullopt` answer cancels the second chooser, so the command returns `kNothingDone` and
  // the locked file keeps its bytes.
  seams.ui.ExpectFile(std::nullopt);
  EXPECT_EQ(app->ExportCurrentAudioAsAudioFile(), status::kNothingDone);
  EXPECT_EQ(ReadBytes(locked), kept);
  ::chmod(locked.c_str(), 0644);
}

// A LAME that writes the first bytes of an MP3 frame as its output, its last argument.
std::string WritesMp3(const std::string& before) {
  // The script runs `before`, then the empty `for` loop leaves the last argument in `$last`, and
  // `printf` writes there.
  return before + "\nfor last; do :; done\nprintf '\\377\\373\\220\\144MP3' > \"$last\"";
}

TEST_F(ExportTest, AnMp3MixdownStreamsTheMixToLameWhileItIsMadeAndShowsItsProgress) {
  Place(0, Staircase(300000, 2), 2, 0);
  Place(1, Constant(200000, 1, 1000, 0), 1, 50000);
  {
    // The stub copies its standard input to received.raw in the folder of the stub script.
    CProgramStub reader("lame", WritesMp3("cat > \"$(dirname \"$0\")/received.raw\""));
    // Only the percents added by this export are counted.
    const size_t percentsBefore = seams.progress.Percents().size();
    ASSERT_EQ(Write(&CProApp::MixdownToMp3File, audio / "mix.mp3", std::nullopt), status::kDone);
    const std::vector<std::string> percents(seams.progress.Percents().begin() + percentsBefore,
                                            seams.progress.Percents().end());
    // Block by block as the mix is made: 65,536 frames each.
    ASSERT_GE(percents.size(), 4u);
    // Percents must strictly rise from one block to the next.
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_GT(std::stoi(percents[i]), std::stoi(percents[i - 1]));
    EXPECT_GE(std::stoi(percents.back()), 90);
    ASSERT_EQ(Write(&CProApp::MixdownToWaveFile, audio / "mix.wav"), status::kDone);
    const std::vector<uint8_t> wave = ReadBytes(audio / "mix.wav");
    ASSERT_GT(wave.size(), 44u);
    // What LAME received must equal the WAV mixdown's data after its 44-byte header: the same raw
    // PCM mix.
    EXPECT_EQ(ReadBytes(reader / "bin/received.raw"), std::vector<uint8_t>(wave.begin() + 44, wave.end()))
        << "LAME read the mix a WAV mixdown writes";
  }
  // After both exports only the two tracks' audio and peak files remain in temp audio.
  EXPECT_EQ(TempAudio().size(), 4u) << "the two tracks' audio and peaks, nothing more";
}

TEST_F(ExportTest, AnMp3MixdownKeepsTheOldFileWhenLameFailsPartWayIsMissingOrIsCancelled) {
  Place(0, Staircase(600000, 2), 2, 0);  // 2.4 MB: more than LAME's input pipe holds
  const std::vector<uint8_t> kept(1000, 0x42);
  WriteBytes(audio / "keep.mp3", kept);
  const std::vector<std::string> folderBefore = platform::ListFolder(audio.Path());
  const std::vector<std::string> tempBefore = TempAudio();
  struct Case {
    const char* name;
    std::string lame;  // "": not installed
    int cancelAtPump;
    int status;
    size_t reports;
  } cases[] = {
      {"fails part way", "head -c 200000 > /dev/null\nexit 2", 0, status::kFaultReported, 1},
      {"stops reading part way", WritesMp3("head -c 200000 > /dev/null"), 0, status::kFaultReported, 1},
      {"missing", "", 0, status::kFaultReported, 1},
      {"cancelled", WritesMp3("cat > /dev/null"), 3, status::kCancelled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProgramStub lame("lame", c.lame);
    if (c.cancelAtPump > 0) seams.progress.CancelAtPump(c.cancelAtPump, &app->progressWindow);
    EXPECT_EQ(Write(&CProApp::MixdownToMp3File, audio / "keep.mp3", std::nullopt), c.status);
    EXPECT_EQ(Reports().Take().size(), c.reports);
    EXPECT_EQ(ReadBytes(audio / "keep.mp3"), kept);
    EXPECT_EQ(platform::ListFolder(audio.Path()), folderBefore) << "no half-written file left";
    EXPECT_EQ(TempAudio(), tempBefore);
    EXPECT_TRUE(NoChildProcesses());
    // The progress window must be gone after every outcome, success or not.
    EXPECT_FALSE(seams.progress.Exists()) << "the progress window is closed";
  }
}

TEST_F(ExportTest, MixdownToTrackRendersTheTickedTracksOntoTheTarget) {
  const std::vector<int16_t> music = Staircase(50000, 2);
  Place(0, music, 2, 1000);
  Place(1, Constant(20000, 1, 100, 0), 1, 3000);
  Place(2, Constant(90000, 2, 7000, 7000), 2, 0);  // not ticked
  app->project.SetTrackGains(0, 0.5f, 0.5f);
  app->project.masterLeftGain = 0.25f;  // the new snippet plays through the master again
  MixdownDialogRequest::Result ticked;
  // Tracks 0 and 1 are ticked and the result goes onto track 5; track 2 is left out of the render.
  ticked.sourceTracks[0] = ticked.sourceTracks[1] = 1;
  ticked.targetTrack = 5;
  seams.ui.ExpectRequest<MixdownDialogRequest>(ticked);
  ASSERT_EQ(app->MixdownToTrack(), status::kDone);
  CAudioTrack* track = nullptr;
  ASSERT_EQ(app->project.FindTrack(5, &track), 1);
  ASSERT_EQ(track->Snippets().GetCount(), 1u);
  const std::shared_ptr<CAudioSnippet> snippet = track->Snippets().Snippets().front();
  // The new snippet starts at the earliest ticked audio, frame 1000.
  EXPECT_EQ(snippet->start, 1000u);
  std::shared_ptr<CAudioSegment> segment;
  snippet->GetSegment(&segment);
  std::vector<int16_t> expected(50000 * 2, 0);
  for (size_t f = 0; f < 50000; ++f) {
    // Track 1's mono snippet at 3000 falls at frames 2000–21999 of the render; it is added
    // unscaled to both channels. The master's 0.25 is not applied, since the new snippet plays
    // through the master again.
    const int16_t tick = f >= 2000 && f < 22000 ? 100 : 0;
    expected[2 * f] = static_cast<int16_t>(Scaled(music[2 * f], 0.5f) + tick);
    expected[2 * f + 1] = static_cast<int16_t>(Scaled(music[2 * f + 1], 0.5f) + tick);
  }
  EXPECT_EQ(ReadSamples(*segment), expected);
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationInsertSnippets);
  EXPECT_FLOAT_EQ(app->project.masterLeftGain, 0.25f);
  CAudioTrack* untouched = nullptr;
  ASSERT_EQ(app->project.FindTrack(2, &untouched), 1);
  // Track 2, left out of the render, is not left muted afterwards.
  EXPECT_EQ(untouched->mute, 0);
}

TEST_F(ExportTest, EveryImportAndExportIsRefusedDuringPlayback) {
  // With `playing` set, each of the 11 commands must show the playback box and do nothing; the
  // flag is reset afterwards.
  app->playing = 1;
  for (Command command : {&CProApp::ImportAudioToTrack, &CProApp::ImportAudioToEditor, &CProApp::ImportAudioToLoopBank,
                          &CProApp::CreateLoopFromEditor, &CProApp::CreateSnippetFromEditor,
                          &CProApp::ExportProjectAsAudioFile, &CProApp::ExportSelectedLoopAsAudioFile,
                          &CProApp::ExportCurrentAudioAsAudioFile, &CProApp::MixdownToWaveFile,
                          &CProApp::MixdownToMp3File, &CProApp::MixdownToTrack}) {
    seams.ui.ExpectBox("Sorry, cannot perform this operation during playback.");
    EXPECT_EQ((app.get()->*command)(), status::kNothingDone);
  }
  app->playing = 0;
}

}  // namespace
}  // namespace tessiro::test
