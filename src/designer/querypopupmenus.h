// TfrmQueryPopupMenus, the one hidden form that carries the context menus of a query
// document's pages. Before a page pops one of them up it links the form to what lies under
// the mouse (a query frame, a request frame with one of its trees or its period slider, a
// sheet frame with a grid cell or sector, a response-sheet frame's chart); the menus show,
// enable and act from that context. The context fields are
// weak references, so a handler that runs after its frame or document went does nothing.
#pragma once

#include <QPointer>

#include <functional>
#include <map>
#include <vector>

#include "gui/form.h"
#include "gui/gridlayer.h"
#include "query/sheetobjectkey.h"

class QAction;
class QMenu;
class TSBand;
class TSBarButton;
class TSColumn;
class TSGridCell;
class TSGridItem;
class TSGridSector;
class TSLevel;
class TSQueryFrame;
class TSResponseSheet;
class TSSection;
class TSSector;
class TSSeries;
class TSSlice;
class TSSliceGroup;
class TSRequestFrame;
class TSResponseFrame;
class TSResponseSheetFrame;
class TSSheet;
class TSSheetFrame;
class TSSheetObject;
class TSVirtualTree;

class TfrmQueryPopupMenus : public TfrmForm {
  Q_OBJECT

 public:
  explicit TfrmQueryPopupMenus(QWidget* AParent = nullptr);
  ~TfrmQueryPopupMenus() override;

  QMenu* pmPeriodSlide = nullptr;
  QMenu* mniScalePeriod = nullptr;
  QAction* mniGoToBegin = nullptr;
  QAction* mniGoToEnd = nullptr;
  QAction* mniSelectAll = nullptr;
  QAction* mniClearTimeSelections = nullptr;
  QAction* mniScenery = nullptr;
  QAction* mniHook = nullptr;

  QMenu* pmQueryNode = nullptr;
  QAction* mniInclude = nullptr;
  QAction* mniExclude = nullptr;
  QMenu* mnuFilter = nullptr;
  QAction* mniEditFilter = nullptr;
  QAction* mniCopyFilters = nullptr;
  QAction* mniPasteFilters = nullptr;
  QAction* mniActivateFilters = nullptr;
  QAction* mniDeactivateFilters = nullptr;
  QAction* mniDeleteFilters = nullptr;
  QAction* mniDictionaryGuide = nullptr;
  QAction* mniDesignRepositoryObject = nullptr;

  QMenu* pmRequest = nullptr;
  QMenu* mnuRequestFilters = nullptr;
  QAction* mniRequestCopyFilters = nullptr;
  QAction* mniRequestPasteFilters = nullptr;
  QAction* mniRequestActivateFilters = nullptr;
  QAction* mniRequestDeactivateFilters = nullptr;
  QAction* mniRequestDeleteFilters = nullptr;

  QMenu* pmWarnings = nullptr;
  QAction* mniHideWarnings = nullptr;
  QAction* mniDisableWarnings = nullptr;

  QMenu* pmSheetTab = nullptr;
  QAction* mniEditTabCaption = nullptr;
  QAction* mniDuplicateSheet = nullptr;
  QAction* mniDeleteSheet = nullptr;

  // ---- the grid's menus. An item that several menus offer is one action in each of them.
  QMenu* pmColumn = nullptr;
  QMenu* pmSlice = nullptr;
  QMenu* pmSection = nullptr;
  QMenu* pmLevel = nullptr;
  QMenu* pmBand = nullptr;
  QMenu* pmSector = nullptr;
  QMenu* pmTitle = nullptr;
  QMenu* pmIncludeExclude = nullptr;
  // "&Visualizza" of columns (pmColumn, pmSector), of slices, of sections; "&Livelli".
  QMenu* mnuShowColumns = nullptr;
  QMenu* mnuShowSlices = nullptr;
  QMenu* mnuShowSections = nullptr;
  QMenu* mnuShowLevels = nullptr;
  QAction* mniHideColumn = nullptr;
  QAction* mniHideSlice = nullptr;
  QAction* mniHideSection = nullptr;
  QAction* mniHideLevel = nullptr;
  QAction* mniSortAscending = nullptr;
  QAction* mniSortDescending = nullptr;
  QMenu* mnuAlarm = nullptr;
  QAction* mniEditAlarm = nullptr;
  QAction* mniCopyAlarm = nullptr;
  QAction* mniPasteAlarm = nullptr;
  QAction* mniDeleteAlarm = nullptr;
  QMenu* mnuShowSerieses = nullptr;
  QAction* mniDisplayFormat = nullptr;
  QAction* mniBlankLevelEntities = nullptr;
  QAction* mniOpenExternalLink = nullptr;
  QMenu* mnuHeaders = nullptr;
  QAction* mniColumnHeader = nullptr;
  QAction* mniLabelColumn = nullptr;
  QAction* mniSheetEditGridCell = nullptr;
  QAction* mniCopyText = nullptr;
  QAction* mniBestFit = nullptr;
  QMenu* mnuCreateFilter = nullptr;
  QAction* mniCreateFilterOnClipBoard = nullptr;
  QAction* mniCreateFilterOnFile = nullptr;
  QAction* mniCellStyle = nullptr;
  QAction* mniItemStyle = nullptr;
  QAction* mniColumnStyle = nullptr;
  QAction* mniBandStyle = nullptr;
  QAction* mniSectionStyle = nullptr;
  QMenu* mnuLayout = nullptr;
  QAction* mniSaveLayout = nullptr;
  QAction* mniDeleteLayout = nullptr;
  QAction* mniDeleteCustomValue = nullptr;
  QAction* mniEditCustomValue = nullptr;
  QAction* mniUnitOfMeasurement = nullptr;
  QMenu* mnuSliceHeaders = nullptr;
  QAction* mniDeleteCustomSection = nullptr;
  QAction* mniAddCustomSection = nullptr;
  QAction* mniAddCustomValue = nullptr;
  QAction* mniAutoSectionPosition = nullptr;
  QAction* mniSectionGridBandKind = nullptr;
  QAction* mniShelfMode = nullptr;
  QAction* mniChartMode = nullptr;
  QAction* mniTopMode = nullptr;
  QAction* mniIncludeRows = nullptr;
  QAction* mniExcludeRows = nullptr;

  // ---- the chart's menus
  QMenu* pmSeries = nullptr;
  QMenu* pmChartPart = nullptr;
  QMenu* pmAxis = nullptr;
  QMenu* mnuSeriesPosition = nullptr;
  QAction* mniSeriesFirst = nullptr;
  QAction* mniSeriesPrevious = nullptr;
  QAction* mniSeriesNext = nullptr;
  QAction* mniSeriesLast = nullptr;
  QAction* mniHideSeries = nullptr;
  QAction* mniChartPartStyle = nullptr;
  QAction* mniChartPartFormat = nullptr;
  QAction* mniRenameChartPart = nullptr;
  QAction* mniHideChartPart = nullptr;
  QAction* mniChartPaging = nullptr;
  QAction* mniAxisScale = nullptr;

  // Forgets the context, enables again the items a toggle disabled and frees the items
  // built for the last menu. Every link starts with it.
  void ClearLinks();
  // The linked sheet is about to free what it built: the menus forget the objects they
  // reached (built items and the chart's series find theirs again by key).
  void SheetClosing(const TSSheet& ASheet);
  void LinkQueryFrame(TSQueryFrame* AQueryFrame);
  // ATree nullptr: the period slider.
  void LinkRequestFrame(TSRequestFrame* ARequestFrame, TSVirtualTree* AVirtualTree);
  // Without a grid item: pops APopupMenu up on APopupMenuControl when both are given (the
  // sheet tabs), otherwise only links.
  // With a grid item (a clicked cell or sector) the menu of what it shows pops up on the
  // grid; without one and with the grid as control, the menu of the selected rows.
  void LinkSheetFrame(TSSheetFrame* ASheetFrame, TSGridItem* AGridItem, QWidget* APopupMenuControl, QMenu* APopupMenu);
  // A right click on the chart: the menu of the part the frame's selector tool picked.
  void LinkResponseSheetChart(TSResponseSheetFrame* AResponseSheetFrame);

  // A right click on a request tree: the node under APos (viewport coordinates) is selected
  // and the node menu pops up, or the request menu on the background.
  void PopupRequestTreeMenu(TSRequestFrame* ARequestFrame, TSVirtualTree* AVirtualTree, const QPoint& APos);

  // Disables every visible item of the menu that holds ASubMenu (the popup itself) until
  // the next link: the user goes on toggling in the open sub-menu only.
  void DisableOtherMenuItems(QMenu* ASubMenu);

  // The linked context, for the pages and tests.
  TSRequestFrame* RequestFrame() const;
  TSVirtualTree* VirtualTree() const;
  TSSheetFrame* SheetFrame() const;
  TSQueryFrame* QueryFrame() const;
  // The items built at run time for the last menu.
  const std::vector<QAction*>& TempBarButtons() const { return FTempBarButtons; }
  // The sheet object a built item toggles, found again in the linked sheet as it now
  // stands; nullptr for other items or when the sheet holds it no more.
  TSSheetObject* TempItemObject(const QAction* AItem) const;
  TSColumn* Column() const { return FColumn; }
  TSLevel* Level() const { return FLevel; }
  TSSlice* Slice() const { return FSlice; }
  TSSection* Section() const { return FSection; }
  TSSeries* Series() const { return FSeries; }
  int PivotIndex() const { return FPivotIndex; }
  // The groups the bars' customizing lists the designed items under, and an item's group
  // (empty for items built while a menu opens).
  static const QStringList& BarItemCategories();
  static QString BarItemCategory(const QAction* AItem);
  // Whether Shift counts as held while a menu opens or a sort runs; tests set it.
  std::function<bool()> IsShiftPressed;

 private:
  void pmPeriodSlidePopup();
  void pmQueryNodePopup();
  void pmRequestPopup();
  void pmSheetTabPopup();
  void AddScalePeriodItems();
  void AssignBarItemCategories();
  // The menu whose sub-menu chain holds AMenu.
  QMenu* RootMenuOf(QMenu* AMenu) const;
  // A plain item with its caption, less "&" and trailing dots, as its status hint.
  static QAction* AddMenuItem(QMenu* AMenu, const QString& ACaption);

  // ---- grid and chart menus
  void CreateGridMenus();
  void CreateChartMenus();
  // The start of a sheet frame's link: its view's edit mode, the datamart's locale, and for
  // a response-sheet frame its sheet, response frame and style items.
  void StartSheetLink(TSSheetFrame* ASheetFrame);
  void LinkResponseSheetFrame(TSResponseSheetFrame* AFrame);
  // Fills the context from the clicked cell or sector and answers the menu to pop up.
  QMenu* LinkGridCell(TSGridCell* AGridCell);
  QMenu* LinkGridSector(TSGridSector* AGridSector);
  void LinkSector(TSSector* ASector);
  void PreparePopup(QMenu* AMenu);
  void PrepareColumnMenu();
  void PrepareSliceMenu();
  void PrepareSectionMenu();
  void PrepareLevelMenu();
  void PrepareSectorMenu();
  void PrepareBandMenu();
  void PrepareSortItems();
  void PrepareSeriesMenu();
  void PrepareAxisMenu();
  // Built sub-menus; their items go to FTempBarButtons.
  QAction* AddTempItem(QMenu* AMenu, const QString& ACaption, bool AChecked, bool AEnabled, void* AObject,
                       std::function<void(QAction*)> AOnClick);
  // An item toggling a sheet object: the object is kept by its key and found again when the
  // item is chosen (timers run while a menu is open, and a reopened sheet frees the one
  // that was listed); nothing happens when the sheet no longer holds it.
  QAction* AddSheetObjectItem(QMenu* AMenu, TSSheetObject& AObject, bool AChecked, bool AEnabled,
                              std::function<void(QAction*, TSSheetObject&)> AOnClick);
  // The built sub-menu that holds AItem; nullptr for a fixed item.
  QMenu* BuiltMenuOf(QAction* AItem) const;
  void FinishTempMenu(QMenu* AMenu);
  void FillShowColumnsItems();
  void FillShowSeriesesItems();
  void FillShowSlicesItems();
  void FillShowSectionsItems();
  void FillShowLevelsItems();
  void FillSliceHeadersItems();
  // The toggles of the built items, with the re-evaluation of their siblings.
  void ToggleBandObjectVisibility(QAction* AItem, class TSBandObject* AObject);
  void ToggleBandObjectHeader(QAction* AItem, class TSBandObject* AObject);
  void ToggleLevel(QAction* AItem, class TSLevelEntity* AEntity);
  void ToggleSeries(QAction* AItem, TSSeries* ASeries);
  void UpdateBandObjectItems(QMenu* AMenu, bool AHeader);
  void SortClick(QAction* AItem);
  void LevelModeClick(int AImageTag);
  void CreateFilterClick(bool AOnClipBoard);
  void SaveLayoutClick(bool ASave);
  void MoveSeries(int AWhere);
  void ChartPartDialog(bool AFormat);
  bool IsProtected(int AProtectionKind) const;
  bool IsValueCell() const;
  bool IsShiftHeld() const;
  // When the grid item the menu was opened on has been freed, forgets the sheet objects it
  // led to as well, so that no item reaches what a rebuild may have freed.
  void DropFreedTargets();
  // Forgets the grid item under the mouse and the sheet objects it led to.
  void ForgetSheetObjects();
  // The series the chart menu was opened on, found again by its key in the linked sheet.
  TSSeries* CurrentSeries() const;
  TSSheet* LinkedSheet() const;

  QPointer<QMenu> FCurrentMenu;
  // The cell or sector under the mouse: a rebuild of the grid while the menu is open frees
  // them, and the references then read nullptr.
  TSGridItemRef<TSGridCell> FGridCell;
  TSGridItemRef<TSGridSector> FGridSector;
  TSBand* FBand = nullptr;
  TSColumn* FColumn = nullptr;
  TSLevel* FLevel = nullptr;
  TSSection* FSection = nullptr;
  TSSector* FSector = nullptr;
  // Cleared when the menu closes; its items find the series again by FSeriesKey.
  TSSeries* FSeries = nullptr;
  TSSheetObjectKey FSeriesKey;
  TSSlice* FSlice = nullptr;
  TSSliceGroup* FSliceGroup = nullptr;
  TSResponseSheet* FResponseSheet = nullptr;
  int FPivotIndex = -1;

  QPointer<TSQueryFrame> FQueryFrame;
  QPointer<TSRequestFrame> FRequestFrame;
  QPointer<TSVirtualTree> FVirtualTree;
  QPointer<TSSheetFrame> FSheetFrame;
  QPointer<TSResponseSheetFrame> FResponseSheetFrame;
  QPointer<TSResponseFrame> FResponseFrame;
  bool FEditMode = false;
  quint32 FLocaleId = 0;
  std::vector<QPointer<QAction>> FDisabledBarItems;
  std::vector<QAction*> FTempBarButtons;  // owned
  std::map<const QAction*, TSSheetObjectKey> FTempItemKeys;
  std::vector<QMenu*> FTempMenus;         // owned: the built sub-menus of the sub-menus
};

// The process's menus, made on first use.
TfrmQueryPopupMenus& QueryPopupMenus();
// The menus when they were made; nullptr otherwise.
TfrmQueryPopupMenus* QueryPopupMenusIfMade();
void FreeQueryPopupMenus();
