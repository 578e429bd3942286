// The drop-down calendar of a date control, in the program's language.
#include "gui/calendarpopup.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>

void SetCalendarPopup(QDateTimeEdit* ACalendar) {
  if (!ACalendar) return;
  ACalendar->setCalendarPopup(true);
  // Qt's calendar takes the machine's language unless told (a time alone has no calendar).
  if (QCalendarWidget* calendar = ACalendar->calendarWidget())
    calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
}
