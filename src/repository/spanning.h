// Spannings: smaller copies of a table that hold its rows for a range of dates of a time
// dimension (TSSpanning), and the spannings of one table with the one chosen for the query
// being generated (TSSpanningParams).
#pragma once

#include <QString>

#include "foundation/datetime.h"
#include "foundation/list.h"

class TSDimension;

class TSSpanning : public TSObject {
 public:
  // Not owned: the time dimension over which the copy is cut.
  TSDimension* Dimension = nullptr;
  QString DBMSTableName;
  // Both included.
  TDateTime BeginDateTime = NullDateTime;
  TDateTime EndDateTime = NullDateTime;

  // Whole days between the two dates, plus one: a copy of one day has 1.
  int DayCount() const;
};

class TSSpanningParams : public TSObject {
 public:
  // Owned; kept sorted by dimension code, then shortest first, by their filler.
  TSListOf<TSSpanning> Spannings{true};
  // Not owned: the spanning chosen for the query being generated, or none.
  TSSpanning* Spanning = nullptr;

  // Chooses the first spanning of ATimeDimension that covers both dates (the smallest one,
  // since the list is sorted shortest first); none when no copy covers them.
  TSSpanning* ChooseSpanning(const TSDimension* ATimeDimension, TDateTime AFirstDate, TDateTime ALastDate);
};
