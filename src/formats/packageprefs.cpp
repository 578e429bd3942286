// Package preferences: their records; the password is kept and written as its hash.
#include "formats/packageprefs.h"

#include "formats/formats.h"
#include "repository/userstore.h"

TS_REGISTER_TAGFILE_CLASS(TSPackagePrefs);

void SetPackagePrefsOption(TSPackagePrefsOptions& AOptions, TSPackagePrefsOption AOption, int AMode) {
  SetOptionMode(AOptions, AOption, AMode);
}

namespace {

constexpr QStringView PasswordHashPrefix = u"$argon2id$";

}  // namespace

void TSPackagePrefs::SetPassword(const QString& APassword) {
  PasswordHash = APassword.isEmpty() ? QString() : HashPassword(APassword);
}

bool TSPackagePrefs::VerifyPassword(const QString& APassword) const {
  // A package protected with an empty password opens with an empty entry.
  if (PasswordHash.isEmpty()) return APassword.isEmpty();
  return VerifyPasswordHash(PasswordHash, APassword);
}

void TSPackagePrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(1105, static_cast<qint32>(LocalizationLocaleId));
  ATagFile.AppendSet(653, Options);
  ATagFile.AppendString(654, PasswordHash);
  ATagFile.AppendSet(655, Permissions);
}

bool TSPackagePrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 1105: LocalizationLocaleId = static_cast<quint32>(ATagFile.NextInteger()); return true;
    case 653: Options = ATagFile.NextSet<TSPackagePrefsOption>(); return true;
    case 654: {
      // Files of earlier versions hold the password itself: it is hashed at once, so that
      // only its hash stays in memory and goes into the next save.
      const QString text = ATagFile.NextString();
      PasswordHash = text.isEmpty() || text.startsWith(PasswordHashPrefix) ? text : HashPassword(text);
      return true;
    }
    case 655: Permissions = ATagFile.NextSet<TSPermission>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
