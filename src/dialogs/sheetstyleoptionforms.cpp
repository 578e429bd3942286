// The sheet object style dialogs and the pivot styles dialog.
#include "dialogs/sheetstyleoptionforms.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "designer/responsesheetframe.h"
#include "dialogs/chartelementframe.h"
#include "dialogs/gridcellstyleframe.h"
#include "dialogs/sheetstyleframe.h"
#include "formats/look.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetstyle.h"
#include "foundation/gridcellstyle.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "query/responsesheet.h"
#include "shell/reportproperties.h"

namespace {

// The box is set without its click, usable only when the item is not forced, and shown
// only when the item has an option of its own.
void LinkIsItemCheckBox(QCheckBox* ABox, bool AForceItem, bool AHasItemOption) {
  // With AForceItem true the box ends up checked and disabled. The apply steps later read its
  // hidden and disabled states to tell whether the user had a choice at all.
  SetCheckedSilent(ABox, AForceItem);
  EnableControl(ABox, !AForceItem);
  ABox->setVisible(AHasItemOption);
}

// The option takes the customization's shared copy of AStyle (none for nullptr), and the
// style it held loses a client.
// An option whose style already equals AStyle keeps it, so that applying an unchanged
// choice changes nothing.
void SetOptionStyle(TSSheetStyleObjectOption* AOption, const TSSheetStyle* AStyle) {
  // Callers may pass a pair with a missing option, so null is accepted here and they need no test
  // of their own.
  if (!AOption) return;
  const TSSheetStyle* current = AOption->GetSheetStyle();
  // The pointer test also covers null against null. Two different objects with equal content count
  // as unchanged, while a change from a style to none, or from none to a style, goes through.
  if (current == AStyle || (current && AStyle && current->IsEqual(AStyle))) return;
  AOption->SetSheetStyle(AStyle);
}

// Index 0 is the object's option and index 1 the item's. A null option and an option without a
// style both give nullptr. The results are pointers to the styles in use, not copies.
std::array<TSSheetStyle*, 2> OptionStyles(const std::array<TSSheetStyleObjectOption*, 2>& AOptions) {
  return {AOptions[0] ? AOptions[0]->GetSheetStyle() : nullptr, AOptions[1] ? AOptions[1]->GetSheetStyle() : nullptr};
}

// Without a frame, a sheet or a sheet look the adjustment is 3, the same value the frame's field
// starts with.
int SheetFontSizeAdjustment(TSResponseSheetFrame* AFrame) {
  TSResponseSheet* sheet = AFrame ? AFrame->ResponseSheet() : nullptr;
  return sheet && sheet->SheetLook ? sheet->SheetLook->FontSizeAdjustment : 3;
}

}  // namespace

void RestoreOptionStyles(const std::array<TSSheetStyleObjectOption*, 2>& AOptions,
                         const std::array<TSSheetStyle*, 2>& AStyles) {
  // The two arrays pair up by index, and a null style takes away whatever style the option has
  // gained since.
  for (std::size_t i = 0; i < AOptions.size(); ++i) SetOptionStyle(AOptions[i], AStyles[i]);
}

// ------------------------------------------------------------------------------ object style frame

TSSheetStyleObjectOptionFrame::TSSheetStyleObjectOptionFrame(QWidget* AParent) : TSStyleFrame(AParent) {
  frameSheetStyle = new TSSheetStyleFrame(this);
  frameSheetStyle->setObjectName(QStringLiteral("frameSheetStyle"));
  // The cast relies on the base frame having a QGridLayout. The sample goes in row 2 and spans
  // five columns, below the picker's own controls.
  static_cast<QGridLayout*>(layout())->addWidget(frameSheetStyle, 2, 0, 1, 5);
}

// Read from the box at each call, so a click on it redirects the next Apply() without relinking.
// Without a box the answer is 0, the object as a whole.
int TSSheetStyleObjectOptionFrame::Index() const {
  return FIsItemCheckBox && FIsItemCheckBox->isChecked() ? 1 : 0;
}

// Stores both options, both automatic styles and the box before Init() and UpdateControls(),
// because LinkControls() and Index() read them.
void TSSheetStyleObjectOptionFrame::Link(TSSheetStyleObjectOption* AOption, TSSheetStyleObjectOption* AItemOption,
                                         TSSheetStyle* AAutomaticSheetStyle, TSSheetStyle* AAutomaticItemSheetStyle,
                                         bool AForceItem, QCheckBox* AIsItemCheckBox, int AFontSizeAdjustment) {
  FSheetStyleObjectOptions = {AOption, AItemOption};
  FAutomaticSheetStyles = {AAutomaticSheetStyle, AAutomaticItemSheetStyle};
  // Kept as it was at this moment: Apply() puts it back on the object when the choice is limited
  // to the item.
  FSheetSheetStyle = AOption ? AOption->GetSheetStyle() : nullptr;
  FFontSizeAdjustment = AFontSizeAdjustment;
  FIsItemCheckBox = AIsItemCheckBox;
  if (FIsItemCheckBox) LinkIsItemCheckBox(FIsItemCheckBox, AForceItem, AItemOption != nullptr);
  const TSSheetStyleObjectOption* current = FSheetStyleObjectOptions[std::size_t(AForceItem ? 1 : 0)];
  // Serves only to tell Init() which kind of style is being picked, and is gone when this method
  // returns.
  const TSSheetStyle styleClass;
  Init(styleClass, current ? current->GetSheetStyle() : nullptr);
  frameSheetStyle->Link(static_cast<TSGridStyle*>(WorkingStyle()));
  UpdateControls();
}

// Offers the automatic style that belongs to the current target: the item's when the box is
// checked, the object's otherwise. An option without a style of its own is selected with nullptr
// and true.
void TSSheetStyleObjectOptionFrame::LinkControls() {
  const std::size_t index = std::size_t(Index());
  PrepareStylesList(nullptr, true, FAutomaticSheetStyles[index]);
  TSSheetStyle* own = FSheetStyleObjectOptions[index] ? FSheetStyleObjectOptions[index]->GetSheetStyle() : nullptr;
  SelectStyle(own, own == nullptr);
  UpdateStyle();
}

void TSSheetStyleObjectOptionFrame::UpdateStyle() {
  TSStyleFrame::UpdateStyle();
  auto* style = static_cast<TSSheetStyle*>(WorkingStyle());
  if (!style) return;
  // The working style has to be prepared for this screen's resolution and the sheet's font
  // adjustment before the sample is drawn with it.
  style->Prepare(1, ControlPixelsPerInch(this), FFontSizeAdjustment, true, false, style->CollapseBorders());
  // Linked again on each update, so the sample follows the style that is the working one now.
  frameSheetStyle->Link(style);
  frameSheetStyle->PrepareGrid(true);
}

// Writes the choice to one option and then settles the other. With the box checked, option 1 takes
// the choice and option 0 returns to its style from Link(); unchecked, option 0 takes it and
// option 1 is cleared.
void TSSheetStyleObjectOptionFrame::Apply() {
  const std::size_t index = std::size_t(Index());
  SetOptionStyle(FSheetStyleObjectOptions[index], static_cast<const TSSheetStyle*>(GetStyle()));
  // A hidden box means there is no item option, and a disabled one that the item is forced; the
  // other option is then left alone. isHidden() is used because isVisible() is also false while
  // the dialog itself is not shown.
  if (!FIsItemCheckBox || FIsItemCheckBox->isHidden() || !FIsItemCheckBox->isEnabled()) return;
  if (FIsItemCheckBox->isChecked())
    // Limiting the choice to the item leaves the object's own style as it was.
    SetOptionStyle(FSheetStyleObjectOptions[0], FSheetSheetStyle);
  else
    // The item follows the object again.
    SetOptionStyle(FSheetStyleObjectOptions[1], nullptr);
}

// ------------------------------------------------------------------------------ object style dialog

TfrmSheetStyleObjectOption::TfrmSheetStyleObjectOption(QWidget* AParent) : TfrmSheetStyleObjectOptionForm(AParent) {
  setWindowTitle(QStringLiteral("Stile"));
  setProperty("helpContext", 7300);
  SetCanApply(false);
  frameSheetStyleObjectOption = new TSSheetStyleObjectOptionFrame(ClientArea());
  frameSheetStyleObjectOption->setObjectName(QStringLiteral("frameSheetStyleObjectOption"));
  cbIsItem = NewNamedButton<QCheckBox>(ClientArea(), "cbIsItem", QStringLiteral("Applica solo all'&item selezionato"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->addWidget(frameSheetStyleObjectOption);
  layout->addWidget(cbIsItem);
  // Each change in the picker, like each click on the box below, is applied at once to the sheet
  // behind the dialog.
  frameSheetStyleObjectOption->OnChange = [this](TSPrefsFrame*) { Apply(); };
  connect(cbIsItem, &QCheckBox::clicked, this, [this] { Apply(); });
}

int TfrmSheetStyleObjectOption::Open(TSResponseSheetFrame* AResponseSheetFrame, TSSheetStyleObjectOption* AOption,
                                     TSSheetStyleObjectOption* AItemOption, TSSheetStyle* AAutomaticSheetStyle,
                                     TSSheetStyle* AAutomaticItemSheetStyle, bool AForceItem) {
  FResponseSheetFrame = AResponseSheetFrame;
  BackupObjects({AOption, AItemOption});
  FOptions = {AOption, AItemOption};
  // Must be taken before the dialog runs, since live applies change the options and
  // RestoreBackup() needs the styles from before them.
  FOpeningStyles = OptionStyles(FOptions);
  frameSheetStyleObjectOption->Link(AOption, AItemOption, AAutomaticSheetStyle, AAutomaticItemSheetStyle, AForceItem,
                                    cbIsItem, SheetFontSizeAdjustment(AResponseSheetFrame));
  return ShowModal();
}

// The frame decides which of the two options takes the style; the dialog only passes the call on.
void TfrmSheetStyleObjectOption::InternalApply() { frameSheetStyleObjectOption->Apply(); }

void TfrmSheetStyleObjectOption::RestoreBackup() { RestoreOptionStyles(FOptions, FOpeningStyles); }

void TfrmSheetStyleObjectOption::PrepareApplication() {
  // The frame pointer may be null, in which case only the options change.
  if (FResponseSheetFrame) FResponseSheetFrame->ApplySheetLook();
}

// ------------------------------------------------------------------------------ cell style dialog

TfrmSheetStyleObjectOptionGridCellStyle::TfrmSheetStyleObjectOptionGridCellStyle(QWidget* AParent)
    : TfrmSheetStyleObjectOptionGridCellStyleForm(AParent), FCustomGridCellStyle(std::make_unique<TSGridCellStyle>()) {
  setWindowTitle(QStringLiteral("Aspetto cella"));
  setProperty("helpContext", 4000);
  SetCanApply(false);
  rbAutomatic = NewNamedButton<QRadioButton>(ClientArea(), "rbAutomatic", QStringLiteral("&Automatico"));
  rbCustom = NewNamedButton<QRadioButton>(ClientArea(), "rbCustom", QStringLiteral("&Personalizzato"));
  frameGridCellStyle = new TSGridCellStyleFrame(ClientArea());
  frameGridCellStyle->setObjectName(QStringLiteral("frameGridCellStyle"));
  cbIsItem = NewNamedButton<QCheckBox>(ClientArea(), "cbIsItem", QStringLiteral("Applica solo all'item selezionato"));
  auto* layout = new QVBoxLayout(ClientArea());
  auto* modes = new QHBoxLayout;
  modes->addWidget(rbAutomatic);
  modes->addWidget(rbCustom);
  modes->addStretch();
  layout->addLayout(modes);
  layout->addWidget(frameGridCellStyle);
  layout->addWidget(cbIsItem);
  // The editor is enabled or disabled first, so it matches the chosen mode when Apply() runs.
  for (QRadioButton* button : {rbAutomatic, rbCustom})
    connect(button, &QRadioButton::clicked, this, [this] {
      UpdateEnabling();
      Apply();
    });
  connect(cbIsItem, &QCheckBox::clicked, this, [this] {
    Apply();
    UpdateEnabling();
  });
  frameGridCellStyle->OnChange = [this](TSPrefsFrame*) { Apply(); };
}

TfrmSheetStyleObjectOptionGridCellStyle::~TfrmSheetStyleObjectOptionGridCellStyle() = default;

// Edits one cell style of an object's sheet style. AAutomatic chooses the starting mode and the
// style shown first, and AForceItem chooses whether that style is the item's or the object's.
int TfrmSheetStyleObjectOptionGridCellStyle::Open(TSResponseSheetFrame* AResponseSheetFrame, int AGridCellStyleId,
                                                  TSSheetStyleObjectOption* AOption, TSSheetStyleObjectOption* AItemOption,
                                                  TSSheetStyle* AAutomaticSheetStyle,
                                                  TSSheetStyle* AAutomaticItemSheetStyle, bool AAutomatic,
                                                  bool AForceItem) {
  FResponseSheetFrame = AResponseSheetFrame;
  BackupObjects({AOption, AItemOption});
  FSheetStyleObjectOptions = {AOption, AItemOption};
  FAutomaticSheetStyles = {AAutomaticSheetStyle, AAutomaticItemSheetStyle};
  // InternalApply() gives this style back to the object when the choice is limited to the item.
  FSheetStyleObjectOptionSheetStyle = AOption ? AOption->GetSheetStyle() : nullptr;
  FOpeningStyles = OptionStyles(FSheetStyleObjectOptions);
  FGridCellStyleId = AGridCellStyleId;
  LinkIsItemCheckBox(cbIsItem, AForceItem, AItemOption != nullptr);
  const std::size_t index = AForceItem ? 1 : 0;
  const TSSheetStyle* source = nullptr;
  if (AAutomatic) {
    // setChecked does not emit clicked, so setting the mode here applies nothing.
    rbAutomatic->setChecked(true);
    source = FAutomaticSheetStyles[index];
  } else {
    rbCustom->setChecked(true);
    source = FSheetStyleObjectOptions[index] ? FSheetStyleObjectOptions[index]->GetSheetStyle() : nullptr;
  }
  // Without a source style, or with an id outside its list, the dialog's cell style keeps its
  // present content. With 10 cell styles, for example, ids 0 to 9 are accepted.
  if (source && AGridCellStyleId >= 0 && AGridCellStyleId < source->GridCellStyles().Count())
    FCustomGridCellStyle->Assign(source->GridCellStyles()[AGridCellStyleId]);
  // The editor works on the dialog's own cell style, so the source style is not edited in place.
  frameGridCellStyle->Link(FCustomGridCellStyle.get());
  UpdateEnabling();
  return ShowModal();
}

void TfrmSheetStyleObjectOptionGridCellStyle::UpdateEnabling() {
  const bool custom = rbCustom->isChecked();
  EnableChildControls(frameGridCellStyle, custom);
  // Runs after the blanket enabling, so that the editor can set the state of its own controls once
  // more; in automatic mode they all stay disabled.
  if (custom) frameGridCellStyle->EnableControls();
}

// The option only stores whole sheet styles, so a single changed cell is saved as a full style
// built around it.
void TfrmSheetStyleObjectOptionGridCellStyle::InternalApply() {
  const std::size_t index = cbIsItem->isChecked() ? 1 : 0;
  if (TSSheetStyleObjectOption* option = FSheetStyleObjectOptions[index]) {
    // Custom mode needs an automatic style to start from; without one the option loses its style,
    // just as in automatic mode.
    if (rbAutomatic->isChecked() || !FAutomaticSheetStyles[index]) {
      SetOptionStyle(option, nullptr);
    } else {
      // A custom cell style starts from the automatic style with only this cell changed.
      TSSheetStyle style;
      // Assigning to a local style keeps the automatic one unchanged for later applies.
      style.Assign(FAutomaticSheetStyles[index]);
      // An id out of range leaves the copy equal to the automatic style.
      if (FGridCellStyleId >= 0 && FGridCellStyleId < style.GridCellStyles().Count())
        frameGridCellStyle->Apply(*style.GridCellStyles()[FGridCellStyleId]);
      SetOptionStyle(option, &style);
    }
  }
  // Same rule as in TSSheetStyleObjectOptionFrame::Apply(): the other option is touched only when
  // the user was free to use the box. Checked restores the object's opening style, unchecked
  // clears the item's.
  if (cbIsItem->isHidden() || !cbIsItem->isEnabled()) return;
  if (cbIsItem->isChecked())
    SetOptionStyle(FSheetStyleObjectOptions[0], FSheetStyleObjectOptionSheetStyle);
  else
    SetOptionStyle(FSheetStyleObjectOptions[1], nullptr);
}

void TfrmSheetStyleObjectOptionGridCellStyle::RestoreBackup() {
  RestoreOptionStyles(FSheetStyleObjectOptions, FOpeningStyles);
}

void TfrmSheetStyleObjectOptionGridCellStyle::PrepareApplication() {
  if (FResponseSheetFrame) FResponseSheetFrame->ApplySheetLook();
}

void TfrmSheetStyleObjectOptionGridCellStyle::UpdateApplication() {
  if (FResponseSheetFrame) FResponseSheetFrame->UpdateView();
}

// ------------------------------------------------------------------------------ pivot styles

namespace {

TSStyleFrame* NewPivotPicker(QWidget* AParent, const char* AName, const QString& ACaption) {
  auto* picker = new TSStyleFrame(AParent);
  picker->setObjectName(QLatin1String(AName));
  picker->lblStyle->setText(ACaption);
  // The pivot dialog only picks among existing styles, so the buttons that would create, rename or
  // delete one are hidden.
  for (QPushButton* button : {picker->pbNew, picker->pbRename, picker->pbDelete}) button->hide();
  return picker;
}

// Paired by index with the pickers arrays in Open() and InternalApply(): the data kind goes with
// frameDataGridStyle and the total kind with frameTotalGridStyle. All three must change together.
constexpr std::array<TSBandKind, 2> PivotBandKinds = {TSBandKind::bkData, TSBandKind::bkTotal};

}  // namespace

TfrmPivotGridStyles::TfrmPivotGridStyles(QWidget* AParent) : TfrmDesignForm(AParent) {
  setWindowTitle(QStringLiteral("Stili pivot"));
  setProperty("helpContext", 1950);
  frameDataGridStyle = NewPivotPicker(ClientArea(), "frameDataGridStyle", QStringLiteral("&Stile alternativo item:"));
  frameTotalGridStyle = NewPivotPicker(ClientArea(), "frameTotalGridStyle", QStringLiteral("Stile &totali:"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->addWidget(frameDataGridStyle);
  layout->addWidget(frameTotalGridStyle);
  for (TSStyleFrame* picker : {frameDataGridStyle, frameTotalGridStyle})
    picker->OnChange = [this](TSPrefsFrame*) {
      // Under a report dialog the choice waits for Ok or Apply.
      if (!OwnerIsReport()) Apply();
    };
}

// False as well while FDesignForm is null. The pickers' handler asks at each change, because the
// opener is known only once Open() has run.
bool TfrmPivotGridStyles::OwnerIsReport() const { return dynamic_cast<TfrmReportProperties*>(FDesignForm) != nullptr; }

int TfrmPivotGridStyles::Open(TfrmDesignForm* ADesignForm, TSGridLook* AGridLook) {
  FDesignForm = ADesignForm;
  FGridLook = AGridLook;
  // Without a look there is nothing to edit, so the dialog is not shown and the caller gets a
  // cancel.
  if (!AGridLook) return TSModalResult::mrCancel;
  BackupObject(AGridLook);
  // The look creates a style of its own kind, which tells the pickers what to offer. It lives
  // until Open() returns, so past the modal run.
  const std::unique_ptr<TSGridStyle> styleClass = AGridLook->NewGridStyle();
  const std::array<TSStyleFrame*, 2> pickers = {frameDataGridStyle, frameTotalGridStyle};
  for (std::size_t i = 0; i < pickers.size(); ++i) {
    TSGridStyle* own = AGridLook->GetGridStyle(PivotBandKinds[i]);
    pickers[i]->Init(*styleClass, own);
    // Both pickers get the look's item style as their automatic entry, for alternate items and
    // totals alike.
    pickers[i]->PrepareStylesList(nullptr, true, AGridLook->GetGridStyle(TSBandKind::bkItem));
    pickers[i]->SelectStyle(own, own == nullptr);
    pickers[i]->UpdateStyle();
  }
  // Apply is offered only under a report dialog that can itself apply; elsewhere each choice has
  // already been applied live.
  SetCanApply(OwnerIsReport() && FDesignForm->CanApply());
  return ShowModal();
}

void TfrmPivotGridStyles::InternalApply() {
  if (!FGridLook) return;
  const std::array<TSStyleFrame*, 2> pickers = {frameDataGridStyle, frameTotalGridStyle};
  for (std::size_t i = 0; i < pickers.size(); ++i) {
    // A picked style is copied into the one the look holds for that band kind. No pick releases
    // it, so GetGridStyle() no longer has an own style to select at the next opening.
    if (const TSStyle* picked = pickers[i]->GetStyle())
      FGridLook->AcquireGridStyle(PivotBandKinds[i]).Assign(picked);
    else
      FGridLook->ReleaseGridStyle(PivotBandKinds[i]);
  }
}

// The opener prepares the application, as the look belongs to its settings.
void TfrmPivotGridStyles::PrepareApplication() {
  if (FDesignForm) FDesignForm->PrepareApplication();
}

void TfrmPivotGridStyles::UpdateApplication() {
  // Carries the change on through the opener's own Apply(), so the two dialogs stay in step.
  if (FDesignForm) FDesignForm->Apply();
}

int OpenPivotGridStylesForm(TfrmDesignForm* ADesignForm, TSGridLook* AGridLook) {
  std::unique_ptr<TfrmPivotGridStyles> form;
  {
    // The inner block ends the wait state as soon as the form is built, before the modal run needs
    // the user.
    const TSWaitScope wait(true);
    // The form has ADesignForm as parent but is owned by the unique_ptr. It is destroyed on
    // return, which also takes it off its parent's list of children.
    form = std::make_unique<TfrmPivotGridStyles>(ADesignForm);
  }
  return form->Open(ADesignForm, AGridLook);
}

// Registers the two sheet object dialogs by class name, so it has to run before either is
// requested. Each call of a factory builds a new dialog without a parent, owned by the caller. The
// pivot dialog is not registered, as OpenPivotGridStylesForm() makes it directly.
void InstallSheetStyleOptionForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmSheetStyleObjectOption"),
                              [] { return std::make_unique<TfrmSheetStyleObjectOption>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmSheetStyleObjectOptionGridCellStyle"),
                              [] { return std::make_unique<TfrmSheetStyleObjectOptionGridCellStyle>(); });
}
