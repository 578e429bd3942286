/*
 * Runs a settings dialog over one report. Open() keeps the document and the report, backs the
 * report up, lets the subclass fill its pages through InternalOpen() and then shows the dialog
 * modally. InitProtectionPage() marks a page with its protection kind, and PageControlChange()
 * reads that mark to give the notice. The print preview is reached through one installed host
 * pointer, which may be null.
 */
#include "shell/reportproperties.h"

#include <QVariant>

#include "formats/customformfile.h"
#include "gui/guihelpers.h"
#include "gui/pagecontrol.h"
#include "printing/report.h"
#include "shell/paperpatternframe.h"

namespace {
TSPrintPreviewHost*& InstalledPrintPreviewHost() {
  static TSPrintPreviewHost* host = nullptr;
  return host;
}
const char* const ProtectionTagProperty = "tag";
}  // namespace

void SetPrintPreviewHost(TSPrintPreviewHost* AHost) { InstalledPrintPreviewHost() = AHost; }
TSPrintPreviewHost* PrintPreviewHost() { return InstalledPrintPreviewHost(); }

int ProtectionPageTag(const QWidget* APage) { return APage ? APage->property(ProtectionTagProperty).toInt() : 0; }

TfrmReportProperties::TfrmReportProperties(QWidget* AParent) : TfrmDesignForm(AParent) {
  setWindowTitle(QStringLiteral("frmReportProperties"));
  resize(608, 458);
  framePaperPatternHelper = new TSPaperPatternHelperFrame(this);
  framePaperPatternHelper->hide();
}

TfrmReportProperties::~TfrmReportProperties() = default;

void TfrmReportProperties::SetPageControl(TSPageControl* APageControl) {
  if (FPageControl) disconnect(FPageControl, nullptr, this, nullptr);
  FPageControl = APageControl;
  if (APageControl) connect(APageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

int TfrmReportProperties::Open(TSCustomFormFile* ACustomFormFile, TSReport* AReport) {
  FCustomFormFile = ACustomFormFile;
  FReport = AReport;
  // The parts the pages edit are made before the backup, so that Cancel takes back a
  // change to a part the report did not have yet (its margins, say) as well.
  AReport->AcquireObjects();
  BackupObject(AReport);
  FNotifiedProtectionKinds = {};
  FMergeTagStringProvider.Clear();
  if (ACustomFormFile) ACustomFormFile->InitMergeTagStringProvider(FMergeTagStringProvider);
  AReport->InitMergeTagStringProvider(FMergeTagStringProvider);
  InternalOpen();
  if (FPageControl && FPageControl->count() > 0) FPageControl->setCurrentIndex(0);
  TSPrintPreviewHost* preview = PrintPreviewHost();
  // CallingForm() is tested on its own as well, since two null forms would compare equal and offer
  // Apply without a preview.
  SetCanApply(preview && CallingForm() && CallingForm() == preview->PreviewForm());
  return ShowModal();
}

void TfrmReportProperties::InitProtectionPage(QWidget* APage, TSProtectionKind AProtectionKind) {
  // An unset property reads as 0, so the kind is stored plus one to tell the first kind from a
  // page that is tied to none.
  APage->setProperty(ProtectionTagProperty, Ord(AProtectionKind) + 1);
  if (FReport && FReport->ProtectionKinds.Contains(AProtectionKind)) EnableChildControls(APage, false);
}

void TfrmReportProperties::UpdateApplication() {
  if (!CanApply()) return;
  if (TSPrintPreviewHost* preview = PrintPreviewHost()) preview->UpdatePreview();
}

void TfrmReportProperties::Activate() {
  TfrmDesignForm::Activate();
  // Selecting page 0 emits no signal when it is already current, so the first page gets its notice
  // and help context from here.
  PageControlChange();
}

void TfrmReportProperties::PageControlChange() {
  if (!FPageControl || !FPageControl->currentWidget()) return;
  const int tag = ProtectionPageTag(FPageControl->currentWidget());
  if (tag > 0) {
    const int kind = tag - 1;
    if (kind < int(EnumCount<TSProtectionKind>()) && !FNotifiedProtectionKinds.Contains(TSProtectionKind(kind))) {
      // The kind is recorded before the notice is given, so a page change in the meantime does not
      // repeat it.
      FNotifiedProtectionKinds.Include(TSProtectionKind(kind));
      // Only the notice matters here: the page is already disabled.
      if (FCustomFormFile && FReport)
        FCustomFormFile->CheckProtection(FReport, FReport->ProtectionKinds, TSProtectionKind(kind), true);
    }
  }
  UpdatePageControlHelpContext(FPageControl);
}
