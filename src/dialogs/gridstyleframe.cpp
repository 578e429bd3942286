// The grid style sample frame: building the sample, the selection gestures and marks.
#include "dialogs/gridstyleframe.h"

#include <QFontMetrics>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "foundation/floatformat.h"
#include "foundation/product.h"
#include "formats/gridstyle.h"
#include "gui/grid.h"

namespace {
// Halves to the even neighbour, as the sample's widths have always been rounded.
int RoundHalfEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

// Walks the layer tree depth first and stops at rows, whose cells hang under sectors and not under
// Children. The visiting order is the strip's order, which decides what the "first cell" of a
// style means elsewhere.
void VisitLayerCells(const TSGridLayer& ALayer, const std::function<void(TSGridCell*)>& AVisit) {
  if (const auto* row = dynamic_cast<const TSGridRow*>(&ALayer)) {
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) AVisit(cell.get());
    return;
  }
  for (const auto& child : ALayer.Children) VisitLayerCells(*child, AVisit);
}
}  // namespace

TSGridStyleFrame::TSGridStyleFrame(QWidget* AParent) : TSFrame(AParent) {
  sbGrid = new QScrollArea(this);
  sbGrid->setObjectName(QStringLiteral("sbGrid"));
  // The scroll area must not resize the holder: PrepareGrid gives it the sample's size, and
  // scrolling depends on that.
  sbGrid->setWidgetResizable(false);
  sbGrid->setBackgroundRole(QPalette::Base);
  FGridHolder = new QWidget;
  // Lets the scroll area's white show through around the grid.
  FGridHolder->setAutoFillBackground(false);
  grGrid = new TSGrid(FGridHolder);
  grGrid->setObjectName(QStringLiteral("grGrid"));
  // The 4 pixel margin on each side is the source of the 8 added to the holder's size in
  // PrepareGrid.
  grGrid->move(4, 4);
  sbGrid->setWidget(FGridHolder);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sbGrid);
  grGrid->OnCellMouseDown = [this](TSGridCell* ACell, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX,
                                   int AY) { grGridCellMouseDown(ACell, AButton, AShift, AX, AY); };
  grGrid->OnCellMouseUp = [this](TSGridCell* ACell, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX,
                                 int AY) { grGridCellMouseUp(ACell, AButton, AShift, AX, AY); };
  // Releasing the button outside the cells must end the gesture too, so it is passed on with no
  // cell.
  grGrid->OnBackgroundMouseUp = [this](TSGrid*, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX,
                                       int AY) { grGridCellMouseUp(nullptr, AButton, AShift, AX, AY); };
  grGrid->OnMouseMove = [this](TSGrid*, Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int AX, int AY) {
    grGridMouseMove(AButtons, AShift, AX, AY);
  };
  // The sample stands on white whatever the window's colours.
  QPalette palette = sbGrid->palette();
  palette.setColor(QPalette::Base, Qt::white);
  sbGrid->setPalette(palette);
}

TSGridStyleFrame::~TSGridStyleFrame() = default;

void TSGridStyleFrame::Init() { sbGrid->setGeometry(contentsRect()); }

void TSGridStyleFrame::resizeEvent(QResizeEvent* AEvent) {
  TSFrame::resizeEvent(AEvent);
  sbGrid->setGeometry(contentsRect());
}

// Derives the column widths from the current font. If "Int" measures 10 pixels and "Col" 12, the
// first column becomes 18 wide and the second 24.
void TSGridStyleFrame::ComputeMetrics() {
  const QFontMetrics metrics(font());
  FIntWidth = RoundHalfEven(metrics.horizontalAdvance(QStringLiteral("Int")) * 1.8);
  FColWidth = 2 * metrics.horizontalAdvance(QStringLiteral("Col"));
  FNumWidth = RoundHalfEven(metrics.horizontalAdvance(QStringLiteral("12")) * 1.8);
}

// With widths of 18 and 24 this gives 2 * 24 + 18 = 66. The cells of the item band and of each
// value band are cut to add up to the same sum.
int TSGridStyleFrame::BandWidth(TSGridBandKind ABandKind) const {
  return ABandKind == TSGridBandKind::gbkIndicator ? FNumWidth : 2 * FColWidth + FIntWidth;
}

void TSGridStyleFrame::PrepareGrid(bool ARepaint) {
  // Must precede InternalPrepareGrid, as the bands and cells take their widths from these metrics.
  ComputeMetrics();
  sbGrid->horizontalScrollBar()->setValue(0);
  sbGrid->verticalScrollBar()->setValue(0);
  int width = 0, height = 0;
  // The context cell (the one copy reads) outlives the rebuild as the first cell of its style.
  TSGridCellStyle* context = CellStyleOf(grGrid->ContextGridCell());
  grGrid->BeginUpdate();
  grGrid->Clear();
  // The derived frame builds its bands and rows here and reports the size it expects.
  InternalPrepareGrid(width, height);
  grGrid->GridStripUpdated();
  if (context) {
    TSGridCell* first = nullptr;
    ForEachGridCell([&](TSGridCell* ACell) {
      if (!first && CellStyleOf(ACell) == context) first = ACell;
    });
    // The pointer is null when the rebuilt sample no longer uses the style; the grid then has no
    // context cell.
    grGrid->SetContextGridCell(first);
  }
  grGrid->setGeometry(4, 4, width, height);
  FGridHolder->resize(width + 8, height + 8);
  grGrid->SetVisibleRect({0, 0, width, height});
  grGrid->CalculatePaintRects();
  // Row heights are known only once the rows are laid out: size the grid to them.
  int bottom = 0;
  // Takes the lowest edge of the top-level layers. If the expected height was 200 and the rows end
  // at 212, the grid grows to 212 and the holder to 220. The height is never reduced here.
  for (const auto& child : grGrid->GridStrip->Children) bottom = std::max(bottom, child->PaintRect().Bottom);
  if (bottom > height) {
    height = bottom;
    grGrid->setGeometry(4, 4, width, height);
    FGridHolder->resize(width + 8, height + 8);
    grGrid->SetVisibleRect({0, 0, width, height});
    // The paint rectangles are computed again for the enlarged visible area.
    grGrid->CalculatePaintRects();
  }
  grGrid->EndUpdate();
  // Callers that pass false update the grid by other means, such as SetShowSelection.
  if (ARepaint) Repaint();
}

// Only the grid shows the style: the scroll area and its bars stay as they are (a change of
// the grid's size repaints what it uncovers by itself).
void TSGridStyleFrame::Repaint() { grGrid->update(); }

void TSGridStyleFrame::AcquireGridCellStylePainter(TSGridCellStyle& AGridCellStyle) const {
  // Without a linked style there are no adjustments or borders to derive the painter from.
  if (!fGridStyle) return;
  // The scale, resolution and flags repeat those the editor passes to Prepare, so that a single
  // restyled cell matches the rest. Change them together.
  AGridCellStyle.AcquirePainter(1, logicalDpiY(), 3, fGridStyle->BandLightAdjustment, fGridStyle->RowLightAdjustment,
                                fGridStyle->BorderWidth, true, false, fGridStyle->CollapseBorders());
}

void TSGridStyleFrame::ForEachGridCell(const std::function<void(TSGridCell*)>& AVisit) const {
  VisitLayerCells(*grGrid->GridStrip, AVisit);
}

// A cell's own style wins over its sector's, which is how an alarm cell differs from its neighbour
// in the same sector. Selection, copying and the element list all resolve styles through this.
TSGridCellStyle* TSGridStyleFrame::CellStyleOf(const TSGridCell* AGridCell) {
  if (!AGridCell) return nullptr;
  return AGridCell->GridCellStyle ? AGridCell->GridCellStyle : AGridCell->GridSector->GridCellStyle;
}

// Lists each style once, in the order it first appears in the sample; cells without a style are
// passed over.
std::vector<TSGridCellStyle*> TSGridStyleFrame::SampleGridCellStyles() const {
  std::vector<TSGridCellStyle*> result;
  ForEachGridCell([&](TSGridCell* ACell) {
    TSGridCellStyle* style = CellStyleOf(ACell);
    if (style && std::find(result.begin(), result.end(), style) == result.end()) result.push_back(style);
  });
  return result;
}

bool TSGridStyleFrame::IsSelected(const TSGridCellStyle* AGridCellStyle) const {
  return std::find(SelectedGridCellStyles.begin(), SelectedGridCellStyles.end(), AGridCellStyle) !=
         SelectedGridCellStyles.end();
}

// Keeps the list free of nulls and duplicates and in the order of picking. Its front is the style
// the editor shows.
void TSGridStyleFrame::AddSelected(TSGridCellStyle* AGridCellStyle) {
  if (AGridCellStyle && !IsSelected(AGridCellStyle)) SelectedGridCellStyles.push_back(AGridCellStyle);
}

// Marks cells as they are created, so a rebuilt sample already shows the selection without a pass
// of UpdateSelection.
void TSGridStyleFrame::MarkNewGridCell(TSGridCell* AGridCell) const {
  if (FShowSelection && IsSelected(CellStyleOf(AGridCell))) AGridCell->States.Include(TSGridCellState::gcsSelected);
}

// Every sample row gets a row set of its own, so each can have its own height and light
// adjustment.
TSGridRow* TSGridStyleFrame::NewSampleRow(bool ALightAdjustment) {
  TSGridRow* row = TSGridRow::Create(TSGridRowSet::Create(grGrid->GridStrip.get(), -1, 1, {}, -1), 0);
  row->ApplyLightAdjustment = ALightAdjustment;
  return row;
}

// No row is created in this set, so it takes up height but adds no cell to visit or select.
void TSGridStyleFrame::NewSampleSeparator(int AHeight) {
  TSGridRowSet::Create(grGrid->GridStrip.get(), -1, 0, {}, AHeight);
}

TSGridSector* TSGridStyleFrame::NewSampleSector(TSGridRow* ARow, TSGridBand* ABand, TSGridCellStyle* AStyle) {
  return TSGridSector::Create(ARow, ABand, AStyle);
}

TSTextGridCell* TSGridStyleFrame::NewSampleCell(TSGridSector* ASector, int AWidth, const QString& AText,
                                                bool ANumeric, TSGridCellStyle* AStyle) {
  // The cast gives both branches a common type. With a null AStyle the cell falls back to its
  // sector's style, see CellStyleOf.
  TSTextGridCell* cell =
      ANumeric ? static_cast<TSTextGridCell*>(TSGridCell::Create<TSNumericTextGridCell>(ASector, -1, AWidth, 0, 0, AStyle))
               : TSGridCell::Create<TSAlphaNumericTextGridCell>(ASector, -1, AWidth, 0, 0, AStyle);
  cell->SetText(AText);
  // Comes after creation because the mark depends on the style the cell ends up with.
  MarkNewGridCell(cell);
  return cell;
}

int TSGridStyleFrame::SampleHeight() const {
  // A row set measures itself once, from its laid-out rows: measured before the strip is
  // arranged it would keep no height, and the grid would end above its own rows.
  grGrid->GridStripUpdated();
  // Only top-level layers are added up; nested ones are already part of their parents' heights.
  int height = 0;
  for (const auto& child : grGrid->GridStrip->Children) height += child->Height();
  return height;
}

// Adds up the root's direct bands. The four value bands are counted through their parent, so with
// widths of 16, 66 and 4 * 66 the total is 346.
int TSGridStyleFrame::SampleWidth() const {
  int width = 0;
  for (const auto& band : grGrid->GridBand->Children) width += band->Width();
  return width;
}

namespace {
// The bands that carry values, in display order; headers and data rows both loop over it, so their
// sectors line up.
constexpr std::array<TSGridBandKind, 4> SampleValueBands{TSGridBandKind::gbkPrimary, TSGridBandKind::gbkSecondary,
                                                          TSGridBandKind::gbkCompare, TSGridBandKind::gbkCustom};
}  // namespace

TSGridStyleFrame::TSSampleBands TSGridStyleFrame::NewSampleBands(std::initializer_list<int> ALeadingWidths) {
  using enum TSGridBandKind;
  // Indexed by the ordinal of the band kind. The leading bands are created first, to the left, but
  // are not returned here.
  TSSampleBands bands{};
  TSGridBand* root = grGrid->GridBand.get();
  for (int width : ALeadingWidths) TSGridBand::Create(root, -1, width, false);
  bands[Ord(gbkIndicator)] = TSGridBand::Create(root, -1, BandWidth(gbkIndicator), false);
  bands[Ord(gbkItem)] = TSGridBand::Create(root, -1, BandWidth(gbkItem), false);
  // A common parent for the value bands. Four times the primary width is exact because BandWidth
  // gives all value bands the same width.
  TSGridBand* values = TSGridBand::Create(root, -1, 4 * BandWidth(gbkPrimary), false);
  // Set on the parent, so the four value bands scroll as one group.
  values->States.Include(TSGridLayerState::glsScrollable);
  // Every other value band takes the band light adjustment, as pivot bands alternate.
  for (TSGridBandKind band : SampleValueBands)
    bands[Ord(band)] = TSGridBand::Create(values, -1, BandWidth(band), band == gbkSecondary || band == gbkCustom);
  // Called once the whole band tree stands, before any sector refers to it.
  grGrid->GridBandUpdated();
  return bands;
}

void TSGridStyleFrame::NewSampleHeaderRows(const TSSampleBands& ABands) {
  using enum TSGridBandKind;
  using enum TSGridRowKind;
  // Makes a sector in the label style of a band and row kind; the caller adds the cells.
  auto label = [&](TSGridRow* ARow, TSGridBandKind AKind, TSGridRowKind ARowKind) {
    return NewSampleSector(ARow, ABands[Ord(AKind)], fGridStyle->LabelGridCellStyle(AKind, ARowKind));
  };
  {
    // The opening row has sectors for the indicator and item bands only; the value bands stay
    // empty.
    TSGridRow* row = NewSampleRow();
    NewSampleCell(label(row, gbkIndicator, grkSectionHeader), -1, QString());
    TSGridSector* item = label(row, gbkItem, grkSectionHeader);
    NewSampleCell(item, IntWidth(), QStringLiteral("Int"));
    NewSampleCell(item, 2 * ColWidth(), QStringLiteral("xyz"));
  }
  // Both text tables are indexed by band ordinal, so their order must follow TSGridBandKind. The
  // indicator's entry is empty on purpose, as its cell has no caption.
  static const std::array<QString, 6> sections{QString(),
                                               QStringLiteral("Item"),
                                               QStringLiteral("Sezione prim."),
                                               QStringLiteral("Sezione sec."),
                                               QStringLiteral("Sezione confr."),
                                               QStringLiteral("Sezione pers.")};
  static const std::array<QString, 6> slices{QString(),
                                             QStringLiteral("Item"),
                                             QStringLiteral("Banda prim."),
                                             QStringLiteral("Banda sec."),
                                             QStringLiteral("Banda confr."),
                                             QStringLiteral("Banda pers.")};
  // Each pair yields one header row with a cell for every band. The tables are passed by pointer,
  // which avoids copying the strings.
  for (auto [rowKind, texts] : {std::pair{grkSectionHeader, &sections}, std::pair{grkSliceHeader, &slices}}) {
    TSGridRow* row = NewSampleRow();
    for (TSGridBandKind kind : EnumValues<TSGridBandKind>())
      NewSampleCell(label(row, kind, rowKind), -1, (*texts)[Ord(kind)]);
  }
  TSGridRow* row = NewSampleRow();
  NewSampleCell(label(row, gbkIndicator, grkColumnHeader), -1, QString());
  NewSampleCell(label(row, gbkItem, grkColumnHeader), -1, QStringLiteral("Descrizione"))
      ->SetHorizontalAlignment(TSHorizontalAlignment::haLeft);
  for (TSGridBandKind kind : SampleValueBands) {
    TSGridSector* sector = label(row, kind, grkColumnHeader);
    // Two cells fill the value band: with widths of 18 and 24 they take 42 and 24, together the
    // band's 66. Data rows split the band the same way.
    NewSampleCell(sector, ColWidth() + IntWidth(), QStringLiteral("Col"))
        ->SetHorizontalAlignment(TSHorizontalAlignment::haCenter);
    NewSampleCell(sector, ColWidth(), QStringLiteral("Col"))->SetHorizontalAlignment(TSHorizontalAlignment::haCenter);
  }
}

void TSGridStyleFrame::NewSampleDataRow(const TSSampleBands& ABands, const TSSampleRow& ARow) {
  using enum TSGridBandKind;
  TSGridRow* row = NewSampleRow(ARow.LightAdjustment);
  // The counterpart of the label sectors: styles come from the display places of this row's kind.
  auto display = [&](TSGridBandKind AKind) {
    return NewSampleSector(row, ABands[Ord(AKind)], fGridStyle->DisplayGridCellStyle(AKind, ARow.RowKind));
  };
  NewSampleCell(display(gbkIndicator), -1, ARow.Number, true);
  TSGridSector* item = display(gbkItem);
  if (ARow.Description.isEmpty()) {
    // Without a description, one cell holds the code for the whole item band.
    NewSampleCell(item, -1, ARow.Code);
  } else {
    NewSampleCell(item, IntWidth(), ARow.Code);
    TSTextGridCell* description = NewSampleCell(item, 2 * ColWidth(), ARow.Description);
    if (ARow.HighlightDescription) description->Options.Include(TSGridCellOption::gcoUseDescriptionTextColor);
    if (ARow.SortedDescription) description->SortOrder = TSSortOrder::soAscending;
  }
  for (TSGridBandKind kind : SampleValueBands) {
    TSGridSector* sector = display(kind);
    TSTextGridCell* value = NewSampleCell(sector, ColWidth() + IntWidth(), SampleValueText(kind, ARow.Value), true);
    // Only the primary band shows the sort mark, as one sorted column is enough for a sample.
    if (ARow.SortedValue && kind == gbkPrimary) value->SortOrder = TSSortOrder::soAscending;
    // The second cell shows the alarm figure. It gets an alarm style of its own only when the row
    // asks for it; otherwise null leaves it in the sector's display style.
    NewSampleCell(sector, ColWidth(), SampleAlarmText(kind, ARow.Alarm), true,
                  ARow.AlarmStyles ? SampleAlarmGridCellStyle(*fGridStyle, kind, ARow.RowKind) : nullptr);
  }
}

TSGridRow* TSGridStyleFrame::NewSampleTitleRow(const TSSampleBands& ABands) {
  TSGridRow* row = NewSampleRow();
  // Every band gets a sector in the title style so the row is coloured across its width, but the
  // text stands in the item band alone.
  for (TSGridBandKind kind : EnumValues<TSGridBandKind>()) {
    TSGridSector* sector = NewSampleSector(row, ABands[Ord(kind)], fGridStyle->TitleGridCellStyle());
    if (kind == TSGridBandKind::gbkItem) NewSampleCell(sector, -1, QStringLiteral("Titolo"));
  }
  return row;
}

// Spreads the special cases over three rows numbered 1 to 3 with values 10, 20 and 30. The first
// has the sort mark, the second the light adjustment and the third the alarm styles, so each can
// be seen by itself.
void TSGridStyleFrame::NewSampleDetailRows(const TSSampleBands& ABands, bool AHighlightDescriptions) {
  const std::array<QString, 3> details{QStringLiteral("efg"), QStringLiteral("mno"), QStringLiteral("rst")};
  for (int i = 0; i < 3; ++i)
    NewSampleDataRow(ABands, {.RowKind = TSGridRowKind::grkBottom,
                              .Number = QString::number(i + 1),
                              .Code = QStringLiteral("Int"),
                              .Description = details[static_cast<std::size_t>(i)],
                              .Value = 10 * (i + 1),
                              .Alarm = 10 * (i + 1),
                              .AlarmStyles = i == 2,
                              .LightAdjustment = i == 1,
                              .SortedValue = i == 0,
                              .HighlightDescription = AHighlightDescriptions});
}

// Switches the marks only; the list of selected styles is kept and shows again when the flag
// returns.
void TSGridStyleFrame::SetShowSelection(bool AValue) {
  FShowSelection = AValue;
  UpdateSelection();
}

// Brings the cells' marks in line with the selected styles. All cells that share a style are
// marked together, because selection is by style and not by cell.
void TSGridStyleFrame::UpdateSelection() {
  bool changed = false;
  ForEachGridCell([&](TSGridCell* ACell) {
    const bool marked = FShowSelection && IsSelected(CellStyleOf(ACell));
    // Cells already in the right state are skipped, so the grid is repainted only if a mark really
    // changed.
    if (ACell->States.Contains(TSGridCellState::gcsSelected) == marked) return;
    ACell->States.Set(TSGridCellState::gcsSelected, marked);
    changed = true;
  });
  if (changed) grGrid->update();
}

void TSGridStyleFrame::grGridCellMouseDown(TSGridCell* AGridCell, Qt::MouseButton AButton,
                                           Qt::KeyboardModifiers AShift, int AX, int AY) {
  if (!CanSelect || !AGridCell) return;
  TSGridCellStyle* style = CellStyleOf(AGridCell);
  // Ctrl toggles the clicked style and leaves the others alone. This path does not start a rubber
  // band, which would replace the selection.
  if (AShift.testFlag(Qt::ControlModifier)) {
    const auto found = std::find(SelectedGridCellStyles.begin(), SelectedGridCellStyles.end(), style);
    if (found != SelectedGridCellStyles.end())
      SelectedGridCellStyles.erase(found);
    else
      AddSelected(style);
  } else {
    FSelectionEnabled = true;
    // The pressed point is the fixed corner of the rubber band, and the style under it is
    // remembered for every later move.
    FSelectionRect = {AX, AY, AX, AY};
    FSelectedGridCellStyle = style;
    // A right click inside a multiple selection keeps it, for the popup menu's paste.
    if (AButton == Qt::LeftButton || !IsSelected(style)) SelectedGridCellStyles.clear();
    AddSelected(style);
  }
  UpdateSelection();
}

void TSGridStyleFrame::grGridMouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int AX, int AY) {
  Q_UNUSED(AShift);
  // Moves count only between an accepted press and the release, and only with the left button
  // held.
  if (!CanSelect || !FSelectionEnabled || !AButtons.testFlag(Qt::LeftButton)) return;
  FSelectionRect.Right = AX;
  FSelectionRect.Bottom = AY;
  // The moving corner may lie left of or above the fixed one. Dragging from (50, 40) to (20, 60)
  // gives the rectangle 20, 40, 50, 60.
  TRect band{std::min(FSelectionRect.Left, FSelectionRect.Right), std::min(FSelectionRect.Top, FSelectionRect.Bottom),
             std::max(FSelectionRect.Left, FSelectionRect.Right), std::max(FSelectionRect.Top, FSelectionRect.Bottom)};
  // A straight horizontal or vertical drag has no area and would meet no cell, so it is widened to
  // one pixel.
  if (band.Width() == 0) ++band.Right;
  if (band.Height() == 0) ++band.Bottom;
  // The selection is built anew on each move, so cells the band has left are dropped. The style
  // under the press goes in first and stays at the front.
  SelectedGridCellStyles.clear();
  AddSelected(FSelectedGridCellStyle);
  ForEachGridCell([&](TSGridCell* ACell) {
    if (!ACell->PaintRect().Intersected(band).IsEmpty()) AddSelected(CellStyleOf(ACell));
  });
  UpdateSelection();
}

// Ends the gesture for any button and any position; the selection itself was settled by the press
// and the moves.
void TSGridStyleFrame::grGridCellMouseUp(TSGridCell* AGridCell, Qt::MouseButton AButton,
                                         Qt::KeyboardModifiers AShift, int AX, int AY) {
  Q_UNUSED(AGridCell);
  Q_UNUSED(AButton);
  Q_UNUSED(AShift);
  Q_UNUSED(AX);
  Q_UNUSED(AY);
  if (!CanSelect) return;
  FSelectionEnabled = false;
  UpdateSelection();
}

// Picks a style from code by playing a press on its first cell. A style absent from the sample
// clears the context cell and leaves the selected styles as they were.
void TSGridStyleFrame::SelectGridCellStyle(TSGridCellStyle* AGridCellStyle) {
  TSGridCell* first = nullptr;
  ForEachGridCell([&](TSGridCell* ACell) {
    if (!first && CellStyleOf(ACell) == AGridCellStyle) first = ACell;
  });
  // Copy reads the context cell, so it works on the picked style without a click in the grid.
  grGrid->SetContextGridCell(first);
  if (first) {
    grGridCellMouseDown(first, Qt::NoButton, Qt::NoModifier, first->PaintRect().Left, first->PaintRect().Top);
    FSelectionEnabled = false;  // no button is held: no rubber band follows
  }
  SetShowSelection(true);
}

// Gives each value band its own threshold, so one row shows all four alarm styles: primary
// akHighHigh, secondary akHigh, compare akLow, custom akLowLow. The other bands have none, and
// null means the sector's style.
TSGridCellStyle* SampleAlarmGridCellStyle(const TSGridStyle& AGridStyle, TSGridBandKind ABandKind,
                                          TSGridRowKind ARowKind) {
  switch (ABandKind) {
    case TSGridBandKind::gbkPrimary: return AGridStyle.AlarmGridCellStyle(TSAlarmKind::akHighHigh, ARowKind);
    case TSGridBandKind::gbkSecondary: return AGridStyle.AlarmGridCellStyle(TSAlarmKind::akHigh, ARowKind);
    case TSGridBandKind::gbkCompare: return AGridStyle.AlarmGridCellStyle(TSAlarmKind::akLow, ARowKind);
    case TSGridBandKind::gbkCustom: return AGridStyle.AlarmGridCellStyle(TSAlarmKind::akLowLow, ARowKind);
    default: return nullptr;
  }
}

namespace {
// Uses the product's format settings, so separators in the sample match the rest of the program.
QString SampleNumber(const char* AMask, int AValue) {
  return FormatFloat(QString::fromLatin1(AMask), AValue, Product().FormatSettings);
}
}  // namespace

// The primary band shows the full value and the others half, by integer division: 30 gives 30 and
// 15, and an odd 15 would give 7. The compare band's mask adds a plus sign to look like a
// difference.
QString SampleValueText(TSGridBandKind ABandKind, int AValue) {
  switch (ABandKind) {
    case TSGridBandKind::gbkPrimary: return SampleNumber("#,##0", AValue);
    case TSGridBandKind::gbkSecondary: return SampleNumber("#,##0", AValue / 2);
    case TSGridBandKind::gbkCompare: return SampleNumber("+#,##0", AValue / 2);
    case TSGridBandKind::gbkCustom: return SampleNumber("#,##0", AValue / 2);
    default: return {};
  }
}

// The first two bands show rises and the last two falls. The argument stays positive and the minus
// comes from the mask, so 30 yields +30, +15, -15 and -30.
QString SampleAlarmText(TSGridBandKind ABandKind, int AValue) {
  switch (ABandKind) {
    case TSGridBandKind::gbkPrimary: return SampleNumber("+#,##0", AValue);
    case TSGridBandKind::gbkSecondary: return SampleNumber("+#,##0", AValue / 2);
    case TSGridBandKind::gbkCompare: return SampleNumber("-#,##0", AValue / 2);
    case TSGridBandKind::gbkCustom: return SampleNumber("-#,##0", AValue);
    default: return {};
  }
}
