// The sheet frame's layout editing: columns, sections and slices dragged onto one another
// in the grid, band objects shown and hidden, and the screen text extents that automatic
// widths and best fit start from.
#include <algorithm>
#include <set>

#include "designer/sheetframe.h"
#include "designer/sheetframedrops.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "gui/dragobject.h"
#include "gui/grid.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/sheetscreenextents.h"
#include "query/slice.h"
#include "repository/measure.h"

namespace {

// A null cell and a cell without Data both give null, so callers test one pointer. The cast is
// unchecked: Data of a grid cell passed here must hold a TSSheetObject.
TSSheetObject* LayoutCellObject(const TSGridCell* ACell) {
  return ACell && ACell->Data ? static_cast<TSSheetObject*>(ACell->Data) : nullptr;
}

// Null stands both for a cell without a band and for a band without a parent, so two such cells
// compare as having the same parent in the drag check.
TSGridBand* LayoutParentGridBand(const TSGridCell* ACell) {
  const TSGridBand* band = ACell ? ACell->GridBand() : nullptr;
  return band ? band->ParentBand() : nullptr;
}

// Copies the option into the 64-bit form the drop arithmetic works on. AMoving marks the dragged
// column and its label, which the arithmetic skips when it spreads the other options apart.
TSColumnDropOption LayoutColumnDropOption(const TSColumnOption& AOption, bool AMoving) {
  TSColumnDropOption o;
  o.GridLeft = AOption.GridLeft;
  o.LeftPosition = AOption.LeftPosition;
  o.TopPosition = AOption.TopPosition;
  o.GridWidth = AOption.GridWidth;
  o.ColumnGridWidth = AOption.ColumnGridWidth;
  o.ScreenTextExtent = AOption.ScreenTextExtent;
  o.Visible = AOption.IsColumnVisible();
  o.Moving = AMoving;
  o.Label = AOption.IsLabel;
  return o;
}

// A null option gives -1 just like an absent one, and the drop arithmetic reads that as "no label
// option".
int LayoutIndexOf(const std::vector<TSColumnOption*>& AOptions, const TSColumnOption* AOption) {
  const auto at = std::find(AOptions.begin(), AOptions.end(), AOption);
  return AOption && at != AOptions.end() ? int(at - AOptions.begin()) : -1;
}

// The column options of every slice of the section, each once.
std::vector<TSColumnOption*> LayoutSectionColumnOptions(const TSSection& ASection) {
  // Columns can share an option, so the set filters repeats while the vector keeps the order of
  // first appearance. The caller relies on that fixed order to match ranks to options by index.
  std::vector<TSColumnOption*> options;
  std::set<TSColumnOption*> seen;
  for (const auto& slice : ASection.Slices)
    for (const auto& column : slice->Columns)
      if (column->ColumnOption && seen.insert(column->ColumnOption).second) options.push_back(column->ColumnOption);
  return options;
}

}  // namespace

// ---- drops

void TSSheetFrame::grGridCellDragOver(TSGrid* Sender, TSDragObjectEx* Source, TSGridCell* ATargetGridCell,
                                      TSDropPosition& ADropPosition, bool& Accept) {
  Q_UNUSED(Sender);
  Q_UNUSED(ADropPosition);
  // Refusal is the starting state, so each early return and each kind not handled below leaves the
  // drop refused.
  Accept = false;
  auto* drag = dynamic_cast<TSGridDragObject*>(Source);
  TSSheetObject* source = drag ? LayoutCellObject(drag->SourceGridCell) : nullptr;
  TSSheetObject* target = LayoutCellObject(ATargetGridCell);
  // Equal kinds are also what makes the casts of the target below valid, since only the source's
  // kind is switched on.
  if (!source || !target || source->SheetObjectKind() != target->SheetObjectKind()) return;
  switch (source->SheetObjectKind()) {
    case TSSheetObjectKind::sokColumn:
      // Display columns are compared rather than the columns themselves, so a label dragged onto
      // its own column is refused.
      Accept = drag->SourceGridCell->GridSector == ATargetGridCell->GridSector &&
               static_cast<TSColumn*>(source)->GetDisplayColumn() != static_cast<TSColumn*>(target)->GetDisplayColumn();
      break;
    case TSSheetObjectKind::sokSection:
      Accept = LayoutParentGridBand(drag->SourceGridCell) == LayoutParentGridBand(ATargetGridCell);
      break;
    case TSSheetObjectKind::sokSlice:
      // Counter slices neither move nor serve as a target; DropSlice repeats this test before it
      // changes anything.
      Accept = LayoutParentGridBand(drag->SourceGridCell) == LayoutParentGridBand(ATargetGridCell) &&
               static_cast<TSSlice*>(source)->Kind != TSSliceKind::slkCounter &&
               static_cast<TSSlice*>(target)->Kind != TSSliceKind::slkCounter;
      break;
    default:
      break;
  }
}

void TSSheetFrame::grGridCellDragDrop(TSGridCell* ASourceGridCell, TSGridCell* ATargetGridCell,
                                      TSDropPosition ADropPosition) {
  TSSheetObject* source = LayoutCellObject(ASourceGridCell);
  TSSheetObject* target = LayoutCellObject(ATargetGridCell);
  if (!Sheet || !source || !target || source->SheetObjectKind() != target->SheetObjectKind()) return;
  // Only the four sides place anything; a drop anywhere else changes nothing.
  if (!TSDropPositions{TSDropPosition::dpAbove, TSDropPosition::dpBelow, TSDropPosition::dpOnLeft,
                       TSDropPosition::dpOnRight}
           .Contains(ADropPosition))
    return;
  // Each Drop method returns false before it has written any option, so a refused drop skips the
  // position update and the redraw below.
  bool moved = false;
  switch (source->SheetObjectKind()) {
    case TSSheetObjectKind::sokColumn:
      moved = DropColumn(*static_cast<TSColumn*>(source), *static_cast<TSColumn*>(target), ADropPosition);
      break;
    case TSSheetObjectKind::sokSection:
      moved = DropSection(*static_cast<TSSection*>(source), *static_cast<TSSection*>(target), ADropPosition);
      break;
    case TSSheetObjectKind::sokSlice:
      moved = DropSlice(*static_cast<TSSlice*>(source), *static_cast<TSSlice*>(target), ADropPosition);
      break;
    default:
      break;
  }
  if (!moved) return;
  Sheet->UpdateSheetObjectsPositions();
  FrameChanged();
  UpdateView();
}

// Copies the sector's options into a TSColumnDrop, lets DropColumnPositions do the arithmetic and
// writes the results back by index. Dragging a label moves its display column too, because both
// ends are first resolved to their display columns.
bool TSSheetFrame::DropColumn(TSColumn& ASource, TSColumn& ATarget, TSDropPosition ADropPosition) {
  TSDisplayColumn* sourceDisplay = ASource.GetDisplayColumn();
  TSDisplayColumn* targetDisplay = ATarget.GetDisplayColumn();
  TSSector* sector = ATarget.GetSector();
  // The drop handler checks again what the drag accepted: one sector, two display columns.
  if (!sourceDisplay || !targetDisplay || sourceDisplay == targetDisplay || !sector || ASource.GetSector() != sector)
    return false;
  TSColumnOption* s = sourceDisplay->ColumnOption;
  TSColumnOption* sl = sourceDisplay->GetLabelColumn() ? sourceDisplay->GetLabelColumn()->ColumnOption : nullptr;
  TSColumnOption* t = targetDisplay->ColumnOption;
  TSColumnOption* tl = targetDisplay->GetLabelColumn() ? targetDisplay->GetLabelColumn()->ColumnOption : nullptr;
  // The sector's list may lack one of the four options involved. Those are appended, since the
  // arithmetic addresses source and target by index and a display option with index -1 would be
  // out of range.
  std::vector<TSColumnOption*> options = sector->GetColumnOptions();
  for (TSColumnOption* own : {s, sl, t, tl})
    if (own && LayoutIndexOf(options, own) < 0) options.push_back(own);
  if (!s || !t) return false;
  TSColumnDrop drop;
  for (TSColumnOption* option : options) drop.Options.push_back(LayoutColumnDropOption(*option, option == s || option == sl));
  drop.Source = LayoutIndexOf(options, s);
  drop.SourceLabel = LayoutIndexOf(options, sl);
  drop.Target = LayoutIndexOf(options, t);
  drop.TargetLabel = LayoutIndexOf(options, tl);
  // With this flag a drop above or below gives the source its own text extent as width; otherwise
  // it takes over the width of a visible target.
  drop.TargetRightAligned = t->OptionFlags.Contains(TSOptionFlag::ofRightAligned) &&
                            dynamic_cast<TSQuantityColumn*>(targetDisplay) == nullptr;
  DropColumnPositions(drop, ADropPosition);
  // options and drop.Options run in parallel, so the index pairs them. Example without labels:
  // columns A, B, C at left positions 0, 1, 2, A dropped right of C. A gets 3 * 2 + 5 = 11, B and
  // C spread to 6 and 9, and ranking stores B 0, C 1, A 2.
  for (std::size_t i = 0; i < options.size(); ++i) {
    const TSColumnDropOption& o = drop.Options[i];
    options[i]->GridLeft = qint32(o.GridLeft);
    options[i]->LeftPosition = qint32(o.LeftPosition);
    options[i]->TopPosition = qint32(o.TopPosition);
    options[i]->GridWidth = qint32(o.GridWidth);
  }
  // The sector computes its bounds from the options, so this has to follow the write-back.
  sector->UpdateColumnsSheetBounds();
  if (dynamic_cast<TSBandSector*>(sector)) UpdateDataBandSlicesGridWidths();
  return true;
}

// Sheet is used without a null test here; the drop handler has already made it. Two sections
// sharing one option are refused, as there is nothing to place between them.
bool TSSheetFrame::DropSection(TSSection& ASource, TSSection& ATarget, TSDropPosition ADropPosition) {
  TSSectionOption* s = ASource.SectionOption;
  TSSectionOption* t = ATarget.SectionOption;
  if (!s || !t || s == t || ASource.GetBand() != ATarget.GetBand() || !Sheet->SheetCustomization) return false;
  // The whole customization's options take part, not just those of the two sections' band, so one
  // ranking covers the complete list.
  TSList& list = Sheet->SheetCustomization->SectionOptions;
  std::vector<qint64> lefts;
  int source = -1, target = -1;
  for (int i = 0; i < list.Count(); ++i) {
    auto* option = static_cast<TSSectionOption*>(list[i]);
    if (option == s) source = i;
    if (option == t) target = i;
    lefts.push_back(option->LeftPosition);
  }
  if (source < 0 || target < 0) return false;
  // Placed after the last refusal, so a drop that fails leaves the sheet format alone. A section
  // with a negative SeasonId does not touch the flag.
  if (ASource.SeasonId >= 0)
    Sheet->AcquireSheetFormat(true).Options.Exclude(TSSheetFormatOption::sfoAutoSectionPosition);
  DropSectionPositions(lefts, source, target, ADropPosition);
  // Example: positions 0, 1, 2 with the third section dropped left of the first. The source gets 2
  // * (0 + 1) - 1 = 1, the others 2 and 4, so the stored values become 1, 2, 0.
  for (int i = 0; i < list.Count(); ++i) static_cast<TSSectionOption*>(list[i])->LeftPosition = qint32(lefts[std::size_t(i)]);
  return true;
}

// Works in two stages: the slices get new positions and side modes from DropSlicePositions, then
// the column rows of the whole section are ranked again, with the moved columns lowered if they
// joined another group.
bool TSSheetFrame::DropSlice(TSSlice& ASource, TSSlice& ATarget, TSDropPosition ADropPosition) {
  TSSection* section = ASource.Section;
  if (&ASource == &ATarget || section != ATarget.Section || !ASource.SliceOption || !ATarget.SliceOption ||
      ASource.Kind == TSSliceKind::slkCounter || ATarget.Kind == TSSliceKind::slkCounter)
    return false;
  std::vector<TSSliceDropSlice> slices;
  int source = -1, target = -1;
  for (const auto& slice : section->Slices) {
    TSSliceDropSlice entry;
    // A slice without an option enters as not placed. It still needs an entry, because the indexes
    // must match those of section->Slices.
    entry.LeftPosition = slice->SliceOption ? slice->SliceOption->LeftPosition : -1;
    entry.SideMode = slice->SliceOption && slice->SliceOption->SideMode;
    const auto group = std::find_if(section->SliceGroups.begin(), section->SliceGroups.end(),
                                    [&](const auto& AGroup) { return AGroup.get() == slice->SliceGroup; });
    // Real groups use their index from 0 up. A slice whose group is not found gets a negative
    // number from its own index, the first slice -1 and the third -3, so no two of them are taken
    // for one group.
    entry.Group = group != section->SliceGroups.end() ? int(group - section->SliceGroups.begin())
                                                     : -1 - int(slices.size());  // a group of its own
    entry.Visible = slice->GetVisible();
    if (slice.get() == &ASource) source = int(slices.size());
    if (slice.get() == &ATarget) target = int(slices.size());
    slices.push_back(entry);
  }
  if (source < 0 || target < 0) return false;
  const TSSliceDropResult result = DropSlicePositions(slices, source, target, ADropPosition);
  std::vector<TSSlice*> ordered;
  for (const auto& slice : section->Slices) ordered.push_back(slice.get());
  for (std::size_t i = 0; i < ordered.size(); ++i)
    if (TSSliceOption* option = ordered[i]->SliceOption) {
      // Example: slices 0, 1, 2 in separate groups, slice 2 dropped above slice 0. The positions
      // become 1, 2, 0; slice 2 leads the joined group with SideMode false and slice 0 gets
      // SideMode true.
      option->LeftPosition = result.LeftPositions[i];
      option->SideMode = result.SideModes[i];
    }
  // Columns stacked into another group go under its columns; the rows are ranked again
  // over the whole section, which keeps every sector's order.
  std::vector<TSColumnOption*> columns = LayoutSectionColumnOptions(*section);
  std::set<TSColumnOption*> lowered;
  if (result.IntoOtherGroup)
    for (int i : result.Moved)
      for (const auto& column : ordered[std::size_t(i)]->Columns)
        if (column->ColumnOption) lowered.insert(column->ColumnOption);
  std::vector<qint64> tops;
  // The large offset puts the moved columns below the rest without disturbing their own order.
  // Rows 0, 1 of the target and 0, 1 of the moved slice become 0, 1, 1000000, 1000001 and rank to
  // 0, 1, 2, 3. Columns on one row keep sharing it, as equal values share a rank.
  for (TSColumnOption* option : columns) tops.push_back(option->TopPosition + (lowered.count(option) ? 1000000 : 0));
  const std::vector<qint32> ranked = RankDropPositions(tops);
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i]->TopPosition = ranked[i];
  // Comes last, once the options hold the new positions and side modes.
  Sheet->CreateSliceGroups();
  return true;
}

// ---- visibility

void TSSheetFrame::ToggleBandObjectVisibility(TSBandObject* ABandObject) {
  if (!Sheet || !ABandObject) return;
  TSBandObject* object = ABandObject;
  // A section of the total band stands for its section of the data band.
  auto* section = dynamic_cast<TSSection*>(object);
  if (section && section->GetBand() == Sheet->TotalBand && Sheet->DataBand)
    if (TSSection* data = FindSection(Sheet->DataBand->Sections, section->Kind, section->SeasonId, section->IntervalKind,
                                      section->IntervalId))
      object = data;
  // An object that has no option yet is switched to visible, as there is no stored state to
  // invert. If the data band has no matching section, the total band's section itself is toggled.
  const TSBandObjectOption* existing = object->GetBandObjectOption();
  if (SetBandObjectOptionVisible(object, existing ? !existing->GetVisible() : true)) UpdateBandObjectVisibility(object);
}

bool TSSheetFrame::SetBandObjectOptionVisible(TSBandObject* ABandObject, bool AVisible) {
  if (!Sheet || !ABandObject) return false;
  // Has to be read before AcquireBandObjectOption, which may create the option: forceLabel depends
  // on there having been none.
  const TSBandObjectOption* existing = ABandObject->GetBandObjectOption();
  auto* display = dynamic_cast<TSDisplayColumn*>(ABandObject);
  const bool forceLabel = AVisible && Sheet->Kind() == TSSheetKind::shkResponse && display && !existing &&
                          display->GetSector() && display->GetSector()->ForceLabelColumnVisibility();
  TSBandObjectOption* option = ABandObject->AcquireBandObjectOption(true, true);
  if (!option) return false;
  option->SetVisible(AVisible);
  // Only a label option still flagged ofNew is shown along with its column; one without that flag
  // keeps its own visibility.
  if (forceLabel)
    if (TSLabelColumn* label = display->GetLabelColumn())
      if (TSBandObjectOption* labelOption = label->GetBandObjectOption();
          labelOption && labelOption->OptionFlags.Contains(TSOptionFlag::ofNew))
        labelOption->SetVisible(true);
  return true;
}

// Flips the flag on an existing option only. Unlike the visibility toggle it creates no option and
// refreshes nothing, so that is left to the caller.
void TSSheetFrame::ToggleBandObjectHeaderVisibility(TSBandObject* ABandObject) {
  if (TSBandObjectOption* option = ABandObject ? ABandObject->GetBandObjectOption() : nullptr)
    option->OptionFlags.Set(TSOptionFlag::ofHeaderVisible, !option->OptionFlags.Contains(TSOptionFlag::ofHeaderVisible));
}

void TSSheetFrame::UpdateBandObjectVisibility(TSBandObject* ABandObject) {
  // The list starts with the object itself; twins from the other band are appended once each, so
  // that none is refreshed twice.
  std::vector<TSBandObject*> objects{ABandObject};
  // A column's option may be shared with its twin in the other band of a pivot sheet: the
  // twin shows or hides with it.
  if (auto* column = dynamic_cast<TSDisplayColumn*>(ABandObject); column && column->ColumnOption && column->Slice)
    for (TSColumn* other : column->ColumnOption->Columns)
      if (other->Slice && other->Slice->GetBand() != column->Slice->GetBand() &&
          std::find(objects.begin(), objects.end(), other) == objects.end())
        objects.push_back(other);
  UpdateBandObjectsVisibility(objects);
}

// Expects the options to carry their new visibility already, and a list without null entries.
// Visible columns are updated first, then the level buffers, and only then is the sheet read and
// laid out.
void TSSheetFrame::UpdateBandObjectsVisibility(const std::vector<TSBandObject*>& ABandObjectList) {
  if (ABandObjectList.empty() || !Sheet) return;
  for (TSBandObject* object : ABandObjectList) object->UpdateVisibleColumns();
  if (Sheet->UpdateLevelBuffers() && Sheet->RootRowLevel && Sheet->RootRowLevel->RightLevel) {
    SetBottomLevelId(Sheet->RootRowLevel->RightLevel->Id);
    SynchronizeGridLevels(true);
  }
  Sheet->BeginRead(TSReadMode::rmAllLevels, nullptr);
  // The destructor ends the read on every way out, exceptions included. It runs when the function
  // returns, so the extents, the VisibleChanged calls and the position update all happen while the
  // read is open.
  struct EndRead {
    TSSheet* Sheet;
    ~EndRead() { Sheet->EndRead(); }
  } endRead{Sheet};
  // Automatic widths start from these extents, so they are refreshed before the objects react to
  // the change and take their places.
  UpdateScreenTextExtents();
  for (auto it = ABandObjectList.rbegin(); it != ABandObjectList.rend(); ++it) (*it)->VisibleChanged();
  // A column shown takes its place and width among its sector's columns, and its slice and
  // section theirs, now and not at the next rebuild of the sheet.
  Sheet->UpdateSheetObjectsPositions();
}

// ---- screen text extents

void TSSheetFrame::UpdateScreenTextExtents() {
  if (!Sheet) return;
  // Without a sheet style the extents stay as they were. The sum passed along is the space an
  // image takes in a grid cell, with its padding and margin.
  if (const TSSheetStyle* style = FirstSheetStyle())
    UpdateSheetScreenTextExtents(*Sheet, *style, grGrid->ImageSize() + grGrid->ImagePadding + grGrid->ImageMargin);
}
