// Spannings: day counts and the choice of the copy a query reads.
#include "repository/spanning.h"

#include <cmath>

int TSSpanning::DayCount() const {
  constexpr qint64 MillisecondsPerDay = 86400000;
  // Both dates are rounded to whole milliseconds first, so a floating-point remainder just under a
  // day does not lose one. Dates 10.0 and 12.0 give 2 + 1 = 3; 10.0 and 10.9 give 0 + 1 = 1.
  const qint64 begin = std::llround(BeginDateTime * double(MillisecondsPerDay));
  const qint64 end = std::llround(EndDateTime * double(MillisecondsPerDay));
  return int(std::llabs(end - begin) / MillisecondsPerDay) + 1;
}

TSSpanning* TSSpanningParams::ChooseSpanning(const TSDimension* ATimeDimension, TDateTime AFirstDate,
                                             TDateTime ALastDate) {
  // Reset first, so that a search without a match does not leave the previous query's choice.
  Spanning = nullptr;
  for (TSSpanning* spanning : Spannings)
    if (spanning->Dimension == ATimeDimension && spanning->BeginDateTime <= AFirstDate &&
        spanning->EndDateTime >= ALastDate) {
      Spanning = spanning;
      break;
    }
  return Spanning;
}
