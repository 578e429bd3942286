/*
 * Builds the editor's menu and toolbar actions from a constant table and carries them out on the
 * one TSRichView attached to them. A triggered action calls Execute, which changes the document
 * through a text cursor or the view, hands table commands on to ExecuteTable, and ends in
 * UpdateStates so that check marks and enabling follow the caret. SetControl must attach an editor
 * first, for without one the actions stay disabled and Execute returns at once. Dialogs are
 * reached through replaceable callables, and the last search, case choice and symbol are kept
 * between calls. Picture reading, cell borders and the ruler's texts are handled here too.
 */
#include "gui/richviewactions.h"

#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMimeData>
#include <QFileInfo>
#include <QFontDialog>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <memory>

#include "foundation/picture.h"
#include "gui/colorpicker.h"
#include "foundation/color.h"
#include "gui/guihelpers.h"
#include "gui/richview.h"

namespace {

using K = TSRichViewActionKind;

// One row of the table from which the constructor makes an action. The rows need not follow the
// order of the enumeration, because Kind, not the row number, picks the slot in FActions.
struct TSRichViewActionEntry {
  K Kind;
  // UTF-8 text, decoded in the constructor, since captions such as "Proprietà &oggetto..." hold
  // accented letters; the ampersand marks the access key in a menu.
  const char* Caption;
  const char* Hint;
  // UnknownKey stands for "no shortcut": the constructor then sets none.
  QKeySequence::StandardKey Key = QKeySequence::UnknownKey;
  // A checkable action shows a state of the text or the view. UpdateStates has to set its check
  // mark, or it would keep whatever the last click left.
  bool Checkable = false;
};

// Captions and hints ("short|long") of the actions.
const TSRichViewActionEntry RichViewActionTable[] = {
    {K::Open, "&Apri...", "Apri|Apre un file", QKeySequence::Open},
    {K::Save, "&Salva", "Salva|Salva il documento", QKeySequence::Save},
    {K::SaveAs, "Salva &con nome...", "Salva con nome|Salva il documento con un nuovo nome"},
    {K::Cut, "&Taglia", "Taglia|Taglia la selezione e la copia negli appunti", QKeySequence::Cut},
    {K::Copy, "&Copia", "Copia|Copia la selezione negli appunti", QKeySequence::Copy},
    {K::Paste, "&Incolla", "Incolla|Inserisce il contenuto degli appunti", QKeySequence::Paste},
    {K::PasteAsText, "Incolla &speciale", "Incolla speciale|Inserisce gli appunti come testo semplice"},
    {K::Undo, "&Annulla", "Annulla|Annulla l'ultima modifica", QKeySequence::Undo},
    {K::Redo, "&Ripeti", "Ripeti|Ripete l'ultima modifica annullata", QKeySequence::Redo},
    {K::SelectAll, "Seleziona t&utto", "Seleziona tutto|Seleziona l'intero documento", QKeySequence::SelectAll},
    {K::Find, "&Trova...", "Trova|Cerca un testo nel documento", QKeySequence::Find},
    {K::FindNext, "Trova &successivo", "Trova successivo|Cerca di nuovo l'ultimo testo cercato", QKeySequence::FindNext},
    {K::Replace, "&Sostituisci...", "Sostituisci|Sostituisce un testo con un altro", QKeySequence::Replace},
    {K::CharacterCase, "&Maiuscole/minuscole...", "Maiuscole/minuscole|Cambia le maiuscole e le minuscole della selezione"},
    {K::AllCapitals, "Tutto &maiuscolo", "Tutto maiuscolo|Mostra il testo tutto in maiuscolo",
     QKeySequence::UnknownKey, true},
    {K::Font, "&Carattere...", "Carattere|Cambia il carattere del testo selezionato"},
    {K::Bold, "&Grassetto", "Grassetto|Testo in grassetto", QKeySequence::Bold, true},
    {K::Italic, "C&orsivo", "Corsivo|Testo in corsivo", QKeySequence::Italic, true},
    {K::Underline, "&Sottolineato", "Sottolineato|Testo sottolineato", QKeySequence::Underline, true},
    {K::TextColor, "Colore &testo...", "Colore testo|Cambia il colore del testo"},
    {K::TextBackgroundColor, "Colore s&fondo testo...", "Colore sfondo testo|Cambia il colore di sfondo del testo"},
    {K::GrowFontOnePoint, "&Ingrandisci di 1 punto", "Ingrandisci|Aumenta la dimensione del carattere di 1 punto"},
    {K::ShrinkFontOnePoint, "&Riduci di 1 punto", "Riduci|Riduce la dimensione del carattere di 1 punto"},
    {K::AlignLeft, "Allinea a &sinistra", "Allinea a sinistra|Allinea il paragrafo a sinistra",
     QKeySequence::UnknownKey, true},
    {K::AlignCenter, "&Centra", "Centra|Centra il paragrafo", QKeySequence::UnknownKey, true},
    {K::AlignRight, "Allinea a &destra", "Allinea a destra|Allinea il paragrafo a destra",
     QKeySequence::UnknownKey, true},
    {K::AlignJustify, "&Giustifica", "Giustifica|Giustifica il paragrafo", QKeySequence::UnknownKey, true},
    {K::IndentIncrease, "&Aumenta rientro", "Aumenta rientro|Aumenta il rientro del paragrafo"},
    {K::IndentDecrease, "&Riduci rientro", "Riduci rientro|Riduce il rientro del paragrafo"},
    {K::BulletsAndNumbering, "Elenchi puntati e &numerati...",
     "Elenchi puntati e numerati|Imposta lo stile dell'elenco del paragrafo"},
    {K::Bullets, "&Elenco puntato", "Elenco puntato|Elenco puntato", QKeySequence::UnknownKey, true},
    {K::Numbering, "Elenco &numerato", "Elenco numerato|Elenco numerato", QKeySequence::UnknownKey, true},
    {K::LineSpacing100, "Interlinea &singola", "Interlinea singola|Interlinea 100%", QKeySequence::UnknownKey, true},
    {K::LineSpacing150, "Interlinea 1,&5", "Interlinea 1,5|Interlinea 150%", QKeySequence::UnknownKey, true},
    {K::LineSpacing200, "Interlinea &doppia", "Interlinea doppia|Interlinea 200%", QKeySequence::UnknownKey, true},
    {K::Paragraph, "&Paragrafo...", "Paragrafo|Imposta allineamento, rientri e spaziatura del paragrafo"},
    {K::ParagraphColor, "Colore &paragrafo...", "Colore paragrafo|Cambia il colore di sfondo del paragrafo"},
    {K::Background, "&Colore di sfondo...", "Sfondo|Cambia il colore di sfondo del documento"},
    {K::ObjectProperties, "Proprietà &oggetto...", "Proprietà oggetto|Cambia le proprietà dell'oggetto selezionato"},
    {K::ShowSpecialCharacters, "Mostra caratteri &speciali", "Caratteri speciali|Mostra o nasconde i caratteri non stampabili",
     QKeySequence::UnknownKey, true},
    {K::InsertPicture, "&Immagine...", "Immagine|Inserisce un'immagine"},
    {K::InsertSymbol, "&Simbolo...", "Simbolo|Inserisce un simbolo"},
    {K::InsertHorizontalLine, "&Linea orizzontale", "Linea orizzontale|Inserisce una linea orizzontale"},
    {K::InsertTable, "&Tabella", "Tabella|Inserisce una tabella"},
    {K::TableShowGridLines, "Mostra &griglia", "Mostra griglia|Mostra o nasconde le linee delle celle senza bordo",
     QKeySequence::UnknownKey, true},
    {K::TableInsertColumnLeft, "Colonna a &sinistra", "Inserisci colonna|Inserisce una colonna a sinistra"},
    {K::TableInsertColumnRight, "Colonna a &destra", "Inserisci colonna|Inserisce una colonna a destra"},
    {K::TableInsertRowAbove, "Riga &sopra", "Inserisci riga|Inserisce una riga sopra"},
    {K::TableInsertRowBelow, "Riga s&otto", "Inserisci riga|Inserisce una riga sotto"},
    {K::TableDelete, "&Tabella", "Elimina tabella|Elimina la tabella"},
    {K::TableDeleteColumns, "&Colonne", "Elimina colonne|Elimina le colonne selezionate"},
    {K::TableDeleteRows, "&Righe", "Elimina righe|Elimina le righe selezionate"},
    {K::TableMergeCells, "&Unisci celle", "Unisci celle|Unisce le celle selezionate"},
    {K::TableSplitCells, "&Dividi celle", "Dividi celle|Divide la cella unita"},
    {K::TableSelectTable, "&Tabella", "Seleziona tabella|Seleziona la tabella"},
    {K::TableSelectRows, "&Righe", "Seleziona righe|Seleziona le righe"},
    {K::TableSelectColumns, "&Colonne", "Seleziona colonne|Seleziona le colonne"},
    {K::TableSelectCell, "C&ella", "Seleziona cella|Seleziona la cella"},
    {K::TableProperties, "&Proprietà tabella...", "Proprietà tabella|Cambia bordo, margini, larghezza e sfondo della tabella"},
    {K::CellBorderNone, "&Nessun bordo", "Nessun bordo|Toglie i bordi delle celle"},
    {K::CellBorderLeft, "Bordo &sinistro", "Bordo sinistro|Bordo sinistro delle celle"},
    {K::CellBorderTop, "Bordo s&uperiore", "Bordo superiore|Bordo superiore delle celle"},
    {K::CellBorderRight, "Bordo &destro", "Bordo destro|Bordo destro delle celle"},
    {K::CellBorderBottom, "Bordo &inferiore", "Bordo inferiore|Bordo inferiore delle celle"},
    {K::CellBorderAll, "&Tutti i bordi", "Tutti i bordi|Tutti i bordi delle celle"},
    {K::CellAlignTop, "Allinea in &alto", "Allinea in alto|Allinea il contenuto delle celle in alto",
     QKeySequence::UnknownKey, true},
    {K::CellAlignMiddle, "Allinea al &centro", "Allinea al centro|Centra verticalmente il contenuto delle celle",
     QKeySequence::UnknownKey, true},
    {K::CellAlignBottom, "Allinea in &basso", "Allinea in basso|Allinea il contenuto delle celle in basso",
     QKeySequence::UnknownKey, true},
};
// Compares the counts only. Each kind must also appear just once, because the constructor fills
// FActions by kind and UpdateStates goes through every slot.
static_assert(std::size(RichViewActionTable) == std::size_t(K::Count));

// Picture kinds a pattern may take (no metafiles), with their descriptions.
struct TSPictureKind {
  // Used for the file dialog's patterns only; it plays no part in deciding whether a picture is
  // accepted.
  const char* Extension;
  // Compared with the format name QImageReader reports, in lower case. Two extensions may share
  // one format, as jpg and jpeg do, so that both get a line in the file dialog.
  const char* Format;
  const char* Description;
};
const TSPictureKind AllowedPictureKinds[] = {
    {"bmp", "bmp", "Bitmap"}, {"gif", "gif", "Immagine GIF"}, {"ico", "ico", "Icona"},
    {"jpg", "jpeg", "Immagine JPEG"}, {"jpeg", "jpeg", "Immagine JPEG"}, {"png", "png", "Immagine PNG"},
};

// Builds a flat list of description and pattern pairs separated by "|". The entry for all pictures
// joins the patterns with semicolons, "*.bmp;*.gif;*.ico;*.jpg;*.jpeg;*.png", and shows them in
// the description as well. The PictureFileDialog callable turns the result into Qt's own filter
// form.
QString BuildPictureFileFilter() {
  QStringList all;
  for (const auto& kind : AllowedPictureKinds) all << QStringLiteral("*.%1").arg(QLatin1String(kind.Extension));
  QStringList parts{QStringLiteral("Tutti i file (*.*)|*.*"),
                    QStringLiteral("Tutte le immagini (%1)|%1").arg(all.join(QLatin1Char(';')))};
  // For the first kind this gives "Bitmap (*.bmp)|*.bmp". A new row in AllowedPictureKinds
  // therefore appears in the dialog and is accepted by ReadAllowedPicture without any other
  // change.
  for (const auto& kind : AllowedPictureKinds)
    parts << QStringLiteral("%1 (*.%2)|*.%2").arg(QLatin1String(kind.Description), QLatin1String(kind.Extension));
  return parts.join(QLatin1Char('|'));
}

// Writes all four sides on each call, so the result replaces the earlier borders: a side passed as
// false gets width 0 even if it had a line before. The format is only changed in memory; the
// caller must set it on the cell again.
void SetCellBorders(QTextTableCellFormat& AFormat, bool ALeft, bool ATop, bool ARight, bool ABottom) {
  AFormat.setLeftBorder(ALeft ? 1 : 0);
  AFormat.setTopBorder(ATop ? 1 : 0);
  AFormat.setRightBorder(ARight ? 1 : 0);
  AFormat.setBottomBorder(ABottom ? 1 : 0);
  // Brush and style go on the sides of width 0 too, so that the width alone decides whether a side
  // shows.
  const QBrush black(Qt::black);
  AFormat.setLeftBorderBrush(black);
  AFormat.setTopBorderBrush(black);
  AFormat.setRightBorderBrush(black);
  AFormat.setBottomBorderBrush(black);
  for (auto style : {&QTextTableCellFormat::setLeftBorderStyle, &QTextTableCellFormat::setTopBorderStyle,
                     &QTextTableCellFormat::setRightBorderStyle, &QTextTableCellFormat::setBottomBorderStyle})
    (AFormat.*style)(QTextFrameFormat::BorderStyle_Solid);
}

// The cells a cursor covers in its table: the selected block, or the caret's cell.
void CoveredCells(const QTextCursor& ACursor, QTextTable& ATable, int& ARow, int& AColumn, int& ARows, int& AColumns) {
  // True only when the selection spans at least two cells; text selected inside one cell goes on
  // to the single-cell case below.
  if (ACursor.hasComplexSelection()) {
    // Qt takes first row, row count, first column, column count, an order different from this
    // function's own parameters. A block of two rows and three columns starting at row 1, column 0
    // gives ARow 1, ARows 2, AColumn 0, AColumns 3.
    ACursor.selectedTableCells(&ARow, &ARows, &AColumn, &AColumns);
    return;
  }
  const QTextTableCell cell = ATable.cellAt(ACursor);
  ARow = cell.row();
  AColumn = cell.column();
  ARows = 1;
  AColumns = 1;
}

// A settings dialog shown modally; on Ok ASettings takes what it shows.
template <class TDialog, class TSettings>
bool RunSettingsDialog(QWidget* AOwner, TSettings& ASettings) {
  // The dialog starts from the present settings, and ASettings is written only after Ok, so a
  // cancelled dialog leaves the caller's values as they were. TDialog needs a constructor taking
  // settings and owner, and a Settings() method.
  TDialog dialog(ASettings, AOwner);
  if (dialog.exec() != QDialog::Accepted) return false;
  ASettings = dialog.Settings();
  return true;
}

}  // namespace

// Filled during static initialisation from constant data in this same file. Static initialisers in
// other source files must not read it, as C++ leaves the order between files open.
const QString TSRichViewActions::PictureFileFilter = BuildPictureFileFilter();

// Makes the actions as children of this object, which frees them with it, and gives each dialog
// callable its default. A caller may put another callable in place of a default; it must answer
// true only when the user confirmed, and leave the value alone otherwise, because Execute applies
// the value on true.
TSRichViewActions::TSRichViewActions() {
  for (const auto& entry : RichViewActionTable) {
    auto* action = new QAction(QString::fromUtf8(entry.Caption), this);
    const QString hint = QString::fromUtf8(entry.Hint);
    // The first part becomes the tooltip and the rest the status text: "Apri|Apre un file" gives
    // "Apri" and "Apre un file".
    action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    action->setStatusTip(hint.section(QLatin1Char('|'), 1));
    if (entry.Key != QKeySequence::UnknownKey) action->setShortcut(entry.Key);
    action->setCheckable(entry.Checkable);
    // No editor is attached yet; SetControl enables the actions through UpdateStates.
    action->setEnabled(false);
    const K kind = entry.Kind;
    // Qt flips a checkable action before it emits triggered, so inside Execute isChecked() already
    // gives the state the user asked for, not the one before the click.
    connect(action, &QAction::triggered, this, [this, kind] { Execute(kind); });
    FActions[std::size_t(kind)] = action;
  }
  FontDialog = [](QWidget* AOwner, QFont& AFont) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, AFont, AOwner);
    if (ok) AFont = chosen;
    return ok;
  };
  // Answers an empty path when the user cancels, which Execute takes as "insert nothing". Qt wants
  // its name filters joined with ";;".
  PictureFileDialog = [](QWidget* AOwner, const QString& AFilter) {
    return QFileDialog::getOpenFileName(AOwner, QString(), QString(), ToNameFilters(AFilter).join(QStringLiteral(";;")));
  };
  CaseDialog = [](QWidget* AOwner, TSCharacterCase& ACase) {
    TfrmRichViewCase dialog(ACase, AOwner);
    if (dialog.exec() != QDialog::Accepted) return false;
    ACase = dialog.Case();
    return true;
  };
  ParagraphDialog = [](QWidget* AOwner, TSParagraphSettings& ASettings) {
    return RunSettingsDialog<TfrmRichViewParagraph>(AOwner, ASettings);
  };
  ListDialog = [](QWidget* AOwner, TSListSettings& ASettings) {
    return RunSettingsDialog<TfrmRichViewBullets>(AOwner, ASettings);
  };
  TableDialog = [](QWidget* AOwner, TSTableSettings& ASettings) {
    return RunSettingsDialog<TfrmRichViewTable>(AOwner, ASettings);
  };
  ObjectDialog = [](QWidget* AOwner, TSObjectSettings& ASettings) {
    return RunSettingsDialog<TfrmRichViewObject>(AOwner, ASettings);
  };
  // Ok with no symbol chosen counts as a cancel, so a null character never reaches the document.
  // Symbol and font family are handed back together, since the character may have been picked for
  // its look in that family.
  SymbolDialog = [](QWidget* AOwner, QChar& ASymbol, QString& AFontFamily) {
    TfrmRichViewSymbol dialog(AFontFamily, AOwner);
    dialog.SelectSymbol(ASymbol);
    if (dialog.exec() != QDialog::Accepted || dialog.Symbol().isNull()) return false;
    ASymbol = dialog.Symbol();
    AFontFamily = dialog.FontFamily();
    return true;
  };
  // Needs this object, as it searches the attached editor and keeps the options in LastFind. They
  // are stored however the dialog was closed, which lets FindNext repeat a search after the user
  // has simply shut the window.
  FindDialog = [this](QWidget* AOwner, bool AReplace) {
    if (!FControl) return;
    TfrmRichViewFind dialog(*FControl, AReplace, LastFind, AOwner);
    dialog.exec();
    LastFind = dialog.Options();
  };
}

TSRichViewActions::~TSRichViewActions() = default;

namespace {
// Only a guarded pointer is static, never the object itself, which must not outlive the
// application object (a program may end without destroying that).
QPointer<TSRichViewActions>& RichViewActionsInstance() {
  static QPointer<TSRichViewActions> instance;
  return instance;
}
// Deleting is harmless if the object has already gone, because the QPointer is then null.
void FreeRichViewActions() { delete RichViewActionsInstance().data(); }
}  // namespace

// Creates the shared object at first use, so the application object must exist by then: actions
// cannot be made without it. The guarded pointer goes null when the object is deleted, and each
// creation registers its own clean-up routine.
TSRichViewActions& RichViewActions() {
  auto& instance = RichViewActionsInstance();
  if (!instance) {
    instance = new TSRichViewActions;
    // Actions must go before the application object does.
    qAddPostRoutine(FreeRichViewActions);
  }
  return *instance;
}

// Attaches the actions to an editor, or detaches them when AControl is null. The old connections
// are cut first; otherwise the previous editor would go on switching undo and redo and refreshing
// the states. Cutting a connection that was never made does nothing.
void TSRichViewActions::SetControl(TSRichView* AControl) {
  disconnect(FCursorConnection);
  disconnect(FUndoConnection);
  disconnect(FRedoConnection);
  FControl = AControl;
  if (AControl) {
    FCursorConnection = connect(AControl, &QTextEdit::cursorPositionChanged, this, &TSRichViewActions::UpdateStates);
    FUndoConnection = connect(AControl, &QTextEdit::undoAvailable, Action(TSRichViewActionKind::Undo), &QAction::setEnabled);
    FRedoConnection = connect(AControl, &QTextEdit::redoAvailable, Action(TSRichViewActionKind::Redo), &QAction::setEnabled);
  }
  // The signals report changes only, so the states for the new editor, or for none, have to be
  // read once here.
  UpdateStates();
}

// Reads the formats at the caret and sets the check marks and enabling to match. It uses
// setChecked, which does not emit triggered, so refreshing a mark never runs a command.
void TSRichViewActions::UpdateStates() {
  const bool on = FControl != nullptr;
  // Everything is switched on first; the lines further down then switch off what the caret or the
  // undo history does not allow. Turning the order round would undo those restrictions.
  for (QAction* action : FActions) action->setEnabled(on);
  if (!on) return;
  const QTextCursor cursor = FControl->textCursor();
  const QTextCharFormat character = cursor.charFormat();
  const QTextBlockFormat block = cursor.blockFormat();
  QTextTable* table = cursor.currentTable();
  // Heavier weights such as Black count as bold too, while Execute writes only Bold or Normal.
  Action(K::Bold)->setChecked(character.fontWeight() >= QFont::Bold);
  Action(K::Italic)->setChecked(character.fontItalic());
  Action(K::Underline)->setChecked(character.fontUnderline());
  Action(K::AllCapitals)->setChecked(character.fontCapitalization() == QFont::AllUppercase);
  // The mask drops the vertical flags, which would make the comparisons below fail. A paragraph
  // with no horizontal flag at all counts as left aligned.
  const Qt::Alignment horizontal = block.alignment() & Qt::AlignHorizontal_Mask;
  Action(K::AlignLeft)->setChecked(horizontal == Qt::AlignLeft || horizontal == Qt::AlignLeading || !horizontal);
  Action(K::AlignCenter)->setChecked(horizontal == Qt::AlignHCenter);
  Action(K::AlignRight)->setChecked(horizontal == Qt::AlignRight || horizontal == Qt::AlignTrailing);
  Action(K::AlignJustify)->setChecked(horizontal == Qt::AlignJustify);
  const QTextList* list = cursor.currentList();
  // Qt's list styles are negative numbers, from ListDisc at -1 down to ListUpperRoman at -8, with
  // ListDecimal at -4. Numbered lists thus lie from -8 to -4: a lower-roman list at -7 checks
  // Numbering, a square bullet at -3 checks Bullets.
  const bool numbered = list && list->format().style() <= QTextListFormat::ListDecimal &&
                        list->format().style() >= QTextListFormat::ListUpperRoman;
  Action(K::Bullets)->setChecked(list && !numbered);
  Action(K::Numbering)->setChecked(numbered);
  // Any line height that is not proportional counts as 100. A proportional height of another
  // value, 120 for example, leaves all three spacing actions unchecked.
  const int spacing = block.lineHeightType() == QTextBlockFormat::ProportionalHeight ? int(block.lineHeight()) : 100;
  Action(K::LineSpacing100)->setChecked(spacing == 100);
  Action(K::LineSpacing150)->setChecked(spacing == 150);
  Action(K::LineSpacing200)->setChecked(spacing == 200);
  Action(K::ShowSpecialCharacters)->setChecked(FControl->document()->defaultTextOption().flags() &
                                               QTextOption::ShowTabsAndSpaces);
  Action(K::TableShowGridLines)->setChecked(FControl->ShowGridLines());
  // Replaces the general enabling above, as there must be an object at the caret whose properties
  // can be shown.
  Action(K::ObjectProperties)->setEnabled(ObjectSettingsAt(cursor).ObjectKind != TSObjectSettings::okNone);
  Action(K::Undo)->setEnabled(FControl->document()->isUndoAvailable());
  Action(K::Redo)->setEnabled(FControl->document()->isRedoAvailable());
  // Relies on the order of the enumeration: a kind declared between these two is treated as a
  // table command and is enabled only with the caret in a table. InsertTable and the grid-line
  // switch must stay outside the range to be usable elsewhere.
  for (int kind = int(K::TableInsertColumnLeft); kind <= int(K::CellAlignBottom); ++kind)
    FActions[std::size_t(kind)]->setEnabled(table != nullptr);
  if (table) {
    // Any vertical alignment other than middle or bottom, including a cell where none was set, is
    // shown as top.
    const Qt::Alignment vertical = table->cellAt(cursor).format().verticalAlignment() == QTextCharFormat::AlignMiddle
                                       ? Qt::AlignVCenter
                                   : table->cellAt(cursor).format().verticalAlignment() == QTextCharFormat::AlignBottom
                                       ? Qt::AlignBottom
                                       : Qt::AlignTop;
    Action(K::CellAlignTop)->setChecked(vertical == Qt::AlignTop);
    Action(K::CellAlignMiddle)->setChecked(vertical == Qt::AlignVCenter);
    Action(K::CellAlignBottom)->setChecked(vertical == Qt::AlignBottom);
  }
}

// Inserts a table as wide as the text at the caret and puts the caret in its first cell. Answers
// null, with the document unchanged, when no editor is attached or a count is below 1. The
// document owns the table; the caller must not delete it.
QTextTable* TSRichViewActions::InsertTable(int ARows, int AColumns) {
  if (!FControl || ARows < 1 || AColumns < 1) return nullptr;
  QTextTableFormat format;
  // With collapsed borders neighbouring cells share one line instead of drawing two side by side.
  // The table's own border is 0, so the visible lines come from the cell formats set below.
  format.setBorderCollapse(true);
  format.setBorder(0);
  format.setCellPadding(2);
  format.setCellSpacing(0);
  format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QTextCursor cursor = FControl->textCursor();
  QTextTable* table = cursor.insertTable(ARows, AColumns, format);
  for (int row = 0; row < ARows; ++row)
    for (int column = 0; column < AColumns; ++column) {
      QTextTableCell cell = table->cellAt(row, column);
      // The present cell format is read, changed and written back, which keeps its other
      // properties.
      QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
      SetCellBorders(cellFormat, true, true, true, true);
      cell.setFormat(cellFormat);
    }
  FControl->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
  FControl->setFocus();
  return table;
}

// Sizes come in half points, so 21 means 10.5 points. An empty name or a size of 0 or less leaves
// that property out of the merged format, and the text keeps its own.
void TSRichViewActions::ApplyFont(const QString& AName, int AHalfPoints) {
  if (!FControl) return;
  QTextCharFormat format;
  if (!AName.isEmpty()) format.setFontFamilies({AName});
  if (AHalfPoints > 0) format.setFontPointSize(AHalfPoints / 2.0);
  FControl->mergeCurrentCharFormat(format);
}

// Reads a picture if its format is in AllowedPictureKinds, and answers a null image otherwise. The
// test is needed although the dialog filters names, because the dialog also offers all files. An
// unreadable file has an empty format, which matches no entry.
QImage TSRichViewActions::ReadAllowedPicture(const QString& AFileName) {
  QImageReader reader(AFileName);
  // This is a static setting of QImageReader although it is called on one reader: it then holds
  // for later readers in the program too. A picture that needs more memory than this when decoded
  // is refused, and read() answers a null image.
  reader.setAllocationLimit(TSPicture::AllocationLimitMB);
  const QByteArray format = reader.format().toLower();
  const bool allowed = std::any_of(std::begin(AllowedPictureKinds), std::end(AllowedPictureKinds),
                                   [&](const TSPictureKind& AKind) { return format == AKind.Format; });
  if (!allowed) return {};
  return reader.read();
}

// Carries out one command on the attached editor. Character formats go through the view, which
// also covers the format of text typed next; paragraph changes and insertions go through the local
// cursor. Kinds without a case of their own fall to ExecuteTable.
void TSRichViewActions::Execute(K AKind) {
  if (!FControl) return;
  TSRichView& view = *FControl;
  // A copy of the view's cursor: edits made with it reach the document, but moving or selecting
  // with it shows only after setTextCursor.
  QTextCursor cursor = view.textCursor();
  auto mergeCharacter = [&](const std::function<void(QTextCharFormat&)>& AChange) {
    // Starts from an empty format so that only the property being changed is merged. Merging a
    // full format would give a mixed selection the same font, size and colour throughout.
    QTextCharFormat format;
    AChange(format);
    view.mergeCurrentCharFormat(format);
  };
  auto mergeBlock = [&](const std::function<void(QTextBlockFormat&)>& AChange) {
    QTextBlockFormat format;
    AChange(format);
    cursor.mergeBlockFormat(format);
  };
  // The size is read at the caret and applied to the whole selection, which ends up in one size:
  // 11 points at the caret gives 12. Shrinking stops at 1 point.
  auto growFont = [&](int AStep) {
    const qreal size = cursor.charFormat().font().pointSizeF();
    mergeCharacter([&](QTextCharFormat& AFormat) { AFormat.setFontPointSize(std::max<qreal>(1, size + AStep)); });
  };
  auto setList = [&](QTextListFormat::Style AStyle, bool AOff) {
    if (AOff) {
      if (QTextList* list = cursor.currentList()) list->remove(cursor.block());
      // Read after the paragraph has left the list, because QTextList::remove changes the block
      // format: it cuts the link to the list and adds the list's indent to the paragraph's. A
      // format read earlier would bring that link back, and the indent is set to 0 to undo the
      // shift.
      QTextBlockFormat plain = cursor.blockFormat();
      plain.setIndent(0);
      cursor.setBlockFormat(plain);
      return;
    }
    QTextListFormat format;
    format.setStyle(AStyle);
    // Makes a new list on each call, so switching from bullets to numbers moves the paragraphs
    // into another list and leaves the format of the old one alone.
    cursor.createList(format);
  };
  // Converts between the program's TColor, used by the dialog, and Qt's QColor. AColor is written
  // only when the dialog was confirmed.
  auto chooseColor = [](TColor AStart, QColor& AColor) {
    TColor color = AStart;
    if (!ExecuteColorDialog(color)) return false;
    AColor = ColorToQColor(color);
    return true;
  };
  QColor color;
  switch (AKind) {
    case K::Open:
    case K::Save:
    case K::SaveAs:
      // Opening and saving are left to the owner of the callback; without one these actions do
      // nothing.
      if (OnFileAction) OnFileAction(AKind);
      break;
    case K::Cut: view.cut(); break;
    case K::Copy: view.copy(); break;
    case K::Paste: view.paste(); break;
    case K::PasteAsText: {
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      // Takes just the text of the clipboard and drops its formatting. A selection is replaced,
      // and an empty clipboard or one without text changes nothing.
      if (data && data->hasText()) cursor.insertText(data->text());
      break;
    }
    case K::Undo: view.undo(); break;
    case K::Redo: view.redo(); break;
    case K::SelectAll: view.selectAll(); break;
    case K::Find:
    case K::Replace:
      if (FindDialog) FindDialog(&view, AKind == K::Replace);
      break;
    case K::FindNext:
      // With no earlier search text there is nothing to repeat, so the find dialog opens instead;
      // a search that finds nothing only beeps.
      if (LastFind.Text.isEmpty()) {
        if (FindDialog) FindDialog(&view, false);
      } else if (!RichViewFind(view, LastFind)) {
        QApplication::beep();
      }
      break;
    case K::CharacterCase:
      // The selection is tested first, so the dialog does not open when there is nothing to
      // change. LastCase keeps the choice as the next starting value.
      if (cursor.hasSelection() && CaseDialog && CaseDialog(&view, LastCase)) ChangeCharacterCase(view, LastCase);
      break;
    case K::AllCapitals:
      mergeCharacter([&](QTextCharFormat& AFormat) {
        AFormat.setFontCapitalization(Action(AKind)->isChecked() ? QFont::AllUppercase : QFont::MixedCase);
      });
      break;
    case K::Font: {
      QFont font = cursor.charFormat().font();
      // setFont writes all the font's properties, so family, size, weight and style are replaced
      // together over the selection.
      if (FontDialog && FontDialog(&view, font)) mergeCharacter([&](QTextCharFormat& AFormat) { AFormat.setFont(font); });
      break;
    }
    case K::Bold:
      mergeCharacter([&](QTextCharFormat& AFormat) {
        AFormat.setFontWeight(Action(AKind)->isChecked() ? QFont::Bold : QFont::Normal);
      });
      break;
    case K::Italic:
      mergeCharacter([&](QTextCharFormat& AFormat) { AFormat.setFontItalic(Action(AKind)->isChecked()); });
      break;
    case K::Underline:
      mergeCharacter([&](QTextCharFormat& AFormat) { AFormat.setFontUnderline(Action(AKind)->isChecked()); });
      break;
    case K::TextColor:
      if (chooseColor(QColorToColor(cursor.charFormat().foreground().color()), color))
        mergeCharacter([&](QTextCharFormat& AFormat) { AFormat.setForeground(color); });
      break;
    case K::TextBackgroundColor:
      if (chooseColor(QColorToColor(cursor.charFormat().background().color()), color)) SetTextBackground(color);
      break;
    case K::GrowFontOnePoint: growFont(1); break;
    case K::ShrinkFontOnePoint: growFont(-1); break;
    case K::AlignLeft: mergeBlock([](QTextBlockFormat& AFormat) { AFormat.setAlignment(Qt::AlignLeft); }); break;
    case K::AlignCenter: mergeBlock([](QTextBlockFormat& AFormat) { AFormat.setAlignment(Qt::AlignHCenter); }); break;
    case K::AlignRight: mergeBlock([](QTextBlockFormat& AFormat) { AFormat.setAlignment(Qt::AlignRight); }); break;
    case K::AlignJustify: mergeBlock([](QTextBlockFormat& AFormat) { AFormat.setAlignment(Qt::AlignJustify); }); break;
    case K::IndentIncrease:
    case K::IndentDecrease: {
      // Counted in Qt's indent steps from the paragraph at the caret, then given to all selected
      // paragraphs. Decreasing at 0 yields -1, which the limit below turns back into 0.
      const int indent = cursor.blockFormat().indent() + (AKind == K::IndentIncrease ? 1 : -1);
      mergeBlock([&](QTextBlockFormat& AFormat) { AFormat.setIndent(std::max(0, indent)); });
      break;
    }
    case K::Bullets: setList(QTextListFormat::ListDisc, !Action(AKind)->isChecked()); break;
    case K::Numbering: setList(QTextListFormat::ListDecimal, !Action(AKind)->isChecked()); break;
    case K::LineSpacing100:
    case K::LineSpacing150:
    case K::LineSpacing200: {
      const int percent = AKind == K::LineSpacing100 ? 100 : AKind == K::LineSpacing150 ? 150 : 200;
      mergeBlock([&](QTextBlockFormat& AFormat) { AFormat.setLineHeight(percent, QTextBlockFormat::ProportionalHeight); });
      break;
    }
    case K::Paragraph: {
      TSParagraphSettings settings = ParagraphSettingsAt(cursor);
      if (ParagraphDialog && ParagraphDialog(&view, settings)) ApplyParagraphSettings(cursor, settings);
      break;
    }
    case K::BulletsAndNumbering: {
      TSListSettings settings = ListSettingsAt(cursor);
      if (ListDialog && ListDialog(&view, settings)) ApplyListSettings(cursor, settings);
      break;
    }
    case K::ObjectProperties: {
      TSObjectSettings settings = ObjectSettingsAt(cursor);
      // UpdateStates disables the action in this case, but Execute can also be reached without the
      // action.
      if (settings.ObjectKind == TSObjectSettings::okNone) break;
      if (ObjectDialog && ObjectDialog(&view, settings)) ApplyObjectSettings(view, settings);
      break;
    }
    case K::InsertSymbol: {
      QChar symbol = LastSymbol;
      QString family = cursor.charFormat().font().family();
      if (SymbolDialog && SymbolDialog(&view, symbol, family)) {
        InsertSymbol(view, symbol, family);
        // Remembered only after an insertion, so a cancelled dialog keeps the previous symbol as
        // its next starting point.
        LastSymbol = symbol;
      }
      break;
    }
    case K::TableShowGridLines: view.SetShowGridLines(Action(AKind)->isChecked()); break;
    case K::ParagraphColor:
      if (chooseColor(QColorToColor(cursor.blockFormat().background().color()), color))
        mergeBlock([&](QTextBlockFormat& AFormat) { AFormat.setBackground(color); });
      break;
    case K::Background: {
      // The document's background is that of its root frame, the frame that holds all the text.
      QTextFrameFormat root = view.document()->rootFrame()->frameFormat();
      if (chooseColor(QColorToColor(root.background().color()), color)) {
        root.setBackground(color);
        view.document()->rootFrame()->setFrameFormat(root);
      }
      break;
    }
    case K::ShowSpecialCharacters: {
      QTextOption option = view.document()->defaultTextOption();
      // Both marks are switched together and the other option flags are kept. UpdateStates looks
      // at ShowTabsAndSpaces alone, so the two must not be set apart.
      const QTextOption::Flags marks = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
      option.setFlags(Action(AKind)->isChecked() ? option.flags() | marks : option.flags() & ~marks);
      view.document()->setDefaultTextOption(option);
      break;
    }
    case K::InsertPicture: {
      // An empty callable gives an empty path and so acts like a cancelled dialog.
      const QString path = PictureFileDialog ? PictureFileDialog(&view, PictureFileFilter) : QString();
      if (path.isEmpty()) break;
      const QImage image = ReadAllowedPicture(path);
      // Covers a format that is not allowed, an unreadable file and a picture over the allocation
      // limit alike.
      if (image.isNull()) {
        QApplication::beep();
        break;
      }
      // The document keeps the picture itself; the name only identifies it there.
      const QUrl name(QStringLiteral("picture:%1").arg(image.cacheKey()));
      // Added before the image is inserted, so that the layout finds the picture under its name
      // when it first meets it.
      view.document()->addResource(QTextDocument::ImageResource, name, image);
      QTextImageFormat format;
      format.setName(name.toString());
      format.setWidth(image.width());
      format.setHeight(image.height());
      cursor.insertImage(format);
      break;
    }
    case K::InsertHorizontalLine: {
      QTextBlockFormat rule;
      // The rule is a property of a paragraph, drawn at its end over the full width. A second,
      // plain paragraph follows so that further typing does not go into the one that carries the
      // rule.
      rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
      cursor.insertBlock(rule);
      cursor.insertBlock(QTextBlockFormat());
      view.setTextCursor(cursor);
      break;
    }
    case K::InsertTable: InsertTable(2, 2); break;
    default: ExecuteTable(AKind); break;
  }
  // Changing a format need not move the caret, so no signal may come to refresh the marks. It also
  // restores a mark the click itself has flipped: clicking AlignLeft on a left-aligned paragraph
  // unchecks the action, and this checks it again.
  UpdateStates();
}

// Gives the selection, or the text typed next, a background colour; an invalid colour takes the
// background away.
void TSRichViewActions::SetTextBackground(const QColor& AColor) {
  if (!FControl) return;
  QTextCursor cursor = FControl->textCursor();
  if (AColor.isValid()) {
    QTextCharFormat format;
    format.setBackground(AColor);
    FControl->mergeCurrentCharFormat(format);
    return;
  }
  // Merging cannot take a property away: each format of the selection loses it.
  if (!cursor.hasSelection()) {
    // Nothing is selected, so only the format for the text typed next is changed.
    QTextCharFormat format = FControl->currentCharFormat();
    format.clearBackground();
    FControl->setCurrentCharFormat(format);
    return;
  }
  QTextDocument& document = *FControl->document();
  const int start = cursor.selectionStart(), end = cursor.selectionEnd();
  // A cursor of its own, so that the view's selection stays as it is while this one moves from
  // piece to piece.
  QTextCursor edit(&document);
  // Groups the changes, so a single undo restores all the backgrounds.
  edit.beginEditBlock();
  for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end; block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Clips the fragment to the selection. With 5 to 12 selected, a fragment from 3 to 7 is
      // changed from 5 to 7 only; one that lies wholly outside gives from >= to and is skipped.
      const int from = std::max(start, fragment.position());
      const int to = std::min(end, fragment.position() + fragment.length());
      if (from >= to) continue;
      QTextCharFormat format = fragment.charFormat();
      format.clearBackground();
      edit.setPosition(from);
      edit.setPosition(to, QTextCursor::KeepAnchor);
      edit.setCharFormat(format);
    }
  edit.endEditBlock();
}

// Carries out a table command on the cells the cursor covers. Execute has already checked that an
// editor is attached, which this method relies on; with the caret outside a table it does nothing.
void TSRichViewActions::ExecuteTable(K AKind) {
  TSRichView& view = *FControl;
  QTextCursor cursor = view.textCursor();
  QTextTable* table = cursor.currentTable();
  if (!table) return;
  int row = 0, column = 0, rows = 1, columns = 1;
  CoveredCells(cursor, *table, row, column, rows, columns);
  // Selects from the start of the first cell to the end of the last, which Qt shows as a block of
  // whole cells when more than one is spanned. The last cell is first plus count minus 1: two rows
  // from row 1 end at row 2.
  auto selectCells = [&](int AFirstRow, int AFirstColumn, int ARows, int AColumns) {
    QTextCursor selection = table->cellAt(AFirstRow, AFirstColumn).firstCursorPosition();
    const QTextTableCell last = table->cellAt(AFirstRow + ARows - 1, AFirstColumn + AColumns - 1);
    selection.setPosition(last.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
  };
  auto setBorders = [&](bool ALeft, bool ATop, bool ARight, bool ABottom) {
    // Goes by grid position, so a merged cell can be met several times; that does no harm, as it
    // receives the same borders each time.
    for (int r = row; r < row + rows; ++r)
      for (int c = column; c < column + columns; ++c) {
        QTextTableCell cell = table->cellAt(r, c);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        SetCellBorders(format, ALeft, ATop, ARight, ABottom);
        cell.setFormat(format);
      }
  };
  auto setVertical = [&](QTextCharFormat::VerticalAlignment AAlignment) {
    for (int r = row; r < row + rows; ++r)
      for (int c = column; c < column + columns; ++c) {
        QTextTableCell cell = table->cellAt(r, c);
        QTextCharFormat format = cell.format();
        format.setVerticalAlignment(AAlignment);
        cell.setFormat(format);
      }
  };
  switch (AKind) {
    case K::TableInsertColumnLeft: table->insertColumns(column, 1); break;
    // The position just after the covered block: with columns 1 and 2 covered, the new one goes in
    // at 3. After the last column this equals the column count, and Qt appends. Rows work the same
    // way.
    case K::TableInsertColumnRight: table->insertColumns(column + columns, 1); break;
    case K::TableInsertRowAbove: table->insertRows(row, 1); break;
    case K::TableInsertRowBelow: table->insertRows(row + rows, 1); break;
    case K::TableDelete: {
      QTextCursor whole = table->firstCursorPosition();
      // The table is enclosed by two invisible boundary characters, the opening one just before
      // firstPosition and the closing one at lastPosition. The selection must take in both, hence
      // the -1 and +1; removing only what lies between would leave the table standing.
      whole.setPosition(table->firstPosition() - 1);
      whole.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
      whole.removeSelectedText();
      break;
    }
    case K::TableDeleteColumns:
      // Removing every column would leave no table, so the table is deleted as a whole, together
      // with its boundary characters. Deleting rows follows the same rule.
      if (columns >= table->columns()) ExecuteTable(K::TableDelete);
      else table->removeColumns(column, columns);
      break;
    case K::TableDeleteRows:
      if (rows >= table->rows()) ExecuteTable(K::TableDelete);
      else table->removeRows(row, rows);
      break;
    case K::TableProperties: {
      TSTableSettings settings = TableSettingsOf(*table);
      // The document is changed only after the dialog is confirmed; the settings edited until then
      // are a copy.
      if (TableDialog && TableDialog(&view, settings)) ApplyTableSettings(*table, settings);
      break;
    }
    case K::TableMergeCells: table->mergeCells(row, column, rows, columns); break;
    case K::TableSplitCells: {
      const QTextTableCell cell = table->cellAt(row, column);
      // The two ones are the rows and columns the cell keeps, so a merged cell shrinks to a single
      // grid position and the others become cells again.
      table->splitCell(cell.row(), cell.column(), 1, 1);
      break;
    }
    case K::TableSelectTable: selectCells(0, 0, table->rows(), table->columns()); break;
    case K::TableSelectRows: selectCells(row, 0, rows, table->columns()); break;
    case K::TableSelectColumns: selectCells(0, column, table->rows(), columns); break;
    case K::TableSelectCell: selectCells(row, column, 1, 1); break;
    case K::CellBorderNone: setBorders(false, false, false, false); break;
    case K::CellBorderLeft: setBorders(true, false, false, false); break;
    case K::CellBorderTop: setBorders(false, true, false, false); break;
    case K::CellBorderRight: setBorders(false, false, true, false); break;
    case K::CellBorderBottom: setBorders(false, false, false, true); break;
    case K::CellBorderAll: setBorders(true, true, true, true); break;
    case K::CellAlignTop: setVertical(QTextCharFormat::AlignTop); break;
    case K::CellAlignMiddle: setVertical(QTextCharFormat::AlignMiddle); break;
    case K::CellAlignBottom: setVertical(QTextCharFormat::AlignBottom); break;
    default: break;
  }
}

namespace {
// The ruler's texts: the handles and hints of indents, margins and table columns.
const char* const RulerMessageTexts[] = {
    "Rientro prima riga", "Rientro sinistro", "Rientro destro", "Margine sinistro", "Margine destro",
    "Tabulazione sinistra", "Tabulazione centrata", "Tabulazione destra", "Tabulazione decimale",
    "Tabulazione a barra", "Rimuovi tabulazione", "Rientro sospeso", "Colonna di tabella", "Margine di cella",
    "Bordo di cella",
};
// Which text each of the 22 entries takes: an index above, or -1 for "-".
constexpr int RulerTextIndex[22] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 14, -1, 12, 13, -1, 14, -1, 12, 13, -1};
}  // namespace

// Fills the ruler's hints by way of RulerTextIndex, which lets several entries share one text.
// Entry 11 holds index 1 and gets "Rientro sinistro"; entries 12 and 17 both hold 14 and get
// "Bordo di cella". The index table must have as many entries as Texts, since the loop runs over
// Texts.
void SetRulerTexts(TSRichViewRuler& ARuler) {
  for (std::size_t entry = 0; entry < ARuler.Texts.size(); ++entry) {
    const int index = RulerTextIndex[entry];
    // The sign is tested before the index is used, as -1 is no place in the text array.
    ARuler.Texts[entry] = index < 0 ? QStringLiteral("-") : QString::fromUtf8(RulerMessageTexts[index]);
  }
}
