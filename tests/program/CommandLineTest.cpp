/*
 * Checks three parts of the program's start-up outside any window: ParseCommandLine turning
 * arguments into a CommandLine, AnswerWithoutDisplay giving the help or version text from a
 * main-style argc/argv, and the file chooser's filter and extension helpers. Each test walks a
 * table of cases and labels every failure with the input that caused it.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "QtUserInterface.h"

namespace {

TEST(CommandLine, TakesOneProjectAndTheProgramsOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::string project, screenshot, error;
    // The flags default to false, so rows that stop after the error text leave all three off.
    bool help = false, version = false, timing = false;
  };
  // Per these rows, "--" ends the options, so "-odd.qvk" is the project; a second project keeps
  // the first and names the extra one in the error.
  const Case cases[] = {
      {{}, "", "", ""},
      {{"song.qvk"}, "song.qvk", "", ""},
      {{"--help"}, "", "", "", true},
      {{"-h", "song.qvk"}, "song.qvk", "", "", true},
      {{"--version"}, "", "", "", false, true},
      {{"--screenshot", "a.png", "x.mix"}, "x.mix", "a.png", ""},
      {{"--screenshot=b.png"}, "", "b.png", ""},
      {{"--print-startup-time"}, "", "", "", false, false, true},
      {{"--", "-odd.qvk"}, "-odd.qvk", "", ""},
      {{"--screenshot"}, "", "", "--screenshot needs a file name"},
      {{"--frobnicate"}, "", "", "unknown option --frobnicate"},
      {{"a.qvk", "b.qvk"}, "a.qvk", "", "only one project can be opened: b.qvk"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(line.projectPath, c.project) << what;
    EXPECT_EQ(line.screenshotPath, c.screenshot) << what;
    EXPECT_EQ(line.error, c.error) << what;
    EXPECT_EQ(line.help, c.help) << what;
    EXPECT_EQ(line.version, c.version) << what;
    EXPECT_EQ(line.printStartupTime, c.timing) << what;
  }
}

TEST(CommandLine, HelpAndVersionAreAnsweredBeforeAnythingElseIsParsed) {
  const std::string usage = UsageText(), version = "Tessiro Version 1.6.3\n";
  ASSERT_NE(usage.find("Usage: tessiro"), std::string::npos);
  const struct {
    std::vector<std::string> arguments;
    std::string answer;
  } cases[] = {
      {{"--help"}, usage},
      {{"song.qvk", "-h"}, usage},
      {{"--version"}, version},
      {{"-platform", "xcb", "--version", "--help"}, version},  // Qt's options not parsed yet: the first wins
      {{"--frobnicate", "--version"}, version},
      {{"--", "--help"}, ""},
      {{"song.qvk"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // The program name goes in front as argv[0], as main would receive it; the argv pointers come
    // from data() of these owned strings, so owned must outlive the call.
    std::vector<std::string> owned = c.arguments;
    owned.insert(owned.begin(), "tessiro");
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    EXPECT_EQ(AnswerWithoutDisplay(static_cast<int>(argv.size()), argv.data()), c.answer)
        << (c.arguments.empty() ? "(none)" : c.arguments.back());
  }
}

TEST(FileChooser, FiltersAndExtensionsAsQtWantsThem) {
  const std::pair<const char*, const char*> filters[] = {
      {"Orvane Project Files (*.qvk; *.mix)", "Orvane Project Files (*.qvk *.mix)"},
      {"Wave Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3||", "Wave Files (*.wav);;MP3 Files (*.mp3)"},
      {"Audio|*.wav;*.mp3|", "Audio (*.wav *.mp3)"},
      {"", ""},
  };
  // Per these rows, "|"-separated label/pattern pairs become ";;"-joined Qt filters, and ";"
  // between patterns becomes a space.
  for (const auto& [given, qt] : filters) EXPECT_EQ(QtFileFilter(given).toStdString(), qt) << given;
  EXPECT_EQ(WithDefaultExtension("/a/song", "qvk"), "/a/song.qvk");
  // An extension already present, in any letter case, is not added again.
  EXPECT_EQ(WithDefaultExtension("/a/song.QVK", "qvk"), "/a/song.QVK");
  // A dot in a folder name does not count as the file's extension.
  EXPECT_EQ(WithDefaultExtension("/a.b/song", "wav"), "/a.b/song.wav");
  EXPECT_EQ(WithDefaultExtension("/a/song", ""), "/a/song");
}

}  // namespace
