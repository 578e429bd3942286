// The fuzz target of the previous version's connections: any bytes as the settings store's
// file that holds its keys, then the import into temporary folders.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzLegacyConnections(const uint8_t* AData, size_t ASize);
