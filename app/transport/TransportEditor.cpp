// The transport of the Audio Editor and the Loop Bank: the editor's play,
// loop play, stop, rewind and fast-forward, recording into the editor, the
// Loop Bank preview, the commands by view, input monitoring and the stop of
// everything when the main window closes.
#include <cmath>

#include "transport/DeviceCallbacks.h"
#include "Generic.h"
#include "pro.h"

namespace {
// Runs the transport for the Audio Editor and the Loop Bank, and drives recording into the editor
// and input monitoring. Each start command checks the playing and recording flags, the view and
// the editor source, readies the output and ends any monitoring. It then opens or seeks the audio,
// sets the mix position and flags, installs the output and end-of-audio callbacks, records
// runKind_ and starts the device. The stop commands act only when runKind_ names their own run:
// they stop the device first and then close what the start opened. The by-view commands send Play,
// Stop, Record, Rewind and Fast-forward to the track, editor or Loop Bank handler that matches the
// current view mode.
constexpr const char* kSource = "pro";
// Each kLine value goes to ReportError as its second argument, alongside kSource, so every failing
// check reports a number of its own.
constexpr int kLineEditorPlayNoView = 3909;
constexpr int kLineEditorPlayNoSegment = 3922;
constexpr int kLineEditorPlayNoSnippet = 3960;
constexpr int kLineEditorPlayRatioZero = 3971;
constexpr int kLineEditorPlayOpen = 4006;
constexpr int kLineEditorLoopNoView = 4200;
constexpr int kLineEditorLoopNoSegment = 4218;
constexpr int kLineEditorLoopOpen = 4253;
constexpr int kLineEditorStopNoView = 4388;
constexpr int kLineEditorStopNoSegment = 4420;
constexpr int kLineRewindNoView = 3689;
constexpr int kLineRewindNoSegment = 3696;
constexpr int kLineFastForwardNoView = 3722;
constexpr int kLineFastForwardNoSegment = 3729;
constexpr int kLinePreviewNoLoop = 4452;
constexpr int kLinePreviewNoSegment = 4460;
constexpr int kLinePreviewOpen = 4467;
constexpr int kLinePreviewStopNoView = 4540;
constexpr int kLinePreviewStopNoLoop = 4553;
constexpr int kLineEditorRecordSegment = 16046;
constexpr int kLineFinishEditorNoView = 16073;
constexpr int kLineFinishEditorNoSegment = 16080;
constexpr int kLineFinishEditorNoOperation = 16100;
constexpr int kLineCancelEditorNoView = 16142;
constexpr int kLineByViewPlay = 20573;
constexpr int kLineByViewStop = 20616;
constexpr int kLineByViewRecord = 20652;
constexpr int kLineByViewRewind = 20491;
constexpr int kLineByViewFastForward = 20508;
// Passed as the message when the editor snippet's ratio is zero, the divisor in the project
// position formula below.
constexpr const char* kDivideByZero = "Divide By Zero Violation";

constexpr const char* kNothingToPlayText = "No audio exists to play.";
constexpr const char* kNoEditorAudioText = "No audio currently exists.";
constexpr const char* kAtEditorEndText =
    "Tracking bar is currently at the end of the audio segment.\nPress \"Rewind\" to reset to the beginning of the "
    "audio segment.";
constexpr const char* kLoopWithProjectText =
    "Sorry, cannot play extended audio snippet with \"project settings on\" in loop mode.";
constexpr const char* kLoopTooShortText = "Sorry, section of audio is too short to play in loop mode.";
constexpr const char* kNothingToRewindText = "No audio exists to rewind";
constexpr const char* kNothingToFastForwardText = "No audio exists to fast-foward";
// The recorders keep their time by the output's clock: without one they take nothing.
constexpr const char* kRecordNeedsOutputText = "Recording needs an open audio output device, and none is open.";

// Channels from kFirstInputChannel to kLastMonitorChannel map to physical inputs by subtraction,
// so channel 25 gives input 0 and channel 27 gives input 2.
constexpr int16_t kFirstInputChannel = 25;
constexpr int16_t kLastMonitorChannel = 56;

// The editor plays [tracker start, tracker end), or to the end of the audio
// when nothing is highlighted.
uint32_t RegionEnd(const CAudioSegment& segment) {
  // An equal start and end means no highlight. With length 5000, start 100 and end 100 give 5000,
  // while start 100 and end 800 give 800.
  return segment.trackerEnd == segment.trackerStart ? segment.length : segment.trackerEnd;
}

// The format is fixed at 44100 Hz and 16 bits, with only the channel count taken from the caller.
// Recording applies it to the new segment before opening it for writing.
AudioQuality Format(uint16_t channels) {
  AudioQuality format;
  format.samplesPerSecond = 44100;
  format.channels = channels;
  format.bitsPerSample = 16;
  return format;
}

}  // namespace

// ---- Audio Editor playback ---------------------------------------------------------

CAudioSegment* CProApp::EditorSegmentToPlay(bool loop, int noViewLine, int noSegmentLine) {
  // The checks run in a fixed order, and each failure either reports or informs before returning
  // null, so callers just return. The loop-with-project refusal comes before the empty-source
  // check, and a source of 0 counts as nothing.
  if (!services.view.HasView()) {
    ReportError(kSource, noViewLine, "");
    return nullptr;
  }
  if (loop && editorSource == EditorSourceSnippet && editorUsesProjectSettings) {
    services.ui.Inform(kLoopWithProjectText);
    return nullptr;
  }
  if (editorSource == EditorSourceNothing || editorSource == 0) {
    services.ui.Inform(kNothingToPlayText);
    return nullptr;
  }
  CAudioSegment* segment = editorSegment.get();
  if (!segment) {
    ReportError(kSource, noSegmentLine, "");
    return nullptr;
  }
  // Loop Play lets empty audio fall to the tracker's check, and its message.
  if (!loop && segment->length == 0) {
    services.ui.Inform(kNoEditorAudioText);
    return nullptr;
  }
  // A tracker at or past the end leaves nothing to play. For Loop Play of empty audio, a length of
  // 0 with a start of 0 lands here and shows the at-end message.
  if (segment->trackerStart >= segment->length) {
    services.ui.Inform(kAtEditorEndText);
    return nullptr;
  }
  return segment;
}

// This is the shared tail of both editor plays. It stores the region for the callbacks, with
// length end minus start, e.g. start 1000 and end 5000 give 4000. Both callbacks are installed and
// runKind_ is set before devices.Start, so the first buffers use them and OnStopPlayback
// recognises the run.
void CProApp::StartEditorRun(bool loop, uint32_t start, uint32_t end, PobixOutputCallback output) {
  editorPlayStart = start;
  editorPlayEnd = end;
  editorPlayLength = end - start;
  mixing = 1;
  services.view.StartEditorTracking(loop);
  if (services.view.IsLevelWindowShown()) services.view.RunLevelMeters();
  devices.UpdateOutputStereoCallback(output);
  devices.UpdateEndOfAudioCallback(&EditorEndOfAudioCallback);
  if (editorPlayUsesProject_) ResetEffectChains();
  runKind_ = RunKind::Editor;
  devices.Start(kPobixPlay);
}

void CProApp::OnEditorPlay() {
  // Play is ignored while anything plays or records, whereas Loop Play tests the mixing flag
  // instead of playing.
  if (playing.load() == 1 || recording.load() == 1) return;
  CAudioSegment* segment = EditorSegmentToPlay(false, kLineEditorPlayNoView, kLineEditorPlayNoSegment);
  if (!segment) return;
  // The output is readied before monitoring ends, so a missing output leaves monitoring as it was.
  if (!ReadyOutput()) return;
  EndMonitoringForRun();
  const uint32_t start = segment->trackerStart;
  const uint32_t end = RegionEnd(*segment);
  // Project-mode playback is chosen only for a snippet shown with project settings on. The same
  // flag later tells OnStopPlayback what to close.
  editorPlayUsesProject_ = editorSource == EditorSourceSnippet && editorUsesProjectSettings != 0;
  PobixOutputCallback output = &EditorOutputCallback;
  if (editorPlayUsesProject_) {
    if (!editorSnippet) {
      ReportError(kSource, kLineEditorPlayNoSnippet, "");
      return;
    }
    uint32_t position = 0;
    if (editorSnippet->ratio == 0.0f) {
      ReportError(kSource, kLineEditorPlayRatioZero, kDivideByZero);
    } else {
      ClampSnippetRatios();
      project.PreparePlayback();
      // This maps the editor frame into the project: start divided by ratio, plus the snippet
      // start. For example, start 2000, ratio 2.0 and snippet start 10000 give 11000. The
      // arithmetic is in float before truncation.
      position = static_cast<uint32_t>(static_cast<float>(start) / editorSnippet->ratio +
                                       static_cast<float>(editorSnippet->start));
    }
    mixPosition = position;
    output = &EditorProjectOutputCallback;
  } else {
    uint32_t at = 0;
    // Open(0) must return 1 and Seek must return 0. The read side opened here is the one
    // OnStopPlayback closes in the non-project case.
    if (segment->Open(0) != 1 || segment->Seek(start, &at) != 0) {
      ReportError(kSource, kLineEditorPlayOpen, "");
      return;
    }
    mixPosition = start;
  }
  playing = 1;
  project.playing = 1;
  StartEditorRun(false, start, end, output);
}

int CProApp::CheckLoopPlayLength(uint32_t start, uint32_t end) const {
  // Returns 1 only when the region holds at least one buffer. With bufferFrames 512, start 1000
  // and end 1400 give 400 frames and so 0. An end at or before the start also gives 0, so the
  // subtraction never wraps.
  return end > start && end - start >= static_cast<uint32_t>(bufferFrames) ? 1 : 0;
}

void CProApp::OnEditorPlayLoop() {
  // This guard tests mixing rather than playing, since any run sets mixing.
  if (mixing.load() == 1 || recording.load() == 1) return;
  CAudioSegment* segment = EditorSegmentToPlay(true, kLineEditorLoopNoView, kLineEditorLoopNoSegment);
  if (!segment) return;
  const uint32_t start = segment->trackerStart;
  const uint32_t end = RegionEnd(*segment);
  if (!CheckLoopPlayLength(start, end)) {
    services.ui.Inform(kLoopTooShortText);
    return;
  }
  if (!ReadyOutput()) return;
  EndMonitoringForRun();
  uint32_t at = 0;
  if (segment->Open(0) != 1 || segment->Seek(start, &at) != 0) {
    ReportError(kSource, kLineEditorLoopOpen, "");
    return;
  }
  // Loop play always reads the segment directly, so the stop path closes the segment's read handle
  // rather than resetting the project.
  editorPlayUsesProject_ = false;
  // project.playing is raised here only for a snippet source, even though the project mixer is not
  // used.
  if (editorSource == EditorSourceSnippet) project.playing = 1;
  playing = 1;
  mixPosition = start;
  StartEditorRun(true, start, end, &EditorLoopOutputCallback);
}

void CProApp::OnStopPlayback() {
  // Only a run started by the editor is stopped here; previews end in StopLoopPreview.
  if (mixing.load() != 1 || runKind_ != RunKind::Editor) return;
  mixing = 0;
  project.playing = 0;
  if (!services.view.HasView()) ReportError(kSource, kLineEditorStopNoView, "");
  services.view.StopEditorTracking();
  if (services.view.IsLevelWindowShown()) services.view.StopLevelMeters();
  // The device stops before the mixer is reset or the read handle is closed, so no further output
  // callback runs against what is being closed.
  StopDevice();
  // What was opened at the start is what is closed: the project's mixer, or
  // the segment's read side.
  if (editorPlayUsesProject_) {
    ResetEffectChains();
    project.ResetPlayback();
  } else if (editorSegment) {
    editorSegment->CloseReadHandle();
  } else {
    ReportError(kSource, kLineEditorStopNoSegment, "");
  }
  editorPlayUsesProject_ = false;
  playing = 0;
}

// Rewind and fast-forward share one body: an empty tracker at one end of the audio.
void CProApp::MoveEditorTrackerToEnd(bool toEnd) {
  // Both moves are refused while playback runs, because they rewrite the tracker that the run
  // reads.
  if (RefuseDuringPlayback()) return;
  if (editorSource == EditorSourceNothing || editorSource == 0) {
    services.ui.Inform(toEnd ? kNothingToFastForwardText : kNothingToRewindText);
    return;
  }
  if (!services.view.HasView()) {
    ReportError(kSource, toEnd ? kLineFastForwardNoView : kLineRewindNoView, "");
    return;
  }
  if (!editorSegment) {
    ReportError(kSource, toEnd ? kLineFastForwardNoSegment : kLineRewindNoSegment, "");
    return;
  }
  // Both tracker ends go to 0 or to the length. After fast-forward, trackerStart equals the
  // length, so the next Play shows the at-end message until a Rewind.
  editorSegment->trackerStart = editorSegment->trackerEnd = toEnd ? editorSegment->length : 0;
  editorSegment->trackerSize = 0;
  services.view.UpdateEditorTimes();
  services.view.RefreshCurrentView();
}

void CProApp::OnEditorRewind() { MoveEditorTrackerToEnd(false); }

void CProApp::OnEditorFastForward() { MoveEditorTrackerToEnd(true); }

// ---- Loop Bank preview ------------------------------------------------------------

void CProApp::PlayLoopPreview() {
  if (playing.load() == 1 || recording.load() == 1) return;
  std::shared_ptr<CAudioLoop> loop;
  const int number = loopBank.GetSelectedLoopNumber();
  // FindLoop must return 1 and also yield a non-null loop; either failure is reported the same
  // way.
  if (loopBank.FindLoop(number, &loop) != 1 || !loop) {
    ReportError(kSource, kLinePreviewNoLoop, "");
    return;
  }
  std::shared_ptr<CAudioSegment> segment;
  loop->GetSegment(&segment);
  if (!segment) {
    ReportError(kSource, kLinePreviewNoSegment, "");
    return;
  }
  if (!ReadyOutput()) return;
  EndMonitoringForRun();
  uint32_t at = 0;
  // The preview always starts from frame 0 of the loop's segment.
  if (segment->Open(0) != 1 || segment->Seek(0, &at) != 0) {
    ReportError(kSource, kLinePreviewOpen, "");
    return;
  }
  {
    // previewSegment is stored under previewLock, the same lock StopLoopPreview takes when it
    // takes the segment back.
    std::lock_guard<std::mutex> hold(previewLock);
    previewSegment = segment;
  }
  mixing = 1;
  playing = 1;
  mixPosition = 0;
  editorPlayStart = 0;
  devices.UpdateOutputStereoCallback(&PreviewOutputCallback);
  devices.UpdateEndOfAudioCallback(&PreviewEndOfAudioCallback);
  // The playhead is started only when the selected loop's row is visible in the view.
  if (services.view.IsLoopRowVisible(number)) services.view.StartLoopPlayhead();
  runKind_ = RunKind::Preview;
  devices.Start(kPobixPlay);
  if (services.view.IsLevelWindowShown()) services.view.RunLevelMeters();
}

void CProApp::StopLoopPreview() {
  // Only a preview run is stopped here, so an editor run or a recording is left alone.
  if (runKind_ != RunKind::Preview) return;
  playing = 0;
  mixing = 0;
  project.playing = 0;
  if (services.view.IsLevelWindowShown()) services.view.StopLevelMeters();
  // Not under the preview lock (see its declaration): the mixing flag is down
  // already, and the segment is let go under the lock once the player has stopped.
  StopDevice();
  if (!services.view.HasView()) ReportError(kSource, kLinePreviewStopNoView, "");
  services.view.StopLoopPlayhead();
  std::shared_ptr<CAudioSegment> segment;
  {
    std::lock_guard<std::mutex> hold(previewLock);
    // The segment is moved out under the lock, which leaves previewSegment empty. A second stop
    // would therefore find no segment.
    segment = std::move(previewSegment);
  }
  if (segment) {
    segment->CloseReadHandle();
  } else {
    ReportError(kSource, kLinePreviewStopNoLoop, "");
  }
  playing = 0;
  services.view.ResetLoopPlayButton();
}

// ---- Recording into the Audio Editor --------------------------------------------------

void CProApp::OpenRecordSegmentWindow() {
  // The window opens only when nothing plays or records and it is not already open. Recording also
  // refuses to start without an output.
  if (RefuseDuringPlayback() || recording.load() == 1 || recordSegmentWindow.open) return;
  if (!ReadyOutput(kRecordNeedsOutputText)) return;
  // Its input list shows the inputs there are now.
  RefreshDevices();
  // Any take left from an earlier window is dropped before the new window opens.
  recordSegments[0].reset();
  recordSegmentWindow.open = 1;
  services.view.OpenRecordSegmentWindow(recordSegmentWindow.channels);
}

void CProApp::StartEditorRecording(int32_t inputIndex, int16_t channels) {
  // Recording starts only from the open record window and while nothing plays or records.
  if (!recordSegmentWindow.open || playing.load() == 1 || recording.load() == 1) return;
  EndMonitoringForRun();  // the input is opened anew
  if (!ReadyOutput(kRecordNeedsOutputText) || !ReadyInputs({inputIndex})) return;
  recordSegmentWindow.inputIndex = inputIndex;
  // Any channel count other than 1 becomes stereo.
  recordSegmentWindow.channels = channels == 1 ? 1 : 2;
  auto segment = NewAudioSegment();
  segment->SetFormat(Format(static_cast<uint16_t>(recordSegmentWindow.channels)));
  segment->SetQuietWrites(true);  // a write that fails stops the recording with a message of its own
  if (segment->Open(1) != 1) {
    ReportError(kSource, kLineEditorRecordSegment, "");
    return;
  }
  // All inputs are removed so that only this one feeds the recorder. The segment is stored in
  // recordSegments[0] before the device starts, so the input callback has a target.
  devices.RemoveAllInputs();
  ClearInputFaults();
  StartKeptFrames();
  recordSegments[0] = std::move(segment);
  PobixInit init{};
  init.inputIndex = inputIndex;
  init.bitsPerSample = 16;
  init.samplesPerSecond = 44100;
  init.stereo = recordSegmentWindow.channels == 2 ? 1 : 0;
  // Slot 1 is the slot FinishEditorRecording reads back through GetOutputBytesWritten(1).
  init.recordSlot = 1;
  init.callback = &InputCallback;
  recording = 1;
  devices.AddInput(&init);
  devices.SetInputBufferInfo(static_cast<int16_t>(inputIndex), 2, kEditorRecordBufferBytes);
  devices.UpdateRecorderEndOfAudioCallback(&RecorderEndOfAudioCallback);
  devices.UpdateRecorderDropoutMessageCallback(&DropoutCallback);
  if (services.view.IsLevelWindowShown()) services.view.RunLevelMeters();
  runKind_ = RunKind::EditorRecording;
  devices.Start(kPobixRecord);
  services.view.StartRecordSegmentTimer();
}

void CProApp::FinishEditorRecording() {
  if (!services.view.HasView()) {
    ReportError(kSource, kLineFinishEditorNoView, "");
    return;
  }
  // When the view is missing this returns before the recording flag is checked, so the device
  // keeps running.
  if (recording.load() != 1) return;
  std::shared_ptr<CAudioSegment> segment = recordSegments[0];
  if (!segment) {
    ReportError(kSource, kLineFinishEditorNoSegment, "");
    return;
  }
  StopDevice();
  const uint32_t bytes = devices.GetOutputBytesWritten(1);
  // Bytes become frames at 2 bytes per sample, e.g. 88200 bytes in stereo give 22050 frames.
  NoteKeptFrames(bytes / (segment->GetChannels() * 2u));
  // A take with data goes through CloseTake, while an empty one is just closed. In both cases the
  // length is then set from the byte count.
  if (bytes > 0) {
    CloseTake(*segment);
  } else {
    segment->Close();
  }
  segment->SetLengthFromBytes(bytes);
  recordSegments[0].reset();
  // A take that caught nothing changes nothing: no empty audio, no undo step.
  if (segment->length > 0) {
    // The peak file is opened only when it already holds data.
    if (segment->GetPeakFile().KnownSize() > 0) segment->GetPeakFile().Open(0);
    segment->viewStart = 0;
    segment->viewEnd = segment->length;
    segment->viewWidth = segment->length;
    segment->tempo = project.tempo;
    // The undo record keeps the editor's previous content, whichever source it came from, together
    // with the new segment as the after state. Only then does the take become the editor's
    // independent audio and the project is marked modified.
    auto record = std::make_unique<COperation>(OperationEditorContent);
    if (!record) {
      ReportError(kSource, kLineFinishEditorNoOperation, "");
    } else {
      if (editorSource == EditorSourceSnippet) {
        record->editorBefore.snippet = editorSnippet;
        record->editorBefore.trackIndex = editorTrackIndex;
      } else if (editorSource == EditorSourceLoop) {
        record->editorBefore.loop = editorLoop;
      } else if (editorSource == EditorSourceIndependent) {
        record->editorBefore.segment = editorSegment;
      }
      record->editorAfter.segment = segment;
      undoList.Add(std::move(record));
      modified = 1;
      SetEditorIndependentAudio(segment);
    }
  }
  // The window closes and the inputs are removed whether or not anything was caught, and recording
  // clears last.
  recordSegmentWindow.open = 0;
  services.view.CloseRecordSegmentWindow();
  services.view.RefreshCurrentView();
  devices.RemoveAllInputs();
  recording = 0;
}

// Unlike Finish, Cancel deletes the take's files and adds nothing to the undo list. The device is
// stopped only if a recording was under way.
void CProApp::CancelEditorRecording() {
  if (!services.view.HasView()) {
    ReportError(kSource, kLineCancelEditorNoView, "");
    return;
  }
  if (recording.load() == 1) StopDevice();
  if (recordSegments[0]) {
    recordSegments[0]->DeleteFiles();
    recordSegments[0].reset();
  }
  recordSegmentWindow.open = 0;
  services.view.CloseRecordSegmentWindow();
  services.view.RefreshCurrentView();
  devices.RemoveAllInputs();
  recording = 0;
}

// ---- By view --------------------------------------------------------------------

void CProApp::RunByView(int line, void (CProApp::*track)(), void (CProApp::*editor)(),
                        void (CProApp::*loops)()) {
  if (!services.view.HasView()) {
    ReportError(kSource, line, "");
    return;
  }
  void (CProApp::*command)() = nullptr;
  switch (services.view.GetViewMode()) {
    case ViewModeTrack:
      command = track;
      break;
    case ViewModeEditor:
      command = editor;
      break;
    case ViewModeLoopBank:
      command = loops;
      break;
    default:
      break;
  }
  if (command) (this->*command)();
}

void CProApp::PressLoopByView(bool play) {
  // Play does nothing while already playing and Stop does nothing while not playing. An empty bank
  // ignores both.
  if (loopBank.GetCount() == 0 || (playing.load() == 1) == play) return;
  const int number = loopBank.GetSelectedLoopNumber();
  // A visible row is driven through its own button; otherwise the preview is started or stopped
  // directly.
  if (services.view.IsLoopRowVisible(number)) {
    services.view.PressLoopRowButton(number);
  } else if (play) {
    PlayLoopPreview();
  } else {
    StopLoopPreview();
  }
}

void CProApp::PlayLoopByView() { PressLoopByView(true); }
void CProApp::StopLoopByView() { PressLoopByView(false); }

void CProApp::OnPlayByView() {
  RunByView(kLineByViewPlay, &CProApp::OnPlayProject, &CProApp::OnEditorPlay, &CProApp::PlayLoopByView);
}

void CProApp::OnStopByView() {
  RunByView(kLineByViewStop, &CProApp::OnStopProject, &CProApp::OnStopPlayback, &CProApp::StopLoopByView);
}

void CProApp::OnRecordByView() {
  RunByView(kLineByViewRecord, &CProApp::OnRecordProject, &CProApp::OpenRecordSegmentWindow, nullptr);
}

void CProApp::OnRewindByView() {
  RunByView(kLineByViewRewind, &CProApp::OnRewindProject, &CProApp::OnEditorRewind, nullptr);
}

void CProApp::OnFastForwardByView() {
  RunByView(kLineByViewFastForward, &CProApp::OnFastForwardProject, &CProApp::OnEditorFastForward, nullptr);
}

// ---- Input monitoring and the close of the main window ------------------------------------

void CProApp::StartInputMonitoring(int16_t channel) {
  if (channel < kFirstInputChannel || channel > kLastMonitorChannel) return;
  // Monitoring shares the inputs with recording; while anything runs it waits.
  if (playing.load() == 1 || recording.load() == 1 || IsMonitoring()) return;
  if (!ReadyOutput(kRecordNeedsOutputText)) return;
  const int32_t physical = channel - kFirstInputChannel;
  // A channel past the physical input count is ignored without any message.
  if (physical >= devices.GetInputPhysicalDeviceCount()) return;
  devices.RemoveAllInputs();
  PobixInit init{};
  // The device index is three times the physical input, e.g. channel 26 gives physical input 1 and
  // index 3.
  init.inputIndex = physical * 3;
  init.bitsPerSample = 16;
  init.samplesPerSecond = 44100;
  init.stereo = 1;
  // Slot 0 keeps the monitored input apart from the recording slot 1 that FinishEditorRecording
  // reads.
  init.recordSlot = 0;
  init.callback = &InputCallback;
  devices.AddInput(&init);
  devices.SetInputBufferInfo(static_cast<int16_t>(init.inputIndex), 2, kMonitorBufferBytes);
  // monitoringInput_ stays set until StopInputMonitoring returns it to -1.
  monitoringInput_ = physical;
  runKind_ = RunKind::Monitor;
  devices.Start(kPobixMonitor);
}

void CProApp::StopInputMonitoring() {
  if (!IsMonitoring()) return;
  StopDevice();
  // The monitored input would otherwise keep one of its recorder's four places.
  devices.RemoveAllInputs();
  monitoringInput_ = -1;
}

void CProApp::StopAllForClose() {
  // Closing keeps a take under way, as the recording window's Stop would.
  if (runKind_ == RunKind::Monitor) {
    StopInputMonitoring();
  } else {
    StopRunKeepingTakes();
  }
  if (recordSegmentWindow.open) CancelEditorRecording();
}
