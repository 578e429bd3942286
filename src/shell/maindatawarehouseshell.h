// TSMainDatawarehouseShell, what opening a data warehouse asks of the program's shell: the
// Shift key, the login dialog and the main window's refresh after an open or a close.
#pragma once

#include "repository/datawarehouse.h"

class TSMainDatawarehouseShell : public TSDatawarehouseShell {
 public:
  bool IsShiftKeyPressed() override;
  // The login of the data warehouse's connection (OpenLoginForm of shell/login.h); a
  // forced password change that the user refused leaves the data warehouse cleared.
  int OpenLoginForm(TSDatawarehouse& ADatawarehouse, const TSLoginCheck& ACheck) override;
  void UpdateDatawarehouseStatus(TSDatawarehouse* ADatawarehouse) override;
};
