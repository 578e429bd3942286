// A small datamart for the query model's tests: two families over measure tables, a time
// dimension with its period table, plain dimensions, periods of three scales, measures of
// both families and calculated ones, facts and hook days.
#pragma once

#include <QtCore/qstringliteral.h>

#include <gtest/gtest.h>

#include <memory>

#include "query/kernel.h"
#include "query/kernelobjectmodel.h"
#include "query/kernelroutines.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/presentation.h"
#include "repository/repositorykind.h"
#include "repository/tabletree.h"
#include "repository/theme.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

// Builds a small datamart in memory as soon as it is constructed. The member initializers create
// the periods, dimensions, families and measures through the helpers below, and the constructor
// body then adds the tables, their fields and the facts that tie them together. Members depend on
// one another in the order of declaration, so moving one can leave a helper with a library or a
// family that is not set yet. A test may call the same helpers to add more, and calls SortMeasures
// again when it has added measures.
struct TSQueryFixture {
  // Without a datamart the fixture has one of its own; with one (a package's) it fills that.
  std::unique_ptr<TSDatamart> OwnDatamart;
  // Declared after OwnDatamart because it may refer to the datamart just made there.
  TSDatamart& Datamart;
  // Stands above the objects, since the helpers called in their initializers pass its address to
  // each constructor.
  TSLibrary& Library = *Datamart.Library;
  TSPeriod* Day = NewPeriod(QStringLiteral("DAY"), TSPeriodScale::psDay);
  TSPeriod* Month = NewPeriod(QStringLiteral("MONTH"), TSPeriodScale::psMonth);
  TSPeriod* Year = NewPeriod(QStringLiteral("YEAR"), TSPeriodScale::ps12Months);
  TSPeriod* MonthOfYear = NewPeriod(QStringLiteral("MONTH_OF_YEAR"), TSPeriodScale::psMonthOfTheYear);
  TSDimension* Date = NewDimension(QStringLiteral("DATE"));
  TSDimension* Customer = NewDimension(QStringLiteral("CUSTOMER"));
  TSDimension* Product = NewDimension(QStringLiteral("PRODUCT"));
  TSFamily* Sales = NewFamily(QStringLiteral("SALES"));
  TSFamily* Stock = NewFamily(QStringLiteral("STOCK"));
  // Takes Sales by value of the pointer, so the families must be initialized before their
  // measures.
  TSMeasure* Amount = NewMeasure(QStringLiteral("AMOUNT"), Sales);
  TSMeasure* Pieces = NewMeasure(QStringLiteral("PIECES"), Stock);
  // The tables and facts stay null until the constructor body has given DATE its period.
  TSMeasureTable* SalesTable = nullptr;
  TSMeasureTable* SalesByCustomer = nullptr;
  TSMeasureTable* StockTable = nullptr;
  TSFact* SalesFact = nullptr;
  TSFact* StockFact = nullptr;

  TSQueryFixture() : TSQueryFixture(nullptr) {}
  // A datamart passed in stays the caller's: OwnDatamart is then null and only the reference is
  // set.
  explicit TSQueryFixture(TSDatamart* ADatamart)
      : OwnDatamart(ADatamart ? nullptr : std::make_unique<TSDatamart>()), Datamart(ADatamart ? *ADatamart : *OwnDatamart) {
    InstallKernelObjectModel();
    // Replaces the kind of a datamart passed in as well.
    Datamart.Database->DBMSKind = TSDBMSKind::dbSQLServer;
    Date->SetPeriod(Day);
    Date->SetTemporal(true);
    Date->SetDataType(TSDataType::dtDate);
    Date->States.Include(TSObjectState::osDataTyped);
    // Links days to months: one column for each of these two periods, while YEAR and MONTH_OF_YEAR
    // get no column here.
    TSPeriodTable* days = Datamart.Catalog->AddPeriodTable();
    days->DBMSTableName = QStringLiteral("DAYS");
    days->SetPeriod(Day);
    Field(days, QStringLiteral("MONTH_ID"), Month);
    Field(days, QStringLiteral("DAY_ID"), Day);

    SalesTable = Table(Sales, QStringLiteral("SALES"));
    Field(SalesTable, QStringLiteral("CUSTOMER_ID"), Customer);
    Field(SalesTable, QStringLiteral("PRODUCT_ID"), Product);
    Field(SalesTable, QStringLiteral("DAY"), Date);
    Field(SalesTable, QStringLiteral("AMOUNT"), Amount);
    // The same measure on a coarser grain: without PRODUCT_ID, a split by product has only the
    // SALES table to draw on.
    SalesByCustomer = Table(Sales, QStringLiteral("SALES_BY_CUSTOMER"));
    Field(SalesByCustomer, QStringLiteral("CUSTOMER_ID"), Customer);
    Field(SalesByCustomer, QStringLiteral("DAY"), Date);
    Field(SalesByCustomer, QStringLiteral("AMOUNT"), Amount);
    // Stock has no customer column, so the two families have just PRODUCT and DATE in common.
    StockTable = Table(Stock, QStringLiteral("STOCK"));
    Field(StockTable, QStringLiteral("PRODUCT_ID"), Product);
    Field(StockTable, QStringLiteral("DAY"), Date);
    Field(StockTable, QStringLiteral("PIECES"), Pieces);

    SalesFact = NewFact(QStringLiteral("F_SALES"), Sales, Date);
    StockFact = NewFact(QStringLiteral("F_STOCK"), Stock, Date);
    Library.UpdateDimensionParentAndHigherEntities(true);
    SortMeasures();
  }
  // Runs before the members are destroyed, so the datamart is still there. The catalog of a
  // datamart passed in is cleared too.
  ~TSQueryFixture() { Datamart.Catalog->Clear(); }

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
  TSFamily* NewFamily(const QString& ACode) {
    auto* family = new TSFamily(&Library);
    family->SetCode(ACode);
    return family;
  }
  TSMeasure* NewMeasure(const QString& ACode, TSFamily* AFamily) {
    auto* measure = new TSMeasure(&Library);
    measure->SetCode(ACode);
    measure->Family = AFamily;
    return measure;
  }
  // A calculated measure over others; AFlags as its formula's tags would give them.
  TSMeasure* NewCalculated(const QString& ACode, std::initializer_list<TSMeasure*> AOperands,
                           TSExpressionFlags AFlags = {}) {
    // No family is assigned, unlike in NewMeasure. The constructor's sort has already run, so
    // SortMeasures must follow before SortedMeasures includes this one.
    auto* measure = new TSMeasure(&Library);
    measure->SetCode(ACode);
    measure->SetKind(TSMeasureKind::mkCalculated);
    TSCalcParams& params = measure->AcquireCalcParams();
    for (TSMeasure* operand : AOperands) params.Measures.Add(operand);
    params.ExpressionFlags = AFlags;
    return measure;
  }
  TSFact* NewFact(const QString& ACode, TSFamily* AFamily, TSDimension* ATimeDimension) {
    auto* fact = new TSFact(&Library);
    fact->SetCode(ACode);
    fact->Family = AFamily;
    fact->TimeDimension = ATimeDimension;
    return fact;
  }
  TSMeasureTable* Table(TSFamily* AFamily, const QString& AName) {
    TSMeasureTable* table = Datamart.Catalog->AddMeasureTable();
    table->DBMSTableName = AName;
    // The catalog creates the table without knowing its family; this line makes the link.
    AFamily->Tables.Add(table);
    return table;
  }
  // The entity tells what the column holds, be it a period, a dimension or a measure.
  static TSField* Field(TSTable* ATable, const QString& AColumn, TSEntity* AEntity) {
    TSField* field = ATable->AddField();
    field->SetCode(AColumn);
    field->SetEntity(AEntity);
    return field;
  }
  // The library's measures in dependency order, as the playground keeps them.
  void SortMeasures() {
    // Starts again from the whole list on each call, so repeated calls add no duplicates, and
    // sorts it apart from Library.Measures.
    Library.SortedMeasures.Assign(&Library.Measures);
    SortMeasuresByDependency(Library.SortedMeasures);
  }
};

}  // namespace ulmaro::test
