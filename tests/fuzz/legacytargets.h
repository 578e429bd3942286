// The fuzz targets of the previous version's documents and connections.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzLegacyConnections(const uint8_t* AData, size_t ASize);
// Any bytes as the previous version's datamart definition, then its conversion into an
// empty datamart.
int FuzzLegacyMart(const uint8_t* AData, size_t ASize);
