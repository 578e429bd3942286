// The arithmetic of moving a column, a section or a slice in a sheet: a drop gives the
// moved objects position numbers between their new neighbours and spreads the others
// apart, in 64 bits; then every position set is ranked back to 0, 1, 2, … so that the
// stored 32-bit numbers stay small however often the user moves things. Plain functions
// over copies of the option values, so that the sheet frame only reads and writes them.
#pragma once

#include <QtGlobal>

#include <vector>

#include "gui/dropposition.h"

// Dense ranks of the placed (non-negative) positions from 0, in their order, equal values
// sharing a rank; a negative position (not placed) stays as it is.
std::vector<qint32> RankDropPositions(const std::vector<qint64>& APositions);

// One column option of the target's sector as a column drop reads and writes it.
struct TSColumnDropOption {
  qint64 GridLeft = 0;
  qint64 LeftPosition = 0;
  qint64 TopPosition = 0;
  qint64 GridWidth = 0;
  qint64 ColumnGridWidth = 0;
  qint64 ScreenTextExtent = 0;
  bool Visible = true;   // IsColumnVisible
  bool Moving = false;   // belongs to the source's display column
  bool Label = false;
};

// The sector's options and which of them are the source's and the target's display and
// label options (a missing label option is -1).
struct TSColumnDrop {
  std::vector<TSColumnDropOption> Options;
  int Source = -1;
  int SourceLabel = -1;
  int Target = -1;
  int TargetLabel = -1;
  // The target's option is right-aligned and the target is not a quantity column.
  bool TargetRightAligned = false;
};

// Moves the source's pair of options to the drop position, spreads the others apart and
// ranks LeftPosition and TopPosition again; GridLeft and GridWidth are set as the drop
// asks (the sector lays them out again afterwards). Only above, below, left and right
// move anything; then the options not placed yet take places in the order shown first.
void DropColumnPositions(TSColumnDrop& ADrop, TSDropPosition APosition);

// Section drop: ALeftPositions are those of every section option of the customization.
// The source lands left or right of the target; the others keep their order. Ranked.
void DropSectionPositions(std::vector<qint64>& ALeftPositions, int ASource, int ATarget, TSDropPosition APosition);

// One slice of the section, in the section's order, with its group (slices of one group
// share Group and stand together, the group's right slice first).
struct TSSliceDropSlice {
  qint64 LeftPosition = 0;
  bool SideMode = false;
  int Group = 0;
  bool Visible = true;
};

struct TSSliceDropResult {
  std::vector<qint32> LeftPositions;  // ranked
  std::vector<bool> SideModes;
  std::vector<int> Moved;             // the slices that moved, in their order
  // Stacked into another group: the moved slices' columns go under that group's columns.
  bool IntoOtherGroup = false;
};

// Moves slice ASource to the drop position at slice ATarget of the same section. The only
// visible slice of a group takes its hidden companions along.
TSSliceDropResult DropSlicePositions(const std::vector<TSSliceDropSlice>& ASlices, int ASource, int ATarget,
                                     TSDropPosition APosition);
