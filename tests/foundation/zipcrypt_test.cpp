// Packing: scrambler, single-member archives, outside zip tools, size cap, AES zips.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "foundation/zipcrypt.h"
#include "support/testenv.h"
#include "support/filesizelimit.h"

namespace {

// Same bytes on every call, so two packings can be compared. The byte 255 after each number brings
// in values outside ASCII, and the length gives deflate something to compress.
QByteArray SampleImage() {
  QByteArray image("ZFFVERSION_SIGNATURE00701");
  for (int i = 0; i < 2000; ++i) image += QByteArray::number(i * 7919) + char(255);
  return image;
}

// Runs a tool and answers its exit code (-1 when it cannot start) and output.
int RunTool(const QString& AProgram, const QStringList& AArgs, QString* AOutput = nullptr) {
  QProcess p;
  // Error text joins normal output, so a failed check can print what the tool complained about.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(AProgram, AArgs);
  // False both when the tool did not start and when it ran longer than 60 seconds.
  if (!p.waitForFinished(60000)) return -1;
  if (AOutput) *AOutput = QString::fromLocal8Bit(p.readAll());
  // After a crash the exit code means nothing, so that counts as -1 too.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The assertion leaves only this helper, not the calling test. The file is closed when f goes out
// of scope, so the bytes are on disk on return.
void WriteFile(const QString& APath, const QByteArray& ABytes) {
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ABytes);
}

TEST(Scrambler, RestoresTheSourceOnlyWithTheSameKey) {
  for (const QByteArray& source : {QByteArray(), QByteArray("x"), SampleImage()}) {
    QByteArray scrambled, back;
    ASSERT_TRUE(ScrambleStream(source, scrambled, TagFileKey));
    EXPECT_EQ(scrambled.size(), source.size());
    ASSERT_TRUE(UnscrambleStream(scrambled, back, TagFileKey));
    EXPECT_EQ(back, source);
    // One byte is not enough to tell these keys apart: the first byte is mixed with the high half
    // of the state only, and flipping the lowest key bit shows from the second byte on.
    if (source.size() > 1) {
      EXPECT_NE(scrambled, source);
      UnscrambleStream(scrambled, back, TagFileKey ^ 1);
      EXPECT_NE(back, source);
    }
  }
  QByteArray copy;
  // Key 0 means no scrambling: the bytes pass through unchanged.
  ScrambleStream("abc", copy, 0);
  EXPECT_EQ(copy, "abc");
}

TEST(Scrambler, KnownAnswer) {
  // Pins the key and constants: files written by earlier builds must stay readable.
  QByteArray scrambled;
  ScrambleStream(QByteArray("PK\x03\x04", 4), scrambled, TagFileKey);
  QByteArray expected;
  quint16 state = 0xB7E1;
  // Each output byte feeds the next state, so order matters. 'P' (0x50) ^ 0xB7 gives 0xE7, the
  // state becomes 0x8651, and 'K' (0x4B) ^ 0x86 gives 0xCD.
  for (unsigned char b : QByteArray("PK\x03\x04", 4)) {
    const unsigned char o = b ^ (state >> 8);
    expected += char(o);
    state = quint16((state + o) * 0x6F4D + 0x3A29);
  }
  EXPECT_EQ(scrambled.toHex(), expected.toHex());
}

TEST(ZipCrypt, PacksAndUnpacksTheSameImageReproducibly) {
  TSZipCrypt zip;
  const QByteArray image = SampleImage();
  QByteArray packed, again, back;
  ASSERT_TRUE(zip.ZipStreamToStream(image, packed, {}, TagFileKey));
  ASSERT_TRUE(zip.ZipStreamToStream(image, again, {}, TagFileKey));
  // Holds only while nothing that varies between runs, such as the current time, gets into the
  // archive.
  EXPECT_EQ(packed, again);
  EXPECT_FALSE(packed.startsWith("PK"));
  ASSERT_TRUE(zip.UnzipStreamToStream(packed, back, TagFileKey));
  EXPECT_EQ(back, image);
  EXPECT_FALSE(zip.UnzipStreamToStream(packed, back, TagFileKey + 1));
  // A failed unpacking clears the result, so the image left from the call before does not survive.
  EXPECT_TRUE(back.isEmpty());
  // An empty image is valid content: the return value, not an empty result, tells success from
  // failure.
  ASSERT_TRUE(zip.ZipStreamToStream({}, packed, {}, TagFileKey));
  ASSERT_TRUE(zip.UnzipStreamToStream(packed, back, TagFileKey));
  EXPECT_TRUE(back.isEmpty());
}

TEST(ZipCrypt, RejectsWhatIsNoSingleMemberArchive) {
  TSZipCrypt zip;
  QByteArray back;
  EXPECT_FALSE(zip.UnzipStreamToStream("not an archive at all", back, 0));
  EXPECT_FALSE(zip.UnzipStreamToStream({}, back, TagFileKey));
  // Two members: refused rather than glued together.
  QTemporaryDir dir;
  WriteFile(dir.filePath("a.txt"), "one");
  WriteFile(dir.filePath("b.txt"), "two");
  // The archive lands in the folder being searched, but its .zip ending keeps it out of the *.txt
  // pattern.
  ASSERT_TRUE(zip.ZipFilesToFile({}, dir.filePath("*.txt"), dir.filePath("two.zip")));
  QFile two(dir.filePath("two.zip"));
  ASSERT_TRUE(two.open(QIODevice::ReadOnly));
  EXPECT_FALSE(zip.UnzipStreamToStream(two.readAll(), back, 0));
}

TEST(ZipCrypt, RefusesMembersAboveTheSizeCap) {
  TSZipCrypt zip;
  QByteArray packed, back;
  ASSERT_TRUE(zip.ZipStreamToStream(QByteArray(100000, 'z'), packed, {}, TagFileKey));
  // The cap applies to the unpacked size and is inclusive: 100000 bytes fail at 99999 and pass at
  // 100000.
  SetMaxUnpackedSize(99999);
  EXPECT_FALSE(zip.UnzipStreamToStream(packed, back, TagFileKey));
  SetMaxUnpackedSize(100000);
  EXPECT_TRUE(zip.UnzipStreamToStream(packed, back, TagFileKey));
  // The cap outlives this test's objects, so it is put back for the tests that follow. The checks
  // above use EXPECT so that a failure still reaches this line.
  SetMaxUnpackedSize(DefaultMaxUnpackedSize);
}

TEST(ZipCrypt, KeyZeroWritesAnOrdinaryZipThatOutsideToolsAccept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("plain.zip");
  TSZipCrypt zip;
  ASSERT_TRUE(zip.ZipStreamToFile(SampleImage(), path, {}, 0));
  QString output;
  EXPECT_EQ(RunTool("unzip", {"-t", path}, &output), 0) << output.toStdString();
  // A failed assert makes Python exit with a non-zero code. The fixed date, the earliest a zip can
  // hold, is what keeps packing reproducible.
  const QString check =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "i = z.infolist()\n"
      "assert [m.filename for m in i] == ['F'], i\n"
      "assert i[0].compress_type == zipfile.ZIP_DEFLATED\n"
      "assert i[0].external_attr == 0x20, i[0].external_attr\n"
      "assert i[0].date_time == (1980, 1, 1, 0, 0, 0)\n"
      "assert z.read('F').startswith(b'ZFFVERSION_SIGNATURE00701')\n";
  EXPECT_EQ(RunTool("python3", {"-c", check, path}, &output), 0) << output.toStdString();
  // With the tag-file key the bytes are no zip for any tool.
  const QString scrambled = dir.filePath("scrambled.zip");
  ASSERT_TRUE(zip.ZipStreamToFile(SampleImage(), scrambled, {}, TagFileKey));
  // A tool that cannot start would pass this too, but the same command had to succeed on the plain
  // archive above.
  EXPECT_NE(RunTool("unzip", {"-t", scrambled}), 0);
  // A zip made by another tool unpacks.
  WriteFile(dir.filePath("other.txt"), "made elsewhere");
  ASSERT_EQ(RunTool("python3", {"-c", "import zipfile,sys; zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED).write(sys.argv[2],'x')",
                            dir.filePath("other.zip"), dir.filePath("other.txt")}),
            0);
  QByteArray back;
  // The member is called 'x' here, not 'F', so unpacking does not depend on the name. The last
  // argument removes the archive after reading, as checked below.
  ASSERT_TRUE(zip.UnzipFileToStream(dir.filePath("other.zip"), back, 0, true));
  EXPECT_EQ(back, "made elsewhere");
  EXPECT_FALSE(QFile::exists(dir.filePath("other.zip")));
}

TEST(ZipCrypt, FailedSaveKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kept.zip");
  WriteFile(path, "old content");
  TSZipCrypt zip;
  EXPECT_FALSE(zip.ZipStreamToFile(SampleImage(), dir.filePath("missing/folder/x.zip"), {}, TagFileKey));
  // Random bytes do not compress: the packed file is far above the limit.
  QByteArray noise(200000, Qt::Uninitialized);
  quint32 seed = 1;
  // A fixed seed gives the same noise on every run; the product wraps at 32 bits and the top byte
  // is kept.
  for (char& c : noise) c = char((seed = seed * 1664525u + 1013904223u) >> 24);
  bool written = true;
  {
    // The limit lasts only for this block, so the checks afterwards work on files normally.
    ulmaro::test::TSFileSizeLimit limit(4096);
    written = zip.ZipStreamToFile(noise, path, {}, TagFileKey);
  }
  EXPECT_FALSE(written);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old content");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.zip"});  // no leftover
}

TEST(ZipCrypt, PasswordGivesAnAesZipThat7zOpens) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("report.csv"), "a;b\n1;2\n");
  WriteFile(dir.filePath("notes.csv"), "x\n");
  WriteFile(dir.filePath("skip.txt"), "no");
  TSZipCrypt zip;
  zip.SetPassword("s3cret");
  const QString target = dir.filePath("out/export.zip");
  QDir().mkpath(dir.filePath("out"));
  ASSERT_TRUE(zip.ZipFilesToFile({dir.filePath("*.csv")}, {}, target));
  QString output;
  // Only a non-zero code is asked for here; the extraction that follows proves that 7z itself runs
  // and that the right password opens the file.
  EXPECT_EQ(RunTool("7z", {"t", "-pwrong", target}, &output) == 0, false);
  ASSERT_EQ(RunTool("7z", {"x", "-ps3cret", "-o" + dir.filePath("x"), target}, &output), 0) << output.toStdString();
  QFile f(dir.filePath("x/report.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "a;b\n1;2\n");
  EXPECT_FALSE(QFile::exists(dir.filePath("x/skip.txt")));
  // The technical listing names the method of each member, which shows the encryption really used.
  EXPECT_EQ(RunTool("7z", {"l", "-slt", "-ps3cret", target}, &output), 0);
  EXPECT_TRUE(output.contains("AES-256")) << output.toStdString();
}

}  // namespace

namespace {

TEST(ZipCrypt, UnpacksWhatAnIndependentPackerWrote) {
  // tools/fuzz_seeds.py packs with Python's zipfile and its own copy of the scrambler.
  QFile file(ulmaro::test::TestDataPath(QStringLiteral("../fuzz/corpus/unpack/packed")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray image;
  // Round trips would still pass if packing and unpacking changed together; a file packed
  // elsewhere holds the reading side to the stored format.
  ASSERT_TRUE(TSZipCrypt().UnzipStreamToStream(file.readAll(), image, TagFileKey));
  EXPECT_TRUE(image.startsWith("ZFFVERSION_SIGNATURE00701\xFF"));
}

}  // namespace
