// A response-sheet frame over the demo: the amounts of 2011 by region, province and
// customer, executed on the embedded demo data warehouse and shown offscreen with a fixed
// font. Sounds are recorded; the frame's owner says whether the period slide hides itself.
#pragma once

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "demodata.h"
#include "charts/chartservices.h"
#include "designer/responsesheetframe.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "foundation/product.h"
#include "gui/grid.h"
#include "query/installdisplays.h"
#include "query/kernel.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/sheetservices.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "shell/eventsound.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

// The response frame's part the sheet frames read.
class TSTestResponseFrameOwner : public QWidget, public TSResponseSheetFrameOwner {
 public:
  bool AutoHide = false;
  bool AutoHideSheetPeriodSlide() const override { return AutoHide; }
};

// Opens the demo's datamart as AUser in ASession, on another database than the embedded one.
using TSDemoOpener = std::function<TSDatamart*(TSDemoSession& ASession, const QString& AUser)>;

struct TSResponseSheetFrameFixture {
  // ALevels: the dimensions of the request, from the top.
  explicit TSResponseSheetFrameFixture(const QStringList& ALevels = {QStringLiteral("REGIONE"),
                                                                     QStringLiteral("PROVINCIA"),
                                                                     QStringLiteral("CLIENTE")},
                                       int AWidth = 1000, int AHeight = 700,
                                       const QStringList& AQuantities = {QStringLiteral("IMPORTO")},
                                       const QString& AUser = QString::fromUtf16(DemoAdminUser),
                                       bool ACompare = false, const TSDemoOpener& AOpenDemo = {},
                                       const char* AIntervalPeriod = "MESE") {
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    InstallKernelObjectModel();
    InstallDisplays();
    SetEventSoundPlayer([this](const QString& AName) { Sounds << AName; });
    Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoPlaySounds);
    InstallUserPrefs(&Prefs);
    Failure = Start(ALevels, AWidth, AHeight, AQuantities, AUser, ACompare, AOpenDemo, AIntervalPeriod);
  }
  ~TSResponseSheetFrameFixture() {
    Owner.reset();  // with it the frame
    if (Query) Query->Close();
    Query.reset();
    Demo.Close();
    SetEventSoundPlayer(nullptr);
    InstallUserPrefs(nullptr);
  }

  TSResponseSheet& Sheet() const { return *static_cast<TSResponseSheet*>(Query->Response->ResponseSheets[0]); }
  TSLevel& Level(int AId) const { return *Sheet().Levels[std::size_t(AId)]; }

  // The frame as the response frame makes it: linked to its sheet, its look and grid
  // levels made, shown and laid out.
  void ShowFrame() {
    // Every level on its first row, sorted.
    Sheet().RefreshLevels(true);
    Frame = MakeFrame ? MakeFrame(Owner.get()) : new TSResponseSheetFrame(Owner.get());
    Frame->resize(Owner->size());
    Frame->Sheet = &Sheet();
    TSSheetLook& look = Sheet().AcquireSheetLook(true);
    TSSheetStyle& style = static_cast<TSSheetStyle&>(look.AcquireGridStyle(TSBandKind::bkItem));
    for (const TSGridCellStyle* cell : style.GridCellStyles())
      const_cast<TSGridCellStyle*>(cell)->FontParams.Name = QStringLiteral("DejaVu Sans");
    Frame->ApplySheetLook();
    Frame->Clear();
    Frame->CreateGridLevels();
    Frame->ApplySheetFormat();
    Frame->UpdateScreenTextExtents();
    Sheet().UpdateSheetObjectsPositions();
    Owner->show();
    Frame->show();
    Frame->UpdateView();
  }

  // Makes the frame ShowFrame shows (a plain response-sheet frame when empty).
  std::function<TSResponseSheetFrame*(QWidget* AOwner)> MakeFrame;
  QString Failure;
  TSUserPrefs Prefs;
  TSScriptedMessageUI Ui;
  TSScriptedShell Shell;
  TSDemoSession Demo;
  std::unique_ptr<TSQuery> Query;
  std::unique_ptr<TSTestResponseFrameOwner> Owner;
  TSResponseSheetFrame* Frame = nullptr;  // the owner's
  QStringList Sounds;

 private:
  QString Start(const QStringList& ALevels, int AWidth, int AHeight, const QStringList& AQuantities,
                const QString& AUser, bool ACompare, const TSDemoOpener& AOpenDemo, const char* AIntervalPeriod) {
    TSDatamart* datamart = nullptr;
    if (AOpenDemo) {
      datamart = AOpenDemo(Demo, AUser);
    } else {
      TSDemoHome& home = SQLiteHome();
      if (!home.Written) return QStringLiteral("demo not written: ") + home.Error;
      datamart = Demo.OpenDatamart(home.Folder.path(), {}, AUser);
    }
    if (!datamart) return QStringLiteral("demo datamart");
    auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
    if (!tpl) return QStringLiteral("template");
    Query = std::make_unique<TSQuery>(datamart->PlayGroundGrant);
    Query->KernelObject = tpl;
    if (!Query->Open()) return QStringLiteral("query");
    TSLibrary& library = *datamart->Library;
    TSRequest& r = *Query->Request;
    // A level is a dimension or a period (MESE).
    for (const QString& code : ALevels) {
      TSRepositoryObject* entity = library.Dimensions.FindByCode(code);
      r.LevelEntities.Add(entity ? entity : library.Periods.FindByCode(code));
    }
    for (const QString& code : AQuantities) r.QuantityEntities.Add(library.Measures.FindByCode(code));
    const auto period = [&library](const char* ACode) {
      return static_cast<TSPeriod*>(library.Periods.FindByCode(QString::fromLatin1(ACode)));
    };
    r.SetScalePeriod(period("GIORNO"));
    // Month by month, a section for each, unless a request asks for other intervals.
    r.IntervalPeriod = period(AIntervalPeriod);
    r.IntervalCount = 1;
    r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
    // With ACompare, 2010 in the secondary scenery.
    if (ACompare) {
      r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr);
      r.SecondaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31) + 0.99999, true);
    }
    Query->Response->CheckHasResponseSheets();
    if (!r.Check(false)) return QStringLiteral("request check");
    if (!Query->Execute()) return QStringLiteral("execute");
    Owner = std::make_unique<TSTestResponseFrameOwner>();
    Owner->resize(AWidth, AHeight);
    return {};
  }
};

// The fixture's sheet in chart mode with its chart opened, the frame not yet shown.
inline void OpenSheetChart(TSResponseSheetFrameFixture& F) {
  ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
  InstallChartServices();
  TSResponseSheet& sheet = F.Sheet();
  sheet.SheetModes.Include(TSSheetMode::smChart);
  ASSERT_NE(sheet.AcquireChart(), nullptr);
  SheetChartServices()->OpenChart(sheet);
}

// The same, its frame shown.
inline void ShowChartFrame(TSResponseSheetFrameFixture& F) {
  OpenSheetChart(F);
  if (!testing::Test::HasFatalFailure()) F.ShowFrame();
}

}  // namespace ulmaro::test
