// TSPackagePrefs: how a package document is protected and localised (language, locale,
// password, the permissions its readers get).
#pragma once

#include "formats/formatobject.h"
#include "formats/formattypes.h"

// Switches one option: AMode 1 includes it, 0 excludes it, -1 toggles it.
void SetPackagePrefsOption(TSPackagePrefsOptions& AOptions, TSPackagePrefsOption AOption, int AMode);

class TSPackagePrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSPackagePrefs, TSFormatObject)

 public:
  quint32 LocalizationLocaleId = 0;
  TSPackagePrefsOptions Options;
  // Kept in memory and in the package; the user preferences never write it to the registry.
  QString Password;
  TSPermissions Permissions;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
