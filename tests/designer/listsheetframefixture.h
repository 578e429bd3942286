// A list-sheet frame over a lookup list of members (two integer masters, a short key, a
// name and a note): the frame's test subclass, an edit-mode view page, and the fixture that
// links, measures and shows it with a fixed font.
#pragma once

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "designer/listsheetframe.h"
#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "listsheetfixture.h"
#include "query/column.h"
#include "query/section.h"
#include "query/slice.h"

namespace ulmaro::test {

class TSListTestFrame : public TSListSheetFrame {
 public:
  using TSListSheetFrame::TSListSheetFrame;
  using TSListSheetFrame::grGridCheck;
  using TSListSheetFrame::grGridFetchFromBottom;
  using TSListSheetFrame::grGridSpaceKeyDown;
  void FrameChanged() override { ++Changes; }
  int Changes = 0;
};

class TSListEditViewFrame : public TSViewFrame {
 public:
  explicit TSListEditViewFrame(TSCustomFrame* AFrame) : TSViewFrame(AFrame) {}
  void UpdateContent() override {}
};

inline std::vector<TSListRow> Members(int ACount, int ALongName = -1) {
  std::vector<TSListRow> rows;
  for (int i = 0; i < ACount; ++i)
    rows.push_back({1 + i / 50, 10 + i / 10,
                    i == ALongName ? QString(400, QLatin1Char('W')) : QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("Nome %1").arg(i), QStringLiteral("nota")});
  return rows;
}

struct TSListFrameFixture {
  explicit TSListFrameFixture(int ACount, int ALongName = -1)
      : Stack(TSListSheetClass::lscLookupSheet, Members(ACount, ALongName)), View(&Custom) {
    static const int font =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    EXPECT_GE(font, 0);
    Stack.Engine.Displays = {Stack.KeyDisplay(0), Stack.KeyDisplay(1), Stack.KeyDisplay(2)};
    Sheet = Stack.Sheet();
    Sheet->LinkDisplays();
    Sheet->AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowRowNumbers);
    TSSheetStyle& style = static_cast<TSSheetStyle&>(Sheet->AcquireSheetLook(true).AcquireGridStyle(TSBandKind::bkItem));
    for (const TSGridCellStyle* cell : style.GridCellStyles())
      const_cast<TSGridCellStyle*>(cell)->FontParams.Name = QStringLiteral("DejaVu Sans");
    Frame = std::make_unique<TSListTestFrame>();
    Frame->resize(500, 220);
    Frame->Sheet = Sheet;
    Frame->ViewFrame = &View;
    Frame->ApplySheetLook();
    Frame->Clear();
    Frame->CreateGridLevels();
    // As the list's owner does when it links the sheet: the columns measure their texts
    // and take their automatic widths.
    Sheet->BeginRead(TSReadMode::rmAllLevels, nullptr);
    Frame->UpdateScreenTextExtents();
    Sheet->EndRead();
    Sheet->UpdateSheetObjectsPositions();
    Frame->SetActiveTrack(Frame->FullTrack());
    Frame->show();
  }
  ~TSListFrameFixture() { Frame.reset(); }

  TSDisplayColumn* ColumnOf(TSDisplay* ADisplay) const {
    for (const auto& slice : Sheet->ItemsSection()->Slices)
      for (const auto& column : slice->Columns)
        if (column->IsDisplayColumn() && static_cast<TSDisplayColumn*>(column.get())->Display == ADisplay)
          return static_cast<TSDisplayColumn*>(column.get());
    return nullptr;
  }
  TSGridRowSet* Rows() const { return Frame->BottomGridRowSet(); }
  // The cells of the header row that show a column.
  std::vector<TSGridCell*> HeaderCells() const {
    std::vector<TSGridCell*> cells;
    auto* header = static_cast<TSGridRowSet*>(Frame->grGrid->GridStrip->Children[1].get());
    for (const auto& sector : header->Row(0)->GridSectors)
      for (const auto& cell : sector->GridCells)
        if (cell->Data) cells.push_back(cell.get());
    return cells;
  }
  // The text of a column in a built row.
  static QString CellText(TSGridRow* ARow, const TSColumn* AColumn) {
    for (const auto& sector : ARow->GridSectors)
      for (const auto& cell : sector->GridCells)
        if (cell->Data == static_cast<const TSSheetObject*>(AColumn)) return static_cast<TSTextGridCell*>(cell.get())->Text();
    return {};
  }
  // The keys of the built rows that stand fully in the visible area, by position.
  std::map<int, QString> VisibleKeys() const {
    std::map<int, QString> keys;
    const int bottom = Frame->grGrid->VisibleRect().Bottom;
    for (const auto& child : Rows()->Children) {
      auto* row = static_cast<TSGridRow*>(child.get());
      if (row->PaintRect().Bottom <= bottom) keys[row->Position] = CellText(row, ColumnOf(Stack.KeyDisplay(2)));
    }
    return keys;
  }

  TSListStack Stack;
  TSCustomFrame Custom;
  TSListEditViewFrame View;
  TSListSheet* Sheet = nullptr;
  std::unique_ptr<TSListTestFrame> Frame;
};

}  // namespace ulmaro::test
