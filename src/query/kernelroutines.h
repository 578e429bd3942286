// The free routines the query model shares: finders by identifying keys, mappings between
// enumerations, description texts, the best fitting period, the notice for missing objects,
// the orders of facts, table trees and measures, and what the datamart gives every part of
// the model (the user's grant, the first day of the week, the format settings).
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "foundation/datetime.h"
#include "foundation/formatsettings.h"
#include "foundation/gridcellstyle.h"
#include "foundation/list.h"
#include "foundation/types.h"
#include "formats/formattypes.h"
#include "formats/sheetoptions.h"
#include "formats/seriesoption.h"

class TSColumnOption;
class TSCustomValue;
class TSDataArray;
class TSDataBlock;
class TSDataParser;
class TSDataStack;
class TSFact;
class TSItemOption;
class TSItemSheetStyleOption;
class TSLevelEntity;
class TSLevelOption;
class TSRepositoryObject;
class TSRequest;
class TSSection;
class TSSectionOption;
class TSSlice;
class TSSeriesOption;
class TSSliceOption;
class TSTableTree;
class TSValue;
class TSValueOption;
class TSWarning;
class TSFamily;
class TSFilter;
class TSGrant;
class TSPeriod;
class TSPlayGroundObject;
class TSShelf;
class TSDisplay;
class TSDisplayColumn;
class TSLevel;
class TSSortBuffer;
class TSSortOption;

// ---- what the datamart gives
// The grant of the user working on the object's datamart; nullptr when there is none.
TSGrant* GetPlayGroundGrant(const TSPlayGroundObject* AObject);
// The first day of the week of the datamart's catalog (1 = Monday); Monday without one.
int GetDatamartBeginOfWeek(const TSPlayGroundObject* AObject);
// The demo datamart, whose today is fixed.
bool IsDemoDatamart(const TSPlayGroundObject* AObject);
// The datamart's grant of full rights (template queries run under it); nullptr without one.
TSGrant* GetFullRightsGrant(const TSPlayGroundObject* AObject);
// The datamart's format settings; the user's default format without a datamart.
const TFormatSettings& GetDatamartFormatSettings(const TSPlayGroundObject* AObject);

// ---- finders: the first item whose keys match, nullptr when none (or for a nil list)
TSFact* FindFactByFamily(const TSList* AList, const TSFamily* AFamily);
TSDataBlock* FindDataBlock(const TSDataStack& ADataStack, const TSLevelEntity* ALevelEntity);
TSColumnOption* FindColumnOption(const TSList* AList, const TSValue* AValue, const TSLevelEntity* ALevelEntity,
                                 TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                                 int AIntervalId, TSDisplayType ADisplayType, TSDisplayKind ADisplayKind,
                                 bool AIsLabel);
TSItemOption* FindItemOption(const TSList* AList, TSBandKind ABandKind, const TSDataArray& ADataArray);
TSItemSheetStyleOption* FindItemSheetStyleOption(const TSList* AList, const TSValue* AValue,
                                                 TSSheetObjectKind ASheetObjectKind, TSSectionKind ASectionKind,
                                                 int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId,
                                                 TSDisplayType ADisplayType, TSDisplayKind ADisplayKind);
TSLevelOption* FindLevelOption(const TSList* AList, const TSRepositoryObject* ALevelEntity);
TSLevel* FindLevel(const std::vector<TSLevel*>& ALevels, const TSLevelEntity* ALevelEntity);
TSSortBuffer* FindSortBuffer(const std::vector<TSSortBuffer*>& ABuffers, const TSDisplay* ASortDisplay);
TSSortOption* FindSortOption(const TSList* AList, const TSDisplayColumn* ADisplayColumn);
TSSection* FindSection(const std::vector<std::unique_ptr<TSSection>>& ASections, TSSectionKind AKind, int ASeasonId,
                       TSIntervalKind AIntervalKind, int AIntervalId);
TSSectionOption* FindSectionOption(const TSList* AList, TSSectionKind ASectionKind, int ASeasonId,
                                   TSIntervalKind AIntervalKind, int AIntervalId);
TSSeriesOption* FindSeriesOption(const TSList* AList, const TSValue* AValue, TSSeriesKind ASeriesKind,
                                 TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                                 int AIntervalId);
// A code, counter or description slice by its kind alone; a quantity slice also by its
// value and section.
TSSliceOption* FindSliceOption(const TSList* AList, TSSliceKind ASliceKind, const TSValue* AValue,
                               TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                               int AIntervalId);
TSSlice* FindSlice(const std::vector<std::unique_ptr<TSSlice>>& ASlices, const TSValue* AValue);
TSValueOption* FindValueOption(const TSList* AList, const TSValue* AValue);
// The caption of a filter's comparison, with one "%s" per bound ("Da %s (incluso) a %s (incluso)").
QString FilterOperatorText(TSFilterOperator AOperator);
// The shelf whose levels are ALevelEntities, in the same order.
TSShelf* FindShelf(const TSList* AList, const TSList& ALevelEntities);

// ---- mappings
TSGridBandKind SectionKindToGridBandKind(TSSectionKind ASectionKind);
// The interval kind of a scale from a week to twelve months; false for the day and the
// cyclic scales, which have no interval kind (they are skipped).
bool PeriodScaleToIntervalKind(TSPeriodScale APeriodScale, TSIntervalKind& AIntervalKind);
TSSeriesKinds GetSeriesKinds(TSChartKind AChartKind);
int ColumnKindRank(TSColumnKind AColumnKind);

// ---- texts
// The descriptions of the items AFirst..ALast joined with ", "; empty when ALast < AFirst.
QString JoinDescriptions(const TSList& AList, int AFirst, int ALast);
// The facts' time dimensions' descriptions, sorted, each once, joined with ", ".
QString GetTimeDimensionsDescription(const TSList& AFacts);
// fsActive when some filter of the list is active, fsInactive when some is not.
TSFilterStates GetFilterStates(const TSList& AFilters);
// Rebuilds the texts a filter shows: one line per item (the first with its operator's text,
// a range in one line), the description joining them, and where it applies and whether it
// lets nulls pass.
void UpdateFilterDescription(TSFilter& AFilter);
// Message 9456 for a datamart or data warehouse without a code, else 9455 with the code.
void NotifyMissingObject(const QString& ACode, TSRepositoryObjectKind AKind);

// ---- periods
// Of the periods that both given periods include and whose periods begin exactly on
// ABeginDate and end exactly on AEndDate, the one with the most days (the earlier on a tie).
TSPeriod* FindBestFittingPeriod(const TSList& APeriods, const TSPeriod* APeriodA, const TSPeriod* APeriodB,
                                TDateTime ABeginDate, TDateTime AEndDate);
// Whether the days ABeginDate to AEndDate are whole periods of APeriod.
bool IsWholePeriods(const TSPeriod* APeriod, TDateTime ABeginDate, TDateTime AEndDate);
// The period a range of days is named in: APreferred when the range is whole periods of it,
// otherwise the coarsest of the request's scale periods it is whole periods of (APreferred
// when there is none), so that a caption never names more or less than the range holds.
const TSPeriod* RangeNamingPeriod(const TSRequest* ARequest, const TSPeriod* APreferred, TDateTime ABeginDate,
                                  TDateTime AEndDate);
// The first (or last) full week of the period of the scale holding ADate: the week holding the
// period's first day when that day is less than four days into it, else the next week (and
// likewise backwards from the last day). Days and weeks give the period's first (last) day.
TDateTime WeekOfPeriodDate(TDateTime ADate, TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek, bool AFirst);

// ---- orders (strict weak orders for TSList::Sort, which is stable)
int CompareFactsByFamilyId(TSObject* AItem1, TSObject* AItem2);
// Column options by row, then position in the row, then grid left; nil after everything.
int CompareColumnOptions(TSObject* AItem1, TSObject* AItem2);
// Within a row by position; across rows by the column's left edge, then its right edge (a
// right-aligned column's counting as the largest), then the row.
int CompareColumnOptionsByGridBounds(TSObject* AItem1, TSObject* AItem2);
// Within a row by position; across rows by the column's right edge, then the row.
int CompareColumnOptionsByGridRight(TSObject* AItem1, TSObject* AItem2);
// Within a row by position; across rows by grid left, then the row.
int CompareColumnOptionsByGridLeft(TSObject* AItem1, TSObject* AItem2);
// Section and band object options (sections and slices) by left position.
int CompareSectionOptionsByLeftPosition(TSObject* AItem1, TSObject* AItem2);
int CompareSeriesOptionsByPosition(TSObject* AItem1, TSObject* AItem2);
// Puts measures in dependency order: every measure that is not calculated first, in list
// order; then each calculated measure after the calculated measures it requires, the
// earlier in the list first wherever the dependencies leave a choice. A cycle (which the
// library marks invalid) does not loop: its members keep their list order.
void SortMeasuresByDependency(TSList& AMeasures);
// Custom values by code (case-sensitive), each after the values its formula reads; the same
// for data parsers, on their values. Both stable where nothing else decides.
void SortCustomValues(TSList& ACustomValues);
void SortDataParsers(std::vector<TSDataParser*>& ADataParsers);
// Warnings by their message's kind, then its number, each kept in its place among equals.
void SortWarnings(TSList& AWarnings);
