// Document files: the head of the file, header records read back, the kind check, the
// exclusive lock and its question, permissions, saves that fail without harm, protection
// notices, and work areas.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formats/customformfile.h"
#include "formats/documenthost.h"
#include "formats/printprefs.h"
#include "formats/workareafile.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "support/filesizelimit.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Saves, loads and locks small documents in a temporary folder, and checks the bytes, states and
// messages that result. TSTestFormFile stands for a document of a chosen kind with one record of
// its own, under this tag, while TSTestHost answers for favourites and protection notices.
// Messages go to a scripted interface: a test queues the answer before the call that asks, then
// ShownIds turns the dialogs back into message numbers and clears them. A saved document keeps its
// file locked, so tests unlock it before another object loads it, unless the lock is what they are
// testing.
inline constexpr int TestBodyFileTag = 7777;

// A window document with one record of its own, of any kind.
class TSTestFormFile : public TSCustomFormFile {
  TS_TAGFILE_CLASS(TSTestFormFile, TSCustomFormFile)

 public:
  // FKind is set before the body runs, and Kind() and CanDesign() already answer for this class
  // here, which they would not do inside a base class constructor.
  explicit TSTestFormFile(TSCustomFileKind AKind = TSCustomFileKind::cfkQuery) : FKind(AKind) { ResetPermissions(); }
  QString Body;
  TSCustomFileKind Kind() const override { return FKind; }
  bool CanDesign() const override { return FKind == TSCustomFileKind::cfkQuery; }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    // Tags other than the body's go to the base class, which reads the header records; true tells
    // the caller that the record was taken.
    if (AFileTag != TestBodyFileTag) return inherited::ReadTag(ATagFile, AFileTag);
    Body = ATagFile.NextString();
    return true;
  }
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendString(TestBodyFileTag, Body);
    inherited::WriteTags(ATagFile);
  }

 private:
  TSCustomFileKind FKind;
};

class TSTestHost : public TSDocumentHost {
 public:
  // Registers itself for its own lifetime, so each test of the fixture starts with a fresh host
  // and leaves none behind.
  TSTestHost() { SetDocumentHost(this); }
  ~TSTestHost() override { SetDocumentHost(nullptr); }
  bool NotifyProtections() const override { return Notify; }
  void ClearNotifyProtections() override { Notify = false; }
  bool IsFavorite(const QString& AFilePath) const override { return Favorites.contains(AFilePath); }
  bool Notify = true;
  QStringList Favorites;
};

class DocumentFile : public ::testing::Test {
 protected:
  QString Path(const QString& AName) const { return folder.filePath(AName); }
  // The numbers of the messages shown since the last call, told apart by their texts.
  QList<int> ShownIds() {
    // Some messages are deferred; without draining them first they would turn up in a later call,
    // or not at all.
    DrainDeferredMessages();
    QList<int> result;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) {
      // A dialog that matches none of these numbers adds nothing to the result, so a test that
      // expects another message has to add its number here.
      for (int id : {7112, 7114, 8411, 8412, 8423, 9047, 9101, 9115, 9372, 9451, 9903}) {
        QString pattern = QRegularExpression::escape(SplitMessageMarkup(CatalogueText(id)).Text);
        pattern.replace(u"\\%s"_s, u".*"_s);  // escape() also escaped the "%"
        // The pattern is anchored so that the whole text must match; a catalogue text that merely
        // occurs inside a longer message does not count.
        if (QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(dialog.Text).hasMatch())
          result << id;
      }
    }
    // Cleared so that the next call reports new messages only. Tests that need a dialog's text
    // must read it before calling this.
    ui.Dialogs.clear();
    return result;
  }
  // The plain image of a packed file.
  static QByteArray PlainImage(const QString& APath) {
    const auto tagFile = TSTagFile::CreateTagFileFromFile(APath, {}, true);
    // A file that cannot be opened gives an empty image, so the comparison in the test fails
    // instead of the helper crashing.
    return tagFile ? tagFile->Image() : QByteArray();
  }
  std::unique_ptr<TSTestFormFile> Saved(const QString& AName, const QString& ABody = u"body"_s) {
    auto document = std::make_unique<TSTestFormFile>();
    document->Body = ABody;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(document->SaveToFile(Path(AName)));
    return document;
  }

  QTemporaryDir folder;
  TSScriptedMessageUI ui;
  TSTestHost host;
};

TEST_F(DocumentFile, HeadOfTheFileHoldsKindNumberAndVersion) {
  const struct {
    TSCustomFileKind Kind;
    QByteArray Record;
  } cases[] = {{TSCustomFileKind::cfkQuery, QByteArray::fromHex("ff037f036c")},
               {TSCustomFileKind::cfkPackage, QByteArray::fromHex("ff037f0758")}};
  for (const auto& c : cases) {
    TSTestFormFile document(c.Kind);
    const QString path = Path(u"head.qry"_s);
    // Both kinds are saved under the same .qry name, so the head must follow the document's kind
    // and not the extension.
    ASSERT_TRUE(document.SaveToFile(path));
    const QByteArray image = PlainImage(path);
    // The 14 bytes are the 5 of the kind record, which differ by kind, and 9 shared ones, the same
    // that open a clipboard copy below.
    EXPECT_EQ(image.mid(TagFileSignatureLength, 14), c.Record + QByteArray::fromHex("ff020130047f6ba96b"));
    EXPECT_TRUE(image.endsWith(QByteArray::fromHex("ff0109")));
  }
  TSWorkAreaFile workArea;
  ASSERT_TRUE(workArea.SaveToFile(Path(u"head.wrk"_s)));
  EXPECT_EQ(PlainImage(Path(u"head.wrk"_s)).mid(TagFileSignatureLength, 5), QByteArray::fromHex("ff037f0b44"));

  // A clipboard copy starts with the version record.
  const auto image = TSTestFormFile().CopyToClipboardFile();
  EXPECT_TRUE(image->Image().startsWith(QByteArray::fromHex("ff020130047f6ba96b")));
}

TEST_F(DocumentFile, HeaderRecordsAndStampsReadBack) {
  TSTestFormFile document;
  document.Body = u"vendite"_s;
  document.CustomFormFilePrefs->OpenMode = TSOpenMode::omPrint;
  document.CustomFormFilePrefs->OpenModeReportKind = TSReportKind::rkChart;
  document.CustomFormFilePrefs->Options = {TSCustomFormFilePrefsOption::cffpoForceDatamartInput};
  // peLoad has to stay in the set, or the load further down would be refused.
  document.CustomFormFilePrefs->Permissions = {TSPermission::peLoad, TSPermission::peSave, TSPermission::pePrint};
  // This option decides whether a report kind's print settings reach the file: the chart's 3
  // copies come back, the response sheet's 5 do not.
  document.GetPrintPrefs(TSReportKind::rkChart).Options.Include(TSPrintPrefsOption::ppoPersistent);
  document.GetPrintPrefs(TSReportKind::rkChart).SetCopies(3);
  document.GetPrintPrefs(TSReportKind::rkResponseSheet).SetCopies(5);  // not persistent: not written
  const QString path = Path(u"stamps.qry"_s);
  ASSERT_TRUE(document.SaveToFile(path));
  const TDateTime created = document.CreationDateTime;
  EXPECT_NE(created, NullDateTime);
  // The first save gives both stamps the same moment.
  EXPECT_EQ(document.LastEditDateTime, created);
  EXPECT_EQ(document.ProductRelease, Product().Release);

  // While this document holds the lock, the load below would stop to ask about it.
  document.UnlockFile();
  TSTestFormFile read;
  ASSERT_TRUE(read.LoadFromFile(path));
  EXPECT_EQ(read.Body, u"vendite"_s);
  // Date values count days, and a day has 24 * 60 * 60 * 1000 = 86400000 milliseconds, so the
  // tolerance is one millisecond.
  EXPECT_NEAR(read.CreationDateTime, created, 1.0 / 86400000);  // the file keeps milliseconds
  EXPECT_EQ(read.CustomFormFilePrefs->OpenMode, TSOpenMode::omPrint);
  EXPECT_EQ(read.CustomFormFilePrefs->OpenModeReportKind, TSReportKind::rkChart);
  EXPECT_EQ(read.CustomFormFilePrefs->Options, document.CustomFormFilePrefs->Options);
  EXPECT_EQ(read.CustomFormFilePrefs->Permissions, document.CustomFormFilePrefs->Permissions);
  EXPECT_EQ(read.GetPrintPrefs(TSReportKind::rkChart).GetCopies(), 3);
  EXPECT_NE(read.GetPrintPrefs(TSReportKind::rkResponseSheet).GetCopies(), 5);
  EXPECT_EQ(read.ProductRelease, Product().Release);
  EXPECT_FALSE(read.Modified());
  EXPECT_EQ(read.GetFilePath(), path);

  // The creation stamp stays at later saves; the last edit moves on.
  read.LastEditDateTime = NullDateTime;
  ASSERT_TRUE(read.SaveToFile(path));
  EXPECT_NEAR(read.CreationDateTime, created, 1.0 / 86400000);  // the file keeps milliseconds
  EXPECT_NE(read.LastEditDateTime, NullDateTime);
  EXPECT_TRUE(ShownIds().isEmpty());
}

TEST_F(DocumentFile, KindNumberIsChecked) {
  TSTestFormFile package(TSCustomFileKind::cfkPackage);
  ASSERT_TRUE(package.SaveToFile(Path(u"a.pkg"_s)));
  package.UnlockFile();
  TSTestFormFile query;
  EXPECT_FALSE(query.LoadFromFile(Path(u"a.pkg"_s)));
  DrainDeferredMessages();
  // Read before ShownIds, which clears the dialogs.
  EXPECT_TRUE(ui.Dialogs.last().Text.contains(u"a.pkg"_s));
  EXPECT_EQ(ShownIds(), QList<int>{9372});

  // A work area holding 1000 is refused too.
  TSWorkAreaFile workArea;
  // Unlocked at once, so that the refusal below comes from the kind number and not from the lock.
  ASSERT_TRUE(Saved(u"q.qry"_s)->UnlockFile());
  EXPECT_FALSE(workArea.LoadFromFile(Path(u"q.qry"_s)));
  EXPECT_EQ(ShownIds(), QList<int>{9372});

  // Record 1 holding 0 is a legacy query: marked, read by the legacy import, which this
  // build does not hold, so the load fails with the read error.
  TSTagFile701 legacy;
  legacy.Append();
  legacy.AddInteger(0);
  legacy.AppendFileTag(EndFileTag);
  ASSERT_TRUE(legacy.SaveToFile(Path(u"old.qry"_s), true));
  TSTestFormFile old;
  ui.Dialogs.clear();
  EXPECT_FALSE(old.LoadFromFile(Path(u"old.qry"_s)));
  // The mark is set although the load fails, so a caller can still tell a legacy file from a
  // damaged one.
  EXPECT_TRUE(old.Flags.Contains(TSCustomFileFlag::cffLegacy));
  EXPECT_TRUE(ui.StatusTexts.contains(CatalogueText(6592)));
  EXPECT_EQ(ShownIds(), QList<int>{9372});
  // A work area has no legacy form.
  TSWorkAreaFile oldWorkArea;
  // The same file that marked the query as legacy is plainly refused by a work area, with the mark
  // left clear.
  EXPECT_FALSE(oldWorkArea.LoadFromFile(Path(u"old.qry"_s)));
  EXPECT_FALSE(oldWorkArea.Flags.Contains(TSCustomFileFlag::cffLegacy));
  EXPECT_EQ(ShownIds(), QList<int>{9372});

  TSTestFormFile missing;
  ui.Dialogs.clear();
  EXPECT_FALSE(missing.LoadFromFile(Path(u"none.qry"_s)));
  EXPECT_EQ(ShownIds(), QList<int>{9101});
  // A failed load must not leave its path behind, or a later save could go to a file that was
  // never opened.
  EXPECT_TRUE(missing.GetFilePath().isEmpty());
}

TEST_F(DocumentFile, OpenDocumentLocksItsFile) {
  // Kept in a variable because the lock belongs to this object; the loads below meet it until
  // UnlockFile.
  const auto first = Saved(u"locked.qry"_s);
  EXPECT_TRUE(first->FileHandle.IsLocked());
  EXPECT_FALSE(first->Readonly());

  // Another opener is asked; "No" fails the load without a further message.
  TSTestFormFile second;
  // The answer is queued before the load, since the question comes up while LoadFromFile is
  // running.
  ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_FALSE(second.LoadFromFile(Path(u"locked.qry"_s)));
  EXPECT_EQ(ShownIds(), QList<int>{7112});

  // "Yes" opens it read-only.
  TSTestFormFile third;
  ui.QueueAnswer(TSMsgAnswer::Yes);
  ASSERT_TRUE(third.LoadFromFile(Path(u"locked.qry"_s)));
  EXPECT_TRUE(third.Readonly());
  EXPECT_EQ(third.GetFormCaption(), u"locked.qry (Sola lettura)"_s);

  // The lock goes with its document, and is taken again after a save.
  first->UnlockFile();
  TSTestFormFile fourth;
  // No answer is queued: third still has the file open, but read-only and without a lock, so
  // nothing is asked.
  ASSERT_TRUE(fourth.LoadFromFile(Path(u"locked.qry"_s)));
  EXPECT_TRUE(fourth.FileHandle.IsLocked());
  ASSERT_TRUE(fourth.SaveToFile(Path(u"locked.qry"_s)));
  EXPECT_TRUE(fourth.FileHandle.IsLocked());
  // A separate lock object shows that the file itself is held, not just that the document says so.
  TSFileLock other;
  EXPECT_FALSE(other.Lock(Path(u"locked.qry"_s)));
  fourth.UnlockFile();
  EXPECT_TRUE(other.Lock(Path(u"locked.qry"_s)));
}

TEST_F(DocumentFile, PermissionsDecideLoadingAndLocking) {
  // Without peSave: no lock, read-only caption, and the modified mark cannot be set.
  TSTestFormFile noSave;
  noSave.CustomFormFilePrefs->Permissions.Exclude(TSPermission::peSave);
  // The save goes through without peSave; the permission takes effect when the file is loaded
  // again.
  ASSERT_TRUE(noSave.SaveToFile(Path(u"nosave.qry"_s)));
  TSTestFormFile reader;
  ASSERT_TRUE(reader.LoadFromFile(Path(u"nosave.qry"_s)));
  EXPECT_FALSE(reader.FileHandle.IsLocked());
  EXPECT_TRUE(reader.GetFormCaption().endsWith(u" (Sola lettura)"_s));
  // Has no effect on a document that may not be saved, so it never counts as having changes to
  // keep.
  reader.SetModified(true);
  EXPECT_FALSE(reader.Modified());

  // Without peLoad the file is refused after it has been read.
  TSTestFormFile noLoad;
  noLoad.CustomFormFilePrefs->Permissions.Exclude(TSPermission::peLoad);
  ASSERT_TRUE(noLoad.SaveToFile(Path(u"noload.qry"_s)));
  // This document still has peSave and so holds a lock, which would raise its own question before
  // the permission is looked at.
  noLoad.UnlockFile();
  TSTestFormFile refused;
  EXPECT_FALSE(refused.LoadFromFile(Path(u"noload.qry"_s)));
  EXPECT_EQ(ShownIds(), QList<int>{9451});

  // A saved document marked modified is also unwritten; a save clears both.
  TSTestFormFile edited;
  edited.SetModified(true);
  // Without a file yet, the document is modified but not unwritten; after the first save the same
  // call sets both.
  EXPECT_FALSE(edited.States.Contains(TSObjectState::osUnwritten));
  ASSERT_TRUE(edited.SaveToFile(Path(u"edited.qry"_s)));
  edited.SetModified(true);
  EXPECT_TRUE(edited.States.Contains(TSObjectState::osUnwritten));
  ASSERT_TRUE(edited.SaveToFile(Path(u"edited.qry"_s)));
  EXPECT_FALSE(edited.Modified());
  EXPECT_FALSE(edited.States.Contains(TSObjectState::osUnwritten));
}

TEST_F(DocumentFile, OlderVersionsImplyPermissions) {
  // The cases sit on both sides of the version limits. 4999999 lists nothing and still gets
  // peDesign and peShelfMode; 5001000 gets peShelfMode on top of its listed peSave; 5001001, one
  // higher, gets just what it lists, and the unknown name is dropped.
  const struct {
    int Version;
    QStringList Listed;
    TSPermissions Expected;
  } cases[] = {
      {4999999, {}, {TSPermission::peDesign, TSPermission::peShelfMode}},
      {5001000, {u"peSave"_s}, {TSPermission::peShelfMode, TSPermission::peSave}},
      {5001001, {u"peSave"_s, u"peUnknown"_s}, {TSPermission::peSave}},
  };
  for (const auto& c : cases) {
    TSTagFile701 file;
    file.Append();
    // The first record holds the kind number, here a query's, which is checked before anything
    // else can be loaded.
    file.AddInteger(1000);
    file.AppendInteger(303, c.Version);
    file.AppendFileTag(308);
    file.AppendFileTag(320);
    for (const QString& name : c.Listed) file.AddAnsiString(name);
    // Two ends are needed: the first closes the object opened by 308, the second closes the file.
    file.AppendFileTag(EndFileTag);
    file.AppendFileTag(EndFileTag);
    const QString path = Path(u"v%1.qry"_s.arg(c.Version));
    ASSERT_TRUE(file.SaveToFile(path, true));
    TSTestFormFile document;
    document.CustomFormFilePrefs->Permissions = {};
    // peLoad missing is fine here: the test file makes its reader the creator.
    struct TSCreator : TSTestFormFile {
      bool IsCreator() const override { return true; }
    } reader;
    ASSERT_TRUE(reader.LoadFromFile(path)) << c.Version;
    EXPECT_EQ(reader.CustomFormFilePrefs->Permissions, c.Expected) << c.Version;
    // The document keeps the version found in the file, not the current one.
    EXPECT_EQ(reader.FileFormatVersion, c.Version);
  }
}

TEST_F(DocumentFile, FailedSavesLeaveTheOldDocument) {
  auto document = Saved(u"keep.qry"_s, u"first"_s);
  const QByteArray before = PlainImage(Path(u"keep.qry"_s));
  // Text that does not pack small, so that the new file exceeds the limit.
  QString noise;
  // A fixed seed gives the same text in every run, so the packed size does not vary.
  QRandomGenerator random(7);
  // A random letter out of 26 carries about 4.7 bits, so 100000 of them need some 58 KB however
  // well they are packed, far above the limit of 4096 bytes.
  for (int i = 0; i < 100000; ++i) noise += QChar(u'A' + random.bounded(26));
  document->Body = noise;
  document->SetModified(true);
  {
    // The limit ends with this block, so the checks and saves after it run without it.
    const TSFileSizeLimit limit(4096);
    EXPECT_FALSE(document->SaveToFile(Path(u"keep.qry"_s)));
  }
  EXPECT_EQ(PlainImage(Path(u"keep.qry"_s)), before);
  // The changes are still unsaved, so the mark must survive the failure.
  EXPECT_TRUE(document->Modified());
  EXPECT_TRUE(document->FileHandle.IsLocked());  // taken again on the old path
  EXPECT_EQ(ShownIds(), QList<int>{9903});

  // A read-only target asks first; "No" keeps it and the document as they were.
  auto other = Saved(u"ro.qry"_s, u"ro"_s);
  // The file is made read-only after Saved has written it; the target then exists and can be read
  // but not overwritten.
  QFile::setPermissions(Path(u"ro.qry"_s), QFileDevice::ReadOwner);
  const QByteArray readOnly = PlainImage(Path(u"ro.qry"_s));
  ui.Dialogs.clear();
  ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_FALSE(document->SaveToFile(Path(u"ro.qry"_s)));
  EXPECT_EQ(ShownIds(), QList<int>{7114});
  EXPECT_EQ(PlainImage(Path(u"ro.qry"_s)), readOnly);
  // The document stays tied to its former file, so the next save does not go to the refused
  // target.
  EXPECT_EQ(document->GetFilePath(), Path(u"keep.qry"_s));
}

TEST_F(DocumentFile, ProtectionNotices) {
  TSTestFormFile document;
  const TSProtectionKinds protectedKinds{TSProtectionKind::prkRequestFilters};
  // The kind asked about is not among the protected ones, so the action is allowed and no notice
  // appears.
  EXPECT_TRUE(document.CheckProtection(nullptr, protectedKinds, TSProtectionKind::prkRequestTime, true));
  EXPECT_TRUE(ui.Dialogs.isEmpty());

  // The document may be unprotected: the notice names the menu item; ticking the box stops notices.
  ui.QueueAnswer(TSMsgAnswer::OK, true);
  EXPECT_FALSE(document.CheckProtection(nullptr, protectedKinds, TSProtectionKind::prkRequestFilters, true));
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(u"Filtri"_s));
  EXPECT_FALSE(host.Notify);
  // With notices off the action is still refused; the dialog count staying at 1 shows that only
  // the message is gone.
  EXPECT_FALSE(document.CheckProtection(nullptr, protectedKinds, TSProtectionKind::prkRequestFilters, true));
  EXPECT_EQ(ui.Dialogs.size(), 1);

  host.Notify = true;
  // Without peProtect the user cannot lift the protection, so a different text is shown from the
  // one that names the menu item.
  document.CustomFormFilePrefs->Permissions.Exclude(TSPermission::peProtect);
  EXPECT_FALSE(document.CheckProtection(nullptr, protectedKinds, TSProtectionKind::prkRequestFilters, true));
  ASSERT_EQ(ui.Dialogs.size(), 2);
  EXPECT_EQ(ui.Dialogs[1].Text, SplitMessageMarkup(CatalogueText(8411)).Text);
  EXPECT_EQ(ProtectionKindCaption(TSProtectionKind::prkReportPaperPrefs), u"Intestazione/piè di pagina"_s);
}

TEST_F(DocumentFile, FavouriteFollowsThePath) {
  // Listed before the save, because the favourite mark is worked out from the path when the
  // document takes it.
  host.Favorites << Path(u"fav.qry"_s);
  auto document = Saved(u"fav.qry"_s);
  EXPECT_TRUE(document->Flags.Contains(TSCustomFileFlag::cffFavorite));
  ASSERT_TRUE(document->SaveToFile(Path(u"other.qry"_s)));
  EXPECT_FALSE(document->Flags.Contains(TSCustomFileFlag::cffFavorite));
  // The description is the file name without folder and extension.
  EXPECT_EQ(document->GetDescription(), u"other"_s);
  EXPECT_EQ(document->InitialDir(), QFileInfo(Path(u"other.qry"_s)).absolutePath());
}

TEST_F(DocumentFile, WorkAreaItemsReadBack) {
  TSWorkAreaFile workArea;
  const struct {
    QString Code;
    QRect Bounds;
    QString File;
    TSPageMode Page;
    TSWindowState State;
  } items[] = {{u"0000001"_s, {10, 20, 300, 200}, u"/docs/b.qry"_s, TSPageMode::pmView, TSWindowState::wsMaximized},
               {u"0000000"_s, {0, 0, 640, 480}, u"/docs/a.pkg"_s, TSPageMode::pmDesign, TSWindowState::wsMinimized}};
  for (const auto& i : items) {
    auto* item = new TSWorkAreaItem;
    item->SetCode(i.Code);
    item->BoundsRect = i.Bounds;
    item->FilePath = i.File;
    item->PageMode = i.Page;
    item->WindowState = i.State;
    item->ClipboardFile = std::make_unique<TSClipboardFile>();
    workArea.WorkAreaItems.Add(item);
  }
  // The items were added as 0000001, then 0000000, and sorting turns them round. The codes are not
  // kept in the file, so the order at saving is all that remains of them.
  workArea.WorkAreaItems.SortByCode(true);
  ASSERT_TRUE(workArea.SaveToFile(Path(u"area.wrk"_s)));
  EXPECT_FALSE(workArea.FileHandle.IsLocked());  // work areas never lock

  TSWorkAreaFile read;
  ASSERT_TRUE(read.LoadFromFile(Path(u"area.wrk"_s)));
  ASSERT_EQ(read.WorkAreaItems.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    // After the sorting, read item 0 is items[1], the one with code 0000000, and read item 1 is
    // items[0].
    const auto& expected = items[1 - i];
    EXPECT_EQ(read.Item(i)->BoundsRect, expected.Bounds);
    EXPECT_EQ(read.Item(i)->FilePath, expected.File);
    EXPECT_EQ(read.Item(i)->PageMode, expected.Page);
    EXPECT_EQ(read.Item(i)->WindowState, expected.State);
    EXPECT_TRUE(read.Item(i)->GetCode().isEmpty());
    // The item had a clipboard file when it was saved, yet none comes back: it is not part of the
    // work area's file.
    EXPECT_FALSE(read.Item(i)->ClipboardFile);
  }
}

TEST_F(DocumentFile, WorkAreaSkipsUnknownTagsAndKeepsACutItem) {
  TSTagFile701 file;
  file.Append();
  file.AddInteger(3000);
  file.AppendInteger(303, CurrentFileFormatVersion);
  file.AppendFileTag(990);
  file.AppendString(992, u"/docs/one.qry"_s);
  // Two unknown records of different types, text and boolean; both must be skipped whole for the
  // end tag after them to be found.
  file.AppendString(4242, u"unknown"_s);
  file.AppendBoolean(20750100, true);
  file.AppendFileTag(EndFileTag);
  file.AppendFileTag(990);
  // The second item breaks off after its path: neither the item nor the file gets an end tag.
  file.AppendString(992, u"/docs/cut.qry"_s);
  ASSERT_TRUE(file.SaveToFile(Path(u"cut.wrk"_s), true));
  TSWorkAreaFile read;
  // The file lacks its own end tag: the reading ends with the cut item.
  read.LoadFromFile(Path(u"cut.wrk"_s));
  // What the load returns is not checked, only what it gathered: the complete item and the cut
  // one, with the path read before the break.
  ASSERT_EQ(read.WorkAreaItems.Count(), 2);
  EXPECT_EQ(read.Item(0)->FilePath, u"/docs/one.qry"_s);
  EXPECT_EQ(read.Item(1)->FilePath, u"/docs/cut.qry"_s);
}

TEST_F(DocumentFile, FactoryMakesWorkAreas) {
  const auto workArea = CreateCustomFile(TSCustomFileKind::cfkWorkArea);
  ASSERT_TRUE(workArea);
  EXPECT_EQ(workArea->Kind(), TSCustomFileKind::cfkWorkArea);
  // The same number that the hand-made work area above writes as its first record.
  EXPECT_EQ(workArea->GetKindNumber(), 3000);
}

}  // namespace
