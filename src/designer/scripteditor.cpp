// The script memo, its colouring and completion, and the script editor dialog.
#include "designer/scripteditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSyntaxHighlighter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/messages.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "repository/script.h"
#include "scripting/scriptcompiler.h"
#include "scripting/scripter.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"
#include "shell/formlaunchers.h"

namespace {

// Colours, completes and checks a script typed into a memo, and returns it as a single line of
// text. The dialog collects the names in reach into FContext when it opens, and the memo asks for
// entries and parameter hints through two callbacks that the dialog sets. Typing starts, filters
// or closes the completion list, which floats over the memo while the memo keeps the focus.
// Completion and hints work for text that begins with an equals sign; other text gets neither. On
// OK the dialog runs the script, and a failing one keeps it open with the faulty word selected
// where it can be found.
constexpr int EmptyScriptEditorTextEventId = 9210;
constexpr int ScriptCompletionWidth = 400;

// ---- colouring -----------------------------------------------------------------------------

// The script language's words, strings in either quote, "//" line comments and block
// comments in braces or "(* *)", which may run over several lines (block state 1 and 2).
class TSScriptMemoHighlighter : public QSyntaxHighlighter {
 public:
  // Passing the document to the base class attaches the highlighter to it and makes the document
  // its owner.
  explicit TSScriptMemoHighlighter(QTextDocument* ADocument) : QSyntaxHighlighter(ADocument) {
    FKeyword.setFontWeight(QFont::Bold);
    FKeyword.setForeground(Qt::darkBlue);
    FString.setForeground(Qt::darkRed);
    FComment.setForeground(Qt::darkGreen);
    FComment.setFontItalic(true);
    FSymbol.setForeground(Qt::darkMagenta);
    FNumber.setForeground(Qt::darkCyan);
  }

 protected:
  // Qt calls this for one line at a time. The loop takes one token per turn, and the block state
  // tells the next line whether a comment is still open: 1 for braces, 2 for the bracket and star
  // form.
  void highlightBlock(const QString& AText) override {
    qsizetype i = 0;
    const qsizetype n = AText.size();
    // Qt reports -1 for the first line and for a line without a state; both count as outside a
    // comment.
    int state = previousBlockState() < 0 ? 0 : previousBlockState();
    // Assumes that the line ends outside a comment. Only the branch for an unclosed comment sets
    // another state.
    setCurrentBlockState(0);
    while (i < n) {
      if (state != 0) {
        const QString close = state == 1 ? QStringLiteral("}") : QStringLiteral("*)");
        const qsizetype end = AText.indexOf(close, i);
        // Without a closing mark the comment runs to the end of the line. In "a {b} c" it starts
        // at 2, the brace is found at 4, stop is 5, and three characters are coloured.
        const qsizetype stop = end < 0 ? n : end + close.size();
        setFormat(int(i), int(stop - i), FComment);
        if (end < 0) {
          // Hands the open comment on to the next line; Qt highlights that line again when this
          // state changes.
          setCurrentBlockState(state);
          return;
        }
        i = stop;
        state = 0;
        continue;
      }
      const QChar c = AText[i];
      if (c == u'{') {
        // The position is not moved, so the next turn colours the opening mark together with the
        // comment.
        state = 1;
        continue;
      }
      if (c == u'(' && i + 1 < n && AText[i + 1] == u'*') {
        state = 2;
        continue;
      }
      if (c == u'/' && i + 1 < n && AText[i + 1] == u'/') {
        setFormat(int(i), int(n - i), FComment);
        return;
      }
      if (c == u'\'' || c == u'"') {
        qsizetype end = i + 1;
        while (end < n && AText[end] != c) ++end;
        // Steps over the closing quote, or stays at the end of the line if there is none: for a
        // quote and two letters, end goes from 3 to 4 and back to 3. A string therefore never runs
        // on into the next line. A doubled quote is read as two strings side by side, which look
        // like one.
        end = std::min(n, end + 1);
        setFormat(int(i), int(end - i), FString);
        i = end;
        continue;
      }
      if (c.isLetter() || c == u'_') {
        qsizetype end = i + 1;
        while (end < n && (AText[end].isLetterOrNumber() || AText[end] == u'_')) ++end;
        // Words that are not reserved keep the default look. They are still skipped whole, so the
        // digit in a name such as x1 is not coloured as a number.
        if (IsScriptReservedWord(QStringView(AText).mid(i, end - i))) setFormat(int(i), int(end - i), FKeyword);
        i = end;
        continue;
      }
      // The dollar and hash signs also start a number. Letters and dots are taken along, so "$FF"
      // and "1.5" are one token each.
      if (c.isDigit() || c == u'$' || c == u'#') {
        qsizetype end = i + 1;
        while (end < n && (AText[end].isLetterOrNumber() || AText[end] == u'.')) ++end;
        setFormat(int(i), int(end - i), FNumber);
        i = end;
        continue;
      }
      if (!c.isSpace()) setFormat(int(i), 1, FSymbol);
      ++i;
    }
  }

 private:
  QTextCharFormat FKeyword, FString, FComment, FSymbol, FNumber;
};

// ---- completion pictures -------------------------------------------------------------------

// The pictures of the completion list by image index: other, script object, class property,
// event, method, context function, procedure.
QIcon ScriptCompletionImage(int AIndex) {
  struct TSImageLook {
    QColor Colour;
    char16_t Letter;
  };
  static const TSImageLook looks[] = {{Qt::gray, u'·'},           {QColor(0x2E, 0x7D, 0x32), u'O'},
                                      {QColor(0x15, 0x65, 0xC0), u'P'}, {QColor(0xEF, 0x6C, 0x00), u'E'},
                                      {QColor(0x6A, 0x1B, 0x9A), u'M'}, {QColor(0xC6, 0x28, 0x28), u'F'},
                                      {QColor(0x00, 0x83, 0x8F), u'R'}};
  // An index outside the table is moved to its nearest end instead of reading past it. The indexes
  // come from ScriptEditorCompletionList, so both places must change together.
  const TSImageLook& look = looks[std::clamp(AIndex, 0, int(std::size(looks)) - 1)];
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(look.Colour);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(look.Letter)));
  return QIcon(pixmap);
}

// The name is kept apart from the shown text because filtering and inserting use the name, while
// the text has spaces added for display.
constexpr int ScriptCompletionNameRole = Qt::UserRole;
constexpr int ScriptCompletionImageRole = Qt::UserRole + 1;

}  // namespace

// ---- source and completion rules -----------------------------------------------------------

QString ScriptEditorSourceCode(const QString& AMemoText) {
  // Turns the memo's lines into one line. The pair of carriage return and line feed must be
  // replaced first; otherwise each half would become a space and one line break would give two.
  QString text = AMemoText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  text.replace(QChar::ParagraphSeparator, u' ');
  // Spaces are cut at the end only. A leading space stays and makes the text count as plain, since
  // the equals sign must be the very first character.
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == u' ') --end;
  text.truncate(end);
  // In plain text a doubled single quote becomes one, so "it''s" turns into "it's". An expression
  // keeps its doubled quotes.
  if (!text.startsWith(u'=')) text.replace(QStringLiteral("''"), QStringLiteral("'"));
  return text;
}

bool TSScriptEditorContext::IsVariableName(const QString& AName) const {
  return std::any_of(VariableNames.begin(), VariableNames.end(), [&](const auto& v) { return v.first == AName; });
}

// The second half of a pair names the object the variable stands for; an empty one means that the
// name is known but nothing in reach provides it.
bool TSScriptEditorContext::IsBoundVariable(const QString& AName) const {
  return std::any_of(VariableNames.begin(), VariableNames.end(),
                     [&](const auto& v) { return v.first == AName && !v.second.isEmpty(); });
}

std::vector<TSScriptEditorCompletion> ScriptEditorCompletionList(const std::vector<TSScriptCompletionEntry>& AEntries,
                                                                 const TSScriptEditorContext& AContext) {
  std::vector<TSScriptEditorCompletion> list;
  for (const TSScriptCompletionEntry& entry : AEntries) {
    // Entries that do not begin with a capital letter are left out of the list.
    if (entry.Text.isEmpty() || !entry.Text[0].isUpper()) continue;
    int image = 0;
    switch (entry.Kind) {
      case TSScriptEntryKind::sekClassProperty: image = 2; break;
      case TSScriptEntryKind::sekMethod: image = 4; break;
      case TSScriptEntryKind::sekEventProperty: image = 3; break;
      case TSScriptEntryKind::sekVariable:
        // A variable is offered only if FillContext found an object of that name in reach.
        if (!AContext.ScriptObjectNames.contains(entry.Name)) continue;
        image = 1;
        break;
      case TSScriptEntryKind::sekProcedure: image = 6; break;
      case TSScriptEntryKind::sekFunction:
        // A context function reads its objects: offered only where one of them is bound.
        // The library's plain functions read nothing of the context and are always offered.
        if (AContext.IsVariableName(entry.Name) && !AContext.IsBoundVariable(entry.Name)) continue;
        image = 5;
        break;
      case TSScriptEntryKind::sekOther: image = 0; break;
    }
    // Spaces are added for display, so "Foo(A:Integer):String" is shown as " Foo (A :Integer)
    // :String". The name goes into the entry unchanged, as it is what gets inserted.
    QString text = entry.Text;
    text.replace(u':', QStringLiteral(" :"));
    text.replace(u'(', QStringLiteral(" ("));
    text.replace(u'[', QStringLiteral(" ["));
    list.push_back({u' ' + text, entry.Name, image});
  }
  // Entries whose texts differ at most in case keep the order in which they came.
  std::stable_sort(list.begin(), list.end(), [](const TSScriptEditorCompletion& a, const TSScriptEditorCompletion& b) {
    return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
  });
  return list;
}

// ---- memo ----------------------------------------------------------------------------------

TSScriptMemo::TSScriptMemo(QWidget* AParent) : QPlainTextEdit(AParent) {
  // The document owns the highlighter, so the pointer is not kept.
  new TSScriptMemoHighlighter(document());
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Plain);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  FCompletionList = new QListWidget(this);
  FCompletionList->setObjectName(QStringLiteral("lstAutoCompletion"));
  // Makes the list a window of its own that can reach beyond the memo, while the memo still owns
  // it. It must not take the focus, because focusOutEvent closes it.
  FCompletionList->setWindowFlags(Qt::ToolTip);
  FCompletionList->setFocusPolicy(Qt::NoFocus);
  FCompletionList->setFixedWidth(ScriptCompletionWidth);
  FCompletionList->setIconSize(QSize(16, 16));
  connect(FCompletionList, &QListWidget::itemDoubleClicked, this, [this] { AcceptCompletion(); });
}

// The font is set on each call but the height only once: with a font height of 15 it is 20 * 15 +
// 40 = 340 pixels, and it stays so for later fonts.
void TSScriptMemo::UpdateAutoCompletionForm(const QFont& AFont) {
  const int h = QFontMetrics(AFont).height();
  FCompletionList->setFont(AFont);
  if (FCompletionSized) return;
  FCompletionList->setFixedHeight(20 * h + 40);
  FCompletionSized = true;
}

// Walks left from the caret over letters, digits and underscores, so "=Sum(Val" gives "Val". Right
// after a dot or a bracket the word is empty.
QString TSScriptMemo::WordBeforeCaret() const {
  const QString text = toPlainText();
  qsizetype begin = CaretPosition();
  while (begin > 0 && (text[begin - 1].isLetterOrNumber() || text[begin - 1] == u'_')) --begin;
  return text.mid(begin, CaretPosition() - begin);
}

bool TSScriptMemo::StartAutoCompletion() {
  FCompletionList->clear();
  // Without a callback, or when it returns nothing, the list is closed and the result is false.
  const std::vector<TSScriptEditorCompletion> list =
      OnGetAutoCompletionList ? OnGetAutoCompletionList() : std::vector<TSScriptEditorCompletion>();
  if (list.empty()) {
    FCompletionList->hide();
    return false;
  }
  for (const TSScriptEditorCompletion& entry : list) {
    auto* item = new QListWidgetItem(ScriptCompletionImage(entry.ImageIndex), entry.Text, FCompletionList);
    item->setData(ScriptCompletionNameRole, entry.Name);
    item->setData(ScriptCompletionImageRole, entry.ImageIndex);
  }
  // Measured after the callback, which may have set the list's font through
  // UpdateAutoCompletionForm.
  const int itemHeight = QFontMetrics(FCompletionList->font()).height() + 2;
  for (int i = 0; i < FCompletionList->count(); ++i) FCompletionList->item(i)->setSizeHint(QSize(0, itemHeight));
  // Filtered before it is shown, so that a word already begun narrows the list from the start.
  FilterCompletion();
  const QRect caret = cursorRect();
  // The list is a separate window, so the caret's place must be given in screen coordinates.
  FCompletionList->move(viewport()->mapToGlobal(caret.bottomLeft()));
  FCompletionList->show();
  return true;
}

// Entries that do not fit are hidden rather than removed, so deleting a letter brings them back.
// An empty word fits them all. The first fit becomes the current entry; if there is none, the
// current entry is null and AcceptCompletion inserts nothing.
void TSScriptMemo::FilterCompletion() {
  const QString word = WordBeforeCaret();
  QListWidgetItem* first = nullptr;
  for (int i = 0; i < FCompletionList->count(); ++i) {
    QListWidgetItem* item = FCompletionList->item(i);
    const bool fits = item->data(ScriptCompletionNameRole).toString().startsWith(word, Qt::CaseInsensitive);
    item->setHidden(!fits);
    if (fits && !first) first = item;
  }
  FCompletionList->setCurrentItem(first);
}

void TSScriptMemo::AcceptCompletion() {
  QListWidgetItem* item = FCompletionList->currentItem();
  FCompletionList->hide();
  if (!item || item->isHidden()) return;
  QTextCursor cursor = textCursor();
  // Selects the typed part so that the insertion replaces it. With "val" typed and "Value" chosen,
  // three characters are selected and the entry's own spelling takes their place.
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(WordBeforeCaret().size()));
  cursor.insertText(item->data(ScriptCompletionNameRole).toString());
  setTextCursor(cursor);
}

void TSScriptMemo::ShowParameterHint() {
  // With no callback or an empty hint, a tip still on screen is taken down.
  FParameterHint = OnGetParameterHint ? OnGetParameterHint() : QString();
  if (FParameterHint.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  // Below the line being typed, in the tool tip's colours.
  QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()), FParameterHint, this);
}

void TSScriptMemo::keyPressEvent(QKeyEvent* AEvent) {
  // While the list is open it has first claim on the keys that accept, close or move through it;
  // the rest goes on to the memo.
  if (FCompletionList->isVisible()) {
    switch (AEvent->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Tab:
        AcceptCompletion();
        return;
      case Qt::Key_Escape:
        FCompletionList->hide();
        return;
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // The list has no focus of its own, so the movement keys have to be passed to it.
        QApplication::sendEvent(FCompletionList, AEvent);
        return;
      default:
        break;
    }
  }
  // Enter belongs to the dialog's default button; the text is stored as one line anyway.
  if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
    // An ignored key event travels on to the parent widgets, which is how Enter reaches the
    // dialog.
    AEvent->ignore();
    return;
  }
  // Caught before the base class sees the key, so that no space is typed.
  if (AEvent->key() == Qt::Key_Space && AEvent->modifiers().testFlag(Qt::ControlModifier)) {
    StartAutoCompletion();
    return;
  }
  // The character must be in the text and the caret behind it before the list, the filter or the
  // hint is worked out below.
  QPlainTextEdit::keyPressEvent(AEvent);
  const QString typed = AEvent->text();
  if (typed == QStringLiteral("=") || typed == QStringLiteral(".")) {
    StartAutoCompletion();
  } else if (FCompletionList->isVisible()) {
    // Characters of a name and Backspace change the word before the caret, so the list is filtered
    // anew; another key closes it.
    if (typed.size() == 1 && (typed[0].isLetterOrNumber() || typed[0] == u'_')) FilterCompletion();
    else if (AEvent->key() == Qt::Key_Backspace) FilterCompletion();
    else FCompletionList->hide();
  }
  // These characters open a parameter list, move to the next parameter or end the list, so the
  // hint is asked for again.
  if (typed == QStringLiteral("(") || typed == QStringLiteral(",") || typed == QStringLiteral(")")) ShowParameterHint();
}

// The list is a window of its own and would otherwise stay on screen after the user has left the
// memo.
void TSScriptMemo::focusOutEvent(QFocusEvent* AEvent) {
  FCompletionList->hide();
  QPlainTextEdit::focusOutEvent(AEvent);
}

// ---- dialog --------------------------------------------------------------------------------

TfrmScriptEditor::TfrmScriptEditor(QWidget* AParent) : TfrmDesignForm(AParent) {
  setWindowTitle(QStringLiteral("Impostazione script"));
  SetBorderStyle(TSBorderStyle::bsSizeable);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  mmScript = new TSScriptMemo(ClientArea());
  mmScript->setObjectName(QStringLiteral("mmScript"));
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  mmScript->setFont(font);
  QPalette palette = mmScript->palette();
  palette.setColor(QPalette::Text, Qt::black);
  mmScript->setPalette(palette);
  layout->addWidget(mmScript);
  // The font is handed over before the entries are built, so the memo measures its rows with the
  // dialog's current font.
  mmScript->OnGetAutoCompletionList = [this] {
    mmScript->UpdateAutoCompletionForm(this->font());
    return mmScriptGetAutoCompletionList();
  };
  mmScript->OnGetParameterHint = [this] { return mmScriptGetParameterHint(); };
  mmScript->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(mmScript, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
    bool handled = false;
    Menus().CustomEditContextPopup(mmScript, mmScript->mapToGlobal(APos), handled);
  });
  pbApply->setText(QString());
  SetCanApply(false);
  resize(ScaledPixels(520), ScaledPixels(260));
}

// Collects names as text, not as object pointers, so the result stays usable after Open has
// unlinked the stack. It must run while the stack is linked, because it looks at which objects are
// bound to a caption object. Without a main scripter the context stays empty.
void TfrmScriptEditor::FillContext(TSScriptObjects AScriptObjectArray) {
  FContext = {};
  const TSScripter* scripter = MainScripter();
  if (!scripter) return;
  const auto inArray = [&](const TSCustomScriptObject* AObject) {
    return std::find(AScriptObjectArray.begin(), AScriptObjectArray.end(), AObject) != AScriptObjectArray.end();
  };
  for (const auto& object : scripter->ScriptObjects())
    if (object->CaptionObject && !object->Name.isEmpty()) FContext.ScriptObjectNames.append(object->Name);
  // Objects handed in by the caller count as in reach even without a caption object. Entries of
  // another class fail the cast and are passed over.
  for (TSCustomScriptObject* object : AScriptObjectArray)
    if (const auto* named = dynamic_cast<const TSScriptObject*>(object); named && !named->Name.isEmpty())
      FContext.ScriptObjectNames.append(named->Name);
  FContext.ScriptObjectNames.sort();
  // A library name may be served by several globals; the first one in reach is taken and the
  // search stops there.
  for (const auto& [name, globals] : ScriptLibrary().VariableNames()) {
    QString bound;
    for (const QString& global : globals) {
      const TSScriptObject* object = scripter->ScriptObject(global);
      if (object && (object->CaptionObject || inArray(object))) {
        bound = global;
        break;
      }
    }
    // Unbound names are added too, with an empty second half. That lets the completion tell a
    // context function out of reach, which it hides, from a plain library function, which it
    // offers.
    FContext.VariableNames.emplace_back(name, bound);
  }
}

int TfrmScriptEditor::Open(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                           TSScriptObjects AScriptObjectArray, const QString& ASourceCode) {
  fScript = AScript;
  FScriptStack = AScriptStack;
  FCaptionObject = ACaptionObject;
  FScriptObjectArray = AScriptObjectArray;
  FBackupSourceCode = ASourceCode;
  SourceCode = ASourceCode;
  // The context is bound only while the lists are filled.
  TSScripter* scripter = MainScripter();
  // The stack is filled before it is linked, the names are read, and then both steps are undone,
  // so no binding is left behind while the dialog is open.
  if (ACaptionObject) ACaptionObject->FillScriptStack();
  if (scripter && AScriptStack) scripter->Link(AScriptStack);
  FillContext(AScriptObjectArray);
  if (ACaptionObject) ACaptionObject->EmptyScriptStack();
  if (scripter) scripter->Link(nullptr);
  mmScript->setPlainText(ASourceCode);
  // Puts the caret behind the existing text, ready for typing on.
  mmScript->moveCursor(QTextCursor::End);
  return ShowModal();
}

// Looks at the first character of the first line without trimming, the same test that
// ScriptEditorSourceCode makes on the joined text.
bool TfrmScriptEditor::IsExpressionScript() const {
  return mmScript->document()->firstBlock().text().startsWith(u'=');
}

std::vector<TSScriptEditorCompletion> TfrmScriptEditor::mmScriptGetAutoCompletionList() const {
  if (!IsExpressionScript()) return {};
  // The entries are worked out anew from the current text and caret, while the names in reach stay
  // those collected when the dialog opened.
  return ScriptEditorCompletionList(ScriptCompletionList(mmScript->toPlainText(), mmScript->CaretPosition()),
                                    FContext);
}

QString TfrmScriptEditor::mmScriptGetParameterHint() const {
  if (!IsExpressionScript()) return {};
  return ScriptParameterHint(mmScript->toPlainText(), mmScript->CaretPosition());
}

bool TfrmScriptEditor::CheckData() {
  // What is tested and run is the one-line text, not the raw memo, so text made up of spaces and
  // line breaks counts as empty.
  const QString text = GetSourceCode();
  if (text.isEmpty()) {
    NotifyControlMessage(mmScript, EmptyScriptEditorTextEventId);
    return false;
  }
  QString result;
  // Runs the script against the same stack and objects the dialog was opened with. The value it
  // yields is dropped; success alone lets the dialog close.
  if (RunScript(fScript, FScriptStack, FCaptionObject, FScriptObjectArray, text, result, true)) return true;
  const TSCustomScripter* scripter = ScripterPool().Main();
  if (scripter && !scripter->ErrorElement.isEmpty()) {
    // Painting is held back so that the jump to the start of the text does not show before the
    // word is selected.
    mmScript->setUpdatesEnabled(false);
    QTextCursor cursor = mmScript->textCursor();
    cursor.clearSelection();
    // The search runs forward from the caret, so it has to start at the top to cover the whole
    // text. It selects the first whole-word match; if there is none, the caret stays at the start.
    cursor.movePosition(QTextCursor::Start);
    mmScript->setTextCursor(cursor);
    mmScript->find(scripter->ErrorElement, QTextDocument::FindWholeWords);
    mmScript->setUpdatesEnabled(true);
  }
  mmScript->setFocus();
  return false;
}

// ---- launcher ------------------------------------------------------------------------------

void InstallScriptEditor() {
  SetScriptEditorLauncher([](TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                             TSScriptObjects AScriptObjects, QString& ASourceCode) {
    // The form lives on the stack for the length of the modal call, so its text must be copied out
    // before the function returns.
    TfrmScriptEditor form(QApplication::activeWindow());
    const int result = form.Open(AScript, AScriptStack, ACaptionObject, AScriptObjects, ASourceCode);
    // The caller's text changes only on OK; after any other result it is left as it was.
    if (result == TSModalResult::mrOk) ASourceCode = form.SourceCode;
    return result;
  });
}

// Clears the launcher that InstallScriptEditor has set.
void UninstallScriptEditor() { SetScriptEditorLauncher(nullptr); }
