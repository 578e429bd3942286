// The product host of the GUI: single-instance channel, screens, main window state.
#include "gui/producthost.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

#include "foundation/messages.h"
#include "gui/controlhelpers.h"
#include "gui/qttranslations.h"
#include "gui/statusbar.h"
#include "platform/singleinstance.h"

namespace {

// The command of the channel that carries an execute text.
const QString ExecuteCommand = QStringLiteral("execute");
// The notices kept for a look; the error output has them all.
constexpr int MaxLogEntries = 100;

}  // namespace

TSGuiProductHost::TSGuiProductHost(QString AChannelName) : FChannelName(std::move(AChannelName)) {}

TSGuiProductHost::~TSGuiProductHost() = default;

bool TSGuiProductHost::HandOverToRunningInstance() {
  FInstance = std::make_unique<TSSingleInstance>(FChannelName);
  QList<TSInstanceRequest> requests;
  for (const QString& command : CommandLineOpenCommands()) requests.append({ExecuteCommand, command});
  FInstance->SetHandOverRequests(std::move(requests));
  FInstance->SetOnBringToFront([this] { BringToFront(); });
  FInstance->SetOnRequest([this](const TSInstanceRequest& ARequest) {
    if (ARequest.Command != ExecuteCommand) return false;
    if (OnExecute) OnExecute(ARequest.Argument);
    return true;
  });
  // Copy-data requests: kind 0 is taken silently, kind 1 is answered with its result.
  FInstance->SetLongCommands({CopyDataCommand(0), CopyDataCommand(1)});
  FInstance->SetOnAnswer([this](const TSInstanceRequest& ARequest) -> QByteArray {
    for (const int kind : {0, 1}) {
      if (ARequest.Command != CopyDataCommand(kind)) continue;
      const int result = OnCopyData ? OnCopyData(kind, ARequest.Argument) : -1;
      return QByteArray::number(result) + '\n';
    }
    return {};
  });
  FInstance->SetOnRefused([this](TSSingleInstance::TSRefusal AWhy, const QString& ACommand) {
    if (AWhy == TSSingleInstance::TSRefusal::rfUnknownCommand)
      LogEvent(9185, {ACommand});
    else
      LogEvent(9186);
  });
  if (FInstance->Start() != TSSingleInstance::TSStart::stSecond) return false;
  FInstance.reset();
  return true;
}

QStringList TSGuiProductHost::OpenCommands(const QStringList& AArguments, const QString& AFolder) {
  QStringList result;
  const QDir folder(AFolder);
  for (const QString& argument : AArguments)
    if (!argument.isEmpty())
      result << QStringLiteral("[open(\"%1\")]").arg(QDir::cleanPath(folder.absoluteFilePath(argument)));
  return result;
}

QStringList TSGuiProductHost::CommandLineOpenCommands() {
  const QStringList arguments = QCoreApplication::arguments();
  return OpenCommands(arguments.mid(1), QDir::currentPath());
}

void TSGuiProductHost::LogEvent(int AId, const QStringList& AArgs) {
  const QString entry = QString::number(AId) + u' ' + GetEventMessage(AId, AArgs);
  std::fprintf(stderr, "%s\n", entry.toLocal8Bit().constData());
  FLog << entry;
  if (FLog.size() > MaxLogEntries) FLog.removeFirst();
}

void TSGuiProductHost::BringToFront() {
  QWidget* form = FMainForm;
  if (!form) return;
  if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
  form->show();
  form->raise();
  form->activateWindow();
  // A question or dialog showing stays above: with no window manager to keep it over its
  // parent, a question hidden behind the main window leaves a program that looks frozen.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != form) {
    modal->raise();
    modal->activateWindow();
  }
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

void TSGuiProductHost::LocaleChanged(int ALocaleID) { InstallQtTranslations(ALocaleID); }

bool TSGuiProductHost::GetMainFormState(int& AMonitor, int& APixelsPerInch, int& AWindowState,
                                        QRect& ANormalRect) const {
  QWidget* form = FMainForm;
  if (!form) return false;
  AMonitor = std::max<int>(0, QGuiApplication::screens().indexOf(form->screen()));
  APixelsPerInch = ControlPixelsPerInch(form);
  AWindowState = form->isMaximized() ? 2 : form->isMinimized() ? 1 : 0;
  ANormalRect = form->isMaximized() || form->isMinimized() ? form->normalGeometry() : form->geometry();
  // A window never shown in its normal state, or one beyond every screen, has no place
  // worth remembering: the last one stays.
  return IsUsableMainFormRect(ANormalRect);
}
