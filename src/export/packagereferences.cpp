// Before the pruning frees an object of the package's datamart copy, every object that
// stays lets go of it: the copy is written afterwards, and a reference to a freed object
// would be read while writing.
#include "export/packagepruning.h"

#include "query/package.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/fact.h"
#include "repository/hookday.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/presentation.h"
#include "repository/theme.h"

namespace {

// Walks the catalog's tables, then the library's dimensions, periods, measures, facts, hook days
// and themes, then the presentation's templates and layouts, and clears what points into the set
// of doomed objects. Single pointers become null and list entries are taken out by the two helpers
// here; a pointer kept behind a setter is given null through it. Membership is tested by address
// alone, so an object missing from the set keeps its references. The doomed objects must still be
// alive during ReleaseReferences, which casts and calls some of them.
template <class T>
void ForgetDoomedPointer(T*& APointer, const std::unordered_set<const TSObject*>& ADoomed) {
  // The parameter is a reference to the pointer, so the owner's own field becomes null, not a copy
  // of it.
  if (APointer && ADoomed.contains(APointer)) APointer = nullptr;
}

void RemoveDoomedItems(TSList& AList, const std::unordered_set<const TSObject*>& ADoomed) {
  // Backwards, because an extraction moves the later items down. With doomed items at 1 and 2, a
  // forward loop would extract 1, find the other one moved into its place and step past it to 2.
  for (int i = AList.Count() - 1; i >= 0; --i)
    if (ADoomed.contains(AList[i])) AList.Extract(AList[i]);
}

}  // namespace

void TSPackagePruning::ReleaseReferences(const std::unordered_set<const TSObject*>& ADoomed) {
  TSLibrary& library = *FCopy.Library;
  TSCatalog& catalog = *FCopy.Catalog;
  TSPresentation& presentation = *FCopy.Presentation;

  for (TSRepositoryList* tables : {&catalog.DimensionTables, &catalog.MeasureTables, &catalog.PeriodTables, &catalog.SystemTables})
    for (TSObject* item : *tables) {
      auto* table = dynamic_cast<TSTable*>(item);
      if (!table) continue;
      // Join trees and spannings serve SQL, which a package never sends: they go whole.
      table->ReleaseTableTree();
      table->ReleaseSpanningParams();
      // A doomed table drops its dimension or period whether or not that one is doomed too, and
      // its fields are not visited.
      if (ADoomed.contains(table)) {
        if (auto* dimensionTable = dynamic_cast<TSDimensionTable*>(table)) dimensionTable->SetDimension(nullptr);
        if (auto* periodTable = dynamic_cast<TSPeriodTable*>(table)) periodTable->SetPeriod(nullptr);
        continue;
      }
      // A table and its dimension point at each other: the table's side is cleared here, the
      // dimension's side through DimensionTable further down. Periods are handled the same way.
      if (auto* dimensionTable = dynamic_cast<TSDimensionTable*>(table);
          dimensionTable && ADoomed.contains(dimensionTable->GetDimension()))
        dimensionTable->SetDimension(nullptr);
      if (auto* periodTable = dynamic_cast<TSPeriodTable*>(table); periodTable && ADoomed.contains(periodTable->GetPeriod()))
        periodTable->SetPeriod(nullptr);
      // The casts are unchecked, so Fields may hold nothing but TSField objects.
      for (TSObject* field : table->Fields)
        if (ADoomed.contains(static_cast<TSField*>(field)->GetEntity())) static_cast<TSField*>(field)->SetEntity(nullptr);
    }

  // The loops over the library do not skip doomed objects, so these lose their references as well.
  // Parent and higher entities are released for every dimension and period, doomed or not.
  for (TSObject* item : library.Dimensions) {
    auto* dimension = static_cast<TSDimension*>(item);
    dimension->ReleaseParentEntities();
    dimension->ReleaseHigherEntities();
    if (ADoomed.contains(dimension->GetPeriod())) dimension->SetPeriod(nullptr);
    ForgetDoomedPointer(dimension->DimensionTable, ADoomed);
    for (TSObject* own : dimension->DimensionAttributes) {
      auto* attribute = static_cast<TSDimensionAttribute*>(own);
      ForgetDoomedPointer(attribute->Attribute, ADoomed);
      // The field is looked up by its own address: a doomed table does not cover its fields, which
      // have to be in the set themselves.
      ForgetDoomedPointer(attribute->DimensionTableField, ADoomed);
    }
  }
  for (TSObject* item : library.Periods) {
    auto* period = static_cast<TSPeriod*>(item);
    period->ReleaseParentEntities();
    period->ReleaseHigherEntities();
    ForgetDoomedPointer(period->Calendar, ADoomed);
    ForgetDoomedPointer(period->PeriodTable, ADoomed);
  }
  for (TSObject* item : library.Measures) {
    auto* measure = static_cast<TSMeasure*>(item);
    ForgetDoomedPointer(measure->Dimension, ADoomed);
    ForgetDoomedPointer(measure->Family, ADoomed);
    ForgetDoomedPointer(measure->ScalarLevelEntity, ADoomed);
    // Both parameter blocks are optional; a measure without one has nothing to clear there.
    if (measure->ExclusiveParams) ForgetDoomedPointer(measure->ExclusiveParams->LevelEntity, ADoomed);
    if (measure->CalcParams) {
      RemoveDoomedItems(measure->CalcParams->LevelEntities, ADoomed);
      RemoveDoomedItems(measure->CalcParams->Measures, ADoomed);
    }
  }
  for (TSObject* item : library.Facts) {
    auto* fact = static_cast<TSFact*>(item);
    fact->ReleaseTableTreeParams();
    ForgetDoomedPointer(fact->Family, ADoomed);
    ForgetDoomedPointer(fact->TimeDimension, ADoomed);
  }
  for (TSObject* item : library.HookDays) {
    auto* hookDay = static_cast<TSHookDay*>(item);
    ForgetDoomedPointer(hookDay->Family, ADoomed);
    ForgetDoomedPointer(hookDay->FunctionCalendar, ADoomed);
  }
  // Only this list of the library loses its doomed entries here; Measures, Dimensions and the
  // other lists walked above still hold theirs on return.
  RemoveDoomedItems(library.SortedMeasures, ADoomed);
  for (TSObject* item : library.Themes) {
    auto* theme = static_cast<TSTheme*>(item);
    RemoveDoomedItems(theme->Facts, ADoomed);
    RemoveDoomedItems(theme->Measures, ADoomed);
  }
  for (TSObject* item : presentation.Templates) {
    auto* copy = static_cast<TSTemplate*>(item);
    RemoveDoomedItems(copy->Dimensions, ADoomed);
    RemoveDoomedItems(copy->Measures, ADoomed);
    ForgetDoomedPointer(copy->Theme, ADoomed);
  }

  // Every doomed object is tried on each of the five roots, whatever its kind. RemoveChild is
  // repeated until it finds nothing more, as an object may stand in a layout more than once.
  for (TSLayoutRoot* root : {presentation.DimensionsLayoutRoot.get(), presentation.MeasuresLayoutRoot.get(),
                             presentation.PeriodsLayoutRoot.get(), presentation.TemplatesLayoutRoot.get(),
                             presentation.ThemesLayoutRoot.get()})
    if (root)
      for (const TSObject* object : ADoomed)
        if (const auto* localized = dynamic_cast<const TSLocalizedObject*>(object))
          while (root->RemoveChild(localized)) {
          }
}
