// The series colour frame.
#include "dialogs/seriescolorframe.h"

#include <QGridLayout>
#include <QRadioButton>

#include "charts/chart.h"
#include "charts/legend.h"
#include "formats/chartparts.h"
#include "formats/seriesoption.h"
#include "gui/colorpicker.h"
#include "gui/controlhelpers.h"
#include "query/series.h"

// Lets the user choose how one series is coloured: automatically, in a picked colour, or linked to
// another. Link keeps the series and refreshes the frame, LinkControls loads the widgets from the
// series' option, and UpdateControlsState enables the picker and the check box to suit the chosen
// button. Apply writes the widgets into the series it is given, whichever one is linked. When the
// chart legend decides the colouring of points, its answer replaces the stored flag on screen and
// Apply leaves that flag alone.
TSSeriesColorFrame::TSSeriesColorFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  rbAutomatic = NewNamedButton<QRadioButton>(this, "rbAutomatic", QStringLiteral("&Automatico"));
  rbCustom = NewNamedButton<QRadioButton>(this, "rbCustom", QStringLiteral("&Personalizzato:"));
  rbLinked = NewNamedButton<QRadioButton>(this, "rbLinked", QStringLiteral("&Uguale a valore assoluto"));
  cpCustom = new TSColorPicker(this);
  cpCustom->setObjectName(QStringLiteral("cpCustom"));
  cbColorEachPoint = NewNamedButton<QCheckBox>(this, "cbColorEachPoint", QStringLiteral("&Diverso per ogni item"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(rbAutomatic, 0, 0);
  layout->addWidget(cbColorEachPoint, 0, 1);
  layout->addWidget(rbCustom, 1, 0);
  layout->addWidget(cpCustom, 1, 1, Qt::AlignLeft);
  layout->addWidget(rbLinked, 2, 0, 1, 2);
  for (QRadioButton* button : {rbAutomatic, rbCustom, rbLinked})
    connect(button, &QRadioButton::clicked, this, [this] {
      UpdateControlsState();
      DoChange();
    });
  connect(cbColorEachPoint, &QCheckBox::clicked, this, [this] { DoChange(); });
  cpCustom->OnChange = [this] { DoChange(); };
}

// The cast gives null for a missing chart or one of another class, and the chain then stops before
// the legend is asked. AColorEachPoint is therefore meaningful after a true result alone.
bool TSSeriesColorFrame::LegendForcesColorEachPoint(const TSSeries& ASeries, bool& AColorEachPoint) {
  const auto* chart = dynamic_cast<const TSChart*>(ASeries.Chart());
  return chart && chart->ChartFormat && chart->Legends[Ord(TSLegendKind::lkChart)].ForceColorEachPoint(AColorEachPoint);
}

void TSSeriesColorFrame::Link(TSSeries* ASeries) {
  FSeries = ASeries;
  UpdateControls();
}

void TSSeriesColorFrame::LinkControls() {
  if (!FSeries || !FSeries->SeriesOption) return;
  const TSSeriesOption& option = *FSeries->SeriesOption;
  switch (option.SeriesColorKind) {
    case TSSeriesColorKind::sckAutomatic: rbAutomatic->setChecked(true); break;
    case TSSeriesColorKind::sckCustom: rbCustom->setChecked(true); break;
    case TSSeriesColorKind::sckLinked: rbLinked->setChecked(true); break;
  }
  // The flag is stored per family, so the box shows the entry of the family the series belongs to
  // now.
  bool colorEachPoint = option.SeriesStyle.ColorEachPoint[std::size_t(Ord(option.ChartSeriesFamily()))];
  bool forced = false;
  if (LegendForcesColorEachPoint(*FSeries, forced)) colorEachPoint = forced;
  SetCheckedSilent(cbColorEachPoint, colorEachPoint);
  cpCustom->SetSelectedColor(option.SeriesStyle.CustomColor);
  // Only derived series (averages, trends) can take the colour of their data series.
  rbLinked->setVisible(FSeries->Kind != TSSeriesKind::skData);
}

void TSSeriesColorFrame::UpdateControlsState() {
  bool forced = false;
  const bool legendDecides = FSeries && LegendForcesColorEachPoint(*FSeries, forced);
  EnableControl(cpCustom, rbCustom->isEnabled() && rbCustom->isChecked());
  EnableControl(cbColorEachPoint, rbAutomatic->isEnabled() && rbAutomatic->isChecked() && !legendDecides);
}

void TSSeriesColorFrame::Apply(TSSeries& ASeries) const {
  if (!ASeries.SeriesOption) return;
  TSSeriesOption& option = *ASeries.SeriesOption;
  TSSeriesStyle& style = option.SeriesStyle;
  bool forced = false;
  const bool legendDecides = LegendForcesColorEachPoint(ASeries, forced);
  bool& colorEachPoint = style.ColorEachPoint[std::size_t(Ord(option.ChartSeriesFamily()))];
  if (rbAutomatic->isChecked()) {
    option.SeriesColorKind = TSSeriesColorKind::sckAutomatic;
    // While the legend decides, the box shows the legend's value; storing it would overwrite the
    // series' own flag.
    if (!legendDecides) colorEachPoint = cbColorEachPoint->isChecked();
  } else if (rbCustom->isChecked()) {
    style.CustomColor = cpCustom->SelectedColor();
    option.SeriesColorKind = TSSeriesColorKind::sckCustom;
    // A custom colour holds for the whole series, so the flag for one colour per point goes off
    // with it.
    if (!legendDecides) colorEachPoint = false;
  } else if (rbLinked->isChecked()) {
    // The custom colour and the flag stay stored, so a later return to them finds the old values.
    option.SeriesColorKind = TSSeriesColorKind::sckLinked;
  }
}
