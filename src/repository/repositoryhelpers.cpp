// Shared repository routines: writers of children and links, field groups, conversions,
// value helpers and orderings.
#include "repository/repositoryhelpers.h"

#include <vector>

#include "repository/datamartstyles.h"

#include "foundation/gridcellstyle.h"
#include "foundation/tagfile.h"
#include "foundation/periodcalendar.h"
#include "foundation/style.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/grant.h"
#include "repository/period.h"
#include "repository/spanning.h"
#include "repository/user.h"
#include "repository/connection.h"
#include "repository/table.h"
#include "repository/tabletree.h"
#include "repository/repositorykind.h"
#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

// ---- tag-file writing and reading ----------------------------------------------------------

void AppendChildObjects(TSTagFile& ATagFile, std::initializer_list<const TSRepositoryList*> ALists) {
  for (const TSRepositoryList* list : ALists) {
    // The tag comes from the list, not from its objects, so it is looked up once and an empty list
    // writes nothing.
    const int fileTag = RepositoryObjectKindToFileTag(list->RepositoryObjectKind);
    for (int i = 0; i < list->Count(); ++i) {
      const TSRepositoryObject* object = list->Item(i);
      if (!object->States.Contains(TSObjectState::osInternal)) ATagFile.AppendTagFileObject(fileTag, object);
    }
  }
}

// Null entries are skipped, so a caller can pass optional objects without testing them first.
void AppendTagFileObjects(TSTagFile& ATagFile, std::initializer_list<const TSRepositoryObject*> AObjects) {
  for (const TSRepositoryObject* object : AObjects)
    if (object) ATagFile.AppendTagFileObject(RepositoryObjectKindToFileTag(object->RepositoryObjectKind()), object);
}

void AppendObjectLinks(TSTagFile& ATagFile, std::initializer_list<const TSRepositoryList*> ALists) {
  for (const TSRepositoryList* list : ALists) {
    // A list with two objects and neither state set gives false, false and the two codes; with
    // lsAllAssigned set it gives true and the lsAutoSort flag alone.
    const bool allAssigned = list->States().Contains(TSListState::lsAllAssigned);
    ATagFile.AppendBoolean(RepositoryObjectKindToFileTag(list->RepositoryObjectKind), allAssigned);
    ATagFile.AddBoolean(list->States().Contains(TSListState::lsAutoSort));
    // Both flags are written before this exit, so a reader finds them in either form of the
    // record.
    if (allAssigned) continue;
    for (int i = 0; i < list->Count(); ++i) ATagFile.AddObjectCode(list->Item(i));
  }
}

// Kind first, then type: NextDisplayKindAndType reads them in this order, so the two must change
// together.
void AddDisplayKindAndType(TSTagFile& ATagFile, TSDisplayKind ADisplayKind, TSDisplayType ADisplayType) {
  ATagFile.AddEnum(ADisplayKind);
  ATagFile.AddEnum(ADisplayType);
}

// The caller sets both variables to its defaults beforehand, as a value that is not recognised
// leaves its variable alone.
void NextDisplayKindAndType(TSTagFile& ATagFile, TSDisplayKind& ADisplayKind, TSDisplayType& ADisplayType) {
  if (const auto kind = ATagFile.NextEnum<TSDisplayKind>()) ADisplayKind = *kind;
  if (const auto type = ATagFile.NextEnum<TSDisplayType>()) ADisplayType = *type;
}

// The order of these four values is the format that NextSectionInterval expects.
void AddSectionInterval(TSTagFile& ATagFile, TSSectionKind ASectionKind, qint32 ASeasonId,
                        TSIntervalKind AIntervalKind, qint32 AIntervalId) {
  ATagFile.AddEnum(ASectionKind);
  ATagFile.AddInteger(ASeasonId);
  ATagFile.AddEnum(AIntervalKind);
  ATagFile.AddInteger(AIntervalId);
}

// The two kinds keep their former value when the name is unknown, but the two numbers are
// overwritten in every case.
void NextSectionInterval(TSTagFile& ATagFile, TSSectionKind& ASectionKind, qint32& ASeasonId,
                         TSIntervalKind& AIntervalKind, qint32& AIntervalId) {
  if (const auto kind = ATagFile.NextEnum<TSSectionKind>()) ASectionKind = *kind;
  ASeasonId = ATagFile.NextInteger();
  if (const auto kind = ATagFile.NextEnum<TSIntervalKind>()) AIntervalKind = *kind;
  AIntervalId = ATagFile.NextInteger();
}

std::optional<TSReportKind> NextReportKind(TSTagFile& ATagFile) {
  // Newer files hold the enumeration's own names. The texts below are matched exactly, and one
  // that is not listed gives no value, which the caller has to handle.
  if (ATagFile.FileFormatVersion() >= 7000000) return ATagFile.NextEnum<TSReportKind>();
  const QString name = ATagFile.NextAnsiString();
  if (name == u"rkResponseSheet") return TSReportKind::rkResponseSheet;
  if (name == u"rkChart") return TSReportKind::rkChart;
  // The one older name that differs from its present enumerator.
  if (name == u"rkLookupSheet") return TSReportKind::rkListSheet;
  return std::nullopt;
}

// ---- conversions ------------------------------------------------------------------------

void ConvertLegacyDisplayType(TSSectionKind ASectionKind, TSDisplayType6XXXXXX ALegacyDisplayType,
                              TSDisplayType& ADisplayType, TSDisplayKind& ADisplayKind) {
  using L = TSDisplayType6XXXXXX;
  using T = TSDisplayType;
  using D = TSDisplayKind;
  // Only dtPerc and dtValue depend on the section. In a compare section dtPerc becomes dtCompare
  // with dkCompPerc, elsewhere dtStat with dkPerc.
  const bool compare = ASectionKind == TSSectionKind::sckCompare;
  // Set first because counter, filler, system and plain value columns have no kind of their own
  // and rely on it.
  ADisplayKind = D::dkNone;
  switch (ALegacyDisplayType) {
    case L::dtAvg: ADisplayType = T::dtStat; ADisplayKind = D::dkAvg; break;
    case L::dtCounter: ADisplayType = T::dtCounter; break;
    case L::dtFiller: ADisplayType = T::dtNone; break;
    case L::dtPerc:
      ADisplayType = compare ? T::dtCompare : T::dtStat;
      ADisplayKind = compare ? D::dkCompPerc : D::dkPerc;
      break;
    case L::dtPivotPerc: ADisplayType = T::dtStat; ADisplayKind = D::dkPercPivot; break;
    case L::dtProgAbs: ADisplayType = T::dtStat; ADisplayKind = D::dkCum; break;
    case L::dtProgPerc: ADisplayType = T::dtStat; ADisplayKind = D::dkCumPerc; break;
    case L::dtSystem: ADisplayType = T::dtSystem; break;
    case L::dtTotalPerc: ADisplayType = T::dtStat; ADisplayKind = D::dkPercTotal; break;
    case L::dtValue:
      ADisplayType = compare ? T::dtCompare : T::dtValue;
      if (compare) ADisplayKind = D::dkComp;
      break;
  }
}

// Converts by position: gkMonth, the fifth legacy name, becomes the fifth TSIntervalKind. The
// assertion compares only the number of names, so reordering either enumeration would still
// compile and silently change what old files mean.
TSIntervalKind ConvertLegacyGroupKind(TSGroupKind6XXXXXX ALegacyGroupKind) {
  static_assert(EnumCount<TSGroupKind6XXXXXX>() == EnumCount<TSIntervalKind>(), "the same positions");
  return static_cast<TSIntervalKind>(Ord(ALegacyGroupKind));
}

// ---- value helpers ------------------------------------------------------------------------

int GetDataTypeSize(TSDataType ADataType) {
  switch (ADataType) {
    case TSDataType::dtBoolean: return 1;
    case TSDataType::dtDate: return 4;
    case TSDataType::dtDateTime: return 8;
    case TSDataType::dtDouble: return 8;
    case TSDataType::dtInteger: return 4;
    case TSDataType::dtSmallint: return 2;
    default: return 0;
  }
}

TSPeriodScale PeriodDisplayKindToPeriodScale(TSPeriodDisplayKind APeriodDisplayKind) {
  switch (APeriodDisplayKind) {
    case TSPeriodDisplayKind::pdkDays: return TSPeriodScale::psDay;
    case TSPeriodDisplayKind::pdkMonths: return TSPeriodScale::psMonth;
    case TSPeriodDisplayKind::pdkWeeks: return TSPeriodScale::psWeek;
    case TSPeriodDisplayKind::pdkYears: return TSPeriodScale::ps12Months;
  }
  // Reached only by a value outside the enumeration. Leaving out a default case lets the compiler
  // warn when a new enumerator is not handled.
  return TSPeriodScale::psDay;
}

TSDataFormatType UnitKindToDataFormatType(TSUnitOfMeasurementKind AUnitKind) {
  switch (AUnitKind) {
    case TSUnitOfMeasurementKind::umkDays: return TSDataFormatType::dftDays;
    case TSUnitOfMeasurementKind::umkGeneric: return TSDataFormatType::dftFloat;
    case TSUnitOfMeasurementKind::umkHours: return TSDataFormatType::dftHours;
    case TSUnitOfMeasurementKind::umkHundredthsOfAnHour: return TSDataFormatType::dftHundredthsOfAnHour;
    case TSUnitOfMeasurementKind::umkMinutes: return TSDataFormatType::dftMinutes;
    case TSUnitOfMeasurementKind::umkSeconds: return TSDataFormatType::dftSeconds;
    case TSUnitOfMeasurementKind::umkWeeks: return TSDataFormatType::dftWeeks;
  }
  return TSDataFormatType::dftFloat;
}

namespace {
// The room one cell needs on the printer in one direction. With margins of 2 and 3 and a font
// height of 30, the height is 2 + 30 + 3 = 35. No value means that the style cannot be measured,
// which differs from a size of 0.
std::optional<int> PrinterExtent(const TSGridCellStyle* AStyle, TSExtentKind AExtentKind) {
  const TSGridCellPainter* painter = AStyle ? AStyle->Painter() : nullptr;
  if (!painter || !painter->GridFont) return std::nullopt;
  const QSize extent = painter->GridFont->PrinterExtentSize;
  if (AExtentKind == TSExtentKind::ekHeight) return painter->DCTopMargin + extent.height() + painter->DCBottomMargin;
  return painter->DCLeftMargin + extent.width() + painter->DCRightMargin;
}
}  // namespace

void MaxPrinterExtentStyle(const TSGridCellStyle*& AStyle, const TSGridCellStyle* ACandidate, TSExtentKind AExtentKind) {
  const std::optional<int> kept = PrinterExtent(AStyle, AExtentKind);
  const std::optional<int> candidate = PrinterExtent(ACandidate, AExtentKind);
  // Both must be measurable, so a null AStyle is not filled by the candidate; the caller starts
  // with a real style and offers the others one by one. On equal sizes the earlier style stays.
  if (kept && candidate && *candidate > *kept) AStyle = ACandidate;
}

// ---- orderings ------------------------------------------------------------------------------

int CompareDatawarehouses(TSObject* AItem1, TSObject* AItem2) {
  // Needed because the last line does not return 0: an item compared with itself would otherwise
  // come out as greater.
  if (AItem1 == AItem2) return 0;
  const auto* a = static_cast<const TSDatawarehouse*>(AItem1);
  const auto* b = static_cast<const TSDatawarehouse*>(AItem2);
  // The first difference decides, and the later criteria matter only for equal codes. An opened
  // data warehouse without LAN mode therefore still comes before a closed one that has it.
  if (const int byCode = QString::compare(a->GetCode(), b->GetCode(), Qt::CaseSensitive)) return byCode < 0 ? -1 : 1;
  const bool openedA = a->States.Contains(TSObjectState::osOpened);
  const bool openedB = b->States.Contains(TSObjectState::osOpened);
  if (openedA != openedB) return openedA ? -1 : 1;
  const bool lanA = a->Connection->ConnectionModes.Contains(TSConnectionMode::cmLan);
  const bool lanB = b->Connection->ConnectionModes.Contains(TSConnectionMode::cmLan);
  if (lanA != lanB) return lanA ? -1 : 1;
  // A full tie still orders the two, the same way each time they meet.
  return a->CaptionObjectId() < b->CaptionObjectId() ? -1 : 1;
}

// Compares the attribute's address, not its code. The cast is unchecked, here as in the other
// lookups and orderings, so the list must hold objects of the expected type only.
TSDimensionAttribute* FindDimensionAttribute(const TSList& AList, const TSAttribute* AAttribute) {
  for (TSObject* item : AList)
    if (auto* found = static_cast<TSDimensionAttribute*>(item); found->Attribute == AAttribute) return found;
  return nullptr;
}

// Entries without an attribute are passed over. Unlike login names, codes are compared with case,
// so "Size" does not find "SIZE".
TSDimensionAttribute* FindDimensionAttributeByCode(const TSList& AList, const QString& ACode) {
  for (TSObject* item : AList)
    if (auto* found = static_cast<TSDimensionAttribute*>(item); found->Attribute && found->Attribute->GetCode() == ACode)
      return found;
  return nullptr;
}

// A null ADatamart finds the first grant that has no datamart.
TSGrant* FindGrantByDatamart(const TSList& AList, const TSDatamart* ADatamart) {
  for (TSObject* item : AList)
    if (auto* grant = static_cast<TSGrant*>(item); grant->GetDatamart() == ADatamart) return grant;
  return nullptr;
}

namespace {

bool IsLoginNameOf(const TSUser* AUser, const QString& ALoginName) {
  // A user not bound to a system account is compared with the whole login name, so a leading "@"
  // counts as part of the code here.
  if (!AUser->IsWinUser()) return AUser->GetCode().compare(ALoginName, Qt::CaseInsensitive) == 0;
  const QString& account = AUser->WinUser.Name;
  // Without this test the login name "@", which is empty once its sign is removed, would match a
  // user whose account name is missing.
  if (account.isEmpty()) return false;
  // Removes one leading "@" at most, and the views avoid copying the text.
  const QStringView name = ALoginName.startsWith(u'@') ? QStringView(ALoginName).mid(1) : QStringView(ALoginName);
  return name.compare(account, Qt::CaseInsensitive) == 0;
}

}  // namespace

TSUser* FindLoginUser(const TSList& AUsers, const QString& ALoginName, int& AResult) {
  TSUser* result = nullptr;
  // Stands for "no match" until the loop has ended, so the early return for an empty name reports
  // it too.
  AResult = 16;
  if (ALoginName.isEmpty()) return nullptr;
  for (TSObject* item : AUsers) {
    auto* user = static_cast<TSUser*>(item);
    if (!IsLoginNameOf(user, ALoginName)) continue;
    // The loop does not stop at the first match, because a second one makes the name ambiguous.
    // With one user of code "anna" and another bound to the account "Anna", "anna" gives 32, while
    // "@anna" finds the second user alone.
    if (result) {
      AResult = 32;
      return nullptr;
    }
    result = user;
  }
  if (result) AResult = 0;
  return result;
}

TSUser* FindUserByWinUserSID(const TSList& AUsers, const QString& ASID) {
  // An empty identifier would match the first user whose own SID is empty.
  if (ASID.isEmpty()) return nullptr;
  for (TSObject* item : AUsers)
    if (auto* user = static_cast<TSUser*>(item); user->WinUser.SID == ASID) return user;
  return nullptr;
}

int CompareCalendars(TSObject* AItem1, TSObject* AItem2) {
  // Calendars that begin in the same month compare as equal.
  return int(static_cast<TSCalendar*>(AItem1)->BeginMonth) - int(static_cast<TSCalendar*>(AItem2)->BeginMonth);
}

int ComparePeriods(TSObject* AItem1, TSObject* AItem2) {
  if (AItem1 == AItem2) return 0;
  const auto* a = static_cast<const TSPeriod*>(AItem1);
  const auto* b = static_cast<const TSPeriod*>(AItem2);
  // Each difference is returned as it is, so callers may rely only on its sign. Two different
  // periods that agree in month, scale and description compare as equal.
  if (const int byMonth = a->GetBeginMonth() - b->GetBeginMonth()) return byMonth;
  if (const int byScale = Ord(a->PeriodScale) - Ord(b->PeriodScale)) return byScale;
  return QString::compare(a->GetDescription(), b->GetDescription(), Qt::CaseInsensitive);
}

int CompareSpannings(TSObject* AItem1, TSObject* AItem2) {
  const auto* a = static_cast<const TSSpanning*>(AItem1);
  const auto* b = static_cast<const TSSpanning*>(AItem2);
  // Spannings of the same dimension skip this block and go straight to their length.
  if (a->Dimension != b->Dimension) {
    // A spanning without dimension takes an empty code and so comes before those whose dimension
    // has one.
    const QString codeA = a->Dimension ? a->Dimension->GetCode() : QString();
    const QString codeB = b->Dimension ? b->Dimension->GetCode() : QString();
    if (const int byCode = QString::compare(codeA, codeB, Qt::CaseInsensitive)) return byCode;
    // Dimensions of equal codes keep their spannings apart, the same way each time.
    const quint64 idA = a->Dimension ? a->Dimension->CaptionObjectId() : 0;
    // Returning 0 here would mix the spannings of two dimensions whose codes differ at most in
    // case. A missing dimension counts as identifier 0.
    const quint64 idB = b->Dimension ? b->Dimension->CaptionObjectId() : 0;
    return idA < idB ? -1 : 1;
  }
  // A spanning of 7 days against one of 30 gives -23, so the shorter comes first.
  return a->DayCount() - b->DayCount();
}

// A knot may lack its branch, its field or the field's table. Each gap has a fixed substitute,
// level 0, not a key, position -1 and no key fields, so that incomplete knots still get a definite
// place.
int CompareKnots(TSObject* AItem1, TSObject* AItem2) {
  if (AItem1 == AItem2) return 0;
  const auto* a = static_cast<const TSKnot*>(AItem1);
  const auto* b = static_cast<const TSKnot*>(AItem2);
  const int levelA = a->Branch ? a->Branch->JoinLevel : 0;
  const int levelB = b->Branch ? b->Branch->JoinLevel : 0;
  if (levelA != levelB) return levelA < levelB ? -1 : 1;
  const bool keyA = a->Field && a->Field->GetIsKey();
  const bool keyB = b->Field && b->Field->GetIsKey();
  if (keyA != keyB) return keyA ? -1 : 1;
  const TSTable* tableA = a->Field ? a->Field->GetTable() : nullptr;
  const TSTable* tableB = b->Field ? b->Field->GetTable() : nullptr;
  // Position -1 puts a field without table before the first field of a table, which has position
  // 0.
  const int positionA = tableA ? tableA->Fields.IndexOf(a->Field) : -1;
  const int positionB = tableB ? tableB->Fields.IndexOf(b->Field) : -1;
  if (positionA != positionB) return positionA < positionB ? -1 : 1;
  const int keyCountA = tableA ? tableA->KeyCount : 0;
  const int keyCountB = tableB ? tableB->KeyCount : 0;
  // Reached when the positions are equal, as for fields at the same place of two different tables.
  return keyCountA < keyCountB ? -1 : (keyCountA > keyCountB ? 1 : 0);
}

// With Z the parent of A, and M unrelated, the result is M, Z, A: A has the smallest code but
// cannot be placed before Z, and M is smaller than Z.
void SortDimensions(TSList& AList) {
  SortByPrecedence(
      AList,
      [](TSObject* A, TSObject* B) { return static_cast<TSEntity*>(A)->HasAsParent(static_cast<TSEntity*>(B)); },
      [](TSObject* A, TSObject* B) {
        return QString::compare(static_cast<TSEntity*>(A)->GetCode(), static_cast<TSEntity*>(B)->GetCode(),
                                Qt::CaseInsensitive);
      });
}

// A period must follow another when the other's scale is among the higher scales of its own. The
// key comparison returns 0 for each pair, which leaves the choice between free periods to their
// earlier position.
void SortPeriodsByScale(TSList& AList) {
  SortByPrecedence(
      AList,
      [](TSObject* A, TSObject* B) {
        return GetHigherPeriodScales(static_cast<TSPeriod*>(A)->PeriodScale)
            .Contains(static_cast<TSPeriod*>(B)->PeriodScale);
      },
      [](TSObject*, TSObject*) { return 0; });
}

// Repeatedly places the smallest item that waits for nothing, then releases those that waited for
// it. AMustFollow is called for each ordered pair, so 10 items cost 90 calls; it should be cheap
// and the lists short.
void SortByPrecedence(TSList& AList, const std::function<bool(TSObject*, TSObject*)>& AMustFollow,
                      const TSListSortCompare& AKeyCompare) {
  const int count = AList.Count();
  // Works on a copy, so the indexes below stay valid and AList is changed only after the whole
  // order is known.
  std::vector<TSObject*> items(AList.begin(), AList.end());
  // How many unplaced items each one must still follow, and whom each one holds back.
  const auto size = static_cast<std::size_t>(count);
  std::vector<int> waiting(size, 0);
  std::vector<std::vector<int>> followers(size);
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j)
      if (i != j && AMustFollow(items[std::size_t(i)], items[std::size_t(j)])) {
        // If item 2 must follow items 0 and 1, its count becomes 2, and it is entered among the
        // followers of both.
        ++waiting[std::size_t(i)];
        followers[std::size_t(j)].push_back(i);
      }
  std::vector<bool> placed(size, false);
  std::vector<TSObject*> order;
  order.reserve(size);
  while (int(order.size()) < count) {
    int best = -1;
    // The first pass takes only items that wait for nothing. The second, which ignores the counts,
    // runs only when the first finds none, and guarantees that each round places an item and the
    // outer loop ends.
    for (const bool readyOnly : {true, false}) {
      for (int i = 0; i < count; ++i) {
        if (placed[std::size_t(i)] || (readyOnly && waiting[std::size_t(i)] > 0)) continue;
        // The strict comparison keeps the item with the lower index on a tie, which makes the
        // order stable among free items.
        if (best < 0 || AKeyCompare(items[std::size_t(i)], items[std::size_t(best)]) < 0) best = i;
      }
      if (best >= 0) break;  // only a cycle leaves no item ready
    }
    placed[std::size_t(best)] = true;
    order.push_back(items[std::size_t(best)]);
    // When A and B must follow each other, both wait with count 1. The second pass places the
    // smaller, say A, and this step brings B to 0 for the next round. A's own count drops later,
    // without effect, as it is already placed.
    for (const int follower : followers[std::size_t(best)]) --waiting[std::size_t(follower)];
  }
  // Positions below k are final at each step, so the object sought stands at k or after it. This
  // relies on the list holding each object once.
  for (int k = 0; k < count; ++k) AList.Move(AList.IndexOf(order[std::size_t(k)]), k);
}

// ---- styles ------------------------------------------------------------------------------

namespace {
// One provider for the whole process. Until it is installed the function is empty, and calling it
// would throw, so both users below test it first.
TSDatamartStylesProvider GDatamartStylesProvider;
}  // namespace

void SetDatamartStylesProvider(TSDatamartStylesProvider AProvider) { GDatamartStylesProvider = std::move(AProvider); }

// A missing datamart and a missing provider both give an empty list, so callers can loop over the
// result without a test.
QList<TSStyle*> DatamartStyles(const TSDatamart* ADatamart, TSPatternObjectKind AKind) {
  return ADatamart && GDatamartStylesProvider ? GDatamartStylesProvider(ADatamart, AKind) : QList<TSStyle*>();
}

TSStyle* FindStyleByCode(const TSDatamart* ADatamart, TSPatternObjectKind AKind, const QString& ACode) {
  if (ACode.isEmpty()) return nullptr;
  // The style classes by name: the repository does not know the formats library's classes.
  QString className;
  bool datamartStyles = false;
  // Chooses the class name to look up and whether the datamart may be asked as well. A new style
  // kind needs its case here, or it finds nothing.
  switch (AKind) {
    case TSPatternObjectKind::pokChartStyle: className = QStringLiteral("TSChartStyle"); break;
    case TSPatternObjectKind::pokSheetPrintoutStyle: className = QStringLiteral("TSSheetPrintoutStyle"); break;
    case TSPatternObjectKind::pokSheetStyle: className = QStringLiteral("TSSheetStyle"); break;
    case TSPatternObjectKind::pokCoverStyle: className = QStringLiteral("TSCoverStyle"); datamartStyles = true; break;
    case TSPatternObjectKind::pokPaperStyle: className = QStringLiteral("TSPaperStyle"); datamartStyles = true; break;
    default: return nullptr;
  }
  const auto find = [&ACode](const QList<TSStyle*>& AStyles) -> TSStyle* {
    for (TSStyle* style : AStyles)
      if (style->GetCode() == ACode) return style;
    return nullptr;
  };
  // Registered styles come first, so one of them hides a datamart style with the same code. The
  // registry itself may be absent, in which case only the datamart's styles remain.
  if (const TSRegisteredStyles* registered = RegisteredStyles())
    if (TSStyle* style = find(registered->StylesOfClass(className))) return style;
  if (datamartStyles && ADatamart && GDatamartStylesProvider) return find(GDatamartStylesProvider(ADatamart, AKind));
  return nullptr;
}
