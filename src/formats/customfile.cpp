// The document file base: the kind check, loading with the lock and its question, atomic
// saving, the factory and the hook of the legacy import.
#include "formats/customfile.h"

#include <QDir>
#include <QFileInfo>

#include <map>

#include "foundation/exceptiontext.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "formats/documenthost.h"
#include "repository/productfile.h"

namespace {

// Builds, loads and saves documents kept as tag files. Loading accepts the kind number, reads the
// records, then applies the permission, password and lock checks in that order, because the rights
// become known only from the content. Saving gives up the lock, replaces the file and locks again.
// The maker table and the legacy reader are function-local statics, so registrations that run
// before main already find them built.
std::map<TSCustomFileKind, std::function<std::unique_ptr<TSCustomFile>()>>& CustomFileClasses() {
  static std::map<TSCustomFileKind, std::function<std::unique_ptr<TSCustomFile>()>> classes;
  return classes;
}

// Holds an empty function until SetLegacyFileReader fills it; ReadFromTagFile tests it first,
// since calling an empty std::function throws.
TSLegacyFileReader& LegacyFileReader() {
  static TSLegacyFileReader reader;
  return reader;
}

// Ends the wait level of a load on every way out.
struct TSWaitScope {
  TSWaitScope() { BeginWait(); }
  ~TSWaitScope() { EndWait(); }
};

}  // namespace

int CustomFileKindNumber(TSCustomFileKind AKind) {
  switch (AKind) {
    case TSCustomFileKind::cfkQuery: return 1000;
    case TSCustomFileKind::cfkPackage: return 2000;
    case TSCustomFileKind::cfkWorkArea: return 3000;
  }
  return -1;
}

// Zero is a valid number here (queries), so "none" is -1 and callers must test for a negative
// value.
int GetLegacyKindNumber(TSCustomFileKind AKind) {
  switch (AKind) {
    case TSCustomFileKind::cfkQuery: return 0;
    case TSCustomFileKind::cfkPackage: return 1;
    case TSCustomFileKind::cfkWorkArea: return -1;
  }
  return -1;
}

void SetLegacyFileReader(TSLegacyFileReader AReader) { LegacyFileReader() = std::move(AReader); }

std::unique_ptr<TSCustomFile> CreateCustomFile(TSCustomFileKind AKind) {
  const auto found = CustomFileClasses().find(AKind);
  if (found == CustomFileClasses().end()) return nullptr;
  std::unique_ptr<TSCustomFile> result = found->second();
  // Init runs after construction because a virtual call inside the base constructor would not
  // reach the derived override.
  result->Init();
  return result;
}

bool RegisterCustomFileClass(TSCustomFileKind AKind, std::function<std::unique_ptr<TSCustomFile>()> ACreate) {
  // A second registration of the same kind replaces the first.
  CustomFileClasses()[AKind] = std::move(ACreate);
  return true;
}

// ---- TSCustomFile ---------------------------------------------------------------------

TSCustomFile::TSCustomFile(TSObject* AOwner) : TSPlayGroundObject(AOwner), ProductRelease(Product().Release) {}

TSCustomFile::~TSCustomFile() { UnlockFile(); }

QString TSCustomFile::InitialDir() const {
  if (!FFilePath.isEmpty()) return QFileInfo(FFilePath).absolutePath();
  return DocumentHost().CustomFilesFolder();
}

QString TSCustomFile::GetCaption() const { return FFilePath.isEmpty() ? QString() : QFileInfo(FFilePath).fileName(); }

// True means that nothing stands in the way, not that a lock is held.
bool TSCustomFile::LockFile() {
  FileHandle.Unlock();
  return true;
}

bool TSCustomFile::UnlockFile() { return FileHandle.Unlock(); }

// A query accepts 1000, or 0, which also sets cffLegacy; it refuses 1. Work areas accept 3000
// alone, as their -1 fails the sign test even if a file holds -1. The flag later sends
// ReadFromTagFile to the legacy reader.
bool TSCustomFile::CheckKindNumber(int AKindNumber) {
  if (AKindNumber == GetKindNumber()) return true;
  const int legacy = GetLegacyKindNumber(Kind());
  if (legacy < 0 || AKindNumber != legacy) return false;
  Flags.Include(TSCustomFileFlag::cffLegacy);
  return true;
}

bool TSCustomFile::LoadFromFile(const QString& AFilePath) {
  if (!QFileInfo::exists(AFilePath)) {
    NotifyEvent(9101, {AFilePath});
    return false;
  }
  // Set before reading because LockFile overrides lock the stored path; a failed load leaves it
  // set.
  SetFilePath(AFilePath);
  const QString fileName = QFileInfo(AFilePath).fileName();
  const TSWaitScope wait;
  NotifyStatus(6531, {QFileInfo(AFilePath).absoluteFilePath()});

  const std::unique_ptr<TSTagFile> tagFile =
      TSTagFile::CreateTagFileFromFile(AFilePath, {TSTagFileFlag::tffUseStyleCache}, true);
  bool kindAccepted = false;
  if (tagFile && !tagFile->IsEOF()) {
    try {
      bool isNull = false;
      const int kindNumber = tagFile->NextInteger(&isNull);
      kindAccepted = !isNull && CheckKindNumber(kindNumber);
      if (kindAccepted) {
        tagFile->Flags.Include(TSTagFileFlag::tffCanModify);
        // Moves past the kind record, so that ReadFromTagFile starts at the record after it, as it
        // does for a clipboard image, which has none.
        tagFile->Next();
      }
    } catch (const std::exception&) {
      kindAccepted = false;
    }
  }
  if (!kindAccepted) {
    NotifyEvent(9372, {fileName});
    return false;
  }

  bool result = false;
  FReadFailureReported = false;
  try {
    result = ReadFromTagFile(*tagFile);
  } catch (const TSTagFileAbort&) {
  } catch (const std::exception& e) {
    // The first text wins: a message the tag file already holds is closer to the cause.
    if (tagFile->ExceptionMessage.isEmpty()) tagFile->ExceptionMessage = ExceptionText(e);
  }
  if (!result) {
    if (!FReadFailureReported && !tagFile->NotifyError(AFilePath)) NotifyEvent(9372, {fileName});
    return false;
  }
  // A damaged part that the reading left out (the rest of the document is whole) is
  // reported once.
  if (!FReadFailureReported) tagFile->NotifyError(AFilePath);
  if (!HasPermission(TSPermission::peLoad)) {
    NotifyEvent(9451, {fileName});
    return false;
  }
  if (!CheckPermissions()) {
    NotifyEvent(9047, {fileName});
    return false;
  }
  // A legacy import asks for its document's password while reading it.
  if (!Flags.Contains(TSCustomFileFlag::cffLegacy) && !CheckPassword()) return false;
  // A file that cannot be written opens read-only, and the user is told why; the question
  // is for a lock held elsewhere.
  if (!LockFile()) {
    if (FileHandle.RefusedAsReadOnly())
      NotifyEvent(9979, {fileName});
    else if (NotifyEvent(7112, {fileName}) != TSMsgAnswer::Yes)
      return false;
  }
  // Reading itself changed something, so the document starts out modified.
  if (tagFile->Flags.Contains(TSTagFileFlag::tffModified)) {
    if (tagFile->Flags.Contains(TSTagFileFlag::tffInvalid)) NotifyEvent(8423, {fileName});
    SetModified(true);
  }
  return true;
}

bool TSCustomFile::SaveToFile(const QString& AFilePath) {
  UnlockFile();
  bool result = false;
  try {
    TSTagFile701 tagFile;
    tagFile.Flags = {TSTagFileFlag::tffUseStyleCache};
    WriteToTagFile(tagFile);
    result = SaveTagFileToFile(AFilePath, tagFile, true, false, false, false, false);
  } catch (...) {
    LockFile();
    throw;
  }
  // A failed save keeps the old path and the modified mark. The path must change before LockFile
  // below, which may use it.
  if (result) {
    SetFilePath(AFilePath);
    SetModified(false);
  }
  // On the new file after a success (the old one was replaced), else on the old path.
  LockFile();
  return result;
}

bool TSCustomFile::ReadFromTagFile(TSTagFile& ATagFile) {
  if (Flags.Contains(TSCustomFileFlag::cffLegacy)) {
    NotifyStatus(6592);
    return LegacyFileReader() && LegacyFileReader()(*this, ATagFile);
  }
  // Only version records repeat the loop; the first other tag hands over to the content. A file
  // that ends before that counts as failed.
  while (!ATagFile.IsEOF()) {
    const int fileTag = ATagFile.NextFileTag();
    if (fileTag == CustomFileFormatVersionFileTag) {
      FileFormatVersion = ATagFile.NextInteger();
      // Tag readers further down branch on this version, for example to add rights that older
      // files imply.
      ATagFile.SetFileFormatVersion(FileFormatVersion);
      ATagFile.Next();
      continue;
    }
    // The tag has been consumed, so go back to the start of its record for ReadHeader or
    // ReadContent to read it again.
    ATagFile.BeginOfLine();
    if (fileTag == CustomFileOldHeaderFileTag) ReadHeader(ATagFile);
    return ReadContent(ATagFile);
  }
  return false;
}

void TSCustomFile::WriteToTagFile(TSTagFile& ATagFile) const {
  if (!ATagFile.IsClipboard()) {
    ATagFile.Append();
    ATagFile.AddInteger(GetKindNumber());
  }
  ATagFile.AppendInteger(CustomFileFormatVersionFileTag, CurrentFileFormatVersion);
  TSPlayGroundObject::WriteToTagFile(ATagFile);
}
