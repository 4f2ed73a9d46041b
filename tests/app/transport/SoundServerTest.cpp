// The real path: a private PipeWire server with a null sink and a null source,
// reached through ALSA's "default" as on a desktop, killed while the program
// plays and while it records, and started again.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <regex>
#include <thread>

#include "AlsaWaveSystem.h"
#include "TempFolder.h"
#include "transport/TransportFixture.h"

// The sound server's client libraries keep allocations of their own until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpipewire\nleak:libspa\nleak:libasound_module_pcm_pipewire\nleak:libdbus\n";
}

namespace tessiro::test {
namespace {

const std::string kScript = TESSIRO_SOUND_SERVER;
constexpr int16_t kAmplitude = 12000;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class SoundServerTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    for (const char* program : {"pipewire", "wireplumber", "dbus-daemon", "pw-record", "pw-metadata"}) {
      if (!OnPath(program)) GTEST_SKIP() << program << " is not installed (tools/install-packages.sh installs it)";
    }
    // Short: the server's socket path must fit a socket address.
    runtime_ = "/tmp/tessiro-sound-" + std::to_string(getpid());
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime_ + "/bus").c_str(), 1);
    unsetenv("PIPEWIRE_REMOTE");
    ASSERT_TRUE(Server("start"));
    platform::SetWaveSystem(std::make_shared<platform::CAlsaWaveSystem>(
        std::vector<platform::CAlsaWaveSystem::Endpoint>{{"default", "Default Device"}},
        std::vector<platform::CAlsaWaveSystem::Endpoint>{{"default", "Default Device"}}));
  }

  void TearDown() override {
    StopMonitor();
    TransportTest::TearDown();
    if (!runtime_.empty()) {
      Server("stop");
      std::system(("rm -rf " + runtime_).c_str());
    }
  }

  bool Server(const std::string& command) {
    return std::system((kScript + " " + command + " " + runtime_).c_str()) == 0;
  }

  // Real time passes; the user-interface thread takes its messages and timers.
  void Pump(uint32_t ms) {
    for (uint32_t done = 0; done < ms; done += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      seams.thread.Advance(10);
    }
  }

  // Pumps until the condition holds, for at most maxMs.
  bool PumpUntil(const std::function<bool()>& condition, uint32_t maxMs) {
    for (uint32_t done = 0; done < maxMs && !condition(); done += 10) Pump(10);
    return condition();
  }

  // A project of 20 seconds of a sine on track 0.
  void MakeSineProject() {
    AddSnippet(0, 0, MakeSegment(20 * 44100, 2, [](uint32_t frame, int) {
      return static_cast<int16_t>(kAmplitude * std::sin(2.0 * M_PI * 441.0 * frame / 44100.0));
    }));
  }

  // What reaches the null sink, written by pw-record to a file.
  void StartMonitor() {
    monitorFile_ = audio / "monitor.wav";
    const std::string command = "pw-record -P '{ stream.capture.sink = true }' --target tess-sink --format s16 "
                                "--rate 44100 --channels 2 '" + monitorFile_ + "' >/dev/null 2>&1 & echo $! > '" +
                                runtime_ + "/monitor.pid'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream("" + runtime_ + "/monitor.pid") >> monitorPid_;
    Pump(300);  // linked
  }

  void StopMonitor() {
    if (monitorPid_ <= 0) return;
    kill(monitorPid_, SIGINT);
    monitorPid_ = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // The loudest sample that reached the sink.
  int Peak() {
    const std::vector<uint8_t> bytes = ReadFile(monitorFile_);
    const std::string text(bytes.begin(), bytes.end());
    const size_t data = text.find("data");
    if (data == std::string::npos) return -1;
    int peak = 0;
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
      peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8))));
    }
    return peak;
  }

  // Each of the four armed tracks holds takes takes, every one longer than a second.
  void ExpectTakesLongerThanASecond(size_t takes) {
    for (int track = 0; track < 4; ++track) {
      CAudioSnippetList& snippets = Track(track)->Snippets();
      ASSERT_EQ(snippets.GetCount(), takes) << "track " << track;
      snippets.ResetIterator();
      snippets.SetWindow(0, 0xFFFFFFFF);
      for (CAudioSnippet* s = nullptr; snippets.GetNextSnippet(&s) == 1 && s;) {
        EXPECT_GT(s->length, 44100u) << "track " << track;
      }
    }
  }

  std::string runtime_;
  std::string monitorFile_;
  pid_t monitorPid_ = 0;
};

TEST_F(SoundServerTest, KilledWhilePlayingStopsSaysSoOnceAndTheNextPlaySoundsAgain) {
  StartApp();
  ASSERT_TRUE(app->outputOpen);
  MakeSineProject();
  StartMonitor();
  app->OnPlayProject();
  ASSERT_EQ(app->playing.load(), 1);
  Pump(1500);
  StopMonitor();
  EXPECT_GT(Peak(), kAmplitude * 9 / 10) << "the sine reached the sink before the crash";

  seams.ui.ExpectBox(
      "The sound output \"Default Device (0)\" was lost: playback stopped.\n\nOnce it is back, the next start opens "
      "it again by itself.");
  ASSERT_TRUE(Server("kill"));
  EXPECT_TRUE(PumpUntil([&] { return app->playing.load() == 0; }, 5000)) << "the loss was never seen";
  EXPECT_EQ(app->mixing.load(), 0);
  Pump(500);
  seams.ui.CheckDone();
  EXPECT_TRUE(TakeReports().empty());

  // Still down: the next Play says the output is missing and starts nothing.
  seams.ui.ExpectBoxWhere(
      [](const std::string& text) { return text.rfind("The sound output \"Default Device (0)\" is missing", 0) == 0; });
  app->OnPlayProject();
  EXPECT_EQ(app->playing.load(), 0);
  seams.ui.CheckDone();

  // Back: the next Play opens it again and sounds, with no visit to the settings.
  ASSERT_TRUE(Server("start"));
  StartMonitor();
  app->OnPlayProject();
  ASSERT_EQ(app->playing.load(), 1);
  Pump(1500);
  app->OnStopProject();
  StopMonitor();
  EXPECT_GT(Peak(), kAmplitude * 9 / 10) << "nothing reached the sink after the restart";

  // Killed and back while nothing plays: the next Play finds the old stream
  // dead and opens a new one, without a word.
  ASSERT_TRUE(Server("kill"));
  Pump(1000);
  ASSERT_TRUE(Server("start"));
  StartMonitor();
  app->OnPlayProject();
  ASSERT_EQ(app->playing.load(), 1);
  Pump(1500);
  EXPECT_EQ(app->playing.load(), 1);
  app->OnStopProject();
  StopMonitor();
  EXPECT_GT(Peak(), kAmplitude * 9 / 10) << "nothing reached the sink after a crash while idle";
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(SoundServerTest, KilledWhileRecordingKeepsTheTakesSaysSoOnceAndTheNextTakeIsWhole) {
  StartApp();
  ASSERT_TRUE(app->outputOpen);
  ASSERT_EQ(app->devices.GetInputPhysicalDeviceCount(), 1);
  for (int track = 0; track < 4; ++track) Arm(track, track % 3, track < 2 ? 2 : 1);
  app->OnRecordProject();
  ASSERT_EQ(app->recording.load(), 1);
  Pump(2000);

  std::string shown;
  seams.ui.ExpectBoxWhere([&](const std::string& text) {
    shown = text;
    return std::regex_search(text, std::regex("^The sound (output|input) \"Default Device[^\"]*\" was lost: recording "
                                              "stopped\\.\n\nWhat was recorded up to then is kept: [0-9.]+"));
  });
  ASSERT_TRUE(Server("kill"));
  EXPECT_TRUE(PumpUntil([&] { return app->recording.load() == 0; }, 5000)) << "the loss was never seen";
  EXPECT_EQ(app->playing.load(), 0);
  EXPECT_FALSE(seams.view.recordingWindowShown);
  Pump(500);
  seams.ui.CheckDone();
  // Every take holds what was captured up to the crash, about two seconds.
  ASSERT_EQ(app->undoList.GetCount(), 1u);
  for (int track = 0; track < 4; ++track) {
    ASSERT_EQ(Track(track)->Snippets().GetCount(), 1u) << "track " << track;
  }
  CAudioSnippet* take = nullptr;
  Track(0)->Snippets().ResetIterator();
  Track(0)->Snippets().SetWindow(0, 0xFFFFFFFF);
  ASSERT_EQ(Track(0)->Snippets().GetNextSnippet(&take), 1);
  EXPECT_GT(take->length, 44100u) << shown;
  EXPECT_TRUE(TakeReports().empty());

  // Back: the next Record opens output and input again, and its takes are whole.
  ASSERT_TRUE(Server("start"));
  app->OnRecordProject();
  ASSERT_EQ(app->recording.load(), 1);
  Pump(1500);
  app->OnRecordingWindowStop();
  ASSERT_EQ(app->undoList.GetCount(), 2u);
  ExpectTakesLongerThanASecond(2);

  // Killed and back while nothing records: the next Record opens output and
  // input anew, without a word, and its takes are whole too.
  ASSERT_TRUE(Server("kill"));
  Pump(1000);
  ASSERT_TRUE(Server("start"));
  app->OnRecordProject();
  ASSERT_EQ(app->recording.load(), 1);
  Pump(1500);
  EXPECT_EQ(app->recording.load(), 1);
  app->OnRecordingWindowStop();
  ASSERT_EQ(app->undoList.GetCount(), 3u);
  ExpectTakesLongerThanASecond(3);
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
}  // namespace tessiro::test
