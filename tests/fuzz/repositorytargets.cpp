// Fuzz targets of the product-file reader and of the user store's reader.
#include "fuzz/repositorytargets.h"

#include <QByteArray>

#include "foundation/messages.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/userstore.h"

int FuzzProductFile(const uint8_t* AData, size_t ASize) {
  const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  int version = 0;
  for (const TSProductFileKind kind : {TSProductFileKind::pfkConfiguration, TSProductFileKind::pfkConnection}) {
    TSDatawarehouse datawarehouse;
    datawarehouse.LoadFromDataStream(kind, version, bytes);
  }
  TSDatamart datamart;
  datamart.LoadFromDataStream(TSProductFileKind::pfkDictionary, version, bytes);
  // The header's messages would otherwise pile up for an idle turn that never comes.
  DrainDeferredMessages();
  return 0;
}

int FuzzUserStore(const uint8_t* AData, size_t ASize) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  TSFileUserStore::TSEntries entries;
  if (!TSFileUserStore::ParseUserStore(bytes, entries)) return 0;
  TSFileUserStore::TSEntries again;
  if (!TSFileUserStore::ParseUserStore(TSFileUserStore::FormatUserStore(entries), again) || again != entries) abort();
  return 0;
}
