// The package of the previous major version: its password, its datamart definition
// (converted into the package's own datamart), its query, the data range, the hook days,
// and the lookup and result data that the package replays in place of a database.
#pragma once

class TSDatamart;
class TSPackageFile;
class TSTagFile;

// Makes an empty datamart ready for a converted legacy definition: its system objects, the
// Italian localization as default and active one, and the legacy state.
void PrepareLegacyDatamart(TSDatamart& ADatamart);

// Reads a legacy package into AFile from its tag file; false on any failure (the password,
// the datamart, the query tell the user their own), the document partly filled.
bool ReadLegacyPackage(TSPackageFile& AFile, TSTagFile& ATagFile);
