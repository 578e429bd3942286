// Response sheets as the response keeps them: their captions, modes, chart and shelves,
// what a filter or a header needs of them, and their records in the query document.
#include "query/responsesheet.h"

#include <QFont>

#include "data/datablock.h"
#include "data/datastack.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "foundation/tagfile.h"
#include "foundation/textmeasure.h"
#include "query/column.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/listdataengine.h"
#include "query/query.h"
#include "query/request.h"
#include "query/scenery.h"
#include "query/response.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheetservices.h"
#include "query/slice.h"
#include "query/textextents.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/entity.h"
#include "repository/repositoryhelpers.h"
#include "repository/tagfilerecords.h"
#include "repository/value.h"

// Keeps a sheet's state outside its grid and carries it to and from the query document. Captions
// come from scripts run on a script stack, with a plain text as the starting value. Charts and
// reports are made by installed services; where these are absent, the records read are kept raw
// and written back, so ReadTag and WriteTags must agree on which of the two forms is in use. The
// remaining methods read or adjust the levels, stacks and slices that an open sheet holds.
TS_REGISTER_TAGFILE_CLASS(TSResponseSheet);

// The request's level entities may be a record without fields.
[[maybe_unused]] static const bool ResponseSheetNestingTagsRegistered =
    RegisterNestingFileTag(ResponseSheetRequestLevelEntitiesFileTag, false) &&
    RegisterNestingFileTag(ResponseSheetChartFileTag, true) &&
    RegisterNestingFileTag(ResponseSheetChartLayoutFileTag, true) &&
    RegisterNestingFileTag(ResponseSheetChartReportFileTag, true) &&
    RegisterNestingFileTag(ResponseSheetReportFileTag, true);

namespace {
// Files of earlier builds stored the sheet's code under the repository objects' code tag.
constexpr int LegacyResponseSheetCodeFileTag = 767;
constexpr int LegacyResponseSheetTabCaptionScriptFileTag = 19200100;
// The locale of the scripts that files before the localized scripts held.
constexpr quint32 LegacyResponseSheetScriptLocaleId = 1040;
}  // namespace

// Joining the list hands the sheet over to the response, so a sheet made with an owner has to be
// created with new and is deleted through that list. Without a response, it belongs to its
// creator.
TSResponseSheet::TSResponseSheet(TSResponse* AResponse) : TSSheet(AResponse), Response(AResponse) {
  SheetCustomization->IsResponseSheet = true;
  if (AResponse) AResponse->ResponseSheets.Add(this);
}

// Closed here, while the sheet's own displays can still be told from the stack's.
TSResponseSheet::~TSResponseSheet() {
  Close();
  ReleaseChart();
  // The report and its printout go while the sheet they read is still whole.
  SheetReport.reset();
  // A sheet can be deleted on its own while the response lives on, which would leave this pointer
  // dangling.
  if (Response && Response->CurrentResponseSheet == this) Response->CurrentResponseSheet = nullptr;
}

TSKernel* TSResponseSheet::GetKernel() const { return Response ? Response->GetKernel() : nullptr; }

// ---- captions -----------------------------------------------------------------------------

void TSResponseSheet::FillScriptStack() {
  // Captions belong to no cell, so their scripts are run as if on the first interval and season of
  // the primary scenery.
  ScriptStack.IntervalKind = quint8(Ord(TSIntervalKind::ikRequest));
  ScriptStack.IntervalId = 0;
  ScriptStack.SceneryKind = quint8(Ord(TSSceneryKind::scPrimary));
  ScriptStack.SeasonId = 0;
}

QString TSResponseSheet::GetTabCaption() const {
  // The starting value is the class caption and the code, such as "Foglio 3" for code 3. It is the
  // result when neither script exists.
  QString result = GetCaption();
  // An empty tab caption script counts as none: the title gives the caption then.
  TSScript* script = TabCaptionScript && !TabCaptionScript->IsEmpty() ? TabCaptionScript.get() : TitleScript.get();
  if (script) script->Execute(const_cast<TSScriptStack*>(&ScriptStack), const_cast<TSResponseSheet*>(this), result);
  return result;
}

QString TSResponseSheet::GetTitle() const {
  const TSQuery* query = Response ? Response->GetQuery() : nullptr;
  // The query's description is the title unless a title script exists; a sheet without a query
  // starts from an empty text.
  QString result = query ? query->GetDescription() : QString();
  if (TitleScript)
    TitleScript->Execute(const_cast<TSScriptStack*>(&ScriptStack), const_cast<TSResponseSheet*>(this), result);
  return result;
}

// ---- chart, reports and shelves -----------------------------------------------------------

TSProtectedObject* TSResponseSheet::AcquireChart() {
  // The chart is made once and kept. While no services are installed the result is nullptr, and a
  // later call tries again.
  if (!Chart)
    if (TSSheetChartServices* services = SheetChartServices()) Chart = services->CreateChart(*this);
  return Chart.get();
}

void TSResponseSheet::ReleaseChart() {
  if (!Chart) return;
  // The chart is closed while the sheet still holds it, and only then destroyed.
  Chart->Close();
  Chart.reset();
}

void TSResponseSheet::UnprepareReports() {
  if (TSSheetReportServices* services = SheetReportServices()) services->UnprepareReports(*this);
}

TSReportKinds TSResponseSheet::GetReportKinds() const {
  TSReportKinds result{TSReportKind::rkResponseSheet};
  const TSSheetChartServices* charts = SheetChartServices();
  // A chart that exists but is not open adds no report kind, so both the object and the services'
  // answer are needed.
  if (Chart && charts && charts->HasOpenedChart(*this)) result.Include(TSReportKind::rkChart);
  return result;
}

void TSResponseSheet::AcquireShelves(bool AForceAcquire, bool ANotify) {
  TSQuery* query = Response ? Response->GetQuery() : nullptr;
  const TSRequest* request = Response ? Response->GetRequest() : nullptr;
  if (!query || !request) return;
  const TSList& entities = request->LevelEntities;
  for (int i = entities.Count() - 1; i >= 0; --i) {
    auto* entity = static_cast<TSLevelEntity*>(entities[i]);
    // Only levels that can have a shelf and that this sheet actually shows go further.
    if (!entity->HasShelf()) continue;
    TSLevel* level = nullptr;
    for (const auto& each : Levels)
      if (each->LevelEntity() == entity) level = each.get();
    if (!level) continue;
    const bool shelfMode = level->LevelOption && level->LevelOption->LevelModes.ShelfMode;
    if (!AForceAcquire && !shelfMode) continue;
    // A shelf is identified by the whole path down to its level. For a customer level under year
    // and region the list is year, region, customer: the higher levels first, the level itself
    // last. The list is temporary and does not own the entities.
    TSList shelfEntities(false);
    for (const TSLevelTrack* track : level->LevelTrack->HigherLevelTracks)
      if (TSLevelEntity* higher = track->Level->LevelEntity()) shelfEntities.Add(higher);
    shelfEntities.Add(entity);
    query->AcquireShelf(shelfEntities, ANotify);
  }
}

bool TSResponseSheet::CanChangeSheetMode(TSSheetMode ASheetMode) const {
  // Shelf mode is the only restricted one. It needs a sheet whose shelf mode is not protected, and
  // a data warehouse that grants the permission; without a warehouse it is refused.
  if (ASheetMode != TSSheetMode::smShelf) return true;
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  return !IsProtected(TSProtectionKind::prkResponseSheetShelfMode) && datawarehouse &&
         datawarehouse->HasPermission(TSPermission::peShelfMode);
}

void TSResponseSheet::SetLookupsRecordHits() {
  for (const auto& level : Levels) {
    TSDataBlock* block = level->DataBlock();
    if (!block) continue;
    // Detached first, so that a block does not keep the lookup of an earlier run when its level
    // has none now or has gone into shelf mode.
    block->Lookup = nullptr;
    if (!level->Lookup || level->LevelTrack->ShelfMode) continue;
    // The old marks are wiped for every level before the call after the loop sets new ones.
    // Resetting after marking would lose marks where two levels share a lookup.
    level->Lookup->ResetRecordHits();
    block->Lookup = level->Lookup;
  }
  // The leading colons pick the free function; without them the name would mean this method, which
  // takes no arguments.
  if (DataStack) ::SetLookupsRecordHits(*DataStack);
}

void TSResponseSheet::RemoveDatamartObject(TSRepositoryObject* ADatamartObject) {
  SheetCustomization->RemoveDatamartObject(ADatamartObject);
  LevelEntities.Remove(ADatamartObject);
  // Both lists hold plain pointers to the object. The response compares this one with the
  // request's levels at its next open, so a leftover entry would be a pointer to a deleted object.
  RequestLevelEntities.Remove(ADatamartObject);
}

// ---- what the views ask ---------------------------------------------------------------------

void TSResponseSheet::CalcScreenTextExtents() {
  // The pivot's auxiliary stack has texts of its own and is measured too; either pointer may be
  // null.
  for (TSDataStack* stack : {DataStack, PivotAuxDataStack})
    if (stack) CalcDisplayTextExtents(*stack, GridFontMeasurerOf(), TSTextDeviceKind::dkScreen, false, 100);
  // A level's descriptions are shown through its lookup: their texts are in the lookup's
  // own stack, not in the sheet's.
  for (const auto& level : Levels)
    if (TSLookup* lookup = level->Lookup; lookup && lookup->Opened() && lookup->DataStack)
      CalcDisplayTextExtents(*lookup->DataStack, GridFontMeasurerOf(), TSTextDeviceKind::dkScreen, false, 0);
}

// Gives the value a filter on the cell would use, or nullptr when the cell cannot be filtered.
// Packaged sheets allow no filter at all.
TSValue* TSResponseSheet::CanCreateFilter(const TSSheetFilterCell& ACell) const {
  if (GetIsPackaged()) return nullptr;
  // A cell without a sheet object stands for its level as a whole, so the level's own value is
  // taken.
  if (!ACell.SheetObject) {
    TSLevelEntity* entity = ACell.Level ? ACell.Level->LevelEntity() : nullptr;
    return entity ? entity->GetValue() : nullptr;
  }
  // An object that is not a display column leaves column null, which makes level null and ends at
  // the check below.
  const auto* column = dynamic_cast<const TSDisplayColumn*>(ACell.SheetObject);
  const TSLevel* level = column ? column->GetLevel() : nullptr;
  if (!level || !column->Display) return nullptr;
  if (level->LevelKind != TSLevelKind::lvDetail && level->LevelKind != TSLevelKind::lvMaster) return nullptr;
  const TSColumnKind kind = column->GetKind();
  if (kind != TSColumnKind::ckCode && kind != TSColumnKind::ckDescription && kind != TSColumnKind::ckOptional)
    return nullptr;
  if (level->TopMode) {
    // The rest row of top mode stands for many items.
    const int row = level->IsOnPivot() ? ACell.PivotIndex : ACell.FocusedRow;
    // Rows count from 0, so with a top mode row count of 10 the items are rows 0 to 9 and row 10
    // is the rest. On the pivot, the position comes from the pivot index instead of the focused
    // row.
    if (row == level->TopModeRowCount()) return nullptr;
  }
  // An optional column shows a value other than the level's, so the filter is built on the
  // column's display; code and description columns both stand for the level's entity.
  if (kind == TSColumnKind::ckOptional) return column->Display->GetValue();
  TSLevelEntity* entity = level->LevelEntity();
  return entity ? entity->GetValue() : nullptr;
}

void TSResponseSheet::UpdateIndipendentHeaders() {
  TSSection* items = ItemsSection();
  if (!items) return;
  const auto visibleGroups = [items] {
    std::vector<TSSliceGroup*> groups;
    for (const auto& group : items->SliceGroups)
      if (group->Visible) groups.push_back(group.get());
    return groups;
  }();
  // Independent slice headers need at least two visible groups. This is settled before the check
  // for row levels, so it is updated even when the sheet has none.
  items->HasIndipendentSliceHeaders = visibleGroups.size() >= 2;
  const bool verbose =
      SheetFormat && SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowVerboseColumnHeaders);
  // Decided once for the sheet: a single visible column option with a header script that is not
  // constant, or with an aggregation depth while verbose headers are on, turns the flag on for all
  // row levels.
  bool wanted = false;
  for (TSObject* item : SheetCustomization->ColumnOptions) {
    const auto* option = static_cast<TSColumnOption*>(item);
    if (!option->Slice || !option->GetVisible()) continue;
    const bool scripted = option->HeaderScript && !option->HeaderScript->Flags.Contains(TSScriptFlag::sfConst);
    const bool deep = verbose && DisplayKindToAggregationDepthKind(option->DisplayKind) != TSAggregationDepthKind::adkNone;
    if (scripted || deep) {
      wanted = true;
      break;
    }
  }
  if (!RootRowLevel) return;
  for (TSLevel* level = RootRowLevel; level; level = level->ChildLevel) {
    // Set writes false as well as true, which clears the flag of an earlier run. The sectors below
    // can only turn it on again, so this line has to come before them.
    level->LevelFlags.Set(TSLevelFlag::lfIndipendentColumnHeaders, wanted);
    for (TSSliceGroup* group : visibleGroups) {
      TSSliceSector* sector = group->RightSlice ? group->RightSlice->Sector(level->Id) : nullptr;
      if (!sector) continue;
      int headers = 0;
      bool counter = false;
      for (const TSColumn* column : sector->Columns) {
        // A counter asks for the row whether its own header shows or not.
        if (column->GetKind() == TSColumnKind::ckCounter) counter = true;
        // A column the user hid shows no header: it never earns its level a header row.
        if (column->CanShowHeader() && column->GetHeaderVisible()) ++headers;
      }
      // Two visible headers are enough in either mode. One header with a counter counts only when
      // verbose headers are off, and one header without a counter does not count.
      const bool own = headers > 1 || (!verbose && counter);
      sector->SectorFlags.Set(TSSectorFlag::sfIndipendentColumnHeaders, own);
      if (own) level->LevelFlags.Include(TSLevelFlag::lfIndipendentColumnHeaders);
    }
  }
}

// ---- records -------------------------------------------------------------------------------

void TSResponseSheet::Clear() {
  inherited::Clear();
  LevelEntities.Clear();
  RequestLevelEntities.Clear();
  IntervalKinds.Clear();
  TabIndex = 0;
  ReleaseScript(TabCaptionScript, false);
  ReleaseScript(TitleScript, false);
  // Raw records go together with the live objects; if they stayed, WriteTags would put the former
  // chart and report into the next file.
  FKeptChartRecords.clear();
  SheetReport.reset();
  SheetReportRecords.reset();
}

void TSResponseSheet::WriteTags(TSTagFile& ATagFile) const {
  const bool chartMode = SheetModes.Contains(TSSheetMode::smChart);
  if (Chart && chartMode) ATagFile.AppendTagFileObject(ResponseSheetChartFileTag, Chart.get());
  // Only the main chart record depends on chart mode. Kept layout and report records of older
  // files are written back in any mode.
  for (const auto& [fileTag, records] : FKeptChartRecords)
    if (fileTag != ResponseSheetChartFileTag || chartMode) records->WriteToTagFile(ATagFile, fileTag);
  if (!IntervalKinds.IsEmpty()) ATagFile.AppendSet(ResponseSheetIntervalKindsFileTag, IntervalKinds);
  ATagFile.AppendBoolean(ResponseSheetIsCurrentFileTag, Response && Response->CurrentResponseSheet == this);
  // A live report takes precedence, and the raw records are written only in its absence, so the
  // file never gets two report records from one sheet.
  if (SheetReport)
    ATagFile.AppendTagFileObject(ResponseSheetReportFileTag, SheetReport.get());
  else if (SheetReportRecords)
    SheetReportRecords->WriteToTagFile(ATagFile, ResponseSheetReportFileTag);
  if (const TSDatamart* datamart = GetDatamart())
    datamart->WriteDatamartObjectsToFile(ATagFile, ResponseSheetRequestLevelEntitiesFileTag, RequestLevelEntities);
  // Empty scripts are left out of the file; an empty tab caption script has no effect on the
  // caption either.
  if (TabCaptionScript && !TabCaptionScript->IsEmpty())
    ATagFile.AppendLocaleString(ResponseSheetTabCaptionScriptFileTag, TabCaptionScript.get());
  ATagFile.AppendInteger(ResponseSheetTabIndexFileTag, TabIndex);
  if (TitleScript && !TitleScript->IsEmpty())
    ATagFile.AppendLocaleString(ResponseSheetTitleScriptFileTag, TitleScript.get());
  inherited::WriteTags(ATagFile);
}

bool TSResponseSheet::ReadChartRecord(TSTagFile& ATagFile, int AFileTag) {
  // With chart services the record is read into the live chart. The layout and report records of
  // older files go into that same chart, in whatever order the three arrive.
  if (TSProtectedObject* chart = AcquireChart()) {
    if (AFileTag == ResponseSheetChartFileTag) ATagFile.NextTagFileObject(*chart);
    else SheetChartServices()->ReadLegacyChartRecord(*chart, ATagFile, AFileTag);
    return true;
  }
  auto records = std::make_unique<TSTagFileRecords>();
  // Records are kept with their tag so that they can be written back under it. A record cut off by
  // the end of the file is an error that stops the reading; other failures only mark the file
  // position as invalid for this sheet.
  if (records->ReadFromTagFile(ATagFile)) FKeptChartRecords.emplace_back(AFileTag, std::move(records));
  else if (ATagFile.IsEOF()) throw TSReadError("the chart is not closed");
  else ATagFile.SetInvalid(this);
  return true;
}

bool TSResponseSheet::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  const auto records = [&ATagFile](std::unique_ptr<TSTagFileRecords>& ARecords) {
    auto read = std::make_unique<TSTagFileRecords>();
    // A failed read leaves nothing behind, not even the records held before, and the tag still
    // counts as handled.
    ARecords = read->ReadFromTagFile(ATagFile) ? std::move(read) : nullptr;
    return true;
  };
  switch (AFileTag) {
    case ResponseSheetChartFileTag:
    case ResponseSheetChartLayoutFileTag:
    case ResponseSheetChartReportFileTag: return ReadChartRecord(ATagFile, AFileTag);
    case ResponseSheetReportFileTag:
      // Read into a live report wherever the printing library can make one, so that an
      // older file's report gets its defaults and its protection shows at once.
      if (TSSheetReportServices* services = SheetReportServices())
        if (std::unique_ptr<TSProtectedObject> report = services->CreateSheetReport(*this)) {
          ATagFile.NextTagFileObject(*report);
          // The report is attached only after it has been read in full, so an exception on the way
          // leaves the sheet's previous report and records as they were. The raw records then go,
          // since a live report replaces them.
          SheetReport = std::move(report);
          SheetReportRecords.reset();
          return true;
        }
      return records(SheetReportRecords);
    case ResponseSheetIntervalKindsFileTag:
      // Needed for the older format, whose converted kinds are added one at a time to what the set
      // already holds.
      IntervalKinds.Clear();
      if (ATagFile.FileFormatVersion() >= Version7000000) {
        IntervalKinds = ATagFile.NextSet<TSIntervalKind>();
      } else {
        // The previous version's group kinds stand at the interval kinds' positions.
        ATagFile.NextSet<TSGroupKind6XXXXXX>().ForEach(
            [this](TSGroupKind6XXXXXX AGroup) { IntervalKinds.Include(ConvertLegacyGroupKind(AGroup)); });
      }
      return true;
    case ResponseSheetIsCurrentFileTag:
      // Only a true flag has an effect, so a sheet that is not current does not disturb the choice
      // made by another. If several records say true, the last one read wins.
      if (ATagFile.NextBoolean() && Response) Response->CurrentResponseSheet = this;
      return true;
    case ResponseSheetRequestLevelEntitiesFileTag:
      RequestLevelEntities.Clear();
      if (TSDatamart* datamart = GetDatamart()) datamart->ReadDatamartObjectsFromFile(ATagFile, RequestLevelEntities, this);
      return true;
    // The script object is acquired before its text is read into it, as a sheet has none until it
    // needs one.
    case ResponseSheetTabCaptionScriptFileTag: AcquireScript(TabCaptionScript)->ReadFromTagFile(ATagFile); return true;
    case ResponseSheetTabIndexFileTag: TabIndex = qint16(ATagFile.NextInteger()); return true;
    case ResponseSheetTitleScriptFileTag: AcquireScript(TitleScript)->ReadFromTagFile(ATagFile); return true;
    case LegacyResponseSheetCodeFileTag: SetCode(ATagFile.NextString()); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSResponseSheet::ReadLegacyScript(int AFileTag, const QString& ASourceCode) {
  // Only the one legacy tag means the tab caption; every other tag that arrives here fills the
  // title script.
  std::unique_ptr<TSScript>& script =
      AFileTag == LegacyResponseSheetTabCaptionScriptFileTag ? TabCaptionScript : TitleScript;
  AcquireScript(script)->SetSourceCode(ASourceCode, LegacyResponseSheetScriptLocaleId);
}

void TSResponseSheet::LegacyCodeRead() {
  // The sheet joined the list in its constructor and is the last one while it is being read, so
  // the count less one is its position: the third sheet gets tab index 2.
  if (Response) TabIndex = qint16(Response->ResponseSheets.Count() - 1);
}
