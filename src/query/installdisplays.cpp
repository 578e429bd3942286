// The display factory: each operation makes its displays on a block, with their fetchers.
#include "query/installdisplays.h"

#include "data/datacell.h"
#include "data/datastack.h"
#include "data/displayfactory.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/listdataengine.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {

// Whether values may be added up, which decides on shares, running totals, deviations and averages
// in CreateStatDisplays. The value's own flag is asked first, then counts qualify by function, and
// last an exclusive value qualifies when its aggregation is a sum. Null answers false.
bool IsSummable(const TSQuantityValue* AValue) {
  if (!AValue) return false;
  if (AValue->GetValueStates().Contains(TSValueState::vsSummable)) return true;
  const TSFunctionKind f = AValue->GetFunctionKind();
  if (f == TSFunctionKind::fkCount || f == TSFunctionKind::fkCountDistinct) return true;
  // The parameters are fetched only for an exclusive value; for others p stays null and the answer
  // is false.
  const TSExclusiveParams* p = AValue->GetExclusive() ? AValue->GetExclusiveParams() : nullptr;
  return p && p->AggregationKind == TSAggregationKind::dakSum;
}

// Makes the displays of a block and gives them the fetcher that fits their kind. Displays for data
// cells go through LinkDataCellDisplay, which also copies the cell's states; the other methods set
// kind, states and fetcher themselves. Compare and stat displays are not returned to the caller,
// so their link to the program is the block passed to their constructor.
class TSQueryDisplayFactory : public TSDataBlockDisplayFactory {
 public:
  TSObject* CreateItemDisplay(TSDataBlock* ABlock, TSDataCell* ADataCell) override {
    auto* display = new TSItemDisplay(ABlock);
    // The class made here matters: LinkDataCellDisplay picks the item or the quantity fetcher by
    // the type of the display.
    LinkDataCellDisplay(ABlock, display, ADataCell);
    return display;
  }

  TSObject* CreateQuantityDisplay(TSDataBlock* ABlock, TSDataCell* ADataCell) override {
    auto* display = new TSQuantityDisplay(ABlock);
    LinkDataCellDisplay(ABlock, display, ADataCell);
    return display;
  }

  TSObject* CreateQuantityDisplay(TSDataBlock* ABlock, TSDisplayKind ADisplayKind) override {
    auto* display = new TSQuantityDisplay(ABlock);
    display->Kind = ADisplayKind;
    // For displays without a data cell. Kinds not listed keep only their Kind and get no fetcher
    // here.
    switch (ADisplayKind) {
      case TSDisplayKind::dkNone: display->DisplayStates.Include(TSDisplayState::dsNotApplicable); break;
      case TSDisplayKind::dkCalc:
        display->DisplayStates.Include(TSDisplayState::dsDefaultVisible);
        display->Fetcher = std::make_unique<TSCalcFetcher>(display);
        break;
      case TSDisplayKind::dkPeriod:
        display->SetBandId(1);
        // A period display is hidden but still has a fetcher, so other displays can take its
        // value.
        display->DisplayStates.Include(TSDisplayState::dsHidden);
        display->Fetcher = std::make_unique<TSPeriodFetcher>(display);
        break;
      default: break;
    }
    return display;
  }

  TSObject* CreateSeekDisplay(TSDataBlock* ABlock, TSObject* ALookup, TSObject* ALookupDisplay) override {
    auto* display = new TSSeekDisplay(ABlock);
    // The lookup display is cast unchecked, so it must be a TSDisplay or null. The lookup itself
    // is checked, and an object of another class counts as no lookup.
    auto* lookupDisplay = static_cast<TSDisplay*>(ALookupDisplay);
    auto fetcher = std::make_unique<TSSeekFetcher>(display);
    auto* lookup = dynamic_cast<TSLookup*>(ALookup);
    fetcher->Lookup = lookup;
    fetcher->LookupDisplay = lookupDisplay;
    // The lookup points the fetcher at its new display whenever it is read again.
    if (lookup) lookup->AddSeekFetcher(fetcher.get());
    // The move hands over ownership but leaves the fetcher at the same address, so the pointer
    // given to AddSeekFetcher above stays valid.
    display->Fetcher = std::move(fetcher);
    if (lookupDisplay) {
      // The display takes column kind and value from the column it looks up; without a lookup
      // display both stay at their defaults.
      display->SetColumnKind(lookupDisplay->GetColumnKind());
      display->SetValue(lookupDisplay->GetValue());
    }
    return display;
  }

  TSObject* CreateSheetDisplay(TSDataBlock* ABlock, TSObject* ASheet, TSDisplayKind ADisplayKind) override {
    auto* display = new TSSheetDisplay(ABlock);
    display->DisplayStates.Include(TSDisplayState::dsDefaultVisible);
    display->Kind = ADisplayKind;
    display->SetSheet(reinterpret_cast<TSSheet*>(ASheet));
    // A calculated group uses the same formula fetcher as a plain calculation, while lists and
    // periods combine their member displays. Other kinds get no fetcher here.
    switch (ADisplayKind) {
      case TSDisplayKind::dkCalc:
      case TSDisplayKind::dkGroupCalc: display->Fetcher = std::make_unique<TSCalcFetcher>(display); break;
      case TSDisplayKind::dkGroupList: display->Fetcher = std::make_unique<TSGroupListFetcher>(display); break;
      case TSDisplayKind::dkGroupPeriod: display->Fetcher = std::make_unique<TSGroupPeriodFetcher>(display); break;
      default: break;
    }
    return display;
  }

  void CreateCompareDisplays(TSDataBlock* ABlock, TSObject* AMainDisplay, TSObject* ASecondaryDisplay,
                             TSSectionKind ASectionKind, int ASectionId, int ASliceId) override {
    // Both displays must be quantity displays and neither may be null, since they are cast and
    // read without a check.
    auto* main = static_cast<TSQuantityDisplay*>(AMainDisplay);
    auto* secondary = static_cast<TSQuantityDisplay*>(ASecondaryDisplay);
    const TSQuantityValue* value = main->QuantityValue();
    // A main display without a value has no states, so no compare display is made for it.
    const TSValueStates states = value ? value->GetValueStates() : TSValueStates{};
    const bool abs = states.Contains(TSValueState::vsCompareAbs);
    const auto make = [&](TSDisplayKind AKind, bool AVisible) {
      auto* display = new TSCompareDisplay(ABlock);
      display->Kind = AKind;
      display->MainDisplay = main;
      display->SecondaryDisplay = secondary;
      // For these states one side is enough: if either the main or the secondary display is
      // hidden, the comparison is hidden too.
      const TSDisplayStates both = main->DisplayStates | secondary->DisplayStates;
      for (TSDisplayState s : {TSDisplayState::dsEmpty, TSDisplayState::dsExtended, TSDisplayState::dsHidden,
                               TSDisplayState::dsNotApplicable, TSDisplayState::dsShowExtendedRow})
        if (both.Contains(s)) display->DisplayStates.Include(s);
      // Null as zero needs both sides, unlike the states above; one side that keeps its nulls is
      // enough to leave it out.
      if (main->DisplayStates.Contains(TSDisplayState::dsNullAsZero) &&
          secondary->DisplayStates.Contains(TSDisplayState::dsNullAsZero))
        display->DisplayStates.Include(TSDisplayState::dsNullAsZero);
      if (states.Contains(TSValueState::vsCompareDelta)) display->DisplayFlags.Include(TSDisplayFlag::dfCompareDelta);
      display->SetSectionKind(ASectionKind);
      display->SetSectionId(qint16(ASectionId));
      display->SetSliceId(qint16(ASliceId));
      // Only the display shown by default gets its fetcher at once; the other is left without one
      // here.
      if (AVisible) {
        display->AcquireFetcher();
        display->DisplayStates.Include(TSDisplayState::dsDefaultVisible);
      }
    };
    // The absolute difference is shown first when the value allows it. With both options the
    // percentage is made but not shown by default; with the percentage alone it is the visible
    // one.
    if (abs) make(TSDisplayKind::dkComp, true);
    if (states.Contains(TSValueState::vsComparePerc)) make(TSDisplayKind::dkCompPerc, !abs);
  }

  void CreateStatDisplays(TSDataBlock* ABlock, TSObject* AMainDisplay) override {
    auto* main = static_cast<TSQuantityDisplay*>(AMainDisplay);
    const TSQuantityValue* value = main->QuantityValue();
    const TSValueStates states = value ? value->GetValueStates() : TSValueStates{};
    const bool summable = IsSummable(value);
    const bool abs = states.Contains(TSValueState::vsCompareAbs);
    const bool perc = states.Contains(TSValueState::vsComparePerc);
    using K = TSDisplayKind;
    // Each kind with the condition for making it. Kinds that rest on sums need a summable value,
    // increments need the matching compare option, and deviations need both. Counts, maxima and
    // minima are made for any value. A summable value without compare options thus gets the
    // shares, running totals, averages, counts and extremes, but no increments or deviations.
    const struct {
      K Kind;
      bool Made;
    } kinds[] = {
        {K::dkPerc, summable},       {K::dkPercPivot, summable},    {K::dkPercTotal, summable},
        {K::dkCum, summable},        {K::dkCumPerc, summable},      {K::dkIncPrev, abs},
        {K::dkIncPrevPerc, perc},    {K::dkIncNext, abs},           {K::dkIncNextPerc, perc},
        {K::dkDev, summable && abs}, {K::dkDevPerc, summable && perc}, {K::dkCount, true},
        {K::dkCountLower, true},     {K::dkCountDetail, true},      {K::dkAvg, summable},
        {K::dkAvgLower, summable},   {K::dkAvgDetail, summable},    {K::dkMax, true},
        {K::dkMaxLower, true},       {K::dkMaxDetail, true},        {K::dkMin, true},
        {K::dkMinLower, true},       {K::dkMinDetail, true},
    };
    for (const auto& k : kinds) {
      if (!k.Made) continue;
      auto* display = new TSStatDisplay(ABlock);
      display->Kind = k.Kind;
      display->MainDisplay = main;
      // A stat display has one source, so the main display's states are simply copied, null as
      // zero included.
      for (TSDisplayState s : {TSDisplayState::dsEmpty, TSDisplayState::dsExtended, TSDisplayState::dsHidden,
                               TSDisplayState::dsNotApplicable, TSDisplayState::dsNullAsZero,
                               TSDisplayState::dsShowExtendedRow})
        if (main->DisplayStates.Contains(s)) display->DisplayStates.Include(s);
      switch (k.Kind) {
        case K::dkCount:
          // A count over nothing reads as zero, whatever the main display does with nulls.
          display->DisplayStates.Include(TSDisplayState::dsNullAsZero);
          // The display is still made on a block without a child block, but marked as not
          // applicable; dkAvg below follows the same rule.
          if (!ABlock->ChildDataBlock) display->DisplayStates.Include(TSDisplayState::dsNotApplicable);
          break;
        case K::dkCountDetail:
        case K::dkCountLower: display->DisplayStates.Include(TSDisplayState::dsNullAsZero); break;
        case K::dkAvg:
          if (!ABlock->ChildDataBlock) display->DisplayStates.Include(TSDisplayState::dsNotApplicable);
          break;
        case K::dkDev:
        case K::dkDevPerc:
        case K::dkIncNext:
        case K::dkIncNextPerc:
        case K::dkIncPrev:
        case K::dkIncPrevPerc:
        case K::dkPerc:
          // Shares, deviations and increments are marked not applicable on a block without a
          // parent block, such as the outermost one.
          if (!ABlock->ParentDataBlock) display->DisplayStates.Include(TSDisplayState::dsNotApplicable);
          break;
        default: break;
      }
    }
  }

  void LinkExternalLinkDisplays(TSDataBlock* ABlock) override {
    const TSLevelEntity* entity = ABlock->LevelEntity;
    // Only levels with a lookup can have a link column, so other blocks are left alone.
    if (!entity || !entity->HasLookup()) return;
    TSItemDisplay* link = nullptr;
    // The search ends at the first item display whose dimension field is marked as a link. A
    // marked field shown by another class of display leaves link null, and the search goes on.
    for (std::size_t i = 0; i < ABlock->Displays.size() && !link; ++i) {
      TSDisplay* d = BlockDisplay(ABlock, i);
      const TSValue* value = d->GetValue();
      const auto* attribute = value ? dynamic_cast<const TSDimensionAttribute*>(value->GetEntity()) : nullptr;
      if (attribute && attribute->DimensionTableField &&
          attribute->DimensionTableField->Options.Contains(TSDimensionTableFieldOption::dtfoAsLink))
        link = dynamic_cast<TSItemDisplay*>(d);
    }
    if (!link) return;
    for (std::size_t i = 0; i < ABlock->Displays.size(); ++i) {
      TSDisplay* d = BlockDisplay(ABlock, i);
      // Every description column of the block gets the same link display.
      if (d->GetColumnKind() == TSColumnKind::ckDescription) d->SetExternalLinkDisplay(link);
    }
  }
};

}  // namespace

// Binds a display to its data cell: sets the kind, makes the fetcher and copies the states that
// concern display. ADisplay must already have its final class, since the fetcher depends on it.
void LinkDataCellDisplay(TSDataBlock* ABlock, TSDisplay* ADisplay, TSDataCell* ADataCell) {
  if (!ADataCell) {
    ADisplay->Kind = TSDisplayKind::dkNone;
    // The assignment replaces all earlier states. The return also skips the end of the function,
    // so a display without a cell is not visible by default.
    ADisplay->DisplayStates = {TSDisplayState::dsEmpty, TSDisplayState::dsNotApplicable};
    return;
  }
  ADisplay->Kind = TSDisplayKind::dkDataCell;
  // A cell that is not applicable gets no fetcher, yet the display remains a data cell display and
  // is visible by default.
  if (ADataCell->DisplayStates.Contains(TSDisplayState::dsNotApplicable)) {
    ADisplay->DisplayStates.Include(TSDisplayState::dsNotApplicable);
  } else {
    if (dynamic_cast<TSItemDisplay*>(ADisplay)) {
      ADisplay->Fetcher = std::make_unique<TSItemDataCellFetcher>(ADisplay, ADataCell);
    } else {
      auto fetcher = std::make_unique<TSQuantityDataCellFetcher>(ADisplay, ADataCell);
      // The parser and the model pile are set while the pointer still has the concrete fetcher
      // type, before the display takes ownership.
      if (ADataCell->DisplayStates.Contains(TSDisplayState::dsHasExclusiveDataParser)) fetcher->CreateFetcherParser();
      fetcher->SetModelPile(ADataCell->ModelPile());
      ADisplay->Fetcher = std::move(fetcher);
    }
    if (ADataCell->DisplayStates.Contains(TSDisplayState::dsExtended))
      ADisplay->DisplayStates.Include(TSDisplayState::dsExtended);
    // The extended row is taken over only where the block has a child block; dsExtended above has
    // no such condition.
    if (ABlock->ChildDataBlock && ADataCell->DisplayStates.Contains(TSDisplayState::dsShowExtendedRow))
      ADisplay->DisplayStates.Include(TSDisplayState::dsShowExtendedRow);
  }
  ADisplay->DisplayStates.Include(TSDisplayState::dsDefaultVisible);
}

void InstallDisplays() {
  // Being static, the factory outlives this call, so the registered pointer stays valid
  // afterwards. Calling again registers the same object.
  static TSQueryDisplayFactory factory;
  SetDataBlockDisplayFactory(&factory);
}
