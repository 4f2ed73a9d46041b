// The sound devices as they come and go: a device lost while it runs stops the
// run and says so; the next start opens the chosen device again, or says it is
// missing; the lists are read anew where the user chooses from them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "Messages.h"
#include "pro.h"

namespace {

constexpr const char* kMissingSuffix = " - missing";

std::string EntryName(const PobixDevice& entry) { return {entry.name, strnlen(entry.name, sizeof entry.name)}; }

}  // namespace

void CProApp::RefreshDevices() {
  devices.RefreshDeviceLists();
  // Inputs that came since start-up get their recorders as those listed then did.
  const int inputs = std::min<int>(devices.GetInputPhysicalDeviceCount(), kMaxPhysicalInputs);
  for (int i = devices.recorderCount; i < inputs; ++i) devices.SetupPhysicalInput(static_cast<uint32_t>(i), 44100, 16);
}

std::vector<std::string> CProApp::OutputDeviceNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < devices.GetOutputDeviceCount(); ++i) {
    names.push_back(EntryName(devices.outputDevices[i]) + (devices.IsOutputPresent(i) ? "" : kMissingSuffix));
  }
  return names;
}

std::vector<std::string> CProApp::InputDeviceNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < devices.GetInputDeviceCount(); ++i) {
    const bool present = devices.IsPhysicalInputPresent(devices.inputDevices[i].deviceId);
    names.push_back(EntryName(devices.inputDevices[i]) + (present ? "" : kMissingSuffix));
  }
  return names;
}

std::string CProApp::DeviceName(bool input, int32_t deviceId) const {
  const PobixDevice* table = input ? devices.physicalInputDevices : devices.outputDevices;
  const int count = input ? devices.GetInputPhysicalDeviceCount() : devices.GetOutputDeviceCount();
  for (int i = 0; i < count; ++i) {
    if (table[i].deviceId == deviceId) return EntryName(table[i]);
  }
  return "unknown device";
}

std::string CProApp::MissingDeviceText(bool input, const std::string& name) {
  return std::string("The sound ") + (input ? "input" : "output") + " \"" + name +
         "\" is missing: it was unplugged, or its sound server is not running.\n\nConnect it or start the server, "
         "then press " + (input ? "Record" : "Play") + " again; or choose another " + (input ? "input" : "output") +
         " in " + (input ? "the track's properties." : "Application Settings.");
}

bool CProApp::ReadyOutput(const char* noOutputText) {
  if (!outputOpen || !devices.IsOutputOpen()) {
    RefreshDevices();
    if (devices.GetOutputDeviceCount() == 0) {
      services.ui.Inform(noOutputText);
      return false;
    }
    if (!devices.IsOutputPresent(outputDevice)) {
      services.ui.Inform(MissingDeviceText(false, EntryName(devices.outputDevices[outputDevice])));
      return false;
    }
  }
  // Opened anew for every start, as the inputs are: a stream whose sound server
  // went away while it stood idle can look as if nothing had happened. A device
  // that is there and still does not open is reported by the device library.
  return InitOutput() == status::kDone;
}

bool CProApp::ReadyInputs(const std::vector<int32_t>& virtualInputs) {
  bool refreshed = false;
  std::set<int> opened;
  for (const int32_t input : virtualInputs) {
    const int physical = input / 3;
    if (opened.count(physical)) continue;
    if (!devices.IsInputOpen(physical)) {
      if (!refreshed) {
        RefreshDevices();
        refreshed = true;
      }
      if (physical < 0 || physical >= devices.GetInputPhysicalDeviceCount()) {
        services.ui.Inform(kNoInputText);
        return false;
      }
      if (!devices.IsPhysicalInputPresent(physical)) {
        services.ui.Inform(MissingDeviceText(true, EntryName(devices.physicalInputDevices[physical])));
        return false;
      }
    }
    // Opened anew for every recording: a capture stream whose sound server went
    // away while it stood idle can look as if nothing had happened.
    if (devices.ReopenInput(physical) != 1) return false;
    opened.insert(physical);
  }
  return true;
}

void CProApp::StartKeptFrames() {
  keptFewest_ = UINT64_MAX;
  keptMost_ = 0;
}

void CProApp::NoteKeptFrames(uint64_t frames) {
  keptFewest_ = std::min(keptFewest_, frames);
  keptMost_ = std::max(keptMost_, frames);
}

std::string CProApp::KeptText() const {
  const uint64_t fewest = keptMost_ == 0 ? 0 : keptFewest_;
  const double from = static_cast<double>(fewest) / 44100.0, to = static_cast<double>(keptMost_) / 44100.0;
  char kept[96];
  // The takes stopped together, but one may hold a buffer more or less.
  if (std::lround(from * 10) == std::lround(to * 10)) {
    std::snprintf(kept, sizeof kept, "%.1f seconds", to);
  } else {
    std::snprintf(kept, sizeof kept, "%.1f to %.1f seconds", from, to);
  }
  return kept;
}

void CProApp::StopRunKeepingTakes() {
  switch (runKind_) {
    case RunKind::Project:
      EndRecordingWindow(true);
      OnStopProject();
      break;
    case RunKind::Editor:
      OnStopPlayback();
      break;
    case RunKind::Preview:
      StopLoopPreview();
      break;
    case RunKind::EditorRecording:
      FinishEditorRecording();
      break;
    case RunKind::Monitor:
      EndMonitoringForRun();
      break;
    case RunKind::None:
      break;
  }
}

void CProApp::OnDeviceLost(bool input, int32_t deviceId) {
  const RunKind kind = runKind_;
  const bool wasRecording = recording.load() == 1;
  StopRunKeepingTakes();
  const char* what = wasRecording ? "recording" : kind == RunKind::Monitor ? "monitoring" : "playback";
  std::string text = std::string("The sound ") + (input ? "input" : "output") + " \"" + DeviceName(input, deviceId) +
                     "\" was lost: " + what + " stopped.\n\n";
  if (wasRecording) {
    text += "What was recorded up to then is kept: " + KeptText() + ".";
  } else {
    text += "Once it is back, the next start opens it again by itself.";
  }
  services.ui.Inform(text);
}
