// Slices and slice groups: their options and value options, widths, visibility, the
// layout of their sectors, and what the value option sets on their displays (compare
// delta, conversion to the chosen unit, number formats).
#include "query/slice.h"

#include <algorithm>
#include <cmath>

#include "formats/optionprefs.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "foundation/systemstrings.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/series.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "repository/dataaccessui.h"
#include "repository/measure.h"
#include "repository/value.h"

// The slice registers itself: its Id is the section's slice count before the insertion, so it
// equals its index in Slices (a fourth slice gets Id 3). The list takes over the pointer, so
// create a slice with new and do not delete it elsewhere.
TSSlice::TSSlice(TSSection* ASection, TSSliceKind AKind) : Kind(AKind), Section(ASection) {
  Id = int(ASection->Slices.size());
  ASection->Slices.emplace_back(this);
}

TSSlice::~TSSlice() = default;

TSBand* TSSlice::GetBand() const { return Section->GetBand(); }
TSBandObjectOption* TSSlice::GetBandObjectOption() const { return SliceOption; }
TSSheet* TSSlice::GetSheet() const { return Section->GetSheet(); }

// A group with a single slice does not count: at least two must share it.
bool TSSlice::GetIsOnSide() const { return SliceGroup && SliceGroup->Slices.size() > 1; }

bool TSSlice::IsRightSlice() const { return SliceGroup && SliceGroup->RightSlice == this; }

// A hidden slice counts 0 columns, even if its columns are marked visible themselves.
int TSSlice::VisibleColumnCount() const {
  if (!GetVisible()) return 0;
  return int(std::count_if(IndipendentDisplayColumns.begin(), IndipendentDisplayColumns.end(),
                           [](const TSDisplayColumn* AColumn) { return AColumn->GetVisible(); }));
}

// Unlike VisibleColumnCount, this does not ask whether the slice itself is visible.
int TSSlice::VisibleSeriesCount() const {
  return int(std::count_if(Serieses.begin(), Serieses.end(), [](const auto& ASeries) { return ASeries->GetVisible(); }));
}

TSSeriesKinds TSSlice::VisibleSeriesKinds() const {
  TSSeriesKinds kinds;
  for (const auto& series : Serieses)
    if (series->GetVisible()) kinds.Include(series->Kind);
  return kinds;
}

// Sectors is indexed by level id. A negative or too large id gives nullptr, so callers must test
// the result. The sign is tested before the cast, which would turn -1 into a huge index.
TSSliceSector* TSSlice::Sector(int ALevelId) const {
  return ALevelId >= 0 && std::size_t(ALevelId) < Sectors.size() ? Sectors[std::size_t(ALevelId)].get() : nullptr;
}

// ---- options

namespace {
// The stored option a new slice option copies: for a value, the same value's of a coarser
// season or interval; with AInherit the datamart's default layout; for a value in a
// secondary or comparison section, the primary section's of the same time.
const TSSliceOption* FindSliceOptionTemplate(const TSSlice& ASlice, const TSSheetCustomization& ACustomization,
                                             bool AInherit) {
  const TSSection& section = *ASlice.Section;
  const bool quantity = ASlice.Kind == TSSliceKind::slkQuantity;
  const TSSliceOption* found = nullptr;
  // The first hit wins: once found is set, later calls do nothing, so the order of the calls below
  // is the order of preference.
  const auto find = [&](const TSSheetCustomization& AIn, TSSectionKind AKind, int ASeason, TSIntervalKind AInterval,
                        int AId) {
    if (!found) found = FindSliceOption(&AIn.SliceOptions, ASlice.Kind, ASlice.Value, AKind, ASeason, AInterval, AId);
  };
  if (quantity) {
    // From near to far: for season 2 and interval 3, the same interval in season 0 is tried first,
    // then season 0 with interval 0, then the request interval.
    if (section.SeasonId >= 1) find(ACustomization, section.Kind, 0, section.IntervalKind, section.IntervalId);
    if (section.IntervalId > 0) find(ACustomization, section.Kind, 0, section.IntervalKind, 0);
    if (section.IntervalKind != TSIntervalKind::ikRequest)
      find(ACustomization, section.Kind, 0, TSIntervalKind::ikRequest, 0);
  }
  const TSUserPrefs* prefs = UserPrefs();
  // The defaults are searched with season 0 and interval id 0, the keys under which
  // TSSliceGroup::SaveDefaultLayout stores them. This step also serves codes, descriptions and
  // counters.
  if (!found && AInherit && prefs && prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoUseSheetCustomization))
    if (const TSSheetCustomization* defaults = DefaultSheetCustomization(ASlice.GetSheet()))
      find(*defaults, section.Kind, 0, section.IntervalKind, 0);
  // The last resort keeps the section's own season and interval and changes only the section kind.
  // Item sections take no part, as they hold no counterpart of a primary value.
  if (quantity && section.Kind != TSSectionKind::sckPrimary && section.Kind != TSSectionKind::sckItem)
    find(ACustomization, TSSectionKind::sckPrimary, section.SeasonId, section.IntervalKind, section.IntervalId);
  return found;
}

int StandardSlicePosition(TSSliceKind AKind) {
  switch (AKind) {
    case TSSliceKind::slkCode: return 0;
    case TSSliceKind::slkDescription: return 1;
    case TSSliceKind::slkCounter: return 2;
    case TSSliceKind::slkQuantity: break;
  }
  // Quantities have no standard place. SetSliceOptionVisible reads -1 as "not placed yet" and
  // works out a position.
  return -1;
}
}  // namespace

// Looks for the option in three steps: the one already linked, an exact match in the sheet's
// customization, then a new one, filled from a template if there is one. The new option gets this
// section's keys before it is linked and opened.
TSBandObjectOption* TSSlice::AcquireBandObjectOption(bool, bool AInherit) {
  if (SliceOption) return SliceOption;
  TSSheetCustomization& customization = *GetSheet()->SheetCustomization;
  TSSliceOption* option = FindSliceOption(&customization.SliceOptions, Kind, Value, Section->Kind, Section->SeasonId,
                                          Section->IntervalKind, Section->IntervalId);
  if (!option) {
    const TSSliceOption* templ = FindSliceOptionTemplate(*this, customization, AInherit);
    option = new TSSliceOption(&customization);
    if (templ) {
      option->Assign(templ);
      option->OptionFlags = templ->OptionFlags;
    } else {
      option->SliceKind = Kind;
      option->LeftPosition = StandardSlicePosition(Kind);
      const TSSheet* sheet = GetSheet();
      // Without a template, visibility is only noted as pending here. SetSliceOptionVisible clears
      // the mark when it is called, whether it then shows or hides the slice.
      if (option->IsDefaultVisible() || (sheet && sheet->Kind() == TSSheetKind::shkScan))
        option->OptionFlags.Include(TSOptionFlag::ofVisiblePending);
    }
    // The keys are set after the copy because the template may belong to another season, interval
    // or section kind. An option copied from season 0 for a section of season 2 must carry 2, or
    // the exact search above would miss it.
    option->Value = Value;
    option->IntervalId = Section->IntervalId;
    option->IntervalKind = Section->IntervalKind;
    option->SeasonId = Section->SeasonId;
    option->SectionKind = Section->Kind;
    // Set after the template's flags were taken over, since that assignment replaces the whole
    // set.
    option->OptionFlags.Include(TSOptionFlag::ofNew);
  }
  SliceOption = option;
  // Slices with the same keys share one option. Its Slices list is what SetSliceOptionVisible
  // walks to update them, so each slice must be in it, and only once.
  if (std::find(option->Slices.begin(), option->Slices.end(), this) == option->Slices.end())
    option->Slices.push_back(this);
  option->Open();
  return option;
}

// The option is found by value alone, so slices of one value in different seasons, intervals and
// sections share it. Unlike the slice option, one already linked does not end the call: the delta
// flag, the link and Open are handled each time. A slice without a value gets back what it has,
// possibly null.
TSValueOption* TSSlice::AcquireValueOption() {
  if (!Value) return ValueOption;
  if (!ValueOption) {
    TSSheetCustomization& customization = *GetSheet()->SheetCustomization;
    ValueOption = FindValueOption(&customization.ValueOptions, Value);
    if (!ValueOption) {
      const TSSheetCustomization* defaults = DefaultSheetCustomization(GetSheet());
      // The only template is the default customization's option for the same value; without one
      // the new option starts plain.
      const TSValueOption* templ = defaults ? FindValueOption(&defaults->ValueOptions, Value) : nullptr;
      ValueOption = new TSValueOption(&customization);
      if (templ) {
        ValueOption->Assign(templ);
        ValueOption->OptionFlags = templ->OptionFlags;
        ValueOption->SetUnitOfMeasurement(templ->GetUnitOfMeasurement());
      }
      ValueOption->Value = Value;
      ValueOption->OptionFlags.Include(TSOptionFlag::ofNew);
    }
  }
  // While this flag is set, compare delta follows the value's own state, and each call overwrites
  // whatever ofCompareDelta held before.
  if (ValueOption->OptionFlags.Contains(TSOptionFlag::ofAssignMeasureCompareDelta))
    ValueOption->OptionFlags.Set(TSOptionFlag::ofCompareDelta,
                                 Value->GetValueStates().Contains(TSValueState::vsCompareDelta));
  // This point is reached on repeated calls too, so the search keeps the slice from being listed
  // twice.
  if (std::find(ValueOption->Slices.begin(), ValueOption->Slices.end(), this) == ValueOption->Slices.end())
    ValueOption->Slices.push_back(this);
  ValueOption->Open();
  return ValueOption;
}

// Shows or hides the slices that share an option. Showing may also give the option a place and
// make columns visible; hiding leaves both alone. The pending mark goes even when the visibility
// already matches, but nothing else happens then.
void SetSliceOptionVisible(TSSliceOption& AOption, bool AVisible) {
  AOption.OptionFlags.Exclude(TSOptionFlag::ofVisiblePending);
  if (AOption.GetVisible() == AVisible) return;
  AOption.SetVisible(AVisible);
  TSSlice* first = AOption.Slices.empty() ? nullptr : AOption.Slices.front();
  if (AVisible) {
    TSDataAccessUI* ui = DataAccessUI();
    const bool quantity = AOption.SliceKind == TSSliceKind::slkQuantity;
    // An option that already has a place returns to it, unless the Ctrl key is held, which asks
    // for a new one.
    if (AOption.LeftPosition == -1 || (ui && ui->IsCtrlKeyPressed())) {
      if (!quantity) {
        // The item slices of the section take their standard places again.
        if (first)
          for (const auto& slice : first->Section->Slices)
            if (slice->SliceOption && slice->Kind != TSSliceKind::slkQuantity)
              slice->SliceOption->LeftPosition = StandardSlicePosition(slice->Kind);
        // Set directly as well, because the loop does not run when no slice is linked to the
        // option.
        AOption.LeftPosition = StandardSlicePosition(AOption.SliceKind);
      } else {
        // A quantity goes behind the highest place among the section's other slices, leaving
        // counters out. Places 0, 1 and 3 give 4; starting from -1 gives 0 when there are no
        // others.
        int last = -1;
        if (first)
          for (const auto& slice : first->Section->Slices)
            if (slice->SliceOption && slice->SliceOption != &AOption && slice->Kind != TSSliceKind::slkCounter)
              last = std::max(last, int(slice->SliceOption->LeftPosition));
        AOption.LeftPosition = last + 1;
      }
      // Only a newly placed slice loses its side mode; one that returns to its old place keeps it.
      AOption.SideMode = false;
    }
    // A shown slice shows a column: the first one of a value or description, every one
    // not yet placed of codes and counters.
    if (first && (quantity || AOption.SliceKind == TSSliceKind::slkDescription)) {
      // Only the first linked slice is looked at, and only if none of its columns is visible, so
      // an existing choice of columns stays.
      const auto& columns = first->IndipendentDisplayColumns;
      if (!columns.empty() && std::none_of(columns.begin(), columns.end(), [](const TSDisplayColumn* AColumn) {
            return AColumn->GetVisible();
          })) {
        columns.front()->AcquireBandObjectOption(true, false);
        SetColumnVisible(*columns.front(), true);
      }
    } else {
      // A column that already has an option keeps its visibility, so one hidden earlier is not
      // brought back.
      for (TSSlice* slice : AOption.Slices)
        for (TSDisplayColumn* column : slice->IndipendentDisplayColumns)
          if (!column->ColumnOption && column->AcquireBandObjectOption(true, false)) SetColumnVisible(*column, true);
    }
  }
  // Runs after hiding too, and for each slice sharing the option, since their widths depend on the
  // same visibility.
  for (TSSlice* slice : AOption.Slices) slice->InvalidateGridWidth();
}

// ---- widths

void TSSlice::CalcGridWidth() {
  // In a group the right slice decides the width and the others take it over. The test against
  // this lets the right slice go on to calculate its own, which ends the recursion.
  if (SliceGroup && SliceGroup->RightSlice && SliceGroup->RightSlice != this) {
    FGridWidth = SliceGroup->RightSlice->GetGridWidth();
    return;
  }
  // The widest visible sector counts: widths 120 and 90 with a hidden 200 give 120. No visible
  // sector gives 0.
  FGridWidth = 0;
  for (const auto& sector : Sectors)
    if (sector->GetVisible()) FGridWidth = std::max(FGridWidth, sector->GetGridWidth());
}

// As on the grid, the right slice answers for its group, but here it also measures the sectors of
// the other slices.
void TSSlice::CalcPrintoutWidth() {
  if (SliceGroup && SliceGroup->RightSlice && SliceGroup->RightSlice != this) {
    FPrintoutWidth = SliceGroup->RightSlice->GetPrintoutWidth();
    return;
  }
  FPrintoutWidth = 0;
  const std::vector<TSSlice*> own{this};
  for (TSSlice* slice : SliceGroup ? SliceGroup->Slices : own) {
    // Another slice of the group counts only if its header is visible; this slice counts
    // regardless. Own width 80, a neighbour of 110 with a header and one of 150 without give 110.
    if (slice != this && !slice->GetHeaderVisible()) continue;
    for (const auto& sector : slice->Sectors)
      if (sector->GetVisible()) FPrintoutWidth = std::max(FPrintoutWidth, sector->GetPrintoutWidth());
  }
}

qint32 TSSlice::GetPrintoutLeft() const {
  if (SliceGroup && SliceGroup->RightSlice && SliceGroup->RightSlice != this)
    return SliceGroup->RightSlice->GetPrintoutLeft();
  return FPrintoutLeft;
}

void TSSlice::AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) {
  // Level -1 means every level: the independent sectors are adjusted and the slice's width is
  // invalidated. Any other id goes through Sector, so an id out of range does nothing.
  if (ALevelId == -1) {
    for (TSSliceSector* sector : IndipendentSectors)
      if (sector->GetVisible()) sector->AdjustPrintoutWidth(AIncrement, AMultiLineWeight, ADoClear, ALevelId);
    InvalidatePrintoutWidth();
    return;
  }
  if (TSSliceSector* sector = Sector(ALevelId); sector && sector->GetVisible())
    sector->AdjustPrintoutWidth(AIncrement, AMultiLineWeight, ADoClear, ALevelId);
}

// The sectors get the width, then the slice calculates its own from them again. The option stores
// that result rather than AWidth, so it holds what the visible sectors, or the group's right
// slice, really give.
void TSSlice::SetGridWidth(qint32 AWidth) {
  for (TSSliceSector* sector : IndipendentSectors) sector->SetGridWidth(AWidth);
  InvalidateGridWidth();
  CalcGridWidth();
  if (SliceOption) SliceOption->SetGridWidth(FGridWidth);
}

// The section's width is built on its slices, so it has to be invalidated along with this one.
void TSSlice::InvalidateGridWidth() {
  TSSectionObject::InvalidateGridWidth();
  Section->InvalidateGridWidth();
}

// ---- visibility

bool TSSlice::CanChart() const { return Kind == TSSliceKind::slkQuantity; }

// The last visible slice of a section may go only if the section itself can be hidden.
bool TSSlice::CanHide() const {
  for (const auto& slice : Section->Slices)
    if (slice.get() != this && slice->GetVisible()) return true;
  return Section->CanHide();
}

// Hides a visible slice that has no visible column left, which includes one with no independent
// columns at all. Without an option there is nothing to switch, so the slice stays as it is.
void TSSlice::CheckVisibility() {
  if (!SliceOption || !GetVisible()) return;
  if (std::any_of(IndipendentDisplayColumns.begin(), IndipendentDisplayColumns.end(),
                  [](const TSDisplayColumn* AColumn) { return AColumn->GetVisible(); }))
    return;
  SetSliceOptionVisible(*SliceOption, false);
  VisibleChanged();
}

// The counterpart of CheckVisibility: if no column is visible the first one is shown, then the
// slice. It does not itself call VisibleChanged, so section and slice groups are not refreshed
// from here.
void TSSlice::ForceVisibility() {
  const bool shows = std::any_of(IndipendentDisplayColumns.begin(), IndipendentDisplayColumns.end(),
                                 [](const TSDisplayColumn* AColumn) { return AColumn->GetVisible(); });
  if (!shows && !IndipendentDisplayColumns.empty()) {
    TSDisplayColumn* column = IndipendentDisplayColumns.front();
    column->AcquireBandObjectOption(true, false);
    SetColumnVisible(*column, true);
  }
  if (SliceOption) SetSliceOptionVisible(*SliceOption, true);
}

// Passes the change outward: the section checks whether it still shows, places its slices again,
// and last the sheet builds its slice groups.
void TSSlice::VisibleChanged() {
  TSSectionObject::VisibleChanged();
  Section->CheckVisibility();
  Section->UpdateSlicesPositions();
  if (TSSheet* sheet = GetSheet()) sheet->CreateSliceGroups();
}

// ---- sectors

void TSSlice::UpdateVisibleColumns() {
  for (TSSliceSector* sector : IndipendentSectors) sector->UpdateVisibleColumns();
}

void TSSlice::UpdateColumnsSheetBounds() {
  for (TSSliceSector* sector : IndipendentSectors) sector->UpdateColumnsSheetBounds();
}

void TSSlice::UpdateColumnTabs(std::vector<TSColumnTab>& AColumnTabList) {
  // The edges are the slice's own (its columns' lefts start at 0 in every slice): an edge
  // of another slice at the same place is another column, and keeps its own tab.
  std::vector<TSColumnTab> tabs;
  for (TSSliceSector* sector : IndipendentSectors) sector->UpdateColumnTabs(tabs);
  // Appended without comparing positions: two slices with an edge at 100 leave two tabs at 100.
  AColumnTabList.insert(AColumnTabList.end(), tabs.begin(), tabs.end());
}

// ---- what the value option sets on the displays

namespace {
// Values fetched under the old setting no longer fit, so both the mark and the fetched state are
// dropped.
void UnfetchSliceDisplay(TSDisplay& ADisplay) {
  ADisplay.DisplayFlags.Exclude(TSDisplayFlag::dfFetched);
  ADisplay.Unfetch();
}

// Derived values in the value's own unit follow their main display's conversion.
bool IsConvertedDerivedKind(TSDisplayKind AKind) {
  using K = TSDisplayKind;
  // A kind missing from this list keeps its own conversion flag in UpdateConversionFactors, so a
  // new derived kind in the value's unit must be added here.
  switch (AKind) {
    case K::dkAvg: case K::dkAvgDetail: case K::dkAvgLower: case K::dkComp: case K::dkCum: case K::dkIncNext:
    case K::dkIncPrev: case K::dkMax: case K::dkMaxDetail: case K::dkMaxLower: case K::dkMin: case K::dkMinDetail:
    case K::dkMinLower: return true;
    default: return false;
  }
}
}  // namespace

// Divides the option unit's factor by the value unit's: 6 over 2 gives 3. A missing unit, the same
// unit, a zero or non-finite divisor and an overflowing quotient all give 1.0, which leaves values
// unchanged.
double SliceConversionFactor(const TSUnitOfMeasurement* AOptionUnit, const TSUnitOfMeasurement* AValueUnit) {
  if (!AOptionUnit || !AValueUnit || AOptionUnit == AValueUnit) return 1.0;
  const double divisor = AValueUnit->ConversionFactor;
  if (divisor == 0.0 || !std::isfinite(divisor)) return 1.0;
  const double factor = AOptionUnit->ConversionFactor / divisor;
  return std::isfinite(factor) ? factor : 1.0;
}

// Walks all columns, not just the independent ones. Without a value option the delta is switched
// off. Displays that can compare are unfetched even if the flag did not change.
void TSSlice::UpdateCompareDelta() {
  const bool delta = ValueOption && ValueOption->OptionFlags.Contains(TSOptionFlag::ofCompareDelta);
  for (const auto& column : Columns) {
    auto* displayColumn = dynamic_cast<TSDisplayColumn*>(column.get());
    if (!displayColumn || !displayColumn->Display || !displayColumn->CanCompareDelta()) continue;
    displayColumn->Display->DisplayFlags.Set(TSDisplayFlag::dfCompareDelta, delta);
    UnfetchSliceDisplay(*displayColumn->Display);
  }
}

// Works in two passes over the columns whose value has a conversion factor. In a single pass, a
// derived column standing before its main one would copy the flag from the previous unit.
void TSSlice::UpdateConversionFactors() {
  std::vector<TSQuantityColumn*> columns;
  for (const auto& column : Columns)
    if (auto* quantity = dynamic_cast<TSQuantityColumn*>(column.get());
        quantity && quantity->Display && quantity->Display->GetValue() &&
        quantity->Display->GetValue()->HasConversionFactor())
      columns.push_back(quantity);
  // The main displays first: the derived ones copy what they decided.
  for (TSQuantityColumn* column : columns) {
    auto* display = dynamic_cast<TSQuantityDisplay*>(column->Display);
    if (!display) continue;
    const TSUnitOfMeasurement* valueUnit = display->GetValue()->GetUnitOfMeasurement();
    const TSUnitOfMeasurement* optionUnit = ValueOption ? ValueOption->GetUnitOfMeasurement() : nullptr;
    // Going back to the value's own unit, or having no option, resets the factor to 1.0 and clears
    // the flag, so an earlier conversion does not linger.
    const bool converts = optionUnit && optionUnit != valueUnit;
    display->SetConversionFactor(converts ? SliceConversionFactor(optionUnit, valueUnit) : 1.0);
    display->DisplayFlags.Set(TSDisplayFlag::dfApplyConversionFactor, converts);
  }
  // Derived displays copy only the flag from their main display, not a factor. Every listed column
  // is then unfetched and its alarm option updated, once its flag is final.
  for (TSQuantityColumn* column : columns) {
    auto* derived = dynamic_cast<TSOptionDisplay*>(column->Display);
    if (derived && derived->MainDisplay && IsConvertedDerivedKind(derived->Kind))
      derived->DisplayFlags.Set(TSDisplayFlag::dfApplyConversionFactor,
                                derived->MainDisplay->DisplayFlags.Contains(TSDisplayFlag::dfApplyConversionFactor));
    UnfetchSliceDisplay(*column->Display);
    column->UpdateAlarmOption();
  }
}

void TSSlice::UpdateFormatters() {
  for (TSDisplayColumn* column : IndipendentDisplayColumns) UpdateColumnOptionFormatters(*column);
}

bool TSSlice::HasConversionFactor() const {
  return Kind == TSSliceKind::slkQuantity && Value && Value->HasConversionFactor();
}

// ---- texts, styles, scripts

QString TSSlice::GetDescription() const {
  switch (Kind) {
    case TSSliceKind::slkCode: return SystemString(SheetSystemStrings(this), TSSystemStringKind::sskItemCode);
    case TSSliceKind::slkCounter: return SystemString(SheetSystemStrings(this), TSSystemStringKind::sskItemCounter);
    case TSSliceKind::slkDescription:
      return SystemString(SheetSystemStrings(this), TSSystemStringKind::sskItemDescription);
    case TSSliceKind::slkQuantity: break;
  }
  // A quantity slice is named after its value, and gets an empty text if it has none.
  return Value ? Value->GetDescription() : QString();
}

// With an item option, the order is: the item's style for this slice, the slice option's own
// style, the item's general style, then the style passed in. Without one, only the slice's own and
// the passed style compete.
TSSheetStyle* TSSlice::GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const {
  TSSheetStyle* own = SliceOption ? SliceOption->GetSheetStyle() : nullptr;
  if (!AItemOption) return own ? own : ASheetStyle;
  if (SliceOption) {
    // The display type and kind are none, so this asks for the style set for the slice as a whole
    // and not for one of its columns.
    const TSItemSheetStyleOption* item = FindItemSheetStyleOption(
        &AItemOption->ItemSheetStyleOptions, SliceOption->Value, TSSheetObjectKind::sokSlice, SliceOption->SectionKind,
        SliceOption->SeasonId, SliceOption->IntervalKind, SliceOption->IntervalId, TSDisplayType::dtNone,
        TSDisplayKind::dkNone);
    if (item && item->GetSheetStyle()) return item->GetSheetStyle();
  }
  if (own) return own;
  return AItemOption->GetSheetStyle() ? AItemOption->GetSheetStyle() : ASheetStyle;
}

// Fills from the outside in, section before slice; EmptyScriptStack undoes it in reverse. Both
// test the kind in the same way, so calls stay paired: a slice that set nothing clears nothing.
void TSSlice::FillScriptStack() {
  if (Kind != TSSliceKind::slkQuantity) return;
  Section->FillScriptStack();
  GetSheet()->ScriptStack.Slice = this;
}

void TSSlice::EmptyScriptStack() {
  if (Kind != TSSliceKind::slkQuantity) return;
  GetSheet()->ScriptStack.Slice = nullptr;
  Section->EmptyScriptStack();
}

// ---- slice groups

int TSSliceGroup::VisibleSliceCount() const {
  return int(std::count_if(Slices.begin(), Slices.end(), [](const TSSlice* ASlice) { return ASlice->GetVisible(); }));
}

// A visible slice without an option has no header flag and is not counted.
int TSSliceGroup::VisibleHeaderCount() const {
  return int(std::count_if(Slices.begin(), Slices.end(), [](const TSSlice* ASlice) {
    return ASlice->GetVisible() && ASlice->SliceOption &&
           ASlice->SliceOption->OptionFlags.Contains(TSOptionFlag::ofHeaderVisible);
  }));
}

// Stores the group's layout as the default, or with ASave false removes it. The sheet is taken
// from the first slice, so an empty group changes nothing.
void TSSliceGroup::SaveDefaultLayout(bool ASave) {
  TSSheetCustomization* defaults = Slices.empty() ? nullptr : DefaultSheetCustomization(Slices.front()->GetSheet());
  if (!defaults) return;
  defaults->SetState(TSObjectState::osModified, true);
  for (TSSlice* slice : Slices) {
    const TSSliceOption* option = slice->SliceOption;
    if (option) {
      // Season and interval id are 0 in the search, so a value has one default per section kind
      // and interval kind. If two slices of the group differ only in season, the later one
      // overwrites the earlier.
      TSSliceOption* found = FindSliceOption(&defaults->SliceOptions, option->SliceKind, option->Value,
                                             option->SectionKind, 0, option->IntervalKind, 0);
      if (ASave) {
        if (!found) found = new TSSliceOption(defaults);
        found->Assign(option);
        found->OptionFlags = option->OptionFlags;
        // The keys go back to 0 after the copy; with the slice's own season or interval the
        // default would not be found again by this search or by FindSliceOptionTemplate.
        found->IntervalId = 0;
        found->SeasonId = 0;
        found->SideMode = false;
      } else if (found) {
        defaults->SliceOptions.Remove(found);
      }
    }
    // Sectors are saved or removed even for a slice that has no option of its own.
    for (TSSliceSector* sector : slice->IndipendentSectors) sector->SaveDefaultLayout(ASave);
  }
}
