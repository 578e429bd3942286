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

// What the sheet's format asks of the sheet whenever it is applied, by a view and by every
// printout and export alike: cached scripts dropped, the total band shown or hidden by the
// format, the objects placed again and their screen extents to be measured anew.
void ApplySheetFormatToSheet(TSSheet& ASheet);

// Lays out a sheet as a view showing it would (the format applied as above first): its displays linked and given their
// formatters, its look prepared, its columns measured and automatic widths set and placed.
// A sheet no view has shown has none of these, and its printed and exported columns start
// from them.
void PrepareSheetScreenLayout(TSSheet& ASheet);
