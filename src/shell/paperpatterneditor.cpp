/*
 * Lets the user edit the header, body or footer of a printed page as rich text in a modal window.
 * The constructor builds the menus and toolbars once; Open loads a pattern's stream into the view,
 * and InternalApply writes the document back to it. Most commands are shared actions that work on
 * the view last set as their control, so Open binds them and the destructor releases them. Fields
 * are merge tags one character long, and a script field carries its source as its hint.
 * FUpdatingBar keeps the font boxes from formatting text while code refills them.
 */
#include "shell/paperpatterneditor.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "formats/paperpattern.h"
#include "formats/patterndocument.h"
#include "foundation/mergetagitem.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/barmanager.h"
#include "gui/barpictures.h"
#include "gui/fontcombobox.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "gui/richview.h"
#include "gui/richviewactions.h"
#include "gui/tablesizeframe.h"
#include "repository/globalscriptobjects.h"
#include "shell/filedialogs.h"
#include "shell/formlaunchers.h"
#include "shell/printarea.h"

namespace {

using K = TSRichViewActionKind;

// The field buttons' captions and pictures, in the order of the merge-tag kinds.
const char* const FieldButtonCaptions[] = {
    "&Data", "Nome &file", "&Percorso file", "Num&ero di pagine totali", "&Numero di pagina", "Scr&ipt", "&Ora",
    "&Titolo", "Codice &utente",
};
// BuildBars indexes this array with the kind's ordinal, so a new kind does not compile until it
// has a caption.
static_assert(std::size(FieldButtonCaptions) == EnumCount<TSMergeTagKind>());
const char16_t* const FieldButtonPictures[] = {
    u"field-date", u"field-file-name", u"field-file-path", u"field-page-count", u"field-page-number",
    u"field-script", u"field-time", u"field-title", u"field-user",
};
// Only the number of entries is checked, here and above. Two entries in the wrong order would
// compile and give a field the caption or picture of another.
static_assert(std::size(FieldButtonPictures) == EnumCount<TSMergeTagKind>());

// The pictures of the editing commands on the bars: shown as pictures alone, the three bars
// keep to the window's width.
constexpr std::pair<K, const char16_t*> RichActionPictures[] = {
    {K::Open, u"open"},
    {K::Save, u"save"},
    {K::Cut, u"edit-cut"},
    {K::Copy, u"edit-copy"},
    {K::Paste, u"edit-paste"},
    {K::Undo, u"edit-undo"},
    {K::Redo, u"edit-redo"},
    {K::InsertPicture, u"insert-picture"},
    {K::InsertHorizontalLine, u"insert-line"},
    {K::Bold, u"text-bold"},
    {K::Italic, u"text-italic"},
    {K::Underline, u"text-underline"},
    {K::TextColor, u"text-color"},
    {K::AlignLeft, u"align-left"},
    {K::AlignCenter, u"align-center"},
    {K::AlignRight, u"align-right"},
    {K::AlignJustify, u"align-justify"},
    {K::Bullets, u"list-bullets"},
    {K::Numbering, u"list-numbers"},
};

constexpr int OpenPatternFileFailedId = 9928;
constexpr int SavePatternFileFailedId = 9929;
constexpr int PatternFileTooLargeId = 9941;
// A page's header, body or footer with its pictures stays far below this; a larger file is
// not read into memory.
constexpr qint64 PatternFileMaxMegabytes = 16;
// 16 * 1024 * 1024 is 16777216 bytes. The megabyte constant also goes into the message, so the
// text and the limit cannot drift apart.
constexpr qint64 PatternFileMaxSize = PatternFileMaxMegabytes * 1024 * 1024;
// Layouts saved by releases before this one are not loaded.
constexpr int CoverEditorLayoutRelease = 6999999;

// The action is shared by the whole program. Commands that need a drop-down here therefore get a
// button of their own, which copies the text and triggers the shared action.
QAction* RichAction(K AKind) { return RichViewActions().Action(AKind); }

// Takes a QWidget so that it serves menus and toolbars alike.
void AddActions(QWidget* AMenu, std::initializer_list<K> AKinds) {
  for (K kind : AKinds) AMenu->addAction(RichAction(kind));
}

}  // namespace

// The caption is more than a title: FileAction proposes it as the file name while the pattern has
// none.
QString PaperPatternEditorCaption(const TSPaperPattern& APattern) {
  switch (APattern.Kind()) {
    case TSPaperPatternKind::pfkBody: return QStringLiteral("Corpo");
    case TSPaperPatternKind::pfkFooter: return QStringLiteral("Piè di pagina");
    case TSPaperPatternKind::pfkHeader: return QStringLiteral("Intestazione");
  }
  // Reached only by a kind that no case names.
  return {};
}

TfrmPaperPatternEditor::TfrmPaperPatternEditor(QWidget* AParent) : TfrmWorkForm(AParent) {
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  mnbPaperPattern = new QMenuBar(ClientArea());
  layout->addWidget(mnbPaperPattern);
  tbStandard = new QToolBar(QStringLiteral("Standard"), ClientArea());
  tbFormat = new QToolBar(QStringLiteral("Formato"), ClientArea());
  tbFields = new QToolBar(QStringLiteral("Campi"), ClientArea());
  for (QToolBar* bar : {tbStandard, tbFormat, tbFields}) layout->addWidget(bar);
  rvrPaperPattern = new TSRichViewRuler(Qt::Horizontal, ClientArea());
  layout->addWidget(rvrPaperPattern);
  rvPaperPattern = new TSRichView(ClientArea());
  // Nothing named in a pattern is loaded from outside it.
  rvPaperPattern->SetDocument(new TSPatternDocument(rvPaperPattern));
  // Fields stand out while the pattern is edited; printed, they look like their text.
  rvPaperPattern->SetMarkMergeTags(true);
  rvPaperPattern->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(rvPaperPattern, 1);

  bmPaperPattern = new TSBarManager(this);
  bmPaperPattern->RegistryPath = Product().RegistryKey(TSProductRegistryKey::prkSuiteToolbars);
  bmPaperPattern->RegistryValue = QStringLiteral("CoverEditor");
  PrepareRuler(*rvrPaperPattern);
  // Must come before the layout is loaded and before the popup handler is set: it creates the
  // bars' contents and pmPaperPattern.
  BuildBars();
  // The comparison is strict, so 7000000 is the first release number that loads a saved layout.
  if (Product().RegistryRelease > CoverEditorLayoutRelease) bmPaperPattern->LoadLayoutFromRegistry();

  connect(rvPaperPattern, &QTextEdit::cursorPositionChanged, this, &TfrmPaperPatternEditor::UpdateBar);
  connect(rvPaperPattern, &QWidget::customContextMenuRequested, this, [this] {
    Menus().PopupBarMenu(rvPaperPattern, pmPaperPattern);
  });
  Menus().SetOnPopup(pmPaperPattern, [this] { pmPaperPatternPopup(); });
  // A double click edits the script of the field under it (a mouse release normalises
  // the selection of merge tags in the view itself).
  rvPaperPattern->viewport()->installEventFilter(this);
  resize(800, 600);
}

TfrmPaperPatternEditor::~TfrmPaperPatternEditor() {
  TSRichViewActions& actions = RichViewActions();
  // Another window may have bound the shared actions to its own view since; then they are left as
  // they are. Otherwise both are cleared, because OnFileAction captures this window and would be
  // called after its end.
  if (actions.Control() == rvPaperPattern) {
    actions.SetControl(nullptr);
    actions.OnFileAction = nullptr;
  }
  // This handler captures the window too. The menu is a child of the window and still exists here,
  // as Qt deletes children after this body has run.
  Menus().SetOnPopup(pmPaperPattern, nullptr);
}

void TfrmPaperPatternEditor::BuildBars() {
  mniFile = mnbPaperPattern->addMenu(QStringLiteral("&File"));
  AddActions(mniFile, {K::Open, K::Save, K::SaveAs});
  mniEdit = mnbPaperPattern->addMenu(QStringLiteral("&Modifica"));
  AddActions(mniEdit, {K::Undo, K::Redo});
  mniEdit->addSeparator();
  AddActions(mniEdit, {K::Cut, K::Copy, K::Paste, K::PasteAsText});
  mniEdit->addSeparator();
  AddActions(mniEdit, {K::SelectAll, K::Find, K::FindNext, K::Replace});
  // One action serves both the Edit menu and the context menu, so its enabled state is shared and
  // each menu sets it again when it opens.
  mniEditScript = TSBarButton::CreateAtRunTime(this, false);
  mniEditScript->setText(QStringLiteral("Imposta script..."));
  connect(mniEditScript, &QAction::triggered, this, [this] { EditScript(false); });
  mniEdit->addSeparator();
  mniEdit->addAction(mniEditScript);
  connect(mniEdit, &QMenu::aboutToShow, this, &TfrmPaperPatternEditor::mniEditPopup);

  mniFormat = mnbPaperPattern->addMenu(QStringLiteral("F&ormato"));
  AddActions(mniFormat, {K::Font, K::Bold, K::Italic, K::Underline, K::CharacterCase, K::AllCapitals,
                         K::GrowFontOnePoint, K::ShrinkFontOnePoint, K::TextColor, K::TextBackgroundColor});
  mniFormat->addSeparator();
  AddActions(mniFormat, {K::Background, K::ObjectProperties, K::ShowSpecialCharacters});
  mniParagraph = mnbPaperPattern->addMenu(QStringLiteral("Paragrafo"));
  AddActions(mniParagraph, {K::AlignLeft, K::AlignCenter, K::AlignRight, K::AlignJustify});
  mniParagraph->addSeparator();
  AddActions(mniParagraph, {K::IndentIncrease, K::IndentDecrease, K::BulletsAndNumbering, K::Bullets, K::Numbering});
  mniParagraph->addSeparator();
  AddActions(mniParagraph,
             {K::LineSpacing100, K::LineSpacing150, K::LineSpacing200, K::Paragraph, K::ParagraphColor});
  mniInsert = mnbPaperPattern->addMenu(QStringLiteral("&Inserisci"));
  AddActions(mniInsert, {K::InsertPicture, K::InsertSymbol, K::InsertHorizontalLine});
  mniInsert->addSeparator();

  mniTable = mnbPaperPattern->addMenu(QStringLiteral("&Tabella"));
  mniInsertTable = TSBarButton::CreateAtRunTime(this, false);
  mniInsertTable->setText(RichAction(K::InsertTable)->text());
  mniInsertTable->setToolTip(RichAction(K::InsertTable)->toolTip());
  mniInsertTable->SetButtonStyle(TSBarButtonStyle::bsDropDown);
  // Clicking the button itself runs the shared table command; only its drop-down opens the size
  // picker.
  connect(mniInsertTable, &QAction::triggered, RichAction(K::InsertTable), &QAction::trigger);
  mniTable->addAction(mniInsertTable);
  AddActions(mniTable, {K::TableProperties});
  mniTableInsert = mniTable->addMenu(QStringLiteral("&Inserisci..."));
  AddActions(mniTableInsert,
             {K::TableInsertColumnLeft, K::TableInsertColumnRight, K::TableInsertRowAbove, K::TableInsertRowBelow});
  mniTableDelete = mniTable->addMenu(QStringLiteral("&Elimina..."));
  AddActions(mniTableDelete, {K::TableDelete, K::TableDeleteColumns, K::TableDeleteRows});
  mniTableSelect = mniTable->addMenu(QStringLiteral("&Seleziona..."));
  AddActions(mniTableSelect, {K::TableSelectTable, K::TableSelectRows, K::TableSelectColumns, K::TableSelectCell});
  mniTable->addSeparator();
  AddActions(mniTable, {K::TableMergeCells, K::TableSplitCells});
  mniTable->addSeparator();
  AddActions(mniTable, {K::CellBorderNone, K::CellBorderLeft, K::CellBorderTop, K::CellBorderRight,
                        K::CellBorderBottom, K::CellBorderAll});
  mniTable->addSeparator();
  AddActions(mniTable, {K::CellAlignTop, K::CellAlignMiddle, K::CellAlignBottom});
  mniTable->addSeparator();
  AddActions(mniTable, {K::TableShowGridLines});

  // The drop-down of the table button: the size picker, reset each time it opens.
  pmTableSize = new QMenu(this);
  FTableSizeFrame = new TSTableSizeFrame;
  FTableSizeFrame->SetSize(5, 4);
  mniTableSize = new TSBarControlContainerItem(pmTableSize);
  mniTableSize->SetControl(FTableSizeFrame);
  pmTableSize->addAction(mniTableSize);
  connect(pmTableSize, &QMenu::aboutToShow, this, &TfrmPaperPatternEditor::pmTableSizePopup);
  connect(pmTableSize, &QMenu::aboutToHide, this, &TfrmPaperPatternEditor::pmTableSizeCloseUp);
  // QMenu::popup takes screen coordinates, so AX and AY must arrive as such.
  mniInsertTable->OnDropDown = [this](int AX, int AY) { pmTableSize->popup(QPoint(AX, AY)); };

  AddActions(tbStandard, {K::Open, K::Save, K::Cut, K::Copy, K::Paste, K::Undo, K::Redo});
  tbStandard->addSeparator();
  tbStandard->addAction(mniInsertTable);
  AddActions(tbStandard, {K::InsertPicture, K::InsertHorizontalLine});
  mniFontName = new TSFontNameComboBox(tbFormat);
  mniFontName->setToolTip(QStringLiteral("Tipo di carattere"));
  mniFontSize = new TSFontSizeComboBox(tbFormat);
  mniFontSize->setToolTip(QStringLiteral("Dimensione carattere"));
  tbFormat->addWidget(mniFontName);
  tbFormat->addWidget(mniFontSize);
  // Both boxes also report changes made by code, which is why the two handlers first test
  // FUpdatingBar.
  connect(mniFontName, &TSFontNameComboBox::Change, this, &TfrmPaperPatternEditor::mniFontNameChange);
  connect(mniFontSize, &QComboBox::currentTextChanged, this, &TfrmPaperPatternEditor::mniFontSizeChange);
  AddActions(tbFormat, {K::Bold, K::Italic, K::Underline, K::TextColor});
  // The button applies the colour dialog's choice; its drop-down offers the swatches.
  mniFontBackgroundColor = TSBarButton::CreateAtRunTime(this, false);
  mniFontBackgroundColor->setText(RichAction(K::TextBackgroundColor)->text());
  mniFontBackgroundColor->setToolTip(RichAction(K::TextBackgroundColor)->toolTip());
  mniFontBackgroundColor->SetButtonStyle(TSBarButtonStyle::bsDropDown);
  connect(mniFontBackgroundColor, &QAction::triggered, RichAction(K::TextBackgroundColor), &QAction::trigger);
  pmFontBackgroundColor =
      CreateColorDropDown(this, [](const QColor& AColor) { RichViewActions().SetTextBackground(AColor); });
  mniFontBackgroundColor->OnDropDown = [this](int AX, int AY) { pmFontBackgroundColor->popup(QPoint(AX, AY)); };
  tbFormat->addAction(mniFontBackgroundColor);
  tbFormat->addSeparator();
  AddActions(tbFormat, {K::AlignLeft, K::AlignCenter, K::AlignRight, K::AlignJustify, K::Bullets, K::Numbering});

  // Each kind gets one button, placed on the field bar and in the Insert menu. The lambda takes
  // the kind by value, so it outlives the loop.
  for (TSMergeTagKind kind : EnumValues<TSMergeTagKind>()) {
    TSBarButton* button = TSBarButton::CreateAtRunTime(this, false);
    button->setText(QString::fromUtf8(FieldButtonCaptions[Ord(kind)]));
    button->setProperty("tag", Ord(kind));
    connect(button, &QAction::triggered, this, [this, kind] { FieldButtonClick(kind); });
    SetBarPicture(*button, FieldButtonPictures[Ord(kind)]);
    FieldButtons[std::size_t(Ord(kind))] = button;
    tbFields->addAction(button);
    mniInsert->addAction(button);
  }
  // Stays empty here; pmPaperPatternPopup fills it each time it opens.
  pmPaperPattern = new QMenu(this);

  // The actions outlive this window, so an icon they already have, for instance from an earlier
  // editor, is kept.
  for (const auto& [kind, picture] : RichActionPictures)
    if (RichAction(kind)->icon().isNull()) RichAction(kind)->setIcon(BarPicture(picture));
  SetBarPicture(*mniInsertTable, u"insert-table");
  SetBarPicture(*mniFontBackgroundColor, u"text-background");
  ShowPictureBars();
}

void TfrmPaperPatternEditor::ShowPictureBars() {
  for (QToolBar* bar : {tbStandard, tbFormat, tbFields}) ShowBarPictures(*bar);
}

// Both pointers are kept and used while the window is shown, so the pattern must outlive the call.
// The print area is needed again when a file is opened.
int TfrmPaperPatternEditor::Open(TSPaperPattern* APaperPattern, TSPrintAreaPrefs* APrintAreaPrefs) {
  FPaperPattern = APaperPattern;
  FPrintAreaPrefs = APrintAreaPrefs;
  BackupObject(APaperPattern);
  TSRichViewActions& actions = RichViewActions();
  // From here on the shared commands act on this view.
  actions.SetControl(rvPaperPattern);
  // Open gives (true, true), Save gives (false, false) and SaveAs gives (false, true). FileAction
  // ignores the second value when it opens a file.
  actions.OnFileAction = [this](K AKind) { FileAction(AKind == K::Open, AKind != K::Save); };
  // An empty path tells the caller that the dialog was cancelled. Nothing of this window is
  // captured, so the destructor can leave this function in place.
  actions.PictureFileDialog = [](QWidget*, const QString& AFilter) {
    QString path;
    return ExecuteOpenDialog(path, QString(), AFilter, QString()) ? path : QString();
  };
  SetRulerTexts(*rvrPaperPattern);
  // A damaged pattern opens empty.
  ReadPatternDocument(APaperPattern->DataStream, *rvPaperPattern->document());
  rvPaperPattern->ensureCursorVisible();
  // The print area is applied after the pattern has been read, to the document as loaded;
  // CustomFileOperation keeps the same order for its view.
  ApplyPrintAreaToRuler(*rvrPaperPattern, APrintAreaPrefs);
  ApplyPrintAreaToRichView(*rvPaperPattern, APrintAreaPrefs, APaperPattern);
  // The pattern as opened, its page margins included, is where undoing stops.
  rvPaperPattern->document()->clearUndoRedoStacks();
  setWindowTitle(PaperPatternEditorCaption(*APaperPattern));
  // A file name from an earlier use is forgotten, so the first Save asks for one.
  FFileName.clear();
  // The bars follow an icon size chosen in the preferences since the window was made.
  ShowPictureBars();
  UpdateBar();
  return ShowModal();
}

void TfrmPaperPatternEditor::InternalApply() {
  // Before Open there is no pattern to write to.
  if (!FPaperPattern) return;
  FPaperPattern->DataStream = WritePatternDocument(*rvPaperPattern->document());
}

void TfrmPaperPatternEditor::UpdateBar() {
  // This runs at each move of the cursor. Without the flag, filling the boxes would call their
  // change handlers, and merely moving the cursor would format text.
  FUpdatingBar = true;
  // A field is drawn in the font of the text it stands in, which its format carries: a
  // pattern that begins with a field (a footer's page number) shows that font too.
  const QFont font = StripMergeTagFormat(rvPaperPattern->textCursor().charFormat()).font();
  mniFontName->SetFontName(font.family());
  mniFontSize->SetFontName(font.family());
  // Rounds to the nearest whole size: 10.5 shows as 11 and 10.4 as 10.
  mniFontSize->SetFontSize(int(font.pointSizeF() + 0.5));
  FUpdatingBar = false;
}

void TfrmPaperPatternEditor::FieldButtonClick(TSMergeTagKind AKind) {
  // The kind's enumerator name becomes the tag; GetSelectedScriptItem turns it back into the kind.
  InsertMergeTagKind(*rvPaperPattern, EnumName(AKind), MergeTagKindCaption(AKind));
  // A click on the bar or in the menu may have taken the focus, and typing should go on in the
  // text.
  rvPaperPattern->setFocus();
  if (AKind != TSMergeTagKind::mtkScript) return;
  QTextCursor cursor = rvPaperPattern->textCursor();
  // Selects the field just inserted, relying on the cursor standing right behind it. With the
  // field at position 12 the cursor is at 13: it goes back to 12 and then to 13 with the anchor
  // kept, which selects that one character for EditScript.
  cursor.setPosition(cursor.position() - 1);
  cursor.setPosition(cursor.position() + 1, QTextCursor::KeepAnchor);
  rvPaperPattern->setTextCursor(cursor);
  rvPaperPattern->CheckMergeTagsSelection();
  // Cancelling here removes the new field, so no script field without a source is left behind.
  EditScript(true);
}

// Answers the position of the script field at the start of the selection, or -1. A bare cursor
// next to a field does not count as a selection.
int TfrmPaperPatternEditor::GetSelectedScriptItem() const {
  const QTextCursor cursor = rvPaperPattern->textCursor();
  if (!cursor.hasSelection()) return -1;
  const TSMergeTagItem item = MergeTagAt(*rvPaperPattern->document(), cursor.selectionStart());
  // A tag that names no known kind gives an empty optional, which differs from mtkScript and so
  // answers -1 as well.
  if (item.Position < 0 || EnumFromName<TSMergeTagKind>(item.Tag) != TSMergeTagKind::mtkScript) return -1;
  return item.Position;
}

// Works on the selected script field and does nothing without one, so callers normalise the
// selection first. ARemoveOnCancel tells a field just inserted from one that was there before.
void TfrmPaperPatternEditor::EditScript(bool ARemoveOnCancel) {
  TSWaitScope wait(true);
  const int position = GetSelectedScriptItem();
  if (position < 0) return;
  QTextDocument& document = *rvPaperPattern->document();
  // The source travels both ways: it starts as the field's hint and holds the edited text when the
  // script editor ends with OK.
  QString source = MergeTagAt(document, position).Hint;
  // A separate cursor marks the field, so the view's own selection is left alone while the script
  // editor is open.
  QTextCursor item(&document);
  item.setPosition(position);
  item.setPosition(position + 1, QTextCursor::KeepAnchor);
  // The objects a page's script can read, from the program's scripter.
  const std::vector<TSCustomScriptObject*> objects =
      GlobalScriptObjects({u"Datamart", u"Datawarehouse", u"File", u"Language", u"Localization", u"Query", u"Report",
                           u"Sheet", u"Theme", u"User"});
  if (OpenScriptEditorForm(nullptr, nullptr, nullptr, objects, source) == TSModalResult::mrOk) {
    // Read before it is replaced, as the new format takes over the text's look and the tag name
    // from the old one. Only the shown text and the hint change: the source User.Name is shown as
    // "[User.Name]".
    const QTextCharFormat format = item.charFormat();
    item.setCharFormat(MakeMergeTagFormat(StripMergeTagFormat(format), QStringLiteral("[%1]").arg(source),
                                          format.stringProperty(MergeTagTagProperty), source));
    // Selects the field again, so that the script command can be used on it once more.
    rvPaperPattern->setTextCursor(item);
    rvPaperPattern->CheckMergeTagsSelection();
  } else if (ARemoveOnCancel) {
    // Leaves the cursor where the field stood.
    item.removeSelectedText();
    rvPaperPattern->setTextCursor(item);
  }
}

void TfrmPaperPatternEditor::mniFontNameChange() {
  if (FUpdatingBar) return;
  // The size 0 goes with a change of family alone, just as mniFontSizeChange passes an empty
  // family with a size.
  RichViewActions().ApplyFont(mniFontName->FontName(), 0);
  // Refilling the sizes for the new font changes no size.
  const QString size = mniFontSize->currentText();
  // Refilling the list may change the text in the size box. The flag keeps that from reaching the
  // document, and the text saved above is then put back.
  FUpdatingBar = true;
  mniFontSize->SetFontName(mniFontName->FontName());
  mniFontSize->setEditText(size);
  FUpdatingBar = false;
}

// Runs for each change of the text, typed characters included: typing 12 calls it for 1 and then
// for 12.
void TfrmPaperPatternEditor::mniFontSizeChange() {
  if (FUpdatingBar) return;
  const int size = mniFontSize->FontSize();
  // An invalid size only beeps; the text keeps its size and the box keeps what was typed.
  if (!TSFontSizeComboBox::IsValidFontSize(size)) {
    QApplication::beep();
    return;
  }
  // The size is passed doubled, so 12 goes in as 24.
  RichViewActions().ApplyFont(QString(), size * 2);
}

void TfrmPaperPatternEditor::pmTableSizePopup() { FTableSizeFrame->Init(); }

// The menu also hides when it is dismissed, so a table is inserted only after a click that was not
// cancelled. The picker counts from 0: row 2 and column 3 insert a table of 3 rows and 4 columns.
void TfrmPaperPatternEditor::pmTableSizeCloseUp() {
  if (!FTableSizeFrame->Clicked() || FTableSizeFrame->Cancelled()) return;
  RichViewActions().InsertTable(FTableSizeFrame->SelectedRow() + 1, FTableSizeFrame->SelectedCol() + 1);
}

void TfrmPaperPatternEditor::pmPaperPatternPopup() {
  // Comes first, because the test for a script field below reads the selection.
  rvPaperPattern->CheckMergeTagsSelection();
  // QMenu::clear deletes only actions that the menu owns and no other widget shows, so the shared
  // commands survive and just the separators added here go.
  pmPaperPattern->clear();
  AddActions(pmPaperPattern, {K::Cut, K::Copy, K::Paste});
  pmPaperPattern->addSeparator();
  AddActions(pmPaperPattern, {K::Font, K::Paragraph, K::BulletsAndNumbering});
  if (GetSelectedScriptItem() >= 0) {
    // The Edit menu may have disabled this shared action when it last opened.
    mniEditScript->setEnabled(true);
    pmPaperPattern->addSeparator();
    pmPaperPattern->addAction(mniEditScript);
  }
  const QTextCursor cursor = rvPaperPattern->textCursor();
  // An object takes precedence over the table around it: on a picture inside a cell the menu
  // offers the object's properties and not the table commands.
  if (ObjectSettingsAt(cursor).ObjectKind != TSObjectSettings::okNone) {
    pmPaperPattern->addSeparator();
    AddActions(pmPaperPattern, {K::ObjectProperties});
  } else if (cursor.currentTable()) {
    pmPaperPattern->addSeparator();
    // Adds the very entries of the Table menu, submenus and separators included. They still belong
    // to that menu, so clearing this one does not delete them.
    for (QAction* entry : mniTable->actions()) pmPaperPattern->addAction(entry);
  }
}

void TfrmPaperPatternEditor::mniEditPopup() { mniEditScript->setEnabled(GetSelectedScriptItem() >= 0); }

// Answers true only when the whole operation succeeded; each failure has shown its message by
// then, so the caller need not report it.
bool TfrmPaperPatternEditor::CustomFileOperation(const QString& AFileName, bool AOpen) {
  if (AOpen) {
    QFile file(AFileName);
    if (file.open(QIODevice::ReadOnly)) {
      // Read one byte past the limit, so that a device or pipe without a size is caught too.
      const QByteArray bytes = file.read(PatternFileMaxSize + 1);
      // A file of exactly 16777216 bytes is accepted. One byte more fills the extra byte of the
      // read and is refused.
      if (bytes.size() > PatternFileMaxSize) {
        ShowEventMessage(PatternFileTooLargeId, {AFileName, QString::number(PatternFileMaxMegabytes)}, false);
        return false;
      }
      // The file is parsed into a scratch document first, so a damaged one leaves the text being
      // edited untouched.
      TSPatternDocument read;
      if (ReadPatternDocument(bytes, read)) {
        // The editor's document takes the file's content only when all of it was read.
        ReadPatternDocument(WritePatternDocument(read), *rvPaperPattern->document());
        // The file's content has replaced the document, so the page settings are applied anew.
        ApplyPrintAreaToRichView(*rvPaperPattern, FPrintAreaPrefs, FPaperPattern);
        return true;
      }
    }
    // Reached both when the file cannot be opened and when its content cannot be read as a
    // pattern.
    ShowEventMessage(OpenPatternFileFailedId, {AFileName}, false);
    return false;
  }
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
  // keeps the previous file. The steps are chained: write answers -1 on an error, and commit is
  // then not called.
  QSaveFile file(AFileName);
  if (file.open(QIODevice::WriteOnly) && file.write(WritePatternDocument(*rvPaperPattern->document())) >= 0 &&
      file.commit())
    return true;
  ShowEventMessage(SavePatternFileFailedId, {AFileName}, false);
  return false;
}

// Opening always shows a dialog. Saving shows one when a name is asked for or none is known yet;
// otherwise it goes straight to the file last used.
void TfrmPaperPatternEditor::FileAction(bool AOpen, bool AAskName) {
  const QString extension = TSProduct::GetPatternObjectExt(TSPatternObjectKind::pokPaperPattern, false);
  const QString filter = GetPatternFileFilter(TSPatternObjectKind::pokPaperPattern);
  QString path = FFileName.isEmpty() ? windowTitle() : FFileName;
  if (AOpen) {
    if (!ExecuteOpenDialog(path, extension, filter, QString())) return;
  } else if (AAskName || FFileName.isEmpty()) {
    if (!ExecuteSaveDialog(path, extension, filter, QString())) return;
  }
  // The name is kept only after success, so a failed open does not redirect the next Save to that
  // file.
  if (CustomFileOperation(path, AOpen)) FFileName = path;
}

// The layout of the bars is saved whatever the result is, on Cancel too.
void TfrmPaperPatternEditor::DoClose(int AResult) {
  bmPaperPattern->SaveLayoutToRegistry();
  TfrmWorkForm::DoClose(AResult);
}

// Only watches the double click and passes the event on, so the view still does its own selecting.
// The queued call has this window as its context, and Qt drops it if the window is gone by then.
bool TfrmPaperPatternEditor::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (AObject == rvPaperPattern->viewport() && AEvent->type() == QEvent::MouseButtonDblClick) {
    // After the view has handled the double click (a click on a tag selects it).
    QMetaObject::invokeMethod(
        this,
        [this] {
          // The tag must be selected whole before EditScript looks for it; on any other text that
          // call does nothing. With false, Cancel leaves the existing field in place.
          rvPaperPattern->CheckMergeTagsSelection();
          EditScript(false);
        },
        Qt::QueuedConnection);
  }
  return TfrmWorkForm::eventFilter(AObject, AEvent);
}
