// TSPackageServices: what a package needs of the export library, which stands above the
// query model: storing the current results of a query's data engines into the package's
// streams, the shot's last. That library installs it; without it an opened package (whose
// replay emptied its streams) cannot be written.
#pragma once

class TSPackage;
class TSQuery;

class TSPackageServices {
 public:
  virtual ~TSPackageServices() = default;
  // Replaces the package's data engine streams by the results of AQuery's engines (the
  // lookups and shelves its levels use, the shot last); false when one cannot be stored.
  virtual bool StoreDataEngineStreams(TSQuery& AQuery, TSPackage& APackage) = 0;
};

// The installed services (not owned); nullptr removes them.
void SetPackageServices(TSPackageServices* AServices);
TSPackageServices* PackageServices();
