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

// The number format and the factor of a column's values in the spreadsheet. Percentage
// displays answer fractions (0.25 for 25 %): their format gets a percent sign and the
// values stay as they are. A value in the percentage unit of measurement answers the
// figure itself (25): its format gets the sign and its values are scaled by 0.01. Either
// way the spreadsheet shows the sheet's figure.
struct TSExcelNumberParams {
  QString NumberFormat;
  double NumberScale = 1.0;
};
TSExcelNumberParams GetExcelNumberParams(const QString& ANumberFormat, TSDisplayKind ADisplayKind,
                                         bool AInPercentageUnit);

// A name a worksheet may carry: characters the workbook formats forbid become "_", the
// quotes they refuse at either end go, and the name keeps at most 31 characters. An empty
// result becomes AFallback.
QString CleanWorksheetName(const QString& ADescription, const QString& AFallback = QStringLiteral("Foglio1"));
