// The base of the dialogs that write a file through a task.
#include "shell/exportform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/filelocationframe.h"

// Lays out what the export dialogs share: an empty settings panel on top for the derived dialog,
// then the destination group and the two check boxes. CheckData leaves the validation to the
// destination frame, and CanCloseWith lets the result of the derived class's Export decide whether
// the dialog closes.
TfrmExportForm::TfrmExportForm(QWidget* AParent) : TfrmDesignForm(AParent) {
  setObjectName(QStringLiteral("frmExportForm"));
  setWindowTitle(QStringLiteral("Esporta"));
  setProperty("helpContext", 5500);
  pbApply->hide();
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  pnlSettings = new QWidget(ClientArea());
  pnlSettings->setObjectName(QStringLiteral("pnlSettings"));
  layout->addWidget(pnlSettings);
  auto* gbFileLocation = new QGroupBox(QStringLiteral(" File di destinazione "), ClientArea());
  gbFileLocation->setObjectName(QStringLiteral("gbFileLocation"));
  frameFileLocation = new TSFileLocationFrame(gbFileLocation);
  (new QVBoxLayout(gbFileLocation))->addWidget(frameFileLocation);
  layout->addWidget(gbFileLocation);
  cbOpenFile = new QCheckBox(QStringLiteral("&Apri il file"), ClientArea());
  cbOpenFile->setObjectName(QStringLiteral("cbOpenFile"));
  cbOpenFolder = new QCheckBox(QStringLiteral("Apri &la cartella di destinazione"), ClientArea());
  cbOpenFolder->setObjectName(QStringLiteral("cbOpenFolder"));
  layout->addWidget(cbOpenFile);
  layout->addWidget(cbOpenFolder);
  layout->addStretch();
  pbAsFavorite = new QPushButton(QStringLiteral("Preferen&ze..."), pnlButtons);
  pbAsFavorite->setObjectName(QStringLiteral("pbAsFavorite"));
  // Index 0 puts the button before those already in the row; the cast is unchecked, so the panel's
  // layout must stay a QHBoxLayout.
  static_cast<QHBoxLayout*>(pnlButtons->layout())->insertWidget(0, pbAsFavorite);
}

bool TfrmExportForm::CheckData() { return frameFileLocation->CheckData(); }

// Export runs whatever the modal result, so this relies on being asked only when the dialog closes
// with Ok.
bool TfrmExportForm::CanCloseWith(int AModalResult) {
  Q_UNUSED(AModalResult);
  const TSWaitScope wait(true);
  return Export();
}
