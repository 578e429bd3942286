// TSDimensionTable, the table of the members of one dimension, and its fields
// (TSDimensionTableField): key, foreign keys to other dimensions, attribute columns and
// countable measures, with the flags the join trees read.
#pragma once

#include <memory>

#include "repository/table.h"

// Declares the table that holds the members of one dimension, and the fields that make up that
// table. The table refers to its dimension and carries options saying how it may be used. A field
// carries a key kind, display options and four localized texts. Both classes extend the inherited
// clear, read and write steps, and the integer tags name the records in which their properties are
// stored.
class TSDimension;

TS_ENUM(TSDimensionTableFlag,
        dtfHasForeignKeys, dtfHasMeasures, dtfHasOptionalAttributes)
using TSDimensionTableFlags = TSSet<TSDimensionTableFlag>;
// Unlike the table flags above, each of these options has its own file tag below, 393 to 396.
TS_ENUM(TSDimensionTableOption,
        dtoKeepFresh, dtoUseAsLookup, dtoUseAsShelf, dtoUseInRelations)
using TSDimensionTableOptions = TSSet<TSDimensionTableOption>;
TS_ENUM(TSKeyKind,
        kkPrimary, kkForeign, kkVirtualForeign)
TS_ENUM(TSDimensionTableFieldFlag,
        dtffNeedsKnot)
using TSDimensionTableFieldFlags = TSSet<TSDimensionTableFieldFlag>;
// Each option has its own file tag below, 404 to 406.
TS_ENUM(TSDimensionTableFieldOption,
        dtfoAsCode, dtfoAsDescription, dtfoAsLink)
using TSDimensionTableFieldOptions = TSSet<TSDimensionTableFieldOption>;

// The tags identify records in saved files, so a changed number would no longer match files
// already written. The sequence leaves out 401.
inline constexpr int DimensionTableDimensionFileTag = 392;
inline constexpr int DimensionTableKeepFreshFileTag = 393;
inline constexpr int DimensionTableUseAsLookupFileTag = 394;
inline constexpr int DimensionTableUseAsShelfFileTag = 395;
inline constexpr int DimensionTableUseInRelationsFileTag = 396;
inline constexpr int DimensionTableFieldFileTag = 397;
inline constexpr int DimensionTableFieldDescriptionFileTag = 398;
inline constexpr int DimensionTableFieldDisplayFormatFileTag = 399;
inline constexpr int DimensionTableFieldGuideFileTag = 400;
inline constexpr int DimensionTableFieldKeyKindFileTag = 402;
inline constexpr int DimensionTableFieldNullLabelFileTag = 403;
inline constexpr int DimensionTableFieldAsCodeFileTag = 404;
inline constexpr int DimensionTableFieldAsDescriptionFileTag = 405;
inline constexpr int DimensionTableFieldAsLinkFileTag = 406;

class TSDimensionTable : public TSTable {
  TS_TAGFILE_CLASS(TSDimensionTable, TSTable)

 public:
  explicit TSDimensionTable(TSObject* AOwner = nullptr);
  ~TSDimensionTable() override;

  TSDimensionTableFlags Flags;
  // A new table can serve as lookup and shelf and takes part in relations; dtoKeepFresh is the one
  // option that starts switched off.
  TSDimensionTableOptions Options{TSDimensionTableOption::dtoUseAsLookup, TSDimensionTableOption::dtoUseAsShelf,
                                  TSDimensionTableOption::dtoUseInRelations};

  TSDimension* GetDimension() const { return FDimension; }
  // Also makes this the dimension's table, and unbinds the previous dimension.
  void SetDimension(TSDimension* ADimension);

  QString GetAlias() const override;
  // The caller receives ownership of the tree.
  std::unique_ptr<TSTableTree> CreateTableTree() override;
  void SortFields() override;
  TSField* AddField() override;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokDimensionTable; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  bool InternalOpen() override;

 private:
  // A plain pointer that this class does not own. It starts as null, so GetDimension can return
  // null until a dimension is set.
  TSDimension* FDimension = nullptr;
};

class TSDimensionTableField : public TSField {
  TS_TAGFILE_CLASS(TSDimensionTableField, TSField)

 public:
  explicit TSDimensionTableField(TSObject* AOwner = nullptr);
  ~TSDimensionTableField() override;

  // Owned, made on first use.
  std::unique_ptr<TSPlayGroundString> DescriptionPlayGroundString;
  std::unique_ptr<TSPlayGroundString> DisplayFormatPlayGroundString;
  std::unique_ptr<TSPlayGroundString> GuidePlayGroundString;
  std::unique_ptr<TSPlayGroundString> NullLabelPlayGroundString;
  TSDimensionTableFieldFlags Flags;
  // A new field counts as a foreign key, and therefore as not virtual, until another kind is set
  // or read.
  TSKeyKind KeyKind = TSKeyKind::kkForeign;
  TSDimensionTableFieldOptions Options;

  TSDimensionTable* GetDimensionTable() const;
  // The field's own texts; empty when it has none.
  QString GetDisplayFormat() const;
  void SetDisplayFormat(const QString& AText);
  QString GetGuide() const;
  void SetGuide(const QString& AText);
  QString GetNullLabel() const;
  void SetNullLabel(const QString& AText);

  // Derived from KeyKind instead of stored, so the two can't disagree: changing KeyKind changes
  // the answer at once.
  bool GetIsVirtual() const override { return KeyKind == TSKeyKind::kkVirtualForeign; }
  QString GetDescription() const override;
  void SetDescription(const QString& ADescription) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override {
    return TSRepositoryObjectKind::rokDimensionTableField;
  }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};
