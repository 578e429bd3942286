// The shared routines of the query model.
#include "query/kernelroutines.h"

#include <vector>

#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "foundation/product.h"
#include "foundation/stringlist.h"
#include "foundation/textformat.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/grant.h"
#include "repository/playground.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/repositorykind.h"

// ---- what the datamart gives -------------------------------------------------------------

TSGrant* GetPlayGroundGrant(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart ? datamart->PlayGroundGrant : nullptr;
}

int GetDatamartBeginOfWeek(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart && datamart->Catalog ? datamart->Catalog->BeginOfWeek : 1;
}

bool IsDemoDatamart(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart && datamart->IsDemo;
}

TSGrant* GetFullRightsGrant(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart ? datamart->FullRightsGrant.get() : nullptr;
}

const TFormatSettings& GetDatamartFormatSettings(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart ? datamart->FormatSettings : UserFormatSettings();
}

// ---- finders -----------------------------------------------------------------------------

TSFact* FindFactByFamily(const TSList* AList, const TSFamily* AFamily) {
  if (!AList) return nullptr;
  for (TSObject* item : *AList)
    if (auto* fact = static_cast<TSFact*>(item); fact->Family == AFamily) return fact;
  return nullptr;
}

// ---- mappings ----------------------------------------------------------------------------

TSGridBandKind SectionKindToGridBandKind(TSSectionKind ASectionKind) {
  switch (ASectionKind) {
    case TSSectionKind::sckItem: return TSGridBandKind::gbkItem;
    case TSSectionKind::sckPrimary: return TSGridBandKind::gbkPrimary;
    case TSSectionKind::sckSecondary: return TSGridBandKind::gbkSecondary;
    case TSSectionKind::sckCompare:
    case TSSectionKind::sckSeasonCompare: return TSGridBandKind::gbkCompare;
  }
  return TSGridBandKind::gbkItem;
}

bool PeriodScaleToIntervalKind(TSPeriodScale APeriodScale, TSIntervalKind& AIntervalKind) {
  // psWeek .. ps12Months and ikWeek .. ik12Months share their ordinals.
  const int ordinal = Ord(APeriodScale);
  if (ordinal < Ord(TSPeriodScale::psWeek) || ordinal > Ord(TSPeriodScale::ps12Months)) return false;
  AIntervalKind = static_cast<TSIntervalKind>(ordinal);
  return true;
}

TSSeriesKinds GetSeriesKinds(TSChartKind AChartKind) {
  if (AChartKind == TSChartKind::ckPies) return TSSeriesKinds{TSSeriesKind::skData};
  TSSeriesKinds result;
  for (const TSSeriesKind kind : EnumValues<TSSeriesKind>()) result.Include(kind);
  return result;
}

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
  for (int i = std::max(AFirst, 0); i <= ALast && i < AList.Count(); ++i)
    if (const auto* object = dynamic_cast<const TSCaptionObject*>(AList[i])) parts << object->GetDescription();
  return parts.join(QStringLiteral(", "));
}

QString GetTimeDimensionsDescription(const TSList& AFacts) {
  TSSortedStringList descriptions;
  for (TSObject* item : AFacts)
    if (const TSDimension* dimension = static_cast<TSFact*>(item)->TimeDimension)
      descriptions.Add(dimension->GetDescription());
  QStringList parts;
  for (int i = 0; i < descriptions.Count(); ++i) parts << descriptions.Strings(i);
  return parts.join(QStringLiteral(", "));
}

TSFilterStates GetFilterStates(const TSList& AFilters) {
  TSFilterStates result;
  for (TSObject* item : AFilters)
    result.Include(static_cast<TSFilter*>(item)->Active ? TSFilterState::fsActive : TSFilterState::fsInactive);
  return result;
}

namespace {

// The text of a filter's comparison, with one placeholder per bound.
QString FilterOperatorText(TSFilterOperator AOperator) {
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
  if (!text.contains(u'%')) return text;
  return FormatTemplate(text, ABounds).value_or(text);
}

}  // namespace

void UpdateFilterDescription(TSFilter& AFilter) {
  AFilter.Descriptions.Clear();
  AFilter.ExtendedDescription.clear();
  const TSValueTable* table = AFilter.ValueTable.get();
  const int keyCount = table ? table->KeyValues.Count() : 0;
  const int itemCount = AFilter.GetItemCount();
  // An item's key texts, one blank between them.
  const auto itemText = [&](int AItem) {
    QStringList keys;
    for (int v = 0; v < keyCount; ++v) keys << AFilter.AsText(v, AItem);
    return keys.join(u' ');
  };
  const auto firstKeyText = [&](int AItem) {
    return AItem < itemCount && keyCount > 0 ? AFilter.AsText(0, AItem) : QString();
  };
  const QString unit = AFilter.UnitOfMeasurement ? AFilter.UnitOfMeasurement->GetDescription() + u' ' : QString();
  const TSFilterOperator filterOperator = AFilter.FilterOperator;
  if (IsRangeOperator(filterOperator)) {
    AFilter.Descriptions.Add(FormatFilterOperator(filterOperator, {unit + firstKeyText(0), unit + firstKeyText(1)}));
  } else {
    for (int i = 0; i < itemCount; ++i) {
      QString line = itemText(i);
      if (i == 0) line = FormatFilterOperator(filterOperator, {unit + line});
      if (!line.isEmpty()) AFilter.Descriptions.Add(line);
    }
  }
  QStringList lines;
  for (int i = 0; i < AFilter.Descriptions.Count(); ++i) lines << AFilter.Descriptions.Strings(i);
  AFilter.SetDescription(lines.join(QString(UserFormatSettings().ListSeparator) + u' '));
  if (AFilter.LevelEntity) AFilter.ExtendedDescription = QStringLiteral(", applicato a ") + AFilter.LevelEntity->GetDescription();
  if (AFilter.AllowNulls) AFilter.ExtendedDescription += QStringLiteral(", NULL ammessi");
}

void NotifyMissingObject(const QString& ACode, TSRepositoryObjectKind AKind) {
  const QString caption = GetRepositoryObjectKindCaption(AKind);
  const bool container =
      AKind == TSRepositoryObjectKind::rokDatamart || AKind == TSRepositoryObjectKind::rokDatawarehouse;
  if (container && ACode.isEmpty()) NotifyEvent(9456, {caption});
  else NotifyEvent(9455, {caption, ACode});
}

// ---- periods -----------------------------------------------------------------------------

TSPeriod* FindBestFittingPeriod(const TSList& APeriods, const TSPeriod* APeriodA, const TSPeriod* APeriodB,
                                TDateTime ABeginDate, TDateTime AEndDate) {
  TSPeriod* result = nullptr;
  for (TSObject* item : APeriods) {
    auto* period = static_cast<TSPeriod*>(item);
    if (!APeriodA || !APeriodB || !APeriodA->Includes(period, false) || !APeriodB->Includes(period, false)) continue;
    const int beginMonth = period->GetBeginMonth();
    const int beginOfWeek = period->GetBeginOfWeek();
    if (DateOf(FirstDateOfPeriod(ABeginDate, period->PeriodScale, beginMonth, beginOfWeek)) != DateOf(ABeginDate))
      continue;
    if (DateOf(LastDateOfPeriod(AEndDate, period->PeriodScale, beginMonth, beginOfWeek)) != DateOf(AEndDate)) continue;
    if (!result || period->GetDayCount() > result->GetDayCount()) result = period;
  }
  return result;
}

TDateTime WeekOfPeriodDate(TDateTime ADate, TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek, bool AFirst) {
  if (AFirst) {
    const TDateTime first = FirstDateOfPeriod(ADate, AScale, ABeginMonth, ABeginOfWeek);
    if (AScale == TSPeriodScale::psDay || AScale == TSPeriodScale::psWeek) return first;
    const TDateTime week = FirstDateOfPeriod(first, TSPeriodScale::psWeek, ABeginMonth, ABeginOfWeek);
    return first - week < 4 ? week : week + 7;
  }
  const TDateTime last = LastDateOfPeriod(ADate, AScale, ABeginMonth, ABeginOfWeek);
  if (AScale == TSPeriodScale::psDay || AScale == TSPeriodScale::psWeek) return last;
  const TDateTime week = LastDateOfPeriod(last, TSPeriodScale::psWeek, ABeginMonth, ABeginOfWeek);
  return week - last < 4 ? week : week - 7;
}

// ---- orders ------------------------------------------------------------------------------

int CompareFactsByFamilyId(TSObject* AItem1, TSObject* AItem2) {
  const TSFamily* family1 = static_cast<TSFact*>(AItem1)->Family;
  const TSFamily* family2 = static_cast<TSFact*>(AItem2)->Family;
  return (family1 ? family1->FamilyId : 0) - (family2 ? family2->FamilyId : 0);
}

void SortMeasuresByDependency(TSList& AMeasures) {
  const int count = AMeasures.Count();
  std::vector<TSObject*> result;
  result.reserve(std::size_t(count));
  std::vector<TSMeasure*> calculated;
  for (TSObject* item : AMeasures) {
    auto* measure = static_cast<TSMeasure*>(item);
    if (measure->GetKind() == TSMeasureKind::mkCalculated) calculated.push_back(measure);
    else result.push_back(item);
  }
  // Repeatedly place the first calculated measure (in list order) whose requirements among
  // the calculated ones are all placed.
  std::vector<bool> placed(calculated.size(), false);
  std::vector<TSList> required(calculated.size());
  for (std::size_t i = 0; i < calculated.size(); ++i) {
    required[i].SetOwnsObjects(false);
    calculated[i]->AddRequiredMeasures(required[i]);
  }
  std::size_t left = calculated.size();
  while (left > 0) {
    std::size_t next = calculated.size();
    for (std::size_t i = 0; i < calculated.size() && next == calculated.size(); ++i) {
      if (placed[i]) continue;
      bool ready = true;
      for (std::size_t j = 0; j < calculated.size() && ready; ++j)
        if (j != i && !placed[j] && required[i].Contains(calculated[j])) ready = false;
      if (ready) next = i;
    }
    // Only a cycle leaves nothing ready: its first member goes next.
    if (next == calculated.size())
      for (std::size_t i = 0; i < calculated.size(); ++i)
        if (!placed[i]) {
          next = i;
          break;
        }
    placed[next] = true;
    result.push_back(calculated[next]);
    --left;
  }
  const bool owns = AMeasures.OwnsObjects();
  AMeasures.SetOwnsObjects(false);
  AMeasures.Clear();
  for (TSObject* item : result) AMeasures.Add(item);
  AMeasures.SetOwnsObjects(owns);
}
