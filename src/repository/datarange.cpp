// Updates of data ranges and load times.
#include "repository/datarange.h"

// Stores newly read dates or load times and tells the caller whether anything changed. Both
// updates set drfUpdated even when they return false; a null date leaves drfUndefined as it was,
// and neither update removes drfInvalid.
bool TSDataRange::Update(TDateTime ABeginDate, TDateTime AEndDate) {
  Flags.Include(TSDataRangeFlag::drfUpdated);
  bool changed = false;
  if (ABeginDate != NullDateTime && AEndDate != NullDateTime) {
    if (Flags.Contains(TSDataRangeFlag::drfUndefined)) {
      Flags.Exclude(TSDataRangeFlag::drfUndefined);
      changed = true;
    }
    // Equal dates pass, so a range of a single day stays valid.
    if (ABeginDate > AEndDate) Flags.Include(TSDataRangeFlag::drfInvalid);
  }
  if (ABeginDate != BeginDate || AEndDate != EndDate) changed = true;
  if (changed) {
    BeginDate = ABeginDate;
    EndDate = AEndDate;
  }
  return changed;
}

bool TSDataUpdate::Update(TDateTime ADateTime) {
  Flags.Include(TSDataRangeFlag::drfUpdated);
  if (ADateTime != NullDateTime) Flags.Exclude(TSDataRangeFlag::drfUndefined);
  if (ADateTime == DateTime) return false;
  DateTime = ADateTime;
  return true;
}
