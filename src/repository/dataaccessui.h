// What data access needs of the user interface: the break keys, the Ctrl key and the
// connection-mode question. The GUI implements it; tests script it.
#pragma once

#include <QString>

#include "foundation/enumeration.h"

class TSDatawarehouse;

// How a datawarehouse is reached: over the home folder and the DBMS, or through the
// remote access service.
TS_ENUM(TSConnectionMode,
        cmLan, cmSocket)
using TSConnectionModes = TSSet<TSConnectionMode>;

class TSDataAccessUI {
 public:
  virtual ~TSDataAccessUI() = default;
  // The break key (Ctrl+C or Esc) is held while one of the program's windows is in front.
  // Called from the break watcher's thread, so the GUI answers from state it keeps
  // thread-safe.
  virtual bool IsBreakKeyPressed() = 0;
  // The Ctrl key is held at this moment.
  virtual bool IsCtrlKeyPressed() = 0;
  // Asks for the connection mode of the data warehouse ("Seleziona modalità di accesso"),
  // proposing the one remembered for it; false when cancelled.
  virtual bool InputConnectionMode(const TSDatawarehouse* ADatawarehouse, TSConnectionMode& AMode) = 0;
  // The command bars show a changed connection state. Called from any thread: the GUI
  // queues the refresh to its own.
  virtual void UpdateBars() {}
  // The main window's progress bar over 0 to AMax with the status text of message
  // AMessageId; its position; its end. Called from the thread that runs the transfer,
  // which keeps the GUI thread busy: the bar repaints itself at once.
  virtual void ShowProgressBar(qint64 /*AMax*/, int /*AMessageId*/) {}
  virtual void SetProgressBarPosition(qint64 /*APosition*/) {}
  virtual void HideProgressBar() {}
};

// Installs the interface (not owned); nullptr for none: no key is ever held and the
// mode question counts as cancelled.
void SetDataAccessUI(TSDataAccessUI* AUI);
TSDataAccessUI* DataAccessUI();
