// A package shown in its window and refreshed: the query runs again on the source datamart
// and the package assembly builds the new content, which the window then shows.
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "export/packageassembly.h"
#include "formats/packageprefs.h"
#include "gui/chrometabs.h"
#include "query/package.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "querywindowfixture.h"
#include "support/packagewriter.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

TEST(PackageRefresh, TheAssemblyRebuildsTheContentOfARefreshedPackage) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  f.Frame().SetPageMode(TSPageMode::pmView);
  TSDatamart& source = *f.Designer.Datamart;
  // A package holding the whole datamart, as a package of another program version could.
  const QString path = f.Folder.filePath(u"regioni.spkg"_s);
  ASSERT_TRUE(WritePackageFile(path, source, *f.Frame().Query()));
  auto file = std::make_unique<TSPackageFile>();
  ASSERT_TRUE(file->LoadFromFile(path));
  TSPackageFile& package = *file;
  ASSERT_NE(package.Package->GetDatamart()->Library->Dimensions.FindByCode(u"CATEGORIA"_s), nullptr);
  auto* window = new TfrmPackage(std::make_unique<TSFormFileDocument>(std::move(file)));
  const std::unique_ptr<TfrmPackage> windowOwner(window);
  ASSERT_TRUE(window->Open()) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  window->show();
  window->QueryFrame->SetPageMode(TSPageMode::pmView);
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
