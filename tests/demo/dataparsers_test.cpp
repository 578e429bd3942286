// The data parsers and exclusive measures on the demo's embedded database: values that
// count each member of their level once above it, calculated exclusive values computed per
// member while the stack loads, and quantity filters applied in memory; every record is
// compared with the same aggregation computed here over the raw fact rows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "data/datacell.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "data/pile.h"
#include "data/shotparsers.h"
#include "data/shotplan.h"
#include "demonames.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/product.h"
#include "query/kernelobjectmodel.h"
#include "query/kernelroutines.h"
#include "query/scenery.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/repository.h"
#include "repository/sqlengine.h"
#include "repository/value.h"
#include "support/dataaccessenvironment.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A data engine planned from a request-shaped input over the sales of 2011, which builds
// its data parsers as the shot does.
class TSParserDemoEngine : public TSDataEngine {
 public:
  TSShotPlanInput Input;
  TSLevelEntity* LastLevelEntity = nullptr;
  // The days each fact is read over; 2011 for a fact not listed.
  std::map<const TSFact*, std::pair<TDateTime, TDateTime>> Days;

  bool CreateSeeds() override {
    qint8 first = 0;
    bool relational = false;
    QString error;
    return PlanShot(*this, Input, first, error, relational);
  }
  bool HasTotals() const override { return true; }
  QString GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const override {
    const auto found = Days.find(AUnion.Fact);
    const auto days = found != Days.end() ? found->second : std::pair{EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31)};
    return AExpression + u" BETWEEN "_s + FormatDBMSDate(DBMSKind(), days.first) + u" AND "_s +
           FormatDBMSDate(DBMSKind(), days.second);
  }
  bool PrepareDataStackFilters(TSDataStack* ADataStack, bool AApplyFilters) override {
    return PrepareShotDataParsers(*this, *ADataStack, AApplyFilters, LastLevelEntity, Sort);
  }
  TSDataParserSorter Sort = SortDataParsers;
};

struct TSRawSale {
  TDateTime Date = 0;
  QString Region, Category, Subcategory, Province, Customer;
  double Document = 0;
  double Amount = 0, Cost = 0;
};

// What the records of a stack hold: per key path (region, category, ...; empty for the
// total), the value of one column, NaN for null.
using TSKeyPath = std::vector<QString>;

QString ParsedKeyText(const TSDataBlock& ABlock, int ARecord) {
  const quint8* record = ABlock.GetRecordAddress(ARecord);
  if (ABlock.IsNullKey(record)) return u"#NULL"_s;
  const TSDataCell* key = ABlock.KeyDataCell;
  const quint8* address = ABlock.GetKeyAddress(record);
  if (key->DataType() == TSDataType::dtChar)
    return QString::fromLatin1(reinterpret_cast<const char*>(address + 1), address[0]);
  if (key->DataType() == TSDataType::dtWideVarChar || key->DataType() == TSDataType::dtWideChar) {
    QString text;
    for (const quint8* p = address; p[0] || p[1]; p += 2) text += QChar(char16_t(p[0] | (p[1] << 8)));
    return text;
  }
  if (key->IsVarCell()) return QString::fromLatin1(reinterpret_cast<const char*>(address));
  return QString::number(key->GetDouble(record));
}

std::map<TSKeyPath, double> StackValues(const TSDataStack& AStack, const TSValue* AValue) {
  std::map<TSKeyPath, double> values;
  std::function<void(const TSDataBlock*, int, TSKeyPath)> walk = [&](const TSDataBlock* ABlock, int ARecord,
                                                                     TSKeyPath APath) {
    if (ABlock->LevelEntity) APath.push_back(ParsedKeyText(*ABlock, ARecord));
    const quint8* record = ABlock->GetRecordAddress(ARecord);
    for (const auto& cell : ABlock->DataCells)
      if (cell->DataColumn && cell->DataColumn->Plot && cell->DataColumn->DraftKind == TSDraftKind::drfkData &&
          cell->DataColumn->Plot->Seed->Value == AValue && cell.get() != ABlock->KeyDataCell)
        values[APath] = ABlock->IsNull(record, cell->Id) ? std::nan("") : cell->GetDouble(record);
    if (!ABlock->ChildDataBlock) return;
    for (int r = ABlock->GetChildFirstRecordIndex(ARecord); r <= ABlock->GetChildLastRecordIndex(ARecord); ++r)
      walk(ABlock->ChildDataBlock, r, APath);
  };
  const TSDataBlock* top = AStack.DataBlocks.front().get();
  for (int r = 0; r < top->RecordCount; ++r) walk(top, r, {});
  return values;
}

class DataParsersDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    TSDemoHome& home = SQLiteHome();
    ASSERT_TRUE(home.Written) << home.Error.toStdString();
    Datamart = Demo.OpenDatamart(home.Folder.path());
    ASSERT_NE(Datamart, nullptr);
    ASSERT_TRUE(Datamart->Database->Open());
    Datamart->SQLEngine->Options = {};
    ReadRawSales();
  }
  void TearDown() override { Demo.Close(); }

  QString Q(const QString& AName) const { return QuoteDBMSName(Datamart->Database->DBMSKind, AName); }

  // The sales of 2011 with their region, category and subcategory.
  void ReadRawSales() {
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    const QString select =
        u"SELECT V.%1, P.%2, S.%3, A.%4, V.%5, V.%6, C.%13, V.%12, V.%15 FROM %7 V, %8 C, %9 P, %10 A, %11 S "
        u"WHERE C.%12 = V.%12 AND P.%13 = C.%13 AND A.%14 = V.%14 AND S.%4 = A.%4"_s
            .arg(Q(u"GIORNO"_s), Q(u"COD_REGIONE"_s), Q(u"COD_CATEGORIA"_s), Q(u"COD_SOTTOCATEGORIA"_s),
                 Q(u"IMPORTO"_s), Q(u"COSTO"_s), Q(u"VENDITE"_s), Q(u"CLIENTI"_s), Q(u"PROVINCE"_s))
            .arg(Q(u"ARTICOLI"_s), Q(u"SOTTOCATEGORIE"_s), Q(u"COD_CLIENTE"_s), Q(u"COD_PROVINCIA"_s),
                 Q(u"COD_ARTICOLO"_s), Q(u"NUM_DOCUMENTO"_s));
    ASSERT_TRUE(engine.ExecSelect(select, false)) << engine.ErrorMessage.toStdString();
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord()) {
      const TDateTime date = engine.GetDate(0, isNull);
      if (date < EncodeDate(2011, 1, 1) || date > EncodeDate(2011, 12, 31)) continue;
      TSRawSale sale;
      sale.Date = date;
      sale.Region = engine.GetString(1, isNull);
      sale.Category = engine.GetString(2, isNull);
      sale.Subcategory = engine.GetString(3, isNull);
      sale.Amount = engine.GetDouble(4, isNull, false);
      sale.Cost = engine.GetDouble(5, isNull, false);
      sale.Province = engine.GetString(6, isNull);
      sale.Customer = engine.GetString(7, isNull);
      sale.Document = engine.GetDouble(8, isNull, false);
      Sales.push_back(sale);
    }
    engine.CloseSelect();
    ASSERT_GT(Sales.size(), 1000u);
  }

  // The budget of 2011 per region, from the raw rows.
  std::map<QString, double> BudgetByRegion() const {
    std::map<QString, double> budget;
    TSDatabaseEngine& raw = *Datamart->Database->DatabaseEngine();
    EXPECT_TRUE(raw.ExecSelect(u"SELECT %1, %2, %3 FROM %4"_s.arg(Q(u"MESE"_s), Q(u"COD_REGIONE"_s),
                                                                  Q(u"IMPORTO_BUDGET"_s), Q(u"BUDGET"_s)),
                               false));
    bool isNull = false;
    for (; !raw.Eof; raw.NextRecord()) {
      const TDateTime month = raw.GetDate(0, isNull);
      if (month >= EncodeDate(2011, 1, 1) && month <= EncodeDate(2011, 12, 31))
        budget[raw.GetString(1, isNull)] += raw.GetDouble(2, isNull, false);
    }
    raw.CloseSelect();
    return budget;
  }

  TSLevelEntity* Level(const char16_t* ACode) const {
    return dynamic_cast<TSLevelEntity*>(Datamart->Library->Dimensions.FindByCode(QString::fromUtf16(ACode)));
  }
  TSMeasure* Measure(const char16_t* ACode) const {
    return static_cast<TSMeasure*>(Datamart->Library->Measures.FindByCode(QString::fromUtf16(ACode)));
  }
  // Makes a measure exclusive to a level, aggregated above it.
  TSValue* MakeExclusive(const char16_t* ACode, TSLevelEntity* ALevel, TSAggregationKind AAggregationKind,
                         bool AAllowLowers,
                         TSAggregationLevelKind ALevelKind = TSAggregationLevelKind::alkExclusive) {
    TSMeasure* measure = Measure(ACode);
    measure->ExclusiveParams = std::make_unique<TSExclusiveParams>();
    TSExclusiveParams& params = *measure->ExclusiveParams;
    params.AllowLowers = AAllowLowers;
    params.AggregateHighers = true;
    params.AggregationKind = AAggregationKind;
    params.AggregationLevelKind = ALevelKind;
    params.LevelEntity = ALevel;
    TSValue* value = measure->GetValue();
    value->Close();
    EXPECT_TRUE(value->Open());
    EXPECT_TRUE(value->GetExclusive());
    return value;
  }

  // An engine over the sales fact for the levels and quantities.
  TSFact* Fact(const char16_t* ACode) const {
    auto* fact = static_cast<TSFact*>(Datamart->Library->Facts.FindByCode(QString::fromUtf16(ACode)));
    EXPECT_TRUE(fact && fact->Open());
    return fact;
  }

  std::unique_ptr<TSParserDemoEngine> NewEngine(const std::vector<const char16_t*>& ALevels,
                                                const std::vector<const char16_t*>& AMeasures) {
    auto engine = std::make_unique<TSParserDemoEngine>();
    engine->Datamart = Datamart;
    engine->Input.Sceneries[0] = &Primary;
    engine->Input.Historical = true;
    TSFact* fact = Fact(demo::SalesFact);
    engine->Input.Facts.push_back(fact);
    engine->Input.ScalePeriodValue = fact->TimeDimension->GetValue();
    for (const char16_t* code : ALevels) engine->Input.ShotLevelEntities.push_back(Level(code));
    engine->LastLevelEntity = engine->Input.ShotLevelEntities.back();
    for (const char16_t* code : AMeasures) engine->Input.QuantityEntities.push_back(Measure(code));
    return engine;
  }

  TSFilter* NewFilter(TSValue* AValue, TSFilterOperator AOperator, double AValue1, TSLevelEntity* ALevel) {
    Filters.push_back(std::make_unique<TSFilter>(Datamart));
    TSFilter* filter = Filters.back().get();
    filter->SetValue(AValue);
    filter->FilterOperator = AOperator;
    filter->LevelEntity = ALevel;
    auto* row = new TSDataRecord(true);
    row->AddDouble(AValue1);
    filter->ValueTable->DataTable->DataRecords().Add(row);
    return filter;
  }

  // Sums of a column of the raw sales per key path, from the total down to the given depth.
  std::map<TSKeyPath, double> SumsBy(int ADepth, const std::function<double(const TSRawSale&)>& AValue) const {
    std::map<TSKeyPath, double> sums;
    for (const TSRawSale& sale : Sales) {
      const TSKeyPath full = {sale.Region, sale.Category, sale.Subcategory};
      for (int depth = 0; depth <= ADepth; ++depth)
        sums[TSKeyPath(full.begin(), full.begin() + depth)] += AValue(sale);
    }
    return sums;
  }

  TSDatamart* Datamart = nullptr;
  TSDemoSession Demo;
  std::vector<TSRawSale> Sales;
  std::vector<std::unique_ptr<TSFilter>> Filters;
  TSScenery Primary{nullptr, TSSceneryKind::scPrimary};
  TSScriptedMessageUI ui;
  TSScriptedShell shell;

};

void ExpectValues(const std::map<TSKeyPath, double>& AActual, const std::map<TSKeyPath, double>& AExpected) {
  EXPECT_EQ(AActual.size(), AExpected.size());
  for (const auto& [path, value] : AActual)
    EXPECT_TRUE(AExpected.count(path)) << "unexpected " << QStringList(path.begin(), path.end()).join(u'/').toStdString()
                                       << " " << value;
  for (const auto& [path, want] : AExpected) {
    const auto found = AActual.find(path);
    const QString where = path.empty() ? u"total"_s : QStringList(path.begin(), path.end()).join(u'/');
    ASSERT_NE(found, AActual.end()) << where.toStdString();
    EXPECT_NEAR(found->second, want, std::fabs(want) * 1e-9 + 1e-6) << where.toStdString();
  }
}

// The largest sale of each category counts once in every level above the category: a
// region adds up its categories' largest sales, and the total takes each category's
// largest sale over all regions once, which is not the sum of the regions.
TEST_F(DataParsersDemoTest, ExclusiveMeasureCountsEachMemberOfItsLevelOnce) {
  TSValue* largest = MakeExclusive(u"IMPORTO", Level(u"CATEGORIA"), TSAggregationKind::dakSum, true);
  Measure(u"IMPORTO")->FunctionKind = TSFunctionKind::fkMax;
  auto engine = NewEngine({u"REGIONE", u"CATEGORIA", u"SOTTOCATEGORIA"}, {u"IMPORTO"});
  ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
  TSDataStack& stack = *engine->DataStack;

  std::map<TSKeyPath, double> max;
  std::map<QString, double> categoryMax;
  for (const TSRawSale& sale : Sales) {
    for (const TSKeyPath& path : {TSKeyPath{sale.Region, sale.Category},
                                  TSKeyPath{sale.Region, sale.Category, sale.Subcategory}}) {
      auto [it, added] = max.insert({path, sale.Amount});
      if (!added) it->second = std::max(it->second, sale.Amount);
    }
    auto [it, added] = categoryMax.insert({sale.Category, sale.Amount});
    if (!added) it->second = std::max(it->second, sale.Amount);
  }
  std::map<TSKeyPath, double> expected = max;
  double total = 0, regionsSum = 0;
  for (const auto& [path, value] : max)
    if (path.size() == 2) expected[{path[0]}] += value;
  for (const auto& [category, value] : categoryMax) total += value;
  for (const auto& [path, value] : expected)
    if (path.size() == 1) regionsSum += value;
  expected[{}] = total;
  ASSERT_GT(regionsSum, total * 1.01) << "the demo's categories sell in several regions";
  ExpectValues(StackValues(stack, largest), expected);

  // The blocks above the category keep a pile per category in every record.
  const TSDataBlock* region = stack.DataBlocks[1].get();
  TSDataCell* cell = nullptr;
  for (const auto& c : region->DataCells)
    if (c.get() != region->KeyDataCell && c->DataColumn->Plot->Seed->Value == largest) cell = c.get();
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->ModelPile(), nullptr);
  EXPECT_EQ(cell->ModelPile()->DataBlock, stack.DataBlocks[2].get());
  EXPECT_TRUE(stack.DataBlocks[2]->IsPileKey);

  // A stack of the regions alone keeps the category block, whose members key the piles.
  TSDataStack* regions = engine->AcquireDataStack({Level(u"REGIONE")}, 1, false);
  ASSERT_NE(regions, nullptr);
  ASSERT_EQ(regions->DataBlockCount(), 3);
  EXPECT_EQ(regions->DetailDataBlock->LevelEntity, Level(u"CATEGORIA"));
  std::map<TSKeyPath, double> upper;
  for (const auto& [path, value] : expected)
    if (path.size() <= 2) upper[path] = value;
  ExpectValues(StackValues(*regions, largest), upper);
}

// A calculated exclusive value is computed per category by a data parser when the category
// closes, and above it each category's margin is taken once: the largest margin of a
// region's categories, and the largest margin of a category over every region.
TEST_F(DataParsersDemoTest, CalculatedExclusiveValueIsComputedPerMemberOfItsLevel) {
  TSValue* margin = MakeExclusive(u"MARGINE", Level(u"CATEGORIA"), TSAggregationKind::dakMax, true);
  auto engine = NewEngine({u"REGIONE", u"CATEGORIA", u"SOTTOCATEGORIA"}, {u"MARGINE"});
  ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
  TSDataStack& stack = *engine->DataStack;
  for (int b = 0; b < stack.DataBlockCount(); ++b)
    EXPECT_EQ(stack.DataBlock(b)->ExclusiveDataParsers.size(), 1u) << b;

  const auto sums = SumsBy(3, [](const TSRawSale& ASale) { return ASale.Amount - ASale.Cost; });
  std::map<TSKeyPath, double> expected;
  std::map<QString, double> byCategory;
  for (const TSRawSale& sale : Sales) byCategory[sale.Category] += sale.Amount - sale.Cost;
  for (const auto& [path, value] : sums)
    if (path.size() >= 2) expected[path] = value;
  for (const auto& [path, value] : sums)
    if (path.size() == 2) {
      auto [it, added] = expected.insert({{path[0]}, value});
      if (!added) it->second = std::max(it->second, value);
    }
  double total = -1e300;
  for (const auto& [category, value] : byCategory) total = std::max(total, value);
  expected[{}] = total;
  ExpectValues(StackValues(stack, margin), expected);

  // A stack in another order is loaded with its own parsers, without filters.
  TSDataStack* other =
      engine->AcquireDataStack({Level(u"CATEGORIA"), Level(u"REGIONE"), Level(u"SOTTOCATEGORIA")}, 3, false);
  ASSERT_NE(other, nullptr);
  const auto reordered = StackValues(*other, margin);
  EXPECT_NEAR(reordered.at({}), total, std::fabs(total) * 1e-9);
  for (const auto& [category, value] : byCategory)
    EXPECT_NEAR(reordered.at({category}), value, std::fabs(value) * 1e-9 + 1e-6) << category.toStdString();
}

// A stack ordered by a level the engine never fetched cannot be made: the engine answers
// none rather than sorting by a key its records lack.
TEST_F(DataParsersDemoTest, StackOfALevelTheEngineNeverFetchedIsRefused) {
  auto engine = NewEngine({u"REGIONE", u"PROVINCIA", u"CLIENTE"}, {u"IMPORTO"});
  ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
  ASSERT_NE(Level(u"AGENTE"), nullptr);
  EXPECT_EQ(engine->AcquireDataStack({Level(u"AGENTE"), Level(u"REGIONE")}, 2, false), nullptr);
  EXPECT_EQ(engine->AcquireDataStack({Level(u"REGIONE"), Level(u"AGENTE")}, 1, false), nullptr);
  EXPECT_NE(engine->AcquireDataStack({Level(u"PROVINCIA"), Level(u"REGIONE")}, 2, false), nullptr);
}

// Aggregated from the lower level, a calculated exclusive value is computed per category
// and per subcategory only; a region takes the largest margin of its categories and the
// total the largest margin of the regions, not of the categories over every region.
TEST_F(DataParsersDemoTest, ExclusiveValueAggregatedFromTheLowerLevelTakesItsChildren) {
  TSValue* margin = MakeExclusive(u"MARGINE", Level(u"CATEGORIA"), TSAggregationKind::dakMax, true,
                                  TSAggregationLevelKind::alkLower);
  auto engine = NewEngine({u"REGIONE", u"CATEGORIA", u"SOTTOCATEGORIA"}, {u"MARGINE"});
  ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
  const TSDataStack& stack = *engine->DataStack;
  for (int b = 0; b < stack.DataBlockCount(); ++b) {
    const auto& parsers = stack.DataBlock(b)->ExclusiveDataParsers;
    ASSERT_EQ(parsers.size(), b >= 2 ? 1u : 0u) << b;
    if (b >= 2) {
      EXPECT_EQ(parsers[0]->ExclusiveDataBlock, nullptr);
    }
  }

  const auto sums = SumsBy(3, [](const TSRawSale& ASale) { return ASale.Amount - ASale.Cost; });
  std::map<TSKeyPath, double> expected;
  std::map<QString, double> byCategory;
  for (const TSRawSale& sale : Sales) byCategory[sale.Category] += sale.Amount - sale.Cost;
  for (const auto& [path, value] : sums)
    if (path.size() >= 2) expected[path] = value;
  double total = -1e300, categoriesTotal = -1e300;
  for (const auto& [path, value] : sums)
    if (path.size() == 2) {
      auto [it, added] = expected.insert({{path[0]}, value});
      if (!added) it->second = std::max(it->second, value);
      total = std::max(total, value);
    }
  for (const auto& [category, value] : byCategory) categoriesTotal = std::max(categoriesTotal, value);
  ASSERT_GT(std::fabs(total - categoriesTotal), 1.0) << "the two readings of the total differ on the demo";
  expected[{}] = total;
  ExpectValues(StackValues(stack, margin), expected);
}

// An error while the data parsers are built fails the open with message 9525.
TEST_F(DataParsersDemoTest, AFailureBuildingTheDataParsersFailsTheOpen) {
  MakeExclusive(u"MARGINE", Level(u"CATEGORIA"), TSAggregationKind::dakMax, true);
  auto engine = NewEngine({u"REGIONE", u"CATEGORIA"}, {u"MARGINE"});
  engine->Sort = [](std::vector<TSDataParser*>&) { throw std::runtime_error("no order"); };
  EXPECT_FALSE(engine->Open());
  DrainDeferredMessages();
  bool shown = false;
  for (const TSMsgBoxRequest& dialog : ui.Dialogs)
    shown = shown || dialog.Text == SplitMessageMarkup(GetEventMessage(9525)).Text;
  EXPECT_TRUE(shown);
}

// A filter on a quantity placed above the last level is applied in memory: the regions
// whose amount is not above the threshold are dropped with their categories; the filter
// is written into no HAVING.
TEST_F(DataParsersDemoTest, QuantityFilterAtAHigherLevelDropsWholeRecords) {
  const auto sums = SumsBy(2, [](const TSRawSale& ASale) { return ASale.Amount; });
  std::vector<double> regionSums;
  for (const auto& [path, value] : sums)
    if (path.size() == 1) regionSums.push_back(value);
  ASSERT_GE(regionSums.size(), 3u);
  std::sort(regionSums.begin(), regionSums.end());
  // Between two regions' sums, so that rounding decides nothing.
  const double threshold = (regionSums[regionSums.size() / 2 - 1] + regionSums[regionSums.size() / 2]) / 2;

  auto engine = NewEngine({u"REGIONE", u"CATEGORIA"}, {u"IMPORTO"});
  TSValue* amount = Measure(u"IMPORTO")->GetValue();
  engine->Input.Filters.push_back(NewFilter(amount, TSFilterOperator::foGreater, threshold, Level(u"REGIONE")));
  ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
  EXPECT_FALSE(engine->SelectCommand.GetSQLCommand().contains(u"HAVING"_s));
  const TSDataStack& stack = *engine->DataStack;
  ASSERT_EQ(stack.DataBlocks[1]->FilterDataParsers[0].size(), 1u);

  std::map<TSKeyPath, double> expected;
  double total = 0;
  for (const auto& [path, value] : sums) {
    if (path.empty() || sums.at({path[0]}) <= threshold) continue;
    expected[path] = value;
    if (path.size() == 1) total += value;
  }
  expected[{}] = total;
  ExpectValues(StackValues(stack, amount), expected);
}

// A filter on a calculated measure has no column to read: its parser computes the margin
// of each region from the amount and cost cells and keeps the regions above the threshold.
TEST_F(DataParsersDemoTest, FilterOnACalculatedMeasureComputesItFromItsOperands) {
  const auto margins = SumsBy(1, [](const TSRawSale& ASale) { return ASale.Amount - ASale.Cost; });
  const auto amounts = SumsBy(1, [](const TSRawSale& ASale) { return ASale.Amount; });
  std::vector<double> sorted;
  for (const auto& [path, value] : margins)
    if (path.size() == 1) sorted.push_back(value);
  std::sort(sorted.begin(), sorted.end());
  const double threshold = (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;

  auto engine = NewEngine({u"REGIONE"}, {u"IMPORTO"});
  TSValue* margin = Measure(u"MARGINE")->GetValue();
  engine->Input.Filters.push_back(NewFilter(margin, TSFilterOperator::foGreater, threshold, nullptr));
  ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
  const TSDataBlock& regions = *engine->DataStack->DataBlocks[1];
  ASSERT_EQ(regions.FilterDataParsers[0].size(), 1u);
  const TSDataParser& parser = *regions.FilterDataParsers[0][0];
  EXPECT_EQ(parser.DataCell, nullptr);
  ASSERT_EQ(parser.DataParserVariables.size(), 2u);
  for (const auto& variable : parser.DataParserVariables) EXPECT_NE(variable->DataCell, nullptr);

  std::map<TSKeyPath, double> expected;
  double total = 0;
  for (const auto& [path, value] : margins)
    if (path.size() == 1 && value > threshold) {
      expected[path] = amounts.at(path);
      total += amounts.at(path);
    }
  expected[{}] = total;
  ASSERT_FALSE(expected.size() == margins.size()) << "the threshold keeps only some regions";
  ExpectValues(StackValues(*engine->DataStack, Measure(u"IMPORTO")->GetValue()), expected);
}

// A slave quantity shows only where a master quantity has a value: over one day of sales
// and the year's budget, only the regions that sold that day keep their budget.
TEST_F(DataParsersDemoTest, SlaveQuantitiesShowOnlyWhereAMasterHasAValue) {
  const TDateTime day = EncodeDate(2011, 3, 15);
  std::map<QString, double> soldThatDay;
  for (const TSRawSale& sale : Sales)
    if (sale.Date == day) soldThatDay[sale.Region] += sale.Amount;
  const std::map<QString, double> budget = BudgetByRegion();
  ASSERT_FALSE(soldThatDay.empty());
  ASSERT_LT(soldThatDay.size(), budget.size()) << "some regions sold nothing that day";

  for (const bool slave : {true, false}) {
    SCOPED_TRACE(slave ? "slave" : "master");
    auto engine = NewEngine({u"REGIONE"}, {u"IMPORTO", u"IMPORTO_BUDGET"});
    engine->Input.Facts.push_back(Fact(demo::BudgetFact));
    engine->Days[engine->Input.Facts[0]] = {day, day};
    if (slave) engine->Input.SlaveQuantityEntities.push_back(Measure(u"IMPORTO_BUDGET"));
    ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
    const TSDataBlock& regions = *engine->DataStack->DetailDataBlock;
    EXPECT_EQ(regions.FilterDataParsers[1].size(), slave ? 1u : 0u);
    std::map<TSKeyPath, double> expected;
    double total = 0;
    for (const auto& [region, value] : budget)
      if (!slave || soldThatDay.count(region)) {
        expected[{region}] = value;
        total += value;
      }
    expected[{}] = total;
    ExpectValues(StackValues(*engine->DataStack, Measure(u"IMPORTO_BUDGET")->GetValue()), expected);
  }
}

// A count of distinct subcategories: with the subcategory in the stack every record counts
// the members below it in a pile; without it a category copies the database's count, a
// region adds its categories' counts (each subcategory has one category), and the total,
// where subcategories repeat across regions, has no defined count.
TEST_F(DataParsersDemoTest, CountsOfDistinctMembersCountEachMemberOnce) {
  std::map<TSKeyPath, std::set<QString>> members;
  for (const TSRawSale& sale : Sales) {
    const TSKeyPath full = {sale.Region, sale.Category, sale.Subcategory};
    for (int depth = 0; depth <= 3; ++depth) members[TSKeyPath(full.begin(), full.begin() + depth)].insert(sale.Subcategory);
  }
  TSLevelEntity* subcategory = Level(u"SOTTOCATEGORIA");
  TSValue* distinct = subcategory->GetCountDistinctValue();
  {
    auto engine = NewEngine({u"REGIONE", u"CATEGORIA", u"SOTTOCATEGORIA"}, {});
    engine->Input.QuantityEntities.push_back(subcategory);
    ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
    std::map<TSKeyPath, double> expected;
    for (const auto& [path, set] : members) expected[path] = double(set.size());
    ExpectValues(StackValues(*engine->DataStack, distinct), expected);
  }
  {
    auto engine = NewEngine({u"REGIONE", u"CATEGORIA"}, {});
    engine->Input.QuantityEntities.push_back(subcategory);
    ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
    std::map<TSKeyPath, double> expected;
    for (const auto& [path, set] : members)
      if (!path.empty() && path.size() <= 2) expected[path] = double(set.size());
    auto actual = StackValues(*engine->DataStack, distinct);
    ASSERT_TRUE(actual.count({}));
    EXPECT_TRUE(std::isnan(actual.at({})));
    const TSDataBlock& total = *engine->DataStack->TotalDataBlock;
    for (const auto& cell : total.DataCells)
      if (cell->DataColumn->Plot && cell->DataColumn->Plot->Seed->Value == distinct) {
        EXPECT_TRUE(total.IsUndefined(total.GetRecordAddress(0), cell->Id));
      }
    actual.erase(TSKeyPath{});
    ExpectValues(actual, expected);
  }
}

// The cell of a value in a block, not its key.
TSDataCell* ValueCell(const TSDataBlock& ABlock, const TSValue* AValue) {
  for (const auto& cell : ABlock.DataCells)
    if (cell.get() != ABlock.KeyDataCell && cell->DataColumn && cell->DataColumn->Plot &&
        cell->DataColumn->DraftKind == TSDraftKind::drfkData && cell->DataColumn->Plot->Seed->Value == AValue)
      return cell.get();
  return nullptr;
}

// Counts of distinct regions, provinces and customers over region > province > customer
// and over the same stack without its lower levels. With the counted level in the stack
// every record holds the count of its rows' distinct members; without it a record adds
// its children's counts where they share no member (the child's level groups the counted
// one) and is undefined elsewhere. What a block reports as its aggregation is what its
// cells do.
TEST_F(DataParsersDemoTest, CountsOfDistinctMembersAgreeWithTheRawRowsAtEveryLevel) {
  const std::vector<const char16_t*> levels = {u"REGIONE", u"PROVINCIA", u"CLIENTE"};
  const auto memberOf = [](const TSRawSale& ASale, int ALevel) {
    return ALevel == 0 ? ASale.Region : ALevel == 1 ? ASale.Province : ASale.Customer;
  };
  for (int counted = 0; counted < 3; ++counted)
    for (int depth = 1; depth <= 3; ++depth) {
      SCOPED_TRACE(QString::fromUtf16(levels[std::size_t(counted)]).toStdString() + " over " + std::to_string(depth) +
                   " levels");
      std::map<TSKeyPath, std::set<QString>> members;
      for (const TSRawSale& sale : Sales) {
        const TSKeyPath full = {sale.Region, sale.Province, sale.Customer};
        for (int d = 0; d <= depth; ++d) members[TSKeyPath(full.begin(), full.begin() + d)].insert(memberOf(sale, counted));
      }
      // Whether a record's count follows from its children's counts (or from the rows).
      const bool scalarInStack = counted < depth;
      std::map<TSKeyPath, bool> derivable;
      for (auto it = members.rbegin(); it != members.rend(); ++it) {
        const auto& [path, set] = *it;
        if (int(path.size()) == depth || scalarInStack) {
          derivable[path] = true;
          continue;
        }
        bool all = true;
        std::size_t sum = 0;
        for (const auto& [child, childSet] : members)
          if (child.size() == path.size() + 1 && std::equal(path.begin(), path.end(), child.begin())) {
            sum += childSet.size();
            all = all && derivable.at(child);
          }
        derivable[path] = all && sum == set.size();
      }

      TSLevelEntity* entity = Level(levels[std::size_t(counted)]);
      TSValue* distinct = entity->GetCountDistinctValue();
      auto engine = NewEngine(std::vector<const char16_t*>(levels.begin(), levels.begin() + depth), {});
      engine->Input.QuantityEntities.push_back(entity);
      ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
      const TSDataStack& stack = *engine->DataStack;
      const auto actual = StackValues(stack, distinct);
      EXPECT_EQ(actual.size(), members.size());
      for (const auto& [path, set] : members) {
        const QString where = path.empty() ? u"total"_s : QStringList(path.begin(), path.end()).join(u'/');
        const auto found = actual.find(path);
        ASSERT_NE(found, actual.end()) << where.toStdString();
        if (derivable.at(path)) {
          EXPECT_EQ(found->second, double(set.size())) << where.toStdString();
        } else {
          EXPECT_TRUE(std::isnan(found->second)) << where.toStdString() << " " << found->second;
        }
      }

      for (const auto& block : stack.DataBlocks) {
        if (!block->ChildDataBlock) continue;
        TSFunctionKind function;
        TSAggregationKind kind;
        TSAggregationLevelKind level;
        bool higher = false;
        ASSERT_TRUE(block->GetAggregationParams(distinct, function, kind, level, higher));
        const TSDataCell* cell = ValueCell(*block, distinct);
        ASSERT_NE(cell, nullptr);
        if (!scalarInStack) {
          EXPECT_EQ(kind, cell->AggregationKind) << "block " << block->Id;
        } else if (block->Id >= counted + 1) {
          EXPECT_EQ(kind, TSAggregationKind::dakCopy) << "block " << block->Id;
        } else {
          // Above the counted level each member lies under one child.
          EXPECT_EQ(kind, TSAggregationKind::dakSum) << "block " << block->Id;
        }
      }
    }
}

// A count of distinct members scalar on the customer and exclusive to the province: the
// customer keeps the database's count, and above it the value counts the customers (the
// members of its scalar level) in piles keyed by province; each province counts once above
// it, by the largest count: a region takes its province with the most customers and the
// total the province with the most customers of all.
TEST_F(DataParsersDemoTest, ExclusiveCountOfDistinctMembersTakesEachMemberOfItsLevelOnce) {
  TSMeasure* documents = Measure(u"NUM_DOCUMENTI");
  documents->ScalarLevelEntity = Level(u"CLIENTE");
  TSValue* distinct = MakeExclusive(u"NUM_DOCUMENTI", Level(u"PROVINCIA"), TSAggregationKind::dakMax, true);
  ASSERT_EQ(distinct->GetScalarLevelEntity(), Level(u"CLIENTE"));
  std::map<TSKeyPath, std::set<double>> customerDocuments;
  std::map<TSKeyPath, std::set<QString>> provinceCustomers;
  for (const TSRawSale& sale : Sales) {
    customerDocuments[{sale.Region, sale.Province, sale.Customer}].insert(sale.Document);
    provinceCustomers[{sale.Region, sale.Province}].insert(sale.Customer);
  }
  std::map<TSKeyPath, double> expected;
  for (const auto& [path, set] : customerDocuments) expected[path] = double(set.size());
  double total = 0;
  for (const auto& [path, set] : provinceCustomers) {
    expected[path] = double(set.size());
    auto [it, added] = expected.insert({{path[0]}, double(set.size())});
    if (!added) it->second = std::max(it->second, double(set.size()));
    total = std::max(total, double(set.size()));
  }
  expected[{}] = total;

  auto engine = NewEngine({u"REGIONE", u"PROVINCIA", u"CLIENTE"}, {u"NUM_DOCUMENTI"});
  ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
  const TSDataStack& stack = *engine->DataStack;
  ExpectValues(StackValues(stack, distinct), expected);
  const TSDataCell* region = ValueCell(*stack.DataBlocks[1], distinct);
  ASSERT_NE(region, nullptr);
  ASSERT_NE(region->ModelPile(), nullptr);
  EXPECT_EQ(region->ModelPile()->DataBlock, stack.DataBlocks[2].get());
}

// In extended mode (the budget has no customer) a filter on the sales amount is applied in
// memory at the customer and repeated above it as a not-null test; the budget's rows, which
// carry no sales, pass it, so every region keeps both its sales and its budget.
TEST_F(DataParsersDemoTest, FiltersInExtendedModeKeepTheOtherFactsRows) {
  const auto sales = SumsBy(1, [](const TSRawSale& ASale) { return ASale.Amount; });
  auto engine = NewEngine({u"REGIONE", u"CLIENTE"}, {u"IMPORTO", u"IMPORTO_BUDGET"});
  engine->Input.Facts.push_back(Fact(demo::BudgetFact));
  TSValue* amount = Measure(u"IMPORTO")->GetValue();
  engine->Input.Filters.push_back(NewFilter(amount, TSFilterOperator::foGreater, -1e15, nullptr));
  ASSERT_TRUE(engine->Open()) << engine->LastError().toStdString();
  EXPECT_TRUE(engine->ExtendedMode);
  const TSDataStack& stack = *engine->DataStack;
  ASSERT_EQ(stack.DataBlocks[2]->FilterDataParsers[0].size(), 1u);
  ASSERT_EQ(stack.DataBlocks[1]->FilterDataParsers[0].size(), 1u);
  const auto* repeated = static_cast<const TSFilterDataParser*>(stack.DataBlocks[1]->FilterDataParsers[0][0]);
  EXPECT_EQ(repeated->FilterOperator, TSFilterOperator::foNotEqual);
  EXPECT_TRUE(repeated->HasNullItem);
  EXPECT_TRUE(stack.DataBlocks[0]->FilterDataParsers[0].empty());

  const auto actual = StackValues(stack, amount);
  for (const auto& [path, value] : sales)
    if (path.size() == 1) {
      ASSERT_TRUE(actual.count(path)) << path[0].toStdString();
      EXPECT_NEAR(actual.at(path), value, std::fabs(value) * 1e-9);
    }
  const auto budget = StackValues(stack, Measure(u"IMPORTO_BUDGET")->GetValue());
  for (const auto& [region, value] : BudgetByRegion()) {
    ASSERT_TRUE(budget.count({region})) << region.toStdString();
    EXPECT_NEAR(budget.at({region}), value, std::fabs(value) * 1e-9) << region.toStdString();
  }
}

}  // namespace
