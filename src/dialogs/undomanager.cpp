// The style editors' snapshot history.
#include "dialogs/undomanager.h"

#include "foundation/patternobject.h"
#include "foundation/datastream.h"
#include "foundation/tagfile.h"
#include "gui/form.h"

TSUndoManager::TSUndoManager(TfrmForm* AForm) : FForm(AForm) {}

TSUndoManager::~TSUndoManager() = default;

void TSUndoManager::Link(TSPatternObject* APatternObject) {
  const bool restart = APatternObject != FPatternObject || !APatternObject || APatternObject->FilePath != FFilePath;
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
  for (const auto& snapshot : FList) bytes += snapshot->DataStream().Size();
  return bytes;
}

void TSUndoManager::RestoreSnapshotInto(int AIndex, TSPatternObject& AObject) const {
  Q_ASSERT(AIndex >= 0 && AIndex < Count());  // callers ask for snapshots they counted
  AObject.PasteFromClipboardFile(*FList[static_cast<std::size_t>(AIndex)]);
}

void TSUndoManager::TakeSnapshot() {
  if (!FList.empty()) FList.resize(static_cast<std::size_t>(FIndex) + 1);
  FList.push_back(FPatternObject->CopyToClipboardFile());
  FIndex = Count() - 1;
}

void TSUndoManager::RestoreSnapshot() {
  FPatternObject->PasteFromClipboardFile(*FList[static_cast<std::size_t>(FIndex)]);
  FPatternObject->FilePath = FFilePath;
  if (FForm) FForm->SetFormChanged(true);
}
