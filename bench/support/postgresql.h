// What the benchmarks over the test PostgreSQL server share: the timing helper, opening
// our database on the server that tests/servers/start runs (its settings as the tests read
// them), and the plain libpq connection of the reference loops.
#pragma once

#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <functional>

#include "data/enginechoice.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "support/compare.h"
#include "support/serversettings.h"

namespace ulmaro::bench {

using ::Clock;
using ::Seconds;

// False, with the benchmark skipped and told why, when no test server was started.
inline bool HasPostgreSQL(benchmark::State& AState) {
  const QString missing = servers::MissingServer("ULMARO_PG");
  if (missing.isEmpty()) return true;
  AState.SkipWithError(missing.toStdString().c_str());
  return false;
}

// Opens ADatabase on the test server through our native engine; false, with the
// benchmark skipped and told why, when there is no server or it does not open.
inline bool OpenPostgreSQL(benchmark::State& AState, TSDatabase& ADatabase) {
  if (!HasPostgreSQL(AState)) return false;
  servers::PostgreSQLSettings(ADatabase);
  InstallDataAccess();
  if (ADatabase.Open()) return true;
  AState.SkipWithError("the PostgreSQL database did not open");
  return false;
}

// A plain libpq connection to the same server, in UTF-8, with AServerOptions (the "-c"
// settings the reference loop's parsing relies on).
inline PGconn* PostgreSQLConnect(const QByteArray& AServerOptions) {
  TSDatabase settings;
  servers::PostgreSQLSettings(settings);
  const QByteArray info = "host=" + settings.ServerName.toUtf8() + " port=" + QByteArray::number(settings.IPPort) +
                          " dbname=" + settings.DatabaseName.toUtf8() + " user=" + settings.UserName.toUtf8() +
                          " password=" + settings.Password.toUtf8() + " client_encoding=UTF8 options='" +
                          AServerOptions + "'";
  return PQconnectdb(info.constData());
}

// A schema of the test server that holds one benchmark's generated rows, written by the
// first run and kept for the next ones.
struct TSBenchSchema {
  const char* Name;
  qint64 WriteTurn;  // takes turns with another run writing the same schema

  QByteArray SearchPath() const { return QByteArray("-c search_path=") + Name; }

  void Configure(TSDatabase& ADatabase) const {
    servers::PostgreSQLSettings(ADatabase);
    ADatabase.Parameters = {QStringLiteral("options=") + QString::fromLatin1(SearchPath())};
  }

  // Runs AWrite in the schema unless the table AMarker shows that an earlier run did;
  // false with AError.
  bool WriteOnce(const QString& AMarker, const std::function<bool(TSDatabaseEngine&)>& AWrite,
                 QString& AError) const {
    TSDatabase database;
    Configure(database);
    InstallDataAccess();
    if (!database.Open()) {
      AError = QStringLiteral("the PostgreSQL database did not open");
      return false;
    }
    TSDatabaseEngine& engine = *database.DatabaseEngine();
    const QString schema = QString::fromLatin1(Name);
    const QString turn = QString::number(WriteTurn);
    bool ok = engine.ExecCommands({QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + schema,
                                   QStringLiteral("SELECT pg_advisory_lock(") + turn + u')'});
    bool written = false;
    if (ok && engine.ExecSelect(QStringLiteral("SELECT to_regclass('%1.%2') IS NOT NULL").arg(schema, AMarker), false)) {
      bool isNull = false;
      written = engine.GetBoolean(0, isNull);
      engine.CloseSelect();
    }
    if (ok && !written) {
      std::printf("writing the benchmark's rows into schema %s...\n", Name);
      ok = AWrite(engine);
    }
    if (!ok) AError = engine.ErrorMessage;
    engine.ExecCommand(QStringLiteral("SELECT pg_advisory_unlock(") + turn + u')');
    return ok;
  }
};

}  // namespace ulmaro::bench
