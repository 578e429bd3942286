// TSSQLEditorFrame, the read-only SQL editor: the text coloured by the SQL dialect of the
// datamart's DBMS (keywords, strings, numbers, comments) and by the names of its tables and
// fields.
#pragma once

#include <QPlainTextEdit>
#include <QSet>
#include <QSyntaxHighlighter>

#include "foundation/dialect.h"
#include "foundation/types.h"
#include "gui/frame.h"

class TSDatamart;

TS_ENUM(TSSQLDialect, sqlStandard, sqlInterbase6, sqlMySQL, sqlOracle, sqlMSSQL2K, sqlSybase)

// The dialect whose words colour the SQL of a DBMS kind.
TSSQLDialect SQLDialectOfDBMSKind(TSDBMSKind AKind);
// The upper-case keywords of a dialect.
const QSet<QString>& SQLDialectKeywords(TSSQLDialect ADialect);

class TSSQLHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  explicit TSSQLHighlighter(QTextDocument* ADocument);

  TSSQLDialect Dialect() const { return FDialect; }
  void SetDialect(TSSQLDialect ADialect);
  // The names coloured as tables (upper case); changing them colours the text again.
  const QSet<QString>& TableNames() const { return FTableNames; }
  void SetTableNames(QSet<QString> ANames);

 protected:
  void highlightBlock(const QString& AText) override;

 private:
  TSSQLDialect FDialect = TSSQLDialect::sqlStandard;
  const QSet<QString>* FKeywords;
  QSet<QString> FTableNames;
  QTextCharFormat FKeyword, FString, FNumber, FComment, FTable, FIdentifier;
};

class TSSQLEditorFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSSQLEditorFrame(QWidget* AParent = nullptr);

  QPlainTextEdit* seSQLEditor = nullptr;
  TSSQLHighlighter* shSQLEditor = nullptr;

  // With a datamart: its DBMS's dialect and the names of its tables and fields; without:
  // the standard dialect and no names.
  void Link(const TSDatamart* ADatamart);
  // The selected text, else the whole text, trimmed.
  QString SQLCommand() const;
  QString SQLText() const { return seSQLEditor->toPlainText().trimmed(); }
  void Copy() { seSQLEditor->copy(); }
  void SelectAll() { seSQLEditor->selectAll(); }

 protected:
  void changeEvent(QEvent* AEvent) override;

 private:
  void UpdateBorderColor();
};
