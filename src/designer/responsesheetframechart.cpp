// The response-sheet frame's chart control: making it with its selector and legend scroll
// bars, the guards of adding, deleting and formatting the chart, deleting the chart from the
// sheet, hiding a picked part, the vertical metrics while the chart shows the bottom level,
// and drilling from a chart point.
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/legend.h"
#include "charts/series.h"
#include "charts/serieshelper.h"
#include "charts/teechart.h"
#include "designer/controlpanel.h"
#include "designer/responsesheetframe.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "foundation/messages.h"
#include "gui/chartroom.h"
#include "gui/chartview.h"
#include "gui/dialogform.h"
#include "gui/grid.h"
#include "gui/guihelpers.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/series.h"
#include "shell/eventsound.h"

namespace {

// Locks the bars' updates for a scope, also when it ends by an exception.
struct TSChartBarUpdateScope {
  TSChartBarUpdateScope() { BeginUpdateBar(); }
  ~TSChartBarUpdateScope() { EndUpdateBar(true); }
  TSChartBarUpdateScope(const TSChartBarUpdateScope&) = delete;
  TSChartBarUpdateScope& operator=(const TSChartBarUpdateScope&) = delete;
};

}  // namespace

TSChart* TSResponseSheetFrame::SheetChart() const {
  const TSResponseSheet* sheet = ResponseSheet();
  return sheet ? GetChart(*sheet) : nullptr;
}

// ---- making and freeing the control --------------------------------------------------------

void TSResponseSheetFrame::AcquireTeeChart() {
  TSChart* chart = SheetChart();
  if (!chart) return;
  if (FTeeChart) {
    FTeeChart->SetChartKind(chart->Kind());
    FSelectorTool->Clear();
    return;
  }
  FTeeChart = std::make_unique<TSTeeChart>();
  // The view stands in a room of the grid panel, which scrolls it when the panel leaves the
  // chart less than its least size.
  FTeeChartRoom = new TSChartRoom(pnlGrid);
  auto* view = new TSChartView;
  view->setObjectName(QStringLiteral("TeeChart"));
  view->setFocusPolicy(Qt::StrongFocus);
  view->hide();
  FTeeChartRoom->SetView(view);
  TeeChart = view;
  chart->InitTeeChart(*FTeeChart, chart->AcquireChartLayout(true), chart->AcquireChartLook(true));
  FTeeChart->OnInvalidate = [view] { view->update(); };
  view->OnPaint = [this](QPainter& APainter, const QRect& ARect) {
    if (!FTeeChart) return;
    FTeeChart->Draw(APainter, ARect);
    if (FSelectorTool && FSelectorTool->DrawHandles) FSelectorTool->PaintHandles(APainter);
  };
  // The legend bars page a legend that does not fit; the chart shows them when it needs them.
  const auto makeLegendBar = [this, view](Qt::Orientation AOrientation) {
    auto* bar = new QScrollBar(AOrientation, view);
    bar->hide();
    connect(bar, &QAbstractSlider::valueChanged, this, [this, bar] { LegendScrollBarScroll(bar); });
    return bar;
  };
  FLegendHorizontalScrollBar = makeLegendBar(Qt::Horizontal);
  FLegendVerticalScrollBar = makeLegendBar(Qt::Vertical);
  FTeeChart->Selector = std::make_unique<TSSelectorTool>(*FTeeChart);
  FSelectorTool = FTeeChart->Selector.get();
  FSelectorTool->Active = true;
  FSelectorTool->Clear();
  FTeeChart->ScrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  BindTeeChartEvents(true);
}

void TSResponseSheetFrame::ReleaseTeeChart() {
  FSelectorTool = nullptr;
  FLegendHorizontalScrollBar = nullptr;
  FLegendVerticalScrollBar = nullptr;
  if (!FTeeChart) return;
  BindTeeChartEvents(false);
  // The view paints the control: it goes first, with its room and the legend bars it holds.
  FTeeChartRoom->hide();
  delete FTeeChartRoom;
  FTeeChartRoom = nullptr;
  TeeChart = nullptr;
  FTeeChart->Clear();
  FTeeChart.reset();
}

// ---- guards --------------------------------------------------------------------------------

bool TSResponseSheetFrame::CanAddTeeChart() const {
  const TSResponseSheet* sheet = ResponseSheet();
  return sheet && !sheet->IsProtected(TSProtectionKind::prkResponseSheetChartMode);
}

bool TSResponseSheetFrame::CanDeleteTeeChart() const { return FTeeChart && CanAddTeeChart(); }

bool TSResponseSheetFrame::CanEditChartFormat() const {
  const TSChart* chart = SheetChart();
  return ViewFrame && ViewFrame->EditMode() && chart && !chart->IsProtected(TSProtectionKind::prkChartFormat);
}

bool TSResponseSheetFrame::CanEditChartLook() const {
  const TSChart* chart = SheetChart();
  return ViewFrame && ViewFrame->EditMode() && chart && !chart->IsProtected(TSProtectionKind::prkChartLook);
}

TSAxis* TSResponseSheetFrame::SelectedAxis() const {
  const TSChart* chart = SheetChart();
  if (!chart || !FTeeChart || !FSelectorTool) return nullptr;
  return chart->AxisByChartAxis(*FTeeChart, FSelectorTool->Part.AAxis);
}

TSSeries* TSResponseSheetFrame::SelectedSeries() const {
  if (!FTeeChart || !FSelectorTool || !FSelectorTool->Part.ASeries) return nullptr;
  const TSChartSeriesHelper* helper = FTeeChart->Helper(*FSelectorTool->Part.ASeries);
  return helper && helper->SeriesOption ? helper->SeriesOption->Series : nullptr;
}

// ---- deleting the chart and hiding its parts -----------------------------------------------

void TSResponseSheetFrame::DeleteTeeChart() {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return;
  if (NotifyEvent(7302, {}, true) != TSMsgAnswer::Yes) return;
  const TSWaitScope wait(true);
  const TSChartBarUpdateScope bars;
  sheet->ReleaseChart();
  TSSheetCustomization& customization = *sheet->SheetCustomization;
  // The sheet's series let their options go before the options are freed.
  for (int i = 0; i < customization.SeriesOptions.Count(); ++i)
    if (TSSeries* series = static_cast<TSSeriesOption*>(customization.SeriesOptions[i])->Series)
      series->SetSeriesOption(nullptr);
  customization.SeriesOptions.Clear();
  // Every level takes part in a future chart again, also those the user left out.
  for (int i = 0; i < customization.LevelOptions.Count(); ++i)
    static_cast<TSLevelOption*>(customization.LevelOptions[i])->LevelModes.ChartMode = true;
  sheet->SheetModes.Exclude(TSSheetMode::smChart);
  ReleaseTeeChart();
  FrameChanged();
  UpdateView();
  AcquireFocus(grGrid);
  LinkResponseSheetTools(true);
}

void TSResponseSheetFrame::PrepareChart(TSChartKind AChartKind) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return;
  TSChart* chart = SheetChart();
  if (!chart) {
    chart = static_cast<TSChart*>(sheet->AcquireChart());
    if (!chart) return;
    chart->AcquireChartFormat(true);
    chart->AcquireChartLook(true);
    chart->AcquireChartLayout(true)->InitChartLayoutBuffers(int(sheet->Layers.size()));
  }
  if (FTeeChart && FTeeChart->ChartKind() == AChartKind) return;
  chart->AcquireChartFormat(true)->ChartKind = AChartKind;
  sheet->SheetModes.Include(TSSheetMode::smChart);
  AcquireTeeChart();
  if (!FTeeChart) return;
  FTeeChart->ClearPointIndexes();
  // The chart's build state goes with the old kind's series.
  chart->Close();
  chart->AcquireChartLayout(true)->InitAxesLabels();
  FTeeChart->Clear();
  chart->Open();
  FTeeChart->SetChartKind(AChartKind);
  chart->ApplyChartFormat(*FTeeChart, true);
  UpdateChartSerieses();
  LinkResponseSheetTools(true);
}

void TSResponseSheetFrame::HideChartPart() {
  TSChart* chart = SheetChart();
  if (!chart || !FTeeChart || !FSelectorTool) return;
  const TSChartBarUpdateScope bars;
  FTeeChart->BeginUpdate();
  TSChartFormat& format = *chart->AcquireChartFormat(true);
  const auto addActions = [this](std::initializer_list<TSChartUpdateAction> AActions) {
    for (TSChartUpdateAction action : AActions) FTeeChart->ChartUpdateActions.Include(action);
  };
  const auto removeFormatOption = [&](TSChartFormatOption AOption) {
    format.Options.Exclude(AOption);
    chart->ApplyChartFormat(*FTeeChart, false);
    addActions({TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                TSChartUpdateAction::cuaLegendRect});
  };
  const auto removeLegend = [&](TSLegendKind AKind) {
    format.LegendKinds.Exclude(AKind);
    removeFormatOption(TSChartFormatOption::cfoAutomaticLegends);
  };
  switch (FSelectorTool->Part.Part) {
    case TSChartClickedPartStyle::cpNone:
      if (FSelectorTool->ChartPartKind == TSChartPartKind::cpkLegendItem && FSelectorTool->LegendItem) {
        const TSLegend& legend = chart->Legends[std::size_t(Ord(FSelectorTool->LegendItem->LegendKind))];
        TSLegendFormat& legendFormat = legend.LegendFormat();
        legendFormat.Options.Include(TSLegendFormatOption::lfoCustomLegendItemsFormat);
        legendFormat.CustomLegendItemsFormat.LegendItemKinds.Exclude(FSelectorTool->LegendItem->Kind);
        legend.ApplyLegendFormat(*FTeeChart);
        addActions({TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                    TSChartUpdateAction::cuaLegendRect});
      } else if (FSelectorTool->ChartPartKind == TSChartPartKind::cpkSeriesesLegend) {
        removeLegend(TSLegendKind::lkSerieses);
      }
      break;
    case TSChartClickedPartStyle::cpLegend: removeLegend(TSLegendKind::lkChart); break;
    case TSChartClickedPartStyle::cpTitle: removeFormatOption(TSChartFormatOption::cfoShowTitle); break;
    case TSChartClickedPartStyle::cpFoot: removeFormatOption(TSChartFormatOption::cfoShowFooter); break;
    case TSChartClickedPartStyle::cpSubTitle: removeFormatOption(TSChartFormatOption::cfoShowSubTitle); break;
    case TSChartClickedPartStyle::cpSubFoot: removeFormatOption(TSChartFormatOption::cfoShowSubFooter); break;
    case TSChartClickedPartStyle::cpAxisTitle:
      if (const TSAxis* axis = SelectedAxis()) {
        format.AxisFormats[std::size_t(Ord(axis->Kind()))].Options.Exclude(TSAxisFormatOption::afoShowTitle);
        axis->ApplyAxisFormat(*FTeeChart);
        addActions({TSChartUpdateAction::cuaChartRect});
      }
      break;
    default: break;
  }
  FSelectorTool->DrawHandles = false;
  FSelectorTool->Clear();
  FTeeChart->EndUpdate();
  FrameChanged();
  UpdateView();
}

// The legend bar's position is the legend page shown.
void TSResponseSheetFrame::LegendScrollBarScroll(QScrollBar* AScrollBar) {
  if (!FTeeChart || !AScrollBar) return;
  const int position = std::clamp(AScrollBar->value(), AScrollBar->minimum(), AScrollBar->maximum());
  TSLegendLayout& layout = FTeeChart->LegendLayouts[0];
  int& page = AScrollBar == FLegendHorizontalScrollBar ? layout.PageColIndex : layout.PageRowIndex;
  if (position == page) return;
  page = position;
  FTeeChart->ChartUpdateActions.Include(TSChartUpdateAction::cuaLegendItems);
  UpdateView();
}

// ---- the vertical metrics while the chart shows the bottom level ---------------------------

int TSResponseSheetFrame::GetPageSize() const {
  if (!IsTeeChartVisible()) return TSSheetFrame::GetPageSize();
  if (FTeeChart->ChartKind() != TSChartKind::ckPies) return FTeeChart->ChartPageSize;
  const TSChart* chart = SheetChart();
  return chart && chart->ChartLayout ? chart->ChartLayout->PiesPageSize.height() : 0;
}

int TSResponseSheetFrame::GetTopRowIndex() const {
  if (!IsTeeChartVisible()) return TSSheetFrame::GetTopRowIndex();
  if (FTeeChart->ChartKind() == TSChartKind::ckPies) return FTeeChart->PiesPageTopRowIndex;
  const TSDrawAxis* axis = FTeeChart->ChartAxes[0];
  return axis ? int(std::lround(axis->Minimum + 0.5)) : 0;
}

int TSResponseSheetFrame::GetRowCount() const {
  if (!IsTeeChartVisible()) return TSSheetFrame::GetRowCount();
  if (FTeeChart->ChartKind() != TSChartKind::ckPies) return FTeeChart->PointCount;
  const TSChart* chart = SheetChart();
  const int columns = chart && chart->ChartLayout ? chart->ChartLayout->PiesPageSize.width() : 0;
  // A layout without columns has no page to count in.
  if (columns <= 0) return 0;
  return (FTeeChart->SeriesCount() + columns - 1) / columns;
}

// ---- drilling from a chart point -----------------------------------------------------------

void TSResponseSheetFrame::DrillDownToChartPoint(int AChartSeriesIndex, int APointIndex) {
  TSResponseSheet* sheet = ResponseSheet();
  TSChart* chart = SheetChart();
  if (!sheet || !chart || !FTeeChart || !sheet->BottomLevel) return;
  if (APointIndex < 0 || APointIndex >= sheet->BottomLevel->NotPackedRowCount()) return;
  FTeeChart->UpdateFocusedPoint(AChartSeriesIndex, APointIndex);
  if (chart->CanDrillDown() && FBottomGridLevel) {
    FBottomGridLevel->FocusedRowIndex =
        FTeeChart->GetRowIndex(chart->IsGaugesKind() ? AChartSeriesIndex : APointIndex);
    PlayEventSound(QStringLiteral("DRILL"));
    DrillDown(FBottomGridLevel, true, false, true);
  }
  UpdateView();
}

// ---- sizing at each view update --------------------------------------------------------------

void TSResponseSheetFrame::StoreChartCanvas(int& AWidth, int& AHeight) {
  // The chart keeps its least size, where its titles, labels and plot have their room: a room
  // smaller than that shows it in part, and the room's bars reach the rest.
  const QSize canvasSize =
      FTeeChartRoom->CanvasSize(QSize(AWidth, AHeight), QSize(FTeeChart->MinWidth(), FTeeChart->MinHeight()));
  AWidth = canvasSize.width();
  AHeight = canvasSize.height();
  const QRect canvas(QPoint(0, 0), canvasSize);
  if (canvas == FTeeChart->CanvasRect) return;
  FTeeChart->CanvasRect = canvas;
  if (TSChart* chart = SheetChart(); chart && chart->ChartLayout) {
    chart->ChartLayout->InitAxesLabels();
    chart->ChartLayout->InitUniformPiesRadius();
  }
  AddChartUpdateActions({TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                         TSChartUpdateAction::cuaLegendRect});
}

void TSResponseSheetFrame::UpdateChart() {
  TSResponseSheet* sheet = ResponseSheet();
  TSChart* chart = SheetChart();
  if (!sheet || !chart || !FTeeChart || !TeeChart || !FTeeChartRoom || !FBottomGridLevel) return;
  const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const bool hideSheet = chart->ChartLayout && chart->ChartLayout->Options.Contains(TSChartLayoutOption::cloHideSheet);
  const int top = hideSheet ? 0 : FBottomGridLevel->Top;
  const auto prepare = [&] {
    if (FTeeChart->ChartUpdateActions.IsEmpty()) return;
    FTeeChart->BeginUpdate();
    struct TSChartPrepareEnd {
      TSTeeChart& Chart;
      ~TSChartPrepareEnd() { Chart.EndUpdate(); }
    } prepareEnd{*FTeeChart};
    chart->PrepareTeeChart(*FTeeChart, sheet->BottomLevel);
  };
  // The least size comes from a layout: a canvas found below the size its own layout asks
  // for is laid out again at that size (the labels' measures settle within a few passes).
  QSize canvas;
  const auto layOut = [&](QSize ARoom) {
    for (int pass = 0; pass < 3; ++pass) {
      int width = ARoom.width(), height = ARoom.height();
      StoreChartCanvas(width, height);
      canvas = QSize(width, height);
      if (FTeeChart->ChartUpdateActions.IsEmpty()) return;
      prepare();
    }
  };
  // The chart is laid out for the width the scroll bar on the right left it last time (the
  // chart takes that room too without a bar), and again only when the bar comes or goes:
  // laid out for another width than it shows, its labels would turn where they have room.
  const int wanted = FVisibleGridWidth - (FHasTopLevelsScrollBar || FHasVerticalScrollBar ? w : 0);
  QSize room(std::max(0, wanted), std::max(0, FVisibleGridHeight - top));
  layOut(room);
  FVerticalRowCount = GetRowCount();
  UpdateVerticalScrollBar();
  // UpdateVerticalScrollBar leaves the visible width without the bar's room when it shows.
  if (FVisibleGridWidth != wanted) {
    room = QSize(std::max(0, FVisibleGridWidth), std::max(0, FVisibleGridHeight - top));
    layOut(room);
  }
  // Moved and sized only: the chart keeps its place among the controls and takes no focus.
  const QRect place(QPoint(0, top), room);
  if (FTeeChartRoom->geometry() != place) FTeeChartRoom->setGeometry(place);
  if (TeeChart->size() != canvas) TeeChart->resize(canvas);
  // The chart stands just before the grid in the window's focus order, wherever the frame
  // and the room were added: Tab on its last series leaves it for the grid, and Shift+Tab on
  // the grid comes back to it. Qt orders only controls that take the focus.
  QWidget* before = grGrid->previousInFocusChain();
  while (before && before != grGrid && before != TeeChart && before->focusPolicy() == Qt::NoFocus)
    before = before->previousInFocusChain();
  if (before && before != grGrid && before != TeeChart) QWidget::setTabOrder(before, TeeChart);
}

// ---- paging with the vertical scroll bar ------------------------------------------------------

void TSResponseSheetFrame::ShowTeeChartPage(int AFirst) {
  TSChart* chart = SheetChart();
  if (!chart || !FTeeChart) return;
  const int page = std::max(1, GetPageSize());
  {
    const QSignalBlocker blocker(sbVertical);
    sbVertical->setValue(AFirst);
  }
  chart->UpdateTeeChartPage(*FTeeChart, AFirst, AFirst + page - 1);
  if (TeeChart) TeeChart->repaint();
}

void TSResponseSheetFrame::sbVerticalScroll(TSScrollCode AScrollCode, int& AScrollPos) {
  if (!IsTeeChartVisible()) {
    TSSheetFrame::sbVerticalScroll(AScrollCode, AScrollPos);
    return;
  }
  if (AScrollCode == TSScrollCode::scEndScroll) return;
  // Qt's maximum is where the last page starts: the last valid position.
  if (ClampScrollPos(AScrollCode, AScrollPos, sbVertical->maximum())) return;
  if (AScrollPos == sbVertical->value()) return;
  TSChart* chart = SheetChart();
  if (!chart) return;
  chart->UpdateTeeChartPage(*FTeeChart, AScrollPos, AScrollPos + std::max(1, GetPageSize()) - 1);
  TeeChart->repaint();
}

// ---- chart options and series -----------------------------------------------------------------

void TSResponseSheetFrame::AddChartUpdateActions(std::initializer_list<TSChartUpdateAction> AActions) {
  if (!FTeeChart) return;
  for (TSChartUpdateAction action : AActions) FTeeChart->ChartUpdateActions.Include(action);
}

void TSResponseSheetFrame::SynchronizeTeeChart() {
  TSChart* chart = SheetChart();
  const TSResponseSheet* sheet = ResponseSheet();
  if (chart && FTeeChart && sheet) chart->SetCurrentLevel(*FTeeChart, sheet->BottomLevel);
}

void TSResponseSheetFrame::ToggleChartFormatOption(TSChartFormatOption AChartFormatOption) {
  TSChart* chart = SheetChart();
  if (!chart || !FTeeChart) return;
  FTeeChart->BeginUpdate();
  {
    struct TSChartUpdateEnd {
      TSTeeChart& Chart;
      ~TSChartUpdateEnd() { Chart.EndUpdate(); }
    } updateEnd{*FTeeChart};
    SetChartFormatOption(chart->AcquireChartFormat(true)->Options, AChartFormatOption, -1);
    chart->ApplyChartFormat(*FTeeChart, true);
    // The series draw themselves flat or in depth.
    if (AChartFormatOption == TSChartFormatOption::cfoShow3D)
      for (int i = 0; i < chart->VisibleSeriesOptions.Count(); ++i)
        if (TSSeries* series = static_cast<TSSeriesOption*>(chart->VisibleSeriesOptions[i])->Series)
          ApplySeriesStyle(*series, *FTeeChart);
    AddChartUpdateActions({TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                           TSChartUpdateAction::cuaLegendRect});
  }
  FrameChanged();
  UpdateView();
}

void TSResponseSheetFrame::ToggleChartLayoutOption(TSChartLayoutOption AChartLayoutOption) {
  TSChart* chart = SheetChart();
  if (!chart || !FTeeChart) return;
  TSChartLayoutOptions& options = chart->AcquireChartLayout(true)->Options;
  SetChartLayoutOption(options, AChartLayoutOption, -1);
  AddChartUpdateActions({TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaScale});
  FrameChanged();
  UpdateView();
  if (options.Contains(TSChartLayoutOption::cloHideSheet)) AcquireFocus(TeeChart);
}

void TSResponseSheetFrame::UpdateChartLayout() {
  AddChartUpdateActions({TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                         TSChartUpdateAction::cuaLegendRect, TSChartUpdateAction::cuaScale});
  UpdateView();
}

void TSResponseSheetFrame::UpdateChartSerieses() {
  if (TSChart* chart = SheetChart(); chart && FTeeChart) chart->UpdateChartSerieses(*FTeeChart);
}

void TSResponseSheetFrame::ToggleSeriesVisibility(TSSeries* ASeries) {
  TSChart* chart = SheetChart();
  TSResponseSheet* sheet = ResponseSheet();
  if (!ASeries || !chart || !sheet) return;
  TSSeriesOption* option = AcquireSeriesOption(*ASeries);
  if (!option) return;
  // With one series per item only one shows at a time.
  if (!option->GetVisible() && chart->HasOneChartSeriesPerItem()) {
    TSSheetCustomization& customization = *sheet->SheetCustomization;
    for (int i = 0; i < customization.SeriesOptions.Count(); ++i) {
      auto* other = static_cast<TSSeriesOption*>(customization.SeriesOptions[i]);
      if (other != option && other->GetVisible()) other->SetVisible(false);
    }
  }
  option->SetVisible(!option->GetVisible());
  if (TfrmControlPanel* panel = ControlPanelIfMade(); panel && panel->ResponseSheetFrame() == this)
    panel->UpdateSheetObjectVisibility(ASeries);
  UpdateChartSerieses();
}
