// Named worker threads and the shell launcher.
#include "foundation/thread.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>

#include <cxxabi.h>
#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

QString TSThread::ThreadName() const {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(*this).name());
}

void TSThread::SetFreeOnTerminate(bool AValue) {
  if (AValue && !FFreeOnTerminate) QObject::connect(this, &QThread::finished, this, &QObject::deleteLater);
  FFreeOnTerminate = AValue;
}

void TSThread::Execute() {
  const QString name = ThreadName();
  setObjectName(name);
  // The system keeps at most 15 characters of a thread's name.
  pthread_setname_np(pthread_self(), name.left(15).toLatin1().constData());
}

namespace {

// The desktop services belong to the GUI thread: the worker hands the URL over and
// returns; the launch itself never waits for the program it starts.
class TSDesktopOpener : public TSShellOpener {
 public:
  void OpenUrl(const QUrl& AUrl) override {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread())
      QDesktopServices::openUrl(AUrl);
    else
      QMetaObject::invokeMethod(app, [AUrl] { QDesktopServices::openUrl(AUrl); }, Qt::QueuedConnection);
  }
};

TSShellConfirmation* ShellConfirmation = nullptr;
TSShellOpener* ShellOpener = nullptr;

TSShellOpener& Opener() {
  static TSDesktopOpener desktop;
  return ShellOpener ? *ShellOpener : desktop;
}

}  // namespace

void SetShellConfirmation(TSShellConfirmation* AConfirmation) { ShellConfirmation = AConfirmation; }
void SetShellOpener(TSShellOpener* AOpener) { ShellOpener = AOpener; }

TSShellTarget ClassifyShellTarget(const QString& AFilePath, const QString& AParameters) {
  TSShellTarget target;
  const QString path = AFilePath.trimmed();
  if (path.isEmpty() || !AParameters.trimmed().isEmpty()) return target;
  const QUrl url(path, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto")) {
    target.Kind = TSShellTargetKind::stkLink;
    target.Url = url;
    return target;
  }
  // Only plain local paths; any other scheme (file:, javascript:, smb:, ...) is refused.
  if (!path.startsWith(u'/')) return target;
  const QFileInfo info(path);
  if (!info.exists()) return target;
  if (info.isFile() && (info.isExecutable() || info.suffix().compare(u"desktop", Qt::CaseInsensitive) == 0))
    return target;
  target.Kind = TSShellTargetKind::stkLocalPath;
  target.Url = QUrl::fromLocalFile(info.absoluteFilePath());
  return target;
}

TSShellExecuteThread::TSShellExecuteThread() { SetFreeOnTerminate(true); }

void TSShellExecuteThread::Execute() {
  TSThread::Execute();
  // Checked again on the worker: the fields may have been set without the helper.
  const TSShellTarget target = ClassifyShellTarget(FilePath, Parameters);
  if (target.Kind == TSShellTargetKind::stkRefused) return;
  Opener().OpenUrl(target.Url);  // the desktop's answer is not examined
}

bool ShellExecuteInThread(const QString& AFilePath, const QString& AParameters) {
  const TSShellTarget target = ClassifyShellTarget(AFilePath, AParameters);
  if (target.Kind == TSShellTargetKind::stkRefused) return false;
  if (target.Kind == TSShellTargetKind::stkLink && !(ShellConfirmation && ShellConfirmation->ConfirmOpenLink(target.Url)))
    return false;
  auto* thread = new TSShellExecuteThread;  // deletes itself when done
  thread->FilePath = AFilePath;
  thread->Parameters = AParameters;
  thread->start();
  return true;
}
