// Script properties of the query and of the document file, and the function HookDate.
#include <QFileInfo>

#include "formats/customfile.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "query/kernel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/shot.h"
#include "repository/datamart.h"
#include "repository/hookday.h"
#include "repository/kernelobject.h"
#include "repository/library.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"

namespace {

// A null subject and a subject that is not a query both come out as nullptr, so the callers need
// one test for the two cases.
const TSQuery* ScriptQuery(const TSScriptCall& ACall) { return dynamic_cast<const TSQuery*>(ACall.Subject()); }

// DataUpdate and DataUpdateDateTime both read this value, so the text and the date agree. A
// missing query or kernel object gives NullDateTime.
TDateTime ScriptQueryDataUpdate(const TSScriptCall& ACall) {
  const TSQuery* query = ScriptQuery(ACall);
  return query && query->KernelObject ? query->KernelObject->GetDataUpdateDateTime() : NullDateTime;
}

// Each link is tested before the next is followed: query, response, shot. If one is absent the
// result is NullDateTime, as for a query that has no response yet.
TDateTime ScriptQueryExecution(const TSScriptCall& ACall) {
  const TSQuery* query = ScriptQuery(ACall);
  return query && query->Response && query->Response->Shot ? query->Response->Shot->ExecutionDateTime : NullDateTime;
}

// Short date, then the long time when there is one, in the program's format.
TSScriptVariant ScriptDateText(TDateTime ADateTime) {
  return ScriptText(FormatPeriodDate(u"c", ADateTime, TSPeriodScale::psDay, 1, 1, UserFormatSettings()));
}

TSScriptVariant ScriptQueryDataUpdateDateTime(const TSScriptCall& ACall) {
  return TSScriptVariant::FromDate(ScriptQueryDataUpdate(ACall));
}
TSScriptVariant ScriptQueryDataUpdateText(const TSScriptCall& ACall) {
  return ScriptDateText(ScriptQueryDataUpdate(ACall));
}
TSScriptVariant ScriptQueryExecutionDateTime(const TSScriptCall& ACall) {
  return TSScriptVariant::FromDate(ScriptQueryExecution(ACall));
}
TSScriptVariant ScriptQueryExecutionText(const TSScriptCall& ACall) {
  return ScriptDateText(ScriptQueryExecution(ACall));
}

// The field is a template argument, so each instance is a plain function with the signature of a
// property handler. The get() is needed because ->* works on the raw pointer, not on the smart
// pointer.
template <QString TSRequest::*Field>
TSScriptVariant ScriptRequestText(const TSScriptCall& ACall) {
  const TSQuery* query = ScriptQuery(ACall);
  return ScriptText(query && query->Request ? query->Request.get()->*Field : QString());
}

// The document's path, or the placeholder a caption shows while the document has none.
QString ScriptFilePath(const TSScriptCall& ACall) {
  const auto* file = dynamic_cast<const TSCustomFile*>(ACall.Subject());
  return file ? file->GetFilePath() : QString();
}

// Gives only the last part of the path: "/data/sales.txt" becomes "sales.txt". With no path, a
// caption object gets the placeholder and other objects get an empty text.
TSScriptVariant ScriptFileName(const TSScriptCall& ACall) {
  const QString path = ScriptFilePath(ACall);
  if (path.isEmpty()) return ScriptText(ACall.Self->CaptionObject ? QStringLiteral("<File.FileName>") : QString());
  return ScriptText(QFileInfo(path).fileName());
}

// Follows the same rule for an empty path as ScriptFileName, with its own placeholder, but returns
// the path whole.
TSScriptVariant ScriptFilePathText(const TSScriptCall& ACall) {
  const QString path = ScriptFilePath(ACall);
  if (path.isEmpty()) return ScriptText(ACall.Self->CaptionObject ? QStringLiteral("<File.FilePath>") : QString());
  return ScriptText(path);
}

// Today by the query model's clock; with a bound query the date of its datamart's hook day.
TSScriptVariant ScriptHookDate(const TSScriptCall& ACall) {
  // This value stands when no query is bound; the code passed by the script is then not looked up
  // at all, so even an unknown one gives today.
  TDateTime result = ClockDate();
  const auto* query = dynamic_cast<const TSQuery*>(ACall.Run.Stack ? ACall.Run.Stack->Query : nullptr);
  if (query && ACall.GivenCount == 1) {
    const TSKernel* kernel = query->KernelObject ? query->KernelObject->GetKernel() : nullptr;
    TSDatamart* datamart = kernel ? kernel->GetDatamart() : nullptr;
    const QString code = ACall.String(0);
    // A missing kernel, datamart or library ends in a null hookDay, so one test below covers them
    // all as well as a code that is not found.
    const auto* hookDay = datamart && datamart->Library
                              ? dynamic_cast<const TSHookDay*>(datamart->Library->HookDays.ObjectByCode(code, false))
                              : nullptr;
    // A hookDay that is not null implies a kernel, because it was reached through one, so the call
    // after || needs no test of its own. The date is worked out from the query's today, not from
    // ClockDate(). ArgumentError counts arguments from 1, String() from 0.
    if (!hookDay || !kernel->GetHookDayHookDate(hookDay, result, query->GetTodayDate())) ACall.ArgumentError(1);
  }
  return TSScriptVariant::FromDate(result);
}

// The two moments are each registered twice, as formatted text and as a date value that a script
// can calculate with.
void RegisterQueryScriptBindings(TSScriptLibrary& ALibrary) {
  TSScriptClass& query = ALibrary.Class(QStringLiteral("TSScriptQuery"));
  query.AddProperty(QStringLiteral("DataUpdate"), ScriptQueryDataUpdateText);
  query.AddProperty(QStringLiteral("DataUpdateDateTime"), ScriptQueryDataUpdateDateTime);
  query.AddProperty(QStringLiteral("Execution"), ScriptQueryExecutionText);
  query.AddProperty(QStringLiteral("ExecutionDateTime"), ScriptQueryExecutionDateTime);
  query.AddProperty(QStringLiteral("Levels"), ScriptRequestText<&TSRequest::LevelsDescription>);
  query.AddProperty(QStringLiteral("Scenery"), ScriptRequestText<&TSRequest::SceneryCaption>);
  query.AddProperty(QStringLiteral("TimeDimensions"), ScriptRequestText<&TSRequest::TimeDimensionsDescription>);
  TSScriptClass& file = ALibrary.Class(QStringLiteral("TSScriptFile"));
  file.AddProperty(QStringLiteral("FileName"), ScriptFileName);
  file.AddProperty(QStringLiteral("FilePath"), ScriptFilePathText);
  ALibrary.AddFunction(QStringLiteral("HookDate"), QStringLiteral("S: string"), ScriptHookDate);
}

// The constructor receives the function during static initialisation. The function is local to
// this file, so this object is the only thing that hands it over.
const TSScriptRegistration QueryScriptBindingsRegistration(RegisterQueryScriptBindings);

}  // namespace
