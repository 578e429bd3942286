// Package assembly: a package made from an executed query. Its datamart is a copy of the
// query's reduced to what the query uses, its query a copy of the query, and its data the
// stored rows of the engines the query needs (the lookups of its levels and filters, its
// shelves in shelf mode, the shot last).
#pragma once

#include <QString>

#include "query/packageservices.h"

class TSDataEngine;
class TSPackage;
class TSQuery;
class TSQueryFile;

// Makes a package file at APath from the query file's executed query and saves it; false,
// with nothing saved, when a step fails or the task is cancelled.
bool CreatePackage(TSQueryFile& AQueryFile, const QString& APath);
// Fills APackage (its preferences and language already set) from the executed query.
bool BuildPackageContent(TSQuery& AQuery, TSPackage& APackage);
// Replaces the package's streams by the data of the query's engines.
bool StoreDataEngineStreams(TSQuery& AQuery, TSPackage& APackage);
// Appends a stream of the engine's rows (only those hit with ACheckRecordHits) when the
// engine is there and opens.
void StoreDataEngineStream(TSDataEngine* AEngine, TSPackage& APackage, bool ACheckRecordHits);

// The assembly as the query model reaches it when an opened package is written.
class TSPackageAssembly : public TSPackageServices {
 public:
  bool StoreDataEngineStreams(TSQuery& AQuery, TSPackage& APackage) override;
};

// Installs the assembly for writing opened packages. (The program also hands
// BuildPackageContent to the response frame, which refreshes packages in their windows.)
void InstallPackageAssembly();
void UninstallPackageAssembly();
