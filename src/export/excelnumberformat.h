// Spreadsheet number formats made from the display formats of the program (Delphi-style
// letters), and worksheet names made from sheet descriptions.
#pragma once

#include <QString>

#include "foundation/types.h"

struct TFormatSettings;

// The spreadsheet number format for a display format of a value of type AType: empty for
// Booleans, "@" for texts, a converted number or date-time format otherwise. A date-time
// format that cannot be converted gives the short date format of ASettings, unconverted.
QString GetExcelNumberFormat(const QString& AFormat, TSDataType AType, const TFormatSettings& ASettings);
// The same with the product's format settings.
QString GetExcelNumberFormat(const QString& AFormat, TSDataType AType);

// A percentage format: each section of a format without "%" gets one at its end.
QString MakeExcelPercentFormat(const QString& AFormat);

// A name a worksheet may carry: characters the workbook formats forbid become "_", the
// quotes they refuse at either end go, and the name keeps at most 31 characters. An empty
// result becomes AFallback.
QString CleanWorksheetName(const QString& ADescription, const QString& AFallback = QStringLiteral("Foglio1"));
