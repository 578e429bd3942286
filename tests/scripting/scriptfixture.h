// What the scripting tests share: the installed scripters, the clock fixed on Friday
// 15 March 2024, the program's Italian formats, a context with every object the model has
// bound, and a run of a script text that gives its result or, in check mode, its error as
// "!<message number> <argument>".
#pragma once

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

#include "foundation/codeobject.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
#include "repository/localization.h"
#include "repository/script.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "scripting/scripter.h"
#include "scripting/scriptobjects.h"
#include "support/testenv.h"

namespace ulmaro::test {

inline TDateTime ScriptTestToday() { return EncodeDate(2024, 3, 15); }

// A caption object of the context; with a script its caption is that script's result, run
// with ANext as the stack's column, the way sheet objects fill the stack for their captions.
class TSScriptTestCaption : public TSCaptionObject {
 public:
  TSScriptTestCaption(QString ACode, QString ADescription) : FCode(std::move(ACode)), FDescription(std::move(ADescription)) {}
  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  QString GetDescription() const override { return FDescription; }
  void SetDescription(const QString& ADescription) override { FDescription = ADescription; }
  QString GetCaption() const override {
    if (!Stack) return TSCaptionObject::GetCaption();
    QString result;
    Script.Execute(Stack, const_cast<TSScriptTestCaption*>(this), result);
    return result;
  }
  void FillScriptStack() override {
    FPrevious = Stack->DisplayColumn;
    Stack->DisplayColumn = Next;
  }
  void EmptyScriptStack() override { Stack->DisplayColumn = FPrevious; }

  TSScriptStack* Stack = nullptr;
  mutable TSScript Script;
  TSCaptionObject* Next = nullptr;

 private:
  QString FCode;
  QString FDescription;
  TSCaptionObject* FPrevious = nullptr;
};

class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() {
    Product().FormatSettings = GetLocaleFormatSettings(LocaleItalian);
    SetClockDate(ScriptTestToday);
    InstallScripting();
    Datawarehouse.SetCode(QStringLiteral("DW"));
    Datawarehouse.SetName(QStringLiteral("Magazzino centrale"));
    auto* language = static_cast<TSLanguage*>(
        Datawarehouse.Languages.AddOwned(std::make_unique<TSLanguage>(&Datawarehouse)));
    language->SetLocaleId(LocaleEnglishUK);
    Datawarehouse.SetDefaultLanguage(language);
    Datamart.SetCode(QStringLiteral("VENDITE"));
    Datamart.SetDescription(QStringLiteral("Vendite Italia"));
    Datamart.SetActiveLocalization(Datamart.AcquireLocalization(LocaleItalian));
    Datamart.FormatSettings = GetLocaleFormatSettings(LocaleEnglishUK);
    Theme = new TSTheme(Datamart.Library.get());
    Theme->SetCode(QStringLiteral("ANALISI"));
    Theme->SetDescription(QStringLiteral("Analisi vendite"));
    Query.KernelObject = Theme;
    Query.Request->LevelsDescription = QStringLiteral("Cliente, Prodotto");
    Query.Request->SceneryCaption = QStringLiteral("Consuntivo");
    Query.Request->TimeDimensionsDescription = QStringLiteral("Data fattura");
    User.SetCode(QStringLiteral("mrossi"));
    User.SetName(QStringLiteral("Mario Rossi"));
    File.SetFilePath(QStringLiteral("/dati/report/Vendite 2024.qry"));
  }
  ~ScriptTest() override {
    SetScriptCheckMode(false);
    UninstallScripting();
    SetClockDate(nullptr);
    Product().FormatSettings = GetLocaleFormatSettings(LocaleItalian);
  }

  // Every field of the stack bound to an object of the fixture.
  void Bind() {
    Stack.Axis = &Axis;
    Stack.Datamart = &Datamart;
    Stack.Datawarehouse = &Datawarehouse;
    Stack.DisplayColumn = &Column;
    Stack.File_ = &File;
    Stack.LabelColumn = &Label;
    Stack.Layer = &Layer;
    Stack.Query = &Query;
    Stack.Report = &Report;
    Stack.Section = &Section;
    Stack.Series = &Series;
    Stack.Sheet = &Sheet;
    Stack.Slice = &Slice;
    Stack.Theme = Theme;
    Stack.User = &User;
  }
  void Unbind() {
    for (TSCaptionObject** field : {&Stack.Axis, &Stack.Datamart, &Stack.Datawarehouse, &Stack.DisplayColumn,
                                    &Stack.File_, &Stack.LabelColumn, &Stack.Layer, &Stack.Query, &Stack.Report,
                                    &Stack.Section, &Stack.Series, &Stack.Sheet, &Stack.Slice, &Stack.Theme,
                                    &Stack.User})
      *field = nullptr;
  }
  // Every global object of every scripter gives empty texts when unbound.
  static void SkipContextErrors() {
    for (const auto& object : MainScripter()->ScriptObjects()) object->SkipNotifyContextError = true;
  }

  // The caption a script text gives in the context of the fixture's stack.
  // AStack: another stack than the fixture's, such as a sheet's own.
  QString Run(const QString& ASource, bool ACheckMode = false, TSCaptionObject* ACaptionObject = nullptr,
              TSScriptStack* AStack = nullptr) {
    TSScript script;
    script.SetSourceCode(ASource);
    SetScriptCheckMode(ACheckMode);
    QString result;
    try {
      EXPECT_TRUE(script.Execute(AStack ? AStack : &Stack, ACaptionObject, result));
    } catch (const EAbort&) {
      const TSScripter* scripter = MainScripter();
      result = u'!' + QString::number(scripter->ErrorEventId);
      if (!scripter->ErrorMsg.isEmpty()) result += u' ' + scripter->ErrorMsg;
    }
    SetScriptCheckMode(false);
    EXPECT_EQ(ScripterNestingLevel(), 0);
    return result;
  }

  TSScriptStack Stack;
  TSDatawarehouse Datawarehouse;
  TSDatamart Datamart;
  TSTheme* Theme = nullptr;  // owned by the datamart's library
  TSQuery Query;
  TSUser User;
  TSQueryFile File;
  TSScriptTestCaption Axis{QStringLiteral("ASSE"), QStringLiteral("Asse dei valori")};
  TSScriptTestCaption Column{QStringLiteral("COL"), QStringLiteral("Fatturato")};
  TSScriptTestCaption Label{QStringLiteral("ETI"), QStringLiteral("Cliente")};
  TSScriptTestCaption Layer{QStringLiteral("STRATO"), QStringLiteral("Clienti")};
  TSScriptTestCaption Report{QStringLiteral("REP"), QStringLiteral("Stampa")};
  TSScriptTestCaption Section{QStringLiteral("SEZ"), QStringLiteral("Marzo 2024")};
  TSScriptTestCaption Series{QStringLiteral("SERIE"), QStringLiteral("Fatturato 2024")};
  TSScriptTestCaption Sheet{QStringLiteral("FOGLIO"), QStringLiteral("Vendite per cliente")};
  TSScriptTestCaption Slice{QStringLiteral("VAL"), QStringLiteral("Quantità")};
};

// The rows of a table in tests/data/script: fields separated by tabs, "#" lines and empty
// lines skipped; "␠" in a field stands for one blank.
inline std::vector<QStringList> ScriptTable(const QString& AName) {
  std::vector<QStringList> rows;
  QFile file(TestDataPath(QStringLiteral("script/") + AName));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << AName.toStdString();
  QTextStream stream(&file);
  stream.setEncoding(QStringConverter::Utf8);
  while (!stream.atEnd()) {
    const QString line = stream.readLine();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    QStringList fields = line.split(u'\t');
    for (QString& field : fields) field.replace(u'␠', u' ');
    rows.push_back(fields);
  }
  EXPECT_FALSE(rows.empty()) << AName.toStdString();
  return rows;
}

}  // namespace ulmaro::test
