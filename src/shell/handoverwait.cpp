// When handed-over documents and requests wait.
#include "shell/handoverwait.h"

#include <QApplication>

#include <algorithm>

#include "query/task.h"
#include "repository/datawarehouse.h"
#include "shell/heldoperation.h"

namespace {

// GUI thread only, as the dialogs.
int MessageDialogsShowing = 0;

}  // namespace

// A count rather than a flag lets dialogs nest: with two alive it stands at 2, and the end of the
// inner one leaves 1, so hand-overs go on waiting for the outer.
TSMessageDialogShowing::TSMessageDialogShowing() { ++MessageDialogsShowing; }

TSMessageDialogShowing::~TSMessageDialogShowing() { --MessageDialogsShowing; }

bool HandOverWaits(const QList<TSDatawarehouse*>& ADatawarehouses) {
  const bool datawarehouseOpening = std::any_of(ADatawarehouses.cbegin(), ADatawarehouses.cend(), [](auto* AItem) {
    return AItem->States.Contains(TSObjectState::osOpening);
  });
  // One true condition is enough to wait.
  return datawarehouseOpening || TaskRunning() || OperationHeld() || QApplication::activeModalWidget() ||
         MessageDialogsShowing > 0;
}
