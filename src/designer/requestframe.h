// TSRequestFrame, the design page of a query document: the datamart's entities narrowed by
// the user's grant, the levels and the quantities of the request in three trees, the moves
// between them (toggling, dragging, moves by command) and the modes that change what the
// entities tree offers.
#pragma once

#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

#include "designer/pageframeprotection.h"
#include "designer/querynodesdragobject.h"
#include "designer/requestframeform.h"
#include "foundation/list.h"
#include "gui/frame.h"
#include "query/protectedobject.h"
#include "query/scenery.h"
#include "foundation/types.h"

class QLabel;
class QPainter;
class QRadioButton;
class QSplitter;
class TSGradientPaintBox;
class TSPeriodSlide;
class TSTimeSet;
class TSLayoutItem;
class TSRequest;
class TSFilter;
class TSGridDragObject;
class TSScenery;
class TSValue;

TS_ENUM(TSRequestFrameFlag, rffInitVirtualTreesBounds, rffUpdateDataRange)
using TSRequestFrameFlags = TSSet<TSRequestFrameFlag>;

// The help context of the request's protection.
inline constexpr int RequestProtectionHelpContext = 800;

class TSRequestFrame : public TSDesignFrame, public TSRequestFrameLink, public TSProtectionPage {
  Q_OBJECT

 public:
  explicit TSRequestFrame(TSCustomFrame* ACustomFrame, QWidget* AParent = nullptr);
  ~TSRequestFrame() override;

  // Not owning: the query nodes selected in the tree that has the focus.
  TSList CurrentQueryNodes{false};
  TSVirtualTree* CurrentVirtualTree = nullptr;
  TSRequestFrameFlags Flags;
  TSRequest* Request = nullptr;  // not owned; set by the query frame before Open
  TSVirtualTree* vtvEntities = nullptr;
  TSVirtualTree* vtvLevels = nullptr;
  TSVirtualTree* vtvQuantities = nullptr;
  // Above the trees: the query's description, the scenery label and buttons, and the
  // period panel with its hook icon, its label and the slider.
  QWidget* gpbCaption = nullptr;
  QWidget* pnlScenery = nullptr;
  QLabel* lblScenery = nullptr;
  QWidget* pnlRequestSceneries = nullptr;
  QRadioButton* rbPrimaryScenery = nullptr;
  QRadioButton* rbSecondaryScenery = nullptr;
  QWidget* pbPrimaryScenery = nullptr;
  QWidget* pbSecondaryScenery = nullptr;
  // The one-pixel line along the bottom of the scenery buttons' panel.
  TSGradientPaintBox* gpbGradient = nullptr;
  QWidget* pnlRequestPeriodSlide = nullptr;
  QLabel* imgPeriodSlide = nullptr;
  QLabel* lblPeriodSlide = nullptr;
  TSPeriodSlide* psTime = nullptr;
  // While true the slider and the scenery buttons are on the design page.
  bool IsDesigning = true;
  // Called after every change of the request made in the frame (the query frame's hook).
  std::function<void()> OnRequestChanged;
  // Called by CheckRequest when the request's warnings may have changed (the query frame
  // shows or hides its warnings list).
  std::function<void()> OnUpdateWarningsVisibility;

  const TSList& QueryNodes() const { return FQueryNodes; }
  TSVirtualTree* VirtualTree(TSVirtualTreeKind AKind) const;

  void Init();
  // Builds the trees for Request; false when the building failed (the frame stays empty).
  bool Open();
  void Close();
  void ClearQueryNodes();
  void BeginUpdateTrees();
  void EndUpdateTrees();

  TSQueryNode* GetCurrentQueryNode() const;
  TSQueryNode* GetCurrentSingleQueryNode() const;
  TSScenery* GetCurrentScenery() const;
  TSSceneryKind CurrentSceneryKind() const { return FCurrentSceneryKind; }

  // Which entities the trees show and which are in the request: UpdateTreeViews.
  // Writes the levels and quantities of the trees back into the request.
  void UpdateRequestEntities();
  // Check boxes on the quantities while two or more facts are involved.
  void UpdateFactChecks();
  void UpdateCurrentQueryNodes(TSVirtualTree* AVirtualTree);
  void SetExtendedMode(bool AValue);
  void SetFreeMode(bool AValue);

  // Whether the node may enter or leave the request; a refusal by protection is notified
  // unless asked for a menu.
  bool CanToggle(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode, bool AIsDragging, bool AIsPopup);
  // Moves the selected nodes of the tree to the opposite tree.
  void ToggleVirtualTreeSelection(TSVirtualTree* AVirtualTree);
  // Moves the query nodes of the entities from one tree to another by command.
  void MoveQueryNodes(const TSList& AEntities, TSVirtualTree* ASourceVirtualTree, TSVirtualTree* ADestVirtualTree);
  void DropQueryNodesOnTree(TSQueryNodesDragObject& ADragObject, TSVirtualTree* ADestVirtualTree);
  // Completes a move inside the frame.
  void ProcessTreeDrop(TSQueryNodesDragObject& ADragObject, TSDropMode ADropMode);
  // Drops from other documents: the filters of query nodes of another request on the same
  // datamart, the filter a cell of another request's response sheet makes, or the time
  // selections of another request's period slider.
  bool ProcessDragOver(TSDragObjectEx* ASource) const;
  void ProcessDragDrop(TSDragObjectEx* ASource);
  // Drops on the frame and on its controls without drop handlers of their own (the
  // panels, labels, the caption and the slider): the same as ProcessDragOver and
  // ProcessDragDrop on the drag object now running.
  bool FrameDragOver() const;
  void FrameDragDrop();
  // Dragging the slider's header or the period panel: a drag of this request, which other
  // request frames take the time selections from.
  void StartPeriodSlideDrag(QWidget* ASource);
  // Tests: runs a slider drag instead of the platform's drag loop.
  static std::function<void(TSRequestDragObject& ADragObject)>& PeriodSlideDragRunner();

  // Filters on query nodes: each node holds the current scenery's filter per value kind.
  // AOnCurrentQueryNodes acts on the current nodes with the value each shows in the current
  // tree; otherwise on every node with both of its values.
  void BindSceneryFilters();
  void AddFilter(TSScenery* AScenery, TSFilter* AFilter, TSQueryNode* AQueryNode, bool ASetFullyVisible);
  void UpdateFilter(TSFilter* AFilter, TSQueryNode* AQueryNode, TSValueKind AValueKind);
  void DeleteFilter(TSScenery* AScenery, TSQueryNode* AQueryNode, TSValueKind AValueKind);
  // Without current nodes, asks 7211 (the current scenery) or 7212 (the whole query) first.
  void DeleteFilters(bool AOnCurrentQueryNodes, bool AOnCurrentScenery);
  void CopyFilter(TSQueryNode* AQueryNode, TSValueKind AValueKind);
  void CopyFilters(bool AOnCurrentQueryNodes);
  void PasteFilter(TSQueryNode* AQueryNode, TSValue* AValue);
  void PasteFilters(bool AOnCurrentQueryNodes);
  // Attaches a filter dropped or made elsewhere (the frame takes it; an empty one is freed),
  // replacing the node's filter of its kind; with Ctrl two item lists of the same
  // comparison are merged.
  void ApplyDroppedFilter(TSFilter* AFilter, TSQueryNode* AQueryNode, bool ASetFullyVisible);
  void ActivateFilters(bool AActivate, bool AOnCurrentQueryNodes, bool AOnCurrentScenery);
  TSFilterStates GetHasFilters(bool AOnCurrentQueryNodes, bool AOnCurrentScenery) const;
  // The filter dialog on the value the node shows in the tree (nil: the current ones);
  // false without an opened database, for a folder, a value the kernel cannot filter, or
  // (with ACheckProtection) a request protecting its filters, notified with ANotify.
  bool CanEditFilter(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode, bool ACheckProtection, bool ANotify);
  // Opens the dialog on the node's filter, or on a new one attached on Ok; a filter
  // emptied in the dialog leaves the request.
  void EditFilter(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode);
  // Focuses the node, then edits its filter when the protection allows.
  void EditNodeFilter(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode);
  // Where the node's description goes in its row and how high the row is; nothing before
  // the trees were first laid out (InitVirtualTreesBounds).
  void UpdateFilterRect(TSQueryNode* AQueryNode, TSValueKind AValueKind, bool ARepaint);
  void UpdateFilterRects();
  // Whether a viewport point of the tree is in the node's description.
  bool IsOnFilterRect(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode, const QPoint& APoint) const;
  void InitVirtualTreesBounds();
  // The entities tree as wide as its widest text with its item filter's description (half
  // the frame at most); the levels tree as high as its rows, the quantities keeping theirs.
  void AdjustEntitiesWidth();
  void AdjustLevelsHeight();
  // The right-hand splitter holding the levels above the quantities.
  QSplitter* RightSplitter() const { return FRightSplitter; }
  // The least left edge and the line height of the descriptions, from the entities' font.
  // The left edge comes from the widest caption, measured when a description first needs it.
  int FilterRectLeft() const;
  int FilterLineHeight() const { return FFilterLineHeight; }
  // -1 until the trees were laid out, then the levels tree's width at the last layout.
  int LevelsWidth() const { return FLevelsWidth; }
  bool CanCopyFilters(bool AOnCurrentQueryNodes) const;
  TSFilterStates CanDeleteFilters(bool AOnCurrentQueryNodes, bool AOnCurrentScenery) const;
  bool CanPasteFilters(bool AOnCurrentQueryNodes) const;

  // Before a run: with the user's data-update check, new data move this frame's slider
  // and those of the other frames on the same facts; then the request's check for a run.
  bool CheckRequest();
  // Brings the slider up to date with new data (the hooks move the selections).
  void RefreshDataRange();

  // Sceneries and the period slider.
  void SetCurrentSceneryKind(TSSceneryKind AKind);
  void UpdateRequestMode() override;
  void UpdateSceneryLabel() override;
  void UpdateSceneryRadioButtons() override;
  void UpdatePeriodSlideDataRange();
  void UpdatePeriodSlideScale() override;
  void UpdatePeriodSlideReadOnly() override;
  void UpdatePeriodSlideSelections() override;
  void UpdatePeriodSlideImage() override;
  void SetScalePeriod(TSPeriod* APeriod);
  // Up (ADown false) or down the request's scale periods.
  void StepScalePeriod(bool ADown);
  // Whether the time set's selection changed; a set being dragged is applied but never
  // counts as a change.
  bool SetTimeSetSelection(TSTimeSet* ATimeSet, bool ASelected, TDateTime ABeginDate, TDateTime AEndDate,
                           bool AHasTimePart);
  void ClearTimeSelections();
  // Lend the scenery buttons (with their caption boxes) and the slider to another page's
  // panel, or take them back with the design page's own panels.
  void SetSceneryRadionButtonsParent(QWidget* APanel);
  void UpdatePeriodSlideParent(QWidget* AWinControl);
  // The space around the panels' controls, scaled to the screen.
  int Margin() const { return FMargin; }
  // The scenery dialog; FrameChanged when it applied a change.
  void OpenHookForm();
  void OpenSceneryForm();

  // What the request's dialogs and the protection dialog ask of the frame.
  TSRequest* GetRequest() const override { return Request; }
  TSCustomFormFile* GetCustomFormFile() const override;
  TSPeriodSlide* GetPeriodSlide() const override { return psTime; }
  void UpdateTreeViews() override;
  int ProtectionHelpContext() const override { return RequestProtectionHelpContext; }
  std::vector<TSProtectedObject*> ProtectedObjects() const override;
  // The locks just changed: the slider, the one part whose state is set ahead, follows.
  void UpdateProtection() override;

  // Takes back the scenery buttons and the slider that the view page borrowed.
  void AfterShow() override;
  void UpdateContent() override;
  bool IsProtected() const override;
  void FrameChanged() override;

 private:
  // After a move out of the quantities: names the calculated fields that read a value that
  // left the request.
  void SayCustomValuesLeftWithoutValue(const QList<TSObject*>& AQuantitiesBefore);
  void InitVirtualTree(TSVirtualTree& ATree, TSVirtualTreeKind AKind);
  // The trees' texts and pictures, and the descriptions and the mouse over them.
  bool IsNodeTextBold(const TSVirtualTree* ATree, const TSVirtualNode* ANode) const;
  QColor NodeTextColor(const TSVirtualTree* ATree, const TSVirtualNode* ANode) const;
  int NodeImageIndex(const TSVirtualTree* ATree, const TSVirtualNode* ANode, bool& AGhosted) const;
  void PaintFilterDescription(QPainter& APainter, const TSVirtualTree* ATree, const TSVirtualNode* ANode) const;
  int NodeTextRight(TSVirtualTree* ATree, const TSVirtualNode* ANode) const;
  bool IsOnFilterEditPoint(TSVirtualTree* ATree, TSQueryNode* ANode, const QPoint& APoint) const;
  TSQueryNode* FilterNodeAt(TSVirtualTree* ATree, const QPoint& APoint) const;
  Qt::CursorShape FilterCursor(TSVirtualTree* ATree, const QPoint& APoint);
  void FilterMouseMove(TSVirtualTree* ATree, const QPoint& APoint);
  void FilterMouseUp(TSVirtualTree* ATree, const QPoint& APoint, Qt::MouseButton AButton,
                     Qt::KeyboardModifiers AModifiers);
  void FilterImageClick(TSVirtualTree* ATree, TSVirtualNode* ANode);
  void UpdateFilterMetrics();
  int MeasureFilterRectLeft() const;
  // What the entities tree offers, gathered once for a whole build.
  struct TSEntitiesBuild;
  // Adds nodes for the children of the layout item that show; false when none does.
  bool AddLayoutChildren(const TSLayoutItem& AItem, TSVirtualNode* AParent, TSEntitiesBuild& ABuild);
  // The document's protection check for the request; notified when asked.
  bool CheckRequestProtection(TSProtectionKind AKind, bool ANotify) const;
  bool IsNodeAllowed(const TSQueryNode& ANode) const;
  void RemoveFromRequest(TSQueryNode& ANode);
  QString NodeText(const TSVirtualTree* ATree, const TSVirtualNode* ANode) const;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;
  // Every node holding AOld for the value kind takes ANew (nil: none) instead.
  void RebindFilter(const TSFilter* AOld, TSFilter* ANew, TSValueKind AValueKind);
  // The chosen (node, value kind) pairs of a filter operation.
  QList<QPair<TSQueryNode*, TSValueKind>> FilterTargets(bool AOnCurrentQueryNodes) const;
  void MarkShelvesStale();
  void TreeDoubleClicked(TSVirtualTree* ATree, TSVirtualNode* ANode, bool& AHandled);
  void CreateSceneryControls(QWidget* AParent);
  void DropForeignQueryNodes(TSQueryNodesDragObject& ADragObject);
  // A cell of another request's response sheet: the filter its sheet makes from it.
  void DropSheetCell(const TSGridDragObject& ADragObject);
  // The mouse drags of the trees: the start (refused by returning false), the judgement of
  // every place the drag passes, the drop and the end.
  bool StartTreeDrag(TSVirtualTree* ATree);
  bool TreeDragOver(TSVirtualTree* ATree, TSDropMode ADropMode);
  void TreeDragDrop(TSVirtualTree* ATree, TSDropMode ADropMode);
  void EndTreeDrag();
  // The drag object of a tree drag of this frame, from its start to its end.
  TSQueryNodesDragObject* OwnTreeDragObject() const;
  void CopyTimeSelections(const TSRequest& AOther);
  // Whether the warehouse received data for the request's facts since they were read.
  bool HasNewData() const;
  void InitPeriodSlide();
  void LayOutSceneryRadioButton(QRadioButton* AButton, QWidget* APaintBox, TSSceneryKind AKind, int ALeft);
  // The time set shown by a slider set (0 primary, 1 secondary), or nullptr.
  TSTimeSet* SlideTimeSet(int ASetId) const;
  void PeriodSlideSelectionChanging(int ASetId, bool ASelected, TDateTime ABeginDate, TDateTime AEndDate);
  void PeriodSlideSelectionChange(int ASetId, bool ASelected, TDateTime ABeginDate, TDateTime AEndDate);

  TSSceneryKind FCurrentSceneryKind = TSSceneryKind::scPrimary;
  int FFilterLineHeight = 0;
  // -1 until measured again after the captions or the font may have changed.
  mutable int FFilterRectLeft = -1;
  int FLevelsWidth = -1;
  int FMargin = 4;
  // Where the left button went down on the period panel, until a drag starts from there.
  std::optional<QPoint> FPanelPressPos;
  // Owning: every query node of the frame, in the order they were made.
  TSList FQueryNodes{true};
  QSplitter* FSplitter = nullptr;
  QSplitter* FRightSplitter = nullptr;
  // The quantities show check boxes (two or more facts are involved).
  bool FFactChecks = false;
  // Owning: the drag object of the trees' mouse drag now running, nil when none.
  std::unique_ptr<TSQueryNodesDragObject> FTreeDragObject;
};

// Every request frame that exists, in the order they were made.
QList<TSRequestFrame*>& RequestFrames();

// The one-pixel gradient line that ends a scenery buttons' panel on the design and view pages,
// made on APanel; its owner keeps it along the panel's bottom edge.
TSGradientPaintBox* CreateSceneryGradientLine(QWidget* APanel);

// The hint of the filter under the mouse, shared by every request frame: the filter whose
// description waits to be shown (nil for none), its window, and stopping it.
const TSFilter* CurrentFilterHint();
QLabel* FilterHintWindow();
void StopFilterHint();
