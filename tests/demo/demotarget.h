// The demo data warehouse written for one engine target: a home folder with the model
// and, for SQLite, its embedded database; on a server the demo's rows in its tables.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "demodata.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "enginetargets.h"
#include "foundation/product.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "support/databaseturn.h"
#include "support/demohome.h"

namespace ulmaro::test {

// A home folder with the demo written for one target. On a server the demo's rows go to
// tables that other test programs read too: a test claims the server's turn first, and the
// rows are written again only when they are not the demo's as stamped.
struct TSDemoTarget {
  explicit TSDemoTarget(const TSEngineTarget& ATarget) {
    const QString password = TSProduct::DefaultDemoAdminPassword();
    const QString demo = Folder.path() + QStringLiteral("/Demo");
    const bool embedded = ATarget.Name == QStringLiteral("SQLite");
    Ready = WriteDemoModel(demo, embedded ? ConfigureDemoSQLite : ATarget.Configure, password, password, Error);
    if (Ready && embedded) Ready = PutDemoDatabase(demo, Error);
    if (Ready && !embedded) {
      ATarget.Configure(Database);
      Engine = ATarget.Make(&Database);
      Ready = Engine->Open();
      if (!Ready) Error = Engine->ErrorMessage;
    }
  }
  // Takes the server's turn into ATurn for one test, the demo's rows in its tables; nothing
  // to take on the embedded database.
  bool Claim(std::optional<TSDatabaseTurn>& ATurn) {
    if (!Ready || !Engine) return Ready;
    ATurn.emplace(Database);
    if (!ATurn->Held()) return false;
    if (EnsureDemoData(*Engine)) return true;
    Error = Engine->ErrorMessage;
    return false;
  }
  QTemporaryDir Folder;
  QString Error;
  bool Ready = false;
  TSDatabase Database;
  std::unique_ptr<TSDatabaseEngine> Engine;
};

// The targets that reach each DBMS through its own client (the ODBC twins left out).
inline std::vector<TSEngineTarget> NativeEngineTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (!t.Name.startsWith(QStringLiteral("ODBC_"))) targets.push_back(t);
  return targets;
}

// The demo written for ATarget, once per test program.
inline TSDemoTarget& WrittenDemoTarget(const TSEngineTarget& ATarget) {
  static std::map<QString, std::unique_ptr<TSDemoTarget>> written;
  auto& target = written[ATarget.Name];
  if (!target) target = std::make_unique<TSDemoTarget>(ATarget);
  return *target;
}

}  // namespace ulmaro::test
