// The entities of a datamart's dimensional model: TSEntity (data type, size, display format),
// TSAttribute, and the bases TSValueEntity, TSItemEntity and TSLevelEntity (the entities that
// form the levels of a query: dimensions and periods).
#pragma once

#include <memory>

#include "foundation/list.h"
#include "repository/localizedobject.h"

class TSCountDistinctValue;
class TSKnot;
class TSLibrary;
class TSPeriod;
class TSValue;

TS_ENUM(TSEntityKind, ekAttribute, ekDimension, ekDimensionAttribute, ekMeasure, ekPeriod)

inline constexpr int EntityDataTypeFileTag = 433;
inline constexpr int EntityDisplayFormatFileTag = 434;
inline constexpr int EntitySizeFileTag = 437;
inline constexpr int LegacyEntityDisplayFormatFileTag = 80;
inline constexpr int LegacyEntityHiddenFileTag = 1900200;
inline constexpr int NullLabelFileTag = 436;
inline constexpr int LegacyNullLabelFileTag = 83;


class TSEntity : public TSGuideObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSEntity, TSGuideObject)

 public:
  using TSGuideObject::TSGuideObject;
  ~TSEntity() override;

  // Owned, made on first use: the entity's own display format, localized.
  std::unique_ptr<TSPlayGroundString> DisplayFormatPlayGroundString;
  // Not owned: the join knot that reaches the entity, set by the join trees.
  TSKnot* Knot = nullptr;

  // The characters or bytes a column of the entity occupies; 0 while the type is unknown.
  virtual int GetDataLength() const;
  virtual TSDataType GetDataType() const { return FDataType; }
  virtual QString GetDisplayFormat() const;
  virtual bool GetHasTimePart() const { return false; }
  virtual QString GetNullLabel() const { return {}; }
  virtual quint16 GetSize() const { return FSize; }
  virtual TSEntityKind EntityKind() const = 0;
  virtual bool HasAsParent(const TSEntity* AEntity) const {
    Q_UNUSED(AEntity);
    return false;
  }
  virtual bool HasAsHigher(const TSEntity* AEntity, bool AIncludeSelf) const {
    Q_UNUSED(AEntity);
    Q_UNUSED(AIncludeSelf);
    return false;
  }

  // Stores the type as it stands (the getter of a class may answer another).
  void SetDataType(TSDataType ADataType) { FDataType = ADataType; }
  void SetDisplayFormat(const QString& ADisplayFormat);
  void SetSize(quint16 ASize) { FSize = ASize; }
  // The library that owns the entity (directly or through its dimension); nullptr when none.
  TSLibrary* GetLibrary() const;
  // The locale of the active localization, or the active locale without one.
  int GetActiveLocalizationLocaleId() const;

  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  // The display format of an attribute or item entity without one of its own: the default of
  // its data type for the active localization's locale.
  QString GetDefaultItemDisplayFormat() const;
  // The null label of the data warehouse's active language.
  QString GetSystemNullLabel() const;

 private:
  TSDataType FDataType = TSDataType::dtBoolean;
  quint16 FSize = 0;
};

// A descriptive column of dimension members.
class TSAttribute : public TSEntity {
  TS_TAGFILE_CLASS(TSAttribute, TSEntity)

 public:
  // With the library as owner the attribute joins (and belongs to) its Attributes.
  explicit TSAttribute(TSObject* AOwner = nullptr);
  ~TSAttribute() override;

  std::unique_ptr<TSPlayGroundString> NullLabelPlayGroundString;

  QString GetDisplayFormat() const override;
  QString GetNullLabel() const override;
  void SetNullLabel(const QString& ANullLabel);
  TSEntityKind EntityKind() const override { return TSEntityKind::ekAttribute; }
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokAttribute; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

// An entity represented in queries by a value object, which it makes on first use.
class TSValueEntity : public TSEntity {
  TS_TAGFILE_ABSTRACT_CLASS(TSValueEntity, TSEntity)

 public:
  explicit TSValueEntity(TSObject* AOwner = nullptr);
  ~TSValueEntity() override;

  // The value, made on first use (opened at once when the entity is open).
  TSValue* GetValue();
  // The value when it was made; nullptr otherwise.
  TSValue* GetExistingValue() const { return FValue.get(); }

 protected:
  // A new value of the class that stands for the entity, owned by the datamart.
  virtual std::unique_ptr<TSValue> NewValue() = 0;
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  std::unique_ptr<TSValue> FValue;
};

// An entity whose value is an item value (a member of a level or of an attribute).
class TSItemEntity : public TSValueEntity {
  TS_TAGFILE_ABSTRACT_CLASS(TSItemEntity, TSValueEntity)

 public:
  using TSValueEntity::TSValueEntity;

  QString GetDisplayFormat() const override;

 protected:
  std::unique_ptr<TSValue> NewValue() override;
};

using TSLevelEntityList = TSListOf<class TSLevelEntity>;

// An entity that can be a level of a query: a dimension or a period.
class TSLevelEntity : public TSItemEntity {
  TS_TAGFILE_ABSTRACT_CLASS(TSLevelEntity, TSItemEntity)

 public:
  explicit TSLevelEntity(TSObject* AOwner = nullptr);
  ~TSLevelEntity() override;

  // Not owning, made on first need by the library: the entities whose members a member of
  // this one determines (a city's region and country).
  std::unique_ptr<TSLevelEntityList> HigherEntities;
  std::unique_ptr<TSPlayGroundString> NullLabelPlayGroundString;
  // Not owning, made on first need by the library: the entities that form part of the key.
  std::unique_ptr<TSLevelEntityList> ParentEntities;

  virtual TSPeriod* GetPeriod() const = 0;
  virtual void SetPeriod(TSPeriod* APeriod) { Q_UNUSED(APeriod); }
  virtual void SetTemporal(bool ATemporal) { FTemporal = ATemporal; }
  // The two characters that mark the entity in formula tags ("#d", "#p").
  virtual QString ExpressionVariablePrefix() const = 0;
  virtual bool HasLookup() const = 0;
  virtual bool HasShelf() const = 0;

  bool GetTemporal() const { return FTemporal; }
  // The count of distinct members, made on first use (opened at once when the entity is open).
  TSCountDistinctValue* GetCountDistinctValue();
  // The prefix, the code and "#": #dCUSTOMER#.
  QString ExpressionTag() const { return ExpressionVariablePrefix() + GetCode() + u'#'; }
  TSLevelEntityList& AcquireHigherEntities();
  void ReleaseHigherEntities() { HigherEntities.reset(); }
  TSLevelEntityList& AcquireParentEntities();
  void ReleaseParentEntities() { ParentEntities.reset(); }
  void SetNullLabel(const QString& ANullLabel);
  QString GetOwnNullLabel() const { return GetPlayGroundStringText(NullLabelPlayGroundString.get()); }

  bool GetHasTimePart() const override;
  bool HasAsParent(const TSEntity* AEntity) const override;
  bool HasAsHigher(const TSEntity* AEntity, bool AIncludeSelf) const override;
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  std::unique_ptr<TSCountDistinctValue> FCountDistinctValue;
  bool FTemporal = false;
};

// The DBMS kind of a datamart's database; the embedded default (SQLite) while the datamart has
// no open database to ask.
enum class TSDBMSKind : int;
TSDBMSKind GetDatamartDBMSKind(const TSDatamart* ADatamart);
