// Custom trees: ownership through the root, and the folder records.
#include "formats/customtree.h"

// Builds, saves and reloads a tree in which folders hold plain pointers for display order while
// the root's flat list owns the nodes. Constructing a node under a parent enters it in both lists,
// so reading a record only has to construct the right class and let it read itself, folder by
// folder. Teardown goes through the root, which cuts the links between nodes before freeing them.
TS_REGISTER_TAGFILE_CLASS(TSCustomTreeItem);
TS_REGISTER_TAGFILE_CLASS(TSCustomTreeRoot);

std::function<TSCustomTreeNode*(TSCustomTreeFolder*)> TSCustomTreeFolder::FavoritesItemFactory;

// ---- TSCustomTreeNode

TSCustomTreeNode::TSCustomTreeNode(TSCustomTreeFolder* AParent) : FParent(AParent) {
  if (!AParent) return;
  TSCustomTreeRoot* root = AParent->GetRoot();
  Q_ASSERT(root);  // nodes are made under a tree's root, which owns them
  AParent->Children.Add(this);
  if (root) root->CustomTreeNodes.Add(this);
}

TSCustomTreeNode::~TSCustomTreeNode() {
  if (FParent) FParent->Children.Remove(this);
}

// Climbs the parents until the root's override returns itself; a chain that ends elsewhere gives
// nullptr.
TSCustomTreeRoot* TSCustomTreeNode::GetRoot() const { return FParent ? FParent->GetRoot() : nullptr; }

void TSCustomTreeNode::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendString(322, FDescription); }

bool TSCustomTreeNode::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 322) return inherited::ReadTag(ATagFile, AFileTag);
  FDescription = ATagFile.NextString();
  return true;
}

// ---- TSCustomTreeFolder

TSCustomTreeFolder::~TSCustomTreeFolder() {
  // Children that outlive their folder must not point back at it.
  for (TSCustomTreeNode* child : Children) child->FParent = nullptr;
}

void TSCustomTreeFolder::AdoptChild(TSCustomTreeNode* ANode) {
  if (!ANode || ANode == this) return;
  // Removing before adding means a node adopted by its own folder moves to the end: A, B, C
  // becomes B, C, A. The root's list is not touched, hence the same-tree rule.
  if (ANode->FParent) ANode->FParent->Children.Remove(ANode);
  ANode->FParent = this;
  Children.Add(ANode);
}

void TSCustomTreeFolder::WriteTags(TSTagFile& ATagFile) const {
  inherited::WriteTags(ATagFile);
  for (const TSCustomTreeNode* child : Children) {
    // The kind precedes the record because the reader must choose a class before it can read the
    // object.
    ATagFile.AppendEnum(321, child->Kind());
    child->WriteToTagFile(ATagFile);
  }
  ATagFile.AppendBoolean(323, States.Contains(TSObjectState::osExpanded));
}

bool TSCustomTreeFolder::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 321: {
      TSCustomTreeNode* node = nullptr;
      // An unreadable kind becomes -1, which matches no case and leaves node null.
      switch (ATagFile.NextEnum<TSCustomTreeNodeKind>().value_or(TSCustomTreeNodeKind(-1))) {
        case TSCustomTreeNodeKind::ctokFavoritesItem:
          if (FavoritesItemFactory) node = FavoritesItemFactory(this);
          break;
        case TSCustomTreeNodeKind::ctokFolder: node = new TSCustomTreeFolder(this); break;
        case TSCustomTreeNodeKind::ctokItem: node = new TSCustomTreeItem(this); break;
      }
      if (node) {
        ATagFile.NextTagFileObject(*node);
      } else {
        // A kind this build cannot make: its records (nested ones too) are read into a
        // scratch tree of its own and dropped, so no node is left half-built.
        TSCustomTreeRoot scratch;
        ATagFile.NextTagFileObject(scratch);
      }
      return true;
    }
    case 323:
      // A stored false is consumed but does not collapse a folder already expanded.
      if (ATagFile.NextBoolean()) SetState(TSObjectState::osExpanded, true);
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSCustomTreeRoot

TSCustomTreeRoot::~TSCustomTreeRoot() { Clear(); }

TSCustomTreeNode* TSCustomTreeRoot::CustomTreeItemByCode(const QString& ACode) const {
  // This list is in creation order, which AdoptChild does not change, so the first match may not
  // be the first displayed.
  for (TSCustomTreeNode* node : CustomTreeNodes)
    if (dynamic_cast<TSCustomTreeItem*>(node) && node->GetCode().compare(ACode, Qt::CaseInsensitive) == 0) return node;
  return nullptr;
}

void TSCustomTreeRoot::ClearTree() {
  for (TSCustomTreeNode* node : CustomTreeNodes)
    if (auto* folder = dynamic_cast<TSCustomTreeFolder*>(node)) folder->Children.Clear();
  Children.Clear();
}

void TSCustomTreeRoot::Clear() {
  ClearTree();
  // With the parents cleared and the child lists emptied, node destructors cannot reach a node
  // freed earlier in the next step.
  for (TSCustomTreeNode* node : CustomTreeNodes) node->FParent = nullptr;
  CustomTreeNodes.Clear();
}
