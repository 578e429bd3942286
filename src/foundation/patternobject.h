// TSPatternObject: the base of every object that can live in a pattern file of its own
// (styles, filter patterns, paper patterns, SQL queries), with a code, a description
// and the path of the file it came from.
#pragma once

#include "foundation/tagfileobject.h"

class TSPatternObject : public TSTagFileObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSPatternObject, TSTagFileObject)

 public:
  // The pattern file the object was loaded from or saved to; empty for patterns that
  // live inside other objects or in the preferences.
  QString FilePath;

  virtual TSPatternObjectKind PatternObjectKind() const = 0;

  // A pattern from a file is "@" and its caption in upper case; otherwise its own code.
  QString GetCode() const override;
  void SetCode(const QString& ACode) override { FCode = ACode; }
  // The description; for a pattern from a file without one, the file's name.
  QString GetCaption() const override;
  QString GetDescription() const override { return FDescription; }
  void SetDescription(const QString& ADescription) override { FDescription = ADescription; }
  bool CanDelete() const { return !FilePath.isEmpty(); }
  // "Personalizzato" for an internal pattern, "Nuovo" for a new one.
  QString EditCaption() const;

  virtual void Init() { Clear(); }
  void Clear() override { FilePath.clear(); }
  // Remember the file on success.
  bool LoadFromFile(const QString& AFilePath) override;
  // An empty path saves to the remembered file.
  bool SaveToFile(const QString& AFilePath) override;
  // Assign, then the source's file path when it has one.
  void AssignWithFilePath(const TSPatternObject* APatternObject);

 private:
  QString FCode;
  QString FDescription;
};
