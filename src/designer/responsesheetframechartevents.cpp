// The response-sheet frame's chart events: the hot point under the mouse, the focused point
// moved by the keyboard, the chart part a click picks (for the context menus, the format
// dialogs and the text editing), the selector's rules on what stays picked, and what the
// frame draws over the chart (axis title areas, the legend's scroll bars, the focused label).
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include "charts/axis.h"
#include "charts/axistitle.h"
#include "charts/chart.h"
#include "charts/serieshelper.h"
#include "charts/teechart.h"
#include "designer/querypopupmenus.h"
#include "designer/responsesheetframe.h"
#include "formats/chartparts.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "foundation/color.h"
#include "gui/chartroom.h"
#include "gui/chartview.h"
#include "gui/dragobject.h"
#include "gui/frame.h"
#include "gui/guihelpers.h"
#include "query/level.h"
#include "query/responsesheet.h"

namespace {

// How far outside the plot area a click still picks the axis on that side.
constexpr int AxisClickBand = 24;

// ADirection is 1 for an edge whose outside lies at larger coordinates and -1 for the opposite
// one. Both limits are excluded: with a top edge at 50 and direction -1, y 40 gives distance 10
// and hits, while y 50 (distance 0) and y 26 (distance 24) miss.
bool InAxisBand(int AValue, int AEdge, int ADirection) {
  const int distance = (AValue - AEdge) * ADirection;
  return distance > 0 && distance < AxisClickBand;
}

}  // namespace

// The handlers capture this frame as a bare pointer, so they have to be unbound before the frame
// goes away while the view or the chart lives on. A TeeChart that is not a TSChartView gets no
// handlers.
void TSResponseSheetFrame::BindTeeChartEvents(bool ABind) {
  auto* view = dynamic_cast<TSChartView*>(TeeChart);
  if (!view || !FTeeChart) return;
  if (!ABind) {
    view->OnMouseDown = nullptr;
    view->OnDoubleClick = nullptr;
    view->OnMouseMove = nullptr;
    view->OnMouseLeave = nullptr;
    view->OnKeyDown = nullptr;
    view->OnEnter = nullptr;
    view->OnExit = nullptr;
    view->OnDragOver = nullptr;
    view->OnDragDrop = nullptr;
    FTeeChart->OnAfterDraw = nullptr;
    return;
  }
  view->OnMouseDown = [this](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y) {
    TeeChartMouseDown(AButton, AShift, false, X, Y);
  };
  // A double click shares the handler of the single press and differs only by the flag, so the
  // rules for both buttons stay in TeeChartMouseDown.
  view->OnDoubleClick = [this](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y) {
    TeeChartMouseDown(AButton, AShift, true, X, Y);
  };
  view->OnMouseMove = [this](Qt::KeyboardModifiers, int X, int Y) { TeeChartMouseMove(X, Y); };
  view->OnMouseLeave = [this] { TeeChartMouseLeave(); };
  view->OnKeyDown = [this](int AKey, Qt::KeyboardModifiers AShift) { return TeeChartKeyDown(AKey, AShift); };
  view->OnEnter = [this] { TeeChartEnter(); };
  view->OnExit = [this] { TeeChartExit(); };
  // The chart takes drops by the grid's own rules. The mouse position plays no part, and the
  // answer stays false unless grGridDragOver turns it to true.
  view->OnDragOver = [this](int, int) {
    bool accept = false;
    grGridDragOver(TSDragObjectEx::Current(), accept);
    return accept;
  };
  view->OnDragDrop = [this](int, int) { grGridDragDrop(TSDragObjectEx::Current()); };
  FTeeChart->OnAfterDraw = [this](QPainter& APainter) { TeeChartAfterDraw(APainter); };
}

// ---- focus and the mouse ---------------------------------------------------------------------

void TSResponseSheetFrame::TeeChartEnter() {
  FrameActiveControl = TeeChart;
  // The dotted focus frame is painted in TeeChartAfterDraw only while the chart has the focus, so
  // gaining the focus needs a new paint to show it.
  if (TeeChart && TeeChart->isVisible()) TeeChart->repaint();
}

// Losing the focus also drops the picked part. The repaint comes after the clearing, so that the
// picture matches the empty selection and the focus frame goes.
void TSResponseSheetFrame::TeeChartExit() {
  if (FSelectorTool) FSelectorTool->Clear();
  if (TeeChart) TeeChart->repaint();
}

// An index of -1 stands for no hot point. TeeChartMouseDown drills into whatever point is hot, so
// a point must not stay hot after the mouse has left.
void TSResponseSheetFrame::TeeChartMouseLeave() {
  if (FTeeChart) FTeeChart->UpdateHotPoint(-1, -1);
}

// Finds the data point under the mouse and makes it the hot point. A left click relies on this
// result: TeeChartMouseDown does not search again, it drills into the point stored here.
void TSResponseSheetFrame::TeeChartMouseMove(int X, int Y) {
  TSChart* chart = SheetChart();
  const TSResponseSheet* sheet = ResponseSheet();
  if (!chart || !sheet || !FTeeChart || !TeeChart) return;
  TSTeeChart& C = *FTeeChart;
  const QPoint p(X, Y);
  // The legend wins over points lying beneath it. With the hot point cleared, a click there goes
  // on to SelectChartPart instead of drilling down.
  if (C.Legend.Visible && C.Legend.Rect.contains(p)) {
    C.UpdateHotPoint(-1, -1);
    TeeChart->repaint();
    TeeChart->unsetCursor();
    return;
  }
  int series = -1;
  int point = -1;
  // Null for charts without axes. The switch below tests it before using the label position, and
  // then goes on to the marks and the series.
  const TSDrawAxis* itemAxis = C.HasAxes() ? C.ChartAxes[Ord(TSAxisKind::akItem)] : nullptr;
  // An item label under the mouse: the label shown at that place, for the focused series.
  const auto tryItemLabels = [&](int APos) {
    int index = C.GetPointIndexByPos(APos, false);
    if (index < 0) return;
    // The focused point keeps its own index, and any other is first mapped by GetStepPointIndex.
    // The rectangle test afterwards rejects a mouse position beside the label's text.
    if (index != C.FocusedPointIndex) index = C.GetStepPointIndex(index);
    if (C.GetLabelRect(C.FocusedChartSeriesIndex, index, false, false, false).contains(p)) {
      // The rectangle was measured for the focused series, but an item label always reports series
      // 0.
      series = 0;
      point = index;
    }
  };
  // Returns true at the first mark hit, which keeps trySeries from running and replacing it. Where
  // marks overlap, the lower series index wins, then the lower point index.
  const auto tryMarks = [&] {
    if (!C.HasMarks()) return false;
    for (int k = 0; k < C.SeriesCount(); ++k) {
      const TSDrawSeries& s = C.Series(k);
      if (!C.IsChartSeriesShown(s) || !s.Marks.Visible) continue;
      for (int i = 0; i < s.Count(); ++i)
        if (C.GetMarkRect(s, i, true, false, false).contains(p)) {
          series = k;
          point = i;
          return true;
        }
    }
    return false;
  };
  // Sets series and point only for a hit on a shown series or its pointer. Otherwise both stay -1
  // and the mouse is over no point.
  const auto trySeries = [&] {
    const TSChartClickedPart part = C.CalcClickedPart(p);
    if ((part.Part == TSChartClickedPartStyle::cpSeries || part.Part == TSChartClickedPartStyle::cpSeriesPointer) &&
        part.ASeries && C.IsChartSeriesShown(*part.ASeries)) {
      series = C.IndexOfSeries(part.ASeries);
      point = part.PointIndex;
    }
  };
  switch (C.ChartKind()) {
    case TSChartKind::ckHorizontal:
      // The item labels of a horizontal chart lie left of PosLabels and are searched by Y. In a
      // vertical chart they lie below it and are searched by X.
      if (itemAxis && X < itemAxis->PosLabels)
        tryItemLabels(Y);
      else if (!tryMarks())
        trySeries();
      break;
    case TSChartKind::ckPies:
      if (!tryMarks()) trySeries();
      break;
    case TSChartKind::ckVertical:
      if (itemAxis && itemAxis->LabelsVisible && Y > itemAxis->PosLabels)
        tryItemLabels(X);
      else if (!tryMarks())
        trySeries();
      break;
  }
  // The point index has to be a row of the bottom level: with 5 rows, 0 to 4 pass and 5 is
  // dropped. Series and point are reset together, so a series never stays hot without a point.
  if (point < 0 || !sheet->BottomLevel || point >= sheet->BottomLevel->NotPackedRowCount()) series = point = -1;
  C.UpdateHotPoint(series, point);
  TeeChart->repaint();
  // The hand promises a drill-down, so a hot point alone is not enough: the chart must also allow
  // it.
  if (point >= 0 && chart->CanDrillDown())
    TeeChart->setCursor(Qt::PointingHandCursor);
  else
    TeeChart->unsetCursor();
}

// The right button picks a part and opens the way for the context menu, a double click starts text
// editing, and a single left click either drills into the hot point or picks a part and moves the
// focus.
void TSResponseSheetFrame::TeeChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, bool ADouble,
                                             int X, int Y) {
  Q_UNUSED(AShift);
  if (!FTeeChart || !FSelectorTool || !TeeChart) return;
  const QPoint p(X, Y);
  if (AButton == Qt::RightButton) {
    // The picking comes before the menus are linked, so that they meet the new selection. The
    // menus are linked even when nothing was picked.
    if (SelectChartPart(p)) {
      FSelectorTool->DrawHandles = true;
      TeeChart->repaint();
    }
    QueryPopupMenus().LinkResponseSheetChart(this);
    return;
  }
  if (AButton != Qt::LeftButton) return;
  if (ADouble) {
    // The edit mode is tested first, so outside it a double click does not run SelectChartPart and
    // leaves the selection alone.
    if (ViewFrame && ViewFrame->EditMode() && SelectChartPart(p)) BeginTeeChartEdit();
    return;
  }
  // A hot point takes the click entirely: neither the selection nor the focused point is changed
  // here.
  if (FTeeChart->HotPointIndex >= 0) {
    DrillDownToChartPoint(FTeeChart->HotChartSeriesIndex, FTeeChart->HotPointIndex);
    return;
  }
  if (!SelectChartPart(p)) return;
  // Only parts lying along the items move the focus. A click on the legend or on a mark picks that
  // part and leaves the focused point where it was.
  switch (FSelectorTool->Part.Part) {
    case TSChartClickedPartStyle::cpAxis:
    case TSChartClickedPartStyle::cpSeries:
    case TSChartClickedPartStyle::cpChartRect:
    case TSChartClickedPartStyle::cpSeriesPointer:
      // The focus goes to the item under the mouse, always on the first series.
      if (const int point = FTeeChart->GetPointIndexByPoint(p, false); point >= 0) FTeeChart->UpdateFocusedPoint(0, point);
      break;
    default: break;
  }
  TeeChart->repaint();
}

// ---- picking a chart part --------------------------------------------------------------------

bool TSResponseSheetFrame::SelectChartMarks(QPoint APoint) {
  TSChart* chart = SheetChart();
  const TSResponseSheet* sheet = ResponseSheet();
  // SelectChartPart has already tested FTeeChart and FSelectorTool, and another caller would have
  // to do the same. On a miss the selection is left untouched, so a series or axis picked earlier
  // by the caller stands.
  TSTeeChart& C = *FTeeChart;
  if (!chart || !C.HasMarks()) return false;
  const bool editing = ViewFrame && ViewFrame->EditMode();
  // Outside edit mode only the marks of a pie chart that labels its items by one column.
  if (!editing) {
    const TSLevel* bottom = sheet ? sheet->BottomLevel : nullptr;
    if (C.ChartKind() != TSChartKind::ckPies || !bottom || bottom->ChartLabelDisplayColumns.size() != 1) return false;
  }
  for (int k = 0; k < C.SeriesCount(); ++k) {
    TSDrawSeries& s = C.Series(k);
    if (!C.IsChartSeriesShown(s) || !s.Marks.Visible) continue;
    if (!editing) {
      const TSSeriesOption* option = s.Tag ? s.Tag->SeriesOption : nullptr;
      // Outside edit mode a mark can be picked only if its format can sort. A series without a
      // helper or an option is passed over.
      if (!option || !option->SeriesMarkFormat.CanSort()) continue;
    }
    for (int i = 0; i < s.Count(); ++i)
      if (C.GetMarkRect(s, i, true, false, false).contains(APoint)) {
        FSelectorTool->Part = {TSChartClickedPartStyle::cpSeriesMarks, i, &s, nullptr};
        FSelectorTool->PointIndex = i;
        return true;
      }
  }
  return false;
}

// Works from the most specific place to the least: the chart's legend, then what the selector tool
// finds, filtered by SelectorToolSelected, then series legend boxes, axis bands and marks. Returns
// whether anything is picked at the end, not whether the selection changed.
bool TSResponseSheetFrame::SelectChartPart(QPoint APoint) {
  TSChart* chart = SheetChart();
  if (!chart || !FTeeChart || !FSelectorTool) return false;
  TSTeeChart& C = *FTeeChart;
  TSSelectorTool& tool = *FSelectorTool;
  const bool editing = ViewFrame && ViewFrame->EditMode();
  // A pick is recorded in either of two fields: legend items and series legend boxes set only
  // ChartPartKind, the other parts set Part. Both must be looked at.
  const auto picked = [&tool] {
    return tool.Part.Part != TSChartClickedPartStyle::cpNone || tool.ChartPartKind != TSChartPartKind::cpkNone;
  };
  if (C.Legend.Visible && C.Legend.Rect.contains(APoint)) {
    // Outside edit mode a click in the legend leaves the selection as it was.
    if (!editing) return picked();
    // Clearing first keeps an earlier Part from surviving beside a legend item. The text of an
    // item picks that item, and any other spot in the legend picks the legend as a whole.
    tool.Clear();
    for (const auto& item : C.LegendLayouts[0].LegendItems)
      if (item && C.GetLegendItemTextRect(*item).contains(APoint)) {
        tool.ChartPartKind = TSChartPartKind::cpkLegendItem;
        // The tool only borrows the item, which the layout goes on owning. The pointer is good
        // only as long as the layout keeps that item.
        tool.LegendItem = item.get();
        return true;
      }
    tool.Part.Part = TSChartClickedPartStyle::cpLegend;
    return true;
  }
  tool.SelectPoint(APoint);
  // This has to run before the switch: a part that the rules refuse becomes empty here and so
  // takes the cpNone branch, where boxes, axes and marks get their turn.
  SelectorToolSelected();
  // A series' legend box, active or not, under the point.
  TSDrawSeries* annotated = nullptr;
  const TSDrawAnnotation* annotation = nullptr;
  for (int k = 0; k < C.SeriesCount() && !annotated; ++k) {
    TSChartSeriesHelper* helper = C.Series(k).Tag;
    if (helper && !helper->Hidden && helper->AnnotationTool.Bounds.contains(APoint)) {
      annotated = &C.Series(k);
      annotation = &helper->AnnotationTool;
    }
  }
  switch (tool.Part.Part) {
    case TSChartClickedPartStyle::cpNone:
      if (annotated) {
        tool.ChartPartKind = TSChartPartKind::cpkNone;
        tool.Annotation = nullptr;
        // An inactive box stands for its series, which is picked in any mode. An active box can be
        // picked only in edit mode, so outside it the result here is nothing.
        if (!annotation->Active) {
          tool.Part = {TSChartClickedPartStyle::cpSeries, -1, annotated, nullptr};
        } else if (editing) {
          tool.Annotation = const_cast<TSDrawAnnotation*>(annotation);
          tool.ChartPartKind = TSChartPartKind::cpkSeriesesLegend;
          // The box as a whole is already picked above, and a hit on the text of an item narrows
          // the pick to that item. Items without an active series are skipped.
          for (const auto& item : C.LegendLayouts[1].LegendItems)
            if (item && item->ChartSeries && item->ChartSeries->Active &&
                C.GetLegendItemTextRect(*item).contains(APoint)) {
              tool.ChartPartKind = TSChartPartKind::cpkLegendItem;
              tool.LegendItem = item.get();
              break;
            }
        }
        return picked();
      }
      if (C.HasAxes() && !C.ChartRect().contains(APoint)) {
        const QRect r = C.ChartRect();
        TSDrawAxis* axis = nullptr;
        // Each test looks at one coordinate only, and top and bottom come first. A point 10 pixels
        // above and 10 pixels left of the plot area therefore belongs to the top axis.
        if (InAxisBand(APoint.y(), r.top(), -1))
          axis = &C.TopAxis;
        else if (InAxisBand(APoint.y(), r.bottom(), 1))
          axis = &C.BottomAxis;
        else if (InAxisBand(APoint.x(), r.left(), -1))
          axis = &C.LeftAxis;
        else if (InAxisBand(APoint.x(), r.right(), 1))
          axis = &C.RightAxis;
        // An axis that is not shown is not picked.
        if (axis && axis->Visible && axis->Shown) tool.Part = {TSChartClickedPartStyle::cpAxis, -1, nullptr, axis};
      }
      // Runs after the axis bands on purpose: a mark reaching into a band replaces the axis just
      // picked, and a miss leaves the axis in place.
      SelectChartMarks(APoint);
      break;
    case TSChartClickedPartStyle::cpSeries:
    case TSChartClickedPartStyle::cpSeriesPointer:
      // A mark drawn over a series takes the pick from it. Without a mark at the point the series
      // stays picked.
      SelectChartMarks(APoint);
      break;
    // Only edit mode gets here, because SelectorToolSelected empties a cpChartRect part outside
    // it.
    case TSChartClickedPartStyle::cpChartRect: tool.Wall = C.GetChartWallByPoint(APoint); break;
    default: break;
  }
  return picked();
}

void TSResponseSheetFrame::SelectorToolSelected() {
  if (!FSelectorTool) return;
  TSChartClickedPart& part = FSelectorTool->Part;
  using enum TSChartClickedPartStyle;
  // The legend and the marks have rules of their own in SelectChartPart and SelectChartMarks, so
  // the selector's finding for them is dropped in both modes.
  if (part.Part == cpLegend || part.Part == cpSeriesMarks) part = {};
  const bool editing = ViewFrame && ViewFrame->EditMode();
  // Outside edit mode only an axis, a series or a series pointer may stay picked. The wall goes
  // together with the part, so that no wall remains from an earlier pick.
  if (!editing && part.Part != cpAxis && part.Part != cpSeries && part.Part != cpSeriesPointer) {
    part = {};
    FSelectorTool->Wall = nullptr;
  }
}

// ---- the keyboard ----------------------------------------------------------------------------

void TSResponseSheetFrame::ShowPieRowOfSeries(int AChartSeriesIndex) {
  // Pies fill the page row by row, and paging goes in whole pages. With 3 columns and 2 rows,
  // series 7 lies in row 2, so its page starts at row 2. If rows 0 and 1 are shown, the chart
  // moves there. The lower limit of 1 prevents a division by zero.
  const int columns = std::max(1, FTeeChart->PiesPageSize.width());
  const int rows = std::max(1, FTeeChart->PiesPageSize.height());
  const int start = rows * ((AChartSeriesIndex / columns) / rows);
  const int top = FTeeChart->PiesPageTopRowIndex;
  if (start >= top && start <= top + rows - 1) return;
  ShowTeeChartPage(start);
}

// Each key works on local copies of the focused series and point, brings the right page into view,
// and leaves the switch for the common UpdateFocusedPoint. A return of true means the key is used
// up, even where it changes nothing.
bool TSResponseSheetFrame::TeeChartKeyDown(int AKey, Qt::KeyboardModifiers AShift) {
  TSChart* chart = SheetChart();
  if (!chart || !FTeeChart) return false;
  TSTeeChart& C = *FTeeChart;
  int series = C.FocusedChartSeriesIndex;
  int point = C.FocusedPointIndex;
  const bool axes = C.HasAxes();
  const bool multiPage = C.MultiPage();
  const int count = C.PointCount;
  const int page = std::max(1, GetPageSize());
  // The first item of the last full page: 25 points with 10 to a page give 15, and 6 points give
  // 0.
  const int lastPage = std::max(0, count - page);
  switch (AKey) {
    case Qt::Key_Tab: {
      const int step = AShift.testFlag(Qt::ShiftModifier) ? -1 : 1;
      int next = point;
      // The call may also change the point through next. Getting the same series back means there
      // is none further in that direction, so the keyboard focus moves on to the next control.
      const int nextSeries = C.GetNextFocusedChartSeriesIndex(series, step, next);
      if (nextSeries == series) {
        // Among the grid panel's controls: the chart's room holds only the chart.
        FocusNextControl(TeeChart, step > 0, true, pnlGrid);
        return true;
      }
      if (multiPage && !axes) ShowPieRowOfSeries(nextSeries);
      series = nextSeries;
      point = next;
      break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: DrillDownToChartPoint(series, point); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int direction = AKey == Qt::Key_PageUp ? -1 : 1;
      if (!axes) {
        if (!multiPage) return true;
        // Paging through pies moves the focus by a page of series. With 3 by 2 pies and 20 series,
        // Page Down from series 16 aims at 22 and stops at 19.
        const int pies = std::max(1, C.PiesPageSize.width() * C.PiesPageSize.height());
        series = std::clamp(series + direction * pies, 0, std::max(0, C.SeriesCount() - 1));
        ShowPieRowOfSeries(series);
      } else if (multiPage) {
        // The page stops at its limits while the focus moves by a full page. With 25 points, 10 to
        // a page and the page at 10, Page Down shows 15 to 24 and takes point 12 to 22.
        ShowTeeChartPage(std::clamp(sbVertical->value() + direction * page, 0, lastPage));
        point += direction * page;
      } else {
        point = direction < 0 ? 0 : count - 1;
      }
      break;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
      if (!axes) return true;
      if (multiPage) ShowTeeChartPage(AKey == Qt::Key_Home ? 0 : lastPage);
      // Without any points End yields -1, the value for no focused point.
      point = AKey == Qt::Key_Home ? 0 : count - 1;
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
      const int direction = AKey == Qt::Key_Left || AKey == Qt::Key_Up ? -1 : 1;
      if (axes && multiPage && count > 0) {
        // The item the focus goes to comes into the page first.
        const int item = std::clamp(point + direction, 0, count - 1);
        const int first = GetTopRowIndex();
        // Scrolls only as far as needed. With items 10 to 19 shown, going to item 20 starts the
        // page at 11, so the new item is the last one visible.
        if (item < first)
          ShowTeeChartPage(std::clamp(item, 0, lastPage));
        else if (item > first + page - 1)
          ShowTeeChartPage(std::clamp(item - page + 1, 0, lastPage));
      }
      // The item computed above serves only the scrolling. The index that really gets the focus
      // comes from this call, for pies as well.
      point = C.GetNextFocusedPointIndex(series, point, direction);
      break;
    }
    default: return false;
  }
  C.UpdateFocusedPoint(series, point);
  // A room smaller than the chart scrolls the focused item's label into view.
  if (FTeeChartRoom) {
    const QRect label = C.GetLabelRect(C.FocusedChartSeriesIndex, C.FocusedPointIndex, false, false, false);
    // The margins are counted from the label's centre, so half its size plus one covers all of it:
    // a label 41 pixels wide asks for 21 on each side. An empty rectangle means there is nothing
    // to scroll to.
    if (!label.isEmpty())
      FTeeChartRoom->ensureVisible(label.center().x(), label.center().y(), label.width() / 2 + 1, label.height() / 2 + 1);
  }
  return true;
}

// ---- drawn over the chart --------------------------------------------------------------------

void TSResponseSheetFrame::TeeChartAfterDraw(QPainter& APainter) {
  TSChart* chart = SheetChart();
  if (!chart || !FTeeChart) return;
  TSTeeChart& C = *FTeeChart;
  chart->TeeChartAfterDraw(C, APainter);
  // While the chart is still calculating, its layout is not used: no title areas are stored and no
  // scroll bars are placed.
  if (C.States.Contains(TSTeeChartState::tcsCalculating)) return;
  // The clickable area of each axis title, measured once per layout.
  if (C.HasAxes())
    for (int i = 0; i < chart->Axes.Count(); ++i) {
      const auto* axis = static_cast<const TSAxis*>(chart->Axes[i]);
      TSDrawAxis* drawAxis = C.ChartAxes[std::size_t(Ord(axis->Kind()))];
      QRect& rect = C.AxisHeaderRects[std::size_t(Ord(axis->Kind()))];
      // A rectangle that is not empty counts as measured. Whatever changes the layout has to empty
      // it, or the old area stays in use.
      if (!drawAxis || !drawAxis->TitleVisible || !rect.isEmpty()) continue;
      const QSize size = C.GetMultiLineTextSize(drawAxis->TitleFont, AxisTitleText(*drawAxis), 0);
      const int middle = (drawAxis->IStartPos + drawAxis->IEndPos) / 2 + drawAxis->DepthShift;
      const int half = (size.width() + 1) / 2;
      const bool otherSide = drawAxis->Side == TSAxisSide::asTop || drawAxis->Side == TSAxisSide::asRight;
      // Titles of top and left axes end at PosTitle, those of bottom and right axes start there.
      // With a text height of 15, a top axis at 30 gives 15 and a bottom axis at 300 gives 300.
      const int from = drawAxis->Horizontal() == otherSide ? drawAxis->PosTitle - size.height() : drawAxis->PosTitle;
      // On a vertical axis the title runs along the axis, so the text's height becomes the width
      // of the area. Rounding half upwards makes an odd width one pixel wider rather than cutting
      // it.
      rect = drawAxis->Horizontal() ? QRect(middle - half, from, 2 * half, size.height())
                                    : QRect(from, middle - half, size.height(), 2 * half);
      drawAxis->TitleRect = rect;
    }
  // The legend's scroll bars, inside its margins.
  if (FLegendVerticalScrollBar && FLegendHorizontalScrollBar) {
    const TSLegendLayout& layout = C.LegendLayouts[0];
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FLegendVerticalScrollBar);
    const int h = w;
    const QRect legend = C.Legend.Rect;
    const bool vertical = C.Legend.Visible && layout.ShowVerticalScrollBar;
    const bool horizontal = C.Legend.Visible && layout.ShowHorizontalScrollBar;
    const QMargins m = C.Legend.Visible ? QMargins(1, 1, 1, 1) : QMargins();
    const auto place = [](QScrollBar* ABar, bool AShow, int AMax, int APosition, const QRect& ARect) {
      if (!AShow) {
        ABar->hide();
        return;
      }
      // Setting the range and the value would otherwise emit valueChanged, and a connected slot
      // would run in the middle of the paint.
      const QSignalBlocker blocker(ABar);
      ABar->setRange(0, std::max(0, AMax));
      ABar->setPageStep(1);
      ABar->setValue(APosition);
      ABar->setGeometry(ARect);
      ABar->show();
      // Never repaint(): this runs inside the chart's own paint, and a main window that
      // flushes the repaint would draw the chart again, without end.
      ABar->update();
    };
    // QRect::right() is the last pixel inside, hence the added 1. A legend from 100 to 179 with a
    // bar 16 wide puts the bar at 163 to 178, leaving one pixel of margin. When both bars show,
    // each is shortened by the other's thickness and the corner stays free.
    place(FLegendVerticalScrollBar, vertical, layout.RowCount - 1, layout.PageRowIndex,
          QRect(legend.right() + 1 - w - m.right(), legend.top() + m.top(), w,
                legend.height() - m.top() - m.bottom() - (horizontal ? h : 0)));
    place(FLegendHorizontalScrollBar, horizontal, layout.ColCount - 1, layout.PageColIndex,
          QRect(legend.left() + m.left(), legend.bottom() + 1 - h - m.bottom(),
                legend.width() - m.left() - m.right() - (vertical ? w : 0), h));
  }
  // The focused point's label: the search hit in the selection colours, and the focus frame.
  if (C.FocusedPointIndex >= 0 && !C.States.Contains(TSTeeChartState::tcsExporting)) {
    const QRect label = C.GetLabelRect(C.FocusedChartSeriesIndex, C.FocusedPointIndex, false, false, false);
    if (!label.isEmpty()) {
      const TSDrawAxis* itemAxis = C.HasAxes() ? C.ChartAxes[Ord(TSAxisKind::akItem)] : nullptr;
      // The rectangle is that of the focused point, but the text comes from the search index, so
      // the search has to keep the focus on its hit. Pies have no item axis and get only the focus
      // frame.
      if (itemAxis && C.SearchPointIndex() >= 0 && C.SearchPointIndex() < itemAxis->Items.size()) {
        APainter.fillRect(label, ColorToQColor(C.SelectionColor));
        APainter.setPen(ColorToQColor(C.SelectionTextColor));
        APainter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, itemAxis->Items[C.SearchPointIndex()].Text);
      }
      if (TeeChart && TeeChart->hasFocus()) {
        APainter.setPen(QPen(TeeChart->palette().color(QPalette::WindowText), 1, Qt::DotLine));
        APainter.setBrush(Qt::NoBrush);
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so taking
        // one off each keeps the frame inside the label.
        APainter.drawRect(label.adjusted(0, 0, -1, -1));
      }
    }
  }
  C.RestoreClipRect(APainter);
}
