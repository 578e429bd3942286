// The screen text extents that automatic column widths and best fit start from.
#pragma once

class TSSheet;
class TSSheetStyle;

// Measures, in the cell styles of AStyle, the texts and headers of the visible columns
// that have no screen extent yet (a sheet just opened or reshaped, whether a view shows it
// or an export lays it out), and widens automatic-width columns to them. AExternalLinkExtent
// is the room a link picture takes beside a cell's text. False when every visible column
// was measured already and nothing changed.
bool UpdateSheetScreenTextExtents(TSSheet& ASheet, const TSSheetStyle& AStyle, int AExternalLinkExtent);

// Lays out a sheet as a view showing it would: its displays linked and given their
// formatters, its look prepared, its columns measured and automatic widths set and placed.
// A sheet no view has shown has none of these, and its printed and exported columns start
// from them.
void PrepareSheetScreenLayout(TSSheet& ASheet);
