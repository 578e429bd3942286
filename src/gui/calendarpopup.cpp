// The drop-down calendar of a date control, in the program's language.
#include "gui/calendarpopup.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>

void SetCalendarPopup(QDateTimeEdit* ACalendar) {
  if (!ACalendar) return;
  ACalendar->setCalendarPopup(true);
  // Qt's field and calendar take the machine's language unless told (a time alone has no
  // calendar): the field's names of months and days and its AM/PM are the program's too.
  const QLocale italian(QLocale::Italian, QLocale::Italy);
  ACalendar->setLocale(italian);
  if (QCalendarWidget* calendar = ACalendar->calendarWidget()) calendar->setLocale(italian);
}
