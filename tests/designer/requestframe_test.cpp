// The request frame on the demo: what the entities tree offers each user with extended
// mode off and on, toggling with the keyboard and the mouse, the quantities' fact check
// boxes, and leaving extended mode.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QSplitter>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "gui/guihelpers.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "support/requestdesigner.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QStringList ReadOutline(const QString& AName) {
  QFile file(QString::fromUtf8(qgetenv("ULMARO_TEST_DATA")) + u"/designer/"_s + AName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {u"missing "_s + AName};
  QStringList result;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
    if (!line.trimmed().isEmpty() && !line.startsWith(u'#')) result << line;
  return result;
}

constexpr TSVirtualTreeKind Entities = TSVirtualTreeKind::vtkEntities;
constexpr TSVirtualTreeKind Levels = TSVirtualTreeKind::vtkLevels;
constexpr TSVirtualTreeKind Quantities = TSVirtualTreeKind::vtkQuantities;

}  // namespace

TEST(RequestFrame, TheEntitiesTreeOffersWhatTheGrantAndTheModeAllow) {
  const struct {
    QString User;
    bool Extended;
    QString File;
  } cases[] = {
      {u"Admin"_s, false, u"entities_admin.txt"_s},
      {u"Admin"_s, true, u"entities_admin_extended.txt"_s},
      {u"Commerciale"_s, false, u"entities_commerciale.txt"_s},
      {u"Commerciale"_s, true, u"entities_commerciale_extended.txt"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    TSRequestDesigner designer(c.User);
    ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
    if (c.Extended) designer.Request().Options.Include(TSRequestOption::roExtendedMode);
    ASSERT_TRUE(designer.Frame->Open());
    const QStringList outline = designer.Outline(Entities);
    EXPECT_EQ(outline.join(u'\n').toStdString(), ReadOutline(c.File).join(u'\n').toStdString());
    for (const QString& code : {u"COSTO"_s, u"MARGINE"_s, u"MARGINE_PERC"_s})
      EXPECT_EQ(c.User == u"Admin"_s, outline.contains(u"    "_s + code)) << code.toStdString();
    EXPECT_EQ(c.User == u"Admin"_s && c.Extended, outline.contains(u"    AGENTE"_s));
  }
}

namespace {

// The demo's layout with a folder kept open holding the region, a folder holding nothing
// but an empty folder, and the category hidden.
void LayoutWithStates(TSDatamart& ADatamart) {
  TSLayoutRoot& root = *ADatamart.Presentation->DimensionsLayoutRoot;
  TSLayoutFolder* open = root.AddLayoutFolder();
  open->Folder()->SetDescription(u"Aperta"_s);
  open->States.Include(TSObjectState::osExpanded);
  open->AddLayoutObject(static_cast<TSLocalizedObject*>(ADatamart.Library->Dimensions.FindByCode(u"REGIONE"_s)));
  TSLayoutFolder* empty = root.AddLayoutFolder();
  empty->Folder()->SetDescription(u"Vuota"_s);
  empty->AddLayoutFolder()->Folder()->SetDescription(u"Vuota anch'essa"_s);
  ADatamart.Library->Dimensions.FindByCode(u"CATEGORIA"_s)->States.Include(TSObjectState::osHidden);
}

}  // namespace

// The tree is built before the view hears of it: the view still shows the open folder
// expanded and the hidden entity's row hidden, and folders without an entity below get no
// node at all.
TEST(RequestFrame, TheViewKeepsTheLayoutsExpandedFoldersAndHiddenEntities) {
  TSRequestDesigner designer(u"Admin"_s, LayoutWithStates);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  TSVirtualTree& tree = designer.Tree(Entities);
  QStringList captions;
  TSVirtualNode* open = nullptr;
  TSVirtualNode* category = nullptr;
  const std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* AParent) {
    for (const auto& child : AParent->Children) {
      const TSQueryNode* node = GetQueryNode(&tree, child.get());
      ASSERT_NE(node, nullptr);
      captions << tree.Model().Text(child.get(), 0);
      if (node->IsFolder() && captions.last() == u"Aperta"_s) open = child.get();
      if (!node->IsFolder() && node->LocalizedObject->GetCode() == u"CATEGORIA"_s) {
        category = child.get();
        EXPECT_TRUE(node->States.Contains(TSQueryNodeState::qnsHidden));
      }
      walk(child.get());
    }
  };
  walk(tree.RootNode());
  EXPECT_FALSE(captions.contains(u"Vuota"_s));
  EXPECT_FALSE(captions.contains(u"Vuota anch'essa"_s));
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(tree.IsExpanded(open));
  for (const auto& root : tree.RootNode()->Children) EXPECT_TRUE(tree.IsExpanded(root.get()));
  ASSERT_NE(category, nullptr);
  EXPECT_FALSE(category->Visible);
  EXPECT_TRUE(tree.isRowHidden(category->Index(), tree.Model().IndexOf(category->Parent)));
  EXPECT_FALSE(designer.Outline(Entities).contains(u"    CATEGORIA"_s));
}

TEST(RequestFrame, KeysAndDoubleClicksToggleEntitiesInAndOut) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  designer.Request().Options.Include(TSRequestOption::roExtendedMode);
  ASSERT_TRUE(designer.Frame->Open());
  designer.CustomFrame->resize(900, 600);
  designer.CustomFrame->show();
  designer.Frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.CustomFrame.get()));
  TSVirtualTree& entities = designer.Tree(Entities);
  TSVirtualTree& levels = designer.Tree(Levels);
  TSVirtualTree& quantities = designer.Tree(Quantities);

  // Insert in the entities tree adds the current entity.
  entities.setFocus();
  designer.Select(Entities, {u"CLIENTE"_s});
  QTest::keyClick(&entities, Qt::Key_Insert);
  EXPECT_EQ(designer.Codes(Levels), QStringList{u"CLIENTE"_s});
  EXPECT_EQ(RequestDesignerCodes(designer.Request().LevelEntities), QStringList{u"CLIENTE"_s});
  EXPECT_FALSE(designer.TreeNode(Entities, u"CLIENTE"_s)->Visible);

  // A double click on a measure's text makes it a quantity, on a dimension's a level.
  designer.DoubleClick(Entities, u"IMPORTO"_s);
  EXPECT_EQ(designer.Codes(Quantities), QStringList{u"IMPORTO"_s});
  designer.DoubleClick(Entities, u"REGIONE"_s);
  EXPECT_EQ(designer.Codes(Levels), (QStringList{u"REGIONE"_s, u"CLIENTE"_s}));

  // A folder is never toggled by a key.
  TSQueryNode* folder = static_cast<TSQueryNode*>(designer.Frame->QueryNodes()[0]);
  ASSERT_TRUE(folder->IsFolder());
  EXPECT_FALSE(designer.Frame->CanToggle(&entities, folder, false, false));
  EXPECT_TRUE(designer.Frame->CanToggle(&entities, folder, true, false));

  // Delete in the levels tree takes the current level out.
  levels.setFocus();
  designer.Select(Levels, {u"REGIONE"_s});
  QTest::keyClick(&levels, Qt::Key_Delete);
  EXPECT_EQ(designer.Codes(Levels), QStringList{u"CLIENTE"_s});
  EXPECT_TRUE(designer.TreeNode(Entities, u"REGIONE"_s)->Visible);
  quantities.setFocus();
  designer.Select(Quantities, {u"IMPORTO"_s});
  QTest::keyClick(&quantities, Qt::Key_Delete);
  EXPECT_TRUE(designer.Codes(Quantities).isEmpty());
  EXPECT_TRUE(designer.Request().QuantityEntities.Count() == 0);
}

TEST(RequestFrame, QuantitiesOfTwoFactsGetCheckBoxes) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSLibrary& library = *designer.Datamart->Library;
  designer.Request().QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
  ASSERT_TRUE(designer.Frame->Open());
  TSVirtualNode* amount = designer.TreeNode(Quantities, u"IMPORTO"_s);
  EXPECT_EQ(amount->CheckType, TSCheckType::ctNone);

  // The variance draws on sales and budget: every quantity now has a check box, and an
  // unchecked one is a slave quantity.
  ASSERT_TRUE(designer.Drag(Entities, {u"SCOSTAMENTO"_s}, Quantities));
  EXPECT_EQ(amount->CheckType, TSCheckType::ctCheckBox);
  EXPECT_EQ(designer.TreeNode(Quantities, u"SCOSTAMENTO"_s)->CheckType, TSCheckType::ctCheckBox);
  designer.Tree(Quantities).Model().SetCheckState(amount, Qt::Unchecked);
  designer.Frame->UpdateRequestEntities();
  EXPECT_EQ(RequestDesignerCodes(designer.Request().SlaveQuantityEntities), QStringList{u"IMPORTO"_s});

  // Back to one fact: no check boxes and no slave quantities.
  ASSERT_TRUE(designer.Drag(Quantities, {u"SCOSTAMENTO"_s}, Entities));
  EXPECT_EQ(amount->CheckType, TSCheckType::ctNone);
  EXPECT_EQ(amount->CheckState, Qt::Checked);
  EXPECT_EQ(designer.Request().SlaveQuantityEntities.Count(), 0);
}

TEST(RequestFrame, LeavingExtendedModeRemovesTheExtendedEntities) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSLibrary& library = *designer.Datamart->Library;
  TSRequest& request = designer.Request();
  request.Options.Include(TSRequestOption::roExtendedMode);
  for (const QString& code : {u"REGIONE"_s, u"CLIENTE"_s}) request.LevelEntities.Add(library.Dimensions.FindByCode(code));
  ASSERT_TRUE(designer.Frame->Open());
  ASSERT_EQ(designer.Codes(Levels), (QStringList{u"REGIONE"_s, u"CLIENTE"_s}));
  designer.Frame->SetExtendedMode(false);
  EXPECT_EQ(designer.Codes(Levels), QStringList{u"REGIONE"_s});
  EXPECT_EQ(RequestDesignerCodes(request.LevelEntities), QStringList{u"REGIONE"_s});
  EXPECT_FALSE(designer.TreeNode(Entities, u"CLIENTE"_s)->Visible);
  designer.Frame->SetExtendedMode(true);
  EXPECT_TRUE(designer.TreeNode(Entities, u"CLIENTE"_s)->Visible);
}

// Free mode turned off: the levels go back through the drop rules (higher entities first),
// a sheet whose levels no longer fit the hierarchy takes the request's, one that fits keeps
// its own; the main window's bars refresh once, at the end.
TEST(RequestFrame, FreeModeOffReinsertsTheLevelsAndMendsTheSheets) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSLibrary& library = *designer.Datamart->Library;
  TSRequest& request = designer.Request();
  request.Options.Include(TSRequestOption::roExtendedMode);
  request.Options.Include(TSRequestOption::roFreeMode);
  const auto list = [&](const QStringList& ACodes, TSList& AList) {
    AList.Clear();
    for (const QString& code : ACodes) AList.Add(library.Dimensions.FindByCode(code));
  };
  list({u"REGIONE"_s, u"CLIENTE"_s, u"PROVINCIA"_s}, request.LevelEntities);
  TSResponse& response = *designer.Query->Response;
  TSResponseSheet* broken = response.CreateResponseSheet();
  list({u"REGIONE"_s, u"CLIENTE"_s, u"PROVINCIA"_s}, broken->RequestLevelEntities);
  list({u"CLIENTE"_s}, broken->LevelEntities);
  TSResponseSheet* fitting = response.CreateResponseSheet();
  list({u"REGIONE"_s}, fitting->RequestLevelEntities);
  list({u"REGIONE"_s}, fitting->LevelEntities);
  ASSERT_TRUE(designer.Frame->Open());
  ASSERT_EQ(designer.Codes(Levels), (QStringList{u"REGIONE"_s, u"CLIENTE"_s, u"PROVINCIA"_s}));

  QList<std::pair<int, int>> updates;  // (what, lock count) at each refresh of the bars
  SetMainFormUpdateBarHandler([&](int AWParam, int) { updates << std::pair{AWParam, UpdateBarLockCount()}; });
  designer.Frame->SetFreeMode(false);
  SetMainFormUpdateBarHandler(nullptr);
  EXPECT_FALSE(request.Options.Contains(TSRequestOption::roFreeMode));
  const QStringList ordered{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s};
  EXPECT_EQ(designer.Codes(Levels), ordered);
  EXPECT_EQ(RequestDesignerCodes(request.LevelEntities), ordered);
  EXPECT_EQ(RequestDesignerCodes(broken->RequestLevelEntities), ordered);
  EXPECT_EQ(RequestDesignerCodes(broken->LevelEntities), ordered);
  EXPECT_EQ(RequestDesignerCodes(fitting->RequestLevelEntities), QStringList{u"REGIONE"_s});
  EXPECT_EQ(RequestDesignerCodes(fitting->LevelEntities), QStringList{u"REGIONE"_s});
  ASSERT_FALSE(updates.isEmpty());
  EXPECT_EQ(updates.front(), (std::pair{0, 1})) << "the bars are locked first";
  EXPECT_EQ(updates.back(), (std::pair{1, 0})) << "and refreshed at the end";
  EXPECT_EQ(std::count_if(updates.begin(), updates.end(), [](const auto& AUpdate) { return AUpdate.first == 1; }), 1);
}

// The caption's gradient and the panels' colours.
TEST(RequestFrame, TheCaptionAndThePanelsHaveTheirColours) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  TSRequestFrame& frame = *designer.Frame;
  frame.gpbCaption->resize(201, 20);
  const QImage caption = frame.gpbCaption->grab().toImage();
  const auto near = [](QColor AColor, QColor AExpected) {
    return std::abs(AColor.red() - AExpected.red()) <= 3 && std::abs(AColor.green() - AExpected.green()) <= 3 &&
           std::abs(AColor.blue() - AExpected.blue()) <= 3;
  };
  const int y = caption.height() - 1;
  EXPECT_TRUE(near(caption.pixelColor(0, y), QColor(65, 142, 194))) << caption.pixelColor(0, y).name().toStdString();
  EXPECT_TRUE(near(caption.pixelColor(caption.width() / 2, y), QColor(163, 193, 245)))
      << caption.pixelColor(caption.width() / 2, y).name().toStdString();
  EXPECT_TRUE(near(caption.pixelColor(caption.width() - 1, y), QColor(196, 216, 249)))
      << caption.pixelColor(caption.width() - 1, y).name().toStdString();
  const std::pair<QWidget*, QColor> panels[] = {{frame.pnlScenery, QColor(196, 216, 249)},
                                                {frame.pnlRequestSceneries, QColor(196, 216, 249)},
                                                {frame.pnlRequestPeriodSlide, QColor(222, 234, 252)}};
  for (const auto& [panel, color] : panels) {
    EXPECT_TRUE(panel->autoFillBackground());
    EXPECT_EQ(panel->palette().color(QPalette::Window), color);
  }
}

// Painted on screen: the one-pixel line along the bottom of the scenery buttons' panel runs
// from a deeper blue through a middle one to the panel's own, and the splitters between the
// trees take the period panel's pale blue.
TEST(RequestFrame, TheSceneryLineAndTheSplittersArePainted) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  designer.CustomFrame->resize(801, 420);
  designer.CustomFrame->show();
  designer.Frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.CustomFrame.get()));
  ASSERT_TRUE(designer.Frame->Open());
  QApplication::processEvents();
  TSRequestFrame& frame = *designer.Frame;
  const QImage image = frame.grab().toImage();
  const auto expectColor = [&](QPoint APoint, QColor AExpected, const char* AWhat) {
    const QColor color = image.pixelColor(APoint);
    EXPECT_TRUE(std::abs(color.red() - AExpected.red()) <= 3 && std::abs(color.green() - AExpected.green()) <= 3 &&
                std::abs(color.blue() - AExpected.blue()) <= 3)
        << AWhat << " at " << APoint.x() << "," << APoint.y() << ": " << color.name().toStdString() << " instead of "
        << AExpected.name().toStdString();
  };
  // The line is the panel's bottom row, the row above it the panel's colour.
  const QRect panel(frame.pnlRequestSceneries->mapTo(&frame, QPoint(0, 0)), frame.pnlRequestSceneries->size());
  ASSERT_GT(panel.width(), 100);
  const int line = panel.bottom();
  expectColor({panel.left(), line}, QColor(160, 191, 243), "line start");
  expectColor({panel.left() + panel.width() / 2, line}, QColor(185, 208, 247), "line middle");
  expectColor({panel.right(), line}, QColor(196, 216, 249), "line end");
  expectColor({panel.left(), line - 1}, QColor(196, 216, 249), "panel above the line");
  // Each splitter's handle, near an end (away from any grip drawn in its middle).
  const QList<QSplitter*> splitters = frame.findChildren<QSplitter*>();
  ASSERT_EQ(splitters.size(), 2);
  for (QSplitter* splitter : splitters) {
    ASSERT_EQ(splitter->count(), 2);
    const QWidget* handle = splitter->handle(1);
    ASSERT_GT(handle->width() * handle->height(), 0);
    const QPoint origin = handle->mapTo(&frame, QPoint(0, 0));
    const QPoint inside = splitter->orientation() == Qt::Horizontal ? QPoint(handle->width() / 2, 2)
                                                                    : QPoint(2, handle->height() / 2);
    expectColor(origin + inside, QColor(222, 234, 252), "splitter");
  }
}

// Opened on a request with a filter, the frame scrolls the filtered node into view, whether
// it shows with its size already or is opened before it is sized and shown.
TEST(RequestFrame, OpenScrollsTheFilteredNodesIntoView) {
  for (const bool shownFirst : {true, false}) {
    SCOPED_TRACE(shownFirst ? "shown, then opened" : "opened, then sized and shown");
    TSRequestDesigner designer(u"Admin"_s);
    ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
    TSRequest& request = designer.Request();
    const auto showSmall = [&] {
      designer.CustomFrame->resize(900, 160);
      designer.CustomFrame->show();
      designer.Frame->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.CustomFrame.get()));
    };
    if (shownFirst) showSmall();
    // The last dimension of the entities tree, far below its first rows.
    ASSERT_TRUE(designer.Frame->Open());
    QString last;
    for (TSObject* item : designer.Frame->QueryNodes()) {
      const auto* node = static_cast<TSQueryNode*>(item);
      const TSVirtualNode* treeNode = node->VirtualNode(Entities);
      if (!node->IsFolder() && treeNode && treeNode->Visible && dynamic_cast<TSDimension*>(node->LocalizedObject))
        last = node->LocalizedObject->GetCode();
    }
    ASSERT_FALSE(last.isEmpty());
    TSVirtualTree& entities = designer.Tree(Entities);
    const auto shown = [&] {
      QCoreApplication::processEvents();  // the tree's delayed layout
      const QRect row = entities.visualRect(entities.Model().IndexOf(designer.TreeNode(Entities, last)));
      return row.isValid() && entities.viewport()->rect().contains(row);
    };
    if (shownFirst) ASSERT_FALSE(shown()) << "the tree is tall enough to show " << last.toStdString() << " anyway";
    auto* dimension = static_cast<TSDimension*>(designer.Datamart->Library->Dimensions.FindByCode(last));
    auto* filter = new TSFilter(designer.Datamart);
    filter->SetValue(dimension->GetValue());
    filter->FilterOperator = TSFilterOperator::foEqual;
    request.AddFilter(request.PrimaryScenery(), filter);
    designer.Frame->Close();
    designer.Frame->Request = &request;
    ASSERT_TRUE(designer.Frame->Open());
    if (!shownFirst) showSmall();
    QCoreApplication::processEvents();
    ASSERT_EQ(designer.CustomFrame->height(), 160);
    EXPECT_TRUE(shown());
  }
}

// Leaving a tree for another control clears its selection and it is current no more; a menu
// opened on it keeps both.
TEST(RequestFrame, LeavingATreeClearsItsSelection) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  designer.Request().LevelEntities.Add(designer.Datamart->Library->Dimensions.FindByCode(u"REGIONE"_s));
  ASSERT_TRUE(designer.Frame->Open());
  TSVirtualTree& levels = designer.Tree(Levels);
  TSVirtualTree& entities = designer.Tree(Entities);
  designer.Select(Levels, {u"REGIONE"_s});
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(&levels, &in);
  ASSERT_EQ(designer.Frame->CurrentVirtualTree, &levels);
  ASSERT_EQ(designer.Frame->CurrentQueryNodes.Count(), 1);
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(&levels, &popup);
  EXPECT_EQ(designer.Frame->CurrentVirtualTree, &levels);
  EXPECT_FALSE(levels.SelectedNodes().isEmpty());
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&levels, &out);
  EXPECT_EQ(designer.Frame->CurrentVirtualTree, nullptr);
  EXPECT_TRUE(levels.SelectedNodes().isEmpty());
  EXPECT_EQ(designer.Frame->CurrentQueryNodes.Count(), 0);
  Q_UNUSED(entities);
}

TEST(RequestFrame, AMultipleSelectionOfEntitiesHoldsOneKind) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  designer.Request().Options.Include(TSRequestOption::roExtendedMode);
  ASSERT_TRUE(designer.Frame->Open());
  designer.CustomFrame->show();
  designer.Frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.CustomFrame.get()));
  TSVirtualTree& entities = designer.Tree(Entities);
  entities.setFocus();
  const auto click = [&](const QString& ACode, Qt::KeyboardModifiers AModifiers) {
    QTest::mouseClick(entities.viewport(), Qt::LeftButton, AModifiers, designer.NodeCentre(Entities, ACode));
  };
  const auto selected = [&] {
    QStringList codes;
    for (TSObject* item : designer.Frame->CurrentQueryNodes)
      codes << static_cast<TSQueryNode*>(item)->LocalizedObject->GetCode();
    return codes;
  };
  click(u"CLIENTE"_s, Qt::NoModifier);
  // A measure does not join a dimension, with Ctrl or with Shift.
  click(u"IMPORTO"_s, Qt::ControlModifier);
  EXPECT_EQ(selected(), QStringList{u"CLIENTE"_s});
  click(u"IMPORTO"_s, Qt::ShiftModifier);
  EXPECT_EQ(selected(), QStringList{u"CLIENTE"_s});
  // Another dimension does.
  click(u"REGIONE"_s, Qt::ControlModifier);
  EXPECT_EQ(selected().size(), 2);
  EXPECT_TRUE(selected().contains(u"REGIONE"_s));
  // Without a modifier a click starts a new selection of any kind.
  click(u"IMPORTO"_s, Qt::NoModifier);
  EXPECT_EQ(selected(), QStringList{u"IMPORTO"_s});
}
