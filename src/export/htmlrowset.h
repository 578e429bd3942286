// The table rows of one grid row kind of an HTML export: per band kind a matrix of cells
// [table column][row], placed at the grid positions of their sheet objects and completed
// with spans and filler cells so that every slot of the table is covered once.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "foundation/gridcellstyle.h"

class TSBandObject;
class TSLevel;

class TSHTMLCell {
 public:
  // The sheet object the cell stands for; none for a filler.
  TSBandObject* BandObject = nullptr;
  int ColSpan = 1;
  int RowSpan = 1;
  // The fixed text; display columns of value rows take theirs when written.
  QString Text;

  // The light adjustment of the band object's section option; false without one.
  bool ApplyBandLightAdjustment() const;
};

// The sorted distinct grid positions of one band kind; table column i runs from position i
// to position i + 1.
using TSHTMLColumnGrid = std::vector<int>;

class TSHTMLRowSet {
 public:
  TSHTMLRowSet(TSGridRowKind AGridRowKind, TSLevel* ALevel, int ARowCount, const std::array<int, 3>& AColumnCounts);

  // [band kind][table column][row]; empty for a band kind without table columns.
  std::array<std::vector<std::vector<std::unique_ptr<TSHTMLCell>>>, 3> HTMLCellArrays;
  TSGridRowKind GridRowKind;
  TSLevel* Level;
  QStringList Lines;
  int RowCount;

  int ColumnCount(int ABand) const { return int(HTMLCellArrays[std::size_t(ABand)].size()); }
  TSHTMLCell* Cell(int ABand, int AColumn, int ARow) const;
  // A cell at the table column of the grid position; none when the position is not on the
  // grid, the row is outside the set or the slot is taken.
  TSHTMLCell* Place(int ABand, const TSHTMLColumnGrid& AGrid, int APosition, int ARow, TSBandObject* ABandObject,
                    const QString& AText = {});
  // Spans, column owners and fillers (the grids of the three band kinds).
  void Complete(const std::array<TSHTMLColumnGrid, 3>& AGrids);

 private:
  void CompleteBand(int ABand, const TSHTMLColumnGrid& AGrid);
};
