// The list-sheet frame: the header row and the rows of the active track that fill the
// screen, marks through the level's sort track, header scripts edited in edit mode.
#include "designer/listsheetframe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "designer/sheetframeseams.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/listsheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"

// Builds the part of a flat record table that is on screen, using three kinds of index: a position
// in the active track, the level row stored there, and the mark bit which the sort track gives for
// that row. PrepareBottomLevel takes the bottom level and fills the full track, SetActiveTrack
// chooses which positions count and refreshes the view, and FillGridRows creates the header and
// then the rows. Rows come from CreateListRow, which moves the level before reading column texts.
// Marks live in the level track, not in the rows, so rebuilding rows loses none. The active track
// is borrowed and must outlive its use here.
TSListSheetFrame::TSListSheetFrame(QWidget* AOwner) : TSSheetFrame(AOwner), FFullTrack(std::make_unique<TSTrack>()) {
  grGrid->OnBackgroundMouseDown = [this](TSGrid*, Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int) {
    grGridBackgroundMouseDown(AButton);
  };
  grGrid->OnCellCanDrag = [this](TSGridCell* ACell, bool& ACanDrag) { grGridCellCanDrag(ACell, ACanDrag); };
  grGrid->OnCellCanEdit = [this](TSGridCell* ACell, bool& ACanEdit) { grGridCellCanEdit(ACell, ACanEdit); };
}

TSListSheetFrame::~TSListSheetFrame() = default;

// Null when no sheet is set or when the sheet is of another kind.
TSListSheet* TSListSheetFrame::ListSheet() const { return dynamic_cast<TSListSheet*>(Sheet); }

void TSListSheetFrame::FrameResize() {
  TSSheetFrame::FrameResize();
  // Before an active track is set FillGridRows has no rows to build, so a resize then needs no
  // refresh.
  if (Sheet && FActiveTrack) UpdateView();
}

void TSListSheetFrame::PrepareBottomLevel() {
  TSGridLevel* gridLevel = GridLevel(FBottomLevelId);
  SetFocusedGridLevel(gridLevel);
  FLevelTrack = nullptr;
  // Emptied before the early return, so that a missing level leaves an empty full track and not
  // the rows of the previous one.
  FFullTrack->Indexes.clear();
  if (!gridLevel || !gridLevel->Level) return;
  gridLevel->TopRowIndex = 0;
  FLevelTrack = gridLevel->Level->LevelTrack.get();
  // A negative row count is raised to 0 first; cast straight to size_t it would ask for an
  // enormous vector.
  FFullTrack->Indexes.resize(std::size_t(std::max(0, gridLevel->Level->RowCount())));
  for (std::size_t i = 0; i < FFullTrack->Indexes.size(); ++i) FFullTrack->Indexes[i] = int(i);
}

void TSListSheetFrame::SetActiveTrack(TSTrack* AValue) {
  FActiveTrack = AValue;
  grGrid->ClearRowsSelection(true);
  if (TSGridLevel* gridLevel = FocusedGridLevel()) {
    // An empty or null track gives -1, which the clamps below raise to 0 so that their upper bound
    // never falls under the lower one. With 5 entries last is 4, and a focused row of 9 becomes 4.
    const int last = AValue ? AValue->Count() - 1 : -1;
    gridLevel->FocusedRowIndex = std::clamp(gridLevel->FocusedRowIndex, 0, std::max(0, last));
    gridLevel->TopRowIndex = std::clamp(gridLevel->TopRowIndex, 0, std::max(0, last));
  }
  UpdateView();
}

// ---- rows

// Rows are built down to one height of the frame's own screen below the top row.
int TSListSheetFrame::ListScreenHeight() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  // 768 stands in when the application has no screen at all.
  return s ? s->geometry().height() : 768;
}

// Works in two directions. With ATopRowIndex at 0 or above, the rows are built upward from
// ABottomRowIndex and then continued below it; with a negative one they are built downward from
// the level's TopRowIndex. In both cases h carries the height used so far, and the fill methods
// add to it. Without a style, a bottom level or an active track nothing is created.
void TSListSheetFrame::FillGridRows(int ATopRowIndex, int ABottomRowIndex) {
  TSGrid& g = *grGrid;
  TSSheetStyle* style = FirstSheetStyle();
  TSGridLevel* bottom = BottomGridLevel();
  TSSection* section = Sheet->ItemsSection();
  if (!style || !bottom || !bottom->Level || !FActiveTrack) return;
  const TSGridBandKind kind =
      section && section->SectionOption ? section->SectionOption->GridBandKind : TSGridBandKind::gbkItem;
  const TSSheetFormat& format = Sheet->AcquireSheetFormat(true);

  // A one-pixel line on top, then the header row.
  TSGridRowSet::Create(g.GridStrip.get(), -1, 0, {}, 1);
  int h = 1;
  TSGridRowSet* header = TSGridRowSet::Create(g.GridStrip.get(), -1, 1, {}, -1);
  TSGridRow* headerRow = TSGridRow::Create(header, 0);
  TSGridCellStyle* indicatorStyle = style->LabelGridCellStyle(TSGridBandKind::gbkIndicator, TSGridRowKind::grkColumnHeader);
  if (FIndicatorGridBand)
    TSGridCell::Create<TSHeaderGridCell>(TSGridSector::Create(headerRow, FIndicatorGridBand, indicatorStyle), 0,
                                         FIndicatorWidth, 0, 0)
        ->Options = {TSGridCellOption::gcoCanSize};
  // Unlike the indicator header, this cell gets no gcoCanSize, so the option to resize is not
  // offered for the check box column.
  if (FCheckBoxGridBand)
    TSGridCell::Create<TSHeaderGridCell>(TSGridSector::Create(headerRow, FCheckBoxGridBand, indicatorStyle), 0,
                                         FCheckBoxWidth, 0, 0);
  if (section)
    for (const auto& group : section->SliceGroups) {
      TSSlice* right = group->RightSlice;
      TSSliceSector* sector = right && group->Visible ? right->Sector(FBottomLevelId) : nullptr;
      TSGridBand* gridBand = right ? right->GetGridBand(0) : nullptr;
      // A group adds header cells only when it is visible and its right slice has both a grid band
      // and a visible sector for the bottom level. CreateListRow applies the same test, which
      // keeps header and rows in step.
      if (!sector || !gridBand || !sector->GetVisible()) continue;
      TSGridSector* gridSector =
          TSGridSector::Create(headerRow, gridBand, style->LabelGridCellStyle(kind, TSGridRowKind::grkColumnHeader));
      gridSector->Data = static_cast<TSSheetObject*>(sector);
      for (TSColumn* column : sector->VisibleColumns) {
        const TSColumnOption* option = column->ColumnOption;
        auto* cell = TSGridCell::Create<TSHeaderGridCell>(gridSector, column->GetGridLeft(), column->GetGridWidth(),
                                                          option ? option->LeftPosition : 0,
                                                          option ? option->TopPosition : 0);
        // Stored as a TSSheetObject pointer because EditGridCell casts Data back to exactly that
        // type before it looks for a TSColumn. SetSortArrows compares through the same base type.
        cell->Data = static_cast<TSSheetObject*>(column);
        cell->Options = {TSGridCellOption::gcoCanEdit, TSGridCellOption::gcoCanMove, TSGridCellOption::gcoCanSelect,
                         TSGridCellOption::gcoCanSize};
        if (format.Options.Contains(TSSheetFormatOption::sfoMultiLineHeaders))
          cell->Options.Include(TSGridCellOption::gcoMultiLineText);
        if (style->Options.Contains(TSSheetStyleOption::ssoCutBandHeaderCorner))
          cell->Options.Include(TSGridCellOption::gcoRoundCorner);
        cell->SetText(column->GetHeader());
      }
    }
  g.GridBandUpdated();
  // Added once the header cells exist. With a header 24 pixels high h becomes 25, line included,
  // and that is where the rows start.
  h += headerRow->Height();

  // The set is told the full count of the track although only some of its rows are created; each
  // row carries its track position as its index.
  TSGridRowSet* rows = TSGridRowSet::Create(
      g.GridStrip.get(), -1, FActiveTrack->Count(),
      {TSGridLayerOption::gloCanFocus, TSGridLayerOption::gloCanMark, TSGridLayerOption::gloCanSelect}, -1);
  rows->Data = bottom->Level;
  // Must be set before the fill methods run, since they and CreateListRow append to this member.
  FBottomGridRowSet = rows;
  bottom->GridRowSet = rows;
  g.SetFocusedGridRowSet(rows);
  bottom->Top = h;
  if (FActiveTrack->Count() > 0) {
    if (ATopRowIndex >= 0) {
      FillRowsUp(ABottomRowIndex, ATopRowIndex, h);
      // Filling goes on below the requested bottom row, so rows past the visible edge are ready as
      // well.
      if (h < ListScreenHeight()) FillRowsDown(ABottomRowIndex + 1, h);
    } else {
      FillRowsDown(bottom->TopRowIndex, h);
      // When the rows from the top index do not reach the visible bottom, earlier positions are
      // added above them. With 10 positions, room for 6 equal rows and a top index of 8, the first
      // pass builds 8 and 9 and this one adds 7, 6, 5 and 4, leaving the top index at 4.
      if (h < g.VisibleRect().Bottom) FillRowsUp(bottom->TopRowIndex - 1, 0, h);
    }
    if (!rows->Children.empty()) {
      // Upward filling appends rows in falling order, so the children are sorted before the first
      // row is fetched for the arrows.
      rows->SortChildren();
      SetSortArrows(rows->Row(0));
    }
  }
  bottom->Bottom = h;
}

// The height is tested after a row is added, so the row that crosses the limit is kept. With a
// screen of 1080, a starting height of 25 and rows of 20, it stops after the 53rd row, at 1085.
void TSListSheetFrame::FillRowsDown(int AFirst, int& AHeight) {
  const TSSheetStyle* style = FirstSheetStyle();
  const int separator = style ? style->RowSeparatorHeight : 0;
  const int screenHeight = ListScreenHeight();
  for (int i = std::max(0, AFirst); i < FActiveTrack->Count(); ++i) {
    // The shading follows the track position and not the order of building, so a row keeps its
    // shade while the list scrolls.
    CreateListRow(i, separator, i % 2 == 1);
    AHeight += FBottomGridRowSet->Children.back()->Height();
    if (AHeight > screenHeight) break;
  }
}

// The rows end with ALast at the bottom and go up as far as the visible area allows. The
// last position of the active track stays even when it does not fit.
void TSListSheetFrame::FillRowsUp(int ALast, int AFirst, int& AHeight) {
  const TSSheetStyle* style = FirstSheetStyle();
  const int separator = style ? style->RowSeparatorHeight : 0;
  TSGridLevel* bottom = BottomGridLevel();
  const int visibleBottom = grGrid->VisibleRect().Bottom;
  // ALast may lie past the end of the track and AFirst below 0; both are brought into range here.
  for (int b = std::min(ALast, FActiveTrack->Count() - 1); b >= std::max(0, AFirst); --b) {
    CreateListRow(b, separator, b % 2 == 1);
    const int height = FBottomGridRowSet->Children.back()->Height();
    AHeight += height;
    // A row's height is known only once it is built, so one that does not fit is built first and
    // then taken back, together with its height.
    if (b < FActiveTrack->Count() - 1 && AHeight > visibleBottom) {
      AHeight -= height;
      // CreateListRow may just have made this row the focused one. The grid must drop the pointer
      // before pop_back destroys the row.
      if (grGrid->FocusedGridRow() == FBottomGridRowSet->Children.back().get()) grGrid->SetFocusedGridRow(nullptr);
      FBottomGridRowSet->Children.pop_back();
      break;
    }
    // Follows each row that is kept, so it ends at the topmost position built.
    bottom->TopRowIndex = b;
  }
}

// Needs a position inside the active track, a current FBottomGridRowSet and a sheet style;
// FillGridRows checks the style and sets the row set before any row is made.
void TSListSheetFrame::CreateListRow(int APosition, int ASeparatorHeight, bool ALightAdjustment) {
  TSGridLevel* bottom = BottomGridLevel();
  TSLevel* level = bottom->Level;
  const TSSheetStyle* style = FirstSheetStyle();
  // With a track of 4, 9, 12, position 1 shows level row 9, while the indicator column numbers it
  // 2.
  const int record = FActiveTrack->Indexes[std::size_t(APosition)];
  TSGridRow* row = TSGridRow::Create(FBottomGridRowSet, APosition);
  row->ApplyLightAdjustment = ALightAdjustment;
  row->SeparatorHeight = ASeparatorHeight;
  // The move has to come before the cells are filled, because the column texts are taken from the
  // level's current row.
  level->GotoRow(record, true, false);
  if (APosition == bottom->FocusedRowIndex) grGrid->SetFocusedGridRow(row);

  if (FIndicatorGridBand) {
    auto* number = TSGridCell::Create<TSNumericTextGridCell>(
        TSGridSector::Create(row, FIndicatorGridBand,
                             style->DisplayGridCellStyle(TSGridBandKind::gbkIndicator, TSGridRowKind::grkBottom)),
        0, FIndicatorWidth, 0, 0);
    number->Options = {TSGridCellOption::gcoCanSize};
    number->SetText(QString::number(APosition + 1));
  }
  const bool marked = IsPositionMarked(APosition);
  // A rebuilt row remembers nothing, so both its marked state and its check box are set again from
  // the mark bit.
  if (marked) row->States.Include(TSGridLayerState::glsMarked);
  if (FCheckBoxGridBand) {
    auto* check = TSGridCell::Create<TSCheckBoxGridCell>(
        TSGridSector::Create(row, FCheckBoxGridBand,
                             style->DisplayGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkBottom)),
        0, FCheckBoxWidth, 0, 0);
    check->SetChecked(marked);
    check->Options.Include(TSGridCellOption::gcoCanSelect);
  }

  TSSection* section = Sheet->ItemsSection();
  if (!section) return;
  const TSGridBandKind kind = section->SectionOption ? section->SectionOption->GridBandKind : TSGridBandKind::gbkItem;
  const TSSheetFormat& format = Sheet->AcquireSheetFormat(true);
  const int maxWidth = MaxAutoColumnWidth(this);
  for (const auto& group : section->SliceGroups) {
    TSSlice* right = group->RightSlice;
    TSSliceSector* sector = right && group->Visible ? right->Sector(level->Id) : nullptr;
    TSGridBand* gridBand = right ? right->GetGridBand(0) : nullptr;
    if (!sector || !gridBand || !sector->GetVisible()) continue;
    TSGridCellStyle* cellStyle = style->DisplayGridCellStyle(kind, TSGridRowKind::grkBottom);
    TSGridSector* gridSector = TSGridSector::Create(row, gridBand, cellStyle);
    gridSector->Data = static_cast<TSSheetObject*>(sector);
    const TSGridCellPainter* painter = cellStyle ? cellStyle->Painter() : nullptr;
    for (TSColumn* column : sector->VisibleColumns) {
      // A column can belong to a slice other than the one whose sector lists it, so the visibility
      // of its own slice is tested too.
      if (!column->Slice->GetVisible()) continue;
      TSColumnOption* option = column->ColumnOption;
      // IsDisplayColumn guards the static_cast; for other columns display stays null and the plain
      // text cell is used.
      auto* display = column->IsDisplayColumn() ? static_cast<TSDisplayColumn*>(column) : nullptr;
      const bool link = display && display->Display && display->Display->GetExternalLinkDisplay();
      const int left = column->GetGridLeft(), width = column->GetGridWidth();
      const int leftPosition = option ? option->LeftPosition : 0, topPosition = option ? option->TopPosition : 0;
      TSTextGridCell* cell;
      int images = 0;
      if (link) {
        auto* image = TSGridCell::Create<TSImageTextGridCell>(gridSector, left, width, leftPosition, topPosition);
        SetExternalLinkImage(display->Display, image, false);
        // Read after the image is set, so that the width measured below has room for it beside the
        // text.
        images = image->ImagesExtent();
        cell = image;
      } else {
        cell = TSGridCell::Create<TSAlphaNumericTextGridCell>(gridSector, left, width, leftPosition, topPosition);
      }
      cell->Data = static_cast<TSSheetObject*>(column);
      // Data cells can be marked, unlike the header cells, and are not given gcoCanEdit.
      cell->Options = {TSGridCellOption::gcoCanMark, TSGridCellOption::gcoCanMove, TSGridCellOption::gcoCanSelect,
                       TSGridCellOption::gcoCanSize};
      if (format.Options.Contains(TSSheetFormatOption::sfoMultiLineCells))
        cell->Options.Include(TSGridCellOption::gcoMultiLineText);
      if (column->GetKind() == TSColumnKind::ckDescription &&
          style->Options.Contains(TSSheetStyleOption::ssoUseDescriptionTextColor))
        cell->Options.Include(TSGridCellOption::gcoUseDescriptionTextColor);
      cell->SetText(column->GetText());
      // Widths grow from the texts built so far, never past a third of the screen.
      if (option) {
        const int extent = cell->TextExtent() + images + (painter ? painter->GetBestFitMargin() : 0);
        // The stored extent never shrinks here. With a limit of 640, a stored 300 and a text
        // needing 700, it becomes 640, and a later text of 200 leaves it there.
        option->ScreenTextExtent = std::max(option->ScreenTextExtent, std::min(extent, maxWidth));
      }
    }
  }
}

// Matches each sort option with a cell of the given row by pivot index and display column. The
// arrows go on the first data row built, not on the header, and a null row or a level without
// options gets none.
void TSListSheetFrame::SetSortArrows(TSGridRow* AGridRow) {
  if (!AGridRow || !Sheet->AcquireSheetFormat(true).Options.Contains(TSSheetFormatOption::sfoShowSortArrows)) return;
  const TSLevel* level = BottomGridLevel()->Level;
  if (!level->LevelOption) return;
  const auto& sorts = level->LevelOption->SortOptions;
  for (int n = 0; n < sorts.Count(); ++n) {
    const TSSortOption* sort = sorts[n];
    bool found = false;
    for (const auto& sector : AGridRow->GridSectors) {
      if (sector->PivotIndex != sort->PivotIndex) continue;
      for (const auto& cell : sector->GridCells)
        if (cell->Data && cell->Data == static_cast<const TSSheetObject*>(sort->DisplayColumn)) {
          // The place in the option list, counted from 0, so the first sort column gets 0 and the
          // second 1.
          cell->SortIndex = n;
          cell->SortOrder = sort->SortOrder;
          found = true;
          break;
        }
      if (found) break;
    }
  }
}

// ---- marks

int TSListSheetFrame::MarkBitOfPosition(int APosition) const {
  // Goes from position to level row through the active track, then from row to bit through the
  // sort track. The focused level is preferred and the bottom level is the fallback.
  const TSGridLevel* gridLevel = FocusedGridLevel() ? FocusedGridLevel() : BottomGridLevel();
  if (!FActiveTrack || !FLevelTrack || !gridLevel || APosition < 0 || APosition >= FActiveTrack->Count()) return -1;
  const std::vector<int>& sorted = gridLevel->Level->SortTrack.Indexes;
  const int record = FActiveTrack->Indexes[std::size_t(APosition)];
  if (record < 0 || record >= int(sorted.size())) return -1;
  // With an active track of 1, 2 and a sort track of 2, 0, 1, position 0 is row 1 and its bit is
  // 0. Bits number the records independently of the sort order, so marks stay with their records
  // when the list is sorted anew.
  const int bit = sorted[std::size_t(record)];
  return bit >= 0 && bit < FLevelTrack->MarkBits.Size() ? bit : -1;
}

bool TSListSheetFrame::IsPositionMarked(int APosition) const {
  const int bit = MarkBitOfPosition(APosition);
  // A position without a bit counts as unmarked.
  return bit >= 0 && FLevelTrack->MarkBits.GetBit(bit);
}

// With DoSetSelection the selected positions get the value and ARowIndex is ignored; otherwise
// only ARowIndex does. The result tells whether any mark is left on the level, not whether this
// call changed one: clearing one of two marks still returns true.
bool TSListSheetFrame::SetRowMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool AValue, bool DoSetSelection) {
  Q_UNUSED(AGridRowSet);
  if (!FLevelTrack || !FActiveTrack) return false;
  const auto mark = [&](int APosition) {
    if (const int bit = MarkBitOfPosition(APosition); bit >= 0) FLevelTrack->MarkBits.SetBit(bit, AValue);
  };
  if (DoSetSelection) {
    const TSBits& selected = grGrid->SelectedRows();
    // The selection and the track may differ in size, so the loop stops at the shorter one.
    for (int p = 0; p < std::min(selected.Size(), FActiveTrack->Count()); ++p)
      if (selected.GetBit(p)) mark(p);
  } else {
    mark(ARowIndex);
  }
  return FLevelTrack->MarkBits.HasBit(true);
}

bool TSListSheetFrame::ToggleRowMark(TSGridRowSet* AGridRowSet, int ARowIndex, bool DoSetSelection) {
  // The new value comes from ARowIndex alone and then goes to the whole selection. If row 2 is
  // marked and row 3 is not, toggling at row 2 with both selected clears both.
  return SetRowMarks(AGridRowSet, ARowIndex, !IsPositionMarked(ARowIndex), DoSetSelection);
}

// ---- editing

void TSListSheetFrame::grGridCellCanEdit(TSGridCell* AGridCell, bool& CanEdit) {
  // Stays false in every case, so the grid opens no editor in the cell; the text is edited in the
  // script editor that EditGridCell calls.
  CanEdit = false;
  if (ViewFrame && ViewFrame->EditMode()) EditGridCell(AGridCell);
}

void TSListSheetFrame::grGridCellCanDrag(TSGridCell* AGridCell, bool& CanDrag) {
  Q_UNUSED(AGridCell);
  CanDrag = ViewFrame && ViewFrame->EditMode();
}

// The query pop-up menu on the empty background is linked once the shared pop-up menus
// exist; until then a right click there does nothing.
void TSListSheetFrame::grGridBackgroundMouseDown(Qt::MouseButton AButton) { Q_UNUSED(AButton); }

void TSListSheetFrame::EditGridCell(TSGridCell* AGridCell) {
  // Cells without Data, or whose Data is not a column, end with a null column and the method
  // returns without doing anything.
  auto* column = AGridCell && AGridCell->Data ? dynamic_cast<TSColumn*>(static_cast<TSSheetObject*>(AGridCell->Data))
                                              : nullptr;
  TSBandObjectOption* option = column ? column->GetBandObjectOption() : nullptr;
  const TSSheetScriptEditor& editor = SheetScriptEditor();
  if (!option || !editor || !Sheet) return;
  // The cell stays the pop-up cell while the editor is open, also when it fails.
  grGrid->SetPopupGridCell(AGridCell);
  struct Restore {
    TSGrid* Grid;
    ~Restore() { Grid->SetPopupGridCell(nullptr); }
  } restore{grGrid};
  // The wait cursor covers only the acquiring of the script and is gone before the editor opens.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  TSScript* script = Sheet->AcquireScript(option->HeaderScript);
  QGuiApplication::restoreOverrideCursor();
  QString source;
  const bool ok = editor(script, &Sheet->ScriptStack, column, QStringLiteral("Impostazione testo"), source);
  if (ok) {
    // Storing the new source and refreshing the view rebuilds the header cells with the changed
    // text.
    Sheet->SetScriptSourceCode(option->HeaderScript, source);
    UpdateView();
  } else {
    // When the editor reports false, the script acquired above is released and the header source
    // stays as it was.
    Sheet->ReleaseScript(option->HeaderScript, true);
  }
}
