// Series mark format frame and dialog.
#include "dialogs/seriesmarkforms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "charts/chart.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "formats/chartparts.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "query/series.h"

namespace {
struct TSSeriesMarkKindEntry {
  TSSeriesMarkKind Kind;
  const char* Caption;
};
constexpr TSSeriesMarkKindEntry SeriesMarkKindCaptions[] = {
    {TSSeriesMarkKind::smkAbs, "Valore"},
    {TSSeriesMarkKind::smkPerc, "Percentuale"},
    {TSSeriesMarkKind::smkItem, "Item"},
    {TSSeriesMarkKind::smkItemAbs, "Item e valore"},
    {TSSeriesMarkKind::smkItemPerc, "Item e percentuale"},
    {TSSeriesMarkKind::smkSeriesName, "Nome serie"}};
}  // namespace

TSSeriesMarkFormatFrame::TSSeriesMarkFormatFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cmbSeriesMarkKind = new QComboBox(this);
  cmbSeriesMarkKind->setObjectName(QStringLiteral("cmbSeriesMarkKind"));
  for (const TSSeriesMarkKindEntry& entry : SeriesMarkKindCaptions)
    cmbSeriesMarkKind->addItem(QString::fromUtf8(entry.Caption), Ord(entry.Kind));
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
  fSeriesMarkFormat = ASeriesMarkFormat;
  UpdateControls();
}

void TSSeriesMarkFormatFrame::LinkControls() {
  if (!fSeriesMarkFormat) return;
  cmbSeriesMarkKind->setCurrentIndex(cmbSeriesMarkKind->findData(Ord(fSeriesMarkFormat->SeriesMarkKind)));
  LinkOptionCheckBoxes(this, QStringLiteral("smfo"), fSeriesMarkFormat->Options);
}

void TSSeriesMarkFormatFrame::Apply(TSSeriesMarkFormat& ASeriesMarkFormat) const {
  if (const QVariant kind = cmbSeriesMarkKind->currentData(); kind.isValid())
    ASeriesMarkFormat.SeriesMarkKind = static_cast<TSSeriesMarkKind>(kind.toInt());
  ApplyOptionCheckBoxes(const_cast<TSSeriesMarkFormatFrame*>(this), ASeriesMarkFormat.Options);
}

TfrmSeriesMarkFormat::TfrmSeriesMarkFormat(QWidget* AParent) : TfrmSeriesForm(AParent) {
  setWindowTitle(QStringLiteral("Formato etichetta serie"));
  setProperty("helpContext", 2500);
  frameSeriesMarkFormat = new TSSeriesMarkFormatFrame(ClientArea());
  frameSeriesMarkFormat->setObjectName(QStringLiteral("frameSeriesMarkFormat"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frameSeriesMarkFormat);
  LinkLivePreview(frameSeriesMarkFormat);
  FAfterSave = TSFavoriteFollowUp::ffuApply;
}

void TfrmSeriesMarkFormat::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!FSeries || !FSeries->SeriesOption || !Chart()) return;
  TSSeriesOption& option = *FSeries->SeriesOption;
  FFamily = option.ChartSeriesFamily();
  FSeriesMarkFormat = &option.SeriesMarkFormat;
  FFamilySeriesMarkFormat = &Chart()->AcquireChartFormat(true)->SeriesMarkFormats[std::size_t(Ord(FFamily))];
  BackupObjects({FSeriesMarkFormat, FFamilySeriesMarkFormat});
  frameSeriesMarkFormat->Link(FSeriesMarkFormat);
}

void TfrmSeriesMarkFormat::InternalApply() {
  if (!FSeriesMarkFormat) return;
  frameSeriesMarkFormat->Apply(*FSeriesMarkFormat);
  // Series shown later (after a drill-down) start from this series' marks.
  FFamilySeriesMarkFormat->Assign(FSeriesMarkFormat);
}

void TfrmSeriesMarkFormat::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FSeries) return;
  ApplySeriesFormat(*FSeries, ATeeChart);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaData,
                               TSChartUpdateAction::cuaLegendItems, TSChartUpdateAction::cuaLegendRect});
}

void TfrmSeriesMarkFormat::SaveFavorite() {
  if (TSChartFormat* format = PreferredChartFormat(); format && FSeriesMarkFormat)
    frameSeriesMarkFormat->Apply(format->SeriesMarkFormats[std::size_t(Ord(FFamily))]);
}

void TfrmSeriesMarkFormat::RestoreFavorite() {
  if (TSChartFormat* format = PreferredChartFormat(); format && FSeriesMarkFormat)
    frameSeriesMarkFormat->Link(&format->SeriesMarkFormats[std::size_t(Ord(FFamily))]);
}

void InstallSeriesMarkForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmSeriesMarkFormat"),
                              [] { return std::make_unique<TfrmSeriesMarkFormat>(); });
}
