// The filters of the request frame's query nodes: attaching, deleting, copying, pasting and
// switching them on and off, per node or for the whole scenery or query.
#include "designer/requestframe.h"

#include "foundation/messages.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "query/response.h"
#include "foundation/datatable.h"
#include "repository/dataaccessui.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/value.h"
#include "shell/filtercopylist.h"

namespace {

// Keeps three places in step: the filter pointer each query node holds per value kind, the filter
// lists of the sceneries and the request, and the filter copy list. Menu actions pass through
// FilterTargets to get node and kind pairs, then work pair by pair. A filter leaves in a fixed
// order: the hint stops, the nodes let go of the pointer, and only then does the request delete
// it. A change that affects results ends with FrameChanged, which checks the request again and may
// refresh the view. Filters are matched by the identity of their value, not by their contents.
TSFilter* FindFilterOnValue(const TSList& AFilters, const TSValue* AValue) {
  for (TSObject* item : AFilters)
    if (auto* filter = static_cast<TSFilter*>(item); AValue && filter->GetValue() == AValue) return filter;
  return nullptr;
}

}  // namespace

// Returns a list of its own, so callers may delete or replace filters while they walk it. For the
// current nodes, the kind comes from the current tree and folders drop out. Otherwise a node
// appears once for each kind it has a value of, whether or not it carries a filter, so callers
// must expect a null filter.
QList<QPair<TSQueryNode*, TSValueKind>> TSRequestFrame::FilterTargets(bool AOnCurrentQueryNodes) const {
  QList<QPair<TSQueryNode*, TSValueKind>> result;
  if (AOnCurrentQueryNodes) {
    if (!CurrentVirtualTree) return result;
    const TSValueKind kind = VirtualTreeKindToValueKind(CurrentVirtualTree->Kind);
    for (TSObject* item : CurrentQueryNodes)
      if (auto* node = static_cast<TSQueryNode*>(item); !node->IsFolder()) result.append({node, kind});
    return result;
  }
  for (TSObject* item : FQueryNodes) {
    auto* node = static_cast<TSQueryNode*>(item);
    for (const TSValueKind kind : EnumValues<TSValueKind>())
      if (node->GetCurrentValue(kind)) result.append({node, kind});
  }
  return result;
}

// Only sets a state on the response; without a response there is nothing to mark.
void TSRequestFrame::MarkShelvesStale() {
  if (Request && Request->GetResponse()) Request->GetResponse()->ResponseStates.Include(TSResponseState::rsClearShelves);
}

// Points the nodes at the filters of the current scenery. A value with no filter there gets
// nullptr, so no node keeps a pointer into the scenery shown before. Rectangles and painting are
// left to the caller.
void TSRequestFrame::BindSceneryFilters() {
  const TSScenery* scenery = GetCurrentScenery();
  for (TSObject* item : FQueryNodes) {
    auto* node = static_cast<TSQueryNode*>(item);
    for (const TSValueKind kind : EnumValues<TSValueKind>())
      node->SetFilter(kind, scenery ? FindFilterOnValue(scenery->Filters, node->GetCurrentValue(kind)) : nullptr);
  }
}

// Compares AOld by address and never reads through it, because AddFilter calls this after the
// request has already freed the old filter. A null AOld must return at once: it would match each
// node without a filter and give them all the new one.
void TSRequestFrame::RebindFilter(const TSFilter* AOld, TSFilter* ANew, TSValueKind AValueKind) {
  if (!AOld || AOld == ANew) return;
  for (TSObject* item : FQueryNodes)
    if (auto* node = static_cast<TSQueryNode*>(item); node->Filter(AValueKind) == AOld) {
      node->SetFilter(AValueKind, ANew);
      UpdateFilterRect(node, AValueKind, true);
    }
}

// Takes over AFilter, which callers release from their unique_ptr. FrameChanged is not called
// here, so the caller has to do it once the whole change is made.
void TSRequestFrame::AddFilter(TSScenery* AScenery, TSFilter* AFilter, TSQueryNode* AQueryNode, bool ASetFullyVisible) {
  if (!Request || !AFilter || !AFilter->GetValue() || !AQueryNode) return;
  const TSValueKind kind = AFilter->GetValue()->Kind();
  // The request keeps one filter per value and frees the one it replaces; an entity placed
  // in several folders has a node in each, and every one of them shows the new filter.
  const TSFilter* replaced = FindFilterOnValue(AScenery ? AScenery->Filters : Request->Filters, AFilter->GetValue());
  // Comes before Request->AddFilter, which frees the replaced filter while the hint timer may
  // still point at it.
  if (replaced && CurrentFilterHint() == replaced) StopFilterHint();
  Request->AddFilter(AScenery, AFilter);
  RebindFilter(replaced, AFilter, kind);
  // RebindFilter reaches only nodes that held a replaced filter; with a value filtered for the
  // first time, this line is what attaches the filter.
  AQueryNode->SetFilter(kind, AFilter);
  UpdateFilter(AFilter, AQueryNode, kind);
  if (ASetFullyVisible)
    for (const TSVirtualTreeKind treeKind : {TSVirtualTreeKind::vtkLevels, TSVirtualTreeKind::vtkEntities,
                                             TSVirtualTreeKind::vtkQuantities})
      if (AQueryNode->VirtualNode(treeKind) == AQueryNode->GetVirtualNode(kind) && AQueryNode->VirtualTree(treeKind)) {
        // Scrolls the first tree, in the order levels, entities, quantities, whose row is the one
        // the node uses for this kind.
        TSVirtualTree* tree = AQueryNode->VirtualTree(treeKind);
        tree->scrollTo(tree->Model().IndexOf(AQueryNode->VirtualNode(treeKind)));
        break;
      }
}

void TSRequestFrame::UpdateFilter(TSFilter* AFilter, TSQueryNode* AQueryNode, TSValueKind AValueKind) {
  if (!AFilter) return;
  // The text is renewed first because the rectangle below is measured from the filter's
  // description.
  UpdateFilterDescription(*AFilter);
  if (AQueryNode) UpdateFilterRect(AQueryNode, AValueKind, true);
}

// A node without a filter of this kind returns before anything changes, so callers can pass any
// target. The pointers of all nodes are cleared before the request deletes the filter, since
// painting and mouse handling read them.
void TSRequestFrame::DeleteFilter(TSScenery* AScenery, TSQueryNode* AQueryNode, TSValueKind AValueKind) {
  TSFilter* filter = AQueryNode ? AQueryNode->Filter(AValueKind) : nullptr;
  if (!filter || !Request) return;
  AQueryNode->SetFilter(AValueKind, nullptr);
  // The hint must not outlive the filter it waits to describe, nor another node of the
  // same entity keep it.
  if (CurrentFilterHint() == filter) StopFilterHint();
  RebindFilter(filter, nullptr, AValueKind);
  Request->DeleteFilter(AScenery, filter);
  UpdateFilterRect(AQueryNode, AValueKind, true);
  MarkShelvesStale();
  FrameChanged();
}

// The narrowest scope wins: current nodes, then the current scenery, then the whole query. The two
// wider ones ask first and stop on any answer but Yes.
void TSRequestFrame::DeleteFilters(bool AOnCurrentQueryNodes, bool AOnCurrentScenery) {
  if (!Request) return;
  if (AOnCurrentQueryNodes) {
    for (const auto& [node, kind] : FilterTargets(true)) DeleteFilter(GetCurrentScenery(), node, kind);
    return;
  }
  if (AOnCurrentScenery) {
    if (ShowEventMessage(7211, {}, false) != TSMsgAnswer::Yes) return;
    for (const auto& [node, kind] : FilterTargets(false)) DeleteFilter(GetCurrentScenery(), node, kind);
    return;
  }
  if (ShowEventMessage(7212, {}, false) != TSMsgAnswer::Yes) return;
  StopFilterHint();
  // Nodes drop their pointers before the lists below are cleared, so no rectangle update reads a
  // filter that is gone.
  for (TSObject* item : FQueryNodes)
    for (const TSValueKind kind : EnumValues<TSValueKind>()) {
      static_cast<TSQueryNode*>(item)->SetFilter(kind, nullptr);
      UpdateFilterRect(static_cast<TSQueryNode*>(item), kind, true);
    }
  for (TSScenery* scenery : {Request->PrimaryScenery(), Request->SecondaryScenery()})
    if (scenery) scenery->Filters.Clear();
  Request->Filters.Clear();
  for (TSVirtualTree* tree : {vtvEntities, vtvLevels, vtvQuantities}) tree->viewport()->update();
  MarkShelvesStale();
  FrameChanged();
}

// Stores an independent copy, so later edits or deletion of the node's filter leave the copied one
// as it was.
void TSRequestFrame::CopyFilter(TSQueryNode* AQueryNode, TSValueKind AValueKind) {
  const TSFilter* filter = AQueryNode ? AQueryNode->Filter(AValueKind) : nullptr;
  if (!filter) return;
  // The copy keeps the items as they are: they reach SQL only through the dialect's escaping.
  auto copy = std::make_unique<TSFilter>(Request->GetKernel()->GetDatamart());
  copy->Assign(filter);
  FilterCopyList().Add(copy.release());
}

void TSRequestFrame::CopyFilters(bool AOnCurrentQueryNodes) {
  // Each copy starts from an empty list, so copying nodes without filters leaves nothing to paste.
  FilterCopyList().Clear();
  for (const auto& [node, kind] : FilterTargets(AOnCurrentQueryNodes)) CopyFilter(node, kind);
}

void TSRequestFrame::PasteFilter(TSQueryNode* AQueryNode, TSValue* AValue) {
  if (!AQueryNode || !AValue || !Request) return;
  const TSFilter* copied = FindFilterOnValue(FilterCopyList(), AValue);
  // Returning before DeleteFilter matters: a node whose value has no copied filter keeps the
  // filter it has.
  if (!copied) return;
  DeleteFilter(GetCurrentScenery(), AQueryNode, AValue->Kind());
  // Pasting attaches a second copy, so the copy list stays intact and can be pasted again.
  auto filter = std::make_unique<TSFilter>(Request->GetKernel()->GetDatamart());
  filter->Assign(copied);
  AddFilter(GetCurrentScenery(), filter.release(), AQueryNode, false);
  FrameChanged();
}

void TSRequestFrame::PasteFilters(bool AOnCurrentQueryNodes) {
  BeginUpdateTrees();
  // The destructor ends the tree update on every way out of the loop.
  struct Done {
    TSRequestFrame* Frame;
    ~Done() { Frame->EndUpdateTrees(); }
  } done{this};
  for (const auto& [node, kind] : FilterTargets(AOnCurrentQueryNodes)) {
    TSValue* value = AOnCurrentQueryNodes ? node->GetValue(CurrentVirtualTree) : node->GetCurrentValue(kind);
    PasteFilter(node, value);
  }
}

void TSRequestFrame::ActivateFilters(bool AActivate, bool AOnCurrentQueryNodes, bool AOnCurrentScenery) {
  for (const auto& [node, kind] : FilterTargets(AOnCurrentQueryNodes)) {
    TSFilter* filter = node->Filter(kind);
    // A filter already in the wanted state is skipped, so the request is not checked again for
    // nothing.
    if (!filter || filter->Active == AActivate) continue;
    filter->Active = AActivate;
    UpdateFilter(filter, node, kind);
    MarkShelvesStale();
    FrameChanged();
  }
  // Reaches the filters in the request's own list, including those no node points to.
  if (!AOnCurrentQueryNodes && !AOnCurrentScenery && Request)
    for (TSObject* item : Request->Filters) static_cast<TSFilter*>(item)->Active = AActivate;
}

// Gathers the filters of the chosen scope and leaves summing up their states to GetFilterStates.
// The current nodes take precedence over the current scenery when both are asked for.
TSFilterStates TSRequestFrame::GetHasFilters(bool AOnCurrentQueryNodes, bool AOnCurrentScenery) const {
  if (!Request) return {};
  TSList filters(false);
  if (AOnCurrentQueryNodes) {
    for (const auto& [node, kind] : FilterTargets(true))
      if (TSFilter* filter = node->Filter(kind)) filters.Add(filter);
  } else if (AOnCurrentScenery) {
    if (const TSScenery* scenery = GetCurrentScenery()) filters.Assign(&scenery->Filters);
  } else {
    filters.Assign(&Request->Filters);
  }
  return GetFilterStates(filters);
}

bool TSRequestFrame::CanCopyFilters(bool AOnCurrentQueryNodes) const {
  // Asks for the current scenery, so without current nodes the answer depends on that scenery's
  // list and not on the request's.
  return !GetHasFilters(AOnCurrentQueryNodes, true).IsEmpty();
}

TSFilterStates TSRequestFrame::CanDeleteFilters(bool AOnCurrentQueryNodes, bool AOnCurrentScenery) const {
  // Protection gives an empty set, the same answer as having no filters to delete.
  if (!Request || Request->IsProtected(TSProtectionKind::prkRequestFilters)) return {};
  return GetHasFilters(AOnCurrentQueryNodes, AOnCurrentScenery);
}

// One target whose value has a copied filter is enough; PasteFilters passes over the others.
bool TSRequestFrame::CanPasteFilters(bool AOnCurrentQueryNodes) const {
  if (!Request || Request->IsProtected(TSProtectionKind::prkRequestFilters)) return false;
  for (const auto& [node, kind] : FilterTargets(AOnCurrentQueryNodes)) {
    const TSValue* value = AOnCurrentQueryNodes ? node->GetValue(CurrentVirtualTree) : node->GetCurrentValue(kind);
    if (FindFilterOnValue(FilterCopyList(), value)) return true;
  }
  return false;
}

void TSRequestFrame::ApplyDroppedFilter(TSFilter* AFilter, TSQueryNode* AQueryNode, bool ASetFullyVisible) {
  std::unique_ptr<TSFilter> filter(AFilter);  // freed unless attached
  // An empty or valueless filter is refused before the existing one is touched, so such a drop
  // changes nothing.
  if (!filter || !AQueryNode || !Request || !filter->GetValue() || filter->GetItemCount() == 0) return;
  TSScenery* scenery = GetCurrentScenery();
  const TSValueKind kind = filter->GetValue()->Kind();
  if (TSFilter* existing = AQueryNode->Filter(kind)) {
    // With Ctrl, two lists of the same kind of comparison become one.
    const TSFilterOperator op = filter->FilterOperator;
    const bool mergeable = op == TSFilterOperator::foEqual || op == TSFilterOperator::foNotEqual ||
                           op == TSFilterOperator::foLike;
    TSDataAccessUI* ui = DataAccessUI();
    if (mergeable && ui && ui->IsCtrlKeyPressed() && existing->FilterOperator == op &&
        existing->ExcludeItems == filter->ExcludeItems && filter->ValueTable && existing->ValueTable &&
        filter->ValueTable->DataTable && existing->ValueTable->DataTable) {
      // The merge goes into the dropped filter because the existing one is deleted below. Dropping
      // A, B on a filter with B, C gives A, B, B, C, and A, B, C once duplicates are removed.
      // Nulls are allowed if either filter allowed them.
      filter->ValueTable->DataTable->ImportDataTable(*existing->ValueTable->DataTable);
      filter->ValueTable->DataTable->RemoveDuplicates();
      filter->AllowNulls = filter->AllowNulls || existing->AllowNulls;
    }
    // The same order as in DeleteFilter, but without its FrameChanged: the request is checked
    // once, at the end, with the new filter in place.
    AQueryNode->SetFilter(kind, nullptr);
    if (CurrentFilterHint() == existing) StopFilterHint();
    RebindFilter(existing, nullptr, kind);
    Request->DeleteFilter(scenery, existing);
    MarkShelvesStale();
  }
  AddFilter(scenery, filter.release(), AQueryNode, ASetFullyVisible);
  FrameChanged();
}
