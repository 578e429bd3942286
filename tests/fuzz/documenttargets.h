// The fuzz targets of document files and XML open requests: any bytes loaded as a query,
// package and work-area file, and any text read as an XML request.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzDocumentFile(const uint8_t* AData, size_t ASize);
int FuzzXMLRequest(const uint8_t* AData, size_t ASize);
