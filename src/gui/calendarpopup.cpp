// The drop-down calendar of a date control, in the language of the program's formats.
#include "gui/calendarpopup.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>

#include "foundation/formatsettings.h"
#include "foundation/product.h"
#include "repository/localization.h"

QLocale FormatSettingsLocale(const TFormatSettings& ASettings) {
  // A locale without an entry of its own has the settings of English (UK).
  return LocaleOfId(HasLocaleFormatSettings(ASettings.LocaleID) ? ASettings.LocaleID : LocaleEnglishUK);
}

void SetCalendarPopup(QDateTimeEdit* ACalendar) {
  if (!ACalendar) return;
  ACalendar->setCalendarPopup(true);
  // Qt's field and calendar take the machine's language unless told (a time alone has no
  // calendar): the field's names of months and days and its AM/PM are those of the
  // program's formats, which its display format comes from, whatever the machine's.
  const QLocale locale = FormatSettingsLocale(Product().FormatSettings);
  ACalendar->setLocale(locale);
  if (QCalendarWidget* calendar = ACalendar->calendarWidget()) calendar->setLocale(locale);
}
