// The chart style editor.
#include "dialogs/chartstyleform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "charts/teechart.h"
#include "formats/chartstyle.h"
#include "foundation/messages.h"
#include "gui/barmanager.h"
#include "gui/chartview.h"
#include "gui/colorpicker.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/movedragobject.h"

namespace {
// The sample pie's slices: equal, enough of them for the palette to go round.
constexpr int SamplePieSlices = 8;

// The captions are read by the colour's ordinal, so their order must follow that of
// TSChartStyleColor, and a new colour needs its caption here. The array is static, which keeps the
// returned reference valid after the call.
const QString& ChartStyleColorCaption(TSChartStyleColor AColor) {
  static const QString captions[] = {QStringLiteral("Testo drill-down"), QStringLiteral("Sfondo selezione"),
                                     QStringLiteral("Testo selezione")};
  return captions[Ord(AColor)];
}

// Mouse tracking is set on the viewport because Qt otherwise reports mouse moves only while a
// button is down, and eventFilter needs plain moves to update the cursor over the colour squares.
TSVirtualTree* NewChartStyleList(QWidget* AParent, const char* AName, QAbstractItemView::SelectionMode AMode) {
  auto* tree = new TSVirtualTree(AParent);
  tree->setObjectName(QLatin1String(AName));
  tree->Mode = TSVirtualTreeMode::vtmListBox;
  tree->Init();
  tree->setSelectionMode(AMode);
  tree->header()->hide();
  tree->viewport()->setMouseTracking(true);
  return tree;
}
}  // namespace

TfrmChartStyle::TfrmChartStyle(QWidget* AParent) : TfrmStyle(AParent), FSampleChart(std::make_unique<TSTeeChart>()) {
  setProperty("helpContext", 3000);
  // The chart style has no cells to copy and no sheet to preview.
  for (TSBarButton* command : {mniCopy, mniPaste, mniPreview}) command->setVisible(false);

  gbColorPalette = new QGroupBox(QStringLiteral(" Colori automatici serie "), ClientArea());
  gbColorPalette->setObjectName(QStringLiteral("gbColorPalette"));
  vtvColorPalette = NewChartStyleList(gbColorPalette, "vtvColorPalette", QAbstractItemView::ExtendedSelection);
  // The caption comes from the row's place, not from stored text: the row at index 0 reads "Colore
  // 1". After a move, an insertion or a removal the numbers therefore follow the new order, while
  // the colour travels with its node in LegendColor.
  vtvColorPalette->OnGetText = [](const TSVirtualNode* ANode, int) {
    return QStringLiteral("Colore ") + QString::number(ANode->Index() + 1);
  };
  // Rows move by dragging them inside the list, under the editor's rules.
  vtvColorPalette->setDragEnabled(true);
  vtvColorPalette->setAcceptDrops(true);
  vtvColorPalette->viewport()->setAcceptDrops(true);
  vtvColorPalette->setDragDropMode(QAbstractItemView::DragDrop);
  // The drag object lives in FPaletteDrag from an allowed start until OnEndDrag. Outside that span
  // the pointer is null, which PaletteDragOver refuses and the drop handler tests before it
  // dereferences it.
  vtvColorPalette->OnStartDrag = [this](TSVirtualTree* ATree, bool& AAllowed) {
    AAllowed = CanDragPalette();
    if (AAllowed) FPaletteDrag = std::make_unique<TSMoveDragObject>(ATree);
  };
  vtvColorPalette->OnDragOver = [this](TSVirtualTree*, TSVirtualNode* ATarget, TSDropMode, bool& AAccept) {
    AAccept = PaletteDragOver(FPaletteDrag.get(), ATarget);
  };
  vtvColorPalette->OnDragDrop = [this](TSVirtualTree*, TSVirtualNode* ATarget, TSDropMode AMode) {
    if (FPaletteDrag) PaletteDragDrop(*FPaletteDrag, ATarget, AMode);
  };
  vtvColorPalette->OnEndDrag = [this](TSVirtualTree*) { FPaletteDrag.reset(); };
  pbAddPaletteColor = new QPushButton(QStringLiteral("&Aggiungi"), gbColorPalette);
  pbAddPaletteColor->setObjectName(QStringLiteral("pbAddPaletteColor"));
  pbRemovePaletteColor = new QPushButton(QStringLiteral("&Rimuovi"), gbColorPalette);
  pbRemovePaletteColor->setObjectName(QStringLiteral("pbRemovePaletteColor"));
  chartTemplate = new TSChartView(gbColorPalette);
  chartTemplate->setObjectName(QStringLiteral("chartTemplate"));
  chartTemplate->setMinimumSize(ScaledPixels(140), ScaledPixels(140));
  auto* palette = new QGridLayout(gbColorPalette);
  palette->addWidget(vtvColorPalette, 0, 0, 3, 1);
  palette->addWidget(pbAddPaletteColor, 0, 1);
  palette->addWidget(pbRemovePaletteColor, 1, 1);
  palette->addWidget(chartTemplate, 0, 2, 3, 1);
  palette->setRowStretch(2, 1);

  gbColors = new QGroupBox(QStringLiteral(" Colori navigazione "), ClientArea());
  gbColors->setObjectName(QStringLiteral("gbColors"));
  vtvColors = NewChartStyleList(gbColors, "vtvColors", QAbstractItemView::SingleSelection);
  // These rows are made once, in enumeration order, and are not rebuilt later. FillColorsList and
  // WriteNavigationColors find each of them by the colour's ordinal, so the order of this list
  // must not change.
  for (TSChartStyleColor color : EnumValues<TSChartStyleColor>())
    vtvColors->AddChild(nullptr, {ChartStyleColorCaption(color)})->Data = Ord(color);
  // Fixed at one row height more than there are colours: three colours give a list four rows high.
  vtvColors->setFixedHeight(vtvColors->DefaultNodeHeight() * (EnumCount<TSChartStyleColor>() + 1));
  (new QVBoxLayout(gbColors))->addWidget(vtvColors);

  auto* client = new QVBoxLayout(ClientArea());
  client->setSpacing(ScaledPixels(6));
  client->setContentsMargins(0, 0, 0, ScaledPixels(8));
  client->addWidget(gbColorPalette);
  client->addWidget(gbColors);

  // The sample: one pie of equal slices, painted with the palette; no title, legend or marks.
  TSTeeChart& chart = *FSampleChart;
  chart.SetChartKind(TSChartKind::ckPies);
  chart.Legend.Visible = false;
  for (TSDrawTitle& title : chart.Titles) title.Visible = false;
  // PieSeries is a plain pointer to a series created through FSampleChart. It serves to recognise
  // clicks on the pie and must not be used once that chart is gone.
  PieSeries = &chart.CreateChartSeries(TSChartSeriesStyle::cssPie, true);
  PieSeries->ColorEachPoint = true;
  PieSeries->Marks.Visible = false;
  // Equal values give eight slices of 45 degrees each. The values themselves mean nothing; a
  // slice's index is what leads back to a palette row.
  for (int i = 0; i < SamplePieSlices; ++i) PieSeries->Add(1);
  // The chart has no widget of its own: its invalidation asks chartTemplate for a repaint, and the
  // paint handler then draws the chart into that view. Both handlers use members of this form, so
  // they depend on its lifetime.
  chart.OnInvalidate = [this] { chartTemplate->update(); };
  chartTemplate->OnPaint = [this](QPainter& APainter, const QRect& ARect) { FSampleChart->Draw(APainter, ARect); };
  chartTemplate->OnMouseDown = [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY) {
    if (AButton == Qt::LeftButton) chartTemplateMouseDown(AX, AY);
  };

  for (TSVirtualTree* tree : {vtvColorPalette, vtvColors}) {
    tree->OnNodeDblClick = [this, tree](TSVirtualTree*, TSVirtualNode* ANode, bool& AHandled) {
      // A double click on the empty part of a list brings no node. It is left unhandled, so that
      // it does not edit whichever row happens to be selected.
      if (!ANode) return;
      AHandled = true;
      EditColor(tree);
    };
    // An item view receives its mouse events on the viewport, so the filter goes there and not on
    // the tree. It is installed after both lists exist, because eventFilter looks at both.
    tree->viewport()->installEventFilter(this);
  }
  connect(vtvColorPalette->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateRemoveButton(); });
  connect(pbAddPaletteColor, &QPushButton::clicked, this, &TfrmChartStyle::pbAddPaletteColorClick);
  connect(pbRemovePaletteColor, &QPushButton::clicked, this, &TfrmChartStyle::pbRemovePaletteColorClick);
}

// Defined here, where TSTeeChart and TSMoveDragObject are complete types. The header only declares
// them, and unique_ptr needs the full type to delete its object.
TfrmChartStyle::~TfrmChartStyle() = default;

std::unique_ptr<TSStyle> TfrmChartStyle::StyleClass() const { return std::make_unique<TSChartStyle>(); }

// The cast is unchecked: the style held by the base form must be a TSChartStyle, the type that
// StyleClass creates.
TSChartStyle* TfrmChartStyle::ChartStyle() const { return static_cast<TSChartStyle*>(Style()); }

// IsChartReport is read here, so it must be set before the controls are linked. The client area is
// resized before the form, which then fits itself around the result.
void TfrmChartStyle::LinkStyleControls() {
  gbColors->setVisible(!IsChartReport);
  ClientArea()->adjustSize();
  adjustSize();
}

// The lists are filled first: the pie's cursor depends on the number of palette rows, and the
// remove button on the rows selected.
void TfrmChartStyle::UpdateStyleControls() {
  FillPaletteList();
  FillColorsList();
  RefreshSamplePie();
  UpdateRemoveButton();
}

void TfrmChartStyle::InternalApply() {
  TSChartStyle& style = *ChartStyle();
  const QList<TColor> rows = PaletteRows();
  // An empty list is not written. WritePalette has already given the style its default palette
  // when the last row went, and copying no rows over it would undo that.
  if (!rows.isEmpty()) style.ColorPalette.Colors = rows;
  WriteNavigationColors();
}

// ---- rows

TColor TfrmChartStyle::RowColor(const TSVirtualNode* ANode) { return QColorToColor(ANode->LegendColor); }

// Changes the node alone. When the row is already on show, the callers follow with NodeChanged so
// that the list learns of the new colour.
void TfrmChartStyle::SetRowColor(TSVirtualNode* ANode, TColor AColor) { ANode->LegendColor = ColorToQColor(AColor); }

QList<TColor> TfrmChartStyle::PaletteRows() const {
  QList<TColor> rows;
  for (const auto& node : vtvColorPalette->RootNode()->Children) rows.append(RowColor(node.get()));
  return rows;
}

void TfrmChartStyle::AddPaletteRow(TColor AColor) { SetRowColor(vtvColorPalette->AddChild(nullptr), AColor); }

void TfrmChartStyle::FillPaletteList() {
  vtvColorPalette->BeginUpdate();
  vtvColorPalette->Clear();
  for (TColor color : ChartStyle()->ColorPalette.Colors) AddPaletteRow(color);
  vtvColorPalette->EndUpdate();
}

void TfrmChartStyle::FillColorsList() {
  const TSChartStyle& style = *ChartStyle();
  for (TSChartStyleColor color : EnumValues<TSChartStyleColor>()) {
    TSVirtualNode* node = vtvColors->RootNode()->Child(Ord(color));
    SetRowColor(node, style.Colors[Ord(color)]);
    vtvColors->Model().NodeChanged(node);
  }
}

// Rebuilds the style's whole palette from the rows instead of tracking single edits. When the last
// row is removed the style and the pie take the default colours, while the list itself stays
// empty. The pie is refreshed last because it reads the style, not the rows.
void TfrmChartStyle::WritePalette() {
  TSChartStyle& style = *ChartStyle();
  style.ColorPalette.Colors.clear();
  const QList<TColor> rows = PaletteRows();
  if (rows.isEmpty())
    style.ColorPalette.AssignDefault();
  else
    style.ColorPalette.Colors = rows;
  RefreshSamplePie();
}

void TfrmChartStyle::WriteNavigationColors() {
  TSChartStyle& style = *ChartStyle();
  for (TSChartStyleColor color : EnumValues<TSChartStyleColor>())
    style.Colors[Ord(color)] = RowColor(vtvColors->RootNode()->Child(Ord(color)));
}

void TfrmChartStyle::RefreshSamplePie() {
  FSampleChart->ColorPalette = ChartStyle()->ColorPalette.Colors;
  // Slices edit palette rows: with no row there is nothing to edit.
  chartTemplate->setCursor(vtvColorPalette->RootNode()->ChildCount() > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  FSampleChart->InvalidateLayout();
  chartTemplate->update();
}

void TfrmChartStyle::UpdateRemoveButton() {
  EnableControl(pbRemovePaletteColor, !vtvColorPalette->SelectedNodes().isEmpty());
}

// Moves the focus as well as the selection. EditColor takes the first selected row and falls back
// on the focused one, so after this call both lead to the same node.
void TfrmChartStyle::SelectAlone(TSVirtualTree* ATree, TSVirtualNode* ANode) {
  ATree->clearSelection();
  ATree->setCurrentIndex(ATree->Model().IndexOf(ANode));
  ATree->SetSelected(ANode, true);
}

// ---- editing

void TfrmChartStyle::EditColor(TSVirtualTree* ATree) {
  const QList<TSVirtualNode*> selected = ATree->SelectedNodes();
  // With several palette rows selected, just the first one returned is recoloured; with none
  // selected, the focused row is used.
  TSVirtualNode* node = selected.isEmpty() ? ATree->FocusedNode() : selected.first();
  if (!node) return;
  TColor color = RowColor(node);
  // Cancelling the dialog leaves here, before the row, the style or the change record is touched.
  if (!ExecuteColorDialog(color)) return;
  SetRowColor(node, color);
  ATree->Model().NodeChanged(node);
  if (ATree == vtvColorPalette)
    WritePalette();
  else
    WriteNavigationColors();
  RecordChange();
}

// The dialog starts from the first selected row's colour, or from white when nothing is selected.
// The new row goes right after that row, or at the end of the list: with row 2 alone selected, the
// new colour becomes row 3 and the old row 3 becomes row 4.
void TfrmChartStyle::pbAddPaletteColorClick() {
  const QList<TSVirtualNode*> selected = vtvColorPalette->SelectedNodes();
  TSVirtualNode* first = selected.isEmpty() ? nullptr : selected.first();
  TColor color = first ? RowColor(first) : TColor(0xFFFFFF);
  if (!ExecuteColorDialog(color)) return;
  vtvColorPalette->clearSelection();
  TSVirtualNode* node = first ? vtvColorPalette->Model().InsertNode(first, TSNodeAttachMode::amInsertAfter)
                              : vtvColorPalette->AddChild(nullptr);
  SetRowColor(node, color);
  vtvColorPalette->Model().NodeChanged(node);
  SelectAlone(vtvColorPalette, node);
  WritePalette();
  RecordChange();
}

void TfrmChartStyle::pbRemovePaletteColorClick() {
  if (NotifyEvent(7311, {}, false) != TSMsgAnswer::Yes) return;
  // The selected nodes are collected in a list of their own before the first deletion, so the loop
  // does not depend on a selection that shrinks as rows go.
  const QList<TSVirtualNode*> selected = vtvColorPalette->SelectedNodes();
  vtvColorPalette->BeginUpdate();
  for (TSVirtualNode* node : selected) vtvColorPalette->Model().DeleteNode(node);
  vtvColorPalette->EndUpdate();
  UpdateRemoveButton();
  WritePalette();
  RecordChange();
}

// Maps a slice back to the palette row that colours it. The palette repeats when it is shorter
// than the pie: with 3 rows, slice 7 belongs to row 7 % 3 = 1. With 10 rows, the last two have no
// slice and can be edited from the list alone.
void TfrmChartStyle::chartTemplateMouseDown(int AX, int AY) {
  const int rows = vtvColorPalette->RootNode()->ChildCount();
  // With no rows the pie shows the default colours, which no row stands for. Leaving here also
  // keeps the remainder below from dividing by zero.
  if (rows == 0) return;
  const TSChartClickedPart part = FSampleChart->CalcClickedPart(QPoint(AX, AY));
  if (part.Part != TSChartClickedPartStyle::cpSeries || part.ASeries != PieSeries || part.PointIndex < 0) return;
  SelectAlone(vtvColorPalette, vtvColorPalette->RootNode()->Child(part.PointIndex % rows));
  EditColor(vtvColorPalette);
}

// ---- moving palette rows

bool TfrmChartStyle::CanDragPalette() const { return vtvColorPalette->RootNode()->ChildCount() > 1; }

bool TfrmChartStyle::PaletteDragOver(const TSDragObjectEx* ASource, const TSVirtualNode* ATarget) const {
  // The cast gives null for a null source as well as for another kind of drag, and the test stops
  // there, so Control() is called on a real move object only.
  if (!dynamic_cast<const TSMoveDragObject*>(ASource) || ASource->Control() != vtvColorPalette) return false;
  // No target means the pointer is over the empty part of the list, which is accepted.
  return !ATarget || !vtvColorPalette->IsSelected(ATarget);
}

void TfrmChartStyle::PaletteDragDrop(TSMoveDragObject& ASource, TSVirtualNode* ATarget, TSDropMode ADropMode) {
  if (!PaletteDragOver(&ASource, ATarget)) return;
  // The target is set on the tree first, because neither DropModeToAttachMode nor ProcessDrop is
  // passed the node.
  vtvColorPalette->SetDropTargetNode(ATarget);
  const TSNodeAttachMode mode = DropModeToAttachMode(*vtvColorPalette, ADropMode);
  vtvColorPalette->BeginUpdate();
  {
    // The destructor clears the drop target and ends the update however the block is left, even by
    // an exception. The inner block closes before WritePalette, so the update has ended by the
    // time the rows are read back.
    struct TSEndPaletteUpdate {
      TSVirtualTree* Tree;
      ~TSEndPaletteUpdate() {
        Tree->SetDropTargetNode(nullptr);
        Tree->EndUpdate();
      }
    } end{vtvColorPalette};
    ASource.ProcessDrop(mode);
  }
  // Also after a failed move: the list is what the palette must say.
  WritePalette();
  RecordChange();
}

// Mouse moves update the cursor and then pass on to the base class. A left press on a colour
// square is consumed, so the tree does not also treat it as the start of a drag or as a change to
// a multiple selection. Other presses reach the tree as usual.
bool TfrmChartStyle::eventFilter(QObject* AObject, QEvent* AEvent) {
  for (TSVirtualTree* tree : {vtvColorPalette, vtvColors}) {
    if (AObject != tree->viewport()) continue;
    if (AEvent->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
      tree->CheckLegendCursor(p.x(), p.y());
    } else if (AEvent->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
      // A click on a colour square selects that row alone and edits its colour.
      const QPoint p = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
      TSVirtualNode* node = tree->GetVirtualNodeAt(p.x(), p.y());
      if (node && node->LegendColor.isValid() && tree->GetLegendRect(node, false).contains(p)) {
        SelectAlone(tree, node);
        EditColor(tree);
        return true;
      }
    }
  }
  return TfrmStyle::eventFilter(AObject, AEvent);
}
