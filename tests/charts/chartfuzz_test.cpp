// The fuzz target of stored charts: its committed seeds, which are the demo package's sheet
// charted in each kind in 2D and 3D (written here when ULMARO_CHART_SEEDS names a folder),
// drawn without a message, and damage done to them never crashing or hanging the layout.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/series.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "fuzz/chartdocumenttargets.h"
#include "query/band.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/package.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "repositoryfixture.h"
#include "support/fuzzcorpus.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

// Feeds stored chart documents to the fuzz target and checks that it takes them quietly. One test
// replays the committed corpus; the other builds such documents afresh from the demo package.
// There, one opened package supplies the data series, while for each case a second, unopened copy
// receives the chart and its options, is saved, read back for checking and reduced to a plain
// image. That image goes to the target whole, and for the line style also damaged.
TEST(ChartDocumentFuzz, CommittedSeedsRunCleanly) {
  TSScriptedMessageUI ui;
  RunCommittedSeeds(FuzzChartDocument, QStringLiteral("chartdocument"));
}

// The plain image of a document file, as the fuzz targets take it.
QByteArray PlainChartDocumentImage(const QString& APath) {
  // A failed load or save gives an empty array, which the caller checks before it uses the image.
  TSTagFile701 image;
  QByteArray plain;
  if (!image.LoadFromFile(APath, true) || !image.SaveToStream(plain, false)) return {};
  return plain;
}

// Six styles, each flat and in 3D, give twelve packages, all derived from the same unpacked demo
// file.
TEST(ChartDocumentFuzz, TheDemoChartsOfEachKindDrawAndDamageNeverHangs) {
  TSScriptedMessageUI ui;
  InstallKernelObjectModel();
  InstallDisplays();
  InstallChartServices();
  QTemporaryDir folder;
  QFile fixture(TestDataPath(QStringLiteral("../fuzz/corpus/packagefile/demo-lookups")));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  TSTagFile701 packed;
  // The corpus bytes become the tag file's data directly and are then saved to the temporary
  // folder, since a package is loaded from a path.
  packed.DataStream().SetBytes(fixture.readAll());
  const QString packagePath = folder.filePath(QStringLiteral("demo.spkg"));
  ASSERT_TRUE(packed.SaveToFile(packagePath, true));
  TSPackageFile package;
  // Deferred messages are drained first so that their texts are in the list too. The assertions
  // stream this only when they fail.
  const auto said = [&ui] {
    DrainDeferredMessages();
    return ui.DialogTexts().join(u'|').toStdString();
  };
  ASSERT_TRUE(package.LoadFromFile(packagePath)) << said();
  package.UnlockFile();
  ASSERT_TRUE(package.Open()) << said();
  TSQuery& query = *package.GetQuery();
  ASSERT_GT(query.Response->ResponseSheets.Count(), 0);
  auto* sheet = static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
  if (!sheet->Opened()) {
    ASSERT_TRUE(sheet->Open());
  }
  sheet->LinkDisplays();
  sheet->RefreshLevels(false);

  // Name serves as the trace, the package's file name and the seed's file name, so it must differ
  // from case to case.
  struct TSCase {
    const char* Name;
    TSChartKind Kind;
    TSChartSeriesStyle Style;
  };
  const TSCase cases[] = {
      {"bars", TSChartKind::ckVertical, TSChartSeriesStyle::cssBar},
      {"lines", TSChartKind::ckVertical, TSChartSeriesStyle::cssLine},
      {"areas", TSChartKind::ckVertical, TSChartSeriesStyle::cssArea},
      {"points", TSChartKind::ckVertical, TSChartSeriesStyle::cssPoint},
      {"horizontal-bars", TSChartKind::ckHorizontal, TSChartSeriesStyle::cssBar},
      {"pies", TSChartKind::ckPies, TSChartSeriesStyle::cssPie},
  };
  // Unset, the variable reads as an empty string and no seed is written.
  const QString seeds = qEnvironmentVariable("ULMARO_CHART_SEEDS");
  QRandomGenerator random(20261216);  // fixed: a failure must repeat
  for (const TSCase& c : cases)
    for (const bool show3D : {false, true}) {
      const QString name = QString::fromLatin1(c.Name) + (show3D ? QStringLiteral("-3d") : QString());
      SCOPED_TRACE(name.toStdString());
      // An opened package stores its rows no more: the package as read gets the chart and
      // the options of the shown sheet's data series.
      const QString path = folder.filePath(name + QStringLiteral(".spkg"));
      {
        TSPackageFile copy;
        ASSERT_TRUE(copy.LoadFromFile(packagePath)) << said();
        copy.UnlockFile();
        // The same index as the sheet opened above, so the series options made from that sheet's
        // slices fit this one.
        auto& target = *static_cast<TSResponseSheet*>(copy.GetQuery()->Response->ResponseSheets[0]);
        auto& chart = *static_cast<TSChart*>(target.AcquireChart());
        TSChartFormat& format = *chart.AcquireChartFormat(true);
        format.ChartKind = c.Kind;
        format.Options.Set(TSChartFormatOption::cfoShow3D, show3D);
        chart.AcquireChartLayout(true);
        chart.AcquireChartLook(true);
        target.SheetModes.Include(TSSheetMode::smChart);
        qint32 position = 0;
        for (const auto& section : sheet->DataBand->Sections)
          for (const auto& slice : section->Slices)
            for (const auto& series : slice->Serieses) {
              // Totals and other series that are not data get no option, nor does a slice without
              // a value, as the option is tied to one.
              if (series->Kind != TSSeriesKind::skData || !slice->Value) continue;
              auto* option = new TSSeriesOption(target.SheetCustomization.get());
              // The value comes from the opened package, not from this copy, so that package is
              // closed only after the last case.
              option->Value = slice->Value;
              option->SeriesKind = series->Kind;
              option->SectionKind = section->Kind;
              option->ChartSeriesStyle = c.Style;
              // Skipped series use up no number: three data series get 0, 1 and 2, and position
              // ends as their count.
              option->Position = position++;
              option->SetVisible(true);
            }
        // With no option made, the chart would have no series of the wanted style to test.
        ASSERT_GT(position, 0);
        ASSERT_TRUE(copy.SaveToFile(path)) << said();
        copy.UnlockFile();
      }
      // Opened again, the package's sheet has its chart and its series in the style.
      {
        TSPackageFile again;
        ASSERT_TRUE(again.LoadFromFile(path)) << said();
        again.UnlockFile();
        ASSERT_TRUE(again.Open()) << said();
        auto& read = *static_cast<TSResponseSheet*>(again.GetQuery()->Response->ResponseSheets[0]);
        ASSERT_NE(read.Chart, nullptr);
        EXPECT_EQ(static_cast<TSChart*>(read.Chart.get())->Kind(), c.Kind);
        // Counts the options that kept their value, style and visibility through the saving; one
        // is enough to pass.
        int styled = 0;
        for (TSSheetObjectOption* object : read.SheetCustomization->SeriesOptions) {
          const auto* option = static_cast<TSSeriesOption*>(object);
          if (option->Value && option->ChartSeriesStyle == c.Style && option->GetVisible()) ++styled;
        }
        EXPECT_GT(styled, 0);
        again.Close();
      }
      const QByteArray plain = PlainChartDocumentImage(path);
      ASSERT_FALSE(plain.isEmpty());
      if (!seeds.isEmpty()) {
        // The folder must exist already, as opening a file does not create it; a seed of the same
        // name is overwritten.
        QFile seed(QDir(seeds).filePath(name));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(plain);
      }
      // Dialogs left from building and reopening the package would otherwise count against the
      // target below.
      ui.Dialogs.clear();
      EXPECT_EQ(RunFuzzTarget(FuzzChartDocument, plain), 0);
      EXPECT_TRUE(ui.Dialogs.isEmpty()) << said();
      // Only "lines" and "lines-3d" are damaged; the other ten images run whole.
      if (c.Style == TSChartSeriesStyle::cssLine) RunDamagedImage(FuzzChartDocument, plain, 60, random);
    }
  package.Close();
  UninstallChartServices();
}

}  // namespace
}  // namespace ulmaro::test
