// What a grid item of a sheet view stands for: the views hang on each item either one of the
// sheet's levels or one of its sheet objects, and only the sheet tells the two apart.
#pragma once

class TSLevel;
class TSSheet;
class TSSheetObject;

// The level AData is, when it is one of ASheet's levels (the main or the pivot's own).
TSLevel* SheetLevelOf(const TSSheet* ASheet, const void* AData);
// The sheet object AData is; nullptr for none and for a level, which is no sheet object.
TSSheetObject* SheetObjectOf(const TSSheet* ASheet, const void* AData);
