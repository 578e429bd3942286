// What a report starts from: TSPrintoutPrefs (the extra parts printed besides the content),
// TSSheetReportPrefs and TSChartReportPrefs (print area, printout options, printout
// formats and looks), TSChartPrefs (a chart format with its look). The empty subclasses
// let the user preferences keep different defaults per report kind, by class name.
#pragma once

#include "formats/formats.h"
#include "formats/look.h"
#include "formats/printprefs.h"

TS_ENUM(TSPrintoutPrefsOption, ppoPrintBanner, ppoPrintCover, ppoPrintHigherLevels, ppoPrintPaper, ppoPrintUpperLevels)
using TSPrintoutPrefsOptions = TSSet<TSPrintoutPrefsOption>;
// Switches one option: AMode 1 includes it, 0 excludes it, -1 toggles it.
void SetPrintoutPrefsOption(TSPrintoutPrefsOptions& AOptions, TSPrintoutPrefsOption AOption, int AMode);

class TSPrintoutPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSPrintoutPrefs, TSFormatObject)

 public:
  TSPrintoutPrefsOptions Options;

  void Clear() override { Options.Clear(); }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSheetPrintoutPrefs : public TSPrintoutPrefs {
  TS_TAGFILE_CLASS(TSSheetPrintoutPrefs, TSPrintoutPrefs)

 public:
  void SetProgramDefaults() { Options = {TSPrintoutPrefsOption::ppoPrintPaper}; }
};

class TSChartPrintoutPrefs : public TSPrintoutPrefs {
  TS_TAGFILE_CLASS(TSChartPrintoutPrefs, TSPrintoutPrefs)

 public:
  void SetProgramDefaults() {
    Options = {TSPrintoutPrefsOption::ppoPrintHigherLevels, TSPrintoutPrefsOption::ppoPrintPaper};
  }
};

class TSSheetReportPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSSheetReportPrefs, TSFormatObject)

 public:
  TSPrintAreaPrefs PrintAreaPrefs;
  TSPrintoutPrefs PrintoutPrefs;
  TSSheetPrintoutFormat SheetPrintoutFormat;
  TSSheetPrintoutLook SheetPrintoutLook;

  // Each part takes the class default of its own class.
  void AssignDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSListSheetReportPrefs : public TSSheetReportPrefs {
  TS_TAGFILE_CLASS(TSListSheetReportPrefs, TSSheetReportPrefs)
};

class TSResponseSheetReportPrefs : public TSSheetReportPrefs {
  TS_TAGFILE_CLASS(TSResponseSheetReportPrefs, TSSheetReportPrefs)
};

class TSChartReportPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartReportPrefs, TSFormatObject)

 public:
  TSChartPrintoutLook ChartPrintoutLook;
  TSChartReportFormat ChartReportFormat;
  TSPrintAreaPrefs PrintAreaPrefs;
  TSPrintoutPrefs PrintoutPrefs;
  // The sheet a chart report may print beside its charts.
  TSSheetPrintoutFormat SheetPrintoutFormat;
  TSSheetPrintoutLook SheetPrintoutLook;

  // The printout prefs take the class default of TSChartPrintoutPrefs, the sheet-printout
  // format that of TSChartSheetPrintoutFormat, the other parts those of their own classes.
  void AssignDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartPrefs, TSFormatObject)

 public:
  TSChartFormat ChartFormat;
  TSChartLook ChartLook;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
