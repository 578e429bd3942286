/*
 * Checks a registry-like store of keys and typed values that lives in text files in the user's
 * configuration folder. The first part of a key's path picks the file, so SOFTWARE goes to
 * software.ini and Backup to backup.ini. Tests mostly write through one object and read through
 * another, or plant a file by hand and see what the store makes of it. The last two install a hook
 * that hears of unreadable files; it refers to a local list, so they must take it out again before
 * they end.
 */
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <random>

#include <sys/stat.h>

namespace {

// Clears the folder before each test as well as after, so leftovers of a run that was broken off
// do no harm. StoreFolder() must not be empty here: QDir takes an empty path as the current
// folder.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override { QDir(TSRegistry::StoreFolder()).removeRecursively(); }
  void TearDown() override { QDir(TSRegistry::StoreFolder()).removeRecursively(); }
};

TEST_F(RegistryTest, StoreLivesInTheUsersConfigurationFolder) {
  EXPECT_EQ(TSRegistry::StoreFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tolvar");
  TSRegistry r;
  ASSERT_TRUE(r.OpenKey("SOFTWARE\\Tolvar\\Velkor7", true));
  // Creating the key is enough to write the file, even with no value in it.
  EXPECT_TRUE(QFile::exists(TSRegistry::StoreFolder() + "/software.ini"));
}

TEST_F(RegistryTest, ValuesOfEachTypeRoundTripAndKeysIgnoreCase) {
  TSRegistry w;
  // Without the create flag a missing key is not made, and opening it fails.
  EXPECT_FALSE(w.OpenKey("SOFTWARE\\Tolvar\\Velkor7", false));
  ASSERT_TRUE(w.OpenKey("SOFTWARE\\Tolvar\\Velkor7", true));
  // Line breaks, a tab, a backslash and the signs that mean something in such a file, with letters
  // beyond ASCII, must all come back unchanged.
  const QString awkward = QStringLiteral("riga 1\nriga 2\t\\ ; # [x] = città €");
  // The length is given because the first byte is zero, which would otherwise end the text at
  // once.
  const QByteArray bytes("\x00\x01\xff\n", 4);
  EXPECT_TRUE(w.WriteString("Testo", awkward));
  EXPECT_TRUE(w.WriteString("a=b;[c]", "nome strano"));
  EXPECT_TRUE(w.WriteInteger("Release", 7001004));
  EXPECT_TRUE(w.WriteInteger("Negative", -5));
  EXPECT_TRUE(w.WriteBinaryData("Dati", bytes));
  EXPECT_TRUE(w.WriteBinaryData("Empty", {}));

  TSRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly("software\\tolvar\\VELKOR7"));
  EXPECT_EQ(r.ReadString("testo"), awkward);
  EXPECT_EQ(r.ReadString("a=b;[c]"), u"nome strano");
  EXPECT_EQ(r.ReadInteger("Release"), 7001004);
  EXPECT_EQ(r.ReadInteger("Negative"), -5);
  EXPECT_EQ(r.ReadBinaryData("Dati"), bytes);
  // Empty data still has its type, so it differs from a missing value.
  EXPECT_EQ(r.GetDataType("Empty"), TSRegDataType::rdBinary);
  // Missing values and values of another type give the default.
  EXPECT_EQ(r.ReadInteger("Missing", 4000000), 4000000);
  EXPECT_EQ(r.ReadInteger("Testo", 9), 9);
  EXPECT_EQ(r.ReadString("Release", "x"), u"x");
  // Names are found in any case but listed as they were written, in the order of writing.
  EXPECT_EQ(r.GetValueNames(), (QStringList{"Testo", "a=b;[c]", "Release", "Negative", "Dati", "Empty"}));
  // A key opened read-only refuses the write and leaves the value alone.
  EXPECT_FALSE(r.WriteString("Testo", "read-only"));
  EXPECT_EQ(r.ReadString("Testo"), awkward);
}

TEST_F(RegistryTest, KeysSubkeysDeletionAndRenaming) {
  TSRegistry r;
  ASSERT_TRUE(r.OpenKey("SOFTWARE\\Tolvar\\Velkor7\\Recent File List", true));
  EXPECT_TRUE(r.WriteString("File1", "/a.sqry"));
  // A leading backslash starts from the top. Without it the path would be taken below the key that
  // is open, as with "Logins" further down.
  ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Tolvar\\Velkor7\\Logins", true));
  ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Tolvar\\Velkor7", false));  // exists through its subkeys
  EXPECT_EQ(r.GetKeyNames(), (QStringList{"Recent File List", "Logins"}));
  ASSERT_TRUE(r.OpenKey("Logins", false));  // relative to the open key
  EXPECT_EQ(r.CurrentPath(), u"SOFTWARE\\Tolvar\\Velkor7\\Logins");
  EXPECT_TRUE(r.WriteString("Old", "v"));
  EXPECT_TRUE(r.WriteString("Taken", "t"));
  // Refused because "Taken" exists and case does not count. The third renaming fails for another
  // reason: "Old" is gone by then.
  EXPECT_FALSE(r.RenameValue("Old", "taken"));
  EXPECT_TRUE(r.RenameValue("Old", "New"));
  EXPECT_FALSE(r.RenameValue("Old", "Newer"));
  EXPECT_EQ(r.ReadString("New"), u"v");
  EXPECT_TRUE(r.DeleteValue("New"));
  EXPECT_FALSE(r.DeleteValue("New"));
  EXPECT_FALSE(r.ValueExists("New"));
  r.CloseKey();
  // Deleting a key takes its subkeys with it. The key was closed first, so this path starts from
  // the top.
  EXPECT_TRUE(r.DeleteKey("SOFTWARE\\Tolvar\\Velkor7"));
  EXPECT_FALSE(r.KeyExists("SOFTWARE\\Tolvar\\Velkor7\\Logins"));
  EXPECT_FALSE(r.KeyExists("SOFTWARE\\Tolvar\\Velkor7"));
  // A path with a line break names no key.
  EXPECT_FALSE(r.OpenKey("SOFTWARE\\Bad\nKey", true));
}

TEST_F(RegistryTest, CopyKeyTakesSubkeysAndLeavesTheSource) {
  TSRegistry r;
  ASSERT_TRUE(r.OpenKey("SOFTWARE\\Tolvar\\Velkor5", true));
  r.WriteInteger("Release", 5000000);
  ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Tolvar\\Velkor5\\Toolbars\\Main", true));
  r.WriteBinaryData("Layout", QByteArray("\x01\x02", 2));
  r.CloseKey();
  // Velkor5 and Velkor50 share a beginning but only the first is the source.
  ASSERT_TRUE(r.OpenKey("SOFTWARE\\Tolvar\\Velkor50", true));
  r.CloseKey();
  // The target does not exist beforehand; the copy makes it, with values and subkeys at every
  // depth.
  EXPECT_TRUE(r.CopyKey("SOFTWARE\\Tolvar\\Velkor5", "SOFTWARE\\Tolvar\\Velkor7"));
  EXPECT_FALSE(r.CopyKey("SOFTWARE\\Tolvar\\Missing", "SOFTWARE\\Tolvar\\Velkor8"));
  // A key cannot be copied into itself, since the target would be part of what is being copied.
  EXPECT_FALSE(r.CopyKey("SOFTWARE\\Tolvar\\Velkor5", "SOFTWARE\\Tolvar\\Velkor5\\Inside"));
  ASSERT_TRUE(r.OpenKeyReadOnly("SOFTWARE\\Tolvar\\Velkor7"));
  EXPECT_EQ(r.ReadInteger("Release"), 5000000);
  EXPECT_EQ(r.GetKeyNames(), QStringList{"Toolbars"});
  ASSERT_TRUE(r.OpenKeyReadOnly("\\SOFTWARE\\Tolvar\\Velkor7\\Toolbars\\Main"));
  EXPECT_EQ(r.ReadBinaryData("Layout"), QByteArray("\x01\x02", 2));
  EXPECT_TRUE(r.KeyExists("\\SOFTWARE\\Tolvar\\Velkor5\\Toolbars\\Main"));
  // Across top keys, into another file.
  EXPECT_TRUE(r.CopyKey("\\SOFTWARE\\Tolvar\\Velkor5", "\\Backup\\Velkor5"));
  EXPECT_TRUE(r.KeyExists("\\Backup\\Velkor5\\Toolbars\\Main"));
  EXPECT_TRUE(QFile::exists(TSRegistry::StoreFolder() + "/backup.ini"));
}

TEST_F(RegistryTest, AFileThatIsNotOursIsNeverOverwritten) {
  QDir().mkpath(TSRegistry::StoreFolder());
  const QString path = TSRegistry::StoreFolder() + "/software.ini";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One sound section and value make this a store file, so the bad lines are merely passed over:
    // one without an equals sign, a number with a letter after it, and an unknown type. Only Name
    // remains.
    f.write("[SOFTWARE\\Tolvar\\Velkor7]\ngarbage line\nRelease=int:12x\nName=str:ok\nOther=zzz:1\n");
  }
  TSRegistry r;
  ASSERT_TRUE(r.OpenKey("SOFTWARE\\Tolvar\\Velkor7", false));
  EXPECT_EQ(r.GetValueNames(), QStringList{"Name"});
  // An unreadable file makes every write fail instead of replacing it.
  QFile::setPermissions(path, QFileDevice::WriteOwner);
  // Some accounts, such as root, can read the file whatever its permissions, so the check runs
  // only where opening really fails.
  if (!QFile(path).open(QIODevice::ReadOnly)) {
    EXPECT_FALSE(r.WriteString("Name", "new"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The old value is still there once the file can be read again, so the refused write changed
    // nothing on disk.
    EXPECT_EQ(r.ReadString("Name"), u"ok");
  }
}

TEST_F(RegistryTest, AnEscapeIsExactlyTwoHexDigitsAndAnythingElseStaysText) {
  QDir().mkpath(TSRegistry::StoreFolder());
  // In the file \x41 reads as "A", since 41 is its code in hexadecimal. A sign or a space, which
  // many number parsers accept, does not count as a digit, and a single digit is not enough.
  const struct {
    const char* Stored;
    QString Read;
  } cases[] = {
      {"a\\x41b", "aAb"},        {"\\x0a", "\n"},          {"\\x5C", "\\"},
      {"a\\x-db", "a\\x-db"},    {"\\x+1", "\\x+1"},       {"\\x 1", "\\x 1"},
      {"\\xg1", "\\xg1"},        {"\\x4", "\\x4"},         {"\\x", "\\x"},
  };
  for (const auto& c : cases) {
    {
      QFile f(TSRegistry::StoreFolder() + "/software.ini");
      // The inner block closes the file, so its text is on disk before the store reads it.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(QByteArray("[SOFTWARE\\Tolvar\\Velkor7]\nValue=str:") + c.Stored + "\n");
    }
    TSRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("SOFTWARE\\Tolvar\\Velkor7"));
    EXPECT_EQ(r.ReadString("Value"), c.Read) << c.Stored;
  }
}

// A store file that cannot be read as one (cut short, other bytes, beyond the size bound) is
// told of once and kept beside the new file as it was; the store reads the defaults and
// keeps what is written afterwards. A second such file never takes the first one's place.
TEST_F(RegistryTest, AnUnreadableFileIsToldOfOnceKeptAsideAndTheChangesAreSaved) {
  const QString key = QStringLiteral("SOFTWARE\\Tolvar\\Velkor7");
  const QString path = TSRegistry::StoreFolder() + "/software.ini";
  const QByteArray written("[SOFTWARE\\Tolvar\\Velkor7]\nRelease=int:7001004\nName=str:abcdef\n\n");
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(11);
  QByteArray noise(4096, '\0');
  for (char& byte : noise) byte = char(random());
  constexpr qint64 beyondBound = 64 * 1024 * 1024 + 1;
  // The first case stops after "Name=str:abc" with no line end; its lines look sound, yet the file
  // must count as damaged.
  const struct {
    const char* Name;
    QByteArray Bytes;
    qint64 Size;  // a sparse file of this size when the bytes are empty
  } cases[] = {
      {"cut short", written.left(written.indexOf("def")), 0},
      {"random bytes", noise, 0},
      {"text of another kind", "Caro diario,\n[oggi]\n", 0},
      {"beyond the size bound", {}, beyondBound},
  };
  QStringList told;
  // Each call adds one entry, the file's path and the kept one's joined by a bar, so the list's
  // size tells how often the user would be told.
  SetUnreadableStoreHook([&](const QString& AFilePath, const QString& AKeptPath) { told << AFilePath + '|' + AKeptPath; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(TSRegistry::StoreFolder()).removeRecursively();
    QDir().mkpath(TSRegistry::StoreFolder());
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // Resizing sets the length without writing 64 MiB of data.
      if (c.Bytes.isEmpty()) ASSERT_TRUE(f.resize(c.Size));
      else f.write(c.Bytes);
    }
    told.clear();
    TSRegistry r;
    // The first access finds the damage and moves the file aside. The key is then missing, as in a
    // new store.
    EXPECT_FALSE(r.OpenKeyReadOnly(key));
    EXPECT_EQ(told, QStringList{path + '|' + path + ".unreadable"});
    QFile kept(path + ".unreadable");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    if (c.Bytes.isEmpty()) {
      EXPECT_EQ(kept.size(), c.Size);
    } else {
      EXPECT_EQ(kept.readAll(), c.Bytes);
    }
    kept.close();
    ASSERT_TRUE(r.OpenKey(key, true));
    ASSERT_TRUE(r.WriteString("Name", "nuovo"));
    // A second object must find the new value in the new file and raise no second report.
    TSRegistry again;
    ASSERT_TRUE(again.OpenKeyReadOnly(key));
    EXPECT_EQ(again.ReadString("Name"), u"nuovo");
    EXPECT_EQ(told.size(), 1);
    // Looked at once more after the writes, which must not have touched the kept file.
    if (c.Bytes.isEmpty()) {
      EXPECT_EQ(QFileInfo(kept.fileName()).size(), c.Size);
    }
  }
  // Damaged again: the file kept the first time stays as it is.
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The store folder is not cleared this time, so the large file of the last case still holds
    // the first name and the noise has to go to ".unreadable.2".
    f.write(noise);
  }
  told.clear();
  // Merely asking whether a key exists reads the file, and so is enough to set off the report.
  EXPECT_FALSE(TSRegistry().KeyExists(key));
  EXPECT_EQ(told, QStringList{path + '|' + path + ".unreadable.2"});
  EXPECT_EQ(QFileInfo(path + ".unreadable").size(), beyondBound);
  SetUnreadableStoreHook({});
}


// A folder, or a pipe, where the store file belongs cannot be read as one: it is told of once
// and moved aside with what it holds, and the store keeps what is written afterwards. When it
// cannot be moved aside it is told of once as kept in place, every write fails, and it stays
// as it was.
TEST_F(RegistryTest, AnEntryThatIsNoFileIsToldOfOnceAndNeverWrittenOver) {
  const QString key = QStringLiteral("SOFTWARE\\Tolvar\\Velkor7");
  const QString path = TSRegistry::StoreFolder() + "/software.ini";
  QStringList told;
  SetUnreadableStoreHook([&](const QString& AFilePath, const QString& AKeptPath) { told << AFilePath + '|' + AKeptPath; });
  const struct {
    const char* Name;
    bool Folder;
  } cases[] = {{"a folder", true}, {"a pipe", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(TSRegistry::StoreFolder()).removeRecursively();
    QDir().mkpath(TSRegistry::StoreFolder());
    if (c.Folder) {
      ASSERT_TRUE(QDir().mkpath(path));
      // The file inside shows that the folder is moved with its content and not emptied or made
      // anew.
      QFile inside(path + "/dentro.txt");
      ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
      inside.write("del utente\n");
    } else {
      // Opening a pipe to read normally waits for a writer, and none comes here, so a store that
      // opened it like a file would hang the test.
      ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    told.clear();
    TSRegistry r;
    EXPECT_FALSE(r.OpenKeyReadOnly(key));
    EXPECT_EQ(told, QStringList{path + '|' + path + ".unreadable"});
    ASSERT_TRUE(r.OpenKey(key, true));
    ASSERT_TRUE(r.WriteString("Name", "nuovo"));
    TSRegistry again;
    ASSERT_TRUE(again.OpenKeyReadOnly(key));
    EXPECT_EQ(again.ReadString("Name"), u"nuovo");
    EXPECT_EQ(told.size(), 1);
    const QFileInfo kept(path + ".unreadable");
    if (c.Folder) {
      ASSERT_TRUE(kept.isDir());
      QFile inside(kept.filePath() + "/dentro.txt");
      ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
      EXPECT_EQ(inside.readAll(), "del utente\n");
    } else {
      // What was kept exists but is no regular file: the pipe itself was moved, not copied into
      // one.
      EXPECT_FALSE(kept.isFile());
      EXPECT_TRUE(kept.exists());
    }
  }

  // Every name to keep it aside under is taken: the folder stays, and nothing replaces it.
  QDir(TSRegistry::StoreFolder()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(path));
  // Takes all hundred names, from ".unreadable" and ".unreadable.2" to ".unreadable.100", so
  // nothing can be moved aside.
  for (int i = 1; i <= 100; ++i) {
    QFile taken(path + ".unreadable" + (i > 1 ? '.' + QString::number(i) : QString()));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  }
  told.clear();
  TSRegistry r;
  EXPECT_FALSE(r.OpenKeyReadOnly(key));
  EXPECT_FALSE(r.OpenKey(key, true));
  EXPECT_FALSE(TSRegistry().KeyExists(key));
  // The same path twice means kept in place. Three attempts through two objects give a single
  // report.
  EXPECT_EQ(told, QStringList{path + '|' + path});
  EXPECT_TRUE(QFileInfo(path).isDir());
  // Still empty, so no attempt left a file inside the folder.
  EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  SetUnreadableStoreHook({});
}

}  // namespace
