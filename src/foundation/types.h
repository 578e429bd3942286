// The shared vocabulary: enumerations whose value names are written into files,
// their sets, and the small value records used across the program.
#pragma once

#include <QString>

#include <array>

#include "foundation/datetime.h"
#include "foundation/enumeration.h"

// Type of a value, data column or record field.
TS_ENUM(TSDataType,
        dtBoolean, dtChar, dtDate, dtDateTime, dtDouble, dtInteger, dtLongVarChar, dtSmallint,
        dtVarChar, dtWideChar, dtWideVarChar)

// Family of a data type.
TS_ENUM(TSDataTypeKind,
        dtkBoolean, dtkDateTime, dtkNumber, dtkString)

// Sort order of a level, column or list.
TS_ENUM(TSSortOrder,
        soAscending, soDescending, soNone)

// Direction of a two-colour gradient.
TS_ENUM(TSGradientKind,
        gkFromLeftToRight, gkFromRightToLeft, gkFromTopToBottom, gkFromBottomToTop)

// States of a TSList.
TS_ENUM(TSListState,
        lsAllAssigned, lsAutoSort, lsCanAssignAll, lsCanMove, lsReserved, lsSortedByCode)
using TSListStates = TSSet<TSListState>;

// Scale of a period: the first ten are linear (a period is a stretch of the time line),
// the last fourteen cyclic (a position inside a larger period, the same in every year or month).
TS_ENUM(TSPeriodScale,
        psDay, psWeek, ps10Days, ps15Days, psMonth, ps2Months, ps3Months, ps4Months, ps6Months,
        ps12Months, psDayOfTheWeek, psDayOfTheMonth, psDayOfTheYear, psWeekOfTheMonth, psWeekOfTheYear,
        ps10DaysOfTheMonth, ps10DaysOfTheYear, ps15DaysOfTheMonth, ps15DaysOfTheYear, psMonthOfTheYear,
        ps2MonthsOfTheYear, ps3MonthsOfTheYear, ps4MonthsOfTheYear, ps6MonthsOfTheYear)

// Colour slots of a chart style.
TS_ENUM(TSChartStyleColor,
        cscHotText, cscSelection, cscSelectionText)

// Colour slots of a sheet style.
TS_ENUM(TSSheetStyleColor,
        sscBackground, sscDescriptionText, sscHotText, sscMarkedText, sscNotMarkedText, sscSelection,
        sscSelectionText, sscSortArrow)

// What a column header shows.
TS_ENUM(TSColumnHeaderMode,
        chmDisplay, chmDisplayAndUnitOfMeasurement, chmUnitOfMeasurement, chmValue, chmValueAndDisplay)

// Kind of document file (its extension comes with the product settings).
TS_ENUM(TSCustomFileKind,
        cfkQuery, cfkPackage, cfkWorkArea)

// How a document opens: on its design page, printed at once, or on its view page.
TS_ENUM(TSOpenMode,
        omDesign, omPrint, omView)

// The page a document window shows.
TS_ENUM(TSPageMode,
        pmDesign, pmView)

// Marks of a document file: opened by an add-on, in the favourites, read from a legacy file.
TS_ENUM(TSCustomFileFlag,
        cffAddon, cffFavorite, cffLegacy)
using TSCustomFileFlags = TSSet<TSCustomFileFlag>;

// The parts of a query, a sheet, a chart or a report that a document can protect from changes.
TS_ENUM(TSProtectionKind,
        prkChartSerieses, prkChartFormat, prkChartLook, prkReportParams, prkReportFormat, prkReportLook,
        prkReportCoverPrefs, prkReportPaperPrefs, prkRequestSceneries, prkRequestTime, prkRequestExtendedMode,
        prkRequestLevelEntities, prkRequestQuantityEntities, prkRequestFilters, prkResponseSheets,
        prkResponseSheetLevels, prkResponseSheetColumns, prkResponseSheetAlarms, prkResponseSheetSort,
        prkResponseSheetTopMode, prkResponseSheetShelfMode, prkResponseSheetCustomValues,
        prkResponseSheetChartMode, prkResponseSheetName, prkResponseSheetFormat, prkResponseSheetLook)
using TSProtectionKinds = TSSet<TSProtectionKind>;

// Horizontal alignment of text.
TS_ENUM(TSHorizontalAlignment,
        haLeft, haCenter, haRight)

// Vertical alignment of text.
TS_ENUM(TSVerticalAlignment,
        vaTop, vaCenter, vaBottom)

// How a picture fills an area.
TS_ENUM(TSPicturePosition,
        ppCenter, ppStretch, ppTile)

// Which text extent is measured.
TS_ENUM(TSExtentKind,
        ekHeight, ekWidth)

// Kind of pattern or style file (its extension comes with the product settings).
TS_ENUM(TSPatternObjectKind,
        pokChartStyle, pokCoverStyle, pokFilter, pokPaperPattern, pokPaperStyle, pokSheetPrintoutStyle,
        pokSheetStyle, pokSQLQuery)

// Kind of a sheet section.
TS_ENUM(TSSectionKind,
        sckItem, sckPrimary, sckSecondary, sckCompare, sckSeasonCompare)

// Kind of chart series.
TS_ENUM(TSSeriesKind,
        skData, skCumulative, skAverage, skMovingAverage, skCurveFitting, skMomentum, skTrend)
using TSSeriesKinds = TSSet<TSSeriesKind>;

// Kind of a numbered message.
TS_ENUM(TSEventKind,
        ekError, ekWarning, ekInfo, ekQuestion)

// Kind of client of the remote service.
TS_ENUM(TSTCPClientKind,
        tckRemoteAccess, tckRemoteControl)

// The state flags of model objects.
TS_ENUM(TSObjectState,
        osActive, osAutomatic, osClosing, osDataTyped, osDeleting, osDirty, osDisabled, osExpanded,
        osHasErrors, osHasInfos, osHasWarnings, osHidden, osInternal, osInvalid, osInvalidChanged,
        osLegacy, osModified, osOffline, osOpened, osOpenFailed, osOpening, osOutdated, osPrepared,
        osProtected, osReserved, osStructural, osPublic, osUnchecked, osUnsynchronized, osUnwritten,
        osUpdated, osUpdating)
using TSObjectStates = TSSet<TSObjectState>;

// The kind of a computed display (value column) of a sheet.
TS_ENUM(TSDisplayKind,
        dkNone, dkAvg, dkAvgDetail, dkAvgLower, dkCalc, dkCount, dkCountDetail, dkCounter, dkCountLower,
        dkComp, dkCompPerc, dkCum, dkCumPerc, dkDataCell, dkDev, dkDevPerc, dkGroupCalc, dkGroupList,
        dkGroupPeriod, dkIncNext, dkIncNextPerc, dkIncPrev, dkIncPrevPerc, dkMax, dkMaxDetail,
        dkMaxLower, dkMin, dkMinDetail, dkMinLower, dkPerc, dkPercPivot, dkPercTotal, dkPeriod, dkSeek,
        dkSystem)
using TSDisplayKinds = TSSet<TSDisplayKind>;

// The class family of a display (value column) of a sheet.
TS_ENUM(TSDisplayType,
        dtNone, dtCompare, dtCounter, dtValue, dtStat, dtSystem)

// The interval of a query a value belongs to.
TS_ENUM(TSIntervalKind,
        ikRequest, ikWeek, ik10Days, ik15Days, ikMonth, ik2Months, ik3Months, ik4Months, ik6Months, ik12Months,
        ikTotal)

// The size of toolbar icons, and the menu animation of the toolbars; the user's toolbar
// preferences store both by name.
TS_ENUM(TSIconKind,
        ikSmall, ikMedium, ikLarge)
TS_ENUM(TSBarMenuAnimation,
        maNone, maRandom, maUnfold, maSlide, maFade)

// The kinds of sheet: lookup (list), response and scan sheets.
TS_ENUM(TSSheetKind,
        shkLookup, shkResponse, shkScan)

// The kinds of report printed from a query.
TS_ENUM(TSReportKind,
        rkResponseSheet, rkChart, rkListSheet)

// What a user may do with documents; documents and packages keep sets of them too.
TS_ENUM(TSPermission,
        peDesign, peExport, peLoad, pePrint, peProtect, peSave, peShelfMode)
using TSPermissions = TSSet<TSPermission>;

// The role of a user, from the least to the most rights.
TS_ENUM(TSUserKind,
        ukReader, ukUser, ukDesigner, ukManager, ukAdministrator)

// The period display tags of expressions.
TS_ENUM(TSPeriodDisplayKind,
        pdkDays, pdkMonths, pdkWeeks, pdkYears)

// The kind of a unit of measurement.
TS_ENUM(TSUnitOfMeasurementKind,
        umkDays, umkGeneric, umkHours, umkHundredthsOfAnHour, umkMinutes, umkSeconds, umkWeeks)

// The purpose of a tree control.
TS_ENUM(TSVirtualTreeKind,
        vtkEntities, vtkLevels, vtkQuantities, vtkBookmarks, vtkChecks, vtkColumns, vtkGeneric,
        vtkLayout, vtkObjectChecks, vtkObjectLinks, vtkObjectList, vtkObjectRefs, vtkRepository,
        vtkSeries, vtkWarnings)
using TSVirtualTreeKinds = TSSet<TSVirtualTreeKind>;

// Kind of a repository object.
TS_ENUM(TSRepositoryObjectKind,
        rokAccess, rokAttribute, rokCalendar, rokCatalog, rokConnection, rokCover, rokDatamart,
        rokDatabase, rokDatawarehouse, rokDBMSCatalog, rokDBMSColumn, rokDBMSTable, rokDimension,
        rokDimensionAttribute, rokDimensionTable, rokDimensionTableField, rokDocument,
        rokDocumentFormat, rokEMailAddress, rokEventLog, rokFact, rokFamily, rokFolder, rokFTPServer,
        rokFTPService, rokHookDay, rokHTTPService, rokGrant, rokLanguage, rokLANService, rokLibrary,
        rokLocalization, rokMeasure, rokMeasurement, rokMeasureTable, rokMeasureTableField, rokPaper,
        rokPeriod, rokPeriodTable, rokPeriodTableField, rokPresentation, rokProfile, rokPublication,
        rokPublisher, rokPublisherProcessingService, rokRemoteAccessService, rokRemoteProcessingService,
        rokRemoteServer, rokRestriction, rokSMTPSender, rokSMTPServer, rokSMTPService, rokSQLEngine,
        rokSQLView, rokSystemTable, rokSystemTableField, rokTemplate, rokTheme, rokUnitOfMeasurement,
        rokUser, rokUserManager)
using TSRepositoryObjectKinds = TSSet<TSRepositoryObjectKind>;

// The commands of the remote-access line protocol, sent as their names (the protocol belongs to data access, subsystem 4).
TS_ENUM(TSTCPCommandKind,
        tckNone, tckAbort, tckBreakExec, tckClearConnection, tckClearEventLog, tckCloseDatamart,
        tckCloseDatamartPrefs, tckConnect, tckContinueService, tckDisconnect, tckExecCommand,
        tckExecSelect, tckNoop, tckOpenDatamart, tckOpenDatamartPrefs, tckPauseService, tckProcessTimer,
        tckRestoreLogin, tckRun, tckRunCustom, tckSendInitEvents, tckSendInitMacros, tckSendNewMacros,
        tckSetPassword, tckValidateLogin)

// Built-in captions, one per kind; each datamart language may rename them.
TS_ENUM(TSSystemStringKind,
        sskBandItem, sskBandTotal, sskItemCode, sskItemDescription, sskItemCounter, sskLabelGrandTotal,
        sskLabelNull, sskQuantityAvg, sskQuantityCount, sskQuantityCum, sskQuantityCumPerc,
        sskQuantityDetail, sskQuantityDev, sskQuantityDevPerc, sskQuantityDown, sskQuantityIncNext,
        sskQuantityIncNextPerc, sskQuantityIncPrev, sskQuantityIncPrevPerc, sskQuantityLower,
        sskQuantityMain, sskQuantityMax, sskQuantityMin, sskQuantityPercPivot, sskQuantityPercTotal,
        sskQuantityPerc, sskSeriesAverage, sskSeriesCumulative, sskSeriesCurveFitting, sskSeriesData,
        sskSeriesMomentum, sskSeriesMovingAverage, sskSeriesTrend, sskTimeUnitDays, sskTimeUnitHours,
        sskTimeUnitHundredthsOfAnHour, sskTimeUnitMinutes, sskTimeUnitSeconds, sskTimeUnitWeeks)

// Styles of a font.
TS_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSSet<TFontStyle>;

// A colour as stored: 0x00BBGGRR, or a negative value naming a system colour
// (foundation/color.h turns it into a QColor).
using TColor = qint32;

// A stretch of time; both ends NullDateTime when cleared.
struct TSTimeRange {
  TDateTime BeginDateTime = NullDateTime;
  TDateTime EndDateTime = NullDateTime;

  void Clear() { BeginDateTime = EndDateTime = NullDateTime; }
  // The whole days between the two ends, plus one.
  int GetDayCount() const;
  // Narrows the range to its overlap with ARange; no overlap clears it.
  void Intersect(const TSTimeRange& ARange);
  bool operator==(const TSTimeRange&) const = default;
};

// A rectangle in device units, with its size.
struct TSPrintArea {
  qint32 Bottom = 0;
  qint32 Height = 0;
  qint32 Left = 0;
  qint32 Right = 0;
  qint32 Top = 0;
  qint32 Width = 0;
  bool operator==(const TSPrintArea&) const = default;
};

struct TSFontParams {
  TColor Color = 0;
  QString Name;
  qint16 Size = 0;
  TFontStyles Style;
  bool operator==(const TSFontParams&) const = default;
};

// The built-in captions of one language, indexed by the ordinal of TSSystemStringKind.
using TSSystemStringArray = std::array<QString, EnumCount<TSSystemStringKind>()>;

TSDataTypeKind GetDataTypeKind(TSDataType AType);
// True for the types whose entities store a size.
bool DataTypeHasSize(TSDataType AType);
// Compares two value buffers as the data type lays them out in memory: the same address
// is equal, a missing side unequal.
bool IsEqualData(const void* ABuffer1, const void* ABuffer2, TSDataType AType);

// Greeting codes of the remote service: "600" + ordinal.
bool CodeToTCPClientKind(const QString& AText, TSTCPClientKind& AKind);
QString TCPClientKindToCode(TSTCPClientKind AKind);

// How values combine when a record or a pile aggregates them.
TS_ENUM(TSAggregationKind,
        dakNone, dakAvg, dakCalc, dakCopy, dakCountDistinct, dakMax, dakMin, dakSum, dakSumUnique)

// Where an exclusive value aggregates: at its exclusive level only, or over the lower ones.
TS_ENUM(TSAggregationLevelKind,
        alkExclusive, alkLower)

// The state of a fetched or aggregated value.
TS_ENUM(TSFetchFlag,
        ffDummy, ffExtendedVirtual, ffNull, ffShared, ffUndefined, ffVirtual)
using TSFetchFlags = TSSet<TSFetchFlag>;

// The aggregate function of a value.
TS_ENUM(TSFunctionKind,
        fkAvg, fkCalc, fkCount, fkCountDistinct, fkMax, fkMin, fkNone, fkSum)

// The comparison of a filter.
TS_ENUM(TSFilterOperator,
        foNotDefined, foEqual, foNotEqual, foGreater, foGreaterOrEqual, foSmaller, foSmallerOrEqual, foLike,
        foBetween, foFromEqualTo, foFromToEqual, foFromTo)

// Whether filters of a list are active (the set of a list holds each state some filter has).
TS_ENUM(TSFilterState,
        fsActive, fsInactive)
using TSFilterStates = TSSet<TSFilterState>;

// The place of a data block in its stack.
TS_ENUM(TSLevelKind,
        lvDetail, lvMaster, lvTotal)

// Whether a value names members (items) or measures them (quantities).
TS_ENUM(TSValueKind,
        vkItem, vkQuantity)

TS_ENUM(TSValueState,
        vsCompareAbs, vsCompareDelta, vsComparePerc, vsGroupable, vsNullAsZero, vsMultiSection, vsShowSign,
        vsSummable)
using TSValueStates = TSSet<TSValueState>;

// The states of a display, handed down from the data cell it shows.
TS_ENUM(TSDisplayState,
        dsDateTimeAsString, dsDefaultVisible, dsEmpty, dsExclusiveHigher, dsExtended, dsHasExclusiveDataParser,
        dsHasMinMaxDoubles, dsHidden, dsNotApplicable, dsNullAsZero, dsShowExtendedRow)
using TSDisplayStates = TSSet<TSDisplayState>;

// What a column of a level shows.
TS_ENUM(TSColumnKind,
        ckCode, ckCounter, ckDescription, ckNone, ckOptional, ckQuantity)
