// The drop-down calendar of a date control, in the language of the program's formats.
#pragma once

class QDateTimeEdit;
class QLocale;
struct TFormatSettings;

// The language whose month and day names are those of the settings.
QLocale FormatSettingsLocale(const TFormatSettings& ASettings);
// Gives a date its drop-down calendar; field and calendar name months and days as the
// program's formats do (Italian unless the program is set otherwise), whatever the
// machine's language.
void SetCalendarPopup(QDateTimeEdit* ACalendar);
