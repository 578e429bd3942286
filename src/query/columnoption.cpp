// How display columns find, make and share their options, how an option formats the
// values of its columns, and where a column goes when the user shows it.
#include <algorithm>

#include "data/datablock.h"
#include "formats/optionprefs.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/kernelroutines.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"
#include "repository/dataaccessui.h"
#include "repository/entity.h"
#include "repository/value.h"

namespace {
// The identity of the option a display's column uses.
struct TSColumnOptionKey {
  TSColumnKind ColumnKind;
  TSDisplayType DisplayType;
  TSDisplayKind DisplayKind;
  int IntervalId;
  TSIntervalKind IntervalKind;
  int SeasonId;
  TSSectionKind SectionKind;
  // May be null: a display without a value still gets a key, and the seek test in
  // ColumnOptionKeyOf checks for it.
  TSValue* Value;
  TSLevelEntity* LevelEntity;
};

// The level entity stays null unless the seek test below succeeds, so other displays that agree in
// the remaining fields get equal keys whatever level they are shown at.
TSColumnOptionKey ColumnOptionKeyOf(const TSDisplay& ADisplay) {
  TSValue* value = ADisplay.GetValue();
  TSLevelEntity* levelEntity = nullptr;
  // A seek column of a level's value belongs to the level it is shown at.
  if (ADisplay.Kind == TSDisplayKind::dkSeek && value && dynamic_cast<TSLevelEntity*>(value->GetEntity()) &&
      ADisplay.DataBlock)
    levelEntity = ADisplay.DataBlock->LevelEntity;
  // The order here must follow the fields of the struct. IntervalId and SeasonId are both int, so
  // swapping them would still compile and look up the wrong option.
  return {ADisplay.GetColumnKind(), ADisplay.DisplayType(),  ADisplay.OptionDisplayKind(),
          ADisplay.GetIntervalId(), ADisplay.GetIntervalKind(), ADisplay.GetSeasonId(),
          ADisplay.GetSectionKind(), value,                     levelEntity};
}

// Value, level entity, display type and display kind always come from the key. Section, season and
// interval are passed separately so that the template search can loosen them one step at a time.
TSColumnOption* FindColumnOptionOf(const TSSheetCustomization& ACustomization, const TSColumnOptionKey& AKey,
                                   TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                                   int AIntervalId, bool AIsLabel) {
  return FindColumnOption(&ACustomization.ColumnOptions, AKey.Value, AKey.LevelEntity, ASectionKind, ASeasonId,
                          AIntervalKind, AIntervalId, AKey.DisplayType, AKey.DisplayKind, AIsLabel);
}

// A new quantity column takes the stored settings of the nearest twin: the primary
// section's, then coarser seasons and intervals. Then, when inheriting and the user wants
// it, any new column takes its twin of the datamart's default customization (ADefaults).
const TSColumnOption* FindColumnOptionTemplate(const TSSheetCustomization& ACustomization,
                                               const TSSheetCustomization* ADefaults, const TSColumnOptionKey& AKey,
                                               bool AIsLabel, bool AInherit) {
  const TSColumnOption* found = nullptr;
  // Does nothing once a match is found, so the order of the calls below is their order of
  // preference.
  const auto find = [&](TSSectionKind ASection, int ASeason, TSIntervalKind AKind, int AId) {
    if (!found) found = FindColumnOptionOf(ACustomization, AKey, ASection, ASeason, AKind, AId, AIsLabel);
  };
  // For a compare section with season 2 and interval 3, the tries are: primary section with season
  // 2 and interval 3, compare with season 0 and interval 3, compare with season 0 and interval 0,
  // and last compare with ikRequest, season 0 and interval 0. A try that would loosen nothing is
  // skipped.
  if (AKey.ColumnKind == TSColumnKind::ckQuantity) {
    if (AKey.SectionKind == TSSectionKind::sckSecondary || AKey.SectionKind == TSSectionKind::sckCompare ||
        AKey.SectionKind == TSSectionKind::sckSeasonCompare)
      find(TSSectionKind::sckPrimary, AKey.SeasonId, AKey.IntervalKind, AKey.IntervalId);
    if (AKey.SeasonId > 0) find(AKey.SectionKind, 0, AKey.IntervalKind, AKey.IntervalId);
    if (AKey.IntervalId > 0) find(AKey.SectionKind, 0, AKey.IntervalKind, 0);
    if (AKey.IntervalKind != TSIntervalKind::ikRequest) find(AKey.SectionKind, 0, TSIntervalKind::ikRequest, 0);
  }
  const TSUserPrefs* prefs = UserPrefs();
  // The defaults are asked with season 0 and interval 0 but with the key's own section and
  // interval kind, and only when the sheet's own options gave no twin.
  if (!found && AInherit && ADefaults && prefs &&
      prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoUseSheetCustomization))
    found = FindColumnOptionOf(*ADefaults, AKey, AKey.SectionKind, 0, AKey.IntervalKind, 0, AIsLabel);
  return found;
}

// An exact match is returned as it is. Without one, AInherit alone makes an option only if a
// template exists, AForceCreate makes one in any case, and with neither flag the result is null.
TSColumnOption* AcquireColumnOptionOf(TSSheetCustomization& ACustomization, const TSSheetCustomization* ADefaults,
                                      const TSColumnOptionKey& AKey, bool AIsLabel, bool AForceCreate, bool AInherit) {
  TSColumnOption* option = FindColumnOptionOf(ACustomization, AKey, AKey.SectionKind, AKey.SeasonId,
                                              AKey.IntervalKind, AKey.IntervalId, AIsLabel);
  if (option || !(AForceCreate || AInherit)) return option;
  const TSColumnOption* templ = FindColumnOptionTemplate(ACustomization, ADefaults, AKey, AIsLabel, AInherit);
  if (!AForceCreate && !templ) return nullptr;
  option = new TSColumnOption(&ACustomization);
  if (templ) {
    option->Assign(templ);
    option->OptionFlags = templ->OptionFlags;
    // The template may itself still be marked new, and its flags were just copied. An option that
    // starts from stored settings must not count as new.
    option->OptionFlags.Exclude(TSOptionFlag::ofNew);
  } else {
    option->DisplayKind = AKey.DisplayKind;
    option->DisplayType = AKey.DisplayType;
    option->IsLabel = AIsLabel;
    // -1 means not placed yet. AcquireBandObjectOption and SetColumnVisible both test for it
    // before they choose a position.
    option->LeftPosition = -1;
    option->OptionFlags.Include(TSOptionFlag::ofNew);
    if (AIsLabel)
      option->OptionFlags.Exclude(TSOptionFlag::ofHeaderVisible);
    else
      option->OptionFlags.Include(TSOptionFlag::ofVisiblePending);
  }
  // These fields are set last because Assign may have brought in the template's section, season or
  // interval; the option must carry the key it was asked for. The display kind and type need no
  // such step, since the template was searched with the same ones. Both ids are narrowed to qint8
  // and have to fit that range.
  option->Value = AKey.Value;
  option->IntervalId = qint8(AKey.IntervalId);
  option->IntervalKind = AKey.IntervalKind;
  option->LevelEntity = AKey.LevelEntity;
  option->SeasonId = qint8(AKey.SeasonId);
  option->SectionKind = AKey.SectionKind;
  return option;
}

// Links both directions, the option's column list and the column's pointer. Linking the same
// column again adds no second entry, so repeated sharing does no harm. The option's Slice is that
// of the column linked last.
void LinkColumnOption(TSColumn& AColumn, TSColumnOption* AOption, TSColumnKind AColumnKind) {
  AOption->ColumnKind = AColumnKind;
  if (std::find(AOption->Columns.begin(), AOption->Columns.end(), &AColumn) == AOption->Columns.end())
    AOption->Columns.push_back(&AColumn);
  AOption->Slice = AColumn.Slice;
  AColumn.ColumnOption = AOption;
}
}  // namespace

TSBandObjectOption* TSDisplayColumn::AcquireBandObjectOption(bool AForceCreate, bool AInherit) {
  if (ColumnOption || !Display) return ColumnOption;
  TSSheetCustomization& customization = *GetSheet()->SheetCustomization;
  const TSColumnOptionKey key = ColumnOptionKeyOf(*Display);
  const TSSheetCustomization* defaults = DefaultSheetCustomization(GetSheet());
  TSColumnOption* option = AcquireColumnOptionOf(customization, defaults, key, false, AForceCreate, AInherit);
  // The label's option is forced even if the call may not make the display column's own, so the
  // label column can be linked although the result is null.
  TSColumnOption* labelOption = AcquireColumnOptionOf(customization, defaults, key, true, true, AInherit);
  if (option) LinkColumnOption(*this, option, key.ColumnKind);
  if (FLabelColumn && labelOption) LinkColumnOption(*FLabelColumn, labelOption, key.ColumnKind);
  if (!option) return nullptr;
  option->Open();
  if (labelOption) {
    if (option->GetVisible()) labelOption->OptionFlags.Include(TSOptionFlag::ofDisplayColumnVisible);
    // An unplaced label goes directly left of its column: with the column at left 3, top 0, the
    // label gets left 2, top 0.
    if (labelOption->LeftPosition == -1 && option->LeftPosition != -1) {
      labelOption->LeftPosition = option->LeftPosition - 1;
      labelOption->TopPosition = option->TopPosition;
    }
    labelOption->Open();
  }
  // Sharing has to come first. It fills the option's column list and acquires the other displays'
  // fetchers, and the formatter update then walks that list and works on those fetchers.
  if (key.ColumnKind == TSColumnKind::ckCounter || key.ColumnKind == TSColumnKind::ckQuantity) {
    ShareColumnOption();
    UpdateColumnOptionFormatters(*this);
  }
  if (auto* quantity = dynamic_cast<TSQuantityColumn*>(this)) quantity->UpdateAlarmOption();
  return option;
}

void TSDisplayColumn::ShareColumnOption() {
  TSColumnOption* option = ColumnOption;
  TSColumnOption* labelOption = FLabelColumn ? FLabelColumn->ColumnOption : nullptr;
  if (!option || !Slice) return;
  const auto share = [&](const TSSlice& ASlice) {
    for (const auto& each : ASlice.Columns) {
      auto* other = dynamic_cast<TSDisplayColumn*>(each.get());
      // Columns share when both their kind and their option display kind agree. Whatever option
      // the other column pointed to before is replaced.
      if (!other || other == this || !other->Display ||
          other->Display->OptionDisplayKind() != Display->OptionDisplayKind() || other->GetKind() != GetKind())
        continue;
      LinkColumnOption(*other, option, GetKind());
      if (option->GridWidth > 0) other->Display->DisplayFlags.Include(TSDisplayFlag::dfPartialScan);
      if (other->FLabelColumn && labelOption) LinkColumnOption(*other->FLabelColumn, labelOption, GetKind());
      other->Display->AcquireFetcher();
    }
  };
  share(*Slice);
  // A column shown once the pivot sheet is open: its twin in the other band (the row
  // totals of a data-band column, and back) shows it at once, not after a reopening.
  const TSSheet* sheet = GetSheet();
  const TSSection* section = Slice->Section;
  if (!sheet || !sheet->Opened() || !sheet->PivotMode || !section) return;
  const TSBand* band = Slice->GetBand();
  // A slice in neither the data band nor the total band has no twin to share with.
  const TSBand* otherBand =
      band == sheet->DataBand ? sheet->TotalBand : band == sheet->TotalBand ? sheet->DataBand : nullptr;
  if (!otherBand) return;
  for (const auto& twin : otherBand->Sections) {
    if (twin->Kind != section->Kind || twin->SeasonId != section->SeasonId || twin->IntervalKind != section->IntervalKind ||
        twin->IntervalId != section->IntervalId)
      continue;
    for (const auto& slice : twin->Slices)
      if (slice->Value == Slice->Value) share(*slice);
  }
}

void UpdateColumnOptionFormatters(TSDisplayColumn& AColumn) {
  TSColumnOption* option = AColumn.ColumnOption;
  if (!option) return;
  const TSUnitOfMeasurement* unit = option->GetUnitOfMeasurement();
  QString format = option->DisplayFormat;
  // Only a default format without a pattern of its own may still get a sign pattern, and
  // the first display that can fetch decides it for all.
  bool undecided = format.isEmpty();
  if (undecided) {
    format = option->GetDefaultDisplayFormat(unit);
    undecided = !format.contains(u';');
  }
  for (TSColumn* column : option->Columns) {
    // The list also holds label columns when this is a label's option; they have no display, and
    // the cast below needs a TSDisplayColumn.
    if (!column->IsDisplayColumn()) continue;
    TSDisplay* display = static_cast<TSDisplayColumn*>(column)->Display;
    if (!display || !display->CanFetch()) continue;
    if (undecided) {
      // For these kinds a default format of 0.0 becomes +0.0;-0.0, so positive values show their
      // sign too. If the first display that can fetch is of another kind, the plain format stays
      // for all columns.
      const TSDisplayKind kind = display->OptionDisplayKind();
      if (kind == TSDisplayKind::dkComp || kind == TSDisplayKind::dkDev || kind == TSDisplayKind::dkIncNext ||
          kind == TSDisplayKind::dkIncPrev || display->DisplayFlags.Contains(TSDisplayFlag::dfCompareDelta))
        format = u'+' + format + QStringLiteral(";-") + format;
      undecided = false;
    }
    display->Fetcher->AcquireDataFormatter(unit, format);
  }
}

void SetColumnVisible(TSDisplayColumn& AColumn, bool AVisible) {
  TSColumnOption* option = AColumn.ColumnOption;
  if (!option) return;
  // Cleared before the early return below, so an explicit choice ends the pending state even when
  // the visibility does not change.
  option->OptionFlags.Exclude(TSOptionFlag::ofVisiblePending);
  // A column that is already visible is therefore not moved, even with Ctrl held.
  if (option->GetVisible() == AVisible) return;
  option->SetVisible(AVisible);
  TSColumnOption* labelOption = AColumn.GetLabelColumn() ? AColumn.GetLabelColumn()->ColumnOption : nullptr;
  if (labelOption) labelOption->OptionFlags.Set(TSOptionFlag::ofDisplayColumnVisible, AVisible);
  TSDataAccessUI* ui = DataAccessUI();
  const bool moveBehind = ui && ui->IsCtrlKeyPressed();
  if (AVisible && (moveBehind || option->LeftPosition == -1)) {
    // The options of the slice's other columns, label options included.
    std::vector<const TSColumnOption*> others;
    for (const auto& column : AColumn.Slice->Columns) {
      const TSColumnOption* other = column->ColumnOption;
      // Columns can share one option, so each option is collected once. Hidden ones are collected
      // too, which keeps their positions free.
      if (other && other != option && other != labelOption &&
          std::find(others.begin(), others.end(), other) == others.end())
        others.push_back(other);
    }
    const TSSheet* sheet = AColumn.GetSheet();
    // On a response sheet a column that is not a quantity gets a row of its own below the others:
    // with others at top 0 and 1 it goes to top 2, left 1, and its label to left 0.
    if (AColumn.GetKind() != TSColumnKind::ckQuantity && sheet && sheet->Kind() == TSSheetKind::shkResponse) {
      int top = -1;
      for (const TSColumnOption* other : others) top = std::max(top, int(other->TopPosition));
      option->LeftPosition = 1;
      option->TopPosition = top + 1;
    } else {
      // Only the top row counts here. The step of 2 leaves room for the label: with the rightmost
      // option at 3, the column goes to 5 and its label to 4. With no others the column gets 1 and
      // the label 0.
      int left = -1;
      for (const TSColumnOption* other : others)
        if (other->TopPosition == 0) left = std::max(left, int(other->LeftPosition));
      option->TopPosition = 0;
      option->LeftPosition = std::max(1, left + 2);
    }
    if (labelOption) {
      labelOption->LeftPosition = option->LeftPosition - 1;
      labelOption->TopPosition = option->TopPosition;
    }
  }
  // Runs for hiding as well as showing, and for all columns linked to the option, since the change
  // reaches every one of them.
  for (TSColumn* column : option->Columns) column->InvalidateGridWidth();
}
