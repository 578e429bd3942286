// TSRichView, the rich-text editor of paper patterns, the print preview and the
// expression editor, with merge tags ([&Data], [&Titolo]…) that stand for values filled
// in when a page is printed; TSRichViewStyle, its list of text styles; TSRichViewRuler
// and PrepareRuler, the ruler with the program's look.
#pragma once

#include <array>
#include <vector>

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

#include "foundation/enumeration.h"
#include "foundation/types.h"

TS_ENUM(TSRichViewTextStyleKind, rvtskDefault = 0, rvtsMergeTag = 1)
TS_ENUM(TSRichViewState, rvsSelectingMergeTags, rvsUpdating)
using TSRichViewStates = TSSet<TSRichViewState>;

// A text style: its character format, and whether merge-tag protection is set.
struct TSRichViewTextStyle {
  QTextCharFormat Format;
  bool MergeTagProtect = false;
  // Equal on every font and colour property and on the protection.
  bool IsEqual(const TSRichViewTextStyle& AOther) const;
};

// The style sheet: style 0 plain text, style 1 the merge-tag look; protected copies of
// other styles are added as merge tags need them.
class TSRichViewStyle {
 public:
  TSRichViewStyle();
  QList<TSRichViewTextStyle> TextStyles;
};

// The characters that end a word for the double click.
extern const QString RichViewWordDelimiters;

class TSRichView : public QTextEdit {
  Q_OBJECT

 public:
  explicit TSRichView(QWidget* AParent = nullptr);

  TSRichViewStates States;
  TSRichViewStyle& Style() { return FStyle; }
  int CurrentTextStyle() const { return FCurrentTextStyle; }
  // Edits ADocument (the view takes it over) with merge tags kept whole, as its own.
  void SetDocument(QTextDocument* ADocument);

  // Makes style 0 or a protected copy of the current style current; answers the style
  // current before.
  int SetTextStyle(TSRichViewTextStyleKind AKind);
  // Draws the merge tags in the merge-tag style's colours (the editor's mark, on screen
  // only) or as their formats say.
  void SetMarkMergeTags(bool AMark);
  // Inserts a merge tag showing AText and carrying ATag at the caret, in the text's colours.
  void InsertMergeTag(const QString& AText, const QString& ATag, const QString& AHint = {});
  // Moves a selection edge that lies in a merge tag to the tag's outer edge; a caret that
  // a click put into a tag selects the tag.
  void CheckMergeTagsSelection();
  // Selects the words between the delimiters around APosition.
  void SelectWordAt(int APosition);
  // Dotted lines along the rows and columns of every table, which show cells without
  // borders while editing; they never print.
  bool ShowGridLines() const { return FShowGridLines; }
  void SetShowGridLines(bool AShow);
  // The lines' positions in document coordinates: x of each column edge, y of each row edge,
  // table by table.
  QList<QPair<QList<qreal>, QList<qreal>>> GridLines() const;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* ASource) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  void KeepTextOutOfTags(int APosition, int ACharsRemoved, int ACharsAdded);
  void TypeOutsideTags();
  QTextCharFormat PlainTextFormat(const QTextCharFormat& AFormat) const;
  int MergeTagUnder(const QPoint& APoint) const;

  TSRichViewStyle FStyle;
  int FCurrentTextStyle = 0;
  int FClickedTag = -1;
  bool FFixingFormat = false;
  bool FShowGridLines = false;
  bool FMarkMergeTags = false;
};

// The visible form of a merge-tag kind: "[&" + caption + "]", "[]" for a kind without a
// caption (the script tag).
QString MergeTagVisibleText(const QString& ACaption);
// Inserts the merge tag of a kind, given by its value name (the tag string) and caption.
void InsertMergeTagKind(TSRichView& AEditor, const QString& AKindName, const QString& ACaption);

// The ruler of the editor and the print preview: a band with the page margins shaded.
class TSRichViewRuler : public QWidget {
  Q_OBJECT

 public:
  explicit TSRichViewRuler(Qt::Orientation AOrientation = Qt::Horizontal, QWidget* AParent = nullptr);
  Qt::Orientation Orientation;
  bool Flat = false;
  TColor MarginColor = 0xD9C8C1;
  TColor GripColor = 0xF9D8C4;
  int GripSize = 4;
  TColor RulerColor = 0xFFFFFF;
  TColor PageEndColor = 0xD9C8C1;
  // The page's extent and its margins along the ruler, in pixels.
  int PageLength = 0;
  int MarginStart = 0;
  int MarginEnd = 0;
  // The hints of the handles (indents, margins, tabs, table columns), filled by SetRulerTexts.
  std::array<QString, 22> Texts;
  // The scale the page is drawn at (a preview's zoom); the lengths above stay unscaled.
  double Zoom = 1;
  // Whether the margin handles can be dragged.
  bool MarginsDraggable = false;

  // A tick or a number of the scale, from the start margin on: its place along the ruler
  // (drawn pixels), its length across the ruler and, for a number, its text.
  struct TSRulerMark {
    int Position = 0;
    int Size = 0;
    QString Text;
  };
  std::vector<TSRulerMark> Marks() const;
  // The least room between a number and the next number or tick, in pixels.
  static constexpr int RulerNumberGap = 3;
  // The margin handle at a position along the ruler (drawn pixels): 0 none, 1 the start
  // margin, 2 the end margin.
  int MarginHandleAt(int APosition) const;
  // Where a margin handle is drawn, in pixels along the ruler.
  int MarginStartPosition() const;
  int MarginEndPosition() const;

 Q_SIGNALS:
  // A margin handle was taken, moved or let go; positions along the ruler in drawn pixels.
  void MarginSelected(int APosition);
  void MarginMoved(int APosition);
  void MarginReleased();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;

 private:
  int Along(const QPoint& APoint) const { return Orientation == Qt::Horizontal ? APoint.x() : APoint.y(); }
  // The handle being dragged: 0 none, 1 start, 2 end.
  int FDraggedMargin = 0;
};

// Gives a ruler the program's look and its height (horizontal) or width (vertical).
void PrepareRuler(TSRichViewRuler& ARuler);
