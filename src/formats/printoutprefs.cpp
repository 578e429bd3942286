// Printout and report preferences: their records, and the option name older files used.
#include "formats/printoutprefs.h"

// Stores the prefs a report starts from as numbered records, reads them back and fills them with
// class defaults. Each WriteTags appends its parts under numbers that the ReadTag of the same
// class must know; other numbers go on to the inherited reader. Nested prefs, formats and looks
// are read straight into the existing members, so a ReadTag call changes only the part its number
// stands for. The numbers are part of the file format: changing one on both sides would still cut
// off files already written.
TS_REGISTER_TAGFILE_CLASS(TSPrintoutPrefs);
TS_REGISTER_TAGFILE_CLASS(TSSheetPrintoutPrefs);
TS_REGISTER_TAGFILE_CLASS(TSChartPrintoutPrefs);
TS_REGISTER_TAGFILE_CLASS(TSSheetReportPrefs);
TS_REGISTER_TAGFILE_CLASS(TSListSheetReportPrefs);
TS_REGISTER_TAGFILE_CLASS(TSResponseSheetReportPrefs);
TS_REGISTER_TAGFILE_CLASS(TSChartReportPrefs);
TS_REGISTER_TAGFILE_CLASS(TSChartPrefs);

void SetPrintoutPrefsOption(TSPrintoutPrefsOptions& AOptions, TSPrintoutPrefsOption AOption, int AMode) {
  SetOptionMode(AOptions, AOption, AMode);
}

// ---- TSPrintoutPrefs

void TSPrintoutPrefs::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendSet(695, Options); }

bool TSPrintoutPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 695) return inherited::ReadTag(ATagFile, AFileTag);
  Options = ATagFile.NextSet<TSPrintoutPrefsOption>();
  // Files before version 7 meant the higher levels by this name.
  if (ATagFile.FileFormatVersion() < Version7000000 && Options.Contains(TSPrintoutPrefsOption::ppoPrintUpperLevels)) {
    // The old option has to go as well as the new one come in, or an old file would switch on
    // both. A set of ppoPrintCover and ppoPrintUpperLevels becomes ppoPrintCover and
    // ppoPrintHigherLevels; from version 7 on the set stays as read.
    Options.Exclude(TSPrintoutPrefsOption::ppoPrintUpperLevels);
    Options.Include(TSPrintoutPrefsOption::ppoPrintHigherLevels);
  }
  return true;
}

// ---- TSSheetReportPrefs

void TSSheetReportPrefs::AssignDefaults() {
  // All four parts are replaced, so settings made before this call are lost.
  PrintAreaPrefs.AssignDefault();
  PrintoutPrefs.AssignDefault();
  SheetPrintoutFormat.AssignDefault();
  SheetPrintoutLook.AssignDefault();
}

void TSSheetReportPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(891, &PrintAreaPrefs);
  ATagFile.AppendTagFileObject(892, &PrintoutPrefs);
  ATagFile.AppendTagFileObject(893, &SheetPrintoutFormat);
  ATagFile.AppendTagFileObject(894, &SheetPrintoutLook);
}

// The list and response subclasses add no tags of their own and therefore share these four
// numbers.
bool TSSheetReportPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 891: ATagFile.NextTagFileObject(PrintAreaPrefs); return true;
    case 892: ATagFile.NextTagFileObject(PrintoutPrefs); return true;
    case 893: ATagFile.NextTagFileObject(SheetPrintoutFormat); return true;
    case 894: ATagFile.NextTagFileObject(SheetPrintoutLook); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSChartReportPrefs

void TSChartReportPrefs::AssignDefaults() {
  ChartPrintoutLook.AssignDefault();
  ChartReportFormat.AssignDefault();
  PrintAreaPrefs.AssignDefault();
  // The member is declared as the general TSPrintoutPrefs, so the class name is passed to pick the
  // default kept for charts; without it the general default would be taken. The sheet-printout
  // format below needs its name for the same reason.
  PrintoutPrefs.AssignDefault(TSChartPrintoutPrefs::StaticClassName());
  SheetPrintoutFormat.AssignDefault(TSChartSheetPrintoutFormat::StaticClassName());
  SheetPrintoutLook.AssignDefault();
}

void TSChartReportPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(244, &ChartPrintoutLook);
  ATagFile.AppendTagFileObject(245, &ChartReportFormat);
  // Tag 247 is written before 246. Reading does not depend on this order, because ReadTag picks
  // the member by number.
  ATagFile.AppendTagFileObject(247, &PrintoutPrefs);
  ATagFile.AppendTagFileObject(246, &PrintAreaPrefs);
  ATagFile.AppendTagFileObject(248, &SheetPrintoutFormat);
  ATagFile.AppendTagFileObject(249, &SheetPrintoutLook);
}

bool TSChartReportPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 244: ATagFile.NextTagFileObject(ChartPrintoutLook); return true;
    case 245: ATagFile.NextTagFileObject(ChartReportFormat); return true;
    case 246: ATagFile.NextTagFileObject(PrintAreaPrefs); return true;
    case 247: ATagFile.NextTagFileObject(PrintoutPrefs); return true;
    case 248: ATagFile.NextTagFileObject(SheetPrintoutFormat); return true;
    case 249: ATagFile.NextTagFileObject(SheetPrintoutLook); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSChartPrefs

void TSChartPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(235, &ChartFormat);
  ATagFile.AppendTagFileObject(236, &ChartLook);
}

// Format and look are separate records, so reading one leaves the other as it was.
bool TSChartPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 235: ATagFile.NextTagFileObject(ChartFormat); return true;
    case 236: ATagFile.NextTagFileObject(ChartLook); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
