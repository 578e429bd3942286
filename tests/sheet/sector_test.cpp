// Sectors: the screen and report bounds of their columns (cases in
// tests/data/sheet/sector_bounds.txt), tabs, widths and visible columns.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <map>

#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "slicefixture.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

// A sheet with one section and one slice of the given kind with its sector.
struct TSSectorSheet {
  explicit TSSectorSheet(TSSliceKind AKind) {
    TSBand* band = Sheet.CreateBand(TSBandKind::bkData);
    Slice = AddSliceWithSector(Sheet.CreateSection(band, TSSectionKind::sckPrimary, 0, TSIntervalKind::ikRequest, 0), AKind);
    Sector = Slice->Sectors.front().get();
  }
  TSColumnOption* AddColumn(int ATop, int ALeft, int AGridLeft, int AGridWidth, bool AVisible) {
    return AddOptionColumn(Slice, ATop, ALeft, AGridLeft, AGridWidth, AVisible);
  }

  TSSheet Sheet;
  TSSlice* Slice;
  TSSliceSector* Sector;
};

struct TSBoundsCase {
  QString Name;
  TSSliceKind Kind = TSSliceKind::slkCode;
  double Weight = 1.0;
  QStringList Inputs;
  QStringList Expected;
};

std::vector<TSBoundsCase> ReadBoundsCases() {
  std::vector<TSBoundsCase> cases;
  QFile file(TestDataPath(QStringLiteral("sheet/sector_bounds.txt")));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return cases;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().simplified();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList f = line.split(u' ');
    if (f[0] == u"case") {
      TSBoundsCase c;
      c.Name = f.value(1);
      c.Kind = f.value(2) == u"quantity" ? TSSliceKind::slkQuantity : TSSliceKind::slkCode;
      c.Weight = f.value(3).toDouble();
      cases.push_back(c);
    } else if (!cases.empty()) {
      (f[0] == u"=" ? cases.back().Expected : cases.back().Inputs) << line;
    }
  }
  return cases;
}

QString BoundsOf(const QString& AName, const TSColumnOption& AOption) {
  return QStringLiteral("= %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
      .arg(AName)
      .arg(AOption.TopPosition)
      .arg(AOption.LeftPosition)
      .arg(AOption.SectorRowIndex)
      .arg(AOption.GridLeft)
      .arg(AOption.ColumnGridLeft)
      .arg(AOption.ColumnGridWidth)
      .arg(AOption.GridWidth)
      .arg(AOption.OptionFlags.Contains(TSOptionFlag::ofRightAligned) ? QStringLiteral("R") : QStringLiteral("-"))
      .arg(AOption.ColumnPrintoutLeft)
      .arg(AOption.ColumnPrintoutWidth);
}

TEST(SectorBoundsTest, CasesOfTheDataFile) {
  const std::vector<TSBoundsCase> cases = ReadBoundsCases();
  ASSERT_GE(cases.size(), 8u);
  for (const TSBoundsCase& c : cases) {
    TSSectorSheet s(c.Kind);
    std::map<QString, TSColumnOption*> options;
    for (const QString& line : c.Inputs) {
      const QStringList f = line.split(u' ');
      ASSERT_EQ(f.size(), 9) << line.toStdString();
      TSColumnOption* option = s.AddColumn(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5] == u"1");
      option->PrinterExtent = f[6].toInt();
      option->PrinterMultiLineExtent = f[7].toInt();
      option->OptionFlags.Set(TSOptionFlag::ofCanWrapPrintoutText, f[8].contains(u'W'));
      option->OptionFlags.Set(TSOptionFlag::ofMinimizeColumnsWidth, f[8].contains(u'M'));
      options[f[0]] = option;
    }
    s.Sector->UpdateVisibleColumns();
    s.Sector->UpdateColumnsSheetBounds();
    s.Sector->UpdateColumnsReportBounds(c.Weight);
    for (const QString& line : c.Expected) {
      const QString name = line.split(u' ').value(1);
      ASSERT_TRUE(options.count(name)) << c.Name.toStdString() << ": " << name.toStdString();
      EXPECT_EQ(BoundsOf(name, *options[name]), line) << c.Name.toStdString();
    }
    // Every visible column stands where its option says.
    for (TSColumn* column : s.Sector->VisibleColumns)
      EXPECT_EQ(column->GetGridLeft(), column->ColumnOption->ColumnGridLeft) << c.Name.toStdString();
  }
}

// The sector's width is its rightmost column's edge; the tabs are the columns' right
// edges, each once, held by the widest column ending there.
TEST(SectorBoundsTest, WidthsAndTabs) {
  TSSectorSheet s(TSSliceKind::slkQuantity);
  TSColumnOption* a = s.AddColumn(0, 0, 0, 100, true);
  s.AddColumn(1, 0, 0, 40, true);
  s.AddColumn(1, 1, 40, 60, true);
  s.AddColumn(1, 2, 100, 30, false);
  s.Sector->UpdateVisibleColumns();
  s.Sector->UpdateColumnsSheetBounds();
  EXPECT_EQ(s.Sector->VisibleColumns.size(), 3u);
  EXPECT_EQ(s.Sector->VisibleRowCount, 2);
  EXPECT_EQ(s.Sector->GetGridWidth(), 100);
  std::vector<TSColumnTab> tabs;
  s.Sector->UpdateColumnTabs(tabs);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].X, 100);
  EXPECT_EQ(tabs[0].Column, a->Columns.front()) << "the widest of the two ending at 100";
  EXPECT_EQ(tabs[1].X, 40);
  // A slice appends each of its own edges once, after the list's: every slice's columns
  // start at 0, so a tab of another slice at the same place is another column's.
  std::vector<TSColumnTab> list{{nullptr, true, 0.5, 40}};
  s.Slice->UpdateColumnTabs(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].Disabled) << "kept as it was";
  EXPECT_EQ(list[0].Column, nullptr);
  EXPECT_EQ(list[1].X, 100);
  EXPECT_EQ(list[2].X, 40);
  EXPECT_NE(list[2].Column, nullptr) << "the slice's own column ending at 40";
}

// Sizing the sector gives the difference to the last visible column of each row, never
// below the smallest column width; the columns of a value then fill across rows again.
TEST(SectorBoundsTest, SetGridWidthGivesTheDifferenceToEachRowsLastColumn) {
  struct Case {
    int Width;
    int First, Second, Third;  // grid widths after
  };
  for (const Case& c : {Case{150, 60, 90, 150}, Case{90, 60, 30, 90}, Case{20, 60, 16, 60}}) {
    TSSectorSheet s(TSSliceKind::slkQuantity);
    TSColumnOption* first = s.AddColumn(0, 0, 0, 60, true);
    TSColumnOption* second = s.AddColumn(0, 1, 60, 60, true);
    TSColumnOption* third = s.AddColumn(1, 0, 0, 120, true);
    s.Sector->UpdateVisibleColumns();
    s.Sector->UpdateColumnsSheetBounds();
    ASSERT_EQ(s.Sector->GetGridWidth(), 120);
    s.Sector->SetGridWidth(c.Width);
    EXPECT_EQ(first->GridWidth, c.First) << c.Width;
    EXPECT_EQ(second->GridWidth, c.Second) << c.Width;
    EXPECT_EQ(third->GridWidth, c.Third) << c.Width;
    EXPECT_FALSE(third->OptionFlags.Contains(TSOptionFlag::ofAutoWidth)) << "sized by the user";
  }
}

// Widening on paper: each visible column takes its share of the increment in proportion
// to its printed width; clearing starts again from the measured widths.
TEST(SectorBoundsTest, AdjustPrintoutWidthSharesTheIncrement) {
  TSSectorSheet s(TSSliceKind::slkQuantity);
  TSColumnOption* a = s.AddColumn(0, 0, 0, 50, true);
  TSColumnOption* b = s.AddColumn(0, 1, 50, 50, true);
  a->PrinterExtent = 30;
  b->PrinterExtent = 90;
  s.Sector->UpdateVisibleColumns();
  s.Sector->UpdateColumnsSheetBounds();
  s.Sector->AdjustPrintoutWidth(40, 1.0, false, -1);
  EXPECT_EQ(a->PrinterExtentIncrement, 10);
  EXPECT_EQ(b->PrinterExtentIncrement, 30);
  EXPECT_EQ(s.Sector->GetPrintoutWidth(), 160);
  EXPECT_EQ(b->ColumnPrintoutLeft, 40);
  s.Sector->AdjustPrintoutWidth(0, 1.0, true, -1);
  EXPECT_EQ(a->PrinterExtentIncrement, 0);
  EXPECT_EQ(s.Sector->GetPrintoutWidth(), 120);
}

}  // namespace
}  // namespace ulmaro::test
