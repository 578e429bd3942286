// Dragging a tree's own nodes inside it: the owner allows the start, judges every place
// the drag passes and does the drop; the tree tells where (the node and the drop mode) and
// paints the dragged nodes ghosted meanwhile.
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

#include "gui/virtualtree.h"

#include "gui/dragobject.h"

namespace {

const QString NodeDragMimeType = QStringLiteral("application/x-ulmaro-tree-nodes");

}  // namespace

std::function<void(TSVirtualTree* ASender)>& TSVirtualTree::NodeDragRunner() {
  static std::function<void(TSVirtualTree*)> runner;
  return runner;
}

bool TSVirtualTree::StartNodeDrag() {
  if (!OnStartDrag || FNodeDragging || SelectedNodes().isEmpty()) return false;
  bool allowed = true;
  OnStartDrag(this, allowed);
  if (!allowed) return false;
  FNodeDragging = true;
  FNodeDropAccepted = false;
  Flags.Include(TSVirtualTreeFlag::vtfDragStarted);
  struct End {
    TSVirtualTree* Tree;
    ~End() {
      Tree->FNodeDragging = false;
      Tree->FDropTargetNode = nullptr;
      Tree->Flags.Exclude(TSVirtualTreeFlag::vtfDragStarted);
      Tree->Flags.Exclude(TSVirtualTreeFlag::vtfPaintGhostedNodes);
      Tree->viewport()->update();
      if (Tree->OnEndDrag) Tree->OnEndDrag(Tree);
    }
  } end{this};
  if (NodeDragRunner()) {
    NodeDragRunner()(this);
  } else {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(NodeDragMimeType, {});
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
  }
  return true;
}

TSDropMode TSVirtualTree::NodeDropModeAt(const QPoint& APos, TSVirtualNode*& ATarget) const {
  const QModelIndex index = indexAt(APos);
  ATarget = Model().NodeOf(index);
  if (!ATarget) return TSDropMode::dmNowhere;
  const QRect row = visualRect(index);
  const int quarter = std::max(1, row.height() / 4);
  if (APos.y() < row.top() + quarter) return TSDropMode::dmAbove;
  if (APos.y() >= row.bottom() + 1 - quarter) return TSDropMode::dmBelow;
  return TSDropMode::dmOnNode;
}

bool TSVirtualTree::OwnDragOver(const QObject* AEventSource) const {
  if (FNodeDragging) return AEventSource == this || AEventSource == nullptr;
  // Another control's drag (another tree, a grid) reaches the owner through its drag
  // object; a drag of another program's data stays with the view.
  return OnDragOver && TSDragObjectEx::Current() != nullptr;
}

bool TSVirtualTree::NodeDragOverAt(const QPoint& APos) {
  if (!FNodeDragging && !(OnDragOver && TSDragObjectEx::Current())) return false;
  TSVirtualNode* target = nullptr;
  const TSDropMode mode = NodeDropModeAt(APos, target);
  FDropTargetNode = target;
  bool accept = false;
  if (OnDragOver) OnDragOver(this, target, mode, accept);
  FNodeDropAccepted = accept;
  return accept;
}

bool TSVirtualTree::NodeDropAt(const QPoint& APos) {
  if (!NodeDragOverAt(APos)) return false;
  TSVirtualNode* target = nullptr;
  const TSDropMode mode = NodeDropModeAt(APos, target);
  if (OnDragDrop) OnDragDrop(this, target, mode);
  return true;
}

void TSVirtualTree::dropEvent(QDropEvent* AEvent) {
  if (OwnDragOver(AEvent->source())) {
    if (NodeDropAt(AEvent->position().toPoint()))
      AEvent->acceptProposedAction();
    else
      AEvent->ignore();
    FDropTargetNode = nullptr;
    return;
  }
  QTreeView::dropEvent(AEvent);
}
