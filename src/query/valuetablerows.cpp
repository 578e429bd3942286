// Value table rows: typed-text conversion per key type, the pending row, the paste of
// tab-separated text and the exchange with the data table.
#include "query/valuetablerows.h"

#include <cmath>
#include <limits>

#include "foundation/ansi.h"
#include "foundation/datatable.h"
#include "foundation/messages.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "foundation/textconvert.h"

namespace {

using DT = TSDataType;

// Keeps value table rows as QVariants typed by their column, and turns text into such values and
// back. Typed text enters through SetValue and pasted text through InsertFromText; both rely on
// ConvertValueTableText, but a typing error shows its message while a bad pasted line is only
// counted. A new row stays apart in FPending, addressed by the index after the last stored row,
// until Post moves it over. Loading and saving exchange the stored rows with a data table, whose
// own types select how each value is read or written.
constexpr int ValueTableInvalidValueMessage = 9911;
constexpr int ValueTableSmallintRangeMessage = 9953;
constexpr int ValueTableInvalidDateMessage = 9971;
constexpr int ValueTableTextTooLongMessage = 9936;
constexpr int ValueTableTextNotAnsiMessage = 9937;
// A counted string holds at most 255 bytes.
constexpr int ValueTableShortStringLimit = 255;

bool ValueTableIsShortString(DT AType) { return AType == DT::dtChar || AType == DT::dtVarChar; }

bool ValueTableIsAnsi(DT AType) { return ValueTableIsShortString(AType) || AType == DT::dtLongVarChar; }

// The characters a text of the column may hold; 0 for no limit.
int ValueTableTextLimit(const TSValueTableColumn& AColumn) {
  // A size of 40 gives 40, while 0 or 300 gives 255. Other types use their size as it is, a
  // negative one counting as no limit.
  if (ValueTableIsShortString(AColumn.DataType))
    return AColumn.Size > 0 ? std::min(AColumn.Size, ValueTableShortStringLimit) : ValueTableShortStringLimit;
  return std::max(AColumn.Size, 0);
}

bool ValueTableReadBoolean(const TSValueTableColumn& AColumn, const QString& AText, bool& AValue) {
  const QString text = AText.trimmed();
  // Empty words are left out, as a column without display texts would otherwise read an empty
  // input as true.
  const auto matches = [&text](const QString& AWord) {
    return !AWord.isEmpty() && text.compare(AWord, Qt::CaseInsensitive) == 0;
  };
  // The column's own words are tried before the locale's, so a text the grid shows reads back as
  // the same value even where the locale has other words.
  if (matches(AColumn.TrueText)) return AValue = true, true;
  if (matches(AColumn.FalseText)) return AValue = false, true;
  const TFormatSettings& settings = UserFormatSettings();
  for (const QString& word : settings.TrueBoolStrs)
    if (matches(word)) return AValue = true, true;
  for (const QString& word : settings.FalseBoolStrs)
    if (matches(word)) return AValue = false, true;
  qint32 number = 0;
  // A number is the last resort: 0 is false, and 1 or -3 is true.
  if (!TryStrToInt(text, number)) return false;
  AValue = number != 0;
  return true;
}

QString ValueTableDateFormat(const TSValueTableColumn& AColumn) {
  const TFormatSettings& settings = UserFormatSettings();
  if (AColumn.DataType == DT::dtDateTime && AColumn.HasTimePart)
    return settings.ShortDateFormat + u' ' + settings.LongTimeFormat;
  return settings.ShortDateFormat;
}

}  // namespace

bool ConvertValueTableText(const TSValueTableColumn& AColumn, const QString& AText, QVariant& AValue,
                           TSValueTextError& AError) {
  const auto fail = [&AError](int AMessageId, QStringList AArgs = {}) {
    AError = {AMessageId, std::move(AArgs)};
    return false;
  };
  switch (AColumn.DataType) {
    case DT::dtBoolean: {
      bool value = false;
      if (!ValueTableReadBoolean(AColumn, AText, value)) return fail(ValueTableInvalidValueMessage);
      AValue = value;
      return true;
    }
    case DT::dtSmallint:
    case DT::dtInteger: {
      qint32 value = 0;
      if (!TryStrToInt(AText, value)) return fail(ValueTableInvalidValueMessage);
      // The text is parsed as 32 bits first, so 40000 in a small integer column gets the range
      // message and not the one for an invalid value.
      if (AColumn.DataType == DT::dtSmallint &&
          (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()))
        return fail(ValueTableSmallintRangeMessage);
      AValue = value;
      return true;
    }
    case DT::dtDouble: {
      double value = 0;
      // Infinity and NaN are refused even if the parser accepts them.
      if (!TryStrToFloat(AText, value, UserFormatSettings()) || !std::isfinite(value))
        return fail(ValueTableInvalidValueMessage);
      AValue = value;
      return true;
    }
    case DT::dtDate:
    case DT::dtDateTime: {
      TDateTime value = 0;
      // A date that counts as null is refused, since the rows express a null by an empty QVariant
      // and not by a special day number.
      if (!TryStrToDateTime(AText, value, UserFormatSettings()) || IsNullDateTime(value))
        return fail(ValueTableInvalidDateMessage);
      // A date column keeps the whole day only, so 45000.75 becomes 45000. A date-time column
      // keeps the fraction even when HasTimePart is off and the display hides it.
      AValue = AColumn.DataType == DT::dtDate ? std::trunc(value) : value;
      return true;
    }
    default: {
      // A text is never cut: one longer than the key value holds is refused.
      const int limit = ValueTableTextLimit(AColumn);
      // The length is counted in UTF-16 units. For the ANSI types the check below makes one unit
      // equal one byte, so the limit also holds for the stored bytes.
      if (limit > 0 && AText.size() > limit) return fail(ValueTableTextTooLongMessage, {QString::number(limit)});
      // Texts are stored zero-terminated, and ANSI ones in Windows-1252.
      if (AText.contains(QChar(0)) || (ValueTableIsAnsi(AColumn.DataType) && !IsAnsiText(AText)))
        return fail(ValueTableTextNotAnsiMessage);
      AValue = AText;
      return true;
    }
  }
}

QString ValueTableDisplayText(const TSValueTableColumn& AColumn, const QVariant& AValue) {
  if (AValue.isNull()) return {};
  switch (AColumn.DataType) {
    case DT::dtBoolean: return AValue.toBool() ? AColumn.TrueText : AColumn.FalseText;
    case DT::dtSmallint:
    case DT::dtInteger: return QString::number(AValue.toInt());
    case DT::dtDouble: return FloatToStr(AValue.toDouble(), UserFormatSettings());
    case DT::dtDate:
    case DT::dtDateTime:
      return FormatPeriodDate(ValueTableDateFormat(AColumn), AValue.toDouble(), TSPeriodScale::psDay, 1, 1,
                              UserFormatSettings());
    default: return AValue.toString();
  }
}

// ---- rows

void TSValueTableRows::SetColumns(std::vector<TSValueTableColumn> AColumns) {
  FColumns = std::move(AColumns);
  // Rows are sized by the columns they were made for, so old ones cannot stay under new columns.
  Clear();
}

void TSValueTableRows::Clear() {
  FRows.clear();
  FPending.clear();
  FInserting = false;
}

const TSValueTableRows::TSRow* TSValueTableRows::Row(int ARow) const {
  if (ARow >= 0 && ARow < int(FRows.size())) return &FRows[std::size_t(ARow)];
  // With 3 stored rows and a pending one, index 3 is the pending row; without a pending row the
  // same index gives nullptr.
  if (FInserting && ARow == int(FRows.size())) return &FPending;
  return nullptr;
}

void TSValueTableRows::Append() {
  // There is room for one pending row only, so an earlier one is settled before its fields are
  // overwritten.
  CheckData();
  FPending.assign(FColumns.size(), QVariant());
  FInserting = true;
}

bool TSValueTableRows::Post() {
  if (!FInserting) return true;
  // All fields are checked before anything moves, so a refused row stays pending and can still be
  // completed.
  for (const QVariant& value : FPending)
    if (value.isNull()) return false;
  FRows.push_back(std::move(FPending));
  // The content of a moved-from vector is not specified, so it is emptied explicitly.
  FPending.clear();
  FInserting = false;
  return true;
}

void TSValueTableRows::Cancel() {
  FPending.clear();
  FInserting = false;
}

bool TSValueTableRows::CheckData() {
  if (FInserting && !Post()) Cancel();
  return true;
}

void TSValueTableRows::DeleteRow(int ARow) {
  // The pending row has no entry in FRows, so deleting it means cancelling it.
  if (FInserting && ARow == int(FRows.size())) {
    Cancel();
    return;
  }
  if (ARow >= 0 && ARow < int(FRows.size())) FRows.erase(FRows.begin() + ARow);
}

int TSValueTableRows::RowCount() const { return int(FRows.size()) + (FInserting ? 1 : 0); }

QString TSValueTableRows::ColumnTitle(int AColumn) const {
  return AColumn >= 0 && AColumn < ColumnCount() ? FColumns[std::size_t(AColumn)].Caption : QString();
}

QVariant TSValueTableRows::Value(int ARow, int AColumn) const {
  // An index out of range gives an empty QVariant, the same answer as for a null field, and
  // DisplayText turns both into an empty text.
  const TSRow* row = Row(ARow);
  return row && AColumn >= 0 && AColumn < int(row->size()) ? (*row)[std::size_t(AColumn)] : QVariant();
}

QString TSValueTableRows::DisplayText(int ARow, int AColumn) const {
  if (AColumn < 0 || AColumn >= ColumnCount()) return {};
  return ValueTableDisplayText(FColumns[std::size_t(AColumn)], Value(ARow, AColumn));
}

Qt::Alignment TSValueTableRows::ColumnAlignment(int AColumn) const {
  if (AColumn < 0 || AColumn >= ColumnCount()) return Qt::AlignLeft;
  switch (FColumns[std::size_t(AColumn)].DataType) {
    case DT::dtDouble:
    case DT::dtInteger:
    case DT::dtSmallint: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

bool TSValueTableRows::SetValue(int ARow, int AColumn, const QVariant& AValue) {
  // Row accepts stored and pending rows alike, and the indexing below relies on this check.
  if (AColumn < 0 || AColumn >= ColumnCount() || !Row(ARow)) return false;
  TSRow& row = FInserting && ARow == int(FRows.size()) ? FPending : FRows[std::size_t(ARow)];
  // A null is set directly, because the converter never yields one. In the pending row such a
  // field keeps Post from storing it.
  if (AValue.isNull()) {
    row[std::size_t(AColumn)] = QVariant();
    return true;
  }
  QVariant value;
  TSValueTextError error;
  // Even a value that arrives typed is converted from its text, so the type stored depends on the
  // column alone.
  if (!ConvertValueTableText(FColumns[std::size_t(AColumn)], AValue.toString(), value, error)) {
    ShowEventMessage(error.MessageId, error.Args, false);
    return false;
  }
  row[std::size_t(AColumn)] = value;
  return true;
}

bool TSValueTableRows::PastedValue(const TSValueTableColumn& AColumn, const QString& APiece, QVariant& AValue) const {
  AValue = QVariant();
  if (APiece == DBGridNullText) return true;
  if (APiece.isEmpty() && !IsTextDataType(AColumn.DataType)) return true;
  // The reason is dropped here, as a paste reports only how many lines failed.
  TSValueTextError error;
  return ConvertValueTableText(AColumn, APiece, AValue, error);
}

int TSValueTableRows::InsertFromText(const QString& AText) {
  // Settling the pending row first puts it ahead of the pasted rows if it is posted, and keeps the
  // index after the last row from shifting under it.
  CheckData();
  if (FColumns.empty()) return 0;
  QStringList lines = AText.split(u'\n');
  // The line break after the last line opens no line of its own.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  int failed = 0;
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    // A blank line holds no item.
    if (line.isEmpty()) continue;
    const QStringList pieces = line.split(u'\t');
    TSRow row(FColumns.size());
    bool valid = true;
    // The loop follows the columns, so surplus pieces are ignored. It stops at the first bad
    // piece, since the line is then skipped as a whole. With a text and an integer column, the
    // pieces A and 1 add a row, while B and x raise the failed count by one.
    for (std::size_t k = 0; k < FColumns.size() && valid; ++k) {
      const QString piece = k < std::size_t(pieces.size()) ? pieces[qsizetype(k)] : QString();
      valid = PastedValue(FColumns[k], piece, row[k]);
    }
    if (valid)
      FRows.push_back(std::move(row));
    else
      ++failed;
  }
  return failed;
}

void TSValueTableRows::LoadDataRecords(const TSDataTable& ADataTable) {
  Clear();
  const std::vector<DT>& types = ADataTable.DataTypes();
  for (const TSDataRecord* record : ADataTable.DataRecords()) {
    TSRow row(FColumns.size());
    // The table's types choose the getters, as these must match what the record's buffers hold.
    // Columns beyond the table's types stay null.
    for (std::size_t j = 0; j < FColumns.size() && j < types.size(); ++j) {
      const int buffer = int(j);
      if (record->IsNull(buffer)) continue;
      switch (types[j]) {
        case DT::dtBoolean: row[j] = record->GetBoolean(buffer); break;
        // A date is widened to double, and a small integer to qint32 further down, so that loaded
        // values have the same types as converted ones.
        case DT::dtDate: row[j] = double(record->GetDate(buffer)); break;
        case DT::dtDateTime:
        case DT::dtDouble: row[j] = record->GetDouble(buffer); break;
        case DT::dtInteger: row[j] = record->GetInteger(buffer); break;
        case DT::dtSmallint: row[j] = qint32(record->GetSmallInt(buffer)); break;
        default: row[j] = record->GetText(types[j], buffer); break;
      }
    }
    FRows.push_back(std::move(row));
  }
}

// The pending row is not written, so a caller that wants it included must call Post or CheckData
// first.
void TSValueTableRows::SaveDataRecords(TSDataTable& ADataTable) const {
  ADataTable.DataRecords().Clear();
  std::vector<DT> types = ADataTable.DataTypes();
  // The table's own types are used when their number fits. Otherwise, as for a table that has no
  // types yet, the columns supply them.
  if (types.size() != FColumns.size()) {
    types.clear();
    for (const TSValueTableColumn& column : FColumns) types.push_back(column.DataType);
  }
  for (const TSRow& row : FRows) {
    auto record = std::make_unique<TSDataRecord>(true);
    for (std::size_t j = 0; j < types.size(); ++j) {
      // A row shorter than the type list counts as null at the end. A null is still added to the
      // record, so that buffer numbers keep matching column positions.
      const QVariant& value = j < row.size() ? row[j] : QVariant();
      const bool isNull = value.isNull();
      switch (types[j]) {
        case DT::dtBoolean: record->AddBoolean(value.toBool(), isNull); break;
        case DT::dtDate: record->AddDate(qint32(std::trunc(value.toDouble())), isNull); break;
        case DT::dtDateTime: record->AddDateTime(value.toDouble(), isNull); break;
        case DT::dtDouble: record->AddDouble(value.toDouble(), isNull); break;
        case DT::dtInteger: record->AddInteger(value.toInt(), isNull); break;
        case DT::dtSmallint: record->AddSmallInt(qint16(value.toInt()), isNull); break;
        default: record->AddString(value.toString(), types[j], isNull); break;
      }
    }
    // The unique_ptr guards the record only while it is being filled; from here on it no longer
    // owns it.
    ADataTable.DataRecords().Add(record.release());
  }
  // Duplicates are removed once all records are complete, so the table can end up with fewer
  // records than there are rows here.
  ADataTable.RemoveDuplicates();
}
