// The fuzz target of a query document's sheet reports: any bytes, as the plain image of a
// package document, loaded and opened (its stored rows replayed into its sheets), then each
// response sheet's report laid out offscreen on a small fixed page and every page drawn.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzSheetReport(const uint8_t* AData, size_t ASize);
