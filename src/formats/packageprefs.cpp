// Package preferences: their records.
#include "formats/packageprefs.h"

#include "formats/formats.h"

TS_REGISTER_TAGFILE_CLASS(TSPackagePrefs);

void SetPackagePrefsOption(TSPackagePrefsOptions& AOptions, TSPackagePrefsOption AOption, int AMode) {
  SetOptionMode(AOptions, AOption, AMode);
}

void TSPackagePrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(1105, static_cast<qint32>(LocalizationLocaleId));
  ATagFile.AppendSet(653, Options);
  ATagFile.AppendString(654, Password);
  ATagFile.AppendSet(655, Permissions);
}

bool TSPackagePrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 1105: LocalizationLocaleId = static_cast<quint32>(ATagFile.NextInteger()); return true;
    case 653: Options = ATagFile.NextSet<TSPackagePrefsOption>(); return true;
    case 654: Password = ATagFile.NextString(); return true;
    case 655: Permissions = ATagFile.NextSet<TSPermission>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
