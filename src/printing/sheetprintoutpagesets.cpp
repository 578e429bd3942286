// Drawing the page sets of a sheet printout: the pieces the pagination placed on a page
// print again at the heights it measured, each with the sheet at the rows it showed.
#include <QScopeGuard>

#include <limits>

#include "printing/sheetprintout.h"
#include "printing/sheetprintoutrows.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/band.h"
#include "query/level.h"
#include "query/sheet.h"

namespace {

// Upper layer bound for Prepare when a row is to be prepared without a last layer.
constexpr int AllPageSetLayers = std::numeric_limits<int>::max();

// Moves the levels from the first row layer down to the rows a piece showed; a level
// whose parent moved is positioned again even on the same row index. APositioned holds
// the rows the levels are on, empty when unknown.
void PageSetPositionLevels(const TSSheetPrintout& P, const qint32* ARows, std::vector<qint32>& APositioned) {
  TSSheet& sheet = *P.Sheet;
  // An empty list means the rows are unknown, so the first level is positioned whatever its index.
  // The entries then start at -1, which no valid row matches.
  bool moved = APositioned.empty();
  APositioned.resize(std::size_t(P.BodyLayerId + 1), -1);
  for (int j = qMax(P.RootRowLayerId, 0); j <= P.BodyLayerId && std::size_t(j) < sheet.Layers.size(); ++j) {
    TSLevel* level = sheet.Layers[std::size_t(j)]->RightLevel();
    const qint32 row = ARows[j];
    // A missing level, a recorded -1 or an index past the level's rows ends the walk. Deeper
    // levels keep their place, since their rows depend on this parent.
    if (!level || row < 0 || row >= level->RowCount()) break;
    // Going from rows 2, 5 to 3, 5 moves the first level, and the second is positioned again on 5
    // because it now lies under another parent.
    if (!moved && APositioned[std::size_t(j)] == row) continue;
    level->GotoRow(row, true, false);
    APositioned[std::size_t(j)] = row;
    moved = true;
    if (j < P.BodyLayerId && !level->IsPackRow()) level->SynchronizeChildLevel(true);
  }
}

// Turns the recorded follower id back into a level. Ids other than the named ones index Layers;
// the cast makes a negative one huge, so it gives no follower.
TSLevel* PageSetFollower(const TSSheetPrintout& P, int AFollowerLayerId) {
  TSSheet& sheet = *P.Sheet;
  switch (AFollowerLayerId) {
    case NoFollowerLayerId: return nullptr;
    case PivotFollowerLayerId: return sheet.PivotLevel;
    case TotalsFollowerLayerId: return sheet.TotalsLevel();
    default:
      return std::size_t(AFollowerLayerId) < sheet.Layers.size() ? sheet.Layers[std::size_t(AFollowerLayerId)]->RightLevel()
                                                                 : nullptr;
  }
}

// A row across the bands from AFromBand, each band once per pivot repetition.
void PageSetPrintBands(TSSheetPrintout& P, TSSheetPrintoutRow& ARow, int AFromBand, TSLevel* AFollower,
                       bool ASeekLookup, int ALayerId, int ATop, bool ALight) {
  TSSheet& sheet = *P.Sheet;
  for (std::size_t b = std::size_t(qMax(AFromBand, 0)); b < sheet.Bands.size(); ++b) {
    TSBand& band = *sheet.Bands[b];
    if (!band.GetVisible()) continue;
    // Repetitions lie one band width plus separator apart: with width 200 and separator 4 they
    // start at 0, 204 and 408.
    const int w = band.GetPrintoutWidth() + P.BandSeparatorWidth;
    for (int j = 0; j < qMax(band.PivotCount, 1); ++j) {
      if (AFollower && sheet.PivotMode) AFollower->GotoPivot(band.Kind, j, ASeekLookup);
      P.SheetPrintoutStyleProvider->GotoPivot(band.Kind, j);
      ARow.Print(int(b), ALayerId, w * j, ATop, ALight);
    }
  }
}

void PageSetPrintPiece(TSSheetPrintout& P, const TSPlacedPiece& APiece) {
  TSSheetPrintoutRow* row = APiece.Row;
  // A no-data piece is recorded with a null row, so it must be handled before the null test below.
  if (APiece.Kind == TSPlacedPieceKind::ppkNoData) {
    P.DrawNoDataText(0, APiece.Top);
    return;
  }
  if (!row) return;
  if (APiece.OmissisLayerId >= 0) row->ShowOmissis(true, APiece.OmissisLayerId);
  // Pieces share their row objects, so the omissis mark must go again before the next piece prints
  // the same row.
  const auto omissisOff = qScopeGuard([&] {
    if (APiece.OmissisLayerId >= 0) row->ShowOmissis(false, APiece.OmissisLayerId);
  });
  switch (APiece.Kind) {
    case TSPlacedPieceKind::ppkTitle:
      row->Print(-1, -1, 0, APiece.Top, false);
      break;
    case TSPlacedPieceKind::ppkBandRow:
      // Pagination clears PrepareRow for the pivot row, whose height was formatted once over all
      // pivot rows.
      if (APiece.PrepareRow) row->Prepare(true, -1, AllPageSetLayers);
      PageSetPrintBands(P, *row, APiece.FromBand, PageSetFollower(P, APiece.FollowerLayerId), APiece.SeekLookup, -1, APiece.Top, false);
      break;
    case TSPlacedPieceKind::ppkBodyRow:
      // The bands of an earlier piece may have left the style provider on another pivot, so it
      // returns to the item band before the row is prepared.
      P.SheetPrintoutStyleProvider->GotoPivot(TSBandKind::bkItem, 0);
      row->Prepare(true, APiece.FirstLayerId, AllPageSetLayers);
      // Band 0 prints once for each layer whose item cell shows: from layer 1 with body layer 3
      // that is 1, 2 and 3. The other bands then print once, at the body layer.
      for (int layer = qMax(APiece.FirstLayerId, 0); layer <= P.BodyLayerId; ++layer)
        row->Print(0, layer, 0, APiece.Top, APiece.Alternate);
      PageSetPrintBands(P, *row, 1, PageSetFollower(P, APiece.FollowerLayerId), false, P.BodyLayerId, APiece.Top, APiece.Alternate);
      break;
    case TSPlacedPieceKind::ppkItemRow:
    case TSPlacedPieceKind::ppkCollapsedRow: {
      const int band = APiece.Kind == TSPlacedPieceKind::ppkItemRow ? 0 : -1;
      row->Prepare(true, APiece.FirstLayerId, APiece.LastLayerId);
      for (int layer = qMax(APiece.FirstLayerId, 0); layer <= APiece.LastLayerId; ++layer)
        row->Print(band, layer, 0, APiece.Top, APiece.Alternate);
      break;
    }
    case TSPlacedPieceKind::ppkNoData:
      break;
  }
}

}  // namespace

void TSSheetPrintout::OpenPageSetCanvases() {
  // Canvases go before the loop replaces the metafiles they were made for. The new ones are pushed
  // in metafile order, so both lists share an index.
  PageSetMetafileCanvases.clear();
  for (auto& metafile : PageSetMetafiles) {
    metafile = PrintoutDevice->CreateMetafile();
    PageSetMetafileCanvases.push_back(PrintoutDevice->CreateMetafileCanvas(*metafile));
  }
}

void TSSheetPrintout::DrawPageSet() {
  const std::size_t index = std::size_t(FCurrentPageSetIndex);
  if (index >= PrintoutSeeds.size() || !PrintoutDevice) return;
  FContentHeight = static_cast<const TSGridPrintoutSeed&>(*PrintoutSeeds[index]).ContentHeight;
  // The canvases are dropped on every way out, also for a printout without a sheet; the metafiles
  // stay.
  const auto freeCanvases = qScopeGuard([this] { PageSetMetafileCanvases.clear(); });
  OpenPageSetCanvases();
  if (!Sheet) return;
  Sheet->InvalidateData();
  // A page owns the pieces up to the next page's first, and the last page those up to the end.
  // With first pieces 0, 12, 30 and 41 pieces, page 1 draws 12 to 29 and page 2 draws 30 to 40.
  const std::size_t first = index < PageFirstPieces.size() ? std::size_t(PageFirstPieces[index]) : PlacedPieces.size();
  const std::size_t end =
      index + 1 < PageFirstPieces.size() ? std::size_t(PageFirstPieces[index + 1]) : PlacedPieces.size();
  std::vector<qint32> positioned;
  for (std::size_t i = first; i < end; ++i) {
    const TSPlacedPiece& piece = PlacedPieces[i];
    PageSetPositionLevels(*this, PlacedRowIndexes.data() + piece.RowsAt, positioned);
    PageSetPrintPiece(*this, piece);
    // A level that followed pivot repetitions has left the rows it was on.
    if (Sheet->PivotMode && piece.FollowerLayerId != NoFollowerLayerId) positioned.clear();
  }
}
