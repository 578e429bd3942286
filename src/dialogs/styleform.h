// The base of the style editors: a working copy of the style, its undo history, the
// open, save and undo commands, the caption naming kind and style, and the question on
// OK when a file-based or new style has unsaved changes.
#pragma once

#include <functional>
#include <memory>

#include "gui/designform.h"

class QMenu;
class QMenuBar;
class QToolBar;
class TSBarButton;
class TSBarManager;
class TSStyle;
class TSUndoManager;

class TfrmStyle : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmStyle(QWidget* AParent = nullptr);
  ~TfrmStyle() override;

  // A new object of the class of style the editor edits.
  virtual std::unique_ptr<TSStyle> StyleClass() const = 0;
  // One-time set-up of the controls after a style was linked.
  virtual void LinkStyleControls() {}
  // Makes a style the edited one: the working copy takes its content and path (unless it
  // is the working copy), the history follows, the controls and caption are refreshed.
  virtual void LinkStyle(TSStyle* AStyle);
  // Fills the controls from the working copy; after linking, undo and redo.
  virtual void UpdateStyleControls() {}

  // Edits a copy of AStyle, or a new style with its class's defaults when AStyle is none;
  // the modal result of the design-form protocol.
  int Open(TSStyle* AStyle);
  // The working copy; the caller reads it (and its path) after the form has closed.
  TSStyle* Style() const { return FStyle.get(); }
  TSUndoManager* UndoManager() const { return FUndoManager.get(); }

  void UpdateCaption() override;
  void UpdateBar() override;
  bool CanCloseWith(int AModalResult) override;

  // Saves the working copy to APath, asking for a path when it is empty; false when the
  // dialog was cancelled or the save failed (9115 with the path, nothing else changed).
  bool SaveStyle(const QString& APath);
  void mniOpenClick();
  void mniSaveClick() { SaveStyle(StyleFilePath()); }
  void mniSaveAsClick() { SaveStyle(QString()); }
  virtual void mniUndoClick();
  virtual void mniRedoClick();

  // Told of every successful save, so that whoever opened the editor can register what
  // was written at once (also when the editor is then cancelled).
  std::function<void(const TSStyle&)> OnStyleSaved;

  TSBarManager* bmPatternObject;
  QMenuBar* mbMenu;
  QToolBar* tbStandard;
  QMenu* mniFile;
  QMenu* mniEdit;
  TSBarButton* mniOpen;
  TSBarButton* mniSave;
  TSBarButton* mniSaveAs;
  TSBarButton* mniUndo;
  TSBarButton* mniRedo;
  TSBarButton* mniCopy;
  TSBarButton* mniPaste;
  TSBarButton* mniPreview;
  QMenu* pmGridCell;

 protected:
  // Records a completed change of the working copy for undo.
  void RecordChange();

 private:
  TSStyle& AcquireStyle();
  QString StyleFilePath() const;
  // The style as the title names it: its caption once it has a file, else "Nuovo" or
  // "Personalizzato".
  QString EditedStyleName() const;
  std::unique_ptr<TSStyle> FStyle;
  std::unique_ptr<TSUndoManager> FUndoManager;
};
