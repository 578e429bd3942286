// Pattern documents for the paper-pattern tests: text formats, merge tags and a rich
// pattern with every kind of content the stored form keeps.
#pragma once

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "formats/mergetags.h"
#include "foundation/mergetagitem.h"

namespace ulmaro::test {

inline QTextCharFormat TextFormat() {
  QTextCharFormat format;
  format.setFontFamilies({QStringLiteral("DejaVu Sans")});
  format.setFontPointSize(10);
  return format;
}

inline void InsertTag(QTextCursor& ACursor, TSMergeTagKind AKind, const QString& AHint = {}) {
  ACursor.insertText(QString(QChar::ObjectReplacementCharacter),
                     MakeMergeTagFormat(TextFormat(), MergeTagKindVisibleText(AKind), EnumName(AKind), AHint));
}

// A pattern with text, merge tags (one in a nested table), a list, a table with a merged
// cell, an embedded image and a script tag.
inline void BuildRichPattern(QTextDocument& ADocument) {
  QTextCursor cursor(&ADocument);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.setBlockFormat(centred);
  QTextCharFormat bold = TextFormat();
  bold.setFontWeight(QFont::Bold);
  cursor.insertText("Rapporto ", bold);
  InsertTag(cursor, TSMergeTagKind::mtkTitle);
  cursor.insertText(" pag. ", TextFormat());
  InsertTag(cursor, TSMergeTagKind::mtkPageNumber);
  cursor.insertBlock();
  QTextListFormat listFormat;
  listFormat.setStyle(QTextListFormat::ListDecimal);
  cursor.insertList(listFormat);
  cursor.insertText("uno", TextFormat());
  cursor.insertBlock();
  cursor.insertText("due", TextFormat());
  cursor.insertBlock(QTextBlockFormat());
  QImage logo(8, 4, QImage::Format_ARGB32);
  logo.fill(Qt::red);
  ADocument.addResource(QTextDocument::ImageResource, QUrl("logo"), logo);
  cursor.insertImage("logo");
  QTextTableFormat tableFormat;
  tableFormat.setBorder(1);
  tableFormat.setCellPadding(2);
  QTextTable* table = cursor.insertTable(2, 3, tableFormat);
  table->mergeCells(0, 1, 2, 2);
  cursor = table->cellAt(0, 0).firstCursorPosition();
  InsertTag(cursor, TSMergeTagKind::mtkUserCode);
  cursor = table->cellAt(0, 1).firstCursorPosition();
  QTextTable* inner = cursor.insertTable(1, 1);
  cursor = inner->cellAt(0, 0).firstCursorPosition();
  InsertTag(cursor, TSMergeTagKind::mtkDate);
  cursor = table->cellAt(1, 0).firstCursorPosition();
  cursor.insertText("cella", TextFormat());
  cursor.movePosition(QTextCursor::End);
  InsertTag(cursor, TSMergeTagKind::mtkScript, "=Datamart.Description");
}

}  // namespace ulmaro::test
