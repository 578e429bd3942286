// The demo datamart for the data engine's benchmarks: the demo's model written by its own
// generator into a temporary home, opened by the administrator, and a data engine planned
// from a request-shaped input whose time conditions are one month per slot.
#pragma once

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "data/dataengine.h"
#include "data/enginechoice.h"
#include "data/shotplan.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "foundation/dialect.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/kernelobjectmodel.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
#include "repository/login.h"
#include "repository/repository.h"
#include "repository/value.h"

namespace ulmaro::bench {

// The messages the program would show, kept to tell why a benchmark skips.
class TSBenchMessages : public TSMessageUI {
 public:
  TSBenchMessages() { SetMessageUI(this); }
  ~TSBenchMessages() override { SetMessageUI(nullptr); }
  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override {
    Shown += ARequest.Text + u' ' + ARequest.ExpandedText + u'\n';
    return {ARequest.Buttons.isEmpty() ? int(TSMsgAnswer::OK) : ARequest.Buttons.first().Answer, false};
  }
  void SetStatusText(const QString&) override {}
  void SetClipboardText(const QString&) override {}
  QString Shown;
};

class TSBenchDemo {
 public:
  // Writes the model with AConfigure's database settings and opens the datamart; false
  // with the reason in Error.
  bool Open(const std::function<void(TSDatabase&)>& AConfigure) {
    // The repository reads and writes settings: keep them away from the user's.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "ULMARO_HOME"})
      qputenv(variable, QFile::encodeName(Folder.path()));
    const QString password = TSProduct::DefaultDemoAdminPassword();
    const QString demo = Folder.path() + QStringLiteral("/Demo");
    if (!WriteDemoModel(demo, AConfigure, password, password, Error)) return false;
    // Without the generator's rows the embedded database is an empty file, which opens.
    QDir().mkpath(demo + QStringLiteral("/Data"));
    if (QFile file(DemoDatabasePath(demo)); !file.exists()) file.open(QIODevice::WriteOnly);
    InstallDataAccess();
    InstallKernelObjectModel();
    Product().HomePath = Folder.path();
    TSRepository::SetDemoActivation([] { return true; });
    Repository = std::make_unique<TSRepository>();
    if (!Repository->Open()) return Fail(QStringLiteral("the repository did not open"));
    for (TSObject* item : Repository->Datawarehouses) {
      auto* warehouse = static_cast<TSDatawarehouse*>(item);
      if (!warehouse->IsDemo) continue;
      warehouse->Connection->Credentials.UserCode = QString::fromUtf16(DemoAdminUser);
      warehouse->Connection->Credentials.Password = password;
      if (!warehouse->Open()) return Fail(QStringLiteral("the demo data warehouse did not open"));
      Datamart = static_cast<TSDatamart*>(warehouse->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
    }
    if (!Datamart || !Datamart->Open()) return Fail(QStringLiteral("the demo datamart did not open"));
    return true;
  }
  ~TSBenchDemo() {
    if (Repository) Repository->Close();
    TSRepository::SetDemoActivation(nullptr);
  }

  // The library's object of a code, of the class the caller names.
  template <typename T, typename L>
  static T* Find(L& AList, const char16_t* ACode) {
    return dynamic_cast<T*>(AList.FindByCode(QString::fromUtf16(ACode)));
  }
  TSLibrary& Library() const { return *Datamart->Library; }

  QTemporaryDir Folder;
  TSBenchMessages Messages;
  QString Error;
  std::unique_ptr<TSRepository> Repository;
  TSDatamart* Datamart = nullptr;

 private:
  bool Fail(const QString& AError) {
    DrainDeferredMessages();
    Error = AError + QStringLiteral(": ") + Messages.Shown.trimmed();
    return false;
  }
};

// A data engine planned as the shot plans its request; the time condition of a union is
// the month of its interval, its season's years back (and one more for the secondary scenery).
class TSBenchEngine : public TSDataEngine {
 public:
  TSShotPlanInput Input;
  // The first month of interval 0, season 0, primary scenery.
  QDate FirstMonth{2011, 1, 1};
  // One range over every slot instead of a month each.
  TDateTime WholeBegin = 0, WholeEnd = 0;
  QString PlanError;

  bool CreateSeeds() override {
    qint8 first = 0;
    bool relational = false;
    return PlanShot(*this, Input, first, PlanError, relational);
  }
  bool HasTotals() const override { return true; }
  QString GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const override {
    TDateTime begin = WholeBegin, end = WholeEnd;
    if (WholeEnd == 0) {
      const int years = AUnion.SeasonId + (AUnion.Scenery == Input.Sceneries[1] ? 1 : 0);
      const QDate month = FirstMonth.addMonths(AUnion.IntervalId).addYears(-years);
      begin = FromQDate(month);
      end = FromQDate(month.addMonths(1).addDays(-1));
    }
    return AExpression + QStringLiteral(" BETWEEN ") + FormatDBMSDate(DBMSKind(), begin) + QStringLiteral(" AND ") +
           FormatDBMSDate(DBMSKind(), end);
  }
};

}  // namespace ulmaro::bench
