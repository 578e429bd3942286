// The demo's executed sheets shown as charts by the steps a sheet view runs, on a control
// without a window: the fixture of the tests that check charts of the demo's data.
#pragma once

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "chartsamples.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/userprefs.h"
#include "query/band.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "foundation/dialect.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "support/demoexportsheet.h"

namespace ulmaro::test {

// Amounts and quantities of 2011 in hundredths.
struct TSDemoSums {
  qint64 Amount = 0;
  qint64 Quantity = 0;
};

class TSChartDemoTest : public TSDemoExportTest {
 protected:
  // The user's preferences with the built-in styles, as the program starts with them: the
  // sheets' and charts' looks come from there.
  void SetUp() override {
    Prefs.CreateObjects();
    InstallUserPrefs(&Prefs);
    TSDemoExportTest::SetUp();
    InstallChartServices();
    samples::LoadChartFont();
  }
  void TearDown() override {
    TSDemoExportTest::TearDown();
    UninstallChartServices();
    InstallUserPrefs(nullptr);
  }

  // What a sheet view does when it first shows the sheet as a chart of AKind.
  // AConfigure sets the chart's format up before its first build.
  TSChart& ShowAsChart(TSResponseSheet& ASheet, TSChartKind AKind, const std::function<void(TSChart&)>& AConfigure = {}) {
    // The view's sheet: its look, displays linked, levels on their first rows.
    ASheet.AcquireSheetLook(true);
    ASheet.LinkDisplays();
    ASheet.RefreshLevels(true);
    // 1. The chart with its format, layout and look, and a buffer per layer.
    const bool made = !ASheet.Chart;
    auto& chart = *static_cast<TSChart*>(ASheet.AcquireChart());
    if (made) {
      chart.AcquireChartFormat(true);
      chart.AcquireChartLayout(true);
      chart.AcquireChartLook(true);
      chart.ChartLayout->InitChartLayoutBuffers(int(ASheet.Layers.size()));
    }
    // 2. The kind, and the sheet in chart mode.
    chart.ChartFormat->ChartKind = AKind;
    ASheet.SheetModes.Include(TSSheetMode::smChart);
    if (AConfigure) AConfigure(chart);
    // The tests' user has no chart style with colours of its own.
    TSChartLook* look = chart.AcquireChartLook(true);
    if (look->ChartStyle.ColorPalette.Colors.isEmpty())
      look->ChartStyle.ColorPalette.Colors = {0xC47244, 0x317DED, 0xA5A5A5, 0x00C0FF, 0xD69B5B, 0x47AD70};
    // 3. The control set up.
    chart.InitTeeChart(Control, chart.ChartLayout.get(), look);
    // Set up, the control paints its legends' items with the sheet's look.
    EXPECT_NE(chart.LegendItemPainter(Control, TSLegendKind::lkChart, TSSectionKind::sckPrimary,
                                      TSLegendItemKind::likSeries),
              nullptr);
    Rebuild(ASheet, chart);
    return chart;
  }
  // 4.-5. The series built afresh and the control prepared for the bottom level.
  void Rebuild(TSResponseSheet& ASheet, TSChart& AChart) {
    Control.ClearPointIndexes();
    AChart.Close();
    AChart.ChartLayout->InitAxesLabels();
    Control.Clear();
    AChart.Open();
    AChart.UpdateChartSerieses(Control);
    Control.CanvasRect = QRect(0, 0, 640, 400);
    Control.BeginUpdate();
    AChart.PrepareTeeChart(Control, ASheet.BottomLevel);
    Control.EndUpdate();
  }
  // The prepared chart drawn on its canvas over magenta, which no chart colour is.
  QImage DrawOnMagenta() {
    QImage image(Control.CanvasRect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    Control.Draw(painter, Control.CanvasRect);
    return image;
  }
  // Every slice's data series of the data band shown, in slice order, as the user would.
  static void ShowEverySlice(TSResponseSheet& ASheet) {
    for (const auto& section : ASheet.DataBand->Sections)
      for (const auto& slice : section->Slices)
        for (const auto& series : slice->Serieses)
          if (series->Kind == TSSeriesKind::skData) AcquireSeriesOption(*series)->SetVisible(true);
  }

  // The database's 2011 sums by region description, or by region and category.
  std::map<QString, TSDemoSums> DatabaseSums(bool AByCategory) {
    using namespace Qt::StringLiterals;
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    const TSDBMSKind kind = Datamart->Database->DBMSKind;
    const auto q = [kind](const char16_t* AName) { return QuoteDBMSName(kind, QString::fromUtf16(AName)); };
    QString select =
        u"SELECT D.%1, SUM(V.%2), SUM(V.%3) FROM %4 V, %5 C, %6 P, %7 D WHERE C.%8 = V.%8 AND P.%9 = C.%9"
        " AND D.%10 = P.%10 AND V.%11 BETWEEN %12 AND %13"_s.arg(q(u"DES_REGIONE"), q(u"IMPORTO"), q(u"QUANTITA"),
                                                              q(u"VENDITE"), q(u"CLIENTI"), q(u"PROVINCE"),
                                                              q(u"REGIONI"), q(u"COD_CLIENTE"), q(u"COD_PROVINCIA"))
            .arg(q(u"COD_REGIONE"), q(u"GIORNO"), FormatDBMSDate(kind, EncodeDate(2011, 1, 1)),
                 FormatDBMSDate(kind, EncodeDate(2011, 12, 31)));
    if (AByCategory) {
      select.replace(u"SELECT D."_s, u"SELECT K.%1, D."_s.arg(q(u"DES_CATEGORIA")));
      select.replace(u" FROM "_s, u" FROM %1 A, %2 S, %3 K, "_s.arg(q(u"ARTICOLI"), q(u"SOTTOCATEGORIE"), q(u"CATEGORIE")));
      select += u" AND A.%1 = V.%1 AND S.%2 = A.%2 AND K.%3 = S.%3 GROUP BY K.%4, D.%5"_s.arg(
          q(u"COD_ARTICOLO"), q(u"COD_SOTTOCATEGORIA"), q(u"COD_CATEGORIA"), q(u"DES_CATEGORIA"), q(u"DES_REGIONE"));
    } else {
      select += u" GROUP BY D.%1"_s.arg(q(u"DES_REGIONE"));
    }
    std::map<QString, TSDemoSums> sums;
    if (!engine.ExecSelect(select, false)) return ADD_FAILURE() << engine.ErrorMessage.toStdString(), sums;
    bool isNull = false;
    const int first = AByCategory ? 1 : 0;
    for (; !engine.Eof; engine.NextRecord()) {
      const QString key = AByCategory ? engine.GetString(0, isNull) + u'|' + engine.GetString(1, isNull)
                                      : engine.GetString(0, isNull);
      sums[key] = {qRound64(engine.GetString(first + 1, isNull).toDouble() * 100),
                   qRound64(engine.GetString(first + 2, isNull).toDouble() * 100)};
    }
    engine.CloseSelect();
    return sums;
  }


  TSUserPrefs Prefs;
  TSTeeChart Control;
};

}  // namespace ulmaro::test
