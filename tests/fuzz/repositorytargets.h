// The fuzz targets of the repository's readers: the product-file reader (any bytes read as
// the image of a configuration, a dictionary and a connection, header and content) and the
// user store's reader.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzProductFile(const uint8_t* AData, size_t ASize);
// Any bytes read as a user store; what reads must write back to the same entries.
int FuzzUserStore(const uint8_t* AData, size_t ASize);
