/*
 * Connects the level window's callbacks to the project's gains, the mixer's track histories and
 * the device's input and output buffers. Channel 0 means the master gains, channels 1 to
 * kProjectTracks mean the tracks at index channel - 1, and from kFirstInputChannel on they mean
 * device inputs. Gains are kept as fractions and exchanged as whole decibels through
 * DecibelToPercent and PercentToDecibel. MakeLevelsCallbacks collects the six callbacks into one
 * LevelsCallbacks value.
 */
#include "LevelCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Generic.h"
#include "pro.h"

namespace {
constexpr const char* kSource = "pro";
constexpr int kLineGetLevelNoLeft = 1588;
constexpr int kLineGetLevelNoRight = 1593;
constexpr int kLineChannelBufferNoView = 1533;
constexpr uint32_t kMasterChannel = 0;
constexpr int16_t kFirstInputChannel = 25;

// Converts decibels to a percentage and then to a fraction, where 100 percent is a gain of 1.0.
float GainOf(int32_t decibels) {
  float percent = 0.0f;
  DecibelToPercent(static_cast<float>(decibels), &percent);
  return percent / 100.0f;
}

int16_t DecibelsOf(float gain) {
  float decibels = 0.0f;
  PercentToDecibel(gain * 100.0f, &decibels);
  const float rounded = std::round(decibels);  // halves away from zero
  // Clamps before the cast so a very large or very small result still fits in an int16_t.
  return static_cast<int16_t>(std::clamp(rounded, -32768.0f, 32767.0f));
}

}  // namespace

void SetLevelCallback(uint32_t channel, int32_t leftDb, int32_t rightDb) {
  CProApp* app = CProApp::Instance();
  if (!app) return;
  // Channels past the last project track change nothing.
  if (channel == kMasterChannel) {
    app->project.masterLeftGain = GainOf(leftDb);
    app->project.masterRightGain = GainOf(rightDb);
  } else if (channel <= static_cast<uint32_t>(CAudioTrackList::kProjectTracks)) {
    app->project.SetTrackGains(static_cast<int>(channel) - 1, GainOf(leftDb), GainOf(rightDb));
  }
}

void GetLevelCallback(uint32_t channel, int16_t* leftDb, int16_t* rightDb) {
  if (!leftDb) {
    ReportError(kSource, kLineGetLevelNoLeft, "");
    return;
  }
  if (!rightDb) {
    ReportError(kSource, kLineGetLevelNoRight, "");
    return;
  }
  CProApp* app = CProApp::Instance();
  if (!app) return;
  // A channel outside master and tracks returns before writing, so the caller's values stay as
  // they were.
  float left = 1.0f, right = 1.0f;
  if (channel == kMasterChannel) {
    left = app->project.masterLeftGain;
    right = app->project.masterRightGain;
  } else if (channel <= static_cast<uint32_t>(CAudioTrackList::kProjectTracks)) {
    app->project.GetTrackGains(static_cast<int>(channel) - 1, &left, &right);
  } else {
    return;
  }
  *leftDb = DecibelsOf(left);
  *rightDb = DecibelsOf(right);
}

void GetOutputBufferCallback(unsigned char** buffer, uint32_t bytes) {
  if (CProApp* app = CProApp::Instance()) app->devices.GetCurrentOutputBuffer(buffer, bytes);
}

void GetChannelBufferCallback(int16_t channel, unsigned char** buffer, uint32_t bytes) {
  CProApp* app = CProApp::Instance();
  // Needs both the pointer and the buffer it points to before doing anything.
  if (!app || !buffer || !*buffer) return;
  if (channel >= 1 && channel <= CAudioTrackList::kProjectTracks) {
    if (!app->services.view.HasView()) {
      ReportError(kSource, kLineChannelBufferNoView, "");
      return;
    }
    const int mode = app->services.view.GetViewMode();
    // Tracks are rendered only while the project's mixer runs.
    if (mode == ViewModeLoopBank || (mode == ViewModeEditor && !app->editorUsesProjectSettings)) {
      std::memset(*buffer, 0, bytes);
      return;
    }
    int16_t number = 0;
    uint32_t position = 0;
    app->devices.GetCurrentOutputBufferNumberAndPosition(&number, &position);
    // The device position and the byte count are divided by four to give frames for the track
    // history.
    app->project.GetTrackHistory(channel - 1, number, position / 4, reinterpret_cast<int16_t*>(*buffer), bytes / 4);
  } else if (channel >= kFirstInputChannel) {
    // Cleared first so the buffer shows silence if the device supplies no input data.
    std::memset(*buffer, 0, bytes);
    // Input channels are numbered from kFirstInputChannel, so channel 25 asks for input 0.
    app->devices.GetCurrentInputBuffer(static_cast<int16_t>(channel - kFirstInputChannel), buffer, bytes);
  }
}

void StartMonitorCallback(int16_t channel) {
  if (CProApp* app = CProApp::Instance()) app->StartInputMonitoring(channel);
}

void StopMonitorCallback() {
  if (CProApp* app = CProApp::Instance()) app->StopInputMonitoring();
}

// The order of the pointers must match the order of the fields of LevelsCallbacks.
LevelsCallbacks MakeLevelsCallbacks() {
  return {&SetLevelCallback,         &GetLevelCallback,     &GetOutputBufferCallback,
          &GetChannelBufferCallback, &StartMonitorCallback, &StopMonitorCallback};
}
