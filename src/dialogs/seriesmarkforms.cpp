// Series mark format frame and dialog.
#include "dialogs/seriesmarkforms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/chart.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartstyle.h"
#include "formats/look.h"
#include "gui/colorpicker.h"
#include "gui/controlhelpers.h"
#include "formats/chartcaptions.h"
#include "formats/chartparts.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "query/series.h"

// Edits the marks of a series in two dialogs, one for what a mark shows and one for how it looks.
// InternalOpen takes the matching object from the series' option and its counterpart for the
// family from the chart, backs up both and links the frame to the first. InternalApply writes the
// frame into the series and hands the result to the family, and UpdateChart carries the series
// over to the chart. The favourites run through the same frame, at the entry of the family that
// InternalOpen stored.
TSSeriesMarkFormatFrame::TSSeriesMarkFormatFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cmbSeriesMarkKind = new QComboBox(this);
  cmbSeriesMarkKind->setObjectName(QStringLiteral("cmbSeriesMarkKind"));
  // Each item carries the ordinal of its kind as data, and loading and applying go by that data,
  // not by the position in the list.
  for (TSSeriesMarkKind kind : EnumValues<TSSeriesMarkKind>())
    cmbSeriesMarkKind->addItem(SeriesMarkKindCaptions()[Ord(kind)], Ord(kind));
  cbMultiLine = NewNamedButton<QCheckBox>(this, "cbMultiLine", QStringLiteral("Testo &multilinea"));
  cbShowSymbol = NewNamedButton<QCheckBox>(this, "cbShowSymbol", QStringLiteral("&Simboli legenda"));
  cbShowCallout = NewNamedButton<QCheckBox>(this, "cbShowCallout", QStringLiteral("Tratto di &riferimento"));
  auto* label = new QLabel(QStringLiteral("&Testo:"), this);
  label->setBuddy(cmbSeriesMarkKind);
  auto* layout = new QGridLayout(this);
  layout->addWidget(label, 0, 0);
  layout->addWidget(cmbSeriesMarkKind, 0, 1);
  layout->addWidget(cbMultiLine, 1, 0, 1, 2);
  layout->addWidget(cbShowSymbol, 2, 0, 1, 2);
  layout->addWidget(cbShowCallout, 3, 0, 1, 2);
  connect(cmbSeriesMarkKind, &QComboBox::activated, this, [this] { DoChange(); });
  for (QCheckBox* box : {cbMultiLine, cbShowSymbol, cbShowCallout})
    connect(box, &QCheckBox::clicked, this, [this] { DoChange(); });
}

void TSSeriesMarkFormatFrame::Link(TSSeriesMarkFormat* ASeriesMarkFormat) {
  // This object is a source for loading the widgets, not the target of Apply. RestoreFavorite also
  // links the user's preferred format here, so it need not belong to the series.
  fSeriesMarkFormat = ASeriesMarkFormat;
  UpdateControls();
}

void TSSeriesMarkFormatFrame::LinkControls() {
  if (!fSeriesMarkFormat) return;
  cmbSeriesMarkKind->setCurrentIndex(cmbSeriesMarkKind->findData(Ord(fSeriesMarkFormat->SeriesMarkKind)));
  LinkOptionCheckBoxes(this, QStringLiteral("smfo"), fSeriesMarkFormat->Options);
}

void TSSeriesMarkFormatFrame::Apply(TSSeriesMarkFormat& ASeriesMarkFormat) const {
  // With nothing selected in the combo the data is invalid, and the stored kind is left as it is.
  if (const QVariant kind = cmbSeriesMarkKind->currentData(); kind.isValid())
    ASeriesMarkFormat.SeriesMarkKind = static_cast<TSSeriesMarkKind>(kind.toInt());
  // The helper takes a non-const frame although Apply is const, hence the cast.
  ApplyOptionCheckBoxes(const_cast<TSSeriesMarkFormatFrame*>(this), ASeriesMarkFormat.Options);
}

TfrmSeriesMarkFormat::TfrmSeriesMarkFormat(QWidget* AParent) : TfrmSeriesForm(AParent) {
  setWindowTitle(QStringLiteral("Formato etichetta serie"));
  setProperty("helpContext", 2500);
  frameSeriesMarkFormat = new TSSeriesMarkFormatFrame(ClientArea());
  frameSeriesMarkFormat->setObjectName(QStringLiteral("frameSeriesMarkFormat"));
  FillClientArea(*this, frameSeriesMarkFormat);
  LinkLivePreview(frameSeriesMarkFormat);
  FAfterSave = TSFavoriteFollowUp::ffuApply;
}

void TfrmSeriesMarkFormat::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!FSeries || !FSeries->SeriesOption || !Chart()) return;
  TSSeriesOption& option = *FSeries->SeriesOption;
  // Kept for SaveFavorite and RestoreFavorite, which use it to find the preferred entry of the
  // same family.
  FFamily = option.ChartSeriesFamily();
  // Later methods test this pointer before they work, so a dialog opened without a usable series
  // does not write through it.
  FSeriesMarkFormat = &option.SeriesMarkFormat;
  FFamilySeriesMarkFormat = &Chart()->AcquireChartFormat(true)->SeriesMarkFormats[std::size_t(Ord(FFamily))];
  // Both objects are written by InternalApply, so both are copied before the frame is linked.
  BackupObjects({FSeriesMarkFormat, FFamilySeriesMarkFormat});
  frameSeriesMarkFormat->Link(FSeriesMarkFormat);
}

void TfrmSeriesMarkFormat::InternalApply() {
  // One test covers both pointers, because InternalOpen sets them together.
  if (!FSeriesMarkFormat) return;
  frameSeriesMarkFormat->Apply(*FSeriesMarkFormat);
  // Series shown later (after a drill-down) start from this series' marks.
  FFamilySeriesMarkFormat->Assign(FSeriesMarkFormat);
}

void TfrmSeriesMarkFormat::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FSeries) return;
  // The format is carried over before the updates are requested. The legend is among them, unlike
  // in the style dialog below.
  ApplySeriesFormat(*FSeries, ATeeChart);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaData,
                               TSChartUpdateAction::cuaLegendItems, TSChartUpdateAction::cuaLegendRect});
}

void TfrmSeriesMarkFormat::SaveFavorite() {
  // Saves what the widgets show now, whether or not it has been applied to the series.
  if (TSChartFormat* format = PreferredChartFormat(); format && FSeriesMarkFormat)
    frameSeriesMarkFormat->Apply(format->SeriesMarkFormats[std::size_t(Ord(FFamily))]);
}

void TfrmSeriesMarkFormat::RestoreFavorite() {
  // Relinking loads the preferred values into the widgets. FSeriesMarkFormat still points at the
  // series' own marks, so the next InternalApply stores the loaded values there.
  if (TSChartFormat* format = PreferredChartFormat(); format && FSeriesMarkFormat)
    frameSeriesMarkFormat->Link(&format->SeriesMarkFormats[std::size_t(Ord(FFamily))]);
}

// ---- series mark style

TSSeriesMarkStyleFrame::TSSeriesMarkStyleFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  pcSeriesMarkStyle = new QTabWidget(this);
  pcSeriesMarkStyle->setObjectName(QStringLiteral("pcSeriesMarkStyle"));
  auto* markPage = new QWidget(pcSeriesMarkStyle);
  gbColor = new QGroupBox(QStringLiteral(" Colore "), markPage);
  gbColor->setObjectName(QStringLiteral("gbColor"));
  // The two buttons share gbColor as parent, which makes them exclude each other and nothing else
  // in the frame.
  rbAutomaticColor = NewNamedButton<QRadioButton>(gbColor, "rbAutomaticColor", QStringLiteral("&Automatico"));
  rbCustomColor = NewNamedButton<QRadioButton>(gbColor, "rbCustomColor", QStringLiteral("&Personalizzato:"));
  cpCustomColor = new TSColorPicker(gbColor);
  cpCustomColor->setObjectName(QStringLiteral("cpCustomColor"));
  auto* color = new QGridLayout(gbColor);
  color->addWidget(rbAutomaticColor, 0, 0);
  color->addWidget(rbCustomColor, 1, 0);
  color->addWidget(cpCustomColor, 1, 1, Qt::AlignLeft);
  frameShape = new TSChartShapeFrame(markPage);
  frameShape->setObjectName(QStringLiteral("frameShape"));
  // The mark's colour is chosen above.
  frameShape->frameBackground->cpColor->hide();
  auto* markLayout = new QVBoxLayout(markPage);
  markLayout->addWidget(gbColor);
  markLayout->addWidget(frameShape);
  pcSeriesMarkStyle->addTab(markPage, QStringLiteral("Etichetta"));

  auto* textPage = new QWidget(pcSeriesMarkStyle);
  frameChartFont = new TSChartFontFrame(textPage);
  frameChartFont->setObjectName(QStringLiteral("frameChartFont"));
  gbFont = NewFrameGroup(textPage, "gbFont", QStringLiteral(" Carattere "), frameChartFont);
  frameCallout = new TSChartCalloutFrame(textPage);
  frameCallout->setObjectName(QStringLiteral("frameCallout"));
  // Here the callout line may be switched off.
  frameCallout->framePen->cbVisible->setVisible(true);
  gbCallout = NewFrameGroup(textPage, "gbCallout", QStringLiteral(" Tratto di riferimento "), frameCallout);
  auto* textLayout = new QVBoxLayout(textPage);
  textLayout->addWidget(gbFont);
  textLayout->addWidget(gbCallout);
  pcSeriesMarkStyle->addTab(textPage, QStringLiteral("Testo"));
  // The tabs stay usable whatever the enable pass decides.
  SetControlTag(pcSeriesMarkStyle, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pcSeriesMarkStyle);
  // The three frames have different classes, so the list names their common base to let one loop
  // link them.
  for (TSPrefsFrame* frame : std::initializer_list<TSPrefsFrame*>{frameShape, frameChartFont, frameCallout})
    LinkChildFrame(frame);
  for (QRadioButton* button : {rbAutomaticColor, rbCustomColor})
    connect(button, &QRadioButton::clicked, this, [this] {
      // The picker follows the chosen button before the change is announced.
      UpdateControlsState();
      DoChange();
    });
  // The background frames take the new colour first, so they already match the picker when the
  // change is announced.
  cpCustomColor->OnChange = [this] {
    ShowCustomColor();
    DoChange();
  };
}

void TSSeriesMarkStyleFrame::Link(TSSeriesMarkStyle* ASeriesMarkStyle) {
  fSeriesMarkStyle = ASeriesMarkStyle;
  if (ASeriesMarkStyle) {
    // The child frames are linked to parts inside the style, not to objects of their own, so the
    // style has to stay alive while they are linked.
    frameShape->Link(&ASeriesMarkStyle->Shape);
    frameChartFont->Link(&ASeriesMarkStyle->ChartFont);
    frameCallout->Link(&ASeriesMarkStyle->Callout);
  }
  UpdateControls();
}

void TSSeriesMarkStyleFrame::LinkControls() {
  if (!fSeriesMarkStyle) return;
  // Automatic colouring is a flag beside the stored custom colour, not a special colour value.
  const bool automatic = fSeriesMarkStyle->Options.Contains(TSSeriesMarkStyleOption::smsoAutomaticColor);
  (automatic ? rbAutomaticColor : rbCustomColor)->setChecked(true);
  // Loaded for automatic marks too, so a switch to the custom button starts from the last stored
  // colour.
  cpCustomColor->SetSelectedColor(fSeriesMarkStyle->CustomColor);
  frameShape->frameBackground->frameBrush->Inverted = true;
  // Reads the picker, so it has to follow the line that sets it.
  ShowCustomColor();
}

void TSSeriesMarkStyleFrame::ShowCustomColor() {
  // The shape frame's own colour picker is hidden, so the colour chosen above is passed down here:
  // it becomes the background of the brush and the end of the gradient.
  TSChartBackgroundFrame& background = *frameShape->frameBackground;
  background.frameBrush->SetBackgroundColor(cpCustomColor->SelectedColor());
  background.frameGradient->SetEndColor(cpCustomColor->SelectedColor());
}

void TSSeriesMarkStyleFrame::UpdateControlsState() {
  // The button has to be enabled as well as checked, so the picker also goes off when the button
  // itself is disabled.
  EnableControl(cpCustomColor, rbCustomColor->isEnabled() && rbCustomColor->isChecked());
}

void TSSeriesMarkStyleFrame::Apply(TSSeriesMarkStyle& ASeriesMarkStyle) const {
  // The options are rebuilt from the buttons alone: the set ends up empty or with the automatic
  // flag. In the automatic case the stored custom colour is not touched and can be chosen again
  // later.
  ASeriesMarkStyle.Options.Clear();
  if (rbAutomaticColor->isChecked())
    ASeriesMarkStyle.Options.Include(TSSeriesMarkStyleOption::smsoAutomaticColor);
  else
    ASeriesMarkStyle.CustomColor = cpCustomColor->SelectedColor();
  // Each child frame writes its own part of the style, so the parts do not overlap with the colour
  // stored above.
  frameChartFont->Apply(ASeriesMarkStyle.ChartFont);
  frameCallout->Apply(ASeriesMarkStyle.Callout);
  frameShape->Apply(ASeriesMarkStyle.Shape);
}

TfrmSeriesMarkStyle::TfrmSeriesMarkStyle(QWidget* AParent) : TfrmSeriesForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto etichetta serie"));
  setProperty("helpContext", 2600);
  frameSeriesMarkStyle = new TSSeriesMarkStyleFrame(ClientArea());
  frameSeriesMarkStyle->setObjectName(QStringLiteral("frameSeriesMarkStyle"));
  FillClientArea(*this, frameSeriesMarkStyle);
  LinkLivePreview(frameSeriesMarkStyle);
}

void TfrmSeriesMarkStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!FSeries || !FSeries->SeriesOption || !Chart()) return;
  TSSeriesOption& option = *FSeries->SeriesOption;
  FFamily = option.ChartSeriesFamily();
  FSeriesMarkStyle = &option.SeriesMarkStyle;
  // The family's default look lives in the chart's style, while the format dialog takes its
  // default from the chart's format.
  FFamilySeriesMarkStyle = &Chart()->AcquireChartLook(true)->ChartStyle.SeriesMarkStyles[std::size_t(Ord(FFamily))];
  // Besides undoing a cancel, the copy lets InternalApply see whether the marks really changed.
  BackupObjects({FSeriesMarkStyle, FFamilySeriesMarkStyle});
  frameSeriesMarkStyle->Link(FSeriesMarkStyle);
  // The dialog may be opened again with the tab of the last use still showing, so it returns to
  // the first page.
  frameSeriesMarkStyle->pcSeriesMarkStyle->setCurrentIndex(0);
}

void TfrmSeriesMarkStyle::InternalApply() {
  if (!FSeriesMarkStyle) return;
  // The frame is applied before the comparison below, which would otherwise look at the old marks.
  frameSeriesMarkStyle->Apply(*FSeriesMarkStyle);
  // Only marks set here become the family's default.
  if (!IsBackupEqual(FSeriesMarkStyle)) FFamilySeriesMarkStyle->Assign(FSeriesMarkStyle);
}

void TfrmSeriesMarkStyle::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FSeries) return;
  ApplySeriesStyle(*FSeries, ATeeChart);
  // The chart can be without a layout, hence the test. The pies' common radius is reset after the
  // style has been applied, as marks of another size can leave them different room.
  if (ATeeChart.ChartLayout) ATeeChart.ChartLayout->InitUniformPiesRadius();
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaData});
}

void TfrmSeriesMarkStyle::SaveFavorite() {
  // The frame writes straight into the preferred style, and the series is not changed by saving.
  if (TSChartStyle* style = PreferredChartStyle(); style && FSeriesMarkStyle)
    frameSeriesMarkStyle->Apply(style->SeriesMarkStyles[std::size_t(Ord(FFamily))]);
}

void TfrmSeriesMarkStyle::RestoreFavorite() {
  // As in the format dialog, this changes the widgets' source but not FSeriesMarkStyle, so the
  // series receives the values when the dialog applies.
  if (TSChartStyle* style = PreferredChartStyle(); style && FSeriesMarkStyle)
    frameSeriesMarkStyle->Link(&style->SeriesMarkStyles[std::size_t(Ord(FFamily))]);
}

void InstallSeriesMarkForms() {
  // Each maker returns a new dialog owned by its caller, and the string is the name to ask for it
  // by.
  RegisterResponseSheetDialog(QStringLiteral("TfrmSeriesMarkStyle"),
                              [] { return std::make_unique<TfrmSeriesMarkStyle>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmSeriesMarkFormat"),
                              [] { return std::make_unique<TfrmSeriesMarkFormat>(); });
}
