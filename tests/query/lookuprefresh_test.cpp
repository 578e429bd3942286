// Members written into the database while the program keeps its lookups open: the next run
// names them, as the database's own table names them.
#include <gtest/gtest.h>

#include <map>

#include "data/displayfactory.h"
#include "data/enginechoice.h"
#include "demodata.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "query/column.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/responsesheetreader.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class LookupRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDataAccess();
    InstallKernelObjectModel();
    InstallDisplays();
  }
  void TearDown() override {
    SetDataBlockDisplayFactory(nullptr);
    Demo.Close();
  }

  // The categories' names as the sheet shows them on its rows, by code.
  static std::map<QString, QString> ShownNames(TSResponseSheet& ASheet) {
    ASheet.AcquireSheetLook(true);
    ASheet.LinkDisplays();
    ASheet.RefreshLevels(true);
    std::map<QString, QString> names;
    TSLevel* level = ASheet.BottomLevel;
    if (!level) return names;
    TSDisplayColumn* description = nullptr;
    for (TSDisplayColumn* column : level->DisplayColumns)
      if (column->GetKind() == TSColumnKind::ckDescription && column->Display) description = column;
    if (!description) return names;
    for (int row = 0; row < level->RowCount(); ++row) {
      level->GotoRow(row, true, false);
      names[TSResponseSheetReader::KeyOf(*level)] = description->GetText();
    }
    return names;
  }

  // The categories' names by code from the database's own table.
  static std::map<QString, QString> TableNames(TSDatabaseEngine& AEngine) {
    std::map<QString, QString> names;
    if (!AEngine.ExecSelect(u"select \"COD_CATEGORIA\", \"DES_CATEGORIA\" from \"CATEGORIE\""_s, false)) {
      ADD_FAILURE() << AEngine.ErrorMessage.toStdString();
      return names;
    }
    for (bool isNull = false; !AEngine.Eof; AEngine.NextRecord())
      names[AEngine.GetString(0, isNull).trimmed()] = AEngine.GetString(1, isNull).trimmed();
    AEngine.CloseSelect();
    return names;
  }

  TSScriptedMessageUI ui;
  TSScriptedShell shell;
  TSDemoSession Demo;
};

}  // namespace

// Two categories and their sales are added by SQL after a first run: the run again (F5)
// and a new query on the same datamart name them, and keep naming the others.
TEST_F(LookupRefresh, MembersAddedWhileTheProgramRunsHaveTheirNames) {
  // A home of its own: the rows added stay out of the other tests' demo.
  TSDemoHome home(ConfigureDemoSQLite);
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  ASSERT_TRUE(PutDemoDatabase(home.Demo(), home.Error)) << home.Error.toStdString();
  TSDatamart* datamart = Demo.OpenDatamart(home.Folder.path());
  ASSERT_NE(datamart, nullptr);
  TSLibrary& library = *datamart->Library;
  auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_NE(tpl, nullptr);
  const auto newQuery = [&] {
    auto query = std::make_unique<TSQuery>(datamart->PlayGroundGrant);
    query->KernelObject = tpl;
    EXPECT_TRUE(query->Open());
    TSRequest& r = *query->Request;
    r.LevelEntities.Clear();
    r.LevelEntities.Add(library.Dimensions.FindByCode(u"CATEGORIA"_s));
    r.QuantityEntities.Clear();
    r.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
    r.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
    r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
    query->Response->CheckHasResponseSheets();
    EXPECT_TRUE(r.Check(false));
    return query;
  };
  const auto run = [&](TSQuery& AQuery) -> std::map<QString, QString> {
    if (!AQuery.Execute()) {
      DrainDeferredMessages();
      ADD_FAILURE() << ui.DialogTexts().join(u'|').toStdString();
      return {};
    }
    return ShownNames(*static_cast<TSResponseSheet*>(AQuery.Response->ResponseSheets[0]));
  };

  TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
  auto query = newQuery();
  const std::map<QString, QString> before = run(*query);
  ASSERT_EQ(before, TableNames(engine));
  ASSERT_FALSE(before.count(u"ZZZ"_s));

  for (const QString& command :
       {u"insert into \"CATEGORIE\" values ('ZZZ', 'Zucchero e dolcificanti')"_s,
        u"insert into \"CATEGORIE\" values ('YYY', 'Yogurt')"_s,
        u"insert into \"SOTTOCATEGORIE\" values ('ZZZ1', 'Zucchero', 'ZZZ')"_s,
        u"insert into \"SOTTOCATEGORIE\" values ('YYY1', 'Yogurt bianco', 'YYY')"_s,
        u"insert into \"ARTICOLI\" values ('ZZZA', 'Zucchero 1 kg', 'ZZZ1', 1.0, 0.5)"_s,
        u"insert into \"ARTICOLI\" values ('YYYA', 'Yogurt 500 g', 'YYY1', 1.0, 0.5)"_s,
        u"insert into \"VENDITE\" select \"GIORNO\", 999001, 1, 'ZZZA', \"COD_CLIENTE\", \"COD_AGENTE\", "
        u"\"COD_CANALE\", 1, 601.5, 601.5, 1, 0 from \"VENDITE\" where \"GIORNO\" = '2011-06-01' and \"RIGA\" = 1 "
        u"and \"NUM_DOCUMENTO\" = (select min(\"NUM_DOCUMENTO\") from \"VENDITE\" where \"GIORNO\" = '2011-06-01')"_s,
        u"insert into \"VENDITE\" select \"GIORNO\", 999002, 1, 'YYYA', \"COD_CLIENTE\", \"COD_AGENTE\", "
        u"\"COD_CANALE\", 1, 50.5, 50.5, 1, 0 from \"VENDITE\" where \"GIORNO\" = '2011-06-01' and \"RIGA\" = 1 "
        u"and \"NUM_DOCUMENTO\" = (select min(\"NUM_DOCUMENTO\") from \"VENDITE\" where \"GIORNO\" = '2011-06-01')"_s})
    ASSERT_TRUE(engine.ExecCommand(command)) << command.toStdString() << ": " << engine.ErrorMessage.toStdString();
  const std::map<QString, QString> table = TableNames(engine);
  ASSERT_EQ(table.size(), before.size() + 2);
  const auto text = [](const std::map<QString, QString>& ANames) {
    QStringList lines;
    for (const auto& [code, name] : ANames) lines << code + u'=' + name;
    return lines.join(u", "_s).toStdString();
  };
  EXPECT_EQ(text(run(*query)), text(table)) << "the run again";
  query->Close();
  auto other = newQuery();
  EXPECT_EQ(text(run(*other)), text(table)) << "a new query";
  other->Close();
}
