// TSMoveDragObject, the drag object that reorders the selected nodes inside one tree.
#pragma once

#include "gui/dragobject.h"
#include "gui/virtualtree.h"

class TSMoveDragObject : public TSDragObjectEx {
 public:
  explicit TSMoveDragObject(TSVirtualTree* AControl) : TSDragObjectEx(AControl) {}
  // Moves the tree's selected nodes (in tree order) relative to its drop target node.
  void ProcessDrop(TSNodeAttachMode ANodeAttachMode);
};

// The attach mode a move-drop uses for the tree's drop mode (no target: add at the end).
TSNodeAttachMode DropModeToAttachMode(const TSVirtualTree& ATree, TSDropMode ADropMode);
