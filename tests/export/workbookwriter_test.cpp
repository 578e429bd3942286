// The two workbook back-ends, read back by independent readers (openpyxl for xlsx; olefile
// and xlrd with formatting for xls; LibreOffice converting both), and the promise that a
// failed or abandoned workbook leaves an existing target as it was.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "export/workbookwriter.h"
#include "support/filesizelimit.h"
#include "support/testenv.h"

namespace {

using ulmaro::test::TSFileSizeLimit;

// Waits for the program to end and returns its exit code, or -1 when it does not start, crashes or
// is still running after 180000 ms (three minutes). A non-zero exit code is also reported as a
// test failure with the program's error output, but the early -1 reports nothing and leaves
// AOutput untouched, so callers must check the result.
int RunWorkbookTool(const QString& AProgram, const QStringList& AArgs, QByteArray* AOutput = nullptr) {
  QProcess process;
  process.start(AProgram, AArgs);
  if (!process.waitForFinished(180000)) return -1;
  if (AOutput) *AOutput = process.readAllStandardOutput();
  const QByteArray errors = process.readAllStandardError();
  if (process.exitCode() != 0) ADD_FAILURE() << AProgram.toStdString() << ": " << errors.toStdString();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The script's standard output is parsed as one JSON object. Output that is not JSON gives an
// empty object, so the lookups made on it later yield empty values. EXPECT is used here because a
// fatal ASSERT cannot stand in a function that returns a value.
QJsonObject DumpWorkbook(const QString& APath) {
  QByteArray output;
  EXPECT_EQ(RunWorkbookTool(QStringLiteral("/usr/bin/python3"),
                            {ulmaro::test::TestDataPath(QStringLiteral("export/dumpworkbook.py")), APath}, &output),
            0);
  return QJsonDocument::fromJson(output).object();
}

// A file that cannot be opened gives the same empty array as an empty file, so comparing the
// result with a known non-empty content also catches a target that has vanished.
QByteArray ReadWhole(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// IsNumber decides whether Number or Text counts. Row and Col start at zero, and an empty Format
// means a cell without a number format of its own.
struct TSSampleCell {
  int Row;
  int Col;
  bool IsNumber;
  double Number;
  QString Text;
  QString Format;
};

// A small worksheet with what the export needs of a workbook: a merged header, a wrapped
// header row, numbers in several formats, a formula-looking text, long texts (one longer
// than a record, so its characters continue in the next) and enough distinct texts that
// the string table spans several records.
struct TSSampleSheet {
  QString Name = QStringLiteral("Vendite regione");
  std::vector<TSSampleCell> Cells;
  std::vector<std::array<int, 3>> Merges;  // row, first column, last column
  // The two heading rows (0 and 1) and the label column 0 stay in view; the scrolling part starts
  // at row 2, column 1.
  int FreezeRow = 2;
  int FreezeCol = 1;

  TSSampleSheet() {
    Cells.push_back({0, 0, false, 0, QStringLiteral("Regione"), {}});
    Cells.push_back({0, 1, false, 0, QStringLiteral("Vendite"), {}});
    // Both columns are inclusive, so "Vendite" spans columns 1 to 3. Only the first of them is
    // written as a cell, and a reader must not report the other two.
    Merges.push_back({0, 1, 3});
    const QStringList headers = {QStringLiteral("Anno"), QStringLiteral("Importo\n2023"), QStringLiteral("Quota"),
                                 QStringLiteral("Data")};
    for (int c = 0; c < headers.size(); ++c) Cells.push_back({1, c, false, 0, headers[c], {}});
    const int rows = 1200;
    for (int i = 0; i < rows; ++i) {
      const int row = 2 + i;
      Cells.push_back({row, 0, false, 0, QStringLiteral("Regione %1 è").arg(i), {}});
      // The values cross zero: row index 66 gives -1 and 67 gives 0.5, so negative, fractional and
      // positive numbers all pass through the same format.
      Cells.push_back({row, 1, true, i * 1.5 - 100, {}, QStringLiteral("#,##0.00")});
      Cells.push_back({row, 2, true, i / 1000.0, {}, QStringLiteral("0.0%")});
      Cells.push_back({row, 3, true, 45000.0 + i, {}, QStringLiteral("dd/mm/yyyy")});
    }
    const int last = 2 + rows;
    // Must come back as plain text and not as a formula.
    Cells.push_back({last, 0, false, 0, QStringLiteral("=1+1"), {}});
    // The euro sign (U+20AC) does not fit in one byte, unlike the 300 letters before it, so this
    // text cannot be stored with one byte per character.
    Cells.push_back({last, 1, false, 0, QString(300, u'x') + QStringLiteral("€"), {}});
    QString veryLong;
    // 9000 characters exceed the 8224 data bytes of a BIFF8 record even at one byte each, yet stay
    // below the 32767 characters a cell may hold.
    for (int i = 0; veryLong.size() < 9000; ++i) veryLong += QStringLiteral("parte %1 ").arg(i);
    Cells.push_back({last, 2, false, 0, veryLong, QStringLiteral("@")});
    // The same text as in row 9 (2 + 7), so a string table that shares equal texts must lead both
    // cells to it.
    Cells.push_back({last + 1, 0, false, 0, QStringLiteral("Regione 7 è"), {}});  // a repeated text
  }

  // Needs a writer that is already open, and leaves the commit to the caller, so that a test can
  // also abandon the workbook or make the commit fail. AddFormat is asked for the same few codes
  // again for nearly every cell, instead of the indexes being kept here.
  void Write(TSWorkbookWriter& AWriter) const {
    // The wrapped format has no number format code, which matches the empty Format of the row 1
    // cells when they are compared later.
    const int wrapped = AWriter.AddFormat(QString(), true);
    for (const auto& merge : Merges) AWriter.MergeColumns(merge[0], merge[1], merge[2]);
    for (const TSSampleCell& cell : Cells) {
      const int format = cell.Row == 1 ? wrapped : AWriter.AddFormat(cell.Format, false);
      if (cell.IsNumber)
        AWriter.WriteNumber(cell.Row, cell.Col, cell.Number, format);
      else
        AWriter.WriteText(cell.Row, cell.Col, cell.Text, format);
    }
    AWriter.SetColumnWidth(0, 18);
    AWriter.FreezePanes(FreezeRow, FreezeCol);
  }
};

// Compares a dump with the sample: every written cell with its kind, value and format, and
// nothing else.
void ExpectSample(const QJsonObject& ADump, const TSSampleSheet& ASample, bool AFormatsIgnoreCase = false) {
  EXPECT_EQ(ADump[u"name"].toString(), ASample.Name);
  const QJsonArray cells = ADump[u"cells"].toArray();
  // For the sample this is 2 + 4 + 1200 * 4 + 4 = 4810 cells. A failing ASSERT leaves only this
  // function; the calling test goes on.
  ASSERT_EQ(cells.size(), qsizetype(ASample.Cells.size()));
  // The sample's positions are all different, so an equal count together with every expected
  // position found here proves that the workbook has no extra cells.
  std::map<std::pair<int, int>, QJsonArray> byPosition;
  for (const QJsonValue& value : cells) {
    const QJsonArray cell = value.toArray();
    // Each dumped cell is an array of row, column, kind ("n" or "s"), value and format code.
    byPosition[{cell[0].toInt(), cell[1].toInt()}] = cell;
  }
  for (const TSSampleCell& expected : ASample.Cells) {
    SCOPED_TRACE(testing::Message() << "cell " << expected.Row << "," << expected.Col);
    const auto found = byPosition.find({expected.Row, expected.Col});
    ASSERT_NE(found, byPosition.end());
    const QJsonArray& cell = found->second;
    if (expected.IsNumber) {
      EXPECT_EQ(cell[2].toString(), u"n");
      EXPECT_DOUBLE_EQ(cell[3].toDouble(), expected.Number);
    } else {
      EXPECT_EQ(cell[2].toString(), u"s");
      EXPECT_EQ(cell[3].toString(), expected.Text);
    }
    EXPECT_EQ(cell[4].toString().compare(expected.Format, AFormatsIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive),
              0)
        << cell[4].toString().toStdString() << " instead of " << expected.Format.toStdString();
  }
  // The dump gives first row, first column, last row and last column, so the sample's {0, 1, 3}
  // becomes [0, 1, 0, 3].
  QJsonArray merges;
  for (const auto& merge : ASample.Merges) merges.append(QJsonArray{merge[0], merge[1], merge[0], merge[2]});
  EXPECT_EQ(ADump[u"merges"].toArray(), merges);
}

class WorkbookWriterTest : public testing::TestWithParam<TSXLSVersion> {
 protected:
  QString Extension() const { return GetParam() == TSXLSVersion::xls97 ? QStringLiteral(".xls") : QStringLiteral(".xlsx"); }
  // Open, write and commit in the order a writer needs. Failures are only recorded, and the path
  // is returned even then.
  QString WriteSample(const TSSampleSheet& ASample) {
    const QString path = FDir.filePath(QStringLiteral("sample") + Extension());
    auto writer = CreateWorkbookWriter(GetParam());
    EXPECT_TRUE(writer->Open(path, ASample.Name, false)) << writer->ErrorText().toStdString();
    ASample.Write(*writer);
    EXPECT_TRUE(writer->Commit()) << writer->ErrorText().toStdString();
    return path;
  }
  // Hidden files are listed too, so a leftover temporary file whose name starts with a dot is
  // noticed.
  QStringList FolderFiles() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden); }
  QTemporaryDir FDir;
};

TEST_P(WorkbookWriterTest, IndependentReadersSeeTheCellsFormatsMergesAndPanes) {
  const TSSampleSheet sample;
  const QString path = WriteSample(sample);
  const QJsonObject dump = DumpWorkbook(path);
  ExpectSample(dump, sample);
  EXPECT_EQ(dump[u"frozen"].toArray(), (QJsonArray{sample.FreezeRow, sample.FreezeCol}));
  // Widths are keyed by the column index written as text.
  EXPECT_NEAR(dump[u"widths"].toObject()[u"0"].toDouble(), 18, 1.0);
  EXPECT_EQ(FolderFiles(), QStringList{QFileInfo(path).fileName()});  // no temporary file stays
}

TEST_P(WorkbookWriterTest, LibreOfficeReadsTheSameWorkbook) {
  const TSSampleSheet sample;
  const QString path = WriteSample(sample);
  // A folder of its own keeps the converted sample.xlsx from overwriting the input, which has the
  // same name when the parameter is xls2007.
  const QString outDir = FDir.filePath(QStringLiteral("converted"));
  ASSERT_EQ(RunWorkbookTool(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                          QStringLiteral("xlsx"), QStringLiteral("--outdir"), outDir, path}),
            0);
  const QJsonObject dump = DumpWorkbook(outDir + QStringLiteral("/sample.xlsx"));
  // The office writes its own spelling of format codes ("DD/MM/YYYY").
  ExpectSample(dump, sample, true);
}

TEST_P(WorkbookWriterTest, FailedOrAbandonedWorkbookLeavesTheTargetAsItWas) {
  const QString path = FDir.filePath(QStringLiteral("target") + Extension());
  const QByteArray old = "the previous export";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  const TSSampleSheet sample;
  {  // abandoned: a cancel ends the run before the commit
    // No Commit is called: the writer's destruction at the end of this block has to remove
    // whatever it put in the folder.
    auto writer = CreateWorkbookWriter(GetParam());
    ASSERT_TRUE(writer->Open(path, sample.Name, false));
    sample.Write(*writer);
  }
  EXPECT_EQ(ReadWhole(path), old);
  EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("target") + Extension()});
  {  // failed: the disk takes no more than a few kilobytes
    auto writer = CreateWorkbookWriter(GetParam());
    ASSERT_TRUE(writer->Open(path, sample.Name, false));
    sample.Write(*writer);
    // Set only after the sample is written, so that Commit has to cope with it. Being declared
    // last, it is destroyed before the writer.
    const TSFileSizeLimit limit(4096);
    EXPECT_FALSE(writer->Commit());
    EXPECT_FALSE(writer->ErrorText().isEmpty());
  }
  EXPECT_EQ(ReadWhole(path), old);
  EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("target") + Extension()});
  // A read-only target is refused before anything is written.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  auto writer = CreateWorkbookWriter(GetParam());
  // The folder itself is still writable, so creating or renaming a file there would work; the
  // refusal has to come from the target's own permissions.
  EXPECT_FALSE(writer->Open(path, sample.Name, false));
  EXPECT_EQ(ReadWhole(path), old);
  EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("target") + Extension()});
}

TEST_P(WorkbookWriterTest, ReplacesAnExistingTargetAndKeepsItsPermissions) {
  const QString path = FDir.filePath(QStringLiteral("sample") + Extension());
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  // Group write is a bit that the usual umask takes away from new files, so a replacement that
  // does not copy the old permissions would show.
  const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::WriteGroup;
  QFile::setPermissions(path, permissions);
  const TSSampleSheet sample;
  WriteSample(sample);
  EXPECT_NE(ReadWhole(path), "old");
  // On Unix, Qt also reports the current user's rights as the User flags, which were not among the
  // permissions set, so they are masked out.
  EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
}

INSTANTIATE_TEST_SUITE_P(Versions, WorkbookWriterTest, testing::Values(TSXLSVersion::xls97, TSXLSVersion::xls2007),
                         [](const testing::TestParamInfo<TSXLSVersion>& AInfo) {
                           // The name becomes part of the test's name, where only letters, digits
                           // and underscores are allowed.
                           return AInfo.param == TSXLSVersion::xls97 ? std::string("xls97") : std::string("xls2007");
                         });

TEST(BiffWorkbookWriter, KeepsToTheVersionsLimits) {
  QTemporaryDir dir;
  auto writer = CreateWorkbookWriter(TSXLSVersion::xls97);
  EXPECT_EQ(writer->MaxColumns(), 256);
  EXPECT_EQ(writer->MaxRows(), 65536);
  ASSERT_TRUE(writer->Open(dir.filePath(QStringLiteral("limits.xls")), QStringLiteral("Limiti"), false));
  // Indexes start at zero, so this is the last cell of the last row that the limits above allow.
  writer->WriteNumber(65535, 255, 1, 0);
  EXPECT_TRUE(writer->ErrorText().isEmpty());
  // One row too far. The call reports this through ErrorText, and the error lasts: the Commit
  // below fails and no file appears, although the earlier cell was valid.
  writer->WriteNumber(65536, 0, 1, 0);
  EXPECT_FALSE(writer->ErrorText().isEmpty());
  EXPECT_FALSE(writer->Commit());
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("limits.xls"))));
  EXPECT_EQ(CreateWorkbookWriter(TSXLSVersion::xls2007)->MaxColumns(), 16384);
  EXPECT_EQ(CreateWorkbookWriter(TSXLSVersion::xls2007)->MaxRows(), 1048576);
}

}  // namespace
