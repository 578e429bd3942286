// TfrmListFilter: a filter edited by ticking the items of its value's member list (the
// list-sheet search frame), with the code and description columns, view and edit modes,
// and, for a document, printing and exporting the list. TfrmSmallListFilter, the smaller
// variant without a document, searches the data ("Cerca nei dati") or picks from a lookup
// list ("Elenco item") and shows no bars.
#pragma once

#include <memory>

#include "designer/filterform.h"
#include "foundation/types.h"

class TSCustomFrame;
class TSListDataEngine;
class TSListSheet;
class TSListSheetReport;
class TSListSheetSearchFrame;
class TSReport;

class TfrmListFilter : public TfrmFilterForm {
  Q_OBJECT

 public:
  explicit TfrmListFilter(QWidget* AParent = nullptr);
  ~TfrmListFilter() override;

  TSListSheetSearchFrame* frameListSheetSearch = nullptr;

  // Prepares the dialog and shows it modally (the modal result); Cancel when the engine
  // makes no list.
  int Open(TSCustomFormFile* ACustomFormFile, TSFilter* AFilter, TSListDataEngine* AListDataEngine);
  // The preparation of Open without the modal loop; false when the engine makes no list.
  bool Prepare(TSCustomFormFile* ACustomFormFile, TSFilter* AFilter, TSListDataEngine* AListDataEngine);

  bool ApplyToFilter(TSFilter& AFilter, bool ACheck) override;
  QString FilterCaption() const override;
  void UpdateFilterControls() override;
  void UpdateBar() override;
  double DefaultWidthRatio() const override { return 0.66; }
  double DefaultHeightRatio() const override { return 0.75; }

  TSListSheet* ListSheet() const;
  TSListDataEngine* ListDataEngine() const { return FListDataEngine; }
  // The list's report, made on first use and owned by the dialog.
  TSReport& AcquireSheetReport();

  void mniFilterDeleteClick();
  void mniShowColumnClick(int ATag);
  void mniEditModeClick(bool AEditMode);
  void mniPrintoutPropertiesClick();
  void mniPrintoutPreviewClick();
  void mniPrintoutPrintClick();
  void mniExportPropertiesClick();
  void mniToExcelClick();
  // The print request (3028): prints the list with the document's settings.
  void PrintPrintout();

 protected:
  bool event(QEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  // The search request (3030): the ticked items searched in the facts' data.
  void SearchRequest(int AKind) override;

 private:
  // Printing and exporting run only when the document grants them, whatever reached them.
  bool Permits(TSPermission APermission) const;
  bool NullKeyInList() const;

  TSCustomFrame* FCustomFrame = nullptr;
  TSListDataEngine* FListDataEngine = nullptr;
  std::unique_ptr<TSListSheetReport> FReport;
};

class TfrmSmallListFilter : public TfrmListFilter {
  Q_OBJECT

 public:
  using TfrmListFilter::TfrmListFilter;
  double DefaultWidthRatio() const override { return 0.5; }
  double DefaultHeightRatio() const override { return 0.66; }
};
