// Locale format settings (separators, date and time formats, month and day names,
// currency, Boolean words) from a fixed table of our own, keyed by Windows locale id, so that
// results never depend on the machine's locale.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>

// Formats use the classic Delphi letters (d, m, yy, h, n, s, ampm, ...).
struct TFormatSettings {
  int LocaleID = 0;
  QChar DecimalSeparator;
  QChar ThousandSeparator;
  QChar DateSeparator;
  QChar TimeSeparator;
  QChar ListSeparator;
  QString ShortDateFormat;
  QString LongDateFormat;
  QString ShortTimeFormat;
  QString LongTimeFormat;
  QString TimeAMString;
  QString TimePMString;
  QString CurrencyString;
  int CurrencyFormat = 0;     // position of the currency sign for positive amounts (0..3)
  int NegCurrFormat = 0;      // layout of negative amounts (0..15)
  int CurrencyDecimals = 2;
  int TwoDigitYearCenturyWindow = 50;
  // Index 0 is January; day arrays start with Sunday, as the format letters count them.
  std::array<QString, 12> ShortMonthNames;
  std::array<QString, 12> LongMonthNames;
  std::array<QString, 7> ShortDayNames;
  std::array<QString, 7> LongDayNames;
  // Words that read as false and as true; the first of each is the one written.
  QStringList FalseBoolStrs;
  QStringList TrueBoolStrs;
};

// Locale ids with an entry of their own in the table.
inline constexpr int LocaleItalian = 1040;
inline constexpr int LocaleEnglishUK = 2057;
inline constexpr int LocaleEnglishUS = 1033;

bool HasLocaleFormatSettings(int ALocaleID);
// The settings of a locale; a locale without an entry gets those of English (UK).
const TFormatSettings& GetLocaleFormatSettings(int ALocaleID);
// Locale-independent settings for time stamps, SQL literals and stored numbers (locale 2057).
const TFormatSettings& StampFormatSettings();
