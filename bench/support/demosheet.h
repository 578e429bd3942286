// The demo with its rows for the benchmarks that read a large response sheet: regione >
// provincia > cliente > articolo over twelve monthly sections of 2011 with IMPORTO and
// QUANTITA, about a million cells, the query executed once and its sheet open and linked.
#pragma once

#include <QFile>

#include <functional>
#include <memory>
#include <string>

#include "data/enginechoice.h"
#include "demodatabase.h"
#include "demomodel.h"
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
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "support/demohome.h"

namespace ulmaro::test {

using namespace Qt::StringLiterals;

// Messages answered by their first button and kept.
class TSBenchDemoMessages : public TSMessageUI {
 public:
  TSBenchDemoMessages() { SetMessageUI(this); }
  ~TSBenchDemoMessages() override { SetMessageUI(nullptr); }
  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override {
    Shown += ARequest.Text + u'\n';
    return {ARequest.Buttons.isEmpty() ? int(TSMsgAnswer::OK) : ARequest.Buttons.first().Answer, false};
  }
  void SetStatusText(const QString&) override {}
  void SetClipboardText(const QString&) override {}
  QString Shown;
};

// The demo with its rows, the query executed once and its sheet open. A request setup
// given to the constructor replaces the default request's levels, measures and time.
struct TSBenchDemoSheet {
  using TSRequestSetup = std::function<bool(TSLibrary&, TSRequest&)>;
  explicit TSBenchDemoSheet(TSRequestSetup ASetup = {}) : Setup(std::move(ASetup)) { Error = Open(); }
  // Empty when the sheet is open; otherwise why not.
  std::string Open() {
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "ULMARO_HOME"})
      qputenv(variable, QFile::encodeName(Home.Folder.path()));
    if (!Home.Written || !PutDemoDatabase(Home.Demo(), Home.Error)) return "the demo was not written";
    InstallDataAccess();
    InstallKernelObjectModel();
    InstallDisplays();
    TSDatamart* datamart = OpenDemoDatamart(Home.Folder.path(), Repository);
    if (!datamart) return "the demo datamart did not open";
    auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    Query = std::make_unique<TSQuery>(datamart->PlayGroundGrant);
    Query->KernelObject = tpl;
    if (!tpl || !Query->Open()) return "the query did not open";
    TSLibrary& library = *datamart->Library;
    TSRequest& r = *Query->Request;
    if (Setup) {
      if (!Setup(library, r)) return "the request could not be set up";
    } else {
      for (const QString& code : {u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s, u"ARTICOLO"_s})
        r.LevelEntities.Add(library.Dimensions.FindByCode(code));
      for (const QString& code : {u"IMPORTO"_s, u"QUANTITA"_s})
        r.QuantityEntities.Add(library.Measures.FindByCode(code));
      r.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
      r.IntervalPeriod = static_cast<TSPeriod*>(library.Periods.FindByCode(u"MESE"_s));
      r.IntervalCount = 12;
      r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1),
                                                EncodeDate(2011, 12, 31) + 86399.0 / 86400.0, true);
    }
    Query->Response->CheckHasResponseSheets();
    if (!r.Check(false) || !Query->Execute()) return "the query did not run: " + Messages.Shown.toStdString();
    Sheet = static_cast<TSResponseSheet*>(Query->Response->ResponseSheets[0]);
    if (!Sheet->Opened()) return "the sheet did not open";
    Sheet->LinkDisplays();
    return {};
  }
  ~TSBenchDemoSheet() {
    if (Query) Query->Close();
    Query.reset();
    if (Repository) Repository->Close();
    TSRepository::SetDemoActivation(nullptr);
  }

  TSRequestSetup Setup;
  TSBenchDemoMessages Messages;
  TSDemoHome Home{ConfigureDemoSQLite};
  std::unique_ptr<TSRepository> Repository;
  std::unique_ptr<TSQuery> Query;
  TSResponseSheet* Sheet = nullptr;
  std::string Error;
};

}  // namespace ulmaro::test
