// The pagination walk of a sheet printout: the page columns, then the sheet's row layers
// walked recursively as they will print, adding up titles, heads, headers, body rows,
// totals and separators, and starting a page with a seed wherever the next piece does not
// fit. It draws nothing: what it places on each page, and where, is recorded for the
// drawing of the page sets.
#pragma once

#include <QtGlobal>

#include <vector>

#include "printing/printoutseeds.h"
#include "printing/sheetprintoutplan.h"
#include "printing/sheetprintout.h"

class TSLayer;
class TSLevel;
class TSSheetPrintoutRow;

class TSSheetPrintoutPagination {
 public:
  explicit TSSheetPrintoutPagination(TSSheetPrintout& ASheetPrintout);

  // The message already shown when the walk stops (6001, 7403, 9542), 0 otherwise.
  int AbortCode = 0;

  // Throws EAbort after a message or the user's cancel, anything else on a failure.
  void Run();

 private:
  // ---- page columns
  void AddPageTab(int AX);
  void PlacePageTab(int ALeft, int AWidth, bool AKeep, bool AAbortIfTooWide);
  void PlacePageColumns();
  [[noreturn]] void AbortTooWide();

  // ---- the vertical walk
  bool PaginateLayer(TSLayer& ALayer);
  void StartPage();
  void CloseSeed();
  void MarkSeed(int ALayerId, TSSheetPrintoutStep AStep);
  bool FitsOrBreak(int AHeight);
  void AddSeparator(int AHeight);
  void ResetBlock(bool AMarkStart);
  // The heights of the rows counted; each row counted is appended to ARows when given.
  using RowList = std::vector<TSSheetPrintoutRow*>;
  int PivotHeaderHeight(bool AConsume, RowList* ARows = nullptr);
  int BodyHeadersHeight(bool AConsume, RowList* ARows = nullptr);
  int HeadHeight(int ALayerId, bool APrepare, RowList* ARows = nullptr);
  void ReprintHeads(int AToLayerId);
  void PlaceHead(int ALayerId);
  void PlacePageTop(bool AWithSeparator, bool AForGrandTotal = false);
  bool KeepTogether(int ALayerId, int AHeight, bool AAccumulate);
  void PlaceBodyRow(int ALayerId);
  void PlaceCollapsedRow();
  void PlaceOmissis();
  void PlaceTotals();
  void PlaceGrandTotal();
  void PlaceTitle();

  // ---- the record of what is placed
  TSPlacedPiece& Record(TSPlacedPieceKind AKind, TSSheetPrintoutRow* ARow, int ATop);
  // Records head, header and pivot rows stacked from ATop: the pivot row follows the
  // pivot level, the others the level of AFollowerLayerId.
  void RecordRows(const RowList& ARows, int ATop, int AFollowerLayerId, bool ASeekLookup, int AFromBand = 0);
  // The pivot level follows the page-top headers in pivot mode.
  int PageTopFollower() const;
  // Takes the current page's pieces that lie at or below ATop, those of a kept block.
  std::vector<TSPlacedPiece> TakePiecesFrom(int ATop);
  // The level rows shown now, shared with the last piece when unchanged.
  qint32 CurrentRows();

  // The body row's height showing the item cells of layers AFirstLayerId to ALastLayerId.
  int BodyRowHeight(int AFirstLayerId, int ALastLayerId);
  bool PrintsHeads(int ALayerId) const;
  bool HasTotalsOnHeads(int ALayerId) const;
  TSLevel& LayerLevel(int ALayerId) const;
  // The current row of the layer's level stands for no data record (a null or missing item).
  bool IsVirtualRow(int ALayerId) const;

  TSSheetPrintout& P;
  const int FPageHeight;

  // Page columns.
  int FTabStart = 0;
  int FTabOffset = 0;
  int FWidestRight = 0;

  // The cursor.
  int FY = 0;
  bool FHasContent = false;
  bool FPageTopPending = false;
  bool FTitlePending = false;
  TSGridPrintoutSeed* FSeed = nullptr;
  std::vector<qint32> FRowIndex;
  std::vector<TSGridPrintoutStates> FState;
  std::vector<qint32> FHeadHeight;
  std::vector<qint32> FChildCount;
  // Per layer, whether the layer's walk has placed children of its rows so far.
  std::vector<bool> FChildrenPlaced;
  int FBodyFromLayer = 0;
  TSHeaderKindFlags FBodyHeaderPending{};
  TSHeaderKindFlags FHeadHeaderPending{};
  int FBlockStart = 0;
  int FBlockHeight = 0;
  int FFullFirstRowHeight = 0;
  int FFirstRowHeight = 0;
  bool FKeepWithBody = false;
  bool FFirstBodyRow = false;
  int FSaveLayer = 0;
  // The layer whose rows the walk is going through.
  int FWalkingLayer = 0;
  // The light adjustment of the next body row; starts again at every page and parent.
  bool FAlternate = false;
  // While an omission mark is placed: its row and layer.
  TSSheetPrintoutRow* FOmissisRow = nullptr;
  int FOmissisLayer = -1;
  // The piece whose height is the block's first row height; -1 none.
  int FFirstRowPiece = -1;
};
