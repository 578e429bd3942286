// The user store: Argon2id hashes through libsodium, and the local store's file.
#include "repository/userstore.h"

#include <QFile>
#include <QLockFile>
#include <QUrl>

#include <sodium.h>

#include "foundation/helpers.h"
#include "foundation/perioddate.h"
#include "platform/atomicfile.h"

namespace {

// The first line of the file: its name and the version of its form.
constexpr QByteArrayView StoreHeader = "USERSTORE\t1";
// A store of many thousand users stays far below this; anything larger is not ours.
constexpr qsizetype MaxStoreSize = 16 * 1024 * 1024;
// IsHashText demands this prefix, so text made by another libsodium algorithm, such as one
// starting with $argon2i$, is refused both at login and when the file is parsed.
constexpr QByteArrayView HashPrefix = "$argon2id$";

bool InitSodium() {
  // sodium_init answers 0 the first time, 1 when the library is already set up and -1 on failure,
  // hence the >= 0. The static runs it once, even with several threads, and a failure is
  // remembered for the life of the process.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// The UTF-8 bytes of a password, wiped when they go.
class TSSecretBytes {
 public:
  explicit TSSecretBytes(const QString& AText) : FBytes(AText.toUtf8()) {}
  ~TSSecretBytes() {
    // A plain memset just before the buffer is freed could be dropped by the optimizer;
    // sodium_memzero is not.
    if (!FBytes.isEmpty()) sodium_memzero(FBytes.data(), std::size_t(FBytes.size()));
  }
  // QByteArray shares its buffer between copies, and data() on a shared one detaches first. With a
  // copy alive, the destructor would wipe a fresh duplicate and leave the password itself in
  // memory.
  TSSecretBytes(const TSSecretBytes&) = delete;
  TSSecretBytes& operator=(const TSSecretBytes&) = delete;
  const char* Data() const { return FBytes.constData(); }
  unsigned long long Size() const { return static_cast<unsigned long long>(FBytes.size()); }

 private:
  QByteArray FBytes;
};

// Exactly one character: a last field "1\r" from a file saved with Windows line ends is refused.
bool IsFlag(QByteArrayView AField) { return AField == "0" || AField == "1"; }

bool IsHashText(QByteArrayView AField) {
  // crypto_pwhash_STRBYTES counts the terminating zero, so the text itself must be shorter.
  if (!AField.startsWith(HashPrefix) || AField.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
  // Only printable ASCII without blanks passes, so a hash can hold neither the tab nor the newline
  // that separate fields and lines.
  for (const char c : AField)
    if (c <= ' ' || c > '~') return false;
  return true;
}

// A tab in a code becomes %09 and a newline %0A, so no user code can break the line format.
QByteArray EncodeCode(const QString& ACode) { return QUrl::toPercentEncoding(ACode); }

}  // namespace

TSPasswordHashCost DefaultPasswordHashCost() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

TSPasswordHashCost MinimumPasswordHashCost() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

// The salt is drawn anew for each call, so hashing one password twice gives two different texts;
// compare through VerifyPasswordHash, not by equality.
QString HashPassword(const QString& APassword, const TSPasswordHashCost& ACost) {
  if (!InitSodium()) return {};
  const TSSecretBytes password(APassword);
  char hash[crypto_pwhash_STRBYTES];
  // The algorithm is named rather than left to the library's default, so the result carries the
  // prefix IsHashText asks for.
  if (crypto_pwhash_str_alg(hash, password.Data(), password.Size(), ACost.OpsLimit, ACost.MemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return {};
  return QString::fromLatin1(hash);
}

bool VerifyPasswordHash(const QString& APasswordHash, const QString& APassword) {
  const QByteArray hash = APasswordHash.toLatin1();
  if (!InitSodium() || !IsHashText(hash)) return false;
  const TSSecretBytes password(APassword);
  return crypto_pwhash_str_verify(hash.constData(), password.Data(), password.Size()) == 0;
}

// ---- the local store

TSFileUserStore::TSFileUserStore(const QString& AFilePath) : FFilePath(AFilePath) {}

// On false, AEntries may still hold the users read before the bad line; the caller must discard
// it, as ReadUser and Change do.
bool TSFileUserStore::ParseUserStore(QByteArrayView ABytes, TSEntries& AEntries) {
  AEntries.clear();
  if (ABytes.size() > MaxStoreSize) return false;
  const QList<QByteArrayView> lines = [&] {
    QList<QByteArrayView> result;
    qsizetype start = 0;
    // A final newline adds no empty line: "H\nA\n" gives H and A. An empty line in the middle is
    // kept and fails the field count below.
    while (start < ABytes.size()) {
      qsizetype end = ABytes.indexOf('\n', start);
      if (end < 0) end = ABytes.size();
      result.append(ABytes.sliced(start, end - start));
      start = end + 1;
    }
    return result;
  }();
  if (lines.isEmpty() || lines.first() != StoreHeader) return false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    // Five tabs give six fields; an empty change stamp still keeps its place between two tabs.
    const QList<QByteArray> fields = lines[i].toByteArray().split('\t');
    if (fields.size() != 6) return false;
    const QString code = QUrl::fromPercentEncoding(fields[0]);
    // Only the form this store writes: a code that encodes back to other bytes is damage.
    if (code.isEmpty() || EncodeCode(code) != fields[0] || AEntries.contains(code)) return false;
    TDateTime changeTime = 0;
    // The parsed time serves only as a check; the entry keeps the stamp as text. An empty stamp is
    // allowed.
    if (!IsHashText(fields[1]) || (!fields[2].isEmpty() && !TryStampToDateTime(QString::fromLatin1(fields[2]), changeTime)))
      return false;
    if (!IsFlag(fields[3]) || !IsFlag(fields[4]) || !IsFlag(fields[5])) return false;
    TSUserStoreEntry entry;
    entry.PasswordHash = QString::fromLatin1(fields[1]);
    entry.PasswordChangeTimeStamp = QString::fromLatin1(fields[2]);
    entry.IsFirstAccess = fields[3] == "1";
    entry.PasswordIsLongEnough = fields[4] == "1";
    entry.PasswordIsComplex = fields[5] == "1";
    AEntries.insert(code, entry);
  }
  return true;
}

QByteArray TSFileUserStore::FormatUserStore(const TSEntries& AEntries) {
  QByteArray result = StoreHeader.toByteArray();
  const auto flag = [](bool AValue) { return AValue ? QByteArrayView("1") : QByteArrayView("0"); };
  // QMap runs in key order, so equal entries give the same bytes whatever order they were added
  // in.
  for (auto it = AEntries.cbegin(); it != AEntries.cend(); ++it) {
    result += '\n';
    result += EncodeCode(it.key());
    result += '\t' + it->PasswordHash.toLatin1() + '\t' + it->PasswordChangeTimeStamp.toLatin1() + '\t';
    result += flag(it->IsFirstAccess);
    result += '\t';
    result += flag(it->PasswordIsLongEnough);
    result += '\t';
    result += flag(it->PasswordIsComplex);
  }
  result += '\n';
  return result;
}

bool TSFileUserStore::ReadEntries(TSEntries& AEntries) const {
  AEntries.clear();
  QFile file(FFilePath);
  // Only a missing file counts as empty. An existing file of zero bytes has no header and is
  // reported as damaged.
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxStoreSize) return false;
  // One byte more than the limit is asked for, so a file that grew after the size check is refused
  // by the parser instead of being cut short.
  return ParseUserStore(file.read(MaxStoreSize + 1), AEntries);
}

// Takes no lock, and leaves AEntry untouched unless the answer is UserStoreSuccess.
int TSFileUserStore::ReadUser(const QString& AUserCode, TSUserStoreEntry& AEntry) {
  TSEntries entries;
  if (!ReadEntries(entries)) return UserStoreDamaged;
  const auto it = entries.constFind(AUserCode);
  if (it == entries.cend()) return UserStoreUnknownUser;
  AEntry = *it;
  return UserStoreSuccess;
}

int TSFileUserStore::Change(const std::function<int(TSEntries&)>& AChange) {
  QLockFile lock(FFilePath + QStringLiteral(".lock"));
  // A change takes well under a second; a lock older than this was left by a crash.
  lock.setStaleLockTime(60000);
  // The lock must be held before the entries are read: two changes starting from the same old
  // content would otherwise lose the first one written. It is released when the function returns,
  // after the save.
  if (!lock.tryLock(LockTimeoutMSecs)) return UserStoreNotSaved;
  TSEntries entries;
  if (!ReadEntries(entries)) return UserStoreDamaged;
  if (const int result = AChange(entries); result != UserStoreSuccess) return result;
  return SaveFileAtomically(FFilePath, FormatUserStore(entries)) ? UserStoreSuccess : UserStoreNotSaved;
}

namespace {

// The entry's password facts and hash for a new password; false when hashing failed.
bool SetEntryPassword(TSUserStoreEntry& AEntry, const QString& APassword, const TSPasswordHashCost& ACost) {
  // The hash comes first, so a failure leaves the entry as it was.
  const QString hash = HashPassword(APassword, ACost);
  if (hash.isEmpty()) return false;
  AEntry.PasswordHash = hash;
  AEntry.PasswordIsLongEnough = IsValidPassword(APassword, false);
  AEntry.PasswordIsComplex = IsValidPassword(APassword, true);
  return true;
}

}  // namespace

int TSFileUserStore::SetPassword(const TSLoginCredentials& ACredentials) {
  return Change([&](TSEntries& AEntries) {
    const auto it = AEntries.find(ACredentials.UserCode);
    if (it == AEntries.end()) return UserStoreUnknownUser;
    // Hashing runs while the lock is held, so a higher HashCost lengthens the wait of other
    // changes, which give up after LockTimeoutMSecs.
    if (!SetEntryPassword(*it, ACredentials.Password, HashCost)) return UserStoreNotSaved;
    it->PasswordChangeTimeStamp = ACredentials.PasswordChangeTimeStamp;
    return UserStoreSuccess;
  });
}

int TSFileUserStore::CompleteFirstAccess(const QString& AUserCode) {
  return Change([&](TSEntries& AEntries) {
    const auto it = AEntries.find(AUserCode);
    if (it == AEntries.end()) return UserStoreUnknownUser;
    it->IsFirstAccess = false;
    return UserStoreSuccess;
  });
}

int TSFileUserStore::AddUser(const QString& AUserCode, const QString& APassword,
                             const QString& APasswordChangeTimeStamp) {
  // ParseUserStore refuses an empty code, so storing one would make the whole file unreadable.
  if (AUserCode.isEmpty()) return UserStoreUnknownUser;
  return Change([&](TSEntries& AEntries) {
    TSUserStoreEntry entry;
    if (!SetEntryPassword(entry, APassword, HashCost)) return UserStoreNotSaved;
    entry.PasswordChangeTimeStamp = APasswordChangeTimeStamp;
    // The entry is built new, so replacing an existing user also sets IsFirstAccess back to true.
    AEntries.insert(AUserCode, entry);
    return UserStoreSuccess;
  });
}

QString GetUserStorePath(const QString& ASystemPath) { return ASystemPath + QStringLiteral("/Datawarehouse.users"); }
