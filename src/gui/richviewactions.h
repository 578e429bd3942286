// The rich-text editing actions of the pattern editor (TSRichViewActions): one process-wide
// set of QActions with their Italian captions and hints, acting on the control they are
// given (a TSRichView) with QTextCursor, lists, tables with cell borders and vertical
// alignment, pictures and colours; and SetRulerTexts, the hints of a ruler's handles.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

#include "gui/richviewdialogs.h"

class QAction;
class QFont;
class QImage;
class QTextTable;
class TSRichView;
class TSRichViewRuler;

enum class TSRichViewActionKind {
  Open, Save, SaveAs,
  Cut, Copy, Paste, PasteAsText, Undo, Redo, SelectAll, Find, FindNext, Replace, CharacterCase,
  AllCapitals, Font, Bold, Italic, Underline, TextColor, TextBackgroundColor, GrowFontOnePoint,
  ShrinkFontOnePoint,
  AlignLeft, AlignCenter, AlignRight, AlignJustify, IndentIncrease, IndentDecrease,
  BulletsAndNumbering, Bullets, Numbering, LineSpacing100, LineSpacing150, LineSpacing200, Paragraph,
  ParagraphColor, Background, ObjectProperties, ShowSpecialCharacters,
  InsertPicture, InsertSymbol, InsertHorizontalLine, InsertTable, TableShowGridLines,
  TableInsertColumnLeft, TableInsertColumnRight, TableInsertRowAbove, TableInsertRowBelow,
  TableDelete, TableDeleteColumns, TableDeleteRows, TableMergeCells, TableSplitCells,
  TableSelectTable, TableSelectRows, TableSelectColumns, TableSelectCell, TableProperties,
  CellBorderNone, CellBorderLeft, CellBorderTop, CellBorderRight, CellBorderBottom, CellBorderAll,
  CellAlignTop, CellAlignMiddle, CellAlignBottom,
  Count
};

class TSRichViewActions : public QObject {
  Q_OBJECT

 public:
  TSRichViewActions();
  ~TSRichViewActions() override;

  QAction* Action(TSRichViewActionKind AKind) const { return FActions[std::size_t(AKind)]; }
  // The control the actions edit (not owned); none disables them.
  TSRichView* Control() const { return FControl; }
  void SetControl(TSRichView* AControl);
  // Enabled and checked states after the caret or the selection moved.
  void UpdateStates();

  // A table of ARows x AColumns at the caret, every cell with a thin border.
  QTextTable* InsertTable(int ARows, int AColumns);
  // The font action without its dialog: only the name (when not empty) or only the size in
  // half points (when above 0) changes on the selection or the caret's format.
  void ApplyFont(const QString& AName, int AHalfPoints);

  // The dialogs the actions open; tests replace them. The font dialog answers false when
  // cancelled; the file dialogs answer the chosen path, empty for none.
  std::function<bool(QWidget* AOwner, QFont& AFont)> FontDialog;
  std::function<QString(QWidget* AOwner, const QString& AFilter)> PictureFileDialog;
  // The settings dialogs answer false when cancelled, the settings changed otherwise.
  std::function<bool(QWidget* AOwner, TSCharacterCase& ACase)> CaseDialog;
  std::function<bool(QWidget* AOwner, TSParagraphSettings& ASettings)> ParagraphDialog;
  std::function<bool(QWidget* AOwner, TSListSettings& ASettings)> ListDialog;
  std::function<bool(QWidget* AOwner, TSTableSettings& ASettings)> TableDialog;
  std::function<bool(QWidget* AOwner, TSObjectSettings& ASettings)> ObjectDialog;
  std::function<bool(QWidget* AOwner, QChar& ASymbol, QString& AFontFamily)> SymbolDialog;
  // Find or replace on the control while the dialog is open; it leaves in LastFind what
  // "find next" searches for.
  std::function<void(QWidget* AOwner, bool AReplace)> FindDialog;
  TSRichViewFindOptions LastFind;
  TSCharacterCase LastCase = TSCharacterCase::ccUpper;
  QChar LastSymbol = QChar(0x20AC);

  // The text background colour of the selection or the caret; an invalid colour takes it away.
  void SetTextBackground(const QColor& AColor);
  // Open, save and save as are the owner's: it reads and writes its own file form.
  std::function<void(TSRichViewActionKind AKind)> OnFileAction;

  // The picture of a file when its format is on the allow-list and it decodes within the
  // allocation limit; a null image otherwise.
  static QImage ReadAllowedPicture(const QString& AFileName);
  static const QString PictureFileFilter;

 private:
  void Execute(TSRichViewActionKind AKind);
  void ExecuteTable(TSRichViewActionKind AKind);

  std::array<QAction*, std::size_t(TSRichViewActionKind::Count)> FActions{};
  QPointer<TSRichView> FControl;
  QMetaObject::Connection FCursorConnection;
  // Annulla and Ripeti follow the history, which changes without the caret moving.
  QMetaObject::Connection FUndoConnection, FRedoConnection;
};

// The process-wide actions, made on first use.
TSRichViewActions& RichViewActions();

// Fills the ruler's 22 handle texts from the actions' localised ruler texts.
void SetRulerTexts(TSRichViewRuler& ARuler);
