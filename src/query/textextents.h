// The widest text of every display that asks for it (dfCalcTextExtent), measured over the
// records of a stack, for sizing columns.
#pragma once

#include <functional>

#include "query/fetcher.h"

class TSDataStack;
class TSGridCellStyle;
class TSTextMeasurer;

// The measurer of a fetcher's grid cell style on the device being sized for (a style of
// nullptr: the device's default font).
using TSTextMeasurerOf = std::function<const TSTextMeasurer&(const TSGridCellStyle*)>;

// The screen measurer of the views: the style's grid font, or the default font, measured on
// a fixed-resolution device so that widths never depend on a screen.
const TSTextMeasurerOf& GridFontMeasurerOf();

// AMaxRecordCount < 1 measures every record; with the stack's UseRecordHits only records
// with a hit count.
void CalcDisplayTextExtents(TSDataStack& AStack, const TSTextMeasurerOf& AMeasurerOf, TSTextDeviceKind ADeviceKind,
                            bool ACanWrapText, int AMaxRecordCount);

class TSLevel;
// A level whose lookup is open: the lookup's displays that the level's seek displays show
// take those displays' formats, then the lookup's stack measures its texts.
void CalcLevelLookupTextExtents(TSLevel& ALevel, const TSTextMeasurerOf& AMeasurerOf, TSTextDeviceKind ADeviceKind,
                                bool ACanWrapText);
