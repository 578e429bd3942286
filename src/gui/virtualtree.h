// TSVirtualTree, the tree and list control of the whole interface: a QTreeView over our
// own node model, in three modes (list box, list view, tree view), with default sizes
// from the font, the shared icon lists, colour legends, label and icon clicks as their
// own events, best-fit column widths, showing only checked nodes, sorting by header
// click and the queries the owners use.
#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/types.h"

class TSVirtualImageList;
class TSVirtualTree;

TS_ENUM(TSVirtualTreeMode, vtmListBox, vtmListView, vtmTreeView)
TS_ENUM(TSVirtualTreeFlag, vtfDragStarted, vtfDrawBackgroundTarget, vtfDrawDropTargetSelection, vtfFullCollapsing,
        vtfFullExpanding, vtfHideDropMark, vtfPaintGhostedNodes)
using TSVirtualTreeFlags = TSSet<TSVirtualTreeFlag>;
TS_ENUM(TSCheckType, ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton)
TS_ENUM(TSCheckState, csUncheckedNormal, csCheckedNormal, csMixedNormal)
using TSCheckStates = TSSet<TSCheckState>;
TS_ENUM(TSDropMode, dmNowhere, dmAbove, dmOnNode, dmBelow)
// Where a node goes relative to another one.
TS_ENUM(TSNodeAttachMode, amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast)

// One node: its texts per column (unless the tree's OnGetText gives them), check box,
// picture, legend colour and the owner's data.
struct TSVirtualNode {
  TSVirtualNode* Parent = nullptr;
  std::vector<std::unique_ptr<TSVirtualNode>> Children;
  QStringList Texts;
  TSCheckType CheckType = TSCheckType::ctNone;
  Qt::CheckState CheckState = Qt::Unchecked;
  int ImageIndex = -1;
  QColor LegendColor;  // invalid: no legend
  // The picture's place is kept without a picture: the owner draws there (a legend symbol),
  // beside the check box and before the text. A node with a legend keeps it too.
  bool ImageSlot = false;
  bool Visible = true;
  // The row's own height in pixels; 0: the tree's default node height.
  int Height = 0;
  QVariant Data;

  int Index() const;
  // 0 for top-level nodes.
  int Level() const;
  int ChildCount() const { return static_cast<int>(Children.size()); }
  TSVirtualNode* Child(int AIndex) const { return Children[AIndex].get(); }
  // The siblings either side; nil at the ends and for the root.
  TSVirtualNode* PrevSibling() const;
  TSVirtualNode* NextSibling() const;
  // The node that the owner keeps as the node's data (a plain pointer, not owned).
  template <typename T>
  T* DataObject() const {
    return static_cast<T*>(Data.value<void*>());
  }
  void SetDataObject(void* AObject) { Data = QVariant::fromValue(AObject); }
};

class TSVirtualTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TSVirtualTreeModel(TSVirtualTree* ATree);
  ~TSVirtualTreeModel() override;

  TSVirtualNode* Root() const { return FRoot.get(); }
  TSVirtualNode* NodeOf(const QModelIndex& AIndex) const;
  QModelIndex IndexOf(const TSVirtualNode* ANode, int AColumn = 0) const;

  TSVirtualNode* AddChild(TSVirtualNode* AParent, const QStringList& ATexts = {});
  // A new node placed relative to ATarget (amInsertBefore, amInsertAfter, amAddChildFirst,
  // amAddChildLast); nil for amNoWhere or a nil target.
  TSVirtualNode* InsertNode(TSVirtualNode* ATarget, TSNodeAttachMode AMode);
  // Moves the node with its branch relative to ATarget; nothing for amNoWhere, a nil target
  // or a target inside the node's own branch.
  void MoveTo(TSVirtualNode* ANode, TSVirtualNode* ATarget, TSNodeAttachMode AMode);
  void DeleteNode(TSVirtualNode* ANode);
  void Clear();
  // Clears the tree, and the nodes added until EndRebuild reach the view at once, as after a
  // reset, instead of one insertion each (a view lays out again at every insertion). Hidden
  // rows and expanded nodes belong to the view, which forgets them at the reset: set them
  // after EndRebuild.
  void BeginRebuild();
  void EndRebuild();
  void SetColumns(const QStringList& ACaptions);
  QStringList Columns() const { return FColumns; }
  QString Text(const TSVirtualNode* ANode, int AColumn) const;
  // Sets a node's check state as the user would: a tri-state node passes it to its
  // check-box children, and tri-state parents follow their children.
  void SetCheckState(TSVirtualNode* ANode, Qt::CheckState AState);
  void NodeChanged(const TSVirtualNode* ANode);

  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = {}) const override;
  QModelIndex parent(const QModelIndex& AChild) const override;
  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
  void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

 private:
  void CheckParents(TSVirtualNode* ANode);

  TSVirtualTree* FTree;
  std::unique_ptr<TSVirtualNode> FRoot;
  QStringList FColumns;
  bool FRebuilding = false;
  mutable QPixmap FBlankImage;  // the empty picture that keeps a picture's place
};

class TSVirtualTree : public QTreeView {
  Q_OBJECT

 public:
  explicit TSVirtualTree(QWidget* AParent = nullptr);
  ~TSVirtualTree() override;

  TSVirtualTreeModel& Model() const { return *FModel; }
  TSVirtualNode* RootNode() const { return FModel->Root(); }
  TSVirtualNode* AddChild(TSVirtualNode* AParent, const QStringList& ATexts = {}) {
    return FModel->AddChild(AParent, ATexts);
  }
  void Clear() { FModel->Clear(); }

  TSVirtualTreeMode Mode = TSVirtualTreeMode::vtmTreeView;
  TSVirtualTreeKind Kind = TSVirtualTreeKind::vtkGeneric;
  bool ShowImages = true;
  bool AlwaysSelected = false;
  bool MultiLine = false;
  // A double click anywhere on a row counts as one on its label, as in the list modes: for
  // trees whose rows are entries to pick rather than captions beside free space.
  bool RowDblClick = false;
  TSVirtualTreeFlags Flags;
  int ImageSize() const { return FImageSize; }
  int DefaultNodeHeight() const { return FDefaultNodeHeight; }
  // A row's height: its own, else the default node height.
  int NodeHeight(const TSVirtualNode* ANode) const {
    return ANode && ANode->Height > 0 ? ANode->Height : FDefaultNodeHeight;
  }
  // Gives a row its own height (0: back to the default); the rows are laid out again.
  void SetNodeHeight(TSVirtualNode* ANode, int AHeight);
  // The picture of a node's cell as the tree draws it (OnGetImageIndex, else the node's own
  // in the first column), and whether it is drawn ghosted.
  int GetImageIndex(const TSVirtualNode* ANode, int AColumn, bool& AGhosted) const;
  TSVirtualImageList* Images() const { return FImages; }
  TSVirtualNode* LastHitNode() const { return FLastHitNode; }
  TSVirtualNode* ImageHitNode() const { return FImageHitNode; }
  TSVirtualNode* LabelHitNode() const { return FLabelHitNode; }
  TSDropMode LastDropMode() const;

  // Events of the owner.
  std::function<QString(const TSVirtualNode* ANode, int AColumn)> OnGetText;
  // A node's own text colour (an invalid colour: the tree's); a selected row keeps the
  // selection's text colour.
  std::function<QColor(const TSVirtualNode* ANode, int AColumn)> OnGetTextColor;
  // Bold text of a node's cell.
  std::function<bool(const TSVirtualNode* ANode, int AColumn)> OnGetTextBold;
  // A cell's picture (-1: none) and whether it is drawn ghosted; without the event the
  // first column shows the node's ImageIndex.
  std::function<int(const TSVirtualNode* ANode, int AColumn, bool& AGhosted)> OnGetImageIndex;
  // Told after a cell is painted, with the place of its picture in the viewport.
  std::function<void(QPainter& APainter, const TSVirtualNode* ANode, int AColumn, const QRect& AImageRect)>
      OnAfterCellPaint;
  // The mouse cursor over a viewport point that is not on a legend (none: the arrow).
  std::function<Qt::CursorShape(const QPoint& APoint)> OnGetCursor;
  std::function<int(const TSVirtualNode* A, const TSVirtualNode* B, int AColumn)> OnCompareNodes;
  // 0 when the node matches the typed text (the owner's own incremental search).
  std::function<int(const TSVirtualNode* ANode, const QString& AText)> OnIncrementalSearch;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode)> OnNodeClick;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode)> OnImageClick;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode, bool& AHandled)> OnNodeDblClick;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode, bool& AAllowed)> OnFullCollapsing;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode, bool& AAllowed)> OnFullExpanding;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode)> OnFullCollapsed;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode)> OnFullExpanded;
  // Asked before Shift or Ctrl extends a selection from the selected focused node AOldNode
  // to ANewNode; a refusal leaves the selection as it was.
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* AOldNode, TSVirtualNode* ANewNode, bool& AAllowed)>
      OnFocusChanging;
  // Asked before the user's click changes a check box (a refusal keeps it), and told after.
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode, Qt::CheckState AState, bool& AAllowed)> OnChecking;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode)> OnChecked;
  // Captions edited in place: asked before the editor opens (none: not editable), and
  // told the accepted text.
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode, int AColumn, bool& AAllowed)> OnEditing;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ANode, int AColumn, const QString& AText)> OnNewText;

  // ---- dragging the tree's own nodes inside it, and the drags of other controls of ours
  // over it. Without OnStartDrag the tree starts no drag; a drag starts only from a node's
  // label, with the selected nodes. Drags of other controls reach OnDragOver and
  // OnDragDrop (the owner finds their object with TSDragObjectEx::Current()).
  std::function<void(TSVirtualTree* ASender, bool& AAllowed)> OnStartDrag;
  // While the drag is over ATarget (nil: no node) where a drop would be AMode.
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ATarget, TSDropMode AMode, bool& AAccept)> OnDragOver;
  std::function<void(TSVirtualTree* ASender, TSVirtualNode* ATarget, TSDropMode AMode)> OnDragDrop;
  // After every started drag, dropped or not.
  std::function<void(TSVirtualTree* ASender)> OnEndDrag;
  // Runs a started node drag to its end; by default the platform's drag loop. Tests set
  // their own and move with NodeDragOverAt and NodeDropAt.
  static std::function<void(TSVirtualTree* ASender)>& NodeDragRunner();
  // Starts a node drag from the selected nodes as the mouse would; false when refused.
  bool StartNodeDrag();
  bool NodeDragging() const { return FNodeDragging; }
  // The node at a viewport point and where on it a drop goes: the upper quarter above
  // it, the lower quarter below, else on it; dmNowhere off the nodes.
  TSDropMode NodeDropModeAt(const QPoint& APos, TSVirtualNode*& ATarget) const;
  // During a node drag or another control's drag over the tree: whether a drop at the
  // point is accepted, and the drop itself.
  bool NodeDragOverAt(const QPoint& APos);
  bool NodeDropAt(const QPoint& APos);

  // Set-up after the mode and the columns are set.
  void Init();
  // max(MulDiv(2, M, 96) + 16, MulDiv(4, M, 96) + font height).
  static int ComputeDefaultNodeHeight(int APixelsPerInch, int AFontHeight);
  void UpdateDefaultNodeHeight();

  // Nodes are made whole when they are added; nothing is left to initialise.
  void CheckInit(TSVirtualNode* ANode) { Q_UNUSED(ANode); }
  // The desktop draws its own item look; there is no separate explorer theme here.
  bool UseExplorerTheme() const { return false; }
  // Repaints the rows of a node and all its descendants at once.
  void RepaintChildren(const TSVirtualNode* AParent);
  void UpdateSort();
  void DefaultHeaderClick(int AColumn);
  int SortColumn() const { return FSortColumn; }
  Qt::SortOrder SortDirection() const { return FSortOrder; }

  void ShowColumn(int AColumnIndex, bool AValue);
  void ShowDescriptionColumn(bool AValue);
  void AdjustColumnsWidth();
  void ApplyBestFit();

  void SetChecked(TSVirtualNode* ANode, bool AValue);
  void CheckTriState(TSVirtualNode* ANode);
  TSCheckStates GetBranchCheckStates(const TSVirtualNode* ANode) const;
  bool HasCheckedChildren(const TSVirtualNode* AParent) const;
  bool HasVisibleChildren(const TSVirtualNode* AParent) const;
  bool HasSelectedParent(const TSVirtualNode* ANode) const;
  TSVirtualNode* GetLastRootNode() const;
  void SelectFirstNode();
  void ShowCheckedOnly(bool AValue);
  void ExpandUntilLevel(int ALevelIndex);
  void FullCollapse(TSVirtualNode* ANode = nullptr);
  void FullExpand(TSVirtualNode* ANode = nullptr);
  bool IsSelected(const TSVirtualNode* ANode) const;
  void SetSelected(TSVirtualNode* ANode, bool AValue);
  QList<TSVirtualNode*> SelectedNodes() const;
  TSVirtualNode* FocusedNode() const;
  bool IsVisible(const TSVirtualNode* ANode) const { return ANode && ANode->Visible; }
  void SetVisible(TSVirtualNode* ANode, bool AValue);
  bool IsExpanded(const TSVirtualNode* ANode) const;
  void SetExpanded(TSVirtualNode* ANode, bool AValue);
  // Nested brackets that hold back repainting while nodes move.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }
  // The node a drag is over, kept by the drag events; nil outside a drag.
  TSVirtualNode* DropTargetNode() const { return FDropTargetNode; }
  void SetDropTargetNode(TSVirtualNode* ANode) { FDropTargetNode = ANode; }

  TSVirtualNode* GetVirtualNodeAt(int AX, int AY) const;
  bool IsOnNode(const QPoint& APoint) const { return GetVirtualNodeAt(APoint.x(), APoint.y()) != nullptr; }
  // The parts of a node's cell in the viewport: its icon and its label (the text).
  QRect NodeImageRect(const TSVirtualNode* ANode) const;
  QRect NodeLabelRect(const TSVirtualNode* ANode, int AColumn = 0) const;
  // Whether the cell shows a picture or keeps its place (ImageSlot, a legend), and where the
  // place lies in the viewport (empty when none).
  bool HasImageSlot(const TSVirtualNode* ANode, int AColumn) const;
  QRect NodeImageSlotRect(const TSVirtualNode* ANode) const;

  QRect GetLegendRect(const TSVirtualNode* ANode, bool AInNodeCoordinates) const;
  void PaintLegend(QPainter& APainter, const TSVirtualNode* ANode, const QColor& AColor) const;
  void CheckLegendCursor(int AX, int AY);
  // Typing in the tree: the focused column's text, upper-cased, begins with the text.
  void keyboardSearch(const QString& ASearch) override;
  void PaintGhostedRect(QPainter& APainter, const QRect& ARect) const;

 protected:
  // Whether OnFocusChanging refuses to extend the selection to AIndex.
  bool FocusChangeRefused(const QModelIndex& AIndex, Qt::KeyboardModifiers AModifiers) const;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& AIndex,
                                                       const QEvent* AEvent = nullptr) const override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void startDrag(Qt::DropActions ASupportedActions) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;

 private:
  friend class TSVirtualTreeModel;
  friend class TSVirtualTreeDelegate;
  int TextMargin() const { return 4; }
  int CellTextWidth(const TSVirtualNode* ANode, int AColumn) const;
  void SyncHidden(TSVirtualNode* ANode);
  // Whether a Qt drag event (from AEventSource, nil for a drag that Qt did not start here)
  // belongs to the owner's drag events rather than to the view's own.
  bool OwnDragOver(const QObject* AEventSource) const;

  TSVirtualTreeModel* FModel;  // a child of the tree
  TSVirtualImageList* FImages = nullptr;
  int FImageSize = 0;
  int FDefaultNodeHeight = 18;
  int FSortColumn = 0;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  TSVirtualNode* FLastHitNode = nullptr;
  TSVirtualNode* FImageHitNode = nullptr;
  TSVirtualNode* FLabelHitNode = nullptr;
  bool FDragPending = false;
  bool FNodeDragging = false;
  bool FNodeDropAccepted = false;
  int FUpdateCount = 0;
  TSVirtualNode* FDropTargetNode = nullptr;
};

// The tree whose window has the focus, in AForm (or anywhere when nullptr).
TSVirtualTree* GetActiveVirtualTree(QWidget* AForm = nullptr);

// The background of an empty levels tree of the request designer: its icon and the slot
// that a level can be dropped on (hot while the mouse is below the last node).
void PaintLevelsTreeBackground(TSVirtualTree& ATree, QPainter& APainter, const QRect& ARect);

