// Counting the rows of a sheet export.
#include "export/exportrows.h"

#include "foundation/abort.h"
#include "query/band.h"
#include "query/level.h"
#include "query/sheet.h"
#include "query/task.h"

namespace {

// Counts by recursion from the root layer down to the body layer. It moves the current row of the
// levels it walks, so it runs between BeginRead and EndRead.
class TSExportRowCounter {
 public:
  TSExportRowCounter(TSReadMode AReadMode, TSLayer* ABodyLayer, bool AMarkedOnly)
      : FReadMode(AReadMode), FBodyLayer(ABodyLayer), FMarkedOnly(AMarkedOnly) {}

  int Count(TSLayer& ALayer) {
    if (PollTaskAbort()) Abort();
    TSLevel* level = ALayer.RightLevel();
    if (!level) return 0;
    if (&ALayer == FBodyLayer) {
      if (!FMarkedOnly) return level->RowCount();
      int marked = 0;
      for (int r = 0; r < level->RowCount(); ++r) {
        level->GotoRow(r, false, true);
        if (level->IsMarkedRow()) ++marked;
      }
      return marked;
    }
    int count = 0;
    // The row is made current first, because the mark and pack tests and the child level all work
    // from the current row.
    const auto visit = [&](int ARow) {
      level->GotoRow(ARow, false, true);
      if ((FMarkedOnly && !level->IsMarkedRow()) || level->IsPackRow()) return;
      level->SynchronizeChildLevel(false);
      TSLevel* child = level->ChildLevel;
      if (!child || !child->Layer) return;
      if (child->Layer == FBodyLayer) {
        TSLevel* right = FBodyLayer->RightLevel();
        // Parents with 4, 0 and 2 body rows add 4 + 1 + 2 = 7.
        count += std::max(1, right ? right->RowCount() : 0);
      } else {
        count += Count(*child->Layer);
      }
    };
    if (FReadMode == TSReadMode::rmCurrentPage) {
      // A negative index means no current row, which adds nothing.
      if (level->CurrentRowIndex() >= 0) visit(level->CurrentRowIndex());
    } else {
      for (int r = 0; r < level->RowCount(); ++r) visit(r);
    }
    return count;
  }

 private:
  TSReadMode FReadMode;
  TSLayer* FBodyLayer;
  bool FMarkedOnly;
};

}  // namespace

void CountExportRows(TSSheet& ASheet, TSReadMode AReadMode, TSReadOptions AReadOptions, bool AToBodyLevel,
                     int& ARowCount, int& APivotCount) {
  // Cleared first, so a count that is aborted leaves both at 0.
  ARowCount = 0;
  APivotCount = 0;
  TSLayer* root = nullptr;
  TSLayer* body = nullptr;
  bool markedOnly = false;
  ASheet.GetReadParams(AReadMode, AReadOptions, root, body, markedOnly);
  ASheet.BeginRead(AReadMode, AToBodyLevel && body ? body->RightLevel() : nullptr);
  // Declared after BeginRead, so it ends only a read that has begun, also when Abort unwinds out
  // of the count.
  struct EndRead {
    TSSheet& Sheet;
    ~EndRead() { Sheet.EndRead(); }
  } endRead{ASheet};
  if (root) ARowCount = TSExportRowCounter(AReadMode, body, markedOnly).Count(*root);
  if (ASheet.DataBand) APivotCount = ASheet.DataBand->PivotCount;
}
