// TfrmReportProperties, the base of the report settings dialogs of each report kind: the
// report registered for backup, a merge-tag provider filled by the document and the report
// for the paper and cover pages, pages tied to the report's protectable parts (disabled
// when protected, the notice shown once per part and opening), the help context of the
// active page, and Apply with a refreshed preview when the print preview opened it.
#pragma once

#include "formats/mergetags.h"
#include "foundation/types.h"
#include "gui/designform.h"

class TSCustomFormFile;
class TSPageControl;
class TSPaperPatternHelperFrame;
class TSReport;

// The print preview window as the report dialogs see it; the preview installs itself.
class TSPrintPreviewHost {
 public:
  virtual ~TSPrintPreviewHost() = default;
  virtual QWidget* PreviewForm() = 0;
  // Prepares the printout again and redraws it.
  virtual void UpdatePreview() = 0;
};
// Not owned; nullptr for none.
void SetPrintPreviewHost(TSPrintPreviewHost* AHost);
TSPrintPreviewHost* PrintPreviewHost();

class TfrmReportProperties : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmReportProperties(QWidget* AParent = nullptr);
  ~TfrmReportProperties() override;

  // Hidden: the paper and cover pages lay their patterns out on it.
  TSPaperPatternHelperFrame* framePaperPatternHelper = nullptr;

  TSPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TSPageControl* APageControl);
  TSMergeTagStringProvider& MergeTagStringProvider() { return FMergeTagStringProvider; }
  TSReport* Report() const { return FReport; }
  TSCustomFormFile* CustomFormFile() const { return FCustomFormFile; }

  // mrOk when the report changed, mrIgnore when Ok left it unchanged, mrCancel.
  int Open(TSCustomFormFile* ACustomFormFile, TSReport* AReport);
  // Ties a page to a protectable part of the report; a protected part's page is disabled.
  void InitProtectionPage(QWidget* APage, TSProtectionKind AProtectionKind);
  void UpdateApplication() override;
  void Activate() override;
  void PageControlChange();

 protected:
  // Fills the pages from the report, ties them to their parts, sets the page control last.
  virtual void InternalOpen() = 0;

  TSCustomFormFile* FCustomFormFile = nullptr;
  TSReport* FReport = nullptr;

 private:
  TSPageControl* FPageControl = nullptr;
  TSMergeTagStringProvider FMergeTagStringProvider;
  TSProtectionKinds FNotifiedProtectionKinds;
};

// The page's part plus one; 0 for a page tied to no part.
int ProtectionPageTag(const QWidget* APage);
