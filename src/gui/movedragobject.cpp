/*
 * Turns a drop inside a tree into moves on its model: DropModeToAttachMode picks the attach mode
 * and ProcessDrop moves the selected nodes one by one in an order that keeps them as they stood,
 * both reading the tree's current drop target.
 */
#include "gui/movedragobject.h"

#include <functional>

void TSMoveDragObject::ProcessDrop(TSNodeAttachMode ANodeAttachMode) {
  auto* tree = static_cast<TSVirtualTree*>(Control());
  // The selection in tree order.
  QList<TSVirtualNode*> nodes;
  // The nodes are collected before the first move, because a move changes the child lists this
  // walk runs over.
  const std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* AParent) {
    for (auto& child : AParent->Children) {
      if (tree->IsSelected(child.get())) nodes.append(child.get());
      walk(child.get());
    }
  };
  walk(tree->RootNode());
  TSVirtualNode* target = tree->DropTargetNode();
  if (!target) {
    for (TSVirtualNode* node : nodes) tree->Model().MoveTo(node, tree->RootNode(), TSNodeAttachMode::amAddChildLast);
    return;
  }
  if (ANodeAttachMode == TSNodeAttachMode::amInsertBefore) {
    for (TSVirtualNode* node : nodes) tree->Model().MoveTo(node, target, ANodeAttachMode);
  } else if (ANodeAttachMode == TSNodeAttachMode::amInsertAfter || ANodeAttachMode == TSNodeAttachMode::amAddChildFirst) {
    // Each node lands directly at the target, so going backwards keeps the order: for A and B
    // after T, the moves give T B, then T A B.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) tree->Model().MoveTo(nodes[i], target, ANodeAttachMode);
  }
}

TSNodeAttachMode DropModeToAttachMode(const TSVirtualTree& ATree, TSDropMode ADropMode) {
  if (!ATree.DropTargetNode()) return TSNodeAttachMode::amAddChildLast;
  switch (ADropMode) {
    case TSDropMode::dmNowhere: return TSNodeAttachMode::amNoWhere;
    case TSDropMode::dmAbove:
    case TSDropMode::dmOnNode: return TSNodeAttachMode::amInsertBefore;
    default: return TSNodeAttachMode::amInsertAfter;
  }
}
