/*
 * Carries out Track View actions on the application: moving the play position, setting tempo and
 * pitch, and turning a menu command id into the call it names. Pitch changes go through
 * RefuseDuringPlayback first, so while the project plays the user is told and the pitch stays as
 * it was.
 */
#include "trackview/TrackViewCore.h"

#include <algorithm>
#include <cmath>

#include "pro.h"
#include "trackview/TrackViewGUI.h"

namespace trackview {

namespace {
constexpr const char* kDuringPlaybackText = "Sorry, cannot perform this operation during playback.";
constexpr float kMaxPitch = 12.0f;
}  // namespace

// The application's own: the position slider follows the position box.
void SetPlayPosition(CProApp& app, uint32_t frames) { app.SetPlayPosition(frames); }

bool RefuseDuringPlayback(CProApp& app) {
  // Only a flag of exactly 1 counts as playing; any other value lets the operation go ahead.
  if (app.playing.load() != 1) return false;
  app.services.ui.Inform(kDuringPlaybackText);
  return true;
}

void SetProjectTempo(CProApp& app, float bpm) { app.SetProjectTempo(bpm); }

void SetProjectPitch(CProApp& app, float semitones) {
  if (RefuseDuringPlayback(app) || !std::isfinite(semitones)) return;
  // A non-finite value was already turned away; others are held to -12..12, so 15 becomes 12 and
  // -20 becomes -12.
  semitones = std::clamp(semitones, -kMaxPitch, kMaxPitch);
  app.project.globalPitch = semitones;
  app.services.view.SetPitchText(semitones);
}

void RunMenuCommand(CProApp& app, int commandId) {
  switch (commandId) {
    case CTrackViewGUI::kCutCommand: app.CutSnippets(); break;
    case CTrackViewGUI::kCopyCommand: app.CopySnippets(); break;
    case CTrackViewGUI::kPasteCommand: app.PasteSnippets(); break;
    case CTrackViewGUI::kDeleteCommand: app.DeleteSelectedSnippets(); break;
    case CTrackViewGUI::kClearTrackCommand: app.ClearSelectedTrack(); break;
    case CTrackViewGUI::kEditSnippetCommand: app.OnEditSnippet(); break;
    case CTrackViewGUI::kSnippetOnTopCommand: app.OnSetSnippetOnTop(); break;
    case CTrackViewGUI::kSnippetPropertiesCommand: app.OnSnippetProperties(); break;
    default:
      // Ids at or past the first loop command insert that loop; lower unknown ids do nothing.
      if (commandId >= static_cast<int>(CAudioLoopList::kFirstLoopCommand)) {
        app.OnInsertLoopCommand(static_cast<uint32_t>(commandId));
      }
      break;
  }
}

}  // namespace trackview
