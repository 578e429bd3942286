// The fuzz targets of the readers of outside bytes. Each takes any bytes and must
// neither crash nor report a sanitizer error; libFuzzer drives them (ULMARO_FUZZ), and
// the normal tests run their committed seed corpus through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>

// The value stream, in both formats, record mode and dataset mode.
int FuzzDataStream(const uint8_t* AData, size_t ASize);
// A plain tag-file image of any format (701, 700, 600, 400), read field by field and as objects.
int FuzzTagFile(const uint8_t* AData, size_t ASize);
// Packed bytes: unscrambled and unpacked, then read as a tag file.
int FuzzUnpack(const uint8_t* AData, size_t ASize);
// A file of the settings store: keys and values listed, read, copied and written back.
int FuzzRegistry(const uint8_t* AData, size_t ASize);
// What another start of the program sends over the single-instance channel, line by line.
int FuzzInstanceRequest(const uint8_t* AData, size_t ASize);
// A desktop MIME association file (mimeapps.list, mimeinfo.cache).
int FuzzMimeAssociations(const uint8_t* AData, size_t ASize);

struct TSFuzzTarget {
  const char* Name;
  int (*Function)(const uint8_t*, size_t);
};
inline constexpr TSFuzzTarget FuzzTargets[] = {
    {"datastream", FuzzDataStream}, {"tagfile", FuzzTagFile}, {"unpack", FuzzUnpack}, {"registry", FuzzRegistry},
    {"instancerequest", FuzzInstanceRequest}, {"mimeassociations", FuzzMimeAssociations}};
