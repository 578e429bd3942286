// The virtual tree: node model, view behaviour, queries and the levels-tree background.
#include "gui/virtualtree.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

#include <algorithm>

#include "foundation/color.h"
#include "foundation/hourglass.h"
#include "gui/controlhelpers.h"
#include "gui/keyboardmenu.h"
#include "gui/resources.h"

// ---- nodes ------------------------------------------------------------------------------

int TSVirtualNode::Index() const {
  // The root has no parent and answers 0. Any other node is found by a linear scan of its
  // siblings, so the number is right after each insertion or move, but asking for it in a loop
  // over a long list is costly.
  if (!Parent) return 0;
  for (int i = 0; i < Parent->ChildCount(); ++i)
    if (Parent->Children[i].get() == this) return i;
  return -1;
}

TSVirtualNode* TSVirtualNode::PrevSibling() const {
  // The root gets -1 here and so has no siblings; Index() alone would give it 0, the same as a
  // first child.
  const int index = Parent ? Index() : -1;
  return index > 0 ? Parent->Child(index - 1) : nullptr;
}

TSVirtualNode* TSVirtualNode::NextSibling() const {
  const int index = Parent ? Index() : -1;
  return index >= 0 && index + 1 < Parent->ChildCount() ? Parent->Child(index + 1) : nullptr;
}

int TSVirtualNode::Level() const {
  // Starting at -1 makes the root's children level 0, since the walk up from them meets one
  // parent, the root. The root itself is level -1.
  int level = -1;
  for (const TSVirtualNode* node = Parent; node; node = node->Parent) ++level;
  return level;
}

// ---- model -------------------------------------------------------------------------------

TSVirtualTreeModel::TSVirtualTreeModel(TSVirtualTree* ATree)
    : QAbstractItemModel(ATree), FTree(ATree), FRoot(std::make_unique<TSVirtualNode>()) {
  // One unnamed column from the start, so columnCount never begins at 0 and nodes can be shown
  // before SetColumns is called.
  FColumns << QString();
}

TSVirtualTreeModel::~TSVirtualTreeModel() = default;

// An invalid index gives nullptr and not the root. Methods for which the invalid index means the
// top of the tree, such as index and rowCount, put the root in themselves.
TSVirtualNode* TSVirtualTreeModel::NodeOf(const QModelIndex& AIndex) const {
  return AIndex.isValid() ? static_cast<TSVirtualNode*>(AIndex.internalPointer()) : nullptr;
}

QModelIndex TSVirtualTreeModel::IndexOf(const TSVirtualNode* ANode, int AColumn) const {
  // The hidden root has no index of its own: it maps to the invalid index, which is how Qt names
  // the top level of a model.
  if (!ANode || ANode == FRoot.get()) return {};
  return createIndex(ANode->Index(), AColumn, const_cast<TSVirtualNode*>(ANode));
}

TSVirtualNode* TSVirtualTreeModel::AddChild(TSVirtualNode* AParent, const QStringList& ATexts) {
  // A null parent stands for the root, so first-level nodes can be added without asking for it.
  if (!AParent) AParent = FRoot.get();
  const int row = AParent->ChildCount();
  // Between BeginRebuild and EndRebuild the row signals are left out, because the model reset
  // already covers the whole change and Qt does not allow row insertions to be announced inside
  // it.
  if (!FRebuilding) beginInsertRows(IndexOf(AParent), row, row);
  auto node = std::make_unique<TSVirtualNode>();
  node->Parent = AParent;
  node->Texts = ATexts;
  AParent->Children.push_back(std::move(node));
  if (!FRebuilding) endInsertRows();
  // The parent owns the node. The returned pointer stays valid while siblings are added or sorted,
  // since only the unique_ptr moves and not the node, and it ends when the node or one of its
  // ancestors is deleted.
  return AParent->Children.back().get();
}

namespace {

// The parent and row a node attached to ATarget in AMode takes; false when there is none.
bool VirtualTreeAttachPlace(TSVirtualNode* ATarget, TSNodeAttachMode AMode, TSVirtualNode*& AParent, int& ARow) {
  if (!ATarget) return false;
  switch (AMode) {
    case TSNodeAttachMode::amInsertBefore:
    case TSNodeAttachMode::amInsertAfter:
      // Nothing can stand beside the root, as it has no parent to hold a sibling.
      if (!ATarget->Parent) return false;
      AParent = ATarget->Parent;
      // For a target in row 2, inserting before takes row 2 and pushes the target down, and
      // inserting after takes row 3.
      ARow = ATarget->Index() + (AMode == TSNodeAttachMode::amInsertAfter ? 1 : 0);
      return true;
    case TSNodeAttachMode::amAddChildFirst:
      AParent = ATarget;
      ARow = 0;
      return true;
    case TSNodeAttachMode::amAddChildLast:
      AParent = ATarget;
      ARow = ATarget->ChildCount();
      return true;
    default:
      // The remaining modes name no place, so InsertNode returns nullptr and MoveTo leaves the
      // tree as it is.
      return false;
  }
}

}  // namespace

// The new node has no texts, image or check box yet; the caller fills it in. A null target inserts
// nothing here, whereas AddChild takes a null parent as the root.
TSVirtualNode* TSVirtualTreeModel::InsertNode(TSVirtualNode* ATarget, TSNodeAttachMode AMode) {
  TSVirtualNode* parent = nullptr;
  int row = 0;
  if (!VirtualTreeAttachPlace(ATarget, AMode, parent, row)) return nullptr;
  if (!FRebuilding) beginInsertRows(IndexOf(parent), row, row);
  auto node = std::make_unique<TSVirtualNode>();
  node->Parent = parent;
  // Taken before the unique_ptr is moved into the list, after which node is empty.
  TSVirtualNode* result = node.get();
  parent->Children.insert(parent->Children.begin() + row, std::move(node));
  if (!FRebuilding) endInsertRows();
  return result;
}

void TSVirtualTreeModel::MoveTo(TSVirtualNode* ANode, TSVirtualNode* ATarget, TSNodeAttachMode AMode) {
  if (!ANode || ANode == FRoot.get() || ANode == ATarget) return;
  // A node cannot go below itself: the branch would become its own ancestor, cut off from the
  // root, and the walks up through Parent would not end.
  for (const TSVirtualNode* n = ATarget; n; n = n->Parent)
    if (n == ANode) return;
  TSVirtualNode* parent = nullptr;
  int row = 0;
  if (!VirtualTreeAttachPlace(ATarget, AMode, parent, row)) return;
  TSVirtualNode* oldParent = ANode->Parent;
  const int oldRow = ANode->Index();
  // Qt's destination row counts the node itself when it stays under the same parent.
  if (oldParent == parent && (row == oldRow || row == oldRow + 1)) return;
  // Qt wants the destination as counted before the node is taken out, so row is corrected only
  // after this call.
  if (!FRebuilding) beginMoveRows(IndexOf(oldParent), oldRow, oldRow, IndexOf(parent), row);
  std::unique_ptr<TSVirtualNode> node = std::move(oldParent->Children[oldRow]);
  oldParent->Children.erase(oldParent->Children.begin() + oldRow);
  // Taking the node out shifts its later siblings up by one. Moving row 1 behind the sibling in
  // row 3 gives row 4 at first, and 3 once the node has left the list.
  if (oldParent == parent && row > oldRow) --row;
  node->Parent = parent;
  parent->Children.insert(parent->Children.begin() + row, std::move(node));
  if (!FRebuilding) endMoveRows();
}

// Deletes the whole branch, as each node owns its children. The root cannot be deleted; Clear
// empties it.
void TSVirtualTreeModel::DeleteNode(TSVirtualNode* ANode) {
  if (!ANode || ANode == FRoot.get()) return;
  TSVirtualNode* parent = ANode->Parent;
  const int row = ANode->Index();
  if (FTree) {
    // The tree's remembered hits must not outlive the node.
    const auto forget = [&](TSVirtualNode*& AHit) {
      // The walk goes from the remembered node upwards, so a hit on a descendant of the deleted
      // node is forgotten as well.
      for (TSVirtualNode* n = AHit; n; n = n->Parent)
        if (n == ANode) AHit = nullptr;
    };
    forget(FTree->FLastHitNode);
    forget(FTree->FImageHitNode);
    forget(FTree->FLabelHitNode);
    forget(FTree->FDropTargetNode);
  }
  if (!FRebuilding) beginRemoveRows(IndexOf(parent), row, row);
  parent->Children.erase(parent->Children.begin() + row);
  if (!FRebuilding) endRemoveRows();
}

void TSVirtualTreeModel::Clear() {
  // An empty rebuild. Like any BeginRebuild it must not be called while another one is open.
  BeginRebuild();
  EndRebuild();
}

// Empties the tree and keeps the reset open so that a large number of nodes can be added without a
// signal for each. It has to be paired with EndRebuild, as the views hear of the new content only
// there.
void TSVirtualTreeModel::BeginRebuild() {
  Q_ASSERT(!FRebuilding);  // a reset cannot nest
  beginResetModel();
  FRebuilding = true;
  FRoot->Children.clear();
  if (FTree)
    FTree->FLastHitNode = FTree->FImageHitNode = FTree->FLabelHitNode = FTree->FDropTargetNode = nullptr;
}

void TSVirtualTreeModel::EndRebuild() {
  // Without an open rebuild this does nothing, so a surplus call does not send an unmatched end of
  // reset.
  if (!FRebuilding) return;
  FRebuilding = false;
  endResetModel();
}

void TSVirtualTreeModel::SetColumns(const QStringList& ACaptions) {
  // A change of columns is announced as a full reset, and a QTreeView forgets its expanded and
  // hidden rows and its selection at a reset. The nodes themselves stay.
  beginResetModel();
  FColumns = ACaptions.isEmpty() ? QStringList{QString()} : ACaptions;
  endResetModel();
}

QString TSVirtualTreeModel::Text(const TSVirtualNode* ANode, int AColumn) const {
  if (!ANode) return {};
  // The owner's handler takes precedence over the stored texts, for measuring, sorting and
  // searching as well as for display. Without a handler, a column for which the node has no text
  // gives an empty string.
  if (FTree && FTree->OnGetText) return FTree->OnGetText(ANode, AColumn);
  return ANode->Texts.value(AColumn);
}

QModelIndex TSVirtualTreeModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  const TSVirtualNode* parent = AParent.isValid() ? NodeOf(AParent) : FRoot.get();
  if (!parent || ARow < 0 || ARow >= parent->ChildCount() || AColumn < 0 || AColumn >= columnCount()) return {};
  // Only the first column has children. rowCount follows the same rule, and the two must agree or
  // a view would be promised rows that it cannot reach.
  if (AParent.isValid() && AParent.column() != 0) return {};
  return createIndex(ARow, AColumn, parent->Child(ARow));
}

QModelIndex TSVirtualTreeModel::parent(const QModelIndex& AChild) const {
  const TSVirtualNode* node = NodeOf(AChild);
  // A first-level node has the hidden root as parent, which is reported as the invalid index.
  if (!node || node->Parent == FRoot.get()) return {};
  return IndexOf(node->Parent);
}

int TSVirtualTreeModel::rowCount(const QModelIndex& AParent) const {
  if (AParent.isValid() && AParent.column() != 0) return 0;
  const TSVirtualNode* parent = AParent.isValid() ? NodeOf(AParent) : FRoot.get();
  return parent ? parent->ChildCount() : 0;
}

int TSVirtualTreeModel::columnCount(const QModelIndex&) const { return static_cast<int>(FColumns.size()); }

QVariant TSVirtualTreeModel::data(const QModelIndex& AIndex, int ARole) const {
  const TSVirtualNode* node = NodeOf(AIndex);
  if (!node) return {};
  switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
      return Text(node, AIndex.column());
    case Qt::CheckStateRole:
      // An answer without a value means no check box is drawn, so it is given only for the first
      // column of a node that has a check type.
      if (AIndex.column() == 0 && node->CheckType != TSCheckType::ctNone) return node->CheckState;
      return {};
    case Qt::DecorationRole: {
      if (!FTree) return {};
      if (FTree->ShowImages && FTree->Images()) {
        bool ghosted = false;
        const int image = FTree->GetImageIndex(node, AIndex.column(), ghosted);
        // An image number outside the list counts as no image, and the code falls through to the
        // placeholder for a legend or reserved slot.
        if (image >= 0 && image < FTree->Images()->Count())
          return ghosted ? QIcon(FTree->Images()->Pixmap(image, false)) : FTree->Images()->Icon(image);
      }
      // An empty picture keeps the place where the owner draws (a legend symbol): the style
      // then sets the text after it, and the check box before it.
      if (!FTree->HasImageSlot(node, AIndex.column())) return {};
      // The icon size is set by UpdateDefaultNodeHeight only when images are shown; without it the
      // style's small icon size is used.
      QSize size = FTree->iconSize();
      if (!size.isValid() || size.isEmpty()) {
        const int extent = FTree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, FTree);
        size = QSize(extent, extent);
      }
      // The transparent picture is shared by the nodes that need one and made anew only when the
      // size changes.
      if (FBlankImage.size() != size) {
        FBlankImage = QPixmap(size);
        FBlankImage.fill(Qt::transparent);
      }
      return FBlankImage;
    }
    case Qt::FontRole:
      if (FTree && FTree->OnGetTextBold && FTree->OnGetTextBold(node, AIndex.column())) {
        QFont font = FTree->font();
        font.setBold(true);
        return font;
      }
      return {};
    case Qt::ForegroundRole:
      // The owner's colour wins if it is valid; an invalid one falls through to the default below.
      if (FTree && FTree->OnGetTextColor)
        if (const QColor color = FTree->OnGetTextColor(node, AIndex.column()); color.isValid()) return color;
      // In a tree, the columns after the first are secondary information.
      if (FTree && FTree->Mode == TSVirtualTreeMode::vtmTreeView && AIndex.column() > 0) return QColor(Qt::gray);
      return {};
    default:
      return {};
  }
}

bool TSVirtualTreeModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TSVirtualNode* node = NodeOf(AIndex);
  if (node && ARole == Qt::EditRole && FTree && FTree->OnNewText) {
    // The new text goes to the owner and is not written to the node's Texts here. NodeChanged
    // makes the view ask for the text again.
    FTree->OnNewText(FTree, node, AIndex.column(), AValue.toString());
    NodeChanged(node);
    return true;
  }
  // Also reached by an edit without an OnNewText handler, which is refused here.
  if (!node || ARole != Qt::CheckStateRole || node->CheckType == TSCheckType::ctNone) return false;
  const auto state = static_cast<Qt::CheckState>(AValue.toInt());
  bool allowed = true;
  // OnChecking may refuse while nothing has changed yet. OnChecked follows only after children and
  // parents have been brought into line, so its handler sees the final states.
  if (FTree && FTree->OnChecking) FTree->OnChecking(FTree, node, state, allowed);
  if (!allowed) return false;
  SetCheckState(node, state);
  if (FTree && FTree->OnChecked) FTree->OnChecked(FTree, node);
  return true;
}

void TSVirtualTreeModel::NodeChanged(const TSVirtualNode* ANode) {
  if (!ANode || ANode == FRoot.get()) return;
  Q_EMIT dataChanged(IndexOf(ANode, 0), IndexOf(ANode, columnCount() - 1));
}

void TSVirtualTreeModel::SetCheckState(TSVirtualNode* ANode, Qt::CheckState AState) {
  if (!ANode) return;
  // Only a tri-state box can be partly checked; for other check types the value becomes Checked.
  if (AState == Qt::PartiallyChecked && ANode->CheckType != TSCheckType::ctTriStateCheckBox) AState = Qt::Checked;
  ANode->CheckState = AState;
  NodeChanged(ANode);
  // Only a tri-state node passes its state down, and a partial state is not passed on, as it does
  // not say which children are checked.
  if (ANode->CheckType == TSCheckType::ctTriStateCheckBox && AState != Qt::PartiallyChecked) {
    std::function<void(TSVirtualNode*)> down = [&](TSVirtualNode* AParent) {
      for (auto& child : AParent->Children) {
        // A child that is neither a plain nor a tri-state check box is skipped together with its
        // whole branch. A plain box met on the way down does pass the state on to its own
        // children, which it does not do when it is set directly.
        if (child->CheckType != TSCheckType::ctCheckBox && child->CheckType != TSCheckType::ctTriStateCheckBox)
          continue;
        child->CheckState = AState;
        NodeChanged(child.get());
        down(child.get());
      }
    };
    down(ANode);
  }
  CheckParents(ANode->Parent);
}

void TSVirtualTreeModel::CheckParents(TSVirtualNode* ANode) {
  for (; ANode && ANode != FRoot.get(); ANode = ANode->Parent) {
    // The climb ends at the first ancestor that is not tri-state, even if there are tri-state
    // nodes above it.
    if (ANode->CheckType != TSCheckType::ctTriStateCheckBox || ANode->Children.empty()) return;
    bool anyChecked = false, anyUnchecked = false;
    for (const auto& child : ANode->Children) {
      // A partly checked child counts on both sides, so it makes its parent partial whatever the
      // others are. One checked and one unchecked child do the same.
      if (child->CheckState != Qt::Unchecked) anyChecked = true;
      if (child->CheckState != Qt::Checked) anyUnchecked = true;
    }
    const Qt::CheckState state = anyChecked && anyUnchecked ? Qt::PartiallyChecked
                                 : anyChecked                ? Qt::Checked
                                                             : Qt::Unchecked;
    // Each state depends on the direct children alone, so where one does not change, those above
    // it cannot change either.
    if (state == ANode->CheckState) return;
    ANode->CheckState = state;
    NodeChanged(ANode);
  }
}

Qt::ItemFlags TSVirtualTreeModel::flags(const QModelIndex& AIndex) const {
  const TSVirtualNode* node = NodeOf(AIndex);
  if (!node) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (AIndex.column() == 0 && node->CheckType != TSCheckType::ctNone) flags |= Qt::ItemIsUserCheckable;
  if (FTree && FTree->OnEditing) {
    // OnEditing is asked on each query of the flags and not just when editing begins, so its
    // handler may run often. Without a handler no cell can be edited.
    bool allowed = true;
    FTree->OnEditing(FTree, const_cast<TSVirtualNode*>(node), AIndex.column(), allowed);
    if (allowed) flags |= Qt::ItemIsEditable;
  }
  return flags;
}

QVariant TSVirtualTreeModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole || ASection < 0 || ASection >= FColumns.size())
    return {};
  return FColumns[ASection];
}

// Sorts the children of each node among themselves and tells the views of a changed layout instead
// of a reset, so that selection, current row and expansion follow the nodes.
void TSVirtualTreeModel::sort(int AColumn, Qt::SortOrder AOrder) {
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  QList<QPair<TSVirtualNode*, int>> nodes;
  // The nodes are remembered and not their rows: sorting moves the unique_ptrs, the nodes keep
  // their addresses, and the new indexes can be made from them afterwards.
  for (const QModelIndex& index : before) nodes.append({NodeOf(index), index.column()});
  const auto less = [&](const std::unique_ptr<TSVirtualNode>& A, const std::unique_ptr<TSVirtualNode>& B) {
    int c = FTree && FTree->OnCompareNodes ? FTree->OnCompareNodes(A.get(), B.get(), AColumn)
                                           : Text(A.get(), AColumn).compare(Text(B.get(), AColumn), Qt::CaseInsensitive);
    // Descending order asks for c > 0 and does not negate the ascending test. Equal nodes must
    // compare false both ways, as std::stable_sort requires, and they keep their present order.
    return AOrder == Qt::AscendingOrder ? c < 0 : c > 0;
  };
  std::function<void(TSVirtualNode*)> sortChildren = [&](TSVirtualNode* AParent) {
    std::stable_sort(AParent->Children.begin(), AParent->Children.end(), less);
    for (auto& child : AParent->Children) sortChildren(child.get());
  };
  sortChildren(FRoot.get());
  QModelIndexList after;
  for (const auto& [node, column] : nodes) after.append(IndexOf(node, column));
  changePersistentIndexList(before, after);
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- delegate ------------------------------------------------------------------------------

class TSVirtualTreeDelegate : public QStyledItemDelegate {
 public:
  explicit TSVirtualTreeDelegate(TSVirtualTree* ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    // The style's height is replaced by the node's; only the width of the base class is kept.
    int height = FTree->NodeHeight(FTree->Model().NodeOf(AIndex));
    if (FTree->MultiLine && FTree->Mode == TSVirtualTreeMode::vtmListView) {
      // A multi-line node is as high as its tallest column needs.
      for (int c = 0; c < FTree->Model().columnCount(); ++c) {
        // The text is wrapped to the present column width, but to at least 20 pixels, in a
        // rectangle high enough not to limit it. The row height therefore depends on the column
        // widths.
        const int width = std::max(20, FTree->columnWidth(c));
        const QRect r = AOption.fontMetrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                         FTree->Model().Text(FTree->Model().NodeOf(AIndex), c));
        height = std::max(height, r.height() + ScaleControlPixels(FTree, 2));
      }
    }
    size.setHeight(height);
    return size;
  }

  // The order matters, as each step paints over the last: the standard cell, the round radio
  // button over the check box, the legend, the ghosting veil, and the owner's own drawing on top.
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    const TSVirtualNode* node = FTree->Model().NodeOf(AIndex);
    QStyleOptionViewItem option(AOption);
    if (FTree->MultiLine) option.features |= QStyleOptionViewItem::WrapText;
    // The drop target looks selected only when a drop on it is meant.
    if (FTree->Flags.Contains(TSVirtualTreeFlag::vtfHideDropMark)) option.state &= ~QStyle::State_HasFocus;
    const bool ghosted = AIndex.column() == 0 && FTree->Flags.Contains(TSVirtualTreeFlag::vtfPaintGhostedNodes) &&
                         FTree->IsSelected(node);
    QStyledItemDelegate::paint(APainter, option, AIndex);
    if (AIndex.column() == 0 && node && node->CheckType == TSCheckType::ctRadioButton) PaintRadioButton(*APainter, option, AIndex);
    if (AIndex.column() == 0 && node && node->LegendColor.isValid()) {
      APainter->save();
      // PaintLegend works with a rectangle whose top is counted from the row, while its left edge
      // is in viewport coordinates, so the painter is shifted down only.
      APainter->translate(0, AOption.rect.top());
      FTree->PaintLegend(*APainter, node, node->LegendColor);
      APainter->restore();
    }
    if (ghosted) FTree->PaintGhostedRect(*APainter, AOption.rect);
    if (node && FTree->OnAfterCellPaint) {
      QStyleOptionViewItem item(AOption);
      // Fills in the picture, text and check box of this index, without which the style could not
      // tell where the picture is placed.
      initStyleOption(&item, AIndex);
      const QWidget* widget = item.widget;
      const QStyle* style = widget ? widget->style() : QApplication::style();
      const QRect imageRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, widget);
      FTree->OnAfterCellPaint(*APainter, node, AIndex.column(), imageRect);
    }
  }

 private:
  // The item view draws every check indicator as a box: a node of a radio group gets a round
  // button in its place, over the cell's own background.
  void PaintRadioButton(QPainter& APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
    QStyleOptionViewItem item(AOption);
    initStyleOption(&item, AIndex);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
    const QPalette::ColorGroup group = item.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // Wipes out the square box already painted there. The fill has to match the cell: the
    // highlight for a selected row, else the item's own background, else the base colour.
    APainter.fillRect(check, item.state.testFlag(QStyle::State_Selected) ? item.palette.brush(group, QPalette::Highlight)
                             : item.backgroundBrush.style() != Qt::NoBrush ? item.backgroundBrush
                                                                           : item.palette.brush(group, QPalette::Base));
    QStyleOptionButton radio;
    radio.rect = check;
    radio.palette = item.palette;
    radio.state = (item.state & QStyle::State_Enabled) |
                  (item.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, &APainter, widget);
  }

  TSVirtualTree* FTree;
};

// ---- tree ------------------------------------------------------------------------------------

TSVirtualTree::TSVirtualTree(QWidget* AParent) : QTreeView(AParent), FModel(new TSVirtualTreeModel(this)) {
  InstallKeyboardContextMenu();
  setModel(FModel);
  setItemDelegate(new TSVirtualTreeDelegate(this));
  // The mode is tested at the click and not when connecting, so a Mode set later still counts.
  connect(header(), &QHeaderView::sectionClicked, this, [this](int AColumn) {
    if (Mode != TSVirtualTreeMode::vtmTreeView) DefaultHeaderClick(AColumn);
  });
}

// The model is the tree's child and goes with it, after the view: letting go of it here
// would make the header lay its sections out again while the window is being destroyed.
TSVirtualTree::~TSVirtualTree() = default;

TSDropMode TSVirtualTree::LastDropMode() const {
  switch (dropIndicatorPosition()) {
    case QAbstractItemView::AboveItem: return TSDropMode::dmAbove;
    case QAbstractItemView::BelowItem: return TSDropMode::dmBelow;
    case QAbstractItemView::OnItem: return TSDropMode::dmOnNode;
    default: return TSDropMode::dmNowhere;
  }
}

// Turns Mode and Flags into the settings of QTreeView, so both must be set before the call. It
// resets the sort column and order without sorting the nodes; UpdateSort does that.
void TSVirtualTree::Init() {
  const bool treeMode = Mode == TSVirtualTreeMode::vtmTreeView;
  const bool listBox = Mode == TSVirtualTreeMode::vtmListBox;
  header()->setSortIndicator(0, Qt::AscendingOrder);
  FSortColumn = 0;
  FSortOrder = Qt::AscendingOrder;
  header()->setSectionsClickable(!treeMode);
  header()->setSectionsMovable(!treeMode);
  header()->setSortIndicatorShown(!treeMode && !header()->isHidden());
  header()->setStretchLastSection(treeMode || listBox);
  // Reaches only the sections that exist now, so the columns should be set first.
  for (int c = 0; c < header()->count(); ++c) header()->setSectionResizeMode(c, QHeaderView::Interactive);
  setRootIsDecorated(treeMode);
  setItemsExpandable(treeMode);
  setExpandsOnDoubleClick(treeMode);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // GetVirtualNodeAt reads this setting too: with a visible header it makes the whole row count as
  // a hit.
  setAllColumnsShowFocus(!treeMode);
  setAnimated(false);
  setAutoScroll(true);
  // Needed so that mouseMoveEvent also comes without a pressed button and CheckLegendCursor can
  // change the cursor while hovering.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setDropIndicatorShown(!Flags.Contains(TSVirtualTreeFlag::vtfHideDropMark));
  if (treeMode) Flags.Include(TSVirtualTreeFlag::vtfDrawDropTargetSelection);
  UpdateDefaultNodeHeight();
}

int TSVirtualTree::ComputeDefaultNodeHeight(int APixelsPerInch, int AFontHeight) {
  // The larger of the room for a picture and the room for the text. At 96 pixels per inch with a
  // font height of 13 it is max(2 + 16, 4 + 13) = 18; at 144 with 20 it is max(3 + 16, 6 + 20) =
  // 26. The 16 does not scale.
  return std::max(MulDiv(2, APixelsPerInch, 96) + 16, MulDiv(4, APixelsPerInch, 96) + AFontHeight);
}

void TSVirtualTree::UpdateDefaultNodeHeight() {
  FDefaultNodeHeight = ComputeDefaultNodeHeight(ControlPixelsPerInch(this), fontMetrics().height());
  header()->setFixedHeight(FDefaultNodeHeight);
  if (ShowImages) {
    // The pictures follow the row height less a scaled margin, so an 18 pixel row with a margin of
    // 2 gets pictures 16 high.
    FImages = &AcquireVirtualImageList(FDefaultNodeHeight - ScaleControlPixels(this, 2));
    FImageSize = FImages->Width();
    setIconSize(QSize(FImageSize, FImageSize));
  } else {
    FImages = nullptr;
    FImageSize = 0;
  }
  // Uniform rows let QTreeView measure a single row for the whole tree, which is valid only
  // without wrapped text and without a node that has its own height. The walk stops at the first
  // such node.
  bool ownHeights = false;
  const std::function<void(const TSVirtualNode*)> walk = [&](const TSVirtualNode* AParent) {
    for (const auto& child : AParent->Children) {
      if (ownHeights) return;
      ownHeights = child->Height > 0;
      walk(child.get());
    }
  };
  walk(RootNode());
  setUniformRowHeights(!MultiLine && !ownHeights);
  scheduleDelayedItemsLayout();
}

void TSVirtualTree::SetNodeHeight(TSVirtualNode* ANode, int AHeight) {
  if (!ANode || ANode == RootNode() || ANode->Height == AHeight) return;
  // A negative height is stored as 0, which UpdateDefaultNodeHeight does not count as a height of
  // its own.
  ANode->Height = std::max(AHeight, 0);
  // Rows of their own height cannot be laid out as uniform ones.
  setUniformRowHeights(false);
  FModel->NodeChanged(ANode);
  scheduleDelayedItemsLayout();
}

int TSVirtualTree::GetImageIndex(const TSVirtualNode* ANode, int AColumn, bool& AGhosted) const {
  // Cleared first, so the caller has a defined value even if the handler leaves it alone. A
  // negative result means no image, and without a handler only the first column can have one.
  AGhosted = false;
  if (!ANode) return -1;
  if (OnGetImageIndex) return OnGetImageIndex(ANode, AColumn, AGhosted);
  return AColumn == 0 ? ANode->ImageIndex : -1;
}

void TSVirtualTree::changeEvent(QEvent* AEvent) {
  QTreeView::changeEvent(AEvent);
  // Row height, header height and image size derive from the font, so they are worked out again
  // once the base class has taken in the change.
  if (AEvent->type() == QEvent::FontChange) UpdateDefaultNodeHeight();
}

void TSVirtualTree::UpdateSort() {
  BeginHourGlass();
  // A local object ends the hourglass, so that it also ends if a compare handler throws.
  struct End {
    ~End() { EndHourGlass(); }
  } end;
  FModel->sort(FSortColumn, FSortOrder);
  header()->setSortIndicator(FSortColumn, FSortOrder);
}

void TSVirtualTree::DefaultHeaderClick(int AColumn) {
  // A second click on the same column turns the order round. A click on another column keeps the
  // present order: after column 0 descending, column 2 is sorted descending too.
  if (AColumn == FSortColumn)
    FSortOrder = FSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  else
    FSortColumn = AColumn;
  UpdateSort();
}

// ---- columns -----------------------------------------------------------------------------------

void TSVirtualTree::ShowColumn(int AColumnIndex, bool AValue) {
  // An unknown column is ignored, so ShowDescriptionColumn may be called on a tree with a single
  // column.
  if (AColumnIndex < 0 || AColumnIndex >= FModel->columnCount()) return;
  setColumnHidden(AColumnIndex, !AValue);
}

void TSVirtualTree::ShowDescriptionColumn(bool AValue) {
  setUpdatesEnabled(false);
  ShowColumn(1, AValue);
  header()->setStretchLastSection(true);
  if (AValue) AdjustColumnsWidth();
  setUpdatesEnabled(true);
}

int TSVirtualTree::CellTextWidth(const TSVirtualNode* ANode, int AColumn) const {
  return fontMetrics().horizontalAdvance(FModel->Text(ANode, AColumn));
}

// Gives each visible column the width of its content. Outside tree mode the content is capped at
// 400 pixels for the first column and 200 for the others, and space left in the viewport is then
// shared among the capped ones.
void TSVirtualTree::AdjustColumnsWidth() {
  const int margin = 1, spacing = TextMargin();
  struct TSCut {
    int Column, Content;
    double Ratio;
  };
  QList<TSCut> cut;
  double ratioSum = 0;
  int total = 0;
  const bool treeMode = Mode == TSVirtualTreeMode::vtmTreeView;
  for (int c = 0; c < FModel->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    const QString caption = FModel->headerData(c, Qt::Horizontal).toString();
    int minimum = 0, content = 0;
    if (!caption.isEmpty()) {
      // The caption sets a minimum only while the header is visible.
      minimum = header()->isHidden() ? 0 : fontMetrics().horizontalAdvance(caption) + 2 * margin + 2 * spacing + 8;
      content = sizeHintForColumn(c);
    } else {
      minimum = content = std::max(20, header()->minimumSectionSize());
    }
    if (c == 0) content += FImageSize;
    int width = content;
    if (!treeMode) {
      const int cap = c == 0 ? 400 : 200;
      if (content > cap) {
        width = cap;
        const double ratio = static_cast<double>(content) / width;
        cut.append({c, content, ratio});
        ratioSum += ratio;
      }
    }
    width = std::max(minimum, width);
    setColumnWidth(c, width);
    total += width;
  }
  const int spare = viewport()->width() - total;
  if (ratioSum > 0 && spare > 0) {
    // Each capped column gains in proportion to content / cap. Contents of 600 and 500 capped to
    // 400 and 200 have ratios 1.5 and 2.5; with 400 pixels to spare the unit is 100, so they grow
    // by 150 and 250 to 550 and 450. Rounding down keeps the sum within the spare space, and no
    // column grows beyond its content.
    const int unit = static_cast<int>(spare / ratioSum);
    for (const TSCut& c : cut)
      setColumnWidth(c.Column, std::min(c.Content, columnWidth(c.Column) + static_cast<int>(unit * c.Ratio)));
  }
}

void TSVirtualTree::ApplyBestFit() {
  const int margin = 1, spacing = TextMargin();
  const int columns = FModel->columnCount();
  QList<int> widths(columns);
  for (int c = 0; c < columns; ++c)
    widths[c] = fontMetrics().horizontalAdvance(FModel->headerData(c, Qt::Horizontal).toString()) + 2 * margin +
                2 * spacing + (c == 0 ? 20 : 0);
  int measured = 0;
  for (const auto& node : RootNode()->Children) {
    if (!node->Visible) continue;
    // At most 30 visible first-level nodes are measured, which bounds the time on a long list.
    // Deeper nodes are not looked at.
    if (measured++ == 30) break;
    for (int c = 0; c < columns; ++c) {
      const int cap = c == 0 ? 400 : 200;
      const int w = CellTextWidth(node.get(), c) + 2 * margin + 2 * spacing + (c == 0 ? 20 : 0);
      if (w <= widths[c]) continue;
      widths[c] = std::min(w, cap);
      if (w > cap) break;  // the rest of this node is not measured
    }
  }
  for (int c = 0; c < columns; ++c) setColumnWidth(c, widths[c]);
}

// ---- nodes and checks ------------------------------------------------------------------------------

void TSVirtualTree::SetChecked(TSVirtualNode* ANode, bool AValue) {
  if (!ANode) return;
  // Writes the state directly: OnChecking and OnChecked are not called, and neither children nor
  // parents follow, unlike a click, which goes through the model's setData. CheckTriState can
  // bring a parent into line afterwards.
  ANode->CheckState = AValue ? Qt::Checked : Qt::Unchecked;
  FModel->NodeChanged(ANode);
}

// Works out one node from its direct children, by the same rule as the model's CheckParents but
// without climbing further. After changes deep in the tree it has to be called for each level,
// from the bottom up.
void TSVirtualTree::CheckTriState(TSVirtualNode* ANode) {
  if (!ANode || ANode->CheckType != TSCheckType::ctTriStateCheckBox || ANode->Children.empty()) return;
  bool anyChecked = false, anyUnchecked = false;
  for (const auto& child : ANode->Children) {
    if (child->CheckState != Qt::Unchecked) anyChecked = true;
    if (child->CheckState != Qt::Checked) anyUnchecked = true;
  }
  ANode->CheckState = anyChecked && anyUnchecked ? Qt::PartiallyChecked : anyChecked ? Qt::Checked : Qt::Unchecked;
  FModel->NodeChanged(ANode);
}

// Collects the states of the plain check boxes from the node up to the first level, the node
// included. A checked node below an unchecked one gives both states; an empty set means the path
// has no plain check box.
TSCheckStates TSVirtualTree::GetBranchCheckStates(const TSVirtualNode* ANode) const {
  TSCheckStates states;
  for (const TSVirtualNode* node = ANode; node && node != RootNode(); node = node->Parent) {
    if (node->CheckType != TSCheckType::ctCheckBox) continue;
    states.Include(node->CheckState == Qt::Checked     ? TSCheckState::csCheckedNormal
                   : node->CheckState == Qt::Unchecked ? TSCheckState::csUncheckedNormal
                                                       : TSCheckState::csMixedNormal);
  }
  return states;
}

bool TSVirtualTree::HasCheckedChildren(const TSVirtualNode* AParent) const {
  // Null stands for the whole tree. The search goes through all depths, and a partly checked node
  // does not count itself, though its children are still searched.
  if (!AParent) AParent = RootNode();
  for (const auto& child : AParent->Children)
    if (child->CheckState == Qt::Checked || HasCheckedChildren(child.get())) return true;
  return false;
}

bool TSVirtualTree::HasVisibleChildren(const TSVirtualNode* AParent) const {
  // Only direct children and their Visible flag count, whether or not they are expanded or
  // scrolled into view.
  if (!AParent) AParent = RootNode();
  return std::any_of(AParent->Children.begin(), AParent->Children.end(), [](const auto& c) { return c->Visible; });
}

bool TSVirtualTree::IsSelected(const TSVirtualNode* ANode) const {
  return ANode && selectionModel()->isSelected(FModel->IndexOf(ANode));
}

void TSVirtualTree::SetSelected(TSVirtualNode* ANode, bool AValue) {
  if (!ANode) return;
  // Changes this row alone and leaves the rest of the selection as it is.
  selectionModel()->select(FModel->IndexOf(ANode), (AValue ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                       QItemSelectionModel::Rows);
}

QList<TSVirtualNode*> TSVirtualTree::SelectedNodes() const {
  QList<TSVirtualNode*> nodes;
  // The order is that of the selection model, which need not be the order in the tree.
  for (const QModelIndex& index : selectionModel()->selectedRows()) nodes.append(FModel->NodeOf(index));
  return nodes;
}

TSVirtualNode* TSVirtualTree::FocusedNode() const { return FModel->NodeOf(currentIndex()); }

bool TSVirtualTree::HasSelectedParent(const TSVirtualNode* ANode) const {
  // Begins with the node itself, so a selected node counts as well as one below a selected
  // ancestor.
  for (const TSVirtualNode* node = ANode; node && node != RootNode(); node = node->Parent)
    if (IsSelected(node)) return true;
  return false;
}

TSVirtualNode* TSVirtualTree::GetLastRootNode() const {
  return RootNode()->Children.empty() ? nullptr : RootNode()->Children.back().get();
}

void TSVirtualTree::SelectFirstNode() {
  // The first row in view, which is not the first node of the tree once the view has been
  // scrolled.
  const QModelIndex top = indexAt(QPoint(1, 1));
  if (!top.isValid()) return;
  clearSelection();
  const QModelIndex first = top.sibling(top.row(), 0);
  selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // NoUpdate keeps the selection made on the line before; this call only moves the focus.
  selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

void TSVirtualTree::SetVisible(TSVirtualNode* ANode, bool AValue) {
  if (!ANode || ANode == RootNode()) return;
  // The flag lives in the node and the hidden row in the view. Both must be set together, and when
  // the view loses its part in a model reset, SyncHidden restores it from the flags.
  ANode->Visible = AValue;
  setRowHidden(ANode->Index(), FModel->IndexOf(ANode->Parent), !AValue);
}

void TSVirtualTree::SyncHidden(TSVirtualNode* ANode) {
  for (auto& child : ANode->Children) {
    // Called for visible rows too, so that rows hidden earlier come back.
    setRowHidden(child->Index(), FModel->IndexOf(ANode), !child->Visible);
    SyncHidden(child.get());
  }
}

void TSVirtualTree::ShowCheckedOnly(bool AValue) {
  setUpdatesEnabled(false);
  std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* AParent) {
    for (auto& child : AParent->Children) {
      TSVirtualNode* node = child.get();
      if (node->CheckType == TSCheckType::ctCheckBox) {
        // With AValue false, plain check boxes are shown whatever their state. Nodes of other
        // check types are shown only if a shown box lies below them.
        node->Visible = !AValue || node->CheckState == Qt::Checked;
        // A shown node shows the way to it.
        if (node->Visible)
          for (TSVirtualNode* p = node->Parent; p && p != RootNode(); p = p->Parent) p->Visible = true;
      } else {
        node->Visible = false;
      }
      // Descends only after the node's own flag is set. A shown descendant can then set its
      // ancestors visible again without being overwritten.
      walk(node);
    }
  };
  walk(RootNode());
  SyncHidden(RootNode());
  setUpdatesEnabled(true);
}

void TSVirtualTree::RepaintChildren(const TSVirtualNode* AParent) {
  if (!AParent) return;
  QRect area = visualRect(FModel->IndexOf(AParent));
  std::function<void(const TSVirtualNode*)> unite = [&](const TSVirtualNode* ANode) {
    for (const auto& child : ANode->Children) {
      // A child inside a collapsed branch has an empty rectangle, which leaves the area unchanged.
      area |= visualRect(FModel->IndexOf(child.get()));
      unite(child.get());
    }
  };
  unite(AParent);
  area.setLeft(0);
  area.setRight(viewport()->width());
  // Paints at once and does not wait for the event loop, as update() would.
  viewport()->repaint(area);
}

bool TSVirtualTree::IsExpanded(const TSVirtualNode* ANode) const { return isExpanded(FModel->IndexOf(ANode)); }

void TSVirtualTree::SetExpanded(TSVirtualNode* ANode, bool AValue) {
  if (ANode && ANode != RootNode()) setExpanded(FModel->IndexOf(ANode), AValue);
}

void TSVirtualTree::BeginUpdate() {
  // Calls may nest: only the first stops the painting, and only the matching last EndUpdate starts
  // it again.
  if (FUpdateCount++ == 0) setUpdatesEnabled(false);
}

void TSVirtualTree::EndUpdate() {
  // A surplus call is ignored, so the count cannot go below zero and upset the next pair.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) {
    setUpdatesEnabled(true);
    viewport()->update();
  }
}

void TSVirtualTree::ExpandUntilLevel(int ALevelIndex) {
  setUpdatesEnabled(false);
  FullCollapse(nullptr);
  // expandToDepth(n) opens the levels 0 to n, so level 2 is made visible by opening 0 and 1. With
  // ALevelIndex 0 only the first level is left showing.
  if (ALevelIndex > 0) expandToDepth(ALevelIndex - 1);
  setUpdatesEnabled(true);
}

void TSVirtualTree::FullCollapse(TSVirtualNode* ANode) {
  bool allowed = true;
  if (OnFullCollapsing) OnFullCollapsing(this, ANode, allowed);
  if (!allowed) return;
  Flags.Include(TSVirtualTreeFlag::vtfFullCollapsing);
  struct Done {
    TSVirtualTree* Tree;
    TSVirtualNode* Node;
    // Runs on both ways out, for the whole tree and for one branch. OnFullCollapsed is called
    // while vtfFullCollapsing is still set, and the flag is cleared afterwards.
    ~Done() {
      if (Tree->OnFullCollapsed) Tree->OnFullCollapsed(Tree, Node);
      Tree->Flags.Exclude(TSVirtualTreeFlag::vtfFullCollapsing);
    }
  } done{this, ANode};
  if (!ANode) {
    collapseAll();
    return;
  }
  std::function<void(TSVirtualNode*)> collapseNode = [&](TSVirtualNode* n) {
    // Children are closed before their parent, so that the branch shows only one level when it is
    // opened again.
    for (auto& child : n->Children) collapseNode(child.get());
    collapse(FModel->IndexOf(n));
  };
  collapseNode(ANode);
}

void TSVirtualTree::FullExpand(TSVirtualNode* ANode) {
  bool allowed = true;
  // The same sequence as FullCollapse: the owner may refuse, the flag stands during the work, and
  // the closing handler runs before it is cleared. A null node expands the whole tree.
  if (OnFullExpanding) OnFullExpanding(this, ANode, allowed);
  if (!allowed) return;
  Flags.Include(TSVirtualTreeFlag::vtfFullExpanding);
  struct Done {
    TSVirtualTree* Tree;
    TSVirtualNode* Node;
    ~Done() {
      if (Tree->OnFullExpanded) Tree->OnFullExpanded(Tree, Node);
      Tree->Flags.Exclude(TSVirtualTreeFlag::vtfFullExpanding);
    }
  } done{this, ANode};
  if (!ANode) {
    expandAll();
    return;
  }
  expandRecursively(FModel->IndexOf(ANode));
}

// ---- hit tests ------------------------------------------------------------------------------------

QRect TSVirtualTree::NodeImageRect(const TSVirtualNode* ANode) const {
  bool ghosted = false;
  if (!ANode || !ShowImages || !FImages || GetImageIndex(ANode, 0, ghosted) < 0) return {};
  const QModelIndex index = FModel->IndexOf(ANode);
  // Rebuilds the option as the delegate would have it and asks the style, so the hit area agrees
  // with what is painted. The check box has to be declared, as it pushes the picture to the right.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.features |= QStyleOptionViewItem::HasDecoration;
  option.decorationSize = iconSize();
  if (ANode->CheckType != TSCheckType::ctNone) option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = FModel->Text(ANode, 0);
  return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

// The one place that decides whether the first column keeps room for a picture: a real image, a
// reserved slot or a legend colour. The model's decoration and the label and legend rectangles all
// rely on it, so text and hit areas stay together.
bool TSVirtualTree::HasImageSlot(const TSVirtualNode* ANode, int AColumn) const {
  if (!ANode || AColumn != 0) return false;
  bool ghosted = false;
  if (ShowImages && FImages && GetImageIndex(ANode, 0, ghosted) >= 0) return true;
  return ANode->ImageSlot || ANode->LegendColor.isValid();
}

QRect TSVirtualTree::NodeImageSlotRect(const TSVirtualNode* ANode) const {
  if (!HasImageSlot(ANode, 0)) return {};
  const QModelIndex index = FModel->IndexOf(ANode);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
  // A placeholder comes back as a pixmap with its own size. Where no usable pixmap is returned,
  // the icon size stands in.
  option.decorationSize = FModel->data(index, Qt::DecorationRole).value<QPixmap>().size();
  if (!option.decorationSize.isValid() || option.decorationSize.isEmpty()) option.decorationSize = iconSize();
  if (ANode->CheckType != TSCheckType::ctNone) option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.text = FModel->Text(ANode, 0);
  return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

QRect TSVirtualTree::NodeLabelRect(const TSVirtualNode* ANode, int AColumn) const {
  if (!ANode) return {};
  const QModelIndex index = FModel->IndexOf(ANode, AColumn);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = FModel->Text(ANode, AColumn);
  if (HasImageSlot(ANode, AColumn)) {
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.decorationSize = iconSize();
  }
  if (AColumn == 0 && ANode->CheckType != TSCheckType::ctNone) option.features |= QStyleOptionViewItem::HasCheckIndicator;
  QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  // The label is the text itself, not the rest of the cell.
  QFont textFont = font();
  if (OnGetTextBold && OnGetTextBold(ANode, AColumn)) textFont.setBold(true);
  // The style's text area runs to the end of the cell, so it is cut to the text in the font it is
  // drawn with. A text 50 pixels wide with a margin of 3 gives a label of 56, even in a cell of
  // 200.
  text.setWidth(std::min(text.width(), QFontMetrics(textFont).horizontalAdvance(option.text) + 2 * TextMargin()));
  return text;
}

TSVirtualNode* TSVirtualTree::GetVirtualNodeAt(int AX, int AY) const {
  const QPoint point(AX, AY);
  const QModelIndex index = indexAt(point);
  TSVirtualNode* node = FModel->NodeOf(index);
  if (!node) return nullptr;
  // Outside tree mode, with the header visible, a point anywhere on the row hits its node. The
  // stricter tests below are for trees and for lists without a header.
  if (!header()->isHidden() && allColumnsShowFocus()) return node;
  if (index.column() != 0 && !AlwaysSelected) return nullptr;
  if (AlwaysSelected && index.column() != 0) return node;
  // On the expand button (left of the cell), check box, label or icon.
  const QRect cell = visualRect(index);
  if (point.x() < cell.left()) return node;
  const QRect label = NodeLabelRect(node);
  // To the right of the label there is no hit, which is why a press there clears the selection in
  // mousePressEvent, or leaves it under AlwaysSelected.
  return point.x() <= label.right() ? node : nullptr;
}

TSVirtualTree* GetActiveVirtualTree(QWidget* AForm) {
  // Without a form the focus of the whole application is used. The result is nullptr if the
  // focused widget is no such tree or nothing has the focus.
  QWidget* focus = AForm ? AForm->focusWidget() : QApplication::focusWidget();
  return qobject_cast<TSVirtualTree*>(focus);
}

// ---- legend and ghosting -----------------------------------------------------------------------------

// The legend takes the picture's place of its node: beside the check box and the expand
// button, before the text, never over any of them. As high as the row within the text
// margin.
QRect TSVirtualTree::GetLegendRect(const TSVirtualNode* ANode, bool AInNodeCoordinates) const {
  if (!ANode) return {};
  const QRect slot = NodeImageSlotRect(ANode);
  if (slot.isEmpty()) return {};
  QRect row = visualRect(FModel->IndexOf(ANode));
  const int top = AInNodeCoordinates ? 0 : row.top();
  const int m = TextMargin();
  // A row 18 high with a margin of 2 leaves a legend 14 high. The height never goes below 0,
  // however low the row.
  return QRect(slot.left(), top + m, slot.width(), std::max(0, row.height() - 2 * m));
}

void TSVirtualTree::PaintLegend(QPainter& APainter, const TSVirtualNode* ANode, const QColor& AColor) const {
  const QRect r = GetLegendRect(ANode, true);
  if (r.isEmpty()) return;
  const TColor window = QColorToColor(palette().color(QPalette::Base));
  // A colour this close to the background would be invisible, so it gets a frame in the disabled
  // text colour; other colours are framed in themselves.
  const bool nearWindow = ColorDistance(QColorToColor(AColor), window) <= 15;
  APainter.fillRect(r, AColor);
  APainter.setPen(nearWindow ? palette().color(QPalette::Disabled, QPalette::Text) : AColor);
  // drawRect covers one pixel more than the rectangle's width and height, so it is reduced to stay
  // within the filled area.
  APainter.drawRect(r.adjusted(0, 0, -1, -1));
}

void TSVirtualTree::CheckLegendCursor(int AX, int AY) {
  const TSVirtualNode* node = FModel->NodeOf(indexAt(QPoint(AX, AY)));
  const bool onLegend = node && node->LegendColor.isValid() && GetLegendRect(node, false).contains(AX, AY);
  const Qt::CursorShape shape = onLegend      ? Qt::PointingHandCursor
                                : OnGetCursor ? OnGetCursor(QPoint(AX, AY))
                                              : Qt::ArrowCursor;
  // Set only on a change, since this runs on each mouse move.
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

void TSVirtualTree::PaintGhostedRect(QPainter& APainter, const QRect& ARect) const {
  if (ARect.isEmpty()) return;
  QColor faded = palette().color(QPalette::Base);
  // 120 of 255 covers the cell with about 47 % of the base colour, so its content stays readable.
  faded.setAlpha(120);
  APainter.fillRect(ARect, faded);
}

// ---- behaviour -----------------------------------------------------------------------------------

bool TSVirtualTree::FocusChangeRefused(const QModelIndex& AIndex, Qt::KeyboardModifiers AModifiers) const {
  // The owner is asked only when Shift or Ctrl would extend the selection; a plain click or key is
  // not refused here.
  if (!OnFocusChanging || !AIndex.isValid() || !(AModifiers & (Qt::ShiftModifier | Qt::ControlModifier))) return false;
  const QModelIndex old = currentIndex();
  TSVirtualNode* oldNode = FModel->NodeOf(old);
  TSVirtualNode* newNode = FModel->NodeOf(AIndex);
  // There must also be something to extend: a selected current node and a different new one.
  if (!old.isValid() || !oldNode || !newNode || oldNode == newNode || !selectionModel()->isSelected(old)) return false;
  bool allowed = true;
  OnFocusChanging(const_cast<TSVirtualTree*>(this), oldNode, newNode, allowed);
  return !allowed;
}

QItemSelectionModel::SelectionFlags TSVirtualTree::selectionCommand(const QModelIndex& AIndex,
                                                                   const QEvent* AEvent) const {
  // Qt may pass no event, or one without modifiers; the present state of the keyboard is then
  // used.
  const auto* input = dynamic_cast<const QInputEvent*>(AEvent);
  if (FocusChangeRefused(AIndex, input ? input->modifiers() : QGuiApplication::keyboardModifiers()))
    return QItemSelectionModel::NoUpdate;
  return QTreeView::selectionCommand(AIndex, AEvent);
}

void TSVirtualTree::mousePressEvent(QMouseEvent* AEvent) {
  if (!hasFocus() && isVisible()) setFocus(Qt::MouseFocusReason);
  const QPoint pos = AEvent->position().toPoint();
  FLastHitNode = GetVirtualNodeAt(pos.x(), pos.y());
  FImageHitNode = FLabelHitNode = nullptr;
  FDragPending = false;
  // A press beside the nodes is not passed to QTreeView. It clears the selection, unless
  // AlwaysSelected demands that one remains.
  if (!FLastHitNode) {
    if (AlwaysSelected) return;  // the selection stays
    clearSelection();
    return;
  }
  if (AEvent->button() == Qt::RightButton) {
    // A right click on a selected node keeps the multi-selection.
    if (IsSelected(FLastHitNode)) return;
  }
  if (AEvent->button() == Qt::LeftButton) {
    // A refused extension keeps the focus where it was, too.
    if (FocusChangeRefused(indexAt(pos), AEvent->modifiers())) return;
    if (NodeImageRect(FLastHitNode).contains(pos)) FImageHitNode = FLastHitNode;
    const QModelIndex index = indexAt(pos);
    if (NodeLabelRect(FLastHitNode, index.column()).contains(pos)) {
      // An empty cell after the first column gives nothing to click or drag: the press ends here
      // and the selection stays.
      if (index.column() > 0 && FModel->Text(FLastHitNode, index.column()).trimmed().isEmpty()) return;
      FLabelHitNode = FLastHitNode;
    }
    FDragPending = true;
  }
  QTreeView::mousePressEvent(AEvent);
}

void TSVirtualTree::mouseReleaseEvent(QMouseEvent* AEvent) {
  QTreeView::mouseReleaseEvent(AEvent);
  const bool dragging = Flags.Contains(TSVirtualTreeFlag::vtfDragStarted);
  FDragPending = false;
  // A drag, another button, or a click with Shift or Ctrl, which is meant for the selection, does
  // not count as a click on a node.
  if (AEvent->button() != Qt::LeftButton || dragging ||
      (AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
    return;
  const QPoint pos = AEvent->position().toPoint();
  TSVirtualNode* node = GetVirtualNodeAt(pos.x(), pos.y());
  // Press and release must both fall on the label of the same node. The label is tested before the
  // picture, so at most one of the two handlers runs.
  if (node && node == FLabelHitNode && NodeLabelRect(node, indexAt(pos).column()).contains(pos)) {
    if (OnNodeClick) OnNodeClick(this, node);
  } else if (node && node == FImageHitNode && NodeImageRect(node).contains(pos)) {
    if (OnImageClick) OnImageClick(this, node);
  }
}

void TSVirtualTree::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  const QPoint pos = AEvent->position().toPoint();
  TSVirtualNode* node = GetVirtualNodeAt(pos.x(), pos.y());
  const bool onLabel = node && NodeLabelRect(node, indexAt(pos).column()).contains(pos);
  // The row under the pointer, wherever on it (the hit test above answers only for a label).
  if (RowDblClick && !node) node = FModel->NodeOf(indexAt(QPoint(columnViewportPosition(0), pos.y())));
  // In tree mode the double click must be on the label unless RowDblClick is set; in the other
  // modes any hit will do. A handler that sets handled keeps QTreeView from expanding the node or
  // starting an edit.
  if (node && (onLabel || RowDblClick || Mode != TSVirtualTreeMode::vtmTreeView) && OnNodeDblClick) {
    bool handled = false;
    OnNodeDblClick(this, node, handled);
    if (handled) return;
  }
  QTreeView::mouseDoubleClickEvent(AEvent);
}

void TSVirtualTree::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPoint pos = AEvent->position().toPoint();
  CheckLegendCursor(pos.x(), pos.y());
  QTreeView::mouseMoveEvent(AEvent);
}

void TSVirtualTree::focusInEvent(QFocusEvent* AEvent) {
  QTreeView::focusInEvent(AEvent);
  // A tree entered for the first time gets the top row in view as its current one, without
  // selecting it yet.
  if (!currentIndex().isValid()) {
    const QModelIndex top = indexAt(QPoint(1, 1));
    if (top.isValid()) selectionModel()->setCurrentIndex(top.sibling(top.row(), 0), QItemSelectionModel::NoUpdate);
  }
  // Then the current row is selected if nothing is, so that the keyboard has a visible starting
  // point. An empty tree is left without either.
  if (!selectionModel()->hasSelection()) {
    QModelIndex index = currentIndex();
    if (!index.isValid()) index = FModel->index(0, 0);
    if (index.isValid()) selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

void TSVirtualTree::startDrag(Qt::DropActions ASupportedActions) {
  if (OnStartDrag) {
    // The owner's drag of nodes, from a label only.
    const bool label = FLabelHitNode != nullptr;
    FImageHitNode = FLabelHitNode = nullptr;
    if (label) StartNodeDrag();
    return;
  }
  FImageHitNode = FLabelHitNode = nullptr;
  Flags.Include(TSVirtualTreeFlag::vtfDragStarted);
  struct End {
    TSVirtualTree* Tree;
    // QTreeView::startDrag returns only after the drop, or at once if nothing can be dragged. In
    // both cases the flags go and the viewport is painted again without ghosting.
    ~End() {
      Tree->Flags.Exclude(TSVirtualTreeFlag::vtfDragStarted);
      Tree->Flags.Exclude(TSVirtualTreeFlag::vtfPaintGhostedNodes);
      Tree->viewport()->update();
    }
  } end{this};
  QTreeView::startDrag(ASupportedActions);
}

void TSVirtualTree::dragEnterEvent(QDragEnterEvent* AEvent) {
  FImageHitNode = FLabelHitNode = nullptr;
  if (OwnDragOver(AEvent->source())) {
    AEvent->acceptProposedAction();
    return;
  }
  QTreeView::dragEnterEvent(AEvent);
}

void TSVirtualTree::dragMoveEvent(QDragMoveEvent* AEvent) {
  if (OwnDragOver(AEvent->source())) {
    // Ghosting begins when the drag moves over the tree and not at its start.
    if (FNodeDragging) Flags.Include(TSVirtualTreeFlag::vtfPaintGhostedNodes);
    if (NodeDragOverAt(AEvent->position().toPoint()))
      AEvent->acceptProposedAction();
    else
      AEvent->ignore();
    // The whole viewport is repainted, because the ghosted rows may lie far from the pointer.
    viewport()->update();
    return;
  }
  if (Mode == TSVirtualTreeMode::vtmTreeView && Flags.Contains(TSVirtualTreeFlag::vtfDragStarted))
    Flags.Include(TSVirtualTreeFlag::vtfPaintGhostedNodes);
  QTreeView::dragMoveEvent(AEvent);
}

void TSVirtualTree::paintEvent(QPaintEvent* AEvent) {
  if (Kind == TSVirtualTreeKind::vtkLevels && Flags.Contains(TSVirtualTreeFlag::vtfDrawBackgroundTarget)) {
    // The painter lives only in this block. QTreeView opens its own painter on the same viewport,
    // and Qt allows just one at a time; the nodes are then drawn over this background.
    QPainter painter(viewport());
    PaintLevelsTreeBackground(*this, painter, viewport()->rect());
  }
  QTreeView::paintEvent(AEvent);
}

void TSVirtualTree::keyboardSearch(const QString& ASearch) {
  // The focused column's text, upper-cased, must begin with the search text.
  const int column = std::max(0, currentIndex().column());
  const QString wanted = ASearch.toUpper();
  QModelIndex start = currentIndex().isValid() ? currentIndex() : FModel->index(0, 0);
  // The current row is tested first, so a longer search text can stay on the row already found.
  // The search goes down through the visible rows and stops at the last without wrapping round;
  // with no match the current row stays.
  for (QModelIndex index = start; index.isValid(); index = indexBelow(index)) {
    const TSVirtualNode* node = FModel->NodeOf(index);
    // A handler replaces the comparison of texts altogether, and 0 means a match, as with a
    // compare function.
    const bool match = OnIncrementalSearch ? OnIncrementalSearch(node, ASearch) == 0
                                           : FModel->Text(node, column).toUpper().startsWith(wanted);
    if (match) {
      setCurrentIndex(index.sibling(index.row(), 0));
      return;
    }
  }
}

void PaintLevelsTreeBackground(TSVirtualTree& ATree, QPainter& APainter, const QRect& ARect) {
  APainter.fillRect(ARect, ATree.palette().color(QPalette::Base));
  const int nodeHeight = ATree.DefaultNodeHeight();
  const int two = ScaleControlPixels(&ATree, 2);
  if (ATree.Images()) APainter.drawPixmap(ARect.left() + two, ARect.top() + two, ATree.Images()->Pixmap(3));
  // The slot starts after the picture with a gap on both sides: a picture 16 wide and gaps of 2
  // put it at 20. Without pictures only one gap remains.
  const int labelLeft = ARect.left() + (ATree.Images() ? ATree.Images()->Width() + 2 * two : two);
  const QRect slot(labelLeft, ARect.top(), ScaleControlPixels(&ATree, 60), nodeHeight);
  // The slot is hot while the mouse is below the last visible node.
  const QPoint mouse = ATree.viewport()->mapFromGlobal(QCursor::pos());
  // Starts at the top of the area, so in an empty tree any point below that edge makes the slot
  // hot.
  int lastBottom = ARect.top();
  for (const auto& node : ATree.RootNode()->Children)
    if (node->Visible) lastBottom = std::max(lastBottom, ATree.visualRect(ATree.Model().IndexOf(node.get())).bottom());
  const bool hot = ATree.viewport()->rect().contains(mouse) && mouse.y() > lastBottom;
  QPen pen(ATree.palette().color(QPalette::WindowText), 1, Qt::DotLine);
  APainter.setPen(pen);
  APainter.drawRect(slot.adjusted(0, 0, -1, -1));
  // One pixel smaller on each side, so the dotted frame drawn before stays visible.
  if (hot) APainter.fillRect(slot.adjusted(1, 1, -1, -1), ATree.palette().color(QPalette::Highlight));
}

