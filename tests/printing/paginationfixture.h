// What the pagination tests share: a sheet printout over the small open sheet of the sheet
// tests (a totals layer, four masters with 3, 1, 3 and 1 details), whose rows have fixed
// heights chosen per slot and which note what they print, and a compact text of the seeds
// it records.
#pragma once

#include <QStringList>

#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "opensheetfixture.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutrows.h"
#include "printingfixture.h"
#include "query/level.h"
#include "query/sheet.h"

namespace ulmaro::test {

// One row printed on a page: the page, the row's name, its top and height, and the rows of
// layers 1 and 2 the sheet stood on.
struct TSPrintedRow {
  int Page;
  QString Name;
  int Top;
  int Height;
  int Master;
  int Detail;
  auto Key() const { return std::tie(Page, Name, Top, Height, Master, Detail); }
  bool operator<(const TSPrintedRow& AOther) const { return Key() < AOther.Key(); }
  bool operator==(const TSPrintedRow& AOther) const { return Key() == AOther.Key(); }
};

// A row of a fixed height whatever it shows, which notes where it prints (once per place,
// however many bands and layers it prints in).
class TSFixedHeightRow : public TSSheetPrintoutRow {
 public:
  TSFixedHeightRow(TSSheetPrintout& APrintout, int AHeight, QString AName)
      : TSSheetPrintoutRow(APrintout, TSSheetPrintoutRowKind::sprkBody, TSGridRowKind::grkBottom, 0),
        Fixed(AHeight),
        Name(std::move(AName)) {}
  void Prepare(bool, int, int) override {
    if (ThrowAtPrepare > 0 && --ThrowAtPrepare == 0) throw std::runtime_error("riga non misurabile");
    FHeight = Fixed;
  }
  // The body row printing item cells of upper layers only (above a total, or collapsed)
  // notes itself as "body items".
  void Print(int, int ALayerId, int, int ATopOffset, bool) override {
    const TSSheet& sheet = *FSheetPrintout->Sheet;
    const auto rowOf = [&sheet](std::size_t ALayer) {
      return ALayer < sheet.Layers.size() ? sheet.Layers[ALayer]->RightLevel()->CurrentRowIndex() : -1;
    };
    const bool itemsOnly = this == FSheetPrintout->BodySheetPrintoutRow && ALayerId != FSheetPrintout->BodyLayerId;
    if (Printed)
      Printed->insert({FSheetPrintout->FCurrentPageSetIndex, itemsOnly ? Name + QStringLiteral(" items") : Name, ATopOffset, Fixed,
                       rowOf(1), rowOf(2)});
  }
  int Fixed;
  QString Name;
  // Throws at the n-th preparation; 0 never.
  int ThrowAtPrepare = 0;
  std::set<TSPrintedRow>* Printed = nullptr;
};

class TSPaginationPrintout : public TSSheetPrintout {
 public:
  using TSSheetPrintout::TSSheetPrintout;

  // Slot (layer, kind) → row height; the body row has BodyHeight.
  std::map<std::pair<int, TSGridRowKind>, int> SlotHeights;
  int BodyHeight = 10;
  int TitleHeight = 10;
  int BodyThrowAtPrepare = 0;

  // Where every row printed, once drawn.
  std::set<TSPrintedRow> Printed;

  void CreateSheetPrintoutRows() override {
    LayersSheetPrintoutRows.assign(std::size_t(BodyLayerId + 1), TSSheetPrintoutRowArray{});
    for (const auto& [slot, height] : SlotHeights)
      LayersSheetPrintoutRows[std::size_t(slot.first)][std::size_t(slot.second)] =
          &Fixed(height, QStringLiteral("L%1 %2").arg(slot.first).arg(EnumName(slot.second)));
    TSFixedHeightRow& body = Fixed(BodyHeight, QStringLiteral("body"));
    body.ThrowAtPrepare = BodyThrowAtPrepare;
    BodySheetPrintoutRow = &body;
    LayersSheetPrintoutRows[std::size_t(BodyLayerId)][std::size_t(TSGridRowKind::grkBottom)] = &body;
    if (PrintTitle) {
      TitleSheetPrintoutRow = &Fixed(TitleHeight, QStringLiteral("title"));
      TitleSeparatorHeight = TitleHeight * 3 / 2;
    }
  }
  void DrawBannerPages() override {}

  // Draws every page set on ADevice, noting what each page printed.
  void DrawEveryPageSet(TSPrintoutDevice& ADevice) {
    PrintoutDevice = &ADevice;
    PageSetMetafiles.clear();
    PageSetMetafiles.push_back(ADevice.CreateMetafile());
    Printed.clear();
    for (int n = 0; n < int(PrintoutSeeds.size()); ++n) {
      FCurrentPageSetIndex = n;
      FCurrentPageSubSetIndex = 0;
      DrawPageSet();
    }
  }

 private:
  TSFixedHeightRow& Fixed(int AHeight, const QString& AName) {
    SheetPrintoutRows.push_back(std::make_unique<TSFixedHeightRow>(*this, AHeight, AName));
    auto& row = static_cast<TSFixedHeightRow&>(*SheetPrintoutRows.back());
    row.Printed = &Printed;
    return row;
  }
};

// "L2 spsBody [0,1,0] h30": the seed's layer, step, row indexes and content height ("hmax"
// while the page was never closed).
inline QString SeedText(const TSGridPrintoutSeed& ASeed) {
  QStringList rows;
  for (qint32 r : ASeed.RowIndexes) rows << QString::number(r);
  const QString height = ASeed.ContentHeight == std::numeric_limits<qint32>::max()
                             ? QStringLiteral("max")
                             : QString::number(ASeed.ContentHeight);
  return QStringLiteral("L%1 %2 [%3] h%4")
      .arg(ASeed.LayerId)
      .arg(EnumName(ASeed.SheetPrintoutStep), rows.join(u','), height);
}

inline QStringList SeedTexts(const TSPrintout& APrintout) {
  QStringList texts;
  for (const auto& seed : APrintout.PrintoutSeeds) texts << SeedText(static_cast<const TSGridPrintoutSeed&>(*seed));
  return texts;
}

// The printout of the open sheet's masters (layer 1) over their details (layer 2, the body),
// on a page of APageHeight pixels, with nothing printed but the body rows.
struct TSPaginationSheet {
  explicit TSPaginationSheet(const std::vector<TSLevelRow>& ARows = FourMasters()) : Sheet(ARows) {
    Opened = Sheet.Loaded && Sheet.Open();
    Printout.PrintArea.Width = 1000;
    Printout.PrintArea.Height = 100;
    Printout.RootRowLayerId = 1;
    Printout.BodyLayerId = 2;
    Printout.LayersFlags.assign(3, {});
  }
  TSLayerSheetPrintoutFormatOptions& Flags(int ALayerId) { return Printout.LayersFlags[std::size_t(ALayerId)]; }

  TSOpenSheet Sheet;
  bool Opened = false;
  TestReport Report;
  TSPaginationPrintout Printout{&Report, Sheet.Sheet.get()};
};

}  // namespace ulmaro::test
