// The persistent object base: the reading loop, copies and comparisons through
// clipboard images, default copies, and the ways in and out of files and streams.
#include "foundation/tagfileobject.h"

#include <QHash>

#include <map>

#include "foundation/exceptiontext.h"
#include "platform/registry.h"

namespace {

// Turns an object into a run of tagged records and back, and builds its other services on that
// pair. Copies, comparisons, default copies, saved files and registry images go out through
// WriteToTagFile, which closes the WriteTags records with an end tag. They come back through
// ReadFromTagFile, whose loop hands tags to ReadTag. Assign joins both halves through an image in
// memory. Two process-wide maps hold the class factories and the default images, and a class must
// be registered before it can be created by name.
std::map<QString, std::function<std::unique_ptr<TSTagFileObject>()>>& ClassFactories() {
  // A local static is built on the first call, so registrations run by static initialisers in
  // other source files find a constructed map in whatever order they start.
  static std::map<QString, std::function<std::unique_ptr<TSTagFileObject>()>> factories;
  return factories;
}

// The default copy of each class, by class name.
std::map<QString, std::unique_ptr<TSClipboardFile>>& DefaultClipboardFiles() {
  static std::map<QString, std::unique_ptr<TSClipboardFile>> files;
  return files;
}

}  // namespace

std::unique_ptr<TSTagFileObject> CreateTagFileObject(const QString& AClassName) {
  const auto found = ClassFactories().find(AClassName);
  return found == ClassFactories().end() ? nullptr : found->second();
}

bool RegisterTagFileClass(const QString& AClassName, std::function<std::unique_ptr<TSTagFileObject>()> ACreate) {
  // Registering a name again replaces its earlier factory.
  ClassFactories()[AClassName] = std::move(ACreate);
  // The constant result lets TS_REGISTER_TAGFILE_CLASS initialise a static bool, which is what
  // makes the call happen at start-up.
  return true;
}

// ---- the protocol ---------------------------------------------------------------------

bool TSTagFileObject::ReadTag(TSTagFile&, int) { return false; }

// Ends the chain of inherited::WriteTags calls: the base has no records of its own.
void TSTagFileObject::WriteTags(TSTagFile&) const {}

void TSTagFileObject::WriteToTagFile(TSTagFile& ATagFile) const {
  WriteTags(ATagFile);
  // Must follow the last record, because ReadRecords stops at this tag and would leave later
  // records unread.
  ATagFile.AppendFileTag(EndFileTag);
}

bool TSTagFileObject::ReadFromTagFile(TSTagFile& ATagFile) { return ReadRecords(ATagFile); }

bool TSTagFileObject::ReadRecords(TSTagFile& ATagFile) {
  while (!ATagFile.IsEOF()) {
    // Stays -1 when NextFileTag itself throws, so the failure is then recorded without a real tag.
    int fileTag = -1;
    try {
      fileTag = ATagFile.NextFileTag();
      // Returns without calling Next. For an object nested in another's record, the enclosing loop
      // makes that call once its ReadTag is back.
      if (fileTag == EndFileTag) return true;
      ReadTag(ATagFile, fileTag);  // a tag no class of the chain knows is skipped
      ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      // A nested object failed: add this object's tag and abort in turn.
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      // An exception thrown by AddException leaves the loop, since handlers of the same try block
      // do not catch each other's exceptions.
      ATagFile.AddException(ExceptionText(e), fileTag);
    }
  }
  // Data that ends without an end tag counts as a failed read, even if each record before it was
  // read.
  return false;
}

// ---- copies and comparisons ---------------------------------------------------------

void TSTagFileObject::CopyToClipboardFile(TSClipboardFile& AClipboardFile, TSTagFileFlags ATagFileFlags) const {
  AClipboardFile.Clear();
  // Set before writing, so that WriteTags can depend on the flags, as a comparison does with
  // tffComparing.
  AClipboardFile.Flags |= ATagFileFlags;
  WriteToTagFile(AClipboardFile);
}

std::unique_ptr<TSClipboardFile> TSTagFileObject::CopyToClipboardFile(TSTagFileFlags ATagFileFlags) const {
  auto result = std::make_unique<TSClipboardFile>();
  CopyToClipboardFile(*result, ATagFileFlags);
  return result;
}

bool TSTagFileObject::PasteFromClipboardFile(TSClipboardFile& AClipboardFile) {
  // The old content goes before the first record is read, so a failed paste does not bring it
  // back.
  Clear();
  try {
    AClipboardFile.BeginOfFile();
    return ReadFromTagFile(AClipboardFile);
  } catch (const TSTagFileAbort&) {
    return false;
  } catch (const TSReadError&) {
    // Only these two exception types become false; others pass on to the caller.
    return false;
  }
}

void TSTagFileObject::Assign(const TSTagFileObject* ASource) {
  if (ASource == this) return;
  if (!ASource) {
    Clear();
    return;
  }
  // The image is complete before the target is cleared, so a source that belongs to the target is
  // still intact while it is written.
  const auto image = ASource->CopyToClipboardFile();
  PasteFromClipboardFile(*image);
}

bool TSTagFileObject::IsEqual(const TSTagFileObject* AObject) const {
  // The null test has to come first: typeid on a dereferenced null pointer to a polymorphic class
  // throws std::bad_typeid.
  if (!AObject || typeid(*AObject) != typeid(*this)) return false;
  if (AObject == this) return true;
  const TSTagFileFlags comparing{TSTagFileFlag::tffComparing};
  // Both images are written under the same flag, so only what WriteTags puts out while comparing
  // can make two objects differ.
  return CopyToClipboardFile(comparing)->IsEqual(*AObject->CopyToClipboardFile(comparing));
}

// Keeps a snapshot: later changes to the object do not reach it, and saving again replaces it.
void TSTagFileObject::SaveDefault() const { DefaultClipboardFiles()[ClassName()] = CopyToClipboardFile(); }

void TSTagFileObject::AssignDefault(const QString& AClassName) {
  const auto found = DefaultClipboardFiles().find(AClassName.isEmpty() ? ClassName() : AClassName);
  if (found != DefaultClipboardFiles().end()) PasteFromClipboardFile(*found->second);
}

void TSTagFileObject::ClearDefaultClipboardFiles() { DefaultClipboardFiles().clear(); }

// ---- files, streams, resources -----------------------------------------------------

bool TSTagFileObject::SaveToFile(const QString& AFilePath) {
  TSTagFile701 tagFile;
  WriteToTagFile(tagFile);
  return tagFile.SaveToFile(AFilePath, true);
}

bool TSTagFileObject::SaveToStream(QByteArray& AStream) const {
  TSTagFile701 tagFile;
  WriteToTagFile(tagFile);
  return tagFile.SaveToStream(AStream, true);
}

bool TSTagFileObject::LoadFromFile(const QString& AFilePath) {
  const TSTagFileFlags flags = AllowUserInput() ? TSTagFileFlags{TSTagFileFlag::tffCanModify} : TSTagFileFlags{};
  const std::unique_ptr<TSTagFile> tagFile = TSTagFile::CreateTagFileFromFile(AFilePath, flags, true);
  if (!tagFile) return false;
  // Stays false when a handler below runs, so that a failed read still reaches NotifyError.
  bool result = false;
  try {
    result = ReadFromTagFile(*tagFile);
  } catch (const TSTagFileAbort&) {
  } catch (const std::exception& e) {
    // A failure outside any record (a damaged first record has been caught earlier).
    if (tagFile->ExceptionMessage.isEmpty()) tagFile->ExceptionMessage = ExceptionText(e);
  }
  if (!result) tagFile->NotifyError(AFilePath);
  return result;
}

bool TSTagFileObject::LoadFromStream(QByteArrayView AStream) {
  const std::unique_ptr<TSTagFile> tagFile = TSTagFile::CreateTagFileFromStream(AStream, true);
  if (!tagFile) return false;
  try {
    return ReadFromTagFile(*tagFile);
  } catch (const TSTagFileAbort&) {
  } catch (const std::exception&) {
  }
  return false;
}

bool TSTagFileObject::LoadFromResource(const QString& AResourceName) {
  const std::unique_ptr<TSTagFile> tagFile = TSTagFile::CreateTagFileFromResource(AResourceName);
  if (!tagFile) return false;
  try {
    return ReadFromTagFile(*tagFile);
  } catch (const TSTagFileAbort&) {
  } catch (const std::exception&) {
  }
  return false;
}

void TSTagFileObject::WriteToDataStream(TSDataStream& ADataStream) const {
  TSTagFile701 tagFile(&ADataStream);
  WriteToTagFile(tagFile);
}

// ---- registry values ---------------------------------------------------------------

QByteArray TSTagFileObject::WriteToRegistryImage() const {
  TSTagFile701 tagFile;
  WriteToTagFile(tagFile);
  return tagFile.Image();
}

bool TSTagFileObject::ReadFromRegistryImage(const QByteArray& AImage, int AFileFormatVersion) {
  // Version 0 stands for the current format. The resolved number both picks the tag-file class and
  // is passed to the new object.
  const int version = AFileFormatVersion == 0 ? CurrentFileFormatVersion : AFileFormatVersion;
  const auto tagFile = TSTagFile::Create(TSTagFile::TagFileClassOfVersion(version), nullptr, version);
  tagFile->DataStream().SetBytes(AImage);
  try {
    // Inside the try, so that a failure at the start of the image also ends as false.
    tagFile->BeginOfFile();
    return ReadFromTagFile(*tagFile);
  } catch (const TSTagFileAbort&) {
  } catch (const std::exception&) {
  }
  return false;
}

bool TSTagFileObject::WriteToRegistry(TSRegistry& ARegistry, const QString& ARegistryValue) const {
  return ARegistry.WriteBinaryData(ARegistryValue.isEmpty() ? GetRegistryValue() : ARegistryValue,
                                   WriteToRegistryImage());
}

bool TSTagFileObject::ReadFromRegistry(const TSRegistry& ARegistry, int AFileFormatVersion,
                                       const QString& ARegistryValue) {
  const QString name = ARegistryValue.isEmpty() ? GetRegistryValue() : ARegistryValue;
  // Checked before any reading, so a value of another type leaves the object untouched.
  if (ARegistry.GetDataType(name) != TSRegDataType::rdBinary) return false;
  return ReadFromRegistryImage(ARegistry.ReadBinaryData(name), AFileFormatVersion);
}
