// TSSQLView, an SQL SELECT that a table can use in place of a database table. SQL views
// belong to the datamart's SQL engine, which makes them while it is read.
#pragma once

#include <memory>

#include "repository/table.h"

class TSSQLEngine;
class TSSQLQuery;

TS_ENUM(TSSQLViewOption,
        sqloSQLPassThrough)
using TSSQLViewOptions = TSSet<TSSQLViewOption>;

inline constexpr int SQLViewOptionsFileTag = 925;
inline constexpr int SQLViewSQLQueryFileTag = 926;

class TSSQLView : public TSTableSource {
  TS_TAGFILE_CLASS(TSSQLView, TSTableSource)

 public:
  // With an engine, the view joins (and belongs to) the engine's SQLViews.
  explicit TSSQLView(TSSQLEngine* ASQLEngine = nullptr);
  ~TSSQLView() override;

  TSSQLViewOptions Options;
  // Owned; SQLCommand holds the view's SELECT.
  std::unique_ptr<TSSQLQuery> SQLQuery;

  TSSQLEngine* GetSQLEngine() const { return FSQLEngine; }
  // "(" + the SELECT + ") " + the view's code as the DBMS writes an alias.
  QString Origin() const override;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokSQLView; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  TSSQLEngine* FSQLEngine = nullptr;
};
