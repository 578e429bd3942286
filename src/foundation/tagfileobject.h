// TSTagFileObject, the base of every object that persists itself as tag-file records,
// and everything built on that: copies, comparisons, default copies, files, streams,
// resources, data streams and registry values.
//
// A persistent class does three things (see the example class in the tests):
//   1. TS_TAGFILE_CLASS(TSMyClass, TSParent) in its body: its name and virtual constructor;
//   2. WriteTags: one record per property (ATagFile.AppendInteger(301, FWidth), ...),
//      then inherited::WriteTags for the ancestor's part;
//   3. ReadTag: a switch on the tag that reads the same values in the same order and
//      answers true, with inherited::ReadTag(ATagFile, ATag) for every other tag.
// The base writes the closing tag 9 and runs the reading loop: unknown tags are
// skipped, and a failure while reading a record is recorded with the record's tag.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "foundation/codeobject.h"
#include "foundation/tagfile.h"
#include "foundation/types.h"

class TSRegistry;
class TSTagFileObject;

// Creates an object of a registered class by name; nullptr for a name not registered.
std::unique_ptr<TSTagFileObject> CreateTagFileObject(const QString& AClassName);
// Registers a class for CreateTagFileObject (TS_REGISTER_TAGFILE_CLASS does it at start-up).
bool RegisterTagFileClass(const QString& AClassName, std::function<std::unique_ptr<TSTagFileObject>()> ACreate);

// The name and virtual constructor of a concrete persistent class.
#define TS_TAGFILE_CLASS(AClass, AParent)                                                          \
 public:                                                                                          \
  using inherited = AParent;                                                                      \
  static QString StaticClassName() { return QStringLiteral(#AClass); }                            \
  QString ClassName() const override { return StaticClassName(); }                                \
  std::unique_ptr<TSTagFileObject> NewInstance() const override { return std::make_unique<AClass>(); } \
                                                                                                  \
 private:

// The same for a class that is never created itself (a base of other persistent classes).
#define TS_TAGFILE_ABSTRACT_CLASS(AClass, AParent)                              \
 public:                                                                       \
  using inherited = AParent;                                                   \
  static QString StaticClassName() { return QStringLiteral(#AClass); }         \
  QString ClassName() const override { return StaticClassName(); }             \
                                                                               \
 private:

// In the class's .cpp file: makes the class known to CreateTagFileObject by name.
#define TS_REGISTER_TAGFILE_CLASS(AClass)                                                 \
  [[maybe_unused]] static const bool AClass##Registered =                                 \
      RegisterTagFileClass(AClass::StaticClassName(), [] { return std::make_unique<AClass>(); })

class TSTagFileObject : public TSCaptionObject {
 public:
  TSObjectStates States;

  // ---- what each class provides
  virtual QString ClassName() const = 0;
  // A new object of the same class with its defaults (the virtual constructor).
  virtual std::unique_ptr<TSTagFileObject> NewInstance() const = 0;
  // True for styles, whose copies a tag file may share.
  virtual bool CanHaveTagFileCache() const { return false; }
  // True for classes whose files may be repaired while they are read.
  virtual bool AllowUserInput() const { return false; }
  // Resets the object before it is read.
  virtual void Clear() {}
  // Reads the object from the current record up to its end tag 9: true when the end
  // tag was reached. Records whose tag no class of the chain knows are skipped.
  virtual bool ReadFromTagFile(TSTagFile& ATagFile);
  // Writes the object's records and the closing tag 9.
  virtual void WriteToTagFile(TSTagFile& ATagFile) const;

  // ---- copies and comparisons, through clipboard images
  // Writes the object into AClipboardFile (emptied first) or into a new image.
  std::unique_ptr<TSClipboardFile> CopyToClipboardFile(TSTagFileFlags ATagFileFlags = {}) const;
  void CopyToClipboardFile(TSClipboardFile& AClipboardFile, TSTagFileFlags ATagFileFlags = {}) const;
  bool PasteFromClipboardFile(TSClipboardFile& AClipboardFile);
  // Nothing for the object itself, Clear for nullptr; the target reads the tags it knows.
  void Assign(const TSTagFileObject* ASource);
  // False for nullptr or another class; else whether both images are byte-equal.
  bool IsEqual(const TSTagFileObject* AObject) const;
  // The default copy of the object's class (kept until ClearDefaultClipboardFiles).
  void SaveDefault() const;
  // Pastes the default copy of AClassName (of the own class when empty); nothing when none.
  void AssignDefault(const QString& AClassName = {});
  static void ClearDefaultClipboardFiles();

  // ---- files, streams, resources, data streams (files and streams packed)
  virtual bool SaveToFile(const QString& AFilePath);
  bool SaveToStream(QByteArray& AStream) const;
  // Shows message 9373 when the reading failed with collected failures; a file that
  // cannot be loaded at all gives false without message and changes nothing.
  virtual bool LoadFromFile(const QString& AFilePath);
  bool LoadFromStream(QByteArrayView AStream);
  bool LoadFromResource(const QString& AResourceName);
  // A plain format-701 image with signature, replacing ADataStream's content.
  virtual void WriteToDataStream(TSDataStream& ADataStream) const;

  // ---- registry values: the whole plain image, signature included
  // The class name without its first two letters (TSGUIPrefs: "GUIPrefs").
  QString GetRegistryValue() const { return ClassName().mid(2); }
  QByteArray WriteToRegistryImage() const;
  // Reads an image stored under AFileFormatVersion; false on any failure, no message.
  bool ReadFromRegistryImage(const QByteArray& AImage, int AFileFormatVersion);
  // The image as the binary value ARegistryValue (the class's value name when empty) of
  // the open key of ARegistry.
  bool WriteToRegistry(TSRegistry& ARegistry, const QString& ARegistryValue = {}) const;
  // False when the value is missing or cannot be read; no message.
  bool ReadFromRegistry(const TSRegistry& ARegistry, int AFileFormatVersion, const QString& ARegistryValue = {});

  void SetState(TSObjectState AState, bool AValue) { States.Set(AState, AValue); }

 protected:
  // Reads the values of one record whose tag has just been read; false for a tag the
  // class does not know (each class hands those to inherited::ReadTag).
  virtual bool ReadTag(TSTagFile& ATagFile, int AFileTag);
  // Writes the object's records without the end tag (each class calls inherited::WriteTags).
  virtual void WriteTags(TSTagFile& ATagFile) const;
  // Runs the reading loop over the current record on; ReadFromTagFile is this for every
  // class that does not read in a layout of its own.
  bool ReadRecords(TSTagFile& ATagFile);
};
