// The compound file holding one stream, read back by olefile: a short stream padded to the
// size that keeps it out of the mini stream, and one so large that the allocation table
// needs more sectors than the header lists.
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "export/compoundfile.h"

namespace {

// Checks WriteCompoundFile from both sides: what it writes is opened by a separate Python process
// with olefile, and what it must turn down is judged by its return value alone. Each case pairs
// the size handed to the writer with the length olefile should report. The two differ only below
// 4096 bytes, where zeros fill the stream: 100 is stored as 4096, while 4097 stays 4097.
struct TSCompoundCase {
  qint64 Size;
  qint64 StoredSize;
};

TEST(CompoundFile, OlefileReadsTheStreamBack) {
  // With 512-byte sectors the last case, 9437187 bytes, takes 18433 of them; at 128 entries a
  // sector the allocation table needs at least 145 sectors, more than the 109 a header can list.
  const TSCompoundCase cases[] = {{100, 4096}, {4096, 4096}, {4097, 4097}, {9 * 1024 * 1024 + 3, 9 * 1024 * 1024 + 3}};
  QTemporaryDir dir;
  for (const TSCompoundCase& item : cases) {
    SCOPED_TRACE(item.Size);
    QByteArray content(item.Size, Qt::Uninitialized);
    // Seeding with the size gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(quint32(item.Size));
    for (char& c : content) c = char(generator.bounded(256));
    const QString path = dir.filePath(QStringLiteral("file%1").arg(item.Size));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(WriteCompoundFile(file, QStringLiteral("Workbook"), item.Size,
                                  [&](QIODevice& ADevice) { return ADevice.write(content) == content.size(); }));
    file.close();
    QByteArray padded = content;
    padded.append(QByteArray(item.StoredSize - item.Size, '\0'));
    const QString check = QStringLiteral(
        "import hashlib, olefile, sys\n"
        "ole = olefile.OleFileIO(sys.argv[1])\n"
        "assert ole.listdir() == [['Workbook']], ole.listdir()\n"
        "data = ole.openstream('Workbook').read()\n"
        "print(len(data), hashlib.sha256(data).hexdigest())\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), check, path});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(),
              QByteArray::number(item.StoredSize) + ' ' +
                  QCryptographicHash::hash(padded, QCryptographicHash::Sha256).toHex());
  }
}

TEST(CompoundFile, AStreamWriterThatFailsOrMiscountsFailsTheFile) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_FALSE(WriteCompoundFile(buffer, QStringLiteral("Workbook"), 10, [](QIODevice&) { return false; }));
  QBuffer other;
  other.open(QIODevice::WriteOnly);
  // The callback reports success, as all 5 bytes were taken; only the count against the promised
  // 10 can fail the file.
  EXPECT_FALSE(WriteCompoundFile(other, QStringLiteral("Workbook"), 10,
                                 [](QIODevice& ADevice) { return ADevice.write("short") == 5; }));
}

}  // namespace
