// Writes the built-in styles into a folder, one packed tag file per style named after its
// resource, for the build to compile in. Run: ulmaro_stylewriter <folder>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "formats/builtinstyles.h"
#include "formats/chartstyle.h"
#include "formats/paperstyle.h"
#include "formats/sheetstyle.h"

namespace {

bool Save(TSStyle& AStyle, const QString& AFolder, const QString& ACode) {
  const QString path = AFolder + u'/' + BuiltInStyleResourceName(AStyle.PatternObjectKind(), ACode);
  if (AStyle.SaveToFile(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Paper patterns are rich-text documents, whose fonts need a GUI application (no display).
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: ulmaro_stylewriter <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) return 1;
  bool ok = true;
  for (const TSBuiltInStyle& entry : BuiltInStyles(TSPatternObjectKind::pokChartStyle)) {
    TSChartStyle style;
    ok = FillChartStyle(style, entry.Code) && Save(style, folder, entry.Code) && ok;
  }
  {
    TSCoverStyle cover;
    FillCoverStyle(cover);
    ok = Save(cover, folder, QStringLiteral("DEFAULT")) && ok;
    TSPaperStyle paper;
    FillPaperStyle(paper);
    ok = Save(paper, folder, QStringLiteral("DEFAULT")) && ok;
  }
  for (const TSBuiltInStyle& entry : BuiltInStyles(TSPatternObjectKind::pokSheetStyle)) {
    if (!entry.FromResource) continue;
    TSSheetStyle style;
    const TSSheetStylePalette* palette = SheetStylePalette(entry.Code);
    if (!palette) return 1;
    FillSheetStyle(style, *palette);
    ok = Save(style, folder, entry.Code) && ok;
  }
  for (const TSBuiltInStyle& entry : BuiltInStyles(TSPatternObjectKind::pokSheetPrintoutStyle)) {
    TSSheetPrintoutStyle style;
    const TSSheetStylePalette* palette = SheetStylePalette(entry.Code);
    if (!palette) return 1;
    FillSheetPrintoutStyle(style, *palette);
    ok = Save(style, folder, entry.Code) && ok;
  }
  return ok ? 0 : 1;
}
