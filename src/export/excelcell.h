// The column tree of a sheet written as a worksheet: layers, sections and slices as inner
// cells, the worksheet's columns as leaves. The tree is built once before anything is
// written and then only walked.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class TSDisplayColumn;

class TSExcelCell {
 public:
  // A new child appended to AParent's children; the parent owns it.
  static TSExcelCell& Create(TSExcelCell& AParent);
  // A root, owned by the caller.
  TSExcelCell() = default;
  TSExcelCell(const TSExcelCell&) = delete;
  TSExcelCell& operator=(const TSExcelCell&) = delete;

  std::vector<std::unique_ptr<TSExcelCell>> Children;
  // Leaf columns under this cell; a leaf counts itself once IncColumnCount ran for it.
  int ColCount = 0;
  // For a leaf: the sheet column whose values fill the worksheet column.
  TSDisplayColumn* DisplayColumn = nullptr;
  // The workbook format of the column's data cells.
  int FlxFormat = 0;
  // Empty when that kind of header is not shown.
  QString Header;
  // The format of shared values, made on first need; -1 until then.
  int IsSharedFlxFormat = -1;
  int LeftPosition = 0;
  QString NumberFormat;
  double NumberScale = 1.0;
  TSExcelCell* Parent = nullptr;
  // The row of a column in a layout of several column rows; sorts before LeftPosition.
  int TopPosition = 0;

  // One more leaf column here and in every ancestor.
  void IncColumnCount();
  // Children by TopPosition, then LeftPosition; equal cells keep their order.
  void SortChildren();
  // The leaves under this cell in tree order; none for a cell without children.
  void CollectLeaves(std::vector<TSExcelCell*>& ALeaves);
};
