// The style launchers of the response-sheet frame: the style of a band object (for the
// object as a whole or for one pivot item) and of one of its cell styles. Options made for
// a pivot item live only as long as they hold a style of their own that differs from the
// style they would inherit; a Cancel gives back every style the launcher handed out.
#include "designer/gridcellobject.h"
#include "designer/responsesheetforms.h"
#include "designer/responsesheetframe.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/gridcellstyle.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "query/band.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheetstyleprovider.h"
#include "query/slice.h"

namespace {

// The keys an item sheet-style option of a band object is found by; the same the objects'
// own style lookups use.
struct TSItemStyleKeys {
  const TSValue* Value = nullptr;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  int SeasonId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  int IntervalId = 0;
  TSDisplayType DisplayType = TSDisplayType::dtNone;
  TSDisplayKind DisplayKind = TSDisplayKind::dkNone;
};

TSItemStyleKeys ItemStyleKeys(const TSBandObject& ABandObject) {
  TSItemStyleKeys keys;
  const auto* option = dynamic_cast<const TSSectionObjectOption*>(ABandObject.GetBandObjectOption());
  if (option) {
    keys.SectionKind = option->SectionKind;
    keys.SeasonId = option->SeasonId;
    keys.IntervalKind = option->IntervalKind;
    keys.IntervalId = option->IntervalId;
  }
  switch (ABandObject.SheetObjectKind()) {
    case TSSheetObjectKind::sokColumn:
      if (const auto* column = dynamic_cast<const TSColumnOption*>(option)) {
        keys.Value = column->Value;
        keys.DisplayType = column->DisplayType;
        keys.DisplayKind = column->DisplayKind;
      }
      break;
    case TSSheetObjectKind::sokSlice:
      if (const auto* slice = dynamic_cast<const TSSliceOption*>(option)) keys.Value = slice->Value;
      break;
    default: break;
  }
  return keys;
}

// The item sheet-style option of a band object in an item option; made when asked and
// missing (ACreated says so).
TSItemSheetStyleOption* AcquireItemSheetStyleOption(TSItemOption& AItemOption, const TSBandObject& ABandObject,
                                                    bool ACreate, bool& ACreated) {
  ACreated = false;
  const TSItemStyleKeys keys = ItemStyleKeys(ABandObject);
  const TSSheetObjectKind kind = ABandObject.SheetObjectKind();
  TSItemSheetStyleOption* result =
      FindItemSheetStyleOption(&AItemOption.ItemSheetStyleOptions, keys.Value, kind, keys.SectionKind, keys.SeasonId,
                               keys.IntervalKind, keys.IntervalId, keys.DisplayType, keys.DisplayKind);
  if (result || !ACreate) return result;
  result = new TSItemSheetStyleOption(&AItemOption);
  result->Value = const_cast<TSValue*>(keys.Value);
  result->SheetObjectKind = kind;
  result->SectionKind = keys.SectionKind;
  result->SeasonId = keys.SeasonId;
  result->IntervalKind = keys.IntervalKind;
  result->IntervalId = keys.IntervalId;
  result->DisplayType = keys.DisplayType;
  result->DisplayKind = keys.DisplayKind;
  ACreated = true;
  return result;
}

// What the style launcher made or found for one dialog.
struct TSStyleTargets {
  TSSheetStyleObjectOption* Option = nullptr;      // the object's own option
  TSSheetStyleObjectOption* ItemStyle = nullptr;   // the item option or an item sheet-style option in it
  TSItemOption* ItemOption = nullptr;              // the pivot item's option, when one is involved
  bool ItemOptionCreated = false;
  bool ItemStyleCreated = false;
  int PivotIndex = 0;
  TSBandKind BandKind = TSBandKind::bkItem;
};

// The sheet's item option of a band kind and pivot index, made when ACreate and missing.
TSItemOption* AcquireItemOption(TSResponseSheet& ASheet, TSStyleTargets& ATargets, bool ACreate) {
  TSItemOption* option = ASheet.ItemOption(ATargets.BandKind, ATargets.PivotIndex);
  if (option || !ACreate) return option;
  if (ATargets.PivotIndex < 0) return nullptr;
  auto& places = ASheet.ItemOptions[std::size_t(Ord(ATargets.BandKind))];
  option = new TSItemOption(ASheet.SheetCustomization.get());
  option->BandKind = ATargets.BandKind;
  // A data band's item is known by the key values of its pivot item.
  if (ATargets.BandKind == TSBandKind::bkData && ASheet.PivotLevel &&
      ATargets.PivotIndex < ASheet.PivotLevel->NotPackedRowCount()) {
    ASheet.PivotLevel->GotoPivotColumn(ATargets.PivotIndex);
    ASheet.PivotLevel->UpdateDataArray(option->DataArray);
  }
  if (places.size() <= std::size_t(ATargets.PivotIndex)) places.resize(std::size_t(ATargets.PivotIndex) + 1, nullptr);
  places[std::size_t(ATargets.PivotIndex)] = option;
  ATargets.ItemOptionCreated = true;
  return option;
}

void RemoveItemOption(TSResponseSheet& ASheet, TSStyleTargets& ATargets) {
  if (!ATargets.ItemOption) return;
  for (auto& places : ASheet.ItemOptions)
    for (TSItemOption*& place : places)
      if (place == ATargets.ItemOption) place = nullptr;
  TSListOf<TSItemOption>& list = ASheet.SheetCustomization->ItemOptions;
  const int index = list.IndexOf(ATargets.ItemOption);
  if (index >= 0) list.Delete(index);
  if (ATargets.ItemStyle == ATargets.ItemOption) ATargets.ItemStyle = nullptr;
  ATargets.ItemOption = nullptr;
}

void RemoveItemSheetStyleOption(TSStyleTargets& ATargets) {
  auto* style = dynamic_cast<TSItemSheetStyleOption*>(ATargets.ItemStyle);
  if (!style || !ATargets.ItemOption) return;
  const int index = ATargets.ItemOption->ItemSheetStyleOptions.IndexOf(style);
  if (index >= 0) ATargets.ItemOption->ItemSheetStyleOptions.Delete(index);
  ATargets.ItemStyle = nullptr;
}

// After OK or Ignore: an item style that holds no style, or the one it would inherit anyway,
// goes, and so does an item option left with nothing.
void DropRedundantItemStyle(TSResponseSheet& ASheet, TSStyleTargets& ATargets, const TSSheetStyle* AAutomaticItemStyle) {
  if (!ATargets.ItemStyle) return;
  const TSSheetStyle* own = ATargets.ItemStyle->GetSheetStyle();
  const TSSheetStyle* reference =
      ATargets.Option && ATargets.Option->GetSheetStyle() ? ATargets.Option->GetSheetStyle() : AAutomaticItemStyle;
  const bool redundant = !own || (reference && own->IsEqual(reference));
  if (!redundant) return;
  if (ATargets.ItemStyle == ATargets.ItemOption) {
    if (ATargets.ItemOption->ItemSheetStyleOptions.IsEmpty()) RemoveItemOption(ASheet, ATargets);
    return;
  }
  RemoveItemSheetStyleOption(ATargets);
  if (ATargets.ItemOption && ATargets.ItemOption->ItemSheetStyleOptions.IsEmpty() &&
      !ATargets.ItemOption->GetSheetStyle())
    RemoveItemOption(ASheet, ATargets);
}

TSSheetStyleObjectOption* EditedOption(TSBandObject& ABandObject) {
  TSBandObject* object = &ABandObject;
  if (ABandObject.SheetObjectKind() == TSSheetObjectKind::sokColumn)
    if (TSDisplayColumn* display = static_cast<TSColumn&>(ABandObject).GetDisplayColumn()) object = display;
  TSBandObjectOption* option = object->GetBandObjectOption();
  // A dialog needs an option to put the style on.
  if (!option) option = object->AcquireBandObjectOption(true, true);
  return option;
}

// A level's caption cell carries the level, which is no sheet object: it has none.
TSBandObject* CellBandObject(const TSSheet* ASheet, const TSGridCell* AGridCell) {
  return AGridCell ? dynamic_cast<TSBandObject*>(SheetObjectOf(ASheet, AGridCell->Data)) : nullptr;
}

// The sector a cell's object lies in: a column's own, or the sector clicked.
const TSSector* CellSector(const TSSheet* ASheet, const TSGridCell* AGridCell) {
  TSBandObject* object = CellBandObject(ASheet, AGridCell);
  if (auto* column = dynamic_cast<TSColumn*>(object)) return column->GetSector();
  return dynamic_cast<TSSector*>(object);
}

// The pivot item a cell's styles are for: its grid sector's, also for a header cell of the
// pivot level, which names that item (a sort of the pivot level takes item 0, its styles
// do not).
int CellPivotIndex(const TSGridCell* AGridCell) {
  return AGridCell && AGridCell->GridSector ? AGridCell->GridSector->PivotIndex : 0;
}

// The band whose items the cell shows: the band clicked, or the band of a sector that
// belongs to no slice.
TSBand* CellItemBand(const TSSheet* ASheet, const TSGridCell* AGridCell) {
  TSBandObject* object = CellBandObject(ASheet, AGridCell);
  if (auto* band = dynamic_cast<TSBand*>(object)) return band;
  const TSSector* sector = CellSector(ASheet, AGridCell);
  return sector && !sector->GetSlice() ? sector->GetBand() : nullptr;
}

QString DialogCaption(QString AMenuCaption) {
  return AMenuCaption.remove(QLatin1Char('&')).remove(QLatin1Char('.'));
}

}  // namespace

int TSResponseSheetFrame::OpenCellGridCellStyleForm(TSGridCell* AGridCell) {
  if (!AGridCell) return TSModalResult::mrCancel;
  return OpenGridCellStyleForm(AGridCell->GridCellStyle, CellBandObject(Sheet, AGridCell), CellPivotIndex(AGridCell));
}

int TSResponseSheetFrame::OpenCellObjectStyleForm(TSGridCell* AGridCell, const QString& AMenuCaption) {
  TSBandObject* object = CellBandObject(Sheet, AGridCell);
  if (!object) return TSModalResult::mrCancel;
  return OpenSheetStyleObjectOptionForm(object, nullptr, CellPivotIndex(AGridCell), false, DialogCaption(AMenuCaption));
}

int TSResponseSheetFrame::OpenCellItemStyleForm(TSGridCell* AGridCell, const QString& AMenuCaption) {
  TSBand* band = CellItemBand(Sheet, AGridCell);
  if (!band) return TSModalResult::mrCancel;
  return OpenSheetStyleObjectOptionForm(band, nullptr, CellPivotIndex(AGridCell), true, DialogCaption(AMenuCaption));
}

int TSResponseSheetFrame::OpenGridCellStyleForm(TSGridCellStyle* AGridCellStyle, TSBandObject* ABandObject,
                                                int APivotIndex) {
  if (ABandObject) return OpenSheetStyleObjectOptionForm(ABandObject, AGridCellStyle, APivotIndex, false, {});
  if (!AGridCellStyle) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmGridCellStyleForm>(QStringLiteral("TfrmGridCellStyle"));
  if (!form) return TSModalResult::mrCancel;
  const int result = form->Open(this, nullptr, AGridCellStyle);
  if (result == TSModalResult::mrOk) FrameChanged();
  return result;
}

int TSResponseSheetFrame::OpenSheetStyleObjectOptionForm(TSBandObject* ABandObject, TSGridCellStyle* AGridCellStyle,
                                                         int APivotIndex, bool AIsItem, const QString& ACaption) {
  TSResponseSheet* sheet = ResponseSheet();
  TSSheetCustomization* customization = sheet ? sheet->SheetCustomization.get() : nullptr;
  if (!customization || !ABandObject) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  TSStyleTargets targets;
  targets.PivotIndex = APivotIndex;
  const TSBand* band = ABandObject->GetBand();
  targets.BandKind = band ? band->Kind : TSBandKind::bkItem;

  // Which options the dialog edits.
  switch (ABandObject->SheetObjectKind()) {
    case TSSheetObjectKind::sokBand:
      targets.ItemOption = AcquireItemOption(*sheet, targets, AIsItem);
      if (AIsItem) targets.ItemStyle = targets.ItemOption;
      else targets.Option = EditedOption(*ABandObject);
      break;
    case TSSheetObjectKind::sokColumn:
    case TSSheetObjectKind::sokSection:
    case TSSheetObjectKind::sokSlice:
      if (band && band->Kind != TSBandKind::bkItem && sheet->PivotMode) {
        targets.ItemOption = AcquireItemOption(*sheet, targets, true);
        if (targets.ItemOption)
          targets.ItemStyle =
              AcquireItemSheetStyleOption(*targets.ItemOption, *ABandObject, true, targets.ItemStyleCreated);
      }
      targets.Option = EditedOption(*ABandObject);
      break;
    default: return TSModalResult::mrCancel;
  }

  // The styles each option would show without a style of its own. The item's is asked with
  // the pivot item's own option set aside, so that it is what the item inherits.
  TSSheetStyle* automatic = nullptr;
  TSSheetStyle* automaticItem = nullptr;
  if (TSSheetStyleProvider* provider = sheet->SheetStyleProvider.get()) {
    provider->GotoPivot(targets.BandKind, APivotIndex);
    automatic = provider->GetSheetStyle(ABandObject);
    if (targets.ItemStyle) {
      auto& places = sheet->ItemOptions[std::size_t(Ord(targets.BandKind))];
      TSItemOption* saved = nullptr;
      if (APivotIndex >= 0 && std::size_t(APivotIndex) < places.size()) std::swap(saved, places[std::size_t(APivotIndex)]);
      provider->GotoPivot(targets.BandKind, APivotIndex);
      automaticItem = provider->GetSheetStyle(ABandObject);
      if (APivotIndex >= 0 && std::size_t(APivotIndex) < places.size()) places[std::size_t(APivotIndex)] = saved;
      provider->GotoPivot(targets.BandKind, APivotIndex);
    }
  }
  const bool forceItem = AIsItem || (targets.ItemStyle && !targets.ItemStyleCreated);

  int result = TSModalResult::mrCancel;
  bool automaticFlag = false;
  if (AGridCellStyle) {
    const bool optionAutomatic = !(targets.Option && targets.Option->GetSheetStyle());
    const bool itemAutomatic = !(targets.ItemStyle && targets.ItemStyle->GetSheetStyle());
    if (targets.ItemStyle && itemAutomatic) targets.ItemStyle->SetSheetStyle(automaticItem);
    automaticFlag = forceItem ? itemAutomatic : optionAutomatic;
    if (auto form = CreateResponseSheetDialogAs<TfrmSheetStyleObjectOptionGridCellStyleForm>(
            QStringLiteral("TfrmSheetStyleObjectOptionGridCellStyle")))
      result = form->Open(this, AGridCellStyle->Id, targets.Option, targets.ItemStyle, automatic, automaticItem,
                          automaticFlag, forceItem);
  } else if (auto form = CreateResponseSheetDialogAs<TfrmSheetStyleObjectOptionForm>(QStringLiteral("TfrmSheetStyleObjectOption"))) {
    form->setWindowTitle(ACaption);
    result = form->Open(this, targets.Option, targets.ItemStyle, automatic, automaticItem, forceItem);
  }

  if (result == TSModalResult::mrOk || result == TSModalResult::mrIgnore) {
    DropRedundantItemStyle(*sheet, targets, automaticItem);
    if (result == TSModalResult::mrOk) FrameChanged();
  } else {
    // Cancel: the style the automatic choice was given goes back, and what was made here goes.
    if (automaticFlag)
      if (TSSheetStyleObjectOption* owner = forceItem ? targets.ItemStyle : targets.Option) owner->SetSheetStyle(nullptr);
    if (targets.ItemStyleCreated) RemoveItemSheetStyleOption(targets);
    if (targets.ItemOptionCreated) RemoveItemOption(*sheet, targets);
  }
  UpdateView();
  return result;
}
