// Query and package documents: the query document's records read back with its query and
// package settings, old package locations, and package records kept byte for byte.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formats/packageprefs.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "queryfixture.h"
#include "repository/filelocation.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class QueryFile : public ::testing::Test {
 protected:
  QString Path(const QString& AName) const { return folder.filePath(AName); }
  QTemporaryDir folder;
  TSScriptedMessageUI ui;
};

TEST_F(QueryFile, FactoryMakesEveryKind) {
  for (auto kind : {TSCustomFileKind::cfkQuery, TSCustomFileKind::cfkPackage, TSCustomFileKind::cfkWorkArea}) {
    const auto document = CreateCustomFile(kind);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->Kind(), kind);
  }
  // A package cannot be designed, so its documents never grant design.
  TSPackageFile package;
  EXPECT_FALSE(package.CustomFormFilePrefs->Permissions.Contains(TSPermission::peDesign));
  EXPECT_TRUE(TSQueryFile().CustomFormFilePrefs->Permissions.Contains(TSPermission::peDesign));
}

TEST_F(QueryFile, PackageSettingsAndForcedInputCodesReadBack) {
  TSQueryFixture fixture;
  TSQueryFile document;
  document.SetDatamart(&fixture.Datamart);
  ASSERT_TRUE(document.GetQuery());
  document.PackageFileLocation->FolderPath = u"/srv/packages"_s;
  document.PackagePrefs->Password = u"segreto"_s;
  document.CustomFormFilePrefs->Options.Include(TSCustomFormFilePrefsOption::cffpoForceDatamartInput);
  TSClipboardFile image;
  document.WriteToTagFile(image);
  // The forced datamart input stores an empty code.
  image.BeginOfFile();
  QStringList datamartCodes;
  while (!image.IsEOF()) {
    if (image.GetFileTag(0) == QueryFileDatamartFileTag) datamartCodes << image.GetString(1);
    image.Next();
  }
  EXPECT_EQ(datamartCodes, QStringList{QString()});

  TSQueryFile read;
  read.CloneDatamart = &fixture.Datamart;
  image.BeginOfFile();
  // The query reads its theme under the datamart's grant, which this small datamart lacks:
  // the reading stops at the query, after the records before it.
  bool complete = false;
  try {
    complete = read.ReadFromTagFile(image);
  } catch (const TSTagFileAbort&) {
  }
  EXPECT_FALSE(complete);
  EXPECT_TRUE(image.ErrorFileTags.contains(u"749"_s)) << image.ErrorFileTags.join(u',').toStdString();
  EXPECT_EQ(read.GetDatamart(), &fixture.Datamart);
  EXPECT_TRUE(read.GetQuery());
  EXPECT_EQ(read.PackageFileLocation->FolderPath, u"/srv/packages"_s);
  EXPECT_EQ(read.PackagePrefs->Password, u"segreto"_s);
}

TEST_F(QueryFile, OldPackagePathGivesFolderAndFileNameScript) {
  TSClipboardFile image;
  image.AppendInteger(303, 5000000);
  image.AppendString(LegacyPackageFilePathFileTag, u"C:\\Packages\\Vendite\\mensile.pkg"_s);
  image.AppendFileTag(EndFileTag);
  TSQueryFile read;
  image.BeginOfFile();
  EXPECT_TRUE(read.ReadFromTagFile(image));
  EXPECT_EQ(read.PackageFileLocation->FolderPath, u"C:/Packages/Vendite"_s);
  ASSERT_TRUE(read.PackageFileLocation->FileNameScript);
  EXPECT_EQ(read.PackageFileLocation->FileNameScript->GetString(1040), u"mensile"_s);
}

TEST_F(QueryFile, PackageRecordsAreKeptByteForByte) {
  TSTagFile701 file;
  file.Append();
  file.AddInteger(2000);
  file.AppendInteger(303, CurrentFileFormatVersion);
  file.AppendFileTag(PackageFilePackageFileTag);
  file.AppendString(7001, u"dati"_s);
  file.AppendFileTag(7002);  // a nested object, closed by its own end tag
  file.AppendDouble(7003, 3.5);
  file.AppendFileTag(EndFileTag);
  file.AppendInteger(7004, 42);
  file.AppendFileTag(EndFileTag);
  TSPackageFile author;
  author.CustomFormFilePrefs->Permissions = {TSPermission::peLoad, TSPermission::peSave};
  const auto header = author.CopyToClipboardFile();
  // The author's header records, after its version record.
  header->BeginOfFile();
  header->Next();
  file.DataStream().AppendBytes(header->Image().mid(header->DataStream().EndOfLineAddress()));
  ASSERT_TRUE(file.SaveToFile(Path(u"a.pkg"_s), true));

  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(Path(u"a.pkg"_s)));
  EXPECT_EQ(package.CustomFormFilePrefs->Permissions, author.CustomFormFilePrefs->Permissions);
  EXPECT_FALSE(package.PackageRecords().isEmpty());
  ASSERT_TRUE(package.SaveToFile(Path(u"b.pkg"_s)));
  TSPackageFile again;
  ASSERT_TRUE(again.LoadFromFile(Path(u"b.pkg"_s)));
  EXPECT_EQ(again.PackageRecords(), package.PackageRecords());
  const auto original = TSTagFile::CreateTagFileFromFile(Path(u"a.pkg"_s), {}, true);
  const auto rewritten = TSTagFile::CreateTagFileFromFile(Path(u"b.pkg"_s), {}, true);
  const QByteArray records = package.PackageRecords();
  EXPECT_TRUE(original->Image().contains(records));
  EXPECT_TRUE(rewritten->Image().contains(records));
}

}  // namespace
