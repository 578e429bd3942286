// The SQL trace on the demo, on its embedded database and on its PostgreSQL twin: the window
// opens before the query runs, the text it copies runs unchanged in the DBMS's own client
// and selects as many rows as the stack has detail records, Cancel runs nothing, the stop
// button lets the query go on, the salesman's SQL reads nothing his grant hides, and no
// password of the database or of an SQL view shows; another table tree changes the FROM
// clause and the stack still holds the DBMS's GROUP BY. In the query window, Cancel keeps the
// design page and a refresh never opens the window.
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QStyleOptionViewItem>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "../demo/demotarget.h"
#include "data/datacell.h"
#include "data/dataengine.h"
#include "data/dataplan.h"
#include "data/datastack.h"
#include "designer/sqleditorframe.h"
#include "designer/sqltrace.h"
#include "gui/virtualtree.h"
#include "enginetargets.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/shot.h"
#include "querywindowfixture.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/sqlengine.h"
#include "repository/sqlview.h"
#include "repository/presentation.h"
#include "repository/table.h"
#include "repository/tabletree.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"
#include "support/serversettings.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The window as the test drives it: what each opening showed, then a button.
class TfrmDemoTrace : public TfrmTrace {
 public:
  enum class TSButton { Ok, Cancel, Stop };
  struct TSOpening {
    bool ShowTrees = false;
    bool NothingLoaded = false;
    QString Shown;  // the editor's text
    QString Copied;
  };
  TSButton Press = TSButton::Ok;
  std::vector<TSOpening> Openings;
  // Run on the table trees before the button.
  std::function<void(TfrmTrace&)> OnTrees;

  int Open(TSDataEngine& ADataEngine, bool AShowTrees) override {
    FEngine = &ADataEngine;
    FOpeningTrees = AShowTrees;
    return TfrmTrace::Open(ADataEngine, AShowTrees);
  }

 protected:
  int RunModalLoop() override {
    TSOpening opening;
    opening.ShowTrees = FOpeningTrees;
    opening.NothingLoaded = !FEngine->DataStack && !FEngine->Opened();
    if (FOpeningTrees && OnTrees) OnTrees(*this);
    if (!FOpeningTrees) {
      opening.Shown = frameSQLEditor->seSQLEditor->toPlainText();
      mniSQLSelectAll->trigger();
      mniSQLCopy->trigger();
      opening.Copied = QApplication::clipboard()->text();
    }
    Openings.push_back(opening);
    switch (Press) {
      case TSButton::Ok: pbOkClick(); break;
      case TSButton::Stop: pbApply->click(); break;
      case TSButton::Cancel: return TSModalResult::mrCancel;
    }
    return result();
  }

 private:
  TSDataEngine* FEngine = nullptr;
  bool FOpeningTrees = false;
};

// Runs a traced text in the DBMS's own client, command by command (the window separates
// them by an empty line); the rows of the last command that returned any, or -1 on failure.
int DemoTraceClientRows(const QString& ATarget, const QString& ASQLitePath, const QString& AText, QString& AError) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"traced.sql"_s);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return -1;
  // psql ends a command at a semicolon only: each command of the text gets one.
  QString text = AText;
  if (ATarget != u"SQLite"_s) {
    QStringList commands = AText.split(u"\n\n"_s, Qt::SkipEmptyParts);
    for (QString& command : commands) command = command.trimmed() + u';';
    text = commands.join(u"\n\n"_s);
  }
  file.write(text.toUtf8());
  file.close();
  QProcess process;
  if (ATarget == u"SQLite"_s) {
    const QString script = uR"py(
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
rows = -1
for command in open(sys.argv[2], encoding='utf-8').read().split('\n\n'):
    if command.strip():
        cursor = con.execute(command)
        if cursor.description is not None:
            rows = len(cursor.fetchall())
print(rows)
)py"_s;
    process.start(u"python3"_s, {u"-c"_s, script, ASQLitePath, path});
  } else {
    using ulmaro::servers::ServerValue;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PGPASSWORD"_s, ServerValue("ULMARO_PG", "PASSWORD"));
    process.setProcessEnvironment(environment);
    process.start(u"psql"_s, {u"-X"_s, u"-q"_s, u"-t"_s, u"-A"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-h"_s,
                              ServerValue("ULMARO_PG", "HOST"), u"-p"_s, ServerValue("ULMARO_PG", "PORT"), u"-U"_s,
                              ServerValue("ULMARO_PG", "USER"), u"-d"_s, ServerValue("ULMARO_PG", "DATABASE"),
                              u"-f"_s, path});
  }
  process.waitForFinished(120000);
  AError = QString::fromUtf8(process.readAllStandardError());
  const QString output = QString::fromUtf8(process.readAllStandardOutput());
  if (process.exitCode() != 0) return -1;
  if (ATarget == u"SQLite"_s) return output.trimmed().toInt();
  return int(output.split(u'\n', Qt::SkipEmptyParts).size());
}

// The IMPORTO the shot's stacks loaded, by region and month (the region query's intervals,
// the first one January); the total under the empty region.
std::map<std::pair<QString, int>, double> ShotRegionMonthSums(const TSShot& AShot) {
  std::map<std::pair<QString, int>, double> sums;
  for (const auto& stack : AShot.DataStacks)
    for (const auto& block : stack->DataBlocks) {
      if (block->LevelEntity && block->LevelEntity->GetCode() != u"REGIONE"_s) continue;
      for (int r = 0; r < block->RecordCount; ++r) {
        const quint8* record = block->GetRecordAddress(r);
        QString key;
        if (block->KeyDataCell && !block->IsNullKey(record)) {
          const quint8* a = block->GetKeyAddress(record);
          switch (block->KeyDataType()) {
            case TSDataType::dtChar:
            case TSDataType::dtVarChar: key = QString::fromLatin1(reinterpret_cast<const char*>(a) + 1, a[0]); break;
            case TSDataType::dtLongVarChar: key = QString::fromLatin1(reinterpret_cast<const char*>(a)); break;
            case TSDataType::dtWideChar:
            case TSDataType::dtWideVarChar: key = QString::fromUtf16(reinterpret_cast<const char16_t*>(a)); break;
            default: key = QString::number(block->KeyDataCell->GetDouble(record));
          }
        } else if (block->KeyDataCell) {
          key = u"#NULL"_s;
        }
        for (const auto& cell : block->DataCells) {
          const TSDataColumn* column = cell->DataColumn;
          if (cell.get() == block->KeyDataCell || !column || column->DraftKind != TSDraftKind::drfkData ||
              !column->Plot || !column->Plot->Seed || !column->Plot->Seed->Value ||
              column->Plot->Seed->Value->GetCode() != u"IMPORTO"_s || block->IsNull(record, cell->Id))
            continue;
          sums[{key.trimmed(), column->Plot->IntervalId + 1}] = cell->GetDouble(record);
        }
      }
    }
  return sums;
}

class SQLTraceDemo : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { InstallKernelObjectModel(); }
  void TearDown() override {
    TracedDataEngineKinds() = {};
    SetDataEngineTrace(nullptr);
    Demo.Close();
  }
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  bool Embedded() const { return GetParam() == 0; }

  // The demo opened by AUser on the target; the home folder and the SQLite file kept.
  TSDatamart* OpenDemo(const QString& AUser) {
    if (Embedded()) {
      TSDemoHome& home = SQLiteHome();
      if (!home.Written) return nullptr;
      SQLitePath = DemoDatabasePath(home.Demo());
      return Demo.OpenDatamart(home.Folder.path(), {}, AUser);
    }
    TSDemoTarget& demo = WrittenDemoTarget(Target());
    if (!demo.Claim(Turn)) return nullptr;
    return Demo.OpenDatamart(demo.Folder.path(), {}, AUser);
  }
  // A query on VENDITE_REGIONE by REGIONE with IMPORTO.
  std::unique_ptr<TSQuery> RegionQuery(TSDatamart& ADatamart) {
    auto* tpl = static_cast<TSTemplate*>(ADatamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    if (!tpl) return nullptr;
    auto query = std::make_unique<TSQuery>(ADatamart.PlayGroundGrant);
    query->KernelObject = tpl;
    if (!query->Open()) return nullptr;
    TSRequest& r = *query->Request;
    TSLibrary& library = *ADatamart.Library;
    r.LevelEntities.Add(library.Dimensions.FindByCode(u"REGIONE"_s));
    r.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
    r.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
    r.IntervalPeriod = static_cast<TSPeriod*>(library.Periods.FindByCode(u"MESE"_s));
    r.IntervalCount = 1;
    r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
    query->Response->CheckHasResponseSheets();
    // As the query frame does before it runs a request.
    if (!r.Check(false)) {
      ADD_FAILURE() << Ui.DialogTexts().join(u'\n').toStdString();
      return nullptr;
    }
    return query;
  }

  // The region query over 2010 (the demo's table sets send the sales of 2011 to a yearly
  // table of their own), executed; null when a step fails.
  std::unique_ptr<TSQuery> ExecutedRegionQueryOf2010(TSDatamart& ADatamart) {
    std::unique_ptr<TSQuery> query = RegionQuery(ADatamart);
    if (!query) return nullptr;
    query->Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 1, 1),
                                                            EncodeDate(2010, 12, 31) + 0.99999, true);
    if (!query->Request->Check(false) || !query->Execute()) {
      ADD_FAILURE() << Ui.DialogTexts().join(u'\n').toStdString();
      return nullptr;
    }
    return query;
  }

  TSScriptedMessageUI Ui;
  TSScriptedShell Shell;
  TSDemoSession Demo;
  std::optional<TSDatabaseTurn> Turn;
  QString SQLitePath;
};

TEST_P(SQLTraceDemo, TheCopiedTextRunsInTheDBMSsClientWithTheStacksRows) {
  ULMARO_REQUIRE_TARGET(Target());
  TSDatamart* datamart = OpenDemo(QString::fromUtf16(DemoAdminUser));
  ASSERT_NE(datamart, nullptr);
  TfrmDemoTrace trace;
  SetDataEngineTrace(&trace);
  TracedDataEngineKinds() = {TSDataEngineKind::dekShot};

  // Cancel: nothing runs.
  std::unique_ptr<TSQuery> cancelled = RegionQuery(*datamart);
  ASSERT_NE(cancelled, nullptr);
  trace.Press = TfrmDemoTrace::TSButton::Cancel;
  EXPECT_FALSE(cancelled->Execute());
  EXPECT_EQ(trace.Openings.size(), 1u);
  EXPECT_FALSE(cancelled->Response->States.Contains(TSObjectState::osOpened));

  // Ok: the table trees first, then the SQL, both before anything is read.
  trace.Openings.clear();
  trace.Press = TfrmDemoTrace::TSButton::Ok;
  std::unique_ptr<TSQuery> query = RegionQuery(*datamart);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(query->Execute()) << Ui.DialogTexts().join(u'\n').toStdString();
  ASSERT_EQ(trace.Openings.size(), 2u);
  EXPECT_TRUE(trace.Openings[0].ShowTrees);
  EXPECT_FALSE(trace.Openings[1].ShowTrees);
  for (const auto& opening : trace.Openings) EXPECT_TRUE(opening.NothingLoaded);
  const QString copied = trace.Openings[1].Copied;
  EXPECT_TRUE(copied.contains(u"SELECT"_s, Qt::CaseInsensitive));
  const TSShot* shot = query->Response->Shot.get();
  ASSERT_NE(shot, nullptr);
  const int records = shot->RecordCount();
  EXPECT_GT(records, 1);
  QString error;
  EXPECT_EQ(DemoTraceClientRows(Target().Name, SQLitePath, copied, error), records)
      << error.toStdString() << "\n" << copied.toStdString();

  // The stop button: this kind is traced no more, and the query goes on.
  trace.Openings.clear();
  trace.Press = TfrmDemoTrace::TSButton::Stop;
  std::unique_ptr<TSQuery> stopped = RegionQuery(*datamart);
  ASSERT_NE(stopped, nullptr);
  EXPECT_TRUE(stopped->Execute());
  EXPECT_EQ(trace.Openings.size(), 1u);
  EXPECT_TRUE(TracedDataEngineKinds().IsEmpty());
}

// The salesman's grant hides the agents and the costs: no column of theirs is read.
TEST_P(SQLTraceDemo, TheSalesmansSQLReadsNothingHisGrantHides) {
  ULMARO_REQUIRE_TARGET(Target());
  TSDatamart* datamart = OpenDemo(QString::fromUtf16(DemoRestrictedUser));
  ASSERT_NE(datamart, nullptr);
  QStringList hidden;
  for (TSObject* item : datamart->Catalog->MeasureTables)
    for (TSObject* fieldItem : static_cast<TSTable*>(item)->Fields) {
      const auto* field = static_cast<TSField*>(fieldItem);
      const TSEntity* entity = field->GetEntity();
      if (entity && (entity->GetCode() == u"AGENTE"_s || entity->GetCode() == u"COSTO"_s)) hidden << field->GetCode();
    }
  ASSERT_FALSE(hidden.isEmpty());
  TfrmDemoTrace trace;
  SetDataEngineTrace(&trace);
  TracedDataEngineKinds() = {TSDataEngineKind::dekShot};
  std::unique_ptr<TSQuery> query = RegionQuery(*datamart);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(query->Execute()) << Ui.DialogTexts().join(u'\n').toStdString();
  ASSERT_EQ(trace.Openings.size(), 2u);
  const QString copied = trace.Openings[1].Copied;
  for (const QString& column : hidden)
    EXPECT_FALSE(copied.contains(QRegularExpression(u"\\b"_s + QRegularExpression::escape(column) + u"\\b"_s,
                                                    QRegularExpression::CaseInsensitiveOption)))
        << column.toStdString();
}

// The table-tree nodes of the window, depth first.
void CollectTraceTableNodes(TSVirtualNode* ANode, std::vector<TSVirtualNode*>& ANodes) {
  for (int i = 0; i < ANode->ChildCount(); ++i) {
    TSVirtualNode* child = ANode->Child(i);
    const TSTraceNodeData& data = TfrmTrace::NodeData(child);
    if (!data.IsFolder && data.Object && data.Kind == TSRepositoryObjectKind::rokMeasureTable) ANodes.push_back(child);
    CollectTraceTableNodes(child, ANodes);
  }
}

// On a copy of the demo whose sales have a second measure table (a plain copy of VENDITE,
// its dictionary entry saved by the program's writer), the window offers both table trees;
// choosing the other one puts it in the FROM clause, the text still runs in the DBMS's own
// client with the stack's records, and the stack's totals are the DBMS's GROUP BY on the copy.
TEST_P(SQLTraceDemo, AnotherTableTreeChangesTheFromClause) {
  ULMARO_REQUIRE_TARGET(Target());
  TSDemoHome home(Embedded() ? ConfigureDemoSQLite : Target().Configure);
  QString error;
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  if (Embedded()) {
    ASSERT_TRUE(PutDemoDatabase(home.Demo(), error)) << error.toStdString();
  } else {
    ASSERT_TRUE(WrittenDemoTarget(Target()).Claim(Turn)) << WrittenDemoTarget(Target()).Error.toStdString();
  }
  const QString copyName = u"VENDITE_COPIA"_s;
  {
    TSDemoSession session;
    TSDatamart* datamart = session.OpenDatamart(home.Folder.path());
    ASSERT_NE(datamart, nullptr);
    TSCatalog& catalog = *datamart->Catalog;
    auto* sales = static_cast<TSMeasureTable*>(catalog.MeasureTables.FindByCode(u"VENDITE"_s));
    ASSERT_NE(sales, nullptr);
    TSMeasureTable* copy = catalog.AddMeasureTable();
    copy->SetCode(copyName);
    copy->DBMSTableName = copyName;
    for (int i = 0; i < sales->Fields.Count(); ++i) {
      TSField* field = copy->AddField();
      field->SetCode(sales->Field(i)->GetCode());
      field->SetEntity(sales->Field(i)->GetEntity());
    }
    ASSERT_TRUE(datamart->SaveToProductFile(TSProductFileKind::pfkDictionary));
    TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
    // A server keeps the copy of a run that stopped half way: it is made afresh.
    engine.ExecCommand(u"DROP TABLE IF EXISTS \"%1\""_s.arg(copyName));
    ASSERT_TRUE(engine.ExecCommand(u"CREATE TABLE \"%1\" AS SELECT * FROM \"VENDITE\""_s.arg(copyName)))
        << engine.ErrorMessage.toStdString();
  }
  TSDatamart* datamart = Demo.OpenDatamart(home.Folder.path(), {}, QString::fromUtf16(DemoAdminUser));
  ASSERT_NE(datamart, nullptr);
  TfrmDemoTrace trace;
  SetDataEngineTrace(&trace);
  TracedDataEngineKinds() = {TSDataEngineKind::dekShot};
  QStringList offered;
  QString chosen, other;
  trace.OnTrees = [&](TfrmTrace& AForm) {
    std::vector<TSVirtualNode*> nodes;
    CollectTraceTableNodes(AForm.vtvDictionary->RootNode(), nodes);
    for (TSVirtualNode* node : nodes) {
      const TSTable* table = static_cast<const TSTableTree*>(TfrmTrace::NodeData(node).Object)->Table;
      offered << table->DBMSTableName;
      if (node->CheckState == Qt::Checked) chosen = table->DBMSTableName;
    }
    // The sales union's other tree: checked in place of the chosen one.
    for (TSVirtualNode* node : nodes) {
      const TSTable* table = static_cast<const TSTableTree*>(TfrmTrace::NodeData(node).Object)->Table;
      const bool pick = table->DBMSTableName != chosen;
      if (pick) other = table->DBMSTableName;
      AForm.vtvDictionary->Model().SetCheckState(node, pick ? Qt::Checked : Qt::Unchecked);
    }
  };
  const std::unique_ptr<TSQuery> query = ExecutedRegionQueryOf2010(*datamart);
  ASSERT_NE(query, nullptr);
  ASSERT_EQ(trace.Openings.size(), 2u);
  EXPECT_TRUE(offered.contains(u"VENDITE"_s) && offered.contains(copyName)) << offered.join(u' ').toStdString();
  ASSERT_FALSE(other.isEmpty());
  const QString copied = trace.Openings[1].Copied;
  EXPECT_TRUE(copied.contains(u'"' + other + u'"')) << copied.toStdString();
  EXPECT_FALSE(copied.contains(u'"' + chosen + u'"')) << copied.toStdString();

  // The copied text runs unchanged on the copy and gives the stack's records.
  ASSERT_NE(query->Response->Shot, nullptr);
  EXPECT_EQ(DemoTraceClientRows(Target().Name, DemoDatabasePath(home.Demo()), copied, error),
            query->Response->Shot->RecordCount())
      << error.toStdString();

  // The stack's totals, by region and month and by month in all, equal the DBMS's GROUP BY
  // on the copy over 2010.
  TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
  const QString month =
      Embedded() ? u"cast(substr(V.\"GIORNO\", 6, 2) as integer)"_s : u"cast(extract(month from V.\"GIORNO\") as integer)"_s;
  const QString rows = uR"(from "%1" V join "CLIENTI" C on C."COD_CLIENTE" = V."COD_CLIENTE"
  join "PROVINCE" P on P."COD_PROVINCIA" = C."COD_PROVINCIA" where V."GIORNO" >= '2010-01-01' and V."GIORNO" < '2011-01-01')"_s
                           .arg(copyName);
  ASSERT_TRUE(engine.ExecSelect(u"select P.\"COD_REGIONE\", %1, sum(V.\"IMPORTO\") %2 group by P.\"COD_REGIONE\", %1 "
                                u"union all select null, %1, sum(V.\"IMPORTO\") %2 group by %1"_s.arg(month, rows),
                                false))
      << engine.ErrorMessage.toStdString();
  std::map<std::pair<QString, int>, double> grouped;
  for (; !engine.Eof; engine.NextRecord()) {
    bool totalRow = false, isNull = false;
    const QString region = engine.GetString(0, totalRow);
    const int monthNumber = int(engine.GetDouble(1, isNull, false));
    grouped[{totalRow ? QString() : region.trimmed(), monthNumber}] = engine.GetDouble(2, isNull, false);
  }
  ASSERT_GT(grouped.size(), 24u);
  const std::map<std::pair<QString, int>, double> loaded = ShotRegionMonthSums(*query->Response->Shot);
  EXPECT_EQ(loaded.size(), grouped.size());
  for (const auto& [cell, sum] : grouped) {
    SCOPED_TRACE(cell.first.toStdString() + " " + std::to_string(cell.second));
    const auto found = loaded.find(cell);
    ASSERT_NE(found, loaded.end());
    EXPECT_NEAR(found->second, sum, 0.005);
  }
  if (!Embedded()) {
    EXPECT_TRUE(engine.ExecCommand(u"DROP TABLE \"%1\""_s.arg(copyName))) << engine.ErrorMessage.toStdString();
  }
}

// Every text of a tree's nodes, every column.
void CollectTraceTexts(const TSVirtualTree& ATree, TSVirtualNode* ANode, QStringList& ATexts) {
  for (int i = 0; i < ANode->ChildCount(); ++i) {
    TSVirtualNode* child = ANode->Child(i);
    for (int column = 0; column < std::max(1, int(ATree.Model().Columns().size())); ++column)
      ATexts << ATree.Model().Text(child, column);
    CollectTraceTexts(ATree, child, ATexts);
  }
}

// The database given a password, and the sales read through an SQL view that holds that
// password and a "password=" literal: neither shows in the editor, in the copied text or in
// the table tree.
TEST_P(SQLTraceDemo, TheDatabasesPasswordAndAViewsPasswordLiteralNeverShow) {
  ULMARO_REQUIRE_TARGET(Target());
  TSDatamart* datamart = OpenDemo(QString::fromUtf16(DemoAdminUser));
  ASSERT_NE(datamart, nullptr);
  const QString secret = u"Db-Segreto-9"_s, literal = u"Altro-Segreto-7"_s;
  datamart->Database->Password = secret;
  auto* sales = static_cast<TSMeasureTable*>(datamart->Catalog->MeasureTables.FindByCode(u"VENDITE"_s));
  ASSERT_NE(sales, nullptr);
  auto* view = new TSSQLView(datamart->SQLEngine.get());
  view->SetCode(u"V_VENDITE"_s);
  view->Options = {TSSQLViewOption::sqloSQLPassThrough};
  view->SQLQuery->SQLCommand =
      u"SELECT * FROM \"VENDITE\" WHERE '%1' <> 'Driver=x;password=%2;'"_s.arg(secret, literal);
  sales->TableSourceKind = TSTableSourceKind::tskSQLView;
  sales->TableSource = view;
  TfrmDemoTrace trace;
  SetDataEngineTrace(&trace);
  TracedDataEngineKinds() = {TSDataEngineKind::dekShot};
  QStringList treeTexts;
  trace.OnTrees = [&](TfrmTrace& AForm) {
    CollectTraceTexts(*AForm.vtvDictionary, AForm.vtvDictionary->RootNode(), treeTexts);
  };
  const std::unique_ptr<TSQuery> query = ExecutedRegionQueryOf2010(*datamart);
  ASSERT_NE(query, nullptr);
  ASSERT_EQ(trace.Openings.size(), 2u);
  ASSERT_FALSE(treeTexts.isEmpty());
  const TfrmDemoTrace::TSOpening& sql = trace.Openings[1];
  // The view is what the select reads, its literals masked.
  EXPECT_TRUE(sql.Shown.contains(u"password=********;"_s)) << sql.Shown.toStdString();
  EXPECT_EQ(sql.Copied, sql.Shown);
  for (const QString& text : {sql.Shown, sql.Copied, treeTexts.join(u'\n')})
    for (const QString& hidden : {secret, literal}) EXPECT_FALSE(text.contains(hidden)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, SQLTraceDemo, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

// In the query window: Cancel keeps the design page; a refresh of the view never opens the
// window, though the kind is traced.
TEST(SQLTraceWindow, CancelKeepsTheDesignPageAndARefreshNeverOpensTheWindow) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TfrmDemoTrace trace;
  SetDataEngineTrace(&trace);
  TracedDataEngineKinds() = {TSDataEngineKind::dekShot};
  TSQueryFrame& frame = f.Frame();
  trace.Press = TfrmDemoTrace::TSButton::Cancel;
  frame.SetPageMode(TSPageMode::pmView);
  EXPECT_EQ(trace.Openings.size(), 1u);
  EXPECT_TRUE(f.OnDesignPage());
  EXPECT_FALSE(f.Response().States.Contains(TSObjectState::osOpened));

  trace.Press = TfrmDemoTrace::TSButton::Ok;
  frame.SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(trace.Openings.size(), 3u);
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView);
  // The text copied from the window runs unchanged in SQLite's own client.
  const QString copied = trace.Openings[2].Copied;
  ASSERT_NE(f.Response().Shot, nullptr);
  QString error;
  EXPECT_EQ(DemoTraceClientRows(u"SQLite"_s, DemoDatabasePath(SQLiteHome().Demo()), copied, error),
            f.Response().Shot->RecordCount())
      << error.toStdString() << "\n" << copied.toStdString();
  const qsizetype runs = f.Runs();
  EXPECT_TRUE(frame.ResponseFrame->Refresh());
  EXPECT_EQ(trace.Openings.size(), 3u);
  EXPECT_GT(f.Runs(), runs);
  EXPECT_TRUE(TraceEnabled());
  TracedDataEngineKinds() = {};
  SetDataEngineTrace(nullptr);
}

// The scenario and tables tree shows each node's whole caption in the first column, every
// folder named, every node usable and the table trees as radio buttons.
TEST(SQLTraceWindow, TheTreeShowsEveryCaptionWholeAndItsRadioButtons) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TfrmDemoTrace trace;
  SetDataEngineTrace(&trace);
  TracedDataEngineKinds() = {TSDataEngineKind::dekShot};
  bool seen = false;
  trace.OnTrees = [&](TfrmTrace& AForm) {
    seen = true;
    AForm.show();
    QApplication::processEvents();
    TSVirtualTree& tree = *AForm.vtvDictionary;
    EXPECT_TRUE(tree.isVisible());
    int radios = 0;
    std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* ANode) {
      for (int i = 0; i < ANode->ChildCount(); ++i) {
        TSVirtualNode* node = ANode->Child(i);
        const QModelIndex index = tree.Model().IndexOf(node);
        const QString text = tree.Model().Text(node, 0);
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.isEmpty());
        // Indentation, check, icon and text as the item delegate measures them.
        QStyleOptionViewItem option;
        option.initFrom(&tree);
        option.decorationSize = tree.iconSize();
        const int right = tree.visualRect(index).left() + tree.itemDelegate()->sizeHint(option, index).width();
        EXPECT_LE(right, tree.columnWidth(0));
        EXPECT_TRUE(tree.Model().flags(index).testFlag(Qt::ItemIsEnabled));
        if (node->CheckType == TSCheckType::ctRadioButton) {
          ++radios;
          EXPECT_TRUE(tree.Model().flags(index).testFlag(Qt::ItemIsUserCheckable));
          EXPECT_TRUE(tree.Model().data(index, Qt::CheckStateRole).isValid());
        }
        walk(node);
      }
    };
    walk(tree.RootNode());
    EXPECT_GT(radios, 0);
    // Each table tree is drawn with a round button, as the style draws one, not a box.
    const QImage shown = tree.viewport()->grab().toImage();
    int compared = 0;
    std::function<void(TSVirtualNode*)> compare = [&](TSVirtualNode* ANode) {
      for (int i = 0; i < ANode->ChildCount(); ++i) {
        TSVirtualNode* node = ANode->Child(i);
        const QModelIndex index = tree.Model().IndexOf(node);
        if (node->CheckType == TSCheckType::ctRadioButton && !tree.selectionModel()->isSelected(index)) {
          QStyleOptionViewItem item;
          item.initFrom(&tree);
          item.rect = tree.visualRect(index);
          item.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
          item.text = tree.Model().Text(node, 0);
          if (tree.Model().data(index, Qt::DecorationRole).isValid()) {
            item.features |= QStyleOptionViewItem::HasDecoration;
            item.decorationSize = tree.iconSize();
          }
          const QRect check = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, &tree);
          QImage expected(check.size(), shown.format());
          expected.fill(tree.palette().color(QPalette::Base));
          QPainter painter(&expected);
          QStyleOptionButton radio;
          radio.rect = QRect(QPoint(0, 0), check.size());
          radio.palette = tree.palette();
          radio.state = QStyle::State_Enabled | (node->CheckState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
          tree.style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, &painter, &tree);
          painter.end();
          EXPECT_EQ(shown.copy(check), expected) << tree.Model().Text(node, 0).toStdString();
          ++compared;
        }
        compare(node);
      }
    };
    compare(tree.RootNode());
    EXPECT_GT(compared, 0);
    AForm.hide();
  };
  f.Frame().SetPageMode(TSPageMode::pmView);
  EXPECT_TRUE(seen);
  TracedDataEngineKinds() = {};
  SetDataEngineTrace(nullptr);
}

}  // namespace
