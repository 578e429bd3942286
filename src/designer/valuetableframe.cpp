// The value table frame: columns from the key values, the grid's keys and menu, the
// pending new row, and the paste from the clipboard.
#include "designer/valuetableframe.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "foundation/systemstrings.h"
#include "gui/dbgrid.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/localization.h"
#include "repository/value.h"

namespace {

constexpr int ValueTablePasteErrorsMessage = 9850;
// Every column is as wide as this many characters.
constexpr int ValueTableColumnChars = 20;

// The caption of key value AKeyValue's column in a table whose value is AValue.
QString ValueTableColumnCaption(const TSValue* AValue, const TSValue* AKeyValue) {
  // A table whose value cannot be scanned has the same plain caption on its columns, whatever the
  // key value.
  if (!AValue || !AValue->CanScan()) return QStringLiteral("Valore");
  const TSDatawarehouse* datawarehouse = AKeyValue->GetDatawarehouse();
  const TSLanguage* language = datawarehouse ? datawarehouse->GetActiveLanguage() : nullptr;
  TSSystemStringArray defaults;
  // The built-in Italian strings are loaded only when the datawarehouse gives no active language.
  // The locale below falls back to Italian in the same way, but separately, when the datamart has
  // no active localization.
  if (!language) GetDefaultSystemStrings(defaults, LocaleItalian);
  const QString code = SystemString(language ? language->SystemStrings : defaults, TSSystemStringKind::sskItemCode);
  const TSDatamart* datamart = AKeyValue->GetDatamart();
  const TSLocalization* localization = datamart ? datamart->GetActiveLocalization() : nullptr;
  const int localeId = localization ? int(localization->GetLocaleId()) : LocaleItalian;
  const TSEntity* entity = AKeyValue->GetEntity();
  // The word for the code is joined to the entity's description, or to the key value's own when it
  // has no entity.
  return JoinWords(code, entity ? entity->GetDescription() : AKeyValue->GetDescription(), localeId);
}

// Gathers what the row buffer needs to know about one key value. Size has a meaning for text only:
// a text of length 20 gives 20, a number or a date gives 0.
TSValueTableColumn ValueTableColumnOf(const TSValue* AValue, const TSValue* AKeyValue) {
  TSValueTableColumn column;
  column.DataType = AKeyValue->GetDataType();
  column.Size = IsTextDataType(column.DataType) ? AKeyValue->GetDataLength() : 0;
  column.Caption = ValueTableColumnCaption(AValue, AKeyValue);
  ParseBooleanFormat(AKeyValue->GetDisplayFormat(), column.FalseText, column.TrueText);
  column.HasTimePart = AKeyValue->GetEntity() && AKeyValue->GetEntity()->GetHasTimePart();
  return column;
}

}  // namespace

// The grid reads its rows straight from FRows and starts disabled; Link enables it once there are
// columns.
TSValueTableFrame::TSValueTableFrame(QWidget* AParent) : TSFrame(AParent) {
  setFocusPolicy(Qt::TabFocus);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  dbgValueTable = new TSDBGrid(this);
  dbgValueTable->setObjectName(QStringLiteral("dbgValueTable"));
  layout->addWidget(dbgValueTable);
  dbgValueTable->SetSource(&FRows);
  dbgValueTable->SetIndicatorWidth(ScaledPixels(16));
  // Key and focus events arrive at the grid itself, mouse presses at its viewport, so both are
  // filtered.
  dbgValueTable->installEventFilter(this);
  dbgValueTable->viewport()->installEventFilter(this);
  dbgValueTable->setEnabled(false);
}

TSValueTableFrame::~TSValueTableFrame() {
  // The grid's model reads the rows: it goes first, without reporting its events here.
  dbgValueTable->viewport()->removeEventFilter(this);
  dbgValueTable->removeEventFilter(this);
  // Left to Qt, the grid would be deleted as a child by the base class destructor, after the
  // member FRows is already gone.
  delete dbgValueTable;
}

bool TSValueTableFrame::CanScan() const { return FValue && FValue->CanScan(); }

// Rebuilds the columns for another table. A null table, or one without key values, leaves no
// columns and a disabled grid.
void TSValueTableFrame::Link(TSValueTable* AValueTable) {
  FValue = nullptr;
  std::vector<TSValueTableColumn> columns;
  if (AValueTable && !AValueTable->KeyValues.IsEmpty()) {
    // The last key value is the table's own value, and it gets a column like the others: three key
    // values make three columns, and FValue is the third.
    FValue = static_cast<TSValue*>(AValueTable->KeyValues.LastObject());
    for (TSObject* keyValue : AValueTable->KeyValues)
      columns.push_back(ValueTableColumnOf(FValue, static_cast<const TSValue*>(keyValue)));
  }
  FRows.SetColumns(std::move(columns));
  // Row -1 gives no valid index, so no cell is made current. The reload has to come before the
  // widths are set, because the grid must know the new columns first.
  ReloadGrid(-1, -1);
  // With an average character of 7 pixels this is 140 plus the scaled margin.
  const int width = fontMetrics().averageCharWidth() * ValueTableColumnChars + ScaledPixels(6);
  for (int i = 0; i < FRows.ColumnCount(); ++i) dbgValueTable->setColumnWidth(i, width);
  dbgValueTable->setEnabled(FRows.ColumnCount() > 0);
  if (FRows.ColumnCount() > 0) LoadDataRecords(AValueTable);
}

// Replaces the rows with those of the table, or empties them when it is null, and goes to the
// first cell if there is one.
void TSValueTableFrame::LoadDataRecords(const TSValueTable* AValueTable) {
  if (AValueTable)
    FRows.LoadDataRecords(*AValueTable->DataTable);
  else
    FRows.Clear();
  ReloadGrid(0, 0);
}

void TSValueTableFrame::SaveDataRecords(TSValueTable* AValueTable) {
  if (!AValueTable) return;
  // Text still in the editor and a pending new row are brought into FRows first, since the save
  // reads only from there.
  CheckData();
  FRows.SaveDataRecords(*AValueTable->DataTable);
  ReloadGrid(0, 0);
}

// Settles what is still open, first the cell editor and then the pending row; the row is checked
// with the text just stored. Returns false only when the model refuses that text, and callers such
// as AppendRow then stop.
bool TSValueTableFrame::CheckData() {
  const QModelIndex current = dbgValueTable->currentIndex();
  if (auto* editor = qobject_cast<TSDBGridInplaceEdit*>(dbgValueTable->indexWidget(current))) {
    // The text being typed is stored first; one that does not convert keeps the editor.
    const QVariant value = editor->IsNull() ? QVariant() : QVariant(editor->text());
    if (!dbgValueTable->GridModel()->setData(current, value, Qt::EditRole)) return false;
    // The data is already stored, so the editor is only closed; NoHint keeps the view from opening
    // the next cell.
    Q_EMIT dbgValueTable->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  if (FRows.IsInserting()) {
    FRows.CheckData();
    // The check can change the rows, so the grid is reloaded around the cell that was current
    // before.
    ReloadGrid(current.row(), current.column());
  }
  return true;
}

// Does nothing without columns or while the typed text is refused. The new row is always the last:
// with 3 rows present it gets index 3, and the grid is reloaded before the editor opens, so that
// the model knows the row.
void TSValueTableFrame::AppendRow() {
  if (FRows.ColumnCount() == 0 || !CheckData()) return;
  FRows.Append();
  const int row = FRows.RowCount() - 1;
  ReloadGrid(row, 0);
  // A new row always shows its editor.
  static_cast<QAbstractItemView*>(dbgValueTable)->edit(dbgValueTable->GridModel()->index(row, 0));
}

// Any open edit is settled before the text is added. InsertFromText returns a count of failures,
// and a message with that number appears only when it is above 0.
void TSValueTableFrame::InsertText(const QString& AText) {
  if (FRows.ColumnCount() == 0 || !CheckData()) return;
  const int failed = FRows.InsertFromText(AText);
  ReloadGrid(0, 0);
  if (failed > 0) ShowEventMessage(ValueTablePasteErrorsMessage, {QString::number(failed)}, false);
}

void TSValueTableFrame::InsertFromClipboard() { InsertText(QApplication::clipboard()->text()); }

void TSValueTableFrame::SetFocus() {
  setFocus();
  dbgValueTable->setFocus();
}

// Resets the model after FRows has changed and restores a current cell. The row is limited to the
// last one, so asking for 5 with 4 rows gives 3; a negative row or an empty table leaves no
// current cell, while a negative column becomes 0.
void TSValueTableFrame::ReloadGrid(int ACurrentRow, int ACurrentColumn) {
  dbgValueTable->GridModel()->Reload();
  const QModelIndex index = dbgValueTable->GridModel()->index(std::min(ACurrentRow, FRows.RowCount() - 1),
                                                              std::max(ACurrentColumn, 0));
  if (index.isValid()) {
    // Without the block, this move would reach CurrentRowChanged and be taken for the user leaving
    // the pending row.
    QSignalBlocker blocker(dbgValueTable->selectionModel());
    dbgValueTable->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  }
  UpdateGridState();
  // The selection model lives as long as the grid's source: it is connected once.
  if (!dbgValueTable->property("ulmaroRowsConnected").toBool()) {
    dbgValueTable->setProperty("ulmaroRowsConnected", true);
    connect(dbgValueTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& ACurrent, const QModelIndex& APrevious) {
              CurrentRowChanged(ACurrent.row(), APrevious.row());
            });
  }
}

// Returns to browsing only from the insert state, so that another state of the grid is not
// overwritten.
void TSValueTableFrame::UpdateGridState() {
  if (FRows.IsInserting())
    dbgValueTable->SetState(TSDBGridState::dgsInsert);
  else if (dbgValueTable->State() == TSDBGridState::dgsInsert)
    dbgValueTable->SetState(TSDBGridState::dgsBrowse);
}

// Acts only when the user leaves the pending row, whose index equals the number of stored rows.
// With 3 stored rows, a move from row 3 to row 1 queues the check, and a move from row 2 to row 1
// does not. FReloadQueued keeps further moves from queuing a second one.
void TSValueTableFrame::CurrentRowChanged(int ACurrentRow, int APreviousRow) {
  if (!FRows.IsInserting() || APreviousRow != int(FRows.Rows().size()) || ACurrentRow == APreviousRow ||
      FReloadQueued)
    return;
  // The model is not reset while the view is moving its current index.
  FReloadQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FReloadQueued = false;
        // The row may have been finished or cancelled between the queuing and this call.
        if (!FRows.IsInserting()) return;
        // Read now and not at queuing time, so the reload keeps the cell where the user has
        // arrived.
        const QModelIndex current = dbgValueTable->currentIndex();
        FRows.CheckData();
        ReloadGrid(current.row(), current.column());
      },
      Qt::QueuedConnection);
}

void TSValueTableFrame::dbgValueTableKeyDown(QKeyEvent* AEvent, bool& AHandled) {
  // An editor on the current cell means that keys belong to the text: Delete, Insert, Down and
  // Escape are then left to the grid.
  const bool browsing = !dbgValueTable->indexWidget(dbgValueTable->currentIndex());
  // The keypad flag is masked out, so that keys reported with it still count as pressed without
  // modifiers.
  const Qt::KeyboardModifiers modifiers = AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int row = dbgValueTable->currentIndex().row();
  if (AEvent->key() == Qt::Key_Delete && modifiers == Qt::NoModifier && browsing && row >= 0) {
    FRows.DeleteRow(row);
    // The same index now holds the following row; after the last row is deleted, ReloadGrid falls
    // back to the one before it.
    ReloadGrid(row, dbgValueTable->currentIndex().column());
    AHandled = true;
  } else if (browsing && modifiers == Qt::NoModifier &&
             (AEvent->key() == Qt::Key_Insert ||
              (AEvent->key() == Qt::Key_Down && row == FRows.RowCount() - 1 && !FRows.IsInserting()))) {
    // Reached by Insert, or by Down on the last row. Down does not add another row while one is
    // pending.
    AppendRow();
    AHandled = true;
  } else if (AEvent->key() == Qt::Key_Escape && browsing && FRows.IsInserting()) {
    FRows.Cancel();
    // The pending row was the last, so the cell above becomes current. If it was the only row, the
    // index is -1 and no cell is current.
    ReloadGrid(row - 1, dbgValueTable->currentIndex().column());
    AHandled = true;
  }
}

void TSValueTableFrame::dbgValueTableMouseDown(QMouseEvent* AEvent, bool& AHandled) {
  if (AEvent->button() == Qt::LeftButton) {
    // An empty table has no cell to click into: a click on it starts the first row, its
    // editor ready for typing.
    if (FRows.RowCount() == 0 && dbgValueTable->isEnabled() &&
        !dbgValueTable->indexAt(AEvent->position().toPoint()).isValid()) {
      dbgValueTable->setFocus(Qt::MouseFocusReason);
      AppendRow();
      AHandled = true;
    }
    // Other left clicks stay unhandled, so the grid selects and edits as usual.
    return;
  }
  if (AEvent->button() != Qt::RightButton) return;
  // The menu is the shared one for value tables, opened on behalf of this frame.
  Menus().PopupBarMenu(this, Menus().pmValueTable);
  AHandled = true;
}

// A handled key or mouse press returns true and goes no further; a loss of focus is always passed
// on.
bool TSValueTableFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
  bool handled = false;
  if (AWatched == dbgValueTable && AEvent->type() == QEvent::KeyPress) {
    dbgValueTableKeyDown(static_cast<QKeyEvent*>(AEvent), handled);
  } else if (AWatched == dbgValueTable->viewport() && AEvent->type() == QEvent::MouseButtonPress) {
    dbgValueTableMouseDown(static_cast<QMouseEvent*>(AEvent), handled);
  } else if (AWatched == dbgValueTable && AEvent->type() == QEvent::FocusOut) {
    // Leaving the grid finishes a pending new row.
    QWidget* focus = QApplication::focusWidget();
    // The cell editor is a child of the grid, so moving into it does not count as leaving. Focus
    // on another widget, or on none, does.
    if (FRows.IsInserting() && (!focus || !dbgValueTable->isAncestorOf(focus))) CheckData();
  }
  return handled || TSFrame::eventFilter(AWatched, AEvent);
}
