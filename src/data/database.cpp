// The database settings of a datamart, the choice of its engine and its opening.
#include "data/database.h"

#include <QRegularExpression>

#include <atomic>
#include <chrono>

#include "data/databaseengine.h"
#include "data/dbmsengine.h"
#include "data/enginechoice.h"
#include "foundation/messages.h"

using namespace Qt::StringLiterals;

namespace {
// Opens and closes a datamart's database. Open keeps the state flags and leaves the work to
// InternalOpen, which makes a LAN engine, opens it and runs the init commands. A failed open
// passes through InternalClose, which drops the engine again. This counter numbers the objects,
// and the number becomes part of the temporary table's name. ConvertLegacyParameters works apart
// from that, turning old parameter lines into fields.
std::atomic<int> GDatabaseNumber{0};

// Milliseconds of the monotonic clock, as the system's tick count.
qint64 TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// The atomic pre-increment gives each object its own number, from 1 on, even when several threads
// create databases.
TSDatabase::TSDatabase() : FObjectNumber(++GDatabaseNumber) {}

TSDatabase::~TSDatabase() { Close(); }

bool TSDatabase::Open() {
  if (Opened()) return true;
  States.Include(TSObjectState::osOpening);
  const bool ok = InternalOpen();
  States.Exclude(TSObjectState::osOpening);
  if (ok) {
    States.Include(TSObjectState::osOpened);
    States.Exclude(TSObjectState::osOpenFailed);
  } else {
    // InternalClose also empties both init command lists, so a retry does not append the DBMS's
    // commands a second time.
    InternalClose();
    States.Include(TSObjectState::osOpenFailed);
  }
  return ok;
}

void TSDatabase::Close() {
  if (!Opened()) return;
  InternalClose();
  States.Exclude(TSObjectState::osOpened);
}

bool TSDatabase::InternalOpen() {
  States.Exclude(TSObjectState::osDisabled);
  BeginWait();
  bool ok = false;
  // Packaged data and socket mode are served by engines of their own, not built here:
  // their opening fails with the database's open message.
  if (!GetIsPackaged()) {
    NotifyStatus(6522, {GetDatamartDescription()});
    const bool lan = GetConnectionMode() == TSConnectionMode::cmLan;
    if (lan) {
      AppendDBMSInitCommands(DBMSKind, DBMSVersion, MandatoryInitCommands, OptionalInitCommands);
      FDatabaseEngine = CreateLanEngine(this);
    }
    if (FDatabaseEngine && FDatabaseEngine->Open()) {
      // Object 12 at tick 3456789 gives T0000120003456789. The padding sets a least width; larger
      // numbers are not cut.
      FTempTableName = u'T' + QString::number(FObjectNumber).rightJustified(6, u'0') +
                       QString::number(TickCount()).rightJustified(10, u'0');
      ok = FDatabaseEngine->ExecCommands(MandatoryInitCommands);
      // The result is ignored on purpose of the split: a failing mandatory command fails the open,
      // a failing optional one does not.
      if (ok) FDatabaseEngine->ExecCommands(OptionalInitCommands);
    }
  }
  if (!ok) {
    const QString description = GetDatamartDescription();
    // The message is taken here because Open's failure path destroys the engine, and its
    // ErrorMessage with it.
    if (FDatabaseEngine && !FDatabaseEngine->ErrorMessage.isEmpty())
      NotifyEvent(9504, {description, FDatabaseEngine->ErrorMessage});
    else
      NotifyEvent(9503, {description});
  }
  EndWait();
  return ok;
}

void TSDatabase::InternalClose() {
  if (FDatabaseEngine) FDatabaseEngine->Close();
  FDatabaseEngine.reset();
  MandatoryInitCommands.clear();
  OptionalInitCommands.clear();
  States.Exclude(TSObjectState::osUpdated);
}

QString TSDatabase::GetTempTableName() const {
  return DBMSDialect(DBMSKind).TempTableHashPrefix ? u'#' + FTempTableName : FTempTableName;
}

bool TSDatabase::CheckDBMSTableExistence(const QString& ADBMSTableName) {
  // With no engine, or one of another type, the cast yields null and the answer is false.
  auto* engine = dynamic_cast<TSDBMSEngine*>(FDatabaseEngine.get());
  return engine && engine->CheckDBMSTableExistence(ADBMSTableName);
}

void TSDatabase::ConvertLegacyParameters() {
  if (Parameters.isEmpty()) return;
  // The value of the first NET line, as a name=value list answers it.
  Direct = false;
  for (const QString& line : Parameters) {
    if (line.section(u'=', 0, 0).compare(u"NET"_s, Qt::CaseInsensitive) != 0) continue;
    Direct = line.section(u'=', 1).compare(u"True"_s, Qt::CaseInsensitive) == 0;
    break;
  }
  // Two colons mean server, port and name: "srv:1521:sales" becomes ServerName srv, IPPort 1521
  // and DatabaseName sales.
  if (Direct && DatabaseName.count(u':') == 2) {
    const QStringList parts = DatabaseName.split(u':');
    ServerName = parts[0];
    bool number = false;
    const uint port = parts[1].toUInt(&number);
    if (number && port <= 0xFFFF) {
      IPPort = quint16(port);
      DatabaseName = parts[2];
    }
  }
  static const QRegularExpression home(u"HOME"_s, QRegularExpression::CaseInsensitiveOption);
  QStringList kept;
  for (QString line : Parameters) {
    if (line.startsWith(u"NET="_s, Qt::CaseInsensitive)) continue;
    if (line.startsWith(u"HOME="_s, Qt::CaseInsensitive)) line.replace(home, u"HomeName"_s);
    kept << line;
  }
  Parameters = kept;
}
