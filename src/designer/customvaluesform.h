// TfrmCustomValues ("Campi calcolati"): the calculated fields of a response sheet, with
// new, edit, delete, copy and paste; and the program's list of copied fields.
#pragma once

#include <memory>
#include <vector>

#include "designer/responsesheetforms.h"

class QPushButton;
class TSClipboardFile;
class TSCustomValue;
struct TSVirtualNode;
class TSVirtualTree;

// The copies of calculated fields, one image each, kept until the next copy; a paste reads
// them and leaves them, so one copy can be pasted many times, into any sheet.
std::vector<std::unique_ptr<TSClipboardFile>>& CustomValueCopyList();

// The description a pasted field takes so that no other field of the list has the same
// one: ADescription, then + " - Copia", then + " - Copia (n)" from n = 2.
QString PastedCustomValueDescription(const QString& ADescription, const QStringList& ATaken);

class TfrmCustomValues : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  explicit TfrmCustomValues(QWidget* AParent = nullptr);

  TSVirtualTree* vtvCustomValues = nullptr;
  QPushButton* pbNew = nullptr;
  QPushButton* pbEdit = nullptr;
  QPushButton* pbDelete = nullptr;
  QPushButton* pbCopy = nullptr;
  QPushButton* pbPaste = nullptr;
  QPushButton* pbClose = nullptr;

  void InternalApply() override;
  bool IsChangedSinceApplied() override { return true; }

  // The fields in list order, and those selected.
  QList<TSCustomValue*> ListedCustomValues() const;
  QList<TSCustomValue*> SelectedCustomValues() const;
  void SelectCustomValues(const QList<TSCustomValue*>& AValues);
  // "Non valido", "Disponibile" or "Non disponibile".
  static QString CustomValueStateText(const TSCustomValue& AValue);

  void pbNewClick();
  void pbEditClick();
  void pbDeleteClick();
  void pbCopyClick();
  void pbPasteClick();

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;

 private:
  void FillCustomValues();
  void FitColumnsToTexts();
  void UpdateButtons();
};

// Registers the dialogs with the frame's launchers.
void InstallCustomValuesForm();
