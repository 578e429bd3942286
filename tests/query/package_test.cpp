// What changes when a query's data come from a package: the package's update time, hook
// days that keep their stored dates, no data-range reading, an open response that is kept
// when the query runs again, sheets that keep their levels, and the kernel object named in
// the query's file even under the grant of full rights.
#include "formats/packageprefs.h"
#include "foundation/datastream.h"
#include "query/dataenginestream.h"
#include "query/installdisplays.h"
#include "query/kernel.h"
#include "query/package.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/shelf.h"
#include "query/shot.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/database.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/streamengine.h"
#include "repository/tagfilerecords.h"
#include "repository/theme.h"
#include "support/stacktext.h"
#include "support/testenv.h"
#include "queryfixture.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A package whose datamart has one live family with its fact and a theme over it.
struct TSPackageFixture {
  TSPackageFixture() {
    InstallKernelObjectModel();
    Datamart.Database->States.Include(TSObjectState::osDisabled);
    Family->SetCode(u"SALES"_s);
    Family->DataUpdateKind = TSDataUpdateKind::dukLive;
    Fact->SetCode(u"F_SALES"_s);
    Fact->Family = Family;
    Theme->SetCode(u"T_SALES"_s);
    Theme->Facts.Add(Fact);
    Package.DataUpdateDateTime = EncodeDate(2011, 12, 31) + 0.5;
    Query.KernelObject = Fact;
  }

  TSScriptedMessageUI ui;
  TSPackage Package;
  TSDatamart& Datamart = *Package.GetDatamart();
  TSLibrary& Library = *Datamart.Library;
  TSQuery& Query = *Package.Query;
  TSFamily* Family = new TSFamily(&Library);
  TSFact* Fact = new TSFact(&Library);
  TSTheme* Theme = new TSTheme(&Library);
};

}  // namespace

TEST(Package, EverythingBelowThePackageIsPackaged) {
  TSPackageFixture f;
  EXPECT_TRUE(f.Fact->GetIsPackaged());
  EXPECT_TRUE(f.Query.GetIsPackaged());
  EXPECT_EQ(f.Query.Request->GetPackage(), &f.Package);
  EXPECT_EQ(f.Query.GetGrant(), f.Datamart.FullRightsGrant.get());
  EXPECT_EQ(f.Datamart.PlayGroundGrant, f.Datamart.FullRightsGrant.get());
  // Outside a package nothing is.
  TSQueryFixture plain;
  EXPECT_FALSE(plain.SalesFact->GetIsPackaged());
  EXPECT_EQ(GetPackageData(plain.SalesFact), nullptr);
}

TEST(Package, FactsAndThemesAnswerThePackagesUpdateTime) {
  TSPackageFixture f;
  // Even a live family's data are as old as the package says.
  EXPECT_EQ(f.Fact->GetDataUpdateDateTime(), f.Package.DataUpdateDateTime);
  EXPECT_EQ(f.Theme->GetDataUpdateDateTime(), f.Package.DataUpdateDateTime);
  EXPECT_EQ(f.Fact->GetDataUpdateTimeFrame(), u"In tempo reale"_s);
  f.Family->DataUpdateKind = TSDataUpdateKind::dukBatch;
  f.Package.DataUpdateDateTime = NullDateTime;
  EXPECT_EQ(f.Theme->GetDataUpdateTimeFrame(), u"Non disponibile"_s);
}

TEST(Package, HookDaysKeepTheirStoredDates) {
  TSPackageFixture f;
  auto* hookDay = new TSHookDay(&f.Library);
  hookDay->SetCode(u"H"_s);
  hookDay->DateDetectionKind = TSDateDetectionKind::dtkFixed;
  hookDay->FixedDate = EncodeDate(2020, 1, 1);
  hookDay->HookDate = EncodeDate(2011, 11, 30);
  hookDay->States.Include(TSObjectState::osUpdated);
  TSKernel kernel(f.Fact);
  TDateTime date = NullDateTime;
  EXPECT_TRUE(kernel.GetHookDayHookDate(hookDay, date, EncodeDate(2011, 12, 31)));
  EXPECT_EQ(date, EncodeDate(2011, 11, 30));
}

TEST(Package, DataRangesAreNeverRead) {
  TSPackageFixture f;
  f.Fact->AcquireDataRange();
  EXPECT_FALSE(f.Fact->UpdateDataRange());
  EXPECT_FALSE(f.Fact->GetDataRange()->Flags.Contains(TSDataRangeFlag::drfUpdated));
}

TEST(Package, AnOpenResponseIsKeptAndItsSheetsKeepTheirLevels) {
  struct Prefs : TSQueryModelPrefs {
    bool ResetLevelEntities() const override { return true; }
    bool AddDatamartDescription() const override { return false; }
  } prefs;
  SetQueryPrefs(&prefs);
  TSPackageFixture f;
  auto* customer = new TSDimension(&f.Library);
  customer->SetCode(u"CUSTOMER"_s);
  auto* product = new TSDimension(&f.Library);
  product->SetCode(u"PRODUCT"_s);
  TSRequest& request = *f.Query.Request;
  TSResponse& response = *f.Query.Response;
  request.LevelEntities.Add(customer);
  request.LevelEntities.Add(product);
  TSResponseSheet* sheet = response.CreateResponseSheet();
  sheet->RequestLevelEntities.Assign(&request.LevelEntities);
  sheet->LevelEntities.Add(product);
  response.ResponseStates.Include(TSResponseState::rsResetLevelEntities);
  ASSERT_TRUE(f.Query.Execute());
  // The user's own levels stay: packaged sheets are never reset.
  EXPECT_EQ(sheet->LevelEntities.Count(), 1);

  // Executed again, the open response is not closed: its shot keeps its stacks.
  const TSDataStack* stack = sheet->DataStack;
  response.ExecutionTicks = 4242;
  ASSERT_TRUE(f.Query.Execute());
  EXPECT_EQ(sheet->DataStack, stack);
  EXPECT_EQ(response.ExecutionTicks, 4242u);
  SetQueryPrefs(nullptr);
}

TEST(Package, TheKernelObjectIsNamedEvenUnderFullRights) {
  TSPackageFixture f;
  const auto image = f.Query.CopyToClipboardFile();
  EXPECT_EQ(RecordTags(*image).first(), QueryKernelObjectFileTag);
}

namespace {

// A package's records around one stream or hook day, read into a fresh package.
struct TSPackageRecords {
  explicit TSPackageRecords(int AFileFormatVersion) : Version(AFileFormatVersion) {}

  // Reads the records into Package; false when the reading was aborted.
  bool Read() {
    Image.AppendFileTag(EndFileTag);
    Image.BeginOfFile();
    Image.SetFileFormatVersion(Version);
    try {
      return Package.ReadFromTagFile(Image);
    } catch (const TSTagFileAbort&) {
      return false;
    }
  }
  // The query model's test datamart, whose dimensions streams name.
  void AppendDatamart() {
    TSQueryFixture model;
    Image.AppendTagFileObject(PackageDatamartFileTag, &model.Datamart);
  }

  int Version;
  TSClipboardFile Image;
  TSPackage Package;
};

}  // namespace

TEST(Package, AStreamReadsBackItsKindLevelsAndRows) {
  TSScriptedMessageUI ui;
  TSPackage source;
  TSQueryFixture model(source.GetDatamart());
  TSDataEngineStream stream(&source, PackageStreamFormatVersion);
  stream.DataEngineKind = TSDataEngineKind::dekShelf;
  stream.LevelEntities = {model.Product, model.Customer};
  stream.DataStream->WriteString(u"Nord");
  stream.DataStream->WriteInteger(7);
  stream.DataStream->WriteEndOfLine();

  TSPackageRecords records(CurrentFileFormatVersion);
  records.AppendDatamart();
  records.Image.AppendFileTag(PackageDataEngineStreamFileTag);
  // An unknown record inside the stream is passed over.
  records.Image.AppendString(3999, u"ignoto"_s);
  stream.WriteToTagFile(records.Image);
  ASSERT_TRUE(records.Read()) << records.Image.ErrorFileTags.join(u',').toStdString();
  ASSERT_EQ(records.Package.DataEngineStreams.size(), 1u);
  const TSDataEngineStream& read = *records.Package.DataEngineStreams.front();
  EXPECT_EQ(read.DataEngineKind, TSDataEngineKind::dekShelf);
  EXPECT_EQ(read.DataStream->Bytes(), stream.DataStream->Bytes());
  EXPECT_EQ(read.FileFormatVersion, CurrentFileFormatVersion);
  ASSERT_EQ(read.LevelEntities.size(), 2u);
  EXPECT_EQ(read.LevelEntities[0]->GetCode(), u"PRODUCT"_s);
  EXPECT_EQ(read.LevelEntities[1]->GetCode(), u"CUSTOMER"_s);
  EXPECT_EQ(read.LevelEntities[0]->GetDatamart(), records.Package.GetDatamart());
}

TEST(Package, UnknownLevelsAndHookDaysRefuseThePackage) {
  TSScriptedMessageUI ui;
  {
    // A stream naming a level the datamart copy lacks.
    TSPackage source;
    auto* ghost = new TSDimension(source.GetDatamart()->Library.get());
    ghost->SetCode(u"GHOST"_s);
    TSDataEngineStream stream(&source, PackageStreamFormatVersion);
    stream.LevelEntities = {ghost};
    TSPackageRecords records(CurrentFileFormatVersion);
    records.AppendDatamart();
    records.Image.AppendTagFileObject(PackageDataEngineStreamFileTag, &stream);
    EXPECT_FALSE(records.Read());
    EXPECT_TRUE(records.Image.ErrorFileTags.contains(u"365"_s)) << records.Image.ErrorFileTags.join(u',').toStdString();
  }
  {
    TSPackageRecords records(CurrentFileFormatVersion);
    records.AppendDatamart();
    records.Image.AppendString(PackageHookDayDateFileTag, u"NO_SUCH_DAY"_s);
    records.Image.AddInteger(40000);
    EXPECT_FALSE(records.Read());
    EXPECT_TRUE(records.Image.ErrorFileTags.contains(u"647"_s));
  }
}

TEST(Package, AVersionSixPackageKeepsItsFormatAndMapsItsLanguageOption) {
  TSScriptedMessageUI ui;
  TSPackageRecords records(6000100);
  records.AppendDatamart();
  TSPackagePrefs prefs;
  prefs.Options = {TSPackagePrefsOption::ppoLanguage};
  records.Image.AppendTagFileObject(PackagePackagePrefsFileTag, &prefs);
  TSPackage source;
  TSDataEngineStream stream(&source, 6000100);
  records.Image.AppendTagFileObject(PackageDataEngineStreamFileTag, &stream);
  ASSERT_TRUE(records.Read());
  EXPECT_EQ(records.Package.DatabaseEngineFileFormatVersion, 6000100);
  EXPECT_FALSE(records.Package.PackagePrefs->Options.Contains(TSPackagePrefsOption::ppoLanguage));
  EXPECT_TRUE(records.Package.PackagePrefs->Options.Contains(TSPackagePrefsOption::ppoLocalization));
  ASSERT_EQ(records.Package.DataEngineStreams.size(), 1u);
  EXPECT_EQ(records.Package.DataEngineStreams.front()->FileFormatVersion, 6000100);
}

// A package of format 600, written by tools/package600.py from the file grammar alone, opened
// through the document's reader with no data warehouse: its streams are replayed by the
// engine of their format, its shelf stream, which names only its last level, regains the
// level above it, and its language option becomes the localization option.
TEST(Package, AFormatSixPackageWrittenByTheScriptOpensThroughItsOwnBranches) {
  TSScriptedMessageUI ui;
  const auto dialogs = [&ui] {
    DrainDeferredMessages();
    QStringList texts;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) texts << dialog.Text + u' ' + dialog.ExpandedText;
    return texts.join(u" | "_s).toStdString();
  };
  InstallKernelObjectModel();
  InstallDisplays();
  TSPackageFile file;
  ASSERT_TRUE(file.LoadFromFile(TestDataPath(u"package/format600.spkg"_s))) << dialogs();
  TSPackage& package = *file.Package;
  EXPECT_EQ(package.DatabaseEngineFileFormatVersion, 6000100);
  EXPECT_EQ(package.ExecutionDateTime, 40001.25);
  ASSERT_EQ(package.DataEngineStreams.size(), 2u);
  for (const auto& stream : package.DataEngineStreams) EXPECT_EQ(stream->FileFormatVersion, 6000100);

  // Localization: the option of that version maps to today's, and the data warehouse
  // speaks the language of the localization the preferences name.
  const TSPackagePrefs& prefs = *package.PackagePrefs;
  EXPECT_FALSE(prefs.Options.Contains(TSPackagePrefsOption::ppoLanguage));
  EXPECT_TRUE(prefs.Options.Contains(TSPackagePrefsOption::ppoLocalization));
  EXPECT_EQ(prefs.LocalizationLocaleId, 2057u);
  TSDatamart& datamart = *package.GetDatamart();
  ASSERT_NE(datamart.GetActiveLocalization(), nullptr);
  EXPECT_EQ(datamart.GetActiveLocalization()->GetLocaleId(), 2057u);
  ASSERT_NE(package.GetDatawarehouse()->GetDefaultLanguage(), nullptr);
  EXPECT_EQ(package.GetDatawarehouse()->GetDefaultLanguage()->GetLocaleId(), 2057u);

  ASSERT_TRUE(file.Open()) << dialogs();
  EXPECT_NE(dynamic_cast<TSStreamEngine600*>(datamart.Database->DatabaseEngine()), nullptr);

  // Levels: the shelf stored with PROVINCIA alone holds REGIONE above it again, and the
  // shelf it gives is the query's, with the pairs of the rows.
  const TSDataEngineStream& shelfStream = *package.DataEngineStreams[0];
  ASSERT_EQ(shelfStream.DataEngineKind, TSDataEngineKind::dekShelf);
  QStringList levels;
  for (const TSLevelEntity* level : shelfStream.LevelEntities) levels << level->GetCode();
  EXPECT_EQ(levels, (QStringList{u"REGIONE"_s, u"PROVINCIA"_s}));
  TSQuery& query = *file.GetQuery();
  ASSERT_EQ(query.Shelves.Count(), 1);
  const auto& shelf = *static_cast<TSShelf*>(query.Shelves[0]);
  EXPECT_EQ(shelf.LevelEntities.size(), 2u);
  EXPECT_EQ(StackTextImage(*shelf.DataStack).join(u' ').toStdString(),
            "3 records LOM PIE VEN 5 records BG MI TO PD VR");

  // Values: the shot's stack sums the stored rows by region and in total.
  ASSERT_NE(query.Response->Shot, nullptr);
  ASSERT_EQ(query.Response->Shot->DataStacks.size(), 1u);
  EXPECT_EQ(StackTextImage(*query.Response->Shot->DataStacks.front()).join(u' ').toStdString(),
            "1 records */9750.75 3 records LOM/5250.5 PIE/2500.25 VEN/2000 "
            "5 records BG/1250.5 MI/4000 TO/2500.25 PD/800 VR/1200");
  file.Close();
}
