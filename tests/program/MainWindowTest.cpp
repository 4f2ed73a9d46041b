// The main window and its tool windows as a user works them: real keys and
// mouse clicks on the real program, offscreen. Keys typed in a tool window
// stay there, the Audio Editor's tool window shows what the editor holds, the
// ruler follows the project and its tempo, the colours show as they are
// chosen, and every window keeps to its screen.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "AudioSegment.h"
#include "AudioSnippet.h"
#include "AudioSnippetExtended.h"
#include "AudioTrack.h"
#include "Folders.h"
#include "Generic.h"
#include "ModalDriver.h"
#include "Program.h"
#include "NoticeForms.h"
#include "ProConfig.h"
#include "ReportRecorder.h"
#include "TempFolder.h"
#include "ZelmoSettingsDialog.h"
#include "controls/HyperLink.h"
#include "controls/MyButton.h"
#include "controls/MyEdit.h"
#include "editor/AudioEditorToolDialog.h"
#include "frame/MainFrame.h"
#include "frame/MenuResources.h"
#include "frame/MyMenu.h"
#include "frame/PositionSlider.h"
#include "frame/ToolBarTrackLower.h"
#include "pro.h"
#include "requests/StartupRequests.h"
#include "requests/ViewRequests.h"
#include "trackview/TrackViewGUI.h"
#include "view/ProView.h"

namespace tessiro::test {
namespace {

constexpr int kRealtimeEffects = 32890, kAudioLevels = 32793, kEditorTool = 32907;
constexpr int kProjectSettings = 32913, kColorSettings = 32929, kNewProject = 32969, kSnippetProperties = 32916;
constexpr int kAppSettings = 32787, kMetronomeSettings = 32792, kTrackProperties = 32950;
constexpr int kSelectAllSnippets = 32842, kClearCurrentAudio = 32937;
// The answers of "Save Modified Project?".
constexpr int kSaveYes = 4, kSaveNo = 3, kSaveCancel = 2;

// A dialog as the menus open it: the menu's key, the entry, the dialog's name.
struct MenuDialog {
  Qt::Key menu;
  int command;
  const char* name;
};
const MenuDialog kTrackPropertiesDialog{Qt::Key_T, kTrackProperties, "dlg190"};
const MenuDialog kProjectSettingsDialog{Qt::Key_S, kProjectSettings, "dlg257"};
const MenuDialog kAppSettingsDialog{Qt::Key_S, kAppSettings, "dlg288"};
const MenuDialog kColorSettingsDialog{Qt::Key_S, kColorSettings, "dlg283"};
const MenuDialog kMetronomeDialog{Qt::Key_S, kMetronomeSettings, "dlg265"};

// What a control shows: a list's entry, a tick, a slider's place, a text.
QString Shown(QWidget* control) {
  if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentText();
  if (auto* box = qobject_cast<QAbstractButton*>(control)) return box->isChecked() ? "on" : "off";
  if (auto* slider = qobject_cast<QAbstractSlider*>(control)) return QString::number(slider->value());
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  return QStringLiteral("no such control");
}


std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove((platform::ProgramFolder() + "/qvk.cfg").c_str());
    std::remove((platform::ProgramFolder() + "/profile.ini").c_str());
    MakeProgram();
  }
  void MakeProgram() {
    CProgram::Options options;
    options.watchSignals = false;
    program = std::make_unique<CProgram>(options);
    // The first start's pages and the empty-editor notices, answered without their windows.
    auto& handlers = program->Ui().Handlers();
    handlers.On<InitDialog1Request>(
        [](const InitDialog1Request&) { return std::optional<InitDialog1Request::Result>(InitDialog1Request::Result{}); });
    handlers.On<InitDialog2Request>([this](const InitDialog2Request&) {
      return std::optional<InitDialog2Request::Result>(InitDialog2Request::Result{audio.Path(), 0});
    });
    handlers.On<NoAudioEditingExistsRequest>([](const NoAudioEditingExistsRequest&) {
      return std::optional<NoAudioEditingExistsRequest::Result>(NoAudioEditingExistsRequest::Result{});
    });
    handlers.On<NoLoopsExistRequest>([](const NoLoopsExistRequest&) {
      return std::optional<NoLoopsExistRequest::Result>(NoLoopsExistRequest::Result{});
    });
  }
  void TearDown() override {
    if (program) program->App().modified = 0;
    program.reset();
  }

  // Starts the program and stops the intro with Esc, as a user would.
  void Start() {
    ASSERT_TRUE(program->Start());
    Activate(&Frame());
    QTest::keyClick(&Frame(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return App().playing.load() == 0; }, 5000));
    App().modified = 0;
  }

  CProApp& App() { return program->App(); }
  CMainFrame& Frame() { return program->Frame(); }
  CProView& View() { return *static_cast<CProView*>(Frame().View()->Widget()); }
  CTrackViewGUI& TrackView() { return *static_cast<CTrackViewGUI*>(View().TrackView()); }
  QWidget* ToolWindow(ui::ToolWindow window) { return program->ViewHost().ToolWindowWidget(window); }

  // A menu item chosen with the keyboard: Alt and the menu's letter, the arrow
  // keys down to the item, Return.
  void ChooseMenuItem(Qt::Key menuKey, int commandId) {
    Activate(&Frame());
    QAction* target = Frame().OwnerDrawnMenu()->FindAction(commandId);
    ASSERT_NE(target, nullptr) << commandId;
    QTest::keyClick(&Frame(), menuKey, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    for (int step = 0; step < 40 && popup->activeAction() != target; ++step) QTest::keyClick(popup, Qt::Key_Down);
    ASSERT_EQ(popup->activeAction(), target) << commandId;
    QTest::keyClick(popup, Qt::Key_Return);
  }

  // The first snippet of track 1 (the intro's pad), clicked in its lane.
  void ClickFirstSnippet() {
    const view::EditorArea& area = View().trackViewArea;
    QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(area.x + trackview::kLaneX + 40, area.y + 30));
  }
  size_t SnippetsOfTrack(int index) {
    CAudioTrack* track = nullptr;
    return App().project.FindTrack(index, &track) == 1 && track ? track->Snippets().GetCount() : 0;
  }

  // One second of silence per second asked for, as the Audio Editor's independent audio.
  // The Track View's tempo edit, and a tempo typed there as a user types it, ended by Return.
  QLineEdit* TempoEdit() { return View().findChild<QLineEdit*>(QString::number(CProView::kTempoEditId)); }
  void TypeTempo(const char* text) {
    QLineEdit* tempo = TempoEdit();
    QTest::mouseClick(tempo, Qt::LeftButton);
    tempo->selectAll();
    QTest::keyClicks(tempo, QString::fromLatin1(text));
    QTest::keyClick(tempo, Qt::Key_Return);
  }
  // Every message box from now on closed at once, its text kept in boxes.
  void CollectBoxes(QStringList* boxes) {
    driver.On(QStringLiteral("QMessageBox"), [boxes](QWidget& box) {
      *boxes << static_cast<QMessageBox&>(box).text();
      box.close();
    });
  }
  std::shared_ptr<CAudioSegment> EditorAudio(uint32_t seconds) {
    const uint32_t frames = 44100 * seconds;
    std::vector<int16_t> silence(2 * static_cast<size_t>(frames), 0);
    auto segment = std::make_shared<CAudioSegment>(App().tempFolder);
    segment->SetFormat(AudioQuality{44100, 2, 16});
    EXPECT_EQ(segment->Open(1), 1);
    uint32_t written = 0;
    EXPECT_EQ(segment->Write(silence.data(), frames, &written), 0);
    segment->Close();
    segment->length = segment->viewEnd = segment->viewWidth = frames;
    segment->tempo = App().project.tempo;
    App().SetEditorIndependentAudio(segment);
    return segment;
  }

  size_t AllSnippets() {
    size_t count = 0;
    for (int t = 0; t < CAudioTrackList::kProjectTracks; ++t) count += SnippetsOfTrack(t);
    return count;
  }
  // The texts of the message boxes a step shows, each closed at once.
  QStringList BoxesDuring(const std::function<void()>& step) {
    QStringList boxes;
    CollectBoxes(&boxes);
    step();
    driver.On(QStringLiteral("QMessageBox"), [](QWidget& box) {
      ADD_FAILURE() << "unexpected box: " << static_cast<QMessageBox&>(box).text().toStdString();
      box.close();
    });
    return boxes;
  }
  // Opens the dialog through its menu; the answer sees it first.
  void OpenThroughMenu(const MenuDialog& dialog, CModalDriver::Answer answer) {
    driver.On(QString::fromLatin1(dialog.name), std::move(answer));
    const size_t met = driver.Met().size();
    ChooseMenuItem(dialog.menu, dialog.command);
    ASSERT_GT(driver.Met().size(), met) << dialog.name << " did not open";
  }

  CTempFolder audio;
  std::unique_ptr<CProgram> program;
  // A box nobody expected fails the test instead of holding it.
  CModalDriver driver{{{QStringLiteral("QMessageBox"), [](QWidget& box) {
                          ADD_FAILURE() << "unexpected box: "
                                        << static_cast<QMessageBox&>(box).text().toStdString();
                          box.close();
                        }}}};
};

// ---- Keys typed in a tool window --------------------------------------------------------------

// Delete typed in a tool window leaves the project as it was and Esc closes
// that window without stopping what plays; in the main window both keep their
// commands.
TEST_F(MainWindow, KeysTypedInAToolWindowBelongToIt) {
  Start();
  struct Case {
    const char* name;
    int command;
    ui::ToolWindow window;
    bool playDuringEsc;
  };
  const Case cases[] = {{"Realtime Audio Effects", kRealtimeEffects, ui::ToolWindow::Effects, true},
                        {"Audio Levels", kAudioLevels, ui::ToolWindow::Levels, true}};
  ClickFirstSnippet();
  ASSERT_EQ(App().project.CountSelectedSnippets(), 1) << "a snippet of track 1 is selected";
  const size_t before = SnippetsOfTrack(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseMenuItem(Qt::Key_V, c.command);
    QWidget* window = ToolWindow(c.window);
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString(c.name));
    Activate(window);
    QWidget* inside = window->findChild<QComboBox*>();
    ASSERT_NE(inside, nullptr);
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_Delete);
    EXPECT_EQ(SnippetsOfTrack(0), before) << "the Track View's snippet stays";
    EXPECT_EQ(App().modified, 0);

    if (c.playDuringEsc) {
      Activate(&Frame());
      QTest::keyClick(&Frame(), Qt::Key_Space, Qt::ControlModifier);
      ASSERT_EQ(App().playing.load(), 1);
      Activate(window);
    }
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << "Esc closes the window";
    EXPECT_EQ(App().playing.load(), c.playDuringEsc ? 1 : 0) << "and the playback goes on";
    Activate(&Frame());
    QTest::keyClick(&Frame(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return App().playing.load() == 0; }, 5000));
  }

  // The main window's own keys are its commands again.
  ClickFirstSnippet();
  ASSERT_EQ(App().project.CountSelectedSnippets(), 1);
  QTest::keyClick(&Frame(), Qt::Key_Delete);
  EXPECT_EQ(SnippetsOfTrack(0), before - 1) << "Delete in the main window deletes the snippet";
}

// Enter in a value box of the effects window applies what was typed there, at once.
TEST_F(MainWindow, EnterInAnEffectValueBoxAppliesIt) {
  Start();
  ChooseMenuItem(Qt::Key_V, kRealtimeEffects);
  auto* window = qobject_cast<dialogs::CZelmoSettingsDialog*>(ToolWindow(ui::ToolWindow::Effects));
  ASSERT_NE(window, nullptr);
  Activate(window);
  auto* add = window->findChild<QComboBox*>(QString::number(dialogs::CZelmoSettingsDialog::kAddCombo));
  add->setFocus();
  QTest::keyClick(add, Qt::Key_Home);
  QTest::keyClick(add, Qt::Key_Down);  // "Echo"
  ASSERT_EQ(add->currentText(), QStringLiteral("Echo"));
  QTest::mouseClick(window->findChild<QPushButton*>(QString::number(dialogs::CZelmoSettingsDialog::kAdd)),
                    Qt::LeftButton);
  ASSERT_NE(window->PanelWidget(), nullptr);
  auto* delay = window->PanelWidget()->findChild<QLineEdit*>(QStringLiteral("1182"));
  ASSERT_NE(delay, nullptr);
  delay->setFocus();
  delay->selectAll();
  QTest::keyClicks(delay, QStringLiteral("120"));
  QTest::keyClick(delay, Qt::Key_Return);
  EchoParams echo{};
  ASSERT_TRUE(App().effectChains[0]);
  App().effectChains[0]->GetEffectParameters(0, &echo);
  EXPECT_FLOAT_EQ(echo.delayMsLeft, 120.0f);
  EXPECT_EQ(delay->text(), QStringLiteral("120.00"));
  EXPECT_TRUE(window->isVisible());
}

// Enter in the Track View's tempo edit applies the tempo once and gives the
// keyboard back to the view; while the project plays it is refused once.
TEST_F(MainWindow, EnterInTheTempoEditAppliesItOnce) {
  Start();
  QLineEdit* tempo = TempoEdit();
  ASSERT_NE(tempo, nullptr);
  auto type = [this](const char* text) { TypeTempo(text); };
  type("90");
  EXPECT_FLOAT_EQ(App().project.tempo, 90.0f);
  EXPECT_EQ(tempo->text(), QStringLiteral("90.00"));
  EXPECT_FALSE(tempo->hasFocus());

  QStringList boxes;
  CollectBoxes(&boxes);
  QTest::keyClick(&Frame(), Qt::Key_Space, Qt::ControlModifier);
  ASSERT_EQ(App().playing.load(), 1);
  type("100");
  EXPECT_EQ(boxes, QStringList{QStringLiteral("Sorry, cannot update tempo during playback.")});
  EXPECT_FLOAT_EQ(App().project.tempo, 90.0f);
  EXPECT_EQ(tempo->text(), QStringLiteral("90.00"));
  Activate(&Frame());
  QTest::keyClick(&Frame(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([this] { return App().playing.load() == 0; }, 5000));
}

// A tempo typed in the Track View keeps the project within 90 minutes: one
// that would pass them is refused with its box and moves no snippet, one that
// lands on them exactly is taken.
TEST_F(MainWindow, ATypedTempoKeepsTheProjectWithinNinetyMinutes) {
  Start();
  // 235,200,000 frames of audio at 81 BPM (as far as timing goes) last exactly 238,140,000 frames at 80.
  App().SetProjectTempo(81.0f);
  std::shared_ptr<CAudioSegment> segment = EditorAudio(1);
  App().ClearEditor();
  segment->length = 235200000;
  segment->tempo = 81.0f;
  auto whole = std::make_shared<CAudioSnippetExtended>(segment);
  whole->tempo = 81.0f;
  whole->SetTempo(81.0f);
  ASSERT_EQ(App().project.AddSnippetToTrack(whole, 0), 1);
  App().project.RecomputeProjectEnd();
  QLineEdit* tempo = TempoEdit();
  ASSERT_NE(tempo, nullptr);
  auto type = [this](const char* text) { TypeTempo(text); };
  QStringList boxes;
  CollectBoxes(&boxes);

  type("80");
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_FLOAT_EQ(App().project.tempo, 80.0f);
  EXPECT_EQ(whole->end, CProApp::kMaxProjectFrames);
  EXPECT_EQ(App().project.projectEnd, CProApp::kMaxProjectFrames);

  const uint32_t start = whole->start, end = whole->end;
  type("79");
  EXPECT_EQ(boxes, QStringList{QStringLiteral(
                       "Cannot lower tempo.  Doing so would exceed maximum project length of 90 minutes.")});
  EXPECT_FLOAT_EQ(App().project.tempo, 80.0f);
  EXPECT_EQ(tempo->text(), QStringLiteral("80.00"));
  EXPECT_EQ(whole->start, start);
  EXPECT_EQ(whole->end, end);
  EXPECT_EQ(App().project.projectEnd, CProApp::kMaxProjectFrames);
}

// ---- Keys and typed values in dialogs -------------------------------------------------------

// Project Settings' Description moves on with Tab, as every edit of a dialog
// does, takes a tab with Ctrl+Tab and a new line with Ctrl+Enter; Enter there is OK.
TEST_F(MainWindow, TabLeavesTheDescriptionAndEnterThereIsOk) {
  Start();
  driver.On(QStringLiteral("dlg257"), [](QWidget& dialog) {
    auto* description = Control<QPlainTextEdit>(&dialog, 1150);
    ASSERT_NE(description, nullptr);
    Activate(&dialog);
    QTest::mouseClick(description->viewport(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([description] { return description->hasFocus(); }, 2000));
    description->selectAll();
    QTest::keyClicks(description, QStringLiteral("one"));
    QTest::keyClick(description, Qt::Key_Tab);
    EXPECT_FALSE(description->hasFocus()) << "Tab moved on";
    EXPECT_EQ(description->toPlainText(), QStringLiteral("one"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(description->hasFocus()) << "Shift+Tab came back";
    QTest::keyClick(description, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(description, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(description, QStringLiteral("two"));
    QTest::keyClick(description, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(description, QStringLiteral("three"));
    QTest::keyClick(description, Qt::Key_Return);
  });
  ChooseMenuItem(Qt::Key_S, kProjectSettings);
  ASSERT_TRUE(driver.HasMet(QStringLiteral("dlg257")));
  EXPECT_EQ(App().projectTags.description, "one\ttwo\nthree");
  EXPECT_EQ(App().modified, 1);
}

// A tempo typed in Project Settings or in a snippet's properties reads as a
// number, text that is none as 0, and is held to 50..250 as it is shown.
TEST_F(MainWindow, TempoBoxesReadWhatIsTypedAlike) {
  Start();
  const struct {
    const char* dialog;
    Qt::Key menu;
    int command, tempoEdit;
  } dialogs[] = {{"dlg257", Qt::Key_S, kProjectSettings, 1228}, {"dlg264", Qt::Key_E, kSnippetProperties, 1276}};
  const std::pair<const char*, const char*> typed[] = {{"abc", "50.00"}, {"300", "250.00"}, {"", "50.00"},
                                                       {"97.125", "97.13"}, {"12", "50.00"}};
  // The snippet the Edit menu's properties are of: the one under the last right click.
  const view::EditorArea& area = View().trackViewArea;
  const QPoint pad(area.x + trackview::kLaneX + 40, area.y + 30);
  QTest::mousePress(&View(), Qt::RightButton, {}, pad);
  QTest::mouseRelease(&View(), Qt::RightButton, {}, pad);
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.dialog);
    driver.On(QString::fromLatin1(d.dialog), [&d, &typed](QWidget& dialog) {
      auto* tempo = Control<QLineEdit>(&dialog, d.tempoEdit);
      ASSERT_NE(tempo, nullptr);
      Activate(&dialog);
      for (const auto& [text, shown] : typed) {
        QTest::mouseClick(tempo, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([tempo] { return tempo->hasFocus(); }, 2000));
        tempo->selectAll();
        QTest::keyClick(tempo, Qt::Key_Delete);
        QTest::keyClicks(tempo, QString::fromLatin1(text));
        QTest::keyClick(tempo, Qt::Key_Tab);
        EXPECT_EQ(tempo->text().toStdString(), shown) << "typed: " << text;
      }
      ClickButton(dialog, 2);
    });
    ChooseMenuItem(d.menu, d.command);
    EXPECT_TRUE(driver.HasMet(QString::fromLatin1(d.dialog)));
  }
}

// ---- The Audio Editor's tool window ---------------------------------------------------------

TEST_F(MainWindow, TheEditorToolWindowShowsTheAudioAndComesAndGoesWithTheEditor) {
  Start();
  std::shared_ptr<CAudioSegment> take = EditorAudio(2);
  QTest::keyClick(&Frame(), Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(View().GetViewMode(), ViewModeEditor);
  ChooseMenuItem(Qt::Key_V, kEditorTool);
  auto* tool = dynamic_cast<CAudioEditorToolDialog*>(ToolWindow(ui::ToolWindow::EditorTool));
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->isVisible());
  auto text = [tool](int id) { return tool->Field(id)->text().toStdString(); };
  EXPECT_EQ(text(CAudioEditorToolDialog::kTitleId), "Independent Audio");
  EXPECT_EQ(text(CAudioEditorToolDialog::kTotalLengthId), "00:02.000") << "the take's length";
  EXPECT_EQ(text(CAudioEditorToolDialog::kAudioTempoId), "120.00");
  EXPECT_EQ(text(CAudioEditorToolDialog::kProjectTempoId), "120.00");
  EXPECT_EQ(text(CAudioEditorToolDialog::kMarkerStartId), "--");

  // A click on the waveform moves the tracker, and the window follows.
  const view::EditorArea& area = View().audioEditorArea;
  QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(area.x + 48 + (area.width - 94) / 2, area.y + 40));
  ASSERT_GT(take->trackerStart, 0u);
  char expected[64] = {};
  FormatSamplesAsTime(take->trackerStart, 44100, expected);
  EXPECT_EQ(text(CAudioEditorToolDialog::kTrackerStartId), expected);

  // Away from the Audio Editor the window goes, and it comes back with it.
  QTest::keyClick(&Frame(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_FALSE(tool->isVisible()) << "not over the Track View";
  QTest::keyClick(&Frame(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(tool->isVisible());
  EXPECT_EQ(text(CAudioEditorToolDialog::kTotalLengthId), "00:02.000");

  // The command again closes it, for good.
  ChooseMenuItem(Qt::Key_V, kEditorTool);
  EXPECT_FALSE(tool->isVisible());
  QTest::keyClick(&Frame(), Qt::Key_T, Qt::ControlModifier);
  QTest::keyClick(&Frame(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(tool->isVisible());

  // Its keys are its own: Delete there leaves a highlighted section be, Esc closes it.
  const int y = area.y + 40;
  QTest::mousePress(&View(), Qt::LeftButton, {}, QPoint(area.x + 60, y));
  QTest::mouseMove(&View(), QPoint(area.x + 200, y));
  QTest::mouseRelease(&View(), Qt::LeftButton, {}, QPoint(area.x + 200, y));
  ASSERT_GT(take->trackerSize, 0u) << "a section is highlighted";
  ChooseMenuItem(Qt::Key_V, kEditorTool);
  ASSERT_TRUE(tool->isVisible());
  Activate(tool);
  QTest::keyClick(tool, Qt::Key_Delete);
  EXPECT_EQ(App().GetEditorSegment(), take);
  EXPECT_EQ(take->length, 2u * 44100);
  QTest::keyClick(tool, Qt::Key_Escape);
  EXPECT_FALSE(tool->isVisible());
  EXPECT_EQ(tool->shown, 0);
}

// ---- The File menu's recent projects --------------------------------------------------------

// The recent projects of a File menu, as its entries read, in order.
std::vector<std::string> RecentEntries(CMyMenu& menu) {
  std::vector<std::string> texts;
  menu.ForEachCommand([&texts](QAction& action, int id) {
    if (id >= menu::kRecentFileFirst && id <= menu::kRecentFileLast && action.isVisible()) {
      texts.push_back(action.text().toStdString());
    }
  });
  return texts;
}

// Every project saved or opened goes to the top of each view's File menu and
// stays there for the next run. A click on one opens it, after the question
// about the modified project; one that has gone is reported and leaves the menus.
TEST_F(MainWindow, AClickOnARecentProjectOpensIt) {
  Start();
  const std::string intro = App().projectPath;
  ASSERT_FALSE(intro.empty()) << "the intro opened at the first start";
  const std::string song = audio / "song.qvk", empty = audio / "empty.qvk";
  ASSERT_EQ(App().SaveProject(song), 1);
  ChooseMenuItem(Qt::Key_F, kNewProject);
  ASSERT_EQ(App().SaveProject(empty), 1);
  const std::vector<std::string> three = {"&1 " + empty, "&2 " + song, "&3 " + intro};
  for (CMyMenu* menu : {Frame().trackMenu.get(), Frame().editorMenu.get(), Frame().loopMenu.get()}) {
    EXPECT_EQ(RecentEntries(*menu), three);
  }

  // The next run lists them as this one left them.
  program.reset();
  MakeProgram();
  Start();
  ASSERT_EQ(RecentEntries(*Frame().OwnerDrawnMenu()), three);

  // File, then a click on "2": the open project was changed, so the question comes first.
  App().modified = 1;
  driver.On(QStringLiteral("301"), [](QWidget& question) { ClickButton(question, forms::CModifiedDialog::kIdNo); });
  auto clickRecent = [this](int n) {
    Activate(&Frame());
    QTest::keyClick(&Frame(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QAction* entry = nullptr;
    for (QAction* action : popup->actions()) {
      if (action->data().toInt() == menu::kRecentFileFirst + n - 1 && action->isVisible()) entry = action;
    }
    ASSERT_TRUE(entry && entry->isEnabled()) << n;
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(entry).center());
  };
  clickRecent(2);
  EXPECT_TRUE(driver.HasMet(QStringLiteral("301")));
  EXPECT_EQ(App().projectPath, song);
  EXPECT_GT(SnippetsOfTrack(0), 0u) << "the intro's snippets, saved in the song";
  EXPECT_EQ(Frame().windowTitle(), QStringLiteral("song - Tessiro"));
  for (CMyMenu* menu : {Frame().trackMenu.get(), Frame().editorMenu.get(), Frame().loopMenu.get()}) {
    EXPECT_EQ(RecentEntries(*menu), (std::vector<std::string>{"&1 " + song, "&2 " + empty, "&3 " + intro}));
  }

  // A project that has gone since: reported, the open one kept, and out of the menus.
  ASSERT_EQ(std::remove(empty.c_str()), 0);
  clickRecent(2);
  const std::vector<RecordedReport> reports = Reports().Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report.line, 17235);
  EXPECT_EQ(App().projectPath, song);
  for (CMyMenu* menu : {Frame().trackMenu.get(), Frame().editorMenu.get(), Frame().loopMenu.get()}) {
    EXPECT_EQ(RecentEntries(*menu), (std::vector<std::string>{"&1 " + song, "&2 " + intro}));
  }
}

// ---- The ruler -------------------------------------------------------------------------------

// The grid the Track View draws and snaps to is the one its project gives now.
TEST_F(MainWindow, TheRulerFollowsAnOpenedProjectAndANewTempo) {
  Start();
  auto expectGrid = [this](const char* when) {
    SCOPED_TRACE(when);
    const CAudioTrackList& project = App().project;
    trackview::Grid expected;
    trackview::ComputeGrid(expected, {project.tempo, project.beatsPerBarChoice, project.timeDisplay, project.viewWidth,
                                      View().trackViewArea.width - trackview::kLaneWidthMargin});
    const trackview::Grid& shown = TrackView().GetGrid();
    EXPECT_EQ(shown.kind, trackview::kGridBars);
    EXPECT_EQ(shown.kind, expected.kind);
    EXPECT_FLOAT_EQ(shown.unit, expected.unit);
    EXPECT_FLOAT_EQ(shown.snapUnit, expected.snapUnit);
    EXPECT_EQ(shown.gridPixels, expected.gridPixels);
    EXPECT_GE(shown.gridPixels, 80) << "bars stand at least 80 pixels apart";
  };
  expectGrid("the intro opened at the first start");

  // Saved, replaced by a new project, and opened again.
  const std::string path = audio / "song.qvk";
  ASSERT_EQ(App().SaveProject(path), 1);
  ChooseMenuItem(Qt::Key_F, kNewProject);
  ASSERT_EQ(SnippetsOfTrack(0), 0u);
  // The saved file dragged from a file manager onto the main window.
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &file, Qt::LeftButton, {});
  QApplication::sendEvent(&Frame(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &file, Qt::LeftButton, {});
  QApplication::sendEvent(&Frame(), &drop);
  ASSERT_GT(SnippetsOfTrack(0), 0u) << "the project is open";
  expectGrid("a project opened");

  // Project Settings: the tempo typed there and OK.
  driver.On(QStringLiteral("dlg257"), [](QWidget& dialog) {
    auto* tempo = Control<QLineEdit>(&dialog, 1228);
    ASSERT_NE(tempo, nullptr);
    // The box takes what is typed once the dialog has the keyboard and the box the focus.
    Activate(&dialog);
    QTest::mouseClick(tempo, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([tempo] { return tempo->hasFocus(); }, 2000));
    tempo->selectAll();
    QTest::keyClicks(tempo, QStringLiteral("90"));
    QTest::keyClick(tempo, Qt::Key_Tab);
    ClickButton(dialog, 1);
  });
  ChooseMenuItem(Qt::Key_S, kProjectSettings);
  ASSERT_TRUE(driver.HasMet(QStringLiteral("dlg257")));
  ASSERT_FLOAT_EQ(App().project.tempo, 90.0f);
  expectGrid("the tempo changed in Project Settings");
}

// ---- Tool windows follow the project --------------------------------------------------------

// The effects and level windows, left open, show the project that New or Open
// put in place: its chains with their tabs and values, and its gains; and what
// is typed in a panel then reaches the new project's chain.
TEST_F(MainWindow, TheToolWindowsShowTheProjectNowOpen) {
  using W = dialogs::CZelmoSettingsDialog;
  Start();
  ChooseMenuItem(Qt::Key_V, kRealtimeEffects);
  auto* effects = qobject_cast<W*>(ToolWindow(ui::ToolWindow::Effects));
  ASSERT_NE(effects, nullptr);
  ChooseMenuItem(Qt::Key_V, kAudioLevels);
  QWidget* levels = ToolWindow(ui::ToolWindow::Levels);
  ASSERT_TRUE(levels && levels->isVisible());
  auto* tabs = effects->findChild<QTabBar*>(QString::number(W::kTabs));
  auto typeDelay = [effects](const char* text) {
    Activate(effects);
    auto* delay = effects->PanelWidget() ? effects->PanelWidget()->findChild<QLineEdit*>(QStringLiteral("1182")) : nullptr;
    ASSERT_NE(delay, nullptr) << "the echo's panel";
    QTest::mouseClick(delay, Qt::LeftButton);
    delay->selectAll();
    QTest::keyClicks(delay, QString::fromLatin1(text));
    QTest::keyClick(delay, Qt::Key_Return);
  };
  auto masterLabel = [levels] { return Control<QLabel>(levels, 1017)->text().toStdString(); };

  // An echo on the main output with a delay of its own, the master at -6 dB, saved.
  Activate(effects);
  auto* add = effects->findChild<QComboBox*>(QString::number(W::kAddCombo));
  add->setFocus();
  QTest::keyClick(add, Qt::Key_Home);
  QTest::keyClick(add, Qt::Key_Down);  // "Echo"
  QTest::mouseClick(effects->findChild<QPushButton*>(QString::number(W::kAdd)), Qt::LeftButton);
  typeDelay("120");
  App().project.masterLeftGain = App().project.masterRightGain = 0.5f;
  const std::string song = audio / "song.qvk";
  ASSERT_EQ(App().SaveProject(song), 1);

  ChooseMenuItem(Qt::Key_F, kNewProject);
  ASSERT_EQ(App().effectChains[0], nullptr);
  EXPECT_EQ(tabs->count(), 0) << "the new project has no effects";
  EXPECT_EQ(effects->PanelWidget(), nullptr);
  EXPECT_EQ(masterLabel(), "0");

  // The saved song opened again, as a file dropped on the main window.
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(QString::fromStdString(song))});
  QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &file, Qt::LeftButton, {});
  QApplication::sendEvent(&Frame(), &enter);
  QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &file, Qt::LeftButton, {});
  QApplication::sendEvent(&Frame(), &drop);
  ASSERT_EQ(App().projectPath, song);
  ASSERT_NE(App().effectChains[0], nullptr);
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Echo"));
  ASSERT_NE(effects->PanelWidget(), nullptr);
  EXPECT_EQ(effects->PanelWidget()->findChild<QLineEdit*>(QStringLiteral("1182"))->text(), QStringLiteral("120.00"));
  EXPECT_EQ(masterLabel(), "-6");
  typeDelay("250");
  EchoParams echo{};
  App().effectChains[0]->GetEffectParameters(0, &echo);
  EXPECT_FLOAT_EQ(echo.delayMsLeft, 250.0f) << "the panel edits the opened project's echo";
}

// ---- The effects window's size ------------------------------------------------------------

// Whatever it shows, the effects window keeps one size, which a 1280 x 800
// screen holds whole; on a smaller screen it is shrunk to it, and its own
// controls stay whole, down to its smallest size, while a panel scrolls.
TEST_F(MainWindow, TheEffectsWindowKeepsOneSizeThatFitsTheScreen) {
  using W = dialogs::CZelmoSettingsDialog;
  Start();
  ChooseMenuItem(Qt::Key_V, kRealtimeEffects);
  auto* window = qobject_cast<W*>(ToolWindow(ui::ToolWindow::Effects));
  ASSERT_NE(window, nullptr);
  const QSize asked = window->sizeHint();
  EXPECT_LE(asked.width(), 1280 - 100) << "beside the effects, room for the window's border on 1280 pixels";
  EXPECT_LE(asked.height(), 800 - 100);
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->frameGeometry())) << "whole on the screen";
  const QSize border = window->frameGeometry().size() - window->size();
  EXPECT_EQ(window->size(), asked.boundedTo(screen.size() - border)) << "as large as asked, or as the screen";
  const QSize size = window->size();

  // Its own controls, whole inside it.
  auto expectControlsWhole = [window](const char* when) {
    SCOPED_TRACE(when);
    for (int id : {W::kChainCombo, W::kAddCombo, W::kAdd, W::kMoveForward, W::kMoveBack, W::kRemove, W::kRemoveAll,
                   W::kBypassCurrent, W::kBypassTrack, W::kBypassAll}) {
      auto* control = window->findChild<QWidget*>(QString::number(id));
      ASSERT_NE(control, nullptr) << id;
      EXPECT_TRUE(control->isVisible()) << id;
      EXPECT_TRUE(window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), control->size()))) << id;
    }
  };
  expectControlsWhole("opened");

  // Each effect added in turn and shown: the window's size does not move.
  Activate(window);
  auto* add = window->findChild<QComboBox*>(QString::number(W::kAddCombo));
  auto* addButton = window->findChild<QPushButton*>(QString::number(W::kAdd));
  driver.On(QStringLiteral("dlg269"), [](QWidget& question) { ClickButton(question, 1290); });
  for (int item = 0; item < add->count(); ++item) {
    SCOPED_TRACE(add->itemText(item).toStdString());
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Home);
    for (int k = 0; k < item; ++k) QTest::keyClick(add, Qt::Key_Down);
    QTest::mouseClick(addButton, Qt::LeftButton);
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->sizeHint(), asked);
  }
  ASSERT_EQ(window->findChild<QTabBar*>(QString::number(W::kTabs))->count(), add->count());
  ASSERT_NE(window->PanelWidget(), nullptr) << "the equalizer, added last, is shown";

  // At its smallest the panel scrolls and nothing of the window's own is cut.
  window->resize(window->minimumSize());
  QApplication::processEvents();
  expectControlsWhole("at the smallest size");
  auto* page = window->findChild<QScrollArea*>(QStringLiteral("1033area"));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->horizontalScrollBar()->isVisible() || page->verticalScrollBar()->isVisible())
      << "the panel can be scrolled into view";
  QTest::mouseClick(window->findChild<QPushButton*>(QString::number(W::kRemoveAll)), Qt::LeftButton);
}

// The lower tool bars' position sliders end inside the window.
TEST_F(MainWindow, ThePositionSlidersEndInsideTheWindow) {
  Start();
  for (const QSize size : {QSize(700, 400), QSize(800, 600)}) {
    Frame().resize(size);
    for (int mode : {ViewModeTrack, ViewModeEditor}) {
      SCOPED_TRACE(mode);
      QTest::keyClick(&Frame(), mode == ViewModeTrack ? Qt::Key_T : Qt::Key_E, Qt::ControlModifier);
      QApplication::processEvents();
      QWidget* slider = mode == ViewModeTrack ? static_cast<QWidget*>(Frame().trackToolBar->positionSlider)
                                              : Frame().findChild<QWidget*>(QStringLiteral("32992"));
      ASSERT_NE(slider, nullptr);
      const QRect inFrame(slider->mapTo(&Frame(), QPoint(0, 0)), slider->size());
      EXPECT_LE(inFrame.right(), Frame().width() - 5) << size.width() << ": its end shows whole";
    }
  }
}

// ---- Colours ---------------------------------------------------------------------------------

// A colour chosen in Color Settings shows at once; Cancel puts back every
// colour the dialog had changed.
TEST_F(MainWindow, ColorSettingsShowAtOnceAndCancelPutsTheOldColoursBack) {
  Start();
  // A pixel of track 1's snippet box, clear of its waveform.
  const int x = trackview::kLaneX + 20, y = trackview::kFirstRowY + 3;
  auto trackColours = [this] {
    TrackColorSet colours;
    EXPECT_EQ(App().project.GetTrackColors(0, &colours), 1);
    return colours;
  };
  const TrackColorSet before = trackColours();
  const TrackColorSet editorBefore = App().config.colorSets[ProConfig::kIndependentColorSet];
  const draw::COLORREF pixelBefore = TrackView().BackBuffer().Pixel(x, y);
  ASSERT_EQ(pixelBefore, before.snippetBox);
  // The next colour of a combo, chosen with the arrow keys.
  auto chooseNext = [](QComboBox* combo) {
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
  };
  driver.On(QStringLiteral("dlg283"), [&](QWidget& dialog) {
    Activate(&dialog);
    chooseNext(Control<QComboBox>(&dialog, 1110));  // the snippet box of track 1
    const TrackColorSet shown = trackColours();
    EXPECT_NE(shown.snippetBox, before.snippetBox) << "the colour is the track's at once";
    EXPECT_EQ(TrackView().BackBuffer().Pixel(x, y), shown.snippetBox) << "and the Track View shows it";
    chooseNext(Control<QComboBox>(&dialog, 1102));  // the Audio Editor's waveform
    EXPECT_NE(App().config.colorSets[ProConfig::kIndependentColorSet].waveformFill, editorBefore.waveformFill);
    ClickButton(dialog, 2);
  });
  ChooseMenuItem(Qt::Key_S, kColorSettings);
  ASSERT_TRUE(driver.HasMet(QStringLiteral("dlg283")));
  const TrackColorSet after = trackColours();
  EXPECT_EQ(after.snippetBox, before.snippetBox) << "Cancel puts the track's colour back";
  EXPECT_EQ(after.waveformFill, before.waveformFill);
  EXPECT_EQ(App().config.colorSets[0].snippetBox, before.snippetBox);
  EXPECT_EQ(App().config.colorSets[ProConfig::kIndependentColorSet].waveformFill, editorBefore.waveformFill);
  EXPECT_EQ(TrackView().BackBuffer().Pixel(x, y), pixelBefore);
}

// ---- The Track View's navigation buttons --------------------------------------------------------

// Five skinned buttons as the Audio Editor's: a picture each for normal, hot
// and pressed, whole above the view's frame, each clicked into its operation.
TEST_F(MainWindow, TheTrackViewsNavigationButtonsAreSkinnedButtons) {
  Start();
  for (int i = 0; i < CTrackViewGUI::kNavButtonCount; ++i) {
    CMyButton* button = TrackView().NavigationButton(i);
    ASSERT_NE(button, nullptr) << i;
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->parentWidget(), &View());
    EXPECT_EQ(button->MessageId(), 42935 + i);
    EXPECT_EQ(button->size(), QSize(17, 18));
    EXPECT_LT(button->geometry().bottom(), View().height() - 4) << "whole above the frame's bottom edge";
    EXPECT_LT(button->geometry().right(), View().width() - 4);
  }

  // Normal, hot and pressed are three pictures.
  CMyButton* zoomIn = TrackView().NavigationButton(3);
  const QImage normal = zoomIn->grab().toImage();
  QTest::mouseMove(zoomIn, QPoint(8, 9));
  ASSERT_TRUE(QTest::qWaitFor([zoomIn] { return zoomIn->IsHot() == 1; }, 2000));
  const QImage hot = zoomIn->grab().toImage();
  QTest::mousePress(zoomIn, Qt::LeftButton, {}, QPoint(8, 9));
  EXPECT_EQ(zoomIn->IsPressed(), 1);
  const QImage pressed = zoomIn->grab().toImage();
  EXPECT_NE(hot, normal);
  EXPECT_NE(pressed, hot);
  EXPECT_NE(pressed, normal);
  QTest::mouseRelease(zoomIn, Qt::LeftButton, {}, QPoint(8, 9));
  EXPECT_EQ(zoomIn->IsPressed(), 0);

  // Each click is its operation (the press above zoomed in once).
  CAudioTrackList& project = App().project;
  ASSERT_TRUE(QTest::qWaitFor([&] { return project.viewWidth < project.projectEnd; }, 2000)) << "zoom in";
  const uint32_t zoomed = project.viewWidth;
  auto click = [this](int index) { QTest::mouseClick(TrackView().NavigationButton(index), Qt::LeftButton); };
  click(4);
  EXPECT_TRUE(QTest::qWaitFor([&] { return project.viewWidth > zoomed; }, 2000)) << "zoom out";
  const int rows = TrackView().VisibleRows();
  click(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return TrackView().VisibleRows() == rows - 1; }, 2000)) << "fewer rows";
  click(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return TrackView().VisibleRows() == rows; }, 2000)) << "more rows";
  click(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return project.viewStart > 0 || project.viewEnd < project.projectEnd; }, 2000));
  click(2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return project.viewStart == 0 && project.viewEnd == project.projectEnd; }, 2000))
      << "whole project";
}

// ---- Screens and help ----------------------------------------------------------------------------

// On a desktop scaled to 2 the screen is small: a main window stored for a
// larger one opens whole on this one, shrunk to it.
TEST_F(MainWindow, TheMainWindowOpensWholeOnItsScreen) {
  program.reset();
  {
    QSettings profile(QString::fromStdString(platform::ProgramFolder() + "/profile.ini"), QSettings::IniFormat);
    profile.setValue(QStringLiteral("Settings/MainWndPos"), QStringLiteral("0,1,-1,-1,-1,-1,300,400,1300,1300"));
  }
  MakeProgram();
  Start();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Frame().HasPainted(); }, 3000));
  QTest::qWait(50);  // the stored placement comes after the first paint
  const QRect screen = Frame().screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(Frame().frameGeometry()))
      << Frame().frameGeometry().x() << "," << Frame().frameGeometry().y() << " "
      << Frame().frameGeometry().width() << "x" << Frame().frameGeometry().height();
}

// With no program to open the manual's page, F1 says where the page is.
TEST_F(MainWindow, F1WithoutABrowserSaysWhereTheManualIs) {
  Start();
  CHyperLink::SetOpener([](const QUrl&) { return false; });
  QString text;
  driver.On(QStringLiteral("QMessageBox"), [&text](QWidget& box) {
    text = static_cast<QMessageBox&>(box).text();
    box.close();
  });
  Activate(&Frame());
  QTest::keyClick(&Frame(), Qt::Key_F1);
  CHyperLink::SetOpener(nullptr);
  EXPECT_TRUE(text.contains(QString::fromStdString(platform::InstalledDataFolder() + "/manual/index.html")))
      << text.toStdString();
}

// ---- What the dialogs show when they open, and what they take ---------------------------------

// Each dialog opens on what the program holds at that moment: every field as
// it was given, whichever value it showed the last time.
TEST_F(MainWindow, EachDialogOpensShowingWhatItWasGiven) {
  Start();
  ChooseMenuItem(Qt::Key_F, kNewProject);  // track 1 empty, free to be of either type
  CAudioTrack* track = nullptr;
  ASSERT_EQ(App().project.FindTrack(0, &track), 1);
  ASSERT_EQ(App().project.GetSelectedTrackIndex(), 0);
  const auto trackColours = [this](draw::COLORREF box) {
    TrackColorSet colours;
    App().project.GetTrackColors(0, &colours);
    colours.snippetBox = box;
    App().project.SetTrackColors(0, colours);
  };
  struct Row {
    const char* given;
    const MenuDialog& dialog;
    std::function<void()> give;
    int control;
    const char* shown;
  };
  const Row rows[] = {
      {"a mono track", kTrackPropertiesDialog, [&] { track->recordingChannels = 1; }, 1022, "on"},
      {"a stereo track", kTrackPropertiesDialog, [&] { track->recordingChannels = 2; }, 1023, "on"},
      {"a stereo track, Mono not ticked", kTrackPropertiesDialog, [] {}, 1022, "off"},
      {"the third input", kTrackPropertiesDialog, [&] { track->inputIndex = 2; }, 1097, "Virtual Input 1 (0) - Right Channel"},
      {"the first input", kTrackPropertiesDialog, [&] { track->inputIndex = 0; }, 1097, "Virtual Input 1 (0) - Stereo"},
      {"a loop-based track", kTrackPropertiesDialog, [&] { track->SetType(CAudioTrack::kTypeLoopBased); }, 1211, "on"},
      {"an extended track", kTrackPropertiesDialog, [&] { track->SetType(0); }, 1212, "on"},
      {"half the volume in dB", kTrackPropertiesDialog,
       [&] {
         track->leftGain = 0.5f;
         App().trackPropertiesChoices.units = 1;
       },
       1214, "-6.02"},
      {"half the volume in percent", kTrackPropertiesDialog, [&] { App().trackPropertiesChoices.units = 2; }, 1214,
       "50.00"},
      {"3/4", kProjectSettingsDialog, [&] { App().project.beatsPerBarChoice = 1; }, 1230, "3/4"},
      {"no time signature", kProjectSettingsDialog, [&] { App().project.beatsPerBarChoice = 2; }, 1230, "None"},
      {"4/4", kProjectSettingsDialog, [&] { App().project.beatsPerBarChoice = 0; }, 1230, "4/4"},
      {"tempo 90", kProjectSettingsDialog, [&] { App().SetProjectTempo(90.0f); }, 1228, "90.00"},
      {"genre 17", kProjectSettingsDialog, [&] { App().projectTags.genre = 17; }, 1172, "Rock"},
      {"a title", kProjectSettingsDialog, [&] { App().projectTags.title = "Night Drive"; }, 1163, "Night Drive"},
      {"the output at half in percent", kProjectSettingsDialog,
       [&] {
         App().project.masterLeftGain = 0.5f;
         App().projectSettingsChoices.units = 2;
       },
       1235, "50.00"},
      {"standard time", kAppSettingsDialog, [&] { App().project.timeDisplay = TimeDisplayStandard; }, 1313, "Standard"},
      {"tempo time", kAppSettingsDialog, [&] { App().project.timeDisplay = TimeDisplayTempo; }, 1313, "Tempo"},
      {"not following", kAppSettingsDialog, [&] { App().followWaveform = 0; }, 1320, "off"},
      {"following", kAppSettingsDialog, [&] { App().followWaveform = 1; }, 1320, "on"},
      {"snapping", kAppSettingsDialog, [&] { App().config.snapToGrid = 1; }, 1021, "on"},
      {"the editor at the project's tempo", kAppSettingsDialog, [&] { App().editorUsesProjectSettings = 1; }, 1309,
       "on"},
      {"quality 4", kAppSettingsDialog, [&] { App().qualityLevel = 4; }, 1310, "4"},
      {"two buffer units", kAppSettingsDialog, [&] { App().bufferFrames = 16384; }, 1314, "2"},
      {"three seconds more", kAppSettingsDialog, [&] { App().project.tailSeconds = 3; }, 1322, "3"},
      {"a metronome off", kMetronomeDialog, [&] { App().metronome.parameters.on = 0; }, 1234, "on"},
      {"a metronome on", kMetronomeDialog, [&] { App().metronome.parameters.on = 1; }, 1233, "on"},
      {"classic clicks", kMetronomeDialog, [&] { App().metronome.parameters.clickOnly = 1; }, 1065, "on"},
      {"drum beats", kMetronomeDialog, [&] { App().metronome.parameters.clickOnly = 0; }, 1064, "on"},
      {"an accent", kMetronomeDialog, [&] { App().metronome.parameters.accent = 1; }, 1060, "on"},
      {"no accent", kMetronomeDialog, [&] { App().metronome.parameters.accent = 0; }, 1060, "off"},
      {"level 20", kMetronomeDialog, [&] { App().metronome.parameters.level = 20; }, 1277, "40"},
      {"a green box on track 1", kColorSettingsDialog, [&] { trackColours(0x006900); }, 1110, "Green"},
      {"a purple box on track 1", kColorSettingsDialog, [&] { trackColours(0xFF6969); }, 1110, "Purple"},
      {"an orange waveform in the editor", kColorSettingsDialog,
       [&] { App().config.colorSets[ProConfig::kIndependentColorSet].waveformFill = 0x006EFF; }, 1102, "Orange"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given);
    row.give();
    QString shown;
    OpenThroughMenu(row.dialog, [&](QWidget& dialog) {
      shown = Shown(Control<QWidget>(&dialog, row.control));
      ClickButton(dialog, 2);
    });
    EXPECT_EQ(shown.toStdString(), row.shown);
  }
}

// A list changed and then changed back to its first entry takes the first
// entry: a default chosen again is a choice like any other.
TEST_F(MainWindow, AListChangedAndBackToItsFirstEntryTakesIt) {
  Start();
  ChooseMenuItem(Qt::Key_F, kNewProject);
  CAudioTrack* track = nullptr;
  ASSERT_EQ(App().project.FindTrack(0, &track), 1);
  const auto trackColour = [this] {
    TrackColorSet colours;
    App().project.GetTrackColors(0, &colours);
    return colours.snippetBox;
  };
  constexpr draw::COLORREF kBlue = 0xFF8000;
  struct Row {
    const char* list;
    const MenuDialog& dialog;
    std::function<void()> give;
    int control;
    int via;
    std::function<void()> expectFirst;
  };
  const Row rows[] = {
      {"the track's input", kTrackPropertiesDialog, [&] { track->inputIndex = 2; }, 1097, 1,
       [&] { EXPECT_EQ(track->inputIndex, 0); }},
      {"the track's volume units", kTrackPropertiesDialog, [&] { App().trackPropertiesChoices.units = 2; }, 1223, 1,
       [&] { EXPECT_EQ(App().trackPropertiesChoices.units, 1); }},
      {"the track's pitch units", kTrackPropertiesDialog, [&] { App().trackPropertiesChoices.pitchUnits = 1; }, 1224,
       1, [&] { EXPECT_EQ(App().trackPropertiesChoices.pitchUnits, 1); }},
      {"the time signature", kProjectSettingsDialog, [&] { App().project.beatsPerBarChoice = 1; }, 1230, 2,
       [&] {
         EXPECT_EQ(App().project.beatsPerBarChoice, 0);
         EXPECT_EQ(App().metronome.parameters.pattern, 1) << "an accent every fourth beat";
         EXPECT_EQ(App().modified, 1);
       }},
      {"the genre", kProjectSettingsDialog, [&] { App().projectTags.genre = 17; }, 1172, 5,
       [&] { EXPECT_EQ(App().projectTags.genre, 0) << "Blues"; }},
      {"the level units", kProjectSettingsDialog, [&] { App().projectSettingsChoices.units = 1; }, 1232, 1,
       [&] { EXPECT_EQ(App().projectSettingsChoices.units, 1); }},
      {"the time display", kAppSettingsDialog, [&] { App().project.timeDisplay = TimeDisplayTempo; }, 1313, 1,
       [&] {
         EXPECT_EQ(App().project.timeDisplay, TimeDisplayStandard);
         EXPECT_EQ(App().config.timeDisplay, TimeDisplayStandard);
       }},
      {"track 1's box colour", kColorSettingsDialog, [&] {}, 1110, 3, [&] { EXPECT_EQ(trackColour(), kBlue); }},
      {"the editor's waveform colour", kColorSettingsDialog,
       [&] { App().config.colorSets[ProConfig::kIndependentColorSet].waveformFill = 0x006EFF; }, 1102, 8,
       [&] { EXPECT_EQ(App().config.colorSets[ProConfig::kIndependentColorSet].waveformFill, kBlue); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    row.give();
    App().modified = 0;
    OpenThroughMenu(row.dialog, [&](QWidget& dialog) {
      Activate(&dialog);
      auto* list = Control<QComboBox>(&dialog, row.control);
      ChooseByKeys(list, row.via);
      ChooseByKeys(list, 0);
      ClickOk(dialog);
    });
    row.expectFirst();
  }
}

// ---- What the program wires itself ------------------------------------------------------------

// Closing the main window with a changed project asks first, however it is
// closed; Yes saves and closes, No closes and leaves the file as it was,
// Cancel keeps the window and the changes. An unchanged project closes at once.
TEST_F(MainWindow, ClosingWithAChangedProjectAsksAndTakesTheAnswer) {
  const std::function<void()> byCloseButton = [this] { Frame().windowHandle()->close(); };
  const std::function<void()> byExit = [this] { ChooseMenuItem(Qt::Key_F, menu::kAppExit); };
  const std::function<void()> bySignal = [this] { program->RequestClose(); };
  struct Row {
    const char* name;
    bool changed;
    const std::function<void()>& close;
    int answer;
    bool stays, saved;
  };
  const Row rows[] = {
      {"Cancel at the close button", true, byCloseButton, kSaveCancel, true, false},
      {"Cancel at File > Exit", true, byExit, kSaveCancel, true, false},
      {"No at File > Exit", true, byExit, kSaveNo, false, false},
      {"Yes at the close button", true, byCloseButton, kSaveYes, false, true},
      {"Yes at a termination signal", true, bySignal, kSaveYes, false, true},
      {"an unchanged project", false, byCloseButton, 0, false, false},
  };
  const std::string path = audio / "song.qvk";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!program) MakeProgram();
    Start();
    ASSERT_EQ(App().SaveProject(path), 1);
    const std::string before = FileText(path);
    if (row.changed) TypeTempo("97");
    int asked = 0;
    driver.On(QStringLiteral("301"), [&](QWidget& question) {
      ++asked;
      ClickButton(question, row.answer);
    });
    row.close();
    EXPECT_EQ(asked, row.changed ? 1 : 0) << "the question";
    EXPECT_EQ(Frame().isVisible(), row.stays);
    EXPECT_EQ(FileText(path) != before, row.saved);
    if (row.stays) {
      EXPECT_EQ(App().modified, 1) << "the changes are kept";
      EXPECT_FLOAT_EQ(App().project.tempo, 97.0f);
      EXPECT_EQ(App().playing.load(), 0);
    }
    App().modified = 0;
    program.reset();
  }
}

// The entries the program adds to the frame's menus: About opens its box
// over the main window; a recent file waits while the project plays and
// opens once it has stopped; Exit can always be chosen.
TEST_F(MainWindow, TheProgramsOwnMenuEntriesAreThereAndWaitWhilePlaying) {
  Start();
  QString caption;
  QWidget* owner = nullptr;
  OpenThroughMenu({Qt::Key_H, menu::kAppAbout, "dlg100"}, [&](QWidget& box) {
    caption = box.windowTitle();
    owner = box.parentWidget();
    ClickOk(box);
  });
  EXPECT_EQ(caption, QStringLiteral("About the Orvane Tessiro..."));
  EXPECT_EQ(owner, &Frame());

  const std::string path = audio / "kept.qvk";
  ASSERT_EQ(App().SaveProject(path), 1);
  ASSERT_EQ(App().SaveProject(audio / "other.qvk"), 1);
  // Saving lists both, the project now open first: the second entry is the one to open.
  constexpr int kKeptEntry = menu::kRecentFileFirst + 1;
  // What the File menu offers, as it drops down.
  const auto offered = [this](int id) {
    Activate(&Frame());
    QTest::keyClick(&Frame(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QAction* entry = Frame().OwnerDrawnMenu()->FindAction(id);
    const bool enabled = entry && entry->isEnabled();
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    return enabled;
  };
  struct Row {
    const char* when;
    bool playing;
  };
  for (const Row& row : {Row{"while the project plays", true}, Row{"once it has stopped", false}}) {
    ASSERT_GT(App().project.projectEnd, 0u) << "the intro, to play";
    SCOPED_TRACE(row.when);
    Activate(&Frame());
    QTest::keyClick(&Frame(), row.playing ? Qt::Key_Space : Qt::Key_Escape, row.playing ? Qt::ControlModifier : Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return App().playing.load() == (row.playing ? 1 : 0); }, 5000));
    EXPECT_EQ(offered(kKeptEntry), !row.playing);
    EXPECT_TRUE(offered(menu::kAppExit));
  }
  ChooseMenuItem(Qt::Key_F, kKeptEntry);
  EXPECT_EQ(App().projectPath, path);
  EXPECT_EQ(Frame().windowTitle(), QStringLiteral("kept - Tessiro"));
}

// ---- Nothing carries from one project into the next -----------------------------------------

// Whether the next project is opened or new, nothing of the last one is left:
// not its undo history, its clipboard, its selection, the Audio Editor's
// audio, the windows that showed its parts or its play position.
TEST_F(MainWindow, NothingOfAProjectIsLeftInTheNextOne) {
  using W = dialogs::CZelmoSettingsDialog;
  Start();
  W* effects = nullptr;
  // An echo added on the output in the effects window, opened when it is not.
  const auto addEcho = [&] {
    if (!effects || !effects->isVisible()) ChooseMenuItem(Qt::Key_V, kRealtimeEffects);
    effects = qobject_cast<W*>(ToolWindow(ui::ToolWindow::Effects));
    ASSERT_NE(effects, nullptr);
    Activate(effects);
    ChooseByKeys(effects->findChild<QComboBox*>(QString::number(W::kChainCombo)), 0);
    ChooseByKeys(effects->findChild<QComboBox*>(QString::number(W::kAddCombo)), 1);  // Echo
    QTest::mouseClick(effects->findChild<QPushButton*>(QString::number(W::kAdd)), Qt::LeftButton);
    Activate(&Frame());
  };
  // The intro with an echo on its output, nothing selected; the project open is another file of it.
  addEcho();
  const std::string saved = audio / "saved.qvk";
  ASSERT_EQ(App().SaveProject(saved), 1);
  ASSERT_EQ(App().SaveProject(audio / "working.qvk"), 1);
  const QString positionAtStart = Frame().trackToolBar->positionBox->text();
  struct Piece {
    const char* name;
    std::function<void()> leave;
    std::function<void()> expectGone;
  };
  const Piece pieces[] = {
      {"the clipboard",
       [&] {
         ClickFirstSnippet();
         ASSERT_EQ(App().project.CountSelectedSnippets(), 1);
         QTest::keyClick(&Frame(), Qt::Key_C, Qt::ControlModifier);
       },
       [&] {
         const size_t before = AllSnippets();
         EXPECT_EQ(BoxesDuring([&] { QTest::keyClick(&Frame(), Qt::Key_V, Qt::ControlModifier); }),
                   QStringList{QStringLiteral("Cannot paste, clipboard is empty.")});
         EXPECT_EQ(AllSnippets(), before);
       }},
      {"the undo history",
       [&] {
         const size_t before = AllSnippets();
         QTest::keyClick(&Frame(), Qt::Key_Delete);
         ASSERT_EQ(AllSnippets(), before - 1);
       },
       [&] {
         const size_t before = AllSnippets();
         EXPECT_EQ(BoxesDuring([&] { QTest::keyClick(&Frame(), Qt::Key_Z, Qt::ControlModifier); }),
                   QStringList{QStringLiteral("No operation to undo.")});
         EXPECT_EQ(AllSnippets(), before);
       }},
      {"the selection",
       [&] {
         QTest::keyClick(&Frame(), Qt::Key_Down, Qt::ControlModifier);  // track 2, the intro's melody
         ChooseMenuItem(Qt::Key_E, kSelectAllSnippets);
         ASSERT_GT(App().project.CountSelectedSnippets(), 0);
       },
       [&] { EXPECT_EQ(App().project.CountSelectedSnippets(), 0); }},
      {"the Audio Editor's audio",
       [&] {
         EditorAudio(1);
         ASSERT_TRUE(program->Router().IsEnabled(kClearCurrentAudio));
       },
       [&] {
         EXPECT_EQ(App().GetEditorSegment(), nullptr);
         EXPECT_FALSE(program->Router().IsEnabled(kClearCurrentAudio));
       }},
      {"the editor's tool window",
       [&] {
         QTest::keyClick(&Frame(), Qt::Key_E, Qt::ControlModifier);
         ChooseMenuItem(Qt::Key_V, kEditorTool);
         ASSERT_TRUE(ToolWindow(ui::ToolWindow::EditorTool)->isVisible());
         QTest::keyClick(&Frame(), Qt::Key_T, Qt::ControlModifier);
       },
       [&] {
         EXPECT_EQ(View().GetViewMode(), ViewModeTrack);
         QTest::keyClick(&Frame(), Qt::Key_E, Qt::ControlModifier);
         EXPECT_FALSE(ToolWindow(ui::ToolWindow::EditorTool)->isVisible()) << "not back with the editor";
         QTest::keyClick(&Frame(), Qt::Key_T, Qt::ControlModifier);
       }},
      {"the effects window's tabs",
       [&] {
         addEcho();
         ASSERT_EQ(App().effectChains[0]->NumberOfEffects(), 2);
       },
       [&] {
         ASSERT_TRUE(effects && effects->isVisible());
         const int held = App().effectChains[0] ? App().effectChains[0]->NumberOfEffects() : 0;
         EXPECT_EQ(held, App().projectPath.empty() ? 0 : 1) << "the output's effects of the project";
         EXPECT_EQ(effects->findChild<QTabBar*>(QString::number(W::kTabs))->count(), held);
         if (held == 0) {
           EXPECT_EQ(effects->PanelWidget(), nullptr) << "no panel left on the chain that went";
         }
       }},
      {"the play position",
       [&] {
         Frame().trackToolBar->positionSlider->triggerAction(QAbstractSlider::SliderPageStepAdd);
         ASSERT_GT(App().playCursor, 0u);
       },
       [&] {
         EXPECT_EQ(App().playCursor, 0u);
         EXPECT_EQ(Frame().trackToolBar->positionBox->text().toStdString(), positionAtStart.toStdString());
       }},
  };
  struct Next {
    const char* name;
    std::function<void()> make;
  };
  const Next nexts[] = {
      {"a project opened",
       [&] {
         QMimeData file;
         file.setUrls({QUrl::fromLocalFile(QString::fromStdString(saved))});
         QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &file, Qt::LeftButton, {});
         QApplication::sendEvent(&Frame(), &enter);
         QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &file, Qt::LeftButton, {});
         QApplication::sendEvent(&Frame(), &drop);
         EXPECT_EQ(App().projectPath, saved);
       }},
      {"a new project", [&] { ChooseMenuItem(Qt::Key_F, kNewProject); }},
  };
  for (const Next& next : nexts) {
    SCOPED_TRACE(next.name);
    for (const Piece& piece : pieces) {
      SCOPED_TRACE(piece.name);
      piece.leave();
    }
    driver.On(QStringLiteral("301"), [](QWidget& question) { ClickButton(question, kSaveNo); });
    Activate(&Frame());
    next.make();
    for (const Piece& piece : pieces) {
      SCOPED_TRACE(piece.name);
      Activate(&Frame());
      piece.expectGone();
    }
  }
}

// ---- Steps to the ends of a range -------------------------------------------------------------

// A click at a time on the rows' scroll bar arrows brings the next track in,
// down to track 24 and up to track 1, and a click past either end moves
// nothing; the next-track key walks the selection to track 24 the same way.
TEST_F(MainWindow, LineStepsReachTheFirstAndLastRowsOneAtATime) {
  Start();
  QScrollBar* bar = TrackView().VScrollBar();
  ASSERT_NE(bar, nullptr);
  const int visible = TrackView().VisibleRows();
  ASSERT_LT(visible, 24);
  const int lastFirst = 24 - visible;
  struct Row {
    const char* name;
    QPoint arrow;
    int step;
    int end;
  };
  const Row rows[] = {{"down", QPoint(bar->width() / 2, bar->height() - 4), 1, lastFirst},
                      {"up", QPoint(bar->width() / 2, 4), -1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int first = TrackView().FirstRow(); first != row.end; first += row.step) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, row.arrow);
      ASSERT_EQ(TrackView().FirstRow(), first + row.step) << "one row a click";
      EXPECT_EQ(TrackView().LastRow(), first + row.step + visible - 1);
      EXPECT_EQ(bar->value(), first + row.step) << "the bar shows where the rows are";
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, row.arrow);
    EXPECT_EQ(TrackView().FirstRow(), row.end) << "past the end";
    EXPECT_EQ(TrackView().LastRow(), row.end + visible - 1);
    const CAudioTrack* edge = nullptr;
    CAudioTrack* found = nullptr;
    ASSERT_EQ(App().project.FindTrack(row.step > 0 ? 23 : 0, &found), 1);
    edge = found;
    EXPECT_EQ(TrackView().NameEdit(row.step > 0 ? visible - 1 : 0)->text().toStdString(), edge->description)
        << "the row at the end shows its track";
  }

  // The next and previous keys, one at a time, to the last track or loop and back to the first.
  ASSERT_GT(App().loopBank.GetCount(), 1) << "the intro's loops";
  struct KeyRow {
    const char* name;
    Qt::Key view;
    std::function<int()> selected;
    int last;
  };
  const KeyRow keyRows[] = {
      {"tracks", Qt::Key_T, [this] { return App().project.GetSelectedTrackIndex(); }, 23},
      {"loops", Qt::Key_B, [this] { return App().loopBank.GetSelectedLoopNumber(); }, App().loopBank.GetCount() - 1},
  };
  for (const KeyRow& row : keyRows) {
    SCOPED_TRACE(row.name);
    Activate(&Frame());
    QTest::keyClick(&Frame(), row.view, Qt::ControlModifier);
    for (const auto& [key, step, end] : {std::tuple{Qt::Key_Down, 1, row.last}, std::tuple{Qt::Key_Up, -1, 0}}) {
      for (int selected = row.selected(); selected != end; selected += step) {
        QTest::keyClick(&Frame(), key, Qt::ControlModifier);
        ASSERT_EQ(row.selected(), selected + step);
      }
      QTest::keyClick(&Frame(), key, Qt::ControlModifier);
      EXPECT_EQ(row.selected(), end) << "past the end";
    }
  }
}

}  // namespace
}  // namespace tessiro::test
