// Sections: their places in the band, their options, descriptions and time frames, their
// visibility and their widths on the screen and on paper.
#include "query/section.h"

#include <algorithm>

#include "formats/sheetoptions.h"
#include "foundation/periodcalendar.h"
#include "foundation/perioddate.h"
#include "foundation/systemstrings.h"
#include "query/band.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "query/scenery.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "repository/dataaccessui.h"
#include "repository/period.h"
#include "repository/value.h"

// The band takes ownership of the section by storing the raw pointer in Sections, so a section has
// to be created with new and must not be deleted by its creator. Season and interval ids are
// narrowed to qint8 here.
TSSection::TSSection(TSBand* ABand, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId)
    : IntervalId(qint8(AIntervalId)), IntervalKind(AIntervalKind), Kind(AKind), SeasonId(qint8(ASeasonId)),
      FBand(ABand) {
  // The size is read before the section is added, so the Id equals its index: the first section of
  // a band gets 0.
  Id = int(ABand->Sections.size());
  ABand->Sections.emplace_back(this);
}

TSSection::~TSSection() = default;

TSBandObjectOption* TSSection::GetBandObjectOption() const { return SectionOption; }

TSSheet* TSSection::GetSheet() const { return FBand->GetSheet(); }

int TSSection::GetImageIndex() const {
  switch (Kind) {
    case TSSectionKind::sckItem: return 75;
    case TSSectionKind::sckPrimary: return 76;
    case TSSectionKind::sckSecondary: return 77;
    default: return 74;
  }
}

// A hidden section counts 0 even if its slices have visible columns, so callers that decide
// whether to show it again must ask the slices themselves.
int TSSection::VisibleColumnCount() const {
  if (!GetVisible()) return 0;
  int count = 0;
  for (const auto& slice : Slices) count += slice->VisibleColumnCount();
  return count;
}

// The option found or made is cached in SectionOption, so later calls return at once; both
// parameters are ignored.
TSBandObjectOption* TSSection::AcquireBandObjectOption(bool, bool) {
  if (SectionOption) return SectionOption;
  TSSheetCustomization& customization = *GetSheet()->SheetCustomization;
  TSList* options = &customization.SectionOptions;
  TSSectionOption* option = FindSectionOption(options, Kind, SeasonId, IntervalKind, IntervalId);
  if (!option) {
    // A new option copies the nearest one of a coarser season or interval; a template of
    // the same interval keeps its light adjustment.
    const TSSectionOption* templ = nullptr;
    bool sameInterval = false;
    if (Kind != TSSectionKind::sckItem) {
      // The search goes from near to far. Season 2 of interval 3 tries season 0 of interval 3,
      // then season 0 of interval 0 of the same kind, and last season 0 of the whole request. An
      // item section copies nothing.
      if (SeasonId >= 1) templ = FindSectionOption(options, Kind, 0, IntervalKind, IntervalId);
      if (!templ && IntervalId > 0) templ = FindSectionOption(options, Kind, 0, IntervalKind, 0);
      sameInterval = templ != nullptr;
      if (!templ && IntervalKind != TSIntervalKind::ikRequest)
        templ = FindSectionOption(options, Kind, 0, TSIntervalKind::ikRequest, 0);
    }
    option = new TSSectionOption(&customization);
    if (templ) {
      // Assign also brings the template's identity, which the assignments below replace. The
      // display format is cleared because FormatSectionRange prefers an option's format to that of
      // the interval's own period, so a copied one would hide it.
      option->Assign(templ);
      option->DisplayFormat.clear();
    } else {
      option->GridBandKind = SectionKindToGridBandKind(Kind);
    }
    // Without a template of the same interval kind the flag follows the kind: off for the whole
    // request, on for its intervals.
    if (!sameInterval) option->ApplyLightAdjustment = IntervalKind != TSIntervalKind::ikRequest;
    option->IntervalId = IntervalId;
    option->IntervalKind = IntervalKind;
    option->SeasonId = SeasonId;
    option->SectionKind = Kind;
    // -1 means not placed yet; SetSectionOptionVisible gives such an option a place at the end of
    // the band when it is first shown.
    option->LeftPosition = -1;
    option->OptionFlags.Include(TSOptionFlag::ofNew);
  }
  SectionOption = option;
  // The link back to the section is what lets SetSectionOptionVisible, which gets only the option,
  // reach the band and the slices. It is set before the option is opened.
  option->Section = this;
  option->Open();
  return option;
}

// ---- widths

void TSSection::CalcGridWidth() {
  if (SliceGroups.empty()) {
    FGridWidth = SectionOption ? SectionOption->GridWidth : 0;
    return;
  }
  FGridWidth = 0;
  for (const auto& group : SliceGroups)
    if (group->Visible && group->RightSlice) FGridWidth += group->RightSlice->GetGridWidth();
}

// Without slice groups this gives 0, so the printed width of such a section comes only from the
// increments AdjustPrintoutWidth stores in it.
void TSSection::CalcPrintoutWidth() {
  FPrintoutWidth = 0;
  for (const auto& group : SliceGroups)
    if (group->Visible && group->RightSlice) FPrintoutWidth += group->RightSlice->GetPrintoutWidth();
}

void TSSection::AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) {
  // Without slice groups there is nothing to share the increment with: the section's own
  // width, which no invalidation recomputes, takes it.
  if (SliceGroups.empty()) {
    // A negative increment larger than the width stops at 0.
    FPrintoutWidth = qMax(GetPrintoutWidth() + AIncrement, 0);
    return;
  }
  // The filter is that of CalcPrintoutWidth, so the widths shared out are those that make up the
  // section's width. The three vectors run in parallel: shares[i] belongs to rights[i]. Printed
  // widths of 100 and 200 with an increment of 31 get 10 and 21.
  std::vector<TSSlice*> rights;
  for (const auto& group : SliceGroups)
    if (group->Visible && group->RightSlice) rights.push_back(group->RightSlice);
  std::vector<qint32> widths;
  for (TSSlice* slice : rights) widths.push_back(slice->GetPrintoutWidth());
  const std::vector<qint32> shares = SharePrintoutIncrement(widths, GetPrintoutWidth(), AIncrement);
  for (std::size_t i = 0; i < rights.size(); ++i)
    rights[i]->AdjustPrintoutWidth(shares[i], AMultiLineWeight, ADoClear, ALevelId);
  InvalidatePrintoutWidth();
}

// The width goes to the option, where CalcGridWidth reads it only while there are no slice groups;
// with groups the slices decide the width.
void TSSection::SetGridWidth(qint32 AWidth) {
  if (SectionOption) SectionOption->SetGridWidth(AWidth);
  InvalidateGridWidth();
}

// The band is told too, since a change of width in one of its sections changes the band's layout.
void TSSection::InvalidateGridWidth() {
  TSSectionObject::InvalidateGridWidth();
  FBand->InvalidateGridWidth();
}

// Without slice groups the printed width is not the slices' to change.
void TSSection::InvalidatePrintoutWidth() {
  if (!SliceGroups.empty()) TSSectionObject::InvalidatePrintoutWidth();
}

// ---- visibility

bool TSSection::CanHide() const {
  const TSSheet* sheet = GetSheet();
  if (!sheet) return false;
  // The two bands count together: the last shown section of the data band may be hidden while the
  // item band still shows one with its header. Sections of the total band do not count.
  for (const TSBand* band : {sheet->ItemBand, sheet->DataBand}) {
    if (!band) continue;
    for (const auto& section : band->Sections)
      if (section.get() != this && section->GetVisible() && section->GetHeaderVisible()) return true;
  }
  return false;
}

namespace {
// The slices are asked directly because TSSection::VisibleColumnCount gives 0 for a hidden
// section; with that count CheckVisibility could never show a hidden section again.
bool SectionSlicesShowColumns(const TSSection& ASection) {
  return std::any_of(ASection.Slices.begin(), ASection.Slices.end(),
                     [](const auto& ASlice) { return ASlice->VisibleColumnCount() > 0; });
}
}  // namespace

void TSSection::CheckVisibility() {
  if (!SectionOption) return;
  const bool shows = SectionSlicesShowColumns(*this);
  // Nothing runs when the state already fits, which spares the whole layout pass of
  // VisibleChanged.
  if (GetVisible() == shows) return;
  SetSectionOptionVisible(*SectionOption, shows);
  VisibleChanged();
}

// When no slice shows a column, the first one is made to. The option is then set visible, but
// VisibleChanged is not called from here, so the layout is left to the caller.
void TSSection::ForceVisibility() {
  if (!SectionSlicesShowColumns(*this) && !Slices.empty()) Slices.front()->ForceVisibility();
  if (SectionOption) SetSectionOptionVisible(*SectionOption, true);
}

void TSSection::VisibleChanged() {
  TSSectionObject::VisibleChanged();
  // The order matters: the slice groups are created again first, because the section's widths are
  // summed over them; then the band places its sections, its sector lays out the columns, and only
  // then does the band decide whether it is still shown.
  for (const auto& slice : Slices) slice->InvalidateGridWidth();
  TSSheet* sheet = GetSheet();
  if (sheet) sheet->CreateSliceGroups();
  FBand->UpdateSectionsPositions();
  FBand->Sector->UpdateColumnsSheetBounds();
  FBand->CheckVisibility();
  // The total band checks itself again after a change in the data band; changes in other bands do
  // not reach it from here.
  if (sheet && FBand == sheet->DataBand && sheet->TotalBand) sheet->TotalBand->CheckVisibility();
}

void TSSection::ClearGridBands() {
  TSSectionObject::ClearGridBands();
  for (const auto& slice : Slices) slice->ClearGridBands();
}

void TSSection::UpdateSlicesPositions() {
  // A slice without an option counts as unplaced, like one at -1. This is also why the loop below
  // can use SliceOption after testing only the position.
  const auto left = [](const std::unique_ptr<TSSlice>& ASlice) {
    return ASlice->SliceOption ? ASlice->SliceOption->LeftPosition : -1;
  };
  // Unplaced slices come first and keep their order, as the sort is stable. Positions 4, -1, 2 are
  // sorted to -1, 2, 4; the slices get Ids 0, 1, 2 and the positions become -1, 0, 1.
  std::stable_sort(Slices.begin(), Slices.end(), [&](const auto& A, const auto& B) { return left(A) < left(B); });
  int position = 0;
  for (std::size_t i = 0; i < Slices.size(); ++i) {
    Slices[i]->Id = int(i);
    if (left(Slices[i]) >= 0) Slices[i]->SliceOption->LeftPosition = position++;
  }
}

void SetSectionOptionVisible(TSSectionOption& AOption, bool AVisible) {
  // An option that already has the wanted state is left alone, so asking again to show a section
  // neither moves it nor shows a slice.
  if (AOption.GetVisible() == AVisible) return;
  AOption.SetVisible(AVisible);
  TSSection* section = AOption.Section;
  if (!section) return;
  if (AVisible) {
    TSDataAccessUI* ui = DataAccessUI();
    if (AOption.LeftPosition == -1 || (ui && ui->IsCtrlKeyPressed())) {
      // Hidden sections with an option count as well, and unplaced ones at -1 do not raise the
      // maximum. With others at 0, 3 and -1 the section goes to 4; with no others it goes to 0.
      int last = -1;
      for (const auto& other : section->GetBand()->Sections)
        if (other.get() != section && other->SectionOption) last = std::max(last, int(other->SectionOption->LeftPosition));
      AOption.LeftPosition = last + 1;
    }
    const bool sliceShown =
        std::any_of(section->Slices.begin(), section->Slices.end(), [](const auto& ASlice) { return ASlice->GetVisible(); });
    if (!sliceShown && !section->Slices.empty()) {
      // The first slice is only the fallback: a slice with a visible column among its
      // IndipendentDisplayColumns is preferred, so that the section has something to show.
      TSSlice* first = section->Slices.front().get();
      for (const auto& slice : section->Slices)
        if (std::any_of(slice->IndipendentDisplayColumns.begin(), slice->IndipendentDisplayColumns.end(),
                        [](const TSDisplayColumn* AColumn) { return AColumn->GetVisible(); })) {
          first = slice.get();
          break;
        }
      if (first->SliceOption) SetSliceOptionVisible(*first->SliceOption, true);
    }
  }
  // Reached on showing and on hiding alike, since both change the width of the band. An option
  // without a section has returned before.
  section->InvalidateGridWidth();
}

// ---- texts

namespace {
// A comparison section has no scenery of its own and reaches the request through its primary
// section. Only that one step is taken, so the result is nullptr when the primary section has no
// scenery either.
const TSRequest* SectionRequest(const TSSection& ASection) {
  const TSSection* timed = ASection.Scenery ? &ASection : ASection.PrimarySection;
  return timed && timed->Scenery ? timed->Scenery->Request : nullptr;
}

// ARange as ASection's time frame in ADisplayFormat (or its nearest format), in the scale
// of APeriod (the request's scale period when none), or in a period the range is whole
// periods of when it is not of APeriod's: an interval is named by its own months, as the
// time bar names them, never by the scale's first month.
QString FormatSectionRange(const TSSection& ASection, const TSTimeRange& ARange, const QString& ADisplayFormat,
                           const TSPeriod* APeriod) {
  const TSRequest* request = SectionRequest(ASection);
  const TSPeriod* preferred = APeriod ? APeriod : request ? request->GetScalePeriod() : nullptr;
  const TSPeriod* scale = RangeNamingPeriod(request, preferred, ARange.BeginDateTime, ARange.EndDateTime);
  // The first non-empty format wins: the caller's, the section option's, the interval period's,
  // the naming period's, and last the short date format.
  QString format = ADisplayFormat;
  if (format.isEmpty() && ASection.SectionOption) format = ASection.SectionOption->DisplayFormat;
  // The section's default format belongs to its interval period, so it is skipped when the range
  // is named by a period other than the preferred one.
  if (format.isEmpty() && scale == preferred) format = ASection.GetDefaultDisplayFormat();
  if (format.isEmpty() && scale) format = scale->GetDisplayFormat();
  if (scale) {
    const TFormatSettings& settings = GetDatamartFormatSettings(scale);
    if (format.isEmpty()) format = GetShortDateTimeFormat(settings, false);
    return FormatTimeRange(format, ARange, scale->PeriodScale, scale->GetBeginMonth(), GetDatamartBeginOfWeek(scale),
                           settings);
  }
  // With no period to name the range it is written in days, with January as first month and the
  // week start and settings found through the request.
  const TFormatSettings& settings = GetDatamartFormatSettings(request);
  if (format.isEmpty()) format = GetShortDateTimeFormat(settings, false);
  return FormatTimeRange(format, ARange, TSPeriodScale::psDay, 1, GetDatamartBeginOfWeek(request), settings);
}

}  // namespace

QString TSSection::GetDescription() const {
  // Custom sections are named by their season number alone, before the kind is looked at.
  if (SeasonId < 0) return CustomSectionDescription(SeasonId);
  // Each side gives its full description, with its total prefix and filter text. A missing side
  // leaves its place empty.
  const auto compared = [this] {
    const QString primary = PrimarySection ? PrimarySection->GetDescription() : QString();
    const QString secondary = SecondarySection ? SecondarySection->GetDescription() : QString();
    return QStringLiteral("Confronto ") + primary + QStringLiteral(" / ") + secondary;
  };
  switch (Kind) {
    case TSSectionKind::sckItem: return SystemString(SheetSystemStrings(this), TSSystemStringKind::sskBandItem);
    case TSSectionKind::sckCompare: {
      const TSRequest* request = SectionRequest(*this);
      // With a single season and a single interval there is only one pair to compare, so the word
      // alone is enough; otherwise both sides are named.
      if (request && request->SeasonCount == 1 && request->IntervalCount == 1) return QStringLiteral("Confronto");
      return compared();
    }
    case TSSectionKind::sckSeasonCompare: return compared();
    case TSSectionKind::sckPrimary:
    case TSSectionKind::sckSecondary: break;
  }
  QString text = GetTimeFrame();
  if (IntervalKind == TSIntervalKind::ikTotal)
    text = SystemString(SheetSystemStrings(this), TSSystemStringKind::sskBandTotal) + u' ' + text;
  // The filter text comes last, after the total's prefix has been put in front.
  if (Scenery) Scenery->AddFilterModeDescription(text);
  return text;
}

QString TSSection::GetDefaultDisplayFormat() const { return IntervalPeriod ? IntervalPeriod->GetDisplayFormat() : QString(); }

QString TSSection::GetTimeFrame(const QString& ADisplayFormat, const QString& ASeparator) const {
  if (SeasonId < 0) return {};
  const QString separator = ASeparator.isEmpty() ? QStringLiteral(" / ") : ASeparator;
  const bool timed = Kind == TSSectionKind::sckPrimary || Kind == TSSectionKind::sckSecondary;
  // A comparison joins the time frames of its two sections and passes the resolved separator down,
  // so nested comparisons use the same one. A section lacking either side, such as an item
  // section, gives an empty text.
  if (!timed) {
    if (!PrimarySection || !SecondarySection) return {};
    return PrimarySection->GetTimeFrame(ADisplayFormat, separator) + separator +
           SecondarySection->GetTimeFrame(ADisplayFormat, separator);
  }
  // An interval, or a group of intervals, spans its own period (a quarter, a fiscal year over
  // months): it is named as that period names its members, in its scale and from its first
  // month.
  return FormatSectionRange(*this, TimeRange, ADisplayFormat, IntervalPeriod);
}

QString TSSection::GetPeriodTimeFrame(const TSPeriod& APeriod, TDateTime AKeyDate) const {
  // A cyclic period (a month of every year) repeats across the range: it narrows nothing.
  if (SeasonId < 0 || (Kind != TSSectionKind::sckPrimary && Kind != TSSectionKind::sckSecondary) ||
      IsAbstractPeriodScale(APeriod.PeriodScale))
    return {};
  // The first month and the start of the week come from APeriod, not from the section's interval,
  // so the bounds are those of the pivot's own periods.
  const int beginMonth = APeriod.GetBeginMonth(), beginOfWeek = APeriod.GetBeginOfWeek();
  TSTimeRange range = TimeRange;
  // The section's range is cut to the period holding the key date. For 15 January to 10 March and
  // months, a January key gives 15 to 31 January and a February key the whole of February.
  range.BeginDateTime = std::max(range.BeginDateTime, FirstDateOfPeriod(AKeyDate, APeriod.PeriodScale, beginMonth, beginOfWeek));
  // Date-times count in days: adding 1 covers the whole last day, and taking off 1e-9 of a day,
  // less than a tenth of a millisecond, keeps the end from falling on the next day.
  range.EndDateTime = std::min(range.EndDateTime, LastDateOfPeriod(AKeyDate, APeriod.PeriodScale, beginMonth, beginOfWeek) + 1 - 1e-9);
  // When the two do not meet, the cut range is reversed: an April key in the example above begins
  // on 1 April and ends on 10 March.
  if (range.EndDateTime < range.BeginDateTime) return {};
  return FormatSectionTimeRange(range, {});
}

// No period is passed, so the range is named in the request's scale and not in that of the
// section's interval.
QString TSSection::FormatSectionTimeRange(const TSTimeRange& ARange, const QString& ADisplayFormat) const {
  return FormatSectionRange(*this, ARange, ADisplayFormat, nullptr);
}

TSSheetStyle* TSSection::GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const {
  TSSheetStyle* own = SectionOption ? SectionOption->GetSheetStyle() : nullptr;
  if (!AItemOption) return own ? own : ASheetStyle;
  // The most specific style wins: the item's style for this very section, then the section's own,
  // then the item's general style, then the one passed in.
  const TSItemSheetStyleOption* item =
      FindItemSheetStyleOption(&AItemOption->ItemSheetStyleOptions, nullptr, TSSheetObjectKind::sokSection, Kind,
                               SeasonId, IntervalKind, IntervalId, TSDisplayType::dtNone, TSDisplayKind::dkNone);
  if (item && item->GetSheetStyle()) return item->GetSheetStyle();
  if (own) return own;
  return AItemOption->GetSheetStyle() ? AItemOption->GetSheetStyle() : ASheetStyle;
}

// ---- scripts

void TSSection::FillScriptStack() {
  // An item section carries no time and leaves the stack as it is; EmptyScriptStack makes the same
  // exception.
  if (Kind == TSSectionKind::sckItem) return;
  TSScriptStack& stack = GetSheet()->ScriptStack;
  stack.Section = this;
  // The unsigned cast wraps a custom section's negative season: -1 is stored as 255.
  stack.SeasonId = quint8(SeasonId);
  if (SeasonId < 0) {
    // The fields are zeroed so that a custom section does not keep the interval and scenery of the
    // section filled in before it.
    stack.IntervalKind = stack.IntervalId = stack.SceneryKind = 0;
    return;
  }
  stack.IntervalKind = quint8(Ord(IntervalKind));
  stack.IntervalId = quint8(IntervalId);
  // Comparisons between seasons count as scCompare too, like all kinds but primary and secondary.
  const TSSceneryKind scenery = Kind == TSSectionKind::sckPrimary     ? TSSceneryKind::scPrimary
                                : Kind == TSSectionKind::sckSecondary ? TSSceneryKind::scSecondary
                                                                      : TSSceneryKind::scCompare;
  stack.SceneryKind = quint8(Ord(scenery));
}

void TSSection::EmptyScriptStack() {
  // Only the section pointer is reset; season, interval and scenery keep their last values until
  // the next FillScriptStack.
  if (Kind != TSSectionKind::sckItem) GetSheet()->ScriptStack.Section = nullptr;
}
