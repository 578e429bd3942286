// The database grid: its model over a row source, null handling, indicator column,
// first click and text fitting.
#include "gui/dbgrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

#include "gui/flatborder.h"

namespace {
// Side in pixels of the square that each indicator picture is drawn in. The indicator column is 6
// pixels wider by default, so 19.
constexpr int IndicatorSize = 13;

// The keypad modifier is masked out, so Ctrl+0 on the numeric pad counts too, while Ctrl+Shift+0
// does not.
bool IsCtrlZero(const QKeyEvent* AEvent) {
  return AEvent->key() == Qt::Key_0 && (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
}  // namespace

// ---- model

void TSDBGridModel::Reload() {
  // A reset invalidates the indexes the view holds, so the current cell and the selection are lost
  // and must be set again by the caller if they matter.
  beginResetModel();
  endResetModel();
}

int TSDBGridModel::rowCount(const QModelIndex& AParent) const {
  // A table has no child rows, so a valid parent gives 0, as does a model without a source.
  return AParent.isValid() || !FSource ? 0 : FSource->RowCount();
}

int TSDBGridModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() || !FSource ? 0 : FSource->ColumnCount();
}

QVariant TSDBGridModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!FSource || !AIndex.isValid()) return {};
  switch (ARole) {
    case Qt::DisplayRole: {
      const QVariant value = FSource->Value(AIndex.row(), AIndex.column());
      // A null becomes an empty string here. The null marker is not model data: the grid adds it
      // in CellText and EditText, which also depend on the editing state.
      return value.isNull() ? QVariant(QString()) : QVariant(FSource->DisplayText(AIndex.row(), AIndex.column()));
    }
    case Qt::EditRole:
      return FSource->Value(AIndex.row(), AIndex.column());
    case IsNullRole:
      return FSource->Value(AIndex.row(), AIndex.column()).isNull();
    case Qt::TextAlignmentRole:
      // Passed as an int because the delegate reads it back with toInt().
      return int(FSource->ColumnAlignment(AIndex.column()) | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool TSDBGridModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  // An invalid QVariant in AValue is how a null arrives here. The views hear of a change only
  // after the source has accepted it.
  if (!FSource || !AIndex.isValid() || ARole != Qt::EditRole || FSource->ReadOnly()) return false;
  if (!FSource->SetValue(AIndex.row(), AIndex.column(), AValue)) return false;
  Q_EMIT dataChanged(AIndex, AIndex);
  return true;
}

QVariant TSDBGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (!FSource || ARole != Qt::DisplayRole) return {};
  // Without this, row numbers would be the usual vertical titles; the indicator column draws
  // pictures instead.
  if (AOrientation == Qt::Vertical) return QString();
  return FSource->ColumnTitle(ASection);
}

Qt::ItemFlags TSDBGridModel::flags(const QModelIndex& AIndex) const {
  if (!AIndex.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (FSource && !FSource->ReadOnly()) result |= Qt::ItemIsEditable;
  return result;
}

// ---- in-place editor

TSDBGridInplaceEdit::TSDBGridInplaceEdit(TSDBGrid& AGrid, int AField, QWidget* AParent)
    : QLineEdit(AParent), FGrid(AGrid), FField(AField) {
  setFrame(false);
}

void TSDBGridInplaceEdit::UpdateContents(const QString& AText, bool AFieldIsNull) {
  setText(AText);
  // Both conditions are needed: a null field that EditText gives as empty text does not count as
  // null, and neither does a real value that happens to read like the marker.
  FIsNull = AFieldIsNull && AText == DBGridNullText;
}

void TSDBGridInplaceEdit::keyPressEvent(QKeyEvent* AEvent) {
  // Handled before the base class sees the key. The grid writes the null to the source, then the
  // editor marks itself null so that setModelData writes a null again on commit.
  if (IsCtrlZero(AEvent)) {
    FGrid.SetCurrentFieldNull();
    FIsNull = true;
    setText(DBGridNullText);
    selectAll();
    return;
  }
  const QString typed = AEvent->text();
  TSDBRowSource* source = FGrid.Source();
  // Only a single printable character that the source accepts for this field ends the null state;
  // cursor keys, for instance, leave it. With the marker shown, typing 5 empties the text, drops
  // both flags, and the base class below then inserts the 5, which leaves "5".
  if (FIsNull && typed.size() == 1 && typed.front().isPrint() && source && source->IsValidChar(FField, typed.front())) {
    // The first character typed replaces the null text.
    if (text() == DBGridNullText) clear();
    FIsNull = false;
    // The grid keeps its own flag, and EditText would go on giving the marker for the field while
    // it is set.
    FGrid.FIsNull = false;
  }
  QLineEdit::keyPressEvent(AEvent);
}

// ---- grid

TSDBGrid::TSDBGrid(QWidget* AParent) : QTableView(AParent) {
  // A view does not take ownership of its delegate; the grid owns it as its QObject parent.
  setItemDelegate(new TSDBGridDelegate(*this));
  setVerticalHeader(new TSDBGridIndicator(*this));
  setHorizontalHeader(new TSDBGridTitles(this));
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FDefaultIndicatorWidth = IndicatorSize + 6;
  horizontalHeader()->setSectionsMovable(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  PaintFlatBorder(*this);
}

// FModel is a member and is destroyed before the QTableView base, so the view is detached while
// the model still exists.
TSDBGrid::~TSDBGrid() { setModel(nullptr); }

void TSDBGrid::SetSource(TSDBRowSource* ASource) {
  // setModel installs a new selection model and leaves the old one to the caller, so it is
  // remembered here and deleted below.
  QItemSelectionModel* oldSelection = selectionModel();
  auto model = std::make_unique<TSDBGridModel>(ASource);
  setModel(model.get());
  // The old model dies in this assignment, which must therefore come after the view has switched
  // to the new one.
  FModel = std::move(model);
  delete oldSelection;
  FState = TSDBGridState::dgsBrowse;
  FIsNull = false;
}

// Null before the first SetSource, and also when the model was made for a null source.
TSDBRowSource* TSDBGrid::Source() const { return FModel ? FModel->Source() : nullptr; }

void TSDBGrid::SetIndicatorWidth(int AWidth) {
  FIndicatorWidth = AWidth;
  // FIndicatorWidth keeps the value as given, so 0 goes on meaning the default: 0 gives 19 pixels,
  // 30 gives 30.
  verticalHeader()->setFixedWidth(AWidth > 0 ? AWidth : FDefaultIndicatorWidth);
  updateGeometries();
  viewport()->update();
}

void TSDBGrid::SetState(TSDBGridState AState) {
  FState = AState;
  // Both parts depend on the state: the indicator picks its picture by it, and CellText decides by
  // it whether nulls in the current row show the marker.
  verticalHeader()->viewport()->update();
  viewport()->update();
}

void TSDBGrid::SetMultiSelect(bool AMultiSelect) {
  FMultiSelect = AMultiSelect;
  // Whole rows are selected because IndicatorOf asks isRowSelected, which is true only when the
  // full row is selected.
  setSelectionBehavior(AMultiSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  setSelectionMode(AMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TSDBGrid::AdjustColumnWidths() { resizeColumnsToContents(); }

bool TSDBGrid::EditorHasFocus() const { return FEditor && FEditor->hasFocus(); }

QString TSDBGrid::EditText(int ARow, int AColumn) const {
  TSDBRowSource* source = Source();
  if (!source) return {};
  if (!source->Value(ARow, AColumn).isNull()) return source->DisplayText(ARow, AColumn);
  // While browsing, or after a null was entered, a null starts the editor with the marker. In a
  // record already being edited or inserted it starts empty.
  if (FState == TSDBGridState::dgsBrowse || FIsNull) return DBGridNullText;
  return {};
}

QString TSDBGrid::CellText(int ARow, int AColumn, bool* AIsNullText) const {
  TSDBRowSource* source = Source();
  if (AIsNullText) *AIsNullText = false;
  if (!source) return {};
  if (!source->Value(ARow, AColumn).isNull()) return source->DisplayText(ARow, AColumn);
  // The record being edited shows what the user typed; every other null shows the marker.
  if (ARow == currentIndex().row() && FState != TSDBGridState::dgsBrowse) return {};
  if (AIsNullText) *AIsNullText = true;
  return DBGridNullText;
}

void TSDBGrid::SetCurrentFieldNull() {
  TSDBRowSource* source = Source();
  const QModelIndex current = currentIndex();
  // Checked before the state changes, so a read-only source or a missing current cell leaves the
  // grid browsing.
  if (!source || !current.isValid() || source->ReadOnly()) return;
  if (FState == TSDBGridState::dgsBrowse) SetState(TSDBGridState::dgsEdit);
  // Set before setData, because the change signal can make the view reload an open editor through
  // EditText, which needs this flag to return the marker outside browsing.
  FIsNull = true;
  FModel->setData(current, QVariant(), Qt::EditRole);
  if (FEditor) FEditor->UpdateContents(EditText(current.row(), current.column()), true);
}

void TSDBGrid::keyPressEvent(QKeyEvent* AEvent) {
  if (IsCtrlZero(AEvent) && currentIndex().isValid()) {
    SetCurrentFieldNull();
    return;
  }
  // Any other key that reaches the grid ends the entered null, before the base class can open an
  // editor with that key.
  FIsNull = false;
  QTableView::keyPressEvent(AEvent);
}

void TSDBGrid::focusInEvent(QFocusEvent* AEvent) {
  // A click that brings the focus from outside (not from the grid's own editor) is a
  // first click.
  FFirstClick = AEvent->reason() == Qt::MouseFocusReason && !FEditorClosing;
  // The flag excuses one focus change only; the next click from outside counts as a first click
  // again.
  FEditorClosing = false;
  QTableView::focusInEvent(AEvent);
}

void TSDBGrid::mousePressEvent(QMouseEvent* AEvent) {
  // Qt normally gives focus before it delivers the press, so focusInEvent has already set the
  // flag. The second test covers a press that arrives while neither the grid nor its editor has
  // the focus.
  const bool firstClick = FFirstClick || (!hasFocus() && !EditorHasFocus());
  FFirstClick = false;
  if (!firstClick) {
    QTableView::mousePressEvent(AEvent);
    return;
  }
  // Before any source is set there may be no selection model to move, so the click is dropped.
  if (focusPolicy() == Qt::NoFocus || !FModel) return;
  const QModelIndex index = indexAt(AEvent->position().toPoint());
  if (!index.isValid()) {
    QTableView::mousePressEvent(AEvent);
    return;
  }
  // The first click only moves to the clicked record and cell.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  viewport()->update();
  setFocus(Qt::MouseFocusReason);
  // setFocus can run focusInEvent, which sets the flag again. Left set, it would make the next
  // click another first click and keep it from the base class.
  FFirstClick = false;
}

void TSDBGrid::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) {
  if (ACurrent.row() != APrevious.row()) {
    FIsNull = false;
    // Leaving the record ends editing or inserting when no editor is open, for instance after
    // Ctrl+0 in a cell. With an open editor, closeEditor ends the editing state instead.
    if (FState != TSDBGridState::dgsBrowse && !FEditor) FState = TSDBGridState::dgsBrowse;
    verticalHeader()->viewport()->update();
  }
  QTableView::currentChanged(ACurrent, APrevious);
}

bool TSDBGrid::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) {
  // A call without a trigger, or one made while an editor is open, is not an opening and goes
  // straight to the base class.
  const bool opening = ATrigger != QAbstractItemView::NoEditTriggers && AIndex.isValid() && !FEditor;
  if (opening && Source() && !Source()->ReadOnly() && FState == TSDBGridState::dgsBrowse &&
      (editTriggers() & ATrigger || ATrigger == QAbstractItemView::AllEditTriggers)) {
    // The field's text is taken before the record leaves browsing.
    const bool result = QTableView::edit(AIndex, ATrigger, AEvent);
    // A true result does not prove that an editor exists: a click on a selected cell may only
    // start Qt's delay timer. The later call then comes with AllEditTriggers, which the condition
    // above accepts for that reason.
    if (result && FEditor) SetState(TSDBGridState::dgsEdit);
    return result;
  }
  return QTableView::edit(AIndex, ATrigger, AEvent);
}

void TSDBGrid::closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) {
  // Read before the base class moves the focus back to the grid, since focusInEvent uses it to
  // tell that return from a click from outside.
  FEditorClosing = !hasFocus();
  // Cleared before the base call, which may open the next cell's editor itself when Tab closed
  // this one. edit() treats that as an opening only if FEditor is null and the state is back to
  // browsing. The old editor may still exist then, so the QPointer would not be null by itself.
  FEditor = nullptr;
  FIsNull = false;
  if (FState == TSDBGridState::dgsEdit) SetState(TSDBGridState::dgsBrowse);
  QTableView::closeEditor(AEditor, AHint);
}

QString TSDBGrid::FitCellText(const QString& AText, int ARoom, const QFontMetrics& AMetrics, Qt::Alignment AAlignment,
                              bool AAlwaysEllipsis) {
  if (AMetrics.horizontalAdvance(AText) <= ARoom) return AText;
  const int dot = AMetrics.horizontalAdvance(u'.');
  // Right-aligned text without forced ellipsis goes to the row of dots below: 40 pixels of room
  // and 4-pixel dots give 40 / 4 + 1 = 11 dots, 44 pixels wide. The two max calls guard against
  // negative room and a zero dot width.
  if (AAlwaysEllipsis || !(AAlignment & Qt::AlignRight)) {
    // With 40 pixels of room and 4-pixel dots, 28 remain for the text, so four 7-pixel characters
    // stay. If the room is negative, the loop stops at length 0 and only the dots are left, which
    // may overhang.
    const int room = ARoom - 3 * dot;
    int length = int(AText.size());
    while (length > 0 && AMetrics.horizontalAdvance(AText.left(length)) > room) --length;
    return AText.left(length) + QStringLiteral("...");
  }
  // A number that does not fit must not be read as another number.
  return QString(std::max(0, ARoom) / std::max(1, dot) + 1, u'.');
}

void TSDBGrid::WriteCellText(QPainter& APainter, const QRect& ARect, int ADx, int ADy, const QString& AText,
                             Qt::Alignment AAlignment, bool ARightToLeft, bool AAlwaysEllipsis) {
  Qt::Alignment alignment = AAlignment & Qt::AlignHorizontal_Mask;
  // In a right-to-left layout left and right swap, except for text that itself reads right to
  // left. Centred text is unaffected.
  if (APainter.layoutDirection() == Qt::RightToLeft && !ARightToLeft) {
    if (alignment & Qt::AlignLeft)
      alignment = Qt::AlignRight;
    else if (alignment & Qt::AlignRight)
      alignment = Qt::AlignLeft;
  }
  const QFontMetrics metrics = APainter.fontMetrics();
  const QString text = FitCellText(AText, ARect.width() - 2 * ADx, metrics, alignment, AAlwaysEllipsis);
  const int width = metrics.horizontalAdvance(text);
  // In a cell at 0 that is 100 wide, with ADx 3 and text 40 wide, x is 3 for left, 57 for right
  // and 30 for centred. The right gap is 3 whatever ADx is.
  int x = ARect.left() + ADx;
  if (alignment & Qt::AlignRight)
    x = ARect.left() + ARect.width() - width - 3;
  else if (alignment & Qt::AlignHCenter)
    x = ARect.left() + ARect.width() / 2 - width / 2;
  APainter.save();
  // Intersecting keeps the painter's existing clip and cuts off dots that overhang the cell.
  APainter.setClipRect(ARect, Qt::IntersectClip);
  // drawText at a point takes the baseline, hence the ascent added to the top.
  APainter.drawText(QPoint(x, ARect.top() + ADy + metrics.ascent()), text);
  APainter.restore();
}

// ---- delegate

void TSDBGridDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QStyleOptionViewItem option = AOption;
  initStyleOption(&option, AIndex);
  // With the text removed, the style draws only the background, selection and focus; the text
  // follows below under the grid's own rules.
  option.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
  bool isNullText = false;
  const QString text = FGrid.CellText(AIndex.row(), AIndex.column(), &isNullText);
  QColor color = option.palette.color(QPalette::Text);
  if (option.state & QStyle::State_Selected) color = option.palette.color(QPalette::HighlightedText);
  // Comes last so that the grey of a null marker or a disabled grid wins over the highlight
  // colour, even in a selected cell.
  if (isNullText || !FGrid.isEnabled()) color = option.palette.color(QPalette::Disabled, QPalette::Text);
  APainter->save();
  APainter->setFont(option.font);
  APainter->setPen(color);
  const Qt::Alignment alignment = Qt::Alignment(AIndex.data(Qt::TextAlignmentRole).toInt());
  TSDBGrid::WriteCellText(*APainter, option.rect, 3, 2, text, alignment, text.isRightToLeft(), false);
  APainter->restore();
}

QWidget* TSDBGridDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex& AIndex) const {
  auto* editor = new TSDBGridInplaceEdit(FGrid, AIndex.column(), AParent);
  editor->setAlignment(Qt::Alignment(AIndex.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask);
  // edit() looks at this pointer after the base call to see whether an editor was really made.
  FGrid.FEditor = editor;
  return editor;
}

void TSDBGridDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
  auto* editor = static_cast<TSDBGridInplaceEdit*>(AEditor);
  // While an editor opens from browsing, the grid is still in that state here, so EditText gives
  // the marker for a null field.
  editor->UpdateContents(FGrid.EditText(AIndex.row(), AIndex.column()), AIndex.data(TSDBGridModel::IsNullRole).toBool());
}

void TSDBGridDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const {
  auto* editor = static_cast<TSDBGridInplaceEdit*>(AEditor);
  // The editor's flag decides, not its text: a null travels as an invalid QVariant, anything else
  // as the typed string.
  AModel->setData(AIndex, editor->IsNull() ? QVariant() : QVariant(editor->text()), Qt::EditRole);
}

// ---- title row

void TSDBGridTitles::paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const {
  QStyleOptionHeader option;
  initStyleOption(&option);
  option.rect = ARect;
  option.section = ALogicalIndex;
  // CE_HeaderSection draws the section without its label, which WriteCellText adds with its own
  // fitting.
  style()->drawControl(QStyle::CE_HeaderSection, &option, APainter, this);
  const QString title = model() ? model()->headerData(ALogicalIndex, Qt::Horizontal).toString() : QString();
  APainter->save();
  APainter->setPen(palette().color(QPalette::ButtonText));
  constexpr int FrameOffset = 2;
  TSDBGrid::WriteCellText(*APainter, ARect, FrameOffset, FrameOffset, title, Qt::AlignLeft, title.isRightToLeft(), true);
  APainter->restore();
}

// ---- indicator column

QString TSDBGridIndicator::IndicatorOf(int ARow) const {
  // Without a current cell this is -1, which matches no row.
  const int current = FGrid.currentIndex().row();
  // Selection comes before the state: a selected current row shows the multi-select arrow even
  // while it is being edited.
  if (FGrid.MultiSelect() && FGrid.selectionModel() && FGrid.selectionModel()->isRowSelected(ARow, {}))
    return ARow == current ? QStringLiteral("DBMULTIARROW") : QStringLiteral("DBMULTIDOT");
  if (ARow != current) return {};
  switch (FGrid.State()) {
    case TSDBGridState::dgsEdit:
      return QStringLiteral("DBEDIT");
    case TSDBGridState::dgsInsert:
      return QStringLiteral("DBINSERT");
    default:
      return QStringLiteral("DBGARROW");
  }
}

void TSDBGridIndicator::DrawIndicator(QPainter& APainter, const QRect& ARect, const QString& AName) {
  // Integer halves centre the box: a 19 by 24 section puts it 3 pixels from the left and 5 from
  // the top.
  const QRect box(ARect.left() + (ARect.width() - IndicatorSize) / 2, ARect.top() + (ARect.height() - IndicatorSize) / 2,
                  IndicatorSize, IndicatorSize);
  APainter.save();
  APainter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = QApplication::palette().color(QPalette::ButtonText);
  APainter.setPen(QPen(ink, 1.2));
  APainter.setBrush(ink);
  const QPointF c = QRectF(box).center();
  auto arrow = [&](double ALeft) {
    QPainterPath path;
    path.moveTo(ALeft, c.y() - 4);
    path.lineTo(ALeft + 4, c.y());
    path.lineTo(ALeft, c.y() + 4);
    path.closeSubpath();
    APainter.drawPath(path);
  };
  if (AName == u"DBGARROW") {
    arrow(c.x() - 2);
  } else if (AName == u"DBEDIT") {
    APainter.setBrush(Qt::NoBrush);
    APainter.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
    APainter.drawLine(QPointF(c.x() - 2, c.y() - 5), QPointF(c.x() + 2, c.y() - 5));
    APainter.drawLine(QPointF(c.x() - 2, c.y() + 5), QPointF(c.x() + 2, c.y() + 5));
  } else if (AName == u"DBINSERT") {
    // Lines at 0, 60 and 120 degrees pass through the centre and so form a six-armed star; a full
    // turn would only repeat them.
    for (int angle = 0; angle < 180; angle += 60) {
      // Saved on each pass so that the translation and rotation do not add up.
      APainter.save();
      APainter.translate(c);
      APainter.rotate(angle);
      APainter.drawLine(QPointF(0, -4.5), QPointF(0, 4.5));
      APainter.restore();
    }
  } else if (AName == u"DBMULTIDOT") {
    APainter.drawEllipse(c, 2, 2);
  } else if (AName == u"DBMULTIARROW") {
    // Shifted left so that the arrow ends at the centre and leaves room for the dot beside it.
    arrow(c.x() - 4);
    APainter.drawEllipse(QPointF(c.x() + 3.5, c.y()), 1.8, 1.8);
  }
  APainter.restore();
}

void TSDBGridIndicator::paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const {
  // The section's own painting leaves a clip behind.
  APainter->save();
  QHeaderView::paintSection(APainter, ARect, ALogicalIndex);
  APainter->restore();
  const QString name = IndicatorOf(ALogicalIndex);
  if (!name.isEmpty()) DrawIndicator(*APainter, ARect, name);
}

QSize TSDBGridIndicator::sectionSizeFromContents(int ALogicalIndex) const {
  const QSize size = QHeaderView::sectionSizeFromContents(ALogicalIndex);
  // Must give the same width as SetIndicatorWidth, including 19 for zero or less.
  const int width = FGrid.IndicatorWidth() > 0 ? FGrid.IndicatorWidth() : IndicatorSize + 6;
  return QSize(width, size.height());
}
