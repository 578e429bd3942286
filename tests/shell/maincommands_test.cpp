// The main window's command table: the menus and the eight toolbars it builds, hints and
// shortcuts, the states its rules give in the Part's contexts (a table in
// tests/data/shell/command_states.txt), the states the window applies to its actions, and
// commands reaching the work installed for them, or message 9950 without it.
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <atomic>
#include <utility>

#include "formats/userprefs.h"
#include "gui/barpictures.h"
#include "gui/tablesizeframe.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/thread.h"
#include "shell/maincommands.h"
#include "shellfixture.h"
#include "support/testenv.h"

namespace {

using namespace ulmaro::test;
using P = TSPermission;

// Goes through the enumeration instead of naming its members, so a permission added later is
// included without a change here.
TSPermissions AllPermissions() {
  TSPermissions all;
  for (const P permission : EnumValues<P>()) all.Include(permission);
  return all;
}

// A query document of a data warehouse, new and never saved.
TSCommandContext QueryDocument() {
  // The base of the document contexts below, which add their own flags to it. What is not set
  // keeps its default, so FileHasPath is set only where a context needs it.
  TSCommandContext c;
  c.RepositoryHasDatawarehouse = c.HasDatawarehouses = true;
  c.W = c.F = c.DW = true;
  c.Permissions = AllPermissions();
  c.QueryWindow = true;
  c.CanDesign = c.CanRefresh = c.CanEdit = c.CanPrint = true;
  c.SmartDrillDown = true;
  return c;
}

// Also the start of "nosave", "nosavepath", "saved" and "traced". A flag changed here therefore
// moves the expected states of five contexts in the table file.
TSCommandContext DesignPage() {
  TSCommandContext c = QueryDocument();
  c.DP = true;
  c.RQ = true;
  c.HistoricalKernel = true;
  c.ExtendedModeEnabled = true;
  c.FreeMode = true;
  c.CanCopyFilters = true;
  c.SomeFilterInactive = true;
  c.HasUnprotectedFilters = true;
  c.GuideObject = true;
  return c;
}

// A query document showing its response sheet. "browse" and "edit" differ in nothing but the field
// that takes AEditMode; "package" starts from the first, and the chart contexts from the second.
TSCommandContext ViewPage(bool AEditMode) {
  TSCommandContext c = QueryDocument();
  c.VF = true;
  c.EM = AEditMode;
  c.RS = c.SF = c.SH = true;
  c.ResponseCanPrint = true;
  c.CanAddSheet = true;
  c.ChangeableSheetModes = {TSSheetMode::smMark, TSSheetMode::smShelf, TSSheetMode::smAlarm};
  c.HasIntervalPeriod = true;
  c.SheetFormat.Include(TSSheetFormatOption::sfoShowTotals);
  c.CanAddTeeChart = true;
  c.SheetMayExport = true;
  c.GuideObject = true;
  return c;
}

TSCommandContext WithChart(TSChartKind AKind) {
  TSCommandContext c = ViewPage(true);
  c.HasChart = c.CV = true;
  c.CanDeleteTeeChart = true;
  c.ChartKind = AKind;
  c.AX = AKind != TSChartKind::ckPies;
  c.ChartFormat.Include(TSChartFormatOption::cfoShowTitle);
  // Uniform axis scale is given to all kinds but pies: "axes", built with ckVertical, has the
  // option, while "pies" does not.
  if (c.AX) c.ChartLayout.Include(TSChartLayoutOption::cloUniformAxisScale);
  return c;
}

// Turns the first column of the table file into a context. A new name used in the file needs a
// branch here.
TSCommandContext NamedContext(const QString& AName) {
  // Differs from "empty" in that the repository has a data warehouse; neither has a document open.
  if (AName == u"none") {
    TSCommandContext c;
    c.RepositoryHasDatawarehouse = c.HasDatawarehouses = true;
    return c;
  }
  if (AName == u"empty") return {};
  if (AName == u"design") return DesignPage();
  if (AName == u"browse") return ViewPage(false);
  if (AName == u"edit") return ViewPage(true);
  if (AName == u"pies") return WithChart(TSChartKind::ckPies);
  if (AName == u"axes") return WithChart(TSChartKind::ckVertical);
  // A browse page whose window is a package instead of a query, read from a file that has a path.
  if (AName == u"package") {
    TSCommandContext c = ViewPage(false);
    c.QueryWindow = false;
    c.PackageWindow = true;
    c.FileHasPath = true;
    return c;
  }
  // Two contexts in one branch, both without the save permission. They differ in the path alone:
  // FileHasPath is true for "nosavepath" and false for "nosave".
  if (AName == u"nosave" || AName == u"nosavepath") {
    TSCommandContext c = DesignPage();
    c.Permissions.Exclude(P::peSave);
    c.FileHasPath = AName == u"nosavepath";
    return c;
  }
  if (AName == u"saved") {
    TSCommandContext c = DesignPage();
    c.FileHasPath = c.FileFavorite = true;
    return c;
  }
  if (AName == u"traced") {
    TSCommandContext c = DesignPage();
    c.TracedKinds.Include(TSDataEngineKind::dekShot);
    return c;
  }
  // The pies context with the sheet format and the chart format protected, so its rows show what
  // those two protections take away.
  if (AName == u"locked") {
    TSCommandContext c = WithChart(TSChartKind::ckPies);
    c.Protections = {TSProtectionKind::prkResponseSheetFormat, TSProtectionKind::prkChartFormat};
    return c;
  }
  // Marks the test as failed but lets it go on; an ASSERT could not be used in a function that
  // returns a value. The default context returned after it serves only to finish the row.
  ADD_FAILURE() << "unknown context " << AName.toStdString();
  return {};
}

// Checks the table file row by row. A row has five fields separated by tabs: context, command,
// enabled, checked, shown in menus. For example "edit", a command name, 1, 0, 1 expects a command
// that is enabled, unchecked and in the menus.
TEST(MainCommandTable, StatesFollowTheRulesInEveryContext) {
  QFile file(TestDataPath(QStringLiteral("shell/command_states.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int rows = 0;
  while (!file.atEnd()) {
    // Trimming also removes trailing tabs, so a row whose last field is empty comes out with four
    // fields and stops at the size check below.
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(u'\t');
    ASSERT_EQ(fields.size(), 5) << line.toStdString();
    // Adds the whole row to any failure message until the end of the pass, which tells which
    // context and command went wrong.
    SCOPED_TRACE(line.toStdString());
    const TSCommandRow* row = FindMainCommand(fields[1]);
    // Fatal because row is dereferenced right after; a misspelled command name ends the test here.
    ASSERT_NE(row, nullptr);
    const TSCommandState state = MainCommandState(*row, NamedContext(fields[0]));
    // Just "1" stands for true. Any other text in the field, not only "0", expects false.
    EXPECT_EQ(state.Enabled, fields[2] == u"1");
    EXPECT_EQ(state.Checked, fields[3] == u"1");
    EXPECT_EQ(state.ShownInMenus, fields[4] == u"1");
    ++rows;
  }
  // A file left with nothing but comments and blank lines would otherwise pass without checking
  // anything.
  EXPECT_GT(rows, 0);
}

TEST(MainCommandTable, EveryBarItemIsACommandWithItsHint) {
  for (const TSCommandBar& bar : MainMenus())
    for (const QString& item : bar.Items) {
      // The two menu items that have no row of their own: "/" is a separator and mniWindowTile
      // opens a sub-menu. The toolbars below are allowed no such exception.
      if (item == u"/" || item == u"mniWindowTile") continue;
      EXPECT_NE(FindMainCommand(item), nullptr) << bar.Name.toStdString() << " " << item.toStdString();
    }
  for (const TSCommandBar& bar : MainToolBars())
    for (const QString& item : bar.Items) EXPECT_NE(FindMainCommand(item), nullptr) << item.toStdString();
  // Names are unique.
  QSet<QString> names;
  for (const TSCommandRow& row : MainCommands()) {
    // Commands are looked up by name, here, in the menus and when a handler is installed, so a
    // second row with the same name could not be told from the first.
    EXPECT_FALSE(names.contains(row.Name)) << row.Name.toStdString();
    names.insert(row.Name);
  }
  struct Case {
    const char* Name;
    const char* Hint;
  };
  for (const Case& c : {Case{"mniFileOpen", "Apri"}, Case{"mniFiltersDelete", "Elimina filtri"},
                        Case{"mniFiltersCopy", "Copia filtri"}, Case{"mniFiltersPaste", "Incolla filtri"},
                        Case{"mniChartCopyToClipboard", "Copia su appunti"}, Case{"mniSheetShowPivotTotals", "Totali pivot"},
                        Case{"mniTraceShot", "Query"}, Case{"mniMarkMode", "Modalità evidenziazione"}}) {
    const TSCommandRow* row = FindMainCommand(QLatin1String(c.Name));
    ASSERT_NE(row, nullptr) << c.Name;
    // Decoded as UTF-8 because of the accented letter in the last hint; a Latin-1 conversion would
    // split it into two characters.
    EXPECT_EQ(MainCommandHint(*row), QString::fromUtf8(c.Hint));
  }
  // The buttons built from enumerations carry their value.
  EXPECT_EQ(FindMainCommand(QStringLiteral("mniChartPies"))->Tag, Ord(TSChartKind::ckPies));
  EXPECT_EQ(FindMainCommand(QStringLiteral("mniTraceScan"))->Tag, Ord(TSDataEngineKind::dekScan));
  EXPECT_EQ(FindMainCommand(QStringLiteral("mniShelfMode"))->Tag, Ord(TSSheetMode::smShelf));
  EXPECT_EQ(FindMainCommand(QStringLiteral("mniSheetShowRowNumbers"))->Tag, Ord(TSSheetFormatOption::sfoShowRowNumbers));
}

// Fixture with a real main window for each test. UpdateBar computes the command states and applies
// them to the actions, so a test that changes something calls it again before looking at them.
class MainWindowCommands : public testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
  }
  void TearDown() override {
    // The window is destroyed first and the queued deletions are flushed after it, so that those
    // its destruction adds are carried out too and none is left for the next test.
    Form.reset();
    FlushDeletes();
  }
  // The state as the rules give it, apart from what the action shows. A name not in the collection
  // gives a default state and no error, so a misspelled one can pass unnoticed where false is
  // expected.
  TSCommandState State(const char* AName) const { return Form->CommandStates().value(QLatin1String(AName)); }
  // Chooses a command as a click would, whatever state the last update gave it.
  void Choose(const char* AName) {
    QAction* action = Form->Command(QLatin1String(AName));
    // trigger() does nothing on a disabled QAction. On a checkable one it also flips the check
    // mark, as a click would.
    action->setEnabled(true);
    action->trigger();
  }

  TSScriptedMessageUI Ui;
  QStringList Log;
  std::unique_ptr<TfrmTestPellam> Form;
};

TEST_F(MainWindowCommands, TheWindowHasTheMenusAndTheEightBars) {
  QStringList menus;
  for (QAction* action : Form->menuBar()->actions()) menus << action->menu()->objectName();
  EXPECT_EQ(menus, MainMenuBarItems());
  struct Case {
    const char* Name;
    const char* Caption;
    bool Visible;
  };
  // Listed in the order of ToolBars(), since the loop below compares the two by index. The size is
  // asserted before the loop for the same reason.
  const Case cases[] = {{"barStandard", "Standard", true},       {"barQuery", "Query", true},
                        {"barSheet", "Foglio", true},            {"barChart", "Grafico", false},
                        {"barSheetFormat", "Formato foglio", false}, {"barChartFormat", "Formato grafico", false},
                        {"barTools", "Strumenti", true},         {"barWindow", "Finestra", true}};
  ASSERT_EQ(Form->ToolBars().size(), 8);
  // isVisible() is false for a child of a window that is not shown, so without this even the bars
  // expected to be visible would fail.
  Form->show();
  for (int i = 0; i < 8; ++i) {
    QToolBar* bar = Form->ToolBars()[i];
    EXPECT_EQ(bar->objectName(), QLatin1String(cases[i].Name));
    EXPECT_EQ(bar->windowTitle(), QLatin1String(cases[i].Caption));
    EXPECT_EQ(bar->isVisible(), cases[i].Visible) << cases[i].Name;
  }
  // The File menu in the table's order, with its separators.
  QStringList file;
  for (QAction* action : Form->Command(QStringLiteral("mniFile"))->menu()->actions())
    file << (action->isSeparator() ? QStringLiteral("/") : action->menu() ? action->menu()->objectName() : action->objectName());
  EXPECT_EQ(file, MainMenus()[0].Items);
  EXPECT_EQ(Form->Command(QStringLiteral("mniPrintoutPrint"))->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F12));
  EXPECT_TRUE(Form->Command(QStringLiteral("mniPlaySounds"))->isCheckable());
  EXPECT_FALSE(Form->Command(QStringLiteral("mniExport"))->isCheckable());
}

// Finestra's arrangement item opens a sub-menu, so its caption has no ellipsis; its two
// tilings show windows one above the other and side by side, not pictures of other things.
TEST_F(MainWindowCommands, TheWindowArrangementMenuAndItsPictures) {
  QMenu* window = Form->Command(QStringLiteral("mniWindow"))->menu();
  ASSERT_NE(window, nullptr);
  QAction* tile = nullptr;
  for (QAction* action : window->actions())
    if (action->menu() && action->menu()->objectName() == u"mniWindowTile") tile = action;
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->text(), QStringLiteral("&Disponi"));
  const struct {
    const char* Command;
    const char* Picture;
  } cases[] = {{"mniWindowTileHorizontal", "tile-horizontal"}, {"mniWindowTileVertical", "tile-vertical"}};
  for (const auto& c : cases) {
    const QIcon icon = Form->Command(QLatin1String(c.Command))->icon();
    // Both pictures are drawn at 16 by 16 and converted to the same format, because images that
    // differ in format do not compare equal even when they look the same.
    const QImage expected = BarPicture(QString::fromLatin1(c.Picture)).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // Two null images are equal, so a picture that could not be loaded on either side would pass
    // the comparison below.
    ASSERT_FALSE(expected.isNull()) << c.Picture;
    EXPECT_EQ(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32), expected) << c.Command;
  }
}

TEST_F(MainWindowCommands, WithoutDocumentsOnlyTheProgramsCommandsAreEnabled) {
  Form->UpdateBar();
  for (const char* name : {"mniFavorites", "mniFileOpen", "mniPreferences", "mniConnections", "mniAbout"})
    EXPECT_TRUE(Form->Command(QLatin1String(name))->isEnabled()) << name;
  for (const char* name : {"mniExplorer", "mniFileSave", "mniDesignPage", "mniSheetNew", "mniChartNew",
                           "mniPrintoutPrint", "mniExport", "mniWindowCascade", "mniShowGuide"})
    EXPECT_FALSE(Form->Command(QLatin1String(name))->isEnabled()) << name;
  // Hidden from the menus while on no toolbar; the toolbar keeps an item shown.
  EXPECT_FALSE(Form->Command(QStringLiteral("mniReversePackage"))->isVisible());
  EXPECT_FALSE(Form->Command(QStringLiteral("mniChartEditor"))->isVisible());
  EXPECT_FALSE(State("mniIntervalKinds").ShownInMenus);
  EXPECT_TRUE(Form->Command(QStringLiteral("mniIntervalKinds"))->isVisible());
  // A data warehouse in the repository enables the explorer.
  Form->TestRepository().AddDatawarehouse();
  // Adding the warehouse does not by itself touch the actions here; this second update is what the
  // test relies on to turn the explorer, found disabled above, into an enabled command.
  Form->UpdateBar();
  EXPECT_TRUE(Form->Command(QStringLiteral("mniExplorer"))->isEnabled());
}

TEST_F(MainWindowCommands, ADocumentWindowEnablesItsFileAndWindowCommands) {
  auto* window = new TfrmTestCustom(std::make_unique<TSTestDocument>(QStringLiteral("A")));
  ASSERT_TRUE(window->Open());
  Form->ShowCustomForm(window, false, {}, Qt::WindowNoState);
  Form->show();
  // Made the active window before the update, so that the context and the states below are those
  // of this document.
  Form->mdiArea->setActiveSubWindow(window);
  Form->UpdateBar();
  const TSCommandContext context = Form->CommandContext();
  EXPECT_TRUE(context.W && context.F);
  EXPECT_FALSE(context.DW);
  EXPECT_TRUE(context.QueryWindow);
  EXPECT_TRUE(State("mniFileSave").Enabled);
  EXPECT_TRUE(State("mniWindowCascade").Enabled);
  // Its frame has no pages: no page, print or query commands.
  EXPECT_FALSE(State("mniViewPage").Enabled);
  EXPECT_FALSE(State("mniPrintoutPrint").Enabled);
  EXPECT_FALSE(State("mniTrace").Enabled);
  EXPECT_EQ(Form->Command(QStringLiteral("mniFileClose"))->isEnabled(), true);
}

TEST_F(MainWindowCommands, ACommandReachesTheWorkInstalledForItOr9950) {
  // What the handler received. The Tag of -1 and the empty name stand for a handler that was not
  // called.
  struct Seen {
    QString Name;
    int Tag = -1;
    bool Checked = false;
  } seen;
  // Keeps a reference to seen, a local of this test. Both handlers are removed further down,
  // before seen goes out of scope.
  const TSMainCommandHandler record = [&](const TSCommandRow& ARow, bool AChecked) {
    seen = {ARow.Name, ARow.Tag, AChecked};
  };
  SetMainCommandHandler(QStringLiteral("mniTraceScan"), record);
  SetMainCommandHandler(QStringLiteral("mniExport"), record);
  Form->UpdateBar();
  Choose("mniTraceScan");
  EXPECT_EQ(seen.Name, u"mniTraceScan");
  EXPECT_EQ(seen.Tag, Ord(TSDataEngineKind::dekScan));
  // mniTraceScan is checkable and was unticked, so the click passes true. mniExport is not
  // checkable and passes false, which also shows that the record was written anew.
  EXPECT_TRUE(seen.Checked);
  Choose("mniExport");
  EXPECT_EQ(seen.Name, u"mniExport");
  EXPECT_FALSE(seen.Checked);
  SetMainCommandHandler(QStringLiteral("mniTraceScan"), nullptr);
  SetMainCommandHandler(QStringLiteral("mniExport"), nullptr);
  // Nothing installed: the window is not in this build.
  seen = {};
  Choose("mniExport");
  EXPECT_TRUE(seen.Name.isEmpty());
  // The message carries the caption of the command that was chosen, here the one of mniExport.
  EXPECT_EQ(Ui.DialogTexts(), QStringList{GetEventMessage(9950, {QStringLiteral("Esporta")})});
}

// The request log's menu item only tells that requests arrived: choosing it does nothing,
// and says nothing either.
TEST_F(MainWindowCommands, TheRequestLogItemHasNoWork) {
  Choose("mniTLDriverLog");
  EXPECT_EQ(Ui.DialogTexts(), QStringList());
}

TEST_F(MainWindowCommands, TheHelpCommandOpensTheHelpFileOfTheProgramFolder) {
  EXPECT_EQ(HelpFilePath(), QDir(Product().AppPath).filePath(Product().ProductCode + QStringLiteral(".html")));
  // A program folder without its help says so in the program's words: no folder, no file
  // name, no code name of the product.
  QTemporaryDir folder;
  // Points the program at an empty folder and keeps the real path, which the last line of the test
  // puts back, because Product() is shared with the other tests.
  const QString saved = std::exchange(Product().AppPath, folder.path());
  Form->UpdateBar();
  Choose("mniHelpIndex");
  DrainDeferredMessages();
  EXPECT_EQ(Ui.DialogTexts(), QStringList{GetEventMessage(9924)});
  for (const QString& text : Ui.DialogTexts()) {
    EXPECT_FALSE(text.contains(folder.path())) << text.toStdString();
    EXPECT_FALSE(text.contains(Product().ProductCode)) << text.toStdString();
  }
  // With its help page the command opens it and says nothing.
  struct TSHelpOpener : TSShellOpener {
    // Atomic, and set after Url is written, so that OpenUrl may run on another thread: whoever
    // reads true here also sees the complete address.
    std::atomic<bool> Opened = false;
    QUrl Url;
    void OpenUrl(const QUrl& AUrl) override {
      Url = AUrl;
      Opened = true;
    }
  } opener;
  SetShellOpener(&opener);
  // The opener is a local object, so it must be unset on each way out, a failed ASSERT included.
  // Declared after it, the guard runs before the opener is destroyed.
  const auto noOpener = qScopeGuard([] { SetShellOpener(nullptr); });
  // Drops message 9924 from the first half, so that the list can be expected empty after the
  // second choice.
  Ui.Dialogs.clear();
  // HelpFilePath() follows AppPath, so the page is created in the temporary folder and not in the
  // real program folder.
  QFile page(HelpFilePath());
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html></html>");
  page.close();
  Choose("mniHelpIndex");
  DrainDeferredMessages();
  EXPECT_TRUE(Ui.DialogTexts().isEmpty()) << Ui.DialogTexts().join(u'\n').toStdString();
  // Lets events run for up to 5000 ms until the flag is set, as the opening need not be finished
  // when the command returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Opened.load(); }, 5000));
  if (opener.Opened) {
    EXPECT_EQ(opener.Url, QUrl::fromLocalFile(HelpFilePath()));
  }
  Product().AppPath = saved;
}

TEST_F(MainWindowCommands, TheSoundsCommandSetsThePreference) {
  // Sets a known start, since the default of the preference is not the point here. The test then
  // goes from off to on and back to off.
  Form->UserPrefs().GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoPlaySounds);
  Form->UpdateBar();
  QAction* sounds = Form->Command(QStringLiteral("mniPlaySounds"));
  EXPECT_FALSE(sounds->isChecked());
  Choose("mniPlaySounds");
  EXPECT_TRUE(Form->UserPrefs().GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoPlaySounds));
  // The preference changes with the command itself; the update then makes the check mark follow
  // the preference.
  Form->UpdateBar();
  EXPECT_TRUE(sounds->isChecked());
  Choose("mniPlaySounds");
  EXPECT_FALSE(Form->UserPrefs().GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoPlaySounds));
}


TEST_F(MainWindowCommands, ThePiesPickerOpensOnTheCurrentSizeAndAppliesAPick) {
  QSize applied;
  int runs = 0;
  // Asks for the chosen size at the moment the command runs and counts the runs, so the test can
  // tell no pick from one pick.
  SetMainCommandHandler(QStringLiteral("mniChartPiesPaging"), [&](const TSCommandRow&, bool) {
    applied = ChosenPiesPageSize();
    ++runs;
  });
  // Stands in for a chart with pages of 2 columns by 3 rows. The picker counts from 0, so it must
  // open with column 1 and row 2 selected.
  SetCommandContextFiller([](TSCustomFrame*, TSCommandContext& AContext) { AContext.PiesPageSize = QSize(2, 3); });
  TSTableSizeFrame& picker = *Form->frameChartPiesPageSize;
  EXPECT_EQ(Form->Command(QStringLiteral("mniChartPiesPaging"))->menu(), Form->pmChartPiesPageSize);
  EXPECT_EQ(picker.ColCount(), 5);
  EXPECT_EQ(picker.RowCount(), 4);
  Form->PiesPageSizePopup();
  EXPECT_EQ(picker.SelectedCol(), 1);
  EXPECT_EQ(picker.SelectedRow(), 2);
  // Closed without a pick: nothing happens.
  Form->PiesPageSizeCloseUp();
  EXPECT_EQ(runs, 0);
  // The cell in column 3, row 2.
  picker.grTableSize->Col = 2;
  picker.grTableSize->Row = 1;
  picker.grTableSizeSelectCell();
  // Closing the popup alone ran nothing above; with this click before it, closing runs the command
  // once.
  picker.grTableSizeClick();
  Form->PiesPageSizeCloseUp();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(applied, QSize(3, 2));
  // The filler and the handler are installed outside the window and would outlive it: the filler
  // would give later tests a page size, and the handler would write to locals that are gone.
  SetCommandContextFiller(nullptr);
  SetMainCommandHandler(QStringLiteral("mniChartPiesPaging"), nullptr);
}

}  // namespace
