// The SQL settings of a datamart (TSSQLEngine): temporary tables, join style, the
// literal formats of its DBMS kind, and the stored SQL queries whose identifier quotes
// follow the kind when it changes (TSSQLQuery).
#pragma once

#include <QList>
#include <QString>

#include "foundation/codeobject.h"
#include "foundation/dialect.h"
#include "foundation/tagfileobject.h"

class TSDatabase;
class TSSQLQuery;

TS_ENUM(TSSQLEngineOption,
        seUseTempTables)
using TSSQLEngineOptions = TSSet<TSSQLEngineOption>;

// How joins are written: in the WHERE clause (skSQL1) or in the FROM clause (skSQL2).
TS_ENUM(TSSQLKind,
        skSQL1, skSQL2)

TS_ENUM(TSSQLJoinKind,
        sjkInner, sjkOuter)

class TSSQLEngine : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSSQLEngine, TSTagFileObject)

 public:
  enum : int {
    tagUseTempTables = 915, tagSQLJoinKind = 916, tagSQLKind = 917, tagSQLQueryDBMSKind = 918, tagSQLView = 924
  };
  // ADatabase: the datamart's database, whose DBMS kind the literals follow (not owned).
  explicit TSSQLEngine(const TSDatabase* ADatabase = nullptr);
  ~TSSQLEngine() override;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  // Frees the SQL views before the engine is read again.
  void Clear() override { SQLViews.Clear(); }

  TSSQLEngineOptions Options{TSSQLEngineOption::seUseTempTables};
  TSSQLJoinKind SQLJoinKind = TSSQLJoinKind::sjkInner;
  TSSQLKind SQLKind = TSSQLKind::skSQL1;
  TSDBMSKind SQLQueryDBMSKind = TSDBMSKind::dbAccess;
  // Every stored query of the datamart, registered by the query itself (not owned).
  QList<TSSQLQuery*> SQLQueries;
  // Owned: the SQL views that tables can use in place of database tables.
  TSCodeObjectList SQLViews{true};

  TSDBMSKind GetDBMSKind() const;
  QString FormatBoolean(bool ABoolean) const { return FormatDBMSBoolean(GetDBMSKind(), ABoolean); }
  QString FormatDate(TDateTime ADateTime) const { return FormatDBMSDate(GetDBMSKind(), ADateTime); }
  QString FormatDateTime(TDateTime ADateTime) const { return FormatDBMSDateTime(GetDBMSKind(), ADateTime); }
  QString FormatNumber(double ADouble) const { return FormatDBMSNumber(ADouble); }
  QString FormatString(const QString& AString) const { return FormatDBMSString(AString); }

  // Brings the stored queries' identifier quotes to the database's DBMS kind.
  void UpdateSQLQueryDBMSKind();

 protected:
  void WriteTags(TSTagFile& ATagFile) const override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;

 private:
  const TSDatabase* FDatabase;
};

class TSSQLQuery : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSSQLQuery, TSTagFileObject)

 public:
  enum : int { tagOldSQLCommand = 919, tagSQLCommand = 920, tagSkipped = 921 };

  // Registers itself with its SQL engine (when one is given) until it is destroyed.
  explicit TSSQLQuery(TSSQLEngine* ASQLEngine = nullptr);
  ~TSSQLQuery() override;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override { SQLCommand.clear(); }

  TSSQLEngine* SQLEngine() const { return FSQLEngine; }

  // Not owned: the SQL view whose SELECT this is, when it is one.
  TSObject* SQLView = nullptr;

  // Stored SQL is configuration written by the administrator and runs as written.
  QString SQLCommand;

 protected:
  void WriteTags(TSTagFile& ATagFile) const override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;

 private:
  friend class TSSQLEngine;
  TSSQLEngine* FSQLEngine;
};
