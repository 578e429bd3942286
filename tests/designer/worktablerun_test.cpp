// A query of several selects over the demo's whole 2010 (sales and budget by category, and
// the lines sold), run with F12 in the program's main window on each engine: the selects meet
// in a work table, which on every server holds a year's sale lines, and the grid shows the
// figures the database sums.
#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../demo/demochecks.h"
#include "../demo/demotarget.h"
#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/datetime.h"
#include "foundation/dialect.h"
#include "foundation/product.h"
#include "gui/grid.h"
#include "platform/registry.h"
#include "query/column.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "shell/pellam.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"
#include "support/windowsystem.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// Picks the engines the suite runs on by leaving out the targets whose name starts with "ODBC_".
// It returns positions in EngineTargets(), not the targets. With an ODBC_ entry at position 1 of
// three, the result is 0 and 2. The fixture's Target() and the name generator at the end index the
// same list again, so the positions must not be renumbered.
std::vector<int> WorkTableTargets() {
  std::vector<int> targets;
  for (int i = 0; i < EngineTargets().size(); ++i)
    if (!EngineTargets()[i].Name.startsWith(u"ODBC_"_s)) targets.push_back(i);
  return targets;
}

// Opens the demo datamart in a real main window and gives the test a direct way to the same
// database, so that grid and server can be compared. Target() depends on the parameter alone,
// while Sales(), Engine() and ServerAmounts() go through Demo and work only once SetUp has found
// it.
class WorkTableRun : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(Target());
    TSDemoTarget& demo = WrittenDemoTarget(Target());
    // Turn is a member that TearDown leaves alone, and it is declared before Main, so it is
    // destroyed after the window.
    ASSERT_TRUE(demo.Claim(Turn)) << demo.Error.toStdString();
    InstallKernelObjectModel();
    InstallDisplays();
    InstallDesigner();
    FSavedHomePath = Product().HomePath;
    Product().HomePath = demo.Folder.path();
    TSRegistry registry;
    // The stored preferences and recent files go before the window is made, so that an earlier
    // run's settings cannot steer this one.
    for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
      registry.DeleteKey(Product().RegistryKey(key));
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    TSGUIPrefsOptions& options = Main->UserPrefs().GUIPrefs.Options;
    options.Include(TSGUIPrefsOption::gpoActivateDemo);
    options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
    Main->resize(1200, 800);
    Main->show();
    ASSERT_TRUE(Main->Open());
    for (TSDatawarehouse* datawarehouse : Main->Datawarehouses())
      if (datawarehouse->IsDemo) Demo = datawarehouse;
    ASSERT_NE(Demo, nullptr);
    // The login has to be in the script before OpenDatawarehouse below.
    Shell = std::make_unique<TSScriptedShell>();
    Shell->Logins << std::pair{QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword()};
    ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {})) << Ui.DialogTexts().join(u'\n').toStdString();
    ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
  }
  // Runs also when an assertion ended SetUp early, so each step must bear members that were never
  // filled.
  void TearDown() override {
    Shell.reset();
    Main.reset();
    // Deletions put off with deleteLater wait for an event loop, and none runs here. They are
    // delivered by hand while the designer is still installed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UninstallDesigner();
    // Null means SetUp stopped before saving the path, and then HomePath was not changed either.
    if (!FSavedHomePath.isNull()) Product().HomePath = FSavedHomePath;
  }

  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  TSDatamart* Sales() const {
    return static_cast<TSDatamart*>(Demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
  }
  TSDatabaseEngine& Engine() const { return *Sales()->Database->DatabaseEngine(); }
  // The amounts of a select of key and sum, as the grid writes them.
  QStringList ServerAmounts(const QString& ASelect) const {
    // The selects are written with bare names; each is quoted here in the way of the datamart's
    // DBMS, so one text serves all the engines.
    const QString select = QuoteDemoNames(
        ASelect, [this](const QString& AName) { return QuoteDBMSName(Sales()->Database->DBMSKind, AName); });
    QStringList amounts;
    // A failed select records a failure and gives an empty list, which the caller's size checks
    // then stop on.
    if (!Engine().ExecSelect(select, false)) {
      ADD_FAILURE() << Engine().ErrorMessage.toStdString() << "\n" << select.toStdString();
      return amounts;
    }
    // Columns count from 0, so 1 is the sum; the key is read by nobody. Two decimals match the
    // grid's text.
    for (bool isNull = false; !Engine().Eof; Engine().NextRecord())
      amounts << ItalianNumber(Engine().GetDouble(1, isNull, false), 2);
    Engine().CloseSelect();
    return amounts;
  }

  TSScriptedMessageUI Ui;
  std::optional<TSDatabaseTurn> Turn;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmPellam> Main;
  std::unique_ptr<TSScriptedShell> Shell;
  TSDatawarehouse* Demo = nullptr;

 private:
  QString FSavedHomePath;
};

TEST_P(WorkTableRun, SalesAndBudgetByCategoryOverAYearShowTheDatabasesSums) {
  // What the database sums: sales and budget of 2010 by category.
  QStringList expected = ServerAmounts(
      u"select S.COD_CATEGORIA, sum(V.IMPORTO) from VENDITE V join ARTICOLI A on A.COD_ARTICOLO = V.COD_ARTICOLO "
      u"join SOTTOCATEGORIE S on S.COD_SOTTOCATEGORIA = A.COD_SOTTOCATEGORIA "
      u"where V.GIORNO >= '2010-01-01' and V.GIORNO < '2011-01-01' group by S.COD_CATEGORIA"_s);
  const QStringList budget = ServerAmounts(
      u"select S.COD_CATEGORIA, sum(B.IMPORTO_BUDGET) from BUDGET B "
      u"join SOTTOCATEGORIE S on S.COD_SOTTOCATEGORIA = B.COD_SOTTOCATEGORIA "
      u"where B.MESE >= '2010-01-01' and B.MESE < '2011-01-01' group by S.COD_CATEGORIA"_s);
  // Three categories would give three sales and three budget amounts, six texts in all. Equal
  // sizes show that no category lacks one of the two.
  ASSERT_GT(expected.size(), 2);
  ASSERT_EQ(budget.size(), expected.size());
  expected += budget;
  // The selects have no ORDER BY, so both sides are sorted as text. The comparison is therefore of
  // the amounts alone, not of which category each belongs to.
  expected.sort();

  // The query as the user made it on the theme of sales and budget.
  const QString path = Dir.filePath(u"categorie.sqry"_s);
  {
    TSQueryFile author;
    auto* tpl = Sales()->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s);
    ASSERT_TRUE(author.LoadFromKernelObject(static_cast<TSKernelObject*>(tpl)));
    TSRequest& request = *author.GetQuery()->Request;
    // The template brings its own levels and quantities; they are emptied so that only the
    // category and the four measures below remain.
    request.LevelEntities.Clear();
    request.QuantityEntities.Clear();
    request.LevelEntities.Add(Sales()->Library->Dimensions.FindByCode(u"CATEGORIA"_s));
    // The count of the lines sold takes every sale line of the year into the work table.
    for (const QString& code : {u"IMPORTO"_s, u"IMPORTO_BUDGET"_s, u"SCOSTAMENTO"_s, u"NUM_RIGHE"_s})
      request.QuantityEntities.Add(Sales()->Library->Measures.FindByCode(code));
    // The selection names its last day, 31 December, where the selects above name the first day
    // left out, 1 January 2011: the same 365 days.
    request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31), true);
    ASSERT_TRUE(author.SaveToFile(path));
    // Given up before the main window opens the same file.
    author.UnlockFile();
  }
  ASSERT_TRUE(Main->OpenCustomFiles({path})) << Ui.DialogTexts().join(u'\n').toStdString();
  auto* window = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  Main->activateWindow();
  // The key below comes through the window system, so the window must be active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  Main->UpdateBar();
  // Starting on the design page makes the later check for the view page prove that F12 ran the
  // query.
  ASSERT_EQ(window->QueryFrame->PageMode(), TSPageMode::pmDesign);
  Ui.Dialogs.clear();

  // F12, Esegui, as the window system hands it over.
  QueueWindowSystemKey(Main.get(), Qt::Key_F12);
  // The key is only queued so far. The second pass takes up events that the first one posted.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  DrainDeferredMessages();
  const QStringList said = Ui.TakeShownTexts();
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString() << "\n" << Ui.DialogTexts().join(u'\n').toStdString();
  ASSERT_EQ(window->QueryFrame->PageMode(), TSPageMode::pmView);
  auto* frame = dynamic_cast<TSResponseSheetFrame*>(window->QueryFrame->ResponseFrame->CurrentResponseSheetFrame());
  TSResponseSheet* sheet = frame ? frame->ResponseSheet() : nullptr;
  // Also covers a missing frame, for which sheet is null, and makes Levels[1] below a valid index.
  ASSERT_TRUE(sheet && sheet->Opened() && sheet->Levels.size() == 2);
  QStringList shown;
  const TSGridReader reader(*frame->grGrid, *sheet);
  for (const TSGridShownRow& row : reader.LevelRows(sheet->Levels[1].get()))
    shown << row.Texts([](const TSColumn& AColumn) {
      // Expected holds only sales and budget, so the filter must drop the category's own column,
      // and the variance and line count too, for the lists to agree.
      return AColumn.GetKind() == TSColumnKind::ckQuantity && AColumn.GetUnitOfMeasurement();
    });
  shown.sort();
  EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkTableRun, testing::ValuesIn(WorkTableTargets()),
                         [](const testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
