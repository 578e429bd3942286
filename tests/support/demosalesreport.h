// The fixture of the report tests on the demo: the sales request (SetDemoSalesRequest) in a
// query document of the regions template, executed on the embedded demo, and the report of
// its first response sheet.
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "formats/userprefs.h"
#include "printing/gridreport.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"
#include "repository/datamart.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/demosalesrequest.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

class TSDemoSalesReportTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
    InstallSheetReportServices();
    Prefs.CreateObjects();
    PreparePrefs(Prefs);
    InstallUserPrefs(&Prefs);
  }
  void TearDown() override {
    File.reset();
    Demo.Close();
    UninstallSheetReportServices();
    InstallUserPrefs(nullptr);
  }
  // The user's preferences before they are installed; as the program starts without a
  // stored copy unless a test says otherwise.
  virtual void PreparePrefs(TSUserPrefs&) {}

  // The sales request, changed by AChange before it runs, executed in a new document; its
  // first response sheet, or null with the failing step in Failure. AReady sees the response
  // with its sheets made, before the execution.
  TSResponseSheet* SalesSheet(const std::function<void(TSRequest&, TSLibrary&)>& AChange = {},
                              const std::function<void(TSResponse&)>& AReady = {}) {
    TSDatamart* datamart = SalesDocument();
    if (!datamart) return nullptr;
    TSQuery& query = *File->GetQuery();
    SetDemoSalesRequest(*query.Request, *datamart->Library);
    if (AChange) AChange(*query.Request, *datamart->Library);
    query.Response->CheckHasResponseSheets();
    if (AReady) AReady(*query.Response);
    if (!File->Execute() || query.Response->ResponseSheets.Count() == 0) return Failed(QStringLiteral("execution"));
    Sheet = static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
    return Sheet;
  }

  // The regions template opened in a new document (File), not executed; its datamart, on
  // the embedded demo unless OpenDemo opens another.
  TSDatamart* SalesDocument() {
    TSDatamart* datamart = nullptr;
    if (OpenDemo) {
      datamart = OpenDemo(Demo);
    } else {
      TSDemoHome& home = SQLiteHome();
      if (!home.Written) return Failed(QStringLiteral("demo not written: ") + home.Error);
      datamart = Demo.OpenDatamart(home.Folder.path());
    }
    if (!datamart) return Failed(QStringLiteral("demo datamart"));
    auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
    File = std::make_unique<TSQueryFile>();
    if (!tpl || !File->LoadFromKernelObject(tpl)) return Failed(QStringLiteral("query document"));
    return datamart;
  }

  // The report of the sales sheet.
  TSResponseSheetReport* SalesReport(const std::function<void(TSRequest&, TSLibrary&)>& AChange = {}) {
    if (!SalesSheet(AChange)) return nullptr;
    return static_cast<TSResponseSheetReport*>(::SheetReportServices()->AcquireSheetReport(*Sheet));
  }

  // What went wrong, with the messages shown on the way.
  std::string FailureText() const { return (Failure + QStringLiteral(": ") + UI.DialogTexts().join(u'|')).toStdString(); }

  std::function<TSDatamart*(TSDemoSession&)> OpenDemo;
  TSUserPrefs Prefs;
  std::unique_ptr<TSQueryFile> File;
  TSResponseSheet* Sheet = nullptr;
  QString Failure;
  TSDemoSession Demo;
  TSScriptedMessageUI UI;
  QTemporaryDir Folder;

 private:
  std::nullptr_t Failed(const QString& AStep) {
    Failure = AStep;
    return nullptr;
  }
};

}  // namespace ulmaro::test
