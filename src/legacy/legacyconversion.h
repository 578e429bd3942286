// The conversion of the previous version's datamart definition into the objects of a
// current, empty datamart: calendars, periods, families, tables and fields, units,
// dimensions, attributes, measures, facts, themes and templates, and for a datamart that
// no package holds also profiles, restrictions and the grants of the given users.
#pragma once

#include <stdexcept>

#include "repository/kernelobject.h"

class TQMart;
class TSDatamart;
class TSDimension;
class TSFact;
class TSFamily;
class TSList;
class TSTheme;

// A definition that cannot become a datamart (for instance a layout without a theme).
class TSLegacyConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when the conversion ran to its end; a step that cannot go on throws
// TSLegacyConversionError. AUsers (TSUser objects) serve only a datamart that is not packaged.
bool ConvertLegacyMart(TSDatamart& ADatamart, TQMart& AMart, const TSList* AUsers);

// The fact of AFacts with that family and that time dimension (nullptr: a fact without one).
TSFact* FindLegacyFact(const TSList& AFacts, const TSFamily* AFamily, const TSDimension* ATimeDimension);
// The theme of AThemes whose facts are AFacts, in the same order, and whose data-range kind is AKind.
TSTheme* FindLegacyTheme(const TSList& AThemes, const TSList& AFacts, TSDataRangeKind AKind);
// Whether a range-table name may stand unquoted in the data-range command: letters,
// digits, "_", "." and "$", not starting with a digit.
bool IsLegacyRangeTableName(const QString& AName);
