// Opening facts, themes and templates, and reading the data ranges of facts.
#include "query/kernelobjectmodel.h"

#include <exception>

#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/sqlengine.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/systemtable.h"
#include "repository/table.h"
#include "repository/tabletree.h"
#include "repository/theme.h"

namespace {

// Opens facts, themes and templates by filling a new kernel and opening it, and refreshes the date
// ranges of historical facts from the database. Opening works from the bottom up: a template opens
// its theme, a theme opens its facts, and each kernel is derived from the ones below. For ranges,
// the facts are read first and a theme then combines theirs. The drfUpdated flag links the two
// steps: ranges that carry it are not read again, and storing a changed fact range removes it from
// the themes that list the fact.
class TSQueryKernelObjectModel : public TSKernelObjectModel {
 public:
  bool OpenKernelObject(TSKernelObject& AKernelObject) override {
    switch (AKernelObject.RepositoryObjectKind()) {
      case TSRepositoryObjectKind::rokFact: return OpenFact(static_cast<TSFact&>(AKernelObject));
      case TSRepositoryObjectKind::rokTheme: return OpenTheme(static_cast<TSTheme&>(AKernelObject));
      case TSRepositoryObjectKind::rokTemplate: return OpenTemplate(static_cast<TSTemplate&>(AKernelObject));
      default: return false;
    }
  }
  bool UpdateDataRange(TSKernelObject& AKernelObject) override { return UpdateKernelObjectDataRange(AKernelObject); }
  void RemoveDatamartObject(TSKernelObject& AKernelObject, TSRepositoryObject* ADatamartObject) override {
    const TSQuery* query = AKernelObject.GetQuery();
    // Only response sheets are told of the removed object, so without a query or a response there
    // is nothing to do.
    if (!query || !query->Response) return;
    for (TSObject* sheet : query->Response->ResponseSheets)
      static_cast<TSResponseSheet*>(sheet)->RemoveDatamartObject(ADatamartObject);
  }
};

TSKernel& CreateKernel(TSKernelObject& AKernelObject) {
  auto kernel = std::make_unique<TSKernel>(&AKernelObject);
  // Taken before the move: the unique_ptr changes hands but the kernel stays at the same address,
  // so the reference remains valid. The owner keeps the kernel even when the opening later fails.
  TSKernel& result = *kernel;
  AKernelObject.SetKernel(std::move(kernel));
  return result;
}

double FieldWeight(const TSField* AField) {
  // A missing field or table weighs 0.0, so callers need no null test of their own.
  const TSTable* table = AField ? AField->GetTable() : nullptr;
  return table ? table->GetWeight() : 0.0;
}

// Every measure a calculated measure is computed from is in AMeasures (and there is one).
bool HasOperandsIn(const TSMeasure& AMeasure, const TSList& AMeasures, bool AAllowNone) {
  // CalcParams is used without a test, so call this only for a measure whose GetCalculated is
  // true.
  const TSList& operands = AMeasure.CalcParams->Measures;
  // The caller decides about a formula that uses no measure: OpenFact refuses it and OpenTheme
  // accepts it.
  if (operands.IsEmpty()) return AAllowNone;
  for (TSObject* operand : operands)
    if (!AMeasures.Contains(operand)) return false;
  return true;
}

bool IsHistoricalExpression(const TSMeasure& AMeasure) {
  // As with HasOperandsIn, the measure must be a calculated one, because CalcParams is not tested.
  return AMeasure.CalcParams->ExpressionFlags.Contains(TSExpressionFlag::efHistorical);
}

void KeepCommon(TSList& AList, const TSList& AOther) {
  // Intersects in place and keeps the order of AList; running backwards keeps deletions from
  // shifting items not yet visited.
  for (int i = AList.Count() - 1; i >= 0; --i)
    if (!AOther.Contains(AList[i])) AList.Delete(i);
}

}  // namespace

void InstallKernelObjectModel() {
  // Static, so the pointer handed over stays valid after this function returns.
  static TSQueryKernelObjectModel model;
  SetKernelObjectModel(&model);
}

// ---- facts -------------------------------------------------------------------------------

bool OpenFact(TSFact& AFact) {
  // Each opening starts from a new kernel with empty lists, so nothing from an earlier opening
  // mixes in.
  TSKernel& kernel = CreateKernel(AFact);
  try {
    TSTableTreeParams& params = AFact.AcquireTableTreeParams();
    if (AFact.Family)
      for (TSObject* table : AFact.Family->Tables) {
        auto tree = std::make_unique<TSMeasureTableTree>(static_cast<TSTable*>(table));
        // Family and time dimension are set before the loop below calls Prepare on the tree.
        tree->Family = AFact.Family;
        tree->TimeDimension = AFact.TimeDimension;
        params.TableTrees.Add(tree.release());
      }
    // Backwards: on equal counts and weights the later table's tree and field stay.
    for (int i = params.TableTrees.Count() - 1; i >= 0; --i) {
      auto* tree = static_cast<TSMeasureTableTree*>(params.TableTrees[i]);
      // A tree that cannot be prepared is dropped before it can supply a field or become the
      // chosen tree.
      if (!tree->Prepare()) {
        params.TableTrees.Delete(i);
        continue;
      }
      // Keeps the time field of the lightest table. With weights 10, 5 and 5 the third is visited
      // first and stays, since the second is not lighter and the first is heavier.
      if (tree->TimeDimensionField &&
          (!params.TimeDimensionField || FieldWeight(params.TimeDimensionField) > FieldWeight(tree->TimeDimensionField)))
        params.TimeDimensionField = tree->TimeDimensionField;
      // Chosen by the number of knots, apart from the time field, so the two may come from
      // different tables. With 4, 6 and 6 knots the third tree stays.
      if (!params.TableTree || tree->Knots.Count() > params.TableTree->Knots.Count()) params.TableTree = tree;
    }
    kernel.Facts.Add(&AFact);
    // If no tree was prepared, the kernel gets no dimensions or periods from knots; the fact's
    // time dimension can still enter when the kernel opens.
    if (params.TableTree)
      for (TSObject* item : params.TableTree->Knots) {
        TSEntity* entity = static_cast<TSKnot*>(item)->Entity;
        if (!entity) continue;
        if (entity->EntityKind() == TSEntityKind::ekDimension) kernel.Dimensions.AddUnique(entity);
        else if (entity->EntityKind() == TSEntityKind::ekPeriod) kernel.Periods.AddUnique(entity);
      }
    // One pass over the list is enough only if operands precede the formulas that use them: a
    // calculated measure is tested against what has been added so far and is not looked at again.
    if (const TSLibrary* library = AFact.GetLibrary())
      for (TSObject* item : library->SortedMeasures) {
        const auto* measure = static_cast<TSMeasure*>(item);
        if (measure->GetCalculated()) {
          // A historical formula needs a historical fact, and a formula without operands belongs
          // to no particular fact, so it is refused here.
          if (HasOperandsIn(*measure, kernel.Measures, false) && (AFact.Historical || !IsHistoricalExpression(*measure)))
            kernel.Measures.Add(item);
        } else if (measure->Family == AFact.Family) {
          kernel.Measures.Add(item);
        }
      }
    return kernel.Open();
  } catch (const std::exception&) {
    // Gives back the table trees acquired above, so a fact that failed halfway does not keep them.
    AFact.ReleaseTableTreeParams();
    return false;
  }
}

// ---- themes ------------------------------------------------------------------------------

bool OpenTheme(TSTheme& ATheme) {
  TSKernel& kernel = CreateKernel(ATheme);
  const TSLibrary* library = ATheme.GetLibrary();
  // Reports the theme before giving up. The exception path at the end returns false without this
  // message.
  const auto failed = [&ATheme] {
    NotifyEvent(9031, {ATheme.GetDescription()});
    return false;
  };
  try {
    // A working copy: facts pulled in for measures are added here and leave the theme's own list
    // as it was.
    TSList facts(false);
    TSList timeDimensions(false);
    for (TSObject* item : ATheme.Facts) {
      facts.Add(item);
      if (TSDimension* dimension = static_cast<TSFact*>(item)->TimeDimension) timeDimensions.AddUnique(dimension);
    }
    // Facts that the theme's measures need.
    if (library)
      for (TSObject* item : ATheme.Measures) {
        const TSFamily* family = static_cast<TSMeasure*>(item)->Family;
        if (!family) continue;
        for (TSObject* candidate : library->Facts) {
          const auto* fact = static_cast<TSFact*>(candidate);
          // The fact must be of the measure's family and have either no time dimension or one the
          // theme's own facts already use. The first match ends the search, so the order of the
          // library's facts decides.
          if (fact->Family != family || (fact->TimeDimension && !timeDimensions.Contains(fact->TimeDimension)))
            continue;
          facts.AddUnique(candidate);
          break;
        }
      }
    // All facts must be open before their kernels are combined; a single failure fails the theme.
    for (TSObject* item : facts)
      if (!static_cast<TSFact*>(item)->Open()) return failed();

    bool firstInternal = false;
    bool anyHistorical = false;
    for (int i = 0; i < facts.Count(); ++i) {
      auto* fact = static_cast<TSFact*>(facts[i]);
      const TSKernel& factKernel = *fact->GetKernel();
      kernel.Facts.Add(fact);
      const bool internal = fact->States.Contains(TSObjectState::osInternal);
      // The first fact supplies the starting lists, since intersecting with an empty list would
      // leave nothing.
      if (i == 0) {
        kernel.Dimensions.Assign(&factKernel.Dimensions);
        kernel.Measures.Assign(&factKernel.Measures);
        firstInternal = internal;
      } else {
        // An internal fact narrows the common dimensions only if the first fact is internal too.
        // With a regular fact first, a later internal one leaves Dimensions alone; measures are
        // merged in either case.
        if (!internal || firstInternal) KeepCommon(kernel.Dimensions, factKernel.Dimensions);
        for (TSObject* measure : factKernel.Measures) kernel.Measures.AddUnique(measure);
      }
      if (fact->Historical) {
        // Only historical facts take part, and the first of them supplies the starting list, so a
        // fact without history cannot empty the common periods.
        if (!anyHistorical) kernel.Periods.Assign(&factKernel.Periods);
        else KeepCommon(kernel.Periods, factKernel.Periods);
        anyHistorical = true;
      }
    }
    // Must run while Dimensions still holds only the common ones: the next loop adds every fact's
    // dimensions, after which an internal fact with any dimension would intersect and its measures
    // would not be marked as extended.
    for (TSObject* item : facts) {
      const auto* fact = static_cast<TSFact*>(item);
      if (fact->States.Contains(TSObjectState::osInternal) && !fact->GetKernel()->Dimensions.Intersects(&kernel.Dimensions))
        for (TSObject* measure : fact->GetKernel()->Measures) kernel.ExtendedMeasures->AddUnique(measure);
    }
    for (TSObject* item : facts) {
      const TSKernel& factKernel = *static_cast<TSFact*>(item)->GetKernel();
      for (TSObject* dimension : factKernel.Dimensions)
        if (!kernel.Dimensions.Contains(dimension)) {
          // Added to both lists, as Includes expects. Facts with dimensions {A, B} and {B, C}
          // share B, so Dimensions becomes B, A, C and the extended list A, C.
          kernel.Dimensions.Add(dimension);
          kernel.ExtendedDimensions->Add(dimension);
        }
      // Periods of facts without history come in here as well, as extended ones unless they are
      // already common.
      for (TSObject* period : factKernel.Periods)
        if (!kernel.Periods.Contains(period)) {
          kernel.Periods.Add(period);
          kernel.ExtendedPeriods->Add(period);
        }
    }
    // Exclusive measures whose level the theme does not offer.
    for (int i = kernel.Measures.Count() - 1; i >= 0; --i) {
      const auto* measure = static_cast<TSMeasure*>(kernel.Measures[i]);
      // Checked after the extended entities were added, so a level usable only in extended mode
      // still keeps its measure. Levels of other entity kinds are not checked.
      const TSLevelEntity* level = measure->ExclusiveParams ? measure->ExclusiveParams->LevelEntity : nullptr;
      if (!level) continue;
      const bool missing = (level->EntityKind() == TSEntityKind::ekDimension && !kernel.Dimensions.Contains(level)) ||
                           (level->EntityKind() == TSEntityKind::ekPeriod && !kernel.Periods.Contains(level));
      if (missing) kernel.Measures.Delete(i);
    }
    // Calculated measures over the measures of several facts. A historical formula needs a
    // historical kernel: the theme keeps a range and one of its facts is historical (the
    // kernel's own history is known only once it opens).
    const bool historical = ATheme.GetDataRangeKind() != TSDataRangeKind::drkNone && anyHistorical;
    if (library)
      for (TSObject* item : library->SortedMeasures) {
        const auto* measure = static_cast<TSMeasure*>(item);
        if (!measure->GetCalculated() || kernel.Measures.Contains(item)) continue;
        // Measures added earlier in this pass count as operands, so a formula built on another
        // formula is found if it comes later in the list. Formulas without operands, refused by
        // the facts, are accepted here.
        if (HasOperandsIn(*measure, kernel.Measures, true) && (historical || !IsHistoricalExpression(*measure)))
          kernel.Measures.Add(item);
      }
    // Only now are the user's rights applied, so the lists above were combined from the facts'
    // unfiltered ones.
    if (!kernel.Open()) return failed();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- templates ---------------------------------------------------------------------------

bool OpenTemplate(TSTemplate& ATemplate) {
  // The theme must be open before the template's kernel is created, because the kernel's
  // constructor takes the extended lists from the theme's kernel.
  if (!ATemplate.Theme || !ATemplate.Theme->Open()) return false;
  const TSKernel& themeKernel = *ATemplate.Theme->GetKernel();
  TSKernel& kernel = CreateKernel(ATemplate);
  try {
    // The template's own lists stay as stored: the kernel takes what the theme offers of them.
    const auto narrow = [](TSRepositoryList& AList, const TSList& AOffered, TSList& AResult) {
      // With everything assigned, the stored items are not consulted and the theme's list is taken
      // whole, in its order. Otherwise the template's order is kept and objects the theme does not
      // offer drop out.
      if (AList.States().Contains(TSListState::lsAllAssigned)) {
        AResult.Assign(&AOffered);
        return;
      }
      for (TSObject* item : AList)
        if (AOffered.Contains(item)) AResult.Add(item);
    };
    narrow(ATemplate.Dimensions, themeKernel.Dimensions, kernel.Dimensions);
    narrow(ATemplate.Measures, themeKernel.Measures, kernel.Measures);
    // The facts also bring their time dimensions: opening the kernel adds these to Dimensions even
    // where the template's own list leaves them out, subject to the user's rights.
    for (TSObject* fact : themeKernel.Facts) kernel.Facts.Add(fact);
    // Periods are not narrowed: the template gets all those of its theme.
    kernel.Periods.Assign(&themeKernel.Periods);
    if (!kernel.Open()) {
      NotifyEvent(9032, {ATemplate.GetDescription()});
      return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- data ranges -------------------------------------------------------------------------

namespace {

// Every theme of the library that lists the fact reads its range again.
void InvalidateThemes(const TSLibrary* ALibrary, const TSFact* AFact) {
  if (!ALibrary) return;
  for (TSObject* item : ALibrary->Themes) {
    auto* theme = static_cast<TSTheme*>(item);
    // Only the flag is removed, and the theme combines its ranges when next updated. A theme
    // without a range has nothing to mark.
    if (theme->Facts.Contains(AFact) && theme->GetDataRange())
      theme->GetDataRange()->Flags.Exclude(TSDataRangeFlag::drfUpdated);
  }
}

// Bundles what one refresh needs and borrows the engine and the library, so it must not outlive
// the call that creates it. Each method clears the fact's range before storing a new one, and
// returns true only when Store reports a change.
struct TSRangeReader {
  TSDatabaseEngine& Engine;
  const TSLibrary* Library;
  int BeginOfWeek;

  // Stores a range; on a change the themes of the fact read theirs again.
  bool Store(TSFact& AFact, TDateTime ABegin, TDateTime AEnd) const {
    TSDataRange& range = *AFact.AcquireDataRange();
    // When Update returns false, the themes keep their flags and combine nothing again.
    if (!range.Update(ABegin, AEnd)) return false;
    InvalidateThemes(Library, &AFact);
    return true;
  }

  bool Automatic(TSFact& AFact) const {
    AFact.AcquireDataRange()->Clear();
    const TSPeriod* period = AFact.TimeDimension ? AFact.TimeDimension->GetPeriod() : nullptr;
    const QString select = AFact.GetAutomaticDataRangeSelectCommand();
    TDateTime begin = NullDateTime, end = NullDateTime;
    // The tests run from left to right, so the database is asked only when there is both a period
    // and a command.
    if (!period || select.isEmpty() ||
        !Engine.GetRangeDateTimes(select, period->GetDataType(), period->DataMask, period->GetBeginMonth(), begin, end))
      return false;
    // The begin is rounded twice, to its period and then to the month; the end only to its period.
    // For weeks starting on Monday, 15 January 2025 goes to the 13th and then to 1 January, while
    // an end of 12 March 2025 goes to Sunday the 16th.
    begin = FirstDateOfPeriod(FirstDateOfPeriod(begin, period->PeriodScale, period->GetBeginMonth(), BeginOfWeek),
                              TSPeriodScale::psMonth, 1, BeginOfWeek);
    end = LastDateOfPeriod(end, period->PeriodScale, period->GetBeginMonth(), BeginOfWeek);
    return Store(AFact, begin, end);
  }

  bool SQLCommand(TSFact& AFact) const {
    AFact.AcquireDataRange()->Clear();
    const QString select = AFact.DataRangeSQLQuery ? AFact.DataRangeSQLQuery->SQLCommand : QString();
    bool stored = false;
    // Only the first record counts, with the begin in column 0 and the end in column 1. No record,
    // or a null in either column, stores nothing; the dates are taken without the rounding that
    // Automatic does.
    if (!select.isEmpty() && Engine.ExecSelect(select, false) && !Engine.Eof) {
      bool beginNull = false, endNull = false;
      const TDateTime begin = Engine.GetDateTime(0, beginNull);
      const TDateTime end = Engine.GetDateTime(1, endNull);
      if (!beginNull && !endNull) stored = Store(AFact, begin, end);
    }
    Engine.CloseSelect();
    return stored;
  }
};

}  // namespace

namespace {

// Declared ahead because UpdateKernelObjectDataRange calls it before its definition further down.
bool UpdateFactDataRanges(TSKernelObject& AKernelObject);

// A theme's range spans its own historical facts' ranges (facts pulled in by its measures
// take no part): their overlap for drkMinimumRange, their union otherwise.
void UpdateThemeDataRange(TSTheme& ATheme) {
  TSDataRange& range = *ATheme.AcquireDataRange();
  if (range.Flags.Contains(TSDataRangeFlag::drfUpdated)) return;
  range.Clear();
  const bool minimum = ATheme.GetDataRangeKind() == TSDataRangeKind::drkMinimumRange;
  // Each start value gives way to the first range compared with it. For January to June and March
  // to December, the overlap is March to June and the union January to December.
  TDateTime begin = minimum ? NullDateTime : MaxDateTime;
  TDateTime end = minimum ? MaxDateTime : NullDateTime;
  int ranges = 0;
  for (TSObject* item : ATheme.Facts) {
    const auto* fact = static_cast<TSFact*>(item);
    const TSDataRange* factRange = fact->GetDataRange();
    // A fact without history or without a range is left out, so it cannot pull the result towards
    // empty dates.
    if (!fact->Historical || !factRange) continue;
    ++ranges;
    if (minimum) {
      begin = std::max(begin, factRange->BeginDate);
      end = std::min(end, factRange->EndDate);
    } else {
      begin = std::min(begin, factRange->BeginDate);
      end = std::max(end, factRange->EndDate);
    }
  }
  // No historical fact: no dates rather than the start values of the search.
  if (ranges == 0) begin = end = NullDateTime;
  range.Update(begin, end);
}

}  // namespace

bool UpdateKernelObjectDataRange(TSKernelObject& AKernelObject) {
  // Facts go first because the theme reads their dates. The result is also true when no fact
  // needed reading, so a theme whose flag was removed is still combined; on false its range is
  // left as it is.
  const bool result = UpdateFactDataRanges(AKernelObject);
  if (result && AKernelObject.RepositoryObjectKind() == TSRepositoryObjectKind::rokTheme)
    UpdateThemeDataRange(static_cast<TSTheme&>(AKernelObject));
  return result;
}

namespace {

bool UpdateFactDataRanges(TSKernelObject& AKernelObject) {
  const TSKernel* kernel = AKernelObject.GetKernel();
  TSDatamart* datamart = AKernelObject.GetDatamart();
  // Returns without a message when there is nothing to read from: a packaged object, no kernel, or
  // no open database.
  if (AKernelObject.GetIsPackaged() || !kernel || !datamart || !datamart->Database || !datamart->Database->Opened())
    return false;
  TSDatabaseEngine* engine = datamart->Database->DatabaseEngine();
  if (!engine) return false;

  using D = TSDataRangeDetectionKind;
  TSList candidates(false);
  bool systemTable = false;
  for (TSObject* item : kernel->Facts) {
    auto* fact = static_cast<TSFact*>(item);
    // AcquireDataRange is called for every historical fact here, and the loops below rely on it
    // when they use GetDataRange without a null test.
    if (!fact->Historical || fact->AcquireDataRange()->Flags.Contains(TSDataRangeFlag::drfUpdated)) continue;
    candidates.AddUnique(fact);
    systemTable = systemTable || fact->DataRangeDetectionKind == D::drdkSystemTable;
  }
  // One read of the system table refreshes every fact that takes its dates from it.
  if (systemTable)
    for (TSObject* item : kernel->Facts) {
      auto* fact = static_cast<TSFact*>(item);
      if (fact->Historical && fact->DataRangeDetectionKind == D::drdkSystemTable && !candidates.Contains(fact)) {
        // Without this the fact would look up to date below: if the table no longer lists it, it
        // would miss the fallback to automatic detection.
        fact->AcquireDataRange()->Flags.Exclude(TSDataRangeFlag::drfUpdated);
        candidates.Add(fact);
      }
    }
  if (candidates.IsEmpty()) return true;

  NotifyStatus(6352, {AKernelObject.GetDescription()});
  const TSRangeReader reader{*engine, AKernelObject.GetLibrary(), GetDatamartBeginOfWeek(&AKernelObject)};
  // Null if that slot holds no system table; the table is then not read, and its facts go on to
  // the fallback.
  auto* table = dynamic_cast<TSSystemTable*>(datamart->SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokDataRangesSystemTable))]);
  bool result = false;
  bool systemTableRead = false;
  for (TSObject* item : candidates) {
    auto* fact = static_cast<TSFact*>(item);
    // An earlier turn may have served this fact already, since one read of the system table stores
    // the dates of several.
    if (fact->GetDataRange()->Flags.Contains(TSDataRangeFlag::drfUpdated)) continue;
    switch (fact->DataRangeDetectionKind) {
      case D::drdkAutomatic:
        // The read stands left of the || on purpose: the other way round, one success would skip
        // the reads of all later facts.
        result = reader.Automatic(*fact) || result;
        break;
      case D::drdkSQLCommand:
        result = reader.SQLCommand(*fact) || result;
        break;
      case D::drdkSystemTable: {
        if (systemTableRead) break;
        // Set before the attempt, so a failed read is not repeated for each further fact of this
        // kind.
        systemTableRead = true;
        QString select;
        if (!table || !table->GetSelectCommand(select)) break;
        if (engine->ExecSelect(select, false))
          for (; !engine->Eof; engine->NextRecord()) {
            bool isNull = false;
            // Trimmed so that padding blanks in the column do not prevent the code from being
            // found.
            const QString code = engine->GetString(0, isNull).trimmed();
            auto* listed = static_cast<TSFact*>(reader.Library ? const_cast<TSLibrary*>(reader.Library)->Facts.FindByCode(code) : nullptr);
            // The table may list facts that are unknown here or not being refreshed; their rows
            // are passed over.
            if (!listed || !candidates.Contains(listed)) continue;
            bool beginNull = false, endNull = false;
            const TDateTime begin = engine->GetDateTime(1, beginNull);
            const TDateTime end = engine->GetDateTime(2, endNull);
            // Cleared even if the row has a null date, which leaves the fact to the fallback
            // below. If a fact has several rows, the last one decides.
            listed->AcquireDataRange()->Clear();
            if (!beginNull && !endNull) result = reader.Store(*listed, begin, end) || result;
          }
        engine->CloseSelect();
        break;
      }
    }
  }
  // The facts still without dates: a notice each, then the automatic detection.
  for (TSObject* item : candidates) {
    auto* fact = static_cast<TSFact*>(item);
    if (fact->GetDataRange()->Flags.Contains(TSDataRangeFlag::drfUpdated)) continue;
    switch (fact->DataRangeDetectionKind) {
      case D::drdkAutomatic:
        // Automatic detection was already tried in the loop above, so this case only reports and
        // does not repeat the read.
        NotifyEvent(8110, {fact->GetCode(), fact->GetAutomaticDataRangeSelectCommand()});
        break;
      case D::drdkSQLCommand:
        NotifyEvent(8110, {fact->GetCode(), fact->DataRangeSQLQuery ? fact->DataRangeSQLQuery->SQLCommand : QString()});
        // A fallback that stores dates turns the overall result to true, although the fact's own
        // command gave none.
        result = reader.Automatic(*fact) || result;
        break;
      case D::drdkSystemTable:
        NotifyEvent(8111, {fact->GetCode(), table ? table->DBMSTableName : QString()});
        result = reader.Automatic(*fact) || result;
        break;
    }
  }
  // True as soon as one fact got a new range; facts that still have no dates do not turn it to
  // false.
  return result;
}

}  // namespace
