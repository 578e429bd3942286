// TSInspector, the program's property grid: captioned rows, the caption left of a divider
// and the value right of it, as a tree view over a caption/value model whose one delegate
// makes each row kind's editor. The explorer and the dictionary guide show text and memo
// rows; the other kinds (button, pick, popup, spin, float, image preview, memo with
// buttons, SQL query) carry their own rules, which are plain functions.
#pragma once

#include <QAbstractItemModel>
#include <QImage>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/formatsettings.h"

class QFontMetrics;
class TSInspector;

enum class TSInspectorRowKind { Text, Memo, TextButton, Pick, Popup, Spin, Float, ImagePreview, MemoButton, SQLQuery };
// How the editors' buttons are drawn; Raised is the style the others count as "style 1".
enum class TSInspectorButtonStyle { Standard, Raised, Flat, UltraFlat };

class TSInspectorRow {
 public:
  TSInspectorRow(QString AName, QString ACaption);
  virtual ~TSInspectorRow();
  TSInspectorRow(const TSInspectorRow&) = delete;
  TSInspectorRow& operator=(const TSInspectorRow&) = delete;

  virtual TSInspectorRowKind Kind() const { return TSInspectorRowKind::Text; }

  QString Name;
  QString Caption;
  QString Text;
  bool ReadOnly = false;
  bool Visible = true;
  // A category row groups others and has no value.
  bool Category = false;
  // The row's height in pixels; 0 for the height of its lines.
  int Height = 0;

  TSInspectorRow* Parent() const { return FParent; }
  const std::vector<std::unique_ptr<TSInspectorRow>>& Children() const { return FChildren; }
  TSInspectorRow* AddChild(std::unique_ptr<TSInspectorRow> ARow);
  // 0 for a top row.
  int Level() const;
  // The editor of the value, filled from the row; nullptr for a read-only row.
  virtual QWidget* CreateEditor(QWidget* AParent) const;
  virtual void SetEditorData(QWidget* AEditor) const;
  virtual void SetModelData(QWidget* AEditor);
  // The text the grid shows for the value.
  virtual QString DisplayText() const { return Text; }

 private:
  TSInspectorRow* FParent = nullptr;
  std::vector<std::unique_ptr<TSInspectorRow>> FChildren;
};

// A value of several lines, word-wrapped, with a vertical scroll bar when asked.
class TSInspectorMemoRow : public TSInspectorRow {
 public:
  using TSInspectorRow::TSInspectorRow;
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::Memo; }
  int LineCount = 3;
  bool VerticalScrollBar = false;
  bool WordWrap = true;
  QWidget* CreateEditor(QWidget* AParent) const override;
  void SetEditorData(QWidget* AEditor) const override;
  void SetModelData(QWidget* AEditor) override;
};

// A text with a "..." button inside the editor.
class TSInspectorTextButtonRow : public TSInspectorRow {
 public:
  using TSInspectorRow::TSInspectorRow;
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::TextButton; }
  std::function<void(TSInspectorRow& ARow, int AButtonIndex)> OnButtonClick;
  QWidget* CreateEditor(QWidget* AParent) const override;
};

// The pick and spin rows: a grey description of the value follows it at an offset.
class TSInspectorDescriptionRow : public TSInspectorRow {
 public:
  using TSInspectorRow::TSInspectorRow;
  bool ShowDescription = false;
  int MinDescriptionOffset = 60;
  // From the start of the value to the description.
  int DescriptionOffset = 0;
  std::function<void(TSInspectorRow& ARow, const QString& AText, QString& ADescription)> OnGetDescription;
  std::function<void(TSInspectorRow& ARow, QColor& AFontColor)> OnDrawValue;
  // The description of a value: the event's, else the row's own.
  QString GetDescription(const QString& AText);
  // Turning the description on measures the offset on the inspector's font.
  void SetShowDescription(bool AValue, const TSInspector* AInspector);

 protected:
  virtual QString OwnDescription(const QString& AText) const {
    Q_UNUSED(AText);
    return {};
  }
};

class TSInspectorTextPickRow : public TSInspectorDescriptionRow {
 public:
  TSInspectorTextPickRow(QString AName, QString ACaption);
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::Pick; }
  QStringList Items;
  // Parallel to Items.
  QStringList Descriptions;
  bool ShowEllipsis = false;
  bool IgnoreListHint = false;
  bool Revertable = true;
  int DropDownRows = 8;
  std::function<void(TSInspectorRow& ARow)> OnEdited;
  std::function<void(TSInspectorRow& ARow, int AButtonIndex)> OnButtonClick;
  QWidget* CreateEditor(QWidget* AParent) const override;
  void SetEditorData(QWidget* AEditor) const override;
  void SetModelData(QWidget* AEditor) override;

 protected:
  QString OwnDescription(const QString& AText) const override;
};

class TSInspectorTextPopupRow : public TSInspectorRow {
 public:
  using TSInspectorRow::TSInspectorRow;
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::Popup; }
  // Without CanEditText the text is read-only; with CanDeleteText, Delete replaces it.
  bool CanDeleteText = false;
  bool CanEditText = false;
  // The text Delete leaves (empty unless the event says otherwise).
  std::function<void(TSInspectorRow& ARow, QString& AText)> OnDeleteText;
  QWidget* CreateEditor(QWidget* AParent) const override;
  // Delete on a text that cannot be edited: the event's text.
  QString DeletedText();
};

class TSInspectorTextSpinRow : public TSInspectorDescriptionRow {
 public:
  TSInspectorTextSpinRow(QString AName, QString ACaption);
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::Spin; }
  double MinValue = 0;
  double MaxValue = 0;
  double Value = 0;
  bool IsFloat = false;
  QWidget* CreateEditor(QWidget* AParent) const override;
  void SetEditorData(QWidget* AEditor) const override;
  void SetModelData(QWidget* AEditor) override;
};

// A number kept as typed.
class TSInspectorFloatTextRow : public TSInspectorRow {
 public:
  using TSInspectorRow::TSInspectorRow;
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::Float; }
  bool Nullable = false;
  // The typed text as a number: empty gives 0 (no value for a nullable row), a text that
  // does not convert gives 0.
  std::optional<double> EditedValue() const;
};

class TSInspectorImagePreviewRow : public TSInspectorTextButtonRow {
 public:
  using TSInspectorTextButtonRow::TSInspectorTextButtonRow;
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::ImagePreview; }
  QImage Picture;
  QWidget* CreateEditor(QWidget* AParent) const override;
};

// A memo with buttons right of its text, drawn by the editor: the row's OnButtonClick gets
// the index of the button clicked.
class TSInspectorMemoButtonRow : public TSInspectorMemoRow {
 public:
  using TSInspectorMemoRow::TSInspectorMemoRow;
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::MemoButton; }
  int Buttons = 1;
  std::function<void(TSInspectorRow& ARow, int AButtonIndex)> OnButtonClick;
  QWidget* CreateEditor(QWidget* AParent) const override;
};

class TSInspectorSQLQueryRow : public TSInspectorMemoButtonRow {
 public:
  using TSInspectorMemoButtonRow::TSInspectorMemoButtonRow;
  TSInspectorRowKind Kind() const override { return TSInspectorRowKind::SQLQuery; }
};

// ---- the rules of the row kinds

// The pick editor's Ctrl+Up/Down (ADelta ±1) and Ctrl+PageUp/PageDown (± drop-down rows
// less one): the item found by text ignoring case (a text not in the list: the first item);
// before the first stays on the first; past the last wraps to the first with more than one
// item, else stays. -1 for an empty list.
int CyclePickItem(const QStringList& AItems, const QString& AText, int ADelta);
// The description as shown: cut with "..." when wider than AWidth.
QString DescriptionCaption(const QFontMetrics& AMetrics, const QString& ADescription, int AWidth);
// The spin editor's value of a text: empty gives the row's value when within the limits,
// else the minimum; a text that does not convert gives the minimum (truncated for integers).
double SpinEditValue(const QString& AText, double ARowValue, double AMin, double AMax, bool AIsFloat,
                     const TFormatSettings& ASettings);
// The width of the editors' buttons: the vertical scroll bar's at the density of the active
// control, else of the main form, else of the system.
int InspectorBasicButtonWidth(const QWidget* AActiveControl, const QWidget* AMainForm);
// A spin button: the basic width made odd, at least 13, one less for the flat styles.
int SpinButtonWidth(int ABasicWidth, bool AFlat);
// The buttons of a pick row: one basic width + 1, two with the ellipsis button.
int PickButtonsWidth(int ABasicWidth, bool AShowEllipsis);
// The pick row's drop-down list: the larger of the widest item + 16 and the description offset.
int PickListWidth(const QFontMetrics& AMetrics, const QStringList& AItems, int ADescriptionOffset);
// The memo editor's buttons stand side by side in the area right of its text, each
// AButtonWidth wide and as high as the area.
QRect MemoButtonRect(const QRect& AArea, int AButtonWidth, int AIndex);
// A memo button's ellipsis: three squares of side (button width / 16 + 1), one side apart,
// centred in the button.
std::array<QRect, 3> MemoEllipsisSquares(const QRect& AButton);
// Where the image-preview editor draws its picture: the picture's size centred in the client
// area less 4 pixels on every side and less the buttons, and clipped to that area.
QRect ImagePreviewRect(const QRect& AClient, int AButtonsWidth, const QSize& APicture);
// An image-preview button given no width: its glyph + 2 (one more for the flat styles, two
// more for the raised one); without a glyph the basic width (one less for the flat styles).
int ImagePreviewButtonWidth(int AGlyphWidth, int ABasicWidth, TSInspectorButtonStyle AStyle);

// The caption cells of the program's windows: the shared caption colour with the
// window-text colour.
void DrawSharedInspectorCaption(const TSInspectorRow& ARow, QColor& ABackground, QColor& ATextColor);

// ---- the grid

class TSInspectorModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TSInspectorModel(QObject* AParent = nullptr);
  ~TSInspectorModel() override;

  TSInspectorRow* AddRow(std::unique_ptr<TSInspectorRow> ARow, TSInspectorRow* AParent = nullptr);
  TSInspectorRow* Row(const QModelIndex& AIndex) const;
  TSInspectorRow* FindRow(const QString& AName) const;
  QModelIndex IndexOf(const TSInspectorRow* ARow, int AColumn) const;
  // Every row, depth first.
  std::vector<TSInspectorRow*> AllRows() const;
  // Tells the views that rows changed their text, height or visibility.
  void RowsChanged();

  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = {}) const override;
  QModelIndex parent(const QModelIndex& AIndex) const override;
  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

 private:
  std::vector<std::unique_ptr<TSInspectorRow>> FRows;
};

class TSInspectorDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TSInspectorDelegate(TSInspector* AInspector);
  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

 private:
  TSInspector* FInspector;
};

class TSInspector : public QTreeView {
  Q_OBJECT

 public:
  static constexpr unsigned GridColor = 0xEDEDED;

  explicit TSInspector(QWidget* AParent = nullptr);

  TSInspectorModel* Model() const { return FModel; }
  // The larger of AMinDescriptionOffset and the text's width + 16.
  int GetDescriptionOffset(const QString& AText, int AMinDescriptionOffset) const;
  // Where the values begin: the widest visible caption with its indent, plus a margin.
  int DividerPosition() const;
  int ExpandButtonSize() const { return FExpandButtonSize; }
  bool AdjustmentPending() const { return FAdjustmentPending; }
  // Sizes the expand buttons, the divider and the indent for the rows and the density.
  void AdjustDivider();
  // A new screen density: the editor closes and the sizes are taken again at next paint.
  void ResolutionChanged();
  // The height a row takes.
  int RowHeight(const TSInspectorRow* ARow) const;

  // Asked for each caption cell: its background and text colours (the palette's when unset).
  std::function<void(const TSInspectorRow& ARow, QColor& ABackground, QColor& ATextColor)> OnDrawCaption;

 Q_SIGNALS:
  // After a new screen density: windows sizing rows to the grid's height size them again.
  void ResolutionAdjusted();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void drawRow(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

 private:
  TSInspectorModel* FModel;
  bool FAdjustmentPending = true;
  int FExpandButtonSize = 9;
  bool FScreenWatched = false;
};
