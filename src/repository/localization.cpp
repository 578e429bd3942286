// Localizations and languages: locale ids, system strings, the texts of system objects.
#include "repository/localization.h"

#include <QLocale>

#include "foundation/systemstrings.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localizedobject.h"
#include "repository/presentation.h"

namespace {

using S = TSSystemObjectKind;

// One row of the texts table: a system object's kind with its name in Italian and English. The
// display format and symbol do not depend on the language, so each has a single column. The
// strings are UTF-16 literals, so accented letters such as the one in "Quantità" need no decoding.
struct TSSystemObjectRow {
  S Kind;
  const char16_t* Italian;
  const char16_t* English;
  const char16_t* DisplayFormat;
  const char16_t* Symbol;
};

// Searched by kind, so the order of the rows is free. Only units of measurement fill in a display
// format, and only the percentage unit a symbol. The four system tables have no row, which is how
// GetSystemObjectTexts comes to answer HasTexts false for them.
constexpr TSSystemObjectRow SystemObjectRows[] = {
    {S::sokCountMeasurement, u"Contatore", u"Counter", u"", u""},
    {S::sokPercMeasurement, u"Percentuale", u"Percentage", u"", u""},
    {S::sokTimeMeasurement, u"Tempo", u"Time", u"", u""},
    {S::sokCountUnitOfMeasurement, u"Quantità", u"Quantity", u"#,##0", u""},
    {S::sokDaysUnitOfMeasurement, u"Giorni", u"Days", u"#,###; 0", u""},
    {S::sokHoursUnitOfMeasurement, u"Ore", u"Hours", u"#,###; #; 0", u""},
    {S::sokHundredthsUnitOfMeasurement, u"Centesimi di ora", u"Hundredths of an hour", u"#,##0", u""},
    {S::sokMinutesUnitOfMeasurement, u"Minuti", u"Minutes", u"#,###; #; #; 0", u""},
    {S::sokPercUnitOfMeasurement, u"Percentuale", u"Percentage", u"#,##0.00", u"%"},
    {S::sokSecondsUnitOfMeasurement, u"Secondi", u"Seconds", u"#,###; #; #; #; 0", u""},
    {S::sokWeeksUnitOfMeasurement, u"Settimane", u"Weeks", u"#,##0", u""},
    {S::sokDataUpdateDayHookDay, u"Data aggiornamento dati", u"Data update date", u"", u""},
    {S::sokFirstDayHookDay, u"Primo giorno disponibile", u"First available day", u"", u""},
    {S::sokLastDayHookDay, u"Ultimo giorno disponibile", u"Last available day", u"", u""},
    {S::sokLastMonthHookDay, u"Fine mese precedente", u"Last day of previous month", u"", u""},
    {S::sokLastWeekHookDay, u"Fine settimana precedente", u"Last day of previous week", u"", u""},
    {S::sokTodayHookDay, u"Oggi", u"Today", u"", u""},
    {S::sokTomorrowHookDay, u"Domani", u"Tomorrow", u"", u""},
    {S::sokYesterdayHookday, u"Ieri", u"Yesterday", u"", u""},
    {S::sokFullRightsProfile, u"Profilo di sistema con pieni diritti", u"System profile with full rights", u"", u""},
};

// How a system object keeps the texts of a localization.
enum class TSTextWay { None, DefaultDescription, LocaleDescription, Unit };

// Chooses how UpdateSystemObject stores the texts. Measurements and units take them per locale,
// system tables take none, and the default branch covers the hook days and the full rights
// profile. A kind added to the enumeration lands in that default branch unless it gets a case
// here.
TSTextWay TextWay(S AKind) {
  switch (AKind) {
    case S::sokCountMeasurement:
    case S::sokPercMeasurement:
    case S::sokTimeMeasurement:
      return TSTextWay::LocaleDescription;
    case S::sokCountUnitOfMeasurement:
    case S::sokDaysUnitOfMeasurement:
    case S::sokHoursUnitOfMeasurement:
    case S::sokHundredthsUnitOfMeasurement:
    case S::sokMinutesUnitOfMeasurement:
    case S::sokPercUnitOfMeasurement:
    case S::sokSecondsUnitOfMeasurement:
    case S::sokWeeksUnitOfMeasurement:
      return TSTextWay::Unit;
    case S::sokDataRangesSystemTable:
    case S::sokDataUpdatesSystemTable:
    case S::sokHookDaysSystemTable:
    case S::sokTableSetsSystemTable:
      return TSTextWay::None;
    default:
      return TSTextWay::DefaultDescription;
  }
}

// Older files named the system strings by an enumeration of their own.
struct TSLegacySystemString {
  // The name exactly as it stands in the file; the comparison is case-sensitive.
  const char* Name;
  TSSystemStringKind Kind;
};
// Maps each old name to its present kind, for example "sskAbs" to sskQuantityMain. These names are
// data in existing files, so changing one here would make its captions unreadable.
constexpr TSLegacySystemString LegacySystemStrings[] = {
    {"sskAbs", TSSystemStringKind::sskQuantityMain},
    {"sskAverage", TSSystemStringKind::sskSeriesAverage},
    {"sskAvg", TSSystemStringKind::sskQuantityAvg},
    {"sskCode", TSSystemStringKind::sskItemCode},
    {"sskCounter", TSSystemStringKind::sskItemCounter},
    {"sskCumulative", TSSystemStringKind::sskSeriesCumulative},
    {"sskCurveFitting", TSSystemStringKind::sskSeriesCurveFitting},
    {"sskData", TSSystemStringKind::sskSeriesData},
    {"sskDescription", TSSystemStringKind::sskItemDescription},
    {"sskGrandTotal", TSSystemStringKind::sskLabelGrandTotal},
    {"sskItem", TSSystemStringKind::sskBandItem},
    {"sskMomentum", TSSystemStringKind::sskSeriesMomentum},
    {"sskMovingAverage", TSSystemStringKind::sskSeriesMovingAverage},
    {"sskNullFormat", TSSystemStringKind::sskLabelNull},
    {"sskPerc", TSSystemStringKind::sskQuantityPerc},
    {"sskPivotPerc", TSSystemStringKind::sskQuantityPercPivot},
    {"sskProg", TSSystemStringKind::sskQuantityCum},
    {"sskProgPerc", TSSystemStringKind::sskQuantityCumPerc},
    {"sskTotal", TSSystemStringKind::sskBandTotal},
    {"sskTotalPerc", TSSystemStringKind::sskQuantityPercTotal},
    {"sskTrend", TSSystemStringKind::sskSeriesTrend},
};

std::optional<TSSystemStringKind> LegacySystemStringKind(const QString& AName) {
  for (const TSLegacySystemString& s : LegacySystemStrings)
    if (AName == QLatin1String(s.Name)) return s.Kind;
  // No kind for an unknown name; the reader then drops that caption and carries on.
  return std::nullopt;
}

}  // namespace

QLocale LocaleOfId(quint32 ALocaleId) {
  struct TSLocaleRow {
    quint32 Id;
    QLocale::Language Language;
    QLocale::Territory Territory;
  };
  // Language and country are both part of the match: 1040 and 2064 are both Italian, but the first
  // gives Italy and the second Switzerland. An id needs its own row, as there is no fallback to a
  // related one.
  static constexpr TSLocaleRow rows[] = {
      {1040, QLocale::Italian, QLocale::Italy},          {2064, QLocale::Italian, QLocale::Switzerland},
      {1033, QLocale::English, QLocale::UnitedStates},   {2057, QLocale::English, QLocale::UnitedKingdom},
      {1031, QLocale::German, QLocale::Germany},         {2055, QLocale::German, QLocale::Switzerland},
      {3079, QLocale::German, QLocale::Austria},         {1036, QLocale::French, QLocale::France},
      {4108, QLocale::French, QLocale::Switzerland},     {3082, QLocale::Spanish, QLocale::Spain},
      {2070, QLocale::Portuguese, QLocale::Portugal},    {1046, QLocale::Portuguese, QLocale::Brazil},
      {1043, QLocale::Dutch, QLocale::Netherlands},      {1045, QLocale::Polish, QLocale::Poland},
      {1049, QLocale::Russian, QLocale::Russia},         {1060, QLocale::Slovenian, QLocale::Slovenia},
      {1050, QLocale::Croatian, QLocale::Croatia},       {1048, QLocale::Romanian, QLocale::Romania},
      {1053, QLocale::Swedish, QLocale::Sweden},         {1030, QLocale::Danish, QLocale::Denmark},
      {1044, QLocale::NorwegianBokmal, QLocale::Norway}, {1035, QLocale::Finnish, QLocale::Finland},
      {1032, QLocale::Greek, QLocale::Greece},           {1055, QLocale::Turkish, QLocale::Turkey},
      {1041, QLocale::Japanese, QLocale::Japan},         {2052, QLocale::Chinese, QLocale::China},
  };
  for (const TSLocaleRow& row : rows)
    if (row.Id == ALocaleId) return QLocale(row.Language, row.Territory);
  return QLocale::c();
}

QString GetLocaleLanguageName(quint32 ALocaleId) {
  const QLocale locale = LocaleOfId(ALocaleId);
  // The C locale marks an id without a row, so the caption shows the number itself: 9999 gives
  // "9999", while 1040 gives "Italian (Italy)".
  if (locale.language() == QLocale::C) return QString::number(ALocaleId);
  return QLocale::languageToString(locale.language()) + QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + u')';
}

TSSystemObjectTexts GetSystemObjectTexts(TSSystemObjectKind AKind, quint32 ALocaleId) {
  // Looks up the row of the kind and picks the language column. For the percentage unit, locale
  // 1040 gives "Percentuale", "#,##0.00" and "%"; locale 1033 gives "Percentage" with the same
  // format and symbol.
  for (const TSSystemObjectRow& row : SystemObjectRows) {
    if (row.Kind != AKind) continue;
    return {QString::fromUtf16(ALocaleId == 1040 ? row.Italian : row.English), QString::fromUtf16(row.DisplayFormat),
            QString::fromUtf16(row.Symbol), true};
  }
  // Default texts, with HasTexts false, tell the caller to leave the object as it is.
  return {};
}

// ---- TSLocalization --------------------------------------------------------------------

void TSLocalization::SetLocaleId(quint32 ALocaleId) {
  FLocaleID = ALocaleId;
  SetCode(QString::number(ALocaleId));
}

// Reads captions that files once kept under a localization and moves them to the data warehouse's
// language of the same locale. The locale id must be set before this runs, because it selects that
// language.
bool TSLocalization::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag != LegacyLocalizationSystemStringFileTag) return false;
  // Both fields are taken before any test, in the order they stand in the record: the name, then
  // the text.
  const QString name = ATagFile.NextAnsiString();
  const QString text = ATagFile.NextString();
  // From version 7000000 the names are those of TSSystemStringKind; below it they go through the
  // legacy table.
  const bool current = ATagFile.FileFormatVersion() >= 7000000;
  const std::optional<TSSystemStringKind> kind =
      current ? EnumFromName<TSSystemStringKind>(name) : LegacySystemStringKind(name);
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  // True although nothing is stored: the tag was recognised and its fields are consumed, so an
  // unknown name or an absent data warehouse does not count as an unknown tag.
  if (!kind || !datawarehouse) return true;
  QString value = text;
  // Two captions of the older release were renamed since.
  if (!current && ((*kind == TSSystemStringKind::sskQuantityCumPerc && text == u"Percentuale montante") ||
                   (*kind == TSSystemStringKind::sskSeriesMomentum && text == u"Momentum")))
    value = GetDefaultSystemString(1040, *kind);
  // Replaces one caption, at the position given by its kind's ordinal; the language's other
  // captions stay.
  datawarehouse->AcquireLanguage(FLocaleID)->SystemStrings[std::size_t(Ord(*kind))] = value;
  return true;
}

// Captions read under the legacy tag are not written back here. They now belong to TSLanguage,
// which writes them itself.
void TSLocalization::WriteToTagFile(TSTagFile& ATagFile) const { ATagFile.AppendFileTag(EndFileTag); }

void TSLocalization::UpdateSystemObject(TSSystemObjectKind ASystemObjectKind) {
  TSDatamart* datamart = GetDatamart();
  if (!datamart) return;
  // The cast gives null for an empty slot as well as for an object without localized descriptions;
  // both end the update below.
  auto* object = dynamic_cast<TSLocalizedObject*>(datamart->SystemObjects[std::size_t(Ord(ASystemObjectKind))]);
  const TSSystemObjectTexts texts = GetSystemObjectTexts(ASystemObjectKind, FLocaleID);
  if (!object || !texts.HasTexts) return;
  switch (TextWay(ASystemObjectKind)) {
    case TSTextWay::DefaultDescription:
      // SetDescription takes no locale id, so only the default localization may supply the text.
      // With 1040 as default, the hook day for today becomes "Oggi", and the same call on a 1033
      // localization changes nothing.
      if (datamart->GetDefaultLocalization() == this) object->SetDescription(texts.Description);
      break;
    case TSTextWay::LocaleDescription:
    case TSTextWay::Unit:
      // The locale id goes along, so each localization sets its own text. The call is virtual,
      // which lets units also take the format and symbol.
      object->UpdateSystemTexts(texts, FLocaleID);
      break;
    case TSTextWay::None:
      break;
  }
}

// ---- TSLanguage ------------------------------------------------------------------------

void TSLanguage::SetLocaleId(quint32 ALocaleId) {
  FLocaleID = ALocaleId;
  SetCode(QString::number(ALocaleId));
  // Overwrites the whole array, so the locale must be set before the captions are read from a
  // file; setting it afterwards would lose them.
  GetDefaultSystemStrings(SystemStrings, int(ALocaleId));
}

bool TSLanguage::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag != LanguageSystemStringFileTag) return false;
  const std::optional<TSSystemStringKind> kind = ATagFile.NextEnum<TSSystemStringKind>();
  const QString text = ATagFile.NextString();
  // A kind that is not recognised is skipped, but its text has already been read, so the record is
  // still consumed in full. Captions the file does not mention keep their earlier value.
  if (kind) SystemStrings[std::size_t(Ord(*kind))] = text;
  return true;
}

void TSLanguage::WriteToTagFile(TSTagFile& ATagFile) const {
  // Writes every caption, changed or not, as a record of kind and text, the pair
  // ReadPropertyFromFile expects.
  for (const TSSystemStringKind kind : EnumValues<TSSystemStringKind>()) {
    ATagFile.AppendEnum(LanguageSystemStringFileTag, kind);
    ATagFile.AddString(SystemString(SystemStrings, kind));
  }
  ATagFile.AppendFileTag(EndFileTag);
}

// ---- the factory -----------------------------------------------------------------------

TSRepositoryObject* CreateLanguage(TSRepositoryObject* AOwner) {
  // The cast gives null for a null owner or one of another type, and then nothing is created.
  // Otherwise the list owns the new language and the caller gets a plain pointer. Its locale id is
  // 0 until SetLocaleId is called.
  auto* datawarehouse = dynamic_cast<TSDatawarehouse*>(AOwner);
  return datawarehouse ? datawarehouse->Languages.AddOwned(std::make_unique<TSLanguage>(datawarehouse)) : nullptr;
}

TSRepositoryObject* CreateLocalization(TSRepositoryObject* AOwner) {
  // Same pattern as CreateLanguage, with the presentation's list as the owner.
  auto* presentation = dynamic_cast<TSPresentation*>(AOwner);
  return presentation ? presentation->Localizations.AddOwned(std::make_unique<TSLocalization>(presentation))
                      : nullptr;
}
