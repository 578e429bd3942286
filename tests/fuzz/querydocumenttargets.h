// The fuzz target of package documents: any bytes, as the plain image of a document, loaded
// as a package file, so that the scan of the package's records, its preferences and the
// header are all read.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzPackageFile(const uint8_t* AData, size_t ASize);
