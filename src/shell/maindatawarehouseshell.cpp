// The shell's answers to the data warehouses: keys, login and the main window's refresh.
#include "shell/maindatawarehouseshell.h"

#include <QGuiApplication>

#include "foundation/messages.h"
#include "repository/connection.h"
#include "shell/application.h"
#include "shell/login.h"

bool TSMainDatawarehouseShell::IsShiftKeyPressed() {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

int TSMainDatawarehouseShell::OpenLoginForm(TSDatawarehouse& ADatawarehouse, const TSLoginCheck& ACheck) {
  bool granted = false;
  const TSLoginCheck check = [&](const QString& AUserCode, const QString& APassword, TSUser*& AUser) {
    const int code = ACheck(AUserCode, APassword, AUser);
    granted = code == 0 && AUser;
    return code;
  };
  const int result = ::OpenLoginForm(ADatawarehouse, *ADatawarehouse.Connection, check);
  // Access was granted but the password the user had to change was not: nobody is in.
  if (result != TSMsgAnswer::OK && granted) ADatawarehouse.Clear();
  return result;
}

void TSMainDatawarehouseShell::UpdateDatawarehouseStatus(TSDatawarehouse* ADatawarehouse) {
  if (TfrmApplication* main = MainForm(); main && ADatawarehouse) main->UpdateDatawarehouseStatus(ADatawarehouse);
}
