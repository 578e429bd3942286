// Layout trees: folders and leaves that arrange the objects of one kind of a datamart as the
// dictionary trees show them. TSLayoutItem is a node, TSLayoutFolder a folder with its own
// localized description (a TSFolder), TSLayoutObject a leaf that shows a datamart object,
// TSLayoutRoot the folder at the top of a tree.
#pragma once

#include <memory>

#include "foundation/list.h"
#include "foundation/tagfileobject.h"
#include "repository/localizedobject.h"

class TSDatamart;
class TSLayoutFolder;
class TSLayoutObject;

inline constexpr int LayoutAutomaticFileTag = 489;
inline constexpr int LayoutChildFileTag = 490;
inline constexpr int LayoutExpandedFileTag = 1124;

// The localized object of a layout folder: it carries the folder's description.
class TSFolder : public TSLocalizedObject {
  TS_TAGFILE_CLASS(TSFolder, TSLocalizedObject)

 public:
  using TSLocalizedObject::TSLocalizedObject;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokFolder; }
};

class TSLayoutItem : public TSTagFileObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSLayoutItem, TSTagFileObject)

 public:
  TSLayoutItem();
  ~TSLayoutItem() override;

  // The child nodes in display order (owning; made with the first child).
  std::unique_ptr<TSListOf<TSLayoutItem>> Children;

  TSLayoutItem* GetParent() const { return FParent; }
  // Moves the node to the end of ANewParent's children. Refused (false) when ANewParent is
  // the node itself or one of its descendants, which would cut the branch off in a loop.
  bool SetParent(TSLayoutItem* ANewParent);
  virtual TSDatamart* GetDatamart() const;
  // The datamart object the node shows.
  virtual TSLocalizedObject* GetLocalizedObject() const = 0;
  virtual void SetLocalizedObject(TSLocalizedObject* ALocalizedObject) = 0;

  TSLayoutFolder* AddLayoutFolder();
  TSLayoutObject* AddLayoutObject(TSLocalizedObject* ALocalizedObject);
  // The first node below this one, depth first in child order, that shows the object.
  TSLayoutItem* GetLayoutItem(const TSLocalizedObject* ALocalizedObject) const;
  // Removes and frees the first node below this one that shows the object.
  bool RemoveChild(const TSLocalizedObject* ALocalizedObject);
  // Appends a leaf for every object of the list that no node below this one shows.
  void CheckLocalizedObjects(const TSList& AList);
  int ChildCount() const { return Children ? Children->Count() : 0; }
  TSLayoutItem* Child(int AIndex) const { return Children->GetObject(AIndex); }

  QString GetCode() const override;
  void SetCode(const QString& ACode) override { Q_UNUSED(ACode); }
  QString GetDescription() const override;
  void SetDescription(const QString& ADescription) override;
  // Frees all children.
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  void WriteToTagFile(TSTagFile& ATagFile) const override;

 private:
  void AppendChild(TSLayoutItem* AChild);
  void ReadChild(TSTagFile& ATagFile);

  TSLayoutItem* FParent = nullptr;
};

class TSLayoutFolder : public TSLayoutItem {
  TS_TAGFILE_CLASS(TSLayoutFolder, TSLayoutItem)

 public:
  TSLayoutFolder();
  ~TSLayoutFolder() override;

  TSLocalizedObject* GetLocalizedObject() const override { return FFolder.get(); }
  // A folder shows its own folder object only.
  void SetLocalizedObject(TSLocalizedObject* ALocalizedObject) override { Q_UNUSED(ALocalizedObject); }
  TSFolder* Folder() const { return FFolder.get(); }

 protected:
  std::unique_ptr<TSFolder> FFolder;
};

class TSLayoutObject : public TSLayoutItem {
  TS_TAGFILE_CLASS(TSLayoutObject, TSLayoutItem)

 public:
  TSLocalizedObject* GetLocalizedObject() const override { return FLocalizedObject; }
  void SetLocalizedObject(TSLocalizedObject* ALocalizedObject) override { FLocalizedObject = ALocalizedObject; }

 private:
  TSLocalizedObject* FLocalizedObject = nullptr;
};

class TSLayoutRoot : public TSLayoutFolder {
  TS_TAGFILE_CLASS(TSLayoutRoot, TSLayoutFolder)

 public:
  // AListKind: the kind of the objects the tree arranges, whose plural caption the root
  // shows unless it was given a description of its own.
  explicit TSLayoutRoot(TSDatamart* ADatamart = nullptr,
                        TSRepositoryObjectKind AListKind = TSRepositoryObjectKind::rokFolder);
  TSDatamart* GetDatamart() const override { return FDatamart; }
  QString GetDescription() const override;
  TSRepositoryObjectKind ListKind() const { return FListKind; }

 private:
  TSDatamart* FDatamart = nullptr;
  TSRepositoryObjectKind FListKind;
};
