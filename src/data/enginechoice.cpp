// The engine-choice table.
#include "data/enginechoice.h"

#include <optional>

#include "data/firebirdengine.h"
#include "data/mariadbengine.h"
#include "data/odbcengine.h"
#include "data/postgresqlengine.h"
#include "data/sqliteengine.h"

namespace {

struct TSEngineChoice {
  TSDBMSDriver Driver;
  std::optional<TSDBMSKind> Kind;  // none: every kind of the driver
  TSLanEngine Engine;
};

// First match wins. The native driver has engines of its own over the client
// libraries; every other kind, and every database of the generic driver, goes
// through ODBC. The old desktop driver has no engine.
constexpr TSEngineChoice kChoices[] = {
    {TSDBMSDriver::ddNative, TSDBMSKind::dbSQLite, TSLanEngine::leSQLite},
    {TSDBMSDriver::ddNative, TSDBMSKind::dbPostgreSQL, TSLanEngine::lePostgreSQL},
    {TSDBMSDriver::ddNative, TSDBMSKind::dbMySQL, TSLanEngine::leMariaDB},
    {TSDBMSDriver::ddNative, TSDBMSKind::dbFirebird, TSLanEngine::leFirebird},
    {TSDBMSDriver::ddNative, TSDBMSKind::dbInterbase, TSLanEngine::leFirebird},
    {TSDBMSDriver::ddNative, std::nullopt, TSLanEngine::leODBC},
    {TSDBMSDriver::ddADO, std::nullopt, TSLanEngine::leODBC},
    {TSDBMSDriver::ddBDE, std::nullopt, TSLanEngine::leNone},
};

}  // namespace

TSLanEngine ChooseLanEngine(TSDBMSDriver ADriver, TSDBMSKind AKind) {
  for (const TSEngineChoice& c : kChoices)
    if (c.Driver == ADriver && (!c.Kind || *c.Kind == AKind)) return c.Engine;
  return TSLanEngine::leNone;
}

std::unique_ptr<TSDatabaseEngine> CreateLanEngine(TSDatabase* ADatabase) {
  switch (ChooseLanEngine(ADatabase->DBMSDriver, ADatabase->DBMSKind)) {
    case TSLanEngine::leSQLite: return std::make_unique<TSSQLiteEngine>(ADatabase);
    case TSLanEngine::lePostgreSQL: return std::make_unique<TSPostgreSQLEngine>(ADatabase);
    case TSLanEngine::leMariaDB: return std::make_unique<TSMariaDBEngine>(ADatabase);
    case TSLanEngine::leFirebird: return std::make_unique<TSFirebirdEngine>(ADatabase);
    case TSLanEngine::leODBC: return std::make_unique<TSODBCEngine>(ADatabase);
    case TSLanEngine::leNone: break;
  }
  return nullptr;
}

void InstallDataAccess() { TSDatabase::SetLanEngineCreate(&CreateLanEngine); }
