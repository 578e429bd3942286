// Small routines the repository model shares: writers of child objects and of sets of
// references, the field groups that sheet options repeat, conversions of values of the
// previous major version, value helpers, and orderings of repository objects.
#pragma once

#include <functional>
#include <initializer_list>

#include "foundation/dataformatter.h"
#include "foundation/list.h"
#include "foundation/types.h"

class TSAttribute;
class TSDatawarehouse;
class TSDatamart;
class TSDimensionAttribute;
class TSGrant;
class TSGridCellStyle;
class TSRepositoryList;
class TSRepositoryObject;
class TSStyle;
class TSTagFile;
class TSUser;

// Values of files older than version 7000000, read by name for their conversion.
TS_ENUM(TSDisplayType6XXXXXX,
        dtAvg, dtCounter, dtFiller, dtPerc, dtPivotPerc, dtProgAbs, dtProgPerc, dtSystem, dtTotalPerc, dtValue)
TS_ENUM(TSGroupKind6XXXXXX,
        gkNone, gkWeek, gk10Days, gk15Days, gkMonth, gk2Months, gk3Months, gk4Months, gk6Months, gk12Months, gkTotal)

// ---- tag-file writing and reading

// For each list in order, every object not marked osInternal as a nested object under the
// file tag of the list's kind.
void AppendChildObjects(TSTagFile& ATagFile, std::initializer_list<const TSRepositoryList*> ALists);
// Each object as a nested object under the file tag of its own kind.
void AppendTagFileObjects(TSTagFile& ATagFile, std::initializer_list<const TSRepositoryObject*> AObjects);
// One record per list: the kind's file tag, lsAllAssigned, lsAutoSort and, unless all are
// assigned, the code of every listed object (read back by TSRepositoryList::ReadObjectLinks).
void AppendObjectLinks(TSTagFile& ATagFile, std::initializer_list<const TSRepositoryList*> ALists);

void AddDisplayKindAndType(TSTagFile& ATagFile, TSDisplayKind ADisplayKind, TSDisplayType ADisplayType);
// Unknown names leave the values as they were.
void NextDisplayKindAndType(TSTagFile& ATagFile, TSDisplayKind& ADisplayKind, TSDisplayType& ADisplayType);
void AddSectionInterval(TSTagFile& ATagFile, TSSectionKind ASectionKind, qint32 ASeasonId,
                        TSIntervalKind AIntervalKind, qint32 AIntervalId);
void NextSectionInterval(TSTagFile& ATagFile, TSSectionKind& ASectionKind, qint32& ASeasonId,
                         TSIntervalKind& AIntervalKind, qint32& AIntervalId);
// A value name from version 7000000; before, the older texts of the same kinds.
std::optional<TSReportKind> NextReportKind(TSTagFile& ATagFile);

// ---- conversions of values of the previous major version

void ConvertLegacyDisplayType(TSSectionKind ASectionKind, TSDisplayType6XXXXXX ALegacyDisplayType,
                              TSDisplayType& ADisplayType, TSDisplayKind& ADisplayKind);
TSIntervalKind ConvertLegacyGroupKind(TSGroupKind6XXXXXX ALegacyGroupKind);

// ---- value helpers

// Bytes of a fixed-size data type; 0 for the others.
int GetDataTypeSize(TSDataType ADataType);
TSPeriodScale PeriodDisplayKindToPeriodScale(TSPeriodDisplayKind APeriodDisplayKind);
TSDataFormatType UnitKindToDataFormatType(TSUnitOfMeasurementKind AUnitKind);

// Keeps in AStyle the cell style that needs more printer room in the direction of
// AExtentKind (margins plus the font's printer extent, as its prepared painter has them);
// the candidate replaces AStyle only when it needs strictly more. Nothing happens when
// either style is missing or has no painter.
void MaxPrinterExtentStyle(const TSGridCellStyle*& AStyle, const TSGridCellStyle* ACandidate, TSExtentKind AExtentKind);

// ---- lookups (the first match in list order; nullptr when none matches)

// In a list of dimension attributes: the one of the attribute, or of an attribute whose
// code is exactly ACode.
TSDimensionAttribute* FindDimensionAttribute(const TSList& AList, const TSAttribute* AAttribute);
TSDimensionAttribute* FindDimensionAttributeByCode(const TSList& AList, const QString& ACode);

// The grant (TSGrant) of a list whose datamart is ADatamart.
TSGrant* FindGrantByDatamart(const TSList& AList, const TSDatamart* ADatamart);
// The user a login name designates: a user bound to a system account by the account's name
// (also written "@name", as its caption shows it), any other user by its code, both
// ignoring case. AResult: 0 for one match; 16 when nothing matches; 32, with no user, when
// a second user matches too.
TSUser* FindLoginUser(const TSList& AUsers, const QString& ALoginName, int& AResult);
// The user bound to the account identifier ASID, compared exactly; none for an empty one.
TSUser* FindUserByWinUserSID(const TSList& AUsers, const QString& ASID);
// The cover or paper styles a datamart's preferences offer; installed by the library that
// keeps datamart preferences, none by default.
using TSDatamartStylesProvider = std::function<QList<TSStyle*>(const TSDatamart*, TSPatternObjectKind)>;
void SetDatamartStylesProvider(TSDatamartStylesProvider AProvider);
// A style by exact code: chart, sheet and sheet-printout styles among the registered styles
// of the user preferences; cover and paper styles there first, then among the datamart's
// when one is given. Other kinds and an empty code find nothing.
TSStyle* FindStyleByCode(const TSDatamart* ADatamart, TSPatternObjectKind AKind, const QString& ACode);

// ---- orderings

// Data warehouses matched by a document: by code (case-sensitive), then the opened ones
// first, then those whose connection allows LAN mode first; never 0 for two different data warehouses (creation order decides full ties).
int CompareDatawarehouses(TSObject* AItem1, TSObject* AItem2);
// Calendars (TSCalendar) by first month of the year.
int CompareCalendars(TSObject* AItem1, TSObject* AItem2);
// Periods (TSPeriod) by first month, then scale, then description ignoring case.
int ComparePeriods(TSObject* AItem1, TSObject* AItem2);
// Spannings (TSSpanning): by the code of their dimension ignoring case (two dimensions of
// the same code in a fixed order), then the shortest first.
int CompareSpannings(TSObject* AItem1, TSObject* AItem2);
// Knots (TSKnot) of a union of tables: by their branch's join level, then key fields first,
// then the field's position in its table, then the table with fewer key fields first.
int CompareKnots(TSObject* AItem1, TSObject* AItem2);
// Dimensions (TSDimension): each after its parents, otherwise by code ignoring case.
void SortDimensions(TSList& AList);
// Periods (TSPeriod): a period before those whose scale determines its own (a year
// before its months); otherwise their order stays.
void SortPeriodsByScale(TSList& AList);

// Orders a list in which some items must follow others (AMustFollow(a, b): a comes after
// b, such as a child after its parent): every item after those it must follow, and among
// the items free to come next the smallest by AKeyCompare, earlier position first on ties.
// A relation that is not a sort order (parenthood, scales that include others) is handled
// here rather than by a comparison a sort could not rely on. Items caught in a cycle
// follow in key order.
void SortByPrecedence(TSList& AList, const std::function<bool(TSObject*, TSObject*)>& AMustFollow,
                      const TSListSortCompare& AKeyCompare);
