// The stored form of pattern documents. Records, in document order:
//   21 default font (family, point size)      20 root frame format
//   11 image (name, picture)                   12 list (list format), numbered in order
//   13 block (list number or -1, block format, block character format)
//   14 fragment (text, character format)
//   15 table (rows, columns, table format) ... 16 cell (row, column, row span, column span,
//      cell format) and its content ... 17 end of table
//   18 frame (frame format) and its content ... 19 end of frame
//   22 merge tags in their own colours (no fields): written by every pattern since fields
//      stopped storing the editor's mark; a pattern without it stored that mark as the
//      background and text colour of every field, which reading drops.
// A format is a count and that many properties (id, value type, value fields). Reading
// keeps to what a pattern can hold: no properties of internal bookkeeping, sizes within
// bounds, object characters only for images and merge tags.
#include "formats/patterndocument.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/mergetagitem.h"
#include "foundation/picture.h"
#include "foundation/tagfile.h"

namespace {

enum : int {
  RootFrameTag = 20,
  DefaultFontTag = 21,
  ImageTag = 11,
  ListTag = 12,
  BlockTag = 13,
  FragmentTag = 14,
  TableTag = 15,
  CellTag = 16,
  TableEndTag = 17,
  FrameTag = 18,
  FrameEndTag = 19,
  OwnFieldColoursTag = 22,
};

enum TSPropertyType : int {
  ptBool = 1,
  ptInt,
  ptDouble,
  ptString,
  ptStringList,
  ptColor,
  ptBrush,
  ptPen,
  ptLength,
  ptLengthList,
};

// Magnitudes beyond these are no layout a pattern needs, only work for the layout engine.
constexpr double MaxMagnitude = 1e6;
constexpr double MaxFontPointSize = 1000;
constexpr double MaxFontPixelSize = 10000;

// What a format of each kind never takes from a file: the document's own bookkeeping,
// and what the structure records already say.
bool IsBookkeeping(int AId) {
  return AId == QTextFormat::ObjectIndex || AId == QTextFormat::TableColumns ||
         AId == QTextFormat::TableCellRowSpan || AId == QTextFormat::TableCellColumnSpan;
}

// ---- writing

void AddLength(TSTagFile& AFile, const QTextLength& ALength) {
  AFile.AddInteger(qint32(ALength.type()));
  AFile.AddDouble(ALength.rawValue());
}

// The type under which a value is written; 0 for a value this form does not keep.
int PropertyType(const QVariant& AValue) {
  switch (AValue.metaType().id()) {
    case QMetaType::Bool: return ptBool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ptInt;
    case QMetaType::Double:
    case QMetaType::Float: return ptDouble;
    case QMetaType::QString: return ptString;
    case QMetaType::QStringList: return ptStringList;
    case QMetaType::QColor: return ptColor;
    case QMetaType::QBrush: {
      // Gradients and textures have no place in a pattern.
      const Qt::BrushStyle style = AValue.value<QBrush>().style();
      return style <= Qt::DiagCrossPattern ? ptBrush : 0;
    }
    case QMetaType::QPen: return ptPen;
    default: break;
  }
  if (AValue.metaType() == QMetaType::fromType<QTextLength>()) return ptLength;
  if (AValue.metaType() == QMetaType::fromType<QList<QTextLength>>()) return ptLengthList;
  return 0;
}

void AddFormat(TSTagFile& AFile, const QTextFormat& AFormat, bool AKeepObjectType) {
  std::vector<std::pair<int, QVariant>> kept;
  const QMap<int, QVariant> properties = AFormat.properties();
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    if (IsBookkeeping(it.key()) || (!AKeepObjectType && it.key() == QTextFormat::ObjectType)) continue;
    if (PropertyType(it.value()) != 0) kept.emplace_back(it.key(), it.value());
  }
  AFile.AddInteger(qint32(kept.size()));
  for (const auto& [id, value] : kept) {
    const int type = PropertyType(value);
    AFile.AddInteger(id);
    AFile.AddInteger(type);
    switch (type) {
      case ptBool: AFile.AddBoolean(value.toBool()); break;
      case ptInt: AFile.AddInteger(qint32(std::clamp<qint64>(value.toLongLong(), INT_MIN, INT_MAX))); break;
      case ptDouble: AFile.AddDouble(value.toDouble()); break;
      case ptString: AFile.AddString(value.toString()); break;
      case ptStringList: {
        const QStringList list = value.toStringList();
        AFile.AddInteger(qint32(list.size()));
        for (const QString& s : list) AFile.AddString(s);
        break;
      }
      case ptColor: AFile.AddInteger(qint32(value.value<QColor>().rgba())); break;
      case ptBrush: {
        const QBrush brush = value.value<QBrush>();
        AFile.AddInteger(qint32(brush.style()));
        AFile.AddInteger(qint32(brush.color().rgba()));
        break;
      }
      case ptPen: {
        const QPen pen = value.value<QPen>();
        AFile.AddInteger(qint32(pen.style()));
        AFile.AddDouble(pen.widthF());
        AFile.AddInteger(qint32(pen.color().rgba()));
        break;
      }
      case ptLength: AddLength(AFile, value.value<QTextLength>()); break;
      case ptLengthList: {
        const auto list = value.value<QList<QTextLength>>();
        AFile.AddInteger(qint32(list.size()));
        for (const QTextLength& length : list) AddLength(AFile, length);
        break;
      }
      default: break;
    }
  }
}

QImage ResourceImage(const QVariant& AResource) {
  if (AResource.metaType().id() == QMetaType::QImage) return AResource.value<QImage>();
  if (AResource.metaType().id() == QMetaType::QPixmap) return AResource.value<QPixmap>().toImage();
  if (AResource.metaType().id() == QMetaType::QByteArray) return QImage::fromData(AResource.toByteArray());
  return {};
}

class TSPatternWriter {
 public:
  explicit TSPatternWriter(const QTextDocument& ADocument) : FDocument(ADocument) {}

  QByteArray Write() {
    FFile.AppendFileTag(DefaultFontTag);
    FFile.AddString(FDocument.defaultFont().family());
    FFile.AddDouble(FDocument.defaultFont().pointSizeF());
    FFile.AppendFileTag(RootFrameTag);
    AddFormat(FFile, FDocument.rootFrame()->frameFormat(), false);
    FFile.AppendFileTag(OwnFieldColoursTag);
    WriteImagesAndLists();
    WriteFrameContent(FDocument.rootFrame()->begin());
    FFile.AppendFileTag(EndFileTag);
    return FFile.Image();
  }

 private:
  void WriteImagesAndLists() {
    QSet<QString> names;
    for (QTextBlock block = FDocument.begin(); block.isValid(); block = block.next()) {
      if (QTextList* list = block.textList(); list && !FLists.contains(list)) {
        FLists.insert(list, qint32(FLists.size()));
        FFile.AppendFileTag(ListTag);
        AddFormat(FFile, list->format(), false);
      }
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isImageFormat()) continue;
        const QString name = format.toImageFormat().name();
        if (names.contains(name)) continue;
        names.insert(name);
        const QImage image = ResourceImage(FDocument.resource(QTextDocument::ImageResource, QUrl(name)));
        if (image.isNull()) continue;
        TSPicture picture;
        picture.SetImage(image);
        FFile.AppendFileTag(ImageTag);
        FFile.AddString(name);
        FFile.AddPicture(picture);
      }
    }
  }

  void WriteFrameContent(QTextFrame::iterator AIterator) {
    for (; !AIterator.atEnd(); ++AIterator) {
      if (QTextFrame* frame = AIterator.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
          WriteTable(*table);
        else
          WriteFrame(*frame);
      } else {
        WriteBlock(AIterator.currentBlock());
      }
    }
  }

  void WriteFrame(QTextFrame& AFrame) {
    FFile.AppendFileTag(FrameTag);
    AddFormat(FFile, AFrame.frameFormat(), false);
    WriteFrameContent(AFrame.begin());
    FFile.AppendFileTag(FrameEndTag);
  }

  void WriteTable(QTextTable& ATable) {
    FFile.AppendFileTag(TableTag);
    FFile.AddInteger(ATable.rows());
    FFile.AddInteger(ATable.columns());
    AddFormat(FFile, ATable.format(), false);
    for (int row = 0; row < ATable.rows(); ++row)
      for (int column = 0; column < ATable.columns(); ++column) {
        const QTextTableCell cell = ATable.cellAt(row, column);
        // A spanning cell is written once, at its first row and column.
        if (cell.row() != row || cell.column() != column) continue;
        FFile.AppendFileTag(CellTag);
        FFile.AddInteger(row);
        FFile.AddInteger(column);
        FFile.AddInteger(cell.rowSpan());
        FFile.AddInteger(cell.columnSpan());
        AddFormat(FFile, cell.format(), false);
        WriteFrameContent(cell.begin());
      }
    FFile.AppendFileTag(TableEndTag);
  }

  void WriteBlock(const QTextBlock& ABlock) {
    FFile.AppendFileTag(BlockTag);
    FFile.AddInteger(ABlock.textList() ? FLists.value(ABlock.textList(), -1) : -1);
    AddFormat(FFile, ABlock.blockFormat(), false);
    AddFormat(FFile, ABlock.charFormat(), false);
    for (auto it = ABlock.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      FFile.AppendFileTag(FragmentTag);
      FFile.AddString(fragment.text());
      AddFormat(FFile, fragment.charFormat(), true);
    }
  }

  const QTextDocument& FDocument;
  TSTagFile701 FFile;
  QHash<const QTextList*, qint32> FLists;
};

// ---- reading

double SafeDouble(double AValue) {
  if (!std::isfinite(AValue)) return 0;
  return std::clamp(AValue, -MaxMagnitude, MaxMagnitude);
}

QTextLength NextLength(TSTagFile& AFile) {
  const qint32 type = AFile.NextInteger();
  const double value = SafeDouble(AFile.NextDouble());
  if (type < QTextLength::VariableLength || type > QTextLength::PercentageLength) return {};
  return QTextLength(QTextLength::Type(type), value);
}

// A count read from a file: never more than the fields left in the record.
qint32 NextCount(TSTagFile& AFile) {
  const qint32 count = AFile.NextInteger();
  if (count < 0 || count > AFile.FieldCount() - AFile.NextIndex()) throw TSReadError("damaged pattern document");
  return count;
}

// Reads a format's properties into AFormat. AObjectTypes are the object types a character
// may take (none for other formats).
void NextFormat(TSTagFile& AFile, QTextFormat& AFormat, bool ACharacter) {
  const qint32 count = NextCount(AFile);
  for (qint32 i = 0; i < count; ++i) {
    const qint32 id = AFile.NextInteger();
    const qint32 type = AFile.NextInteger();
    QVariant value;
    switch (type) {
      case ptBool: value = AFile.NextBoolean(); break;
      case ptInt: value = qint32(std::clamp<qint64>(AFile.NextInteger(), -MaxMagnitude, MaxMagnitude)); break;
      case ptDouble: value = SafeDouble(AFile.NextDouble()); break;
      case ptString: value = AFile.NextString(); break;
      case ptStringList: {
        QStringList list;
        const qint32 n = NextCount(AFile);
        for (qint32 k = 0; k < n; ++k) list << AFile.NextString();
        value = list;
        break;
      }
      case ptColor: value = QColor::fromRgba(QRgb(AFile.NextInteger())); break;
      case ptBrush: {
        const qint32 style = AFile.NextInteger();
        const QColor color = QColor::fromRgba(QRgb(AFile.NextInteger()));
        if (style < Qt::NoBrush || style > Qt::DiagCrossPattern) continue;
        value = QBrush(color, Qt::BrushStyle(style));
        break;
      }
      case ptPen: {
        const qint32 style = AFile.NextInteger();
        const double width = std::clamp(SafeDouble(AFile.NextDouble()), 0.0, 1000.0);
        const QColor color = QColor::fromRgba(QRgb(AFile.NextInteger()));
        if (style < Qt::NoPen || style > Qt::DashDotDotLine) continue;
        value = QPen(QBrush(color), width, Qt::PenStyle(style));
        break;
      }
      case ptLength: value = QVariant::fromValue(NextLength(AFile)); break;
      case ptLengthList: {
        QList<QTextLength> list;
        const qint32 n = NextCount(AFile);
        for (qint32 k = 0; k < n; ++k) list << NextLength(AFile);
        value = QVariant::fromValue(list);
        break;
      }
      // Without its type the rest of the record cannot be told apart.
      default: throw TSReadError("damaged pattern document");
    }
    if (id < 0 || IsBookkeeping(id)) continue;
    if (id == QTextFormat::ObjectType) {
      const int objectType = value.toInt();
      if (!ACharacter || (objectType != QTextFormat::NoObject && objectType != QTextFormat::ImageObject &&
                          objectType != MergeTagObjectType))
        continue;
    }
    if (id == QTextFormat::FontPointSize) value = std::clamp(value.toDouble(), 1.0, MaxFontPointSize);
    if (id == QTextFormat::FontPixelSize) value = int(std::clamp(value.toDouble(), 1.0, MaxFontPixelSize));
    AFormat.setProperty(id, value);
  }
}

template <class F>
F NextFormatOf(TSTagFile& AFile, bool ACharacter = false) {
  F format;
  NextFormat(AFile, format, ACharacter);
  return format;
}

// Text of a fragment without the characters that would make blocks or frames.
QString FragmentText(QString AText) {
  AText.removeIf([](QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1) ||
           c == QChar(0xFDEF);
  });
  return AText;
}

class TSPatternReader {
 public:
  TSPatternReader(TSTagFile& AFile, QTextDocument& ADocument) : FFile(AFile), FDocument(ADocument), FCursor(&ADocument) {}

  void Read() {
    while (!FFile.IsEOF()) {
      const int tag = FFile.NextFileTag();
      if (tag == EndFileTag) break;
      ReadRecord(tag);
      FFile.Next();
    }
  }

 private:
  struct TSLevel {
    QTextTable* Table = nullptr;  // nullptr: a frame
    QTextFrame* Frame = nullptr;
    bool InCell = false;
  };

  void ReadRecord(int ATag) {
    const bool cellStart = FCellStart;
    FCellStart = false;
    if (ATag == BlockTag) FCellStart = cellStart;
    switch (ATag) {
      case DefaultFontTag: {
        QFont font;
        font.setFamily(FFile.NextString());
        font.setPointSizeF(std::clamp(SafeDouble(FFile.NextDouble()), 1.0, MaxFontPointSize));
        FDocument.setDefaultFont(font);
        break;
      }
      case RootFrameTag: FDocument.rootFrame()->setFrameFormat(NextFormatOf<QTextFrameFormat>(FFile)); break;
      case ImageTag: {
        const QString name = FFile.NextString();
        TSPicture picture;
        FFile.NextPicture(&picture);
        FDocument.addResource(QTextDocument::ImageResource, QUrl(name), picture.Image());
        FImageNames.insert(name);
        break;
      }
      case ListTag: FLists.push_back({NextFormatOf<QTextListFormat>(FFile), nullptr}); break;
      case OwnFieldColoursTag: FOwnFieldColours = true; break;
      case BlockTag: ReadBlock(); break;
      case FragmentTag: {
        CheckContent();
        const QString text = FragmentText(FFile.NextString());
        auto format = NextFormatOf<QTextCharFormat>(FFile, true);
        // The layout would load an image it does not hold from the file its name gives.
        if (format.isImageFormat() && !FImageNames.contains(format.toImageFormat().name())) break;
        // The editor's mark that an older pattern stored with a field: it prints like its text.
        if (!FOwnFieldColours && IsMergeTagFormat(format) && format.hasProperty(QTextFormat::BackgroundBrush)) {
          format.clearBackground();
          format.clearForeground();
        }
        FFirstBlockPending = false;
        FCursor.insertText(text, format);
        break;
      }
      case TableTag: {
        CheckContent();
        if (FLevels.size() >= MaxPatternNesting) throw TSReadError("pattern document nested too deeply");
        const qint32 rows = FFile.NextInteger();
        const qint32 columns = FFile.NextInteger();
        if (rows < 1 || columns < 1 || qint64(rows) * columns > MaxPatternTableCells)
          throw TSReadError("pattern table too large");
        const auto format = NextFormatOf<QTextTableFormat>(FFile);
        FLevels.push_back({FCursor.insertTable(rows, columns, format), nullptr, false});
        break;
      }
      case CellTag: ReadCell(); break;
      case TableEndTag:
      case FrameEndTag: {
        if (FLevels.empty() || (ATag == TableEndTag) != (FLevels.back().Table != nullptr))
          throw TSReadError("damaged pattern document");
        const TSLevel level = FLevels.back();
        FLevels.pop_back();
        QTextFrame* frame = level.Table ? level.Table : level.Frame;
        // The block that follows every frame is the next block to fill.
        FCursor = frame->lastCursorPosition();
        FCursor.movePosition(QTextCursor::NextBlock);
        FFirstBlockPending = true;
        break;
      }
      case FrameTag: {
        CheckContent();
        if (FLevels.size() >= MaxPatternNesting) throw TSReadError("pattern document nested too deeply");
        const auto format = NextFormatOf<QTextFrameFormat>(FFile);
        FLevels.push_back({nullptr, FCursor.insertFrame(format), false});
        FFirstBlockPending = true;
        break;
      }
      default: break;  // a record of a later version
    }
  }

  // Content goes into a cell of a table, never between its cells.
  void CheckContent() const {
    if (!FLevels.empty() && FLevels.back().Table && !FLevels.back().InCell)
      throw TSReadError("damaged pattern document");
  }

  void ReadBlock() {
    CheckContent();
    const qint32 listIndex = FFile.NextInteger();
    const auto blockFormat = NextFormatOf<QTextBlockFormat>(FFile);
    const auto charFormat = NextFormatOf<QTextCharFormat>(FFile);
    if (FFirstBlockPending) {
      FCursor.setBlockFormat(blockFormat);
      // The first block of a cell takes its character format from the cell's own marker,
      // which holds the cell's format and spans: setting it would undo them.
      if (!FCellStart) FCursor.setBlockCharFormat(charFormat);
      FFirstBlockPending = false;
    } else {
      FCursor.insertBlock(blockFormat, charFormat);
    }
    FCellStart = false;
    if (listIndex < 0 || listIndex >= qint32(FLists.size())) return;
    auto& [format, list] = FLists[std::size_t(listIndex)];
    if (list)
      list->add(FCursor.block());
    else
      list = FCursor.createList(format);
  }

  void ReadCell() {
    if (FLevels.empty() || !FLevels.back().Table) throw TSReadError("damaged pattern document");
    QTextTable& table = *FLevels.back().Table;
    const qint32 row = FFile.NextInteger();
    const qint32 column = FFile.NextInteger();
    const qint32 rowSpan = FFile.NextInteger();
    const qint32 columnSpan = FFile.NextInteger();
    const auto format = NextFormatOf<QTextTableCellFormat>(FFile);
    if (row < 0 || row >= table.rows() || column < 0 || column >= table.columns() || rowSpan < 1 || columnSpan < 1 ||
        rowSpan > table.rows() - row || columnSpan > table.columns() - column)
      throw TSReadError("damaged pattern document");
    QTextTableCell cell = table.cellAt(row, column);
    if (cell.row() != row || cell.column() != column) throw TSReadError("damaged pattern document");
    cell.setFormat(format);
    if (rowSpan > 1 || columnSpan > 1) table.mergeCells(row, column, rowSpan, columnSpan);
    FCursor = table.cellAt(row, column).firstCursorPosition();
    FLevels.back().InCell = true;
    FFirstBlockPending = true;
    FCellStart = true;
  }

  TSTagFile& FFile;
  QTextDocument& FDocument;
  QTextCursor FCursor;
  bool FFirstBlockPending = true;
  bool FCellStart = false;
  bool FOwnFieldColours = false;
  std::vector<TSLevel> FLevels;
  std::vector<std::pair<QTextListFormat, QPointer<QTextList>>> FLists;
  QSet<QString> FImageNames;
};

}  // namespace

TSPatternDocument::TSPatternDocument(QObject* AParent) : QTextDocument(AParent) { RegisterMergeTagHandler(*this); }

QVariant TSPatternDocument::loadResource(int, const QUrl&) { return {}; }

QByteArray WritePatternDocument(const QTextDocument& ADocument) { return TSPatternWriter(ADocument).Write(); }

bool ReadPatternDocument(QByteArrayView AImage, QTextDocument& ADocument) {
  ADocument.clear();
  RegisterMergeTagHandler(ADocument);
  if (AImage.isEmpty()) return true;
  try {
    auto file = TSTagFile::CreateTagFileFromStream(AImage, false);
    if (!file || file->TagFileClass() != TSTagFileClass::tfc701) return false;
    // One edit: the document is laid out once, complete, instead of again after every
    // cell, merge and block laid down (a large table would cost a layout a cell).
    QTextCursor edit(&ADocument);
    edit.beginEditBlock();
    const auto endEdit = qScopeGuard([&edit] { edit.endEditBlock(); });
    TSPatternReader(*file, ADocument).Read();
    return true;
  } catch (const TSReadError&) {
  } catch (const TSTagFileAbort&) {
  }
  ADocument.clear();
  return false;
}
