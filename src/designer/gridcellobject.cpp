/*
 * Tells a sheet's levels from its sheet objects by comparing the item's address with each level
 * the sheet holds, main and pivot alike, since the bare pointer carries no type.
 */
#include "designer/gridcellobject.h"

#include "query/level.h"
#include "query/sheet.h"

TSLevel* SheetLevelOf(const TSSheet* ASheet, const void* AData) {
  if (!ASheet || !AData) return nullptr;
  for (const auto* levels : {&ASheet->Levels, &ASheet->PivotAuxLevels})
    for (const auto& level : *levels)
      if (level.get() == AData) return level.get();
  return nullptr;
}

TSSheetObject* SheetObjectOf(const TSSheet* ASheet, const void* AData) {
  if (!AData || SheetLevelOf(ASheet, AData)) return nullptr;
  return static_cast<TSSheetObject*>(const_cast<void*>(AData));
}
