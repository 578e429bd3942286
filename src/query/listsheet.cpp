// The list sheets: their one item band and section over the engine's displays, their levels
// side by side in one layer, the texts they measure, and the creators of their classes.
#include "query/listsheet.h"

#include <algorithm>
#include <array>

#include "data/datablock.h"
#include "data/datastack.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/textextents.h"
#include "query/level.h"
#include "query/listdataengine.h"
#include "query/section.h"
#include "query/sheetservices.h"
#include "query/slice.h"
#include "repository/datamart.h"
#include "repository/entity.h"

TS_REGISTER_TAGFILE_CLASS(TSLookupSheet);
TS_REGISTER_TAGFILE_CLASS(TSScanSheet);

TSListSheet::TSListSheet(TSListDataEngine* AOwner) : TSSheet(AOwner) {}

TSProtectedObject* TSListSheet::AcquireSheetReport(bool ASetDefault) {
  if (!SheetReport)
    if (TSSheetReportServices* services = SheetReportServices())
      SheetReport = services->CreateListSheetReport(*this, ASetDefault);
  return SheetReport.get();
}

TSListDataEngine* TSListSheet::ListDataEngine() const { return dynamic_cast<TSListDataEngine*>(Owner); }

QString TSListSheet::GetDescription() const {
  const QString own = TSSheet::GetDescription();
  const TSListDataEngine* engine = ListDataEngine();
  return own.isEmpty() && engine ? engine->GetDescription() : own;
}

// The engine is no play-ground object: the datamart is the engine's.
TSDatamart* TSListSheet::GetDatamart() const {
  const TSListDataEngine* engine = ListDataEngine();
  return engine ? engine->Datamart : TSSheet::GetDatamart();
}

TSDatawarehouse* TSListSheet::GetDatawarehouse() const {
  const TSDatamart* datamart = GetDatamart();
  return datamart ? datamart->GetDatawarehouse() : TSSheet::GetDatawarehouse();
}

void TSListSheet::CreateLevels(TSDataStack* ADataStack, std::vector<std::unique_ptr<TSLevel>>& ALevelList) {
  TSSheet::CreateLevels(ADataStack, ALevelList);
  for (const auto& level : ALevelList)
    if (level->LevelKind == TSLevelKind::lvMaster && level->LevelOption) level->LevelOption->LevelModes.SideMode = true;
}

void TSListSheet::CreateSheetObjects() {
  TSSection* section =
      CreateSection(CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0);
  const TSListDataEngine* engine = ListDataEngine();
  if (!engine || Levels.empty()) return;
  std::vector<TSDisplay*> displays = engine->Displays;
  std::stable_sort(displays.begin(), displays.end(),
                   [](const TSDisplay* A, const TSDisplay* B) { return CompareListSheetDisplays(A, B) < 0; });
  TSLevelEntity* entity = engine->GetLevelEntity();
  TSValue* value = entity ? entity->GetValue() : nullptr;
  TSSlice* slice = nullptr;
  int sliceId = 0;
  for (TSDisplay* display : displays) {
    if (display->DisplayStates.Contains(TSDisplayState::dsHidden)) continue;
    if (!slice || display->GetSliceId() != sliceId) {
      // Lists show item displays only: a code (or a key shown as none) makes a code slice,
      // anything else a description slice.
      const TSColumnKind kind = display->GetColumnKind();
      const bool code = kind == TSColumnKind::ckCode || kind == TSColumnKind::ckNone;
      slice = CreateSlice(section, code ? TSSliceKind::slkCode : TSSliceKind::slkDescription, value);
      slice->Value = value;
      sliceId = display->GetSliceId();
    }
    CreateDisplayColumn(slice, slice->Sectors.back().get(), display, true);
  }
  // A list without descriptions names its members by their own code: the texts that filter
  // descriptions read from the lookup must not come out empty.
  TSLevel* detail = Levels.back().get();
  const TSDisplay* ownKey = detail->DataBlock() ? detail->DataBlock()->KeyDisplay : nullptr;
  if (!detail->ItemColumn)
    for (TSDisplayColumn* column : detail->DisplayColumns)
      if (column->Display == ownKey && column->GetKind() == TSColumnKind::ckCode) detail->ItemColumn = column;
}

void TSListSheet::LinkDataBlocks() {
  if (!DataStack) return;
  for (const auto& level : Levels)
    if (level->Id < DataStack->DataBlockCount()) DataStack->DataBlock(level->Id)->Level = level.get();
}

void TSListSheet::AcquireBandObjectOptions() {
  TSSheet::AcquireBandObjectOptions();
  TSSection* items = ItemsSection();
  if (!items || !items->SectionOption) return;
  items->SectionOption->LeftPosition = 0;
  SetSectionOptionVisible(*items->SectionOption, true);
}

QString TSListSheet::GetItemText() {
  if (!States.Contains(TSObjectState::osOpened) || Levels.empty()) return {};
  // The engine placed its blocks without fetching again: the texts are the new records'.
  for (const auto& level : Levels)
    if (TSDataBlock* block = level->DataBlock()) block->UnfetchDisplays();
  TSDisplayColumn* column = Levels.back()->ItemColumn;
  return column ? column->GetText() : QString();
}

// Without a measurer of its own a list measures in the views' grid fonts, as a response
// sheet does; unmeasured, its text columns kept the width of their headers.
void TSLookupSheet::CalcScreenTextExtents() {
  if (DataStack)
    CalcDisplayTextExtents(*DataStack, ScreenMeasurerOf ? ScreenMeasurerOf : GridFontMeasurerOf(),
                           TSTextDeviceKind::dkScreen, false, 0);
}

void TSScanSheet::CalcScreenTextExtents() {
  if (!DataStack) return;
  const TSTextMeasurerOf& measurerOf = ScreenMeasurerOf ? ScreenMeasurerOf : GridFontMeasurerOf();
  CalcDisplayTextExtents(*DataStack, measurerOf, TSTextDeviceKind::dkScreen, false, 0);
  for (const auto& level : Levels) CalcLevelLookupTextExtents(*level, measurerOf, TSTextDeviceKind::dkScreen, false);
}

// ---- the creators of the classes ----

namespace {
std::unique_ptr<TSListSheet> NewClassListSheet(TSListSheetClass AClass, TSListDataEngine* AOwner) {
  if (AClass == TSListSheetClass::lscScanSheet) return std::make_unique<TSScanSheet>(AOwner);
  return std::make_unique<TSLookupSheet>(AOwner);
}

std::array<TSListSheetCreator, EnumCount<TSListSheetClass>()>& InstalledListSheetCreators() {
  static std::array<TSListSheetCreator, EnumCount<TSListSheetClass>()> creators;
  return creators;
}
}  // namespace

void RegisterListSheetClass(TSListSheetClass AClass, TSListSheetCreator ACreator) {
  InstalledListSheetCreators()[std::size_t(Ord(AClass))] = std::move(ACreator);
}

std::unique_ptr<TSListSheet> CreateListSheet(TSListSheetClass AClass, TSListDataEngine* AOwner) {
  const TSListSheetCreator& creator = InstalledListSheetCreators()[std::size_t(Ord(AClass))];
  return creator ? creator(AOwner) : NewClassListSheet(AClass, AOwner);
}
