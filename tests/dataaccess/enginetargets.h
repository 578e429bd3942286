// The engines the shared engine tests run against: the embedded one always, the
// servers when the test script started them (their settings come from the environment).
#pragma once

#include <QString>

#include <functional>
#include <ostream>
#include <memory>

#include "repository/database.h"
#include "repository/databaseengine.h"

namespace ulmaro::test {

struct TSEngineTarget {
  QString Name;
  // Empty when the target can run; otherwise why it cannot (missing server settings).
  std::function<QString()> Missing;
  // Fills the settings of a database on the target's test database.
  std::function<void(TSDatabase&)> Configure;
  // The engine of the target for a database.
  std::function<std::unique_ptr<TSDatabaseEngine>(TSDatabase*)> Make;
  // A select that runs for minutes unless it is broken.
  QString LongSelect;
  // A select of one row and one column.
  QString OneRowSelect = QStringLiteral("SELECT 1");
  // How an administrator ends one session of the server, the server left running (empty
  // where the target has no server): the select of the session's own number, the statement
  // that ends a session and the select counting the sessions of that number still there
  // (%1 the number).
  QString SessionSelect, EndSessionCommand, SessionCountSelect;
};

// Ends AEngine's session from a connection of its own and waits until the server has ended it,
// as an administrator's kill does; false, with the reason in AError, when that failed.
bool EndSession(const TSEngineTarget& ATarget, TSDatabaseEngine& AEngine, QString& AError);

inline void PrintTo(const TSEngineTarget& ATarget, std::ostream* AStream) { *AStream << ATarget.Name.toStdString(); }

// Every target; the test program instantiates the shared cases for each.
const QList<TSEngineTarget>& EngineTargets();

// Skips a test whose server is missing, or fails it under CI, where every server runs.
#define ULMARO_REQUIRE_TARGET(target)                                                       \
  do {                                                                                      \
    const QString missing = (target).Missing ? (target).Missing() : QString();              \
    if (!missing.isEmpty()) {                                                               \
      if (qEnvironmentVariable("CI") == u"true") FAIL() << missing.toStdString();           \
      GTEST_SKIP() << missing.toStdString();                                                \
    }                                                                                       \
  } while (false)

}  // namespace ulmaro::test
