// Pivoting a response sheet by dragging level captions in its grid. The frame moves no
// level itself: the drag runs through the control panel's levels tree, whose drag object
// says which targets are acceptable; on the drop the frame writes the break modes of the
// level nodes, lets the panel drop them and has it apply the levels, which rebuilds the
// sheet. Other cell drags are the sheet frame's own layout moves; drags from the request
// trees go to the request frame.
#include <algorithm>
#include <vector>

#include "designer/controlpanel.h"
#include "designer/querynode.h"
#include "designer/querynodesdragobject.h"
#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/customformfile.h"
#include "formats/leveloption.h"
#include "foundation/messages.h"
#include "gui/dragobject.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "query/band.h"
#include "query/level.h"
#include "query/responsesheet.h"

namespace {

// Asked before a section or slice move drops the control panel's unconfirmed edits.
constexpr int PanelEditsLostQuestion = 9975;

// The level drop modes of the panel's levels tree: before the target node, or below it.
constexpr TSDropMode LevelDropBefore = TSDropMode::dmAbove;
constexpr TSDropMode LevelDropBelow = TSDropMode::dmBelow;

TSDropMode LevelDropMode(TSDropPosition APosition) {
  return APosition == TSDropPosition::dpAbove || APosition == TSDropPosition::dpOnLeft ? LevelDropBefore
                                                                                         : LevelDropBelow;
}

// The panel linked to AFrame, nullptr when it is linked to another frame or not made.
TfrmControlPanel* LinkedControlPanel(const TSResponseSheetFrame* AFrame) {
  TfrmControlPanel* panel = ControlPanelIfMade();
  return panel && panel->ResponseSheetFrame() == AFrame ? panel : nullptr;
}

// A level's modes as the panel edits them (its query node's working copy).
TSLevelModes* PanelLevelModes(TfrmControlPanel& APanel, const TSLevel* ALevel) {
  TSVirtualNode* node = ALevel ? APanel.FindLevelsVirtualNode(ALevel->LevelEntity()) : nullptr;
  TSQueryNode* queryNode = node ? APanel.QueryNodeOf(node) : nullptr;
  return queryNode ? queryNode->LevelModes() : nullptr;
}

}  // namespace

// ---- what a cell shows ---------------------------------------------------------------------

TSLevel* TSResponseSheetFrame::GridCellLevel(const TSGridCell* AGridCell) const {
  const TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !AGridCell || !AGridCell->Data) return nullptr;
  if (!dynamic_cast<const TSCaptionGridCell*>(AGridCell) && !AGridCell->IsBackground()) return nullptr;
  // The cell's data is a level only when it is one of the sheet's: compared, never cast.
  for (const auto& level : sheet->Levels)
    if (level.get() == AGridCell->Data) return level.get();
  return nullptr;
}

TSSheetFilterCell TSResponseSheetFrame::GridCellFilterCell(const TSGridCell* AGridCell) const {
  TSSheetFilterCell cell;
  if (!AGridCell) return cell;
  if (TSLevel* level = GridCellLevel(AGridCell)) {
    cell.Level = level;
    return cell;
  }
  cell.SheetObject = static_cast<TSSheetObject*>(AGridCell->Data);
  cell.IsItem = IsItemGridCell(AGridCell);
  if (AGridCell->GridSector) cell.PivotIndex = AGridCell->GridSector->PivotIndex;
  if (const TSGridRow* row = AGridCell->GridRow()) cell.FocusedRow = row->Position;
  return cell;
}

TSResponseFrame* TSResponseSheetFrame::OwnerResponseFrame() const {
  if (auto* frame = dynamic_cast<TSResponseFrame*>(ViewFrame)) return frame;
  for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget())
    if (auto* frame = qobject_cast<TSResponseFrame*>(parent)) return frame;
  return nullptr;
}

// ---- the grid's cell drags -----------------------------------------------------------------

void TSResponseSheetFrame::grGridCellCanDrag(TSGridCell* AGridCell, bool& CanDrag) {
  const TSResponseSheet* sheet = ResponseSheet();
  CanDrag = false;
  if (!sheet || !AGridCell) return;
  if (GridCellLevel(AGridCell)) {
    CanDrag = !sheet->IsProtected(TSProtectionKind::prkResponseSheetLevels);
    return;
  }
  const bool editing = ViewFrame && ViewFrame->EditMode();
  if (editing && !sheet->IsProtected(TSProtectionKind::prkResponseSheetFormat)) {
    CanDrag = true;
    return;
  }
  // A cell that makes a filter is dragged to the request frame.
  CanDrag = AGridCell->Data && sheet->CanCreateFilter(GridCellFilterCell(AGridCell));
}

void TSResponseSheetFrame::grGridCellStartDrag(TSGridDragObject* AGridDragObject) {
  TSLevel* level = AGridDragObject ? GridCellLevel(AGridDragObject->SourceGridCell) : nullptr;
  if (!level) return;
  TfrmControlPanel& panel = ControlPanel();
  if (panel.ResponseSheetFrame() != this) panel.LinkResponseSheetFrame(this, false);
  panel.CancelEdit();
  panel.DragLevel(level);
}

void TSResponseSheetFrame::grGridCellEndDrag(TSGridDragObject* AGridDragObject) {
  if (!AGridDragObject || !GridCellLevel(AGridDragObject->SourceGridCell)) return;
  if (TfrmControlPanel* panel = LinkedControlPanel(this)) panel->EndDragLevel();
}

void TSResponseSheetFrame::grGridCellDragAbort(TSGridCell* AGridCell) {
  CheckResponseSheetProtection(GridCellLevel(AGridCell) ? TSProtectionKind::prkResponseSheetLevels
                                                        : TSProtectionKind::prkResponseSheetFormat,
                               true);
}

void TSResponseSheetFrame::grGridCellDragOver(TSGrid* Sender, TSDragObjectEx* Source, TSGridCell* ATargetGridCell,
                                              TSDropPosition& ADropPosition, bool& Accept) {
  const TSResponseSheet* sheet = ResponseSheet();
  auto* drag = dynamic_cast<TSGridDragObject*>(Source);
  Accept = false;
  if (!sheet || !drag || !drag->SourceGridCell || !ATargetGridCell) return;
  TSLevel* source = GridCellLevel(drag->SourceGridCell);
  if (!source) {
    // A column, section or slice never lands on a level.
    if (GridCellLevel(ATargetGridCell)) return;
    if (ViewFrame && ViewFrame->EditMode() && !sheet->IsProtected(TSProtectionKind::prkResponseSheetFormat)) {
      Accept = true;
      TSSheetFrame::grGridCellDragOver(Sender, Source, ATargetGridCell, ADropPosition, Accept);
    }
    return;
  }
  TfrmControlPanel* panel = LinkedControlPanel(this);
  if (!panel || sheet->IsProtected(TSProtectionKind::prkResponseSheetLevels)) return;
  if (TSLevel* target = GridCellLevel(ATargetGridCell)) {
    if (ATargetGridCell->IsBackground()) {
      ADropPosition = TSDropPosition::dpOnLeft;
      Accept = panel->DragOnLevel(target, LevelDropBelow);
      return;
    }
    // Over a caption only the four sides place a level.
    if (ADropPosition == TSDropPosition::dpNoWhere || ADropPosition == TSDropPosition::dpOnRect) return;
    Accept = panel->DragOnLevel(target, LevelDropMode(ADropPosition));
    return;
  }
  const auto* object = static_cast<const TSSheetObject*>(ATargetGridCell->Data);
  if (!object || object->SheetObjectKind() != TSSheetObjectKind::sokBand) return;
  ADropPosition = object == sheet->ItemBand ? TSDropPosition::dpOnRight : TSDropPosition::dpOnLeft;
  TSLevel* root = sheet->RootLevel();
  Accept = source == root || panel->DragOnLevel(root, LevelDropBefore);
}

void TSResponseSheetFrame::grGridCellDragDrop(TSGridCell* ASourceGridCell, TSGridCell* ATargetGridCell,
                                              TSDropPosition ADropPosition) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !ASourceGridCell || !ATargetGridCell) return;
  TSLevel* source = GridCellLevel(ASourceGridCell);
  if (!source) {
    if (GridCellLevel(ATargetGridCell)) return;
    const auto* object = static_cast<const TSSheetObject*>(ASourceGridCell->Data);
    const bool layout = object && (object->SheetObjectKind() == TSSheetObjectKind::sokSection ||
                                   object->SheetObjectKind() == TSSheetObjectKind::sokSlice);
    TfrmControlPanel* panel = layout ? LinkedControlPanel(this) : nullptr;
    const bool unconfirmed = panel && panel->FormChanged();
    // The panel's unconfirmed edits go with the move: the user says whether to go on.
    if (unconfirmed && NotifyEvent(PanelEditsLostQuestion) != TSMsgAnswer::Yes) return;
    TSSheetFrame::grGridCellDragDrop(ASourceGridCell, ATargetGridCell, ADropPosition);
    if (!panel) return;
    if (unconfirmed) {
      panel->ModifiedPages.Include(TSControlPanelPage::cppColumns);
      panel->CancelEdit();
    } else {
      panel->UpdateColumnsTreeView();
    }
    return;
  }
  TfrmControlPanel* panel = LinkedControlPanel(this);
  TSQueryNodesDragObject* drag = panel ? panel->QueryNodesDragObject() : nullptr;
  if (!drag) return;
  TSLevel* root = sheet->RootLevel();
  if (!root || !root->Layer) return;

  bool pivotMode = sheet->PivotMode;
  TSLevel* target = GridCellLevel(ATargetGridCell);
  bool side = false;
  if (target) {
    if (ATargetGridCell->IsBackground()) ADropPosition = TSDropPosition::dpOnRight;
    // The whole pivot layer dragged below itself leaves the columns: no pivot any more.
    if (sheet->PivotMode && sheet->PivotLevel && source->Id <= sheet->PivotLevel->Id && source->Layer &&
        int(source->Layer->Levels.size()) <= drag->VisibleDropQueryNodes() && target->Id > source->Id)
      pivotMode = false;
    side = ADropPosition == TSDropPosition::dpOnLeft || ADropPosition == TSDropPosition::dpOnRight;
  } else {
    // A band header: before the root level, beside it in pivot mode, else as a new
    // layer of columns.
    target = root;
    if (sheet->PivotMode) {
      side = true;
      ADropPosition = TSDropPosition::dpOnLeft;
    } else {
      ADropPosition = TSDropPosition::dpAbove;
      pivotMode = true;
    }
  }
  const TSDropMode dropMode = LevelDropMode(ADropPosition);

  // The layers as they will stand after the drop, from the root level's layer down.
  const int firstLayer = root->Layer->Id;
  std::vector<std::vector<TSLevel*>> layers(sheet->Layers.size());
  for (std::size_t id = std::size_t(firstLayer); id < sheet->Layers.size(); ++id) layers[id] = sheet->Layers[id]->Levels;
  std::vector<TSLevel*>* targetLayer =
      target->Layer && target->Layer->Id >= firstLayer ? &layers[std::size_t(target->Layer->Id)] : nullptr;
  std::vector<TSLevel*> moved;
  for (int i = 0; i < drag->DropQueryNodes.Count(); ++i)
    if (TSLevel* level = panel->GetLevel(static_cast<const TSQueryNode*>(drag->DropQueryNodes[i])))
      moved.push_back(level);
  if (drag->DropQueryNodes.Count() == 0) moved.push_back(source);

  for (std::size_t i = 0; i < moved.size(); ++i) {
    TSLevel* level = moved[i];
    if (level->Layer && level->Layer->Id >= firstLayer) std::erase(layers[std::size_t(level->Layer->Id)], level);
    if (side && targetLayer) {
      // The target's place is found again after each removal: a level taken from before
      // it in the same layer would otherwise shift every later one by one.
      const auto at = std::find(targetLayer->begin(), targetLayer->end(), target);
      const std::size_t index = std::size_t(at - targetLayer->begin());
      const std::size_t place = ADropPosition == TSDropPosition::dpOnRight ? index + 1 : index;
      targetLayer->insert(targetLayer->begin() + std::ptrdiff_t(std::min(place, targetLayer->size())), level);
      // Later levels follow the ones already placed.
      if (ADropPosition == TSDropPosition::dpOnRight) target = level;
    } else if (!side) {
      if (TSLevelModes* modes = PanelLevelModes(*panel, level)) modes->BreakMode = i == 0;
    }
  }
  target = GridCellLevel(ATargetGridCell) ? GridCellLevel(ATargetGridCell) : root;
  // The first level of each layer starts a break; the others stand beside the one before.
  for (std::size_t id = std::size_t(firstLayer); id < layers.size(); ++id)
    for (std::size_t j = 0; j < layers[id].size(); ++j)
      if (TSLevelModes* modes = PanelLevelModes(*panel, layers[id][j])) modes->BreakMode = j == 0;
  panel->DropLevel(target, dropMode);
  panel->EndDragLevel();
  panel->PivotMode = pivotMode;
  panel->ApplyLevels(true);
}

// ---- drags from the request trees ----------------------------------------------------------

void TSResponseSheetFrame::grGridDragOver(TSDragObjectEx* Source, bool& Accept) {
  const TSResponseSheet* sheet = ResponseSheet();
  Accept = false;
  if (!sheet || sheet->GetIsPackaged()) return;
  const TSResponseFrame* owner = OwnerResponseFrame();
  if (owner && owner->RequestFrame) Accept = owner->RequestFrame->ProcessDragOver(Source);
}

void TSResponseSheetFrame::grGridDragDrop(TSDragObjectEx* Source) {
  TSResponseFrame* owner = OwnerResponseFrame();
  if (owner && owner->RequestFrame) owner->RequestFrame->ProcessDragDrop(Source);
}
