// The displayed columns, interval kinds and section band kind dialogs.
#include "dialogs/sheetcolumnforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "designer/responsesheetframe.h"
#include "dialogs/chartelementframe.h"
#include "dialogs/optiondisplaykindsframe.h"
#include "formats/sheetoptions.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sector.h"
#include "repository/period.h"

namespace {

// Three dialogs read their state from a response sheet and write it back as the user clicks.
// Choosing display columns works on sets of kinds, and UpdateSheet then toggles just the columns
// whose visibility differs. The time groupings go straight into the sheet's IntervalKinds, with a
// request to reopen the sheet. The band kind goes into the section option passed to Open. Open or
// InternalOpen has to run first, because it takes the backup and fills the controls that
// InternalApply later reads.
struct TSGridBandKindEntry {
  TSGridBandKind Kind;
  const char16_t* Caption;
};
// The first two a section cannot take.
constexpr TSGridBandKindEntry GridBandKindEntries[] = {
    {TSGridBandKind::gbkIndicator, u"Numero di riga"},         {TSGridBandKind::gbkItem, u"Item"},
    {TSGridBandKind::gbkPrimary, u"Scenario primario"},        {TSGridBandKind::gbkSecondary, u"Scenario secondario"},
    {TSGridBandKind::gbkCompare, u"Scenario di confronto"},    {TSGridBandKind::gbkCustom, u"Scenario personalizzato"}};

// The interval kind of a period's scale: the kind of the same name, else ikRequest.
TSIntervalKind PeriodIntervalKind(const TSPeriod& APeriod) {
  // A period whose scale has no interval kind of its own ends up as ikRequest, so several such
  // periods share one kind. The second assignment resets kind in case the failed conversion has
  // written to it.
  TSIntervalKind kind = TSIntervalKind::ikRequest;
  if (!PeriodScaleToIntervalKind(APeriod.PeriodScale, kind)) kind = TSIntervalKind::ikRequest;
  return kind;
}

QString GrandTotalLabel(const TSResponseSheet& ASheet) {
  // The label comes from the system strings of the sheet's own data warehouse, picked by the
  // ordinal of the enum value.
  return ActiveSystemStrings(ASheet.GetDatawarehouse())[std::size_t(Ord(TSSystemStringKind::sskLabelGrandTotal))];
}

// The row holds a plain pointer, not a copy, so the period must outlive the row. The total row
// stores null here, and InternalApply relies on that to tell it apart.
TSPeriod* RowPeriod(const QTreeWidgetItem* AItem) { return static_cast<TSPeriod*>(AItem->data(0, Qt::UserRole).value<void*>()); }

}  // namespace

// The table is searched by kind, so its order is free. A kind that has no entry gives an empty
// string.
QString GridBandKindCaption(TSGridBandKind AKind) {
  for (const TSGridBandKindEntry& entry : GridBandKindEntries)
    if (entry.Kind == AKind) return QString::fromUtf16(entry.Caption);
  return {};
}

// ------------------------------------------------------------------------------ displayed columns

TfrmOptionDisplayKinds::TfrmOptionDisplayKinds(QWidget* AParent) : TfrmOptionDisplayKindsForm(AParent) {
  setWindowTitle(QStringLiteral("Scelta colonne"));
  setProperty("helpContext", 1050);
  SetCanApply(false);
  gbOptionDisplayKinds = new QGroupBox(QStringLiteral(" Colonne disponibili "), ClientArea());
  gbOptionDisplayKinds->setObjectName(QStringLiteral("gbOptionDisplayKinds"));
  frameOptionDisplayKinds = new TSOptionDisplayKindsFrame(gbOptionDisplayKinds);
  frameOptionDisplayKinds->setObjectName(QStringLiteral("frameOptionDisplayKinds"));
  (new QVBoxLayout(gbOptionDisplayKinds))->addWidget(frameOptionDisplayKinds);
  (new QVBoxLayout(ClientArea()))->addWidget(gbOptionDisplayKinds);
  // The frame reports each change here, so ticking a column goes through Apply at once and does
  // not wait for OK.
  frameOptionDisplayKinds->OnChange = [this](TSPrefsFrame*) { Apply(); };
}

// Collects the display columns of ASector that show AValue. Their kinds form the enabled set, and
// those of the visible columns the checked set. Without a sector both sets stay empty and the
// dialog still opens.
int TfrmOptionDisplayKinds::Open(TSResponseSheetFrame* AResponseSheetFrame, TSSector* ASector, TSValue* AValue) {
  FResponseSheetFrame = AResponseSheetFrame;
  // The dialog may be opened again for another value, so columns left from an earlier call have to
  // go first.
  FDisplayColumns.fill(nullptr);
  TSDisplayKinds enabled, checked;
  if (ASector)
    for (TSColumn* column : ASector->Columns) {
      // The cast below is static, so IsDisplayColumn must be tested before it.
      if (!column || !column->IsDisplayColumn()) continue;
      auto* displayColumn = static_cast<TSDisplayColumn*>(column);
      const TSDisplay* display = displayColumn->Display;
      if (!display || display->GetValue() != AValue) continue;
      const TSDisplayKind kind = display->OptionDisplayKind();
      enabled.Include(kind);
      if (column->GetVisible()) checked.Include(kind);
      // One slot per kind: with two columns of the same kind, the later one is kept. Only columns
      // with a display get in, which lets UpdateSheet use Display without a test.
      FDisplayColumns[std::size_t(Ord(kind))] = displayColumn;
    }
  // All three sets start equal, so the dialog opens with nothing changed from the backup or since
  // the last apply.
  FVisibleDisplayKinds = checked;
  FBackupDisplayKinds = checked;
  FAppliedDisplayKinds = checked;
  frameOptionDisplayKinds->Link(checked, enabled);
  return ShowModal();
}

void TfrmOptionDisplayKinds::InternalApply() { FVisibleDisplayKinds = frameOptionDisplayKinds->Apply(); }

// Only the set goes back here. The columns themselves follow when UpdateSheet compares them with
// it.
void TfrmOptionDisplayKinds::RestoreBackup() { FVisibleDisplayKinds = FBackupDisplayKinds; }

// Asking also records the answer: after a true result the current set counts as applied, and a
// second call without a change in between gives false.
bool TfrmOptionDisplayKinds::IsChangedSinceApplied() {
  if (FVisibleDisplayKinds == FAppliedDisplayKinds) return false;
  FAppliedDisplayKinds = FVisibleDisplayKinds;
  return true;
}

// Brings the columns in line with FVisibleDisplayKinds. If two kinds were visible and one is
// unticked, only that kind's column is toggled; the other already matches.
void TfrmOptionDisplayKinds::UpdateSheet() {
  if (!FResponseSheetFrame) return;
  for (TSDisplayColumn* column : FDisplayColumns) {
    if (!column) continue;
    const bool visible = FVisibleDisplayKinds.Contains(column->Display->OptionDisplayKind());
    // The call flips the visibility and does not set it, so a column that already has the wanted
    // state must be left out.
    if (column->GetVisible() != visible) FResponseSheetFrame->ToggleBandObjectVisibility(column);
  }
}

// ------------------------------------------------------------------------------ interval kinds

TfrmIntervalKinds::TfrmIntervalKinds(QWidget* AParent) : TfrmResponseSheetForm(AParent) {
  setWindowTitle(QStringLiteral("Raggruppamenti temporali"));
  setProperty("helpContext", 7000);
  SetCanApply(false);
  vtvIntervalKinds = new QTreeWidget(ClientArea());
  vtvIntervalKinds->setObjectName(QStringLiteral("vtvIntervalKinds"));
  vtvIntervalKinds->setColumnCount(1);
  vtvIntervalKinds->setHeaderHidden(true);
  vtvIntervalKinds->setRootIsDecorated(false);
  (new QVBoxLayout(ClientArea()))->addWidget(vtvIntervalKinds);
  // A click on a check box arrives as itemChanged. So does a check state set from code, which is
  // why InternalOpen blocks the tree's signals while it fills the rows.
  connect(vtvIntervalKinds, &QTreeWidget::itemChanged, this, [this] {
    if (!vtvIntervalKinds->signalsBlocked()) Apply();
  });
}

// Without a frame or a sheet the result is an empty set.
TSSet<TSIntervalKind> TfrmIntervalKinds::SheetIntervalKinds() const {
  const TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr;
  return sheet ? sheet->IntervalKinds : TSSet<TSIntervalKind>();
}

void TfrmIntervalKinds::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  TSResponseSheet* sheet = AResponseSheetFrame ? AResponseSheetFrame->ResponseSheet() : nullptr;
  // This reads through FResponseSheetFrame and not the parameter, so that field must already be
  // set when InternalOpen runs.
  FBackupIntervalKinds = SheetIntervalKinds();
  FAppliedIntervalKinds = FBackupIntervalKinds;
  // Setting the check states below would otherwise call Apply with the list half filled, and the
  // sheet would lose the groupings whose rows are still to come.
  const QSignalBlocker blocker(vtvIntervalKinds);
  vtvIntervalKinds->clear();
  if (!sheet) return;
  const auto addRow = [this, sheet](const QString& AText, TSPeriod* APeriod, TSIntervalKind AKind) {
    auto* item = new QTreeWidgetItem(vtvIntervalKinds, {AText});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(APeriod)));
    item->setCheckState(0, sheet->IntervalKinds.Contains(AKind) ? Qt::Checked : Qt::Unchecked);
  };
  // Only periods whose interval kind the request contains get a row. Without a response or a
  // request, the total row is the only one.
  if (const TSRequest* request = sheet->Response ? sheet->Response->GetRequest() : nullptr)
    for (TSObject* object : request->ScalePeriods) {
      auto* period = static_cast<TSPeriod*>(object);
      const TSIntervalKind kind = PeriodIntervalKind(*period);
      if (request->IntervalKinds.Contains(kind)) addRow(period->GetDescription(), period, kind);
    }
  // The grand total has no period; its null pointer stands for ikTotal.
  addRow(GrandTotalLabel(*sheet), nullptr, TSIntervalKind::ikTotal);
  // On a sheet with protected columns the groupings can be seen but neither changed nor confirmed.
  const bool allowed = !sheet->IsProtected(TSProtectionKind::prkResponseSheetColumns);
  EnableControl(vtvIntervalKinds, allowed);
  EnableControl(pbOk, allowed);
}

void TfrmIntervalKinds::InternalApply() {
  TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr;
  if (!sheet) return;
  // The set is built anew from the rows. Two rows of the same kind count once, and the kind stays
  // in while either is checked.
  TSSet<TSIntervalKind> kinds;
  for (int i = 0; i < vtvIntervalKinds->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = vtvIntervalKinds->topLevelItem(i);
    if (item->checkState(0) != Qt::Checked) continue;
    const TSPeriod* period = RowPeriod(item);
    kinds.Include(period ? PeriodIntervalKind(*period) : TSIntervalKind::ikTotal);
  }
  sheet->IntervalKinds = kinds;
  // The groupings take effect by reopening the sheet, so a plain repaint is not asked for here.
  // RestoreBackup needs the same action.
  FResponseSheetUpdateActions = {TSResponseSheetUpdateAction::rsuaReopenSheet};
}

void TfrmIntervalKinds::RestoreBackup() {
  if (TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr)
    sheet->IntervalKinds = FBackupIntervalKinds;
  FResponseSheetUpdateActions = {TSResponseSheetUpdateAction::rsuaReopenSheet};
}

bool TfrmIntervalKinds::IsChangedFromBackup() { return SheetIntervalKinds() != FBackupIntervalKinds; }

// As in the columns dialog, a true answer also moves the applied state forward.
bool TfrmIntervalKinds::IsChangedSinceApplied() {
  const TSSet<TSIntervalKind> kinds = SheetIntervalKinds();
  if (kinds == FAppliedIntervalKinds) return false;
  FAppliedIntervalKinds = kinds;
  return true;
}

// ------------------------------------------------------------------------------ section band kind

TfrmSectionGridBandKind::TfrmSectionGridBandKind(QWidget* AParent) : TfrmSectionGridBandKindForm(AParent) {
  setWindowTitle(QStringLiteral("Tipo scenario"));
  setProperty("helpContext", 7200);
  SetCanApply(false);
  cmbGridBandKind = new QComboBox(ClientArea());
  cmbGridBandKind->setObjectName(QStringLiteral("cmbGridBandKind"));
  // Only these four kinds are offered. The ordinal kept as item data is what Open searches for and
  // InternalApply casts back.
  for (TSGridBandKind kind : {TSGridBandKind::gbkPrimary, TSGridBandKind::gbkSecondary, TSGridBandKind::gbkCompare,
                              TSGridBandKind::gbkCustom})
    cmbGridBandKind->addItem(GridBandKindCaption(kind), Ord(kind));
  cbApplyLightAdjustment = NewNamedButton<QCheckBox>(ClientArea(), "cbApplyLightAdjustment",
                                                     QStringLiteral("&Applica luminosità raggruppamenti"));
  auto* label = new QLabel(QStringLiteral("&Tipo:"), ClientArea());
  label->setBuddy(cmbGridBandKind);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->addWidget(label);
  layout->addWidget(cmbGridBandKind);
  layout->addWidget(cbApplyLightAdjustment);
  connect(cmbGridBandKind, &QComboBox::activated, this, [this] { Apply(); });
  connect(cbApplyLightAdjustment, &QCheckBox::clicked, this, [this] { Apply(); });
}

int TfrmSectionGridBandKind::Open(TSResponseSheetFrame* AResponseSheetFrame, TSSectionOption* ASectionOption) {
  FResponseSheetFrame = AResponseSheetFrame;
  FSectionOption = ASectionOption;
  // With no section there is nothing to edit, so the dialog is not shown and the caller gets a
  // cancel.
  if (!ASectionOption) return TSModalResult::mrCancel;
  // The backup must be taken before the first change, since InternalApply writes straight into the
  // option.
  BackupObject(ASectionOption);
  {
    const QSignalBlocker blocker(cmbGridBandKind);
    // For a kind outside the list, such as gbkItem, findData gives -1 and the combo shows no
    // selection.
    cmbGridBandKind->setCurrentIndex(cmbGridBandKind->findData(Ord(ASectionOption->GridBandKind)));
  }
  SetCheckedSilent(cbApplyLightAdjustment, ASectionOption->ApplyLightAdjustment);
  return ShowModal();
}

void TfrmSectionGridBandKind::InternalApply() {
  if (!FSectionOption) return;
  const QVariant kind = cmbGridBandKind->currentData();
  // With no selection the data is invalid and the section keeps its kind. Changing only the check
  // box therefore does not overwrite a kind the list cannot show.
  if (kind.isValid()) FSectionOption->GridBandKind = static_cast<TSGridBandKind>(kind.toInt());
  FSectionOption->ApplyLightAdjustment = cbApplyLightAdjustment->isChecked();
}

// The dialogs are registered under their class names, and the maker builds a new one on request.
void InstallSheetColumnForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmOptionDisplayKinds"), [] { return std::make_unique<TfrmOptionDisplayKinds>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmIntervalKinds"), [] { return std::make_unique<TfrmIntervalKinds>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmSectionGridBandKind"), [] { return std::make_unique<TfrmSectionGridBandKind>(); });
}
