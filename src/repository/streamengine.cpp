// The stream engines and the data types tag.
#include "repository/streamengine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/ansi.h"
#include "foundation/datastream.h"

using namespace Qt::StringLiterals;

namespace {

// A double of outside bytes as an integer of type T: truncated, NaN as 0, values beyond
// the type's range held at its ends (a plain cast would be undefined there).
template <typename T>
T TruncatedStreamNumber(double AValue) {
  // Tested first, because every comparison with NaN is false and it would otherwise reach the
  // cast.
  if (std::isnan(AValue)) return 0;
  // The ends are compared as doubles before the cast. For qint16, 40000.7 gives 32767, -40000
  // gives -32768 and -3.9 gives -3.
  if (AValue <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (AValue >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(AValue);
}

// The single byte 0 stands for an empty text in the text formats.
QByteArrayView WithoutZeroByte(QByteArrayView AText) {
  return AText.size() == 1 && AText[0] == '\0' ? QByteArrayView() : AText;
}

}  // namespace

QString FormatDataTypesTag(const QList<TSDataType>& ADataTypes) {
  QString tag;
  tag.reserve(ADataTypes.size() * 2);
  // Two digits per column, without separators: ordinals 1 and 12 give "0112". ParseDataTypesTag
  // relies on this fixed width, so an ordinal must stay below 100.
  for (TSDataType type : ADataTypes) tag += QString::number(Ord(type)).rightJustified(2, u'0');
  return tag;
}

bool ParseDataTypesTag(const QString& ATag, int AColumnCount, QList<TSDataType>& ADataTypes) {
  if (ATag.size() != qsizetype(AColumnCount) * 2) return false;
  // Collected apart, so that a tag refused halfway leaves ADataTypes untouched; LinkDataStream
  // goes on with the old types when the tag's length does not fit.
  QList<TSDataType> types;
  types.reserve(AColumnCount);
  for (int i = 0; i < AColumnCount; ++i) {
    const QChar high = ATag[2 * i], low = ATag[2 * i + 1];
    // isDigit also accepts the digits of other scripts, which lie above '9' and would spoil the
    // subtraction below.
    if (!high.isDigit() || !low.isDigit() || high.unicode() > u'9' || low.unicode() > u'9') return false;
    const int ordinal = (high.unicode() - u'0') * 10 + (low.unicode() - u'0');
    // Two valid digits can still name no data type, and the cast must not make such a value.
    if (!IsEnumValue<TSDataType>(ordinal)) return false;
    types << TSDataType(ordinal);
  }
  ADataTypes = types;
  return true;
}

std::unique_ptr<TSStreamEngine> CreatePackageStreamEngine(TSDatabase* ADatabase, qint32 AFileFormatVersion) {
  // The lower bound belongs to the newer format: 5999999 is read by the 400 engine, 6000000 by the
  // 600 engine, and 7000000 or more by the 700 engine.
  if (AFileFormatVersion < 6000000) return std::make_unique<TSStreamEngine400>(ADatabase);
  if (AFileFormatVersion < 7000000) return std::make_unique<TSStreamEngine600>(ADatabase);
  return std::make_unique<TSStreamEngine700>(ADatabase);
}

// ---- the base ----------------------------------------------------------------------

void TSStreamEngine::CloseSelect() {
  // The rows are read once: their memory goes with the select.
  if (DataStream) DataStream->SetBytes({});
  TSDatabaseEngine::CloseSelect();
}

bool TSStreamEngine::RunSelect(const QString&) {
  // No SQL is run and the text is ignored: the rows are those already in the linked stream, so
  // only its size decides whether there is anything to read.
  Eof = !DataStream || DataStream->Size() == 0;
  return true;
}

bool TSStreamEngine::LinkDataStream(TSDataStream* ADataStream, const QString& ADataTypesTag) {
  // Only the pointer is kept, and NextRecord, the getters and CloseSelect go on using it, so the
  // stream must outlive its use here.
  DataStream = ADataStream;
  ErrorMessage.clear();
  // No stream or no bytes is a result without rows, not an error.
  if (!DataStream || DataStream->Size() == 0) {
    CloseSelect();
    return true;
  }
  try {
    DataStream->BeginOfFile(0);
    // Must come before the tag check and PrepareFieldBuffers: both depend on FieldCount, and the
    // 700 engine also fills DataTypes here, which is what makes the tag count at all.
    ReadFieldCount();
    // The text formats size no types of their own, so the tag never fits them. A tag of
    // another length is none for these rows; one of their length that names no types is
    // damage: the columns' types are unknown, so no row is read with the wrong ones.
    if (!DataTypes.isEmpty() && !ParseDataTypesTag(ADataTypesTag, FieldCount, DataTypes) &&
        ADataTypesTag.size() == qsizetype(FieldCount) * 2)
      throw TSReadError("data types tag not readable");
    PrepareFieldBuffers();
    // Cleared before the first record is read, so that what NextRecord finds out about the end of
    // the rows stands.
    Eof = false;
    NextRecord();
    return true;
  } catch (const TSReadError& e) {
    // Only linking turns a read error into ErrorMessage and false. When a later NextRecord throws,
    // the error goes to its caller.
    CloseSelect();
    ErrorMessage = QString::fromStdString(e.what());
    return false;
  }
}

// ---- formats 400 and 600 ----------------------------------------------------------------

void TSAnsiStreamEngine::PrepareFieldBuffers() {
  FFieldBuffers.assign(std::size_t(FieldCount), QByteArrayView());
  // Columns start as null and stay so until a record supplies them.
  FIsNulls.assign(std::size_t(FieldCount), 1);
  FNextRecordAt = 0;
}

void TSAnsiStreamEngine::ReadFieldCount() {
  const QByteArrayView bytes(DataStream->Bytes());
  const char separator = FieldSeparator();
  // The first record alone sets the column count, one more than its separators: two separators
  // make three columns.
  int count = 1;
  for (qsizetype at = 0; at < bytes.size() && !IsEndOfRecord(bytes, at); ++at) {
    if (bytes[at] != separator) continue;
    // Checked while counting, so an overlong record is refused before any buffers are sized by it.
    if (++count > MaxStreamColumnCount) throw TSReadError("too many columns");
  }
  DataStream->SetFieldCount(count);
  FieldCount = count;
}

void TSAnsiStreamEngine::NextRecord() {
  const QByteArrayView bytes(DataStream ? QByteArrayView(DataStream->Bytes()) : QByteArrayView());
  // A last record without an end mark leaves FNextRecordAt one past the size, hence the comparison
  // with >=. With an end mark it equals the size, and no extra empty record follows.
  if (FNextRecordAt >= bytes.size()) {
    CloseSelect();
    return;
  }
  // Cut the record at its separators first: its fields replace the last columns.
  const char separator = FieldSeparator();
  // The fields are views into the stream's bytes, not copies; they hold only until CloseSelect
  // drops those bytes.
  std::vector<QByteArrayView> fields;
  qsizetype start = FNextRecordAt, at = FNextRecordAt;
  for (; at < bytes.size() && !IsEndOfRecord(bytes, at); ++at) {
    if (bytes[at] != separator) continue;
    fields.push_back(bytes.sliced(start, at - start));
    start = at + 1;
  }
  // The last field has no separator after it. A record without separators is thus one field,
  // possibly empty.
  fields.push_back(bytes.sliced(start, at - start));
  FNextRecordAt = at + 1;
  // Checked before the subtraction below, which is unsigned and would wrap around.
  if (fields.size() > FFieldBuffers.size()) {
    CloseSelect();
    throw TSReadError("too many fields in a record");
  }
  // A shorter record leaves the leading columns with the previous record's values. With 5 columns
  // and 2 fields, first is 3: columns 3 and 4 are replaced, 0 to 2 stay. The first record fills
  // them all, since the column count was taken from it.
  const std::size_t first = FFieldBuffers.size() - fields.size();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FFieldBuffers[first + i] = fields[i];
    // No bytes at all means null. A field holding the single byte 0 is not null and reads as an
    // empty text.
    FIsNulls[first + i] = fields[i].isEmpty();
  }
  Eof = false;
}

QByteArrayView TSAnsiStreamEngine::Text(int AIndex, bool& AIsNull) const {
  // The bounds are tested before FIsNulls is indexed, so an index outside the columns answers
  // null, as does any column after the last record.
  AIsNull = AIndex < 0 || std::size_t(AIndex) >= FIsNulls.size() || Eof || FIsNulls[std::size_t(AIndex)];
  return AIsNull ? QByteArrayView() : FFieldBuffers[std::size_t(AIndex)];
}

bool TSAnsiStreamEngine::IsNull(int AIndex) {
  bool isNull;
  Text(AIndex, isNull);
  return isNull;
}

QString TSAnsiStreamEngine::GetAnsiString(int AIndex, bool& AIsNull) {
  // Text settles the null flag before the zero byte is taken away, so an empty text stays distinct
  // from null.
  return DecodeAnsi(WithoutZeroByte(Text(AIndex, AIsNull)));
}

QString TSAnsiStreamEngine::GetShortString(int AIndex, bool& AIsNull) {
  const QByteArrayView text = WithoutZeroByte(Text(AIndex, AIsNull));
  // The limit of 255 counts bytes before decoding, not characters.
  return DecodeAnsi(text.first(std::min<qsizetype>(255, text.size())));
}

bool TSAnsiStreamEngine::GetBoolean(int AIndex, bool& AIsNull) {
  const QByteArrayView text = Text(AIndex, AIsNull);
  return !AIsNull && Decode700Boolean(text);
}

quint8 TSAnsiStreamEngine::GetByte(int AIndex, bool& AIsNull) {
  const QByteArrayView text = Text(AIndex, AIsNull);
  // The raw byte is the value, not a number written in digits: the character '1' gives 49.
  return text.isEmpty() ? 0 : quint8(text[0]);
}

TDateTime TSAnsiStreamEngine::GetDate(int AIndex, bool& AIsNull) {
  const QByteArrayView text = Text(AIndex, AIsNull);
  // A date is decoded as a whole number and answers 0 for null, whereas GetDateTime answers
  // NullDateTime.
  return AIsNull ? 0 : Decode700Integer(text.first(std::min<qsizetype>(255, text.size())));
}

TDateTime TSAnsiStreamEngine::GetDateTime(int AIndex, bool& AIsNull) {
  const QByteArrayView text = Text(AIndex, AIsNull);
  return AIsNull ? NullDateTime : Decode700DateTime(text);
}

double TSAnsiStreamEngine::GetDouble(int AIndex, bool& AIsNull, bool) {
  const QByteArrayView text = Text(AIndex, AIsNull);
  return AIsNull ? 0 : Decode700Double(text);
}

qint32 TSAnsiStreamEngine::GetInteger(int AIndex, bool& AIsNull) {
  const QByteArrayView text = Text(AIndex, AIsNull);
  // Decoded as a double first, so fractions and values too large for the type are accepted: 2.9
  // gives 2, and 3e9 gives 2147483647.
  return AIsNull ? 0 : TruncatedStreamNumber<qint32>(Decode700Double(text));
}

qint16 TSAnsiStreamEngine::GetSmallint(int AIndex, bool& AIsNull) {
  const QByteArrayView text = Text(AIndex, AIsNull);
  return AIsNull ? 0 : TruncatedStreamNumber<qint16>(Decode700Double(text));
}

// ---- the result row stream -------------------------------------------------------------

void TSStreamEngine700::ReadFieldCount() {
  const int count = DataStream->SetFieldCount(-1);
  if (count > MaxStreamColumnCount) throw TSReadError("too many columns");
  FieldCount = count;
  // Every column counts as text until the data types tag says otherwise. A tag whose length does
  // not fit the columns leaves it so.
  DataTypes = QList<TSDataType>(count, TSDataType::dtVarChar);
}

void TSStreamEngine700::NextRecord() {
  if (!DataStream) {
    CloseSelect();
    return;
  }
  int count = -1;
  try {
    count = DataStream->NextRecord();
  } catch (const TSReadError&) {
    // The select is closed before the error goes on, so no getter can read from the record that
    // failed.
    CloseSelect();
    throw;
  }
  // A negative count marks the end of the rows; zero or more means a record is there to read.
  if (count < 0) CloseSelect();
  else Eof = false;
}

bool TSStreamEngine700::IsNull(int AIndex) { return !DataStream || Eof || DataStream->IsNull(AIndex); }

// Every getter: a null (or a closed select) answers the type's empty value.
#define TS_STREAM_GETTER(Type, Name, Read, Empty)              \
  Type TSStreamEngine700::Name(int AIndex, bool& AIsNull) {    \
    if (!DataStream || Eof) {                                  \
      AIsNull = true;                                          \
      return Empty;                                            \
    }                                                          \
    return Read;                                               \
  }

// Read is pasted into the getter's body, so AIndex and AIsNull here are that getter's parameters.
// While a row is open, the null flag is left to the stream's own read call.
TS_STREAM_GETTER(QString, GetAnsiString, DataStream->ReadAnsiString(AIndex, &AIsNull), QString())
TS_STREAM_GETTER(bool, GetBoolean, DataStream->ReadBoolean(AIndex, &AIsNull), false)
TS_STREAM_GETTER(quint8, GetByte, DataStream->ReadByte(AIndex, &AIsNull), 0)
TS_STREAM_GETTER(TDateTime, GetDate, TDateTime(DataStream->ReadDate(AIndex, &AIsNull)), 0)
TS_STREAM_GETTER(TDateTime, GetDateTime, DataStream->ReadDateTime(AIndex, &AIsNull), NullDateTime)
TS_STREAM_GETTER(qint32, GetInteger, DataStream->ReadInteger(AIndex, &AIsNull), 0)
TS_STREAM_GETTER(QString, GetShortString, DataStream->ReadShortString(AIndex, &AIsNull), QString())
TS_STREAM_GETTER(qint16, GetSmallint, DataStream->ReadSmallint(AIndex, &AIsNull), 0)
TS_STREAM_GETTER(QString, GetString, DataStream->ReadString(AIndex, &AIsNull), QString())

#undef TS_STREAM_GETTER

double TSStreamEngine700::GetDouble(int AIndex, bool& AIsNull, bool) {
  // Written out rather than made by the macro, whose signature has no place for the third
  // parameter.
  if (!DataStream || Eof) {
    AIsNull = true;
    return 0;
  }
  return DataStream->ReadDouble(AIndex, &AIsNull);
}
