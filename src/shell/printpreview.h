// TfrmPrintPreview, "Anteprima di stampa": a report's printout page by page as it will
// print, on the report's preview device, with rulers along the paper whose margins can be
// dragged; paging, zooms, orientation, the cover, banner and header/footer pages switched
// on and off, the report's settings, and printing. The window does not print: it closes
// and asks the window that opened it to print the report's kind (TSPrintPrintoutEvent), or
// without a printer has the printout saved as PDF. One window serves the whole program.
#pragma once

#include <QEvent>
#include <QSet>

#include <functional>

#include "foundation/types.h"
#include "gui/designform.h"
#include "shell/reportproperties.h"

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QLabel;
class QStatusBar;
class QToolBar;
class TSCustomFormFile;
class TSPrintoutDevice;
class TSPrintPreview;
class TSReport;
class TSRichViewRuler;

// The request to print a report kind that the preview posts to the window that opened it
// (3028).
inline constexpr QEvent::Type PrintPrintoutEventType = static_cast<QEvent::Type>(QEvent::User + 2004);

class TSPrintPrintoutEvent : public QEvent {
 public:
  explicit TSPrintPrintoutEvent(TSReportKind AReportKind) : QEvent(PrintPrintoutEventType), ReportKind(AReportKind) {}
  TSReportKind ReportKind;
};

// What the preview asks of the application: the report settings dialog of a report's kind
// and saving a printout as PDF. The application installs it.
class TSPrintPreviewShell {
 public:
  virtual ~TSPrintPreviewShell() = default;
  // Opens the settings dialog of the report's kind for the document; its modal result.
  virtual int OpenReportPropertiesForm(TSCustomFormFile* AFile, TSReport* AReport) = 0;
  // Asks for a file and saves the report there as PDF; true when it was saved.
  virtual bool SavePDFPrintout(TSCustomFormFile* AFile, TSReport* AReport) = 0;
};
// Not owned; nullptr for none.
void SetPrintPreviewShell(TSPrintPreviewShell* AShell);
TSPrintPreviewShell* PrintPreviewShell();

class TfrmPrintPreview : public TfrmDesignForm, public TSPrintPreviewHost {
  Q_OBJECT

 public:
  explicit TfrmPrintPreview(QWidget* AParent = nullptr);
  ~TfrmPrintPreview() override;

  QWidget* pnlHorizontalRuler = nullptr;
  QWidget* pnlFiller = nullptr;
  QWidget* pnlVerticalRuler = nullptr;
  TSRichViewRuler* rlHorizontal = nullptr;
  TSRichViewRuler* rlVertical = nullptr;
  TSPrintPreview* ppPrintPreview = nullptr;
  QStatusBar* sbStatus = nullptr;
  // Status panels: 1 the page caption, 3 the zoom.
  QLabel* sbStatusPanels[4] = {};
  QMenuBar* mnbPrintPreview = nullptr;
  QToolBar* tbStandard = nullptr;
  QMenu* pmPrintPreview = nullptr;
  QMenu* mniFile = nullptr;
  QMenu* mniPrintout = nullptr;
  QMenu* mniView = nullptr;
  QAction* mniReportProperties = nullptr;
  QAction* mniChartReportProperties = nullptr;
  QAction* mniReportPrint = nullptr;
  QAction* mniChartReportPrint = nullptr;
  QAction* mniAutoOrientation = nullptr;
  QAction* mniLandscape = nullptr;
  QAction* mniPortrait = nullptr;
  QAction* mniPrintCover = nullptr;
  QAction* mniPrintBanner = nullptr;
  QAction* mniPrintPaper = nullptr;
  QAction* mniZoomToFit = nullptr;
  QAction* mniZoomToWidth = nullptr;
  QAction* mniZoomToHeight = nullptr;
  QAction* mniFirstPage = nullptr;
  QAction* mniLargePreviousPage = nullptr;
  QAction* mniPreviousPage = nullptr;
  QAction* mniNextPage = nullptr;
  QAction* mniLargeNextPage = nullptr;
  QAction* mniLastPage = nullptr;
  QAction* mniZoomOut = nullptr;
  QAction* mniZoomIn = nullptr;
  QAction* mniExit = nullptr;

  // Previews the report of the document for AForm, which gets the print request. The
  // modal result: mrOk when the report changed while previewed, else mrIgnore; mrIgnore
  // without showing the window when no printout could be prepared.
  int Open(QWidget* AForm, TSCustomFormFile* ACustomFormFile, TSReport* AReport);

  // Lays the printout out on the preview device and shows it; false when it cannot.
  bool PreparePreview();
  void Unprepare();
  // Prepares again and redraws, under a wait.
  void UpdatePreview() override;
  QWidget* PreviewForm() override { return this; }
  void UpdateBar() override;
  void UpdateStatusBar();
  // Places the rulers along the paper at the preview's zoom.
  void UpdateRulers(bool ARepaint);
  // The rulers' margins from the print-area prefs.
  void UpdateRulerMargins();
  // The rulers' margins, within the device's limits, into the print-area prefs.
  void ApplyRulerMargins();
  void GotoPage(int APage);
  // The fast paging step: a tenth of the pages, at least 1.
  int GetLargePageStep() const;

  bool IsPrepared() const { return FPrepared; }
  bool IsPrinting() const { return FPrinting; }
  TSReport* Report() const { return FReport; }
  TSPrintoutDevice* PreviewDevice() const { return FPreviewDevice; }
  double Scale() const { return FScale; }
  // The header and footer margins shown on the vertical ruler, in millimetres.
  double TopMargin() const { return FTopMargin; }
  double BottomMargin() const { return FBottomMargin; }
  // A ruler position (drawn pixels along the ruler) in the preview's coordinates; -1
  // when it lies before the preview.
  int RulerToPreview(const TSRichViewRuler& ARuler, int APosition) const;

  // The commands.
  void ApplyOrientation();
  void PrintItemClick();
  void ReportPropertiesClick();
  void PrintCoverClick();
  void PrintBannerClick();
  void PrintPaperClick();

  void done(int AResult) override;

 protected:
  void DoClose(int AResult) override;

 private:
  void BuildBars();
  // A command with its picture on the bar (named as BarPicture names it).
  QAction* AddItem(const QString& ACaption, QStringView APicture, const std::function<void()>& AClick);
  void DrawPreviewPage(int APage, QPainter& ACanvas);
  void ZoomChanged();
  void PageChanged();
  void RulerSelected(const TSRichViewRuler& ARuler, int APosition);
  void RulerMoved(const TSRichViewRuler& ARuler, int APosition);
  void RulerReleased();
  void DrawGuide(const TSRichViewRuler& ARuler, int APosition);

  double FBottomMargin = 0;
  double FTopMargin = 0;
  TSCustomFormFile* FCustomFormFile = nullptr;
  QWidget* FForm = nullptr;
  int FMarginX = 0;
  int FMarginY = 0;
  bool FPrepared = false;
  TSPrintoutDevice* FPreviewDevice = nullptr;
  bool FPrinting = false;
  // Pages whose drawing failed since the pages were laid out: told once, then drawn as
  // failed on every repaint without being tried again.
  QSet<int> FFailedPages;
  TSReport* FReport = nullptr;
  double FScale = 1;
};

// The program's print preview window, made on first use and kept to the program's end.
TfrmPrintPreview& PrintPreviewForm();
