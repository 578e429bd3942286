// Product files: the header, saving and loading, backups with the rotating history, and
// saves that fail without losing the file in place.
#include <QtCore/qstringliteral.h>

#include "foundation/paths.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/presentation.h"
#include "repository/productfile.h"
#include "repositoryfixture.h"
#include "support/filesizelimit.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Writes a packed file with the given header records, then an empty object.
struct TSHeaderRecord {
  // Decides which of the other two members is written: 220 takes Number, any other tag takes Text,
  // even one the header does not know.
  int Tag;
  QString Text;  // for 200 and 210
  int Number = 0;  // for 220
};

// Without AEndTag the file stops after the header records, so neither the end of the header nor
// the object follows.
void WriteHeaderFile(const QString& APath, const QList<TSHeaderRecord>& ARecords, bool AEndTag = true) {
  TSTagFile701 file;
  for (const TSHeaderRecord& r : ARecords) {
    if (r.Tag == 220) file.AppendInteger(r.Tag, r.Number);
    else file.AppendString(r.Tag, r.Text);
  }
  if (AEndTag) {
    // The first 9 closes the header and the second the object; between them, 767 carries the code
    // that the loaded datamart must report.
    file.AppendFileTag(9);
    file.AppendString(767, u"DM"_s);
    file.AppendFileTag(9);
  }
  // A fatal assertion leaves only this function, and Google Test allows it only where the return
  // type is void; the calling test would still go on.
  ASSERT_TRUE(file.SaveToFile(APath, true));
}

}  // namespace

class ProductFileHeader : public RepositoryTest {};

TEST_F(ProductFileHeader, AcceptsRefusesAndMarksOlderFiles) {
  struct TSCase {
    // Shown by SCOPED_TRACE, so a failure inside the loop names its case.
    const char* Name;
    QList<TSHeaderRecord> Records;
    bool EndTag;
    bool Result;
    int Message;  // 0: none
    QStringList Args;
    bool Outdated;
  };
  // The kind record joins the names of the object kind and of the file kind, with nothing between
  // them.
  const QString kind = u"rokDatamartpfkDictionary"_s;
  // A version packs release and build as major * 1000000 + minor * 1000 + build: 7002000 reads as
  // 7.2.0 and is refused as newer than 7.1. 7000999 is build 999 of 7.0: it loads, but marks the
  // datamart outdated. 7001999 is still 7.1, so it loads unmarked. Every header record may be
  // missing, but the end of the header may not.
  const QList<TSCase> cases = {
      {"only the version", {{220, {}, 7001004}}, true, true, 0, {}, false},
      {"full header", {{200, u"Tolvar"_s}, {210, kind}, {220, {}, 7001004}}, true, true, 0, {}, false},
      {"order is free", {{220, {}, 7001004}, {210, kind}, {200, u"Tolvar"_s}}, true, true, 0, {}, false},
      {"last build of 7.1", {{220, {}, 7001999}}, true, true, 0, {}, false},
      {"release 7.2", {{220, {}, 7002000}}, true, false, 9408, {u"7.2.0"_s}, false},
      {"last build of 7.0", {{220, {}, 7000999}}, true, true, 0, {}, true},
      {"identification trimmed, any case", {{200, u"  tolvar "_s}}, true, true, 0, {}, false},
      {"other maker", {{200, u"Other"_s}}, true, false, 9406, {}, false},
      {"other kind", {{210, u"rokDatamartpfkConfiguration"_s}}, true, false, 9407, {}, false},
      {"kind compared exactly", {{210, u"rokdatamartpfkDictionary"_s}}, true, false, 9407, {}, false},
      {"unknown header tag", {{201, u"x"_s}}, true, false, 9405, {}, false},
      {"no end of header", {{220, {}, 7001004}}, false, false, 0, {}, false},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Path(u"DM.dict"_s);
    WriteHeaderFile(path, c.Records, c.EndTag);
    // The fixture gathers dialogs over the whole test; without this a later case would count those
    // of an earlier one.
    ui.Dialogs.clear();
    // A new object for each case, so neither the outdated state nor the code can come from the
    // case before.
    TSDatamart datamart;
    int version = 0;
    EXPECT_EQ(datamart.LoadFromProductFile(TSProductFileKind::pfkDictionary, version, path), c.Result);
    if (c.Message) EXPECT_TRUE(Shown(c.Message, c.Args));
    else EXPECT_EQ(DialogCount(), 0);
    EXPECT_EQ(datamart.States.Contains(TSObjectState::osOutdated), c.Outdated);
    if (c.Result) EXPECT_EQ(datamart.GetCode(), u"DM"_s);
  }
}

TEST_F(ProductFileHeader, ContentErrorsAreReportedOnceWithTheirTags) {
  TSTagFile701 file;
  // The header is valid, so loading gets as far as the content, where 4242 is a tag the datamart
  // does not know.
  file.AppendInteger(220, 7001004);
  file.AppendFileTag(9);
  file.AppendString(767, u"DM"_s);
  file.AppendString(4242, u"x"_s);
  file.AppendFileTag(9);
  const QString path = Path(u"DM.dict"_s);
  ASSERT_TRUE(file.SaveToFile(path, true));
  TSDatamart datamart;
  int version = 0;
  EXPECT_FALSE(datamart.LoadFromProductFile(TSProductFileKind::pfkDictionary, version, path));
  EXPECT_EQ(DialogCount(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(u"DM.dict"_s));
  // The main text names the file, the expanded text the offending tag.
  EXPECT_TRUE(ui.Dialogs[0].ExpandedText.contains(u"4242"_s));
  EXPECT_EQ(datamart.GetCode(), u"DM"_s);  // what was read stays

  TSDatamart missing;
  // Neither a path without a file nor a file that is not in the packed format may pass for an
  // empty datamart; both answer false.
  EXPECT_FALSE(missing.LoadFromProductFile(TSProductFileKind::pfkDictionary, version, Path(u"none.dict"_s)));
  QFile garbage(Path(u"garbage.dict"_s));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a packed tag file");
  garbage.close();
  EXPECT_FALSE(missing.LoadFromProductFile(TSProductFileKind::pfkDictionary, version, garbage.fileName()));
}

class ProductFileSave : public RepositoryTest {
 protected:
  // A data warehouse with two languages and a datamart in two localizations.
  static void Fill(TSDatawarehouse& ADatawarehouse) {
    ADatawarehouse.SetCode(u"DW"_s);
    ADatawarehouse.SetName(u"Vendite"_s);
    ADatawarehouse.SetDefaultLanguage(ADatawarehouse.AcquireLanguage(1040));
    TSLanguage* english = ADatawarehouse.AcquireLanguage(1033);
    // The array is indexed by the enumerator's ordinal. The changed text belongs to one language
    // only, and the round trip must bring it back there.
    english->SystemStrings[std::size_t(Ord(TSSystemStringKind::sskBandTotal))] = u"Sum"_s;
    // Built on the data warehouse, which lists it in Datamarts from then on; nothing here deletes
    // it.
    auto* datamart = new TSDatamart(&ADatawarehouse);
    datamart->SetCode(u"ORDERS"_s);
    datamart->States.Include(TSObjectState::osPublic);
    datamart->SetDefaultLocalization(datamart->AcquireLocalization(1040));
    // The datamart's second locale, 2057, is not among the warehouse's languages, 1040 and 1033:
    // the two sets are independent.
    datamart->AcquireLocalization(2057);
    datamart->SetDescriptionText(u"Ordini"_s, 1040);
    datamart->SetDescriptionText(u"Orders"_s, 2057);
    // Given without a locale, unlike the descriptions, so 2057 has no guide of its own.
    datamart->SetGuide(u"Gli ordini dei clienti"_s);
  }
  QString ConfPath() const { return Path(u"System/Datawarehouse.conf"_s); }
  // The history folder lies beside the file it serves; an empty name gives the folder itself.
  QString HistoryPath(const QString& AName = {}) const { return Path(u"System/History/"_s + AName); }
  // Sorted by name, which is also numeric order because the copies' numbers have a fixed width;
  // the marker follows them, as digits sort before letters.
  QStringList History() const {
    return QDir(HistoryPath()).entryList(QDir::Files, QDir::Name);
  }
  // The number is padded with zeros to ten digits: Copy(12) is Datawarehouse.conf.0000000012.hist.
  static QString Copy(int ANumber) {
    return u"Datawarehouse.conf."_s + QStringLiteral("%1").arg(ANumber, 10, 10, QChar(u'0')) + u".hist"_s;
  }
  // Leaves an empty file at the path, making its folders if needed; the content of a file already
  // there is lost.
  void Touch(const QString& APath) {
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
};

TEST_F(ProductFileSave, RoundTripThroughAConfigurationFile) {
  TSDatawarehouse source;
  Fill(source);
  // Set before saving to show that a successful save clears it.
  source.States.Include(TSObjectState::osOutdated);
  ASSERT_TRUE(source.SaveToProductFile(TSProductFileKind::pfkConfiguration, ConfPath()));
  EXPECT_FALSE(source.States.Contains(TSObjectState::osOutdated));

  TSDatawarehouse read;
  int version = 0;
  ASSERT_TRUE(read.LoadFromProductFile(TSProductFileKind::pfkConfiguration, version, ConfPath()));
  // Filled by the load from the file's header, so this is also the version that saving writes.
  EXPECT_EQ(version, 7001004);
  EXPECT_TRUE(read.IsEqual(&source));
  EXPECT_EQ(read.GetName(), u"Vendite"_s);
  ASSERT_EQ(read.Languages.Count(), 2);
  EXPECT_EQ(read.GetDefaultLanguage()->GetLocaleId(), 1040u);
  EXPECT_EQ(SystemString(read.AcquireLanguage(1033)->SystemStrings, TSSystemStringKind::sskBandTotal), u"Sum"_s);
  auto* datamart = static_cast<TSDatamart*>(read.Datamarts.FirstObject());
  ASSERT_NE(datamart, nullptr);
  EXPECT_TRUE(datamart->States.Contains(TSObjectState::osPublic));
  EXPECT_EQ(datamart->Presentation->Localizations.Count(), 2);
  // Switching to 2057 separates the two texts: the description has its own there, while the guide
  // does not.
  datamart->SetActiveLocalization(datamart->AcquireLocalization(2057));
  EXPECT_EQ(datamart->GetDescription(), u"Orders"_s);
  EXPECT_EQ(datamart->GetGuide(), u"Gli ordini dei clienti"_s);  // default locale stands in

  // The same content as a data stream from the server.
  TSTagFile701 image;
  QByteArray stream;
  // Turns the saved file into the bytes LoadFromDataStream takes: loaded with the packed flag on,
  // written with it off.
  ASSERT_TRUE(image.LoadFromFile(ConfPath(), true));
  ASSERT_TRUE(image.SaveToStream(stream, false));
  TSDatawarehouse remote;
  EXPECT_TRUE(remote.LoadFromDataStream(TSProductFileKind::pfkConfiguration, version, stream));
  EXPECT_TRUE(remote.IsEqual(&source));
  // The same bytes with another kind asked for: the header says configuration, so they are
  // refused.
  EXPECT_FALSE(remote.LoadFromDataStream(TSProductFileKind::pfkDictionary, version, stream));
  EXPECT_FALSE(remote.LoadFromDataStream(TSProductFileKind::pfkConfiguration, version, QByteArray("junk")));
}

TEST_F(ProductFileSave, HistoryKeepsTenNumberedCopies) {
  TSDatawarehouse datawarehouse;
  Fill(datawarehouse);
  ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration, ConfPath()));
  EXPECT_TRUE(History().isEmpty());  // nothing to keep the first time
  const QByteArray first = ReadAll(ConfPath());
  datawarehouse.SetName(u"Second"_s);
  // The second save is the first to find a file in place: it keeps that file as copy 1 and adds a
  // marker with the default count of ten.
  ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration, ConfPath()));
  EXPECT_EQ(History(), (QStringList{Copy(1), u"Datawarehouse.conf.max10"_s}));
  EXPECT_EQ(ReadAll(HistoryPath(Copy(1))), first);
  // These bring the saves to 13. Each one after the first makes a copy, so numbers run to 12, and
  // keeping ten leaves 3 to 12.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration, ConfPath()));
  QStringList expected;
  for (int i = 3; i <= 12; ++i) expected << Copy(i);
  expected << u"Datawarehouse.conf.max10"_s;
  EXPECT_EQ(History(), expected);
}

TEST_F(ProductFileSave, MarkersSetTheCountAndOnlyExactNamesAreTouched) {
  // Copies 1 to 5 with a marker of 3: the backup adds number 6, then deletes down to the three
  // newest, 4, 5 and 6.
  for (int i = 1; i <= 5; ++i) Touch(HistoryPath(Copy(i)));
  Touch(HistoryPath(u"Datawarehouse.conf.max3"_s));
  Touch(HistoryPath(u"Datawarehouse.conf.abcdefghij.hist"_s));   // not a copy: never counted nor deleted
  Touch(HistoryPath(u"Other.conf.0000000001.hist"_s));            // another file's copy
  Touch(HistoryPath(u"Datawarehouse.conf.bak.0000000001.hist"_s));  // a name a glob would catch
  Touch(ConfPath());
  QString backup;
  ASSERT_TRUE(BackupFile(ConfPath(), backup, true));
  EXPECT_EQ(backup, HistoryPath(Copy(6)));
  EXPECT_FALSE(QFile::exists(ConfPath()));  // the dialogs' backup moves the file
  // The three files with similar names are still there: they neither used up the count nor were
  // deleted.
  EXPECT_EQ(History(), (QStringList{Copy(4), Copy(5), Copy(6), u"Datawarehouse.conf.abcdefghij.hist"_s,
                                    u"Datawarehouse.conf.bak.0000000001.hist"_s, u"Datawarehouse.conf.max3"_s,
                                    u"Other.conf.0000000001.hist"_s}));
}

TEST_F(ProductFileSave, LargestMarkerWinsAndOthersAreDeleted) {
  // The markers must be compared as numbers: as text, max5 would come after max12 and win.
  Touch(HistoryPath(u"Datawarehouse.conf.max5"_s));
  Touch(HistoryPath(u"Datawarehouse.conf.max12"_s));
  Touch(ConfPath());
  QString backup;
  ASSERT_TRUE(BackupFile(ConfPath(), backup, true));
  EXPECT_EQ(History(), (QStringList{Copy(1), u"Datawarehouse.conf.max12"_s}));

  QDir(HistoryPath()).removeRecursively();
  Touch(HistoryPath(u"Datawarehouse.conf.max1000"_s));  // four characters: not a count
  // Made again because the backup above moved the file away.
  Touch(ConfPath());
  ASSERT_TRUE(BackupFile(ConfPath(), backup, true));
  // The malformed marker is deleted, and one with the default count takes its place.
  EXPECT_EQ(History(), (QStringList{Copy(1), u"Datawarehouse.conf.max10"_s}));
}

TEST_F(ProductFileSave, SequenceWrapsAfterTheLargestNumber) {
  // The largest value of a signed 32-bit integer: adding one would overflow, so numbering starts
  // again from 1.
  Touch(HistoryPath(u"Datawarehouse.conf.2147483647.hist"_s));
  Touch(ConfPath());
  QString backup;
  ASSERT_TRUE(BackupFile(ConfPath(), backup, true));
  EXPECT_EQ(backup, HistoryPath(Copy(1)));
}

TEST_F(ProductFileSave, ConnectionFilesKeepOnePreviousVersionBeside) {
  TSDatawarehouse datawarehouse;
  Fill(datawarehouse);
  const QString path = Path(u"x.conn"_s);
  ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConnection, path));
  const QByteArray first = ReadAll(path);
  datawarehouse.SetName(u"Second"_s);
  ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConnection, path));
  // The previous version takes the file's own name plus .hist, with no number and no history
  // folder.
  EXPECT_EQ(ReadAll(path + u".hist"_s), first);
  const QByteArray second = ReadAll(path);
  // Nothing has changed since the second save, yet the copy is still replaced: it holds the file
  // as it was before the latest save, so the first version is gone.
  ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConnection, path));
  EXPECT_EQ(ReadAll(path + u".hist"_s), second);
  EXPECT_FALSE(QDir(Path(u"History"_s)).exists());
}

TEST_F(ProductFileSave, AFailedWriteKeepsTheFileInPlaceAndAnswersFalse) {
  TSDatawarehouse datawarehouse;
  Fill(datawarehouse);
  ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration, ConfPath()));
  const QByteArray before = ReadAll(ConfPath());
  datawarehouse.SetName(u"Changed"_s);
  // Only a save that succeeds clears this state, so it must still be set after the failure.
  datawarehouse.States.Include(TSObjectState::osOutdated);
  {
    // The limit holds only inside this block, so the saves further down can write again. Sixteen
    // bytes are fewer than the file needs, so the copy for the history already fails and the save
    // stops before touching the file in place.
    const ulmaro::test::TSFileSizeLimit limit(16);
    EXPECT_FALSE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration, ConfPath()));
  }
  EXPECT_TRUE(Shown(8001, {ConfPath()}));  // the backup copy could not be written
  EXPECT_EQ(ReadAll(ConfPath()), before);
  EXPECT_TRUE(datawarehouse.States.Contains(TSObjectState::osOutdated));

  // Without a backup the write itself fails.
  const QString info = Path(u"System/Datawarehouse.info"_s);
  // This kind is saved without a history copy, so the limit below strikes the write itself and
  // another message appears, 9903 instead of 8001.
  ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkInformation, info));
  const QByteArray infoBefore = ReadAll(info);
  datawarehouse.SetName(u"Changed again"_s);
  {
    const ulmaro::test::TSFileSizeLimit limit(16);
    EXPECT_FALSE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkInformation, info));
  }
  EXPECT_TRUE(Shown(9903, {info}));
  // The failed write must not have truncated the old file: its content is the same, byte for byte.
  EXPECT_EQ(ReadAll(info), infoBefore);

  // A folder that cannot be made: no file, no message of its own.
  ui.Dialogs.clear();
  // ConfPath() is a file by now, so no folder of that name can be made to hold the new one.
  EXPECT_FALSE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration, ConfPath() + u"/inside.conf"_s));
  EXPECT_EQ(DialogCount(), 0);
}

TEST_F(ProductFileSave, ReadOnlyFilesAreOverwrittenOnlyWhenConfirmed) {
  TSTagFile701 file;
  file.AppendInteger(220, 7001004);
  const QString path = Path(u"notes.info"_s);
  ASSERT_TRUE(SaveTagFileToFile(path, file, true, false, false, false, false));
  const QByteArray before = ReadAll(path);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
  // Changes the content, so comparing bytes tells whether the file was really written.
  file.AppendInteger(220, 7001005);
  // Answers are queued before the call, as the question is asked during the save.
  ui.QueueAnswer(TSMsgAnswer::No);
  // A refusal counts as a failed save: the answer is false and the old bytes stay.
  EXPECT_FALSE(SaveTagFileToFile(path, file, true, false, false, false, false));
  EXPECT_TRUE(Shown(7114, {path}));
  EXPECT_EQ(ReadAll(path), before);
  ui.QueueAnswer(TSMsgAnswer::Yes);
  EXPECT_TRUE(SaveTagFileToFile(path, file, true, false, false, false, false));
  EXPECT_NE(ReadAll(path), before);
  // Product files overwrite read-only files without asking.
  QFile::setPermissions(path, QFile::ReadOwner);
  ui.Dialogs.clear();
  // Only the fourth argument differs from the calls above; it allows overwriting a read-only file
  // with no question.
  EXPECT_TRUE(SaveTagFileToFile(path, file, true, true, false, false, false));
  EXPECT_EQ(DialogCount(), 0);
}

TEST(ProductFileNames, ComponentsFromNamesCannotLeaveTheirFolder) {
  EXPECT_EQ(SafeFileNameComponent(u"Vendite"_s), u"Vendite"_s);
  EXPECT_EQ(SafeFileNameComponent(u"../../etc/passwd"_s).contains(u'/'), false);
  // Made only of dots, the name would mean the parent folder; each dot becomes an underscore, so
  // two dots give two.
  EXPECT_EQ(SafeFileNameComponent(u".."_s), u"__"_s);
  EXPECT_EQ(SafeFileNameComponent(u"."_s), u"_"_s);
  // Wildcards are replaced one for one as well, so the length of the name does not change.
  EXPECT_EQ(SafeFileNameComponent(u"a*b?c"_s), u"a_b_c"_s);
  // An empty name must still give some text, or the path built with it would name the folder
  // instead of a file in it.
  EXPECT_FALSE(SafeFileNameComponent({}).isEmpty());
}
