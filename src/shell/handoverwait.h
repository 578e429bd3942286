// When the documents and requests that other programs hand over wait instead of opening:
// while something holds the program that a document opened in its middle would upset.
#pragma once

#include <QList>

class TSDatawarehouse;

// A message dialog waiting for the user's answer, for as long as it lives: the dialog's loop
// runs under the code that asked, which goes on with what it holds once the answer comes.
class TSMessageDialogShowing {
 public:
  TSMessageDialogShowing();
  ~TSMessageDialogShowing();
  TSMessageDialogShowing(const TSMessageDialogShowing&) = delete;
  TSMessageDialogShowing& operator=(const TSMessageDialogShowing&) = delete;
};

// Whether handed-over documents and requests wait: the login of one of ADatawarehouses being
// opened, a running task, an operation that handles the events while it holds something
// half-built (an exchange with the service, on the connection a request would use too; a
// pagination), a modal window or a message dialog the user has not answered (the window
// that waits in it may be the very one a handed-over file would close).
bool HandOverWaits(const QList<TSDatawarehouse*>& ADatawarehouses);
