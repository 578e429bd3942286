// The scalar filter's rules: offered comparisons, kept items, hidden day times and the
// checked write of typed bounds into a filter.
#include "designer/filterinput.h"

#include <cmath>
#include <limits>

#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/product.h"
#include "foundation/textconvert.h"
#include "query/kernelroutines.h"
#include "query/valuetablerows.h"
#include "repository/filter.h"
#include "repository/value.h"

namespace {

using FO = TSFilterOperator;

constexpr int FilterInputInvalidValueMessage = 9881;
constexpr int FilterInputEmptyValueMessage = 9882;
constexpr int FilterInputOrderMessage = 9883;

// One bound converted to the key's type, ready to be stored.
struct TSFilterInputBound {
  // Only the field of the key's kind is filled; the others keep these defaults, which are also
  // what a null record is built from.
  bool Boolean = false;
  double Number = 0;
  TDateTime DateTime = 0;
  QString Text;
};

bool FilterInputFail(TSScalarFilterFault& AFault, int AMessageId, bool AOnY, QStringList AArgs = {}) {
  AFault = {AMessageId, std::move(AArgs), AOnY};
  return false;
}

// A number typed for the key: parsed with the user's separators; an integer key takes only
// whole numbers within its range, so that nothing typed is silently cut.
bool FilterInputReadNumber(const QString& AText, TSDataType AType, double& ANumber) {
  if (!TryStrToFloat(AText, ANumber, UserFormatSettings()) || !std::isfinite(ANumber)) return false;
  if (AType != TSDataType::dtInteger && AType != TSDataType::dtSmallint) return true;
  if (ANumber != std::trunc(ANumber)) return false;
  // A smallint key refuses 40000, since its high is 32767, while an integer key takes it. Doubles
  // hold whole numbers of this size exactly, so the limits compare without rounding and the later
  // casts to qint32 and qint16 cannot overflow.
  const double low = AType == TSDataType::dtSmallint ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
  const double high = AType == TSDataType::dtSmallint ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
  return ANumber >= low && ANumber <= high;
}

bool FilterInputAddRecord(TSFilter& AFilter, TSDataType AType, const TSFilterInputBound& ABound, bool AIsNull) {
  auto record = std::make_unique<TSDataRecord>(true);
  bool added = false;
  switch (AType) {
    case TSDataType::dtBoolean: added = record->AddBoolean(ABound.Boolean, AIsNull); break;
    // The day time is cut off here: 45000.75 is stored as day 45000.
    case TSDataType::dtDate: added = record->AddDate(qint32(std::floor(ABound.DateTime)), AIsNull); break;
    case TSDataType::dtDateTime: added = record->AddDateTime(ABound.DateTime, AIsNull); break;
    case TSDataType::dtDouble: added = record->AddDouble(ABound.Number, AIsNull); break;
    case TSDataType::dtInteger: added = record->AddInteger(qint32(ABound.Number), AIsNull); break;
    case TSDataType::dtSmallint: added = record->AddSmallInt(qint16(ABound.Number), AIsNull); break;
    default: added = record->AddString(ABound.Text, AType, AIsNull); break;
  }
  if (!added) return false;
  // Ownership leaves the unique_ptr only here, after the failure test above, so a record that was
  // refused is still freed on return.
  AFilter.ValueTable->DataTable->DataRecords().Add(record.release());
  return true;
}

}  // namespace

int FilterOperatorValueCount(TSFilterOperator AOperator) {
  if (AOperator == FO::foNotDefined) return 0;
  // This leans on the enum's order: whatever is declared after foLike counts as two-bounded, so a
  // new one-bound operator belongs before it.
  return Ord(AOperator) > Ord(FO::foLike) ? 2 : 1;
}

TSFilterOperators OfferedFilterOperators(TSDataTypeKind AKind, bool AHasParentLevelEntities, bool AFromTopMode) {
  if (AFromTopMode) return {FO::foNotDefined, FO::foEqual};
  TSFilterOperators offered;
  switch (AKind) {
    case TSDataTypeKind::dtkBoolean: offered = {FO::foNotDefined, FO::foEqual, FO::foNotEqual}; break;
    case TSDataTypeKind::dtkDateTime:
    case TSDataTypeKind::dtkNumber:
      for (FO op : EnumValues<FO>())
        if (op != FO::foLike) offered.Include(op);
      break;
    case TSDataTypeKind::dtkString:
      for (FO op : EnumValues<FO>()) offered.Include(op);
      break;
  }
  // The intersection can only remove: a number kind, which never got foLike above, ends up with
  // foNotDefined, foEqual and foNotEqual.
  if (AHasParentLevelEntities) offered = offered & TSFilterOperators{FO::foNotDefined, FO::foEqual, FO::foNotEqual, FO::foLike};
  return offered;
}

QString FilterOperatorEntryCaption(TSFilterOperator AOperator) {
  QString caption = FilterOperatorText(AOperator);
  for (const QString& bound : {QStringLiteral("X"), QStringLiteral("Y")}) {
    // Each pass finds the first placeholder left, so "%s - %s" turns into "X - %s" and then "X -
    // Y"; a caption with a single one stops at the break.
    const qsizetype at = caption.indexOf(QStringLiteral("%s"));
    if (at < 0) break;
    caption.replace(at, 2, bound);
  }
  return caption;
}

bool CanKeepFilterItems(TSFilterOperator AOperator, int AItemCount) {
  if (AOperator == FO::foEqual || AOperator == FO::foNotEqual || AOperator == FO::foLike) return true;
  // The three operators above take a list of any length; here a range operator keeps two items but
  // not three, and foNotDefined only an empty table.
  return AItemCount <= FilterOperatorValueCount(AOperator);
}

bool HiddenFilterDayTimes(TSFilterOperator AOperator, double& AXTime, double& AYTime) {
  // Take days 10 and 12: foBetween runs from 10.0 to the last second of day 12 and so spans both
  // whole, while foFromTo runs from the last second of day 10 to 12.0 and leaves only day 11
  // between them.
  switch (AOperator) {
    case FO::foBetween: AXTime = 0, AYTime = FilterLastSecondOfDay; return true;
    case FO::foFromEqualTo: AXTime = 0, AYTime = 0; return true;
    case FO::foFromToEqual: AXTime = FilterLastSecondOfDay, AYTime = FilterLastSecondOfDay; return true;
    case FO::foFromTo: AXTime = FilterLastSecondOfDay, AYTime = 0; return true;
    default: return false;
  }
}

// The bounds are checked before the filter is touched, and only then are its items cleared and
// written anew. A null input skips the emptiness test for numbers and the reading of the bounds.
bool WriteScalarFilterValues(const TSScalarFilterInput& AInput, TSFilter& AFilter, bool AInputCheck,
                             TSScalarFilterFault& AFault) {
  const TSValue* value = AFilter.GetValue();
  const TSDataType type = value ? value->GetDataType() : TSDataType::dtWideVarChar;
  const bool twoValues = FilterOperatorValueCount(AInput.FilterOperator) == 2;
  const TSDataTypeKind kind = AInput.DataTypeKind;
  // Dates and texts always hold something: a date picker has a date, an empty text is a value.
  bool empty = false;
  if (kind == TSDataTypeKind::dtkBoolean) empty = AInput.BooleanIndex < 0;
  if (kind == TSDataTypeKind::dtkNumber && !AInput.IsNullValue)
    empty = AInput.TextX.trimmed().isEmpty() || (twoValues && AInput.TextY.trimmed().isEmpty());
  if (empty && AInputCheck) {
    // With X filled the missing bound must be Y, so the focus goes there; with both blank it goes
    // to X.
    const bool onY = kind == TSDataTypeKind::dtkNumber && !AInput.TextX.trimmed().isEmpty();
    return FilterInputFail(AFault, FilterInputEmptyValueMessage, onY);
  }

  TSFilterInputBound x, y;
  if (!empty && !AInput.IsNullValue) {
    switch (kind) {
      case TSDataTypeKind::dtkBoolean: x.Boolean = AInput.BooleanIndex == 1; break;
      case TSDataTypeKind::dtkDateTime:
        x.DateTime = AInput.DateTimeX;
        y.DateTime = AInput.DateTimeY;
        if (twoValues && x.DateTime > y.DateTime) return FilterInputFail(AFault, FilterInputOrderMessage, false);
        break;
      case TSDataTypeKind::dtkNumber:
        if (!FilterInputReadNumber(AInput.TextX, type, x.Number))
          return FilterInputFail(AFault, FilterInputInvalidValueMessage, false);
        if (twoValues) {
          if (!FilterInputReadNumber(AInput.TextY, type, y.Number))
            return FilterInputFail(AFault, FilterInputInvalidValueMessage, true);
          if (x.Number > y.Number) return FilterInputFail(AFault, FilterInputOrderMessage, false);
        }
        break;
      case TSDataTypeKind::dtkString: {
        // Texts stay as typed: the SQL writer escapes them for the server. One the key
        // cannot hold whole is refused rather than cut.
        TSValueTableColumn column;
        column.DataType = type;
        column.Size = value ? value->GetDataLength() : 0;
        const auto check = [&](const QString& AText, bool AOnY) {
          QVariant converted;
          TSValueTextError error;
          if (ConvertValueTableText(column, AText, converted, error)) return true;
          return FilterInputFail(AFault, error.MessageId, AOnY, error.Args);
        };
        // X is checked first and ends the test, so when both texts are refused the fault names X.
        if (!check(AInput.TextX, false) || (twoValues && !check(AInput.TextY, true))) return false;
        x.Text = AInput.TextX;
        y.Text = AInput.TextY;
        // The comparison goes by character code, so X "a" with Y "B" is refused as misordered (97
        // against 66), while equal texts pass.
        if (twoValues && QString::compare(x.Text, y.Text, Qt::CaseSensitive) > 0)
          return FilterInputFail(AFault, FilterInputOrderMessage, false);
        break;
      }
    }
  }

  // The bounds have passed by now, so the old items may go. CheckValueTable has to run before the
  // records are added, because FilterInputAddRecord reaches straight through ValueTable.
  AFilter.ClearItems();
  AFilter.CheckValueTable();
  if (!empty) {
    FilterInputAddRecord(AFilter, type, x, AInput.IsNullValue);
    // A boolean has just one bound to store, whatever the operator.
    if (twoValues && kind != TSDataTypeKind::dtkBoolean) FilterInputAddRecord(AFilter, type, y, false);
  }
  return true;
}
