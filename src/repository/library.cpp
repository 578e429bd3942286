// The library of a datamart's dimensional model: its lists and their file form, the parent
// and higher entities of levels, and the resolution of formula tags.
#include "repository/library.h"
#include "repository/repositoryhelpers.h"

#include <algorithm>

#include "foundation/periodcalendar.h"
#include "foundation/tagfile.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/entityparser.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/hookday.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/repositorykind.h"
#include "repository/theme.h"

// Holds the lists of a datamart's dimensional objects, reads and writes them as typed children of
// a tag file, and derives relations between them. UpdateDimensionParentAndHigherEntities rebuilds
// the parent and higher entities of dimensions from the keys of the catalog's dimension tables,
// and those of periods from their scales. Formulas are resolved against the same lists:
// UpdateExpressionEntities cuts the bracketed tags out of an expression and has
// ParseExpressionMeasureTag split each one. The objects must therefore be in their lists before
// relations are updated or formulas resolved.
TSLibrary::TSLibrary(TSObject* AOwner) : TSDatamartObject(AOwner) { States.Include(TSObjectState::osStructural); }

// Clearing here frees the objects in the order Clear sets, not in the order in which the list
// members would be destroyed.
TSLibrary::~TSLibrary() { TSLibrary::Clear(); }

// Returns nullptr for a kind the library keeps no list of, which ReadPropertyFromFile uses to
// refuse such a tag.
TSRepositoryList* TSLibrary::ListOfKind(TSRepositoryObjectKind AKind) {
  using K = TSRepositoryObjectKind;
  switch (AKind) {
    case K::rokAttribute: return &Attributes;
    case K::rokCalendar: return &Calendars;
    case K::rokDimension: return &Dimensions;
    case K::rokFact: return &Facts;
    case K::rokFamily: return &Families;
    case K::rokHookDay: return &HookDays;
    case K::rokMeasurement: return &Measurements;
    case K::rokMeasure: return &Measures;
    case K::rokPeriod: return &Periods;
    case K::rokTheme: return &Themes;
    default: return nullptr;
  }
}

TSRepositoryObject* TSLibrary::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  // Each constructor places the new object in its list, which owns it.
  using K = TSRepositoryObjectKind;
  switch (ARepositoryObjectKind) {
    case K::rokAttribute: return new TSAttribute(this);
    case K::rokCalendar: return new TSCalendar(this);
    case K::rokDimension: return new TSDimension(this);
    case K::rokFact: return new TSFact(this);
    case K::rokFamily: return new TSFamily(this);
    case K::rokHookDay: return new TSHookDay(this);
    case K::rokMeasure: return new TSMeasure(this);
    case K::rokMeasurement: return new TSMeasurement(this);
    case K::rokPeriod: return new TSPeriod(this);
    case K::rokTheme: return new TSTheme(this);
    default: return nullptr;
  }
}

void TSLibrary::Clear() {
  inherited::Clear();
  // Users before the objects they refer to; freed dimensions leave TimeDimensions themselves.
  for (TSRepositoryList* list : {&HookDays, &Themes, &Facts, &Attributes, &Measures, &Dimensions, &Measurements,
                                 &Periods, &Calendars, &Families})
    list->Clear();
  SortedMeasures.Clear();
  TimeDimensions.Clear();
}

// False means the tag was not taken: it names no object kind, or a kind without a list here.
bool TSLibrary::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (!IsRepositoryObjectFileTag(AFileTag)) return false;
  const TSRepositoryObjectKind kind = FileTagToRepositoryObjectKind(AFileTag);
  if (!ListOfKind(kind)) return false;
  // Facts, themes and hook days come from the factory of the library that holds their class.
  TSRepositoryObject* child = GetSingletonChild(kind);
  if (!child) child = CreateRepositoryObject(kind, this);
  if (!child) return false;
  // The object is already in its list when its contents are read, so it can be found by what is
  // read within it.
  ATagFile.NextTagFileObject(*child);
  return true;
}

void TSLibrary::WriteChildrenToFile(TSTagFile& ATagFile) const {
  // Parents are written before their children, so that reading finds them.
  TSList sorted(false);
  // The sort works on a copy, so the order of Dimensions itself does not change.
  for (TSObject* item : Dimensions) sorted.Add(item);
  SortDimensions(sorted);
  std::vector<TSObject*> dimensions(sorted.begin(), sorted.end());
  // Objects marked osInternal are left out of the file. The others are tagged with their kind,
  // from which ReadPropertyFromFile chooses the class to create.
  const auto write = [&ATagFile](const std::vector<TSObject*>& AObjects) {
    for (TSObject* item : AObjects) {
      auto* object = static_cast<TSRepositoryObject*>(item);
      if (!object->States.Contains(TSObjectState::osInternal))
        ATagFile.AppendTagFileObject(RepositoryObjectKindToFileTag(object->RepositoryObjectKind()), object);
    }
  };
  const auto items = [](const TSList& AList) { return std::vector<TSObject*>(AList.begin(), AList.end()); };
  // The sequence runs from the objects that are referred to towards their users, nearly the
  // reverse of Clear. A new kind belongs after whatever its file form refers to.
  write(items(Families));
  write(items(Calendars));
  write(items(Periods));
  write(items(Measurements));
  write(items(Attributes));
  write(dimensions);
  write(items(Measures));
  write(items(Facts));
  write(items(Themes));
  write(items(HookDays));
}

bool TSLibrary::ReadFromTagFile(TSTagFile& ATagFile) {
  // A failed read ends here, before system objects are asked for. A library without a datamart
  // still counts as read.
  if (!inherited::ReadFromTagFile(ATagFile)) return false;
  TSDatamart* datamart = GetDatamart();
  if (!datamart) return true;
  // Every datamart has these, whatever its dictionary holds; a packaged one has no time
  // measures and no hook days.
  using S = TSSystemObjectKind;
  for (const S kind : {S::sokCountMeasurement, S::sokCountUnitOfMeasurement, S::sokPercMeasurement,
                       S::sokPercUnitOfMeasurement})
    datamart->AcquireSystemObject(kind);
  if (GetIsPackaged()) return true;
  for (const S kind : {S::sokTimeMeasurement, S::sokWeeksUnitOfMeasurement, S::sokDaysUnitOfMeasurement,
                       S::sokHoursUnitOfMeasurement, S::sokHundredthsUnitOfMeasurement, S::sokMinutesUnitOfMeasurement,
                       S::sokSecondsUnitOfMeasurement, S::sokDataUpdateDayHookDay, S::sokFirstDayHookDay,
                       S::sokLastDayHookDay, S::sokLastMonthHookDay, S::sokLastWeekHookDay, S::sokTodayHookDay,
                       S::sokTomorrowHookDay, S::sokYesterdayHookday})
    datamart->AcquireSystemObject(kind);
  return true;
}


// ---- parents and higher entities -------------------------------------------------------

// Appends the higher entities of AHigher to ADimension's list, depth first; false when
// ADimension is reached again (a cycle).
static bool CheckHigher(TSLevelEntity& ADimension, TSLevelEntity& AHigher) {
  // A dimension with nothing above it ends this branch of the walk.
  if (!AHigher.HigherEntities || AHigher.HigherEntities->IsEmpty()) return true;
  if (AHigher.HigherEntities->Contains(&ADimension)) return false;
  for (TSLevelEntity* higher : *AHigher.HigherEntities) {
    // An entity already listed is not walked again, which also ends the recursion when the walk
    // runs into a cycle that ADimension is not part of.
    if (ADimension.HigherEntities->Contains(higher)) continue;
    if (higher == &ADimension) return false;
    // Adding before the recursion keeps the walk finite. If A has B above it, B has C and C has D,
    // the list of A grows from B to B, C, D.
    ADimension.HigherEntities->Add(higher);
    if (!CheckHigher(ADimension, *higher)) return false;
  }
  return true;
}

void TSLibrary::UpdateDimensionParentAndHigherEntities(bool DoAddChecks) {
  // The lists are rebuilt from nothing, since the steps below only add to them and links to keys
  // that are gone would otherwise stay.
  for (TSObject* item : Dimensions) {
    static_cast<TSDimension*>(item)->ReleaseHigherEntities();
    static_cast<TSDimension*>(item)->ReleaseParentEntities();
  }
  // This gives the direct links only; the closure below needs those of all dimensions in place
  // first.
  CollectDimensionKeys();
  // The higher relation, closed transitively. Every dimension in a cycle loses its list: the
  // lists go once all are checked, so that the second of two dimensions above each other is
  // not cleared of its cycle by the release of the first.
  std::vector<TSDimension*> cyclic;
  for (TSObject* item : Dimensions) {
    auto* dimension = static_cast<TSDimension*>(item);
    if (!dimension->HigherEntities) continue;
    // The count is taken before the walk because CheckHigher appends to this same list. Entries
    // added during the walk have already been followed by its recursion.
    const int count = dimension->HigherEntities->Count();
    bool cycle = false;
    for (int i = 0; i < count && !cycle; ++i)
      cycle = !CheckHigher(*dimension, *dimension->HigherEntities->GetObject(i));
    if (!cycle) continue;
    // Without DoAddChecks the first cycle found ends the whole update: only this dimension loses
    // its list, and neither the parents nor the periods below are handled.
    if (!DoAddChecks) {
      dimension->ReleaseHigherEntities();
      return;
    }
    cyclic.push_back(dimension);
  }
  // With A above B and B above A, both have been collected by now and both lists go. A dimension
  // that merely leads into the cycle keeps its own list.
  for (TSDimension* dimension : cyclic) dimension->ReleaseHigherEntities();
  for (TSObject* item : Dimensions) {
    auto* dimension = static_cast<TSDimension*>(item);
    if (!dimension->ParentEntities) continue;
    SortDimensions(*dimension->ParentEntities);
    // Parents count as higher entities too, so a dimension with parents gets a higher list even if
    // no other key gave it one.
    TSLevelEntityList& highers = dimension->AcquireHigherEntities();
    // The direct parents go in first, then whatever stands above them; AddUnique drops an entity
    // reached by both ways.
    for (TSLevelEntity* parent : *dimension->ParentEntities) highers.AddUnique(parent);
    for (TSLevelEntity* parent : *dimension->ParentEntities)
      if (parent->HigherEntities)
        for (TSLevelEntity* higher : *parent->HigherEntities) highers.AddUnique(higher);
  }
  for (TSObject* item : Periods) {
    auto* period = static_cast<TSPeriod*>(item);
    period->ReleaseHigherEntities();
    // Periods have no key tables; their order follows from the scale alone. A period with no
    // higher one in the library keeps a null list.
    const TSPeriodScales highers = GetHigherPeriodScales(period->PeriodScale);
    for (TSObject* other : Periods)
      if (other != period && highers.Contains(static_cast<TSPeriod*>(other)->PeriodScale))
        period->AcquireHigherEntities().Add(other);
    if (period->HigherEntities) SortPeriodsByScale(*period->HigherEntities);
  }
}

// ---- formula tags ----------------------------------------------------------------------

bool TSLibrary::ParseExpressionMeasureTag(const QString& AExpressionMeasureTag, TSDisplayKind& ADisplayKind,
                                          TSLevelEntity*& ALevelEntity, TSVariableLevelKind& AVariableLevelKind,
                                          QString& ALevelEntityCode, QString& AMeasureCode) const {
  // All results are reset first, so they are defined even when the parse fails.
  ADisplayKind = TSDisplayKind::dkNone;
  AVariableLevelKind = TSVariableLevelKind::vlkCurrent;
  ALevelEntity = nullptr;
  ALevelEntityCode.clear();
  AMeasureCode.clear();
  QString tag = AExpressionMeasureTag;
  if (const qsizetype at = tag.indexOf(u'@'); at >= 0) {
    // The display tag runs from the at sign to the end and must equal a known one exactly,
    // including its case. An unknown one fails the parse with the measure code still empty.
    const QString displayTag = tag.mid(at);
    bool found = false;
    for (const TSDisplayKind kind : EnumValues<TSDisplayKind>()) {
      QString kindTag;
      if (GetDisplayKindTag(kind, kindTag) && !kindTag.isEmpty() && kindTag == displayTag) {
        ADisplayKind = kind;
        found = true;
        break;
      }
    }
    if (!found) return false;
    tag.truncate(at);
  }
  // What is left has four forms: SALES is the current level, #SALES the level up, ##SALES the
  // total, and #dCUST#SALES or #pCUST#SALES a named dimension or period.
  if (!tag.startsWith(u'#')) {
    AMeasureCode = tag;
    return true;
  }
  // The search starts at 1 to pass the leading sign; a result of 1 thus means that two signs stand
  // together.
  const qsizetype second = tag.indexOf(u'#', 1);
  if (second < 0) {
    AVariableLevelKind = TSVariableLevelKind::vlkUp;
    AMeasureCode = tag.mid(1);
    return true;
  }
  if (second == 1) {
    AVariableLevelKind = TSVariableLevelKind::vlkTotal;
    AMeasureCode = tag.mid(2);
    return true;
  }
  const QString prefix = tag.left(2);
  // In #dCUST#SALES the second sign is at 6, so the entity code is the 4 characters from 2, CUST,
  // and the measure code starts at 7, SALES.
  ALevelEntityCode = tag.mid(2, second - 2);
  AMeasureCode = tag.mid(second + 1);
  auto& self = const_cast<TSLibrary&>(*this);
  if (prefix == u"#d")
    ALevelEntity = static_cast<TSLevelEntity*>(static_cast<TSDimension*>(self.Dimensions.ObjectByCode(ALevelEntityCode)));
  else if (prefix == u"#p")
    ALevelEntity = static_cast<TSLevelEntity*>(static_cast<TSPeriod*>(self.Periods.ObjectByCode(ALevelEntityCode)));
  // An unknown prefix or code fails, but both codes stay filled in and the level kind stays
  // vlkCurrent. UpdateExpressionEntities uses the entity code to list the tag all the same.
  if (!ALevelEntity) return false;
  AVariableLevelKind = TSVariableLevelKind::vlkLevelEntity;
  return true;
}

// Works in three steps: collect the bracketed tags and the text without brackets, resolve each tag
// to its level entity and measure, then search the text for period and system display tags. The
// measure lists and the flags start empty at each call.
void TSLibrary::UpdateExpressionEntities(const QString& AExpression, TSList& AExpressionLevelEntities,
                                         TSStringList& AExpressionLevelEntitiesTags, TSList& AExpressionMeasures,
                                         TSStringList& AExpressionMeasureTags,
                                         TSExpressionFlags& AExpressionFlags) const {
  AExpressionMeasures.Clear();
  AExpressionMeasureTags.Clear();
  AExpressionFlags = {};
  QString plain;
  QStringList tags;
  qsizetype position = 0;
  while (true) {
    const qsizetype open = AExpression.indexOf(u'[', position);
    if (open < 0) break;
    const qsizetype close = AExpression.indexOf(u']', open + 1);
    // An unclosed bracket ends the walk: the rest is plain text.
    if (close < 0) break;
    const QString tag = AExpression.mid(open + 1, close - open - 1);
    // The tag's text stays in the plain text without its brackets: [A]/[B] yields the tags A and B
    // and the text A/B.
    plain += AExpression.mid(position, open - position) + tag;
    tags.append(tag);
    position = close + 1;
  }
  plain += AExpression.mid(position);
  auto& self = const_cast<TSLibrary&>(*this);
  for (const QString& tag : tags) {
    TSDisplayKind displayKind;
    TSLevelEntity* levelEntity;
    TSVariableLevelKind levelKind;
    QString levelEntityCode, measureCode;
    // The result is not tested: the parser leaves defined values on failure, and a tag that cannot
    // be resolved is still recorded below.
    ParseExpressionMeasureTag(tag, displayKind, levelEntity, levelKind, levelEntityCode, measureCode);
    if (displayKind != TSDisplayKind::dkNone || levelKind != TSVariableLevelKind::vlkCurrent)
      AExpressionFlags.Include(TSExpressionFlag::efLevelDependent);
    // Tags are compared as whole texts. One whose entity is unknown is listed with a null object
    // and adds nothing to the entity list.
    if (!levelEntityCode.isEmpty() && AExpressionLevelEntitiesTags.IndexOf(tag) < 0) {
      if (levelEntity) AExpressionLevelEntities.AddUnique(levelEntity);
      AExpressionLevelEntitiesTags.AddObject(tag, levelEntity);
    }
    // SALES and #SALES are two tags of one measure, so both enter the tag list while the measure
    // is added once. An unknown measure leaves its tag with a null object.
    if (AExpressionMeasureTags.IndexOf(tag) < 0) {
      auto* measure = static_cast<TSMeasure*>(self.Measures.ObjectByCode(measureCode));
      if (measure) AExpressionMeasures.AddUnique(measure);
      AExpressionMeasureTags.AddObject(tag, measure);
    }
  }
  // Both sides are lowered, so display tags are found whatever their case and anywhere in the
  // text, even inside a longer word.
  const QString lower = plain.toLower();
  for (const TSPeriodDisplayKind kind : EnumValues<TSPeriodDisplayKind>())
    if (lower.contains(GetPeriodDisplayKindTag(kind).toLower())) AExpressionFlags.Include(TSExpressionFlag::efHistorical);
  // This search can only set the flag that is tested here, so it is left out when a measure tag
  // has already set it.
  if (!AExpressionFlags.Contains(TSExpressionFlag::efLevelDependent))
    for (const TSSystemDisplayKind kind : EnumValues<TSSystemDisplayKind>())
      if (lower.contains(GetSystemDisplayKindTag(kind).toLower()))
        AExpressionFlags.Include(TSExpressionFlag::efLevelDependent);
}

void TSLibrary::UpdateDimensionAttributes() {
  for (TSObject* item : Dimensions) static_cast<TSDimension*>(item)->UpdateDimensionAttributes();
}

// Reads the direct links between dimensions from the fields of their tables. If the table of CITY
// has the primary key fields CITY and COUNTRY and another field for REGION, COUNTRY becomes a
// parent and REGION a higher entity. Without a datamart nothing is collected.
void TSLibrary::CollectDimensionKeys() {
  const TSDatamart* datamart = GetDatamart();
  if (!datamart) return;
  const TSCatalog& catalog = *datamart->Catalog;
  for (int i = 0; i < catalog.DimensionTables.Count(); ++i) {
    const auto* table = static_cast<const TSDimensionTable*>(catalog.DimensionTables.Item(i));
    TSDimension* dimension = table->GetDimension();
    if (!dimension) continue;
    for (int j = 0; j < table->Fields.Count(); ++j) {
      const auto* field = static_cast<const TSDimensionTableField*>(table->Field(j));
      TSDimension* other = field->GetDimension();
      // Fields that stand for no dimension say nothing about the hierarchy.
      if (!other) continue;
      if (field->KeyKind == TSKeyKind::kkPrimary) {
        // A dimension's own key is not a parent. The lists are made on first use, so a dimension
        // without links keeps null pointers, which the callers test for.
        if (other != dimension) dimension->AcquireParentEntities().AddUnique(other);
      } else {
        // There is no such test here: a non-key field of the dimension itself puts it in its own
        // higher list, which CheckHigher then reports as a cycle.
        dimension->AcquireHigherEntities().AddUnique(other);
      }
    }
  }
}
