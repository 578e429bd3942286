// The user store: what a data warehouse keeps of its users' passwords (a salted Argon2id
// hash, the time of the last change, whether the user ever logged in), never the passwords.
#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <cstddef>
#include <functional>

// The credentials of the user logged in through a connection: what the user typed, never a
// stored password. A password change builds one and hands it to the store.
struct TSLoginCredentials {
  QString UserCode;
  QString Password;
  // 14 digits "yyyymmddhhnnss", or empty.
  QString PasswordChangeTimeStamp;
};

// What the store keeps of one user. The two facts about the password are taken from the
// clear text when it is set, so that the password rules can be checked at login without it.
struct TSUserStoreEntry {
  QString PasswordHash;
  QString PasswordChangeTimeStamp;
  bool IsFirstAccess = true;
  bool PasswordIsLongEnough = false;
  bool PasswordIsComplex = false;

  bool operator==(const TSUserStoreEntry&) const = default;
};

// The store's answers: a refusal of the login or of the change is 16, as the login codes.
inline constexpr int UserStoreSuccess = 0;
inline constexpr int UserStoreDamaged = 1;
inline constexpr int UserStoreNotSaved = 5;
inline constexpr int UserStoreUnknownUser = 16;

// The cost of a new hash: libsodium's interactive level by default; a hash records its own
// cost, so any level verifies.
struct TSPasswordHashCost {
  unsigned long long OpsLimit;
  std::size_t MemLimit;
};
TSPasswordHashCost DefaultPasswordHashCost();
// The least cost libsodium accepts, for tests and fixtures that hash many passwords.
TSPasswordHashCost MinimumPasswordHashCost();

// A salted Argon2id hash of the password in libsodium's text form; empty when hashing failed
// (out of memory).
QString HashPassword(const QString& APassword, const TSPasswordHashCost& ACost = DefaultPasswordHashCost());
// Whether the password is the one hashed (in constant time); false for an empty or damaged hash.
bool VerifyPasswordHash(const QString& APasswordHash, const QString& APassword);

// The store as the user manager uses it; local in LAN mode, the remote access service in
// socket mode.
class TSUserStore {
 public:
  virtual ~TSUserStore() = default;
  // Where the store is, for messages.
  virtual QString Location() const = 0;
  // 0 with the user's entry; 16 for a user code the store does not know; 1 when the store
  // cannot be read.
  virtual int ReadUser(const QString& AUserCode, TSUserStoreEntry& AEntry) = 0;
  // Stores the hash of the credentials' password and their change stamp for the user code:
  // 0; 16 for a user code the store does not know; another code when it could not be saved.
  virtual int SetPassword(const TSLoginCredentials& ACredentials) = 0;
  // Records the user's first completed login; answers as SetPassword.
  virtual int CompleteFirstAccess(const QString& AUserCode) = 0;
};

// The local store: one file beside the data warehouse's configuration, replaced whole at
// each change, under a lock file, since several machines may share the folder.
class TSFileUserStore : public TSUserStore {
 public:
  explicit TSFileUserStore(const QString& AFilePath);

  TSPasswordHashCost HashCost = DefaultPasswordHashCost();
  // How long a change waits for another one to finish.
  int LockTimeoutMSecs = 10000;

  QString Location() const override { return FFilePath; }
  int ReadUser(const QString& AUserCode, TSUserStoreEntry& AEntry) override;
  int SetPassword(const TSLoginCredentials& ACredentials) override;
  int CompleteFirstAccess(const QString& AUserCode) override;

  // For the administration tool and fixtures: adds the user, or replaces its entry, with a
  // password; the user is at its first access.
  int AddUser(const QString& AUserCode, const QString& APassword, const QString& APasswordChangeTimeStamp);

  // The file's form. Parsing refuses the whole file when any line is malformed (a change
  // must never rewrite a store it could not read whole).
  using TSEntries = QMap<QString, TSUserStoreEntry>;
  static bool ParseUserStore(QByteArrayView ABytes, TSEntries& AEntries);
  static QByteArray FormatUserStore(const TSEntries& AEntries);

 private:
  // Reads the whole store; a missing file is an empty store.
  bool ReadEntries(TSEntries& AEntries) const;
  // Runs AChange on the entries under the lock and writes them back when it answers 0.
  int Change(const std::function<int(TSEntries&)>& AChange);

  QString FFilePath;
};

// The store file of a data warehouse whose configuration is in ASystemPath.
QString GetUserStorePath(const QString& ASystemPath);
