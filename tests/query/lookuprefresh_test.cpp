// Members written into the database while the program keeps its lookups open: the next run
// names them, as the database's own table names them.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <QScopeGuard>

#include "../demo/demotarget.h"
#include "data/displayfactory.h"
#include "data/enginechoice.h"
#include "demodata.h"
#include "enginetargets.h"
#include "foundation/dialect.h"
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
#include "support/databaseturn.h"
#include "support/demohome.h"
#include "support/responsesheetreader.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Runs a query by category, adds two categories and their sales to the open database with plain
// SQL, then compares the names on the sheet with those in the table. SetUp installs the data
// access, the object model and the displays that a query needs. The fixture also holds the
// scripted user interface and the demo session, which TearDown closes. ExpectAddedMembersNamed
// does the whole check for both tests. One calls it on a SQLite demo written for itself, the other
// on a server's demo that it first claims and afterwards puts back.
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
    // The reading below needs displays that are linked and levels that are filled: a description
    // column without a display is passed over, and the names come from the level's rows.
    ASheet.AcquireSheetLook(true);
    ASheet.LinkDisplays();
    ASheet.RefreshLevels(true);
    std::map<QString, QString> names;
    TSLevel* level = ASheet.BottomLevel;
    if (!level) return names;
    TSDisplayColumn* description = nullptr;
    // The loop does not stop at the first match, so of several description columns with a display
    // the last one is read.
    for (TSDisplayColumn* column : level->DisplayColumns)
      if (column->GetKind() == TSColumnKind::ckDescription && column->Display) description = column;
    if (!description) return names;
    for (int row = 0; row < level->RowCount(); ++row) {
      // KeyOf and GetText take no row, they answer for the current one. The level therefore has to
      // be moved before each pair is read.
      level->GotoRow(row, true, false);
      names[TSResponseSheetReader::KeyOf(*level)] = description->GetText();
    }
    return names;
  }

  // Quotes a name the way the datamart's own DBMS wants it, so the same statements serve SQLite
  // and the server.
  static QString Q(const TSDatamart& ADatamart, const QString& AName) {
    return QuoteDBMSName(ADatamart.Database->DBMSKind, AName);
  }

  // The categories' names by code from the database's own table.
  static std::map<QString, QString> TableNames(const TSDatamart& ADatamart, TSDatabaseEngine& AEngine) {
    std::map<QString, QString> names;
    const auto q = [&](const QString& AName) { return Q(ADatamart, AName); };
    // A select that fails reports the engine's message and gives an empty map, which the callers'
    // comparisons then refuse as well.
    if (!AEngine.ExecSelect(u"select "_s + q(u"COD_CATEGORIA"_s) + u", "_s + q(u"DES_CATEGORIA"_s) + u" from "_s +
                                q(u"CATEGORIE"_s),
                            false)) {
      ADD_FAILURE() << AEngine.ErrorMessage.toStdString();
      return names;
    }
    // Both texts are trimmed, so blanks that pad a column do not make a name differ from the one
    // on the sheet.
    for (bool isNull = false; !AEngine.Eof; AEngine.NextRecord())
      names[AEngine.GetString(0, isNull).trimmed()] = AEngine.GetString(1, isNull).trimmed();
    // The same engine goes on to run the inserts and more selects, so the select is not left open.
    AEngine.CloseSelect();
    return names;
  }

  // The rows the case adds, and the statements that take them away again.
  static QStringList AddedMembers(const TSDatamart& ADatamart) {
    const auto q = [&](const QString& AName) { return Q(ADatamart, AName); };
    const QString sale = u"insert into "_s + q(u"VENDITE"_s) + u" select "_s + q(u"GIORNO"_s) + u", %1, 1, '%2', "_s +
                         q(u"COD_CLIENTE"_s) + u", "_s + q(u"COD_AGENTE"_s) + u", "_s + q(u"COD_CANALE"_s) +
                         u", 1, %3, %3, 1, 0 from "_s + q(u"VENDITE"_s) + u" where "_s + q(u"GIORNO"_s) +
                         u" = '2011-06-01' and "_s + q(u"RIGA"_s) + u" = 1 and "_s + q(u"NUM_DOCUMENTO"_s) +
                         u" = (select min("_s + q(u"NUM_DOCUMENTO"_s) + u") from "_s + q(u"VENDITE"_s) + u" where "_s +
                         q(u"GIORNO"_s) + u" = '2011-06-01')"_s;
    // The order matters where the database checks references: the sale names ZZZA, which names
    // ZZZ1, which names ZZZ, and each is written before the row that uses it.
    return {u"insert into "_s + q(u"CATEGORIE"_s) + u" values ('ZZZ', 'Zucchero e dolcificanti')"_s,
            u"insert into "_s + q(u"CATEGORIE"_s) + u" values ('YYY', 'Yogurt')"_s,
            u"insert into "_s + q(u"SOTTOCATEGORIE"_s) + u" values ('ZZZ1', 'Zucchero', 'ZZZ')"_s,
            u"insert into "_s + q(u"SOTTOCATEGORIE"_s) + u" values ('YYY1', 'Yogurt bianco', 'YYY')"_s,
            u"insert into "_s + q(u"ARTICOLI"_s) + u" values ('ZZZA', 'Zucchero 1 kg', 'ZZZ1', 1.0, 0.5)"_s,
            u"insert into "_s + q(u"ARTICOLI"_s) + u" values ('YYYA', 'Yogurt 500 g', 'YYY1', 1.0, 0.5)"_s,
            sale.arg(u"999001"_s, u"ZZZA"_s, u"601.5"_s),
            sale.arg(u"999002"_s, u"YYYA"_s, u"50.5"_s)};
  }
  // Deletes in the reverse order, sales first and categories last, so no row loses what it refers
  // to. The rows are picked by their exact codes, and deleting none is no error, so this can also
  // run before anything was added.
  static QStringList AddedMembersRemoved(const TSDatamart& ADatamart) {
    const auto q = [&](const QString& AName) { return Q(ADatamart, AName); };
    return {u"delete from "_s + q(u"VENDITE"_s) + u" where "_s + q(u"NUM_DOCUMENTO"_s) + u" in (999001, 999002)"_s,
            u"delete from "_s + q(u"ARTICOLI"_s) + u" where "_s + q(u"COD_ARTICOLO"_s) + u" in ('ZZZA', 'YYYA')"_s,
            u"delete from "_s + q(u"SOTTOCATEGORIE"_s) + u" where "_s + q(u"COD_SOTTOCATEGORIA"_s) +
                u" in ('ZZZ1', 'YYY1')"_s,
            u"delete from "_s + q(u"CATEGORIE"_s) + u" where "_s + q(u"COD_CATEGORIA"_s) + u" in ('ZZZ', 'YYY')"_s};
  }

  // Two categories and their sales are added by SQL after a first run: the run again (F5)
  // and a new query on the same datamart name them, and keep naming the others.
  void ExpectAddedMembersNamed(TSDatamart& ADatamart) {
    TSLibrary& library = *ADatamart.Library;
    auto* tpl = static_cast<TSTemplate*>(ADatamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    ASSERT_NE(tpl, nullptr);
    // Opens a query on the template, then replaces its levels and quantities with the category and
    // the amount. The lambda returns a value, so it can only use EXPECT: an ASSERT would return
    // without one and not compile.
    const auto newQuery = [&] {
      auto query = std::make_unique<TSQuery>(ADatamart.PlayGroundGrant);
      query->KernelObject = tpl;
      EXPECT_TRUE(query->Open());
      TSRequest& r = *query->Request;
      r.LevelEntities.Clear();
      r.LevelEntities.Add(library.Dimensions.FindByCode(u"CATEGORIA"_s));
      r.QuantityEntities.Clear();
      r.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
      r.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
      // The end is 31 December plus 0.99999 of a day, about 23:59:59, so the last day counts
      // whole. The sales added on 1 June fall inside.
      r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
      query->Response->CheckHasResponseSheets();
      EXPECT_TRUE(r.Check(false));
      return query;
    };
    // A run that fails drains the deferred messages first, so that the dialogs' texts quoted in
    // the failure include them, and returns an empty map.
    const auto run = [&](TSQuery& AQuery) -> std::map<QString, QString> {
      if (!AQuery.Execute()) {
        DrainDeferredMessages();
        ADD_FAILURE() << ui.DialogTexts().join(u'|').toStdString();
        return {};
      }
      return ShownNames(*static_cast<TSResponseSheet*>(AQuery.Response->ResponseSheets[0]));
    };

    TSDatabaseEngine& engine = *ADatamart.Database->DatabaseEngine();
    auto query = newQuery();
    const std::map<QString, QString> before = run(*query);
    // The first run has to show every category of the table, otherwise the comparisons after the
    // inserts could fail for a category that was never on the sheet.
    ASSERT_EQ(before, TableNames(ADatamart, engine));
    ASSERT_FALSE(before.count(u"ZZZ"_s));

    // A failed insert leaves this function with the earlier rows still in the database. The server
    // test's guard removes them, and the SQLite demo belongs to its test alone.
    for (const QString& command : AddedMembers(ADatamart))
      ASSERT_TRUE(engine.ExecCommand(command)) << command.toStdString() << ": " << engine.ErrorMessage.toStdString();
    const std::map<QString, QString> table = TableNames(ADatamart, engine);
    ASSERT_EQ(table.size(), before.size() + 2);
    // One line of text makes a failure readable, as in "YYY=Yogurt, ZZZ=Zucchero e dolcificanti".
    // Both maps are sorted by code, so equal contents give equal texts.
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

  TSScriptedMessageUI ui;
  TSScriptedShell shell;
  TSDemoSession Demo;
};

// The same on a server's demo, whose tables other test programs read too: the case holds
// the server's turn and takes its rows away again, whatever happens.
class LookupRefreshOnServer : public LookupRefresh, public ::testing::WithParamInterface<TSEngineTarget> {
 protected:
  // Filled by the target's Claim. As a member it outlives the locals of the test body, so the
  // cleanup there still runs within the turn.
  std::optional<TSDatabaseTurn> Turn;
};

}  // namespace

TEST_F(LookupRefresh, MembersAddedWhileTheProgramRunsHaveTheirNames) {
  // A home of its own: the rows added stay out of the other tests' demo.
  TSDemoHome home(ConfigureDemoSQLite);
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  ASSERT_TRUE(PutDemoDatabase(home.Demo(), home.Error)) << home.Error.toStdString();
  TSDatamart* datamart = Demo.OpenDatamart(home.Folder.path());
  ASSERT_NE(datamart, nullptr);
  ExpectAddedMembersNamed(*datamart);
}

TEST_P(LookupRefreshOnServer, MembersAddedWhileTheProgramRunsHaveTheirNames) {
  ULMARO_REQUIRE_TARGET(GetParam());
  TSDemoTarget& target = WrittenDemoTarget(GetParam());
  ASSERT_TRUE(target.Claim(Turn)) << target.Error.toStdString();
  TSDatamart* datamart = Demo.OpenDatamart(target.Folder.path());
  ASSERT_NE(datamart, nullptr);
  // The engine is used directly before any query has run, so the database is opened here.
  ASSERT_TRUE(datamart->Database->Open());
  TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
  // The stamp is away while the rows are there: a crash leaves the demo to be written again.
  const auto remove = [&] {
    for (const QString& command : AddedMembersRemoved(*datamart)) engine.ExecCommand(command);
  };
  // Set before the stamp is taken off, so a failed assertion or an exception after this point also
  // removes the rows and stamps the demo again.
  const auto cleanup = qScopeGuard([&] {
    remove();
    StampDemoData(engine);
  });
  UnstampDemoData(engine);
  // Rows left by a run that was cut short would make the check that ZZZ is absent fail, and the
  // inserts would meet their own codes.
  remove();
  ExpectAddedMembersNamed(*datamart);
}

// The lambda is called on the spot and keeps only the PostgreSQL target, whose name also ends the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, LookupRefreshOnServer, ::testing::ValuesIn([] {
                           std::vector<TSEngineTarget> targets;
                           for (const TSEngineTarget& t : NativeEngineTargets())
                             if (t.Name == u"PostgreSQL"_s) targets.push_back(t);
                           return targets;
                         }()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });
