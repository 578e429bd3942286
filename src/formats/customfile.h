// TSCustomFile, the base of every document file (query, package, work area): the head of
// its file (kind number and format version), loading and saving under an exclusive file
// lock, and the document factory.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "foundation/types.h"
#include "platform/filelock.h"
#include "repository/playgroundobject.h"

inline constexpr int CustomFileFormatVersionFileTag = 303;
inline constexpr int CustomFileOldHeaderFileTag = 310;

// The number that heads the files of a kind: 1000 queries, 2000 packages, 3000 work areas.
int CustomFileKindNumber(TSCustomFileKind AKind);

class TSCustomFile : public TSPlayGroundObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSCustomFile, TSPlayGroundObject)

 public:
  explicit TSCustomFile(TSObject* AOwner = nullptr);
  ~TSCustomFile() override;

  // The format version read from the file.
  qint32 FileFormatVersion = CurrentFileFormatVersion;
  // Held while the document is open and may be saved.
  TSFileLock FileHandle;
  TSCustomFileFlags Flags;
  // The release of the program that last wrote the file.
  qint32 ProductRelease = 0;
  // A reader that has told the user why it failed (or that the user cancelled) says so,
  // so that the loading adds no read error on top.
  void SetReadFailureReported() { FReadFailureReported = true; }

  const QString& GetFilePath() const { return FFilePath; }
  virtual void SetFilePath(const QString& AFilePath) { FFilePath = AFilePath; }
  // The file's folder, else the user's custom-files folder.
  QString InitialDir() const;
  bool Modified() const { return States.Contains(TSObjectState::osModified); }
  // Saved somewhere, yet not locked: others may be changing the file.
  bool Readonly() const { return !FFilePath.isEmpty() && !FileHandle.IsLocked(); }
  // The file name of the path.
  QString GetCaption() const override;
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

  virtual TSCustomFileKind Kind() const = 0;
  virtual bool CheckPassword() { return true; }
  virtual void SetModified(bool AValue) { SetState(TSObjectState::osModified, AValue); }
  virtual bool CheckPermissions() { return true; }
  virtual bool HasPermission(TSPermission APermission) const {
    Q_UNUSED(APermission);
    return true;
  }
  virtual void Init() {}
  // A document without its own rule takes no lock.
  virtual bool LockFile();
  bool UnlockFile();

  int GetKindNumber() const { return CustomFileKindNumber(Kind()); }
  // The current number of the kind, or its legacy one (which marks the document cffLegacy).
  bool CheckKindNumber(int AKindNumber);

  // Reads the document; the caller frees the object when it answers false.
  bool LoadFromFile(const QString& AFilePath) override;
  // Writes the document over AFilePath atomically, then locks the file again.
  bool SaveToFile(const QString& AFilePath) override;
  // After the kind record: the format version, an old header section, then the content.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  // The kind record (not in clipboard images), the format version, the content, the end tag.
  void WriteToTagFile(TSTagFile& ATagFile) const override;

 protected:
  // The records that files of earlier versions begin with after tag 310; the record
  // that ends the section is left for the content.
  virtual void ReadHeader(TSTagFile& ATagFile) { Q_UNUSED(ATagFile); }
  // The content records; every tag that no class of the chain knows is skipped.
  virtual bool ReadContent(TSTagFile& ATagFile) { return ReadRecords(ATagFile); }
  // True when a failed reading has already told the user (or the user cancelled), so
  // that no read error is shown on top.
  bool FReadFailureReported = false;

 private:
  QString FFilePath;
};

// The document factory: a new document of the kind (Init called); nullptr for a kind whose
// library is not linked. The caller owns it.
std::unique_ptr<TSCustomFile> CreateCustomFile(TSCustomFileKind AKind);
// The libraries that hold the document classes register their makers.
bool RegisterCustomFileClass(TSCustomFileKind AKind, std::function<std::unique_ptr<TSCustomFile>()> ACreate);

// The number that headed files of the kind in the previous major version: 1 packages, 0
// queries; work areas had none (-1).
int GetLegacyKindNumber(TSCustomFileKind AKind);
// Reads a query or package file of the previous major version into ADocument; the legacy
// import installs it. Without one such files fail to load with message 9372, as they do after
// a failed reading that did not tell the user why (SetReadFailureReported).
using TSLegacyFileReader = std::function<bool(TSCustomFile& ADocument, TSTagFile& ATagFile)>;
void SetLegacyFileReader(TSLegacyFileReader AReader);
