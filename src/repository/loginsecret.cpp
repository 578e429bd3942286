// Salted SHA-256 digests of the login passwords typed since start.
#include "repository/loginsecret.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>

namespace {

struct TSLoginSecretDigests {
  QByteArray Salt;
  QSet<QByteArray> Digests;
};

// The static is built on the first call, so the salt is drawn once and stays the same; digests
// made under different salts would not match.
TSLoginSecretDigests& LoginSecretDigests() {
  static TSLoginSecretDigests digests = [] {
    TSLoginSecretDigests result;
    result.Salt.resize(16);
    QRandomGenerator::system()->generate(result.Salt.begin(), result.Salt.end());
    return result;
  }();
  return digests;
}

QByteArray LoginSecretDigest(QStringView AText) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(LoginSecretDigests().Salt);
  // Hashes the UTF-16 code units as raw bytes: "abc" adds 6 bytes after the 16 of the salt.
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(AText.utf16()), AText.size() * qsizetype(sizeof(char16_t))));
  return hash.result();
}

}  // namespace

void RememberLoginSecret(const QString& APassword) {
  if (APassword.isEmpty()) return;
  LoginSecretDigests().Digests.insert(LoginSecretDigest(APassword));
}

bool IsLoginSecret(QStringView AText) {
  const TSLoginSecretDigests& digests = LoginSecretDigests();
  // An empty text or an empty set is answered without hashing anything.
  return !AText.isEmpty() && !digests.Digests.isEmpty() && digests.Digests.contains(LoginSecretDigest(AText));
}

// Only the digests go; the salt stays, so passwords remembered later still compare correctly.
void ForgetLoginSecrets() { LoginSecretDigests().Digests.clear(); }
