// The open dialog's entries for the previous major version's documents.
#pragma once

#include <QString>

// "File Pellam 3.x (*.zqf;*.zqp)|*.zqf;*.zqp", then one entry per legacy kind ("File query
// Pellam 3.x (*.zqf)|*.zqf" in Italian), in the product's language; the caller joins it to
// the current kinds' filter with "|".
QString GetLegacyFilesFilter();
