// The permissions of exported files and folders, through each exporter: a new target gets
// what the umask gives a new file or folder, a replaced target keeps its own, whether the
// exporter writes its bytes at once, moves a finished workbook into place or moves a whole
// HTML site folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "chartsamples.h"
#include "export/chartimage.h"
#include "export/csvexport.h"
#include "export/excelsheetexport.h"
#include "export/htmlexport.h"
#include "export/reportpdfexport.h"
#include "formats/exportprefs.h"
#include "support/demoexportsheet.h"
#include "support/demosalesreport.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The umask the test sets, so that the expected modes do not depend on the machine's.
constexpr mode_t PermissionsTestUmask = 027;
// Modes that no rule of the program would give, set on a target before it is replaced (a
// folder keeps its owner's rights: the earlier site's files go once the new one is in place).
constexpr mode_t PermissionsTestOwnFileMode = 0604;
constexpr mode_t PermissionsTestOwnFolderMode = 0705;

mode_t PermissionsOf(const QString& APath) {
  struct stat info {};
  if (::stat(QFile::encodeName(APath).constData(), &info) != 0) return 07777;
  return info.st_mode & 07777;
}

// Sets the test's umask for the scope of one test.
struct TSScopedUmask {
  TSScopedUmask() : Saved(::umask(PermissionsTestUmask)) {}
  ~TSScopedUmask() { ::umask(Saved); }
  mode_t Saved;
};

// One exporter writing the target ATarget (relative to the folder) from the name "vendite".
struct TSPermissionsCase {
  const char* Name;
  QString Target;
  bool Folder;
  std::function<bool(const QString& AFolder, TSExportPrefs& APrefs)> Export;
};

// Exports twice into a fresh folder: the first export's target has the umask's mode; then
// the target is given a mode of its own, which the second export keeps.
void CheckExportPermissions(const TSPermissionsCase& ACase, TSExportPrefs& APrefs) {
  SCOPED_TRACE(ACase.Name);
  QTemporaryDir folder;
  const QString target = folder.filePath(ACase.Target);
  ASSERT_TRUE(ACase.Export(folder.path(), APrefs));
  ASSERT_TRUE(QFileInfo::exists(target));
  EXPECT_EQ(PermissionsOf(target), (ACase.Folder ? 0777 : 0666) & ~PermissionsTestUmask) << std::oct
      << PermissionsOf(target);
  const mode_t own = ACase.Folder ? PermissionsTestOwnFolderMode : PermissionsTestOwnFileMode;
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), own), 0);
  ASSERT_TRUE(ACase.Export(folder.path(), APrefs));
  EXPECT_EQ(PermissionsOf(target), own) << std::oct << PermissionsOf(target);
  // Nothing of the work is left beside the target.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{ACase.Target});
}

class ExportPermissions : public TSDemoExportTest {};

TEST_F(ExportPermissions, SheetExportsGiveNewTargetsTheUmasksModeAndKeepAReplacedOnesMode) {
  TSScopedUmask umask;
  TSResponseSheet* sheet = DemoSheet({});
  ASSERT_NE(sheet, nullptr);
  const auto sheetExport = [sheet](auto AExport) {
    return [sheet, AExport](const QString& AFolder, TSExportPrefs& APrefs) {
      return AExport(*sheet, AFolder, u"vendite"_s, APrefs);
    };
  };
  const auto xls = [](TSSheet& ASheet, const QString& AFolder, const QString& AName, TSExportPrefs& APrefs) {
    return ExportSheetToXLS(ASheet, AFolder, AName, APrefs);
  };
  const TSPermissionsCase cases[] = {
      {"csv", u"vendite.csv"_s, false, sheetExport(&ExportSheetToCSV)},
      {"xlsx", u"vendite.xlsx"_s, false, sheetExport(xls)},
      {"xls", u"vendite.xls"_s, false, sheetExport(xls)},
      {"html", u"vendite"_s, true, sheetExport(&ExportSheetToHTM)},
      {"html zipped", u"vendite.zip"_s, false, sheetExport(&ExportSheetToHTM)},
      {"xlsx zipped", u"vendite.zip"_s, false, sheetExport(xls)},
  };
  for (const TSPermissionsCase& c : cases) {
    TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
    const QByteArray name(c.Name);
    prefs.XLSExportFormat.XLSVersion = name == "xls" ? TSXLSVersion::xls97 : TSXLSVersion::xls2007;
    if (name.endsWith("zipped")) prefs.Options.Include(TSExportPrefsOption::epoCompressed);
    else prefs.Options.Exclude(TSExportPrefsOption::epoCompressed);
    CheckExportPermissions(c, prefs);
  }
  DrainDeferredMessages();
  EXPECT_TRUE(ui.DialogTexts().isEmpty()) << ui.DialogTexts().join(u'|').toStdString();
}

TEST(ExportPermissionsOfCharts, AChartPictureGetsTheUmasksModeAndKeepsAReplacedOnesMode) {
  TSScopedUmask umask;
  TSScriptedMessageUI messages;
  TSTeeChart chart;
  chart.SetPixelsPerInch(96);
  ulmaro::samples::BuildSampleChart(chart, ulmaro::samples::ChartSample::SideBars, u"CLASSIC"_s, QRect(0, 0, 300, 200));
  chart.CanvasRect = QRect(0, 0, 300, 200);
  TSExportPrefs prefs;
  CheckExportPermissions({"png", u"grafico.png"_s, false,
                          [&chart](const QString& AFolder, TSExportPrefs& APrefs) {
                            return ExportChartImage(chart, AFolder, u"grafico"_s, TSExportKind::ekPNG, APrefs);
                          }},
                         prefs);
}

class ExportPermissionsOfReports : public TSDemoSalesReportTest {};

TEST_F(ExportPermissionsOfReports, AReportsPdfGetsTheUmasksModeAndKeepsAReplacedOnesMode) {
  TSScopedUmask umask;
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  TSExportPrefs prefs;
  CheckExportPermissions({"pdf", u"vendite.pdf"_s, false,
                          [this, report](const QString& AFolder, TSExportPrefs& APrefs) {
                            return ExportReportToPDF(*File, *report, AFolder, u"vendite"_s, APrefs);
                          }},
                         prefs);
}

}  // namespace
