// Datamart preferences as the datamart keeps them: made with every datamart once the user
// preferences are installed, opened last with the presentation's covers and papers, saved on
// close into the login user's file and read back at the next open.
#include <QFileInfo>

#include "formats/builtinstyles.h"
#include "formats/datamartprefs.h"
#include "formats/paper.h"
#include "presentationfixture.h"
#include "formats/userprefs.h"
#include "repository/login.h"
#include "repository/presentation.h"
#include "repository/repositoryhelpers.h"
#include "repository/warehousefixture.h"
#include "support/dataaccessenvironment.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Opens a whole datawarehouse on each warehouse target and follows the preferences that its
// datamarts carry. SetUp installs the user preferences before the warehouse is opened, because a
// datamart gets its preferences when it is made. Opening a datamart then hands them the
// connection, the login user and the presentation's styles, and closing it saves them if
// osModified is set. The preferences object outlives these cycles, so a test can hold one pointer
// across several opens and closes.
class DatamartPrefsOpenTest : public RepositoryTest, public ::testing::WithParamInterface<TSWarehouseTarget> {
 protected:
  void SetUp() override {
    const QString missing = GetParam().Missing();
    if (!missing.isEmpty()) {
      // A missing target is a failure on CI but a skip elsewhere, so a CI run cannot pass by
      // leaving targets out. Both macros return from SetUp, and TearDown still runs on the
      // unopened warehouse.
      if (qEnvironmentVariable("CI") == u"true") FAIL() << missing.toStdString();
      GTEST_SKIP() << missing.toStdString();
    }
    Prefs.CreateObjects();
    InstallUserPrefs(&Prefs);
    fixture = std::make_unique<TSWarehouseFixture>(GetParam());
    ASSERT_TRUE(fixture->Write()) << fixture->Error.toStdString();
    // The presentation offers a default cover and two papers.
    ASSERT_TRUE(AddCoverAndPapers(fixture->Home));
    datawarehouse.Connection->HomePath = fixture->Home;
    datawarehouse.Connection->Credentials = {u"Admin"_s, AdminPassword, {}};
    ASSERT_TRUE(datawarehouse.Open());
  }
  void TearDown() override {
    // Closing can save the preferences, so it comes before the user preferences are withdrawn.
    datawarehouse.Close();
    InstallUserPrefs(nullptr);
  }

  TSDatamart* Sales() { return static_cast<TSDatamart*>(datawarehouse.Datamarts.Item(0)); }
  // Gives null both when the datamart has no preferences and when they are of another class.
  TSDatamartPrefs* PrefsOf(TSDatamart* ADatamart) { return dynamic_cast<TSDatamartPrefs*>(ADatamart->DatamartPrefs.get()); }

  TSUserPrefs Prefs;
  std::unique_ptr<TSWarehouseFixture> fixture;
  // Declared last and so destroyed first, while the fixture and the user preferences still exist.
  TSDatawarehouse datawarehouse;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Targets, DatamartPrefsOpenTest, ::testing::ValuesIn(WarehouseTargets));

TEST_P(DatamartPrefsOpenTest, OpenedWithTheDatamartSavedOnCloseAndReadBack) {
  TSDatamart* datamart = Sales();
  TSDatamartPrefs* prefs = PrefsOf(datamart);
  ASSERT_NE(prefs, nullptr);
  ASSERT_TRUE(datamart->Open());
  EXPECT_TRUE(prefs->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(prefs->Connection, datawarehouse.Connection.get());
  EXPECT_EQ(prefs->LoginUserCaption, u"Admin"_s);
  const QString path = fixture->Home + u"/Public/Admin/SALES"_s +
                       TSProduct::GetProductFileExt(TSProductFileKind::pfkDatamartPrefs, true);
  EXPECT_EQ(prefs->GetFilePath(), path);

  // The presentation's covers and papers, in its order; its default cover is every kind's.
  const TSPresentation& presentation = *datamart->Presentation;
  ASSERT_EQ(prefs->CoverStyles.Count(), 1);
  // The list holds the address of the presentation's own style, not a copy, which is why it has to
  // be empty again once the datamart is closed.
  EXPECT_EQ(prefs->CoverStyles[0], &static_cast<TSCover*>(presentation.Covers.Item(0))->CoverStyle);
  ASSERT_EQ(prefs->PaperStyles.Count(), 2);
  EXPECT_EQ(prefs->PaperStyles[1], &static_cast<TSPaper*>(presentation.Papers.Item(1))->PaperStyle);
  for (TSReportKind kind : EnumValues<TSReportKind>()) EXPECT_EQ(prefs->GetCoverPrefs(kind).GetCover(), presentation.GetDefaultCover());
  EXPECT_EQ(FindStyleByCode(datamart, TSPatternObjectKind::pokCoverStyle, u"COPERTINA"_s), prefs->CoverStyles[0]);
  EXPECT_EQ(FindStyleByCode(datamart, TSPatternObjectKind::pokPaperStyle, u"INTESTATA"_s), prefs->PaperStyles[1]);
  // Without a datamart there is no presentation to search, and the answer is null rather than a
  // built-in style.
  EXPECT_EQ(FindStyleByCode(nullptr, TSPatternObjectKind::pokPaperStyle, u"INTESTATA"_s), nullptr);

  // Nothing changed: no file.
  datamart->Close();
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(prefs->CoverStyles.Count(), 0);

  // Changed: saved on close, read back at the next open.
  ASSERT_TRUE(datamart->Open());
  // Looked up after the reopening, so that the link is made to a paper of the presentation now
  // open.
  auto* letterhead = static_cast<TSPaper*>(datamart->Presentation->Papers.FindByCode(u"INTESTATA"_s));
  ASSERT_NE(letterhead, nullptr);
  prefs->GetPaperPrefs(TSReportKind::rkChart).Link(letterhead, DefaultPaperStyle);
  prefs->SetState(TSObjectState::osModified, true);
  datamart->Close();
  ASSERT_TRUE(QFileInfo::exists(path));
  ASSERT_TRUE(datamart->Open());
  const TSPaper* read = prefs->GetPaperPrefs(TSReportKind::rkChart).GetPaper();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetCode(), u"INTESTATA"_s);
  // The choice read from the file leads to the very paper object of the current presentation, not
  // to a stand-alone copy with the same code.
  EXPECT_EQ(read, datamart->Presentation->Papers.FindByCode(u"INTESTATA"_s));
  EXPECT_EQ(prefs->GetPaperPrefs(TSReportKind::rkListSheet).GetPaper(), nullptr);
  EXPECT_FALSE(prefs->States.Contains(TSObjectState::osModified));

  // Forgetting an object of the datamart is a change to save.
  datamart->RemoveDatamartObject(datamart->Library->Measures.Item(0));
  EXPECT_TRUE(prefs->States.Contains(TSObjectState::osModified));
}

TEST_P(DatamartPrefsOpenTest, EveryDatamartHasPrefsOnlyWhileTheyAreInstalled) {
  EXPECT_NE(PrefsOf(Sales()), nullptr);
  // Withdrawing them affects datamarts made from now on; bare gets none, and made gets its own
  // after the reinstallation.
  InstallUserPrefs(nullptr);
  TSDatamart bare;
  EXPECT_EQ(bare.DatamartPrefs, nullptr);
  InstallUserPrefs(&Prefs);
  TSDatamart made;
  EXPECT_NE(PrefsOf(&made), nullptr);
}
