// The text input dialog.
#include "dialogs/textinputform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/guihelpers.h"

// Asks the user for one line of text in a modal dialog. Open prepares the controls for each call
// and blocks in ShowModal, and the caller then reads the answer through Input. Ok closes the
// dialog only once the text passes the check, while the default button closes it without a check
// and makes Input return an empty string. The flag that tells these two endings apart is shared by
// Open, Input and pbDefaultClick.
TfrmTextInput::TfrmTextInput(QWidget* AParent) : TfrmDialogForm(AParent) {
  lblMessage = new QLabel(this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  txtInput = new QLineEdit(this);
  txtInput->setObjectName(QStringLiteral("txtInput"));
  lblMessage->setBuddy(txtInput);
  pbOk = new QPushButton(QStringLiteral("Ok"), this);
  pbOk->setObjectName(QStringLiteral("pbOk"));
  pbOk->setDefault(true);
  pbCancel = new QPushButton(QStringLiteral("Annulla"), this);
  pbCancel->setObjectName(QStringLiteral("pbCancel"));
  pbDefault = new QPushButton(QStringLiteral("&Predefinito"), this);
  pbDefault->setObjectName(QStringLiteral("pbDefault"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblMessage);
  layout->addWidget(txtInput);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pbDefault);
  buttons->addStretch(1);
  buttons->addWidget(pbOk);
  buttons->addWidget(pbCancel);
  layout->addLayout(buttons);
  connect(pbOk, &QPushButton::clicked, this, &TfrmTextInput::pbOkClick);
  connect(pbCancel, &QPushButton::clicked, this, [this] { SetModalResult(TSModalResult::mrCancel); });
  connect(pbDefault, &QPushButton::clicked, this, &TfrmTextInput::pbDefaultClick);
}

int TfrmTextInput::Open(const QString& AInput, int AInputChecks, bool AShowDefault, const QString& ACaption,
                        const QString& AMessage, int AMaxLength) {
  // The limit is set before the text because QLineEdit cuts text to its current limit: after a
  // call with 10, a 30-character text for a limit of 50 would lose 20 characters.
  txtInput->setMaxLength(AMaxLength);
  txtInput->setText(AInput);
  FInputChecks = AInputChecks;
  // Cleared on each call, or a reopened dialog would still return an empty Input after an earlier
  // use of the default button.
  FSetAsDefault = false;
  pbDefault->setVisible(AShowDefault);
  setWindowTitle(ACaption.isEmpty() ? QStringLiteral("Rinomina") : ACaption);
  lblMessage->setText((AMessage.isEmpty() ? QStringLiteral("Nome") : AMessage) + QStringLiteral(":"));
  return ShowModal();
}

QString TfrmTextInput::Input() const { return FSetAsDefault ? QString() : txtInput->text(); }

void TfrmTextInput::pbOkClick() {
  if (CheckControlText(txtInput, FInputChecks)) SetModalResult(TSModalResult::mrOk);
}

void TfrmTextInput::pbDefaultClick() {
  FSetAsDefault = true;
  SetModalResult(TSModalResult::mrOk);
}
