// TSExportPrefs: what a user exported last (mode, and the file kind per mode), whether the
// output is zipped and protected, and one format per family of file kinds; with the
// subclasses that let the user preferences keep one per sheet kind.
#pragma once

#include <array>

#include "formats/exportformat.h"

class TSExportPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSExportPrefs, TSFormatObject)

 public:
  TSExportPrefs();

  TSCSVExportFormat CSVExportFormat;
  std::array<TSExportKind, EnumCount<TSExportMode>()> ExportKinds;
  TSExportMode ExportMode = TSExportMode::emSheet;
  TSReportKind ExportModeReportKind = TSReportKind::rkResponseSheet;
  TSHTMExportFormat HTMExportFormat;
  TSIMGExportFormat IMGExportFormat;
  // The last output file; never stored.
  QString OpenFilePath;
  TSExportPrefsOptions Options;
  // The password of the zipped output. It is kept in memory and in copies, never in the
  // registry (the user preferences leave it out when they save).
  QString Password;
  TSPDFExportFormat PDFExportFormat;
  TSXLSExportFormat XLSExportFormat;

  TSExportKind GetExportKind(TSExportMode AMode) const { return ExportKinds[Ord(AMode)]; }
  void SetExportKind(TSExportMode AMode, TSExportKind AKind) { ExportKinds[Ord(AMode)] = AKind; }
  // The values of a user's first export: a spreadsheet, a PNG image, a PDF report.
  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSListSheetExportPrefs : public TSExportPrefs {
  TS_TAGFILE_CLASS(TSListSheetExportPrefs, TSExportPrefs)

 public:
  void SetProgramDefaults() {
    TSExportPrefs::SetProgramDefaults();
    ExportModeReportKind = TSReportKind::rkListSheet;
  }
};

class TSResponseSheetExportPrefs : public TSExportPrefs {
  TS_TAGFILE_CLASS(TSResponseSheetExportPrefs, TSExportPrefs)

 public:
  void SetProgramDefaults() {
    TSExportPrefs::SetProgramDefaults();
    ExportModeReportKind = TSReportKind::rkResponseSheet;
  }
};
