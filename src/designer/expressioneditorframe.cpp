// The expression editor frame: loading a calculated field's expression into protected
// variable items, keeping the variables in step with editing and undo, inserting from the
// lists, checking and writing the stored form back.
#include "designer/expressioneditorframe.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <atomic>

#include "designer/customvaluecycles.h"
#include "designer/expressiontext.h"
#include "designer/expressionvariableform.h"
#include "formats/sheetcustomization.h"
#include "foundation/expressionparser.h"
#include "foundation/mergetagitem.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/dialogform.h"
#include "gui/guihelpers.h"
#include "gui/sectioncolors.h"
#include "gui/virtualtree.h"
#include "query/band.h"
#include "query/kernel.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/slice.h"
#include "repository/customvalue.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/entityparser.h"
#include "repository/measure.h"
#include "repository/value.h"

// Edits the expression of a calculated field as one line of text in which every variable reference
// is a single protected character. Link copies the field's variables and turns the stored text
// into plain text and items; the id in an item's format leads to its variable. Typing, pasting and
// undo reach rvExpressionItemAction, which moves variables between the live list and the undo
// list, while selection changes set the current variable that the properties dialog works on.
// FBusy keeps these handlers quiet while the frame itself changes the text. The field is written
// in Apply, after the caller has run the checks.
const QString ExpressionVariableItemTag = QStringLiteral("ExpressionVariable");

namespace {

// Numbers of the messages shown by the checks: the first is put as a yes or no question, the other
// two are shown at the editor.
constexpr int EmptyExpressionQuestion = 7331;
constexpr int SyntaxErrorMessage = 9203;
constexpr int CircularReferenceMessage = 9838;

const QString ExpressionEditorFontName = QStringLiteral("Courier New");

// Ids start at 1, since 0 stands for no variable in ExpressionItemId. The counter is shared by
// every frame in the process, so an item pasted from another editor cannot carry the id of a
// variable that belongs to this one.
quint64 NewExpressionVariableId() {
  static std::atomic<quint64> counter{0};
  return ++counter;
}

// Gives 0 for plain text and for merge tags of another kind, so callers can treat 0 as not a
// variable item.
quint64 ExpressionItemId(const QTextFormat& AFormat) {
  if (!IsMergeTagFormat(AFormat) || AFormat.stringProperty(MergeTagTagProperty) != ExpressionVariableItemTag) return 0;
  return AFormat.property(ExpressionVariableIdProperty).toULongLong();
}

// The format of the character at APosition.
QTextCharFormat ExpressionCharFormatAt(QTextDocument& ADocument, int APosition) {
  QTextCursor cursor(&ADocument);
  cursor.setPosition(APosition);
  // charFormat describes the character before the cursor's position, so the cursor has to end one
  // past APosition. There must be a position after it, which holds for the item characters the
  // callers ask about.
  cursor.setPosition(APosition + 1, QTextCursor::KeepAnchor);
  return cursor.charFormat();
}

// Passed with each piece of plain text that is inserted. Text put in without it could take over
// the format of a neighbouring item, with its bold face and its variable id.
QTextCharFormat ExpressionPlainFormat() {
  QTextCharFormat format;
  format.setFontFamilies({ExpressionEditorFontName});
  format.setFontPointSize(9);
  format.setForeground(QColor(Qt::black));
  return format;
}

// A variable stands for a value in a section, and the section is identified by kind, season,
// interval kind and interval id. All five must agree.
bool SameVariablePlace(const TSSheetValueVariable& AVariable, const TSSection& ASection, const TSValue* AValue) {
  return AVariable.Value == AValue && AVariable.SectionKind == ASection.Kind && AVariable.SeasonId == ASection.SeasonId &&
         AVariable.IntervalKind == ASection.IntervalKind && AVariable.IntervalId == ASection.IntervalId;
}

// The operator and function lists show their names whole: each is as wide as its longest
// name with the room the style and the tree keep around a text (4 pixels a side), the
// indentation of its rows, its frame and its vertical bar.
void FitListToNames(TSVirtualTree& AList, const QStringList& ANames) {
  int widest = 0;
  for (const QString& name : ANames) widest = std::max(widest, AList.fontMetrics().horizontalAdvance(name));
  const QStyle& style = *AList.style();
  // With a focus margin of 2 the margins are 2 * (2 + 1) + 8 = 14 pixels. An indentation of 20, a
  // frame of 1 and a bar of 16 then give a minimum of the widest name plus 14 + 20 + 2 + 16 = 52
  // pixels.
  const int margins = 2 * (style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &AList) + 1) + 2 * 4;
  AList.setMinimumWidth(widest + margins + AList.indentation() + 2 * AList.frameWidth() +
                        style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &AList));
}

}  // namespace

// ---- the editor ------------------------------------------------------------------------

void TSExpressionRichView::insertFromMimeData(const QMimeData* ASource) {
  // The edit block joins the paste and the clean-up below into one undo step, and the document
  // reports the change when the block ends. The frame's bookkeeping thus sees the cleaned text and
  // not foreign items or extra lines.
  QTextCursor block(document());
  block.beginEditBlock();
  TSRichView::insertFromMimeData(ASource);
  // The editor holds one line: a pasted line break becomes a blank.
  while (document()->blockCount() > 1) {
    // Each pass joins the second line to the first, so the loop ends after one pass per break:
    // three lines a, b and c become "a b" and c, then "a b c".
    QTextCursor join(document()->firstBlock());
    join.movePosition(QTextCursor::EndOfBlock);
    join.deleteChar();
    join.insertText(QStringLiteral(" "), ExpressionPlainFormat());
  }
  // Items this editor's frame does not know (from another editor, or tags of another kind)
  // become their visible text.
  for (int p = document()->characterCount() - 1; p >= 0; --p) {
    if (document()->characterAt(p) != QChar::ObjectReplacementCharacter) continue;
    const QTextCharFormat format = ExpressionCharFormatAt(*document(), p);
    if (!IsMergeTagFormat(format)) continue;
    const quint64 id = ExpressionItemId(format);
    // Variables in the undo list count as known, so an item cut from this editor can be pasted
    // back. Without a callback every item becomes text.
    if (id != 0 && OnKnowsVariable && OnKnowsVariable(id)) continue;
    QTextCursor cursor(document());
    cursor.setPosition(p);
    cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
    cursor.insertText(format.stringProperty(MergeTagTextProperty), ExpressionPlainFormat());
  }
  block.endEditBlock();
  ensureCursorVisible();
}

// Enter would start a second line in an editor that holds one. The event is ignored rather than
// swallowed, so it goes on to the parent widget.
void TSExpressionRichView::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
    AEvent->ignore();
    return;
  }
  TSRichView::keyPressEvent(AEvent);
}

// The callback comes before the base class moves the caret, so the frame is already busy when the
// first selection change arrives.
void TSExpressionRichView::mousePressEvent(QMouseEvent* AEvent) {
  if (OnMouseDown) OnMouseDown();
  TSRichView::mousePressEvent(AEvent);
}

// The base class settles the selection first; the callback then reads its final state.
void TSExpressionRichView::mouseReleaseEvent(QMouseEvent* AEvent) {
  TSRichView::mouseReleaseEvent(AEvent);
  if (OnMouseUp) OnMouseUp();
}

// Qt sends this event in place of the second press. The base class selects what was hit, OnMouseUp
// then refreshes the current variable, and OnDoubleClick relies on that refresh to know which
// variable to open.
void TSExpressionRichView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  TSRichView::mouseDoubleClickEvent(AEvent);
  if (OnMouseUp) OnMouseUp();
  if (OnDoubleClick) OnDoubleClick();
}

// ---- the lists -------------------------------------------------------------------------

const QStringList& TSExpressionEditorFrame::OperatorTags() {
  // The order is also the row order of the operator list: a double click looks the name up by the
  // index of its node.
  static const QStringList tags = {"+",   "-",  "*",   "/",  "%",  "div", "mod", "^",   "=",   "<>",
                                   ">",   ">=", "<",   "<=", "and", "or", "not", "xor", "(",   ")"};
  return tags;
}

const QList<QPair<QString, int>>& TSExpressionEditorFrame::FunctionTags() {
  // Built once, on first use. The number is the count of arguments InsertOperator makes room for;
  // 0 inserts the bare name. As with the operators, the position in this list must equal the row
  // in the tree.
  static const QList<QPair<QString, int>> tags = [] {
    QList<QPair<QString, int>> list = {
        {"Abs", 1},        {"Ceil", 1},     {"CompareValue", 3}, {"Curr", 1},    {"EnsureRange", 3}, {"Exp", 1},
        {"Floor", 1},      {"Heav", 1},     {"If", 3},           {"InRange", 3}, {"Int", 1},         {"IntPower", 2},
        {"IsNull", 1},     {"Ln", 1},       {"Log10", 1},        {"Log2", 1},    {"LogN", 2},        {"Max", 2},
        {"Min", 2},        {"Power", 2},    {"Random", 0},       {"Rnd", 1},     {"Round", 1},       {"RoundTo", 2},
        {"SameValue", 3},  {"Sign", 1},     {"SimpleRoundTo", 2}, {"Sqr", 1},    {"Sqrt", 1},        {"Trunc", 1},
        {"Zero", 1}};
    // The tags of the period and system display kinds come from their enumerations, so a new kind
    // appears here by itself. They are sorted among themselves and follow the fixed functions.
    QStringList extra;
    for (const TSPeriodDisplayKind kind : EnumValues<TSPeriodDisplayKind>()) extra << GetPeriodDisplayKindTag(kind);
    for (const TSSystemDisplayKind kind : EnumValues<TSSystemDisplayKind>()) extra << GetSystemDisplayKindTag(kind);
    std::sort(extra.begin(), extra.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    for (const QString& tag : extra) list.append({tag, 0});
    return list;
  }();
  return tags;
}

// ---- the frame -------------------------------------------------------------------------

TSExpressionEditorFrame::TSExpressionEditorFrame(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* expressionLabel = new QLabel(QStringLiteral(" &Espressione:"), this);
  rvExpression = new TSExpressionRichView(this);
  expressionLabel->setBuddy(rvExpression);
  rvExpression->Style().TextStyles[0].Format = ExpressionPlainFormat();
  QFont font(ExpressionEditorFontName);
  font.setPointSize(9);
  rvExpression->setFont(font);
  rvExpression->setCurrentCharFormat(ExpressionPlainFormat());
  rvExpression->setLineWrapMode(QTextEdit::NoWrap);
  rvExpression->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The line does not wrap and has no vertical bar, so the height is fixed: a font height of 15
  // gives 2 * 15 + 8 = 38 pixels.
  rvExpression->setFixedHeight(rvExpression->fontMetrics().height() * 2 + 8);
  rvExpression->OnKnowsVariable = [this](quint64 AId) { return KnowsVariable(AId); };
  // While the button is down the selection changes with each mouse move. Staying busy until the
  // release means the current variable and the selected list row are worked out once, for the
  // final selection.
  rvExpression->OnMouseDown = [this] { FBusy = true; };
  rvExpression->OnMouseUp = [this] {
    FBusy = false;
    UpdateCurrentExpressionVariable();
  };
  rvExpression->OnDoubleClick = [this] {
    if (FCurrentExpressionVariable) OpenExpressionVariablePropertiesForm();
  };
  layout->addWidget(expressionLabel);
  layout->addWidget(rvExpression);

  auto* lists = new QHBoxLayout;
  // Puts a labelled list into the row. The stretches 3, 1 and 1 used below give the variables
  // three fifths of the width that is free to share.
  const auto addList = [this, lists](const QString& ACaption, TSVirtualTree* ATree, int AStretch) {
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(ACaption, this);
    label->setBuddy(ATree);
    column->addWidget(label);
    column->addWidget(ATree);
    lists->addLayout(column, AStretch);
  };
  vtvSheetObjects = new TSVirtualTree(this);
  vtvSheetObjects->Model().SetColumns({QString(), QString()});
  // A short name leaves most of its row empty: the whole row picks the variable.
  vtvSheetObjects->RowDblClick = true;
  vtvSheetObjects->OnNodeDblClick = [this](TSVirtualTree*, TSVirtualNode* ANode, bool& AHandled) {
    vtvSheetObjectsNodeDblClick(ANode);
    AHandled = true;
  };
  vtvOperators = new TSVirtualTree(this);
  vtvOperators->Mode = TSVirtualTreeMode::vtmListBox;
  vtvFunctions = new TSVirtualTree(this);
  vtvFunctions->Mode = TSVirtualTreeMode::vtmListBox;
  for (const QString& tag : OperatorTags()) vtvOperators->AddChild(nullptr, {tag});
  for (const auto& [name, count] : FunctionTags()) vtvFunctions->AddChild(nullptr, {name});
  QStringList functionNames;
  for (const auto& [name, count] : FunctionTags()) functionNames << name;
  FitListToNames(*vtvOperators, OperatorTags());
  FitListToNames(*vtvFunctions, functionNames);
  vtvOperators->OnNodeDblClick = [this](TSVirtualTree*, TSVirtualNode* ANode, bool& AHandled) {
    // Operators go in with 0 arguments, as they stand; the brackets in the list are single
    // characters and not a pair.
    if (ANode) InsertOperator(OperatorTags().value(ANode->Index()), 0);
    AHandled = true;
  };
  vtvFunctions->OnNodeDblClick = [this](TSVirtualTree*, TSVirtualNode* ANode, bool& AHandled) {
    if (ANode && ANode->Index() < FunctionTags().size()) {
      const auto& [name, count] = FunctionTags()[ANode->Index()];
      InsertOperator(name, count);
    }
    AHandled = true;
  };
  // The space bar acts as a double click on the first selected node.
  for (TSVirtualTree* tree : {vtvSheetObjects, vtvOperators, vtvFunctions}) {
    auto* space = new QAction(tree);
    // The three trees use the same key. The widget context limits each action to the tree that has
    // the focus, so the shortcuts do not compete.
    space->setShortcut(Qt::Key_Space);
    space->setShortcutContext(Qt::WidgetShortcut);
    tree->addAction(space);
    connect(space, &QAction::triggered, tree, [tree] {
      const QList<TSVirtualNode*> selected = tree->SelectedNodes();
      // Calls the same handler as the mouse does, so both ways of inserting stay alike. With
      // nothing selected the key does nothing.
      if (selected.isEmpty() || !tree->OnNodeDblClick) return;
      bool handled = false;
      tree->OnNodeDblClick(tree, selected.first(), handled);
    });
  }
  addList(QStringLiteral(" &Variabili:"), vtvSheetObjects, 3);
  addList(QStringLiteral(" &Operatori:"), vtvOperators, 1);
  addList(QStringLiteral(" &Funzioni:"), vtvFunctions, 1);
  layout->addLayout(lists, 1);

  pmExpressionEditor = new QMenu(this);
  const auto addEdit = [this](const QString& ACaption, const QKeySequence& AKeys, auto ASlot) {
    QAction* action = pmExpressionEditor->addAction(ACaption);
    action->setShortcut(AKeys);
    connect(action, &QAction::triggered, rvExpression, ASlot);
    return action;
  };
  addEdit(QStringLiteral("Annulla"), QKeySequence::Undo, &QTextEdit::undo);
  addEdit(QStringLiteral("Ripristina"), QKeySequence::Redo, &QTextEdit::redo);
  pmExpressionEditor->addSeparator();
  addEdit(QStringLiteral("Taglia"), QKeySequence::Cut, &QTextEdit::cut);
  addEdit(QStringLiteral("Copia"), QKeySequence::Copy, &QTextEdit::copy);
  addEdit(QStringLiteral("Incolla"), QKeySequence::Paste, &QTextEdit::paste);
  pmExpressionEditor->addSeparator();
  mniExpressionVariableProperties = pmExpressionEditor->addAction(QStringLiteral("&Proprietà..."));
  mniExpressionVariableProperties->setToolTip(QStringLiteral("Proprietà"));
  connect(mniExpressionVariableProperties, &QAction::triggered, this, [this] { OpenExpressionVariablePropertiesForm(); });
  // Replaces the text editor's standard menu with the one built above, whose properties entry
  // depends on the current variable.
  rvExpression->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(rvExpression, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& APosition) { rvExpressionContextPopup(APosition); });

  // Two signals keep the frame in step: a change of the text updates the variable lists, a change
  // of the selection updates the current variable. They are connected last, so the set-up above
  // does not set them off.
  connect(rvExpression->document(), &QTextDocument::contentsChanged, this, [this] { rvExpressionItemAction(); });
  connect(rvExpression, &QTextEdit::selectionChanged, this, [this] { UpdateCurrentExpressionVariable(); });
}

TSExpressionEditorFrame::~TSExpressionEditorFrame() {
  // The text goes first, while the variables its items name still exist.
  ClearExpression();
}

// Being busy keeps rvExpressionItemAction from moving the variables to the undo list as their
// items vanish. The undo steps go too, as they could bring back items whose variables are about to
// be dropped. FBusy is false on return, so a caller that goes on filling the text must set it
// again.
void TSExpressionEditorFrame::ClearExpression() {
  FBusy = true;
  rvExpression->clear();
  rvExpression->document()->clearUndoRedoStacks();
  FBusy = false;
}

// Searches both lists, so an item that undo has just restored still finds its variable. The
// pointer leads into a list and holds only until that list changes.
TSExpressionEditorFrame::TSEditorVariable* TSExpressionEditorFrame::FindVariable(quint64 AId) {
  for (TSEditorVariables* list : {&FExpressionVariables, &FUndoExpressionVariables})
    for (TSEditorVariable& item : *list)
      if (item.Id == AId) return &item;
  return nullptr;
}

TSExpressionEditorFrame::TSEditorVariable* TSExpressionEditorFrame::FindVariable(const TSSheetValueVariable* AVariable) {
  for (TSEditorVariables* list : {&FExpressionVariables, &FUndoExpressionVariables})
    for (TSEditorVariable& item : *list)
      if (item.Variable.get() == AVariable) return &item;
  return nullptr;
}

bool TSExpressionEditorFrame::KnowsVariable(quint64 AId) const {
  return const_cast<TSExpressionEditorFrame*>(this)->FindVariable(AId) != nullptr;
}

// The object is held by a unique_ptr, so the returned pointer stays good when the entry later
// moves between the two lists; a pointer to the entry itself would not.
TSSheetValueVariable* TSExpressionEditorFrame::AppendVariable(std::unique_ptr<TSSheetValueVariable> AVariable) {
  FExpressionVariables.push_back({NewExpressionVariableId(), std::move(AVariable)});
  return FExpressionVariables.back().Variable.get();
}

QList<TSSheetValueVariable*> TSExpressionEditorFrame::ExpressionVariables() const {
  QList<TSSheetValueVariable*> result;
  for (const TSEditorVariable& item : FExpressionVariables) result.append(item.Variable.get());
  return result;
}

QList<TSSheetValueVariable*> TSExpressionEditorFrame::UndoExpressionVariables() const {
  QList<TSSheetValueVariable*> result;
  for (const TSEditorVariable& item : FUndoExpressionVariables) result.append(item.Variable.get());
  return result;
}

// Null for an ordinary character, for another kind of object and for an item whose variable is
// unknown. An id of 0 finds nothing, because ids start at 1.
TSSheetValueVariable* TSExpressionEditorFrame::VariableAt(int APosition) const {
  QTextDocument& document = *rvExpression->document();
  if (document.characterAt(APosition) != QChar::ObjectReplacementCharacter) return nullptr;
  TSEditorVariable* item =
      const_cast<TSExpressionEditorFrame*>(this)->FindVariable(ExpressionItemId(ExpressionCharFormatAt(document, APosition)));
  return item ? item->Variable.get() : nullptr;
}

QTextCharFormat TSExpressionEditorFrame::VariableItemFormat(TSSectionKind ASectionKind, bool AInvalid) const {
  QTextCharFormat format;
  format.setFontFamilies({ExpressionEditorFontName});
  format.setFontPointSize(AInvalid ? 10 : 9);
  format.setFontWeight(QFont::Bold);
  // Sections that are not secondary take the primary colour. An invalid variable also stands out
  // by a larger size and a red underline.
  format.setForeground(SectionKindColor(ASectionKind == TSSectionKind::sckSecondary ? TSSectionKind::sckSecondary
                                                                                    : TSSectionKind::sckPrimary));
  if (AInvalid) {
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    format.setUnderlineColor(Qt::red);
  }
  return format;
}

// Loads a field for editing; either argument may be null and leaves its part empty. The order
// matters: the text is cleared before the variables its items name, the section tags are refreshed
// before variables take their tags from them, and the variables exist before the stored text is
// turned into items.
void TSExpressionEditorFrame::Link(TSResponseSheet* AResponseSheet, TSCustomValue* ACustomValue) {
  FResponseSheet = AResponseSheet;
  FCustomValue = ACustomValue;
  FDatamart = AResponseSheet ? AResponseSheet->GetDatamart() : nullptr;
  ExpressionEditorMode = TSExpressionEditorMode::edmCustomValue;
  ClearExpression();
  FExpressionVariables.clear();
  FUndoExpressionVariables.clear();
  FCurrentExpressionVariable = nullptr;

  LevelEntities.clear();
  if (AResponseSheet) {
    // The same entities the field binds its references against when the sheet opens.
    TSList kernelLevelEntities(false);
    AResponseSheet->SheetCustomization->GetKernelLevelEntities(kernelLevelEntities);
    for (TSObject* entity : kernelLevelEntities) LevelEntities.append(static_cast<TSLevelEntity*>(entity));
  }
  TSBand* band = AResponseSheet ? AResponseSheet->DataBand : nullptr;
  if (band) band->UpdateSectionsExpressionTags();

  if (ACustomValue)
    for (const TSSheetValueVariable* stored : ACustomValue->SheetValueVariables) {
      // The editor works on copies, so the field keeps its variables until Apply replaces them.
      auto copy = std::make_unique<TSSheetValueVariable>();
      copy->Flags = stored->Flags;
      // The mark starts clear and is set below for each variable that a reference names, which
      // then decides which ones stay.
      copy->Flags.Exclude(TSExpressionVariableFlag::evfInUse);
      copy->SetExpressionTag(stored->GetExpressionTag());
      copy->SectionKind = stored->SectionKind;
      copy->SeasonId = stored->SeasonId;
      copy->IntervalKind = stored->IntervalKind;
      copy->IntervalId = stored->IntervalId;
      copy->Value = stored->Value;
      // A variable that was valid is looked up again in the present sections. If its section is
      // found, its tag is rebuilt: section tag S1 and value code QTY give S1.QTY. If the section
      // or the value is gone, it keeps the stored tag and becomes invalid.
      if (!copy->Flags.Contains(TSExpressionVariableFlag::evfInvalid)) {
        const TSSection* section = nullptr;
        if (band)
          for (const auto& candidate : band->Sections)
            if (candidate->Kind == stored->SectionKind && candidate->SeasonId == stored->SeasonId &&
                candidate->IntervalKind == stored->IntervalKind && candidate->IntervalId == stored->IntervalId) {
              section = candidate.get();
              break;
            }
        if (section && stored->Value)
          copy->SetExpressionTag(section->ExpressionTag + u'.' + stored->Value->GetCode());
        else
          copy->Flags.Include(TSExpressionVariableFlag::evfInvalid);
      }
      // Invalid variables are appended as well. The stored text names variables by their index, so
      // leaving one out here would shift every reference after it.
      AppendVariable(std::move(copy));
    }

  // The stored text, each reference turned back into an item.
  FBusy = true;
  const QString stored = ACustomValue ? ACustomValue->Expression : QString();
  const QList<TSStoredExpressionReference> references =
      FindStoredExpressionReferences(stored, int(FExpressionVariables.size()), LevelEntities);
  QTextCursor cursor(rvExpression->document());
  // Marks the end of the stored text already copied. For a reference at position 4 with length 5,
  // characters 0 to 3 go in as plain text, the item follows, and done becomes 9, where the next
  // plain piece begins.
  int done = 0;
  for (const TSStoredExpressionReference& reference : references) {
    cursor.insertText(stored.mid(done, reference.Position - done), ExpressionPlainFormat());
    TSSheetValueVariable* variable = FExpressionVariables[std::size_t(reference.VariableIndex)].Variable.get();
    // InsertExpressionVariable writes at the editor's own cursor, so the local one is handed over
    // before the call and fetched again after it.
    rvExpression->setTextCursor(cursor);
    InsertExpressionVariable(variable, reference.DisplayTag, reference.LevelEntity, reference.LevelKind,
                             variable->SectionKind, false);
    cursor = rvExpression->textCursor();
    variable->Flags.Include(TSExpressionVariableFlag::evfInUse);
    done = reference.Position + reference.Length;
  }
  cursor.insertText(stored.mid(done), ExpressionPlainFormat());
  // Loading is not an edit: undo must not be able to take the loaded expression apart.
  rvExpression->document()->clearUndoRedoStacks();
  FBusy = false;
  // Variables that no reference names are dropped.
  for (int i = int(FExpressionVariables.size()) - 1; i >= 0; --i)
    if (!FExpressionVariables[std::size_t(i)].Variable->Flags.Contains(TSExpressionVariableFlag::evfInUse))
      FExpressionVariables.erase(FExpressionVariables.begin() + i);
  FillSheetObjects();
  UpdateSheetObjectNodes();
}

// Builds a tree of two levels, sections with their slices, from the primary and secondary
// sections. The section and slice pointers kept in the nodes are what the double click and
// SliceNodeOf work from.
void TSExpressionEditorFrame::FillSheetObjects() {
  vtvSheetObjects->BeginUpdate();
  vtvSheetObjects->Clear();
  const TSBand* band = FResponseSheet ? FResponseSheet->DataBand : nullptr;
  if (band)
    for (const auto& section : band->Sections) {
      if (section->Kind != TSSectionKind::sckPrimary && section->Kind != TSSectionKind::sckSecondary) continue;
      TSVirtualNode* sectionNode = nullptr;
      for (const auto& slice : section->Slices) {
        // The edited field is left out of its own list, so it cannot be picked as a variable of
        // itself.
        if (!slice->Value || slice->Value == FCustomValue) continue;
        // The section's node is made with its first usable slice, so a section without one leaves
        // no empty heading.
        if (!sectionNode) {
          sectionNode = vtvSheetObjects->AddChild(nullptr, {section->GetCaption(), section->ExpressionTag});
          sectionNode->ImageIndex = section->GetImageIndex();
          sectionNode->SetDataObject(section.get());
        }
        QString caption = slice->GetCaption();
        // The unit follows the caption when it has a description: Peso with the unit kg reads
        // "Peso (kg)".
        if (const TSUnitOfMeasurement* unit = slice->Value->GetDataUnitOfMeasurement();
            unit && !unit->GetDescription().isEmpty())
          caption += QStringLiteral(" (") + unit->GetDescription() + u')';
        TSVirtualNode* node =
            vtvSheetObjects->AddChild(sectionNode, {caption, section->ExpressionTag + u'.' + slice->Value->GetCode()});
        node->ImageIndex = slice->GetImageIndex();
        node->SetDataObject(slice.get());
      }
      if (sectionNode) vtvSheetObjects->SetExpanded(sectionNode, true);
    }
  vtvSheetObjects->EndUpdate();
  vtvSheetObjects->AdjustColumnsWidth();
  // Captionless columns get only their minimum width: the captions of the slices would be
  // cut to nothing, and a double click could not reach a label.
  vtvSheetObjects->resizeColumnToContents(0);
}

// Looks among the live variables alone; one that waits in the undo list does not count as used. If
// two live variables share a place, the first is returned.
TSSheetValueVariable* TSExpressionEditorFrame::SliceVariable(const TSSlice* ASlice) const {
  if (!ASlice || !ASlice->Section) return nullptr;
  for (const TSEditorVariable& item : FExpressionVariables)
    if (SameVariablePlace(*item.Variable, *ASlice->Section, ASlice->Value)) return item.Variable.get();
  return nullptr;
}

// AVariable must not be null: SliceVariable returns null for a slice that is not in use, so a null
// argument would match the first such node. The result is null when the variable's slice is not in
// the tree.
TSVirtualNode* TSExpressionEditorFrame::SliceNodeOf(const TSSheetValueVariable* AVariable) const {
  const TSVirtualNode* root = vtvSheetObjects->RootNode();
  for (int i = 0; i < root->ChildCount(); ++i)
    for (int j = 0; j < root->Child(i)->ChildCount(); ++j) {
      TSVirtualNode* node = root->Child(i)->Child(j);
      if (SliceVariable(node->DataObject<TSSlice>()) == AVariable) return node;
    }
  return nullptr;
}

void TSExpressionEditorFrame::UpdateSheetObjectNodes() {
  // The nodes ask SliceVariable as they are painted.
  vtvSheetObjects->viewport()->update();
}

// Puts a reference at the editor's cursor, in place of any selection, as one character, so the
// caret and deletion treat it as a whole. The variable must already be in one of the two lists, or
// nothing is inserted. A level entity takes precedence over ALevelKind for the prefix.
void TSExpressionEditorFrame::InsertExpressionVariable(TSSheetValueVariable* AVariable, const QString& ATag,
                                                       TSLevelEntity* ALevelEntity, TSVariableLevelKind ALevelKind,
                                                       TSSectionKind ASectionKind, bool AAdvanceCaret) {
  const TSEditorVariable* item = FindVariable(AVariable);
  if (!item) return;
  const QString prefix = ALevelEntity ? ALevelEntity->ExpressionTag() : GetVariableLevelKindPrefix(ALevelKind);
  const QString text = ExpressionReferenceText(prefix, AVariable->GetExpressionTag(), ATag);
  QTextCharFormat format = MakeMergeTagFormat(
      VariableItemFormat(ASectionKind, AVariable->Flags.Contains(TSExpressionVariableFlag::evfInvalid)), text,
      ExpressionVariableItemTag);
  // The id ties the item to its variable. It travels with the format through copy, paste and undo,
  // which is how rvExpressionItemAction recognises the item later.
  format.setProperty(ExpressionVariableIdProperty, QVariant::fromValue<qulonglong>(item->Id));
  QTextCursor cursor = rvExpression->textCursor();
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
  // Steps over the character after the new item unless it is a comma or the end of the text. In
  // "Abs()" with the caret between the brackets, it ends up after the closing one, ready for an
  // operator; in "Max(,)" it stays before the comma.
  if (AAdvanceCaret) {
    const QChar next = rvExpression->document()->characterAt(cursor.position());
    if (next != u',' && next != QChar::ParagraphSeparator && !next.isNull()) cursor.movePosition(QTextCursor::NextCharacter);
  }
  // Without this reset, text typed next would carry on with the item's format and its variable id.
  cursor.setCharFormat(ExpressionPlainFormat());
  rvExpression->setTextCursor(cursor);
  rvExpression->setCurrentCharFormat(ExpressionPlainFormat());
}

// Inserts a name, with brackets and commas if it takes arguments, and leaves the caret at the
// first argument. Max with 2 gives "Max(,)" and If with 3 gives "If(,,)", in both cases with the
// caret after the opening bracket. The edit block makes this one undo step.
void TSExpressionEditorFrame::InsertOperator(const QString& AName, int AArgumentCount) {
  QTextCursor cursor = rvExpression->textCursor();
  cursor.beginEditBlock();
  if (AArgumentCount <= 0) {
    cursor.insertText(AName, ExpressionPlainFormat());
  } else {
    cursor.insertText(AName + u'(', ExpressionPlainFormat());
    const int caret = cursor.position();
    cursor.insertText(QString(AArgumentCount - 1, u',') + u')', ExpressionPlainFormat());
    cursor.setPosition(caret);
  }
  cursor.endEditBlock();
  rvExpression->setTextCursor(cursor);
  rvExpression->setFocus();
}

void TSExpressionEditorFrame::InsertSliceVariable(TSSlice* ASlice) {
  if (!ASlice || !ASlice->Section || !ASlice->Value) return;
  TSSheetValueVariable* variable = SliceVariable(ASlice);
  // A slice used twice shares one live variable, so a new one is made just for the first use.
  if (!variable) {
    const TSSection& section = *ASlice->Section;
    auto created = std::make_unique<TSSheetValueVariable>();
    created->SetExpressionTag(section.ExpressionTag + u'.' + ASlice->Value->GetCode());
    created->SectionKind = section.Kind;
    created->SeasonId = section.SeasonId;
    created->IntervalKind = section.IntervalKind;
    created->IntervalId = section.IntervalId;
    created->Value = ASlice->Value;
    // Appended before its item is inserted, because InsertExpressionVariable refuses a variable it
    // cannot find.
    variable = AppendVariable(std::move(created));
  }
  InsertExpressionVariable(variable, {}, nullptr, TSVariableLevelKind::vlkCurrent, variable->SectionKind, true);
  rvExpression->setFocus();
  UpdateSheetObjectNodes();
}

void TSExpressionEditorFrame::vtvSheetObjectsNodeDblClick(TSVirtualNode* ANode) {
  // Nodes at level 0 are sections, whose data object is not a slice, so they must stop here.
  if (!ANode || ANode->Level() == 0) return;
  InsertSliceVariable(ANode->DataObject<TSSlice>());
}

// Brings the two lists into line with the items present in the text after each edit. It works from
// a full scan of the document, so it need not know whether typing, cutting, pasting or undo caused
// the change.
void TSExpressionEditorFrame::rvExpressionItemAction() {
  if (FBusy) return;
  FBusy = true;
  QTextDocument& document = *rvExpression->document();
  QList<quint64> ids;
  for (int p = 0; p < document.characterCount(); ++p)
    if (document.characterAt(p) == QChar::ObjectReplacementCharacter)
      if (const quint64 id = ExpressionItemId(ExpressionCharFormatAt(document, p)); id != 0) ids.append(id);
  // Items that came back (undo, redo, paste within the editor) bring their variables back,
  // the same objects; variables that no item names any more wait in the undo list.
  for (const quint64 id : ids) {
    const auto back = std::find_if(FUndoExpressionVariables.begin(), FUndoExpressionVariables.end(),
                                   [id](const TSEditorVariable& A) { return A.Id == id; });
    // An id that occurs twice in the text finds nothing the second time, as its entry has already
    // moved back.
    if (back == FUndoExpressionVariables.end()) continue;
    FExpressionVariables.push_back(std::move(*back));
    FUndoExpressionVariables.erase(back);
  }
  const QSet<quint64> present(ids.begin(), ids.end());
  // The index stays put after an erase, because the next entry has moved into the freed place.
  for (std::size_t i = 0; i < FExpressionVariables.size();) {
    if (present.contains(FExpressionVariables[i].Id)) {
      ++i;
      continue;
    }
    // The current variable must be a live one; otherwise the properties dialog could act on a
    // reference that has left the text.
    if (FExpressionVariables[i].Variable.get() == FCurrentExpressionVariable) FCurrentExpressionVariable = nullptr;
    FUndoExpressionVariables.push_back(std::move(FExpressionVariables[i]));
    FExpressionVariables.erase(FExpressionVariables.begin() + std::ptrdiff_t(i));
  }
  UpdateSheetObjectNodes();
  FBusy = false;
}

// Gives the text as the user sees it, each item replaced by its visible text: an item showing
// S1.QTY followed by *2 becomes "S1.QTY*2". Separators become blanks, including the one that ends
// the document, which the trim then removes. CheckExpression and Apply both start from this text.
QString TSExpressionEditorFrame::GetExpressionText() const {
  const QTextDocument& document = *rvExpression->document();
  QString text;
  for (int p = 0; p < document.characterCount(); ++p) {
    const QChar c = document.characterAt(p);
    if (c == QChar::ObjectReplacementCharacter)
      text += MergeTagAt(document, p).Text;
    else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar::Nbsp)
      text += u' ';
    else
      text += c;
  }
  return text.trimmed();
}

// The current variable exists only while exactly one character is selected and that character is a
// variable item. A wider selection or a bare caret clears it. The list's selection follows, so the
// matching slice is the one highlighted.
void TSExpressionEditorFrame::UpdateCurrentExpressionVariable() {
  if (FBusy) return;
  FBusy = true;
  vtvSheetObjects->BeginUpdate();
  for (TSVirtualNode* node : vtvSheetObjects->SelectedNodes()) vtvSheetObjects->SetSelected(node, false);
  FCurrentExpressionVariable = nullptr;
  const QTextCursor cursor = rvExpression->textCursor();
  TSSheetValueVariable* variable =
      cursor.selectionEnd() - cursor.selectionStart() == 1 ? VariableAt(cursor.selectionStart()) : nullptr;
  TSDisplayKind kind = TSDisplayKind::dkNone;
  TSLevelEntity* entity = nullptr;
  TSVariableLevelKind level = TSVariableLevelKind::vlkCurrent;
  // The display kind and the level are read from the item's text and not from the variable, since
  // several items can share one variable and show it in different ways. If the text cannot be
  // parsed, there is no current variable.
  if (variable &&
      ParseExpressionVariableText(MergeTagAt(*rvExpression->document(), cursor.selectionStart()).Text, FDatamart, kind,
                                  entity, level)) {
    FCurrentExpressionVariable = variable;
    FCurrentDisplayKind = kind;
    FCurrentLevelEntity = entity;
    FCurrentVariableLevelKind = level;
    FCurrentSectionKind = variable->SectionKind;
    if (TSVirtualNode* node = SliceNodeOf(variable)) vtvSheetObjects->SetSelected(node, true);
  }
  vtvSheetObjects->EndUpdate();
  FBusy = false;
}

void TSExpressionEditorFrame::rvExpressionContextPopup(const QPoint& APosition) {
  mniExpressionVariableProperties->setVisible(FCurrentExpressionVariable != nullptr);
  pmExpressionEditor->popup(rvExpression->viewport()->mapToGlobal(APosition));
}

// Needs a current variable and reports a cancel without one. The dialog starts from the display
// kind and level that the last selection change recorded.
int TSExpressionEditorFrame::OpenExpressionVariablePropertiesForm() {
  if (!FCurrentExpressionVariable) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  TfrmExpressionVariableProperties form(this);
  return form.Open(this, FCurrentDisplayKind, FCurrentLevelEntity, FCurrentVariableLevelKind);
}

// Replaces the selected item with one for the same variable but a new display kind or level. It
// relies on the item still being selected, since the insertion overwrites the selection; with none
// the old item would remain beside the new one.
void TSExpressionEditorFrame::ModifyVariable(TSDisplayKind ADisplayKind, TSLevelEntity* ALevelEntity,
                                             TSVariableLevelKind ALevelKind) {
  if (!FCurrentExpressionVariable) return;
  QString tag;
  GetDisplayKindTag(ADisplayKind, tag);
  InsertExpressionVariable(FCurrentExpressionVariable, tag, ALevelEntity, ALevelKind, FCurrentSectionKind, false);
}

// Checks the syntax without storing anything. An empty expression is accepted if the user answers
// yes. AFlags is cleared at the start and filled while the text is reduced, so it is set even if
// the parser then refuses the expression.
bool TSExpressionEditorFrame::CheckExpression(TSExpressionFlags& AFlags) {
  AFlags = {};
  const QString text = GetExpressionText();
  if (text.isEmpty()) return ShowEventMessage(EmptyExpressionQuestion, {}, false) == TSMsgAnswer::Yes;
  QList<TSExpressionVariable*> variables;
  for (const TSEditorVariable& item : FExpressionVariables) variables.append(item.Variable.get());
  const QString reduced = ReducedExpressionText(text, variables, LevelEntities, AFlags);
  // The text goes to the parser as it stands (UTF-16): names in any script survive.
  TSExpressionParser parser;
  // The reduced text may refer to X and Y, so the parser must know both names. The expression is
  // added to the parser but its value is not asked for, so the zeros do not matter.
  double x = 0.0, y = 0.0;
  parser.DefineVariable(QStringLiteral("X"), &x);
  parser.DefineVariable(QStringLiteral("Y"), &y);
  int index = -1;
  TSParserError error;
  if (parser.TryAddExpression(reduced, index, error)) return true;
  // The parser's own message is preferred; the general one stands in when it gives no number.
  const int message = error.MessageId != 0 ? error.MessageId : SyntaxErrorMessage;
  rvExpression->setFocus();
  NotifyControlMessage(rvExpression, message);
  return false;
}

// True means no cycle was found, and also that there was nothing to check: another editor mode or
// no customization. The search gets the editor's live variables because the field itself still
// holds the old ones until Apply.
bool TSExpressionEditorFrame::CheckCircularReferences() {
  if (ExpressionEditorMode != TSExpressionEditorMode::edmCustomValue) return true;
  if (!FResponseSheet || !FResponseSheet->SheetCustomization) return true;
  QList<const TSSheetValueVariable*> variables;
  for (const TSEditorVariable& item : FExpressionVariables) variables.append(item.Variable.get());
  QStringList path;
  if (!FindCustomValueCycle(FResponseSheet->SheetCustomization->CustomValues, FCustomValue, variables, path))
    return true;
  rvExpression->setFocus();
  // The message shows the path of the cycle, joined by the user's list separator.
  NotifyControlMessage(rvExpression, CircularReferenceMessage,
                       {path.join(QString(UserFormatSettings().ListSeparator))});
  return false;
}

// Writes the text and the live variables back to the field. It checks nothing itself, so the two
// check methods have to run first.
void TSExpressionEditorFrame::Apply() {
  if (!FCustomValue) return;
  QStringList names;
  // The names must be in the order in which the loop below adds the variables, since Link finds a
  // variable by its index: with S1.QTY and S2.QTY in the list, index 0 is the first and index 1
  // the second. Sorting or filtering one loop alone would bind references to the wrong variables.
  for (const TSEditorVariable& item : FExpressionVariables) names.append(item.Variable->GetExpressionTag());
  FCustomValue->Expression = StoredExpressionText(GetExpressionText(), names, LevelEntities);
  FCustomValue->SheetValueVariables.Clear();
  for (const TSEditorVariable& item : FExpressionVariables) {
    const TSSheetValueVariable& from = *item.Variable;
    // New objects are stored, so later editing in the frame does not reach the field.
    auto* variable = new TSSheetValueVariable;
    variable->SetExpressionTag(from.GetExpressionTag());
    variable->IntervalId = from.IntervalId;
    variable->SeasonId = from.SeasonId;
    variable->SectionKind = from.SectionKind;
    variable->IntervalKind = from.IntervalKind;
    variable->Value = from.Value;
    // Of the flags just the invalid one is carried over, and a variable without a value becomes
    // invalid as well. The in-use mark is left behind, as it serves loading alone.
    if (!from.Value || from.Flags.Contains(TSExpressionVariableFlag::evfInvalid))
      variable->Flags.Include(TSExpressionVariableFlag::evfInvalid);
    FCustomValue->SheetValueVariables.Add(variable);
  }
}
