/*
 * Builds an effect's panel from a form model (CFXDialog): it makes only the groups whose controls
 * the form has and lays them out in two columns. Each Add method creates a control named by its id
 * and records it in a map of its kind. It connects the user's action on that control to a form
 * call, followed by Render. Render rewrites every recorded control from the form with its signals
 * blocked. That makes the model the only source of slider positions, ticks, selections and texts.
 * A Build method returns null when the form has none of its controls, and the constructor leaves
 * such groups out.
 */
#include "FormWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cstdlib>
#include <vector>

#include "EffectPanels.h"
#include "OperationDialogs.h"

namespace dialogs {
namespace {

using forms::CFXDialog;
using forms::SliderAction;
namespace id = forms::id;

// The id written in decimal is the control's object name.
QString Name(int id) { return QString::number(id); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Fixed width, in pixels, of every value edit except the equalizer's.
constexpr int kEditWidth = 72;
// The equalizer's twenty boxes: room for "-140.00" and no more, so that its ten
// bands and its options fit a window beside the effects window's controls on a
// screen 1024 pixels wide.
constexpr int kBandEditWidth = 50;
constexpr int kBandSpacing = 2;
// The preset list asks for a handful of rows; it grows with the window.
constexpr int kPresetListHeight = 96;
// Smallest width, in pixels, of each horizontal slider.
constexpr int kSliderWidth = 150;
constexpr int kPresetNameChars = static_cast<int>(forms::kPresetNameBytes) - 1;

// Maps Qt's slider actions the same way SliderActionOf does. SliderAction::End never comes from
// here; AddSlider sends it when the thumb is released.
SliderAction ActionOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SliderAction::LineLess;
    case QAbstractSlider::SliderSingleStepAdd: return SliderAction::LineMore;
    case QAbstractSlider::SliderPageStepSub: return SliderAction::PageLess;
    case QAbstractSlider::SliderPageStepAdd: return SliderAction::PageMore;
    case QAbstractSlider::SliderMove: return SliderAction::Track;
    default: return SliderAction::Other;
  }
}

// Adds up the parts' preferred heights; spacing and margins are not counted.
int ColumnHeight(const std::vector<QWidget*>& parts) {
  int height = 0;
  for (const QWidget* part : parts) height += part->sizeHint().height();
  return height;
}

// The parts one under the other; the last reaches down to the column's foot,
// so that both columns end on one line, its controls kept at its top (a list
// takes the room itself).
QVBoxLayout* Column(const std::vector<QWidget*>& parts) {
  auto* column = new QVBoxLayout;
  // Only the last part gets stretch 1; for example, three parts get 0, 0 and 1, so the last one
  // takes the column's spare height.
  for (QWidget* part : parts) column->addWidget(part, part == parts.back() ? 1 : 0);
  // A list takes the extra height itself, so no spacer is added inside it.
  if (parts.empty() || parts.back()->findChild<QListWidget*>()) return column;
  QLayout* inside = parts.back()->layout();
  // A grid gets an empty stretching row below its last row, and a box layout gets a trailing
  // stretch. Any other kind of layout, such as a QFormLayout, is left as it is.
  if (auto* grid = qobject_cast<QGridLayout*>(inside)) {
    grid->setRowStretch(grid->rowCount(), 1);
  } else if (auto* box = qobject_cast<QBoxLayout*>(inside)) {
    box->addStretch(1);
  }
  return column;
}

QGroupBox* Group(const QString& title, QLayout* layout) {
  // The box has no parent until a layout it is added to gives it one.
  auto* box = new QGroupBox(title);
  box->setLayout(layout);
  return box;
}

}  // namespace

CFormWidget::CFormWidget(CFXDialog& form, QWidget* parent) : QWidget(parent), form_(form) {
  // The form's template id becomes the panel's object name.
  setObjectName(Name(form.TemplateId()));
  auto* columns = new QHBoxLayout(this);
  // The window around the panel keeps its own margins.
  columns->setContentsMargins(0, 0, 0, 0);
  std::vector<QWidget*> left;
  // The left column's groups always come in this order; a null group is skipped.
  for (QWidget* part : {BuildEqualizer(), BuildLevels(), BuildValues(), BuildInitialFinal(), BuildPitch(),
                        BuildCopyChannel(), BuildScrollTool()}) {
    if (part) left.push_back(part);
  }
  std::vector<QWidget*> right;
  for (QWidget* part : {BuildScope(), BuildOptions()}) {
    if (part) right.push_back(part);
  }
  // The presets go under the column they leave closer in height to the other.
  if (QWidget* presets = BuildPresets()) {
    // Example: with the left column at 400, the right at 150 and the presets at 120, difference is
    // 250. |370| is not less than |130|, so the presets go right and the columns end up 400 and
    // 270. A tie also goes to the right.
    const int difference = ColumnHeight(left) - ColumnHeight(right);
    const int height = presets->sizeHint().height();
    (std::abs(difference + height) < std::abs(difference - height) ? left : right).push_back(presets);
  }
  // The left column gets the spare width; a right column is added only when it has something.
  columns->addLayout(Column(left), 1);
  if (!right.empty()) columns->addLayout(Column(right));
  // Shows the model's starting values before the panel is first shown.
  Render();
}

QLineEdit* CFormWidget::AddEdit(int id) {
  auto* edit = new QLineEdit;
  edit->setObjectName(Name(id));
  edit->setFixedWidth(kEditWidth);
  edit->setAlignment(Qt::AlignRight);
  connect(edit, &QLineEdit::editingFinished, this, [this, id, edit] {
    // Reading back a shown, rounded value would move the value it stands for.
    if (!edit->isModified()) return;
    // The commit is followed by Render, which writes the form's own text for the value and clears
    // isModified.
    form_.Commit(id, edit->text().toStdString());
    Render();
  });
  edits_[id] = edit;
  return edit;
}

QAbstractButton* CFormWidget::AddCheck(int id) {
  auto* check = new QCheckBox(Q(form_.Label(id)));
  check->setObjectName(Name(id));
  // clicked fires only for the user's clicks, not for Render's setChecked. Render then shows any
  // states the form changed as a result.
  connect(check, &QCheckBox::clicked, this, [this, id](bool ticked) {
    form_.Check(id, ticked);
    Render();
  });
  buttons_[id] = check;
  return check;
}

QAbstractButton* CFormWidget::AddRadio(int id) {
  auto* radio = new QRadioButton(Q(form_.Label(id)));
  radio->setObjectName(Name(id));
  // The model decides which radio of a group is ticked.
  radio->setAutoExclusive(false);
  connect(radio, &QRadioButton::clicked, this, [this, id] {
    form_.Click(id);
    Render();
  });
  buttons_[id] = radio;
  return radio;
}

QComboBox* CFormWidget::AddCombo(int id) {
  auto* combo = new QComboBox;
  combo->setObjectName(Name(id));
  for (const std::string& item : form_.Items(id)) combo->addItem(Q(item));
  // activated: the user's choices only, never the ones Render makes.
  connect(combo, &QComboBox::activated, this, [this, id](int index) {
    form_.Select(id, index);
    Render();
  });
  combos_[id] = combo;
  return combo;
}

QAbstractSlider* CFormWidget::AddSlider(int id, int steps, Qt::Orientation orientation) {
  auto* slider = new QSlider(orientation);
  // The range runs from 0 to steps; the form turns positions into values.
  slider->setObjectName(Name(id));
  slider->setRange(0, steps);
  slider->setSingleStep(1);
  slider->setPageStep(10);
  // Position 0 at the top, as the bands' +20 dB.
  if (orientation == Qt::Vertical) slider->setInvertedAppearance(true);
  if (orientation == Qt::Horizontal) slider->setMinimumWidth(kSliderWidth);
  connect(slider, &QSlider::actionTriggered, this, [this, id, slider](int action) { Slid(id, slider, action); });
  // When the thumb is let go, the form gets SliderAction::End with position 0.
  connect(slider, &QSlider::sliderReleased, this, [this, id] {
    form_.Scroll(id, SliderAction::End, 0);
    Render();
  });
  sliders_[id] = slider;
  return slider;
}

void CFormWidget::Slid(int id, QAbstractSlider* slider, int action) {
  // Gets the position Qt proposes for the action; for example, Page Up from 20 proposes 30.
  form_.Scroll(id, ActionOf(action), slider->sliderPosition());
  // The model's position replaces the one Qt would take.
  slider->setSliderPosition(form_.Position(id));
  Render();
}

// Labels are filled from form_.Text by id on every Render.
QLabel* CFormWidget::AddLabel(int id) {
  auto* label = new QLabel;
  label->setObjectName(Name(id));
  labels_[id] = label;
  return label;
}

QWidget* CFormWidget::BuildScope() {
  // The scope group is built only when the form has kScopeWhole, and then all three radios are
  // added.
  if (!form_.Has(id::kScopeWhole)) return nullptr;
  auto* layout = new QVBoxLayout;
  for (int radio : {id::kScopeHighlighted, id::kScopeMarkers, id::kScopeWhole}) layout->addWidget(AddRadio(radio));
  return Group("Apply To", layout);
}

QWidget* CFormWidget::BuildLevels() {
  if (!form_.Level(1).present && !form_.Level(2).present) return nullptr;
  auto* grid = new QGridLayout;
  // Row 0 holds the headings. Each present pair gets a row with its left edit and unit in columns
  // 1 and 2 and its right ones in columns 3 and 4. When the pair has ownSliders, a row of two
  // sliders follows beneath.
  grid->addWidget(new QLabel("Left"), 0, 1, 1, 2);
  grid->addWidget(new QLabel("Right"), 0, 3, 1, 2);
  int row = 1;
  for (int pair = 1; pair <= 2; ++pair) {
    const forms::LevelPair& level = form_.Level(pair);
    if (!level.present) continue;
    const forms::PairControls& c = forms::kPairControls[pair - 1];
    grid->addWidget(new QLabel(Q(level.label)), row, 0);
    for (int side = 0; side < 2; ++side) {
      grid->addWidget(AddEdit(c.edit[side]), row, 1 + 2 * side);
      grid->addWidget(AddLabel(c.unitLabel[side]), row, 2 + 2 * side);
    }
    ++row;
    if (level.ownSliders) {
      grid->addWidget(AddSlider(c.slider[0], forms::kSliderSteps, Qt::Horizontal), row, 1, 1, 2);
      grid->addWidget(AddSlider(c.slider[1], forms::kSliderSteps, Qt::Horizontal), row, 3, 1, 2);
      ++row;
    }
  }
  grid->setColumnStretch(0, 1);
  return Group("Levels", grid);
}

QWidget* CFormWidget::BuildValues() {
  auto* grid = new QGridLayout;
  int row = 0;
  // Pairs from 3 to kPairs are the plain value pairs; the pairs before them are levels, built by
  // BuildLevels.
  for (int pair = 3; pair <= forms::kPairs; ++pair) {
    const forms::ValuePair& value = form_.Value(pair);
    if (!value.present) continue;
    grid->addWidget(new QLabel(Q(value.label)), row, 0);
    for (int side = 0; side < 2; ++side) grid->addWidget(AddEdit(forms::kPairControls[pair - 1].edit[side]), row, 1 + side);
    ++row;
  }
  // No row was added, so the grid, which no widget owns yet, is deleted.
  if (row == 0) {
    delete grid;
    return nullptr;
  }
  grid->setColumnStretch(0, 1);
  return Group("Settings", grid);
}

QWidget* CFormWidget::BuildOptions() {
  auto* layout = new QFormLayout;
  if (form_.Has(id::kUnits)) layout->addRow(Q(form_.Label(id::kUnits)), AddCombo(id::kUnits));
  // The pitch units combo exists only on a pitch-shift form and uses that class's own id.
  if (dynamic_cast<forms::CPitchShiftDialog*>(&form_)) {
    layout->addRow("Units:", AddCombo(forms::CPitchShiftDialog::kPitchUnits));
  }
  if (form_.Has(id::kSlope)) layout->addRow(Q(form_.Label(id::kSlope)), AddCombo(id::kSlope));
  if (form_.Has(id::kLock)) layout->addRow(AddCheck(id::kLock));
  if (form_.Has(id::kSame)) layout->addRow(AddCheck(id::kSame));
  // A form with kLeft gets the kRight check as well.
  if (form_.Has(id::kLeft)) {
    layout->addRow(AddCheck(id::kLeft));
    layout->addRow(AddCheck(id::kRight));
  }
  // An empty form layout belongs to no widget, so it is deleted here.
  if (layout->rowCount() == 0) {
    delete layout;
    return nullptr;
  }
  return Group("Options", layout);
}

QWidget* CFormWidget::BuildScrollTool() {
  if (!form_.Has(id::kScrollItem)) return nullptr;
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(Q(form_.Label(id::kScrollItem))), 0, 0);
  grid->addWidget(AddCombo(id::kScrollItem), 0, 1, 1, 2);
  grid->addWidget(new QLabel("Left"), 1, 0);
  grid->addWidget(AddSlider(id::kScrollLeft, forms::kSliderSteps, Qt::Horizontal), 1, 1, 1, 2);
  grid->addWidget(new QLabel("Right"), 2, 0);
  grid->addWidget(AddSlider(id::kScrollRight, forms::kSliderSteps, Qt::Horizontal), 2, 1, 1, 2);
  return Group("Scroll Tool", grid);
}

QWidget* CFormWidget::BuildInitialFinal() {
  if (!form_.Has(id::kInitial)) return nullptr;
  auto* grid = new QGridLayout;
  const int edits[2] = {id::kInitial, id::kFinal};
  const int sliders[2] = {id::kInitialSlider, id::kFinalSlider};
  const char* names[2] = {"Initial", "Final"};
  for (int i = 0; i < 2; ++i) {
    grid->addWidget(new QLabel(names[i]), i, 0);
    // The ratio edit is always added; a slider is added only when the form has one.
    if (form_.Has(sliders[i])) grid->addWidget(AddSlider(sliders[i], forms::kSliderSteps, Qt::Horizontal), i, 1);
    grid->addWidget(AddEdit(edits[i]), i, 2);
  }
  grid->setColumnStretch(1, 1);
  return Group("Ratio", grid);
}

QWidget* CFormWidget::BuildPitch() {
  if (!dynamic_cast<forms::CPitchShiftDialog*>(&form_)) return nullptr;
  using P = forms::CPitchShiftDialog;
  auto* grid = new QGridLayout;
  const int edits[2] = {P::kInitialEdit, P::kFinalEdit};
  const int sliders[2] = {P::kInitialSlider, P::kFinalSlider};
  const char* names[2] = {"Initial", "Final"};
  for (int i = 0; i < 2; ++i) {
    grid->addWidget(new QLabel(names[i]), i, 0);
    // The pitch sliders use the pitch-shift form's own step count, not forms::kSliderSteps.
    grid->addWidget(AddSlider(sliders[i], P::kSliderSteps, Qt::Horizontal), i, 1);
    grid->addWidget(AddEdit(edits[i]), i, 2);
  }
  grid->setColumnStretch(1, 1);
  return Group("Pitch", grid);
}

QWidget* CFormWidget::BuildCopyChannel() {
  if (!dynamic_cast<forms::CCopyChannelDialog*>(&form_)) return nullptr;
  auto* layout = new QVBoxLayout;
  layout->addWidget(AddRadio(forms::CCopyChannelDialog::kLeftToRight));
  layout->addWidget(AddRadio(forms::CCopyChannelDialog::kRightToLeft));
  return Group("Direction", layout);
}

QWidget* CFormWidget::BuildEqualizer() {
  if (!dynamic_cast<forms::CEqualizerDialog*>(&form_)) return nullptr;
  using E = forms::CEqualizerDialog;
  // Row 0 holds the band sliders, row 1 their names, rows 2 and 3 the left and right edits, and
  // row 4 the channel radios. Column 0 holds the captions and band b is in column b + 1.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kBandSpacing);
  grid->addWidget(new QLabel("Left"), 2, 0);
  grid->addWidget(new QLabel("Right"), 3, 0);
  for (int band = 0; band < E::kBands; ++band) {
    auto* slider = AddSlider(E::kSliders[band], forms::kSliderSteps, Qt::Vertical);
    slider->setMinimumHeight(140);
    grid->addWidget(slider, 0, band + 1, Qt::AlignHCenter);
    auto* name = new QLabel(E::kBandNames[band]);
    name->setAlignment(Qt::AlignCenter);
    grid->addWidget(name, 1, band + 1);
    for (int side = 0; side < 2; ++side) {
      QLineEdit* edit = AddEdit(side == 0 ? E::kLeftEdits[band] : E::kRightEdits[band]);
      edit->setFixedWidth(kBandEditWidth);
      grid->addWidget(edit, 2 + side, band + 1);
    }
  }
  auto* shown = new QHBoxLayout;
  shown->addWidget(AddRadio(E::kLeftChannel));
  shown->addWidget(AddRadio(E::kRightChannel));
  shown->addStretch(1);
  grid->addLayout(shown, 4, 0, 1, E::kBands + 1);
  return Group("Bands", grid);
}

QWidget* CFormWidget::BuildPresets() {
  if (!form_.Has(id::kPresetList)) return nullptr;
  auto* layout = new QVBoxLayout;
  presets_ = new QListWidget;
  presets_->setObjectName(Name(id::kPresetList));
  presets_->setMinimumHeight(kPresetListHeight);
  presets_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  // A double-click applies the preset at that row of the list.
  connect(presets_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    form_.OnApplyPreset(presets_->row(item));
    Render();
  });
  presetName_ = new QLineEdit;
  presetName_->setObjectName(Name(id::kPresetName));
  presetName_->setMaxLength(kPresetNameChars);
  auto* buttons = new QHBoxLayout;
  for (int button : {id::kPresetAdd, id::kPresetRemove}) {
    auto* push = new QPushButton(Q(form_.Label(button)));
    push->setObjectName(Name(button));
    push->setAutoDefault(false);
    connect(push, &QPushButton::clicked, this, [this, button] {
      if (button == id::kPresetAdd) {
        // The name is cleared only when the list grew, so a name the form turned down stays in the
        // box to be changed.
        const size_t before = form_.PresetNames().size();
        form_.OnAddPreset(presetName_->text().toStdString());
        if (form_.PresetNames().size() > before) presetName_->clear();
      } else {
        // currentRow is -1 when no row is current; it is passed on as it is.
        form_.OnRemovePreset(presets_->currentRow());
      }
      Render();
    });
    buttons->addWidget(push);
  }
  layout->addWidget(presets_);
  layout->addWidget(presetName_);
  layout->addLayout(buttons);
  return Group("Presets", layout);
}

// Commits every edit the user typed into without waiting for editingFinished, then renders once,
// only when something was committed.
void CFormWidget::CommitTypedEdits() {
  bool typed = false;
  for (const auto& [id, edit] : edits_) {
    if (!edit->isModified()) continue;
    form_.Commit(id, edit->text().toStdString());
    typed = true;
  }
  if (typed) Render();
}

void CFormWidget::Render() {
  for (const auto& [id, edit] : edits_) {
    const QSignalBlocker quiet(edit);
    // The blocker keeps setText from emitting signals. Putting the cursor at 0 shows the start of
    // a long text.
    edit->setText(Q(form_.Text(id)));  // also clears isModified: the model has it
    edit->setCursorPosition(0);
  }
  for (const auto& [id, label] : labels_) label->setText(Q(form_.Text(id)));
  for (const auto& [id, button] : buttons_) {
    const QSignalBlocker quiet(button);
    // Buttons are made checkable here, on every render, before their tick is set.
    button->setCheckable(true);
    button->setChecked(form_.Checked(id));
    button->setEnabled(form_.Enabled(id));
  }
  for (const auto& [id, combo] : combos_) {
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(form_.Selection(id));
  }
  for (const auto& [id, slider] : sliders_) {
    const QSignalBlocker quiet(slider);
    // setValue moves the thumb as well as the value.
    slider->setValue(form_.Position(id));
  }
  if (presets_) {
    const int row = presets_->currentRow();
    QStringList names;
    for (const std::string& name : form_.PresetNames()) names << Q(name);
    QStringList shown;
    for (int i = 0; i < presets_->count(); ++i) shown << presets_->item(i)->text();
    // The list is rebuilt only when the names changed, so a render does not drop the selection.
    // After a rebuild, the old current row is restored when it still exists.
    if (names != shown) {
      presets_->clear();
      presets_->addItems(names);
      if (row < presets_->count()) presets_->setCurrentRow(row);
    }
  }
}

}  // namespace dialogs
