// TSSheetPrintoutStyleProvider: which sheet-printout style a band object prints with (the
// sheet's own styles, the current pivot item's or the band kind's), and the printer extent
// styles every visible band object is measured with.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "foundation/enumeration.h"
#include "formats/sheetstyle.h"
#include "repository/dimension.h"

class TSBandObject;
class TSSheetPrintout;

using TSBandKinds = TSSet<TSBandKind>;

class TSSheetPrintoutStyleProvider {
 public:
  explicit TSSheetPrintoutStyleProvider(TSSheetPrintout& ASheetPrintout);
  ~TSSheetPrintoutStyleProvider();

  // Styles come from the sheet's own sheet styles rather than from the report's look.
  bool Automatic = false;
  // Not owned: the style GotoPivot chose for the current pivot item, or none.
  TSSheetPrintoutStyle* BandSheetPrintoutStyle = nullptr;
  // Per extent kind (heights, widths), the extent styles made for it; owned.
  std::array<std::vector<std::unique_ptr<TSPrinterExtentSheetStyle>>, 2> PrinterExtentSheetStyles;
  TSSheetPrintout* SheetPrintout = nullptr;
  // Per band kind; each may be none. Filled by the sheet report.
  std::array<std::unique_ptr<TSSheetPrintoutStyle>, 3> SheetPrintoutStyles;

  // The band kind's style, made with the defaults when missing.
  TSSheetPrintoutStyle& AcquireSheetPrintoutStyle(TSBandKind ABandKind);
  // The style a band object prints with; none only when the item band has none either.
  TSSheetPrintoutStyle* GetSheetPrintoutStyle(const TSBandObject* ABandObject) const;
  // Chooses the style of the pivot item about to be laid out or printed: data pivot items
  // alternate between the item band's style (even indexes) and the data band's.
  void GotoPivot(TSBandKind ABandKind, int APivotIndex);
  // The band kinds the extent styles were last prepared for.
  TSBandKinds PreparedBandKinds;

  // Gives every visible band object of the bands of ABandKinds its extent styles.
  void PreparePrinterExtentSheetStyles(TSBandKinds ABandKinds);

 private:
  TSPrinterExtentSheetStyle& NewExtentStyle(int AExtentKind);
  TSPrinterExtentSheetStyle* LinkExtentStyle(int AExtentKind, TSPrinterExtentSheetStyle* AParent,
                                             TSBandObject& AObject);
};
