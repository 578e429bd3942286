// Hooks and their reference dates: the dates for today, and the file form (with the two
// records of the older format).
#include "query/hook.h"

#include "formats/storedranges.h"
#include "foundation/periodcalendar.h"
#include "foundation/storednumber.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/period.h"

TS_REGISTER_TAGFILE_CLASS(TSHookReference);
TS_REGISTER_TAGFILE_CLASS(TSHook);

namespace {

// Null when the object has no datamart; both reference readers below handle that case.
TSLibrary* LibraryOf(const TSPlayGroundObject* AObject) {
  TSDatamart* datamart = AObject->GetDatamart();
  return datamart ? datamart->Library.get() : nullptr;
}

// A reference into the library's periods; a missing period marks the reader invalid unless
// AAllowNil.
TSPeriod* ReadPeriodRef(TSTagFile& ATagFile, TSPlayGroundObject* AReader, bool AAllowNil) {
  TSLibrary* library = LibraryOf(AReader);
  if (!library) {
    // The stored reference is consumed even without a library. Otherwise the next read under the
    // same tag, such as the offsets after a linked period, would start on this string.
    ATagFile.NextString();
    return nullptr;
  }
  return static_cast<TSPeriod*>(library->Periods.ReadObjectRef(ATagFile, AReader, AAllowNil));
}

TSHookDay* ReadHookDayRef(TSTagFile& ATagFile, TSPlayGroundObject* AReader) {
  TSLibrary* library = LibraryOf(AReader);
  if (!library) {
    ATagFile.NextString();
    return nullptr;
  }
  // Hook day references take no AAllowNil: a missing hook day marks the reader invalid, as a
  // missing period does by default.
  return static_cast<TSHookDay*>(library->HookDays.ReadObjectRef(ATagFile, AReader, false));
}

}  // namespace

// ---- TSHookReference ---------------------------------------------------------------------

TSHookReference::TSHookReference(TSObject* AOwner) : TSPlayGroundObject(AOwner) { Clear(); }

// Null when the reference has no owner or another kind of owner. GetHookDate accepts this and
// works from the clock's date.
TSHook* TSHookReference::GetHook() const { return dynamic_cast<TSHook*>(Owner); }

void TSHookReference::Clear() {
  inherited::Clear();
  // A cleared reference is of the hook day kind with no hook day set and no offset.
  Kind = TSHookReferenceKind::hrkHookDay;
  HookDay = nullptr;
  Offset = 0;
  OffsetPeriodScale = TSPeriodScale::psDay;
}

bool TSHookReference::GetHookDate(TDateTime& AHookDate) const {
  // A saved query keeps a structure that does not depend on the demo's fixed today.
  if (StructuralOpen()) {
    AHookDate = ClockDate();
    return true;
  }
  const TSHook* hook = GetHook();
  const TSRequest* request = hook ? hook->GetRequest() : nullptr;
  const TSQuery* query = request ? request->GetQuery() : nullptr;
  // Today comes from the query, reached through hook and request. If any link of that chain is
  // missing, the clock's date stands in.
  const TDateTime today = query ? query->GetTodayDate() : ClockDate();
  // Fixed dates and hook days are moved after they are found; the date function below moves today
  // first. A zero offset returns the date as it is.
  const auto offset = [this](TDateTime ADate) {
    return Offset != 0 ? IncPeriod(ADate, Offset, OffsetPeriodScale) : ADate;
  };
  switch (Kind) {
    case TSHookReferenceKind::hrkFixed:
      AHookDate = offset(FixedDate);
      return true;
    case TSHookReferenceKind::hrkHookDay: {
      const TSKernel* kernel = request ? request->GetKernel() : nullptr;
      TDateTime date = NullDateTime;
      // Hook days are resolved by the kernel, so without a request or kernel there is no date. On
      // false, AHookDate keeps what the caller put in.
      if (!kernel || !kernel->GetHookDayHookDate(HookDay, date, today)) return false;
      AHookDate = offset(date);
      return true;
    }
    case TSHookReferenceKind::hrkFunction:
      break;
  }
  // Here the offset comes first: "the first day of the month before" moves to the month
  // before, then takes its first day.
  const TDateTime date = offset(today);
  const TSCalendar* calendar = request ? request->Calendar : nullptr;
  // Without a calendar the year begins in January.
  const int beginMonth = calendar ? calendar->BeginMonth : 1;
  const int beginOfWeek = GetDatamartBeginOfWeek(this);
  const TSPeriodScale scale = FunctionPeriodScale;
  using F = TSDateFunctionKind;
  // With today 15 April, an offset of -1 month and the last day of the month, the date is first 15
  // March and the result 31 March. Moving afterwards would take 30 April to 30 March instead.
  switch (DateFunctionKind) {
    case F::dfkFirstDayOfPeriod:
      AHookDate = FirstDateOfPeriod(date, scale, beginMonth, beginOfWeek);
      break;
    case F::dfkLastDayOfPeriod:
      AHookDate = LastDateOfPeriod(date, scale, beginMonth, beginOfWeek);
      break;
    case F::dfkFirstWeekOfPeriod:
      AHookDate = WeekOfPeriodDate(date, scale, beginMonth, beginOfWeek, true);
      break;
    case F::dfkLastWeekOfPeriod:
      AHookDate = WeekOfPeriodDate(date, scale, beginMonth, beginOfWeek, false);
      break;
    // Kinds without a case of their own, dfkToday among them, give the moved date itself.
    default:
      AHookDate = date;
      break;
  }
  return true;
}

bool TSHookReference::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case HookReferenceFunctionKindFileTag:
      // When NextEnum yields no value the field keeps its present one. The tag still counts as
      // handled, and the other enum tags here work the same way.
      if (const auto kind = ATagFile.NextEnum<TSDateFunctionKind>()) DateFunctionKind = *kind;
      return true;
    case HookReferenceFixedDateFileTag:
      FixedDate = ATagFile.NextDateTime();
      return true;
    case HookReferenceFunctionScaleFileTag:
      if (const auto scale = ATagFile.NextEnum<TSPeriodScale>()) FunctionPeriodScale = *scale;
      return true;
    case HookReferenceHookDayFileTag:
      HookDay = ReadHookDayRef(ATagFile, this);
      return true;
    case HookReferenceKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSHookReferenceKind>()) Kind = *kind;
      return true;
    case HookReferenceOffsetFileTag:
      Offset = NextIntegerIn(ATagFile, -MaxHookOffset, MaxHookOffset);
      return true;
    case HookReferenceOffsetScaleFileTag:
      if (const auto scale = ATagFile.NextEnum<TSPeriodScale>()) OffsetPeriodScale = *scale;
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSHookReference::WriteTags(TSTagFile& ATagFile) const {
  // Only the field that belongs to the current kind is saved. A fixed date left over from an
  // earlier choice of kind is therefore not in the file once the reference is of another kind.
  switch (Kind) {
    case TSHookReferenceKind::hrkFixed:
      ATagFile.AppendDateTime(HookReferenceFixedDateFileTag, FixedDate);
      break;
    case TSHookReferenceKind::hrkFunction:
      ATagFile.AppendEnum(HookReferenceFunctionKindFileTag, DateFunctionKind);
      ATagFile.AppendEnum(HookReferenceFunctionScaleFileTag, FunctionPeriodScale);
      break;
    case TSHookReferenceKind::hrkHookDay:
      ATagFile.AppendObject(HookReferenceHookDayFileTag, HookDay);
      break;
  }
  // Kind may follow the fields above because ReadTag stores each field without looking at Kind.
  ATagFile.AppendEnum(HookReferenceKindFileTag, Kind);
  ATagFile.AppendInteger(HookReferenceOffsetFileTag, Offset);
  ATagFile.AppendEnum(HookReferenceOffsetScaleFileTag, OffsetPeriodScale);
  inherited::WriteTags(ATagFile);
}

// ---- TSHook ------------------------------------------------------------------------------

TSHook::TSHook(TSObject* AOwner) : TSPlayGroundObject(AOwner) {
  // The references must exist before Clear, which calls through both of them. Passing this as
  // owner is what lets GetHook find the hook.
  for (auto& reference : HookReferences) reference = std::make_unique<TSHookReference>(this);
  Clear();
}

TSHook::~TSHook() = default;

TSRequest* TSHook::GetRequest() const { return dynamic_cast<TSRequest*>(Owner); }

void TSHook::Clear() {
  inherited::Clear();
  Kind = TSHookKind::hkManual;
  LinkedPeriod = nullptr;
  Options = {};
  SelectionBeginDateTime = NullDateTime;
  SelectionEndDateTime = NullDateTime;
  // The references are reset in place and not replaced, so pointers to them stay valid for the
  // life of the hook.
  for (auto& reference : HookReferences) reference->Clear();
  LinkedOffsets = {0, 0};
  ParametricPeriods = {nullptr, nullptr};
}

bool TSHook::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case HookBeginReferenceFileTag:
    case HookEndReferenceFileTag:
      // The nested object is read into the reference the hook already owns: index 0 for begin, 1
      // for end.
      ATagFile.NextTagFileObject(*HookReferences[AFileTag == HookBeginReferenceFileTag ? 0 : 1]);
      return true;
    case HookKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSHookKind>()) Kind = *kind;
      return true;
    case HookOptionsFileTag:
      Options = ATagFile.NextSet<TSHookOption>();
      return true;
    case HookSelectionFileTag:
      // Begin and end share one tag, and the values have to be read in the order WriteTags puts
      // them.
      SelectionBeginDateTime = ATagFile.NextDateTime();
      SelectionEndDateTime = ATagFile.NextDateTime();
      return true;
    case HookLinkedFileTag:
      // One tag holds the period, then the begin offset, then the end offset. False means that a
      // period that cannot be found marks the hook invalid.
      LinkedPeriod = ReadPeriodRef(ATagFile, this, false);
      LinkedOffsets[0] = NextIntegerIn(ATagFile, -MaxLinkedOffset, MaxLinkedOffset);
      LinkedOffsets[1] = NextIntegerIn(ATagFile, -MaxLinkedOffset, MaxLinkedOffset);
      return true;
    case HookParametricFileTag:
      ParametricPeriods[0] = ReadPeriodRef(ATagFile, this, false);
      ParametricPeriods[1] = ReadPeriodRef(ATagFile, this, false);
      return true;
    case LegacyHookDaysFileTag:
      // The older form keeps both hook days under one tag, begin first. Setting Kind as well makes
      // GetHookDate use the hook day just read.
      for (auto& reference : HookReferences) {
        reference->HookDay = ReadHookDayRef(ATagFile, this);
        reference->Kind = TSHookReferenceKind::hrkHookDay;
      }
      return true;
    case LegacyHookOffsetsFileTag:
      for (auto& reference : HookReferences) {
        // The older form gives each offset as a period and a number, and only the period's scale
        // is kept. A missing period is allowed here and leaves the scale as it was, which is days
        // after Clear. The number is read in either case to stay in step with the file.
        if (const TSPeriod* period = ReadPeriodRef(ATagFile, this, true)) reference->OffsetPeriodScale = period->PeriodScale;
        reference->Offset = NextIntegerIn(ATagFile, -MaxHookOffset, MaxHookOffset);
      }
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSHook::WriteTags(TSTagFile& ATagFile) const {
  // A manual hook has its own selection dates, so its references are not saved. The two legacy
  // tags are not written either: a hook read from the older form is saved in the present one.
  if (Kind == TSHookKind::hkLinked || Kind == TSHookKind::hkParametric) {
    ATagFile.AppendTagFileObject(HookBeginReferenceFileTag, HookReferences[0].get());
    ATagFile.AppendTagFileObject(HookEndReferenceFileTag, HookReferences[1].get());
  }
  ATagFile.AppendEnum(HookKindFileTag, Kind);
  ATagFile.AppendSet(HookOptionsFileTag, Options);
  switch (Kind) {
    case TSHookKind::hkManual:
      ATagFile.AppendDateTime(HookSelectionFileTag, SelectionBeginDateTime);
      // The Add calls put further values under the tag opened just before, so each must follow its
      // Append directly and match the order in ReadTag.
      ATagFile.AddDateTime(SelectionEndDateTime);
      break;
    case TSHookKind::hkLinked:
      ATagFile.AppendObject(HookLinkedFileTag, LinkedPeriod);
      ATagFile.AddInteger(LinkedOffsets[0]);
      ATagFile.AddInteger(LinkedOffsets[1]);
      break;
    case TSHookKind::hkParametric:
      ATagFile.AppendObject(HookParametricFileTag, ParametricPeriods[0]);
      ATagFile.AddObjectCode(ParametricPeriods[1]);
      break;
  }
  inherited::WriteTags(ATagFile);
}
