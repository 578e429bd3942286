// The database settings of a datamart and the engine they own.
#include "data/database.h"

#include "data/databaseengine.h"

TSDatabase::TSDatabase() = default;

TSDatabase::~TSDatabase() = default;

void TSDatabase::SetDatabaseEngine(std::unique_ptr<TSDatabaseEngine> AEngine) {
  FDatabaseEngine = std::move(AEngine);
}

QString TSDatabase::GetTempTableName() const {
  return DBMSDialect(DBMSKind).TempTableHashPrefix ? u'#' + FTempTableName : FTempTableName;
}
