// The hands of a user on a request frame that a document window made: nodes found by their
// entity's code, double clicks on their texts, drags between the trees through the frame's
// drag object, and a drag over the period slider with the mouse.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "designer/querynode.h"
#include "designer/querynodesdragobject.h"
#include "designer/requestframe.h"
#include "gui/periodslide.h"
#include "gui/virtualtree.h"
#include "query/request.h"

namespace ulmaro::test {

class TSRequestFrameDriver {
 public:
  explicit TSRequestFrameDriver(TSRequestFrame& AFrame) : Frame(AFrame) {}

  TSVirtualTree& Tree(TSVirtualTreeKind AKind) const { return *Frame.VirtualTree(AKind); }

  TSQueryNode* Node(const QString& ACode) const {
    for (TSObject* item : Frame.QueryNodes()) {
      auto* node = static_cast<TSQueryNode*>(item);
      if (node->LocalizedObject && !node->IsFolder() && node->LocalizedObject->GetCode() == ACode) return node;
    }
    return nullptr;
  }

  // The codes of the top nodes of the levels or the quantities tree, in order.
  QStringList Codes(TSVirtualTreeKind AKind) const {
    QStringList result;
    for (const auto& child : Tree(AKind).RootNode()->Children)
      if (const TSQueryNode* node = GetQueryNode(&Tree(AKind), child.get())) result << node->LocalizedObject->GetCode();
    return result;
  }

  // A double click on the text of the node, as the mouse makes it.
  bool DoubleClick(TSVirtualTreeKind AKind, const QString& ACode) const {
    TSVirtualTree& tree = Tree(AKind);
    const TSQueryNode* node = Node(ACode);
    TSVirtualNode* row = node ? node->VirtualNode(AKind) : nullptr;
    if (!row) return false;
    tree.scrollTo(tree.Model().IndexOf(row));
    const QPoint point = tree.NodeLabelRect(row).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, point);
    return true;
  }

  // The nodes dragged from one tree and dropped on another's empty space; whether it was
  // accepted.
  bool Drag(TSVirtualTreeKind ASource, const QStringList& ACodes, TSVirtualTreeKind ADest) const {
    TSVirtualTree& source = Tree(ASource);
    source.clearSelection();
    for (const QString& code : ACodes)
      if (const TSQueryNode* node = Node(code)) source.SetSelected(node->VirtualNode(ASource), true);
    TSQueryNodesDragObject dragObject(&source);
    dragObject.Link(Frame.Request, &Frame.QueryNodes(), &Tree(TSVirtualTreeKind::vtkEntities),
                    &Tree(TSVirtualTreeKind::vtkLevels), &Tree(TSVirtualTreeKind::vtkQuantities), true, true);
    TSVirtualTree& dest = Tree(ADest);
    dest.SetDropTargetNode(nullptr);
    const bool accepted = dragObject.SetDestVirtualTree(&dest, nullptr, TSDropMode::dmNowhere);
    if (accepted)
      Frame.ProcessTreeDrop(dragObject, TSDropMode::dmNowhere);
    else
      dragObject.SetDestVirtualTree(nullptr, nullptr, TSDropMode::dmNowhere);
    return accepted;
  }

  // The slider's item that starts on ADate; -1 when none is in sight.
  int SlideItem(TDateTime ADate) const {
    const TSPeriodSlide& slide = *Frame.psTime;
    for (int id = slide.LeftItemId(); id <= slide.RightItemId(); ++id)
      if (slide.ItemDate(id) == ADate) return id;
    return -1;
  }

  // Clicks on the slider's right button until the item of ADate is in sight.
  void ScrollSlideTo(TDateTime ADate) const {
    TSPeriodSlide& slide = *Frame.psTime;
    for (int clicks = 0; SlideItem(ADate) < 0 && clicks < 100; ++clicks)
      QTest::mouseClick(&slide, Qt::LeftButton, {}, slide.RightButtonRect().center());
  }

  // A press on the first item, a move to the last and the release there.
  void DragOnSlide(int AFirstItem, int ALastItem) const {
    TSPeriodSlide& slide = *Frame.psTime;
    const auto send = [&](QEvent::Type AType, int AItem, Qt::MouseButtons AButtons) {
      const QPoint point(slide.ItemRect(AItem).center().x(), slide.ItemsRect().center().y());
      QMouseEvent event(AType, point, slide.mapToGlobal(point), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                        AButtons, Qt::NoModifier);
      QApplication::sendEvent(&slide, &event);
    };
    send(QEvent::MouseButtonPress, AFirstItem, Qt::LeftButton);
    send(QEvent::MouseMove, (AFirstItem + ALastItem) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, ALastItem, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, ALastItem, Qt::NoButton);
  }

  TSRequestFrame& Frame;
};

}  // namespace ulmaro::test
