/*
 * Builds the Qt controls that the form dialogs share and ties them to their form models. Every
 * factory gives its widget the object name CtlName(id), so a control can be found again by its id.
 * Sliders and edits do not keep a value of their own: a scroll or a finished edit goes to the
 * form, and the dialog's Render then shows what the form holds. ShowLevelRow and
 * ShowLevelsAndPitch write form values into the controls with the sliders' signals blocked.
 * CFormDialog keeps a rendering_ flag so that no edit commit runs while its Render is running.
 */
#include "DialogKit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

namespace dialogs {

namespace {
// A multi-line edit that works inside a dialog: plain Tab moves the focus and Ctrl+Tab types a tab
// character. Plain Enter goes to the dialog, which presses its default button, and Ctrl+Enter
// starts a new line.
class CMultiLineEdit final : public QPlainTextEdit {
 public:
  explicit CMultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (event->key()) {
      case Qt::Key_Tab:
        // Plain Tab goes to the base class, which moves the focus because setTabChangesFocus is
        // on.
        if (!control) break;
        insertPlainText(QStringLiteral("\t"));
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (control) {
          // Ctrl+Enter puts in a new paragraph by hand, because the key event itself is not passed
          // to the base class.
          textCursor().insertBlock();
          return;
        }
        // Passed up to the dialog, which presses its default button.
        event->ignore();
        return;
      default:
        break;
    }
    // Every other key, including plain Tab, is handled by QPlainTextEdit as usual.
    QPlainTextEdit::keyPressEvent(event);
  }
};
}  // namespace

QString Qs(const std::string& text) { return QString::fromStdString(text); }
std::string Std(const QString& text) { return text.toStdString(); }

// OK is the default button, so Enter in a line edit presses it. accepted is connected to the
// virtual QDialog::accept, so a CFormDialog's own accept override runs and commits the focused
// edit first.
QDialogButtonBox* MakeOkCancel(QDialog* dialog) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  box->button(QDialogButtonBox::Ok)->setObjectName(CtlName(kOkId));
  box->button(QDialogButtonBox::Cancel)->setObjectName(CtlName(kCancelId));
  box->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

QSlider* MakeSlider(int id, int minimum, int maximum, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(CtlName(id));
  slider->setRange(minimum, maximum);
  slider->setSingleStep(1);
  // An arrow key moves the slider 1 step; Page Up and Page Down move it 10.
  slider->setPageStep(10);
  return slider;
}

QComboBox* MakeCombo(int id, const std::vector<std::string>& entries, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(CtlName(id));
  for (const std::string& entry : entries) combo->addItem(Qs(entry));
  return combo;
}

QComboBox* MakeOutputCombo(int id, const std::vector<std::string>& devices, QWidget* parent) {
  QComboBox* combo = MakeCombo(id, devices, parent);
  // When there is no device, a single placeholder entry keeps the box from being blank. Index 0 is
  // then that text, not a device.
  if (devices.empty()) {
    combo->addItem(QString::fromUtf8(kNoOutputDeviceText));
    combo->setToolTip(QStringLiteral("The sound system offers no output. Without a sound card, the virtual one "
                                     "plays in real time and records a test signal."));
  }
  return combo;
}

QLineEdit* MakeEdit(int id, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(CtlName(id));
  return edit;
}

QPlainTextEdit* MakeMultiLineEdit(int id, QWidget* parent) {
  auto* edit = new CMultiLineEdit(parent);
  edit->setObjectName(CtlName(id));
  return edit;
}

QLineEdit* MakeNumberEdit(int id, QWidget* parent) {
  QLineEdit* edit = MakeEdit(id, parent);
  // A fixed width of 70 pixels keeps number boxes the same width in every row.
  edit->setFixedWidth(70);
  return edit;
}

QRadioButton* MakeRadio(int id, const char* text, QWidget* parent) {
  auto* radio = new QRadioButton(text, parent);
  radio->setObjectName(CtlName(id));
  return radio;
}

void Exclusive(std::initializer_list<QRadioButton*> radios, QObject* owner) {
  // The group is owned by owner and is exclusive by default. Radios placed in different layouts
  // still exclude one another.
  auto* group = new QButtonGroup(owner);
  for (QRadioButton* radio : radios) group->addButton(radio);
}

// Puts the caption in column 0, the slider in column 1, the number edit in column 2 and the unit
// label in column 3. ids holds the slider, edit and label ids in that order. The grid must already
// be set on a widget, because that widget becomes the parent of the new controls.
LevelRow AddLevelRow(QGridLayout* grid, int row, const char* caption, const int ids[3]) {
  QWidget* parent = grid->parentWidget();
  LevelRow level{MakeSlider(ids[0], 0, forms::kLevelSliderMax, parent), MakeNumberEdit(ids[1], parent),
                 new QLabel(parent)};
  level.unit->setObjectName(CtlName(ids[2]));
  level.unit->setMinimumWidth(20);
  grid->addWidget(new QLabel(caption, parent), row, 0);
  grid->addWidget(level.slider, row, 1);
  grid->addWidget(level.edit, row, 2);
  grid->addWidget(level.unit, row, 3);
  return level;
}

void ShowLevelRow(const LevelRow& row, int position, const std::string& text, const char* unit) {
  // The blocker keeps the slider's signals quiet while its value is set, so showing a value does
  // not look like a user move.
  const QSignalBlocker block(row.slider);
  row.slider->setValue(position);
  row.edit->setText(Qs(text));
  row.unit->setText(unit);
}

QSlider* MakePitchSlider(int id, QWidget* parent) { return MakeSlider(id, 0, forms::kPitchSliderMax, parent); }

QCheckBox* MakeLockBox(int id, QWidget* parent) {
  auto* lock = new QCheckBox("Lock Left and Right Channels", parent);
  lock->setObjectName(CtlName(id));
  return lock;
}

QComboBox* MakeUnitsCombo(int id, QWidget* parent) { return MakeCombo(id, {"Decibel", "Percentage"}, parent); }

QComboBox* MakePitchUnitsCombo(int id, QWidget* parent) { return MakeCombo(id, {"Semitones", "Ratio"}, parent); }

void ShowLevelsAndPitch(const LevelPitchControls& controls, const forms::LevelsAndPitch& form) {
  for (int channel = 0; channel < 2; ++channel) {
    // Both rows get the same unit label from the form.
    ShowLevelRow(controls.levels[channel], form.LevelSlider(channel), form.LevelText(channel), form.UnitLabel());
  }
  {
    const QSignalBlocker block(controls.pitchSlider);
    controls.pitchSlider->setValue(form.PitchSlider());
  }
  controls.pitchEdit->setText(Qs(form.PitchText()));
  controls.lock->setChecked(form.Lock());
  controls.units->setCurrentIndex(form.UnitsSelection());
  controls.pitchUnits->setCurrentIndex(form.PitchUnitsSelection());
}

std::vector<std::string> TrackNames() {
  std::vector<std::string> names;
  for (int t = 1; t <= TrackBoxes::kTracks; ++t) names.push_back("Track " + std::to_string(t));
  return names;
}

// Box t goes to row t / 4, column t % 4; for example, t = 5 lands on row 1, column 1. The two
// buttons go on row kTracks / 4 and span all four columns.
TrackBoxes AddTrackBoxes(QGridLayout* grid, const std::array<int, TrackBoxes::kTracks>& ids, int checkAllId,
                         int clearAllId) {
  constexpr int kColumns = 4;
  QWidget* parent = grid->parentWidget();
  TrackBoxes tracks;
  for (int t = 0; t < TrackBoxes::kTracks; ++t) {
    tracks.boxes[t] = new QCheckBox("Track " + QString::number(t + 1), parent);
    tracks.boxes[t]->setObjectName(CtlName(ids[t]));
    grid->addWidget(tracks.boxes[t], t / kColumns, t % kColumns);
  }
  tracks.checkAll = new QPushButton("Check All Tracks", parent);
  tracks.checkAll->setObjectName(CtlName(checkAllId));
  tracks.clearAll = new QPushButton("Clear All Tracks", parent);
  tracks.clearAll->setObjectName(CtlName(clearAllId));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {tracks.checkAll, tracks.clearAll}) {
    // With auto-default off, a focused button does not take Enter away from the dialog's default
    // OK button.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  grid->addLayout(buttons, TrackBoxes::kTracks / kColumns, 0, 1, kColumns);
  return tracks;
}

forms::SliderAction SliderActionOf(int sliderAction) {
  switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub: return forms::SliderAction::LineLess;
    case QAbstractSlider::SliderSingleStepAdd: return forms::SliderAction::LineMore;
    case QAbstractSlider::SliderPageStepSub: return forms::SliderAction::PageLess;
    case QAbstractSlider::SliderPageStepAdd: return forms::SliderAction::PageMore;
    case QAbstractSlider::SliderMove: return forms::SliderAction::Track;
    // SliderToMinimum, SliderToMaximum and SliderNoAction all become Other.
    default: return forms::SliderAction::Other;
  }
}

void OnScroll(QSlider* slider, std::function<void(forms::SliderAction, int)> onScroll) {
  // The form decides where the slider goes: the step is taken back and
  // the form's position shown by the render that follows.
  QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [slider, onScroll](int action) {
    // Qt emits actionTriggered after it has moved sliderPosition for the action but before it
    // changes value.
    const forms::SliderAction code = SliderActionOf(action);
    if (code == forms::SliderAction::Other) {
      // Sets the thumb back to the slider's current value, so the action has no effect.
      slider->setSliderPosition(slider->value());  // a step the form does not take moves nothing
      return;
    }
    // The form gets the position Qt proposes; the callback's Render then shows where the form puts
    // the slider.
    onScroll(code, slider->sliderPosition());
  });
}

CFormDialog::CFormDialog(QWidget* parent) : QDialog(parent) {}

void CFormDialog::OnCommit(QLineEdit* edit, std::function<void(const std::string&)> commit) {
  // The pair is also kept in commits_, so accept can commit the edit that still has the focus.
  commits_.emplace_back(edit, commit);
  QObject::connect(edit, &QLineEdit::editingFinished, this, [this, edit, commit] {
    // The guard drops editingFinished while Render runs, so a commit triggered during the render
    // does not commit and render a second time.
    if (rendering_) return;
    commit(Std(edit->text()));
    rendering_ = true;
    Render();
    rendering_ = false;
  });
}

void CFormDialog::WireLevelsAndPitch(const LevelPitchControls& controls, forms::LevelsAndPitch& form) {
  // form is captured by reference, so it must outlive this dialog's connections.
  OnScroll(controls.pitchSlider, [this, &form](forms::SliderAction code, int thumb) {
    form.OnPitchScroll(code, thumb);
    Render();
  });
  OnCommit(controls.pitchEdit, [&form](const std::string& text) { form.OnPitchTyped(text); });
  // A lock click only tells the form; nothing is rendered after it.
  connect(controls.lock, &QCheckBox::clicked, this, [&form](bool ticked) { form.OnLock(ticked); });
  // activated fires only for the user's choices, so ShowLevelsAndPitch's setCurrentIndex does not
  // call back into the form.
  connect(controls.units, &QComboBox::activated, this, [this, &form](int index) {
    form.OnUnits(index);
    Render();
  });
  connect(controls.pitchUnits, &QComboBox::activated, this, [this, &form](int index) {
    form.OnPitchUnits(index);
    Render();
  });
}

void CFormDialog::accept() {
  // OK pressed with Enter, or called directly, while an edit still has the focus.
  for (auto& [edit, commit] : commits_) {
    // Only the focused edit is committed, then rendered under the guard, so CanAccept checks the
    // value just typed. When CanAccept refuses, the dialog stays open and shows the form's values.
    if (edit->hasFocus()) {
      commit(Std(edit->text()));
      rendering_ = true;
      Render();
      rendering_ = false;
    }
  }
  if (CanAccept()) QDialog::accept();
}

}  // namespace dialogs
