// The demo's embedded database file, written afresh.
#pragma once

#include <QString>

#include "demodata.h"

// The database file of a demo folder.
QString DemoDatabasePath(const QString& ADemoFolder);

// Writes <folder>/Data/Demo.db from nothing (an older file is replaced only when the new
// one is complete). False with the reason in AError.
bool WriteDemoDatabase(const QString& ADemoFolder, TSDemoTotals& ATotals, QString& AError);
