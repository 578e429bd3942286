// A small dialog that asks for one text (a new name), checked before it closes.
#pragma once

#include "gui/dialogform.h"

class QLabel;
class QLineEdit;

class TfrmTextInput : public TfrmDialogForm {
  Q_OBJECT

 public:
  explicit TfrmTextInput(QWidget* AParent = nullptr);
  // AInputChecks: the flags of CheckControlText; AShowDefault offers "&Predefinito". An
  // empty caption gives "Rinomina", an empty message "Nome"; the label ends with ":".
  int Open(const QString& AInput, int AInputChecks, bool AShowDefault, const QString& ACaption,
           const QString& AMessage, int AMaxLength);
  // Empty when "&Predefinito" closed the dialog, else the text entered.
  QString Input() const;
  void pbOkClick();
  void pbDefaultClick();

  QLabel* lblMessage;
  QLineEdit* txtInput;
  QPushButton* pbOk;
  QPushButton* pbCancel;
  QPushButton* pbDefault;

 private:
  int FInputChecks = 0;
  bool FSetAsDefault = false;
};
