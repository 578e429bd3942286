// The small value objects that say how current a datamart's data are: TSDataRange (the
// first and last dates of the data) and TSDataUpdate (the time of the last load), each with
// flags telling whether the value is known, valid and read since the data last changed.
#pragma once

#include "foundation/datetime.h"
#include "foundation/enumeration.h"
#include "foundation/object.h"

TS_ENUM(TSDataRangeFlag,
        drfInvalid, drfInvalidNotified, drfUndefined, drfUpdated)
using TSDataRangeFlags = TSSet<TSDataRangeFlag>;

class TSDataRangeObject : public TSObject {
 public:
  TSDataRangeObject() { Clear(); }

  TSDataRangeFlags Flags;

  // Back to "no value known"; the only way drfInvalid goes.
  void Clear() { Flags = TSDataRangeFlags{TSDataRangeFlag::drfUndefined}; }
};

class TSDataRange : public TSDataRangeObject {
 public:
  TDateTime BeginDate = NullDateTime;
  TDateTime EndDate = NullDateTime;

  // Stores a range read from the data; true when something changed. A range that becomes
  // known counts as a change even with the dates it already held.
  bool Update(TDateTime ABeginDate, TDateTime AEndDate);
};

class TSDataUpdate : public TSDataRangeObject {
 public:
  TDateTime DateTime = NullDateTime;

  // Stores a load time; true only when the time differs from the stored one.
  bool Update(TDateTime ADateTime);
};
