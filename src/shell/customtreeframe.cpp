// The folder tree frame: the model nodes sit in the tree nodes' data; a move rebuilds the
// folders' child lists from the tree, so the tree is always what the model stores.
#include "shell/customtreeframe.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include "formats/customtree.h"
#include "formats/favorites.h"
#include "foundation/messages.h"
#include "gui/guihelpers.h"
#include "gui/movedragobject.h"

namespace {

// Moves inside the tree travel under a type of their own, so that no other control takes them.
const QString CustomTreeNodesMimeType = QStringLiteral("application/x-ulmaro-custom-tree-nodes");

constexpr int DeleteSelectedItemsQuestionId = 7012;

// The frame's tree: the drag events go to the frame's rules; dropped files to the window.
class TSCustomTreeView : public TSVirtualTree {
 public:
  TSCustomTreeView(TSCustomTreeFrame* AFrame, QWidget* AParent) : TSVirtualTree(AParent), FFrame(AFrame) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // The internal-move mode of Qt would refuse files coming from outside, so general drag and
    // drop is chosen and the handlers below tell the two apart.
    setDragDropMode(QAbstractItemView::DragDrop);
  }

 protected:
  // Replaces Qt's own drag. The data carries just a type name as a mark; what is being dragged is
  // found through TSDragObjectEx::Current, so the drop works only within this process.
  void startDrag(Qt::DropActions) override {
    TSMoveDragObject move(this);
    TSDragObjectEx::SetCurrent(&move);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(CustomTreeNodesMimeType, QByteArray());
    drag->setMimeData(data);
    // Returns when the drag has ended, so the move object on the stack lives through the drop. The
    // current object is reset right after, before it would point to a destroyed one.
    drag->exec(Qt::MoveAction);
    TSDragObjectEx::SetCurrent(nullptr);
  }
  void dragEnterEvent(QDragEnterEvent* AEvent) override {
    const QMimeData* data = AEvent->mimeData();
    if (!data->hasFormat(CustomTreeNodesMimeType) && !data->hasUrls()) return AEvent->ignore();
    TSVirtualTree::dragEnterEvent(AEvent);
    // Comes after the base handler so that its own verdict on the data does not count; whether a
    // position suits is decided on each move.
    AEvent->accept();
  }
  void dragMoveEvent(QDragMoveEvent* AEvent) override {
    TSVirtualTree::dragMoveEvent(AEvent);  // the drop mark
    const QMimeData* data = AEvent->mimeData();
    // Files are taken at whatever position, since they go to the window and not into a folder.
    if (data->hasUrls() && !data->hasFormat(CustomTreeNodesMimeType)) return AEvent->acceptProposedAction();
    const QPoint p = AEvent->position().toPoint();
    TSVirtualNode* target = GetVirtualNodeAt(p.x(), p.y());
    // Over the empty area there is no target and the mode is forced to dmNowhere, so that a mark
    // left from an earlier node is not used.
    AEvent->setAccepted(data->hasFormat(CustomTreeNodesMimeType) &&
                        FFrame->DragOver(TSDragObjectEx::Current(), target,
                                         target ? LastDropMode() : TSDropMode::dmNowhere));
  }
  // Handles the drop without the base handler, and therefore ends the drag state and repaints the
  // drop mark itself.
  void dropEvent(QDropEvent* AEvent) override {
    const QMimeData* data = AEvent->mimeData();
    const QPoint p = AEvent->position().toPoint();
    TSVirtualNode* target = GetVirtualNodeAt(p.x(), p.y());
    const TSDropMode mode = target ? LastDropMode() : TSDropMode::dmNowhere;
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (!data->hasFormat(CustomTreeNodesMimeType)) {
      if (!data->hasUrls() || !FFrame->OnDropFiles) return AEvent->ignore();
      FFrame->OnDropFiles(data->urls());
      return AEvent->acceptProposedAction();
    }
    auto* move = dynamic_cast<TSMoveDragObject*>(TSDragObjectEx::Current());
    // The rules are asked again for the final target. A mark without a current move object is
    // refused, and so is a move that began in another tree of this kind, since its control
    // differs.
    if (!move || !FFrame->DragOver(move, target, mode)) return AEvent->ignore();
    FFrame->DragDrop(*move, target, mode);
    // The nodes moved already; Qt must not remove the dragged rows again.
    AEvent->setDropAction(Qt::CopyAction);
    AEvent->accept();
  }
  void keyPressEvent(QKeyEvent* AEvent) override {
    // While a caption is being edited Delete and Insert must not act on nodes. Combinations such
    // as Shift+Delete also go to the base handler.
    if (state() != QAbstractItemView::EditingState) {
      if (AEvent->key() == Qt::Key_Delete && AEvent->modifiers() == Qt::NoModifier) {
        FFrame->DeleteCustomTreeNodes();
        return;
      }
      if (AEvent->key() == Qt::Key_Insert && AEvent->modifiers() == Qt::NoModifier && FFrame->OnInsertKey) {
        TSVirtualTree::keyPressEvent(AEvent);
        FFrame->OnInsertKey();
        return;
      }
    }
    TSVirtualTree::keyPressEvent(AEvent);
  }

 private:
  TSCustomTreeFrame* FFrame;
};

}  // namespace

// A favourite takes its image from the kind of file it stands for, other nodes give their own; a
// null node gives -1, no image.
int CustomTreeNodeImageIndex(const TSCustomTreeNode* ANode) {
  if (const auto* favourite = dynamic_cast<const TSFavoritesTreeItem*>(ANode))
    return GetCustomFileImageIndex(favourite->CustomFileKind());
  return ANode ? ANode->GetImageIndex() : -1;
}

TSCustomTreeFrame::TSCustomTreeFrame(QWidget* AParent) : TSFrame(AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  vtvCustomTree = new TSCustomTreeView(this, this);
  vtvCustomTree->setObjectName(QStringLiteral("vtvCustomTree"));
  layout->addWidget(vtvCustomTree);
}

// Connects the tree to the model nodes. Captions are asked for when needed and not copied, so a
// changed description needs no second update in the tree.
void TSCustomTreeFrame::Init() {
  TSVirtualTree* tree = vtvCustomTree;
  tree->Mode = TSVirtualTreeMode::vtmTreeView;
  tree->Init();
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A double click belongs to the window (it opens); F2 and the rename command edit.
  tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
  // A node is added to the tree before it is linked to its object, and the tree may lay its
  // row out in between (a folder that shows its children): such a row is empty and fixed.
  tree->OnGetText = [this](const TSVirtualNode* ANode, int AColumn) -> QString {
    const TSCustomTreeNode* node = GetCustomTreeNode(ANode);
    if (!node) return {};
    if (AColumn == 0) return node->GetCaption();
    // This is the frame's own hook, which serves the columns after the first; they stay empty when
    // it is not set.
    return OnGetText ? OnGetText(node, AColumn) : QString();
  };
  tree->OnEditing = [this](TSVirtualTree*, TSVirtualNode* ANode, int AColumn, bool& AAllowed) {
    const TSCustomTreeNode* node = GetCustomTreeNode(ANode);
    AAllowed = AColumn == 0 && node && node->GetCanEdit();
  };
  // Checks column and permission again before it writes the text into the model, then reports the
  // change.
  tree->OnNewText = [this](TSVirtualTree*, TSVirtualNode* ANode, int AColumn, const QString& AText) {
    if (AColumn != 0) return;
    TSCustomTreeNode* node = GetCustomTreeNode(ANode);
    if (!node || !node->GetCanEdit()) return;
    node->SetDescription(AText);
    vtvCustomTree->AdjustColumnsWidth();
    FrameChanged();
  };
  // These signals also come when AddChildren expands folders during a rebuild; FUpdating tells
  // that case from a click by the user.
  connect(tree, &QTreeView::expanded, this, [this](const QModelIndex& AIndex) { NodeExpandedChanged(AIndex, true); });
  connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex& AIndex) { NodeExpandedChanged(AIndex, false); });
}

void TSCustomTreeFrame::FrameChanged() {
  if (OnChange) OnChange();
}

// The tree nodes point straight at the root's objects, so the root must stay alive while linked. A
// null root leaves the tree empty.
void TSCustomTreeFrame::Link(TSCustomTreeRoot* ACustomTreeRoot) {
  FCustomTreeRoot = ACustomTreeRoot;
  UpdateTree();
}

// Adds the folder's children in model order, depth first. A folder is filled before it is
// expanded, so it opens with its content in place.
void TSCustomTreeFrame::AddChildren(TSCustomTreeFolder* AFolder, TSVirtualNode* AParentNode) {
  for (TSCustomTreeNode* child : AFolder->Children) {
    TSVirtualNode* node = AddCustomTreeNodeVirtualNode(child, AParentNode);
    if (auto* folder = dynamic_cast<TSCustomTreeFolder*>(child)) {
      AddChildren(folder, node);
      if (folder->States.Contains(TSObjectState::osExpanded)) vtvCustomTree->SetExpanded(node, true);
    }
  }
}

void TSCustomTreeFrame::UpdateTree() {
  TSVirtualTree* tree = vtvCustomTree;
  // The earlier value is put back at the end, so an update inside another one does not end the
  // outer one's protection.
  const bool updating = std::exchange(FUpdating, true);
  tree->BeginUpdate();
  tree->Clear();
  // The null parent stands for the current folder, which is the tree's root here because the
  // cleared tree has no selected focus.
  if (FCustomTreeRoot) AddChildren(FCustomTreeRoot, nullptr);
  tree->EndUpdate();
  FUpdating = updating;
  tree->AdjustColumnsWidth();
  tree->clearSelection();
  if (tree->RootNode()->ChildCount() > 0) {
    const QModelIndex first = tree->Model().IndexOf(tree->RootNode()->Child(0));
    // The first node becomes focused and selected, which also makes it the place for additions: if
    // it is a folder, a new folder goes inside it.
    tree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

TSVirtualNode* TSCustomTreeFrame::AddCustomTreeNodeVirtualNode(TSCustomTreeNode* ACustomTreeNode,
                                                                TSVirtualNode* AParentNode) {
  // Without a parent the node goes into the folder of the focused node, or to the top level.
  if (!AParentNode) AParentNode = GetCurrentCustomTreeFolderVirtualNode();
  TSVirtualNode* node = vtvCustomTree->AddChild(AParentNode);
  node->SetDataObject(ACustomTreeNode);
  node->ImageIndex = CustomTreeNodeImageIndex(ACustomTreeNode);
  return node;
}

TSCustomTreeNode* TSCustomTreeFrame::GetCustomTreeNode(const TSVirtualNode* ANode) const {
  // No node and the hidden root node both stand for the model's root, which is itself null before
  // linking. Callers rely on this to treat the top level like a folder.
  if (!ANode || ANode == vtvCustomTree->RootNode()) return FCustomTreeRoot;
  return ANode->DataObject<TSCustomTreeNode>();
}

// A folder answers itself and an item its parent. A tree node not yet linked to an object counts
// as top level.
TSCustomTreeFolder* TSCustomTreeFrame::GetCustomTreeFolder(const TSVirtualNode* ANode) const {
  TSCustomTreeNode* node = GetCustomTreeNode(ANode);
  if (auto* folder = dynamic_cast<TSCustomTreeFolder*>(node)) return folder;
  return node ? node->Parent() : FCustomTreeRoot;
}

// The tree-side twin of GetCustomTreeFolder. Both must choose the same folder, or a new node would
// hang in one place in the model and in another in the tree.
TSVirtualNode* TSCustomTreeFrame::GetCustomTreeFolderVirtualNode(TSVirtualNode* ANode) const {
  if (!ANode || ANode == vtvCustomTree->RootNode()) return vtvCustomTree->RootNode();
  if (dynamic_cast<TSCustomTreeFolder*>(GetCustomTreeNode(ANode))) return ANode;
  return ANode->Parent ? ANode->Parent : vtvCustomTree->RootNode();
}

TSCustomTreeFolder* TSCustomTreeFrame::GetCurrentCustomTreeFolder() const {
  TSVirtualNode* focused = vtvCustomTree->FocusedNode();
  // A node can keep the focus after it was deselected; it then no longer counts, and additions go
  // to the top level.
  if (!focused || !vtvCustomTree->IsSelected(focused)) return FCustomTreeRoot;
  return GetCustomTreeFolder(focused);
}

TSVirtualNode* TSCustomTreeFrame::GetCurrentCustomTreeFolderVirtualNode() const {
  TSVirtualNode* focused = vtvCustomTree->FocusedNode();
  if (!focused || !vtvCustomTree->IsSelected(focused)) return vtvCustomTree->RootNode();
  return GetCustomTreeFolderVirtualNode(focused);
}

// Searches the tree depth first. A null item is turned away beforehand, as it would match a node
// not yet linked to its object.
TSVirtualNode* TSCustomTreeFrame::GetVirtualNode(const TSCustomTreeItem* ACustomTreeItem) const {
  std::function<TSVirtualNode*(TSVirtualNode*)> find = [&](TSVirtualNode* AParent) -> TSVirtualNode* {
    for (auto& child : AParent->Children) {
      if (child->DataObject<TSCustomTreeNode>() == ACustomTreeItem) return child.get();
      if (TSVirtualNode* found = find(child.get())) return found;
    }
    return nullptr;
  };
  return ACustomTreeItem ? find(vtvCustomTree->RootNode()) : nullptr;
}

// Selected nodes inside a selected folder are listed too, next to the folder.
QList<TSCustomTreeNode*> TSCustomTreeFrame::SelectedCustomTreeNodes() const {
  QList<TSCustomTreeNode*> nodes;
  for (TSVirtualNode* node : vtvCustomTree->SelectedNodes()) nodes.append(GetCustomTreeNode(node));
  return nodes;
}

TSCustomTreeFolder* TSCustomTreeFrame::AddCustomTreeFolder() {
  if (!FCustomTreeRoot) return nullptr;
  TSVirtualTree* tree = vtvCustomTree;
  // The model parent and the tree parent are both read before the new folder takes the focus,
  // since afterwards the current folder would be the new one.
  TSCustomTreeFolder* parent = GetCurrentCustomTreeFolder();
  TSVirtualNode* parentNode = GetCurrentCustomTreeFolderVirtualNode();
  auto* folder = new TSCustomTreeFolder(parent);
  folder->SetDescription(QStringLiteral("Nuova cartella"));
  TSVirtualNode* node = AddCustomTreeNodeVirtualNode(folder, parentNode);
  const QModelIndex index = tree->Model().IndexOf(node);
  tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tree->scrollTo(index);
  tree->AdjustColumnsWidth();
  // The editor opens and the method goes on without waiting. The new folder is reported now, and a
  // name typed later is reported again by OnNewText.
  tree->edit(index);
  FrameChanged();
  return folder;
}

void TSCustomTreeFrame::DeleteCustomTreeNodes() {
  TSVirtualTree* tree = vtvCustomTree;
  const QList<TSVirtualNode*> selected = tree->SelectedNodes();
  if (selected.isEmpty() || !FCustomTreeRoot) return;
  if (NotifyEvent(DeleteSelectedItemsQuestionId, {}, false) != TSMsgAnswer::Yes) return;
  QList<TSCustomTreeNode*> nodes;
  // Gathered before the tree nodes are deleted, because the way to the model objects leads through
  // them.
  for (TSVirtualNode* node : selected) nodes.append(GetCustomTreeNode(node));
  // A selected node inside a selected folder goes with the folder.
  QList<TSVirtualNode*> tops;
  for (TSVirtualNode* node : selected)
    if (!tree->HasSelectedParent(node->Parent)) tops.append(node);
  tree->BeginUpdate();
  for (TSVirtualNode* node : tops) tree->Model().DeleteNode(node);
  TSCustomTreeRoot* root = FCustomTreeRoot;
  // Children first, the last first; a node already gone with its folder is not freed twice.
  std::function<void(TSCustomTreeNode*)> remove = [&](TSCustomTreeNode* ANode) {
    // Looks the address up before touching the object. With folder A and its item B both selected,
    // removing A takes B first, and the later turn of B ends here.
    if (!root->CustomTreeNodes.Contains(ANode)) return;
    if (auto* folder = dynamic_cast<TSCustomTreeFolder*>(ANode))
      for (int i = folder->Children.Count() - 1; i >= 0; --i) remove(folder->Children[i]);
    root->CustomTreeNodes.Remove(ANode);
  };
  for (TSCustomTreeNode* node : nodes) remove(node);
  tree->EndUpdate();
  FrameChanged();
}

// Keeps the folder's stored state and its image in step with the tree. The root has no row and is
// skipped.
void TSCustomTreeFrame::NodeExpandedChanged(const QModelIndex& AIndex, bool AExpanded) {
  TSVirtualNode* node = vtvCustomTree->Model().NodeOf(AIndex);
  auto* folder = dynamic_cast<TSCustomTreeFolder*>(GetCustomTreeNode(node));
  if (!folder || folder == FCustomTreeRoot) return;
  // During a rebuild the state is not written back, so the image follows the signal directly: 40
  // when expanded, 39 when collapsed.
  node->ImageIndex = AExpanded ? 40 : 39;
  if (FUpdating) {
    vtvCustomTree->Model().NodeChanged(node);
    return;
  }
  // Written before the image is asked for again, so that the folder answers with its new state.
  folder->SetState(TSObjectState::osExpanded, AExpanded);
  node->ImageIndex = CustomTreeNodeImageIndex(folder);
  vtvCustomTree->Model().NodeChanged(node);
  vtvCustomTree->AdjustColumnsWidth();
  // Opening a folder to look inside is no edit of the tree.
  if (OnExpandedChange) OnExpandedChange();
}

// Climbs from the node to the top level and answers true if it or a folder around it is selected.
// The empty area gives false and stays a possible target.
bool TSCustomTreeFrame::IsInsideSelection(const TSVirtualNode* ANode) const {
  for (const TSVirtualNode* node = ANode; node && node != vtvCustomTree->RootNode(); node = node->Parent)
    if (vtvCustomTree->IsSelected(node)) return true;
  return false;
}

bool TSCustomTreeFrame::DragOver(const TSDragObjectEx* ASource, TSVirtualNode* ATarget, TSDropMode ADropMode) const {
  const auto* move = dynamic_cast<const TSMoveDragObject*>(ASource);
  if (!move || move->Control() != vtvCustomTree || vtvCustomTree->SelectedNodes().isEmpty()) return false;
  // A folder dropped into itself or its own content would become its own ancestor.
  if (IsInsideSelection(ATarget)) return false;
  // Onto a folder the folder takes the nodes; onto an item, above or below a node its parent.
  TSVirtualNode* effective = ATarget;
  if (ATarget && !(ADropMode == TSDropMode::dmOnNode && dynamic_cast<TSCustomTreeFolder*>(GetCustomTreeNode(ATarget))))
    effective = ATarget->Parent;
  // For a top-level target the parent is the hidden root node, which stands for the model's root.
  // With no root linked the answer is false and nothing can be dropped.
  return dynamic_cast<TSCustomTreeFolder*>(GetCustomTreeNode(effective)) != nullptr;
}

void TSCustomTreeFrame::DragDrop(TSMoveDragObject& ASource, TSVirtualNode* ATarget, TSDropMode ADropMode) {
  TSVirtualTree* tree = vtvCustomTree;
  // Without a target the nodes go to the end of the top level. Dropped on a folder they become its
  // first children, dropped on an item they land before it.
  TSNodeAttachMode mode = TSNodeAttachMode::amAddChildLast;
  if (ATarget) {
    switch (ADropMode) {
      case TSDropMode::dmOnNode:
        mode = dynamic_cast<TSCustomTreeFolder*>(GetCustomTreeNode(ATarget)) ? TSNodeAttachMode::amAddChildFirst
                                                                              : TSNodeAttachMode::amInsertBefore;
        break;
      case TSDropMode::dmAbove: mode = TSNodeAttachMode::amInsertBefore; break;
      case TSDropMode::dmBelow: mode = TSNodeAttachMode::amInsertAfter; break;
      case TSDropMode::dmNowhere: return;
    }
  }
  tree->BeginUpdate();
  // The model follows the tree even when the move fails half-way.
  struct Finish {
    TSCustomTreeFrame* Frame;
    ~Finish() {
      Frame->vtvCustomTree->AdjustColumnsWidth();
      // Runs before EndUpdate, so the tree is released for display only once the model agrees with
      // it again.
      Frame->RebuildModel();
      Frame->vtvCustomTree->EndUpdate();
    }
  };
  {
    Finish finish{this};
    tree->SetDropTargetNode(ATarget);
    ASource.ProcessDrop(mode);
    tree->SetDropTargetNode(nullptr);
  }
  // Stands after the inner block, whose end rebuilds the model, so OnChange finds the new order.
  FrameChanged();
}

void TSCustomTreeFrame::RebuildModel() {
  if (!FCustomTreeRoot) return;
  // Relies on the node objects outliving this call, as the tree still points at them and the walk
  // adopts them again.
  FCustomTreeRoot->ClearTree();
  std::function<void(TSVirtualNode*, TSCustomTreeFolder*)> walk = [&](TSVirtualNode* AParent,
                                                                      TSCustomTreeFolder* AFolder) {
    for (auto& child : AParent->Children) {
      TSCustomTreeNode* node = GetCustomTreeNode(child.get());
      // Adoption in tree order gives the stored order: if the tree shows folder F holding b and a,
      // then c, the root gets F and c, and F gets b and a.
      AFolder->AdoptChild(node);
      if (auto* folder = dynamic_cast<TSCustomTreeFolder*>(node)) walk(child.get(), folder);
    }
  };
  walk(vtvCustomTree->RootNode(), FCustomTreeRoot);
}
