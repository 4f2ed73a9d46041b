// tessiro: the program.
#include <QApplication>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "CommandLine.h"
#include "Program.h"
#include "frame/MainFrame.h"

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  // Before QApplication, which aborts when there is no display.
  if (const std::string answer = AnswerWithoutDisplay(argc, argv); !answer.empty()) {
    std::fputs(answer.c_str(), stdout);
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tessiro"));
  QApplication::setDesktopFileName(QStringLiteral("tessiro"));
  SetProgramFont();

  std::vector<std::string> arguments;
  const QStringList given = QApplication::arguments();
  // Index 0 is the program's name and is skipped.
  for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(given[i].toStdString());
  const CommandLine line = ParseCommandLine(arguments);
  if (!line.error.empty()) {
    // A refused line exits with 2, printing the reason and then the usage text.
    std::fprintf(stderr, "tessiro: %s\n\n%s", line.error.c_str(), UsageText().c_str());
    return 2;
  }

  CProgram::Options options;
  options.reportsOnScreen = true;
  if (!line.projectPath.empty()) {
    // Made absolute now, so the project path no longer depends on which folder is current later
    // on.
    options.projectPath = QFileInfo(QString::fromStdString(line.projectPath)).absoluteFilePath().toStdString();
  }
  CProgram program(options);
  // Runs when the main window is first painted. program and line are captured by reference and
  // both live until main returns.
  program.SetFirstPaintHandler([&program, &line, started] {
    if (line.printStartupTime) {
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      timespec now, busy;
      clock_gettime(CLOCK_REALTIME, &now);
      // The CPU time this thread has used so far, printed as the "busy" share of the start-up
      // time.
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &busy);
      std::fprintf(stderr, "tessiro: main window painted %.1f ms after start (at %lld.%09ld), %.1f ms of it busy\n",
                   ms, static_cast<long long>(now.tv_sec), now.tv_nsec, busy.tv_sec * 1e3 + busy.tv_nsec / 1e6);
    }
    if (!line.screenshotPath.empty()) {
      if (!SaveScreenshot(program.Frame(), line.screenshotPath)) {
        std::fprintf(stderr, "tessiro: could not save the screenshot %s\n", line.screenshotPath.c_str());
      }
    }
  });
  // A failed start exits with 1; otherwise the exit code is the one the event loop returns.
  if (!program.Start()) return 1;
  return program.Run();
}
