// The previous major version's documents, which the product's file table recognises beside
// the current ones: their extensions and that version's caption in the file dialogs.
#pragma once

#include <QString>

#include "foundation/types.h"

// The extension, with its dot, of the kind's documents in the previous major version:
// ".zqf" queries, ".zqp" packages; empty for a kind that had none.
QString LegacyCustomFileExt(TSCustomFileKind AKind);
// "Pellam 3.x".
QString LegacyVersionCaption();
