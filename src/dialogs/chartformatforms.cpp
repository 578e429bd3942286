// Chart format frame, chart format dialog and chart kind dialog.
#include "dialogs/chartformatforms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/chart.h"
#include "charts/chartseries.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartcaptions.h"
#include "formats/formats.h"
#include "foundation/color.h"
#include "formats/printoutprefs.h"
#include "formats/seriesoption.h"
#include "formats/userprefs.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/movedragobject.h"
#include "gui/spinedit.h"
#include "gui/virtualtree.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/series.h"

namespace {
// The kinds in the order the lists offer them.
constexpr TSChartKind OfferedChartKinds[] = {TSChartKind::ckVertical, TSChartKind::ckHorizontal, TSChartKind::ckPies};
}  // namespace

// ---- chart format frame

TSChartFormatFrame::TSChartFormatFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  gbTitles = new QGroupBox(QStringLiteral(" Titoli "), this);
  gbTitles->setObjectName(QStringLiteral("gbTitles"));
  cbShowTitle = NewNamedButton<QCheckBox>(gbTitles, "cbShowTitle", QStringLiteral("T&itolo"));
  cbShowSubTitle = NewNamedButton<QCheckBox>(gbTitles, "cbShowSubTitle", QStringLiteral("&Sottotitolo"));
  cbShowSubFooter = NewNamedButton<QCheckBox>(gbTitles, "cbShowSubFooter", QStringLiteral("Titolo &basso"));
  cbShowFooter = NewNamedButton<QCheckBox>(gbTitles, "cbShowFooter", QStringLiteral("Sottotito&lo basso"));
  auto* titles = new QVBoxLayout(gbTitles);
  for (QCheckBox* box : {cbShowTitle, cbShowSubTitle, cbShowSubFooter, cbShowFooter}) titles->addWidget(box);

  gbLegends = new QGroupBox(QStringLiteral(" Legende "), this);
  gbLegends->setObjectName(QStringLiteral("gbLegends"));
  rbAutomaticLegends = NewNamedButton<QRadioButton>(gbLegends, "rbAutomaticLegends", QStringLiteral("&Automatiche"));
  rbCustomLegends = NewNamedButton<QRadioButton>(gbLegends, "rbCustomLegends", QStringLiteral("Personali&zzate"));
  cbShowChartLegend = NewNamedButton<QCheckBox>(gbLegends, "cbShowChartLegend", QStringLiteral("Prin&cipale"));
  cbShowSeriesesLegend = NewNamedButton<QCheckBox>(gbLegends, "cbShowSeriesesLegend", QStringLiteral("Se&rie"));
  auto* legends = new QVBoxLayout(gbLegends);
  for (QWidget* control : std::initializer_list<QWidget*>{rbAutomaticLegends, rbCustomLegends, cbShowChartLegend,
                                                          cbShowSeriesesLegend})
    legends->addWidget(control);

  gbFormat = new QGroupBox(QStringLiteral(" Formato "), this);
  gbFormat->setObjectName(QStringLiteral("gbFormat"));
  cmbChartKind = new QComboBox(gbFormat);
  cmbChartKind->setObjectName(QStringLiteral("cmbChartKind"));
  // The kinds come with Link, after the dialog measured its controls: the box measures
  // them again as they come.
  cmbChartKind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  txtDepth = NewChartSpinEdit(gbFormat, "txtDepth", 1, 100);
  txtAngle = NewChartSpinEdit(gbFormat, "txtAngle", 0, 90);
  txtElevation = NewChartSpinEdit(gbFormat, "txtElevation", 15, 90);
  cbShow3D = NewNamedButton<QCheckBox>(gbFormat, "cbShow3D", QStringLiteral("&Visualizza in 3D"));
  auto* format = new QGridLayout(gbFormat);
  const std::pair<const char*, QWidget*> rows[] = {{"&Tipo:", cmbChartKind},
                                                   {"Pr&ofondità:", txtDepth},
                                                   {"A&ngolazione:", txtAngle},
                                                   {"&Elevazione:", txtElevation}};
  // The counter runs on past the loop: after the four captioned rows it stands at 4, and the 3D
  // box takes that row across both columns. A row added to the table moves the box down by itself.
  int row = 0;
  for (const auto& [caption, control] : rows) {
    auto* label = new QLabel(QString::fromUtf8(caption), gbFormat);
    // The "&" in a label's caption works as a shortcut through its buddy: Alt with that letter
    // puts the focus on the control beside it.
    label->setBuddy(control);
    format->addWidget(label, row, 0);
    format->addWidget(control, row++, 1);
  }
  format->addWidget(cbShow3D, row, 0, 1, 2);

  auto* layout = new QGridLayout(this);
  layout->addWidget(gbTitles, 0, 0);
  layout->addWidget(gbLegends, 1, 0);
  layout->addWidget(gbFormat, 0, 1, 2, 1);

  // clicked comes from the user's own clicks and not from setChecked, so filling the boxes in
  // LinkControls does not report a change or start an Apply.
  for (QCheckBox* box : {cbShowTitle, cbShowSubTitle, cbShowSubFooter, cbShowFooter, cbShowChartLegend,
                         cbShowSeriesesLegend})
    connect(box, &QCheckBox::clicked, this, [this] { DoChange(); });
  // clicked fires for the pressed button alone, where toggled would fire for both buttons of the
  // pair and report one choice twice. The legend boxes are enabled or greyed before the change
  // goes out.
  for (QRadioButton* button : {rbAutomaticLegends, rbCustomLegends})
    connect(button, &QRadioButton::clicked, this, [this] {
      UpdateLegendControls();
      DoChange();
    });
  connect(cbShow3D, &QCheckBox::clicked, this, [this] {
    Update3DControls();
    DoChange();
  });
  // activated is sent when the user picks an item, not when Link clears and refills the box or
  // LinkControls sets its index. The kind decides both which 3D values can be edited and whether
  // the series legend can, hence the two updates.
  connect(cmbChartKind, &QComboBox::activated, this, [this] {
    Update3DControls();
    UpdateLegendControls();
    DoChange();
  });
  for (TSSpinEdit* edit : {txtDepth, txtAngle, txtElevation})
    connect(edit, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

// Keeps the pointer, not a copy, so the format must outlive its use here. It serves for reading
// alone: LinkControls shows its values, while Apply writes to whatever format it is given. That is
// why the frame can be linked to the preferences and still be applied to the chart.
void TSChartFormatFrame::Link(TSChartFormat* AChartFormat) {
  fChartFormat = AChartFormat;
  // Link runs again when the favourite is restored; without the clear the kinds would be listed
  // twice.
  cmbChartKind->clear();
  for (TSChartKind kind : OfferedChartKinds) cmbChartKind->addItem(ChartKindCaptions()[Ord(kind)], Ord(kind));
  // The box is never narrower than its longest kind: the dialog grows rather than cut it.
  cmbChartKind->setMinimumWidth(cmbChartKind->sizeHint().width());
  UpdateControls();
}

// Until Link has filled the box there is no current item and the data is invalid; the first
// offered kind, ckVertical, stands in for it.
TSChartKind TSChartFormatFrame::SelectedChartKind() const {
  const QVariant value = cmbChartKind->currentData();
  return value.isValid() ? static_cast<TSChartKind>(value.toInt()) : OfferedChartKinds[0];
}

void TSChartFormatFrame::LinkControls() {
  if (!fChartFormat) return;
  const TSChartFormat& format = *fChartFormat;
  // The item data is the kind's ordinal, so the lookup does not depend on the order of the list. A
  // kind that is not offered gives -1, and the first item is shown.
  const int index = cmbChartKind->findData(Ord(format.ChartKind));
  cmbChartKind->setCurrentIndex(index >= 0 ? index : 0);
  txtAngle->InitValue(format.Angle);
  txtDepth->InitValue(format.Depth);
  txtElevation->InitValue(format.Elevation);
  // The check boxes are filled from the option set group by group. Automatic or custom legends is
  // a pair of radio buttons instead, so that option is read separately below; checking one button
  // unchecks its sibling.
  for (QGroupBox* group : {gbTitles, gbLegends, gbFormat})
    LinkOptionCheckBoxes(group, QStringLiteral("cfo"), format.Options);
  (format.Options.Contains(TSChartFormatOption::cfoAutomaticLegends) ? rbAutomaticLegends : rbCustomLegends)
      ->setChecked(true);
}

void TSChartFormatFrame::UpdateControlsState() {
  Update3DControls();
  UpdateLegendControls();
}

void TSChartFormatFrame::Update3DControls() {
  // A greyed 3D box counts as off even when checked, so the values that hang on it are greyed with
  // it.
  const bool show3D = cbShow3D->isEnabled() && cbShow3D->isChecked();
  const bool pies = SelectedChartKind() == TSChartKind::ckPies;
  EnableControls({txtAngle, txtDepth}, show3D && !pies);
  EnableControl(txtElevation, show3D && pies);
}

void TSChartFormatFrame::UpdateLegendControls() {
  // The same rule as for 3D: the choice counts only while its button is enabled. With custom
  // legends on a vertical chart the main legend box is live and the series one stays greyed;
  // switching to pies frees both.
  const bool custom = rbCustomLegends->isEnabled() && rbCustomLegends->isChecked();
  EnableControl(cbShowChartLegend, custom);
  EnableControl(cbShowSeriesesLegend, custom && SelectedChartKind() == TSChartKind::ckPies);
}

void TSChartFormatFrame::Apply(TSChartFormat& AChartFormat) const {
  // The kind is stored first because the branch below reads it back to choose which 3D values to
  // write. For pies in 3D with 45 in the elevation box, Elevation becomes 45 while Angle and Depth
  // keep what the target already held.
  AChartFormat.ChartKind = SelectedChartKind();
  if (cbShow3D->isChecked()) {
    if (AChartFormat.ChartKind == TSChartKind::ckPies) {
      AChartFormat.Elevation = txtElevation->AsInteger();
    } else {
      AChartFormat.Angle = txtAngle->AsInteger();
      AChartFormat.Depth = txtDepth->AsInteger();
    }
  }
  // The legend boxes are greyed while legends are automatic and keep what was linked, so
  // the user's own legends come back with a switch to custom.
  TSChartFormatOptions options, group;
  // The set is built from nothing and replaces the target's options whole. An option that comes
  // from neither a box in these three groups nor the line for automatic legends is dropped, so a
  // new option needs its control here as well.
  for (QGroupBox* box : {gbFormat, gbTitles, gbLegends}) {
    ApplyOptionCheckBoxes(box, group);
    options = options | group;
  }
  // No check box stands for this option, so it is added by hand from the radio button, the
  // counterpart of the choice made in LinkControls.
  if (rbAutomaticLegends->isChecked()) options.Include(TSChartFormatOption::cfoAutomaticLegends);
  AChartFormat.Options = options;
}

// ---- chart format dialog

TfrmChartFormat::TfrmChartFormat(QWidget* AParent) : TfrmChartForm(AParent) {
  setWindowTitle(QStringLiteral("Formato grafico"));
  setProperty("helpContext", 2300);
  pcChartFormat = new QTabWidget(ClientArea());
  pcChartFormat->setObjectName(QStringLiteral("pcChartFormat"));
  auto* page = new QWidget(pcChartFormat);
  frameChartFormat = new TSChartFormatFrame(page);
  frameChartFormat->setObjectName(QStringLiteral("frameChartFormat"));
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(frameChartFormat);
  // The favourite button sits on the chart page, beside the frame it saves.
  pageLayout->addWidget(pbAsFavorite, 0, Qt::AlignLeft);
  pcChartFormat->addTab(page, QStringLiteral("Grafico"));

  auto* seriesPage = new QWidget(pcChartFormat);
  vtvSerieses = new TSVirtualTree(seriesPage);
  vtvSerieses->setObjectName(QStringLiteral("vtvSerieses"));
  vtvSerieses->Mode = TSVirtualTreeMode::vtmListBox;
  vtvSerieses->Init();
  // Several series can be selected and dragged together, while the two buttons beside the list
  // work on a single one.
  vtvSerieses->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vtvSerieses->Flags.Exclude(TSVirtualTreeFlag::vtfHideDropMark);
  pbSeriesStyle = new QPushButton(QStringLiteral("Aspetto..."), seriesPage);
  pbSeriesStyle->setObjectName(QStringLiteral("pbSeriesStyle"));
  pbSeriesFormat = new QPushButton(QStringLiteral("Formato..."), seriesPage);
  pbSeriesFormat->setObjectName(QStringLiteral("pbSeriesFormat"));
  auto* seriesLayout = new QGridLayout(seriesPage);
  // The list spans three rows and the empty third row takes the spare height, which keeps the two
  // buttons at the top.
  seriesLayout->addWidget(vtvSerieses, 0, 0, 3, 1);
  seriesLayout->addWidget(pbSeriesStyle, 0, 1);
  seriesLayout->addWidget(pbSeriesFormat, 1, 1);
  seriesLayout->setRowStretch(2, 1);
  pcChartFormat->addTab(seriesPage, QStringLiteral("Serie"));

  FillClientArea(*this, pcChartFormat);
  // A change may change which series exist: the list follows the Apply.
  frameChartFormat->OnChange = [this](TSPrefsFrame*) {
    // The order matters: the list is read from the chart's visible series options, so the chart
    // has to take the change first.
    pbApplyClick();
    FillSeriesList();
  };

  // A node shows its series' description, as text, and the series' legend symbol.
  vtvSerieses->OnGetText = [](const TSVirtualNode* ANode, int) {
    const auto* series = ANode->DataObject<TSSeries>();
    return series ? series->GetDescription() : QString();
  };
  vtvSerieses->OnAfterCellPaint = [this](QPainter& APainter, const TSVirtualNode* ANode, int AColumn, const QRect&) {
    const auto* series = ANode->DataObject<TSSeries>();
    TSTeeChart* control = TeeChart();
    // The symbol belongs to one drawn series. With none, or with several drawn for the same
    // series, nothing is painted and the node keeps its plain legend colour. The count test also
    // makes index 0 valid in the next line.
    if (AColumn != 0 || !series || !control || series->ChartSeriesCount() != 1) return;
    const TSDrawSeries* chartSeries = GetChartSeries(*series, *control, 0);
    if (chartSeries && chartSeries->Active)
      control->DrawChartSeriesLegend(*chartSeries, APainter, vtvSerieses->GetLegendRect(ANode, false));
  };
  // The connection is to the selection model the tree has now. Giving the tree another model later
  // would bring a new selection model, and the buttons would no longer follow it.
  connect(vtvSerieses->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateSeriesButtons(); });
  connect(pbSeriesStyle, &QPushButton::clicked, this, [this] { pbSeriesStyleClick(); });
  connect(pbSeriesFormat, &QPushButton::clicked, this, [this] { pbSeriesFormatClick(); });
  vtvSerieses->OnStartDrag = [this](TSVirtualTree* ATree, bool& AAllowed) {
    // With a single series there is no order to change, so the drag is refused. Otherwise the drag
    // object made here lives until OnEndDrag and marks the move as this list's own.
    AAllowed = ATree->RootNode()->ChildCount() > 1;
    if (AAllowed) FSeriesDrag = std::make_unique<TSMoveDragObject>(ATree);
  };
  vtvSerieses->OnDragOver = [this](TSVirtualTree*, TSVirtualNode* ATarget, TSDropMode, bool& AAccept) {
    // When no drag was started from this list the pointer is null, and SeriesDragOver refuses it.
    AAccept = SeriesDragOver(FSeriesDrag.get(), ATarget);
  };
  vtvSerieses->OnDragDrop = [this](TSVirtualTree*, TSVirtualNode* ATarget, TSDropMode AMode) {
    if (FSeriesDrag) SeriesDragDrop(*FSeriesDrag, ATarget, AMode);
  };
  vtvSerieses->OnEndDrag = [this](TSVirtualTree*) { FSeriesDrag.reset(); };
}

// Defined here and not in the header, where TSMoveDragObject is only declared: the unique_ptr
// needs the full type to delete it.
TfrmChartFormat::~TfrmChartFormat() = default;

// Rebuilds the list from the chart's visible series options, in their order, skipping options
// without a series; with no chart it stays empty. The old nodes go and their selection with them,
// so the buttons are brought up to date at the end.
void TfrmChartFormat::FillSeriesList() {
  vtvSerieses->BeginUpdate();
  vtvSerieses->Clear();
  if (FChart)
    for (TSObject* object : FChart->VisibleSeriesOptions)
      if (auto* option = static_cast<TSSeriesOption*>(object); option->Series) {
        TSVirtualNode* node = vtvSerieses->AddChild(nullptr);
        node->SetDataObject(option->Series);
        // The legend's place, which the series' own symbol covers once painted.
        node->LegendColor = ColorToQColor(GetChartSeriesColor(*option->Series, TeeChart(), nullptr));
      }
  vtvSerieses->EndUpdate();
  UpdateSeriesButtons();
}

QList<TSSeries*> TfrmChartFormat::SelectedSerieses() const {
  QList<TSSeries*> serieses;
  // Walks the nodes instead of asking for the selection, so the result does not depend on the
  // order in which they were clicked. The top level is enough, since FillSeriesList adds its nodes
  // there.
  for (const auto& node : vtvSerieses->RootNode()->Children)
    if (vtvSerieses->IsSelected(node.get())) serieses.append(node->DataObject<TSSeries>());
  return serieses;
}

void TfrmChartFormat::UpdateSeriesButtons() {
  // The chart is part of the flag so that the two lines below can use FChart: when it is null the
  // flag is false and the protection test is not reached.
  const bool one = SelectedSerieses().size() == 1 && FChart;
  EnableControl(pbSeriesStyle, one && !FChart->IsProtected(TSProtectionKind::prkChartLook));
  EnableControl(pbSeriesFormat, one && !FChart->IsProtected(TSProtectionKind::prkChartFormat));
}

void TfrmChartFormat::pbSeriesStyleClick() {
  const QList<TSSeries*> serieses = SelectedSerieses();
  if (serieses.size() != 1 || !FResponseSheetFrame) return;
  FResponseSheetFrame->OpenSeriesStyleForm(serieses.front());
  // A repaint is enough here: the symbols are drawn from the chart's series at paint time. The
  // nodes stay, and with them the selection.
  vtvSerieses->viewport()->update();
}

void TfrmChartFormat::pbSeriesFormatClick() {
  const QList<TSSeries*> serieses = SelectedSerieses();
  if (serieses.size() != 1 || !FResponseSheetFrame) return;
  FResponseSheetFrame->OpenSeriesFormatForm(serieses.front());
  // A style change may have rebuilt the chart's series.
  FillSeriesList();
}

bool TfrmChartFormat::SeriesDragOver(const TSDragObjectEx* ASource, const TSVirtualNode* ATarget) const {
  // The cast gives null for a null source as well as for another kind of drag, so Control() is not
  // reached in either case. A null target, a drop on no node, is accepted.
  if (!dynamic_cast<const TSMoveDragObject*>(ASource) || ASource->Control() != vtvSerieses) return false;
  return !ATarget || !vtvSerieses->IsSelected(ATarget);
}

void TfrmChartFormat::SeriesDragDrop(TSMoveDragObject& ASource, TSVirtualNode* ATarget, TSDropMode ADropMode) {
  // Checks again what OnDragOver checked, since this method is public and can be called without
  // it.
  if (!FChart || !SeriesDragOver(&ASource, ATarget)) return;
  vtvSerieses->SetDropTargetNode(ATarget);
  const TSNodeAttachMode mode = DropModeToAttachMode(*vtvSerieses, ADropMode);
  vtvSerieses->BeginUpdate();
  {
    // A guard for the inner block: its destructor clears the drop target and ends the tree's
    // update even if ProcessDrop throws. An EndUpdate left out would leave the BeginUpdate above
    // unmatched.
    struct TSEndSeriesUpdate {
      TSVirtualTree* Tree;
      ~TSEndSeriesUpdate() {
        Tree->SetDropTargetNode(nullptr);
        Tree->EndUpdate();
      }
    } end{vtvSerieses};
    ASource.ProcessDrop(mode);
  }
  TSList order(false);
  // The new order is read back from the moved nodes, turned from series into their options, which
  // is what the chart sorts by. Dragging the third of A, B, C above the first gives C, A, B.
  for (const auto& node : vtvSerieses->RootNode()->Children)
    if (auto* series = node->DataObject<TSSeries>(); series && series->SeriesOption) order.Add(series->SeriesOption);
  FChart->UpdateVisibleSeriesOptionsOrder(order);
  // The moved options are registered: the Apply rebuilds the chart's series in their order.
  pbApplyClick();
}

void TfrmChartFormat::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  FChart = Chart();
  if (!FChart) return;
  TSChartFormat* format = FChart->AcquireChartFormat(true);
  // The backup comes before the frame is linked, because from then on each change in the frame
  // writes straight into the chart's format.
  BackupObject(format);
  // The options that hold a place in the series order.
  if (const TSResponseSheet* sheet = FChart->ResponseSheet(); sheet && sheet->SheetCustomization)
    for (TSSheetObjectOption* object : sheet->SheetCustomization->SeriesOptions)
      if (auto* option = static_cast<TSSeriesOption*>(object); option->Position >= 0) BackupObject(option);
  frameChartFormat->Link(format);
  FillSeriesList();
  pcChartFormat->setCurrentIndex(0);
}

void TfrmChartFormat::InternalApply() {
  // Writes to the chart's format alone; UpdateChart then carries it to the control.
  if (FChart && FChart->ChartFormat) frameChartFormat->Apply(*FChart->ChartFormat);
}

void TfrmChartFormat::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FChart) return;
  // Compares the kind the control shows with the one the format now asks for. Hiding a title
  // leaves them equal, and the control is updated in place, format first and then series. Going
  // from vertical to pies makes them differ, and the frame prepares the chart anew for that kind.
  if (ATeeChart.ChartKind() == FChart->Kind()) {
    FChart->ApplyChartFormat(ATeeChart, true);
    FChart->UpdateChartSerieses(ATeeChart);
  } else {
    FResponseSheetFrame->PrepareChart(FChart->Kind());
  }
}

void TfrmChartFormat::SaveFavorite() {
  if (TSChartFormat* format = PreferredChartFormat()) frameChartFormat->Apply(*format);
}

void TfrmChartFormat::RestoreFavorite() {
  // Only the frame's controls take the preferred values here. The chart's own format changes with
  // the Apply that follows a restore, the default set in TfrmChartForm.
  if (TSChartFormat* format = PreferredChartFormat()) frameChartFormat->Link(format);
}

// ---- chart kind dialog

TfrmChartKind::TfrmChartKind(QWidget* AParent) : TfrmResponseSheetFrameForm(AParent) {
  setWindowTitle(QStringLiteral("Tipo grafico"));
  setProperty("helpContext", 2100);
  SetCanApply(false);
  // Ok always rebuilds the chart: nothing is registered to compare.
  SetOkButtonModalResult(TSModalResult::mrOk);
  rbVertical = NewNamedButton<QRadioButton>(ClientArea(), "rbVertical", QStringLiteral("Assi &verticali"));
  rbHorizontal = NewNamedButton<QRadioButton>(ClientArea(), "rbHorizontal", QStringLiteral("Assi &orizzontali"));
  rbPies = NewNamedButton<QRadioButton>(ClientArea(), "rbPies", QStringLiteral("&Torte"));
  auto* layout = new QVBoxLayout(ClientArea());
  for (QRadioButton* button : {rbVertical, rbHorizontal, rbPies}) layout->addWidget(button);
}

int TfrmChartKind::Open(TSResponseSheetFrame* AResponseSheetFrame, TSChartKind AChartKind) {
  // Stored before the base Open, so that InternalOpen finds it and does not fall back to the
  // preferences.
  FChartKind = AChartKind;
  return TfrmResponseSheetFrameForm::Open(AResponseSheetFrame);
}

void TfrmChartKind::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  // Without a kind from Open the preferences decide, and only without preferences the chart's own
  // format. If there is no chart either, the kind stays empty and no button is checked below.
  if (!FChartKind) {
    if (const TSUserPrefs* prefs = UserPrefs())
      FChartKind = prefs->ChartPrefs.ChartFormat.ChartKind;
    else if (TSChart* chart = AResponseSheetFrame ? AResponseSheetFrame->SheetChart() : nullptr)
      FChartKind = chart->AcquireChartFormat(true)->ChartKind;
  }
  // Each button names its kind: "rbPies" is ckPies; the ordinal goes into its Tag.
  for (QRadioButton* button : {rbVertical, rbHorizontal, rbPies}) {
    // Drops the "rb" of the object name and puts "ck" in its place, so renaming a button cuts it
    // off from its kind.
    const auto kind = EnumFromName<TSChartKind>(QStringLiteral("ck") + button->objectName().mid(2));
    // -1 marks a button whose name matches no kind; InternalApply passes over it.
    SetControlTag(button, kind ? Ord(*kind) : -1);
    if (kind && kind == FChartKind) button->setChecked(true);
  }
}

void TfrmChartKind::InternalApply() {
  if (!FResponseSheetFrame) return;
  // The three buttons exclude each other, so at most one kind is prepared; with none checked the
  // chart stays as it is.
  for (QRadioButton* button : {rbVertical, rbHorizontal, rbPies})
    if (button->isChecked() && ControlTag(button) >= 0)
      FResponseSheetFrame->PrepareChart(static_cast<TSChartKind>(ControlTag(button)));
}

void TfrmChartKind::UpdateApplication() {
  if (!FResponseSheetFrame) return;
  TSTeeChart* control = FResponseSheetFrame->TeeChartControl();
  TSChart* chart = FResponseSheetFrame->SheetChart();
  // The chart is rebuilt only when the control, the chart and a bottom grid level are all there.
  // The view is refreshed and the focus requested for the chart in either case.
  if (control && chart && FResponseSheetFrame->BottomGridLevel()) {
    chart->PrepareTeeChart(*control, FResponseSheetFrame->BottomGridLevel()->Level);
    control->Invalidate();
  }
  FResponseSheetFrame->UpdateView();
  FResponseSheetFrame->AcquireFocus(FResponseSheetFrame->TeeChart);
}

void InstallChartFormatForms() {
  // The string is the key by which the dialog is opened by class name, and the maker builds a new
  // dialog on each call. These lines must run before the first such opening.
  RegisterResponseSheetDialog(QStringLiteral("TfrmChartFormat"), [] { return std::make_unique<TfrmChartFormat>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmChartKind"), [] { return std::make_unique<TfrmChartKind>(); });
}
