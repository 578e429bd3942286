// The request designer under test: the demo datamart opened by a user, a query on its
// template (or another kernel object) and a real request frame over it, driven with the
// keyboard and the mouse (drags as Qt's drag events), and read back as outlines and
// entity codes; and the filter and scenery dialogs as scripts.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "demomodel.h"
#include "designer/requestframe.h"
#include "designer/sceneryform.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/product.h"
#include "gui/frame.h"
#include "query/kernel.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "shell/formlaunchers.h"
#include "support/dataaccessenvironment.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

// The codes of a list of repository objects.
inline QStringList RequestDesignerCodes(const TSList& AList) {
  QStringList result;
  for (TSObject* item : AList) result << static_cast<TSCodeObject*>(item)->GetCode();
  return result;
}

// A demo home of the test's own, with its own copy of the embedded database, for a test that
// changes the database's rows; Written tells whether it is ready.
inline std::unique_ptr<TSDemoHome> OwnSQLiteHome() {
  auto home = std::make_unique<TSDemoHome>(ConfigureDemoSQLite);
  if (home->Written) home->Written = PutDemoDatabase(home->Demo(), home->Error);
  return home;
}

// Where a designer opens its document: the home of the demo (empty: the one the program
// shares) and the template or theme its query is on.
struct TSRequestDesignerPlace {
  QString HomePath;
  QString KernelObjectCode = QStringLiteral("VENDITE_REGIONE");
};

class TSRequestDesigner {
 public:
  // The demo's template opened by the user; AChange, when given, changes the datamart
  // before the query opens (a variant of the demo).
  explicit TSRequestDesigner(const QString& AUser, const std::function<void(TSDatamart&)>& AChange = {},
                             const TSRequestDesignerPlace& APlace = {})
      : FKernelObjectCode(APlace.KernelObjectCode) {
    Start(AUser, AChange, APlace.HomePath);
  }
  // A second document on the same datamart as AFirst (which must outlive it), on the same
  // kernel object unless another is named.
  explicit TSRequestDesigner(const TSRequestDesigner& AFirst, const QString& AKernelObjectCode = {})
      : Datamart(AFirst.Datamart),
        FKernelObjectCode(AKernelObjectCode.isEmpty() ? AFirst.FKernelObjectCode : AKernelObjectCode) {
    if (Datamart) OpenFrame();
  }
  ~TSRequestDesigner() {
    delete Frame;
    CustomFrame.reset();
    if (Query) Query->Close();
    Query.reset();
    if (!Repository) return;  // a second document leaves the repository to the first
    Repository->Close();
    Repository.reset();
    TSRepository::SetDemoActivation(nullptr);
    Product().HomePath = FSavedHomePath;
  }

 private:
  void Start(const QString& AUser, const std::function<void(TSDatamart&)>& AChange, const QString& AHomePath) {
    InstallKernelObjectModel();
    InstallDisplays();
    if (AHomePath.isEmpty()) {
      TSDemoHome& home = SQLiteHome();
      if (!home.Written) return Fail(QStringLiteral("demo not written: ") + home.Error);
      Product().HomePath = home.Folder.path();
    } else {
      Product().HomePath = AHomePath;
    }
    TSRepository::SetDemoActivation([] { return true; });
    Repository = std::make_unique<TSRepository>();
    if (!Repository->Open()) return Fail(QStringLiteral("repository"));
    for (TSObject* item : Repository->Datawarehouses) {
      auto* warehouse = static_cast<TSDatawarehouse*>(item);
      if (!warehouse->IsDemo) continue;
      warehouse->Connection->Credentials.UserCode = AUser;
      warehouse->Connection->Credentials.Password = TSProduct::DefaultDemoAdminPassword();
      if (!warehouse->Open()) return Fail(QStringLiteral("login"));
      Datamart = static_cast<TSDatamart*>(warehouse->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
      if (!Datamart || !Datamart->Open()) return Fail(QStringLiteral("datamart"));
    }
    if (!Datamart) return Fail(QStringLiteral("no demo"));
    if (AChange) AChange(*Datamart);
    OpenFrame();
  }

  void OpenFrame() {
    TSObject* kernelObject = Datamart->Presentation->Templates.FindByCode(FKernelObjectCode);
    if (!kernelObject) kernelObject = Datamart->Library->Themes.FindByCode(FKernelObjectCode);
    if (!kernelObject) return Fail(QStringLiteral("kernel object ") + FKernelObjectCode);
    Query = std::make_unique<TSQuery>(Datamart->PlayGroundGrant);
    Query->KernelObject = static_cast<TSKernelObject*>(kernelObject);
    if (!Query->Open()) return Fail(QStringLiteral("query"));
    CustomFrame = std::make_unique<TSCustomFrame>();
    Frame = new TSRequestFrame(CustomFrame.get(), CustomFrame.get());
    Frame->Init();
    Frame->Request = Query->Request.get();
    Frame->resize(900, 600);
  }

 public:

  // Whether the designer is up; otherwise Failure says which step failed.
  bool Ready() const { return Frame != nullptr; }
  QString Failure;
  TSRequest& Request() const { return *Query->Request; }
  TSVirtualTree& Tree(TSVirtualTreeKind AKind) const { return *Frame->VirtualTree(AKind); }

  // The visible nodes of a tree, two spaces of indent per level; entities show their codes
  // (folders their captions), the other trees the entities' codes.
  QStringList Outline(TSVirtualTreeKind AKind) const {
    QStringList result;
    TSVirtualTree& tree = Tree(AKind);
    const std::function<void(const TSVirtualNode*, int)> walk = [&](const TSVirtualNode* AParent, int ADepth) {
      for (const auto& child : AParent->Children) {
        if (!child->Visible) continue;
        const TSQueryNode* node = GetQueryNode(&tree, child.get());
        QString text = !node ? QString()
                       : node->IsFolder() ? tree.Model().Text(child.get(), 0)
                                          : node->LocalizedObject->GetCode();
        result << QString(ADepth * 2, u' ') + text;
        walk(child.get(), ADepth + 1);
      }
    };
    walk(tree.RootNode(), 0);
    return result;
  }
  // The codes of the top-level nodes of the levels or quantities tree, in order.
  QStringList Codes(TSVirtualTreeKind AKind) const {
    QStringList result;
    for (const auto& child : Tree(AKind).RootNode()->Children)
      if (const TSQueryNode* node = GetQueryNode(&Tree(AKind), child.get())) result << node->LocalizedObject->GetCode();
    return result;
  }
  TSQueryNode* Node(const QString& ACode) const {
    for (TSObject* item : Frame->QueryNodes()) {
      auto* node = static_cast<TSQueryNode*>(item);
      if (node->LocalizedObject && !node->IsFolder() && node->LocalizedObject->GetCode() == ACode) return node;
    }
    return nullptr;
  }
  TSVirtualNode* TreeNode(TSVirtualTreeKind AKind, const QString& ACode) const {
    const TSQueryNode* node = Node(ACode);
    return node ? node->VirtualNode(AKind) : nullptr;
  }
  void Select(TSVirtualTreeKind AKind, const QStringList& ACodes) const {
    TSVirtualTree& tree = Tree(AKind);
    tree.clearSelection();
    for (const QString& code : ACodes)
      if (TSVirtualNode* node = TreeNode(AKind, code)) tree.SetSelected(node, true);
  }

  // A mouse drag of the selected nodes from one tree to another as Qt delivers it: the
  // source tree starts its drag (the platform's drag loop replaced), and the destination's
  // viewport gets the enter, move and drop events at the target node's place for the drop
  // mode (no target: below the last row). Whether the drop was accepted and done.
  bool Drag(TSVirtualTreeKind ASource, const QStringList& ACodes, TSVirtualTreeKind ADest,
            const QString& ATargetCode = {}, TSDropMode ADropMode = TSDropMode::dmNowhere) {
    // The mouse drags on a window that shows, with the trees laid out.
    if (!Frame->isVisible()) {
      CustomFrame->show();
      Frame->show();
      if (!QTest::qWaitForWindowExposed(CustomFrame.get())) return false;
    }
    Select(ASource, ACodes);
    TSVirtualTree& dest = Tree(ADest);
    bool dropped = false;
    TSVirtualTree::NodeDragRunner() = [&](TSVirtualTree*) {
      const QPoint at = DropPoint(dest, ATargetCode, ADropMode);
      QMimeData data;
      QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(dest.viewport(), &enter);
      if (!enter.isAccepted()) return;
      QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(dest.viewport(), &move);
      // Qt lets go of a refused place without a drop.
      if (!move.isAccepted()) return;
      QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(dest.viewport(), &drop);
      dropped = drop.isAccepted();
    };
    Tree(ASource).StartNodeDrag();
    TSVirtualTree::NodeDragRunner() = nullptr;
    return dropped;
  }

  // Where in a tree's viewport a drop lands on the node with the mode (above: its upper
  // edge, below: its lower edge), or below the last row without a node.
  QPoint DropPoint(TSVirtualTree& ATree, const QString& ATargetCode, TSDropMode ADropMode) const {
    if (TSVirtualNode* node = ATargetCode.isEmpty() ? nullptr : TreeNode(ATree.Kind, ATargetCode)) {
      ATree.scrollTo(ATree.Model().IndexOf(node));
      const QRect row = ATree.visualRect(ATree.Model().IndexOf(node));
      switch (ADropMode) {
        case TSDropMode::dmAbove: return {row.center().x(), row.top()};
        case TSDropMode::dmBelow: return {row.center().x(), row.bottom()};
        default: return row.center();
      }
    }
    int bottom = 0;
    for (QModelIndex index = ATree.Model().index(0, 0); index.isValid(); index = ATree.indexBelow(index))
      bottom = std::max(bottom, ATree.visualRect(index).bottom() + 1);
    EXPECT_LT(bottom + 2, ATree.viewport()->height()) << "no room below the rows of the tree";
    return {10, bottom + 2};
  }

  // Visible rectangle of a node's text in its tree's viewport, after a layout pass.
  QPoint NodeCentre(TSVirtualTreeKind AKind, const QString& ACode) const {
    TSVirtualTree& tree = Tree(AKind);
    TSVirtualNode* node = TreeNode(AKind, ACode);
    tree.scrollTo(tree.Model().IndexOf(node));
    return tree.NodeLabelRect(node).center();
  }

  // A double click as the mouse makes it: a click, then the second press.
  void DoubleClick(TSVirtualTreeKind AKind, const QString& ACode) const {
    const QPoint point = NodeCentre(AKind, ACode);
    QTest::mouseClick(Tree(AKind).viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(Tree(AKind).viewport(), Qt::LeftButton, {}, point);
  }

  TSScriptedMessageUI Ui;
  TSScriptedShell Shell;
  std::unique_ptr<TSRepository> Repository;
  TSDatamart* Datamart = nullptr;
  std::unique_ptr<TSQuery> Query;
  std::unique_ptr<TSCustomFrame> CustomFrame;
  TSRequestFrame* Frame = nullptr;

 private:
  void Fail(const QString& AStep) { Failure = AStep; }

  QString FKernelObjectCode;
  QString FSavedHomePath = Product().HomePath;
};

// The filter dialogs as a script: each call records the filter it opened on and lets the
// test's step edit the filter and answer (1 Ok, 2 Cancel; Cancel without a step).
class TSScriptedFilterForms : public TSFilterFormLauncher {
 public:
  TSScriptedFilterForms() { SetFilterFormLauncher(this); }
  ~TSScriptedFilterForms() override { SetFilterFormLauncher(nullptr); }
  int OpenScalarFilter(TSCustomFormFile*, TSFilter& AFilter, TSRequest*) override { return Run(AFilter); }
  int OpenListFilter(TSCustomFormFile*, TSFilter& AFilter, TSDataEngine&) override { return Run(AFilter); }

  std::function<int(TSFilter&)> Step;
  QList<const TSFilter*> Opened;

 private:
  int Run(TSFilter& AFilter) {
    Opened << &AFilter;
    return Step ? Step(AFilter) : 2;
  }
};

// Sets the filter's items (equality, or the operator given) as the dialog would.
inline void SetFilterItems(TSFilter& AFilter, const QStringList& AItems,
                           TSFilterOperator AOperator = TSFilterOperator::foEqual) {
  AFilter.ClearItems();
  AFilter.FilterOperator = AOperator;
  if (AFilter.ValueTable->DataTable->DataTypes().empty())
    AFilter.ValueTable->DataTable->AddDataType(TSDataType::dtWideVarChar);
  for (const QString& item : AItems) {
    auto* row = new TSDataRecord(true);
    row->AddString(item, TSDataType::dtWideVarChar);
    AFilter.ValueTable->DataTable->DataRecords().Add(row);
  }
}

// A filter's items as texts, sorted.
inline QStringList FilterItems(const TSFilter& AFilter) {
  QStringList items;
  for (int i = 0; i < AFilter.GetItemCount(); ++i) {
    bool isNull = false;
    items << AFilter.AsString(0, i, isNull);
  }
  items.sort();
  return items;
}

// A scenery dialog whose modal loop runs the test's steps and then presses Ok.
class TfrmScriptedScenery : public TfrmScenery {
 public:
  std::function<void(TfrmScriptedScenery&)> Steps;
  bool PressOk = true;

 protected:
  int RunModalLoop() override {
    if (Steps) Steps(*this);
    if (PressOk) pbOkClick();
    return result();
  }
};

}  // namespace ulmaro::test
