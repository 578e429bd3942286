// The property grid, its rows and their editors.
#include "gui/inspector.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "foundation/product.h"
#include "foundation/textconvert.h"
#include "gui/buttonedit.h"
#include "gui/controlhelpers.h"
#include "gui/flatborder.h"

// ---- rows -----------------------------------------------------------------------------

TSInspectorRow::TSInspectorRow(QString AName, QString ACaption) : Name(std::move(AName)), Caption(std::move(ACaption)) {}
TSInspectorRow::~TSInspectorRow() = default;

TSInspectorRow* TSInspectorRow::AddChild(std::unique_ptr<TSInspectorRow> ARow) {
  ARow->FParent = this;
  FChildren.push_back(std::move(ARow));
  return FChildren.back().get();
}

int TSInspectorRow::Level() const {
  int level = 0;
  for (const TSInspectorRow* row = FParent; row; row = row->FParent) ++level;
  return level;
}

QWidget* TSInspectorRow::CreateEditor(QWidget* AParent) const {
  auto* edit = new QLineEdit(AParent);
  edit->setFrame(false);
  return edit;
}

void TSInspectorRow::SetEditorData(QWidget* AEditor) const {
  if (auto* edit = qobject_cast<QLineEdit*>(AEditor)) edit->setText(Text);
}

void TSInspectorRow::SetModelData(QWidget* AEditor) {
  if (auto* edit = qobject_cast<QLineEdit*>(AEditor)) Text = edit->text();
}

namespace {
void ConfigureMemo(QPlainTextEdit& AMemo, const TSInspectorMemoRow& ARow) {
  AMemo.setFrameShape(QFrame::NoFrame);
  AMemo.setReadOnly(ARow.ReadOnly);
  AMemo.setLineWrapMode(ARow.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  AMemo.setVerticalScrollBarPolicy(ARow.VerticalScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  AMemo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
}  // namespace

QWidget* TSInspectorMemoRow::CreateEditor(QWidget* AParent) const {
  auto* memo = new QPlainTextEdit(AParent);
  ConfigureMemo(*memo, *this);
  return memo;
}

void TSInspectorMemoRow::SetEditorData(QWidget* AEditor) const {
  auto* memo = qobject_cast<QPlainTextEdit*>(AEditor);
  if (memo && memo->toPlainText() != Text) memo->setPlainText(Text);
}

void TSInspectorMemoRow::SetModelData(QWidget* AEditor) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(AEditor)) Text = memo->toPlainText();
}

QWidget* TSInspectorTextButtonRow::CreateEditor(QWidget* AParent) const {
  auto* edit = new TSButtonEdit(AParent);
  edit->setFrame(false);
  auto* self = const_cast<TSInspectorTextButtonRow*>(this);
  edit->OnButtonClick = [self] {
    if (self->OnButtonClick) self->OnButtonClick(*self, 0);
  };
  return edit;
}

QString TSInspectorDescriptionRow::GetDescription(const QString& AText) {
  if (OnGetDescription) {
    QString description;
    OnGetDescription(*this, AText, description);
    return description;
  }
  return OwnDescription(AText);
}

void TSInspectorDescriptionRow::SetShowDescription(bool AValue, const TSInspector* AInspector) {
  ShowDescription = AValue;
  if (AValue && AInspector) DescriptionOffset = AInspector->GetDescriptionOffset(DisplayText(), MinDescriptionOffset);
}

TSInspectorTextPickRow::TSInspectorTextPickRow(QString AName, QString ACaption)
    : TSInspectorDescriptionRow(std::move(AName), std::move(ACaption)) {}

QString TSInspectorTextPickRow::OwnDescription(const QString& AText) const {
  const qsizetype i = Items.indexOf(AText);
  return i >= 0 && i < Descriptions.size() ? Descriptions[i] : QString();
}

namespace {

// The pick editor: Ctrl+arrows and Ctrl+pages move through the items without the list.
class TSInplacePickEdit : public QComboBox {
 public:
  TSInplacePickEdit(TSInspectorTextPickRow* ARow, QWidget* AParent) : QComboBox(AParent), FRow(ARow) {
    setEditable(true);
    setFrame(false);
    addItems(ARow->Items);
  }

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override {
    if (AEvent->modifiers() & Qt::ControlModifier) {
      const int page = std::max(1, FRow->DropDownRows - 1);
      int delta = 0;
      switch (AEvent->key()) {
        case Qt::Key_Up: delta = -1; break;
        case Qt::Key_Down: delta = 1; break;
        case Qt::Key_PageUp: delta = -page; break;
        case Qt::Key_PageDown: delta = page; break;
        default: break;
      }
      if (delta != 0) {
        Move(delta);
        return;
      }
    }
    QComboBox::keyPressEvent(AEvent);
  }
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override {
    if (FRow->Revertable) {
      Move(1);
      return;
    }
    QComboBox::mouseDoubleClickEvent(AEvent);
  }

 private:
  void Move(int ADelta) {
    const int next = CyclePickItem(FRow->Items, currentText(), ADelta);
    if (next < 0) return;
    setCurrentIndex(next);
    setEditText(FRow->Items[next]);
    FRow->Text = FRow->Items[next];
    if (FRow->OnEdited) FRow->OnEdited(*FRow);
  }

  TSInspectorTextPickRow* FRow;
};

}  // namespace

QWidget* TSInspectorTextPickRow::CreateEditor(QWidget* AParent) const {
  return new TSInplacePickEdit(const_cast<TSInspectorTextPickRow*>(this), AParent);
}

void TSInspectorTextPickRow::SetEditorData(QWidget* AEditor) const {
  if (auto* combo = qobject_cast<QComboBox*>(AEditor)) combo->setEditText(Text);
}

void TSInspectorTextPickRow::SetModelData(QWidget* AEditor) {
  auto* combo = qobject_cast<QComboBox*>(AEditor);
  if (!combo || combo->currentText() == Text) return;
  Text = combo->currentText();
  if (OnEdited) OnEdited(*this);
}

QWidget* TSInspectorTextPopupRow::CreateEditor(QWidget* AParent) const {
  auto* edit = new TSButtonEdit(AParent);
  edit->setFrame(false);
  edit->setReadOnly(!CanEditText);
  return edit;
}

QString TSInspectorTextPopupRow::DeletedText() {
  QString text;
  if (OnDeleteText) OnDeleteText(*this, text);
  return text;
}

TSInspectorTextSpinRow::TSInspectorTextSpinRow(QString AName, QString ACaption)
    : TSInspectorDescriptionRow(std::move(AName), std::move(ACaption)) {
  ShowDescription = true;
}

QWidget* TSInspectorTextSpinRow::CreateEditor(QWidget* AParent) const {
  if (IsFloat) {
    auto* spin = new QDoubleSpinBox(AParent);
    spin->setRange(MinValue, MaxValue);
    spin->setFrame(false);
    return spin;
  }
  auto* spin = new QSpinBox(AParent);
  spin->setRange(static_cast<int>(MinValue), static_cast<int>(MaxValue));
  spin->setFrame(false);
  return spin;
}

void TSInspectorTextSpinRow::SetEditorData(QWidget* AEditor) const {
  const double value = SpinEditValue(Text, Value, MinValue, MaxValue, IsFloat, UserFormatSettings());
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor)) spin->setValue(value);
  if (auto* spin = qobject_cast<QSpinBox*>(AEditor)) spin->setValue(static_cast<int>(value));
}

void TSInspectorTextSpinRow::SetModelData(QWidget* AEditor) {
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor)) Value = spin->value();
  if (auto* spin = qobject_cast<QSpinBox*>(AEditor)) Value = spin->value();
  Text = IsFloat ? FloatToStr(Value, UserFormatSettings()) : QString::number(static_cast<qint64>(Value));
}

std::optional<double> TSInspectorFloatTextRow::EditedValue() const {
  if (Text.trimmed().isEmpty()) return Nullable ? std::nullopt : std::optional<double>(0.0);
  double value = 0;
  return TryStrToFloat(Text.trimmed(), value, UserFormatSettings()) ? value : 0.0;
}

namespace {

// The memo with buttons: the buttons stand in a column right of the text, each raising the
// row's button event with its index.
class TSInplaceMemoButtonEdit : public QPlainTextEdit {
 public:
  TSInplaceMemoButtonEdit(TSInspectorMemoButtonRow* ARow, QWidget* AParent) : QPlainTextEdit(AParent) {
    FWidth = InspectorBasicButtonWidth(QApplication::focusWidget(), QApplication::activeWindow());
    for (int i = 0; i < ARow->Buttons; ++i) {
      auto* button = new QToolButton(this);
      button->setText(QStringLiteral("..."));
      QObject::connect(button, &QToolButton::clicked, button, [ARow, i] {
        if (ARow->OnButtonClick) ARow->OnButtonClick(*ARow, i);
      });
      FButtons.push_back(button);
    }
    setViewportMargins(0, 0, FWidth, 0);
  }

 protected:
  void resizeEvent(QResizeEvent* AEvent) override {
    QPlainTextEdit::resizeEvent(AEvent);
    for (std::size_t i = 0; i < FButtons.size(); ++i)
      FButtons[i]->setGeometry(width() - FWidth, static_cast<int>(i) * FWidth, FWidth, FWidth);
  }

 private:
  int FWidth = 0;
  std::vector<QToolButton*> FButtons;
};

}  // namespace

QWidget* TSInspectorMemoButtonRow::CreateEditor(QWidget* AParent) const {
  auto* memo = new TSInplaceMemoButtonEdit(const_cast<TSInspectorMemoButtonRow*>(this), AParent);
  ConfigureMemo(*memo, *this);
  return memo;
}

// ---- rules ----------------------------------------------------------------------------

int CyclePickItem(const QStringList& AItems, const QString& AText, int ADelta) {
  if (AItems.isEmpty()) return -1;
  int current = -1;
  for (int i = 0; i < AItems.size(); ++i)
    if (AItems[i].compare(AText, Qt::CaseInsensitive) == 0) {
      current = i;
      break;
    }
  if (current < 0) return 0;
  const int next = current + ADelta;
  if (next < 0) return 0;
  if (next >= AItems.size()) return AItems.size() > 1 ? 0 : static_cast<int>(AItems.size()) - 1;
  return next;
}

QString DescriptionCaption(const QFontMetrics& AMetrics, const QString& ADescription, int AWidth) {
  if (AMetrics.horizontalAdvance(ADescription) <= AWidth) return ADescription;
  const QString ellipsis = QStringLiteral("...");
  for (qsizetype n = ADescription.size() - 1; n > 0; --n) {
    const QString cut = ADescription.left(n) + ellipsis;
    if (AMetrics.horizontalAdvance(cut) <= AWidth) return cut;
  }
  return {};
}

double SpinEditValue(const QString& AText, double ARowValue, double AMin, double AMax, bool AIsFloat,
                     const TFormatSettings& ASettings) {
  const QString text = AText.trimmed();
  if (text.isEmpty()) return ARowValue >= AMin && ARowValue <= AMax ? ARowValue : AMin;
  if (AIsFloat) {
    double value = 0;
    return TryStrToFloat(text, value, ASettings) ? value : AMin;
  }
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  return ok ? static_cast<double>(value) : std::trunc(AMin);
}

int InspectorBasicButtonWidth(const QWidget* AActiveControl, const QWidget* AMainForm) {
  const QWidget* reference = AActiveControl ? AActiveControl : AMainForm;
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, reference);
  if (!reference) return extent;
  return MulDiv(extent, ControlPixelsPerInch(reference), 96);
}

int SpinButtonWidth(int ABasicWidth, bool AFlat) {
  int width = std::max(13, ABasicWidth | 1);
  return AFlat ? width - 1 : width;
}

int PickButtonsWidth(int ABasicWidth, bool AShowEllipsis) { return (AShowEllipsis ? 2 : 1) * ABasicWidth + 1; }

// ---- model ----------------------------------------------------------------------------

TSInspectorModel::TSInspectorModel(QObject* AParent) : QAbstractItemModel(AParent) {}
TSInspectorModel::~TSInspectorModel() = default;

namespace {
const std::vector<std::unique_ptr<TSInspectorRow>>& SiblingsOf(const TSInspectorRow* AParent,
                                                                const std::vector<std::unique_ptr<TSInspectorRow>>& ATop) {
  return AParent ? AParent->Children() : ATop;
}
}  // namespace

TSInspectorRow* TSInspectorModel::AddRow(std::unique_ptr<TSInspectorRow> ARow, TSInspectorRow* AParent) {
  const QModelIndex parent = AParent ? IndexOf(AParent, 0) : QModelIndex();
  const int position = static_cast<int>(SiblingsOf(AParent, FRows).size());
  beginInsertRows(parent, position, position);
  TSInspectorRow* row = AParent ? AParent->AddChild(std::move(ARow)) : (FRows.push_back(std::move(ARow)), FRows.back().get());
  endInsertRows();
  return row;
}

TSInspectorRow* TSInspectorModel::Row(const QModelIndex& AIndex) const {
  return AIndex.isValid() ? static_cast<TSInspectorRow*>(AIndex.internalPointer()) : nullptr;
}

TSInspectorRow* TSInspectorModel::FindRow(const QString& AName) const {
  for (TSInspectorRow* row : AllRows())
    if (row->Name == AName) return row;
  return nullptr;
}

std::vector<TSInspectorRow*> TSInspectorModel::AllRows() const {
  std::vector<TSInspectorRow*> rows;
  std::function<void(const std::vector<std::unique_ptr<TSInspectorRow>>&)> add = [&](const auto& AList) {
    for (const auto& row : AList) {
      rows.push_back(row.get());
      add(row->Children());
    }
  };
  add(FRows);
  return rows;
}

QModelIndex TSInspectorModel::IndexOf(const TSInspectorRow* ARow, int AColumn) const {
  if (!ARow) return {};
  const auto& siblings = SiblingsOf(ARow->Parent(), FRows);
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == ARow) return createIndex(static_cast<int>(i), AColumn, const_cast<TSInspectorRow*>(ARow));
  return {};
}

void TSInspectorModel::RowsChanged() {
  Q_EMIT layoutAboutToBeChanged();
  Q_EMIT layoutChanged();
  const int count = rowCount();
  if (count > 0) Q_EMIT dataChanged(index(0, 0), index(count - 1, 1));
}

QModelIndex TSInspectorModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  if (AColumn < 0 || AColumn > 1 || (AParent.isValid() && AParent.column() != 0)) return {};
  const auto& siblings = SiblingsOf(Row(AParent), FRows);
  if (ARow < 0 || ARow >= static_cast<int>(siblings.size())) return {};
  return createIndex(ARow, AColumn, siblings[ARow].get());
}

QModelIndex TSInspectorModel::parent(const QModelIndex& AIndex) const {
  const TSInspectorRow* row = Row(AIndex);
  return row && row->Parent() ? IndexOf(row->Parent(), 0) : QModelIndex();
}

int TSInspectorModel::rowCount(const QModelIndex& AParent) const {
  if (AParent.isValid() && AParent.column() != 0) return 0;
  return static_cast<int>(SiblingsOf(Row(AParent), FRows).size());
}

int TSInspectorModel::columnCount(const QModelIndex& AParent) const {
  Q_UNUSED(AParent);
  return 2;
}

QVariant TSInspectorModel::data(const QModelIndex& AIndex, int ARole) const {
  const TSInspectorRow* row = Row(AIndex);
  if (!row || (ARole != Qt::DisplayRole && ARole != Qt::EditRole && ARole != Qt::ToolTipRole)) return {};
  if (AIndex.column() == 0) return ARole == Qt::ToolTipRole ? QVariant() : QVariant(row->Caption);
  if (row->Category) return {};
  return ARole == Qt::EditRole ? row->Text : row->DisplayText();
}

bool TSInspectorModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TSInspectorRow* row = Row(AIndex);
  if (!row || AIndex.column() != 1 || ARole != Qt::EditRole || row->ReadOnly) return false;
  row->Text = AValue.toString();
  Q_EMIT dataChanged(AIndex, AIndex);
  return true;
}

Qt::ItemFlags TSInspectorModel::flags(const QModelIndex& AIndex) const {
  const TSInspectorRow* row = Row(AIndex);
  if (!row) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (AIndex.column() == 1 && !row->ReadOnly && !row->Category) flags |= Qt::ItemIsEditable;
  return flags;
}

// ---- delegate -------------------------------------------------------------------------

TSInspectorDelegate::TSInspectorDelegate(TSInspector* AInspector) : QStyledItemDelegate(AInspector), FInspector(AInspector) {}

QWidget* TSInspectorDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                           const QModelIndex& AIndex) const {
  Q_UNUSED(AOption);
  TSInspectorRow* row = FInspector->Model()->Row(AIndex);
  // A read-only memo still opens, to scroll and copy its text.
  if (!row || AIndex.column() != 1 || row->Category) return nullptr;
  if (row->ReadOnly && !dynamic_cast<TSInspectorMemoRow*>(row)) return nullptr;
  return row->CreateEditor(AParent);
}

void TSInspectorDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
  if (const TSInspectorRow* row = FInspector->Model()->Row(AIndex)) row->SetEditorData(AEditor);
}

void TSInspectorDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const {
  TSInspectorRow* row = FInspector->Model()->Row(AIndex);
  if (!row || row->ReadOnly) return;
  row->SetModelData(AEditor);
  Q_EMIT AModel->dataChanged(AIndex, AIndex);
}

void TSInspectorDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  auto* row = FInspector->Model()->Row(AIndex);
  if (!row) return;
  QStyleOptionViewItem option = AOption;
  initStyleOption(&option, AIndex);
  if (AIndex.column() == 0) {
    if (row->Category) option.font.setBold(true);
    QStyledItemDelegate::paint(APainter, option, AIndex);
    return;
  }
  // Values are drawn 2 pixels right and 1 down, memos wrapped over their lines.
  QStyledItemDelegate::paint(APainter, [&] {
    QStyleOptionViewItem background = option;
    background.text.clear();
    return background;
  }(), AIndex);
  const QRect area = option.rect.adjusted(2, 1, -2, 0);
  QColor color = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
  auto* described = dynamic_cast<TSInspectorDescriptionRow*>(row);
  if (described && described->OnDrawValue) described->OnDrawValue(*row, color);
  APainter->save();
  APainter->setFont(option.font);
  APainter->setPen(color);
  const bool memo = dynamic_cast<TSInspectorMemoRow*>(row) != nullptr;
  APainter->drawText(area, memo ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap : Qt::AlignLeft | Qt::AlignVCenter,
                     row->DisplayText());
  if (described && described->ShowDescription) {
    const int free = FInspector->viewport()->width() - FInspector->DividerPosition() - described->DescriptionOffset;
    const QString caption =
        DescriptionCaption(QFontMetrics(option.font), described->GetDescription(row->Text), std::max(0, free));
    APainter->setPen(option.palette.color(QPalette::Dark));
    APainter->drawText(area.adjusted(described->DescriptionOffset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
  }
  APainter->restore();
}

QSize TSInspectorDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
  if (const TSInspectorRow* row = FInspector->Model()->Row(AIndex)) size.setHeight(FInspector->RowHeight(row));
  return size;
}

// ---- inspector ------------------------------------------------------------------------

TSInspector::TSInspector(QWidget* AParent) : QTreeView(AParent), FModel(new TSInspectorModel(this)) {
  setModel(FModel);
  setItemDelegate(new TSInspectorDelegate(this));
  header()->hide();
  header()->setStretchLastSection(true);
  setFrameShape(QFrame::Box);
  PaintFlatBorder(*this);
  setUniformRowHeights(false);
  setRootIsDecorated(true);
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
  connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { FAdjustmentPending = true; });
  connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { FAdjustmentPending = true; });
}

int TSInspector::GetDescriptionOffset(const QString& AText, int AMinDescriptionOffset) const {
  return std::max(AMinDescriptionOffset, fontMetrics().horizontalAdvance(AText) + 16);
}

int TSInspector::DividerPosition() const { return columnWidth(0); }

int TSInspector::RowHeight(const TSInspectorRow* ARow) const {
  if (ARow->Height > 0) return ARow->Height;
  const int line = fontMetrics().height() + 4;
  if (const auto* memo = dynamic_cast<const TSInspectorMemoRow*>(ARow)) return line * std::max(1, memo->LineCount);
  return line;
}

void TSInspector::AdjustDivider() {
  const int ppi = ControlPixelsPerInch(this);
  FExpandButtonSize = 8 * ppi / 96 + 1;
  const QFontMetrics metrics(font());
  const int step = 15 * ppi / 96;
  int widest = 0;
  bool hasChildren = false;
  for (const TSInspectorRow* row : FModel->AllRows()) {
    if (!row->Children().empty()) hasChildren = true;
    if (!row->Visible || row->Category) continue;
    bool shown = true;
    for (const TSInspectorRow* parent = row->Parent(); parent && shown; parent = parent->Parent())
      shown = isExpanded(FModel->IndexOf(parent, 0));
    if (!shown) continue;
    widest = std::max(widest, metrics.horizontalAdvance(row->Caption) + (row->Level() + 1) * step);
  }
  int indent = 4 * ppi / 96;
  if (hasChildren) indent += 2 * ppi / 96 + FExpandButtonSize;
  setIndentation(indent);
  setColumnWidth(0, widest + 6 * ppi / 96);
  for (const TSInspectorRow* row : FModel->AllRows())
    setRowHidden(FModel->IndexOf(row, 0).row(), FModel->IndexOf(row->Parent(), 0), !row->Visible);
  FAdjustmentPending = false;
}

void TSInspector::ResolutionChanged() {
  if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::NoHint);
  FAdjustmentPending = true;
  viewport()->update();
}

void TSInspector::showEvent(QShowEvent* AEvent) {
  QTreeView::showEvent(AEvent);
  if (FScreenWatched || !window()->windowHandle()) return;
  FScreenWatched = true;
  connect(window()->windowHandle(), &QWindow::screenChanged, this, [this] { ResolutionChanged(); });
}

void TSInspector::paintEvent(QPaintEvent* AEvent) {
  if (FAdjustmentPending) AdjustDivider();
  QTreeView::paintEvent(AEvent);
}

void TSInspector::drawRow(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QTreeView::drawRow(APainter, AOption, AIndex);
  // The grid: a line under every row and the divider.
  APainter->save();
  APainter->setPen(QColor::fromRgb(GridColor));
  const QRect rect = AOption.rect;
  APainter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  const int divider = columnViewportPosition(1);
  APainter->drawLine(divider - 1, rect.top(), divider - 1, rect.bottom());
  APainter->restore();
}
