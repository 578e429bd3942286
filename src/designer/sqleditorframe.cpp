// The SQL editor frame and its dialect highlighter.
#include "designer/sqleditorframe.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "gui/flatborder.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/spanning.h"
#include "repository/table.h"

namespace {

// The words every dialect colours.
constexpr const char* SQLCommonKeywords =
    "ALL AND ANY AS ASC AVG BETWEEN BY CASE CAST COALESCE COUNT CREATE CROSS DELETE DESC DISTINCT DROP ELSE END "
    "ESCAPE EXISTS FROM FULL GROUP HAVING IN INDEX INNER INSERT INTO IS JOIN LEFT LIKE MAX MIN NOT NULL NULLIF ON OR "
    "ORDER OUTER PRIMARY RIGHT SELECT SET SOME SUM TABLE THEN UNION UPDATE VALUES VIEW WHEN WHERE WITH";

// One row per dialect: the words it adds to the common ones.
struct TSSQLDialectRow {
  // Ord of this value picks the set that the row fills, so the rows may stand in any order.
  TSSQLDialect Dialect;
  // Upper-case words parted by exactly one blank. The split keeps empty parts, so a second blank
  // would add an empty word. Adjacent literals are joined as they stand, so each piece that
  // another follows must end in a blank.
  const char* Keywords;
};
// The number of rows also sizes the array of keyword sets. A new dialect therefore needs both its
// own row and a higher count, or its ordinal would index past the end.
constexpr std::array<TSSQLDialectRow, 6> SQLDialectRows{{
    {TSSQLDialect::sqlStandard,
     "CHAR CHARACTER CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DATE DECIMAL DOUBLE EXCEPT EXTRACT FETCH FIRST FLOAT "
     "INTEGER INTERSECT INTERVAL LIMIT NUMERIC OFFSET ONLY PRECISION REAL ROWS SMALLINT TEMPORARY TIMESTAMP VARCHAR"},
    {TSSQLDialect::sqlInterbase6,
     "BLOB CHAR CHARACTER COMPUTED CONTAINING CURRENT_DATE CURRENT_TIMESTAMP DATE DECIMAL DOUBLE EXECUTE EXTRACT "
     "FIRST GENERATOR GEN_ID GLOBAL INTEGER NUMERIC PRECISION PROCEDURE RETURNING ROWS SKIP SMALLINT STARTING SUBSTRING "
     "TEMPORARY TIMESTAMP TRIGGER UPPER VARCHAR"},
    {TSSQLDialect::sqlMySQL,
     "AUTO_INCREMENT BIGINT BINARY CHAR CONCAT DATE DATETIME DECIMAL DOUBLE ENGINE FORCE IFNULL IGNORE INT INTEGER "
     "LIMIT LONGTEXT MEDIUMINT OFFSET REGEXP REPLACE SHOW SQL_BIG_RESULT SQL_CALC_FOUND_ROWS STRAIGHT_JOIN TEMPORARY "
     "TEXT TINYINT UNSIGNED USE VARCHAR"},
    {TSSQLDialect::sqlOracle,
     "CHAR CONNECT DATE DECODE DUAL FLOAT GLOBAL INTERSECT MINUS NUMBER NVL PRIOR ROWID ROWNUM START SYSDATE TEMPORARY "
     "TO_CHAR TO_DATE TRUNC VARCHAR2"},
    {TSSQLDialect::sqlMSSQL2K,
     "BIGINT BIT CHAR CONVERT DATEADD DATEPART DATETIME DECIMAL FLOAT GETDATE IDENTITY INT ISNULL MONEY NCHAR NOLOCK "
     "NVARCHAR OPTION PERCENT SMALLDATETIME TOP TRUNCATE VARCHAR"},
    {TSSQLDialect::sqlSybase,
     "BIT CHAR CONVERT DATEADD DATEPART DATETIME DECIMAL FLOAT GETDATE HOLDLOCK IDENTITY INT ISNULL MONEY NCHAR NOHOLDLOCK "
     "NVARCHAR ROWCOUNT SMALLDATETIME TOP TRUNCATE VARCHAR"},
}};

// The underscore must count as part of a word: without it GEN_ID would be read as GEN and ID, and
// the keyword would never match.
bool IsSQLWordChar(QChar AChar) { return AChar.isLetterOrNumber() || AChar == u'_' || AChar == u'$'; }

}  // namespace

TSSQLDialect SQLDialectOfDBMSKind(TSDBMSKind AKind) {
  // Related kinds share a dialect, and a kind without a case of its own falls back to the standard
  // words.
  switch (AKind) {
    case TSDBMSKind::dbFirebird:
    case TSDBMSKind::dbInterbase: return TSSQLDialect::sqlInterbase6;
    case TSDBMSKind::dbMySQL: return TSSQLDialect::sqlMySQL;
    case TSDBMSKind::dbOracle: return TSSQLDialect::sqlOracle;
    case TSDBMSKind::dbSQLServer:
    case TSDBMSKind::dbSQLServerExpress: return TSSQLDialect::sqlMSSQL2K;
    case TSDBMSKind::dbSybase: return TSSQLDialect::sqlSybase;
    default: return TSSQLDialect::sqlStandard;
  }
}

const QSet<QString>& SQLDialectKeywords(TSSQLDialect ADialect) {
  // Built once, on the first call, and kept until the program ends. The highlighter relies on
  // that, since it stores a pointer to one of these sets.
  static const std::array<QSet<QString>, SQLDialectRows.size()> sets = [] {
    std::array<QSet<QString>, SQLDialectRows.size()> result;
    const QStringList common = QString::fromLatin1(SQLCommonKeywords).split(u' ');
    for (const TSSQLDialectRow& row : SQLDialectRows) {
      QSet<QString>& set = result[Ord(row.Dialect)];
      for (const QString& word : common) set.insert(word);
      for (const QString& word : QString::fromLatin1(row.Keywords).split(u' ')) set.insert(word);
    }
    return result;
  }();
  return sets[Ord(ADialect)];
}

// ---- highlighter ---------------------------------------------------------------------------

TSSQLHighlighter::TSSQLHighlighter(QTextDocument* ADocument)
    : QSyntaxHighlighter(ADocument), FKeywords(&SQLDialectKeywords(TSSQLDialect::sqlStandard)) {
  FKeyword.setForeground(Qt::darkBlue);
  FKeyword.setFontWeight(QFont::Bold);
  FString.setForeground(Qt::darkRed);
  FNumber.setForeground(Qt::darkCyan);
  FComment.setForeground(Qt::darkGreen);
  FComment.setFontItalic(true);
  FTable.setForeground(Qt::darkMagenta);
  FIdentifier.setForeground(QColor(0x80, 0x40, 0x00));
}

void TSSQLHighlighter::SetDialect(TSSQLDialect ADialect) {
  // Colouring again visits every line, so an unchanged dialect does nothing. The constructor's
  // keyword set matches the initial value of FDialect, which keeps this shortcut right on the
  // first call too.
  if (ADialect == FDialect) return;
  FDialect = ADialect;
  FKeywords = &SQLDialectKeywords(ADialect);
  rehighlight();
}

void TSSQLHighlighter::SetTableNames(QSet<QString> ANames) {
  // The names must arrive in upper case, because highlightBlock looks words up in that form.
  if (ANames == FTableNames) return;
  FTableNames = std::move(ANames);
  rehighlight();
}

// Block state 1: inside a "/* */" comment that goes on to the next line.
void TSSQLHighlighter::highlightBlock(const QString& AText) {
  const qsizetype n = AText.size();
  qsizetype i = 0;
  // Set before any return, so that an unclosed comment is the one case that leaves state 1. When
  // the state of a line changes, Qt colours the next line again, which carries the opening or
  // closing of a comment downwards.
  setCurrentBlockState(0);
  // The first line has no predecessor and gets -1 here, so it starts outside a comment.
  if (previousBlockState() == 1) {
    const qsizetype end = AText.indexOf(QStringLiteral("*/"));
    if (end < 0) {
      setFormat(0, int(n), FComment);
      setCurrentBlockState(1);
      return;
    }
    setFormat(0, int(end + 2), FComment);
    i = end + 2;
  }
  QString word;
  // Every branch moves i forward by at least one character, so the loop ends.
  while (i < n) {
    const QChar c = AText[i];
    // The rest of the line is comment, whatever it contains. The state stays 0 because such a
    // comment ends with its line.
    if (c == u'-' && i + 1 < n && AText[i + 1] == u'-') {
      setFormat(int(i), int(n - i), FComment);
      return;
    }
    if (c == u'/' && i + 1 < n && AText[i + 1] == u'*') {
      const qsizetype end = AText.indexOf(QStringLiteral("*/"), i + 2);
      if (end < 0) {
        setFormat(int(i), int(n - i), FComment);
        setCurrentBlockState(1);
        return;
      }
      setFormat(int(i), int(end + 2 - i), FComment);
      i = end + 2;
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      // A doubled quote stays inside the literal or the quoted name.
      const QChar close = c == u'[' ? QChar(u']') : c;
      // For 'it''s' the quote at 3 is followed by another, so end jumps to 5; the quote at 6
      // closes the literal and all 7 characters get one colour.
      qsizetype end = i + 1;
      while (end < n) {
        if (AText[end] == close) {
          if (close != u']' && end + 1 < n && AText[end + 1] == close) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      // Takes in the closing mark. When none was found end is already n, and the minimum keeps the
      // range inside the line.
      end = std::min(n, end + 1);
      setFormat(int(i), int(end - i), c == u'\'' ? FString : FIdentifier);
      i = end;
      continue;
    }
    // Must come before the word test, which accepts digits as well. The digit in a name such as T1
    // does not get here, because the word branch has consumed the whole name.
    if (c.isDigit()) {
      qsizetype end = i + 1;
      while (end < n && (AText[end].isDigit() || AText[end] == u'.')) ++end;
      setFormat(int(i), int(end - i), FNumber);
      i = end;
      continue;
    }
    if (IsSQLWordChar(c)) {
      qsizetype end = i + 1;
      while (end < n && IsSQLWordChar(AText[end])) ++end;
      // Upper case makes the lookup independent of how the SQL is written. Keywords are tried
      // first, so a table called DATE is coloured as a keyword wherever the dialect has that word.
      word = AText.mid(i, end - i).toUpper();
      if (FKeywords->contains(word)) setFormat(int(i), int(end - i), FKeyword);
      else if (FTableNames.contains(word)) setFormat(int(i), int(end - i), FTable);
      i = end;
      continue;
    }
    ++i;
  }
}

// ---- frame ---------------------------------------------------------------------------------

TSSQLEditorFrame::TSSQLEditorFrame(QWidget* AParent) : TSFrame(AParent) {
  auto* layout = new QVBoxLayout(this);
  // The one-pixel margin is the border: the frame's own background shows through it, in the colour
  // set by UpdateBorderColor. That is why the background must be filled automatically.
  layout->setContentsMargins(1, 1, 1, 1);
  seSQLEditor = new QPlainTextEdit(this);
  seSQLEditor->setObjectName(QStringLiteral("seSQLEditor"));
  seSQLEditor->setReadOnly(true);
  // Read-only text still needs a selection, by mouse or keyboard, for copying and for SQLCommand.
  seSQLEditor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  seSQLEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
  seSQLEditor->setFrameShape(QFrame::NoFrame);
  QFont font(QStringLiteral("Courier New"));
  // The hint picks another fixed-width font where Courier New is not installed.
  font.setStyleHint(QFont::Monospace);
  seSQLEditor->setFont(font);
  layout->addWidget(seSQLEditor);
  // The document becomes the highlighter's parent and deletes it, so the frame must not.
  shSQLEditor = new TSSQLHighlighter(seSQLEditor->document());
  setAutoFillBackground(true);
  UpdateBorderColor();
}

void TSSQLEditorFrame::Link(const TSDatamart* ADatamart) {
  const TSDatabase* database = ADatamart ? ADatamart->Database.get() : nullptr;
  // A missing datamart and a datamart without a database both end at the standard dialect.
  shSQLEditor->SetDialect(database ? SQLDialectOfDBMSKind(database->DBMSKind) : TSSQLDialect::sqlStandard);
  QSet<QString> names;
  if (ADatamart && ADatamart->Catalog) {
    const TSCatalog& catalog = *ADatamart->Catalog;
    for (const TSRepositoryList* tables : {&catalog.DimensionTables, &catalog.MeasureTables, &catalog.PeriodTables})
      for (TSObject* item : *tables) {
        // The cast is unchecked, so these lists must hold nothing but tables.
        const auto* table = static_cast<const TSTable*>(item);
        // A table without a DBMS name is skipped whole, its spanning tables and fields included.
        if (table->DBMSTableName.isEmpty()) continue;
        names.insert(table->DBMSTableName.toUpper());
        if (table->SpanningParams)
          for (const TSSpanning* spanning : table->SpanningParams->Spannings)
            if (!spanning->DBMSTableName.isEmpty()) names.insert(spanning->DBMSTableName.toUpper());
        for (TSObject* fieldItem : table->Fields) {
          const auto* field = static_cast<const TSField*>(fieldItem);
          if (field->FieldSourceKind == TSFieldSourceKind::fskDBMSColumn && !field->GetCode().isEmpty())
            names.insert(field->GetCode().toUpper());
        }
      }
  }
  // Called even when no name was found, so that the names of an earlier datamart do not linger.
  shSQLEditor->SetTableNames(std::move(names));
}

QString TSSQLEditorFrame::SQLCommand() const {
  const QString selected = seSQLEditor->textCursor().selectedText();
  // A selection holds paragraph separators where the text has line breaks.
  if (!selected.isEmpty()) return QString(selected).replace(QChar::ParagraphSeparator, u'\n').trimmed();
  return SQLText();
}

void TSSQLEditorFrame::changeEvent(QEvent* AEvent) {
  TSFrame::changeEvent(AEvent);
  // The border colour is derived from the widget's look, so it must be worked out again when the
  // style or palette changes.
  if (AEvent->type() == QEvent::StyleChange || AEvent->type() == QEvent::PaletteChange) UpdateBorderColor();
}

void TSSQLEditorFrame::UpdateBorderColor() {
  QPalette palette = this->palette();
  const QColor colour = GetFlatBorderColor(this);
  // setPalette raises another PaletteChange, which leads back here through changeEvent. Stopping
  // at an equal colour ends that loop.
  if (palette.color(QPalette::Window) == colour) return;
  palette.setColor(QPalette::Window, colour);
  setPalette(palette);
}
