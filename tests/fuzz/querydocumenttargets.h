// The fuzz targets of package and query documents: any bytes, as the plain image of a
// document, loaded as a package file (the scan of the package's records, its preferences,
// the header, then its opening) and as a query file read on a demo package's datamart (the
// query with its request, response and sheets, their marks included).
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzPackageFile(const uint8_t* AData, size_t ASize);
int FuzzQueryFile(const uint8_t* AData, size_t ASize);
