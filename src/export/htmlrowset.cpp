/*
 * Holds the cells of one kind of table row in a matrix per band and works out their spans. Cells
 * are placed first, by grid position; completing the set then widens them, grows them downwards
 * and puts fillers into the slots still free. Placing has to be finished by then, because the
 * record of covered slots exists only while a band is being completed.
 */
#include "export/htmlrowset.h"

#include <algorithm>

#include "formats/sheetoptions.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sector.h"

bool TSHTMLCell::ApplyBandLightAdjustment() const {
  const TSSection* section = BandObject ? BandObject->GetSection() : nullptr;
  return section && section->SectionOption && section->SectionOption->ApplyLightAdjustment;
}

TSHTMLRowSet::TSHTMLRowSet(TSGridRowKind AGridRowKind, TSLevel* ALevel, int ARowCount,
                           const std::array<int, 3>& AColumnCounts)
    : GridRowKind(AGridRowKind), Level(ALevel), RowCount(std::max(0, ARowCount)) {
  for (std::size_t b = 0; b < 3; ++b) {
    HTMLCellArrays[b].resize(std::size_t(std::max(0, AColumnCounts[b])));
    for (auto& column : HTMLCellArrays[b]) column.resize(std::size_t(RowCount));
  }
}

// A column or row outside the matrix gives null, but the band index is not checked and must be 0
// to 2.
TSHTMLCell* TSHTMLRowSet::Cell(int ABand, int AColumn, int ARow) const {
  const auto& matrix = HTMLCellArrays[std::size_t(ABand)];
  if (AColumn < 0 || AColumn >= int(matrix.size()) || ARow < 0 || ARow >= RowCount) return nullptr;
  return matrix[std::size_t(AColumn)][std::size_t(ARow)].get();
}

// The binary search needs a sorted grid. With positions 0, 3, 7, position 3 gives column 1 and
// position 4 gives no cell. The first cell placed in a slot keeps it.
TSHTMLCell* TSHTMLRowSet::Place(int ABand, const TSHTMLColumnGrid& AGrid, int APosition, int ARow,
                                TSBandObject* ABandObject, const QString& AText) {
  const auto found = std::lower_bound(AGrid.begin(), AGrid.end(), APosition);
  if (found == AGrid.end() || *found != APosition) return nullptr;
  const int column = int(found - AGrid.begin());
  auto& matrix = HTMLCellArrays[std::size_t(ABand)];
  if (column >= int(matrix.size()) || ARow < 0 || ARow >= RowCount) return nullptr;
  auto& slot = matrix[std::size_t(column)][std::size_t(ARow)];
  if (slot) return nullptr;
  slot = std::make_unique<TSHTMLCell>();
  slot->BandObject = ABandObject;
  slot->Text = AText;
  return slot.get();
}

void TSHTMLRowSet::Complete(const std::array<TSHTMLColumnGrid, 3>& AGrids) {
  for (int b = 0; b < 3; ++b)
    if (!HTMLCellArrays[std::size_t(b)].empty()) CompleteBand(b, AGrids[std::size_t(b)]);
}

namespace {

const TSSector* HtmlColumnSector(const TSBandObject* ABandObject) {
  if (!ABandObject || ABandObject->SheetObjectKind() != TSSheetObjectKind::sokColumn) return nullptr;
  return static_cast<const TSColumn*>(ABandObject)->GetSector();
}

}  // namespace

// Works in passes that depend on each other: widths, downward growth, column owners, fillers. The
// grid must hold at least as many positions as the band has columns, since it is indexed by column
// unchecked.
void TSHTMLRowSet::CompleteBand(int ABand, const TSHTMLColumnGrid& AGrid) {
  auto& matrix = HTMLCellArrays[std::size_t(ABand)];
  const int columns = int(matrix.size());
  const int rows = RowCount;
  std::vector<std::vector<bool>> taken(static_cast<std::size_t>(columns), std::vector<bool>(static_cast<std::size_t>(rows)));
  const auto cell = [&](int c, int r) { return matrix[std::size_t(c)][std::size_t(r)].get(); };
  const auto isTaken = [&](int c, int r) { return bool(taken[std::size_t(c)][std::size_t(r)]); };
  const auto take = [&](int c, int r, int span, bool value) {
    for (int k = c; k < c + span; ++k) taken[std::size_t(k)][std::size_t(r)] = value;
  };

  // The columns a cell covers in its row.
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      TSHTMLCell* p = cell(c, r);
      if (!p) continue;
      if (p->BandObject) {
        // With grid 0, 3, 7, 10, a cell at 0 of width 7 ends at column 2 and spans 2 columns; a
        // width of 5 is rounded up to the same 2. The clamp keeps at least one column and stays
        // inside the table.
        const int end = AGrid[std::size_t(c)] + p->BandObject->GetGridWidth();
        const int endColumn = int(std::lower_bound(AGrid.begin(), AGrid.end(), end) - AGrid.begin());
        p->ColSpan = std::clamp(endColumn - c, 1, columns - c);
      } else {
        // A cell without a sheet object runs to the right edge of the table.
        p->ColSpan = columns - c;
      }
    }
  // All widths are marked before any cell grows, so that growth stops above every slot a lower
  // cell covers.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (TSHTMLCell* p = cell(c, r)) take(c, r, std::min(p->ColSpan, columns - c), true);

  // Downwards while the rows below are free over the whole width; a column cell only from
  // the last row of its sector.
  const auto grow = [&](TSHTMLCell& p, int c, int r) {
    const TSSector* sector = HtmlColumnSector(p.BandObject);
    // In a sector of 2 visible rows, a column cell in row 0 keeps one row and only one in row 1
    // may grow.
    if (sector && r + 1 != sector->VisibleRowCount) return;
    const int span = std::min(p.ColSpan, columns - c);
    for (int next = r + 1; next < rows; ++next) {
      // The whole width is tested before any slot is taken, so a blocked row is left untouched.
      for (int k = c; k < c + span; ++k)
        if (isTaken(k, next)) return;
      take(c, next, span, true);
      ++p.RowSpan;
    }
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (TSHTMLCell* p = cell(c, r)) {
        p->RowSpan = 1;
        grow(*p, c, r);
      }

  // The sector that owns each column: the first column or sector cell from the top. A
  // sector cell only marks its place and is removed.
  std::vector<TSBandObject*> owners(static_cast<std::size_t>(columns));
  // Carried from column to column: one without a column or sector cell inherits the owner on its
  // left, and leading ones have none.
  TSBandObject* owner = nullptr;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      TSHTMLCell* p = cell(c, r);
      if (!p || !p->BandObject) continue;
      const TSSheetObjectKind kind = p->BandObject->SheetObjectKind();
      if (kind == TSSheetObjectKind::sokColumn) {
        owner = static_cast<TSColumn*>(p->BandObject)->GetSector();
        break;
      }
      if (kind == TSSheetObjectKind::sokSector) {
        owner = p->BandObject;
        // The slots of the removed cell are freed over its grown rows too, so that the fillers
        // below can cover them.
        for (int k = r; k < std::min(rows, r + p->RowSpan); ++k) take(c, k, std::min(p->ColSpan, columns - c), false);
        matrix[std::size_t(c)][std::size_t(r)].reset();
        break;
      }
    }
    owners[std::size_t(c)] = owner;
  }

  // Fillers over the free slots, as wide as the free columns of the same owner.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (isTaken(c, r)) continue;
      auto filler = std::make_unique<TSHTMLCell>();
      filler->BandObject = owners[std::size_t(c)];
      int span = 1;
      // Four free columns with owners A, A, B, B get two fillers of 2 columns each.
      while (c + span < columns && !isTaken(c + span, r) && !cell(c + span, r) &&
             owners[std::size_t(c + span)] == filler->BandObject)
        ++span;
      filler->ColSpan = span;
      take(c, r, span, true);
      // A filler never stands for a column, so the last row rule does not hold it back. The rows
      // it grows over count as taken and get no filler of their own.
      grow(*filler, c, r);
      matrix[std::size_t(c)][std::size_t(r)] = std::move(filler);
    }
}
