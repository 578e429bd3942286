// Which of our engines serves a database in LAN mode, by the driver of its settings
// and its DBMS kind: one table, read by the database when it opens once the program
// installed it.
#pragma once

#include <memory>

#include "repository/database.h"

class TSDatabaseEngine;

enum class TSLanEngine { leNone, leSQLite, lePostgreSQL, leMariaDB, leFirebird, leODBC };

// The engine of a driver and kind; leNone where no engine serves them.
TSLanEngine ChooseLanEngine(TSDBMSDriver ADriver, TSDBMSKind AKind);
// A new engine of that choice for the database; null for leNone.
std::unique_ptr<TSDatabaseEngine> CreateLanEngine(TSDatabase* ADatabase);

// Installs the data library's services in the repository model: the databases make
// their engines with CreateLanEngine. Every program that opens databases calls it once
// at start-up, before any database opens.
void InstallDataAccess();
