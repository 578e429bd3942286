// The style picker on real preferences and a real pattern files folder: the list and its
// "Automatico" and "Personalizzato" entries, new, edit, rename and delete through the
// editors and the rename dialog as a user drives them, and the folder and the
// preferences agreeing after each.
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "dialogs/chartstyleform.h"
#include "dialogs/installdialogs.h"
#include "dialogs/paperstyleform.h"
#include "dialogs/sheetstyleform.h"
#include "dialogs/stylepickerframe.h"
#include "dialogs/textinputform.h"
#include "formats/chartstyle.h"
#include "formats/paperstyle.h"
#include "formats/printprefs.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "gui/barmanager.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"
#include "shell/customform.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

// The dialogs a test expects, in order; each is run by the next step of the queue.
struct TSPickerDialogs {
  TSPickerDialogs() {
    SetDialogFormScript([this](TfrmDialogForm& AForm) {
      ASSERT_FALSE(Steps.empty()) << "an unexpected dialog: " << AForm.windowTitle().toStdString();
      auto step = std::move(Steps.front());
      Steps.pop_front();
      step(AForm);
    });
  }
  ~TSPickerDialogs() { SetDialogFormScript(nullptr); }
  std::deque<std::function<void(TfrmDialogForm&)>> Steps;
};

struct StylePickerTest : ::testing::Test {
  void SetUp() override {
    InstallDialogs();
    Prefs.CreateObjects();
    Prefs.FilePrefs.SetPatternFilesFolder(Dir.path());
    InstallUserPrefs(&Prefs);
    SetSaveDialogHandler([this](QString& AFileName, const QString&, const QString&, const QString&) {
      if (NextSavePath.isEmpty()) return false;
      AFileName = NextSavePath;
      return true;
    });
    Frame = new TSStyleFrame(&Host);
    Frame->OnChange = [this](TSPrefsFrame*) { ++Changes; };
  }
  void TearDown() override {
    SetSaveDialogHandler(nullptr);
    InstallUserPrefs(nullptr);
  }

  // The picker linked as an embedding frame links it, on AStyle.
  void Link(TSStyle* AStyle, bool AAddParent = false, TSStyle* AParent = nullptr) {
    const TSSheetStyle sheetClass;
    Frame->Init(sheetClass, AStyle);
    Frame->PrepareStylesList(nullptr, AAddParent, AParent);
    Frame->SelectStyle(AStyle, false);
    Frame->UpdateStyle();
  }
  // A sheet style file in the pattern files folder, registered as the preferences would.
  TSSheetStyle* AddFile(const QString& AName, int ABorderWidth) {
    auto style = std::make_unique<TSSheetStyle>();
    style->BorderWidth = ABorderWidth;
    EXPECT_TRUE(style->SaveToFile(Dir.filePath(AName + QStringLiteral(".sshs"))));
    return Prefs.SheetStyles.AddOwned(std::move(style));
  }
  QString Path(const QString& AName) const { return Dir.filePath(AName + QStringLiteral(".sshs")); }
  // The folder's style files and the registered styles' files agree.
  void ExpectFolderAndPrefsAgree() {
    QStringList files = QDir(Dir.path()).entryList({QStringLiteral("*.sshs")}, QDir::Files, QDir::Name);
    QStringList registered;
    for (TSSheetStyle* style : Prefs.SheetStyles)
      if (!style->FilePath.isEmpty()) registered << QFileInfo(style->FilePath).fileName();
    registered.sort();
    EXPECT_EQ(files, registered);
  }
  QStringList Entries() const {
    QStringList entries;
    for (int i = 0; i < Frame->cmbStyles->count(); ++i) entries << Frame->cmbStyles->itemText(i);
    return entries;
  }
  // A step that edits the sheet style editor's border width and closes it with OK.
  static std::function<void(TfrmDialogForm&)> EditBorder(int AWidth) {
    return [AWidth](TfrmDialogForm& AForm) {
      auto* editor = dynamic_cast<TfrmSheetStyle*>(&AForm);
      ASSERT_NE(editor, nullptr);
      editor->txtBorderWidth->setValue(AWidth);
      editor->pbOk->click();
    };
  }
  static std::function<void(TfrmDialogForm&)> Rename(const QString& AName) {
    return [AName](TfrmDialogForm& AForm) {
      auto* input = dynamic_cast<TfrmTextInput*>(&AForm);
      ASSERT_NE(input, nullptr);
      input->txtInput->setText(AName);
      input->pbOk->click();
    };
  }

  QTemporaryDir Dir;
  TSUserPrefs Prefs;
  TSScriptedMessageUI UI;
  TfrmDialogForm Host;
  TSStyleFrame* Frame = nullptr;
  int Changes = 0;
  QString NextSavePath;
};

TEST_F(StylePickerTest, ListsRegisteredStylesSortedAndKeepsCustomOnlyWhileSelected) {
  TSSheetStyle* blue = AddFile(QStringLiteral("blu"), 2);
  AddFile(QStringLiteral("Arancio"), 3);
  TSSheetStyle custom;
  custom.BorderWidth = 3;
  custom.RowLightAdjustment = 9;  // equal to no registered style
  Link(&custom);
  EXPECT_EQ(Frame->cmbStyles->currentText(), QStringLiteral("Personalizzato"));
  EXPECT_EQ(static_cast<TSSheetStyle*>(Frame->CustomStyle())->RowLightAdjustment, 9);
  const QStringList entries = Entries();
  EXPECT_LT(entries.indexOf(QStringLiteral("Arancio")), entries.indexOf(QStringLiteral("blu")));
  EXPECT_FALSE(Frame->pbRename->isEnabled()) << "a custom style has no file";
  EXPECT_FALSE(Frame->pbDelete->isEnabled());
  EXPECT_TRUE(Frame->pbEdit->isEnabled());

  // Choosing another entry drops the custom one; a style equal to a listed one selects it.
  Frame->SelectStyle(blue, false);
  EXPECT_FALSE(Entries().contains(QStringLiteral("Personalizzato")));
  TSSheetStyle copy;  // a document's own copy of the registered style
  copy.AssignWithFilePath(blue);
  Frame->SelectStyle(&copy, false);
  EXPECT_EQ(Frame->GetStyle(), blue);
  Frame->UpdateStyle();
  EXPECT_TRUE(Frame->pbRename->isEnabled());
  EXPECT_TRUE(Frame->pbDelete->isEnabled());
}

TEST_F(StylePickerTest, AutomaticEntryWithoutObjectActsOnTheParentStyle) {
  TSSheetStyle* parent = AddFile(QStringLiteral("padre"), 2);
  Link(nullptr, true, parent);
  ASSERT_EQ(Frame->cmbStyles->itemText(0), QStringLiteral("Automatico"));
  EXPECT_EQ(Frame->cmbStyles->currentIndex(), 0);
  EXPECT_EQ(Frame->GetStyle(), nullptr);
  EXPECT_EQ(static_cast<TSSheetStyle*>(Frame->WorkingStyle())->BorderWidth, 2) << "the working style is the parent's copy";
  TSPickerDialogs dialogs;
  int opened = -1;
  dialogs.Steps.push_back([&](TfrmDialogForm& AForm) {
    opened = static_cast<TfrmSheetStyle&>(AForm).SheetStyle()->BorderWidth;
    static_cast<TfrmSheetStyle&>(AForm).pbCancel->click();
  });
  Frame->pbEdit->click();
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(Changes, 0) << "a cancelled editor changes nothing";
}

// The picker opened on no style shows "Personalizzato", which goes as soon as the saved
// new style is selected: the list is the registered styles plus the new one. A new style
// kept without a file is not lost: it is selected as "Personalizzato", and the question
// named it as the editor's title does.
TEST_F(StylePickerTest, NewStyleSavedIsListedAndSelectedUnsavedBecomesCustom) {
  Link(nullptr);
  QStringList expected = Entries();
  ASSERT_EQ(expected.removeAll(QStringLiteral("Personalizzato")), 1);
  expected << QStringLiteral("verde");
  TSPickerDialogs dialogs;
  NextSavePath = Path(QStringLiteral("verde"));
  dialogs.Steps.push_back(EditBorder(3));
  UI.QueueAnswer(TSMsgAnswer::Yes);  // 7903: save it
  Frame->pbNew->click();
  EXPECT_EQ(Frame->cmbStyles->currentText(), QStringLiteral("verde"));
  ASSERT_NE(Frame->GetStyle(), nullptr);
  EXPECT_EQ(static_cast<TSSheetStyle*>(Frame->GetStyle())->BorderWidth, 3);
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Changes, 1);
  ExpectFolderAndPrefsAgree();

  UI.Dialogs.clear();
  dialogs.Steps.push_back(EditBorder(2));
  UI.QueueAnswer(TSMsgAnswer::No);  // 7903: keep it unsaved
  Frame->pbNew->click();
  ASSERT_EQ(UI.Dialogs.size(), 1);
  EXPECT_EQ(UI.Dialogs[0].Text, GetEventMessage(7903, {QStringLiteral("Nuovo")}));
  EXPECT_EQ(Frame->cmbStyles->currentText(), QStringLiteral("Personalizzato"));
  ASSERT_EQ(Frame->GetStyle(), Frame->CustomStyle());
  EXPECT_EQ(static_cast<TSSheetStyle*>(Frame->CustomStyle())->BorderWidth, 2);
  EXPECT_TRUE(Frame->CustomStyle()->FilePath.isEmpty());
  EXPECT_EQ(static_cast<TSSheetStyle*>(Frame->WorkingStyle())->BorderWidth, 2) << "what the embedding frame applies";
  EXPECT_EQ(Changes, 2);
  expected << QStringLiteral("Personalizzato");
  EXPECT_EQ(Entries(), expected);
  ExpectFolderAndPrefsAgree();
}

TEST_F(StylePickerTest, EditAnsweredNoBecomesCustomAndLeavesTheFile) {
  TSSheetStyle* blue = AddFile(QStringLiteral("blu"), 1);
  QFile file(Path(QStringLiteral("blu")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  Link(blue);
  TSPickerDialogs dialogs;
  dialogs.Steps.push_back(EditBorder(3));
  UI.QueueAnswer(TSMsgAnswer::No);
  Frame->pbEdit->click();
  EXPECT_EQ(Frame->cmbStyles->currentText(), QStringLiteral("Personalizzato"));
  EXPECT_EQ(static_cast<TSSheetStyle*>(Frame->CustomStyle())->BorderWidth, 3);
  EXPECT_TRUE(Frame->CustomStyle()->FilePath.isEmpty());
  EXPECT_EQ(blue->BorderWidth, 1);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(StylePickerTest, SaveInsideACancelledEditorRegistersTheSavedContent) {
  TSSheetStyle* blue = AddFile(QStringLiteral("blu"), 1);
  Link(blue);
  blue->AcquireCacheClipboardFile();  // the image readers copy a registered style from
  TSPickerDialogs dialogs;
  dialogs.Steps.push_back([](TfrmDialogForm& AForm) {
    auto& editor = static_cast<TfrmSheetStyle&>(AForm);
    editor.txtBorderWidth->setValue(3);
    editor.mniSave->trigger();
    editor.pbCancel->click();
  });
  Frame->pbEdit->click();
  EXPECT_EQ(blue->BorderWidth, 3) << "the registered copy is what was written";
  EXPECT_EQ(Frame->GetStyle(), blue) << "the selection is unchanged";
  TSSheetStyle read;
  ASSERT_TRUE(read.LoadFromFile(Path(QStringLiteral("blu"))));
  EXPECT_EQ(read.BorderWidth, 3);
  TSSheetStyle cached;
  ASSERT_TRUE(cached.ReadFromTagFile(blue->AcquireCacheClipboardFile()));
  EXPECT_EQ(cached.BorderWidth, 3) << "a document naming the style gets the saved content";

  // A new style saved and then cancelled is listed at once.
  NextSavePath = Path(QStringLiteral("nuovo"));
  dialogs.Steps.push_back([](TfrmDialogForm& AForm) {
    auto& editor = static_cast<TfrmSheetStyle&>(AForm);
    editor.mniSaveAs->trigger();
    editor.pbCancel->click();
  });
  Frame->pbNew->click();
  EXPECT_TRUE(Entries().contains(QStringLiteral("nuovo")));
  EXPECT_EQ(Frame->GetStyle(), blue);
  ExpectFolderAndPrefsAgree();
}

TEST_F(StylePickerTest, RenameChecksTheNameAndMovesTheFile) {
  TSSheetStyle* blue = AddFile(QStringLiteral("blu"), 2);
  AddFile(QStringLiteral("rosso"), 3);
  Link(blue);
  TSPickerDialogs dialogs;
  // Refused names keep the dialog open with their message; the last one is taken.
  struct Case {
    QString Name;
    int Message;
  };
  const std::vector<Case> refused{{QString(), 9878}, {QStringLiteral("a/b"), 9106}, {QStringLiteral("../x"), 9106}};
  dialogs.Steps.push_back([&](TfrmDialogForm& AForm) {
    auto& input = static_cast<TfrmTextInput&>(AForm);
    EXPECT_EQ(input.windowTitle(), QStringLiteral("Rinomina"));
    EXPECT_EQ(input.lblMessage->text(), QStringLiteral("Nome:"));
    EXPECT_EQ(input.txtInput->text(), QStringLiteral("blu"));
    EXPECT_FALSE(input.pbDefault->isVisibleTo(&input));
    for (const Case& c : refused) {
      input.txtInput->setText(c.Name);
      const int shown = static_cast<int>(UI.Dialogs.size());
      input.pbOk->click();
      EXPECT_TRUE(input.isVisible()) << c.Name.toStdString();
      ASSERT_EQ(UI.Dialogs.size(), shown + 1) << c.Name.toStdString();
      EXPECT_EQ(UI.Dialogs.last().Text, GetEventMessage(c.Message, {c.Message == 9106 ? c.Name : QStringLiteral("Nome")}))
          << c.Name.toStdString();
    }
    input.txtInput->setText(QStringLiteral("azzurro"));
    input.pbOk->click();
  });
  Frame->pbRename->click();
  EXPECT_EQ(blue->FilePath, Path(QStringLiteral("azzurro")));
  EXPECT_EQ(blue->GetCode(), QStringLiteral("@AZZURRO"));
  EXPECT_EQ(Frame->cmbStyles->currentText(), QStringLiteral("azzurro"));
  EXPECT_FALSE(Entries().contains(QStringLiteral("blu")));
  EXPECT_EQ(Changes, 0) << "a rename changes the name only";
  ExpectFolderAndPrefsAgree();

  // Onto an existing file: 9117, both files whole, the old entry kept.
  dialogs.Steps.push_back(Rename(QStringLiteral("rosso")));
  Frame->pbRename->click();
  EXPECT_EQ(UI.Dialogs.last().Text, GetEventMessage(9117, {Path(QStringLiteral("azzurro"))}));
  EXPECT_EQ(blue->FilePath, Path(QStringLiteral("azzurro")));
  EXPECT_EQ(Frame->cmbStyles->currentText(), QStringLiteral("azzurro"));
  TSSheetStyle red, azure;
  ASSERT_TRUE(red.LoadFromFile(Path(QStringLiteral("rosso"))));
  ASSERT_TRUE(azure.LoadFromFile(Path(QStringLiteral("azzurro"))));
  EXPECT_EQ(red.BorderWidth, 3);
  EXPECT_EQ(azure.BorderWidth, 2);
  ExpectFolderAndPrefsAgree();
}

TEST_F(StylePickerTest, DeleteAsksRemovesFileAndFreesTheStyle) {
  AddFile(QStringLiteral("blu"), 2);
  TSSheetStyle* grey = AddFile(QStringLiteral("grigio"), 3);
  Link(grey);
  const int registered = Prefs.SheetStyles.Count();
  UI.QueueAnswer(TSMsgAnswer::No);
  Frame->pbDelete->click();
  EXPECT_EQ(UI.Dialogs.last().Text, GetEventMessage(7001, {QStringLiteral("grigio")}));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("grigio"))));
  EXPECT_EQ(Changes, 0);

  UI.QueueAnswer(TSMsgAnswer::Yes);
  Frame->pbDelete->click();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("grigio"))));
  EXPECT_EQ(Prefs.SheetStyles.Count(), registered - 1);
  EXPECT_FALSE(Entries().contains(QStringLiteral("grigio")));
  EXPECT_EQ(Frame->cmbStyles->currentIndex(), 0);
  EXPECT_EQ(Changes, 1);
  ExpectFolderAndPrefsAgree();
#if defined(__SANITIZE_ADDRESS__)
  // Freed, not only unlisted: its memory waits in the sanitizer's quarantine.
  EXPECT_TRUE(__asan_address_is_poisoned(grey));
#endif
  // No entry of the picker still carries it.
  for (int i = 0; i < Frame->cmbStyles->count(); ++i)
    EXPECT_NE(Frame->cmbStyles->itemData(i).value<void*>(), static_cast<void*>(grey));
}

TEST_F(StylePickerTest, LookFrameFontSizeEntries) {
  TSLookFrame look(&Host);
  int changes = 0;
  look.OnChange = [&](TSPrefsFrame*) { ++changes; };
  const TSSheetStyle sheetClass;
  look.Init(sheetClass, nullptr);
  look.PrepareStylesList(nullptr, false, nullptr);
  struct Case {
    int Adjustment;
    bool Automatic;
    QString Shown;
  };
  for (const Case& c : {Case{3, false, QStringLiteral("Normali")}, Case{-1, true, QStringLiteral("Automatici")},
                        Case{6, true, QStringLiteral("Molto più grandi")}, Case{0, false, QStringLiteral("Molto più piccoli")}}) {
    look.SetFontSizeAdjustment(c.Adjustment, c.Automatic);
    EXPECT_EQ(look.cmbFontSizeAdjustments->currentText(), c.Shown);
    EXPECT_EQ(look.cmbFontSizeAdjustments->count(), c.Automatic ? 8 : 7);
  }
  look.SetFontSizeAdjustment(3, true);
  look.cmbFontSizeAdjustments->setCurrentIndex(2);
  Q_EMIT look.cmbFontSizeAdjustments->activated(2);
  EXPECT_EQ(look.FontSizeAdjustment(), 1);
  EXPECT_EQ(changes, 1);
}

// New opens the editor of the picker's kind, told what the picker knows: a chart report's
// look (the picker offers an automatic style) hides navigation colours, paper and cover
// patterns show in the picker's print area. What the editor saves joins the list.
TEST_F(StylePickerTest, ChartPaperAndCoverPickersOpenTheirEditors) {
  TSChartStyle automatic;
  TSPrintAreaPrefs area;
  area.Options.Include(TSPrintAreaPrefsOption::ppoUseVirtualDevice);
  struct Case {
    const TSStyle* Class;
    TSStyle* Automatic;
    QString Extension;
  };
  const TSChartStyle chartClass;
  const TSPaperStyle paperClass;
  const TSCoverStyle coverClass;
  const Case cases[] = {{&chartClass, nullptr, QStringLiteral(".schs")},
                        {&chartClass, &automatic, QStringLiteral(".schs")},
                        {&paperClass, nullptr, QStringLiteral(".spps")},
                        {&coverClass, nullptr, QStringLiteral(".scvs")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class->ClassName().toStdString() + (c.Automatic ? " with automatic" : ""));
    Frame->PrintAreaPrefs = &area;
    Frame->Init(*c.Class, nullptr);
    Frame->PrepareStylesList(c.Automatic, false, nullptr);
    Frame->SelectStyle(nullptr, false);
    Frame->UpdateStyle();
    TSPickerDialogs dialogs;
    QString opened;
    dialogs.Steps.push_back([&](TfrmDialogForm& AForm) {
      opened = QString::fromLatin1(AForm.metaObject()->className());
      if (auto* chart = dynamic_cast<TfrmChartStyle*>(&AForm)) {
        EXPECT_EQ(chart->IsChartReport, c.Automatic != nullptr);
        EXPECT_EQ(chart->gbColors->isVisible(), c.Automatic == nullptr);
      }
      if (auto* paper = dynamic_cast<TfrmPaperStyle*>(&AForm)) EXPECT_EQ(paper->PrintAreaPrefs, &area);
      static_cast<TfrmStyle&>(AForm).mniSaveAs->trigger();
      static_cast<TfrmStyle&>(AForm).pbOk->click();
    });
    const QString name = QStringLiteral("nuovo") + QString::number(&c - cases);
    NextSavePath = Dir.filePath(name + c.Extension);
    Frame->pbNew->click();
    EXPECT_EQ(opened, QString::fromLatin1(c.Class == &chartClass   ? "TfrmChartStyle"
                                          : c.Class == &paperClass ? "TfrmPaperStyle"
                                                                   : "TfrmCoverStyle"));
    // Saved and unchanged since: registered at once, the selection left alone.
    EXPECT_TRUE(Entries().contains(name));
    EXPECT_TRUE(QFile::exists(NextSavePath));
  }
}


// The name left as it was renames nothing and shows nothing; a name typed with the style's
// extension gets it once, whatever its case.
TEST_F(StylePickerTest, RenameToTheSameNameDoesNothingAndATypedExtensionIsNotDoubled) {
  TSSheetStyle* blue = AddFile(QStringLiteral("blu"), 2);
  Link(blue);
  TSPickerDialogs dialogs;
  const qsizetype shown = UI.Dialogs.size();
  for (const QString& same : {QStringLiteral("blu"), QStringLiteral("blu.sshs")}) {
    dialogs.Steps.push_back(Rename(same));
    Frame->pbRename->click();
    EXPECT_EQ(UI.Dialogs.size(), shown) << same.toStdString() << ": " << UI.DialogTexts().join(u'|').toStdString();
    EXPECT_EQ(blue->FilePath, Path(QStringLiteral("blu")));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("blu"))));
  }
  dialogs.Steps.push_back(Rename(QStringLiteral("verde.SSHS")));
  Frame->pbRename->click();
  EXPECT_EQ(blue->FilePath, Path(QStringLiteral("verde")));
  EXPECT_EQ(Frame->cmbStyles->currentText(), QStringLiteral("verde"));
  ExpectFolderAndPrefsAgree();
}

}  // namespace
}  // namespace ulmaro::test
