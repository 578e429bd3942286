// TSGuiProductHost, what the product settings need of the running program: the channel
// to a running instance (a second start hands over the documents of its command line and
// brings the main window to the front), the screens, and the main window's place as it
// closes.
#pragma once

#include <QPointer>
#include <QWidget>

#include <QStringList>

#include <functional>
#include <memory>

#include "foundation/product.h"

class TSSingleInstance;

class TSGuiProductHost : public TSProductHost {
 public:
  explicit TSGuiProductHost(QString AChannelName = QStringLiteral("Tolvar.Velkor"));
  ~TSGuiProductHost() override;

  // The main window, once it exists (not owned).
  void SetMainForm(QWidget* AMainForm) { FMainForm = AMainForm; }
  QWidget* MainForm() const { return FMainForm; }
  // Shows the splash window; set by the application.
  std::function<void()> OnShowSplash;
  // A second start handed over an execute text (its documents' open commands); set by the
  // application, which queues it.
  std::function<void(const QString& AExecute)> OnExecute;
  // Another program handed over an XML open request of a copy-data kind (0 deferred, 1 at
  // once); the answer goes back to it (0, or -1 when an immediate request failed).
  std::function<int(int AKind, const QString& AText)> OnCopyData;
  // The channel's commands that carry copy-data kinds 0 and 1.
  static QString CopyDataCommand(int AKind) { return QStringLiteral("copydata%1").arg(AKind); }
  int HintPause() const { return FHintPause; }

  bool HandOverToRunningInstance() override;
  bool HasCommandLineParameters() const override;
  void ShowSplash() override;
  void SetHintPause(int AMilliseconds) override { FHintPause = AMilliseconds; }
  QString ExecutableFolder() const override;
  int MonitorCount() const override;
  int ScreenPixelsPerInch() const override;
  bool GetMainFormState(int& AMonitor, int& APixelsPerInch, int& AWindowState, QRect& ANormalRect) const override;
  // Qt's own dialogs and buttons speak the locale's language.
  void LocaleChanged(int ALocaleID) override;

  // Brings the main window to the front: restored when minimised, raised and activated.
  void BringToFront();

  // The execute texts that open the documents named by a command line (every argument is
  // a document; a relative one is taken from AFolder), one "[open(\"path\")]" each.
  static QStringList OpenCommands(const QStringList& AArguments, const QString& AFolder);
  // This start's own command line as open commands.
  static QStringList CommandLineOpenCommands();
  // The channel's notices (numbered messages), newest last; also written to the error output.
  const QStringList& Log() const { return FLog; }

 private:
  void LogEvent(int AId, const QStringList& AArgs = {});

  QString FChannelName;
  QStringList FLog;
  std::unique_ptr<TSSingleInstance> FInstance;
  QPointer<QWidget> FMainForm;
  int FHintPause = 500;
};
