// The program's entry point: product settings, single instance, registry keys and
// locale; a second start hands over to the running instance and ends.
#include <QApplication>
#include <QScreen>

#include "data/enginechoice.h"
#include "foundation/product.h"
#include "platform/singleinstance.h"

namespace {

// What the product settings need of the running program.
class TSApplicationHost : public TSProductHost {
 public:
  explicit TSApplicationHost(TSSingleInstance& AInstance) : FInstance(AInstance) {}

  bool HandOverToRunningInstance() override {
    // Without a working channel the program still runs, as a first instance.
    return FInstance.Start() == TSSingleInstance::TSStart::stSecond;
  }
  bool HasCommandLineParameters() const override { return QCoreApplication::arguments().size() > 1; }
  int MonitorCount() const override { return static_cast<int>(QGuiApplication::screens().size()); }
  int ScreenPixelsPerInch() const override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
  }

 private:
  TSSingleInstance& FInstance;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  InstallDataAccess();
  TSSingleInstance instance;
  TSApplicationHost host(instance);
  TSProduct product(&host);
  InstallProduct(&product);
  product.Init();
  if (product.LocaleID() == 0) {
    InstallProduct(nullptr);
    return 0;
  }
  // The main window does not exist yet: the program ends as it would when it closes.
  product.SaveToRegistry();
  InstallProduct(nullptr);
  return 0;
}
