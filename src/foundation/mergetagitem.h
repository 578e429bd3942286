// How a merge tag sits in a rich-text document: one object character, which a selection
// can never cut, whose format carries the tag string (the name of its kind), its visible
// text and its hint (the source of a script tag); and the handler that lays it out and
// draws it on any device, screen or page.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextObjectInterface>

class QTextDocument;

inline constexpr int MergeTagObjectType = QTextFormat::UserObject + 1;
inline constexpr int MergeTagTagProperty = QTextFormat::UserProperty + 1;
inline constexpr int MergeTagTextProperty = QTextFormat::UserProperty + 2;
inline constexpr int MergeTagHintProperty = QTextFormat::UserProperty + 3;

bool IsMergeTagFormat(const QTextFormat& AFormat);
// The format of a merge tag drawn in ABase's font and colours.
QTextCharFormat MakeMergeTagFormat(const QTextCharFormat& ABase, const QString& AText, const QString& ATag,
                                   const QString& AHint = {});
// ABase without anything that makes it a merge tag.
QTextCharFormat StripMergeTagFormat(const QTextCharFormat& ABase);

// One merge tag of a document: its position (of the object character), tag string,
// visible text and hint.
struct TSMergeTagItem {
  int Position = -1;
  QString Tag;
  QString Text;
  QString Hint;
};

// Every merge tag of the document in document order, table cells included.
QList<TSMergeTagItem> MergeTagItems(const QTextDocument& ADocument);
// The merge tag at APosition, or an item with Position -1.
TSMergeTagItem MergeTagAt(const QTextDocument& ADocument, int APosition);
// Replaces the visible text of the merge tag at APosition; false when there is none.
bool SetMergeTagText(QTextDocument& ADocument, int APosition, const QString& AText);
// Lets the document lay out and draw its merge tags; every document that holds merge tags
// needs it before it is laid out.
void RegisterMergeTagHandler(QTextDocument& ADocument);
// Shows the document's merge tags in AText on ABackground, as an editor marks them on
// screen; invalid colours show them as their formats say. The mark is no part of the
// document: what is stored or printed shows a tag like the text around it.
void SetMergeTagMark(QTextDocument& ADocument, const QColor& ABackground, const QColor& AText);

class TSMergeTagObject : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  using QObject::QObject;
  QSizeF intrinsicSize(QTextDocument* ADocument, int APosInDocument, const QTextFormat& AFormat) override;
  void drawObject(QPainter* APainter, const QRectF& ARect, QTextDocument* ADocument, int APosInDocument,
                  const QTextFormat& AFormat) override;

  // The editor's mark; invalid when there is none.
  QColor MarkBackground;
  QColor MarkText;
};
