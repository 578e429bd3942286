// Periods and calendars: fiscal years, default formats, containment of scales, and what the
// SQL of each DBMS kind can do with a period column.
#include "repository/period.h"

#include "foundation/dataformatter.h"
#include "foundation/periodcalendar.h"
#include "foundation/systemstrings.h"
#include "foundation/tagfile.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/library.h"

// ---- TSCalendar ------------------------------------------------------------------------

TSCalendar::TSCalendar(TSObject* AOwner) : TSGuideObject(AOwner) {
  // The cast gives null for a null owner or one of another class, and the calendar then joins no
  // list.
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Calendars.Add(this);
}

// A null period passes here, while TSPeriod::Includes turns it down before it asks the calendar.
bool TSCalendar::Includes(const TSPeriod* APeriod) const {
  return !(APeriod && APeriod->Calendar != this && IsCalendarPeriodScale(APeriod->PeriodScale));
}

bool TSCalendar::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  // The base class tries the tag first; a false result from here means that neither class knows
  // it.
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag != CalendarBeginMonthFileTag) return false;
  // A month outside 1..12 would make every period routine misplace the year.
  const int month = ATagFile.NextInteger();
  // The range is tested on the int, before the cast: 268 would narrow to 12 in a quint8 and pass
  // for a valid month, but here it becomes 1.
  BeginMonth = static_cast<quint8>(month >= 1 && month <= 12 ? month : 1);
  return true;
}

void TSCalendar::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendInteger(CalendarBeginMonthFileTag, BeginMonth);
}

// ---- TSPeriod --------------------------------------------------------------------------

TSPeriod::TSPeriod(TSObject* AOwner) : TSLevelEntity(AOwner) {
  SetDataType(TSDataType::dtDate);
  States.Include(TSObjectState::osDataTyped);
  TSLevelEntity::SetTemporal(true);
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Periods.Add(this);
}

TSPeriod::~TSPeriod() = default;

bool TSPeriod::IsAbstract() const { return IsAbstractPeriodScale(PeriodScale); }

// Without a calendar the year begins in January, so GetIsFiscal is false for such a period.
int TSPeriod::GetBeginMonth() const { return Calendar ? Calendar->BeginMonth : 1; }

// Falls back to 1 when the period has no datamart or the datamart has no catalog.
int TSPeriod::GetBeginOfWeek() const {
  const TSDatamart* datamart = GetDatamart();
  return datamart && datamart->Catalog ? datamart->Catalog->BeginOfWeek : 1;
}

// Nominal lengths, which Includes compares: a month counts as 30 days, so three months give 90 and
// twelve give 360, not 365. They are too rough for shifting dates.
int TSPeriod::GetDayCount() const {
  switch (PeriodScale) {
    case TSPeriodScale::psDay: return 1;
    case TSPeriodScale::psWeek: return 7;
    case TSPeriodScale::ps10Days: return 10;
    case TSPeriodScale::ps15Days: return 15;
    default: return 30 * MonthsPerPeriod(PeriodScale);
  }
}

// An abstract period reports a date whatever type was set on it, so CanOrderInSelect is true for
// it as well.
TSDataType TSPeriod::GetDataType() const { return IsAbstract() ? TSDataType::dtDate : inherited::GetDataType(); }

QString TSPeriod::GetDescription() const {
  const QString description = GetTreeDescription();
  return description.isEmpty() ? GetPeriodScaleCaption(GetActiveLocalizationLocaleId(), PeriodScale, GetIsFiscal())
                               : description;
}

// AFormatUse is 0 for display, 1 for headers and 2 for items, as the three getters below pass it.
QString TSPeriod::GetDefaultFormat(int AFormatUse) const {
  return GetDefaultDisplayFormat(TSDataFormatType::dftDate, GetActiveLocalizationLocaleId(), AFormatUse, false,
                                 PeriodScale, GetIsFiscal());
}

QString TSPeriod::GetDisplayFormat() const {
  // The qualified call reads the stored format; without the class name this method would call
  // itself without end.
  const QString format = TSEntity::GetDisplayFormat();
  return format.isEmpty() ? GetDefaultFormat(0) : format;
}

QString TSPeriod::GetHeaderFormat() const {
  const QString format = GetPlayGroundStringText(HeaderFormatPlayGroundString.get());
  return format.isEmpty() ? GetDefaultFormat(1) : format;
}

void TSPeriod::SetHeaderFormat(const QString& AFormat) { SetPlayGroundText(HeaderFormatPlayGroundString, AFormat); }

QString TSPeriod::GetItemFormat() const {
  const QString format = GetPlayGroundStringText(ItemFormatPlayGroundString.get());
  return format.isEmpty() ? GetDefaultFormat(2) : format;
}

void TSPeriod::SetItemFormat(const QString& AFormat) { SetPlayGroundText(ItemFormatPlayGroundString, AFormat); }

QString TSPeriod::GetNullLabel() const {
  const QString label = GetOwnNullLabel();
  return label.isEmpty() ? GetSystemNullLabel() : label;
}

// Dates order themselves, but text does so only when the mask puts the year first and the part
// after it at a fixed width. With yyyymm, 202312 sorts before 202401; with mmyyyy, 122023 would
// sort after 012024 and MAX would return the wrong month.
bool TSPeriod::CanOrderInSelect() const {
  const TSDataType dataType = GetDataType();
  if (dataType == TSDataType::dtDate || dataType == TSDataType::dtDateTime) return true;
  // Letter case is ignored here but not in CanLastYear, so a mask of "yyyymm" can pass this test
  // and fail that one.
  const QString mask = DataMask.toLower();
  if (mask == u"yyyymmdd" || mask == u"yyyyxxx") return true;
  const auto oneOf = [&mask](std::initializer_list<const char16_t*> AMasks) {
    for (const char16_t* accepted : AMasks)
      if (mask == QStringView(accepted)) return true;
    return false;
  };
  // The mask must also fit the scale: "yyyyq" is accepted for three months and refused for one. A
  // day column in text has only the two masks tested above.
  switch (PeriodScale) {
    case TSPeriodScale::psWeek: return oneOf({u"yyyyww"});
    case TSPeriodScale::psMonth: return oneOf({u"yyyymm"});
    case TSPeriodScale::ps2Months: return oneOf({u"yyyyb", u"jjjjb", u"kkkkb"});
    case TSPeriodScale::ps3Months: return oneOf({u"yyyyq", u"jjjjq", u"kkkkq"});
    case TSPeriodScale::ps4Months: return oneOf({u"yyyyr", u"jjjjr", u"kkkkr"});
    case TSPeriodScale::ps6Months: return oneOf({u"yyyyu", u"jjjju", u"kkkku"});
    case TSPeriodScale::ps12Months: return oneOf({u"yyyy", u"jjjj", u"kkkk"});
    default: return false;
  }
}

bool TSPeriod::CanLastYear(TSDBMSKind ADBMSKind) const {
  if (IsAbstract()) return true;
  // A year is not a whole number of weeks, since 52 weeks make 364 days, so weeks are refused for
  // every DBMS kind.
  if (PeriodScale == TSPeriodScale::psWeek) return false;
  using D = TSDataType;
  const TSDataType dataType = GetDataType();
  const bool isDate = dataType == D::dtDate || dataType == D::dtDateTime;
  const bool isText = dataType == D::dtChar || dataType == D::dtLongVarChar || dataType == D::dtVarChar ||
                      dataType == D::dtWideChar || dataType == D::dtWideVarChar;
  // The masks are compared exactly: the SQL that shifts them is written for upper case.
  const bool yearMonthDayMask = DataMask == u"YYYY" || DataMask == u"YYYYMM" || DataMask == u"YYYYMMDD";
  // The groups run from real dates only, through dates and one text layout, to dates and three
  // text layouts. A kind that is not listed gets false, so a new one has no last-year comparison
  // until it is added here.
  switch (ADBMSKind) {
    case TSDBMSKind::dbAccess:
    case TSDBMSKind::dbDB2:
    case TSDBMSKind::dbDB2400:
    case TSDBMSKind::dbDBMaker:
      return isDate;
    case TSDBMSKind::dbAdvantage:
    case TSDBMSKind::dbPervasive:
      return isDate || (isText && DataMask == u"YYYY-MM-DD");
    case TSDBMSKind::dbInformix:
    case TSDBMSKind::dbOracle:
    case TSDBMSKind::dbSQLAnywhere:
    case TSDBMSKind::dbSQLServer:
    case TSDBMSKind::dbSQLServerExpress:
    case TSDBMSKind::dbSybase:
      return isDate || (isText && yearMonthDayMask);
    case TSDBMSKind::dbMySQL:
    case TSDBMSKind::dbPostgreSQL:
    case TSDBMSKind::dbSQLite:
    case TSDBMSKind::dbFirebird:
    case TSDBMSKind::dbInterbase:
      // Whatever their dialects can shift by a year, so that the demo can compare years.
      return (isDate || isText) && !FormatDBMSYearShift(ADBMSKind, dataType, QStringLiteral("F"), DataMask).isEmpty();
    default:
      return false;
  }
}

bool TSPeriod::Includes(const TSPeriod* APeriod, bool ANeedsWhole) const {
  if (!APeriod) return false;
  if (IsAbstract() || APeriod->IsAbstract()) return true;
  // A longer period cannot fall within a shorter one: three months count 90 days against 30 for a
  // month.
  if (APeriod->GetDayCount() > GetDayCount()) return false;
  // Two years that begin in January and in April are equally long but overlap, so neither holds
  // the other.
  if (APeriod->GetDayCount() == GetDayCount() && APeriod->GetBeginMonth() != GetBeginMonth()) return false;
  if (Calendar && !Calendar->Includes(APeriod)) return false;
  switch (APeriod->PeriodScale) {
    case TSPeriodScale::psDay: return true;
    // A week can straddle two months or two years, so it passes only when the caller accepts
    // partial containment.
    case TSPeriodScale::psWeek: return !ANeedsWhole;
    case TSPeriodScale::ps10Days:
    // For whole containment the outer period must last at least a month; a 15-day period is longer
    // than a 10-day one but can cut it in two.
    case TSPeriodScale::ps15Days: return !ANeedsWhole || MonthsPerPeriod(PeriodScale) >= 1;
    default: {
      // Twelve months hold three because 12 % 3 is 0, while four do not because 4 % 3 is 1. The
      // test for months > 0 comes first and keeps the modulo from dividing by zero.
      const int months = MonthsPerPeriod(APeriod->PeriodScale);
      return months > 0 && MonthsPerPeriod(PeriodScale) % months == 0;
    }
  }
}

void TSPeriod::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(HeaderFormatPlayGroundString, false);
  ReleasePlayGroundString(ItemFormatPlayGroundString, false);
}

bool TSPeriod::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  std::unique_ptr<TSPlayGroundString>* format = nullptr;
  bool legacy = false;
  switch (AFileTag) {
    case PeriodCalendarFileTag: {
      TSLibrary* library = GetLibrary();
      if (library) {
        Calendar = static_cast<TSCalendar*>(library->Calendars.ReadObjectRef(ATagFile, this, false));
      } else {
        // The value is read and dropped, so that the reader stands at the next tag.
        ATagFile.NextString();
      }
      return true;
    }
    case PeriodDataMaskFileTag:
      DataMask = ATagFile.NextString();
      return true;
    case PeriodScaleFileTag:
      // A value that gives no scale leaves PeriodScale as it was.
      if (const auto scale = ATagFile.NextEnum<TSPeriodScale>()) PeriodScale = *scale;
      return true;
    case PeriodHeaderFormatFileTag: format = &HeaderFormatPlayGroundString; break;
    case PeriodItemFormatFileTag: format = &ItemFormatPlayGroundString; break;
    // The legacy tags fill the same two strings and differ only in the reader chosen below.
    // Writing uses the newer tags alone, so a file that is loaded and saved moves over to them.
    case LegacyPeriodHeaderFormatFileTag: format = &HeaderFormatPlayGroundString; legacy = true; break;
    case LegacyPeriodItemFormatFileTag: format = &ItemFormatPlayGroundString; legacy = true; break;
    default: return false;
  }
  if (legacy)
    ReadLegacyLocaleString(ATagFile, *AcquirePlayGroundString(*format));
  else
    AcquirePlayGroundString(*format)->ReadFromTagFile(ATagFile);
  ReleasePlayGroundString(*format, true);
  return true;
}

void TSPeriod::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (Calendar) ATagFile.AppendObject(PeriodCalendarFileTag, Calendar);
  ATagFile.AppendString(PeriodDataMaskFileTag, DataMask);
  ATagFile.AppendLocaleString(PeriodHeaderFormatFileTag, HeaderFormatPlayGroundString.get());
  ATagFile.AppendLocaleString(PeriodItemFormatFileTag, ItemFormatPlayGroundString.get());
  ATagFile.AppendEnum(PeriodScaleFileTag, PeriodScale);
}
