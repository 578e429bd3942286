// The rows of a filter's value table while the user edits them: typed values with a null
// state, one column per key value, a pending new row, the conversion of typed and pasted
// texts to the column's type, and the exchange with the value table's data table.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "foundation/dbrowsource.h"
#include "foundation/types.h"

class TSDataTable;

// One column: the key value's type and size, and what the grid shows of it.
struct TSValueTableColumn {
  TSDataType DataType = TSDataType::dtVarChar;
  // The characters a text may hold; 0 for no limit of the key value's own.
  int Size = 0;
  QString Caption;
  // The Boolean display texts.
  QString FalseText;
  QString TrueText;
  // A date-time shows its time.
  bool HasTimePart = false;
};

// Why a text does not convert: the message number and its texts.
struct TSValueTextError {
  int MessageId = 0;
  QStringList Args;
};

// Converts a typed text to a value of the column (a null QVariant never comes out):
// bool, qint32 for integers and small integers, double for floats and for dates and
// date-times (day numbers), QString for texts. False, with the reason, when it does not.
bool ConvertValueTableText(const TSValueTableColumn& AColumn, const QString& AText, QVariant& AValue,
                           TSValueTextError& AError);
// The text a value shows in its column.
QString ValueTableDisplayText(const TSValueTableColumn& AColumn, const QVariant& AValue);

class TSValueTableRows : public TSDBRowSource {
 public:
  using TSRow = std::vector<QVariant>;

  const std::vector<TSValueTableColumn>& Columns() const { return FColumns; }
  // New columns; the rows are emptied.
  void SetColumns(std::vector<TSValueTableColumn> AColumns);
  const std::vector<TSRow>& Rows() const { return FRows; }

  // The pending new row is the last row while IsInserting.
  bool IsInserting() const { return FInserting; }
  // Appends a pending row of nulls (posting a pending one first when it can be stored).
  void Append();
  // Stores the pending row; false (and nothing stored) while a field is null.
  bool Post();
  // Drops the pending row.
  void Cancel();
  // Finishes the pending row: posted when every field has a value, dropped otherwise.
  // Always true: a value was checked when it was entered.
  bool CheckData();
  void DeleteRow(int ARow);
  void Clear();

  // Replaces the rows with the data table's records (a missing buffer is a null).
  void LoadDataRecords(const TSDataTable& ADataTable);
  // Replaces the data table's records with the rows, stored once each.
  void SaveDataRecords(TSDataTable& ADataTable) const;
  // Appends the rows of a tab-separated text (lines end in "\n" or "\r\n", "#NULL#" is a
  // null, missing pieces are empty); a line whose piece does not convert is skipped.
  // Answers the number of lines skipped.
  int InsertFromText(const QString& AText);

  // TSDBRowSource
  int RowCount() const override;
  int ColumnCount() const override { return int(FColumns.size()); }
  QString ColumnTitle(int AColumn) const override;
  QVariant Value(int ARow, int AColumn) const override;
  QString DisplayText(int ARow, int AColumn) const override;
  Qt::Alignment ColumnAlignment(int AColumn) const override;
  bool ReadOnly() const override { return FColumns.empty(); }
  // The text setter of the fields: a typed text is converted, and one that does not
  // convert shows its message and leaves the field as it was.
  bool SetValue(int ARow, int AColumn, const QVariant& AValue) override;

 private:
  const TSRow* Row(int ARow) const;
  // The value of a pasted piece: a null for "#NULL#", and for an empty piece in a column
  // that is not a text; false when it does not convert.
  bool PastedValue(const TSValueTableColumn& AColumn, const QString& APiece, QVariant& AValue) const;

  std::vector<TSValueTableColumn> FColumns;
  std::vector<TSRow> FRows;
  TSRow FPending;
  bool FInserting = false;
};
