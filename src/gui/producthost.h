// TSGuiProductHost, what the product settings need of the running program: the channel
// to a running instance (which brings its main window to the front when another start
// asks), the screens, and the main window's place as it closes.
#pragma once

#include <QPointer>
#include <QWidget>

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
  int HintPause() const { return FHintPause; }

  bool HandOverToRunningInstance() override;
  bool HasCommandLineParameters() const override;
  void ShowSplash() override;
  void SetHintPause(int AMilliseconds) override { FHintPause = AMilliseconds; }
  QString ExecutableFolder() const override;
  int MonitorCount() const override;
  int ScreenPixelsPerInch() const override;
  bool GetMainFormState(int& AMonitor, int& APixelsPerInch, int& AWindowState, QRect& ANormalRect) const override;

  // Brings the main window to the front: restored when minimised, raised and activated.
  void BringToFront();

 private:
  QString FChannelName;
  std::unique_ptr<TSSingleInstance> FInstance;
  QPointer<QWidget> FMainForm;
  int FHintPause = 500;
};
