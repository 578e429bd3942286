// The GUI's answer to a pagination's page-start check: the events waiting are handled, and
// an Esc pressed while they are is noticed. Only the keys that reach the program during a
// check count, so an Esc the user pressed before the pagination began never stops it; and
// that Esc goes to nothing else, so it cannot close a window the pagination works for.
#pragma once

#include <QObject>

#include "foundation/printoutabort.h"

class TSGuiPrintoutAbortUI : public QObject, public TSPrintoutAbortUI {
 public:
  TSGuiPrintoutAbortUI();
  ~TSGuiPrintoutAbortUI() override;

  void ProcessPendingEvents() override;
  bool EscapePressed() override;

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  bool FProcessing = false;
  bool FEscapePressed = false;
};
