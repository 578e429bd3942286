// The response-sheet frame's rows: spacers, the title, the level labels, the pivot,
// section, slice and column headers, the totals, one row per upper level and the rows of
// the bottom level that fit the screen, in the styles of the sheet's look. Only what can
// be seen is built: one header cell per visible pivot, and bottom rows down to the height
// of the frame's own screen.
#include <algorithm>

#include "designer/responsesheetframe.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "gui/grid.h"
#include "data/datablock.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheetstyleprovider.h"
#include "query/slice.h"
#include "repository/period.h"
#include "repository/value.h"

namespace {

using GCO = TSGridCellOption;
using GRK = TSGridRowKind;

// These sets are assigned to a cell's Options as a whole, except the packed set, which
// AddResponseCellOptions adds to what the cell already has.
const TSGridCellOptions ResponseTitleOptions{GCO::gcoCanEdit, GCO::gcoCanFloat, GCO::gcoCanSelect};
const TSGridCellOptions ResponseHeaderOptions{GCO::gcoCanEdit, GCO::gcoCanMove, GCO::gcoCanSelect, GCO::gcoCanSize};
const TSGridCellOptions ResponseTotalHeaderOptions{GCO::gcoCanEdit, GCO::gcoCanSelect, GCO::gcoCanSize};
const TSGridCellOptions ResponsePivotItemOptions{GCO::gcoCanMove, GCO::gcoCanSelect, GCO::gcoCanSize};
const TSGridCellOptions ResponseDataOptions{GCO::gcoCanMark, GCO::gcoCanMove, GCO::gcoCanSelect, GCO::gcoCanSize};
const TSGridCellOptions ResponsePackedOptions{GCO::gcoAggregateText, GCO::gcoCanEdit};
const TSGridCellOptions ResponseAcceptOptions{GCO::gcoCanAccept};

bool ResponseFillHasSheetPref(TSSheetPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->SheetPrefs.Options.Contains(AOption);
}

// The implicit conversion gives the cells a TSSheetObject pointer, the same form AddSortArrows
// compares against when it looks for a column's cell.
TSSheetObject* AsFillSheetObject(TSSheetObject* AObject) { return AObject; }

// Adds to the cell's options one by one, so those set earlier stay. It must follow an assignment
// to Options, which would drop them.
void AddResponseCellOptions(TSGridCell& ACell, const TSGridCellOptions& AOptions) {
  for (std::size_t i = 0; i < EnumCount<TSGridCellOption>(); ++i)
    if (AOptions.Contains(TSGridCellOption(int(i)))) ACell.Options.Include(TSGridCellOption(int(i)));
}

int ResponseFillBestFitMargin(const TSGridCell& ACell) {
  const TSGridCellPainter* painter = ACell.Painter();
  return painter ? painter->GetBestFitMargin() : 0;
}

// The sheet has pivot columns on screen: the data band's, or the total band's.
bool HasPivotColumnsOnScreen(const TSResponseSheet& ASheet) {
  return (ASheet.DataBand && ASheet.DataBand->FirstPivotIndex >= 0) ||
         (ASheet.TotalBand && ASheet.TotalBand->FirstPivotIndex >= 0);
}

}  // namespace

// Reads the format stored in FFill, so it can be called only after FillGridRows has set it.
bool TSResponseSheetFrame::HasFormatOption(TSSheetFormatOption AOption) const {
  return FFill.Format->Options.Contains(AOption);
}

// The extent only grows, and no measurement above the automatic maximum counts. With a maximum of
// 300 and 120 stored, a text of 400 gives 300 and one of 80 leaves 120.
void TSResponseSheetFrame::RaiseScreenTextExtent(TSColumnOption* AOption, int AExtent) const {
  if (AOption) AOption->ScreenTextExtent = std::max(AOption->ScreenTextExtent, std::min(FFill.MaxAutoWidth, AExtent));
}

TSGridRowSet* TSResponseSheetFrame::AddFillRowSet(int ARowCount) {
  return TSGridRowSet::Create(grGrid->GridStrip.get(), -1, ARowCount, {}, -1);
}

// A spacer is a row set without rows. The running height grows by the same scaled pixels, so the
// positions taken from it later agree with the grid.
void TSResponseSheetFrame::AddFillSpacer(int APixels) {
  const int height = ScaledPixels(APixels);
  TSGridRowSet::Create(grGrid->GridStrip.get(), -1, 0, {}, height);
  FFill.RunningHeight += height;
}

TSGridRow* TSResponseSheetFrame::AddFillHeaderRow() { return TSGridRow::Create(AddFillRowSet(1), 0); }

// Header rows that the format leaves out are null and add nothing. The callers fill a row with its
// cells before its height is counted here.
void TSResponseSheetFrame::AddFillRowHeight(TSGridRow* ARow) {
  if (ARow) FFill.RunningHeight += ARow->Height();
}

// The panel reaches down to the running height at the moment of the call, so where this is called
// among the rows decides its size.
void TSResponseSheetFrame::SetFillRequestPanelRect() { RequestPanelRect = QRect(0, 0, width(), FFill.RunningHeight); }

// Builds the grid from top to bottom, with FFill carrying the styles, the header rows and the
// height used so far. A negative ATopRowIndex fills the bottom level from its stored top row;
// otherwise the rows are laid out upwards from ABottomRowIndex.
void TSResponseSheetFrame::FillGridRows(int ATopRowIndex, int ABottomRowIndex) {
  TSResponseSheet* sheet = ResponseSheet();
  // A new state drops the row pointers and the height of the previous fill; a header row not
  // created this time has to be null for the tests below.
  FFill = TSFillState();
  FFill.Sheet = sheet;
  FFill.Provider = sheet->SheetStyleProvider.get();
  // The band style, or the first sheet style in its place, is read without a test from here on, so
  // one of them must exist.
  FFill.BandStyle = FFill.Provider->BandSheetStyles[0] ? FFill.Provider->BandSheetStyles[0] : FirstSheetStyle();
  // Must be set before AddTitleRows, whose first step is to ask HasFormatOption.
  FFill.Format = &sheet->AcquireSheetFormat(true);
  FFill.CollapseBorders = FFill.BandStyle->Options.Contains(TSSheetStyleOption::ssoCollapseBorders);
  FFill.CutCorner = FFill.BandStyle->Options.Contains(TSSheetStyleOption::ssoCutBandHeaderCorner);
  FFill.Alarm = sheet->SheetModes.Contains(TSSheetMode::smAlarm);
  FFill.MaxAutoWidth = MaxAutoColumnWidth(this);
  FFill.ScreenWidth = ScreenWidth();

  AddTitleRows();
  const bool pivotColumns = HasPivotColumnsOnScreen(*sheet);
  if (CanPivot() && pivotColumns) {
    if (HasFormatOption(TSSheetFormatOption::sfoShowLevelLabels)) AddLevelLabelRow();
    if (sheet->PivotMode) FFill.PivotRow = AddFillHeaderRow();
  }
  // In pivot mode the panel is set by AddLevelLabelRow instead, above the level labels.
  if (!sheet->PivotMode) SetFillRequestPanelRect();
  // The header rows are created empty in their screen order and get their cells together in
  // AddHeaderCells. A row that stays null also tells that method which row is the topmost.
  if (HasFormatOption(TSSheetFormatOption::sfoShowSectionHeaders)) FFill.SectionHeaderRow = AddFillHeaderRow();
  // The row-number and check-box columns get header sectors of their own.
  const auto addFixedHeaderSectors = [this, sheet](TSGridRow* ARow, TSGridRowKind ARowKind) {
    // These sectors belong to the item band's side of the header, so they are left out while that
    // band is hidden.
    if (!sheet->ItemBand || !sheet->ItemBand->GetVisible()) return;
    TSGridCellStyle* style = FFill.BandStyle->LabelGridCellStyle(TSGridBandKind::gbkIndicator, ARowKind);
    if (FIndicatorGridBand) {
      TSGridSector* sector = TSGridSector::Create(ARow, FIndicatorGridBand, style);
      TSGridCell::Create<TSHeaderGridCell>(sector, -1, FIndicatorWidth, 0, 0)->Options = {GCO::gcoCanSize};
    }
    if (FCheckBoxGridBand) {
      TSGridSector* sector = TSGridSector::Create(ARow, FCheckBoxGridBand, style);
      TSGridCell::Create<TSHeaderGridCell>(sector, -1, FCheckBoxWidth, 0, 0);
    }
  };
  if (HasFormatOption(TSSheetFormatOption::sfoShowSliceHeaders)) {
    FFill.SliceHeaderRow = AddFillHeaderRow();
    addFixedHeaderSectors(FFill.SliceHeaderRow, GRK::grkSliceHeader);
  }
  if (HasFormatOption(TSSheetFormatOption::sfoShowColumnHeaders) && pivotColumns) {
    FFill.ColumnHeaderRow = AddFillHeaderRow();
    addFixedHeaderSectors(FFill.ColumnHeaderRow, GRK::grkColumnHeader);
  }
  AddHeaderCells();
  grGrid->GridBandUpdated();
  // The heights are counted only now that the rows have their cells; rows not created are null and
  // are skipped.
  for (TSGridRow* row : {FFill.PivotRow, FFill.SectionHeaderRow, FFill.SliceHeaderRow, FFill.ColumnHeaderRow})
    AddFillRowHeight(row);
  // The arrows are put on existing cells, so this has to wait until the pivot row has its own.
  if (FFill.PivotRow && sheet->PivotLevel) AddSortArrows(*sheet->PivotLevel, *FFill.PivotRow);

  // Totals.
  if (HasFormatOption(TSSheetFormatOption::sfoShowTotals) && pivotColumns && !FGridLevels.empty()) {
    // The totals take their columns from the pivot level in pivot mode and from the first grid
    // level otherwise.
    TSGridLevel* gridLevel =
        sheet->PivotMode && sheet->PivotLevel ? GridLevel(sheet->PivotLevel->Id) : FGridLevels.front().get();
    if (gridLevel) {
      TSGridRowSet* set = AddFillRowSet(1);
      set->Data = gridLevel->Level;
      // This row set has no focus option, so AddDataRow gives the totals row neither a row number
      // nor a check box.
      TSGridRow* row = AddDataRow(*set, GRK::grkTotals, *gridLevel, 0, 0, false, 0);
      if (sheet->PivotMode) AddSortArrows(*gridLevel->Level, *row);
    }
  }

  // One row per upper level.
  const int minTopHeight = ResponseFillHasSheetPref(TSSheetPrefsOption::spoShowLevelScrollBars) ? 32 : 0;
  // A first level of -1 ends the loop at once. Side-left levels get no row of their own.
  for (int i = GetFirstTopLevelId(); i >= 0 && i <= GetLastTopLevelId(); ++i) {
    TSGridLevel* gridLevel = GridLevel(i);
    if (!gridLevel || gridLevel->Level->IsSideLeftLevel) continue;
    TSGridRowSet* set = AddLevelRowSet(*gridLevel, gridLevel->Level->NotPackedRowCount(), true);
    if (!CheckFillLevelNotEmpty(*gridLevel->Level, *set)) continue;
    // Taken after the level's labels and column headers, so Top and Bottom enclose the data row
    // alone. If the headers end at 80 and the row is 20 high, they are 80 and 100.
    gridLevel->Top = FFill.RunningHeight;
    TSGridRow* row =
        AddDataRow(*set, GRK::grkTop, *gridLevel, gridLevel->FocusedRowIndex, 0, false, ScaledPixels(minTopHeight));
    AddSortArrows(*gridLevel->Level, *row);
    gridLevel->Bottom = FFill.RunningHeight;
  }

  // Comes last because the bottom rows fill the height that everything above has left over.
  FillBottomRows(ATopRowIndex, ABottomRowIndex);
  // Beside the chart the grid is a tab stop without a row set to focus: the keyboard reaches
  // its cells' menus as the mouse does.
  grGrid->setFocusPolicy(FFill.TabStop || IsTeeChartVisible() ? Qt::StrongFocus : Qt::NoFocus);
}

// ---- title and level labels

void TSResponseSheetFrame::AddTitleRows() {
  if (HasFormatOption(TSSheetFormatOption::sfoShowTitle)) {
    AddFillSpacer(1);
    TSGridRow* row = AddFillHeaderRow();
    TSGridSector* sector = TSGridSector::Create(row, grGrid->GridBand.get(), FFill.BandStyle->TitleGridCellStyle());
    sector->States.Include(TSGridSectorState::gssTransparent);
    auto* cell = TSGridCell::Create<TSCaptionGridCell>(sector, -1, -1, 0, 0);
    cell->Options = ResponseTitleOptions;
    cell->SetText(FFill.Sheet->GetTitle());
    AddFillRowHeight(row);
    AddFillSpacer(1);
    return;
  }
  const auto* owner = dynamic_cast<const TSResponseSheetFrameOwner*>(parentWidget());
  // Without a title the gap is 6 or 2 pixels before scaling, and 2 more when the sheet cannot
  // pivot, so 8 or 4 in that case. A parent of another type gives a null owner and the small gap.
  AddFillSpacer(owner && owner->AutoHideSheetPeriodSlide() ? 6 : 2);
  if (!CanPivot()) AddFillSpacer(2);
}

void TSResponseSheetFrame::AddLevelLabelRow() {
  TSResponseSheet& sheet = *FFill.Sheet;
  TSGridRow* row = AddFillHeaderRow();
  TSGridSector* sector = TSGridSector::Create(row, grGrid->GridBand.get(), FFill.BandStyle->LevelLabelGridCellStyle());
  sector->States.Include(TSGridSectorState::gssTransparent);
  int width = FIndicatorWidth + FCheckBoxWidth + (sheet.ItemBand ? sheet.ItemBand->GetGridWidth() : 0) +
              FFill.BandStyle->BandSeparatorWidth;
  // An item band that is not fixed moves with the offset, but the cell keeps at least the
  // indicator's width. With a width of 200, an offset of -180 and an indicator of 40, the result
  // is 40 and not 20.
  if (sheet.ItemBand && !sheet.ItemBand->Fixed) width = std::max(width + sheet.LeftOffset, FIndicatorWidth);
  auto* back = TSGridCell::Create<TSBackGroundGridCell>(sector, -1, width, 0, 0);
  back->SetContentHeight(12);
  // The item band is stored as the object behind this empty area, which accepts drops.
  back->Data = AsFillSheetObject(sheet.ItemBand);
  back->Options = ResponseAcceptOptions;
  if (sheet.PivotMode) {
    // The label row's height is not counted yet, so the panel ends above this row.
    SetFillRequestPanelRect();
    if (sheet.PivotLevel && sheet.PivotLevel->Layer)
      AddLevelCaptionCells(*sheet.PivotLevel->Layer, *sector, {TSDropPosition::dpOnLeft, TSDropPosition::dpOnRight});
    AddFillRowHeight(row);
    AddFillSpacer(1);
    return;
  }
  // The drop target beside the item band reaches across the frame's own screen.
  auto* rest = TSGridCell::Create<TSBackGroundGridCell>(sector, -1, FFill.ScreenWidth, 1, 0);
  rest->SetContentHeight(12);
  rest->Data = AsFillSheetObject(sheet.DataBand);
  rest->Options = ResponseAcceptOptions;
  AddFillRowHeight(row);
}

// Gives the layer's levels the left positions from 1 on, after the background cell at 0 in the
// pivot label row. Three levels take 1, 2 and 3, and a background cell at 4 takes the rest of the
// width.
void TSResponseSheetFrame::AddLevelCaptionCells(TSLayer& ALayer, TSGridSector& ASector,
                                                TSDropPositions ADropPositions) {
  TSResponseSheet& sheet = *FFill.Sheet;
  const bool icons = HasFormatOption(TSSheetFormatOption::sfoShowLevelModesIcons);
  for (std::size_t i = 0; i < ALayer.Levels.size(); ++i) {
    TSLevel* level = ALayer.Levels[i];
    auto* cell = TSGridCell::Create<TSCaptionGridCell>(&ASector, -1, -1, int(i) + 1, 0);
    cell->Data = level;
    cell->DropPositions = ADropPositions;
    // Null for a level without an option; the shelf image and the top-mode caption then use their
    // plain forms.
    const TSLevelModes* modes = level->LevelOption ? &level->LevelOption->LevelModes : nullptr;
    if (icons) {
      if (sheet.SheetModes.Contains(TSSheetMode::smShelf)) {
        const bool shelf = level->HasShelf();
        // The last argument becomes -1 when the level has no shelf or the sheet's protection
        // cannot be ignored; the two images below follow the same pattern with their own
        // conditions.
        cell->AddImage(shelf && modes && modes->ShelfMode ? 78 : 13, false,
                       shelf && sheet.CanIgnoreProtection(TSProtectionKind::prkResponseSheetShelfMode) ? 0 : -1);
      }
      if (sheet.SheetModes.Contains(TSSheetMode::smChart) && level->CanChartMode())
        cell->AddImage(7, !level->ChartMode(),
                       sheet.CanIgnoreProtection(TSProtectionKind::prkResponseSheetChartMode) ? 1 : -1);
      if (level->TopMode || level->TopModeKind() != TSTopModeKind::tmkAll)
        cell->AddImage(87, !level->TopMode,
                       level->CanTopMode() && sheet.CanIgnoreProtection(TSProtectionKind::prkResponseSheetTopMode) ? 2
                                                                                                                   : -1);
    }
    cell->Options = {GCO::gcoCanFloat, GCO::gcoCanSelect, GCO::gcoRoundCorner};
    // A level's caption can be dragged only if the protection of the levels can be ignored.
    if (sheet.CanIgnoreProtection(TSProtectionKind::prkResponseSheetLevels)) cell->Options.Include(GCO::gcoCanMove);
    QString text = level->Description();
    if (modes && HasFormatOption(TSSheetFormatOption::sfoShowTopModeCaptions))
      text = modes->GetTopModeLevelCaption(text);
    cell->SetText(text);
  }
  auto* back = TSGridCell::Create<TSBackGroundGridCell>(&ASector, -1, FFill.ScreenWidth, int(ALayer.Levels.size()) + 1, 0);
  // The space after the captions stands for the last level, so a drop there has a level to refer
  // to; an empty layer has none.
  back->Data = ALayer.Levels.empty() ? nullptr : ALayer.Levels.back();
  back->Options = ResponseAcceptOptions;
  if (FFill.CollapseBorders) AddFillSpacer(1);
}

// ---- header cells of the bands, sections, slices and columns

void TSResponseSheetFrame::AddHeaderCells() {
  TSResponseSheet& sheet = *FFill.Sheet;
  for (const auto& band : sheet.Bands) {
    if (!band->GetVisible()) continue;
    // A first pivot of -1 means that the band has no pivot on screen, and the loop does not start.
    for (int p = band->FirstPivotIndex; p >= 0 && p <= band->LastPivotIndex; ++p) {
      // The provider has to stand on the pivot before the styles are asked for, as the methods
      // called below read them from it.
      FFill.Provider->GotoPivot(band->Kind, p);
      if (sheet.PivotMode && FFill.PivotRow) AddBandPivotHeaderCells(*band, p);
      for (const auto& section : band->Sections)
        if (section->GetVisible()) AddSectionHeaderCells(*band, *section, p);
    }
  }
}

// The data band gets a cell per visible column of its sector, the total band a single cell with
// its header. Other kinds of band add nothing to the pivot row.
void TSResponseSheetFrame::AddBandPivotHeaderCells(TSBand& ABand, int APivotIndex) {
  TSResponseSheet& sheet = *FFill.Sheet;
  TSGridBand* gridBand = ABand.GetGridBand(APivotIndex);
  if (!gridBand) return;
  const bool roundCorner = FFill.CutCorner;
  TSSheetStyle* bandStyle = FFill.Provider->BandSheetStyle ? FFill.Provider->BandSheetStyle : FFill.BandStyle;
  if (ABand.Kind == TSBandKind::bkData) {
    bool packed = false;
    if (sheet.PivotLevel) {
      // The column texts below are read from the pivot level's current row; without this step each
      // pivot would show the item of whatever row was current before.
      sheet.PivotLevel->GotoRow(APivotIndex, true, false);
      packed = sheet.PivotLevel->IsPackRow();
    }
    TSGridSector* sector = TSGridSector::Create(FFill.PivotRow, gridBand,
                                                bandStyle->DisplayGridCellStyle(TSGridBandKind::gbkItem, GRK::grkPivot));
    sector->Data = AsFillSheetObject(ABand.Sector.get());
    sector->PivotIndex = APivotIndex;
    for (TSColumn* c : ABand.Sector->VisibleColumns) {
      TSSheetStyle* style = FFill.Provider->GetSheetStyle(c);
      if (!style) style = bandStyle;
      // A display column shows the pivot's value and takes the display style; the others hold
      // label text and take the label style.
      const bool display = c->IsDisplayColumn();
      TSGridCellStyle* cellStyle = display ? style->DisplayGridCellStyle(TSGridBandKind::gbkItem, GRK::grkPivot)
                                           : style->LabelGridCellStyle(TSGridBandKind::gbkItem, GRK::grkPivot);
      TSColumnOption* option = c->ColumnOption;
      auto* cell = TSGridCell::Create<TSHeaderGridCell>(sector, c->GetGridLeft(), c->GetGridWidth(),
                                                        option ? option->LeftPosition : 0,
                                                        option ? option->TopPosition : 0, cellStyle);
      cell->Data = AsFillSheetObject(c);
      cell->Options = ResponsePivotItemOptions;
      if (roundCorner) cell->Options.Include(GCO::gcoRoundCorner);
      cell->SetText(c->GetText());
      if (display) {
        auto* column = static_cast<TSDisplayColumn*>(c);
        if (column->Display && column->Display->GetExternalLinkDisplay()) SetExternalLinkImage(column->Display, cell, packed);
        if (packed) AddResponseCellOptions(*cell, ResponsePackedOptions);
        // Values differ from pivot to pivot, so each one is measured, together with the images
        // beside its text.
        RaiseScreenTextExtent(option, cell->ImagesExtent() + cell->TextExtent() + ResponseFillBestFitMargin(*cell));
      } else {
        cell->Options.Include(GCO::gcoCanEdit);
        // A label is measured only while no extent is stored; after that the stored extent is
        // taken as it is.
        if (option && option->ScreenTextExtent == 0)
          RaiseScreenTextExtent(option, cell->TextExtent() + ResponseFillBestFitMargin(*cell));
      }
    }
  } else if (ABand.Kind == TSBandKind::bkTotal) {
    TSGridSector* sector = TSGridSector::Create(FFill.PivotRow, gridBand,
                                                bandStyle->DisplayGridCellStyle(TSGridBandKind::gbkItem, GRK::grkPivot));
    sector->PivotIndex = APivotIndex;
    auto* cell = TSGridCell::Create<TSHeaderGridCell>(sector, -1, ABand.GetGridWidth(), 0, 0);
    cell->Data = AsFillSheetObject(&ABand);
    cell->Options = ResponseTotalHeaderOptions;
    if (roundCorner) cell->Options.Include(GCO::gcoRoundCorner);
    cell->SetText(ABand.GetHeader());
  }
}

// Replaces the time-frame text inside the section's header with the part that falls in the pivot's
// period. If the header is "Turnover Q1", the whole frame "Q1" and the part "February", the result
// is "Turnover February". Where a step finds nothing to use, the header is returned unchanged.
QString TSResponseSheetFrame::PivotSectionHeader(TSSection& ASection, int APivotIndex) {
  TSResponseSheet& sheet = *FFill.Sheet;
  const QString header = ASection.GetHeader();
  // A section under an item of a pivot on a period (a month) covers that period only: its
  // own header names that part of its time, not the whole selection. A header a script
  // wrote stays.
  if (!sheet.PivotMode || !sheet.PivotLevel || ASection.GetBand() != sheet.DataBand ||
      header != ASection.GetDefaultHeader())
    return header;
  TSDataBlock* block = sheet.PivotLevel->DataBlock();
  TSItemDisplay* key = block ? block->KeyDisplay : nullptr;
  // The chain ends in null when the pivot level has no data block, no key, or a key without a
  // period.
  const TSPeriod* period = key && key->GetValue() ? key->GetValue()->GetPeriod() : nullptr;
  if (!period) return header;
  // The key is fetched for the level's current row, so the level must stand on this pivot first. A
  // packed row keeps the header for the whole time.
  sheet.PivotLevel->GotoRow(APivotIndex, true, false);
  if (sheet.PivotLevel->IsPackRow()) return header;
  key->Fetch(false, false, false);
  if (!key->CanRead()) return header;
  const QString whole = ASection.GetTimeFrame(), part = ASection.GetPeriodTimeFrame(*period, key->AsDateTime());
  // An empty frame or a header that does not contain the frame's text leaves nothing to replace.
  if (whole.isEmpty() || part.isEmpty() || !header.contains(whole)) return header;
  return QString(header).replace(whole, part);
}

// The item band's headers sit one row lower than those of the other bands: its section header is
// on the slice row and its slice headers are on the column row. It therefore gets no column
// headers of its own.
void TSResponseSheetFrame::AddSectionHeaderCells(TSBand& ABand, TSSection& ASection, int APivotIndex) {
  TSResponseSheet& sheet = *FFill.Sheet;
  const bool itemBand = ABand.Kind == TSBandKind::bkItem;
  TSGridBand* sectionBand = ASection.GetGridBand(APivotIndex);
  if (!sectionBand) return;
  TSSheetStyle* sectionStyle = FFill.Provider->GetSheetStyle(&ASection);
  if (!sectionStyle) sectionStyle = FFill.BandStyle;
  const TSGridBandKind g = ASection.SectionOption ? ASection.SectionOption->GridBandKind : TSGridBandKind::gbkItem;
  const bool multiLine = HasFormatOption(TSSheetFormatOption::sfoMultiLineHeaders);
  const auto headerOptions = [multiLine](TSGridCell& ACell, bool ARoundCorner) {
    // Assigns the whole set, so options for a special kind of cell have to be added after this
    // call.
    ACell.Options = ResponseHeaderOptions;
    if (ARoundCorner) ACell.Options.Include(GCO::gcoRoundCorner);
    if (multiLine) ACell.Options.Include(GCO::gcoMultiLineText);
  };

  // The section's own header: on the section-header row (on the slice-header row for the
  // item band).
  bool roundCorner = FFill.CutCorner && !sheet.PivotMode;
  TSGridRow* target = itemBand ? FFill.SliceHeaderRow : FFill.SectionHeaderRow;
  if (itemBand) roundCorner = roundCorner && !FFill.SectionHeaderRow;
  if (target) {
    TSGridSector* sector = TSGridSector::Create(
        target, sectionBand, sectionStyle->LabelGridCellStyle(g, itemBand ? GRK::grkSliceHeader : GRK::grkSectionHeader));
    sector->PivotIndex = APivotIndex;
    auto* cell = TSGridCell::Create<TSHeaderGridCell>(sector, -1, ASection.GetGridWidth(), 0, 0);
    cell->Data = AsFillSheetObject(&ASection);
    cell->DropPositions = {TSDropPosition::dpOnLeft, TSDropPosition::dpOnRight};
    headerOptions(*cell, roundCorner);
    cell->SetText(PivotSectionHeader(ASection, APivotIndex));
  }

  for (const auto& group : ASection.SliceGroups) {
    if (!group->Visible || !group->RightSlice) continue;
    // The group's right slice stands for the whole group: it supplies the grid band, the style and
    // the sector the headers are tied to.
    TSSlice* r = group->RightSlice;
    // The slice grid bands follow the section's in the order the sheet frame made them.
    TSGridBand* sliceBand = r->GetGridBand(APivotIndex);
    if (!sliceBand) continue;
    TSSheetStyle* rStyle = FFill.Provider->GetSheetStyle(r);
    if (!rStyle) rStyle = sectionStyle;
    roundCorner = FFill.CutCorner && !sheet.PivotMode && !FFill.SectionHeaderRow;
    target = itemBand ? FFill.ColumnHeaderRow : FFill.SliceHeaderRow;
    if (itemBand) roundCorner = roundCorner && !FFill.SliceHeaderRow;
    if (target) {
      TSGridSector* sector = TSGridSector::Create(
          target, sliceBand, rStyle->LabelGridCellStyle(g, itemBand ? GRK::grkColumnHeader : GRK::grkSliceHeader));
      sector->Data = AsFillSheetObject(r);
      sector->PivotIndex = APivotIndex;
      // The slices of a group are stacked in one sector, their index being the top position: the
      // first at 0, the next at 1. A slice with a hidden header leaves its number unused.
      for (std::size_t i = 0; i < group->Slices.size(); ++i) {
        TSSlice* x = group->Slices[i];
        if (!x->GetHeaderVisible()) continue;
        TSGridCellStyle* style = nullptr;
        if (!itemBand) {
          TSSheetStyle* xStyle = FFill.Provider->GetSheetStyle(x);
          style = (xStyle ? xStyle : rStyle)->LabelGridCellStyle(g, GRK::grkSliceHeader);
        }
        auto* cell = TSGridCell::Create<TSHeaderGridCell>(sector, -1, x->GetGridWidth(), 0, int(i), style);
        cell->Data = AsFillSheetObject(x);
        headerOptions(*cell, roundCorner);
        if (x->Kind == TSSliceKind::slkCounter) cell->SetHorizontalAlignment(TSHorizontalAlignment::haCenter);
        cell->SetText(x->GetHeader());
      }
    }
    // For the item band the column row already holds the slice headers made above.
    if (itemBand || !FFill.ColumnHeaderRow) continue;
    roundCorner = FFill.CutCorner && !sheet.PivotMode && !FFill.SectionHeaderRow && !FFill.SliceHeaderRow;
    // The columns shown are those of the pivot level in pivot mode and those of level 0 otherwise.
    TSSliceSector* sliceSector = r->Sector(sheet.PivotMode && sheet.PivotLevel ? sheet.PivotLevel->Id : 0);
    if (!sliceSector) continue;
    TSGridSector* sector =
        TSGridSector::Create(FFill.ColumnHeaderRow, sliceBand, rStyle->LabelGridCellStyle(g, GRK::grkColumnHeader));
    sector->Data = AsFillSheetObject(sliceSector);
    sector->PivotIndex = APivotIndex;
    for (TSColumn* c : sliceSector->VisibleColumns) {
      if (!c->Slice->GetVisible() || !c->GetHeaderVisible()) continue;
      TSSheetStyle* cStyle = FFill.Provider->GetSheetStyle(c);
      TSColumnOption* option = c->ColumnOption;
      auto* cell = TSGridCell::Create<TSHeaderGridCell>(sector, c->GetGridLeft(), c->GetGridWidth(),
                                                        option ? option->LeftPosition : 0,
                                                        option ? option->TopPosition : 0,
                                                        (cStyle ? cStyle : rStyle)->LabelGridCellStyle(g, GRK::grkColumnHeader));
      cell->Data = AsFillSheetObject(c);
      cell->SetHorizontalAlignment(TSHorizontalAlignment::haCenter);
      headerOptions(*cell, roundCorner);
      // Added after headerOptions, which would have overwritten it.
      if (c->GetKind() == TSColumnKind::ckQuantity) cell->Options.Include(GCO::gcoCanFloat);
      cell->SetText(c->GetHeader());
    }
  }
}

// ---- level row sets and data rows

TSGridRowSet* TSResponseSheetFrame::AddLevelRowSet(TSGridLevel& AGridLevel, int ARowCount, bool AForGrid) {
  TSResponseSheet& sheet = *FFill.Sheet;
  TSLevel* level = AGridLevel.Level;
  // The spacers, labels and headers made here count towards the running height, so callers take a
  // level's Top after this method returns.
  AddFillSpacer(1);
  if (HasFormatOption(TSSheetFormatOption::sfoShowLevelLabels) && level->Layer) {
    // The labels get a row set of their own, with the level as its data, so the label row is not
    // counted among the level's rows.
    TSGridRowSet* set = AddFillRowSet(1);
    set->Data = level;
    TSGridRow* row = TSGridRow::Create(set, 0);
    TSGridSector* sector = TSGridSector::Create(row, grGrid->GridBand.get(), FFill.BandStyle->LevelLabelGridCellStyle());
    sector->States.Include(TSGridSectorState::gssTransparent);
    AddLevelCaptionCells(*level->Layer, *sector,
                         {TSDropPosition::dpAbove, TSDropPosition::dpBelow, TSDropPosition::dpOnLeft,
                          TSDropPosition::dpOnRight});
    AddFillRowHeight(row);
  }
  AddFillSpacer(1);
  // Beside the chart no column headers are built. In the grid they appear unless the format hides
  // redundant ones, and a level flagged with headers of its own shows them even then.
  if (AForGrid && HasFormatOption(TSSheetFormatOption::sfoShowLevelHeaders) &&
      (level->LevelFlags.Contains(TSLevelFlag::lfIndipendentColumnHeaders) ||
       !HasFormatOption(TSSheetFormatOption::sfoHideRedundantHeaders)))
    AddLevelColumnHeaderRow(AGridLevel);
  TSGridRowSet* set = AddFillRowSet(ARowCount);
  set->Data = level;
  AGridLevel.GridRowSet = set;
  if (AForGrid) {
    // This option also makes AddDataRow give the rows their number and check box, so a set without
    // it has neither.
    set->Options.Include(TSGridLayerOption::gloCanFocus);
    FFill.TabStop = true;
    if (sheet.CanMark()) {
      set->Options.Include(TSGridLayerOption::gloCanMark);
      // Selection is for the bottom level alone; the upper levels show a single row each.
      if (&AGridLevel == FBottomGridLevel) set->Options.Include(TSGridLayerOption::gloCanSelect);
    }
    // The row set is focused here, and AddDataRow later focuses the row itself when it comes to
    // the level's focused index.
    if (&AGridLevel == FFocusedGridLevel) grGrid->SetFocusedGridRowSet(set);
  }
  return set;
}

// Repeats the column headers for one level, using the sectors the slices have at that level, since
// its columns may differ from those in the common header row.
void TSResponseSheetFrame::AddLevelColumnHeaderRow(TSGridLevel& AGridLevel) {
  TSLevel* level = AGridLevel.Level;
  TSGridRowSet* set = AddFillRowSet(1);
  set->Data = level;
  TSGridRow* row = TSGridRow::Create(set, 0);
  if (FIndicatorGridBand) {
    TSGridSector* sector = TSGridSector::Create(
        row, FIndicatorGridBand, FFill.BandStyle->LabelGridCellStyle(TSGridBandKind::gbkIndicator, GRK::grkColumnHeader));
    TSGridCell::Create<TSOpaqueGridCell>(sector, -1, FIndicatorWidth, 0, 0)->Options = {GCO::gcoCanSize};
  }
  // The check-box column gets an empty sector, which carries the header's style across it.
  if (FCheckBoxGridBand)
    TSGridSector::Create(row, FCheckBoxGridBand,
                         FFill.BandStyle->LabelGridCellStyle(TSGridBandKind::gbkItem, GRK::grkColumnHeader));
  const bool multiLine = HasFormatOption(TSSheetFormatOption::sfoMultiLineHeaders);
  ForEachFillSliceSector(*level, nullptr, [&](const TSFillSlice& ASlice) {
    TSGridSector* sector =
        TSGridSector::Create(row, ASlice.GridBand, ASlice.Style->LabelGridCellStyle(ASlice.Kind, GRK::grkColumnHeader));
    sector->Data = AsFillSheetObject(ASlice.Sector);
    sector->PivotIndex = ASlice.PivotIndex;
    for (TSColumn* c : ASlice.Sector->VisibleColumns) {
      if (!c->GetHeaderVisible()) continue;
      TSSheetStyle* cStyle = FFill.Provider->GetSheetStyle(c);
      TSColumnOption* option = c->ColumnOption;
      auto* cell = TSGridCell::Create<TSHeaderGridCell>(
          sector, c->GetGridLeft(), c->GetGridWidth(), option ? option->LeftPosition : 0,
          option ? option->TopPosition : 0,
          (cStyle ? cStyle : ASlice.Style)->LabelGridCellStyle(ASlice.Kind, GRK::grkColumnHeader));
      cell->Data = AsFillSheetObject(c);
      cell->Options = ResponseHeaderOptions;
      const TSColumnKind kind = c->GetKind();
      if (kind == TSColumnKind::ckCounter || kind == TSColumnKind::ckQuantity) {
        cell->SetHorizontalAlignment(TSHorizontalAlignment::haCenter);
        cell->Options.Include(GCO::gcoCanFloat);
      }
      if (multiLine) cell->Options.Include(GCO::gcoMultiLineText);
      cell->SetText(c->GetHeader());
    }
  });
  AddFillRowHeight(row);
}

// An empty level shows no rows; one too large to load says so in a single row.
bool TSResponseSheetFrame::CheckFillLevelNotEmpty(TSLevel& ALevel, TSGridRowSet& ARowSet) {
  // False tells the caller to add no data rows, both for an empty level and for one that shows the
  // message row.
  if (ALevel.RowCount() > 0) return true;
  if (ALevel.LevelFlags.Contains(TSLevelFlag::lfInvalid)) {
    // Without options the message row can be neither focused nor marked, and the row count matches
    // the single row created.
    ARowSet.Options = {};
    ARowSet.RowCount = 1;
    TSGridRow* row = TSGridRow::Create(&ARowSet, 0);
    TSGridSector* sector = TSGridSector::Create(
        row, grGrid->GridBand.get(), FFill.BandStyle->DisplayGridCellStyle(TSGridBandKind::gbkItem, GRK::grkBottom));
    auto* cell = TSGridCell::Create<TSAlphaNumericTextGridCell>(sector, -1, -1, 0, 0);
    cell->SetText(GetEventMessage(9541));
    cell->Options.Include(GCO::gcoUseDescriptionTextColor);
    AddFillRowHeight(row);
  }
  return false;
}

TSGridRow* TSResponseSheetFrame::AddDataRow(TSGridRowSet& ARowSet, TSGridRowKind ARowKind, TSGridLevel& AGridLevel,
                                            int ARowIndex, int ASeparatorHeight, bool ALightAdjustment,
                                            int AMinHeight) {
  TSLevel& level = *AGridLevel.Level;
  // Everything below reads the level's current row: the packed state, the row number, the mark and
  // the texts of the columns. The level is left standing on this row.
  level.GotoRow(ARowIndex, true, false);
  const bool packedRow = level.IsPackRow();
  TSGridRow* row = TSGridRow::Create(&ARowSet, ARowIndex);
  row->ApplyLightAdjustment = ALightAdjustment;
  row->MinHeight = AMinHeight;
  row->SeparatorHeight = ASeparatorHeight;
  // The search result is highlighted in the bottom level only.
  if (&AGridLevel == FBottomGridLevel && ARowIndex == level.SearchRowIndex)
    row->States.Include(TSGridLayerState::glsSearchResult);
  if (ARowSet.Options.Contains(TSGridLayerOption::gloCanFocus)) {
    if (&AGridLevel == FFocusedGridLevel && ARowIndex == AGridLevel.FocusedRowIndex) grGrid->SetFocusedGridRow(row);
    if (FIndicatorGridBand) {
      const int number = level.CurrentRowNumber();
      // Keeps the largest row number met so far, so a smaller one does not lower it.
      FIndicatorRowCount = std::max(FIndicatorRowCount, number);
      TSGridSector* sector = TSGridSector::Create(
          row, FIndicatorGridBand, FFill.BandStyle->DisplayGridCellStyle(TSGridBandKind::gbkIndicator, ARowKind));
      auto* cell = TSGridCell::Create<TSNumericTextGridCell>(sector, -1, FIndicatorWidth, 0, 0);
      cell->SetText(QString::number(number));
      cell->Options = {GCO::gcoCanSize};
    }
    if (FCheckBoxGridBand) {
      TSGridSector* sector = TSGridSector::Create(
          row, FCheckBoxGridBand, FFill.BandStyle->DisplayGridCellStyle(TSGridBandKind::gbkItem, ARowKind));
      auto* cell = TSGridCell::Create<TSCheckBoxGridCell>(sector, -1, FCheckBoxWidth, 0, 0);
      const bool marked = level.IsMarkedRow();
      cell->SetChecked(marked);
      cell->Options.Include(GCO::gcoCanSelect);
      if (marked) row->States.Include(TSGridLayerState::glsMarked);
    }
  }
  AddDataRowSectors(*row, ARowKind, level, packedRow);
  // The row's height is counted after its sectors have been filled, since the running height
  // decides how many more rows are built.
  AddFillRowHeight(row);
  return row;
}

// Fills one row across the visible bands and pivots. The level must already stand on the row;
// onPivot then moves it to each pivot before that pivot's columns give their text.
void TSResponseSheetFrame::AddDataRowSectors(TSGridRow& ARow, TSGridRowKind ARowKind, TSLevel& ALevel,
                                             bool APackedRow) {
  const bool multiLineCells = HasFormatOption(TSSheetFormatOption::sfoMultiLineCells);
  // Applies to rows of a master level that are not packed, and only if the user has chosen it; it
  // is used for description columns further down.
  const bool fastDrill = ResponseFillHasSheetPref(TSSheetPrefsOption::spoFastDrillDown) &&
                         ALevel.LevelKind == TSLevelKind::lvMaster && !APackedRow;
  bool packed = APackedRow;
  const auto onPivot = [&](TSBand& ABand, int APivotIndex) {
    ALevel.GotoPivot(ABand.Kind, APivotIndex, true);
    // Worked out afresh for each pivot from the row's own state, so a packed pivot does not affect
    // the one after it.
    packed = APackedRow || ALevel.IsPackPivot();
  };
  ForEachFillSliceSector(ALevel, onPivot, [&](const TSFillSlice& ASlice) {
    if (!ASlice.Sector->GetVisible()) return;
    const TSGridBandKind g = ASlice.Kind;
    TSSheetStyle* rStyle = ASlice.Style;
    TSGridSector* sector = TSGridSector::Create(&ARow, ASlice.GridBand, rStyle->DisplayGridCellStyle(g, ARowKind));
    sector->Data = AsFillSheetObject(ASlice.Sector);
    sector->PivotIndex = ASlice.PivotIndex;
    for (TSColumn* c : ASlice.Sector->VisibleColumns) {
      if (!c->Slice->GetVisible()) continue;
      TSSheetStyle* cStyle = FFill.Provider->GetSheetStyle(c);
      if (!cStyle) cStyle = rStyle;
      TSColumnOption* option = c->ColumnOption;
      const int left = c->GetGridLeft(), width = c->GetGridWidth();
      const int leftPosition = option ? option->LeftPosition : 0, topPosition = option ? option->TopPosition : 0;
      const TSColumnKind kind = c->GetKind();
      // Columns that are not display columns hold a label, shown in the label style and measured
      // only while no extent is stored.
      if (!c->IsDisplayColumn()) {
        auto* cell = TSGridCell::Create<TSAlphaNumericTextGridCell>(sector, left, width, leftPosition, topPosition,
                                                                    cStyle->LabelGridCellStyle(g, ARowKind));
        cell->Data = AsFillSheetObject(c);
        cell->SetText(c->GetText());
        cell->Options = ResponseDataOptions;
        if (multiLineCells) cell->Options.Include(GCO::gcoMultiLineText);
        cell->Options.Include(GCO::gcoCanEdit);
        if (option && option->ScreenTextExtent == 0)
          RaiseScreenTextExtent(option, cell->TextExtent() + ResponseFillBestFitMargin(*cell));
        continue;
      }
      auto* column = static_cast<TSDisplayColumn*>(c);
      if (kind == TSColumnKind::ckCounter || kind == TSColumnKind::ckQuantity) {
        TSGridCellStyle* style = cStyle->DisplayGridCellStyle(g, ARowKind);
        QString text;
        auto* quantity = dynamic_cast<TSQuantityColumn*>(column);
        // In alarm mode the column gives both the text and the kind of alarm. The cell keeps its
        // usual style if there is no alarm or no style for that kind.
        if (quantity && FFill.Alarm && quantity->AlarmOption) {
          TSAlarmKind alarm = TSAlarmKind::akNone;
          text = quantity->GetAlarmText(alarm);
          if (alarm != TSAlarmKind::akNone)
            if (TSGridCellStyle* alarmStyle = cStyle->AlarmGridCellStyle(alarm, ARowKind)) style = alarmStyle;
        } else {
          text = c->GetText();
        }
        auto* cell =
            TSGridCell::Create<TSNumericTextGridCell>(sector, left, width, leftPosition, topPosition, style);
        cell->Data = AsFillSheetObject(c);
        cell->Options = ResponsePivotItemOptions;
        cell->SetText(text);
        // Measured on each row, since the numbers differ; the column's extent ends up as the
        // widest one met, within the automatic maximum.
        RaiseScreenTextExtent(option, cell->TextExtent() + ResponseFillBestFitMargin(*cell));
        continue;
      }
      TSGridCellStyle* style = cStyle->DisplayGridCellStyle(g, ARowKind);
      TSImageTextGridCell* imageCell = nullptr;
      TSAlphaNumericTextGridCell* cell = nullptr;
      // A column with an external link needs a cell that can hold an image. The common steps below
      // use cell, and imageCell stays null if there is no image to add to the width.
      if (column->Display && column->Display->GetExternalLinkDisplay()) {
        imageCell =
            TSGridCell::Create<TSImageTextGridCell>(sector, left, width, leftPosition, topPosition, style);
        SetExternalLinkImage(column->Display, imageCell, packed);
        cell = imageCell;
      } else {
        cell = TSGridCell::Create<TSAlphaNumericTextGridCell>(sector, left, width, leftPosition, topPosition,
                                                              style);
      }
      cell->Data = AsFillSheetObject(c);
      cell->SetText(c->GetText());
      cell->Options = ResponseDataOptions;
      if (multiLineCells) cell->Options.Include(GCO::gcoMultiLineText);
      if (kind == TSColumnKind::ckDescription) {
        if (fastDrill) cell->Options.Include(GCO::gcoTrackContent);
        if (cStyle->Options.Contains(TSSheetStyleOption::ssoUseDescriptionTextColor))
          cell->Options.Include(GCO::gcoUseDescriptionTextColor);
      }
      // Has to follow the assignment to Options above, which would remove these. Here packed
      // covers a packed row as well as a packed pivot.
      if (packed) AddResponseCellOptions(*cell, ResponsePackedOptions);
      RaiseScreenTextExtent(option, (imageCell ? imageCell->ImagesExtent() : 0) + cell->TextExtent() +
                                        ResponseFillBestFitMargin(*cell));
    }
  });
}

// Every visible band, pivot on screen, visible section and slice group whose right slice
// has a sector at ALevel and a grid band for the pivot; AOnPivot runs as each pivot starts,
// after the style provider stands on it.
void TSResponseSheetFrame::ForEachFillSliceSector(TSLevel& ALevel, const std::function<void(TSBand&, int)>& AOnPivot,
                                                  const std::function<void(const TSFillSlice&)>& AVisit) {
  for (const auto& band : FFill.Sheet->Bands) {
    if (!band->GetVisible()) continue;
    for (int p = band->FirstPivotIndex; p >= 0 && p <= band->LastPivotIndex; ++p) {
      FFill.Provider->GotoPivot(band->Kind, p);
      // The level's column headers pass no function here, as they do not read the level's values.
      if (AOnPivot) AOnPivot(*band, p);
      for (const auto& section : band->Sections) {
        if (!section->GetVisible()) continue;
        const TSGridBandKind kind =
            section->SectionOption ? section->SectionOption->GridBandKind : TSGridBandKind::gbkItem;
        for (const auto& group : section->SliceGroups) {
          if (!group->Visible || !group->RightSlice) continue;
          TSSlice* r = group->RightSlice;
          // A slice may have no sector at this level, and a pivot may have no grid band; either
          // way the group is passed over.
          TSSliceSector* sector = r->Sector(ALevel.Id);
          TSGridBand* gridBand = r->GetGridBand(p);
          if (!sector || !gridBand) continue;
          TSSheetStyle* style = FFill.Provider->GetSheetStyle(r);
          // A slice without a style of its own takes the band style, so visitors can use the style
          // without a test.
          AVisit({p, kind, sector, gridBand, style ? style : FFill.BandStyle});
        }
      }
    }
  }
}

// Finds the cell for each sort option by its pivot index and its column. The row's cells must
// exist by then, and a column that is not in the row gets no arrow.
void TSResponseSheetFrame::AddSortArrows(TSLevel& ALevel, TSGridRow& ARow) {
  if (!HasFormatOption(TSSheetFormatOption::sfoShowSortArrows) || !ALevel.LevelOption) return;
  const TSListOf<TSSortOption>& options = ALevel.LevelOption->SortOptions;
  for (int i = 0; i < options.Count(); ++i) {
    const TSSortOption* option = options[i];
    if (!option->ShowArrow || !option->DisplayColumn) continue;
    bool found = false;
    for (const auto& sector : ARow.GridSectors) {
      if (sector->PivotIndex != option->PivotIndex) continue;
      for (const auto& cell : sector->GridCells) {
        if (!cell->Data || cell->Data != static_cast<TSSheetObject*>(option->DisplayColumn)) continue;
        // The index counts all the sort options, including those without an arrow: if the second
        // of three hides its arrow, the third still gets 2.
        cell->SortIndex = i;
        cell->SortOrder = option->SortOrder;
        found = true;
        break;
      }
      if (found) break;
    }
  }
}

// ---- the bottom level

void TSResponseSheetFrame::FillBottomRows(int ATopRowIndex, int ABottomRowIndex) {
  if (!FBottomGridLevel || !FBottomGridLevel->Level) return;
  TSGridLevel& B = *FBottomGridLevel;
  TSLevel& level = *B.Level;
  // While the chart takes the place of the rows, the level still gets its labels and an empty row
  // set, but no data rows.
  if (IsTeeChartVisible()) {
    FBottomGridRowSet = AddLevelRowSet(B, level.RowCount(), false);
    B.Top = FFill.RunningHeight;
    return;
  }
  FBottomGridRowSet = AddLevelRowSet(B, level.RowCount(), true);
  if (!CheckFillLevelNotEmpty(level, *FBottomGridRowSet)) return;
  B.Top = FFill.RunningHeight;
  const int last = level.RowCount() - 1;
  // Without a given top row the stored one is the starting point, clamped because the level may
  // have fewer rows than before: 40 with 25 rows becomes 24. The rows go down from there, and any
  // space left is filled with the rows above.
  if (ATopRowIndex < 0) {
    B.TopRowIndex = std::clamp(B.TopRowIndex, 0, last);
    FillBottomRowsDown(B, B.TopRowIndex, last);
    if (FFill.RunningHeight < grGrid->VisibleRect().Bottom) FillBottomRowsUp(B, 0, B.TopRowIndex - 1);
  } else {
    // Here the lower row is the fixed point. The rows are added upwards from it first, and the
    // rows after it follow only if the screen still has room.
    const int bottom = std::clamp(ABottomRowIndex, 0, last);
    FillBottomRowsUp(B, std::clamp(ATopRowIndex, 0, bottom), bottom);
    if (FFill.RunningHeight < ScreenHeight()) FillBottomRowsDown(B, bottom + 1, last);
  }
  if (!FBottomGridRowSet->Children.empty()) {
    // Rows added upwards stand after those below them, so the set is sorted first; the front one
    // is then the topmost and carries the sort arrows.
    FBottomGridRowSet->SortChildren();
    AddSortArrows(level, *static_cast<TSGridRow*>(FBottomGridRowSet->Children.front().get()));
  }
  B.Bottom = FFill.RunningHeight;
}

// Rows AFirst on, until one passes the bottom of the frame's own screen.
bool TSResponseSheetFrame::FillBottomRowsDown(TSGridLevel& AGridLevel, int AFirst, int ALast) {
  const int separator = FFill.BandStyle->RowSeparatorHeight;
  const int screenHeight = ScreenHeight();
  for (int row = AFirst; row <= ALast; ++row) {
    // The shade depends on the row's index and not on its place on the screen, so a row keeps its
    // shade while scrolling.
    AddDataRow(*FBottomGridRowSet, GRK::grkBottom, AGridLevel, row, separator, row % 2 == 1, 0);
    // The row that crosses the edge is kept, so the last one may be partly visible.
    if (FFill.RunningHeight > screenHeight) return true;
  }
  return false;
}

// Rows ALast back to AFirst, while they fit above the grid's visible bottom; the level's
// last row always stays.
void TSResponseSheetFrame::FillBottomRowsUp(TSGridLevel& AGridLevel, int AFirst, int ALast) {
  const int separator = FFill.BandStyle->RowSeparatorHeight;
  // The last row is exempt from the height test below; otherwise one that is too tall would be
  // taken out again and leave the level blank.
  const int lastRow = AGridLevel.Level->RowCount() - 1;
  for (int row = ALast; row >= AFirst; --row) {
    const int before = FFill.RunningHeight;
    AddDataRow(*FBottomGridRowSet, GRK::grkBottom, AGridLevel, row, separator, row % 2 == 1, 0);
    if (row != lastRow && FFill.RunningHeight > grGrid->VisibleRect().Bottom) {
      // AddDataRow has already counted the row, so its height is taken back and the row, still the
      // last child because sorting comes later, is removed.
      FFill.RunningHeight = before;
      FBottomGridRowSet->Children.pop_back();
      return;
    }
    // Moved only after the row has been kept, so the top index names the highest row that is
    // really there.
    AGridLevel.TopRowIndex = row;
  }
}
