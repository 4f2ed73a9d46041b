// Undo and Redo of one edit of ten minutes of stereo audio, as the Edit menu
// runs them: the history's step, the editor's follow-up and the views told.
// Neither copies audio, so each should take well under 50 ms whatever the
// length. Each case reports the median and the worst of its iterations, and
// fails when a step does not show the audio of its side.
//
//   editor_bench [--benchmark_repetitions=N]
//     TESSIRO_BENCH_FOLDER=folder   where the audio goes (default: the system's temporary folder)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "AudioSnippetExtended.h"
#include "Folders.h"
#include "ScriptedUi.h"
#include "pro.h"
#include "requests/EditRequests.h"
#include "../CheckedMain.h"

namespace {

// Builds one shared app on the first call to Setup, then each case writes a fresh ten-minute
// stereo segment into the app's temp folder, runs one edit on it through the app, and hands the
// pre-edit segment to UndoThenRedo. The checks compare segment pointers, not samples: undo must
// put back the very object that was there before the edit, and redo the one the edit made. Each
// iteration's redo restores the state that the next iteration's undo starts from. main reuses the
// same Bench after the benchmarks to drop the app and delete the folder. kFrames is 600 s at 44100
// Hz, 26,460,000 frames.
constexpr uint32_t kFrames = 44100 * 600;

struct Bench {
  std::filesystem::path folder;
  tessiro::test::ScriptedServices seams;
  std::unique_ptr<CProApp> app;
};

Bench& Setup() {
  // The static pointer is filled once on the first call; the Bench is never deleted, and main only
  // resets its app.
  static Bench* bench = [] {
    const char* base = std::getenv("TESSIRO_BENCH_FOLDER");
    auto* b = new Bench;
    b->folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("editor-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(b->folder / "temp");
    ::setenv("TESSIRO_HOME", b->folder.c_str(), 1);
    b->app = std::make_unique<CProApp>(b->seams.Services());
    b->app->tempFolder = (b->folder / "temp").string();
    b->app->project.CreateTracks(CAudioSnippetList::kModeProject, CAudioTrack::kTypeExtended,
                                 CAudioTrackList::kProjectTracks);
    return b;
  }();
  return *bench;
}

std::shared_ptr<CAudioSegment> TenMinutesStereo(const std::string& folder) {
  auto segment = std::make_shared<CAudioSegment>(folder);
  segment->SetFormat(AudioQuality{44100, 2, 16});
  segment->Open(1);
  std::vector<int16_t> block(2 * 65536);
  for (uint32_t done = 0; done < kFrames;) {
    const uint32_t n = std::min<uint32_t>(65536, kFrames - done);
    // Both channels carry the same ramp, frame index modulo 30000, so values stay in 0..29999;
    // frame 30001 holds 1.
    for (uint32_t i = 0; i < n; ++i) block[2 * i] = block[2 * i + 1] = static_cast<int16_t>((done + i) % 30000);
    uint32_t written = 0;
    segment->Write(block.data(), n, &written);
    done += n;
  }
  segment->Close();
  // Length and view span are set to all kFrames after Close.
  segment->length = kFrames;
  segment->viewEnd = segment->viewWidth = kFrames;
  return segment;
}

// Sorts in place; with 50 iterations the median is element 25, the upper middle. It writes fixed
// keys, so a caller reporting two series must copy them between calls.
void Report(benchmark::State& state, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
}

// Times OnUndo and OnRedo of the edit the editor's content just had; checks
// each shows the segment of its side.
void UndoThenRedo(benchmark::State& state, const std::shared_ptr<CAudioSegment>& before) {
  CProApp& app = *Setup().app;
  const std::shared_ptr<CAudioSegment> after = app.GetEditorSegment();
  // An edit that made no new segment would leave the editor on the same pointer, so timing its
  // undo would measure nothing.
  if (!after || after == before) {
    state.SkipWithError("the edit did not run");
    return;
  }
  std::vector<double> undo, redo;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const int undone = app.OnUndo();
    auto t1 = std::chrono::steady_clock::now();
    // Checked before OnRedo, which replaces the editor's segment again.
    const bool undoShows = app.GetEditorSegment() == before;
    const int redone = app.OnRedo();
    auto t2 = std::chrono::steady_clock::now();
    if (undone != status::kDone || redone != status::kDone || !undoShows || app.GetEditorSegment() != after) {
      state.SkipWithError("a step did not show its side's audio");
      return;
    }
    undo.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    redo.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    // With UseManualTime this is the reported time: undo plus redo. The check between them falls
    // inside the redo span.
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  Report(state, undo);
  // The second Report call overwrites median_ms and worst_ms, so the undo figures are copied out
  // first.
  state.counters["undo_median_ms"] = state.counters["median_ms"];
  state.counters["undo_worst_ms"] = state.counters["worst_ms"];
  Report(state, redo);
  state.counters["redo_median_ms"] = state.counters["median_ms"];
  state.counters["redo_worst_ms"] = state.counters["worst_ms"];
  state.counters.erase("median_ms");
  state.counters.erase("worst_ms");
}

void BM_UndoRedoIndependentDelete(benchmark::State& state) {
  CProApp& app = *Setup().app;
  std::shared_ptr<CAudioSegment> before = TenMinutesStereo(app.tempFolder);
  app.SetEditorIndependentAudio(before);
  // Highlights the second minute: frames 2,646,000 to 5,292,000, a size of 2,646,000.
  before->trackerStart = 44100 * 60;
  before->trackerEnd = 44100 * 120;
  before->trackerSize = 44100 * 60;
  app.OnDeleteHighlighted();
  UndoThenRedo(state, before);
}
BENCHMARK(BM_UndoRedoIndependentDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_UndoRedoSnippetVolume(benchmark::State& state) {
  CProApp& app = *Setup().app;
  std::shared_ptr<CAudioSegment> before = TenMinutesStereo(app.tempFolder);
  auto snippet = std::make_shared<CAudioSnippetExtended>(before);
  snippet->tempo = app.project.tempo;
  snippet->SetTempo(app.project.tempo);
  app.project.AddSnippetToTrack(snippet, 0);
  app.SetEditorSnippet(snippet, 0);
  OperationDialogValues half;
  half.level1Left = half.level1Right = 0.5f;
  // The scripted UI answers the volume dialog with 0.5 on both channels, so the tool runs without
  // a person.
  Setup().seams.ui.ExpectRequest<VolumeDialogRequest>(half);
  app.OnEditorTool(32874);
  UndoThenRedo(state, before);
}
BENCHMARK(BM_UndoRedoSnippetVolume)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  const int failed = bench::RunCheckedBenchmarks(&argc, argv);
  Bench& bench = Setup();
  // The app is released first, so the folder is removed only after the app that used it is gone.
  bench.app.reset();
  std::error_code ignored;
  std::filesystem::remove_all(bench.folder, ignored);
  return failed;
}
