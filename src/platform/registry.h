// TSRegistry, the store of the current user's settings that stands where the system
// registry was: keys named by backslash paths ("SOFTWARE\Tolvar\Velkor7"), compared
// ignoring case, each holding named string, integer and binary values. Keys live in
// INI files, one per top key (the first part of the path), under
// $XDG_CONFIG_HOME/Tolvar/; every change is written at once and atomically, so that a
// crash never leaves a half-written file and several instances see each other's changes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

enum class TSRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

class TSRegistry {
 public:
  TSRegistry() = default;

  // Paths start from the root when they begin with "\" or no key is open, else from the
  // open key. ACanCreate makes the key (and its parents) when missing.
  bool OpenKey(const QString& AKey, bool ACanCreate);
  // As OpenKey without creating; every write then fails.
  bool OpenKeyReadOnly(const QString& AKey);
  void CloseKey();
  bool HasCurrentKey() const { return !FCurrentPath.isEmpty(); }
  // The open key's path from the root, without leading "\".
  const QString& CurrentPath() const { return FCurrentPath; }

  bool KeyExists(const QString& AKey) const;
  // The names of the open key's direct subkeys and values.
  QStringList GetKeyNames() const;
  QStringList GetValueNames() const;
  bool ValueExists(const QString& AName) const;
  TSRegDataType GetDataType(const QString& AName) const;

  // Reading a missing value or one of another type gives the default.
  QString ReadString(const QString& AName, const QString& ADefault = {}) const;
  int ReadInteger(const QString& AName, int ADefault = 0) const;
  QByteArray ReadBinaryData(const QString& AName) const;
  bool WriteString(const QString& AName, const QString& AValue);
  bool WriteInteger(const QString& AName, int AValue);
  bool WriteBinaryData(const QString& AName, const QByteArray& AValue);
  bool DeleteValue(const QString& AName);
  // False when the old value is missing or the new name is taken.
  bool RenameValue(const QString& AOldName, const QString& ANewName);

  // Deletes a key with every subkey.
  bool DeleteKey(const QString& AKey);
  // Copies a key with its values and every subkey onto ATarget (made when missing); the
  // source stays. False when the source does not exist or the target lies inside it.
  bool CopyKey(const QString& ASource, const QString& ATarget);

  // The folder of the store's files.
  static QString StoreFolder();

 private:
  QString Resolve(const QString& AKey) const;
  template <typename F>
  bool Change(F&& AChange);

  QString FCurrentPath;
  bool FReadOnly = false;
};

// Told, on the thread that read it, of a store file that could not be read as one (cut
// short, of other bytes, over the size bound, a folder or anything but a file): AFilePath,
// and AKeptPath, the name it was moved aside to, beside the new file that the store then
// writes. A file that cannot be opened, or an unreadable one that could not be moved, stays
// where it is: AKeptPath is AFilePath, it is never written over (no change is kept), and it
// is told of once. Readers of the store then get their defaults. The program shows it as a
// message.
using TSUnreadableStoreHook = std::function<void(const QString& AFilePath, const QString& AKeptPath)>;
void SetUnreadableStoreHook(TSUnreadableStoreHook AHook);

// Told, on the thread that wrote, of a store file that could not be written (a read-only
// folder or file, a full disk): what the user changed is lost. Told once per run, that is
// once after each installation of the hook. The program shows it as a message.
using TSUnwritableStoreHook = std::function<void(const QString& AFilePath)>;
void SetUnwritableStoreHook(TSUnwritableStoreHook AHook);
