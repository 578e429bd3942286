// The shared routines of the query model.
#include "query/kernelroutines.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "data/datablock.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "formats/leveloption.h"
#include "formats/sheetcustomization.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sortbuffer.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "foundation/product.h"
#include "foundation/stringlist.h"
#include "foundation/textformat.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/grant.h"
#include "repository/playground.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/repositorykind.h"
#include "repository/customvalue.h"
#include "repository/warning.h"
#include "query/listdataengine.h"
#include "query/request.h"
#include "query/shelf.h"

// ---- what the datamart gives -------------------------------------------------------------

TSGrant* GetPlayGroundGrant(const TSPlayGroundObject* AObject) {
  // A null object and an object without a datamart both lead to a null grant, so callers test one
  // pointer.
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart ? datamart->PlayGroundGrant : nullptr;
}

// Falls back to 1 when there is no object, no datamart or no catalog, so period arithmetic can use
// the result without a further check.
int GetDatamartBeginOfWeek(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart && datamart->Catalog ? datamart->Catalog->BeginOfWeek : 1;
}

// An object that belongs to no datamart counts as not demo.
bool IsDemoDatamart(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart && datamart->IsDemo;
}

TSGrant* GetFullRightsGrant(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  // The pointer is borrowed from the datamart's smart pointer: callers must not delete it or keep
  // it longer than the datamart.
  return datamart ? datamart->FullRightsGrant.get() : nullptr;
}

// Returns a reference, not a copy. When it comes from the datamart it refers to that object's own
// member, so it must not outlive the datamart.
const TFormatSettings& GetDatamartFormatSettings(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart ? datamart->FormatSettings : UserFormatSettings();
}

// ---- finders -----------------------------------------------------------------------------

TSFact* FindFactByFamily(const TSList* AList, const TSFamily* AFamily) {
  // Families are compared by address, so a null AFamily finds the first fact that has no family.
  if (!AList) return nullptr;
  for (TSObject* item : *AList)
    if (auto* fact = static_cast<TSFact*>(item); fact->Family == AFamily) return fact;
  return nullptr;
}

namespace {

// The first item of the list (of class T) that AMatch accepts; nullptr for a nil list.
template <class T, class F>
T* FindFirst(const TSList* AList, F AMatch) {
  // The cast is unchecked: the list must hold objects of class T and no null items, because AMatch
  // receives a reference. With several matches the first in list order wins.
  if (!AList) return nullptr;
  for (TSObject* item : *AList)
    if (auto* object = static_cast<T*>(item); AMatch(*object)) return object;
  return nullptr;
}

// The section keys of an option against the given ones.
template <class T>
bool SameSection(const T& AOption, TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                 int AIntervalId) {
  // The option's ids are widened to int before comparing, so a negative id keeps its sign and
  // matches the same negative argument.
  return AOption.SectionKind == ASectionKind && int(AOption.SeasonId) == ASeasonId &&
         AOption.IntervalKind == AIntervalKind && int(AOption.IntervalId) == AIntervalId;
}

}  // namespace

// The block stays owned by the stack; the result is a plain pointer that becomes invalid once the
// stack drops the block.
TSDataBlock* FindDataBlock(const TSDataStack& ADataStack, const TSLevelEntity* ALevelEntity) {
  for (const auto& block : ADataStack.DataBlocks)
    if (block->LevelEntity == ALevelEntity) return block.get();
  return nullptr;
}

TSColumnOption* FindColumnOption(const TSList* AList, const TSValue* AValue, const TSLevelEntity* ALevelEntity,
                                 TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                                 int AIntervalId, TSDisplayType ADisplayType, TSDisplayKind ADisplayKind,
                                 bool AIsLabel) {
  // Each key has to match, and values and level entities match by address. A column option that
  // differs just in being a label is a different option.
  return FindFirst<TSColumnOption>(AList, [&](const TSColumnOption& AOption) {
    return AOption.Value == AValue && AOption.LevelEntity == ALevelEntity &&
           SameSection(AOption, ASectionKind, ASeasonId, AIntervalKind, AIntervalId) &&
           AOption.DisplayType == ADisplayType && AOption.DisplayKind == ADisplayKind && AOption.IsLabel == AIsLabel;
  });
}

TSItemOption* FindItemOption(const TSList* AList, TSBandKind ABandKind, const TSDataArray& ADataArray) {
  // The data array is compared through IsEqual rather than by address, so the caller may pass an
  // array of its own instead of the one the option holds.
  return FindFirst<TSItemOption>(AList, [&](const TSItemOption& AOption) {
    return AOption.BandKind == ABandKind && AOption.DataArray.IsEqual(&ADataArray);
  });
}

TSItemSheetStyleOption* FindItemSheetStyleOption(const TSList* AList, const TSValue* AValue,
                                                 TSSheetObjectKind ASheetObjectKind, TSSectionKind ASectionKind,
                                                 int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId,
                                                 TSDisplayType ADisplayType, TSDisplayKind ADisplayKind) {
  // The sheet object kind is part of the key, so one value in one section can have separate style
  // options for different sheet objects.
  return FindFirst<TSItemSheetStyleOption>(AList, [&](const TSItemSheetStyleOption& AOption) {
    return AOption.Value == AValue && AOption.SheetObjectKind == ASheetObjectKind &&
           SameSection(AOption, ASectionKind, ASeasonId, AIntervalKind, AIntervalId) &&
           AOption.DisplayType == ADisplayType && AOption.DisplayKind == ADisplayKind;
  });
}

TSLevelOption* FindLevelOption(const TSList* AList, const TSRepositoryObject* ALevelEntity) {
  return FindFirst<TSLevelOption>(AList, [&](const TSLevelOption& AOption) { return AOption.LevelEntity == ALevelEntity; });
}

TSSection* FindSection(const std::vector<std::unique_ptr<TSSection>>& ASections, TSSectionKind AKind, int ASeasonId,
                       TSIntervalKind AIntervalKind, int AIntervalId) {
  // The arguments are narrowed to qint8 to compare like with like: -1 as an int becomes -1 as a
  // qint8 and matches. The returned section stays owned by the vector.
  for (const auto& section : ASections)
    if (section->Kind == AKind && section->SeasonId == qint8(ASeasonId) && section->IntervalKind == AIntervalKind &&
        section->IntervalId == qint8(AIntervalId))
      return section.get();
  return nullptr;
}

// A null AValue finds the first slice that carries no value.
TSSlice* FindSlice(const std::vector<std::unique_ptr<TSSlice>>& ASlices, const TSValue* AValue) {
  for (const auto& slice : ASlices)
    if (slice->Value == AValue) return slice.get();
  return nullptr;
}

TSSectionOption* FindSectionOption(const TSList* AList, TSSectionKind ASectionKind, int ASeasonId,
                                   TSIntervalKind AIntervalKind, int AIntervalId) {
  return FindFirst<TSSectionOption>(AList, [&](const TSSectionOption& AOption) {
    return SameSection(AOption, ASectionKind, ASeasonId, AIntervalKind, AIntervalId);
  });
}

TSSeriesOption* FindSeriesOption(const TSList* AList, const TSValue* AValue, TSSeriesKind ASeriesKind,
                                 TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                                 int AIntervalId) {
  return FindFirst<TSSeriesOption>(AList, [&](const TSSeriesOption& AOption) {
    return AOption.Value == AValue && AOption.SeriesKind == ASeriesKind &&
           SameSection(AOption, ASectionKind, ASeasonId, AIntervalKind, AIntervalId);
  });
}

TSSliceOption* FindSliceOption(const TSList* AList, TSSliceKind ASliceKind, const TSValue* AValue,
                               TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                               int AIntervalId) {
  return FindFirst<TSSliceOption>(AList, [&](const TSSliceOption& AOption) {
    // The kind decides how much of the key counts. For slkQuantity the value and the whole section
    // must match too; for another kind the first option of that kind is returned, whatever value
    // and section were passed.
    if (AOption.SliceKind != ASliceKind) return false;
    return ASliceKind != TSSliceKind::slkQuantity ||
           (AOption.Value == AValue && SameSection(AOption, ASectionKind, ASeasonId, AIntervalKind, AIntervalId));
  });
}

TSValueOption* FindValueOption(const TSList* AList, const TSValue* AValue) {
  return FindFirst<TSValueOption>(AList, [&](const TSValueOption& AOption) { return AOption.Value == AValue; });
}

TSShelf* FindShelf(const TSList* AList, const TSList& ALevelEntities) {
  // A null list gives no shelf, whereas an empty ALevelEntities is a valid key that finds the
  // first shelf without levels.
  if (!AList) return nullptr;
  for (TSObject* item : *AList) {
    auto* shelf = static_cast<TSShelf*>(item);
    const auto& levels = shelf->LevelEntities;
    // The counts must agree before the elements are compared: this keeps the index below within
    // both lists and stops a shelf from matching on a shared prefix alone.
    if (int(levels.size()) != ALevelEntities.Count()) continue;
    bool same = true;
    // Order matters: a shelf with levels A, B is not found for B, A. The loop ends at the first
    // difference.
    for (int i = 0; i < ALevelEntities.Count() && same; ++i) same = levels[std::size_t(i)] == ALevelEntities[i];
    if (same) return shelf;
  }
  return nullptr;
}

// ---- mappings ----------------------------------------------------------------------------

TSGridBandKind SectionKindToGridBandKind(TSSectionKind ASectionKind) {
  switch (ASectionKind) {
    case TSSectionKind::sckItem: return TSGridBandKind::gbkItem;
    case TSSectionKind::sckPrimary: return TSGridBandKind::gbkPrimary;
    case TSSectionKind::sckSecondary: return TSGridBandKind::gbkSecondary;
    // Both comparison kinds share one band, so the mapping cannot be reversed from the band alone.
    case TSSectionKind::sckCompare:
    case TSSectionKind::sckSeasonCompare: return TSGridBandKind::gbkCompare;
  }
  // Reached just for a value outside the listed kinds, which is then treated as an item. Leaving
  // out a default label lets the compiler warn when a new kind is not mapped.
  return TSGridBandKind::gbkItem;
}

bool PeriodScaleToIntervalKind(TSPeriodScale APeriodScale, TSIntervalKind& AIntervalKind) {
  // psWeek .. ps12Months and ikWeek .. ik12Months share their ordinals.
  const int ordinal = Ord(APeriodScale);
  // The range is tested before the cast because scales outside it have no interval kind. On false
  // AIntervalKind keeps its old value, so callers must check the result before reading it.
  if (ordinal < Ord(TSPeriodScale::psWeek) || ordinal > Ord(TSPeriodScale::ps12Months)) return false;
  AIntervalKind = static_cast<TSIntervalKind>(ordinal);
  return true;
}

TSSeriesKinds GetSeriesKinds(TSChartKind AChartKind) {
  // A pie chart gets the data series alone; other chart kinds get the full enumeration, so a newly
  // added series kind becomes available to them without a change here.
  if (AChartKind == TSChartKind::ckPies) return TSSeriesKinds{TSSeriesKind::skData};
  TSSeriesKinds result;
  for (const TSSeriesKind kind : EnumValues<TSSeriesKind>()) result.Include(kind);
  return result;
}

// Gives a sort position rather than the enumeration's ordinal. Kinds not named here get 0 and so
// rank before descriptions.
int ColumnKindRank(TSColumnKind AColumnKind) {
  switch (AColumnKind) {
    case TSColumnKind::ckDescription: return 1;
    case TSColumnKind::ckOptional: return 2;
    case TSColumnKind::ckCounter: return 3;
    case TSColumnKind::ckQuantity: return 4;
    default: return 0;
  }
}

// ---- texts -------------------------------------------------------------------------------

QString JoinDescriptions(const TSList& AList, int AFirst, int ALast) {
  QStringList parts;
  // Both bounds are inclusive and clipped to the list: with three items, -2 to 9 joins items 0 to
  // 2, and 2 to 1 gives an empty text. Items that are not caption objects are skipped without
  // leaving an empty entry.
  for (int i = std::max(AFirst, 0); i <= ALast && i < AList.Count(); ++i)
    if (const auto* object = dynamic_cast<const TSCaptionObject*>(AList[i])) parts << object->GetDescription();
  return parts.join(QStringLiteral(", "));
}

QString GetTimeDimensionsDescription(const TSList& AFacts) {
  // Collecting through a sorted list makes the text follow the order of the descriptions rather
  // than that of the facts. Facts without a time dimension add nothing.
  TSSortedStringList descriptions;
  for (TSObject* item : AFacts)
    if (const TSDimension* dimension = static_cast<TSFact*>(item)->TimeDimension)
      descriptions.Add(dimension->GetDescription());
  QStringList parts;
  for (int i = 0; i < descriptions.Count(); ++i) parts << descriptions.Strings(i);
  return parts.join(QStringLiteral(", "));
}

TSFilterStates GetFilterStates(const TSList& AFilters) {
  // The result is a set, so a mix of active and inactive filters yields both states and an empty
  // list yields none.
  TSFilterStates result;
  for (TSObject* item : AFilters)
    result.Include(static_cast<TSFilter*>(item)->Active ? TSFilterState::fsActive : TSFilterState::fsInactive);
  return result;
}

// The text of a filter's comparison, with one placeholder per bound.
QString FilterOperatorText(TSFilterOperator AOperator) {
  // The table is indexed by the operator's ordinal, so its entries must stand in the enumeration's
  // order. The assertion below checks just the number of entries; swapped texts would still
  // compile.
  static const char16_t* const texts[] = {
      u"Non definito",
      u"Uguale a %s",
      u"Diverso da %s",
      u"Maggiore di %s",
      u"Maggiore o uguale a %s",
      u"Minore di %s",
      u"Minore o uguale a %s",
      u"Contenente %s",
      u"Da %s (incluso) a %s (incluso)",
      u"Da %s (incluso) a %s (non incluso)",
      u"Da %s (non incluso) a %s (incluso)",
      u"Da %s (non incluso) a %s (non incluso)",
  };
  static_assert(std::size(texts) == EnumCount<TSFilterOperator>());
  return QString::fromUtf16(texts[Ord(AOperator)]);
}

namespace {

// These are the operators described by a pair of bounds. UpdateFilterDescription reads items 0 and
// 1 for them, so an operator whose text has two placeholders belongs here.
bool IsRangeOperator(TSFilterOperator AOperator) {
  switch (AOperator) {
    case TSFilterOperator::foBetween:
    case TSFilterOperator::foFromEqualTo:
    case TSFilterOperator::foFromToEqual:
    case TSFilterOperator::foFromTo:
      return true;
    default:
      return false;
  }
}

// The operator's text with its bounds; the text alone when it does not take them.
QString FormatFilterOperator(TSFilterOperator AOperator, const QStringList& ABounds) {
  const QString text = FilterOperatorText(AOperator);
  // A text without a placeholder, such as the one for an undefined operator, is returned as it
  // stands and its bounds are dropped. If the template cannot be filled, the fallback is the raw
  // text with its placeholders.
  if (!text.contains(u'%')) return text;
  return FormatTemplate(text, ABounds).value_or(text);
}

}  // namespace

namespace {
// The lookup of the filter's value when its members can be read: a packaged filter's when
// it is open already, another's when the database is open and the lookup opens.
TSLookup* UsableFilterLookup(const TSFilter& AFilter) {
  TSLookup* lookup = AcquireValueLookup(AFilter.GetValue());
  if (!lookup) return nullptr;
  // A packaged filter leaves before the database test and never causes its lookup to be opened
  // here.
  if (AFilter.GetIsPackaged()) return lookup->Opened() ? lookup : nullptr;
  const TSDatamart* datamart = AFilter.GetDatamart();
  const bool databaseOpen = datamart && datamart->Database && datamart->Database->Opened();
  // The order of the operands matters: Open is not attempted unless the database is already open.
  // Describing a filter can therefore open a lookup, but not the database.
  return databaseOpen && lookup->Open() ? lookup : nullptr;
}
}  // namespace

// Rebuilds the description from one of three sources: the lookup's own names, a single line with
// two bounds, or one line per item. The individual lines stay in Descriptions, and their joined
// form becomes the filter's description.
void UpdateFilterDescription(TSFilter& AFilter) {
  // The lines and suffixes are appended further down, so both members must start empty or a second
  // call would repeat the earlier text.
  AFilter.Descriptions.Clear();
  AFilter.ExtendedDescription.clear();
  const TSValueTable* table = AFilter.ValueTable.get();
  // Without a value table there are no keys, so item texts come out empty instead of reading
  // through a null pointer.
  const int keyCount = table ? table->KeyValues.Count() : 0;
  const int itemCount = AFilter.GetItemCount();
  // An item's key texts, one blank between them.
  const auto itemText = [&](int AItem) {
    QStringList keys;
    for (int v = 0; v < keyCount; ++v) keys << AFilter.AsText(v, AItem);
    return keys.join(u' ');
  };
  const auto firstKeyText = [&](int AItem) {
    // A range with fewer than two items gets an empty text for the missing bound instead of
    // reading past the items.
    return AItem < itemCount && keyCount > 0 ? AFilter.AsText(0, AItem) : QString();
  };
  // The trailing blank is part of the unit text, so it can be put straight before a value and
  // leaves no stray blank when there is no unit.
  const QString unit = AFilter.UnitOfMeasurement ? AFilter.UnitOfMeasurement->GetDescription() + u' ' : QString();
  const TSFilterOperator filterOperator = AFilter.FilterOperator;
  TSLookup* lookup = UsableFilterLookup(AFilter);
  TSListSheet* sheet = lookup ? lookup->AcquireListSheet() : nullptr;
  // Lookup names are used just when the sheet and the stored records are both there. Otherwise the
  // operator decides the form, so a filter stays describable while its lookup is unavailable.
  if (sheet && table && table->DataTable) {
    // Each member as the lookup's sheet names it; one it does not know by its keys.
    const auto& records = table->DataTable->DataRecords();
    for (int i = 0; i < records.Count(); ++i) {
      // LocateRecord has to come first: the sheet's text is taken for the record the lookup has
      // just been placed on. When it fails, the text would not belong to this member, so the keys
      // are used.
      const QString line = lookup->LocateRecord(*records[i]) ? sheet->GetItemText() : itemText(i);
      if (!line.isEmpty()) AFilter.Descriptions.Add(line);
    }
  } else if (IsRangeOperator(filterOperator)) {
    // A range makes one line from the first two items, each with the unit in front; later items do
    // not appear.
    AFilter.Descriptions.Add(FormatFilterOperator(filterOperator, {unit + firstKeyText(0), unit + firstKeyText(1)}));
  } else {
    for (int i = 0; i < itemCount; ++i) {
      QString line = itemText(i);
      // The operator and the unit go on the first line alone, so the joined text reads as one
      // phrase. For an equality on 1, 2 and 3 with a semicolon as separator, it becomes "Uguale a
      // 1; 2; 3".
      if (i == 0) line = FormatFilterOperator(filterOperator, {unit + line});
      if (!line.isEmpty()) AFilter.Descriptions.Add(line);
    }
  }
  QStringList lines;
  for (int i = 0; i < AFilter.Descriptions.Count(); ++i) lines << AFilter.Descriptions.Strings(i);
  // The separator comes from the user's settings, not from those of the filter's datamart.
  AFilter.SetDescription(lines.join(QString(UserFormatSettings().ListSeparator) + u' '));
  // This line assigns and the next one appends, so their order must stay. Each part begins with a
  // comma and a blank because it is meant to follow the description directly.
  if (AFilter.LevelEntity) AFilter.ExtendedDescription = QStringLiteral(", applicato a ") + AFilter.LevelEntity->GetDescription();
  if (AFilter.AllowNulls) AFilter.ExtendedDescription += QStringLiteral(", NULL ammessi");
}

void NotifyMissingObject(const QString& ACode, TSRepositoryObjectKind AKind) {
  const QString caption = GetRepositoryObjectKindCaption(AKind);
  const bool container =
      AKind == TSRepositoryObjectKind::rokDatamart || AKind == TSRepositoryObjectKind::rokDatawarehouse;
  // A datamart or datawarehouse without a code gets the message that takes just the caption; other
  // cases, even an empty code of another kind, pass caption and code together.
  if (container && ACode.isEmpty()) NotifyEvent(9456, {caption});
  else NotifyEvent(9455, {caption, ACode});
}

// ---- periods -----------------------------------------------------------------------------

TSPeriod* FindBestFittingPeriod(const TSList& APeriods, const TSPeriod* APeriodA, const TSPeriod* APeriodB,
                                TDateTime ABeginDate, TDateTime AEndDate) {
  TSPeriod* result = nullptr;
  for (TSObject* item : APeriods) {
    auto* period = static_cast<TSPeriod*>(item);
    // Both reference periods must be given and must include the candidate. If either is null, each
    // candidate is skipped and the result is null.
    if (!APeriodA || !APeriodB || !APeriodA->Includes(period, false) || !APeriodB->Includes(period, false)) continue;
    const int beginMonth = period->GetBeginMonth();
    const int beginOfWeek = period->GetBeginOfWeek();
    // The begin date must be the first day of a period on this scale, and the end date the last.
    // Comparing through DateOf ignores the time of day, so an end late in the evening still counts
    // as that day.
    if (DateOf(FirstDateOfPeriod(ABeginDate, period->PeriodScale, beginMonth, beginOfWeek)) != DateOf(ABeginDate))
      continue;
    if (DateOf(LastDateOfPeriod(AEndDate, period->PeriodScale, beginMonth, beginOfWeek)) != DateOf(AEndDate)) continue;
    // The longest fitting period wins: for a range of three whole months that also forms a
    // quarter, the quarter is preferred to the month. The strict comparison keeps the earlier one
    // when lengths are equal.
    if (!result || period->GetDayCount() > result->GetDayCount()) result = period;
  }
  return result;
}

bool IsWholePeriods(const TSPeriod* APeriod, TDateTime ABeginDate, TDateTime AEndDate) {
  // Null dates are refused first, since they would otherwise be taken as ordinary days by the
  // period arithmetic.
  if (!APeriod || IsNullDateTime(ABeginDate) || IsNullDateTime(AEndDate)) return false;
  const int beginMonth = APeriod->GetBeginMonth();
  const int beginOfWeek = APeriod->GetBeginOfWeek();
  // Just the two edges are tested, so the range may span several periods: the first of January to
  // the end of March is whole months, while stopping in mid-March is not.
  return DateOf(FirstDateOfPeriod(DateOf(ABeginDate), APeriod->PeriodScale, beginMonth, beginOfWeek)) ==
             DateOf(ABeginDate) &&
         DateOf(LastDateOfPeriod(DateOf(AEndDate), APeriod->PeriodScale, beginMonth, beginOfWeek)) == DateOf(AEndDate);
}

const TSPeriod* RangeNamingPeriod(const TSRequest* ARequest, const TSPeriod* APreferred, TDateTime ABeginDate,
                                  TDateTime AEndDate) {
  // The preferred period is kept whenever it fits, even if a longer one would too. Without a
  // request there are no alternatives, so it is returned untested and may be null.
  if (!ARequest || IsWholePeriods(APreferred, ABeginDate, AEndDate)) return APreferred;
  const TSPeriod* result = nullptr;
  for (TSObject* item : ARequest->ScalePeriods) {
    const auto* period = static_cast<const TSPeriod*>(item);
    // Abstract scales are passed over before the dates are tested, so they cannot be chosen from
    // the request's list.
    if (IsAbstractPeriodScale(period->PeriodScale) || !IsWholePeriods(period, ABeginDate, AEndDate)) continue;
    if (!result || period->GetDayCount() > result->GetDayCount()) result = period;
  }
  // If nothing fits, the caller gets the preferred period back although it does not cover the
  // range in whole periods.
  return result ? result : APreferred;
}

TDateTime WeekOfPeriodDate(TDateTime ADate, TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek, bool AFirst) {
  if (AFirst) {
    const TDateTime first = FirstDateOfPeriod(ADate, AScale, ABeginMonth, ABeginOfWeek);
    // A day or a week needs no rounding to a week, so its own first date is returned.
    if (AScale == TSPeriodScale::psDay || AScale == TSPeriodScale::psWeek) return first;
    const TDateTime week = FirstDateOfPeriod(first, TSPeriodScale::psWeek, ABeginMonth, ABeginOfWeek);
    // A week belongs to the period when at least four of its days fall inside. With weeks from
    // Monday, a month starting on Thursday is 3 days past Monday and keeps that week, whose start
    // lies before the month; one starting on Friday is 4 days past and moves to the next Monday.
    return first - week < 4 ? week : week + 7;
  }
  const TDateTime last = LastDateOfPeriod(ADate, AScale, ABeginMonth, ABeginOfWeek);
  if (AScale == TSPeriodScale::psDay || AScale == TSPeriodScale::psWeek) return last;
  const TDateTime week = LastDateOfPeriod(last, TSPeriodScale::psWeek, ABeginMonth, ABeginOfWeek);
  // The same four-day rule, mirrored: a month ending on Thursday is 3 days short of Sunday and
  // keeps that week's end, while one ending on Wednesday is 4 days short and goes back to the
  // previous Sunday.
  return week - last < 4 ? week : week - 7;
}

// ---- orders ------------------------------------------------------------------------------

int CompareFactsByFamilyId(TSObject* AItem1, TSObject* AItem2) {
  const TSFamily* family1 = static_cast<TSFact*>(AItem1)->Family;
  const TSFamily* family2 = static_cast<TSFact*>(AItem2)->Family;
  // A fact without a family counts as family id 0, so it sorts before facts with positive ids.
  return (family1 ? family1->FamilyId : 0) - (family2 ? family2->FamilyId : 0);
}

namespace {

// Orders AItems so that every item follows the items it requires (ARequires(item, other)),
// the earlier in the given order first wherever the dependencies leave a choice. A cycle
// does not loop: its first member goes next.
template <class T, class F>
void OrderByDependency(std::vector<T*>& AItems, F ARequires) {
  const std::size_t count = AItems.size();
  // The requirements are evaluated once per ordered pair and kept, because the placing loop below
  // may consult the same pair many times. An item's requirement of itself is left out, so it
  // cannot block itself.
  std::vector<std::vector<bool>> needs(count, std::vector<bool>(count, false));
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < count; ++j)
      if (i != j) needs[i][j] = ARequires(AItems[i], AItems[j]);
  std::vector<bool> placed(count, false);
  std::vector<T*> result;
  result.reserve(count);
  while (result.size() < count) {
    std::size_t next = count;
    // The scan restarts from the front after each placement, which is what keeps the given order
    // where it can. For A, B, C with A requiring C, B goes first, then C, and then A is ready.
    for (std::size_t i = 0; i < count && next == count; ++i) {
      if (placed[i]) continue;
      bool ready = true;
      for (std::size_t j = 0; j < count && ready; ++j)
        if (!placed[j] && needs[i][j]) ready = false;
      if (ready) next = i;
    }
    // Finding nothing ready means the remaining items wait on a cycle. Placing the first of them
    // makes progress certain: each pass of the outer loop places exactly one item.
    if (next == count)
      for (std::size_t i = 0; i < count && next == count; ++i)
        if (!placed[i]) next = i;
    placed[next] = true;
    result.push_back(AItems[next]);
  }
  AItems = std::move(result);
}

void ReplaceItems(TSList& AList, const std::vector<TSObject*>& AItems) {
  const bool owns = AList.OwnsObjects();
  // Ownership is switched off before Clear, because an owning list would destroy the very objects
  // that are about to be put back. AItems must hold the same objects as the list did: one left out
  // would no longer be owned by it.
  AList.SetOwnsObjects(false);
  AList.Clear();
  for (TSObject* item : AItems) AList.Add(item);
  AList.SetOwnsObjects(owns);
}

// Values by code, case-sensitive, then each after the values its formula reads.
template <class T, class F>
void OrderValuesByDependency(std::vector<T*>& AItems, F AValueOf) {
  // The sort by code makes the outcome independent of the incoming order wherever codes differ; an
  // item without a value sorts as an empty code. It must precede the dependency pass, which keeps
  // this order where it is free to choose.
  std::stable_sort(AItems.begin(), AItems.end(), [&](T* A, T* B) {
    const TSValue* a = AValueOf(A);
    const TSValue* b = AValueOf(B);
    return QString::compare(a ? a->GetCode() : QString(), b ? b->GetCode() : QString(), Qt::CaseSensitive) < 0;
  });
  OrderByDependency(AItems, [&](T* AItem, T* AOperand) {
    const TSValue* value = AValueOf(AItem);
    const TSValue* operand = AValueOf(AOperand);
    // Items without a value neither require others nor are required, so they are never held back.
    return value && operand && value->HasAsVariable(operand);
  });
}

}  // namespace

namespace {

// Negative, zero or positive as A is below, equal to or above B.
template <class T>
int Order(T A, T B) {
  // Comparing instead of subtracting avoids overflow for values far apart.
  return A < B ? -1 : B < A ? 1 : 0;
}

// The first key that differs decides.
int FirstOf(std::initializer_list<int> AOrders) {
  // The arguments are computed before the call, so a later key is evaluated even when an earlier
  // one decides; each must be valid to compute on its own.
  for (const int order : AOrders)
    if (order != 0) return order;
  return 0;
}

// Rows first; the row decides last across rows too, so that the orders stay transitive.
template <class F>
int CompareColumnsAcrossRows(TSObject* AItem1, TSObject* AItem2, F AAcross) {
  const auto* a = static_cast<TSColumnOption*>(AItem1);
  const auto* b = static_cast<TSColumnOption*>(AItem2);
  // Within one row the left position alone decides and AAcross is not consulted. Across rows
  // AAcross decides, and the row breaks its ties.
  if (a->TopPosition == b->TopPosition) return Order(a->LeftPosition, b->LeftPosition);
  return FirstOf({AAcross(*a, *b), Order(a->TopPosition, b->TopPosition)});
}

// The left edge is widened before adding, so the sum of two large 32-bit values cannot overflow.
qint64 GridRight(const TSColumnOption& AOption) { return qint64(AOption.ColumnGridLeft) + AOption.ColumnGridWidth; }

}  // namespace

int CompareColumnOptions(TSObject* AItem1, TSObject* AItem2) {
  // The identity test also settles two nulls as equal, so in the next line exactly one can be
  // null. That one goes last.
  if (AItem1 == AItem2) return 0;
  if (!AItem1 || !AItem2) return AItem1 ? -1 : 1;
  const auto* a = static_cast<TSColumnOption*>(AItem1);
  const auto* b = static_cast<TSColumnOption*>(AItem2);
  return FirstOf({Order(a->TopPosition, b->TopPosition), Order(a->LeftPosition, b->LeftPosition),
                  Order(a->GridLeft, b->GridLeft)});
}

int CompareColumnOptionsByGridBounds(TSObject* AItem1, TSObject* AItem2) {
  return CompareColumnsAcrossRows(AItem1, AItem2, [](const TSColumnOption& A, const TSColumnOption& B) {
    const auto right = [](const TSColumnOption& AOption) {
      // A right-aligned column is treated as reaching to the far edge. Of two columns starting at
      // 10, a right-aligned one of width 5 follows an ordinary one of width 50, since 60 is below
      // the limit. This matters just when the left edges are equal.
      return AOption.OptionFlags.Contains(TSOptionFlag::ofRightAligned) ? qint64(std::numeric_limits<qint32>::max())
                                                                         : GridRight(AOption);
    };
    return FirstOf({Order(A.ColumnGridLeft, B.ColumnGridLeft), Order(right(A), right(B))});
  });
}

int CompareColumnOptionsByGridRight(TSObject* AItem1, TSObject* AItem2) {
  // Unlike the order by grid bounds, this one takes the real right edge and gives right-aligned
  // columns no special place.
  return CompareColumnsAcrossRows(AItem1, AItem2, [](const TSColumnOption& A, const TSColumnOption& B) {
    return Order(GridRight(A), GridRight(B));
  });
}

int CompareColumnOptionsByGridLeft(TSObject* AItem1, TSObject* AItem2) {
  // Compares GridLeft, not the ColumnGridLeft on which the two preceding orders are built.
  return CompareColumnsAcrossRows(AItem1, AItem2, [](const TSColumnOption& A, const TSColumnOption& B) {
    return Order(A.GridLeft, B.GridLeft);
  });
}

int CompareSectionOptionsByLeftPosition(TSObject* AItem1, TSObject* AItem2) {
  return Order(static_cast<TSSectionObjectOption*>(AItem1)->LeftPosition,
               static_cast<TSSectionObjectOption*>(AItem2)->LeftPosition);
}

int CompareSeriesOptionsByPosition(TSObject* AItem1, TSObject* AItem2) {
  return Order(static_cast<TSSeriesOption*>(AItem1)->Position, static_cast<TSSeriesOption*>(AItem2)->Position);
}

void SortMeasuresByDependency(TSList& AMeasures) {
  // Measures that are not calculated go to the front in their given order. Calculated ones follow,
  // so what they read from the first group always stands before them.
  std::vector<TSObject*> result;
  std::vector<TSMeasure*> calculated;
  for (TSObject* item : AMeasures) {
    auto* measure = static_cast<TSMeasure*>(item);
    if (measure->GetKind() == TSMeasureKind::mkCalculated) calculated.push_back(measure);
    else result.push_back(item);
  }
  std::map<const TSMeasure*, std::unique_ptr<TSList>> required;
  for (TSMeasure* measure : calculated) {
    // The required measures are gathered once per calculated measure, so the pairwise test below
    // is a lookup. The map must be complete before the ordering starts, because that test
    // dereferences its entries.
    auto& list = required[measure] = std::make_unique<TSList>(false);
    measure->AddRequiredMeasures(*list);
  }
  OrderByDependency(calculated, [&](TSMeasure* AMeasure, TSMeasure* AOperand) {
    return required[AMeasure]->Contains(AOperand);
  });
  result.insert(result.end(), calculated.begin(), calculated.end());
  ReplaceItems(AMeasures, result);
}

void SortWarnings(TSList& AWarnings) {
  // The items are copied out first, because ReplaceItems empties the list before refilling it.
  std::vector<TSObject*> items(AWarnings.begin(), AWarnings.end());
  std::stable_sort(items.begin(), items.end(), [](TSObject* A, TSObject* B) {
    const auto* a = static_cast<TSWarning*>(A);
    const auto* b = static_cast<TSWarning*>(B);
    // The kind is the main key and the event id orders within it. The stable sort leaves warnings
    // with equal kind and id in the order they were raised in the list.
    if (a->EventKind != b->EventKind) return Ord(a->EventKind) < Ord(b->EventKind);
    return a->EventId < b->EventId;
  });
  ReplaceItems(AWarnings, items);
}

void SortCustomValues(TSList& ACustomValues) {
  std::vector<TSCustomValue*> items;
  for (TSObject* item : ACustomValues) items.push_back(static_cast<TSCustomValue*>(item));
  // A custom value is itself the value whose code and formula are compared, so the accessor
  // returns its argument.
  OrderValuesByDependency(items, [](const TSCustomValue* AValue) -> const TSValue* { return AValue; });
  ReplaceItems(ACustomValues, std::vector<TSObject*>(items.begin(), items.end()));
}

// Reorders the caller's vector in place by the value each parser carries, so a parser comes after
// those whose values its formula reads, unless they form a cycle.
void SortDataParsers(std::vector<TSDataParser*>& ADataParsers) {
  OrderValuesByDependency(ADataParsers, [](const TSDataParser* AParser) -> const TSValue* { return AParser->Value; });
}

TSLevel* FindLevel(const std::vector<TSLevel*>& ALevels, const TSLevelEntity* ALevelEntity) {
  // Levels are matched by the address of their entity; two levels on the same entity give the
  // first.
  for (TSLevel* level : ALevels)
    if (level->LevelEntity() == ALevelEntity) return level;
  return nullptr;
}

TSSortBuffer* FindSortBuffer(const std::vector<TSSortBuffer*>& ABuffers, const TSDisplay* ASortDisplay) {
  for (TSSortBuffer* buffer : ABuffers)
    if (buffer->SortDisplay == ASortDisplay) return buffer;
  return nullptr;
}

TSSortOption* FindSortOption(const TSList* AList, const TSDisplayColumn* ADisplayColumn) {
  // The option is found by its display column alone, so a list with two options for one column
  // yields just the first.
  return FindFirst<TSSortOption>(AList, [&](const TSSortOption& AOption) { return AOption.DisplayColumn == ADisplayColumn; });
}
