// Datamart preferences in socket mode: they travel through the remote access service when
// the datamart opens and closes, a damaged copy asks whether to go on without it, and a
// refusal fails the open with its message.
#include "formats/builtinstyles.h"
#include "formats/datamartprefs.h"
#include "formats/paper.h"
#include "presentationfixture.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "repository/presentation.h"
#include "repository/remoteaccess.h"
#include "repository/warehousefixture.h"
#include "support/scriptedshell.h"
#include "support/warehouseservice.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class DatamartPrefsRemoteTest : public RepositoryTest {
 protected:
  void SetUp() override {
    Prefs.CreateObjects();
    InstallUserPrefs(&Prefs);
    InstallDataAccess();
    const TSWarehouseTarget& sqlite = WarehouseTargets[0];
    fixture = std::make_unique<TSWarehouseFixture>(sqlite);
    ASSERT_TRUE(fixture->Write()) << fixture->Error.toStdString();
    // The presentation offers papers the user can choose.
    ASSERT_TRUE(AddCoverAndPapers(fixture->Home));

    auto database = std::make_unique<TSDatabase>();
    sqlite.Configure(*database, fixture->Home);
    Served = std::make_unique<TSWarehouseService>(fixture->Home, std::move(database));
    ASSERT_TRUE(Served->Error.isEmpty()) << Served->Error.toStdString();
    Served->Reach(*datawarehouse.Connection);
    datawarehouse.Connection->Credentials = {u"Admin"_s, AdminPassword, {}};
    ASSERT_TRUE(datawarehouse.Open());
    // A connection without a file of its own cannot record the login: not what is tested.
    DrainDeferredMessages();
    ui.Dialogs.clear();
  }
  void TearDown() override {
    datawarehouse.Close();
    InstallUserPrefs(nullptr);
  }

  TSDatamart* Sales() { return static_cast<TSDatamart*>(datawarehouse.Datamarts.FindByCode(u"SALES"_s)); }
  TSDatamartPrefs* PrefsOf(TSDatamart* ADatamart) {
    return dynamic_cast<TSDatamartPrefs*>(ADatamart->DatamartPrefs.get());
  }
  const TSPaper* ChartPaper(TSDatamart* ADatamart) {
    return PrefsOf(ADatamart)->GetPaperPrefs(TSReportKind::rkChart).GetPaper();
  }

  TSUserPrefs Prefs;
  std::unique_ptr<TSWarehouseFixture> fixture;
  std::unique_ptr<TSWarehouseService> Served;
  TSScriptedShell shell;
  TSDatawarehouse datawarehouse;
};

TEST_F(DatamartPrefsRemoteTest, TheServiceKeepsThemBetweenOpens) {
  TSDatamart* datamart = Sales();
  ASSERT_NE(datamart, nullptr);
  // None stored yet: a first opening with the defaults, and no file of the user's.
  ASSERT_TRUE(datamart->Open());
  TSDatamartPrefs* prefs = PrefsOf(datamart);
  ASSERT_NE(prefs, nullptr);
  EXPECT_TRUE(prefs->GetFilePath().isEmpty());
  EXPECT_EQ(ChartPaper(datamart), nullptr);
  // Unchanged preferences are not sent back.
  datamart->Close();
  EXPECT_FALSE(Served->Service.Commands().contains(u"tckCloseDatamartPrefs"_s));

  ASSERT_TRUE(datamart->Open());
  auto* letterhead = static_cast<TSPaper*>(datamart->Presentation->Papers.FindByCode(u"INTESTATA"_s));
  ASSERT_NE(letterhead, nullptr);
  prefs->GetPaperPrefs(TSReportKind::rkChart).Link(letterhead, DefaultPaperStyle);
  prefs->SetState(TSObjectState::osModified, true);
  datamart->Close();
  EXPECT_FALSE(Served->Service.StoredPrefs(u"SALES"_s).isEmpty());

  ASSERT_TRUE(datamart->Open());
  ASSERT_NE(ChartPaper(datamart), nullptr);
  EXPECT_EQ(ChartPaper(datamart), datamart->Presentation->Papers.FindByCode(u"INTESTATA"_s));
  EXPECT_FALSE(prefs->States.Contains(TSObjectState::osModified));
  datamart->Close();
  EXPECT_TRUE(Served->Service.FrameErrors().isEmpty()) << Served->Service.FrameErrors().join(u'\n').toStdString();
}

// Preferences the service holds but that cannot be read: the user chooses between going on
// with cleared ones and giving up the open.
TEST_F(DatamartPrefsRemoteTest, DamagedPreferencesAskWhetherToGoOn) {
  TSDatamart* datamart = Sales();
  ASSERT_TRUE(datamart->Open());
  auto* letterhead = static_cast<TSPaper*>(datamart->Presentation->Papers.FindByCode(u"INTESTATA"_s));
  PrefsOf(datamart)->GetPaperPrefs(TSReportKind::rkChart).Link(letterhead, DefaultPaperStyle);
  PrefsOf(datamart)->SetState(TSObjectState::osModified, true);
  datamart->Close();
  const QByteArray good = Served->Service.StoredPrefs(u"SALES"_s);
  ASSERT_FALSE(good.isEmpty());

  struct TSCase {
    const char* Name;
    QByteArray Stored;
  };
  const TSCase damaged[] = {{"not packed", "not a packed tag file"}, {"cut short", good.left(good.size() / 2)}};
  const QString question = SplitMessageMarkup(GetEventMessage(7061, {u"SALES"_s})).Text;
  for (const TSCase& c : damaged) {
    SCOPED_TRACE(c.Name);
    Served->Service.StorePrefs(u"SALES"_s, c.Stored);
    ui.Dialogs.clear();
    ui.QueueAnswer(TSMsgAnswer::No);
    EXPECT_FALSE(datamart->Open());
    DrainDeferredMessages();
    ASSERT_EQ(ui.Dialogs.size(), 1);
    EXPECT_EQ(ui.Dialogs[0].Text, question);
    EXPECT_FALSE(datamart->States.Contains(TSObjectState::osOpened));

    ui.QueueAnswer(TSMsgAnswer::Yes);
    ASSERT_TRUE(datamart->Open());
    EXPECT_EQ(ChartPaper(datamart), nullptr);
    datamart->Close();
  }
}

TEST_F(DatamartPrefsRemoteTest, ARefusalFailsTheOpenWithItsMessage) {
  Served->Service.PrefsRefusal = TSRemoteAccessService::TSReply{768, u"Preferenze non disponibili"_s};
  EXPECT_FALSE(Sales()->Open());
  EXPECT_TRUE(Shown(9768, {u"SALES"_s}));
}

}  // namespace
