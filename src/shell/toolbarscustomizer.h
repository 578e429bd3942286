// The least customizing of a window's toolbars: a check box per bar to show or hide it,
// and a reset to the designed layout; the bar manager saves what is chosen.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QMainWindow;
class QPushButton;
class QToolBar;
class TSBarManager;

class TfrmToolBarsCustomizer : public QDialog {
  Q_OBJECT

 public:
  TfrmToolBarsCustomizer(QMainWindow& AWindow, TSBarManager* ABarManager, const QList<QToolBar*>& AToolBars);

  QList<QCheckBox*> cbBars;
  QPushButton* pbReset = nullptr;
  QPushButton* pbClose = nullptr;

  // Every bar back where it was designed, and the boxes with them.
  void pbResetClick();

 private:
  void LinkBoxes();

  TSBarManager* FBarManager;
  QList<QToolBar*> FToolBars;
};

// Shows the dialog for the window's bars; the layout is saved when it closes.
void OpenToolBarsCustomizer(QMainWindow& AWindow, TSBarManager* ABarManager, const QList<QToolBar*>& AToolBars);
