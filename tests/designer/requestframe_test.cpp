// The request frame on the demo: what the entities tree offers each user with extended
// mode off and on, toggling with the keyboard and the mouse, the quantities' fact check
// boxes, and leaving extended mode.
#include <QFile>

#include <functional>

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
