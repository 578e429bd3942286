// Splitting text tag files into records and fields, and reading the fields.
#include "foundation/ansitagfile.h"

#include <QtEndian>

#include "foundation/ansi.h"

// Cuts the record after the current end-of-line address into fields and reads single fields on
// request. Next scans the image byte by byte and keeps only an address and size per field; the
// getters reach those bytes through Field, which returns a view into the image, and pass it on to
// be decoded or copied. The subclass supplies the separator, the block marker and the test for a
// record's end. The getters answer for the record of the latest Next, which drops the earlier
// spans first.
void TSAnsiTagFile::Next() {
  FFields.clear();
  if (AdvanceEOF()) return;
  const QByteArray& image = Image();
  const auto* data = reinterpret_cast<const unsigned char*>(image.constData());
  const qint64 last = image.size() - 1;
  const qint64 start = FDataStream->EndOfLineAddress() + 1;
  qint64 fieldStart = start;
  qint64 p = start;
  auto closeField = [&](qint64 AEnd) {
    if (FFields.size() >= size_t(TagFileFieldCount)) {
      // As with the other errors here, the end-of-line address moves to the last byte before the
      // throw, so that the next start lies past the image and not inside the damaged record.
      FDataStream->SetEndOfLineAddress(last);
      throw TSReadError("too many fields in a record");
    }
    FFields.push_back({fieldStart, std::max<qint64>(0, AEnd - fieldStart)});
  };
  for (;;) {
    if (p > last) {
      closeField(p);
      FDataStream->SetEndOfLineAddress(last);
      break;
    }
    const unsigned char b = data[p];
    if (b == static_cast<unsigned char>(FieldSeparator())) {
      closeField(p);
      fieldStart = ++p;
    } else if (b == static_cast<unsigned char>(BlockMarker())) {
      // A block: 4 bytes of length, then that many bytes of any value. Its length must
      // lie within the image.
      if (last - p < 4) {
        FDataStream->SetEndOfLineAddress(last);
        throw TSReadError("damaged record");
      }
      const quint32 length = qFromLittleEndian<quint32>(data + p + 1);
      if (qint64(length) > last - (p + 4)) {
        FDataStream->SetEndOfLineAddress(last);
        throw TSReadError("damaged record");
      }
      // For a marker at 10 with length 3, bytes 11 to 14 hold the length, the field is 15 to 17
      // and the scan resumes at 18, so separators inside the block are skipped.
      fieldStart = p + 5;
      p = fieldStart + length;
    } else if (IsRecordEnd(data, p, start)) {
      closeField(p);
      FDataStream->SetEndOfLineAddress(p);
      break;
    } else {
      ++p;
    }
  }
  FFieldCount = static_cast<int>(FFields.size());
}

QByteArrayView TSAnsiTagFile::Field(int AIndex, bool* AIsNull) const {
  // An index past the last field reads as null, so a record with fewer fields than expected raises
  // no error.
  const bool isNull = AIndex < 0 || AIndex >= int(FFields.size()) || FFields[AIndex].Size == 0;
  if (AIsNull) *AIsNull = isNull;
  if (isNull) return {};
  return QByteArrayView(Image().constData() + FFields[AIndex].Address, FFields[AIndex].Size);
}

bool TSAnsiTagFile::IsNull(int AIndex) const {
  bool isNull;
  Field(AIndex, &isNull);
  return isNull;
}

qint32 TSAnsiTagFile::GetInteger(int AIndex, bool* AIsNull) const { return Decode700Integer(Field(AIndex, AIsNull)); }
double TSAnsiTagFile::GetDouble(int AIndex, bool* AIsNull) const { return Decode700Double(Field(AIndex, AIsNull)); }

TDateTime TSAnsiTagFile::GetDateTime(int AIndex, bool* AIsNull) const {
  bool isNull;
  const QByteArrayView f = Field(AIndex, &isNull);
  if (AIsNull) *AIsNull = isNull;
  return isNull ? NullDateTime : Decode700DateTime(f);
}

// Only the single character 1 is true; null and any other text give false.
bool TSAnsiTagFile::GetBoolean(int AIndex, bool* AIsNull) const { return Field(AIndex, AIsNull) == "1"; }

QString TSAnsiTagFile::GetAnsiString(int AIndex, bool* AIsNull) const {
  const QByteArrayView f = Field(AIndex, AIsNull);
  // A single byte 0 is how these formats tell the empty string from null.
  if (f.size() == 1 && f[0] == 0) return QString();
  return DecodeAnsi(f);
}

QString TSAnsiTagFile::GetString(int AIndex, bool* AIsNull) const { return GetAnsiString(AIndex, AIsNull); }
QString TSAnsiTagFile::GetShortString(int AIndex, bool* AIsNull) const { return GetAnsiString(AIndex, AIsNull).left(255); }
QString TSAnsiTagFile::GetLongString(int AIndex) const { return DecodeAnsi(Field(AIndex, nullptr)); }
QByteArray TSAnsiTagFile::GetStream(int AIndex) const { return Field(AIndex, nullptr).toByteArray(); }
