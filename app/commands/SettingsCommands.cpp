// The settings commands: Project Settings, Application Settings, Color
// Settings, Metronome Settings and a track's properties. Each asks its dialog and applies what the
// answer changed; nothing runs while audio plays.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AudioFolder.h"
#include "Folders.h"
#include "Generic.h"
#include "ReportErrorDll.h"
#include "pro.h"
#include "requests/SettingsRequests.h"

namespace {

constexpr const char* kSource = "pro";
constexpr int kLineSettingsNoView = 4682;
constexpr int kLineProjectSettingsNoView = 16503;
constexpr int kLineColorSettingsNoView = 19774;
constexpr int kLineTrackPropertiesNoView = 1875;
constexpr const char* kTrackPropertiesSource = "AudioTrackPropertiesDialog";
constexpr int kLineNoTrack = 100;

constexpr const char* kOutputKeptText =
    "The chosen output device could not be opened with these settings.  The previous output is kept.";
constexpr uint32_t kFramesPerSecond = 44100;
// Extra frames an effect chain's input buffer gets beyond the output block size.
constexpr uint32_t kChainInputSpare = 16384;
// Pitch answers from the dialogs are clamped to plus or minus this many.
constexpr float kMaxPitch = 12.0f;

// The metronome's pattern for a time signature: accent every 4th beat, every 3rd, none.
int32_t PatternOf(int32_t timeSignature) { return timeSignature == 0 ? 1 : (timeSignature == 1 ? 2 : 0); }

// The colours shown everywhere at once, and kept for the next run.
void ApplyColorSettings(CProApp& app, const ColorSettingsRequest::Result& colors) {
  // Each track's colours go both to the live project and to the configuration, so the next run
  // starts with them.
  for (int t = 0; t < ColorSettingsRequest::kTracks; ++t) {
    app.project.SetTrackColors(t, colors.trackColors[t]);
    app.config.colorSets[t] = colors.trackColors[t];
  }
  for (int n = 0; n < ColorSettingsRequest::kLoops; ++n) {
    app.config.colorSets[ProConfig::kFirstLoopColorSet + n] = colors.loopColors[n];
    std::shared_ptr<CAudioLoop> loop;
    // Only a loop number the bank holds gets new colours; the stored set for that number changes
    // either way.
    if (app.loopBank.FindLoop(n, &loop) == 1) app.loopBank.SetLoopColors(n, colors.loopColors[n]);
  }
  app.config.colorSets[ProConfig::kIndependentColorSet] = colors.editorColors;
  // The live flag and the stored one are the same choice.
  app.useTrackColors = app.config.useTrackColors = colors.useTrackColors != 0;
  // Redraws the Audio Editor in whichever set its current content uses, which may be one just
  // changed above.
  app.ApplyEditorColorSet();
  app.services.view.RefreshCurrentView();
}

}  // namespace

// Fills the dialog from the project and its tags, then applies each field that came back finite
// and different. The project is marked modified only when something really changed.
int CProApp::OnProjectSettings() {
  if (RefuseDuringPlayback()) return status::kFaultReported;
  ProjectSettingsRequest request;
  request.title = projectTags.title;
  request.artist = projectTags.artist;
  request.album = projectTags.album;
  request.year = projectTags.year;
  request.description = projectTags.description;
  request.genre = projectTags.genre;
  request.masterGainLeft = project.masterLeftGain;
  request.masterGainRight = project.masterRightGain;
  request.pitch = project.globalPitch;
  request.tempo = project.tempo;
  request.timeSignature = project.beatsPerBarChoice;
  request.lock = projectSettingsChoices.lock;
  request.units = projectSettingsChoices.units;
  request.pitchUnits = projectSettingsChoices.pitchUnits;
  const std::optional<ProjectSettingsRequest::Result> answer = services.ui.Request(request);
  if (!answer) return status::kCancelled;
  // Kept even when nothing else changes, so the next request shows the lock and units as the user
  // left them.
  projectSettingsChoices = {answer->lock, answer->units, answer->pitchUnits};

  bool changed = false;
  // A NaN or infinite answer leaves that gain as it is.
  if (std::isfinite(answer->masterGainLeft) && answer->masterGainLeft != project.masterLeftGain) {
    project.masterLeftGain = answer->masterGainLeft;
    changed = true;
  }
  if (std::isfinite(answer->masterGainRight) && answer->masterGainRight != project.masterRightGain) {
    project.masterRightGain = answer->masterGainRight;
    changed = true;
  }
  if (std::isfinite(answer->pitch) && answer->pitch != project.globalPitch) {
    // An answer of 15 is stored as 12, and the view shows the stored value, not the answer.
    project.globalPitch = std::clamp(answer->pitch, -kMaxPitch, kMaxPitch);
    services.view.SetPitchText(project.globalPitch);
    changed = true;
  }
  if (std::isfinite(answer->tempo) && answer->tempo != project.tempo) {
    // Through the tempo's own road, which keeps the project within 90 minutes.
    const float before = project.tempo;
    SetProjectTempo(answer->tempo);
    services.view.SetEditorProjectTempo(project.tempo);
    // SetProjectTempo may hold the tempo back, so modified follows the stored tempo and not the
    // answer.
    changed = changed || project.tempo != before;
  }
  // Only 0 and 1 pass as they are; an answer of 5 becomes 2, and PatternOf(2) gives 0.
  const int32_t timeSignature = answer->timeSignature == 0 || answer->timeSignature == 1 ? answer->timeSignature : 2;
  if (timeSignature != project.beatsPerBarChoice) {
    project.beatsPerBarChoice = timeSignature;
    metronome.parameters.pattern = PatternOf(timeSignature);
    changed = true;
  }
  ProjectTags tags = projectTags;
  tags.title = answer->title;
  tags.artist = answer->artist;
  tags.album = answer->album;
  tags.year = answer->year;
  tags.description = answer->description;
  // An out-of-range genre keeps the old one, while the text tags take the answer as it stands.
  if (answer->genre >= 0 && answer->genre < ProjectSettingsRequest::kGenres) tags.genre = static_cast<uint8_t>(answer->genre);
  // The tags compare as a whole, so any one changed field marks the project modified.
  if (!(tags == projectTags)) {
    projectTags = tags;
    changed = true;
  }
  if (changed) modified = 1;
  // Without a view the changes above stay applied and only the relayout and redraw are skipped.
  if (!services.view.HasView()) {
    ReportError(kSource, kLineProjectSettingsNoView, "");
    return status::kFaultReported;
  }
  services.view.Relayout();
  services.view.RefreshTrackView();
  if (services.view.IsToolWindowShown(ui::ToolWindow::Levels)) services.view.RefreshToolWindow(ui::ToolWindow::Levels);
  return status::kDone;
}

// Refreshes the device list before filling the request, so the dialog lists the devices present
// now. The answer is applied in this order: quality, editor and display flags, undo depth, the
// time readouts, the tail, snap, the output, and last the audio folder. A missing view returns
// after the undo settings, before the rest.
int CProApp::OnApplicationSettings() {
  if (RefuseDuringPlayback()) return status::kFaultReported;
  AppSettingsRequest request;
  request.audioPath = audioFolder;
  RefreshDevices();
  request.outputDevices = OutputDeviceNames();
  request.outputDevice = outputDevice;
  // The dialog numbers the time display 1 for standard and 2 for anything else; the answer maps 1
  // back to standard and any other value to tempo.
  request.timeDisplay = project.timeDisplay == TimeDisplayStandard ? 1 : 2;
  request.snapToGrid = config.snapToGrid;
  request.followWaveform = followWaveform;
  request.editorUsesProjectSettings = editorUsesProjectSettings;
  request.qualityLevel = qualityLevel;
  request.bufferFrames = bufferFrames;
  request.extendPlaybackSeconds = static_cast<int32_t>(project.tailSeconds);
  request.unlimitedUndo = unlimitedUndo;
  request.undoLevels = undoLevels;
  const std::optional<AppSettingsRequest::Result> answer = services.ui.Request(request);
  if (!answer) return status::kCancelled;

  ApplyQualityPreset(answer->qualityLevel);
  // Read back after ApplyQualityPreset, so the configuration holds the level the preset took and
  // not the raw answer.
  config.qualityLevel = qualityLevel;
  editorUsesProjectSettings = config.editorUsesProjectSettings = answer->editorUsesProjectSettings != 0;
  followWaveform = config.followWaveform = answer->followWaveform != 0;
  project.timeDisplay = config.timeDisplay = answer->timeDisplay == 1 ? TimeDisplayStandard : TimeDisplayTempo;
  unlimitedUndo = answer->unlimitedUndo != 0;
  // Undo depth is clamped to 0 through 20 levels.
  undoLevels = std::clamp(answer->undoLevels, 0, 20);
  if (!services.view.HasView()) {
    ReportError(kSource, kLineSettingsNoView, "");
    return status::kFaultReported;
  }
  // The position and length readouts exist only in the track view, so other views skip them.
  if (services.view.GetViewMode() == ViewModeTrack) {
    ShowPosition(playCursor);
    ShowLength(project.projectEnd);
  }
  // Tail seconds are clamped to 0 through 10 and stored as frames; for example, 3 seconds are kept
  // as 132300.
  const int32_t seconds = std::clamp(answer->extendPlaybackSeconds, 0, 10);
  project.SetTailSeconds(static_cast<uint32_t>(seconds));
  config.extendPlaybackFrames = seconds * static_cast<int32_t>(kFramesPerSecond);
  config.snapToGrid = answer->snapToGrid != 0;
  services.view.SetSnapToGrid(config.snapToGrid);

  // The buffer level, clamped to 1 through 8, counts units of kBufferUnitFrames; level 3 asks for
  // three units.
  ApplyOutputSettings(answer->outputDevice, std::clamp(answer->bufferLevel, 1, 8) * AppSettingsRequest::kBufferUnitFrames);

  // An empty or unchanged path skips the folder check and keeps the current folders.
  const bool folderKept = answer->audioPath.empty() || answer->audioPath == audioFolder;
  const FolderCheck folderCheck = folderKept ? FolderCheck::Accepted : CheckAudioFolder(answer->audioPath);
  if (folderCheck != FolderCheck::Accepted) {
    // The dialog takes only a usable folder; whatever else comes is refused here, the old one kept.
    services.ui.MessageBox(FolderRefusalText(answer->audioPath, folderCheck), ui::Icon::Error);
  } else if (!folderKept && config.SetAudioFolder(answer->audioPath)) {
    // The program's subfolders go under it.
    audioFolder = answer->audioPath;
    // The temporary and data folders follow the new audio folder only when the configuration
    // accepted it.
    tempFolder = audioFolder + "/qvk_temp";
    dataFolder = audioFolder + "/qvk_data";
    platform::CreateFolder(tempFolder);
    platform::CreateFolder(dataFolder);
  }
  services.view.RefreshAllViews();
  if (services.view.IsToolWindowShown(ui::ToolWindow::EditorTool)) services.view.RefreshToolWindow(ui::ToolWindow::EditorTool);
  // The logging flag is sent again from the configuration to both the recording window and the
  // devices.
  recordingWindow.logging = config.internalLogging;
  devices.SetInternalLogging(config.internalLogging);
  return status::kDone;
}

// A device outside the present list counts as unchanged. Both values change before InitOutput
// reopens the output. If that reports a fault, the old device and frame count come back and the
// output is reopened with them.
void CProApp::ApplyOutputSettings(int32_t device, int32_t frames) {
  const bool deviceChanged = device != outputDevice &&
                             device >= 0 && device < devices.GetOutputDeviceCount();
  const bool framesChanged = frames != bufferFrames;
  // Same device and same frames leave the open output untouched.
  if (!deviceChanged && !framesChanged) return;
  const int32_t oldDevice = outputDevice, oldFrames = bufferFrames;
  if (deviceChanged) outputDevice = device;
  if (framesChanged) SetBufferFrames(frames);
  if (InitOutput() == status::kFaultReported) {
    // The previous output worked: it stays, and the settings with it.
    outputDevice = oldDevice;
    SetBufferFrames(oldFrames);
    InitOutput();
    services.ui.MessageBox(kOutputKeptText, ui::Icon::Error);
    return;
  }
  // Reached only when InitOutput reported no fault, so a refused choice never reaches the saved
  // settings.
  config.outputDevice = outputDevice;
  config.bufferFrames = bufferFrames;
}

// Resizes every present effect chain under the project lock, then the metronome's mix buffer at
// four times the frames. For example, 8192 frames give chain outputs of 8192, chain inputs of
// 24576 and a mix buffer of 32768.
void CProApp::SetBufferFrames(int32_t frames) {
  bufferFrames = frames;
  const auto output = static_cast<uint32_t>(frames);
  {
    // The player reads the chains under this lock, so no block is mixed while their sizes change.
    std::lock_guard<platform::CCriticalSection> hold(project.GetLock());
    for (auto& chain : effectChains) {
      if (!chain) continue;
      chain->UpdateBufferSizes(output, output + kChainInputSpare);
      chain->SetSizeOutputBufferSample(output);
    }
  }
  metronome.SetSizeMixBuffer(output * 4);
}

// The dialog gets an apply callback for live previews, so the model may change while it is open.
// Afterwards the answer, or on cancel the snapshot, is applied once more, so the model ends on one
// consistent set.
int CProApp::OnColorSettings() {
  if (RefuseDuringPlayback()) return status::kFaultReported;
  ColorSettingsRequest request;
  for (int t = 0; t < ColorSettingsRequest::kTracks; ++t) project.GetTrackColors(t, &request.trackColors[t]);
  for (int n = 0; n < ColorSettingsRequest::kLoops; ++n) {
    request.loopColors[n] = config.colorSets[ProConfig::kFirstLoopColorSet + n];
  }
  request.editorColors = config.colorSets[ProConfig::kIndependentColorSet];
  request.useTrackColors = config.useTrackColors;
  // Checked before the dialog opens, so no preview can run without a view.
  if (!services.view.HasView()) {
    ReportError(kSource, kLineColorSettingsNoView, "");
    return status::kFaultReported;
  }
  // The starting colours, which cancel restores.
  const ColorSettingsRequest::Result before{request.trackColors, request.loopColors, request.editorColors,
                                            request.useTrackColors};
  request.apply = [this](const ColorSettingsRequest::Result& colors) { ApplyColorSettings(*this, colors); };
  const std::optional<ColorSettingsRequest::Result> answer = services.ui.Request(request);
  // Cancel takes back what the dialog showed while it was open.
  ApplyColorSettings(*this, answer ? *answer : before);
  return answer ? status::kDone : status::kCancelled;
}


// Starts from the current parameters, so pattern and bpm stay as they are. On, click-only, accent
// and level come from the answer and are also stored in the configuration for the next run.
int CProApp::OnMetronomeSettings() {
  if (RefuseDuringPlayback()) return status::kFaultReported;
  MetronomeSettingsRequest request;
  request.on = metronome.parameters.on;
  request.pattern = metronome.parameters.pattern;
  request.clickOnly = metronome.parameters.clickOnly;
  request.accent = metronome.parameters.accent;
  request.bpm = metronome.parameters.bpm;
  request.level = metronome.parameters.level;
  const std::optional<MetronomeSettingsRequest::Result> answer = services.ui.Request(request);
  if (!answer) return status::kCancelled;
  Vorn_Parameters parameters = metronome.parameters;
  parameters.on = answer->on != 0;
  parameters.clickOnly = answer->clickOnly != 0;
  parameters.accent = answer->accent != 0;
  // The level is clamped to 0 through kLevels - 1.
  parameters.level = std::clamp(answer->level, 0, CVorn::kLevels - 1);
  metronome.SetParameters(&parameters);
  config.metronomeOn = parameters.on;
  config.metronomeClickOnly = parameters.clickOnly;
  config.metronomeAccent = parameters.accent;
  config.metronomeVolume = parameters.level;
  return status::kDone;
}

// Looks up the track first; a missing index is reported and no dialog opens. Gains, pitch, type
// and description apply only on OK and mark the project modified when they differ.
int CProApp::OnTrackProperties(int trackIndex) {
  if (RefuseDuringPlayback()) return status::kFaultReported;
  CAudioTrack* track = nullptr;
  if (project.FindTrack(trackIndex, &track) != 1 || !track) {
    ReportError(kTrackPropertiesSource, kLineNoTrack, "");
    return status::kFaultReported;
  }
  TrackPropertiesRequest request;
  request.trackIndex = trackIndex;
  RefreshDevices();
  // Taken after RefreshDevices, so inputs plugged in since start-up are offered.
  request.inputDevices = InputDeviceNames();
  request.input = track->inputIndex;
  request.recordChannels = track->recordingChannels;
  request.trackType = track->GetType();
  request.holdsSnippets = track->Snippets().GetCount() > 0;
  request.description = track->description;
  request.gainLeft = track->leftGain;
  request.gainRight = track->rightGain;
  request.pitch = track->Snippets().trackPitch;
  request.lock = trackPropertiesChoices.lock;
  request.units = trackPropertiesChoices.units;
  request.pitchUnits = trackPropertiesChoices.pitchUnits;
  // These two apply at once, whatever the dialog's end.
  request.setInput = [track](int32_t input) { track->inputIndex = input; };
  request.setRecordChannels = [track](int32_t channels) {
    // Any count other than 1 is stored as 2.
    track->recordingChannels = static_cast<int16_t>(channels == 1 ? 1 : 2);
  };
  // Converts through the app and returns the track's type afterwards, whether or not the
  // conversion took.
  request.convertToExtended = [this, trackIndex, track] {
    ConvertToExtendedAudioTrack(trackIndex);
    return track->GetType();
  };
  const std::optional<TrackPropertiesRequest::Result> answer = services.ui.Request(request);
  if (!answer) return status::kCancelled;
  trackPropertiesChoices = {answer->lock, answer->units, answer->pitchUnits};

  // What changed makes the project modified, so that closing asks before it is lost.
  bool changed = false;
  // A non-finite gain keeps the current one for that side only.
  const float left = std::isfinite(answer->gainLeft) ? answer->gainLeft : track->leftGain.load();
  const float right = std::isfinite(answer->gainRight) ? answer->gainRight : track->rightGain.load();
  if (left != track->leftGain || right != track->rightGain) {
    // Both sides go to the project together even when only one changed.
    project.SetTrackGains(trackIndex, left, right);
    changed = true;
  }
  if (std::isfinite(answer->pitch) && answer->pitch != track->Snippets().trackPitch) {
    track->Snippets().trackPitch = std::clamp(answer->pitch, -kMaxPitch, kMaxPitch);
    changed = true;
  }
  // A track that holds snippets keeps its type (the dialog refuses the change too).
  const int32_t type = answer->trackType == 1 ? 1 : 0;
  if (type != track->GetType() && track->Snippets().GetCount() == 0) {
    track->SetType(type);
    changed = true;
  }
  // Cut to one character fewer than kMaxDescription before comparing, so an over-long answer that
  // matches after cutting counts as unchanged.
  const std::string description = answer->description.substr(0, CAudioTrack::kMaxDescription - 1);
  if (description != track->description) {
    track->description = description;
    changed = true;
  }
  if (changed) modified = 1;
  if (!services.view.HasView()) {
    ReportError(kSource, kLineTrackPropertiesNoView, "");
    return status::kFaultReported;
  }
  services.view.RefreshTrackView();
  if (services.view.IsToolWindowShown(ui::ToolWindow::Levels)) services.view.RefreshToolWindow(ui::ToolWindow::Levels);
  return status::kDone;
}
