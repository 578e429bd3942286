// The kernel: what a kernel object's facts offer a request, narrowed by the user's rights.
#include "query/kernel.h"

#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "foundation/textcompare.h"
#include "query/kernelroutines.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/grant.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/theme.h"

// Narrows what a caller has put into Facts, Dimensions, Measures and Periods to what the user's
// grant allows, and derives the rest from it. InternalOpen runs Build, whose steps depend on their
// order: time dimensions come before the rights filter, the history kind before the calendars and
// hook days, and the scales before both. When Build fails, Clear empties the lists, including
// those the caller filled. The question methods (Includes, IsHigherEntity, CanCreateFilterOn,
// GetTimeDisplayFormat) read the resulting lists and change nothing.
TS_REGISTER_TAGFILE_CLASS(TSKernel);

TSKernel::TSKernel(TSObject* AOwner) : TSPlayGroundObject(AOwner) {
  const TSKernelObject* owner = GetKernelObject();
  // Without a kernel object as owner the three extended pointers stay null, and Includes then
  // decides on the main lists alone.
  if (!owner) return;
  switch (owner->RepositoryObjectKind()) {
    case TSRepositoryObjectKind::rokTheme:
      FOwnedExtendedDimensions = std::make_unique<TSCodeObjectList>(false);
      FOwnedExtendedMeasures = std::make_unique<TSList>(false);
      FOwnedExtendedPeriods = std::make_unique<TSList>(false);
      ExtendedDimensions = FOwnedExtendedDimensions.get();
      ExtendedMeasures = FOwnedExtendedMeasures.get();
      ExtendedPeriods = FOwnedExtendedPeriods.get();
      break;
    case TSRepositoryObjectKind::rokTemplate: {
      const TSTheme* theme = static_cast<const TSTemplate*>(owner)->Theme;
      // The three pointers are borrowed, not copied, so they are valid only while the theme's
      // kernel lives. If the theme has no kernel yet they stay null, and nothing counts as
      // extended.
      if (const TSKernel* kernel = theme ? theme->GetKernel() : nullptr) {
        ExtendedDimensions = kernel->ExtendedDimensions;
        ExtendedMeasures = kernel->ExtendedMeasures;
        ExtendedPeriods = kernel->ExtendedPeriods;
      }
      break;
    }
    default:
      break;
  }
}

TSKernel::~TSKernel() = default;

// Null when there is no owner or the owner is of another class; callers test the result before
// using it.
TSKernelObject* TSKernel::GetKernelObject() const { return dynamic_cast<TSKernelObject*>(Owner); }

void TSKernel::Clear() {
  inherited::Clear();
  HistoryKind = TSHistoryKind::hkNone;
  for (TSList* list : {&Attributes, &Calendars, &Dimensions, static_cast<TSList*>(&Facts), &Families, &HookDays,
                       &Measures, &Periods, &ScalePeriods, &TimeDimensions})
    list->Clear();
  // A template's extended lists are its theme's: never emptied here.
  for (const auto& list : {FOwnedExtendedDimensions.get(), FOwnedExtendedMeasures.get(), FOwnedExtendedPeriods.get()})
    if (list) list->Clear();
}

namespace {

// Deletes, from the last to the first, the objects the grant gives no right on; true when
// some object that is not hidden remains.
bool FilterRights(TSList& AList, const TSGrant* AGrant) {
  // Going backwards keeps the indexes still to be visited unchanged after a deletion. Without a
  // grant every object is deleted, so the result is false.
  for (int i = AList.Count() - 1; i >= 0; --i)
    if (!AGrant || !AGrant->HasRightOn(static_cast<TSRepositoryObject*>(AList[i]))) AList.Delete(i);
  // Hidden objects the grant allows stay in the list but do not count: a list holding nothing else
  // gives false, which makes Build fail.
  for (TSObject* item : AList)
    if (!static_cast<TSRepositoryObject*>(item)->States.Contains(TSObjectState::osHidden)) return true;
  return false;
}

// Orders by begin month, then scale, then description without regard to case; a later key counts
// only when the earlier ones are equal. Begin months 1 and 4 give -3, so the first period comes
// first whatever its scale.
int CompareScalePeriods(TSObject* AItem1, TSObject* AItem2) {
  const auto* period1 = static_cast<TSPeriod*>(AItem1);
  const auto* period2 = static_cast<TSPeriod*>(AItem2);
  if (const int d = period1->GetBeginMonth() - period2->GetBeginMonth()) return d;
  if (const int d = Ord(period1->PeriodScale) - Ord(period2->PeriodScale)) return d;
  return period1->GetDescription().compare(period2->GetDescription(), Qt::CaseInsensitive);
}

}  // namespace

bool TSKernel::InternalOpen() {
  // Build relies on this test: with no facts, its comparison of the historical count with the fact
  // count would be 0 == 0 and report a full history.
  if (Facts.IsEmpty()) return false;
  if (Build()) return true;
  Clear();
  return false;
}

bool TSKernel::Build() {
  // Reset here because the loop can only switch it on and Clear does not touch it.
  HasTimePart = false;
  for (TSObject* item : Facts) {
    const auto* fact = static_cast<TSFact*>(item);
    if (fact->Family) Families.AddUnique(fact->Family);
    if (fact->TimeDimension) {
      HasTimePart = HasTimePart || fact->TimeDimension->GetHasTimePart();
      TimeDimensions.AddUnique(fact->TimeDimension);
    }
  }
  // Added before the rights filter, so the grant can remove a time dimension from Dimensions.
  // TimeDimensions itself is not filtered and keeps it.
  for (TSObject* dimension : TimeDimensions) Dimensions.AddUnique(dimension);

  const TSKernelObject* owner = GetKernelObject();
  const TSGrant* grant = GetPlayGroundGrant(this);
  // A fact's kernel keeps its full lists, since OpenTheme combines them. For another owner one
  // unusable list is enough to fail, and the second filter is then skipped because Clear empties
  // both lists anyway.
  if (owner && owner->RepositoryObjectKind() != TSRepositoryObjectKind::rokFact)
    if (!FilterRights(Dimensions, grant) || !FilterRights(Measures, grant)) return false;

  HistoryKind = TSHistoryKind::hkNone;
  // An owner that keeps no data range has no history, whatever its facts say. Otherwise, of three
  // facts, three historical ones give hkFull, one or two give hkPartial and zero leaves hkNone.
  if (owner && owner->GetDataRangeKind() != TSDataRangeKind::drkNone) {
    int historical = 0;
    for (TSObject* item : Facts) historical += static_cast<TSFact*>(item)->Historical ? 1 : 0;
    if (historical == Facts.Count()) HistoryKind = TSHistoryKind::hkFull;
    else if (historical > 0) HistoryKind = TSHistoryKind::hkPartial;
  }

  for (TSObject* item : Dimensions) {
    const auto* dimension = static_cast<TSDimension*>(item);
    // The grant is looked up from the dimension, not from this kernel; a dimension without a grant
    // contributes no attributes.
    const TSGrant* dimensionGrant = GetPlayGroundGrant(dimension);
    for (int i = 0; i < dimension->DimensionAttributes.Count(); ++i) {
      auto* attribute = static_cast<TSDimensionAttribute*>(dimension->DimensionAttributes.Item(i))->Attribute;
      if (attribute && dimensionGrant && dimensionGrant->HasRightOn(attribute)) Attributes.AddUnique(attribute);
    }
  }

  // Without an owner or a library there are no scales and no hook days, so a historical kernel
  // cannot open.
  const TSLibrary* library = owner ? owner->GetLibrary() : nullptr;
  if (library)
    for (TSObject* item : Periods) {
      const auto* period = static_cast<TSPeriod*>(item);
      if (period->IsAbstract()) continue;
      // Scales are searched among all periods of the library, so ScalePeriods may hold periods
      // that Periods does not offer. Abstract periods are left out on both sides.
      for (TSObject* other : library->Periods) {
        const auto* scale = static_cast<TSPeriod*>(other);
        if (!scale->IsAbstract() && scale->Includes(period, false)) ScalePeriods.AddUnique(other);
      }
    }

  // A kernel without history is complete here: its ScalePeriods stay unsorted, and Calendars and
  // HookDays stay empty.
  if (!IsHistorical()) return true;
  // Time selections on historical data need at least one scale, so without any the whole opening
  // fails.
  if (ScalePeriods.IsEmpty()) return false;
  ScalePeriods.Sort(CompareScalePeriods);
  for (TSObject* item : ScalePeriods)
    if (TSObject* calendar = static_cast<TSPeriod*>(item)->Calendar) Calendars.AddUnique(calendar);
  // The casts to int keep the difference signed: begin months 1 and 4 give -3 and put the first
  // calendar ahead.
  Calendars.Sort([](TSObject* A, TSObject* B) {
    return int(static_cast<TSCalendar*>(A)->BeginMonth) - int(static_cast<TSCalendar*>(B)->BeginMonth);
  });
  if (library)
    for (TSObject* item : library->HookDays) {
      // A hook day without a family suits every historical kernel; one with a family is kept only
      // if a fact of that family is here.
      const TSFamily* family = static_cast<TSHookDay*>(item)->Family;
      if (!family || FindFactByFamily(&Facts, family)) HookDays.Add(item);
    }
  return true;
}

bool TSKernel::Includes(const TSEntity* AEntity, bool AAllowExtendedMode) const {
  if (!AEntity) return false;
  const TSList* main = nullptr;
  const TSList* extended = nullptr;
  switch (AEntity->EntityKind()) {
    case TSEntityKind::ekDimensionAttribute:
      // The attribute is replaced by its dimension, which may be null; the second null test after
      // the switch is there for that case.
      AEntity = static_cast<const TSDimensionAttribute*>(AEntity)->GetDimension();
      [[fallthrough]];
    case TSEntityKind::ekDimension:
      main = &Dimensions;
      extended = ExtendedDimensions;
      break;
    case TSEntityKind::ekMeasure:
      main = &Measures;
      extended = ExtendedMeasures;
      break;
    case TSEntityKind::ekPeriod:
      main = &Periods;
      extended = ExtendedPeriods;
      break;
    default:
      // A plain attribute is never asked for by the callers; refusing it is the safe answer.
      return false;
  }
  if (!AEntity || !main->Contains(AEntity)) return false;
  // An entity in the extended list is also in the main one, so this second test is what withholds
  // it outside extended mode. With no extended list, membership of the main list is enough.
  return !extended || !extended->Contains(AEntity) || AAllowExtendedMode;
}

bool TSKernel::IsHigherEntity(const TSEntity* ALowerEntity, const TSEntity* AHigherEntity, bool AIncludeLower) const {
  if (!ALowerEntity || !AHigherEntity) return false;
  // The entities' own hierarchy answers first, and AIncludeLower matters only here. The two tests
  // below add the links between time dimensions and periods, each made through the period of the
  // time dimension.
  if (ALowerEntity->HasAsHigher(AHigherEntity, AIncludeLower)) return true;
  const auto* lowerDimension = dynamic_cast<const TSDimension*>(ALowerEntity);
  if (lowerDimension && TimeDimensions.Contains(lowerDimension) && dynamic_cast<const TSPeriod*>(AHigherEntity)) {
    const TSPeriod* period = lowerDimension->GetPeriod();
    return period && period->HigherEntities && period->HigherEntities->Contains(AHigherEntity);
  }
  const auto* lowerPeriod = dynamic_cast<const TSPeriod*>(ALowerEntity);
  const auto* higherDimension = dynamic_cast<const TSDimension*>(AHigherEntity);
  if (lowerPeriod && higherDimension && TimeDimensions.Contains(higherDimension)) {
    const TSPeriod* period = higherDimension->GetPeriod();
    // Here scales are compared, not period objects: the dimension's period need not itself be
    // listed above the lower period.
    return period && GetHigherPeriodScales(lowerPeriod->PeriodScale).Contains(period->PeriodScale);
  }
  return false;
}

bool TSKernel::CanCreateFilterOn(TSValueKind AValueKind, const TSEntity* AEntity) const {
  // For quantities only a measure with a level-dependent formula is refused. The time rules below
  // apply to the other value kinds, and a null entity passes in both cases.
  if (AValueKind == TSValueKind::vkQuantity) {
    const auto* measure = dynamic_cast<const TSMeasure*>(AEntity);
    return !(measure && measure->CalcParams &&
             measure->CalcParams->ExpressionFlags.Contains(TSExpressionFlag::efLevelDependent));
  }
  if (const auto* dimension = dynamic_cast<const TSDimension*>(AEntity)) return !TimeDimensions.Contains(dimension);
  // Linear periods are selected through time sets instead.
  if (const auto* period = dynamic_cast<const TSPeriod*>(AEntity)) return period->IsAbstract();
  return true;
}

bool TSKernel::GetHookDayHookDate(const TSHookDay* AHookDay, TDateTime& AHookDate, TDateTime ATodayDate) const {
  // A null hook day returns without a message, as there is no description to report.
  if (!AHookDay) return false;
  const auto undetermined = [AHookDay] {
    NotifyEvent(9810, {AHookDay->GetDescription()});
    return false;
  };
  if (!AHookDay->States.Contains(TSObjectState::osUpdated)) return undetermined();
  // A packaged hook day uses its stored date whatever its detection kind, so nothing is calculated
  // from today or from the data range.
  if (AHookDay->GetIsPackaged()) {
    AHookDate = AHookDay->HookDate;
    return true;
  }
  switch (AHookDay->DateDetectionKind) {
    case TSDateDetectionKind::dtkFixed:
      AHookDate = AHookDay->FixedDate;
      return true;
    case TSDateDetectionKind::dtkSQLCommand:
    case TSDateDetectionKind::dtkSystemTable:
      AHookDate = AHookDay->HookDate;
      return true;
    case TSDateDetectionKind::dtkFunction:
      break;
  }
  const TSKernelObject* owner = GetKernelObject();
  const TSDataRange* range = owner ? owner->GetDataRange() : nullptr;
  const TSPeriodScale scale = AHookDay->FunctionPeriodScale;
  const int beginMonth = AHookDay->FunctionCalendar ? AHookDay->FunctionCalendar->BeginMonth : 1;
  const int beginOfWeek = GetDatamartBeginOfWeek(this);
  // Stays null when the source of the date is absent, such as an owner without a data range; the
  // test after the switch turns that into the message and false.
  TDateTime result = NullDateTime;
  using F = TSDateFunctionKind;
  switch (AHookDay->DateFunctionKind) {
    case F::dfkDataUpdateDay:
      // DateOf drops the time of day, so the hook date is a whole day.
      if (owner && !IsNullDateTime(owner->GetDataUpdateDateTime())) result = DateOf(owner->GetDataUpdateDateTime());
      break;
    case F::dfkFirstDay:
      if (range) result = range->BeginDate;
      break;
    case F::dfkLastDay:
      if (range) result = range->EndDate;
      break;
    case F::dfkFirstDayOfPeriod:
      result = FirstDateOfPeriod(ATodayDate, scale, beginMonth, beginOfWeek);
      break;
    case F::dfkLastDayOfPeriod:
      result = LastDateOfPeriod(ATodayDate, scale, beginMonth, beginOfWeek);
      break;
    case F::dfkFirstWeekOfPeriod:
    case F::dfkLastWeekOfPeriod:
      // Cyclic scales have no period of their own around today: no week to give.
      if (IsAbstractPeriodScale(scale)) return undetermined();
      result = WeekOfPeriodDate(ATodayDate, scale, beginMonth, beginOfWeek,
                                AHookDay->DateFunctionKind == F::dfkFirstWeekOfPeriod);
      break;
    case F::dfkLastMonth:
      // Steps back a month first, then takes that month's end: 15 March gives 15 February and then
      // 28 February in a common year.
      result = LastDateOfPeriod(IncPeriod(ATodayDate, -1, TSPeriodScale::psMonth), TSPeriodScale::psMonth, 1, 1);
      break;
    case F::dfkLastWeek:
      // Dates count in days, so subtracting 7 lands in the previous week on whichever weekday
      // today falls.
      result = LastDateOfPeriod(ATodayDate - 7, TSPeriodScale::psWeek, 1, 1);
      break;
    case F::dfkToday:
      result = ATodayDate;
      break;
    case F::dfkTomorrow:
      result = ATodayDate + 1;
      break;
    case F::dfkYesterday:
      result = ATodayDate - 1;
      break;
  }
  if (IsNullDateTime(result)) return undetermined();
  AHookDate = result;
  return true;
}

QString TSKernel::GetTimeDisplayFormat() const {
  if (!HasTimePart) return {};
  QString result;
  // A flag rather than a test for an empty result, because an empty format of the first dimension
  // must still be compared with the others.
  bool first = true;
  for (TSObject* item : TimeDimensions) {
    const auto* dimension = static_cast<TSDimension*>(item);
    if (!dimension->GetHasTimePart()) continue;
    const QString format = dimension->GetDisplayFormat();
    if (first) {
      result = format;
      first = false;
    } else if (format != result) {
      // Two time dimensions with different formats have no common one, so the datamart's short
      // date and time replace both and the search ends.
      const TFormatSettings& settings = GetDatamartFormatSettings(this);
      return settings.ShortDateFormat + u' ' + settings.ShortTimeFormat;
    }
  }
  return result;
}
