// A query on the demo datamart, on its embedded database and on its PostgreSQL twin: the
// template's kernel under the user's rights (the facts keep theirs), the data ranges read
// from the data, the execution with its status, and message 9500 with the engine's text when
// the connection is gone.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "demodata.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "enginetargets.h"
#include "foundation/product.h"
#include "query/kernel.h"
#include "query/kernelobjectmodel.h"
#include "query/request.h"
#include "query/response.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/fact.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "repository/login.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/repositoryhelpers.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "support/dataaccessenvironment.h"
#include "../demo/demotarget.h"
#include "support/databaseturn.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QStringList Codes(const TSList& AList) {
  QStringList result;
  for (TSObject* item : AList) result << static_cast<TSCodeObject*>(item)->GetCode();
  return result;
}

class DemoQuery : public ::testing::Test {
 protected:
  void SetUp() override { InstallKernelObjectModel(); }
  void TearDown() override { Demo.Close(); }

  // The demo's datamart opened by the user.
  TSDatamart* OpenDemo(const QString& AHomePath, const QString& AUser) { return Demo.OpenDatamart(AHomePath, {}, AUser); }

  bool Shown(int AId, const QStringList& AArgs) {
    DrainDeferredMessages();
    const QString text = SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs)
      if (dialog.Text == text) return true;
    return false;
  }

  // The whole spine on the administrator's demo: opening a template query, its kernel and
  // ranges, executing, and the message of a lost connection.
  void RunSpine(TSDatamart& ADatamart) {
    auto* tpl = static_cast<TSTemplate*>(ADatamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    ASSERT_NE(tpl, nullptr);
    TSTheme* theme = tpl->Theme;
    ASSERT_NE(theme, nullptr);
    TSQuery query(ADatamart.PlayGroundGrant);
    query.KernelObject = tpl;
    ASSERT_TRUE(query.Open());

    // The template stands for all its theme's dimensions and measures.
    const TSKernel& kernel = *tpl->GetKernel();
    // The theme's facts first; a measure of the articles brings their fact too.
    EXPECT_EQ(Codes(kernel.Facts).mid(0, 2), (QStringList{u"VENDITE"_s, u"BUDGET"_s}));
    EXPECT_TRUE(kernel.Dimensions.IsEqual(&theme->GetKernel()->Dimensions, true));
    EXPECT_TRUE(Codes(kernel.Dimensions).contains(u"AGENTE"_s));
    EXPECT_TRUE(kernel.IsHistorical());

    // The ranges come from the data: the template's is its theme's, which spans its facts'.
    ASSERT_NE(theme->GetDataRange(), nullptr);
    EXPECT_EQ(tpl->GetDataRange(), theme->GetDataRange());
    const TSDataRange& range = *theme->GetDataRange();
    EXPECT_TRUE(range.Flags.Contains(TSDataRangeFlag::drfUpdated));
    TDateTime begin = MaxDateTime, end = NullDateTime;
    for (TSObject* item : theme->Facts) {
      const TSDataRange* factRange = static_cast<TSFact*>(item)->GetDataRange();
      ASSERT_NE(factRange, nullptr);
      EXPECT_TRUE(factRange->Flags.Contains(TSDataRangeFlag::drfUpdated));
      begin = std::min(begin, factRange->BeginDate);
      end = std::max(end, factRange->EndDate);
    }
    EXPECT_EQ(range.BeginDate, begin);
    EXPECT_EQ(range.EndDate, end);
    EXPECT_EQ(QDate::fromJulianDay(qint64(range.BeginDate) + DateTimeJulianBase).year(), 2009);

    // Executing shows its status and opens the response.
    query.Request->LevelEntities.Add(ADatamart.Library->Dimensions.FindByCode(u"REGIONE"_s));
    query.Request->QuantityEntities.Add(ADatamart.Library->Measures.FindByCode(u"IMPORTO"_s));
    ui.StatusTexts.clear();
    ASSERT_TRUE(query.Execute());
    EXPECT_TRUE(ui.StatusTexts.contains(GetEventMessage(6510)));
    EXPECT_TRUE(query.Response->States.Contains(TSObjectState::osOpened));
    EXPECT_EQ(query.Response->ResponseSheets.Count(), 1);

    // With the database gone the execution stops with the engine's own words.
    TSDatabase& database = *ADatamart.Database;
    TSDatabaseEngine* engine = database.DatabaseEngine();
    ASSERT_NE(engine, nullptr);
    engine->Close();
    const QString name = database.DatabaseName;
    database.DatabaseName = name + u"_missing"_s;
    EXPECT_FALSE(query.Execute());
    EXPECT_FALSE(engine->GetErrorMessage().isEmpty());
    EXPECT_TRUE(Shown(9500, {engine->GetErrorMessage()}));
    // The earlier answer stays as it was.
    EXPECT_TRUE(query.Response->States.Contains(TSObjectState::osOpened));
    database.DatabaseName = name;
    query.Close();
  }

  TSScriptedMessageUI ui;
  TSScriptedShell shell;
  TSDemoSession Demo;
};

}  // namespace

TEST_F(DemoQuery, ATemplateQueryOpensAndRunsOnTheEmbeddedDemo) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatamart* datamart = OpenDemo(home.Folder.path(), QString::fromUtf16(DemoAdminUser));
  ASSERT_NE(datamart, nullptr);
  RunSpine(*datamart);
}

TEST_F(DemoQuery, ATemplateQueryOpensAndRunsOnThePostgreSQLTwin) {
  const TSEngineTarget& target = EngineTargets()[1];
  ASSERT_EQ(target.Name, u"PostgreSQL"_s);
  ULMARO_REQUIRE_TARGET(target);
  TSDemoTarget demo(target);
  std::optional<TSDatabaseTurn> turn;
  ASSERT_TRUE(demo.Claim(turn)) << demo.Error.toStdString();
  TSDatamart* datamart = OpenDemo(demo.Folder.path(), QString::fromUtf16(DemoAdminUser));
  ASSERT_NE(datamart, nullptr);
  RunSpine(*datamart);
  Demo.Close();
}

// The salesman's grant leaves out agents, costs and margins: the theme's and the template's
// kernels lose them, a fact's kernel does not.
TEST_F(DemoQuery, TheSalesmansKernelsAreNarrowedButFactsAreNot) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatamart* datamart = OpenDemo(home.Folder.path(), QString::fromUtf16(DemoRestrictedUser));
  ASSERT_NE(datamart, nullptr);
  auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_NE(tpl, nullptr);
  TSQuery query(datamart->PlayGroundGrant);
  query.KernelObject = tpl;
  ASSERT_TRUE(query.Open());
  for (const TSKernel* kernel : {tpl->GetKernel(), tpl->Theme->GetKernel()}) {
    EXPECT_FALSE(Codes(kernel->Dimensions).contains(u"AGENTE"_s));
    EXPECT_TRUE(Codes(kernel->Dimensions).contains(u"CLIENTE"_s));
    EXPECT_FALSE(Codes(kernel->Measures).contains(u"COSTO"_s));
    EXPECT_TRUE(Codes(kernel->Measures).contains(u"IMPORTO"_s));
  }
  auto* sales = static_cast<TSFact*>(datamart->Library->Facts.FindByCode(u"VENDITE"_s));
  ASSERT_NE(sales, nullptr);
  EXPECT_TRUE(Codes(sales->GetKernel()->Dimensions).contains(u"AGENTE"_s));
  EXPECT_TRUE(Codes(sales->GetKernel()->Measures).contains(u"COSTO"_s));
  // The template's data range is still its theme's.
  EXPECT_EQ(tpl->GetDataRange(), tpl->Theme->GetDataRange());
  query.Close();
}
