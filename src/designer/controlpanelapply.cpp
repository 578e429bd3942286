// The control panel's edits reaching the sheet: "Conferma" with its checks, the levels'
// arrangement, the visibility of columns, series and attributes, the sheet's rebuild, the
// direct level toggle, visibility changes made elsewhere and the level drag.
#include <QTreeView>

#include <set>

#include "charts/chart.h"
#include "charts/series.h"
#include "designer/controlpanel.h"
#include "designer/querynode.h"
#include "designer/querynodesdragobject.h"
#include "designer/responsesheetframe.h"
#include "designer/sheetframedrops.h"
#include "designer/sheetframeseams.h"
#include "formats/leveloption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "gui/barmanager.h"
#include "gui/frame.h"
#include "gui/guihelpers.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/entity.h"
#include "shell/eventsound.h"

namespace {

// Carries the pending ticks and arrangement of the panel's trees into the options of the sheet,
// then refreshes as little of the sheet as the edits allow. Confirming tests the modified pages in
// the order levels, columns, series, stops at the first failure, and then calls
// UpdateResponseSheet. ApplyLevels has to run before the levels page is written, because it
// settles the ticks and the break and side modes that ApplyLevelsPage reads. ModifiedPages chooses
// the branches, PivotMode holds the user's choice until it reaches the sheet, and
// FQueryNodesDragObject holds the level drag in progress.
constexpr int NoLevelMessage = 9831;
constexpr int NoColumnMessage = 9832;
constexpr int NoSeriesMessage = 9833;
constexpr int OneSeriesInPivotMessage = 9834;
constexpr int TwoUnitsMessage = 9835;
constexpr int NoRowLevelMessage = 9836;
constexpr int PivotSplitsDimensionMessage = 9837;
// A rebuild longer than this ends with the "SHEET" sound.
constexpr qint64 SheetSoundMilliseconds = 1000;
// Column rows of the levels shown apart, before they are ranked again.
constexpr qint64 LevelTopPositionStep = 1000000;

// The attribute's column option as the panel makes it: no level, the item section, no
// season, the request's interval, the value itself.
TSColumnOption* AcquireAttributeColumnOption(TSSheetCustomization& ACustomization, TSValue* AValue, bool AIsLabel) {
  // The lookup key has to stay in step with the fields set below. If the two differ, a second call
  // for the same value no longer finds the option made by the first and makes a duplicate.
  if (TSColumnOption* option =
          FindColumnOption(&ACustomization.ColumnOptions, AValue, nullptr, TSSectionKind::sckItem, 0,
                           TSIntervalKind::ikRequest, 0, TSDisplayType::dtValue, TSDisplayKind::dkNone, AIsLabel))
    return option;
  auto* option = new TSColumnOption(&ACustomization);
  option->ColumnKind = TSColumnKind::ckOptional;
  option->DisplayKind = TSDisplayKind::dkNone;
  option->DisplayType = TSDisplayType::dtValue;
  option->IntervalKind = TSIntervalKind::ikRequest;
  option->IsLabel = AIsLabel;
  option->LeftPosition = -1;
  option->SectionKind = TSSectionKind::sckItem;
  option->Value = AValue;
  return option;
}

}  // namespace

// ---- confirming ---------------------------------------------------------------------------------

void TfrmControlPanel::mniPostClick() {
  // Checks come first and the writing last, so a page that fails leaves the sheet as it was.
  // ApplyLevels shows its own message, while the other two checks only report a result and the
  // message is shown here.
  if (!ResponseSheet()) return;
  if (ModifiedPages.Contains(TSControlPanelPage::cppLevels) && !ApplyLevels(false)) return;
  if (ModifiedPages.Contains(TSControlPanelPage::cppColumns) && !ColumnsCheckPasses()) {
    ShowEventMessage(NoColumnMessage, {}, false);
    return;
  }
  if (ModifiedPages.Contains(TSControlPanelPage::cppSerieses))
    if (const int message = SeriesesCheckMessage()) {
      ShowEventMessage(message, {}, false);
      return;
    }
  // ApplyLevels was called with false above, so the sheet is updated once, here, for the modified
  // pages together.
  UpdateResponseSheet();
}

bool TfrmControlPanel::ColumnsCheckPasses() const { return ReachesCheckedLeaf(vtvColumns->RootNode()); }

// Returns 0 when the ticked series can be shown, otherwise the number of the message to show. The
// tests run from the most basic to the most specific: nothing ticked, too many for the pivot mode,
// too many units.
int TfrmControlPanel::SeriesesCheckMessage() const {
  int checked = 0;
  // Units are compared by address, so two unit objects with the same text count as two.
  std::set<const TSUnitOfMeasurement*> units;
  ForEachNode(vtvSerieses->RootNode(), [&](TSVirtualNode* ANode) {
    if (ANode->CheckType != TSCheckType::ctCheckBox || !IsCheckedNode(ANode)) return;
    ++checked;
    const auto* series = ANode->DataObject<TSSeries>();
    const TSValueOption* option = series && series->Slice ? series->Slice->ValueOption : nullptr;
    // Values without a unit stand on a value axis of their own, as the chart builds them:
    // they count as one unit, so that no ticked series is left out of the chart unsaid.
    units.insert(option ? option->GetUnitOfMeasurement() : nullptr);
  });
  if (checked == 0) return NoSeriesMessage;
  if (checked > 1 && mniPivotMode->Checked()) return OneSeriesInPivotMessage;
  const TSResponseSheet* sheet = ResponseSheet();
  // Without a chart the series are judged as for a chart with axes: the exemption from the unit
  // limit needs a chart that is known to be a pie.
  const TSChart* chart = sheet ? GetChart(*sheet) : nullptr;
  const bool pies = chart && chart->Kind() == TSChartKind::ckPies;
  // Two distinct units pass and the third fails. Series in units A, A and B give a size of 2 and
  // pass; units A, B and no unit give 3 and are refused, unless the chart is a pie.
  if (!pies && units.size() >= 3) return TwoUnitsMessage;
  return 0;
}

// ---- levels ---------------------------------------------------------------------------------------

bool TfrmControlPanel::ApplyLevels(bool AUpdateSheet) {
  // Works in four steps: makes the ticks agree with the parents, finds the groups of levels, tests
  // them, and on success stores the side modes. The ticks and the first break mode may have
  // changed even when the result is false. With AUpdateSheet the outcome goes to the sheet at
  // once, otherwise the caller does that.
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return false;
  // Null for a node without a query node and for one whose object is not a level, so callers have
  // to test the result.
  const auto levelEntity = [this](const TSVirtualNode* ANode) {
    const TSQueryNode* queryNode = QueryNodeOf(ANode);
    return queryNode ? dynamic_cast<TSLevelEntity*>(queryNode->LocalizedObject) : nullptr;
  };
  // A level needs its parents: one the sheet shows and the user hid hides it too; one the
  // sheet does not show comes with it.
  for (const auto& topNode : vtvLevels->RootNode()->Children) {
    TSVirtualNode* node = topNode.get();
    const TSLevelEntity* entity = levelEntity(node);
    if (!IsCheckedNode(node) || !entity || !entity->ParentEntities) continue;
    for (const TSLevelEntity* parent : *entity->ParentEntities) {
      // A parent without a node in the tree cannot be ticked and does not hold its child back.
      TSVirtualNode* parentNode = FindLevelsVirtualNode(parent);
      if (!parentNode || IsCheckedNode(parentNode)) continue;
      // Take a ticked city whose parent region is not ticked. If the sheet shows the region, the
      // user has just hidden it and the city is unticked too; if not, the city is the new one and
      // the region is ticked with it.
      if (LevelEntityShown(parent)) {
        vtvLevels->SetChecked(node, false);
        break;
      }
      vtvLevels->SetChecked(parentNode, true);
    }
  }
  // Collected after the loop above, since that loop ticks and unticks nodes.
  std::vector<TSVirtualNode*> shown = ShownLevelNodes();
  // Dereferences the query node without a test: it relies on ShownLevelNodes giving back nodes
  // that have one, with level modes.
  const auto modes = [this](const TSVirtualNode* ANode) { return QueryNodeOf(ANode)->LevelModes(); };
  // The number of levels before the second group starts. It keeps the value shown.size() when
  // there is no second group, which the pivot check below reads as "no row level".
  std::size_t firstGroupSize = shown.size();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The first shown level has to open a group, even when the level that carried the break is now
    // hidden. With breaks true, false, true, false the first group has 2 levels.
    if (i == 0) modes(shown[i])->BreakMode = true;
    if (i > 0 && modes(shown[i])->BreakMode && firstGroupSize == shown.size()) firstGroupSize = i;
  }
  int message = 0;
  QStringList args;
  if (shown.empty()) {
    message = NoLevelMessage;
  } else if (PivotMode) {
    // In pivot mode the first group supplies the pivot levels and the later groups the rows, so a
    // single group leaves no rows.
    if (firstGroupSize == shown.size()) {
      message = NoRowLevelMessage;
    } else {
      // A level may not stand on the rows while one of its parents is a pivot level. The first
      // such pair sets the message, which ends both loops.
      for (std::size_t p = 0; p < firstGroupSize && !message; ++p)
        for (std::size_t r = firstGroupSize; r < shown.size() && !message; ++r) {
          const TSLevelEntity* pivot = levelEntity(shown[p]);
          const TSLevelEntity* row = levelEntity(shown[r]);
          if (!pivot || !row || !row->HasAsParent(pivot)) continue;
          message = PivotSplitsDimensionMessage;
          // Both descriptions are passed twice, in the order pivot, row, pivot, row: the message
          // text takes four arguments.
          args = {pivot->GetDescription(), row->GetDescription(), pivot->GetDescription(), row->GetDescription()};
        }
    }
  }
  if (!message) {
    // A level has the next one at its side when that one exists and does not open a new group.
    // Breaks true, false, true give side modes true, false, false.
    for (std::size_t i = 0; i < shown.size(); ++i)
      modes(shown[i])->SideMode = i + 1 < shown.size() && !modes(shown[i + 1])->BreakMode;
    // Needed also for a direct toggle, where the user edited nothing in the panel:
    // UpdateResponseSheet looks at the modified pages to enter its levels branch.
    Modify(TSControlPanelPage::cppLevels);
    if (AUpdateSheet) UpdateResponseSheet();
    return true;
  }
  // The pivot mode the user chose stays in the panel: only the sheet is left as it was.
  if (AUpdateSheet) {
    // A direct toggle that fails has already changed the ticks, so the grid is drawn again from
    // the unchanged sheet and the panel's data and levels tree are refreshed before the message
    // appears.
    if (TSResponseSheetFrame* frame = ResponseSheetFrame()) {
      frame->Clear();
      frame->CreateGridLevels();
      frame->UpdateView();
    }
    UpdateData();
    UpdateLevelsTreeView();
  } else {
    UpdateBar();
  }
  ShowEventMessage(message, args, false);
  return false;
}

// ---- applying visibility ----------------------------------------------------------------------

bool TfrmControlPanel::ApplySheetObjectVisibility(TSSheetObject* AObject, bool AVisible, bool& ARebuildColumns) {
  // The result tells whether something was changed, and a null object or an equal visibility gives
  // false. Callers use it to collect just the objects that need a refresh.
  if (!AObject || AObject->GetVisible() == AVisible) return false;
  if (auto* series = dynamic_cast<TSSeries*>(AObject)) {
    if (TSSeriesOption* option = AcquireSeriesOption(*series)) option->SetVisible(AVisible);
    return true;
  }
  auto* object = dynamic_cast<TSBandObject*>(AObject);
  TSResponseSheetFrame* frame = ResponseSheetFrame();
  // The frame has the last word: when it refuses the change, the object is not reported as
  // changed.
  if (!object || !frame || !frame->SetBandObjectOptionVisible(object, AVisible)) return false;
  // A column listed only on demand leaves the columns tree when it is hidden.
  const auto* display = dynamic_cast<const TSDisplayColumn*>(object);
  // The flag is set here but not cleared, so that one call in a long run is enough to ask for the
  // rebuild. The caller has to start it at false.
  if (display && !AVisible && !display->CanList() &&
      !HasPanelOption(TSGUIPrefsOption::gpoControlPanelShowAllColumns))
    ARebuildColumns = true;
  return true;
}

void TfrmControlPanel::ApplyTreeVisibility(TSVirtualTree* ATree, std::vector<TSBandObject*>& AChanged,
                                           bool& ARebuildColumns) {
  // Nodes without a check box carry no choice of the user and are passed over. Changed band
  // objects are appended to AChanged, so a caller that reuses the list clears it first.
  ForEachNode(ATree->RootNode(), [&](TSVirtualNode* ANode) {
    if (ANode->CheckType != TSCheckType::ctCheckBox) return;
    auto* object = ANode->DataObject<TSSheetObject>();
    if (!ApplySheetObjectVisibility(object, IsCheckedNode(ANode), ARebuildColumns)) return;
    if (auto* bandObject = dynamic_cast<TSBandObject*>(object)) AChanged.push_back(bandObject);
  });
}

void TfrmControlPanel::UpdateResponseSheet() {
  // Writes columns, then series, then levels, and ends with one refresh. Without a sheet or a
  // frame there is nothing to write to, and the form just stops counting as changed.
  TSResponseSheet* sheet = ResponseSheet();
  TSResponseSheetFrame* frame = ResponseSheetFrame();
  if (!sheet || !frame) {
    SetFormChanged(false);
    return;
  }
  BeginWait();
  BeginUpdateBar();
  // Its destructor runs on every way out, an exception included, so the wait state and the held
  // bar are released. The two End calls mirror the two Begin calls in reverse order.
  struct TSApplyEnd {
    TfrmControlPanel* Panel;
    ~TSApplyEnd() {
      Panel->SetFormChanged(false);
      // A closed panel did not reload with the rebuilt sheet: it does when it is next used.
      if (!Panel->Opened()) Panel->ModifiedPages = Panel->VisiblePages();
      EndUpdateBar(false);
      EndWait();
    }
  } end{this};
  // Read once before anything is applied, so the branches below agree with each other even if a
  // refresh alters ModifiedPages.
  const bool levels = ModifiedPages.Contains(TSControlPanelPage::cppLevels);
  const bool columns = ModifiedPages.Contains(TSControlPanelPage::cppColumns);
  const bool serieses = ModifiedPages.Contains(TSControlPanelPage::cppSerieses);
  std::vector<TSBandObject*> changed;
  bool rebuildColumns = false;
  if (columns) {
    ApplyTreeVisibility(vtvColumns, changed, rebuildColumns);
    frame->UpdateBandObjectsVisibility(changed);
  }
  if (serieses) {
    changed.clear();
    ApplyTreeVisibility(vtvSerieses, changed, rebuildColumns);
    // With the levels page modified this is left to ApplyLevelsPage, which needs the result of
    // UpdateLevelOption to decide about a reopen. Calling it here first could use up that answer.
    if (!levels)
      for (const auto& node : vtvLevels->RootNode()->Children)
        if (TSQueryNode* queryNode = QueryNodeOf(node.get())) queryNode->UpdateLevelOption();
  }
  // The levels page does its own refresh, up to a full rebuild. The other branch is the light one:
  // it keeps the levels and updates just the headers or the chart series that the edits touch.
  if (levels) {
    ApplyLevelsPage(changed);
  } else if (columns || serieses) {
    if (columns) sheet->UpdateIndipendentHeaders();
    if (serieses) frame->UpdateChartSerieses();
    sheet->UpdateLevelBuffers();
    frame->FrameChanged();
    frame->UpdateView();
    // The tree is rebuilt before it is filtered, so that the filter works on the new nodes.
    if (rebuildColumns) UpdateColumnsTreeView();
    FilterAndFit(vtvColumns);
    FilterAndFit(vtvSerieses);
  }
}

void TfrmControlPanel::ApplyLevelsPage(std::vector<TSBandObject*>& AChanged) {
  // Gathers what changed in two flags and then picks the cheapest way to show it. A reopen runs
  // the data again, a rebuild only lays the sheet out anew, changed attributes alone need a
  // refresh of visibility and headers, and otherwise the view is just updated.
  TSResponseSheet* sheet = ResponseSheet();
  TSResponseSheetFrame* frame = ResponseSheetFrame();
  AChanged.clear();
  TSList shownEntities(false);
  // The request list takes the levels in the order of the tree, ticked or not, while shownEntities
  // takes the ticked ones. Dragging a level therefore changes both lists.
  sheet->RequestLevelEntities.Clear();
  for (const auto& node : vtvLevels->RootNode()->Children) {
    TSQueryNode* queryNode = QueryNodeOf(node.get());
    if (!queryNode) continue;
    sheet->RequestLevelEntities.Add(queryNode->LocalizedObject);
    if (IsCheckedNode(node.get())) shownEntities.Add(queryNode->LocalizedObject);
  }
  bool reopen = false;
  bool rebuild = false;
  // The loop must not stop at the first change: UpdateLevelOption also writes the option, and the
  // levels after it still need that.
  for (const auto& node : vtvLevels->RootNode()->Children)
    if (TSQueryNode* queryNode = QueryNodeOf(node.get()); queryNode && queryNode->UpdateLevelOption()) reopen = true;
  // The optional attributes of the dimensions.
  bool attributesChanged = false;
  TSSheetCustomization* customization = sheet->SheetCustomization.get();
  for (const auto& levelNode : vtvLevels->RootNode()->Children) {
    for (const auto& child : levelNode->Children) {
      const TSQueryNode* queryNode = QueryNodeOf(child.get());
      TSValue* value = queryNode ? GetEntityValue(queryNode->LocalizedObject, TSVirtualTreeKind::vtkLevels) : nullptr;
      if (!value || !customization) continue;
      const bool visible = IsCheckedNode(child.get());
      TSColumnOption* option =
          FindColumnOption(&customization->ColumnOptions, value, nullptr, TSSectionKind::sckItem, 0,
                           TSIntervalKind::ikRequest, 0, TSDisplayType::dtValue, TSDisplayKind::dkNone, false);
      // An option that already has columns is switched through the first of them, so that the
      // frame takes part. One without columns has nothing on the sheet yet, and its own flag is
      // enough.
      if (option) {
        // These nodes belong to the levels tree, so a request to rebuild the columns tree is
        // dropped.
        bool ignored = false;
        if (!option->Columns.empty()) {
          if (ApplySheetObjectVisibility(option->Columns.front(), visible, ignored)) {
            AChanged.push_back(option->Columns.front());
            attributesChanged = true;
          }
        } else if (option->GetVisible() != visible) {
          option->SetVisible(visible);
          attributesChanged = true;
        }
        continue;
      }
      // An attribute that has no option and is not ticked needs none: options are made when an
      // attribute is first shown.
      if (!visible) continue;
      // Value and label get an option each. The wish to show is stored as a pending flag, since
      // the column does not exist before the rebuild asked for below.
      TSColumnOption* valueOption = AcquireAttributeColumnOption(*customization, value, false);
      TSColumnOption* labelOption = AcquireAttributeColumnOption(*customization, value, true);
      valueOption->OptionFlags.Include(TSOptionFlag::ofVisiblePending);
      if (valueOption->GetVisible()) labelOption->OptionFlags.Include(TSOptionFlag::ofDisplayColumnVisible);
      // The label shows at once where the level's description forces its labels.
      const TSLevel* level = GetLevel(levelNode.get());
      TSSlice* descriptions = sheet->ItemSlices[2];
      if (level && level->RightLevel && descriptions) {
        // The cast also deals with a negative Id: -1 becomes a huge index and fails the size test
        // instead of reading outside the list.
        const std::size_t index = std::size_t(level->RightLevel->Id);
        if (index < descriptions->IndipendentSectors.size() && descriptions->IndipendentSectors[index] &&
            descriptions->IndipendentSectors[index]->ForceLabelColumnVisibility())
          labelOption->OptionFlags.Include(TSOptionFlag::ofVisiblePending);
      }
      rebuild = true;
    }
  }
  // The sheet takes over the panel's pivot mode here, after ApplyLevels has accepted the
  // arrangement. Changing it means running the data again.
  if (sheet->PivotMode != PivotMode) {
    sheet->SheetModes.Set(TSSheetMode::smPivot, PivotMode);
    reopen = true;
  }
  if (!sheet->LevelEntities.IsEqual(&shownEntities, true)) reopen = true;
  if (reopen || rebuild) {
    RebuildSheet(shownEntities, reopen);
  } else if (attributesChanged) {
    frame->UpdateBandObjectsVisibility(AChanged);
    sheet->UpdateIndipendentHeaders();
    frame->FrameChanged();
    frame->UpdateView();
    FilterAndFit(vtvLevels);
  } else {
    frame->UpdateView();
  }
}

void TfrmControlPanel::RebuildSheet(const TSList& AShownEntities, bool AReopen) {
  // The new column positions are stored in the options first and UpdateSheet comes last, so that
  // the sheet is built from them. AReopen governs just the veil and the sounds.
  TSResponseSheet* sheet = ResponseSheet();
  TSResponseSheetFrame* frame = ResponseSheetFrame();
  // A reopen runs the data again: the veil and the sounds say so.
  const qint64 ticks = SheetFrameTickCount();
  if (AReopen) {
    if (frame->ViewFrame) frame->ViewFrame->ShowBlendedForm(true);
    PlayEventSound(QStringLiteral("EXECUTE"));
  }
  // Ends the reopen on every way out, so an exception does not leave the veil on the sheet. The
  // sound needs more than the limit: 1000 ms stay silent, 1001 ms play it.
  struct TSReopenEnd {
    TSResponseSheetFrame* Frame;
    qint64 Ticks;
    bool Reopen;
    ~TSReopenEnd() {
      if (!Reopen) return;
      if (SheetFrameTickCount() - Ticks > SheetSoundMilliseconds) PlayEventSound(QStringLiteral("SHEET"));
      if (Frame && Frame->ViewFrame) Frame->ViewFrame->ShowBlendedForm(false);
    }
  } end{frame, ticks, AReopen};
  // The columns of each shown level move below those of the levels above it; the rows
  // are then ranked again so that repeated rebuilds keep the numbers small.
  std::vector<TSColumnOption*> options;
  std::vector<qint64> tops;
  // Adds an option once, with the first offset it is given. An option reached through several
  // columns is not moved twice, and options and tops stay parallel.
  const auto place = [&](TSColumnOption* AOption, qint64 AOffset) {
    if (!AOption || std::find(options.begin(), options.end(), AOption) != options.end()) return;
    options.push_back(AOption);
    // The sum is made in 64 bits, as many levels times the step can pass the 32-bit range.
    // Position 3 in the third shown level becomes 2 * 1000000 + 3 = 2000003, below position 40 of
    // the second level at 1000040.
    tops.push_back(qint64(AOption->TopPosition) + AOffset);
  };
  for (int i = 0; i < AShownEntities.Count(); ++i) {
    const auto* entity = static_cast<const TSLocalizedObject*>(AShownEntities[i]);
    for (const auto& level : sheet->Levels) {
      // A level shown for the first time has no match among the sheet's present levels, so nothing
      // is placed for it here.
      if (level->LevelEntity() != entity) continue;
      for (TSDisplayColumn* column : level->DisplayColumns) {
        if (!column || !column->IsDisplayColumn()) continue;
        place(column->ColumnOption, i * LevelTopPositionStep);
        if (TSLabelColumn* label = column->GetLabelColumn()) place(label->ColumnOption, i * LevelTopPositionStep);
      }
    }
  }
  // One rank comes back for each entry of tops, in the same order, which is why the index can be
  // used on options.
  const std::vector<qint32> ranked = RankDropPositions(tops);
  for (std::size_t i = 0; i < options.size(); ++i) options[i]->TopPosition = ranked[i];
  frame->FrameChanged();
  frame->UpdateSheet(true, &AShownEntities);
}

// ---- direct entries -----------------------------------------------------------------------------

void TfrmControlPanel::ToggleLevelVisibility(TSLevelEntity* ALevelEntity) {
  // Flips one level and applies it at once, without the confirm command. An edit in progress is
  // cancelled first, because the tree is about to change under it.
  CancelEdit();
  TSVirtualNode* node = FindLevelsVirtualNode(ALevelEntity);
  TSResponseSheet* sheet = ResponseSheet();
  if (!node || !sheet) return;
  if (LevelEntityShown(ALevelEntity)) {
    const TSLevel* root = sheet->RootLevel();
    // Hiding the level that is both root and pivot ends the pivot mode. Otherwise ApplyLevels
    // would take the next shown level as the head of the pivot group.
    if (root && root->LevelEntity() == ALevelEntity && root == sheet->PivotLevel) PivotMode = false;
    vtvLevels->SetChecked(node, false);
  } else {
    vtvLevels->SetChecked(node, true);
  }
  CheckLevelVirtualNode(node);
  ApplyLevels(true);
}

void TfrmControlPanel::UpdateSheetObjectVisibility(TSSheetObject* ASheetObject) {
  // The opposite direction to applying: the sheet has already changed, and here the ticks follow
  // it. Nothing is marked as modified while the panel is open.
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !ASheetObject) return;
  TSVirtualTree* tree = nullptr;
  auto* column = dynamic_cast<TSColumn*>(ASheetObject);
  if (column && column->IsDisplayColumn()) {
    // Optional columns are the attributes listed under their levels, so they have their tick in
    // the levels tree. Other display columns have it in the columns tree.
    const TSColumnOption* option = column->ColumnOption;
    tree = option && option->ColumnKind == TSColumnKind::ckOptional ? vtvLevels : vtvColumns;
  } else if (dynamic_cast<TSSection*>(ASheetObject) || dynamic_cast<TSSlice*>(ASheetObject)) {
    tree = vtvColumns;
  } else if (dynamic_cast<TSSeries*>(ASheetObject)) {
    tree = vtvSerieses;
  }
  if (!tree) return;
  // A closed panel reloads when it opens.
  if (!Opened()) {
    ModifiedPages = FVisiblePages;
    return;
  }
  CancelEdit();
  tree->BeginUpdate();
  if (tree == vtvLevels) {
    // column is not null here: the levels tree is chosen just in the branch that has tested it.
    // The node is found through the entity behind the column's value, and without one no tick
    // changes.
    const TSValue* value = column->ColumnOption ? column->ColumnOption->Value : nullptr;
    const TSLocalizedObject* entity = value ? value->GetEntity() : nullptr;
    if (TSVirtualNode* node = entity ? FindLevelsVirtualNode(entity) : nullptr)
      tree->SetChecked(node, column->GetVisible());
  } else {
    // The whole tree is read again, not just the node of the given object, so that visibility
    // which changed along with it is picked up too.
    ForEachNode(tree->RootNode(), [&](TSVirtualNode* ANode) {
      if (ANode->CheckType != TSCheckType::ctNone)
        if (const auto* object = ANode->DataObject<TSSheetObject>()) tree->SetChecked(ANode, object->GetVisible());
    });
  }
  tree->EndUpdate();
  // With this option the ticks decide which rows are listed, so a changed tick calls for a new
  // filter.
  if (HasPanelOption(TSGUIPrefsOption::gpoControlPanelShowCheckedOnly)) FilterAndFit(tree);
}

// ---- the level drag -----------------------------------------------------------------------------

void TfrmControlPanel::BindLevelDrag() {
  vtvLevels->setDragEnabled(true);
  vtvLevels->setAcceptDrops(true);
  vtvLevels->viewport()->setAcceptDrops(true);
  vtvLevels->setDragDropMode(QAbstractItemView::DragDrop);
  vtvLevels->OnStartDrag = [this](TSVirtualTree*, bool& AAllowed) {
    // A drag may start only with a sheet and when the protection of its levels permits it. The
    // drag object is made here, before the first OnDragOver asks for it.
    AAllowed = ResponseSheet() && CheckDocumentProtection(TSProtectionKind::prkResponseSheetLevels, false);
    if (AAllowed) DragLevel(nullptr);
  };
  vtvLevels->OnDragOver = [this](TSVirtualTree*, TSVirtualNode*, TSDropMode AMode, bool& AAccept) {
    AAccept = DragOnLevel(nullptr, AMode);
  };
  vtvLevels->OnDragDrop = [this](TSVirtualTree*, TSVirtualNode*, TSDropMode AMode) {
    DropLevel(nullptr, AMode);
    // The root row level is brought up to date after the drop, when the new order is known. The
    // page is then marked as modified, and the sheet waits for the confirmation.
    UpdateRootRowLevelId();
    Modify(TSControlPanelPage::cppLevels);
  };
  vtvLevels->OnEndDrag = [this](TSVirtualTree*) {
    // The panel's own drag owns its object to the end.
    TSQueryNodesDragObject* own = FQueryNodesDragObject && FQueryNodesDragObject->IsDragMode ? FQueryNodesDragObject : nullptr;
    // The pointer is saved above because EndDragLevel clears the field. In drag mode EndDragLevel
    // leaves the object alive and it is deleted here; otherwise it has already been freed, own is
    // null and the delete does nothing.
    EndDragLevel();
    delete own;
    vtvLevels->viewport()->update();
  };
}

void TfrmControlPanel::DragLevel(TSLevel* ALevel) {
  // A null ALevel means the drag starts from the tree's own selection. With a level, its node is
  // selected first, so that the drag object finds the level as if it had been picked in the tree.
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return;
  if (ALevel) {
    TSVirtualNode* node = FindLevelsVirtualNode(ALevel->LevelEntity());
    vtvLevels->clearSelection();
    if (node) {
      vtvLevels->SetSelected(node, true);
      // NoUpdate moves the current row without touching the selection just made.
      vtvLevels->selectionModel()->setCurrentIndex(vtvLevels->Model().IndexOf(node), QItemSelectionModel::NoUpdate);
    }
  }
  // Lets go of a drag that was left open, before the field is overwritten with the new object.
  EndDragLevel();
  FQueryNodesDragObject = new TSQueryNodesDragObject(vtvLevels);
  FQueryNodesDragObject->OnDrop = [](TSQueryNodesDragObject*) {};
  FQueryNodesDragObject->Link(sheet->Response ? sheet->Response->GetRequest() : nullptr, &FQueryNodes, nullptr,
                              vtvLevels, nullptr, !ALevel, true);
}

bool TfrmControlPanel::DragOnLevel(TSLevel* ALevel, TSDropMode ADropMode) {
  // Without a drag in progress the drop is refused.
  if (!FQueryNodesDragObject) return false;
  TSVirtualNode* node = ALevel ? FindLevelsVirtualNode(ALevel->LevelEntity()) : nullptr;
  return FQueryNodesDragObject->SetDestVirtualTree(vtvLevels, node, ADropMode);
}

void TfrmControlPanel::DropLevel(TSLevel* ALevel, TSDropMode ADropMode) {
  if (!FQueryNodesDragObject) return;
  TSVirtualNode* node = ALevel ? FindLevelsVirtualNode(ALevel->LevelEntity()) : nullptr;
  FQueryNodesDragObject->Drop(node, ADropMode, false, false);
}

void TfrmControlPanel::EndDragLevel() {
  // May be called with no drag in progress, as DragLevel does before it starts a new one.
  if (!FQueryNodesDragObject) return;
  // A drag inside the panel belongs to the drag machinery, which frees it.
  if (!FQueryNodesDragObject->IsDragMode) {
    delete FQueryNodesDragObject;
    vtvLevels->viewport()->update();
  }
  FQueryNodesDragObject = nullptr;
}
