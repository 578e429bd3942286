// The mouse drags of the request frame: query nodes moved between its trees, and what it
// accepts from other documents (the filters of query nodes dragged from another request
// on the same datamart, and the time selections of another request's period slider).
#include "designer/requestframe.h"

#include "designer/querynode.h"
#include "gui/periodslide.h"
#include "query/hook.h"
#include "query/kernel.h"
#include "query/request.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {

// The value a node dragged from another request shows in its source tree, when this
// kernel includes its entity and the node carries a filter on it; else nullptr.
TSValue* ForeignFilteredValue(const TSQueryNodesDragObject& ADragObject, const TSQueryNode& ANode,
                              const TSRequest& ARequest) {
  TSValue* value = ANode.GetValue(ADragObject.SourceVirtualTree);
  if (!value || !value->GetEntity() || !ANode.Filter(value->Kind())) return nullptr;
  const bool extended = ARequest.Options.Contains(TSRequestOption::roExtendedMode);
  return ARequest.GetKernel()->Includes(value->GetEntity(), extended) ? value : nullptr;
}

const TSDatamart* RequestDatamart(const TSRequest* ARequest) {
  return ARequest && ARequest->GetKernel() ? ARequest->GetKernel()->GetDatamart() : nullptr;
}

}  // namespace

bool TSRequestFrame::StartTreeDrag(TSVirtualTree* ATree) {
  if (!Request || FTreeDragObject) return false;
  // A tree showing a cursor of its own (the hand over a filter description) keeps the mouse.
  if (ATree->viewport()->cursor().shape() != Qt::ArrowCursor) return false;
  TSVirtualNode* pressed = ATree->LastHitNode();
  if (!pressed || !ATree->IsSelected(pressed)) {
    const QList<TSVirtualNode*> selected = ATree->SelectedNodes();
    pressed = selected.isEmpty() ? nullptr : selected.first();
  }
  TSQueryNode* node = GetQueryNode(ATree, pressed);
  if (!node) return false;
  if (ATree->Kind == TSVirtualTreeKind::vtkEntities && !ATree->IsVisible(pressed)) return false;
  // A filtered node may always go: its filter can be dropped on other documents.
  const bool filtered = !node->IsFolder() && node->Filter(VirtualTreeKindToValueKind(ATree->Kind));
  if (!filtered && !CanToggle(ATree, node, true, false)) return false;
  FTreeDragObject = std::make_unique<TSQueryNodesDragObject>(ATree);
  FTreeDragObject->Link(Request, &FQueryNodes, vtvEntities, vtvLevels, vtvQuantities, true, true);
  TSDragObjectEx::SetCurrent(FTreeDragObject.get());
  return true;
}

TSQueryNodesDragObject* TSRequestFrame::OwnTreeDragObject() const {
  auto* nodes = dynamic_cast<TSQueryNodesDragObject*>(TSDragObjectEx::Current());
  return nodes && nodes->Request == Request ? nodes : nullptr;
}

bool TSRequestFrame::TreeDragOver(TSVirtualTree* ATree, TSDropMode ADropMode) {
  TSQueryNodesDragObject* nodes = OwnTreeDragObject();
  const bool marks = ATree->Kind != TSVirtualTreeKind::vtkEntities;
  if (!nodes) {
    ATree->Flags.Include(TSVirtualTreeFlag::vtfHideDropMark);
    ATree->Flags.Exclude(TSVirtualTreeFlag::vtfDrawDropTargetSelection);
    return ProcessDragOver(TSDragObjectEx::Current());
  }
  const bool levels = !Request->IsProtected(TSProtectionKind::prkRequestLevelEntities);
  const bool quantities = !Request->IsProtected(TSProtectionKind::prkRequestQuantityEntities);
  bool accepted = false;
  switch (ATree->Kind) {
    case TSVirtualTreeKind::vtkLevels: accepted = levels; break;
    case TSVirtualTreeKind::vtkQuantities: accepted = quantities; break;
    case TSVirtualTreeKind::vtkEntities:
      accepted = (nodes->SourceVirtualTreeKind == TSVirtualTreeKind::vtkLevels && levels) ||
                 (nodes->SourceVirtualTreeKind == TSVirtualTreeKind::vtkQuantities && quantities);
      break;
    default: break;
  }
  if (!accepted) return false;
  if (marks) {
    ATree->Flags.Exclude(TSVirtualTreeFlag::vtfHideDropMark);
    ATree->Flags.Include(TSVirtualTreeFlag::vtfDrawDropTargetSelection);
  }
  return nodes->SetDestVirtualTree(ATree, nullptr, ADropMode);
}

void TSRequestFrame::TreeDragDrop(TSVirtualTree* ATree, TSDropMode ADropMode) {
  Q_UNUSED(ATree);
  if (TSQueryNodesDragObject* nodes = OwnTreeDragObject())
    ProcessTreeDrop(*nodes, ADropMode);
  else
    ProcessDragDrop(TSDragObjectEx::Current());
}

void TSRequestFrame::EndTreeDrag() {
  for (TSVirtualTree* tree : {vtvLevels, vtvQuantities}) {
    tree->Flags.Include(TSVirtualTreeFlag::vtfHideDropMark);
    tree->Flags.Exclude(TSVirtualTreeFlag::vtfDrawDropTargetSelection);
  }
  FTreeDragObject.reset();
}

bool TSRequestFrame::ProcessDragOver(TSDragObjectEx* ASource) const {
  const auto* dragObject = dynamic_cast<const TSRequestDragObject*>(ASource);
  if (!Request || !Request->GetKernel() || !dragObject || !dragObject->Request || dragObject->Request == Request)
    return false;
  if (const auto* nodes = dynamic_cast<const TSQueryNodesDragObject*>(dragObject)) {
    if (Request->IsProtected(TSProtectionKind::prkRequestFilters) ||
        RequestDatamart(nodes->Request) != RequestDatamart(Request))
      return false;
    for (TSObject* item : nodes->DragQueryNodes)
      if (ForeignFilteredValue(*nodes, *static_cast<TSQueryNode*>(item), *Request)) return true;
    return false;
  }
  // The period slider or panel of another request.
  return Request->GetKernel()->IsHistorical() && !Request->IsProtected(TSProtectionKind::prkRequestTime);
}

void TSRequestFrame::ProcessDragDrop(TSDragObjectEx* ASource) {
  if (!ProcessDragOver(ASource)) return;
  auto* dragObject = static_cast<TSRequestDragObject*>(ASource);
  if (auto* nodes = dynamic_cast<TSQueryNodesDragObject*>(dragObject))
    DropForeignQueryNodes(*nodes);
  else
    CopyTimeSelections(*dragObject->Request);
}

void TSRequestFrame::DropForeignQueryNodes(TSQueryNodesDragObject& ADragObject) {
  BeginUpdateTrees();
  struct TSTreesUnlock {
    TSRequestFrame* Frame;
    ~TSTreesUnlock() { Frame->EndUpdateTrees(); }
  } unlock{this};
  for (TSObject* item : ADragObject.DragQueryNodes) {
    const auto& other = *static_cast<TSQueryNode*>(item);
    TSValue* value = ForeignFilteredValue(ADragObject, other, *Request);
    const TSFilter* otherFilter = value ? other.Filter(value->Kind()) : nullptr;
    if (!otherFilter || otherFilter->GetItemCount() == 0) continue;
    TSQueryNode* node = FindQueryNodeByObject(FQueryNodes, value->GetEntity());
    if (!node) continue;
    // A count of a dimension filters the quantities: the dimension joins them first.
    if (value->Kind() == TSValueKind::vkQuantity && !dynamic_cast<const TSMeasure*>(value->GetEntity()) &&
        !node->VirtualNode(TSVirtualTreeKind::vtkQuantities)) {
      TSQueryNodesDragObject move(vtvEntities);
      move.DragQueryNodes.Add(node);
      DropQueryNodesOnTree(move, vtvQuantities);
      UpdateRequestEntities();
      UpdateTreeViews();
    }
    auto filter = std::make_unique<TSFilter>(Request->GetKernel()->GetDatamart());
    filter->Assign(otherFilter);
    ApplyDroppedFilter(filter.release(), node, true);
  }
}

void TSRequestFrame::CopyTimeSelections(const TSRequest& AOther) {
  const bool both = Request->PeriodMode == TSPeriodMode::pmCustom;
  for (const TSSceneryKind kind : {TSSceneryKind::scPrimary, TSSceneryKind::scSecondary}) {
    if (kind == TSSceneryKind::scSecondary && !both) break;
    const TSScenery* source = AOther.Scenery(kind);
    TSScenery* target = Request->Scenery(kind);
    if (!source || !target) continue;
    const TSTimeSet& set = *source->TimeSet;
    // Manual first: a manual hook keeps the selection that is set now.
    if (TSHook* hook = Request->Hook(Ord(kind))) hook->Kind = TSHookKind::hkManual;
    SetTimeSetSelection(target->TimeSet.get(), set.Flags.Contains(TSTimeSetFlag::tsfSelected),
                        set.SelectionBeginDateTime(), set.SelectionEndDateTime(), Request->GetKernel()->HasTimePart);
  }
  UpdateSceneryRadioButtons();
  Request->ApplyHooks(true);
  UpdatePeriodSlideImage();
  UpdatePeriodSlideScale();
  UpdatePeriodSlideSelections();
  psTime->ShowSelected();
  UpdatePeriodSlideReadOnly();
  FrameChanged();
}
