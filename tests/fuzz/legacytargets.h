// The fuzz targets of the previous version's documents and connections.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzLegacyConnections(const uint8_t* AData, size_t ASize);
// Any bytes as the previous version's datamart definition, then its conversion into an
// empty datamart.
int FuzzLegacyMart(const uint8_t* AData, size_t ASize);
// Any bytes as the query embedded in a legacy package whose datamart is the fixture
// definition, read in package mode.
int FuzzLegacyQuery(const uint8_t* AData, size_t ASize);
// Any bytes as the unpacked image of a legacy package: the legacy reader, then the
// package opening and replaying its streams.
int FuzzLegacyPackage(const uint8_t* AData, size_t ASize);
