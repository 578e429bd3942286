// The data warehouse shell and the login dialog as tests script them: the Shift key, and
// the code and password typed at each login dialog (none: the dialog is cancelled).
#pragma once

#include <QList>
#include <QString>

#include <tuple>
#include <utility>

#include "repository/datawarehouse.h"
#include "repository/login.h"

namespace ulmaro::test {

class TSScriptedShell : public TSDatawarehouseShell, public TSLoginUI {
 public:
  TSScriptedShell() {
    SetDatawarehouseShell(this);
    SetLoginUI(this);
  }
  ~TSScriptedShell() override {
    SetDatawarehouseShell(nullptr);
    SetLoginUI(nullptr);
  }
  bool IsShiftKeyPressed() override { return Shift; }
  int OpenLoginForm(TSDatawarehouse& ADatawarehouse, const TSLoginCheck& ACheck) override {
    return ::OpenLoginForm(ADatawarehouse.GetCaption(), {}, ACheck);
  }
  void UpdateDatawarehouseStatus(TSDatawarehouse*) override { ++Updates; }
  bool InputLogin(const QString&, QString& AUserCode, QString& APassword) override {
    ++LoginForms;
    if (Logins.isEmpty()) return false;
    std::tie(AUserCode, APassword) = Logins.takeFirst();
    return true;
  }
  bool InputNewPassword(const QString&, bool, TSPasswordField, QString&, QString&, QString&) override { return false; }

  bool Shift = false;
  QList<std::pair<QString, QString>> Logins;
  int LoginForms = 0;
  int Updates = 0;
};

}  // namespace ulmaro::test
