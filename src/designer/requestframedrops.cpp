// The mouse drags of the request frame: query nodes moved between its trees, and what it
// accepts from other documents (the filters of query nodes dragged from another request
// on the same datamart, the filter a cell of another request's response sheet makes, and
// the time selections of another request's period slider).
#include "designer/requestframe.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "designer/querynode.h"
#include "designer/responsesheetframe.h"
#include "gui/dragobject.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/periodslide.h"
#include "query/hook.h"
#include "query/kernel.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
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

// A cell dragged from a response sheet's grid, as this request may take it: the sheet, the
// cell as the sheet makes filters from it, and the value of that filter. No value when the
// request refuses it.
struct TSDroppedSheetCell {
  TSResponseSheet* Sheet = nullptr;
  TSSheetFilterCell Cell;
  TSValue* Value = nullptr;
};

TSDroppedSheetCell DroppedSheetCellOf(const TSGridDragObject& ADragObject, const TSRequest& ARequest) {
  TSDroppedSheetCell result;
  const TSGridCell* cell = ADragObject.SourceGridCell;
  if (!cell || !cell->Grid() || ARequest.IsProtected(TSProtectionKind::prkRequestFilters)) return result;
  const TSResponseSheetFrame* frame = nullptr;
  for (QWidget* w = cell->Grid()->parentWidget(); w && !frame; w = w->parentWidget())
    frame = qobject_cast<const TSResponseSheetFrame*>(w);
  TSResponseSheet* sheet = frame ? frame->ResponseSheet() : nullptr;
  // Only another request's sheet: this one's cells are its own request's already.
  if (!sheet || !sheet->Response || sheet->Response->GetRequest() == &ARequest) return result;
  const TSSheetFilterCell filterCell = frame->GridCellFilterCell(cell);
  TSValue* value = sheet->CanCreateFilter(filterCell);
  const TSKernel* kernel = ARequest.GetKernel();
  if (!value || !value->GetEntity() || !kernel->CanCreateFilterOn(value->Kind(), value->GetEntity()) ||
      !kernel->Includes(value->GetEntity(), ARequest.Options.Contains(TSRequestOption::roExtendedMode)))
    return result;
  result.Sheet = sheet;
  result.Cell = filterCell;
  result.Value = value;
  return result;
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
  if (!Request || !Request->GetKernel()) return false;
  if (const auto* gridDragObject = dynamic_cast<const TSGridDragObject*>(ASource))
    return DroppedSheetCellOf(*gridDragObject, *Request).Value != nullptr;
  const auto* dragObject = dynamic_cast<const TSRequestDragObject*>(ASource);
  if (!dragObject || !dragObject->Request || dragObject->Request == Request) return false;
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
  if (const auto* gridDragObject = dynamic_cast<const TSGridDragObject*>(ASource)) {
    DropSheetCell(*gridDragObject);
    return;
  }
  auto* dragObject = static_cast<TSRequestDragObject*>(ASource);
  if (auto* nodes = dynamic_cast<TSQueryNodesDragObject*>(dragObject))
    DropForeignQueryNodes(*nodes);
  else
    CopyTimeSelections(*dragObject->Request);
}

bool TSRequestFrame::FrameDragOver() const { return ProcessDragOver(TSDragObjectEx::Current()); }

void TSRequestFrame::FrameDragDrop() { ProcessDragDrop(TSDragObjectEx::Current()); }

// Qt hands a drag over a control that takes no drops to the first ancestor that does: the
// frame, for its panels, labels, caption and slider; the trees have their own handlers.
void TSRequestFrame::dragEnterEvent(QDragEnterEvent* AEvent) {
  if (FrameDragOver())
    AEvent->acceptProposedAction();
  else
    AEvent->ignore();
}

void TSRequestFrame::dragMoveEvent(QDragMoveEvent* AEvent) {
  if (FrameDragOver())
    AEvent->acceptProposedAction();
  else
    AEvent->ignore();
}

void TSRequestFrame::dropEvent(QDropEvent* AEvent) {
  if (!FrameDragOver()) {
    AEvent->ignore();
    return;
  }
  FrameDragDrop();
  AEvent->acceptProposedAction();
}

std::function<void(TSRequestDragObject&)>& TSRequestFrame::PeriodSlideDragRunner() {
  static std::function<void(TSRequestDragObject&)> runner;
  return runner;
}

void TSRequestFrame::StartPeriodSlideDrag(QWidget* ASource) {
  if (!Request || !ASource || TSDragObjectEx::Current()) return;
  TSRequestDragObject dragObject(ASource);
  dragObject.Request = Request;
  TSDragObjectEx::SetCurrent(&dragObject);
  struct TSCurrentEnd {
    ~TSCurrentEnd() { TSDragObjectEx::SetCurrent(nullptr); }
  } end;
  if (PeriodSlideDragRunner()) {
    PeriodSlideDragRunner()(dragObject);
    return;
  }
  // QDrag::exec runs its own event loop until the drop; the targets find the drag object
  // through TSDragObjectEx::Current().
  QDrag drag(ASource);
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("application/x-ulmaro-request"), QByteArray());
  drag.setMimeData(mime);
  drag.exec(Qt::CopyAction);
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

void TSRequestFrame::DropSheetCell(const TSGridDragObject& ADragObject) {
  const TSDroppedSheetCell dropped = DroppedSheetCellOf(ADragObject, *Request);
  if (!dropped.Value) return;
  TSQueryNode* node = FindQueryNodeByObject(FQueryNodes, dropped.Value->GetEntity());
  if (!node) return;
  std::unique_ptr<TSFilter> filter = dropped.Sheet->CreateFilter(dropped.Cell);
  if (filter) ApplyDroppedFilter(filter.release(), node, true);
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
