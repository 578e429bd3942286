// Query and package documents: the query document's records read back with its query and
// package settings, old package locations, package records kept byte for byte, the package
// password, the source datamart, and where packages are written.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formats/packageprefs.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "packagefixture.h"
#include "queryfixture.h"
#include "query/response.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"
#include "formats/mergetags.h"
#include "formats/printprefs.h"
#include "formats/xmlrequest.h"
#include "repository/datawarehouse.h"
#include "repository/filelocation.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/user.h"
#include "support/scripteddocumenthost.h"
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
  document.PackagePrefs->SetPassword(u"segreto1"_s);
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
  EXPECT_EQ(read.PackagePrefs->PasswordHash, document.PackagePrefs->PasswordHash);
  EXPECT_TRUE(read.PackagePrefs->VerifyPassword(u"segreto1"_s));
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

TEST_F(QueryFile, PackageRecordsReadBackAsWritten) {
  TSScriptedDocumentHost host;
  ASSERT_TRUE(PackageImage(false, {})->SaveToFile(Path(u"a.spkg"_s), true));
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(Path(u"a.spkg"_s)));
  EXPECT_EQ(package.PackageDatawarehouseCode(), u"DW"_s);
  EXPECT_EQ(package.PackageDatamartCode(), u"DM"_s);
  EXPECT_EQ(package.GetDatamart(), package.Package->GetDatamart());
  EXPECT_EQ(package.GetDataUpdateDateTime(), 40000.5);
  // The package's permissions are its data warehouse's.
  EXPECT_TRUE(package.Package->GetDatawarehouse()->HasPermission(TSPermission::peLoad));
  EXPECT_FALSE(package.Package->GetDatawarehouse()->HasPermission(TSPermission::peExport));
  ASSERT_TRUE(package.SaveToFile(Path(u"b.spkg"_s)));
  TSPackageFile again;
  ASSERT_TRUE(again.LoadFromFile(Path(u"b.spkg"_s))) << [this] {
    DrainDeferredMessages();
    QStringList texts;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) texts << dialog.Text << dialog.ExpandedText;
    return texts.join(u'|').toStdString();
  }();
  EXPECT_EQ(again.PackageDatamartCode(), u"DM"_s);
  EXPECT_EQ(again.GetDataUpdateDateTime(), 40000.5);
  EXPECT_EQ(again.PackagePrefs->Permissions, package.PackagePrefs->Permissions);
  // This version always writes its own stream format.
  const auto image = TSTagFile::CreateTagFileFromFile(Path(u"b.spkg"_s), {}, true);
  ASSERT_TRUE(image);
  QList<int> versions;
  while (!image->IsEOF()) {
    if (image->FieldCount() > 1 && image->GetFileTag(0) == PackageFormatVersionFileTag) versions << image->GetInteger(1);
    image->Next();
  }
  EXPECT_EQ(versions, QList<int>{7001004});
}

void WritePackageFile(const QString& APath, bool AProtected, const QString& APasswordText) {
  ASSERT_TRUE(PackageImage(AProtected, APasswordText)->SaveToFile(APath, true));
}

// The numbers of the messages shown, told apart by their texts.
QList<int> ShownIds(TSScriptedMessageUI& AUI, const QList<int>& AIds) {
  DrainDeferredMessages();
  QList<int> result;
  for (const TSMsgBoxRequest& dialog : AUI.Dialogs)
    for (int id : AIds) {
      const QString text = SplitMessageMarkup(CatalogueText(id)).Text;
      if (dialog.Text == text || dialog.Text.startsWith(text.left(text.indexOf(u'%')))) {
        result << id;
        break;
      }
    }
  AUI.Dialogs.clear();
  return result;
}

TEST_F(QueryFile, PackagePasswordIsCheckedAndLeavesAsItsHash) {
  TSScriptedDocumentHost host;
  const QString oldPath = Path(u"old.spkg"_s);
  // An older package holds its password in clear.
  WritePackageFile(oldPath, true, u"Segreto-1"_s);
  {
    // A wrong entry is refused with 9021 and the prompt stays; the right one opens.
    host.Passwords = {u"segreto-1"_s, u"Segreto-1"_s};
    TSPackageFile package;
    ASSERT_TRUE(package.LoadFromFile(oldPath));
    EXPECT_EQ(host.PasswordPrompts, 1);
    EXPECT_EQ(ShownIds(ui, {9021}), QList<int>{9021});
    EXPECT_EQ(package.PackageDatawarehouseCode(), u"DW"_s);
    EXPECT_EQ(package.PackageDatamartCode(), u"DM"_s);
    EXPECT_TRUE(package.PackagePrefs->PasswordHash.startsWith(u"$argon2id$"_s));
    // The next save writes the hash, never the password, and keeps the other records.
    ASSERT_TRUE(package.SaveToFile(Path(u"new.spkg"_s)));
    const auto original = TSTagFile::CreateTagFileFromFile(oldPath, {}, true);
    const auto saved = TSTagFile::CreateTagFileFromFile(Path(u"new.spkg"_s), {}, true);
    ASSERT_TRUE(original && saved);
    const auto holdsPassword = [](const QByteArray& AImage) {
      for (const QByteArray& form : {u"Segreto-1"_s.toUtf8(), QByteArray(reinterpret_cast<const char*>(u"Segreto-1"), 18)})
        if (AImage.contains(form)) return true;
      return false;
    };
    EXPECT_TRUE(holdsPassword(original->Image()));
    EXPECT_FALSE(holdsPassword(saved->Image()));
    EXPECT_TRUE(saved->Image().contains(u"$argon2id$"_s.toUtf8()) ||
                saved->Image().contains(QByteArray(reinterpret_cast<const char*>(u"$argon2id$"), 20)));
    // The records before and after the preferences are as they were.
    TSPackageFile reread;
    host.Passwords = {u"Segreto-1"_s};
    ASSERT_TRUE(reread.LoadFromFile(Path(u"new.spkg"_s)));
    EXPECT_EQ(reread.PackageDatamartCode(), u"DM"_s);
    ui.Dialogs.clear();
  }
  {
    // Cancelling the prompt fails the load without a message of its own.
    host.Passwords = {u"sbagliata"_s};
    TSPackageFile package;
    EXPECT_FALSE(package.LoadFromFile(Path(u"new.spkg"_s)));
    EXPECT_EQ(ShownIds(ui, {9021, 9372, 9373}), QList<int>{9021});
  }
  {
    host.Passwords = {u"Segreto-1"_s};
    TSPackageFile package;
    ASSERT_TRUE(package.LoadFromFile(Path(u"new.spkg"_s)));
    EXPECT_EQ(package.PackageDatamartCode(), u"DM"_s);
    EXPECT_TRUE(ui.Dialogs.isEmpty());
  }
  {
    // Without the option no prompt at all, whatever the password.
    const int prompts = host.PasswordPrompts;
    WritePackageFile(Path(u"open.spkg"_s), false, u"x"_s);
    TSPackageFile package;
    ASSERT_TRUE(package.LoadFromFile(Path(u"open.spkg"_s)));
    EXPECT_EQ(host.PasswordPrompts, prompts);
  }
}

TEST_F(QueryFile, APackageOpensAsItsAuthorInItsOwnDataWarehouse) {
  TSScriptedDocumentHost host;
  TSDatawarehouse real;
  host.Warehouses = {&real};
  const auto image = PackageImage(false, {});
  ASSERT_TRUE(image->SaveToFile(Path(u"p.spkg"_s), true));
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(Path(u"p.spkg"_s)));
  // Without streams the package opens with no response.
  ASSERT_TRUE(package.Open());
  TSDatawarehouse* own = package.Package->GetDatawarehouse();
  ASSERT_NE(package.LastEditUser, nullptr);
  EXPECT_EQ(own->GetPlaygroundUser(), package.LastEditUser);
  EXPECT_EQ(package.LastEditUser->Owner, own->UserManager.get());
  EXPECT_EQ(real.UserManager->Users.Count(), 0);
  EXPECT_EQ(real.GetPlaygroundUser(), nullptr);
  EXPECT_FALSE(package.GetResponse()->States.Contains(TSObjectState::osOpened));
  package.Close();
}

TEST_F(QueryFile, SourceDatamartIsFoundAmongTheRepositorysOwn) {
  TSScriptedDocumentHost host;
  TSDatawarehouse datawarehouse;
  datawarehouse.SetCode(u"dw"_s);
  auto* datamart = new TSDatamart(&datawarehouse);
  datamart->SetCode(u"DM"_s);
  if (datawarehouse.Datamarts.IndexOf(datamart) < 0) datawarehouse.Datamarts.Add(datamart);
  WritePackageFile(Path(u"p.spkg"_s), false, {});
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(Path(u"p.spkg"_s)));

  // Nothing in the repository: no source, and nothing was opened.
  EXPECT_FALSE(package.UpdateSourceDatamart());
  EXPECT_EQ(package.GetSourceDatamart(), nullptr);
  ui.Dialogs.clear();

  // The data warehouse's code matches ignoring case; the login is the user's own (no
  // credentials of the package's author are handed on).
  host.Warehouses = {&datawarehouse};
  EXPECT_TRUE(package.UpdateSourceDatamart());
  EXPECT_EQ(package.GetSourceDatamart(), datamart);
  EXPECT_EQ(host.LoginUserCodes, QStringList{QString()});
  EXPECT_EQ(host.OpenedDatamarts, QList<TSDatamart*>{datamart});

  // A datamart that does not open gives no source.
  host.DatamartsOpen = false;
  EXPECT_FALSE(package.UpdateSourceDatamart());
  EXPECT_EQ(package.GetSourceDatamart(), nullptr);
}

TEST_F(QueryFile, PackageFilePathIsABareNameInTheChosenFolder) {
  const struct {
    QString Folder;
    QString Name;
    QString Path;
  } cases[] = {
      {u"/home/anna/pacchetti"_s, u"vendite"_s, u"/home/anna/pacchetti/vendite.spkg"_s},
      {u"/home/anna/pacchetti/"_s, u"../../etc/passwd"_s, u"/home/anna/pacchetti/passwd.spkg"_s},
      {u"/home/anna/pacchetti"_s, u"C:\\Windows\\system32\\x"_s, u"/home/anna/pacchetti/x.spkg"_s},
      {u"/home/anna/pacchetti"_s, u"\\\\server\\share\\y"_s, u"/home/anna/pacchetti/y.spkg"_s},
      {u"/home/anna/pacchetti"_s, u"a:b*c?"_s, u"/home/anna/pacchetti/a_b_c_.spkg"_s},
      {u"/home/anna/pacchetti"_s, u"righe\nnuove"_s, u"/home/anna/pacchetti/righe_nuove.spkg"_s},
      {u"/home/anna/../anna/pacchetti"_s, u"z"_s, u"/home/anna/pacchetti/z.spkg"_s},
      {u"/home/anna/pacchetti"_s, u".."_s, {}},
      {u"/home/anna/pacchetti"_s, u"dir/"_s, {}},
      {u"/home/anna/pacchetti"_s, u" . "_s, {}},
      {u"pacchetti"_s, u"vendite"_s, {}},
      {{}, u"vendite"_s, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PackageFilePath(c.Folder, c.Name), c.Path) << c.Folder.toStdString() << " " << c.Name.toStdString();
  // A long name is cut so that the name with its extension stays a valid file name.
  const QString path = PackageFilePath(u"/tmp"_s, QString(300, u'n'));
  EXPECT_EQ(QFileInfo(path).fileName().size(), 255);
  EXPECT_TRUE(path.endsWith(u".spkg"_s));
}

TEST_F(QueryFile, ExistingPackageFileIsReplacedOnlyWhenConfirmed) {
  const QString path = Path(u"vendite.spkg"_s);
  EXPECT_TRUE(ConfirmPackageFileOverwrite(path));
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_FALSE(ConfirmPackageFileOverwrite(path));
  ui.QueueAnswer(TSMsgAnswer::Yes);
  EXPECT_TRUE(ConfirmPackageFileOverwrite(path));
  ASSERT_EQ(ui.Dialogs.size(), 2);
  EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(7115, {u"vendite.spkg"_s}));
}

// A template whose stored query has two sheets, on a datamart whose playground grant is
// the user's.
struct TSTemplateFixture {
  TSTemplateFixture() {
    grant.SetDatamart(&f.Datamart);
    grant.GrantParams = std::make_unique<TSGrantParams>();
    f.Datamart.PlayGroundGrant = &grant;
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    theme->SetCode(u"T_SALES"_s);
    theme->Facts.Add(f.SalesFact);
    tpl->SetCode(u"TPL"_s);
    tpl->Theme = theme;
    TSQuery* stored = AcquireQuery(*tpl);
    stored->Response->CreateResponseSheet();
    stored->Response->CreateResponseSheet()->SetCode(u"7"_s);
  }
  void Rights(bool ATemplates) {
    for (const TSRepositoryObjectKind kind : EnumValues<TSRepositoryObjectKind>())
      if (kind != TSRepositoryObjectKind::rokTemplate || ATemplates)
        grant.GrantParams->FullRightsRepositoryObjectKinds.Include(kind);
  }
  TSQueryFixture f;
  TSGrant grant;
  TSTheme* theme = new TSTheme(&f.Library);
  TSTemplate* tpl = new TSTemplate(f.Datamart.Presentation.get());
};

TEST_F(QueryFile, StoredQueryIsCopiedUnderTheUsersGrant) {
  TSTemplateFixture t;
  t.Rights(true);
  TSQueryFile document;
  ASSERT_TRUE(document.LoadFromKernelObject(t.tpl));
  TSQuery* query = document.GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->GetGrant(), &t.grant);
  EXPECT_NE(query, t.tpl->GetQuery());
  EXPECT_EQ(query->KernelObject, t.tpl);
  // The copy holds the stored query's sheets.
  ASSERT_EQ(query->Response->ResponseSheets.Count(), 2);
  EXPECT_EQ(static_cast<TSResponseSheet*>(query->Response->ResponseSheets[1])->GetCode(), u"7"_s);
  EXPECT_TRUE(query->States.Contains(TSObjectState::osOpened));
}

TEST_F(QueryFile, StoredQueryOnATemplateWithoutRightsIsNotCopied) {
  TSTemplateFixture t;
  t.Rights(false);
  TSQueryFile document;
  // The user's grant has no right on the template: refused with 9452, nothing copied.
  EXPECT_FALSE(document.LoadFromKernelObject(t.tpl));
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, SplitMessageMarkup(GetEventMessage(9452, {u"TPL"_s})).Text);
  ASSERT_NE(document.GetQuery(), nullptr);
  EXPECT_EQ(document.GetQuery()->Response->ResponseSheets.Count(), 0);

  // Without a playground grant the document's query has no rights at all.
  t.f.Datamart.PlayGroundGrant = nullptr;
  TSQueryFile without;
  EXPECT_FALSE(without.LoadFromKernelObject(t.tpl));
}

// Sheet services that stand for the chart and printing libraries: a sheet's report is the
// sheet itself in disguise (never used as a report), and every print is recorded.
class TSScriptedSheetServices : public TSSheetChartServices, public TSSheetReportServices {
 public:
  TSScriptedSheetServices() {
    SetSheetChartServices(this);
    SetSheetReportServices(this);
  }
  ~TSScriptedSheetServices() override {
    SetSheetChartServices(nullptr);
    SetSheetReportServices(nullptr);
  }
  static TSReport* ReportOf(TSResponseSheet& ASheet) { return reinterpret_cast<TSReport*>(&ASheet); }
  static TSResponseSheet& SheetOf(TSReport& AReport) { return *reinterpret_cast<TSResponseSheet*>(&AReport); }

  TSReport* AcquireSheetReport(TSResponseSheet& ASheet) override { return ReportOf(ASheet); }
  TSReport* AcquireChartReport(TSResponseSheet& ASheet) override { return ReportOf(ASheet); }
  bool HasOpenedChart(const TSResponseSheet& ASheet) const override { return Charts.contains(ASheet.GetCode()); }
  // No chart is made here: a sheet keeps its chart records as read.
  std::unique_ptr<TSProtectedObject> CreateChart(TSResponseSheet&) override { return nullptr; }
  void ReadLegacyChartRecord(TSProtectedObject&, TSTagFile&, int) override {}
  void OpenChart(TSResponseSheet&) override {}
  bool PrintReport(TSReport& AReport, const TSCustomFormFile& AFile) override {
    TSMergeTagStringProvider provider;
    AFile.InitMergeTagStringProvider(provider);
    FileNames << provider.TagString(TSMergeTagKind::mtkFileName);
    Printed << SheetOf(AReport).GetCode();
    return !Failing.contains(SheetOf(AReport).GetCode());
  }

  QStringList Charts, Failing;
  QStringList Printed, FileNames;
};

// A query document on the template with three response sheets, "1", "2" and "3".
struct TSPrintFixture {
  TSPrintFixture() {
    t.Rights(true);
    EXPECT_TRUE(document.LoadFromKernelObject(t.tpl));
    TSResponse& response = *document.GetResponse();
    response.ResponseSheets.Clear();
    for (int i = 0; i < 3; ++i) response.CreateResponseSheet();
    response.CurrentResponseSheet = nullptr;
  }
  void PrintFolder(TSReportKind AKind, bool AValue) {
    document.GetPrintPrefs(AKind).Options.Set(TSPrintPrefsOption::ppoPrintFolder, AValue);
  }
  TSTemplateFixture t;
  TSQueryFile document;
  TSScriptedSheetServices services;
};

TEST_F(QueryFile, PrintingTheCurrentSheetOrTheWholeFolder) {
  TSPrintFixture p;
  TSResponse& response = *p.document.GetResponse();
  // Opened only to print: the first sheet becomes current and is prepared.
  EXPECT_TRUE(p.document.Print(TSReportKind::rkResponseSheet, TSOpenMode::omPrint));
  EXPECT_EQ(p.services.Printed, QStringList{u"1"_s});
  // Without a file the merge tags keep their own texts.
  EXPECT_EQ(p.services.FileNames, QStringList{TSMergeTagStringProvider().TagString(TSMergeTagKind::mtkFileName)});

  // The folder stops at the first sheet that fails.
  p.services.Printed.clear();
  p.services.Failing = {u"2"_s};
  p.PrintFolder(TSReportKind::rkResponseSheet, true);
  EXPECT_FALSE(p.document.Print(TSReportKind::rkResponseSheet, TSOpenMode::omView));
  EXPECT_EQ(p.services.Printed, (QStringList{u"1"_s, u"2"_s}));

  // Charts: sheets without an opened chart count as printed and the later ones still print.
  p.services.Printed.clear();
  p.services.Failing.clear();
  p.services.Charts = {u"3"_s};
  EXPECT_TRUE(p.document.Print(TSReportKind::rkChart, TSOpenMode::omView));
  EXPECT_TRUE(p.services.Printed.isEmpty());
  p.PrintFolder(TSReportKind::rkChart, true);
  p.services.Printed.clear();
  EXPECT_TRUE(p.document.Print(TSReportKind::rkChart, TSOpenMode::omView));
  EXPECT_EQ(p.services.Printed, QStringList{u"3"_s});

  // List sheets print nothing, and have no current report.
  p.services.Printed.clear();
  EXPECT_FALSE(p.document.Print(TSReportKind::rkListSheet, TSOpenMode::omView));
  EXPECT_TRUE(p.services.Printed.isEmpty());
  EXPECT_EQ(p.document.GetCurrentReport(TSReportKind::rkListSheet), nullptr);
  ASSERT_NE(response.CurrentResponseSheet, nullptr);
  EXPECT_EQ(p.document.GetCurrentReport(TSReportKind::rkChart),
            TSScriptedSheetServices::ReportOf(*response.CurrentResponseSheet));
}

TEST_F(QueryFile, SavingStoresEverySheetsMarksAndNamesTheFileToItsScripts) {
  TSPrintFixture p;
  const QString path = Path(u"vendite.sqry"_s);
  ASSERT_TRUE(p.document.SaveToFile(path));
  for (TSObject* item : p.document.GetResponse()->ResponseSheets)
    EXPECT_EQ(static_cast<TSResponseSheet*>(item)->ScriptStack.File_, &p.document);
  // With a file the merge tags name it and its folder.
  TSMergeTagStringProvider provider;
  p.document.InitMergeTagStringProvider(provider);
  EXPECT_EQ(provider.TagString(TSMergeTagKind::mtkFileName), u"vendite.sqry"_s);
  EXPECT_EQ(provider.TagString(TSMergeTagKind::mtkFilePath), QFileInfo(path).absolutePath());
}

TEST_F(QueryFile, AQueryThatLostWhatTheUserMayNotSeeOpensReadOnly) {
  TSPrintFixture p;
  ASSERT_TRUE(p.document.SaveToFile(Path(u"q.sqry"_s)));
  ASSERT_FALSE(p.document.Readonly());
  p.document.Close();
  ui.Dialogs.clear();
  p.document.SetDatamart(&p.t.f.Datamart);
  p.document.GetQuery()->KernelObject = p.t.tpl;
  // The saved request holds a measure the user has no right on: the check drops it and marks
  // the request read-only.
  p.t.grant.GrantParams->FullRightsRepositoryObjectKinds.Exclude(TSRepositoryObjectKind::rokMeasure);
  p.t.grant.GrantParams->Measures.Add(p.t.f.Amount);
  p.document.GetQuery()->Request->QuantityEntities.Add(p.t.f.Amount);
  p.document.GetQuery()->Request->QuantityEntities.Add(p.t.f.Pieces);
  ASSERT_TRUE(p.document.Open());
  EXPECT_TRUE(p.document.Readonly());
  EXPECT_TRUE(p.document.GetFormCaption().endsWith(u" (Sola lettura)"_s));
  // The message as the user reads it (ShownIds below takes the dialogs away).
  DrainDeferredMessages();
  EXPECT_TRUE(ui.DialogTexts().contains(u"La query 'q.sqry' contiene uno o più parametri incompatibili con le "
                                        "credenziali di accesso ed è quindi stata aperta in sola lettura."_s))
      << ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_EQ(ShownIds(ui, {8421, 8424}), QList<int>{8421});
  EXPECT_EQ(p.document.GetQuery()->Request->QuantityEntities.Count(), 1);
}

TEST_F(QueryFile, XMLParametersAreSetOnTheRequest) {
  TSTemplateFixture t;
  t.Rights(true);
  TSQueryFile document;
  ASSERT_TRUE(document.LoadFromKernelObject(t.tpl));
  // Opening rebuilt the grant's rights from its (absent) profiles: the user sees everything.
  t.Rights(true);
  TSRequest& request = *document.GetQuery()->Request;
  t.f.Product->SetDataType(TSDataType::dtVarChar);
  t.f.Product->States.Include(TSObjectState::osDataTyped);
  // A filter of the template's that the request replaces.
  auto* old = new TSFilter(&t.f.Datamart);
  old->FilterOperator = TSFilterOperator::foEqual;
  old->SetValue(t.f.Product->GetValue());
  request.AddFilter(nullptr, old);
  const auto source = ParseXMLRequest(
      u"<source><times><time scenerykind=\"0\" begin=\"20110215\" end=\"20110320\"/></times>"
      "<levels><level objectkind=\"1\" objectcode=\"CUSTOMER\"/></levels>"
      "<values><value objectkind=\"2\" objectcode=\"AMOUNT\"/></values>"
      "<lookupfilters><lookupfilter scenerykind=\"0\" objectkind=\"1\" objectcode=\"PRODUCT\">"
      "<r><![CDATA[P1]]></r></lookupfilter></lookupfilters>"
      "<scalarfilters><scalarfilter scenerykind=\"1\" objectkind=\"2\" objectcode=\"AMOUNT\" operator=\"2\">"
      "<v><![CDATA[100]]></v></scalarfilter></scalarfilters></source>"_s);
  ASSERT_TRUE(source);
  const bool applied = document.ApplyXMLParams(*source);
  DrainDeferredMessages();
  for (const TSMsgBoxRequest& dialog : ui.Dialogs) ADD_FAILURE() << dialog.Text.toStdString();
  ASSERT_TRUE(applied);
  ASSERT_EQ(request.LevelEntities.Count(), 1);
  EXPECT_EQ(request.LevelEntities[0], t.f.Customer);
  ASSERT_EQ(request.QuantityEntities.Count(), 1);
  EXPECT_EQ(request.QuantityEntities[0], t.f.Amount);
  // The template's filter on the product is replaced; the amount's joins.
  ASSERT_EQ(request.Filters.Count(), 2);
  QList<TSValue*> values;
  for (TSObject* item : request.Filters) {
    EXPECT_NE(item, old);
    values << static_cast<TSFilter*>(item)->GetValue();
  }
  EXPECT_TRUE(values.contains(t.f.Product->GetValue()));
  EXPECT_TRUE(values.contains(t.f.Amount->GetValue()));
  EXPECT_EQ(request.PrimaryScenery()->Filters.Count(), 2);
  const TSTimeSet& time = *request.PrimaryScenery()->TimeSet;
  // Whole days without a scale period or on days (the scale the saved parameters' check
  // picks), whole months with the month as scale.
  const bool months = request.GetScalePeriod() == t.f.Month;
  ASSERT_TRUE(months || !request.GetScalePeriod() || request.GetScalePeriod() == t.f.Day);
  EXPECT_EQ(ToQDateTime(time.SelectionBeginDateTime()), QDateTime(QDate(2011, 2, months ? 1 : 15), QTime(0, 0)));
  EXPECT_EQ(ToQDateTime(time.SelectionEndDateTime()), QDateTime(QDate(2011, 3, months ? 31 : 20), QTime(23, 59, 59)));

  // A malformed parameter gives its own message.
  const auto malformed = ParseXMLRequest(
      u"<source><values><value objectkind=\"7\" objectcode=\"AMOUNT\"/></values></source>"_s);
  EXPECT_FALSE(document.ApplyXMLParams(*malformed));
  EXPECT_EQ(ShownIds(ui, {9183, 9199}), QList<int>{9183});

  // Titles become the sheets' title scripts: index 0 every sheet's, 1 to the count that
  // sheet's, beyond it none.
  TSResponse& response = *document.GetQuery()->Response;
  response.CheckHasResponseSheets();
  response.CreateResponseSheet();
  const auto sheet = [&response](int AIndex) { return static_cast<TSResponseSheet*>(response.ResponseSheets[AIndex]); };
  const auto titles = ParseXMLRequest(
      u"<source><sheettitles><t sheetindex=\"0\" title=\"Vendite\"/><t sheetindex=\"2\" title=\"Secondo\"/>"
      "<t sheetindex=\"3\" title=\"Nessuno\"/></sheettitles></source>"_s);
  ASSERT_TRUE(document.ApplyXMLParams(*titles));
  ASSERT_TRUE(sheet(0)->TitleScript && sheet(1)->TitleScript);
  EXPECT_EQ(sheet(0)->TitleScript->GetSourceCode(), u"Vendite"_s);
  EXPECT_EQ(sheet(1)->TitleScript->GetSourceCode(), u"Secondo"_s);
  // A title that would run as a script is refused, and no title changes.
  const auto script = ParseXMLRequest(
      u"<source><sheettitles><t sheetindex=\"1\" title=\"Altro\"/><t sheetindex=\"2\" title=\"=Query.Description\"/>"
      "</sheettitles></source>"_s);
  EXPECT_FALSE(document.ApplyXMLParams(*script));
  EXPECT_EQ(ShownIds(ui, {9183, 9199}), QList<int>{9199});
  EXPECT_EQ(sheet(0)->TitleScript->GetSourceCode(), u"Vendite"_s);
  EXPECT_EQ(sheet(1)->TitleScript->GetSourceCode(), u"Secondo"_s);
}

TEST_F(QueryFile, ANewDocumentIsDescribedByItsTemplate) {
  TSScriptedDocumentHost host;
  TSTemplateFixture t;
  t.Rights(true);
  t.tpl->SetDescription(u"Vendite mensili"_s);
  t.f.Datamart.SetDescription(u"Commerciale"_s);
  TSQueryFile document;
  EXPECT_EQ(document.GetDescription(), QString());
  ASSERT_TRUE(document.LoadFromKernelObject(t.tpl));
  EXPECT_EQ(document.GetKernelObject(), t.tpl);
  EXPECT_EQ(document.GetDescription(), u"Vendite mensili"_s);
  EXPECT_EQ(document.GetFormCaption(), u"Vendite mensili"_s);
  host.DatamartDescription = true;
  EXPECT_EQ(document.GetDescription(), u"Commerciale - Vendite mensili"_s);
  // Nothing has run yet.
  EXPECT_EQ(document.GetExecutionTicks(), 0u);
  EXPECT_EQ(document.GetExecutionDateTime(), NullDateTime);
  // With a file, its name.
  ASSERT_TRUE(document.SaveToFile(Path(u"mese.sqry"_s)));
  EXPECT_EQ(document.GetDescription(), u"mese"_s);
}

}  // namespace
