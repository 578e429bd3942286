// The undo history of a style editor: snapshots of one pattern object, each kept as the
// object's tag-file image alone (the bytes, without the tag file's reading arrays), so
// that a snapshot costs what the object stores and never a second live object with
// decoded pictures.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

class TfrmForm;
class TSPatternObject;

class TSUndoManager {
 public:
  // AForm's FormChanged follows the history: set by Add, Undo and Redo, cleared by Link.
  explicit TSUndoManager(TfrmForm* AForm);
  ~TSUndoManager();
  TSUndoManager(const TSUndoManager&) = delete;
  TSUndoManager& operator=(const TSUndoManager&) = delete;

  // Starts the history of an object anew, unless it is the linked object under the same
  // path (a save to the same file keeps the history); clears FormChanged.
  void Link(TSPatternObject* APatternObject);
  // Records the object's current state after a completed change; drops the redo branch.
  void Add();
  void Undo();
  void Redo();
  // Only with a snapshot to go back to: after Clear, FIndex outlives the history.
  bool CanUndo() const { return FIndex > 0 && FIndex < Count(); }
  bool CanRedo() const { return FIndex < Count() - 1; }
  // Empties the history and forgets the object and its path; FIndex stays until the next
  // snapshot sets it.
  void Clear();

  int Index() const { return FIndex; }
  int Count() const { return static_cast<int>(FList.size()); }
  // The bytes the snapshots hold.
  qint64 SnapshotBytes() const;
  // Snapshot AIndex restored into AObject (of the linked object's class), for comparing.
  void RestoreSnapshotInto(int AIndex, TSPatternObject& AObject) const;

 private:
  void TakeSnapshot();
  void RestoreSnapshot();

  TfrmForm* FForm;
  std::vector<QByteArray> FList;
  int FIndex = 0;
  TSPatternObject* FPatternObject = nullptr;
  QString FFilePath;
};
