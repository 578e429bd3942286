// The previous major version's documents among the current ones: their extensions, the
// caption of that version, and the reader that turns such a file into a current document.
#pragma once

#include <QString>

#include "foundation/types.h"

class TSCustomFile;
class TSTagFile;

// ".zqf" for queries, ".zqp" for packages; empty for a work area.
QString GetLegacyFileExtension(TSCustomFileKind AKind);
// "Pellam 3.x".
QString GetLegacyVersionCaption();
// Reads a legacy document into AFile from the tag file standing after its header: a query
// or a package by the document's kind, any other kind gives false. A document read so is
// modified, so that it is saved in the current format.
bool ReadLegacyFile(TSCustomFile& AFile, TSTagFile& ATagFile);
// Makes the document files read legacy files through ReadLegacyFile.
void InstallLegacyFiles();
