/*
 * Tests for the desktop program, driven through its Qt interface. They cover how requests reach
 * their handlers, how message boxes map onto answers, how the signal watcher works, and whole
 * program runs built by the ProgramRun fixture. Those runs start the program, stop the intro,
 * dispatch command numbers through the router, and then check the frame, the application state and
 * the files written on shutdown. A modal dialog blocks inside the call that opens it, so each test
 * first queues a zero-delay QTimer callback; that callback runs in the dialog's nested event loop
 * and answers it. The fixture deletes the configuration and profile before each test, so every run
 * is a first start.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "AudioSegment.h"
#include "ZelmoSettingsDialog.h"
#include "FXHolderWindow.h"
#include "Folders.h"
#include "ModalDriver.h"
#include "ProjectFormat.h"
#include "OperationWindow.h"
#include "Program.h"
#include "QtUserInterface.h"
#include "SignalWatcher.h"
#include "TempFolder.h"
#include "frame/MainFrame.h"
#include "controls/MyEdit.h"
#include "edit/EditOperation.h"
#include "frame/PositionSlider.h"
#include "frame/ToolBarTrackLower.h"
#include "pro.h"
#include "requests/EditRequests.h"
#include "requests/StartupRequests.h"
#include "requests/ViewRequests.h"

namespace tessiro::test {
namespace {

// A request type of the shape Request and Handlers().On work with: a kind string plus a nested
// Result type. The handler below doubles the asked value.
struct CustomRequest {
  static constexpr const char* kKind = "CCustomDialog";
  int asked = 0;
  struct Result {
    int answer = 0;
  };
};

// With no handler registered, Request returns an empty optional, which is how a cancel reads. Once
// On registers a handler, its optional is passed back, so asking 3 gives 6.
TEST(QtUserInterface, ARequestNobodyAnswersIsACancel) {
  CQtUserInterface ui;
  EXPECT_FALSE(ui.Request(CustomRequest{3}).has_value());
  ui.Handlers().On<CustomRequest>([](const CustomRequest& r) {
    return std::optional<CustomRequest::Result>(CustomRequest::Result{r.asked * 2});
  });
  std::optional<CustomRequest::Result> answer = ui.Request(CustomRequest{3});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->answer, 6);
}

// Presses a button of the next message box once it shows.
void PressWhenShown(QMessageBox::StandardButton which, QString* text, QMessageBox::Icon* icon) {
  // The zero-delay timer fires only when an event loop runs again, which is the box's own modal
  // loop, so activeModalWidget is that box. The pointers are captured by value, and the caller's
  // strings must outlive the box. ASSERT_NE here only returns from the lambda.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *text = box->text();
    *icon = box->icon();
    box->button(which)->click();
  });
}

TEST(QtUserInterface, MessageBoxesAnswerWithTheButtonPressed) {
  CQtUserInterface ui;
  struct Case {
    ui::Icon icon;
    ui::Buttons buttons;
    QMessageBox::StandardButton press;
    QMessageBox::Icon shown;
    int answer;
  };
  // Each case pairs the interface's icon and buttons with the Qt icon expected and the button to
  // press. For example, Error with OkCancel must show Critical, and pressing Cancel must return
  // kAnswerCancel.
  const Case cases[] = {
      {ui::Icon::Information, ui::Buttons::Ok, QMessageBox::Ok, QMessageBox::Information, ui::kAnswerOk},
      {ui::Icon::Error, ui::Buttons::OkCancel, QMessageBox::Cancel, QMessageBox::Critical, ui::kAnswerCancel},
      {ui::Icon::Question, ui::Buttons::YesNoCancel, QMessageBox::No, QMessageBox::Question, ui::kAnswerNo},
      {ui::Icon::Warning, ui::Buttons::YesNo, QMessageBox::Yes, QMessageBox::Warning, ui::kAnswerYes},
  };
  for (const Case& c : cases) {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The press is queued before MessageBox blocks; queued after, it would never run while the box
    // waits.
    PressWhenShown(c.press, &text, &icon);
    EXPECT_EQ(ui.MessageBox("Sorry, cannot perform this operation during playback.", c.icon, c.buttons), c.answer);
    EXPECT_EQ(text, QStringLiteral("Sorry, cannot perform this operation during playback."));
    EXPECT_EQ(icon, c.shown);
  }
}

// raise runs the watcher's signal handler at once, but the callback is deferred to the event loop.
// So requests stays 0 until qWaitFor spins the loop. Two signals may fold into one request, hence
// the check for at least 1.
TEST(SignalWatcher, ATerminationSignalBecomesARequestOnTheEventLoop) {
  int requests = 0;
  {
    CSignalWatcher watcher([&] { ++requests; });
    ASSERT_TRUE(watcher.IsWatching());
    raise(SIGTERM);
    raise(SIGINT);
    EXPECT_EQ(requests, 0) << "nothing runs inside the handler";
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests >= 1; }, 2000));
  }
  // By now the watcher has left its scope at the closing brace above, so SIGTERM's disposition is
  // read back after its destructor ran.
  struct sigaction now = {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the watcher gives the signals back";
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every run here is a first start, with the audio folder of the test.
    std::remove((platform::ProgramFolder() + "/qvk.cfg").c_str());
    // The profile holds the saved window position read back in the first test, so it must not
    // survive from an earlier run.
    std::remove((platform::ProgramFolder() + "/profile.ini").c_str());
    // The program is made only after both files are gone, so its start sees no earlier
    // configuration.
    program = MakeProgram();
  }
  // Resetting here runs the program's destructor before the next test's SetUp removes the files it
  // writes.
  void TearDown() override { program.reset(); }

  // Handlers are registered before Start, so the first start's requests find them instead of
  // opening windows. The second start-up page is answered with this fixture's temporary folder and
  // 0. Because the lambda captures this, the fixture must outlive the program.
  std::unique_ptr<CProgram> MakeProgram(const std::string& project = "") {
    CProgram::Options options;
    options.watchSignals = false;
    options.projectPath = project;
    auto made = std::make_unique<CProgram>(options);
    // The first start's pages, answered without their windows, the settings with a folder of the test.
    made->Ui().Handlers().On<InitDialog1Request>(
        [](const InitDialog1Request&) { return std::optional<InitDialog1Request::Result>(InitDialog1Request::Result{}); });
    // The views' empty-editor notices are answered without their windows too.
    made->Ui().Handlers().On<NoAudioEditingExistsRequest>([](const NoAudioEditingExistsRequest&) {
      return std::optional<NoAudioEditingExistsRequest::Result>(NoAudioEditingExistsRequest::Result{});
    });
    made->Ui().Handlers().On<NoLoopsExistRequest>([](const NoLoopsExistRequest&) {
      return std::optional<NoLoopsExistRequest::Result>(NoLoopsExistRequest::Result{});
    });
    made->Ui().Handlers().On<InitDialog2Request>([this](const InitDialog2Request&) {
      return std::optional<InitDialog2Request::Result>(InitDialog2Request::Result{audio.Path(), 0});
    });
    return made;
  }

  // A first start plays the intro; these tests begin once the user has stopped it (Esc).
  bool StartAndStopIntro() {
    // Command 32955 stops the intro. The method returns false if Start fails or if playing has not
    // dropped to 0 within 5 seconds.
    if (!program->Start()) return false;
    program->Router().Dispatch(32955);
    return QTest::qWaitFor([this] { return program->App().playing.load() == 0; }, 5000);
  }

  // Declared before program, so it is destroyed after it; the program is handed this folder's path
  // at start-up.
  CTempFolder audio;
  std::unique_ptr<CProgram> program;
};

TEST_F(ProgramRun, AFirstStartOpensTheIntroAndShutsDownWritingTheConfiguration) {
  const std::string config = platform::ProgramFolder() + "/qvk.cfg";
  bool painted = false;
  // The first-paint handler is set before Start so the first paint cannot be missed.
  program->SetFirstPaintHandler([&] { painted = true; });
  ASSERT_TRUE(program->Start());
  CMainFrame& frame = program->Frame();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("Intro - Tessiro"));
  EXPECT_EQ(program->App().playing.load(), 1) << "the intro plays at once";
  program->Router().Dispatch(32955);
  ASSERT_TRUE(QTest::qWaitFor([this] { return program->App().playing.load() == 0; }, 5000));
  EXPECT_EQ(program->App().initialised, 1);
  EXPECT_EQ(program->ViewHost().GetViewMode(), 1);
  EXPECT_FALSE(program->ProgressWindow().Exists()) << "start-up's progress window has gone";
  EXPECT_TRUE(program->Router().IsEnabled(32969));
  EXPECT_TRUE(program->Router().IsEnabled(32924));
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted; }, 3000));
  EXPECT_GT(program->FirstPaintMs(), 0);

  // The views by the View menu's commands: their menus and bands come with them.
  program->Router().Dispatch(32945);
  // After command 32945, the frame's owner-drawn menu must be the editor menu, and band 1 is
  // shown.
  EXPECT_EQ(frame.OwnerDrawnMenu(), frame.editorMenu.get());
  EXPECT_EQ(frame.shownBand, 1);
  // Setting playing by hand is enough for the router to disable 32924 and for 32946 to show the
  // playback notice instead of changing the view; band 1 stays shown.
  program->App().playing = 1;
  EXPECT_FALSE(program->Router().IsEnabled(32924)) << "Open waits while audio plays";
  QString text;
  QMessageBox::Icon icon;
  PressWhenShown(QMessageBox::Ok, &text, &icon);
  program->Router().Dispatch(32946);
  EXPECT_EQ(text, QStringLiteral("Sorry, cannot perform this operation during playback."));
  EXPECT_EQ(frame.shownBand, 1);
  // Playing is set back to 0 before closing.
  program->App().playing = 0;

  // RequestClose only hides the frame; the configuration file is checked after program.reset
  // destroys the program. The profile's MainWndPos must start with "0,1,".
  program->RequestClose();
  EXPECT_FALSE(frame.isVisible());
  program.reset();
  EXPECT_TRUE(platform::FileExists(config));
  QSettings profile(QString::fromStdString(platform::ProgramFolder() + "/profile.ini"), QSettings::IniFormat);
  EXPECT_TRUE(profile.value(QStringLiteral("Settings/MainWndPos")).toString().startsWith(QStringLiteral("0,1,")));
}

TEST_F(ProgramRun, ACloseRequestFirstClosesABoxThatWaitsForAnAnswer) {
  ASSERT_TRUE(StartAndStopIntro());
  int answer = -1;
  // The box opens from the event loop at 0 ms, and the close request arrives at 50 ms, inside the
  // box's nested loop. If MessageBox never returned, answer would stay -1.
  QTimer::singleShot(0, [&] {
    answer = program->Ui().MessageBox("Overwrite?", ui::Icon::Question, ui::Buttons::YesNoCancel);
  });
  QTimer::singleShot(50, [&] { program->RequestClose(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !program->Frame().isVisible(); }, 3000));
  EXPECT_EQ(answer, ui::kAnswerCancel) << "the box took its safe answer";
}

TEST_F(ProgramRun, AnEditOperationAsksItsDialogAndACancelAnswersNothing) {
  ASSERT_TRUE(StartAndStopIntro());
  QString shown;
  QTimer::singleShot(0, [&] {
    // If the modal widget is not an operation window, nothing is rejected and shown stays empty,
    // which fails the check below.
    if (auto* window = qobject_cast<dialogs::COperationWindow*>(QApplication::activeModalWidget())) {
      shown = window->windowTitle();
      window->reject();
    }
  });
  VolumeDialogRequest request;
  // No handler is registered for this request, so the real dialog opens; rejecting it yields no
  // value.
  EXPECT_FALSE(program->Ui().Request(request).has_value());
  EXPECT_FALSE(shown.isEmpty()) << "the volume dialog was shown";
}

// The Settings menu's commands open their dialogs over the main window; a
// dialog's OK hands its answer to the command, its Cancel nothing.
TEST_F(ProgramRun, TheSettingsCommandsOpenTheirDialogs) {
  ASSERT_TRUE(StartAndStopIntro());
  struct Case {
    int command;
    const char* dialog;
    const char* title;
  };
  // Each command number is paired with its dialog's object name and window title.
  const Case cases[] = {
      {32913, "dlg257", "Project Settings"},
      {32787, "dlg288", "Application Settings"},
      {32929, "dlg283", "Color Settings"},
      {32792, "dlg265", "Metronome Settings"},
  };
  for (const Case& c : cases) {
    QString shown, title;
    QWidget* owner = nullptr;
    // Queued before Dispatch, because Dispatch blocks while the dialog is open. If no dialog
    // opens, shown and title stay empty and owner stays null.
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        shown = dialog->objectName();
        title = dialog->windowTitle();
        owner = dialog->parentWidget();
        dialog->reject();
      }
    });
    // Dispatch returns true when the router handled the command.
    ASSERT_TRUE(program->Router().Dispatch(c.command)) << c.title;
    EXPECT_EQ(shown, QString(c.dialog)) << c.title;
    EXPECT_EQ(title, QString(c.title));
    EXPECT_EQ(owner, &program->Frame()) << c.title;
  }

  // Application Settings: the follow box clicked and OK reach the application.
  const int32_t follow = program->App().followWaveform;
  // Inside this lambda, follow names the check box, shadowing the saved int outside it. The button
  // named "1" is OK, as in AnswerHolder.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* follow = dialog->findChild<QCheckBox*>(QStringLiteral("1320"));
    ASSERT_NE(follow, nullptr);
    follow->click();
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  program->Router().Dispatch(32787);
  // Clicking toggles the box, so a saved 0 must become 1 and any nonzero value must become 0. Both
  // the live value and the configuration's copy must change.
  EXPECT_EQ(program->App().followWaveform, follow ? 0 : 1);
  EXPECT_EQ(program->App().config.followWaveform, follow ? 0 : 1);
}

TEST_F(ProgramRun, TheSliderMovesThePlayPositionOfTheProject) {
  ASSERT_TRUE(StartAndStopIntro());
  // The project is 441000 frames long, ten seconds at 44100 Hz; one page step from 0 must land the
  // play cursor at 8820.
  program->App().project.projectEnd = 44100 * 10;
  CMyToolBarTrackLower& bar = *program->Frame().trackToolBar;
  bar.positionSlider->setSliderPosition(0);
  bar.positionSlider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(program->App().playCursor, 8820u);
  EXPECT_FALSE(bar.positionBox->text().isEmpty());
}

// One second of a 1 kHz sine at -12 dB on both channels, as the Audio Editor's independent audio.
std::shared_ptr<CAudioSegment> EditorSine(CProApp& app, std::vector<int16_t>* samples) {
  // Samples are interleaved left/right, with both channels equal. An amplitude of 8000 out of
  // 32767 is about -12.25 dBFS, and 1000 Hz at 44100 Hz gives 44.1 samples per cycle.
  constexpr uint32_t kFrames = 44100;
  samples->resize(2 * kFrames);
  for (uint32_t f = 0; f < kFrames; ++f) {
    (*samples)[2 * f] = (*samples)[2 * f + 1] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 1000.0 * f / 44100.0));
  }
  auto segment = std::make_shared<CAudioSegment>(app.tempFolder);
  segment->SetFormat(AudioQuality{44100, 2, 16});
  // Open(1) is expected to return 1 and Write to return 0; the frame count is checked through the
  // length fields set afterwards.
  EXPECT_EQ(segment->Open(1), 1);
  uint32_t written = 0;
  EXPECT_EQ(segment->Write(samples->data(), kFrames, &written), 0);
  segment->Close();
  // Length and the view's end and width all cover the whole second, so an edit over the dialog's
  // range sees every frame.
  segment->length = segment->viewEnd = segment->viewWidth = kFrames;
  app.SetEditorIndependentAudio(segment);
  // The segment is returned so callers can check that an edit replaced it, or that it left it
  // alone.
  return segment;
}

std::vector<int16_t> SamplesOf(const CAudioSegment& segment) {
  // The whole PCM file is read as bytes and reinterpreted as native-order 16-bit samples. An odd
  // trailing byte is dropped by the division by 2, and an unreadable file yields an empty vector.
  std::ifstream in(segment.GetPcmFileName(), std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

int Peak(const std::vector<int16_t>& s, size_t firstFrame, size_t endFrame) {
  int peak = 0;
  // Frame bounds become interleaved sample indexes by doubling, clipped to the vector's size, so
  // an empty range gives 0. int{s[i]} widens before abs, so -32768 gives 32768.
  for (size_t i = 2 * firstFrame; i < std::min(s.size(), 2 * endFrame); ++i) peak = std::max(peak, std::abs(int{s[i]}));
  return peak;
}

// Types text into a control of the open effect holder and presses OK (or Cancel);
// the window's caption and what the control showed before are kept.
void AnswerHolder(int control, const char* text, bool ok, QString* caption, QString* before) {
  // The control is found by its number used as an object name. selectAll makes the typed text
  // replace the old value. Button 1 is OK and button 2 is Cancel. The caller's strings stay alive
  // because the caller blocks in the call that opens the holder.
  QTimer::singleShot(0, [=] {
    auto* window = qobject_cast<dialogs::CFXHolderWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    *caption = window->windowTitle();
    auto* edit = window->findChild<QLineEdit*>(QString::number(control));
    ASSERT_NE(edit, nullptr);
    *before = edit->text();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    window->findChild<QPushButton*>(QString::number(ok ? 1 : 2))->click();
  });
}

// Each effect tool of the Audio Editor opens the holder with its panel; what
// is typed there is what the audio gets, and the next showing starts from it.
TEST_F(ProgramRun, TheEffectToolsApplyWhatTheHolderWasGiven) {
  ASSERT_TRUE(StartAndStopIntro());
  CProApp& app = program->App();
  struct Case {
    int32_t operation;
    const char* caption;
    int control;
    const char* text;
    std::function<void(const std::vector<int16_t>& in, const std::vector<int16_t>& out)> check;
  };
  // The check requires the first silentFrames frames of the output to be exactly zero, and a peak
  // above 500 after them. The silent stretch differs per effect; for the echo it is 13000 frames,
  // about 0.29 seconds.
  const auto dryGone = [](size_t silentFrames) {
    return [silentFrames](const std::vector<int16_t>&, const std::vector<int16_t>& out) {
      EXPECT_EQ(Peak(out, 0, silentFrames), 0) << "no dry signal";
      EXPECT_GT(Peak(out, silentFrames, 44100), 500) << "the effect's own sound";
    };
  };
  const Case cases[] = {
      {EditOpEcho, "Echo Effect", 1163, "-140", dryGone(13000)},
      {EditOpReverb, "Reverb Effect", 1163, "-140", dryGone(40)},
      {EditOpFlange, "Flange Effect", 1163, "-140", dryGone(20)},
      {EditOpChorus, "Chorus Effect", 1163, "-140", dryGone(400)},
      {EditOpEqualizer, "Equalizer Effect", 1061, "-140",
       [](const std::vector<int16_t>& in, const std::vector<int16_t>& out) {
         // The output's peak must be under a tenth of the input's, more than 20 dB down. With an
         // input peak near 8000, that means under about 800.
         EXPECT_LT(Peak(out, 4410, 40000) * 10, Peak(in, 4410, 40000)) << "the 1 kHz band taken out";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    std::vector<int16_t> in;
    // A fresh sine is made for each case, so effects never stack on one another's output.
    std::shared_ptr<CAudioSegment> old = EditorSine(app, &in);
    QString caption, before;
    AnswerHolder(c.control, c.text, true, &caption, &before);
    // The holder's answer was queued just above; this call blocks until it is pressed.
    ASSERT_EQ(app.ApplyIndependentEdit(c.operation, EditRangeFromDialog), OperationResultDone);
    EXPECT_EQ(caption, QString(c.caption));
    std::shared_ptr<CAudioSegment> now = app.GetEditorSegment();
    ASSERT_TRUE(now);
    // A done edit installs a new segment object rather than rewriting the old one; the sample
    // count stays the same.
    ASSERT_NE(now, old);
    const std::vector<int16_t> out = SamplesOf(*now);
    ASSERT_EQ(out.size(), in.size());
    c.check(in, out);
  }

  // The echo's panel kept what was typed; Cancel leaves the audio alone.
  std::vector<int16_t> in;
  std::shared_ptr<CAudioSegment> old = EditorSine(app, &in);
  QString caption, before;
  // Control 1182 must have shown 300.00 before the typing, and Cancel must leave both the segment
  // object and its samples unchanged.
  AnswerHolder(1182, "10", false, &caption, &before);
  EXPECT_NE(app.ApplyIndependentEdit(EditOpEcho, EditRangeFromDialog), OperationResultDone);
  EXPECT_EQ(before, QStringLiteral("300.00"));
  EXPECT_EQ(app.GetEditorSegment(), old);
  EXPECT_EQ(SamplesOf(*old), in);
  // The holder is cancelled again only to read control 1163. It must still show -140.00 from the
  // loop's last OK, not a cancelled value.
  AnswerHolder(1163, "-140", false, &caption, &before);
  app.ApplyIndependentEdit(EditOpEcho, EditRangeFromDialog);
  EXPECT_EQ(before, QStringLiteral("-140.00")) << "the last OK's values, not the cancelled ones";
}

// A preset added in the effects window is in the program folder and is there
// for the panels of the next run, the effect holder's as well.
TEST_F(ProgramRun, PresetsAddedInTheEffectPanelsStayForTheNextRun) {
  const std::string file = platform::ProgramFolder() + "/echo.prt";
  // Removed before and after the test, so a leftover preset file cannot change the count of listed
  // presets.
  std::remove(file.c_str());
  ASSERT_TRUE(StartAndStopIntro());
  program->ViewHost().ShowToolWindow(ui::ToolWindow::Effects, true);
  auto* window = qobject_cast<dialogs::CZelmoSettingsDialog*>(program->ViewHost().ToolWindowWidget(ui::ToolWindow::Effects));
  ASSERT_NE(window, nullptr);
  auto* add = window->findChild<QComboBox*>(QString::number(dialogs::CZelmoSettingsDialog::kAddCombo));
  add->setCurrentText("Echo");
  // The combo names the effect to add, and the Add button creates its panel. The panel's edit 1168
  // takes the preset name, and button 1169 must write the preset file at once.
  window->findChild<QPushButton*>(QString::number(dialogs::CZelmoSettingsDialog::kAdd))->click();
  ASSERT_NE(window->PanelWidget(), nullptr);
  QTest::keyClicks(window->PanelWidget()->findChild<QLineEdit*>("1168"), "Mine");
  window->PanelWidget()->findChild<QPushButton*>("1169")->click();
  EXPECT_TRUE(platform::FileExists(file));

  program->App().modified = 0;  // the echo added is not to be saved
  program->RequestClose();
  program.reset();
  // The fresh program has the same fixture's handlers and audio folder; only the program folder's
  // preset file carries over.
  program = MakeProgram();
  ASSERT_TRUE(StartAndStopIntro());
  std::vector<int16_t> in;
  EditorSine(program->App(), &in);
  QStringList listed;
  QTimer::singleShot(0, [&] {
    auto* holder = qobject_cast<dialogs::CFXHolderWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(holder, nullptr);
    auto* list = holder->findChild<QListWidget*>("1167");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    holder->reject();
  });
  program->App().ApplyIndependentEdit(EditOpEcho, EditRangeFromDialog);
  // Six entries are expected, with the saved name last after five others.
  EXPECT_EQ(listed.size(), 6);
  EXPECT_EQ(listed.value(5), QStringLiteral("Mine"));
  std::remove(file.c_str());
}

// A project named on the command line is read while the window is built; what
// opens must be what the Open command opens: the same takes found, the same
// missing ones named.
TEST_F(ProgramRun, AProjectNamedAtTheStartOpensAsTheOpenCommandOpensIt) {
  // Two takes are looked up one by one, then the folder is listed. 96 snippets are made, so far
  // more than 32 of the takes sit in one folder.
  const std::string takes = audio / "takes";
  ASSERT_TRUE(platform::CreateFolder(takes));
  ProjectImage image;
  // Many more takes in one folder than are looked up one by one (32) before it is listed.
  const int count = 96;
  for (int i = 0; i < count; ++i) {
    ProjectSnippetRecord snippet;
    // Snippets start 5000 frames apart and last 4410, so none overlap.
    snippet.start = i * 5000;
    snippet.length = 4410;
    snippet.end = snippet.start + snippet.length;
    snippet.segment.state[kStateLength] = 4410;
    snippet.segment.pcmPath = takes + "/take" + std::to_string(i) + ".pcm";
    snippet.segment.pekPath = takes + "/take" + std::to_string(i) + ".pek";
    // Both files of each take are created empty; only their presence matters to the lookup.
    for (const std::string& file : {snippet.segment.pcmPath, snippet.segment.pekPath}) {
      platform::CFile made;
      ASSERT_TRUE(made.Open(file, platform::CFile::Mode::Create)) << file;
    }
    // Even takes go to track 0 and odd ones to track 1, 48 each. So take 3 is track 1's second
    // snippet, at index 48 + 1 = 49 in the combined list.
    image.tracks[i % 2].snippets.push_back(snippet);
  }
  std::remove((takes + "/take3.pcm").c_str());
  // One take loses its PCM file and another its peak file. Both must be named in a single box.
  std::remove((takes + "/take70.pek").c_str());
  std::vector<uint8_t> bytes;
  std::string problem;
  ASSERT_TRUE(SerializeProject(image, &bytes, &problem)) << problem;
  const std::string path = audio / "song.qvk";
  {
    platform::CFile file;
    ASSERT_TRUE(file.Open(path, platform::CFile::Mode::Create));
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
  }
  std::vector<QString> boxes;
  // For the whole test, each QMessageBox that appears has its text recorded and its OK pressed.
  CModalDriver driver{{{QStringLiteral("QMessageBox"), [&](QWidget& box) {
                          boxes.push_back(static_cast<QMessageBox&>(box).text());
                          static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
                        }}}};
  // Each snippet's take; one found nowhere plays from a silent file of its own.
  const auto opened = [this, &takes] {
    std::vector<std::string> found;
    for (int t = 0; t < 2; ++t) {
      CAudioTrack* track = nullptr;
      EXPECT_EQ(program->App().project.FindTrack(t, &track), 1);
      if (!track) continue;
      for (const auto& each : track->Snippets().Snippets()) {
        const auto* snippet = dynamic_cast<const CAudioSnippetExtended*>(each.get());
        const std::string file = snippet && snippet->Segment() ? snippet->Segment()->GetPcmFileName() : "?";
        found.push_back(file.rfind(takes, 0) == 0 ? file : "silence");
      }
    }
    return found;
  };

  // Assigning destroys the fixture's first program before this one, which is made with the project
  // path.
  program = MakeProgram(path);
  ASSERT_TRUE(program->Start());
  EXPECT_EQ(program->Frame().windowTitle(), QStringLiteral("song - Tessiro"));
  const std::vector<std::string> atStart = opened();
  ASSERT_EQ(atStart.size(), static_cast<size_t>(count));
  EXPECT_EQ(atStart[1], takes + "/take2.pcm") << "track 0 holds the even takes, in order";
  // Index count / 2 + 1 is 49, take 3 on track 1, whose PCM file was removed.
  EXPECT_EQ(atStart[count / 2 + 1], "silence") << "take 3, the second of track 1";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].contains(QString::fromStdString(takes + "/take3.pcm")));
  EXPECT_TRUE(boxes[0].contains(QString::fromStdString(takes + "/take70.pek")));
  EXPECT_FALSE(boxes[0].contains(QStringLiteral("take4.")));

  // Opening the same file again through OpenProject must give the same list of takes and a second
  // box with the same text.
  ASSERT_EQ(program->App().OpenProject(path), status::kDone);
  EXPECT_EQ(opened(), atStart);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], boxes[0]);
}

}  // namespace
}  // namespace tessiro::test
