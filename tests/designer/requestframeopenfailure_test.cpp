// A request frame whose building of the trees stops on an exception: Open answers false, the
// trees are not laid out as those of a finished build would be, and the filtered nodes that
// were placed are still scrolled into view.
#include <QCoreApplication>
#include <QTest>

#include <stdexcept>

#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "support/requestdesigner.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The frame of the document, whose change of the request's mode (the last step of the
// build) fails when asked to.
class TSFailingModeRequestFrame : public TSRequestFrame {
 public:
  using TSRequestFrame::TSRequestFrame;
  bool FailMode = false;
  void UpdateRequestMode() override {
    TSRequestFrame::UpdateRequestMode();
    if (FailMode) throw std::runtime_error("mode");
  }
};

TEST(RequestFrameOpenFailure, AnInterruptedBuildStillScrollsTheFilteredNodesIntoView) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSRequest& request = designer.Request();
  delete designer.Frame;
  auto* frame = new TSFailingModeRequestFrame(designer.CustomFrame.get(), designer.CustomFrame.get());
  designer.Frame = frame;
  frame->Init();
  frame->Request = &request;
  designer.CustomFrame->resize(900, 160);
  designer.CustomFrame->show();
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.CustomFrame.get()));

  // The last dimension of the entities tree, below the rows the low frame shows.
  ASSERT_TRUE(frame->Open());
  QString last;
  for (TSObject* item : frame->QueryNodes()) {
    const auto* node = static_cast<TSQueryNode*>(item);
    const TSVirtualNode* treeNode = node->VirtualNode(TSVirtualTreeKind::vtkEntities);
    if (!node->IsFolder() && treeNode && treeNode->Visible && dynamic_cast<TSDimension*>(node->LocalizedObject))
      last = node->LocalizedObject->GetCode();
  }
  ASSERT_FALSE(last.isEmpty());
  TSVirtualTree& entities = designer.Tree(TSVirtualTreeKind::vtkEntities);
  const auto shown = [&] {
    QCoreApplication::processEvents();  // the tree's delayed layout
    const TSVirtualNode* treeNode = designer.TreeNode(TSVirtualTreeKind::vtkEntities, last);
    const QRect row = treeNode ? entities.visualRect(entities.Model().IndexOf(treeNode)) : QRect();
    return row.isValid() && entities.viewport()->rect().contains(row);
  };
  ASSERT_FALSE(shown()) << "the tree is tall enough to show " << last.toStdString() << " anyway";

  // A filter on it, and the build of the next opening stopped by the failing step.
  auto* dimension = static_cast<TSDimension*>(designer.Datamart->Library->Dimensions.FindByCode(last));
  ASSERT_NE(dimension, nullptr);
  auto* filter = new TSFilter(designer.Datamart);
  filter->SetValue(dimension->GetValue());
  filter->FilterOperator = TSFilterOperator::foEqual;
  request.AddFilter(request.PrimaryScenery(), filter);
  frame->Close();
  frame->Flags.Exclude(TSRequestFrameFlag::rffInitVirtualTreesBounds);
  frame->Request = &request;
  frame->FailMode = true;
  EXPECT_FALSE(frame->Open());
  EXPECT_FALSE(frame->Flags.Contains(TSRequestFrameFlag::rffInitVirtualTreesBounds));
  ASSERT_NE(designer.Node(last), nullptr);
  EXPECT_EQ(designer.Node(last)->Filter(TSValueKind::vkItem), filter);
  EXPECT_TRUE(shown());
  // The frame opens whole again on the next try.
  frame->FailMode = false;
  frame->Close();
  frame->Request = &request;
  EXPECT_TRUE(frame->Open());
  EXPECT_TRUE(frame->Flags.Contains(TSRequestFrameFlag::rffInitVirtualTreesBounds));
}

}  // namespace
