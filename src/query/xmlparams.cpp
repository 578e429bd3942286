// Reading the parameters of an XML open request: the steps in their order, each child's
// required attributes, the codes looked up in the kernel's lists, and the filters built.
#include "query/xmlparams.h"

#include <cmath>

#include "formats/xmlrequest.h"
#include "foundation/codeobject.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/repositoryhelpers.h"
#include "repository/value.h"

// Turns the children of an XML open request into a TSXMLQueryParams, leaving the request itself
// untouched. One reader object runs fixed steps, and the first that fails stops the rest after its
// message. The order matters: times are rounded to the scale period just read, values are checked
// against the levels just read, and scalar filters look at both lists. Where the request names no
// new list, the state passed in stands in for it. The output is filled step by step, so after a
// failure it can hold the part already read.
TSXMLFilterParam::TSXMLFilterParam() = default;
TSXMLFilterParam::TSXMLFilterParam(TSXMLFilterParam&&) noexcept = default;
TSXMLFilterParam& TSXMLFilterParam::operator=(TSXMLFilterParam&&) noexcept = default;
TSXMLFilterParam::~TSXMLFilterParam() = default;

namespace {

using RK = TSRepositoryObjectKind;

// The end of the day of a date given without its time.
constexpr TDateTime LastSecondOfDay = 86399.0 / 86400.0;

// Indexed by the operator code of the request, so the order is part of the request's format: code
// 0 is foEqual, 4 foBetween, 10 foFromTo. Moving an entry changes what existing requests mean; a
// new one belongs at the end, and the range check in ReadScalarFilters follows the array's size.
const TSFilterOperator FilterOperators[] = {
    TSFilterOperator::foEqual,          TSFilterOperator::foNotEqual,     TSFilterOperator::foGreater,
    TSFilterOperator::foSmaller,        TSFilterOperator::foBetween,      TSFilterOperator::foLike,
    TSFilterOperator::foGreaterOrEqual, TSFilterOperator::foSmallerOrEqual, TSFilterOperator::foFromEqualTo,
    TSFilterOperator::foFromToEqual,    TSFilterOperator::foFromTo};

// Goes by the enum's declaration order, not by the position in FilterOperators. An operator
// declared after foBetween counts as a range and must then come with exactly two values.
bool IsRangeFilterOperator(TSFilterOperator AOperator) { return Ord(AOperator) >= Ord(TSFilterOperator::foBetween); }

// A flag attribute: 1 is true; any other number, and absence, false.
bool ReadXMLFlag(const TSXMLNode& AElement, const QString& AName) {
  int value = 0;
  return AElement.Attribute(AName) && ReadXMLInteger(AElement, AName, false, value) && value == 1;
}

// The cast gives nullptr both for an unknown code and for an object of another class, so callers
// report the two alike as a missing object.
template <class T>
T* FindByCode(const TSList& AList, const QString& ACode) {
  return dynamic_cast<T*>(FindObjectByCode(&AList, ACode));
}

// The text of a node that carries a value: a CDATA section's, none for any other node.
std::optional<QString> ValueText(const TSXMLNode& ANode) {
  // No text and an empty text are different answers: for a string type an empty CDATA section
  // stays an empty string, while any other node becomes null in AddXMLValueToRecord.
  if (ANode.Kind == TSXMLNode::TSKind::xnCData) return ANode.Text;
  return std::nullopt;
}

// Lives for a single call and owns nothing. Results go straight into FParams, which later steps
// read back through Levels() and Quantities().
class TSXMLParamsReader {
 public:
  TSXMLParamsReader(const TSXMLNode& ASource, const TSKernel& AKernel, TSDatamart* ADatamart,
                    const TSXMLRequestState& AState, TSXMLQueryParams& AParams)
      : FSource(ASource), FKernel(AKernel), FDatamart(ADatamart), FState(AState), FParams(AParams) {}

  bool Read() {
    // Without manual time the scale period and the times are not even looked at, so errors in them
    // raise no message.
    return (!FState.ManualTime || (ReadScalePeriod() && ReadTimes())) && ReadLevels() && ReadValues() &&
           ReadLookupFilters() && ReadScalarFilters() && ReadSheetTitles();
  }

 private:
  const TSXMLNode* List(const QString& AName) const {
    const TSXMLNode* list = nullptr;
    return FindXMLChild(FSource, AName, false, list) ? list : nullptr;
  }
  // The lists as they will be once the parameters are set. A new list wins even when empty: after
  // a "levels" element without children there are no levels, whatever the request had.
  const QList<TSEntity*>& Levels() const { return FParams.LevelEntities ? *FParams.LevelEntities : FState.LevelEntities; }
  const QList<TSEntity*>& Quantities() const {
    return FParams.QuantityEntities ? *FParams.QuantityEntities : FState.QuantityEntities;
  }

  // Searches only the periods the request may take as its scale, not all of the kernel's, so a
  // period the kernel knows can still be reported missing. A lacking code ends the reading here,
  // whereas a list child with that lack is skipped.
  bool ReadScalePeriod() {
    const TSXMLNode* element = List(u"scaleperiod"_qs);
    if (!element) return true;
    QString code;
    if (!ReadXMLString(*element, u"objectcode"_qs, true, code)) return false;
    for (TSPeriod* period : FState.ScalePeriods)
      if (period->GetCode() == code) {
        FParams.ScalePeriod = period;
        return true;
      }
    NotifyMissingObject(code, RK::rokPeriod);
    return false;
  }

  bool ReadTimes() {
    const TSXMLNode* list = List(u"times"_qs);
    if (!list) return true;
    // A scale period set by this same request comes before the one already in force; with neither,
    // the times stay as given.
    const TSPeriod* scale = FParams.ScalePeriod ? FParams.ScalePeriod : FState.ScalePeriod;
    for (const TSXMLNode* child : list->ChildElements()) {
      int sceneryKind = 0;
      TDateTime begin = 0, end = 0;
      bool beginHasTime = false, endHasTime = false;
      if (!ReadXMLInteger(*child, u"scenerykind"_qs, true, sceneryKind) ||
          !ReadXMLDateTime(*child, u"begin"_qs, true, begin, beginHasTime) ||
          !ReadXMLDateTime(*child, u"end"_qs, true, end, endHasTime))
        continue;
      // Without this an end date would stop at its own midnight and lose the day: 100 becomes
      // 100.99999, one second before day 101.
      if (!endHasTime) end += LastSecondOfDay;
      if (scale) {
        // Whole periods of the scale; each end keeps its own time of day.
        const int beginMonth = scale->GetBeginMonth(), beginOfWeek = scale->GetBeginOfWeek();
        // The whole part of a TDateTime is the day and the fraction the time. With a scale of
        // months, 10 March 08:00 as begin becomes 1 March 08:00, and 20 March without a time as
        // end becomes 31 March 23:59:59.
        const TDateTime beginDay = std::floor(begin), endDay = std::floor(end);
        begin = FirstDateOfPeriod(beginDay, scale->PeriodScale, beginMonth, beginOfWeek) + (begin - beginDay);
        end = LastDateOfPeriod(endDay, scale->PeriodScale, beginMonth, beginOfWeek) + (end - endDay);
      }
      // Kind 2 passes here whatever DoubleFilterMode says, unlike in CheckSceneryKind, which
      // serves the filters.
      if (sceneryKind < 0 || sceneryKind > 2) {
        NotifyXMLValueInvalid(u"time"_qs, u"scenerykind"_qs, QString::number(sceneryKind));
        return false;
      }
      FParams.Times.push_back({sceneryKind, begin, end});
    }
    return true;
  }

  // The kind and code of a list child; false (after its message) to skip it.
  static bool ReadKindAndCode(const TSXMLNode& AChild, int& AKind, QString& ACode) {
    return ReadXMLInteger(AChild, u"objectkind"_qs, true, AKind) && ReadXMLString(AChild, u"objectcode"_qs, true, ACode);
  }

  // A dimension (1), measure (2) or period (3) of the kernel; nullptr after the message.
  TSEntity* FindEntity(int AKind, const QString& ACode, const QString& AElementName, bool AAllowMeasures) {
    TSEntity* result = nullptr;
    RK kind = RK::rokDimension;
    switch (AKind) {
      case 1: result = FindByCode<TSDimension>(FKernel.Dimensions, ACode); break;
      case 2:
        // Leaves the result null; the check after the switch then reports the kind as invalid.
        if (!AAllowMeasures) break;
        kind = RK::rokMeasure;
        result = FindByCode<TSMeasure>(FKernel.Measures, ACode);
        break;
      case 3:
        kind = RK::rokPeriod;
        result = FindByCode<TSPeriod>(FKernel.Periods, ACode);
        break;
      default: break;
    }
    // Comes before the test for a missing object, so that a kind out of range is reported as a
    // wrong attribute value and not as an unknown code.
    if ((AKind < 1 || AKind > 3) || (AKind == 2 && !AAllowMeasures)) {
      NotifyXMLValueInvalid(AElementName, u"objectkind"_qs, QString::number(AKind));
      return nullptr;
    }
    if (!result) NotifyMissingObject(ACode, kind);
    return result;
  }

  bool ReadLevels() {
    const TSXMLNode* list = List(u"levels"_qs);
    if (!list) return true;
    // Built aside and stored only at the end, so a failing child leaves LevelEntities unset.
    QList<TSEntity*> levels;
    for (const TSXMLNode* child : list->ChildElements()) {
      int kind = 0;
      QString code;
      if (!ReadKindAndCode(*child, kind, code)) continue;
      TSEntity* entity = FindEntity(kind, code, u"level"_qs, false);
      if (!entity) return false;
      if (levels.contains(entity)) continue;
      // An insertion step. Day, Month, Year named in that order: Month passes Day, then Year
      // passes Day and Month, giving Year, Month, Day. The walk stops at the first neighbour the
      // new level does not group, so levels unrelated to each other keep the order of the request.
      levels.append(entity);
      // Levels run from the highest to the most detailed: a new level moves up past those
      // it groups.
      for (qsizetype i = levels.size() - 1; i > 0 && FKernel.IsHigherEntity(levels[i - 1], entity, false); --i)
        levels.swapItemsAt(i, i - 1);
    }
    FParams.LevelEntities = levels;
    return true;
  }

  bool ReadValues() {
    const TSXMLNode* list = List(u"values"_qs);
    if (!list) return true;
    QList<TSEntity*> values;
    for (const TSXMLNode* child : list->ChildElements()) {
      int kind = 0;
      QString code;
      if (!ReadKindAndCode(*child, kind, code)) continue;
      TSEntity* entity = FindEntity(kind, code, u"value"_qs, true);
      if (!entity) return false;
      // An entity cannot be both a level and a value. The test uses the levels just read, which is
      // why ReadLevels runs first.
      if (Levels().contains(entity)) {
        NotifyEvent(9199);
        return false;
      }
      // Repeats are dropped and the request's order is kept; unlike levels, values are not sorted.
      if (!values.contains(entity)) values.append(entity);
    }
    FParams.QuantityEntities = values;
    return true;
  }

  // The scenery of a filter; false after the message for one out of range.
  bool CheckSceneryKind(int AKind, const QString& AElementName) const {
    if (AKind >= 0 && AKind <= 2 && (AKind != 2 || FState.DoubleFilterMode)) return true;
    NotifyXMLValueInvalid(AElementName, u"scenerykind"_qs, QString::number(AKind));
    return false;
  }

  // Returns a filter without rows. The value is set here, before the callers import any, because a
  // filter keeps rows only under a value.
  std::unique_ptr<TSFilter> NewFilter(const TSXMLNode& AElement, TSValue* AValue, TSFilterOperator AOperator) {
    auto filter = std::make_unique<TSFilter>(FDatamart);
    filter->AllowNulls = ReadXMLFlag(AElement, u"allownulls"_qs);
    filter->ExcludeItems = ReadXMLFlag(AElement, u"exclude"_qs);
    filter->FilterOperator = AOperator;
    filter->SetValue(AValue);
    return filter;
  }

  bool ReadLookupFilters() {
    const TSXMLNode* list = List(u"lookupfilters"_qs);
    if (!list) return true;
    for (const TSXMLNode* child : list->ChildElements()) {
      int sceneryKind = 0, kind = 0;
      QString code;
      if (!ReadXMLInteger(*child, u"scenerykind"_qs, true, sceneryKind) || !ReadKindAndCode(*child, kind, code)) continue;
      if (!CheckSceneryKind(sceneryKind, u"lookupfilter"_qs)) return false;
      if (kind != 1) {
        NotifyXMLValueInvalid(u"lookupfilter"_qs, u"objectkind"_qs, QString::number(kind));
        return false;
      }
      auto* dimension = FindByCode<TSDimension>(FKernel.Dimensions, code);
      if (!dimension) {
        NotifyMissingObject(code, RK::rokDimension);
        return false;
      }
      TSXMLFilterParam param;
      param.SceneryKind = sceneryKind;
      param.Value = dimension->GetValue();
      // A childless element still yields a parameter, with a null Filter: it takes away the filter
      // on this dimension's value and puts none in its place.
      if (!child->Children.empty()) {
        param.Filter = NewFilter(*child, param.Value, TSFilterOperator::foEqual);
        // Each row must bring one node per key value, in the order of the keys: with two keys, a
        // row of one or three nodes ends the reading with 9191.
        const std::unique_ptr<TSList> keys = param.Value->GetKeyValues();
        for (const auto& row : child->Children) {
          if (row->Children.size() != std::size_t(keys->Count())) {
            NotifyEvent(9191, {code});
            return false;
          }
          TSDataRecord record;
          for (int i = 0; i < keys->Count(); ++i)
            if (!AddXMLValueToRecord(record, ValueText(*row->Children[std::size_t(i)]),
                                     static_cast<TSValue*>((*keys)[i])->GetDataType())) {
              NotifyEvent(9192, {code});
              return false;
            }
          param.Filter->ValueTable->DataTable->ImportDataRecord(record);
        }
        // Done once after all rows are in, so members named twice count once.
        param.Filter->ValueTable->DataTable->RemoveDuplicates();
      }
      FParams.LookupFilters.push_back(std::move(param));
    }
    return true;
  }

  // The object of a scalar filter by its kind: an attribute given as "dimension.attribute",
  // a dimension, a measure or a period; nullptr after the message.
  TSEntity* FindScalarObject(int AKind, const QString& ACode) {
    switch (AKind) {
      case 0: {
        // Split at the first dot: "Customer.City" has it at 8, giving dimension "Customer" and
        // attribute "City". A later dot stays in the attribute's code. Without a dot no dimension
        // is looked up and the whole code is reported missing.
        const qsizetype dot = ACode.indexOf(u'.');
        auto* dimension = dot < 0 ? nullptr : FindByCode<TSDimension>(FKernel.Dimensions, ACode.left(dot));
        TSEntity* attribute =
            dimension ? FindDimensionAttributeByCode(dimension->DimensionAttributes, ACode.mid(dot + 1)) : nullptr;
        if (!attribute) NotifyMissingObject(ACode, RK::rokDimensionAttribute);
        return attribute;
      }
      case 1:
      case 2:
      case 3:
        return FindEntity(AKind, ACode, u"scalarfilter"_qs, true);
      default:
        NotifyXMLValueInvalid(u"scalarfilter"_qs, u"objectkind"_qs, QString::number(AKind));
        return nullptr;
    }
  }

  bool ReadScalarFilters() {
    const TSXMLNode* list = List(u"scalarfilters"_qs);
    if (!list) return true;
    for (const TSXMLNode* child : list->ChildElements()) {
      int sceneryKind = 0, kind = 0, operatorCode = 0;
      QString code;
      if (!ReadXMLInteger(*child, u"scenerykind"_qs, true, sceneryKind) || !ReadKindAndCode(*child, kind, code) ||
          !ReadXMLInteger(*child, u"operator"_qs, true, operatorCode))
        continue;
      if (!CheckSceneryKind(sceneryKind, u"scalarfilter"_qs)) return false;
      // Must precede the array access below, as the code comes straight from the request.
      if (operatorCode < 0 || operatorCode >= int(std::size(FilterOperators))) {
        NotifyXMLValueInvalid(u"scalarfilter"_qs, u"operator"_qs, QString::number(operatorCode));
        return false;
      }
      const TSFilterOperator filterOperator = FilterOperators[operatorCode];
      // Optional and 1-based; 0, also the default, means no level. With three levels 0 to 3 are
      // accepted, and 3 picks Levels()[2]. An attribute that is present but unreadable ends the
      // reading instead of falling back to 0.
      int levelIndex = 0;
      if (child->Attribute(u"levelindex"_qs) && !ReadXMLInteger(*child, u"levelindex"_qs, false, levelIndex)) return false;
      if (levelIndex < 0 || levelIndex > Levels().size()) {
        NotifyXMLValueInvalid(u"scalarfilter"_qs, u"levelindex"_qs, QString::number(levelIndex));
        return false;
      }
      auto* levelEntity = levelIndex > 0 ? dynamic_cast<TSLevelEntity*>(Levels()[levelIndex - 1]) : nullptr;
      TSEntity* object = FindScalarObject(kind, code);
      if (!object) return false;
      TSValue* value = nullptr;
      if (kind == 1 || kind == 3) {
        // A dimension or a period is filtered by the count of its distinct items, which
        // the request must compute.
        value = static_cast<TSLevelEntity*>(object)->GetCountDistinctValue();
        // Looks at the values this request sets, if any, otherwise at those already there; hence
        // ReadValues has to run before.
        if (!Quantities().contains(object)) {
          NotifyEvent(9192, {code});
          return false;
        }
      } else {
        // Only kinds 0 and 2 get here, an attribute or a measure, each filtered by its own value.
        value = static_cast<TSValueEntity*>(object)->GetValue();
      }
      TSUnitOfMeasurement* unit = nullptr;
      QString unitCode;
      // The unit is sought only in the measurement of the value itself. For a value without a
      // measurement the attribute is ignored; for one with it, an unknown code is an error.
      if (ReadXMLString(*child, u"unitofmeasurement"_qs, false, unitCode) && !unitCode.isEmpty() &&
          value->GetMeasurement()) {
        unit = dynamic_cast<TSUnitOfMeasurement*>(value->GetMeasurement()->UnitOfMeasurements.FindByCode(unitCode));
        if (!unit) {
          NotifyMissingObject(unitCode, RK::rokUnitOfMeasurement);
          return false;
        }
      }
      TSXMLFilterParam param;
      param.SceneryKind = sceneryKind;
      param.Value = value;
      // As with lookup filters, no children means the filter on this value is removed. The checks
      // above apply to a removal too.
      if (!child->Children.empty()) {
        // Operators other than ranges take any number of values from one up.
        if (IsRangeFilterOperator(filterOperator) && child->Children.size() != 2) {
          NotifyEvent(9191, {code});
          return false;
        }
        param.Filter = NewFilter(*child, value, filterOperator);
        param.Filter->LevelEntity = levelEntity;
        param.Filter->UnitOfMeasurement = unit;
        // Each item becomes a row of one field, taken from its first node. Duplicates are kept,
        // since a range from 5 to 5 needs both its rows.
        for (const auto& item : child->Children) {
          // A value without a node of its own gives no value at all.
          TSDataRecord record;
          if (item->Children.empty() ||
              !AddXMLValueToRecord(record, ValueText(*item->Children.front()), value->GetDataType())) {
            NotifyEvent(9192, {code});
            return false;
          }
          param.Filter->ValueTable->DataTable->ImportDataRecord(record);
        }
      }
      FParams.ScalarFilters.push_back(std::move(param));
    }
    return true;
  }

  bool ReadSheetTitles() {
    const TSXMLNode* list = List(u"sheettitles"_qs);
    if (!list) return true;
    for (const TSXMLNode* child : list->ChildElements()) {
      TSXMLSheetTitle title;
      if (!ReadXMLInteger(*child, u"sheetindex"_qs, true, title.SheetIndex) ||
          !ReadXMLString(*child, u"title"_qs, true, title.Title))
        continue;
      // A negative index is dropped without a message and without ending the reading; 0 stands for
      // every sheet.
      if (title.SheetIndex >= 0) FParams.SheetTitles.push_back(title);
    }
    return true;
  }

  const TSXMLNode& FSource;
  const TSKernel& FKernel;
  TSDatamart* FDatamart;
  const TSXMLRequestState& FState;
  TSXMLQueryParams& FParams;
};

}  // namespace

bool ReadXMLQueryParams(const TSXMLNode& ASource, const TSKernel& AKernel, TSDatamart* ADatamart,
                        const TSXMLRequestState& AState, TSXMLQueryParams& AParams) {
  // The steps write only what the request names, so lists left from an earlier call would pass for
  // new ones in Levels() and Quantities().
  AParams = TSXMLQueryParams();
  return TSXMLParamsReader(ASource, AKernel, ADatamart, AState, AParams).Read();
}

bool AddXMLValueToRecord(TSDataRecord& ARecord, const std::optional<QString>& AText, TSDataType ADataType) {
  const bool isString = GetDataTypeKind(ADataType) == TSDataTypeKind::dtkString;
  // Null is settled before any conversion: an empty text gives null for a date or a number, but an
  // empty string for a string type.
  if (!AText || *AText == QString(QChar(1)) || (AText->isEmpty() && !isString))
    return ARecord.AddData(nullptr, ADataType);
  const QString& text = *AText;
  switch (ADataType) {
    case TSDataType::dtBoolean:
      // Any single character other than "1" is false, while a longer text such as "true" is
      // refused.
      if (text.size() != 1) return false;
      return ARecord.AddBoolean(text == u"1");
    case TSDataType::dtDate:
    case TSDataType::dtDateTime: {
      TDateTime value = 0;
      bool hasTime = false;
      if (!ParseXMLDateTime(text, value, hasTime)) return false;
      // Drops the time of day: 45000.75 is stored as day 45000.
      if (ADataType == TSDataType::dtDate) return ARecord.AddDate(static_cast<qint32>(std::floor(value)));
      return ARecord.AddDateTime(value);
    }
    case TSDataType::dtChar:
    case TSDataType::dtVarChar:
      // Longer texts are cut to their first 255 characters without a message, so they do not fail.
      return ARecord.AddString(QStringView(text).left(255), ADataType);
    default:
      return ARecord.AddVariant(text, ADataType);
  }
}
