// The rules of the scalar filter dialog that need no widget: which comparisons a value
// offers, how many bounds each takes, which items survive a change of comparison, the
// hidden day times of a date without time part, and writing the typed bounds into a filter.
#pragma once

#include <QString>

#include "foundation/datetime.h"
#include "foundation/enumeration.h"
#include "foundation/types.h"

class TSFilter;
class TSValue;

using TSFilterOperators = TSSet<TSFilterOperator>;

// 0 for foNotDefined, 2 for the range operators after foLike, else 1.
int FilterOperatorValueCount(TSFilterOperator AOperator);
// The comparisons the dialog lists: two when it serves the top-mode dialog, else by the
// value's kind, and only the list-like ones for a key over several level entities.
TSFilterOperators OfferedFilterOperators(TSDataTypeKind AKind, bool AHasParentLevelEntities, bool AFromTopMode);
// The operator list's entry: the caption with "X" (and "Y") for its bounds.
QString FilterOperatorEntryCaption(TSFilterOperator AOperator);
// Whether a change to AOperator keeps a table of AItemCount items.
bool CanKeepFilterItems(TSFilterOperator AOperator, int AItemCount);
// The day fractions of X and Y a date without time part takes for a range operator; false
// for the other operators, whose times stay as they are.
bool HiddenFilterDayTimes(TSFilterOperator AOperator, double& AXTime, double& AYTime);
// 23:59:59 as a day fraction.
inline constexpr double FilterLastSecondOfDay = 86399.0 / 86400.0;

// What the dialog's controls hold, read once for a write.
struct TSScalarFilterInput {
  TSFilterOperator FilterOperator = TSFilterOperator::foNotDefined;
  TSDataTypeKind DataTypeKind = TSDataTypeKind::dtkString;
  bool IsNullValue = false;
  // Boolean: the selected entry (-1 none, 0 false, 1 true, 2 null).
  int BooleanIndex = -1;
  TDateTime DateTimeX = 0;
  TDateTime DateTimeY = 0;
  // Numbers and texts as typed.
  QString TextX;
  QString TextY;
  bool AllowNulls = false;
  bool ExcludeItems = false;
};

// Where a write failed: the message and the bound whose control takes the focus.
struct TSScalarFilterFault {
  int MessageId = 0;
  QStringList Args;
  bool OnY = false;
};

// Writes the bounds into AFilter (its value is the one the input was typed for). Without
// AInputCheck an empty input leaves the filter without items; with it, emptiness and
// every malformed, too long, out-of-range or misordered bound fail with their fault,
// leaving AFilter unchanged.
bool WriteScalarFilterValues(const TSScalarFilterInput& AInput, TSFilter& AFilter, bool AInputCheck,
                             TSScalarFilterFault& AFault);
