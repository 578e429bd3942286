// The datamart's SQL settings and its stored queries.
#include "repository/sqlengine.h"

#include "foundation/tagfile.h"
#include "repository/database.h"
#include "repository/sqlview.h"

TS_REGISTER_TAGFILE_CLASS(TSSQLEngine);
TS_REGISTER_TAGFILE_CLASS(TSSQLQuery);

TSSQLEngine::TSSQLEngine(const TSDatabase* ADatabase) : FDatabase(ADatabase) {
  States.Include(TSObjectState::osStructural);
  // Starts at the database's own kind, so UpdateSQLQueryDBMSKind has nothing to convert until the
  // two differ.
  SQLQueryDBMSKind = GetDBMSKind();
}

// Queries that outlive the engine forget it.
TSSQLEngine::~TSSQLEngine() {
  // The owned views are freed after this body runs. Their queries then find no engine and do not
  // touch SQLQueries while the engine is being taken apart.
  for (TSSQLQuery* query : SQLQueries) query->FSQLEngine = nullptr;
}

TSDBMSKind TSSQLEngine::GetDBMSKind() const { return FDatabase ? FDatabase->DBMSKind : TSDBMSKind::dbAccess; }

void TSSQLEngine::UpdateSQLQueryDBMSKind() {
  const TSDBMSKind kind = GetDBMSKind();
  // SQLQueryDBMSKind tells in which kind's quotes the commands are written now. When it already
  // matches the database, converting again is needless.
  if (kind == SQLQueryDBMSKind) return;
  for (TSSQLQuery* query : SQLQueries) query->SQLCommand = ConvertDBMSQuotes(query->SQLCommand, SQLQueryDBMSKind, kind);
  // Set only after the loop, which still needs the old kind as the source of each conversion.
  SQLQueryDBMSKind = kind;
}

void TSSQLEngine::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendBoolean(tagUseTempTables, Options.Contains(TSSQLEngineOption::seUseTempTables));
  ATagFile.AppendEnum(tagSQLJoinKind, SQLJoinKind);
  ATagFile.AppendEnum(tagSQLKind, SQLKind);
  // The kind the commands are written in is stored, not the database's present one, so that after
  // reading, UpdateSQLQueryDBMSKind knows what to convert from.
  ATagFile.AppendEnum(tagSQLQueryDBMSKind, SQLQueryDBMSKind);
  for (const TSCodeObject* view : SQLViews)
    ATagFile.AppendTagFileObject(tagSQLView, static_cast<const TSTagFileObject*>(view));
  inherited::WriteTags(ATagFile);
}

bool TSSQLEngine::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case tagUseTempTables: Options.Set(TSSQLEngineOption::seUseTempTables, ATagFile.NextBoolean()); return true;
    case tagSQLJoinKind:
      // A record that yields no value is still consumed as handled and leaves the setting as it
      // was; the other enum records below do the same.
      if (const auto v = ATagFile.NextEnum<TSSQLJoinKind>()) SQLJoinKind = *v;
      return true;
    case tagSQLKind:
      if (const auto v = ATagFile.NextEnum<TSSQLKind>()) SQLKind = *v;
      return true;
    case tagSQLQueryDBMSKind:
      if (const auto v = ATagFile.NextEnum<TSDBMSKind>()) SQLQueryDBMSKind = *v;
      return true;
    // Making the view also makes its query, which registers in SQLQueries, so a later change of
    // kind converts the view's SELECT too.
    case tagSQLView:
      // The view adds itself to SQLViews, which owns it.
      ATagFile.NextTagFileObject(*new TSSQLView(this));
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

TSSQLQuery::TSSQLQuery(TSSQLEngine* ASQLEngine) : FSQLEngine(ASQLEngine) {
  if (FSQLEngine) FSQLEngine->SQLQueries.append(this);
}

TSSQLQuery::~TSSQLQuery() {
  if (FSQLEngine) FSQLEngine->SQLQueries.removeOne(this);
}

void TSSQLQuery::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendString(tagSQLCommand, SQLCommand);
  inherited::WriteTags(ATagFile);
}

bool TSSQLQuery::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case tagOldSQLCommand: SQLCommand = ATagFile.NextString(); return true;
    case tagSQLCommand: {
      const QString command = ATagFile.NextString();
      // An empty command does not erase text that an earlier tagOldSQLCommand record may have
      // supplied.
      if (!command.isEmpty()) SQLCommand = command;
      return true;
    }
    case tagSkipped: ATagFile.IncNextIndex(); return true;
    // Every other record is ignored, not handed on.
    default: return true;
  }
}
