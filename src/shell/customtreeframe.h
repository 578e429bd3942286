// TSCustomTreeFrame, the frame that shows and edits a user tree of folders and items in a
// tree control: new folders, deleting the selection, renaming in place, moving nodes by
// dragging them inside the tree, and the expanded state of each folder. Every edit is
// raised through OnChange; a folder opened or closed, which edits nothing, through
// OnExpandedChange.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

#include "gui/frame.h"
#include "gui/virtualtree.h"

class TSCustomTreeFolder;
class TSCustomTreeItem;
class TSCustomTreeNode;
class TSCustomTreeRoot;
class TSDragObjectEx;
class TSMoveDragObject;

class TSCustomTreeFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSCustomTreeFrame(QWidget* AParent = nullptr);

  TSVirtualTree* vtvCustomTree = nullptr;
  // Raised after every edit of the tree.
  std::function<void()> OnChange;
  // Raised after a folder was expanded or collapsed: its folder's osExpanded follows.
  std::function<void()> OnExpandedChange;
  // The texts of the columns after the first (the first is the node's caption).
  std::function<QString(const TSCustomTreeNode* ANode, int AColumn)> OnGetText;
  // Local files dropped on the tree, passed on unchanged to the window that holds the frame.
  std::function<void(const QList<QUrl>& AUrls)> OnDropFiles;
  // The Insert key, after the frame's own key handling.
  std::function<void()> OnInsertKey;

  // Prepares the tree control: captions editable, drop marks, selection across levels.
  void Init();
  // Stores the root (not owned) and rebuilds the tree.
  void Link(TSCustomTreeRoot* ACustomTreeRoot);
  TSCustomTreeRoot* CustomTreeRoot() const { return FCustomTreeRoot; }
  // Clears and rebuilds the nodes from the model; folders expand as they were left.
  void UpdateTree();

  // A new folder "Nuova cartella" in the current folder, selected, with its caption in edit.
  TSCustomTreeFolder* AddCustomTreeFolder();
  // The node of a model node under AParentNode, or under the current folder's node.
  TSVirtualNode* AddCustomTreeNodeVirtualNode(TSCustomTreeNode* ACustomTreeNode, TSVirtualNode* AParentNode);
  // Asks 7012, then deletes the selected nodes and their model nodes.
  void DeleteCustomTreeNodes();

  // The model node of a tree node: the root for none.
  TSCustomTreeNode* GetCustomTreeNode(const TSVirtualNode* ANode) const;
  // The node's folder: itself when it is one, else its parent.
  TSCustomTreeFolder* GetCustomTreeFolder(const TSVirtualNode* ANode) const;
  TSVirtualNode* GetCustomTreeFolderVirtualNode(TSVirtualNode* ANode) const;
  // The folder of the focused node when that node is selected, else the root.
  TSCustomTreeFolder* GetCurrentCustomTreeFolder() const;
  TSVirtualNode* GetCurrentCustomTreeFolderVirtualNode() const;
  // The node that shows an item, searched depth first; nullptr when absent.
  TSVirtualNode* GetVirtualNode(const TSCustomTreeItem* ACustomTreeItem) const;
  // The selected nodes' model nodes in selection order.
  QList<TSCustomTreeNode*> SelectedCustomTreeNodes() const;

  // A drag over ATarget (nullptr: below the last node) with the drop mode: only this
  // tree's own move, with a selection, onto a folder or the root outside the selection.
  bool DragOver(const TSDragObjectEx* ASource, TSVirtualNode* ATarget, TSDropMode ADropMode) const;
  // Moves the selection as the drop says, then rebuilds the model from the tree.
  void DragDrop(TSMoveDragObject& ASource, TSVirtualNode* ATarget, TSDropMode ADropMode);
  // Every folder's children again, in the order of the tree.
  void RebuildModel();

  void FrameChanged() override;

 private:
  void AddChildren(TSCustomTreeFolder* AFolder, TSVirtualNode* AParentNode);
  void NodeExpandedChanged(const QModelIndex& AIndex, bool AExpanded);
  bool IsInsideSelection(const TSVirtualNode* ANode) const;

  TSCustomTreeRoot* FCustomTreeRoot = nullptr;
  bool FUpdating = false;
};

// A node's picture: folders open or closed, favourites by document kind.
int CustomTreeNodeImageIndex(const TSCustomTreeNode* ANode);
