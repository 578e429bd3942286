// Moving query nodes between the request trees and the rules that keep a request whole.
#include "designer/querynodesdragobject.h"

#include <QAbstractItemView>

#include "foundation/dialect.h"
#include "gui/gridcursors.h"
#include "query/kernel.h"
#include "query/request.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/measure.h"

namespace {

// The first drag object constructed while no other was alive. The nested objects that FollowUp
// builds during a drop find it set and leave it alone, so callers keep seeing the outer drag.
TSQueryNodesDragObject* LiveQueryNodesDragObject = nullptr;

constexpr TSVirtualTreeKind vtkE = TSVirtualTreeKind::vtkEntities;
constexpr TSVirtualTreeKind vtkL = TSVirtualTreeKind::vtkLevels;
constexpr TSVirtualTreeKind vtkQ = TSVirtualTreeKind::vtkQuantities;

// Null when the node's object is not a level entity. The ordering code below reads that null as
// "has no place in the hierarchy". The node itself must not be null.
TSLevelEntity* QueryNodeLevelEntity(const TSQueryNode* ANode) {
  return dynamic_cast<TSLevelEntity*>(ANode->LocalizedObject);
}

// Runs the function when the scope ends, also when an exception passes.
template <typename F>
struct TSDropScopeGuard {
  // Runs inside a destructor, which is noexcept by default, so an exception leaving this function
  // would end the program.
  F Done;
  ~TSDropScopeGuard() { Done(); }
};
// Lets the guard be written with just a lambda in braces, as Drop does. Before C++20 an aggregate
// cannot deduce its template argument without such a guide.
template <typename F>
TSDropScopeGuard(F) -> TSDropScopeGuard<F>;

}  // namespace

int TSRequestDragObject::GetDragCursor(bool AAccepted, QObject* ATarget, int AX, int AY) {
  Q_UNUSED(ATarget);
  Q_UNUSED(AX);
  Q_UNUSED(AY);
  return AAccepted ? crOleDrag4 : crOleDrag1;
}

// A null control is accepted: the source kind then keeps its default, and Link collects no source
// nodes.
TSQueryNodesDragObject::TSQueryNodesDragObject(TSVirtualTree* AControl)
    : TSRequestDragObject(AControl), SourceVirtualTree(AControl) {
  if (AControl) SourceVirtualTreeKind = AControl->Kind;
  if (!LiveQueryNodesDragObject) LiveQueryNodesDragObject = this;
}

// A visible drag still touches the levels tree and the query nodes here, so what was passed to
// Link must outlive this object. Both global pointers are released only if they point to this
// object, which keeps the end of a nested drag from unregistering the outer one.
TSQueryNodesDragObject::~TSQueryNodesDragObject() {
  if (IsVisible) {
    SetDrawBackgroundTarget(false);
    ClearStates();
  }
  if (LiveQueryNodesDragObject == this) LiveQueryNodesDragObject = nullptr;
  if (Current() == this) SetCurrent(nullptr);
}

TSQueryNodesDragObject* TSQueryNodesDragObject::CurrentQueryNodesDragObject() { return LiveQueryNodesDragObject; }

// The kind check keeps the index inside the three-element array. Other tree kinds give null, and
// so does a request tree that was linked as null.
TSVirtualTree* TSQueryNodesDragObject::Tree(TSVirtualTreeKind AKind) const {
  return IsQueryTreeKind(AKind) ? VirtualTrees[std::size_t(Ord(AKind))] : nullptr;
}

bool TSQueryNodesDragObject::IsFreeMode() const {
  return Request && Request->Options.Contains(TSRequestOption::roFreeMode);
}

int TSQueryNodesDragObject::VisibleDropQueryNodes() const {
  int result = 0;
  for (TSObject* item : DropQueryNodes)
    if (static_cast<TSQueryNode*>(item)->Visible) ++result;
  return result;
}

// Must run before SetDestVirtualTree. A DragQueryNodes list that is already filled is kept and the
// tree's selection is ignored, which is how FollowUp passes its own nodes. As the list is not
// cleared here, a second Link on the same object also keeps the nodes of the first.
void TSQueryNodesDragObject::Link(TSRequest* ARequest, const TSList* AQueryNodes, TSVirtualTree* AEntitiesVirtualTree,
                                  TSVirtualTree* ALevelsVirtualTree, TSVirtualTree* AQuantitiesVirtualTree,
                                  bool AIsDragMode, bool AIsVisible) {
  Request = ARequest;
  QueryNodes = AQueryNodes;
  VirtualTrees = {AEntitiesVirtualTree, ALevelsVirtualTree, AQuantitiesVirtualTree};
  IsDragMode = AIsDragMode;
  IsVisible = AIsVisible;
  SourceQueryNodes.Clear();
  const bool takeSelection = DragQueryNodes.Count() == 0;
  TSVirtualTree* tree = SourceVirtualTree;
  if (tree) {
    // Only the children of folders are visited: a dimension's attributes go with it.
    const std::function<void(TSVirtualNode*, bool)> walk = [&](TSVirtualNode* AParent, bool AParentSelected) {
      for (auto& child : AParent->Children) {
        TSVirtualNode* node = child.get();
        // Skipping an invisible folder also skips everything below it, so neither list receives
        // nodes the user cannot see.
        if (!node->Visible) continue;
        TSQueryNode* queryNode = GetQueryNode(tree, node);
        if (!queryNode) continue;
        // A selected folder hands its selection down, so dragging a folder drags the nodes in it
        // although they are not selected themselves.
        const bool selected = AParentSelected || tree->IsSelected(node);
        if (queryNode->IsFolder()) {
          walk(node, selected);
          continue;
        }
        // Collects every node reached, selected or not, in tree order. BuildDropSet later looks
        // here for the child levels of a removed level.
        SourceQueryNodes.Add(queryNode);
        if (takeSelection && selected) DragQueryNodes.Add(queryNode);
      }
    };
    walk(tree->RootNode(), false);
  }
  RepositoryObjectKinds.Clear();
  for (TSObject* item : DragQueryNodes) RepositoryObjectKinds.Include(static_cast<TSQueryNode*>(item)->RepositoryObjectKind());
  // True only when attributes are all that is dragged. A mix of attribute and dimension gives a
  // set of two kinds and so false, and an empty drag gives false as well.
  IsSourceAttribute = RepositoryObjectKinds == TSSet<TSRepositoryObjectKind>{TSRepositoryObjectKind::rokDimensionAttribute};
}

// Decides whether the drag may be dropped at this position and leaves the answer in FAccepted and
// the nodes to move in DropQueryNodes; Drop relies on both. Pairs of trees without a branch below,
// such as quantities to levels, are refused. A null destination means the drag has left the trees:
// the target marks are removed and nothing is accepted.
bool TSQueryNodesDragObject::SetDestVirtualTree(TSVirtualTree* ADestVirtualTree, TSVirtualNode* ADropTargetNode,
                                                TSDropMode ADropMode) {
  TSVirtualTree* previous = DestVirtualTree;
  FAccepted = false;
  FNodeBelow = nullptr;
  if (!ADestVirtualTree) {
    if (QueryNodes)
      for (TSObject* item : *QueryNodes) static_cast<TSQueryNode*>(item)->States.Exclude(TSQueryNodeState::qnsIsTarget);
    SetDrawBackgroundTarget(false);
    if (previous) previous->viewport()->update();
    DestVirtualTree = nullptr;
    return false;
  }
  DestVirtualTree = ADestVirtualTree;
  DestVirtualTreeKind = ADestVirtualTree->Kind;
  TSVirtualNode* target = ADropTargetNode ? ADropTargetNode : ADestVirtualTree->DropTargetNode();
  IsDestAttribute = false;
  bool computed = false;
  // Every mode except dmNowhere is relative to a node, so without a target there is no position to
  // judge and the drop is refused.
  if (DragQueryNodes.Count() > 0 && (ADropMode == TSDropMode::dmNowhere || target)) {
    TSVirtualNode* above = nullptr;
    TSVirtualNode* below = nullptr;
    switch (ADropMode) {
      // Dropping on empty space means appending: the last root node is above the insertion point
      // and nothing is below it.
      case TSDropMode::dmNowhere: above = ADestVirtualTree->GetLastRootNode(); break;
      case TSDropMode::dmAbove:
      // A drop on a node counts as a drop above it. Drop derives its insertBefore flag by the same
      // rule, and the two must agree or the checked position would differ from the real one.
      case TSDropMode::dmOnNode:
        above = target->PrevSibling();
        below = target;
        break;
      case TSDropMode::dmBelow:
        above = target;
        below = target->NextSibling();
        break;
    }
    FNodeBelow = below;
    const TSQueryNode* targetNode = ADropMode == TSDropMode::dmNowhere ? nullptr : GetQueryNode(ADestVirtualTree, target);
    // An attribute shown below a level is no valid place for a level. BuildDropSet refuses the
    // drop when this is set.
    IsDestAttribute = targetNode && DestVirtualTreeKind == vtkL &&
                      targetNode->RepositoryObjectKind() == TSRepositoryObjectKind::rokDimensionAttribute;
    const TSVirtualTreeKind source = SourceVirtualTreeKind;
    const TSVirtualTreeKind dest = DestVirtualTreeKind;
    // Measures can go to the quantities on their own. Anything else is shown there as a count of
    // distinct members, so the database must support that count or derived tables. The database
    // kind is read from the first dragged node, which stands for the whole drag.
    const auto quantitiesAllowed = [&] {
      if (RepositoryObjectKinds == TSSet<TSRepositoryObjectKind>{TSRepositoryObjectKind::rokMeasure}) return true;
      const TSDBMSKind dbms = GetDatamartDBMSKind(
          DragQueryNodes.Count() > 0 ? static_cast<TSQueryNode*>(DragQueryNodes[0])->LocalizedObject->GetDatamart()
                                     : nullptr);
      return DBMSSupportsCountDistinct(dbms) || DBMSSupportsDerivedTables(dbms);
    };
    // One measure in the drag refuses the whole drop on the levels. A drop next to a node must
    // also pass CheckLevels at that exact position. An append is accepted without it, because
    // AppendWithHierarchy looks for a fitting position by itself.
    if (source == vtkE && dest == vtkL) {
      computed = true;
      if (!RepositoryObjectKinds.Contains(TSRepositoryObjectKind::rokMeasure) &&
          BuildDropSet(true, false, false, true, above, below)) {
        bool changed = false;
        FAccepted = ADropMode == TSDropMode::dmNowhere || CheckLevels(ADestVirtualTree, below, changed);
      } else if (RepositoryObjectKinds.Contains(TSRepositoryObjectKind::rokMeasure)) {
        // BuildDropSet did not run, so a set left from an earlier destination would otherwise be
        // ghosted by UpdateFeedback.
        DropQueryNodes.Clear();
      }
    } else if ((source == vtkE || source == vtkL) && dest == vtkQ) {
      computed = true;
      FAccepted = quantitiesAllowed() && BuildDropSet(false, false, false, false, above, below);
    } else if (source == vtkL && dest == vtkE) {
      computed = true;
      FAccepted = BuildDropSet(false, true, false, false, above, below);
    } else if (source == vtkL && dest == vtkL) {
      // No CheckLevels here: CarryHierarchy extends the set with the levels that have to move
      // along to keep the order.
      computed = true;
      FAccepted = BuildDropSet(false, false, true, false, above, below);
    } else if (source == vtkQ && dest == vtkE) {
      computed = true;
      FAccepted = BuildDropSet(false, false, false, true, above, below);
    } else if (source == vtkQ && dest == vtkQ) {
      computed = true;
      FAccepted = BuildDropSet(false, false, false, false, above, below);
    }
  }
  if (computed)
    UpdateFeedback();
  else
    DropQueryNodes.Clear();
  // The tree the drag came from is repainted too, so that the marks it showed disappear.
  RepaintTrees(previous);
  return FAccepted;
}

// Fills DropQueryNodes from the dragged nodes and extends it as the flags ask. False means there
// is nothing to drop or an attribute is involved; the set may still hold nodes then, so callers
// must go by the result.
bool TSQueryNodesDragObject::BuildDropSet(bool AAddParents, bool AAddChildLevels, bool ACarryHierarchy, bool ASort,
                                          TSVirtualNode* ANodeAbove, TSVirtualNode* ANodeBelow) {
  DropQueryNodes.Clear();
  const bool intoRequestTree = (DestVirtualTreeKind == vtkL || DestVirtualTreeKind == vtkQ) &&
                               DestVirtualTreeKind != SourceVirtualTreeKind;
  for (TSObject* item : DragQueryNodes) {
    auto* node = static_cast<TSQueryNode*>(item);
    // A node can stand in a tree once, so one already bound there is left out. Moves inside one
    // tree are exempt, since every node is bound there by nature.
    if (intoRequestTree && node->VirtualNode(DestVirtualTreeKind)) continue;
    DropQueryNodes.Add(node);
  }
  if (IsSourceAttribute || IsDestAttribute || DropQueryNodes.Count() == 0) return false;

  if (AAddParents && QueryNodes) {
    // Parents come only from this frame's own query nodes: what the grant hides has none.
    for (TSObject* item : DragQueryNodes) {
      const auto* dimension = dynamic_cast<TSDimension*>(static_cast<TSQueryNode*>(item)->LocalizedObject);
      if (!dimension) continue;
      for (TSObject* other : *QueryNodes) {
        auto* candidate = static_cast<TSQueryNode*>(other);
        const TSLevelEntity* entity = QueryNodeLevelEntity(candidate);
        if (candidate == item || !entity || candidate->VirtualNode(vtkL) ||
            candidate->States.Contains(TSQueryNodeState::qnsHidden) || !dimension->HasAsParent(entity))
          continue;
        // Two dragged levels can share a parent: dragging Month and Day, both below Year, adds
        // Year once. Parents land behind the dragged nodes here, and SortByHierarchy then brings
        // them to the front.
        DropQueryNodes.AddUnique(candidate);
      }
    }
  }
  if (AAddChildLevels) {
    // Removing a level removes the levels below it.
    for (TSObject* item : DragQueryNodes) {
      const auto* dimension = dynamic_cast<TSDimension*>(static_cast<TSQueryNode*>(item)->LocalizedObject);
      if (!dimension) continue;
      for (TSObject* other : SourceQueryNodes) {
        const auto* child = dynamic_cast<TSDimension*>(static_cast<TSQueryNode*>(other)->LocalizedObject);
        if (other != item && child && child->HasAsParent(dimension)) DropQueryNodes.AddUnique(other);
      }
    }
  }
  if (ACarryHierarchy) CarryHierarchy(ANodeAbove, ANodeBelow);
  if (ASort) SortByHierarchy();
  return true;
}

// Extends the drop set so that a move within the levels keeps higher levels above lower ones. The
// set grows while it is walked, so a carried level can carry others. With Year, Quarter, Month in
// the tree and Month dropped above Year, the downward walk makes the set Year, Month and then
// Year, Quarter, Month.
void TSQueryNodesDragObject::CarryHierarchy(TSVirtualNode* ANodeAbove, TSVirtualNode* ANodeBelow) {
  TSVirtualTree* dest = DestVirtualTree;
  const bool freeMode = IsFreeMode();
  const TSKernel* kernel = Request ? Request->GetKernel() : nullptr;
  // Whether AHigher stands above ALower in the request's order.
  const auto higher = [&](const TSLevelEntity* ALower, const TSLevelEntity* AHigher) {
    if (!ALower || !AHigher) return false;
    if (freeMode) return ALower->HasAsParent(AHigher);
    return kernel && kernel->IsHigherEntity(ALower, AHigher, false);
  };
  // Levels below the insertion point that are higher than a moved level move up with it.
  for (TSVirtualNode* node = ANodeBelow; node; node = node->NextSibling()) {
    TSQueryNode* visited = GetQueryNode(dest, node);
    if (!visited || DropQueryNodes.Contains(visited)) continue;
    for (int i = 0; i < DropQueryNodes.Count(); ++i)
      if (higher(QueryNodeLevelEntity(DropNode(i)), QueryNodeLevelEntity(visited))) {
        // Inserting before the first lower level keeps the set itself in hierarchy order, which
        // the move relies on.
        DropQueryNodes.Insert(i, visited);
        break;
      }
  }
  // Levels above it that are lower than a moved level move down with it.
  for (TSVirtualNode* node = ANodeAbove; node; node = node->PrevSibling()) {
    TSQueryNode* visited = GetQueryNode(dest, node);
    if (!visited || DropQueryNodes.Contains(visited)) continue;
    // Searched from the end, so the visited level lands behind the last node that is higher than
    // it.
    for (int i = DropQueryNodes.Count() - 1; i >= 0; --i)
      if (higher(QueryNodeLevelEntity(visited), QueryNodeLevelEntity(DropNode(i)))) {
        DropQueryNodes.Insert(i + 1, visited);
        break;
      }
  }
}

// Example: a drag of Sales, which is no level entity, then Month, then Year. Month goes before
// Sales, Year goes before Month, and the result is Year, Month, Sales.
void TSQueryNodesDragObject::SortByHierarchy() {
  const bool freeMode = IsFreeMode();
  const TSKernel* kernel = Request ? Request->GetKernel() : nullptr;
  // Whether A must stand before B: a higher level entity (in free mode a parent) before the
  // lower one, and level entities before anything else. This is a partial order, so the set
  // is built by stable insertion: each node goes before the first node it must precede,
  // but never before one that must precede it; unrelated nodes keep their drag order.
  const auto before = [&](const TSQueryNode* A, const TSQueryNode* B) {
    const TSLevelEntity* a = QueryNodeLevelEntity(A);
    const TSLevelEntity* b = QueryNodeLevelEntity(B);
    // The kernel takes the lower entity first and the higher one second, hence the swapped
    // arguments. Without a kernel two level entities count as unrelated and keep their drag order.
    if (a && b) return freeMode ? b->HasAsParent(a) : (kernel && kernel->IsHigherEntity(b, a, false));
    return a && !b;
  };
  QList<TSQueryNode*> sorted;
  for (int i = 0; i < DropQueryNodes.Count(); ++i) {
    TSQueryNode* node = DropNode(i);
    node->Index = i;
    qsizetype position = sorted.size();
    for (qsizetype j = 0; j < sorted.size(); ++j)
      if (before(node, sorted[j])) {
        position = j;
        break;
      }
    // Wins over the position found above: if some node at or behind it must precede this one, the
    // insertion point moves to just behind the last such node.
    for (qsizetype j = sorted.size() - 1; j >= position; --j)
      if (before(sorted[j], node)) {
        position = j + 1;
        break;
      }
    sorted.insert(position, node);
  }
  DropQueryNodes.Clear();
  for (TSQueryNode* node : sorted) DropQueryNodes.Add(node);
}

// Tries the drop without touching the tree: it lists the levels as they would stand with the drop
// set placed before ALowerNode, or at the end when that is null, and lets the request judge the
// list. AIsChanged tells whether that order differs from the present one. With Year, Month, Day
// and Month dropped before Day, the list comes out the same and AIsChanged is false.
bool TSQueryNodesDragObject::CheckLevels(TSVirtualTree* ADestVirtualTree, TSVirtualNode* ALowerNode,
                                         bool& AIsChanged) const {
  AIsChanged = false;
  if (!ADestVirtualTree || !Request) return false;
  TSList current(false);
  TSList levels(false);
  bool inserted = false;
  const auto insertDropSet = [&] {
    for (TSObject* item : DropQueryNodes) levels.Add(static_cast<TSQueryNode*>(item)->LocalizedObject);
    inserted = true;
  };
  for (auto& child : ADestVirtualTree->RootNode()->Children) {
    TSQueryNode* node = GetQueryNode(ADestVirtualTree, child.get());
    if (!node) continue;
    current.Add(node->LocalizedObject);
    // Comes before the test for dropped nodes, so the set still lands here when the lower node is
    // itself part of it.
    if (child.get() == ALowerNode && !inserted) insertDropSet();
    if (!DropQueryNodes.Contains(node)) levels.Add(node->LocalizedObject);
  }
  // Reached with a null lower node, and also when the lower node is not a root node holding a
  // query node.
  if (!inserted) insertDropSet();
  AIsChanged = !levels.IsEqual(&current, false);
  return Request->CheckHierarchy(levels);
}

// Old target marks are removed even for an invisible drag; everything after that is only for a
// drag the user can see.
void TSQueryNodesDragObject::UpdateFeedback() {
  if (QueryNodes)
    for (TSObject* item : *QueryNodes) static_cast<TSQueryNode*>(item)->States.Exclude(TSQueryNodeState::qnsIsTarget);
  if (!IsVisible) return;
  if (IsQueryTreeKind(SourceVirtualTreeKind) && QueryNodes)
    for (TSObject* item : *QueryNodes) {
      auto* node = static_cast<TSQueryNode*>(item);
      // Ghosting follows the drop set and not the drag set, so added parents, child levels and
      // carried levels are ghosted too, while nodes already in the destination are not.
      node->IsDragged[std::size_t(Ord(SourceVirtualTreeKind))] = DropQueryNodes.Contains(node);
    }
  TSVirtualTree* levels = Tree(vtkL);
  bool background = false;
  if (DestVirtualTree && DestVirtualTree == levels && !IsSourceAttribute &&
      (SourceVirtualTreeKind == vtkE || SourceVirtualTreeKind == vtkL)) {
    int lastOutside = -1;
    const int rootCount = levels->RootNode()->ChildCount();
    for (int i = 0; i < rootCount; ++i) {
      TSVirtualNode* root = levels->RootNode()->Child(i);
      TSQueryNode* node = GetQueryNode(levels, root);
      if (!node || DropQueryNodes.Contains(node)) continue;
      lastOutside = i;
      bool changed = false;
      // A level is marked only if dropping before it keeps a valid hierarchy and really changes
      // the order.
      if (CheckLevels(levels, root, changed) && changed) node->States.Include(TSQueryNodeState::qnsIsTarget);
    }
    bool changed = false;
    // The background is a target when appending is valid. Within the levels it must also change
    // something: with 5 roots and 2 dropped nodes, a last outside index of 2 means the dropped
    // ones are already at 3 and 4, and 2 >= 3 fails. With index 4 at least one of them can still
    // move to the end.
    background = rootCount > 0 && CheckLevels(levels, nullptr, changed) &&
                 (SourceVirtualTreeKind != vtkL || lastOutside >= rootCount - DropQueryNodes.Count());
  } else if (DestVirtualTree && DestVirtualTreeKind == vtkE &&
             (SourceVirtualTreeKind == vtkL || SourceVirtualTreeKind == vtkQ)) {
    // The folder each node goes back to.
    TSVirtualTree* entities = Tree(vtkE);
    for (TSObject* item : DropQueryNodes) {
      TSVirtualNode* node = static_cast<TSQueryNode*>(item)->VirtualNode(vtkE);
      if (TSQueryNode* folder = node ? GetQueryNode(entities, node->Parent) : nullptr)
        folder->States.Include(TSQueryNodeState::qnsIsTarget);
    }
  }
  SetDrawBackgroundTarget(background);
}

// Also resets FIsDragged, so that ShowDraggedNodes can take effect again on the next drag.
void TSQueryNodesDragObject::ClearStates() {
  FIsDragged = false;
  if (!QueryNodes) return;
  for (TSObject* item : *QueryNodes) {
    auto* node = static_cast<TSQueryNode*>(item);
    node->IsDragged = {};
    node->States.Exclude(TSQueryNodeState::qnsIsTarget);
  }
  RepaintTrees(nullptr);
}

void TSQueryNodesDragObject::SetDrawBackgroundTarget(bool AValue) {
  TSVirtualTree* levels = Tree(vtkL);
  // Leaving when the flag already has the value saves a repaint on each repeated call during a
  // drag.
  if (!levels || levels->Flags.Contains(TSVirtualTreeFlag::vtfDrawBackgroundTarget) == AValue) return;
  if (AValue)
    levels->Flags.Include(TSVirtualTreeFlag::vtfDrawBackgroundTarget);
  else
    levels->Flags.Exclude(TSVirtualTreeFlag::vtfDrawBackgroundTarget);
  levels->viewport()->update();
}

// Ghosts the dragged nodes before a destination is known. Works once until ClearStates; after that
// UpdateFeedback replaces these marks with those of the drop set.
void TSQueryNodesDragObject::ShowDraggedNodes() {
  if (FIsDragged || !IsQueryTreeKind(SourceVirtualTreeKind)) return;
  FIsDragged = true;
  for (TSObject* item : DragQueryNodes)
    static_cast<TSQueryNode*>(item)->IsDragged[std::size_t(Ord(SourceVirtualTreeKind))] = true;
  if (SourceVirtualTree) SourceVirtualTree->viewport()->update();
}

// The same tree may come up twice, which costs little because Qt merges pending updates of a
// widget.
void TSQueryNodesDragObject::RepaintTrees(TSVirtualTree* APreviousDest) const {
  for (TSVirtualTree* tree : {SourceVirtualTree, DestVirtualTree, APreviousDest})
    if (tree) tree->viewport()->update();
}

// Creates the tree node in the destination and binds it to the query node. A null reference
// appends at the root and ignores the mode. Binding is done without DoClear, so a node can stand
// in the levels and the quantities at once.
TSVirtualNode* TSQueryNodesDragObject::NewBoundNode(TSQueryNode* AQueryNode, TSVirtualNode* AReference,
                                                    TSNodeAttachMode AMode) {
  TSVirtualTree* dest = DestVirtualTree;
  TSVirtualNode* node = AReference ? dest->Model().InsertNode(AReference, AMode) : dest->AddChild(nullptr);
  node->SetDataObject(AQueryNode);
  AQueryNode->SetVirtualNode(DestVirtualTreeKind, node, dest, false);
  if (DestVirtualTreeKind == vtkL) {
    // A level shows the attributes its entities node holds.
    TSVirtualTree* entitiesTree = AQueryNode->VirtualTree(vtkE);
    if (TSVirtualNode* entities = AQueryNode->VirtualNode(vtkE)) {
      for (auto& child : entities->Children) {
        TSQueryNode* childNode = GetQueryNode(entitiesTree, child.get());
        if (!childNode) continue;
        TSVirtualNode* levelChild = dest->AddChild(node);
        levelChild->SetDataObject(childNode);
        childNode->SetVirtualNode(vtkL, levelChild, dest, false);
        // A hidden attribute still gets its node, merely invisible, so the level has the same
        // children as the entities node.
        if (childNode->States.Contains(TSQueryNodeState::qnsHidden)) dest->SetVisible(levelChild, false);
      }
      dest->SetExpanded(node, entitiesTree->IsExpanded(entities));
    }
  } else if (DestVirtualTreeKind == vtkQ) {
    // Quantities carry a check box and start out checked.
    node->CheckType = TSCheckType::ctCheckBox;
    node->CheckState = Qt::Checked;
  }
  return node;
}

// Every node is placed against the same fixed reference, so the loop direction decides the final
// order. For Year, Month before T the loop runs forward: Year T, then Year Month T. After T it
// runs backward: T Month, then T Year Month. Without a target the last root node is the reference,
// and in an empty tree the nodes are simply appended.
void TSQueryNodesDragObject::InsertAtTarget(TSVirtualNode* ATarget, bool AInsertBefore) {
  TSVirtualNode* reference = ATarget ? ATarget : DestVirtualTree->GetLastRootNode();
  const auto place = [&](TSQueryNode* ANode) {
    if (ANode->VirtualNode(DestVirtualTreeKind)) return;
    NewBoundNode(ANode, reference,
                 AInsertBefore ? TSNodeAttachMode::amInsertBefore : TSNodeAttachMode::amInsertAfter);
  };
  if (!reference) {
    for (int i = 0; i < DropQueryNodes.Count(); ++i)
      if (!DropNode(i)->VirtualNode(DestVirtualTreeKind)) NewBoundNode(DropNode(i), nullptr, TSNodeAttachMode::amNoWhere);
  } else if (AInsertBefore) {
    for (int i = 0; i < DropQueryNodes.Count(); ++i) place(DropNode(i));
  } else {
    for (int i = DropQueryNodes.Count() - 1; i >= 0; --i) place(DropNode(i));
  }
}

// Unlike InsertAtTarget, the reference advances to the node just moved, so the loops run the
// opposite way. For Year, Month before T, Month goes before T and then Year before Month. The
// nodes must already be bound in this tree; unbound ones are skipped.
void TSQueryNodesDragObject::MoveWithinTree(TSVirtualNode* ATarget, bool AInsertBefore) {
  TSVirtualTree* dest = DestVirtualTree;
  TSVirtualNode* reference = ATarget ? ATarget : dest->GetLastRootNode();
  if (!reference) return;
  const auto nodeOf = [&](int AIndex) { return DropNode(AIndex)->VirtualNode(DestVirtualTreeKind); };
  if (AInsertBefore) {
    for (int i = DropQueryNodes.Count() - 1; i >= 0; --i)
      if (TSVirtualNode* node = nodeOf(i)) {
        dest->Model().MoveTo(node, reference, TSNodeAttachMode::amInsertBefore);
        reference = node;
      }
  } else {
    for (int i = 0; i < DropQueryNodes.Count(); ++i)
      if (TSVirtualNode* node = nodeOf(i)) {
        dest->Model().MoveTo(node, reference, TSNodeAttachMode::amInsertAfter);
        reference = node;
      }
  }
}

// Appends each node and lets it climb until the request accepts the hierarchy or it reaches the
// top. With ACheckExtendedMode, a node without the extended state first tries to climb above the
// first root that has it. Needs a linked request.
void TSQueryNodesDragObject::AppendWithHierarchy(bool ACheckExtendedMode) {
  TSVirtualTree* dest = DestVirtualTree;
  TSList levels(false);
  int firstExtended = -1;
  for (int i = 0; i < dest->RootNode()->ChildCount(); ++i) {
    TSQueryNode* node = GetQueryNode(dest, dest->RootNode()->Child(i));
    // A root without a query node still adds a null entry, so that list positions and root indexes
    // stay equal.
    levels.Add(node ? node->LocalizedObject : nullptr);
    if (ACheckExtendedMode && firstExtended < 0 && node && node->States.Contains(TSQueryNodeState::qnsExtendedMode))
      firstExtended = i;
  }
  for (int d = 0; d < DropQueryNodes.Count(); ++d) {
    TSQueryNode* drop = DropNode(d);
    if (drop->VirtualNode(vtkL)) continue;
    TSVirtualNode* node = NewBoundNode(drop, nullptr, TSNodeAttachMode::amNoWhere);
    levels.Add(drop->LocalizedObject);
    int position = levels.Count() - 1;
    // Moves the entry in the list and the node in the tree together. If one moved without the
    // other, later hierarchy checks would judge an order the tree does not have.
    const auto climb = [&] {
      levels.Move(position, position - 1);
      dest->Model().MoveTo(node, node->PrevSibling(), TSNodeAttachMode::amInsertBefore);
      --position;
    };
    if (ACheckExtendedMode && firstExtended >= 0 && !drop->States.Contains(TSQueryNodeState::qnsExtendedMode)) {
      while (position > firstExtended) {
        // Tried in the list alone. The step is undone in either case, and climb repeats it for
        // list and tree only if the hierarchy holds.
        levels.Move(position, position - 1);
        if (!Request->CheckHierarchy(levels)) {
          levels.Move(position - 1, position);
          break;
        }
        levels.Move(position - 1, position);
        climb();
      }
      ++firstExtended;
    }
    while (!Request->CheckHierarchy(levels) && position >= 1) climb();
  }
}

// Nothing is inserted: the query nodes still have their entities nodes, so giving up the binding
// in the source tree is enough. The expanded state is copied over before the source node goes.
void TSQueryNodesDragObject::MoveBackToEntities() {
  TSVirtualTree* entities = Tree(vtkE);
  for (int i = 0; i < DropQueryNodes.Count(); ++i) {
    TSQueryNode* drop = DropNode(i);
    TSVirtualNode* sourceNode = drop->VirtualNode(SourceVirtualTreeKind);
    if (!sourceNode) continue;
    if (TSVirtualNode* entitiesNode = drop->VirtualNode(vtkE); entitiesNode && entities)
      entities->SetExpanded(entitiesNode, SourceVirtualTree->IsExpanded(sourceNode));
    // Unbinding deletes the tree node, so running from the last child keeps the remaining indexes
    // valid.
    for (int c = sourceNode->ChildCount() - 1; c >= 0; --c)
      if (TSQueryNode* child = GetQueryNode(SourceVirtualTree, sourceNode->Child(c)))
        child->SetVirtualNode(SourceVirtualTreeKind, nullptr, nullptr, false);
    drop->SetVirtualNode(SourceVirtualTreeKind, nullptr, nullptr, false);
  }
}

// Carries out a consequence of the current drop as a second, invisible drag from one tree to
// another. The nodes are assigned before Link so that it does not take the selection, and the
// recursive flag stops that drop from starting further follow-ups. OnDrop is not handed over, so
// the handler is called for the outer drop alone.
void TSQueryNodesDragObject::FollowUp(TSVirtualTreeKind ASourceKind, TSVirtualTreeKind ADestKind,
                                      const TSList& ANodes, bool ACheckExtendedMode) {
  TSQueryNodesDragObject followUp(Tree(ASourceKind));
  followUp.DragQueryNodes.Assign(&ANodes);
  followUp.Link(Request, QueryNodes, Tree(vtkE), Tree(vtkL), Tree(vtkQ), false, false);
  TSVirtualTree* dest = Tree(ADestKind);
  if (followUp.SetDestVirtualTree(dest, dest->DropTargetNode(), TSDropMode::dmNowhere))
    followUp.Drop(dest->DropTargetNode(), TSDropMode::dmNowhere, true, ACheckExtendedMode);
}

// Keeps the rule that a quantity needs the parents of its level entity among the levels. If the
// quantities hold Month and its parent Year is no level, AAddParents moves Year to the levels;
// otherwise Month is taken out of the quantities. Parents without a query node in this request are
// ignored.
void TSQueryNodesDragObject::KeepQuantitiesWithLevels(bool AAddParents, bool ACheckExtendedMode) {
  TSVirtualTree* quantities = Tree(vtkQ);
  if (!quantities || !QueryNodes || !Tree(vtkL)) return;
  TSList collected(false);
  for (auto& child : quantities->RootNode()->Children) {
    TSQueryNode* node = GetQueryNode(quantities, child.get());
    if (!node) continue;
    TSLevelEntity* entity = QueryNodeLevelEntity(node);
    // A measure has no level entity of its own in this sense; its scalar level entity, if set,
    // brings the parents to check.
    if (!entity)
      if (const auto* measure = dynamic_cast<TSMeasure*>(node->LocalizedObject)) entity = measure->ScalarLevelEntity;
    if (!entity || !entity->ParentEntities) continue;
    for (TSLevelEntity* parent : *entity->ParentEntities) {
      TSQueryNode* parentNode = FindQueryNodeByObject(*QueryNodes, parent);
      if (!parentNode || parentNode->VirtualNode(vtkL)) continue;
      collected.AddUnique(AAddParents ? parentNode : node);
    }
  }
  // The follow-up starts after the loop has ended because it can change the very tree the loop
  // walks through.
  if (collected.Count() == 0) return;
  if (AAddParents)
    FollowUp(vtkE, vtkL, collected, ACheckExtendedMode);
  else
    FollowUp(vtkQ, vtkE, collected, ACheckExtendedMode);
}

// Performs the move that the last SetDestVirtualTree accepted. Without that acceptance it only
// clears the feedback.
void TSQueryNodesDragObject::Drop(TSVirtualNode* ADropTargetNode, TSDropMode ADropMode, bool AIsRecursive,
                                  bool ACheckExtendedMode) {
  SetDrawBackgroundTarget(false);
  if (!DestVirtualTree || !FAccepted) {
    ClearStates();
    return;
  }
  const bool insertBefore = ADropMode == TSDropMode::dmAbove || ADropMode == TSDropMode::dmOnNode;
  TSVirtualNode* target = ADropTargetNode ? ADropTargetNode : DestVirtualTree->DropTargetNode();
  // A copy, so that the guard ends the update of exactly the trees on which it was begun.
  const TSQueryVirtualTrees trees = VirtualTrees;
  for (TSVirtualTree* tree : trees)
    if (tree) tree->BeginUpdate();
  // Runs on every way out, including an exception, so no tree is left with its updates suspended.
  // It also runs after OnDrop, so the handler works while the trees are still in their update.
  const TSDropScopeGuard done{[&] {
    ClearStates();
    for (TSVirtualTree* tree : trees)
      if (tree) {
        tree->clearSelection();
        tree->EndUpdate();
      }
  }};
  const TSVirtualTreeKind source = SourceVirtualTreeKind;
  switch (DestVirtualTreeKind) {
    case TSVirtualTreeKind::vtkLevels:
      if (source == vtkL)
        MoveWithinTree(target, insertBefore);
      else if (target)
        InsertAtTarget(target, insertBefore);
      else
        AppendWithHierarchy(ACheckExtendedMode);
      break;
    case TSVirtualTreeKind::vtkQuantities:
      if (source == vtkE || source == vtkL) {
        InsertAtTarget(target, insertBefore);
        // Coming from the entities, missing parents are added to the levels. Coming from the
        // levels, quantities that lack a parent level are removed instead.
        if (!AIsRecursive) KeepQuantitiesWithLevels(source == vtkE, ACheckExtendedMode);
      } else {
        MoveWithinTree(target, insertBefore);
      }
      break;
    case TSVirtualTreeKind::vtkEntities:
      MoveBackToEntities();
      // Levels that went back may have been parents of a quantity, so such quantities are taken
      // back as well.
      if (!AIsRecursive) KeepQuantitiesWithLevels(false, ACheckExtendedMode);
      break;
    default:
      break;
  }
  if (OnDrop) OnDrop(this);
}

// The feedback is cleared for an accepted and a refused drag alike. The background mark is reset
// here for a refused one; for an accepted one Drop does that itself.
void TSQueryNodesDragObject::EndDrag(QObject* ATarget, int AX, int AY, bool AAccepted) {
  ClearStates();
  if (!AAccepted) SetDrawBackgroundTarget(false);
  TSRequestDragObject::EndDrag(ATarget, AX, AY, AAccepted);
}

// An accepted drag shows a different cursor over one of the three linked request trees than over
// any other target.
int TSQueryNodesDragObject::GetDragCursor(bool AAccepted, QObject* ATarget, int AX, int AY) {
  Q_UNUSED(ATarget);
  Q_UNUSED(AX);
  Q_UNUSED(AY);
  if (!AAccepted) return crOleDrag1;
  for (TSVirtualTree* tree : VirtualTrees)
    if (tree && tree == DestVirtualTree) return crOleDrag2;
  return crOleDrag4;
}
