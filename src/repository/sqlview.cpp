// SQL views: their origin in a FROM clause and their file records.
#include "repository/sqlview.h"

#include "foundation/tagfile.h"
#include "repository/sqlengine.h"

TS_REGISTER_TAGFILE_CLASS(TSSQLView);

// The query is made from the parameter, not from FSQLEngine, which is declared after SQLQuery and
// so is not yet set at that point.
TSSQLView::TSSQLView(TSSQLEngine* ASQLEngine)
    : TSTableSource(ASQLEngine), SQLQuery(std::make_unique<TSSQLQuery>(ASQLEngine)), FSQLEngine(ASQLEngine) {
  SQLQuery->SQLView = this;
  if (FSQLEngine) FSQLEngine->SQLViews.Add(this);
}

TSSQLView::~TSSQLView() = default;

QString TSSQLView::Origin() const {
  const TSDBMSKind kind = FSQLEngine ? FSQLEngine->GetDBMSKind() : GetObjectDBMSKind(this);
  // The SELECT "SELECT a FROM t" becomes "(SELECT a FROM t) " followed by the alias.
  return u'(' + SQLQuery->SQLCommand + QStringLiteral(") ") + FormatDBMSAlias(kind, GetCode());
}

void TSSQLView::Clear() {
  inherited::Clear();
  Options = {};
  SQLQuery->Clear();
}

bool TSSQLView::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case SQLViewOptionsFileTag:
      Options = ATagFile.NextSet<TSSQLViewOption>();
      return true;
    case SQLViewSQLQueryFileTag:
      // Read into the existing query, which keeps its registration with the engine and its link
      // back to this view.
      ATagFile.NextTagFileObject(*SQLQuery);
      return true;
    default:
      return false;
  }
}

void TSSQLView::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // An empty set leaves no record, so a reader keeps whatever Options held before; Clear empties
  // it.
  if (!Options.IsEmpty()) ATagFile.AppendSet(SQLViewOptionsFileTag, Options);
  ATagFile.AppendTagFileObject(SQLViewSQLQueryFileTag, SQLQuery.get());
}
