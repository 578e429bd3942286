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
  bool InputNewPassword(const QString&, bool, TSPasswordField, QString& ACurrent, QString& ANew1,
                        QString& ANew2) override {
    ++PasswordForms;
    if (NewPasswords.isEmpty()) return false;
    std::tie(ACurrent, ANew1, ANew2) = NewPasswords.takeFirst();
    return true;
  }

  bool Shift = false;
  QList<std::pair<QString, QString>> Logins;
  // The current password and the new one twice, typed at each password dialog (none: the
  // dialog is cancelled).
  QList<std::tuple<QString, QString, QString>> NewPasswords;
  int PasswordForms = 0;
  int LoginForms = 0;
  int Updates = 0;
};

}  // namespace ulmaro::test
