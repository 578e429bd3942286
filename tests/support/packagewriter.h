// A package written as the package assembly writes one, for the tests and benchmarks that
// need a package of a query executed live: the lookups of the request's levels, its shelves
// and the shot last, stored as streams beside a whole copy of the datamart.
#pragma once

#include <QString>

#include "formats/packageprefs.h"
#include "foundation/datastream.h"
#include "foundation/product.h"
#include "foundation/tagfile.h"
#include "query/dataenginestream.h"
#include "query/kernelroutines.h"
#include "query/listdataengine.h"
#include "query/package.h"
#include "query/packageservices.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/shelf.h"
#include "query/shot.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"

namespace ulmaro::test {

// The package assembly's part: the lookups of the request's levels, the shelves, the shot last.
class TSTestAssembly : public TSPackageServices {
 public:
  bool StoreDataEngineStreams(TSQuery& AQuery, TSPackage& APackage) override {
    APackage.DataEngineStreams.clear();
    for (TSObject* item : AQuery.Request->LevelEntities)
      if (TSLookup* lookup = AcquireLookup(static_cast<TSLevelEntity*>(item)); lookup && lookup->Opened())
        if (!APackage.AddDataEngineStream(*lookup, false)) return false;
    for (TSObject* item : AQuery.Shelves)
      if (!APackage.AddDataEngineStream(*static_cast<TSShelf*>(item), false)) return false;
    return APackage.AddDataEngineStream(*AQuery.Response->Shot, false);
  }
};

// The package file of an executed query: the datamart copied whole, the query, the streams
// (stored through the assembly), then the header of its author. ADamaged: the shot's first
// row gets one field more than its stack has columns. AImage, when given, receives the file's
// plain image (the package fuzz target's seeds). False when a step fails.
inline bool WritePackageFile(const QString& APath, TSDatamart& ADatamart, TSQuery& AQuery, bool ADamaged = false,
                             QByteArray* AImage = nullptr) {
  TSPackage streams;
  TSTestAssembly assembly;
  if (!assembly.StoreDataEngineStreams(AQuery, streams)) return false;
  if (ADamaged) {
    TSDataStream& rows = *streams.DataEngineStreams.back()->DataStream;
    rows.SetBytes(QByteArray("\x01X") + rows.Bytes());
  }
  TSTagFile701 file;
  file.Append();
  file.AddInteger(2000);
  file.AppendInteger(303, CurrentFileFormatVersion);
  file.AppendFileTag(PackageFilePackageFileTag);
  file.AppendInteger(PackageFormatVersionFileTag, PackageStreamFormatVersion);
  file.AppendString(PackageDatawarehouseCodeFileTag, ADatamart.GetDatawarehouse()->GetCode());
  file.AppendTagFileObject(PackageDatamartFileTag, &ADatamart);
  file.AppendDateTime(PackageDataUpdateDateTimeFileTag, EncodeDate(2011, 12, 31));
  file.AppendDateTime(PackageExecutionDateTimeFileTag, AQuery.Response->Shot->ExecutionDateTime);
  TSPackagePrefs prefs;
  prefs.Permissions = {TSPermission::peLoad, TSPermission::peSave, TSPermission::pePrint, TSPermission::peShelfMode};
  file.AppendTagFileObject(PackagePackagePrefsFileTag, &prefs);
  file.AppendTagFileObject(PackageQueryFileTag, &AQuery);
  for (const auto& stream : streams.DataEngineStreams) file.AppendTagFileObject(PackageDataEngineStreamFileTag, stream.get());
  file.AppendFileTag(EndFileTag);
  TSPackageFile author;
  author.CustomFormFilePrefs->Permissions = {TSPermission::peLoad, TSPermission::peSave};
  const auto header = author.CopyToClipboardFile();
  header->BeginOfFile();
  header->Next();
  file.DataStream().AppendBytes(header->Image().mid(header->DataStream().EndOfLineAddress()));
  if (AImage) *AImage = file.Image();
  return file.SaveToFile(APath, true);
}

}  // namespace ulmaro::test
