// The dialogs of the rich-text actions (find and replace, character case, paragraph, bullets
// and numbering, table and object properties, symbol, the colour drop-down) and the edits
// they make, which work on any QTextEdit and which tests call without a dialog.
#pragma once

#include <QColor>
#include <QDialog>
#include <QMenu>
#include <QTextListFormat>

#include <functional>

#include "foundation/enumeration.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTextCursor;
class QTextEdit;
class QTextTable;
class TSColorPicker;

// --- Find and replace ---------------------------------------------------------------------

struct TSRichViewFindOptions {
  QString Text;
  bool MatchCase = false;
  bool WholeWord = false;
  bool Backward = false;
};

// Selects the next match after (or before) the selection, going round the document once;
// false, with the selection unchanged, when the text is nowhere.
bool RichViewFind(QTextEdit& AView, const TSRichViewFindOptions& AOptions);
// AAll: every match is replaced in one undo step, the count answered. Otherwise a selection
// that is a match is replaced and the next match selected: 1 when one was replaced.
int RichViewReplace(QTextEdit& AView, const TSRichViewFindOptions& AOptions, const QString& AReplacement, bool AAll);

// Find ("Trova") or find and replace ("Sostituisci"): acts on its view while it stays open.
class TfrmRichViewFind : public QDialog {
  Q_OBJECT

 public:
  TfrmRichViewFind(QTextEdit& AView, bool AReplace, const TSRichViewFindOptions& AStart, QWidget* AParent = nullptr);

  TSRichViewFindOptions Options() const;
  QLineEdit* edFind = nullptr;
  QLineEdit* edReplace = nullptr;
  QCheckBox* cbMatchCase = nullptr;
  QCheckBox* cbWholeWord = nullptr;
  QCheckBox* cbBackward = nullptr;
  QPushButton* pbFindNext = nullptr;
  QPushButton* pbReplace = nullptr;
  QPushButton* pbReplaceAll = nullptr;
  // What the last command found or replaced, or that nothing matched.
  QLabel* lblStatus = nullptr;

 private:
  void FindNext();
  void Replace(bool AAll);

  QTextEdit& FView;
};

// --- Character case -----------------------------------------------------------------------

TS_ENUM(TSCharacterCase, ccLower, ccUpper, ccSentence, ccTitle, ccToggle)

// The selection's letters in the case asked, each character keeping its format; merge tags
// and other objects stay as they are. Nothing without a selection.
void ChangeCharacterCase(QTextEdit& AView, TSCharacterCase ACase);
// The text in the case asked (ASentenceStart: the text begins a sentence).
QString TextInCase(const QString& AText, TSCharacterCase ACase, bool ASentenceStart = true);

class TfrmRichViewCase : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRichViewCase(TSCharacterCase ACase, QWidget* AParent = nullptr);
  TSCharacterCase Case() const;
  QList<QRadioButton*> rbCases;
};

// --- Paragraph ----------------------------------------------------------------------------

// Indents and spacing in points; line spacing in per cent of single spacing.
struct TSParagraphSettings {
  Qt::Alignment Alignment = Qt::AlignLeft;
  double LeftIndent = 0;
  double RightIndent = 0;
  double FirstLineIndent = 0;
  double SpaceBefore = 0;
  double SpaceAfter = 0;
  int LineSpacing = 100;
};
TSParagraphSettings ParagraphSettingsAt(const QTextCursor& ACursor);
// Every paragraph the cursor's selection touches takes the settings, in one undo step.
void ApplyParagraphSettings(QTextCursor ACursor, const TSParagraphSettings& ASettings);

class TfrmRichViewParagraph : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRichViewParagraph(const TSParagraphSettings& ASettings, QWidget* AParent = nullptr);
  TSParagraphSettings Settings() const;
  QComboBox* cbAlignment = nullptr;
  QDoubleSpinBox* seLeftIndent = nullptr;
  QDoubleSpinBox* seRightIndent = nullptr;
  QDoubleSpinBox* seFirstLineIndent = nullptr;
  QDoubleSpinBox* seSpaceBefore = nullptr;
  QDoubleSpinBox* seSpaceAfter = nullptr;
  QComboBox* cbLineSpacing = nullptr;
};

// --- Bullets and numbering ----------------------------------------------------------------

// ListStyleUndefined: no list. Indent: the list's level, from 1.
struct TSListSettings {
  QTextListFormat::Style Style = QTextListFormat::ListStyleUndefined;
  int Indent = 1;
  QString Prefix;
  QString Suffix = QStringLiteral(".");
};
TSListSettings ListSettingsAt(const QTextCursor& ACursor);
// The paragraphs of the cursor's selection join one list of the settings, or leave their list.
void ApplyListSettings(QTextCursor ACursor, const TSListSettings& ASettings);

class TfrmRichViewBullets : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRichViewBullets(const TSListSettings& ASettings, QWidget* AParent = nullptr);
  TSListSettings Settings() const;
  QComboBox* cbStyle = nullptr;
  QSpinBox* seIndent = nullptr;
  QLineEdit* edPrefix = nullptr;
  QLineEdit* edSuffix = nullptr;
};

// --- Table properties ---------------------------------------------------------------------

// Widths in pixels; WidthPercent 0: as wide as the contents. An invalid colour: none.
struct TSTableSettings {
  double Border = 0;
  double CellPadding = 2;
  double CellSpacing = 0;
  int WidthPercent = 100;
  Qt::Alignment Alignment = Qt::AlignLeft;
  QColor Background;
};
TSTableSettings TableSettingsOf(const QTextTable& ATable);
void ApplyTableSettings(QTextTable& ATable, const TSTableSettings& ASettings);

class TfrmRichViewTable : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRichViewTable(const TSTableSettings& ASettings, QWidget* AParent = nullptr);
  TSTableSettings Settings() const;
  QDoubleSpinBox* seBorder = nullptr;
  QDoubleSpinBox* seCellPadding = nullptr;
  QDoubleSpinBox* seCellSpacing = nullptr;
  QSpinBox* seWidth = nullptr;
  QComboBox* cbAlignment = nullptr;
  QCheckBox* cbBackground = nullptr;
  TSColorPicker* cpBackground = nullptr;
};

// --- Object properties --------------------------------------------------------------------

// The object at the caret: a picture (its size in pixels) or a horizontal line (its width
// in per cent of the page).
struct TSObjectSettings {
  enum Kind { okNone, okPicture, okHorizontalLine } ObjectKind = okNone;
  int Width = 0;
  int Height = 0;
  int LinePercent = 100;
};
// The picture just before or after the caret, else the line the caret's paragraph ends with.
TSObjectSettings ObjectSettingsAt(const QTextCursor& ACursor);
bool ApplyObjectSettings(QTextEdit& AView, const TSObjectSettings& ASettings);

class TfrmRichViewObject : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRichViewObject(const TSObjectSettings& ASettings, QWidget* AParent = nullptr);
  TSObjectSettings Settings() const;
  QSpinBox* seWidth = nullptr;
  QSpinBox* seHeight = nullptr;
  QCheckBox* cbKeepRatio = nullptr;
  QSpinBox* seLinePercent = nullptr;

 private:
  TSObjectSettings FSettings;
};

// --- Symbol -------------------------------------------------------------------------------

// One printable character in a font, inserted at the caret in that font.
void InsertSymbol(QTextEdit& AView, QChar ASymbol, const QString& AFontFamily);

class TfrmRichViewSymbol : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRichViewSymbol(const QString& AFontFamily, QWidget* AParent = nullptr);
  QChar Symbol() const;
  QString FontFamily() const;
  void SelectSymbol(QChar ASymbol);
  QFontComboBox* cbFont = nullptr;
  QTableWidget* grSymbols = nullptr;
  static constexpr int Columns = 16;
  // The characters offered: Latin-1 and Latin Extended-A, the general punctuation and the
  // currency, arrow and mathematical signs most used in page headers.
  static const QList<QChar>& Symbols();
};

// --- Colour drop-down ---------------------------------------------------------------------

// A menu of sixteen colour swatches, "Nessun colore" (answers an invalid colour) and
// "Altri colori..." (the colour dialog); AOnPick gets the colour chosen.
QMenu* CreateColorDropDown(QWidget* AParent, const std::function<void(const QColor&)>& AOnPick);
