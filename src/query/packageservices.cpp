// The installed package services.
#include "query/packageservices.h"

namespace {
// Null until the export library installs its services, so callers of PackageServices() must test
// the result.
TSPackageServices* InstalledPackageServices = nullptr;
}

void SetPackageServices(TSPackageServices* AServices) { InstalledPackageServices = AServices; }
TSPackageServices* PackageServices() { return InstalledPackageServices; }
