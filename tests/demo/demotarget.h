// The demo data warehouse written for one engine target: a home folder with the model
// and, for SQLite, its embedded database; on a server the demo's rows in its tables.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "demodata.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "enginetargets.h"
#include "foundation/product.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "support/databaseturn.h"

namespace ulmaro::test {

// A home folder with the demo written for one target; the servers get the rows too.
struct TSDemoTarget {
  explicit TSDemoTarget(const TSEngineTarget& ATarget) {
    const QString password = TSProduct::DefaultDemoAdminPassword();
    const QString demo = Folder.path() + QStringLiteral("/Demo");
    const bool embedded = ATarget.Name == QStringLiteral("SQLite");
    Ready = WriteDemoModel(demo, embedded ? ConfigureDemoSQLite : ATarget.Configure, password, password, Error);
    TSDemoTotals totals;
    if (Ready && embedded) Ready = WriteDemoDatabase(demo, totals, Error);
    if (Ready && !embedded) {
      ATarget.Configure(Database);
      Engine = ATarget.Make(&Database);
      Ready = Engine->Open();
      if (Ready) {
        // Other test programs write the same tables: the rows stay ours until the test ends.
        if (ATarget.Name == QStringLiteral("PostgreSQL")) Turn.emplace(*Engine, DemoTwinTurn);
        DropDemoData(*Engine);
        Ready = WriteDemoData(*Engine, totals);
      }
      if (!Ready) Error = Engine->ErrorMessage;
    }
  }
  QTemporaryDir Folder;
  QString Error;
  bool Ready = false;
  TSDatabase Database;
  std::unique_ptr<TSDatabaseEngine> Engine;
  std::optional<TSDatabaseTurn> Turn;
};

}  // namespace ulmaro::test
