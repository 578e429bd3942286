// A concrete sheet frame over the small open sheet of the sheet tests (totals, master and
// detail levels; an item band with a code slice and a quantity slice): its rows are one
// header row with sizable header cells and the bottom level's rows that fill the visible
// height, built the way the sheet views build theirs. It counts its rebuilds and records
// its drills.
#pragma once

#include <QApplication>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "designer/sheetframe.h"
#include "designer/sheetframeseams.h"
#include "formats/look.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "gui/grid.h"
#include "opensheetfixture.h"
#include "sheetfixture.h"
#include "query/band.h"
#include "query/column.h"
#include "query/leveltrack.h"
#include "query/section.h"
#include "query/slice.h"
#include "shell/eventsound.h"

namespace ulmaro::test {

// Registers the font the tests draw with, makes rows for a small sheet, and puts a test frame on
// that sheet with clock, modifier keys, sounds and preferences held by the fixture. The fixture's
// constructor opens the sheet, styles it, then builds and shows the frame; a test must check
// OpenOk before it touches Frame. FillGridRows turns the sheet's bands and the bottom level into
// grid rows and leaves the level in the row set's Data, where the mark methods find it. The hooks
// are process-wide and point into the fixture, so its destructor takes them out again.
inline void LoadSheetFrameFont() {
  // The static registers the font once per process; later calls just test the stored id again. A
  // failed assertion leaves this function but not its caller.
  static const int id =
      QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ASSERT_GE(id, 0) << "DejaVu Sans is needed by the sheet frame tests";
}

// Rows of ACount masters, each with two details.
inline std::vector<TSLevelRow> ManyMasters(int ACount) {
  std::vector<TSLevelRow> rows;
  // Masters count from 1 and the first detail repeats the master's number: ManyMasters(2) gives
  // (1, a, 1), (1, b, 1), (2, a, 2), (2, b, 1).
  for (int m = 1; m <= ACount; ++m) {
    rows.push_back({double(m), QStringLiteral("a"), double(m)});
    rows.push_back({double(m), QStringLiteral("b"), 1});
  }
  return rows;
}

struct TSDrillCall {
  int LevelId;
  bool Drill, Smart, Focus;
};

class TSTestSheetFrame : public TSSheetFrame {
 public:
  using TSSheetFrame::TSSheetFrame;

  void PrepareBottomLevel() override {}
  bool CanShowTopLevels() const override { return false; }
  bool CanShowGrid() const override { return ShowGrid; }
  // Nothing is drilled, so the bottom level stays where it was. The level's Id is kept, not its
  // pointer.
  void DrillDown(TSGridLevel* AGridLevel, bool ADoDrill, bool ADoSmart, bool ADoFocus) override {
    Drills.push_back({AGridLevel->Level->Id, ADoDrill, ADoSmart, ADoFocus});
  }
  // Needs a row set whose Data is a TSLevel, as the body rows have; the header row set is given
  // none. The result tells whether some level still has a mark, not whether this row changed:
  // unmarking one of two marked rows still returns true.
  bool SetRowMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool AValue, bool DoSetSelection) override {
    Q_UNUSED(DoSetSelection);
    TSLevel* level = static_cast<TSLevel*>(AGridRowSet->Data);
    level->GotoRow(ARowIndex, false, false);
    TSLevelTrack* track = level->MarkLevelTrack();
    track->SetMarkBit(track->MarkBits, AValue);
    return AnyMark();
  }
  // The level must stand on the row before IsMarkedRow is asked, since that call takes no row
  // index.
  bool ToggleRowMark(TSGridRowSet* AGridRowSet, int ARowIndex, bool DoSetSelection) override {
    TSLevel* level = static_cast<TSLevel*>(AGridRowSet->Data);
    level->GotoRow(ARowIndex, false, false);
    return SetRowMarks(AGridRowSet, ARowIndex, !level->IsMarkedRow(), DoSetSelection);
  }
  bool AnyMark() const {
    for (const auto& level : Sheet->Levels)
      if (level->IsMarked()) return true;
    return false;
  }
  void FrameChanged() override { ++Changes; }

  // The header row, then the bottom level's rows from its top row (or ending with
  // ABottomRowIndex) as far as the visible height goes.
  void FillGridRows(int ATopRowIndex, int ABottomRowIndex) override {
    // The start comes from the bottom level's own TopRowIndex, unless a bottom row is given.
    Q_UNUSED(ATopRowIndex);
    ++Fills;
    TSGrid& g = *grGrid;
    TSGridLevel* bottom = BottomGridLevel();
    TSLevel* level = bottom->Level;
    Style = FirstSheetStyle()->DisplayGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkBottom);
    const int lineHeight = Style->Painter()->GetLineHeight() + 1;
    // One grid band per slice and pivot, without those that have none. The slice row, the column
    // headers and the body all walk this list, so their sectors come in the same order.
    std::vector<TSGridBand*> sliceBands;
    for (const auto& band : Sheet->Bands)
      for (const auto& section : band->Sections)
        for (const auto& slice : section->Slices)
          for (int p = band->FirstPivotIndex; p <= band->LastPivotIndex; ++p)
            if (TSGridBand* gridBand = slice->GetGridBand(p)) sliceBands.push_back(gridBand);
    // Header rows: the sections, the slices, then the columns of the bottom level.
    TSGridRowSet* header = TSGridRowSet::Create(g.GridStrip.get(), -1, 3, {}, -1);
    TSGridRow* sectionRow = TSGridRow::Create(header, 0);
    TSGridRow* sliceRow = TSGridRow::Create(header, 1);
    TSGridRow* headerRow = TSGridRow::Create(header, 2);
    for (TSGridRow* row : {sectionRow, sliceRow}) AddFixedSectors(row);
    for (const auto& band : Sheet->Bands)
      for (const auto& section : band->Sections)
        for (int p = band->FirstPivotIndex; p <= band->LastPivotIndex; ++p)
          if (TSGridBand* gridBand = section->GetGridBand(p)) AddHeaderCell(sectionRow, gridBand, *section);
    for (TSGridBand* gridBand : sliceBands)
      AddHeaderCell(sliceRow, gridBand, *static_cast<TSSlice*>(static_cast<TSSheetObject*>(gridBand->Data)));
    // Must run before the slice sectors are added: the row-number cell below takes the row's first
    // sector to be the indicator's.
    AddFixedSectors(headerRow);
    // The row-number column's header: a sizable cell of no sheet object.
    if (FIndicatorGridBand)
      TSGridCell::Create<TSHeaderGridCell>(headerRow->GridSectors.front().get(), 0, FIndicatorWidth, 0, 0)->Options = {
          TSGridCellOption::gcoCanSize};
    for (TSGridBand* gridBand : sliceBands) {
      auto* slice = static_cast<TSSlice*>(static_cast<TSSheetObject*>(gridBand->Data));
      TSGridSector* sector = TSGridSector::Create(headerRow, gridBand, Style);
      for (TSColumn* column : slice->Sector(level->Id)->VisibleColumns) {
        auto* cell = TSGridCell::Create<TSHeaderGridCell>(sector, column->GetGridLeft(), column->GetGridWidth(), 0, 0);
        cell->Data = static_cast<TSSheetObject*>(column);
        cell->SetText(column->GetHeader());
        cell->Options = {TSGridCellOption::gcoCanSize};
      }
    }
    const int rowCount = level->RowCount();
    // Three lines go to the header. With a height of 200 and lines of 18 pixels, (200 - 54) / 18
    // gives 8 rows; a frame too low for its header still gets one.
    const int pageRows = std::max(1, (grGrid->VisibleRect().Height() - 3 * lineHeight) / lineHeight);
    int top = bottom->TopRowIndex;
    // With 8 rows to a page, bottom row 20 gives top 13, so rows 13 to 20 are built.
    if (ABottomRowIndex >= 0) top = std::max(0, ABottomRowIndex - pageRows + 1);
    // For an empty level the inner max keeps the upper bound at 0, as clamp needs bounds in order;
    // the loop below then builds no row.
    top = std::clamp(top, 0, std::max(0, rowCount - 1));
    bottom->TopRowIndex = top;
    // The set is declared with the level's full row count though just one page is built. Rows
    // carry the level's own indexes, so SetRowMarks can pass them straight to GotoRow.
    TSGridRowSet* body = TSGridRowSet::Create(
        g.GridStrip.get(), -1, rowCount,
        {TSGridLayerOption::gloCanFocus, TSGridLayerOption::gloCanMark, TSGridLayerOption::gloCanSelect}, -1);
    body->Data = level;
    for (int r = top; r < rowCount && r - top < pageRows; ++r) {
      // The mark and the column texts below are read from the level's current row, so this comes
      // first. The level is left on the last row built.
      level->GotoRow(r, false, false);
      TSGridRow* row = TSGridRow::Create(body, r);
      AddFixedSectors(row);
      if (level->IsMarkedRow()) row->States.Include(TSGridLayerState::glsMarked);
      for (TSGridBand* gridBand : sliceBands) {
        auto* slice = static_cast<TSSlice*>(static_cast<TSSheetObject*>(gridBand->Data));
        TSGridSector* sector = TSGridSector::Create(row, gridBand, Style);
        for (TSColumn* column : slice->Sector(level->Id)->VisibleColumns) {
          auto* cell = TSGridCell::Create<TSAlphaNumericTextGridCell>(sector, column->GetGridLeft(),
                                                                      column->GetGridWidth(), 0, 0);
          cell->Data = static_cast<TSSheetObject*>(column);
          cell->SetText(column->GetText());
        }
      }
    }
    bottom->GridRowSet = body;
    bottom->Top = 3 * lineHeight;
    bottom->Bottom = grGrid->VisibleRect().Height();
    FBottomGridRowSet = body;
  }

  // Uses Style, so FillGridRows must have set it. The cell starts at 0 and spans the object's
  // whole width.
  void AddHeaderCell(TSGridRow* ARow, TSGridBand* AGridBand, TSBandObject& AObject) {
    TSGridSector* sector = TSGridSector::Create(ARow, AGridBand, Style);
    auto* cell = TSGridCell::Create<TSHeaderGridCell>(sector, 0, AObject.GetGridWidth(), 0, 0);
    cell->Data = static_cast<TSSheetObject*>(&AObject);
    cell->SetText(AObject.GetHeader());
    cell->Options = {TSGridCellOption::gcoCanSize};
  }

  // Either band may be absent; the indicator goes before the check boxes.
  void AddFixedSectors(TSGridRow* ARow) {
    if (FIndicatorGridBand) TSGridSector::Create(ARow, FIndicatorGridBand, Style);
    if (FCheckBoxGridBand) TSGridSector::Create(ARow, FCheckBoxGridBand, Style);
  }

  using TSSheetFrame::FirstSheetStyle;
  using TSSheetFrame::grGridCellImageClick;
  using TSSheetFrame::grGridCheck;
  using TSSheetFrame::grGridFetchFromBottom;
  using TSSheetFrame::grGridReturnKeyDown;
  using TSSheetFrame::grGridSpaceKeyDown;

  bool ShowGrid = true;
  int Fills = 0;
  int Changes = 0;
  std::vector<TSDrillCall> Drills;
  // Null until the first fill, and set anew by each one.
  TSGridCellStyle* Style = nullptr;
};

// The frame on a sheet of AMasters masters, sized AWidth × AHeight, with its clock and
// modifiers in the test's hands and the sounds recorded.
struct TSSheetFrameFixture {
  explicit TSSheetFrameFixture(int AMasters = 40, int AWidth = 400, int AHeight = 200)
      : Open(ManyMasters(AMasters)) {
    LoadSheetFrameFont();
    // The clock steps on before it answers: the first reading is 1, and a ClockStep of 0 makes
    // time stand still.
    SetSheetFrameClock([this] { return Clock += ClockStep; });
    SetSheetFrameModifiers([this] { return Modifiers; });
    SetEventSoundPlayer([this](const QString& AName) { Sounds << AName; });
    Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoPlaySounds);
    InstallUserPrefs(&Prefs);
    OpenOk = Open.Open();
    // Frame stays null here, while the destructor still removes the hooks.
    if (!OpenOk) return;
    Open.Sheet->RefreshLevels(true);
    // The masters' integer keys read as plain numbers.
    auto* key = static_cast<TSItemDisplay*>(Open.Stack->DataBlock(1)->KeyDisplay);
    key->TextKind = TSItemTextKind::itkNumber;
    key->AcquireFetcher();
    key->Fetcher->DataFormatter = &PlainNumbers;
    TSSheetLook& look = Open.Sheet->AcquireSheetLook(true);
    TSSheetStyle& style = static_cast<TSSheetStyle&>(look.AcquireGridStyle(TSBandKind::bkItem));
    // The styles are handed out as const, hence the cast. The font is named before the frame
    // applies the look.
    for (const TSGridCellStyle* cell : style.GridCellStyles())
      const_cast<TSGridCellStyle*>(cell)->FontParams.Name = QStringLiteral("DejaVu Sans");
    Frame = std::make_unique<TSTestSheetFrame>();
    Frame->resize(AWidth, AHeight);
    Frame->Sheet = Open.Sheet.get();
    Frame->ApplySheetLook();
    Frame->Clear();
    Frame->CreateGridLevels();
    // Every column 60 pixels wide, laid out again.
    for (TSSheetObjectOption* object : Open.Sheet->SheetCustomization->ColumnOptions)
      if (auto* option = dynamic_cast<TSColumnOption*>(object)) option->SetGridWidth(ColumnWidth);
    Frame->ApplySheetFormat();
    Frame->show();
  }
  // The frame goes first, while the hooks and preferences it may use are still in place.
  ~TSSheetFrameFixture() {
    Frame.reset();
    SetSheetFrameClock(nullptr);
    SetSheetFrameModifiers(nullptr);
    SetEventSoundPlayer(nullptr);
    InstallUserPrefs(nullptr);
  }

  static constexpr int ColumnWidth = 60;

  TSUserPrefs Prefs;
  // Declared before Open, so it outlives the sheet whose key fetcher points to it.
  TSTaggedFormatter PlainNumbers{QString()};
  TSOpenSheet Open;
  bool OpenOk = false;
  std::unique_ptr<TSTestSheetFrame> Frame;
  qint64 Clock = 0;
  qint64 ClockStep = 1;
  Qt::KeyboardModifiers Modifiers;
  QStringList Sounds;
};

}  // namespace ulmaro::test
