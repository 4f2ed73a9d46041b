/*
 * Drives the application's start-up and shut-down through the AppTest fixture, with recorded
 * dialog answers in seams.ui, and checks what each start leaves behind. A first start shows two
 * setup pages, makes the temp and data folders under the chosen audio folder, and writes the
 * configuration only at Stop; a later Start reads that record back and asks nothing. Other tests
 * cover damaged, oversized, linked, non-file or unwritable configurations, unusable or too-long
 * audio folders, a full program folder, missing output devices and cleanup of temporary audio.
 * Expectations must be queued on seams.ui before Start, because start-up consumes them in order.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "AppFixture.h"
#include "AudioFolder.h"
#include "BrowseFolderDialog.h"
#include "ByteFields.h"
#include "Folders.h"
#include "project/ProjectSamples.h"
#include "ReportRecorder.h"
#include "SmallTmpfs.h"
#include "requests/StartupRequests.h"

namespace tessiro::test {
namespace {

// Reads a 32-bit field from a saved record at a byte offset, so the record's fields can be checked
// without loading it through the program.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) { return bytes::GetU32(bytes.data() + offset); }

TEST_F(AppTest, FirstStartAsksBothPagesMakesTheFoldersAndWritesTheConfigurationAtExit) {
  // The folder does not exist yet, so the two folders checked below show that start-up creates
  // them beneath it.
  const std::string folder = audio / "music";
  ExpectFirstStart(folder);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(app->IsFirstStart());
  EXPECT_TRUE(platform::FolderExists(folder + "/qvk_temp"));
  EXPECT_TRUE(platform::FolderExists(folder + "/qvk_data"));
  EXPECT_EQ(app->tempFolder, folder + "/qvk_temp");
  EXPECT_EQ(app->initialised, 1);
  EXPECT_TRUE(app->outputOpen);
  EXPECT_FALSE(seams.view.placementRestored);  // no configuration yet: default geometry
  EXPECT_EQ(seams.ui.Log(), (std::vector<std::string>{"request: CInitDialog1", "request: CInitDialog2"}));
  Stop();

  // The record exists only after Stop, so it is read here rather than after Start.
  std::vector<uint8_t> saved = ReadFile(ConfigPath());
  ASSERT_EQ(saved.size(), 1264u);
  const uint8_t magic[8] = {0x51, 0x52, 0x56, 0x4B, 0x4E, 0, 0, 0};
  EXPECT_TRUE(std::equal(magic, magic + 8, saved.begin()));
  // The audio folder is stored as a NUL-terminated string starting at byte 16, so building a
  // std::string from that address reads exactly the folder.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 16)), folder);
  // Each entry pairs a byte offset in the 1264-byte record with the 32-bit value a first start
  // must write there. The streamed offset names the failing field.
  struct Field {
    size_t offset;
    uint32_t value;
  } fields[] = {{280, 2},        {284, 0},    {288, 0},    {292, 1},         {296, 0},   {300, 0},
                {304, 0},        {308, 2},    {312, 32768}, {316, 0xB4B4B4}, {320, 0xFF8000}, {324, 0},
                {328, 0x00F0F0}, {1212, 0xB4B4B4}, {1228, 1}, {1232, 1},    {1236, 1},  {1248, 1},
                {1252, 1},       {1256, 1},   {1260, 10}};
  for (const Field& f : fields) EXPECT_EQ(U32At(saved, f.offset), f.value) << "offset " << f.offset;
}

TEST_F(AppTest, AProjectOnTheCommandLineIsOpenedInsteadOfTheIntro) {
  ProjectImage image;
  image.tempo = 93.0f;
  const std::vector<uint8_t> bytes = BytesOf(image);
  const std::string path = audio / "song.qvk";
  // The project file is written before Start so that the command-line path below refers to a real
  // project with tempo 93.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  ExpectFirstStart(audio / "music");
  ASSERT_TRUE(Start(path));
  EXPECT_TRUE(app->IsFirstStart());
  EXPECT_EQ(app->projectPath, path);
  EXPECT_EQ(seams.view.title, "song - Tessiro");
  EXPECT_FLOAT_EQ(app->project.tempo, 93.0f);
  // Had the intro project been loaded, its loops would be in the bank; the count of 0 shows the
  // command-line project replaced it.
  EXPECT_EQ(app->loopBank.GetCount(), 0);  // the intro's loops are not there
  EXPECT_EQ(seams.ui.Log(), (std::vector<std::string>{"request: CInitDialog1", "request: CInitDialog2"}));
}

TEST_F(AppTest, SecondStartReadsTheConfigurationAndAsksNothing) {
  ExpectFirstStart(audio / "music");
  ASSERT_TRUE(Start());
  Stop();

  // The second Start queues no expectations, so any dialog it tried to show would find nothing to
  // answer it.
  ASSERT_TRUE(Start());
  EXPECT_FALSE(app->IsFirstStart());
  EXPECT_TRUE(seams.view.placementRestored);
  EXPECT_EQ(app->audioFolder, audio / "music");
  EXPECT_EQ(seams.ui.Log().size(), 2u);  // only the first start's two pages
}

TEST_F(AppTest, StartUpAppliesTheConfigurationAndReportsItsProgress) {
  // Each field set here should reach a different part of the running application, and the checks
  // below read each one back there.
  WriteConfig(audio.Path(), [](ProConfig& c) {
    c.extendPlaybackFrames = 3 * 44100 + 100;
    c.followWaveform = 1;
    c.snapToGrid = 0;
    c.timeDisplay = 1;
    c.qualityLevel = 4;
    c.bufferFrames = 16384;
    c.metronomeVolume = 75;
    c.colorSets[5].snippetBox = 0x123456;
  });
  ASSERT_TRUE(Start());
  // 3 * 44100 + 100 = 132400 frames; integer division by 44100 gives 3 whole seconds, so the extra
  // 100 frames are dropped.
  EXPECT_EQ(app->project.tailSeconds, 3u);
  EXPECT_EQ(app->followWaveform, 1);
  EXPECT_EQ(seams.view.snapToGrid, 0);
  EXPECT_EQ(app->project.timeDisplay, 1);
  EXPECT_EQ(app->qualityLevel, 4);
  // The test pins these two values as what quality level 4 is turned into; they are not copied
  // from the record.
  EXPECT_EQ(app->bestFitSkip, 2);
  EXPECT_FLOAT_EQ(app->bestFitShave, 0.08f);
  EXPECT_EQ(app->bufferFrames, 16384);
  // Volume 75 in the record shows up as level 60, so the level is derived and not copied.
  EXPECT_EQ(app->metronome.parameters.level, 60);
  EXPECT_EQ(app->metronome.parameters.pattern, 1);
  EXPECT_FLOAT_EQ(app->metronome.parameters.bpm, 120.0f);
  EXPECT_EQ(app->project.GetTrackCount(), 24u);
  EXPECT_EQ(app->project.GetSelectedTrackIndex(), 0);
  TrackColorSet colors;
  ASSERT_EQ(app->project.GetTrackColors(5, &colors), 1);
  EXPECT_EQ(colors.snippetBox, 0x123456u);
  EXPECT_EQ(seams.progress.Messages().front(), "Performing Initialization...");
  // Start-up reports progress at these five steps in this order and then closes the progress
  // window.
  EXPECT_EQ(seams.progress.Percents(), (std::vector<std::string>{"0", "10", "35", "70", "100"}));
  EXPECT_FALSE(seams.progress.Exists());
}

TEST_F(AppTest, OutOfRangeSettingsAreBroughtIntoRange) {
  struct Case {
    int32_t bufferFrames, outputDevice;
    int32_t expectFrames, expectDevice;
  } cases[] = {{0, 0, 8192, 0}, {100000, 0, 65536, 0}, {20000, 5, 16384, 0}, {-8192, -1, 8192, 0}};
  for (const Case& c : cases) {
    // The lambda captures nothing, so each case's values reach it through this static copy, which
    // is refreshed before every WriteConfig.
    static Case current;
    current = c;
    WriteConfig(audio.Path(), [](ProConfig& p) {
      p.bufferFrames = current.bufferFrames;
      p.outputDevice = current.outputDevice;
    });
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->bufferFrames, c.expectFrames) << c.bufferFrames;
    EXPECT_EQ(app->outputDevice, c.expectDevice) << c.outputDevice;
    // Stop runs before the next case so that each Start reads a freshly written record.
    Stop();
  }
}

TEST_F(AppTest, AnUnwritableAudioFolderIsAskedForAgainBeforeTheProgressWindow) {
  // Each rejected folder gets an error box, then the chooser, until a usable folder is picked: two
  // refusals here, then the real audio folder.
  WriteConfig("/nonexistent/audio");
  const std::string text = "Error: Audio Path /nonexistent/audio is invalid.  Please choose a new audio directory.";
  seams.ui.ExpectBox(text);
  seams.ui.ExpectFolder("/also/nonexistent");
  seams.ui.ExpectBox("Error: Audio Path /also/nonexistent is invalid.  Please choose a new audio directory.");
  seams.ui.ExpectFolder(audio.Path());
  ASSERT_TRUE(Start());
  EXPECT_EQ(seams.ui.Boxes()[0].icon, ui::Icon::Error);
  ASSERT_EQ(seams.ui.FolderChoosers().size(), 2u);
  EXPECT_EQ(seams.ui.FolderChoosers()[0].caption, "Please Select an Audio Path:");
  EXPECT_EQ(app->audioFolder, audio.Path());
  // The temp folder is made only under the folder finally accepted, after the questions and before
  // the progress window.
  EXPECT_TRUE(platform::FolderExists(audio / "qvk_temp"));
}

TEST_F(AppTest, GivingUpOnTheAudioFolderEndsStartUpSayingWhy) {
  WriteConfig("/nonexistent/audio");
  seams.ui.ExpectBox("Error: Audio Path /nonexistent/audio is invalid.  Please choose a new audio directory.");
  // A cancelled chooser ends start-up with kNoAudioFolderText, and no progress window has been
  // opened by then.
  seams.ui.ExpectFolder(std::nullopt);
  seams.ui.ExpectBox(CProApp::kNoAudioFolderText);
  EXPECT_FALSE(Start());
  EXPECT_EQ(seams.progress.Windows(), 0);
}

TEST_F(AppTest, TheFolderChooserWarnsOfTheRootAndKeepsTheFolderOnCancel) {
  // BrowseForFolder returns 1 when it accepts an answer and writes it into the folder argument. On
  // 0 the argument keeps its starting value.
  CBrowseFolderDialog chooser(seams.ui);
  struct Case {
    std::optional<std::string> answer;
    bool warned;
    int result;
    std::string folder;
  } cases[] = {{std::nullopt, false, 0, "/start"},
               {std::string(), false, 0, "/start"},
               {std::string("/"), true, 1, "/"},
               {std::string("//"), true, 1, "//"},
               {std::string("/Home/Takes"), false, 1, "/Home/Takes"}};
  for (const Case& c : cases) {
    seams.ui.ExpectFolder(c.answer);
    if (c.warned) seams.ui.ExpectBox(CBrowseFolderDialog::kRootWarning);
    std::string folder = "/start";
    EXPECT_EQ(chooser.BrowseForFolder(folder), c.result);
    EXPECT_EQ(folder, c.folder);
    // CheckDone makes sure each case used exactly the answers and boxes it queued before the next
    // case queues its own.
    seams.ui.CheckDone();
    EXPECT_EQ(seams.ui.FolderChoosers().back().initialFolder, "/start");
    EXPECT_EQ(seams.ui.FolderChoosers().back().caption, CBrowseFolderDialog::kTitle);
  }
}

// A first start on a program folder whose disk is full: each shipped file is
// there whole or not at all, the user hears once which folder is full and
// what is missing, and a later start with room copies what is missing.
TEST_F(AppTest, AFullProgramFolderHoldsWholeShippedFilesOrNoneSaysSoOnceAndFillsUpLater) {
  namespace fs = std::filesystem;
  // The program folder is created before the tmpfs is mounted over it, so the shipped files are
  // copied into a small, nearly full filesystem.
  const std::string home = platform::ProgramFolder();
  ASSERT_TRUE(platform::CreateFolder(home));
  CSmallTmpfs tmpfs;
  // Mounting needs privileges that a test run may lack, so the test is skipped with the reason
  // instead of failing.
  if (!tmpfs.Mount(home, 4u << 20)) GTEST_SKIP() << tmpfs.WhyNot();
  // A megabyte: room for some of the shipped files, not for the intro's audio.
  ASSERT_TRUE(tmpfs.LeaveFree(1u << 20));
  const std::string shipped = platform::InstalledDataFolder();
  // Calls check with each regular file under the installed data folder and the path it should have
  // under the program folder, keeping subfolders.
  auto eachShipped = [&](auto check) {
    for (const auto& entry : fs::recursive_directory_iterator(shipped)) {
      if (entry.is_regular_file()) check(entry.path().string(), home + "/" + fs::relative(entry.path(), shipped).string());
    }
  };
  // rfind(told, 0) == 0 is a starts-with test: the box must name the full folder and the system's
  // reason before it lists what was not copied.
  const std::string told = "The folder " + home + " is full (No space left on device), so Tessiro could not copy ";
  std::string shown;
  seams.ui.ExpectBoxWhere([&](const std::string& text) {
    shown = text;
    return text.rfind(told, 0) == 0;
  });
  ExpectFirstStart(audio.Path());
  ASSERT_TRUE(Start());
  // The message must name the intro project among the missing files and say that the rest is
  // copied later.
  EXPECT_NE(shown.find("the intro project"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" now, and copies "), std::string::npos) << shown;
  // Neither the metronome nor the intro adds a fault report of its own.
  EXPECT_TRUE(Reports().Take().empty());
  // The intro's audio did not fit, so no intro loops reach the bank.
  EXPECT_EQ(app->loopBank.GetCount(), 0);
  int absent = 0;
  // A shipped file is either missing or byte-for-byte equal to its source; a partial copy fails
  // the comparison.
  eachShipped([&](const std::string& from, const std::string& copy) {
    if (!platform::FileExists(copy)) {
      ++absent;
      return;
    }
    EXPECT_EQ(ReadFile(copy), ReadFile(from)) << copy << " is cut short";
  });
  // At least one file must be missing, so the test really exercises the full-disk path.
  EXPECT_GT(absent, 0);
  // Names starting with ".shipped-" would be copies left unfinished in the program folder, and
  // none may remain.
  for (const auto& entry : fs::directory_iterator(home)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".shipped-", 0), std::string::npos) << entry.path();
  }
  // Room again (the settings are written at exit), and a second start says nothing and fills the folder.
  ASSERT_TRUE(platform::RemoveFile(home + "/.filler"));
  Stop();
  seams.ui.CheckDone();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Reports().Take().empty());
  eachShipped([&](const std::string& from, const std::string& copy) { EXPECT_EQ(ReadFile(copy), ReadFile(from)) << copy; });
  Stop();

  // A copy cut short by some other hand is replaced by a whole one.
  const std::string sound = home + "/metro.dat";
  // A 100-byte metro.dat is present but short, so the next Start has to find it by its contents,
  // not just check whether it exists.
  ASSERT_EQ(::truncate(sound.c_str(), 100), 0);
  ASSERT_TRUE(Start());
  EXPECT_EQ(ReadFile(sound), ReadFile(shipped + "/metro.dat"));
  EXPECT_TRUE(Reports().Take().empty());
}

TEST_F(AppTest, ConfigurationFilesOfEveryLength) {
  // Exactly the record with any magic, and a longer file, both load.
  WriteConfig(audio.Path(), [](ProConfig& c) { c.metronomeVolume = 33; });
  {
    std::vector<uint8_t> bytes = ReadFile(ConfigPath());
    // Overwriting the first 8 bytes and extending the file to 1300 bytes shows that neither the
    // magic nor extra bytes stop the record from loading.
    std::copy_n("XXXXXXXX", 8, bytes.begin());
    bytes.resize(1300, 0xEE);
    std::ofstream(ConfigPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  ASSERT_TRUE(Start());
  EXPECT_FALSE(app->IsFirstStart());
  EXPECT_EQ(app->metronome.parameters.level, 33);
  Stop();

  // One byte short: the user is told plainly which file is damaged, then a first start; no fault report.
  {
    std::vector<uint8_t> bytes = ReadFile(ConfigPath());
    // 1263 bytes is one byte short of the 1264-byte record, the smallest size that counts as
    // damaged.
    bytes.resize(1263);
    std::ofstream(ConfigPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  seams.ui.ExpectBox("The settings file " + ConfigPath() +
                     " is damaged: it holds 1263 of its 1264 bytes. Tessiro starts as it does the first time. It "
                     "writes new settings there when it closes.");
  ExpectFirstStart(audio.Path());
  ASSERT_TRUE(Start());
  EXPECT_TRUE(app->IsFirstStart());
  EXPECT_TRUE(Reports().Take().empty());
  Stop();
  // The damaged file is replaced at exit by a full record.
  EXPECT_EQ(ReadFile(ConfigPath()).size(), 1264u);

  // An empty file is a first start without a report.
  std::ofstream(ConfigPath(), std::ios::binary | std::ios::trunc).close();
  ExpectFirstStart(audio.Path());
  ASSERT_TRUE(Start());
  EXPECT_TRUE(app->IsFirstStart());
}

// A folder, a FIFO or a device under the configuration's name: start-up neither
// waits on it nor reads it; the user is told it could not be read, and the
// first start follows.
TEST_F(AppTest, AConfigurationNameOfNoPlainFileIsAShortReadAndAFirstStart) {
  struct Case {
    const char* name;
    int (*make)(const char* path);
    bool savedAtExit;
  };
  // A folder cannot be replaced when saving, so its case expects the unsaved-settings box. The
  // FIFO and the link are replaced by a regular file.
  const Case cases[] = {
      {"folder", [](const char* path) { return ::mkdir(path, 0700); }, false},
      {"FIFO", [](const char* path) { return ::mkfifo(path, 0600); }, true},
      {"link to /dev/zero", [](const char* path) { return ::symlink("/dev/zero", path); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case creates its own kind of entry at the configuration path and removes it at the end
    // of the loop.
    ASSERT_EQ(c.make(ConfigPath().c_str()), 0);
    seams.ui.ExpectBoxWhere([&](const std::string& text) {
      return text.starts_with("The settings file " + ConfigPath() + " could not be read (") &&
             text.ends_with("). Tessiro starts as it does the first time.");
    });
    ExpectFirstStart(audio.Path());
    ASSERT_TRUE(Start());
    EXPECT_TRUE(app->IsFirstStart());
    EXPECT_TRUE(Reports().Take().empty());
    // Saving replaces what is no folder with the record; a folder is left and the loss said.
    if (!c.savedAtExit) {
      seams.ui.ExpectBoxWhere([&](const std::string& text) {
        return text.starts_with("Your settings were not saved to " + ConfigPath() + ": it could not be written (");
      });
    }
    Stop();
    seams.ui.CheckDone();
    EXPECT_TRUE(Reports().Take().empty());
    struct stat info {};
    // lstat does not follow links, so in the link case this checks that the link itself was
    // replaced by a regular file of kBytes.
    ASSERT_EQ(::lstat(ConfigPath().c_str(), &info), 0);
    EXPECT_EQ(S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(ProConfig::kBytes), c.savedAtExit);
    std::remove(ConfigPath().c_str());
  }
}

TEST_F(AppTest, AFailedSaveKeepsTheOldConfigurationAndSaysSo) {
  WriteConfig(audio.Path(), [](ProConfig& c) { c.metronomeVolume = 21; });
  const std::vector<uint8_t> before = ReadFile(ConfigPath());
  ASSERT_TRUE(Start());
  app->config.metronomeVolume = 44;
  // A file-size limit below the record makes the write fail whoever runs the test.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // 1000 bytes is below the 1264-byte record, so the save cannot complete whatever the user's
  // permissions.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  // The user's situation, said plainly: no fault report.
  seams.ui.ExpectBox("Your settings were not saved to " + ConfigPath() +
                     ": it could not be written (File too large). The file there is as it was before.");
  Stop();
  // The old limit is restored only after Stop, because the save happens during Stop.
  setrlimit(RLIMIT_FSIZE, &old);
  // The failed save must leave the earlier record intact: volume 21, not the 44 set above.
  EXPECT_EQ(ReadFile(ConfigPath()), before);
  EXPECT_TRUE(Reports().Take().empty());
}

TEST_F(AppTest, AProgramThatEndsBeforeItsStartWritesNoConfiguration) {
  // MakeApp builds the application without starting it, so Stop runs with nothing loaded.
  MakeApp();
  Stop();
  EXPECT_FALSE(platform::FileExists(ConfigPath())) << "an empty record would pass for settings with no audio folder";
  ExpectFirstStart(audio.Path());
  ASSERT_TRUE(Start());
  EXPECT_TRUE(app->IsFirstStart());
}

TEST_F(AppTest, TheConfigurationIsWrittenThroughALinkAndNeverOverAReadOnlyFile) {
  const std::string kept = audio / "settings/kept.cfg";
  ASSERT_TRUE(platform::CreateFolder(audio / "settings"));
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "a link");
    WriteConfig(audio.Path(), [](ProConfig& c) { c.metronomeVolume = 21; });
    // The record written by WriteConfig is moved to kept and reached through a link at the
    // configuration path.
    std::rename(ConfigPath().c_str(), kept.c_str());
    ASSERT_EQ(::symlink(kept.c_str(), ConfigPath().c_str()), 0);
    if (readOnly) {
      ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    }
    const std::vector<uint8_t> before = ReadFile(kept);
    ASSERT_TRUE(Start());
    app->config.metronomeVolume = 44;
    if (readOnly) {
      seams.ui.ExpectBox("Your settings were not saved to " + ConfigPath() +
                         ": it could not be written (Permission denied). The file there is as it was before.");
    }
    Stop();
    char text[4096] = {};
    // readlink gives the link's target without a NUL, so the buffer is zeroed and one byte is held
    // back.
    EXPECT_GT(::readlink(ConfigPath().c_str(), text, sizeof text - 1), 0) << "the link stays a link";
    EXPECT_EQ(std::string(text), kept);
    const std::vector<uint8_t> after = ReadFile(kept);
    ASSERT_EQ(after.size(), 1264u);
    // A writable target receives the new volume 44 through the link; a read-only target keeps 21.
    EXPECT_EQ(U32At(after, ProConfig::kOffMetronomeVolume), readOnly ? 21u : 44u);
    EXPECT_TRUE(Reports().Take().empty());
    if (readOnly) {
      EXPECT_EQ(after, before);
    }
    ::chmod(kept.c_str(), 0644);
    std::remove(ConfigPath().c_str());
  }
}

// A folder longer than the program can keep is refused with its own message
// and asked for again; never cut (a cut names another folder, or falls inside
// a character). The chosen folder then goes into the configuration whole.
TEST_F(AppTest, AnAudioFolderTooLongToKeepIsAskedForAgainAtTheFirstStart) {
  const std::string base = audio.Path();
  // Builds a path of exactly the given byte count: base, "/", padding x's, then tail. For example,
  // a 20-byte base with bytes 251 and an empty tail gives 230 x's.
  const auto filled = [&base](size_t bytes, const std::string& tail) {
    return base + "/" + std::string(bytes - base.size() - 1 - tail.size(), 'x') + tail;
  };
  std::string dots = base;
  while (dots.size() < ProConfig::kAudioFolderChars) dots += "/.";
  // After the trim, dots is exactly kAudioFolderChars bytes long, so the "/deeper" added below
  // falls entirely past the limit.
  dots.resize(ProConfig::kAudioFolderChars);
  const struct {
    const char* name;
    std::string folder;
  } cases[] = {
      {"one byte over the limit", filled(kMaxAudioFolderBytes + 1, "")},
      // Its first 260 bytes name the test's own folder, where the cut put the program's folders.
      {"a cut that names another folder", dots + "/deeper"},
      {"a cut inside a character", filled(ProConfig::kAudioFolderChars + 1, "\xC3\xA9")},
  };
  const std::string chosen = audio / "chosen";
  ASSERT_TRUE(platform::CreateFolder(chosen));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFirstStart(c.folder);
    seams.ui.ExpectBox(TooLongFolderText(c.folder));
    seams.ui.ExpectFolder(chosen);
    ASSERT_TRUE(Start());
    seams.ui.CheckDone();
    ASSERT_FALSE(seams.ui.Boxes().empty());
    EXPECT_EQ(seams.ui.Boxes().back().icon, ui::Icon::Error);
    EXPECT_EQ(app->audioFolder, chosen);
    EXPECT_TRUE(platform::FolderExists(chosen + "/qvk_temp"));
    // The program's folders must appear only under the folder finally chosen, never under base,
    // which a cut folder would point to.
    EXPECT_FALSE(platform::FolderExists(base + "/qvk_temp"));
    EXPECT_FALSE(platform::FolderExists(c.folder)) << "a folder refused is not made";
    Stop();
    const std::vector<uint8_t> saved = ReadFile(ConfigPath());
    ASSERT_EQ(saved.size(), ProConfig::kBytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + ProConfig::kOffAudioFolder)), chosen);
    std::remove(ConfigPath().c_str());
  }
  // A configuration an older version wrote with such a folder: asked for again at start.
  const std::string stored = filled(250, "");
  ASSERT_TRUE(platform::CreateFolder(stored));
  WriteConfig(stored);
  seams.ui.ExpectBox(TooLongFolderText(stored));
  seams.ui.ExpectFolder(audio.Path());
  ASSERT_TRUE(Start());
  EXPECT_EQ(app->audioFolder, audio.Path());
}

TEST_F(AppTest, TheMAudioNoticeFollowsTheFirstStartPagesWhenSuchADeviceIsPresent) {
  UseDevices({"Virtual Output", "M-Audio Delta 44"}, {"Virtual Input 1"});
  // The second argument chooses output device 1, the M-Audio entry in the list above.
  ExpectFirstStart(audio.Path(), 1);
  seams.ui.ExpectRequest<MAudioFoundRequest>();
  ASSERT_TRUE(Start());
  EXPECT_EQ(app->outputDevice, 1);
  EXPECT_TRUE(app->IsDevicePresent("M-AUDIO"));
  // The longer name does not match, so the device check is not a match on any text that merely
  // contains the device name.
  EXPECT_FALSE(app->IsDevicePresent("M-AUDIOX"));
}

TEST_F(AppTest, TheSettingsPageListsTheOutputsAndProposesTheDefaultFolder) {
  UseDevices({"Out A", "Out B"}, {});
  seams.ui.ExpectRequest<InitDialog1Request>();
  // The page offers the outputs in order and proposes the platform's default folder; the answer
  // sets the audio folder and output device 1 in the configuration.
  seams.ui.ExpectRequest<InitDialog2Request>([this](const InitDialog2Request& page) {
    EXPECT_EQ(page.outputDevices.size(), 2u);
    EXPECT_EQ(page.outputDevices[1].rfind("Out B", 0), 0u);
    EXPECT_EQ(page.audioPath, platform::DefaultAudioFolder());
    return InitDialog2Request::Result{audio / "chosen", 1};
  });
  ASSERT_TRUE(Start());
  EXPECT_EQ(app->config.GetAudioFolder(), audio / "chosen");
  EXPECT_EQ(app->config.outputDevice, 1);
}

TEST_F(AppTest, AStartWithoutAnOutputDeviceOpensNone) {
  UseDevices({}, {});
  ExpectFirstStart(audio.Path());
  // A plain state: no fault is reported, the user learns how to get sound.
  seams.ui.ExpectBox(
      "No sound device was found: the sound system offers no output (no sound card, or a server, container or "
      "virtual machine without an audio device).\n\nStart a sound server or connect a sound card, and the next Play "
      "or Record uses it. Or start Tessiro on its virtual sound card instead: TESSIRO_AUDIO=virtual ./run.sh");
  // The intro would play: the user is told why it cannot.
  seams.ui.ExpectBox("No audio output device is open to play through.");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(app->outputOpen);
  EXPECT_EQ(app->playing.load(), 0);
  EXPECT_EQ(app->outputDevice, 0);
  EXPECT_TRUE(Reports().Take().empty());

  // A sound server started after the program: the next Play sounds through it,
  // with no restart and no visit to the settings.
  wave->AddOutput("Default Device");
  wave->AddInput("Default Device");
  app->OnPlayProject();
  EXPECT_EQ(app->playing.load(), 1);
  EXPECT_TRUE(app->outputOpen);
  // Advancing the wave device by 500 must produce played bytes on output 0, which shows sound
  // really goes through the new device.
  wave->Advance(500);
  EXPECT_FALSE(wave->PlayedBytes(0).empty());
  app->OnStopProject();
  // Its input records too.
  EXPECT_EQ(app->devices.GetInputPhysicalDeviceCount(), 1);
  EXPECT_TRUE(app->devices.IsInputOpen(0));
}

TEST_F(AppTest, WithoutAWindowStartUpEndsWithTheReports) {
  seams.view.hasFrame = false;
  // Without a frame window, Start fails and leaves exactly one report, whose recorded location is
  // pinned here.
  EXPECT_FALSE(Start());
  std::vector<RecordedReport> reports = Reports().Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report.line, 2673);
  Stop();

  seams.view.hasFrame = true;
  seams.view.hasView = false;
  // A configuration is written so that the second run is not a first start and gets further in,
  // failing on the missing view with two reports.
  WriteConfig(audio.Path());
  EXPECT_FALSE(Start());
  reports = Reports().Take();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].report.line, 2839);
  EXPECT_EQ(reports[1].report.line, 2883);
}

TEST_F(AppTest, ShutDownDeletesOnlyTheTemporaryAudioThisRunMade) {
  WriteConfig(audio.Path());
  ASSERT_TRUE(Start());
  const std::string temp = app->tempFolder;
  // Files this run did not make stay, whatever their names: an older project's audio among them.
  const char* kept[] = {"QRVD_20260101120000_1.pcm", "QRVD_20260101120000_1.pek", "QRVD_x.PCM",
                        "keep.txt", "QRVDx.wav", "other.pcm", "qrvd_lower.pcm"};
  for (const char* name : kept) std::ofstream(temp + "/" + name) << "mine";
  std::string made;
  {
    // The segment is closed and released inside the block, so the only trace left is its PCM file
    // in the temp folder.
    auto segment = std::make_shared<CAudioSegment>(temp);
    segment->SetFormat(AudioQuality{44100, 2, 16});
    ASSERT_EQ(segment->Open(1), 1);
    ASSERT_EQ(segment->Close(), 1);
    made = segment->GetPcmFileName();
  }
  ASSERT_TRUE(platform::FileExists(made));
  Stop();
  // Stop removes the file this run made and nothing else in the temp folder.
  EXPECT_FALSE(platform::FileExists(made));
  for (const char* name : kept) EXPECT_TRUE(platform::FileExists(temp + "/" + name)) << name;
}

}  // namespace
}  // namespace tessiro::test
