// TSCustomFormDocument, what a document window needs of the document file it shows:
// its kind, path, modified and read-only marks, captions, datamart, and saving and
// closing. The document file classes implement it.
#pragma once

#include <QString>

#include "foundation/types.h"
#include "gui/frame.h"

class TSCustomFormFile;
class TSDatamart;
class TSDatawarehouse;

class TSCustomFormDocument : public TSFrameDocument {
 public:
  ~TSCustomFormDocument() override = default;

  virtual TSCustomFileKind Kind() const = 0;
  // Empty for a document that was never saved.
  virtual QString FilePath() const = 0;
  virtual bool Modified() const = 0;
  virtual bool Readonly() const = 0;
  // Read from a file of the previous major version: saving asks for a new name.
  virtual bool Legacy() const = 0;
  virtual void SetLegacy(bool AValue) = 0;
  // The document has changes that no file holds yet (state osUnwritten).
  virtual bool Unwritten() const { return Modified(); }
  // The window caption: the file name or the full path, marked when read-only.
  virtual QString FormCaption() const = 0;
  // The tab text.
  virtual QString Description() const = 0;
  // Where a save dialog starts: the document's folder, else the documents folder.
  virtual QString InitialDir() const = 0;
  virtual TSDatamart* GetDatamart() const = 0;
  // The datamart's data warehouse.
  virtual TSDatawarehouse* GetDatawarehouse() const;
  // Writes the document to APath, which becomes its path; false after a reported failure.
  virtual bool SaveToFile(const QString& APath) = 0;
  virtual void Close() = 0;
  // The document file itself, which copies of the whole document are made from; none for
  // a document that is not a file.
  virtual TSCustomFormFile* FormFile() const { return nullptr; }
  // Only a document file that grants peProtect can be locked.
  bool CanProtect() const override;
};

// The query or package file behind a window's document, or nullptr for a document of
// another kind (a note, a custom form).
inline TSCustomFormFile* FormFileOf(const TSFrameDocument* ADocument) {
  const auto* document = dynamic_cast<const TSCustomFormDocument*>(ADocument);
  return document ? document->FormFile() : nullptr;
}
