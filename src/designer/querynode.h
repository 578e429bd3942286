// TSQueryNode, one repository object of a request's trees (entities, levels, quantities)
// with its bindings to the tree nodes that show it, its filters and its states; and the
// small node-data helpers the request trees and their neighbours share.
#pragma once

#include <QRect>

#include <array>
#include <memory>

#include "foundation/list.h"
#include "foundation/types.h"
#include "gui/virtualtree.h"

class TSEntity;
class TSFilter;
class TSKernel;
class TSLevelModes;
class TSLevelOption;
class TSLocalizedObject;
class TSRepositoryObject;
class TSValue;

TS_ENUM(TSQueryNodeOption, qnoCanShowFilterItems, qnoHasShelf)
using TSQueryNodeOptions = TSSet<TSQueryNodeOption>;
TS_ENUM(TSQueryNodeState, qnsExtendedMode, qnsHasVisibleChildren, qnsHidden, qnsIsTarget)
using TSQueryNodeStates = TSSet<TSQueryNodeState>;

// The three request trees, indexed by their kind.
inline constexpr int QueryTreeKindCount = 3;
using TSQueryVirtualNodes = std::array<TSVirtualNode*, QueryTreeKindCount>;
using TSQueryVirtualTrees = std::array<TSVirtualTree*, QueryTreeKindCount>;

// Whether the kind is one of the three request trees (entities, levels, quantities).
inline bool IsQueryTreeKind(TSVirtualTreeKind AKind) { return Ord(AKind) < QueryTreeKindCount; }

// The value that stands for the entity in a request tree: a dimension or period gives its
// count of distinct members in the quantities tree and its item value elsewhere; dimension
// attributes and measures give their value; nil for anything else.
TSValue* GetEntityValue(TSRepositoryObject* AObject, TSVirtualTreeKind AKind);

class TSQueryNode : public TSObject {
 public:
  TSQueryNode();
  ~TSQueryNode() override;

  // Per tree kind: where the filter description is drawn, relative to the node's top.
  std::array<QRect, QueryTreeKindCount> FilterRects{};
  // Not owned (the request or a scenery owns them): the filters on the item values and on
  // the quantity values of the object.
  std::array<TSFilter*, EnumCount<TSValueKind>()> Filters{};
  // The position among the drop nodes before they are ordered: the last tie-break.
  int Index = 0;
  // Per tree kind: the node is being dragged out of that tree and is painted ghosted.
  std::array<bool, QueryTreeKindCount> IsDragged{};
  TSKernel* Kernel = nullptr;                    // not owned
  TSLocalizedObject* LocalizedObject = nullptr;  // not owned
  TSQueryNodeOptions Options;
  TSQueryNodeStates States;
  bool Visible = true;

  bool IsFolder() const;
  TSRepositoryObjectKind RepositoryObjectKind() const;
  TSEntity* Entity() const;
  TSLevelModes* LevelModes() const { return FLevelModes.get(); }
  TSLevelOption* LevelOption() const { return FLevelOption; }
  // Keeps the option and takes a working copy of its level modes.
  void SetLevelOption(TSLevelOption* ALevelOption);
  const TSQueryVirtualNodes& VirtualNodes() const { return FVirtualNodes; }
  const TSQueryVirtualTrees& VirtualTrees() const { return FVirtualTrees; }
  TSVirtualNode* VirtualNode(TSVirtualTreeKind AKind) const { return FVirtualNodes[std::size_t(Ord(AKind))]; }
  TSVirtualTree* VirtualTree(TSVirtualTreeKind AKind) const { return FVirtualTrees[std::size_t(Ord(AKind))]; }
  TSFilter* Filter(TSValueKind AKind) const { return Filters[std::size_t(Ord(AKind))]; }
  void SetFilter(TSValueKind AKind, TSFilter* AFilter) { Filters[std::size_t(Ord(AKind))] = AFilter; }

  // The value of the object for a value kind; nil for a folder.
  TSValue* GetCurrentValue(TSValueKind AValueKind) const;
  // The value the node shows in the tree; nil for a folder.
  TSValue* GetValue(const TSVirtualTree* AVirtualTree) const;
  // The node of the item value (the levels node when there is one, else the entities node)
  // or of the quantity value.
  TSVirtualNode* GetVirtualNode(TSValueKind AValueKind) const;
  bool HasOption(TSQueryNodeOption AOption) const { return Options.Contains(AOption); }
  void SetOption(TSQueryNodeOption AOption, bool AValue);
  // Binds (or with nil unbinds) the tree node of a kind. Unbinding a levels or quantities
  // node first unbinds the child nodes shown below it and deletes the tree node. With
  // DoClear a levels binding drops the quantities one and the other way round.
  void SetVirtualNode(TSVirtualTreeKind AKind, TSVirtualNode* ANode, TSVirtualTree* ATree, bool DoClear);
  // Writes the working level modes back into the option; true when they differed.
  bool UpdateLevelOption();

 private:
  void UpdateEntitiesNodeVisibility();

  TSQueryVirtualNodes FVirtualNodes{};
  TSQueryVirtualTrees FVirtualTrees{};
  std::unique_ptr<TSLevelModes> FLevelModes;
  TSLevelOption* FLevelOption = nullptr;
};

// Node-data helpers: the object a node of a tree holds; nil for a nil node or no data.
TSQueryNode* GetQueryNode(const TSVirtualTree* ATree, const TSVirtualNode* ANode);
void* GetNodeObject(const TSVirtualTree* ATree, const TSVirtualNode* ANode);
TSQueryNode* FindQueryNodeByObject(const TSList& AList, const TSRepositoryObject* AObject);
// The query node whose filter of the filter's value kind is the filter.
TSQueryNode* FindQueryNodeByFilter(const TSList& AList, const TSFilter* AFilter);
// vkItem for the entities and levels trees, vkQuantity for the quantities tree.
TSValueKind VirtualTreeKindToValueKind(TSVirtualTreeKind AKind);
// Includes the tree's kind in the set when the node is expanded, else excludes it; kinds
// above 15 are ignored. With AAdjust the tree's columns are fitted afterwards.
void UpdateExpandedVirtualTreeKinds(quint16& AKinds, TSVirtualTree& ATree, const TSVirtualNode* ANode, bool AAdjust);
