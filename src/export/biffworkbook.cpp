/*
 * Builds a one-sheet BIFF8 workbook in two stages. While cells arrive, their finished records go
 * straight to a temporary file, and what must be written elsewhere in the stream (distinct
 * strings, formats, merges, widths, the used range) collects in memory. Commit then joins globals,
 * sheet head, copied cell records and sheet tail into one stream and hands it to the compound file
 * writer. Open must come first, since it creates both files and format 0. The write methods return
 * nothing: the first error stays in FError and makes Commit discard the target.
 */
#include "export/biffworkbook.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "export/compoundfile.h"

namespace {

// Record types of the records this writer makes.
enum : quint16 {
  BiffBOF = 0x0809,
  BiffEOF = 0x000A,
  BiffCodePage = 0x0042,
  BiffDateMode = 0x0022,
  BiffWindow1 = 0x003D,
  BiffFont = 0x0031,
  BiffFormat = 0x041E,
  BiffXF = 0x00E0,
  BiffStyle = 0x0293,
  BiffBoundSheet = 0x0085,
  BiffSST = 0x00FC,
  BiffContinue = 0x003C,
  BiffExtSST = 0x00FF,
  BiffDimensions = 0x0200,
  BiffColInfo = 0x007D,
  BiffLabelSST = 0x00FD,
  BiffNumber = 0x0203,
  BiffBlank = 0x0201,
  BiffWindow2 = 0x023E,
  BiffPane = 0x0041,
  BiffMergedCells = 0x00E5,
};

// The number of style formats every workbook starts with; the cell formats follow them.
constexpr int BiffStyleXFCount = 15;
// Custom number formats take the indexes from 164 up.
constexpr quint16 BiffFirstCustomFormat = 164;
constexpr int BiffMaxTextLength = 32767;
// A full record takes 2 + 1026 × 8 = 8210 data bytes, which stays within MaxRecordData.
constexpr int BiffMergesPerRecord = 1026;

// Collects little-endian fields whatever the host's byte order. The methods return the object
// itself, so a record's data can be built in one expression and taken from Bytes at its end.
class TSBiffBytes {
 public:
  QByteArray Bytes;
  TSBiffBytes& U8(quint8 AValue) {
    Bytes.append(char(AValue));
    return *this;
  }
  TSBiffBytes& U16(quint16 AValue) {
    char buffer[2];
    qToLittleEndian(AValue, buffer);
    Bytes.append(buffer, 2);
    return *this;
  }
  TSBiffBytes& U32(quint32 AValue) {
    char buffer[4];
    qToLittleEndian(AValue, buffer);
    Bytes.append(buffer, 4);
    return *this;
  }
  TSBiffBytes& F64(double AValue) {
    // The bits are copied into an integer because reading a double through an integer pointer is
    // undefined behaviour; the integer can then be put in little-endian order.
    quint64 bits;
    std::memcpy(&bits, &AValue, 8);
    char buffer[8];
    qToLittleEndian(bits, buffer);
    Bytes.append(buffer, 8);
    return *this;
  }
  // Characters as UTF-16, which every BIFF8 string may hold.
  TSBiffBytes& Chars(const QString& AText) {
    for (QChar c : AText) U16(c.unicode());
    return *this;
  }
};

// Adds a four-byte header, type and length, before the data. The length does not count the header,
// which is why SharedStrings adds 4 when it computes positions.
void AppendBiffRecord(QByteArray& AOut, quint16 AType, const QByteArray& AData) {
  Q_ASSERT(AData.size() <= TSBiffWorkbookWriter::MaxRecordData);  // callers split longer data
  TSBiffBytes header;
  header.U16(AType).U16(quint16(AData.size()));
  AOut += header.Bytes;
  AOut += AData;
}

// The two substreams start with the same data except for the type: GlobalsSubstream passes 0x0005
// and SheetHead 0x0010.
QByteArray BiffBOFData(quint16 ASubstreamType) {
  return TSBiffBytes().U16(0x0600).U16(ASubstreamType).U16(0x0DBB).U16(0x07CC).U32(0x000000C1).U32(0x00000006).Bytes;
}

// Cuts a text to the length a cell holds, never between the halves of a surrogate pair.
QString BiffCellText(const QString& AText) {
  if (AText.size() <= BiffMaxTextLength) return AText;
  int length = BiffMaxTextLength;
  // If the last unit kept, at index 32766, is the first half of a pair, the text is cut to 32766
  // units instead of 32767.
  if (AText.at(length - 1).isHighSurrogate()) --length;
  return AText.left(length);
}

}  // namespace

bool TSBiffWorkbookWriter::Open(const QString& ATargetPath, const QString& AWorksheetName, bool AWrapText) {
  FWorksheetName = AWorksheetName;
  // Format 0 exists from the start: General with the caller's wrapping. SheetHead relies on it, as
  // its columns refer to the first cell format.
  FFormats.assign(1, TSBiffFormat{QString(), AWrapText});
  if (!FTarget.Create(ATargetPath)) {
    FError = FTarget.CreateErrorText();
    return false;
  }
  if (!FCells.open()) {
    FError = FCells.errorString();
    return false;
  }
  return true;
}

// Returns the index of an equal format or appends a new one. Indexes stay valid because formats
// are not removed or reordered, and GlobalsSubstream writes them in this order: format 2 becomes
// XF 15 + 2 = 17.
int TSBiffWorkbookWriter::AddFormat(const QString& ANumberFormat, bool AWrapText) {
  for (size_t i = 0; i < FFormats.size(); ++i)
    if (FFormats[i].NumberFormat == ANumberFormat && FFormats[i].WrapText == AWrapText) return int(i);
  FFormats.push_back({ANumberFormat, AWrapText});
  return int(FFormats.size() - 1);
}

// Checks a position and also widens the used range that SheetHead writes, where -1 means no cell
// yet. The first row is taken from the first cell and not lowered later, so rows must come from
// the top down; columns may come in any order.
bool TSBiffWorkbookWriter::CellInRange(int ARow, int ACol) {
  if (ARow < 0 || ARow >= MaxRows() || ACol < 0 || ACol >= MaxColumns()) {
    if (FError.isEmpty()) FError = QStringLiteral("cell outside the worksheet");
    return false;
  }
  if (FFirstRow < 0) FFirstRow = ARow;
  FLastRow = std::max(FLastRow, ARow);
  FFirstCol = FFirstCol < 0 ? ACol : std::min(FFirstCol, ACol);
  FLastCol = std::max(FLastCol, ACol);
  return true;
}

// Writes the part the cell records share, row, column and XF index, followed by the tail for the
// type. A cell outside the sheet is dropped, but the error it leaves makes Commit fail.
void TSBiffWorkbookWriter::WriteCell(quint16 AType, int ARow, int ACol, int AFormat, const QByteArray& ATail) {
  if (!CellInRange(ARow, ACol)) return;
  QByteArray record;
  TSBiffBytes data;
  data.U16(quint16(ARow)).U16(quint16(ACol)).U16(quint16(BiffStyleXFCount + AFormat));
  data.Bytes += ATail;
  AppendBiffRecord(record, AType, data.Bytes);
  // An earlier error is kept, since later ones are often just its consequences.
  if (FCells.write(record) != record.size() && FError.isEmpty()) FError = FCells.errorString();
}

void TSBiffWorkbookWriter::WriteNumber(int ARow, int ACol, double AValue, int AFormat) {
  WriteCell(BiffNumber, ARow, ACol, AFormat, TSBiffBytes().F64(AValue).Bytes);
}

void TSBiffWorkbookWriter::WriteText(int ARow, int ACol, const QString& AText, int AFormat) {
  // The cut comes before the lookup, so texts that differ only beyond the limit share one string.
  const QString text = BiffCellText(AText);
  auto found = FStringIndex.constFind(text);
  if (found == FStringIndex.cend()) {
    // The size before the append is the new string's index, so the insert must come first. Writing
    // "a", "b", "a" gives indexes 0, 1, 0 with FStringCount 3 and two strings in the table.
    found = FStringIndex.insert(text, quint32(FStrings.size()));
    FStrings.append(text);
  }
  ++FStringCount;
  WriteCell(BiffLabelSST, ARow, ACol, AFormat, TSBiffBytes().U32(*found).Bytes);
}

void TSBiffWorkbookWriter::WriteBlank(int ARow, int ACol, int AFormat) { WriteCell(BiffBlank, ARow, ACol, AFormat, {}); }

void TSBiffWorkbookWriter::MergeColumns(int ARow, int AFirstCol, int ALastCol) {
  // A range of one column or less is ignored without an error. Both ends pass through CellInRange,
  // so a merge widens the used range even where no cell was written.
  if (AFirstCol >= ALastCol || !CellInRange(ARow, AFirstCol) || !CellInRange(ARow, ALastCol)) return;
  FMerges.push_back({quint16(ARow), quint16(ARow), quint16(AFirstCol), quint16(ALastCol)});
}

void TSBiffWorkbookWriter::SetColumnWidth(int ACol, double AWidth) {
  if (ACol < 0 || ACol >= MaxColumns()) return;
  // Columns skipped over get -1, which SheetHead takes as no width given. Unlike a cell, a column
  // out of range is ignored and leaves no error.
  if (FWidths.size() <= size_t(ACol)) FWidths.resize(size_t(ACol) + 1, -1);
  FWidths[size_t(ACol)] = AWidth;
}

void TSBiffWorkbookWriter::FreezePanes(int ARow, int ACol) {
  FFreezeRow = std::clamp(ARow, 0, MaxRows() - 1);
  FFreezeCol = std::clamp(ACol, 0, MaxColumns() - 1);
}

// The shared strings: each string's header (length and flags) stays in one record, while
// its characters may continue in the next record after a repeated flags byte. The table
// of every eighth string's position (EXTSST) follows.
QByteArray TSBiffWorkbookWriter::SharedStrings(qint64 AStreamOffset) const {
  std::vector<QByteArray> records;
  struct TSBucketStart {
    size_t Record;
    int Offset;
  };
  std::vector<TSBucketStart> buckets;
  // Eight strings per bucket up to 1023 strings, then more, so that there are at most 128 buckets
  // and EXTSST fits one record. With 10000 strings a bucket holds 10000 / 128 + 1 = 79, which
  // makes 127 buckets.
  const int perBucket = std::max(8, int(FStrings.size() / 128 + 1));
  // The first record begins with two counts: the cells that use a string, then the distinct
  // strings.
  QByteArray current = TSBiffBytes().U32(FStringCount).U32(quint32(FStrings.size())).Bytes;
  for (int i = 0; i < FStrings.size(); ++i) {
    const QString& text = FStrings.at(i);
    // A header and the first character, or the header of an empty string.
    const int needed = 3 + (text.isEmpty() ? 0 : 2);
    // At 8220 bytes a non-empty string needs 5 more, 8225 in all, and moves to a new record; an
    // empty one needs 3 and still fits.
    if (current.size() + needed > MaxRecordData) {
      records.push_back(current);
      current.clear();
    }
    // Must follow the possible change of record and precede the header, so that it marks the
    // string's first byte. records.size() is the index that the record being filled will get.
    if (i % perBucket == 0) buckets.push_back({records.size(), int(current.size())});
    current += TSBiffBytes().U16(quint16(text.size())).U8(0x01).Bytes;
    int done = 0;
    while (done < text.size()) {
      // Counted in whole characters, so none is split between records; an odd last byte stays
      // unused.
      const int room = (MaxRecordData - int(current.size())) / 2;
      if (room == 0) {
        records.push_back(current);
        // The repeated flags byte says that 16-bit characters follow. It leaves room for 4111
        // characters in a continuation record.
        current = QByteArray(1, '\x01');
        continue;
      }
      const int count = std::min(room, int(text.size()) - done);
      current += TSBiffBytes().Chars(text.mid(done, count)).Bytes;
      done += count;
    }
  }
  records.push_back(current);

  QByteArray out;
  std::vector<qint64> recordStarts;
  for (size_t i = 0; i < records.size(); ++i) {
    // The position of the record's header within the whole workbook stream, hence the offset
    // passed in.
    recordStarts.push_back(AStreamOffset + out.size());
    AppendBiffRecord(out, i == 0 ? BiffSST : BiffContinue, records[i]);
  }
  TSBiffBytes extsst;
  extsst.U16(quint16(perBucket));
  // A bucket gets its position in the stream and its position within the record, both counting the
  // record header. A bucket at data offset 8 of a record starting at 2000 gives 2012 and 12.
  for (const TSBucketStart& bucket : buckets)
    extsst.U32(quint32(recordStarts[bucket.Record] + 4 + bucket.Offset)).U16(quint16(4 + bucket.Offset)).U16(0);
  AppendBiffRecord(out, BiffExtSST, extsst.Bytes);
  return out;
}

QByteArray TSBiffWorkbookWriter::GlobalsSubstream(quint32 ASheetOffset) const {
  QByteArray out;
  AppendBiffRecord(out, BiffBOF, BiffBOFData(0x0005));
  AppendBiffRecord(out, BiffCodePage, TSBiffBytes().U16(1200).Bytes);
  AppendBiffRecord(out, BiffDateMode, TSBiffBytes().U16(0).Bytes);
  AppendBiffRecord(out, BiffWindow1,
                   TSBiffBytes().U16(0).U16(0).U16(0x4000).U16(0x2000).U16(0x0038).U16(0).U16(0).U16(1).U16(600).Bytes);
  // Four fonts, since index 4 is never used and format records count from there.
  const QString fontName = QStringLiteral("Arial");
  for (int i = 0; i < 4; ++i)
    AppendBiffRecord(out, BiffFont,
                     TSBiffBytes()
                         .U16(200)
                         .U16(0)
                         .U16(0x7FFF)
                         .U16(400)
                         .U16(0)
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .U8(quint8(fontName.size()))
                         .U8(0x01)
                         .Chars(fontName)
                         .Bytes);
  // Runs parallel to FFormats: one number format index per entry, read again by position when the
  // cell formats are written.
  std::vector<quint16> formatIndexes;
  QHash<QString, quint16> customFormats;
  for (const TSBiffFormat& format : FFormats) {
    // Empty and "@" map to the built-in formats General (0) and Text (49), which need no FORMAT
    // record.
    if (format.NumberFormat.isEmpty()) {
      formatIndexes.push_back(0);
      continue;
    }
    if (format.NumberFormat == QLatin1String("@")) {
      formatIndexes.push_back(49);
      continue;
    }
    // Formats that differ only in wrapping share one FORMAT record. The first custom text gets
    // 164, the second 165.
    auto found = customFormats.constFind(format.NumberFormat);
    if (found == customFormats.cend()) {
      found = customFormats.insert(format.NumberFormat, quint16(BiffFirstCustomFormat + customFormats.size()));
      const QString text = format.NumberFormat.left(255);
      AppendBiffRecord(out, BiffFormat, TSBiffBytes().U16(*found).U16(quint16(text.size())).U8(0x01).Chars(text).Bytes);
    }
    formatIndexes.push_back(*found);
  }
  // Style formats, then one cell format per format of ours.
  const auto xf = [](quint16 AFormatIndex, bool AStyle, bool AWrap) {
    return TSBiffBytes()
        .U16(0)
        .U16(AFormatIndex)
        .U16(AStyle ? 0xFFF5 : 0x0001)
        .U8(quint8(0x20 | (AWrap ? 0x08 : 0)))
        .U8(0)
        .U8(0)
        .U8(AStyle ? 0x00 : 0xF8)
        .U32(0)
        .U32(0)
        .U16(0x20C0)
        .Bytes;
  };
  // The order matters: WriteCell adds BiffStyleXFCount to a format's index, so exactly that many
  // style formats must stand before the cell formats.
  for (int i = 0; i < BiffStyleXFCount; ++i) AppendBiffRecord(out, BiffXF, xf(0, true, false));
  for (size_t i = 0; i < FFormats.size(); ++i)
    AppendBiffRecord(out, BiffXF, xf(formatIndexes[i], false, FFormats[i].WrapText));
  AppendBiffRecord(out, BiffStyle, TSBiffBytes().U16(0x8000).U8(0).U8(0xFF).Bytes);
  AppendBiffRecord(out, BiffBoundSheet,
                   TSBiffBytes()
                       .U32(ASheetOffset)
                       .U8(0)
                       .U8(0)
                       .U8(quint8(FWorksheetName.size()))
                       .U8(0x01)
                       .Chars(FWorksheetName)
                       .Bytes);
  // The globals open the stream, so the bytes written so far are the table's offset in it.
  out += SharedStrings(out.size());
  AppendBiffRecord(out, BiffEOF, {});
  return out;
}

QByteArray TSBiffWorkbookWriter::SheetHead() const {
  QByteArray out;
  AppendBiffRecord(out, BiffBOF, BiffBOFData(0x0010));
  const bool empty = FFirstRow < 0;
  // The ends are one past the last cell: rows 0 to 9 are written as 0 and 10. A sheet without
  // cells gets zeros.
  AppendBiffRecord(out, BiffDimensions,
                   TSBiffBytes()
                       .U32(empty ? 0 : quint32(FFirstRow))
                       .U32(empty ? 0 : quint32(FLastRow + 1))
                       .U16(empty ? 0 : quint16(FFirstCol))
                       .U16(empty ? 0 : quint16(FLastCol + 1))
                       .U16(0)
                       .Bytes);
  for (size_t col = 0; col < FWidths.size(); ++col) {
    if (FWidths[col] < 0) continue;
    // Widths are stored in 1/256 of a character, so 10.5 becomes 2688. The limit of 255
    // characters, 65280, still fits 16 bits.
    const double units = std::clamp(std::round(FWidths[col] * 256), 0.0, 255.0 * 256);
    AppendBiffRecord(out, BiffColInfo,
                     TSBiffBytes()
                         .U16(quint16(col))
                         .U16(quint16(col))
                         .U16(quint16(units))
                         .U16(quint16(BiffStyleXFCount))
                         .U16(0x0002)  // width set by the writer, not the default
                         .U16(0)
                         .Bytes);
  }
  return out;
}

QByteArray TSBiffWorkbookWriter::SheetTail() const {
  QByteArray out;
  const bool frozen = FFreezeRow > 0 || FFreezeCol > 0;
  AppendBiffRecord(out, BiffWindow2,
                   TSBiffBytes()
                       .U16(quint16(0x06B6 | (frozen ? 0x0108 : 0)))
                       .U16(0)
                       .U16(0)
                       .U16(64)
                       .U16(0)
                       .U16(0)
                       .U16(0)
                       .U32(0)
                       .Bytes);
  if (frozen) {
    // The active pane is the bottom right one (0) when both directions are frozen, the bottom left
    // (2) for rows only and the top right (1) for columns only.
    const quint8 activePane = FFreezeRow > 0 && FFreezeCol > 0 ? 0 : (FFreezeRow > 0 ? 2 : 1);
    AppendBiffRecord(out, BiffPane,
                     TSBiffBytes()
                         .U16(quint16(FFreezeCol))
                         .U16(quint16(FFreezeRow))
                         .U16(quint16(FFreezeRow))
                         .U16(quint16(FFreezeCol))
                         .U8(activePane)
                         .U8(0)
                         .Bytes);
  }
  // Longer lists are split over several records: 2500 merges give 1026, 1026 and 448.
  for (size_t first = 0; first < FMerges.size(); first += BiffMergesPerRecord) {
    const size_t count = std::min(FMerges.size() - first, size_t(BiffMergesPerRecord));
    TSBiffBytes data;
    data.U16(quint16(count));
    for (size_t i = first; i < first + count; ++i)
      for (quint16 part : FMerges[i]) data.U16(part);
    AppendBiffRecord(out, BiffMergedCells, data.Bytes);
  }
  AppendBiffRecord(out, BiffEOF, {});
  return out;
}

// Errors from earlier calls surface here. The flush brings out a failed write of buffered cell
// records before anything goes to the target.
bool TSBiffWorkbookWriter::Commit() {
  if (!FError.isEmpty() || !FCells.flush()) {
    if (FError.isEmpty()) FError = FCells.errorString();
    FTarget.Discard();
    return false;
  }
  // The sheet's offset is known once the globals' size is: their size does not depend on it.
  const quint32 sheetOffset = quint32(GlobalsSubstream(0).size());
  const QByteArray globals = GlobalsSubstream(sheetOffset);
  const QByteArray head = SheetHead();
  const QByteArray tail = SheetTail();
  // Must be the exact number of bytes the callback writes, because WriteCompoundFile fails on any
  // difference.
  const qint64 size = globals.size() + head.size() + FCells.size() + tail.size();
  QFile& out = *FTarget.File();
  const bool written = WriteCompoundFile(out, QStringLiteral("Workbook"), size, [&](QIODevice& ADevice) {
    if (ADevice.write(globals) != globals.size() || ADevice.write(head) != head.size()) return false;
    // After the cell writes the temporary file stands at its end, so it is rewound before copying.
    // The copy goes in blocks, which keeps a large sheet out of memory.
    if (!FCells.seek(0)) return false;
    char buffer[65536];
    for (;;) {
      const qint64 count = FCells.read(buffer, sizeof buffer);
      // A negative count is a read error and 0 the end of the file; mixing them up would pass off
      // a shortened sheet as complete.
      if (count < 0) return false;
      if (count == 0) break;
      if (ADevice.write(buffer, count) != count) return false;
    }
    return ADevice.write(tail) == tail.size();
  });
  if (!written || !out.flush()) {
    FError = out.errorString();
    FTarget.Discard();
    return false;
  }
  return FTarget.Commit(FError);
}
