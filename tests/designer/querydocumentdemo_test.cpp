// A user's whole road through the program's main window on the demo, on the embedded
// database and on the PostgreSQL twin: a new query on the sales template opened as the
// explorer opens it, designed by hand (regions and provinces by amount and by the number of
// distinct customers, January to December 2011 dragged on the slider, compared with the
// year before, one category only), then its view page read off the grid, region by region,
// against the DBMS's own GROUP BY for both years; what runs the query again and what does
// not; a duplicated sheet showing the same figures under its own code.
#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "../demo/demotarget.h"
#include "data/dataengine.h"
#include "designer/listfilter.h"
#include "designer/listsheetsearchframe.h"
#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "designer/sceneryform.h"
#include "designer/valuetableframe.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/product.h"
#include "gui/chrometabs.h"
#include "gui/dialogform.h"
#include "gui/grid.h"
#include "gui/smalldialogs.h"
#include "platform/registry.h"
#include "query/column.h"
#include "query/display.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/section.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/kernelobject.h"
#include "repository/presentation.h"
#include "repository/value.h"
#include "shell/pellam.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/responsesheetreader.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"
#include "support/templatequery.h"
#include "requestframedriver.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

constexpr TSVirtualTreeKind DocEntities = TSVirtualTreeKind::vtkEntities;
constexpr TSVirtualTreeKind DocLevels = TSVirtualTreeKind::vtkLevels;
constexpr TSVirtualTreeKind DocQuantities = TSVirtualTreeKind::vtkQuantities;

// One figure the grid shows: the year's section, the measure (IMPORTO, or CLIENTE for the
// distinct customers) and the item (empty for the totals).
struct TSDocFigureKey {
  int Year = 0;
  QString Measure;
  QString Item;
  bool operator<(const TSDocFigureKey& AOther) const {
    return std::tie(Year, Measure, Item) < std::tie(AOther.Year, AOther.Measure, AOther.Item);
  }
};
struct TSDocFigure {
  QString Text;
  const TSDisplayColumn* Column = nullptr;
};
using TSDocFigures = std::map<TSDocFigureKey, TSDocFigure>;

// The DBMS's figures: per year and item, the parent item and the two numbers.
struct TSDocGroup {
  QString Parent;
  double Amount = 0;
  double Customers = 0;
};
using TSDocGroups = std::map<std::pair<int, QString>, TSDocGroup>;

// The measure and the year of a primary or secondary data cell; empty for every other cell.
std::pair<QString, int> DocCellMeasure(const TSColumn* AColumn) {
  if (!AColumn || AColumn->GetKind() != TSColumnKind::ckQuantity) return {};
  const auto* column = static_cast<const TSDisplayColumn*>(AColumn);
  const TSSection* section = column->GetSection();
  if (!column->Display || column->Display->Kind != TSDisplayKind::dkDataCell || !section) return {};
  const int year = section->Kind == TSSectionKind::sckPrimary     ? 2011
                   : section->Kind == TSSectionKind::sckSecondary ? 2010
                                                                  : 0;
  const TSValue* value = column->Display->GetValue();
  if (!year || !value) return {};
  return {value->GetEntity() ? value->GetEntity()->GetCode() : value->GetCode(), year};
}

// The figures of one grid row of ALevel; the row's item is told by the level's key at the
// row's index. Whether the row showed any.
bool AddDocRow(const TSGridShownRow& ARow, TSLevel& ALevel, TSDocFigures& AFigures, std::set<QString>& AItems) {
  QString item;
  if (ALevel.Id > 0) {
    ALevel.GotoRow(ARow.Position, true, false);
    item = TSResponseSheetReader::KeyOf(ALevel).trimmed();
  }
  bool shown = false;
  for (const TSGridShownCell& cell : ARow.Cells) {
    const auto [measure, year] = DocCellMeasure(cell.Column);
    if (measure.isEmpty()) continue;
    AFigures[{year, measure, item}] = {cell.Text, static_cast<const TSDisplayColumn*>(cell.Column)};
    shown = true;
  }
  if (shown) AItems.insert(item);
  return shown;
}

// The rows of the bottom level, page by page through the frame's own bar down to the last.
void WalkDocBottomRows(TSResponseSheetFrame& AFrame, const TSGridReader& AReader, TSDocFigures& AFigures,
                       std::set<QString>& AItems) {
  TSLevel& level = *AFrame.BottomGridLevel()->Level;
  QScrollBar* bar = AFrame.sbVertical;
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  for (int pages = 1;; ++pages) {
    for (const TSGridShownRow& row : AReader.LevelRows(&level)) AddDocRow(row, level, AFigures, AItems);
    if (!AFrame.HasVerticalScrollBar() || bar->value() >= bar->maximum() || pages > level.RowCount()) break;
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  }
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
}

void DocDrill(TSResponseSheetFrame& AFrame, int AGridLevel, int ARow, bool AInto) {
  TSGridLevel* gridLevel = AFrame.GridLevel(AGridLevel);
  if (AInto) gridLevel->FocusedRowIndex = ARow;
  AFrame.DrillDown(gridLevel, AInto, false, true);
  AFrame.UpdateView();
}

// Everything the current sheet's grid shows of the totals, the regions and, drilling into
// each region, its provinces; AItems gets the items of every row seen.
TSDocFigures ReadDocSheet(TSResponseSheetFrame& AFrame, std::set<QString>& AItems) {
  TSDocFigures figures;
  TSResponseSheet& sheet = *AFrame.ResponseSheet();
  EXPECT_EQ(sheet.Levels.size(), 3u);
  if (sheet.Levels.size() != 3u) return figures;
  TSLevel& totals = *sheet.Levels[0];
  TSLevel& regions = *sheet.Levels[1];
  const TSGridReader reader(*AFrame.grGrid, sheet);
  // The totals: the one row of the first level's sets that shows figures.
  for (const TSGridShownRowSet& set : reader.Read())
    if (set.Level == &totals)
      for (const TSGridShownRow& row : set.Rows) AddDocRow(row, totals, figures, AItems);
  EXPECT_EQ(AFrame.BottomGridLevel()->Level, &regions) << "the regions at the bottom at first";
  if (AFrame.BottomGridLevel()->Level != &regions) return figures;
  WalkDocBottomRows(AFrame, reader, figures, AItems);
  for (int r = 0; r < regions.RowCount(); ++r) {
    DocDrill(AFrame, 1, r, true);
    EXPECT_EQ(AFrame.BottomGridLevel()->Level, sheet.Levels[2].get());
    WalkDocBottomRows(AFrame, reader, figures, AItems);
    DocDrill(AFrame, 1, r, false);
  }
  return figures;
}

class QueryDocumentDemo : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(Target());
    QString home;
    if (Target().Name == u"SQLite"_s) {
      ASSERT_TRUE(SQLiteHome().Written) << SQLiteHome().Error.toStdString();
      home = SQLiteHome().Folder.path();
    } else {
      TSDemoTarget& demo = WrittenDemoTarget(Target());
      ASSERT_TRUE(demo.Claim(Turn)) << demo.Error.toStdString();
      home = demo.Folder.path();
    }
    // As the program does at start-up.
    InstallKernelObjectModel();
    InstallDisplays();
    InstallDesigner();
    FSavedHomePath = Product().HomePath;
    Product().HomePath = home;
    // Every window starts as a new user's: what an earlier one saved is forgotten.
    TSRegistry registry;
    for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
      registry.DeleteKey(Product().RegistryKey(key));
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    TSGUIPrefsOptions& options = Main->UserPrefs().GUIPrefs.Options;
    options.Include(TSGUIPrefsOption::gpoActivateDemo);
    options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
    Main->resize(1500, 1000);
    Main->show();
    ASSERT_TRUE(Main->Open());
    for (TSDatawarehouse* datawarehouse : Main->Datawarehouses())
      if (datawarehouse->IsDemo) Demo = datawarehouse;
    ASSERT_NE(Demo, nullptr);
    Shell = std::make_unique<TSScriptedShell>();
    Shell->Logins << std::pair{QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword()};
    ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
    ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    TracedDataEngineKinds() = {};
    SetTraceEnabled(true);
    Shell.reset();
    Main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UninstallDesigner();
    if (!FSavedHomePath.isNull()) Product().HomePath = FSavedHomePath;
  }

  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  TSDatamart* Sales() const { return static_cast<TSDatamart*>(Demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart))); }
  TSDatabaseEngine& Engine() const { return *Sales()->Database->DatabaseEngine(); }
  // Each run shows status 6510, with the hint on how to stop it.
  qsizetype Runs() const {
    const QString running = GetEventMessage(6510);
    return std::count_if(Ui.StatusTexts.cbegin(), Ui.StatusTexts.cend(),
                         [&](const QString& AText) { return AText.startsWith(running); });
  }
  void Choose(const char* AName) {
    Main->UpdateBar();
    QAction* action = Main->Command(QLatin1String(AName));
    ASSERT_TRUE(action && action->isEnabled()) << AName;
    action->trigger();
  }

  // The first category's code, as the DBMS sorts them.
  QString FirstCategory() {
    QString code;
    if (Engine().ExecSelect(u"select min(\"COD_CATEGORIA\") from \"CATEGORIE\""_s, false)) {
      bool isNull = false;
      code = Engine().GetString(0, isNull).trimmed();
    }
    Engine().CloseSelect();
    return code;
  }

  // The DBMS's sums of the amounts and counts of distinct customers of one category, by
  // year and by ADepth: 0 the whole year, 1 by region, 2 by province (parent the region).
  void GroupBy(int ADepth, const QString& ACategory, TSDocGroups& AGroups) {
    static const char16_t* const parents[] = {u"''", u"''", u"P.\"COD_REGIONE\""};
    static const char16_t* const codes[] = {u"''", u"P.\"COD_REGIONE\"", u"C.\"COD_PROVINCIA\""};
    const QString parent = QString::fromUtf16(parents[ADepth]), code = QString::fromUtf16(codes[ADepth]);
    for (int year : {2010, 2011}) {
      QString select =
          u"select %1, %2, sum(V.\"IMPORTO\"), count(distinct V.\"COD_CLIENTE\") from \"VENDITE\" V "
          u"join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
          u"join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
          u"join \"ARTICOLI\" A on A.\"COD_ARTICOLO\" = V.\"COD_ARTICOLO\" "
          u"join \"SOTTOCATEGORIE\" S on S.\"COD_SOTTOCATEGORIA\" = A.\"COD_SOTTOCATEGORIA\" "
          u"where V.\"GIORNO\" >= '%3-01-01' and V.\"GIORNO\" < '%4-01-01' and S.\"COD_CATEGORIA\" = '%5'"_s.arg(
              parent, code, QString::number(year), QString::number(year + 1), ACategory);
      // A constant is left out of the grouping (PostgreSQL refuses one).
      if (ADepth == 1) select += u" group by %1"_s.arg(code);
      if (ADepth == 2) select += u" group by %1, %2"_s.arg(parent, code);
      if (!Engine().ExecSelect(select, false)) {
        ADD_FAILURE() << Engine().ErrorMessage.toStdString() << "\n" << select.toStdString();
        return;
      }
      for (bool isNull = false; !Engine().Eof; Engine().NextRecord()) {
        TSDocGroup& group = AGroups[{year, ADepth == 0 ? QString() : Engine().GetString(1, isNull).trimmed()}];
        group.Parent = Engine().GetString(0, isNull).trimmed();
        group.Amount = Engine().GetDouble(2, isNull, false);
        group.Customers = Engine().GetDouble(3, isNull, false);
      }
      Engine().CloseSelect();
    }
  }

  // Every figure shown equals the DBMS's in the column's format, and every item the DBMS
  // knows in either year is shown.
  static void ExpectDocFigures(const TSDocFigures& AShown, const std::set<QString>& AItems, const TSDocGroups& AExpected,
                               const char* AWhat) {
    SCOPED_TRACE(AWhat);
    std::set<QString> expectedItems;
    for (const auto& [key, group] : AExpected) expectedItems.insert(key.second);
    EXPECT_EQ(AItems, expectedItems);
    int compared = 0;
    for (const auto& [key, figure] : AShown) {
      const auto found = AExpected.find({key.Year, key.Item});
      const QString where = QString::number(key.Year) + u' ' + key.Measure + u' ' + key.Item;
      if (found == AExpected.end()) {
        // Nothing sold that year: no figure.
        EXPECT_TRUE(figure.Text.isEmpty()) << where.toStdString() << " shows " << figure.Text.toStdString();
        continue;
      }
      const double number = key.Measure == u"IMPORTO"_s ? found->second.Amount : found->second.Customers;
      // An amount with two decimals; a count a whole number, thousands grouped.
      EXPECT_TRUE(ItalianNumberMatches(figure.Text, number, key.Measure == u"IMPORTO"_s ? 2 : 0))
          << figure.Text.toStdString() << " " << where.toStdString();
      ++compared;
    }
    // Each item of each year with its two figures.
    EXPECT_EQ(compared, int(AExpected.size()) * 2);
  }

  TSScriptedMessageUI Ui;
  std::optional<TSDatabaseTurn> Turn;
  std::unique_ptr<TfrmPellam> Main;
  std::unique_ptr<TSScriptedShell> Shell;
  TSDatawarehouse* Demo = nullptr;

 private:
  QString FSavedHomePath;
};

TEST_P(QueryDocumentDemo, AQueryDesignedByHandShowsTheDatabasesFiguresForBothYears) {
  // A new query on the sales template, opened as the explorer's choice opens it.
  auto* tpl = static_cast<TSKernelObject*>(Sales()->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_NE(tpl, nullptr);
  ForgetStoredQuery(tpl);
  Main->OpenKernelObjects({tpl});
  auto* window = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
  ASSERT_NE(window, nullptr) << Ui.DialogTexts().join(u'\n').toStdString();
  window->showMaximized();
  TSQueryFrame& frame = *window->QueryFrame;
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmDesign);
  TSRequestFrame& design = *frame.RequestFrame;
  ASSERT_TRUE(design.isVisible());
  TSRequest& request = *frame.Query()->Request;
  TSRequestFrameDriver hands(design);

  // Regions and provinces by amount and by the distinct customers, in the extended mode of
  // the main window's menu, which offers the provinces and the customers.
  Choose("mniExtendedMode");
  ASSERT_TRUE(request.Options.Contains(TSRequestOption::roExtendedMode));
  for (const QString& code : {u"REGIONE"_s, u"PROVINCIA"_s, u"IMPORTO"_s}) ASSERT_TRUE(hands.DoubleClick(DocEntities, code));
  ASSERT_TRUE(hands.Drag(DocEntities, {u"CLIENTE"_s}, DocQuantities));
  EXPECT_EQ(hands.Codes(DocLevels), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s}));
  EXPECT_EQ(hands.Codes(DocQuantities), (QStringList{u"IMPORTO"_s, u"CLIENTE"_s}));
  EXPECT_EQ(request.LevelEntities.Count(), 2);
  EXPECT_EQ(request.QuantityEntities.Count(), 2);

  // January to December 2011 on the slider in months, dragged with the mouse.
  TSPeriodSlide& slide = *design.psTime;
  slide.setFocus();
  for (int step = 0; step < 8 && slide.Scale() != TSPeriodScale::psMonth; ++step)
    QTest::keyClick(&slide, slide.Scale() < TSPeriodScale::psMonth ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_EQ(slide.Scale(), TSPeriodScale::psMonth);
  // The slider shows fewer months than the demo holds: its right button brings December.
  hands.ScrollSlideTo(EncodeDate(2011, 12, 1));
  const int january = hands.SlideItem(EncodeDate(2011, 1, 1)), december = hands.SlideItem(EncodeDate(2011, 12, 1));
  ASSERT_GE(january, 0);
  ASSERT_GT(december, january);
  hands.DragOnSlide(january, december);
  const TSTimeSet& primary = *request.PrimaryScenery()->TimeSet;
  ASSERT_TRUE(primary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_EQ(ToQDate(primary.SelectionBeginDate()), QDate(2011, 1, 1));
  EXPECT_EQ(ToQDate(primary.SelectionEndDate()), QDate(2011, 12, 31));

  // Compared with the year before, chosen in the scenery dialog.
  SetDialogFormScript([](TfrmDialogForm& AForm) {
    auto* scenery = dynamic_cast<TfrmScenery*>(&AForm);
    if (!scenery) return;
    scenery->rbLastYearPeriod->click();
    scenery->pbOkClick();
  });
  design.OpenSceneryForm();
  SetDialogFormScript(nullptr);
  EXPECT_EQ(request.PeriodMode, TSPeriodMode::pmLastYear);
  EXPECT_TRUE(design.lblScenery->text().startsWith(u"Confronto con anno precedente"_s)) << design.lblScenery->text().toStdString();
  const TSTimeSet& secondary = *request.SecondaryScenery()->TimeSet;
  EXPECT_EQ(ToQDate(secondary.SelectionBeginDate()), QDate(2010, 1, 1));
  EXPECT_EQ(ToQDate(secondary.SelectionEndDate()), QDate(2010, 12, 31));

  // One category, typed in the filter dialog opened on its node.
  const QString category = FirstCategory();
  ASSERT_FALSE(category.isEmpty());
  TSQueryNode* categoryNode = hands.Node(u"CATEGORIA"_s);
  ASSERT_NE(categoryNode, nullptr);
  QString dialog;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    dialog = QString::fromLatin1(AForm.metaObject()->className());
    auto* list = dynamic_cast<TfrmListFilter*>(&AForm);
    if (!list) return;
    list->frameListSheetSearch->ClearSelectedItems();
    list->frameListSheetSearch->frameValueTable->InsertText(category + u'\n');
    list->pbOkClick();
  });
  design.EditFilter(&hands.Tree(DocEntities), categoryNode);
  SetDialogFormScript(nullptr);
  TSFilter* filter = categoryNode->Filter(TSValueKind::vkItem);
  ASSERT_NE(filter, nullptr) << dialog.toStdString();
  EXPECT_EQ(filter->FilterOperator, TSFilterOperator::foEqual);
  bool isNull = false;
  EXPECT_EQ(filter->GetItemCount(), 1);
  EXPECT_EQ(filter->AsString(0, 0, isNull), category);
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << Ui.DialogTexts().join(u'\n').toStdString();

  // The view page: every figure read off the grid is the DBMS's.
  TSDocGroups expected[3];
  for (int depth = 0; depth < 3; ++depth) GroupBy(depth, category, expected[depth]);
  ASSERT_FALSE(expected[2].empty());
  const auto expectShown = [&](const char* AWhat) {
    SCOPED_TRACE(AWhat);
    auto* sheetFrame = dynamic_cast<TSResponseSheetFrame*>(frame.ResponseFrame->CurrentResponseSheetFrame());
    ASSERT_NE(sheetFrame, nullptr);
    // What the screen shows once the queued paints are done.
    QCoreApplication::processEvents();
    std::set<QString> items;
    const TSDocFigures shown = ReadDocSheet(*sheetFrame, items);
    // The distinct customers' headers name the count and its unit in the user's language.
    const QStringList texts = TSGridReader(*sheetFrame->grGrid, *sheetFrame->ResponseSheet()).AllTexts();
    for (const QString& header : {u"Cliente Contatore"_s, u"Assoluto (Quantità)"_s})
      EXPECT_TRUE(texts.contains(header)) << header.toStdString() << " not in " << texts.join(u" | "_s).toStdString();
    EXPECT_FALSE(texts.join(u'\n').contains(u'@')) << texts.join(u" | "_s).toStdString();
    // Regions and provinces told apart by the DBMS's regions of either year.
    const auto isRegion = [&](const QString& AItem) {
      return expected[1].count({2011, AItem}) > 0 || expected[1].count({2010, AItem}) > 0;
    };
    TSDocFigures totals, regions, provinces;
    for (const auto& [key, figure] : shown) (key.Item.isEmpty() ? totals : isRegion(key.Item) ? regions : provinces)[key] = figure;
    std::set<QString> totalItems, regionItems, provinceItems;
    for (const QString& item : items) (item.isEmpty() ? totalItems : isRegion(item) ? regionItems : provinceItems).insert(item);
    ExpectDocFigures(totals, totalItems, expected[0], "totals");
    ExpectDocFigures(regions, regionItems, expected[1], "regions");
    ExpectDocFigures(provinces, provinceItems, expected[2], "provinces");
  };
  const qsizetype runsBefore = Runs();
  Choose("mniViewPage");
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView)
      << (Ui.Dialogs.isEmpty() ? QString() : Ui.Dialogs[0].Text + u'\n' + Ui.Dialogs[0].ExpandedText).toStdString();
  EXPECT_FALSE(design.BlendedForm()) << "no veil once the view page is up";
  EXPECT_EQ(Runs(), runsBefore + 1);
  expectShown("first run");

  // Back and forth without a change runs nothing.
  Choose("mniDesignPage");
  Choose("mniViewPage");
  EXPECT_EQ(frame.PageMode(), TSPageMode::pmView);
  EXPECT_EQ(Runs(), runsBefore + 1);

  // Shift held, an engine kind traced, or a change on the design page runs it again.
  Choose("mniDesignPage");
  Shell->Shift = true;
  Choose("mniViewPage");
  Shell->Shift = false;
  EXPECT_EQ(Runs(), runsBefore + 2);
  Choose("mniDesignPage");
  TracedDataEngineKinds().Include(TSDataEngineKind::dekShot);
  SetTraceEnabled(false);  // the trace window itself stays shut
  Choose("mniViewPage");
  TracedDataEngineKinds() = {};
  SetTraceEnabled(true);
  EXPECT_EQ(Runs(), runsBefore + 3);
  Choose("mniDesignPage");
  hands.Tree(DocQuantities).setFocus();
  hands.Tree(DocQuantities).clearSelection();
  hands.Tree(DocQuantities).SetSelected(hands.Node(u"IMPORTO"_s)->VirtualNode(DocQuantities), true);
  QTest::keyClick(&hands.Tree(DocQuantities), Qt::Key_Delete);
  ASSERT_TRUE(hands.DoubleClick(DocEntities, u"IMPORTO"_s));
  EXPECT_EQ(hands.Codes(DocQuantities), (QStringList{u"CLIENTE"_s, u"IMPORTO"_s}));
  Choose("mniViewPage");
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView);
  EXPECT_EQ(Runs(), runsBefore + 4);
  expectShown("after a change");

  // A sheet duplicated from the main window's menu: a new code, the same figures.
  TSResponseFrame& view = *frame.ResponseFrame;
  TSResponseSheet* first = view.CurrentResponseSheet();
  Choose("mniSheetNew");
  TSResponseSheet* copy = view.CurrentResponseSheet();
  ASSERT_NE(copy, first);
  EXPECT_NE(copy->GetCode(), first->GetCode());
  EXPECT_EQ(view.ctSheetTabs->count(), 2);
  EXPECT_EQ(Runs(), runsBefore + 4) << "the copy shows the data already there";
  expectShown("the duplicate");
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << Ui.DialogTexts().join(u'\n').toStdString();
  window->CustomFormFile()->SetModified(false);
}

INSTANTIATE_TEST_SUITE_P(Targets, QueryDocumentDemo, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
