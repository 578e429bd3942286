// The rich-text editor's keys in a table: Tab and Shift+Tab step between the cells instead of
// typing a tab, as in any word processor.
#include <QKeyEvent>
#include <QTextTable>

#include "gui/richview.h"

namespace {

// The cell before or after ACell in reading order (row by row, a merged cell once); an
// invalid cell at either end of the table.
QTextTableCell AdjacentTableCell(const QTextTable& ATable, const QTextTableCell& ACell, bool AForward) {
  QTextTableCell found;
  const int from = ACell.firstPosition();
  for (int row = 0; row < ATable.rows(); ++row)
    for (int column = 0; column < ATable.columns(); ++column) {
      const QTextTableCell cell = ATable.cellAt(row, column);
      const int at = cell.firstPosition();
      if (!cell.isValid() || (AForward ? at <= from : at >= from)) continue;
      if (!found.isValid() || (AForward ? at < found.firstPosition() : at > found.firstPosition())) found = cell;
    }
  return found;
}

}  // namespace

void TSRichView::keyPressEvent(QKeyEvent* AEvent) {
  const bool tab = AEvent->key() == Qt::Key_Tab || AEvent->key() == Qt::Key_Backtab;
  const bool plain = !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  QTextCursor cursor = textCursor();
  QTextTable* table = cursor.currentTable();
  if (!tab || !plain || isReadOnly() || !table) {
    if (!AEvent->text().isEmpty()) TypeOutsideTags();
    QTextEdit::keyPressEvent(AEvent);
    return;
  }
  const bool forward = AEvent->key() == Qt::Key_Tab && !(AEvent->modifiers() & Qt::ShiftModifier);
  const QTextTableCell next = AdjacentTableCell(*table, table->cellAt(cursor), forward);
  if (next.isValid()) {
    cursor = forward ? next.firstCursorPosition() : next.lastCursorPosition();
  } else {
    // Past the last cell the caret leaves the table below it, before the first one above it.
    cursor = forward ? table->lastCursorPosition() : table->firstCursorPosition();
    cursor.movePosition(forward ? QTextCursor::NextBlock : QTextCursor::PreviousBlock);
    if (!forward) cursor.movePosition(QTextCursor::EndOfBlock);
  }
  setTextCursor(cursor);
  AEvent->accept();
}
