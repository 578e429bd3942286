// The list filter dialog and its small variant.
#include "designer/listfilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/datablock.h"
#include "data/datastack.h"
#include "designer/listsheetframe.h"
#include "designer/listsheetsearchframe.h"
#include "formats/customformfile.h"
#include "formats/printerdevice.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "gui/barmanager.h"
#include "gui/grid.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "printing/gridreport.h"
#include "shell/exportlaunchers.h"
#include "printing/sheetreportservices.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "query/slice.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/kernelobject.h"
#include "repository/value.h"
#include "shell/formlaunchers.h"
#include "shell/printarea.h"
#include "shell/printpreview.h"
#include "shell/printpropertiesform.h"

namespace {

constexpr int ListFilterLookupHelpContext = 400;
constexpr int ListFilterScanHelpContext = 450;
// Shown by mniPrintoutPrintClick when the list should go to PDF but no print preview shell exists
// to write it.
constexpr int ListFilterNoPdfMessage = 9930;

// Without user preferences an option counts as off, so callers need no null test of their own.
bool ListFilterOption(TSGUIPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

// The item slice of a kind when the list has it.
TSSlice* ListFilterItemSlice(const TSListSheet* ASheet, int ATag) {
  // The tag is an index into ItemSlices, taken from a menu action's data. With two slices, tags 0
  // and 1 give a slice while -1 and 2 give null; callers take null as "this list has no such
  // column".
  return ASheet && ATag >= 0 && ATag < int(ASheet->ItemSlices.size()) ? ASheet->ItemSlices[std::size_t(ATag)] : nullptr;
}

}  // namespace

// The menu actions connected below are not created here, so they must already exist when this body
// runs. The handlers capture the dialog itself, and most only forward to a method that checks its
// own preconditions.
TfrmListFilter::TfrmListFilter(QWidget* AParent) : TfrmFilterForm(AParent) {
  // Sizeable: its default size is a share of the work area (DefaultWidthRatio).
  SetBorderStyle(TSBorderStyle::bsSizeable);
  setMinimumSize(510, 400);
  // Stays hidden; it is only handed to the search frame's constructor, so it has to be created
  // before that frame.
  FCustomFrame = new TSCustomFrame(this);
  FCustomFrame->hide();
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  frameListSheetSearch = new TSListSheetSearchFrame(FCustomFrame, ClientArea());
  frameListSheetSearch->setObjectName(QStringLiteral("frameListSheetSearch"));
  layout->addWidget(frameListSheetSearch);
  frameListSheetSearch->show();
  frameListSheetSearch->OnChange = [this] { SetFormChanged(true); };
  // Lets eventFilter see the focus enter and leave the search box, which moves the default button.
  frameListSheetSearch->cmbSearch->installEventFilter(this);

  // A right click on the list's empty background offers the columns of a lookup list.
  frameListSheetSearch->frameListSheet->grGrid->OnBackgroundMouseDown =
      [this](TSGrid*, Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int) {
        if (AButton == Qt::RightButton && FListDataEngine && FListDataEngine->Kind() == TSDataEngineKind::dekLookup)
          Menus().PopupBarMenu(frameListSheetSearch->frameListSheet, pmListSheet);
      };

  connect(mniFilterDelete, &QAction::triggered, this, [this] { mniFilterDeleteClick(); });
  // sendEvent delivers before it returns, so the request can live on the stack. The event override
  // here handles only the print event and passes this one on to the base class.
  connect(mniScan, &QAction::triggered, this, [this] {
    TSSearchRequestEvent request(1);
    QCoreApplication::sendEvent(this, &request);
  });
  // Each action carries its slice index in data(). The pointer is captured by value because the
  // loop variable is gone by the time the action fires.
  for (TSBarButton* column : {mniShowCode, mniShowDescription})
    connect(column, &QAction::triggered, this, [this, column] { mniShowColumnClick(column->data().toInt()); });
  connect(mniViewMode, &QAction::triggered, this, [this] { mniEditModeClick(false); });
  connect(mniEditMode, &QAction::triggered, this, [this] { mniEditModeClick(true); });
  connect(mniPrintoutProperties, &QAction::triggered, this, [this] { mniPrintoutPropertiesClick(); });
  connect(mniPrintoutPreview, &QAction::triggered, this, [this] { mniPrintoutPreviewClick(); });
  connect(mniPrintoutPrint, &QAction::triggered, this, [this] { mniPrintoutPrintClick(); });
  connect(mniExportProperties, &QAction::triggered, this, [this] { mniExportPropertiesClick(); });
  connect(mniToExcel, &QAction::triggered, this, [this] { mniToExcelClick(); });
}

TfrmListFilter::~TfrmListFilter() {
  // The search frame reads the list sheet, which the report may hold too: both go first.
  TSListSheetSearchFrame* frame = frameListSheetSearch;
  // Cleared before the delete, so that ListSheet, UpdateBar and eventFilter, which test this
  // pointer, find null instead of a half-destroyed frame.
  frameListSheetSearch = nullptr;
  frame->cmbSearch->removeEventFilter(this);
  delete frame;
  FReport.reset();
}

TSListSheet* TfrmListFilter::ListSheet() const { return frameListSheetSearch ? frameListSheetSearch->ListSheet() : nullptr; }

// A list that cannot be prepared gives the same result as a cancelled dialog, so the caller has
// one case for "nothing chosen".
int TfrmListFilter::Open(TSCustomFormFile* ACustomFormFile, TSFilter* AFilter, TSListDataEngine* AListDataEngine) {
  if (!Prepare(ACustomFormFile, AFilter, AListDataEngine)) return TSModalResult::mrCancel;
  return ShowModal();
}

// Links the filter, obtains the list sheet, then sets up the commands and controls. It must
// succeed before the dialog is shown; on false the document, engine and filter are already linked
// but the controls are not set up.
bool TfrmListFilter::Prepare(TSCustomFormFile* ACustomFormFile, TSFilter* AFilter, TSListDataEngine* AListDataEngine) {
  FCustomFormFile = ACustomFormFile;
  FListDataEngine = AListDataEngine;
  LinkFilter(AFilter);
  // A missing engine or filter ends up as a null sheet, so the single test below covers it
  // together with a sheet that did not open.
  TSListSheet* sheet = AListDataEngine && AFilter ? AListDataEngine->AcquireListSheet() : nullptr;
  if (!sheet || !sheet->Opened()) return false;
  frameListSheetSearch->SetEditMode(ListFilterOption(TSGUIPrefsOption::gpoOpenInEditMode));

  if (ACustomFormFile) {
    const bool canPrint = Permits(TSPermission::pePrint);
    const bool canExport = Permits(TSPermission::peExport);
    for (TSBarButton* command : {mniPrintoutProperties, mniPrintoutPreview, mniPrintoutPrint}) command->setEnabled(canPrint);
    for (TSBarButton* command : {mniExportProperties, mniToExcel}) command->setEnabled(canExport);
    mnuTools->menuAction()->setEnabled(canExport);
    const TSValue* value = AFilter->GetValue();
    mniScan->setEnabled(value && value->CanScan());
    // Nulls can be allowed separately only on a dimension level whose list has no null record of
    // its own; when it has one, the user can pick that record instead.
    cbAllowNulls->setEnabled(dynamic_cast<TSDimension*>(AListDataEngine->GetLevelEntity()) && !NullKeyInList());
  } else {
    // Without a document there is nothing to print, export or search: no bars at all.
    mbFilter->hide();
    tbStandard->hide();
    cbAllowNulls->hide();
    cbExcludeItems->hide();
  }
  // Must follow the enabling above, because it reads whether cbAllowNulls is enabled to decide its
  // check mark.
  UpdateFilterControls();
  const bool lookup = AListDataEngine->Kind() == TSDataEngineKind::dekLookup;
  setProperty("helpContext", lookup ? ListFilterLookupHelpContext : ListFilterScanHelpContext);
  UpdateCaption();
  UpdateBar();
  return true;
}

// Walks the detail records and stops at the first null key, so a list without one costs a full
// pass. No engine, stack or detail block counts as no null key.
bool TfrmListFilter::NullKeyInList() const {
  const TSDataStack* stack = FListDataEngine ? FListDataEngine->DataStack : nullptr;
  const TSDataBlock* detail = stack ? stack->DetailDataBlock : nullptr;
  if (!detail) return false;
  for (int r = 0; r < detail->RecordCount; ++r)
    if (detail->IsNullKey(detail->GetRecordAddress(r))) return true;
  return false;
}

// No document means no permission. The print and export commands rely on this: once it returns
// true they can dereference FCustomFormFile.
bool TfrmListFilter::Permits(TSPermission APermission) const {
  return FCustomFormFile && FCustomFormFile->HasPermission(APermission);
}

QString TfrmListFilter::FilterCaption() const {
  if (FCustomFormFile) return TfrmFilterForm::FilterCaption();
  return FListDataEngine && FListDataEngine->Kind() == TSDataEngineKind::dekScan ? QStringLiteral("Cerca nei dati")
                                                                                 : QStringLiteral("Elenco item");
}

// The search frame writes its selection and both check boxes into AFilter; its result tells
// callers such as SearchRequest whether to go on.
bool TfrmListFilter::ApplyToFilter(TSFilter& AFilter, bool ACheck) {
  Q_UNUSED(ACheck);
  return frameListSheetSearch->Apply(AFilter, cbAllowNulls->isChecked(), cbExcludeItems->isChecked());
}

void TfrmListFilter::UpdateFilterControls() {
  if (!FFilter) return;
  frameListSheetSearch->Link(FListDataEngine ? FListDataEngine->ListSheet.get() : nullptr, FFilter);
  SetCheckedSilent(cbExcludeItems, FFilter->ExcludeItems);
  // A disabled box is shown unchecked even if the filter allows nulls, and ApplyToFilter then
  // passes false for it.
  SetCheckedSilent(cbAllowNulls, cbAllowNulls->isEnabled() && FFilter->AllowNulls);
}

void TfrmListFilter::UpdateBar() {
  TfrmFilterForm::UpdateBar();
  if (!frameListSheetSearch) return;
  const TSListSheet* sheet = ListSheet();
  TSSlice* code = ListFilterItemSlice(sheet, mniShowCode->data().toInt());
  TSSlice* description = ListFilterItemSlice(sheet, mniShowDescription->data().toInt());
  const bool codeShown = code && code->GetVisible();
  const bool descriptionShown = description && description->GetVisible();
  mniShowCode->setVisible(code);
  mniShowDescription->setVisible(description);
  mniShowCode->setChecked(codeShown);
  mniShowDescription->setChecked(descriptionShown);
  // The last column shown stays.
  mniShowCode->setEnabled(!(codeShown && !descriptionShown));
  mniShowDescription->setEnabled(!(descriptionShown && !codeShown));
  const bool editMode = frameListSheetSearch->EditMode();
  mniEditMode->setChecked(editMode);
  mniViewMode->setChecked(!editMode);
}

// ---- commands

void TfrmListFilter::mniFilterDeleteClick() {
  frameListSheetSearch->ClearSelectedItems();
  SetCheckedSilent(cbAllowNulls, false);
  SetCheckedSilent(cbExcludeItems, false);
  SetFormChanged(true);
}

void TfrmListFilter::mniShowColumnClick(int ATag) {
  TSSlice* slice = ListFilterItemSlice(ListSheet(), ATag);
  if (!slice) return;
  {
    // The inner block ends the wait scope once the list is redrawn, before the bar is updated.
    const TSWaitScope wait(true);
    TSListSheetFrame& list = *frameListSheetSearch->frameListSheet;
    list.ToggleBandObjectVisibility(slice);
    list.UpdateView();
  }
  // Hiding or showing a column can change which one is the last left, so the check marks and
  // enabled states are worked out again.
  UpdateBar();
}

void TfrmListFilter::mniEditModeClick(bool AEditMode) {
  frameListSheetSearch->SetEditMode(AEditMode);
  UpdateBar();
}

// Builds the report at the first print or export properties command and keeps it, so later
// commands work on the same layout. Callers check ListSheet() first, since the report is
// constructed from it.
TSReport& TfrmListFilter::AcquireSheetReport() {
  if (!FReport) {
    FReport = std::make_unique<TSListSheetReport>(ListSheet());
    FReport->InitLayout();
  }
  return *FReport;
}

void TfrmListFilter::mniPrintoutPropertiesClick() {
  if (!Permits(TSPermission::pePrint) || !ListSheet()) return;
  if (TSPrintPreviewShell* shell = PrintPreviewShell())
    shell->OpenReportPropertiesForm(FCustomFormFile, &AcquireSheetReport());
  else
    ShowEventMessage(WindowNotInBuildEventId, {QStringLiteral("Imposta stampa")}, false);
}

void TfrmListFilter::mniPrintoutPreviewClick() {
  if (!Permits(TSPermission::pePrint) || !ListSheet()) return;
  const TSWaitScope wait(true);
  PrintPreviewForm().Open(this, FCustomFormFile, &AcquireSheetReport());
}

void TfrmListFilter::mniPrintoutPrintClick() {
  if (!Permits(TSPermission::pePrint) || !ListSheet()) return;
  const TSWaitScope wait(true);
  // The print dialog is used only when the current printout device is the global printer; any
  // other device takes the PDF path below.
  if (&GetPrintoutDevice() == &GlobalPrinterDevice()) {
    TfrmPrintProperties dialog(this);
    const int result = dialog.Open(*FCustomFormFile, TSReportKind::rkListSheet);
    // Both mrOk and mrIgnore go on to print; any other result leaves without printing.
    if (result == TSModalResult::mrOk || result == TSModalResult::mrIgnore) PrintPrintout();
    return;
  }
  // No printer: the list is saved as PDF.
  TSPrintPreviewShell* shell = PrintPreviewShell();
  if (!shell) {
    ShowEventMessage(ListFilterNoPdfMessage, {}, false);
    return;
  }
  TSReport& report = AcquireSheetReport();
  // The report is tied to the document before output, here as in PrintPrintout.
  LinkReportToDocument(report, *FCustomFormFile);
  shell->SavePDFPrintout(FCustomFormFile, &report);
}

// Also reached from event(), without passing through the menu command, so it repeats the
// permission and list checks.
void TfrmListFilter::PrintPrintout() {
  if (!Permits(TSPermission::pePrint) || !ListSheet()) return;
  TSReport& report = AcquireSheetReport();
  LinkReportToDocument(report, *FCustomFormFile);
  // A printing error is reported here, because exceptions must not escape into Qt's event loop.
  try {
    report.Print();
  } catch (const std::exception& exception) {
    NotifyException(exception);
  }
}

void TfrmListFilter::mniExportPropertiesClick() {
  if (!Permits(TSPermission::peExport) || !ListSheet()) return;
  OpenExportPropertiesForm(FCustomFormFile, *ListSheet(), nullptr, &AcquireSheetReport());
}

void TfrmListFilter::mniToExcelClick() {
  if (!Permits(TSPermission::peExport) || !ListSheet()) return;
  OpenSendToSpreadsheetForm(FCustomFormFile, *ListSheet());
}

// ---- requests and events

void TfrmListFilter::SearchRequest(int AKind) {
  Q_UNUSED(AKind);
  // Without a document there is no kernel to search.
  const TSKernelObject* kernelObject = FCustomFormFile ? FCustomFormFile->GetKernelObject() : nullptr;
  TSKernel* kernel = kernelObject ? kernelObject->GetKernel() : nullptr;
  const TSValue* value = FFilter ? FFilter->GetValue() : nullptr;
  if (!kernel || !value || !value->CanScan()) return;
  // The current selection is written into the filter first, since the scan form receives the
  // filter and not the controls. A failed apply stops the search before the form opens.
  if (!ApplyToFilter(*FFilter, false)) return;
  if (OpenScanForm(*kernel, *FFilter) != TSModalResult::mrOk) return;
  // After an accepted scan the list is reloaded from the filter, then redrawn, and the dialog is
  // marked as changed.
  frameListSheetSearch->LoadDataRecords(FFilter);
  frameListSheetSearch->frameListSheet->UpdateView();
  SetFormChanged(true);
}

bool TfrmListFilter::event(QEvent* AEvent) {
  if (AEvent->type() == PrintPrintoutEventType) {
    PrintPrintout();
    return true;
  }
  return TfrmFilterForm::event(AEvent);
}

bool TfrmListFilter::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // While the search box has the focus, Enter searches instead of closing the dialog.
  if (frameListSheetSearch && AWatched == frameListSheetSearch->cmbSearch &&
      (AEvent->type() == QEvent::FocusIn || AEvent->type() == QEvent::FocusOut)) {
    // Exactly one of the two buttons is the default at a time. The event still goes on to the base
    // class, so the search box handles its focus change as usual.
    const bool searching = AEvent->type() == QEvent::FocusIn;
    frameListSheetSearch->pbSearch->setDefault(searching);
    pbOk->setDefault(!searching);
  }
  return TfrmFilterForm::eventFilter(AWatched, AEvent);
}
