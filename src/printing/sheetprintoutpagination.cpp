// Pagination of a sheet printout: page columns, then the measuring walk over the row layers.
#include "printing/sheetprintoutpagination.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>

#include "data/datablock.h"
#include "formats/sheetcustomization.h"
#include "foundation/messages.h"
#include "printing/sheetprintoutrows.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/band.h"
#include "query/display.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"

namespace {

using PaginationOpt = TSLayerSheetPrintoutFormatOption;
constexpr int AllPaginationLayers = std::numeric_limits<int>::max();
// The order matters: header rows are collected, and so stacked down the page, in this sequence.
constexpr std::array<TSGridRowKind, 3> PaginationHeaderKinds{
    TSGridRowKind::grkSectionHeader, TSGridRowKind::grkSliceHeader, TSGridRowKind::grkColumnHeader};
// The pivot header shares the pending arrays with the other kinds but has its own height method,
// so it is left out of the list above.
constexpr std::size_t PivotHeaderIndex = std::size_t(TSGridRowKind::grkPivot);

std::size_t HeaderIndex(TSGridRowKind AKind) { return std::size_t(AKind); }

}  // namespace

TSSheetPrintoutPagination::TSSheetPrintoutPagination(TSSheetPrintout& ASheetPrintout)
    : P(ASheetPrintout), FPageHeight(ASheetPrintout.PrintArea.Height) {}

// ---- page columns

void TSSheetPrintoutPagination::AddPageTab(int AX) {
  // A tab is the left edge of a new page column and closes the one before it. Only a closed column
  // has a width to compare, hence the test on the size below.
  ++P.FPageSetSize;
  P.FPageSetTabs.push_back(AX);
  FTabStart = AX;
  if (P.FPageSetSize > 0)
    P.FMaxContentWidth = qMax(P.FMaxContentWidth, P.GetPageContentWidth(P.FPageSetSize - 1));
  else
    P.FMaxContentWidth = AX;
}

void TSSheetPrintoutPagination::AbortTooWide() {
  // The code is stored before the throw, so it is still there when the exception has unwound the
  // run.
  AbortCode = 9542;
  ShowEventMessage(9542, {}, false);
  throw EAbort();
}

void TSSheetPrintoutPagination::PlacePageTab(int ALeft, int AWidth, bool AKeep, bool AAbortIfTooWide) {
  // A kept span wider than the room beside the item band fits no page column. Either the run
  // aborts, or nothing is placed and the caller goes on with the smaller spans inside it.
  if (AKeep && AWidth > P.PrintArea.Width - P.ItemsOffset) {
    if (AAbortIfTooWide) AbortTooWide();
    return;
  }
  const int right = ALeft + AWidth;
  // With print width 1000 and ItemsOffset 200, a span at 900 of width 150 ends at 1050 and opens a
  // column at 900. That column then reaches to 900 + 1000 - 200 = 1700, since the repeated item
  // band takes 200 of it.
  if (right > FTabStart + P.PrintArea.Width - FTabOffset) {
    FTabOffset = P.ItemsOffset;
    AddPageTab(ALeft);
  }
  FWidestRight = qMax(FWidestRight, right);
}

void TSSheetPrintoutPagination::PlacePageColumns() {
  TSSheet& sheet = *P.Sheet;
  FTabOffset = 0;
  // The title counts as content, so the closing tab lies at its right edge or beyond even when the
  // columns are narrower.
  FWidestRight = P.TitleWidth;
  TSSection* items = sheet.ItemsSection();
  // A sheet without levels has no item layer to place; it prints like one without rows.
  const auto hasLayer = [&sheet](int ALayerId) { return ALayerId >= 0 && std::size_t(ALayerId) < sheet.Layers.size(); };
  const auto placeItemLayer = [&](int ALayerId) {
    if (!hasLayer(ALayerId)) return;
    const TSLayer& layer = *sheet.Layers[std::size_t(ALayerId)];
    if (P.LayerHas(ALayerId, PaginationOpt::lhspfoPrintRowNumbers)) PlacePageTab(layer.PrintoutLeft, layer.PrintoutWidth, false, false);
    if (!items) return;
    const int levelId = layer.RightLevel()->Id;
    for (const auto& group : items->SliceGroups) {
      if (!group->Visible || !group->RightSlice) continue;
      if (TSSliceSector* sector = group->RightSlice->Sector(levelId))
        PlacePageTab(sector->GetPrintoutLeft(), sector->GetPrintoutWidth(), false, false);
    }
  };
  for (int id = P.RootRowLayerId; id <= P.HeadLayerId; ++id) placeItemLayer(id);
  // Starts past the head layers, so no layer is placed twice. Without head layers the first loop
  // is empty and this one begins at the root.
  for (int id = qMax(P.RootRowLayerId, P.HeadLayerId + 1); id <= P.BodyLayerId; ++id) placeItemLayer(id);

  const int bodyLevelId = hasLayer(P.BodyLayerId) ? sheet.Layers[std::size_t(P.BodyLayerId)]->RightLevel()->Id : -1;
  for (std::size_t b = 1; b < sheet.Bands.size(); ++b) {
    TSBand& band = *sheet.Bands[b];
    if (!band.GetVisible()) continue;
    const int w = band.GetPrintoutWidth() + P.BandSeparatorWidth;
    for (int m = 0; m < band.PivotCount; ++m) {
      const int o = w * m;
      // The whole repetition is tried first. If it fits one page column, a tab falls at most at
      // its left edge and the spans inside it add none; if it is too wide, the sections below are
      // placed one by one.
      if (P.KeepPivotItemOnPage && (band.Kind == TSBandKind::bkData || band.Kind == TSBandKind::bkTotal))
        PlacePageTab(band.GetPrintoutLeft() + o, w, true, false);
      for (const auto& section : band.Sections) {
        if (!section->GetVisible()) continue;
        if (section->SliceGroups.empty()) {
          PlacePageTab(section->GetPrintoutLeft() + o, section->GetPrintoutWidth(), true, true);
          continue;
        }
        // A kept item (a month with its measures, say) goes whole to the next page column
        // when it fits one, also where the repetition is wider than a page column.
        if (P.KeepPivotItemOnPage && (band.Kind == TSBandKind::bkData || band.Kind == TSBandKind::bkTotal)) {
          // The extremes let the first sector set both edges. Without a visible sector left stays
          // above right and nothing is placed.
          int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
          for (const auto& group : section->SliceGroups) {
            if (!group->Visible || !group->RightSlice) continue;
            if (TSSliceSector* sector = group->RightSlice->Sector(bodyLevelId)) {
              left = qMin(left, sector->GetPrintoutLeft());
              right = qMax(right, sector->GetPrintoutLeft() + sector->GetPrintoutWidth());
            }
          }
          if (left < right) PlacePageTab(left + o, right - left, true, false);
        }
        for (const auto& group : section->SliceGroups) {
          if (!group->Visible || !group->RightSlice) continue;
          // A slice is the smallest span there is, so one that is too wide aborts the run.
          if (TSSliceSector* sector = group->RightSlice->Sector(bodyLevelId))
            PlacePageTab(sector->GetPrintoutLeft() + o, sector->GetPrintoutWidth(), true, true);
        }
      }
    }
  }
  // The last column has no successor to close it; this tab at the widest right edge does.
  AddPageTab(FWidestRight);
}

// ---- the run

void TSSheetPrintoutPagination::Run() {
  TSSheet& sheet = *P.Sheet;
  // The three lists are cleared together because they refer to each other by index: pages to their
  // first piece, pieces to their group of row indexes.
  P.PlacedPieces.clear();
  P.PageFirstPieces.clear();
  P.PlacedRowIndexes.clear();
  P.CanSkipRedundantBodyHeaders = {true, true, true, true};
  // When a layer below the heads prints its own slice or column headers, printing that kind above
  // the body no longer counts as having printed it for the heads too.
  for (int id = P.HeadLayerId + 1; id <= P.BodyLayerId; ++id) {
    if (P.LayerHas(id, PaginationOpt::lhspfoPrintItemSliceHeaders))
      P.CanSkipRedundantBodyHeaders[HeaderIndex(TSGridRowKind::grkSliceHeader)] = false;
    if (P.LayerHas(id, PaginationOpt::lhspfoPrintItemColumnHeaders))
      P.CanSkipRedundantBodyHeaders[HeaderIndex(TSGridRowKind::grkColumnHeader)] = false;
  }
  AddPageTab(0);
  if (sheet.DataBand && sheet.DataBand->GetPrintoutLeft() > P.PrintArea.Width) AbortTooWide();
  // Must be set before the page columns are placed, as each column after the first loses this
  // width to the repeated item band. It is 0 when the band is not repeated.
  P.ItemsOffset = P.RepeatItemBand && sheet.DataBand ? sheet.DataBand->GetPrintoutLeft() : 0;
  PlacePageColumns();
  P.CreateSheetPrintoutRows();
  // BodyHeadersHeight reads these rows without preparing them, so their heights must be ready
  // before the walk.
  for (TSGridRowKind kind : PaginationHeaderKinds)
    for (int id = P.RootRowLayerId; id <= P.BodyLayerId; ++id)
      if (TSSheetPrintoutRow* row = P.LayerRow(id, kind)) row->Prepare(true, -1, AllPaginationLayers);

  // The state vectors are indexed by layer id directly and so include the body layer. Every layer
  // starts with its head still to print.
  const std::size_t layers = std::size_t(P.BodyLayerId + 1);
  FState.assign(layers, TSGridPrintoutStates{TSGridPrintoutState::gpsPrintHead});
  FRowIndex.assign(layers, 0);
  FHeadHeight.assign(layers, 0);
  FChildCount.assign(layers, 0);
  FChildrenPlaced.assign(layers, false);
  FHasContent = FKeepWithBody = FFirstBodyRow = false;
  FTitlePending = P.PrintTitle;
  // The layer whose rows start a block to keep together: the last head layer, or without heads the
  // parent of the body layer. With no heads and body layer 2 it is layer 1.
  FSaveLayer = P.HeadLayerId >= 0 ? P.HeadLayerId : P.BodyLayerId - 1;

  sheet.BeginRead(P.ReadMode, nullptr);
  // Reading also ends when an abort exception leaves the walk.
  const auto endRead = qScopeGuard([&sheet] { sheet.EndRead(); });
  if (sheet.PivotMode && sheet.PivotLevel && P.PivotSheetPrintoutRow) {
    TSLevel& pivot = *sheet.PivotLevel;
    const bool itemOptions = sheet.SheetCustomization && sheet.SheetCustomization->ItemOptions.Count() > 0;
    std::vector<TSSheetPrintoutRow*> sized{P.PivotSheetPrintoutRow};
    if (itemOptions)
      for (TSGridRowKind kind : PaginationHeaderKinds)
        if (P.PrintHeaders[HeaderIndex(kind)])
          if (TSSheetPrintoutRow* row = P.LayerRow(P.BodyLayerId, kind)) sized.push_back(row);
    const int count = pivot.RowCount();
    // A pivot level without rows still gives one turn, with m at -1, so the rows are prepared once
    // without positioning. With three rows m runs 0, 1, 2.
    for (int m = count > 0 ? 0 : -1; m < qMax(count, 0); ++m) {
      if (m >= 0) {
        pivot.GotoRow(m, true, false);
        P.SheetPrintoutStyleProvider->GotoPivot(TSBandKind::bkData, m);
      }
      for (TSSheetPrintoutRow* row : sized) row->Prepare(false, -1, AllPaginationLayers);
    }
    // Formatting waits until every pivot row has been prepared, and the height is read after it.
    // All pivot headers in the printout then use this one height.
    for (TSSheetPrintoutRow* row : sized) row->Format(-1, AllPaginationLayers);
    P.PivotHeight = P.PivotSheetPrintoutRow->GetHeight();
  } else {
    P.PivotHeight = 0;
  }
  FY = 0;
  if (!sheet.RootRowLevel || !sheet.RootRowLevel->Layer) {
    // A sheet without row levels prints like one without rows.
    if (FTitlePending) PlaceTitle();
    if (!FSeed) MarkSeed(P.RootRowLayerId, TSSheetPrintoutStep::spsNoData);
    Record(TSPlacedPieceKind::ppkNoData, nullptr, FY);
    return;
  }
  // Printing the current page starts from the bookmarked rows. The last bookmark entry is left
  // out.
  if (P.ReadMode == TSReadMode::rmCurrentPage)
    for (std::size_t i = 0; i + 1 < sheet.Bookmark.size() && i < layers; ++i) FRowIndex[i] = sheet.Bookmark[i];
  PaginateLayer(*sheet.RootRowLevel->Layer);
}

// ---- the walk

TSLevel& TSSheetPrintoutPagination::LayerLevel(int ALayerId) const {
  return *P.Sheet->Layers[std::size_t(ALayerId)]->RightLevel();
}

bool TSSheetPrintoutPagination::IsVirtualRow(int ALayerId) const {
  return LayerLevel(ALayerId).DataBlock()->IsVirtualRecord;
}

bool TSSheetPrintoutPagination::PrintsHeads(int ALayerId) const {
  return P.HeadLayerId >= ALayerId && P.LayerHas(ALayerId, PaginationOpt::lhspfoPrintHeads);
}

bool TSSheetPrintoutPagination::HasTotalsOnHeads(int ALayerId) const {
  return P.LayerHas(ALayerId, PaginationOpt::lhspfoPrintTotals) && P.LayerHas(ALayerId, PaginationOpt::lhspfoPrintTotalsOnHeads);
}

// Walks the rows of one level and calls itself for the child level of each open row. The result
// tells the parent whether something was placed that a total can stand for: a body row, a packed
// row or children further down.
bool TSSheetPrintoutPagination::PaginateLayer(TSLayer& ALayer) {
  TSSheet& sheet = *P.Sheet;
  TSLevel& level = *ALayer.RightLevel();
  const int id = ALayer.Id;
  const bool body = id == P.BodyLayerId;
  const bool root = id == P.RootRowLayerId;
  const int callerLayer = FWalkingLayer;
  FWalkingLayer = id;
  // The placing methods read the walking layer to know who calls them. It must be the parent's
  // again after the recursion, or the parent's totals would be placed for the child layer.
  const auto restoreWalkingLayer = qScopeGuard([this, callerLayer] { FWalkingLayer = callerLayer; });

  if (root) {
    if (level.RowCount() <= 0) {
      if (FTitlePending) PlaceTitle();
      if (!FSeed) MarkSeed(id, TSSheetPrintoutStep::spsNoData);
      Record(TSPlacedPieceKind::ppkNoData, nullptr, FY);
      return false;
    }
    StartPage();
  }
  bool breakPending = false;
  const bool printsHeads = PrintsHeads(id);
  // The first layer below the heads asks for a page top, so the headers due are placed under the
  // new head before its first row.
  FPageTopPending = FPageTopPending || id == P.HeadLayerId + 1;
  bool totalsAfter = false;
  if (body) {
    if (!FPageTopPending)
      AddSeparator(FBodyFromLayer == P.RootRowLayerId ? P.BlockSeparatorHeight : P.BodySeparatorHeight);
  } else {
    totalsAfter = P.LayerHas(id, PaginationOpt::lhspfoPrintTotals) &&
                  !(P.HeadLayerId >= id && P.LayerHas(id, PaginationOpt::lhspfoPrintTotalsOnHeads));
  }
  const bool currentPage = P.ReadMode == TSReadMode::rmCurrentPage && !body;
  const auto bookmark = [&sheet](int ALayerId) {
    return std::size_t(ALayerId) < sheet.Bookmark.size() ? sheet.Bookmark[std::size_t(ALayerId)] : 0;
  };
  int first = 0;
  int last = level.RowCount() - 1;
  bool grandTotal = root && P.HasGrandTotal && P.LayerHas(0, PaginationOpt::lhspfoPrintTotals);
  // For the current page each layer above the body shows just its bookmarked row, while the body
  // layer runs through all its rows. The grand total is dropped, and of the layer totals the one
  // directly above the body remains.
  if (currentPage) {
    first = last = bookmark(id);
    totalsAfter = totalsAfter && P.BodyLayerId == id + 1;
    grandTotal = false;
  }
  FState[std::size_t(id)].Exclude(TSGridPrintoutState::gpsHasOmissis);
  FState[std::size_t(id)].Exclude(TSGridPrintoutState::gpsHasTotal);
  FChildrenPlaced[std::size_t(id)] = false;
  bool result = false;
  int childCount = 0;

  for (int i = first; i <= last; ++i) {
    // With head layers PlaceHead marks the start of the block; without them it is marked here,
    // before the row places anything.
    if (id == FSaveLayer && P.HeadLayerId == -1) FBlockStart = FY;
    level.GotoRow(i, true, false);
    // Unmarked rows are passed over and leave one flag for the whole level. A single omissis row
    // after the loop stands for them.
    if (P.MarkedOnly && !level.IsMarkedRow()) {
      FState[std::size_t(id)].Include(TSGridPrintoutState::gpsHasOmissis);
      continue;
    }
    // Holds the outermost layer whose item cell the next body row must show. With body layer 2 and
    // no heads, a new root row sets 0 and the row shows layers 0 to 2; placing it sets 2, and a
    // new row of layer 1 sets it back to 1.
    if (P.HeadLayerId < id && id < FBodyFromLayer) FBodyFromLayer = id;
    FRowIndex[std::size_t(id)] = i;
    if (!body) {
      for (int j = id + 1; j <= P.BodyLayerId; ++j)
        FRowIndex[std::size_t(j)] = P.ReadMode == TSReadMode::rmCurrentPage && j < P.BodyLayerId ? bookmark(j) : 0;
    }
    if (FTitlePending) PlaceTitle();
    if (grandTotal && P.LayerHas(0, PaginationOpt::lhspfoPrintTotalsOnHeads)) {
      PlaceGrandTotal();
      grandTotal = false;
    }
    // The break waits until another row really follows, so the last row of a level doesn't leave
    // an empty page behind.
    if (breakPending) {
      StartPage();
      for (int j = P.RootRowLayerId; j <= qMin(P.HeadLayerId, id - 1); ++j)
        if (P.LayerHas(j, PaginationOpt::lhspfoRepeatHeads) || FState[std::size_t(j)].Contains(TSGridPrintoutState::gpsPrintHead))
          PlaceHead(j);
    }
    if (printsHeads) PlaceHead(id);
    if (body) {
      // A body row closes nothing: its block goes on until the parent's row ends.
      FFirstBodyRow = i == first;
      PlaceBodyRow(P.BodyLayerId);
      result = true;
      breakPending = P.BreakLayerId >= id;
      continue;
    }
    {
      FFirstBodyRow = false;
      // Body rows alternate their light from the first child of each parent row.
      FAlternate = false;
      // A packed row hides its children but counts as if they were placed, so its total can still
      // follow.
      if (level.IsPackRow()) {
        if (P.HeadLayerId < id) PlaceCollapsedRow();
        FState[std::size_t(id)].Include(TSGridPrintoutState::gpsHasTotal);
        FChildrenPlaced[std::size_t(id)] = true;
        result = true;
        childCount = 0;
      } else {
        // The child level must be on this parent row before its rows are counted.
        level.SynchronizeChildLevel(true);
        childCount = level.ChildLevel ? level.ChildLevel->RowCount() : 0;
        FChildCount[std::size_t(id)] = childCount;
        if (childCount <= 0 || (P.LayerHas(id, PaginationOpt::lhspfoSkipRedundantNulls) && IsVirtualRow(id))) {
          if (P.HeadLayerId < id) {
            PlaceCollapsedRow();
          } else if (!printsHeads) {
            // A head layer's row without children still prints its head below the heads
            // of its parents; measuring it keeps the page's content what was laid out.
            PlaceHead(id);
          }
          FState[std::size_t(id)].Exclude(TSGridPrintoutState::gpsHasTotal);
        } else {
          const bool r = PaginateLayer(*level.ChildLevel->Layer);
          if (r)
            FState[std::size_t(id)].Include(TSGridPrintoutState::gpsHasTotal);
          else
            FState[std::size_t(id)].Exclude(TSGridPrintoutState::gpsHasTotal);
          FChildrenPlaced[std::size_t(id)] =
              FChildrenPlaced[std::size_t(id)] || FState[std::size_t(id)].Contains(TSGridPrintoutState::gpsHasTotal);
          result = result || FChildrenPlaced[std::size_t(id)];
        }
      }
    }
    if (totalsAfter && FChildrenPlaced[std::size_t(id)]) {
      // A total over a single child would repeat that child, unless a layer in between has more
      // rows and no total of its own. From layer 0 with one child, a layer 1 that prints no totals
      // and has 4 children brings the total back; a layer 1 with totals ends the search.
      if (level.CanSkipRedundantTotals && P.LayerHas(id, PaginationOpt::lhspfoSkipRedundantTotals) && childCount == 1) {
        for (int j = id + 1; j <= P.BodyLayerId - 1 && !P.LayerHas(j, PaginationOpt::lhspfoPrintTotals); ++j) {
          if (FChildCount[std::size_t(j)] > 1) {
            PlaceTotals();
            break;
          }
        }
      } else {
        PlaceTotals();
      }
    }
    if (P.BodyLayerId == id + 1) FKeepWithBody = P.KeepBodyOnPage && P.BreakLayerId < id;
    FState[std::size_t(id)].Include(TSGridPrintoutState::gpsPrintHead);
    // Another row of this level starts a new block. Layers outside the head layer clear the
    // heights but leave the start mark where it is.
    if (i != last) ResetBlock(id >= P.HeadLayerId);
    breakPending = P.BreakLayerId >= id;
  }
  FFirstBodyRow = false;
  if (FState[std::size_t(id)].Contains(TSGridPrintoutState::gpsHasOmissis)) {
    // An index past the last row stands for the end of the level if a page starts while the
    // omissis row is placed.
    FRowIndex[std::size_t(id)] = last + 1;
    PlaceOmissis();
  }
  if (!root) return result;
  FRowIndex[std::size_t(id)] = last + 1;
  if (grandTotal && !P.LayerHas(0, PaginationOpt::lhspfoPrintTotalsOnHeads)) PlaceGrandTotal();
  // Starting a page closes the one before; the last page has to be closed here.
  CloseSeed();
  return result;
}

// ---- pages

void TSSheetPrintoutPagination::StartPage() {
  // The height of the finished page is taken from FY, so it must be closed before FY returns to 0
  // below.
  CloseSeed();
  auto seed = std::make_unique<TSGridPrintoutSeed>(P.BodyLayerId + 1);
  if (FChildrenPlaced[std::size_t(FWalkingLayer)])
    for (int j = 0; j <= FWalkingLayer; ++j) FState[std::size_t(j)].Include(TSGridPrintoutState::gpsHasTotal);
  // The seed keeps the states and row indexes as they are when the page starts, so callers set
  // these before they break.
  seed->GridPrintoutStates = FState;
  seed->RowIndexes = FRowIndex;
  FSeed = seed.get();
  P.PrintoutSeeds.push_back(std::move(seed));
  // This index is where the drawing of the page begins. Pieces that are to move to the new page
  // must be taken out of the list before this point.
  P.PageFirstPieces.push_back(qint32(P.PlacedPieces.size()));
  FAlternate = false;
  // Each new page is a chance to stop the run; the exception unwinds the whole walk.
  if (!P.CheckPrintoutAbort(AbortCode)) throw EAbort();
  // Every page begins with all the chosen headers due again, for the heads and for the body.
  FBodyHeaderPending = FHeadHeaderPending = P.PrintHeaders;
  FY = 0;
  FHasContent = FKeepWithBody = FFirstBodyRow = false;
  FPageTopPending = true;
}

void TSSheetPrintoutPagination::CloseSeed() {
  if (!FSeed) return;
  // Content that runs past the page counts only up to the page height.
  FSeed->ContentHeight = qMin(FY, FPageHeight);
  P.FMaxContentHeight = qMax(P.FMaxContentHeight, FSeed->ContentHeight);
}

void TSSheetPrintoutPagination::MarkSeed(int ALayerId, TSSheetPrintoutStep AStep) {
  if (!FSeed) StartPage();
  // The first mark wins, so the seed names the layer and step its page began with.
  if (FSeed->LayerId != -1) return;
  FSeed->LayerId = ALayerId;
  FSeed->SheetPrintoutStep = AStep;
}

bool TSSheetPrintoutPagination::FitsOrBreak(int AHeight) {
  // Takes the bottom edge, FY included, and the edge must stay below the page height: on a page of
  // 1000, 999 stays and 1000 breaks. After false the page is new and its heads are not printed
  // yet.
  if (AHeight < FPageHeight) return true;
  StartPage();
  return false;
}

void TSSheetPrintoutPagination::AddSeparator(int AHeight) {
  // The first content of a page gets no gap above it; it just marks the page as filled.
  if (!FHasContent)
    FHasContent = true;
  else
    FY += AHeight;
}

void TSSheetPrintoutPagination::ResetBlock(bool AMarkStart) {
  // The first-row values belong to the block and must go with its height. A piece index of -1
  // means that no first row is recorded.
  FBlockHeight = FFirstRowHeight = FFullFirstRowHeight = 0;
  FFirstRowPiece = -1;
  if (AMarkStart) FBlockStart = FY;
}

// ---- heights

int TSSheetPrintoutPagination::PivotHeaderHeight(bool AConsume, RowList* ARows) {
  // A header already printed on this page costs nothing when redundant ones are skipped. Without
  // AConsume the call just measures, so it can be repeated; with it the header counts as printed
  // for body and heads.
  if (!FBodyHeaderPending[PivotHeaderIndex] && P.SkipRedundantHeaders[PivotHeaderIndex]) return 0;
  if (AConsume) FBodyHeaderPending[PivotHeaderIndex] = FHeadHeaderPending[PivotHeaderIndex] = false;
  if (ARows && P.PivotSheetPrintoutRow && P.PivotHeight > 0) ARows->push_back(P.PivotSheetPrintoutRow);
  return P.PivotHeight;
}

int TSSheetPrintoutPagination::BodyHeadersHeight(bool AConsume, RowList* ARows) {
  int height = 0;
  for (TSGridRowKind kind : PaginationHeaderKinds) {
    const std::size_t k = HeaderIndex(kind);
    TSSheetPrintoutRow* row = P.LayerRow(P.BodyLayerId, kind);
    if (!row || (!FBodyHeaderPending[k] && P.SkipRedundantHeaders[k])) continue;
    height += row->GetHeight();
    if (ARows) ARows->push_back(row);
    if (!AConsume) continue;
    FBodyHeaderPending[k] = false;
    // A body header also serves the heads, except for kinds the body layers print as their own.
    if (P.CanSkipRedundantBodyHeaders[k]) FHeadHeaderPending[k] = false;
  }
  return height;
}

int TSSheetPrintoutPagination::HeadHeight(int ALayerId, bool APrepare, RowList* ARows) {
  // Unlike the body methods this one clears the pending marks of the headers it counts even when
  // it is asked for the height alone. A second call on the same page can therefore give less.
  const bool totalsOnHeads = HasTotalsOnHeads(ALayerId);
  int height = totalsOnHeads ? PivotHeaderHeight(true, ARows) : 0;
  for (TSGridRowKind kind : {TSGridRowKind::grkSectionHeader, TSGridRowKind::grkSliceHeader,
                             TSGridRowKind::grkColumnHeader, TSGridRowKind::grkBottom}) {
    TSSheetPrintoutRow* row = P.LayerRow(ALayerId, kind);
    if (!row) continue;
    if (kind != TSGridRowKind::grkBottom) {
      const std::size_t k = HeaderIndex(kind);
      // A layer with its own item headers prints them on every head, whether or not they were
      // printed before on the page.
      const bool ownHeaders =
          (kind == TSGridRowKind::grkSliceHeader && P.LayerHas(ALayerId, PaginationOpt::lhspfoPrintItemSliceHeaders)) ||
          (kind == TSGridRowKind::grkColumnHeader && P.LayerHas(ALayerId, PaginationOpt::lhspfoPrintItemColumnHeaders));
      if (P.SkipRedundantHeaders[k] && !FHeadHeaderPending[k] && !ownHeaders) continue;
      // Totals on the head line stand under the same headers as the body columns, so the body
      // needs no second set.
      if (totalsOnHeads) FBodyHeaderPending[k] = false;
      if (ALayerId == P.HeadLayerId || P.CanSkipRedundantBodyHeaders[k]) FHeadHeaderPending[k] = false;
    }
    if (APrepare) row->Prepare(true, -1, AllPaginationLayers);
    height += row->GetHeight();
    if (ARows) ARows->push_back(row);
  }
  return height;
}

int TSSheetPrintoutPagination::BodyRowHeight(int AFirstLayerId, int ALastLayerId) {
  TSSheetPrintoutRow* row = P.BodySheetPrintoutRow;
  if (!row) return 0;
  // All body rows share one row object, and its height depends on the layers whose cells it shows.
  // It has to be prepared for the very range before the height is read.
  row->Prepare(true, AFirstLayerId, ALastLayerId);
  return row->GetHeight();
}

// ---- pieces

void TSSheetPrintoutPagination::ReprintHeads(int AToLayerId) {
  if (P.HeadLayerId <= 0) return;
  for (int i = P.RootRowLayerId; i <= qMin(AToLayerId, P.HeadLayerId); ++i) {
    // A head that was skipped for its null item has height 0 and isn't repeated.
    if (FHeadHeight[std::size_t(i)] <= 0) continue;
    if (!(P.LayerHas(i, PaginationOpt::lhspfoRepeatHeads) || FState[std::size_t(i)].Contains(TSGridPrintoutState::gpsPrintHead) ||
          (i == P.HeadLayerId && P.KeepBodyOnPage)))
      continue;
    RowList rows;
    const int c = HeadHeight(i, false, &rows);
    if (c > 0) {
      const int separator = i > P.RootRowLayerId ? P.HeadSeparatorHeight : 0;
      RecordRows(rows, FY + separator, i, true);
      FY += c + separator;
      FSeed->GridPrintoutStates[std::size_t(i)].Include(TSGridPrintoutState::gpsPrintHead);
    }
    // The height is stored anew, since the headers due on this page can differ from those the head
    // had when first placed.
    FHeadHeight[std::size_t(i)] = c;
  }
  FHasContent = FY > 0;
}

void TSSheetPrintoutPagination::PlaceHead(int ALayerId) {
  // The head counts as handled on every way out, also when it is skipped for a null item.
  const auto done = qScopeGuard([&] { FState[std::size_t(ALayerId)].Exclude(TSGridPrintoutState::gpsPrintHead); });
  if (P.LayerHas(ALayerId, PaginationOpt::lhspfoSkipNullItemsOnHeads) && IsVirtualRow(ALayerId)) {
    FHeadHeight[std::size_t(ALayerId)] = 0;
    return;
  }
  const bool fromRoot = FWalkingLayer == P.RootRowLayerId;
  const int separator = fromRoot ? P.BlockSeparatorHeight : P.HeadSeparatorHeight;
  const int s = FHasContent ? separator : 0;
  RowList rows;
  const int b = HeadHeight(ALayerId, true, &rows);
  FHeadHeight[std::size_t(ALayerId)] = b;
  // A head needs room for itself and the headers below it. With FY 800, gap 10, head 60, pivot
  // header 30 and body headers 100 the sum is 1000, which on a page of 1000 moves the head. The
  // headers are only measured here, so they stay due.
  if (b + FY + s + PivotHeaderHeight(false) + BodyHeadersHeight(false) >= FPageHeight) {
    StartPage();
    ReprintHeads(ALayerId - 1);
  } else if (ALayerId == FSaveLayer) {
    // Marked before the gap is added, so the head lies inside the block and leaves the old page if
    // the block has to move.
    FBlockStart = FY;
  }
  AddSeparator(separator);
  RecordRows(rows, FY, ALayerId, true);
  FY += b;
}

void TSSheetPrintoutPagination::PlacePageTop(bool AWithSeparator, bool AForGrandTotal) {
  if (AWithSeparator) AddSeparator(P.HeadSeparatorHeight);
  RowList rows;
  const int h = PivotHeaderHeight(true, &rows) + BodyHeadersHeight(true, &rows);
  for (std::size_t k = 0; k < FBodyHeaderPending.size(); ++k) {
    FBodyHeaderPending[k] = false;
    if (P.CanSkipRedundantBodyHeaders[k]) FHeadHeaderPending[k] = false;
  }
  // The headers are tested together with the block but not added to its height. If they don't fit,
  // KeepTogether has already placed them on the new page and they must not be recorded again.
  if (KeepTogether(FWalkingLayer, h, false)) {
    // Above a grand total the headers leave the item band out.
    RecordRows(rows, FY, PageTopFollower(), true, AForGrandTotal ? 1 : 0);
    FY += h;
  }
  // The first row below the page top shows the items of all layers under the heads.
  FBodyFromLayer = P.HeadLayerId + 1;
  FPageTopPending = false;
}

bool TSSheetPrintoutPagination::KeepTogether(int ALayerId, int AHeight, bool AAccumulate) {
  // Adds FY itself, unlike FitsOrBreak. With AAccumulate a height that fits joins the block, and
  // the caller must store the same height as the Extent of its piece.
  const bool fits = AHeight + FY < FPageHeight;
  if (!fits) {
    // The block moves whole to the next page; its first row there shows all item cells.
    const int firstRowPiece = FFirstRowHeight > 0 ? FFirstRowPiece : -1;
    const int blockAt = int(P.PlacedPieces.size());
    // The pieces are taken before StartPage, which fixes the end of the old page at the current
    // size of the list.
    std::vector<TSPlacedPiece> block = TakePiecesFrom(FBlockStart);
    // Turns positions in the block back into positions in the full list: with 40 pieces and a
    // block of 6 it is 34, so a first row at 36 is the third piece of the block.
    const int blockFirst = blockAt - int(block.size());
    FRowIndex[std::size_t(P.BodyLayerId)] = 0;
    // The old page now ends where the block began, and StartPage takes its content height from
    // here.
    FY = FBlockStart;
    StartPage();
    MarkSeed(ALayerId, TSSheetPrintoutStep::spsBody);
    ReprintHeads(P.HeadLayerId);
    AddSeparator(P.HeadSeparatorHeight);
    RowList rows;
    const int headers = PivotHeaderHeight(true, &rows) + BodyHeadersHeight(true, &rows);
    RecordRows(rows, FY, PageTopFollower(), true);
    // Only the pieces the block's height counted move; heads and headers below the block
    // start are placed again above, as the page top needs them.
    int top = FY + headers;
    for (std::size_t k = 0; k < block.size(); ++k) {
      TSPlacedPiece piece = block[k];
      if (piece.Extent <= 0) continue;
      int extent = piece.Extent;
      // The first row was measured without the item cells already printed above it. If it was 20
      // high and takes 35 with all of them, the pieces after it move down by 15.
      if (blockFirst + int(k) == firstRowPiece) {
        piece.FirstLayerId = P.RootRowLayerId;
        extent += FFullFirstRowHeight - FFirstRowHeight;
      }
      piece.Top = top + piece.Lead;
      P.PlacedPieces.push_back(piece);
      top += extent;
    }
    // With headers of 50, three rows of 20 and a first row growing from 20 to 35, FY advances 50 +
    // 60 + 15 = 125. The height that caused the move isn't included; its caller places it next.
    FY += headers + FBlockHeight + FFullFirstRowHeight - FFirstRowHeight;
    // The moved block is finished. What follows starts a new one, so a later overflow doesn't
    // carry these pieces along again.
    ResetBlock(true);
    FPageTopPending = false;
  } else if (AAccumulate) {
    FBlockHeight += AHeight;
  }
  return fits;
}

void TSSheetPrintoutPagination::PlaceBodyRow(int ALayerId) {
  // The page top comes before measuring, because it resets the layer from which the row shows its
  // item cells.
  if (FPageTopPending) PlacePageTop(true);
  const bool bodyWalk = FWalkingLayer == P.BodyLayerId;
  if (bodyWalk && FBlockHeight == 0) FFullFirstRowHeight = BodyRowHeight(P.RootRowLayerId, AllPaginationLayers);
  int b = BodyRowHeight(FBodyFromLayer, AllPaginationLayers);
  int kept = 0;
  bool blockFirstRow = false;
  // The first body row is kept with its head even without the option to keep the whole body
  // together, so a head isn't left alone at the foot of a page.
  if (bodyWalk && (FKeepWithBody || FFirstBodyRow)) {
    if (FBlockHeight == 0) {
      FFirstRowHeight = b;
      blockFirstRow = true;
    }
    // The height is stored with the piece only if it joined the block. After a move the row stands
    // outside the block and its extent stays 0.
    if (KeepTogether(ALayerId, b, true)) kept = b;
  }
  if (!FitsOrBreak(FY + b)) ReprintHeads(P.HeadLayerId);
  MarkSeed(ALayerId, TSSheetPrintoutStep::spsBody);
  if (FPageTopPending) {
    PlacePageTop(true);
    // On a new page the row shows its outer items again and may be higher than measured before.
    b = BodyRowHeight(FBodyFromLayer, AllPaginationLayers);
  }
  if (!bodyWalk) AddSeparator(P.BodySeparatorHeight);
  // If the block has just moved, its first-row height was cleared and there is no first row to
  // remember.
  if (blockFirstRow && FFirstRowHeight > 0) FFirstRowPiece = int(P.PlacedPieces.size());
  TSPlacedPiece& piece = Record(TSPlacedPieceKind::ppkBodyRow, P.BodySheetPrintoutRow, FY);
  piece.FirstLayerId = FBodyFromLayer;
  piece.Extent = kept;
  piece.FollowerLayerId = P.BodyLayerId;
  piece.Alternate = FAlternate;
  FAlternate = !FAlternate;
  // Further rows of the same parent show the body layer's own cell alone, until an outer layer
  // moves.
  FBodyFromLayer = P.BodyLayerId;
  FY += b;
}

void TSSheetPrintoutPagination::PlaceCollapsedRow() {
  const int layer = FWalkingLayer;
  const int a = BodyRowHeight(FBodyFromLayer, layer);
  int kept = 0;
  // The gap above the row is counted into the block, so that the moved pieces keep their distance.
  if ((FKeepWithBody || FFirstBodyRow) && KeepTogether(layer, a + P.BodySeparatorHeight, true))
    kept = a + P.BodySeparatorHeight;
  if (!FitsOrBreak(FY + P.BodySeparatorHeight + a)) ReprintHeads(layer - 1);
  MarkSeed(layer, TSSheetPrintoutStep::spsBody);
  if (FPageTopPending) PlacePageTop(true);
  const int above = FY;
  AddSeparator(P.BodySeparatorHeight);
  TSPlacedPiece& piece = Record(TSPlacedPieceKind::ppkCollapsedRow, P.BodySheetPrintoutRow, FY);
  piece.FirstLayerId = FBodyFromLayer;
  piece.LastLayerId = layer;
  piece.Extent = kept;
  // The gap really added: 0 for the first content of a page, otherwise the separator height.
  piece.Lead = FY - above;
  piece.Alternate = FAlternate;
  FAlternate = !FAlternate;
  FBodyFromLayer = layer;
  FY += a;
}

void TSSheetPrintoutPagination::PlaceOmissis() {
  const int layer = FWalkingLayer;
  const bool heads = PrintsHeads(layer);
  TSSheetPrintoutRow* row = heads ? P.LayerRow(layer, TSGridRowKind::grkBottom) : P.BodySheetPrintoutRow;
  // The mark is set before anything is measured, so the heights are those of the row with its
  // omissis. Record stores the layer with each piece of this row, which lets drawing set the same
  // mark again.
  if (row) row->ShowOmissis(true, layer);
  FOmissisRow = row;
  FOmissisLayer = layer;
  const auto off = qScopeGuard([this, row, layer] {
    if (row) row->ShowOmissis(false, layer);
    FOmissisRow = nullptr;
    FOmissisLayer = -1;
  });
  if (!FitsOrBreak(FY)) ReprintHeads(heads ? layer - 1 : P.HeadLayerId);
  if (heads) {
    PlaceHead(layer);
  } else {
    // The omissis row must show at least the cell of the layer whose rows were left out.
    FBodyFromLayer = qMin(FBodyFromLayer, layer);
    PlaceBodyRow(layer);
  }
}

void TSSheetPrintoutPagination::PlaceTotals() {
  const int layer = FWalkingLayer;
  if (IsVirtualRow(layer)) return;
  if (P.HeadLayerId >= layer && P.LayerHas(layer, PaginationOpt::lhspfoSkipNullItemsOnHeads) &&
      P.LayerHas(layer, PaginationOpt::lhspfoPrintItemsOnTotals) && !P.LayerHas(layer, PaginationOpt::lhspfoPrintHeads)) {
    if (TSItemDisplay* key = LayerLevel(layer).DataBlock()->KeyDisplay) {
      // The key is fetched first, as the null flag is read from that fetch. A null item without
      // heads gets no total.
      key->Fetch(false, false, false);
      if (key->FetchFlags().Contains(TSFetchFlag::ffNull)) return;
    }
  }
  TSSheetPrintoutRow* row = P.LayerRow(layer, TSGridRowKind::grkTop);
  if (!row) return;
  row->Prepare(true, -1, AllPaginationLayers);
  const int b = row->GetHeight();
  const int s = P.HeadLayerId < layer ? P.BodyTotalSeparatorHeight : P.HeadTotalSeparatorHeight;
  int kept = 0;
  // A total directly above the body can be kept with its rows. Totals further out, and those with
  // no block to join, just break the page when they don't fit.
  if (layer < P.BodyLayerId - 1 || !(FKeepWithBody || FFirstBodyRow)) {
    if (!FitsOrBreak(b + s + FY)) ReprintHeads(layer);
    MarkSeed(layer, TSSheetPrintoutStep::spsTotal);
  } else if (KeepTogether(P.BodyLayerId, b + s, true)) {
    kept = b + s;
  }
  if (FPageTopPending) {
    PlacePageTop(true);
    // A total at the top of a page says whose total it is.
    if (!P.LayerHas(layer, PaginationOpt::lhspfoPrintItemsOnTotals)) {
      // Only the layers below the heads up to this one are shown; the outer items stand in the
      // reprinted heads.
      const int h = BodyRowHeight(P.HeadLayerId + 1, layer);
      TSPlacedPiece& item = Record(TSPlacedPieceKind::ppkItemRow, P.BodySheetPrintoutRow, FY);
      item.FirstLayerId = P.HeadLayerId + 1;
      item.LastLayerId = layer;
      item.Alternate = FAlternate;
      FY += h;
    }
  }
  // The piece lies below its gap and records the gap as Lead, so it keeps the distance when its
  // block moves.
  TSPlacedPiece& piece = Record(TSPlacedPieceKind::ppkBandRow, row, FY + s);
  piece.FollowerLayerId = layer;
  piece.Extent = kept;
  piece.Lead = s;
  FY += s + b;
}

void TSSheetPrintoutPagination::PlaceGrandTotal() {
  TSSheetPrintoutRow* row = P.LayerRow(0, TSGridRowKind::grkTotals);
  const int a = row ? (row->Prepare(true, -1, AllPaginationLayers), row->GetHeight()) : 0;
  // Heads are not reprinted after this break, since the grand total belongs to no row of them.
  FitsOrBreak(a + FY);
  if (FPageTopPending) PlacePageTop(false, true);
  AddSeparator(P.BlockSeparatorHeight);
  MarkSeed(FWalkingLayer, TSSheetPrintoutStep::spsGrandTotal);
  if (row)
    Record(TSPlacedPieceKind::ppkBandRow, row, FY).FollowerLayerId =
        P.Sheet->PivotMode && P.Sheet->PivotLevel ? PivotFollowerLayerId : TotalsFollowerLayerId;
  FY += a;
}

void TSSheetPrintoutPagination::PlaceTitle() {
  FitsOrBreak(FY);
  // Without row levels no page has been started yet when the title comes; MarkSeed then opens one.
  MarkSeed(FWalkingLayer, TSSheetPrintoutStep::spsTitle);
  if (P.TitleSheetPrintoutRow) Record(TSPlacedPieceKind::ppkTitle, P.TitleSheetPrintoutRow, FY);
  FY += P.TitleSeparatorHeight;
  FTitlePending = false;
}

// ---- the record of what is placed

qint32 TSSheetPrintoutPagination::CurrentRows() {
  const TSSheet& sheet = *P.Sheet;
  const std::size_t n = std::size_t(P.BodyLayerId + 1);
  std::vector<qint32>& pool = P.PlacedRowIndexes;
  const auto rowOf = [&sheet](std::size_t ALayer) {
    if (ALayer >= sheet.Layers.size()) return -1;
    const TSLevel* level = sheet.Layers[ALayer]->RightLevel();
    return level ? level->CurrentRowIndex() : -1;
  };
  // Neighbouring pieces mostly show the same rows, so the last group is used again when it
  // matches. With groups of 3 and a pool of 0,0,0,0,1,4, rows 0,1,4 return 3, while 0,1,5 are
  // appended and return 6.
  if (pool.size() >= n) {
    const std::size_t last = pool.size() - n;
    bool same = true;
    for (std::size_t j = 0; j < n && same; ++j) same = pool[last + j] == rowOf(j);
    if (same) return qint32(last);
  }
  const std::size_t at = pool.size();
  for (std::size_t j = 0; j < n; ++j) pool.push_back(rowOf(j));
  return qint32(at);
}

TSPlacedPiece& TSSheetPrintoutPagination::Record(TSPlacedPieceKind AKind, TSSheetPrintoutRow* ARow, int ATop) {
  TSPlacedPiece piece;
  piece.Kind = AKind;
  piece.Row = ARow;
  piece.Top = ATop;
  // The rows are read from the levels at this moment, so a piece must be recorded while they still
  // stand on the rows it shows.
  piece.RowsAt = CurrentRows();
  if (ARow && ARow == FOmissisRow) piece.OmissisLayerId = FOmissisLayer;
  // The reference points into the vector and may dangle once another piece is added, so callers
  // fill in the fields at once.
  return P.PlacedPieces.emplace_back(piece);
}

int TSSheetPrintoutPagination::PageTopFollower() const {
  return P.Sheet->PivotMode ? PivotFollowerLayerId : NoFollowerLayerId;
}

void TSSheetPrintoutPagination::RecordRows(const RowList& ARows, int ATop, int AFollowerLayerId, bool ASeekLookup,
                                           int AFromBand) {
  for (TSSheetPrintoutRow* row : ARows) {
    const bool pivot = row == P.PivotSheetPrintoutRow;
    TSPlacedPiece& piece = Record(TSPlacedPieceKind::ppkBandRow, row, ATop);
    piece.FollowerLayerId = pivot ? PivotFollowerLayerId : AFollowerLayerId;
    piece.SeekLookup = ASeekLookup;
    piece.PrepareRow = !pivot;
    piece.FromBand = qint8(AFromBand);
    // Stacks the rows by moving the local top alone; the caller advances FY by the measured
    // height.
    ATop += row->GetHeight();
  }
}

std::vector<TSPlacedPiece> TSSheetPrintoutPagination::TakePiecesFrom(int ATop) {
  std::vector<TSPlacedPiece>& pieces = P.PlacedPieces;
  // The search runs backwards and stops at the page's first piece, because earlier pages have tops
  // of their own that could match. With tops 0, 50, 120, 140 and a start of 120 the last two are
  // taken.
  const std::size_t pageFirst = P.PageFirstPieces.empty() ? 0 : std::size_t(P.PageFirstPieces.back());
  std::size_t first = pieces.size();
  while (first > pageFirst && pieces[first - 1].Top >= ATop) --first;
  std::vector<TSPlacedPiece> taken(pieces.begin() + std::ptrdiff_t(first), pieces.end());
  pieces.erase(pieces.begin() + std::ptrdiff_t(first), pieces.end());
  return taken;
}
