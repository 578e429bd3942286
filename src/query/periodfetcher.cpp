// Period counts: the days, weeks, months or years of a row's time span that hold a day
// passing the period filters and, under a cyclic key, matching the higher keys.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/nativeintlist.h"
#include "foundation/periodcalendar.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/pack.h"
#include "repository/filter.h"
#include "repository/period.h"
#include "repository/value.h"

using namespace ulmaro::calendar;

namespace {

// Either mark is enough: a block can stand on a virtual record by its flag or by a record index of
// -3.
bool OnVirtualRecord(const TSDataBlock* ABlock) { return ABlock->IsVirtualRecord || ABlock->CurrentRecordIndex == -3; }

// Binary search gives right answers on an ascending list only; a list in another order is searched
// by IndexOf.
bool ListHolds(const TSNativeIntList& AList, qint64 AItem) {
  if (AList.SortOrder() == TSSortOrder::soAscending)
    return std::binary_search(AList.Items().begin(), AList.Items().end(), AItem);
  return AList.IndexOf(AItem) >= 0;
}

}  // namespace

// Without a KeyPeriod the key counts as a plain day, with 1 as begin month and begin of week.
int TSPeriodFetcher::KeyBeginMonth() const { return KeyPeriod ? KeyPeriod->GetBeginMonth() : 1; }
int TSPeriodFetcher::KeyBeginOfWeek() const { return KeyPeriod ? KeyPeriod->GetBeginOfWeek() : 1; }
TSPeriodScale TSPeriodFetcher::KeyScale() const { return KeyPeriod ? KeyPeriod->PeriodScale : TSPeriodScale::psDay; }

// Tells whether a day passes every period filter and, with pffCheckHigher, agrees with the cyclic
// keys above. It indexes FFilterSpans by filter, so GetPeriodCount must size that vector first.
bool TSPeriodFetcher::Qualifies(int ADay) {
  for (std::size_t i = 0; i < PeriodFilters.size(); ++i) {
    // The span remembers the days for which the last verdict of this filter holds. With a month
    // filter, the days of one March share a single list lookup.
    TSFilterSpan& span = FFilterSpans[i];
    if (ADay < span.First || ADay > span.Last) {
      const TSFilter* filter = PeriodFilters[i];
      const TSValue* value = filter->GetValue();
      const TSPeriod* period = value ? value->GetPeriod() : nullptr;
      if (!period) {
        // A filter without a period restricts nothing: the widest span passes every day and is not
        // worked out again.
        span = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), true};
        continue;
      }
      const TSPeriodScale scale = period->PeriodScale;
      const int bm = period->GetBeginMonth(), bw = period->GetBeginOfWeek();
      const int first = DayOf(FirstDateOfPeriod(ADay, scale, bm, bw));
      // PeriodKeyList holds the first days of periods. ExcludeItems turns the verdict round: a
      // listed period gives true != true, so its days fail.
      span.Passes = ListHolds(filter->PeriodKeyList, first) != filter->ExcludeItems;
      // A cyclic period's first date is in its reference year, not around the day.
      if (IsAbstractPeriodScale(scale))
        span.First = span.Last = ADay;
      else
        span = {first, DayOf(LastDateOfPeriod(ADay, scale, bm, bw)), span.Passes};
    }
    if (!span.Passes) return false;
  }
  if (!PeriodFetcherFlags.Contains(TSPeriodFetcherFlag::pffCheckHigher)) return true;
  // The comparison uses the key fields that ReadKey left in each fetcher of the chain, so the keys
  // must be read before days are tested.
  for (const TSPeriodFetcher* h = HigherPeriodFetcher; h; h = h->HigherPeriodFetcher) {
    if (!h->PeriodFetcherFlags.Contains(TSPeriodFetcherFlag::pffHasHigherKey)) continue;
    const int bm = h->KeyBeginMonth(), bw = h->KeyBeginOfWeek();
    const TSCivilDate d = CivilDate(ADay);
    const int key = DayOf(h->KeyDate);
    bool agrees = true;
    switch (h->KeyScale()) {
      case TSPeriodScale::psDayOfTheWeek: agrees = IsoWeekday(ADay) == IsoWeekday(key); break;
      case TSPeriodScale::psDayOfTheMonth: agrees = d.Day == h->KeyDay; break;
      case TSPeriodScale::psDayOfTheYear: agrees = d.Month == h->KeyMonth && d.Day == h->KeyDay; break;
      // The day is first moved to the start of its week, so that all seven days of a week, even
      // one that crosses a month's end, get the same week number.
      case TSPeriodScale::psWeekOfTheMonth:
        agrees = GetWeekOfTheMonth(FirstDateOfPeriod(ADay, TSPeriodScale::psWeek, bm, bw), true, bm, bw) ==
                 GetWeekOfTheMonth(h->KeyDate, true, bm, bw);
        break;
      case TSPeriodScale::psWeekOfTheYear:
        agrees = GetWeekOfTheYear(FirstDateOfPeriod(ADay, TSPeriodScale::psWeek, bm, bw), true, bm, bw) ==
                 GetWeekOfTheYear(h->KeyDate, true, bm, bw);
        break;
      case TSPeriodScale::ps10DaysOfTheMonth:
      case TSPeriodScale::ps15DaysOfTheMonth: {
        const TSPeriodScale linear = LinearPeriodScale(h->KeyScale());
        agrees = FirstDayOfDaysPeriod(linear, d.Day) == FirstDayOfDaysPeriod(linear, h->KeyDay);
        break;
      }
      case TSPeriodScale::ps10DaysOfTheYear:
      case TSPeriodScale::ps15DaysOfTheYear: {
        const TSPeriodScale linear = LinearPeriodScale(h->KeyScale());
        agrees = d.Month == h->KeyMonth &&
                 FirstDayOfDaysPeriod(linear, d.Day) == FirstDayOfDaysPeriod(linear, h->KeyDay);
        break;
      }
      case TSPeriodScale::psMonthOfTheYear: agrees = d.Month == h->KeyMonth; break;
      case TSPeriodScale::ps2MonthsOfTheYear:
      case TSPeriodScale::ps3MonthsOfTheYear:
      case TSPeriodScale::ps4MonthsOfTheYear:
      case TSPeriodScale::ps6MonthsOfTheYear: {
        // Compares the ordinal of the period within the year: with 3 months and begin month 1,
        // April and June agree, while March does not.
        const int months = MonthsPerPeriod(h->KeyScale());
        agrees = PeriodOfTheYear(d.Month, months, bm) == PeriodOfTheYear(h->KeyMonth, months, bm);
        break;
      }
      // Other scales are not compared day by day. ReadKey has already narrowed BeginDate and
      // EndDate to the period of such a key.
      default: break;
    }
    if (!agrees) return false;
  }
  return true;
}

// Counts the periods of PeriodScale between two dates, both included, that hold at least one
// qualifying day. With APeriodKeyList their first days are merged into the list as well. The
// result covers this call alone, not what the list held before.
int TSPeriodFetcher::GetPeriodCount(TDateTime ABeginDate, TDateTime AEndDate, TSNativeIntList* APeriodKeyList) {
  // Null or out-of-range dates must be refused before DayOf turns them into whole days; the count
  // is then 0 and the key list stays as it was.
  if (!std::isfinite(ABeginDate) || !std::isfinite(AEndDate) || !IsValidDayNumber(ABeginDate) ||
      !IsValidDayNumber(AEndDate))
    return 0;
  const int b = DayOf(ABeginDate), e = DayOf(AEndDate);
  const int bm = KeyBeginMonth(), bw = KeyBeginOfWeek();
  const bool higher = PeriodFetcherFlags.Contains(TSPeriodFetcherFlag::pffHasHigherKey);
  const TSPeriodScale keyScale = KeyScale();
  // The shortcuts below visit only the key days and count each hit as a period. That is right only
  // while a period can hold no more than one of them: a week has one Monday, a month one 15th, but
  // a year has many of both.
  const bool dayLike = PeriodScale == TSPeriodScale::psDay || PeriodScale == TSPeriodScale::psWeek;
  const bool monthLike = dayLike || PeriodScale == TSPeriodScale::psMonth;
  int count = 0;
  std::vector<qint64> keys;
  // Spans from an earlier count are dropped, since the filters may have changed in number or
  // content.
  FFilterSpans.assign(PeriodFilters.size(), TSFilterSpan());
  // Counts a day that lies in the range and qualifies. The bounds are tested here because the
  // branches below may offer days before b or after e.
  const auto test = [&](int ADay) {
    if (ADay < b || ADay > e || !Qualifies(ADay)) return false;
    ++count;
    if (APeriodKeyList) keys.push_back(DayOf(FirstDateOfPeriod(ADay, PeriodScale, bm, bw)));
    return true;
  };
  if (higher && keyScale == TSPeriodScale::psDayOfTheWeek && dayLike) {
    // Days from b to the first key weekday. When b is a Wednesday (3) and the key a Monday (1), (1
    // - 3 + 7) % 7 = 5, and Wednesday plus 5 is Monday.
    const int offset = (IsoWeekday(DayOf(KeyDate)) - IsoWeekday(b) + 7) % 7;
    for (int d = b + offset; d <= e; d += 7) test(d);
  } else if (higher && keyScale == TSPeriodScale::psDayOfTheMonth && monthLike) {
    // Months without the key day (the 31st of April) are passed over; the others count.
    for (TSCivilDate m = CivilDate(b);; ) {
      // The walk starts in the month of b and ends at the first month that begins after e.
      if (DayNumber(m.Year, m.Month, 1) > e) break;
      if (KeyDay >= 1 && KeyDay <= DaysInMonth(m.Year, m.Month)) test(DayNumber(m.Year, m.Month, KeyDay));
      if (++m.Month > 12) {
        m.Month = 1;
        ++m.Year;
      }
    }
  } else if (higher && keyScale == TSPeriodScale::psDayOfTheYear && monthLike) {
    // One candidate a year. DaysInMonth is asked for each year, so a key of 29 February counts in
    // leap years only.
    for (int year = CivilDate(b).Year; DayNumber(year, 1, 1) <= e; ++year)
      if (KeyMonth >= 1 && KeyMonth <= 12 && KeyDay >= 1 && KeyDay <= DaysInMonth(year, KeyMonth))
        test(DayNumber(year, KeyMonth, KeyDay));
  } else {
    const int key = DayOf(KeyDate);
    // The general walk goes period by period from the one holding b, which may begin before b; the
    // inner loop is therefore clipped to b and e.
    for (int p = DayOf(FirstDateOfPeriod(b, PeriodScale, bm, bw)); p <= e;) {
      // A day is its own period: no calendar arithmetic for it.
      const int last = PeriodScale == TSPeriodScale::psDay ? p : DayOf(LastDateOfPeriod(p, PeriodScale, bm, bw));
      for (int d = std::max(p, b); d <= std::min(last, e); ++d) {
        // Only days inside the key's own period count, so a week that crosses a month's end is
        // counted by its days in the key month.
        if (higher && DayOf(FirstDateOfPeriod(d, keyScale, bm, bw)) != key) continue;
        // One qualifying day is enough for the period; going on would count it twice.
        if (test(d)) break;
      }
      // A period that ends before it starts would leave p without progress and the loop without
      // end.
      if (last < p) break;
      p = last + 1;
    }
  }
  if (APeriodKeyList) {
    // Different hits can give the same key, so duplicates go before the merge; keys the list
    // already holds are not added again.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (qint64 k : keys)
      if (APeriodKeyList->IndexOf(k) < 0) APeriodKeyList->Add(k);
    std::vector<qint64> all = APeriodKeyList->Items();
    std::sort(all.begin(), all.end());
    // The list is refilled in ascending order, because the new keys were added behind the old
    // ones.
    APeriodKeyList->Clear();
    for (qint64 k : all) APeriodKeyList->Add(k);
  }
  return count;
}

// Reads the row's key and sets KeyDate, its year, month and day, and the date range it leaves in
// TimeRange. False means there is no usable key; with AReport the fetch flags then say whether it
// is null or undefined.
bool TSPeriodFetcher::ReadKey(bool AIsPackRow, bool AIsPackPivot, bool AReport) {
  if (!PeriodFetcherFlags.Contains(TSPeriodFetcherFlag::pffHasHigherKey)) return false;
  TSDataBlock* block = CacheDataBlock();
  // The row's key comes through the level's track: a pivot column without a record of
  // its own reads the pivot level's track, and a shelf member without data stands on a
  // virtual record that still carries its key.
  const TSLevel* level = block ? block->Level : nullptr;
  const TSLevelTrack* track = level ? level->LevelTrack.get() : nullptr;
  const bool pivotAux = level && level->PivotAuxMode && level->PivotAuxLevel && block->CurrentRecordIndex < 0;
  if (pivotAux) track = level->PivotAuxLevel->LevelTrack.get();
  TSDataBlock* keyBlock = track && track->DataBlock() ? track->DataBlock() : block;
  // Despite its name, true means that a virtual record is refused as a source of the key. The
  // pivot level's track and a shelf-mode track are exempt.
  const bool keyOnVirtualRecord = !pivotAux && !(track && track->ShelfMode);
  if (!keyBlock || !keyBlock->KeyDisplay || (keyOnVirtualRecord && OnVirtualRecord(keyBlock))) {
    if (AReport) FetchFlags.Include(TSFetchFlag::ffNull);
    return false;
  }
  auto* key = reinterpret_cast<TSItemDisplay*>(keyBlock->KeyDisplay);
  // The key display must be fetched for the same pack row or pivot before its flags and date are
  // read.
  key->Fetch(AIsPackRow, AIsPackPivot, true);
  const TSFetchFlags kf = key->FetchFlags();
  if (kf.Contains(TSFetchFlag::ffUndefined) || kf.Contains(TSFetchFlag::ffNull)) {
    if (AReport) FetchFlags.Include(kf.Contains(TSFetchFlag::ffUndefined) ? TSFetchFlag::ffUndefined : TSFetchFlag::ffNull);
    return false;
  }
  const TDateTime date = key->AsDateTime();
  if (date == NullDateTime || !IsValidDayNumber(date)) {
    if (AReport) FetchFlags.Include(TSFetchFlag::ffUndefined);
    return false;
  }
  // The time of day is dropped, so that the key compares equal to the first day of its period.
  KeyDate = std::floor(date);
  // The shift comes before everything derived from the date: a key of 1 March 2024 gives the parts
  // and the range of March 2023.
  if (PeriodFetcherFlags.Contains(TSPeriodFetcherFlag::pffIsLastYear))
    KeyDate = IncPeriod(KeyDate, -1, TSPeriodScale::ps12Months);
  const TSCivilDate d = CivilDate(DayOf(KeyDate));
  KeyYear = quint16(d.Year);
  KeyMonth = quint16(d.Month);
  KeyDay = quint16(d.Day);
  if (KeyPeriod && KeyPeriod->IsAbstract()) {
    // A cyclic key such as a weekday has no single place in time, so the whole time range stays
    // and GetPeriodCount picks the matching days.
    BeginDate = TimeRange.BeginDateTime;
    EndDate = TimeRange.EndDateTime;
  } else {
    const int bm = KeyBeginMonth(), bw = KeyBeginOfWeek();
    // The range is the overlap of key period and time range: for March with a time range from 10
    // March, it runs from the 10th to the 31st.
    BeginDate = std::max(TimeRange.BeginDateTime, FirstDateOfPeriod(KeyDate, KeyScale(), bm, bw));
    EndDate = std::min(TimeRange.EndDateTime, LastDateOfPeriod(KeyDate, KeyScale(), bm, bw));
  }
  // The keys above narrow the range further. A higher key that cannot be read leaves it alone and,
  // without AReport, sets no flags.
  if (HigherPeriodFetcher && HigherPeriodFetcher->ReadKey(AIsPackRow, AIsPackPivot, false)) {
    BeginDate = std::max(BeginDate, HigherPeriodFetcher->BeginDate);
    EndDate = std::min(EndDate, HigherPeriodFetcher->EndDate);
  }
  return true;
}

// Fills Buffer with the period count of the current row. Pack rows under a higher key go to
// FetchPackRow; without a higher key the count is the same for every row; otherwise ReadKey sets
// the range to count in.
void TSPeriodFetcher::InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool) {
  Buffer = 0;
  const bool higher = PeriodFetcherFlags.Contains(TSPeriodFetcherFlag::pffHasHigherKey);
  if ((AIsPackRow || AIsPackPivot) && higher) return FetchPackRow();
  if ((AIsPackRow || AIsPackPivot) && !FPack) {
    FetchFlags = {TSFetchFlag::ffNull};
    return;
  }
  if (!higher) {
    // Without filters the ready PeriodCount serves; filters make it necessary to test the days.
    Buffer = PeriodFilters.empty() ? PeriodCount : GetPeriodCount(BeginDate, EndDate, nullptr);
    return;
  }
  if (!ReadKey(AIsPackRow, AIsPackPivot, true)) return;
  // The key periods and the time range can miss each other entirely; the cell is then null, not
  // zero.
  if (EndDate < BeginDate) {
    FetchFlags = {TSFetchFlag::ffNull};
    return;
  }
  const bool abstract = KeyPeriod && KeyPeriod->IsAbstract();
  // Calendar arithmetic is enough only when every period in the range counts. A cyclic key, a
  // check of higher keys or a filter can leave some out, and then the days are tested.
  if (abstract || PeriodFetcherFlags.Contains(TSPeriodFetcherFlag::pffCheckHigher) || !PeriodFilters.empty())
    Buffer = GetPeriodCount(BeginDate, EndDate, nullptr);
  else
    Buffer = PeriodsBetween(PeriodScale, KeyBeginMonth(), KeyBeginOfWeek(), BeginDate, EndDate);
}
