// TfrmSheetFind ("Trova"): the find window. It searches the current response sheet for a
// text in every level or in one, going from the focused row to the next match or marking
// every matching row; F3 finds again.
#pragma once

#include "designer/responsesheettool.h"
#include "designer/sheetsearch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TfrmSheetFind : public TfrmResponseSheetTool {
  Q_OBJECT

 public:
  explicit TfrmSheetFind(QWidget* AParent = nullptr);
  ~TfrmSheetFind() override;

  QLabel* lblSearch = nullptr;
  QComboBox* cmbSearch = nullptr;
  QLabel* lblLevels = nullptr;
  QComboBox* cmbLevels = nullptr;
  QCheckBox* cbFromTop = nullptr;
  QCheckBox* cbCaseSensitive = nullptr;
  QCheckBox* cbSetMarks = nullptr;
  QPushButton* pbOk = nullptr;
  QPushButton* pbCancel = nullptr;
  QLabel* lblHint = nullptr;

  // A search ran since the text last changed.
  bool CanFindAgain = false;

  // Runs the search on the linked frame; true when a row was found.
  bool Search();
  void pbOkClick();
  void pbCancelClick();
  void cmbSearchChange();

 protected:
  void InternalLinkResponseSheet(TSResponseSheet* ASheet, bool AForce) override;
  void InternalUpdateData() override;
  // Typing goes to the search text, not to the sheet behind.
  void InternalOpened() override;
  // The window sees its controls' keys first: F3 finds again.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  TSSearchConditionList FSearchConditions;
};

// The process-wide find window, made on first need.
TfrmSheetFind& SheetFind();
// The find window when it was made; nullptr before.
TfrmSheetFind* SheetFindIfMade();
void FreeSheetFind();
