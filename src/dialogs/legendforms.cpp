// Legend items, legend format and legend style frames and dialogs.
#include "dialogs/legendforms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "charts/chart.h"
#include "charts/charttools.h"
#include "charts/legend.h"
#include "charts/teechart.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "dialogs/gridcellstyleframe.h"
#include "formats/chartcaptions.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "foundation/gridcellstyle.h"
#include "foundation/kindcaptions.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"

namespace {
QComboBox* NewLegendCombo(QWidget* AParent, const char* AName) {
  auto* combo = new QComboBox(AParent);
  combo->setObjectName(QLatin1String(AName));
  return combo;
}

QCheckBox* NewLegendCheckBox(QWidget* AParent, const char* AName, const QString& ACaption) {
  auto* box = new QCheckBox(ACaption, AParent);
  box->setObjectName(QLatin1String(AName));
  return box;
}

// Selects the item whose data is AValue. findData answers -1 for a value the combo does not hold,
// and the current item then stays: in a combo just cleared and refilled that is the first item,
// which Qt makes current on insertion.
void SelectLegendComboValue(QComboBox* ACombo, int AValue) {
  const int index = ACombo->findData(AValue);
  if (index >= 0) ACombo->setCurrentIndex(index);
}

}  // namespace

// ---- legend items

TSLegendItemsFormatFrame::TSLegendItemsFormatFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  cbSection = NewLegendCheckBox(this, "cbSection", QStringLiteral("Intestazioni &scenari"));
  cbSeries = NewLegendCheckBox(this, "cbSeries", QStringLiteral("Intestazioni s&erie"));
  cbSlice = NewLegendCheckBox(this, "cbSlice", QStringLiteral("Intestazioni &misure"));
  cbData = NewLegendCheckBox(this, "cbData", QStringLiteral("Intestazioni &item"));
  cmbLegendItemDataKind = NewLegendCombo(this, "cmbLegendItemDataKind");
  auto* layout = new QGridLayout(this);
  layout->addWidget(cbSection, 0, 0, 1, 2);
  layout->addWidget(cbSeries, 1, 0, 1, 2);
  layout->addWidget(cbSlice, 2, 0, 1, 2);
  layout->addWidget(cbData, 3, 0);
  layout->addWidget(cmbLegendItemDataKind, 3, 1);
  // clicked comes from the user and not from setChecked, so loading the boxes in LinkControls does
  // not report a change.
  for (QCheckBox* box : {cbSection, cbSeries, cbSlice}) connect(box, &QCheckBox::clicked, this, [this] { DoChange(); });
  // The data box also governs its combo. The combo is enabled or disabled before DoChange because
  // Apply skips a disabled combo: ticking the box and applying in the other order would leave the
  // chosen kind out.
  connect(cbData, &QCheckBox::clicked, this, [this] {
    EnableLegendItemDataControls();
    DoChange();
  });
  connect(cmbLegendItemDataKind, &QComboBox::activated, this, [this] { DoChange(); });
}

// Keeps a pointer to the format, not a copy, so the format must live as long as it is linked. Both
// fields are set before UpdateControls because LinkControls reads them to fill the boxes and the
// combo.
void TSLegendItemsFormatFrame::Link(TSLegendItemsFormat* ALegendItemsFormat,
                                    TSLegendItemDataKinds ALegendItemDataKinds) {
  fLegendItemsFormat = ALegendItemsFormat;
  FLegendItemDataKinds = ALegendItemDataKinds;
  UpdateControls();
}

// Loads the linked format into the controls; with nothing linked they keep what they show. The
// combo is rebuilt each time because the offered data kinds come with each Link and may differ
// from one legend to the next.
void TSLegendItemsFormatFrame::LinkControls() {
  if (!fLegendItemsFormat) return;
  LinkOptionCheckBoxes(this, QStringLiteral("lik"), fLegendItemsFormat->LegendItemKinds);
  cmbLegendItemDataKind->clear();
  for (TSLegendItemDataKind kind : EnumValues<TSLegendItemDataKind>())
    if (FLegendItemDataKinds.Contains(kind)) cmbLegendItemDataKind->addItem(LegendItemDataKindCaptions()[Ord(kind)], Ord(kind));
  // With no data kind to offer, the box and the combo disappear together. Apply tests for the
  // hidden combo and leaves the stored kind alone.
  const bool offered = cmbLegendItemDataKind->count() > 0;
  cbData->setVisible(offered);
  cmbLegendItemDataKind->setVisible(offered);
  if (offered) {
    // Item positions are not enum ordinals, since kinds that are not offered are left out of the
    // list; the stored kind is therefore looked up by its item data. A stored kind that is not
    // offered gives -1, and the first offered one is shown instead.
    const int index = cmbLegendItemDataKind->findData(Ord(fLegendItemsFormat->LegendItemDataKind));
    cmbLegendItemDataKind->setCurrentIndex(index >= 0 ? index : 0);
  }
  EnableLegendItemDataControls();
}

// The combo follows its box: usable while the box is both enabled and ticked. Whoever changes
// either state has to call this afterwards, as the click handler, LinkControls and
// TSLegendFormatFrame::UpdateControlsState do.
void TSLegendItemsFormatFrame::EnableLegendItemDataControls() {
  EnableControl(cmbLegendItemDataKind, cbData->isEnabled() && cbData->isChecked());
}

// Writes the controls into the format passed in, which need not be the linked one. The data kind
// is stored only when its combo is in use; otherwise the format keeps the kind it had.
void TSLegendItemsFormatFrame::Apply(TSLegendItemsFormat& ALegendItemsFormat) const {
  // A hidden "Intestazioni item" still holds what was linked.
  ApplyOptionCheckBoxes(const_cast<TSLegendItemsFormatFrame*>(this), ALegendItemsFormat.LegendItemKinds);
  // isHidden is tested rather than isVisible: it tells that the combo itself was hidden by
  // LinkControls, whereas isVisible is also false while the window around it has not been shown
  // yet.
  if (cmbLegendItemDataKind->isEnabled() && !cmbLegendItemDataKind->isHidden() &&
      cmbLegendItemDataKind->currentIndex() >= 0)
    ALegendItemsFormat.LegendItemDataKind =
        static_cast<TSLegendItemDataKind>(cmbLegendItemDataKind->currentData().toInt());
}

// ---- legend format

TSLegendFormatFrame::TSLegendFormatFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  gbItems = new QGroupBox(QStringLiteral(" Voci "), this);
  gbItems->setObjectName(QStringLiteral("gbItems"));
  rbAutomaticLegendItemsFormat = new QRadioButton(QStringLiteral("&Automatiche"), gbItems);
  rbAutomaticLegendItemsFormat->setObjectName(QStringLiteral("rbAutomaticLegendItemsFormat"));
  rbCustomLegendItemsFormat = new QRadioButton(QStringLiteral("&Personalizzate"), gbItems);
  rbCustomLegendItemsFormat->setObjectName(QStringLiteral("rbCustomLegendItemsFormat"));
  frameLegendItemsFormat = new TSLegendItemsFormatFrame(gbItems);
  frameLegendItemsFormat->setObjectName(QStringLiteral("frameLegendItemsFormat"));
  frameLegendItemsFormat->cbData->setText(QStringLiteral("Intestazioni &item:"));
  auto* itemsLayout = new QVBoxLayout(gbItems);
  itemsLayout->addWidget(rbAutomaticLegendItemsFormat);
  itemsLayout->addWidget(rbCustomLegendItemsFormat);
  itemsLayout->addWidget(frameLegendItemsFormat);

  gbLayout = new QGroupBox(QStringLiteral(" Disposizione "), this);
  gbLayout->setObjectName(QStringLiteral("gbLayout"));
  cmbAlignment = NewLegendCombo(gbLayout, "cmbAlignment");
  cmbHorizontalAlignment = NewLegendCombo(gbLayout, "cmbHorizontalAlignment");
  // The horizontal and vertical choices are the same for every legend, so these two combos are
  // filled once here. cmbAlignment stays empty until LinkControls, as its choices depend on the
  // alignments given to Link.
  for (TSHorizontalAlignment alignment : EnumValues<TSHorizontalAlignment>())
    cmbHorizontalAlignment->addItem(HorizontalAlignmentCaptions()[Ord(alignment)], Ord(alignment));
  cmbVerticalAlignment = NewLegendCombo(gbLayout, "cmbVerticalAlignment");
  for (TSVerticalAlignment alignment : EnumValues<TSVerticalAlignment>())
    cmbVerticalAlignment->addItem(VerticalAlignmentCaptions()[Ord(alignment)], Ord(alignment));
  auto* lblPosition = new QLabel(QStringLiteral("Posi&zione:"), gbLayout);
  lblPosition->setBuddy(cmbAlignment);
  // One label serves both alignment combos, which is why it is a member while lblPosition is a
  // local: ShowAlignmentCombo moves its buddy to the combo in use.
  lblAlignment = new QLabel(QStringLiteral("A&llineamento:"), gbLayout);
  lblAlignment->setObjectName(QStringLiteral("lblAlignment"));
  cbDrawOnChart = NewLegendCheckBox(gbLayout, "cbDrawOnChart", QStringLiteral("Sov&rapponi al grafico"));
  auto* layoutLayout = new QGridLayout(gbLayout);
  layoutLayout->addWidget(lblPosition, 0, 0);
  layoutLayout->addWidget(cmbAlignment, 0, 1);
  layoutLayout->addWidget(lblAlignment, 1, 0);
  // The two combos have rows of their own, but ShowAlignmentCombo leaves one of them visible, and
  // the grid gives no height to the row of a hidden widget.
  layoutLayout->addWidget(cmbHorizontalAlignment, 1, 1);
  layoutLayout->addWidget(cmbVerticalAlignment, 2, 1);
  layoutLayout->addWidget(cbDrawOnChart, 3, 0, 1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbItems);
  layout->addWidget(gbLayout);
  LinkChildFrame(frameLegendItemsFormat);
  for (QRadioButton* button : {rbAutomaticLegendItemsFormat, rbCustomLegendItemsFormat})
    connect(button, &QRadioButton::clicked, this, [this] {
      // The item controls are enabled or disabled before the change is reported, because the items
      // frame's Apply looks at whether its combo is enabled.
      UpdateControlsState();
      DoChange();
    });
  connect(cmbAlignment, &QComboBox::activated, this, [this] {
    ShowAlignmentCombo();
    DoChange();
  });
  for (QComboBox* combo : {cmbHorizontalAlignment, cmbVerticalAlignment})
    connect(combo, &QComboBox::activated, this, [this] { DoChange(); });
  connect(cbDrawOnChart, &QCheckBox::clicked, this, [this] { DoChange(); });
}

// Links the nested items frame to the custom items format inside the same legend format, so both
// frames show parts of one object. The pointers are kept, so ALegendFormat must outlive the link.
void TSLegendFormatFrame::Link(TSLegendFormat* ALegendFormat, TSLegendAlignments ALegendAlignments,
                               TSLegendItemDataKinds ALegendItemDataKinds) {
  fLegendFormat = ALegendFormat;
  FLegendAlignments = ALegendAlignments;
  if (ALegendFormat) frameLegendItemsFormat->Link(&ALegendFormat->CustomLegendItemsFormat, ALegendItemDataKinds);
  UpdateControls();
}

// Loads the linked format. The custom items option is shown by the two radio buttons, the
// remaining options by the check boxes of gbLayout, and the position by a combo refilled with the
// alignments this legend allows.
void TSLegendFormatFrame::LinkControls() {
  if (!fLegendFormat) return;
  const TSLegendFormat& format = *fLegendFormat;
  (format.Options.Contains(TSLegendFormatOption::lfoCustomLegendItemsFormat) ? rbCustomLegendItemsFormat
                                                                             : rbAutomaticLegendItemsFormat)
      ->setChecked(true);
  cmbAlignment->clear();
  for (TSLegendAlignment alignment : EnumValues<TSLegendAlignment>())
    if (FLegendAlignments.Contains(alignment)) cmbAlignment->addItem(LegendAlignmentCaptions()[Ord(alignment)], Ord(alignment));
  // A stored position that this legend does not allow is not in the list, so the first allowed one
  // stays selected.
  SelectLegendComboValue(cmbAlignment, Ord(format.Alignment));
  SelectLegendComboValue(cmbHorizontalAlignment, Ord(format.HorizontalAlignment));
  SelectLegendComboValue(cmbVerticalAlignment, Ord(format.VerticalAlignment));
  // Selecting from code does not emit activated, so the matching alignment combo has to be shown
  // explicitly, and after the position has been selected, since it is read from there.
  ShowAlignmentCombo();
  LinkOptionCheckBoxes(gbLayout, QStringLiteral("lfo"), format.Options);
}

// Shows the alignment combo that suits the chosen position: a legend at the top or bottom is
// aligned horizontally, one at the left or right vertically. Top, for example, gives across =
// true, so the horizontal combo appears and the vertical one is hidden.
void TSLegendFormatFrame::ShowAlignmentCombo() {
  const QVariant value = cmbAlignment->currentData();
  // An empty position combo has no current data; both alignment combos then stay as they are.
  if (!value.isValid()) return;
  bool across = false;
  switch (static_cast<TSLegendAlignment>(value.toInt())) {
    case TSLegendAlignment::lgaTop:
    case TSLegendAlignment::lgaBottom: across = true; break;
    case TSLegendAlignment::lgaLeft:
    case TSLegendAlignment::lgaRight: across = false; break;
    default: return;
  }
  cmbHorizontalAlignment->setVisible(across);
  cmbVerticalAlignment->setVisible(!across);
  // The label's shortcut, Alt+L, must lead to the visible combo, as a hidden one cannot take the
  // focus.
  lblAlignment->setBuddy(across ? cmbHorizontalAlignment : cmbVerticalAlignment);
}

// Item settings can be edited only in custom mode and while the frame itself is enabled. In
// automatic mode the boxes are greyed but keep their ticks, so a return to custom finds them
// unchanged.
void TSLegendFormatFrame::UpdateControlsState() {
  const bool custom = isEnabled() && rbCustomLegendItemsFormat->isChecked();
  TSLegendItemsFormatFrame& items = *frameLegendItemsFormat;
  for (QCheckBox* box : {items.cbSection, items.cbSeries, items.cbSlice, items.cbData}) EnableControl(box, custom);
  // Comes after the loop because it reads the enabled state that the loop has just given cbData.
  items.EnableLegendItemDataControls();
}

// Writes the controls into ALegendFormat, linked or not. The option set is built anew from the
// radio buttons and the layout boxes, while settings that do not apply to the current choice keep
// their stored values.
void TSLegendFormatFrame::Apply(TSLegendFormat& ALegendFormat) const {
  TSLegendFormatOptions options;
  // In automatic mode the stored custom items format is not touched, so it is still there when the
  // user goes back to custom.
  if (rbCustomLegendItemsFormat->isChecked()) {
    options.Include(TSLegendFormatOption::lfoCustomLegendItemsFormat);
    frameLegendItemsFormat->Apply(ALegendFormat.CustomLegendItemsFormat);
  }
  if (const QVariant value = cmbAlignment->currentData(); value.isValid()) {
    ALegendFormat.Alignment = static_cast<TSLegendAlignment>(value.toInt());
    // Only the alignment that goes with the position is written. With the legend at the left,
    // across is false: VerticalAlignment is taken from its combo and HorizontalAlignment keeps its
    // earlier value.
    const bool across = ALegendFormat.Alignment == TSLegendAlignment::lgaTop ||
                        ALegendFormat.Alignment == TSLegendAlignment::lgaBottom;
    if (across && cmbHorizontalAlignment->currentIndex() >= 0)
      ALegendFormat.HorizontalAlignment =
          static_cast<TSHorizontalAlignment>(cmbHorizontalAlignment->currentData().toInt());
    if (!across && cmbVerticalAlignment->currentIndex() >= 0)
      ALegendFormat.VerticalAlignment = static_cast<TSVerticalAlignment>(cmbVerticalAlignment->currentData().toInt());
  }
  // The layout boxes fill a set of their own, which is then joined with the custom items option.
  // Assigning either set alone would lose the other's options.
  TSLegendFormatOptions layoutOptions;
  ApplyOptionCheckBoxes(gbLayout, layoutOptions);
  ALegendFormat.Options = options | layoutOptions;
}

// ---- legend style

TSLegendStyleFrame::TSLegendStyleFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  frameShape = new TSChartShapeFrame(this);
  frameShape->setObjectName(QStringLiteral("frameShape"));
  gbMargins = new QGroupBox(QStringLiteral(" Margini "), this);
  gbMargins->setObjectName(QStringLiteral("gbMargins"));
  // Each margin is limited to the range 0 to 100 by its spin edit.
  txtLeftMargin = NewChartSpinEdit(gbMargins, "txtLeftMargin", 0, 100);
  txtTopMargin = NewChartSpinEdit(gbMargins, "txtTopMargin", 0, 100);
  txtRightMargin = NewChartSpinEdit(gbMargins, "txtRightMargin", 0, 100);
  txtBottomMargin = NewChartSpinEdit(gbMargins, "txtBottomMargin", 0, 100);
  auto* marginsLayout = new QGridLayout(gbMargins);
  const std::pair<const char*, TSSpinEdit*> margins[] = {
      {"&Sinistro:", txtLeftMargin}, {"Su&periore:", txtTopMargin}, {"D&estro:", txtRightMargin},
      {"&Inferiore:", txtBottomMargin}};
  // Places the four margins in two rows of two label and edit pairs: i / 2 is the row and (i % 2)
  // * 2 the label's column. Index 1 (top) gets row 0, columns 2 and 3; index 2 (right) gets row 1,
  // columns 0 and 1. The array's order therefore decides the layout.
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(QString::fromUtf8(margins[i].first), gbMargins);
    label->setBuddy(margins[i].second);
    marginsLayout->addWidget(label, i / 2, (i % 2) * 2);
    marginsLayout->addWidget(margins[i].second, i / 2, (i % 2) * 2 + 1);
    connect(margins[i].second, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frameShape);
  layout->addWidget(gbMargins);
  LinkChildFrame(frameShape);
}

// The shape frame is linked to the Shape inside the same style, while the margins are loaded by
// LinkControls. As in the other frames, the style is referred to and not copied.
void TSLegendStyleFrame::Link(TSLegendStyle* ALegendStyle) {
  fLegendStyle = ALegendStyle;
  if (ALegendStyle) frameShape->Link(&ALegendStyle->Shape);
  UpdateControls();
}

void TSLegendStyleFrame::LinkControls() {
  // Set ahead of the null test, so it holds for the nested brush frame even when no style is
  // linked.
  frameShape->frameBackground->frameBrush->Inverted = true;
  if (!fLegendStyle) return;
  txtLeftMargin->InitValue(fLegendStyle->Margins.Left);
  txtTopMargin->InitValue(fLegendStyle->Margins.Top);
  txtRightMargin->InitValue(fLegendStyle->Margins.Right);
  txtBottomMargin->InitValue(fLegendStyle->Margins.Bottom);
}

void TSLegendStyleFrame::Apply(TSLegendStyle& ALegendStyle) const {
  frameShape->Apply(ALegendStyle.Shape);
  // The values are positional: left, top, right, bottom. The edits are laid out in that order too,
  // so a change here has to keep both in step with LinkControls.
  ALegendStyle.Margins = {txtLeftMargin->AsInteger(), txtTopMargin->AsInteger(), txtRightMargin->AsInteger(),
                          txtBottomMargin->AsInteger()};
}

// ---- dialogs

TfrmLegendFormat::TfrmLegendFormat(QWidget* AParent) : TfrmLegendForm(AParent) {
  setWindowTitle(QStringLiteral("Formato legenda"));
  setProperty("helpContext", 2800);
  frameLegendFormat = new TSLegendFormatFrame(ClientArea());
  frameLegendFormat->setObjectName(QStringLiteral("frameLegendFormat"));
  FillClientArea(*this, frameLegendFormat);
  LinkLivePreview(frameLegendFormat);
  FAfterSave = TSFavoriteFollowUp::ffuApply;
}

// Prepares the dialog for its legend. Without a legend or a chart it returns early and links
// nothing, a case that InternalApply covers by testing FLegendFormat.
void TfrmLegendFormat::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!FLegend || !Chart()) return;
  Chart()->AcquireChartFormat(true);
  // The address is taken after AcquireChartFormat and then used for the backup, the frame and each
  // later apply, so all three work on the same object.
  FLegendFormat = &FLegend->LegendFormat();
  // The backup has to precede any edit, because InternalApply writes directly into this format.
  BackupObject(FLegendFormat);
  frameLegendFormat->Link(FLegendFormat, FLegend->GetLegendAlignments(), FLegend->GetLegendItemDataKinds());
}

void TfrmLegendFormat::InternalApply() {
  if (FLegendFormat) frameLegendFormat->Apply(*FLegendFormat);
}

// Puts the legend format on the chart control first and then has the chart update its series.
// Without a chart the second step is skipped.
void TfrmLegendFormat::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FLegend) return;
  FLegend->ApplyLegendFormat(ATeeChart);
  if (TSChart* chart = Chart()) chart->UpdateChartSerieses(ATeeChart);
}

// Favorites are stored per legend kind, so each kind has its own entry. What is saved comes from
// the controls, not from the chart's format, and so includes edits not yet applied.
void TfrmLegendFormat::SaveFavorite() {
  if (TSChartFormat* format = PreferredChartFormat(); format && FLegend)
    frameLegendFormat->Apply(format->LegendFormats[Ord(FLegend->Kind)]);
}

// Loads the favorite by linking the frame to it, while FLegendFormat still points to the chart's
// format. A later InternalApply thus copies the controls into the chart and leaves the favorite as
// it was.
void TfrmLegendFormat::RestoreFavorite() {
  if (TSChartFormat* format = PreferredChartFormat(); format && FLegend)
    frameLegendFormat->Link(&format->LegendFormats[Ord(FLegend->Kind)], FLegend->GetLegendAlignments(),
                            FLegend->GetLegendItemDataKinds());
}

TfrmLegendStyle::TfrmLegendStyle(QWidget* AParent) : TfrmLegendForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto legenda"));
  setProperty("helpContext", 3900);
  frameLegendStyle = new TSLegendStyleFrame(ClientArea());
  frameLegendStyle->setObjectName(QStringLiteral("frameLegendStyle"));
  FillClientArea(*this, frameLegendStyle);
  LinkLivePreview(frameLegendStyle);
}

// Follows the same order as the legend format dialog, but on the chart's look: acquire, take the
// address, back up, link. The backup must come before the frame can change the style.
void TfrmLegendStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!FLegend || !Chart()) return;
  Chart()->AcquireChartLook(true);
  FLegendStyle = &FLegend->LegendStyle();
  BackupObject(FLegendStyle);
  frameLegendStyle->Link(FLegendStyle);
}

void TfrmLegendStyle::InternalApply() {
  if (FLegendStyle) frameLegendStyle->Apply(*FLegendStyle);
}

// Applies the style to the chart control, then requests updates of the chart rectangle, the legend
// items and the legend rectangle.
void TfrmLegendStyle::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FLegend) return;
  FLegend->ApplyLegendStyle(ATeeChart);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                               TSChartUpdateAction::cuaLegendRect});
}

void TfrmLegendStyle::SaveFavorite() {
  if (TSChartStyle* style = PreferredChartStyle(); style && FLegend)
    frameLegendStyle->Apply(style->LegendStyles[Ord(FLegend->Kind)]);
}

// Shows the favorite of this legend kind. FLegendStyle is not redirected, so applying still writes
// to the chart's own style.
void TfrmLegendStyle::RestoreFavorite() {
  if (TSChartStyle* style = PreferredChartStyle(); style && FLegend)
    frameLegendStyle->Link(&style->LegendStyles[Ord(FLegend->Kind)]);
}

TfrmLegendItemStyle::TfrmLegendItemStyle(QWidget* AParent) : TfrmChartForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto voce legenda"));
  setProperty("helpContext", 4100);
  rbAutomatic = NewNamedButton<QRadioButton>(ClientArea(), "rbAutomatic", QStringLiteral("&Automatico"));
  rbCustom = NewNamedButton<QRadioButton>(ClientArea(), "rbCustom", QStringLiteral("&Personalizzato"));
  frameGridCellStyle = new TSGridCellStyleFrame(ClientArea());
  frameGridCellStyle->setObjectName(QStringLiteral("frameGridCellStyle"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rbAutomatic);
  layout->addWidget(rbCustom);
  layout->addWidget(frameGridCellStyle);
  frameGridCellStyle->OnChange = [this](TSPrefsFrame*) {
    // The flag is raised before applying, because InternalApply copies the cell style from the
    // frame only when it is set.
    FCellStyleEdited = true;
    pbApplyClick();
  };
  // A switch between automatic and custom applies at once but does not count as an edit of the
  // cell style. Qt has already settled which button is checked when clicked arrives, so reading
  // rbAutomatic is enough for both buttons.
  for (QRadioButton* button : {rbAutomatic, rbCustom})
    connect(button, &QRadioButton::clicked, this, [this] {
      ShowAutomatic(rbAutomatic->isChecked());
      pbApplyClick();
    });
}

// Finds the legend that the item belongs to and notes the item's kind and section. This must
// happen before the inherited Open, since InternalOpen relies on these fields. Without a sheet
// frame or chart FLegend becomes null, and InternalOpen does nothing.
int TfrmLegendItemStyle::Open(TSResponseSheetFrame* AResponseSheetFrame, const TSLegendItem& ALegendItem) {
  FLegend = AResponseSheetFrame && AResponseSheetFrame->SheetChart()
                ? &AResponseSheetFrame->SheetChart()->Legends[Ord(ALegendItem.LegendKind)]
                : nullptr;
  FLegendItemKind = ALegendItem.Kind;
  FSectionKind = ALegendItem.SectionKind;
  return TfrmResponseSheetFrameForm::Open(AResponseSheetFrame);
}

// Brings the buttons and the cell style frame into line with the mode. Checking one radio button
// unchecks its sibling, so only the wanted one is set.
void TfrmLegendItemStyle::ShowAutomatic(bool AAutomatic) {
  SetCheckedSilent(AAutomatic ? rbAutomatic : rbCustom, true);
  EnableControl(frameGridCellStyle, !AAutomatic, true, false);
  // Enabling the frame as a whole does not settle which of its controls suit the style shown, so
  // the frame is asked to decide that again.
  if (!AAutomatic) frameGridCellStyle->EnableControls();
}

void TfrmLegendItemStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  // An item kind without a style of its own leaves FLegendItemStyle unassigned; InternalApply and
  // both favorite methods test that pointer and do nothing.
  if (!FLegend || !Chart() || !TSChartStyle::HasLegendItemStyle(FLegend->Kind, FSectionKind, FLegendItemKind)) return;
  // An automatic item's cell style is the sheet look's: brought up to date before the
  // backup, so that Ok without a change compares like with like.
  ReapplySheetLook();
  FLegendItemStyle = &Chart()->AcquireChartLook(true)->ChartStyle.AcquireLegendItemStyle(FLegend->Kind, FSectionKind,
                                                                                          FLegendItemKind);
  // An automatic item does not store its cell style, but keeps it for a later switch to
  // custom: Cancel gives that back too.
  TSGridCellStyle& cellStyle = FLegendItemStyle->AcquireGridCellStyle();
  BackupObjects({FLegendItemStyle, &cellStyle});
  // The frame is filled first and its enabling decided afterwards, so that the automatic state has
  // the last word on whether it can be edited.
  frameGridCellStyle->Link(&cellStyle);
  ShowAutomatic(FLegendItemStyle->States.Contains(TSObjectState::osAutomatic));
}

void TfrmLegendItemStyle::InternalApply() {
  if (!FLegendItemStyle) return;
  // An automatic item keeps the cell style shown, for a later switch back to custom. The
  // frame writes what it shows only once edited: an empty stored style (no font yet) would
  // come back filled in, a change nobody made.
  if (FCellStyleEdited) frameGridCellStyle->Apply(FLegendItemStyle->AcquireGridCellStyle());
  // The mode is written whether or not the cell style was edited. Going from custom to automatic
  // without an edit just sets osAutomatic; the stored cell style stays ready for the way back.
  FLegendItemStyle->SetState(TSObjectState::osAutomatic, rbAutomatic->isChecked());
}

// The inherited method is still called, but its answer is dropped: this dialog reports that it
// needs applying even when nothing was edited.
bool TfrmLegendItemStyle::NeedsApplication() {
  TfrmChartForm::NeedsApplication();
  return true;
}

// Unlike the legend style dialog, this one applies nothing to the chart control itself; it just
// requests the updates.
void TfrmLegendItemStyle::UpdateChart(TSTeeChart& ATeeChart) {
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                               TSChartUpdateAction::cuaLegendRect});
}

// An automatic item saves its mode alone, and the cell style already in the favorite stays. A
// custom one also saves what the frame shows, edited or not. FLegend needs no test, because
// FLegendItemStyle is assigned only after InternalOpen has checked it.
void TfrmLegendItemStyle::SaveFavorite() {
  TSChartStyle* style = PreferredChartStyle();
  if (!style || !FLegendItemStyle) return;
  TSLegendItemStyle& copy = style->AcquireLegendItemStyle(FLegend->Kind, FSectionKind, FLegendItemKind);
  copy.SetState(TSObjectState::osAutomatic, rbAutomatic->isChecked());
  if (!rbAutomatic->isChecked()) frameGridCellStyle->Apply(copy.AcquireGridCellStyle());
}

void TfrmLegendItemStyle::RestoreFavorite() {
  TSChartStyle* style = PreferredChartStyle();
  if (!style || !FLegendItemStyle) return;
  TSLegendItemStyle& copy = style->AcquireLegendItemStyle(FLegend->Kind, FSectionKind, FLegendItemKind);
  frameGridCellStyle->Link(&copy.AcquireGridCellStyle());
  ShowAutomatic(copy.States.Contains(TSObjectState::osAutomatic));
  // The frame now shows the favorite's cell style, not the chart's. Without the flag InternalApply
  // would take it for unedited and change the mode alone.
  FCellStyleEdited = true;
}

// Registers a factory for each dialog under its class name. The names are plain strings that the
// opening commands must match, so renaming a class means changing them on both sides. Each call of
// a factory makes a new dialog owned by the caller.
void InstallLegendForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmLegendFormat"), [] { return std::make_unique<TfrmLegendFormat>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmLegendStyle"), [] { return std::make_unique<TfrmLegendStyle>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmLegendItemStyle"),
                              [] { return std::make_unique<TfrmLegendItemStyle>(); });
}
