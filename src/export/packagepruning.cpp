// The reduction of a package's datamart copy to what its query uses.
#include "export/packagepruning.h"

#include <QMap>

#include "formats/packageprefs.h"
#include "formats/sheetcustomization.h"
#include "query/kernel.h"
#include "query/package.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/catalog.h"
#include "repository/customvalue.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "query/hook.h"
#include "repository/hookday.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/localization.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/presentation.h"
#include "repository/tabletree.h"
#include "repository/theme.h"
#include "repository/tagfilerecords.h"
#include "repository/value.h"

// ---- retained lists -------------------------------------------------------------------

bool TSRetainedList::Retain(TSObject* AObject) {
  // The cast yields null for a null pointer as well as for an object that carries no code, so
  // callers may pass either and get false.
  const auto* object = dynamic_cast<const TSCodeObject*>(AObject);
  if (!object) return false;
  const QString code = object->GetCode();
  // Identity is the code, not the pointer: a second object with the same code is refused even if
  // it is a different instance, and the first one stays in FItems.
  if (FCodes.contains(code)) return false;
  FCodes.insert(code);
  FItems.Add(AObject);
  return true;
}

// The comparison by code lets an object of the copy be tested against a list filled with objects
// of the query's own datamart, and the other way round.
bool TSRetainedList::Contains(const TSObject* AObject) const {
  const auto* object = dynamic_cast<const TSCodeObject*>(AObject);
  return object && FCodes.contains(object->GetCode());
}

// ---- the run --------------------------------------------------------------------------

TSPackagePruning::TSPackagePruning(TSQuery& AQuery, TSPackage& APackage)
    : FQuery(AQuery), FPackage(APackage), FCopy(*APackage.GetDatamart()) {}

// Null is accepted and ignored, which is why the collecting steps pass getter results straight in.
// False therefore means either no entity or one whose code was already in the list of its kind.
bool TSPackagePruning::RetainEntity(TSEntity* AEntity) { return AEntity && Retained(AEntity->EntityKind()).Retain(AEntity); }

// The collecting steps read the query's own objects and the pruning steps delete from FCopy,
// matching by code. Each deletion needs its lists filled first: the catalog waits for the fact and
// filter steps, and goes before the library because its fields are judged through their library
// entities. A false result can leave the copy partly reduced, since templates are cut before the
// theme is looked up.
bool TSPackagePruning::Prune() {
  CollectKernelObject();
  if (FThemeCode.isEmpty()) return false;
  CollectRequestEntities();
  PrunePresentation();
  CollectFactTables();
  CollectFilterEntities();
  PruneCatalog();
  PruneLibrary();
  PruneLocalizations();
  return true;
}

// Sets FThemeCode and, when the query was built on a template, FTemplateCode. An empty FThemeCode
// afterwards is the failure signal that Prune tests, so each way out that found no usable object
// leaves or makes it empty.
void TSPackagePruning::CollectKernelObject() {
  TSKernelObject* kernelObject = FQuery.KernelObject;
  if (!kernelObject) return;
  TSPresentation& presentation = *FCopy.Presentation;
  if (kernelObject->RepositoryObjectKind() == TSRepositoryObjectKind::rokTemplate) {
    auto* copy = static_cast<TSTemplate*>(presentation.Templates.FindByCode(kernelObject->GetCode()));
    // Nothing has been deleted from the copy at this point; both codes stay empty and Prune stops.
    if (!copy || !copy->Theme) return;
    // The package's query is stored with the package, not with its template.
    copy->QueryRecords.reset();
    // The copy's own pointer is passed, not the query's kernel object, because KeepSingleObject
    // compares pointers.
    KeepSingleObject(presentation.Templates, copy);
    FTemplateCode = copy->GetCode();
    FThemeCode = copy->Theme->GetCode();
  } else {
    // A kernel object that is no template is taken as a theme, so all templates go. Their pointers
    // are gathered while the objects still exist, and the references are released in one pass
    // before Clear.
    const std::unordered_set<const TSObject*> templates(presentation.Templates.begin(), presentation.Templates.end());
    ReleaseReferences(templates);
    presentation.Templates.Clear();
    FThemeCode = kernelObject->GetCode();
  }
  TSRepositoryObject* theme = FCopy.Library->Themes.FindByCode(FThemeCode);
  if (!theme) {
    // Clearing the code turns a theme that the copy lacks into the failure Prune reports.
    FThemeCode.clear();
    return;
  }
  KeepSingleObject(FCopy.Library->Themes, theme);
}

// Fills the entity lists in an order that matters: request and kernel entities first, then what
// those entities depend on. The later loops read the lists the earlier ones filled, so a new
// source of measures or dimensions belongs above the loops that expand them.
void TSPackagePruning::CollectRequestEntities() {
  TSRequest& request = *FQuery.Request;
  TSKernel* kernel = (FQuery.KernelObject ? FQuery.KernelObject->GetKernel() : nullptr);
  for (TSObject* item : request.ShotLevelEntities) {
    RetainEntity(static_cast<TSEntity*>(item));
    if (auto* dimension = dynamic_cast<TSDimension*>(item)) AddDimensionObjects(dimension, true);
  }
  // An item that is not an entity becomes null through the cast and is skipped by RetainEntity.
  for (TSObject* item : request.QuantityEntities) RetainEntity(dynamic_cast<TSEntity*>(item));

  // Every family of the kernel keeps at least one measure.
  TSRetainedList& measures = Retained(TSEntityKind::ekMeasure);
  // Starts with the families the requested measures already cover, so a kernel measure is added
  // just for a family still missing. With A1 requested and kernel measures A1, B1, B2, the list
  // starts as A; B1 is retained and adds B, and B2 is then skipped.
  TSList families(false);
  for (TSObject* item : measures.Items())
    if (TSFamily* family = static_cast<TSMeasure*>(item)->Family; family && !families.Contains(family)) families.Add(family);
  if (kernel)
    for (TSObject* item : kernel->Measures) {
      auto* measure = static_cast<TSMeasure*>(item);
      if (!measure->Family || families.Contains(measure->Family)) continue;
      RetainEntity(measure);
      families.Add(measure->Family);
    }

  // Each of these periods may be absent; RetainEntity ignores null.
  RetainEntity(request.GetScalePeriod());
  RetainEntity(request.SeasonPeriod);
  RetainEntity(request.ToDatePeriod);

  if (kernel)
    for (TSObject* item : kernel->TimeDimensions) {
      auto* dimension = static_cast<TSDimension*>(item);
      RetainEntity(dimension);
      TSPeriod* period = dimension->GetPeriod();
      if (!period) continue;
      RetainEntity(period);
      TSPeriodTable* table = period->PeriodTable;
      // The order of the tests counts. Retain runs before the interval test, so the table is kept
      // even without an interval period, and it returns false for a table already kept, so time
      // dimensions sharing one table have its fields examined once.
      if (!table || !PeriodTables.Retain(table) || !request.IntervalPeriod) continue;
      for (TSObject* field : table->Fields) {
        TSPeriod* fieldPeriod = static_cast<TSField*>(field)->GetPeriod();
        // Of the table's other periods, those with a scale ordinal up to that of ps12Months stay,
        // provided they belong to no calendar or to the request's own.
        if (fieldPeriod && Ord(fieldPeriod->PeriodScale) <= Ord(TSPeriodScale::ps12Months) &&
            (!fieldPeriod->Calendar || fieldPeriod->Calendar == request.Calendar))
          RetainEntity(fieldPeriod);
      }
    }

  // Last to first: the measures a formula names join at the end and are visited too.
  TSList required(false);
  for (int i = measures.Items().Count() - 1; i >= 0; --i)
    static_cast<TSMeasure*>(measures.Items()[i])->AddRequiredMeasures(required);
  // The required measures were gathered in a separate list, so the retained list keeps its length
  // during the walk above; repeats drop out here by code.
  for (TSObject* item : required) RetainEntity(static_cast<TSMeasure*>(item));

  if (FQuery.Response)
    for (TSObject* item : FQuery.Response->ResponseSheets) {
      // Entities used in a sheet's custom values may appear nowhere in the request, so they are
      // collected from the variables themselves.
      const TSSheetCustomization* customization = static_cast<TSResponseSheet*>(item)->SheetCustomization.get();
      if (!customization) continue;
      for (TSObject* value : customization->CustomValues)
        for (const TSSheetValueVariable* variable : static_cast<TSCustomValue*>(value)->SheetValueVariables)
          if (variable->Value) RetainEntity(variable->Value->GetEntity());
    }

  // Indexed, with the count read again on each turn, because RetainEntity may append to this same
  // list: a level entity that is itself a measure is then visited too.
  for (int i = 0; i < measures.Items().Count(); ++i) {
    const auto* measure = static_cast<TSMeasure*>(measures.Items()[i]);
    if (measure->ExclusiveParams) RetainEntity(measure->ExclusiveParams->LevelEntity);
  }
  // Comes last so that dimensions added by the sheet variables and exclusive parameters above also
  // bring their periods.
  TSRetainedList& dimensions = Retained(TSEntityKind::ekDimension);
  for (int i = 0; i < dimensions.Items().Count(); ++i)
    RetainEntity(static_cast<TSDimension*>(dimensions.Items()[i])->GetPeriod());
}

// Runs before CollectFactTables on purpose of order: a dimension retained there merely as a table
// key stays in the library but has already left the template's dimension list.
void TSPackagePruning::PrunePresentation() {
  const TSRetainedList& measures = Retained(TSEntityKind::ekMeasure);
  if (auto* theme = static_cast<TSTheme*>(FCopy.Library->Themes.FindByCode(FThemeCode)))
    KeepObjectsByCode(theme->Measures, measures);
  // Empty when the query was built on a theme; the copy then has no templates left to trim.
  if (FTemplateCode.isEmpty()) return;
  if (auto* copy = static_cast<TSTemplate*>(FCopy.Presentation->Templates.FindByCode(FTemplateCode))) {
    KeepObjectsByCode(copy->Dimensions, Retained(TSEntityKind::ekDimension));
    KeepObjectsByCode(copy->Measures, measures);
  }
}

// Walks the table tree of each kernel fact: the measure table is kept outright, a dimension table
// just when a retained dimension is read from it or a join passes through it.
void TSPackagePruning::CollectFactTables() {
  const TSKernel* kernel = (FQuery.KernelObject ? FQuery.KernelObject->GetKernel() : nullptr);
  if (!kernel) return;
  const TSRetainedList& dimensions = Retained(TSEntityKind::ekDimension);
  for (TSObject* item : kernel->Facts) {
    const auto* fact = static_cast<TSFact*>(item);
    const TSMeasureTableTree* tree = fact->TableTreeParams ? fact->TableTreeParams->TableTree : nullptr;
    if (!tree || !tree->Table) continue;
    MeasureTables.Retain(tree->Table);
    for (const TSKnot* knot : tree->Knots) {
      if (!knot->Field || !dynamic_cast<TSDimensionTable*>(knot->Field->GetTable())) continue;
      // The list is a live reference that AddTableKeyDimensions extends, so a knot may qualify
      // through a key dimension that an earlier knot added.
      if (!dimensions.Contains(knot->Entity)) continue;
      AddTableKeyDimensions(knot->Field);
      // The dimension tables of the joins that lead to the knot are needed to reach it.
      TSList links(false);
      // Either side of a join can lie in a dimension table, so both fields are checked; a missing
      // field or one in another sort of table adds nothing.
      knot->GetLinks(links);
      for (TSObject* link : links)
        for (TSField* field : {static_cast<TSLink*>(link)->LeftField, static_cast<TSLink*>(link)->RightField})
          if (field && dynamic_cast<TSDimensionTable*>(field->GetTable())) AddTableKeyDimensions(field);
    }
  }
}

void TSPackagePruning::CollectFilterEntities() {
  const TSRequest& request = *FQuery.Request;
  for (TSObject* item : request.Filters) {
    const auto* filter = static_cast<TSFilter*>(item);
    // An inactive filter or one without a value does not restrict the query, so its entity is not
    // kept on its account.
    if (!filter->Active || !filter->GetValue()) continue;
    TSEntity* entity = filter->GetValue()->GetEntity();
    RetainEntity(entity);
    // Shot-level dimensions already had all their attributes added by CollectRequestEntities;
    // other filter dimensions need just what a lookup shows, the code and description.
    if (auto* dimension = dynamic_cast<TSDimension*>(entity); dimension && !request.ShotLevelEntities.Contains(dimension))
      AddDimensionObjects(dimension, false);
  }
}

void TSPackagePruning::AddDimensionObjects(TSDimension* ADimension, bool AAllFields) {
  TSDimensionTable* table = ADimension ? ADimension->DimensionTable : nullptr;
  if (!table) return;
  if (!AAllFields && !table->Options.Contains(TSDimensionTableOption::dtoUseAsLookup)) return;
  DimensionTables.Retain(table);
  for (TSObject* item : table->Fields) {
    auto* field = static_cast<TSDimensionTableField*>(item);
    TSAttribute* attribute = field->GetAttribute();
    if (!attribute) continue;
    if (!AAllFields && !field->Options.Contains(TSDimensionTableFieldOption::dtfoAsCode) &&
        !field->Options.Contains(TSDimensionTableFieldOption::dtfoAsDescription))
      continue;
    // Both objects are needed: the attribute keeps its entry in the library, while the dimension
    // attribute is what IsFieldRetained checks before keeping the catalog field.
    RetainEntity(attribute);
    for (TSObject* own : ADimension->DimensionAttributes)
      if (static_cast<TSDimensionAttribute*>(own)->Attribute == attribute) RetainEntity(static_cast<TSEntity*>(own));
  }
}

// The field must belong to a table, as the result of GetTable is used unchecked; the callers here
// have tested that it is a dimension table.
void TSPackagePruning::AddTableKeyDimensions(TSField* AField) {
  TSTable* table = AField->GetTable();
  DimensionTables.Retain(table);
  // Key fields are the leading ones. The second bound guards a key count above the number of
  // fields: with KeyCount 3 and two fields, indexes 0 and 1 are visited.
  for (int i = 0; i < table->KeyCount && i < table->Fields.Count(); ++i) RetainEntity(table->Field(i)->GetDimension());
}

// ---- catalog --------------------------------------------------------------------------

bool TSPackagePruning::IsFieldRetained(const TSTable& ATable, const TSField& AField) const {
  const TSEntity* entity = AField.GetEntity();
  if (!entity) return false;
  // An attribute can be carried by several dimensions, so its own code does not decide. The field
  // stays when the dimension attribute tying it to this table's dimension is retained, and goes
  // when the table has no dimension or that dimension lacks the attribute.
  if (const TSAttribute* attribute = AField.GetAttribute()) {
    const auto* table = dynamic_cast<const TSDimensionTable*>(&ATable);
    const TSDimension* dimension = table ? table->GetDimension() : nullptr;
    if (!dimension) return false;
    for (TSObject* item : dimension->DimensionAttributes)
      if (static_cast<TSDimensionAttribute*>(item)->Attribute == attribute)
        return FEntities[std::size_t(Ord(TSEntityKind::ekDimensionAttribute))].Contains(item);
    return false;
  }
  return FEntities[std::size_t(Ord(entity->EntityKind()))].ContainsCode(entity->GetCode());
}

void TSPackagePruning::RenumberFields(TSTable& ATable) {
  QMap<QString, int> numbers;
  for (TSObject* item : ATable.Fields) {
    auto* field = static_cast<TSField*>(item);
    // Fields with the same source kind and the same code, ignoring case, share a number, given in
    // order of first appearance. Three fields of one kind coded Price, PRICE and Qty become 0, 0
    // and 1.
    const QString key = QString::number(Ord(field->FieldSourceKind)) + field->GetCode().toUpper();
    const auto found = numbers.constFind(key);
    const int number = found != numbers.constEnd() ? *found : int(numbers.size());
    if (found == numbers.constEnd()) numbers.insert(key, number);
    field->SetCode(QString::number(number));
    // The code is now a plain column number, so the former source kind no longer applies; the key
    // above had to read it first.
    field->FieldSourceKind = TSFieldSourceKind::fskDBMSColumn;
  }
}

void TSPackagePruning::PruneCatalogTables(TSRepositoryList& ATables, const TSRetainedList& ARetained) {
  // Both loops run backwards so that a deletion does not shift the indexes still to come.
  for (int t = ATables.Count() - 1; t >= 0; --t) {
    auto* table = static_cast<TSTable*>(ATables.Item(t));
    if (!ARetained.ContainsCode(table->GetCode())) {
      DeleteObject(ATables, t, nullptr);
      continue;
    }
    bool hasEntity = false;
    for (int f = table->Fields.Count() - 1; f >= 0; --f) {
      TSField* field = table->Field(f);
      if (!IsFieldRetained(*table, *field)) {
        DeleteObject(table->Fields, f, nullptr);
        continue;
      }
      // Attribute fields do not count here: a table left with nothing but attributes is dropped
      // below.
      hasEntity = hasEntity || field->GetDimension() || field->GetMeasure() || field->GetPeriod();
    }
    if (!hasEntity) {
      DeleteObject(ATables, t, nullptr);
      continue;
    }
    // Deleted fields may leave fewer than the key count, so it is capped: a count of 3 with two
    // fields left becomes 2.
    table->KeyCount = std::min(table->KeyCount, table->Fields.Count());
    RenumberFields(*table);
  }
}

void TSPackagePruning::PruneCatalog() {
  TSCatalog& catalog = *FCopy.Catalog;
  PruneCatalogTables(catalog.DimensionTables, DimensionTables);

  // A lookup stores every attribute its table carries: those the user may not see go.
  const TSGrant* grant = FQuery.GetGrant();
  // Rights are checked on the query's own attribute objects, found by code, rather than on their
  // copies.
  TSLibrary& sourceLibrary = *FQuery.GetDatamart()->Library;
  for (TSObject* item : catalog.DimensionTables) {
    auto* table = static_cast<TSDimensionTable*>(item);
    if (!table->Options.Contains(TSDimensionTableOption::dtoUseAsLookup)) continue;
    for (int f = table->Fields.Count() - 1; f >= 0; --f) {
      const TSAttribute* attribute = table->Field(f)->GetAttribute();
      if (!attribute) continue;
      const TSRepositoryObject* source = sourceLibrary.Attributes.FindByCode(attribute->GetCode());
      // Denies by default: without a grant, or when the query's library has no such attribute, the
      // field goes. This follows the numbering, so the remaining field codes can have gaps.
      if (!grant || !source || !grant->HasRightOn(source)) DeleteObject(table->Fields, f, nullptr);
    }
  }

  PruneCatalogTables(catalog.MeasureTables, MeasureTables);
  const TSKernel* kernel = (FQuery.KernelObject ? FQuery.KernelObject->GetKernel() : nullptr);
  // Period tables matter just to a historical kernel; otherwise the empty retained list makes
  // KeepObjectsByCode delete them all.
  if (kernel && kernel->IsHistorical())
    PruneCatalogTables(catalog.PeriodTables, PeriodTables);
  else
    KeepObjectsByCode(catalog.PeriodTables, {});
  KeepObjectsByCode(catalog.SystemTables, {});
}

// ---- library --------------------------------------------------------------------------

void TSPackagePruning::PruneLibrary() {
  TSLibrary& library = *FCopy.Library;
  TSRequest& request = *FQuery.Request;
  TSKernel* kernel = (FQuery.KernelObject ? FQuery.KernelObject->GetKernel() : nullptr);
  TSRetainedList hookDays;
  if (kernel && kernel->IsHistorical()) {
    // A null object matches no entry, so without a request calendar, or with one the copy lacks,
    // all calendars go.
    KeepSingleObject(library.Calendars, request.Calendar ? library.Calendars.FindByCode(request.Calendar->GetCode()) : nullptr);
    // The periods of both hooks must be retained before library.Periods is cut further down.
    for (int h = 0; h < 2; ++h)
      if (const TSHook* hook = request.Hook(h)) {
        RetainEntity(hook->LinkedPeriod);
        for (TSPeriod* period : hook->ParametricPeriods) RetainEntity(period);
      }
    FPackage.HookDayDates.clear();
    const TDateTime today = FQuery.GetTodayDate();
    for (TSObject* item : kernel->HookDays) {
      auto* hookDay = static_cast<TSHookDay*>(item);
      // Hook days without the osUpdated state are not retained and leave the copy with the cut
      // below.
      if (!hookDay->States.Contains(TSObjectState::osUpdated)) continue;
      hookDays.Retain(hookDay);
      TDateTime date = NullDateTime;
      // The floor drops the time of day, so 45000.75 is stored as 45000. A hook day for which no
      // date is found stays in the library but gets no entry here.
      if (kernel->GetHookDayHookDate(hookDay, date, today))
        FPackage.HookDayDates.push_back({hookDay->GetCode(), qint32(std::floor(date))});
    }
    KeepObjectsByCode(library.HookDays, hookDays);
  } else {
    KeepObjectsByCode(library.Calendars, {});
    KeepObjectsByCode(library.HookDays, {});
  }

  // Facts come from the request, not the kernel, so kernel facts the request does not use are
  // dropped from the theme's list and then from the library.
  TSRetainedList facts;
  for (TSObject* item : request.Facts) facts.Retain(item);
  if (auto* theme = static_cast<TSTheme*>(library.Themes.FindByCode(FThemeCode)))
    for (int i = theme->Facts.Count() - 1; i >= 0; --i)
      if (!facts.Contains(theme->Facts[i])) theme->Facts.Delete(i);
  KeepObjectsByCode(library.Facts, facts);

  TSRetainedList families;
  // Facts sharing a family add it once, and a fact without one adds nothing.
  for (TSObject* item : request.Facts) families.Retain(static_cast<TSFact*>(item)->Family);
  KeepObjectsByCode(library.Families, families);

  KeepObjectsByCode(library.Attributes, Retained(TSEntityKind::ekAttribute));
  KeepObjectsByCode(library.Dimensions, Retained(TSEntityKind::ekDimension), FCopy.Presentation->DimensionsLayoutRoot.get());
  KeepObjectsByCode(library.Measures, Retained(TSEntityKind::ekMeasure));
  KeepObjectsByCode(library.Periods, Retained(TSEntityKind::ekPeriod));
  // Called after the attribute and dimension lists have reached their final content.
  library.UpdateDimensionAttributes();
}

void TSPackagePruning::PruneLocalizations() {
  const TSLocalization* defaultLocalization = FCopy.GetDefaultLocalization();
  const quint32 defaultId = defaultLocalization ? defaultLocalization->GetLocaleId() : 0;
  const quint32 chosenId = FPackage.PackagePrefs->LocalizationLocaleId;
  TSRepositoryList& localizations = FCopy.Presentation->Localizations;
  // The active localization is moved to a surviving one before the loop deletes it. With default
  // 1, chosen 2 and active 3, it becomes 2 if the copy has that localization, else the default.
  if (const TSLocalization* active = FCopy.GetActiveLocalization();
      active && active->GetLocaleId() != defaultId && active->GetLocaleId() != chosenId)
    FCopy.SetActiveLocalization(FCopy.Presentation->GetLocalization(chosenId) ? FCopy.Presentation->GetLocalization(chosenId)
                                                                              : FCopy.GetDefaultLocalization());
  for (int i = localizations.Count() - 1; i >= 0; --i) {
    const quint32 localeId = static_cast<TSLocalization*>(localizations.Item(i))->GetLocaleId();
    if (localeId == defaultId || localeId == chosenId) continue;
    // The strings are removed by locale id while the localization is still listed.
    FCopy.DeleteLocaleStrings(localeId);
    localizations.Delete(i);
  }
}

// ---- deleting -------------------------------------------------------------------------

void TSPackagePruning::KeepObjectsByCode(TSRepositoryList& AList, const TSRetainedList& ARetained, TSLayoutItem* ALayoutItem) {
  for (int i = AList.Count() - 1; i >= 0; --i)
    if (!ARetained.ContainsCode(AList.Item(i)->GetCode())) DeleteObject(AList, i, ALayoutItem);
}

void TSPackagePruning::KeepSingleObject(TSRepositoryList& AList, const TSObject* AObject) {
  // Compares pointers, so AObject must be the instance held in AList; an equal object from the
  // query's datamart would leave the list empty.
  for (int i = AList.Count() - 1; i >= 0; --i)
    if (AList.Item(i) != AObject) DeleteObject(AList, i, nullptr);
}

void TSPackagePruning::DeleteObject(TSRepositoryList& AList, int AIndex, TSLayoutItem* ALayoutItem) {
  TSRepositoryObject* object = AList.Item(AIndex);
  if (AList.OwnsObjects()) {
    // A table takes its fields along and a dimension its attributes, so references to those parts
    // must be released together with references to the object itself.
    std::unordered_set<const TSObject*> doomed{object};
    if (const auto* table = dynamic_cast<const TSTable*>(object))
      for (TSObject* field : table->Fields) doomed.insert(field);
    if (const auto* dimension = dynamic_cast<const TSDimension*>(object))
      for (TSObject* attribute : dimension->DimensionAttributes) doomed.insert(attribute);
    ReleaseReferences(doomed);
  } else if (ALayoutItem) {
    // A list that does not own its objects merely drops the entry, so references elsewhere are
    // left alone and just the layout node is removed.
    ALayoutItem->RemoveChild(dynamic_cast<TSLocalizedObject*>(object));
  }
  // Must come last: the steps above still read the object, which an owning list frees here.
  AList.Delete(AIndex);
}
