// A page of the response-sheet frame, offscreen at 1920 x 1080 and device pixel ratio 1,
// scrolled through the frame's own scroll handlers; each step (a line, a page or a thumb
// position) ends with the page painted (the frame repaints its grid at once). Prints
// milliseconds and grid cells built per step and the ratio to a plain QPainter loop drawing
// the same visible cells' rectangles and texts into an image (as bench/gridpage.cpp does).
// Two shapes:
// - down a response sheet built in memory through the stack builder: ten value columns over
//   100,000 bottom rows under two upper levels (regions and masters; the frame drilled into
//   the first master, which holds them all): 1,000,000 value cells; and the same figures
//   for a sheet of 1,000 bottom rows (10,000 value cells);
// - sideways across a pivot: the amounts of 2011 of the demo whose customers are copied
//   once (1,200 customers as the pivot items) by day on the rows (the 305 days with sales;
//   no other level of the demo but the customers has many more members), one measure.
// Goal: under 16 ms a step, at most 3x the plain loop, the million-cell step and the pivot's
// step within 1.25x the 10,000-cell one.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "designer/responsesheetframe.h"
#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "data/enginechoice.h"
#include "query/band.h"
#include "responsesheetframefixture.h"
#include "support/largedemo.h"
#include "support/largesheetreport.h"

using namespace ulmaro::bench;

namespace {

class TSBenchFrameOwner : public QWidget, public TSResponseSheetFrameOwner {
 public:
  bool AutoHideSheetPeriodSlide() const override { return false; }
};

// The offscreen platform's screen at 1920 x 1080 (its own is 800 x 800): the frame builds
// the pivots that fit its screen, and a page is as wide as the screen allows.
QApplication& PageBenchApp() {
  static int argc = 1;
  static char name[] = "bench_responsesheetpage";
  static char* argv[] = {name, nullptr};
  static QTemporaryDir folder;
  static QApplication* app = [] {
    QFile config(folder.filePath(QStringLiteral("screen.json")));
    if (config.open(QIODevice::WriteOnly))
      config.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    auto* a = new QApplication(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // The demo's datamart opens through the database engines.
    InstallDataAccess();
    return a;
  }();
  return *app;
}

void VisitCells(const TSGridLayer& ALayer, const std::function<void(const TSGridCell&)>& AVisit) {
  if (const auto* row = dynamic_cast<const TSGridRow*>(&ALayer)) {
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) AVisit(*cell);
    return;
  }
  for (const auto& child : ALayer.Children) VisitCells(*child, AVisit);
}

// A visible cell as the plain loop draws it.
struct TSPlainGridCell {
  QRect Rect;
  QString Text;
  const QFont* Font;
};

// The totals, regions and masters of integer keys over details of short texts, the first
// master holding ABottomRows details and every other one ten, with ten value columns.
struct TSPageSheet {
  explicit TSPageSheet(int ABottomRows)
      : Region(TSDataType::dtInteger),
        Master(TSDataType::dtInteger),
        Detail(TSDataType::dtVarChar, 20),
        Formatter(QStringLiteral("#,##0.00"), &GetLocaleFormatSettings(LocaleItalian)) {
    InstallDisplays();
    Region.SetCode(QStringLiteral("REGION"));
    Master.SetCode(QStringLiteral("MASTER"));
    Detail.SetCode(QStringLiteral("DETAIL"));
    const std::vector<TSLevelEntity*> entities{&Region, &Master, &Detail};
    TSStackBuilder builder(DataEngine, entities, true);
    TSBuiltMeasure& sum = builder.AddMeasure(TSFunctionKind::fkSum);
    Stack = std::move(builder.Stack);
    Sum = sum;
    DataEngine.DataStack = Stack.get();
    for (TSLevelEntity* entity : entities) Engine.AddColumn(entity->GetDataType());
    const int value = Engine.AddColumn(TSDataType::dtDouble);
    Engine.Reserve(std::size_t(ABottomRows) + 200);
    for (int r = 1; r <= 4; ++r)
      for (int m = 1; m <= 5; ++m) {
        const int master = (r - 1) * 5 + m;
        for (int d = 0, n = master == 1 ? ABottomRows : 10; d < n; ++d) {
          Engine.Add(0, r);
          Engine.Add(1, master);
          Engine.AddText(2, LargeSheetDetail(d));
          Engine.Add(value, LargeSheetValue(master, d));
        }
      }
    Engine.Start();
    Loaded = Stack->Load(&Engine);
    std::vector<TSValue*> valueList;
    for (int v = 0; v < 10; ++v) {
      Values.push_back(std::make_unique<TSTestQuantityValue>(TSValueStates{TSValueState::vsSummable}));
      valueList.push_back(Values.back().get());
    }
    Sheet = std::make_unique<TSChartSheet>(Sum, valueList, TenValueColumns(), entities);
    if (!Loaded) return;
    Sheet->DataStack = Stack.get();
    Opened = Sheet->Open();
    if (!Opened) return;
    Sheet->LinkDisplays();
    // The test values have no datamart to give their displays a formatter.
    for (int b = 0; b < Stack->DataBlockCount(); ++b)
      for (const auto& object : Stack->DataBlock(b)->Displays)
        if (auto* display = dynamic_cast<TSQuantityDisplay*>(object.get()); display && display->Fetcher)
          display->Fetcher->DataFormatter = &Formatter;
  }
  ~TSPageSheet() {
    Sheet.reset();
    SetDataBlockDisplayFactory(nullptr);
  }

  TSTestLevel Region, Master, Detail;
  TSTotalsDataEngine DataEngine;
  TSMemoryEngine Engine;
  TSBuiltMeasure Sum;
  std::unique_ptr<TSDataStack> Stack;
  std::vector<std::unique_ptr<TSTestQuantityValue>> Values;
  std::unique_ptr<TSChartSheet> Sheet;
  TSNumberFormatter Formatter;
  bool Loaded = false;
  bool Opened = false;
};

// The frame over the sheet, shown at 1920 x 1080 and drilled down to the first master's
// details.
struct TSPageFrame {
  explicit TSPageFrame(int ABottomRows) : Sheet(ABottomRows) {
    if (!Sheet.Opened) return;
    InstallUserPrefs(&Prefs);
    Owner.resize(1920, 1080);
    TSResponseSheet& sheet = *Sheet.Sheet;
    // The totals and the upper levels above the bottom level, with headers and labels.
    TSSheetFormat& format = sheet.AcquireSheetFormat(true);
    for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders,
                                       TSSheetFormatOption::sfoShowLevelLabels})
      format.Options.Include(option);
    format.MaxTopLevelsCount = 8;
    sheet.RefreshLevels(true);
    Frame = new TSResponseSheetFrame(&Owner);
    Frame->resize(Owner.size());
    Frame->Sheet = &sheet;
    TSSheetLook& look = sheet.AcquireSheetLook(true);
    auto& style = static_cast<TSSheetStyle&>(look.AcquireGridStyle(TSBandKind::bkItem));
    for (const TSGridCellStyle* cell : style.GridCellStyles())
      const_cast<TSGridCellStyle*>(cell)->FontParams.Name = QStringLiteral("DejaVu Sans");
    Frame->ApplySheetLook();
    Frame->Clear();
    Frame->CreateGridLevels();
    Frame->ApplySheetFormat();
    Owner.show();
    Frame->show();
    Frame->UpdateView();
    // Down from the first region to its first master, whose details the frame then shows
    // as its bottom rows.
    Frame->DrillDown(Frame->BottomGridLevel(), true, false, false);
    Frame->UpdateView();
    Frame->DrillDown(Frame->BottomGridLevel(), true, false, false);
    Frame->UpdateView();
    Ready = Frame->BottomLevelId() == 3 && Frame->sbVertical && Frame->sbVertical->maximum() > 0;
  }
  ~TSPageFrame() { InstallUserPrefs(nullptr); }

  TSPageSheet Sheet;
  TSUserPrefs Prefs;
  TSBenchFrameOwner Owner;
  TSResponseSheetFrame* Frame = nullptr;  // the owner's
  bool Ready = false;
};

// The grid cells built now.
int GridCells(const TSSheetFrame& AFrame) {
  int count = 0;
  VisitCells(*AFrame.grGrid->GridStrip, [&](const TSGridCell&) { ++count; });
  VisitCells(*AFrame.grGrid->GridBand, [&](const TSGridCell&) { ++count; });
  return count;
}

// The visible text cells of the grid now.
std::vector<TSPlainGridCell> VisibleGridCells(const TSSheetFrame& AFrame) {
  std::vector<TSPlainGridCell> cells;
  const QRect view(0, 0, 1920, 1080);
  VisitCells(*AFrame.grGrid->GridStrip, [&](const TSGridCell& ACell) {
    const TRect& r = ACell.PaintRect();
    const QRect rect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    if (!rect.intersects(view)) return;
    const auto* text = dynamic_cast<const TSTextGridCell*>(&ACell);
    const TSGridCellStyle* style = ACell.GridCellStyle ? ACell.GridCellStyle : ACell.GridSector->GridCellStyle;
    if (!style || !style->Painter() || !style->Painter()->GridFont) return;
    cells.push_back({rect, text ? text->Text() : QString(), &style->Painter()->GridFont->Font});
  });
  return cells;
}

// The demo's amounts of 2011 in pivot mode, the customers (two of each: the demo's and one
// copy) on the columns, the days with sales on the rows, shown at 1920 x 1080 with totals,
// headers and level labels.
struct TSPivotPage {
  TSPivotPage()
      : Fixture({QStringLiteral("CLIENTE"), QStringLiteral("GIORNO")}, 1920, 1080,
                {QStringLiteral("IMPORTO")}, QString::fromUtf16(DemoAdminUser), false,
                [](ulmaro::test::TSDemoSession& ASession, const QString& AUser) {
                  return ulmaro::test::OpenLargeDemo(ASession, AUser, 1);
                },
                "ANNO") {
    if (!Fixture.Failure.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(Fixture.Failure));
      return;
    }
    TSResponseSheet& sheet = Fixture.Sheet();
    TSSheetFormat& format = sheet.AcquireSheetFormat(true);
    for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders,
                                       TSSheetFormatOption::sfoShowLevelLabels, TSSheetFormatOption::sfoShowLevelHeaders})
      format.Options.Include(option);
    format.MaxTopLevelsCount = 8;
    Fixture.ShowFrame();
    Fixture.Frame->ToggleSheetMode(TSSheetMode::smPivot);
    Fixture.Frame->UpdateSheet(true);
    Fixture.Frame->UpdateView();
    Frame = Fixture.Frame;
    Ready = sheet.PivotMode && sheet.DataBand && Frame->sbHorizontal && Frame->sbHorizontal->maximum() > 0;
  }

  ulmaro::test::TSResponseSheetFrameFixture Fixture;
  TSResponseSheetFrame* Frame = nullptr;  // the fixture's
  bool Ready = false;
};

// The plainest picture of the same cells: a fill, two border lines and the text.
void PaintPlainCells(QImage& AImage, const std::vector<TSPlainGridCell>& ACells) {
  QPainter painter(&AImage);
  painter.fillRect(AImage.rect(), QColor(240, 240, 240));
  const QColor line(192, 192, 192), text(56, 56, 56);
  const QFont* font = nullptr;
  for (const TSPlainGridCell& cell : ACells) {
    if (cell.Font != font) painter.setFont(*(font = cell.Font));
    painter.fillRect(cell.Rect.adjusted(0, 0, -1, -1), Qt::white);
    painter.fillRect(QRect(cell.Rect.right(), cell.Rect.top(), 1, cell.Rect.height()), line);
    painter.fillRect(QRect(cell.Rect.left(), cell.Rect.bottom(), cell.Rect.width(), 1), line);
    painter.setPen(text);
    painter.drawText(cell.Rect.adjusted(1, 2, -2, -2), Qt::AlignRight, cell.Text);
  }
}

enum class TSStepKind { Line, Page, Thumb };

// Steps of one kind along ABar through AScroll, back to the start at the end; per step the
// best and mean milliseconds, the cells built and the plain loop's milliseconds.
void ScrollSteps(benchmark::State& AState, TSStepKind AKind, TSSheetFrame& AFrame, QScrollBar& ABar,
                 void (TSSheetFrame::*AScroll)(TSSheetFrame::TSScrollCode, int&)) {
  QImage plain(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  double total = 0, best = 1e300, reference = 0;
  long long built = 0, steps = 0;
  quint32 seed = 7;
  for (auto _ : AState) {
    int position = ABar.value();
    // Down and right share their codes.
    TSSheetFrame::TSScrollCode code = TSSheetFrame::TSScrollCode::scLineDown;
    switch (AKind) {
      case TSStepKind::Line: position += ABar.singleStep(); break;
      case TSStepKind::Page: position += ABar.pageStep(); code = TSSheetFrame::TSScrollCode::scPageDown; break;
      case TSStepKind::Thumb:
        seed = seed * 1103515245u + 12345u;
        position = int(seed % quint32(ABar.maximum() + 1));
        code = TSSheetFrame::TSScrollCode::scTrack;
        break;
    }
    if (position > ABar.maximum()) {
      position = 0;
      code = TSSheetFrame::TSScrollCode::scTrack;
    }
    const auto start = std::chrono::steady_clock::now();
    (AFrame.*AScroll)(code, position);
    // As the bar's binding does after its handler.
    ABar.setSliderPosition(position);
    const double ms = Milliseconds(start);
    total += ms;
    best = std::min(best, ms);
    built += GridCells(AFrame);
    ++steps;
    const std::vector<TSPlainGridCell> visible = VisibleGridCells(AFrame);
    const auto plainStart = std::chrono::steady_clock::now();
    PaintPlainCells(plain, visible);
    reference += Milliseconds(plainStart);
    benchmark::DoNotOptimize(plain.constBits());
  }
  AState.counters["ms_per_step"] = total / double(steps);
  AState.counters["best_ms"] = best;
  AState.counters["cells_per_step"] = double(built) / double(steps);
  AState.counters["reference_ms"] = reference / double(steps);
  AState.counters["ratio"] = total / reference;
}

// Down the in-memory sheet.
void DownSteps(benchmark::State& AState, TSStepKind AKind) {
  PageBenchApp();
  // The argument is the value cells, ten per bottom row.
  const int cells = int(AState.range(0));
  TSPageFrame page(cells / 10);
  if (!page.Ready) return AState.SkipWithError("the frame did not show a scrollable sheet");
  ScrollSteps(AState, AKind, *page.Frame, *page.Frame->sbVertical, &TSSheetFrame::sbVerticalScroll);
  AState.counters["value_cells"] = cells;
}

void BM_LineSteps(benchmark::State& AState) { DownSteps(AState, TSStepKind::Line); }
void BM_PageSteps(benchmark::State& AState) { DownSteps(AState, TSStepKind::Page); }
void BM_ThumbSteps(benchmark::State& AState) { DownSteps(AState, TSStepKind::Thumb); }
BENCHMARK(BM_LineSteps)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PageSteps)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_ThumbSteps)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(100);

// Across the demo's pivot.
void PivotSteps(benchmark::State& AState, TSStepKind AKind) {
  PageBenchApp();
  TSPivotPage page;
  if (!page.Ready) return AState.SkipWithError("the frame did not show a pivot scrollable sideways");
  TSResponseSheetFrame& frame = *page.Frame;
  ScrollSteps(AState, AKind, frame, *frame.sbHorizontal, &TSSheetFrame::sbHorizontalScroll);
  TSResponseSheet& sheet = page.Fixture.Sheet();
  AState.counters["pivot_items"] = sheet.DataBand->PivotCount;
  AState.counters["rows"] = frame.BottomGridRowSet() ? frame.BottomGridRowSet()->RowCount : 0;
}

void BM_PivotLineSteps(benchmark::State& AState) { PivotSteps(AState, TSStepKind::Line); }
void BM_PivotPageSteps(benchmark::State& AState) { PivotSteps(AState, TSStepKind::Page); }
void BM_PivotThumbSteps(benchmark::State& AState) { PivotSteps(AState, TSStepKind::Thumb); }
BENCHMARK(BM_PivotLineSteps)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PivotPageSteps)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_PivotThumbSteps)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
