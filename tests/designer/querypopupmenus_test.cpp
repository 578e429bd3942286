// The query document's context menus on the demo's query window: the period slider's menu
// on the design page and on the request panel, the scale periods built for each popup,
// the node and background menus of the request trees, a toggle's disabling of the other
// items until the next link, and a handler run after its window went.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "designer/querypopupmenus.h"
#include "designer/sceneryform.h"
#include "gui/dialogform.h"
#include "gui/smalldialogs.h"
#include "gui/menus.h"
#include "gui/periodslide.h"
#include "gui/virtualtree.h"
#include "query/hook.h"
#include "querywindowfixture.h"
#include "repository/period.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;

class QueryMenus : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
    Menus().ShowMenu = [this](QMenu* AMenu, const QPoint&) { Shown = AMenu; };
  }
  void TearDown() override {
    FreeQueryPopupMenus();
    FreeMenus();
  }
  TSRequestFrame& RequestFrame() const { return *f.Frame().RequestFrame; }
  // The captions of the visible items of a menu, "&" left in.
  static QStringList VisibleItems(const QMenu* AMenu) {
    QStringList captions;
    for (const QAction* item : AMenu->actions())
      if (!item->isSeparator() && item->isVisible() && HasVisibleItemLinks(item)) captions << item->text();
    return captions;
  }
  // A right click on the control, as the control passes it on.
  void RightClick(QWidget* AControl, const QPoint& APos = {}) {
    Shown = nullptr;
    Q_EMIT AControl->customContextMenuRequested(APos);
  }
  // A point at the start of a node's row (before the end of its label), in the viewport.
  static QPoint NodePos(TSVirtualTree* ATree, TSVirtualNode* ANode) {
    const QRect cell = ATree->visualRect(ATree->Model().IndexOf(ANode));
    return {cell.left() + 2, cell.center().y()};
  }

  TSQueryWindowFixture f;
  QMenu* Shown = nullptr;
};

TEST_F(QueryMenus, ThePeriodSliderMenuOnTheDesignPageAndOnTheRequestPanel) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSRequest& request = *RequestFrame().Request;
  ASSERT_GT(request.ScalePeriods.Count(), 1);
  RightClick(RequestFrame().psTime);
  ASSERT_EQ(Shown, menus.pmPeriodSlide);
  EXPECT_EQ(menus.RequestFrame(), &RequestFrame());
  EXPECT_EQ(menus.VirtualTree(), nullptr);
  EXPECT_EQ(menus.QueryFrame(), &f.Frame());
  EXPECT_EQ(VisibleItems(menus.pmPeriodSlide),
            (QStringList{u"&Scala"_s, u"Vai all'&inizio"_s, u"Vai alla &fine"_s, u"Seleziona &tutto"_s,
                         u"&Cancella selezione"_s, u"Sc&enario..."_s, u"&Parametri..."_s}));
  // One check item per scale period, the current one checked, each with its own letter.
  const QList<QAction*> scales = menus.mniScalePeriod->actions();
  ASSERT_EQ(scales.size(), request.ScalePeriods.Count());
  QSet<QChar> letters;
  for (int i = 0; i < scales.size(); ++i) {
    const auto* period = static_cast<TSPeriod*>(request.ScalePeriods[i]);
    QString caption = scales[i]->text();
    const qsizetype amp = caption.indexOf(u'&');
    ASSERT_GE(amp, 0) << caption.toStdString();
    letters.insert(caption[amp + 1].toLower());
    EXPECT_EQ(caption.remove(u'&'), period->GetDescription());
    EXPECT_EQ(scales[i]->isChecked(), period == request.GetScalePeriod());
  }
  EXPECT_EQ(letters.size(), scales.size());
  EXPECT_TRUE(IsMultiChoice(menus.mniScalePeriod));
  // The sub-menu stays open after a choice: the new scale alone is ticked.
  for (int i = 0; i < scales.size(); ++i) {
    if (scales[i]->isChecked()) continue;
    const auto* chosen = static_cast<TSPeriod*>(request.ScalePeriods[i]);
    scales[i]->trigger();
    ASSERT_EQ(request.GetScalePeriod(), chosen);
    for (int j = 0; j < scales.size(); ++j) EXPECT_EQ(scales[j]->isChecked(), j == i) << j;
    break;
  }

  // "Vai alla fine" focuses the slider's last item.
  TSPeriodSlide& slide = *RequestFrame().psTime;
  menus.mniGoToEnd->trigger();
  EXPECT_EQ(slide.FocusedItemId(), slide.ItemCount() - 1);
  menus.mniGoToBegin->trigger();
  EXPECT_EQ(slide.FocusedItemId(), 0);

  // On the response frame's request panel: the scale, the two moves and "Seleziona tutto".
  RequestFrame().IsDesigning = false;
  RightClick(RequestFrame().psTime);
  EXPECT_EQ(VisibleItems(menus.pmPeriodSlide),
            (QStringList{u"&Scala"_s, u"Vai all'&inizio"_s, u"Vai alla &fine"_s, u"Seleziona &tutto"_s}));
  RequestFrame().IsDesigning = true;

  // A linked hook on the current scenery: no scale to choose.
  TSHook* hook = request.Hook(0);
  if (!hook) {
    request.Hooks[0] = std::make_unique<TSHook>(&request);
    hook = request.Hook(0);
  }
  const TSHookKind kind = hook->Kind;
  hook->Kind = TSHookKind::hkLinked;
  RightClick(RequestFrame().psTime);
  EXPECT_FALSE(menus.mniScalePeriod->menuAction()->isEnabled());
  EXPECT_TRUE(menus.mniScalePeriod->actions().isEmpty());
  EXPECT_TRUE(menus.TempBarButtons().empty());
  hook->Kind = kind;
}

TEST_F(QueryMenus, TheRequestTreesOfferNodeCommandsOrTheWholeRequestsFilters) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSVirtualTree* levels = RequestFrame().vtvLevels;
  ASSERT_GT(levels->RootNode()->ChildCount(), 0);
  TSVirtualNode* region = levels->RootNode()->Child(0);
  RightClick(levels, NodePos(levels, region));
  ASSERT_EQ(Shown, menus.pmQueryNode);
  EXPECT_TRUE(levels->IsSelected(region));
  EXPECT_EQ(menus.VirtualTree(), levels);
  // In the levels tree the node leaves the request ("Escludi"); its filters are offered.
  EXPECT_EQ(VisibleItems(menus.pmQueryNode), (QStringList{u"E&scludi"_s, u"&Filtro"_s, u"&Guida dizionario..."_s}));
  EXPECT_FALSE(menus.mniDeleteFilters->isEnabled()) << "no filter yet";

  // The background: the filters of the whole request.
  RightClick(levels, QPoint(5, levels->viewport()->height() - 2));
  ASSERT_EQ(Shown, menus.pmRequest);
  EXPECT_EQ(VisibleItems(menus.pmRequest), QStringList{u"Filtri"_s});

  // A folder of the entities tree: "Includi", no filter sub-menu.
  TSVirtualTree* entities = RequestFrame().vtvEntities;
  TSVirtualNode* folder = nullptr;
  for (const auto& node : entities->RootNode()->Children)
    if (!folder && node->ChildCount() > 0) folder = node.get();
  ASSERT_NE(folder, nullptr);
  RightClick(entities, NodePos(entities, folder));
  ASSERT_EQ(Shown, menus.pmQueryNode);
  EXPECT_FALSE(VisibleItems(menus.pmQueryNode).contains(u"&Filtro"_s));
  EXPECT_TRUE(menus.mniInclude->isVisible());
  EXPECT_FALSE(menus.mniExclude->isVisible());

  // "Escludi" on the region moves it out of the levels.
  RightClick(levels, NodePos(levels, levels->RootNode()->Child(0)));
  const int before = RequestFrame().Request->LevelEntities.Count();
  ASSERT_TRUE(menus.mniExclude->isEnabled());
  menus.mniExclude->trigger();
  EXPECT_EQ(RequestFrame().Request->LevelEntities.Count(), before - 1);
}

TEST_F(QueryMenus, AToggleDisablesTheOtherItemsUntilTheNextLink) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  RightClick(RequestFrame().psTime);
  ASSERT_EQ(Shown, menus.pmPeriodSlide);
  menus.DisableOtherMenuItems(menus.mniScalePeriod);
  EXPECT_TRUE(menus.mniScalePeriod->menuAction()->isEnabled());
  for (QAction* item : {menus.mniGoToBegin, menus.mniGoToEnd, menus.mniSelectAll, menus.mniScenery})
    EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
  RightClick(RequestFrame().psTime);
  for (QAction* item : {menus.mniGoToBegin, menus.mniGoToEnd, menus.mniSelectAll, menus.mniScenery})
    EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
}

// A comparison with the previous period on the years' scale, the scale then chosen from the
// slider's menu: the scenery's label names the period compared on each scale in turn.
TEST_F(QueryMenus, TheScaleChosenFromTheSliderMenuRenamesTheComparedPeriod) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSRequest& request = *RequestFrame().Request;
  QLabel& label = *RequestFrame().lblScenery;
  // The scale's item of the slider's menu, built afresh as the menu shows.
  const auto chooseScale = [&](const QString& ADescription) {
    RightClick(RequestFrame().psTime);
    ASSERT_EQ(Shown, menus.pmPeriodSlide);
    for (QAction* item : menus.mniScalePeriod->actions())
      if (item->text().remove(u'&') == ADescription) return item->trigger();
    FAIL() << "no scale " << ADescription.toStdString();
  };
  chooseScale(u"Anno"_s);
  SetDialogFormScript([](TfrmDialogForm& AForm) {
    auto* scenery = dynamic_cast<TfrmScenery*>(&AForm);
    ASSERT_NE(scenery, nullptr);
    scenery->rbPreviousPeriod->click();
    scenery->pbOkClick();
  });
  RightClick(RequestFrame().psTime);
  menus.mniScenery->trigger();
  SetDialogFormScript(nullptr);
  ASSERT_EQ(request.PeriodMode, TSPeriodMode::pmPrevious);
  EXPECT_TRUE(label.text().startsWith(u"Confronto con anno precedente"_s)) << label.text().toStdString();
  const struct {
    QString Scale, Caption;
  } cases[] = {{u"Trimestre"_s, u"Confronto con trimestre precedente"_s},
               {u"Mese"_s, u"Confronto con mese precedente"_s},
               {u"Anno"_s, u"Confronto con anno precedente"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Scale.toStdString());
    chooseScale(c.Scale);
    EXPECT_TRUE(request.SceneryCaption.startsWith(c.Caption)) << request.SceneryCaption.toStdString();
    EXPECT_TRUE(label.text().startsWith(c.Caption)) << label.text().toStdString();
  }
}

// The context holds weak references: once the window went, a command does nothing.
TEST_F(QueryMenus, AHandlerAfterItsWindowClosedDoesNothing) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  RightClick(RequestFrame().psTime);
  TSVirtualTree* levels = RequestFrame().vtvLevels;
  RightClick(levels, NodePos(levels, levels->RootNode()->Child(0)));
  delete f.Window;
  f.Window = nullptr;
  EXPECT_EQ(menus.RequestFrame(), nullptr);
  EXPECT_EQ(menus.VirtualTree(), nullptr);
  for (QAction* item : {menus.mniExclude, menus.mniCopyFilters, menus.mniDeleteFilters, menus.mniGoToEnd,
                        menus.mniHideWarnings, menus.mniDuplicateSheet})
    item->trigger();
}

// Every designed item of the menus stands in one of the bars' item groups, each group holds
// some; items shared by several menus keep the group of what they do.
TEST_F(QueryMenus, EveryDesignedItemHasItsBarCategory) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  const QStringList& categories = TfrmQueryPopupMenus::BarItemCategories();
  EXPECT_EQ(categories.size(), 17);
  QSet<QString> used;
  const std::function<void(const QMenu*)> walk = [&](const QMenu* AMenu) {
    for (const QAction* item : AMenu->actions()) {
      if (item->isSeparator()) continue;
      const QString category = TfrmQueryPopupMenus::BarItemCategory(item);
      EXPECT_TRUE(categories.contains(category)) << item->text().toStdString() << " in '" << category.toStdString() << "'";
      used.insert(category);
      if (item->menu()) walk(item->menu());
    }
  };
  for (const QMenu* menu : {menus.pmPeriodSlide, menus.pmQueryNode, menus.pmRequest, menus.pmWarnings,
                            menus.pmSheetTab, menus.pmColumn, menus.pmSlice, menus.pmSection, menus.pmLevel,
                            menus.pmBand, menus.pmSector, menus.pmTitle, menus.pmIncludeExclude, menus.pmSeries,
                            menus.pmChartPart, menus.pmAxis})
    walk(menu);
  for (const QString& category : categories) EXPECT_TRUE(used.contains(category)) << category.toStdString();

  const struct {
    const QAction* Item;
    const char* Category;
  } items[] = {
      {menus.mniEditFilter, "QueryNode"},        {menus.mniRequestCopyFilters, "Request"},
      {menus.mniSelectAll, "PeriodSlide"},       {menus.mniHideWarnings, "Warnings"},
      {menus.mniDeleteSheet, "SheetTab"},        {menus.mniHideColumn, "Column"},
      {menus.mniSortAscending, "Column"},        {menus.mniHideSlice, "Slice"},
      {menus.mniHideSection, "Section"},         {menus.mniHideLevel, "Level"},
      {menus.mniIncludeRows, "Rows"},            {menus.mniCellStyle, "SheetStyles"},
      {menus.mniSectionStyle, "SheetStyles"},    {menus.mniCopyText, "GridCell"},
      {menus.mniCreateFilterOnFile, "CreateFilter"}, {menus.mniSaveLayout, "DefaultLayout"},
      {menus.mniHideSeries, "Series"},           {menus.mniHideChartPart, "ChartPart"},
      {menus.mniAxisScale, "Axis"},
  };
  for (const auto& c : items) {
    ASSERT_NE(c.Item, nullptr) << c.Category;
    EXPECT_EQ(TfrmQueryPopupMenus::BarItemCategory(c.Item), QString::fromLatin1(c.Category)) << c.Item->text().toStdString();
  }
}

// The menu key and Shift+F10 in the request trees open the menu of the node the arrows
// reached, the one a right click on it opens, at that node.
TEST_F(QueryMenus, TheMenuKeysOpenTheFocusedNodesMenuInTheRequestTrees) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  QPoint shownAt;
  Menus().ShowMenu = [this, &shownAt](QMenu* AMenu, const QPoint& APos) {
    Shown = AMenu;
    shownAt = APos;
  };
  for (TSVirtualTree* tree : {RequestFrame().vtvLevels, RequestFrame().vtvEntities}) {
    ASSERT_GT(tree->RootNode()->ChildCount(), 0);
    QApplication::setActiveWindow(tree->window());
    tree->setFocus();
    ASSERT_TRUE(tree->hasFocus());
    // A node further down, by the keys.
    QTest::keyClick(tree, Qt::Key_Home);
    for (int i = 1; i < tree->RootNode()->ChildCount(); ++i) QTest::keyClick(tree, Qt::Key_Down);
    TSVirtualNode* node = tree->Model().NodeOf(tree->currentIndex());
    ASSERT_NE(node, nullptr);
    const QRect place(tree->viewport()->mapToGlobal(tree->visualRect(tree->currentIndex()).topLeft()),
                      tree->visualRect(tree->currentIndex()).size());
    for (const auto& [key, shift] : {std::pair(Qt::Key_Menu, Qt::KeyboardModifiers()),
                                     std::pair(Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier))}) {
      Shown = nullptr;
      QTest::keyClick(tree, key, shift);
      ASSERT_EQ(Shown, menus.pmQueryNode) << key << " " << tree->Model().Text(node, 0).toStdString();
      EXPECT_EQ(menus.VirtualTree(), tree);
      EXPECT_TRUE(tree->IsSelected(node));
      EXPECT_TRUE(place.contains(shownAt)) << shownAt.x() << "," << shownAt.y();
      const QStringList byKey = VisibleItems(Shown);
      RightClick(tree, NodePos(tree, node));
      ASSERT_EQ(Shown, menus.pmQueryNode);
      EXPECT_EQ(VisibleItems(Shown), byKey);
    }
  }
}

}  // namespace
}  // namespace ulmaro::test
