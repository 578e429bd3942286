// The fuzz target of the pattern files of formats and styles: any bytes read as a packed
// pattern file and as a plain tag-file image into every kind of style, look, format and
// custom tree.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzPatternFile(const uint8_t* AData, size_t ASize);
// The paper-pattern reader: any bytes read as a pattern document, laid out, drawn and
// written again; and as the pattern's and its styles' records.
int FuzzPaperPattern(const uint8_t* AData, size_t ASize);
