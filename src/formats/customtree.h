// Custom trees: small persistent trees of folders and items that the user arranges
// (the favourites are one). The root owns every node; folders only list their children.
#pragma once

#include <functional>

#include "foundation/list.h"
#include "foundation/tagfileobject.h"
#include "formats/formattypes.h"

class TSCustomTreeFolder;
class TSCustomTreeRoot;

class TSCustomTreeNode : public TSTagFileObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSCustomTreeNode, TSTagFileObject)

 public:
  // With a parent, the node is appended to its children and handed to its root.
  explicit TSCustomTreeNode(TSCustomTreeFolder* AParent);
  ~TSCustomTreeNode() override;

  TSCustomTreeFolder* Parent() const { return FParent; }
  virtual bool GetCanEdit() const { return true; }
  virtual TSCustomTreeRoot* GetRoot() const;
  virtual TSCustomTreeNodeKind Kind() const = 0;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  QString GetDescription() const override { return FDescription; }
  void SetDescription(const QString& ADescription) override { FDescription = ADescription; }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  friend class TSCustomTreeFolder;
  friend class TSCustomTreeRoot;
  QString FDescription;
  TSCustomTreeFolder* FParent = nullptr;
};

class TSCustomTreeFolder : public TSCustomTreeNode {
  TS_TAGFILE_ABSTRACT_CLASS(TSCustomTreeFolder, TSCustomTreeNode)

 public:
  explicit TSCustomTreeFolder(TSCustomTreeFolder* AParent = nullptr) : TSCustomTreeNode(AParent) {}
  ~TSCustomTreeFolder() override;
  std::unique_ptr<TSTagFileObject> NewInstance() const override { return std::make_unique<TSCustomTreeFolder>(); }

  // The folder's nodes in display order; not owned.
  TSListOf<TSCustomTreeNode> Children{false};

  TSCustomTreeNodeKind Kind() const override { return TSCustomTreeNodeKind::ctokFolder; }
  // Appends a node of the same tree, which moves here from the folder it was in.
  void AdoptChild(TSCustomTreeNode* ANode);
  int GetImageIndex() const override { return States.Contains(TSObjectState::osExpanded) ? 40 : 39; }

  // Makes the favourites items of the user preferences (nullptr: such records are skipped).
  static std::function<TSCustomTreeNode*(TSCustomTreeFolder* AParent)> FavoritesItemFactory;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSCustomTreeItem : public TSCustomTreeNode {
  TS_TAGFILE_CLASS(TSCustomTreeItem, TSCustomTreeNode)

 public:
  explicit TSCustomTreeItem(TSCustomTreeFolder* AParent = nullptr) : TSCustomTreeNode(AParent) {}
  TSCustomTreeNodeKind Kind() const override { return TSCustomTreeNodeKind::ctokItem; }
};

class TSCustomTreeRoot : public TSCustomTreeFolder {
  TS_TAGFILE_CLASS(TSCustomTreeRoot, TSCustomTreeFolder)

 public:
  TSCustomTreeRoot() : TSCustomTreeFolder(nullptr) {}
  ~TSCustomTreeRoot() override;

  // Every node of the tree at any depth; owning.
  TSListOf<TSCustomTreeNode> CustomTreeNodes;

  bool GetCanEdit() const override { return false; }
  TSCustomTreeRoot* GetRoot() const override { return const_cast<TSCustomTreeRoot*>(this); }
  // The first item, in list order, whose code equals ACode ignoring case.
  TSCustomTreeNode* CustomTreeItemByCode(const QString& ACode) const;
  // Empties every folder's children without freeing nodes.
  void ClearTree();
  void Clear() override;
};
