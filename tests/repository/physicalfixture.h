// A small datamart for the physical-schema tests: entity lists of its own that references
// resolve in, and helpers that make entities, tables and fields.
#pragma once

#include <QtCore/qstringliteral.h>

#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/entity.h"
#include "repository/family.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repositoryfixture.h"

namespace ulmaro::test {

class TSTestDatamart : public TSDatamart {
 public:
  TSTestDatamart() { Database->DBMSKind = TSDBMSKind::dbSQLServer; }
  // The tables refer to the entities below, which go before the base's members.
  ~TSTestDatamart() override { Catalog->Clear(); }

  TSRepositoryList Attributes{true, TSRepositoryObjectKind::rokAttribute};
  TSRepositoryList Dimensions{true, TSRepositoryObjectKind::rokDimension};
  TSRepositoryList Families{true, TSRepositoryObjectKind::rokFamily};
  TSRepositoryList Measures{true, TSRepositoryObjectKind::rokMeasure};
  TSRepositoryList Periods{true, TSRepositoryObjectKind::rokPeriod};

  TSRepositoryList* GetDatamartObjectList(TSRepositoryObjectKind AKind) override {
    using K = TSRepositoryObjectKind;
    switch (AKind) {
      case K::rokAttribute: return &Attributes;
      case K::rokDimension: return &Dimensions;
      case K::rokFamily: return &Families;
      case K::rokMeasure: return &Measures;
      case K::rokPeriod: return &Periods;
      default: return TSDatamart::GetDatamartObjectList(AKind);
    }
  }

  template <class T>
  T* Make(TSRepositoryList& AList, const QString& ACode) {
    T* object = AList.AddOwned(std::make_unique<T>(this));
    object->SetCode(ACode);
    return object;
  }
  TSAttribute* Attribute(const QString& ACode) { return Make<TSAttribute>(Attributes, ACode); }
  TSDimension* Dimension(const QString& ACode) { return Make<TSDimension>(Dimensions, ACode); }
  TSFamily* Family(const QString& ACode) { return Make<TSFamily>(Families, ACode); }
  TSMeasure* Measure(const QString& ACode) { return Make<TSMeasure>(Measures, ACode); }
  TSPeriod* Period(const QString& ACode, TSPeriodScale AScale) {
    auto* period = Make<TSPeriod>(Periods, ACode);
    period->PeriodScale = AScale;
    return period;
  }
  // The dimension attribute that a dimension's table carries for an attribute.
  TSDimensionAttribute* DimensionAttribute(TSDimension* ADimension, TSAttribute* AAttribute) {
    auto* result = new TSDimensionAttribute(ADimension);
    if (!ADimension->DimensionAttributes.Contains(result)) ADimension->DimensionAttributes.Add(result);
    result->Attribute = AAttribute;
    return result;
  }
};

// A field of a table bound to an entity, with its column name.
inline TSField* AddField(TSTable* ATable, const QString& AColumn, TSEntity* AEntity) {
  TSField* field = ATable->AddField();
  field->SetCode(AColumn);
  field->SetEntity(AEntity);
  return field;
}

inline TSDimensionTableField* AddDimensionField(TSDimensionTable* ATable, const QString& AColumn, TSEntity* AEntity,
                                                TSKeyKind AKeyKind = TSKeyKind::kkForeign,
                                                TSDimensionTableFieldOptions AOptions = {}) {
  auto* field = static_cast<TSDimensionTableField*>(AddField(ATable, AColumn, AEntity));
  field->KeyKind = AKeyKind;
  field->Options = AOptions;
  return field;
}

// The codes of a table's fields' columns, in list order.
inline QStringList FieldCodes(const TSTable* ATable) {
  QStringList result;
  for (int i = 0; i < ATable->Fields.Count(); ++i) result << ATable->Field(i)->GetCode();
  return result;
}

}  // namespace ulmaro::test
