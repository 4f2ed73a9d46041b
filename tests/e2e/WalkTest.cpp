// A user's first hour with the program, through its window: the first start
// with the intro; a new project of an imported WAV and MP3, moved, retimed
// and played; four inputs recorded over it; the project saved, the program
// left and started again, the project reopened from the recent files; the mix
// exported. What the card plays is held against the mix made directly, what
// was recorded against what the card's inputs gave.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "AudioSegment.h"
#include "ZelmoSettingsDialog.h"
#include "LevelEnvelopeForm.h"
#include "Zelmo.h"
#include "Folders.h"
#include "Lunder.h"
#include "Program.h"
#include "RecordedSignal.h"
#include "Walk.h"
#include "frame/MainFrame.h"
#include "frame/MenuResources.h"
#include "frame/MyMenu.h"
#include "pro.h"
#include "trackview/TrackViewGUI.h"
#include "view/ProView.h"

namespace tessiro::test {
namespace {

using platform::CVirtualWaveSystem;

constexpr int kNewProject = 32969;
constexpr int kSaveProject = 32923;
constexpr int kImportToTrack = 32789;
constexpr int kExportProject = 32914;
constexpr int kMixdownToTrack = 32805, kMixdownToMp3 = 32806;
// Mixdown to Track: its target list and the box that takes every track.
constexpr int kMixdownTarget = 1243, kMixdownAll = 1245;
constexpr int kRecord = 32776;
constexpr int kPlay = 32834;
constexpr int kRewind = 32931;
constexpr int kTrackViewCommand = 32944;
constexpr int kEditSnippet = 32915;
constexpr int kEditorView = 32945;
constexpr int kEffectsWindow = 32890;
constexpr int kCreateLoop = 32928;
constexpr int kFirstLoopEntry = 55100, kLastLoopEntry = 55131;
constexpr int kLoopBasedChoice = 1211;
// "Use Independent Channels?": No, one envelope for both channels.
constexpr int kSharedLevels = 1290;
// The Audio Editor's menus.
constexpr int kUndo = 32779, kRedo = 32780, kCut = 32864, kPasteOver = 32867, kFade = 32804, kStretch = 32911,
              kEcho = 32908, kEqualizer = 32878;
// The effect holder's equalizer: the 1 kHz band's level.
constexpr int kEqualizerBand = 1061;
// An edit dialog's presets.
constexpr int kPresetList = 1167;
// The recording window and its Stop button.
constexpr int kRecordingWindow = 284;
constexpr int kRecordingStop = 1016;
// Audio Track Properties: its input list and channel choice.
constexpr int kTrackProperties = 190;
constexpr int kInputList = 1097;
constexpr int kMonoChoice = 1022;
constexpr int kStereoChoice = 1023;

// A sine of hz at level, frames long, on every channel (channel c a little higher).
std::vector<int16_t> Sine(uint32_t rate, uint16_t channels, uint32_t frames, double hz, double level) {
  std::vector<int16_t> samples(size_t{frames} * channels);
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint16_t c = 0; c < channels; ++c) {
      const double t = static_cast<double>(f) / rate;
      samples[size_t{f} * channels + c] = static_cast<int16_t>(std::lround(level * std::sin(2 * M_PI * hz * (1 + 0.25 * c) * t)));
    }
  }
  return samples;
}

// An MP3 file made by the program's own codec from a sine.
bool WriteMp3File(const std::string& folder, const std::string& path, uint32_t frames, double hz) {
  const std::string raw = folder + "/tune.raw";
  const std::vector<int16_t> samples = Sine(44100, 2, frames, hz, 9000);
  {
    std::ofstream file(raw, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  }
  CLunder codec;
  const unsigned int result = codec.Encode(raw.c_str(), 128, AudioQuality{44100, 2, 16}, path.c_str(), nullptr);
  std::remove(raw.c_str());
  return result == kLunderDone && platform::FileExists(path);
}

// The samples of a 16-bit PCM WAV file (its data chunk), with its rate and channels.
std::vector<int16_t> ReadWaveFile(const std::string& path, uint32_t* rate, uint16_t* channels) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  std::vector<int16_t> samples;
  if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF") return samples;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.data() + at, 4);
    const uint32_t size = u32(at + 4);
    if (id == "fmt ") {
      *channels = static_cast<uint16_t>(static_cast<uint8_t>(bytes[at + 10]) | (static_cast<uint8_t>(bytes[at + 11]) << 8));
      *rate = u32(at + 12);
    } else if (id == "data") {
      const size_t end = std::min(bytes.size(), at + 8 + size);
      for (size_t i = at + 8; i + 1 < end; i += 2) {
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

std::vector<int16_t> g_decoded;
void TakeDecoded(unsigned char* data, OmbrelByteCount bytes, AudioQuality* format, short, int*) {
  if (!format || format->bitsPerSample != 16) return;
  const auto* samples = reinterpret_cast<const int16_t*>(data);
  for (OmbrelByteCount i = 0; i < bytes / 2; ++i) {
    // Mono comes back as both channels.
    g_decoded.push_back(samples[i]);
    if (format->channels == 1) g_decoded.push_back(samples[i]);
  }
}

// The samples of an MP3 file, 16-bit stereo, read by the program's own codec.
std::vector<int16_t> DecodeMp3(const std::string& path) {
  g_decoded.clear();
  CLunder codec;
  EXPECT_EQ(codec.Decode(path.c_str(), nullptr, &TakeDecoded), kLunderDone);
  return std::move(g_decoded);
}

// How closely b's loudness follows a's, block by block (b may lag a little, as
// a codec's delay makes it): the best correlation of their block levels.
double EnvelopeMatch(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  constexpr size_t kBlock = 1024;
  const auto levels = [](const std::vector<int16_t>& s) {
    std::vector<double> out;
    for (size_t at = 0; at + kBlock * 2 <= s.size(); at += kBlock * 2) {
      double sum = 0;
      for (size_t i = at; i < at + kBlock * 2; ++i) sum += static_cast<double>(s[i]) * s[i];
      out.push_back(std::sqrt(sum / (kBlock * 2)));
    }
    return out;
  };
  const std::vector<double> la = levels(a), lb = levels(b);
  double best = -1;
  for (size_t lag = 0; lag <= 3; ++lag) {
    const size_t n = std::min(la.size(), lb.size() > lag ? lb.size() - lag : 0);
    if (n < 8) continue;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
      ma += la[i];
      mb += lb[i + lag];
    }
    ma /= n;
    mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
      sab += (la[i] - ma) * (lb[i + lag] - mb);
      saa += (la[i] - ma) * (la[i] - ma);
      sbb += (lb[i + lag] - mb) * (lb[i + lag] - mb);
    }
    if (saa > 0 && sbb > 0) best = std::max(best, sab / std::sqrt(saa * sbb));
  }
  return best;
}

// How the recorders hand the known signal of a virtual input to a track.
struct Route {
  int track;
  int32_t inputIndex;  // physical input x 3 + (0 pair, 1 left, 2 right)
  int16_t channels;
};

void ExpectedFrame(const Route& route, uint64_t clockFrame, int16_t out[2]) {
  RecordedFrame(route.inputIndex, route.channels, clockFrame, out);
}

// Where each track's snippets start and end: what a user sees of the project.
std::vector<std::vector<std::pair<uint32_t, uint32_t>>> Layout(CWalk& walk) {
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> tracks;
  for (int t = 0; t < CAudioTrackList::kProjectTracks; ++t) {
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const auto& snippet : walk.SnippetsOn(t)) spans.emplace_back(snippet->start, snippet->end);
    tracks.push_back(std::move(spans));
  }
  return tracks;
}

// The first frame that differs, for a message; -1 when none.
long FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i / 2);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(n / 2);
}

class Walk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove((platform::ProgramFolder() + "/qvk.cfg").c_str());
    std::remove((platform::ProgramFolder() + "/profile.ini").c_str());
  }

  // Plays the project from its start with the tool bar's buttons until it ends; what the card played.
  std::vector<int16_t> PlayToEnd(const std::string& shot) {
    walk.TakePlayed();
    EXPECT_TRUE(walk.Press(kRewind));
    EXPECT_EQ(walk.App().playCursor, 0u);
    EXPECT_TRUE(walk.Press(kPlay));
    EXPECT_EQ(walk.App().playing.load(), 1);
    QTest::qWait(300);
    walk.Shot(shot);
    EXPECT_TRUE(walk.WaitUntilIdle());
    return walk.TakePlayed();
  }

  // What played is the project's mix, to the frame, and all of it.
  void ExpectTheMix(const std::vector<int16_t>& played) {
    const size_t frames = played.size() / 2;
    EXPECT_GE(frames, walk.App().project.projectEnd);
    const std::vector<int16_t> mix = walk.RenderProject(frames);
    EXPECT_EQ(FirstDifference(played, mix), -1) << "of " << frames << " frames";
  }

  void FirstStart();
  void NewProjectOfImports();
  void RecordFourInputs();
  void EditATake();
  void LoopsAndEffects();
  void SaveLeaveAndReopen();
  void ExportTheMix();

  CWalk walk;
  std::vector<int16_t> lastPlayed;
};

// 1. The first start's pages, then the intro, which plays to its end.
void Walk::FirstStart() {
  walk.AnswerFirstStart();
  ASSERT_TRUE(walk.StartProgram());
  EXPECT_TRUE(walk.Driver().HasMet(QStringLiteral("298")));
  EXPECT_TRUE(walk.Driver().HasMet(QStringLiteral("299")));
  CProApp& app = walk.App();
  EXPECT_EQ(app.audioFolder, walk.AudioFolder().Path());
  EXPECT_EQ(walk.Program().Frame().windowTitle(), QStringLiteral("Intro - Tessiro"));
  EXPECT_GT(app.project.projectEnd, 0u);
  ASSERT_EQ(app.playing.load(), 1) << "the intro plays";
  QTest::qWait(500);
  walk.Shot("step-1");
  ASSERT_TRUE(walk.WaitUntilIdle());
  ExpectTheMix(walk.TakePlayed());
}

// 2. New; a WAV at 48 kHz to track 1, an MP3 to track 2, the MP3 dragged on;
// tempo 100, pitch +2; played to its end.
void Walk::NewProjectOfImports() {
  CProApp& app = walk.App();
  ASSERT_TRUE(walk.Pick(kNewProject));
  EXPECT_EQ(app.project.projectEnd, 0u);
  const std::string wav = walk.UserFiles() / "voice.wav";
  const std::string mp3 = walk.UserFiles() / "tune.mp3";
  ASSERT_TRUE(WriteWaveFile(wav, 48000, 2, Sine(48000, 2, 48000 * 3, 440, 8000)));
  ASSERT_TRUE(WriteMp3File(walk.UserFiles().Path(), mp3, 44100 * 2, 330));

  walk.SelectTrack(0);
  walk.Driver().On(QStringLiteral("QFileDialog"), walk.ChooseFile(wav));
  ASSERT_TRUE(walk.Pick(kImportToTrack));
  ASSERT_EQ(walk.SnippetsOn(0).size(), 1u);
  // Three seconds at 48 kHz are three seconds here.
  const auto voice = walk.SnippetsOn(0)[0];
  EXPECT_NEAR(static_cast<double>(voice->end - voice->start), 3 * 44100.0, 2.0);
  EXPECT_EQ(voice->start, 0u);

  walk.SelectTrack(1);
  EXPECT_EQ(app.project.GetSelectedTrackIndex(), 1);
  walk.Driver().On(QStringLiteral("QFileDialog"), walk.ChooseFile(mp3));
  ASSERT_TRUE(walk.Pick(kImportToTrack));
  ASSERT_EQ(walk.SnippetsOn(1).size(), 1u);
  const auto tune = walk.SnippetsOn(1)[0];
  EXPECT_GE(tune->end - tune->start, 2 * 44100u);

  // The tune dragged a quarter of the lanes to the right.
  const QPoint from = walk.SnippetPoint(*tune);
  walk.Drag(from, from + QPoint(walk.TrackView().AreaWidth() / 4, 0));
  EXPECT_GT(walk.SnippetsOn(1)[0]->start, 0u) << "the drag moved the tune";
  EXPECT_EQ(walk.SnippetsOn(0)[0]->start, 0u) << "and nothing else";

  walk.Type(walk.TrackView().TempoEdit(), QStringLiteral("100"));
  EXPECT_FLOAT_EQ(app.project.tempo, 100.0f);
  walk.Type(walk.TrackView().PitchEdit(), QStringLiteral("2"));
  EXPECT_FLOAT_EQ(app.project.globalPitch.load(), 2.0f);
  EXPECT_EQ(app.modified, 1);

  lastPlayed = PlayToEnd("step-2");
  ExpectTheMix(lastPlayed);
}

// 3. Tracks 3 to 6 armed on a stereo pair, a left, a right and a second pair;
// five seconds recorded with the metronome while the project plays.
void Walk::RecordFourInputs() {
  CProApp& app = walk.App();
  const std::vector<Route> routes = {{2, 0, 2}, {3, 1, 1}, {4, 2, 1}, {5, 3, 2}};
  for (const Route& r : routes) {
    const int row = walk.ShowTrack(r.track);
    walk.Driver().On(QString("dlg%1").arg(kTrackProperties), [r](QWidget& dialog) {
      auto* inputs = Control<QComboBox>(&dialog, kInputList);
      ASSERT_NE(inputs, nullptr);
      ASSERT_GT(inputs->count(), r.inputIndex);
      inputs->setFocus();
      QTest::keyClick(inputs, Qt::Key_Home);
      for (int k = 0; k < r.inputIndex; ++k) QTest::keyClick(inputs, Qt::Key_Down);
      EXPECT_EQ(inputs->currentIndex(), r.inputIndex);
      auto* channels = Control<QRadioButton>(&dialog, r.channels == 1 ? kMonoChoice : kStereoChoice);
      ASSERT_NE(channels, nullptr);
      QTest::mouseClick(channels, Qt::LeftButton);
      ClickOk(dialog);
    });
    QPushButton* props = walk.TrackView().RowButton(row, CTrackViewGUI::kProps);
    ASSERT_NE(props, nullptr);
    QTest::mouseClick(props, Qt::LeftButton);
    EXPECT_EQ(walk.Track(r.track).inputIndex, r.inputIndex) << "track " << r.track;
    EXPECT_EQ(walk.Track(r.track).recordingChannels, r.channels) << "track " << r.track;
    QPushButton* arm = walk.TrackView().RowButton(row, CTrackViewGUI::kArm);
    ASSERT_NE(arm, nullptr);
    QTest::mouseClick(arm, Qt::LeftButton);
    EXPECT_EQ(walk.Track(r.track).armed, 1) << "track " << r.track;
  }
  EXPECT_EQ(app.metronome.parameters.on, 1) << "the metronome clicks over the recording";
  ASSERT_TRUE(walk.Press(kRewind));

  walk.TakePlayed();
  const size_t before = walk.Card().PlayedBytes(0).size();
  ASSERT_TRUE(walk.Pick(kRecord));
  ASSERT_EQ(app.recording.load(), 1);
  QWidget* window = walk.Program().Frame().findChild<QWidget*>(QString::number(kRecordingWindow));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return walk.Card().PlayedBytes(0).size() >= before + 5 * 44100 * 4; }, 30000));
  walk.Shot("step-3");
  QPushButton* stop = Control<QPushButton>(window, kRecordingStop);
  ASSERT_NE(stop, nullptr);
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(walk.WaitUntilIdle());
  EXPECT_FALSE(window->isVisible());

  // The clock frame at which project frame 0 played: the takes line up with it.
  uint64_t firstPlayed = 0;
  bool found = false;
  for (const CVirtualWaveSystem::PlayedRun& run : walk.Card().PlayedRuns(0)) {
    if (run.offset <= before && before < run.offset + run.bytes) {
      firstPlayed = run.firstFrame + (before - run.offset) / 4;
      found = true;
    }
  }
  ASSERT_TRUE(found);
  for (const Route& r : routes) {
    const auto takes = walk.SnippetsOn(r.track);
    ASSERT_EQ(takes.size(), 1u) << "track " << r.track;
    std::shared_ptr<CAudioSegment> segment;
    takes[0]->GetSegment(&segment);
    ASSERT_TRUE(segment);
    EXPECT_EQ(takes[0]->start, 0u);
    EXPECT_EQ(segment->GetChannels(), static_cast<uint16_t>(r.channels));
    EXPECT_GE(segment->length, 5 * 44100u - 2 * static_cast<uint32_t>(app.bufferFrames));
    const std::vector<int16_t> samples = CWalk::ReadSegment(*segment);
    ASSERT_EQ(samples.size(), size_t{segment->length} * r.channels);
    // An input that opened a moment after playback began has silence for the frames
    // before it; from its first sound on, every frame is the input's at that moment.
    uint32_t silent = 0;
    while (silent < segment->length && samples[size_t{silent} * r.channels] == 0 &&
           samples[size_t{silent} * r.channels + (r.channels - 1)] == 0) {
      ++silent;
    }
    // How late depends on the machine's load (real time); most of the take is the input's.
    EXPECT_LE(silent, 2 * 44100u) << "track " << r.track;
    EXPECT_GE(segment->length - silent, 3 * 44100u) << "track " << r.track;
    for (uint32_t k = silent; k < segment->length; ++k) {
      int16_t expect[2];
      ExpectedFrame(r, firstPlayed + k, expect);
      for (int c = 0; c < r.channels; ++c) {
        ASSERT_EQ(samples[size_t{k} * r.channels + c], expect[c]) << "track " << r.track << " frame " << k;
      }
    }
  }
}

// A window's preset double-clicked in its list, then OK.
CModalDriver::Answer PresetThenOk(const char* preset) {
  return [preset](QWidget& dialog) {
    auto* presets = Control<QListWidget>(&dialog, kPresetList);
    ASSERT_NE(presets, nullptr) << dialog.objectName().toStdString();
    const QList<QListWidgetItem*> found = presets->findItems(QString::fromLatin1(preset), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << preset;
    presets->scrollToItem(found[0]);
    const QPoint at = presets->visualItemRect(found[0]).center();
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(presets->viewport(), Qt::LeftButton, {}, at);
    ClickOk(dialog);
  };
}

std::vector<int16_t> Slice(const std::vector<int16_t>& audio, uint16_t channels, size_t from, size_t to) {
  return {audio.begin() + static_cast<std::ptrdiff_t>(from * channels),
          audio.begin() + static_cast<std::ptrdiff_t>(to * channels)};
}

// The amplitude of one frequency in a channel's frames [from, to).
double ToneLevel(const std::vector<int16_t>& audio, uint16_t channels, int channel, size_t from, size_t to, double hz) {
  const double step = 2.0 * M_PI * hz / 44100.0;
  double re = 0.0, im = 0.0;
  for (size_t f = from; f < to; ++f) {
    const double s = audio[f * channels + static_cast<size_t>(channel)];
    re += s * std::cos(step * static_cast<double>(f - from));
    im -= s * std::sin(step * static_cast<double>(f - from));
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(std::max<size_t>(to - from, 1));
}

int PeakOf(const std::vector<int16_t>& audio) {
  int peak = 0;
  for (int16_t s : audio) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// 4. The take on track 3 in the Audio Editor: a cut, a paste over it, a fade,
// an echo and an equalizer through the effect holder, a stretch; three undone,
// two redone.
void Walk::EditATake() {
  CProApp& app = walk.App();
  walk.ShowTrack(2);
  const auto take = walk.SnippetsOn(2).at(0);
  ASSERT_TRUE(walk.PickFromContextMenu(walk.SnippetPoint(*take), kEditSnippet));
  ASSERT_EQ(walk.Program().ViewHost().GetViewMode(), 2) << "the Audio Editor shows";
  ASSERT_TRUE(app.editorSegment);
  const uint16_t channels = app.editorSegment->GetChannels();
  ASSERT_EQ(channels, 2u);
  const auto audio = [&] {
    EXPECT_TRUE(app.editorSegment) << "the editor holds audio";
    return app.editorSegment ? CWalk::ReadSegment(*app.editorSegment) : std::vector<int16_t>{};
  };
  std::vector<std::vector<int16_t>> states{audio()};
  ASSERT_EQ(states[0].size(), size_t{app.editorSegment->length} * channels);

  // Cut: the highlight leaves, what follows closes up.
  uint32_t length = app.editorSegment->length;
  walk.Highlight(length / 5, length * 3 / 10);
  const uint32_t cutFrom = app.editorSegment->trackerStart, cutTo = app.editorSegment->trackerEnd;
  ASSERT_LT(cutFrom, cutTo);
  ASSERT_TRUE(walk.Pick(kCut));
  std::vector<int16_t> expected = Slice(states[0], channels, 0, cutFrom);
  const std::vector<int16_t> tail = Slice(states[0], channels, cutTo, length);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(FirstDifference(audio(), expected), -1) << "after the cut";
  states.push_back(audio());
  const std::vector<int16_t> clip = Slice(states[0], channels, cutFrom, cutTo);

  // Paste over at a click: the cut audio replaces as much as it holds.
  length = app.editorSegment->length;
  walk.Click(walk.EditorPoint(length / 2));
  const uint32_t at = app.editorSegment->trackerStart;
  ASSERT_LT(at + (cutTo - cutFrom), length);
  ASSERT_TRUE(walk.Pick(kPasteOver));
  expected = states[1];
  std::copy(clip.begin(), clip.end(), expected.begin() + static_cast<std::ptrdiff_t>(size_t{at} * channels));
  EXPECT_EQ(FirstDifference(audio(), expected), -1) << "after the paste over at " << at;
  states.push_back(audio());

  // A linear fade out of a highlight: nothing outside it changes, it ends in silence.
  walk.Highlight(length / 20, length / 5);
  const uint32_t fadeFrom = app.editorSegment->trackerStart, fadeTo = app.editorSegment->trackerEnd;
  walk.Driver().On(QStringLiteral("dlg231"), PresetThenOk("Fade Out - Linear"));
  ASSERT_TRUE(walk.Pick(kFade));
  ASSERT_TRUE(walk.Driver().HasMet(QStringLiteral("dlg231")));
  const std::vector<int16_t> faded = audio();
  ASSERT_EQ(faded.size(), states[2].size());
  EXPECT_EQ(Slice(faded, channels, 0, fadeFrom), Slice(states[2], channels, 0, fadeFrom));
  EXPECT_EQ(Slice(faded, channels, fadeTo, length), Slice(states[2], channels, fadeTo, length));
  const uint32_t lastPart = fadeTo - (fadeTo - fadeFrom) / 50;
  EXPECT_LT(PeakOf(Slice(faded, channels, lastPart, fadeTo)),
            PeakOf(Slice(states[2], channels, lastPart, fadeTo)) / 20 + 2) << "the fade ends in silence";
  EXPECT_NE(Slice(faded, channels, fadeFrom, fadeTo), Slice(states[2], channels, fadeFrom, fadeTo));
  states.push_back(faded);

  // An echo through the effect holder, as it first shows: the audio changes, its length does not.
  walk.Highlight(length * 7 / 20, length * 11 / 20);
  walk.Driver().On(QStringLiteral("dlg256"), ClickOk);
  ASSERT_TRUE(walk.Pick(kEcho));
  ASSERT_TRUE(walk.Driver().HasMet(QStringLiteral("dlg256")));
  const std::vector<int16_t> echoed = audio();
  ASSERT_EQ(echoed.size(), states[3].size());
  EXPECT_NE(echoed, states[3]) << "the echo is heard";
  states.push_back(echoed);

  // The equalizer through the holder, its 1 kHz band taken out: only the highlight changes.
  walk.Highlight(length * 12 / 20, length * 15 / 20);
  const uint32_t eqFrom = app.editorSegment->trackerStart, eqTo = app.editorSegment->trackerEnd;
  ASSERT_LT(eqFrom, eqTo);
  walk.Driver().On(QStringLiteral("dlg256"), [](QWidget& holder) {
    auto* band = Control<QLineEdit>(&holder, kEqualizerBand);
    ASSERT_NE(band, nullptr);
    QTest::mouseClick(band, Qt::LeftButton);
    QTest::keyClick(band, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(band, QStringLiteral("-140"));
    ClickOk(holder);
  });
  ASSERT_TRUE(walk.Pick(kEqualizer));
  const std::vector<int16_t> equalized = audio();
  ASSERT_EQ(equalized.size(), states[4].size());
  EXPECT_EQ(Slice(equalized, channels, 0, eqFrom), Slice(states[4], channels, 0, eqFrom));
  EXPECT_EQ(Slice(equalized, channels, eqTo, length), Slice(states[4], channels, eqTo, length));
  // The right input repeats every 4,000 frames: its 91st harmonic lies 3 Hz from the band's centre.
  // What the neighbouring harmonics leak into it at the equalizer's block edges depends on where
  // the highlight falls (8 to 80 times lower in trials); three times lower is asked.
  const size_t whole = (eqTo - eqFrom) / 4000 * 4000;
  const double harmonic = 91.0 * 44100.0 / 4000.0;
  EXPECT_LT(ToneLevel(equalized, channels, 1, eqFrom, eqFrom + whole, harmonic) * 3.0,
            ToneLevel(states[4], channels, 1, eqFrom, eqFrom + whole, harmonic))
      << "the band is taken out";
  states.push_back(equalized);

  // Slowed down by a quarter: the highlight lasts a quarter longer, what is before it stays.
  walk.Highlight(length * 6 / 10, length * 8 / 10);
  const uint32_t stretchFrom = app.editorSegment->trackerStart, stretchTo = app.editorSegment->trackerEnd;
  walk.Driver().On(QStringLiteral("dlg254"), PresetThenOk("Slow Down 25%"));
  ASSERT_TRUE(walk.Pick(kStretch));
  const std::vector<int16_t> stretched = audio();
  // A quarter longer, to the frame.
  const uint32_t range = stretchTo - stretchFrom;
  EXPECT_EQ(app.editorSegment->length, length + static_cast<uint32_t>(std::llround(1.25 * range)) - range);
  EXPECT_EQ(Slice(stretched, channels, 0, stretchFrom), Slice(states[5], channels, 0, stretchFrom));
  const size_t newLength = app.editorSegment->length;
  EXPECT_EQ(Slice(stretched, channels, newLength - (length - stretchTo), newLength),
            Slice(states[5], channels, stretchTo, length)) << "what follows the highlight";
  states.push_back(stretched);
  walk.Shot("step-4");

  // Undo three times, redo twice: each state comes back whole.
  const int last = static_cast<int>(states.size()) - 1;
  for (int k = last - 1; k >= last - 3; --k) {
    ASSERT_TRUE(walk.Pick(kUndo));
    EXPECT_EQ(FirstDifference(audio(), states[static_cast<size_t>(k)]), -1) << "undone to state " << k;
  }
  for (int k = last - 2; k <= last - 1; ++k) {
    ASSERT_TRUE(walk.Pick(kRedo));
    EXPECT_EQ(FirstDifference(audio(), states[static_cast<size_t>(k)]), -1) << "redone to state " << k;
  }
  // Back to the tracks.
  ASSERT_TRUE(walk.Pick(kTrackViewCommand));
  ASSERT_EQ(walk.Program().ViewHost().GetViewMode(), 1);
}


// 5. A loop made of the editor's audio, laid on a loop track; echo and reverb
// on track 1 and on the output, the output's reverb bypassed while it plays.
void Walk::LoopsAndEffects() {
  CProApp& app = walk.App();
  const int loopsBefore = app.loopBank.GetCount();
  ASSERT_TRUE(walk.Pick(kEditorView));
  ASSERT_TRUE(walk.Pick(kCreateLoop));
  ASSERT_EQ(app.loopBank.GetCount(), loopsBefore + 1);
  ASSERT_TRUE(walk.Pick(kTrackViewCommand));

  // Track 7 becomes a loop track in its properties.
  const int row = walk.ShowTrack(6);
  walk.Driver().On(QString("dlg%1").arg(kTrackProperties), [](QWidget& dialog) {
    auto* loops = Control<QRadioButton>(&dialog, kLoopBasedChoice);
    ASSERT_NE(loops, nullptr);
    QTest::mouseClick(loops, Qt::LeftButton);
    ClickOk(dialog);
  });
  QTest::mouseClick(walk.TrackView().RowButton(row, CTrackViewGUI::kProps), Qt::LeftButton);
  ASSERT_EQ(walk.Track(6).GetType(), CAudioTrack::kTypeLoopBased);
  walk.SelectTrack(6);
  ASSERT_TRUE(walk.Press(kRewind));
  int loopCommand = 0;
  walk.Program().Frame().OwnerDrawnMenu()->ForEachCommand([&](QAction&, int id) {
    if (id >= kFirstLoopEntry && id <= kLastLoopEntry) loopCommand = id;
  });
  ASSERT_NE(loopCommand, 0) << "the Insert Loop menu lists the loop";
  ASSERT_TRUE(walk.Pick(loopCommand));
  ASSERT_EQ(walk.SnippetsOn(6).size(), 1u);
  EXPECT_EQ(walk.SnippetsOn(6)[0]->kind, CAudioSnippet::kKindLoop);
  EXPECT_EQ(walk.SnippetsOn(6)[0]->start, 0u);

  // The effects window: echo and reverb on track 1, then on the output.
  ASSERT_TRUE(walk.Pick(kEffectsWindow));
  auto* window = walk.Program().Frame().findChild<dialogs::CZelmoSettingsDialog*>();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 2000));
  auto* chains = Control<QComboBox>(window, dialogs::CZelmoSettingsDialog::kChainCombo);
  auto* effects = Control<QComboBox>(window, dialogs::CZelmoSettingsDialog::kAddCombo);
  QPushButton* add = Control<QPushButton>(window, dialogs::CZelmoSettingsDialog::kAdd);
  ASSERT_TRUE(chains && effects && add);
  for (int chain : {1, 0}) {
    ChooseByKeys(chains, chain);
    for (int effect : {forms::CEffectsWindowForm::kAddEcho, forms::CEffectsWindowForm::kAddReverb}) {
      ChooseByKeys(effects, effect);
      QTest::mouseClick(add, Qt::LeftButton);
    }
    ASSERT_TRUE(app.effectChains[static_cast<size_t>(chain)]) << "chain " << chain;
    EXPECT_EQ(app.effectChains[static_cast<size_t>(chain)]->NumberOfEffects(), 2) << "chain " << chain;
  }
  walk.Shot("step-5a");

  // Played whole, the effects are in what sounds as the mixer makes them.
  ExpectTheMix(PlayToEnd("step-5b"));

  // The output's reverb, the effect shown, bypassed a second into playback.
  auto* bypass = Control<QCheckBox>(window, dialogs::CZelmoSettingsDialog::kBypassCurrent);
  ASSERT_NE(bypass, nullptr);
  walk.TakePlayed();
  ASSERT_TRUE(walk.Press(kRewind));
  ASSERT_TRUE(walk.Press(kPlay));
  QTest::qWait(1000);
  QTest::mouseClick(bypass, Qt::LeftButton);
  EXPECT_TRUE(bypass->isChecked());
  walk.Shot("step-5");
  ASSERT_TRUE(walk.WaitUntilIdle());
  const std::vector<int16_t> played = walk.TakePlayed();
  const size_t frames = played.size() / 2;
  const std::vector<int16_t> bypassed = walk.RenderProject(frames);
  QTest::mouseClick(bypass, Qt::LeftButton);
  const std::vector<int16_t> whole = walk.RenderProject(frames);
  QTest::mouseClick(bypass, Qt::LeftButton);
  ASSERT_NE(whole, bypassed) << "the reverb is heard";
  // Up to the click it sounds with the reverb, from the click on without.
  const long withUntil = FirstDifference(played, whole);
  size_t withoutFrom = frames;
  while (withoutFrom > 0 && played[2 * withoutFrom - 2] == bypassed[2 * withoutFrom - 2] &&
         played[2 * withoutFrom - 1] == bypassed[2 * withoutFrom - 1]) {
    --withoutFrom;
  }
  EXPECT_GT(withUntil, 44100 / 2) << "the reverb played until the click";
  EXPECT_LE(withoutFrom, static_cast<size_t>(withUntil) + static_cast<size_t>(app.bufferFrames) * 4)
      << "and stopped with it";
  EXPECT_LT(withoutFrom, frames - 44100) << "the rest played without it";

  // A level envelope on track 2, one channel for both: its first point typed down to -6 dB.
  ChooseByKeys(chains, 2);
  ChooseByKeys(effects, forms::CEffectsWindowForm::kAddLevels);
  walk.Driver().On(QStringLiteral("dlg269"), [](QWidget& ask) { ClickButton(ask, kSharedLevels); });
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(walk.Driver().HasMet(QStringLiteral("dlg269")));
  CZelmo* chain = app.effectChains[2].get();
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->NumberOfEffects(), 1);
  auto* envelope = Control<QWidget>(window, forms::CAudioLevelsVisualDialog::kTemplateId);
  ASSERT_NE(envelope, nullptr);
  ASSERT_TRUE(envelope->isVisible()) << "the levels tab shows its envelope";
  const std::vector<int16_t> unlevelled = walk.RenderProject(frames);
  // Point 1 sits at the start at 100 %; a click on it shows it in the fields.
  const QPoint first(forms::CAudioLevelsVisualDialog::kAreaLeft,
                     forms::CAudioLevelsVisualDialog::kAreaTop + forms::CAudioLevelsVisualDialog::GainToY(1.0f));
  QTest::mouseMove(envelope, first);
  QTest::mouseClick(envelope, Qt::LeftButton, {}, first);
  walk.Type(Control<QLineEdit>(envelope, forms::CAudioLevelsVisualDialog::kLevel), QStringLiteral("-6"));
  Zelmo_Level_Entry point{};
  ASSERT_EQ(chain->CopyLevelEntries(0, 1, &point, 1), 1);
  EXPECT_NEAR(point.gain, 0.501187f, 1e-5f);
  walk.Shot("step-5c");
  const std::vector<int16_t> levelled = PlayToEnd("step-5d");
  ExpectTheMix(levelled);
  // The two plays may end a buffer apart: compared over what both hold.
  const size_t common = std::min(levelled.size(), unlevelled.size()) / 2;
  EXPECT_NE(Slice(levelled, 2, 0, common), Slice(unlevelled, 2, 0, common)) << "track 2 is heard lower";
  window->close();
}

// 6. Saved; the program left (its temporary audio goes) and started again;
// the project from the recent files, as it was, sounding the same.
void Walk::SaveLeaveAndReopen() {
  CProApp& app = walk.App();
  const std::string project = walk.UserFiles() / "first hour.qvk";
  walk.Driver().On(QStringLiteral("QFileDialog"), walk.ChooseFile(project));
  ASSERT_TRUE(walk.Pick(kSaveProject));
  EXPECT_TRUE(platform::FileExists(project));
  EXPECT_EQ(app.modified, 0);
  EXPECT_EQ(walk.Program().Frame().windowTitle(), QStringLiteral("first hour - Tessiro"));
  const auto layout = Layout(walk);
  const float tempo = app.project.tempo;
  const float pitch = app.project.globalPitch.load();
  const std::vector<int16_t> before = PlayToEnd("step-6a");
  ExpectTheMix(before);

  walk.ExitProgram();
  std::vector<std::string> left;
  for (const std::string& name : platform::ListFolder(walk.AudioFolder() / "qvk_temp")) {
    if (name.rfind("QRVD", 0) == 0) left.push_back(name);
  }
  EXPECT_TRUE(left.empty()) << left.size() << " temporary files were left, the first " << left.front();

  ASSERT_TRUE(walk.StartProgram());
  EXPECT_EQ(walk.App().project.projectEnd, 0u) << "a second start begins with a new project";
  ASSERT_TRUE(walk.Pick(menu::kRecentFileFirst));
  EXPECT_EQ(walk.App().projectPath, project);
  EXPECT_EQ(walk.Program().Frame().windowTitle(), QStringLiteral("first hour - Tessiro"));
  EXPECT_EQ(Layout(walk), layout);
  EXPECT_FLOAT_EQ(walk.App().project.tempo, tempo);
  EXPECT_FLOAT_EQ(walk.App().project.globalPitch.load(), pitch);
  const std::vector<int16_t> after = PlayToEnd("step-6");
  EXPECT_EQ(FirstDifference(after, before), -1) << "it sounds as it did";
}

// 7. The mix exported to WAV and to MP3, and mixed down to a track.
void Walk::ExportTheMix() {
  CProApp& app = walk.App();
  const std::string wav = walk.UserFiles() / "mix.wav";
  walk.Driver().On(QStringLiteral("QFileDialog"), walk.ChooseFile(wav));
  walk.Driver().On(QStringLiteral("dlg285"), ClickOk);
  ASSERT_TRUE(walk.Pick(kExportProject));
  uint32_t rate = 0;
  uint16_t channels = 0;
  const std::vector<int16_t> exported = ReadWaveFile(wav, &rate, &channels);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(channels, 2u);
  ASSERT_GE(exported.size() / 2, app.project.projectEnd);
  const std::vector<int16_t> mix = walk.RenderProject(exported.size() / 2);
  EXPECT_EQ(FirstDifference(exported, mix), -1) << "the file holds the mix";

  // The MP3 holds the same sound, as near as the codec keeps it.
  const std::string mp3 = walk.UserFiles() / "mix.mp3";
  walk.Driver().On(QStringLiteral("QFileDialog"), walk.ChooseFile(mp3));
  ASSERT_TRUE(walk.Pick(kMixdownToMp3));
  const std::vector<int16_t> decoded = DecodeMp3(mp3);
  EXPECT_NEAR(static_cast<double>(decoded.size()) / 2, static_cast<double>(exported.size()) / 2, 0.1 * 44100);
  EXPECT_GT(EnvelopeMatch(exported, decoded), 0.9) << "the MP3 follows the mix";

  // Mixed down onto track 8: one snippet that sounds as the rest of the project does.
  walk.Driver().On(QStringLiteral("dlg262"), [](QWidget& dialog) {
    ChooseByKeys(Control<QComboBox>(&dialog, kMixdownTarget), 7);
    ClickButton(dialog, kMixdownAll);
    ClickOk(dialog);
  });
  ASSERT_TRUE(walk.Pick(kMixdownToTrack));
  ASSERT_TRUE(walk.Driver().HasMet(QStringLiteral("dlg262")));
  const auto mixed = walk.SnippetsOn(7);
  ASSERT_EQ(mixed.size(), 1u);
  std::shared_ptr<CAudioSegment> segment;
  mixed[0]->GetSegment(&segment);
  ASSERT_TRUE(segment);
  const std::vector<int16_t> track = CWalk::ReadSegment(*segment);
  EXPECT_GE(segment->length, app.project.projectEnd - 44100) << "the whole project";
  // A mixdown leaves out the output's effects and gains and the project's pitch: it follows
  // the exported mix in loudness, not sample for sample.
  EXPECT_GT(EnvelopeMatch(exported, track), 0.5) << "the track follows the mix";
  EXPECT_GT(PeakOf(track), PeakOf(exported) / 4) << "and is not silent";
  walk.Shot("step-7");
}

TEST_F(Walk, AUsersFirstHour) {
  ASSERT_NO_FATAL_FAILURE(FirstStart());
  ASSERT_NO_FATAL_FAILURE(NewProjectOfImports());
  ASSERT_NO_FATAL_FAILURE(RecordFourInputs());
  ASSERT_NO_FATAL_FAILURE(EditATake());
  ASSERT_NO_FATAL_FAILURE(LoopsAndEffects());
  ASSERT_NO_FATAL_FAILURE(SaveLeaveAndReopen());
  ASSERT_NO_FATAL_FAILURE(ExportTheMix());
}

}  // namespace
}  // namespace tessiro::test
