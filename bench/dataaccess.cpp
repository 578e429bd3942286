// Fetching one million rows of five columns (two integers, a double, a short text, a
// date) through our engine's getters, against the client library's plain loop doing the
// same conversions in the same fetch mode, on SQLite and on PostgreSQL over loopback.
// Each iteration runs both loops, in alternating order; the counters give the best time
// of each and their ratio, which the load of a shared machine disturbs least.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <cstdio>

#include "data/dbmsengine.h"
#include "data/enginechoice.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "support/compare.h"
#include "support/postgresql.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::bench;

namespace {

// Both SQL texts below spell this count out as a literal 1000000. A change here has to be made
// there too, since CompareBest is handed kRows as the number of rows behind each time.
constexpr int kRows = 1000000;

// What both loops produce per row, so that neither can skip a conversion.
struct TSRowSink {
  qint64 Integers = 0;
  double Doubles = 0;
  qsizetype Characters = 0;
  double Dates = 0;
  // A + B is added in 32 bits before it widens into Integers. With the selects used here the
  // largest sum stays near 1,001,000, far inside the range. Of the text only the length is kept,
  // but the QString has to be built to have one.
  void Add(qint32 A, qint32 B, double C, const QString& D, TDateTime E) {
    Integers += A + B;
    Doubles += C;
    Characters += D.size();
    Dates += E;
  }
};

// The clock starts ahead of ExecSelect, so running the query counts as well as reading the rows,
// just as the native loops count their prepare or send. A select that fails returns -1 in place of
// a time.
double EngineLoop(TSDatabase& ADatabase, const QString& ASelect, TSRowSink& ASink) {
  const auto start = Clock::now();
  TSDatabaseEngine* engine = ADatabase.DatabaseEngine();
  if (!engine->ExecSelect(ASelect, false)) return -1;
  bool isNull = false;
  while (!engine->Eof) {
    // The null flag is filled by each getter but not looked at, because neither select yields a
    // null. The native SQLite loop tests for null on its numeric columns to match this work.
    const qint32 a = engine->GetInteger(0, isNull);
    const qint32 b = engine->GetInteger(1, isNull);
    const double c = engine->GetDouble(2, isNull, false);
    const QString d = engine->GetString(3, isNull);
    const TDateTime e = engine->GetDate(4, isNull);
    ASink.Add(a, b, c, d, e);
    engine->NextRecord();
  }
  return Seconds(start);
}



// --- SQLite ---------------------------------------------------------------------------

QString SQLiteFile() {
  // Static, so the folder lives until the program ends and is then removed with the database in
  // it. Later calls find the file and return its path without filling the table again.
  static QTemporaryDir folder;
  const QString path = folder.path() + u"/bench.db"_s;
  if (QFile::exists(path)) return path;
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  // The recursion stops once i reaches 1000000, which is therefore the last row. Row 1234, for
  // example, holds 1234, 234, 617.0, 'item 34' and 2020-08-22, which is 234 days after the first
  // of January.
  sqlite3_exec(db,
               "CREATE TABLE T (A INTEGER, B INTEGER, C DOUBLE, D VARCHAR(20), E DATE);"
               "INSERT INTO T WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 1000000) "
               "SELECT i, i % 1000, i * 0.5, 'item ' || (i % 100), DATE('2020-01-01', '+' || (i % 1000) || ' days') FROM s;",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

double SQLiteNativeLoop(sqlite3* db, TSRowSink& ASink) {
  const auto start = Clock::now();
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT A, B, C, D, E FROM T", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // The type is asked before the value is read, because SQLite leaves the reported type
    // undefined once a column has been converted.
    const qint32 a = sqlite3_column_type(statement, 0) == SQLITE_NULL ? 0 : sqlite3_column_int(statement, 0);
    const qint32 b = sqlite3_column_type(statement, 1) == SQLITE_NULL ? 0 : sqlite3_column_int(statement, 1);
    const double c = sqlite3_column_type(statement, 2) == SQLITE_NULL ? 0 : sqlite3_column_double(statement, 2);
    const QString d = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)),
                                        sqlite3_column_bytes(statement, 3));
    // DATE() returned a text such as 2020-08-22 and the column keeps it as text, so the date has
    // to be parsed from its characters.
    const TDateTime e = DateOf(IsoTextToDateTime(reinterpret_cast<const char*>(sqlite3_column_text(statement, 4)),
                                                 sqlite3_column_bytes(statement, 4)));
    ASink.Add(a, b, c, d, e);
  }
  sqlite3_finalize(statement);
  return Seconds(start);
}

void BM_SQLiteFetch(benchmark::State& AState) {
  const QString path = SQLiteFile();
  TSDatabase database;
  database.DBMSDriver = TSDBMSDriver::ddNative;
  database.DBMSKind = TSDBMSKind::dbSQLite;
  database.DatabaseName = path;
  InstallDataAccess();
  if (!database.Open()) {
    AState.SkipWithError("the embedded database did not open");
    return;
  }
  sqlite3* db = nullptr;
  // A second connection to the same file, for the native loop alone. Without the create flag
  // SQLite opens only a file that exists, and SQLiteFile has already made it.
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  TSRowSink sink;
  // The reference goes first and the engine second. Both add into the same sink, which is handed
  // to DoNotOptimize afterwards so that the conversions count as used.
  CompareBest(
      AState, kRows, [&] { return SQLiteNativeLoop(db, sink); },
      [&] { return EngineLoop(database, u"SELECT A, B, C, D, E FROM T"_s, sink); });
  sqlite3_close(db);
  benchmark::DoNotOptimize(sink);
}

// --- PostgreSQL -----------------------------------------------------------------------

const char* kPostgreSQLSelect =
    "SELECT i, i % 1000, i * 0.5::float8, 'item ' || (i % 100), DATE '2020-01-01' + (i % 1000) "
    "FROM generate_series(1, 1000000) i";

double PostgreSQLNativeLoop(PGconn* connection, TSRowSink& ASink) {
  const auto start = Clock::now();
  PQsendQuery(connection, kPostgreSQLSelect);
  // Single-row mode has to be chosen after the query is sent and before its first result is
  // fetched. Otherwise libpq would gather the whole million rows in memory before handing any
  // over.
  PQsetSingleRowMode(connection);
  while (PGresult* row = PQgetResult(connection)) {
    // After the last row libpq delivers one more result that carries no row. It fails this test,
    // yet it is still cleared below like the others, and the null that follows ends the loop.
    if (PQresultStatus(row) == PGRES_SINGLE_TUPLE) {
      // The value is parsed in 64 bits and then narrowed. The integers in this select reach
      // 1,000,000 at most, so nothing is lost.
      const auto integer = [&](int AColumn) {
        qint64 value = 0;
        const char* text = PQgetvalue(row, 0, AColumn);
        std::from_chars(text, text + PQgetlength(row, 0, AColumn), value);
        return qint32(value);
      };
      double c = 0;
      const char* text = PQgetvalue(row, 0, 2);
      std::from_chars(text, text + PQgetlength(row, 0, 2), c);
      const QString d = QString::fromUtf8(PQgetvalue(row, 0, 3), PQgetlength(row, 0, 3));
      const TDateTime e = DateOf(IsoTextToDateTime(PQgetvalue(row, 0, 4), PQgetlength(row, 0, 4)));
      ASink.Add(integer(0), integer(1), c, d, e);
    }
    PQclear(row);
  }
  return Seconds(start);
}

void BM_PostgreSQLFetch(benchmark::State& AState) {
  TSDatabase database;
  if (!OpenPostgreSQL(AState, database)) return;
  // IsoTextToDateTime needs dates in ISO form, which the server setting could otherwise change.
  // The extra float digits make the server send doubles as text that reads back to the same value.
  PGconn* connection = PostgreSQLConnect("-c DateStyle=ISO -c extra_float_digits=3");
  TSRowSink sink;
  // The select is turned into a QString while the arguments are evaluated, before EngineLoop
  // starts its clock, so that conversion is not part of the time.
  CompareBest(
      AState, kRows, [&] { return PostgreSQLNativeLoop(connection, sink); },
      [&] { return EngineLoop(database, QString::fromLatin1(kPostgreSQLSelect), sink); });
  PQfinish(connection);
  benchmark::DoNotOptimize(sink);
}

}  // namespace

BENCHMARK(BM_SQLiteFetch)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgreSQLFetch)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
