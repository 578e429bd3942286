// The free routines the query model shares: finders by identifying keys, mappings between
// enumerations, description texts, the best fitting period, the notice for missing objects,
// the orders of facts, table trees and measures, and what the datamart gives every part of
// the model (the user's grant, the first day of the week, the format settings).
#pragma once

#include <QString>

#include "foundation/datetime.h"
#include "foundation/formatsettings.h"
#include "foundation/gridcellstyle.h"
#include "foundation/list.h"
#include "foundation/types.h"
#include "formats/formattypes.h"

class TSFact;
class TSFamily;
class TSFilter;
class TSGrant;
class TSPeriod;
class TSPlayGroundObject;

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
// The first (or last) full week of the period of the scale holding ADate: the week holding the
// period's first day when that day is less than four days into it, else the next week (and
// likewise backwards from the last day). Days and weeks give the period's first (last) day.
TDateTime WeekOfPeriodDate(TDateTime ADate, TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek, bool AFirst);

// ---- orders (strict weak orders for TSList::Sort, which is stable)
int CompareFactsByFamilyId(TSObject* AItem1, TSObject* AItem2);
// Puts measures in dependency order: every measure that is not calculated first, in list
// order; then each calculated measure after the calculated measures it requires, the
// earlier in the list first wherever the dependencies leave a choice. A cycle (which the
// library marks invalid) does not loop: its members keep their list order.
void SortMeasuresByDependency(TSList& AMeasures);
