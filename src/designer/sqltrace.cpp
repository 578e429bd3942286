// The SQL trace window, the toggling of traced engine kinds and the blanking of passwords.
#include "designer/sqltrace.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>

#include "data/dataplan.h"
#include "designer/sqleditorframe.h"
#include "gui/menus.h"
#include "gui/virtualtree.h"
#include "query/listdataengine.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/loginsecret.h"
#include "repository/table.h"
#include "repository/tabletree.h"
#include "shell/application.h"
#include "shell/singleforms.h"

// Lets a node's QVariant hold this struct; NodeData later checks for exactly this type before it
// reads the value.
Q_DECLARE_METATYPE(TSTraceNodeData)

namespace {

constexpr int TraceFolderImage = 39;
constexpr int TraceOpenFolderImage = 40;

bool IsTraceSecret(QStringView AText, const QStringList& ASecrets) {
  // Empty text is ruled out first, and empty entries are skipped below, so a database without a
  // password does not cause every '' literal to be masked. The comparison with the list is
  // case-sensitive.
  if (AText.isEmpty()) return false;
  for (const QString& secret : ASecrets)
    if (!secret.isEmpty() && AText == secret) return true;
  return IsLoginSecret(AText);
}

bool IsTraceSeparator(QChar AChar) {
  // A character outside this list, such as an underscore or @, stays inside the word that is
  // compared with the secrets.
  return AChar.isSpace() || QStringView(u"'\"(),;.=+-*/<>|[]`").contains(AChar);
}

// The password keys of connection strings and of the DBMSs' user commands; group 1 is what
// stays, group 2 the value that is blanked.
const QList<QRegularExpression>& TraceSecretKeyPatterns() {
  // Compiled once and then shared. The patterns run one after another, each on the text the
  // previous one left. In "PWD=abc;" group 1 is "PWD=" and group 2 is "abc", as an unquoted value
  // stops at the semicolon.
  static const QList<QRegularExpression> patterns = [] {
    const auto options = QRegularExpression::CaseInsensitiveOption;
    return QList<QRegularExpression>{
        QRegularExpression(QStringLiteral(R"re(\b((?:password|pwd)\s*=\s*)("[^"]*"|[^;'"\s)]+))re"), options),
        QRegularExpression(QStringLiteral(R"re(\b(identified\s+by\s+)('(?:[^']|'')*'|"[^"]*"|\w+))re"), options),
        QRegularExpression(QStringLiteral(R"re(\b(password\s+)('(?:[^']|'')*'))re"), options),
    };
  }();
  return patterns;
}

// The mask in place of a value, keeping the quotes that enclose it.
QString TraceMaskedValue(QStringView AValue) {
  const QString mask = QString::fromUtf16(SQLSecretMask);
  // The length test matters for a lone quote character, whose front and back are the same
  // character without enclosing anything.
  if (AValue.size() >= 2 && (AValue.front() == u'\'' || AValue.front() == u'"') && AValue.back() == AValue.front())
    return AValue.front() + mask + AValue.back();
  return mask;
}

QString MaskTraceSecretKeys(const QString& AText) {
  QString text = AText;
  for (const QRegularExpression& pattern : TraceSecretKeyPatterns()) {
    // The result is built apart from text, because the match iterator and the views still refer to
    // text until the loop is over.
    QString result;
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      // Copies everything since the previous value, group 1 included. For "PWD=abc;X" this is
      // "PWD=", then the mask follows, last becomes 7, and ";X" is added after the loop.
      result += QStringView(text).mid(last, match.capturedStart(2) - last);
      result += TraceMaskedValue(match.capturedView(2));
      last = match.capturedEnd(2);
    }
    // Group 2 follows a non-empty group 1, so any match leaves last above 0; zero means that the
    // pattern found nothing and text can stay as it is.
    if (last == 0) continue;
    result += QStringView(text).mid(last);
    text = std::move(result);
  }
  return text;
}

}  // namespace

void ToggleTraceDataEngineKind(TSDataEngineKind AKind) {
  // Must be a reference: the change has to reach the shared set that decides which engines are
  // traced.
  TSDataEngineKinds& kinds = TracedDataEngineKinds();
  if (kinds.Contains(AKind)) kinds.Exclude(AKind);
  else kinds.Include(AKind);
}

QString MaskSQLSecrets(const QString& AText, const QStringList& ASecrets) {
  // Two passes: this one blanks values by the key in front of them, even if the value is in no
  // list; the loop below blanks literals and words that equal a known secret, wherever they stand.
  const QString text = MaskTraceSecretKeys(AText);
  QString result;
  result.reserve(text.size());
  const qsizetype n = text.size();
  qsizetype i = 0;
  const QString mask = QString::fromUtf16(SQLSecretMask);
  while (i < n) {
    const QChar c = text[i];
    if (c == u'\'' || c == u'"') {
      // A literal or quoted name, its doubled quotes standing for one.
      qsizetype end = i + 1;
      // Holds the content with its quotes undoubled, since that is the form a secret has: 'a''b'
      // is compared as a'b. If it is no secret, the original characters are copied, doubled quotes
      // included.
      QString value;
      while (end < n) {
        if (text[end] == c) {
          if (end + 1 < n && text[end + 1] == c) {
            value += c;
            end += 2;
            continue;
          }
          break;
        }
        value += text[end++];
      }
      // One past the closing quote, or the end of the text when the literal is not closed.
      const qsizetype stop = std::min(n, end + 1);
      if (IsTraceSecret(value, ASecrets)) result += c + mask + c;
      else result += QStringView(text).mid(i, stop - i);
      i = stop;
      continue;
    }
    if (!IsTraceSeparator(c)) {
      // A word: what stands between blanks, quotes and the SQL's separators.
      qsizetype end = i + 1;
      while (end < n && !IsTraceSeparator(text[end])) ++end;
      const QStringView word = QStringView(text).mid(i, end - i);
      if (IsTraceSecret(word, ASecrets)) result += mask;
      else result += word;
      i = end;
      continue;
    }
    // Separators pass through unchanged, which keeps the layout of the SQL.
    result += c;
    ++i;
  }
  return result;
}

// ---- window --------------------------------------------------------------------------------

TfrmTrace::TfrmTrace(QWidget* AParent) : TfrmWorkForm(AParent) {
  setWindowTitle(QStringLiteral("Analizza SQL"));
  auto* layout = new QHBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  vtvDictionary = new TSVirtualTree(ClientArea());
  vtvDictionary->setObjectName(QStringLiteral("vtvDictionary"));
  // Two columns without titles: the first shows captions, the second descriptions.
  vtvDictionary->Model().SetColumns({QString(), QString()});
  vtvDictionary->setSelectionMode(QAbstractItemView::SingleSelection);
  vtvDictionary->Init();
  // Nodes store no text; the tree asks for it through this callback, which reads the object behind
  // the node.
  vtvDictionary->OnGetText = [this](const TSVirtualNode* ANode, int AColumn) {
    return vtvDictionaryGetText(ANode, AColumn);
  };
  frameSQLEditor = new TSSQLEditorFrame(ClientArea());
  frameSQLEditor->setObjectName(QStringLiteral("frameSQLEditor"));
  layout->addWidget(vtvDictionary);
  layout->addWidget(frameSQLEditor);

  pbApply->setText(QStringLiteral("&Interrompi analisi"));
  pbApply->setFocusPolicy(Qt::StrongFocus);
  pbApply->show();
  // Drops the click handlers already connected from this button to this form, so that pbApplyClick
  // alone answers. It must run before the connect below, which it would otherwise undo.
  disconnect(pbApply, &QPushButton::clicked, this, nullptr);
  connect(pbApply, &QPushButton::clicked, this, [this] { pbApplyClick(); });

  pmSQLEditor = new QMenu(this);
  mniSQLCopy = pmSQLEditor->addAction(QStringLiteral("&Copia"));
  mniSQLCopy->setToolTip(QStringLiteral("Copia"));
  mniSQLSelectAll = pmSQLEditor->addAction(QStringLiteral("&Seleziona tutto"));
  mniSQLSelectAll->setToolTip(QStringLiteral("Seleziona tutto"));
  connect(mniSQLCopy, &QAction::triggered, this, [this] { mniSQLCopyClick(); });
  connect(mniSQLSelectAll, &QAction::triggered, this, [this] { mniSQLSelectAllClick(); });
  // The handler runs when the menu opens, so both entries match the selection of that moment.
  Menus().SetOnPopup(pmSQLEditor, [this] { pmSQLEditorPopup(); });
  // With this policy the editor emits the signal connected below instead of showing its built-in
  // menu.
  frameSQLEditor->seSQLEditor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(frameSQLEditor->seSQLEditor, &QWidget::customContextMenuRequested, this,
          [this] { Menus().PopupBarMenu(frameSQLEditor->seSQLEditor, pmSQLEditor); });
  resize(ScaledPixels(760), ScaledPixels(520));
}

TfrmTrace::~TfrmTrace() = default;

TSVirtualNode* TfrmTrace::AddTraceNode(TSVirtualNode* AParent, void* AObject, bool AIsFolder,
                                       TSRepositoryObjectKind AKind) {
  TSVirtualNode* node = vtvDictionary->AddChild(AParent);
  // The object is kept as an untyped, borrowed pointer. For a node that is not a folder, AKind
  // alone tells its type: rokCatalog a TSScenery, rokFact a TSUnion, rokMeasureTable a
  // TSTableTree. A pointer passed with another kind would be cast wrongly by the readers.
  node->Data = QVariant::fromValue(TSTraceNodeData{AObject, AIsFolder, AKind});
  // Has to follow the assignment of Data, from which the image is chosen.
  node->ImageIndex = vtvDictionaryGetImageIndex(node);
  return node;
}

const TSTraceNodeData& TfrmTrace::NodeData(const TSVirtualNode* ANode) {
  static const TSTraceNodeData none;
  const auto* data = ANode ? static_cast<const TSTraceNodeData*>(ANode->Data.constData()) : nullptr;
  // A null node, or one whose data is of another type, yields the shared empty record, so callers
  // need no null test of their own.
  return data && ANode->Data.metaType() == QMetaType::fromType<TSTraceNodeData>() ? *data : none;
}

int TfrmTrace::Open(TSDataEngine& ADataEngine, bool AShowTrees) {
  // Remembered for pbApplyClick, which runs after the engine reference is gone from view.
  FDataEngineKind = ADataEngine.Kind();
  FShowTrees = AShowTrees;
  // Tree mode chooses the table trees of the query's own unions; other engines go on.
  if (AShowTrees && FDataEngineKind != TSDataEngineKind::dekShot) return TSModalResult::mrOk;
  // The tree and the editor share the window, and exactly one of them is shown for each call.
  vtvDictionary->setVisible(AShowTrees);
  frameSQLEditor->setVisible(!AShowTrees);
  const TSDatabase* database = ADataEngine.Datamart ? ADataEngine.Datamart->Database.get() : nullptr;
  pbApply->setEnabled(database && database->Opened());
  // Of the traced kinds, a query alone can be cancelled from here.
  pbCancel->setEnabled(FDataEngineKind == TSDataEngineKind::dekShot);
  QString caption;
  switch (FDataEngineKind) {
    case TSDataEngineKind::dekLookup: caption = QStringLiteral("Analizza: decodifica"); break;
    case TSDataEngineKind::dekScan: caption = QStringLiteral("Analizza: cerca nei dati"); break;
    case TSDataEngineKind::dekShelf: caption = QStringLiteral("Analizza: modalità virtuale"); break;
    case TSDataEngineKind::dekShot: caption = QStringLiteral("Analizza: query"); break;
  }
  if (FDataEngineKind != TSDataEngineKind::dekShot) {
    // An engine that is not a list engine, or has no level entity, is described by its own text
    // instead.
    const auto* list = dynamic_cast<const TSListDataEngine*>(&ADataEngine);
    const TSLevelEntity* entity = list ? list->GetLevelEntity() : nullptr;
    caption += u' ' + (entity ? entity->GetDescription() : ADataEngine.GetDescription());
  }
  setWindowTitle(caption);
  if (AShowTrees) FillTrees(ADataEngine);
  else FillSQL(ADataEngine);
  // The content is filled in before this call, which blocks until the user closes the window and
  // returns the choice to the engine.
  return ShowModal();
}

void TfrmTrace::FillSQL(TSDataEngine& ADataEngine) {
  frameSQLEditor->seSQLEditor->clear();
  // Link sets the dialect and also the datamart's names; the names are taken away again below, so
  // the order of the two calls matters.
  frameSQLEditor->Link(ADataEngine.Datamart);
  QStringList lines;
  const auto append = [&lines](const TSSQLCommandStringList& ACommand) {
    lines += ACommand;
    // A blank line after each command keeps them apart in the joined text.
    lines += QString();
  };
  // Commands are listed as preparation, selection and follow-up, with the single SelectCommand in
  // the middle.
  for (const auto& command : ADataEngine.PreCommands) append(*command);
  append(ADataEngine.SelectCommand);
  for (const auto& command : ADataEngine.PostCommands) append(*command);
  // Only the dialect's colouring: the datamart's names stay plain.
  frameSQLEditor->shSQLEditor->SetTableNames({});
  QStringList secrets;
  if (const TSDatabase* database = ADataEngine.Datamart ? ADataEngine.Datamart->Database.get() : nullptr)
    secrets << database->Password;
  // No password reaches the editor, and so none reaches the clipboard.
  frameSQLEditor->seSQLEditor->setPlainText(MaskSQLSecrets(lines.join(u'\n'), secrets));
}

void TfrmTrace::FillTrees(TSDataEngine& ADataEngine) {
  auto* shot = dynamic_cast<TSShot*>(&ADataEngine);
  // Any missing link between the engine and its request leaves request null, and the tree then
  // shows just its root folder.
  const TSQuery* query = shot && shot->Response ? shot->Response->GetQuery() : nullptr;
  const TSRequest* request = query ? query->Request.get() : nullptr;
  vtvDictionary->BeginUpdate();
  vtvDictionary->Clear();
  TSVirtualNode* root = AddTraceNode(nullptr, nullptr, true, TSRepositoryObjectKind::rokCatalog);
  if (request) {
    for (TSScenery* scenery : {request->PrimaryScenery(), request->SecondaryScenery()}) {
      if (!scenery) continue;
      TSVirtualNode* sceneryNode = AddTraceNode(root, scenery, false, TSRepositoryObjectKind::rokCatalog);
      TSVirtualNode* unions = AddTraceNode(sceneryNode, nullptr, true, TSRepositoryObjectKind::rokFact);
      for (const auto& item : ADataEngine.Unions) {
        // Unions are grouped by the identity of their scenery, so each one appears under the
        // scenery it points to.
        if (item->Scenery != scenery) continue;
        TSVirtualNode* unionNode = AddTraceNode(unions, item.get(), false, TSRepositoryObjectKind::rokFact);
        TSVirtualNode* tables = AddTraceNode(unionNode, nullptr, true, TSRepositoryObjectKind::rokMeasureTable);
        for (TSTableTree* tree : item->TableTrees) {
          TSVirtualNode* treeNode = AddTraceNode(tables, tree, false, TSRepositoryObjectKind::rokMeasureTable);
          treeNode->CheckType = TSCheckType::ctRadioButton;
          // The tree the union uses now starts out checked; InternalApply reads the check marks
          // back to find the user's choice.
          treeNode->CheckState = tree == item->TableTree ? Qt::Checked : Qt::Unchecked;
        }
      }
    }
  }
  vtvDictionary->EndUpdate();
  vtvDictionary->FullExpand();
  // Every node is expanded: each column is as wide as its widest node, indentation,
  // radio button and icon included.
  for (int column = 0; column < vtvDictionary->Model().columnCount(); ++column)
    vtvDictionary->resizeColumnToContents(column);
}

QString TfrmTrace::vtvDictionaryGetText(const TSVirtualNode* ANode, int AColumn) const {
  const TSTraceNodeData& data = NodeData(ANode);
  if (data.IsFolder) {
    // A folder has a caption but no description, so its second column stays empty.
    if (AColumn != 0) return {};
    switch (data.Kind) {
      case TSRepositoryObjectKind::rokCatalog: return QStringLiteral("Scenari");
      case TSRepositoryObjectKind::rokMeasureTable: return QStringLiteral("Tabelle");
      default: return GetRepositoryObjectKindPluralCaption(data.Kind);
    }
  }
  // Also catches the empty record that NodeData returns for a node without trace data.
  if (!data.Object) return {};
  // The kind decides the cast and must agree with what FillTrees stored; the default branch takes
  // the object for a table tree.
  switch (data.Kind) {
    case TSRepositoryObjectKind::rokCatalog: {
      const auto* scenery = static_cast<const TSScenery*>(data.Object);
      return AColumn == 0 ? scenery->GetCaption() : scenery->GetDescription();
    }
    case TSRepositoryObjectKind::rokFact: {
      const TSFact* fact = static_cast<const TSUnion*>(data.Object)->Fact;
      if (!fact) return {};
      return AColumn == 0 ? fact->GetTreeCaption() : fact->GetTreeDescription();
    }
    default: {
      const TSTable* table = static_cast<const TSTableTree*>(data.Object)->Table;
      if (!table) return {};
      return AColumn == 0 ? table->GetTreeCaption() : table->GetTreeDescription();
    }
  }
}

int TfrmTrace::vtvDictionaryGetImageIndex(const TSVirtualNode* ANode) const {
  const TSTraceNodeData& data = NodeData(ANode);
  // A folder's image depends on whether it is expanded at the moment of the call.
  if (data.IsFolder) return vtvDictionary->IsExpanded(ANode) ? TraceOpenFolderImage : TraceFolderImage;
  if (!data.Object) return -1;
  switch (data.Kind) {
    case TSRepositoryObjectKind::rokCatalog: return static_cast<const TSScenery*>(data.Object)->GetImageIndex();
    case TSRepositoryObjectKind::rokFact: {
      const TSFact* fact = static_cast<const TSUnion*>(data.Object)->Fact;
      return fact ? fact->GetImageIndex() : -1;
    }
    default: {
      const TSTable* table = static_cast<const TSTableTree*>(data.Object)->Table;
      return table ? table->GetImageIndex() : -1;
    }
  }
}

void TfrmTrace::InternalApply() {
  // When SQL is shown there is nothing to choose, so the unions are left alone.
  if (!FShowTrees) return;
  // Depth first: each union takes the first checked table tree under it.
  TSUnion* current = nullptr;
  // A std::function, because the lambda has to call itself for the levels below.
  std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* ANode) {
    for (int i = 0; i < ANode->ChildCount(); ++i) {
      TSVirtualNode* node = ANode->Child(i);
      const TSTraceNodeData& data = NodeData(node);
      // The folder above the unions carries the same kind, so the folder flag must be tested
      // before the object is taken for a union.
      if (!data.IsFolder && data.Kind == TSRepositoryObjectKind::rokFact) {
        current = static_cast<TSUnion*>(data.Object);
        // Shared by all levels of the search below, so one hit stops every loop. If nothing is
        // checked, the union keeps the table tree it had.
        bool chosen = false;
        std::function<void(TSVirtualNode*)> choose = [&](TSVirtualNode* AChild) {
          for (int j = 0; j < AChild->ChildCount() && !chosen; ++j) {
            TSVirtualNode* child = AChild->Child(j);
            const TSTraceNodeData& childData = NodeData(child);
            if (!childData.IsFolder && childData.Kind == TSRepositoryObjectKind::rokMeasureTable &&
                child->CheckState == Qt::Checked) {
              // With trees A and B under the tables folder and B checked, the search enters the
              // folder, passes A, stores B here and stops.
              current->TableTree = static_cast<TSTableTree*>(childData.Object);
              chosen = true;
            }
            choose(child);
          }
        };
        choose(node);
        // The union's subtree has been searched by choose, so walk does not enter it again.
        continue;
      }
      walk(node);
    }
  };
  walk(vtvDictionary->RootNode());
}

void TfrmTrace::pbApplyClick() {
  // Ends tracing for this kind of engine and leaves the other kinds as they are; the current
  // command then goes on as if OK had been clicked.
  TracedDataEngineKinds().Exclude(FDataEngineKind);
  pbOkClick();
}

void TfrmTrace::pmSQLEditorPopup() {
  const QTextCursor cursor = frameSQLEditor->seSQLEditor->textCursor();
  mniSQLCopy->setEnabled(cursor.hasSelection());
  // The selection uses paragraph separators where the plain text has line breaks. Without the
  // replacement, a full selection of several lines would never equal the text and the entry would
  // stay enabled.
  const QString selected = QString(cursor.selectedText()).replace(QChar::ParagraphSeparator, u'\n');
  mniSQLSelectAll->setEnabled(selected != frameSQLEditor->seSQLEditor->toPlainText());
}

void TfrmTrace::mniSQLCopyClick() { frameSQLEditor->Copy(); }
void TfrmTrace::mniSQLSelectAllClick() { frameSQLEditor->SelectAll(); }

void TfrmTrace::hideEvent(QHideEvent* AEvent) {
  TfrmWorkForm::hideEvent(AEvent);
  // The nodes borrow pointers to the engine's sceneries, unions and table trees, which may not
  // outlive the call. Clearing here keeps the hidden window from holding them, or the SQL text.
  vtvDictionary->Clear();
  frameSQLEditor->seSQLEditor->clear();
  if (QWidget* main = MainForm()) main->activateWindow();
}

// ---- the process-wide window ---------------------------------------------------------------

namespace {

QPointer<TfrmTrace>& TraceFormPointer() {
  // The QPointer becomes null by itself when the form is destroyed, whoever deletes it, so the
  // next use makes a new window.
  static QPointer<TfrmTrace> form;
  return form;
}

// The hook the data engine calls: the window is made on first use.
class TSTraceFormHook : public TSDataEngineTrace {
 public:
  int Open(TSDataEngine& ADataEngine, bool AShowTrees) override {
    return CreateFormIfNil(TraceFormPointer(), MainForm())->Open(ADataEngine, AShowTrees);
  }
};

TSTraceFormHook& TraceFormHook() {
  // Static, because the engine side receives just a pointer to the hook, which must stay valid
  // while it is installed.
  static TSTraceFormHook hook;
  return hook;
}

}  // namespace

// Null until the first trace has created the window, and again after it has been deleted.
TfrmTrace* TraceForm() { return TraceFormPointer(); }

void InstallTraceForm() { SetDataEngineTrace(&TraceFormHook()); }

void UninstallTraceForm() {
  // The hook goes first, so that no engine can ask for the window again while it is being deleted.
  // Deleting is harmless if the window was never made.
  SetDataEngineTrace(nullptr);
  delete TraceFormPointer().data();
}
