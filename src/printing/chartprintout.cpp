// TSChartPrintout: the chart control it draws with, the header rows above its graphs, the
// walk that places graphs in cells page by page, and the drawing of one page.
#include "printing/chartprintout.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>

#include <cmath>
#include <exception>
#include <limits>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/messages.h"
#include "foundation/textmeasure.h"
#include "printing/chartreport.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutrows.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"

namespace {

using ChartWalkOpt = TSLayerSheetPrintoutFormatOption;
using ChartRowBand = TSGridBandKind;
using ChartRowKind = TSGridRowKind;

constexpr int ChartAllLayers = std::numeric_limits<int>::max();
// The header rows a head block prints, in order.
constexpr ChartRowKind ChartHeadBlockKinds[] = {ChartRowKind::grkSectionHeader, ChartRowKind::grkSliceHeader,
                                                ChartRowKind::grkColumnHeader, ChartRowKind::grkBottom};

// Walks the sheet's rows as the chart printout prints them: while paginating it records a
// seed per page; while drawing one page it replays the walk from the page's seed and draws
// the title, the head blocks and the graphs of that page only.
class TSChartPrintoutWalk {
 public:
  // ASeed: the page drawn; nullptr to paginate.
  TSChartPrintoutWalk(TSChartPrintout& APrintout, const TSChartPrintoutSeed* ASeed)
      : P(APrintout),
        Sheet(*APrintout.Sheet),
        Chart(*APrintout.Chart()),
        DrawSeed(ASeed),
        TitlePending(APrintout.PrintTitle),
        RowIndex(std::size_t(APrintout.BodyLayerId + 1), 0) {
    const QSize pages = P.ChartReport()->ChartReportFormat->GraphPageSize;
    Columns = qMax(pages.width(), 1);
    Rows = qMax(pages.height(), 1);
    if (DrawSeed) {
      RowIndex = DrawSeed->RowIndexes;
      RowIndex.resize(std::size_t(P.BodyLayerId + 1), 0);
      Start = DrawSeed->StartIndex;
      CellIndex = -1;
    }
  }

  void Run() {
    Sheet.BeginRead(P.ReadMode, nullptr);
    const auto endRead = qScopeGuard([this] { Sheet.EndRead(); });
    if (!Sheet.RootRowLevel || !Sheet.RootRowLevel->Layer) {
      NoData();
      return;
    }
    WalkLayer(*Sheet.RootRowLevel->Layer);
    if (!DrawSeed && Seed) Seed->GraphCount = GraphCounter;
  }

 private:
  TSChartPrintout& P;
  TSSheet& Sheet;
  TSChart& Chart;
  // Drawing: the page drawn, whether the walk reached its start, whether it is full.
  const TSChartPrintoutSeed* DrawSeed = nullptr;
  bool Reached = false;
  bool Done = false;
  // The item the next graph starts at while drawing.
  int Start = 0;
  // Paginating: the seed of the page being laid out.
  TSChartPrintoutSeed* Seed = nullptr;
  int Columns = 1, Rows = 1;
  int CellIndex = std::numeric_limits<int>::max();
  int GraphAreaTop = 0;
  int Top = 0;
  int GraphCounter = 0;
  bool FirstHeadBlockDone = false;
  bool TitlePending = false;
  QRect Cell;
  std::vector<qint32> RowIndex;

  TSLayer& Layer(int AId) const { return *Sheet.Layers[std::size_t(AId)]; }
  int Bookmark(int AId) const {
    return std::size_t(AId) < Sheet.Bookmark.size() ? Sheet.Bookmark[std::size_t(AId)] : 0;
  }

  // ---- pages and cells

  void OpenSeed(int AStartIndex) {
    if (Seed) Seed->GraphCount = GraphCounter;
    auto seed = std::make_unique<TSChartPrintoutSeed>(P.BodyLayerId + 1);
    seed->RowIndexes = RowIndex;
    seed->StartIndex = AStartIndex;
    Seed = seed.get();
    P.PrintoutSeeds.push_back(std::move(seed));
    int abortCode = 0;
    if (!P.CheckPrintoutAbort(abortCode)) throw EAbort();
    CellIndex = -1;
    Top = GraphAreaTop = GraphCounter = 0;
    FirstHeadBlockDone = false;
  }

  void EnsureSeed(int ALayerId, TSSheetPrintoutStep AStep) {
    if (!Seed) OpenSeed(0);
    if (Seed->LayerId == -1) {
      Seed->LayerId = ALayerId;
      Seed->SheetPrintoutStep = AStep;
    }
  }

  void ComputeCell() {
    const int cw = P.PrintArea.Width / Columns;
    const int ch = (P.PrintArea.Height - GraphAreaTop) / Rows;
    const int col = CellIndex % Columns;
    const int row = CellIndex / Columns;
    const int left = cw * col + (col > 0 ? P.InternalMarginX : 0);
    const int right = cw * (col + 1) - (col < Columns - 1 ? P.InternalMarginX : 0);
    const int top = GraphAreaTop + ch * row + (row > 0 ? P.InternalMarginY : 0);
    const int bottom = GraphAreaTop + ch * (row + 1) - (row < Rows - 1 ? P.InternalMarginY : 0);
    Cell = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    Top = top;
  }

  // Paginating: the next cell, on a new page when this one is full.
  void Advance(int AStartIndex) {
    if (CellIndex < P.MaxGraphCount - 1) {
      ++CellIndex;
    } else {
      OpenSeed(AStartIndex);
      CellIndex = 0;
    }
    ComputeCell();
  }

  // Drawing: the next cell of the page; false once the page holds no more.
  bool AdvanceDrawn() {
    ++CellIndex;
    if (CellIndex >= DrawSeed->GraphCount) {
      Done = true;
      return false;
    }
    ComputeCell();
    return true;
  }

  // ---- what prints above a graph

  void PrintRow(TSSheetPrintoutRow& ARow, int ABandId, int ALayerId) {
    if (DrawSeed) ARow.Print(ABandId, ALayerId, Cell.left(), Top, false);
  }

  // The header rows of the levels above layer AId: measured while paginating, printed
  // while drawing, the same rows at the same heights either way.
  void HeadBlock(int AId) {
    const auto separate = [this] {
      if (FirstHeadBlockDone) Top += P.HeadSeparatorHeight;
      FirstHeadBlockDone = true;
    };
    for (int c = P.RootRowLayerId; c <= qMin(AId - 1, P.HeadLayerId); ++c) {
      separate();
      for (ChartRowKind kind : ChartHeadBlockKinds)
        if (TSSheetPrintoutRow* row = P.LayerRow(c, kind)) {
          row->Prepare(false, -1, ChartAllLayers);
          PrintRow(*row, 0, c);
          Top += row->GetHeight();
        }
    }
    if (P.HeadLayerId + 1 >= AId) return;
    separate();
    for (ChartRowKind kind : {ChartRowKind::grkSliceHeader, ChartRowKind::grkColumnHeader})
      if (TSSheetPrintoutRow* row = P.LayerRow(P.BodyLayerId, kind)) {
        for (int c = P.RootRowLayerId; c < AId; ++c) PrintRow(*row, 0, c);
        Top += row->GetHeight();
      }
    if (TSSheetPrintoutRow* body = P.BodySheetPrintoutRow) {
      body->Prepare(false, P.HeadLayerId + 1, ChartAllLayers);
      for (int c = P.HeadLayerId + 1; c < AId; ++c) PrintRow(*body, -1, c);
      Top += body->GetHeight();
    }
  }

  // ---- graphs

  // Sizes the control to the graph rectangle and prepares it for the level; answers the
  // items one cell shows (0: all) and sets ATotal to the items of the graph.
  int PrepareGraph(const QRect& ARect, TSLevel& ALevel, int& ATotal) {
    TSTeeChart& chart = *P.TeeChart;
    const double sx = double(chart.PixelsPerInch()) / qMax(P.PixelsPerInchX, 1);
    const double sy = double(chart.PixelsPerInch()) / qMax(P.PixelsPerInchY, 1);
    const int w = qMax(1, int(std::lround(ARect.width() * sx)));
    const int h = qMax(1, int(std::lround(ARect.height() * sy)));
    chart.CanvasRect = QRect(0, 0, w, h);
    chart.ChartUpdateActions = {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaData,
                                TSChartUpdateAction::cuaLegendItems, TSChartUpdateAction::cuaLegendRect,
                                TSChartUpdateAction::cuaScale, TSChartUpdateAction::cuaScripts};
    Chart.PrepareTeeChart(chart, &ALevel);
    const bool axes = chart.HasAxes();
    ATotal = axes ? chart.PointCount : chart.PiesTotalRowCount;
    return axes ? chart.ChartPageSize : chart.PiesPageRowCount;
  }

  QRect GraphRect() const { return QRect(QPoint(Cell.left(), Top), QPoint(Cell.right(), Cell.bottom())); }

  void DrawGraph(const QRect& ARect) {
    TSTeeChart& chart = *P.TeeChart;
    if (P.PageSetMetafileCanvases.empty() || ARect.width() <= 0 || ARect.height() <= 0) return;
    QPainter& canvas = *P.PageSetMetafileCanvases.front();
    const QRect canvasRect = chart.CanvasRect;
    canvas.save();
    const auto restore = qScopeGuard([&canvas] { canvas.restore(); });
    // The graph starts from a fresh painter's pen and brush, as on the screen: the cells
    // drawn before it leave the pen off and their background's brush set.
    canvas.setPen(QPen());
    canvas.setBrush(QBrush());
    canvas.setClipRect(ARect);
    if (P.FPrintAsBitmap) {
      QImage bitmap(canvasRect.size(), QImage::Format_ARGB32_Premultiplied);
      const int dotsPerMeter = int(std::lround(chart.PixelsPerInch() / 0.0254));
      bitmap.setDotsPerMeterX(dotsPerMeter);
      bitmap.setDotsPerMeterY(dotsPerMeter);
      bitmap.fill(Qt::white);
      {
        QPainter painter(&bitmap);
        chart.Draw(painter, canvasRect);
      }
      canvas.drawImage(ARect, bitmap);
      return;
    }
    // The control is sized to the rectangle: the vector drawing goes there unscaled.
    canvas.translate(ARect.topLeft());
    chart.Draw(canvas, canvasRect);
  }

  void Graph(TSLayer& ALayer) {
    const int id = ALayer.Id;
    const bool root = id == P.RootRowLayerId;
    TSLevel& level = *ALayer.RightLevel();
    if (DrawSeed) {
      if (Done) return;
      if (TitlePending) {
        if (!Reached && id == DrawSeed->LayerId && DrawSeed->SheetPrintoutStep == TSSheetPrintoutStep::spsTitle)
          Reached = true;
        if (Reached && P.TitleSheetPrintoutRow) {
          P.TitleSheetPrintoutRow->Print(-1, -1, 0, Top, false);
          Top += P.TitleSeparatorHeight;
          GraphAreaTop = Top;
        }
        TitlePending = false;
      }
      if (!Reached && id == DrawSeed->LayerId && DrawSeed->SheetPrintoutStep == TSSheetPrintoutStep::spsBody)
        Reached = true;
      if (!Reached) return;
      if (!AdvanceDrawn()) return;
    } else {
      Advance(0);
      if (TitlePending) {
        EnsureSeed(id, TSSheetPrintoutStep::spsTitle);
        Top += P.TitleSeparatorHeight;
        GraphAreaTop = Top;
        TitlePending = false;
        ComputeCell();
      }
    }
    if (!root && P.PrintHigherLevels) HeadBlock(id);
    if (!DrawSeed) EnsureSeed(id, TSSheetPrintoutStep::spsBody);
    int total = 0;
    const int per = PrepareGraph(GraphRect(), level, total);
    const int pieces = per > 0 ? (total + per - 1) / per : 1;
    if (!DrawSeed) {
      ++GraphCounter;
      for (int k = 1; k < pieces; ++k) {
        Advance(k * per);
        EnsureSeed(id, TSSheetPrintoutStep::spsBody);
        // Every continuation cell prints the head block again: its room is kept here too.
        if (!root && P.PrintHigherLevels) HeadBlock(id);
        ++GraphCounter;
      }
      return;
    }
    int start = Start;
    Start = 0;
    for (;;) {
      if (per > 0) Chart.UpdateTeeChartPage(*P.TeeChart, start, start + per - 1);
      DrawGraph(GraphRect());
      start += per;
      if (per <= 0 || start >= total) return;
      if (!AdvanceDrawn()) return;
      if (!root && P.PrintHigherLevels) HeadBlock(id);
      // Each cell's graph is laid out at the cell's own size, never stretched.
      int ignored = 0;
      PrepareGraph(GraphRect(), level, ignored);
    }
  }

  // ---- the walk

  void NoData() {
    if (DrawSeed) {
      if (TitlePending && P.TitleSheetPrintoutRow) {
        P.TitleSheetPrintoutRow->Print(-1, -1, 0, Top, false);
        Top += P.TitleSeparatorHeight;
      }
      P.DrawNoDataText(0, Top);
      Done = true;
      return;
    }
    if (TitlePending) {
      OpenSeed(0);
      EnsureSeed(P.RootRowLayerId, TSSheetPrintoutStep::spsTitle);
      TitlePending = false;
    }
    if (!Seed) {
      OpenSeed(0);
      EnsureSeed(P.RootRowLayerId, TSSheetPrintoutStep::spsNoData);
    }
  }

  void WalkLayer(TSLayer& ALayer) {
    if (Done) return;
    const int id = ALayer.Id;
    TSLevel& level = *ALayer.RightLevel();
    const bool body = id == P.BodyLayerId;
    const bool root = id == P.RootRowLayerId;
    if (root && level.RowCount() <= 0) {
      NoData();
      return;
    }
    const bool currentPage = P.ReadMode == TSReadMode::rmCurrentPage && !body;
    if (!currentPage && P.LayerHas(id, ChartWalkOpt::lhspfoPrintTotals)) Graph(ALayer);
    if (body || Done) return;
    if (!DrawSeed && P.BreakLayerId >= id) OpenSeed(0);
    int first = currentPage ? Bookmark(id) : 0;
    const int last = currentPage ? first : level.RowCount() - 1;
    if (DrawSeed && !Reached) first = qMax(first, RowIndex[std::size_t(id)]);
    bool breakAsked = false;
    for (int r = first; r <= last && !Done; ++r) {
      level.GotoRow(r, true, false);
      if (P.MarkedOnly && !level.IsMarkedRow()) continue;
      RowIndex[std::size_t(id)] = r;
      // Until the page's start is reached the layers below start where the seed says.
      if (!DrawSeed || Reached)
        for (int j = id + 1; j <= P.BodyLayerId; ++j)
          RowIndex[std::size_t(j)] = P.ReadMode == TSReadMode::rmCurrentPage && j < P.BodyLayerId ? Bookmark(j) : 0;
      if (breakAsked && !DrawSeed) OpenSeed(0);
      if (!level.IsPackRow()) {
        level.SynchronizeChildLevel(true);
        const bool rows = level.ChildLevel && level.ChildLevel->RowCount() > 0;
        const bool skip = P.LayerHas(id, ChartWalkOpt::lhspfoSkipRedundantNulls) && level.DataBlock()->IsVirtualRecord;
        if (rows && !skip && level.ChildLevel->Layer) WalkLayer(*level.ChildLevel->Layer);
      }
      breakAsked = P.BreakLayerId >= id;
    }
    if (root) RowIndex[std::size_t(id)] = last + 1;
  }
};

// The chart's response's request, for the parameter page.
TSRequest* ChartPrintoutRequest(TSSheet* ASheet) {
  auto* sheet = dynamic_cast<TSResponseSheet*>(ASheet);
  TSResponse* response = sheet ? sheet->Response : nullptr;
  return response ? response->GetRequest() : nullptr;
}

}  // namespace

TSChartPrintout::TSChartPrintout(TSReport* AReport, TSSheet* ASheet) : TSSheetPrintout(AReport, ASheet) {}

TSChartPrintout::~TSChartPrintout() { TeeChart.reset(); }

TSChartReport* TSChartPrintout::ChartReport() const { return static_cast<TSChartReport*>(Report); }

TSChart* TSChartPrintout::Chart() const { return ChartReport() ? ChartReport()->GetChart() : nullptr; }

void TSChartPrintout::Clear() {
  TeeChart.reset();
  TSSheetPrintout::Clear();
}

void TSChartPrintout::DrawBannerPages() { DrawParameterPage(ChartPrintoutRequest(Sheet)); }

int TSChartPrintout::BitmapPixelsPerInch(int APixelsPerInchX, QSize AScreen, QSize APrintArea,
                                         int ABitmapPrintQuality) {
  const double screen = std::round(std::sqrt(double(AScreen.width()) * AScreen.height()));
  const double max = std::round(std::sqrt(double(MaxBitmapRect.width()) * MaxBitmapRect.height()));
  const double page = std::round(std::sqrt(double(APrintArea.width()) * APrintArea.height()));
  const double target = screen + std::trunc((max - screen) * (ABitmapPrintQuality - 1) / 3.0);
  if (page <= 0) return APixelsPerInchX;
  return qMax(1, int(std::trunc(APixelsPerInchX * qMin(1.0, target / page))));
}

bool TSChartPrintout::Paginate() {
  TSChartReport& report = *ChartReport();
  TSChart& chart = *Chart();
  TSChartPrintoutLook& look = report.AcquireChartPrintoutLook(true);
  TSChartReportFormat& format = report.AcquireChartReportFormat(true);
  // Set-up failures reach the caller.
  HeadLayerId = report.PrintedLayerId(report.HeadLayerId);
  TeeChart = std::make_unique<TSTeeChart>();
  TeeChart->States.Include(TSTeeChartState::tcsPrinting);
  look.ApplyChartPartStyles = look.Options.Contains(TSLookOption::loAutomaticStyle);
  if (look.ApplyChartPartStyles) look.ChartStyle.Assign(&chart.AcquireChartLook(true)->ChartStyle);
  format.ChartLayout.InitChartLayoutBuffers(Sheet ? int(Sheet->Layers.size()) : 0);
  InternalMarginX = MillimetersToPixels(format.InternalMargin, PixelsPerInchX) >> 1;
  InternalMarginY = MillimetersToPixels(format.InternalMargin, PixelsPerInchY) >> 1;
  MaxGraphCount = qMax(format.GraphPageSize.width(), 1) * qMax(format.GraphPageSize.height(), 1);
  FPrintAsBitmap = chart.PrintAsBitmap();
  if (FPrintAsBitmap) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1920, 1080);
    TeeChart->SetPixelsPerInch(BitmapPixelsPerInch(PixelsPerInchX, screenSize, QSize(PrintArea.Width, PrintArea.Height),
                                                   format.BitmapPrintQuality));
  } else {
    TeeChart->SetPixelsPerInch(PixelsPerInchX);
  }
  chart.InitTeeChart(*TeeChart, &format.ChartLayout, &look);
  chart.UpdateChartSerieses(*TeeChart);
  FPageSetSize = 1;
  FPageSetTabs = {0, PrintArea.Width};

  try {
    CreateSheetPrintoutRows();
    TSChartPrintoutWalk walk(*this, nullptr);
    walk.Run();
    TeeChart->States.Include(TSTeeChartState::tcsKeepChartLayoutBuffers);
    return true;
  } catch (const EAbort&) {
    // The user chose to stop, or the message was shown.
  } catch (const std::exception& e) {
    ShowEventMessage(9543, {QString::fromUtf8(e.what())}, false);
  }
  Clear();
  return false;
}

void TSChartPrintout::DrawPageSet() {
  const std::size_t index = std::size_t(FCurrentPageSetIndex);
  if (index >= PrintoutSeeds.size() || !PrintoutDevice || !TeeChart || !Sheet) return;
  FContentHeight = PrintArea.Height;
  const auto freeCanvases = qScopeGuard([this] { PageSetMetafileCanvases.clear(); });
  OpenPageSetCanvases();
  Sheet->InvalidateData();
  SheetPrintoutStyleProvider->GotoPivot(TSBandKind::bkItem, 0);
  TSChartPrintoutWalk walk(*this, static_cast<const TSChartPrintoutSeed*>(PrintoutSeeds[index].get()));
  walk.Run();
}
