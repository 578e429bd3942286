// The fixed locale table.
#include "foundation/formatsettings.h"

using namespace Qt::StringLiterals;

namespace {

// Builds the settings of three locales in code and hands them out by reference. Italian and
// English each fill a fresh TFormatSettings; fields they leave alone, such as CurrencyDecimals and
// TwoDigitYearCenturyWindow, keep the defaults of the struct. GetLocaleFormatSettings keeps one
// constant copy of each table and picks among them by locale id, and StampFormatSettings is a
// fixed choice of the UK one.
TFormatSettings Italian() {
  TFormatSettings f;
  f.LocaleID = LocaleItalian;
  f.DecimalSeparator = u',';
  f.ThousandSeparator = u'.';
  f.DateSeparator = u'/';
  f.TimeSeparator = u':';
  f.ListSeparator = u';';
  f.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  f.LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
  // Minutes are written nn because m stands for the month in these format letters.
  f.ShortTimeFormat = QStringLiteral("hh:nn");
  f.LongTimeFormat = QStringLiteral("hh:nn:ss");
  f.TimeAMString = QStringLiteral("AM");
  f.TimePMString = QStringLiteral("PM");
  f.CurrencyString = QStringLiteral("€");
  f.CurrencyFormat = 3;
  f.NegCurrFormat = 8;
  f.ShortMonthNames = {u"gen"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"mag"_s, u"giu"_s,
                       u"lug"_s, u"ago"_s, u"set"_s, u"ott"_s, u"nov"_s, u"dic"_s};
  f.LongMonthNames = {u"gennaio"_s, u"febbraio"_s, u"marzo"_s,     u"aprile"_s,
                      u"maggio"_s,  u"giugno"_s,   u"luglio"_s,    u"agosto"_s,
                      u"settembre"_s, u"ottobre"_s, u"novembre"_s, u"dicembre"_s};
  f.ShortDayNames = {u"dom"_s, u"lun"_s, u"mar"_s, u"mer"_s, u"gio"_s, u"ven"_s, u"sab"_s};
  f.LongDayNames = {u"domenica"_s, u"lunedì"_s,  u"martedì"_s, u"mercoledì"_s,
                    u"giovedì"_s,  u"venerdì"_s, u"sabato"_s};
  f.FalseBoolStrs = {u"No"_s, u"Falso"_s, u"N"_s, u"F"_s};
  f.TrueBoolStrs = {u"Sì"_s, u"Vero"_s, u"S"_s, u"V"_s};
  return f;
}

TFormatSettings English(int ALocaleID) {
  TFormatSettings f;
  f.LocaleID = ALocaleID;
  f.DecimalSeparator = u'.';
  f.ThousandSeparator = u',';
  f.DateSeparator = u'/';
  f.TimeSeparator = u':';
  f.ListSeparator = u',';
  f.TimeAMString = QStringLiteral("AM");
  f.TimePMString = QStringLiteral("PM");
  f.ShortMonthNames = {u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                       u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
  f.LongMonthNames = {u"January"_s, u"February"_s, u"March"_s,     u"April"_s,
                      u"May"_s,     u"June"_s,     u"July"_s,      u"August"_s,
                      u"September"_s, u"October"_s, u"November"_s, u"December"_s};
  f.ShortDayNames = {u"Sun"_s, u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s};
  f.LongDayNames = {u"Sunday"_s,   u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s,
                    u"Thursday"_s, u"Friday"_s, u"Saturday"_s};
  f.FalseBoolStrs = {u"No"_s, u"False"_s, u"N"_s, u"F"_s};
  f.TrueBoolStrs = {u"Yes"_s, u"True"_s, u"Y"_s, u"T"_s};
  // Any id other than the US one gets the UK formats and currency, while LocaleID still holds the
  // id passed in.
  if (ALocaleID == LocaleEnglishUS) {
    f.ShortDateFormat = QStringLiteral("m/d/yyyy");
    f.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    // The ampm mark turns h into a twelve-hour clock and writes TimeAMString or TimePMString.
    f.ShortTimeFormat = QStringLiteral("h:nn ampm");
    f.LongTimeFormat = QStringLiteral("h:nn:ss ampm");
    f.CurrencyString = QStringLiteral("$");
    f.CurrencyFormat = 0;
    f.NegCurrFormat = 0;
  } else {
    f.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    f.LongDateFormat = QStringLiteral("dd mmmm yyyy");
    f.ShortTimeFormat = QStringLiteral("hh:nn");
    f.LongTimeFormat = QStringLiteral("hh:nn:ss");
    f.CurrencyString = QStringLiteral("£");
    f.CurrencyFormat = 0;
    f.NegCurrFormat = 1;
  }
  return f;
}

}  // namespace

// Keep this list in step with the switch in GetLocaleFormatSettings, whose result alone does not
// tell a fallback from a real entry.
bool HasLocaleFormatSettings(int ALocaleID) {
  return ALocaleID == LocaleItalian || ALocaleID == LocaleEnglishUK || ALocaleID == LocaleEnglishUS;
}

const TFormatSettings& GetLocaleFormatSettings(int ALocaleID) {
  // The tables are built on the first call, whichever locale it asks for, and live until the
  // program ends, so callers may keep the reference.
  static const TFormatSettings italian = Italian();
  static const TFormatSettings uk = English(LocaleEnglishUK);
  static const TFormatSettings us = English(LocaleEnglishUS);
  switch (ALocaleID) {
    case LocaleItalian: return italian;
    case LocaleEnglishUS: return us;
    // For an unknown id such as 1036 the result carries LocaleID 2057, not the id asked for.
    default: return uk;
  }
}

const TFormatSettings& StampFormatSettings() { return GetLocaleFormatSettings(LocaleEnglishUK); }
