// Sceneries and their time sets: the selection, where it lives, and the ranges, SQL
// conditions, availability and captions made from it.
#include "query/scenery.h"

#include <algorithm>
#include <cmath>

#include "foundation/periodcalendar.h"
#include "foundation/perioddate.h"
#include "foundation/systemstrings.h"
#include "query/hook.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/kernelobject.h"
#include "repository/period.h"
#include "repository/sqlengine.h"

namespace {

using namespace ulmaro::calendar;

// Holds the time selection of a scenery and derives from it the ranges, SQL conditions,
// availability and captions. The getters read the selection from temporary fields, a manual hook
// or stored fields, and the setters write to the matching place. GetRequestTimeRange is the common
// base: it shifts the selection by a season and restores the times, and the period, SQL and
// caption methods start from its result. Ranges have inclusive ends, except that GetSQLTimeRange
// makes the end exclusive when it is given a period. TSScenery wraps one time set and chooses
// between its caption and the data's update time.
constexpr qint64 MSecsInDay = 86400000;

TDateTime FirstOfPeriod(TDateTime ADate, const TSPeriod* APeriod) {
  return FirstDateOfPeriod(ADate, APeriod->PeriodScale, APeriod->GetBeginMonth(), APeriod->GetBeginOfWeek());
}
TDateTime LastOfPeriod(TDateTime ADate, const TSPeriod* APeriod) {
  return LastDateOfPeriod(ADate, APeriod->PeriodScale, APeriod->GetBeginMonth(), APeriod->GetBeginOfWeek());
}

// A date-time as whole milliseconds since 30 December 1899, so that bounds are added and
// compared exactly, never as fractions of a day.
qint64 ToMSecs(TDateTime ADateTime) {
  qint64 day = DayOf(ADateTime);
  qint64 msec = std::llround(TimeOf(ADateTime) * double(MSecsInDay));
  // Rounding can reach a full day: a time of 0.9999999999 becomes 86400000 ms, which must carry
  // into the next day as midnight.
  if (msec >= MSecsInDay) {
    ++day;
    msec -= MSecsInDay;
  }
  return day * MSecsInDay + msec;
}
TDateTime FromMSecs(qint64 AMSecs) {
  // Integer division truncates toward zero, so negative values are floored by hand to keep the
  // time of day from going negative. For -1 ms the day is -1 and the remainder 86399999.
  const qint64 day = AMSecs >= 0 ? AMSecs / MSecsInDay : -((-AMSecs + MSecsInDay - 1) / MSecsInDay);
  const qint64 msec = AMSecs - day * MSecsInDay;
  return Combine(int(day), double(msec) / double(MSecsInDay));
}

// Replaces the time of day of a date-time.
TDateTime WithTime(TDateTime ADateTime, TDateTime ATime) { return Combine(DayOf(ADateTime), TimeOf(ATime)); }

// A period key as the column holds it: a text literal escaped by the dialect, or a number
// written as one; a key that is not a number is never written bare.
QString PeriodKeyLiteral(const TSSQLEngine& AEngine, const QString& AKey, TSDataType ADataType) {
  if (GetDataTypeKind(ADataType) != TSDataTypeKind::dtkString) {
    bool ok = false;
    const double number = AKey.toDouble(&ok);
    // Text such as "nan" or "inf" also parses as a double; the finite test sends it to the quoted
    // form.
    if (ok && std::isfinite(number)) return AEngine.FormatNumber(number);
  }
  return AEngine.FormatString(AKey);
}

}  // namespace

// ---- TSTimeSet: the selection ------------------------------------------------------------

TSRequest* TSTimeSet::Request() const { return Scenery ? Scenery->Request : nullptr; }

// Null for a comparison scenery, which has no hook of its own, and for a time set without a
// request. IsManual tests for this, so code guarded by it may use Hook() directly.
TSHook* TSTimeSet::Hook() const {
  const TSRequest* request = Request();
  if (!request || Scenery->Kind == TSSceneryKind::scCompare) return nullptr;
  return request->Hook(Ord(Scenery->Kind));
}

bool TSTimeSet::IsManual() const {
  const TSHook* hook = Hook();
  return hook && hook->Kind == TSHookKind::hkManual;
}

// All four selection getters look in the same order: the temporary value while a selection is
// being made, then a manual hook, then the stored field. The setters follow the same conditions,
// so what is written is what is read back.
TDateTime TSTimeSet::SelectionBeginDate() const {
  if (Flags.Contains(TSTimeSetFlag::tsfSelecting)) return FTempBeginDate;
  if (IsManual()) {
    const TDateTime value = Hook()->SelectionBeginDateTime;
    // A null date-time is returned as null before it can be split into date and time.
    return IsNullDateTime(value) ? NullDateTime : DateOf(value);
  }
  return FSelectionBeginDate;
}

TDateTime TSTimeSet::SelectionBeginTime() const {
  if (Flags.Contains(TSTimeSetFlag::tsfSelecting)) return FTempBeginTime;
  if (IsManual()) {
    const TDateTime value = Hook()->SelectionBeginDateTime;
    // An empty hook value has no time of day, so the time reads as 0, midnight.
    return IsNullDateTime(value) ? 0 : TimeOf(value);
  }
  return FSelectionBeginTime;
}

TDateTime TSTimeSet::SelectionEndDate() const {
  if (Flags.Contains(TSTimeSetFlag::tsfSelecting)) return FTempEndDate;
  if (IsManual()) {
    const TDateTime value = Hook()->SelectionEndDateTime;
    return IsNullDateTime(value) ? NullDateTime : DateOf(value);
  }
  return FSelectionEndDate;
}

TDateTime TSTimeSet::SelectionEndTime() const {
  if (Flags.Contains(TSTimeSetFlag::tsfSelecting)) return FTempEndTime;
  if (IsManual()) {
    const TDateTime value = Hook()->SelectionEndDateTime;
    return IsNullDateTime(value) ? 0 : TimeOf(value);
  }
  return FSelectionEndTime;
}

namespace {

// A manual hook's date-time given a new date: the old time stays; a null date empties it.
void SetHookDate(TDateTime& AHookValue, TDateTime ADate) {
  if (IsNullDateTime(ADate)) {
    AHookValue = NullDateTime;
    return;
  }
  // An empty hook value has no time to keep, so it starts at midnight of the new date.
  AHookValue = IsNullDateTime(AHookValue) ? DateOf(ADate) : Combine(DayOf(ADate), TimeOf(AHookValue));
}
void SetHookTime(TDateTime& AHookValue, TDateTime ATime) {
  // A time cannot be held without a date, so on an empty hook value it is dropped. Callers setting
  // both must set the date first.
  if (!IsNullDateTime(AHookValue)) AHookValue = Combine(DayOf(AHookValue), TimeOf(ATime));
}

}  // namespace

// The stored fields follow a manual hook's selection too: when the hook turns to another
// kind, the selection the user left stands (a linked hook keeps an existing selection).
void TSTimeSet::SetSelectionBeginDate(TDateTime AValue) {
  // While selecting, only the temporary field changes; the hook, the stored field and the undo
  // value stay as they were. The other three setters do the same.
  if (Flags.Contains(TSTimeSetFlag::tsfSelecting)) {
    FTempBeginDate = AValue;
    return;
  }
  // The old value is read through the getter before the hook and the field are overwritten; read
  // later, it would be the new one. Without tsfSelected there is no valid selection to remember.
  if (Flags.Contains(TSTimeSetFlag::tsfSelected)) FUndoBeginDate = SelectionBeginDate();
  if (IsManual()) SetHookDate(Hook()->SelectionBeginDateTime, AValue);
  FSelectionBeginDate = AValue;
}

void TSTimeSet::SetSelectionBeginTime(TDateTime AValue) {
  if (Flags.Contains(TSTimeSetFlag::tsfSelecting)) {
    FTempBeginTime = AValue;
    return;
  }
  if (Flags.Contains(TSTimeSetFlag::tsfSelected)) FUndoBeginTime = SelectionBeginTime();
  if (IsManual()) SetHookTime(Hook()->SelectionBeginDateTime, AValue);
  FSelectionBeginTime = AValue;
}

void TSTimeSet::SetSelectionEndDate(TDateTime AValue) {
  if (Flags.Contains(TSTimeSetFlag::tsfSelecting)) {
    FTempEndDate = AValue;
    return;
  }
  if (Flags.Contains(TSTimeSetFlag::tsfSelected)) FUndoEndDate = SelectionEndDate();
  if (IsManual()) SetHookDate(Hook()->SelectionEndDateTime, AValue);
  FSelectionEndDate = AValue;
}

void TSTimeSet::SetSelectionEndTime(TDateTime AValue) {
  if (Flags.Contains(TSTimeSetFlag::tsfSelecting)) {
    FTempEndTime = AValue;
    return;
  }
  if (Flags.Contains(TSTimeSetFlag::tsfSelected)) FUndoEndTime = SelectionEndTime();
  if (IsManual()) SetHookTime(Hook()->SelectionEndDateTime, AValue);
  FSelectionEndTime = AValue;
}

void TSTimeSet::Clear() {
  // The flags go first: with tsfSelecting still set, the nulls would land in the temporary fields,
  // and with tsfSelected they would record undo dates. The stored times are left alone.
  Flags = {};
  SetSelectionBeginDate(NullDateTime);
  SetSelectionEndDate(NullDateTime);
}

void TSTimeSet::SetSelection(TDateTime ABeginDateTime, TDateTime AEndDateTime, bool AHasTimePart) {
  // A missing bound only withdraws the selected state; the dates and times already held remain.
  if (IsNullDateTime(ABeginDateTime) || IsNullDateTime(AEndDateTime)) {
    Flags.Exclude(TSTimeSetFlag::tsfSelected);
    return;
  }
  // Dates are set before times because a manual hook with no date ignores a time.
  SetSelectionBeginDate(DateOf(ABeginDateTime));
  SetSelectionEndDate(DateOf(AEndDateTime));
  SetSelectionBeginTime(AHasTimePart ? TimeOf(ABeginDateTime) : 0);
  // Without time parts the selection covers whole days, from midnight to EndOfDayTime.
  SetSelectionEndTime(AHasTimePart ? TimeOf(AEndDateTime) : EndOfDayTime);
  // Set last, so that a first selection does not record the unselected state as its undo value.
  Flags.Include(TSTimeSetFlag::tsfSelected);
}

void TSTimeSet::UndoSelection() {
  // The arguments are computed before the setters replace the undo dates with the current ones. On
  // a selected set, a second call therefore goes back to the dates held before the first.
  SetSelection(FUndoBeginDate + FUndoBeginTime, FUndoEndDate + FUndoEndTime, false);
}

void TSTimeSet::AdjustSelection() {
  const TSRequest* request = Request();
  const TSPeriod* scale = request ? request->GetScalePeriod() : nullptr;
  if (!Flags.Contains(TSTimeSetFlag::tsfSelected) || !scale) return;
  // In these two modes the selection is a single period, so the end is taken from the period of
  // the begin date. On a month scale, 10 March to 5 May becomes 1 to 31 March here, and 1 March to
  // 31 May in the other modes.
  const bool onePeriod =
      request->PeriodMode == TSPeriodMode::pmPrevious || request->PeriodMode == TSPeriodMode::pmToDate;
  const TDateTime begin = FirstOfPeriod(SelectionBeginDateTime(), scale);
  const TDateTime end = LastOfPeriod(onePeriod ? SelectionBeginDate() : SelectionEndDate(), scale);
  // The last day of the period is joined with the selection's own end time, so a chosen closing
  // hour survives the adjustment.
  SetSelection(begin, Combine(DayOf(end), TimeOf(SelectionEndTime())), true);
}

// ---- TSTimeSet: ranges -------------------------------------------------------------------

void TSTimeSet::GetSeasonTimeRange(TDateTime& ABeginDate, TDateTime& AEndDate, int ASeasonId) const {
  const TSRequest* request = Request();
  const TSPeriod* season = request ? request->SeasonPeriod : nullptr;
  // Season 0 is the selection itself; the bounds stay unchanged, as they do without a season
  // period.
  if (!season || ASeasonId <= 0) return;
  const TSPeriodScale seasonScale = season->PeriodScale;
  const TDateTime begin = IncPeriod(ABeginDate, -ASeasonId, seasonScale);
  // How the end moves depends on the scale. Days shift it like the begin, and weeks keep the
  // length in days. Other scales shift it and then snap to the period's last day: with a year
  // season and a month scale, 28 February 2025 becomes 28 and then 29 February 2024.
  const TSPeriod* scale = request->GetScalePeriod();
  const TSPeriodScale scaleScale = scale ? scale->PeriodScale : TSPeriodScale::psDay;
  if (scaleScale == TSPeriodScale::psDay)
    AEndDate = IncPeriod(AEndDate, -ASeasonId, seasonScale);
  else if (scaleScale == TSPeriodScale::psWeek)
    AEndDate = begin + (AEndDate - ABeginDate);
  else
    AEndDate = LastOfPeriod(IncPeriod(AEndDate, -ASeasonId, seasonScale), scale);
  // Written last, because the week case still needs the unshifted begin to measure the length.
  ABeginDate = begin;
}

TSTimeRange TSTimeSet::GetRequestTimeRange(int ASeasonId) const {
  // An empty range stands for no selection; callers recognise it by its null begin.
  if (!Flags.Contains(TSTimeSetFlag::tsfSelected)) return {};
  TDateTime begin = SelectionBeginDate();
  TDateTime end = SelectionEndDate();
  GetSeasonTimeRange(begin, end, ASeasonId);
  const TSRequest* request = Request();
  const TSKernel* kernel = request ? request->GetKernel() : nullptr;
  const TSQuery* query = request ? request->GetQuery() : nullptr;
  TSKernelObject* object = query ? query->KernelObject : nullptr;
  const TSDataRange* range = object ? object->GetDataRange() : nullptr;
  // The flags are compared as a whole, so a data range with any flag besides drfUpdated does not
  // qualify.
  if (kernel && kernel->IsHistorical() && range && range->Flags == TSDataRangeFlags{TSDataRangeFlag::drfUpdated}) {
    if (Scenery->Kind == TSSceneryKind::scSecondary && request->PeriodMode == TSPeriodMode::pmToDate &&
        ASeasonId > 0 && request->ToDatePeriod)
      begin = DateOf(FirstOfPeriod(end, request->ToDatePeriod));
    end = std::max(begin, end);
  }
  // Seasons and periods were applied to bare dates; the selection's times of day are put back only
  // now.
  return {WithTime(begin, SelectionBeginTime()), WithTime(end, SelectionEndTime())};
}

TSTimeRange TSTimeSet::GetPeriodTimeRange(const TSPeriod* APeriod, const TSPeriod* AIntervalPeriod, int ASeasonId,
                                          int AIntervalId) const {
  const TSTimeRange r = GetRequestTimeRange(ASeasonId);
  // Without a period the request range is returned with its times; the result further down has
  // dates alone.
  if (IsNullDateTime(r.BeginDateTime) || !APeriod) return r;
  const TDateTime requestBegin = DateOf(r.BeginDateTime);
  const TDateTime requestEnd = DateOf(r.EndDateTime);
  TDateTime begin = FirstOfPeriod(requestBegin, APeriod);
  if (AIntervalPeriod && AIntervalId > 0)
    begin = FirstOfPeriod(IncPeriod(begin, AIntervalId, AIntervalPeriod->PeriodScale), AIntervalPeriod);
  // Keeps the interval inside the request. With day periods, month intervals and a request from 10
  // January to 20 March, interval 0 is 10 to 31 January, interval 1 is all of February and
  // interval 2 is 1 to 20 March.
  begin = std::max(requestBegin, begin);
  TDateTime end =
      !AIntervalPeriod || AIntervalId < 0 ? LastOfPeriod(requestEnd, APeriod) : LastOfPeriod(begin, AIntervalPeriod);
  end = std::min(requestEnd, end);
  return {begin, end};
}

TSTimeRange TSTimeSet::GetSQLTimeRange(const TSPeriod* APeriod, const TSPeriod* AIntervalPeriod, int ASeasonId,
                                       int AIntervalId) const {
  const TSTimeRange r = GetRequestTimeRange(ASeasonId);
  // Without a period the range comes back unchanged, with its end still inclusive.
  if (IsNullDateTime(r.BeginDateTime) || !APeriod) return r;
  // The begin keeps the selection's time of day; a later interval begins at its midnight.
  TDateTime begin = FirstOfPeriod(r.BeginDateTime, APeriod);
  if (AIntervalPeriod && AIntervalId > 0)
    begin = DateOf(FirstOfPeriod(IncPeriod(DateOf(begin), AIntervalId, AIntervalPeriod->PeriodScale), AIntervalPeriod));
  // The end is exclusive: one second after the selection's end (23:59:59 gives the next
  // midnight), or midnight after the interval's last day when the interval ends first.
  qint64 end = ToMSecs(r.EndDateTime) + 1000;
  // Without an interval, or with a negative one, the end is extended to the last day of the
  // period. Otherwise the earlier bound wins: for a January interval in a request ending on 20
  // March, that is midnight of 1 February.
  if (!AIntervalPeriod || AIntervalId < 0)
    end = ToMSecs(LastOfPeriod(r.EndDateTime, APeriod)) + 1000;
  else
    end = std::min(end, (qint64(DayOf(LastOfPeriod(DateOf(begin), AIntervalPeriod))) + 1) * MSecsInDay);
  return {FromMSecs(ToMSecs(begin)), FromMSecs(end)};
}

QString TSTimeSet::AsSQLText(const TSLevelEntity* ALevelEntity, const QString& AFieldName, int ASeasonId,
                             int AIntervalId) const {
  const TSRequest* request = Request();
  const TSPeriod* period = ALevelEntity ? ALevelEntity->GetPeriod() : nullptr;
  const TSDatamart* datamart = request ? request->GetDatamart() : nullptr;
  // An empty text means that no condition could be made: the entity has no period, there is no SQL
  // engine or, below, nothing is selected.
  if (!period || !datamart || !datamart->SQLEngine) return {};
  const TSTimeRange range = GetSQLTimeRange(period, request->IntervalPeriod, ASeasonId, AIntervalId);
  if (IsNullDateTime(range.BeginDateTime)) return {};
  const TSSQLEngine& engine = *datamart->SQLEngine;
  const TSDataType type = ALevelEntity->GetDataType();
  QString begin, end;
  if (type == TSDataType::dtDateTime) {
    begin = engine.FormatDateTime(range.BeginDateTime);
    end = engine.FormatDateTime(range.EndDateTime);
  } else {
    // Dates and period keys count whole days: the end is the day after the last one included.
    const TDateTime first = DateOf(range.BeginDateTime);
    // Taking off one millisecond finds the last day touched. An end at 1 April 00:00 gives 31
    // March and so 1 April; an end at 31 March 15:00:01 gives 1 April too, so that the partial day
    // stays included.
    const TDateTime after = DateOf(FromMSecs(ToMSecs(range.EndDateTime) - 1)) + 1;
    if (type == TSDataType::dtDate) {
      begin = engine.FormatDate(first);
      end = engine.FormatDate(after);
    } else {
      // The keys are compared by the database as text or numbers, so the condition is right only
      // if keys made with DataMask sort in date order.
      const auto key = [&](TDateTime ADate) {
        return PeriodKeyLiteral(engine,
                                FormatPeriodDate(period->DataMask, ADate, period->PeriodScale, period->GetBeginMonth(),
                                                 period->GetBeginOfWeek(), StampFormatSettings()),
                                type);
      };
      begin = key(first);
      end = key(after);
    }
  }
  // The three-argument form of arg replaces all markers in one pass, so a percent sign inside a
  // field name or literal is not taken for a marker.
  return QStringLiteral("(%1 >= %2) AND (%1 < %3)").arg(AFieldName, begin, end);
}

// Returns 2 when both ends of the selection lie within the data range, 1 when they overlap in part
// and 0 when they do not meet. It also returns 0 without a selection or a usable data range.
int TSTimeSet::GetSelectionDataAvailability(int ASeasonId) const {
  if (!Flags.Contains(TSTimeSetFlag::tsfSelected)) return 0;
  TDateTime first = SelectionBeginDate();
  TDateTime last = SelectionEndDate();
  GetSeasonTimeRange(first, last, ASeasonId);
  const TSRequest* request = Request();
  const TSQuery* query = request ? request->GetQuery() : nullptr;
  TSKernelObject* object = query ? query->KernelObject : nullptr;
  const TSDataRange* range = object ? object->AcquireDataRange() : nullptr;
  if (!range || IsNullDateTime(range->BeginDate) || IsNullDateTime(range->EndDate)) return 0;
  if (last < first || range->EndDate < range->BeginDate) return 0;
  // Whole dates are compared, so the time of day in the data range's bounds does not matter.
  const auto place = [range](TDateTime ADate) {
    return ADate < DateOf(range->BeginDate) ? -1 : ADate > DateOf(range->EndDate) ? 1 : 0;
  };
  const int a = place(first);
  const int b = place(last);
  if (a == 0 && b == 0) return 2;
  // Both ends on the same side means no overlap. With data from January to March, April gives 1
  // and 1, hence 0; February to April gives 0 and 1, and December to April gives -1 and 1, so both
  // fall through to partial.
  if (a != 0 && a == b) return 0;
  return 1;
}

QString TSTimeSet::GetRequestTimeFrame(int ASeasonId, const QString& ADisplayFormat) const {
  if (!Flags.Contains(TSTimeSetFlag::tsfSelected)) return QStringLiteral("non selezionato");
  const TSRequest* request = Request();
  const TSTimeRange r = GetRequestTimeRange(ASeasonId);
  // A range that is not whole periods of the scale (a selection made under another scale) is
  // named in a period it is made of, so that the caption names what its figures sum.
  const TSPeriod* scale = request ? RangeNamingPeriod(request, request->GetScalePeriod(), r.BeginDateTime, r.EndDateTime)
                                  : nullptr;
  const TFormatSettings& settings = GetDatamartFormatSettings(request);
  // Without a naming period the range is treated as days, with January as first month and the
  // datamart's own start of week.
  const TSPeriodScale periodScale = scale ? scale->PeriodScale : TSPeriodScale::psDay;
  const int beginMonth = scale ? scale->GetBeginMonth() : 1;
  const int beginOfWeek = scale ? scale->GetBeginOfWeek() : GetDatamartBeginOfWeek(request);
  QString format = ADisplayFormat;
  if (format.isEmpty()) {
    const TSKernel* kernel = request ? request->GetKernel() : nullptr;
    // The range is whole periods if it starts at the first midnight of one and ends at
    // EndOfDayTime on the last day of one. The end is compared in milliseconds because a sum of
    // day fractions need not match bit for bit.
    const bool wholePeriods =
        r.BeginDateTime == FirstDateOfPeriod(DateOf(r.BeginDateTime), periodScale, beginMonth, beginOfWeek) &&
        ToMSecs(r.EndDateTime) ==
            ToMSecs(LastDateOfPeriod(DateOf(r.EndDateTime), periodScale, beginMonth, beginOfWeek) + EndOfDayTime);
    if (kernel && kernel->HasTimePart && !wholePeriods)
      format = kernel->GetTimeDisplayFormat();
    else if (scale)
      format = scale->GetDisplayFormat();
    // Also catches a kernel or period whose own display format is empty.
    if (format.isEmpty()) format = settings.ShortDateFormat;
  }
  QString text = FormatTimeRange(format, r, periodScale, beginMonth, beginOfWeek, settings);
  // A packaged request skips the check, so its data range is not acquired just to make a caption.
  if (request && !request->GetIsPackaged() && GetSelectionDataAvailability(ASeasonId) == 0)
    text += QStringLiteral(" (") + QStringLiteral("Non disponibile").toLower() + u')';
  return text;
}

// ---- TSScenery ---------------------------------------------------------------------------

TSScenery::TSScenery(TSRequest* ARequest, TSSceneryKind AKind)
    : Kind(AKind), Request(ARequest), TimeSet(std::make_unique<TSTimeSet>(this)) {}

TSScenery::~TSScenery() = default;

QString TSScenery::GetTimeFrame(int ASeasonId, const QString& ADisplayFormat) const {
  const TSKernel* kernel = Request ? Request->GetKernel() : nullptr;
  // The figures of a kernel that is not historical do not follow the selection, so the caption is
  // the data's update time and the season is ignored. Without a kernel the time set's caption is
  // used.
  if (kernel && !kernel->IsHistorical()) {
    const TSQuery* query = Request->GetQuery();
    return query && query->KernelObject ? query->KernelObject->GetDataUpdateTimeFrame() : QString();
  }
  return TimeSet->GetRequestTimeFrame(ASeasonId, ADisplayFormat);
}

void TSScenery::AddFilterModeDescription(QString& AString) const {
  if (!Request || Request->FilterMode != TSFilterMode::fmDouble) return;
  // The primary scenery is marked 1 and any other kind 2, the comparison included.
  AString += QStringLiteral(" / ") + QStringLiteral("Filtro") + (Kind == TSSceneryKind::scPrimary ? u'1' : u'2');
}

QString TSScenery::GetLongCaption(int ASeasonId, const QString& ADisplayFormat) const {
  QString text = GetTimeFrame(ASeasonId, ADisplayFormat);
  // The filter mark is appended first, so that Capitalize receives the complete caption.
  AddFilterModeDescription(text);
  return Capitalize(text, false);
}

QString TSScenery::GetDescription() const {
  switch (Kind) {
    case TSSceneryKind::scPrimary: return QStringLiteral("Scenario primario");
    case TSSceneryKind::scSecondary: return QStringLiteral("Scenario secondario");
    case TSSceneryKind::scCompare: return QStringLiteral("Scenario di confronto");
  }
  // Reached only if Kind holds a value outside the three cases; the switch has no default.
  return {};
}

int TSScenery::GetImageIndex() const {
  switch (Kind) {
    case TSSceneryKind::scPrimary: return 76;
    case TSSceneryKind::scSecondary: return 77;
    case TSSceneryKind::scCompare: return 74;
  }
  return -1;
}
