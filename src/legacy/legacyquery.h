// The query of the previous major version: a format-400 tag file of numbered records that
// rebuilds a query file's (or a legacy package's) request and response sheets. Settings
// that cannot be carried over are dropped, and the user is told once at the end.
#pragma once

#include <QString>

#include "foundation/types.h"

class TSCustomFile;
class TSPaperPrefs;
class TSTagFile;

// The previous version's enumerations, stored by name. Their prefixes are shared with
// current enumerations, so each name is looked up in its own type only.
TS_ENUM(TSLegacyRunMode, rmDesign, rmPreview, rmPrint, rmSheet)
TS_ENUM(TSLegacyProtectionKind, pkCustom, pkFull, pkNone, pkStandard)
TS_ENUM(TSLegacyProtection,
        prCreateSheet, prDeleteSheet, prFilterMode, prHook, prLeafFilter, prLeafSelection, prNodeFilter,
        prNodeSelection, prOptions, prPeriodMode, prPrtLayout, prPrtSubject, prPrtTitle, prPrtTotals, prRenameSheet,
        prScalePeriod, prSmartMarking, prSort, prTimeSelection, prYear)
TS_ENUM(TSLegacyPermission, pmLoad, pmProtection, pmPublish, pmSave)
TS_ENUM(TSLegacyDataType, ldtByte, ldtChar, ldtDateTime, ldtDouble, ldtInteger, ldtSmallint, ldtSingle, ldtVarChar)
TS_ENUM(TSLegacyChartKind, ckStat, ckBar, ckPie)
TS_ENUM(TSLegacySectionKind, seItem, seLink, sePrimary, seSecondary, seCompare)
TS_ENUM(TSLegacyColumnKind,
        ckRowNumber, ckRowCount, ckKey, ckDsc, ckRowAbs, ckRowPerc, ckProgAbs, ckProgPerc, ckCompareAbs,
        ckComparePerc)
TS_ENUM(TSLegacySortKind, skAscending, skDescending)
TS_ENUM(TSLegacyChartPagingKind, cpgAutomatic, cpgCustom)
TS_ENUM(TSLegacySeriesStyle, ssArea, ssBar, ssHorizBar, ssLine, ssPie, ssPoint)
TS_ENUM(TSLegacySeriesColorKind, sckUnassigned, sckAutomatic, sckCustom, sckLinked, sckMulti)
TS_ENUM(TSLegacyBarStyle, barRectangle, barCylinder, barEllipse, barArrow, barPyramid, barInvPyramid)
TS_ENUM(TSLegacyLineStyle, linOblique, linStairs, linInvStairs)
TS_ENUM(TSLegacyReadMode, rmAll, rmBottomLevel, rmPageOnly, rmSkipRoot)
// The chart library's names of the previous version: gradient directions in the order of
// TSChartGradientDirection, brush styles solid and clear first, function-period alignments.
TS_ENUM(TSLegacyGradientDirection,
        gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft, gdFromCenter, gdFromTopLeft, gdFromBottomLeft, gdRadial,
        gdDiagonalUp, gdDiagonalDown)
TS_ENUM(TSLegacyBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)
TS_ENUM(TSLegacyFunctionPeriodAlign, paFirst, paCenter, paLast)

// The code of the previous version's "today" hook day.
inline constexpr char16_t LegacyTodayHookDayCode[] = u".._TODAY_HOOKDAY";

// Reads a legacy query into the query of AFile: a query file (bound to a template of the
// data warehouse and datamart the file names, under the user's rights) or a package file
// (bound to the package's own datamart, no rights checked). The tag file stands on the
// first record after the file's header. False when the file cannot be read or bound, after
// a message saying why.
bool ReadLegacyQuery(TSCustomFile& AFile, TSTagFile& ATagFile);

// The page footer of a legacy printout, which the paper prefs then hold alone: a table of one
// row whose left cell holds the title (with ATitle) and whose right cell, right-aligned, the
// user, the date and time and "Pagina n di m" as asked, joined by " - ", in the font at 8 points.
void BuildLegacyPageFooter(TSPaperPrefs& APaperPrefs, const QString& AFontName, bool ATitle, bool ADateTime,
                           bool APages, bool AUser);
