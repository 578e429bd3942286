// Script properties of the repository objects (data warehouse, datamart, theme), the
// locale objects, the user and every caption object.
#include "foundation/codeobject.h"
#include "repository/localization.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"

namespace {

// Works on any caption object, with no cast to a repository class; a null subject gives an empty
// text.
TSScriptVariant ScriptObjectCode(const TSScriptCall& ACall) {
  const TSCaptionObject* object = ACall.Subject();
  return ScriptText(object ? object->GetCode() : QString());
}

TSScriptVariant ScriptObjectDescription(const TSScriptCall& ACall) {
  const TSCaptionObject* object = ACall.Subject();
  return ScriptText(object ? object->GetDescription() : QString());
}

// Serves two properties: the Caption of a caption object and the Code of a user.
TSScriptVariant ScriptObjectCaption(const TSScriptCall& ACall) {
  const TSCaptionObject* object = ACall.Subject();
  return ScriptText(object ? object->GetCaption() : QString());
}

// The locale id of an object without one is a context error like an unbound object.
quint32 ScriptLocaleId(const TSScriptCall& ACall) {
  // A null subject returns 0 here, before the missing locale id could raise an error of its own.
  if (!ACall.Subject()) return 0;
  // The cast is unchecked, so handlers that come through here may be registered only for a class
  // whose objects are TSScriptLocaleObject.
  const quint32 localeId = static_cast<const TSScriptLocaleObject*>(ACall.Self)->LocaleId;
  if (localeId == 0 && !ACall.Self->SkipNotifyContextError) throw EScriptContextError(ACall.Self->Name);
  return localeId;
}

// The code is the decimal locale id, 1033 giving "1033"; 0 gives an empty text, not "0".
TSScriptVariant ScriptLocaleCode(const TSScriptCall& ACall) {
  const quint32 localeId = ScriptLocaleId(ACall);
  return ScriptText(localeId ? QString::number(localeId) : QString());
}

// Id 0 is caught first, so GetLocaleLanguageName is asked only about a real id.
TSScriptVariant ScriptLocaleDescription(const TSScriptCall& ACall) {
  const quint32 localeId = ScriptLocaleId(ACall);
  return ScriptText(localeId ? GetLocaleLanguageName(localeId) : QString());
}

void RegisterRepositoryScriptBindings(TSScriptLibrary& ALibrary) {
  TSScriptClass& repositoryObject = ALibrary.Class(QStringLiteral("TSScriptRepositoryObject"));
  repositoryObject.AddProperty(QStringLiteral("Code"), ScriptObjectCode);
  repositoryObject.AddProperty(QStringLiteral("Description"), ScriptObjectDescription);
  TSScriptClass& localeObject = ALibrary.Class(QStringLiteral("TSScriptLocaleObject"));
  localeObject.AddProperty(QStringLiteral("Code"), ScriptLocaleCode);
  localeObject.AddProperty(QStringLiteral("Description"), ScriptLocaleDescription);
  TSScriptClass& user = ALibrary.Class(QStringLiteral("TSScriptUser"));
  // A user's Code is its caption, unlike the Code of a repository object, which comes from
  // GetCode().
  user.AddProperty(QStringLiteral("Code"), ScriptObjectCaption);
  user.AddProperty(QStringLiteral("Description"), ScriptObjectDescription);
  TSScriptClass& captionObject = ALibrary.Class(QStringLiteral("TSScriptCaptionObject"));
  captionObject.AddProperty(QStringLiteral("Caption"), ScriptObjectCaption);
  captionObject.AddProperty(QStringLiteral("Description"), ScriptObjectDescription);
}

// Runs the registration during static initialisation, with no explicit call.
const TSScriptRegistration RepositoryScriptBindingsRegistration(RegisterRepositoryScriptBindings);

}  // namespace
