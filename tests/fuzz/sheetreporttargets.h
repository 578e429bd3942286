// The fuzz target of a query document's sheet reports: any bytes, as the plain image of a
// package document, loaded and opened (its stored rows replayed into its sheets), then each
// response sheet's report laid out offscreen on a small fixed page and every page drawn.
#pragma once

#include <cstddef>
#include <cstdint>

class TSCustomFormFile;
class TSReport;

int FuzzSheetReport(const uint8_t* AData, size_t ASize);

// The report linked to its document, laid out on a page of 90 × 60 mm and its first pages
// drawn; a layout that gives up ends as the program ends it. Unless asked to keep them, the
// stored margins are replaced by a few millimetres, so that the page keeps room.
void PaginateReport(TSReport& AReport, const TSCustomFormFile& AFile, bool AKeepStoredMargins);
