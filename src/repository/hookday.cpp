// Hook days: how their date is found, and their file records.
#include "repository/hookday.h"

#include "foundation/helpers.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/family.h"
#include "repository/library.h"
#include "repository/repositorylist.h"
#include "repository/sqlengine.h"

// Holds the settings that say how a reference date is found and moves them to and from tagged
// records. Reading offers each tag to the base class first, then to its own switch. Both query
// tags fill one query, created on demand with the SQL engine of the object's datamart.
TS_REGISTER_TAGFILE_CLASS(TSHookDay);

TSSQLEngine* GetObjectSQLEngine(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart ? datamart->SQLEngine.get() : nullptr;
}

TSHookDay::TSHookDay(TSObject* AOwner) : TSGuideObject(AOwner) {
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->HookDays.Add(this);
}

TSHookDay::~TSHookDay() = default;

TSSQLQuery* TSHookDay::AcquireDateSQLQuery() {
  // The engine is looked up only when the query is created; later calls return the same query with
  // the engine it was given then.
  if (!DateSQLQuery) DateSQLQuery = std::make_unique<TSSQLQuery>(GetObjectSQLEngine(this));
  return DateSQLQuery.get();
}

void TSHookDay::Clear() {
  inherited::Clear();
  // After this reset a query record is dropped unless a record with dtkSQLCommand is read before
  // it.
  DateDetectionKind = TSDateDetectionKind::dtkSystemTable;
  DateFunctionKind = TSDateFunctionKind::dfkDataUpdateDay;
  DateSQLQuery.reset();
  Family = nullptr;
  FixedDate = NullDateTime;
  FunctionCalendar = nullptr;
  FunctionPeriodScale = TSPeriodScale::psMonth;
  HookDate = NullDateTime;
}

bool TSHookDay::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case HookDayDateDetectionKindFileTag:
      // When no enum value comes back the member keeps its current one, and the record still
      // counts as handled.
      if (const auto kind = ATagFile.NextEnum<TSDateDetectionKind>()) DateDetectionKind = *kind;
      return true;
    case HookDayDateFunctionKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSDateFunctionKind>()) DateFunctionKind = *kind;
      return true;
    case HookDayFamilyFileTag: {
      TSDatamart* datamart = GetDatamart();
      TSRepositoryList* list = datamart ? datamart->GetDatamartObjectList(TSRepositoryObjectKind::rokFamily) : nullptr;
      // Without a family list the reference is still consumed and Family stays as it was.
      if (list) Family = dynamic_cast<TSFamily*>(list->ReadObjectRef(ATagFile, this, false));
      else ATagFile.NextString();
      return true;
    }
    case HookDayFixedDateFileTag:
      FixedDate = ATagFile.NextDateTime();
      return true;
    case HookDayFunctionPeriodScaleFileTag:
      if (const auto scale = ATagFile.NextEnum<TSPeriodScale>()) FunctionPeriodScale = *scale;
      return true;
    // The detection kind must come first: a query that is not needed when it is met is dropped.
    case HookDayDateSQLQueryFileTag:
      ATagFile.NextTagFileObject(*AcquireDateSQLQuery());
      break;
    case HookDayLegacySQLTextFileTag:
      AcquireDateSQLQuery()->SQLCommand = RemoveLineBreaks(ATagFile.NextLongString());
      break;
    default:
      return false;
  }
  // Only the two query tags reach this check, so reading another detection kind does not by itself
  // free an existing query.
  if (!NeedsDateSQLQuery()) DateSQLQuery.reset();
  return true;
}

void TSHookDay::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // Must be written before the query, since the reader decides by this kind whether to keep it.
  ATagFile.AppendEnum(HookDayDateDetectionKindFileTag, DateDetectionKind);
  ATagFile.AppendEnum(HookDayDateFunctionKindFileTag, DateFunctionKind);
  if (DateSQLQuery) ATagFile.AppendTagFileObject(HookDayDateSQLQueryFileTag, DateSQLQuery.get());
  if (Family) ATagFile.AppendObject(HookDayFamilyFileTag, Family);
  if (FixedDate != NullDateTime) ATagFile.AppendDateTime(HookDayFixedDateFileTag, FixedDate);
  ATagFile.AppendEnum(HookDayFunctionPeriodScaleFileTag, FunctionPeriodScale);
}
