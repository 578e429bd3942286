// The sheet dialogs' fixture: the demo's amounts and costs of 2011 by region and province
// in a response-sheet frame offscreen, the dialogs installed, the user preferences made with
// two sheet style files in a temporary pattern folder, and the modal script every dialog
// runs, by form class.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetstyle.h"
#include "foundation/tagfile.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"
#include "repository/value.h"
#include "responsesheetframefixture.h"
#include "scripting/scripter.h"

namespace ulmaro::test {

class TSSheetDialogFixture : public ::testing::Test {
 protected:
  TSSheetDialogFixture() = default;
  // The same sheet on the demo AOpenDemo opens (a copy with other rows, say).
  explicit TSSheetDialogFixture(const TSDemoOpener& AOpenDemo)
      : F({QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}, 1000, 700,
          {QStringLiteral("IMPORTO"), QStringLiteral("COSTO")}, QString::fromUtf16(DemoAdminUser), false, AOpenDemo) {}
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    F.Prefs.CreateObjects();
    F.Prefs.FilePrefs.SetPatternFilesFolder(Patterns.path());
    InstallDialogs();
    InstallScripting();
    F.ShowFrame();
  }
  void TearDown() override { UninstallScripting(); }

  TSResponseSheet& Sheet() { return F.Sheet(); }
  TSSheetCustomization& Customization() { return *F.Sheet().SheetCustomization; }
  // A sheet style file registered in the user's preferences.
  TSSheetStyle* AddStyleFile(const QString& AName, int ABorderWidth) {
    auto style = std::make_unique<TSSheetStyle>();
    style->BorderWidth = ABorderWidth;
    EXPECT_TRUE(style->SaveToFile(QDir(Patterns.path()).filePath(AName + QStringLiteral(".sshs"))));
    return F.Prefs.SheetStyles.AddOwned(std::move(style));
  }
  // The first sector that shows the amounts' columns, and the amounts' value.
  std::pair<TSSector*, TSValue*> AmountSector() {
    for (TSBand* band : {Sheet().ItemBand, Sheet().DataBand})
      if (band)
        for (const auto& section : band->Sections)
          for (const auto& slice : section->Slices)
            for (const auto& sector : slice->Sectors)
              for (TSColumn* column : sector->Columns)
                if (column->IsDisplayColumn()) {
                  const TSDisplay* display = static_cast<TSDisplayColumn*>(column)->Display;
                  if (display && display->GetValue() && display->GetValue()->GetCode() == QStringLiteral("IMPORTO"))
                    return {sector.get(), display->GetValue()};
                }
    return {nullptr, nullptr};
  }
  static std::unique_ptr<TSClipboardFile> Image(const TSTagFileObject& AObject) { return AObject.CopyToClipboardFile(); }
  static bool SameImage(const TSTagFileObject& AObject, const TSClipboardFile& AImage) {
    return AObject.CopyToClipboardFile()->IsEqual(AImage);
  }

  QTemporaryDir Patterns;
  TSResponseSheetFrameFixture F{{QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}, 1000, 700,
                                {QStringLiteral("IMPORTO"), QStringLiteral("COSTO")}};
  TSDialogScripts Scripts;
};

}  // namespace ulmaro::test
