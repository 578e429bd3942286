#include "shell/printpreview.h"

#include <QActionGroup>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include "formats/customformfile.h"
#include "formats/printerdevice.h"
#include "formats/printoutdevice.h"
#include "formats/printprefs.h"
#include "foundation/messages.h"
#include "gui/barpictures.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "gui/richview.h"
#include "printing/printout.h"
#include "printing/report.h"
#include "shell/printarea.h"
#include "shell/printcommands.h"
#include "shell/printpreviewview.h"
#include "shell/printpropertiesform.h"
#include "shell/singleforms.h"

namespace {

// The application's routines are not in this build: no report dialog and no PDF saving.
constexpr int NoPdfSavingEventId = 9930;
constexpr int WindowNotInBuildMessageId = 9950;
constexpr int SheetHelpContext = 4900;
constexpr int ChartHelpContext = 5000;

TSPrintPreviewShell*& InstalledPrintPreviewShell() {
  static TSPrintPreviewShell* shell = nullptr;
  return shell;
}

QPointer<TfrmPrintPreview>& ProgramPrintPreview() {
  static QPointer<TfrmPrintPreview> form;
  return form;
}

double RulerMillimetres(int APixels, int APixelsPerInch) { return APixels * 25.4 / APixelsPerInch; }

int RulerPixels(double AMillimetres, int APixelsPerInch) {
  return int(std::lround(AMillimetres * APixelsPerInch / 25.4));
}

int ClampMargin(int AValue, int AMinimum, int AMaximum) { return std::max(std::min(AValue, AMaximum), AMinimum); }

}  // namespace

// The caption of the settings dialog of a report kind.
QString ReportPropertiesCaption(TSReportKind AKind) {
  switch (AKind) {
    case TSReportKind::rkResponseSheet: return QStringLiteral("Imposta report");
    case TSReportKind::rkChart: return QStringLiteral("Imposta report grafico");
    case TSReportKind::rkListSheet: return QStringLiteral("Imposta stampa");
  }
  return {};
}

void SetPrintPreviewShell(TSPrintPreviewShell* AShell) { InstalledPrintPreviewShell() = AShell; }
TSPrintPreviewShell* PrintPreviewShell() { return InstalledPrintPreviewShell(); }

TfrmPrintPreview& PrintPreviewForm() { return *CreateFormIfNil(ProgramPrintPreview()); }

TfrmPrintPreview::TfrmPrintPreview(QWidget* AParent) : TfrmDesignForm(AParent) {
  setWindowTitle(QStringLiteral("Anteprima di stampa"));
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  pnlButtons->hide();
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  mnbPrintPreview = new QMenuBar(ClientArea());
  layout->addWidget(mnbPrintPreview);
  tbStandard = new QToolBar(QStringLiteral("Standard"), ClientArea());
  layout->addWidget(tbStandard);

  // The rulers lie in panels of their own, placed along the paper by hand.
  rlHorizontal = new TSRichViewRuler(Qt::Horizontal);
  rlVertical = new TSRichViewRuler(Qt::Vertical);
  for (TSRichViewRuler* ruler : {rlHorizontal, rlVertical}) {
    PrepareRuler(*ruler);
    ruler->MarginsDraggable = true;
  }
  const int edge = ScaledPixels(2);
  pnlHorizontalRuler = new QWidget(ClientArea());
  pnlHorizontalRuler->setFixedHeight(rlHorizontal->height() + 2 * edge);
  pnlVerticalRuler = new QWidget;
  pnlVerticalRuler->setFixedWidth(2 * edge + rlVertical->width());
  pnlFiller = new QWidget(pnlHorizontalRuler);
  pnlFiller->setGeometry(0, 0, pnlVerticalRuler->width(), pnlHorizontalRuler->height());
  rlHorizontal->setParent(pnlHorizontalRuler);
  rlHorizontal->move(pnlVerticalRuler->width(), edge);
  rlVertical->setParent(pnlVerticalRuler);
  rlVertical->move(edge, 0);
  layout->addWidget(pnlHorizontalRuler);
  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(pnlVerticalRuler);
  ppPrintPreview = new TSPrintPreview(ClientArea());
  ppPrintPreview->setContextMenuPolicy(Qt::CustomContextMenu);
  ppPrintPreview->setFocusPolicy(Qt::StrongFocus);
  middle->addWidget(ppPrintPreview, 1);
  layout->addLayout(middle, 1);

  sbStatus = new QStatusBar(ClientArea());
  sbStatus->setSizeGripEnabled(false);
  const int widths[4] = {2, 200, 4, 50};
  for (int i = 0; i < 4; ++i) {
    sbStatusPanels[i] = new QLabel(sbStatus);
    sbStatusPanels[i]->setFixedWidth(ScaledPixels(widths[i]));
    sbStatus->addWidget(sbStatusPanels[i]);
  }
  // The zoom panel holds its widest text whole, whatever the font.
  const QString widestZoom = QStringLiteral("Zoom %1%").arg(TSPrintPreview::MaxZoom);
  sbStatusPanels[3]->setFixedWidth(
      std::max(sbStatusPanels[3]->width(), sbStatusPanels[3]->fontMetrics().horizontalAdvance(widestZoom) + 12));
  layout->addWidget(sbStatus);
  BuildBars();

  ppPrintPreview->OnDrawPage = [this](int APage, QPainter& ACanvas) { DrawPreviewPage(APage, ACanvas); };
  connect(ppPrintPreview, &TSPrintPreview::ZoomChanged, this, &TfrmPrintPreview::ZoomChanged);
  connect(ppPrintPreview, &TSPrintPreview::PageChanged, this, &TfrmPrintPreview::PageChanged);
  connect(ppPrintPreview, &TSPrintPreview::Scrolled, this, [this] { UpdateRulers(true); });
  connect(ppPrintPreview, &TSPrintPreview::Resized, this, [this] { UpdateRulers(false); });
  connect(ppPrintPreview, &QWidget::customContextMenuRequested, this,
          [this] { Menus().PopupBarMenu(ppPrintPreview, pmPrintPreview); });
  for (TSRichViewRuler* ruler : {rlHorizontal, rlVertical}) {
    connect(ruler, &TSRichViewRuler::MarginSelected, this, [this, ruler](int APosition) { RulerSelected(*ruler, APosition); });
    connect(ruler, &TSRichViewRuler::MarginMoved, this, [this, ruler](int APosition) { RulerMoved(*ruler, APosition); });
    connect(ruler, &TSRichViewRuler::MarginReleased, this, &TfrmPrintPreview::RulerReleased);
  }
  resize(ScaledPixels(900), ScaledPixels(700));
  SetPrintPreviewHost(this);
}

TfrmPrintPreview::~TfrmPrintPreview() {
  if (PrintPreviewHost() == this) SetPrintPreviewHost(nullptr);
}

QAction* TfrmPrintPreview::AddItem(const QString& ACaption, QStringView APicture, const std::function<void()>& AClick) {
  auto* item = new QAction(BarPicture(APicture), ACaption, this);
  QString hint = ACaption;
  hint.remove(u'&');
  item->setToolTip(hint);
  item->setStatusTip(hint);
  if (AClick) connect(item, &QAction::triggered, this, AClick);
  return item;
}

void TfrmPrintPreview::BuildBars() {
  mniReportProperties = AddItem(QStringLiteral("I&mposta stampa..."), u"printout-properties",
                                [this] { ReportPropertiesClick(); });
  mniChartReportProperties = AddItem(QStringLiteral("I&mposta stampa..."), u"chart-printout-properties",
                                     [this] { ReportPropertiesClick(); });
  mniReportPrint = AddItem(QStringLiteral("&Stampa..."), u"printout-print", [this] { PrintItemClick(); });
  mniReportPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
  mniChartReportPrint = AddItem(QStringLiteral("Stampa..."), u"chart-printout-print", [this] { PrintItemClick(); });
  mniAutoOrientation = AddItem(QStringLiteral("Orientamento &automatico"), u"orientation-auto",
                               [this] { ApplyOrientation(); });
  mniLandscape = AddItem(QStringLiteral("Orientamento &orizzontale"), u"orientation-landscape",
                         [this] { ApplyOrientation(); });
  mniPortrait = AddItem(QStringLiteral("Orientamento &verticale"), u"orientation-portrait",
                        [this] { ApplyOrientation(); });
  auto* orientation = new QActionGroup(this);
  for (QAction* item : {mniAutoOrientation, mniLandscape, mniPortrait}) {
    item->setCheckable(true);
    orientation->addAction(item);
  }
  mniPrintCover = AddItem(QStringLiteral("Stampa &copertina"), u"cover-page", [this] { PrintCoverClick(); });
  mniPrintBanner = AddItem(QStringLiteral("Stampa &frontespizio"), u"banner-page", [this] { PrintBannerClick(); });
  mniPrintPaper = AddItem(QStringLiteral("Stampa &intestazione/piè di pagina"), u"header-footer",
                          [this] { PrintPaperClick(); });
  for (QAction* item : {mniPrintCover, mniPrintBanner, mniPrintPaper}) item->setCheckable(true);
  const auto zoomState = [this](TSZoomState AState) { return [this, AState] { ppPrintPreview->SetZoomState(AState); }; };
  mniZoomToFit = AddItem(QStringLiteral("A tutta pag&ina"), u"fit-page", zoomState(TSZoomState::zsZoomToFit));
  mniZoomToWidth = AddItem(QStringLiteral("A tutta &larghezza"), u"fit-width", zoomState(TSZoomState::zsZoomToWidth));
  mniZoomToHeight = AddItem(QStringLiteral("A tutta &altezza"), u"fit-height", zoomState(TSZoomState::zsZoomToHeight));
  auto* zooms = new QActionGroup(this);
  zooms->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (QAction* item : {mniZoomToFit, mniZoomToWidth, mniZoomToHeight}) {
    item->setCheckable(true);
    zooms->addAction(item);
  }
  mniZoomToFit->setData(Ord(TSZoomState::zsZoomToFit));
  mniZoomToWidth->setData(Ord(TSZoomState::zsZoomToWidth));
  mniZoomToHeight->setData(Ord(TSZoomState::zsZoomToHeight));
  mniFirstPage = AddItem(QStringLiteral("&Prima pagina"), u"first-page", [this] { GotoPage(1); });
  mniFirstPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
  mniLargePreviousPage = AddItem(QStringLiteral("Indietro veloce"), u"fast-back", [this] {
    GotoPage(std::max(1, ppPrintPreview->CurrentPage() - GetLargePageStep()));
  });
  mniPreviousPage = AddItem(QStringLiteral("Pagina precedente"), u"previous-page",
                            [this] { GotoPage(ppPrintPreview->CurrentPage() - 1); });
  mniNextPage = AddItem(QStringLiteral("Pagina successiva"), u"next-page",
                        [this] { GotoPage(ppPrintPreview->CurrentPage() + 1); });
  mniLargeNextPage = AddItem(QStringLiteral("Avanti veloce"), u"fast-forward", [this] {
    GotoPage(std::min(ppPrintPreview->TotalPages(), ppPrintPreview->CurrentPage() + GetLargePageStep()));
  });
  mniLastPage = AddItem(QStringLiteral("Ultima pagina"), u"last-page",
                        [this] { GotoPage(ppPrintPreview->TotalPages()); });
  mniLastPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
  mniZoomOut = AddItem(QStringLiteral("Zoom indietro"), u"zoom-out",
                       [this] { ppPrintPreview->SetZoom(ppPrintPreview->Zoom() - TSPrintPreview::ZoomStep); });
  mniZoomIn = AddItem(QStringLiteral("Zoom avanti"), u"zoom-in",
                      [this] { ppPrintPreview->SetZoom(ppPrintPreview->Zoom() + TSPrintPreview::ZoomStep); });
  mniExit = AddItem(QStringLiteral("&Esci"), u"exit", [this] { done(TSModalResult::mrOk); });
  // Esc closes the preview wherever the focus is, as previews do on this desktop.
  mniExit->setShortcut(QKeySequence(Qt::Key_Escape));

  mniFile = mnbPrintPreview->addMenu(QStringLiteral("&File"));
  mniFile->addAction(mniReportPrint);
  mniFile->addSeparator();
  mniFile->addAction(mniExit);
  mniPrintout = mnbPrintPreview->addMenu(QStringLiteral("&Impostazione"));
  mniPrintout->addActions({mniReportProperties, mniChartReportProperties});
  mniPrintout->addSeparator();
  mniPrintout->addActions({mniAutoOrientation, mniLandscape, mniPortrait});
  mniPrintout->addSeparator();
  mniPrintout->addActions({mniPrintCover, mniPrintBanner, mniPrintPaper});
  mniView = mnbPrintPreview->addMenu(QStringLiteral("&Anteprima"));
  mniView->addActions({mniZoomToFit, mniZoomToWidth, mniZoomToHeight});
  mniView->addSeparator();
  mniView->addActions({mniFirstPage, mniLargePreviousPage, mniPreviousPage});
  mniView->addSeparator();
  mniView->addActions({mniNextPage, mniLargeNextPage, mniLastPage});
  mniView->addSeparator();
  mniView->addActions({mniZoomOut, mniZoomIn});

  const QList<QList<QAction*>> groups = {
      {mniReportProperties, mniChartReportProperties, mniReportPrint, mniChartReportPrint},
      {mniAutoOrientation, mniLandscape, mniPortrait},
      {mniPrintCover, mniPrintBanner, mniPrintPaper},
      {mniZoomToFit, mniZoomToWidth, mniZoomToHeight},
      {mniFirstPage, mniLargePreviousPage, mniPreviousPage},
      {mniNextPage, mniLargeNextPage, mniLastPage},
      {mniZoomOut, mniZoomIn},
      {mniExit}};
  pmPrintPreview = new QMenu(this);
  for (const QList<QAction*>& group : groups) {
    if (!tbStandard->actions().isEmpty()) tbStandard->addSeparator();
    tbStandard->addActions(group);
    QList<QAction*> context;
    for (QAction* item : group)
      if (item != mniChartReportProperties && item != mniChartReportPrint && item != mniExit) context << item;
    if (context.isEmpty()) continue;
    if (!pmPrintPreview->actions().isEmpty()) pmPrintPreview->addSeparator();
    pmPrintPreview->addActions(context);
  }
  // Captions side by side would need about twice the width of a maximised window.
  ShowBarPictures(*tbStandard);
}

int TfrmPrintPreview::Open(QWidget* AForm, TSCustomFormFile* ACustomFormFile, TSReport* AReport) {
  FForm = AForm;
  FCustomFormFile = ACustomFormFile;
  FReport = AReport;
  AReport->AcquireObjects();
  TSPrintout& printout = AReport->Printout();
  printout.MergeTagStringProvider.Clear();
  ACustomFormFile->InitMergeTagStringProvider(printout.MergeTagStringProvider);
  const TSReportKind kind = AReport->Kind();
  AReport->SetPrintPrefs(&ACustomFormFile->GetPrintPrefs(kind));
  setProperty("helpContext", kind == TSReportKind::rkChart ? ChartHelpContext : SheetHelpContext);
  const bool chart = kind == TSReportKind::rkChart;
  for (QAction* item : {mniChartReportProperties, mniChartReportPrint}) item->setVisible(chart);
  for (QAction* item : {mniReportProperties, mniReportPrint}) item->setVisible(!chart);
  mniPrintCover->setVisible(AReport->CanPrintCover());
  mniPrintBanner->setVisible(AReport->CanPrintBanner());
  mniPrintPaper->setVisible(AReport->CanPrintPaper());
  ShowBarPictures(*tbStandard);
  if (!PreparePreview()) {
    FReport = nullptr;
    return TSModalResult::mrIgnore;
  }
  // The backup is taken once the report is linked to the preview device, which may set
  // its paper: only what the user changes while previewing counts as a change.
  BackupObject(AReport);
  setWindowState(windowState() | Qt::WindowMaximized);
  return ShowModal();
}

bool TfrmPrintPreview::PreparePreview() {
  bool result = false;
  try {
    FPreviewDevice = &FReport->AcquirePrintAreaPrefs(true).PreviewDevice();
    FReport->PreparePrintArea(*FPreviewDevice);
    FReport->Prepare(*FPreviewDevice);
    TSPrintout& printout = FReport->Printout();
    if (printout.Prepare()) {
      printout.BeginDoc();
      FScale = double(logicalDpiX()) / FPreviewDevice->GetPixelsPerInchX();
      ppPrintPreview->SetPaperSize(int(FPreviewDevice->PaperWidth() * FScale), int(FPreviewDevice->PaperHeight() * FScale));
      const int count = printout.PageCount();
      const int current = ppPrintPreview->CurrentPage();
      ppPrintPreview->SetTotalPages(count);
      ppPrintPreview->SetCurrentPage(current > 0 ? std::min(current, count) : 1);
      ppPrintPreview->InvalidatePage();
      const QFontMetrics metrics(sbStatusPanels[1]->font());
      sbStatusPanels[1]->setFixedWidth(metrics.horizontalAdvance(GetPageCaption(count, count)) + 12);
      if (FReport->PreviewZoomState == TSZoomState::zsZoomOther)
        ppPrintPreview->SetZoom(FReport->PreviewZoom);
      else
        ppPrintPreview->SetZoomState(FReport->PreviewZoomState);
      UpdateRulers(false);
      UpdateRulerMargins();
      FPrepared = true;
      result = true;
    }
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    // The preview stays empty; a failure other than the user's stop is told.
    NotifyException(e);
  }
  if (!result) {
    ppPrintPreview->SetTotalPages(0);
    ppPrintPreview->SetCurrentPage(0);
  }
  UpdateBar();
  UpdateStatusBar();
  return result;
}

void TfrmPrintPreview::Unprepare() {
  FFailedPages.clear();
  if (FReport) {
    TSPrintout& printout = FReport->Printout();
    if (printout.FDocCount > 0) printout.EndDoc();
    if (!FPrinting) FReport->Unprepare();
  }
  FPrepared = false;
}

void TfrmPrintPreview::UpdatePreview() {
  if (!FReport) return;
  const TSWaitScope wait(true);
  Unprepare();
  PreparePreview();
  UpdateRulers(false);
  UpdateBar();
  UpdateStatusBar();
}

void TfrmPrintPreview::DrawPreviewPage(int APage, QPainter& ACanvas) {
  if (!FPrepared || !FReport || !FPreviewDevice) return;
  // The canvas counts the paper's pixels at 100 %; the printout draws in device pixels
  // from the printable area's corner.
  ACanvas.scale(FScale, FScale);
  if (!FFailedPages.contains(APage)) {
    ACanvas.save();
    ACanvas.translate(FPreviewDevice->GetHorizontalMargin(), FPreviewDevice->GetVerticalMargin());
    try {
      FReport->Printout().DrawPage(APage - 1, ACanvas, nullptr, 1, 1);
      ACanvas.restore();
      return;
    } catch (const std::exception& e) {
      ACanvas.restore();
      FFailedPages.insert(APage);
      // Told once: the page is repainted at every scroll, zoom or exposure.
      NotifyException(e);
    }
  }
  // A failed page shows crossed out.
  const QRectF paper(0, 0, FPreviewDevice->PaperWidth(), FPreviewDevice->PaperHeight());
  ACanvas.fillRect(paper, Qt::white);
  ACanvas.setPen(QPen(Qt::red, 0));
  ACanvas.drawLine(paper.topLeft(), paper.bottomRight());
  ACanvas.drawLine(paper.topRight(), paper.bottomLeft());
}

int TfrmPrintPreview::GetLargePageStep() const {
  return std::max(1, FPrepared ? FReport->Printout().PageCount() / 10 : 0);
}

void TfrmPrintPreview::GotoPage(int APage) {
  const TSWaitScope wait(true);
  ppPrintPreview->SetCurrentPage(APage);
}

void TfrmPrintPreview::UpdateBar() {
  if (!FReport) return;
  const TSPrintAreaPrefs& prefs = FReport->AcquirePrintAreaPrefs(true);
  if (prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation))
    mniAutoOrientation->setChecked(true);
  else if (prefs.PrinterOrientation == TPrinterOrientation::poLandscape)
    mniLandscape->setChecked(true);
  else
    mniPortrait->setChecked(true);
  const bool unprotected = !FReport->ProtectionKinds.Contains(TSProtectionKind::prkReportParams);
  const TSPrintout& printout = FReport->Printout();
  mniPrintCover->setEnabled(unprotected);
  mniPrintCover->setChecked(printout.GetPrintCover());
  mniPrintBanner->setEnabled(unprotected);
  mniPrintBanner->setChecked(printout.GetPrintBanner());
  mniPrintPaper->setEnabled(unprotected);
  mniPrintPaper->setChecked(printout.GetPrintPaper());
  const TSZoomState state = ppPrintPreview->ZoomState();
  for (QAction* item : {mniZoomToFit, mniZoomToWidth, mniZoomToHeight}) {
    item->setEnabled(FPrepared);
    item->setChecked(item->data().toInt() == Ord(state));
  }
  const int zoom = ppPrintPreview->Zoom();
  mniZoomIn->setEnabled(FPrepared && zoom < TSPrintPreview::MaxZoom);
  mniZoomOut->setEnabled(FPrepared && zoom > TSPrintPreview::MinZoom);
  const int page = ppPrintPreview->CurrentPage();
  const bool back = FPrepared && page > 1;
  const bool forward = FPrepared && page < printout.PageCount();
  for (QAction* item : {mniFirstPage, mniLargePreviousPage, mniPreviousPage}) item->setEnabled(back);
  for (QAction* item : {mniNextPage, mniLargeNextPage, mniLastPage}) item->setEnabled(forward);
}

void TfrmPrintPreview::UpdateStatusBar() {
  const int page = ppPrintPreview->CurrentPage();
  if (page < 1) {
    sbStatusPanels[1]->clear();
    sbStatusPanels[3]->clear();
  } else {
    sbStatusPanels[1]->setText(GetPageCaption(page, ppPrintPreview->TotalPages()));
    sbStatusPanels[3]->setText(QStringLiteral("Zoom %1%").arg(ppPrintPreview->Zoom()));
  }
  sbStatus->repaint();
}

void TfrmPrintPreview::ZoomChanged() {
  if (!FPrepared) return;
  FReport->PreviewZoom = ppPrintPreview->Zoom();
  FReport->PreviewZoomState = ppPrintPreview->ZoomState();
  UpdateRulers(false);
  UpdateBar();
  UpdateStatusBar();
}

void TfrmPrintPreview::PageChanged() {
  if (!FPrepared) return;
  UpdateBar();
  UpdateStatusBar();
}

void TfrmPrintPreview::UpdateRulers(bool ARepaint) {
  const QRect paper = ppPrintPreview->PaperViewRect();
  const double zoom = ppPrintPreview->Zoom() / 100.0;
  rlHorizontal->Zoom = zoom;
  rlVertical->Zoom = zoom;
  // The paper's corner, as seen from each ruler's panel.
  const QPoint corner = ppPrintPreview->viewport()->mapTo(this, paper.topLeft());
  const int shadow = TSPrintPreview::ShadowWidth;
  rlHorizontal->setGeometry(pnlHorizontalRuler->mapFrom(this, corner).x(), rlHorizontal->y(), paper.width() - shadow,
                            rlHorizontal->height());
  rlVertical->setGeometry(rlVertical->x(), pnlVerticalRuler->mapFrom(this, corner).y(), rlVertical->width(),
                          paper.height() - shadow);
  if (ARepaint) {
    rlHorizontal->repaint();
    rlVertical->repaint();
  } else {
    rlHorizontal->update();
    rlVertical->update();
  }
}

void TfrmPrintPreview::UpdateRulerMargins() {
  if (!FReport || !FPreviewDevice) return;
  const TSPrintAreaPrefs& prefs = FReport->AcquirePrintAreaPrefs(true);
  float width = 0, height = 0;
  FPreviewDevice->GetPhysicalPaperSizes(prefs.PrinterOrientation, width, height);
  const int horizontalPpi = rlHorizontal->logicalDpiX();
  rlHorizontal->PageLength = RulerPixels(width, horizontalPpi);
  rlHorizontal->MarginStart = RulerPixels(prefs.LeftMargin, horizontalPpi);
  rlHorizontal->MarginEnd = RulerPixels(prefs.RightMargin, horizontalPpi);
  FTopMargin = prefs.HeaderMargin;
  FBottomMargin = prefs.FooterMargin;
  const int verticalPpi = rlVertical->logicalDpiY();
  rlVertical->PageLength = RulerPixels(height, verticalPpi);
  rlVertical->MarginStart = RulerPixels(FTopMargin, verticalPpi);
  rlVertical->MarginEnd = RulerPixels(FBottomMargin, verticalPpi);
  rlHorizontal->update();
  rlVertical->update();
}

void TfrmPrintPreview::ApplyRulerMargins() {
  if (!FReport || !FPreviewDevice) return;
  TSPrintAreaPrefs& prefs = FReport->AcquirePrintAreaPrefs(true);
  int minHorizontal = 0, maxHorizontal = 0, minVertical = 0, maxVertical = 0;
  FPreviewDevice->CheckPrintAreaPrefsMargins(prefs, minHorizontal, maxHorizontal, minVertical, maxVertical);
  const int horizontalPpi = rlHorizontal->logicalDpiX();
  const int verticalPpi = rlVertical->logicalDpiY();
  const auto millimetres = [](int APixels, int APpi) { return int(std::lround(RulerMillimetres(APixels, APpi))); };
  const int top = ClampMargin(millimetres(rlVertical->MarginStart, verticalPpi), minVertical, maxVertical);
  const int bottom = ClampMargin(millimetres(rlVertical->MarginEnd, verticalPpi), minVertical, maxVertical);
  const int left = ClampMargin(millimetres(rlHorizontal->MarginStart, horizontalPpi), minHorizontal, maxHorizontal);
  const int right = ClampMargin(millimetres(rlHorizontal->MarginEnd, horizontalPpi), minHorizontal, maxHorizontal);
  if (top != prefs.HeaderMargin || left != prefs.LeftMargin || right != prefs.RightMargin || bottom != prefs.FooterMargin) {
    prefs.HeaderMargin = top;
    prefs.LeftMargin = left;
    prefs.RightMargin = right;
    prefs.FooterMargin = bottom;
    UpdatePreview();
  } else {
    UpdateRulerMargins();
  }
}

int TfrmPrintPreview::RulerToPreview(const TSRichViewRuler& ARuler, int APosition) const {
  const bool horizontal = ARuler.Orientation == Qt::Horizontal;
  const QPoint along = horizontal ? QPoint(APosition, 0) : QPoint(0, APosition);
  const QPoint point = ppPrintPreview->viewport()->mapFrom(this, ARuler.mapTo(this, along));
  const int result = horizontal ? point.x() : point.y();
  return result < 0 ? -1 : result;
}

void TfrmPrintPreview::DrawGuide(const TSRichViewRuler& ARuler, int APosition) {
  const int at = RulerToPreview(ARuler, APosition);
  if (at < 0)
    ppPrintPreview->HideGuide();
  else
    ppPrintPreview->ShowGuide(ARuler.Orientation == Qt::Horizontal, at);
}

void TfrmPrintPreview::RulerSelected(const TSRichViewRuler& ARuler, int APosition) {
  (ARuler.Orientation == Qt::Horizontal ? FMarginX : FMarginY) = APosition;
  DrawGuide(ARuler, APosition);
}

void TfrmPrintPreview::RulerMoved(const TSRichViewRuler& ARuler, int APosition) { RulerSelected(ARuler, APosition); }

void TfrmPrintPreview::RulerReleased() {
  ppPrintPreview->HideGuide();
  ApplyRulerMargins();
}

void TfrmPrintPreview::ApplyOrientation() {
  if (!FReport) return;
  TSPrintAreaPrefs& prefs = FReport->AcquirePrintAreaPrefs(true);
  const bool automatic = mniAutoOrientation->isChecked();
  const TPrinterOrientation orientation =
      mniLandscape->isChecked() ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
  if (automatic == prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation) &&
      orientation == prefs.PrinterOrientation)
    return;
  if (automatic)
    prefs.Options.Include(TSPrintAreaPrefsOption::ppoAutoOrientation);
  else
    prefs.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
  prefs.PrinterOrientation = orientation;
  UpdatePreview();
}

void TfrmPrintPreview::PrintCoverClick() {
  FReport->Printout().SetPrintCover(mniPrintCover->isChecked());
  UpdatePreview();
}

void TfrmPrintPreview::PrintBannerClick() {
  FReport->Printout().SetPrintBanner(mniPrintBanner->isChecked());
  UpdatePreview();
}

void TfrmPrintPreview::PrintPaperClick() {
  FReport->Printout().SetPrintPaper(mniPrintPaper->isChecked());
  UpdatePreview();
}

void TfrmPrintPreview::ReportPropertiesClick() {
  if (!FReport) return;
  TSPrintPreviewShell* shell = PrintPreviewShell();
  if (!shell) {
    ShowEventMessage(WindowNotInBuildMessageId, {ReportPropertiesCaption(FReport->Kind())}, false);
    return;
  }
  const int result = shell->OpenReportPropertiesForm(FCustomFormFile, FReport);
  // Ok lays the printout out again with the new settings even when nothing changed since
  // the last Apply: the preview shows the pages of the settings as they are now.
  if (FReport && (result == TSModalResult::mrOk || !FReport->IsPrepared() || !FReport->Printout().IsPrepared()))
    UpdatePreview();
}

void TfrmPrintPreview::PrintItemClick() {
  if (!FReport) return;
  const TSWaitScope wait(true);
  const TSReportKind kind = FReport->Kind();
  if (&GetPrintoutDevice() == &GlobalPrinterDevice()) {
    TfrmPrintProperties dialog(this);
    const int result = dialog.Open(*FCustomFormFile, kind);
    if (result == TSModalResult::mrOk || result == TSModalResult::mrIgnore) {
      FReport->SetPrintPrefs(&FCustomFormFile->GetPrintPrefs(kind));
      if (FForm) QCoreApplication::postEvent(FForm, new TSPrintPrintoutEvent(kind));
      FPrinting = true;
      done(TSModalResult::mrOk);
    } else if (result == TSModalResult::mrClose) {
      UpdatePreview();
    }
    return;
  }
  TSPrintPreviewShell* shell = PrintPreviewShell();
  if (!shell) {
    ShowEventMessage(NoPdfSavingEventId, {}, false);
    return;
  }
  if (shell->SavePDFPrintout(FCustomFormFile, FReport)) {
    FPrinting = true;
    done(TSModalResult::mrOk);
  } else if (!FReport->IsPrepared() || !FReport->Printout().IsPrepared()) {
    // A failed export let the pages go: the preview lays them out again.
    UpdatePreview();
  }
}

void TfrmPrintPreview::done(int) {
  // However it closes, the answer tells whether the report changed while previewed.
  TfrmDesignForm::done(FReport ? GetOkModalResult() : TSModalResult::mrIgnore);
}

void TfrmPrintPreview::DoClose(int AResult) {
  if (FPrepared) {
    const TSWaitScope wait(true);
    Unprepare();
  }
  ppPrintPreview->SetTotalPages(0);
  FPrinting = false;
  TfrmDesignForm::DoClose(AResult);
  // The window lives on: it keeps nothing of the closed preview (the report may go).
  FReport = nullptr;
  FCustomFormFile = nullptr;
  FForm = nullptr;
  FPreviewDevice = nullptr;
}
