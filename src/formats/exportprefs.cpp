// Export preferences: records, the per-mode kinds, and the image options older files
// kept in the preferences instead of the image format.
#include "formats/exportprefs.h"

#include "formats/formats.h"
#include "foundation/storednumber.h"
#include "formats/storedranges.h"

TS_REGISTER_TAGFILE_CLASS(TSExportPrefs);
TS_REGISTER_TAGFILE_CLASS(TSListSheetExportPrefs);
TS_REGISTER_TAGFILE_CLASS(TSResponseSheetExportPrefs);

TSExportPrefs::TSExportPrefs() { ExportKinds.fill(TSExportKind::ekXLS); }

void TSExportPrefs::SetProgramDefaults() {
  SetExportKind(TSExportMode::emSheet, TSExportKind::ekXLS);
  SetExportKind(TSExportMode::emChart, TSExportKind::ekPNG);
  SetExportKind(TSExportMode::emReport, TSExportKind::ekPDF);
  ExportMode = TSExportMode::emSheet;
}

void TSExportPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(444, &CSVExportFormat);
  for (TSExportMode mode : EnumValues<TSExportMode>()) {
    ATagFile.AppendEnum(445, mode);
    ATagFile.AddEnum(GetExportKind(mode));
  }
  ATagFile.AppendEnum(446, ExportMode);
  ATagFile.AppendEnum(447, ExportModeReportKind);
  ATagFile.AppendTagFileObject(448, &HTMExportFormat);
  ATagFile.AppendTagFileObject(1116, &IMGExportFormat);
  ATagFile.AppendSet(451, Options);
  // The password lives for the run only: documents and preferences get it empty, while a
  // copy through the clipboard (which Assign uses too) keeps it.
  ATagFile.AppendString(452, ATagFile.IsClipboard() ? Password : QString());
  ATagFile.AppendTagFileObject(453, &PDFExportFormat);
  ATagFile.AppendTagFileObject(455, &XLSExportFormat);
}

bool TSExportPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 444: ATagFile.NextTagFileObject(CSVExportFormat); return true;
    case 445: {
      // A mode or kind this build does not know leaves the kinds as they are.
      const auto mode = ATagFile.NextEnum<TSExportMode>();
      const auto kind = ATagFile.NextEnum<TSExportKind>();
      if (mode && kind) SetExportKind(*mode, *kind);
      return true;
    }
    case 446: NextEnumInto(ATagFile, ExportMode); return true;
    case 447: NextEnumInto(ATagFile, ExportModeReportKind); return true;
    case 448: ATagFile.NextTagFileObject(HTMExportFormat); return true;
    case 1116: ATagFile.NextTagFileObject(IMGExportFormat); return true;
    case 449: IMGExportFormat.CompressionFactor = NextIntegerIn(ATagFile, 1, 100); return true;
    case 450:
      IMGExportFormat.ImageSize = NextSizeIn(ATagFile, {MinImageSide, MinImageSide}, {MaxImageSide, MaxImageSide});
      return true;
    case 451:
      Options = ATagFile.NextSet<TSExportPrefsOption>();
      // Up to this version the image size options lived here; they belong to the image format.
      if (ATagFile.FileFormatVersion() <= Version7000000) {
        if (Options.Contains(TSExportPrefsOption::epoCustomIMGSize))
          IMGExportFormat.Options.Include(TSExportFormatOption::efoCustomImageSize);
        if (Options.Contains(TSExportPrefsOption::epoKeepIMGSizeRatio))
          IMGExportFormat.Options.Include(TSExportFormatOption::efoKeepImageSizeRatio);
        Options.Exclude(TSExportPrefsOption::epoCustomIMGSize).Exclude(TSExportPrefsOption::epoKeepIMGSizeRatio);
      }
      return true;
    case 452: Password = ATagFile.NextString(); return true;
    case 453: ATagFile.NextTagFileObject(PDFExportFormat); return true;
    case 455: ATagFile.NextTagFileObject(XLSExportFormat); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
