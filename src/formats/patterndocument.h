// The stored form of paper-pattern documents: a tag-file image of our own that keeps
// every block, fragment, list, table, frame and embedded image of a rich-text document
// with their formats, merge tags included (HTML would drop them); and TSPatternDocument,
// a document that never loads anything from outside itself.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QTextDocument>

// Holds only what it was given: images come from the document's own resources, never
// from files or links named in it.
class TSPatternDocument : public QTextDocument {
 public:
  // Ready for merge tags.
  explicit TSPatternDocument(QObject* AParent = nullptr);

 protected:
  QVariant loadResource(int AType, const QUrl& AName) override;
};

// The image of a document. Images it shows are embedded as PNG.
QByteArray WritePatternDocument(const QTextDocument& ADocument);
// Replaces the document's content by the image's. Damaged bytes, a picture that is not
// allowed or too large, or a structure beyond the limits leave the document empty and
// answer false. An empty image is an empty document.
bool ReadPatternDocument(QByteArrayView AImage, QTextDocument& ADocument);

// Limits of what an image may ask a reader to build. Laying out nested tables costs
// about twice as much per level: a few levels serve any header, and deeper ones only
// stall the program.
inline constexpr int MaxPatternTableCells = 1000;
inline constexpr int MaxPatternNesting = 4;
