// The application routines: scripts typed by the user, sounds, file and folder dialogs, the
// launchers of dialogs that other libraries bring, single-instance windows and the
// page-start check of paginations.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "data/dataengine.h"
#include "foundation/formatsettings.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/printoutabort.h"
#include "query/kernel.h"
#include "formats/userprefs.h"
#include "repository/filter.h"
#include "repository/script.h"
#include "scripting/scriptobjects.h"
#include "scripting/scripter.h"
#include "shell/customform.h"
#include "shell/eventsound.h"
#include "shell/filedialogs.h"
#include "shell/formlaunchers.h"
#include "shell/legacyfilesfilter.h"
#include "shell/printoutabortui.h"
#include "shell/scriptrun.h"
#include "shell/singleforms.h"
#include "support/scriptedui.h"
#include "support/windowsystem.h"

namespace {

using ulmaro::test::QueueWindowSystemClose;
using ulmaro::test::TSScriptedMessageUI;

// Fixture for the script routines. Scripting is installed for each test and removed after it.
// Messages is a member, so it is there before SetUp and still there after TearDown, and the tests
// read from it how many dialogs were shown and with which text.
class ScriptRoutines : public ::testing::Test {
 protected:
  void SetUp() override { InstallScripting(); }
  void TearDown() override { UninstallScripting(); }
  TSScriptedMessageUI Messages;
};

// One script and one stack serve the first two runs, so whatever a run left behind in them would
// show in the checks that follow.
TEST_F(ScriptRoutines, OnlyATextThatBeginsWithAnEqualSignRuns) {
  TSScript script;
  script.SetSourceCode(QStringLiteral("=1+1"));
  TSScriptStack stack;
  // Starts with a text on purpose: the empty result checked below then proves that the routine
  // clears it, not merely that nothing was written.
  QString result = QStringLiteral("old");
  // A plain value: nothing runs, the script keeps its source, the result is empty.
  EXPECT_TRUE(RunScript(&script, &stack, nullptr, {}, QStringLiteral("Vendite"), result, true));
  EXPECT_TRUE(result.isEmpty());
  EXPECT_EQ(script.GetSourceCode(), QStringLiteral("=1+1"));
  // A script runs with the text in place of the script's source, which comes back after.
  EXPECT_TRUE(RunScript(&script, &stack, nullptr, {}, QStringLiteral("='Ven' + 'dite'"), result, true));
  EXPECT_EQ(result, QStringLiteral("Vendite"));
  EXPECT_EQ(script.GetSourceCode(), QStringLiteral("=1+1"));
  // The check mode is read through a free function, not from the script, so a run has to leave it
  // off for whoever comes next. The test of the failed run checks the same after an error.
  EXPECT_FALSE(ScriptCheckMode());
  // The typed text stood in for the script's source only during the run, so the caller's stack
  // must not keep a cached script from it.
  EXPECT_EQ(stack.CachedScripts.Count(), 0);
  // Without a script or a stack of the caller's, the routine makes its own.
  EXPECT_TRUE(RunScript(nullptr, nullptr, nullptr, {}, QStringLiteral("=2*3"), result, false));
  EXPECT_EQ(result, QStringLiteral("6"));
  // An absent text is an empty script: nothing to give.
  EXPECT_FALSE(RunScript(nullptr, nullptr, nullptr, {}, std::nullopt, result, true));
  // The last run asked for messages and still returned false without one: a false result does not
  // mean that the user has been told something.
  EXPECT_TRUE(Messages.Dialogs.isEmpty());
}

// The last argument decides whether the error is shown. The same unknown name runs twice, first
// silently and then with messages, so exactly one dialog at the end shows that the first run added
// none.
TEST_F(ScriptRoutines, AFailedRunShowsTheScriptersErrorOnlyWhenAsked) {
  QString result;
  EXPECT_FALSE(RunScript(nullptr, nullptr, nullptr, {}, QStringLiteral("=Pippo + 1"), result, false));
  EXPECT_TRUE(Messages.Dialogs.isEmpty());
  EXPECT_FALSE(RunScript(nullptr, nullptr, nullptr, {}, QStringLiteral("=Pippo + 1"), result, true));
  ASSERT_EQ(Messages.Dialogs.size(), 1);
  EXPECT_EQ(Messages.Dialogs[0].Text, GetEventMessage(9221, {QStringLiteral("Pippo")}));
  EXPECT_TRUE(result.isEmpty());
  EXPECT_FALSE(ScriptCheckMode());
}

// The same source fails and then passes, the only difference being the list of objects handed
// over, so the change of outcome comes from that list.
TEST_F(ScriptRoutines, ObjectsPassedWithoutACaptionObjectCountAsBoundForTheRun) {
  TSScriptObject* theme = MainScripter()->ScriptObject(u"Theme");
  ASSERT_NE(theme, nullptr);
  const std::array<TSCustomScriptObject*, 1> objects{theme};
  QString result;
  // Unbound and not passed: the context error.
  EXPECT_FALSE(RunScript(nullptr, nullptr, nullptr, {}, QStringLiteral("=Theme.Description"), result, true));
  ASSERT_EQ(Messages.Dialogs.size(), 1);
  EXPECT_EQ(Messages.Dialogs[0].Text, GetEventMessage(9224, {QStringLiteral("Theme")}));
  // Passed: the check goes through, and the object's flag is as before afterwards.
  EXPECT_TRUE(RunScript(nullptr, nullptr, nullptr, objects, QStringLiteral("=Theme.Description"), result, true));
  // Still the one dialog of the first run: the second added none.
  EXPECT_EQ(Messages.Dialogs.size(), 1);
  // The object belongs to the main scripter and outlives the run, so a flag left set would carry
  // over into later runs.
  EXPECT_FALSE(theme->SkipNotifyContextError);
}

// The control is both the source of the text and the place where an error is marked. The dialog
// count runs through the whole test: 1 after the empty text, unchanged by the two good texts, 2
// after the unknown name.
TEST_F(ScriptRoutines, CheckingAControlsText) {
  QLineEdit edit;
  // Empty: 9210, and nothing runs.
  EXPECT_FALSE(CheckScriptText(nullptr, nullptr, nullptr, {}, &edit));
  ASSERT_EQ(Messages.Dialogs.size(), 1);
  EXPECT_EQ(Messages.Dialogs[0].Text, GetEventMessage(9210));
  // A plain text and a good script pass.
  edit.setText(QStringLiteral("Vendite"));
  EXPECT_TRUE(CheckScriptText(nullptr, nullptr, nullptr, {}, &edit));
  edit.setText(QStringLiteral("=UpperCase('a')"));
  EXPECT_TRUE(CheckScriptText(nullptr, nullptr, nullptr, {}, &edit));
  // A failing name is shown and selected in the control.
  edit.setText(QStringLiteral("='Totale ' + Pippo"));
  EXPECT_FALSE(CheckScriptText(nullptr, nullptr, nullptr, {}, &edit));
  EXPECT_EQ(Messages.Dialogs.size(), 2);
  // The selection covers just the failing name, not the whole script: in ='Totale ' + Pippo it
  // starts at index 13, counting the equal sign as 0, and is 5 characters long.
  EXPECT_EQ(edit.selectedText(), QStringLiteral("Pippo"));
  // The memo is checked apart because QPlainTextEdit shares no text interface with QLineEdit: its
  // selection is read through the text cursor.
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("=Pluto"));
  EXPECT_FALSE(CheckScriptText(nullptr, nullptr, nullptr, {}, &memo));
  EXPECT_EQ(memo.textCursor().selectedText(), QStringLiteral("Pluto"));
}

// ---- sounds

// The open dialog's entries of the previous version's files follow the product's word order.
TEST(LegacyFilesFilter, ListsBothLegacyKindsInTheProductsLanguage) {
  // Each expected text is a chain of caption and pattern pairs divided by bars: both kinds
  // together, then queries, then packages. The patterns are the same in both languages; only the
  // captions change.
  const struct {
    int LocaleID;
    const char16_t* Expected;
  } cases[] = {
      {LocaleItalian,
       u"File Pellam 3.x (*.zqf;*.zqp)|*.zqf;*.zqp|File query Pellam 3.x (*.zqf)|*.zqf"
       u"|File package Pellam 3.x (*.zqp)|*.zqp"},
      {LocaleEnglishUK,
       u"Pellam 3.x File (*.zqf;*.zqp)|*.zqf;*.zqp|Pellam 3.x Query File (*.zqf)|*.zqf"
       u"|Pellam 3.x Package File (*.zqp)|*.zqp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LocaleID);
    TSProduct product;
    product.SetLocaleID(c.LocaleID);
    InstallProduct(&product);
    const QString filter = GetLegacyFilesFilter();
    // The product is local to this turn of the loop, so it is uninstalled before it goes out of
    // scope. The filter is already held in a string of its own.
    InstallProduct(nullptr);
    EXPECT_EQ(filter, QString::fromUtf16(c.Expected));
  }
}

TEST(EventSound, PlaysOnlyWhileTheUserWantsSounds) {
  TSUserPrefs prefs;
  InstallUserPrefs(&prefs);
  QStringList played;
  // This player records names in a local list by reference, so it must be replaced before the test
  // ends, which the call with nullptr below does.
  SetEventSoundPlayer([&](const QString& AName) { played << AName; });
  prefs.GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoPlaySounds);
  PlayEventSound(QStringLiteral("EXECUTE"));
  EXPECT_TRUE(played.isEmpty());
  prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoPlaySounds);
  PlayEventSound(QStringLiteral("DRILL"));
  EXPECT_EQ(played, QStringList{QStringLiteral("DRILL")});
  // The desktop's sound service without a sound device, and a name with no sound: silence.
  SetEventSoundPlayer(nullptr);
  // Nothing is compared for these two calls: the test asks only that they return without trouble.
  PlayEventSound(QStringLiteral("SHEET"));
  PlayEventSound(QStringLiteral("NESSUNO"));
  // The preferences are a local object, so the installed pointer is withdrawn before they are
  // destroyed.
  InstallUserPrefs(nullptr);
}

// ---- file and folder dialogs

class FileDialogs : public ::testing::Test {
 protected:
  // Both handlers take the place of the real dialogs: they note what the routine proposes, then
  // answer from Chosen. An empty Chosen acts as Cancel and leaves the caller's names untouched;
  // any other value acts as OK with that path.
  void SetUp() override {
    SetOpenDialogHandler([this](QStringList& AFileNames, const QString& AInitialDir, const QString&, const QString&) {
      // value(0) gives an empty string for an empty list, so a call without a proposed file does
      // not read past its end.
      Proposed = AFileNames.value(0);
      InitialDir = AInitialDir;
      if (Chosen.isEmpty()) return false;
      AFileNames = {Chosen};
      return true;
    });
    SetSaveDialogHandler([this](QString& AFileName, const QString& AInitialDir, const QString& AExtension,
                                const QString&) {
      Proposed = AFileName;
      InitialDir = AInitialDir;
      Extension = AExtension;
      if (Chosen.isEmpty()) return false;
      AFileName = Chosen;
      return true;
    });
  }
  // The handlers hold a pointer to this fixture, so they must go before it does. The folder
  // handler is cleared here too because a test sets its own, with references to its local
  // variables.
  void TearDown() override {
    SetOpenDialogHandler(nullptr);
    SetSaveDialogHandler(nullptr);
    SetFolderDialogHandler(nullptr);
  }
  // Chosen is set by the tests as the dialog's answer; the other three are what the handlers
  // received.
  QString Proposed, InitialDir, Extension, Chosen;
};

// The second case shows that folders are compared after resolving the dots:
// /dati/modelli/../modelli is /dati/modelli, so only b.sgst is proposed. A name without a folder
// stays as it is, and the dialog starts in the given folder in every case.
TEST_F(FileDialogs, OpenProposesTheFileNameInItsFolderAndTheWholePathElsewhere) {
  struct TSCase {
    QString Path;
    QString Proposed;
  };
  const QString folder = QStringLiteral("/dati/modelli");
  for (const TSCase& c : {TSCase{QStringLiteral("/dati/modelli/a.sgst"), QStringLiteral("a.sgst")},
                          TSCase{QStringLiteral("/dati/modelli/../modelli/b.sgst"), QStringLiteral("b.sgst")},
                          TSCase{QStringLiteral("/altrove/a.sgst"), QStringLiteral("/altrove/a.sgst")},
                          TSCase{QStringLiteral("solo.sgst"), QStringLiteral("solo.sgst")},
                          TSCase{QString(), QString()}}) {
    QString path = c.Path;
    Chosen.clear();
    EXPECT_FALSE(ExecuteOpenDialog(path, QStringLiteral("sgst"), QString(), folder)) << c.Path.toStdString();
    EXPECT_EQ(Proposed, c.Proposed) << c.Path.toStdString();
    EXPECT_EQ(InitialDir, folder);
    EXPECT_EQ(path, c.Path) << "a cancelled dialog leaves the path";
  }
  QString path = QStringLiteral("/altrove/a.sgst");
  Chosen = QStringLiteral("/dati/modelli/c.sgst");
  EXPECT_TRUE(ExecuteOpenDialog(path, QStringLiteral("sgst"), QString(), folder, true));
  EXPECT_EQ(path, Chosen);
}

// Unlike the open dialog, which starts in the given folder even for a path elsewhere, the save
// dialog prefers the path's own: /dati/stili wins over /modelli. The bare rosso.sgst has no
// folder, so /modelli is used.
TEST_F(FileDialogs, SaveProposesTheFileNameInThePathsFolderElseTheGivenOne) {
  QString path = QStringLiteral("/dati/stili/rosso.sgst");
  Chosen.clear();
  EXPECT_FALSE(ExecuteSaveDialog(path, QStringLiteral("sgst"), QString(), QStringLiteral("/modelli")));
  EXPECT_EQ(Proposed, QStringLiteral("rosso.sgst"));
  EXPECT_EQ(InitialDir, QStringLiteral("/dati/stili"));
  EXPECT_EQ(Extension, QStringLiteral("sgst"));
  path = QStringLiteral("rosso.sgst");
  Chosen = QStringLiteral("/modelli/verde.sgst");
  EXPECT_TRUE(ExecuteSaveDialog(path, QStringLiteral("sgst"), QString(), QStringLiteral("/modelli")));
  EXPECT_EQ(InitialDir, QStringLiteral("/modelli"));
  EXPECT_EQ(path, Chosen);
}

TEST_F(FileDialogs, FolderDialogReplacesTheFolderOnlyOnOK) {
  QString caption;
  // While this is empty the handler acts as Cancel, so the first call must leave /dati in place.
  QString answer;
  SetFolderDialogHandler([&](QString& AFolder, const QString& ACaption) {
    caption = ACaption;
    if (answer.isEmpty()) return false;
    AFolder = answer;
    return true;
  });
  QString folder = QStringLiteral("/dati");
  EXPECT_FALSE(BrowseForFolder(folder));
  EXPECT_EQ(folder, QStringLiteral("/dati"));
  // The call gave no caption, so this is the routine's default text.
  EXPECT_EQ(caption, QStringLiteral("Selezionare una cartella:"));
  answer = QStringLiteral("/dati/export");
  EXPECT_TRUE(BrowseForFolder(folder));
  EXPECT_EQ(folder, answer);
}

// ---- launchers

class TSRecordingFilterForms : public TSFilterFormLauncher {
 public:
  // The 1 returned here comes back through OpenFilterForm, which lets the test tell an opened
  // dialog from a cancelled one.
  int OpenScalarFilter(TSCustomFormFile* AFile, TSFilter& AFilter, TSRequest* ARequest) override {
    Log << QStringLiteral("scalar");
    Q_UNUSED(AFile);
    Q_UNUSED(AFilter);
    Q_UNUSED(ARequest);
    return 1;
  }
  int OpenListFilter(TSCustomFormFile* AFile, TSFilter& AFilter, TSDataEngine& AEngine) override {
    Q_UNUSED(AFilter);
    Q_UNUSED(AEngine);
    Log << (AFile ? QStringLiteral("list") : QStringLiteral("small list"));
    return 1;
  }
  QStringList Log;
};

// No launcher is set here, so the test relies on the others withdrawing theirs when they end. Each
// routine returns Cancel and shows 9950 with the name of its own window, in the order of the
// calls.
TEST(FormLaunchers, WithoutTheirLibraryTheRoutinesSayTheWindowIsNotThere) {
  TSScriptedMessageUI messages;
  TSFilter filter;
  TSDataEngine engine;
  QLineEdit edit(QStringLiteral("=1"));
  EXPECT_EQ(OpenFilterForm(nullptr, nullptr, filter), ModalResultCancel);
  EXPECT_EQ(OpenListFilterForm(nullptr, filter, engine), ModalResultCancel);
  EXPECT_EQ(OpenScriptEditorForm(nullptr, nullptr, nullptr, {}, &edit), ModalResultCancel);
  EXPECT_EQ(messages.DialogTexts(),
            (QStringList{GetEventMessage(9950, {QStringLiteral("Filtro")}),
                         GetEventMessage(9950, {QStringLiteral("Filtro su elenco")}),
                         GetEventMessage(9950, {QStringLiteral("Impostazione script")})}));
  EXPECT_EQ(edit.text(), QStringLiteral("=1"));
}

TEST(FormLaunchers, FilterDialogsFollowTheValuesMemberList) {
  TSRecordingFilterForms forms;
  SetFilterFormLauncher(&forms);
  TSFilter filter;
  TSKernel kernel;
  // Without a value there is no member list to ask for: the scalar dialog, and no scan.
  EXPECT_EQ(OpenFilterForm(nullptr, nullptr, filter), 1);
  EXPECT_EQ(OpenScanForm(kernel, filter), 0);
  // A single entry: the scan request returned 0 without opening a dialog of its own.
  EXPECT_EQ(forms.Log, QStringList{QStringLiteral("scalar")});
  // The launcher is a local object, so its pointer is withdrawn before it is destroyed.
  SetFilterFormLauncher(nullptr);
}

TEST(FormLaunchers, TheScriptEditorWritesBackOnlyOnOK) {
  QLineEdit edit(QStringLiteral("=Sheet.Title"));
  // The launcher captures this by reference, so changing it between the calls changes the editor's
  // answer: 2 stands for a refusal, 1 for OK.
  int answer = 2;
  QString seen;
  SetScriptEditorLauncher([&](TSScript*, TSScriptStack*, TSCaptionObject*, TSScriptObjects, QString& ASource) {
    seen = ASource;
    // The source is changed whatever the answer, so the unchanged control after the first call
    // proves that the routine works on a copy and writes it back only on 1.
    ASource = QStringLiteral("=UpperCase(Sheet.Title)");
    return answer;
  });
  EXPECT_EQ(OpenScriptEditorForm(nullptr, nullptr, nullptr, {}, &edit), 2);
  EXPECT_EQ(seen, QStringLiteral("=Sheet.Title"));
  EXPECT_EQ(edit.text(), QStringLiteral("=Sheet.Title"));
  answer = 1;
  EXPECT_EQ(OpenScriptEditorForm(nullptr, nullptr, nullptr, {}, &edit), 1);
  EXPECT_EQ(edit.text(), QStringLiteral("=UpperCase(Sheet.Title)"));
  SetScriptEditorLauncher(nullptr);
}

// ---- single-instance windows

TEST(SingleForms, MadeOnceKeptAndFreedWithTheMainWindow) {
  // A QPointer becomes null by itself when its widget is deleted. That is how the routine can
  // tell, after the delete below, that a new window is needed.
  QPointer<QWidget> explorer;
  QWidget* first = CreateFormIfNil(explorer);
  EXPECT_EQ(CreateFormIfNil(explorer), first);
  delete first;
  QWidget* second = CreateFormIfNil(explorer);
  // Not compared with the first window: the allocator may give the new one the same address.
  ASSERT_NE(second, nullptr);
  FreeSingleForms();
  EXPECT_TRUE(explorer.isNull());
}

// ---- page-start check

TEST(PrintoutAbort, EscCountsOnlyWhenItArrivesDuringACheck) {
  TSGuiPrintoutAbortUI check;
  QLineEdit target;
  int escapesSeen = 0;
  struct TSEscapeCounter : QObject {
    int& Count;
    explicit TSEscapeCounter(int& ACount) : Count(ACount) {}
    bool eventFilter(QObject*, QEvent* AEvent) override {
      if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape) ++Count;
      // Returning false lets the event go on to the line edit, so the counter only watches.
      return false;
    }
  } counter(escapesSeen);
  target.installEventFilter(&counter);
  // Before any check: the window gets its Esc, the check does not.
  QKeyEvent before(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers at once and leaves the event to the caller, so it can live on the stack.
  // postEvent, used below, takes ownership and needs one made with new, which then waits in the
  // queue.
  QApplication::sendEvent(&target, &before);
  EXPECT_EQ(escapesSeen, 1);
  EXPECT_FALSE(check.EscapePressed());
  // Waiting when the check handles the events: the check takes it, the window does not.
  QApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  check.ProcessPendingEvents();
  EXPECT_EQ(escapesSeen, 1);
  // Reading the answer also clears it: the first call gives true, the next false. A caller that
  // needs it twice has to keep it.
  EXPECT_TRUE(check.EscapePressed());
  EXPECT_FALSE(check.EscapePressed()) << "the check forgets it";
  // Other keys reach no window while a pagination runs: they are not for it.
  QApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
  check.ProcessPendingEvents();
  EXPECT_FALSE(check.EscapePressed());
  // The event carries the text a, which the line edit would have inserted, so an empty text shows
  // that the key did not get there.
  EXPECT_EQ(target.text(), QString());
}

// During a pagination the window system's close and the timers wait: the window closes and
// the timer fires once the pagination is over, not at its page starts.
TEST(PrintoutAbort, ACloseAndTheTimersWaitForThePaginationsEnd) {
  TSGuiPrintoutAbortUI check;
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  bool fired = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
  check.PaginationBegun();
  // A timer of 0 is due at the next turn of the event loop, so without the pagination begun above,
  // handling events even once could fire it.
  timer.start(0);
  QueueWindowSystemClose(&window);
  // Three page starts, each handling the pending events, give both the close and the timer several
  // chances to slip through.
  for (int page = 0; page < 3; ++page) check.ProcessPendingEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(fired);
  check.PaginationEnded();
  // Both must still happen: they are put off, not lost. The wait runs the event loop and ends as
  // soon as both are seen, with 30 seconds as the limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible() && fired; }, 30000));
}

}  // namespace
