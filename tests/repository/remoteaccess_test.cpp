// Socket mode end to end: a data warehouse written by the program's writers, served by the
// test service over loopback, opens through the remote access client: the login, the
// datamart's dictionary and preferences, selects and commands on the datamart's real DBMS,
// their refusals, the progress of large transfers and the password change.
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <functional>
#include <mutex>
#include <thread>

#include "data/enginechoice.h"
#include "foundation/datastream.h"
#include "foundation/messages.h"
#include "repository/dataaccessui.h"
#include "repository/remoteaccess.h"
#include "repository/user.h"
#include "support/warehouseservice.h"
#include "support/scriptedshell.h"
#include "warehousefixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Records the progress bar and the bar refreshes.
class TSRecordingDataAccessUI : public TSDataAccessUI {
 public:
  TSRecordingDataAccessUI() { SetDataAccessUI(this); }
  ~TSRecordingDataAccessUI() override { SetDataAccessUI(nullptr); }
  bool IsBreakKeyPressed() override { return BreakKey.load(); }
  bool IsCtrlKeyPressed() override { return false; }
  bool InputConnectionMode(const TSDatawarehouse*, TSConnectionMode&) override { return false; }
  void UpdateBars() override { ++BarUpdates; }
  void ShowProgressBar(qint64 AMax, int AMessageId) override {
    Bars << QString::number(AMax) + u' ' + GetEventMessage(AMessageId);
  }
  void SetProgressBarPosition(qint64 APosition) override { LastPosition = APosition; }
  void HideProgressBar() override { ++Hidden; }
  std::atomic<bool> BreakKey{false};
  std::atomic<int> BarUpdates{0};
  QStringList Bars;
  qint64 LastPosition = 0;
  int Hidden = 0;
};

class RemoteAccess : public RepositoryTest, public ::testing::WithParamInterface<TSWarehouseTarget> {
 protected:
  void SetUp() override {
    const QString missing = GetParam().Missing();
    if (!missing.isEmpty()) {
      if (qEnvironmentVariable("CI") == u"true") FAIL() << missing.toStdString();
      GTEST_SKIP() << missing.toStdString();
    }
    InstallDataAccess();
    fixture = std::make_unique<TSWarehouseFixture>(GetParam());
    ASSERT_TRUE(fixture->Write()) << fixture->Error.toStdString();
    auto database = std::make_unique<TSDatabase>();
    GetParam().Configure(*database, fixture->Home);
    Served = std::make_unique<TSWarehouseService>(fixture->Home, std::move(database));
    ASSERT_TRUE(Served->Error.isEmpty()) << Served->Error.toStdString();
    Served->Reach(*datawarehouse.Connection);
    ServiceDatabase = Served->Database.get();
    ServiceEngine = Served->Engine.get();
  }

  bool Login(const QString& ACode, const QString& APassword) {
    datawarehouse.Connection->Credentials.UserCode = ACode;
    datawarehouse.Connection->Credentials.Password = APassword;
    return datawarehouse.Open();
  }
  TSDatamart* Sales() { return static_cast<TSDatamart*>(datawarehouse.Datamarts.FindByCode(u"SALES"_s)); }
  // The fixture's table of days, quoted as its DBMS needs.
  QString Days() const { return QuoteDBMSName(ServiceDatabase->DBMSKind, fixture->Table(u"DAYS"_s)); }

  std::unique_ptr<TSWarehouseFixture> fixture;
  std::unique_ptr<TSWarehouseService> Served;
  TSDatabase* ServiceDatabase = nullptr;
  TSDatabaseEngine* ServiceEngine = nullptr;
  TSScriptedShell shell;
  TSRecordingDataAccessUI dataAccess;
  TSDatawarehouse datawarehouse;
};

INSTANTIATE_TEST_SUITE_P(Targets, RemoteAccess, ::testing::ValuesIn(WarehouseTargets));

TEST_P(RemoteAccess, LoginThroughTheService) {
  EXPECT_FALSE(Login(u"Admin"_s, u"wrong"_s));
  EXPECT_TRUE(Shown(9716));
  EXPECT_EQ(datawarehouse.Connection->RemoteAccessClient(), nullptr);

  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSRemoteAccessClient* client = datawarehouse.Connection->RemoteAccessClient();
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->Connected());
  ASSERT_NE(datawarehouse.GetLoginUser(), nullptr);
  EXPECT_EQ(datawarehouse.GetLoginUser()->GetCode(), u"Admin"_s);
  EXPECT_EQ(datawarehouse.GetPlaygroundUser(), datawarehouse.GetLoginUser());
  EXPECT_EQ(datawarehouse.Datamarts.Count(), 1);
  EXPECT_GE(dataAccess.BarUpdates.load(), 1);

  // The user store answers what the login brought: a hash of the typed password.
  TSUser* admin = datawarehouse.GetLoginUser();
  EXPECT_TRUE(admin->VerifyPassword(AdminPassword));
  EXPECT_FALSE(admin->IsFirstAccess);

  datawarehouse.Close();
  EXPECT_EQ(datawarehouse.Connection->RemoteAccessClient(), nullptr);
  EXPECT_TRUE(Served->Service.FrameErrors().isEmpty()) << Served->Service.FrameErrors().join(u'\n').toStdString();
  EXPECT_TRUE(Served->Service.Commands().contains(u"tckDisconnect"_s));
}

TEST_P(RemoteAccess, TheDatamartRunsItsSQLThroughTheService) {
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSDatamart* sales = Sales();
  ASSERT_NE(sales, nullptr);
  ASSERT_TRUE(sales->Open());
  TSDatabaseEngine* engine = sales->Database->DatabaseEngine();
  ASSERT_NE(dynamic_cast<TSRemoteAccessEngine*>(engine), nullptr);
  // No initialisation commands in socket mode.
  EXPECT_TRUE(sales->Database->MandatoryInitCommands.isEmpty());

  // The same rows as the DBMS gives them directly.
  const QString select = u"SELECT * FROM "_s + Days() + u" ORDER BY 1"_s;
  ASSERT_TRUE(ServiceEngine->ExecSelect(select, true)) << ServiceEngine->ErrorMessage.toStdString();
  const int columns = ServiceEngine->FieldCount;
  const QList<TSDataType> types = ServiceEngine->DataTypes;
  // Each column by the getter of its type.
  const auto row = [&](TSDatabaseEngine& AEngine, QStringList& ARows) {
    for (int i = 0; i < columns; ++i) {
      bool isNull = false;
      QString text;
      switch (types[i]) {
        case TSDataType::dtDate: text = QString::number(AEngine.GetDate(i, isNull)); break;
        case TSDataType::dtDateTime: text = QString::number(AEngine.GetDateTime(i, isNull), 'g', 15); break;
        case TSDataType::dtDouble:
        case TSDataType::dtInteger:
        case TSDataType::dtSmallint: text = QString::number(AEngine.GetDouble(i, isNull, false), 'g', 15); break;
        default: text = AEngine.GetString(i, isNull); break;
      }
      ARows << (isNull ? u"~"_s : text);
    }
  };
  QStringList direct;
  for (; !ServiceEngine->Eof; ServiceEngine->NextRecord()) row(*ServiceEngine, direct);
  ASSERT_TRUE(engine->ExecSelect(u"  "_s + select + u"\r\n"_s, true)) << engine->ErrorMessage.toStdString();
  EXPECT_EQ(engine->DataTypes, types);
  QStringList remote;
  for (; !engine->Eof; engine->NextRecord()) row(*engine, remote);
  EXPECT_FALSE(remote.isEmpty());
  EXPECT_EQ(remote, direct);

  // An empty result, a command, and a refusal with its message naming the statement.
  ASSERT_TRUE(engine->ExecSelect(u"SELECT * FROM "_s + Days() + u" WHERE 1 = 0"_s, true));
  EXPECT_TRUE(engine->Eof);
  EXPECT_TRUE(engine->ExecCommand(u"DELETE FROM "_s + Days() + u" WHERE 1 = 0"_s)) << engine->ErrorMessage.toStdString();
  const QString bad = u"SELECT NOPE FROM NOWHERE"_s;
  EXPECT_FALSE(engine->ExecSelect(bad, true));
  DrainDeferredMessages();
  ASSERT_FALSE(ui.Dialogs.isEmpty());
  EXPECT_TRUE(ui.Dialogs.back().Text.startsWith(u"Errore in esecuzione comando SQL."_s))
      << ui.Dialogs.back().Text.toStdString();
  EXPECT_TRUE(ui.Dialogs.back().ExpandedText.contains(bad)) << ui.Dialogs.back().ExpandedText.toStdString();
  sales->Close();
  EXPECT_TRUE(Served->Service.Commands().contains(u"tckCloseDatamart"_s));
  EXPECT_TRUE(Served->Service.FrameErrors().isEmpty()) << Served->Service.FrameErrors().join(u'\n').toStdString();
}

TEST_P(RemoteAccess, LargeTransfersShowTheProgressBar) {
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSRemoteAccessClient* client = datawarehouse.Connection->RemoteAccessClient();
  // A small payload shows the status text only; a large one the bar over its size.
  ASSERT_TRUE(client->ExecSelect(u"SALES"_s, u"SELECT 1"_s));
  EXPECT_TRUE(dataAccess.Bars.isEmpty());
  Served->Service.Select = [](const QString&, const QString&) {
    TSRemoteAccessService::TSSelectAnswer answer;
    answer.Tag = u"10"_s;
    // Texts that do not pack small: the bar follows the bytes on the wire.
    QRandomGenerator random(4108);
    TSDataStream701 rows;
    for (int i = 0; i < 3000; ++i) {
      QString text;
      for (int c = 0; c < 24; ++c) text += QChar(u'A' + random.bounded(26));
      rows.WriteString(text);
      rows.WriteEndOfLine();
    }
    answer.Rows = rows.Bytes();
    return answer;
  };
  ASSERT_TRUE(client->ExecSelect(u"SALES"_s, u"SELECT 2"_s));
  ASSERT_EQ(dataAccess.Bars.size(), 1);
  EXPECT_TRUE(dataAccess.Bars[0].endsWith(u" Ricezione dati..."_s));
  EXPECT_EQ(dataAccess.LastPosition, dataAccess.Bars[0].section(u' ', 0, 0).toLongLong());
  EXPECT_EQ(dataAccess.Hidden, 1);
  EXPECT_GT(dataAccess.LastPosition, RemoteProgressBarBytes);
}

TEST_P(RemoteAccess, PasswordChangeGoesToTheService) {
  QString stored = AdminPassword;
  Served->Service.ChangePassword = [&](const QString& AUserCode, const QString& APassword) {
    if (AUserCode != u"Admin"_s) return TSRemoteAccessService::TSReply{716, u"Utente non valido"_s};
    stored = APassword;
    return TSRemoteAccessService::TSReply{};
  };
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSUser* admin = datawarehouse.GetLoginUser();
  EXPECT_EQ(admin->ChangePassword(u"Nuova-Passw0rd!"_s), 0);
  EXPECT_EQ(stored, u"Nuova-Passw0rd!"_s);
  EXPECT_TRUE(admin->VerifyPassword(u"Nuova-Passw0rd!"_s));
  EXPECT_EQ(admin->CompleteFirstAccess(), 0);
  // A refusal: 716 gives 16.
  Served->Service.ChangePassword = [](const QString&, const QString&) {
    return TSRemoteAccessService::TSReply{716, u"Utente non valido"_s};
  };
  EXPECT_EQ(admin->ChangePassword(u"Altra-Passw0rd!"_s), UserStoreUnknownUser);
  EXPECT_TRUE(admin->VerifyPassword(u"Nuova-Passw0rd!"_s));
}

// Ctrl+C held while a remote select waits ends it with false and no message; the client
// reconnects and tells the service which select to stop.
TEST_P(RemoteAccess, TheBreakKeyEndsARemoteSelect) {
  if (ServiceDatabase->DBMSKind != TSDBMSKind::dbPostgreSQL) GTEST_SKIP() << "a select that sleeps";
  std::mutex tagLock;
  QString brokenTag;
  Served->Service.Break = [&](const QString& ATag) {
    {
      std::lock_guard lock(tagLock);
      brokenTag = ATag;
    }
    ServiceEngine->BreakExec(false);
  };
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSDatamart* sales = Sales();
  ASSERT_TRUE(sales->Open());
  TSDatabaseEngine* engine = sales->Database->DatabaseEngine();
  TSRemoteAccessClient* client = datawarehouse.Connection->RemoteAccessClient();
  DrainDeferredMessages();
  const qsizetype dialogs = ui.Dialogs.size();
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dataAccess.BreakKey = true;
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(engine->ExecSelect(u"SELECT pg_sleep(30)"_s, true));
  // Long before the sleep would end (a generous bound: the break itself takes a poll).
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  presser.join();
  dataAccess.BreakKey = false;
  DrainDeferredMessages();
  EXPECT_EQ(ui.Dialogs.size(), dialogs) << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_TRUE(client->Connected());
  // The break travels on the new connection after the login was restored.
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(tagLock);
      if (!brokenTag.isEmpty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard lock(tagLock);
  EXPECT_EQ(brokenTag, client->SQLCommandTag);
  const QStringList commands = Served->Service.Commands();
  EXPECT_TRUE(commands.contains(u"tckRestoreLogin"_s));
  // The connection still serves.
  EXPECT_TRUE(engine->ExecSelect(u"SELECT 1"_s, true));
  engine->CloseSelect();
  // The server stopped the select: no backend runs it any more.
  TSDatabase observer;
  GetParam().Configure(observer, fixture->Home);
  std::unique_ptr<TSDatabaseEngine> direct = CreateLanEngine(&observer);
  ASSERT_TRUE(direct->Open()) << direct->ErrorMessage.toStdString();
  const QString sleeping =
      u"SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' AND query = 'SELECT pg_sleep(30)'"_s;
  int running = -1;
  for (int i = 0; i < 100 && running != 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(direct->ExecSelect(sleeping, false)) << direct->ErrorMessage.toStdString();
    bool isNull = false;
    running = direct->GetInteger(0, isNull);
    direct->CloseSelect();
  }
  EXPECT_EQ(running, 0);
}

}  // namespace

namespace {

// Rows that arrive but cannot be read end the select with the message of a damaged reply,
// naming the select, instead of a query that silently does not run; the connection serves on.
TEST_P(RemoteAccess, ADamagedRowsPayloadShowsItsMessage) {
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSDatamart* sales = Sales();
  ASSERT_TRUE(sales->Open());
  TSDatabaseEngine* engine = sales->Database->DatabaseEngine();
  struct Case {
    const char* Name;
    TSRemoteAccessService::TSSelectAnswer Answer;
  };
  TSDataStream701 rows;
  rows.WriteString(u"Lombardia"_s);
  rows.WriteEndOfLine();
  TSDataStream701 tooWide;
  for (int i = 0; i <= 4096; ++i) tooWide.WriteNull();
  tooWide.WriteEndOfLine();
  QByteArray withoutSignature;
  ASSERT_TRUE(TSZipCrypt().ZipStreamToStream(QByteArray("rows without a signature"), withoutSignature, {}, TagFileKey));
  const Case cases[] = {
      {"a payload that does not unpack", {{}, u"10"_s, {}, QByteArray("not a packed tag file")}},
      {"a payload cut short", {{}, u"10"_s, {}, TSRemoteAccessService::PackRows(rows.Bytes()).chopped(8)}},
      {"a packed file without the rows' signature", {{}, u"10"_s, {}, withoutSignature}},
      {"rows of more columns than a result may have", {{}, u"10"_s, tooWide.Bytes(), {}}},
      // A tag of the rows' length whose types cannot be read: the columns' types unknown.
      {"a data types tag that is not digits", {{}, u"1x"_s, rows.Bytes(), {}}},
      {"a data types tag naming no type", {{}, u"99"_s, rows.Bytes(), {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Served->Service.Select = [&c](const QString&, const QString&) { return c.Answer; };
    const QString select = u"SELECT REGION FROM SALES"_s;
    DrainDeferredMessages();
    ui.Dialogs.clear();
    EXPECT_FALSE(engine->ExecSelect(select, true));
    DrainDeferredMessages();
    ASSERT_EQ(ui.Dialogs.size(), 1);
    EXPECT_EQ(ui.Dialogs[0].Text, u"Errore in esecuzione comando SQL. La risposta del server è danneggiata."_s);
    EXPECT_TRUE(ui.Dialogs[0].ExpandedText.contains(select)) << ui.Dialogs[0].ExpandedText.toStdString();
  }
  // A refusal after a damaged reply still shows its own message.
  Served->Service.Select = [](const QString&, const QString&) {
    return TSRemoteAccessService::TSSelectAnswer{{781, u"tabella inesistente"_s}, {}, {}, {}};
  };
  ui.Dialogs.clear();
  EXPECT_FALSE(engine->ExecSelect(u"SELECT 2"_s, true));
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs[0].ExpandedText.contains(u"tabella inesistente"_s)) << ui.Dialogs[0].ExpandedText.toStdString();
  Served->Service.Select = {};
  EXPECT_TRUE(engine->ExecSelect(u"SELECT 1"_s, true));
  engine->CloseSelect();
}

// An exchange that ends without a reply (the service answers what is no reply, closes the
// connection halfway through the rows, or stays silent past the read time-out) is told once,
// in Italian, saying what went wrong and no reply code; the next statement connects again.
TEST_P(RemoteAccess, AnExchangeWithoutAReplyIsToldInItalian) {
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSDatamart* sales = Sales();
  ASSERT_TRUE(sales->Open());
  TSDatabaseEngine* engine = sales->Database->DatabaseEngine();
  TSRemoteAccessClient* client = datawarehouse.Connection->RemoteAccessClient();
  ASSERT_NE(client, nullptr);
  using TSReply = TSRemoteAccessService::TSReply;
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    bool Select;
    QString Details;
  };
  const Case cases[] = {
      {"a reply of one digit",
       [&] { Served->Service.Command = [](const QString&, const QString&) { return TSReply{7, u"x"_s}; }; }, false,
       u"Messaggio: 'Risposta del server non valida'."_s},
      {"the rows cut off by the service", [&] { Served->Service.DropMidPayload = true; }, true,
       u"Messaggio: 'Il server ha chiuso la connessione'."_s},
      {"a service silent for longer than the read time-out",
       [&] {
         client->ReadTimeOut = 1000;
         client->Socket.ReadTimeoutMSecs = 1000;
         Served->Service.Command = [](const QString&, const QString&) {
           std::this_thread::sleep_for(std::chrono::milliseconds(2500));
           return TSReply{};
         };
       },
       false, u"Messaggio: 'Il server non ha risposto entro 1 secondo'."_s},
  };
  const QString days = u"SELECT * FROM "_s + Days();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DrainDeferredMessages();
    ui.Dialogs.clear();
    c.Arrange();
    const QString command = u"DELETE FROM "_s + Days() + u" WHERE 1 = 0"_s;
    EXPECT_FALSE(c.Select ? engine->ExecSelect(days, true) : engine->ExecCommand(command));
    engine->CloseSelect();
    Served->Service.Command = {};
    Served->Service.DropMidPayload = false;
    DrainDeferredMessages();
    ASSERT_EQ(ui.Dialogs.size(), 1) << ui.DialogTexts().join(u'|').toStdString();
    EXPECT_EQ(ui.Dialogs[0].Text.toStdString(), "Errore di comunicazione con il server.");
    EXPECT_EQ(ui.Dialogs[0].ExpandedText.section(u'\n', 0, 0).toStdString(), c.Details.toStdString());
    // The next statement finds the connection gone and makes a new one.
    ui.Dialogs.clear();
    EXPECT_TRUE(engine->ExecSelect(days, true)) << ui.DialogTexts().join(u'|').toStdString();
    engine->CloseSelect();
  }
  EXPECT_TRUE(Served->Service.FrameErrors().isEmpty()) << Served->Service.FrameErrors().join(u'\n').toStdString();
}

// A login refusal of the service shows its own message; the attempts left and the hour of
// the next attempt come as the refusal's text. Any other code, also one whose neighbour
// among the messages belongs to another subject (a datamart, an SQL or a spreadsheet
// error), shows the generic refusal naming the code.
TEST_P(RemoteAccess, LoginRefusalCodesWithoutAMessageShowTheGenericRefusal) {
  struct Case {
    int Reply;
    QString Text;
    QString Expected;
  };
  const QString generic = u"Accesso non autorizzato. Accesso rifiutato dal server con codice %1."_s;
  const Case cases[] = {
      {726, u"rifiutato"_s, u"Accesso non autorizzato. Utente disabilitato."_s},
      {741, u"2"_s,
       u"Accesso non autorizzato. Utente o password non validi; tentativi di autenticazione rimanenti: 2."_s},
      {742, u"15:30"_s,
       u"Accesso non autorizzato. Utente o password non validi; è stato raggiunto il numero massimo consentito di "
       u"tentativi di autenticazione, sarà possibile riprovare dalle ore 15:30."_s},
      {799, u"rifiutato"_s, generic.arg(99)},
      {702, u"rifiutato"_s, generic.arg(2)},
      {761, u"rifiutato"_s, generic.arg(61)},
      {768, u"rifiutato"_s, generic.arg(68)},
      {771, u"rifiutato"_s, generic.arg(71)},
      {777, u"rifiutato"_s, generic.arg(77)},
      {781, u"rifiutato"_s, generic.arg(81)},
      {782, u"rifiutato"_s, generic.arg(82)},
      {870, u"rifiutato"_s, generic.arg(170)},
      {954, u"rifiutato"_s, generic.arg(254)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reply);
    Served->Service.LoginRefusal = TSRemoteAccessService::TSReply{c.Reply, c.Text};
    DrainDeferredMessages();
    ui.Dialogs.clear();
    EXPECT_FALSE(Login(u"Admin"_s, AdminPassword));
    DrainDeferredMessages();
    QStringList texts;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) texts << dialog.Text;
    EXPECT_TRUE(texts.contains(c.Expected)) << texts.join(u'|').toStdString();
  }
}

}  // namespace

namespace {

// A data warehouse that forces a new password at the first access, served: a user the
// service has at the first access is asked for a new one through the password dialog of
// the local login, which reaches the service; the next login goes straight in, and a user
// past the first access is never asked.
TEST_P(RemoteAccess, AFirstAccessAsksForANewPasswordThroughTheService) {
  {
    TSDatawarehouse configuration;
    configuration.Connection->HomePath = fixture->Home;
    int version = 0;
    ASSERT_TRUE(configuration.LoadFromProductFile(TSProductFileKind::pfkConfiguration, version));
    configuration.UserManager->Options.Include(TSUserManagerOption::umoForcePasswordChange);
    ASSERT_TRUE(configuration.SaveToProductFile(TSProductFileKind::pfkConfiguration));
    QFile file(configuration.GetProductFilePath(TSProductFileKind::pfkConfiguration));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Served->Service.Configuration = file.readAll();
  }
  std::mutex lock;
  QSet<QString> firstAccess{u"Mario"_s};
  Served->Store->HashCost = MinimumPasswordHashCost();
  Served->Service.FirstAccess = [&](const QString& AUserCode) {
    std::lock_guard guard(lock);
    return firstAccess.contains(AUserCode);
  };
  Served->Service.ChangePassword = [&](const QString& AUserCode, const QString& APassword) {
    std::lock_guard guard(lock);
    if (Served->Store->SetPassword({AUserCode, APassword, {}}) != 0)
      return TSRemoteAccessService::TSReply{716, u"Utente non valido"_s};
    firstAccess.remove(AUserCode);
    return TSRemoteAccessService::TSReply{};
  };
  const QString newPassword = u"Nuova-Passw0rd!"_s;
  shell.Logins = {{u"Mario"_s, MarioPassword}};
  shell.NewPasswords = {{QString(), newPassword, newPassword}};
  ASSERT_TRUE(datawarehouse.Open()) << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_TRUE(Shown(6060));
  EXPECT_EQ(shell.PasswordForms, 1);
  {
    std::lock_guard guard(lock);
    EXPECT_FALSE(firstAccess.contains(u"Mario"_s));
  }
  TSUser* mario = datawarehouse.GetLoginUser();
  ASSERT_NE(mario, nullptr);
  EXPECT_FALSE(mario->IsFirstAccess);
  EXPECT_TRUE(mario->VerifyPassword(newPassword));
  datawarehouse.Close();

  // The login dialog again, not the credentials the last login kept.
  datawarehouse.Connection->Credentials = {};
  shell.Logins = {{u"Mario"_s, newPassword}};
  ASSERT_TRUE(datawarehouse.Open()) << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(shell.PasswordForms, 1);
  datawarehouse.Close();
  datawarehouse.Connection->Credentials = {};
  shell.Logins = {{u"Admin"_s, AdminPassword}};
  ASSERT_TRUE(datawarehouse.Open()) << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(shell.PasswordForms, 1);
  EXPECT_FALSE(datawarehouse.GetLoginUser()->IsFirstAccess);
  datawarehouse.Close();
  EXPECT_TRUE(Served->Service.FrameErrors().isEmpty()) << Served->Service.FrameErrors().join(u'\n').toStdString();
}

}  // namespace
