// Script functions of dates and time ranges: the clock, date arithmetic, date and range
// texts, and the time frame and time ranges of response sheets and their sections.
#include <QTime>

#include <algorithm>

#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "query/kernel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"
#include "scripting/sheetaccess.h"

// Gives scripts the clock, date arithmetic, date texts and the time ranges of response sheets.
// Date functions work on the arguments alone, while the formatting functions take their settings
// from the datamart on the run's stack. TimeFrame and TimeRange start from the sheet on that stack
// and reach its sections only through the table of function pointers returned here, which the
// sheet bindings fill. TimeRange writes its answer into an object belonging to the run, and the
// properties BeginDateTime, EndDateTime and DayCount read it from there.
TSScriptSheetAccess& ScriptSheetAccess() {
  // Built on the first call, so code that runs during the static initialisation of another source
  // file already finds it usable.
  static TSScriptSheetAccess access;
  return access;
}

namespace {

TSScriptVariant ScriptDate(const TSScriptCall&) { return TSScriptVariant::FromDate(ClockDate()); }

TSScriptVariant ScriptNow(const TSScriptCall&) {
  // The time of day is added as a fraction of a day: 06:00 is 21600000 ms, or 0.25.
  return TSScriptVariant::FromDate(ClockDate() + QTime::currentTime().msecsSinceStartOfDay() / MSecsPerDay);
}

TSScriptVariant ScriptDayOfTheWeek(const TSScriptCall& ACall) {
  return TSScriptVariant::FromInteger(DayOfTheWeek(ACall.DateTime(0)));
}

TSScriptVariant ScriptIncDay(const TSScriptCall& ACall) {
  // Whole days are added to the value, so the time of day stays; a negative number goes back.
  return TSScriptVariant::FromDate(ACall.DateTime(0) + double(ACall.Integer(1)));
}

TSScriptVariant ScriptIncWeek(const TSScriptCall& ACall) {
  // Multiplying as doubles keeps a very large number of weeks from overflowing an integer.
  return TSScriptVariant::FromDate(ACall.DateTime(0) + 7.0 * double(ACall.Integer(1)));
}

// Calendar months, the day clipped to the last of the month, the time kept.
TDateTime ScriptIncMonths(const TSScriptCall& ACall, qint64 AMonths) {
  const TDateTime value = ACall.DateTime(0);
  // The time is split off here and added back at the end, so only the calendar date goes through
  // the month arithmetic.
  const TDateTime date = DateOf(value);
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  // Months are counted from year 0 with January as 0. For 31 January 2024 plus 1 this is 2024 * 12
  // + 0 + 1 = 24289, which gives year 2024, remainder 1, so February, and the day is clipped from
  // 31 to 29.
  const qint64 months = qint64(year) * 12 + (month - 1) + AMonths;
  // Division truncates towards zero, so a slightly negative total would give year 0; -1 marks the
  // whole negative side as out of range.
  const qint64 newYear = months >= 0 ? months / 12 : -1;
  // Has to come before the lines below: they rely on a total that is not negative and on a year
  // that fits int and the calendar.
  if (newYear < 1 || newYear > 9999) ThrowScriptInvalidDate();
  const int newMonth = int(months % 12) + 1;
  const int lastDay = QDate(int(newYear), newMonth, 1).daysInMonth();
  return EncodeDate(int(newYear), newMonth, std::min(day, lastDay)) + (value - date);
}

TSScriptVariant ScriptIncMonth(const TSScriptCall& ACall) {
  return TSScriptVariant::FromDate(ScriptIncMonths(ACall, ACall.Integer(1)));
}

TSScriptVariant ScriptIncYear(const TSScriptCall& ACall) {
  const qint64 years = ACall.Integer(1);
  // Checked before the multiplication by 12, which a huge number would overflow. Two years between
  // 1 and 9999 are at most 9998 apart, so no usable step is refused.
  if (years > 10000 || years < -10000) ThrowScriptInvalidDate();
  // Going through months also clips leap days: 29 February 2024 plus 1 year is 28 February 2025.
  return TSScriptVariant::FromDate(ScriptIncMonths(ACall, years * 12));
}

// The datamart's settings and first day of the week when a datamart is bound, else the
// program's settings and Monday.
struct TSScriptDateSettings {
  // Points to settings owned elsewhere, the program's or the bound datamart's, so the struct is
  // meant for use within one call.
  const TFormatSettings* Settings = &UserFormatSettings();
  int BeginOfWeek = 1;
};

TSScriptDateSettings ScriptDateSettings(const TSScriptCall& ACall) {
  TSScriptDateSettings result;
  const auto* datamart = dynamic_cast<const TSDatamart*>(ACall.Run.Stack ? ACall.Run.Stack->Datamart : nullptr);
  if (datamart) {
    result.Settings = &datamart->FormatSettings;
    // A datamart without a catalog still supplies its format settings, and the week then begins on
    // Monday.
    if (datamart->Catalog) result.BeginOfWeek = datamart->Catalog->BeginOfWeek;
  }
  return result;
}

TSScriptVariant ScriptFormatDateTime(const TSScriptCall& ACall) {
  const TSScriptDateSettings settings = ScriptDateSettings(ACall);
  return ScriptText(FormatPeriodDate(ACall.String(0), ACall.DateTime(1), TSPeriodScale::psDay, 1,
                                     settings.BeginOfWeek, *settings.Settings));
}

TSScriptVariant ScriptFormatTimeRange(const TSScriptCall& ACall) {
  const auto* range = dynamic_cast<const TSScriptTimeRange*>(ACall.Object(1));
  // Arguments are read from 0 but reported from 1, hence Object(1) and error 2. The call must not
  // return, because range is dereferenced below.
  if (!range) ACall.ArgumentError(2);
  const TSScriptDateSettings settings = ScriptDateSettings(ACall);
  return ScriptText(FormatTimeRange(ACall.String(0), range->TimeRange, TSPeriodScale::psDay, 1,
                                    settings.BeginOfWeek, *settings.Settings));
}

const TSResponseSheet* ScriptResponseSheet(const TSScriptCall& ACall) {
  // Null when nothing is on the stack and also when the sheet there is of another kind; callers
  // treat both alike.
  return dynamic_cast<const TSResponseSheet*>(ACall.Run.Stack ? ACall.Run.Stack->Sheet : nullptr);
}

TSScriptVariant ScriptTimeFrame(const TSScriptCall& ACall) {
  const TSResponseSheet* sheet = ScriptResponseSheet(ACall);
  if (!sheet) return ScriptText({});
  const QString format = ACall.String(0);
  // The number of arguments given decides, not the text: a separator passed as empty is kept, and
  // only an omitted one becomes " / ".
  const QString separator = ACall.GivenCount >= 2 ? ACall.String(1) : QStringLiteral(" / ");
  // Stack needs no test here, since a sheet was found through it.
  const TSCaptionObject* section = ACall.Run.Stack->Section;
  QString timeFrame;
  // A section's own time frame wins. Without a section, without the hook, or when the hook
  // declines, the whole response's time frame is used.
  if (section && ScriptSheetAccess().SectionTimeFrame &&
      ScriptSheetAccess().SectionTimeFrame(*section, format, separator, timeFrame))
    return ScriptText(timeFrame);
  return ScriptText(sheet->Response ? sheet->Response->GetTimeFrame(format, separator) : QString());
}

// The time-range object with the range of the section the arguments (1-based, 0 for the
// default of the context) name.
TSScriptVariant ScriptTimeRange(const TSScriptCall& ACall) {
  // The result refers to the run's object and is no copy, so a later TimeRange call in the same
  // run also changes what a variable kept from an earlier call shows.
  TSScriptTimeRange& object = *ACall.Run.TimeRange;
  const TSScriptVariant result = TSScriptVariant::FromObject(&object);
  // Cleared before the first return, so that a call without a response sheet does not show the
  // range of the call before.
  object.TimeRange.Clear();
  const TSResponseSheet* sheet = ScriptResponseSheet(ACall);
  if (!sheet) return result;
  // The context's defaults are zero-based, unlike the arguments; an argument of 0 leaves its
  // default standing.
  int scenery = object.SceneryKind, season = object.SeasonId, kind = object.IntervalKind, id = object.IntervalId;
  const TSRequest* request = sheet->Response ? sheet->Response->GetRequest() : nullptr;
  const TSKernel* kernel = request ? request->GetKernel() : nullptr;
  if (!kernel || !kernel->IsHistorical()) {
    // For a kernel that is not historical the arguments are neither used nor checked: the keys
    // become the primary section with season, interval kind and interval 0.
    scenery = season = kind = id = 0;
  } else {
    if (const qint64 value = ACall.Integer(0)) {
      if (value != 1 && value != 2) ACall.ArgumentError(1);
      scenery = int(value) - 1;
      // A number in range is not enough, the request must also have that scenery: 2 becomes
      // scenery 1 and needs a secondary one.
      if (!request->Scenery(scenery == 0 ? TSSceneryKind::scPrimary : TSSceneryKind::scSecondary))
        ACall.ArgumentError(1);
    }
    if (const qint64 value = ACall.Integer(1)) {
      // The limits are tested on the 64-bit value, before the cast to int: with SeasonCount 3,
      // arguments 1 to 3 become 0 to 2.
      if (value < 1 || value > request->SeasonCount) ACall.ArgumentError(2);
      season = int(value) - 1;
    }
    if (const qint64 value = ACall.Integer(2)) {
      if (value < 1 || value > qint64(EnumCount<TSIntervalKind>())) ACall.ArgumentError(3);
      kind = int(value) - 1;
      const auto intervalKind = TSIntervalKind(kind);
      // The request's own interval kind is accepted without asking the sheet. Other kinds need the
      // hook's consent, and without the hook they are refused.
      if (intervalKind != TSIntervalKind::ikRequest &&
          !(ScriptSheetAccess().HasIntervalKind && ScriptSheetAccess().HasIntervalKind(*sheet, intervalKind)))
        ACall.ArgumentError(3);
    }
    if (const qint64 value = ACall.Integer(3)) {
      if (value < 1 || value > request->IntervalCount) ACall.ArgumentError(4);
      id = int(value) - 1;
    }
  }
  // Arguments can only lead to 0 or 1, so another value comes from the context's default; the
  // range then stays cleared.
  if (scenery == 0 || scenery == 1) {
    const TSSectionKind sectionKind = scenery == 0 ? TSSectionKind::sckPrimary : TSSectionKind::sckSecondary;
    // A missing hook or section is reported against the fourth argument, whichever of the keys
    // found no match and even when they were all defaults.
    if (!ScriptSheetAccess().FindSectionTimeRange ||
        !ScriptSheetAccess().FindSectionTimeRange(*sheet, sectionKind, season, TSIntervalKind(kind), id,
                                                  object.TimeRange))
      ACall.ArgumentError(4);
  }
  return result;
}

const TSTimeRange& ScriptRangeOf(const TSScriptCall& ACall) {
  // The cast is unchecked, so its users may be registered only on the class TSScriptTimeRange, as
  // the three range properties are.
  return static_cast<const TSScriptTimeRange*>(ACall.Self)->TimeRange;
}
TSScriptVariant ScriptRangeBegin(const TSScriptCall& ACall) {
  return TSScriptVariant::FromDate(ScriptRangeOf(ACall).BeginDateTime);
}
TSScriptVariant ScriptRangeEnd(const TSScriptCall& ACall) {
  return TSScriptVariant::FromDate(ScriptRangeOf(ACall).EndDateTime);
}
TSScriptVariant ScriptRangeDayCount(const TSScriptCall& ACall) {
  return TSScriptVariant::FromInteger(ScriptRangeOf(ACall).GetDayCount());
}

void RegisterTimeScriptFunctions(TSScriptLibrary& ALibrary) {
  // Obtained first because the registration of TimeRange below passes its address.
  TSScriptClass& range = ALibrary.Class(QStringLiteral("TSScriptTimeRange"));
  range.AddProperty(QStringLiteral("BeginDateTime"), ScriptRangeBegin);
  range.AddProperty(QStringLiteral("EndDateTime"), ScriptRangeEnd);
  range.AddProperty(QStringLiteral("DayCount"), ScriptRangeDayCount);
  ALibrary.AddFunction(QStringLiteral("Date"), {}, ScriptDate);
  ALibrary.AddFunction(QStringLiteral("Now"), {}, ScriptNow);
  ALibrary.AddFunction(QStringLiteral("DayOfTheWeek"), QStringLiteral("DateTime: TDateTime"), ScriptDayOfTheWeek);
  ALibrary.AddFunction(QStringLiteral("FormatDateTime"), QStringLiteral("Format: string; DateTime: TDateTime"),
                       ScriptFormatDateTime);
  ALibrary.AddFunction(QStringLiteral("FormatTimeRange"), QStringLiteral("Format: string; TimeRange: TTimeRange"),
                       ScriptFormatTimeRange);
  ALibrary.AddFunction(QStringLiteral("IncDay"), QStringLiteral("DateTime: TDateTime; NumberOfDays: integer"),
                       ScriptIncDay);
  ALibrary.AddFunction(QStringLiteral("IncMonth"), QStringLiteral("DateTime: TDateTime; NumberOfMonths: integer"),
                       ScriptIncMonth);
  ALibrary.AddFunction(QStringLiteral("IncWeek"), QStringLiteral("DateTime: TDateTime; NumberOfWeeks: integer"),
                       ScriptIncWeek);
  ALibrary.AddFunction(QStringLiteral("IncYear"), QStringLiteral("DateTime: TDateTime; NumberOfYears: integer"),
                       ScriptIncYear);
  ALibrary.AddFunction(QStringLiteral("TimeFrame"), QStringLiteral("Format: string = ''; Separator: string = ''"),
                       ScriptTimeFrame);
  ALibrary.AddFunction(QStringLiteral("TimeRange"),
                       QStringLiteral("SceneryId; SeasonId; IntervalKind; IntervalId: integer = 0"), ScriptTimeRange,
                       &range);
}

const TSScriptRegistration TimeScriptFunctionsRegistration(RegisterTimeScriptFunctions);

}  // namespace
