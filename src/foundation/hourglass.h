// The wait cursor: a process-wide counter of nested waits, and the hook that keeps
// the wait cursor on while it is installed. The GUI draws the cursor.
#pragma once

class TSCursorUI {
 public:
  virtual ~TSCursorUI() = default;
  // Wait cursor on or off for the whole application.
  virtual void SetWaitCursor(bool AWait) = 0;
};

// Installs the interface that draws the cursor (not owned); nullptr for none.
void SetCursorUI(TSCursorUI* AUI);

// One more level of waiting; the first level shows the wait cursor.
void BeginHourGlass();
// One level less; true when the last level ended and the default cursor is back.
bool EndHourGlass();
int HourGlassCount();

// While the hook is installed every window shows the wait cursor. Installing twice
// does nothing; removing answers whether a hook was installed.
void InstallHourglassHook();
bool RemoveHourglassHook();
bool HourglassHookInstalled();
