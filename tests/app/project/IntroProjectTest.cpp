// The intro project of a first start: opened from the program folder with its
// audio paths written for that folder, and music worth hearing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>

#include "FileReplace.h"
#include "Folders.h"
#include "ProjectFiles.h"
#include "project/ProjectFixture.h"
#include "ReportRecorder.h"

namespace tessiro::test {
namespace {

// The ten path fields the first start rewrites, with the file each names.
struct IntroPath {
  // Byte offset in the .qvk file where a path field starts; ExpectPathsFor reads a NUL-terminated
  // string there and wants the rest of a 261-byte field zeroed.
  size_t offset;
  std::string file;
};

// Each call to both adds a .pcm field and its .pek field, which sits 261 bytes later, right after
// it. Four single calls and six loop calls give ten pairs, so twenty entries.
std::vector<IntroPath> IntroPaths() {
  std::vector<IntroPath> paths;
  auto both = [&paths](size_t pcm, size_t pek, const char* name) {
    paths.push_back({pcm, std::string(name) + ".pcm"});
    paths.push_back({pek, std::string(name) + ".pek"});
  };
  both(43794, 44055, "QRVD_20060612230447_27965453");
  both(44462, 44723, "QRVD_20060612230452_27969703");
  both(65714, 65975, "QRVD_20060614191254_68983359");
  // Six records spaced 616 bytes apart share one audio file; for k = 1 the .pcm field is at 65664
  // + 616 + 50 = 66330 and the .pek field is at 66591.
  for (size_t k = 1; k <= 6; ++k) both(65664 + 616 * k + 50, 65664 + 616 * k + 311, "QRVD_20060613113101_72739359");
  both(70026, 70287, "QRVD_20060614194639_71008421");
  return paths;
}

// The whole 261-byte field must lie inside the file before it is read. The std::string constructor
// stops at the first NUL, so the path must match exactly and every byte after it must be zero.
void ExpectPathsFor(const std::vector<uint8_t>& bytes, const std::string& folder) {
  for (const IntroPath& p : IntroPaths()) {
    ASSERT_LE(p.offset + 261, bytes.size());
    const std::string want = folder + "/" + p.file;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + p.offset)), want) << p.offset;
    for (size_t i = want.size(); i < 261; ++i) ASSERT_EQ(bytes[p.offset + i], 0) << p.offset;
  }
}

class IntroProjectTest : public ProjectTest {
 protected:
  // Sets the first-start expectation for the audio folder before Start, and fails the test at once
  // if Start fails.
  void StartFirstTime() {
    ExpectFirstStart(audio.Path());
    ASSERT_TRUE(Start());
  }
};

TEST_F(IntroProjectTest, AFirstStartOpensTheIntroWithItsAudioInTheProgramFolder) {
  StartFirstTime();
  const std::string folder = platform::ProgramFolder();
  EXPECT_EQ(app->projectPath, folder + "/Intro.qvk");
  EXPECT_EQ(seams.view.title, "Intro - Tessiro");
  EXPECT_EQ(app->modified, 0);
  ExpectPathsFor(ReadFile(folder + "/Intro.qvk"), folder);
  ASSERT_EQ(app->loopBank.GetCount(), 2);
  // Snippet counts for tracks 0 to 4. Tracks 5 to 23 of the 24 must be empty.
  const size_t counts[5] = {1, 6, 1, 8, 2};
  for (int t = 0; t < 24; ++t) {
    CAudioTrack* track = nullptr;
    ASSERT_EQ(app->project.FindTrack(t, &track), 1);
    EXPECT_EQ(track->Snippets().GetCount(), t < 5 ? counts[t] : 0u) << t;
  }
  CAudioTrack* pad = nullptr;
  ASSERT_EQ(app->project.FindTrack(0, &pad), 1);
  // The cast assumes the first snippet on track 0 is an extended snippet.
  auto* snippet = static_cast<CAudioSnippetExtended*>(pad->Snippets().Snippets()[0].get());
  EXPECT_EQ(snippet->Segment()->GetPcmFileName(), folder + "/QRVD_20060614191254_68983359.pcm");
  std::shared_ptr<CAudioLoop> drums;
  ASSERT_EQ(app->loopBank.FindLoop(0, &drums), 1);
  EXPECT_TRUE(drums->IsInMemory());
  // Twenty seconds at 44100 frames per second, the same length TheIntroIsMusicFromStartToEnd
  // renders.
  EXPECT_EQ(app->project.projectEnd, 20u * 44100);
  // The next start is no first start: a new project, no intro.
  Stop();
  // The second Start runs without ExpectFirstStart, so no intro is opened.
  ASSERT_TRUE(Start());
  EXPECT_TRUE(app->projectPath.empty());
}

TEST_F(IntroProjectTest, TheIntroIsMusicFromStartToEnd) {
  StartFirstTime();
  // The mix is interleaved stereo, so each second holds 88200 samples.
  const std::vector<int16_t> mix = RenderMix(20 * 44100);
  int peak = 0;
  for (int second = 0; second < 20; ++second) {
    double energy = 0;
    // Second 3, for example, covers samples 264600 to 352799.
    for (uint32_t i = second * 44100 * 2; i < (second + 1) * 44100u * 2; ++i) {
      energy += static_cast<double>(mix[i]) * mix[i];
      peak = std::max(peak, std::abs(static_cast<int>(mix[i])));
    }
    const double rms = std::sqrt(energy / (44100 * 2));
    // Full until the last bar; the ending chord then rings out.
    EXPECT_GT(rms, second < 17 ? 1000.0 : 300.0) << "second " << second;
  }
  EXPECT_LT(peak, 32767);  // never clipped
  // It rings out to silence at its end.
  for (size_t i = mix.size() - 2000; i < mix.size(); ++i) ASSERT_LT(std::abs(static_cast<int>(mix[i])), 200) << i;
}

// The replace hook lets a write through only when its temporary lies outside the program folder.
// The intro must then go to qvk_data/intro under the audio folder, with its paths rewritten for
// that folder.
TEST_F(IntroProjectTest, AReadOnlyProgramFolderGetsTheIntroCopiedToTheUsersOwn) {
  const std::string folder = platform::ProgramFolder();
  SetReplaceFaultHookForTest([folder](const std::string& temporary) {
    return platform::FolderOfPath(temporary) != folder;  // the program folder cannot be written
  });
  StartFirstTime();
  // The hook is cleared right after the start so later file replacements are not affected.
  SetReplaceFaultHookForTest(nullptr);
  const std::string own = audio / "qvk_data/intro";
  EXPECT_EQ(app->projectPath, own + "/Intro.qvk");
  ExpectPathsFor(ReadFile(own + "/Intro.qvk"), own);
  EXPECT_TRUE(platform::FileExists(own + "/QRVD_20060614194639_71008421.pek"));
  EXPECT_EQ(seams.view.title, "Intro - Tessiro");
  EXPECT_EQ(app->loopBank.GetCount(), 2);
}

TEST_F(IntroProjectTest, APathTooLongForItsFieldIsReportedAndTheAudioStillFound) {
  const char* home = std::getenv("TESSIRO_HOME");
  ASSERT_NE(home, nullptr);
  const std::string saved = home;
  // A 240-character folder name makes deep + "/QRVD_..." longer than the 261-byte field, so the
  // path cannot be written.
  const std::string deep = audio / std::string(240, 'h');
  setenv("TESSIRO_HOME", deep.c_str(), 1);
  StartFirstTime();
  // TESSIRO_HOME is restored as soon as the start has read it, so later tests see the original
  // value.
  setenv("TESSIRO_HOME", saved.c_str(), 1);
  const std::vector<RecordedReport> reports = Reports().Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report.title, "pro");
  // rfind with position 0 acts as a prefix check. The message must begin with the full deep path
  // and the start of an audio file name.
  EXPECT_EQ(reports[0].report.message.rfind("Intro audio path too long: " + deep + "/QRVD_", 0), 0u);
  EXPECT_EQ(app->projectPath, deep + "/Intro.qvk");
  // Found by its name beside the project: no audio is missing.
  CAudioTrack* pad = nullptr;
  ASSERT_EQ(app->project.FindTrack(0, &pad), 1);
  auto* snippet = static_cast<CAudioSnippetExtended*>(pad->Snippets().Snippets()[0].get());
  EXPECT_EQ(snippet->Segment()->GetPcmFileName(), deep + "/QRVD_20060614191254_68983359.pcm");
  Stop();
  // Removes the qvk.cfg left in the deep folder after Stop.
  std::remove((deep + "/qvk.cfg").c_str());
}

}  // namespace
}  // namespace tessiro::test
