// The export properties dialog on the demo's amounts of 2011 by region, through its
// launcher and its format dialogs, with the written files read by outside tools: the
// offered modes and kinds, the password rules, the favourites, the overwrite questions
// that delete nothing, and the files a user gets.
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "chartdialogfixture.h"
#include "dialogs/exportformatforms.h"
#include "dialogs/exportformatoptionsframe.h"
#include "dialogs/exportproperties.h"
#include "formats/customformfile.h"
#include "formats/exportprefs.h"
#include "foundation/datetime.h"
#include "foundation/dialect.h"
#include "foundation/messages.h"
#include "foundation/thread.h"
#include "gui/buttonedit.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"
#include "printing/sheetreportservices.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/filelocation.h"
#include "repository/grant.h"
#include "shell/exportlaunchers.h"
#include "shell/taskform.h"
#include "shell/filelocationframe.h"
#include "support/filesizelimit.h"
#include "support/nodacoverride.h"
#include "support/testenv.h"

namespace {

using namespace ulmaro::test;

QByteArray FileBytes(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& APath, const QByteArray& ABytes) {
  QFile file(APath);
  return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
}

QString RunTool(const QString& AProgram, const QStringList& AArguments, int* AExitCode = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(AProgram, AArguments);
  process.waitForFinished(60000);
  if (AExitCode) *AExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAll());
}

QJsonObject DumpWorkbook(const QString& APath) {
  return QJsonDocument::fromJson(
             RunTool(QStringLiteral("/usr/bin/python3"), {TestDataPath(QStringLiteral("export/dumpworkbook.py")), APath})
                 .toUtf8())
      .object();
}

// The texts of the first column, top down.
QStringList FirstColumnTexts(const QJsonObject& AWorkbook) {
  std::map<int, QString> texts;
  for (const QJsonValue& value : AWorkbook[QStringLiteral("cells")].toArray()) {
    const QJsonArray cell = value.toArray();
    if (cell[1].toInt() == 0 && cell[2].toString() == u"s") texts[cell[0].toInt()] = cell[3].toString();
  }
  QStringList result;
  for (const auto& [row, text] : texts) result << text;
  return result;
}

// A document whose permissions leave out the export.
class TSNoExportDocument : public TSCustomFormFile {
 public:
  bool CanDesign() const override { return false; }
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkQuery; }
  bool HasPermission(TSPermission APermission) const override { return APermission != TSPermission::peExport; }
  std::unique_ptr<TSTagFileObject> NewInstance() const override { return std::make_unique<TSNoExportDocument>(); }
};

class ExportPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    F.Prefs.CreateObjects();
    InstallSheetReportServices();
    InstallDialogs();
    F.ShowFrame();
    Prefs().SetProgramDefaults();
    // The task window runs its task as its modal loop would start it.
    Scripts.On<TfrmTask>([](TfrmTask& AForm) { QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall); });
  }
  void TearDown() override { UninstallSheetReportServices(); }

  TSExportPrefs& Prefs() { return F.Sheet().AcquireExportPrefs(true); }
  QString Target(const QString& AExtension) const { return Folder.filePath(QStringLiteral("Vendite") + AExtension); }
  // The destination of every export here.
  void SetDestination(TfrmExportProperties& AForm) {
    AForm.frameFileLocation->txtFolderPath->setText(Folder.path());
    AForm.frameFileLocation->txtFileName->setText(QStringLiteral("Vendite"));
  }
  void SelectKind(TfrmExportProperties& AForm, TSExportKind AKind) {
    const int index = AForm.cmbExportKind->findData(Ord(AKind));
    ASSERT_GE(index, 0);
    AForm.cmbExportKind->setCurrentIndex(index);
  }
  // Opens the dialog through the export command's launcher with AScript acting in it.
  int RunExport(std::function<void(TfrmExportProperties&)> AScript, TSTeeChart* AChart = nullptr) {
    Scripts.On<TfrmExportProperties>([this, AScript](TfrmExportProperties& AForm) {
      SetDestination(AForm);
      AScript(AForm);
    });
    return OpenExportPropertiesForm(nullptr, F.Sheet(), AChart);
  }

  // Description and 2011 amount of each region as the database sums them.
  std::map<QString, double> DatabaseSums() {
    TSDatamart* datamart = F.Query->GetGrant()->GetDatamart();
    TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
    const TSDBMSKind kind = datamart->Database->DBMSKind;
    const auto q = [kind](const char16_t* AName) { return QuoteDBMSName(kind, QString::fromUtf16(AName)); };
    const QString select =
        QStringLiteral("SELECT D.%1, SUM(V.%2) FROM %3 V, %4 C, %5 P, %6 D WHERE C.%7 = V.%7 AND P.%8 = C.%8 "
                       "AND V.%9 BETWEEN %10 AND %11 AND D.%12 = P.%12 GROUP BY D.%1")
            .arg(q(u"DES_REGIONE"), q(u"IMPORTO"), q(u"VENDITE"), q(u"CLIENTI"), q(u"PROVINCE"), q(u"REGIONI"),
                 q(u"COD_CLIENTE"), q(u"COD_PROVINCIA"), q(u"GIORNO"))
            .arg(FormatDBMSDate(kind, EncodeDate(2011, 1, 1)), FormatDBMSDate(kind, EncodeDate(2011, 12, 31)),
                 q(u"COD_REGIONE"));
    std::map<QString, double> sums;
    if (!engine.ExecSelect(select, false)) return ADD_FAILURE() << engine.ErrorMessage.toStdString(), sums;
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord()) sums[engine.GetString(0, isNull)] = engine.GetString(1, isNull).toDouble();
    engine.CloseSelect();
    return sums;
  }

  TSResponseSheetFrameFixture F{{QStringLiteral("REGIONE")}, 1000, 700, {QStringLiteral("IMPORTO")}};
  TSDialogScripts Scripts;
  QTemporaryDir Folder;
};

// Without a chart the chart mode is greyed; prefs that chose it open on the sheet, whose
// kinds are listed in their order.
TEST_F(ExportPropertiesTest, WithoutAChartTheChartModeFallsBackToTheSheet) {
  Prefs().ExportMode = TSExportMode::emChart;
  TfrmExportProperties form;
  form.Link(nullptr, F.Sheet(), nullptr);
  EXPECT_FALSE(form.rbChart->isEnabled());
  EXPECT_TRUE(form.rbSheet->isChecked());
  EXPECT_EQ(Prefs().ExportMode, TSExportMode::emSheet);
  QStringList kinds;
  for (int i = 0; i < form.cmbExportKind->count(); ++i) kinds << form.cmbExportKind->itemText(i);
  EXPECT_EQ(kinds, (QStringList{QStringLiteral("Microsoft Excel"), QStringLiteral("Pagine HTML"),
                                QStringLiteral("File di testo (CSV)")}));
  EXPECT_FALSE(form.cmbReportKind->isEnabled());
  // The report mode offers the PDF alone, so its settings button always has a report.
  form.rbReport->click();
  EXPECT_EQ(form.cmbExportKind->count(), 1);
  EXPECT_EQ(Prefs().GetExportKind(TSExportMode::emReport), TSExportKind::ekPDF);
  EXPECT_TRUE(form.cmbReportKind->isEnabled());
  EXPECT_NE(form.ReportToExport(), nullptr);
  form.rbSheet->click();
  EXPECT_EQ(form.ReportToExport(), nullptr);
}

// Every kind the list offers in each mode shows whole in the shown dialog.
TEST_F(ExportPropertiesTest, EachKindsNameFitsTheKindsList) {
  TfrmExportProperties form;
  form.Link(nullptr, F.Sheet(), nullptr);
  form.show();
  QApplication::processEvents();
  for (QRadioButton* mode : {form.rbSheet, form.rbReport}) {
    mode->click();
    QApplication::processEvents();
    QComboBox& kinds = *form.cmbExportKind;
    QStyleOptionComboBox option;
    option.initFrom(&kinds);
    option.rect = kinds.rect();
    const QRect field = kinds.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &kinds);
    for (int i = 0; i < kinds.count(); ++i) {
      SCOPED_TRACE(kinds.itemText(i).toStdString());
      EXPECT_LE(kinds.fontMetrics().horizontalAdvance(kinds.itemText(i)), field.width());
    }
  }
}

TEST_F(ExportPropertiesTest, ThePasswordBoxShowsOnlyWithCompressionAndPassword) {
  using O = TSExportPrefsOption;
  const std::pair<TSExportPrefsOptions, bool> cases[] = {
      {{}, false}, {{O::epoPassword}, false}, {{O::epoCompressed}, false}, {{O::epoCompressed, O::epoPassword}, true}};
  for (const auto& [options, checked] : cases) {
    Prefs().Options = options;
    Prefs().Password = QStringLiteral("12345678");
    TfrmExportProperties form;
    form.Link(nullptr, F.Sheet(), nullptr);
    EXPECT_EQ(form.cbPassword->isChecked(), checked);
    EXPECT_EQ(form.cbPassword->isEnabled(), options.Contains(O::epoCompressed));
    EXPECT_EQ(form.txtPassword->isEnabled(), checked);
  }
}

// A zip password must be given and have 8 characters; without compression none is kept. A
// document reopened holds no password: its box shows unticked, and a password is asked for
// only when the user ticks it again.
TEST_F(ExportPropertiesTest, PasswordRules) {
  Prefs().Options = {TSExportPrefsOption::epoCompressed, TSExportPrefsOption::epoPassword};
  Prefs().Password.clear();
  TfrmExportProperties form;
  form.Link(nullptr, F.Sheet(), nullptr);
  SetDestination(form);
  EXPECT_TRUE(form.cbCompressed->isChecked());
  EXPECT_FALSE(form.cbPassword->isChecked());
  EXPECT_FALSE(form.txtPassword->isEnabled());
  form.cbPassword->click();
  EXPECT_FALSE(form.Apply());
  // No label names the edit (its caption is the check box's): 9882.
  EXPECT_EQ(F.Ui.TakeShownTexts().value(0), GetEventMessage(9882));
  form.txtPassword->setText(QStringLiteral("1234567"));
  EXPECT_FALSE(form.Apply());
  EXPECT_EQ(F.Ui.TakeShownTexts().value(0), GetEventMessage(9151));
  form.txtPassword->setText(QStringLiteral("12345678"));
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(Prefs().Password, QStringLiteral("12345678"));
  form.cbCompressed->click();
  EXPECT_FALSE(form.txtPassword->isEnabled());
  form.txtPassword->setText(QStringLiteral("x"));
  ASSERT_TRUE(form.Apply());
  EXPECT_TRUE(Prefs().Password.isEmpty());
  EXPECT_FALSE(Prefs().Options.Contains(TSExportPrefsOption::epoCompressed));
  EXPECT_FALSE(Prefs().Options.Contains(TSExportPrefsOption::epoPassword));
}

// Saved settings this sheet cannot take are refused with 9995 and change nothing; others
// are taken whole.
TEST_F(ExportPropertiesTest, RestoringFavouritesTheSheetCannotTakeShows9995) {
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbRestoreFromPrefs->click();
    AForm.pbOk->click();
  });
  TSExportPrefs& user = F.Prefs.ResponseSheetExportPrefs;
  TfrmExportProperties form;
  form.Link(nullptr, F.Sheet(), nullptr);
  const auto before = Prefs().CopyToClipboardFile();
  struct Case {
    TSExportMode Mode;
    TSReportKind ReportKind;
    bool Refused;
  };
  const Case cases[] = {{TSExportMode::emChart, TSReportKind::rkResponseSheet, true},
                        {TSExportMode::emReport, TSReportKind::rkListSheet, true},
                        {TSExportMode::emReport, TSReportKind::rkResponseSheet, false}};
  for (const Case& c : cases) {
    user.ExportMode = c.Mode;
    user.ExportModeReportKind = c.ReportKind;
    form.pbAsFavorite->click();
    if (c.Refused) {
      EXPECT_EQ(F.Ui.TakeShownTexts().value(0), GetEventMessage(9995));
      EXPECT_TRUE(Prefs().CopyToClipboardFile()->IsEqual(*before));
    } else {
      EXPECT_TRUE(F.Ui.TakeShownTexts().isEmpty());
      EXPECT_EQ(Prefs().ExportMode, TSExportMode::emReport);
      EXPECT_TRUE(form.rbReport->isChecked());
    }
  }
}

// Saving copies the sheet's settings as they are, the password in memory included, into
// the user's copy for response sheets.
TEST_F(ExportPropertiesTest, SavingFavouritesCopiesTheSheetsSettings) {
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbSaveToPrefs->click();
    AForm.pbOk->click();
  });
  Prefs().Options = {TSExportPrefsOption::epoCompressed, TSExportPrefsOption::epoPassword};
  Prefs().Password = QStringLiteral("12345678");
  TfrmExportProperties form;
  form.Link(nullptr, F.Sheet(), nullptr);
  SelectKind(form, TSExportKind::ekHTM);
  form.pbAsFavorite->click();
  const TSExportPrefs& user = F.Prefs.ResponseSheetExportPrefs;
  EXPECT_EQ(user.GetExportKind(TSExportMode::emSheet), TSExportKind::ekHTM);
  EXPECT_TRUE(user.Options.Contains(TSExportPrefsOption::epoPassword));
  EXPECT_EQ(user.Password, QStringLiteral("12345678"));
}

// CSV with ";" and "," without qualifier, in UTF-16: Python's csv module reads the regions
// with their months' amounts, which add up to what the database sums for the year.
TEST_F(ExportPropertiesTest, CsvThroughTheDialogHoldsTheDatabaseSums) {
  Scripts.On<TfrmCSVExportFormat>([](TfrmCSVExportFormat& AForm) {
    AForm.cmbListSeparator->setCurrentIndex(1);
    AForm.cmbDecimalSeparator->setCurrentIndex(1);
    AForm.cmbTextQualifier->setCurrentIndex(2);
    AForm.cbUnicodeText->setChecked(true);
    AForm.pbOk->click();
  });
  const int result = RunExport([this](TfrmExportProperties& AForm) {
    AForm.rbSheet->click();
    SelectKind(AForm, TSExportKind::ekCSV);
    AForm.pbExportPrefs->click();
    AForm.pbOk->click();
  });
  ASSERT_EQ(result, TSModalResult::mrOk) << F.Ui.TakeShownTexts().join(u'|').toStdString();
  EXPECT_EQ(Prefs().OpenFilePath, Target(QStringLiteral(".csv")));
  EXPECT_EQ(Prefs().CSVExportFormat.GetListSeparator(), u';');
  const QByteArray bytes = FileBytes(Target(QStringLiteral(".csv")));
  ASSERT_GE(bytes.size(), 2);
  EXPECT_TRUE(bytes.startsWith("\xff\xfe") || bytes.contains('\0')) << "not UTF-16";
  const QString json = RunTool(QStringLiteral("/usr/bin/python3"),
                               {TestDataPath(QStringLiteral("export/readcsv.py")), Target(QStringLiteral(".csv")),
                                QStringLiteral("utf-16"), QStringLiteral(";"), QStringLiteral("\"")});
  // One row per region: its name, then its amount of each month of the year.
  std::map<QString, double> read;
  for (const QJsonValue& row : QJsonDocument::fromJson(json.toUtf8()).array()) {
    const QJsonArray fields = row.toArray();
    double amount = 0;
    bool numbers = fields.size() > 1;
    for (qsizetype i = 1; i < fields.size(); ++i) {
      bool ok = false;
      amount += fields[i].toString().replace(u',', u'.').toDouble(&ok);
      numbers = numbers && ok;
    }
    if (numbers) read[fields.first().toString()] = amount;
  }
  const std::map<QString, double> sums = DatabaseSums();
  ASSERT_FALSE(sums.empty());
  ASSERT_EQ(read.size(), sums.size()) << json.toStdString();
  for (const auto& [region, sum] : sums) EXPECT_NEAR(read[region], sum, 0.01) << region.toStdString();
}

// An existing file is asked about and never deleted beforehand: No keeps the dialog open,
// Yes with a write that fails keeps the old file byte for byte.
TEST_F(ExportPropertiesTest, AnExistingFileStaysUntilTheNewOneIsComplete) {
  Prefs().SetExportKind(TSExportMode::emSheet, TSExportKind::ekCSV);
  const QByteArray old(200000, 'x');
  ASSERT_TRUE(WriteBytes(Target(QStringLiteral(".csv")), old));
  bool closed = true;
  const auto ok = [&closed](TfrmExportProperties& AForm) {
    AForm.pbOk->click();
    closed = AForm.isHidden();
    if (!closed) AForm.pbCancel->click();
  };
  F.Ui.QueueAnswer(TSModalResult::mrNo);
  EXPECT_NE(RunExport(ok), TSModalResult::mrOk);
  EXPECT_FALSE(closed);
  EXPECT_EQ(F.Ui.TakeShownTexts().value(0), GetEventMessage(7115, {Target(QStringLiteral(".csv"))}));
  EXPECT_EQ(FileBytes(Target(QStringLiteral(".csv"))), old);
  {
    const TSFileSizeLimit limit(64);
    F.Ui.QueueAnswer(TSModalResult::mrYes);
    EXPECT_NE(RunExport(ok), TSModalResult::mrOk);
  }
  EXPECT_FALSE(closed);
  EXPECT_EQ(FileBytes(Target(QStringLiteral(".csv"))), old);
  // A read-only target cannot be replaced: said as such (not as a file another program
  // holds) before any question whether to replace it.
  QFile::setPermissions(Target(QStringLiteral(".csv")), QFileDevice::ReadOwner);
  F.Ui.TakeShownTexts();
  EXPECT_NE(RunExport(ok), TSModalResult::mrOk);
  EXPECT_EQ(F.Ui.TakeShownTexts(), QStringList{GetEventMessage(9127, {Target(QStringLiteral(".csv"))})});
  EXPECT_EQ(FileBytes(Target(QStringLiteral(".csv"))), old);
}

// "Apri il file" with no application for the file's kind says so with 9923 and keeps the
// file; with one (a text editor opens CSV) the file goes to the desktop and nothing is said.
TEST_F(ExportPropertiesTest, OpeningAFileNoApplicationOpensSaysSoAndKeepsTheFile) {
  // The desktop's applications are a private folder's; the file kinds the system's.
  QTemporaryDir system;
  QFile::link(QStringLiteral("/usr/share/mime"), system.filePath(QStringLiteral("mime")));
  const QByteArray oldDataDirs = qgetenv("XDG_DATA_DIRS");
  qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path()));
  struct TSRecordingOpener : TSShellOpener {
    std::atomic<int> Opened = 0;
    void OpenUrl(const QUrl&) override { ++Opened; }
  } opener;
  SetShellOpener(&opener);
  const auto restore = qScopeGuard([&] {
    SetShellOpener(nullptr);
    qputenv("XDG_DATA_DIRS", oldDataDirs);
  });
  Prefs().SetExportKind(TSExportMode::emSheet, TSExportKind::ekCSV);
  const auto exportOpening = [this](TfrmExportProperties& AForm) {
    AForm.cbOpenFile->setChecked(true);
    AForm.pbOk->click();
  };
  F.Ui.TakeShownTexts();
  ASSERT_EQ(RunExport(exportOpening), TSModalResult::mrOk);
  EXPECT_EQ(F.Ui.TakeShownTexts(), QStringList{GetEventMessage(9923, {Target(QStringLiteral(".csv"))})});
  EXPECT_TRUE(QFileInfo(Target(QStringLiteral(".csv"))).size() > 0);
  EXPECT_EQ(opener.Opened, 0);

  const QString applications = system.filePath(QStringLiteral("applications"));
  ASSERT_TRUE(QDir().mkpath(applications));
  ASSERT_TRUE(WriteBytes(applications + QStringLiteral("/mimeinfo.cache"), "[MIME Cache]\ntext/plain=editor.desktop;\n"));
  ASSERT_TRUE(WriteBytes(applications + QStringLiteral("/editor.desktop"), "[Desktop Entry]\nType=Application\n"));
  ASSERT_TRUE(QFile::remove(Target(QStringLiteral(".csv"))));
  ASSERT_NE(RunExport(exportOpening), TSModalResult::mrCancel);
  EXPECT_TRUE(F.Ui.TakeShownTexts().isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Opened == 1; }, 5000));
}

// An unzipped web export goes to a folder: 7117 asks; No leaves it untouched, Yes replaces
// the folder as a whole (no file of the earlier site stays) with the site and its entry
// page "indice", which html5lib reads.
TEST_F(ExportPropertiesTest, AnExistingSiteFolderIsAskedAboutAndReplacedOnlyAfterYes) {
  Prefs().SetExportKind(TSExportMode::emSheet, TSExportKind::ekHTM);
  Prefs().HTMExportFormat.EntryPageName = QStringLiteral("indice");
  const QString site = Target(QString());
  ASSERT_TRUE(QDir().mkpath(site));
  ASSERT_TRUE(WriteBytes(site + QStringLiteral("/indice.htm"), "vecchio"));
  ASSERT_TRUE(WriteBytes(site + QStringLiteral("/pagina-vecchia.htm"), "vecchio"));
  const auto ok = [](TfrmExportProperties& AForm) {
    AForm.pbOk->click();
    if (!AForm.isHidden()) AForm.pbCancel->click();
  };
  F.Ui.QueueAnswer(TSModalResult::mrNo);
  EXPECT_NE(RunExport(ok), TSModalResult::mrOk);
  EXPECT_EQ(F.Ui.TakeShownTexts().value(0), GetEventMessage(7117, {site}));
  EXPECT_EQ(FileBytes(site + QStringLiteral("/indice.htm")), QByteArray("vecchio"));
  EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/pagina-vecchia.htm")));
  F.Ui.QueueAnswer(TSModalResult::mrYes);
  ASSERT_EQ(RunExport(ok), TSModalResult::mrOk) << F.Ui.DialogTexts().join(u'|').toStdString();
  const QByteArray page = FileBytes(site + QStringLiteral("/indice.htm"));
  EXPECT_NE(page, QByteArray("vecchio"));
  EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/pagina-vecchia.htm")));
  // Nothing of the earlier site is left beside the new one.
  EXPECT_EQ(QDir(QFileInfo(site).absolutePath()).entryList({QStringLiteral(".*-old-*")}, QDir::AllEntries | QDir::Hidden),
            QStringList());
  int exitCode = 0;
  const QString parsed =
      RunTool(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import html5lib,sys; html5lib.HTMLParser(strict=True).parse(open(sys.argv[1],'rb'))"),
               site + QStringLiteral("/indice.htm")},
              &exitCode);
  EXPECT_EQ(exitCode, 0) << parsed.toStdString();
}

// A zip with a password: 7-Zip's test passes with it and fails without; the password is in
// no file of the user's folders afterwards, in any of the encodings it could be written in.
TEST_F(ExportPropertiesTest, AZippedExportNeedsItsPasswordWhichIsStoredNowhere) {
  const QString password = QStringLiteral("Segreto-Già-2011");
  Prefs().SetExportKind(TSExportMode::emSheet, TSExportKind::ekCSV);
  const int result = RunExport([&password](TfrmExportProperties& AForm) {
    AForm.cbCompressed->click();
    AForm.cbPassword->click();
    AForm.txtPassword->setText(password);
    AForm.pbOk->click();
  });
  ASSERT_EQ(result, TSModalResult::mrOk) << F.Ui.TakeShownTexts().join(u'|').toStdString();
  const QString zip = Target(QStringLiteral(".zip"));
  ASSERT_TRUE(QFileInfo::exists(zip));
  int exitCode = -1;
  RunTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-p") + password, zip}, &exitCode);
  EXPECT_EQ(exitCode, 0);
  RunTool(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pwrong"), zip}, &exitCode);
  EXPECT_NE(exitCode, 0);
  // The user's settings as the program leaves them at its end, and the query saved.
  F.Prefs.SaveToRegistry();
  const QString saved = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("Vendite.sqry"));
  ASSERT_TRUE(F.Query->SaveToFile(saved));
  ASSERT_GT(QFileInfo(saved).size(), 0);
  const QByteArray utf8 = password.toUtf8();
  const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
  for (const QString& root : {qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"),
                              qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CACHE_HOME")}) {
    if (root.isEmpty()) continue;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
      const QByteArray bytes = FileBytes(it.next());
      EXPECT_FALSE(bytes.contains(utf8) || bytes.contains(utf16)) << it.filePath().toStdString();
    }
  }
}

// A workbook with frozen panes and no headers (openpyxl reads it), then the same as an
// Excel 97 file (xlrd reads it): the regions the sheet shows, from the first row.
TEST_F(ExportPropertiesTest, WorkbooksOfBothVersionsHoldTheRegionsWithoutHeaders) {
  QStringList regions;
  for (const auto& [region, sum] : DatabaseSums()) regions << region;
  int version = 1;
  Scripts.On<TfrmXLSExportFormat>([&version](TfrmXLSExportFormat& AForm) {
    AForm.cmbXLSVersion->setCurrentIndex(version);
    AForm.frameExportFormatOptions->cbFreezePanes->setChecked(true);
    AForm.frameExportFormatOptions->cbExcludeHeaders->setChecked(true);
    AForm.pbOk->click();
  });
  const auto exportWorkbook = [this](TfrmExportProperties& AForm) {
    SelectKind(AForm, TSExportKind::ekXLS);
    AForm.pbExportPrefs->click();
    AForm.pbOk->click();
  };
  ASSERT_NE(RunExport(exportWorkbook), TSModalResult::mrCancel) << F.Ui.TakeShownTexts().join(u'|').toStdString();
  const QJsonObject xlsx = DumpWorkbook(Target(QStringLiteral(".xlsx")));
  QStringList texts = FirstColumnTexts(xlsx);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, regions);
  const QJsonArray frozen = xlsx[QStringLiteral("frozen")].toArray();
  EXPECT_EQ(frozen[0].toInt(), 0);  // no header rows to keep in view
  EXPECT_EQ(frozen[1].toInt(), 1);  // the region column
  version = 0;
  ASSERT_NE(RunExport(exportWorkbook), TSModalResult::mrCancel) << F.Ui.TakeShownTexts().join(u'|').toStdString();
  texts = FirstColumnTexts(DumpWorkbook(Target(QStringLiteral(".xls"))));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, regions);
}

// Cancel after changes restores the export settings and the destination as they were at
// opening; the format dialogs' Cancel restores their format.
TEST_F(ExportPropertiesTest, CancelRestoresEverythingTheDialogsChanged) {
  const auto prefsBefore = Prefs().CopyToClipboardFile();
  const auto locationBefore = F.Sheet().ExportFileLocation->CopyToClipboardFile();
  Scripts.On<TfrmCSVExportFormat>([](TfrmCSVExportFormat& AForm) {
    AForm.cmbListSeparator->setCurrentIndex(4);
    AForm.cbUnicodeText->setChecked(true);
    ASSERT_TRUE(AForm.Apply());
    AForm.pbCancel->click();
  });
  Scripts.On<TfrmHTMExportFormat>([](TfrmHTMExportFormat& AForm) {
    AForm.txtEntryPageName->setText(QStringLiteral("altro"));
    AForm.pbOk->click();
  });
  const QChar listSeparator = Prefs().CSVExportFormat.GetListSeparator();
  const int result = RunExport([this, listSeparator](TfrmExportProperties& AForm) {
    SelectKind(AForm, TSExportKind::ekCSV);
    AForm.pbExportPrefs->click();
    EXPECT_EQ(Prefs().CSVExportFormat.GetListSeparator(), listSeparator);
    SelectKind(AForm, TSExportKind::ekHTM);
    AForm.pbExportPrefs->click();
    EXPECT_EQ(Prefs().HTMExportFormat.EntryPageName, QStringLiteral("altro"));
    AForm.rbReport->click();
    ASSERT_TRUE(AForm.Apply());
    AForm.pbCancel->click();
  });
  EXPECT_EQ(result, TSModalResult::mrCancel);
  EXPECT_TRUE(Prefs().CopyToClipboardFile()->IsEqual(*prefsBefore));
  EXPECT_TRUE(F.Sheet().ExportFileLocation->CopyToClipboardFile()->IsEqual(*locationBefore));
  EXPECT_FALSE(QFileInfo::exists(Target(QStringLiteral(".htm"))));
}

// The command's routines: a document that does not allow exports gets 9962 and no dialog;
// without the dialogs installed, 9950 names the window.
TEST_F(ExportPropertiesTest, TheRoutinesCheckThePermissionAndTheInstalledWindow) {
  TSNoExportDocument document;
  EXPECT_EQ(OpenExportPropertiesForm(&document, F.Sheet(), nullptr), TSModalResult::mrCancel);
  EXPECT_EQ(OpenSendToSpreadsheetForm(&document, F.Sheet()), TSModalResult::mrCancel);
  EXPECT_EQ(F.Ui.TakeShownTexts(), (QStringList{GetEventMessage(9962), GetEventMessage(9962)}));
  EXPECT_TRUE(Scripts.Opened.isEmpty());
  SetExportPropertiesLauncher(nullptr);
  SetSendToSpreadsheetLauncher(nullptr);
  EXPECT_EQ(OpenExportPropertiesForm(nullptr, F.Sheet(), nullptr), TSModalResult::mrCancel);
  EXPECT_EQ(F.Ui.TakeShownTexts().value(0), GetEventMessage(9950, {QStringLiteral("Esporta")}));
  InstallDialogs();
}

// With ULMARO_SCREENSHOT_DIR set (under Xvfb) the export dialog and its CSV format dialog
// are saved there for a person to look at.
TEST_F(ExportPropertiesTest, PicturesOfTheExportDialogs) {
  if (DialogPictureFolder().isEmpty()) GTEST_SKIP() << "ULMARO_SCREENSHOT_DIR is not set";
  QStringList saved;
  const auto save = [&saved](QWidget& AForm, const QString& AName) {
    if (SaveDialogPicture(AForm, AName)) saved << AName;
  };
  Scripts.On<TfrmCSVExportFormat>([&save](TfrmCSVExportFormat& AForm) {
    save(AForm, QStringLiteral("esportazione-csv"));
    AForm.pbCancel->click();
  });
  RunExport([&](TfrmExportProperties& AForm) {
    SelectKind(AForm, TSExportKind::ekCSV);
    save(AForm, QStringLiteral("esportazione"));
    AForm.pbExportPrefs->click();
    AForm.pbCancel->click();
  });
  EXPECT_EQ(saved.size(), 2) << saved.join(u',').toStdString();
}

// A folder that refuses new files (as it does for a user without the right to write in it):
// each kind of export, plain or zipped, says that access to the file it would have made is
// denied, and leaves nothing in the folder.
TEST_F(ExportPropertiesTest, AFolderThatRefusesNewFilesSaysAccessIsDeniedForEachKind) {
  const struct {
    const char* Name;
    TSExportKind Kind;
    TSXLSVersion Version;
    bool Zipped;
    QString Extension;  // of the file named; none for a site's folder
  } cases[] = {
      {"csv", TSExportKind::ekCSV, TSXLSVersion::xls2007, false, QStringLiteral(".csv")},
      {"csv zipped", TSExportKind::ekCSV, TSXLSVersion::xls2007, true, QStringLiteral(".zip")},
      {"xlsx", TSExportKind::ekXLS, TSXLSVersion::xls2007, false, QStringLiteral(".xlsx")},
      {"xls", TSExportKind::ekXLS, TSXLSVersion::xls97, false, QStringLiteral(".xls")},
      {"xlsx zipped", TSExportKind::ekXLS, TSXLSVersion::xls2007, true, QStringLiteral(".zip")},
      {"html", TSExportKind::ekHTM, TSXLSVersion::xls2007, false, QString()},
      {"html zipped", TSExportKind::ekHTM, TSXLSVersion::xls2007, true, QStringLiteral(".zip")},
  };
  ASSERT_TRUE(QFile::setPermissions(Folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const auto writable = qScopeGuard([this] {
    QFile::setPermissions(Folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Prefs().SetExportKind(TSExportMode::emSheet, c.Kind);
    Prefs().XLSExportFormat.XLSVersion = c.Version;
    F.Ui.TakeShownTexts();
    int result = TSModalResult::mrOk;
    {
      const TSNoDacOverride noOverride;
      if (!noOverride.Binds()) GTEST_SKIP() << "root keeps its right to write into any folder here";
      result = RunExport([&c](TfrmExportProperties& AForm) {
        if (AForm.cbCompressed->isChecked() != c.Zipped) AForm.cbCompressed->click();
        AForm.pbOk->click();
        if (!AForm.isHidden()) AForm.pbCancel->click();
      });
    }
    EXPECT_NE(result, TSModalResult::mrOk);
    EXPECT_EQ(F.Ui.TakeShownTexts(), QStringList{GetEventMessage(9127, {Target(c.Extension)})});
    EXPECT_TRUE(QDir(Folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
}

// A picture of the chart: with a 400 by 300 automatic size, the ratio kept and a width of
// 200, the PNG's header reads 200 by 150.
class ExportChartPictureTest : public TSChartDialogFixture {};

TEST_F(ExportChartPictureTest, ThePngTakesTheSizeTypedWithTheRatioKept) {
  InstallSheetReportServices();
  Scripts.On<TfrmTask>([](TfrmTask& AForm) { QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall); });
  QTemporaryDir folder;
  Control().CanvasRect = QRect(0, 0, 400, 300);
  Scripts.On<TfrmIMGExportFormat>([](TfrmIMGExportFormat& AForm) {
    AForm.rbCustomImageSize->click();
    AForm.cbKeepImageSizeRatio->click();
    AForm.txtImageWidth->setValue(200);
    AForm.pbOk->click();
  });
  Scripts.On<TfrmExportProperties>([&folder](TfrmExportProperties& AForm) {
    AForm.frameFileLocation->txtFolderPath->setText(folder.path());
    AForm.frameFileLocation->txtFileName->setText(QStringLiteral("Grafico"));
    AForm.rbChart->click();
    AForm.cmbExportKind->setCurrentIndex(AForm.cmbExportKind->findData(Ord(TSExportKind::ekPNG)));
    AForm.pbExportPrefs->click();
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenExportPropertiesForm(nullptr, F.Sheet(), &Control()), TSModalResult::mrOk)
      << F.Ui.DialogTexts().join(u'|').toStdString();
  UninstallSheetReportServices();
  const QByteArray png = FileBytes(folder.filePath(QStringLiteral("Grafico.png")));
  ASSERT_GE(png.size(), 24);
  ASSERT_EQ(png.mid(12, 4), QByteArray("IHDR"));
  const auto be32 = [&png](int AOffset) {
    return (quint32(quint8(png[AOffset])) << 24) | (quint32(quint8(png[AOffset + 1])) << 16) |
           (quint32(quint8(png[AOffset + 2])) << 8) | quint32(quint8(png[AOffset + 3]));
  };
  EXPECT_EQ(be32(16), 200u);
  EXPECT_EQ(be32(20), 150u);
}

// A picture of the chart into a folder that refuses new files: access is denied to the
// picture, in each of the picture kinds, and nothing is left in the folder.
TEST_F(ExportChartPictureTest, AFolderThatRefusesNewFilesSaysAccessIsDenied) {
  InstallSheetReportServices();
  const auto uninstall = qScopeGuard([] { UninstallSheetReportServices(); });
  Scripts.On<TfrmTask>([](TfrmTask& AForm) { QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall); });
  QTemporaryDir folder;
  Control().CanvasRect = QRect(0, 0, 400, 300);
  ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const auto writable = qScopeGuard([&folder] {
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  });
  const struct {
    TSExportKind Kind;
    const char* Extension;
  } cases[] = {{TSExportKind::ekPNG, ".png"}, {TSExportKind::ekJPG, ".jpg"}, {TSExportKind::ekEMF, ".emf"},
               {TSExportKind::ekBMP, ".bmp"}};
  for (const auto& c : cases) {
    const TSExportKind kind = c.Kind;
    const QString extension = QLatin1String(c.Extension);
    SCOPED_TRACE(c.Extension);
    Scripts.On<TfrmExportProperties>([&folder, kind](TfrmExportProperties& AForm) {
      AForm.frameFileLocation->txtFolderPath->setText(folder.path());
      AForm.frameFileLocation->txtFileName->setText(QStringLiteral("Grafico"));
      AForm.rbChart->click();
      AForm.cmbExportKind->setCurrentIndex(AForm.cmbExportKind->findData(Ord(kind)));
      AForm.pbOk->click();
      if (!AForm.isHidden()) AForm.pbCancel->click();
    });
    F.Ui.TakeShownTexts();
    int result = TSModalResult::mrOk;
    {
      const TSNoDacOverride noOverride;
      if (!noOverride.Binds()) GTEST_SKIP() << "root keeps its right to write into any folder here";
      result = OpenExportPropertiesForm(nullptr, F.Sheet(), &Control());
    }
    EXPECT_NE(result, TSModalResult::mrOk);
    EXPECT_EQ(F.Ui.TakeShownTexts(),
              QStringList{GetEventMessage(9127, {folder.filePath(QStringLiteral("Grafico") + extension)})});
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
}


// A site folder is replaced by renaming it in its parent: a parent that cannot change is
// refused at the check with 9114, before any work, as a folder that cannot change is; the
// earlier site stays whole.
TEST_F(ExportPropertiesTest, ASiteFolderWhoseParentOrItselfCannotChangeIsRefusedAtTheCheck) {
  Prefs().SetExportKind(TSExportMode::emSheet, TSExportKind::ekHTM);
  Prefs().HTMExportFormat.EntryPageName = QStringLiteral("indice");
  const QString site = Target(QString());
  ASSERT_TRUE(QDir().mkpath(site));
  ASSERT_TRUE(WriteBytes(site + QStringLiteral("/indice.htm"), "vecchio"));
  const auto ok = [](TfrmExportProperties& AForm) {
    AForm.pbOk->click();
    if (!AForm.isHidden()) AForm.pbCancel->click();
  };
  const QFileDevice::Permissions writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
  for (const QString& locked : {Folder.path(), site}) {
    SCOPED_TRACE(locked.toStdString());
    ASSERT_TRUE(QFile::setPermissions(locked, readOnly));
    F.Ui.TakeShownTexts();
    F.Ui.QueueAnswer(TSModalResult::mrYes);
    const int result = RunExport(ok);
    ASSERT_TRUE(QFile::setPermissions(locked, writable));
    EXPECT_NE(result, TSModalResult::mrOk);
    EXPECT_EQ(F.Ui.TakeShownTexts(), (QStringList{GetEventMessage(7117, {site}), GetEventMessage(9114, {site})}));
    EXPECT_EQ(FileBytes(site + QStringLiteral("/indice.htm")), QByteArray("vecchio"));
  }
}

}  // namespace
