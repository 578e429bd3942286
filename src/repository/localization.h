// The languages of the repository: TSLocalization, one locale of a datamart, which fills in
// the texts of the datamart's system objects for its locale; TSLanguage, one locale of a data
// warehouse with its 39 built-in captions.
#pragma once

#include <QLocale>

#include "foundation/types.h"
#include "repository/repositoryobject.h"

inline constexpr int LanguageSystemStringFileTag = 1103;
inline constexpr int LegacyLocalizationSystemStringFileTag = 2900100;

// The system objects every datamart has, by kind (their codes are in datamart.h).
TS_ENUM(TSSystemObjectKind,
        sokCountMeasurement, sokCountUnitOfMeasurement, sokDataRangesSystemTable, sokDataUpdatesSystemTable,
        sokDataUpdateDayHookDay, sokDaysUnitOfMeasurement, sokFirstDayHookDay, sokFullRightsProfile,
        sokHookDaysSystemTable, sokHoursUnitOfMeasurement, sokHundredthsUnitOfMeasurement, sokLastDayHookDay,
        sokLastMonthHookDay, sokLastWeekHookDay, sokMinutesUnitOfMeasurement, sokPercMeasurement,
        sokPercUnitOfMeasurement, sokSecondsUnitOfMeasurement, sokTableSetsSystemTable, sokTimeMeasurement,
        sokTodayHookDay, sokTomorrowHookDay, sokWeeksUnitOfMeasurement, sokYesterdayHookday)

// A Windows locale id as a Qt locale: the ids the program meets, by language and country;
// the C locale for any other.
QLocale LocaleOfId(quint32 ALocaleId);
// The name of a locale's language as shown in captions ("Italian (Italy)").
QString GetLocaleLanguageName(quint32 ALocaleId);

// The texts a localization gives a system object: its description, and for units of
// measurement the display format and symbol; Italian for locale 1040, English otherwise.
struct TSSystemObjectTexts {
  QString Description;
  QString DisplayFormat;
  QString Symbol;
  bool HasTexts = false;  // the system tables describe themselves
};
TSSystemObjectTexts GetSystemObjectTexts(TSSystemObjectKind AKind, quint32 ALocaleId);

class TSLocalization : public TSDatamartObject {
  TS_TAGFILE_CLASS(TSLocalization, TSDatamartObject)

 public:
  using TSDatamartObject::TSDatamartObject;

  quint32 GetLocaleId() const { return FLocaleID; }
  // Also sets the code to the id in decimal digits.
  void SetLocaleId(quint32 ALocaleId);

  QString GetCaption() const override { return GetLocaleLanguageName(FLocaleID); }
  QString GetTreeCaption() const override { return GetCaption(); }
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokLocalization; }
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  // A localization writes nothing but its end tag: its locale comes with its owner's record.
  void WriteToTagFile(TSTagFile& ATagFile) const override;

  // Sets the texts of one of the datamart's system objects for this localization.
  void UpdateSystemObject(TSSystemObjectKind ASystemObjectKind);

 private:
  quint32 FLocaleID = 0;
};

class TSLanguage : public TSDatawarehouseObject {
  TS_TAGFILE_CLASS(TSLanguage, TSDatawarehouseObject)

 public:
  using TSDatawarehouseObject::TSDatawarehouseObject;

  TSSystemStringArray SystemStrings;

  quint32 GetLocaleId() const { return FLocaleID; }
  // Also sets the code to the id in decimal digits and resets every system string to the
  // default text of the locale.
  void SetLocaleId(quint32 ALocaleId);

  QString GetCaption() const override { return GetLocaleLanguageName(FLocaleID); }
  QString GetTreeCaption() const override { return GetCaption(); }
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokLanguage; }
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  // The 39 system strings in the order of their kinds, then the end tag; the locale comes
  // with the owner's record.
  void WriteToTagFile(TSTagFile& ATagFile) const override;

 private:
  quint32 FLocaleID = 0;
};

// The factory's creation of the two kinds: a language for a data warehouse, a localization
// for a presentation.
TSRepositoryObject* CreateLanguage(TSRepositoryObject* AOwner);
TSRepositoryObject* CreateLocalization(TSRepositoryObject* AOwner);
