// The rich-text editor with protected merge tags, its style sheet and ruler.
#include "gui/richview.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextTable>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include "foundation/color.h"
#include "foundation/mergetagitem.h"

const QString RichViewWordDelimiters = QStringLiteral(" .;,:(){}\"/\\<>!?\u2018\u2019\u201C\u201D-+*=\u00A0");

bool TSRichViewTextStyle::IsEqual(const TSRichViewTextStyle& AOther) const {
  return MergeTagProtect == AOther.MergeTagProtect && Format.font() == AOther.Format.font() &&
         Format.foreground() == AOther.Format.foreground() && Format.background() == AOther.Format.background();
}

TSRichViewStyle::TSRichViewStyle() {
  TextStyles.append(TSRichViewTextStyle());
  TSRichViewTextStyle tag;
  const QPalette palette = QApplication::palette();
  tag.Format.setBackground(palette.color(QPalette::Highlight));
  tag.Format.setForeground(palette.color(QPalette::HighlightedText));
  tag.MergeTagProtect = true;
  TextStyles.append(tag);
}

namespace {
// Carries a copied selection within the program with its merge tags intact; other
// programs get the plain text with the tags' visible texts.
class TSRichViewMimeData : public QMimeData {
 public:
  explicit TSRichViewMimeData(const QTextDocumentFragment& AFragment) : Fragment(AFragment) {}
  QTextDocumentFragment Fragment;
};

QString VisiblePlainText(const QTextCursor& ASelection) {
  QString text;
  const int start = ASelection.selectionStart(), end = ASelection.selectionEnd();
  QTextDocument* document = ASelection.document();
  for (int p = start; p < end; ++p) {
    const QChar c = document->characterAt(p);
    if (c == QChar::ObjectReplacementCharacter) {
      text += MergeTagAt(*document, p).Text;
    } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      text += u'\n';
    } else {
      text += c;
    }
  }
  return text;
}

// A tag's format, or what text next to a tag took over of it: neither belongs to plain text.
bool HasMergeTagFormat(const QTextCharFormat& AFormat) {
  return IsMergeTagFormat(AFormat) || AFormat.hasProperty(MergeTagTagProperty);
}
}  // namespace

TSRichView::TSRichView(QWidget* AParent) : QTextEdit(AParent) {
  setAcceptRichText(true);
  SetDocument(document());
  connect(this, &QTextEdit::cursorPositionChanged, this, &TSRichView::TypeOutsideTags);
}

void TSRichView::SetDocument(QTextDocument* ADocument) {
  if (ADocument != document()) {
    disconnect(document(), &QTextDocument::contentsChange, this, &TSRichView::KeepTextOutOfTags);
    ADocument->setParent(this);
    setDocument(ADocument);
  }
  RegisterMergeTagHandler(*ADocument);
  SetMarkMergeTags(FMarkMergeTags);
  connect(ADocument, &QTextDocument::contentsChange, this, &TSRichView::KeepTextOutOfTags, Qt::UniqueConnection);
}

void TSRichView::SetMarkMergeTags(bool AMark) {
  FMarkMergeTags = AMark;
  const QTextCharFormat& mark = FStyle.TextStyles[1].Format;
  SetMergeTagMark(*document(), AMark ? mark.background().color() : QColor(),
                  AMark ? mark.foreground().color() : QColor());
  viewport()->update();
}

void TSRichView::KeepTextOutOfTags(int APosition, int, int ACharsAdded) {
  // Text typed or pasted next to a tag would take the tag's object format: it gets the
  // plain format of its own, so that a tag never grows. Undo and redo (steps left to redo:
  // a new edit drops them all) bring back states of the history as they were; a fix then
  // would be a new step that wipes what can be redone.
  if (FFixingFormat || ACharsAdded <= 0 || document()->availableRedoSteps() > 0) return;
  FFixingFormat = true;
  QTextCursor cursor(document());
  // A whole new content counts the closing paragraph separator among the characters
  // added, one past the last position a cursor can select up to.
  const int end = std::min(APosition + ACharsAdded, document()->characterCount() - 1);
  for (int p = APosition; p < end; ++p) {
    if (document()->characterAt(p) == QChar::ObjectReplacementCharacter) continue;
    cursor.setPosition(p);
    cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    if (HasMergeTagFormat(format)) cursor.setCharFormat(PlainTextFormat(format));
  }
  FFixingFormat = false;
}

QTextCharFormat TSRichView::PlainTextFormat(const QTextCharFormat& AFormat) const {
  QTextCharFormat plain = StripMergeTagFormat(AFormat);
  plain.setBackground(FStyle.TextStyles[0].Format.background());
  plain.setForeground(FStyle.TextStyles[0].Format.foreground());
  if (!FStyle.TextStyles[0].Format.hasProperty(QTextFormat::BackgroundBrush))
    plain.clearProperty(QTextFormat::BackgroundBrush);
  if (!FStyle.TextStyles[0].Format.hasProperty(QTextFormat::ForegroundBrush))
    plain.clearProperty(QTextFormat::ForegroundBrush);
  return plain;
}

void TSRichView::TypeOutsideTags() {
  // Typing just after a tag takes the plain format from the start, so that it needs no fix
  // afterwards: the typing stays one step of the history.
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) return;
  const QTextCharFormat format = cursor.charFormat();
  if (HasMergeTagFormat(format)) {
    cursor.setCharFormat(PlainTextFormat(format));
    const bool blocked = blockSignals(true);
    setTextCursor(cursor);
    blockSignals(blocked);
  }
}

int TSRichView::SetTextStyle(TSRichViewTextStyleKind AKind) {
  const int previous = FCurrentTextStyle;
  if (AKind == TSRichViewTextStyleKind::rvtskDefault) {
    FCurrentTextStyle = 0;
    return previous;
  }
  TSRichViewTextStyle copy = FStyle.TextStyles[FCurrentTextStyle];
  copy.MergeTagProtect = true;
  copy.Format.setBackground(FStyle.TextStyles[1].Format.background());
  copy.Format.setForeground(FStyle.TextStyles[1].Format.foreground());
  // An equal protected style already in the sheet is used instead of a new one.
  for (int i = 0; i < FStyle.TextStyles.size(); ++i)
    if (FStyle.TextStyles[i].IsEqual(copy)) {
      FCurrentTextStyle = i;
      return previous;
    }
  FStyle.TextStyles.append(copy);
  FCurrentTextStyle = int(FStyle.TextStyles.size()) - 1;
  return previous;
}

void TSRichView::InsertMergeTag(const QString& AText, const QString& ATag, const QString& AHint) {
  SetTextStyle(TSRichViewTextStyleKind::rvtsMergeTag);
  QTextCursor cursor = textCursor();
  QTextCharFormat base = cursor.charFormat();
  // The style's colours are the editor's mark of a tag, which it draws on screen only:
  // stored in the tag they would print. The tag keeps the colours of the text around it.
  QTextCharFormat style = FStyle.TextStyles[FCurrentTextStyle].Format;
  style.clearBackground();
  style.clearForeground();
  base.merge(style);
  cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                    MakeMergeTagFormat(StripMergeTagFormat(base), AText, ATag, AHint));
  setTextCursor(cursor);
  TypeOutsideTags();
}

int TSRichView::MergeTagUnder(const QPoint& APoint) const {
  // The caret lands on the nearer edge of an object: look at both sides of it.
  const int position = cursorForPosition(APoint).position();
  for (const int p : {position, position - 1}) {
    if (MergeTagAt(*document(), p).Position < 0) continue;
    QTextCursor at(document());
    at.setPosition(p);
    const QRect left = cursorRect(at);
    at.setPosition(p + 1);
    const QRect right = cursorRect(at);
    if (left.top() == right.top() && APoint.x() >= left.left() && APoint.x() <= right.left() &&
        APoint.y() >= left.top() && APoint.y() <= left.bottom())
      return p;
  }
  return -1;
}

void TSRichView::CheckMergeTagsSelection() {
  if (States.Contains(TSRichViewState::rvsSelectingMergeTags)) return;
  States.Include(TSRichViewState::rvsSelectingMergeTags);
  const bool blocked = blockSignals(true);
  // Tags are single object characters, so a selection edge never lies inside one; what
  // is left is the caret that a click put into a tag, which selects the tag.
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection() && FClickedTag >= 0 && MergeTagAt(*document(), FClickedTag).Position >= 0) {
    cursor.setPosition(FClickedTag);
    cursor.setPosition(FClickedTag + 1, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
  }
  FClickedTag = -1;
  blockSignals(blocked);
  States.Exclude(TSRichViewState::rvsSelectingMergeTags);
}

void TSRichView::mousePressEvent(QMouseEvent* AEvent) {
  FClickedTag = AEvent->button() == Qt::LeftButton && !(AEvent->modifiers() & Qt::ShiftModifier)
                    ? MergeTagUnder(AEvent->position().toPoint())
                    : -1;
  QTextEdit::mousePressEvent(AEvent);
}

void TSRichView::mouseReleaseEvent(QMouseEvent* AEvent) {
  QTextEdit::mouseReleaseEvent(AEvent);
  CheckMergeTagsSelection();
}

void TSRichView::SetShowGridLines(bool AShow) {
  if (FShowGridLines == AShow) return;
  FShowGridLines = AShow;
  viewport()->update();
}

namespace {
void CollectTables(QTextFrame* AFrame, QList<QTextTable*>& ATables) {
  for (QTextFrame* child : AFrame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) ATables << table;
    CollectTables(child, ATables);
  }
}
}  // namespace

QList<QPair<QList<qreal>, QList<qreal>>> TSRichView::GridLines() const {
  QList<QPair<QList<qreal>, QList<qreal>>> result;
  QList<QTextTable*> tables;
  CollectTables(document()->rootFrame(), tables);
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  for (QTextTable* table : tables) {
    const QRectF bounds = layout->frameBoundingRect(table);
    const qreal padding = table->format().cellPadding();
    // A cell's edge lies its padding before its first paragraph; a merged cell gives no
    // edge of the column or row it spans into.
    QList<qreal> xs{bounds.left()}, ys{bounds.top()};
    for (int column = 1; column < table->columns(); ++column) {
      qreal x = bounds.right();
      for (int row = 0; row < table->rows(); ++row) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.column() == column)
          x = std::min(x, layout->blockBoundingRect(cell.firstCursorPosition().block()).left() - padding);
      }
      xs << x;
    }
    for (int row = 1; row < table->rows(); ++row) {
      qreal y = bounds.bottom();
      for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.row() == row)
          y = std::min(y, layout->blockBoundingRect(cell.firstCursorPosition().block()).top() - padding);
      }
      ys << y;
    }
    xs << bounds.right();
    ys << bounds.bottom();
    result.append({xs, ys});
  }
  return result;
}

void TSRichView::paintEvent(QPaintEvent* AEvent) {
  QTextEdit::paintEvent(AEvent);
  if (!FShowGridLines) return;
  QPainter painter(viewport());
  painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
  painter.setPen(QPen(QColor(Qt::gray), 0, Qt::DotLine));
  for (const auto& [xs, ys] : GridLines()) {
    for (qreal x : xs) painter.drawLine(QPointF(x, ys.front()), QPointF(x, ys.back()));
    for (qreal y : ys) painter.drawLine(QPointF(xs.front(), y), QPointF(xs.back(), y));
  }
}

void TSRichView::SelectWordAt(int APosition) {
  QTextDocument* doc = document();
  auto isWordChar = [doc](int p) {
    const QChar c = doc->characterAt(p);
    return !c.isNull() && c != QChar::ParagraphSeparator && c != QChar::ObjectReplacementCharacter &&
           !RichViewWordDelimiters.contains(c);
  };
  int start = APosition, end = APosition;
  while (start > 0 && isWordChar(start - 1)) --start;
  while (isWordChar(end)) ++end;
  QTextCursor cursor = textCursor();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void TSRichView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) {
    QTextEdit::mouseDoubleClickEvent(AEvent);
    return;
  }
  FClickedTag = MergeTagUnder(AEvent->position().toPoint());
  if (FClickedTag < 0) SelectWordAt(cursorForPosition(AEvent->position().toPoint()).position());
  CheckMergeTagsSelection();
}

QMimeData* TSRichView::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  auto* data = new TSRichViewMimeData(cursor.selection());
  data->setText(VisiblePlainText(cursor));
  return data;
}

void TSRichView::insertFromMimeData(const QMimeData* ASource) {
  if (const auto* own = dynamic_cast<const TSRichViewMimeData*>(ASource)) {
    textCursor().insertFragment(own->Fragment);
    ensureCursorVisible();
    return;
  }
  QTextEdit::insertFromMimeData(ASource);
}

QString MergeTagVisibleText(const QString& ACaption) {
  if (ACaption.isEmpty()) return QStringLiteral("[]");
  return QStringLiteral("[&%1]").arg(ACaption);
}

void InsertMergeTagKind(TSRichView& AEditor, const QString& AKindName, const QString& ACaption) {
  AEditor.InsertMergeTag(MergeTagVisibleText(ACaption), AKindName);
}

TSRichViewRuler::TSRichViewRuler(Qt::Orientation AOrientation, QWidget* AParent)
    : QWidget(AParent), Orientation(AOrientation) {}

void TSRichViewRuler::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool horizontal = Orientation == Qt::Horizontal;
  painter.fillRect(rect(), ColorToQColor(PageEndColor));
  const int length = PageLength > 0 ? int(PageLength * Zoom) : (horizontal ? width() : height());
  const int start = MarginStartPosition();
  const int end = PageLength > 0 ? MarginEndPosition() : length - int(MarginEnd * Zoom);
  auto band = [&](int AFrom, int ATo) {
    return horizontal ? QRect(AFrom, 0, ATo - AFrom, height()) : QRect(0, AFrom, width(), ATo - AFrom);
  };
  painter.fillRect(band(0, length), ColorToQColor(MarginColor));
  painter.fillRect(band(start, end), ColorToQColor(RulerColor));
  if (!Flat) {
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(band(0, length).adjusted(0, 0, -1, -1));
  }
  if (MarginsDraggable) {
    // The handles: a grip across the ruler at each margin, beneath the scale, so that a
    // number at a margin stays whole.
    for (int at : {start, end}) painter.fillRect(band(at - GripSize / 2, at + GripSize - GripSize / 2), ColorToQColor(GripColor));
  }
  painter.setPen(palette().color(QPalette::WindowText));
  const int across = horizontal ? height() : width();
  for (const TSRulerMark& mark : Marks()) {
    if (!mark.Text.isEmpty()) {
      // Centred on its place, however wide.
      const QRect box = horizontal ? QRect(mark.Position - 50, 0, 100, across) : QRect(0, mark.Position - 50, across, 100);
      painter.drawText(box, Qt::AlignCenter, mark.Text);
    } else if (horizontal) {
      painter.drawLine(mark.Position, (across - mark.Size) / 2, mark.Position, (across + mark.Size) / 2);
    } else {
      painter.drawLine((across - mark.Size) / 2, mark.Position, (across + mark.Size) / 2, mark.Position);
    }
  }
}

std::vector<TSRichViewRuler::TSRulerMark> TSRichViewRuler::Marks() const {
  const bool horizontal = Orientation == Qt::Horizontal;
  const int length = PageLength > 0 ? int(PageLength * Zoom) : (horizontal ? width() : height());
  const int start = MarginStartPosition();
  // A quarter centimetre; ticks at quarters, longer ones at half and whole centimetres.
  const double step = logicalDpiX() / 2.54 / 4 * Zoom;
  if (step <= 0) return {};
  const int across = horizontal ? height() : width();
  const int quarters = int(std::ceil((length - start) / step));
  // Numbers only as densely as the widest one fits with room on both sides: every 1, 2, 5,
  // 10... centimetres; numbers are drawn across a vertical ruler, so there their height counts.
  const QFontMetrics metrics(font());
  const int widest = horizontal ? metrics.horizontalAdvance(QString::number(std::max(quarters / 4, 1))) : metrics.height();
  const int room = widest + 2 * RulerNumberGap;
  int every = 1;
  for (const int candidate : {1, 2, 5, 10, 20, 50, 100}) {
    every = candidate;
    if (4 * every * step >= room) break;
  }
  // Ticks no closer than 3 pixels: quarters, else halves, else whole centimetres only.
  const int tickEvery = step >= 3 ? 1 : 2 * step >= 3 ? 2 : 4;
  std::vector<TSRulerMark> marks;
  // How far a tick stays from a number's place: half the number, rounded up as it is drawn,
  // and the gap.
  const int clear = (widest + 1) / 2 + RulerNumberGap;
  for (int i = 1; i * step < length - start; ++i) {
    const int at = start + int(i * step);
    if (i % (4 * every) == 0) {
      marks.push_back({at, across / 2, QString::number(i / 4)});
      continue;
    }
    if (i % tickEvery != 0) continue;
    // No tick runs through a number on either side, nor touches one.
    const int before = i / (4 * every) * (4 * every), after = before + 4 * every;
    if ((before > 0 && at - (start + int(before * step)) < clear) ||
        (after * step < length - start && start + int(after * step) - at < clear))
      continue;
    const int size = i % 4 == 0 ? across / 2 : i % 2 == 0 ? across / 3 : across / 6;
    marks.push_back({at, size, QString()});
  }
  return marks;
}

int TSRichViewRuler::MarginStartPosition() const { return int(std::lround(MarginStart * Zoom)); }

int TSRichViewRuler::MarginEndPosition() const { return int(std::lround((PageLength - MarginEnd) * Zoom)); }

int TSRichViewRuler::MarginHandleAt(int APosition) const {
  if (!MarginsDraggable || PageLength <= 0) return 0;
  const int reach = std::max(GripSize, 3);
  const int toStart = std::abs(APosition - MarginStartPosition());
  const int toEnd = std::abs(APosition - MarginEndPosition());
  if (toStart > reach && toEnd > reach) return 0;
  return toStart <= toEnd ? 1 : 2;
}

void TSRichViewRuler::mousePressEvent(QMouseEvent* AEvent) {
  const int at = Along(AEvent->position().toPoint());
  FDraggedMargin = AEvent->button() == Qt::LeftButton ? MarginHandleAt(at) : 0;
  if (FDraggedMargin == 0) return QWidget::mousePressEvent(AEvent);
  Q_EMIT MarginSelected(at);
}

void TSRichViewRuler::mouseMoveEvent(QMouseEvent* AEvent) {
  if (FDraggedMargin == 0) return QWidget::mouseMoveEvent(AEvent);
  // A margin stays on the page and never passes the other one.
  const int at = std::clamp(Along(AEvent->position().toPoint()), 0, int(PageLength * Zoom));
  const int unscaled = int(std::lround(at / Zoom));
  if (FDraggedMargin == 1)
    MarginStart = std::min(unscaled, PageLength - MarginEnd);
  else
    MarginEnd = std::min(PageLength - unscaled, PageLength - MarginStart);
  update();
  Q_EMIT MarginMoved(FDraggedMargin == 1 ? MarginStartPosition() : MarginEndPosition());
}

void TSRichViewRuler::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (FDraggedMargin == 0) return QWidget::mouseReleaseEvent(AEvent);
  FDraggedMargin = 0;
  Q_EMIT MarginReleased();
}

void PrepareRuler(TSRichViewRuler& ARuler) {
  const int textHeight = QFontMetrics(ARuler.font()).height();
  if (ARuler.Orientation == Qt::Horizontal)
    ARuler.setFixedHeight(textHeight + 12);
  else
    ARuler.setFixedWidth(textHeight + 4);
  ARuler.Flat = true;
  ARuler.MarginColor = 0xD9C8C1;
  ARuler.GripColor = 0xF9D8C4;
  ARuler.GripSize = 4;
  ARuler.RulerColor = 0xFFFFFF;
  ARuler.PageEndColor = ARuler.MarginColor;
  ARuler.update();
}
