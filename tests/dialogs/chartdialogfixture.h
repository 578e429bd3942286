// The chart dialogs' fixture: the demo's amounts (euro) and quantities (no unit: a second
// value axis) by region and province, in a response-sheet frame offscreen in chart mode,
// with the chart's points loaded; and the modal script every dialog runs, by form class.
#pragma once

#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>
#include <map>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/teechart.h"
#include "dialogs/installdialogs.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/look.h"
#include "foundation/product.h"
#include "foundation/tagfile.h"
#include "foundation/tagfileobject.h"
#include "gui/smalldialogs.h"
#include "platform/registry.h"
#include "query/sheetservices.h"
#include "responsesheetframefixture.h"
#include "support/dataaccessenvironment.h"

namespace ulmaro::test {

// Each dialog, whoever opens it, runs the script of its class instead of its modal loop;
// a dialog without one is cancelled.
struct TSDialogScripts {
  TSDialogScripts() {
    SetDialogFormScript([this](TfrmDialogForm& AForm) {
      const auto it = ByClass.find(QString::fromLatin1(AForm.metaObject()->className()));
      Opened << QString::fromLatin1(AForm.metaObject()->className());
      if (it != ByClass.end()) it->second(AForm);
    });
  }
  ~TSDialogScripts() { SetDialogFormScript(nullptr); }
  template <class TForm>
  void On(std::function<void(TForm&)> AScript) {
    ByClass[QString::fromLatin1(TForm::staticMetaObject.className())] = [AScript](TfrmDialogForm& AForm) {
      AScript(static_cast<TForm&>(AForm));
    };
  }
  std::map<QString, std::function<void(TfrmDialogForm&)>> ByClass;
  QStringList Opened;
};

// The folder pictures of dialogs go to for a person to look at (run under Xvfb), from
// ULMARO_SCREENSHOT_DIR; empty when not asked for.
inline QString DialogPictureFolder() { return qEnvironmentVariable("ULMARO_SCREENSHOT_DIR"); }

// Shows the dialog and saves its picture as ANAME.png in the picture folder.
inline bool SaveDialogPicture(QWidget& AForm, const QString& AName) {
  AForm.show();
  if (!QTest::qWaitForWindowExposed(&AForm)) return false;
  return AForm.grab().save(DialogPictureFolder() + u'/' + AName + QStringLiteral(".png"));
}

class TSChartDialogFixture : public ::testing::Test {
 protected:
  TSChartDialogFixture() = default;
  // The demo's measures given, by region and province.
  explicit TSChartDialogFixture(const QStringList& AQuantities)
      : F{{QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}, 1000, 700, AQuantities} {}
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString() << " " << F.Ui.DialogTexts().join(QStringLiteral("; ")).toStdString();
    // The user's defaults as the program starts with them (vertical bars, automatic legends):
    // new charts take their format and look.
    ForgetStoredPrefs();
    F.Prefs.CreateObjects();
    F.Prefs.LoadFromRegistry();
    InstallChartServices();
    InstallDialogs();
    TSResponseSheet& sheet = F.Sheet();
    sheet.SheetModes.Include(TSSheetMode::smChart);
    ASSERT_NE(sheet.AcquireChart(), nullptr);
    SheetChartServices()->OpenChart(sheet);
    F.ShowFrame();
    ASSERT_NE(F.Frame->TeeChartControl(), nullptr);
    ASSERT_EQ(Chart().Kind(), TSChartKind::ckVertical);
    // Fonts the frames show as they are (the built-in look leaves them empty here).
    TSChartStyle& style = Chart().AcquireChartLook(true)->ChartStyle;
    for (TSAxisKind kind : EnumValues<TSAxisKind>())
      for (TSChartFont* font : {&style.AxisStyles[Ord(kind)].LabelsFont, &style.AxisHeaderStyles[Ord(kind)].TitleFont})
        font->FontParams = {0, QStringLiteral("DejaVu Sans"), 9, {}};
    for (TSChartTitleStyle& title : style.ChartTitleStyles)
      title.ChartTitle.Font.FontParams = {0, QStringLiteral("DejaVu Sans"), 12, {}};
    Chart().ApplyChartLook(Control());
    PrepareWholeChart();
  }
  void TearDown() override {
    UninstallChartServices();
    ForgetStoredPrefs();
  }
  // The favourites' tests save the preferences: each test starts from the program's defaults.
  static void ForgetStoredPrefs() { TSRegistry().DeleteKey(Product().RegistryKey(TSProductRegistryKey::prkPreferences)); }

  // Every point, scale and legend prepared, as the chart shows them on screen.
  void PrepareWholeChart() {
    for (TSChartUpdateAction action : EnumValues<TSChartUpdateAction>()) Control().ChartUpdateActions.Include(action);
    Chart().PrepareTeeChart(Control(), F.Frame->BottomGridLevel()->Level);
  }
  TSChart& Chart() { return *static_cast<TSChart*>(F.Sheet().Chart.get()); }
  TSTeeChart& Control() { return *F.Frame->TeeChartControl(); }
  TSAxis* AxisOfKind(TSAxisKind AKind) {
    for (TSObject* object : Chart().Axes)
      if (auto* axis = static_cast<TSAxis*>(object); axis->Kind() == AKind) return axis;
    return nullptr;
  }
  // The chart as the control draws it now.
  QImage Render() {
    // The size the frame gave the chart, where its legends were laid out.
    const QSize size = Control().CanvasRect.isEmpty() ? QSize(800, 500) : Control().CanvasRect.size();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Control().Draw(painter, image.rect());
    return image;
  }
  // The stored image of an object, to tell byte for byte whether it changed.
  static std::unique_ptr<TSClipboardFile> Image(const TSTagFileObject& AObject) { return AObject.CopyToClipboardFile(); }
  static bool SameImage(const TSTagFileObject& AObject, const TSClipboardFile& AImage) {
    return AObject.CopyToClipboardFile()->IsEqual(AImage);
  }

  TSResponseSheetFrameFixture F{{QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}, 1000, 700,
                                {QStringLiteral("IMPORTO"), QStringLiteral("QUANTITA")}};
  TSDialogScripts Scripts;
};

}  // namespace ulmaro::test
