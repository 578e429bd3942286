// The preferences dialog: every control of the table driven as a user would, written at
// once or on Ok, saved to the settings store and read back by fresh preferences; Cancel
// after immediate changes putting the preferences and the bars back; the enabling rules,
// the page-count limit, the columns without dkNone, and the folder checks; the favourite
// layouts of a demo query's datamart cleared after the question; the track bars' height.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "dialogs/optiondisplaykindsframe.h"
#include "dialogs/preferencesform.h"
#include "formats/datamartprefs.h"
#include "formats/optionprefs.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "foundation/enumeration.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/barmanager.h"
#include "gui/chrometabs.h"
#include "gui/menueffects.h"
#include "platform/registry.h"
#include "repository/repository.h"
#include "shell/login.h"
#include "shell/pellam.h"
#include "shell/toolbarprefs.h"
#include "support/scriptedui.h"
#include "support/scriptedform.h"
#include "support/filesizelimit.h"
#include "support/secretbytes.h"
#include "support/testenv.h"
#include "querywindowfixture.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

using TfrmScriptedPreferences = TSScriptedForm<TfrmPreferences>;

// An option of one of the preference sets, by its value name.
template <class E>
bool FindOption(const TSSet<E>& AOptions, const QString& AName, QString& AValue) {
  const std::optional<E> option = EnumFromName<E>(AName);
  if (!option) return false;
  AValue = AOptions.Contains(*option) ? u"1"_s : u"0"_s;
  return true;
}

// A preference as the table names it: an option's "1" or "0", a value's number or name.
QString PrefValue(const TSUserPrefs& APrefs, const QString& AName) {
  QString value;
  if (FindOption(APrefs.FilePrefs.Options, AName, value) || FindOption(APrefs.QueryPrefs.Options, AName, value) ||
      FindOption(APrefs.SheetPrefs.Options, AName, value) || FindOption(APrefs.GUIPrefs.Options, AName, value) ||
      FindOption(APrefs.CardPrefs.Options, AName, value) || FindOption(APrefs.ToolBarPrefs.Options, AName, value) ||
      FindOption(APrefs.SheetPrefs.OptionDisplayKinds, AName, value))
    return value;
  const std::map<QString, std::function<QString()>> values = {
      {u"RecentFileListCount"_s, [&] { return QString::number(APrefs.FilePrefs.RecentFileListCount); }},
      {u"MaxFilterDescriptionLineCount"_s, [&] { return QString::number(APrefs.QueryPrefs.MaxFilterDescriptionLineCount); }},
      {u"PrintoutPageCountLimit"_s, [&] { return QString::number(APrefs.GUIPrefs.PrintoutPageCountLimit); }},
      {u"TabMaxWidth"_s, [&] { return QString::number(APrefs.CardPrefs.TabMaxWidth); }},
      {u"BlendedEnabledValue"_s, [&] { return QString::number(APrefs.ToolBarPrefs.BlendedEnabledValue); }},
      {u"BlendedDisabledValue"_s, [&] { return QString::number(APrefs.ToolBarPrefs.BlendedDisabledValue); }},
      {u"GrayScaleValue"_s, [&] { return QString::number(APrefs.ToolBarPrefs.GrayScaleValue); }},
      {u"IconKind"_s, [&] { return EnumName(APrefs.ToolBarPrefs.IconKind); }},
      {u"MenuAnimations"_s, [&] { return EnumName(APrefs.ToolBarPrefs.MenuAnimations); }},
  };
  const auto it = values.find(AName);
  return it == values.end() ? u"?"_s + AName : it->second();
}

struct TSPrefsRow {
  QString Tab, Control, Value, Preference, When, Stored;
};

QList<TSPrefsRow> PrefsRows() {
  QList<TSPrefsRow> rows;
  QFile file(TestDataPath(u"shell/preferences.txt"_s));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
  QTextStream stream(&file);
  while (!stream.atEnd()) {
    const QString line = stream.readLine();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(u'\t');
    if (fields.size() < 5) continue;
    rows.append({fields[0], fields[1], fields[2], fields[3], fields[4], fields.value(5)});
  }
  return rows;
}

class PreferencesDialog : public testing::Test {
 protected:
  void SetUp() override {
    FSavedBarSettings = BarSettings();
    ForgetStore();
    Prefs = FreshPrefs();
    InstallUserPrefs(Prefs.get());
  }
  void TearDown() override {
    InstallUserPrefs(nullptr);
    ForgetStore();
    BarSettings() = FSavedBarSettings;
  }
  static void ForgetStore() {
    TSRegistry registry;
    for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
      registry.DeleteKey(Product().RegistryKey(key));
  }
  static std::unique_ptr<TSUserPrefs> FreshPrefs() {
    auto prefs = std::make_unique<TSUserPrefs>();
    prefs->CreateObjects();
    prefs->LoadFromRegistry();
    return prefs;
  }
  QStringList Said() { return Ui.TakeShownTexts(); }

  std::unique_ptr<TSUserPrefs> Prefs;
  TSScriptedMessageUI Ui;

 private:
  TSBarSettings FSavedBarSettings;
};

// Does to the control what the row says; answers the value the preference should hold.
QString Act(TfrmPreferences& AForm, const TSPrefsRow& ARow) {
  for (int i = 0; i < AForm.pcPreferences->count(); ++i)
    if (AForm.pcPreferences->tabText(i) == ARow.Tab) AForm.pcPreferences->setCurrentIndex(i);
  QWidget* control = AForm.findChild<QWidget*>(ARow.Control);
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    EXPECT_TRUE(box->isEnabled()) << ARow.Control.toStdString();
    if (ARow.Value == u"toggle" || box->isChecked() != (ARow.Value == u"1")) box->click();
    return box->isChecked() ? u"1"_s : u"0"_s;
  }
  if (auto* edit = qobject_cast<QSpinBox*>(control)) edit->setValue(ARow.Value.toInt());
  if (auto* slider = qobject_cast<QSlider*>(control)) slider->setValue(ARow.Value.toInt());
  if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setCurrentIndex(combo->findText(ARow.Value));
  EXPECT_NE(control, nullptr) << ARow.Control.toStdString();
  return ARow.Stored.isEmpty() ? ARow.Value : ARow.Stored;
}

TEST_F(PreferencesDialog, EveryControlWritesItsPreferenceAtOnceOrOnOkAndReadsBack) {
  const QList<TSPrefsRow> rows = PrefsRows();
  ASSERT_GT(rows.size(), 40);
  QList<std::pair<QString, QString>> expected;
  // The package password of new queries is kept as its hash: no control shows it and the
  // store never holds it.
  const QString password = u"Riservata-àè-7"_s;
  Prefs->PackagePrefs.SetPassword(password);
  TfrmScriptedPreferences form;
  form.Script = [&](TfrmScriptedPreferences& f) {
    EXPECT_EQ(f.pcPreferences->currentIndex(), 0);
    for (const QLineEdit* edit : f.findChildren<QLineEdit*>()) EXPECT_FALSE(edit->text().contains(password));
    for (const TSPrefsRow& row : rows) {
      const QString before = PrefValue(*Prefs, row.Preference);
      const QString value = Act(f, row);
      EXPECT_EQ(PrefValue(*Prefs, row.Preference), row.When == u"once" ? value : before)
          << row.Control.toStdString() << " " << row.When.toStdString();
      expected.append({row.Preference, value});
    }
    f.pbOk->click();
  };
  ASSERT_EQ(form.Open(*Prefs), TSModalResult::mrOk);
  for (const auto& [name, value] : expected) EXPECT_EQ(PrefValue(*Prefs, name), value) << name.toStdString();

  Prefs->SaveToRegistry();
  const std::unique_ptr<TSUserPrefs> read = FreshPrefs();
  for (const auto& [name, value] : expected) EXPECT_EQ(PrefValue(*read, name), value) << name.toStdString();
  const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Tolvar"_s;
  int files = 0;
  for (QDirIterator it(store, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(BytesHoldText(file.readAll(), password)) << file.fileName().toStdString();
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST_F(PreferencesDialog, CancelAfterImmediateChangesRestoresPrefsAndBars) {
  QMainWindow window;
  auto* manager = new TSBarManager(&window);
  QToolBar* bar = window.addToolBar(u"Standard"_s);
  Prefs->ToolBarPrefs.IconKind = TSIconKind::ikSmall;
  // The bars show the stored size before the dialog opens.
  ApplyToolBarPrefs(Prefs->ToolBarPrefs);
  manager->ApplyPrefs();
  ASSERT_EQ(bar->iconSize().width(), IconKindSize(TSIconKind::ikSmall));
  const int tabMaxWidth = Prefs->CardPrefs.TabMaxWidth;
  const bool markTextColor = Prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoMarkTextColor);

  TfrmScriptedPreferences form;
  form.Script = [&](TfrmScriptedPreferences& f) {
    f.cmbIconKind->setCurrentIndex(f.cmbIconKind->findText(u"Grandi"_s));
    EXPECT_EQ(bar->iconSize().width(), IconKindSize(TSIconKind::ikLarge));
    EXPECT_EQ(manager->GlyphSize(), IconKindSize(TSIconKind::ikLarge));
    f.txtTabMaxWidth->setValue(tabMaxWidth == 300 ? 301 : 300);
    f.findChild<QCheckBox*>(u"cbMarkTextColor"_s)->click();
    f.tbGrayScaleValue->setValue(12);
    EXPECT_EQ(f.lblGrayScaleValue->text(), u"12");
    f.pbCancel->click();
  };
  EXPECT_EQ(form.Open(*Prefs), TSModalResult::mrCancel);
  EXPECT_EQ(Prefs->ToolBarPrefs.IconKind, TSIconKind::ikSmall);
  EXPECT_EQ(bar->iconSize().width(), IconKindSize(TSIconKind::ikSmall));
  EXPECT_EQ(manager->GlyphSize(), IconKindSize(TSIconKind::ikSmall));
  EXPECT_EQ(Prefs->CardPrefs.TabMaxWidth, tabMaxWidth);
  EXPECT_EQ(Prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoMarkTextColor), markTextColor);
  EXPECT_NE(Prefs->ToolBarPrefs.GrayScaleValue, 12);
}

TEST_F(PreferencesDialog, RulesOfTheBoxesAndValues) {
  Prefs->GUIPrefs.Options.Include(TSGUIPrefsOption::gpoCheckPrintoutPageCountLimit);
  Prefs->GUIPrefs.PrintoutPageCountLimit = 120;
  Prefs->ToolBarPrefs.Options.Include(TSToolBarPrefsOption::tpoShowToolTips);
  Prefs->ToolBarPrefs.Options.Include(TSToolBarPrefsOption::tpoShowShortCuts);
  Prefs->ToolBarPrefs.Options.Include(TSToolBarPrefsOption::tpoShowRecentItemsFirst);
  Prefs->ToolBarPrefs.Options.Include(TSToolBarPrefsOption::tpoShowFullMenusAfterDelay);
  Prefs->ToolBarPrefs.Options.Include(TSToolBarPrefsOption::tpoLargeIcons);
  Prefs->SheetPrefs.OptionDisplayKinds.Include(TSDisplayKind::dkNone);
  // A kind the columns page has no box for.
  Prefs->SheetPrefs.OptionDisplayKinds.Include(TSDisplayKind::dkCalc);
  TfrmScriptedPreferences form;
  form.Script = [&](TfrmScriptedPreferences& f) {
    // Without a current datamart there are no favourite layouts to clear.
    EXPECT_FALSE(f.pbClearSheetLayout->isEnabled());
    EXPECT_TRUE(f.cbShowShortCuts->isEnabled());
    f.cbShowToolTips->click();
    EXPECT_FALSE(f.cbShowShortCuts->isChecked());
    EXPECT_FALSE(f.cbShowShortCuts->isEnabled());
    f.cbShowRecentItemsFirst->click();
    EXPECT_FALSE(f.cbShowFullMenusAfterDelay->isChecked());
    EXPECT_FALSE(f.cbShowFullMenusAfterDelay->isEnabled());
    // The limit changed, then its box unchecked: the stored limit stays.
    f.txtPrintoutPageCountLimit->setValue(400);
    f.cbCheckPrintoutPageCountLimit->click();
    EXPECT_FALSE(f.txtPrintoutPageCountLimit->isEnabled());
    EXPECT_FALSE(f.lblPages->isEnabled());
    // No box offers dkNone, and with it checked but not offered no box is held checked.
    EXPECT_TRUE(f.frameOptionDisplayKinds->CheckBox(TSDisplayKind::dkNone)->isHidden());
    EXPECT_FALSE(f.frameOptionDisplayKinds->ProcessDisable());
    f.pbResetBarButtonPngValues->click();
    f.pbOk->click();
  };
  ASSERT_EQ(form.Open(*Prefs), TSModalResult::mrOk);
  const TSToolBarPrefsOptions& options = Prefs->ToolBarPrefs.Options;
  EXPECT_FALSE(options.Contains(TSToolBarPrefsOption::tpoShowToolTips));
  EXPECT_FALSE(options.Contains(TSToolBarPrefsOption::tpoShowShortCuts));
  EXPECT_FALSE(options.Contains(TSToolBarPrefsOption::tpoShowFullMenusAfterDelay));
  // Only the page's four boxes set the options.
  EXPECT_FALSE(options.Contains(TSToolBarPrefsOption::tpoLargeIcons));
  EXPECT_FALSE(Prefs->GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoCheckPrintoutPageCountLimit));
  EXPECT_EQ(Prefs->GUIPrefs.PrintoutPageCountLimit, 120);
  EXPECT_FALSE(Prefs->SheetPrefs.OptionDisplayKinds.Contains(TSDisplayKind::dkNone));
  EXPECT_TRUE(Prefs->SheetPrefs.OptionDisplayKinds.Contains(TSDisplayKind::dkCalc));
  EXPECT_EQ(Prefs->ToolBarPrefs.BlendedEnabledValue, 160);
  EXPECT_EQ(Prefs->ToolBarPrefs.BlendedDisabledValue, 60);
  EXPECT_EQ(Prefs->ToolBarPrefs.GrayScaleValue, 150);
}

// Clearing the usage data empties what every window's menus remember, at once.
TEST_F(PreferencesDialog, ClearingTheUsageDataForgetsTheChosenCommandsOfEveryWindow) {
  QMainWindow first, second;
  auto* one = new TSBarManager(&first);
  auto* two = new TSBarManager(&second);
  one->MenuUsage.Used = {u"mniFileOpen"_s};
  two->MenuUsage.Used = {u"mniExport"_s, u"mniPreferences"_s};
  TfrmScriptedPreferences form;
  form.Script = [&](TfrmScriptedPreferences& f) {
    f.pbResetUsageData->click();
    EXPECT_TRUE(one->MenuUsage.Used.isEmpty());
    EXPECT_TRUE(two->MenuUsage.Used.isEmpty());
    f.pbCancel->click();
  };
  EXPECT_EQ(form.Open(*Prefs), TSModalResult::mrCancel);
}

// Tabs in the title bar would need a frame the program draws; here the window manager
// draws it, so the box is not offered, while the other boxes of the page are.
TEST_F(PreferencesDialog, TheTitleBarTabsAreNotOffered) {
  TfrmScriptedPreferences form;
  form.Script = [&](TfrmScriptedPreferences& f) {
    for (int i = 0; i < f.pcPreferences->count(); ++i)
      if (f.pcPreferences->tabText(i) == u"Schede") f.pcPreferences->setCurrentIndex(i);
    EXPECT_FALSE(f.findChild<QCheckBox*>(u"cbShowInTitleBar"_s)->isVisible());
    for (const char* name : {"cbShowCards", "cbAdjustTabWidths", "cbShowTabIcons", "cbShowTabCloseButtons"})
      EXPECT_TRUE(f.findChild<QCheckBox*>(QString::fromLatin1(name))->isVisible()) << name;
    f.pbCancel->click();
  };
  EXPECT_EQ(form.Open(*Prefs), TSModalResult::mrCancel);
}

// The menus open with the chosen effect: Qt's rolling menus for unfolding and sliding, its
// fading menus for fading (which Qt takes before rolling), none for none; at random, every
// menu that closes draws the next one's effect, and both come up.
TEST_F(PreferencesDialog, TheMenuAnimationSetsQtsMenuEffects) {
  const auto guard = qScopeGuard([] { ApplyMenuAnimation(TSBarMenuAnimation::maNone); });
  struct Case {
    TSBarMenuAnimation Animation;
    bool Roll, Fade;
  };
  using enum TSBarMenuAnimation;
  for (const Case& c : {Case{maUnfold, true, false}, Case{maSlide, true, false}, Case{maFade, false, true},
                        Case{maNone, false, false}}) {
    Prefs->ToolBarPrefs.MenuAnimations = c.Animation;
    ApplyToolBarPrefs(Prefs->ToolBarPrefs);
    EXPECT_EQ(QApplication::isEffectEnabled(Qt::UI_AnimateMenu), c.Roll || c.Fade) << EnumName(c.Animation).toStdString();
    EXPECT_EQ(QApplication::isEffectEnabled(Qt::UI_FadeMenu), c.Fade) << EnumName(c.Animation).toStdString();
  }
  Prefs->ToolBarPrefs.MenuAnimations = maRandom;
  ApplyToolBarPrefs(Prefs->ToolBarPrefs);
  QMenu menu;
  menu.addAction(u"Apri"_s);
  bool rolled = false, faded = false;
  for (int i = 0; i < 64 && !(rolled && faded); ++i) {
    const bool fade = QApplication::isEffectEnabled(Qt::UI_FadeMenu);
    const bool roll = QApplication::isEffectEnabled(Qt::UI_AnimateMenu) && !fade;
    EXPECT_TRUE(roll || fade);
    rolled = rolled || roll;
    faded = faded || fade;
    menu.show();
    menu.hide();
  }
  EXPECT_TRUE(rolled && faded);
  // Back to none, closing menus draws nothing any more.
  Prefs->ToolBarPrefs.MenuAnimations = maNone;
  ApplyToolBarPrefs(Prefs->ToolBarPrefs);
  menu.show();
  menu.hide();
  EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu) || QApplication::isEffectEnabled(Qt::UI_FadeMenu));
}

TEST_F(PreferencesDialog, FoldersMustExistAndClearingTheRecentListIsNotUndone) {
  QTemporaryDir folder;
  const QString missing = folder.filePath(u"nessuna"_s);
  Prefs->RecentFileList = QStringList{u"/tmp/a.uqf"_s};
  TfrmScriptedPreferences form;
  bool stayed = false;
  form.Script = [&](TfrmScriptedPreferences& f) {
    f.pbClearRecentFileList->click();
    f.txtPatternFilesFolder->setText(missing);
    f.pbOk->click();
    stayed = f.isVisible();
    EXPECT_EQ(Said(), QStringList{SplitMessageMarkup(GetEventMessage(9103, {missing})).Text});
    f.txtPatternFilesFolder->clear();
    f.pbOk->click();
    EXPECT_EQ(Said().size(), 1);
    f.txtPatternFilesFolder->setText(folder.path());
    f.pbCancel->click();
  };
  EXPECT_EQ(form.Open(*Prefs), TSModalResult::mrCancel);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(Prefs->RecentFileList.isEmpty());
  EXPECT_NE(Prefs->FilePrefs.PatternFilesFolder(), folder.path());
}

// A number typed out of its box's range stays as typed, through leaving the box and Return;
// Ok says the range and keeps the dialog open on that box, and the preference keeps its value.
TEST_F(PreferencesDialog, ANumberOutOfRangeIsSaidWithTheRangeNotChanged) {
  Prefs->FilePrefs.RecentFileListCount = 6;
  Prefs->QueryPrefs.MaxFilterDescriptionLineCount = 4;
  Prefs->FilePrefs.Options.Include(TSFilePrefsOption::fpoShowRecentFileList);
  Prefs->QueryPrefs.Options.Include(TSQueryPrefsOption::qpoShowFilterDescriptions);
  TfrmScriptedPreferences form;
  QStringList stayed;
  form.Script = [&](TfrmScriptedPreferences& f) {
    const struct {
      QSpinBox* Edit;
      const char* Typed;
      const char* Min;
      const char* Max;
    } cases[] = {{f.txtRecentFileListCount, "999999", "1", "9"}, {f.txtMaxFilterDescriptionLineCount, "0", "1", "16"}};
    for (const auto& c : cases) {
      for (int i = 0; i < f.pcPreferences->count(); ++i)
        if (f.pcPreferences->widget(i)->isAncestorOf(c.Edit)) f.pcPreferences->setCurrentIndex(i);
      ASSERT_TRUE(c.Edit->isEnabled());
      c.Edit->setFocus();
      c.Edit->selectAll();
      QTest::keyClicks(c.Edit, QString::fromLatin1(c.Typed));
      QTest::keyClick(c.Edit, Qt::Key_Tab);
      EXPECT_EQ(c.Edit->text(), QString::fromLatin1(c.Typed)) << "leaving the box changed it";
      const QStringList range{GetEventMessage(9982, {QString::fromLatin1(c.Min), QString::fromLatin1(c.Max)})};
      EXPECT_EQ(Said(), QStringList());
      // Return is Ok.
      QTest::keyClick(c.Edit, Qt::Key_Return);
      EXPECT_EQ(c.Edit->text(), QString::fromLatin1(c.Typed)) << "Return changed it";
      EXPECT_EQ(Said(), range);
      f.pbOk->click();
      if (f.isVisible()) stayed << QString::fromLatin1(c.Typed);
      EXPECT_EQ(Said(), range);
      c.Edit->selectAll();
      QTest::keyClicks(c.Edit, u"3"_s);
    }
    f.pbOk->click();
  };
  EXPECT_EQ(form.Open(*Prefs), TSModalResult::mrOk);
  EXPECT_EQ(stayed, (QStringList{u"999999"_s, u"0"_s}));
  EXPECT_EQ(Prefs->FilePrefs.RecentFileListCount, 3);
  EXPECT_EQ(Prefs->QueryPrefs.MaxFilterDescriptionLineCount, 3);
  EXPECT_EQ(Said(), QStringList());
}

TEST_F(PreferencesDialog, CommandCutsTheRecentListAndSavesAfterOk) {
  InstallUserPrefs(nullptr);
  auto form = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
  ASSERT_TRUE(form->Init());
  TSUserPrefs& prefs = form->UserPrefs();
  prefs.FilePrefs.Options.Include(TSFilePrefsOption::fpoShowRecentFileList);
  prefs.RecentFileList = QStringList{u"/tmp/a.uqf"_s, u"/tmp/b.uqf"_s, u"/tmp/c.uqf"_s};
  for (const bool ok : {false, true}) {
    SetShellDialogScript([ok](TfrmDialogForm& AForm) {
      auto& preferences = dynamic_cast<TfrmPreferences&>(AForm);
      preferences.txtRecentFileListCount->setValue(2);
      ok ? preferences.pbOkClick() : preferences.pbCancel->click();
    });
    EXPECT_EQ(OpenPreferencesForm(), ok ? TSModalResult::mrOk : TSModalResult::mrCancel);
    EXPECT_EQ(prefs.RecentFileList.size(), ok ? 2 : 3);
    if (ok) {
      EXPECT_EQ(FreshPrefs()->FilePrefs.RecentFileListCount, 2);
    }
  }
  SetShellDialogScript(nullptr);
  EXPECT_EQ(FreshPrefs()->RecentFileList.size(), 2);
  form.reset();
  InstallUserPrefs(Prefs.get());
}

// Settings that cannot be written (a read-only configuration folder, a full disk; here a
// file-size limit, which stops root too): the first failed save says so, once in the run,
// and the store keeps what it held.
TEST_F(PreferencesDialog, SettingsThatCannotBeWrittenAreSaidOnceInTheRun) {
  InstallUserPrefs(nullptr);
  InstallSettingsStoreMessages();
  const auto restore = qScopeGuard([&] {
    SetUnwritableStoreHook({});
    SetUnreadableStoreHook({});
    InstallUserPrefs(Prefs.get());
  });
  auto form = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
  ASSERT_TRUE(form->Init());
  const int stored = FreshPrefs()->FilePrefs.RecentFileListCount;
  ASSERT_NE(stored, 3);
  ASSERT_NE(stored, 4);
  Said();
  const QString store = TSRegistry::StoreFolder() + u"/software.ini"_s;
  {
    const TSFileSizeLimit limit(16);
    for (const int count : {3, 4}) {
      SetShellDialogScript([count](TfrmDialogForm& AForm) {
        auto& preferences = dynamic_cast<TfrmPreferences&>(AForm);
        preferences.txtRecentFileListCount->setValue(count);
        preferences.pbOkClick();
      });
      EXPECT_EQ(OpenPreferencesForm(), TSModalResult::mrOk);
    }
    SetShellDialogScript(nullptr);
  }
  EXPECT_EQ(Said(), QStringList{SplitMessageMarkup(GetEventMessage(9978, {store})).Text});
  EXPECT_EQ(FreshPrefs()->FilePrefs.RecentFileListCount, stored);
  form.reset();
}

// What the cards page changes at once reaches the main window's tab strip while the dialog
// is open, and Cancel puts the strip back as the stored preferences say.
TEST_F(PreferencesDialog, CancelPutsTheMainWindowsTabStripBack) {
  InstallUserPrefs(nullptr);
  auto form = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
  ASSERT_TRUE(form->Init());
  TSUserPrefs& prefs = form->UserPrefs();
  form->ApplyUserPrefs();
  const int width = form->ctCardsBar->MaxTabWidth;
  const bool closable = form->ctCardsBar->tabsClosable();
  const int changedWidth = width == 180 ? 181 : 180;
  bool changedAtOnce = false;
  SetShellDialogScript([&](TfrmDialogForm& AForm) {
    auto& preferences = dynamic_cast<TfrmPreferences&>(AForm);
    preferences.findChild<QCheckBox*>(u"cbShowTabCloseButtons"_s)->click();
    preferences.txtTabMaxWidth->setValue(changedWidth);
    changedAtOnce = form->ctCardsBar->MaxTabWidth == changedWidth && form->ctCardsBar->tabsClosable() != closable;
    preferences.pbCancel->click();
  });
  EXPECT_EQ(OpenPreferencesForm(), TSModalResult::mrCancel);
  SetShellDialogScript(nullptr);
  EXPECT_TRUE(changedAtOnce);
  EXPECT_EQ(prefs.CardPrefs.TabMaxWidth, width);
  EXPECT_EQ(form->ctCardsBar->MaxTabWidth, width);
  EXPECT_EQ(form->ctCardsBar->tabsClosable(), closable);
  form.reset();
  InstallUserPrefs(Prefs.get());
}

// The track bars stand as high as the brightness caption, their thumbs 2 pixels shorter,
// and follow it when a new density changes the caption's height.
TEST_F(PreferencesDialog, TrackBarsTakeTheCaptionsHeightAtEveryDensity) {
  TfrmPreferences form;
  const auto expectSized = [&](const char* AWhen) {
    SCOPED_TRACE(AWhen);
    const int height = form.lblBlendedEnabled->sizeHint().height();
    for (QSlider* slider : {form.tbBlendedEnabledValue, form.tbBlendedDisabledValue, form.tbGrayScaleValue}) {
      EXPECT_EQ(slider->height(), height) << slider->objectName().toStdString();
      EXPECT_EQ(slider->style()->pixelMetric(QStyle::PM_SliderThickness, nullptr, slider), height);
      EXPECT_EQ(slider->style()->pixelMetric(QStyle::PM_SliderControlThickness, nullptr, slider), height - 2);
    }
    return height;
  };
  const int before = expectSized("created");
  QFont larger = form.lblBlendedEnabled->font();
  larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
  form.lblBlendedEnabled->setFont(larger);
  form.FormAfterMonitorDpiChanged(96, 96);
  EXPECT_GT(expectSized("after a change of density"), before);
}

// "Cancella layout preferiti" on a demo query in the main window: the question names the
// document's datamart; No keeps its favourite layouts, Yes clears the three sheet kinds'.
TEST_F(PreferencesDialog, ClearingTheFavouriteLayoutsOfTheCurrentDatamartAsksFirst) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  InstallUserPrefs(Prefs.get());
  auto main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
  ASSERT_TRUE(main->Init());
  main->ShowCustomForm(f.Window, false, {}, Qt::WindowNoState);
  main->show();
  main->mdiArea->setActiveSubWindow(f.Window);
  // The window goes before the main window that lists it.
  const auto release = qScopeGuard([&] { delete std::exchange(f.Window, nullptr); });
  TSDatamart* datamart = main->CurrentDatamart();
  ASSERT_EQ(datamart, f.Designer.Datamart);
  auto* prefs = dynamic_cast<TSDatamartPrefs*>(datamart->DatamartPrefs.get());
  ASSERT_NE(prefs, nullptr);
  const bool wasModified = prefs->States.Contains(TSObjectState::osModified);
  prefs->SetState(TSObjectState::osModified, false);
  // A value option joins its customization's list as it is made.
  for (const auto& customization : prefs->SheetCustomizations) new TSValueOption(customization.get());
  const auto favourites = [&] {
    int count = 0;
    for (const auto& customization : prefs->SheetCustomizations) count += customization->ValueOptions.Count();
    return count;
  };
  const int stored = favourites();
  ASSERT_GE(stored, 3);

  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    f.Designer.Ui.QueueAnswer(yes ? TSMsgAnswer::Yes : TSMsgAnswer::No);
    TfrmScriptedPreferences form;
    form.Script = [&](TfrmScriptedPreferences& AForm) {
      ASSERT_TRUE(AForm.pbClearSheetLayout->isEnabled());
      AForm.pbClearSheetLayout->click();
      AForm.pbCancel->click();
    };
    form.Open(*Prefs);
    ASSERT_FALSE(f.Designer.Ui.Dialogs.isEmpty());
    EXPECT_EQ(SplitMessageMarkup(f.Designer.Ui.Dialogs.takeLast().Text).Text,
              SplitMessageMarkup(GetEventMessage(7051, {datamart->GetCaption()})).Text);
    // Cancel does not bring cleared layouts back: the question was the confirmation.
    EXPECT_EQ(favourites(), yes ? 0 : stored);
    EXPECT_EQ(prefs->States.Contains(TSObjectState::osModified), yes);
  }
  // The shared demo's preferences keep nothing this test did.
  prefs->SetState(TSObjectState::osModified, wasModified);
}

}  // namespace
