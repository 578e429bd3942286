// The object model every scripter offers: the tree of script classes, the global objects
// with the context field each stands for, the shorthand words and the names the editor
// offers with the objects they read. The members of each class are bound in the files of
// the model objects they read.
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"

namespace {

// Describes the script object model in constant tables and enters it into the script library.
// RegisterScriptObjectModel walks the tables, and a static registration object hands that function
// over during static initialisation. Each global carries a factory, which a scripter calls once
// when it is built, and either a stack field or a link function, which it uses at every run to
// bind the object to the context. Language and Localization take the second way, because they also
// need a locale read from the bound object.
struct TSScriptClassDeclaration {
  const char* Name;
  const char* Parent;
};

// Each parent stands above its children, so a class is already declared when another names it;
// keep new rows in that order. An empty parent marks the root. TSScriptColumn, for one, reaches
// TSScriptObject through the slice, band, header and caption classes.
constexpr TSScriptClassDeclaration ScriptClassTree[] = {
    {"TSScriptObject", ""},
    {"TSScriptRepositoryObject", "TSScriptObject"},
    {"TSScriptLocaleObject", "TSScriptRepositoryObject"},
    {"TSScriptUser", "TSScriptRepositoryObject"},
    {"TSScriptCaptionObject", "TSScriptObject"},
    {"TSScriptHeaderObject", "TSScriptCaptionObject"},
    {"TSScriptBandObject", "TSScriptHeaderObject"},
    {"TSScriptSliceObject", "TSScriptBandObject"},
    {"TSScriptColumn", "TSScriptSliceObject"},
    {"TSScriptValue", "TSScriptSliceObject"},
    {"TSScriptAxis", "TSScriptHeaderObject"},
    {"TSScriptLayer", "TSScriptCaptionObject"},
    {"TSScriptQuery", "TSScriptCaptionObject"},
    {"TSScriptFile", "TSScriptObject"},
    {"TSScriptReport", "TSScriptObject"},
    {"TSScriptSheet", "TSScriptObject"},
    {"TSScriptTimeRange", "TSScriptObject"},
};

std::unique_ptr<TSScriptObject> MakePlainScriptObject(const TSScriptGlobal& AGlobal) {
  return std::make_unique<TSScriptObject>(AGlobal.Class, AGlobal.Name);
}

// Makes the type that both link functions below cast to.
std::unique_ptr<TSScriptObject> MakeLocaleScriptObject(const TSScriptGlobal& AGlobal) {
  return std::make_unique<TSScriptLocaleObject>(AGlobal.Class, AGlobal.Name);
}

// Without a data warehouse (datamart) the locale is 0 too, so that no language of an earlier
// context is shown.
void LinkLanguageScriptObject(TSScriptObject& AObject, const TSScriptStack* AStack) {
  // The cast is unchecked. It holds because RegisterScriptObjectModel gives every global with a
  // link function the locale factory.
  auto& object = static_cast<TSScriptLocaleObject&>(AObject);
  object.CaptionObject = AStack ? AStack->Datawarehouse : nullptr;
  // A dynamic_cast of nullptr gives nullptr, so a missing stack, a missing object and one of
  // another type all end in locale 0.
  const auto* datawarehouse = dynamic_cast<const TSDatawarehouse*>(object.CaptionObject);
  const TSLanguage* language = datawarehouse ? datawarehouse->GetActiveLanguage() : nullptr;
  object.LocaleId = language ? language->GetLocaleId() : 0;
}

void LinkLocalizationScriptObject(TSScriptObject& AObject, const TSScriptStack* AStack) {
  auto& object = static_cast<TSScriptLocaleObject&>(AObject);
  // Works as the language link does, but goes from the datamart to its active localization.
  object.CaptionObject = AStack ? AStack->Datamart : nullptr;
  const auto* datamart = dynamic_cast<const TSDatamart*>(object.CaptionObject);
  const TSLocalization* localization = datamart ? datamart->GetActiveLocalization() : nullptr;
  object.LocaleId = localization ? localization->GetLocaleId() : 0;
}

// One row per global object. Class must be a name from ScriptClassTree. With a null Link,
// TSScripter::Link reads Field from the current stack; otherwise it calls Link and leaves Field
// unread.
struct TSScriptGlobalDeclaration {
  const char* Name;
  const char* Class;
  TSCaptionObject* TSScriptStack::*Field;
  void (*Link)(TSScriptObject& AObject, const TSScriptStack* AStack);
};

// Names and fields do not always match: Value reads Slice, Column reads DisplayColumn and Label
// reads LabelColumn. Language shares its field with Datawarehouse, and Localization with Datamart.
const TSScriptGlobalDeclaration ScriptGlobalObjects[] = {
    {"Axis", "TSScriptAxis", &TSScriptStack::Axis, nullptr},
    {"Column", "TSScriptColumn", &TSScriptStack::DisplayColumn, nullptr},
    {"Datamart", "TSScriptRepositoryObject", &TSScriptStack::Datamart, nullptr},
    {"Datawarehouse", "TSScriptRepositoryObject", &TSScriptStack::Datawarehouse, nullptr},
    {"File", "TSScriptFile", &TSScriptStack::File_, nullptr},
    {"Label", "TSScriptBandObject", &TSScriptStack::LabelColumn, nullptr},
    {"Language", "TSScriptLocaleObject", &TSScriptStack::Datawarehouse, LinkLanguageScriptObject},
    {"Layer", "TSScriptLayer", &TSScriptStack::Layer, nullptr},
    {"Localization", "TSScriptLocaleObject", &TSScriptStack::Datamart, LinkLocalizationScriptObject},
    {"Query", "TSScriptQuery", &TSScriptStack::Query, nullptr},
    {"Report", "TSScriptReport", &TSScriptStack::Report, nullptr},
    {"Section", "TSScriptBandObject", &TSScriptStack::Section, nullptr},
    {"Series", "TSScriptCaptionObject", &TSScriptStack::Series, nullptr},
    {"Sheet", "TSScriptSheet", &TSScriptStack::Sheet, nullptr},
    {"Theme", "TSScriptRepositoryObject", &TSScriptStack::Theme, nullptr},
    {"User", "TSScriptUser", &TSScriptStack::User, nullptr},
    {"Value", "TSScriptValue", &TSScriptStack::Slice, nullptr},
};

// Each word stands for a property of a global object.
constexpr const char* ScriptShorthands[][3] = {
    {"axis", "Axis", "Header"},
    {"column", "Column", "Header"},
    {"datamart", "Datamart", "Description"},
    {"datawarehouse", "Datawarehouse", "Description"},
    {"file", "File", "FileName"},
    {"label", "Label", "Header"},
    {"language", "Language", "Description"},
    {"layer", "Layer", "Description"},
    {"localization", "Localization", "Description"},
    {"query", "Query", "Description"},
    {"report", "Report", "Title"},
    {"section", "Section", "Header"},
    {"series", "Series", "Caption"},
    {"sheet", "Sheet", "Title"},
    {"theme", "Theme", "Description"},
    {"user", "User", "Description"},
    {"value", "Value", "Header"},
};

void RegisterScriptObjectModel(TSScriptLibrary& ALibrary) {
  // Classes go in first, because the globals below look theirs up by name.
  for (const auto& declaration : ScriptClassTree)
    ALibrary.Class(QString::fromLatin1(declaration.Name), QString::fromLatin1(declaration.Parent));
  for (const auto& declaration : ScriptGlobalObjects) {
    TSScriptGlobal global;
    global.Name = QString::fromLatin1(declaration.Name);
    global.Class = &ALibrary.Class(QString::fromLatin1(declaration.Class));
    global.Field = declaration.Field;
    global.Link = declaration.Link;
    // A link function implies a TSScriptLocaleObject. One written for another type of object would
    // need a factory of its own chosen here.
    global.Make = declaration.Link ? MakeLocaleScriptObject : MakePlainScriptObject;
    ALibrary.AddGlobal(std::move(global));
  }
  // The row for "value" stands for Value.Header: a script "=value" gives the header of the Value
  // object.
  for (const auto& shorthand : ScriptShorthands)
    ALibrary.AddShorthand(QString::fromLatin1(shorthand[0]), QString::fromLatin1(shorthand[1]),
                          QString::fromLatin1(shorthand[2]));
  // TimeRange is no row of the globals table; each scripter keeps a separate object for it, filled
  // from the stack's interval fields.
  ALibrary.AddVariableName(QStringLiteral("TimeFrame"), {QStringLiteral("Sheet"), QStringLiteral("Section")});
  ALibrary.AddVariableName(QStringLiteral("TimeRange"), {QStringLiteral("Sheet"), QStringLiteral("Section")});
  ALibrary.AddVariableName(QStringLiteral("HookDate"), {QStringLiteral("Query")});
}

// Nothing in the code refers to this object by name, yet it is the only user of
// RegisterScriptObjectModel; without it the model would not be registered.
const TSScriptRegistration ScriptObjectModelRegistration(RegisterScriptObjectModel);

}  // namespace
