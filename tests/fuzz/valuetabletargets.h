// The fuzz target of the value table's paste: any bytes, as clipboard text, pasted into a
// table of one column of every key type. Every non-blank line is either a row or a counted
// failure, and the rows survive a trip through a data table unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzValueTablePaste(const uint8_t* AData, size_t ASize);
