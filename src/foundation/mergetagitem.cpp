// Merge-tag objects in rich-text documents.
#include "foundation/mergetagitem.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

void RegisterMergeTagHandler(QTextDocument& ADocument) {
  QAbstractTextDocumentLayout* layout = ADocument.documentLayout();
  if (layout->handlerForObject(MergeTagObjectType)) return;
  layout->registerHandler(MergeTagObjectType, new TSMergeTagObject(&ADocument));
}

QSizeF TSMergeTagObject::intrinsicSize(QTextDocument* ADocument, int, const QTextFormat& AFormat) {
  const QTextCharFormat format = AFormat.toCharFormat();
  const QFontMetricsF metrics(WithoutLigatures(format.font()), ADocument->documentLayout()->paintDevice());
  // As tall as the text's ascent: the layout stands an object on the baseline, so that the
  // field's text, drawn from there, keeps the baseline and line height of the text around it.
  return {metrics.horizontalAdvance(format.stringProperty(MergeTagTextProperty)), metrics.ascent()};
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
  if (format.foreground().style() != Qt::NoBrush) APainter->setPen(format.foreground().color());
  const QFontMetricsF metrics(APainter->font());
  // The object's rectangle ends on the line's baseline.
  const QPointF origin(ARect.left(), ARect.bottom());
  APainter->drawText(origin, format.stringProperty(MergeTagTextProperty));
  if (colouredUnderline) {
    const qreal y = origin.y() + metrics.underlinePos();
    APainter->setPen(QPen(format.underlineColor(), std::max<qreal>(1.0, metrics.lineWidth())));
    APainter->drawLine(QPointF(ARect.left(), y), QPointF(ARect.right(), y));
  }
  APainter->restore();
}
