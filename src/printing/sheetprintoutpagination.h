// The pagination walk of a sheet printout: the page columns, then the sheet's row layers
// walked recursively as they will print, adding up titles, heads, headers, body rows,
// totals and separators, and starting a page with a seed wherever the next piece does not
// fit. It measures and draws nothing.
#pragma once

#include <QtGlobal>

#include <vector>

#include "printing/printoutseeds.h"
#include "printing/sheetprintout.h"

class TSLayer;
class TSLevel;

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
  int PivotHeaderHeight(bool AConsume);
  int BodyHeadersHeight(bool AConsume);
  int HeadHeight(int ALayerId, bool APrepare);
  void ReprintHeads(int AToLayerId);
  void PlaceHead(int ALayerId);
  void PlacePageTop(bool AWithSeparator);
  bool KeepTogether(int ALayerId, int AHeight, bool AAccumulate);
  void PlaceBodyRow(int ALayerId);
  void PlaceCollapsedRow();
  void PlaceOmissis();
  void PlaceTotals();
  void PlaceGrandTotal();
  void PlaceTitle();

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
};
