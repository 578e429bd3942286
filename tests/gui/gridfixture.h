// A grid with a fixed font and a small picture of fixed and scrolling bands and one
// row set, built the way the sheet views build theirs; and the events it raised.
#pragma once

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include "foundation/color.h"
#include "gui/grid.h"
#include "gui/imagelist.h"

inline void PrintTo(const QString& AText, std::ostream* AStream) { *AStream << '"' << AText.toStdString() << '"'; }

inline void PrintTo(const TRect& ARect, std::ostream* AStream) {
  *AStream << "(" << ARect.Left << ", " << ARect.Top << ", " << ARect.Right << ", " << ARect.Bottom << ")";
}

namespace ulmaro::test {

inline void LoadFixedFont() {
  static const int id =
      QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ASSERT_GE(id, 0) << "DejaVu Sans is needed by the grid tests";
}

// Layout of the sample: an indicator band (20) and an item band (100) that stay, then a
// scrolling group of three bands of 80; RowCount rows of which a page exists.
struct TSSampleGrid {
  TSGridBand* Indicator = nullptr;
  TSGridBand* Item = nullptr;
  TSGridBand* Group = nullptr;
  std::vector<TSGridBand*> Columns;
  TSGridRowSet* Header = nullptr;
  TSGridRowSet* Body = nullptr;
};

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadFixedFont();
    Style.FontParams.Name = QStringLiteral("DejaVu Sans");
    Style.BackgroundColor = RGBToColor(255, 255, 255);
    Style.BorderKinds = {TSGridCellBorderKind::gcbkRight, TSGridCellBorderKind::gcbkBottom};
    Style.BorderColors.fill(RGBToColor(192, 192, 192));
    Style.AcquirePainter(1, 96, -1, 0, 0, 1, true, true, false);
    Grid = std::make_unique<TSGrid>();
    Grid->resize(400, 200);
    Grid->SetColor(RGBToColor(240, 240, 240));
    using enum TSSheetStyleColor;
    Grid->Colors[Ord(sscSelection)] = RGBToColor(51, 153, 255);
    Grid->Colors[Ord(sscSelectionText)] = RGBToColor(255, 255, 255);
    Grid->Colors[Ord(sscHotText)] = RGBToColor(0, 0, 255);
    Grid->Colors[Ord(sscSortArrow)] = RGBToColor(0, 0, 0);
  }

  TSGridCellPainter& Painter() { return *Style.Painter(); }
  int LineHeight() { return Painter().GetLineHeight(); }

  // Builds the sample page: rows APageStart.. of ARowCount, ALeftOffset scrolled.
  TSSampleGrid Build(int ARowCount = 100, int APageStart = 0, int ALeftOffset = 0,
                     TSGridLayerOptions ABodyOptions = {TSGridLayerOption::gloCanFocus,
                                                        TSGridLayerOption::gloCanSelect}) {
    TSSampleGrid s;
    TSGrid& g = *Grid;
    g.BeginUpdate();
    g.Clear();
    s.Indicator = TSGridBand::Create(g.GridBand.get(), -1, 20, false);
    s.Item = TSGridBand::Create(g.GridBand.get(), -1, 100, false);
    s.Group = TSGridBand::Create(g.GridBand.get(), -1, 240, false);  // the owner gives a group its total
    s.Group->States.Include(TSGridLayerState::glsScrollable);
    for (int i = 0; i < 3; ++i) s.Columns.push_back(TSGridBand::Create(s.Group, -1, 80, i % 2 == 1));
    g.GridBandUpdated();
    s.Header = TSGridRowSet::Create(g.GridStrip.get(), 0, 1, {}, -1);
    {
      TSGridRow* row = TSGridRow::Create(s.Header, 0);
      for (TSGridBand* band : {s.Indicator, s.Item}) TSGridSector::Create(row, band, &Style);
      TSHeaderGridCell* caption = TSGridCell::Create<TSHeaderGridCell>(row->GridSectors[1].get(), -1, -1, 0, 0);
      caption->SetText(QStringLiteral("Item"));
      for (int c = 0; c < 3; ++c) {
        TSGridSector* sector = TSGridSector::Create(row, s.Columns[c], &Style);
        auto* cell = TSGridCell::Create<TSHeaderGridCell>(sector, -1, -1, 0, 0);
        cell->SetText(QStringLiteral("Col %1").arg(c + 1));
        cell->Options = {TSGridCellOption::gcoCanMove, TSGridCellOption::gcoCanSize};
      }
    }
    s.Body = TSGridRowSet::Create(g.GridStrip.get(), 1, ARowCount, ABodyOptions, -1);
    const int visibleRows = 8;
    for (int r = APageStart; r < std::min(ARowCount, APageStart + visibleRows); ++r) {
      TSGridRow* row = TSGridRow::Create(s.Body, r);
      TSGridSector::Create(row, s.Indicator, &Style);
      auto* item = TSGridCell::Create<TSAlphaNumericTextGridCell>(
          TSGridSector::Create(row, s.Item, &Style), -1, -1, 0, 0);
      item->SetText(QStringLiteral("Row %1").arg(r));
      for (int c = 0; c < 3; ++c) {
        auto* cell = TSGridCell::Create<TSNumericTextGridCell>(
            TSGridSector::Create(row, s.Columns[c], &Style), -1, -1, 0, 0);
        cell->SetText(QString::number((r + 1) * (c + 1) * 10));
      }
    }
    g.GridStripUpdated();
    g.SetLeftOffset(ALeftOffset);
    g.SetVisibleRect({0, 0, g.width(), g.height()});
    g.CalculatePaintRects();
    g.EndUpdate();
    return s;
  }

  // Shows the grid and gives it the keyboard, as the user's click would.
  void Focus() {
    Grid->show();
    QApplication::setActiveWindow(Grid.get());
    Grid->setFocus();
    ASSERT_TRUE(Grid->hasFocus());
  }

  TSGridCellStyle Style;
  std::unique_ptr<TSGrid> Grid;
  QStringList Events;
};

}  // namespace ulmaro::test
