// The user store: Argon2id hashes, the store file's form, changes under the lock, and a
// damaged or locked store that is never rewritten.
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtCore/qstringliteral.h>

#include "fuzz/repositorytargets.h"
#include "repository/userstore.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A missing or unreadable file gives an empty array, just as an empty file does. A comparison of
// the bytes before and after a change therefore means something only once the store file exists,
// which is why those tests add a user or write the file first.
QByteArray ReadBytes(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so nothing of the former content remains. The file closes when the function
// returns, which flushes the bytes before the store reads them.
bool WriteBytes(const QString& APath, const QByteArray& ABytes) {
  QFile file(APath);
  return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
}

// Members are initialised in the order of their declaration: the path needs the folder and the
// store needs the path, so they must keep this order. Each test gets a fixture of its own, hence
// an empty folder with no store file until the first AddUser.
class UserStoreTest : public ::testing::Test {
 protected:
  UserStoreTest() { Store.HashCost = MinimumPasswordHashCost(); }

  QTemporaryDir Folder;
  QString FilePath = GetUserStorePath(Folder.path());
  TSFileUserStore Store{FilePath};
};

TEST(PasswordHash, VerifiesOnlyTheHashedPasswordAndIsSalted) {
  const QString hash = HashPassword(u"Sègreto#2024"_s, MinimumPasswordHashCost());
  ASSERT_TRUE(hash.startsWith(u"$argon2id$"_s));
  EXPECT_TRUE(VerifyPasswordHash(hash, u"Sègreto#2024"_s));
  // Near misses of the password: another case of the first letter, one character less, nothing at
  // all, and the letter without its accent.
  for (const QString& other : {u"sègreto#2024"_s, u"Sègreto#202"_s, u""_s, u"Segreto#2024"_s})
    EXPECT_FALSE(VerifyPasswordHash(hash, other)) << other.toStdString();
  // The same password at the same cost gives another text, because each hash carries its own salt.
  // Comparing two hash texts therefore can't check a password; VerifyPasswordHash has to.
  EXPECT_NE(HashPassword(u"Sègreto#2024"_s, MinimumPasswordHashCost()), hash);
  // A hash of libsodium's interactive level verifies the same way.
  EXPECT_TRUE(VerifyPasswordHash(HashPassword(u"abc"_s), u"abc"_s));
  // Texts that are no complete hash verify nothing: an empty one, the clear password itself, a
  // hash that lost its last four characters, and the bare prefix.
  for (const QString& damaged : {QString(), u"Sègreto#2024"_s, hash.left(hash.size() - 4), u"$argon2id$"_s})
    EXPECT_FALSE(VerifyPasswordHash(damaged, u"Sègreto#2024"_s));
}

TEST_F(UserStoreTest, KeepsHashesAndFactsNeverTheClearText) {
  // Codes with the store's own separators and non-ASCII letters survive.
  const QStringList codes{u"Admin"_s, u"Nicolò\tTab"_s, u"line\nbreak"_s, u"100%"_s};
  // Each password contains its code, for example "pw-Admin-Xy7!", so the searches below can tell
  // whose clear text they found.
  for (const QString& code : codes) ASSERT_EQ(Store.AddUser(code, u"pw-"_s + code + u"-Xy7!"_s, {}), UserStoreSuccess);
  ASSERT_EQ(Store.AddUser(u"short"_s, u"abc"_s, u"20240101120000"_s), UserStoreSuccess);

  const QByteArray bytes = ReadBytes(FilePath);
  // The code itself is expected in the file, so the search is for the code with the start of its
  // password.
  for (const QString& code : codes) EXPECT_FALSE(bytes.contains(("pw-" + code).toUtf8())) << code.toStdString();
  // Three letters may turn up by chance in the encoded text of a hash. The field separator after
  // them narrows the match to a field that ends with them.
  EXPECT_FALSE(bytes.contains("abc\t"));

  for (const QString& code : codes) {
    TSUserStoreEntry entry;
    ASSERT_EQ(Store.ReadUser(code, entry), UserStoreSuccess) << code.toStdString();
    EXPECT_TRUE(VerifyPasswordHash(entry.PasswordHash, u"pw-"_s + code + u"-Xy7!"_s));
    // A user just added still has the first access ahead. The facts on length and complexity are
    // kept beside the hash, since they can't be worked out from it later.
    EXPECT_TRUE(entry.IsFirstAccess);
    EXPECT_TRUE(entry.PasswordIsLongEnough);
  }
  TSUserStoreEntry entry;
  ASSERT_EQ(Store.ReadUser(u"short"_s, entry), UserStoreSuccess);
  EXPECT_FALSE(entry.PasswordIsLongEnough);
  EXPECT_FALSE(entry.PasswordIsComplex);
  EXPECT_EQ(entry.PasswordChangeTimeStamp, u"20240101120000"_s);
  // Codes are exact: the login matches them ignoring case, the store does not.
  EXPECT_EQ(Store.ReadUser(u"admin"_s, entry), UserStoreUnknownUser);
}

TEST_F(UserStoreTest, ChangesAPasswordOnlyForAKnownUser) {
  ASSERT_EQ(Store.AddUser(u"Admin"_s, u"first-one"_s, {}), UserStoreSuccess);
  const QByteArray before = ReadBytes(FilePath);
  // The refused change must leave the file as it was, byte for byte, which the next line checks.
  EXPECT_EQ(Store.SetPassword({u"Nobody"_s, u"Whatever1!"_s, u"20250102030405"_s}), UserStoreUnknownUser);
  EXPECT_EQ(ReadBytes(FilePath), before);

  ASSERT_EQ(Store.SetPassword({u"Admin"_s, u"Nuova#Pass1"_s, u"20250102030405"_s}), UserStoreSuccess);
  TSUserStoreEntry entry;
  ASSERT_EQ(Store.ReadUser(u"Admin"_s, entry), UserStoreSuccess);
  EXPECT_TRUE(VerifyPasswordHash(entry.PasswordHash, u"Nuova#Pass1"_s));
  EXPECT_FALSE(VerifyPasswordHash(entry.PasswordHash, u"first-one"_s));
  EXPECT_EQ(entry.PasswordChangeTimeStamp, u"20250102030405"_s);
  EXPECT_TRUE(entry.PasswordIsComplex);
  // A new password alone doesn't end the first access; that takes the separate CompleteFirstAccess
  // below.
  EXPECT_TRUE(entry.IsFirstAccess);

  ASSERT_EQ(Store.CompleteFirstAccess(u"Admin"_s), UserStoreSuccess);
  ASSERT_EQ(Store.ReadUser(u"Admin"_s, entry), UserStoreSuccess);
  EXPECT_FALSE(entry.IsFirstAccess);
  EXPECT_EQ(Store.CompleteFirstAccess(u"Nobody"_s), UserStoreUnknownUser);
}

TEST_F(UserStoreTest, AMissingStoreKnowsNobody) {
  TSUserStoreEntry entry;
  EXPECT_EQ(Store.ReadUser(u"Admin"_s, entry), UserStoreUnknownUser);
  EXPECT_EQ(Store.SetPassword({u"Admin"_s, u"Nuova#Pass1"_s, {}}), UserStoreUnknownUser);
  // A change refused for an unknown user must not leave a new, empty store behind.
  EXPECT_FALSE(QFile::exists(FilePath));
}

// Every damaged form: the store reads as damaged and a change never rewrites it.
TEST_F(UserStoreTest, ADamagedStoreIsNeverRewritten) {
  ASSERT_EQ(Store.AddUser(u"Admin"_s, u"first-one"_s, u"20240101120000"_s), UserStoreSuccess);
  const QByteArray good = ReadBytes(FilePath);
  const QList<QByteArray> lines = good.split('\n');
  ASSERT_GE(lines.size(), 2);
  const QByteArray hash = lines[1].split('\t')[1];
  // In order: an empty file, another version, no header, five fields instead of six, seven fields,
  // a flag of 2, a short time stamp, month 13 with day 99, clear text for a hash, a hash of
  // another Argon2 variant, an empty code, a code with a raw space, the same code twice, and an
  // empty line at the end.
  const QList<QByteArray> damagedForms{
      "",
      "USERSTORE\t2\n",
      "Admin\t" + hash + "\t\t1\t0\t0\n",
      "USERSTORE\t1\nAdmin\t" + hash + "\t\t1\t0\n",
      "USERSTORE\t1\nAdmin\t" + hash + "\t\t1\t0\t0\textra\n",
      "USERSTORE\t1\nAdmin\t" + hash + "\t\t2\t0\t0\n",
      "USERSTORE\t1\nAdmin\t" + hash + "\t2024\t1\t0\t0\n",
      "USERSTORE\t1\nAdmin\t" + hash + "\t20241399120000\t1\t0\t0\n",
      "USERSTORE\t1\nAdmin\tfirst-one\t\t1\t0\t0\n",
      "USERSTORE\t1\nAdmin\t$argon2i$v=19$m=8,t=1,p=1$c2FsdA$aGFzaA\t\t1\t0\t0\n",
      "USERSTORE\t1\n\t" + hash + "\t\t1\t0\t0\n",
      "USERSTORE\t1\nAd min\t" + hash + "\t\t1\t0\t0\n",
      "USERSTORE\t1\nAdmin\t" + hash + "\t\t1\t0\t0\nAdmin\t" + hash + "\t\t0\t0\t0\n",
      "USERSTORE\t1\nAdmin\t" + hash + "\t\t1\t0\t0\n\n",
  };
  for (const QByteArray& damaged : damagedForms) {
    SCOPED_TRACE(damaged.toStdString());
    ASSERT_TRUE(WriteBytes(FilePath, damaged));
    TSUserStoreEntry entry;
    EXPECT_EQ(Store.ReadUser(u"Admin"_s, entry), UserStoreDamaged);
    EXPECT_EQ(Store.SetPassword({u"Admin"_s, u"Nuova#Pass1"_s, {}}), UserStoreDamaged);
    // Adding a different user fails too: one bad record condemns the whole file, not just its own
    // user.
    EXPECT_EQ(Store.AddUser(u"Other"_s, u"Nuova#Pass1"_s, {}), UserStoreDamaged);
    EXPECT_EQ(ReadBytes(FilePath), damaged);
  }
  // The undamaged form reads.
  ASSERT_TRUE(WriteBytes(FilePath, good));
  TSUserStoreEntry entry;
  EXPECT_EQ(Store.ReadUser(u"Admin"_s, entry), UserStoreSuccess);
}

TEST_F(UserStoreTest, AChangeWaitsForTheLockAndGivesUp) {
  ASSERT_EQ(Store.AddUser(u"Admin"_s, u"first-one"_s, {}), UserStoreSuccess);
  const QByteArray before = ReadBytes(FilePath);
  // The lock is a file beside the store, with ".lock" added to its path. If the store locked
  // another name, the change below would succeed.
  QLockFile other(FilePath + u".lock"_s);
  ASSERT_TRUE(other.tryLock(0));
  // The store waits this long for the lock before it gives up, so the test loses only a moment.
  Store.LockTimeoutMSecs = 50;
  EXPECT_EQ(Store.SetPassword({u"Admin"_s, u"Nuova#Pass1"_s, {}}), UserStoreNotSaved);
  EXPECT_EQ(ReadBytes(FilePath), before);
  other.unlock();
  EXPECT_EQ(Store.SetPassword({u"Admin"_s, u"Nuova#Pass1"_s, {}}), UserStoreSuccess);
}

TEST_F(UserStoreTest, AStoreThatCannotBeWrittenAnswersNotSaved) {
  // The parent folders don't exist and AddUser doesn't make them. The answer is a failed save, not
  // a damaged store.
  TSFileUserStore nowhere(Folder.filePath(u"missing/folder/Datawarehouse.users"_s));
  nowhere.HashCost = MinimumPasswordHashCost();
  EXPECT_EQ(nowhere.AddUser(u"Admin"_s, u"first-one"_s, {}), UserStoreNotSaved);
}

TEST(UserStoreFuzz, CommittedSeedsAndDamagedImagesRunCleanly) {
  const QDir folder(ulmaro::test::TestDataPath(u"../fuzz/corpus/userstore"_s));
  const QStringList seeds = folder.entryList(QDir::Files, QDir::Name);
  // Without this check a wrong folder would give no seeds, and the loop would pass without running
  // anything.
  EXPECT_FALSE(seeds.isEmpty());
  QByteArray image;
  for (const QString& seed : seeds) {
    image = ReadBytes(folder.filePath(seed));
    EXPECT_EQ(FuzzUserStore(reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size())), 0);
  }
  // The two entries differ in every flag and in having a time stamp, and one code isn't ASCII, so
  // a mixed-up field shows in the comparison after the round trip.
  TSFileUserStore::TSEntries entries;
  entries.insert(u"Admin"_s, {HashPassword(u"x"_s, MinimumPasswordHashCost()), u"20240101120000"_s, true, false, false});
  entries.insert(u"Ròsa"_s, {HashPassword(u"y"_s, MinimumPasswordHashCost()), {}, false, true, true});
  image = TSFileUserStore::FormatUserStore(entries);
  TSFileUserStore::TSEntries back;
  ASSERT_TRUE(TSFileUserStore::ParseUserStore(image, back));
  EXPECT_EQ(back, entries);
  // Every proper prefix of the image, from no bytes to all but the last. The result isn't
  // compared; the run only has to come through.
  for (qsizetype size = 0; size < image.size(); ++size)
    FuzzUserStore(reinterpret_cast<const uint8_t*>(image.constData()), size_t(size));
  for (qsizetype i = 0; i < image.size(); ++i) {
    QByteArray damaged = image;
    // A tab separates fields, so each round splits a field or joins two lines at one place. The
    // fresh copy keeps the damage to a single byte.
    damaged[i] = '\t';
    FuzzUserStore(reinterpret_cast<const uint8_t*>(damaged.constData()), size_t(damaged.size()));
  }
}

}  // namespace
