// The demo data warehouse's database: a food and drink wholesaler's sales from 2009 to
// 2011 and its monthly budget, written through the program's own engines so that the
// embedded file and its server twin hold the same rows.
#pragma once

#include <QMap>
#include <QString>

class TSDatabaseEngine;

// What the generator meant the data to hold, for the checks that later read it back.
struct TSDemoTotals {
  qint64 SalesLines = 0;
  qint64 BudgetLines = 0;
  // Sales amount in cents by year.
  QMap<int, qint64> SalesAmountCents;
  qint64 Customers = 0;
  qint64 Articles = 0;
};

// Creates the demo's tables on an open engine and fills them; the tables must not exist.
// Every value comes from a fixed seed, so two runs write the same rows. False when a
// command fails; the engine's ErrorMessage says why.
bool WriteDemoData(TSDatabaseEngine& AEngine, TSDemoTotals& ATotals);

// Drops the demo's tables and its stamp where they exist, so that a server database can be
// written again.
void DropDemoData(TSDatabaseEngine& AEngine);

// The demo's rows stay on a server for the next program that reads them. A stamp table,
// written after the rows, names the writer's edition: a reader finds cheaply whether the
// rows are the ones it would write, and one that changes them takes the stamp away first.
bool DemoDataStamped(TSDatabaseEngine& AEngine);
bool StampDemoData(TSDatabaseEngine& AEngine);
void UnstampDemoData(TSDatabaseEngine& AEngine);

// The demo's rows in place: kept when stamped, else written again and stamped. False when a
// command fails; the engine's ErrorMessage says why.
bool EnsureDemoData(TSDatabaseEngine& AEngine);
