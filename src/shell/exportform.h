// TfrmExportForm ("Esporta"), the base of the dialogs that write a file through a task:
// the destination frame, opening the written file or its folder afterwards, a
// "Preferen&ze..." button each dialog binds, and the rule that the task runs when the
// dialog closes with Ok and keeps it open when it fails.
#pragma once

#include "gui/designform.h"

class QCheckBox;
class QPushButton;
class TSFileLocationFrame;

class TfrmExportForm : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmExportForm(QWidget* AParent = nullptr);

  // Where the derived dialog puts its own settings, above the destination.
  QWidget* pnlSettings = nullptr;
  TSFileLocationFrame* frameFileLocation = nullptr;
  QCheckBox* cbOpenFile = nullptr;
  QCheckBox* cbOpenFolder = nullptr;
  QPushButton* pbAsFavorite = nullptr;

  bool CheckData() override;
  bool UsesWaitCursor() const override { return true; }
  // Runs Export under the wait cursor: the dialog closes only when it succeeded.
  bool CanCloseWith(int AModalResult) override;
  // Runs the dialog's task; whether it succeeded.
  virtual bool Export() = 0;
};
