// Period-aware date texts: the date-format language with the calendar's period letters,
// its reader, the text of a time range and the fixed time stamps of files.
#pragma once

#include <QString>
#include <QStringView>

#include "foundation/datetime.h"
#include "foundation/formatsettings.h"
#include "foundation/types.h"

// Formats a date-time with the common date and time letters (d, m, y, h, n, s, z, t, c,
// am/pm, ...) and the period letters: b bimester, q quarter, r four-month period,
// u semester (all counted from the begin month), v decade and f half of the month,
// w ISO week, o week of the month, p week of the (fiscal) year, j and k the years in which
// the fiscal year begins and ends, x day of the year. For a cyclic scale the date is the
// reference date of a position and the fields of the time line give nothing.
// The null date gives an empty text; an empty format means "C".
QString FormatPeriodDate(QStringView AFormat, TDateTime ADate, TSPeriodScale AScale, int ABeginMonth,
                         int ABeginOfWeek, const TFormatSettings& AFormatSettings);
// The same into AResult, reusing its storage: formatting the cells of a sheet into one
// string allocates nothing for texts up to 256 characters.
void FormatPeriodDate(QString& AResult, QStringView AFormat, TDateTime ADate, TSPeriodScale AScale, int ABeginMonth,
                      int ABeginOfWeek, const TFormatSettings& AFormatSettings);

// Both ends of a time range formatted: "Non disponibile" when either end is null, one text
// when both give the same, else "Begin - End", each with its first character upper-cased.
QString FormatTimeRange(QStringView AFormat, const TSTimeRange& ATimeRange, TSPeriodScale AScale, int ABeginMonth,
                        int ABeginOfWeek, const TFormatSettings& AFormatSettings);

// Reads a text laid out character by character as AFormat says ("dd/mm/yyyy", "q/jjjj",
// "ww/yyyy", ...); false when the text does not match or gives no valid date.
bool TryStrToPeriodDate(TDateTime& ADate, QStringView AText, QStringView AFormat, int ABeginMonth);

// The long date and long time formats joined by a blank, lower-cased.
QString GetLongDateTimeFormat(const TFormatSettings& AFormatSettings);
// The short date format, a blank and the long or short time format.
QString GetShortDateTimeFormat(const TFormatSettings& AFormatSettings, bool ALongTime);

// The 14-digit stamp "yyyymmddhhnnss" of files and the user store; the null date gives
// the empty text, which reads back as the null date.
QString DateTimeToStamp(TDateTime ADateTime);
bool TryStampToDateTime(QStringView AText, TDateTime& AResult);
// The stamp read back; the empty text, and a text that is not a stamp, give NullDateTime.
TDateTime StampToDateTime(QStringView AText);
