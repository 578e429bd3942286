// The request's hooks at work: the dates a hook selects and their application to the time
// sets, which may choose another scale period.
#include <algorithm>

#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "repository/period.h"

namespace {

TDateTime FirstDayOfPeriod(TDateTime ADate, const TSPeriod* APeriod) {
  return DateOf(FirstDateOfPeriod(DateOf(ADate), APeriod->PeriodScale, APeriod->GetBeginMonth(),
                                  APeriod->GetBeginOfWeek()));
}
TDateTime LastDayOfPeriod(TDateTime ADate, const TSPeriod* APeriod) {
  return DateOf(LastDateOfPeriod(DateOf(ADate), APeriod->PeriodScale, APeriod->GetBeginMonth(),
                                 APeriod->GetBeginOfWeek()));
}

// Whether the selection covers whole periods of APeriod.
bool Fits(const TSPeriod* APeriod, const TSTimeSet& ATimeSet) {
  return APeriod && FirstDayOfPeriod(ATimeSet.SelectionBeginDate(), APeriod) == ATimeSet.SelectionBeginDate() &&
         LastDayOfPeriod(ATimeSet.SelectionEndDate(), APeriod) == ATimeSet.SelectionEndDate();
}

// The candidate stays when the selection fits it; otherwise the scale periods are searched
// from AFrom towards the first for one that fits (none: the candidate stays).
TSPeriod* CheckCandidate(const TSList& AScalePeriods, TSPeriod* ACandidate, const TSTimeSet& ATimeSet, int AFrom) {
  if (!ATimeSet.Flags.Contains(TSTimeSetFlag::tsfSelected) || Fits(ACandidate, ATimeSet)) return ACandidate;
  for (int i = std::min(AFrom, AScalePeriods.Count() - 1); i >= 0; --i)
    if (Fits(static_cast<TSPeriod*>(AScalePeriods[i]), ATimeSet)) return static_cast<TSPeriod*>(AScalePeriods[i]);
  return ACandidate;
}

}  // namespace

bool TSRequest::GetHookSelectionDates(const TSHook* AHook, TDateTime& ABeginDate, TDateTime& AEndDate) const {
  TDateTime dates[2];
  for (int i = 0; i < 2; ++i)
    if (!AHook->HookReferences[std::size_t(i)]->GetHookDate(dates[i])) return false;
  TDateTime begin = NullDateTime, end = NullDateTime;
  switch (AHook->Kind) {
    case TSHookKind::hkLinked: {
      // A linked selection that exists stays where the user left it.
      const TSTimeSet& primary = *PrimaryScenery()->TimeSet;
      if (primary.Flags.Contains(TSTimeSetFlag::tsfSelected)) {
        begin = primary.SelectionBeginDate();
        end = primary.SelectionEndDate();
        break;
      }
      const TSPeriod* linked = AHook->LinkedPeriod;
      if (!linked) return false;
      begin = FirstDayOfPeriod(IncPeriod(dates[0], AHook->LinkedOffsets[0], linked->PeriodScale), linked);
      end = LastDayOfPeriod(IncPeriod(dates[1], AHook->LinkedOffsets[1], linked->PeriodScale), linked);
      break;
    }
    case TSHookKind::hkParametric:
      if (!AHook->ParametricPeriods[0] || !AHook->ParametricPeriods[1]) return false;
      begin = FirstDayOfPeriod(dates[0], AHook->ParametricPeriods[0]);
      end = LastDayOfPeriod(dates[1], AHook->ParametricPeriods[1]);
      break;
    case TSHookKind::hkManual:
      begin = AHook->SelectionBeginDateTime;
      end = AHook->SelectionEndDateTime;
      break;
  }
  if (begin > end) {
    NotifyEvent(9809);
    return false;
  }
  ABeginDate = begin;
  AEndDate = end;
  return true;
}

void TSRequest::ApplyHooks(bool ACheckScalePeriod) {
  TSPeriod* candidate = FScalePeriod;
  TSTimeSet& primary = *PrimaryScenery()->TimeSet;
  TSHook& hook = *Hook(0);
  if (hook.Kind == TSHookKind::hkManual) {
    primary.SetSelection(hook.SelectionBeginDateTime, hook.SelectionEndDateTime, true);
    if (ACheckScalePeriod) candidate = CheckCandidate(ScalePeriods, candidate, primary, ScalePeriods.Count() - 1);
    UpdateSecondaryTime();
  } else {
    TDateTime begin = NullDateTime, end = NullDateTime;
    if (GetHookSelectionDates(&hook, begin, end)) {
      if (ACheckScalePeriod && hook.Kind == TSHookKind::hkParametric)
        candidate = FindBestFittingPeriod(ScalePeriods, hook.ParametricPeriods[0], hook.ParametricPeriods[1], begin, end);
      primary.SetSelection(begin, end, false);
    } else {
      hook.Clear();
      primary.Clear();
    }
    UpdateSecondaryTime();
  }
  // The secondary hook counts only when the secondary time is the user's own.
  if (PeriodMode == TSPeriodMode::pmCustom && SecondaryScenery()) {
    TSTimeSet& secondary = *SecondaryScenery()->TimeSet;
    TSHook& secondHook = *Hook(1);
    if (secondHook.Kind == TSHookKind::hkManual) {
      secondary.SetSelection(secondHook.SelectionBeginDateTime, secondHook.SelectionEndDateTime, true);
      if (ACheckScalePeriod) candidate = CheckCandidate(ScalePeriods, candidate, secondary, ScalePeriods.IndexOf(candidate));
    } else {
      TDateTime begin = NullDateTime, end = NullDateTime;
      if (GetHookSelectionDates(&secondHook, begin, end)) {
        secondary.SetSelection(begin, end, false);
      } else {
        secondHook.Clear();
        secondary.Clear();
      }
    }
  }
  if (candidate != FScalePeriod) SetScalePeriod(candidate);
  // A hooked selection is widened to whole periods of the scale in force, as a scale chosen
  // by hand widens it: a hooked quarter under a fiscal-year scale would otherwise be named as
  // its fiscal year while its figures sum the quarter.
  FitHookedSelection(primary, hook);
  if (PeriodMode == TSPeriodMode::pmCustom && SecondaryScenery())
    FitHookedSelection(*SecondaryScenery()->TimeSet, *Hook(1));
}

void TSRequest::FitHookedSelection(TSTimeSet& ATimeSet, const TSHook& AHook) {
  if (AHook.Kind == TSHookKind::hkManual || !ATimeSet.Flags.Contains(TSTimeSetFlag::tsfSelected) || !FScalePeriod ||
      Fits(FScalePeriod, ATimeSet))
    return;
  ATimeSet.AdjustSelection();
  if (&ATimeSet == PrimaryScenery()->TimeSet.get()) UpdateSecondaryTime();
}
