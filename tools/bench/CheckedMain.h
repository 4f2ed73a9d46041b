// Runs the benchmarks the command line chose, in the format it asked for, and
// answers 1 when any failed its own check of its output (SkipWithError): a
// script or a person that runs a benchmark then meets a wrong result as a
// failure, not as one more line of figures.
#pragma once

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

namespace bench {

template <class Base>
class CCountingReporter : public Base {
 public:
  using Base::Base;
  void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
    for (const auto& run : runs) failed_ += run.error_occurred ? 1 : 0;
    Base::ReportRuns(runs);
  }
  int Failed() const { return failed_; }

 private:
  int failed_ = 0;
};

// Initialises the library with the command line (the format and the console's
// options read from it first, as the library itself reads them), then runs.
inline int RunCheckedBenchmarks(int* argc, char** argv) {
  std::string_view format = "console";
  bool tabular = false;
  for (int i = 1; i < *argc; ++i) {
    const std::string_view argument = argv[i];
    constexpr std::string_view kFormat = "--benchmark_format=";
    if (argument.substr(0, kFormat.size()) == kFormat) format = argument.substr(kFormat.size());
    if (argument == "--benchmark_counters_tabular" || argument == "--benchmark_counters_tabular=true") tabular = true;
  }
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return 1;
  int failed = 0;
  if (format == "json") {
    CCountingReporter<benchmark::JSONReporter> reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    failed = reporter.Failed();
  } else if (format == "csv") {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    CCountingReporter<benchmark::CSVReporter> reporter;
#pragma GCC diagnostic pop
    benchmark::RunSpecifiedBenchmarks(&reporter);
    failed = reporter.Failed();
  } else {
    int options = isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
    if (tabular) options |= benchmark::ConsoleReporter::OO_Tabular;
    CCountingReporter<benchmark::ConsoleReporter> reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    failed = reporter.Failed();
  }
  benchmark::Shutdown();
  return failed > 0 ? 1 : 0;
}

}  // namespace bench
