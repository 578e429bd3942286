// The drag objects of the request trees: TSRequestDragObject (a drag that belongs to a
// request), TSQueryNodesDragObject (moves query nodes between the entities, levels and
// quantities trees and keeps the request consistent: carried parents, child levels, the
// order by the entity hierarchy, quantities with their parent levels) and TSMoveDragObject
// (reorders the selected nodes inside one tree).
#pragma once

#include <functional>

#include "designer/querynode.h"
#include "gui/dragobject.h"
#include "gui/movedragobject.h"

class TSRequest;

class TSRequestDragObject : public TSDragObjectEx {
 public:
  using TSDragObjectEx::TSDragObjectEx;
  int GetDragCursor(bool AAccepted, QObject* ATarget, int AX, int AY) override;

  TSRequest* Request = nullptr;  // not owned
};

class TSQueryNodesDragObject : public TSRequestDragObject {
 public:
  // AControl is the source tree.
  explicit TSQueryNodesDragObject(TSVirtualTree* AControl);
  ~TSQueryNodesDragObject() override;

  // Fired with the drag object after every Drop.
  std::function<void(TSQueryNodesDragObject* ASender)> OnDrop;
  TSVirtualTree* DestVirtualTree = nullptr;
  TSVirtualTreeKind DestVirtualTreeKind = TSVirtualTreeKind::vtkGeneric;
  // Not owning: the nodes the user drags (a caller may fill it before Link).
  TSList DragQueryNodes{false};
  // Not owning: the nodes that would move at the current position, in drop order.
  TSList DropQueryNodes{false};
  bool IsDestAttribute = false;
  bool IsDragMode = false;
  bool IsSourceAttribute = false;
  bool IsVisible = false;
  const TSList* QueryNodes = nullptr;  // not owned
  TSSet<TSRepositoryObjectKind> RepositoryObjectKinds;
  // Not owning: every visible non-folder node of the source tree, in tree order.
  TSList SourceQueryNodes{false};
  TSVirtualTree* SourceVirtualTree = nullptr;
  TSVirtualTreeKind SourceVirtualTreeKind = TSVirtualTreeKind::vtkGeneric;
  // Entities, levels, quantities; the control panel gives only its levels tree.
  TSQueryVirtualTrees VirtualTrees{};

  // The live drag object of the request trees, nil when none.
  static TSQueryNodesDragObject* CurrentQueryNodesDragObject();

  void Link(TSRequest* ARequest, const TSList* AQueryNodes, TSVirtualTree* AEntitiesVirtualTree,
            TSVirtualTree* ALevelsVirtualTree, TSVirtualTree* AQuantitiesVirtualTree, bool AIsDragMode,
            bool AIsVisible);
  // The drag is over the tree (nil: it left the trees); computes the drop set and the
  // feedback and answers whether a drop here is accepted. A nil target node means the
  // tree's current drop target.
  bool SetDestVirtualTree(TSVirtualTree* ADestVirtualTree, TSVirtualNode* ADropTargetNode, TSDropMode ADropMode);
  // Performs the move the last accepted SetDestVirtualTree computed. AIsRecursive marks the
  // follow-up moves Drop makes itself; ACheckExtendedMode keeps ordinary levels above the
  // extended-mode ones.
  void Drop(TSVirtualNode* ADropTargetNode, TSDropMode ADropMode, bool AIsRecursive, bool ACheckExtendedMode);
  // Whether the destination's levels, with the drop set inserted before ALowerNode (nil: at
  // the end), keep the hierarchy; AIsChanged tells whether that order differs from today's.
  bool CheckLevels(TSVirtualTree* ADestVirtualTree, TSVirtualNode* ALowerNode, bool& AIsChanged) const;
  void ClearStates();
  void SetDrawBackgroundTarget(bool AValue);
  void ShowDraggedNodes();
  int VisibleDropQueryNodes() const;

  void EndDrag(QObject* ATarget, int AX, int AY, bool AAccepted) override;
  int GetDragCursor(bool AAccepted, QObject* ATarget, int AX, int AY) override;

 private:
  TSVirtualTree* Tree(TSVirtualTreeKind AKind) const;
  TSQueryNode* DropNode(int AIndex) const { return static_cast<TSQueryNode*>(DropQueryNodes[AIndex]); }
  bool IsFreeMode() const;
  bool BuildDropSet(bool AAddParents, bool AAddChildLevels, bool ACarryHierarchy, bool ASort,
                    TSVirtualNode* ANodeAbove, TSVirtualNode* ANodeBelow);
  void CarryHierarchy(TSVirtualNode* ANodeAbove, TSVirtualNode* ANodeBelow);
  void SortByHierarchy();
  void UpdateFeedback();
  TSVirtualNode* NewBoundNode(TSQueryNode* AQueryNode, TSVirtualNode* AReference, TSNodeAttachMode AMode);
  void InsertAtTarget(TSVirtualNode* ATarget, bool AInsertBefore);
  void MoveWithinTree(TSVirtualNode* ATarget, bool AInsertBefore);
  void AppendWithHierarchy(bool ACheckExtendedMode);
  void MoveBackToEntities();
  void FollowUp(TSVirtualTreeKind ASourceKind, TSVirtualTreeKind ADestKind, const TSList& ANodes,
                bool ACheckExtendedMode);
  void KeepQuantitiesWithLevels(bool AAddParents, bool ACheckExtendedMode);
  void RepaintTrees(TSVirtualTree* APreviousDest) const;

  bool FIsDragged = false;
  bool FAccepted = false;
  TSVirtualNode* FNodeBelow = nullptr;
};

