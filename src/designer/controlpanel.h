// TfrmControlPanel ("Pannello comandi"): the tool window in which the user decides what the
// linked response sheet shows: its levels, their order, groups and modes and the optional
// attributes of its dimensions (levels tree); its sections, slices and value columns
// (columns tree); its chart series (series tree); and the pivot mode. Edits stay in the
// panel (the level modes in working copies held by the panel's query nodes) until
// "Conferma" checks them and applies them to the sheet; "Annulla" reloads the panel.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "designer/responsesheettool.h"
#include "foundation/list.h"
#include "gui/virtualtree.h"

class QMenu;
class QPainter;
class QMenuBar;
class QTabWidget;
class QToolBar;
class TSBandObject;
class TSBarButton;
class TSLevel;
class TSLevelEntity;
class TSLocalizedObject;
class TSQueryNode;
class TSQueryNodesDragObject;
class TSSheetObject;
enum class TSGUIPrefsOption : int;
enum class TSProtectionKind : int;

TS_ENUM(TSControlPanelPage, cppColumns, cppLevels, cppSerieses)
using TSControlPanelPages = TSSet<TSControlPanelPage>;

class TfrmControlPanel : public TfrmResponseSheetTool {
  Q_OBJECT

 public:
  explicit TfrmControlPanel(QWidget* AParent = nullptr);
  ~TfrmControlPanel() override;

  QTabWidget* pcControlPanel = nullptr;
  QWidget* tabLevels = nullptr;
  QWidget* tabColumns = nullptr;
  QWidget* tabSeries = nullptr;
  TSVirtualTree* vtvLevels = nullptr;
  TSVirtualTree* vtvColumns = nullptr;
  TSVirtualTree* vtvSerieses = nullptr;
  QMenuBar* mbMain = nullptr;
  QToolBar* tbStandard = nullptr;
  QMenu* pmLevelsNode = nullptr;
  QMenu* pmColumnsNode = nullptr;
  QMenu* pmSeriesesNode = nullptr;

  TSBarButton* mniPost = nullptr;
  TSBarButton* mniCancel = nullptr;
  TSBarButton* mniPivotMode = nullptr;
  TSBarButton* mniInclude = nullptr;
  TSBarButton* mniExclude = nullptr;
  TSBarButton* mniSideMode = nullptr;
  TSBarButton* mniShelfMode = nullptr;
  TSBarButton* mniChartMode = nullptr;
  TSBarButton* mniTopMode = nullptr;
  TSBarButton* mniExpandUntilLevel0 = nullptr;
  TSBarButton* mniExpandUntilLevel1 = nullptr;
  TSBarButton* mniExpandUntilLevel2 = nullptr;
  TSBarButton* mniShowAllColumns = nullptr;
  TSBarButton* mniShowCheckedOnly = nullptr;
  TSBarButton* mniShowStateIcons = nullptr;

  // The pivot mode as edited in the panel (the grid's level drop writes it too).
  bool PivotMode = false;
  TSControlPanelPages ModifiedPages;

  TSControlPanelPage Page() const { return FPage; }
  TSControlPanelPages VisiblePages() const { return FVisiblePages; }
  int RootRowLevelId() const { return FRootRowLevelId; }
  const TSList& QueryNodes() const { return FQueryNodes; }
  bool FormChanged() const override { return !ModifiedPages.IsEmpty(); }
  void SetFormChanged(bool AValue) override;
  void Modify(TSControlPanelPage APage);
  QRect GetDefaultBounds() const override;

  // ---- what other windows call
  // Drops unconfirmed edits by reloading the panel from the sheet (also a closed panel's
  // pages not loaded yet: whatever acts on the sheet through the panel calls it first).
  void CancelEdit();
  // The linked sheet is about to free its objects: the trees and their query nodes go (the
  // edits not confirmed with them), and every page loads again once the sheet is open.
  void ReleaseSheetObjects();
  // The levels-tree node (top node or attribute child) of an object; nullptr when none.
  TSVirtualNode* FindLevelsVirtualNode(const TSLocalizedObject* ALocalizedObject) const;
  // The level of the linked sheet that shows the node's entity; nullptr when none.
  TSLevel* GetLevel(const TSQueryNode* AQueryNode) const;
  TSLevel* GetLevel(const TSVirtualNode* ANode) const;
  TSQueryNode* QueryNodeOf(const TSVirtualNode* ANode) const;
  void UpdateLevelsTreeView();
  void UpdateColumnsTreeView();
  void UpdateSeriesesTreeView();
  // Re-draws a levels-tree node after its modes changed and fits the columns.
  void LevelNodeChanged(TSVirtualNode* ANode);

  // ---- commands (menus and toolbar)
  void mniPostClick();
  void mniCancelClick();
  void mniPivotModeClick();
  void mniIncludeExcludeClick(bool AInclude);
  void mniSideModeClick();
  void mniShelfModeClick();
  void mniChartModeClick();
  void mniTopModeClick();
  void mniExpandUntilLevelClick(int ALevel);
  void mniShowAllColumnsClick();
  void mniShowCheckedOnlyClick();
  void mniShowStateIconsClick();
  // Sets the states of the level node menu's items, as when it opens.
  void pmLevelsNodePopup();
  void pmColumnsNodePopup();
  void pmSeriesesNodePopup();
  // Whether the hand shows over a state icon (columns 1 to 3) of a level node.
  bool CanClickStateIcon(const TSVirtualNode* ANode, int AColumn) const;
  // A left click on a state icon: toggles its mode after the document's protection check.
  void StateIconClick(TSVirtualNode* ANode, int AColumn);

  // ---- applying the edits
  // Checks the edited levels; on success stores the arrangement (and with AUpdateSheet
  // applies everything). On failure shows the message and answers false.
  bool ApplyLevels(bool AUpdateSheet);
  // Applies the modified pages to the sheet; the panel is unchanged afterwards.
  void UpdateResponseSheet();
  // Shows a hidden level or hides a shown one and applies at once.
  void ToggleLevelVisibility(TSLevelEntity* ALevelEntity);
  // After a sheet object was shown or hidden elsewhere, the matching check box follows.
  void UpdateSheetObjectVisibility(TSSheetObject* ASheetObject);
  // The level drag: from the grid with a level, inside the panel without one.
  void DragLevel(TSLevel* ALevel);
  bool DragOnLevel(TSLevel* ALevel, TSDropMode ADropMode);
  void DropLevel(TSLevel* ALevel, TSDropMode ADropMode);
  void EndDragLevel();
  TSQueryNodesDragObject* QueryNodesDragObject() const { return FQueryNodesDragObject; }
  // True while "Limita item..." has the top-mode dialog open on a level of the panel.
  bool OpeningTopModeForm() const { return FOpeningTopModeForm; }

  // The checked top nodes of the levels tree, in tree order.
  std::vector<TSVirtualNode*> ShownLevelNodes() const;

  void UpdateBar() override;

 protected:
  void InternalLinkResponseSheet(TSResponseSheet* ASheet, bool AForce) override;
  void InternalUpdateData() override;
  void InternalOpened() override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  // Depth first over the nodes below AParent.
  static void ForEachNode(TSVirtualNode* AParent, const std::function<void(TSVirtualNode*)>& AVisit);
  static bool IsCheckedNode(const TSVirtualNode* ANode) { return ANode && ANode->CheckState == Qt::Checked; }
  // The user's option (the panel's three persist there).
  static bool HasPanelOption(TSGUIPrefsOption AOption);
  // Some leaf below ANode is reached through checked nodes (ANode's own box included).
  static bool ReachesCheckedLeaf(const TSVirtualNode* ANode);
  void CreateCommands();
  // Rebuilds the trees of the pages marked modified.
  void LoadTrees();
  void CreateTrees();
  TSVirtualTree* TreeOf(TSControlPanelPage APage) const;
  TSVirtualTree* FocusedTree() const;
  void TabChanged();
  void LayoutStateColumns();
  void FilterAndFit(TSVirtualTree* ATree);
  void UpdateRootRowLevelId();
  bool CheckDocumentProtection(TSProtectionKind AKind, bool ASeriesChart) const;
  bool SheetProtected(TSProtectionKind AKind) const;
  bool LevelEntityShown(const TSLocalizedObject* AEntity) const;
  void SetLevelNodeImage(TSVirtualNode* ANode) const;
  // How the three trees draw their nodes: colours, bold texts, state pictures, symbols.
  void BindTreeDisplay();
  // The levels tree's own drag of levels, through the four level-drag operations.
  void BindLevelDrag();
  int LevelsNodeImage(const TSVirtualNode* ANode, int AColumn, bool& AGhosted) const;
  QColor ColumnsNodeColor(const TSVirtualNode* ANode) const;
  QColor SeriesesNodeColor(const TSVirtualNode* ANode) const;
  void PaintSeriesSymbol(QPainter& APainter, const TSVirtualNode* ANode, const QRect& AImageRect) const;
  QString LevelsNodeText(const TSVirtualNode* ANode, int AColumn) const;
  TSQueryNode* AddQueryNode(TSLocalizedObject* AObject);
  // The check rules of each tree, asked before a check changes and run after.
  void LevelsChecking(TSVirtualNode* ANode, bool& AAllowed);
  void LevelsChecked(TSVirtualNode* ANode);
  void CheckLevelVirtualNode(TSVirtualNode* ANode);
  void ColumnsChecked(TSVirtualNode* ANode);
  void SeriesesChecked(TSVirtualNode* ANode);
  bool ColumnsCheckPasses() const;
  int SeriesesCheckMessage() const;
  // Applies visibility AVisible to a sheet object; false when nothing changed. Sets
  // ARebuildColumns when a hidden column was one the columns tree lists only on demand.
  bool ApplySheetObjectVisibility(TSSheetObject* AObject, bool AVisible, bool& ARebuildColumns);
  void ApplyTreeVisibility(TSVirtualTree* ATree, std::vector<TSBandObject*>& AChanged, bool& ARebuildColumns);
  void ApplyLevelsPage(std::vector<TSBandObject*>& AChanged);
  // Rebuilds the sheet on the shown levels; AReopen: its data changed, with veil and sounds.
  void RebuildSheet(const TSList& AShownEntities, bool AReopen);

  TSControlPanelPage FPage = TSControlPanelPage::cppLevels;
  TSList FQueryNodes{true};
  TSQueryNodesDragObject* FQueryNodesDragObject = nullptr;
  int FRootRowLevelId = 0;
  TSControlPanelPages FVisiblePages;
  bool FChecking = false;  // a check rule is changing checks itself
  bool FOpeningTopModeForm = false;
};

// The process-wide control panel, made on first need.
TfrmControlPanel& ControlPanel();
// The control panel when it was made; nullptr before.
TfrmControlPanel* ControlPanelIfMade();
void FreeControlPanel();
