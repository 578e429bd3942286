// The drop-down calendar of a date control, in the program's language.
#pragma once

class QDateTimeEdit;

// Gives a date its drop-down calendar, which names months and days in Italian like every
// text of the program, whatever the machine's language.
void SetCalendarPopup(QDateTimeEdit* ACalendar);
