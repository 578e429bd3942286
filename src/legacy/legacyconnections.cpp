// Import of the previous major version's connections from the settings store.
#include "legacy/legacyconnections.h"

#include <QDir>
#include <QFileInfo>

#include <limits>
#include <memory>

#include "foundation/list.h"
#include "foundation/product.h"
#include "platform/registry.h"
#include "repository/connection.h"
#include "repository/datawarehouse.h"
#include "repository/productfile.h"

namespace {

const QString LegacyProductKey = QStringLiteral("\\SOFTWARE\\Tolvar\\Pellam");
const QString LegacyConnectionsKey = LegacyProductKey + QStringLiteral("\\Connections");

bool SameFolder(const QString& A, const QString& B) {
  return QDir::cleanPath(A).compare(QDir::cleanPath(B), Qt::CaseInsensitive) == 0;
}

// Listed already: the same code, or a file of the same path (one imported before it in this
// run, whose file is not written yet).
bool IsListedConnection(const TSList& ADatawarehouses, const TSConnection& AConnection) {
  const QString path = QDir::cleanPath(AConnection.GetProductFilePath());
  for (const TSObject* object : ADatawarehouses) {
    const auto* listed = dynamic_cast<const TSDatawarehouse*>(object);
    if (!listed || !listed->Connection) continue;
    if (listed->Connection->GetCode() == AConnection.GetCode()) return true;
    if (!listed->Connection->FileName().isEmpty() &&
        QDir::cleanPath(listed->Connection->GetProductFilePath()) == path)
      return true;
  }
  return false;
}

// Fills AConnection from the values of its key; false when the connection is not to be
// imported. A value of another type than the previous version wrote is no value of it.
bool ReadLegacyConnection(const TSRegistry& AKey, TSConnection& AConnection) {
  const auto has = [&AKey](const char* AName, TSRegDataType AType) {
    return AKey.ValueExists(QString::fromLatin1(AName)) && AKey.GetDataType(QString::fromLatin1(AName)) == AType;
  };
  // Only connections of kind 0 (a data warehouse reached by this program) are imported.
  if (AKey.ValueExists(QStringLiteral("Kind")) &&
      (!has("Kind", TSRegDataType::rdInteger) || AKey.ReadInteger(QStringLiteral("Kind")) != 0))
    return false;
  if (!has("Description", TSRegDataType::rdString)) return false;
  const QString description = AKey.ReadString(QStringLiteral("Description"));
  AConnection.SetName(description);
  // The name comes from outside: made one plain file name, it cannot point elsewhere; nor
  // does it begin with a dot, which would hide the file from the user.
  QString fileName = SafeFileNameComponent(description);
  for (qsizetype i = 0; i < fileName.size() && fileName[i] == u'.'; ++i) fileName[i] = u'_';
  AConnection.SetFileName(fileName + TSProduct::GetProductFileExt(TSProductFileKind::pfkConnection, true));
  if (AKey.ValueExists(QStringLiteral("Modes"))) {
    if (!has("Modes", TSRegDataType::rdString)) return false;
    AConnection.SetConnectionModeParams(AKey.ReadString(QStringLiteral("Modes")));
  }
  if (AConnection.ConnectionModes.IsEmpty()) return false;
  AConnection.HomePath = AKey.ReadString(QStringLiteral("Home"));
  // The program's own folder reached only by LAN is the default data warehouse, which the
  // repository lists by itself.
  if (SameFolder(AConnection.HomePath, Product().AppPath) &&
      !AConnection.ConnectionModes.Contains(TSConnectionMode::cmSocket))
    return false;
  AConnection.IPAddress = AKey.ReadString(QStringLiteral("IP Address"));
  if (AKey.ValueExists(QStringLiteral("IP Port"))) {
    const int port = AKey.ReadInteger(QStringLiteral("IP Port"), -1);
    if (!has("IP Port", TSRegDataType::rdInteger) || port < 0 || port > std::numeric_limits<quint16>::max())
      return false;
    AConnection.IPPort = quint16(port);
  }
  return true;
}

}  // namespace

bool ImportLegacyConnections(TSList& ADatawarehouses) {
  TSRegistry registry;
  if (!registry.OpenKeyReadOnly(LegacyProductKey)) return true;
  QStringList codes;
  if (registry.OpenKeyReadOnly(LegacyConnectionsKey)) codes = registry.GetKeyNames();
  for (const QString& code : codes) {
    auto datawarehouse = std::make_unique<TSDatawarehouse>();
    TSConnection& connection = *datawarehouse->Connection;
    connection.SetCode(code);
    // The file goes to the user's home folder: the all-users folder is only read.
    connection.Options = TSConnectionOptions{TSConnectionOption::coUserHomePath};
    TSRegistry key;
    if (!key.OpenKeyReadOnly(LegacyConnectionsKey + u'\\' + code)) continue;
    if (!ReadLegacyConnection(key, connection)) continue;
    if (IsListedConnection(ADatawarehouses, connection)) continue;
    // A file of that name is another connection's: it is kept, not overwritten.
    if (QFileInfo::exists(connection.GetProductFilePath())) continue;
    // The file is written when the user confirms the list, so that Cancel leaves none.
    ADatawarehouses.AddOwned(std::move(datawarehouse));
  }
  return true;
}
