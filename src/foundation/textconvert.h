// Conversions between values and texts in the format of a locale's settings: numbers in the
// general 15-digit form, integers, and date-times laid out as the short date format says.
#pragma once

#include <QString>
#include <QStringView>

#include "foundation/datetime.h"
#include "foundation/formatsettings.h"

// The shortest general form with up to 15 significant digits: "12.5", "1E20", "1E-5",
// with the decimal separator of the settings.
QString FloatToStr(double AValue, const TFormatSettings& AFormatSettings);
// Blanks around the number are allowed; digits, one decimal separator and an exponent
// ("E", sign, digits), nothing else: no thousand separators.
bool TryStrToFloat(QStringView AText, double& AValue, const TFormatSettings& AFormatSettings);
// A decimal 32-bit integer with an optional sign; blanks around it are allowed.
bool TryStrToInt(QStringView AText, qint32& AValue);
// A date in the order of the short date format (day, month and year separated by the date
// separator; two-digit years below 51 are 20xx, the others 19xx), a time
// (hours:minutes[:seconds[.ms]] with an optional AM/PM word), or a date, blanks and a time.
bool TryStrToDateTime(QStringView AText, TDateTime& AValue, const TFormatSettings& AFormatSettings);
