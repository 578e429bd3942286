// Documents and requests handed over while the user is in a dialog or a question: the save
// dialog of "Salva con nome..." and the save question of "Esci". What is handed
// over waits for the dialog to close and opens after it, so that the window the dialog
// belongs to is never closed under it.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

#include "foundation/messages.h"
#include "query/queryfile.h"
#include "shell/ddehandler.h"
#include "notedocument.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

// Answers each question as the user who reads it would; a question without an answer of
// its own gets its first button.
class TSReadingMessageUI : public TSScriptedMessageUI {
 public:
  QList<QPair<QString, int>> Answers;
  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override {
    const TSMsgBoxResult shown = TSScriptedMessageUI::ShowDialog(ARequest);
    for (const auto& [text, answer] : Answers)
      if (ARequest.Text == text) return {answer, false};
    return shown;
  }
};

class ModalHandOver : public testing::Test {
 protected:
  void SetUp() override {
    DDEHandler().Clear();
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSNoteFile>(); });
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Path = Dir.filePath(u"vendite.sqry"_s);
    TSNoteFile note;
    note.Note = u"vendite"_s;
    ASSERT_TRUE(note.SaveToFile(Path));
    note.UnlockFile();
  }
  void TearDown() override {
    Form.reset();
    FlushDeletes();
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSQueryFile>(); });
  }
  // The note opened and changed, as the user changes a query's time selection.
  TfrmCustom* OpenChanged() {
    EXPECT_TRUE(Form->OpenCustomFile(Path, false, false)) << Ui.DialogTexts().join(u'|').toStdString();
    TfrmCustom* window = FindCustomFormByPath(Path);
    if (!window) return nullptr;
    window->CustomFormFile()->SetModified(true);
    Form->UpdateBar();
    return window;
  }
  // Another start of the program with the same file.
  void HandOverAgain() const { DDEHandler().Execute(u"[open(\"%1\")]"_s.arg(Path)); }
  // The questions that handing over an open, changed file asks: reopen it (dropping the
  // changes), and open it read-only while another holds it; the user says Sì to both.
  void SayYesToReopening() {
    Ui.Answers << qMakePair(GetEventMessage(7111, {u"vendite.sqry"_s}), int(TSMsgAnswer::Yes))
               << qMakePair(GetEventMessage(7112, {u"vendite.sqry"_s}), int(TSMsgAnswer::Yes));
  }

  TSReadingMessageUI Ui;
  TSNoteWindows Windows;
  QStringList Log;
  QTemporaryDir Dir;
  QString Path;
  std::unique_ptr<TfrmTestPellam> Form;
};

// File → Salva con nome...; while the save dialog shows, the file is handed over again; the
// user types a name and presses Return. The document is saved under it by its own window,
// and the handed-over file opens once the dialog has closed: nothing was asked meanwhile.
TEST_F(ModalHandOver, AFileHandedOverWhileTheSaveDialogShowsOpensAfterIt) {
  const QPointer<TfrmCustom> window = OpenChanged();
  ASSERT_TRUE(window);
  SayYesToReopening();
  QStringList askedInDialog{u"the dialog never showed"_s};
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = nullptr;
    QTest::qWaitFor([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 10000);
    if (!dialog) return;
    HandOverAgain();
    // The user looks for the folder meanwhile.
    QTest::qWait(400);
    askedInDialog = Ui.DialogTexts();
    auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
    if (!name) return dialog->reject();
    name->clear();
    QTest::keyClicks(name, u"vendite 2011"_s);
    QTest::keyClick(name, Qt::Key_Return);
  });
  Form->mniFileSaveAs->trigger();
  EXPECT_TRUE(askedInDialog.isEmpty()) << askedInDialog.join(u'|').toStdString();
  ASSERT_TRUE(window);
  const QString saved = Dir.filePath(u"vendite 2011.sqry"_s);
  EXPECT_EQ(window->CustomFormFile()->FilePath(), saved);
  EXPECT_FALSE(window->CustomFormFile()->Modified());
  // The file handed over is no longer open: it opens in a window of its own, unasked.
  QTRY_VERIFY(DDEHandler().IsEmpty());
  TfrmCustom* reopened = FindCustomFormByPath(Path);
  EXPECT_NE(reopened, nullptr);
  EXPECT_NE(reopened, window.data());
  EXPECT_EQ(FindCustomFormByPath(saved), window.data());
  EXPECT_TRUE(Ui.DialogTexts().isEmpty()) << Ui.DialogTexts().join(u'|').toStdString();
}

// File → Esci; while "Vuoi salvare le modifiche...?" shows, the file is handed over again;
// the user answers Annulla. The program stays, with the window and its changes; the
// handed-over file is looked at once the question has gone: Sì to reopening it replaces
// the window with the file as saved.
TEST_F(ModalHandOver, AFileHandedOverWhileTheSaveQuestionShowsWaitsForTheAnswer) {
  const QPointer<TfrmCustom> window = OpenChanged();
  ASSERT_TRUE(window);
  SayYesToReopening();
  const QString saveQuestion = GetEventMessage(7902, {u"vendite.sqry"_s});
  Ui.Answers << qMakePair(saveQuestion, int(TSMsgAnswer::Cancel));
  QStringList askedDuringQuestion{u"the question never showed"_s};
  bool handedOver = false;
  Ui.DuringDialog = [&] {
    if (std::exchange(handedOver, true)) return;
    HandOverAgain();
    QTest::qWait(400);
    askedDuringQuestion = Ui.DialogTexts().mid(1);
  };
  Form->mniExit->trigger();
  EXPECT_TRUE(askedDuringQuestion.isEmpty()) << askedDuringQuestion.join(u'|').toStdString();
  EXPECT_TRUE(Form->isVisible());
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->CustomFormFile()->Modified());
  QTRY_VERIFY(DDEHandler().IsEmpty());
  FlushDeletes();
  EXPECT_FALSE(window);
  TfrmCustom* reopened = FindCustomFormByPath(Path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_FALSE(reopened->CustomFormFile()->Modified());
  EXPECT_FALSE(reopened->CustomFormFile()->Readonly());
  EXPECT_EQ(Ui.DialogTexts(), QStringList({saveQuestion, GetEventMessage(7111, {u"vendite.sqry"_s})}));
}

}  // namespace
