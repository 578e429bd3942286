// TSRepositoryObject, the play-ground object with a code, a name and a kind that reads and
// writes itself property by tag and lives in product files; and the four bases that place
// an object in a data warehouse or a datamart.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "foundation/product.h"
#include "repository/playgroundobject.h"

class TSRepositoryList;
class TSSQLQuery;

// States of the explorer's node of an object (the explorer keeps the rest of the node).
TS_ENUM(TSRepositoryObjectNodeState,
        onsAppending, onsAutoSort, onsChildEditing, onsEditing, onsHasChildObjectRefs, onsHasObjectRefs,
        onsHasPartialChildObjectRefs, onsHasPartialObjectRefs, onsIsOnPath, onsObjectLinksExpanded,
        onsObjectRefsExpanded, onsOpened, onsPickObjectsExpanded, onsProtected, onsReserved, onsStructural)
using TSRepositoryObjectNodeStates = TSSet<TSRepositoryObjectNodeState>;

struct TSRepositoryObjectNode {
  TSRepositoryObjectNodeStates States;
};

// Tags of the common properties.
inline constexpr int CodeFileTag = 767;
inline constexpr int NameFileTag = 768;
inline constexpr int StatesFileTag = 770;

// The states an object writes into its file.
inline const TSObjectStates PersistentObjectStates{TSObjectState::osDisabled, TSObjectState::osExpanded,
                                                       TSObjectState::osHidden, TSObjectState::osInvalid,
                                                       TSObjectState::osPublic};

class TSRepositoryObject : public TSPlayGroundObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSRepositoryObject, TSPlayGroundObject)

 public:
  using TSPlayGroundObject::TSPlayGroundObject;

  // Not owned, never stored: the explorer's node of the object.
  TSRepositoryObjectNode* RepositoryObjectNode = nullptr;

  // An owner answers its child for a kind: its single child of that kind, or, in owners of
  // lists of such objects, a new child.
  virtual TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
    Q_UNUSED(ARepositoryObjectKind);
    return nullptr;
  }
  virtual QString GetName() const { return {}; }
  virtual QString GetTreeCaption() const;
  virtual QString GetTreeDescription() const { return GetDescription(); }
  virtual void SetName(const QString& AName) { Q_UNUSED(AName); }
  virtual TSRepositoryObjectKind RepositoryObjectKind() const = 0;
  // True when the tag was one of the object's properties (and its fields were read);
  // false aborts the reading of the whole file.
  virtual bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag);
  virtual void WriteChildrenToFile(TSTagFile& ATagFile) const { Q_UNUSED(ATagFile); }
  virtual void WritePropertiesToFile(TSTagFile& ATagFile) const { Q_UNUSED(ATagFile); }

  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  QString GetDescription() const override { return GetName(); }
  void SetDescription(const QString& ADescription) override { SetName(ADescription); }
  int GetImageIndex() const override;
  QString ClassCaption() const override;
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  void WriteToTagFile(TSTagFile& ATagFile) const override;

  // ---- product files
  virtual QString GetFileName(TSProductFileKind AProductFileKind) const {
    Q_UNUSED(AProductFileKind);
    return {};
  }
  virtual QString GetProductFilePath(TSProductFileKind AProductFileKind, const QString& AFileName = {}) const {
    Q_UNUSED(AProductFileKind);
    Q_UNUSED(AFileName);
    return {};
  }
  // An empty path means the object's own path for the kind; AFileFormatVersion receives the
  // header's version.
  bool LoadFromProductFile(TSProductFileKind AProductFileKind, int& AFileFormatVersion, const QString& AFilePath = {});
  // The same content received from the server as a plain tag-file image.
  bool LoadFromDataStream(TSProductFileKind AProductFileKind, int& AFileFormatVersion, QByteArrayView ADataStream);
  bool ReadHeaderFromFile(TSTagFile& ATagFile, TSProductFileKind AProductFileKind, int& AFileFormatVersion);

  // The caption, followed by " (" + code + ")" when another object of the list shows the same caption.
  virtual QString GetUniqueDescription(const TSRepositoryList* ARepositoryObjectList) const;

 private:
  // The records of files of version 7001000 and below that only this level knows.
  bool ReadLegacyRecord(TSTagFile& ATagFile, int AFileTag);

  QString FCode;
};

class TSDatawarehouseObject : public TSRepositoryObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSDatawarehouseObject, TSRepositoryObject)

 public:
  using TSRepositoryObject::TSRepositoryObject;

  quint32 GetActiveLocaleId() const override;
  quint32 GetDefaultLocaleId() const override;

  // Writes the object into its product file (an empty path: its own path for the kind),
  // with the backups of the kind. False, after a message, when the file was not written.
  bool SaveToProductFile(TSProductFileKind AProductFileKind, const QString& AProductFilePath = {});
};

class TSDatawarehouseNameObject : public TSDatawarehouseObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSDatawarehouseNameObject, TSDatawarehouseObject)

 public:
  using TSDatawarehouseObject::TSDatawarehouseObject;

  QString GetName() const override { return FName; }
  void SetName(const QString& AName) override { FName = AName; }

 private:
  QString FName;
};

class TSDatamartObject : public TSDatawarehouseObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSDatamartObject, TSDatawarehouseObject)

 public:
  using TSDatawarehouseObject::TSDatawarehouseObject;

  quint32 GetActiveLocaleId() const override;
  quint32 GetDefaultLocaleId() const override;
};

// The common base of datamart objects known by a name (tables, fields, families, the database).
class TSDatamartNameObject : public TSDatamartObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSDatamartNameObject, TSDatamartObject)

 public:
  using TSDatamartObject::TSDatamartObject;
};
