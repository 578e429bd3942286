// The control panel's window, its three trees and the editing in them. Applying the edits
// to the sheet is in controlpanelapply.cpp.
#include "designer/controlpanel.h"

#include <QPointer>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "charts/chart.h"
#include "charts/chartseries.h"
#include "charts/serieshelper.h"
#include "charts/teechart.h"
#include "formats/seriesoption.h"
#include "designer/querynode.h"
#include "designer/querynodesdragobject.h"
#include "designer/responsesheetframe.h"
#include "formats/customformfile.h"
#include "formats/leveloption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "gui/barmanager.h"
#include "gui/barpictures.h"
#include "gui/menus.h"
#include "gui/sectioncolors.h"
#include "query/band.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/grant.h"
#include "repository/period.h"
#include "shell/customdocument.h"

namespace {

// Only a guarded pointer is static, never the object itself, which must not outlive the
// application object (a program may end without destroying that).
QPointer<TfrmControlPanel>& ControlPanelInstance() {
  // The guarded pointer becomes null when the panel is destroyed by whatever route, so a later
  // ControlPanel() call builds a fresh panel instead of returning a dangling one.
  static QPointer<TfrmControlPanel> instance;
  return instance;
}

// No picture: a level that stands beside the one above it shows none.
constexpr int NoLevelImage = -1;
constexpr int AttributeImage = 1;
constexpr int TargetImage = 3;
constexpr int DimensionImage = 21;
constexpr int PeriodImage = 59;
// The levels tree's state columns: shelf, chart and top mode.
constexpr int ShelfColumn = 1;
// The three indices must stay consecutive: LayoutStateColumns loops from ShelfColumn to TopColumn,
// and eventFilter treats the same range as the clickable columns. A state column added elsewhere
// would be neither shown nor clicked without changing both.
constexpr int ChartColumn = 2;
constexpr int TopColumn = 3;

TSSheetObject* SheetObjectOf(const TSVirtualNode* ANode) {
  return ANode ? ANode->DataObject<TSSheetObject>() : nullptr;
}

// Sets a flag for as long as it lives.
class TSFlagScope {
 public:
  // The destructor stores false, not the value found at the start, so two scopes on one flag must
  // not nest: the inner one would clear it too early. The checked handlers therefore return when
  // FChecking is already set, before they make their own scope.
  explicit TSFlagScope(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
  ~TSFlagScope() { FFlag = false; }
  TSFlagScope(const TSFlagScope&) = delete;
  TSFlagScope& operator=(const TSFlagScope&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

// Builds the panel on the first call and hands out that same one afterwards. Code that must not
// bring a panel to life by asking for it uses ControlPanelIfMade instead, which answers null when
// there is none.
TfrmControlPanel& ControlPanel() {
  auto& instance = ControlPanelInstance();
  if (!instance) {
    instance = new TfrmControlPanel;
    // A widget must go before the application object does.
    qAddPostRoutine(FreeControlPanel);
  }
  return *instance;
}

TfrmControlPanel* ControlPanelIfMade() { return ControlPanelInstance().data(); }

// Can run more than once, since each panel that is built registers it again: after the first run
// the guarded pointer is null, and deleting null does nothing.
void FreeControlPanel() { delete ControlPanelInstance().data(); }

// ---- helpers of the trees ---------------------------------------------------------------------

bool TfrmControlPanel::HasPanelOption(TSGUIPrefsOption AOption) {
  // Without user preferences each option counts as off, so the trees then show their default,
  // unfiltered contents and the state columns stay hidden.
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

// Tells whether an unbroken chain of checked nodes leads from the node down to a leaf; a leaf
// answers for itself. With a checked section whose one checked slice has columns but none of them
// checked, the slice fails and so does the section. ColumnsChecked uses this to decide whether it
// must check something below a node.
bool TfrmControlPanel::ReachesCheckedLeaf(const TSVirtualNode* ANode) {
  if (ANode->Children.empty()) return IsCheckedNode(ANode);
  // The root has no box of its own.
  if (ANode->Parent && ANode->CheckType != TSCheckType::ctNone && !IsCheckedNode(ANode)) return false;
  for (const auto& child : ANode->Children)
    if (IsCheckedNode(child.get()) && ReachesCheckedLeaf(child.get())) return true;
  return false;
}

// Visits parents before their children and leaves out AParent itself. The visit cannot stop the
// walk, and it must not add or remove children in the lists being walked, since that would
// invalidate the loops here.
void TfrmControlPanel::ForEachNode(TSVirtualNode* AParent, const std::function<void(TSVirtualNode*)>& AVisit) {
  for (auto& child : AParent->Children) {
    AVisit(child.get());
    ForEachNode(child.get(), AVisit);
  }
}

// ---- window -------------------------------------------------------------------------------

TfrmControlPanel::TfrmControlPanel(QWidget* AParent) : TfrmResponseSheetTool(AParent) {
  setWindowTitle(QStringLiteral("Pannello comandi"));
  setProperty("helpContext", 4300);
  SetBorderStyle(TSBorderStyle::bsSizeToolWin);
  // The commands come first because the later steps use what they make: CreateTrees copies the
  // popup menu pointers into its context menu handlers, and the layout below takes the menu bar
  // and the toolbar.
  CreateCommands();
  CreateTrees();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(mbMain);
  layout->addWidget(tbStandard);
  layout->addWidget(pcControlPanel);
  // CreateTrees connects the tab signal after adding the tabs, so no signal has set FPage yet;
  // this call reads it from the tab in front.
  TabChanged();
}

TfrmControlPanel::~TfrmControlPanel() {
  EndDragLevel();
  // The trees let go of their nodes before the query nodes go.
  for (TSVirtualTree* tree : {vtvLevels, vtvColumns, vtvSerieses}) tree->Clear();
}

// QRect::right() is the last pixel inside the area, hence the + 1. On a 1920 pixel wide area
// starting at 0, with ScaledPixels leaving 360 as it is, the panel starts at 1500, is 360 by 480
// and leaves 60 pixels free at the right. Without a screen a 1024 by 768 area stands in.
QRect TfrmControlPanel::GetDefaultBounds() const {
  const QScreen* screen = QApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int width = ScaledPixels(360);
  return {area.right() + 1 - 420, area.top() + 60, width, width * 4 / 3};
}

void TfrmControlPanel::CreateCommands() {
  // Makes one command that the menus and the bar can share; the & that marks the shortcut letter
  // is dropped from the tooltip. Qt flips a checkable action before it emits triggered, so the
  // handlers of such commands find the newly wanted state when they read Checked().
  const auto button = [this](const QString& ACaption, bool AChecked, const std::function<void()>& AOnClick) {
    auto* b = new TSBarButton(this);
    b->setText(ACaption);
    b->setToolTip(QString(ACaption).remove(u'&'));
    if (AChecked) {
      b->SetButtonStyle(TSBarButtonStyle::bsChecked);
      b->setCheckable(true);
    }
    // The callback is copied into the connection: AOnClick refers to a temporary that is gone once
    // this helper returns.
    connect(b, &QAction::triggered, this, [AOnClick] { AOnClick(); });
    return b;
  };
  mniPost = button(QStringLiteral("&Conferma"), false, [this] { mniPostClick(); });
  mniCancel = button(QStringLiteral("&Annulla"), false, [this] { mniCancelClick(); });
  mniPivotMode = button(QStringLiteral("Modalità &pivot"), true, [this] { mniPivotModeClick(); });
  mniInclude = button(QStringLiteral("&Mostra"), false, [this] { mniIncludeExcludeClick(true); });
  mniExclude = button(QStringLiteral("&Nascondi"), false, [this] { mniIncludeExcludeClick(false); });
  mniSideMode = button(QStringLiteral("&Affianca a livello superiore"), true, [this] { mniSideModeClick(); });
  mniShelfMode = button(QStringLiteral("Modalità &virtuale"), true, [this] { mniShelfModeClick(); });
  mniChartMode = button(QStringLiteral("Modalità &grafico"), true, [this] { mniChartModeClick(); });
  mniTopMode = button(QStringLiteral("&Limita item..."), false, [this] { mniTopModeClick(); });
  mniExpandUntilLevel0 = button(QStringLiteral("&Comprimi tutto"), false, [this] { mniExpandUntilLevelClick(0); });
  mniExpandUntilLevel1 =
      button(QStringLiteral("Espandi fino al &secondo livello"), false, [this] { mniExpandUntilLevelClick(1); });
  mniExpandUntilLevel2 = button(QStringLiteral("&Espandi tutto"), false, [this] { mniExpandUntilLevelClick(2); });
  mniShowAllColumns =
      button(QStringLiteral("Mostra tutte le &colonne disponibili"), true, [this] { mniShowAllColumnsClick(); });
  mniShowCheckedOnly =
      button(QStringLiteral("Mostra solo gli item &selezionati"), true, [this] { mniShowCheckedOnlyClick(); });
  mniShowStateIcons = button(QStringLiteral("Mostra &icone di stato"), true, [this] { mniShowStateIconsClick(); });
  mniExpandUntilLevel0->setData(0);
  mniExpandUntilLevel1->setData(1);
  mniExpandUntilLevel2->setData(2);
  const std::pair<TSBarButton*, QStringView> pictures[] = {
      {mniCancel, u"cancel"},
      {mniPost, u"post"},
      {mniPivotMode, u"pivot-mode"},
      {mniExpandUntilLevel0, u"collapse-all"},
      {mniExpandUntilLevel1, u"expand-second-level"},
      {mniExpandUntilLevel2, u"expand-all"},
      {mniShowCheckedOnly, u"show-checked-only"},
  };
  for (const auto& [item, picture] : pictures) SetBarPicture(*item, picture);

  mbMain = new QMenuBar(this);
  QMenu* edit = mbMain->addMenu(QStringLiteral("&Modifica"));
  // The same action objects go into the menus and the toolbar, so enabling or checking one in
  // UpdateBar changes it in both places at once.
  edit->addActions({mniPost, mniCancel});
  edit->addSeparator();
  edit->addAction(mniPivotMode);
  mbMain->addMenu(QStringLiteral("&Visualizza"))
      ->addActions({mniExpandUntilLevel0, mniExpandUntilLevel1, mniExpandUntilLevel2});
  mbMain->addMenu(QStringLiteral("&Opzioni"))->addActions({mniShowAllColumns, mniShowCheckedOnly, mniShowStateIcons});

  tbStandard = new QToolBar(QStringLiteral("Standard"), this);
  tbStandard->addActions({mniCancel, mniPost});
  tbStandard->addSeparator();
  tbStandard->addAction(mniPivotMode);
  tbStandard->addSeparator();
  tbStandard->addActions({mniExpandUntilLevel0, mniExpandUntilLevel1, mniExpandUntilLevel2});
  tbStandard->addSeparator();
  tbStandard->addAction(mniShowCheckedOnly);
  // Captions side by side need more than twice the panel's width.
  ShowBarPictures(*tbStandard);

  pmLevelsNode = new QMenu(this);
  pmLevelsNode->addActions({mniInclude, mniExclude});
  pmLevelsNode->addSeparator();
  pmLevelsNode->addAction(mniSideMode);
  pmLevelsNode->addSeparator();
  pmLevelsNode->addActions({mniShelfMode, mniChartMode, mniTopMode});
  pmColumnsNode = new QMenu(this);
  pmSeriesesNode = new QMenu(this);
  // The popups are brought up to date as they open, since what they offer depends on the
  // selection, the protection of the sheet and its modes at that moment.
  connect(pmLevelsNode, &QMenu::aboutToShow, this, [this] { pmLevelsNodePopup(); });
  connect(pmColumnsNode, &QMenu::aboutToShow, this, [this] {
    // Adding again on each opening does not make the menu grow: Qt moves an action the menu
    // already holds instead of listing it twice. The two commands are the same objects in the
    // three popups, so each popup handler must set their enabled state anew.
    pmColumnsNode->addActions({mniInclude, mniExclude});
    pmColumnsNodePopup();
  });
  connect(pmSeriesesNode, &QMenu::aboutToShow, this, [this] {
    pmSeriesesNode->addActions({mniInclude, mniExclude});
    pmSeriesesNodePopup();
  });
}

void TfrmControlPanel::CreateTrees() {
  pcControlPanel = new QTabWidget(this);
  // Tab and Tree are references to the panel's own pointer members, so the loop below fills in
  // tabLevels, vtvLevels and the others by assigning through the table.
  struct TSPanelTab {
    QWidget*& Tab;
    TSVirtualTree*& Tree;
    QString Caption;
    int HelpContext;
    TSControlPanelPage Page;
    TSVirtualTreeKind Kind;
  };
  const TSPanelTab tabs[] = {
      {tabLevels, vtvLevels, QStringLiteral(" Livelli "), 4310, TSControlPanelPage::cppLevels,
       TSVirtualTreeKind::vtkLevels},
      {tabColumns, vtvColumns, QStringLiteral(" Colonne "), 4320, TSControlPanelPage::cppColumns,
       TSVirtualTreeKind::vtkColumns},
      {tabSeries, vtvSerieses, QStringLiteral(" Serie "), 4330, TSControlPanelPage::cppSerieses,
       TSVirtualTreeKind::vtkSeries},
  };
  for (const TSPanelTab& t : tabs) {
    t.Tab = new QWidget(pcControlPanel);
    t.Tab->setProperty("helpContext", t.HelpContext);
    // TabChanged reads the page back from this property, so the link between a tab and its page
    // does not depend on the tab's position.
    t.Tab->setProperty("page", Ord(t.Page));
    auto* layout = new QVBoxLayout(t.Tab);
    layout->setContentsMargins(0, 0, 0, 0);
    t.Tree = new TSVirtualTree(t.Tab);
    t.Tree->Kind = t.Kind;
    t.Tree->AlwaysSelected = t.Page != TSControlPanelPage::cppLevels;
    layout->addWidget(t.Tree);
    pcControlPanel->addTab(t.Tab, t.Caption);
    // Qt emits customContextMenuRequested under this policy, and the popup connections further
    // down depend on that signal.
    t.Tree->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  vtvLevels->Model().SetColumns({QStringLiteral("Livelli"), QString(), QString(), QString(), QString()});
  for (TSVirtualTree* tree : {vtvLevels, vtvColumns, vtvSerieses}) tree->Init();
  vtvLevels->setColumnWidth(0, 100);
  // The state columns start hidden, and LayoutStateColumns later shows those that suit the sheet.
  // It covers columns 1 to 3, so it never brings up column 4.
  for (int c = 1; c <= 4; ++c) vtvLevels->setColumnHidden(c, true);
  // With a stretched last section the last visible state column would fill the rest of the tree
  // instead of keeping the icon width that LayoutStateColumns gives it.
  vtvLevels->header()->setStretchLastSection(false);
  vtvLevels->OnGetText = [this](const TSVirtualNode* ANode, int AColumn) { return LevelsNodeText(ANode, AColumn); };
  vtvLevels->OnChecking = [this](TSVirtualTree*, TSVirtualNode* ANode, Qt::CheckState, bool& AAllowed) {
    LevelsChecking(ANode, AAllowed);
  };
  vtvLevels->OnChecked = [this](TSVirtualTree*, TSVirtualNode* ANode) { LevelsChecked(ANode); };
  vtvColumns->OnChecking = [this](TSVirtualTree*, TSVirtualNode*, Qt::CheckState, bool& AAllowed) {
    // While a sheet is being linked the check passes without asking about protection, because it
    // then comes from the panel and not from the user. The series tree follows the same rule, but
    // asks about the chart rather than the sheet.
    AAllowed = Linking() || CheckDocumentProtection(TSProtectionKind::prkResponseSheetColumns, false);
  };
  vtvColumns->OnChecked = [this](TSVirtualTree*, TSVirtualNode* ANode) { ColumnsChecked(ANode); };
  vtvSerieses->OnChecking = [this](TSVirtualTree*, TSVirtualNode*, Qt::CheckState, bool& AAllowed) {
    AAllowed = Linking() || CheckDocumentProtection(TSProtectionKind::prkChartSerieses, true);
  };
  vtvSerieses->OnChecked = [this](TSVirtualTree*, TSVirtualNode* ANode) { SeriesesChecked(ANode); };
  // The filter goes on the viewport because that is the widget of an item view that receives the
  // mouse events.
  vtvLevels->viewport()->installEventFilter(this);
  BindTreeDisplay();
  BindLevelDrag();
  const std::pair<TSVirtualTree*, QMenu*> menus[] = {
      {vtvLevels, pmLevelsNode}, {vtvColumns, pmColumnsNode}, {vtvSerieses, pmSeriesesNode}};
  for (const auto& [tree, menu] : menus) {
    // The requested point is in viewport coordinates, as it is for Qt's scroll areas, so it is
    // mapped through the viewport and not through the tree. The init captures copy both pointers,
    // since the loop's bindings do not outlive the pass.
    connect(tree, &QWidget::customContextMenuRequested, this,
            [tree = tree, menu = menu](const QPoint& APoint) { menu->popup(tree->viewport()->mapToGlobal(APoint)); });
  }
  // Expansion is kept in the options, so that a rebuilt tree opens as it was.
  for (TSVirtualTree* tree : {vtvLevels, vtvColumns, vtvSerieses}) {
    // Runs on each expansion and collapse. A level keeps its option in its query node, while the
    // other trees reach it through the sheet object; a node without an option is passed over and
    // its expansion is not remembered.
    const auto keep = [this, tree](const QModelIndex& AIndex) {
      TSVirtualNode* node = tree->Model().NodeOf(AIndex);
      TSGridObjectOption* option = nullptr;
      if (tree == vtvLevels) {
        if (TSQueryNode* queryNode = QueryNodeOf(node)) option = queryNode->LevelOption();
      } else if (TSSheetObject* object = SheetObjectOf(node)) {
        option = dynamic_cast<TSGridObjectOption*>(object->GetSheetObjectOption());
      }
      if (!option) return;
      // One option holds a single set for the different trees, one kind for each, so the set is
      // unpacked into bits, updated for this tree and packed again. The rebuilds look for their
      // own kind in it, vtkLevels or vtkColumns.
      auto kinds = quint16(option->ExpandedVirtualTreeKinds.ToBits());
      UpdateExpandedVirtualTreeKinds(kinds, *tree, node, false);
      option->ExpandedVirtualTreeKinds = TSVirtualTreeKinds::FromBits(kinds);
    };
    connect(tree, &QTreeView::expanded, this, keep);
    connect(tree, &QTreeView::collapsed, this, keep);
  }
  connect(vtvLevels->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateBar(); });
  connect(pcControlPanel, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
}

// Any page other than levels and columns gives the series tree, so the result is not null once
// CreateTrees has run.
TSVirtualTree* TfrmControlPanel::TreeOf(TSControlPanelPage APage) const {
  switch (APage) {
    case TSControlPanelPage::cppLevels: return vtvLevels;
    case TSControlPanelPage::cppColumns: return vtvColumns;
    default: return vtvSerieses;
  }
}

// Goes by the page in front and not by the keyboard focus, so the menu commands reach the right
// tree even while a menu or the toolbar has the focus.
TSVirtualTree* TfrmControlPanel::FocusedTree() const { return TreeOf(FPage); }

void TfrmControlPanel::TabChanged() {
  if (QWidget* tab = pcControlPanel->currentWidget()) {
    FPage = TSControlPanelPage(tab->property("page").toInt());
    pcControlPanel->setProperty("helpContext", tab->property("helpContext"));
  }
  UpdateBar();
}

// True marks the page in FPage as modified, false unmarks them all. A handler whose tree may not
// be on the page in front must therefore set FPage first, as ColumnsChecked and SeriesesChecked
// do. The root row level is worked out again because a changed check can alter which level starts
// the rows.
void TfrmControlPanel::SetFormChanged(bool AValue) {
  if (AValue)
    ModifiedPages.Include(FPage);
  else
    ModifiedPages.Clear();
  UpdateRootRowLevelId();
  TfrmResponseSheetTool::SetFormChanged(AValue);
  UpdateBar();
}

// Marks the page it is given, whatever page is in front, and does not go through SetFormChanged.
// The level mode commands use it because the page they affect is known beforehand.
void TfrmControlPanel::Modify(TSControlPanelPage APage) {
  ModifiedPages.Include(APage);
  UpdateRootRowLevelId();
  UpdateBar();
}

// Takes the marked pages back from the sheet by rebuilding them, which drops the checks made in
// their trees; the levels rebuild also resets PivotMode to the sheet's value. Unmarked pages are
// left as they are.
void TfrmControlPanel::CancelEdit() {
  if (!FormChanged()) return;
  LoadTrees();
  UpdateBar();
}

void TfrmControlPanel::ReleaseSheetObjects() {
  // The trees first: their nodes lead to the query nodes.
  for (TSVirtualTree* tree : {vtvLevels, vtvColumns, vtvSerieses}) tree->Clear();
  FQueryNodes.Clear();
  // The emptied pages are marked so that the next LoadTrees fills them again; without the marks it
  // would skip them and leave the trees blank.
  ModifiedPages = FVisiblePages;
}

// ---- linking and loading ----------------------------------------------------------------------

void TfrmControlPanel::InternalLinkResponseSheet(TSResponseSheet* ASheet, bool AForce) {
  // Decides which pages the sheet has, empties the others and marks the visible ones for loading;
  // the trees themselves are filled later by LoadTrees. Levels and columns go with any sheet, the
  // series page needs the chart mode, and a null sheet leaves no page at all.
  TfrmResponseSheetTool::InternalLinkResponseSheet(ASheet, AForce);
  FVisiblePages.Clear();
  if (ASheet) {
    FVisiblePages = {TSControlPanelPage::cppColumns, TSControlPanelPage::cppLevels};
    if (ASheet->SheetModes.Contains(TSSheetMode::smChart)) FVisiblePages.Include(TSControlPanelPage::cppSerieses);
  }
  for (TSControlPanelPage page : {TSControlPanelPage::cppLevels, TSControlPanelPage::cppColumns,
                                  TSControlPanelPage::cppSerieses}) {
    const bool visible = FVisiblePages.Contains(page);
    // A hidden page must not keep nodes that point into the sheet linked before. For the levels
    // the tree is emptied first and the query nodes after it, since the tree's nodes lead to them.
    if (!visible) {
      TreeOf(page)->Clear();
      if (page == TSControlPanelPage::cppLevels) FQueryNodes.Clear();
    }
    // Each tree was created as a child of its tab's page widget, so the tree's parent is what
    // finds the tab's index.
    pcControlPanel->setTabVisible(pcControlPanel->indexOf(TreeOf(page)->parentWidget()), visible);
  }
  LayoutStateColumns();
  ModifiedPages = FVisiblePages;
  // Hiding the tab in front makes Qt choose another one, so FPage and the commands are read again
  // from the current tab.
  TabChanged();
}

// The panel outlives a change of the toolbar preferences: its bar takes the icon size anew.
void TfrmControlPanel::InternalOpened() { ShowBarPictures(*tbStandard); }

void TfrmControlPanel::InternalUpdateData() {
  // A closed panel loads when it opens (its pages stay marked until then).
  if (Opened()) LoadTrees();
}

// Rebuilds the marked pages alone and unmarks each one after its rebuild, so a second call without
// changes in between does nothing to the trees. This makes ModifiedPages serve two ends: pages
// edited by the user and pages still waiting to be loaded.
void TfrmControlPanel::LoadTrees() {
  // A closed sheet has no objects to list: the pages stay marked until it is open.
  if (!ResponseSheet() || !ResponseSheet()->Opened()) return;
  const std::pair<TSControlPanelPage, void (TfrmControlPanel::*)()> pages[] = {
      {TSControlPanelPage::cppLevels, &TfrmControlPanel::UpdateLevelsTreeView},
      {TSControlPanelPage::cppColumns, &TfrmControlPanel::UpdateColumnsTreeView},
      {TSControlPanelPage::cppSerieses, &TfrmControlPanel::UpdateSeriesesTreeView}};
  for (const auto& [page, rebuild] : pages) {
    if (!ModifiedPages.Contains(page)) continue;
    (this->*rebuild)();
    ModifiedPages.Exclude(page);
  }
  UpdateRootRowLevelId();
}

// The top column needs just the user's preference, while the shelf and chart columns also need the
// matching mode of the sheet. The width is the larger of the image size and 16, plus a scaled
// margin of 4: images of 16 pixels without scaling give 20.
void TfrmControlPanel::LayoutStateColumns() {
  const TSResponseSheet* sheet = ResponseSheet();
  const bool show = sheet && HasPanelOption(TSGUIPrefsOption::gpoControlPanelShowStateIcons);
  const int width = ScaledPixels(4) + std::max(vtvLevels->ImageSize(), 16);
  for (int c = ShelfColumn; c <= TopColumn; ++c) {
    // Without a sheet show is false, and the && in the next two tests then stops before the sheet
    // is dereferenced.
    bool visible = show;
    if (c == ShelfColumn) visible = visible && sheet->SheetModes.Contains(TSSheetMode::smShelf);
    if (c == ChartColumn) visible = visible && sheet->SheetModes.Contains(TSSheetMode::smChart);
    vtvLevels->setColumnHidden(c, !visible);
    if (visible) vtvLevels->setColumnWidth(c, width);
  }
}

// Applies the preference for checked items to one tree without rebuilding it. The three update
// methods call it last, when the nodes and their check states are in place for the filter to read.
void TfrmControlPanel::FilterAndFit(TSVirtualTree* ATree) {
  ATree->BeginUpdate();
  ATree->ShowCheckedOnly(HasPanelOption(TSGUIPrefsOption::gpoControlPanelShowCheckedOnly));
  ATree->EndUpdate();
  // The levels tree keeps its fixed state columns; the other trees fit theirs.
  if (ATree != vtvLevels) ATree->AdjustColumnsWidth();
}

// The list keeps the query node for the panel and the virtual nodes merely point to it, which is
// why each clearing empties the tree before this list. The kernel stays null when the sheet has no
// response.
TSQueryNode* TfrmControlPanel::AddQueryNode(TSLocalizedObject* AObject) {
  auto* node = new TSQueryNode;
  const TSResponseSheet* sheet = ResponseSheet();
  node->Kernel = sheet && sheet->Response ? sheet->Response->GetKernel() : nullptr;
  node->LocalizedObject = AObject;
  FQueryNodes.Add(node);
  return node;
}

TSQueryNode* TfrmControlPanel::QueryNodeOf(const TSVirtualNode* ANode) const {
  return GetQueryNode(vtvLevels, ANode);
}

// Compares entities by pointer with the levels the sheet has now, not with the boxes in the tree,
// so a check not yet applied makes no difference here.
bool TfrmControlPanel::LevelEntityShown(const TSLocalizedObject* AEntity) const {
  const TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !AEntity) return false;
  for (const auto& level : sheet->Levels)
    if (level->LevelEntity() == AEntity) return true;
  return false;
}

// Finds the sheet's level for the node's entity. The test for a null entity keeps a level without
// one from matching a node without an object. A level just checked but not yet applied is not
// among the sheet's levels and gives null, so callers must allow for that.
TSLevel* TfrmControlPanel::GetLevel(const TSQueryNode* AQueryNode) const {
  const TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !AQueryNode) return nullptr;
  for (const auto& level : sheet->Levels)
    if (level->LevelEntity() && level->LevelEntity() == AQueryNode->LocalizedObject) return level.get();
  return nullptr;
}

TSLevel* TfrmControlPanel::GetLevel(const TSVirtualNode* ANode) const { return GetLevel(QueryNodeOf(ANode)); }

TSVirtualNode* TfrmControlPanel::FindLevelsVirtualNode(const TSLocalizedObject* ALocalizedObject) const {
  // The walk cannot be broken off, so the test on found keeps the first match, parents before
  // their children, and passes over the remaining nodes.
  TSVirtualNode* found = nullptr;
  ForEachNode(vtvLevels->RootNode(), [&](TSVirtualNode* ANode) {
    const TSQueryNode* queryNode = QueryNodeOf(ANode);
    if (!found && queryNode && queryNode->LocalizedObject == ALocalizedObject) found = ANode;
  });
  return found;
}

// The visible column option that shows an optional attribute's value, not a label one.
static TSColumnOption* FindAttributeColumnOption(const TSResponseSheet& ASheet, const TSValue* AValue) {
  // Without a customization or a value there is no option to find, and the caller then shows the
  // attribute as unchecked.
  if (!ASheet.SheetCustomization || !AValue) return nullptr;
  return FindColumnOption(&ASheet.SheetCustomization->ColumnOptions, AValue, nullptr, TSSectionKind::sckItem, 0,
                          TSIntervalKind::ikRequest, 0, TSDisplayType::dtValue, TSDisplayKind::dkNone, false);
}

void TfrmControlPanel::UpdateLevelsTreeView() {
  TSResponseSheet* sheet = ResponseSheet();
  // The entities selected and focused come back selected and focused.
  QList<const TSLocalizedObject*> selected;
  // Entities are remembered instead of nodes because Clear destroys the nodes, while the entities
  // belong to the sheet's data and can be found again in the new tree.
  for (TSVirtualNode* node : vtvLevels->SelectedNodes())
    if (const TSQueryNode* queryNode = QueryNodeOf(node)) selected << queryNode->LocalizedObject;
  const TSQueryNode* focusedNode = QueryNodeOf(vtvLevels->FocusedNode());
  const TSLocalizedObject* focused = focusedNode ? focusedNode->LocalizedObject : nullptr;
  // Pivot mode is held in the panel while it is edited, so each rebuild takes it from the sheet
  // again and forgets a switch that was not applied.
  PivotMode = sheet && sheet->PivotMode;
  vtvLevels->BeginUpdate();
  vtvLevels->Clear();
  FQueryNodes.Clear();
  if (sheet) {
    const TSGrant* grant = GetPlayGroundGrant(sheet);
    const auto expand = [this](TSVirtualNode* ANode, const TSGridObjectOption* AOption) {
      if (AOption && AOption->ExpandedVirtualTreeKinds.Contains(TSVirtualTreeKind::vtkLevels))
        vtvLevels->SetExpanded(ANode, true);
    };
    for (int i = 0; i < sheet->RequestLevelEntities.Count(); ++i) {
      auto* entity = static_cast<TSLevelEntity*>(sheet->RequestLevelEntities[i]);
      TSQueryNode* queryNode = AddQueryNode(entity);
      TSVirtualNode* node = vtvLevels->AddChild(nullptr);
      node->CheckType = TSCheckType::ctCheckBox;
      node->SetDataObject(queryNode);
      queryNode->SetVirtualNode(TSVirtualTreeKind::vtkLevels, node, vtvLevels, false);
      queryNode->SetLevelOption(sheet->AcquireLevelOption(entity));
      queryNode->SetOption(TSQueryNodeOption::qnoHasShelf, entity->HasShelf());
      queryNode->Visible = LevelEntityShown(entity);
      node->CheckState = queryNode->Visible ? Qt::Checked : Qt::Unchecked;
      // The picture depends on the query node, its level modes and the node's parent, so it is
      // chosen after the data object and the level option have been set.
      SetLevelNodeImage(node);
      if (auto* dimension = dynamic_cast<TSDimension*>(entity)) {
        for (int a = 0; a < dimension->DimensionAttributes.Count(); ++a) {
          auto* attribute = static_cast<TSDimensionAttribute*>(dimension->DimensionAttributes[a]);
          // Attributes of other kinds are not offered here. With a grant, an optional attribute
          // the user has no right on is left out too; without a grant none is held back.
          if (attribute->GetColumnKind() != TSColumnKind::ckOptional) continue;
          if (grant && !grant->HasRightOn(attribute)) continue;
          TSQueryNode* childQueryNode = AddQueryNode(attribute);
          TSVirtualNode* child = vtvLevels->AddChild(node);
          child->CheckType = TSCheckType::ctCheckBox;
          child->SetDataObject(childQueryNode);
          child->ImageIndex = AttributeImage;
          childQueryNode->SetVirtualNode(TSVirtualTreeKind::vtkLevels, child, vtvLevels, false);
          // An attribute has no level of its own: it counts as shown when the sheet has a visible
          // column option for its value in the item section. No option at all means unchecked.
          const TSColumnOption* option =
              FindAttributeColumnOption(*sheet, GetEntityValue(attribute, TSVirtualTreeKind::vtkLevels));
          child->CheckState = option && option->GetVisible() ? Qt::Checked : Qt::Unchecked;
        }
      }
      expand(node, queryNode->LevelOption());
    }
  }
  for (int i = 0; i < vtvLevels->RootNode()->ChildCount(); ++i) {
    TSVirtualNode* node = vtvLevels->RootNode()->Child(i);
    const TSQueryNode* queryNode = QueryNodeOf(node);
    if (queryNode && selected.contains(queryNode->LocalizedObject)) vtvLevels->SetSelected(node, true);
    // Making a node current would normally select it as well; NoUpdate moves the focus alone and
    // leaves the selection restored just above untouched.
    if (queryNode && queryNode->LocalizedObject == focused)
      vtvLevels->selectionModel()->setCurrentIndex(vtvLevels->Model().IndexOf(node), QItemSelectionModel::NoUpdate);
  }
  vtvLevels->EndUpdate();
  // FilterAndFit does not fit the widths of this tree, so the name column is fitted here, after
  // the update has ended and the new nodes are in the view.
  vtvLevels->resizeColumnToContents(0);
  vtvLevels->setColumnWidth(0, vtvLevels->columnWidth(0) + 16);
  FilterAndFit(vtvLevels);
  UpdateRootRowLevelId();
}

// Builds sections, then their slices, then columns, with the items section ahead of those of the
// data band. Columns are listed under quantity slices alone, and those that cannot be listed
// appear just when the preference for all columns is on. The nodes point straight at the sheet's
// objects, so the tree must be emptied before those objects go.
void TfrmControlPanel::UpdateColumnsTreeView() {
  TSResponseSheet* sheet = ResponseSheet();
  vtvColumns->BeginUpdate();
  vtvColumns->Clear();
  if (sheet) {
    const bool all = HasPanelOption(TSGUIPrefsOption::gpoControlPanelShowAllColumns);
    const auto add = [this](TSVirtualNode* AParent, TSSheetObject* AObject) {
      TSVirtualNode* node = vtvColumns->AddChild(AParent, {AObject->GetCaption()});
      node->CheckType = TSCheckType::ctCheckBox;
      node->CheckState = AObject->GetVisible() ? Qt::Checked : Qt::Unchecked;
      node->ImageIndex = AObject->GetImageIndex();
      node->SetDataObject(AObject);
      return node;
    };
    std::vector<TSSection*> sections;
    if (TSSection* items = sheet->ItemsSection()) sections.push_back(items);
    if (sheet->DataBand)
      for (const auto& section : sheet->DataBand->Sections) sections.push_back(section.get());
    for (TSSection* section : sections) {
      TSVirtualNode* sectionNode = add(nullptr, section);
      for (const auto& slice : section->Slices) {
        TSVirtualNode* sliceNode = add(sectionNode, slice.get());
        if (slice->Kind != TSSliceKind::slkQuantity) continue;
        for (TSDisplayColumn* column : slice->IndipendentDisplayColumns)
          if (all || column->CanList()) add(sliceNode, column);
      }
    }
    // Expansion is restored in a second walk, when each parent already has its children.
    ForEachNode(vtvColumns->RootNode(), [this](TSVirtualNode* ANode) {
      const auto* option = dynamic_cast<const TSGridObjectOption*>(SheetObjectOf(ANode)->GetSheetObjectOption());
      if (option && option->ExpandedVirtualTreeKinds.Contains(TSVirtualTreeKind::vtkColumns))
        vtvColumns->SetExpanded(ANode, true);
    });
  }
  vtvColumns->EndUpdate();
  FilterAndFit(vtvColumns);
}

// Lists under each slice the series that the current kind of chart can draw; a sheet without a
// chart is treated as a vertical one. Sections and slices get no check box here, so their colour
// and weight are worked out from the series below them.
void TfrmControlPanel::UpdateSeriesesTreeView() {
  TSResponseSheet* sheet = ResponseSheet();
  vtvSerieses->BeginUpdate();
  vtvSerieses->Clear();
  if (sheet && sheet->DataBand) {
    const TSChart* chart = GetChart(*sheet);
    const TSSeriesKinds kinds = GetSeriesKinds(chart ? chart->Kind() : TSChartKind::ckVertical);
    for (const auto& section : sheet->DataBand->Sections) {
      TSVirtualNode* sectionNode = vtvSerieses->AddChild(nullptr, {section->GetCaption()});
      sectionNode->SetDataObject(section.get());
      sectionNode->ImageIndex = section->GetImageIndex();
      for (const auto& slice : section->Slices) {
        TSVirtualNode* sliceNode = vtvSerieses->AddChild(sectionNode, {slice->GetCaption()});
        sliceNode->SetDataObject(slice.get());
        sliceNode->ImageIndex = slice->GetImageIndex();
        // A slice that cannot be charted keeps its node but gets no series below it.
        if (!slice->CanChart()) continue;
        for (const auto& series : slice->Serieses) {
          if (!kinds.Contains(series->Kind)) continue;
          TSVirtualNode* node = vtvSerieses->AddChild(sliceNode, {series->GetCaption()});
          node->CheckType = TSCheckType::ctCheckBox;
          node->CheckState = series->GetVisible() ? Qt::Checked : Qt::Unchecked;
          node->ImageIndex = series->GetImageIndex();
          // The series' legend symbol is drawn in its picture's place (PaintSeriesSymbol).
          node->ImageSlot = true;
          node->SetDataObject(series.get());
        }
      }
      vtvSerieses->SetExpanded(sectionNode, true);
    }
  }
  vtvSerieses->EndUpdate();
  FilterAndFit(vtvSerieses);
}

// ---- levels: groups, pictures and texts -------------------------------------------------------

std::vector<TSVirtualNode*> TfrmControlPanel::ShownLevelNodes() const {
  // Reads the boxes of the top nodes in tree order, so levels checked but not yet applied count as
  // shown.
  std::vector<TSVirtualNode*> nodes;
  for (const auto& node : vtvLevels->RootNode()->Children)
    if (IsCheckedNode(node.get())) nodes.push_back(node.get());
  return nodes;
}

// Finds the position from which the levels may carry the chart mode in pivot mode: the first shown
// level after the first that starts a group. With levels 0, 1 and 3 shown, 2 hidden and a group
// starting at 3, the result is 3, because hidden levels count in Index(). Outside pivot mode it is
// 0, and in pivot mode without a second group -1; both let every level pass the Index() >=
// FRootRowLevelId tests.
void TfrmControlPanel::UpdateRootRowLevelId() {
  if (!PivotMode) {
    FRootRowLevelId = 0;
    return;
  }
  FRootRowLevelId = -1;
  const std::vector<TSVirtualNode*> shown = ShownLevelNodes();
  for (std::size_t i = 1; i < shown.size(); ++i) {
    const TSQueryNode* queryNode = QueryNodeOf(shown[i]);
    if (queryNode && queryNode->LevelModes() && queryNode->LevelModes()->BreakMode) {
      FRootRowLevelId = shown[i]->Index();
      return;
    }
  }
}

void TfrmControlPanel::SetLevelNodeImage(TSVirtualNode* ANode) const {
  const TSQueryNode* queryNode = QueryNodeOf(ANode);
  if (!queryNode) return;
  // The order of the tests matters: the target picture wins over the rest, then attributes are
  // told apart by their parent. Among levels only one that starts a group gets a picture, with
  // periods distinguished from other dimensions.
  if (queryNode->States.Contains(TSQueryNodeState::qnsIsTarget)) {
    ANode->ImageIndex = TargetImage;
  } else if (ANode->Parent != vtvLevels->RootNode()) {
    ANode->ImageIndex = AttributeImage;
  } else if (queryNode->LevelModes() && queryNode->LevelModes()->BreakMode) {
    ANode->ImageIndex = dynamic_cast<const TSPeriod*>(queryNode->LocalizedObject) ? PeriodImage : DimensionImage;
  } else {
    ANode->ImageIndex = NoLevelImage;
  }
}

QString TfrmControlPanel::LevelsNodeText(const TSVirtualNode* ANode, int AColumn) const {
  const TSQueryNode* queryNode = QueryNodeOf(ANode);
  if (AColumn != 0 || !queryNode || !queryNode->LocalizedObject) return {};
  const QString caption = queryNode->LocalizedObject->GetDescription();
  const TSResponseSheet* sheet = ResponseSheet();
  if (sheet && sheet->SheetFormat && sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowTopModeCaptions) &&
      queryNode->LevelModes())
    return queryNode->LevelModes()->GetTopModeLevelCaption(caption);
  return caption;
}

// To be called after any change to a level's modes: the picture is worked out before the model
// announces the change, so the repaint shows the new one. The children are repainted too.
void TfrmControlPanel::LevelNodeChanged(TSVirtualNode* ANode) {
  if (!ANode) return;
  SetLevelNodeImage(ANode);
  vtvLevels->Model().NodeChanged(ANode);
  vtvLevels->RepaintChildren(ANode);
}

// ---- check rules ----------------------------------------------------------------------------

bool TfrmControlPanel::SheetProtected(TSProtectionKind AKind) const {
  // No sheet counts as protected, so the commands that ask here are disabled instead of working on
  // nothing.
  const TSResponseSheet* sheet = ResponseSheet();
  return !sheet || sheet->IsProtected(AKind);
}

// Asks at the moment of an edit, where SheetProtected serves to enable commands. The protected
// object is the sheet or its chart, and a sheet without a chart has nothing to protect on that
// side, so the edit passes. With a document the decision is the document's; without one the
// object's own protection counts.
bool TfrmControlPanel::CheckDocumentProtection(TSProtectionKind AKind, bool ASeriesChart) const {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return false;
  const TSProtectedObject* object = sheet;
  if (ASeriesChart) object = sheet->Chart.get();
  if (!object) return true;
  const TSCustomFormFile* document = FormFileOf(CustomFormFile());
  if (!document) return !object->IsProtected(AKind);
  return document->CheckProtection(object, object->ProtectionKinds, AKind, true);
}

void TfrmControlPanel::LevelsChecking(TSVirtualNode* ANode, bool& AAllowed) {
  // The answer is left as it came in while linking or while LevelsChecked is setting other boxes,
  // so a protection question is not asked again for the follow-up checks of one click.
  if (Linking() || FChecking) return;
  const bool isLevel = ANode->Parent == vtvLevels->RootNode();
  // An attribute is shown as a column, so its box falls under the protection of the columns and
  // not of the levels.
  AAllowed = CheckDocumentProtection(
      isLevel ? TSProtectionKind::prkResponseSheetLevels : TSProtectionKind::prkResponseSheetColumns, false);
}

// Keeps the groups whole when a level is hidden. If A starts a group and B stands beside it,
// hiding A makes B start the group. A keeps its own BreakMode, so showing it again leaves A and B
// each starting one, as a checked node returns right after the repaint.
void TfrmControlPanel::CheckLevelVirtualNode(TSVirtualNode* ANode) {
  vtvLevels->RepaintChildren(ANode);
  if (IsCheckedNode(ANode)) return;
  TSQueryNode* queryNode = QueryNodeOf(ANode);
  if (!queryNode || !queryNode->LevelModes() || !queryNode->LevelModes()->BreakMode) return;
  // A hidden level that started a group hands the start on to the next shown level.
  for (TSVirtualNode* next = ANode->NextSibling(); next; next = next->NextSibling()) {
    if (!IsCheckedNode(next)) continue;
    if (TSQueryNode* nextQueryNode = QueryNodeOf(next); nextQueryNode && nextQueryNode->LevelModes())
      nextQueryNode->LevelModes()->BreakMode = true;
    LevelNodeChanged(next);
    break;
  }
}

void TfrmControlPanel::LevelsChecked(TSVirtualNode* ANode) {
  if (FChecking) return;
  const TSFlagScope checking(FChecking);
  if (ANode->Parent == vtvLevels->RootNode()) {
    CheckLevelVirtualNode(ANode);
  } else if (IsCheckedNode(ANode) && !IsCheckedNode(ANode->Parent)) {
    // An attribute is shown only with its level.
    vtvLevels->SetChecked(ANode->Parent, true);
    // The parent's own check is swallowed by the FChecking guard at the top, so the work that
    // would follow it is done here by hand.
    CheckLevelVirtualNode(ANode->Parent);
  }
  if (!Linking()) SetFormChanged(true);
}

void TfrmControlPanel::ColumnsChecked(TSVirtualNode* ANode) {
  if (FChecking) return;
  const TSFlagScope checking(FChecking);
  const TSVirtualNode* root = vtvColumns->RootNode();
  if (!IsCheckedNode(ANode)) {
    // An ancestor left without a checked child goes too.
    for (TSVirtualNode* parent = ANode->Parent; parent && parent != root; parent = parent->Parent) {
      // Stops at the first ancestor that still has something checked. Unchecking the last checked
      // column of a slice unchecks the slice, and then the section too unless another of its
      // slices is checked.
      if (vtvColumns->HasCheckedChildren(parent)) break;
      vtvColumns->SetChecked(parent, false);
    }
  } else {
    for (TSVirtualNode* parent = ANode->Parent; parent && parent != root; parent = parent->Parent)
      vtvColumns->SetChecked(parent, true);
    // Something must show below a shown node: its first descendants down to a leaf.
    if (!ReachesCheckedLeaf(ANode))
      for (TSVirtualNode* child = ANode->Children.empty() ? nullptr : ANode->Child(0); child;
           child = child->Children.empty() ? nullptr : child->Child(0))
        vtvColumns->SetChecked(child, true);
  }
  if (!Linking()) {
    // SetFormChanged marks the page in FPage, and a column's check can change while another page
    // is in front. FPage is switched for the call and put back, so the columns page gets the mark
    // and the current page stays the same.
    const TSControlPanelPage page = FPage;
    FPage = TSControlPanelPage::cppColumns;
    SetFormChanged(true);
    FPage = page;
  }
}

void TfrmControlPanel::SeriesesChecked(TSVirtualNode* ANode) {
  if (FChecking) return;
  const TSFlagScope checking(FChecking);
  // In pivot mode one series at a time.
  if (mniPivotMode->Checked() && IsCheckedNode(ANode))
    ForEachNode(vtvSerieses->RootNode(), [&](TSVirtualNode* AOther) {
      if (AOther != ANode && AOther->CheckType == TSCheckType::ctCheckBox && IsCheckedNode(AOther))
        vtvSerieses->SetChecked(AOther, false);
    });
  // Sections and slices take their colour and bold text from the series checked below them, so
  // they are repainted up to the top although their own data did not change.
  for (TSVirtualNode* parent = ANode->Parent; parent && parent != vtvSerieses->RootNode(); parent = parent->Parent)
    vtvSerieses->Model().NodeChanged(parent);
  if (!Linking()) {
    const TSControlPanelPage page = FPage;
    FPage = TSControlPanelPage::cppSerieses;
    SetFormChanged(true);
    FPage = page;
  }
}

// ---- commands --------------------------------------------------------------------------------

void TfrmControlPanel::mniCancelClick() { CancelEdit(); }

void TfrmControlPanel::mniPivotModeClick() {
  PivotMode = mniPivotMode->Checked();
  Modify(TSControlPanelPage::cppLevels);
}

void TfrmControlPanel::mniIncludeExcludeClick(bool AInclude) {
  TSVirtualTree* tree = FocusedTree();
  for (TSVirtualNode* node : tree->SelectedNodes()) {
    if (node->CheckType != TSCheckType::ctCheckBox) continue;
    // As if the user had clicked the box.
    tree->Model().setData(tree->Model().IndexOf(node), AInclude ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  SetFormChanged(true);
}

void TfrmControlPanel::mniSideModeClick() {
  const bool pressed = mniSideMode->Checked();
  for (TSVirtualNode* node : vtvLevels->SelectedNodes()) {
    TSQueryNode* queryNode = QueryNodeOf(node);
    if (!queryNode || !queryNode->LevelModes() || node->Parent != vtvLevels->RootNode()) continue;
    // The command means beside the level above, the opposite of starting a group, hence the
    // negation. Attributes in the selection are passed over, because only top nodes form groups.
    queryNode->LevelModes()->BreakMode = !pressed;
    LevelNodeChanged(node);
  }
  Modify(TSControlPanelPage::cppLevels);
}

void TfrmControlPanel::mniShelfModeClick() {
  const bool pressed = mniShelfMode->Checked();
  for (TSVirtualNode* node : vtvLevels->SelectedNodes()) {
    TSQueryNode* queryNode = QueryNodeOf(node);
    if (!queryNode || !queryNode->LevelModes()) continue;
    // Only a level with shelves switches them on; switching off reaches every one.
    if (pressed && !queryNode->HasOption(TSQueryNodeOption::qnoHasShelf)) continue;
    queryNode->LevelModes()->ShelfMode = pressed;
    LevelNodeChanged(node);
  }
  Modify(TSControlPanelPage::cppLevels);
}

void TfrmControlPanel::mniChartModeClick() {
  const bool pressed = mniChartMode->Checked();
  for (TSVirtualNode* node : vtvLevels->SelectedNodes()) {
    TSQueryNode* queryNode = QueryNodeOf(node);
    if (!queryNode || !queryNode->LevelModes()) continue;
    queryNode->LevelModes()->ChartMode = pressed;
    LevelNodeChanged(node);
  }
  Modify(TSControlPanelPage::cppLevels);
}

void TfrmControlPanel::mniTopModeClick() {
  const QList<TSVirtualNode*> selected = vtvLevels->SelectedNodes();
  TSResponseSheetFrame* frame = ResponseSheetFrame();
  // The dialog takes one level, that of the first selected node. Nothing opens without a frame or
  // when the node has no level in the sheet yet, as for one just checked and not applied.
  TSLevel* level = selected.isEmpty() ? nullptr : GetLevel(selected.first());
  if (!frame || !level) return;
  const TSFlagScope opening(FOpeningTopModeForm);
  frame->OpenTopModeForm(level);
}

void TfrmControlPanel::mniExpandUntilLevelClick(int ALevel) { FocusedTree()->ExpandUntilLevel(ALevel); }

// Changes the user's preferences and not the sheet, so no page is marked as modified. Without
// preferences it does nothing.
static void ToggleGUIPrefsOption(TSGUIPrefsOption AOption) {
  if (TSUserPrefs* prefs = UserPrefs())
    prefs->GUIPrefs.Options.Set(AOption, !prefs->GUIPrefs.Options.Contains(AOption));
}

void TfrmControlPanel::mniShowAllColumnsClick() {
  ToggleGUIPrefsOption(TSGUIPrefsOption::gpoControlPanelShowAllColumns);
  UpdateColumnsTreeView();
  UpdateBar();
}

void TfrmControlPanel::mniShowCheckedOnlyClick() {
  ToggleGUIPrefsOption(TSGUIPrefsOption::gpoControlPanelShowCheckedOnly);
  // The trees are filtered again and not rebuilt, so checks that have not been applied stay as
  // they are.
  for (TSVirtualTree* tree : {vtvLevels, vtvColumns, vtvSerieses}) FilterAndFit(tree);
  UpdateBar();
}

void TfrmControlPanel::mniShowStateIconsClick() {
  ToggleGUIPrefsOption(TSGUIPrefsOption::gpoControlPanelShowStateIcons);
  LayoutStateColumns();
  UpdateBar();
}

void TfrmControlPanel::pmLevelsNodePopup() {
  // The protection tests must come after this call, since they have the last word on whether the
  // two shared commands are enabled.
  UpdateIncludeExcludeItems(vtvLevels, mniInclude, mniExclude);
  const bool levelsLocked = SheetProtected(TSProtectionKind::prkResponseSheetLevels);
  mniInclude->setEnabled(!levelsLocked);
  mniExclude->setEnabled(!levelsLocked);
  const TSResponseSheet* sheet = ResponseSheet();
  TSVirtualNode* focused = vtvLevels->FocusedNode();
  const TSQueryNode* focusedNode = QueryNodeOf(focused);
  const bool isLevel = focused && focused->Parent == vtvLevels->RootNode();
  const bool shelf = sheet && sheet->SheetModes.Contains(TSSheetMode::smShelf);
  const bool chart = sheet && sheet->SheetModes.Contains(TSSheetMode::smChart);
  mniSideMode->setVisible(isLevel);
  mniTopMode->setVisible(isLevel);
  mniShelfMode->setVisible(isLevel && shelf);
  mniChartMode->setVisible(isLevel && chart);
  const TSDatawarehouse* datawarehouse = sheet ? sheet->GetDatawarehouse() : nullptr;
  mniSideMode->setEnabled(!levelsLocked);
  // The shelf mode needs the data warehouse's permission as well as an unprotected sheet; without
  // a data warehouse it stays disabled.
  mniShelfMode->setEnabled(!SheetProtected(TSProtectionKind::prkResponseSheetShelfMode) && datawarehouse &&
                           datawarehouse->HasPermission(TSPermission::peShelfMode));
  mniChartMode->setEnabled(!SheetProtected(TSProtectionKind::prkResponseSheetChartMode));
  const QList<TSVirtualNode*> selected = vtvLevels->SelectedNodes();
  // The top mode dialog edits one level at a time, so the command needs exactly one selected node,
  // with level modes and not in side mode.
  const TSQueryNode* selectedNode = selected.size() == 1 ? QueryNodeOf(selected.first()) : nullptr;
  const bool topAllowed = !SheetProtected(TSProtectionKind::prkResponseSheetTopMode) && selectedNode &&
                          selectedNode->LevelModes() && !selectedNode->LevelModes()->SideMode;
  mniTopMode->setEnabled(topAllowed);
  // The check marks describe the single selected level when the top mode is available, otherwise
  // the focused node. If neither has level modes, the three marks are cleared.
  const TSQueryNode* source = topAllowed ? selectedNode : focusedNode;
  const TSLevelModes* modes = source ? source->LevelModes() : nullptr;
  mniSideMode->SetChecked(modes && !modes->BreakMode);
  mniShelfMode->SetChecked(modes && modes->ShelfMode);
  // In pivot mode the mark is held back for levels before the root row level: with FRootRowLevelId
  // at 2, the level at index 1 appears unmarked even if its ChartMode is set.
  mniChartMode->SetChecked(modes && modes->ChartMode && focused && focused->Index() >= FRootRowLevelId);
}

void TfrmControlPanel::pmColumnsNodePopup() {
  UpdateIncludeExcludeItems(vtvColumns, mniInclude, mniExclude);
  const bool allowed = !SheetProtected(TSProtectionKind::prkResponseSheetColumns);
  mniInclude->setEnabled(allowed);
  mniExclude->setEnabled(allowed);
}

void TfrmControlPanel::pmSeriesesNodePopup() {
  UpdateIncludeExcludeItems(vtvSerieses, mniInclude, mniExclude);
  const TSResponseSheet* sheet = ResponseSheet();
  // A sheet without a chart allows the change, the same answer CheckDocumentProtection gives for a
  // missing chart.
  const bool allowed =
      sheet && (!sheet->Chart || !sheet->Chart->IsProtected(TSProtectionKind::prkChartSerieses));
  mniInclude->setEnabled(allowed);
  mniExclude->setEnabled(allowed);
}

// ---- state icons ---------------------------------------------------------------------------------

bool TfrmControlPanel::CanClickStateIcon(const TSVirtualNode* ANode, int AColumn) const {
  const TSResponseSheet* sheet = ResponseSheet();
  const TSQueryNode* queryNode = QueryNodeOf(ANode);
  if (!sheet || !queryNode || ANode->Parent != vtvLevels->RootNode() || !queryNode->LevelModes()) return false;
  const TSLevelModes& modes = *queryNode->LevelModes();
  // Called on each mouse move to choose the cursor, so it asks CanIgnoreProtection and leaves the
  // real protection check to StateIconClick. The top icon needs a limit already chosen, that is a
  // kind other than tmkAll, and the chart icon a level from the root row level on.
  switch (AColumn) {
    case ShelfColumn:
      return queryNode->HasOption(TSQueryNodeOption::qnoHasShelf) &&
             sheet->CanIgnoreProtection(TSProtectionKind::prkResponseSheetShelfMode);
    case ChartColumn:
      return ANode->Index() >= FRootRowLevelId &&
             sheet->CanIgnoreProtection(TSProtectionKind::prkResponseSheetChartMode);
    case TopColumn:
      return modes.TopModeKind != TSTopModeKind::tmkAll && !modes.SideMode &&
             sheet->CanIgnoreProtection(TSProtectionKind::prkResponseSheetTopMode);
    default:
      return false;
  }
}

void TfrmControlPanel::StateIconClick(TSVirtualNode* ANode, int AColumn) {
  if (!CanClickStateIcon(ANode, AColumn)) return;
  // The earlier test has already established that the node, its query node and its level modes
  // exist, so they are dereferenced without further tests.
  TSLevelModes& modes = *QueryNodeOf(ANode)->LevelModes();
  if (AColumn == ShelfColumn) {
    if (!CheckDocumentProtection(TSProtectionKind::prkResponseSheetShelfMode, false)) return;
    modes.ShelfMode = !modes.ShelfMode;
    Modify(TSControlPanelPage::cppLevels);
  } else if (AColumn == ChartColumn) {
    if (!CheckDocumentProtection(TSProtectionKind::prkResponseSheetChartMode, false)) return;
    modes.ChartMode = !modes.ChartMode;
    Modify(TSControlPanelPage::cppSerieses);
  } else {
    if (!CheckDocumentProtection(TSProtectionKind::prkResponseSheetTopMode, false) || modes.SideMode) return;
    modes.TopMode = !modes.TopMode;
    Modify(TSControlPanelPage::cppLevels);
  }
  LevelNodeChanged(ANode);
}

// Watches the levels tree's viewport: it shows a hand over a state icon that can be clicked and
// turns a left press there into StateIconClick. Events outside the state columns go on to the base
// class.
bool TfrmControlPanel::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == vtvLevels->viewport() &&
      (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseMove ||
       AEvent->type() == QEvent::MouseButtonDblClick)) {
    const auto* mouse = static_cast<QMouseEvent*>(AEvent);
    const QModelIndex index = vtvLevels->indexAt(mouse->position().toPoint());
    TSVirtualNode* node = vtvLevels->Model().NodeOf(index);
    const int column = index.isValid() ? index.column() : -1;
    const bool stateColumn = column >= ShelfColumn && column <= TopColumn && node;
    if (AEvent->type() == QEvent::MouseMove) {
      if (stateColumn && CanClickStateIcon(node, column))
        vtvLevels->viewport()->setCursor(Qt::PointingHandCursor);
      else
        vtvLevels->viewport()->unsetCursor();
      // The move is not consumed, so the tree still handles it for its own purposes, such as
      // hovering.
      return false;
    }
    // Qt delivers the second press of a double click as MouseButtonDblClick. It is swallowed
    // without a second StateIconClick, so a quick double click switches the mode once instead of
    // on and off again.
    if (stateColumn && mouse->button() == Qt::LeftButton) {
      // A click on a state column neither selects nor starts a drag.
      if (AEvent->type() == QEvent::MouseButtonPress) StateIconClick(node, column);
      return true;
    }
  }
  return TfrmResponseSheetTool::eventFilter(AWatched, AEvent);
}

// ---- display ------------------------------------------------------------------------------------

namespace {

// The panel's text blue: what is shown.
const QColor PanelTextBlue(24, 87, 156);

// The node or one of its ancestors has an unchecked box: it is not shown.
bool InUncheckedBranch(const TSVirtualNode* ANode) {
  // The loop ends at the root, which has no parent and is not examined. Nodes without a box are
  // passed over, so their ancestors decide for them, and a partly checked box counts as unchecked.
  for (const TSVirtualNode* node = ANode; node && node->Parent; node = node->Parent)
    if (node->CheckType != TSCheckType::ctNone && node->CheckState != Qt::Checked) return true;
  return false;
}

QColor PanelGrayText(const QWidget& ATree) { return ATree.palette().color(QPalette::Disabled, QPalette::Text); }

}  // namespace

void TfrmControlPanel::BindTreeDisplay() {
  vtvLevels->OnGetTextColor = [this](const TSVirtualNode* ANode, int AColumn) {
    if (AColumn != 0) return QColor();
    return InUncheckedBranch(ANode) ? PanelGrayText(*vtvLevels) : PanelTextBlue;
  };
  vtvLevels->OnGetTextBold = [](const TSVirtualNode* ANode, int AColumn) {
    return AColumn == 0 && !InUncheckedBranch(ANode);
  };
  vtvLevels->OnGetImageIndex = [this](const TSVirtualNode* ANode, int AColumn, bool& AGhosted) {
    return LevelsNodeImage(ANode, AColumn, AGhosted);
  };
  vtvColumns->OnGetTextColor = [this](const TSVirtualNode* ANode, int) { return ColumnsNodeColor(ANode); };
  vtvColumns->OnGetTextBold = [](const TSVirtualNode* ANode, int) { return !InUncheckedBranch(ANode); };
  vtvSerieses->OnGetTextColor = [this](const TSVirtualNode* ANode, int) { return SeriesesNodeColor(ANode); };
  // Sections and slices have no box in this tree, so InUncheckedBranch would never grey them. They
  // count as shown when a series below them is checked.
  vtvSerieses->OnGetTextBold = [this](const TSVirtualNode* ANode, int) {
    return IsCheckedNode(ANode) || vtvSerieses->HasCheckedChildren(ANode);
  };
  for (TSVirtualTree* tree : {vtvColumns, vtvSerieses})
    tree->OnGetImageIndex = [](const TSVirtualNode* ANode, int AColumn, bool& AGhosted) {
      AGhosted = InUncheckedBranch(ANode);
      return AColumn == 0 ? ANode->ImageIndex : -1;
    };
  vtvSerieses->OnAfterCellPaint = [this](QPainter& APainter, const TSVirtualNode* ANode, int AColumn,
                                         const QRect& AImageRect) {
    if (AColumn == 0) PaintSeriesSymbol(APainter, ANode, AImageRect);
  };
}

int TfrmControlPanel::LevelsNodeImage(const TSVirtualNode* ANode, int AColumn, bool& AGhosted) const {
  if (AColumn == 0) {
    // The name column's picture is ghosted by the same rule that greys its text, so a checked
    // attribute under a hidden level looks hidden too.
    AGhosted = InUncheckedBranch(ANode);
    return ANode->ImageIndex;
  }
  // The state pictures, for shown levels only.
  const TSQueryNode* queryNode = QueryNodeOf(ANode);
  const TSLevelModes* modes = queryNode ? queryNode->LevelModes() : nullptr;
  if (!modes || ANode->Parent != vtvLevels->RootNode() || !IsCheckedNode(ANode)) return -1;
  switch (AColumn) {
    case ShelfColumn:
      return queryNode->HasOption(TSQueryNodeOption::qnoHasShelf) && modes->ShelfMode ? 78 : 13;
    case ChartColumn:
      // No chart picture appears for a level in side mode or before the root row level. With
      // FRootRowLevelId at 3, the levels at 0 and 1 show none and the one at 3 does, ghosted while
      // its ChartMode is off.
      if (modes->SideMode || ANode->Index() < FRootRowLevelId) return -1;
      AGhosted = !modes->ChartMode;
      return 7;
    case TopColumn:
      if (modes->TopModeKind == TSTopModeKind::tmkAll) return -1;
      // The picture stays visible but ghosted when a limit is set and not in force, either because
      // TopMode is off or because the level is in side mode.
      AGhosted = !modes->TopMode || modes->SideMode;
      return 87;
    default: return -1;
  }
}

QColor TfrmControlPanel::ColumnsNodeColor(const TSVirtualNode* ANode) const {
  // Hidden nodes are greyed before their kind is looked at. Section colours then go to the
  // sections themselves and to slices outside the item section; columns and item slices take the
  // panel's blue.
  if (InUncheckedBranch(ANode)) return PanelGrayText(*vtvColumns);
  const TSSheetObject* object = SheetObjectOf(ANode);
  if (const auto* section = dynamic_cast<const TSSection*>(object)) return SectionKindColor(section->Kind);
  if (const auto* slice = dynamic_cast<const TSSlice*>(object))
    if (slice->Section && slice->Section->Kind != TSSectionKind::sckItem) return SectionKindColor(slice->Section->Kind);
  return PanelTextBlue;
}

QColor TfrmControlPanel::SeriesesNodeColor(const TSVirtualNode* ANode) const {
  // The test covers both cases: a series answers with its own box, a section or slice with the
  // series below it.
  if (!IsCheckedNode(ANode) && !vtvSerieses->HasCheckedChildren(ANode)) return PanelGrayText(*vtvSerieses);
  const TSSheetObject* object = SheetObjectOf(ANode);
  if (const auto* section = dynamic_cast<const TSSection*>(object)) return SectionKindColor(section->Kind);
  if (const auto* slice = dynamic_cast<const TSSlice*>(object))
    return slice->Section ? SectionKindColor(slice->Section->Kind) : PanelTextBlue;
  return PanelTextBlue;
}

// A shown series drawn as one chart series gets that series' legend symbol in place of its
// picture.
void TfrmControlPanel::PaintSeriesSymbol(QPainter& APainter, const TSVirtualNode* ANode, const QRect& AImageRect) const {
  const auto* series = dynamic_cast<const TSSeries*>(SheetObjectOf(ANode));
  const TSResponseSheetFrame* frame = ResponseSheetFrame();
  const TSTeeChart* tee = frame ? frame->TeeChartControl() : nullptr;
  if (!series || !IsCheckedNode(ANode) || !tee) return;
  const TSDrawSeries* only = nullptr;
  int count = 0;
  // Counts the chart's series drawn for this sheet series, found through the option in their
  // helpers. With none, or with two or more, no single symbol would stand for it, so the ordinary
  // picture stays; so it does when the one found is not active.
  for (int i = 0; i < tee->SeriesCount(); ++i) {
    const TSDrawSeries& chartSeries = tee->Series(i);
    const TSChartSeriesHelper* helper = tee->Helper(chartSeries);
    if (helper && helper->SeriesOption && helper->SeriesOption->Series == series) {
      only = &chartSeries;
      ++count;
    }
  }
  if (count != 1 || !only->Active) return;
  const int size = vtvSerieses->ImageSize();
  // The square is centred in the picture's place, so the symbol keeps the tree's image size even
  // when that place is larger.
  const QRect square(AImageRect.center().x() - size / 2, AImageRect.center().y() - size / 2, size, size);
  APainter.save();
  // This runs after the cell has been painted, so the ordinary picture is covered first or it
  // would show around the symbol. The surrounding save and restore keep the drawing's pen and
  // brush from affecting the next cells.
  APainter.fillRect(square, vtvSerieses->palette().color(QPalette::Base));
  tee->DrawChartSeriesLegend(*only, APainter, square);
  APainter.restore();
}

// ---- bar ----------------------------------------------------------------------------------------

void TfrmControlPanel::UpdateBar() {
  // Returns before the commands exist and when no sheet is linked; in the second case the buttons
  // keep their last state.
  if (!mniPost || !ResponseSheet()) return;
  mniCancel->setEnabled(FormChanged());
  mniPost->setEnabled(FormChanged());
  // The check marks are set from the stored values and not left to the clicks, because a rebuild
  // or a cancel can change PivotMode without the button being pressed.
  mniPivotMode->SetChecked(PivotMode);
  const TSResponseSheetFrame* frame = ResponseSheetFrame();
  mniPivotMode->setEnabled(frame && frame->CanPivot() && !SheetProtected(TSProtectionKind::prkResponseSheetLevels));
  mniShowAllColumns->SetChecked(HasPanelOption(TSGUIPrefsOption::gpoControlPanelShowAllColumns));
  mniShowCheckedOnly->SetChecked(HasPanelOption(TSGUIPrefsOption::gpoControlPanelShowCheckedOnly));
  mniShowStateIcons->SetChecked(HasPanelOption(TSGUIPrefsOption::gpoControlPanelShowStateIcons));
}
