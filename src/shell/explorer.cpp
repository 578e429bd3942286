// The repository explorer. Data warehouses and datamarts open when their nodes expand and
// close through the close command; the right-hand side shows the focused node's body.
// Qt expands a node before it tells, so a node whose object does not open is collapsed
// again at once: the tree ends as if the expansion had been refused.
#include "shell/explorer.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "formats/userprefs.h"
#include "formats/workareafile.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/barmanager.h"
#include "gui/guihelpers.h"
#include "gui/inspector.h"
#include "gui/menus.h"
#include "gui/virtualtree.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/grant.h"
#include "repository/layout.h"
#include "repository/login.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/repositorykind.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "shell/guide.h"
#include "shell/login.h"
#include "shell/pellam.h"
#include "shell/userpassword.h"

namespace {

constexpr int DatamartOpenFailedEventId = 9356;
constexpr int ClosedFolderImage = 39;
constexpr int OpenFolderImage = 40;

using EK = TSRepositoryObjectKind;

// Dereferences the preferences unchecked. UpdateBar, which the selection handlers call, goes
// through here, so the user preferences must be in place before the window is used.
TSUserPrefs& ExplorerPrefs() { return *UserPrefs(); }

// Folders share the two lower trees with templates and themes. This test keeps them out of
// opening, of the double-click and of the data update column.
bool IsKernelObjectKind(EK AKind) { return AKind == EK::rokTemplate || AKind == EK::rokTheme; }

// Whether the datamart's open play-ground grant lets the group of a kind show.
bool GrantShowsKind(const TSDatamart& ADatamart, EK AKind) {
  // A grant that is missing, not opened or without parameters restricts nothing, so the group
  // shows. AddLayoutChildren takes the other side: without a grant it shows no object, so such a
  // group can be selected and lists nothing.
  const TSGrant* grant = ADatamart.PlayGroundGrant;
  if (!grant || !grant->States.Contains(TSObjectState::osOpened) || !grant->GrantParams) return true;
  // Either list is enough: a kind with full rights shows even when it is absent from the visible
  // kinds.
  return grant->GrantParams->VisibleRepositoryObjectKinds.Contains(AKind) ||
         grant->GrantParams->FullRightsRepositoryObjectKinds.Contains(AKind);
}

// Holds back the window's reaction to the expansions it makes itself.
struct TSFillingScope {
  // A counter rather than a flag, because the scopes nest: Open holds one while
  // FillDatawarehouseNode takes another, so the count goes 1, 2, 1, 0. A flag would be cleared by
  // the inner scope and let the rest of the outer fill open objects through NodeExpansion.
  int& Counter;
  explicit TSFillingScope(int& ACounter) : Counter(ACounter) { ++Counter; }
  ~TSFillingScope() { --Counter; }
};

}  // namespace

// Shared by the whole process, not kept per window. Open fills the repository tree only while this
// is false and then sets it; the reference lets a caller set it back to false so that the next
// Open builds the tree afresh.
bool& TfrmExplorer::RepositoryTreeBuilt() {
  static bool built = false;
  return built;
}

// Gives nullptr for a null node, so callers can pass on a missing selection or focus and test only
// the record.
TSExplorerNode* TfrmExplorer::NodeRecord(const TSVirtualNode* ANode) {
  return ANode ? ANode->DataObject<TSExplorerNode>() : nullptr;
}

TfrmExplorer::TfrmExplorer(TfrmPellam* AMainForm, QWidget* AParent) : TfrmWorkForm(AParent), FMainForm(AMainForm) {
  setWindowTitle(QStringLiteral("Esplora"));
  setObjectName(QStringLiteral("frmExplorer"));
  setProperty("helpContext", 100100);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  mnbExplorer = new QMenuBar(ClientArea());
  layout->addWidget(mnbExplorer);
  tbStandard = new QToolBar(QStringLiteral("Standard"), ClientArea());
  tbStandard->setObjectName(QStringLiteral("tbStandard"));
  layout->addWidget(tbStandard);
  splExplorer = new QSplitter(Qt::Horizontal, ClientArea());
  layout->addWidget(splExplorer, 1);

  vtvRepository = NewTree("vtvRepository", false);
  vtvRepository->Model().SetColumns({QStringLiteral("Descrizione")});
  vtvRepository->header()->hide();
  splExplorer->addWidget(vtvRepository);
  auto* body = new QWidget(splExplorer);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  splExplorer->addWidget(body);
  splExplorer->setStretchFactor(1, 1);

  // The event filter on each inspector is how eventFilter learns that the focus has left the
  // trees.
  const auto inspector = [&](const char* AName) {
    auto* result = new TSInspector(body);
    result->setObjectName(QLatin1String(AName));
    result->installEventFilter(this);
    bodyLayout->addWidget(result);
    return result;
  };
  // The model takes over the row, and the pointer returned is a plain reference to it. The cast
  // restores the concrete type that AddRow does not return, so that txtGuide keeps its memo
  // members; decltype evaluates nothing, so using ARow there after the move is harmless.
  const auto row = [](TSInspector* AInspector, auto ARow) {
    ARow->ReadOnly = true;
    return static_cast<decltype(ARow.get())>(AInspector->Model()->AddRow(std::move(ARow)));
  };
  iDatawarehouse = inspector("iDatawarehouse");
  txtDatawarehouseDescription =
      row(iDatawarehouse, std::make_unique<TSInspectorRow>(QStringLiteral("txtDescription"), QStringLiteral("Descrizione")));
  txtHomePath = row(iDatawarehouse, std::make_unique<TSInspectorRow>(QStringLiteral("txtHomePath"), QStringLiteral("Percorso")));
  txtLoginUser =
      row(iDatawarehouse, std::make_unique<TSInspectorRow>(QStringLiteral("txtLoginUser"), QStringLiteral("Utente attivo")));
  txtClientKind =
      row(iDatawarehouse, std::make_unique<TSInspectorRow>(QStringLiteral("txtClientKind"), QStringLiteral("Tipo client")));
  txtDatawarehouseCode = row(iDatawarehouse, std::make_unique<TSInspectorRow>(QStringLiteral("txtCode"), QStringLiteral("Codice")));
  iDatamart = inspector("iDatamart");
  txtDatamartDescription =
      row(iDatamart, std::make_unique<TSInspectorRow>(QStringLiteral("txtDescription"), QStringLiteral("Descrizione")));
  txtDatamartCode = row(iDatamart, std::make_unique<TSInspectorRow>(QStringLiteral("txtCode"), QStringLiteral("Codice")));
  txtGuide = row(iDatamart, std::make_unique<TSInspectorMemoRow>(QStringLiteral("txtGuide"), QStringLiteral("Guida")));
  txtGuide->VerticalScrollBar = true;
  for (TSInspector* each : {iDatawarehouse, iDatamart}) each->OnDrawCaption = DrawSharedInspectorCaption;
  // Row heights follow the font at the new density: the guide row takes the rest again.
  connect(iDatamart, &TSInspector::ResolutionAdjusted, this, &TfrmExplorer::ResizeGuideRow);

  vtvTemplates = NewTree("vtvTemplates", true);
  vtvThemes = NewTree("vtvThemes", true);
  for (TSVirtualTree* tree : {vtvTemplates, vtvThemes}) {
    tree->Model().SetColumns({QStringLiteral("Descrizione"), QStringLiteral("Aggiornamento dati")});
    bodyLayout->addWidget(tree);
    tree->OnNodeDblClick = [this](TSVirtualTree*, TSVirtualNode* ANode, bool& AHandled) {
      const TSExplorerNode* record = NodeRecord(ANode);
      if (!record || !IsKernelObjectKind(record->Kind)) return;
      AHandled = true;
      pbOkClick();
    };
    // A multiple selection holds templates only or themes only, and no folder.
    tree->OnFocusChanging = [](TSVirtualTree*, TSVirtualNode* AOldNode, TSVirtualNode* ANewNode, bool& AAllowed) {
      const TSExplorerNode* old = NodeRecord(AOldNode);
      const TSExplorerNode* now = NodeRecord(ANewNode);
      if (old && now && (now->Kind != old->Kind || old->Kind == EK::rokFolder)) AAllowed = false;
    };
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, tree] { KernelTreeSelectionChanged(tree); });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree] {
      Menus().PopupBarMenu(tree, tree->SelectedNodes().isEmpty() ? pmKernelObjectsOptions : pmKernelObject);
    });
  }
  vtvRepository->OnNodeDblClick = [](TSVirtualTree*, TSVirtualNode*, bool& AHandled) { AHandled = true; };
  connect(vtvRepository->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // Group nodes show an open folder while selected.
    std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* AParent) {
      for (auto& child : AParent->Children) {
        const TSExplorerNode* record = NodeRecord(child.get());
        // Only group nodes that stand for a datamart change their picture. The empty child of a
        // closed data warehouse is an owning list too, but has no Data and keeps its picture of
        // -1.
        if (record && record->OwningList && record->Data) {
          const int image = vtvRepository->IsSelected(child.get()) ? OpenFolderImage : ClosedFolderImage;
          if (child->ImageIndex != image) {
            child->ImageIndex = image;
            vtvRepository->Model().NodeChanged(child.get());
          }
        }
        walk(child.get());
      }
    };
    walk(vtvRepository->RootNode());
    UpdateBar();
  });
  connect(vtvRepository->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    // While nodes are being deleted and added the current node jumps about, and the body would be
    // refilled for nodes that are about to go. The methods that hold FFilling leave the refresh to
    // a call of UpdateBody after the fill.
    if (!FFilling) UpdateBody(vtvRepository);
  });
  vtvRepository->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(vtvRepository, &QWidget::customContextMenuRequested, this,
          [this] { Menus().PopupBarMenu(vtvRepository, pmRepository); });

  bmExplorer = new TSBarManager(this);
  // The actions must exist before a selection change can reach UpdateBar, which uses them without
  // a check.
  BuildBars();
  // No body is shown until UpdateBody finds a focused node with an object.
  ShowBody(nullptr);
  resize(720, 480);
}

// Only pointers into this window's own records are reset, found by comparing addresses; a data
// warehouse whose node record lies elsewhere keeps it.
TfrmExplorer::~TfrmExplorer() {
  // The data warehouses outlive the window (the main window frees it first): their node
  // records die with it.
  if (FMainForm)
    for (TSDatawarehouse* datawarehouse : FMainForm->Datawarehouses())
      for (const TSExplorerNode& record : FRecords)
        if (datawarehouse->RepositoryObjectNode == &record) datawarehouse->RepositoryObjectNode = nullptr;
  SetCurrentGuideObject(nullptr);
  // The nodes point at the records, which go before the widgets.
  for (TSVirtualTree* tree : {vtvRepository, vtvTemplates, vtvThemes}) tree->Clear();
}

TSVirtualTree* TfrmExplorer::NewTree(const char* AName, bool AMultiSelect) {
  auto* tree = new TSVirtualTree(this);
  tree->setObjectName(QLatin1String(AName));
  tree->Mode = TSVirtualTreeMode::vtmTreeView;
  tree->Init();
  tree->setSelectionMode(AMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Captions are not stored in the nodes: NodeText computes them from the record at each request,
  // so a changed description shows at the next repaint.
  tree->OnGetText = [this](const TSVirtualNode* ANode, int AColumn) { return NodeText(ANode, AColumn); };
  tree->installEventFilter(this);
  // Both signals also come for expansions made in code, so NodeExpansion sees those of the user
  // and those of the window alike and tells them apart by FFilling.
  connect(tree, &QTreeView::expanded, this,
          [this, tree](const QModelIndex& AIndex) { NodeExpansion(tree, tree->Model().NodeOf(AIndex), true); });
  connect(tree, &QTreeView::collapsed, this,
          [this, tree](const QModelIndex& AIndex) { NodeExpansion(tree, tree->Model().NodeOf(AIndex), false); });
  return tree;
}

// One QAction per command is shared by the menu, the toolbar and the popups. UpdateBar therefore
// sets its state once and it holds in each place.
void TfrmExplorer::BuildBars() {
  const auto action = [this](const char* AName, const char* ACaption, void (TfrmExplorer::*AClick)()) {
    auto* item = new QAction(QString::fromUtf8(ACaption), this);
    item->setObjectName(QLatin1String(AName));
    // The lambda drops the checked argument of triggered, since the click methods take none.
    connect(item, &QAction::triggered, this, [this, AClick] { (this->*AClick)(); });
    return item;
  };
  mniOpen = action("mniOpen", "&Apri", &TfrmExplorer::mniOpenClick);
  mniClose = action("mniClose", "Chiu&di", &TfrmExplorer::mniCloseClick);
  mniSetPassword = action("mniSetPassword", "Imposta &password...", &TfrmExplorer::mniSetPasswordClick);
  mniLoginAs = action("mniLoginAs", "&Connetti come...", &TfrmExplorer::mniLoginAsClick);
  mniShowGuide = action("mniShowGuide", "&Guida dizionario...", &TfrmExplorer::mniShowGuideClick);
  mniShowDataUpdateDescriptions = action("mniShowDataUpdateDescriptions", "&Mostra aggiornamento dati",
                                         &TfrmExplorer::mniShowDataUpdateDescriptionsClick);
  mniShowDataUpdateDescriptions->setCheckable(true);

  mniTools = mnbExplorer->addMenu(QStringLiteral("&Strumenti"));
  mniTools->setObjectName(QStringLiteral("mniTools"));
  mniTools->addActions({mniOpen, mniClose});
  mniTools->addSeparator();
  mniTools->addActions({mniSetPassword, mniLoginAs});
  mniTools->addSeparator();
  mniTools->addAction(mniShowGuide);
  mniOptions = mnbExplorer->addMenu(QStringLiteral("&Opzioni"));
  mniOptions->setObjectName(QStringLiteral("mniOptions"));
  mniOptions->addAction(mniShowDataUpdateDescriptions);
  tbStandard->addActions({mniOpen, mniClose});
  tbStandard->addSeparator();
  tbStandard->addAction(mniShowGuide);

  const auto popup = [this](const char* AName, QList<QAction*> AItems) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QLatin1String(AName));
    menu->addActions(AItems);
    return menu;
  };
  pmRepository = popup("pmRepository", {mniOpen, mniClose, mniSetPassword, mniLoginAs, mniShowGuide});
  pmKernelObject = popup("pmKernelObject", {mniOpen, mniClose, mniShowGuide});
  pmKernelObjectsOptions = popup("pmKernelObjectsOptions", {mniShowDataUpdateDescriptions});
}

// ---- nodes ------------------------------------------------------------------------------------

TSExplorerNode* TfrmExplorer::NewRecord(TSRepositoryObject* AData, TSRepositoryObjectKind AKind, bool AOwningList) {
  // Tree nodes and the data warehouse keep the address of the record, so FRecords must not move
  // its elements when it grows. Records are not removed one by one: those of deleted nodes stay
  // until Open clears the whole list, after it has cleared the trees.
  TSExplorerNode& record = FRecords.emplace_back();
  record.Data = AData;
  record.Kind = AKind;
  record.OwningList = AOwningList;
  return &record;
}

// The picture is chosen here from the record, so LayoutItem must be set before the call or a
// folder left expanded gets the closed picture. A null AParent adds the node at the top level.
TSVirtualNode* TfrmExplorer::AddNode(TSVirtualTree* ATree, TSVirtualNode* AParent, TSExplorerNode* ARecord) {
  TSVirtualNode* node = ATree->AddChild(AParent);
  node->SetDataObject(ARecord);
  if (ARecord->OwningList)
    node->ImageIndex = ARecord->Data ? ClosedFolderImage : -1;
  else if (ARecord->Kind == EK::rokFolder)
    node->ImageIndex = ARecord->LayoutItem && ARecord->LayoutItem->States.Contains(TSObjectState::osExpanded)
                           ? OpenFolderImage
                           : ClosedFolderImage;
  else if (ARecord->Data)
    node->ImageIndex = ARecord->Data->GetImageIndex();
  return node;
}

QString TfrmExplorer::NodeText(const TSVirtualNode* ANode, int AColumn) const {
  const TSExplorerNode* record = NodeRecord(ANode);
  // The empty child of a closed data warehouse ends here and shows no text.
  if (!record || !record->Data) return {};
  if (record->OwningList) return AColumn == 0 ? GetRepositoryObjectKindPluralCaption(record->Kind) : QString();
  if (AColumn == 1) {
    const auto* kernelObject = dynamic_cast<const TSKernelObject*>(record->Data);
    return kernelObject && IsKernelObjectKind(record->Kind) ? kernelObject->GetDataUpdateTimeFrame() : QString();
  }
  // In the repository tree level 0 holds data warehouses and level 1 datamarts; the list of
  // siblings is passed so that equal descriptions can be told apart. Nodes at these levels in the
  // other two trees fail both casts and fall through to the plain description.
  if (ANode->Level() == 0 || ANode->Level() == 1) {
    if (auto* datamart = dynamic_cast<const TSDatamart*>(record->Data))
      return datamart->GetUniqueDescription(datamart->GetDatawarehouse() ? &datamart->GetDatawarehouse()->PlaygroundDatamarts
                                                                           : nullptr);
    if (auto* datawarehouse = dynamic_cast<const TSDatawarehouse*>(record->Data))
      return datawarehouse->GetUniqueDescription(FMainForm ? &FMainForm->Repository().Datawarehouses : nullptr);
  }
  return record->Data->GetDescription();
}

TSVirtualNode* TfrmExplorer::FindNode(const TSVirtualTree* ATree, const TSRepositoryObject* AObject) const {
  // Searches depth first. Group nodes carry their datamart as Data too, so they are skipped;
  // otherwise a group could be returned for the datamart itself.
  std::function<TSVirtualNode*(TSVirtualNode*)> find = [&](TSVirtualNode* AParent) -> TSVirtualNode* {
    for (auto& child : AParent->Children) {
      const TSExplorerNode* record = NodeRecord(child.get());
      if (record && !record->OwningList && record->Data == AObject) return child.get();
      if (TSVirtualNode* found = find(child.get())) return found;
    }
    return nullptr;
  };
  return AObject ? find(ATree->RootNode()) : nullptr;
}

TSVirtualNode* TfrmExplorer::FindGroupNode(const TSDatamart* ADatamart, EK AKind) const {
  TSVirtualNode* datamartNode = FindNode(vtvRepository, ADatamart);
  if (!datamartNode) return nullptr;
  for (auto& child : datamartNode->Children)
    if (const TSExplorerNode* record = NodeRecord(child.get()); record && record->Kind == AKind) return child.get();
  return nullptr;
}

void TfrmExplorer::SortChildren(TSVirtualTree* ATree, TSVirtualNode* AParent) {
  // The pointers are copied first because MoveTo changes AParent->Children. Moving each child to
  // the end in sorted order leaves the whole list sorted: from B, C, A the moves of A, B and C
  // give B C A, then C A B, then A B C. Captions that differ only in case keep their order.
  QList<TSVirtualNode*> children;
  for (auto& child : AParent->Children) children.append(child.get());
  std::stable_sort(children.begin(), children.end(), [&](TSVirtualNode* A, TSVirtualNode* B) {
    return NodeText(A, 0).compare(NodeText(B, 0), Qt::CaseInsensitive) < 0;
  });
  for (TSVirtualNode* child : children) ATree->Model().MoveTo(child, AParent, TSNodeAttachMode::amAddChildLast);
}

// Expands or collapses without opening the object behind the node. NodeExpansion still runs and
// records the expanded state, but skips its opening step while FFilling is above zero.
void TfrmExplorer::Expand(TSVirtualTree* ATree, TSVirtualNode* ANode, bool AExpanded) {
  const TSFillingScope filling(FFilling);
  ATree->SetExpanded(ANode, AExpanded);
}

void TfrmExplorer::FocusNode(TSVirtualTree* ATree, TSVirtualNode* ANode) {
  if (!ANode) return;
  const QModelIndex index = ATree->Model().IndexOf(ANode);
  // Sets the current node and the selection in one call, so that UpdateBody, which reads the
  // focused node, and UpdateBar, which reads the selected one, work on the same object.
  ATree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ATree->scrollTo(index);
}

// Hides the groups that the grant does not show. It runs when the nodes are made and again once
// the datamart is open, because a grant that is not yet opened lets both groups show.
void TfrmExplorer::SetGroupVisibility(TSVirtualNode* ADatamartNode) {
  const TSExplorerNode* record = NodeRecord(ADatamartNode);
  const auto* datamart = record ? dynamic_cast<const TSDatamart*>(record->Data) : nullptr;
  if (!datamart) return;
  for (auto& child : ADatamartNode->Children)
    if (const TSExplorerNode* group = NodeRecord(child.get()); group && group->OwningList)
      vtvRepository->SetVisible(child.get(), GrantShowsKind(*datamart, group->Kind));
}

// Replaces the children of a data warehouse node: its datamarts with their two groups when AOpened
// is set and the object really is open, otherwise a single empty child. It marks nothing as opened
// on the data warehouse's own record; that is left to the caller.
void TfrmExplorer::FillDatawarehouseNode(TSVirtualNode* ANode, bool AOpened) {
  TSExplorerNode* record = NodeRecord(ANode);
  auto* datawarehouse = record ? dynamic_cast<TSDatawarehouse*>(record->Data) : nullptr;
  if (!datawarehouse) return;
  const TSFillingScope filling(FFilling);
  for (TSVirtualTree* tree : {vtvRepository, vtvTemplates, vtvThemes}) tree->BeginUpdate();
  // The lower trees may show objects of a datamart whose node is about to be deleted, so they are
  // emptied as well.
  vtvTemplates->Clear();
  vtvThemes->Clear();
  while (ANode->ChildCount() > 0) vtvRepository->Model().DeleteNode(ANode->Child(ANode->ChildCount() - 1));
  if (AOpened && datawarehouse->States.Contains(TSObjectState::osOpened)) {
    for (TSObject* item : datawarehouse->PlaygroundDatamarts) {
      auto* datamart = static_cast<TSDatamart*>(item);
      TSExplorerNode* datamartRecord = NewRecord(datamart, EK::rokDatamart, false);
      // A datamart that is already open is marked so in its new record; without the mark the next
      // expansion would try to open it again.
      if (datamart->States.Contains(TSObjectState::osOpened))
        datamartRecord->States.Include(TSRepositoryObjectNodeState::onsOpened);
      TSVirtualNode* datamartNode = AddNode(vtvRepository, ANode, datamartRecord);
      AddNode(vtvRepository, datamartNode, NewRecord(datamart, EK::rokTheme, true));
      AddNode(vtvRepository, datamartNode, NewRecord(datamart, EK::rokTemplate, true));
      SetGroupVisibility(datamartNode);
      // The groups were added just above, so there is something to expand. The filling scope keeps
      // NodeExpansion from opening the datamart a second time.
      if (datamart->States.Contains(TSObjectState::osOpened) && datamart->States.Contains(TSObjectState::osExpanded))
        vtvRepository->SetExpanded(datamartNode, true);
      if (FBuilding && FMainForm && datamart == FMainForm->PrimaryDatamart())
        for (auto& child : datamartNode->Children)
          if (child->Visible) {
            FocusNode(vtvRepository, child.get());
            break;
          }
    }
    // Sorting waits until the datamarts are all in place, and changes only their order under this
    // node, not that of the groups inside them.
    SortChildren(vtvRepository, ANode);
  } else {
    // A node without children offers nothing to expand. This empty child, a record without Data,
    // gives the closed data warehouse its expand mark, and expanding it is what opens the data
    // warehouse.
    AddNode(vtvRepository, ANode, NewRecord(nullptr, EK::rokDatamart, true));
  }
  for (TSVirtualTree* tree : {vtvRepository, vtvTemplates, vtvThemes}) tree->EndUpdate();
}

// Widens the tree to its longest visible caption but never narrows it, so a width the user has set
// larger stays. With a client area of 720, a tree of 200 and a widest row of 250, the result is
// max(200, min(360, 314)) = 314; a tree already 400 wide stays at 400.
void TfrmExplorer::FitRepositoryWidth() {
  int widest = 0;
  const QFontMetrics metrics = vtvRepository->fontMetrics();
  std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* AParent) {
    for (auto& child : AParent->Children) {
      if (!child->Visible) continue;
      // A node at level 0 is indented once, so a group at level 2 counts three indentations beside
      // its caption.
      widest = std::max(widest, metrics.horizontalAdvance(NodeText(child.get(), 0)) +
                                    vtvRepository->indentation() * (child->Level() + 1));
      if (vtvRepository->IsExpanded(child.get())) walk(child.get());
    }
  };
  walk(vtvRepository->RootNode());
  const int width = std::max(vtvRepository->width(), std::min(ClientArea()->width() / 2, widest + 64));
  QList<int> sizes = splExplorer->sizes();
  if (sizes.size() == 2 && width != sizes[0]) {
    // The total is kept, so what the tree gains the body loses, down to zero.
    const int total = sizes[0] + sizes[1];
    splExplorer->setSizes({width, std::max(0, total - width)});
  }
}

// ---- opening and closing ------------------------------------------------------------------------

bool TfrmExplorer::OpenDatamartNode(TSVirtualNode* ANode) {
  // Opens the object and marks the record, but leaves the expansion to the caller: in a user's
  // expansion the node is already open, while OpenRepositoryNode expands a single datamart itself.
  TSExplorerNode* record = NodeRecord(ANode);
  auto* datamart = record ? dynamic_cast<TSDatamart*>(record->Data) : nullptr;
  if (!datamart) return false;
  BeginModalBusy(false);
  bool opened = false;
  try {
    opened = datamart->Open();
  } catch (...) {
    // The busy state must be ended on an exception too, before it travels on; otherwise the begin
    // above would stay without its end.
    EndModalBusy(false);
    throw;
  }
  EndModalBusy(false);
  if (!opened) {
    NotifyEvent(DatamartOpenFailedEventId, {datamart->GetDescription()});
    return false;
  }
  record->States.Include(TSRepositoryObjectNodeState::onsOpened);
  SetGroupVisibility(ANode);
  // The focus goes to the first group the grant shows, so the body lists its objects straight
  // away. This must follow SetGroupVisibility, or a group about to be hidden could be chosen.
  for (auto& child : ANode->Children)
    if (child->Visible) {
      FocusNode(vtvRepository, child.get());
      break;
    }
  return true;
}

// Opens the data warehouse or datamart of a node and tells whether it is open now. On false
// NodeExpansion collapses the node again.
bool TfrmExplorer::OpenRepositoryNode(TSVirtualNode* ANode) {
  TSExplorerNode* record = NodeRecord(ANode);
  if (!record || !record->Data) return false;
  // Success without work: the object is not opened twice, and focus and body stay as they are.
  if (record->States.Contains(TSRepositoryObjectNodeState::onsOpened)) return true;
  const TSWaitScope wait(true);
  bool result = false;
  if (record->Kind == EK::rokDatamart) {
    result = OpenDatamartNode(ANode);
  } else if (auto* datawarehouse = dynamic_cast<TSDatawarehouse*>(record->Data)) {
    result = datawarehouse->Open();
    if (result) {
      record->States.Include(TSRepositoryObjectNodeState::onsOpened);
      // The record is marked and the datamarts are filled in before the primary data warehouse is
      // set and the number of children is read: until then the only child is the empty one.
      FillDatawarehouseNode(ANode, true);
      if (FMainForm) FMainForm->SetPrimaryDatawarehouse(datawarehouse);
      if (ANode->ChildCount() == 1) {
        TSVirtualNode* datamartNode = ANode->Child(0);
        // A data warehouse with one datamart opens it at once. If that fails, the data warehouse
        // stays open and the result stays true; only the datamart is left collapsed.
        if (OpenDatamartNode(datamartNode)) Expand(vtvRepository, datamartNode, true);
      } else {
        FocusNode(vtvRepository, ANode);
        // A data warehouse without datamarts is of no use open, so the steps above are undone:
        // closed, given its empty child again, no longer primary, its mark removed. The false
        // result then makes NodeExpansion collapse the node.
        if (ANode->ChildCount() == 0) {
          NotifyAccessError(TSValidateResult::vrNoDatamarts);
          datawarehouse->Close();
          FillDatawarehouseNode(ANode, false);
          if (FMainForm && FMainForm->PrimaryDatawarehouse() == datawarehouse) FMainForm->SetPrimaryDatawarehouse(nullptr);
          record->States.Exclude(TSRepositoryObjectNodeState::onsOpened);
          result = false;
        }
      }
    }
  }
  // These steps run after a failed opening as well, so that the body and the commands show the
  // state the object ended in.
  FitRepositoryWidth();
  vtvRepository->setFocus();
  UpdateBody(vtvRepository);
  UpdateBar();
  return result;
}

void TfrmExplorer::CloseRepositoryNode(TSVirtualNode* ANode) {
  TSExplorerNode* record = NodeRecord(ANode);
  auto* object = record ? dynamic_cast<TSPlayGroundObject*>(record->Data) : nullptr;
  if (!object || record->OwningList) return;
  const TSWaitScope wait(true);
  // The windows of the object are closed first. A refusal leaves everything as it was, with the
  // object still open.
  if (FMainForm && !FMainForm->CloseCustomForms(object)) return;
  object->Close();
  if (auto* datawarehouse = dynamic_cast<TSDatawarehouse*>(object)) {
    // The datamart nodes go only after the data warehouse is closed, and the empty child takes
    // their place so that it can be opened again by expanding.
    FillDatawarehouseNode(ANode, false);
    if (FMainForm && FMainForm->PrimaryDatawarehouse() == datawarehouse) FMainForm->SetPrimaryDatawarehouse(nullptr);
  }
  record->States.Exclude(TSRepositoryObjectNodeState::onsOpened);
  // Collapsed under the filling scope. The mark is already gone, so the user's next expansion
  // opens the object again.
  Expand(vtvRepository, ANode, false);
  // Qt sends no collapsed signal for a node that was not expanded, so the state is cleared here
  // too. Otherwise Open could later expand the node from a stale osExpanded.
  object->States.Exclude(TSObjectState::osExpanded);
  UpdateBody(vtvRepository);
  UpdateBar();
}

// Reached by every expansion and collapse in the three trees. An expansion in the repository tree
// opens an object not yet marked as opened, unless the window itself is filling; after that the
// new state is stored where the next fill or the next Open reads it.
void TfrmExplorer::NodeExpansion(TSVirtualTree* ATree, TSVirtualNode* ANode, bool AExpanded) {
  TSExplorerNode* record = NodeRecord(ANode);
  if (!record) return;
  if (AExpanded && !FFilling && ATree == vtvRepository && !record->OwningList && record->Data &&
      !record->States.Contains(TSRepositoryObjectNodeState::onsOpened)) {
    if (!OpenRepositoryNode(ANode)) {
      // The collapse calls this method once more with AExpanded false, which stores the collapsed
      // state; hence the return without storing anything here.
      Expand(ATree, ANode, false);
      return;
    }
  }
  // A folder's state lives in its layout item, from which AddLayoutChildren restores it, and the
  // picture follows it. Data warehouses and datamarts keep theirs in the object.
  if (record->LayoutItem) {
    record->LayoutItem->States.Set(TSObjectState::osExpanded, AExpanded);
    ANode->ImageIndex = AExpanded ? OpenFolderImage : ClosedFolderImage;
    ATree->Model().NodeChanged(ANode);
  } else if (!record->OwningList && record->Data) {
    record->Data->States.Set(TSObjectState::osExpanded, AExpanded);
  }
  if (ATree == vtvRepository)
    FitRepositoryWidth();
  else
    ATree->AdjustColumnsWidth();
}

// ---- the body -------------------------------------------------------------------------------------

void TfrmExplorer::ShowBody(QWidget* AControl) {
  // Shows one of the four bodies, or none for nullptr. Hidden trees are emptied, so a tree to be
  // shown has to be filled after this call; the repository tree is not touched.
  for (QWidget* control : std::initializer_list<QWidget*>{iDatawarehouse, iDatamart, vtvTemplates, vtvThemes}) {
    const bool shown = control == AControl;
    control->setVisible(shown);
    control->setEnabled(shown);
    if (!shown)
      if (auto* tree = qobject_cast<TSVirtualTree*>(control)) tree->Clear();
  }
}

void TfrmExplorer::ResizeGuideRow() {
  int others = 0;
  for (const TSInspectorRow* row : {txtDatamartDescription, txtDatamartCode}) others += iDatamart->RowHeight(row);
  // The guide takes the height the two other rows leave, but at least one line of text: with a
  // viewport of 300 and rows of 20 each it gets 260. In a very low window the minimum wins and the
  // rows exceed the viewport.
  txtGuide->Height = std::max(iDatamart->fontMetrics().height() + 4, iDatamart->viewport()->height() - others);
  iDatamart->Model()->RowsChanged();
}

void TfrmExplorer::DoShow() {
  TfrmWorkForm::DoShow();
  FitRepositoryWidth();
}

void TfrmExplorer::resizeEvent(QResizeEvent* AEvent) {
  TfrmWorkForm::resizeEvent(AEvent);
  ResizeGuideRow();
}

// Adds the children of a layout item and returns whether one of them is visible. Nodes are made
// for hidden objects too and then hidden. A folder is visible only through its contents: with one
// permitted template and one forbidden it shows with the first alone, and with none it disappears.
bool TfrmExplorer::AddLayoutChildren(TSVirtualTree* ATree, const TSLayoutItem& AItem, TSVirtualNode* AParent,
                                     const TSDatamart& ADatamart) {
  bool anyVisible = false;
  for (int i = 0; i < AItem.ChildCount(); ++i) {
    TSLayoutItem* child = AItem.Child(i);
    TSLocalizedObject* object = child->GetLocalizedObject();
    // A layout item that yields no object gets no node, and its children are not visited.
    if (!object) continue;
    const EK kind = object->RepositoryObjectKind();
    TSExplorerNode* record = NewRecord(object, kind, false);
    // Set before AddNode, which reads it to choose between the open and the closed folder picture.
    if (kind == EK::rokFolder) record->LayoutItem = child;
    TSVirtualNode* node = AddNode(ATree, AParent, record);
    bool visible;
    if (kind == EK::rokFolder) {
      visible = AddLayoutChildren(ATree, *child, node, ADatamart);
    } else {
      visible = ADatamart.PlayGroundGrant && ADatamart.PlayGroundGrant->HasRightOn(object) &&
                !object->States.Contains(TSObjectState::osHidden);
    }
    ATree->SetVisible(node, visible);
    // Expanded only after the recursive call has added the children. FillKernelObjectsTree holds
    // the filling scope meanwhile.
    if (visible && kind == EK::rokFolder && child->States.Contains(TSObjectState::osExpanded)) ATree->SetExpanded(node, true);
    anyVisible = anyVisible || visible;
  }
  // Only automatic folders are sorted by caption; the others keep the order of the layout. At the
  // top level AParent is null and stands for the root node.
  if (AItem.States.Contains(TSObjectState::osAutomatic)) SortChildren(ATree, AParent ? AParent : ATree->RootNode());
  return anyVisible;
}

void TfrmExplorer::FillKernelObjectsTree(TSVirtualTree* ATree, TSDatamart* ADatamart, EK AKind) {
  const TSFillingScope filling(FFilling);
  ATree->BeginUpdate();
  ATree->Clear();
  // Without a datamart or its presentation the tree simply stays empty. Any kind other than
  // template takes the layout of the themes.
  const TSPresentation* presentation = ADatamart ? ADatamart->Presentation.get() : nullptr;
  const TSLayoutRoot* root = !presentation ? nullptr
                             : AKind == EK::rokTemplate ? presentation->TemplatesLayoutRoot.get()
                                                       : presentation->ThemesLayoutRoot.get();
  if (root) AddLayoutChildren(ATree, *root, nullptr, *ADatamart);
  ATree->EndUpdate();
  ATree->ShowColumn(1, ExplorerPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowDataUpdateDescriptions));
  ATree->AdjustColumnsWidth();
}

// Shows the body for the focused node of the repository tree. Calls for another tree return
// without change, so moving through templates or themes does not replace the list that holds them.
void TfrmExplorer::UpdateBody(TSVirtualTree* ATree) {
  if (FUpdating) return;
  FUpdating = true;
  // Clears FUpdating on each of the returns below and on an exception. Without it one early return
  // would block the body for good.
  struct Reset {
    bool& Flag;
    ~Reset() { Flag = false; }
  } reset{FUpdating};
  TSVirtualTree* tree = ATree ? ATree : FCurrentVirtualTree;
  if (tree != vtvRepository) return;
  const TSExplorerNode* record = NodeRecord(tree->FocusedNode());
  // With no focused node, or on the empty child of a closed data warehouse, the previous body
  // stays.
  if (!record || !record->Data) return;
  if (record->OwningList) {
    auto* datamart = dynamic_cast<TSDatamart*>(record->Data);
    TSVirtualTree* target = record->Kind == EK::rokTemplate ? vtvTemplates : vtvThemes;
    // ShowBody comes first because it empties the trees it hides; the target is then filled with
    // the objects of the group's datamart.
    ShowBody(target);
    FillKernelObjectsTree(target, datamart, record->Kind);
    return;
  }
  if (auto* datamart = dynamic_cast<TSDatamart*>(record->Data)) {
    txtDatamartCode->Text = datamart->GetCode();
    txtDatamartDescription->Text = datamart->GetDescription();
    txtGuide->Text = datamart->GetGuide();
    ShowBody(iDatamart);
    // The guide row depends on the viewport of the inspector, which has only now become visible,
    // so its height is computed again.
    ResizeGuideRow();
    return;
  }
  if (auto* datawarehouse = dynamic_cast<TSDatawarehouse*>(record->Data)) {
    txtDatawarehouseCode->Text = datawarehouse->GetCode();
    txtDatawarehouseDescription->Text = datawarehouse->GetDescription();
    const TSConnection* connection = datawarehouse->Connection.get();
    txtHomePath->Text = !connection ? QString()
                        : connection->ConnectionModes.Contains(TSConnectionMode::cmLan)
                            ? connection->HomePath
                            : connection->IPAddress + u':' + QString::number(connection->IPPort);
    // The user and the kind of client are shown only while the data warehouse is open, and are
    // blank otherwise. The path needs no open object: it is the home path on a LAN connection,
    // else the address and port joined by a colon.
    const bool opened = datawarehouse->States.Contains(TSObjectState::osOpened);
    const TSUser* user = datawarehouse->GetLoginUser();
    txtLoginUser->Text = opened && user ? GetCaptionWithDescription(user->GetCaption(), user->GetDescription()) : QString();
    txtClientKind->Text = !opened ? QString()
                          : Product().ClientKind == TSClientKind::ckTerminal ? QStringLiteral("Terminal")
                                                                              : QStringLiteral("Workstation");
    iDatawarehouse->Model()->RowsChanged();
    ShowBody(iDatawarehouse);
  }
}

// Removes folders from a selection of several nodes: of template, folder, template the two
// templates stay. Each removal raises the selection signal again, and FDeselecting turns those
// nested calls away, so the bar is updated once at the end. A folder selected alone stays
// selected.
void TfrmExplorer::KernelTreeSelectionChanged(TSVirtualTree* ATree) {
  if (FDeselecting) return;
  const QList<TSVirtualNode*> selected = ATree->SelectedNodes();
  if (selected.size() > 1) {
    FDeselecting = true;
    for (TSVirtualNode* node : selected)
      if (const TSExplorerNode* record = NodeRecord(node); record && record->Kind == EK::rokFolder)
        ATree->SetSelected(node, false);
    FDeselecting = false;
  }
  UpdateBar();
}

// ---- the window ---------------------------------------------------------------------------------------

void TfrmExplorer::SetCurrentVirtualTree(TSVirtualTree* ATree) {
  // The commands act on the tree that last had the focus; nullptr, set when an inspector gets it,
  // leaves them without a target.
  FCurrentVirtualTree = ATree;
  UpdateBar();
}

bool TfrmExplorer::eventFilter(QObject* AObject, QEvent* AEvent) {
  // The focus is only observed and the event travels on. Focus on any other widget, such as a
  // button, leaves the current tree as it was, so the command still finds its selection.
  if (AEvent->type() == QEvent::FocusIn) {
    if (AObject == vtvRepository || AObject == vtvTemplates || AObject == vtvThemes)
      SetCurrentVirtualTree(static_cast<TSVirtualTree*>(AObject));
    else if (AObject == iDatawarehouse || AObject == iDatamart)
      SetCurrentVirtualTree(nullptr);
  }
  return TfrmWorkForm::eventFilter(AObject, AEvent);
}

int TfrmExplorer::Open() {
  SelectedRepositoryObjects.Clear();
  // The primary datamart's first group is focused while the tree is built for the first time.
  FBuilding = !RepositoryTreeBuilt();
  // Runs under the filling scope: data warehouses are added closed, with their empty child,
  // whatever their state. The loop after this block then expands those that were left open.
  if (!RepositoryTreeBuilt()) {
    const TSFillingScope filling(FFilling);
    vtvRepository->BeginUpdate();
    // The data warehouses may have changed: nothing refers to the old records any more.
    for (TSVirtualTree* tree : {vtvRepository, vtvTemplates, vtvThemes}) tree->Clear();
    // Only after the trees are empty, since their nodes point at the records.
    FRecords.clear();
    if (FMainForm)
      for (TSDatawarehouse* datawarehouse : FMainForm->Datawarehouses()) {
        TSExplorerNode* record = NewRecord(datawarehouse, EK::rokDatawarehouse, false);
        datawarehouse->RepositoryObjectNode = record;
        FillDatawarehouseNode(AddNode(vtvRepository, nullptr, record), false);
      }
    SortChildren(vtvRepository, vtvRepository->RootNode());
    if (vtvRepository->RootNode()->ChildCount() > 0) FocusNode(vtvRepository, vtvRepository->RootNode()->Child(0));
    vtvRepository->EndUpdate();
    RepositoryTreeBuilt() = true;
  }
  for (auto& child : vtvRepository->RootNode()->Children) {
    const TSExplorerNode* record = NodeRecord(child.get());
    const TSObjectStates& states = record->Data->States;
    // Both states are needed: a closed data warehouse still marked as expanded is not opened again
    // just by showing the window.
    const bool expand = states.Contains(TSObjectState::osOpened) && states.Contains(TSObjectState::osExpanded);
    // The filling scope has ended, so expanding a freshly built node passes through NodeExpansion
    // and opens and fills it.
    if (vtvRepository->IsExpanded(child.get()) != expand) vtvRepository->SetExpanded(child.get(), expand);
    // Asked again because an opening that failed has collapsed the node, leaving no datamarts to
    // restore.
    if (!vtvRepository->IsExpanded(child.get())) continue;
    for (auto& datamartNode : child->Children) {
      const TSExplorerNode* datamartRecord = NodeRecord(datamartNode.get());
      // Skips a child without an object, the one that stands under a closed data warehouse.
      if (!datamartRecord || !datamartRecord->Data) continue;
      const TSObjectStates& datamartStates = datamartRecord->Data->States;
      const bool expandDatamart =
          datamartStates.Contains(TSObjectState::osOpened) && datamartStates.Contains(TSObjectState::osExpanded);
      if (vtvRepository->IsExpanded(datamartNode.get()) != expandDatamart)
        vtvRepository->SetExpanded(datamartNode.get(), expandDatamart);
    }
  }
  // Reset only now, because FillDatawarehouseNode reads it during the expansions above, which put
  // the datamarts in the tree.
  FBuilding = false;
  FitRepositoryWidth();
  if (TSVirtualNode* focused = vtvRepository->FocusedNode()) vtvRepository->scrollTo(vtvRepository->Model().IndexOf(focused));
  const bool showUpdates = ExplorerPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowDataUpdateDescriptions);
  vtvTemplates->ShowColumn(1, showUpdates);
  vtvThemes->ShowColumn(1, showUpdates);
  vtvRepository->setFocus();
  // Set directly: a window not yet active may get no FocusIn from setFocus, and UpdateBar would
  // then find no current tree and hide the commands.
  FCurrentVirtualTree = vtvRepository;
  UpdateBody(vtvRepository);
  UpdateBar();
  return RunShellDialog(*this);
}

TSVirtualNode* TfrmExplorer::SelectedRepositoryNode() const {
  const QList<TSVirtualNode*> selected = vtvRepository->SelectedNodes();
  return selected.isEmpty() ? nullptr : selected.constFirst();
}

// The data warehouse that the selected object belongs to, so it is also found when a datamart or
// one of its groups is selected. Callers that mean the data warehouse node itself have to compare,
// as UpdateBar does.
TSDatawarehouse* TfrmExplorer::SelectedDatawarehouse() const {
  const TSExplorerNode* record = NodeRecord(SelectedRepositoryNode());
  if (!record || !record->Data) return nullptr;
  return record->Data->GetDatawarehouse();
}

// Works out from the current tree and its selection which commands show and which are enabled, as
// two bit masks, then applies both to the shared actions. Without a current tree both open and
// close are hidden.
void TfrmExplorer::UpdateBar() {
  int visible = 0;
  int enabled = 0;
  TSGuideObject* guide = nullptr;
  bool repositoryObject = false;
  const TSExplorerNode* selectedRecord = NodeRecord(SelectedRepositoryNode());
  if (FCurrentVirtualTree == vtvRepository) {
    if (selectedRecord && selectedRecord->Data && !selectedRecord->OwningList) {
      repositoryObject = true;
      const bool opened = selectedRecord->Data->States.Contains(TSObjectState::osOpened);
      visible |= CloseBit | OpenBit;
      // Open and close both show for a data warehouse or datamart, and exactly one of them is
      // enabled.
      enabled |= opened ? CloseBit : OpenBit;
      guide = dynamic_cast<TSGuideObject*>(selectedRecord->Data);
    }
  } else if (FCurrentVirtualTree == vtvTemplates || FCurrentVirtualTree == vtvThemes) {
    const QList<TSVirtualNode*> selected = FCurrentVirtualTree->SelectedNodes();
    if (selected.isEmpty()) {
      // With nothing selected the open command stays visible but disabled, so it does not vanish
      // from the bar.
      visible |= OpenBit;
    } else {
      for (TSVirtualNode* node : selected) {
        const TSExplorerNode* record = NodeRecord(node);
        // One folder disables the command for the whole selection. A folder selected alone leaves
        // it hidden as well, since no bit has been set yet.
        if (!record || !IsKernelObjectKind(record->Kind)) {
          enabled &= ~OpenBit;
          break;
        }
        visible |= OpenBit;
        enabled |= OpenBit;
        // The guide describes one object, so a selection of several offers none.
        if (selected.size() == 1) guide = dynamic_cast<TSGuideObject*>(record->Data);
      }
    }
  }
  const TSDatawarehouse* datawarehouse = SelectedDatawarehouse();
  // A selected datamart yields its data warehouse as well; the comparison limits the two user
  // commands to the data warehouse node itself.
  if (repositoryObject && datawarehouse && selectedRecord->Data == datawarehouse) {
    const bool opened = datawarehouse->States.Contains(TSObjectState::osOpened);
    const TSUser* login = datawarehouse->GetLoginUser();
    visible |= LoginAsBit | SetPasswordBit;
    // Taking another user's rights is an administrator's tool: any other user would escape
    // the restrictions of their own profile.
    if (opened && datawarehouse->GetLoginUserKind() == TSUserKind::ukAdministrator) enabled |= LoginAsBit;
    // The password can be set only by a user who works under their own login: not for a Windows
    // user, not while another user's rights are taken, and not for the Admin of a demo.
    if (opened && login && !login->IsWinUser() && login == datawarehouse->GetPlaygroundUser() &&
        !(datawarehouse->IsDemo && login->GetCode() == u"Admin"))
      enabled |= SetPasswordBit;
  }
  // Kept beyond this call: mniSetPasswordClick checks the mask again before it acts.
  FVisibleMask = visible;
  FEnabledMask = enabled;
  SetCurrentGuideObject(guide);
  const auto apply = [&](QAction* AItem, int ABit) {
    AItem->setEnabled(enabled & ABit);
    SetBarItemVisible(AItem, visible & ABit, true);
  };
  apply(mniOpen, OpenBit);
  apply(mniClose, CloseBit);
  apply(mniSetPassword, SetPasswordBit);
  apply(mniLoginAs, LoginAsBit);
  mniShowGuide->setEnabled(guide);
  SetBarItemVisible(mniShowGuide, guide, true);
  mniShowDataUpdateDescriptions->setChecked(
      ExplorerPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowDataUpdateDescriptions));
}

void TfrmExplorer::InternalApply() {
  // Emptied first, so that confirming from the repository tree or from an inspector hands over no
  // objects, not those of an earlier choice.
  SelectedRepositoryObjects.Clear();
  if (!FCurrentVirtualTree || FCurrentVirtualTree == vtvRepository) return;
  for (TSVirtualNode* node : FCurrentVirtualTree->SelectedNodes())
    if (const TSExplorerNode* record = NodeRecord(node); record && record->Data && !record->OwningList)
      SelectedRepositoryObjects.Add(record->Data);
}

// ---- commands ---------------------------------------------------------------------------------------

void TfrmExplorer::mniOpenClick() {
  if (!FCurrentVirtualTree) return;
  for (TSVirtualNode* node : FCurrentVirtualTree->SelectedNodes()) {
    const TSExplorerNode* record = NodeRecord(node);
    // The first node that stands for an object decides and the loop ends with it. A data warehouse
    // or datamart is opened by expanding its node, through NodeExpansion; a template or theme
    // confirms the window; a folder does nothing.
    if (!record || !record->Data || record->OwningList) continue;
    if (record->Kind == EK::rokDatawarehouse || record->Kind == EK::rokDatamart)
      FCurrentVirtualTree->SetExpanded(node, true);
    else if (IsKernelObjectKind(record->Kind))
      pbOkClick();
    return;
  }
}

void TfrmExplorer::mniCloseClick() { CloseRepositoryNode(SelectedRepositoryNode()); }

void TfrmExplorer::mniSetPasswordClick() {
  TSDatawarehouse* datawarehouse = SelectedDatawarehouse();
  if (!datawarehouse || !datawarehouse->GetLoginUser() || !(FEnabledMask & SetPasswordBit)) return;
  OpenPasswordForm(*datawarehouse->GetLoginUser(), true, {});
  UpdateBar();
}

void TfrmExplorer::mniLoginAsClick() {
  TSDatawarehouse* datawarehouse = SelectedDatawarehouse();
  // The command acts for administrators only, whatever reached it.
  if (!datawarehouse || !datawarehouse->States.Contains(TSObjectState::osOpened) ||
      datawarehouse->GetLoginUserKind() != TSUserKind::ukAdministrator)
    return;
  TSVirtualNode* node = FindNode(vtvRepository, datawarehouse);
  if (!node) return;
  const TSWaitScope wait(true);
  TfrmPlayGroundUser form(this);
  if (form.Open(*datawarehouse, datawarehouse->GetPlaygroundUser()) != TSModalResult::mrOk || !form.PlayGroundUser)
    return;
  std::unique_ptr<TSWorkAreaFile> workArea;
  // Only when the user asked to keep the work area is there a file to carry the windows over the
  // change; a null pointer means they are closed for good.
  if (TfrmPlayGroundUser::KeepWorkArea()) workArea = std::make_unique<TSWorkAreaFile>();
  // A refusal ends the command before the user or the tree has changed.
  if (FMainForm && !FMainForm->CloseCustomForms(datawarehouse, workArea.get())) return;
  {
    const TSFillingScope filling(FFilling);
    vtvRepository->BeginUpdate();
    // Selection and focus move to the data warehouse node before its children are deleted below.
    vtvRepository->clearSelection();
    FocusNode(vtvRepository, node);
    vtvRepository->setFocus();
    // The user must be set before the fill, so that the new nodes are made for that user.
    datawarehouse->SetPlaygroundUser(form.PlayGroundUser);
    FillDatawarehouseNode(node, true);
    // With the mark removed, the expansion at the end goes through OpenRepositoryNode again and
    // opens the data warehouse for the new user.
    NodeRecord(node)->States.Exclude(TSRepositoryObjectNodeState::onsOpened);
    vtvRepository->EndUpdate();
  }
  if (workArea && FMainForm) FMainForm->OpenWorkAreaFile(*workArea);
  // Qt signals only a change, so the node is collapsed first to make sure that expanding it
  // reaches NodeExpansion. Both calls stand outside the filling scope, which would hold back the
  // opening.
  vtvRepository->SetExpanded(node, false);
  vtvRepository->SetExpanded(node, true);
  UpdateBody(vtvRepository);
  UpdateBar();
}

void TfrmExplorer::mniShowGuideClick() { OpenGuideForm(); }

void TfrmExplorer::mniShowDataUpdateDescriptionsClick() {
  TSPellamPrefs& prefs = ExplorerPrefs().PellamPrefs;
  const bool show = !prefs.Options.Contains(TSPellamPrefsOption::epoShowDataUpdateDescriptions);
  prefs.Options.Set(TSPellamPrefsOption::epoShowDataUpdateDescriptions, show);
  // Both trees follow at once, though at most one is shown, so the other needs no update when its
  // group is chosen.
  for (TSVirtualTree* tree : {vtvTemplates, vtvThemes}) {
    tree->ShowColumn(1, show);
    tree->AdjustColumnsWidth();
  }
  // Sets the check mark from the preference, so that the action and the stored option agree.
  UpdateBar();
}
