// Documents and requests handed over while the user is in a dialog or a question: the save
// dialog of "Salva con nome...", the save question of "Esci" and the explorer. What is
// handed over waits for the dialog to close and opens after it, so that the window the
// dialog belongs to is never closed under it, and what opens comes to the front.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

#include "foundation/messages.h"
#include "gui/producthost.h"
#include "platform/singleinstance.h"
#include "query/queryfile.h"
#include "shell/ddehandler.h"
#include "shell/explorer.h"
#include "maindemofixture.h"
#include "notedocument.h"
#include "shellfixture.h"
#include "support/windowsystem.h"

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
    const auto shown = [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); };
    if (!QTest::qWaitFor(shown, 10000)) return;
    HandOverAgain();
    // The user looks for the folder meanwhile.
    QTest::qWait(400);
    askedInDialog = Ui.DialogTexts();
    auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
    if (!name) return dialog->reject();
    // Back in the dialog, the user types the name in its field.
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, u"vendite 2011"_s);
    // A question of the dialog's own (the name is taken) is told and the dialog cancelled.
    QTimer dialogQuestion;
    QObject::connect(&dialogQuestion, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        askedInDialog << box->text();
        box->reject();
        dialog->reject();
      }
    });
    dialogQuestion.start(50);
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

// The main window on the demo answering the channel's copy-data requests, as the program
// wires it.
class ModalHandOverOnTheDemo : public TSMainWindowOnTheDemo {
 protected:
  void SetUp() override {
    TfrmExplorer::RepositoryTreeBuilt() = false;
    TSMainWindowOnTheDemo::SetUp();
    if (HasFatalFailure()) return;
    Host.OnCopyData = [this](int AKind, const QString& AText) { return Form->CopyDataRequest(AKind, AText); };
    ASSERT_FALSE(Host.HandOverToRunningInstance());
  }
  void TearDown() override {
    TSMainWindowOnTheDemo::TearDown();
    TfrmExplorer::RepositoryTreeBuilt() = false;
  }
  // Another program hands a request over to be opened when the program is free, as a line
  // on the channel's socket.
  void HandOverRequest(QLocalSocket& AClient, const QString& ARequest) const {
    AClient.connectToServer(TSSingleInstance(Channel).SocketPath());
    ASSERT_TRUE(AClient.waitForConnected(3000));
    AClient.write(TSSingleInstance::EncodeRequest({u"copydata0"_s, ARequest}));
    AClient.flush();
  }

  const QString Channel = u"Tolvar.Velkor.ModalHandOver.%1"_s.arg(QCoreApplication::applicationPid());
  TSGuiProductHost Host{Channel};
};

// Esplora...; while the explorer shows, another program hands over a request for the sales
// template; the user looks around and closes the explorer. The request opens only then, in
// the main window's active window, in front of the others.
TEST_F(ModalHandOverOnTheDemo, ARequestHandedOverWhileTheExplorerShowsOpensAfterItInFront) {
  const QString request =
      u"<request name=\"tolvar.query\"><datawarehouse objectcode=\"%1\">"
      "<user objectcode=\"%2\" password=\"%3\"/>"
      "<datamart objectcode=\"%4\"><source objectcode=\"VENDITE_REGIONE\" objectkind=\"4\" caption=\"Vendite\"/>"
      "</datamart></datawarehouse></request>"_s.arg(Demo->GetCode(), QString::fromUtf16(DemoAdminUser),
                                                   TSProduct::DefaultDemoAdminPassword(),
                                                   QString::fromUtf16(DemoDatamart));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  QLocalSocket client;
  QString duringExplorer = u"the explorer never showed"_s;
  QTimer::singleShot(0, [&] {
    TfrmExplorer* explorer = nullptr;
    const auto shown = [&] { return (explorer = qobject_cast<TfrmExplorer*>(QApplication::activeModalWidget())); };
    if (!QTest::qWaitFor(shown, 10000)) return;
    HandOverRequest(client, request);
    const bool queued = QTest::qWaitFor([&] { return !Form->XMLOpenQueue().isEmpty(); }, 10000);
    // The user looks around in the explorer meanwhile.
    QTest::qWait(400);
    duringExplorer = !queued ? u"the request never arrived"_s
                     : CustomForms().isEmpty() ? QString()
                                               : u"a window opened under the explorer"_s;
    QueueWindowSystemClick(explorer->pbCancel);
  });
  Form->UpdateBar();
  Form->Command(u"mniExplorer"_s)->trigger();
  EXPECT_TRUE(duringExplorer.isEmpty()) << duringExplorer.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([] { return CustomForms().size() == 1; }, 30000))
      << Ui.DialogTexts().join(u'|').toStdString();
  EXPECT_TRUE(Form->XMLOpenQueue().isEmpty());
  TfrmCustom* window = CustomForms().constFirst();
  EXPECT_EQ(window->windowTitle(), u"Vendite"_s);
  // The explorer gone, the new window is the main window's active one, above the others.
  EXPECT_FALSE(Form->Explorer()->isVisible());
  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Form->CurrentCustomForm(), window);
  EXPECT_EQ(Form->mdiArea->activeSubWindow(), window);
  EXPECT_EQ(Form->mdiArea->subWindowList(QMdiArea::StackingOrder).constLast(), window);
  EXPECT_TRUE(Ui.DialogTexts().isEmpty()) << Ui.DialogTexts().join(u'|').toStdString();
}

}  // namespace
