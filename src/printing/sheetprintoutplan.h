// What the pagination walk placed on each page of a sheet printout: the rows in the order
// and at the heights the walk measured them, with the sheet position each one shows. A
// page set is drawn by printing its pieces again, so a page receives exactly the content
// its seed's height was measured for, whatever the rows, heads and kept blocks did.
#pragma once

#include <QtGlobal>

#include <limits>

class TSSheetPrintoutRow;

// FollowerLayerId beyond the layer ids: no level follows, the sheet's pivot level, the
// sheet's totals level. Levels are named, not pointed to, so that a piece outlives no level.
inline constexpr qint32 NoFollowerLayerId = -1;
inline constexpr qint32 PivotFollowerLayerId = -2;
inline constexpr qint32 TotalsFollowerLayerId = -3;

enum class TSPlacedPieceKind : quint8 {
  // The title row across the page.
  ppkTitle,
  // A row printed across the bands from FromBand, each band once per pivot repetition,
  // the level FollowerLayerId names following the repetitions: heads, headers, totals, the
  // pivot row and the grand total.
  ppkBandRow,
  // The body row: its item cells of the layers FirstLayerId to the body layer, then its
  // data bands once per pivot repetition.
  ppkBodyRow,
  // The body row's item cells of the layers FirstLayerId to LastLayerId only: the item
  // above a total at a page top.
  ppkItemRow,
  // A row whose children are not shown: the body row's cells of the layers FirstLayerId
  // to LastLayerId.
  ppkCollapsedRow,
  // The no-data text of a sheet without rows.
  ppkNoData,
};

struct TSPlacedPiece {
  TSSheetPrintoutRow* Row = nullptr;
  // The layer whose level follows a band row's pivot repetitions, or one of the follower
  // ids above.
  qint32 FollowerLayerId = NoFollowerLayerId;
  // Top edge in content coordinates of the page.
  qint32 Top = 0;
  qint32 FirstLayerId = -1;
  qint32 LastLayerId = std::numeric_limits<qint32>::max();
  // Where the level rows the piece shows start in the printout's PlacedRowIndexes.
  qint32 RowsAt = 0;
  // The height the piece added to a block kept on one page (0 when it is no part of
  // one), and how far below the block's running height the row itself starts.
  qint32 Extent = 0;
  qint32 Lead = 0;
  // The layer whose omission mark the row shows; -1 none.
  qint32 OmissisLayerId = -1;
  TSPlacedPieceKind Kind = TSPlacedPieceKind::ppkBandRow;
  qint8 FromBand = 0;
  // Rows other than the pivot and header rows are measured again before printing.
  bool PrepareRow = true;
  bool SeekLookup = false;
  // The light adjustment of alternating body rows.
  bool Alternate = false;
};
