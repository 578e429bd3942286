// A response sheet of the demo's regions template, executed for the export tests: the
// levels and measures given over 2011 (or the days from Start to End), in one
// interval of the period given or several of them, optionally in pivot mode; and the
// test fixture the exports of such sheets share.
#pragma once

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "data/displayfactory.h"
#include "data/enginechoice.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

struct TSDemoSheetCase {
  QStringList Levels{QStringLiteral("REGIONE")};
  QStringList Measures{QStringLiteral("IMPORTO")};
  bool Pivot = false;
  QString IntervalPeriod = QStringLiteral("ANNO");
  int IntervalCount = 1;
  QDate Start{2011, 1, 1};
  QDate End{2011, 12, 31};
};

// The datamart and the query of one executed sheet; Close before the demo session closes.
struct TSDemoExportQuery {
  TSDatamart* Datamart = nullptr;
  std::unique_ptr<TSQuery> Query;
  // What went wrong when Execute gave no sheet.
  QString Error;

  TSResponseSheet* Execute(TSDemoSession& ADemo, TSDemoHome& AHome, const TSDemoSheetCase& ACase) {
    if (!AHome.Written) return Fail(QStringLiteral("datamart ") + AHome.Error);
    return Execute(ADemo, AHome.Folder.path(), ACase);
  }
  // The same on the demo of another home folder (a server's twin).
  TSResponseSheet* Execute(TSDemoSession& ADemo, const QString& AHomePath, const TSDemoSheetCase& ACase) {
    Datamart = ADemo.OpenDatamart(AHomePath);
    if (!Datamart) return Fail(QStringLiteral("datamart"));
    auto* tpl = static_cast<TSTemplate*>(Datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
    if (!tpl) return Fail(QStringLiteral("template"));
    Query = std::make_unique<TSQuery>(Datamart->PlayGroundGrant);
    Query->KernelObject = tpl;
    if (!Query->Open()) return Fail(QStringLiteral("open"));
    TSLibrary& library = *Datamart->Library;
    TSRequest& r = *Query->Request;
    // A level is a dimension's or a period's (the months).
    for (const QString& level : ACase.Levels) {
      auto* entity = library.Dimensions.FindByCode(level);
      r.LevelEntities.Add(entity ? entity : library.Periods.FindByCode(level));
    }
    for (const QString& code : ACase.Measures) {
      auto* measure = static_cast<TSMeasure*>(library.Measures.FindByCode(code));
      // The demo's amounts are stored in euros but name no unit to show them in, so they
      // would have neither text nor number format: shown in euros, as a designed
      // datamart's would be.
      if (measure && !measure->DisplayUnitOfMeasurement)
        measure->DisplayUnitOfMeasurement = measure->DataUnitOfMeasurement;
      r.QuantityEntities.Add(measure);
    }
    r.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(QStringLiteral("GIORNO"))));
    r.IntervalPeriod = static_cast<TSPeriod*>(library.Periods.FindByCode(ACase.IntervalPeriod));
    r.IntervalCount = ACase.IntervalCount;
    r.PrimaryScenery()->TimeSet->SetSelection(
        EncodeDate(ACase.Start.year(), ACase.Start.month(), ACase.Start.day()), EncodeDate(ACase.End.year(), ACase.End.month(), ACase.End.day()) + 0.99999, true);
    Query->Response->CheckHasResponseSheets();
    if (!r.Check(false)) return Fail(QStringLiteral("request check"));
    if (ACase.Pivot && Query->Response->ResponseSheets.Count() > 0)
      static_cast<TSResponseSheet*>(Query->Response->ResponseSheets[0])->SheetModes.Include(TSSheetMode::smPivot);
    if (!Query->Execute() || Query->Response->ResponseSheets.Count() == 0) return Fail(QStringLiteral("execute"));
    return static_cast<TSResponseSheet*>(Query->Response->ResponseSheets[0]);
  }

  void Close() {
    if (Query) Query->Close();
    Query.reset();
    Datamart = nullptr;
  }

 private:
  TSResponseSheet* Fail(const QString& AError) {
    Error = AError;
    return nullptr;
  }
};

// Exports of executed demo sheets into a temporary folder, with scripted messages and
// shell.
class TSDemoExportTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallDataAccess();
    InstallKernelObjectModel();
    InstallDisplays();
  }
  void TearDown() override {
    Executed.Close();
    SetDataBlockDisplayFactory(nullptr);
    Demo.Close();
  }

  TSResponseSheet* DemoSheet(const TSDemoSheetCase& ACase, TSDemoHome& AHome = SQLiteHome()) {
    TSResponseSheet* sheet = Executed.Execute(Demo, AHome, ACase);
    Datamart = Executed.Datamart;
    if (!sheet) {
      DrainDeferredMessages();
      ADD_FAILURE() << Executed.Error.toStdString() << " " << ui.DialogTexts().join(u'|').toStdString();
    }
    return sheet;
  }

  TSScriptedMessageUI ui;
  TSScriptedShell shell;
  TSDemoSession Demo;
  TSDatamart* Datamart = nullptr;
  TSDemoExportQuery Executed;
  QTemporaryDir Dir;
};

}  // namespace ulmaro::test
