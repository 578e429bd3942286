/*
 * Picks the reader for a previous-version document by its kind and hands it the tag file.
 * InstallLegacyFiles registers that dispatcher with the document files, so it has to run before
 * they can read such a document through it.
 */
#include "legacy/legacyfile.h"

#include "formats/customfile.h"
#include "foundation/legacyfileext.h"
#include "legacy/legacypackage.h"
#include "legacy/legacyquery.h"
#include "query/queryfile.h"

QString GetLegacyFileExtension(TSCustomFileKind AKind) { return LegacyCustomFileExt(AKind); }

QString GetLegacyVersionCaption() { return LegacyVersionCaption(); }

bool ReadLegacyFile(TSCustomFile& AFile, TSTagFile& ATagFile) {
  bool result = false;
  switch (AFile.Kind()) {
    case TSCustomFileKind::cfkQuery: result = ReadLegacyQuery(AFile, ATagFile); break;
    case TSCustomFileKind::cfkPackage:
      // A document of package kind that is not a TSPackageFile leaves the result false.
      if (auto* package = dynamic_cast<TSPackageFile*>(&AFile)) result = ReadLegacyPackage(*package, ATagFile);
      break;
    case TSCustomFileKind::cfkWorkArea: return false;
  }
  if (result) AFile.States.Include(TSObjectState::osModified);
  return result;
}

void InstallLegacyFiles() { SetLegacyFileReader(&ReadLegacyFile); }
