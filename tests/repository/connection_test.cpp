// The datawarehouse connection: its mode text, the choice of mode, folders and its file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/identity.h"
#include "foundation/tagfile.h"
#include "repository/connection.h"
#include "repository/dataaccessui.h"
#include "repository/datawarehouse.h"
#include "repository/remoteaccess.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Ctrl held or not, and the answer of the mode question.
class TSModeUI : public TSDataAccessUI {
 public:
  // Registers itself as the data access UI that the connection asks, so it has to be constructed
  // before Open. The destructor clears the registration, which keeps later tests from reaching a
  // destroyed object.
  TSModeUI() { SetDataAccessUI(this); }
  ~TSModeUI() override { SetDataAccessUI(nullptr); }
  bool IsBreakKeyPressed() override { return false; }
  bool IsCtrlKeyPressed() override { return CtrlHeld; }
  bool InputConnectionMode(const TSDatawarehouse* ADatawarehouse, TSConnectionMode& AMode) override {
    // Counted before the answer is looked at, so a cancelled question counts as well.
    ++Questions;
    Asked = ADatawarehouse;
    if (!Answer) return false;
    // Written only when there is an answer; a cancel leaves the caller's mode untouched.
    AMode = *Answer;
    return true;
  }
  bool CtrlHeld = false;
  std::optional<TSConnectionMode> Answer;
  int Questions = 0;
  const TSDatawarehouse* Asked = nullptr;
};

TEST(Connection, ModeParams) {
  TSConnection c;
  // The text is positional: first LAN, second socket, third whether the mode question is forced. A
  // missing third place reads as off, so "10" comes back in full as "100".
  c.SetConnectionModeParams(u"10"_s);
  EXPECT_TRUE(c.ConnectionModes.Contains(TSConnectionMode::cmLan));
  EXPECT_FALSE(c.ConnectionModes.Contains(TSConnectionMode::cmSocket));
  EXPECT_FALSE(c.ForceConnectionModeInput);
  EXPECT_EQ(c.ConnectionModeParams(), u"100"_s);
  c.SetConnectionModeParams(u"011"_s);
  EXPECT_FALSE(c.ConnectionModes.Contains(TSConnectionMode::cmLan));
  EXPECT_TRUE(c.ConnectionModes.Contains(TSConnectionMode::cmSocket));
  EXPECT_TRUE(c.ForceConnectionModeInput);
  EXPECT_EQ(c.ConnectionModeParams(), u"011"_s);
  // A character that is neither 0 nor 1 reads as off here, so "1x1" comes back as "101" and the
  // third place still counts.
  c.SetConnectionModeParams(u"1x1"_s);
  EXPECT_TRUE(c.ConnectionModes.Contains(TSConnectionMode::cmLan));
  EXPECT_FALSE(c.ConnectionModes.Contains(TSConnectionMode::cmSocket));
  EXPECT_TRUE(c.ForceConnectionModeInput);
  EXPECT_EQ(c.ConnectionModeParams(), u"101"_s);
}

TEST(Connection, LanWinsWhenTheHomeFolderExists) {
  QTemporaryDir home;
  TSModeUI ui;
  TSConnection c;
  c.HomePath = home.path();
  // Both modes are allowed, the question is not forced and Ctrl is up, so Open decides alone: the
  // temporary folder exists and LAN is taken.
  c.SetConnectionModeParams(u"110"_s);
  ASSERT_TRUE(c.Open());
  EXPECT_EQ(c.ConnectionMode(), TSConnectionMode::cmLan);
  EXPECT_EQ(ui.Questions, 0);
  EXPECT_EQ(c.DatamartsPath(), home.path() + u"/System/Datamarts"_s);
  EXPECT_EQ(c.DataPath(), home.path() + u"/Data"_s);
}

TEST(Connection, SocketModeIsTheFallback) {
  // Has to exist before Open, so that the failure message lands in Dialogs.
  TSScriptedMessageUI messages;
  TSConnection c;
  c.SetName(u"Vendite"_s);
  c.HomePath = u"/nonexistent/ulmaro/home"_s;
  c.SetConnectionModeParams(u"110"_s);
  // Socket mode's client finds no service at an address that was never set.
  EXPECT_FALSE(c.Open());
  // The mode chosen by the failed attempt stays readable, while no client is left behind.
  EXPECT_EQ(c.ConnectionMode(), TSConnectionMode::cmSocket);
  EXPECT_EQ(c.RemoteAccessClient(), nullptr);
  // Messages are deferred, so they have to be drained before the dialogs are counted.
  DrainDeferredMessages();
  ASSERT_EQ(messages.Dialogs.size(), 1);
  EXPECT_TRUE(messages.Dialogs[0].Text.startsWith(u"Connessione a "_s)) << messages.Dialogs[0].Text.toStdString();
}

TEST(Connection, CtrlAsksForTheMode) {
  QTemporaryDir home;
  TSScriptedMessageUI messages;
  TSModeUI ui;
  // The question names the data warehouse, whose remembered choice it proposes.
  TSDatawarehouse warehouse;
  TSConnection& c = *warehouse.Connection;
  c.HomePath = home.path();
  // With this text and an existing home folder Open would take LAN without a question; Ctrl alone
  // brings it up.
  c.SetConnectionModeParams(u"110"_s);
  ui.CtrlHeld = true;
  ui.Answer = TSConnectionMode::cmLan;
  ASSERT_TRUE(c.Open());
  EXPECT_EQ(ui.Questions, 1);
  EXPECT_EQ(ui.Asked, &warehouse);
  c.Close();
  // A cancelled question fails silently.
  ui.Answer.reset();
  // Opening again asks again, because Ctrl is still held; the earlier answer is not reused.
  EXPECT_FALSE(c.Open());
  DrainDeferredMessages();
  EXPECT_TRUE(messages.Dialogs.isEmpty());
  // LAN only: no question, whatever the keys.
  c.SetConnectionModeParams(u"101"_s);
  // Ctrl is held, the third place forces the question and the answer is empty, so a question here
  // would be cancelled and Open would fail. The count stays at 2: one answered, one cancelled.
  ASSERT_TRUE(c.Open());
  EXPECT_EQ(ui.Questions, 2);
}

TEST(Connection, UserPathsNeedLanMode) {
  TSConnection c;
  c.HomePath = u"/srv/dw"_s;
  c.SetConnectionModeParams(u"100"_s);
  // The path is put together from HomePath and the mode text alone; Open is never called in this
  // test.
  EXPECT_EQ(c.GetUserFolderPath(u"Anna"_s), u"/srv/dw/Public/Anna"_s);
  EXPECT_TRUE(c.GetUserFilePath(u"Anna"_s, u"SALES"_s, TSProductFileKind::pfkDatamartPrefs)
                  .startsWith(u"/srv/dw/Public/Anna/SALES."_s));
  c.SetConnectionModeParams(u"010"_s);
  // With LAN off there is no shared folder to point to, so the path is empty although HomePath is
  // still set.
  EXPECT_EQ(c.GetUserFolderPath(u"Anna"_s), QString());
  c.SetFileName(u"dw.conn"_s);
  // The caption then comes from the file name without its extension: "dw.conn" gives "dw".
  c.UseFileName = true;
  EXPECT_EQ(c.GetCaption(), u"dw"_s);
}

TEST(ConnectionFile, RoundTripAndTheDefaultConnection) {
  TSConnection written;
  written.DefaultLanguageLocaleId = 2057;
  written.HomePath = u"/srv/dw"_s;
  written.IPAddress = u"10.0.0.5"_s;
  written.IPPort = 60000;
  written.SetConnectionModeParams(u"111"_s);
  written.UseFileName = true;
  // Set on purpose, so that its absence from the image shows that saving skips it.
  written.Credentials.Password = u"never-written"_s;
  QByteArray image;
  ASSERT_TRUE(written.SaveToStream(image));
  EXPECT_FALSE(image.contains("never-written"));
  TSConnection read;
  ASSERT_TRUE(read.LoadFromStream(image));
  // Equal although one side has a password and the other has none, so the password takes no part
  // in the comparison.
  EXPECT_TRUE(read.IsEqual(&written));
  EXPECT_EQ(read.IPPort, 60000);
  EXPECT_EQ(read.ConnectionModeParams(), u"111"_s);
  EXPECT_EQ(read.HomePath, u"/srv/dw"_s);
  EXPECT_TRUE(read.Credentials.Password.isEmpty());

  // The default connection writes no home path.
  written.Options.Include(TSConnectionOption::coDefault);
  TSTagFile701 file;
  written.WriteToTagFile(file);
  auto reader = TSTagFile::CreateTagFileFromStream(file.Image(), false);
  ASSERT_TRUE(reader);
  bool homePath = false;
  int records = 0;
  // NextFileTag looks at the tag of the current record, and Next then moves on to the following
  // one.
  while (!reader->IsEOF()) {
    homePath = homePath || reader->NextFileTag() == TSConnection::tagHomePath;
    ++records;
    reader->Next();
  }
  // Guards the check below: in an empty file a missing home path would prove nothing.
  EXPECT_GT(records, 4);
  EXPECT_FALSE(homePath);
}

TEST(Connection, DescriptionAndMessagesNameTheDatawarehouse) {
  TSConnection alone;
  EXPECT_EQ(alone.GetDescription(), u"Connessione"_s);
  EXPECT_EQ(alone.RepositoryObjectKind(), TSRepositoryObjectKind::rokConnection);

  TSScriptedMessageUI messages;
  TSDatawarehouse dw;
  dw.SetName(u"Magazzino"_s);
  TSConnection c(&dw);
  // A name of its own, different from the data warehouse's, shows which of the two the message
  // uses.
  c.SetName(u"Vecchio nome"_s);
  c.HomePath = u"/nonexistent/ulmaro/home"_s;
  // LAN only, so the missing folder leaves no socket mode to fall back to.
  c.SetConnectionModeParams(u"100"_s);
  EXPECT_FALSE(c.Open());
  DrainDeferredMessages();
  ASSERT_EQ(messages.Dialogs.size(), 1);
  EXPECT_EQ(messages.Dialogs[0].Text, u"Impossibile aprire la connessione con 'Magazzino'."_s);
}

// The connection file follows its data warehouse: rewritten when code, name or default
// language differ (or the file is of the older kind), never with the login password.
TEST(ConnectionFile, UpdateFileFollowsTheDatawarehouse) {
  TSDatawarehouse dw;
  dw.SetCode(u"VENDITE"_s);
  dw.SetName(u"Vendite"_s);
  TSConnection c(&dw);
  c.Options.Include(TSConnectionOption::coUserHomePath);
  c.SetFileName(u"vendite.conn"_s);
  c.HomePath = u"/srv/dw"_s;
  c.Credentials.UserCode = u"anna"_s;
  c.Credentials.Password = u"typed-at-login"_s;
  const QString path = c.GetProductFilePath();
  // Checked before anything is written, since the test later deletes the file at this path.
  ASSERT_TRUE(path.startsWith(GetUserHomePath()));

  ASSERT_TRUE(c.UpdateFile());
  ASSERT_TRUE(QFileInfo::exists(path));
  // The connection was never given a code: UpdateFile took it over from the data warehouse, as it
  // did the name and default language.
  EXPECT_EQ(c.GetCode(), u"VENDITE"_s);
  EXPECT_EQ(c.GetDescription(), u"Vendite"_s);
  EXPECT_EQ(quint32(c.DefaultLanguageLocaleId), dw.GetDefaultLanguageLocaleId());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  EXPECT_FALSE(bytes.contains("typed-at-login"));
  // The same password as two-byte characters. The length of 9 is needed because the text contains
  // zero bytes, which would otherwise end it after the first letter.
  EXPECT_FALSE(bytes.contains(QByteArray("t\0y\0p\0e\0d", 9)));

  // Has no data warehouse, so its code and name can come only from the file.
  TSConnection read;
  int version = 0;
  ASSERT_TRUE(read.LoadFromProductFile(TSProductFileKind::pfkConnection, version, path));
  EXPECT_EQ(read.GetCode(), u"VENDITE"_s);
  EXPECT_EQ(read.GetName(), u"Vendite"_s);
  EXPECT_EQ(read.HomePath, u"/srv/dw"_s);
  EXPECT_TRUE(read.Credentials.Password.isEmpty());
  EXPECT_TRUE(read.Credentials.UserCode.isEmpty());

  // In step: nothing is written.
  ASSERT_TRUE(QFile::remove(path));
  // With the file deleted, its existence tells whether UpdateFile wrote it. Having nothing to
  // write still counts as success.
  ASSERT_TRUE(c.UpdateFile());
  EXPECT_FALSE(QFileInfo::exists(path));
  // A file of the older kind is rewritten even when in step.
  c.Options.Include(TSConnectionOption::coLegacy);
  ASSERT_TRUE(c.UpdateFile());
  EXPECT_TRUE(QFileInfo::exists(path));
  ASSERT_TRUE(QFile::remove(path));
  // The demo data warehouse never writes its connection file.
  dw.IsDemo = true;
  // The new name puts the connection out of step, which would normally cause a rewrite. For the
  // demo neither the file nor the connection's own description changes.
  dw.SetName(u"Demo"_s);
  ASSERT_TRUE(c.UpdateFile());
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(c.GetDescription(), u"Vendite"_s);
}

}  // namespace
