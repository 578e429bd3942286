/*
 * Writes a compound file holding a single stream, front to back and without seeking. All sector
 * counts are worked out first, since the header, written before the rest, must already name the
 * places of the FAT, the DIFAT and the directory. The caller's callback then supplies the stream's
 * bytes, and padding and the tables follow in the order the layout fixed. Any failed write, or a
 * stream of another length than announced, ends the work with false and leaves a partial file for
 * the caller to discard.
 */
#include "export/compoundfile.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 CfbSectorSize = 512;
constexpr quint32 CfbFreeSect = 0xFFFFFFFF;
constexpr quint32 CfbEndOfChain = 0xFFFFFFFE;
constexpr quint32 CfbFatSect = 0xFFFFFFFD;
constexpr quint32 CfbDifSect = 0xFFFFFFFC;
constexpr quint32 CfbNoStream = 0xFFFFFFFF;
// One FAT sector has 128 entries of four bytes and so maps 64 KB of the file.
constexpr int CfbEntriesPerSector = int(CfbSectorSize / 4);
// The header's list starts at 0x4C and fills the sector: (512 - 76) / 4 = 109.
constexpr int CfbHeaderDifat = 109;

// Overwrites bytes in place without checking the range, so the array must already be large enough.
void PutCfb32(QByteArray& ABytes, int AOffset, quint32 AValue) {
  qToLittleEndian<quint32>(AValue, ABytes.data() + AOffset);
}
void PutCfb16(QByteArray& ABytes, int AOffset, quint16 AValue) {
  qToLittleEndian<quint16>(AValue, ABytes.data() + AOffset);
}

// One 128-byte directory entry; an empty name gives an unused entry.
QByteArray CfbDirectoryEntry(const QString& AName, quint8 AType, quint32 AChild, quint32 AStart, quint64 ASize) {
  QByteArray entry(128, '\0');
  // Neither sibling is set: the tree is just the root with one child.
  PutCfb32(entry, 0x44, CfbNoStream);
  PutCfb32(entry, 0x48, CfbNoStream);
  PutCfb32(entry, 0x4C, AChild);
  if (AName.isEmpty()) return entry;
  Q_ASSERT(AName.size() < 32);  // the name field holds 31 characters and the terminator
  for (int i = 0; i < AName.size(); ++i) PutCfb16(entry, i * 2, AName.at(i).unicode());
  // The name's length in bytes with its terminator: "Workbook" gives (8 + 1) × 2 = 18.
  PutCfb16(entry, 0x40, quint16((AName.size() + 1) * 2));
  entry[0x42] = char(AType);
  entry[0x43] = 1;  // black: a tree this small needs no balancing
  PutCfb32(entry, 0x74, AStart);
  qToLittleEndian<quint64>(ASize, entry.data() + 0x78);
  return entry;
}

}  // namespace

bool WriteCompoundFile(QIODevice& ADevice, const QString& AStreamName, qint64 AStreamSize,
                       const std::function<bool(QIODevice&)>& AWriteStream) {
  // A stream below the cutoff would have to live in the mini stream, which is not written here. A
  // short one is therefore recorded at the cutoff's size and filled with zeros.
  const qint64 paddedSize = std::max(AStreamSize, CompoundMiniStreamCutoff);
  const quint32 streamSectors = quint32((paddedSize + CfbSectorSize - 1) / CfbSectorSize);
  // The FAT must map itself and the DIFAT sectors too: grow both until they fit.
  quint32 fatSectors = 1;
  quint32 difatSectors = 0;
  // The extra 1 is the directory sector. With 127 stream sectors the first total is 129, which
  // needs two FAT sectors; the next total of 130 still needs two, and the loop ends.
  for (;;) {
    const quint32 total = streamSectors + fatSectors + difatSectors + 1;
    const quint32 neededFat = (total + CfbEntriesPerSector - 1) / CfbEntriesPerSector;
    // Rounded up over 127 entries: 110 FAT sectors need one DIFAT sector, and so do 236, while 237
    // need two.
    const quint32 neededDifat =
        neededFat > CfbHeaderDifat ? (neededFat - CfbHeaderDifat + CfbEntriesPerSector - 2) / (CfbEntriesPerSector - 1) : 0;
    if (neededFat == fatSectors && neededDifat == difatSectors) break;
    fatSectors = neededFat;
    difatSectors = neededDifat;
  }
  // Layout: the stream from sector 0, then the FAT, the DIFAT and the directory.
  const quint32 firstFat = streamSectors;
  const quint32 firstDifat = firstFat + fatSectors;
  const quint32 directorySector = firstDifat + difatSectors;

  QByteArray header(int(CfbSectorSize), '\0');
  static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(header.data(), signature, sizeof signature);
  PutCfb16(header, 0x18, 0x003E);
  PutCfb16(header, 0x1A, 0x0003);
  PutCfb16(header, 0x1C, 0xFFFE);
  PutCfb16(header, 0x1E, 9);
  PutCfb16(header, 0x20, 6);
  PutCfb32(header, 0x2C, fatSectors);
  PutCfb32(header, 0x30, directorySector);
  PutCfb32(header, 0x38, quint32(CompoundMiniStreamCutoff));
  PutCfb32(header, 0x3C, CfbEndOfChain);
  PutCfb32(header, 0x40, 0);
  PutCfb32(header, 0x44, difatSectors ? firstDifat : CfbEndOfChain);
  PutCfb32(header, 0x48, difatSectors);
  for (int i = 0; i < CfbHeaderDifat; ++i)
    PutCfb32(header, 0x4C + i * 4, quint32(i) < fatSectors ? firstFat + quint32(i) : CfbFreeSect);
  if (ADevice.write(header) != header.size()) return false;

  const qint64 streamStart = ADevice.pos();
  if (!AWriteStream(ADevice)) return false;
  // The tables already count on the announced size, so a callback that wrote more or less would
  // shift the sectors after it.
  if (ADevice.pos() - streamStart != AStreamSize) return false;
  // Fills up the last sector, and the whole rest up to the cutoff for a short stream.
  const QByteArray padding(int(qint64(streamSectors) * CfbSectorSize - AStreamSize), '\0');
  if (ADevice.write(padding) != padding.size()) return false;

  // Filling with 0xFF marks the entries not set below as CfbFreeSect.
  QByteArray fat(int(fatSectors * CfbSectorSize), '\xFF');
  // The stream's sectors lie in sequence, so each entry names the next sector and the last one
  // ends the chain.
  for (quint32 i = 0; i < streamSectors; ++i) PutCfb32(fat, int(i * 4), i + 1 < streamSectors ? i + 1 : CfbEndOfChain);
  for (quint32 i = 0; i < fatSectors; ++i) PutCfb32(fat, int((firstFat + i) * 4), CfbFatSect);
  for (quint32 i = 0; i < difatSectors; ++i) PutCfb32(fat, int((firstDifat + i) * 4), CfbDifSect);
  PutCfb32(fat, int(directorySector * 4), CfbEndOfChain);
  if (ADevice.write(fat) != fat.size()) return false;

  // FAT sectors beyond the header's 109 are listed in DIFAT sectors of 127 entries and a link.
  QByteArray difat(int(difatSectors * CfbSectorSize), '\xFF');
  // FAT sector 109 goes to slot 0 of the first DIFAT sector, and 236 to slot 0 of the second,
  // since 127 / 127 = 1.
  for (quint32 i = CfbHeaderDifat; i < fatSectors; ++i) {
    const quint32 index = i - CfbHeaderDifat;
    const quint32 sector = index / (CfbEntriesPerSector - 1);
    PutCfb32(difat, int(sector * CfbSectorSize + (index % (CfbEntriesPerSector - 1)) * 4), firstFat + i);
  }
  // The last of the 128 slots links to the next DIFAT sector.
  for (quint32 sector = 0; sector < difatSectors; ++sector)
    PutCfb32(difat, int(sector * CfbSectorSize + (CfbEntriesPerSector - 1) * 4),
             sector + 1 < difatSectors ? firstDifat + sector + 1 : CfbEndOfChain);
  if (ADevice.write(difat) != difat.size()) return false;

  // Four entries of 128 bytes fill the one directory sector, hence the two unused ones. The root's
  // child 1 is the index of the stream's entry, so the order must stay.
  QByteArray directory;
  directory += CfbDirectoryEntry(QStringLiteral("Root Entry"), 5, 1, CfbEndOfChain, 0);
  directory += CfbDirectoryEntry(AStreamName, 2, CfbNoStream, 0, quint64(paddedSize));
  directory += CfbDirectoryEntry(QString(), 0, CfbNoStream, 0, 0);
  directory += CfbDirectoryEntry(QString(), 0, CfbNoStream, 0, 0);
  return ADevice.write(directory) == directory.size();
}
