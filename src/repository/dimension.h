// TSDimension, the level entity whose members come from a dimension table, and
// TSDimensionAttribute, an attribute as that table carries it.
#pragma once

#include "repository/entity.h"
#include "repository/repositorylist.h"

class TSAttribute;
class TSDimensionTable;
class TSDimensionTableField;
class TSLayoutItem;


inline constexpr int DimensionTemporalFileTag = 389;
inline constexpr int DimensionPeriodFileTag = 388;
inline constexpr int LegacyDimensionIgnoredFileTag = 387;

class TSDimension : public TSLevelEntity {
  TS_TAGFILE_CLASS(TSDimension, TSLevelEntity)

 public:
  // With the library as owner the dimension joins (and belongs to) its Dimensions.
  explicit TSDimension(TSObject* AOwner = nullptr);
  ~TSDimension() override;

  TSRepositoryList DimensionAttributes{true, TSRepositoryObjectKind::rokDimensionAttribute};
  // Not owned: the table whose rows are the members, set by the catalog.
  TSDimensionTable* DimensionTable = nullptr;

  TSPeriod* GetPeriod() const override { return FPeriod; }
  void SetPeriod(TSPeriod* APeriod) override { FPeriod = APeriod; }
  // Keeps the library's TimeDimensions in step.
  void SetTemporal(bool ATemporal) override;
  QString ExpressionVariablePrefix() const override { return QStringLiteral("#d"); }
  bool HasLookup() const override;
  bool HasShelf() const override;

  QString GetDisplayFormat() const override;
  QString GetNullLabel() const override;
  TSEntityKind EntityKind() const override { return TSEntityKind::ekDimension; }
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokDimension; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

  // Rebuilds the dimension attributes from the attribute columns of the dimension table,
  // keeping the dimension's node of the presentation's layout tree in step.
  void UpdateDimensionAttributes();
  // Orders the dimension attributes as the dimension's layout node orders its children.
  void SortDimensionAttributes();
  // The dimension's node in the presentation's dimension layout tree; nullptr when missing.
  TSLayoutItem* GetLayoutNode() const;

 private:
  // Takes a dimension attribute out of the layout node and the datamart, and frees it.
  void RemoveDimensionAttribute(int AIndex, TSLayoutItem* ALayoutNode);

  TSPeriod* FPeriod = nullptr;
};

class TSDimensionAttribute : public TSItemEntity {
  TS_TAGFILE_CLASS(TSDimensionAttribute, TSItemEntity)

 public:
  // With a dimension as owner the object joins (and belongs to) its DimensionAttributes.
  explicit TSDimensionAttribute(TSObject* AOwner = nullptr);

  // Not owned: the library attribute this stands for.
  TSAttribute* Attribute = nullptr;
  // Not owned: the column of the dimension table that carries the attribute.
  TSDimensionTableField* DimensionTableField = nullptr;

  TSDimension* GetDimension() const;

  // The column's options: the member code, its description, or an optional attribute.
  TSColumnKind GetColumnKind() const;

  // Dimension and attribute code: CITY.NAME.
  QString GetCode() const override;
  QString GetDescription() const override;
  void SetDescription(const QString& ADescription) override;
  QString GetGuide() const override;
  QString GetDisplayFormat() const override;
  QString GetNullLabel() const override;
  TSDataType GetDataType() const override;
  int GetDataLength() const override;
  quint16 GetSize() const override;
  TSEntityKind EntityKind() const override { return TSEntityKind::ekDimensionAttribute; }
  TSRepositoryObjectKind RepositoryObjectKind() const override {
    return TSRepositoryObjectKind::rokDimensionAttribute;
  }
};
