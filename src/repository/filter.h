// TSFilter, a restriction of a query on one value (a list of selected members, or a
// comparison of a quantity with one or two constants), and TSValueTable, the table of its
// items whose columns are the filtered value's key values.
#pragma once

#include <memory>

#include "foundation/datatable.h"
#include "foundation/nativeintlist.h"
#include "foundation/stringlist.h"
#include "repository/playgroundobject.h"

class TSLevelEntity;
class TSUnitOfMeasurement;
class TSValue;

inline constexpr int FilterAllowNullsFileTag = 479;
inline constexpr int FilterValueFileTag = 480;
inline constexpr int FilterExcludeItemsFileTag = 481;
inline constexpr int FilterLevelEntityFileTag = 482;
inline constexpr int FilterOperatorFileTag = 483;
inline constexpr int LegacyFilterIgnoredFileTag = 484;
inline constexpr int FilterUnitFileTag = 485;
inline constexpr int FilterValueTableFileTag = 486;
inline constexpr int FilterActiveFileTag = 1100;
inline constexpr int ValueTableDataTableFileTag = 979;
inline constexpr int ValueTableKeyValueFileTag = 980;

class TSValueTable : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSValueTable, TSPlayGroundObject)

 public:
  explicit TSValueTable(TSObject* AOwner = nullptr);
  ~TSValueTable() override;

  std::unique_ptr<TSDataTable> DataTable;
  // Not owning: the values whose types are the columns, in column order.
  TSList KeyValues{false};

  // Gives the key values' types to the data table, converting the columns that differ;
  // when the columns do not match or a cell does not convert, the table is emptied and
  // takes the types. True when the rows were kept.
  bool CheckDataTypes();

  QString GetCode() const override { return {}; }
  void SetCode(const QString& ACode) override { Q_UNUSED(ACode); }
  void SetDescription(const QString& ADescription) override { Q_UNUSED(ADescription); }
  void Clear() override;
  // Valid at the end when no part was invalid and the rows fit the key values' types.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSFilter : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSFilter, TSPlayGroundObject)

 public:
  explicit TSFilter(TSObject* AOwner = nullptr);
  ~TSFilter() override;

  bool Active = true;
  // Nulls of the value pass the filter.
  bool AllowNulls = false;
  // The texts of the items, made by the query's filter description.
  TSStringList Descriptions;
  // The filter keeps what does not match.
  bool ExcludeItems = false;
  QString ExtendedDescription;
  TSFilterOperator FilterOperator = TSFilterOperator::foNotDefined;
  // Not owned: the level the filter applies at.
  TSLevelEntity* LevelEntity = nullptr;
  // For a filter on a period: the day numbers of its items, ascending (filled by the query).
  TSNativeIntList PeriodKeyList;
  // Not owned: the unit the constants are written in.
  TSUnitOfMeasurement* UnitOfMeasurement = nullptr;
  std::unique_ptr<TSValueTable> ValueTable;

  TSValue* GetValue() const { return FValue; }
  // Then checks the value table against the value's key values.
  void SetValue(TSValue* AValue);
  int GetItemCount() const;
  // "<1.250 item>": the count with the program's separators.
  QString GetItemCountDescription() const;
  // The text of the filter's node in the request designer's tree.
  QString GetVirtualNodeDescription(bool ACanShowFilterItems, bool AIsHint) const;

  void ClearItems();
  // The cell of column AValueIndex and row AItemIndex read with the column's type.
  bool AsBoolean(int AValueIndex, int AItemIndex, bool& AIsNull) const;
  TDateTime AsDateTime(int AValueIndex, int AItemIndex, bool& AIsNull) const;
  double AsNumber(int AValueIndex, int AItemIndex, bool& AIsNull) const;
  QString AsString(int AValueIndex, int AItemIndex, bool& AIsNull) const;
  // The number converted from the filter's unit into the value's.
  double AsConvertedDouble(int AValueIndex, int AItemIndex, bool& AIsNull) const;
  // The cell as a literal of the datamart's SQL dialect, escaped by it; empty for a null.
  QString AsSQLText(int AValueIndex, int AItemIndex, bool& AIsNull) const;
  // The cell as shown, with the display format of its column's key value; "#NULL#" for a null.
  QString AsText(int AValueIndex, int AItemIndex) const;
  // Whether a null of a null-as-zero value, taken as zero, passes the filter.
  bool CheckNullAsZero() const;
  // True when the table's columns are the value's key values, in order, with their types;
  // otherwise the table is prepared afresh and the answer is false.
  bool CheckValueTable();
  void PrepareValueTable();

  QString GetCode() const override { return {}; }
  void SetCode(const QString& ACode) override { Q_UNUSED(ACode); }
  QString GetDescription() const override { return FDescription; }
  void SetDescription(const QString& ADescription) override { FDescription = ADescription; }
  // Active, the value and the description stay.
  void Clear() override;
  // A filter whose items no longer fit its value is read, but marked invalid.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSDataType ColumnType(int AValueIndex) const;
  const TSDataRecord* Row(int AItemIndex) const;
  const TSDataRecord* Cell(int AValueIndex, int AItemIndex, bool& AIsNull) const;
  const TFormatSettings& FormatSettings() const;

  QString FDescription;
  TSValue* FValue = nullptr;
};
