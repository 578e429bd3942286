// The chart's context menus: a series (sort, position, hide, its look and format), an axis
// (sort, display format, item paging, scale) and any other part (hide, rename, look and
// format), chosen by the part the frame's selector tool picked under the mouse.
#include <QMenu>

#include <algorithm>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/charttools.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "designer/querypopupmenus.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/chartparts.h"
#include "formats/seriesoption.h"
#include "formats/sheetoptions.h"
#include "gui/menus.h"
#include "query/column.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/series.h"

namespace {

// The title kind of a clicked title part.
TSChartTitleKind ClickedTitleKind(TSChartClickedPartStyle APart) {
  // The default branch also serves cpTitle. The one caller in this file passes just the four title
  // and foot parts, so a new title part needs its own case here or it would edit the main title.
  switch (APart) {
    case TSChartClickedPartStyle::cpSubTitle: return TSChartTitleKind::ctkSubTitle;
    case TSChartClickedPartStyle::cpFoot: return TSChartTitleKind::ctkFooter;
    case TSChartClickedPartStyle::cpSubFoot: return TSChartTitleKind::ctkSubFooter;
    default: return TSChartTitleKind::ctkTitle;
  }
}

// Opens the format (AFormat) or look dialog of the part the selector tool picked, on that
// part: the modal result, Cancel where the part has no such dialog.
int OpenChartPartDialog(TSResponseSheetFrame& AFrame, const TSSelectorTool& ATool, bool AFormat) {
  using P = TSChartClickedPartStyle;
  TSChart* chart = AFrame.SheetChart();
  // The selector tool can still hold a part while the sheet has no chart. Stopping here matters
  // because the legend lambda below indexes chart->Legends.
  if (!chart) return TSModalResult::mrCancel;
  const auto legend = [&](TSLegendKind AKind) {
    // Legends is indexed by the ordinal of the legend kind, so the order of TSLegendKind and the
    // array must agree.
    return AFrame.OpenLegendForm(&chart->Legends[std::size_t(Ord(AKind))],
                                 AFormat ? QStringLiteral("TfrmLegendFormat") : QStringLiteral("TfrmLegendStyle"));
  };
  const auto chartWhole = [&] { return AFormat ? AFrame.OpenChartFormatForm() : AFrame.OpenChartPanelStyleForm(); };
  switch (ATool.Part.Part) {
    case P::cpNone:
      // cpNone is not necessarily an empty pick: ChartPartKind tells a legend item and the legend
      // of the series apart from the bare chart. A legend item has a look but no format, so asking
      // for its format, or having no item at hand, ends in Cancel.
      if (ATool.ChartPartKind == TSChartPartKind::cpkLegendItem)
        return !AFormat && ATool.LegendItem ? AFrame.OpenLegendItemStyleForm(*ATool.LegendItem)
                                            : int(TSModalResult::mrCancel);
      if (ATool.ChartPartKind == TSChartPartKind::cpkSeriesesLegend) return legend(TSLegendKind::lkSerieses);
      return chartWhole();
    case P::cpLegend: return legend(TSLegendKind::lkChart);
    case P::cpAxis: {
      TSAxis* axis = AFrame.SelectedAxis();
      // An axis has one look form, but its format form depends on its kind: a non-item axis takes
      // the scale form, while an item axis, and also a missing axis, takes the item form.
      if (!AFormat) return AFrame.OpenAxisForm(axis, QStringLiteral("TfrmAxisStyle"));
      return AFrame.OpenAxisForm(axis, axis && axis->Kind() != TSAxisKind::akItem ? QStringLiteral("TfrmScaleAxisFormat")
                                                                                 : QStringLiteral("TfrmItemAxisFormat"));
    }
    case P::cpSeries:
    case P::cpSeriesPointer:
      return AFormat ? AFrame.OpenSeriesFormatForm(AFrame.SelectedSeries())
                     : AFrame.OpenSeriesStyleForm(AFrame.SelectedSeries());
    case P::cpChartRect:
      // A wall has a look of its own but no format. A format request on the chart area, or a look
      // request where the tool holds no wall, therefore goes to the dialogs of the whole chart.
      if (AFormat || !ATool.Wall) return chartWhole();
      return AFrame.OpenWallStyleForm(ATool.Wall);
    case P::cpSeriesMarks:
      return AFrame.OpenSeriesForm(AFrame.SelectedSeries(), AFormat ? QStringLiteral("TfrmSeriesMarkFormat")
                                                                    : QStringLiteral("TfrmSeriesMarkStyle"));
    case P::cpAxisTitle:
      return AFormat ? int(TSModalResult::mrCancel)
                     : AFrame.OpenAxisForm(AFrame.SelectedAxis(), QStringLiteral("TfrmAxisHeaderStyle"));
    case P::cpTitle:
    case P::cpSubTitle:
    case P::cpFoot:
    case P::cpSubFoot:
      return AFrame.OpenChartTitleForm(ClickedTitleKind(ATool.Part.Part), AFormat
                                                                            ? QStringLiteral("TfrmChartTitleFormat")
                                                                            : QStringLiteral("TfrmChartTitleStyle"));
  }
  // Reached by part styles that have no case above; Cancel tells the caller that nothing was
  // opened.
  return TSModalResult::mrCancel;
}

// The single chart label column of the bottom level, when there is exactly one.
TSDisplayColumn* SingleChartLabelColumn(const TSLevel* ALevel) {
  // With no label column, or with two or more, there is no single column a sort could mean. The
  // null result leaves FColumn unset in LinkResponseSheetChart, which then hides the sort items.
  return ALevel && ALevel->ChartLabelDisplayColumns.size() == 1 ? ALevel->ChartLabelDisplayColumns.front() : nullptr;
}

}  // namespace

// Must run after CreateGridMenus, because the menus built here take in mniSortAscending,
// mniSortDescending and mniDisplayFormat, which are created there. A QAction added to several
// menus has one state, so each popup has to set its visibility, tick and enabling afresh.
void TfrmQueryPopupMenus::CreateChartMenus() {
  // One pair of actions serves the series, part and axis menus and is connected once.
  // ChartPartDialog finds the dialog from the picked part, not from the menu the click came from.
  mniChartPartStyle = new QAction(QStringLiteral("&Aspetto..."), this);
  mniChartPartFormat = new QAction(QStringLiteral("&Formato..."), this);
  connect(mniChartPartStyle, &QAction::triggered, this, [this] { ChartPartDialog(false); });
  connect(mniChartPartFormat, &QAction::triggered, this, [this] { ChartPartDialog(true); });

  pmSeries = new QMenu(this);
  pmSeries->addAction(mniSortAscending);
  pmSeries->addAction(mniSortDescending);
  pmSeries->addSeparator();
  mnuSeriesPosition = pmSeries->addMenu(QStringLiteral("Posi&zione"));
  mniSeriesFirst = AddMenuItem(mnuSeriesPosition, QStringLiteral("Prima"));
  mniSeriesPrevious = AddMenuItem(mnuSeriesPosition, QStringLiteral("Precedente"));
  mniSeriesNext = AddMenuItem(mnuSeriesPosition, QStringLiteral("Successiva"));
  mniSeriesLast = AddMenuItem(mnuSeriesPosition, QStringLiteral("Ultima"));
  int where = 0;
  // The loop order defines the codes that MoveSeries understands: 0 first, 1 previous, 2 next, 3
  // last. The lambda captures the number by value, so the increment that follows does not reach
  // handlers already connected.
  for (QAction* item : {mniSeriesFirst, mniSeriesPrevious, mniSeriesNext, mniSeriesLast}) {
    connect(item, &QAction::triggered, this, [this, where] { MoveSeries(where); });
    ++where;
  }
  mniHideSeries = AddMenuItem(pmSeries, QStringLiteral("&Nascondi"));
  // CurrentSeries() is called at the click, not when the menu is built. The item belongs to no
  // built sub-menu, so ToggleSeries skips the refresh of sibling ticks.
  connect(mniHideSeries, &QAction::triggered, this, [this] { ToggleSeries(mniHideSeries, CurrentSeries()); });
  pmSeries->addSeparator();
  pmSeries->addAction(mniChartPartStyle);
  pmSeries->addAction(mniChartPartFormat);

  pmChartPart = new QMenu(this);
  pmChartPart->addAction(mniSortAscending);
  pmChartPart->addAction(mniSortDescending);
  pmChartPart->addSeparator();
  mniHideChartPart = AddMenuItem(pmChartPart, QStringLiteral("&Nascondi"));
  mniRenameChartPart = AddMenuItem(pmChartPart, QStringLiteral("&Imposta testo..."));
  pmChartPart->addSeparator();
  pmChartPart->addAction(mniChartPartStyle);
  pmChartPart->addAction(mniChartPartFormat);
  connect(mniHideChartPart, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame) FResponseSheetFrame->HideChartPart();
  });
  connect(mniRenameChartPart, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame) FResponseSheetFrame->BeginTeeChartEdit();
  });

  pmAxis = new QMenu(this);
  pmAxis->addAction(mniSortAscending);
  pmAxis->addAction(mniSortDescending);
  pmAxis->addSeparator();
  pmAxis->addAction(mniDisplayFormat);
  mniChartPaging = AddMenuItem(pmAxis, QStringLiteral("Disposizione &item..."));
  mniAxisScale = AddMenuItem(pmAxis, QStringLiteral("&Scala..."));
  pmAxis->addSeparator();
  pmAxis->addAction(mniChartPartStyle);
  pmAxis->addAction(mniChartPartFormat);
  connect(mniChartPaging, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame) FResponseSheetFrame->OpenChartPagingForm();
  });
  connect(mniAxisScale, &QAction::triggered, this, [this] {
    TSResponseSheetFrame* frame = FResponseSheetFrame;
    if (!frame) return;
    frame->OpenAxisForm(frame->SelectedAxis(), QStringLiteral("TfrmAxisScale"));
    // The member is tested again after the dialog, since the link may have been dropped while it
    // was open; the local pointer is used once that test has passed.
    if (FResponseSheetFrame && frame->SelectorTool()) frame->SelectorTool()->Clear();
  });
}

// Fills the context for a click on the chart and shows the fitting menu. The order counts: the
// link comes first, then the picked part sets column, series and pivot index, and then the Prepare
// methods read them.
void TfrmQueryPopupMenus::LinkResponseSheetChart(TSResponseSheetFrame* AResponseSheetFrame) {
  if (!AResponseSheetFrame) {
    ClearLinks();
    return;
  }
  // Starts from a cleared context and sets FResponseSheet, FEditMode and FLocaleId, which the
  // lines below depend on.
  StartSheetLink(AResponseSheetFrame);
  // Sorting from the chart acts on the bottom level, so PrepareSortItems and SortClick look there
  // for the sort options.
  FLevel = FResponseSheet ? FResponseSheet->BottomLevel : nullptr;
  const TSSelectorTool* tool = AResponseSheetFrame->SelectorTool();
  if (!tool || !FResponseSheet) return;

  const bool format = AResponseSheetFrame->CanEditChartFormat();
  // In these calls the second argument carries the permission of the frame and the third says
  // whether the item applies to the picked part in edit mode.
  SetBarItemEnabled(mniChartPartStyle, AResponseSheetFrame->CanEditChartLook(), FEditMode && tool->CanEditLook());
  SetBarItemEnabled(mniChartPartFormat, format, FEditMode && tool->CanEditFormat());
  SetBarItemEnabled(mniRenameChartPart, format, FEditMode && tool->CanRename());
  SetBarItemEnabled(mniHideChartPart, format, FEditMode && tool->CanHide());

  // Titles, legends, series marks and the bare chart keep this menu; an axis or a series replaces
  // it below.
  QMenu* menu = pmChartPart;
  using P = TSChartClickedPartStyle;
  switch (tool->Part.Part) {
    case P::cpAxis: {
      const TSAxis* axis = AResponseSheetFrame->SelectedAxis();
      // Paging belongs to an item axis and the scale to the other kinds. With no selected axis
      // both items are hidden.
      const bool item = axis && axis->Kind() == TSAxisKind::akItem;
      mniChartPaging->setVisible(item);
      mniAxisScale->setVisible(axis && !item);
      if (item) FColumn = SingleChartLabelColumn(FLevel);
      FPivotIndex = 0;
      menu = pmAxis;
      break;
    }
    case P::cpSeries:
    case P::cpSeriesPointer: {
      FSeries = AResponseSheetFrame->SelectedSeries();
      // The key is taken while the series is at hand, so that it can be looked up in the sheet
      // again after a rebuild has replaced the object.
      if (FSeries) FSeriesKey = TSSheetObjectKey::Of(*FSeries);
      FColumn = FSeries ? FSeries->DisplayColumn : nullptr;
      FPivotIndex = 0;
      if (FSeries && FResponseSheet->SheetModes.Contains(TSSheetMode::smPivot)) {
        // The clicked chart series among those of the series.
        const TSTeeChart* tee = AResponseSheetFrame->TeeChartControl();
        // In pivot mode one series of the sheet can stand for several drawn ones, and the index
        // says which was clicked, so that the sort applies to that pivot column. A negative answer
        // from the lookup is raised to 0.
        if (tee) FPivotIndex = std::max(0, GetChartSeriesIndex(*FSeries, *tee, tool->Part.ASeries));
      }
      menu = pmSeries;
      break;
    }
    case P::cpSeriesMarks: {
      FSeries = AResponseSheetFrame->SelectedSeries();
      if (FSeries) FSeriesKey = TSSheetObjectKey::Of(*FSeries);
      TSDisplayColumn* label = SingleChartLabelColumn(FLevel);
      // The marks offer sorting just when there is a single label column and the mark format of
      // the series allows it; otherwise FColumn is not set here.
      if (label && FSeries && FSeries->SeriesOption && FSeries->SeriesOption->SeriesMarkFormat.CanSort()) FColumn = label;
      FPivotIndex = 0;
      break;
    }
    default: break;
  }
  FCurrentMenu = menu;
  // Needs FLevel, FColumn and FPivotIndex as the switch left them, since it ticks the order stored
  // for exactly that combination.
  PrepareSortItems();
  for (QAction* item : {mniSortAscending, mniSortDescending}) item->setVisible(FColumn != nullptr);
  // Comes after the general rule for the sort items because it narrows it: a series must also be a
  // data series to be sorted.
  if (menu == pmSeries) PrepareSeriesMenu();
  if (menu == pmAxis) PrepareAxisMenu();
  Menus().PopupBarMenu(AResponseSheetFrame->TeeChart, menu);
}

void TfrmQueryPopupMenus::PrepareSeriesMenu() {
  TSSeries* series = FSeries;
  const TSProtectedObject* chart = FResponseSheet ? FResponseSheet->Chart.get() : nullptr;
  // One test governs both hiding and moving: a series that cannot be hidden gets no position
  // sub-menu either. The protections differ, though, with the chart format guarding the position
  // and the series protection guarding the hide item.
  const bool canHide = series && CanHideSeries(*series);
  for (QAction* item : {mniSortAscending, mniSortDescending})
    item->setVisible(series && series->Kind == TSSeriesKind::skData && FColumn);
  SetBarItemEnabled(mnuSeriesPosition->menuAction(),
                    canHide && chart && !chart->IsProtected(TSProtectionKind::prkChartFormat), FEditMode && canHide);
  SetBarItemEnabled(mniHideSeries, canHide && chart && !chart->IsProtected(TSProtectionKind::prkChartSerieses), true);

  // The position captions follow the axis the series is drawn on.
  const TSAxis* axis = series ? SeriesAxis(*series) : nullptr;
  QStringList captions{QStringLiteral("Prima"), QStringLiteral("Precedente"), QStringLiteral("Successiva"),
                       QStringLiteral("Ultima")};
  // On an item axis the order of the series is depth, so the captions speak of back and front. On
  // another axis they speak of bottom and top, and without an axis the neutral first and last
  // remain.
  if (axis && axis->Kind() == TSAxisKind::akItem)
    captions = {QStringLiteral("In fondo"), QStringLiteral("Dietro"), QStringLiteral("Davanti"),
                QStringLiteral("In primo piano")};
  else if (axis)
    captions = {QStringLiteral("In fondo"), QStringLiteral("Giù"), QStringLiteral("Su"), QStringLiteral("In cima")};
  // Accelerators are assigned to the final captions. The list must keep four entries in the order
  // of the items below, as the loop pairs them by index.
  captions = AssignAcceleratorCaptions(captions, int(FLocaleId));
  const QList<QAction*> items{mniSeriesFirst, mniSeriesPrevious, mniSeriesNext, mniSeriesLast};
  for (int i = 0; i < items.size(); ++i) items[i]->setText(captions[i]);
  const TSChart* sheetChart = FResponseSheetFrame ? FResponseSheetFrame->SheetChart() : nullptr;
  // An index of -1, for a series missing from the visible list, disables the four moves. With
  // three visible series, index 0 leaves next and last enabled, index 2 leaves first and previous,
  // and index 1 leaves them all.
  const int index = sheetChart && series ? sheetChart->VisibleSeriesOptions.IndexOf(AcquireSeriesOption(*series)) : -1;
  const int count = sheetChart ? sheetChart->VisibleSeriesOptions.Count() : 0;
  mniSeriesFirst->setEnabled(index > 0);
  mniSeriesPrevious->setEnabled(index > 0);
  mniSeriesNext->setEnabled(index >= 0 && index < count - 1);
  mniSeriesLast->setEnabled(index >= 0 && index < count - 1);
}

void TfrmQueryPopupMenus::PrepareAxisMenu() {
  mniDisplayFormat->setVisible(FColumn && FColumn->IsDisplayColumn());
  // The action is shared with the section menu, which may have left it disabled under protection,
  // so the enabled state is set again.
  mniDisplayFormat->setEnabled(true);
}

// AWhere uses the codes given in CreateChartMenus. With four visible series and the current one at
// index 1, codes 0 and 1 both lead to 0, code 2 to 2 and code 3 to 3.
void TfrmQueryPopupMenus::MoveSeries(int AWhere) {
  TSResponseSheetFrame* frame = FResponseSheetFrame;
  TSChart* chart = frame ? frame->SheetChart() : nullptr;
  TSSeries* series = CurrentSeries();
  if (!chart || !series) return;
  TSSeriesOption* option = AcquireSeriesOption(*series);
  const int index = chart->VisibleSeriesOptions.IndexOf(option);
  const int count = chart->VisibleSeriesOptions.Count();
  if (index < 0) return;
  const int target = AWhere == 0 ? 0 : AWhere == 1 ? index - 1 : AWhere == 2 ? index + 1 : count - 1;
  // Repeats the limits of the menu for a list that may have changed since the popup: index 0 with
  // code 1 gives -1 and leaves without marking the frame changed.
  if (target < 0 || target >= count || target == index) return;
  // A non-owning copy, so the options survive the end of this list, and the chart's own list stays
  // untouched until the complete new order is handed over.
  TSList order(false);
  for (int i = 0; i < count; ++i) order.Add(chart->VisibleSeriesOptions[i]);
  order.Move(index, target);
  chart->UpdateVisibleSeriesOptionsOrder(order);
  // The new order is stored even when there is no chart control; the drawn series are updated just
  // when one exists.
  if (TSTeeChart* tee = frame->TeeChartControl()) chart->UpdateChartSerieses(*tee);
  frame->FrameChanged();
  frame->UpdateView();
}

void TfrmQueryPopupMenus::ChartPartDialog(bool AFormat) {
  TSResponseSheetFrame* frame = FResponseSheetFrame;
  TSSelectorTool* tool = frame ? frame->SelectorTool() : nullptr;
  if (!tool) return;
  OpenChartPartDialog(*frame, *tool, AFormat);
  // The picked part is forgotten, also when the dialog failed.
  if (FResponseSheetFrame && frame->SelectorTool()) frame->SelectorTool()->Clear();
}
