// Which of our engines serves a database in LAN mode, by the driver of its settings
// and its DBMS kind: one table, read by the database when it opens.
#pragma once

#include <memory>

#include "data/database.h"

class TSDatabaseEngine;

enum class TSLanEngine { leNone, leSQLite, lePostgreSQL, leMariaDB, leFirebird, leODBC };

// The engine of a driver and kind; leNone where no engine serves them.
TSLanEngine ChooseLanEngine(TSDBMSDriver ADriver, TSDBMSKind AKind);
// A new engine of that choice for the database; null for leNone.
std::unique_ptr<TSDatabaseEngine> CreateLanEngine(TSDatabase* ADatabase);
