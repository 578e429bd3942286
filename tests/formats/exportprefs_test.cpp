// Export formats, export preferences and package preferences: records, defaults, the
// options older files implied, and records naming what this build does not know.
#include "formats/exportprefs.h"
#include "formats/packageprefs.h"
#include "foundation/product.h"
#include "formatstest.h"

using namespace ulmaro::test;

namespace {

// The tags of the records from the reader's position up to the end of the data.
QList<int> RemainingRecordTags(TSTagFile& AReader) {
  // Leaves the reader at its end, so a caller that also wants field values needs a second reader.
  // The end tag is a record like the others here and comes last in the list.
  QList<int> tags;
  while (!AReader.IsEOF()) {
    tags << AReader.NextFileTag();
    AReader.Next();
  }
  return tags;
}

}  // namespace

TEST(ExportPrefs, NewPrefsWriteEveryModeWithSpreadsheetsAndAnEmptyOptionsRecord) {
  TSExportPrefs prefs;
  TSTagFile701 writer;
  prefs.WriteToTagFile(writer);
  auto reader = ReaderOf(writer);
  // Counts the 445 records and is also the index of the mode expected next, so the records have to
  // come in the order of the enum.
  int modes = 0;
  bool sawOptions = false;
  while (!reader->IsEOF()) {
    const int tag = reader->NextFileTag();
    // The fields are read in sequence, the mode name first and the kind name second. Plain prefs
    // hold ekXLS for all three modes; the differing kinds of charts and reports come from
    // SetProgramDefaults.
    if (tag == 445) {
      EXPECT_EQ(reader->NextAnsiString(), EnumName(EnumValues<TSExportMode>()[modes]));
      EXPECT_EQ(reader->NextAnsiString(), QStringLiteral("ekXLS"));
      ++modes;
    } else if (tag == 451) {
      // FieldCount includes the tag, so a record without option names counts 1. The empty record
      // still has to be written.
      EXPECT_EQ(reader->FieldCount(), 1);  // the tag alone
      sawOptions = true;
    }
    reader->Next();
  }
  EXPECT_EQ(modes, 3);
  EXPECT_TRUE(sawOptions);
}

TEST(ExportPrefs, TopLevelRecordsFollowTheWriteOrder) {
  TSExportPrefs prefs;
  TSTagFile701 writer;
  prefs.WriteToTagFile(writer);
  auto reader = ReaderOf(writer);
  // Nested objects bring their own records; keep those of the prefs only.
  const QList<int> all = RemainingRecordTags(*reader);
  // Works as a filter: a tag missing here is dropped from the comparison, so a new record of the
  // prefs must be added both here and to the expected list. Tag 445 appears three times there,
  // once per export mode.
  const QList<int> own{444, 445, 446, 447, 448, 1116, 451, 452, 453, 455};
  QList<int> seen;
  for (int tag : all)
    if (own.contains(tag)) seen << tag;
  EXPECT_EQ(seen, (QList<int>{444, 445, 445, 445, 446, 447, 448, 1116, 451, 452, 453, 455}));
  EXPECT_EQ(all.last(), EndFileTag);
}

TEST(ExportPrefs, OnlyClipboardCopiesCarryTheZipPassword) {
  TSExportPrefs prefs;
  prefs.Password = QStringLiteral("segreto");
  TSTagFile701 document;
  // Writing for a document leaves the password out, so the prefs read back from these records have
  // none, although nothing fails.
  prefs.WriteToTagFile(document);
  auto reader = ReaderOf(document);
  TSExportPrefs read;
  ASSERT_TRUE(read.ReadFromTagFile(*reader));
  EXPECT_TRUE(read.Password.isEmpty());
  TSExportPrefs copy;
  // Assign does carry the password. It therefore cannot be replaced by writing and reading the
  // document's records.
  copy.Assign(&prefs);
  EXPECT_EQ(copy.Password, QStringLiteral("segreto"));
}

TEST(ExportPrefs, EveryFieldRoundTrips) {
  TSResponseSheetExportPrefs prefs;
  prefs.SetProgramDefaults();
  // Only the chart kind is changed by hand. The sheet and report kinds stay as SetProgramDefaults
  // left them and have to come back as ekXLS and ekPDF.
  prefs.SetExportKind(TSExportMode::emChart, TSExportKind::ekBMP);
  prefs.ExportMode = TSExportMode::emReport;
  prefs.Options = {TSExportPrefsOption::epoCompressed, TSExportPrefsOption::epoPassword};
  prefs.Password = QStringLiteral("segreto");
  prefs.OpenFilePath = QStringLiteral("/tmp/last.xlsx");
  ASSERT_TRUE(prefs.CSVExportFormat.SetListSeparator(u';'));
  // The code point does not fit in a byte, so the separator has to go through the code page.
  // Simply cutting 0x20AC to eight bits would give 0xAC, which is another character.
  ASSERT_TRUE(prefs.CSVExportFormat.SetDecimalSeparator(QChar(0x20AC)));  // euro sign: byte 0x80
  prefs.CSVExportFormat.UnicodeText = true;
  prefs.CSVExportFormat.BooleanFormat = QStringLiteral("no;sì");
  prefs.HTMExportFormat.EntryPageName = QStringLiteral("indice");
  prefs.IMGExportFormat.ImageSize = QSize(640, 480);
  prefs.IMGExportFormat.CompressionFactor = 55;
  prefs.PDFExportFormat.PDFFormat = TSPDFFormat::pfPDFA;
  prefs.PDFExportFormat.PDFFontMode = TSPDFFontMode::pfmEmbedAllFonts;
  prefs.PDFExportFormat.Title = QStringLiteral("Vendite");
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  ExpectRoundTrip(prefs);

  // RoundTrip behaves as a copy here, not as a saved document: the password survives it, while
  // OpenFilePath does not.
  const auto read = RoundTrip(prefs);
  EXPECT_EQ(read->GetExportKind(TSExportMode::emSheet), TSExportKind::ekXLS);
  EXPECT_EQ(read->GetExportKind(TSExportMode::emChart), TSExportKind::ekBMP);
  EXPECT_EQ(read->GetExportKind(TSExportMode::emReport), TSExportKind::ekPDF);
  EXPECT_EQ(read->ExportModeReportKind, TSReportKind::rkResponseSheet);
  EXPECT_EQ(read->Password, QStringLiteral("segreto"));  // copies keep it
  EXPECT_TRUE(read->OpenFilePath.isEmpty());              // never stored
  EXPECT_EQ(read->CSVExportFormat.GetListSeparator(), u';');
  EXPECT_EQ(read->CSVExportFormat.GetDecimalSeparator(), QChar(0x20AC));
  EXPECT_EQ(read->CSVExportFormat.BooleanFormat, QStringLiteral("no;sì"));
  EXPECT_EQ(read->IMGExportFormat.ImageSize, QSize(640, 480));
  EXPECT_EQ(read->PDFExportFormat.PDFFontMode, TSPDFFontMode::pfmEmbedAllFonts);
  EXPECT_EQ(read->XLSExportFormat.XLSVersion, TSXLSVersion::xls97);
}

TEST(ExportFormats, DefaultsOfEachFamily) {
  const TSCSVExportFormat csv;
  EXPECT_EQ(csv.BooleanFormat, QStringLiteral("0;1"));
  EXPECT_EQ(csv.DateTimeFormat, QStringLiteral("yyyymmdd"));
  EXPECT_EQ(csv.GetTextQualifier(), u'"');
  // Both separators follow the user's format settings, so the expected values are looked up at run
  // time; literals would fail on a machine with other settings.
  EXPECT_EQ(csv.GetDecimalSeparator(), UserFormatSettings().DecimalSeparator);
  EXPECT_EQ(csv.GetListSeparator(), UserFormatSettings().ListSeparator);
  EXPECT_TRUE(csv.Options.IsEmpty());
  EXPECT_EQ(TSHTMExportFormat().EntryPageName, QStringLiteral("index"));
  EXPECT_TRUE(TSHTMExportFormat().Options.Contains(TSExportFormatOption::efoQuoteHTMLAttributes));
  EXPECT_EQ(TSIMGExportFormat().CompressionFactor, 80);
  // The default image size is that of the screen the test runs on, so it cannot be a fixed number
  // either.
  EXPECT_EQ(TSIMGExportFormat().ImageSize, PrimaryScreenSize());
  EXPECT_EQ(TSPDFExportFormat().PDFFontMode, TSPDFFontMode::pfmEmbedUsedFonts);
  const TSXLSExportFormat xls;
  EXPECT_EQ(xls.XLSVersion, TSXLSVersion::xls2007);
  EXPECT_EQ(xls.Options, (TSExportFormatOptions{TSExportFormatOption::efoMergeCells,
                                                TSExportFormatOption::efoMultiLineText,
                                                TSExportFormatOption::efoMultiRowHeaders}));
}

TEST(ExportFormats, ListSeparatorIsOneByteAndCharactersWithoutOneAreRefused) {
  TSCSVExportFormat csv;
  ASSERT_TRUE(csv.SetListSeparator(u';'));
  TSTagFile701 writer;
  csv.WriteToTagFile(writer);
  auto reader = ReaderOf(writer);
  while (!reader->IsEOF() && reader->NextFileTag() != 299) reader->Next();
  // The loop above also stops at the end of the data. Without this check a missing 299 record
  // would be reported as a wrong field and not as missing.
  ASSERT_FALSE(reader->IsEOF());
  // Two fields, the tag and one byte for the separator.
  EXPECT_EQ(reader->FieldCount(), 2);
  EXPECT_EQ(reader->NextAnsiChar(), ';');

  // A character without a Windows-1252 byte would come back as another one.
  EXPECT_FALSE(csv.SetListSeparator(QChar(0x061B)));  // Arabic semicolon
  // A null character is refused as well, and a refused call returns false without touching the
  // format, so the semicolon set earlier is still there.
  EXPECT_FALSE(csv.SetTimeSeparator(QChar()));
  EXPECT_EQ(csv.GetListSeparator(), u';');
}

// A stored separator is a byte's number: one that is no byte (300 would wrap to ',') is a
// damaged record, and the separator keeps its value.
TEST(ExportFormats, ASeparatorNumberThatIsNoByteIsAReadFailure) {
  // Each number would pass for a byte if it were cut to eight bits: 300 gives 44, -59 gives 197
  // and 256 gives 0. The range has to be checked before the conversion.
  for (const qint32 number : {300, -59, 256}) {
    TSTagFile701 writer;
    writer.AppendFileTag(299);
    writer.AddInteger(number);
    writer.AppendFileTag(EndFileTag);
    TSCSVExportFormat csv;
    // A known value is set first, because the default separator depends on the user's settings and
    // could hide an overwritten one.
    ASSERT_TRUE(csv.SetListSeparator(u';'));
    const auto reader = ReaderOf(writer);
    // The damage is reported by an exception, not by a false result, and the reader keeps the tag
    // of the failing record. That is why the reader is a named variable here and not a temporary.
    EXPECT_THROW(csv.ReadFromTagFile(*reader), TSTagFileAbort) << number;
    EXPECT_EQ(reader->ErrorFileTags, QStringList{QStringLiteral("299")}) << number;
    EXPECT_EQ(csv.GetListSeparator(), u';') << number;
  }
}

TEST(ExportFormats, OlderSpreadsheetFormatsFittedColumnsImplicitly) {
  TSTagFile701 writer;
  // An options record without names. The same bytes are read twice, and only the version given to
  // the reader differs.
  writer.AppendFileTag(443);
  writer.AppendFileTag(EndFileTag);
  TSXLSExportFormat old;
  // At version 6000000 the empty record still yields efoAutoFitColumns, because files of that age
  // fitted columns without saying so.
  ASSERT_TRUE(old.ReadFromTagFile(*ReaderOf(writer, 6000000)));
  EXPECT_EQ(old.Options, TSExportFormatOptions{TSExportFormatOption::efoAutoFitColumns});
  TSXLSExportFormat current;
  ASSERT_TRUE(current.ReadFromTagFile(*ReaderOf(writer, 7000000)));
  // At 7000000 empty means empty. The three options a new spreadsheet format starts with are
  // replaced by the record, not merged with it.
  EXPECT_TRUE(current.Options.IsEmpty());
}

TEST(ExportFormats, ImageFormatWithoutSizeRecordKeepsItsScreenSize) {
  TSTagFile701 writer;
  // Only the compression factor is stored. Reading must change just the fields that have a record,
  // so the size set below has to survive.
  writer.AppendInteger(1117, 70);
  writer.AppendFileTag(EndFileTag);
  TSIMGExportFormat format;
  format.ImageSize = QSize(333, 222);  // as created on another screen
  ASSERT_TRUE(format.ReadFromTagFile(*ReaderOf(writer)));
  EXPECT_EQ(format.CompressionFactor, 70);
  EXPECT_EQ(format.ImageSize, QSize(333, 222));
}

TEST(ExportPrefs, OlderPrefsMoveTheImageOptionsToTheImageFormat) {
  TSTagFile701 writer;
  // One set of records read at two versions: the options record names a custom image size, and 449
  // and 450 hold the compression factor and size that now belong to the image format.
  writer.AppendFileTag(451);
  writer.AddAnsiString(QStringLiteral("epoCompressed"));
  writer.AddAnsiString(QStringLiteral("epoCustomIMGSize"));
  writer.AppendInteger(449, 65);
  writer.AppendSize(450, QSize(800, 600));
  writer.AppendFileTag(EndFileTag);

  TSExportPrefs old;
  ASSERT_TRUE(old.ReadFromTagFile(*ReaderOf(writer, 6000000)));
  // epoCustomIMGSize has moved out of the prefs and reappears in the image format as
  // efoCustomImageSize. epoCompressed is no image option and stays where it was.
  EXPECT_EQ(old.Options, TSExportPrefsOptions{TSExportPrefsOption::epoCompressed});
  EXPECT_TRUE(old.IMGExportFormat.Options.Contains(TSExportFormatOption::efoCustomImageSize));
  EXPECT_FALSE(old.IMGExportFormat.Options.Contains(TSExportFormatOption::efoKeepImageSizeRatio));
  EXPECT_EQ(old.IMGExportFormat.CompressionFactor, 65);
  EXPECT_EQ(old.IMGExportFormat.ImageSize, QSize(800, 600));

  TSExportPrefs current;
  // From a current version the same option name is taken as it stands: it remains in the prefs,
  // and the image format gets no option from it.
  ASSERT_TRUE(current.ReadFromTagFile(*ReaderOf(writer, 7001004)));
  EXPECT_TRUE(current.Options.Contains(TSExportPrefsOption::epoCustomIMGSize));
  EXPECT_TRUE(current.IMGExportFormat.Options.IsEmpty());
}

TEST(ExportPrefs, KindRecordsNamingUnknownModesOrKindsAreNotStored) {
  // The four cases are a known mode with an unknown kind, an unknown mode with a known kind, two
  // empty names, and two valid names in each other's place.
  const struct {
    const char* Mode;
    const char* Kind;
  } cases[] = {{"emSheet", "ekODS"}, {"emMovie", "ekPNG"}, {"", ""}, {"ekPNG", "emSheet"}};
  for (const auto& c : cases) {
    TSTagFile701 writer;
    writer.AppendFileTag(445);
    writer.AddAnsiString(QString::fromLatin1(c.Mode));
    writer.AddAnsiString(QString::fromLatin1(c.Kind));
    // A good record follows the bad one, so the test also shows that the reader skips exactly one
    // record and goes on.
    writer.AppendFileTag(445);
    writer.AddAnsiString(QStringLiteral("emReport"));
    writer.AddAnsiString(QStringLiteral("ekHTM"));
    writer.AppendFileTag(EndFileTag);
    TSExportPrefs prefs;
    ASSERT_TRUE(prefs.ReadFromTagFile(*ReaderOf(writer))) << c.Mode << " " << c.Kind;
    // Both modes must still have the kind a new object starts with. In the first case emSheet is a
    // known mode, so a record applied by halves would show up here.
    for (TSExportMode mode : {TSExportMode::emSheet, TSExportMode::emChart})
      EXPECT_EQ(prefs.GetExportKind(mode), TSExportKind::ekXLS) << c.Mode << " " << c.Kind;
    EXPECT_EQ(prefs.GetExportKind(TSExportMode::emReport), TSExportKind::ekHTM);
  }
}

TEST(ExportPrefs, SheetKindDefaultsDifferOnlyInTheirReportKind) {
  TSListSheetExportPrefs list;
  list.SetProgramDefaults();
  EXPECT_EQ(list.GetExportKind(TSExportMode::emSheet), TSExportKind::ekXLS);
  EXPECT_EQ(list.GetExportKind(TSExportMode::emChart), TSExportKind::ekPNG);
  EXPECT_EQ(list.GetExportKind(TSExportMode::emReport), TSExportKind::ekPDF);
  EXPECT_EQ(list.ExportMode, TSExportMode::emSheet);
  EXPECT_EQ(list.ExportModeReportKind, TSReportKind::rkListSheet);
  // Different classes: never equal, and each reads the other's records.
  TSResponseSheetExportPrefs response;
  response.SetProgramDefaults();
  EXPECT_FALSE(response.IsEqual(&list));
  // The report kind travels with the data and is not fixed by the class: after the assignment,
  // response sheet prefs hold rkListSheet.
  response.Assign(&list);
  EXPECT_EQ(response.ExportModeReportKind, TSReportKind::rkListSheet);
}

TEST(PackagePrefs, RecordsInOrderAndRoundTrip) {
  TSPackagePrefs prefs;
  // Read back as a signed number without conversion, this value would become -2147482608.
  prefs.LocalizationLocaleId = 0x80000410u;  // above the signed range
  prefs.Options = {TSPackagePrefsOption::ppoLocalization, TSPackagePrefsOption::ppoPassword};
  prefs.SetPassword(QStringLiteral("pkg"));
  prefs.Permissions = {TSPermission::peExport, TSPermission::pePrint, TSPermission::peShelfMode};
  TSTagFile701 writer;
  prefs.WriteToTagFile(writer);
  auto reader = ReaderOf(writer);
  // The order is fixed: 1105 comes before 653 although its number is higher.
  EXPECT_EQ(RemainingRecordTags(*reader), (QList<int>{1105, 653, 654, 655, EndFileTag}));
  const auto read = RoundTrip(prefs);
  EXPECT_EQ(read->LocalizationLocaleId, 0x80000410u);
  EXPECT_EQ(read->Permissions, prefs.Permissions);
  EXPECT_EQ(read->Options, prefs.Options);
  EXPECT_TRUE(read->VerifyPassword(QStringLiteral("pkg")));
  EXPECT_FALSE(read->VerifyPassword(QStringLiteral("PKG")));

  // A password that an older file holds in clear is kept only as its hash.
  TSTagFile701 old;
  // Tag 654 is also among the records that current prefs write, so the reader has to deal with a
  // clear password under a tag still in use.
  old.AppendString(654, QStringLiteral("vecchia"));
  old.AppendFileTag(EndFileTag);
  TSPackagePrefs fromOld;
  ASSERT_TRUE(fromOld.ReadFromTagFile(*ReaderOf(old)));
  EXPECT_TRUE(fromOld.PasswordHash.startsWith(QStringLiteral("$argon2id$")));
  EXPECT_TRUE(fromOld.VerifyPassword(QStringLiteral("vecchia")));
  EXPECT_FALSE(fromOld.VerifyPassword(QStringLiteral("vecchi")));

  // Unknown names of options and permissions are skipped.
  TSTagFile701 future;
  future.AppendFileTag(655);
  // The unknown name comes first, so that a reader giving up at it would miss peLoad.
  future.AddAnsiString(QStringLiteral("peTeleport"));
  future.AddAnsiString(QStringLiteral("peLoad"));
  future.AppendFileTag(EndFileTag);
  TSPackagePrefs fromFuture;
  ASSERT_TRUE(fromFuture.ReadFromTagFile(*ReaderOf(future)));
  EXPECT_EQ(fromFuture.Permissions, TSPermissions{TSPermission::peLoad});
}
