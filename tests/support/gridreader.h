// A reader of what a sheet frame's grid shows, for tests that check the screen rather than
// the model: the row sets in grid order with the level (or other sheet object) each one
// shows, their rows with the row index they stand for, and every text cell with its text,
// its hint, the sheet object it shows and the pivot index of its sector. Header rows,
// label rows and data rows are all read; the caller picks by the objects.
#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "query/column.h"
#include "query/level.h"
#include "query/sheet.h"

namespace ulmaro::test {

struct TSGridShownCell {
  TSGridCell* Cell = nullptr;
  QString Text;
  TSLevel* Level = nullptr;          // a level caption or level cell
  TSSheetObject* Object = nullptr;   // any other sheet object the cell shows
  TSColumn* Column = nullptr;        // Object, when it is a column
  int PivotIndex = 0;                // of the cell's sector
  TSSheetObject* SectorObject = nullptr;
};

struct TSGridShownRow {
  TSGridRow* Row = nullptr;
  int Position = 0;  // the row index in its level (0 for header and label rows)
  std::vector<TSGridShownCell> Cells;

  // The texts of the cells showing a column that satisfies APick, in grid order.
  template <class Pick>
  QStringList Texts(Pick APick) const {
    QStringList result;
    for (const TSGridShownCell& cell : Cells)
      if (cell.Column && APick(*cell.Column)) result << cell.Text;
    return result;
  }
  // The text of the first cell showing a column of AKind of ALevel; null when none.
  QString Text(const TSLevel* ALevel, TSColumnKind AKind) const {
    for (const TSGridShownCell& cell : Cells)
      if (cell.Column && cell.Column->GetKind() == AKind && cell.Column->GetLevel() == ALevel) return cell.Text;
    return {};
  }
};

struct TSGridShownRowSet {
  TSGridRowSet* Set = nullptr;
  TSLevel* Level = nullptr;  // the level the set belongs to, if any
  bool CanFocus = false;     // a set of data rows (not a label or header row)
  std::vector<TSGridShownRow> Rows;
};

class TSGridReader {
 public:
  TSGridReader(const TSGrid& AGrid, const TSSheet& ASheet) : FGrid(AGrid), FSheet(ASheet) {}

  TSLevel* LevelOf(const void* AData) const {
    for (const auto& level : FSheet.Levels)
      if (static_cast<const void*>(level.get()) == AData) return level.get();
    return nullptr;
  }

  TSGridShownRow ReadRow(TSGridRow& ARow) const {
    TSGridShownRow shown;
    shown.Row = &ARow;
    shown.Position = ARow.Position;
    for (const auto& sector : ARow.GridSectors) {
      // A sector's data is a sheet object, never a level.
      auto* sectorObject = sector->Data && !LevelOf(sector->Data) ? static_cast<TSSheetObject*>(sector->Data) : nullptr;
      for (const auto& cell : sector->GridCells) {
        auto* text = dynamic_cast<TSTextGridCell*>(cell.get());
        if (!text) continue;
        TSGridShownCell c;
        c.Cell = cell.get();
        c.Text = text->Text();
        c.PivotIndex = sector->PivotIndex;
        c.SectorObject = sectorObject;
        c.Level = LevelOf(cell->Data);
        if (cell->Data && !c.Level) {
          c.Object = static_cast<TSSheetObject*>(cell->Data);
          c.Column = dynamic_cast<TSColumn*>(c.Object);
        }
        shown.Cells.push_back(c);
      }
    }
    return shown;
  }

  // Every row set of the strip tree, in grid order.
  std::vector<TSGridShownRowSet> Read() const {
    std::vector<TSGridShownRowSet> result;
    for (const auto& child : FGrid.GridStrip->Children) {
      auto* set = dynamic_cast<TSGridRowSet*>(child.get());
      if (!set) continue;
      TSGridShownRowSet shown;
      shown.Set = set;
      shown.Level = LevelOf(set->Data);
      shown.CanFocus = set->Options.Contains(TSGridLayerOption::gloCanFocus);
      for (const auto& row : set->Children) shown.Rows.push_back(ReadRow(*static_cast<TSGridRow*>(row.get())));
      result.push_back(std::move(shown));
    }
    return result;
  }

  // The data rows shown for ALevel (its focusable row set), in grid order.
  std::vector<TSGridShownRow> LevelRows(const TSLevel* ALevel) const {
    std::vector<TSGridShownRow> rows;
    for (TSGridShownRowSet& set : Read())
      if (set.Level == ALevel && set.CanFocus)
        for (TSGridShownRow& row : set.Rows) rows.push_back(std::move(row));
    return rows;
  }

  // Every text on the grid and every cell's hint.
  QStringList AllTexts() const {
    QStringList texts;
    for (const TSGridShownRowSet& set : Read())
      for (const TSGridShownRow& row : set.Rows)
        for (const TSGridShownCell& cell : row.Cells) {
          texts << cell.Text;
          const QString hint = cell.Cell->HintText();
          if (!hint.isEmpty()) texts << hint;
        }
    return texts;
  }

 private:
  const TSGrid& FGrid;
  const TSSheet& FSheet;
};

}  // namespace ulmaro::test
