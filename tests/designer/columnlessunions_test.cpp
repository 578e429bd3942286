// A plan in which one fact has nothing to select: the sales and the budget read together for
// a sales measure over no level. The budget's branch would be a SELECT (or, gathered in a
// work table, an INSERT) without columns, which no DBMS takes; the engine refuses it before
// anything reaches the database and shows message 9523 once, on the embedded demo.
#include <gtest/gtest.h>

#include "data/dataengine.h"
#include "data/shotplan.h"
#include "foundation/dialect.h"
#include "foundation/messages.h"
#include "query/kernelobjectmodel.h"
#include "query/scenery.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/library.h"
#include "repository/sqlengine.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// An engine planned from the facts and measures given, over 2011.
class TSColumnlessPlanEngine : public TSDataEngine {
 public:
  TSShotPlanInput Input;
  bool Totals = false;

  bool CreateSeeds() override {
    qint8 first = 0;
    bool relational = false;
    QString error;
    if (PlanShot(*this, Input, first, error, relational)) return true;
    ADD_FAILURE() << "not planned: " << error.toStdString();
    return false;
  }
  bool HasTotals() const override { return Totals; }
  QString GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const override {
    Q_UNUSED(AUnion);
    return AExpression + u" BETWEEN "_s + FormatDBMSDate(DBMSKind(), EncodeDate(2011, 1, 1)) + u" AND "_s +
           FormatDBMSDate(DBMSKind(), EncodeDate(2011, 12, 31));
  }
};

class ColumnlessUnions : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    TSDemoHome& home = SQLiteHome();
    ASSERT_TRUE(home.Written) << home.Error.toStdString();
    Datamart = Session.OpenDatamart(home.Folder.path());
    ASSERT_NE(Datamart, nullptr);
    ASSERT_TRUE(Datamart->Database->Open());
    SavedOptions = Datamart->SQLEngine->Options;
  }
  void TearDown() override {
    if (Datamart) Datamart->SQLEngine->Options = SavedOptions;
    Session.Close();
  }

  TSScriptedMessageUI Ui;
  TSScriptedShell Shell;
  TSDemoSession Session;
  TSDatamart* Datamart = nullptr;
  TSSQLEngineOptions SavedOptions;
};

}  // namespace

TEST_F(ColumnlessUnions, TheBranchWithoutColumnsIsRefusedBeforeTheDatabaseSeesIt) {
  const struct {
    const char* Name;
    bool WorkTable;
    bool Totals;
    const char16_t* Refusal;
  } cases[] = {
      // SQLite gathers the branches in a derived table: the budget's inner select is empty.
      {"derived table", false, false, u"a select without columns"},
      {"derived table with totals", false, true, u"a select without columns"},
      // Gathered in a work table, the budget's insert names no column to fill.
      {"work table", true, false, u"an insert without columns"},
  };
  TSLibrary& library = *Datamart->Library;
  auto* sales = static_cast<TSFact*>(library.Facts.FindByCode(u"VENDITE"_s));
  auto* budget = static_cast<TSFact*>(library.Facts.FindByCode(u"BUDGET"_s));
  auto* amount = static_cast<TSEntity*>(library.Measures.FindByCode(u"IMPORTO"_s));
  ASSERT_TRUE(sales && sales->Open());
  ASSERT_TRUE(budget && budget->Open());
  ASSERT_NE(amount, nullptr);
  TSDatabaseEngine& database = *Datamart->Database->DatabaseEngine();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Datamart->SQLEngine->Options = c.WorkTable ? TSSQLEngineOptions{TSSQLEngineOption::seUseTempTables}
                                               : TSSQLEngineOptions{};
    TSColumnlessPlanEngine engine;
    engine.Datamart = Datamart;
    engine.Totals = c.Totals;
    TSScenery primary(nullptr, TSSceneryKind::scPrimary);
    engine.Input.Sceneries[0] = &primary;
    engine.Input.Historical = true;
    engine.Input.Facts = {sales, budget};
    if (c.Totals) engine.Input.ScalePeriodValue = sales->TimeDimension->GetValue();
    engine.Input.QuantityEntities = {amount};
    database.ErrorMessage.clear();
    Ui.TakeShownTexts();

    // The whole run a shot makes: plan, write, execute, load.
    EXPECT_FALSE(engine.Open());
    EXPECT_EQ(engine.LastError().toStdString(), QString::fromUtf16(c.Refusal).toStdString());
    // One message, the composition's; no DBMS error came back, for nothing was sent.
    EXPECT_EQ(Ui.TakeShownTexts().join(u'|').toStdString(),
              SplitMessageMarkup(GetEventMessage(9523, {engine.GetDescription()})).Text.toStdString());
    EXPECT_TRUE(database.ErrorMessage.isEmpty()) << database.ErrorMessage.toStdString();
    // The connection is still good for the next statement.
    ASSERT_TRUE(database.ExecSelect(u"SELECT COUNT(*) FROM \"BUDGET\""_s, false)) << database.ErrorMessage.toStdString();
    database.CloseSelect();
  }
}
