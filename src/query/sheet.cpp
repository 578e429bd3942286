// The sheet: its members, its grid-object factories, the options it acquires and makes,
// what its document asks of it, and its records in the document.
#include "query/sheet.h"

#include "data/datablock.h"
#include "data/datastack.h"
#include "formats/customformfile.h"
#include "formats/exportprefs.h"
#include "formats/leveloption.h"
#include "formats/look.h"
#include "formats/userprefs.h"
#include "foundation/systemstrings.h"
#include "foundation/tagfile.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/marksbuffer.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheetstyleprovider.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/filelocation.h"
#include "repository/tagfilerecords.h"
#include "repository/value.h"

// The level entities and the modes may be records without fields.
[[maybe_unused]] static const bool SheetNestingTagsRegistered =
    RegisterNestingFileTag(SheetLevelEntitiesFileTag, false) && RegisterNestingFileTag(SheetModesFileTag, false);

namespace {
// Records of earlier versions, read into their current form.
constexpr int LegacyTabCaptionScriptFileTag = 19200100;
constexpr int LegacyTitleScriptFileTag = 19200200;
constexpr int LegacyExportModeFileTag = 19200400;
constexpr int LegacyExportFileNameScriptFileTag = 19200600;
constexpr int LegacyPivotModeFileTag = 19201000;
constexpr int LegacyCodeFileTag = 19201500;
// Files below this version have their export preferences, format and look started from defaults
// before the record is read over them; ReadTag derives setDefault from it.
constexpr int ExportPrefsDefaultsVersion = 7001004;
// Inclusive bound: a file of version 6999999 still counts as old, one of 7000000 does not.
constexpr int LastVersion6 = 6999999;
}  // namespace

TSSheet::TSSheet(TSObject* AOwner)
    : TSProtectedObject(AOwner),
      GrandTotalDescription(GetDefaultSystemString(1040, TSSystemStringKind::sskLabelGrandTotal)),
      ExportFileLocation(std::make_unique<TSFileLocation>(this)),
      MarksBuffer(std::make_unique<TSMarksBuffer>(this)),
      SheetCustomization(std::make_unique<TSSheetCustomization>(this)),
      SheetStyleProvider(std::make_unique<TSSheetStyleProvider>(this)) {
  ScriptStack.Sheet = this;
  // A calculated field's level references ("#dREGIONE#") are bound against the dimensions
  // and periods of the query's kernel.
  SheetCustomization->KernelLevelEntities = [this](TSList& AList) {
    // The kernel is asked for at each call, not captured, so the list follows whichever kernel the
    // sheet has then and stays untouched while there is none. AddUnique keeps an entity found in
    // both lists from appearing twice.
    if (const TSKernel* kernel = GetKernel())
      for (const TSList* list : {&kernel->Dimensions, &kernel->Periods})
        for (TSObject* entity : *list)
          if (dynamic_cast<TSLevelEntity*>(entity)) AList.AddUnique(entity);
  };
}

// The grid objects go before the customization whose options they point at, and before
// the levels their sectors stand on.
TSSheet::~TSSheet() {
  // Closing comes first, while bands, levels and customization all still exist.
  if (States.Contains(TSObjectState::osOpened)) InternalClose();
  Bands.clear();
  SheetCustomization.reset();
}

// Besides making the band, records it in the member for its kind, which GetBand and ItemsSection
// read. A second band of the same kind would replace the first there.
TSBand* TSSheet::CreateBand(TSBandKind AKind) {
  auto* band = new TSBand(this, AKind);
  switch (AKind) {
    case TSBandKind::bkItem: ItemBand = band; break;
    case TSBandKind::bkData: DataBand = band; break;
    case TSBandKind::bkTotal: TotalBand = band; break;
  }
  return band;
}

TSSection* TSSheet::CreateSection(TSBand* ABand, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind,
                                  int AIntervalId) {
  return new TSSection(ABand, AKind, ASeasonId, AIntervalKind, AIntervalId);
}

// Gives the new slice one sector per level existing at this moment, in level order, so the levels
// must be complete before slices are made: a level added later gets no sector here.
TSSlice* TSSheet::CreateSlice(TSSection* ASection, TSSliceKind AKind, TSValue* AValue) {
  auto* slice = new TSSlice(ASection, AKind);
  if (AKind == TSSliceKind::slkQuantity) {
    slice->Value = AValue;
    slice->AcquireValueOption();
  } else {
    ItemSlices[std::size_t(Ord(AKind))] = slice;  // the item kinds come first
  }
  // The top id is the pivot level's in pivot mode, else the totals level's when there is
  // one; the first independent id is the level after the pivot, else the top id.
  const bool hasTotals = !Levels.empty() && Levels.front()->LevelKind == TSLevelKind::lvTotal;
  // Level ids start at 0, so -1 matches no level. With a totals level and no pivot both ids are 0;
  // with neither, both are -1 and no sector is hidden; with a pivot level of id 1, the top id is 1
  // and the first independent id is 2.
  const int topId = PivotMode && PivotLevel ? PivotLevel->Id : hasTotals ? 0 : -1;
  const int firstIndipendentId = PivotMode && PivotLevel ? PivotLevel->Id + 1 : topId;
  const bool itemKind = AKind != TSSliceKind::slkQuantity;
  const bool codeOrDescription = AKind == TSSliceKind::slkCode || AKind == TSSliceKind::slkDescription;
  for (const auto& level : Levels) {
    slice->Sectors.push_back(std::make_unique<TSSliceSector>(slice, level.get()));
    TSSliceSector* sector = slice->Sectors.back().get();
    sector->Id = level->Id;
    // Item slices show nothing at the top level; a quantity slice keeps its sector there visible.
    if (itemKind && level->Id == topId) sector->SectorFlags.Include(TSSectorFlag::sfHidden);
    // Code and description slices have an independent sector at every level, the other kinds at
    // one level at most.
    if (codeOrDescription || level->Id == firstIndipendentId) slice->IndipendentSectors.push_back(sector);
  }
  return slice;
}

// Builds a display column together with its label column and puts both in the same sector. ASector
// may be null, in which case the steps that concern the level are skipped.
TSDisplayColumn* TSSheet::CreateDisplayColumn(TSSlice* ASlice, TSSliceSector* ASector, TSDisplay* ADisplay,
                                              bool AIndipendent) {
  TSDisplayColumn* column = nullptr;
  switch (ADisplay->GetColumnKind()) {
    case TSColumnKind::ckCounter: column = new TSCounterColumn(ASlice, ADisplay); break;
    case TSColumnKind::ckQuantity: column = new TSQuantityColumn(ASlice, ADisplay); break;
    default: column = new TSItemColumn(ASlice, ADisplay); break;
  }
  auto* label = new TSLabelColumn(ASlice, column);
  column->SetLabelColumn(label);
  label->SetSector(ASector);
  column->SetSector(ASector);
  TSLevel* level = ASector ? ASector->GetLevel() : nullptr;
  if (level && ADisplay->GetColumnKind() == TSColumnKind::ckDescription) {
    // A description takes the level's item column when there is none or only a code column holds
    // it. A second description does not displace the first, but is still added to the chart
    // labels.
    if (!level->ItemColumn || level->ItemColumn->GetKind() == TSColumnKind::ckCode) level->ItemColumn = column;
    level->ChartLabelDisplayColumns.push_back(column);
  }
  column->UpdateGetText();
  if (AIndipendent) ASlice->IndipendentDisplayColumns.push_back(column);
  return column;
}

TSBand* TSSheet::GetBand(TSBandKind ABandKind) const {
  switch (ABandKind) {
    case TSBandKind::bkItem: return ItemBand;
    case TSBandKind::bkData: return DataBand;
    case TSBandKind::bkTotal: return TotalBand;
  }
  return nullptr;
}

TSSection* TSSheet::ItemsSection() const {
  // The item band's first section stands for all item sections; nullptr until the band exists and
  // has one.
  return ItemBand && !ItemBand->Sections.empty() ? ItemBand->Sections.front().get() : nullptr;
}

TSItemOption* TSSheet::ItemOption(TSBandKind ABandKind, int APivotIndex) const {
  const auto& options = ItemOptions[std::size_t(Ord(ABandKind))];
  // The sign is tested before the conversion to size_t, where -1 would become a huge index. An
  // index outside the list gives nullptr, so callers have to expect no option.
  return APivotIndex >= 0 && std::size_t(APivotIndex) < options.size() ? options[std::size_t(APivotIndex)] : nullptr;
}

void TSSheet::ClearItemOptions() {
  // Empties the lists of pointers without deleting the options; until they are filled again
  // ItemOption returns nullptr.
  for (auto& options : ItemOptions) options.clear();
}

// Makes the format on the first call only, so ASetDefault has no effect once one exists. The
// user's preferences come first; program defaults serve only when there are no preferences at all.
// Preferences that hold no format leave the new object as constructed.
TSSheetFormat& TSSheet::AcquireSheetFormat(bool ASetDefault) {
  if (!SheetFormat) {
    SheetFormat = std::make_unique<TSSheetFormat>();
    const TSUserPrefs* prefs = UserPrefs();
    if (ASetDefault && prefs && prefs->SheetPrefs.SheetFormat) SheetFormat->Assign(prefs->SheetPrefs.SheetFormat.get());
    else if (ASetDefault && !prefs) SheetFormat->SetProgramDefaults();
  }
  return *SheetFormat;
}

// Follows the same rules as AcquireSheetFormat: the first call decides the defaults, and later
// calls return the same look.
TSSheetLook& TSSheet::AcquireSheetLook(bool ASetDefault) {
  if (!SheetLook) {
    SheetLook = std::make_unique<TSSheetLook>();
    const TSUserPrefs* prefs = UserPrefs();
    if (ASetDefault && prefs && prefs->SheetPrefs.SheetLook) SheetLook->Assign(prefs->SheetPrefs.SheetLook.get());
    else if (ASetDefault && !prefs) SheetLook->SetProgramDefaults();
  }
  return *SheetLook;
}

// Returns the entity's option in the customization, making one flagged ofNew when none is found.
// The option is opened on every call, whether found or new.
TSLevelOption* TSSheet::AcquireLevelOption(TSRepositoryObject* ALevelEntity) {
  TSLevelOption* option = FindLevelOption(&SheetCustomization->LevelOptions, ALevelEntity);
  if (!option) {
    option = new TSLevelOption(SheetCustomization.get());
    option->LevelEntity = ALevelEntity;
    option->OptionFlags.Include(TSOptionFlag::ofNew);
  }
  option->Open();
  return option;
}

TSLevel* TSSheet::AddLevel() {
  auto level = std::make_unique<TSLevel>(this);
  // The id equals the position in Levels; RootLevel relies on this when it uses RootLevelId as an
  // index.
  level->Id = int(Levels.size());
  if (!Levels.empty()) {
    TSLevel* parent = Levels.back().get();
    parent->ChildLevel = level.get();
    level->ParentLevel = parent;
    // The level tracks form a chain of their own, parallel to that of the levels, and both have to
    // be linked in both directions.
    parent->LevelTrack->ChildLevelTrack = level->LevelTrack.get();
    level->LevelTrack->ParentLevelTrack = parent->LevelTrack.get();
  }
  Levels.push_back(std::move(level));
  // The detail level is the deepest one, so each addition moves it for all levels: after a third
  // level is added, all three point at the level with id 2, the last one itself included.
  for (const auto& each : Levels) each->DetailLevel = Levels.back().get();
  return Levels.back().get();
}

TSLayer* TSSheet::AddLayer() {
  auto layer = std::make_unique<TSLayer>(this);
  // Layers are numbered and chained like levels, by position and with links both ways.
  layer->Id = int(Layers.size());
  if (!Layers.empty()) {
    Layers.back()->ChildLayer = layer.get();
    layer->ParentLayer = Layers.back().get();
  }
  Layers.push_back(std::move(layer));
  return Layers.back().get();
}

TSSortOption* TSSheet::CreateSortOption(TSLevelOption* ALevelOption, int APivotIndex, TSDisplayColumn* ADisplayColumn,
                                        TSSortOrder ASortOrder) {
  // A sort option needs both a level option and a column; callers get nullptr when either is
  // missing.
  if (!ADisplayColumn || !ALevelOption) return nullptr;
  auto* option = new TSSortOption(ALevelOption);
  const TSDisplay* display = ADisplayColumn->Display;
  TSBand* band = ADisplayColumn->GetBand();
  // A column without a band is sorted as one of the item band.
  option->BandKind = band ? band->Kind : TSBandKind::bkItem;
  option->DisplayColumn = ADisplayColumn;
  option->PivotIndex = APivotIndex;
  option->SortOrder = ASortOrder;
  // The option holds the display's kind, type, interval, season, section and value beside the
  // column pointer. Without a display these fields keep their initial values.
  if (display) {
    option->DisplayKind = display->OptionDisplayKind();
    option->DisplayType = display->DisplayType();
    option->IntervalKind = display->GetIntervalKind();
    option->IntervalId = display->GetIntervalId();
    option->SeasonId = display->GetSeasonId();
    option->SectionKind = display->GetSectionKind();
    option->Value = display->GetValue();
  }
  option->Open();
  return option;
}

TSExportPrefs& TSSheet::AcquireExportPrefs(bool ASetDefault) {
  if (!ExportPrefs) {
    // The sheet's kind decides the class of the preferences, and the same test below picks the
    // matching part of the user's preferences, so the two have to stay in step. Without user
    // preferences the object stays as constructed.
    const bool response = Kind() == TSSheetKind::shkResponse;
    if (response) ExportPrefs = std::make_unique<TSResponseSheetExportPrefs>();
    else ExportPrefs = std::make_unique<TSListSheetExportPrefs>();
    const TSUserPrefs* prefs = UserPrefs();
    if (ASetDefault && prefs)
      ExportPrefs->Assign(response ? static_cast<const TSExportPrefs*>(&prefs->ResponseSheetExportPrefs)
                                   : &prefs->ListSheetExportPrefs);
  }
  return *ExportPrefs;
}

TSLevel* TSSheet::RootLevel() const {
  // A negative RootLevelId turns into a huge unsigned number and fails the comparison, so it gives
  // nullptr just like an id past the last level.
  return std::size_t(RootLevelId) < Levels.size() ? Levels[std::size_t(RootLevelId)].get() : nullptr;
}

TSLevel* TSSheet::TotalsLevel() const {
  const TSLevel* root = RootLevel();
  // The totals level is the one right above the root; when the root is the first level there is
  // none.
  return root ? root->ParentLevel : nullptr;
}

// Setting the mark only raises the flag; removing it also wipes the row and pack row marks of the
// levels from the root down. Levels above the root are left alone, and a level may have no mark
// track.
void TSSheet::SetIsMarked(bool AValue) {
  IsMarked = AValue;
  if (AValue) return;
  for (std::size_t i = std::size_t(RootLevelId); i < Levels.size(); ++i) {
    TSLevelTrack* track = Levels[i]->MarkLevelTrack();
    if (!track) continue;
    track->MarkBits.SetBits(false);
    track->PackRowMarkBits.SetBits(false);
    track->IsPackRowMarked = false;
  }
}

void TSSheet::SaveMarks() {
  // A closed sheet leaves the buffer as it was, so marks saved or read earlier are not
  // overwritten.
  if (States.Contains(TSObjectState::osOpened)) MarksBuffer->SaveMarks();
}

void TSSheet::SetScriptFile(TSCustomFormFile* AFile) { ScriptStack.File_ = AFile; }

void TSSheet::PrepareSheetLook(int APixelsPerInch) {
  TSSheetLook& look = AcquireSheetLook(true);
  look.Prepare(1, APixelsPerInch, true);
  QList<TSGridStyle*> styles;
  // The customization's styles are copied into a list of base class pointers, the type the look
  // takes; the styles themselves are not copied.
  for (TSSheetStyle* style : SheetCustomization->SheetStyles) styles << style;
  look.PrepareSheetStyles(styles, 1, APixelsPerInch, true);
  TSSheetStyle* first = nullptr;
  // The first pass finds the first band with a style, the second gives it to the bands without
  // one. If only the data band has a style, all three bands use it; if none has, the entries are
  // null.
  for (const TSBandKind kind : EnumValues<TSBandKind>())
    if (!first) first = look.SheetStyle(kind);
  for (const TSBandKind kind : EnumValues<TSBandKind>()) {
    TSSheetStyle* style = look.SheetStyle(kind);
    SheetStyleProvider->BandSheetStyles[std::size_t(Ord(kind))] = style ? style : first;
  }
}

void TSSheet::PrepareForPrint() {
  // Displays are linked again only on an open sheet; on a closed one this does nothing.
  if (States.Contains(TSObjectState::osOpened)) LinkDisplays();
}

// ---- records -----------------------------------------------------------------------------

void TSSheet::Clear() {
  inherited::Clear();
  SheetCustomization->Clear();
}

bool TSSheet::ReadFromTagFile(TSTagFile& ATagFile) {
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // The sheet can be marked invalid even though the inherited reading reports success; either way
  // the caller gets false.
  return result && !States.Contains(TSObjectState::osInvalid);
}

// Preferences, format and look are written only if they were made, and marks only if the sheet is
// marked. A record left out means that reading creates nothing for it, and the Acquire methods
// supply the part when it is first asked for.
void TSSheet::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendString(SheetCodeFileTag, FCode);
  ATagFile.AppendTagFileObject(SheetExportFileLocationFileTag, ExportFileLocation.get());
  if (ExportPrefs) ATagFile.AppendTagFileObject(SheetExportPrefsFileTag, ExportPrefs.get());
  // The level entities are written through the datamart, so without one their record is left out.
  if (const TSDatamart* datamart = GetDatamart())
    datamart->WriteDatamartObjectsToFile(ATagFile, SheetLevelEntitiesFileTag, LevelEntities);
  if (IsMarked) ATagFile.AppendTagFileObject(SheetMarksBufferFileTag, MarksBuffer.get());
  if (SheetFormat) ATagFile.AppendTagFileObject(SheetFormatFileTag, SheetFormat.get());
  ATagFile.AppendTagFileObject(SheetCustomizationFileTag, SheetCustomization.get());
  if (SheetLook) ATagFile.AppendTagFileObject(SheetLookFileTag, SheetLook.get());
  ATagFile.AppendSet(SheetModesFileTag, SheetModes);
  inherited::WriteTags(ATagFile);
}

// Returns true for a tag handled here and passes the others to the base class. Old records are
// converted straight into the current members, so WriteTags needs to know only the current tags.
bool TSSheet::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  const int version = ATagFile.FileFormatVersion();
  const bool setDefault = version < ExportPrefsDefaultsVersion;
  const auto object = [&](TSTagFileObject& AObject) {
    // A nested object that cannot be read is reported against its tag, yet the tag still counts as
    // handled and reading goes on with the next.
    if (!ATagFile.NextTagFileObject(AObject)) ATagFile.AddException({}, AFileTag);
  };
  switch (AFileTag) {
    case SheetCodeFileTag: FCode = ATagFile.NextString(); return true;
    case LegacySheetExportFileNameScriptFileTag:
      ExportFileLocation->AcquireScript(ExportFileLocation->FileNameScript)->ReadFromTagFile(ATagFile);
      return true;
    case LegacySheetExportFolderPathFileTag: ExportFileLocation->FolderPath = ATagFile.NextString(); return true;
    case SheetExportPrefsFileTag: object(AcquireExportPrefs(setDefault)); return true;
    case SheetLevelEntitiesFileTag:
      // Emptied before reading, so the entities of the file replace earlier ones instead of
      // joining them.
      LevelEntities.Clear();
      if (TSDatamart* datamart = GetDatamart()) datamart->ReadDatamartObjectsFromFile(ATagFile, LevelEntities, this);
      return true;
    case SheetMarksBufferFileTag:
      // A damaged buffer has reported itself and emptied; the sheet opens unmarked.
      MarksBuffer->ReadFromTagFile(ATagFile);
      // The invalid state has to be read before the next line resets it; the other way round a
      // damaged buffer would count as marked.
      IsMarked = !MarksBuffer->States.Contains(TSObjectState::osInvalid);
      MarksBuffer->SetState(TSObjectState::osInvalid, false);
      return true;
    case SheetCustomizationFileTag: object(*SheetCustomization); return true;
    case SheetFormatFileTag:
      object(AcquireSheetFormat(setDefault));
      // Can be tested only after the format has been read. In these old files, headers switched
      // off in the format also keep them off the printout, which has its own flag here.
      if (version <= LastVersion6 && !SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowColumnHeaders))
        PrintoutHidesColumnHeaders = true;
      return true;
    case SheetLookFileTag: object(AcquireSheetLook(setDefault)); return true;
    case SheetModesFileTag: {
      // In files before version 7 the pivot mode has a record of its own, and the assignment below
      // would wipe it if that record came first. With pivot already set and a modes record lacking
      // it, the result still contains smPivot, so the order of the two records does not matter.
      const bool keepPivot = SheetModes.Contains(TSSheetMode::smPivot) && version < Version7000000;
      SheetModes = ATagFile.NextSet<TSSheetMode>();
      if (keepPivot) SheetModes.Include(TSSheetMode::smPivot);
      return true;
    }
    case SheetExportFileLocationFileTag: object(*ExportFileLocation); return true;
    case LegacyTabCaptionScriptFileTag:
    // Both kinds of script share one reader, which tells them apart by the tag passed along.
    case LegacyTitleScriptFileTag: ReadLegacyScript(AFileTag, ATagFile.NextString()); return true;
    case LegacyExportModeFileTag:
      // An unknown mode gives no value: the record is skipped and no export preferences are made
      // for it.
      if (const auto mode = ATagFile.NextEnum<TSExportMode>()) AcquireExportPrefs(setDefault).ExportMode = *mode;
      return true;
    case LegacyExportFileNameScriptFileTag:
      ExportFileLocation->AcquireScript(ExportFileLocation->FileNameScript)->SetSourceCode(ATagFile.NextString(), 1040);
      return true;
    case LegacyPivotModeFileTag:
      PivotMode = ATagFile.NextBoolean();
      // Old files state the pivot as a boolean; it is carried into the set of modes as well, so
      // both agree.
      if (PivotMode) SheetModes.Include(TSSheetMode::smPivot);
      return true;
    case LegacyCodeFileTag:
      // The old code was a number and the current one is text, so 12 becomes "12". LegacyCodeRead
      // is called after the assignment and can rely on FCode.
      FCode = QString::number(ATagFile.NextInteger());
      LegacyCodeRead();
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
