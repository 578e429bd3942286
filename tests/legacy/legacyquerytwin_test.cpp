// A legacy query executed on the demo's embedded database and on its PostgreSQL twin: the
// two shots hold the same stacks, and their totals are the DBMS's own GROUP BY. The same
// design built directly through the model gives the same request and response.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "../demo/demotarget.h"
#include "data/datablock.h"
#include "data/datacell.h"
#include "data/datastack.h"
#include "enginetargets.h"
#include "foundation/datetime.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/dialect.h"
#include "foundation/tagfile.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "query/request.h"
#include "query/scenery.h"
#include "support/databaseturn.h"
#include "legacyqueryfixture.h"
#include "support/stacktext.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// An object as its tag file writes it.
QByteArray TagImage(const TSTagFileObject& AObject) {
  TSClipboardFile file;
  AObject.WriteToTagFile(file);
  return file.Image();
}

class LegacyQueryTwin : public LegacyQuery {
 protected:
  // The amounts by region through 2011, imported and executed on the demo in AHomePath:
  // the shot's stacks as images, and the totals checked against the DBMS.
  void Run(const QString& AHomePath, QStringList& AImage) {
    TSDatamart* datamart = OpenDemoIn(AHomePath, u"Admin"_s);
    ASSERT_NE(datamart, nullptr);
    QStringList records = DemoHead();
    records << u"2100\tMESE"_s << u"2210\t0\t40544\t40908"_s << u"3000\tREGIONE"_s << u"4000\tIMPORTO"_s;
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(Write(u"gemelli.zqf"_s, records))) << Dialogs();
    ASSERT_TRUE(file.Execute()) << Dialogs();
    const TSQuery& query = *file.GetQuery();
    ASSERT_NE(query.Response->Shot, nullptr);
    ASSERT_FALSE(query.Response->Shot->DataStacks.empty());
    const TSDataStack& stack = *query.Response->Shot->DataStacks.front();
    ASSERT_GE(stack.DataBlocks.size(), 2u);
    AImage = StackTextImage(stack);

    // The same sums by the DBMS: the grand total, then one per region.
    const TSDBMSKind kind = datamart->Database->DBMSKind;
    const auto q = [&](const char16_t* AName) { return QuoteDBMSName(kind, QString::fromUtf16(AName)); };
    const QString from =
        u" FROM %1 V, %2 C, %3 P WHERE C.%4 = V.%4 AND P.%5 = C.%5 AND V.%6 BETWEEN %7 AND %8"_s.arg(
            q(u"VENDITE"), q(u"CLIENTI"), q(u"PROVINCE"), q(u"COD_CLIENTE"), q(u"COD_PROVINCIA"), q(u"GIORNO"),
            FormatDBMSDate(kind, EncodeDate(2011, 1, 1)), FormatDBMSDate(kind, EncodeDate(2011, 12, 31)));
    std::map<QString, double> expected[2];
    TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
    const QString selects[2] = {
        u"SELECT '*', SUM(V."_s + q(u"IMPORTO") + u')' + from,
        u"SELECT P."_s + q(u"COD_REGIONE") + u", SUM(V."_s + q(u"IMPORTO") + u')' + from + u" GROUP BY P."_s +
            q(u"COD_REGIONE")};
    for (int b = 0; b < 2; ++b) {
      ASSERT_TRUE(engine.ExecSelect(selects[b], false)) << engine.ErrorMessage.toStdString();
      bool isNull = false;
      for (; !engine.Eof; engine.NextRecord()) expected[b][engine.GetString(0, isNull)] = engine.GetDouble(1, isNull, false);
      engine.CloseSelect();
      ASSERT_FALSE(expected[b].empty());
      const std::map<QString, double> got = StackBlockTotals(*stack.DataBlocks[std::size_t(b)]);
      ASSERT_EQ(got.size(), expected[b].size()) << b;
      for (const auto& [key, sum] : expected[b]) {
        ASSERT_TRUE(got.contains(key)) << key.toStdString();
        EXPECT_NEAR(got.at(key), sum, 1e-6 * std::max(1.0, std::abs(sum))) << key.toStdString();
      }
    }
  }
  // The demo closed after the documents on it.
  void CloseDemo() {
    Host.Warehouses.clear();
    Demo.Close();
  }
};

TEST_F(LegacyQueryTwin, StacksOnSQLiteAndPostgreSQLAreEqualAndTotalTheGroupBy) {
  const TSEngineTarget& target = EngineTargets()[1];
  ASSERT_EQ(target.Name, u"PostgreSQL"_s);
  ULMARO_REQUIRE_TARGET(target);
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  QStringList embedded, twin;
  Run(home.Folder.path(), embedded);
  CloseDemo();
  if (HasFatalFailure()) return;
  TSDemoTarget demo(target);
  std::optional<TSDatabaseTurn> turn;
  ASSERT_TRUE(demo.Claim(turn)) << demo.Error.toStdString();
  Run(demo.Folder.path(), twin);
  CloseDemo();
  EXPECT_EQ(twin, embedded);
}

}  // namespace

namespace {

// The amounts through 2011, by month: imported from the legacy records, and built by hand on
// the same template; both executed. Each case adds its records and the same on the model.
struct TSTwoWaysCase {
  const char* Name;
  QStringList Records;
  std::function<void(TSDatamart&, TSRequest&)> Build;
};

TEST_F(LegacyQueryTwin, TheSameDesignImportedOrBuiltGivesEqualRequestsAndResponses) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatamart* opened = OpenDemoIn(home.Folder.path(), u"Admin"_s);
  ASSERT_NE(opened, nullptr);
  TSDatamart& datamart = *opened;
  const auto levels = [](TSDatamart& ADatamart, TSRequest& ARequest, const QStringList& ACodes) {
    for (const QString& code : ACodes) ARequest.LevelEntities.Add(ADatamart.Library->Dimensions.FindByCode(code));
  };
  // Measures, or dimensions counted.
  const auto quantities = [](TSDatamart& ADatamart, TSRequest& ARequest, const QStringList& ACodes) {
    for (const QString& code : ACodes) {
      TSObject* entity = ADatamart.Library->Measures.FindByCode(code);
      ARequest.QuantityEntities.Add(entity ? entity : ADatamart.Library->Dimensions.FindByCode(code));
    }
  };
  const TSTwoWaysCase cases[] = {
      {"VENDITE_REGIONE",
       {u"3000\tREGIONE"_s, u"4000\tIMPORTO"_s},
       [&](TSDatamart& ADatamart, TSRequest& ARequest) {
         levels(ADatamart, ARequest, {u"REGIONE"_s});
         ARequest.QuantityEntities.Add(ADatamart.Library->Measures.FindByCode(u"IMPORTO"_s));
       }},
      {"a filter with rows",
       {u"3000\tREGIONE\tPROVINCIA"_s, u"4000\tIMPORTO\tQUANTITA"_s, u"5000\tREGIONE\tfoEqual\t0\t0\t2\tREGIONE"_s,
        u"5100\tLOM"_s, u"5100\tPIE"_s},
       [&](TSDatamart& ADatamart, TSRequest& ARequest) {
         levels(ADatamart, ARequest, {u"REGIONE"_s, u"PROVINCIA"_s});
         for (const QString& code : {u"IMPORTO"_s, u"QUANTITA"_s})
           ARequest.QuantityEntities.Add(ADatamart.Library->Measures.FindByCode(code));
         auto* region = static_cast<TSDimension*>(ADatamart.Library->Dimensions.FindByCode(u"REGIONE"_s));
         auto* filter = new TSFilter(&ADatamart);
         filter->FilterOperator = TSFilterOperator::foEqual;
         filter->SetValue(region->GetValue());
         for (const QString& code : {u"LOM"_s, u"PIE"_s}) {
           auto* row = new TSDataRecord(true);
           row->AddString(code, region->GetValue()->GetDataType(), false);
           filter->ValueTable->DataTable->DataRecords().Add(row);
         }
         ARequest.AddFilter(nullptr, filter);
       }},
      {"levels and quantities",
       {u"3000\tREGIONE\tPROVINCIA\tCATEGORIA"_s, u"4000\tIMPORTO\tQUANTITA\tMARGINE\tCLIENTE"_s},
       [&](TSDatamart& ADatamart, TSRequest& ARequest) {
         levels(ADatamart, ARequest, {u"REGIONE"_s, u"PROVINCIA"_s, u"CATEGORIA"_s});
         quantities(ADatamart, ARequest, {u"IMPORTO"_s, u"QUANTITA"_s, u"MARGINE"_s, u"CLIENTE"_s});
       }},
      // Regions where more than 20 customers bought: a filter on the count of distinct
      // customers, whose one key is the count itself.
      {"a distinct count filtered (CLIENTE_C)",
       {u"3000\tREGIONE"_s, u"4000\tIMPORTO"_s, u"5000\tCLIENTE_C\tfoGreater\t0\t0\t1\tCLIENTE_C"_s,
        u"5100\t20"_s},
       [&](TSDatamart& ADatamart, TSRequest& ARequest) {
         levels(ADatamart, ARequest, {u"REGIONE"_s});
         quantities(ADatamart, ARequest, {u"IMPORTO"_s});
         auto* customer = static_cast<TSDimension*>(ADatamart.Library->Dimensions.FindByCode(u"CLIENTE"_s));
         auto* filter = new TSFilter(&ADatamart);
         filter->FilterOperator = TSFilterOperator::foGreater;
         filter->SetValue(customer->GetCountDistinctValue());
         const std::unique_ptr<TSList> keys = filter->GetValue()->GetKeyValues();
         ASSERT_TRUE(keys && keys->Count() == 1);
         auto* row = new TSDataRecord(true);
         if (static_cast<TSValue*>((*keys)[0])->GetDataType() == TSDataType::dtDouble)
           row->AddDouble(20, false);
         else
           row->AddInteger(20, false);
         filter->ValueTable->DataTable->DataRecords().Add(row);
         ARequest.AddFilter(nullptr, filter);
       }},
  };
  for (const TSTwoWaysCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList records = DemoHead();
    records << u"2100\tMESE"_s << u"2210\t0\t40544\t40908"_s << c.Records;
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(Write(u"vendite.zqf"_s, records))) << Dialogs();
    ASSERT_TRUE(file.Execute()) << Dialogs();
    TSQuery& imported = *file.GetQuery();
    EXPECT_EQ(imported.Request->Filters.Count(), c.Records.filter(u"5000\t"_s).size());

    TSQuery built(datamart.PlayGroundGrant);
    built.KernelObject = static_cast<TSTemplate*>(datamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    ASSERT_NE(built.KernelObject, nullptr);
    ASSERT_TRUE(built.Open());
    built.Request->SetScalePeriod(static_cast<TSPeriod*>(datamart.Library->Periods.FindByCode(u"MESE"_s)));
    built.Request->PrimaryScenery()->TimeSet->SetSelection(40544, 40908, false);
    c.Build(datamart, *built.Request);
    ASSERT_TRUE(built.Request->Check(false) && built.Execute()) << Dialogs();

    EXPECT_EQ(TagImage(*imported.Request), TagImage(*built.Request));
    const QByteArray importedResponse = TagImage(*imported.Response), builtResponse = TagImage(*built.Response);
    qsizetype at = 0;
    while (at < importedResponse.size() && at < builtResponse.size() && importedResponse[at] == builtResponse[at]) ++at;
    EXPECT_TRUE(importedResponse == builtResponse)
        << "differ at " << at << ": " << importedResponse.mid(at - 16, 48).toHex(' ').toStdString() << " / "
        << builtResponse.mid(at - 16, 48).toHex(' ').toStdString();
    const QStringList importedStack = StackTextImage(*imported.Response->Shot->DataStacks.front());
    EXPECT_GT(importedStack.size(), 4);
    EXPECT_EQ(importedStack, StackTextImage(*built.Response->Shot->DataStacks.front()));
    built.Close();
    EXPECT_EQ(Dialogs(), "");
  }
}

}  // namespace
