// A sample grid in a window, so that a person can look at the grid control and try it:
// fixed and scrolling columns, paging, row selection, check boxes, column sizing and
// moving, sort arrows, images, multi-line and cut texts.
// Run: gridgallery [--screenshot FILE.png]   (under Xvfb: xvfb-run -a gridgallery ...)
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <set>
#include <vector>

#include "foundation/color.h"
#include "gui/grid.h"
#include "gui/imagelist.h"

namespace {

// Shows a grid of computed sample values whose whole state lives in its owner widget: column order
// and widths, checked rows, top row, left offset and sort mark. The grid's events change that
// state and then call Rebuild, which clears the grid and makes bands, header and one page of rows
// again from it. Grid cells are therefore short-lived, and what must outlast a rebuild is kept as
// a row position or a column number. The first picture comes from the resize event that arrives
// when the window is shown, since the constructor doesn't build one.
struct Column {
  QString Title;
  int Width;
};

// The owner: it holds the data and rebuilds the grid's picture on every change.
class Gallery : public QWidget {
 public:
  Gallery() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGrid = new TSGrid(this);
    FStatus = new QStatusBar(this);
    layout->addWidget(FGrid, 1);
    layout->addWidget(FStatus);
    SetUpStyles();
    for (int c = 0; c < 12; ++c) FColumns.push_back({QStringLiteral("Mese %1").arg(c + 1), 90});
    QPixmap star(16, 16);
    star.fill(Qt::transparent);
    {
      QPainter p(&star);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor(230, 160, 0));
      p.setPen(Qt::NoPen);
      p.drawEllipse(2, 2, 12, 12);
    }
    // Becomes image 0 of the list, the index that Rebuild passes to AddImage.
    FImages.Add(star);
    Connect();
    resize(900, 520);
  }

  // Makes the grid's contents again from the fields. The order matters: bands come first because
  // sectors refer to them, then the header and body rows, then the offset and visible area, and
  // the paint rectangles last.
  void Rebuild() {
    TSGrid& g = *FGrid;
    g.BeginUpdate();
    g.Clear();
    g.SetVirtualImageList(&FImages);
    g.MaxCellLinesCount = 2;
    TSGridBand* indicator = TSGridBand::Create(g.GridBand.get(), 0, 24, false);
    TSGridBand* item = TSGridBand::Create(g.GridBand.get(), 1, FItemWidth, false);
    int total = 0;
    for (const Column& c : FColumns) total += c.Width;
    // The group band is as wide as its columns together, at first 12 * 90 = 1080, and it alone is
    // marked scrollable, so the indicator and item bands stay fixed.
    TSGridBand* group = TSGridBand::Create(g.GridBand.get(), 2, total, false);
    group->States.Include(TSGridLayerState::glsScrollable);
    std::vector<TSGridBand*> bands;
    for (std::size_t c = 0; c < FColumns.size(); ++c)
      bands.push_back(TSGridBand::Create(group, static_cast<int>(c), FColumns[c].Width, c % 2 == 1));
    g.GridBandUpdated();
    // Header.
    TSGridRowSet* header = TSGridRowSet::Create(g.GridStrip.get(), 0, 1, {}, -1);
    TSGridRow* head = TSGridRow::Create(header, 0);
    TSGridSector::Create(head, indicator, &FHeader);
    auto* itemHead = TSGridCell::Create<TSHeaderGridCell>(TSGridSector::Create(head, item, &FHeader), -1, -1, 0, 0);
    itemHead->SetText(QStringLiteral("Prodotto"));
    itemHead->Options = {TSGridCellOption::gcoCanSize};
    // Null marks the item column, which has no entry in FColumns; the handlers test for it.
    itemHead->Data = nullptr;
    for (std::size_t c = 0; c < FColumns.size(); ++c) {
      auto* cell = TSGridCell::Create<TSHeaderGridCell>(TSGridSector::Create(head, bands[c], &FHeader), -1, -1, 0, 0);
      cell->SetText(FColumns[c].Title);
      cell->Options = {TSGridCellOption::gcoCanMove, TSGridCellOption::gcoCanSize};
      // The column's index plus one, so that column 0 differs from the null of the item column.
      // Handlers subtract one to get back to FColumns.
      cell->Data = reinterpret_cast<void*>(c + 1);
      if (static_cast<int>(c) == FSortColumn) cell->SortOrder = FSortOrder;
    }
    // Body: one page of rows.
    FBody = TSGridRowSet::Create(g.GridStrip.get(), 1, RowCount,
                                 {TSGridLayerOption::gloCanFocus, TSGridLayerOption::gloCanSelect,
                                  TSGridLayerOption::gloCanMark}, -1);
    // A grid 460 high gives (460 - 20) / 22 = 20 rows, plus one for a row cut by the bottom edge.
    // A very low grid still gets two.
    const int rows = std::max(1, (g.height() - 20) / 22) + 1;
    for (int r = FTop; r < std::min(RowCount, FTop + rows); ++r) {
      // Rows carry their absolute position, not their place on the page, so checks and the focus
      // still match after paging.
      TSGridRow* row = TSGridRow::Create(FBody, r);
      row->ApplyLightAdjustment = r % 2 == 1;
      auto* box = TSGridCell::Create<TSCheckBoxGridCell>(TSGridSector::Create(row, indicator, &FBody1), -1, -1, 0, 0);
      box->SetChecked(FChecked.count(r) > 0);
      auto* name = TSGridCell::Create<TSImageTextGridCell>(TSGridSector::Create(row, item, &FBody1), -1, -1, 0, 0);
      if (r % 5 == 0) name->AddImage(0, false, TSImageTextGridCell::ExternalLinkImageTag, QStringLiteral("https://example.org"));
      // Rows 3, 10, 17 and so on get a long text, to show wrapping within the two-line limit set
      // above.
      name->SetText(r % 7 == 3 ? QStringLiteral("Articolo %1 con una descrizione lunga che va a capo").arg(r)
                               : QStringLiteral("Articolo %1").arg(r));
      name->Options = {TSGridCellOption::gcoMultiLineText};
      for (std::size_t c = 0; c < FColumns.size(); ++c) {
        auto* value = TSGridCell::Create<TSNumericTextGridCell>(TSGridSector::Create(row, bands[c], &FBody1), -1, -1, 0, 0);
        // Values are computed from the positions and not stored: row 9, column 6 gives 10 * 1234.5
        // * 7 / 7, shown as 12.345,00.
        value->SetText(QLocale(QLocale::Italian).toString((r + 1) * 1234.5 * (c + 1) / 7, 'f', 2));
      }
    }
    g.GridStripUpdated();
    g.SetLeftOffset(FLeftOffset);
    g.SetVisibleRect({0, 0, g.width(), g.height()});
    g.CalculatePaintRects();
    g.EndUpdate();
    // The focused row may lie outside the page just built; then there is no row object to focus.
    if (TSGridRow* row = FBody->GetGridRow(g.FocusedRowIndex())) g.SetFocusedGridRow(row);
    g.update();
  }

 protected:
  void resizeEvent(QResizeEvent* AEvent) override {
    QWidget::resizeEvent(AEvent);
    // Rebuild reads the grid's size, so it waits until the resize has been handled. With this as
    // the context, the timer is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] { Rebuild(); });
  }

 private:
  static constexpr int RowCount = 1000;

  // Needs FGrid to exist already. The painters are acquired after the fonts, borders, colours and
  // options are set.
  void SetUpStyles() {
    for (TSGridCellStyle* s : {&FHeader, &FBody1}) {
      s->FontParams.Name = QStringLiteral("DejaVu Sans");
      s->BorderKinds = {TSGridCellBorderKind::gcbkRight, TSGridCellBorderKind::gcbkBottom};
      s->BorderColors.fill(RGBToColor(200, 200, 210));
    }
    FHeader.BackgroundColor = RGBToColor(225, 230, 240);
    FHeader.FontParams.Style = {TFontStyle::fsBold};
    FBody1.BackgroundColor = RGBToColor(255, 255, 255);
    FBody1.Options.Include(TSGridCellStyleOption::gcsoShowEndEllipsis);
    FHeader.AcquirePainter(1, 96, -1, 0, 0, 1, true, true, false);
    FBody1.AcquirePainter(1, 96, -1, 0, -12, 1, true, true, false);
    using enum TSSheetStyleColor;
    FGrid->Colors[Ord(sscSelection)] = RGBToColor(51, 120, 200);
    FGrid->Colors[Ord(sscSelectionText)] = RGBToColor(255, 255, 255);
    FGrid->Colors[Ord(sscHotText)] = RGBToColor(0, 0, 230);
    FGrid->Colors[Ord(sscSortArrow)] = RGBToColor(40, 40, 40);
    FGrid->SetColor(RGBToColor(245, 245, 245));
    FGrid->SetShowContextFocus(true);
  }

  void Say(const QString& AText) { FStatus->showMessage(AText); }

  // Ties the grid's events to the fields. Handlers that rebuild first take what they need from the
  // cell or row set they are given, because Rebuild replaces it.
  void Connect() {
    TSGrid& g = *FGrid;
    g.OnFetchFromTop = [this](TSGridRowSet*, int i) { FTop = std::clamp(i, 0, RowCount - 1); Rebuild(); };
    // Here the given row must become the last on the page: with a page of 20, row 39 gives top row
    // 39 - 20 + 1 = 20. Near the start the result is held at 0.
    g.OnFetchFromBottom = [this](TSGridRowSet* s, int i) {
      FTop = std::max(0, i - std::max(1, s->PageSize()) + 1);
      Rebuild();
    };
    // The offset is zero or negative, and one step is the starting width of a column; the minimum
    // stops it at the left edge.
    g.OnScrollLeft = [this](TSGrid*) { FLeftOffset = std::min(0, FLeftOffset + 90); Rebuild(); };
    g.OnScrollRight = [this](TSGrid*) { FLeftOffset -= 90; Rebuild(); };
    g.OnCheck = [this](TSGridCell* c) {
      const int r = c->GridRow()->Position;
      // A toggle: erase returns 0 when the row wasn't checked, and then it is inserted.
      if (!FChecked.erase(r)) FChecked.insert(r);
      Rebuild();
    };
    // Keeps the column's number and not the cell, because each size event rebuilds the grid and
    // replaces the cell during the drag.
    g.OnCellStartSize = [this](TSGridCell* c, TAnchorKind) { FSizing = c->Data; FSizeStart = c->PaintRect().Width(); };
    g.OnCellSize = [this](TAnchorKind, int, int, int ASize) {
      // A column can't be dragged narrower than 20, so it stays wide enough to grab again.
      const int width = std::max(20, ASize);
      if (FSizing) FColumns[reinterpret_cast<std::size_t>(FSizing) - 1].Width = width;
      else FItemWidth = width;
      Rebuild();
    };
    g.OnCellEndSize = [this](TSGrid*) { Say(QStringLiteral("Larghezza cambiata")); };
    g.OnCellBestFit = [this](TSGridCell* c, TAnchorKind) {
      if (c->Data) FColumns[reinterpret_cast<std::size_t>(c->Data) - 1].Width = 90;
      Rebuild();
    };
    g.OnCellDragDrop = [this](TSGridCell* s, TSGridCell* t, TSDropPosition p) {
      // The item column has null data and can be neither moved nor used as a target.
      if (!s || !t || !s->Data || !t->Data) return;
      const std::size_t from = reinterpret_cast<std::size_t>(s->Data) - 1;
      std::size_t to = reinterpret_cast<std::size_t>(t->Data) - 1;
      const Column moved = FColumns[from];
      FColumns.erase(FColumns.begin() + static_cast<long>(from));
      // Erasing shifts later columns one to the left. Dropping column 0 on the right of column 3
      // gives 3, then 2 here, then 3 below, which puts it just after the old column 3.
      if (to > from) --to;
      if (p == TSDropPosition::dpOnRight) ++to;
      FColumns.insert(FColumns.begin() + static_cast<long>(std::min(to, FColumns.size())), moved);
      // Delayed until this handler has returned, since Rebuild replaces the two cells of the drop.
      QTimer::singleShot(0, this, [this] { Rebuild(); });
    };
    g.OnCellContentClick = [this](TSGridCell* c) { Say(QStringLiteral("Contenuto: %1").arg(c->EditText())); };
    g.OnCellImageClick = [this](TSGridCell* c, int) {
      // The cast relies on Rebuild, which adds images to cells of this class only.
      Say(QStringLiteral("Collegamento: %1").arg(static_cast<TSImageTextGridCell*>(c)->ExternalLinkURL()));
    };
    g.OnCellDblClick = [this](TSGridCell* c) {
      if (!c->Data) return;
      const int column = static_cast<int>(reinterpret_cast<std::size_t>(c->Data)) - 1;
      // A second double click on an ascending column turns it to descending; any other case starts
      // at ascending. FSortColumn must still hold the old column here, so it is set afterwards.
      FSortOrder = column == FSortColumn && FSortOrder == TSSortOrder::soAscending ? TSSortOrder::soDescending
                                                                                     : TSSortOrder::soAscending;
      FSortColumn = column;
      Rebuild();
    };
    g.OnFocusedRowChanged = [this](TSGridRow* r) {
      // The row can be null. Rebuild itself sets the focused row, so a rebuild from here could
      // call itself again.
      if (r) Say(QStringLiteral("Riga %1 di %2").arg(r->Position + 1).arg(RowCount));
    };
  }

  TSGrid* FGrid;
  QStatusBar* FStatus;
  TSGridCellStyle FHeader;
  TSGridCellStyle FBody1;
  TSImageList FImages{16};
  TSGridRowSet* FBody = nullptr;
  // In display order; a move changes this vector, and cell data are indexes into it plus one.
  std::vector<Column> FColumns;
  // Absolute row positions, so checks survive paging.
  std::set<int> FChecked{1, 4};
  int FItemWidth = 180;
  int FTop = 0;
  int FLeftOffset = 0;
  int FSortColumn = 1;
  TSSortOrder FSortOrder = TSSortOrder::soAscending;
  // Data of the column being sized; null stands for the item column.
  void* FSizing = nullptr;
  int FSizeStart = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Gallery gallery;
  gallery.setWindowTitle(QStringLiteral("Grid gallery"));
  gallery.show();
  const QStringList args = QApplication::arguments();
  const int shot = args.indexOf(QStringLiteral("--screenshot"));
  if (shot > 0 && shot + 1 < args.size()) {
    // The delay leaves time for the first resize event and its postponed Rebuild, without which
    // the grid would be empty in the picture.
    QTimer::singleShot(500, &gallery, [&] {
      gallery.grab().save(args[shot + 1]);
      QApplication::quit();
    });
  }
  return QApplication::exec();
}
