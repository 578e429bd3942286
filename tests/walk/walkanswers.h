// How the walk answers whatever the program asks while it walks: questions and messages,
// logins, every dialog (a few of its controls changed, then Ok, Applica then Annulla,
// Annulla or Esc, at random), the file, folder and colour dialogs (always inside the
// scratch folder), and the desktop, which opens nothing. A modal window that no script
// answers is cancelled as soon as it shows, so that the walk never waits on it.
#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>

#include "export/spreadsheetopener.h"
#include "foundation/messages.h"
#include "foundation/thread.h"
#include "repository/login.h"

class TfrmDialogForm;

namespace ulmaro::walk {

struct TSWalkContext;

class TSWalkAnswers : public TSMessageUI,
                      public TSLoginUI,
                      public TSShellOpener,
                      public TSShellConfirmation,
                      public TSSpreadsheetOpener {
 public:
  explicit TSWalkAnswers(TSWalkContext& AContext);
  ~TSWalkAnswers() override;

  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override;
  void SetStatusText(const QString&) override {}
  void SetClipboardText(const QString&) override {}
  void MessagesQueued() override;

  bool InputLogin(const QString& ACaption, QString& AUserCode, QString& APassword) override;
  bool InputNewPassword(const QString&, bool, TSPasswordField, QString&, QString&, QString&) override;

  void OpenUrl(const QUrl& AUrl) override;
  bool ConfirmOpenLink(const QUrl& AUrl) override;
  bool OpenWorkbook(const QString& APath) override;

  // A saved document handed over as another start of the program hands it over.
  void HandOver();
  // The next explorer that opens first closes, by Strumenti → Chiudi, the data warehouse of
  // one of the open documents.
  void CloseWarehouseAtNextExplorer() { FCloseWarehouse = true; }

 private:
  void RunDialog(TfrmDialogForm& AForm);
  void DialogSubAction(TfrmDialogForm& AForm);
  void FinishDialog(TfrmDialogForm& AForm);
  void CloseUnscripted();
  void CloseWarehouse(TfrmDialogForm& AExplorer);

  TSWalkContext& FContext;
  // The dialogs the walk is answering, innermost last.
  QList<QPointer<QWidget>> FScripted;
  QTimer FCloser;
  bool FCloseWarehouse = false;
};

}  // namespace ulmaro::walk
