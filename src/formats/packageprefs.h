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
  // The package's password as a salted Argon2id hash (libsodium's text form), never the
  // password: a package travels, and its records can be read by anyone who has it. The
  // user preferences never write it to the registry.
  QString PasswordHash;
  TSPermissions Permissions;

  // Keeps the hash of APassword; an empty password clears it.
  void SetPassword(const QString& APassword);
  bool HasPassword() const { return !PasswordHash.isEmpty(); }
  // Whether APassword is the package's (exactly, case and length included); without a
  // hash only the empty password is.
  bool VerifyPassword(const QString& APassword) const;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
