// The product host of the GUI: single-instance channel, screens, main window state.
#include "gui/producthost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "gui/controlhelpers.h"
#include "platform/singleinstance.h"

TSGuiProductHost::TSGuiProductHost(QString AChannelName) : FChannelName(std::move(AChannelName)) {}

TSGuiProductHost::~TSGuiProductHost() = default;

bool TSGuiProductHost::HandOverToRunningInstance() {
  FInstance = std::make_unique<TSSingleInstance>(FChannelName);
  FInstance->SetOnBringToFront([this] { BringToFront(); });
  if (FInstance->Start() != TSSingleInstance::TSStart::stSecond) return false;
  FInstance.reset();
  return true;
}

void TSGuiProductHost::BringToFront() {
  QWidget* form = FMainForm;
  if (!form) return;
  if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
  form->show();
  form->raise();
  form->activateWindow();
}

bool TSGuiProductHost::HasCommandLineParameters() const { return QCoreApplication::arguments().size() > 1; }

void TSGuiProductHost::ShowSplash() {
  if (OnShowSplash) OnShowSplash();
}

QString TSGuiProductHost::ExecutableFolder() const { return QCoreApplication::applicationDirPath(); }

int TSGuiProductHost::MonitorCount() const { return static_cast<int>(QGuiApplication::screens().size()); }

int TSGuiProductHost::ScreenPixelsPerInch() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

bool TSGuiProductHost::GetMainFormState(int& AMonitor, int& APixelsPerInch, int& AWindowState,
                                        QRect& ANormalRect) const {
  QWidget* form = FMainForm;
  if (!form) return false;
  AMonitor = std::max<int>(0, QGuiApplication::screens().indexOf(form->screen()));
  APixelsPerInch = ControlPixelsPerInch(form);
  AWindowState = form->isMaximized() ? 2 : form->isMinimized() ? 1 : 0;
  ANormalRect = form->isMaximized() || form->isMinimized() ? form->normalGeometry() : form->geometry();
  return true;
}
