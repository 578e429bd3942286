// The fuzz target of the repository's product-file reader: any bytes read as the image of
// a configuration, a dictionary and a connection, header and content.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzProductFile(const uint8_t* AData, size_t ASize);
