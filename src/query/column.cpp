// Columns: their place in sectors and slices, widths, styles, capabilities, and the
// options they find or make and share.
#include "query/column.h"

#include "data/datablock.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "foundation/systemstrings.h"
#include "query/band.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/value.h"

// Finds the strings through the column's display, value and datawarehouse to the active language.
// A null object, one that is not a display column, or a break at any link falls back to the
// Italian set, which is built once on first use. Callers therefore always get a valid reference.
const TSSystemStringArray& SheetSystemStrings(const TSSheetObject* AObject) {
  static const TSSystemStringArray italian = [] {
    TSSystemStringArray strings;
    GetDefaultSystemStrings(strings, 1040);
    return strings;
  }();
  const auto* column = dynamic_cast<const TSDisplayColumn*>(AObject);
  const TSValue* value = column && column->Display ? column->Display->GetValue() : nullptr;
  const TSDatawarehouse* datawarehouse = value ? value->GetDatawarehouse() : nullptr;
  const TSLanguage* language = datawarehouse ? datawarehouse->GetActiveLanguage() : nullptr;
  return language ? language->SystemStrings : italian;
}

// ---- TSColumn

TSColumn::TSColumn(TSSlice* ASlice) : Slice(ASlice) {
  // Id is the column's index within its own slice, so columns of different slices can share an Id.
  // The slice's list takes the column itself, as a sheet's list takes a band.
  Id = int(ASlice->Columns.size());
  ASlice->Columns.emplace_back(this);
}

// Keeps three things in step: FSector, the sector's column list and, for display columns, the
// level's DisplayColumns. The old links must be undone before FSector changes, because the level
// is reached through it. Passing null detaches the column.
void TSColumn::SetSector(TSSector* ASector) {
  if (ASector == FSector) return;
  auto* displayColumn = IsDisplayColumn() ? static_cast<TSDisplayColumn*>(this) : nullptr;
  if (FSector) {
    FSector->RemoveColumn(this);
    if (TSLevel* level = FSector->GetLevel(); level && displayColumn) std::erase(level->DisplayColumns, displayColumn);
  }
  FSector = ASector;
  if (FSector) {
    FSector->AddColumn(this);
    if (TSLevel* level = FSector->GetLevel(); level && displayColumn) level->DisplayColumns.push_back(displayColumn);
  }
}

TSLevelEntity* TSColumn::GetLevelEntity() const {
  const TSDisplayColumn* column = GetDisplayColumn();
  return column && column->Display && column->Display->DataBlock ? column->Display->DataBlock->LevelEntity : nullptr;
}

TSLevel* TSColumn::GetLevel() const { return FSector ? FSector->GetLevel() : nullptr; }

// A column without a sector still has a band, the one of its slice, whereas GetLevel gives null
// for it.
TSBand* TSColumn::GetBand() const { return FSector ? FSector->GetBand() : Slice->GetBand(); }
TSBandObjectOption* TSColumn::GetBandObjectOption() const { return ColumnOption; }
TSSection* TSColumn::GetSection() const { return Slice->Section; }
TSSheet* TSColumn::GetSheet() const { return Slice->GetSheet(); }

bool TSColumn::GetVisible() const { return ColumnOption ? ColumnOption->IsColumnVisible() : TSBandObject::GetVisible(); }

bool TSColumn::CanShowHeader() const {
  const TSSheet* sheet = GetSheet();
  return IsDisplayColumn() && sheet && sheet->SheetFormat &&
         sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowColumnHeaders);
}

// What separates the two cases is whether the sector belongs to a slice: without a slice the
// column is on the pivot columns, with one it is on the pivot rows. A column without a sector is
// on neither.
bool TSColumn::IsOnPivotColumns() const { return GetIsOnPivot() && FSector && !FSector->GetSlice(); }
bool TSColumn::IsOnPivotRows() const { return GetIsOnPivot() && FSector && FSector->GetSlice(); }

TSSheetStyle* TSColumn::GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const {
  const TSDisplayColumn* column = GetDisplayColumn();
  // The option is taken from the display column that GetDisplayColumn returns, not from this
  // column's own ColumnOption. When there is none, only the item's general style and ASheetStyle
  // remain.
  const TSColumnOption* option = column ? column->ColumnOption : nullptr;
  TSSheetStyle* own = option ? option->GetSheetStyle() : nullptr;
  if (!AItemOption) return own ? own : ASheetStyle;
  // The item's style for exactly this column comes first: value, section kind, season, interval
  // and display must be looked up together. Then follow the column's own style, the item's general
  // style and ASheetStyle.
  if (option) {
    const TSItemSheetStyleOption* item = FindItemSheetStyleOption(
        &AItemOption->ItemSheetStyleOptions, option->Value, TSSheetObjectKind::sokColumn, option->SectionKind,
        option->SeasonId, option->IntervalKind, option->IntervalId, option->DisplayType, option->DisplayKind);
    if (item && item->GetSheetStyle()) return item->GetSheetStyle();
  }
  if (own) return own;
  return AItemOption->GetSheetStyle() ? AItemOption->GetSheetStyle() : ASheetStyle;
}

void TSColumn::CalcGridWidth() {
  if (!ColumnOption) {
    FGridWidth = 0;
    return;
  }
  if (!ColumnOption->OptionFlags.Contains(TSOptionFlag::ofRightAligned)) {
    FGridWidth = ColumnOption->ColumnGridWidth;
    return;
  }
  // A right-aligned column fills what is left of its container, the slice or else the band. In a
  // container 500 wide, a column starting at 420 gets 80, and one starting at 520 gets 0 rather
  // than a negative width.
  TSSlice* slice = FSector ? FSector->GetSlice() : nullptr;
  TSBandObject* container = slice ? static_cast<TSBandObject*>(slice) : GetBand();
  FGridWidth = container ? std::max(0, container->GetGridWidth() - GetGridLeft()) : 0;
}

void TSColumn::CalcPrintoutWidth() {
  if (!ColumnOption) {
    FPrintoutWidth = 0;
    return;
  }
  if (!ColumnOption->OptionFlags.Contains(TSOptionFlag::ofRightAligned)) {
    FPrintoutWidth = ColumnOption->ColumnPrintoutWidth;
    return;
  }
  // Here the container's own left edge is added, because its left and the column's are both
  // printout positions. With a container at 100 that is 400 wide, a column at 350 gets 100 + 400 -
  // 350 = 150.
  TSGridObject* container = FSector && FSector->GetSlice() ? static_cast<TSGridObject*>(FSector) : GetBand();
  FPrintoutWidth =
      container ? std::max(0, container->GetPrintoutLeft() + container->GetPrintoutWidth() - GetPrintoutLeft()) : 0;
}

// Increments add up in the option: 10 and then 5 leave 15. The column has nothing below it to
// share with, so the other arguments are unused.
void TSColumn::AdjustPrintoutWidth(qint32 AIncrement, double, bool, int) {
  if (ColumnOption) ColumnOption->PrinterExtentIncrement += AIncrement;
  InvalidatePrintoutWidth();
}

void TSColumn::SetGridWidth(qint32 AWidth) {
  if (!ColumnOption) return;
  ColumnOption->GridWidth = AWidth;
  // CalcGridWidth reads ColumnGridWidth, so it has to be set along with GridWidth for the new
  // width to take effect.
  ColumnOption->ColumnGridWidth = AWidth;
  // The option is shared, so the cached width of each column using it is now stale, not just this
  // one's.
  for (TSColumn* column : ColumnOption->Columns) column->InvalidateGridWidth();
  TSSlice* slice = FSector ? FSector->GetSlice() : nullptr;
  // A width set explicitly ends the automatic width of the slice.
  if (slice && slice->SliceOption) slice->SliceOption->OptionFlags.Exclude(TSOptionFlag::ofAutoWidth);
}

// The change is passed up to the sector, whose own width depends on its columns.
void TSColumn::InvalidateGridWidth() {
  TSBandObject::InvalidateGridWidth();
  if (FSector) FSector->InvalidateGridWidth();
}

void TSColumn::InvalidatePrintoutWidth() {
  TSBandObject::InvalidatePrintoutWidth();
  if (FSector) FSector->InvalidatePrintoutWidth();
}

void TSColumn::UpdateVisibleColumns() {
  if (!ColumnOption) return;
  const TSLevel* level = GetLevel();
  // The option can serve columns at several levels. Only sectors at this column's level are
  // refreshed, and columns without a sector are skipped.
  for (TSColumn* column : ColumnOption->Columns)
    if (column->GetSector() && column->GetLevel() == level) column->GetSector()->UpdateVisibleColumns();
  if (auto* displayColumn = dynamic_cast<TSDisplayColumn*>(this)) UpdateColumnOptionFormatters(*displayColumn);
}

void TSColumn::VisibleChanged() {
  InvalidateGridWidth();
  if (FSector) FSector->UpdateVisibleColumns();
}

void TSColumn::FillScriptStack() {
  TSSheet* sheet = GetSheet();
  if (!sheet) return;
  // The slice fills its part first and the column then adds its own; EmptyScriptStack undoes this
  // in reverse order.
  Slice->FillScriptStack();
  sheet->ScriptStack.DisplayColumn = GetDisplayColumn();
  sheet->ScriptStack.LabelColumn = GetLabelColumn();
  // The layer of the sheet level the column's row level serves (a pivot auxiliary level
  // serves a level of the sheet).
  const TSLevel* level = GetLevel();
  if (level && level->SheetLevel) level = level->SheetLevel;
  sheet->ScriptStack.Layer = level ? level->Layer : nullptr;
}

// Pair this with FillScriptStack, so that no script run later sees this column or its layer.
void TSColumn::EmptyScriptStack() {
  TSSheet* sheet = GetSheet();
  if (!sheet) return;
  sheet->ScriptStack.DisplayColumn = nullptr;
  sheet->ScriptStack.LabelColumn = nullptr;
  sheet->ScriptStack.Layer = nullptr;
  Slice->EmptyScriptStack();
}

// ---- TSDisplayColumn

TSColumnKind TSDisplayColumn::GetKind() const { return Display ? Display->GetColumnKind() : TSColumnKind::ckNone; }

QString TSDisplayColumn::GetDefaultHeader() const {
  const TSSheet* sheet = GetSheet();
  return GetDefaultColumnHeader(sheet && sheet->SheetFormat ? sheet->SheetFormat->DisplayColumnHeaderMode
                                                            : TSColumnHeaderMode::chmDisplay);
}

// Stores the kind of text that GetText will give, so it must run again after the display's flags
// or states change. Blanked or empty wins over not available when both hold. Without a display the
// former kind stays.
void TSDisplayColumn::UpdateGetText() {
  if (!Display) return;
  if (Display->DisplayFlags.Contains(TSDisplayFlag::dfBlanked) || Display->DisplayStates.Contains(TSDisplayState::dsEmpty))
    FTextKind = TSTextKind::tkEmpty;
  else if (Display->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) ||
           Display->DisplayStates.Contains(TSDisplayState::dsNotApplicable))
    FTextKind = TSTextKind::tkNotAvailable;
  else
    FTextKind = TSTextKind::tkDisplay;
}

QString TSDisplayColumn::GetText() {
  switch (FTextKind) {
    case TSTextKind::tkEmpty: return {};
    case TSTextKind::tkNotAvailable: return GetNotAvailableText();
    case TSTextKind::tkDisplay: break;
  }
  return GetDisplayText();
}

QString TSDisplayColumn::GetNotAvailableText() {
  QString text;
  TSSheet* sheet = GetSheet();
  // The text comes from the format's script; with no sheet, format or script it is empty.
  if (sheet && sheet->SheetFormat && sheet->SheetFormat->NotAvailableTextScript)
    sheet->SheetFormat->NotAvailableTextScript->Execute(&sheet->ScriptStack, this, text, true);
  return text;
}

void TSDisplayColumn::FetchWithPackStates() {
  // The level of the display's data block decides the packing, with the column's own level as the
  // fallback. Display must not be null here, which AsVariant checks before calling.
  const TSLevel* level = Display->DataBlock ? Display->DataBlock->Level : GetLevel();
  Display->Fetch(level && level->IsPackRow(), level && level->IsPackPivot(), false);
}

QVariant TSDisplayColumn::AsVariant(TSExportFormatOptions AExportFormatOptions) {
  if (!Display || !Display->CanFetch()) return {};
  FetchWithPackStates();
  return Display->AsVariant(AExportFormatOptions);
}

// A display column may be hidden only if another visible display column of the same slice remains
// in its sector. With two visible, either can go; once one is hidden, the other can't. Label
// columns don't count.
bool TSDisplayColumn::CanHide() const {
  const TSSector* sector = GetSector();
  if (!sector) return false;
  for (const TSColumn* column : sector->VisibleColumns)
    if (column != this && column->IsDisplayColumn() && column->Slice == Slice && column->GetVisible()) return true;
  return false;
}

bool TSDisplayColumn::CanList() const {
  // Columns whose display is not an option display, and those already visible, can always be
  // listed. The tests below concern only hidden option displays.
  if (!Display || !dynamic_cast<const TSOptionDisplay*>(Display) || GetVisible()) return true;
  const TSDisplayKind kind = Display->OptionDisplayKind();
  if (kind == TSDisplayKind::dkComp || kind == TSDisplayKind::dkCompPerc) return true;
  const TSUserPrefs* prefs = UserPrefs();
  // Without installed preferences, the remaining hidden kinds are not listed.
  return prefs && prefs->SheetPrefs.OptionDisplayKinds.Contains(kind);
}

bool TSDisplayColumn::CanSort() const { return Display && Display->CanSort(); }

QString TSDisplayColumn::AddLevelsDescription(const QString& AHeader, TSLowerLevelKind ALowerLevelKind,
                                              const QString& ASuffix) const {
  const TSSheet* sheet = GetSheet();
  const bool verbose = sheet && sheet->SheetFormat &&
                       sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowLevelHeaders) &&
                       sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowVerboseColumnHeaders);
  const TSLevel* level = GetLevel();
  const QString levels = verbose && level ? level->GetLevelsDescription(ALowerLevelKind) : QString();
  // The levels replace the suffix instead of joining it. Header Sales with suffix * gives
  // "Sales*", but with the levels text "by year" it gives "Sales by year". The suffix also returns
  // when the level has no description.
  return levels.isEmpty() ? AHeader + ASuffix : AHeader + u' ' + levels;
}
