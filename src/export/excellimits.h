// The shape of a worksheet before it is written: which header rows it has, and whether its
// columns and rows fit the workbook version (a 97 workbook that is too small may become a
// 2007 one when the user agrees).
#pragma once

#include <QString>

#include "formats/formattypes.h"

// The caption of a workbook version, as the format dialog lists it.
QString XLSVersionCaption(TSXLSVersion AVersion);
int XLSMaxColumns(TSXLSVersion AVersion);
int XLSMaxRows(TSXLSVersion AVersion);

// The header rows of a worksheet, 0-based, counted from the first row after the pivot
// header rows' own; -1 for a row that is not used.
struct TSExcelHeaderRows {
  bool Shown = false;
  int SectionRow = -1;
  int SliceRow = -1;
  int ColumnRow = -1;
  // The rows under the pivot header rows that the headers take; 0 when not shown.
  int Count() const { return Shown ? ColumnRow + 1 : 0; }
};

// Headers are shown unless the options exclude them or no kind of header is shown. With
// efoMultiRowHeaders each shown kind has its own row (section, slice, column, top down);
// otherwise one combined row carries them all.
TSExcelHeaderRows GetExcelHeaderRows(TSExportFormatOptions AOptions, bool AShowSectionHeaders, bool AShowSliceHeaders,
                                     bool AShowColumnHeaders);

// The combined header text of a column: the non-empty parts joined by line breaks.
QString JoinExcelHeaders(const QStringList& AParts);

// Whether AColumns and ARows fit AVersion. Beyond the limits of the 97 workbook question
// 7355 (columns) or 7356 (rows) offers the 2007 one, and Yes switches AVersion; otherwise
// error 9865 or 9867 names the count and the limit, and the answer is false.
bool CheckXLSLimits(TSXLSVersion& AVersion, qint64 AColumns, qint64 ARows);
