// What the benchmarks over the test PostgreSQL server share: the timing helper, opening
// our database on the server named by the ULMARO_PG_* variables, and the plain libpq
// connection of the reference loops.
#pragma once

#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <QByteArray>

#include <chrono>

#include "data/enginechoice.h"
#include "repository/database.h"

namespace ulmaro::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point AStart) {
  return std::chrono::duration<double>(Clock::now() - AStart).count();
}

// Opens ADatabase on the test server through our native engine; false, with the
// benchmark skipped and told why, when there is no server or it does not open.
inline bool OpenPostgreSQL(benchmark::State& AState, TSDatabase& ADatabase) {
  if (qEnvironmentVariableIsEmpty("ULMARO_PG_PORT")) {
    AState.SkipWithError("no PostgreSQL server: source the env file of tests/servers/start");
    return false;
  }
  ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
  ADatabase.DBMSKind = TSDBMSKind::dbPostgreSQL;
  ADatabase.ServerName = qEnvironmentVariable("ULMARO_PG_HOST");
  ADatabase.IPPort = quint16(qEnvironmentVariable("ULMARO_PG_PORT").toUInt());
  ADatabase.DatabaseName = qEnvironmentVariable("ULMARO_PG_DATABASE");
  ADatabase.UserName = qEnvironmentVariable("ULMARO_PG_USER");
  ADatabase.Password = qEnvironmentVariable("ULMARO_PG_PASSWORD");
  InstallDataAccess();
  if (ADatabase.Open()) return true;
  AState.SkipWithError("the PostgreSQL database did not open");
  return false;
}

// A plain libpq connection to the same server, in UTF-8, with AServerOptions (the "-c"
// settings the reference loop's parsing relies on).
inline PGconn* PostgreSQLConnect(const QByteArray& AServerOptions) {
  const QByteArray info = "host=" + qgetenv("ULMARO_PG_HOST") + " port=" + qgetenv("ULMARO_PG_PORT") +
                          " dbname=" + qgetenv("ULMARO_PG_DATABASE") + " user=" + qgetenv("ULMARO_PG_USER") +
                          " password=" + qgetenv("ULMARO_PG_PASSWORD") + " client_encoding=UTF8 options='" +
                          AServerOptions + "'";
  return PQconnectdb(info.constData());
}

}  // namespace ulmaro::bench
