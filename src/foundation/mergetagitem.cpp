// Merge-tag objects in rich-text documents.
#include "foundation/mergetagitem.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGui/private/qtextdocumentlayout_p.h>

#include <algorithm>

#include "foundation/textmeasure.h"

bool IsMergeTagFormat(const QTextFormat& AFormat) { return AFormat.objectType() == MergeTagObjectType; }

QTextCharFormat MakeMergeTagFormat(const QTextCharFormat& ABase, const QString& AText, const QString& ATag,
                                   const QString& AHint) {
  QTextCharFormat format = ABase;
  format.setObjectType(MergeTagObjectType);
  format.setProperty(MergeTagTagProperty, ATag);
  format.setProperty(MergeTagTextProperty, AText);
  if (AHint.isEmpty())
    format.clearProperty(MergeTagHintProperty);
  else
    format.setProperty(MergeTagHintProperty, AHint);
  format.setToolTip(AHint);
  format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
  return format;
}

QTextCharFormat StripMergeTagFormat(const QTextCharFormat& ABase) {
  QTextCharFormat format = ABase;
  format.clearProperty(QTextFormat::ObjectType);
  format.clearProperty(MergeTagTagProperty);
  format.clearProperty(MergeTagTextProperty);
  format.clearProperty(MergeTagHintProperty);
  format.clearProperty(QTextFormat::TextToolTip);
  format.clearProperty(QTextFormat::TextVerticalAlignment);
  return format;
}

namespace {
TSMergeTagItem ItemOf(const QTextFragment& AFragment, int AOffset) {
  const QTextCharFormat format = AFragment.charFormat();
  return {AFragment.position() + AOffset, format.stringProperty(MergeTagTagProperty),
          format.stringProperty(MergeTagTextProperty), format.stringProperty(MergeTagHintProperty)};
}
}  // namespace

QList<TSMergeTagItem> MergeTagItems(const QTextDocument& ADocument) {
  QList<TSMergeTagItem> items;
  // The blocks of table cells are part of the document's block sequence.
  for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!IsMergeTagFormat(fragment.charFormat())) continue;
      // Equal neighbouring tags share one fragment: one item per object character.
      const QString text = fragment.text();
      for (int i = 0; i < text.size(); ++i)
        if (text[i] == QChar::ObjectReplacementCharacter) items << ItemOf(fragment, i);
    }
  return items;
}

TSMergeTagItem MergeTagAt(const QTextDocument& ADocument, int APosition) {
  if (APosition < 0 || ADocument.characterAt(APosition) != QChar::ObjectReplacementCharacter) return {};
  QTextCursor cursor(const_cast<QTextDocument*>(&ADocument));
  cursor.setPosition(APosition + 1);
  const QTextCharFormat format = cursor.charFormat();
  if (!IsMergeTagFormat(format)) return {};
  return {APosition, format.stringProperty(MergeTagTagProperty), format.stringProperty(MergeTagTextProperty),
          format.stringProperty(MergeTagHintProperty)};
}

bool SetMergeTagText(QTextDocument& ADocument, int APosition, const QString& AText) {
  const TSMergeTagItem item = MergeTagAt(ADocument, APosition);
  if (item.Position < 0) return false;
  QTextCursor cursor(&ADocument);
  cursor.setPosition(APosition);
  cursor.setPosition(APosition + 1, QTextCursor::KeepAnchor);
  QTextCharFormat format = cursor.charFormat();
  format.setProperty(MergeTagTextProperty, AText);
  cursor.setCharFormat(format);
  return true;
}

namespace {
// A merge tag measures in its own font on the device its document is laid out for.
QFontMetricsF MergeTagMetrics(QTextDocument& ADocument, const QTextFormat& AFormat) {
  return QFontMetricsF(WithoutLigatures(AFormat.toCharFormat().font()), ADocument.documentLayout()->paintDevice());
}

// The platform's layout stands an object on the baseline with nothing below it, so that a
// line made of a merge tag alone would end on the baseline and cut the descenders of its
// text. Here a merge tag takes its text's ascent above the baseline and descent below it:
// a line holding one is as tall as a line of the same text.
class TSMergeTagDocumentLayout : public QTextDocumentLayout {
 public:
  using QTextDocumentLayout::QTextDocumentLayout;

 protected:
  void resizeInlineObject(QTextInlineObject AItem, int APosInDocument, const QTextFormat& AFormat) override {
    QTextDocumentLayout::resizeInlineObject(AItem, APosInDocument, AFormat);
    if (!IsMergeTagFormat(AFormat)) return;
    const QFontMetricsF metrics = MergeTagMetrics(*document(), AFormat);
    AItem.setAscent(metrics.ascent());
    AItem.setDescent(metrics.descent());
  }
};

TSMergeTagObject* MergeTagHandler(QTextDocument& ADocument) {
  return dynamic_cast<TSMergeTagObject*>(ADocument.documentLayout()->handlerForObject(MergeTagObjectType));
}
}  // namespace

void RegisterMergeTagHandler(QTextDocument& ADocument) {
  QAbstractTextDocumentLayout* previous = ADocument.documentLayout();
  if (dynamic_cast<TSMergeTagDocumentLayout*>(previous)) return;
  auto* layout = new TSMergeTagDocumentLayout(&ADocument);
  layout->setPaintDevice(previous->paintDevice());
  layout->registerHandler(MergeTagObjectType, new TSMergeTagObject(layout));
  ADocument.setDocumentLayout(layout);
}

void SetMergeTagMark(QTextDocument& ADocument, const QColor& ABackground, const QColor& AText) {
  RegisterMergeTagHandler(ADocument);
  TSMergeTagObject* handler = MergeTagHandler(ADocument);
  handler->MarkBackground = ABackground;
  handler->MarkText = AText;
}

QSizeF TSMergeTagObject::intrinsicSize(QTextDocument* ADocument, int, const QTextFormat& AFormat) {
  const QFontMetricsF metrics = MergeTagMetrics(*ADocument, AFormat);
  return {metrics.horizontalAdvance(AFormat.stringProperty(MergeTagTextProperty)), metrics.ascent() + metrics.descent()};
}

void TSMergeTagObject::drawObject(QPainter* APainter, const QRectF& ARect, QTextDocument* ADocument, int,
                                  const QTextFormat& AFormat) {
  const QTextCharFormat format = AFormat.toCharFormat();
  APainter->save();
  // A document laid out without a device of its own measures on the screen's terms.
  const QPaintDevice* device = ADocument->documentLayout()->paintDevice();
  QFont font = WithoutLigatures(device ? QFont(format.font(), device) : format.font());
  // The painter may work at another resolution than the layout's device (a preview draws
  // the printer's pixels onto the screen's, scaled): the font keeps the size in pixels it
  // was measured with, as the document's own text does.
  if (const QPaintDevice* target = APainter->device();
      device && target && font.pointSizeF() > 0 && target->logicalDpiY() != device->logicalDpiY())
    font.setPointSizeF(font.pointSizeF() * device->logicalDpiY() / target->logicalDpiY());
  // An underline of its own colour is drawn apart: the font's would take the text's colour.
  const bool colouredUnderline = font.underline() && format.underlineColor().isValid();
  if (colouredUnderline) font.setUnderline(false);
  APainter->setFont(font);
  if (MarkBackground.isValid()) APainter->fillRect(ARect, MarkBackground);
  if (MarkText.isValid())
    APainter->setPen(MarkText);
  else if (format.foreground().style() != Qt::NoBrush)
    APainter->setPen(format.foreground().color());
  const QFontMetricsF metrics(APainter->font());
  // The object's rectangle spans the text's ascent above the line's baseline.
  const QPointF origin(ARect.left(), ARect.top() + MergeTagMetrics(*ADocument, AFormat).ascent());
  APainter->drawText(origin, format.stringProperty(MergeTagTextProperty));
  if (colouredUnderline) {
    const qreal y = origin.y() + metrics.underlinePos();
    APainter->setPen(QPen(format.underlineColor(), std::max<qreal>(1.0, metrics.lineWidth())));
    APainter->drawLine(QPointF(ARect.left(), y), QPointF(ARect.right(), y));
  }
  APainter->restore();
}
