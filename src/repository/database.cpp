// The database settings of a datamart and its opening over the engine the data library makes.
#include "repository/database.h"

#include <QRegularExpression>

#include <atomic>
#include <chrono>

#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "repository/databaseengine.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/remoteaccess.h"
#include "repository/streamengine.h"

using namespace Qt::StringLiterals;

namespace {
// Keeps a datamart's database settings, reads and writes them as tagged records, and opens the
// database over one of three engines: a package stream, a LAN engine or the remote access service.
// Opening chooses the engine, builds a name for temporary tables and, on a LAN, runs the
// initialisation commands; closing discards the engine and the commands. The object counter and
// the LAN engine creator are shared by all databases of the process, hence atomic. The creator
// must be installed before a LAN database opens, since without it no engine exists and the opening
// fails.
std::atomic<int> GDatabaseNumber{0};
std::atomic<TSDatabase::TSLanEngineCreate> GLanEngineCreate{nullptr};

// Milliseconds of the monotonic clock, as the system's tick count.
qint64 TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

TS_REGISTER_TAGFILE_CLASS(TSDatabase);

void TSDatabase::SetLanEngineCreate(TSLanEngineCreate ACreate) { GLanEngineCreate.store(ACreate); }

// The number is unique within the process and later becomes part of the temporary table name.
TSDatabase::TSDatabase(TSObject* AOwner) : TSDatamartNameObject(AOwner), FObjectNumber(++GDatabaseNumber) {
  States.Include(TSObjectState::osStructural);
}

QString TSDatabase::GetDatamartDescription() const {
  const TSDatamart* datamart = GetDatamart();
  return datamart ? datamart->GetDescription() : QString();
}

qint32 TSDatabase::GetPackageFileFormatVersion() const {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  return datawarehouse ? datawarehouse->PackageFileFormatVersion : CurrentFileFormatVersion;
}

TSRemoteAccessClient* TSDatabase::GetRemoteAccessClient() const {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  return datawarehouse ? datawarehouse->Connection->RemoteAccessClient() : nullptr;
}

TSConnectionMode TSDatabase::GetConnectionMode() const {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  // A database outside a data warehouse counts as LAN, so opening it goes through the installed
  // engine creator.
  return datawarehouse ? datawarehouse->Connection->ConnectionMode() : TSConnectionMode::cmLan;
}

bool TSDatabase::GetIsDatamartPrepared() const {
  const TSDatamart* datamart = GetDatamart();
  return datamart && datamart->States.Contains(TSObjectState::osPrepared);
}

// After this call, a record absent from the file leaves its field at the value given here;
// KeepConnection, for example, stays true.
void TSDatabase::Clear() {
  inherited::Clear();
  BDEAlias.clear();
  ConnectionString32.clear();
  ConnectionString64.clear();
  DatabaseName.clear();
  DBMSCatalogFilePath.clear();
  DBMSDriver = TSDBMSDriver::ddADO;
  DBMSKind = TSDBMSKind::dbAccess;
  DBMSVersion = TSDBMSVersion::dbv100;
  Direct = false;
  IPPort = 0;
  KeepConnection = true;
  Parameters.clear();
  Password.clear();
  ReadDBMSCatalog = true;
  Schemas.clear();
  ServerName.clear();
  TrimFixedChar = true;
  TrimVarChar = true;
  UseDBMSCatalogFile = false;
  UserName.clear();
  UseUnicode = false;
}

void TSDatabase::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendString(tagBDEAlias, BDEAlias);
  ATagFile.AppendString(tagConnectionString32, ConnectionString32);
  ATagFile.AppendString(tagConnectionString64, ConnectionString64);
  ATagFile.AppendString(tagDatabaseName, DatabaseName);
  ATagFile.AppendString(tagDBMSCatalogFilePath, DBMSCatalogFilePath);
  ATagFile.AppendEnum(tagDBMSDriver, DBMSDriver);
  ATagFile.AppendEnum(tagDBMSKind, DBMSKind);
  ATagFile.AppendEnum(tagDBMSVersion, DBMSVersion);
  ATagFile.AppendBoolean(tagDirect, Direct);
  ATagFile.AppendInteger(tagIPPort, IPPort);
  ATagFile.AppendStringList(tagParameters, Parameters);
  // The DBMS password is part of the settings file, as its format has it; the
  // program never shows or logs it.
  ATagFile.AppendString(tagPassword, Password);
  ATagFile.AppendBoolean(tagReadDBMSCatalog, ReadDBMSCatalog);
  ATagFile.AppendStringList(tagSchemas, Schemas);
  ATagFile.AppendString(tagServerName, ServerName);
  ATagFile.AppendBoolean(tagTrimFixedChar, TrimFixedChar);
  ATagFile.AppendBoolean(tagTrimVarChar, TrimVarChar);
  ATagFile.AppendBoolean(tagUseDBMSCatalogFile, UseDBMSCatalogFile);
  ATagFile.AppendString(tagUserName, UserName);
  ATagFile.AppendBoolean(tagUseUnicode, UseUnicode);
  ATagFile.AppendBoolean(tagKeepConnection, KeepConnection);
}

bool TSDatabase::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  // Once the datamart is prepared its settings must not change, yet the records still have to be
  // consumed. That is why the helpers below read first and test this flag afterwards.
  const bool ignore = GetIsDatamartPrepared();
  const int version = ATagFile.FileFormatVersion();
  const auto text = [&](QString& AField) {
    const QString value = ATagFile.NextString();
    if (!ignore) AField = value;
  };
  const auto flag = [&](bool& AField) {
    const bool value = ATagFile.NextBoolean();
    if (!ignore) AField = value;
  };
  const auto list = [&](QStringList& AField) {
    const QStringList value = ATagFile.NextStringList();
    if (!ignore) AField = value;
  };
  // An unknown name keeps the default: a file of a newer program still opens.
  const auto named = [&](auto& AField) {
    // The enumeration to read is deduced from the field itself; decltype gives a reference here,
    // which has to be stripped first.
    const auto value = ATagFile.NextEnum<std::remove_reference_t<decltype(AField)>>();
    if (!ignore && value) AField = *value;
  };
  switch (AFileTag) {
    case tagBDEAlias: text(BDEAlias); return true;
    case tagConnectionString32: {
      QString value;
      // The record has had three forms: a plain string kept as it is before 4000007, a long string
      // up to 6000000, and a plain string again from then on. A file of format 5000002 therefore
      // takes the long string and loses its line breaks.
      if (version < 4000007) {
        value = ATagFile.NextString();
      } else {
        value = RemoveLineBreaks(version < 6000000 ? ATagFile.NextLongString() : ATagFile.NextString());
      }
      if (!ignore) ConnectionString32 = value;
      return true;
    }
    case tagConnectionString64: {
      const QString value = RemoveLineBreaks(ATagFile.NextString());
      if (!ignore) ConnectionString64 = value;
      return true;
    }
    case tagDatabaseName: text(DatabaseName); return true;
    case tagDBMSCatalogFilePath: text(DBMSCatalogFilePath); return true;
    case tagDBMSDriver: named(DBMSDriver); return true;
    case tagDBMSKind: named(DBMSKind); return true;
    case tagDBMSVersion: named(DBMSVersion); return true;
    case tagDirect: flag(Direct); return true;
    case tagIgnoredText: ATagFile.NextString(); return true;
    case tagIPPort: {
      const qint32 value = ATagFile.NextInteger();
      if (!ignore) IPPort = quint16(value);
      return true;
    }
    case tagParameters:
      list(Parameters);
      // The conversion may split DatabaseName, so that record has to be read before this one,
      // which is the order WritePropertiesToFile uses.
      if (!ignore && version < 7000000) ConvertLegacyParameters();
      return true;
    case tagPassword: text(Password); return true;
    case tagReadDBMSCatalog: flag(ReadDBMSCatalog); return true;
    case tagSchemas: list(Schemas); return true;
    case tagServerName: text(ServerName); return true;
    case tagTrimFixedChar: flag(TrimFixedChar); return true;
    case tagTrimVarChar: flag(TrimVarChar); return true;
    case tagUseDBMSCatalogFile: {
      const bool value = ATagFile.NextBoolean();
      // Older files kept the flag on disabled databases that never read the file.
      if (!ignore) UseDBMSCatalogFile = value && !(version < 5000002 && States.Contains(TSObjectState::osDisabled));
      return true;
    }
    case tagUserName: text(UserName); return true;
    case tagUseUnicode: flag(UseUnicode); return true;
    case tagKeepConnection: flag(KeepConnection); return true;
    case tagLegacy1:
    case tagLegacy2:
    case tagLegacy3: ATagFile.IncNextIndex(); return true;
    default: return false;
  }
}

// Closing has to happen in this destructor: by the time a base destructor runs, this class's
// InternalClose can no longer be reached.
TSDatabase::~TSDatabase() { Close(); }

bool TSDatabase::InternalOpen() {
  States.Exclude(TSObjectState::osDisabled);
  BeginWait();
  bool ok = false;
  bool lan = false;
  if (GetIsPackaged()) {
    FDatabaseEngine = CreatePackageStreamEngine(this, GetPackageFileFormatVersion());
  } else {
    NotifyStatus(6522, {GetDatamartDescription()});
    lan = GetConnectionMode() == TSConnectionMode::cmLan;
    if (lan) {
      AppendDBMSInitCommands(DBMSKind, DBMSVersion, MandatoryInitCommands, OptionalInitCommands);
      // With no creator installed the engine stays null, and the opening ends in the general
      // failure message below.
      if (const TSLanEngineCreate create = GLanEngineCreate.load()) FDatabaseEngine = create(this);
    } else if (TSRemoteAccessClient* client = GetRemoteAccessClient()) {
      FDatabaseEngine = std::make_unique<TSRemoteAccessEngine>(this, client);
    }
  }
  if (FDatabaseEngine && FDatabaseEngine->Open()) {
    // The number is padded to 6 digits and the clock to 10: object 12 at tick 345678 gives
    // T0000120000345678. Larger numbers are not cut, they lengthen the name.
    FTempTableName = u'T' + QString::number(FObjectNumber).rightJustified(6, u'0') +
                     QString::number(TickCount()).rightJustified(10, u'0');
    // Packaged data and the remote service take no initialisation commands.
    ok = !lan || FDatabaseEngine->ExecCommands(MandatoryInitCommands);
    // The result is deliberately unused: a failing optional command does not fail the opening.
    if (ok && lan) FDatabaseEngine->ExecCommands(OptionalInitCommands);
  }
  if (!ok) {
    const QString description = GetDatamartDescription();
    // The failed engine is still held at this point, so its own text can be shown; message 9503
    // covers a missing engine or one that gave no reason.
    if (FDatabaseEngine && !FDatabaseEngine->ErrorMessage.isEmpty())
      NotifyEvent(9504, {description, FDatabaseEngine->ErrorMessage});
    else
      NotifyEvent(9503, {description});
  }
  // All paths above lead here; a return added in between would leave the wait begun at the top
  // without its end.
  EndWait();
  return ok;
}

void TSDatabase::InternalClose() {
  if (FDatabaseEngine) FDatabaseEngine->Close();
  FDatabaseEngine.reset();
  // Each LAN opening appends to these lists, so commands left over would run again after
  // reopening.
  MandatoryInitCommands.clear();
  OptionalInitCommands.clear();
  States.Exclude(TSObjectState::osUpdated);
}

QString TSDatabase::GetTempTableName() const {
  // The stored name has no prefix; it is added on request for the kinds of DBMS whose dialect
  // marks temporary tables with '#'.
  return DBMSDialect(DBMSKind).TempTableHashPrefix ? u'#' + FTempTableName : FTempTableName;
}

bool TSDatabase::CheckDBMSTableExistence(const QString& ADBMSTableName) {
  // False also means that no engine is open, so callers cannot take it as proof that the table is
  // missing.
  return FDatabaseEngine && FDatabaseEngine->CheckDBMSTableExistence(ADBMSTableName);
}

void TSDatabase::ConvertLegacyParameters() {
  if (Parameters.isEmpty()) return;
  // The value of the first NET line, as a name=value list answers it.
  Direct = false;
  // Only the first NET line decides: NET=False followed by NET=True leaves Direct false. Names and
  // values are compared without regard to case.
  for (const QString& line : Parameters) {
    if (line.section(u'=', 0, 0).compare(u"NET"_s, Qt::CaseInsensitive) != 0) continue;
    Direct = line.section(u'=', 1).compare(u"True"_s, Qt::CaseInsensitive) == 0;
    break;
  }
  // Two colons mark the form server:port:name, so "srv:1521:sales" yields server srv, port 1521
  // and database sales.
  if (Direct && DatabaseName.count(u':') == 2) {
    const QStringList parts = DatabaseName.split(u':');
    ServerName = parts[0];
    bool number = false;
    const uint port = parts[1].toUInt(&number);
    // The range is tested before narrowing, because 70000 would otherwise turn into port 4464.
    if (number && port <= 0xFFFF) {
      IPPort = quint16(port);
      DatabaseName = parts[2];
    }
  }
  static const QRegularExpression home(u"HOME"_s, QRegularExpression::CaseInsensitiveOption);
  QStringList kept;
  for (QString line : Parameters) {
    // All NET lines go, not just the one that was used, as Direct now carries their meaning.
    if (line.startsWith(u"NET="_s, Qt::CaseInsensitive)) continue;
    if (line.startsWith(u"HOME="_s, Qt::CaseInsensitive)) line.replace(home, u"HomeName"_s);
    kept << line;
  }
  Parameters = kept;
}
