// The enumerations of formats, looks, styles and options whose value names are stored
// in files, with their sets; the chart vocabulary lives here until the charts library
// exists, so that every file keeps one spelling of each name.
#pragma once

#include "foundation/types.h"

// ---- sheet model vocabulary that formats and styles store
TS_ENUM(TSAlarmKind, akNone, akLowLow, akLow, akHigh, akHighHigh)
TS_ENUM(TSBandKind, bkItem, bkData, bkTotal)
TS_ENUM(TSSheetObjectKind, sokBand, sokColumn, sokLevel, sokSection, sokSector, sokSeries, sokSlice)
TS_ENUM(TSOptionFlag,
        ofAssignMeasureCompareDelta, ofAutoWidth, ofBlanked, ofCanWrapPrintoutText, ofCompareDelta,
        ofDisplayColumnVisible, ofHeaderVisible, ofHideInvalid, ofMinimizeColumnsWidth, ofNew, ofRightAligned,
        ofSizing, ofVisiblePending)
using TSOptionFlags = TSSet<TSOptionFlag>;

// ---- sheet and printout styles
TS_ENUM(TSSheetStyleOption, ssoCollapseBorders, ssoCutBandHeaderCorner, ssoUseDescriptionTextColor)
using TSSheetStyleOptions = TSSet<TSSheetStyleOption>;
// The two names match the first two of TSSheetStyleOption but for the prefix. As files store the
// names, a set written for one enumeration does not read as the other.
TS_ENUM(TSSheetPrintoutStyleOption, rsoCollapseBorders, rsoCutBandHeaderCorner)
using TSSheetPrintoutStyleOptions = TSSet<TSSheetPrintoutStyleOption>;

// ---- formats and looks
TS_ENUM(TSAxisFormatOption,
        afoHideLabelOnAxis, afoShowAxis, afoShowGrid, afoShowGridBand, afoShowLabels, afoShowMinorGrid,
        afoShowTitle)
using TSAxisFormatOptions = TSSet<TSAxisFormatOption>;
// Files before version 7000000 stored cfoShowFooter and cfoShowSubFooter with each other's
// meaning, and TSChartFormat::ReadTag swaps them. The names here carry the present meaning, so
// renaming either one must take that step into account.
TS_ENUM(TSChartFormatOption,
        cfoAutomaticLegends, cfoShow3D, cfoShowChartLegend, cfoShowFooter, cfoShowSeriesesLegend,
        cfoShowSubFooter, cfoShowSubTitle, cfoShowTitle)
using TSChartFormatOptions = TSSet<TSChartFormatOption>;
// The best and the custom page size are separate members, so the type itself allows both or
// neither. The program defaults include only cloBestChartPageSize, beside a page size of 20.
TS_ENUM(TSChartLayoutOption,
        cloBestChartPageSize, cloCustomChartPageSize, cloHideSheet, cloUniformAxisScale, cloUniformChartRect,
        cloUniformItemSize)
using TSChartLayoutOptions = TSSet<TSChartLayoutOption>;
// With one member the set has two states, empty or holding loAutomaticStyle, and so serves as a
// stored flag.
TS_ENUM(TSLookOption, loAutomaticStyle)
using TSLookOptions = TSSet<TSLookOption>;
// A single choice, stored by TSReadPrefs as one name, while TSReadOption below is stored as a set.
TS_ENUM(TSReadMode, rmAllLevels, rmCurrentBottomLevel, rmCurrentPage)
TS_ENUM(TSReadOption, roMarkedOnly)
using TSReadOptions = TSSet<TSReadOption>;
// Each name must be "lh" followed by the exact name of a TSSheetPrintoutFormatOption, because
// GetSheetPrintoutFormatOption cuts two characters and looks up the rest: lhspfoRepeatHeads gives
// spfoRepeatHeads. The order of the values is free, their spelling is not.
TS_ENUM(TSLayerSheetPrintoutFormatOption,
        lhspfoPrintHeads, lhspfoPrintItemColumnHeaders, lhspfoPrintItemsOnTotals, lhspfoPrintItemSliceHeaders,
        lhspfoPrintRowNumbers, lhspfoPrintTotals, lhspfoPrintTotalsOnHeads, lhspfoRepeatHeads,
        lhspfoSkipNullItemsOnHeads, lhspfoSkipRedundantNulls, lhspfoSkipRedundantTotals)
using TSLayerSheetPrintoutFormatOptions = TSSet<TSLayerSheetPrintoutFormatOption>;
// The prefix sfo is shared with TSSeriesFormatOption, and some names nearly coincide:
// sfoShowUnitOfMeasurements here, sfoShowUnitOfMeasurement there. TSSheetFormat::ReadTag switches
// on some of these for older files, so an option added later may need a version test there if old
// files are to keep their behaviour.
TS_ENUM(TSSheetFormatOption,
        sfoAutoSectionPosition, sfoGroupSectionsBySectionKind, sfoHideExtendedRow, sfoHideNotAvailableGroups,
        sfoHideRedundantHeaders, sfoMultiLineCells, sfoMultiLineHeaders, sfoShowColumnHeaders, sfoShowLevelLabels,
        sfoShowLevelHeaders, sfoShowLevelModesIcons, sfoShowOmissis, sfoShowPivotTotals, sfoShowRowNumbers,
        sfoShowSeasonsFromLast, sfoShowSectionHeaders, sfoShowSliceHeaders, sfoShowSortArrows, sfoShowTitle,
        sfoShowTopModeCaptions, sfoShowTotals, sfoShowUnitOfMeasurements, sfoShowVerboseColumnHeaders,
        sfoShowZeros)
using TSSheetFormatOptions = TSSet<TSSheetFormatOption>;
// Eleven of these have a per-layer twin in TSLayerSheetPrintoutFormatOption. Renaming one of them
// means renaming its twin as well, and also affects the files that store the old name.
TS_ENUM(TSSheetPrintoutFormatOption,
        spfoAutoLevelHeaderIndent, spfoKeepBodyOnPage, spfoKeepPivotItemOnPage, spfoMinimizeColumnsWidth,
        spfoMinimizePageCount, spfoMultiLineCells, spfoMultiLineHeaders, spfoPrintAlarms, spfoPrintColumnHeaders,
        spfoPrintHeads, spfoPrintItemColumnHeaders, spfoPrintItemsOnTotals, spfoPrintItemSliceHeaders,
        spfoPrintRowNumbers, spfoPrintSectionHeaders, spfoPrintSliceHeaders, spfoPrintTitle, spfoPrintTotals,
        spfoPrintTotalsOnHeads, spfoRepeatHeads, spfoRepeatItemBand, spfoSkipNullItemsOnHeads,
        spfoSkipRedundantColumnHeaders, spfoSkipRedundantNulls, spfoSkipRedundantPivotHeaders,
        spfoSkipRedundantSectionHeaders, spfoSkipRedundantSliceHeaders, spfoSkipRedundantTotals)
using TSSheetPrintoutFormatOptions = TSSet<TSSheetPrintoutFormatOption>;

// ---- chart vocabulary
TS_ENUM(TSChartKind, ckHorizontal, ckPies, ckVertical)
TS_ENUM(TSChartSeriesStyle,
        cssBar, cssLine, cssLineStairs, cssLineInvertedStairs, cssArea, cssAreaStairs, cssAreaInvertedStairs,
        cssPie, cssPoint)
TS_ENUM(TSChartSeriesKind, cskArea, cskBar, cskLine, cskPie, cskPoint)
TS_ENUM(TSChartSeriesFamily, csfAxis, csfPie)
TS_ENUM(TSBarSeriesStyle,
        bssBar, bssCylinder, bssCone, bssInvertedCone, bssPyramid, bssInvertedPyramid, bssDiamond, bssEllipse,
        bssArrow, bssInvertedArrow)
TS_ENUM(TSAxisKind, akItem, akPrimary, akSecondary)
TS_ENUM(TSChartTitleKind, ctkFooter, ctkTitle, ctkSubFooter, ctkSubTitle)
TS_ENUM(TSLegendKind, lkChart, lkSerieses)
using TSLegendKinds = TSSet<TSLegendKind>;
// Used as a set, so one legend can name several kinds of item at once.
TS_ENUM(TSLegendItemKind, likData, likSection, likSeries, likSlice)
using TSLegendItemKinds = TSSet<TSLegendItemKind>;
// Also a set: columns and rows can be chosen together, and an empty set chooses neither.
TS_ENUM(TSLegendItemDataKind, lidkOnColumns, lidkOnRows)
using TSLegendItemDataKinds = TSSet<TSLegendItemDataKind>;
// The sides run clockwise from the left. The set type can hold several sides, while a single
// TSLegendAlignment names one.
TS_ENUM(TSLegendAlignment, lgaLeft, lgaTop, lgaRight, lgaBottom)
using TSLegendAlignments = TSSet<TSLegendAlignment>;
TS_ENUM(TSWallKind, wkBack, wkBottom, wkLeft)
TS_ENUM(TSSeriesColorKind, sckAutomatic, sckCustom, sckLinked)
TS_ENUM(TSFunctionPeriodAlign, fpaCenter, fpaFirst, fpaLast)
TS_ENUM(TSSeriesMarkKind, smkAbs, smkPerc, smkItem, smkItemAbs, smkItemPerc, smkSeriesName)
TS_ENUM(TSSeriesMarkFormatOption, smfoMultiLine, smfoShowCallout, smfoShowSymbol)
using TSSeriesMarkFormatOptions = TSSet<TSSeriesMarkFormatOption>;
// A set of one possible member, so its states are automatic color on or off.
TS_ENUM(TSSeriesMarkStyleOption, smsoAutomaticColor)
using TSSeriesMarkStyleOptions = TSSet<TSSeriesMarkStyleOption>;
// These belong to a series, not to a sheet, in spite of the sfo prefix. The program defaults of a
// chart switch on sfoShowMarks for the pie family only.
TS_ENUM(TSSeriesFormatOption,
        sfoShowGreenLine, sfoShowLabels, sfoShowMarks, sfoShowMinorTicks, sfoShowRedLine, sfoShowTicks,
        sfoShowUnitOfMeasurement, sfoShowYellowLine)
using TSSeriesFormatOptions = TSSet<TSSeriesFormatOption>;
// One possible member again: the set is either empty or asks for full width.
TS_ENUM(TSChartTitleFormatOption, ctfoFullWidth)
using TSChartTitleFormatOptions = TSSet<TSChartTitleFormatOption>;
// The two options are independent, so custom item formats can be combined with drawing on the
// chart or used without it.
TS_ENUM(TSLegendFormatOption, lfoCustomLegendItemsFormat, lfoDrawOnChart)
using TSLegendFormatOptions = TSSet<TSLegendFormatOption>;

// ---- chart appearance elements
TS_ENUM(TSChartBackgroundKind, cbkBrush, cbkColor, cbkGradient, cbkTexture, cbkTransparent)
TS_ENUM(TSWallPaperKind, wpkColor, wpkGradient, wpkPicture, wpkTexture)
TS_ENUM(TSChartBandKind, cbnkColor, cbnkGradient)
TS_ENUM(TSChartGradientDirection,
        cgdTopBottom, cgdBottomTop, cgdLeftRight, cgdRightLeft, cgdFromCenter, cgdFromTopLeft, cgdFromBottomLeft,
        cgdRadial, cgdDiagonalUp, cgdDiagonalDown)
TS_ENUM(TSChartGradientOption, cgoUseMiddleColor)
using TSChartGradientOptions = TSSet<TSChartGradientOption>;
// The only option is rounding, so an empty set means a shape that is not rounded.
TS_ENUM(TSChartShapeOption, csoRounded)
using TSChartShapeOptions = TSSet<TSChartShapeOption>;
// The chart platform's own names, which the files store as they stand.
TS_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate)
TS_ENUM(TPenEndStyle, esRound, esSquare, esFlat)
TS_ENUM(TSeriesPointerStyle,
        psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar, psDiamond, psSmallDot,
        psNothing, psLeftTriangle, psRightTriangle, psHexagon, psVisual, psDonut, psArrow)

// ---- custom trees
TS_ENUM(TSCustomTreeNodeKind, ctokFavoritesItem, ctokFolder, ctokItem)

// ---- exports and packages
TS_ENUM(TSExportKind, ekXLS, ekHTM, ekPDF, ekCSV, ekPNG, ekJPG, ekEMF, ekBMP)
TS_ENUM(TSExportMode, emSheet, emChart, emReport)
using TSExportModes = TSSet<TSExportMode>;
// Some of these have counterparts in TSExportPrefsOption with another spelling, such as
// efoCustomImageSize and epoCustomIMGSize. Exchanging the prefix does not turn one into the other,
// so they have to be matched value by value.
TS_ENUM(TSExportFormatOption,
        efoAutoFitColumns, efoBooleanAsString, efoCustomImageSize, efoDateTimeAsString, efoExcludeHeaders,
        efoFreezePanes, efoKeepImageSizeRatio, efoMergeCells, efoMultiLineCells, efoMultiLineHeaders,
        efoMultiLineText, efoMultiRowHeaders, efoQuoteHTMLAttributes, efoTimeUnitAsString)
using TSExportFormatOptions = TSSet<TSExportFormatOption>;
// Image size and its ratio are spelled with IMG here, and files keep that spelling; bringing it in
// line with the export format options would change stored names.
TS_ENUM(TSExportPrefsOption, epoCompressed, epoCustomIMGSize, epoKeepIMGSizeRatio, epoPassword)
using TSExportPrefsOptions = TSSet<TSExportPrefsOption>;
// PDF/A requires embedded fonts, while the font mode below is a separate choice that includes
// pfmDoNotEmbedFonts. The types do not rule out that pair, so code that combines them has to
// consider it.
TS_ENUM(TSPDFFormat, pfPDF, pfPDFA)
TS_ENUM(TSPDFFontMode, pfmDoNotEmbedFonts, pfmEmbedAllFonts, pfmEmbedUsedFonts)
TS_ENUM(TSXLSVersion, xls97, xls2007)
TS_ENUM(TSPackagePrefsOption, ppoLanguage, ppoLocalization, ppoPassword)
using TSPackagePrefsOptions = TSSet<TSPackagePrefsOption>;
