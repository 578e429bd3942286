// What a long pagination asks of the GUI at every page start: that the windows handle the
// events waiting for them, so the program stays responsive, and whether the user pressed
// Esc meanwhile. The shell installs the GUI's answer at start-up; tests script it.
#pragma once

class TSPrintoutAbortUI {
 public:
  virtual ~TSPrintoutAbortUI() = default;
  // Lets the windows handle the events waiting for them.
  virtual void ProcessPendingEvents() = 0;
  // Whether Esc was pressed since the last call; the call forgets it.
  virtual bool EscapePressed() = 0;
  // A pagination begins and ends (a nested one included, each once): between the two the
  // printout is half-built, and what the GUI does with the events it handles must not
  // reach it.
  virtual void PaginationBegun() {}
  virtual void PaginationEnded() {}
};

// Installs the interface (not owned); nullptr for none: nothing is processed and Esc is
// never pressed.
void SetPrintoutAbortUI(TSPrintoutAbortUI* AUI);
TSPrintoutAbortUI* PrintoutAbortUI();

// Tells the installed interface that a pagination runs, for as long as the scope lives.
class TSPaginationScope {
 public:
  TSPaginationScope();
  ~TSPaginationScope();
  TSPaginationScope(const TSPaginationScope&) = delete;
  TSPaginationScope& operator=(const TSPaginationScope&) = delete;

 private:
  // The interface told of the beginning is the one told of the end.
  TSPrintoutAbortUI* FUI;
};
