// The fuzz targets of the repository's readers: the product-file reader (any bytes read as
// the image of a configuration, a dictionary and a connection, header and content) and the
// user store's reader.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzProductFile(const uint8_t* AData, size_t ASize);
// Any bytes read as a user store; what reads must write back to the same entries.
int FuzzUserStore(const uint8_t* AData, size_t ASize);
// The result row stream and the older text records: the first byte gives a number of
// columns n (below 16), the next n bytes their types (modulo the type count), the rest the
// stream, linked to each stream engine with that tag; every getter of every column of
// every record is read.
int FuzzResultStream(const uint8_t* AData, size_t ASize);
// Bytes from the service's end of a socket pair while an agent client logs in and runs a
// select: every reply, line and payload the client reads comes from them.
int FuzzRemoteClient(const uint8_t* AData, size_t ASize);
