// TSValueTableFrame, the editable grid of a filter's value table: one column per key value,
// one row per item; typed texts are converted to the column's type, rows are deleted with
// Delete and pasted from the clipboard as tab-separated text.
#pragma once

#include "query/valuetablerows.h"
#include "gui/frame.h"
#include "gui/menus.h"

class TSDBGrid;
class TSValue;
class TSValueTable;

class TSValueTableFrame : public TSFrame, public TSValueTableMenuHost {
  Q_OBJECT

 public:
  explicit TSValueTableFrame(QWidget* AParent = nullptr);
  ~TSValueTableFrame() override;

  TSDBGrid* dbgValueTable = nullptr;

  // The last key value of the linked table; nullptr without one.
  TSValue* Value() const { return FValue; }
  TSValueTableRows& Rows() { return FRows; }

  // Rebuilds the columns for the value table (nullptr: none, and the grid is disabled)
  // and loads its rows.
  void Link(TSValueTable* AValueTable);
  void LoadDataRecords(const TSValueTable* AValueTable);
  // Replaces the value table's records with the rows, each stored once.
  void SaveDataRecords(TSValueTable* AValueTable);
  // Finishes a pending edit: false when the text being typed does not convert (its
  // message was shown). A new row with an empty field is dropped.
  bool CheckData();
  // Appends a pending new row and starts editing its first field.
  void AppendRow();
  // Appends the rows of a tab-separated text; message 9850 counts the lines that failed.
  void InsertText(const QString& AText);
  // Focuses the grid.
  void SetFocus();

  // TSValueTableMenuHost
  bool CanScan() const override;
  void InsertFromClipboard() override;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void ReloadGrid(int ACurrentRow, int ACurrentColumn);
  void UpdateGridState();
  void dbgValueTableKeyDown(QKeyEvent* AEvent, bool& AHandled);
  void dbgValueTableMouseDown(QMouseEvent* AEvent, bool& AHandled);
  // The current row moved: a pending new row left behind is posted or dropped.
  void CurrentRowChanged(int ACurrentRow, int APreviousRow);

  TSValueTableRows FRows;
  TSValue* FValue = nullptr;
  bool FReloadQueued = false;
};
