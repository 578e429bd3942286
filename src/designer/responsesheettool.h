// TfrmResponseSheetTool: a small floating window that works on the response sheet of the
// current response-sheet frame (the control panel, the find window). Each kind exists once
// per process; the frame that becomes current links itself, the one that goes unlinks
// itself. The window is open or closed as the user chose, and while open it hides itself
// when no sheet is current; showing it never takes the focus from the sheet.
#pragma once

#include <QPointer>

#include "gui/form.h"

class TSBarButton;
class TSFrameDocument;
class TSResponseSheet;
class TSResponseSheetFrame;

class TfrmResponseSheetTool : public TfrmForm {
  Q_OBJECT

 public:
  explicit TfrmResponseSheetTool(QWidget* AParent = nullptr);
  ~TfrmResponseSheetTool() override;

  // The linked sheet and frame; nullptr when none (or when the frame went).
  TSResponseSheet* ResponseSheet() const;
  TSResponseSheetFrame* ResponseSheetFrame() const { return FResponseSheetFrame.data(); }
  bool Opened() const { return FOpened; }
  bool Hidden() const { return FHidden; }
  // True while a sheet is being linked: changes the program makes then ask no questions.
  bool Linking() const { return FLinking; }

  // Links the frame and its sheet; without AForce nothing happens for the frame already
  // linked. A forced link reloads the window.
  void LinkResponseSheetFrame(TSResponseSheetFrame* AFrame, bool AForce);
  virtual void LinkResponseSheet(TSResponseSheet* ASheet, bool AForce);
  // Unlinks the frame only when it is the linked one.
  void UnlinkResponseSheetFrame(TSResponseSheetFrame* AFrame);
  void UpdateData();
  void Open();
  // Closes an open window, opens a closed one (the main window's command).
  void ToggleVisibility();
  // The main window's bar update: hides the window while no sheet is current (AEnabled
  // false) or while it is closed, shows an open one again; the button is enabled as
  // AEnabled says and pressed (a checked-style button) while the window shows.
  void UpdateVisibility(bool AEnabled, TSBarButton* AButton);
  void SetToolHidden(bool AHidden);
  // The document of the linked frame, for protection checks; nullptr without a frame.
  TSFrameDocument* CustomFormFile() const;

 protected:
  // While linking, after the sheet is stored and before the data is loaded.
  virtual void InternalLinkResponseSheet(TSResponseSheet* ASheet, bool AForce);
  // Loads the window's controls from the linked sheet.
  virtual void InternalUpdateData() = 0;
  // Once opened by the user and shown; nothing here (a tool window takes no focus).
  virtual void InternalOpened() {}
  void DoClose(int AResult) override;
  bool event(QEvent* AEvent) override;

 private:
  bool FHidden = false;
  bool FLinking = false;
  bool FOpened = false;
  TSResponseSheet* fResponseSheet = nullptr;
  QPointer<TSResponseSheetFrame> FResponseSheetFrame;
  bool FFrameLinked = false;  // the sheet came through a frame, which must still live
};
