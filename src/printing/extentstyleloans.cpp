// The styles a fit lends the displays it measures, and their return.
#include "printing/extentstyleloans.h"

#include <algorithm>

#include "data/datastack.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/sheet.h"

void TSExtentStyleLoans::Lend(TSDisplay& ADisplay, const TSGridCellStyle* AStyle) {
  TSFetcher& fetcher = *ADisplay.Fetcher;
  // The first loan keeps what the display had: a later one only changes the style lent.
  if (std::none_of(FLoans.cbegin(), FLoans.cend(), [&](const TSLoan& ALoan) { return ALoan.Display == &ADisplay; }))
    FLoans.push_back({&ADisplay, fetcher.TextExtentGridCellStyle,
                      ADisplay.DisplayFlags.Contains(TSDisplayFlag::dfCalcTextExtent)});
  fetcher.TextExtentGridCellStyle = AStyle;
  ADisplay.DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
}

void TSExtentStyleLoans::Measure(TSSheet& ASheet, const TSTextMeasurerOf& AMeasurerOf, bool ACanWrapText,
                                 bool AWithData) {
  if (ASheet.DataStack)
    CalcDisplayTextExtents(*ASheet.DataStack, AMeasurerOf, TSTextDeviceKind::dkPrinter, ACanWrapText, 0);
  // The members' codes and descriptions that a level shows come from its lookup, not from
  // the sheet's stack.
  for (const auto& level : ASheet.Levels)
    if (AWithData || level->IsPivotLevel)
      CalcLevelLookupTextExtents(*level, AMeasurerOf, TSTextDeviceKind::dkPrinter, ACanWrapText);
  if (ASheet.PivotAuxDataStack)
    CalcDisplayTextExtents(*ASheet.PivotAuxDataStack, AMeasurerOf, TSTextDeviceKind::dkPrinter, ACanWrapText, 0);
}

void TSExtentStyleLoans::TakeBack() {
  for (const TSLoan& loan : FLoans) {
    if (loan.Display->Fetcher) loan.Display->Fetcher->TextExtentGridCellStyle = loan.Previous;
    loan.Display->DisplayFlags.Set(TSDisplayFlag::dfCalcTextExtent, loan.WasMarked);
  }
  FLoans.clear();
}
