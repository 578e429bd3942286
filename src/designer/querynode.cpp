// Query nodes and the node-data helpers of the request trees.
#include "designer/querynode.h"

#include "formats/leveloption.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/value.h"

namespace {

// Ties one repository object to the tree nodes that show it, one slot per tree kind, and finds the
// value that each tree stands for. SetVirtualNode is the centre: it records or removes a tree
// node, then has the entities node's visibility worked out again from the slots. Level modes are
// held as a copy that UpdateLevelOption writes back. The free functions go the other way, from a
// tree node, object or filter to its query node.
bool IsDimensionMeasureOrPeriod(TSRepositoryObjectKind AKind) {
  return AKind == TSRepositoryObjectKind::rokDimension || AKind == TSRepositoryObjectKind::rokMeasure ||
         AKind == TSRepositoryObjectKind::rokPeriod;
}

}  // namespace

TSValue* GetEntityValue(TSRepositoryObject* AObject, TSVirtualTreeKind AKind) {
  if (auto* level = dynamic_cast<TSLevelEntity*>(AObject)) {
    // In the quantities tree a level is represented by its distinct count, in other trees by its
    // own value.
    if (AKind == TSVirtualTreeKind::vtkQuantities) return level->GetCountDistinctValue();
    return level->GetValue();
  }
  if (auto* attribute = dynamic_cast<TSDimensionAttribute*>(AObject)) return attribute->GetValue();
  if (auto* measure = dynamic_cast<TSMeasure*>(AObject)) return measure->GetValue();
  return nullptr;
}

TSQueryNode::TSQueryNode() = default;
TSQueryNode::~TSQueryNode() = default;

bool TSQueryNode::IsFolder() const { return RepositoryObjectKind() == TSRepositoryObjectKind::rokFolder; }

TSRepositoryObjectKind TSQueryNode::RepositoryObjectKind() const {
  // A node without an object counts as a folder, so IsFolder() being false guarantees that
  // LocalizedObject is set.
  return LocalizedObject ? LocalizedObject->RepositoryObjectKind() : TSRepositoryObjectKind::rokFolder;
}

TSEntity* TSQueryNode::Entity() const { return dynamic_cast<TSEntity*>(LocalizedObject); }

void TSQueryNode::SetLevelOption(TSLevelOption* ALevelOption) {
  FLevelOption = ALevelOption;
  // Null only detaches the option: the copied modes stay, but UpdateLevelOption then writes
  // nothing.
  if (!ALevelOption) return;
  if (!FLevelModes) {
    FLevelModes = std::make_unique<TSLevelModes>();
    FLevelModes->LevelOption = ALevelOption;
  }
  // The node works on its own copy, which lets UpdateLevelOption tell whether anything changed.
  FLevelModes->Assign(&ALevelOption->LevelModes);
}

TSValue* TSQueryNode::GetCurrentValue(TSValueKind AValueKind) const {
  if (IsFolder()) return nullptr;
  const TSRepositoryObjectKind kind = RepositoryObjectKind();
  const bool levelEntity = kind == TSRepositoryObjectKind::rokDimension || kind == TSRepositoryObjectKind::rokPeriod;
  if (AValueKind == TSValueKind::vkItem) {
    // The static casts here rely on the kind just tested, so a new kind in a condition must really
    // be of the cast type.
    if (levelEntity || kind == TSRepositoryObjectKind::rokDimensionAttribute)
      return static_cast<TSValueEntity*>(LocalizedObject)->GetValue();
    return nullptr;
  }
  // A dimension or period has a quantity only while it stands in the quantities tree; a measure
  // yields its value wherever it is shown.
  if (levelEntity)
    return VirtualTree(TSVirtualTreeKind::vtkQuantities)
               ? static_cast<TSLevelEntity*>(LocalizedObject)->GetCountDistinctValue()
               : nullptr;
  if (kind == TSRepositoryObjectKind::rokMeasure) return static_cast<TSValueEntity*>(LocalizedObject)->GetValue();
  return nullptr;
}

// Unlike GetCurrentValue, the choice depends on the given tree's kind, not on which trees hold the
// node.
TSValue* TSQueryNode::GetValue(const TSVirtualTree* AVirtualTree) const {
  if (IsFolder() || !AVirtualTree) return nullptr;
  return GetEntityValue(LocalizedObject, AVirtualTree->Kind);
}

TSVirtualNode* TSQueryNode::GetVirtualNode(TSValueKind AValueKind) const {
  if (AValueKind == TSValueKind::vkQuantity) return VirtualNode(TSVirtualTreeKind::vtkQuantities);
  // An item is looked for among the levels first, and in the entities tree only when it is not a
  // level.
  if (TSVirtualNode* levels = VirtualNode(TSVirtualTreeKind::vtkLevels)) return levels;
  return VirtualNode(TSVirtualTreeKind::vtkEntities);
}

void TSQueryNode::SetOption(TSQueryNodeOption AOption, bool AValue) {
  if (AValue)
    Options.Include(AOption);
  else
    Options.Exclude(AOption);
}

void TSQueryNode::UpdateEntitiesNodeVisibility() {
  TSVirtualNode* node = VirtualNode(TSVirtualTreeKind::vtkEntities);
  TSVirtualTree* tree = VirtualTree(TSVirtualTreeKind::vtkEntities);
  if (!node || !tree || !IsDimensionMeasureOrPeriod(RepositoryObjectKind())) return;
  // A measure leaves the entities tree while it is a quantity, a dimension or period while
  // it is a level; a hidden object never shows.
  const bool levelEntity = RepositoryObjectKind() != TSRepositoryObjectKind::rokMeasure;
  // For example, a dimension that is only in the quantities tree stays visible here, while a
  // measure there is hidden by the next test.
  bool visible = !VirtualNode(TSVirtualTreeKind::vtkLevels);
  if (!levelEntity && VirtualNode(TSVirtualTreeKind::vtkQuantities)) visible = false;
  if (States.Contains(TSQueryNodeState::qnsHidden)) visible = false;
  tree->SetVisible(node, visible);
}

void TSQueryNode::SetVirtualNode(TSVirtualTreeKind AKind, TSVirtualNode* ANode, TSVirtualTree* ATree, bool DoClear) {
  const auto index = std::size_t(Ord(AKind));
  const bool requestKind = AKind == TSVirtualTreeKind::vtkLevels || AKind == TSVirtualTreeKind::vtkQuantities;
  if (ANode) {
    FVirtualNodes[index] = ANode;
    FVirtualTrees[index] = ATree;
    if (!requestKind) return;
    // Must follow the two assignments above, since visibility is computed from the stored slots.
    UpdateEntitiesNodeVisibility();
    // With DoClear the object is either a level or a quantity, never both: entering one tree
    // removes it from the other.
    if (DoClear) {
      const TSVirtualTreeKind other = AKind == TSVirtualTreeKind::vtkLevels ? TSVirtualTreeKind::vtkQuantities
                                                                          : TSVirtualTreeKind::vtkLevels;
      if (VirtualNode(other)) SetVirtualNode(other, nullptr, nullptr, false);
    }
    return;
  }
  // Only levels and quantities nodes are deleted from their tree; for other kinds the slot is
  // merely emptied.
  if (requestKind && FVirtualNodes[index]) {
    // The children shown below a levels node are the entities node's children (attributes).
    if (TSVirtualNode* entities = VirtualNode(TSVirtualTreeKind::vtkEntities)) {
      const TSVirtualTree* entitiesTree = VirtualTree(TSVirtualTreeKind::vtkEntities);
      // Children are cleared before their parent's node is deleted, so none keeps a pointer to a
      // tree node beneath it.
      for (int i = 0; i < entities->ChildCount(); ++i)
        if (TSQueryNode* child = GetQueryNode(entitiesTree, entities->Child(i)); child && child->VirtualNode(AKind))
          child->SetVirtualNode(AKind, nullptr, nullptr, false);
    }
    FVirtualTrees[index]->Model().DeleteNode(FVirtualNodes[index]);
  }
  FVirtualNodes[index] = nullptr;
  FVirtualTrees[index] = nullptr;
  // Runs after the slots are emptied, so an entities node hidden because of this one can show
  // again.
  if (requestKind) UpdateEntitiesNodeVisibility();
}

// Returns true only when the edited modes differ from the option's and were written to it.
bool TSQueryNode::UpdateLevelOption() {
  if (!FLevelOption || !FLevelModes || FLevelOption->LevelModes.IsEqual(FLevelModes.get())) return false;
  FLevelOption->LevelModes.Assign(FLevelModes.get());
  return true;
}

void* GetNodeObject(const TSVirtualTree* ATree, const TSVirtualNode* ANode) {
  // The root is the tree's own node and stands for no object.
  if (!ATree || !ANode || ANode == ATree->RootNode()) return nullptr;
  return ANode->Data.value<void*>();
}

TSQueryNode* GetQueryNode(const TSVirtualTree* ATree, const TSVirtualNode* ANode) {
  // The cast is unchecked: use this only on trees whose nodes carry query nodes.
  return static_cast<TSQueryNode*>(GetNodeObject(ATree, ANode));
}

TSQueryNode* FindQueryNodeByObject(const TSList& AList, const TSRepositoryObject* AObject) {
  for (TSObject* item : AList)
    if (auto* node = static_cast<TSQueryNode*>(item); node->LocalizedObject == AObject) return node;
  return nullptr;
}

TSQueryNode* FindQueryNodeByFilter(const TSList& AList, const TSFilter* AFilter) {
  // The value's kind decides which of a node's filters is compared, so a filter without a value
  // cannot be found.
  if (!AFilter || !AFilter->GetValue()) return nullptr;
  const TSValueKind kind = AFilter->GetValue()->Kind();
  for (TSObject* item : AList)
    if (auto* node = static_cast<TSQueryNode*>(item); node->Filter(kind) == AFilter) return node;
  return nullptr;
}

TSValueKind VirtualTreeKindToValueKind(TSVirtualTreeKind AKind) {
  return AKind == TSVirtualTreeKind::vtkQuantities ? TSValueKind::vkQuantity : TSValueKind::vkItem;
}

void UpdateExpandedVirtualTreeKinds(quint16& AKinds, TSVirtualTree& ATree, const TSVirtualNode* ANode, bool AAdjust) {
  const int bit = Ord(ATree.Kind);
  // Each tree kind owns the bit of its ordinal: ordinal 3 gives mask 8, so expanding turns 0 into
  // 8 and collapsing turns it back. Ordinals above 15 do not fit the 16 bits and are not recorded.
  if (bit <= 15) {
    if (ATree.IsExpanded(ANode))
      AKinds = quint16(AKinds | (1u << bit));
    else
      AKinds = quint16(AKinds & ~(1u << bit));
  }
  if (AAdjust) ATree.AdjustColumnsWidth();
}
