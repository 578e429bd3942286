// The connection dialog and the connection list on real files: the enabling rules, the
// refusals, files written, renamed and moved and found again by a fresh repository, failed
// writes and moves that keep the old file, deletions that wait for Ok, all users' files
// that are never written, the login password kept out of the files, the remote test, and
// the demo switch.
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "../demo/demotarget.h"
#include "demonames.h"
#include "enginetargets.h"
#include "foundation/list.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/kernelobjectmodel.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"
#include "shell/connectionforms.h"
#include "shell/login.h"
#include "shell/pellam.h"
#include "formats/userprefs.h"
#include "legacy/legacyconnections.h"
#include "platform/registry.h"
#include "support/filesizelimit.h"
#include "support/remoteaccessservice.h"
#include "support/scriptedui.h"
#include "support/scriptedform.h"
#include "support/secretbytes.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

using TfrmScriptedConnection = TSScriptedForm<TfrmConnection>;

// The list whose connection dialogs run the scripts queued for them, in order.
class TfrmScriptedConnections : public TSScriptedForm<TfrmConnections> {
 public:
  // OpenConnection takes one script from the front for each dialog it opens, so a test queues them
  // before the click that opens the dialog, in the order of the clicks.
  std::deque<std::function<void(TfrmScriptedConnection&)>> ConnectionScripts;
  // Counts each connection dialog the list opens, with a script or without; a zero shows that a
  // refused edit never got as far as a dialog.
  int OpenedConnections = 0;

 protected:
  // Stands in for the list's own way of opening a connection: New and Edit get a scripted dialog,
  // and its result goes back to the list, which acts on it as on a user's answer.
  int OpenConnection(TSConnection& AConnection) override {
    ++OpenedConnections;
    TfrmScriptedConnection form;
    if (!ConnectionScripts.empty()) {
      // Copied before pop_front, which destroys the element that front() refers to.
      form.Script = ConnectionScripts.front();
      ConnectionScripts.pop_front();
    }
    return form.Open(AConnection);
  }
};

// A file that cannot be opened reads as empty bytes, just like an empty file. A test that searches
// the bytes for something forbidden has to make sure first that they are not empty.
QByteArray ConnFileBytes(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the folders above the file as well and replaces a file already there. Empty bytes give a
// file of size 0, and a path such as "Vendite.conn.hist/keep" turns the backup's name into a
// folder.
bool WriteConnFile(const QString& APath, const QByteArray& ABytes) {
  QDir().mkpath(QFileInfo(APath).path());
  QFile file(APath);
  return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
}

// Gives each test a private program folder, home and all users' folder under one temporary root,
// so that the dialogs and repositories work on real files. The environment variables and
// Product().AppPath belong to the whole process, so SetUp keeps their values and TearDown puts
// them back. Messages go to Ui, where Said() collects them and queued answers reply to questions.
class ConnectionDialogs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    FSavedHome = qEnvironmentVariable("HOME");
    FSavedConfigDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    FSavedAppPath = Product().AppPath;
    // Each test has its own program, home and all users' folders.
    QDir(Root.path()).mkpath(u"program"_s);
    QDir(Root.path()).mkpath(u"home"_s);
    QDir(Root.path()).mkpath(u"xdg/Tolvar"_s);
    // The folders have to be redirected before a test saves a connection or opens a repository, or
    // it would work on the real folders of whoever runs the tests.
    qputenv("HOME", ProgramFolderOf(u"home"_s).toUtf8());
    qputenv("XDG_CONFIG_DIRS", ProgramFolderOf(u"xdg"_s).toUtf8());
    Product().AppPath = ProgramFolderOf(u"program"_s);
    // A data warehouse's home: its configuration file in System.
    Home = ProgramFolderOf(u"warehouse"_s);
    // CheckData refuses a home path that names a missing file, so the file has to exist. Its text
    // is no real configuration; tests that open or compare data warehouses write their own.
    ASSERT_TRUE(WriteConnFile(ConfigurationFile(), "configuration"));
  }
  void TearDown() override {
    qputenv("HOME", FSavedHome.toUtf8());
    qputenv("XDG_CONFIG_DIRS", FSavedConfigDirs.toUtf8());
    Product().AppPath = FSavedAppPath;
  }

  QString ProgramFolderOf(const QString& AName) const { return Root.filePath(AName); }
  QString UserFolder() const { return ProgramFolderOf(u"home"_s); }
  QString ProgramFolder() const { return ProgramFolderOf(u"program"_s); }
  QString AllUsersFolder() const { return ProgramFolderOf(u"xdg/Tolvar"_s); }
  QString ConfigurationFile() const { return Home + u"/System/Datawarehouse.conf"_s; }
  // Hidden files and backups are listed, folders are not. The order is by name, so a test can
  // compare the whole list and so notice a file left behind as well as one missing.
  static QStringList FilesIn(const QString& AFolder) {
    return QDir(AFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // What the dialogs said since the last call, without markup.
  QStringList Said() { return Ui.TakeShownTexts(); }
  // Builds the expected text from the message's number and arguments and takes out the markup as
  // for the shown texts, so the tests depend on which message is said and not on its wording.
  static QString Message(int AId, const QStringList& AArgs = {}) {
    return SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
  }

  // A connection file written as the dialog writes it, in AFolder.
  void SaveConnection(const QString& AName, bool AUserFolder, int APort = 7000) {
    // The code and the name are both AName, which is what Find looks for later. AUserFolder
    // decides between the home and the program's folder. The assertion below ends only this
    // helper: a calling test goes on after a failed save.
    TSConnection connection;
    connection.SetCode(AName);
    connection.SetName(AName);
    connection.SetFileName(AName + u".conn"_s);
    connection.HomePath = Home;
    connection.IPAddress = u"10.0.0.5"_s;
    connection.IPPort = quint16(APort);
    connection.ConnectionModes = TSConnectionModes{TSConnectionMode::cmLan, TSConnectionMode::cmSocket};
    if (AUserFolder) connection.Options.Include(TSConnectionOption::coUserHomePath);
    ASSERT_TRUE(connection.SaveToProductFile(TSProductFileKind::pfkConnection));
  }

  // The data warehouse of a fresh repository whose connection has the code.
  static const TSDatawarehouse* Find(const TSRepository& ARepository, const QString& ACode) {
    // Returns null when no connection has the code. The pointer leads into the repository's own
    // list, so it is good only as long as that repository lives and keeps the entry.
    for (const TSObject* object : ARepository.Datawarehouses) {
      const auto* datawarehouse = static_cast<const TSDatawarehouse*>(object);
      if (datawarehouse->Connection->GetCode() == ACode) return datawarehouse;
    }
    return nullptr;
  }

  QTemporaryDir Root;
  // The folder above System, without a closing slash. The dialog shows the path of the
  // configuration file inside it, while the connection stores this folder.
  QString Home;
  // Answers have to be queued before the click that asks the question, since the click returns
  // only once the question is answered.
  TSScriptedMessageUI Ui;

 private:
  QString FSavedHome, FSavedConfigDirs, FSavedAppPath;
};

// The columns are 0 for the name, 1 for the full path of the file and 2 for the modes. The path
// follows from the options: with none set, as here, it lies in the program's folder.
TEST_F(ConnectionDialogs, RowTextsNameTheModesLocalFirst) {
  struct Case {
    TSConnectionModes Modes;
    const char16_t* Expected;
  };
  for (const Case& c : {Case{TSConnectionModes{TSConnectionMode::cmLan}, u"Locale"},
                        Case{TSConnectionModes{TSConnectionMode::cmLan, TSConnectionMode::cmSocket}, u"Locale, Remoto"},
                        Case{TSConnectionModes{TSConnectionMode::cmSocket}, u"Remoto"}}) {
    TSDatawarehouse datawarehouse;
    datawarehouse.Connection->ConnectionModes = c.Modes;
    datawarehouse.Connection->SetFileName(u"Vendite nord.conn"_s);
    datawarehouse.Connection->SetName(u"Le vendite"_s);
    const QStringList texts = TfrmConnections::NodeTexts(datawarehouse);
    EXPECT_EQ(texts[2], QString::fromUtf16(c.Expected));
    EXPECT_EQ(texts[0], u"Le vendite");
    EXPECT_EQ(texts[1], ProgramFolder() + u"/Vendite nord.conn"_s);
    // With this set, the first column changes from the connection's name to its file name without
    // the .conn ending.
    datawarehouse.Connection->UseFileName = true;
    EXPECT_EQ(TfrmConnections::NodeTexts(datawarehouse)[0], u"Vendite nord");
  }
  // The demo is made in memory by the program, so its row has no file path to show.
  const std::unique_ptr<TSDatawarehouse> demo = CreateDemoDatawarehouse();
  EXPECT_TRUE(TfrmConnections::NodeTexts(*demo)[1].isEmpty());
}

TEST_F(ConnectionDialogs, EnablingRulesAndWhatTheyStore) {
  TSConnection connection;
  connection.SetCode(u"VENDITE"_s);
  connection.SetFileName(u"VENDITE.conn"_s);
  connection.HomePath = Home;
  connection.IPAddress = u"10.0.0.5"_s;
  connection.IPPort = 7000;
  connection.ConnectionModes = TSConnectionModes{TSConnectionMode::cmLan, TSConnectionMode::cmSocket};
  // Set while both modes are on, the one state here in which its box is enabled. Turning Remote
  // off below must then store false, although the box keeps its tick.
  connection.ForceConnectionModeInput = true;
  TfrmConnection form;
  form.LinkConnection(connection);
  EXPECT_EQ(form.txtHomePath->text(), ConfigurationFile());
  EXPECT_TRUE(form.cbForceConnectionModeInput->isEnabled());
  EXPECT_TRUE(form.rbApplicationHomePath->isChecked());
  EXPECT_FALSE(form.cbAllUsersHomePath->isEnabled());

  // Remote starts ticked because the connection has cmSocket, so this click takes it off.
  form.cbRemote->click();
  // The casts give the list one element type; a braced list of different widget pointers would not
  // compile.
  for (QWidget* control : {static_cast<QWidget*>(form.txtIPAddress), static_cast<QWidget*>(form.txtIPPort),
                           static_cast<QWidget*>(form.pbTest), static_cast<QWidget*>(form.cbForceConnectionModeInput)})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_TRUE(form.cbForceConnectionModeInput->isChecked());
  // All users' folder is never written: its box stays off whatever folder is chosen.
  form.rbUserHomePath->click();
  EXPECT_FALSE(form.cbAllUsersHomePath->isEnabled());
  ASSERT_TRUE(form.CheckData());
  // Copies the controls to the connection. Until here only the form has changed, and the checks
  // that follow read the connection: the disabled choice arrives as false, and cmLan is the only
  // mode left.
  form.InternalApply();
  EXPECT_FALSE(connection.ForceConnectionModeInput);
  EXPECT_EQ(connection.ConnectionModes, TSConnectionModes{TSConnectionMode::cmLan});
  EXPECT_EQ(connection.Options, TSConnectionOptions{TSConnectionOption::coUserHomePath});
  // The home is the folder above System, not the folder of the file.
  EXPECT_EQ(connection.HomePath, Home);
  // The port edit takes only 1 to 65535.
  EXPECT_EQ(form.txtIPPort->minimum(), 1);
  EXPECT_EQ(form.txtIPPort->maximum(), 65535);
}

TEST_F(ConnectionDialogs, RefusalsStopAtTheControlWithTheirMessage) {
  SaveConnection(u"Esistente"_s, false);
  // One row for each refusal. All fields before the faulty one are valid, so that the message can
  // come only from the one under test.
  struct Case {
    const char16_t* Name;
    bool Local, Remote;
    QString HomePath;
    const char16_t* Address;
    QString Expected;
  };
  const QString missing = Home + u"/System/Nessuno.conf"_s;
  // The rows also show which checks depend on the mode. An empty home path is refused with 9882
  // when Local is on; in the last row, with Remote alone, the same empty path passes and the check
  // stops at the missing address instead.
  const Case cases[] = {
      {u"", true, false, ConfigurationFile(), u"", Message(9878, {u"Nome file"_s})},
      {u"a/b", true, false, ConfigurationFile(), u"", Message(9106, {u"a/b"_s})},
      {u"Esistente", true, false, ConfigurationFile(), u"", Message(9102, {u"Esistente.conn"_s})},
      {u"Nuova", false, false, ConfigurationFile(), u"", Message(9899)},
      {u"Nuova", true, false, QString(), u"", Message(9882)},
      {u"Nuova", true, false, missing, u"", Message(9101, {missing})},
      {u"Nuova", false, true, QString(), u"", Message(9878, {u"Indirizzo"_s})},
  };
  for (const Case& c : cases) {
    TSDatawarehouse datawarehouse;
    TfrmConnection form;
    form.LinkConnection(*datawarehouse.Connection);
    form.txtFileName->setText(QString::fromUtf16(c.Name));
    form.cbLocal->setChecked(c.Local);
    form.cbRemote->setChecked(c.Remote);
    // setChecked does not emit clicked as click() does, so the enabling rules are brought in line
    // by hand before the remaining fields are filled.
    form.UpdateControls();
    form.txtHomePath->setText(c.HomePath);
    form.txtIPAddress->setText(QString::fromUtf16(c.Address));
    EXPECT_FALSE(form.CheckData()) << QString::fromUtf16(c.Name).toStdString();
    const QStringList said = Said();
    // Exactly one message: the check ends at the first refusal and does not go on to complain
    // about later fields.
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0], c.Expected);
  }
}

TEST_F(ConnectionDialogs, NewRenamedAndMovedConnectionIsFoundAgainLeavingOnlyBackups) {
  // This one connection goes through all three dialogs below, so each starts from the file name
  // and folder the one before left, and no repository is involved until the end.
  TSDatawarehouse created;
  TfrmScriptedConnection form;
  form.Script = [&](TfrmScriptedConnection& f) {
    EXPECT_EQ(f.txtIPPort->value(), 7000);
    f.txtFileName->setText(u"Vendite"_s);
    f.txtHomePath->setText(ConfigurationFile());
    f.cbRemote->click();
    f.txtIPAddress->setText(u"10.1.2.3"_s);
    // Has to come after the click on Remote: the box is enabled only with both modes on, and
    // click() on a disabled box does nothing.
    f.cbForceConnectionModeInput->click();
    f.pbOk->click();
  };
  created.Connection->IPPort = 7000;
  ASSERT_EQ(form.Open(*created.Connection), TSModalResult::mrOk);
  EXPECT_EQ(FilesIn(ProgramFolder()), QStringList{u"Vendite.conn"_s});

  // Renamed in the program's folder, then moved to the user's.
  for (const auto& [name, user] : {std::pair{u"Vendite Nord"_s, false}, std::pair{u"Vendite Sud"_s, true}}) {
    TfrmScriptedConnection edit;
    // The names from the structured binding are captured as copies, because C++17 does not let a
    // lambda capture such names directly.
    edit.Script = [&, name = name, user = user](TfrmScriptedConnection& f) {
      f.txtFileName->setText(name);
      (user ? f.rbUserHomePath : f.rbApplicationHomePath)->click();
      f.txtIPPort->setValue(7001);
      f.pbOk->click();
    };
    ASSERT_EQ(edit.Open(*created.Connection), TSModalResult::mrOk);
  }
  // Each step leaves its old file as a backup where it was: the rename leaves Vendite.conn.hist,
  // the move leaves Vendite Nord.conn.hist. The order is by character, and the space in "Vendite
  // Nord" sorts before the dot in "Vendite.conn".
  EXPECT_EQ(FilesIn(ProgramFolder()), QStringList({u"Vendite Nord.conn.hist"_s, u"Vendite.conn.hist"_s}));
  EXPECT_EQ(FilesIn(UserFolder()), QStringList{u"Vendite Sud.conn"_s});

  // A fresh repository knows only what is on disk, so the values found below were really written
  // and not just kept in the connection edited above.
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  // Still found under the first name: renaming changes the file name, while the code stays as it
  // was when the connection was made.
  const TSDatawarehouse* found = Find(repository, u"Vendite"_s);
  ASSERT_NE(found, nullptr);
  const TSConnection& connection = *found->Connection;
  EXPECT_EQ(connection.FileName(), u"Vendite Sud.conn");
  EXPECT_EQ(connection.HomePath, Home);
  EXPECT_EQ(connection.IPAddress, u"10.1.2.3");
  EXPECT_EQ(connection.IPPort, 7001);
  // Local, Remote and the forced choice of mode are all on here. With Local alone the same text is
  // "100", as the next test shows.
  EXPECT_EQ(connection.ConnectionModeParams(), u"111");
  EXPECT_EQ(connection.Options, TSConnectionOptions{TSConnectionOption::coUserHomePath});
  EXPECT_EQ(repository.Datawarehouses.Count(), 1);
}

TEST_F(ConnectionDialogs, OkWithoutChangeIgnoresAndAnyFieldChangeSaves) {
  SaveConnection(u"Vendite"_s, false);
  const QString path = ProgramFolder() + u"/Vendite.conn"_s;
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  // Find returns a const pointer, but the repository itself is not const, so the connection may be
  // changed through the cast. The dialog then edits the repository's own object.
  TSConnection& connection = *const_cast<TSDatawarehouse*>(Find(repository, u"Vendite"_s))->Connection;
  const QByteArray before = ConnFileBytes(path);

  TfrmScriptedConnection unchanged;
  unchanged.Script = [](TfrmScriptedConnection& f) { f.pbOk->click(); };
  // Ok without a change answers mrIgnore and not mrOk, and writes nothing: the bytes are the same
  // and no backup appears.
  EXPECT_EQ(unchanged.Open(connection), TSModalResult::mrIgnore);
  EXPECT_EQ(ConnFileBytes(path), before);
  EXPECT_EQ(FilesIn(ProgramFolder()), QStringList{u"Vendite.conn"_s});

  // Each of the fields beside the file's name is a change worth saving.
  const std::function<void(TfrmScriptedConnection&)> edits[] = {
      [](TfrmScriptedConnection& f) { f.txtIPAddress->setText(u"10.9.9.9"_s); },
      [](TfrmScriptedConnection& f) { f.txtIPPort->setValue(7100); },
      [](TfrmScriptedConnection& f) { f.cbRemote->click(); },
      [this](TfrmScriptedConnection& f) {
        const QString other = ProgramFolderOf(u"other"_s);
        // The file is made first because Ok refuses a home path whose configuration file is
        // missing. An assertion inside a script ends only the script.
        ASSERT_TRUE(WriteConnFile(other + u"/System/Datawarehouse.conf"_s, "other"));
        f.txtHomePath->setText(other + u"/System/Datawarehouse.conf"_s);
      },
  };
  // The edits add up, since each dialog opens on the connection the last one saved. Each round
  // therefore takes the bytes anew and expects the backup to hold the state just before it, not
  // the first one.
  for (const auto& edit : edits) {
    const QByteArray old = ConnFileBytes(path);
    TfrmScriptedConnection form;
    form.Script = [&](TfrmScriptedConnection& f) {
      edit(f);
      f.pbOk->click();
    };
    EXPECT_EQ(form.Open(connection), TSModalResult::mrOk);
    EXPECT_NE(ConnFileBytes(path), old);
    // The file replaced in place keeps the previous one as its backup.
    EXPECT_EQ(ConnFileBytes(path + u".hist"_s), old);
  }
  TSRepository fresh;
  ASSERT_TRUE(fresh.Open());
  // Has the result of all four edits. The address and port are still in the file although the
  // third edit turned Remote off, which only disables their fields.
  const TSConnection& read = *Find(fresh, u"Vendite"_s)->Connection;
  EXPECT_EQ(read.IPAddress, u"10.9.9.9");
  EXPECT_EQ(read.IPPort, 7100);
  EXPECT_EQ(read.ConnectionModeParams(), u"100");
  EXPECT_EQ(read.HomePath, ProgramFolderOf(u"other"_s));
}

TEST_F(ConnectionDialogs, FailedWriteOrMoveKeepsTheOldFileAndTheDialogOpen) {
  SaveConnection(u"Vendite"_s, false);
  const QString path = ProgramFolder() + u"/Vendite.conn"_s;
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  TSConnection& connection = *const_cast<TSDatawarehouse*>(Find(repository, u"Vendite"_s))->Connection;
  const QByteArray before = ConnFileBytes(path);

  // A write that cannot complete: in place, and under a new name.
  for (const QString& name : {u"Vendite"_s, u"Vendite Nord"_s}) {
    TfrmScriptedConnection form;
    // Starts false and is checked after Open has returned, so the test also fails if the script
    // never runs.
    bool stayed = false;
    form.Script = [&](TfrmScriptedConnection& f) {
      f.txtFileName->setText(name);
      f.txtIPAddress->setText(u"10.9.9.9"_s);
      {
        // The limit holds only within these braces, around the click on Ok, so neither Cancel nor
        // the test's own later files are affected.
        const TSFileSizeLimit limit(16);
        f.pbOk->click();
      }
      stayed = f.isVisible();
      // A refused Ok leaves the dialog open, and Open would not return without this click.
      f.pbCancel->click();
    };
    EXPECT_NE(form.Open(connection), TSModalResult::mrOk);
    EXPECT_TRUE(stayed);
    // The message names the file that could not be written, which in the second round is the new
    // name and not the connection's present file.
    EXPECT_TRUE(Said().contains(Message(9109, {ProgramFolder() + u'/' + name + u".conn"_s})));
    EXPECT_EQ(ConnFileBytes(path), before);
    EXPECT_FALSE(QFile::exists(ProgramFolder() + u"/Vendite Nord.conn"_s));
    // Cancel gave the connection back its name and address.
    EXPECT_EQ(connection.FileName(), u"Vendite.conn");
    EXPECT_EQ(connection.IPAddress, u"10.0.0.5");
  }

  // The old file cannot move to its backup name, which a folder holds: the new file goes
  // again.
  ASSERT_TRUE(WriteConnFile(path + u".hist/keep"_s, "kept"));
  TfrmScriptedConnection form;
  // Without the size limit the new file can be written, so this time the failure comes one step
  // later, when the old file is to be put aside.
  form.Script = [&](TfrmScriptedConnection& f) {
    f.txtFileName->setText(u"Vendite Nord"_s);
    f.pbOk->click();
    EXPECT_TRUE(f.isVisible());
    f.pbCancel->click();
  };
  EXPECT_NE(form.Open(connection), TSModalResult::mrOk);
  // The message names the old file, the one that could not be moved. It stays as it was, and
  // removing the new one keeps the connection from being listed twice.
  EXPECT_TRUE(Said().contains(Message(9125, {path})));
  EXPECT_EQ(ConnFileBytes(path), before);
  EXPECT_FALSE(QFile::exists(ProgramFolder() + u"/Vendite Nord.conn"_s));
}

TEST_F(ConnectionDialogs, RenameOntoAnotherConnectionsFileIsRefused) {
  SaveConnection(u"Vendite"_s, false);
  SaveConnection(u"Acquisti"_s, false);
  const QByteArray other = ConnFileBytes(ProgramFolder() + u"/Acquisti.conn"_s);
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  TSConnection& connection = *const_cast<TSDatawarehouse*>(Find(repository, u"Vendite"_s))->Connection;
  TfrmConnection form;
  // Linking and checking are enough here: the refusal comes from CheckData, before anything is
  // written, so the dialog need not be opened.
  form.LinkConnection(connection);
  form.txtFileName->setText(u"Acquisti"_s);
  EXPECT_FALSE(form.CheckData());
  // Only another connection's file counts as taken. Keeping its own name is no refusal, as an Ok
  // without change passes.
  EXPECT_EQ(Said(), QStringList{Message(9102, {u"Acquisti.conn"_s})});
  EXPECT_EQ(ConnFileBytes(ProgramFolder() + u"/Acquisti.conn"_s), other);
}

TEST_F(ConnectionDialogs, DeletionsWaitForOkAndCancelKeepsEverything) {
  SaveConnection(u"Vendite"_s, false);
  SaveConnection(u"Acquisti"_s, true);
  // Cancel goes first because it must leave both files in place for the second round, which
  // deletes them.
  for (const bool confirm : {false, true}) {
    TSRepository repository;
    ASSERT_TRUE(repository.Open());
    ASSERT_EQ(repository.Datawarehouses.Count(), 2);
    TfrmScriptedConnections form;
    form.Script = [&](auto& f) {
      EXPECT_FALSE(f.pbDelete->isEnabled());
      // Two rows are selected: Delete takes any number of them, whereas Edit works on a single one
      // and stays off.
      f.vtvConnections->selectAll();
      EXPECT_TRUE(f.pbDelete->isEnabled());
      EXPECT_FALSE(f.pbEdit->isEnabled());
      Ui.QueueAnswer(TSMsgAnswer::Yes);
      f.pbDeleteClick();
      EXPECT_EQ(f.vtvConnections->topLevelItemCount(), 0);
      // Nothing moves before Ok.
      EXPECT_TRUE(QFile::exists(ProgramFolder() + u"/Vendite.conn"_s));
      (confirm ? f.pbOk : f.pbCancel)->click();
    };
    // The repository follows the dialog's result: 2 connections remain after Cancel, none after
    // Ok, although the list in the dialog was empty both times.
    EXPECT_EQ(form.Open(repository), confirm ? TSModalResult::mrOk : TSModalResult::mrCancel);
    EXPECT_EQ(Said(), QStringList{Message(7125)});
    EXPECT_EQ(repository.Datawarehouses.Count(), confirm ? 0 : 2);
  }
  // Deleting puts each file aside under its backup name, in the folder it was in, and does not
  // erase it.
  EXPECT_EQ(FilesIn(ProgramFolder()), QStringList{u"Vendite.conn.hist"_s});
  EXPECT_EQ(FilesIn(UserFolder()), QStringList{u"Acquisti.conn.hist"_s});
}

TEST_F(ConnectionDialogs, NewConnectionJoinsTheRepositoryOnOk) {
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  TfrmScriptedConnections form;
  // Queued before the list opens and run later, inside pbNewClick. The first lines check what a
  // new connection starts with: port 55555, Local only and no home path.
  form.ConnectionScripts.push_back([&](TfrmScriptedConnection& f) {
    EXPECT_EQ(f.txtIPPort->value(), 55555);
    EXPECT_TRUE(f.cbLocal->isChecked());
    EXPECT_FALSE(f.cbRemote->isChecked());
    EXPECT_TRUE(f.txtHomePath->text().isEmpty());
    f.txtFileName->setText(u"Magazzino"_s);
    f.rbUserHomePath->click();
    f.txtHomePath->setText(ConfigurationFile());
    f.pbOk->click();
  });
  form.Script = [&](auto& f) {
    f.pbNewClick();
    // By the time pbNewClick returns, the nested dialog has been confirmed and its row is in the
    // list; the repository gets the connection only with the list's own Ok.
    ASSERT_EQ(f.vtvConnections->topLevelItemCount(), 1);
    EXPECT_EQ(f.vtvConnections->topLevelItem(0)->text(0), u"Magazzino");
    EXPECT_EQ(f.vtvConnections->topLevelItem(0)->text(1), UserFolder() + u"/Magazzino.conn"_s);
    f.pbOk->click();
  };
  EXPECT_EQ(form.Open(repository), TSModalResult::mrOk);
  ASSERT_EQ(repository.Datawarehouses.Count(), 1);
  // The code of a new connection is the file name typed for it, without the ending.
  EXPECT_EQ(static_cast<TSDatawarehouse*>(repository.Datawarehouses.Item(0))->Connection->GetCode(), u"Magazzino");
}

TEST_F(ConnectionDialogs, AllUsersConnectionIsListedDisabledAndNeverWritten) {
  // Fixed permissions, 0755 for the folder and 0644 for the file below, keep the result from
  // depending on the umask of whoever runs the test.
  ASSERT_TRUE(QFile::setPermissions(AllUsersFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                          QFile::ExeOther));
  {
    // Saved directly, since the dialog offers no way to write there. The two options together
    // choose all users' folder; coUserHomePath alone would choose the home.
    TSConnection shared;
    shared.SetCode(u"Condivisa"_s);
    shared.SetFileName(u"Condivisa.conn"_s);
    shared.HomePath = Home;
    shared.Options = TSConnectionOptions{TSConnectionOption::coUserHomePath, TSConnectionOption::coAllUsersHomePath};
    ASSERT_TRUE(shared.SaveToProductFile(TSProductFileKind::pfkConnection));
  }
  const QString path = AllUsersFolder() + u"/Condivisa.conn"_s;
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  const QByteArray before = ConnFileBytes(path);
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  ASSERT_EQ(repository.Datawarehouses.Count(), 1);
  for (const bool ok : {false, true}) {
    TfrmScriptedConnections form;
    form.Script = [&](auto& f) {
      ASSERT_EQ(f.vtvConnections->topLevelItemCount(), 1);
      QTreeWidgetItem* item = f.vtvConnections->topLevelItem(0);
      EXPECT_TRUE(item->isDisabled());
      item->setSelected(true);
      EXPECT_FALSE(f.pbEdit->isEnabled());
      EXPECT_FALSE(f.pbDelete->isEnabled());
      // Calling the handler directly goes past the disabled button, so the handler itself has to
      // refuse the row. OpenedConnections then shows that it did.
      f.pbEditClick();
      (ok ? f.pbOk : f.pbCancel)->click();
    };
    form.Open(repository);
    EXPECT_EQ(form.OpenedConnections, 0);
  }
  EXPECT_EQ(ConnFileBytes(path), before);
  // The list of files is compared too, as a backup beside the unchanged file would also mean that
  // something had been written.
  EXPECT_EQ(FilesIn(AllUsersFolder()), QStringList{u"Condivisa.conn"_s});
  EXPECT_EQ(repository.Datawarehouses.Count(), 1);
}

TEST_F(ConnectionDialogs, TypedLoginPasswordNeverReachesTheFile) {
  SaveConnection(u"Vendite"_s, false);
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  TSConnection& connection = *const_cast<TSDatawarehouse*>(Find(repository, u"Vendite"_s))->Connection;
  // The accented letters have different bytes in Latin-1 and UTF-8, unlike plain ASCII letters.
  const QString password = u"Segreto-àè-42"_s;
  connection.Credentials.UserCode = u"Admin"_s;
  connection.Credentials.Password = password;
  // Two ways of saving: first in place, with a changed port, then under a new name. The search
  // below covers the backups too, because FilesIn lists them.
  for (const QString& name : {u"Vendite"_s, u"Vendite Nord"_s}) {
    TfrmScriptedConnection form;
    form.Script = [&](TfrmScriptedConnection& f) {
      f.txtFileName->setText(name);
      f.txtIPPort->setValue(7002);
      f.pbOk->click();
    };
    ASSERT_EQ(form.Open(connection), TSModalResult::mrOk);
  }
  for (const QString& file : FilesIn(ProgramFolder()))
    EXPECT_FALSE(BytesHoldText(ConnFileBytes(ProgramFolder() + u'/' + file), password)) << file.toStdString();
}

TEST_F(ConnectionDialogs, RemoteTestNamesTheServiceOrSaysWhyNot) {
  TSRemoteAccessService service;
  // The number of a port that was just in use: the service that held it ends with the block below,
  // and nothing of the test listens there any more.
  quint16 closedPort = 0;
  {
    TSRemoteAccessService gone;
    closedPort = gone.Port();
  }
  struct Case {
    const char16_t* Greeting;
    bool Closed;
    int Expected;
  };
  // A service that greets with "600" is recognised and named in 6050, one that answers with
  // something else gets 9093, and a port where nobody answers gets 9091, whatever the greeting
  // says.
  for (const Case& c : {Case{u"600", false, 6050}, Case{u"Benvenuto", false, 9093}, Case{u"600", true, 9091}}) {
    service.Greeting = QString::fromUtf16(c.Greeting);
    const quint16 port = c.Closed ? closedPort : service.Port();
    TSConnection connection;
    TfrmConnection form;
    form.LinkConnection(connection);
    // A connection made here starts with Remote off, so the click turns it on and enables the
    // address, the port and the test button.
    form.cbRemote->click();
    form.txtIPAddress->setText(u"127.0.0.1"_s);
    form.txtIPPort->setValue(port);
    form.pbTestClick();
    const QStringList said = Said();
    ASSERT_EQ(said.size(), 1) << c.Expected;
    const QString description = u"127.0.0.1:"_s + QString::number(port);
    // The failed connect's own text is a detail below the main line.
    EXPECT_EQ(said[0], Message(c.Expected, c.Expected == 9091 ? QStringList{description, QString()} : QStringList{description}));
  }
}

// "Verifica" of a port where nothing listens: the system's reason is told in Italian.
TEST_F(ConnectionDialogs, RemoteTestOfAClosedPortSaysWhyInItalian) {
  quint16 closedPort = 0;
  {
    TSRemoteAccessService gone;
    closedPort = gone.Port();
  }
  TSConnection connection;
  TfrmConnection form;
  form.LinkConnection(connection);
  form.cbRemote->click();
  form.txtIPAddress->setText(u"127.0.0.1"_s);
  form.txtIPPort->setValue(closedPort);
  form.pbTestClick();
  // Messages put off for later are brought out first, so that the count below includes them.
  DrainDeferredMessages();
  ASSERT_EQ(Ui.Dialogs.size(), 1) << Ui.DialogTexts().join(u'|').toStdString();
  // Only the first line is compared; the detail may go on below it.
  EXPECT_EQ(Ui.Dialogs[0].ExpandedText.section(u'\n', 0, 0).toStdString(), "Messaggio: 'Connessione rifiutata'.");
  // Looking at Dialogs directly leaves its entries there, so they are removed by hand.
  Ui.Dialogs.clear();
}

TEST_F(ConnectionDialogs, DemoSwitchAddsAndRemovesTheDemo) {
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  // The order matters: the first round adds the demo, and the second finds the box ticked because
  // the demo is now in the repository, then takes it out.
  for (const bool on : {true, false}) {
    TfrmScriptedConnections form;
    form.Script = [&](auto& f) {
      EXPECT_EQ(f.cbActivateDemo->isChecked(), !on);
      f.cbActivateDemo->setChecked(on);
      f.pbOk->click();
    };
    EXPECT_EQ(form.Open(repository), TSModalResult::mrOk);
    ASSERT_EQ(repository.Datawarehouses.Count(), on ? 1 : 0);
    if (on) {
      EXPECT_TRUE(static_cast<TSDatawarehouse*>(repository.Datawarehouses.Item(0))->IsDemo);
    }
  }
}

TEST_F(ConnectionDialogs, ImportAppendsWhatTheInstalledImportMakes) {
  // Stands in for the real import with one that makes a single connection in memory. The list
  // takes over the object, and true tells the dialog that the import went through.
  SetConnectionImport([](TSList& AList) {
    auto datawarehouse = std::make_unique<TSDatawarehouse>();
    datawarehouse->Connection->SetCode(u"VECCHIA"_s);
    datawarehouse->Connection->SetFileName(u"VECCHIA.conn"_s);
    AList.AddOwned(std::move(datawarehouse));
    return true;
  });
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  // After Cancel the repository is empty again, so the second round also starts from nothing and
  // must show one row, not two.
  for (const bool ok : {false, true}) {
    TfrmScriptedConnections form;
    form.Script = [&](auto& f) {
      Ui.QueueAnswer(TSMsgAnswer::Yes);
      f.pbImportClick();
      EXPECT_EQ(f.vtvConnections->topLevelItemCount(), 1);
      (ok ? f.pbOk : f.pbCancel)->click();
    };
    form.Open(repository);
    EXPECT_EQ(Said(), QStringList{Message(7132)});
    EXPECT_EQ(repository.Datawarehouses.Count(), ok ? 1 : 0);
  }
  // The installed import is shared by the whole process and would otherwise still be there for
  // later tests.
  SetConnectionImport(nullptr);
}

// A new connection whose home folder's data warehouse has the code of another connection's
// (a copy of its folder) is said at once, and still made; one of its own code is not said.
TEST_F(ConnectionDialogs, ANewConnectionToACodeInUseIsSaidAtOnce) {
  // Writes a real configuration with the given code into the home's System folder, because the
  // comparison of codes needs one it can read. The folder is made before the file is saved.
  const auto configure = [&](const QString& AHome, const QString& ACode) {
    TSDatawarehouse datawarehouse;
    datawarehouse.Connection->HomePath = AHome;
    datawarehouse.SetCode(ACode);
    datawarehouse.SetName(ACode);
    ASSERT_TRUE(QDir().mkpath(AHome + u"/System"_s));
    ASSERT_TRUE(datawarehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration));
  };
  const QString copy = ProgramFolderOf(u"copia"_s), other = ProgramFolderOf(u"acquisti"_s);
  configure(Home, u"VENDITE"_s);
  configure(copy, u"VENDITE"_s);
  configure(other, u"ACQUISTI"_s);
  // Never opened: its code is still its own name.
  SaveConnection(u"Vendite"_s, true);
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  ASSERT_EQ(repository.Datawarehouses.Count(), 1);
  TfrmScriptedConnections form;
  const auto make = [&form](const QString& AName, const QString& AHome) {
    // Captures by copy: the script runs only when New is clicked, long after the arguments of make
    // are gone.
    form.ConnectionScripts.push_back([=](TfrmScriptedConnection& f) {
      f.txtFileName->setText(AName);
      f.rbUserHomePath->click();
      f.txtHomePath->setText(AHome + u"/System/Datawarehouse.conf"_s);
      f.pbOk->click();
    });
  };
  make(u"Copia"_s, copy);
  make(u"Acquisti"_s, other);
  QStringList said;
  form.Script = [&](auto& f) {
    f.pbNewClick();
    // Said() empties the record, so each entry holds the messages of one click. A click without a
    // message adds an empty text and so keeps its place in the list.
    said << Said().join(u'|');
    f.pbNewClick();
    said << Said().join(u'|');
    f.pbOk->click();
  };
  EXPECT_EQ(form.Open(repository), TSModalResult::mrOk);
  // The first new connection leads to a copy with the code VENDITE, so the message names that code
  // and the connection already using it. The second leads to ACQUISTI and says nothing. Neither is
  // refused: one connection and two new ones make 3.
  EXPECT_EQ(said, QStringList({Message(9977, {u"VENDITE"_s, u"Vendite"_s}), QString()}));
  EXPECT_EQ(repository.Datawarehouses.Count(), 3);
}

// The previous version's connections imported through Importa: Annulla leaves no file and
// a later start lists nothing new; Ok writes their files, which a later start lists.
TEST_F(ConnectionDialogs, ImportedConnectionsAreWrittenOnlyOnOk) {
  const QString legacy = u"\\SOFTWARE\\Tolvar\\Pellam"_s;
  // A guard and not a last statement, so that the registry key and the installed import go away
  // even when an assertion ends the test early.
  const auto cleanup = qScopeGuard([&] {
    TSRegistry().DeleteKey(legacy);
    SetConnectionImport(nullptr);
  });
  for (const char* code : {"NORD", "SUD"}) {
    TSRegistry key;
    ASSERT_TRUE(key.OpenKey(legacy + u"\\Connections\\"_s + QString::fromLatin1(code), true));
    ASSERT_TRUE(key.WriteString(u"Description"_s, u"Vendite "_s + QString::fromLatin1(code)));
    ASSERT_TRUE(key.WriteString(u"Modes"_s, u"10"_s));
    ASSERT_TRUE(key.WriteString(u"Home"_s, Home));
  }
  SetConnectionImport(&ImportLegacyConnections);
  // Taken after the registry entries are written, so that anything already in the home is part of
  // both sides of the comparison below.
  const QStringList before = FilesIn(UserFolder());
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "Ok" : "Annulla");
    TSRepository repository;
    ASSERT_TRUE(repository.Open());
    TfrmScriptedConnections form;
    form.Script = [&](auto& f) {
      Ui.QueueAnswer(TSMsgAnswer::Yes);
      f.pbImportClick();
      EXPECT_EQ(f.vtvConnections->topLevelItemCount(), 2);
      (ok ? f.pbOk : f.pbCancel)->click();
    };
    form.Open(repository);
    EXPECT_EQ(Said(), QStringList{Message(7132)});
    EXPECT_EQ(repository.Datawarehouses.Count(), ok ? 2 : 0);
    // Plays the part of the next start: it reads only the files, and so shows whether the import
    // left anything behind after Annulla.
    TSRepository restarted;
    ASSERT_TRUE(restarted.Open());
    EXPECT_EQ(restarted.Datawarehouses.Count(), ok ? 2 : 0);
    // The files are named after the imported description, "Vendite NORD", and not after the code
    // NORD. Appending them to the earlier list matches the order by name only while the earlier
    // names sort before "Vendite".
    EXPECT_EQ(FilesIn(UserFolder()),
              ok ? before + QStringList({u"Vendite NORD.conn"_s, u"Vendite SUD.conn"_s}) : before);
  }
}

TEST_F(ConnectionDialogs, CommandBringsTheMainWindowsListInLine) {
  SaveConnection(u"Vendite"_s, false);
  TSRegistry registry;
  // Preferences and recent files left by an earlier run would change how the main window starts,
  // so they are deleted before it is made.
  for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
    registry.DeleteKey(Product().RegistryKey(key));
  auto form = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
  ASSERT_TRUE(form->Init());
  // Set between Init and Open, so that the window opens without a login and without the demo, and
  // lists exactly the one connection saved above.
  form->UserPrefs().GUIPrefs.Options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
  form->UserPrefs().GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoActivateDemo);
  ASSERT_TRUE(form->Open());
  ASSERT_EQ(form->Datawarehouses().size(), 1);
  // The command makes its own list dialog, so a scripted subclass cannot be passed in; this hook
  // receives the dialog instead. The cast to a reference throws if some other dialog is opened.
  SetShellDialogScript([this](TfrmDialogForm& AForm) {
    auto& connections = dynamic_cast<TfrmConnections&>(AForm);
    connections.vtvConnections->selectAll();
    Ui.QueueAnswer(TSMsgAnswer::Yes);
    connections.pbDeleteClick();
    connections.pbOkClick();
  });
  EXPECT_EQ(OpenConnectionsForm(), TSModalResult::mrOk);
  // The script holds this test's address, so it must not stay installed once the test is over.
  SetShellDialogScript(nullptr);
  // Both are checked: the main window keeps a list of its own beside the repository's, and the
  // command has to bring the two in line.
  EXPECT_TRUE(form->Datawarehouses().isEmpty());
  EXPECT_EQ(form->Repository().Datawarehouses.Count(), 0);
  EXPECT_EQ(FilesIn(ProgramFolder()), QStringList{u"Vendite.conn.hist"_s});
  form.reset();
}

// A connection made in the dialog to the demo written for each engine opens its data
// warehouse and the demo's datamart on that engine's database.
class ConnectionOnEngine : public ConnectionDialogs, public testing::WithParamInterface<TSEngineTarget> {};

TEST_P(ConnectionOnEngine, MadeInTheDialogItOpens) {
  ULMARO_REQUIRE_TARGET(GetParam());
  InstallKernelObjectModel();
  TSDemoTarget& target = WrittenDemoTarget(GetParam());
  ASSERT_TRUE(target.Ready) << target.Error.toStdString();
  // Claim fills this, and it is declared at the level of the test so that the turn on the engine's
  // database is held until all the work below is done.
  std::optional<TSDatabaseTurn> turn;
  ASSERT_TRUE(target.Claim(turn)) << target.Error.toStdString();
  QString home = target.Folder.path() + u"/Demo"_s;
  // The embedded database named in full, as one outside the data folder is: the name stays
  // as it is.
  QTemporaryDir embedded;
  // The embedded engine gets a demo of its own instead of the shared one, because its
  // configuration has to name the database by its full path.
  if (GetParam().Name == u"SQLite"_s) {
    home = embedded.filePath(u"Demo"_s);
    const QString database = DemoDatabasePath(home);
    const QString password = TSProduct::DefaultDemoAdminPassword();
    QString error;
    // The usual settings come first and the full path after them; the other way round they could
    // replace the name again.
    const auto configure = [&database](TSDatabase& ADatabase) {
      ConfigureDemoSQLite(ADatabase);
      ADatabase.DatabaseName = database;
    };
    ASSERT_TRUE(WriteDemoModel(home, configure, password, password, error) && PutDemoDatabase(home, error))
        << error.toStdString();
  }

  TSDatawarehouse created;
  TfrmScriptedConnection form;
  form.Script = [&](TfrmScriptedConnection& f) {
    // The file name becomes the connection's code, which is why Find below looks for the same text
    // with the engine's name.
    f.txtFileName->setText(u"Vendite "_s + GetParam().Name);
    f.rbUserHomePath->click();
    f.txtHomePath->setText(home + u"/System/Datawarehouse.conf"_s);
    f.pbOk->click();
  };
  ASSERT_EQ(form.Open(*created.Connection), TSModalResult::mrOk);

  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  auto* datawarehouse = const_cast<TSDatawarehouse*>(Find(repository, u"Vendite "_s + GetParam().Name));
  ASSERT_NE(datawarehouse, nullptr);
  // Set in memory in place of a login dialog, and needed before Open, which signs in with them.
  datawarehouse->Connection->Credentials.UserCode = QString::fromUtf16(DemoAdminUser);
  datawarehouse->Connection->Credentials.Password = TSProduct::DefaultDemoAdminPassword();
  ASSERT_TRUE(datawarehouse->Open()) << Said().join(u'\n').toStdString();
  auto* datamart = static_cast<TSDatamart*>(datawarehouse->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
  ASSERT_NE(datamart, nullptr);
  ASSERT_TRUE(datamart->Open()) << Said().join(u'\n').toStdString();
  // Opened from the outside in: the data warehouse gives the datamart, and the datamart its
  // database.
  EXPECT_TRUE(datamart->Database->Open()) << Said().join(u'\n').toStdString();
  // The login's password stays in memory, also once the opening brought the file in step.
  const QByteArray file = ConnFileBytes(datawarehouse->Connection->GetProductFilePath());
  // Needed before the search: an unreadable file comes back as empty bytes, in which no password
  // would be found either.
  EXPECT_FALSE(file.isEmpty());
  EXPECT_FALSE(BytesHoldText(file, TSProduct::DefaultDemoAdminPassword()));
  repository.Close();
}

// A copy of the demo folder, reached through a connection made in the dialog, reads the
// database in its own Data folder: neither a file of that name in the working folder nor
// the lack of one makes a difference.
TEST_F(ConnectionDialogs, ACopyOfTheDemoReadsTheDatabaseInItsOwnDataFolder) {
  InstallKernelObjectModel();
  TSDemoTarget& target = WrittenDemoTarget(EngineTargets().first());
  // The test is about a database that is a file in the demo's folder, so it relies on the embedded
  // engine being first in the list.
  ASSERT_EQ(EngineTargets().first().Name, u"SQLite"_s);
  ASSERT_TRUE(target.Ready) << target.Error.toStdString();
  const QString copy = ProgramFolderOf(u"Copia della demo"_s);
  const QString original = target.Folder.path() + u"/Demo"_s;
  QDirIterator files(original, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    // Cuts off the original folder and keeps the slash after it, so "/Data/Demo.db" is appended to
    // the copy's folder and the tree keeps its shape.
    const QString to = copy + file.mid(original.size());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
    ASSERT_TRUE(QFile::copy(file, to)) << to.toStdString();
  }
  // A working folder that holds a database of the same name, with no tables.
  const QString working = ProgramFolderOf(u"lavoro"_s);
  ASSERT_TRUE(QDir().mkpath(working));
  // SQLite accepts a file of size 0 as an empty database. Opening this one by mistake would raise
  // no error at first, and only the select on VENDITE would fail.
  ASSERT_TRUE(WriteConnFile(working + u"/Demo.db"_s, {}));
  const QString savedWorking = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working));
  // The working folder belongs to the whole process, and this one is deleted with the test's root,
  // so it is changed back however the test ends.
  const auto restore = qScopeGuard([&] { QDir::setCurrent(savedWorking); });

  TSDatawarehouse created;
  TfrmScriptedConnection form;
  form.Script = [&](TfrmScriptedConnection& f) {
    f.txtFileName->setText(u"Copia"_s);
    f.rbUserHomePath->click();
    f.txtHomePath->setText(copy + u"/System/Datawarehouse.conf"_s);
    f.pbOk->click();
  };
  ASSERT_EQ(form.Open(*created.Connection), TSModalResult::mrOk);
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  auto* datawarehouse = const_cast<TSDatawarehouse*>(Find(repository, u"Copia"_s));
  ASSERT_NE(datawarehouse, nullptr);
  // An ordinary connection to a copied folder: none of the special handling of the built-in demo
  // can be what finds the database.
  ASSERT_FALSE(datawarehouse->IsDemo);
  datawarehouse->Connection->Credentials.UserCode = QString::fromUtf16(DemoAdminUser);
  datawarehouse->Connection->Credentials.Password = TSProduct::DefaultDemoAdminPassword();
  ASSERT_TRUE(datawarehouse->Open()) << Said().join(u'\n').toStdString();
  auto* datamart = static_cast<TSDatamart*>(datawarehouse->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
  ASSERT_NE(datamart, nullptr);
  ASSERT_TRUE(datamart->Open()) << Said().join(u'\n').toStdString();
  EXPECT_EQ(datamart->Database->DatabaseName, copy + u"/Data/Demo.db"_s);
  TSDatabaseEngine* engine = datamart->Database->DatabaseEngine();
  ASSERT_NE(engine, nullptr);
  // The select shows that the right file was opened, since the empty database in the working
  // folder has no such table.
  ASSERT_TRUE(engine->ExecSelect(u"SELECT COUNT(*) FROM VENDITE"_s, false)) << engine->ErrorMessage.toStdString();
  bool isNull = false;
  EXPECT_GT(engine->GetDouble(0, isNull, false), 0);
  engine->CloseSelect();
  // Still empty, so nothing was written to the database of the same name along the way.
  EXPECT_EQ(QFileInfo(working + u"/Demo.db"_s).size(), 0);
  repository.Close();
}

// Leaves out the targets whose name starts with ODBC and keeps the others in their order.
std::vector<TSEngineTarget> ConnectionEngineTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (!t.Name.startsWith(u"ODBC"_s)) targets.push_back(t);
  return targets;
}

// The engine's name becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, which a new engine in the list has to respect.
INSTANTIATE_TEST_SUITE_P(Engines, ConnectionOnEngine, testing::ValuesIn(ConnectionEngineTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
