// The style editors' snapshot history.
#include "dialogs/undomanager.h"

#include "foundation/patternobject.h"
#include "foundation/datastream.h"
#include "foundation/tagfile.h"
#include "gui/form.h"

namespace {

// Keeps a linear history of one object's states as byte images, with FIndex marking the image that
// matches the object now. Taking a snapshot copies the object out through a clipboard file, and
// restoring pastes an image back the same way, so only what that round trip carries can be undone.
void PasteUndoSnapshot(const QByteArray& AImage, TSPatternObject& AObject) {
  TSClipboardFile file;
  file.DataStream().SetBytes(AImage);
  AObject.PasteFromClipboardFile(file);
}

}  // namespace

TSUndoManager::TSUndoManager(TfrmForm* AForm) : FForm(AForm) {}

TSUndoManager::~TSUndoManager() = default;

void TSUndoManager::Link(TSPatternObject* APatternObject) {
  const bool restart = APatternObject != FPatternObject || !APatternObject || APatternObject->FilePath != FFilePath;
  // Must precede the assignments below, since Clear also resets the object and the path.
  if (restart) Clear();
  FPatternObject = APatternObject;
  FFilePath = APatternObject ? APatternObject->FilePath : QString();
  if (restart && APatternObject) TakeSnapshot();
  if (FForm) FForm->SetFormChanged(false);
}

void TSUndoManager::Add() {
  if (!FPatternObject) return;
  TakeSnapshot();
  if (FForm) FForm->SetFormChanged(true);
}

void TSUndoManager::Undo() {
  if (!CanUndo()) return;
  --FIndex;
  RestoreSnapshot();
}

void TSUndoManager::Redo() {
  if (!CanRedo()) return;
  ++FIndex;
  RestoreSnapshot();
}

void TSUndoManager::Clear() {
  FList.clear();
  FPatternObject = nullptr;
  FFilePath.clear();
}

qint64 TSUndoManager::SnapshotBytes() const {
  qint64 bytes = 0;
  for (const QByteArray& snapshot : FList) bytes += snapshot.size();
  return bytes;
}

void TSUndoManager::RestoreSnapshotInto(int AIndex, TSPatternObject& AObject) const {
  Q_ASSERT(AIndex >= 0 && AIndex < Count());  // callers ask for snapshots they counted
  PasteUndoSnapshot(FList[static_cast<std::size_t>(AIndex)], AObject);
}

void TSUndoManager::TakeSnapshot() {
  // Cuts off the undone states: with 4 snapshots and FIndex 1, two remain, the new one becomes the
  // third and FIndex ends at 2.
  if (!FList.empty()) FList.resize(static_cast<std::size_t>(FIndex) + 1);
  // A tag file prepares thousands of field positions for reading and writes with spare
  // room: only the image's own bytes are kept.
  QByteArray image = FPatternObject->CopyToClipboardFile()->Image();
  image.squeeze();
  FList.push_back(std::move(image));
  FIndex = Count() - 1;
}

void TSUndoManager::RestoreSnapshot() {
  PasteUndoSnapshot(FList[static_cast<std::size_t>(FIndex)], *FPatternObject);
  // Put back after the paste, so an undo never changes the object's file, and Link still
  // recognises it under the same path.
  FPatternObject->FilePath = FFilePath;
  if (FForm) FForm->SetFormChanged(true);
}
