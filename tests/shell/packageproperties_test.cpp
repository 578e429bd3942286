// The package dialog and the document properties on the demo data warehouse, in the main
// window: the destination checks (names, scripts, folders, files open or existing), the
// package settings (forced permissions, password, localization), the package written by
// the task and read back, a failed task, and documents saved by the administrator and
// opened by another user.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#include "demomodel.h"
#include "export/packageassembly.h"
#include "formats/documenthost.h"
#include "formats/packageprefs.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/buttonedit.h"
#include "gui/smalldialogs.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/filelocation.h"
#include "repository/library.h"
#include "repository/localization.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "scripting/scripter.h"
#include "shell/customformfileproperties.h"
#include "shell/filelocationframe.h"
#include "shell/packageprefsframe.h"
#include "shell/packageproperties.h"
#include "shell/permissionsframe.h"
#include "shell/taskform.h"
#include "maindemofixture.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedform.h"
#include "support/secretbytes.h"
#include "support/templatequery.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;
using enum TSPermission;

using TfrmScriptedPackage = TSScriptedForm<TfrmPackageProperties>;

// An unreadable file gives an empty array, just as an empty file does, so equality with known
// content also proves that the file could be read.
QByteArray FileBytes(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tests drive the dialogs by scripts: an answer is queued in Ui before the step that asks for
// it, a script presses the buttons while the dialog is open, and the messages shown are read
// afterwards with DialogTexts.
class PackageDialogDemo : public TSMainWindowOnTheDemo {
 protected:
  void SetUp() override {
    // These come before the base SetUp, so they are in place for whatever it opens; TearDown takes
    // the package assembly out again only after the base has torn down.
    InstallDisplays();
    InstallScripting();
    InstallPackageAssembly();
    TSMainWindowOnTheDemo::SetUp();
  }
  void AdjustPrefs(TSUserPrefs& APrefs) override {
    // Both options start off, so a test that later finds one set knows that the dialog stored it,
    // and one that finds it clear knows that nothing did.
    APrefs.GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoOpenPackageAfterCreation);
    APrefs.GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoOpenPackageFolderAfterCreation);
  }
  void TearDown() override {
    // The query file was loaded from the demo's template, so it is released before the base class
    // tears down.
    Query.reset();
    TSMainWindowOnTheDemo::TearDown();
    UninstallPackageAssembly();
  }

  // Reading the texts also empties the list, which is why the loops below can expect just the
  // messages of their own turn.
  QStringList DialogTexts() { return Ui.TakeShownTexts(); }

  // The administrator's query on the sales by region, executed for 2011.
  TSQueryFile& ExecutedQuery() {
    // The checks in this method are EXPECT and not ASSERT, because ASSERT can only be used in a
    // function returning void. The reference returned stays good until the next call or TearDown,
    // since each call puts a new file in Query.
    Login(QString::fromUtf16(DemoAdminUser));
    EXPECT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
    EXPECT_TRUE(DocumentHost().OpenDatamart(Sales()));
    Query = std::make_unique<TSQueryFile>();
    ForgetStoredQuery(SalesTemplate());
    EXPECT_TRUE(SalesTemplate() && Query->LoadFromKernelObject(SalesTemplate()));
    TSQuery& query = *Query->GetQuery();
    EXPECT_TRUE(query.Open());
    query.Request->LevelEntities.Add(Sales()->Library->Dimensions.FindByCode(u"REGIONE"_s));
    query.Request->QuantityEntities.Add(Sales()->Library->Measures.FindByCode(u"IMPORTO"_s));
    query.Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
    // Execute runs only when Check accepts the request, so a refused request leaves the query
    // without results and fails here.
    EXPECT_TRUE(query.Request->Check(false) && query.Execute()) << DialogTexts().join(u'\n').toStdString();
    return *Query;
  }

  // Open returns once the dialog is closed, so a script has to end it. Where Ok is expected to be
  // refused, the script presses Cancel itself afterwards.
  int RunPackageDialog(TSQueryFile& AFile, std::function<void(TfrmScriptedPackage&)> AScript) {
    TfrmScriptedPackage form;
    form.Script = std::move(AScript);
    return form.Open(AFile);
  }
  // Fills the destination and presses Ok.
  static void Submit(TfrmScriptedPackage& AForm, const QString& AName, const QString& AFolder) {
    AForm.frameFileLocation->txtFileName->setText(AName);
    AForm.frameFileLocation->txtFolderPath->setText(AFolder);
    // click() runs the connected slots before it returns. The checks, and the task if they pass,
    // are therefore over when Submit returns, and the script can tell from isVisible() whether the
    // dialog stayed open.
    AForm.pbOk->click();
  }

  // Empty until ExecutedQuery fills it; the fixture owns the file, and tests hold only references
  // to it.
  std::unique_ptr<TSQueryFile> Query;
};

// Each case types a name and a folder, runs CheckData and compares the messages; an accepted case
// is then applied and the stored location compared too.
TEST_F(PackageDialogDemo, TheDestinationIsCheckedAndAScriptedNameMendedIntoTheFolder) {
  TSQueryFile& file = ExecutedQuery();
  auto* sheet = static_cast<TSResponseSheet*>(file.GetResponse()->ResponseSheets[0]);
  ASSERT_NE(sheet, nullptr);
  const QString folder = Dir.path();
  struct TSCase {
    QString Name;
    QString Folder;
    // The message expected, 0 for none; the file name the check gives.
    int Message;
    // The arguments put into the expected message, which is compared whole, so a message naming
    // the wrong field or value fails as well.
    QStringList Args;
    QString FileName;
  };
  // A plain name with a colon or slash, or just '..', is refused, while the same characters coming
  // from a script are replaced. The first script evaluates to '../Vendite:2011'; its slash and
  // colon become underscores and its dots stay, giving '.._Vendite_2011'. A result of '..' alone
  // becomes '__', so it cannot name the parent folder.
  const std::vector<TSCase> cases = {
      {u"  Vendite 2011"_s, folder, 0, {}, u"Vendite 2011"_s},
      {u"Vendite:2011"_s, folder, 9106, {u"Vendite:2011"_s}, {}},
      {u".."_s, folder, 9106, {u".."_s}, {}},
      {u"../fuori"_s, folder, 9106, {u"../fuori"_s}, {}},
      {u""_s, folder, 9878, {u"Nome"_s}, {}},
      {u"Vendite"_s, u"   "_s, 9878, {u"Cartella"_s}, {}},
      {u"Vendite"_s, folder + u"/a|b"_s, 9107, {folder + u"/a|b"_s}, {}},
      // What a script gives is mended: it never leaves the chosen folder.
      {u"='../Vendite' + ':' + '2011'"_s, folder, 0, {}, u".._Vendite_2011"_s},
      {u"='..'"_s, folder, 0, {}, u"__"_s},
      {u"=Pippo + 1"_s, folder, -1, {}, {}},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    // The frame is new in each turn, but PackageFileLocation is shared and every accepted case
    // writes to it. Both edits are therefore set again before the check, so no case depends on the
    // one before.
    TSFileLocationFrame frame;
    frame.Link(&file, sheet, file.PackageFileLocation.get());
    frame.txtFileName->setText(c.Name);
    frame.txtFolderPath->setText(c.Folder);
    const bool checked = frame.CheckData();
    // Kept in a local because reading empties the list and the texts are compared more than once
    // below.
    const QStringList texts = DialogTexts();
    EXPECT_EQ(checked, c.Message == 0) << texts.join(u'|').toStdString();
    if (c.Message > 0) {
      EXPECT_EQ(texts, QStringList{Message(c.Message, c.Args)});
    }
    // A failed script shows the scripter's error.
    if (c.Message < 0) {
      // Only the number of messages is compared, as the wording belongs to the scripter and not to
      // the destination check.
      EXPECT_EQ(texts.size(), 1);
    }
    // Refused cases end here: they have no file name to compare, and applying them would store a
    // destination that failed its check.
    if (c.Message != 0) continue;
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(frame.FileName(), c.FileName);
    EXPECT_EQ(frame.FolderPath(), folder);
    // The name is stored as typed, leading blanks gone.
    frame.Apply(*file.PackageFileLocation);
    // For a scripted name this is the formula itself, equals sign included, and not its result:
    // the location keeps "='..'" although FileName() gave '__'. The script can thus be evaluated
    // again for a later package.
    EXPECT_EQ(file.PackageFileLocation->FileNameScript->GetSourceCode(), c.Name.trimmed());
    EXPECT_EQ(file.PackageFileLocation->FolderPath, folder);
  }
}

// A folder longer than its box shows from its start (the leading slash included), not
// scrolled to its end.
TEST_F(PackageDialogDemo, AFolderLongerThanItsBoxShowsFromItsStart) {
  TSQueryFile& file = ExecutedQuery();
  // No folder is stored for the package, so the long text expected in the box has to come from the
  // query's own path. The folders named here are never created, as the dialog is only looked at
  // and then rejected.
  file.SetFilePath(Dir.filePath(u"una/cartella/molto/lunga/per/il/riquadro/della/destinazione/Vendite.sqry"_s));
  RunPackageDialog(file, [&](TfrmScriptedPackage& AForm) {
    // Pending layout events are handled first, so that the width measured below is the one the box
    // really has.
    QApplication::processEvents();
    TSButtonEdit& folder = *AForm.frameFileLocation->txtFolderPath;
    ASSERT_TRUE(folder.text().startsWith(u'/')) << folder.text().toStdString();
    // Without this the test could pass for nothing: a text that fits its box shows from its start
    // wherever the cursor is.
    ASSERT_GT(folder.fontMetrics().horizontalAdvance(folder.text()), folder.width());
    // A Qt line edit scrolls to keep its cursor in view, and setting its text leaves the cursor at
    // the end, so position 0 is what brings the start of the path into view.
    EXPECT_EQ(folder.cursorPosition(), 0);
    AForm.reject();
  });
}

TEST_F(PackageDialogDemo, AMissingFolderIsCreatedOnlyWhenTheUserAgrees) {
  TSQueryFile& file = ExecutedQuery();
  // Two levels are missing, so agreeing must create the parent folder as well as the last one.
  const QString missing = Dir.filePath(u"pacchetti/2011"_s);
  // No comes first: it must leave the folder missing, or the second turn would have nothing to ask
  // about.
  for (const int answer : {TSMsgAnswer::No, TSMsgAnswer::Yes}) {
    TSFileLocationFrame frame;
    frame.Link(&file, nullptr, file.PackageFileLocation.get());
    frame.txtFileName->setText(u"Vendite"_s);
    frame.txtFolderPath->setText(missing);
    Ui.QueueAnswer(answer);
    EXPECT_EQ(frame.CheckData(), answer == TSMsgAnswer::Yes);
    EXPECT_EQ(DialogTexts(), QStringList{Message(7116, {missing})});
    EXPECT_EQ(QFileInfo(missing).isDir(), answer == TSMsgAnswer::Yes);
  }
}

TEST_F(PackageDialogDemo, ForcedPermissionsAreTickedAndLockedForEveryPackage) {
  TSQueryFile& file = ExecutedQuery();
  auto* sheet = static_cast<TSResponseSheet*>(file.GetResponse()->ResponseSheets[0]);
  sheet->SheetModes.Include(TSSheetMode::smShelf);
  ASSERT_FALSE(sheet->Levels.empty());
  ASSERT_NE(sheet->Levels.front()->LevelOption, nullptr);
  sheet->Levels.front()->LevelOption->LevelModes.ShelfMode = true;
  // The shelf is now in use on the sheet and on one of its levels. This confirms that the query
  // forces the shelf permission before the dialog is asked to show it.
  ASSERT_EQ(file.GetQuery()->GetForcedPackagePermissions(), (TSPermissions{peLoad, peShelfMode}));

  // The first package of the query, then one with a folder stored.
  for (const QString& storedFolder : {QString(), Dir.path()}) {
    SCOPED_TRACE(storedFolder.toStdString());
    file.PackageFileLocation->FolderPath = storedFolder;
    // Reset in each turn to a permission the query does not force. In the dialog a ticked Print
    // then comes from the settings, a ticked shelf from the query, and Export, found in neither,
    // stays clear.
    file.PackagePrefs->Permissions = {pePrint};
    const int result = RunPackageDialog(file, [](TfrmScriptedPackage& AForm) {
      TSPermissionsFrame& frame = *AForm.framePackagePrefs->framePermissions;
      // isHidden() tells whether the box itself was hidden, while isVisible() would also be false
      // for a box whose parent is not shown. The load box is out of sight yet ticked, so the
      // permission is granted without being offered.
      EXPECT_TRUE(frame.cbLoad->isHidden());
      EXPECT_TRUE(frame.cbDesign->isHidden());
      EXPECT_TRUE(frame.cbLoad->isChecked());
      EXPECT_EQ(frame.cbSave->text(), u"S&alvataggio"_s);
      EXPECT_TRUE(frame.cbShelfMode->isChecked());
      EXPECT_FALSE(frame.cbShelfMode->isEnabled());
      EXPECT_TRUE(frame.cbPrint->isChecked());
      EXPECT_TRUE(frame.cbPrint->isEnabled());
      EXPECT_FALSE(frame.cbExport->isChecked());
      EXPECT_TRUE(frame.cbExport->isEnabled());
      AForm.pbCancel->click();
    });
    EXPECT_EQ(result, TSModalResult::mrCancel);
    // Cancel gives the query file its settings back.
    EXPECT_EQ(file.PackagePrefs->Permissions, TSPermissions{pePrint});
  }
}

// The frame is used here without its dialog or a query, on settings of its own, so CheckData and
// Apply are called by hand in the order the dialog needs: first the check, then the storing.
TEST_F(PackageDialogDemo, APasswordIsNeverShownAndKeptOnlyAsItsHash) {
  TSPackagePrefs prefs;
  TSPackagePrefsFrame frame;
  frame.Link(nullptr, prefs, {peLoad});
  EXPECT_FALSE(frame.txtPassword->isEnabled());
  frame.cbPassword->click();
  EXPECT_TRUE(frame.txtPassword->isEnabled());
  struct TSCase {
    const char16_t* Typed;
    int Message;
  };
  // The length limit is tried on both sides: seven characters are refused and eight accepted. The
  // accepted password has to come last, because its text stays in the edit and is what Apply
  // stores after the loop.
  for (const TSCase& c : {TSCase{u"", 9878}, TSCase{u"1234567", 9151}, TSCase{u"12345678", 0}}) {
    const QString typed = QString::fromUtf16(c.Typed);
    SCOPED_TRACE(typed.toStdString());
    frame.txtPassword->setText(typed);
    EXPECT_EQ(frame.CheckData(), c.Message == 0);
    const QStringList texts = DialogTexts();
    if (c.Message == 9878) {
      EXPECT_EQ(texts, QStringList{Message(9878, {u"password"_s})});
    }
    if (c.Message == 9151) {
      EXPECT_EQ(texts, QStringList{Message(9151)});
    }
  }
  ASSERT_TRUE(frame.Apply(prefs));
  EXPECT_TRUE(prefs.Options.Contains(TSPackagePrefsOption::ppoPassword));
  EXPECT_TRUE(prefs.VerifyPassword(u"12345678"_s));
  EXPECT_FALSE(prefs.PasswordHash.contains(u"12345678"_s));

  // Linked again: ticked, the edit empty; an empty edit keeps the password, a new one
  // replaces it, unticking clears it.
  const QString hash = prefs.PasswordHash;
  frame.Link(nullptr, prefs, {peLoad});
  EXPECT_TRUE(frame.cbPassword->isChecked());
  EXPECT_TRUE(frame.txtPassword->text().isEmpty());
  EXPECT_FALSE(frame.txtPassword->placeholderText().isEmpty());
  EXPECT_TRUE(frame.CheckData());
  ASSERT_TRUE(frame.Apply(prefs));
  // The hash itself is compared, not just whether the password still verifies, which shows that
  // the empty edit left the stored value untouched.
  EXPECT_EQ(prefs.PasswordHash, hash);
  frame.txtPassword->setText(u"altrapassword"_s);
  ASSERT_TRUE(frame.CheckData() && frame.Apply(prefs));
  EXPECT_TRUE(prefs.VerifyPassword(u"altrapassword"_s));
  frame.cbPassword->click();
  ASSERT_TRUE(frame.CheckData() && frame.Apply(prefs));
  EXPECT_FALSE(prefs.HasPassword());
  EXPECT_FALSE(prefs.Options.Contains(TSPackagePrefsOption::ppoPassword));
  // Ticked again, the old password is gone: a new one is required.
  frame.cbPassword->click();
  frame.txtPassword->clear();
  EXPECT_FALSE(frame.CheckData());
  // Takes away the message of the refused check, which is not compared here.
  DialogTexts();
}

TEST_F(PackageDialogDemo, ALocalizationAskedForStartsFromTheDatamartsDefault) {
  TSQueryFile& file = ExecutedQuery();
  const quint32 defaultId = Sales()->GetDefaultLocalization()->GetLocaleId();
  // Makes sure that the datamart has this localization, so that the list has an entry to pick by
  // its id below.
  Sales()->AcquireLocalization(2057);
  TSPackagePrefsFrame frame;
  frame.Link(file.GetQuery(), *file.PackagePrefs, {peLoad});
  EXPECT_GE(frame.cmbLocalizations->count(), 2);
  EXPECT_FALSE(frame.cmbLocalizations->isEnabled());
  // While the box is unticked the list has no current entry, so a disabled list does not suggest a
  // choice that will not be applied.
  EXPECT_EQ(frame.cmbLocalizations->currentIndex(), -1);
  frame.cbLocalization->click();
  EXPECT_TRUE(frame.cmbLocalizations->isEnabled());
  EXPECT_EQ(frame.cmbLocalizations->currentData().toUInt(), defaultId);
  // findData gives -1 for an id not in the list. That would leave the combo without a choice, and
  // the checks below would fail.
  frame.cmbLocalizations->setCurrentIndex(frame.cmbLocalizations->findData(2057u));
  // Apply writes into the settings it is given, here a new object, so the file's own PackagePrefs
  // stay as they were.
  TSPackagePrefs prefs;
  ASSERT_TRUE(frame.CheckData() && frame.Apply(prefs));
  EXPECT_EQ(prefs.LocalizationLocaleId, 2057u);
  EXPECT_TRUE(prefs.Options.Contains(TSPackagePrefsOption::ppoLocalization));
  frame.cbLocalization->click();
  EXPECT_EQ(frame.cmbLocalizations->currentIndex(), -1);
  ASSERT_TRUE(frame.Apply(prefs));
  // Zero stands for no localization chosen; unticking the box has to clear the id stored by the
  // Apply before.
  EXPECT_EQ(prefs.LocalizationLocaleId, 0u);

  // Without a query there is nothing to choose from.
  TSPackagePrefsFrame empty;
  empty.Link(nullptr, prefs, {peLoad});
  empty.cbLocalization->click();
  EXPECT_FALSE(empty.CheckData());
  EXPECT_EQ(DialogTexts(), QStringList{Message(9879, {u"localizzazione"_s})});
}

// The path is followed from end to end: the dialog writes the package, the package is loaded again
// with its password, the settings are saved as the user's default, and finally every file written
// is searched for the clear password.
TEST_F(PackageDialogDemo, OkWritesAPackageWithTheChosenSettingsAndNoClearPassword) {
  TSQueryFile& file = ExecutedQuery();
  const QString password = u"Segreta!2011"_s;
  const QString folder = Dir.filePath(u"pacchetti"_s);
  Sales()->AcquireLocalization(2057);
  Ui.QueueAnswer(TSMsgAnswer::Yes);  // create the folder
  const int result = RunPackageDialog(file, [&](TfrmScriptedPackage& AForm) {
    TSPackagePrefsFrame& prefs = *AForm.framePackagePrefs;
    prefs.framePermissions->cbExport->setChecked(true);
    prefs.framePermissions->cbSave->setChecked(false);
    prefs.cbPassword->click();
    prefs.txtPassword->setText(password);
    prefs.cbLocalization->click();
    prefs.cmbLocalizations->setCurrentIndex(prefs.cmbLocalizations->findData(2057u));
    Submit(AForm, u"Vendite"_s, folder);
  });
  ASSERT_EQ(result, TSModalResult::mrOk) << DialogTexts().join(u'\n').toStdString();
  const QString path = folder + u"/Vendite.spkg"_s;
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(file.PackageFileLocation->FolderPath, folder);
  EXPECT_TRUE(file.PackagePrefs->VerifyPassword(password));

  // Opening the package asks for its password.
  TSPackageFile package;
  SetSmallDialogScript([&](TfrmDialogForm& ADialog) {
    // The cast to a reference throws if another dialog turns up, so the password is typed only
    // into the password dialog.
    auto& form = dynamic_cast<TfrmFilePassword&>(ADialog);
    form.txtPassword->setText(password);
    form.pbOk->click();
  });
  // The result is kept so that the script, which refers to local variables, is removed before a
  // failed assertion can leave the test.
  const bool loaded = package.LoadFromFile(path);
  SetSmallDialogScript(nullptr);
  ASSERT_TRUE(loaded) << DialogTexts().join(u'\n').toStdString();
  EXPECT_TRUE(package.PackagePrefs->VerifyPassword(password));
  // The same password without its last character must fail, so a matching beginning is not enough.
  EXPECT_FALSE(package.PackagePrefs->VerifyPassword(u"Segreta!201"_s));
  EXPECT_EQ(package.PackagePrefs->LocalizationLocaleId, 2057u);
  // Once loaded, the permissions chosen for the package are those of the document itself: load was
  // granted although the script never ticked it, export was ticked and save unticked.
  const TSPermissions granted = package.CustomFormFilePrefs->Permissions;
  EXPECT_TRUE(granted.Contains(peLoad));
  EXPECT_TRUE(granted.Contains(peExport));
  EXPECT_FALSE(granted.Contains(peSave));

  // The settings saved as the user's default stay in memory with their hash only.
  RunPackageDialog(file, [&](TfrmScriptedPackage& AForm) {
    // The favourite dialog opens inside the click on its button, so its script has to be set
    // before that click and removed after it.
    SetSmallDialogScript([](TfrmDialogForm& ADialog) {
      static_cast<TfrmAsFavorite&>(ADialog).rbSaveToPrefs->click();
      static_cast<TfrmAsFavorite&>(ADialog).pbOk->click();
    });
    AForm.pbAsFavorite->click();
    SetSmallDialogScript(nullptr);
    AForm.pbCancel->click();
  });
  // The package dialog was cancelled, yet the default is there: saving it as a favourite takes
  // effect at once and does not wait for Ok.
  EXPECT_TRUE(Form->UserPrefs().PackagePrefs.VerifyPassword(password));
  // Writes the settings out, so that the search below also covers the user's default and not only
  // the package and the query.
  Form->UserPrefs().SaveToRegistry();
  const QString savedQuery = Dir.filePath(u"vendite.sqry"_s);
  ASSERT_TRUE(file.SaveToFile(savedQuery));

  QStringList stores{path, savedQuery};
  // The search does not rely on the name of a settings file: every file under the configuration
  // folder is read, subfolders included.
  QDirIterator settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), QDir::Files,
                        QDirIterator::Subdirectories);
  while (settings.hasNext()) stores << settings.next();
  for (const QString& store : stores) EXPECT_FALSE(BytesHoldText(FileBytes(store), password)) << store.toStdString();
}

// A title script naming its document: in the package made from the query, and in that
// package opened again, it names the package's file, as it named the query's.
TEST_F(PackageDialogDemo, APackagesScriptsNameThePackagesFile) {
  TSQueryFile& file = ExecutedQuery();
  auto* sheet = static_cast<TSResponseSheet*>(file.GetResponse()->ResponseSheets[0]);
  ASSERT_NE(sheet, nullptr);
  sheet->AcquireScript(sheet->TitleScript)->SetSourceCode(u"='Documento ' + File.FileName + '|' + File.FilePath"_s);
  const QString query = Dir.filePath(u"calc1.sqry"_s);
  // Saving gives the query the path its title script reads, so it comes before the title is
  // compared.
  ASSERT_TRUE(file.SaveToFile(query));
  EXPECT_EQ(sheet->GetTitle(), u"Documento calc1.sqry|"_s + query);
  const int result = RunPackageDialog(file, [&](TfrmScriptedPackage& AForm) { Submit(AForm, u"Vendite"_s, Dir.path()); });
  ASSERT_EQ(result, TSModalResult::mrOk) << DialogTexts().join(u'\n').toStdString();
  const QString path = Dir.filePath(u"Vendite.spkg"_s);
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(path)) << DialogTexts().join(u'\n').toStdString();
  // The package is opened before its response is read, as its sheets and their scripts are needed
  // below.
  ASSERT_TRUE(package.Open());
  const auto* packed = static_cast<TSResponseSheet*>(package.GetResponse()->ResponseSheets[0]);
  EXPECT_EQ(packed->GetTitle(), u"Documento Vendite.spkg|"_s + path);
  EXPECT_EQ(packed->GetTabCaption(), u"Documento Vendite.spkg|"_s + path);
}

TEST_F(PackageDialogDemo, AnOpenPackageIsRefusedBeforeTheOverwriteQuestion) {
  TSQueryFile& file = ExecutedQuery();
  QDir(Dir.path()).mkdir(u"reale"_s);
  // The folder gets a second name, so that the window's path and the destination differ as text
  // but lead to the same file; comparing the strings alone would not find the package open.
  ASSERT_TRUE(QFile::link(Dir.filePath(u"reale"_s), Dir.filePath(u"collegamento"_s)));
  const QString path = Dir.filePath(u"reale/Vendite.spkg"_s);
  {
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("vecchio");
  }
  // Open in a window through the link: the same file.
  auto* window = new TfrmTestCustom(std::make_unique<TSTestDocument>(u"aperto"_s, Dir.filePath(u"collegamento/Vendite.spkg"_s)));
  int result = RunPackageDialog(file, [&](TfrmScriptedPackage& AForm) {
    Submit(AForm, u"Vendite"_s, Dir.filePath(u"reale"_s));
    EXPECT_TRUE(AForm.isVisible());
    AForm.pbCancel->click();
  });
  EXPECT_EQ(result, TSModalResult::mrCancel);
  // Exactly one message: the refusal came before the question about overwriting, for which no
  // answer had been queued.
  EXPECT_EQ(DialogTexts(), QStringList{Message(8011)});
  // Removes the window, so the next attempt finds the path no longer open and gets as far as the
  // overwrite question.
  delete window;

  // Closed, the file exists: No keeps the dialog open and the file as it was.
  Ui.QueueAnswer(TSMsgAnswer::No);
  result = RunPackageDialog(file, [&](TfrmScriptedPackage& AForm) {
    Submit(AForm, u"Vendite"_s, Dir.filePath(u"reale"_s));
    EXPECT_TRUE(AForm.isVisible());
    AForm.pbCancel->click();
  });
  EXPECT_EQ(DialogTexts(), QStringList{Message(7115, {u"Vendite.spkg"_s})});
  EXPECT_EQ(FileBytes(path), QByteArray("vecchio"));
  // Yes, through the main window's launcher: the package is written and opened, the
  // choice remembered, the query marked modified.
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  // Cleared so that the modified mark found after Ok can only come from the dialog.
  file.SetModified(false);
  // The launcher creates the dialog itself, so the script is set for whichever dialog form opens
  // next instead of being given to a form made here.
  SetDialogFormScript([&](TfrmDialogForm& ADialog) {
    // The task window that Ok opens runs its own loop.
    SetDialogFormScript(nullptr);
    auto& form = static_cast<TfrmPackageProperties&>(ADialog);
    form.cbOpenFile->setChecked(true);
    form.frameFileLocation->txtFileName->setText(u"Vendite"_s);
    form.frameFileLocation->txtFolderPath->setText(Dir.filePath(u"reale"_s));
    form.pbOk->click();
  });
  result = OpenPackagePropertiesForm(file);
  // Removed here as well, in case the dialog never opened and the script did not get to remove
  // itself.
  SetDialogFormScript(nullptr);
  EXPECT_EQ(result, TSModalResult::mrOk) << DialogTexts().join(u'\n').toStdString();
  EXPECT_TRUE(file.Modified());
  EXPECT_NE(FileBytes(path), QByteArray("vecchio"));
  EXPECT_NE(FindCustomFormByPath(path), nullptr) << DialogTexts().join(u'\n').toStdString();
  const TSGUIPrefsOptions& options = Form->UserPrefs().GUIPrefs.Options;
  EXPECT_TRUE(options.Contains(TSGUIPrefsOption::gpoOpenPackageAfterCreation));
  EXPECT_FALSE(options.Contains(TSGUIPrefsOption::gpoOpenPackageFolderAfterCreation));
}

TEST_F(PackageDialogDemo, AFailedTaskKeepsTheDialogOpenAndStoresNoCheckBox) {
  TSQueryFile& file = ExecutedQuery();
  // A folder where the package should be: the task cannot write it.
  ASSERT_TRUE(QDir(Dir.path()).mkdir(u"Vendite.spkg"_s));
  file.PackagePrefs->Permissions = {pePrint};
  // A Yes is ready in case the existing name raises a question, so that the failure comes from the
  // task and not from a refused check.
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  const int result = RunPackageDialog(file, [&](TfrmScriptedPackage& AForm) {
    AForm.cbOpenFile->setChecked(true);
    AForm.cbOpenFolder->setChecked(true);
    AForm.framePackagePrefs->framePermissions->cbExport->setChecked(true);
    Submit(AForm, u"Vendite"_s, Dir.path());
    EXPECT_TRUE(AForm.isVisible());
    AForm.pbCancel->click();
  });
  EXPECT_EQ(result, TSModalResult::mrCancel);
  EXPECT_FALSE(DialogTexts().isEmpty());
  const TSGUIPrefsOptions& options = Form->UserPrefs().GUIPrefs.Options;
  EXPECT_FALSE(options.Contains(TSGUIPrefsOption::gpoOpenPackageAfterCreation));
  EXPECT_FALSE(options.Contains(TSGUIPrefsOption::gpoOpenPackageFolderAfterCreation));
  // The file started without a package folder, so an empty path shows that the destination typed
  // before the failed Ok was not kept. The same goes for the permissions: export was ticked in the
  // dialog, but only print remains.
  EXPECT_TRUE(file.PackageFileLocation->FolderPath.isEmpty());
  EXPECT_EQ(file.PackagePrefs->Permissions, TSPermissions{pePrint});
}

// A query saved by the administrator, opened by the sales user: neither administrator nor
// creator, he may not change the permissions, and the creator's texts show as written.
TEST_F(PackageDialogDemo, PropertiesOfADocumentSavedByTheAdministratorAndOpenedByAnother) {
  const QString path = WriteQuery(u"vendite.sqry"_s);
  ASSERT_TRUE(QFileInfo::exists(path));
  for (const char16_t* user : {DemoAdminUser, DemoRestrictedUser}) {
    SCOPED_TRACE(QString::fromUtf16(user).toStdString());
    Logout();
    Login(QString::fromUtf16(user));
    ASSERT_TRUE(Form->OpenCustomFile(path, false, false)) << DialogTexts().join(u'\n').toStdString();
    // The cast relies on the document windows being note windows, which is also what gives access
    // to the file through File().
    auto* window = static_cast<TfrmNoteWindow*>(FindCustomFormByPath(path));
    ASSERT_NE(window, nullptr);
    TSCustomFormFile& document = window->File();
    const bool admin = QString::fromUtf16(user) == QString::fromUtf16(DemoAdminUser);
    EXPECT_EQ(document.IsAdministrator(), admin);
    EXPECT_EQ(document.IsCreator(), admin);
    const QString creator = document.CreationUserCode();
    EXPECT_EQ(creator, QString::fromUtf16(DemoAdminUser));
    // The creator described with markup: the label shows its characters.
    if (document.CreationUser)
      document.CreationUser->SetDescription(u"<b>x</b>"_s);
    else
      document.SetStoredCreationUser(creator, document.CreationUserCaption(), u"<b>x</b>"_s);
    const QString creatorText = document.CreationUserCaption() + u" (<b>x</b>)"_s;
    SetDialogFormScript([&](TfrmDialogForm& ADialog) {
      // The checks run while the dialog is open, since the form belongs to the launcher and cannot
      // be reached from here once it returns.
      auto& AForm = static_cast<TfrmCustomFormFileProperties&>(ADialog);
      for (QCheckBox* box : AForm.framePermissions->findChildren<QCheckBox*>())
        EXPECT_EQ(box->isEnabled(), admin) << box->objectName().toStdString();
      EXPECT_EQ(AForm.lblCreationUser->text(), creatorText);
      // With Qt's automatic format the label could take the tags for rich text and show a bold x
      // in place of the characters.
      EXPECT_EQ(AForm.lblCreationUser->textFormat(), Qt::PlainText);
      // A path too long for its label is shortened there and given whole in the tool tip; without
      // a tool tip the label itself must hold the full path.
      EXPECT_EQ(AForm.lblFilePath->toolTip().isEmpty() ? AForm.lblFilePath->text() : AForm.lblFilePath->toolTip(), path);
      AForm.pbOk->click();
    });
    // Cleared just before the dialog, so that neither the opening nor the change of the creator's
    // description counts as a change made by Ok.
    document.SetModified(false);
    const int result = OpenFilePropertiesForm(document);
    SetDialogFormScript(nullptr);
    // Ok marks the document modified only when something changed (for another user the
    // open mode may be corrected to one he can use).
    if (admin) {
      // The administrator's Ok on untouched properties gives mrIgnore, which tells a confirmation
      // that changed nothing from mrOk and from a cancel.
      EXPECT_EQ(result, TSModalResult::mrIgnore);
    }
    EXPECT_NE(result, TSModalResult::mrCancel);
    EXPECT_EQ(document.Modified(), result == TSModalResult::mrOk);
    // An unmodified document lets the window close without a question about saving, for which no
    // answer is queued.
    window->CustomFormFile()->SetModified(false);
    ASSERT_TRUE(window->close());
    // Lets the deferred deletion of the closed window happen now, so that the next user's turn
    // opens the same path afresh and does not find the old window.
    FlushDeletes();
  }
}

}  // namespace
