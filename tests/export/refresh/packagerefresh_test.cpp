// A package shown in its window and refreshed: the query runs again on the source datamart
// and the package assembly builds the new content, which the window then shows.
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "export/packageassembly.h"
#include "formats/packageprefs.h"
#include "gui/chrometabs.h"
#include "query/package.h"
#include "query/responsesheet.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "querywindowfixture.h"
#include "support/ctrlkeyui.h"
#include "support/demosalessums.h"
#include "support/packagewriter.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The fixture's query as a package holding the whole datamart (as a package of another
// program version could), opened in its own window on the view page; null when a step fails.
std::unique_ptr<TfrmPackage> OpenPackageWindow(TSQueryWindowFixture& AFixture, TSPackageFile*& APackage) {
  AFixture.Frame().SetPageMode(TSPageMode::pmView);
  const QString path = AFixture.Folder.filePath(u"regioni.spkg"_s);
  if (!WritePackageFile(path, *AFixture.Designer.Datamart, *AFixture.Frame().Query())) return nullptr;
  auto file = std::make_unique<TSPackageFile>();
  if (!file->LoadFromFile(path)) return nullptr;
  APackage = file.get();
  auto window = std::make_unique<TfrmPackage>(std::make_unique<TSFormFileDocument>(std::move(file)));
  if (!window->Open()) return nullptr;
  window->show();
  window->QueryFrame->SetPageMode(TSPageMode::pmView);
  return window;
}

}  // namespace

TEST(PackageRefresh, TheAssemblyRebuildsTheContentOfARefreshedPackage) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSPackageFile* packageFile = nullptr;
  const std::unique_ptr<TfrmPackage> window = OpenPackageWindow(f, packageFile);
  ASSERT_TRUE(window) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  TSPackageFile& package = *packageFile;
  ASSERT_NE(package.Package->GetDatamart()->Library->Dimensions.FindByCode(u"CATEGORIA"_s), nullptr);
  TSResponseFrame& page = *window->QueryFrame->ResponseFrame;
  const auto texts = [&] {
    auto* shown = dynamic_cast<TSResponseSheetFrame*>(page.CurrentResponseSheetFrame());
    std::map<QString, QString> result;
    if (shown)
      for (const auto& [key, entry] : TSResponseSheetReader(*shown->ResponseSheet()).Read()) result[key] = entry.second.Text;
    return result;
  };
  const std::map<QString, QString> before = texts();
  ASSERT_FALSE(before.empty());
  const QChar decimalSeparator = package.Package->GetDatamart()->FormatSettings.DecimalSeparator;

  InstallPackageAssembly();
  SetPackageContentBuilder(&BuildPackageContent);
  f.Designer.Ui.QueueAnswer(6);
  ASSERT_TRUE(page.PrepareRefresh());
  f.Designer.Ui.Dialogs.clear();
  EXPECT_TRUE(page.Refresh()) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();

  // The new content is the assembly's: reduced to the query's template and entities, with
  // the same figures on the sheet.
  TSDatamart& copy = *package.Package->GetDatamart();
  EXPECT_EQ(copy.Presentation->Templates.Count(), 1);
  EXPECT_EQ(copy.Library->Dimensions.FindByCode(u"CATEGORIA"_s), nullptr);
  EXPECT_NE(copy.Library->Dimensions.FindByCode(u"REGIONE"_s), nullptr);
  EXPECT_EQ(texts(), before);
  EXPECT_TRUE(package.Modified());
  // The refreshed package keeps a localization and formats in its locale as the original did.
  EXPECT_NE(package.Package->PackagePrefs->LocalizationLocaleId, 0u);
  EXPECT_EQ(copy.FormatSettings.DecimalSeparator, decimalSeparator);

  // Saved, the opened package stores its data again through the assembly.
  const QString saved = f.Folder.filePath(u"saved.spkg"_s);
  EXPECT_TRUE(package.SaveToFile(saved));
  SetPackageContentBuilder(nullptr);
  UninstallPackageAssembly();
}

// A refresh the user stops (the break key pressed while the copy runs) says so, and the
// package keeps the figures it showed: each region's amount still the database's sum.
TEST(PackageRefresh, AStoppedRefreshSaysSoAndKeepsThePackagesFigures) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSPackageFile* packageFile = nullptr;
  const std::unique_ptr<TfrmPackage> window = OpenPackageWindow(f, packageFile);
  ASSERT_TRUE(window) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  TSResponseFrame& page = *window->QueryFrame->ResponseFrame;
  const auto amounts = [&] {
    auto* shown = dynamic_cast<TSResponseSheetFrame*>(page.CurrentResponseSheetFrame());
    std::map<QString, double> result;
    if (shown)
      for (const auto& [text, entry] : TSResponseSheetReader(*shown->ResponseSheet()).Read(false))
        if (entry.first.Row.size() == 1 && entry.first.Value == u"IMPORTO"_s && !entry.second.Blank())
          result[entry.first.Row[0]] = entry.second.Number;
    return result;
  };
  const std::map<QString, double> expected =
      DemoSalesSums(*f.Designer.Datamart->Database->DatabaseEngine(), u"P.\"COD_REGIONE\""_s, DemoSales2011);
  ASSERT_FALSE(expected.empty());

  InstallPackageAssembly();
  SetPackageContentBuilder(&BuildPackageContent);
  f.Designer.Ui.QueueAnswer(6);
  ASSERT_TRUE(page.PrepareRefresh());
  f.Designer.Ui.Dialogs.clear();
  {
    TSCtrlKeyUI keys;
    keys.Break = true;
    EXPECT_FALSE(page.Refresh());
  }
  SetPackageContentBuilder(nullptr);
  UninstallPackageAssembly();
  DrainDeferredMessages();
  EXPECT_EQ(f.Designer.Ui.DialogTexts(), QStringList{GetEventMessage(9913)});
  EXPECT_FALSE(packageFile->Modified());
  EXPECT_EQ(window->QueryFrame->PageMode(), TSPageMode::pmView);
  const std::map<QString, double> shown = amounts();
  ASSERT_EQ(shown.size(), expected.size());
  for (const auto& [region, sum] : expected) {
    SCOPED_TRACE(region.toStdString());
    ASSERT_TRUE(shown.count(region));
    EXPECT_NEAR(shown.at(region), sum, 0.005);
  }
}
