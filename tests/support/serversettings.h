// The database servers that tests/servers/start runs, as the ULMARO_<server>_* variables of
// its env file name them: shared by the tests and the benchmarks, which both skip a server
// whose variables are not set.
#pragma once

#include <QByteArray>
#include <QString>

#include "repository/database.h"

namespace ulmaro::servers {

// One variable of a server: AName ("HOST", "PORT"…) after the server's prefix ("ULMARO_PG").
inline QString ServerValue(const char* APrefix, const char* AName) {
  return qEnvironmentVariable((QByteArray(APrefix) + '_' + AName).constData());
}

// Why the server named by APrefix cannot be reached; empty when its variables are set.
inline QString MissingServer(const char* APrefix) {
  return ServerValue(APrefix, "PORT").isEmpty()
             ? QString::fromLatin1(APrefix) + QStringLiteral("_* not set: the server was not started (tests/servers/start)")
             : QString();
}

// The native driver's connection to the server named by APrefix; the DBMS kind is the caller's.
inline void ServerSettings(TSDatabase& ADatabase, const char* APrefix) {
  ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
  ADatabase.ServerName = ServerValue(APrefix, "HOST");
  ADatabase.IPPort = quint16(ServerValue(APrefix, "PORT").toUInt());
  ADatabase.DatabaseName = ServerValue(APrefix, "DATABASE");
  ADatabase.UserName = ServerValue(APrefix, "USER");
  ADatabase.Password = ServerValue(APrefix, "PASSWORD");
}

// The PostgreSQL test server, as tests/servers/start sets it up.
inline void PostgreSQLSettings(TSDatabase& ADatabase) {
  ServerSettings(ADatabase, "ULMARO_PG");
  ADatabase.DBMSKind = TSDBMSKind::dbPostgreSQL;
}

}  // namespace ulmaro::servers
