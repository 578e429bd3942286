// The query document's context menus: the period slider, the request trees, the warnings
// list and the sheet tabs, linked to the object under the mouse before they pop up.
#include "designer/querypopupmenus.h"

#include <QPointer>
#include <QCoreApplication>
#include <QMenu>

#include <functional>
#include <memory>

#include "designer/queryframe.h"
#include "designer/querynode.h"
#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "gui/frame.h"
#include "gui/menus.h"
#include "gui/periodslide.h"
#include "gui/splitter.h"
#include "gui/virtualtree.h"
#include "shell/guide.h"
#include "query/hook.h"
#include "query/query.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "query/series.h"
#include "repository/datamart.h"
#include "repository/localization.h"
#include "repository/period.h"

namespace {

// Only a guarded pointer is static, never the object itself, which must not outlive the
// application object (a program may end without destroying that).
QPointer<TfrmQueryPopupMenus>& QueryPopupMenusInstance() {
  // Handing out a reference lets callers both read and set the one pointer. It reads null again as
  // soon as the form is deleted, whoever deletes it.
  static QPointer<TfrmQueryPopupMenus> instance;
  return instance;
}

// The nearest widget above AWidget of the class T.
template <class T>
T* AncestorOf(QWidget* AWidget) {
  // The walk starts at the parent, so AWidget itself is not matched even when it is a T. A null
  // AWidget or a chain without a T gives nullptr.
  for (QWidget* w = AWidget ? AWidget->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* found = dynamic_cast<T*>(w)) return found;
  return nullptr;
}

}  // namespace

// Makes the form when the guarded pointer reads null: on the first call, and again on a call after
// the form was freed.
TfrmQueryPopupMenus& QueryPopupMenus() {
  auto& instance = QueryPopupMenusInstance();
  if (!instance) {
    // No parent is given, so no other widget frees the form; FreeQueryPopupMenus does, once the
    // application object is being destroyed. A form made a second time registers the routine
    // again, and the extra run finds the pointer null and deletes nothing.
    instance = new TfrmQueryPopupMenus;
    // A widget must go before the application object does.
    qAddPostRoutine(FreeQueryPopupMenus);
  }
  return *instance;
}

TfrmQueryPopupMenus* QueryPopupMenusIfMade() { return QueryPopupMenusInstance().data(); }

// Deleting the form resets the guarded pointer by itself, so a repeated call deletes nullptr,
// which does nothing.
void FreeQueryPopupMenus() { delete QueryPopupMenusInstance().data(); }

// Builds the fixed menus once. The handlers capture the form and not a frame: each reads the
// context fields when its item is chosen, so one set of items serves whatever was linked last.
TfrmQueryPopupMenus::TfrmQueryPopupMenus(QWidget* AParent) : TfrmForm(AParent) {
  // The period slider.
  pmPeriodSlide = new QMenu(this);
  // A sub-menu, though its prefix is that of an item. It stays empty here; AddScalePeriodItems
  // fills it on each link that allows a choice of scale.
  mniScalePeriod = pmPeriodSlide->addMenu(QStringLiteral("&Scala"));
  pmPeriodSlide->addSeparator();
  mniGoToBegin = AddMenuItem(pmPeriodSlide, QStringLiteral("Vai all'&inizio"));
  mniGoToEnd = AddMenuItem(pmPeriodSlide, QStringLiteral("Vai alla &fine"));
  pmPeriodSlide->addSeparator();
  mniSelectAll = AddMenuItem(pmPeriodSlide, QStringLiteral("Seleziona &tutto"));
  mniClearTimeSelections = AddMenuItem(pmPeriodSlide, QStringLiteral("&Cancella selezione"));
  pmPeriodSlide->addSeparator();
  mniScenery = AddMenuItem(pmPeriodSlide, QStringLiteral("Sc&enario..."));
  mniHook = AddMenuItem(pmPeriodSlide, QStringLiteral("&Parametri..."));
  // Shared by both jump items. With 12 items in the slider the end is index 11 and the beginning
  // is index 0. The focus is set before ShowFocused, which works on the focused item.
  const auto goTo = [this](bool AEnd) {
    if (!FRequestFrame || !FRequestFrame->psTime) return;
    TSPeriodSlide* slide = FRequestFrame->psTime;
    slide->SetFocusedItemId(AEnd ? slide->ItemCount() - 1 : 0);
    slide->ShowFocused();
  };
  connect(mniGoToBegin, &QAction::triggered, this, [goTo] { goTo(false); });
  connect(mniGoToEnd, &QAction::triggered, this, [goTo] { goTo(true); });
  connect(mniSelectAll, &QAction::triggered, this, [this] {
    if (FRequestFrame && FRequestFrame->psTime) FRequestFrame->psTime->SelectAll(true, -1);
  });
  connect(mniClearTimeSelections, &QAction::triggered, this, [this] {
    if (FRequestFrame) FRequestFrame->ClearTimeSelections();
  });
  connect(mniScenery, &QAction::triggered, this, [this] {
    if (FRequestFrame) FRequestFrame->OpenSceneryForm();
  });
  connect(mniHook, &QAction::triggered, this, [this] {
    if (FRequestFrame) FRequestFrame->OpenHookForm();
  });

  // A node of a request tree.
  pmQueryNode = new QMenu(this);
  mniInclude = AddMenuItem(pmQueryNode, QStringLiteral("I&ncludi"));
  mniExclude = AddMenuItem(pmQueryNode, QStringLiteral("E&scludi"));
  pmQueryNode->addSeparator();
  mnuFilter = pmQueryNode->addMenu(QStringLiteral("&Filtro"));
  mniEditFilter = AddMenuItem(mnuFilter, QStringLiteral("&Imposta..."));
  mnuFilter->addSeparator();
  mniCopyFilters = AddMenuItem(mnuFilter, QStringLiteral("&Copia"));
  mniPasteFilters = AddMenuItem(mnuFilter, QStringLiteral("Inco&lla"));
  mnuFilter->addSeparator();
  mniActivateFilters = AddMenuItem(mnuFilter, QStringLiteral("&Attiva"));
  mniDeactivateFilters = AddMenuItem(mnuFilter, QStringLiteral("&Disattiva"));
  mniDeleteFilters = AddMenuItem(mnuFilter, QStringLiteral("&Elimina"));
  pmQueryNode->addSeparator();
  mniDictionaryGuide = AddMenuItem(pmQueryNode, QStringLiteral("&Guida dizionario..."));
  mniDesignRepositoryObject = AddMenuItem(pmQueryNode, QStringLiteral("Configura"));
  connect(mniDictionaryGuide, &QAction::triggered, this, [] { OpenGuideForm(); });
  // Both items run the same toggle. Which of the two is offered depends on the kind of tree and is
  // decided in pmQueryNodePopup.
  for (QAction* item : {mniInclude, mniExclude})
    connect(item, &QAction::triggered, this, [this] {
      if (FRequestFrame && FVirtualTree) FRequestFrame->ToggleVirtualTreeSelection(FVirtualTree);
    });

  // The background of a request tree: the filters of the whole request.
  pmRequest = new QMenu(this);
  mnuRequestFilters = pmRequest->addMenu(QStringLiteral("Filtri"));
  mniRequestCopyFilters = AddMenuItem(mnuRequestFilters, QStringLiteral("&Copia"));
  mniRequestPasteFilters = AddMenuItem(mnuRequestFilters, QStringLiteral("Inco&lla"));
  mnuRequestFilters->addSeparator();
  mniRequestActivateFilters = AddMenuItem(mnuRequestFilters, QStringLiteral("&Attiva"));
  mniRequestDeactivateFilters = AddMenuItem(mnuRequestFilters, QStringLiteral("&Disattiva"));
  mniRequestDeleteFilters = AddMenuItem(mnuRequestFilters, QStringLiteral("&Elimina"));

  // The filter commands of both menus: on the current nodes, or on the whole request.
  const struct {
    QAction* Item;
    // True acts on the current nodes, false on the whole request. It is handed to Run as AOnNodes,
    // so the node row and the request row of a command share the same call.
    bool OnNodes;
    // A plain function pointer is enough because the lambdas in the table capture nothing; the
    // frame arrives as an argument when the item is chosen.
    void (*Run)(TSRequestFrame&, bool AOnNodes);
  } filterCommands[] = {
      {mniCopyFilters, true, [](TSRequestFrame& F, bool N) { F.CopyFilters(N); }},
      {mniPasteFilters, true, [](TSRequestFrame& F, bool N) { F.PasteFilters(N); }},
      {mniActivateFilters, true, [](TSRequestFrame& F, bool N) { F.ActivateFilters(true, N, N); }},
      {mniDeactivateFilters, true, [](TSRequestFrame& F, bool N) { F.ActivateFilters(false, N, N); }},
      {mniDeleteFilters, true, [](TSRequestFrame& F, bool N) { F.DeleteFilters(N, true); }},
      {mniRequestCopyFilters, false, [](TSRequestFrame& F, bool N) { F.CopyFilters(N); }},
      {mniRequestPasteFilters, false, [](TSRequestFrame& F, bool N) { F.PasteFilters(N); }},
      {mniRequestActivateFilters, false, [](TSRequestFrame& F, bool N) { F.ActivateFilters(true, N, N); }},
      {mniRequestDeactivateFilters, false, [](TSRequestFrame& F, bool N) { F.ActivateFilters(false, N, N); }},
      {mniRequestDeleteFilters, false, [](TSRequestFrame& F, bool N) { F.DeleteFilters(N, true); }},
  };
  // Kept out of the table because it needs the tree and the single current node as well as the
  // frame.
  connect(mniEditFilter, &QAction::triggered, this, [this] {
    if (FRequestFrame && FVirtualTree) FRequestFrame->EditFilter(FVirtualTree, FRequestFrame->GetCurrentSingleQueryNode());
  });
  // The handler captures a copy of the row, since the table is a local array and is gone when the
  // constructor returns.
  for (const auto& command : filterCommands)
    connect(command.Item, &QAction::triggered, this, [this, command] {
      if (FRequestFrame) command.Run(*FRequestFrame, command.OnNodes);
    });

  // The warnings list of the query frame.
  pmWarnings = new QMenu(this);
  mniHideWarnings = AddMenuItem(pmWarnings, QStringLiteral("&Nascondi"));
  mniDisableWarnings = AddMenuItem(pmWarnings, QStringLiteral("&Disabilita"));
  connect(mniHideWarnings, &QAction::triggered, this, [this] {
    if (FQueryFrame) FQueryFrame->splWarnings->setVisible(false);
  });
  connect(mniDisableWarnings, &QAction::triggered, this, [this] {
    if (FQueryFrame) FQueryFrame->DisableWarnings();
  });

  // The sheet tabs.
  pmSheetTab = new QMenu(this);
  mniEditTabCaption = AddMenuItem(pmSheetTab, QStringLiteral("&Imposta testo..."));
  mniDuplicateSheet = AddMenuItem(pmSheetTab, QStringLiteral("&Duplica"));
  mniDeleteSheet = AddMenuItem(pmSheetTab, QStringLiteral("&Elimina"));
  connect(mniEditTabCaption, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame) FResponseSheetFrame->EditTabCaption();
  });
  connect(mniDuplicateSheet, &QAction::triggered, this, [this] {
    if (FResponseFrame) FResponseFrame->AddResponseSheetFrame();
  });
  connect(mniDeleteSheet, &QAction::triggered, this, [this] {
    if (FResponseFrame && FSheetFrame) FResponseFrame->DeleteResponseSheetFrame(FSheetFrame);
  });

  // The grid and chart menus must exist before the next steps: AssignBarItemCategories silently
  // passes over a null menu, leaving its items without a category, and the connections further
  // down take the menu pointers as they are at that moment.
  CreateGridMenus();
  CreateChartMenus();
  AssignBarItemCategories();

  // What these four menus offer depends on the state of the linked frames, so it is worked out in
  // the popup handlers. The warnings menu has no handler: its two items test only the linked query
  // frame when chosen.
  TfrmMenus& menus = Menus();
  menus.SetOnPopup(pmPeriodSlide, [this] { pmPeriodSlidePopup(); });
  menus.SetOnPopup(pmQueryNode, [this] { pmQueryNodePopup(); });
  menus.SetOnPopup(pmRequest, [this] { pmRequestPopup(); });
  menus.SetOnPopup(pmSheetTab, [this] { pmSheetTabPopup(); });
  // Qt hides a menu before it runs the chosen item: the check comes first.
  for (QMenu* menu : {pmColumn, pmSlice, pmSection, pmLevel, pmSector, pmBand, pmTitle, pmIncludeExclude})
    connect(menu, &QMenu::aboutToHide, this, [this] { DropFreedTargets(); });
  // The chart's series is held only while its menu is open; its items find it by key.
  for (QMenu* menu : {pmSeries, pmChartPart})
    connect(menu, &QMenu::aboutToHide, this, [this] { FSeries = nullptr; });
}

// Runs before the base classes delete the child menus, so the built items are deleted while the
// menus that show them still exist.
TfrmQueryPopupMenus::~TfrmQueryPopupMenus() { ClearLinks(); }

// AssignBarItemCategories writes the same names as literals, so a category added or renamed there
// has to be changed here too.
const QStringList& TfrmQueryPopupMenus::BarItemCategories() {
  static const QStringList categories{
      QStringLiteral("Column"),        QStringLiteral("PeriodSlide"), QStringLiteral("QueryNode"),
      QStringLiteral("Section"),       QStringLiteral("GridCell"),    QStringLiteral("Slice"),
      QStringLiteral("Level"),         QStringLiteral("Request"),     QStringLiteral("Rows"),
      QStringLiteral("DefaultLayout"), QStringLiteral("Series"),      QStringLiteral("ChartPart"),
      QStringLiteral("Axis"),          QStringLiteral("SheetStyles"), QStringLiteral("CreateFilter"),
      QStringLiteral("Warnings"),      QStringLiteral("SheetTab")};
  return categories;
}

// An item that was never tagged has no such property, and the invalid value converts to an empty
// string. The tagging relies on this to recognise items that are still free.
QString TfrmQueryPopupMenus::BarItemCategory(const QAction* AItem) {
  return AItem ? AItem->property("barItemCategory").toString() : QString();
}

void TfrmQueryPopupMenus::AssignBarItemCategories() {
  // An item offered by several menus belongs to the first group that names it: the shared
  // style and cell items, the filter and layout sub-menus, then each menu's own items.
  const auto tag = [](QAction* AItem, const QString& ACategory) {
    // The first tag wins, so the order of the calls below decides the category of a shared item.
    // mniBestFit is tagged GridCell before the menus are walked and keeps that in whichever of
    // them offers it.
    if (AItem && BarItemCategory(AItem).isEmpty()) AItem->setProperty("barItemCategory", ACategory);
  };
  // Tags the entry that opens the menu, then its items, going down into sub-menus. A std::function
  // is used because the lambda has to call itself. Walking a sub-menu a second time changes
  // nothing, as its items already carry a tag.
  const std::function<void(QMenu*, const QString&)> tagMenu = [&](QMenu* AMenu, const QString& ACategory) {
    if (!AMenu) return;
    tag(AMenu->menuAction(), ACategory);
    for (QAction* item : AMenu->actions()) {
      if (item->isSeparator()) continue;
      if (item->menu()) tagMenu(item->menu(), ACategory);
      else tag(item, ACategory);
    }
  };
  for (QAction* item : {mniCellStyle, mniItemStyle, mniColumnStyle, mniBandStyle, mniSectionStyle})
    tag(item, QStringLiteral("SheetStyles"));
  for (QAction* item : {mniSheetEditGridCell, mniCopyText, mniBestFit}) tag(item, QStringLiteral("GridCell"));
  // The three sub-menus stand first so that their items get their own category before a popup
  // holding them is walked. mnuFilter is not listed, so its items become QueryNode through
  // pmQueryNode.
  const std::pair<QMenu*, const char*> menus[] = {
      {mnuCreateFilter, "CreateFilter"}, {mnuLayout, "DefaultLayout"}, {mnuShowSerieses, "Series"},
      {pmColumn, "Column"},              {pmSlice, "Slice"},            {pmSection, "Section"},
      {pmLevel, "Level"},                {pmBand, "GridCell"},          {pmSector, "GridCell"},
      {pmTitle, "GridCell"},             {pmIncludeExclude, "Rows"},    {pmPeriodSlide, "PeriodSlide"},
      {pmQueryNode, "QueryNode"},        {pmRequest, "Request"},        {pmWarnings, "Warnings"},
      {pmSheetTab, "SheetTab"},          {pmSeries, "Series"},          {pmChartPart, "ChartPart"},
      {pmAxis, "Axis"}};
  for (const auto& [menu, category] : menus) tagMenu(menu, QString::fromLatin1(category));
}

QAction* TfrmQueryPopupMenus::AddMenuItem(QMenu* AMenu, const QString& ACaption) {
  QAction* item = AMenu->addAction(ACaption);
  QString hint = ACaption;
  // The status hint drops the accelerator mark and the dots: "Sc&enario..." becomes "Scenario".
  // Every "&" is removed, so a doubled one meant to show as a character would vanish from the hint
  // as well.
  hint.remove(u'&');
  while (hint.endsWith(u'.')) hint.chop(1);
  item->setStatusTip(hint);
  return item;
}

TSRequestFrame* TfrmQueryPopupMenus::RequestFrame() const { return FRequestFrame; }
TSVirtualTree* TfrmQueryPopupMenus::VirtualTree() const { return FVirtualTree; }
TSSheetFrame* TfrmQueryPopupMenus::SheetFrame() const { return FSheetFrame; }
TSQueryFrame* TfrmQueryPopupMenus::QueryFrame() const { return FQueryFrame; }

// Resets the context to nothing linked. FEditMode and FLocaleId keep their values here;
// LinkRequestFrame sets both itself.
void TfrmQueryPopupMenus::ClearLinks() {
  FQueryFrame = nullptr;
  FRequestFrame = nullptr;
  FVirtualTree = nullptr;
  FSheetFrame = nullptr;
  FResponseSheetFrame = nullptr;
  FResponseFrame = nullptr;
  FResponseSheet = nullptr;
  FCurrentMenu = nullptr;
  ForgetSheetObjects();
  FSeries = nullptr;
  FSeriesKey = {};
  FPivotIndex = -1;
  // This has to precede the enabling done by a link: LinkRequestFrame sets the state of some of
  // the same items, and enabling them afterwards would overwrite its decision. The guarded
  // pointers skip items that have been deleted meanwhile.
  for (const QPointer<QAction>& item : FDisabledBarItems)
    if (item) item->setEnabled(true);
  FDisabledBarItems.clear();
  // The keys are filed under item addresses. They go together with the items, or a new item made
  // at a reused address could find the key of an old one.
  FTempItemKeys.clear();
  // Items are deleted before the built sub-menus. An item made by a menu is that menu's child, so
  // deleting the menu first would free it and leave a dangling pointer in this list to be deleted
  // again.
  for (QAction* item : FTempBarButtons) delete item;
  FTempBarButtons.clear();
  for (QMenu* menu : FTempMenus) delete menu;
  FTempMenus.clear();
}

void TfrmQueryPopupMenus::DropFreedTargets() {
  // WasSet tells a reference whose grid item was freed from one that was never set. Without it, a
  // menu opened on a cell alone would lose its context because no sector was set. The band, column
  // and other plain pointers cannot notice that their objects are gone, so they are dropped
  // together.
  if ((FGridCell.WasSet() && !FGridCell) || (FGridSector.WasSet() && !FGridSector)) ForgetSheetObjects();
}

void TfrmQueryPopupMenus::SheetClosing(const TSSheet& ASheet) {
  // Both are compared because the frame reference may already read null while FResponseSheet still
  // holds the sheet's address. The closing of any other sheet leaves the context alone.
  if (LinkedSheet() != &ASheet && FResponseSheet != &ASheet) return;
  // FTempItemKeys and FSeriesKey are kept on purpose: they hold keys and not the sheet's objects,
  // so an item chosen later can look its object up again.
  ForgetSheetObjects();
  FSeries = nullptr;
}

// Read through the guarded frame at each call, so a frame that has gone gives nullptr and not a
// remembered sheet.
TSSheet* TfrmQueryPopupMenus::LinkedSheet() const { return FSheetFrame ? FSheetFrame->Sheet : nullptr; }

TSSheetObject* TfrmQueryPopupMenus::TempItemObject(const QAction* AItem) const {
  const auto it = FTempItemKeys.find(AItem);
  const TSSheet* sheet = LinkedSheet();
  // The lookup runs only when the item has a key and a sheet is linked. AItem serves as a map key
  // alone and is not dereferenced.
  return it != FTempItemKeys.end() && sheet ? it->second.Find(*sheet) : nullptr;
}

TSSeries* TfrmQueryPopupMenus::CurrentSeries() const {
  const TSSheet* sheet = LinkedSheet();
  // FSeries is already null when an item of the series menu runs, because the menu hides first;
  // handlers get the series from here. The cast gives nullptr if the key now leads to an object of
  // another class.
  return sheet ? dynamic_cast<TSSeries*>(FSeriesKey.Find(*sheet)) : nullptr;
}

// Leaves the series fields alone, so a caller that must drop the series as well clears FSeries
// itself, as ClearLinks and SheetClosing do.
void TfrmQueryPopupMenus::ForgetSheetObjects() {
  FGridCell = nullptr;
  FGridSector = nullptr;
  FBand = nullptr;
  FColumn = nullptr;
  FLevel = nullptr;
  FSection = nullptr;
  FSector = nullptr;
  FSlice = nullptr;
  FSliceGroup = nullptr;
}

void TfrmQueryPopupMenus::LinkQueryFrame(TSQueryFrame* AQueryFrame) {
  ClearLinks();
  FQueryFrame = AQueryFrame;
}

// Starts from a clean context, then settles the states that stay fixed while the menu is open.
// Those that depend on the selection wait for the popup handlers.
void TfrmQueryPopupMenus::LinkRequestFrame(TSRequestFrame* ARequestFrame, TSVirtualTree* AVirtualTree) {
  ClearLinks();
  FRequestFrame = ARequestFrame;
  FEditMode = false;
  FVirtualTree = AVirtualTree;
  FQueryFrame = AncestorOf<TSQueryFrame>(ARequestFrame);
  TSRequest* request = ARequestFrame ? ARequestFrame->Request : nullptr;
  const TSQuery* query = request ? request->GetQuery() : nullptr;
  const TSDatamart* datamart = query ? query->GetDatamart() : nullptr;
  const TSLocalization* localization = datamart ? datamart->GetActiveLocalization() : nullptr;
  // Each step above passes a null on, so a missing frame, request, query, datamart or localization
  // ends in locale 0.
  FLocaleId = localization ? localization->GetLocaleId() : 0;

  // A missing request counts as protected, which turns off the scale, the parameters and the
  // clearing of selections.
  const bool timeProtected = !request || request->IsProtected(TSProtectionKind::prkRequestTime);
  // ARequestFrame needs no test of its own here: a request that is not null was read from it. The
  // hook asked for is the one of the scenery the frame now shows.
  const TSHook* hook = request ? request->Hook(Ord(ARequestFrame->CurrentSceneryKind())) : nullptr;
  const bool manual = !hook || hook->Kind == TSHookKind::hkManual;
  // No hook counts as manual. With a hook of another kind on an unprotected request, the scale is
  // disabled while the parameters item stays enabled.
  mniScalePeriod->setEnabled(manual && !timeProtected);
  if (mniScalePeriod->isEnabled()) AddScalePeriodItems();
  mniHook->setEnabled(!timeProtected);
  // A frame without a slider counts as not read-only here, whereas pmPeriodSlidePopup treats a
  // missing slider as read-only.
  const bool readOnly = ARequestFrame && ARequestFrame->psTime && ARequestFrame->psTime->ReadOnly();
  mniClearTimeSelections->setEnabled(!timeProtected && !readOnly);
  mniDesignRepositoryObject->setVisible(false);
}

// Expects an empty sub-menu, which ClearLinks provides by deleting the items of the last link; a
// second call without it would list the periods twice.
void TfrmQueryPopupMenus::AddScalePeriodItems() {
  TSRequest* request = FRequestFrame ? FRequestFrame->Request : nullptr;
  if (!request) return;
  for (int i = 0; i < request->ScalePeriods.Count(); ++i) {
    // The cast is unchecked, so ScalePeriods must hold nothing but TSPeriod objects.
    auto* period = static_cast<TSPeriod*>(request->ScalePeriods[i]);
    QAction* item = mniScalePeriod->addAction(period->GetDescription());
    item->setCheckable(true);
    item->setChecked(period == request->GetScalePeriod());
    // The address is stored only to be compared with the scale in force when the ticks are
    // refreshed; it is not dereferenced from there.
    item->setData(QVariant::fromValue(static_cast<void*>(period)));
    connect(item, &QAction::triggered, this, [this, period] {
      if (!FRequestFrame) return;
      // The frame and its request are read anew after this call. Should the change have taken the
      // frame away, every tick goes off and no old request is touched.
      FRequestFrame->SetScalePeriod(period);
      // The sub-menu stays open after a choice: only the scale in force keeps its tick.
      const TSRequest* current = FRequestFrame ? FRequestFrame->Request : nullptr;
      // Qt flips a checkable item's tick on a click, so choosing the scale already in force would
      // untick it; this pass sets the tick back as well as clearing the others.
      for (QAction* action : mniScalePeriod->actions())
        if (action->isCheckable())
          action->setChecked(current && action->data().value<void*>() == current->GetScalePeriod());
    });
    // From here on the list owns the item, and the next ClearLinks deletes it.
    FTempBarButtons.push_back(item);
  }
  SetMultiChoice(mniScalePeriod, true);
  AssignAccelerators(mniScalePeriod, int(FLocaleId));
}

void TfrmQueryPopupMenus::PopupRequestTreeMenu(TSRequestFrame* ARequestFrame, TSVirtualTree* AVirtualTree,
                                               const QPoint& APos) {
  if (!ARequestFrame || !AVirtualTree) return;
  TSVirtualNode* node = AVirtualTree->GetVirtualNodeAt(APos.x(), APos.y());
  // A right click inside the selection keeps it, so a command can act on several nodes. With A and
  // B selected, a click on B keeps both, while a click on C leaves only C selected. A click on the
  // background changes nothing.
  if (node && !AVirtualTree->IsSelected(node)) {
    AVirtualTree->clearSelection();
    AVirtualTree->SetSelected(node, true);
  }
  // Selecting comes first and linking second, both before the popup: pmQueryNodePopup reads the
  // linked frame and tree and asks for the current node.
  LinkRequestFrame(ARequestFrame, AVirtualTree);
  Menus().PopupBarMenu(AVirtualTree, node ? pmQueryNode : pmRequest);
}

void TfrmQueryPopupMenus::pmPeriodSlidePopup() {
  const TSRequest* request = FRequestFrame ? FRequestFrame->Request : nullptr;
  const bool readOnly = !FRequestFrame || !FRequestFrame->psTime || FRequestFrame->psTime->ReadOnly();
  // Selecting everything makes sense only for a slider that can be changed and in the simple or
  // custom period mode; in other modes the item is greyed.
  mniSelectAll->setEnabled(request && !readOnly &&
                           (request->PeriodMode == TSPeriodMode::pmSimple || request->PeriodMode == TSPeriodMode::pmCustom));
  // The scenery and hook commands belong to the design page, not to the request panel.
  const bool designing = FRequestFrame && FRequestFrame->IsDesigning;
  // Only visibility is set here. Whether the clearing and parameters items are enabled was decided
  // in LinkRequestFrame.
  for (QAction* item : {mniClearTimeSelections, mniScenery, mniHook}) item->setVisible(designing);
}

void TfrmQueryPopupMenus::pmQueryNodePopup() {
  TSRequestFrame* frame = FRequestFrame;
  TSVirtualTree* tree = FVirtualTree;
  TSQueryNode* node = frame ? frame->GetCurrentQueryNode() : nullptr;
  // An entities tree offers the include command and any other tree the exclude command, so the two
  // conditions below are opposites.
  const bool entities = tree && tree->Kind == TSVirtualTreeKind::vtkEntities;
  const bool canToggle = frame && tree && node && frame->CanToggle(tree, node, false, true);
  SetBarItemEnabled(mniInclude, canToggle, entities);
  SetBarItemEnabled(mniExclude, canToggle, !entities);

  // Folders carry no filter commands; for them, or with no current node, the whole filter sub-menu
  // is hidden further down.
  const bool filters = node && !node->IsFolder();
  // One node at a time opens the filter dialog.
  TSQueryNode* single = frame ? frame->GetCurrentSingleQueryNode() : nullptr;
  // Testing single also covers the frame, since a node can only have come from one.
  SetBarItemEnabled(mniEditFilter, single && frame->CanEditFilter(tree, single, true, false),
                    single && !single->IsFolder());
  // The set tells which states occur among the filters of the current nodes. A mix of active and
  // inactive ones enables both switching commands, active ones alone enable only deactivation, and
  // an empty set disables deletion too.
  const TSFilterStates states = frame ? frame->CanDeleteFilters(true, true) : TSFilterStates{};
  SetBarItemEnabled(mniCopyFilters, frame && frame->CanCopyFilters(true), filters);
  SetBarItemEnabled(mniPasteFilters, frame && frame->CanPasteFilters(true), filters);
  SetBarItemEnabled(mniActivateFilters, states.Contains(TSFilterState::fsInactive), filters);
  SetBarItemEnabled(mniDeactivateFilters, states.Contains(TSFilterState::fsActive), filters);
  SetBarItemEnabled(mniDeleteFilters, !states.IsEmpty(), filters);
  mnuFilter->menuAction()->setVisible(filters);
  SetBarItemEnabled(mniDictionaryGuide, CurrentGuideObject() != nullptr, true);
  mniDesignRepositoryObject->setVisible(false);
}

void TfrmQueryPopupMenus::pmRequestPopup() {
  TSRequestFrame* frame = FRequestFrame;
  // The false asks about the whole request and not the current nodes, matching the OnNodes value
  // these items have in the command table.
  const TSFilterStates states = frame ? frame->CanDeleteFilters(false, true) : TSFilterStates{};
  SetBarItemEnabled(mniRequestCopyFilters, frame && frame->CanCopyFilters(false), true);
  SetBarItemEnabled(mniRequestPasteFilters, frame && frame->CanPasteFilters(false), true);
  SetBarItemEnabled(mniRequestActivateFilters, states.Contains(TSFilterState::fsInactive), true);
  SetBarItemEnabled(mniRequestDeactivateFilters, states.Contains(TSFilterState::fsActive), true);
  SetBarItemEnabled(mniRequestDeleteFilters, !states.IsEmpty(), true);
}

void TfrmQueryPopupMenus::pmSheetTabPopup() {
  const TSResponseFrame* response = FResponseFrame;
  // Each item also requires the frame its handler uses, so an enabled item has something to act
  // on. Without a response frame all three are greyed.
  mniEditTabCaption->setEnabled(response && FResponseSheetFrame && response->CanEditSheetTabCaption());
  mniDuplicateSheet->setEnabled(response && response->CanAddSheet());
  mniDeleteSheet->setEnabled(response && FSheetFrame && response->CanDeleteSheet());
}

// Climbs from a menu to the popup that lists it: mnuFilter leads to pmQueryNode, which no root
// lists, so pmQueryNode is the answer. When several roots list the menu, the last in the array
// wins, which is why DisableOtherMenuItems prefers FCurrentMenu.
QMenu* TfrmQueryPopupMenus::RootMenuOf(QMenu* AMenu) const {
  QMenu* menu = AMenu;
  for (;;) {
    QMenu* parent = nullptr;
    for (QMenu* root : {pmPeriodSlide, pmQueryNode, pmRequest, pmWarnings, pmSheetTab, pmColumn, pmSlice, pmSection,
                        pmLevel, pmBand, pmSector, pmTitle, pmIncludeExclude, pmSeries, pmChartPart, pmAxis})
      for (QAction* item : root->actions())
        if (item->menu() == menu) parent = root;
    // The second test ends the loop for a menu that lists itself, which would otherwise climb
    // forever.
    if (!parent || parent == menu) return menu;
    menu = parent;
  }
}

void TfrmQueryPopupMenus::DisableOtherMenuItems(QMenu* ASubMenu) {
  // A sub-menu can sit in several popups: the one shown is the root.
  QMenu* root = FCurrentMenu ? FCurrentMenu.data() : RootMenuOf(ASubMenu);
  // Tells whether a menu is ASubMenu or contains it at some depth, so that the entries leading to
  // the open sub-menu stay enabled.
  const std::function<bool(const QMenu*)> holds = [&holds, ASubMenu](const QMenu* AMenu) {
    if (AMenu == ASubMenu) return true;
    for (const QAction* item : AMenu->actions())
      if (item->menu() && holds(item->menu())) return true;
    return false;
  };
  for (QAction* item : root->actions()) {
    // Items that are already disabled are skipped and not recorded; otherwise the next ClearLinks
    // would enable an item that was greyed for a reason of its own. A second toggle in the same
    // sub-menu therefore records nothing twice.
    if (item->isSeparator() || !item->isVisible() || !item->isEnabled() || (item->menu() && holds(item->menu())))
      continue;
    item->setEnabled(false);
    // Recorded through a guarded pointer, because a built item may be deleted before ClearLinks
    // enables the list again.
    FDisabledBarItems.emplace_back(item);
  }
}
