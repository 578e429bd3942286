// Title format, title style and wall style frames and dialogs.
#include "dialogs/titlewallforms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "charts/chart.h"
#include "charts/chartapply.h"
#include "charts/teechart.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "foundation/kindcaptions.h"
#include "gui/spinedit.h"

// ---- title format

TSChartTitleFormatFrame::TSChartTitleFormatFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cmbHorizontalAlignment = new QComboBox(this);
  cmbHorizontalAlignment->setObjectName(QStringLiteral("cmbHorizontalAlignment"));
  // Each item carries its enum ordinal as data, and LinkControls and Apply go by that data, so the
  // order of the rows carries no meaning.
  for (TSHorizontalAlignment alignment : EnumValues<TSHorizontalAlignment>())
    cmbHorizontalAlignment->addItem(HorizontalAlignmentCaptions()[Ord(alignment)], Ord(alignment));
  auto* label = new QLabel(QStringLiteral("&Allineamento:"), this);
  label->setBuddy(cmbHorizontalAlignment);
  cbFullWidth = new QCheckBox(QStringLiteral("A tutta larg&hezza"), this);
  cbFullWidth->setObjectName(QStringLiteral("cbFullWidth"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(label, 0, 0);
  layout->addWidget(cmbHorizontalAlignment, 0, 1);
  layout->addWidget(cbFullWidth, 1, 0, 1, 2);
  // QComboBox::activated and QCheckBox::clicked come from user actions only, so filling the
  // controls in code does not count as a change.
  connect(cmbHorizontalAlignment, &QComboBox::activated, this, [this] { DoChange(); });
  connect(cbFullWidth, &QCheckBox::clicked, this, [this] { DoChange(); });
}

// The frame keeps the pointer without owning the object, which must outlive the link. Edits do not
// go through this pointer: they reach an object only when Apply is called on it.
void TSChartTitleFormatFrame::Link(TSChartTitleFormat* AChartTitleFormat) {
  fChartTitleFormat = AChartTitleFormat;
  UpdateControls();
}

void TSChartTitleFormatFrame::LinkControls() {
  if (!fChartTitleFormat) return;
  LinkOptionCheckBoxes(this, QStringLiteral("ctfo"), fChartTitleFormat->Options);
  // An alignment that has no item gives findData -1, which leaves the box without a selection;
  // Apply then finds no valid data and keeps the alignment as it was.
  cmbHorizontalAlignment->setCurrentIndex(cmbHorizontalAlignment->findData(Ord(fChartTitleFormat->HorizontalAlignment)));
}

// Writes the controls into the object passed in, which need not be the linked one. The dialog
// relies on this to write the same controls either to the chart or to the favourite.
void TSChartTitleFormatFrame::Apply(TSChartTitleFormat& AChartTitleFormat) const {
  // The helper takes a non-const frame, hence the cast in this const method.
  ApplyOptionCheckBoxes(const_cast<TSChartTitleFormatFrame*>(this), AChartTitleFormat.Options);
  const QVariant alignment = cmbHorizontalAlignment->currentData();
  if (alignment.isValid()) AChartTitleFormat.HorizontalAlignment = static_cast<TSHorizontalAlignment>(alignment.toInt());
}

// ---- title style

TSChartTitleStyleFrame::TSChartTitleStyleFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  frameFont = new TSChartFontFrame(this);
  frameFont->setObjectName(QStringLiteral("frameFont"));
  gbFont = NewFrameGroup(this, "gbFont", QStringLiteral(" Carattere "), frameFont);
  frameShape = new TSChartShapeFrame(this);
  frameShape->setObjectName(QStringLiteral("frameShape"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbFont);
  layout->addWidget(frameShape);
  LinkChildFrame(frameFont);
  LinkChildFrame(frameShape);
}

// Splits the title between the two child frames, which edit its Font and Shape in place of this
// frame. They are linked before UpdateControls, so that the refresh finds them on the new title.
void TSChartTitleStyleFrame::Link(TSChartTitle* AChartTitle) {
  FChartTitle = AChartTitle;
  if (AChartTitle) {
    frameFont->Link(&AChartTitle->Font);
    frameShape->Link(&AChartTitle->Shape);
  }
  UpdateControls();
}

void TSChartTitleStyleFrame::LinkControls() {
  // The picker's colour is the fill behind the pattern.
  frameShape->frameBackground->frameBrush->Inverted = true;
}

// Collects the title from the child frames; this frame has no values of its own to add.
void TSChartTitleStyleFrame::Apply(TSChartTitle& AChartTitle) const {
  frameFont->Apply(AChartTitle.Font);
  frameShape->Apply(AChartTitle.Shape);
}

// ---- wall style

TSWallStyleFrame::TSWallStyleFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  frameBackground = new TSChartBackgroundFrame(this);
  frameBackground->setObjectName(QStringLiteral("frameBackground"));
  gbBackground = NewFrameGroup(this, "gbBackground", QStringLiteral(" Sfondo "), frameBackground);
  frameBorder = new TSChartPenFrame(this);
  frameBorder->setObjectName(QStringLiteral("frameBorder"));
  gbBorder = NewFrameGroup(this, "gbBorder", QStringLiteral(" Bordo "), frameBorder);
  // NewFrameGroup takes a single widget, so the label and the spin box share this plain container.
  auto* effects = new QWidget(this);
  // Transparency is edited as a whole number from 0 to 100.
  txtTransparency = NewChartSpinEdit(effects, "txtTransparency", 0, 100);
  auto* label = new QLabel(QStringLiteral("Tra&sparenza:"), effects);
  label->setBuddy(txtTransparency);
  auto* effectsLayout = new QHBoxLayout(effects);
  effectsLayout->addWidget(label);
  effectsLayout->addWidget(txtTransparency);
  gbEffects = NewFrameGroup(this, "gbEffects", QStringLiteral(" Effetti "), effects);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbBackground);
  layout->addWidget(gbBorder);
  layout->addWidget(gbEffects);
  LinkChildFrame(frameBackground);
  LinkChildFrame(frameBorder);
  connect(txtTransparency, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

// Background and Border go to the child frames, while Transparency stays with this frame and is
// shown by LinkControls.
void TSWallStyleFrame::Link(TSWallStyle* AWallStyle) {
  fWallStyle = AWallStyle;
  if (AWallStyle) {
    frameBackground->Link(&AWallStyle->Background);
    frameBorder->Link(&AWallStyle->Border);
  }
  UpdateControls();
}

void TSWallStyleFrame::LinkControls() {
  frameBackground->frameBrush->Inverted = true;
  // Without a linked style the spin box keeps its value, as there is nothing to read from.
  if (fWallStyle) txtTransparency->InitValue(fWallStyle->Transparency);
}

// Puts the style together from three sources, the two child frames and the spin box. A new field
// of the wall style needs a line both here and in the linking methods.
void TSWallStyleFrame::Apply(TSWallStyle& AWallStyle) const {
  frameBackground->Apply(AWallStyle.Background);
  frameBorder->Apply(AWallStyle.Border);
  AWallStyle.Transparency = txtTransparency->AsInteger();
}

// ---- title dialogs

TfrmChartTitleFormat::TfrmChartTitleFormat(QWidget* AParent) : TfrmChartTitleForm(AParent) {
  setWindowTitle(QStringLiteral("Formato titolo"));
  setProperty("helpContext", 3800);
  // The frame is created inside the client area first, since both the layout and the live preview
  // calls below need it.
  frameChartTitleFormat = new TSChartTitleFormatFrame(ClientArea());
  frameChartTitleFormat->setObjectName(QStringLiteral("frameChartTitleFormat"));
  FillClientArea(*this, frameChartTitleFormat);
  LinkLivePreview(frameChartTitleFormat);
  // Of the three dialogs here, only this constructor chooses its own follow-up to saving a
  // favourite.
  FAfterSave = TSFavoriteFollowUp::ffuApply;
}

// Points the form and its frame at the format of the title kind being edited. Without a chart it
// returns early, and on a new form the null pointer then makes InternalApply do nothing.
void TfrmChartTitleFormat::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!Chart()) return;
  FChartTitleFormat = &Chart()->AcquireChartFormat(true)->ChartTitleFormats[Ord(FChartTitleKind)];
  // The backup comes before the frame is linked, so it holds the state from before any edit.
  BackupObject(FChartTitleFormat);
  frameChartTitleFormat->Link(FChartTitleFormat);
}

void TfrmChartTitleFormat::InternalApply() {
  if (FChartTitleFormat) frameChartTitleFormat->Apply(*FChartTitleFormat);
}

// Carries the chart's stored format over to the control. The chart and legend rectangles and the
// legend items are queued for update too, as this change is not confined to the title.
void TfrmChartTitleFormat::UpdateChart(TSTeeChart& ATeeChart) {
  if (TSChart* chart = Chart()) chart->ApplyChartTitleFormat(ATeeChart, FChartTitleKind);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                               TSChartUpdateAction::cuaLegendRect});
}

// Writes the controls straight into the preferred format, leaving the open chart's own format
// alone. Without a preferred format nothing is saved.
void TfrmChartTitleFormat::SaveFavorite() {
  if (TSChartFormat* format = PreferredChartFormat())
    frameChartTitleFormat->Apply(format->ChartTitleFormats[Ord(FChartTitleKind)]);
}

// Loads the favourite by linking the frame to it. FChartTitleFormat still points at the chart's
// format, so a later InternalApply copies the loaded values to the chart and not back to the
// favourite.
void TfrmChartTitleFormat::RestoreFavorite() {
  if (TSChartFormat* format = PreferredChartFormat())
    frameChartTitleFormat->Link(&format->ChartTitleFormats[Ord(FChartTitleKind)]);
}

TfrmChartTitleStyle::TfrmChartTitleStyle(QWidget* AParent) : TfrmChartTitleForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto titolo"));
  setProperty("helpContext", 3700);
  frameChartTitleStyle = new TSChartTitleStyleFrame(ClientArea());
  frameChartTitleStyle->setObjectName(QStringLiteral("frameChartTitleStyle"));
  FillClientArea(*this, frameChartTitleStyle);
  LinkLivePreview(frameChartTitleStyle);
}

void TfrmChartTitleStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!Chart()) return;
  // A reference, not a copy: the edits must land in the chart's own look.
  TSChartTitleStyle& style = Chart()->AcquireChartLook(true)->ChartStyle.ChartTitleStyles[Ord(FChartTitleKind)];
  // The backup covers the whole style entry, although the frame edits only the ChartTitle inside
  // it.
  BackupObject(&style);
  FChartTitle = &style.ChartTitle;
  frameChartTitleStyle->Link(FChartTitle);
}

void TfrmChartTitleStyle::InternalApply() {
  if (FChartTitle) frameChartTitleStyle->Apply(*FChartTitle);
}

// Queues only the chart rectangle, whereas the format dialog queues the legend as well.
void TfrmChartTitleStyle::UpdateChart(TSTeeChart& ATeeChart) {
  if (TSChart* chart = Chart()) chart->ApplyChartTitleStyle(ATeeChart, FChartTitleKind);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect});
}

void TfrmChartTitleStyle::SaveFavorite() {
  if (TSChartStyle* style = PreferredChartStyle())
    frameChartTitleStyle->Apply(style->ChartTitleStyles[Ord(FChartTitleKind)].ChartTitle);
}

// As in the format dialog, only the frame moves to the favourite; FChartTitle stays on the chart's
// title, the target of InternalApply.
void TfrmChartTitleStyle::RestoreFavorite() {
  if (TSChartStyle* style = PreferredChartStyle())
    frameChartTitleStyle->Link(&style->ChartTitleStyles[Ord(FChartTitleKind)].ChartTitle);
}

// ---- wall dialog

TfrmWallStyle::TfrmWallStyle(QWidget* AParent) : TfrmChartForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto parete"));
  setProperty("helpContext", 3200);
  frameWallStyle = new TSWallStyleFrame(ClientArea());
  frameWallStyle->setObjectName(QStringLiteral("frameWallStyle"));
  FillClientArea(*this, frameWallStyle);
  LinkLivePreview(frameWallStyle);
}

// The wall is stored before the base Open is entered, because InternalOpen needs it to find the
// wall kind.
int TfrmWallStyle::Open(TSResponseSheetFrame* AResponseSheetFrame, TSDrawWall* AWall) {
  FWall = AWall;
  return TfrmResponseSheetFrameForm::Open(AResponseSheetFrame);
}

// Turns the picked control wall into its kind, and the kind into the chart's stored style. It
// needs the chart, its control and the wall; if one is missing, no style is linked and a new form
// has nothing to apply.
void TfrmWallStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!Chart() || !TeeChart() || !FWall) return;
  FWallKind = TeeChart()->GetWallKindByChartWall(FWall);
  FWallStyle = &Chart()->AcquireChartLook(true)->ChartStyle.WallStyles[Ord(FWallKind)];
  BackupObject(FWallStyle);
  frameWallStyle->Link(FWallStyle);
}

void TfrmWallStyle::InternalApply() {
  if (FWallStyle) frameWallStyle->Apply(*FWallStyle);
}

// Applies the style to the one picked wall, with the control's resolution. The leading :: selects
// the free function, which a member named Apply would otherwise hide.
void TfrmWallStyle::UpdateChart(TSTeeChart& ATeeChart) {
  if (FWallStyle && FWall) ::Apply(*FWallStyle, *FWall, ATeeChart.Resolution());
}

// The favourite is kept per wall kind, so saving from one kind of wall leaves the preferred styles
// of the others as they were.
void TfrmWallStyle::SaveFavorite() {
  if (TSChartStyle* style = PreferredChartStyle()) frameWallStyle->Apply(style->WallStyles[Ord(FWallKind)]);
}

void TfrmWallStyle::RestoreFavorite() {
  if (TSChartStyle* style = PreferredChartStyle()) frameWallStyle->Link(&style->WallStyles[Ord(FWallKind)]);
}

// Ties each dialog name to a maker that builds a new form per call and hands its ownership to the
// caller. The names are the lookup keys, so a renamed class needs its string kept in step with the
// code that asks for it.
void InstallTitleWallForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmChartTitleFormat"),
                              [] { return std::make_unique<TfrmChartTitleFormat>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmChartTitleStyle"),
                              [] { return std::make_unique<TfrmChartTitleStyle>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmWallStyle"), [] { return std::make_unique<TfrmWallStyle>(); });
}
