// The settings commands: each applies exactly what its dialog's answer
// changed to the application, the configuration and the project, and a
// cancelled dialog changes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "AppFixture.h"
#include "AudioFolder.h"
#include "Folders.h"
#include "Generic.h"
#include "ReportRecorder.h"
#include "requests/SettingsRequests.h"

namespace tessiro::test {
namespace {

// The box text every settings command shows when it is asked while audio plays.
constexpr const char* kDuringPlayback = "Sorry, cannot perform this operation during playback.";

// What the settings may touch, to compare before and after.
struct Settings {
  // The whole configuration serialized into ProConfig::kBytes bytes, so a change to any
  // configuration field, even one with no member of its own here, makes two snapshots differ.
  std::vector<uint8_t> config;
  // Compared with exact ==; the tests only expect values they set exactly, such as 100.0f and
  // 0.5f.
  float tempo, pitch, gainLeft, gainRight;
  // modified is kept so that a command which should not dirty the project is caught doing so.
  int32_t beatsPerBar, timeDisplay, modified, outputDevice, bufferFrames, quality, follow, editorUsesProject;
  uint32_t tailSeconds;
  // Compared byte for byte with memcmp in operator==, as trackColors is.
  Vorn_Parameters metronome;
  ProjectTags tags;
  std::string audioFolder;
  // One colour set for each of tracks 0 to 23, filled by Take through GetTrackColors.
  std::array<TrackColorSet, 24> trackColors;

  // Equal only when every field matches; tests compare a snapshot taken before a command with one
  // taken after, or with a copy of the first edited field by field.
  bool operator==(const Settings& o) const {
    return config == o.config && tempo == o.tempo && pitch == o.pitch && gainLeft == o.gainLeft &&
           gainRight == o.gainRight && beatsPerBar == o.beatsPerBar && timeDisplay == o.timeDisplay &&
           modified == o.modified && outputDevice == o.outputDevice && bufferFrames == o.bufferFrames &&
           quality == o.quality && follow == o.follow && editorUsesProject == o.editorUsesProject &&
           tailSeconds == o.tailSeconds && std::memcmp(&metronome, &o.metronome, sizeof metronome) == 0 &&
           tags == o.tags && audioFolder == o.audioFolder &&
           std::memcmp(trackColors.data(), o.trackColors.data(), sizeof trackColors) == 0;
  }
};

class SettingsTest : public AppTest {
 protected:
  // Writes a configuration that points at the fixture's audio folder before Start, so the app
  // starts with that folder; a failed ASSERT_TRUE ends only this helper, not the test.
  void StartApp() {
    WriteConfig(audio.Path());
    ASSERT_TRUE(Start());
    seams.ui.CheckDone();
  }
  // Reads everything a settings command may change straight from the live app, project and
  // metronome.
  Settings Take() const {
    Settings s;
    // Serialize writes into the buffer, so the buffer must be sized first.
    s.config.resize(ProConfig::kBytes);
    app->config.Serialize(s.config.data());
    s.tempo = app->project.tempo;
    s.pitch = app->project.globalPitch;
    s.gainLeft = app->project.masterLeftGain;
    s.gainRight = app->project.masterRightGain;
    s.beatsPerBar = app->project.beatsPerBarChoice;
    s.timeDisplay = app->project.timeDisplay;
    s.modified = app->modified;
    s.outputDevice = app->outputDevice;
    s.bufferFrames = app->bufferFrames;
    s.quality = app->qualityLevel;
    s.follow = app->followWaveform;
    s.editorUsesProject = app->editorUsesProjectSettings;
    s.tailSeconds = app->project.tailSeconds;
    app->metronome.GetParameters(&s.metronome);
    s.tags = app->projectTags;
    s.audioFolder = app->audioFolder;
    // The result of GetTrackColors is not checked here.
    for (int t = 0; t < 24; ++t) app->project.GetTrackColors(t, &s.trackColors[t]);
    return s;
  }
};

// The answer of a dialog whose user pressed OK without changing anything.
ProjectSettingsRequest::Result Unchanged(const ProjectSettingsRequest& r) {
  // Copies the request's current values into the Result in the order of its members, so a test can
  // start from it and change only the fields it is testing.
  return {r.title, r.artist, r.album, r.year, r.description, r.genre, r.masterGainLeft, r.masterGainRight,
          r.pitch, r.tempo,  r.timeSignature, r.lock, r.units, r.pitchUnits};
}

TEST_F(SettingsTest, ProjectSettingsApplyWhatChangedAndMarkTheProjectModified) {
  StartApp();
  const Settings before = Take();
  // std::nullopt as the answer stands for Cancel, which returns kCancelled.
  seams.ui.ExpectRequest<ProjectSettingsRequest>(std::nullopt);
  EXPECT_EQ(app->OnProjectSettings(), status::kCancelled);
  seams.ui.ExpectRequest<ProjectSettingsRequest>(Unchanged);
  EXPECT_EQ(app->OnProjectSettings(), status::kDone);
  // modified stays as it was too, so OK on its own does not dirty the project.
  EXPECT_TRUE(Take() == before);  // OK without a change is no change

  // Cleared so that back() and Count below see only the calls made by the next command.
  seams.view.calls.clear();
  // units and lock have no member in Settings, so they are checked through the next request
  // instead.
  seams.ui.ExpectRequest<ProjectSettingsRequest>([](const ProjectSettingsRequest& r) {
    ProjectSettingsRequest::Result a = Unchanged(r);
    a.tempo = 100.0f;
    a.timeSignature = 1;
    a.masterGainLeft = 0.5f;
    a.title = "Night Drive";
    a.genre = 147;
    a.units = 2;
    a.lock = 0;
    return a;
  });
  EXPECT_EQ(app->OnProjectSettings(), status::kDone);
  // Starting from before means every field the answer did not touch must also stay the same.
  Settings expected = before;
  expected.tempo = 100.0f;
  expected.beatsPerBar = 1;
  expected.gainLeft = 0.5f;
  expected.tags.title = "Night Drive";
  expected.tags.genre = 147;
  // timeSignature 1 becomes beatsPerBarChoice 1 and metronome pattern 2.
  expected.metronome.pattern = 2;  // an accent every third beat
  // The metronome follows the new project tempo of 100, although no metronome setting was
  // answered.
  expected.metronome.bpm = 100.0f;
  expected.modified = 1;
  EXPECT_TRUE(Take() == expected);
  // The track view is refreshed last, and the tempo text is set exactly once, to the new value.
  EXPECT_EQ(seams.view.calls.back(), "RefreshTrackView");
  EXPECT_EQ(seams.view.Count("SetTempoText(100)"), 1);

  // The dialog's choices come back next time; each time signature marks the project modified.
  app->modified = 0;
  // The request offers the previous answer's units, lock, title and left gain, so those choices
  // outlived the command.
  seams.ui.ExpectRequest<ProjectSettingsRequest>([](const ProjectSettingsRequest& r) {
    EXPECT_EQ(r.units, 2);
    EXPECT_EQ(r.lock, 0);
    EXPECT_EQ(r.title, "Night Drive");
    EXPECT_FLOAT_EQ(r.masterGainLeft, 0.5f);
    ProjectSettingsRequest::Result a = Unchanged(r);
    a.timeSignature = 0;
    return a;
  });
  EXPECT_EQ(app->OnProjectSettings(), status::kDone);
  EXPECT_EQ(app->project.beatsPerBarChoice, 0);
  // Choice 0 gives pattern 1, where choice 1 gave pattern 2 above.
  EXPECT_EQ(app->metronome.parameters.pattern, 1);
  EXPECT_EQ(app->modified, 1);
}

TEST_F(SettingsTest, ApplicationSettingsReachTheLiveMembersAndTheConfiguration) {
  StartApp();
  // A second folder under the fixture's audio folder, created beforehand so that it already exists
  // when the command switches to it.
  const std::string folder = audio / "Other Music";
  ASSERT_TRUE(platform::CreateFolder(folder));
  const Settings before = Take();
  seams.ui.ExpectRequest<AppSettingsRequest>(std::nullopt);
  EXPECT_EQ(app->OnApplicationSettings(), status::kCancelled);
  EXPECT_TRUE(Take() == before);

  seams.ui.ExpectRequest<AppSettingsRequest>([&](const AppSettingsRequest& r) {
    EXPECT_EQ(r.audioPath, before.audioFolder);
    EXPECT_EQ(r.outputDevices.size(), 1u);
    EXPECT_EQ(r.outputDevices.at(0), app->devices.GetOutputDevices()[0].name);
    EXPECT_EQ(r.bufferFrames, before.bufferFrames);
    // Default-constructed, so unlimitedUndo and undoLevels keep their defaults while every other
    // field is chosen.
    AppSettingsRequest::Result a;
    a.audioPath = folder;
    a.outputDevice = 0;
    a.timeDisplay = 1;
    a.snapToGrid = 1;
    a.followWaveform = 0;
    a.editorUsesProjectSettings = 1;
    a.qualityLevel = 4;
    // Level 2 comes out as 16384 frames below.
    a.bufferLevel = 2;
    // Three seconds: tailSeconds 3 in the project and 3 × 44100 = 132300 frames in the
    // configuration.
    a.extendPlaybackSeconds = 3;
    return a;
  });
  EXPECT_EQ(app->OnApplicationSettings(), status::kDone);
  EXPECT_EQ(app->qualityLevel, 4);
  EXPECT_EQ(app->config.qualityLevel, 4);
  // timeDisplay 1 becomes TimeDisplayStandard in both the project and the configuration.
  EXPECT_EQ(app->project.timeDisplay, TimeDisplayStandard);
  EXPECT_EQ(app->config.timeDisplay, TimeDisplayStandard);
  EXPECT_EQ(app->followWaveform, 0);
  EXPECT_EQ(app->config.followWaveform, 0);
  EXPECT_EQ(app->editorUsesProjectSettings, 1);
  EXPECT_EQ(app->config.editorUsesProjectSettings, 1);
  EXPECT_EQ(app->project.tailSeconds, 3u);
  EXPECT_EQ(app->config.extendPlaybackFrames, 3 * 44100);
  EXPECT_EQ(app->config.snapToGrid, 1);
  // snapToGrid also reaches the view through its seam.
  EXPECT_EQ(seams.view.snapToGrid, 1);
  EXPECT_EQ(app->bufferFrames, 16384);
  EXPECT_EQ(app->config.bufferFrames, 16384);
  // The output is open again after the buffer change.
  EXPECT_TRUE(app->outputOpen);
  EXPECT_EQ(app->audioFolder, folder);
  EXPECT_EQ(app->config.GetAudioFolder(), folder);
  // The temp folder moves into the new folder, and both "qvk_temp" and "qvk_data" are created
  // there.
  EXPECT_EQ(app->tempFolder, folder + "/qvk_temp");
  EXPECT_TRUE(platform::FolderExists(folder + "/qvk_temp"));
  EXPECT_TRUE(platform::FolderExists(folder + "/qvk_data"));
  EXPECT_EQ(app->modified, 0);  // the program's settings are not the project's
}

// A folder the dialog should not have let through is refused here too, never cut
// into the configuration; the folder the program had stays.
TEST_F(SettingsTest, AnAudioFolderTooLongToKeepIsRefusedAndTheOldOneKept) {
  StartApp();
  // The audio path, a slash, then kMaxAudioFolderBytes minus that path's length of 'x':
  // kMaxAudioFolderBytes + 1 bytes in all, one past the limit.
  const std::string tooLong = audio.Path() + "/" + std::string(kMaxAudioFolderBytes - audio.Path().size(), 'x');
  ASSERT_TRUE(platform::CreateFolder(tooLong));  // writable: only its length is wrong
  const Settings before = Take();
  // Every field but audioPath echoes the request, so the folder is the only change asked for.
  seams.ui.ExpectRequest<AppSettingsRequest>([&tooLong](const AppSettingsRequest& r) {
    AppSettingsRequest::Result a;
    a.audioPath = tooLong;
    a.outputDevice = r.outputDevice;
    a.timeDisplay = r.timeDisplay;
    a.snapToGrid = r.snapToGrid;
    a.followWaveform = r.followWaveform;
    a.editorUsesProjectSettings = r.editorUsesProjectSettings;
    a.qualityLevel = r.qualityLevel;
    // The request gives frames but the result wants a level, so dividing by kBufferUnitFrames
    // hands back the current buffer.
    a.bufferLevel = r.bufferFrames / AppSettingsRequest::kBufferUnitFrames;
    a.extendPlaybackSeconds = r.extendPlaybackSeconds;
    a.unlimitedUndo = r.unlimitedUndo;
    a.undoLevels = r.undoLevels;
    return a;
  });
  seams.ui.ExpectBox(TooLongFolderText(tooLong));
  // The refusal is shown as a box, yet the command still returns kDone.
  EXPECT_EQ(app->OnApplicationSettings(), status::kDone);
  seams.ui.CheckDone();
  EXPECT_TRUE(Take() == before);
  // No temp folder was made inside the refused path.
  EXPECT_FALSE(platform::FolderExists(tooLong + "/qvk_temp"));
}

TEST_F(SettingsTest, ColoursAndTheMetronomeKeepTheirChoicesInTheConfiguration) {
  StartApp();
  const Settings before = Take();
  // All four members hold the same value, so checking one member of each set below is enough to
  // show the set was written.
  const TrackColorSet red{0x0F0FE1, 0x0F0FE1, 0x0F0FE1, 0x0F0FE1};
  seams.ui.ExpectRequest<ColorSettingsRequest>([&](const ColorSettingsRequest& r) {
    // Starts from the offered colours so that only the four changes below differ.
    ColorSettingsRequest::Result a{r.trackColors, r.loopColors, r.editorColors, r.useTrackColors};
    a.trackColors[5] = red;
    a.loopColors[31] = red;
    a.editorColors = red;
    a.useTrackColors = 0;
    return a;
  });
  EXPECT_EQ(app->OnColorSettings(), status::kDone);
  TrackColorSet got;
  ASSERT_EQ(app->project.GetTrackColors(5, &got), 1);
  EXPECT_EQ(got.marker, red.marker);
  EXPECT_EQ(app->config.colorSets[5].snippetBox, red.snippetBox);
  // Loop colour 31 is stored at kFirstLoopColorSet + 31 and the editor's colours at
  // kIndependentColorSet.
  EXPECT_EQ(app->config.colorSets[ProConfig::kFirstLoopColorSet + 31].waveformFill, red.waveformFill);
  EXPECT_EQ(app->config.colorSets[ProConfig::kIndependentColorSet].waveformOutline, red.waveformOutline);
  EXPECT_EQ(app->useTrackColors, 0);
  EXPECT_EQ(app->config.useTrackColors, 0);
  // Track 4, which the answer left alone, keeps its colours.
  ASSERT_EQ(app->project.GetTrackColors(4, &got), 1);
  EXPECT_EQ(got.marker, before.trackColors[4].marker);

  seams.ui.ExpectRequest<MetronomeSettingsRequest>([](const MetronomeSettingsRequest& r) {
    MetronomeSettingsRequest::Result a{r.on, r.pattern, r.clickOnly, r.accent, r.bpm, r.level};
    a.on = 1;
    a.clickOnly = 1;
    a.accent = 1;
    a.level = 60;
    a.pattern = 0;   // the dialog cannot change these
    a.bpm = 333.0f;
    return a;
  });
  EXPECT_EQ(app->OnMetronomeSettings(), status::kDone);
  Vorn_Parameters p;
  app->metronome.GetParameters(&p);
  EXPECT_EQ(p.on, 1);
  EXPECT_EQ(p.clickOnly, 1);
  EXPECT_EQ(p.accent, 1);
  EXPECT_EQ(p.level, 60);
  // pattern and bpm stay as they were, although the answer gave 0 and 333.
  EXPECT_EQ(p.pattern, before.metronome.pattern);
  EXPECT_FLOAT_EQ(p.bpm, before.metronome.bpm);
  EXPECT_EQ(app->config.metronomeOn, 1);
  EXPECT_EQ(app->config.metronomeClickOnly, 1);
  EXPECT_EQ(app->config.metronomeAccent, 1);
  // The level is kept in the configuration as metronomeVolume.
  EXPECT_EQ(app->config.metronomeVolume, 60);
  // Neither colours nor metronome settings dirty the project.
  EXPECT_EQ(app->modified, 0);
}

// A new output device that cannot be opened (or a buffer it refuses) leaves
// the previous device open with the previous buffer, and the user is told.
TEST_F(SettingsTest, AnOutputThatCannotOpenKeepsThePreviousOne) {
  UseDevices({"Speakers", "Headphones"}, {"Line In"});
  StartApp();
  ASSERT_EQ(app->devices.GetOutputDeviceCount(), 2);
  ASSERT_TRUE(app->outputOpen);
  // Device ids, used to ask the virtual wave system which device is open.
  const uint32_t speakers = app->devices.GetOutputDevices()[0].deviceId;
  const uint32_t headphones = app->devices.GetOutputDevices()[1].deviceId;
  ASSERT_TRUE(wave->IsOpen(platform::CVirtualWaveSystem::Direction::Output, speakers));
  // From now on, opening Headphones for output fails with kWaveAllocated.
  wave->SetOpenError(platform::CVirtualWaveSystem::Direction::Output, headphones, platform::kWaveAllocated);
  const Settings before = Take();
  // Builds the answer for a device index and buffer level and echoes every other field, so the
  // same answer can be queued twice.
  auto choose = [](int32_t device, int32_t bufferLevel) {
    return [device, bufferLevel](const AppSettingsRequest& r) {
      return AppSettingsRequest::Result{r.audioPath, device, r.timeDisplay, r.snapToGrid, r.followWaveform,
                                        r.editorUsesProjectSettings, r.qualityLevel, bufferLevel,
                                        r.extendPlaybackSeconds, r.unlimitedUndo, r.undoLevels};
    };
  };
  // Device 1 is Headphones, with buffer level 3.
  seams.ui.ExpectRequest<AppSettingsRequest>(choose(1, 3));
  seams.ui.ExpectBox(
      "The chosen output device could not be opened with these settings.  The previous output is kept.");
  EXPECT_EQ(app->OnApplicationSettings(), status::kDone);
  const auto reports = Reports().Take();
  // One recorded report for the failed open, besides the box.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report.message, "Failed to open audio output device");
  // The snapshot covers outputDevice, bufferFrames and the configuration, so the new buffer level
  // was not kept either.
  EXPECT_TRUE(Take() == before) << "device, buffer and configuration as they were";
  EXPECT_TRUE(app->outputOpen);
  EXPECT_TRUE(wave->IsOpen(platform::CVirtualWaveSystem::Direction::Output, speakers));
  EXPECT_FALSE(wave->IsOpen(platform::CVirtualWaveSystem::Direction::Output, headphones));

  // Once the device can be opened, the same choice takes it and the new buffer.
  wave->SetOpenError(platform::CVirtualWaveSystem::Direction::Output, headphones, platform::kWaveOk);
  // The same answer now succeeds.
  seams.ui.ExpectRequest<AppSettingsRequest>(choose(1, 3));
  EXPECT_EQ(app->OnApplicationSettings(), status::kDone);
  EXPECT_EQ(app->outputDevice, 1);
  EXPECT_EQ(app->config.outputDevice, 1);
  // Level 3 gives 3 × kBufferUnitFrames frames.
  EXPECT_EQ(app->bufferFrames, 3 * AppSettingsRequest::kBufferUnitFrames);
  EXPECT_TRUE(wave->IsOpen(platform::CVirtualWaveSystem::Direction::Output, headphones));
  EXPECT_FALSE(wave->IsOpen(platform::CVirtualWaveSystem::Direction::Output, speakers));
}

// The lists are read anew each time they are shown: a device plugged in since
// is there, and one that went is shown as missing in its place, still chosen.
TEST_F(SettingsTest, TheDeviceListsAreReadAnewAndAVanishedDeviceShowsAsMissing) {
  UseDevices({"Speakers", "Headphones"}, {"Line In"});
  StartApp();
  // Speakers fails and a new output and a new input appear after start-up, so only a fresh read of
  // the lists can show them.
  wave->SetOutputFailed(0, true);
  wave->AddOutput("USB Headset");
  wave->AddInput("USB Mic");
  seams.ui.ExpectRequest<AppSettingsRequest>([](const AppSettingsRequest& r) -> std::optional<AppSettingsRequest::Result> {
    // Outputs are named "name (index)"; the failed one keeps its place with " - missing" added,
    // and the headset comes last as index 2.
    EXPECT_EQ(r.outputDevices,
              (std::vector<std::string>{"Speakers (0) - missing", "Headphones (1)", "USB Headset (2)"}));
    // The vanished device is still the chosen one.
    EXPECT_EQ(r.outputDevice, 0);
    return std::nullopt;
  });
  EXPECT_EQ(app->OnApplicationSettings(), status::kCancelled);
  EXPECT_EQ(app->outputDevice, 0);
  seams.ui.ExpectRequest<TrackPropertiesRequest>([](const TrackPropertiesRequest& r) -> std::optional<TrackPropertiesRequest::Result> {
    // Each input device gives three entries (stereo, left, right), so device d's stereo entry is
    // at 3 × d: USB Mic, device 1, is entry 3.
    EXPECT_EQ(r.inputDevices, (std::vector<std::string>{"Line In (0) - Stereo", "Line In (0) - Left Channel",
                                                        "Line In (0) - Right Channel", "USB Mic (1) - Stereo",
                                                        "USB Mic (1) - Left Channel", "USB Mic (1) - Right Channel"}));
    return std::nullopt;
  });
  // Only the track properties dialog lists inputs, so this is the call that reads the input list
  // again.
  app->OnTrackProperties(0);
  // The new input records at once.
  EXPECT_TRUE(app->devices.IsInputOpen(1));
  // A failed input is marked on its entries; the other device's entries keep their names.
  wave->SetInputFailed(0, true);
  seams.ui.ExpectRequest<TrackPropertiesRequest>([](const TrackPropertiesRequest& r) -> std::optional<TrackPropertiesRequest::Result> {
    EXPECT_EQ(r.inputDevices.at(0), "Line In (0) - Stereo - missing");
    EXPECT_EQ(r.inputDevices.at(3), "USB Mic (1) - Stereo");
    return std::nullopt;
  });
  app->OnTrackProperties(0);
}

TEST_F(SettingsTest, NoSettingsChangeWhileAudioPlays) {
  StartApp();
  const Settings before = Take();
  app->playing = 1;
  // The pointer-to-member loop runs the three commands that take no argument; OnTrackProperties
  // takes a track and is tried separately below.
  for (int (CProApp::*command)() : {&CProApp::OnProjectSettings, &CProApp::OnApplicationSettings,
                                    &CProApp::OnMetronomeSettings}) {
    seams.ui.ExpectBox(kDuringPlayback);
    // Each refusal returns kFaultReported after showing the box.
    EXPECT_EQ((app.get()->*command)(), status::kFaultReported);
  }
  seams.ui.ExpectBox(kDuringPlayback);
  EXPECT_EQ(app->OnTrackProperties(0), status::kFaultReported);
  app->playing = 0;
  // playing is reset before the snapshot; nothing else may have changed.
  EXPECT_TRUE(Take() == before);
}

TEST_F(SettingsTest, TrackPropertiesApplyOnOkButInputAndChannelsAtOnce) {
  StartApp();
  CAudioTrack* track = nullptr;
  // Track 3 is looked up once, and the pointer is reused across all three dialogs.
  ASSERT_EQ(app->project.FindTrack(3, &track), 1);
  const Settings before = Take();
  seams.ui.ExpectRequest<TrackPropertiesRequest>([&](const TrackPropertiesRequest& r) {
    EXPECT_EQ(r.trackIndex, 3);
    EXPECT_EQ(r.inputDevices.size(), static_cast<size_t>(app->devices.GetInputDeviceCount()));
    EXPECT_EQ(r.inputDevices.at(1), app->devices.GetInputDevices()[1].name);
    EXPECT_EQ(r.units, 2);  // percent the first time
    // The dialog calls these while it is still open, and they take effect on the track at once.
    r.setInput(1);
    r.setRecordChannels(1);
    return std::nullopt;  // Cancel
  });
  EXPECT_EQ(app->OnTrackProperties(3), status::kCancelled);
  EXPECT_EQ(track->inputIndex, 1);
  EXPECT_EQ(track->recordingChannels, 1);
  // Track input and channels are not part of Settings, so the snapshot still matches.
  EXPECT_TRUE(Take() == before);

  seams.ui.ExpectRequest<TrackPropertiesRequest>([](const TrackPropertiesRequest& r) {
    // The next request offers the input and channels set during the cancelled dialog.
    EXPECT_EQ(r.input, 1);
    EXPECT_EQ(r.recordChannels, 1);
    // Default-constructed, so lock and pitchUnits keep their defaults.
    TrackPropertiesRequest::Result a;
    a.trackType = 1;
    a.description = "Bass";
    a.gainLeft = 0.5f;
    a.gainRight = r.gainRight;
    a.pitch = -12.0f;
    a.units = 1;
    return a;
  });
  EXPECT_EQ(app->OnTrackProperties(3), status::kDone);
  // trackType 1 becomes kTypeLoopBased.
  EXPECT_EQ(track->GetType(), CAudioTrack::kTypeLoopBased);
  EXPECT_EQ(track->description, "Bass");
  EXPECT_FLOAT_EQ(track->leftGain, 0.5f);
  // rightGain was echoed from the request, which held 1.0.
  EXPECT_FLOAT_EQ(track->rightGain, 1.0f);
  // The pitch is stored as the pitch of the track's snippet list.
  EXPECT_FLOAT_EQ(track->Snippets().trackPitch, -12.0f);
  EXPECT_EQ(app->modified, 1);
  CAudioTrack* other = nullptr;
  ASSERT_EQ(app->project.FindTrack(2, &other), 1);
  // Track 2 is untouched: empty description and unit gain.
  EXPECT_EQ(other->description, "");
  EXPECT_FLOAT_EQ(other->leftGain, 1.0f);

  // The units chosen come back; an unchanged answer is no change.
  app->modified = 0;
  seams.ui.ExpectRequest<TrackPropertiesRequest>([](const TrackPropertiesRequest& r) {
    EXPECT_EQ(r.units, 1);
    // Echoes all eight request fields, so nothing differs from what the track has.
    return TrackPropertiesRequest::Result{r.trackType, r.description, r.gainLeft, r.gainRight,
                                          r.pitch,     r.lock,        r.units,    r.pitchUnits};
  });
  EXPECT_EQ(app->OnTrackProperties(3), status::kDone);
  EXPECT_EQ(app->modified, 0);
  // Index 24 fails with kFaultReported and exactly one recorded report.
  EXPECT_EQ(app->OnTrackProperties(24), status::kFaultReported);
  EXPECT_EQ(Reports().Take().size(), 1u);
}

}  // namespace
}  // namespace tessiro::test
