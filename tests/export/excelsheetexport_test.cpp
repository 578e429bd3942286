// A response sheet of the demo (SQLite) written as a workbook and read back by openpyxl
// and xlrd: the region rows with their amounts, equal to the database's own sums.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "data/displayfactory.h"
#include "data/enginechoice.h"
#include "export/excelsheetexport.h"
#include "formats/exportprefs.h"
#include "foundation/messages.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "query/task.h"
#include "foundation/dialect.h"
#include "repository/library.h"
#include "repository/period.h"
#include "query/scenery.h"
#include "foundation/datetime.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedtasksink.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QJsonObject DumpExportedWorkbook(const QString& APath) {
  QProcess python;
  python.start(u"/usr/bin/python3"_s, {TestDataPath(u"export/dumpworkbook.py"_s), APath});
  EXPECT_TRUE(python.waitForFinished(60000));
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class ExcelSheetExport : public testing::Test {
 protected:
  void SetUp() override {
    InstallDataAccess();
    InstallKernelObjectModel();
    InstallDisplays();
  }
  void TearDown() override {
    if (Query) Query->Close();
    Query.reset();
    SetDataBlockDisplayFactory(nullptr);
    Demo.Close();
  }

  // The demo's amounts by region, executed.
  TSResponseSheet* RegionSheet() {
    TSDemoHome& home = SQLiteHome();
    Datamart = home.Written ? Demo.OpenDatamart(home.Folder.path()) : nullptr;
    if (!Datamart) { DrainDeferredMessages(); ADD_FAILURE() << "datamart " << home.Error.toStdString() << ui.DialogTexts().join(u'|').toStdString(); return nullptr; }
    auto* tpl = static_cast<TSTemplate*>(Datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    if (!tpl) return nullptr;
    Query = std::make_unique<TSQuery>(Datamart->PlayGroundGrant);
    Query->KernelObject = tpl;
    if (!Query->Open()) { ADD_FAILURE() << "open"; return nullptr; }
    TSLibrary& library = *Datamart->Library;
    TSRequest& r = *Query->Request;
    r.LevelEntities.Add(library.Dimensions.FindByCode(u"REGIONE"_s));
    r.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
    // One yearly interval over 2011.
    r.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
    r.IntervalPeriod = static_cast<TSPeriod*>(library.Periods.FindByCode(u"ANNO"_s));
    r.IntervalCount = 1;
    r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
    Query->Response->CheckHasResponseSheets();
    if (!r.Check(false)) return ADD_FAILURE() << "request check", nullptr;
    if (!Query->Execute() || Query->Response->ResponseSheets.Count() == 0) { ADD_FAILURE() << "execute " << ui.DialogTexts().join(u'|').toStdString(); return nullptr; }
    return static_cast<TSResponseSheet*>(Query->Response->ResponseSheets[0]);
  }

  TSScriptedMessageUI ui;
  TSScriptedShell shell;
  TSDemoSession Demo;
  TSDatamart* Datamart = nullptr;
  std::unique_ptr<TSQuery> Query;
  QTemporaryDir Dir;
};

TEST_F(ExcelSheetExport, RegionRowsCarryTheDatabaseSums) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  prefs.XLSExportFormat.Options = {};
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"vendite"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(prefs.OpenFilePath, Dir.filePath(u"vendite.xlsx"_s));
  // Amounts of the 2011 sales by region, as the database sums them.
  TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
  const TSDBMSKind kind = Datamart->Database->DBMSKind;
  const auto q = [kind](const char16_t* AName) { return QuoteDBMSName(kind, QString::fromUtf16(AName)); };
  const QString select =
      u"SELECT SUM(V.%1) FROM %2 V, %3 C, %4 P WHERE C.%5 = V.%5 AND P.%6 = C.%6 AND V.%7 BETWEEN %8 AND %9 GROUP BY P.%10"_s
          .arg(q(u"IMPORTO"), q(u"VENDITE"), q(u"CLIENTI"), q(u"PROVINCE"), q(u"COD_CLIENTE"), q(u"COD_PROVINCIA"),
               q(u"GIORNO"), FormatDBMSDate(kind, EncodeDate(2011, 1, 1)), FormatDBMSDate(kind, EncodeDate(2011, 12, 31)))
          .arg(q(u"COD_REGIONE"));
  ASSERT_TRUE(engine.ExecSelect(select, false)) << engine.ErrorMessage.toStdString();
  std::multiset<qint64> expected;
  bool isNull = false;
  for (; !engine.Eof; engine.NextRecord()) expected.insert(qRound64(engine.GetString(0, isNull).toDouble() * 100));
  engine.CloseSelect();
  ASSERT_FALSE(expected.empty());

  // Row 0 the combined header; then one row per region: its name, then its amount. The
  // 97 workbook, read by xlrd, holds the same.
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"vendite"_s, prefs));
  for (const QString& name : {u"vendite.xlsx"_s, u"vendite.xls"_s}) {
    SCOPED_TRACE(name.toStdString());
    std::multiset<qint64> exported;
    std::set<int> named;
    for (const QJsonValue& value : DumpExportedWorkbook(Dir.filePath(name))[u"cells"].toArray()) {
      const QJsonArray cell = value.toArray();
      if (cell[0].toInt() == 0) continue;
      if (cell[1].toInt() == 0 && cell[2].toString() == u"s") named.insert(cell[0].toInt());
      if (cell[1].toInt() == 1 && cell[2].toString() == u"n") exported.insert(qRound64(cell[3].toDouble() * 100));
    }
    EXPECT_EQ(exported, expected);
    EXPECT_EQ(named.size(), expected.size());
  }
}

TEST_F(ExcelSheetExport, ACancelConfirmedLeavesNoFile) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  TSScriptedTaskSink sink;
  SetTaskSink(&sink);
  sink.AbortAt(3);
  ui.QueueAnswer(TSMsgAnswer::Yes);
  const bool written = ExportSheetToXLS(*sheet, Dir.path(), u"vendite"_s, prefs);
  SetTaskSink(nullptr);
  EXPECT_FALSE(written);
  EXPECT_TRUE(ui.DialogTexts().contains(GetEventMessage(7402)));
  EXPECT_EQ(sink.Ends, 1);
  EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
