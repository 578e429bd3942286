// Datamart preferences: their file's records, older files, the user's file on open and
// close, connections without LAN mode, and names that must stay inside the user's folder.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "formats/builtinstyles.h"
#include "formats/datamartprefs.h"
#include "formats/userprefs.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "formatstest.h"

using namespace ulmaro::test;

namespace {

// Checks what datamart preferences write, read back and leave untouched, using a temporary home
// folder. NewPrefs ties a preferences object to the fixture's one datamart and connection, so two
// objects made in a test for the same user share one file and the second can read what the first
// saved. Open loads, Close saves when osModified is set, and the connection modes decide whether
// that means a file, the installed remote or memory alone. SetUp fills in the home path and the
// datamart code first, because both are parts of the file path.
class DatamartPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs.CreateObjects();
    Connection.HomePath = Home.path();
    Datamart.SetCode(QStringLiteral("VENDITE"));
  }
  void TearDown() override {
    // A remote installed by a test is a local of the test body and is already destroyed here, so
    // the pointer must be dropped before another test opens preferences.
    SetDatamartPrefsRemote(nullptr);
    TSTagFileObject::ClearDefaultClipboardFiles();
  }

  std::unique_ptr<TSDatamartPrefs> NewPrefs(const QString& AUser = QStringLiteral("Mario")) {
    auto prefs = std::make_unique<TSDatamartPrefs>(&Datamart);
    prefs->Connection = &Connection;
    // The caption names the folder under Public, as in /Public/Mario/VENDITE, so another user gets
    // another file.
    prefs->LoginUserCaption = AUser;
    return prefs;
  }

  TSUserPrefs Prefs;
  QTemporaryDir Home;
  TSConnection Connection;
  TSDatamart Datamart;
};

class CountingRemote : public TSDatamartPrefsRemote {
 public:
  int Opened = 0;
  int Closed = 0;
  bool OpenDatamartPrefs(TSDatamartPrefs&) override { return ++Opened > 0; }
  void CloseDatamartPrefs(const TSDatamartPrefs&) override { ++Closed; }
};

}  // namespace

TEST_F(DatamartPrefsTest, NewPrefsCarryTheBuiltInCoverAndPaper) {
  const auto prefs = NewPrefs();
  for (TSReportKind kind : EnumValues<TSReportKind>()) {
    EXPECT_FALSE(prefs->GetCoverPrefs(kind).GetCover());
    // No cover is chosen, so the own style has to supply the pattern; comparing the streams checks
    // content, not identity.
    EXPECT_EQ(prefs->GetCoverPrefs(kind).OwnCoverStyle().BodyPattern.DataStream, DefaultCoverStyle->BodyPattern.DataStream);
    EXPECT_EQ(prefs->GetPaperPrefs(kind).OwnPaperStyle().HeaderPattern.DataStream,
              DefaultPaperStyle->HeaderPattern.DataStream);
  }
}

TEST_F(DatamartPrefsTest, FileHoldsVersionCoversPapersAndCustomizationsInOrder) {
  const auto prefs = NewPrefs();
  TSTagFile701 writer;
  prefs->WriteToTagFile(writer);
  auto reader = ReaderOf(writer);
  // The records of the preferences themselves; nested objects bring records of their own.
  QList<int> tags;
  QStringList keys;
  while (!reader->IsEOF()) {
    const int tag = reader->NextFileTag();
    // The walk is flat and meets nested records too, so other tags are stepped over. The value has
    // to be taken before Next moves on.
    if (tag == 220) {
      tags << tag;
      EXPECT_EQ(reader->NextInteger(), 7001004);
    } else if (tag == 370 || tag == 372 || tag == 373) {
      tags << tag;
      keys << reader->NextAnsiString();
    }
    reader->Next();
  }
  // One version record, then three covers, three papers and three customizations: ten in all, in
  // this order.
  EXPECT_EQ(tags, (QList<int>{220, 370, 370, 370, 372, 372, 372, 373, 373, 373}));
  EXPECT_EQ(keys, (QStringList{"rkResponseSheet", "rkChart", "rkListSheet", "rkResponseSheet", "rkChart", "rkListSheet",
                               "shkLookup", "shkResponse", "shkScan"}));

  // Makes these preferences differ from fresh ones; otherwise the comparison below would pass even
  // if nothing had been read.
  prefs->GetPaperPrefs(TSReportKind::rkChart).OwnPaperStyle().FooterPattern.DataStream.clear();
  auto read = NewPrefs();
  ASSERT_TRUE(read->ReadFromTagFile(*ReaderOf([&] {
    // Static, so that the reference returned by the lambda stays valid; Clear empties it should
    // the test run again in the same process.
    static TSTagFile701 again;
    again.Clear();
    prefs->WriteToTagFile(again);
    return std::cref(again);
  }())));
  EXPECT_TRUE(read->IsEqual(prefs.get()));
  EXPECT_FALSE(read->States.Contains(TSObjectState::osModified));
}

TEST_F(DatamartPrefsTest, OlderFilesAreMarkedForRewritingAndKeepTheirListSheetCover) {
  TSTagFile701 writer;
  // 6000000 is lower than the 7001004 written today, which is what sets osModified after the
  // reading.
  writer.AppendInteger(220, 6000000);
  writer.AppendFileTag(370);
  writer.AddAnsiString(QStringLiteral("rkLookupSheet"));
  TSCoverPrefs cover;
  cover.Link(nullptr, nullptr);  // an empty own style
  cover.WriteToTagFile(writer);
  writer.AppendFileTag(370);
  // An unknown kind name must not fail the reading, and its cover must not land on another kind.
  writer.AddAnsiString(QStringLiteral("rkNothing"));
  cover.WriteToTagFile(writer);
  writer.AppendFileTag(EndFileTag);

  auto prefs = NewPrefs();
  ASSERT_TRUE(prefs->ReadFromTagFile(*ReaderOf(writer)));
  EXPECT_TRUE(prefs->States.Contains(TSObjectState::osModified));
  // The own style starts with the built-in pattern, so an empty one here can only come from the
  // rkLookupSheet record.
  EXPECT_TRUE(prefs->GetCoverPrefs(TSReportKind::rkListSheet).OwnCoverStyle().BodyPattern.DataStream.isEmpty());
  EXPECT_FALSE(prefs->GetCoverPrefs(TSReportKind::rkResponseSheet).OwnCoverStyle().BodyPattern.DataStream.isEmpty());
}

TEST_F(DatamartPrefsTest, OnlyChangedPrefsAreSavedAndTheyComeBackAtTheNextOpening) {
  auto prefs = NewPrefs();
  const QString path = prefs->GetFilePath();
  EXPECT_EQ(path, Home.path() + "/Public/Mario/VENDITE" + TSProduct::GetProductFileExt(TSProductFileKind::pfkDatamartPrefs, true));
  ASSERT_TRUE(prefs->Open());
  prefs->Close();
  EXPECT_FALSE(QFileInfo::exists(path));  // nothing changed, nothing written

  ASSERT_TRUE(prefs->Open());
  prefs->GetPaperPrefs(TSReportKind::rkListSheet).OwnPaperStyle().HeaderPattern.DataStream.clear();
  // Close goes by osModified, so the test raises it itself after editing the style in place.
  prefs->SetState(TSObjectState::osModified, true);
  prefs->Close();
  ASSERT_TRUE(QFileInfo::exists(path));
  EXPECT_FALSE(prefs->States.Contains(TSObjectState::osModified));

  // A new object starts from the built-in styles, so the empty header it shows must have come from
  // the file.
  auto reopened = NewPrefs();
  ASSERT_TRUE(reopened->Open());
  EXPECT_TRUE(reopened->GetPaperPrefs(TSReportKind::rkListSheet).OwnPaperStyle().HeaderPattern.DataStream.isEmpty());
  EXPECT_FALSE(reopened->GetPaperPrefs(TSReportKind::rkChart).OwnPaperStyle().HeaderPattern.DataStream.isEmpty());
  reopened->Close();
}

TEST_F(DatamartPrefsTest, ConnectionsWithoutLanModeGoThroughTheRemoteService) {
  Connection.ConnectionModes = {TSConnectionMode::cmSocket};
  CountingRemote remote;
  SetDatamartPrefsRemote(&remote);
  auto prefs = NewPrefs();
  EXPECT_TRUE(prefs->GetFilePath().isEmpty());
  ASSERT_TRUE(prefs->Open());
  prefs->SetState(TSObjectState::osModified, true);
  prefs->Close();
  EXPECT_EQ(remote.Opened, 1);
  EXPECT_EQ(remote.Closed, 1);
  EXPECT_TRUE(QDir(Home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Until the remote access client exists, socket mode keeps the preferences in memory only:
// never a file, not even in the home folder of a connection that names one.
TEST_F(DatamartPrefsTest, SocketModeWithoutTheRemoteClientTouchesNoFile) {
  Connection.ConnectionModes = {TSConnectionMode::cmSocket};
  auto prefs = NewPrefs();
  ASSERT_TRUE(prefs->Open());
  prefs->GetPaperPrefs(TSReportKind::rkChart).OwnPaperStyle().HeaderPattern.DataStream.clear();
  prefs->SetState(TSObjectState::osModified, true);
  prefs->Close();
  // Close drops the mark although nothing was stored.
  EXPECT_FALSE(prefs->States.Contains(TSObjectState::osModified));
  EXPECT_TRUE(QDir(Home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(DatamartPrefsTest, CaptionsAndCodesCannotLeaveTheUsersFolder) {
  const QString publicFolder = Home.path() + "/Public/";
  for (const QString& user : {QStringLiteral("../../etc"), QStringLiteral(".."), QStringLiteral("a/b\\c")}) {
    Datamart.SetCode(QStringLiteral("../VENDITE"));
    const QString path = QDir::cleanPath(NewPrefs(user)->GetFilePath());
    // cleanPath resolves any "..", so a path that climbs out no longer starts with the public
    // folder.
    EXPECT_TRUE(path.startsWith(publicFolder)) << qPrintable(path);
    // One slash means a user folder and a file name. An unaltered "../VENDITE" would climb from
    // the user's folder to Public/VENDITE, which passes the check above but has no slash left.
    EXPECT_EQ(path.mid(publicFolder.size()).count(u'/'), 1) << qPrintable(path);
  }
}
