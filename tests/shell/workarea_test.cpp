// Work areas and copies of documents on real document files: saving the open windows as a
// work area and reopening them where they were, documents without a file kept as images,
// and duplicating a window from the menu and from the strip's add button.
#include <QDir>
#include <QMdiArea>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <limits>

#include <gtest/gtest.h>

#include "data/dataengine.h"
#include "formats/userprefs.h"
#include "formats/workareafile.h"
#include "foundation/messages.h"
#include "gui/chrometabs.h"
#include "gui/guihelpers.h"
#include "query/queryfile.h"
#include "shell/legacyfilesfilter.h"
#include "notedocument.h"
#include "support/filesizelimit.h"
#include "support/nodacoverride.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class WorkArea : public testing::Test {
 protected:
  void SetUp() override {
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSNoteFile>(); });
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Form->UserPrefs().PellamPrefs.Options.Exclude(TSPellamPrefsOption::epoShowCustomFormMaximized);
    // A normal window of a known size, whatever place a first start gives it.
    Form->show();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    SetSaveDialogHandler([this](QString& AFileName, const QString& AInitialDir, const QString& AExtension,
                                const QString&) {
      Proposed << AFileName;
      InitialDirs << AInitialDir;
      Extensions << AExtension;
      if (Chosen.isEmpty()) return false;
      AFileName = Chosen.takeFirst();
      return true;
    });
  }
  void TearDown() override {
    SetSaveDialogHandler(nullptr);
    SetAnswerToAllMode(0);
    Form.reset();
    FlushDeletes();
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSQueryFile>(); });
  }
  // A note file written to the folder and opened in a window.
  TfrmNoteWindow* OpenNote(const QString& AName, const QString& ANote) {
    const QString path = Dir.filePath(AName);
    TSNoteFile author;
    author.Note = ANote;
    EXPECT_TRUE(author.SaveToFile(path));
    author.UnlockFile();
    EXPECT_TRUE(Form->OpenCustomFile(path, false, false));
    return static_cast<TfrmNoteWindow*>(FindCustomFormByPath(path));
  }
  // A note that no file holds yet, in a window.
  TfrmNoteWindow* NewNote(const QString& ANote) {
    auto file = std::make_unique<TSNoteFile>();
    file->Note = ANote;
    TfrmCustom* window = Form->CreateCustomFormForFile(std::move(file), TSPageMode::pmDesign);
    EXPECT_NE(window, nullptr);
    if (window) Form->ShowCustomForm(window, false, {}, Qt::WindowNoState);
    return static_cast<TfrmNoteWindow*>(window);
  }
  QStringList Notes() const {
    QStringList notes;
    for (int i = 0; i < Form->ctCardsBar->count(); ++i)
      notes << static_cast<TfrmNoteWindow*>(Form->TabWindow(i))->Note().Note;
    return notes;
  }
  QStringList DialogTexts() {
    DrainDeferredMessages();
    return Ui.DialogTexts();
  }

  TSScriptedMessageUI Ui;
  TSNoteWindows Windows;
  QStringList Log;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmTestPellam> Form;
  QStringList Proposed, InitialDirs, Extensions, Chosen;
};

TEST_F(WorkArea, IsSavedOnlyOnceEveryWindowHasItsFile) {
  OpenNote(u"a.sqry"_s, u"prima"_s);
  NewNote(u"seconda"_s);
  Chosen << Dir.filePath(u"lavoro.swrk"_s);
  EXPECT_FALSE(Form->SaveWorkArea());
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(8026)}));
  EXPECT_TRUE(Proposed.isEmpty());
  EXPECT_TRUE(QDir(Dir.path()).entryList({u"*.swrk"_s}).isEmpty());
}

TEST_F(WorkArea, ReopensItsWindowsInTheirPlaceStateAndPage) {
  TfrmNoteWindow* a = OpenNote(u"a.sqry"_s, u"prima"_s);
  TfrmNoteWindow* b = OpenNote(u"b.sqry"_s, u"seconda"_s);
  ASSERT_TRUE(a && b);
  const QRect place(QPoint(120, 40), QSize(300, 200));
  b->SetNormalBounds(place);
  b->GetCustomFrame()->SetPageMode(TSPageMode::pmView);

  // The first save proposes the kind's caption in the documents folder; the kind's
  // extension is added to the chosen name.
  Chosen << Dir.filePath(u"lavoro"_s);
  ASSERT_TRUE(Form->SaveWorkArea());
  const QString path = Dir.filePath(u"lavoro.swrk"_s);
  EXPECT_EQ(Proposed, QStringList({u"Area di lavoro.swrk"_s}));
  EXPECT_EQ(InitialDirs, QStringList({Form->UserPrefs().FilePrefs.CustomFilesFolder()}));
  EXPECT_EQ(Extensions, QStringList({u"swrk"_s}));
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(Form->WorkAreaFilePath(), path);
  EXPECT_EQ(Form->UserPrefs().RecentFileList.value(0), path);

  ASSERT_TRUE(Form->CloseCustomForms(CustomForms()));
  FlushDeletes();
  ASSERT_TRUE(CustomForms().isEmpty());

  ASSERT_TRUE(Form->OpenCustomFile(path, false, false));
  EXPECT_EQ(Notes(), QStringList({u"prima"_s, u"seconda"_s}));
  auto* reopened = static_cast<TfrmNoteWindow*>(FindCustomFormByPath(Dir.filePath(u"b.sqry"_s)));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->NormalBounds(), place);
  EXPECT_EQ(reopened->GetCustomFrame()->PageMode(), TSPageMode::pmView);
  EXPECT_EQ(Form->WorkAreaFilePath(), path);

  // The next save proposes the work area opened last, in its own folder.
  Chosen << path;
  ASSERT_TRUE(Form->SaveWorkArea());
  EXPECT_EQ(Proposed.last(), path);
  EXPECT_EQ(InitialDirs.last(), Dir.path());
}

// A work area whose windows were stored at the ends of the integers (a damaged or foreign
// file) opens through the open command with every window placed within what a window system
// holds: 16-bit coordinates, no negative side.
TEST_F(WorkArea, BoundsAtTheIntegersEndsOpenWithinTheWindowSystemsRange) {
  OpenNote(u"a.sqry"_s, u"prima"_s);
  OpenNote(u"b.sqry"_s, u"seconda"_s);
  const QString path = Dir.filePath(u"lavoro.swrk"_s);
  Chosen << path;
  ASSERT_TRUE(Form->SaveWorkArea());
  ASSERT_TRUE(Form->CloseCustomForms(CustomForms()));
  FlushDeletes();
  {
    constexpr int low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    TSWorkAreaFile workArea;
    ASSERT_TRUE(workArea.LoadFromFile(path));
    ASSERT_EQ(workArea.WorkAreaItems.Count(), 2);
    // Stored as left, top, right, bottom: the first at the lowest integers, the second
    // reaching the highest.
    workArea.Item(0)->BoundsRect = QRect(low, low, 100, 100);
    workArea.Item(1)->BoundsRect = QRect(high - 100, -100, 100, high);
    ASSERT_TRUE(workArea.SaveToFile(path));
    workArea.UnlockFile();
  }

  ASSERT_TRUE(Form->OpenCustomFile(path, false, false));
  EXPECT_EQ(Notes(), QStringList({u"prima"_s, u"seconda"_s}));
  for (TfrmCustom* window : CustomForms()) {
    const QRect bounds = window->NormalBounds();
    for (int coordinate : {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()}) {
      EXPECT_GE(coordinate, -32767);
      EXPECT_LE(coordinate, 32767);
    }
    EXPECT_GE(bounds.width(), 0);
    EXPECT_GE(bounds.height(), 0);
  }
}

TEST_F(WorkArea, AMaximisedWindowMaximisesTheWholeSet) {
  TfrmNoteWindow* a = OpenNote(u"a.sqry"_s, u"prima"_s);
  OpenNote(u"b.sqry"_s, u"seconda"_s);
  const QRect place = a->NormalBounds();
  Form->MaximizeCustomForms();
  Chosen << Dir.filePath(u"lavoro.swrk"_s);
  ASSERT_TRUE(Form->SaveWorkArea());
  TSWorkAreaFile workArea;
  ASSERT_TRUE(workArea.LoadFromFile(Dir.filePath(u"lavoro.swrk"_s)));
  ASSERT_EQ(workArea.WorkAreaItems.Count(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(workArea.Item(i)->WindowState, TSWindowState::wsMaximized);
  // The place kept is where a window goes back when restored.
  EXPECT_EQ(workArea.Item(0)->BoundsRect, place);
}

TEST_F(WorkArea, ADocumentWithoutFileComesBackFromItsImageStillToBeSaved) {
  TfrmNoteWindow* window = NewNote(u"appunti"_s);
  ASSERT_NE(window, nullptr);
  window->GetCustomFrame()->SetPageMode(TSPageMode::pmView);
  window->CustomFormFile()->SetModified(true);
  const QRect place = window->NormalBounds();

  TSWorkAreaFile workArea;
  Ui.QueueAnswer(TSMsgAnswer::No);
  ASSERT_TRUE(Form->CloseCustomForms(CustomForms(), &workArea));
  FlushDeletes();
  ASSERT_EQ(workArea.WorkAreaItems.Count(), 1);
  EXPECT_TRUE(workArea.Item(0)->FilePath.isEmpty());
  ASSERT_TRUE(workArea.Item(0)->ClipboardFile);

  ASSERT_TRUE(Form->OpenWorkAreaFile(workArea));
  ASSERT_EQ(CustomForms().size(), 1);
  auto* back = static_cast<TfrmNoteWindow*>(CustomForms().first());
  EXPECT_EQ(back->Note().Note, u"appunti"_s);
  EXPECT_TRUE(back->CustomFormFile()->FilePath().isEmpty());
  EXPECT_EQ(back->NormalBounds(), place);
  EXPECT_EQ(back->GetCustomFrame()->PageMode(), TSPageMode::pmView);
  // No file holds it: closing asks to save it.
  EXPECT_TRUE(back->CustomFormFile()->Modified());
  const qsizetype asked = Ui.Dialogs.size();
  Ui.QueueAnswer(TSMsgAnswer::Cancel);
  EXPECT_FALSE(back->close());
  EXPECT_EQ(Ui.Dialogs.size(), asked + 1);
}

TEST_F(WorkArea, ItemsThatFailAreSkipped) {
  OpenNote(u"a.sqry"_s, u"prima"_s);
  Chosen << Dir.filePath(u"lavoro.swrk"_s);
  ASSERT_TRUE(Form->SaveWorkArea());
  ASSERT_TRUE(Form->CloseCustomForms(CustomForms()));
  FlushDeletes();
  TSWorkAreaFile workArea;
  ASSERT_TRUE(workArea.LoadFromFile(Dir.filePath(u"lavoro.swrk"_s)));
  auto missing = std::make_unique<TSWorkAreaItem>();
  missing->FilePath = Dir.filePath(u"sparito.sqry"_s);
  workArea.WorkAreaItems.Insert(0, missing.release());
  EXPECT_TRUE(Form->OpenWorkAreaFile(workArea));
  EXPECT_EQ(Notes(), QStringList({u"prima"_s}));
}

TEST_F(WorkArea, DuplicateOpensACopyBelowAndRightOfItsWindow) {
  TfrmNoteWindow* a = OpenNote(u"a.sqry"_s, u"prima"_s);
  ASSERT_NE(a, nullptr);
  a->SetNormalBounds(QRect(QPoint(40, 30), QPoint(439, 329)));
  a->GetCustomFrame()->SetPageMode(TSPageMode::pmView);
  Form->CloneCustomForm(a);
  ASSERT_EQ(CustomForms().size(), 2);
  auto* copy = static_cast<TfrmNoteWindow*>(CustomForms().last());
  EXPECT_EQ(copy->Note().Note, u"prima"_s);
  EXPECT_TRUE(copy->CustomFormFile()->FilePath().isEmpty());
  EXPECT_EQ(copy->NormalBounds(), QRect(QPoint(56, 46), QPoint(439, 329)));
  EXPECT_EQ(copy->GetCustomFrame()->PageMode(), TSPageMode::pmView);
  // The copy is a document of its own.
  copy->Note().Note = u"dopo"_s;
  EXPECT_EQ(a->Note().Note, u"prima"_s);

  // A document stored to be printed when opened is copied into a window, not printed.
  a->File().CustomFormFilePrefs->OpenMode = TSOpenMode::omPrint;
  Form->CloneCustomForm(a);
  ASSERT_EQ(CustomForms().size(), 3);
  static_cast<TfrmNoteWindow*>(CustomForms().last())->close();
  FlushDeletes();
  Form->mdiArea->setActiveSubWindow(copy);

  // The strip's add button copies the current window.
  EXPECT_EQ(Form->CurrentCustomForm(), copy);
  QToolButton* add = Form->ctCardsBar->AddButton();
  ASSERT_TRUE(add->isVisible());
  add->click();
  EXPECT_EQ(Notes(), QStringList({u"prima"_s, u"dopo"_s, u"dopo"_s}));
}

TEST_F(WorkArea, ACopyIsMadeWithTheSQLTraceShut) {
  TfrmNoteWindow* a = OpenNote(u"a.sqry"_s, u"prima"_s);
  ASSERT_NE(a, nullptr);
  QList<bool> traced;
  SetCustomFormCreator([&](std::unique_ptr<TSCustomFormDocument> ADocument) -> TfrmCustom* {
    traced << TraceEnabled();
    return new TfrmNoteWindow(std::move(ADocument));
  });
  ASSERT_TRUE(TraceEnabled());
  Form->CloneCustomForm(a);
  EXPECT_EQ(traced, QList<bool>({false}));
  EXPECT_TRUE(TraceEnabled());
}

TEST_F(WorkArea, OnlyAPackageWindowOffersToDeriveAQuery) {
  TfrmNoteWindow* query = OpenNote(u"a.sqry"_s, u"prima"_s);
  ASSERT_NE(query, nullptr);
  Form->UpdateBar();
  EXPECT_FALSE(Form->mniReversePackage->isVisible());
  EXPECT_FALSE(Form->ReversePackage());

  auto package = std::make_unique<TSPackageFile>();
  TfrmCustom* window = Form->CreateCustomFormForFile(std::move(package), TSPageMode::pmView);
  ASSERT_NE(window, nullptr);
  Form->ShowCustomForm(window, false, {}, Qt::WindowNoState);
  Form->UpdateBar();
  EXPECT_TRUE(Form->mniReversePackage->isVisible());
  // No data warehouse to find the package's datamart in.
  EXPECT_FALSE(Form->mniReversePackage->isEnabled());
  // A package whose datamart is not found derives nothing.
  EXPECT_FALSE(Form->ReversePackage());
  EXPECT_EQ(CustomForms().size(), 2);
}

TEST_F(WorkArea, TheOpenCommandOpensEveryChosenDocumentAndStartsThereNextTime) {
  QStringList offered;
  QList<QStringList> answers;
  SetOpenDialogHandler([&](QStringList& AFileNames, const QString& AInitialDir, const QString& AFilter,
                           const QString& ATitle) {
    offered << AInitialDir + u'|' + ATitle + u'|' + AFilter;
    if (answers.isEmpty()) return false;
    AFileNames = answers.takeFirst();
    return true;
  });
  Form->UserPrefs().FilePrefs.Options.Exclude(TSFilePrefsOption::fpoForceCustomFilesFolder);
  const QString start = Form->UserPrefs().FilePrefs.CustomFilesInitialDir();
  for (const auto& [name, note] : {std::pair{u"a.sqry"_s, u"prima"_s}, std::pair{u"b.sqry"_s, u"seconda"_s}}) {
    TSNoteFile author;
    author.Note = note;
    ASSERT_TRUE(author.SaveToFile(Dir.filePath(name)));
    author.UnlockFile();
  }
  Form->mniFileOpen->trigger();  // cancelled
  EXPECT_TRUE(CustomForms().isEmpty());
  answers << QStringList({Dir.filePath(u"a.sqry"_s), Dir.filePath(u"b.sqry"_s)});
  Form->mniFileOpen->trigger();
  SetOpenDialogHandler(nullptr);
  EXPECT_EQ(Notes(), QStringList({u"prima"_s, u"seconda"_s}));
  ASSERT_EQ(offered.size(), 2);
  // The previous version's files are offered after the current kinds.
  EXPECT_EQ(offered[0], start + u"|Apri|"_s + GetCustomFilesFilter() + u'|' + GetLegacyFilesFilter());
  EXPECT_EQ(Form->UserPrefs().FilePrefs.CustomFilesInitialDir(), Dir.path());
  EXPECT_EQ(Form->UserPrefs().RecentFileList.mid(0, 2),
            QStringList({Dir.filePath(u"b.sqry"_s), Dir.filePath(u"a.sqry"_s)}));
}

TEST_F(WorkArea, AFavouriteIsAFileTheUserAgreedToAdd) {
  TfrmNoteWindow* saved = OpenNote(u"a.sqry"_s, u"prima"_s);
  ASSERT_NE(saved, nullptr);
  TSCustomTreeRoot& favorites = Form->UserPrefs().FavoritesRoot;
  Form->UpdateBar();
  EXPECT_TRUE(Form->mniFavoritesAdd->isEnabled());
  Ui.QueueAnswer(TSMsgAnswer::No);
  Form->mniFavoritesAdd->trigger();
  EXPECT_EQ(favorites.CustomTreeItemByCode(Dir.filePath(u"a.sqry"_s)), nullptr);
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  Form->mniFavoritesAdd->trigger();
  EXPECT_NE(favorites.CustomTreeItemByCode(Dir.filePath(u"a.sqry"_s)), nullptr);
  EXPECT_TRUE(saved->File().Flags.Contains(TSCustomFileFlag::cffFavorite));
  Form->UpdateBar();
  EXPECT_FALSE(Form->mniFavoritesAdd->isEnabled());

  // A new document is saved first; a save the user cancels adds nothing.
  NewNote(u"nuova"_s);
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  Form->FavoritesAdd();
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  Chosen << Dir.filePath(u"nuova"_s);
  Form->FavoritesAdd();
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(7119, {u"a.sqry"_s}), GetEventMessage(7119, {u"a.sqry"_s}),
                                        GetEventMessage(7118), GetEventMessage(7118)}));
  EXPECT_EQ(Proposed.size(), 2);
  EXPECT_NE(favorites.CustomTreeItemByCode(Dir.filePath(u"nuova.sqry"_s)), nullptr);
  EXPECT_EQ(favorites.Children.Count(), 2);
}

// File → "Salva con nome..." over an existing file that cannot be replaced names the cause:
// a folder that refuses new files is access denied (9127), a full disk or the file's size
// limit is 9903. The old file stays as it was, and the window keeps its own file.
TEST_F(WorkArea, ASaveAsThatCannotWriteNamesItsCause) {
  TfrmNoteWindow* window = OpenNote(u"a.sqry"_s, u"prima"_s);
  ASSERT_NE(window, nullptr);
  const QString closed = Dir.filePath(u"chiusa"_s);
  ASSERT_TRUE(QDir().mkdir(closed));
  const QString inClosed = closed + u"/b.sqry"_s;
  const QString beside = Dir.filePath(u"c.sqry"_s);
  for (const QString& path : {inClosed, beside}) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
  }
  ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  // The folder opens again however the test ends, so that the temporary folder goes.
  const auto reopen = qScopeGuard(
      [&] { QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });
  const auto expectOld = [&](const QString& APath) {
    QFile old(APath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "vecchio") << APath.toStdString();
  };
  Form->UpdateBar();
  ASSERT_TRUE(Form->mniFileSaveAs->isEnabled());
  {
    Chosen << beside;
    const TSFileSizeLimit limit(16);
    Form->mniFileSaveAs->trigger();
  }
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9903, {beside})}));
  expectOld(beside);
  EXPECT_EQ(window->CustomFormFile()->FilePath(), Dir.filePath(u"a.sqry"_s));
  Ui.Dialogs.clear();
  bool denied = false;
  {
    Chosen << inClosed;
    const TSNoDacOverride noOverride;
    if (noOverride.Binds()) {
      Form->mniFileSaveAs->trigger();
      denied = true;
    }
  }
  if (!denied) GTEST_SKIP() << "root keeps its right to write into any folder here: a closed folder cannot be made";
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9127, {inClosed})}));
  expectOld(inClosed);
  EXPECT_EQ(window->CustomFormFile()->FilePath(), Dir.filePath(u"a.sqry"_s));
}

}  // namespace
