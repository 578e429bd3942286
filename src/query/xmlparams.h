// The parameters of an XML open request, read from its source element and checked against
// the query's kernel: objects found by their codes, times rounded to the scale period,
// filters built with their rows. What the reading must know of the request comes in as
// TSXMLRequestState; setting the parameters on the request is the query document's part.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/datetime.h"
#include "foundation/types.h"

class TSDataRecord;
class TSDatamart;
class TSEntity;
class TSFilter;
class TSKernel;
class TSPeriod;
class TSValue;
struct TSXMLNode;

// What the reading needs of the request (none of it owned).
struct TSXMLRequestState {
  // The periods the request may take as its scale, and its scale period (nullptr for none).
  QList<TSPeriod*> ScalePeriods;
  TSPeriod* ScalePeriod = nullptr;
  // The time steps apply: the primary hook is manual, or the secondary one with the custom
  // period mode.
  bool ManualTime = false;
  // The request keeps a filter set per scenery.
  bool DoubleFilterMode = false;
  QList<TSEntity*> LevelEntities;
  QList<TSEntity*> QuantityEntities;
};

// A time selection: 0 both sceneries as the request's mode says, 1 the primary, 2 the secondary.
struct TSXMLTimeParam {
  int SceneryKind = 0;
  TDateTime Begin = 0;
  TDateTime End = 0;
};

// A filter to set: the one on Value in the scenery's list goes; Filter, when built, takes
// its place.
struct TSXMLFilterParam {
  TSXMLFilterParam();
  TSXMLFilterParam(TSXMLFilterParam&&) noexcept;
  TSXMLFilterParam& operator=(TSXMLFilterParam&&) noexcept;
  ~TSXMLFilterParam();
  int SceneryKind = 0;
  TSValue* Value = nullptr;
  std::unique_ptr<TSFilter> Filter;
};

// A title for one sheet (1-based), or for every sheet (0).
struct TSXMLSheetTitle {
  int SheetIndex = 0;
  QString Title;
};

struct TSXMLQueryParams {
  // The scale period to set; nullptr keeps the request's.
  TSPeriod* ScalePeriod = nullptr;
  std::vector<TSXMLTimeParam> Times;
  // The new lists, when the request names them.
  std::optional<QList<TSEntity*>> LevelEntities;
  std::optional<QList<TSEntity*>> QuantityEntities;
  std::vector<TSXMLFilterParam> LookupFilters;
  std::vector<TSXMLFilterParam> ScalarFilters;
  std::vector<TSXMLSheetTitle> SheetTitles;

  bool IsEmpty() const {
    return !ScalePeriod && Times.empty() && !LevelEntities && !QuantityEntities && LookupFilters.empty() &&
           ScalarFilters.empty() && SheetTitles.empty();
  }
};

// Reads the parameters below ASource in the request's order of steps. A child that lacks a
// required attribute is left out after its message (9182 or 9183); any other failure ends
// the reading with false after its message, a filter that cannot be built included, so
// that a query never runs less filtered than asked. New filters belong to ADatamart.
bool ReadXMLQueryParams(const TSXMLNode& ASource, const TSKernel& AKernel, TSDatamart* ADatamart,
                        const TSXMLRequestState& AState, TSXMLQueryParams& AParams);

// Appends the text of a filter value as a field of ADataType: no text (a node that is not a
// CDATA section), the one-character text of code point 1, and an empty text of a type that
// is not a text, give a null field. False, with nothing appended, for a text that does not
// convert.
bool AddXMLValueToRecord(TSDataRecord& ARecord, const std::optional<QString>& AText, TSDataType ADataType);
