// The toolbar customizing dialog.
#include "shell/toolbarscustomizer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui/barmanager.h"

// Builds a dialog with a check box per toolbar; a tick or untick shows or hides the bar at once,
// so closing the dialog undoes nothing. cbBars and FToolBars run in parallel, and LinkBoxes relies
// on the common index to bring the boxes in line with the bars, once after construction and again
// after a reset. OpenToolBarsCustomizer runs the dialog and then saves the layout, however it was
// closed.
TfrmToolBarsCustomizer::TfrmToolBarsCustomizer(QMainWindow& AWindow, TSBarManager* ABarManager,
                                               const QList<QToolBar*>& AToolBars)
    : QDialog(&AWindow), FBarManager(ABarManager), FToolBars(AToolBars) {
  setObjectName(QStringLiteral("frmToolBarsCustomizer"));
  setWindowTitle(QStringLiteral("Barre degli strumenti"));
  auto* layout = new QVBoxLayout(this);
  for (QToolBar* bar : FToolBars) {
    auto* box = new QCheckBox(bar->windowTitle(), this);
    box->setObjectName(QStringLiteral("cb") + bar->objectName());
    connect(box, &QCheckBox::toggled, bar, &QToolBar::setVisible);
    layout->addWidget(box);
    cbBars << box;
  }
  auto* buttons = new QHBoxLayout;
  pbReset = new QPushButton(QStringLiteral("&Ripristina"), this);
  pbClose = new QPushButton(QStringLiteral("&Chiudi"), this);
  buttons->addWidget(pbReset);
  buttons->addStretch();
  buttons->addWidget(pbClose);
  layout->addLayout(buttons);
  connect(pbReset, &QPushButton::clicked, this, &TfrmToolBarsCustomizer::pbResetClick);
  connect(pbClose, &QPushButton::clicked, this, &QDialog::accept);
  LinkBoxes();
}

void TfrmToolBarsCustomizer::LinkBoxes() {
  for (int i = 0; i < FToolBars.size(); ++i) {
    // Without the blocker, setChecked would emit toggled and call setVisible on the very bar whose
    // state is being read.
    const QSignalBlocker block(cbBars[i]);
    // isVisibleTo ignores whether the window itself is on screen, so a hidden window does not
    // untick its bars.
    cbBars[i]->setChecked(FToolBars[i]->isVisibleTo(parentWidget()));
  }
}

void TfrmToolBarsCustomizer::pbResetClick() {
  // Release 0 lies below every release: every bar takes its designed place.
  if (FBarManager) FBarManager->ResetOldLayout(0, {});
  LinkBoxes();
}

void OpenToolBarsCustomizer(QMainWindow& AWindow, TSBarManager* ABarManager, const QList<QToolBar*>& AToolBars) {
  TfrmToolBarsCustomizer dialog(AWindow, ABarManager, AToolBars);
  dialog.exec();
  if (ABarManager) ABarManager->SaveLayoutToRegistry();
}
