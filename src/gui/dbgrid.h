// TSDBGrid, the grid of raw rows (the value tables of the sheet views): nulls shown and
// entered as "#NULL#" (Ctrl+0), row indicators, texts cut to their column, a first click
// that only moves to the clicked record, fixed column order and a flat border. It shows
// the rows of any TSDBRowSource through its own model.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>

#include "foundation/dbrowsource.h"
#include "foundation/enumeration.h"

// The state of the record being shown: browsing, editing it, or inserting a new one.
TS_ENUM(TSDBGridState, dgsBrowse, dgsEdit, dgsInsert)

class TSDBGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int IsNullRole = Qt::UserRole + 1;

  explicit TSDBGridModel(TSDBRowSource* ASource, QObject* AParent = nullptr)
      : QAbstractTableModel(AParent), FSource(ASource) {}
  TSDBRowSource* Source() const { return FSource; }
  // The source's rows changed: shows them again.
  void Reload();

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

 private:
  TSDBRowSource* FSource;  // not owned
};

class TSDBGrid;

// The in-place editor: shows the null text for a null field and takes Ctrl+0.
class TSDBGridInplaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  TSDBGridInplaceEdit(TSDBGrid& AGrid, int AField, QWidget* AParent);
  int Field() const { return FField; }
  bool IsNull() const { return FIsNull; }
  // Takes the text the grid gives for the cell.
  void UpdateContents(const QString& AText, bool AFieldIsNull);

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  TSDBGrid& FGrid;
  int FField;
  bool FIsNull = false;
};

class TSDBGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TSDBGrid(QWidget* AParent = nullptr);
  ~TSDBGrid() override;

  // The rows to show (not owned); nullptr shows none.
  void SetSource(TSDBRowSource* ASource);
  TSDBRowSource* Source() const;
  TSDBGridModel* GridModel() const { return FModel.get(); }

  int IndicatorWidth() const { return FIndicatorWidth; }
  // 0 keeps the default width of the indicator column.
  void SetIndicatorWidth(int AWidth);
  TSDBGridState State() const { return FState; }
  void SetState(TSDBGridState AState);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool AMultiSelect);
  bool IsNullEntered() const { return FIsNull; }
  void AdjustColumnWidths();

  // The text the in-place editor starts with for a cell.
  QString EditText(int ARow, int AColumn) const;
  // What a data cell shows, and whether that is the null text.
  QString CellText(int ARow, int AColumn, bool* AIsNullText = nullptr) const;
  // Sets the current field to null, as Ctrl+0 does.
  void SetCurrentFieldNull();

  // The text cut to ARoom pixels: its beginning and "..." (always with AAlwaysEllipsis or
  // when not right-justified), else a row of dots one longer than fits.
  static QString FitCellText(const QString& AText, int ARoom, const QFontMetrics& AMetrics, Qt::Alignment AAlignment,
                             bool AAlwaysEllipsis);
  static void WriteCellText(QPainter& APainter, const QRect& ARect, int ADx, int ADy, const QString& AText,
                            Qt::Alignment AAlignment, bool ARightToLeft, bool AAlwaysEllipsis);

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;
  void closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) override;
  bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override;

 private:
  friend class TSDBGridInplaceEdit;
  friend class TSDBGridDelegate;
  bool EditorHasFocus() const;
  void focusInEvent(QFocusEvent* AEvent) override;

  std::unique_ptr<TSDBGridModel> FModel;
  int FIndicatorWidth = 0;
  int FDefaultIndicatorWidth = 0;
  bool FIsNull = false;
  bool FMultiSelect = false;
  TSDBGridState FState = TSDBGridState::dgsBrowse;
  QPointer<TSDBGridInplaceEdit> FEditor;
  bool FEditorClosing = false;
  bool FFirstClick = false;
};

// Draws data cells with the grid's null rules and text fitting, and makes its editors.
class TSDBGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TSDBGridDelegate(TSDBGrid& AGrid) : QStyledItemDelegate(&AGrid), FGrid(AGrid) {}
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                        const QModelIndex& AIndex) const override;
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

 private:
  TSDBGrid& FGrid;
};

// The title row: titles always cut with "..." when they do not fit.
class TSDBGridTitles : public QHeaderView {
  Q_OBJECT

 public:
  explicit TSDBGridTitles(QWidget* AParent) : QHeaderView(Qt::Horizontal, AParent) {}

 protected:
  void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override;
};

// The indicator column: the state picture of the current and the selected records.
class TSDBGridIndicator : public QHeaderView {
  Q_OBJECT

 public:
  explicit TSDBGridIndicator(TSDBGrid& AGrid) : QHeaderView(Qt::Vertical, &AGrid), FGrid(AGrid) {}
  // The pictures, 13 by 13 pixels: "DBGARROW", "DBEDIT", "DBINSERT", "DBMULTIDOT",
  // "DBMULTIARROW".
  static void DrawIndicator(QPainter& APainter, const QRect& ARect, const QString& AName);
  // The picture a row shows, empty for none.
  QString IndicatorOf(int ARow) const;

 protected:
  void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override;
  QSize sectionSizeFromContents(int ALogicalIndex) const override;

 private:
  TSDBGrid& FGrid;
};
