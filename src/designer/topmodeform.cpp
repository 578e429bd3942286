// The top-mode dialog: filling from the level's modes, enabling, writing and what follows.
#include "designer/topmodeform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "designer/controlpanel.h"
#include "designer/querynode.h"
#include "designer/responsesheetframe.h"
#include "formats/customformfile.h"
#include "formats/leveloption.h"
#include "gui/frame.h"
#include "gui/numberedit.h"
#include "query/column.h"
#include "query/level.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sortbuffer.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/value.h"
#include "shell/customdocument.h"
#include "shell/formlaunchers.h"

namespace {

// The counts that fill the spin boxes when the opened modes use another kind of limit, so that a
// switch to either choice starts from a usable number.
constexpr int DefaultTopCount = 10;
constexpr int DefaultTopPercentage = 30;
constexpr int ThresholdMaxLength = 15;

}  // namespace

// Builds the controls and their signals only. The choices and values are set by InternalOpenLevel,
// so the form shows nothing meaningful until a level is opened.
TfrmTopMode::TfrmTopMode(QWidget* AParent) : TfrmLevelForm(AParent) {
  setWindowTitle(QStringLiteral("Limitazione item"));
  setProperty("helpContext", 1300);
  auto* layout = new QVBoxLayout(ClientArea());
  auto* kind = new QGroupBox(QStringLiteral(" Tipo limitazione "), ClientArea());
  auto* kindLayout = new QGridLayout(kind);
  rbAll = new QRadioButton(QStringLiteral("&Nessuna"), kind);
  rbCount = new QRadioButton(QStringLiteral("Nu&mero item:"), kind);
  txtCount = new QSpinBox(kind);
  // A spin box clamps what it is given, so a count written by InternalApply lies between 1 and
  // 1000 and is never 0.
  txtCount->setRange(1, 1000);
  rbPerc = new QRadioButton(QStringLiteral("&Percentuale:"), kind);
  txtPerc = new QSpinBox(kind);
  // 0 and 100 cannot be entered: a percentage always leaves something in and something out.
  txtPerc->setRange(1, 99);
  rbThreshold = new QRadioButton(QStringLiteral("&Soglia:"), kind);
  txtThreshold = new TSNumberEdit(kind);
  txtThreshold->EditType = TEditTypes::etFloat;
  txtThreshold->AllowNegative = true;
  txtThreshold->CheckMaxMin = false;
  txtThreshold->EditPrecision = 6;
  txtThreshold->setMaxLength(ThresholdMaxLength);
  rbFilter = new QRadioButton(QStringLiteral("&Filtro"), kind);
  pbFilter = new QPushButton(QStringLiteral("Imposta..."), kind);
  kindLayout->addWidget(rbAll, 0, 0);
  kindLayout->addWidget(rbCount, 1, 0);
  kindLayout->addWidget(txtCount, 1, 1);
  kindLayout->addWidget(rbPerc, 2, 0);
  kindLayout->addWidget(txtPerc, 2, 1);
  kindLayout->addWidget(rbThreshold, 3, 0);
  kindLayout->addWidget(txtThreshold, 3, 1);
  kindLayout->addWidget(rbFilter, 4, 0);
  kindLayout->addWidget(pbFilter, 4, 1);
  auto* options = new QGroupBox(QStringLiteral(" Opzioni "), ClientArea());
  auto* optionsLayout = new QVBoxLayout(options);
  cbUsePacks = new QCheckBox(QStringLiteral("&Aggrega gli item esclusi"), options);
  // The two pack buttons have this panel as parent, not the group of the limit kinds. Qt makes
  // radio buttons exclusive among siblings, so they form a pair of their own; the panel also lets
  // both be disabled together.
  pnlPackKind = new QWidget(options);
  auto* packLayout = new QVBoxLayout(pnlPackKind);
  packLayout->setContentsMargins(16, 0, 0, 0);
  rbDistinctPacks = new QRadioButton(QStringLiteral("Come un &insieme di item distinti"), pnlPackKind);
  rbMergedPacks = new QRadioButton(QStringLiteral("Come un &unico item aggregato"), pnlPackKind);
  packLayout->addWidget(rbDistinctPacks);
  packLayout->addWidget(rbMergedPacks);
  optionsLayout->addWidget(cbUsePacks);
  optionsLayout->addWidget(pnlPackKind);
  layout->addWidget(kind);
  layout->addWidget(options);
  // The clicked signal comes from the user and not from setChecked, so filling the form does not
  // run UpdateControls through these connections; InternalOpenLevel calls it once at its end.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(rbAll), static_cast<QAbstractButton*>(rbCount),
                                  static_cast<QAbstractButton*>(rbPerc), static_cast<QAbstractButton*>(rbThreshold),
                                  static_cast<QAbstractButton*>(rbFilter), static_cast<QAbstractButton*>(cbUsePacks)})
    connect(button, &QAbstractButton::clicked, this, [this] { UpdateControls(); });
  connect(pbFilter, &QPushButton::clicked, this, [this] { pbFilterClick(); });
}

TfrmTopMode::~TfrmTopMode() = default;

// Picks the modes to edit, either the panel's working copy or those of the level's own option,
// then fills the controls from them. FLevelModes is a plain pointer into the object chosen here,
// and the other methods read and write through it.
void TfrmTopMode::InternalOpenLevel(TSResponseSheetFrame* AResponseSheetFrame, TSLevel* ALevel) {
  Q_UNUSED(AResponseSheetFrame);
  FLevel = ALevel;
  TfrmControlPanel* panel = ControlPanelIfMade();
  // Opened by the panel's own command (the panel is then the calling form).
  FIsControlPanel = panel && panel->OpeningTopModeForm();
  FVirtualNode = panel && ALevel ? panel->FindLevelsVirtualNode(ALevel->LevelEntity()) : nullptr;
  const TSQueryNode* queryNode = FIsControlPanel ? panel->QueryNodeOf(FVirtualNode) : nullptr;
  // The panel route needs both the panel's command and a query node for the level.
  if (FIsControlPanel && queryNode) {
    FLevelModes = queryNode->LevelModes();
  } else {
    // Without a query node the flag is dropped, so that UpdateSheet later follows the same route
    // as the modes edited here: the sheet's, not the panel's.
    FIsControlPanel = false;
    // A level that has no option yet gets one from its sheet, because the modes live inside the
    // option.
    if (ALevel && !ALevel->LevelOption && ALevel->Sheet && ALevel->LevelEntity())
      ALevel->LevelOption = ALevel->Sheet->AcquireLevelOption(ALevel->LevelEntity());
    FLevelModes = ALevel && ALevel->LevelOption ? &ALevel->LevelOption->LevelModes : nullptr;
  }
  // With no modes there is nothing to edit: the controls stay as they are, and InternalApply and
  // AcquireTopModeFilter return early on the same test.
  if (!FLevelModes) return;
  // Called before the lines below can write the unit of measurement into the modes.
  BackupObject(FLevelModes);
  // All three values start from their defaults, and further down only the active kind replaces its
  // own. Modes with tmkPerc and a limit of 25 open with count 10, percentage 25 and threshold 0.
  txtCount->setValue(DefaultTopCount);
  txtPerc->setValue(DefaultTopPercentage);
  txtThreshold->SetFloat(0);
  // A threshold is in the unit of the level's sort value.
  if (!FLevelModes->TopModeUnitOfMeasurement && ALevel) {
    // The sort buffers are prepared before one is asked for. If there is no buffer, or it has no
    // display column, the unit stays null and the threshold choice is disabled below.
    ALevel->PrepareSortBuffers(false);
    if (const TSSortBuffer* buffer = ALevel->TopModeSortBuffer(); buffer && buffer->DisplayColumn)
      FLevelModes->TopModeUnitOfMeasurement = buffer->DisplayColumn->GetUnitOfMeasurement();
  }
  const std::pair<TSTopModeKind, QRadioButton*> kinds[] = {{TSTopModeKind::tmkAll, rbAll},
                                                           {TSTopModeKind::tmkCount, rbCount},
                                                           {TSTopModeKind::tmkPerc, rbPerc},
                                                           {TSTopModeKind::tmkThreshold, rbThreshold},
                                                           {TSTopModeKind::tmkFilter, rbFilter}};
  // Qt ignores setChecked(false) on the checked button of an exclusive group. When the form is
  // filled again, the old choice therefore goes off only when the loop checks the new one.
  for (const auto& [kind, button] : kinds) {
    const QSignalBlocker block(button);
    button->setChecked(FLevelModes->TopModeKind == kind);
  }
  // The integer copy serves the two spin boxes; the threshold takes the limit uncut, so 2.5 stays
  // 2.5.
  const int limit = int(FLevelModes->TopModeLimit);
  if (FLevelModes->TopModeKind == TSTopModeKind::tmkCount) txtCount->setValue(limit);
  if (FLevelModes->TopModeKind == TSTopModeKind::tmkPerc) txtPerc->setValue(limit);
  if (FLevelModes->TopModeKind == TSTopModeKind::tmkThreshold) txtThreshold->SetFloat(FLevelModes->TopModeLimit);
  // Modes that already hold a threshold keep that button checked even if it is disabled here;
  // UpdateControls then disables the number field too.
  rbThreshold->setEnabled(FLevelModes->TopModeUnitOfMeasurement != nullptr);
  cbUsePacks->setChecked(FLevelModes->PackKind != TSPackKind::pkNone);
  // On a pivot level the panel is disabled as a whole, and UpdateControls reads that state to keep
  // both pack buttons disabled.
  pnlPackKind->setEnabled(!(ALevel && ALevel->IsOnPivot()));
  rbMergedPacks->setChecked(FLevelModes->PackKind == TSPackKind::pkMerged);
  // pkNone also selects this button, so ticking the box for the first time proposes distinct
  // packs.
  rbDistinctPacks->setChecked(FLevelModes->PackKind != TSPackKind::pkMerged);
  if (pbApply) pbApply->setVisible(!FIsControlPanel);
  UpdateControls();
}

// Works from the state of the widgets alone, not from the modes. It also reads whether rbThreshold
// and pnlPackKind are enabled, so InternalOpenLevel must set those two before calling it.
void TfrmTopMode::UpdateControls() {
  txtCount->setEnabled(rbCount->isChecked());
  pbFilter->setEnabled(rbFilter->isChecked());
  txtPerc->setEnabled(rbPerc->isChecked());
  txtThreshold->setEnabled(rbThreshold->isChecked() && rbThreshold->isEnabled());
  const bool limited = !rbAll->isChecked();
  cbUsePacks->setEnabled(limited);
  const bool packs = limited && cbUsePacks->isChecked() && pnlPackKind->isEnabled();
  rbDistinctPacks->setEnabled(packs);
  rbMergedPacks->setEnabled(packs);
}

// Returns null when there are no modes, no level option or no value for the level's entity. A new
// filter is handed to the modes, which own it; the caller gets only a pointer to it.
TSFilter* TfrmTopMode::AcquireTopModeFilter() {
  if (!FLevelModes) return nullptr;
  if (!FLevelModes->TopModeFilter) {
    const TSLevelOption* option = FLevelModes->LevelOption;
    TSValue* value = option ? GetEntityValue(option->LevelEntity, TSVirtualTreeKind::vtkLevels) : nullptr;
    if (!value) return nullptr;
    auto filter = std::make_unique<TSFilter>(option->GetDatamart());
    filter->SetValue(value);
    FLevelModes->TopModeFilter = std::move(filter);
  }
  return FLevelModes->TopModeFilter.get();
}

// The filter is created and edited directly in the modes, as soon as the button is pressed and
// before InternalApply runs.
void TfrmTopMode::pbFilterClick() {
  TSFilter* filter = AcquireTopModeFilter();
  TSResponseSheetFrame* frame = ResponseSheetFrame();
  if (!filter || !frame) return;
  const TSResponseSheet* sheet = frame->ResponseSheet();
  // The request may be null, when the sheet has no response; the filter dialog is opened all the
  // same.
  TSRequest* request = sheet && sheet->Response ? sheet->Response->GetRequest() : nullptr;
  OpenFilterForm(FormFileOf(frame->CustomFormFile()), request, *filter);
}

// Writes the choices into the modes. With "Percentuale" at 20, the box ticked and the single
// aggregated item chosen, the result is tmkPerc, 20 and pkMerged.
void TfrmTopMode::InternalApply() {
  if (!FLevelModes) return;
  TSLevelModes& modes = *FLevelModes;
  // Starting from no limit and no packs means each branch sets only what it needs. With "Nessuna"
  // the packs end as pkNone even if the disabled box is still ticked.
  modes.PackKind = TSPackKind::pkNone;
  modes.TopModeKind = TSTopModeKind::tmkAll;
  modes.TopModeLimit = 0;
  if (!rbAll->isChecked()) {
    if (rbCount->isChecked()) {
      modes.TopModeKind = TSTopModeKind::tmkCount;
      modes.TopModeLimit = txtCount->value();
    } else if (rbPerc->isChecked()) {
      modes.TopModeKind = TSTopModeKind::tmkPerc;
      modes.TopModeLimit = txtPerc->value();
    } else if (rbThreshold->isChecked()) {
      modes.TopModeKind = TSTopModeKind::tmkThreshold;
      modes.TopModeLimit = txtThreshold->ValueFloat;
    } else {
      // The limit stays 0 for this kind, since the filter decides which items remain.
      modes.TopModeKind = TSTopModeKind::tmkFilter;
      // Makes the filter if the user chose this kind without ever pressing "Imposta...", provided
      // the level's entity has a value.
      AcquireTopModeFilter();
    }
    if (cbUsePacks->isChecked())
      modes.PackKind = rbDistinctPacks->isChecked() ? TSPackKind::pkDistinct : TSPackKind::pkMerged;
  }
  modes.CleanTopMode(false);
}

// Follows the route chosen in InternalOpenLevel: the panel's node and page are marked as changed,
// or the sheet is asked to reopen.
void TfrmTopMode::UpdateSheet() {
  TfrmControlPanel* panel = ControlPanelIfMade();
  if (FIsControlPanel && panel) {
    // The panel's working copy changed: the sheet follows at the panel's "Conferma".
    panel->LevelNodeChanged(FVirtualNode);
    panel->Modify(TSControlPanelPage::cppLevels);
    return;
  }
  // Here the level's own modes have changed, so an edit under way in the panel is cancelled before
  // the sheet reopens.
  if (panel) panel->CancelEdit();
  FResponseSheetUpdateActions.Include(TSResponseSheetUpdateAction::rsuaReopenSheet);
}

// Registers a factory under the dialog's name; the form is made only when that factory is called.
void InstallTopModeForm() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmTopMode"), [] { return std::make_unique<TfrmTopMode>(); });
}
