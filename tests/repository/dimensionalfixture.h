// A small dimensional model shared by the repository tests: a datamart with a fiscal
// calendar, four periods, three dimensions, an attribute, a family, a time measurement and a
// measure of every function kind.
#pragma once

#include <QtCore/qstringliteral.h>

#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/family.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repositoryfixture.h"

namespace ulmaro::test {

using namespace Qt::StringLiterals;

// A datamart with a fiscal calendar, four periods, three dimensions, a time measurement and a
// measure of every function kind.
struct DimensionalFixture {
  // Members are initialised in the order they are declared, and the initialisers below rely on it:
  // the datamart comes before the reference to its library, and the library before the objects
  // built on it.
  TSDatamart Datamart;
  TSLibrary& Library = *Datamart.Library;
  // Passing the library to the constructor is what enters an object in it, which is why measures
  // can later be found by code without being added. The fixture keeps plain pointers and deletes
  // nothing itself.
  TSCalendar* Fiscal = new TSCalendar(&Library);
  TSPeriod* Day = NewPeriod(u"DAY"_s, TSPeriodScale::psDay);
  TSPeriod* Month = NewPeriod(u"MONTH"_s, TSPeriodScale::psMonth);
  TSPeriod* Quarter = NewPeriod(u"QUARTER"_s, TSPeriodScale::ps3Months);
  TSPeriod* Year = NewPeriod(u"YEAR"_s, TSPeriodScale::ps12Months);
  TSDimension* City = NewDimension(u"CITY"_s);
  TSDimension* Region = NewDimension(u"REGION"_s);
  TSDimension* Country = NewDimension(u"COUNTRY"_s);
  TSAttribute* Name = new TSAttribute(&Library);
  TSFamily* Sales = new TSFamily(&Library);
  // Must stay above Hours and Days, because NewUnit builds each unit on Time.
  TSMeasurement* Time = new TSMeasurement(&Library);
  TSUnitOfMeasurement* Hours = NewUnit(TSUnitOfMeasurementKind::umkHours,
                                       GetSystemObjectCode(TSSystemObjectKind::sokHoursUnitOfMeasurement));
  TSUnitOfMeasurement* Days = NewUnit(TSUnitOfMeasurementKind::umkDays,
                                      GetSystemObjectCode(TSSystemObjectKind::sokDaysUnitOfMeasurement));

  DimensionalFixture() {
    Fiscal->SetCode(u"FISCAL"_s);
    Fiscal->BeginMonth = 4;
    // Only Year and Quarter become fiscal. Day and Month keep no calendar, and the period tests
    // count on that difference.
    Year->Calendar = Fiscal;
    Quarter->Calendar = Fiscal;
    Name->SetCode(u"NAME"_s);
    Name->SetSize(40);
    Sales->SetCode(u"SALES"_s);
    Time->SetCode(GetSystemObjectCode(TSSystemObjectKind::sokTimeMeasurement));
    Days->SetIsDefault(true);
    City->SetTemporal(false);
    Region->SetPeriod(Month);
    for (const TSFunctionKind kind : EnumValues<TSFunctionKind>()) {
      auto* measure = new TSMeasure(&Library);
      // Dropping the two-letter prefix of the enumerator gives the code, so fkCalc becomes M_CALC.
      // Tests look measures up by these codes, so renaming an enumerator changes them.
      measure->SetCode(u"M_"_s + EnumName(kind).mid(2).toUpper());
      measure->FunctionKind = kind;
      measure->Family = Sales;
      measure->Measurement = Time;
      // Values are stored in hours and shown in days, so the two unit references of a measure
      // differ and a mix-up would be noticed.
      measure->DataUnitOfMeasurement = Hours;
      measure->DisplayUnitOfMeasurement = Days;
    }
  }
  TSPeriod* NewPeriod(const QString& ACode, TSPeriodScale AScale) {
    auto* period = new TSPeriod(&Library);
    period->SetCode(ACode);
    period->PeriodScale = AScale;
    return period;
  }
  TSDimension* NewDimension(const QString& ACode) {
    auto* dimension = new TSDimension(&Library);
    dimension->SetCode(ACode);
    return dimension;
  }
  TSUnitOfMeasurement* NewUnit(TSUnitOfMeasurementKind AKind, const QString& ACode) {
    auto* unit = new TSUnitOfMeasurement(Time);
    unit->SetCode(ACode);
    unit->SetKind(AKind);
    return unit;
  }
  TSMeasure* Measure(const QString& ACode) { return static_cast<TSMeasure*>(Library.Measures.FindByCode(ACode)); }
  TSMeasure* Calculated(const QString& ACode, const QString& AExpression) {
    auto* measure = new TSMeasure(&Library);
    measure->SetCode(ACode);
    // The kind is set before CalcParams is used, since the parameters belong to calculated
    // measures. The expression is only stored here, so it may name measures that do not exist yet.
    measure->SetKind(TSMeasureKind::mkCalculated);
    measure->CalcParams->Expression = AExpression;
    measure->CalcParams->Summable = true;
    return measure;
  }
};

}  // namespace ulmaro::test
