// The request: its parts, the switches of its filter and period modes, the scale periods,
// the secondary scenery's time, the scenery caption and the file form.
#include "query/request.h"

#include <algorithm>

#include "formats/storedranges.h"
#include "foundation/periodcalendar.h"
#include "foundation/storednumber.h"
#include "foundation/systemstrings.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/filter.h"
#include "repository/kernelobject.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/tagfilerecords.h"
#include "repository/warning.h"

// Keeps the parts of a query's request consistent with one another: an owning filter list, the
// sceneries that refer to those filters, two hooks and the periods that shape the time.
// UpdateRequestMode creates or drops the secondary and comparison sceneries, SetScalePeriod fits
// the selections to a period, and both lead to UpdateSecondaryTime, which derives the second
// selection from the first. Opening checks the saved parameters, then settles the mode, the usable
// scales and the caption, in that order. WriteTags and ReadTag mirror each other, and the mode
// must be read before the hooks and filters that depend on it.
TS_REGISTER_TAGFILE_CLASS(TSRequest);
// A filter and a hook follow fields of their own record; the lists and the protection may be
// records without fields.
[[maybe_unused]] static const bool RequestNestingTagsRegistered =
    RegisterNestingFileTag(RequestFilterFileTag, true) && RegisterNestingFileTag(RequestHookFileTag, true) &&
    RegisterNestingFileTag(RequestLevelEntitiesFileTag, false) &&
    RegisterNestingFileTag(RequestQuantityEntitiesFileTag, false) &&
    RegisterNestingFileTag(RequestOptionsFileTag, false) && RegisterNestingFileTag(HookOptionsFileTag, false) &&
    RegisterNestingFileTag(ProtectionKindsFileTag, false);

namespace {

// The time of day is cut off on the way in and on the way out, so results compare as whole days
// with other DateOf values and can be shifted by 1 to reach a neighbouring day.
TDateTime FirstDayOfPeriodWeek(TDateTime ADate, const TSPeriod* APeriod, int ABeginOfWeek) {
  return DateOf(FirstDateOfPeriod(DateOf(ADate), APeriod->PeriodScale, APeriod->GetBeginMonth(), ABeginOfWeek));
}
TDateTime LastDayOfPeriodWeek(TDateTime ADate, const TSPeriod* APeriod, int ABeginOfWeek) {
  return DateOf(LastDateOfPeriod(DateOf(ADate), APeriod->PeriodScale, APeriod->GetBeginMonth(), ABeginOfWeek));
}

// Values are compared by address, so two filters match when they point to the same value object,
// not when the values merely look alike. Returns the first match, or nullptr.
TSFilter* FindFilterByValue(const TSList& AFilters, const TSValue* AValue) {
  for (TSObject* item : AFilters)
    if (static_cast<TSFilter*>(item)->GetValue() == AValue) return static_cast<TSFilter*>(item);
  return nullptr;
}

// Gives nullptr both without a datamart and for a datamart without a library; ReadTag tests for
// this before it resolves references.
TSLibrary* DatamartLibraryOf(const TSPlayGroundObject* AObject) {
  TSDatamart* datamart = AObject->GetDatamart();
  return datamart ? datamart->Library.get() : nullptr;
}

}  // namespace

TSRequest::TSRequest(TSObject* AOwner) : TSQueryObject(AOwner) {
  // The hooks must exist before Clear runs, because Clear calls each of them without a null test.
  // The sceneries may still be missing at that point.
  for (auto& hook : Hooks) hook = std::make_unique<TSHook>(this);
  Clear();
}

TSRequest::~TSRequest() {
  // The sceneries' lists refer to the filters.
  for (auto& scenery : Sceneries) scenery.reset();
}

void TSRequest::Clear() {
  Calendar = nullptr;
  // The sceneries' lists are emptied before Filters.Clear frees the filters they point to.
  for (auto& scenery : Sceneries)
    if (scenery) scenery->Filters.Clear();
  Filters.Clear();
  for (auto& hook : Hooks) hook->Clear();
  IntervalCount = 1;
  IntervalPeriod = nullptr;
  IntervalKinds = {};
  IntervalPeriods.fill(nullptr);
  Facts.Clear();
  LevelEntities.Clear();
  QuantityEntities.Clear();
  SlaveQuantityEntities.Clear();
  ShotLevelEntities.Clear();
  Warnings.Clear();
  Flags = {};
  Options = {};
  // With nullptr this returns before touching a scenery, which matters during construction, when
  // there is no primary scenery yet.
  SetScalePeriod(nullptr);
  SeasonCount = 1;
  SeasonPeriod = nullptr;
  // Dropping the sceneries makes the next call take its creation branch: it builds a new primary
  // scenery and resets the modes and ToDatePeriod. The modes then equal the arguments, so it
  // returns before reaching the virtual ApplyHooks, which keeps the constructor's call to Clear
  // from running it.
  for (auto& scenery : Sceneries) scenery.reset();
  UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmSimple, nullptr);
  inherited::Clear();
}

bool TSRequest::InternalOpen() {
  // A standard exception from one of the steps below becomes a failed open; changes made before it
  // are not rolled back.
  try {
    TSKernel* kernel = GetKernel();
    // The kernel is opened first because the scale periods and the default calendar used further
    // down come from it.
    if (!kernel || !kernel->Open()) return false;
    TSQuery* query = GetQuery();
    if (!GetIsPackaged()) {
      if (!CheckSavedParams()) return false;
      // Parameters that passed the check but left the request marked osInvalid flag the query as
      // Unwritten.
      if (States.Contains(TSObjectState::osInvalid) && query) query->Unwritten = true;
    }
    // The texts a filter shows are stored with it; the values they name may have changed
    // since. A save only builds structures and shows nothing.
    if (!StructuralOpen())
      for (TSObject* filter : Filters) UpdateFilterDescription(*static_cast<TSFilter*>(filter));
    // With a primary scenery in place the arguments equal the fields and nothing happens. If it is
    // missing, the call resets the fields, but the arguments were passed by value and still hold
    // the old modes, so the sceneries are rebuilt for them.
    UpdateRequestMode(FilterMode, PeriodMode, ToDatePeriod);
    UpdateScalePeriods();
    // Comes after the scale periods, as the caption of pmPrevious names the scale period that was
    // just settled.
    UpdateSceneryCaption();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- filters -----------------------------------------------------------------------------

void TSRequest::AddFilter(TSScenery* AScenery, TSFilter* AFilter) {
  // The duplicate search covers the scenery's own list when one is given, so in fmDouble both
  // sceneries can hold a filter on the same value.
  const TSList& owner = AScenery ? AScenery->Filters : Filters;
  // The old filter is freed here. Adding the very filter that is already listed must not delete
  // it, hence the test against AFilter.
  if (TSFilter* old = FindFilterByValue(owner, AFilter->GetValue()); old && old != AFilter) DeleteFilter(AScenery, old);
  // Ownership passes to the request here; the lists filled below are the sceneries' references to
  // the same object.
  Filters.Add(AFilter);
  if (FilterMode == TSFilterMode::fmDouble && AScenery) {
    AScenery->Filters.Add(AFilter);
    return;
  }
  PrimaryScenery()->Filters.Add(AFilter);
  // In fmSimple an existing secondary scenery shares the primary's filters, so the filter goes
  // into both lists.
  if (PeriodMode != TSPeriodMode::pmSimple && SecondaryScenery()) SecondaryScenery()->Filters.Add(AFilter);
}

// A null filter is ignored. Otherwise AFilter is freed by the end of the call, and callers must
// not use the pointer afterwards.
void TSRequest::DeleteFilter(TSScenery* AScenery, TSFilter* AFilter) {
  if (!AFilter) return;
  if (FilterMode == TSFilterMode::fmDouble && AScenery) {
    AScenery->Filters.Remove(AFilter);
  } else {
    PrimaryScenery()->Filters.Remove(AFilter);
    if (PeriodMode != TSPeriodMode::pmSimple && SecondaryScenery()) SecondaryScenery()->Filters.Remove(AFilter);
  }
  // No scenery may keep a freed filter.
  for (auto& scenery : Sceneries)
    if (scenery) scenery->Filters.Remove(AFilter);
  // Must stay the last step: this list owns the filter, and removing it here frees the object the
  // sceneries referred to.
  Filters.Remove(AFilter);
}

// ---- modes -------------------------------------------------------------------------------

void TSRequest::SetScalePeriod(TSPeriod* AScalePeriod) {
  // The period is stored before the null test, so nullptr unsets the scale and leaves the
  // calendar, the selections and the caption as they were.
  FScalePeriod = AScalePeriod;
  if (!AScalePeriod) return;
  if (AScalePeriod->Calendar) {
    // A period bound to a calendar imposes it. A period without one keeps the calendar in force,
    // and the kernel's first calendar is taken when there is none.
    Calendar = AScalePeriod->Calendar;
  } else if (!Calendar) {
    const TSKernel* kernel = GetKernel();
    if (kernel && !kernel->Calendars.IsEmpty()) Calendar = static_cast<TSCalendar*>(kernel->Calendars[0]);
  }
  // The primary selection is adjusted first because UpdateSecondaryTime computes the secondary one
  // from it. In pmCustom the secondary selection is independent and is adjusted on its own.
  if (PrimaryScenery()) PrimaryScenery()->TimeSet->AdjustSelection();
  switch (PeriodMode) {
    case TSPeriodMode::pmPrevious:
    case TSPeriodMode::pmLastYear:
    case TSPeriodMode::pmToDate:
      UpdateSecondaryTime();
      break;
    case TSPeriodMode::pmCustom:
      if (SecondaryScenery()) SecondaryScenery()->TimeSet->AdjustSelection();
      break;
    case TSPeriodMode::pmSimple:
      break;
  }
  // A comparison with the previous period names the period of the scale in force.
  UpdateSceneryCaption();
}

// Stores the period and nothing more. UpdateScalePeriods filters by it and the caption mentions
// it, so a caller runs those two after a true result to bring them up to date.
bool TSRequest::UpdateIntervalPeriod(TSPeriod* AIntervalPeriod) {
  if (IntervalPeriod == AIntervalPeriod) return false;
  IntervalPeriod = AIntervalPeriod;
  return true;
}

// The count is stored as given, with no range check; ReadTag is where a count from a file is held
// to 1 to 127.
bool TSRequest::UpdateSeasonMode(int ASeasonCount, TSPeriod* ASeasonPeriod) {
  if (SeasonCount == ASeasonCount && SeasonPeriod == ASeasonPeriod) return false;
  SeasonCount = ASeasonCount;
  SeasonPeriod = ASeasonPeriod;
  return true;
}

bool TSRequest::UpdateRequestMode(TSFilterMode AFilterMode, TSPeriodMode APeriodMode, TSPeriod* AToDatePeriod) {
  bool timeChanged = false;
  auto& primary = Sceneries[std::size_t(Ord(TSSceneryKind::scPrimary))];
  // A new primary scenery starts from the simple modes, so the comparison below measures the
  // arguments against that state. timeChanged stays false on this path unless a later step sets
  // it.
  if (!primary) {
    primary = std::make_unique<TSScenery>(this, TSSceneryKind::scPrimary);
    FilterMode = TSFilterMode::fmSimple;
    PeriodMode = TSPeriodMode::pmSimple;
    ToDatePeriod = nullptr;
  } else {
    timeChanged = APeriodMode != PeriodMode || AToDatePeriod != ToDatePeriod;
  }
  // ToDatePeriod counts as part of the mode: going from one to-date period to another is a change
  // even when both enums stay the same.
  if (AFilterMode == FilterMode && APeriodMode == PeriodMode && AToDatePeriod == ToDatePeriod) return false;

  auto& secondary = Sceneries[std::size_t(Ord(TSSceneryKind::scSecondary))];
  auto& compare = Sceneries[std::size_t(Ord(TSSceneryKind::scCompare))];
  if (secondary) {
    // Leaving fmDouble frees the filters listed by the secondary scenery alone; those also listed
    // by the primary survive. The loop walks a copy of the list, and Assign then replaces the
    // list's contents.
    if (FilterMode == TSFilterMode::fmDouble && AFilterMode == TSFilterMode::fmSimple) {
      // The secondary scenery's own filters go; it shares the primary's again.
      for (TSObject* item : std::vector<TSObject*>(secondary->Filters.begin(), secondary->Filters.end()))
        if (!primary->Filters.Contains(item)) Filters.Remove(item);
      secondary->Filters.Assign(&primary->Filters);
    } else if (FilterMode == TSFilterMode::fmSimple && AFilterMode == TSFilterMode::fmDouble) {
      // Going to fmDouble with a secondary scenery already there empties its list but frees
      // nothing: the filters were shared and still belong to the primary scenery.
      secondary->Filters.Clear();
    }
    // Neither mode needs a second scenery any more. The hooks are applied again even when just the
    // filter mode changed, for example from fmDouble with pmSimple to fmSimple with pmSimple.
    if (AFilterMode == TSFilterMode::fmSimple && APeriodMode == TSPeriodMode::pmSimple) {
      secondary.reset();
      compare.reset();
      timeChanged = true;
    }
  } else if (AFilterMode == TSFilterMode::fmDouble || APeriodMode != TSPeriodMode::pmSimple) {
    // The secondary and comparison sceneries are created together, as they are dropped together
    // above. In fmDouble the secondary one starts without filters; in fmSimple it takes the
    // primary's.
    secondary = std::make_unique<TSScenery>(this, TSSceneryKind::scSecondary);
    compare = std::make_unique<TSScenery>(this, TSSceneryKind::scCompare);
    if (AFilterMode == TSFilterMode::fmSimple) secondary->Filters.Assign(&primary->Filters);
  }
  // The new modes are stored before the time is recomputed, because UpdateSecondaryTime reads
  // PeriodMode and ToDatePeriod from the fields.
  FilterMode = AFilterMode;
  PeriodMode = APeriodMode;
  ToDatePeriod = AToDatePeriod;

  if (timeChanged) {
    // The second hook has a meaning of its own in pmCustom; in the other modes the secondary time
    // follows the primary one, so its settings are cleared.
    if (PeriodMode != TSPeriodMode::pmCustom) Hook(1)->Clear();
    if (PeriodMode == TSPeriodMode::pmPrevious || PeriodMode == TSPeriodMode::pmToDate) {
      primary->TimeSet->AdjustSelection();
      // Both ends of a parametric hook are set to the scale period, replacing whatever range they
      // named before.
      if (Hook(0)->Kind == TSHookKind::hkParametric) Hook(0)->ParametricPeriods = {FScalePeriod, FScalePeriod};
    }
    ApplyHooks(false);
  }
  // Runs even when timeChanged is false: switching to fmDouble in pmSimple creates a secondary
  // scenery that still needs the primary's dates.
  UpdateSecondaryTime();
  return true;
}

// Rebuilds the list of usable scales from the kernel's and, if the current scale is no longer
// among them, picks another. Returns whether the scale changed, not whether the list did. Without
// a historical kernel the list is left untouched.
bool TSRequest::UpdateScalePeriods() {
  const TSKernel* kernel = GetKernel();
  if (!kernel || !kernel->IsHistorical()) return false;
  TSPeriod* old = FScalePeriod;
  ScalePeriods.Clear();
  for (TSObject* item : kernel->ScalePeriods) {
    auto* period = static_cast<TSPeriod*>(item);
    // Periods that belong to no calendar fit every calendar; the others must belong to the current
    // one.
    if (period->Calendar && period->Calendar != Calendar) continue;
    // A to-date comparison needs a scale contained in the to-date period, and the to-date period
    // itself does not qualify.
    if (ToDatePeriod && (period == ToDatePeriod || !ToDatePeriod->Includes(period, false))) continue;
    // Compares the ordinals of the scales: with an interval period at psMonth, scales ordered
    // before psMonth are left out and psMonth itself stays.
    if (IntervalPeriod && Ord(period->PeriodScale) < Ord(IntervalPeriod->PeriodScale)) continue;
    if (SeasonPeriod && !SeasonPeriod->Includes(period, false)) continue;
    ScalePeriods.Add(period);
  }
  // psMonth is the target when there was no scale at all. When the current scale is dropped, its
  // own scale becomes the target, so the replacement stays as near to it as the list order allows.
  TSPeriodScale scale = TSPeriodScale::psMonth;
  if (FScalePeriod && !ScalePeriods.Contains(FScalePeriod)) {
    scale = FScalePeriod->PeriodScale;
    FScalePeriod = nullptr;
  }
  if (!FScalePeriod && !ScalePeriods.IsEmpty()) {
    // The loop takes the first period whose scale is not ordered before the target; the last
    // period of the list is the fallback when none qualifies.
    TSPeriod* chosen = static_cast<TSPeriod*>(ScalePeriods.LastObject());
    for (TSObject* item : ScalePeriods)
      if (Ord(static_cast<TSPeriod*>(item)->PeriodScale) >= Ord(scale)) {
        chosen = static_cast<TSPeriod*>(item);
        break;
      }
    // Goes through the setter so that the selections, the secondary time and the caption follow.
    // The list holds periods of the current calendar or of none, so a calendar already set is not
    // replaced. With an empty list this is skipped and a dropped scale stays nullptr.
    SetScalePeriod(chosen);
  }
  return FScalePeriod != old;
}

// Returns true when the secondary selection was rewritten, even to the same dates, and false when
// there is nothing to derive: no scale period, no secondary scenery, or pmCustom, where that
// selection is independent.
bool TSRequest::UpdateSecondaryTime() {
  TSScenery* secondary = SecondaryScenery();
  if (!FScalePeriod || !secondary || PeriodMode == TSPeriodMode::pmCustom) return false;
  const TSTimeSet& primary = *PrimaryScenery()->TimeSet;
  TSTimeSet& target = *secondary->TimeSet;
  // Without a primary selection there are no dates to derive from, so the secondary selection is
  // emptied as well.
  if (!primary.Flags.Contains(TSTimeSetFlag::tsfSelected)) {
    target.Clear();
    return true;
  }
  const int beginOfWeek = FScalePeriod->GetBeginOfWeek();
  const TSPeriod* scale = FScalePeriod;
  // Days and times of day are taken apart here: the period arithmetic works on whole days, and the
  // times are added back when the selection is set.
  const TDateTime beginDate = primary.SelectionBeginDate();
  const TDateTime endDate = primary.SelectionEndDate();
  const TDateTime beginTime = primary.SelectionBeginTime();
  const TDateTime endTime = primary.SelectionEndTime();
  TDateTime begin = beginDate, end = endDate;
  switch (PeriodMode) {
    case TSPeriodMode::pmSimple:
      break;
    case TSPeriodMode::pmPrevious:
      // Always one scale period: the one before the period holding the primary's begin.
      end = FirstDayOfPeriodWeek(beginDate, scale, beginOfWeek) - 1;
      // Depends on the end just computed. With a monthly scale and a primary of 1 March to 31 May
      // 2023, the end is 28 February and the begin 1 February 2023, although the primary covers
      // three months.
      begin = FirstDayOfPeriodWeek(end, scale, beginOfWeek);
      break;
    case TSPeriodMode::pmLastYear: {
      // Twelve months back may land inside a period; the begin then moves on to the next one. With
      // weeks starting on Monday, 1 January 2024 gives Sunday 1 January 2023, whose week ends that
      // day, so the begin becomes 2 January 2023.
      begin = IncPeriod(beginDate, -12, TSPeriodScale::psMonth);
      if (begin != FirstDayOfPeriodWeek(begin, scale, beginOfWeek))
        begin = LastDayOfPeriodWeek(begin, scale, beginOfWeek) + 1;
      const TSQuery* query = GetQuery();
      const TSKernelObject* object = query ? query->KernelObject : nullptr;
      const TSDataRange* range = object ? object->GetDataRange() : nullptr;
      // A primary that stops at the last day of data may end inside a period, so its end is first
      // extended to the period's end. With Monday weeks and data up to 1 January 2024, this goes
      // through 7 January 2024 and 7 January 2023 to 8 January 2023. Shifting directly would give
      // 1 January 2023, before the begin of 2 January.
      if (range && !IsNullDateTime(range->EndDate) && endDate == DateOf(range->EndDate))
        end = LastDayOfPeriodWeek(
            IncPeriod(LastDayOfPeriodWeek(endDate, scale, beginOfWeek), -12, TSPeriodScale::psMonth), scale,
            beginOfWeek);
      else
        end = LastDayOfPeriodWeek(IncPeriod(endDate, -12, TSPeriodScale::psMonth), scale, beginOfWeek);
      break;
    }
    // The begin goes back to the start of the to-date period and the end stays the primary's: for
    // a year starting in January, 1 to 31 March 2024 becomes 1 January to 31 March 2024.
    case TSPeriodMode::pmToDate:
      if (ToDatePeriod)
        begin = DateOf(FirstDateOfPeriod(beginDate, ToDatePeriod->PeriodScale, ToDatePeriod->GetBeginMonth(),
                                         beginOfWeek));
      // The primary's begin time is left out, so the range starts at midnight of the to-date
      // period's first day; the end keeps its time of day.
      target.SetSelection(begin, end + endTime, true);
      return true;
    case TSPeriodMode::pmCustom:
      break;
  }
  // The other derived modes reuse the primary's times of day on the new dates.
  target.SetSelection(begin + beginTime, end + endTime, true);
  return true;
}

// Builds the text from the mode, the filter mode, and the interval and season periods, so it has
// to run after they change; the interval and season setters do not call it.
void TSRequest::UpdateSceneryCaption() {
  const auto lower = [](const QString& AText) { return AText.toLower(); };
  const auto scaleName = [](const TSPeriod* APeriod) {
    return GetPeriodScaleCaption(LocaleItalian, APeriod->PeriodScale, false).toLower();
  };
  QString text;
  switch (PeriodMode) {
    case TSPeriodMode::pmPrevious:
      text = QStringLiteral("Confronto con ") + (FScalePeriod ? lower(FScalePeriod->GetDescription()) : QString()) +
             QStringLiteral(" precedente");
      break;
    case TSPeriodMode::pmToDate:
      text = QStringLiteral("Confronto con ") + (ToDatePeriod ? lower(ToDatePeriod->GetDescription()) : QString());
      break;
    case TSPeriodMode::pmSimple:
      text = QStringLiteral("1 intervallo singolo");
      break;
    case TSPeriodMode::pmLastYear:
      text = QStringLiteral("Confronto con anno precedente");
      break;
    case TSPeriodMode::pmCustom:
      text = QStringLiteral("2 intervalli distinti");
      break;
  }
  if (FilterMode == TSFilterMode::fmDouble) text += QStringLiteral(" con ") + QStringLiteral("2 filtri distinti");
  // The bracketed part joins up to two pieces: with an interval period and a season count of 3 it
  // reads "(suddiviso in ... per 3 ...)", the space being added when both are present.
  if (IntervalPeriod || SeasonPeriod) {
    text += QStringLiteral(" (");
    if (IntervalPeriod) text += QStringLiteral("suddiviso in ") + scaleName(IntervalPeriod);
    if (IntervalPeriod && SeasonPeriod) text += u' ';
    if (SeasonPeriod)
      text += QStringLiteral("per ") + QString::number(SeasonCount) + u' ' +
              GetPeriodScaleCountCaption(SeasonPeriod->PeriodScale, SeasonCount).toLower();
    text += u')';
  }
  SceneryCaption = Capitalize(text, false);
}

// ---- file form ---------------------------------------------------------------------------

void TSRequest::WriteTags(TSTagFile& ATagFile) const {
  const TSDatamart* datamart = GetDatamart();
  if (Calendar) ATagFile.AppendObject(RequestCalendarFileTag, Calendar);
  if (SeasonPeriod) {
    ATagFile.AppendInteger(RequestSeasonFileTag, SeasonCount);
    ATagFile.AddObjectCode(SeasonPeriod);
  }
  // Must precede the hooks and filters: reading this tag creates the secondary scenery the filters
  // may go to, and it can clear the second hook. It is left out when both modes are simple.
  if (FilterMode != TSFilterMode::fmSimple || PeriodMode != TSPeriodMode::pmSimple) {
    ATagFile.AppendEnum(RequestModeFileTag, FilterMode);
    ATagFile.AddEnum(PeriodMode);
    ATagFile.AddObjectCode(ToDatePeriod);
  }
  // The set is written whole, including roIgnoreDataRange, which ReadTag removes again.
  ATagFile.AppendSet(RequestOptionsFileTag, Options);
  if (FScalePeriod) ATagFile.AppendObject(RequestScalePeriodFileTag, FScalePeriod);
  // The second hook is written in pmCustom alone; in the other modes ReadFromTagFile derives the
  // secondary time from the primary one.
  for (int i = 0; i < (PeriodMode == TSPeriodMode::pmCustom ? 2 : 1); ++i) {
    ATagFile.AppendFileTag(RequestHookFileTag);
    ATagFile.AddEnum(i == 0 ? TSSceneryKind::scPrimary : TSSceneryKind::scSecondary);
    ATagFile.AddTagFileObject(Hook(i));
  }
  if (IntervalPeriod) ATagFile.AppendObject(RequestIntervalPeriodFileTag, IntervalPeriod);
  if (datamart) {
    datamart->WriteDatamartObjectsToFile(ATagFile, RequestLevelEntitiesFileTag, LevelEntities);
    datamart->WriteDatamartObjectsToFile(ATagFile, RequestQuantityEntitiesFileTag, QuantityEntities);
    if (!SlaveQuantityEntities.IsEmpty())
      datamart->WriteDatamartObjectsToFile(ATagFile, RequestSlaveQuantityEntitiesFileTag, SlaveQuantityEntities);
  }
  const TSScenery* secondary = SecondaryScenery();
  for (TSObject* item : Filters) {
    ATagFile.AppendFileTag(RequestFilterFileTag);
    // The flag tells ReadTag which scenery gets the filter. Outside fmDouble it is false even if a
    // secondary scenery lists the filter, because the list is shared.
    ATagFile.AddBoolean(FilterMode == TSFilterMode::fmDouble && secondary && secondary->Filters.Contains(item));
    ATagFile.AddTagFileObject(static_cast<TSFilter*>(item));
  }
  inherited::WriteTags(ATagFile);
}

bool TSRequest::ReadFromTagFile(TSTagFile& ATagFile) {
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // Waits until the tags are read, since the mode, the scale period and the selection arrive
  // separately and the scale is stored without adjusting anything.
  UpdateSecondaryTime();
  return result;
}

bool TSRequest::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  TSDatamart* datamart = GetDatamart();
  TSLibrary* library = DatamartLibraryOf(this);
  // Without a library the reference is still read and dropped, so that the values after it in the
  // same tag are read from the right place.
  const auto period = [&](bool AAllowNil) -> TSPeriod* {
    if (!library) {
      ATagFile.NextString();
      return nullptr;
    }
    return static_cast<TSPeriod*>(library->Periods.ReadObjectRef(ATagFile, this, AAllowNil));
  };
  const auto entities = [&](TSList& AList) {
    if (datamart) datamart->ReadDatamartObjectsFromFile(ATagFile, AList, this);
  };
  switch (AFileTag) {
    case RequestCalendarFileTag:
      Calendar = library ? static_cast<TSCalendar*>(library->Calendars.ReadObjectRef(ATagFile, this, false)) : nullptr;
      return true;
    case RequestIntervalPeriodFileTag:
      IntervalPeriod = period(false);
      return true;
    case RequestScalePeriodFileTag:
      // Stored as it stands: the selection was saved at this scale.
      FScalePeriod = period(false);
      return true;
    case RequestFilterFileTag: {
      const bool secondary = ATagFile.NextBoolean();
      auto filter = std::make_unique<TSFilter>(datamart);
      // A filter that cannot be read aborts the reading by exception, and the unique_ptr frees it.
      if (!ATagFile.NextTagFileObject(*filter)) throw TSTagFileAbort();
      // A filter read but marked invalid is dropped and freed; the tag still counts as handled, so
      // the rest of the request loads.
      if (filter->States.Contains(TSObjectState::osInvalid)) return true;
      TSScenery* scenery = nullptr;
      // In fmSimple the scenery stays nullptr and the stored flag is ignored; AddFilter then puts
      // the filter wherever the mode requires.
      if (FilterMode == TSFilterMode::fmDouble) scenery = secondary ? SecondaryScenery() : PrimaryScenery();
      // The request takes ownership. If a scenery's stored filters include two on the same value,
      // the later one replaces the earlier.
      AddFilter(scenery, filter.release());
      return true;
    }
    case RequestHookFileTag: {
      const auto kind = ATagFile.NextEnum<TSSceneryKind>();
      TSHook scratch;
      // An unknown kind or scCompare has no entry in Hooks, so its content is read into a
      // temporary hook and discarded. The index relies on scPrimary and scSecondary having the
      // ordinals 0 and 1.
      TSHook& hook = kind && *kind != TSSceneryKind::scCompare ? *Hook(Ord(*kind)) : scratch;
      ATagFile.NextTagFileObject(hook);
      return true;
    }
    case RequestLevelEntitiesFileTag:
      entities(LevelEntities);
      return true;
    case RequestQuantityEntitiesFileTag:
      entities(QuantityEntities);
      return true;
    case RequestSlaveQuantityEntitiesFileTag:
      entities(SlaveQuantityEntities);
      return true;
    case RequestModeFileTag: {
      const TSFilterMode filterMode = ATagFile.NextEnum<TSFilterMode>().value_or(TSFilterMode::fmSimple);
      TSPeriodMode periodMode = ATagFile.NextEnum<TSPeriodMode>().value_or(TSPeriodMode::pmSimple);
      TSPeriod* toDate = period(true);
      // A to-date comparison whose period cannot be resolved falls back to pmSimple, as there is
      // no period to start it from.
      if (periodMode == TSPeriodMode::pmToDate && !toDate) periodMode = TSPeriodMode::pmSimple;
      UpdateRequestMode(filterMode, periodMode, toDate);
      return true;
    }
    case RequestOptionsFileTag:
      // Ignoring the data range is a choice of the session, never of the document.
      Options = ATagFile.NextSet<TSRequestOption>();
      Options.Exclude(TSRequestOption::roIgnoreDataRange);
      return true;
    case RequestSeasonFileTag:
      // Out-of-range counts are pulled to the nearest bound: 0 becomes 1 and 200 becomes 127.
      SeasonCount = std::clamp(ATagFile.NextInteger(), 1, 127);
      SeasonPeriod = period(false);
      return true;
    case LegacyRequestHookDayFileTag: {
      TSHookDay* day = library ? static_cast<TSHookDay*>(library->HookDays.ReadObjectRef(ATagFile, this, false)) : nullptr;
      // The older format stores a single hook day, which is given to every reference of the
      // primary hook; each is switched to hrkHookDay as well.
      for (auto& reference : Hook(0)->HookReferences) {
        reference->HookDay = day;
        reference->Kind = TSHookReferenceKind::hrkHookDay;
      }
      return true;
    }
    case LegacyRequestHookOffsetFileTag: {
      const TSPeriod* offsetPeriod = period(true);
      const qint32 offset = ATagFile.NextInteger();
      for (auto& reference : Hook(0)->HookReferences) {
        // The offset applies even when no period was stored; the references then keep the scale
        // they had.
        if (offsetPeriod) reference->OffsetPeriodScale = offsetPeriod->PeriodScale;
        reference->Offset = offset;
      }
      return true;
    }
    case LegacyRequestHookKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSHookKind>()) Hook(0)->Kind = *kind;
      return true;
    case LegacyRequestLinkedFileTag:
      Hook(0)->LinkedPeriod = period(false);
      Hook(0)->LinkedOffsets[0] = NextIntegerIn(ATagFile, -MaxLinkedOffset, MaxLinkedOffset);
      Hook(0)->LinkedOffsets[1] = NextIntegerIn(ATagFile, -MaxLinkedOffset, MaxLinkedOffset);
      return true;
    case LegacyRequestSelectionFileTag: {
      const bool secondary = ATagFile.NextBoolean();
      const TDateTime begin = ATagFile.NextDateTime();
      const TDateTime end = ATagFile.NextDateTime();
      // The values above are read before this test, so a secondary selection without a secondary
      // scenery is consumed and dropped.
      if (TSScenery* scenery = secondary ? SecondaryScenery() : PrimaryScenery())
        scenery->TimeSet->SetSelection(begin, end, false);
      return true;
    }
    case LegacyRequestParametricFileTag:
      Hook(0)->ParametricPeriods[0] = period(false);
      Hook(0)->ParametricPeriods[1] = period(false);
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}
