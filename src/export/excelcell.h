// The column tree of a sheet export: layer, band, section and slice cells over the leaf
// columns that the spreadsheet, CSV and send exports write, in the order of the sheet's
// layout, with the leaf-column count and pivot count of each band kind.
#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

#include "formats/formattypes.h"
#include "foundation/enumeration.h"

class TSDisplayColumn;
class TSLayer;
class TSSheet;
enum class TSBandKind : int;

class TSExcelCell {
 public:
  // A cell under AParent (none for a root); Create also appends it to the parent's
  // children, which own it.
  explicit TSExcelCell(TSExcelCell* AParent = nullptr);
  static TSExcelCell& Create(TSExcelCell& AParent);
  TSExcelCell(const TSExcelCell&) = delete;
  TSExcelCell& operator=(const TSExcelCell&) = delete;

  std::vector<std::unique_ptr<TSExcelCell>> Children;
  // Leaf columns under the cell (a leaf counts itself).
  int ColCount = 0;
  // A leaf's sheet column (not owned); none for inner cells.
  TSDisplayColumn* DisplayColumn = nullptr;
  int FlxFormat = 0;
  // Empty when that kind of header is not shown.
  QString Header;
  int IsSharedFlxFormat = -1;
  int LeftPosition = 0;
  QString NumberFormat;
  // Applied to numeric values before they are written.
  double NumberScale = 1.0;
  TSExcelCell* Parent;
  int TopPosition = 0;
  QVariant Value;

  // Adds one column to the cell and to every ancestor.
  void IncColumnCount();
  // NumberFormat and NumberScale from the display of DisplayColumn: its data formatter's
  // format converted for the spreadsheet, made a percentage format for percentage kinds
  // and values in the percentage unit (these scaled by 0.01). Nothing for a display that
  // cannot fetch or a temporal value of an abstract period.
  void SetNumberParams();
  // The column's current value (its export variant with the options), a number scaled by
  // NumberScale; AIsShared tells a value the fetcher flags as shared.
  QVariant AsNumber(TSExportFormatOptions AOptions, bool& AIsShared) const;
  // Sorts the children by TopPosition, then LeftPosition.
  void SortChildren();
  // The cells without children under this cell, in tree order.
  void CollectLeaves(std::vector<TSExcelCell*>& ALeaves);
};

// The header kinds a sheet shows, and whether a band column whose display is empty
// still gets a column (the spreadsheet keeps it, the CSV leaves it out).
struct TSExcelColumnsOptions {
  bool ShowSectionHeaders = false;
  bool ShowSliceHeaders = false;
  bool ShowColumnHeaders = false;
  bool SkipEmptyDisplays = false;
};

// The column tree of one export run, the one the workbook, the CSV and the send write.
class TSExcelColumns {
 public:
  // Builds the item columns of the layers from the first to the body layer, the band
  // columns of the data band (and in pivot mode of the total band) and the pivot header
  // cells, for a read of the sheet in AReadMode. Every leaf and pivot header cell gets its
  // number parameters; slices and sections without columns get no cell. The data band's
  // pivot count is the band's own in pivot mode.
  void Build(TSSheet& ASheet, const TSExcelColumnsOptions& AOptions, TSReadMode AReadMode = TSReadMode::rmAllLevels,
             TSReadOptions AReadOptions = {});

  TSLayer* FirstLayer = nullptr;
  TSLayer* BodyLayer = nullptr;
  // One root per layer from the first to the body layer.
  std::vector<std::unique_ptr<TSExcelCell>> LayerCells;
  // One root per band kind; the pivot header cells stand under the item band's root.
  std::array<std::unique_ptr<TSExcelCell>, 3> BandCells;
  std::array<int, 3> LeafCounts{};
  std::array<int, 3> PivotCounts{1, 1, 1};
  std::vector<TSExcelCell*> PivotHeaderCells;
  // The bands written after the items, in order: the data band, then in pivot mode the
  // total band, each when visible.
  std::vector<TSBandKind> ShownBands;
  // Leaves in tree order: per layer (as LayerCells), and per band kind.
  std::vector<std::vector<TSExcelCell*>> LayerLeaves;
  std::array<std::vector<TSExcelCell*>, 3> BandLeaves;
  bool MarkedOnly = false;

  // The leaves under a cell, in tree order.
  static void CollectLeaves(const TSExcelCell& ACell, std::vector<TSExcelCell*>& ALeaves);
  TSExcelCell& BandCell(TSBandKind AKind) const;
  int LeafCount(TSBandKind AKind) const;
  int PivotCount(TSBandKind AKind) const;
  // The worksheet columns: the item leaves, then each shown band's leaves once per pivot.
  qint64 ColumnCount() const;
};
