// The default model factory: the model's repository, and preferences kept in memory only.
#include "shell/shellmodel.h"

#include "repository/datawarehouse.h"
#include "repository/repository.h"
#include "shell/application.h"

namespace {

// The repository of the connection files, with the demo when the user's preferences ask for it.
class TSModelRepository : public TSShellRepository {
 public:
  bool Open() override {
    TSRepository::SetDemoActivation([] {
      const TSShellUserPrefs* prefs = ShellUserPrefs();
      return prefs && prefs->ActivateDemo;
    });
    return FRepository.Open();
  }
  void Close() override {
    FRepository.Close();
    TSRepository::SetDemoActivation(nullptr);
  }
  QList<TSDatawarehouse*> Datawarehouses() const override {
    QList<TSDatawarehouse*> result;
    for (TSObject* item : FRepository.Datawarehouses) result << static_cast<TSDatawarehouse*>(item);
    return result;
  }

 private:
  TSRepository FRepository;
};

TSShellModelFactory* InstalledFactory = nullptr;

}  // namespace

std::unique_ptr<TSShellRepository> TSShellModelFactory::CreateRepository() {
  return std::make_unique<TSModelRepository>();
}

std::unique_ptr<TSShellUserPrefs> TSShellModelFactory::CreateUserPrefs() {
  return std::make_unique<TSShellUserPrefs>();
}

void SetShellModelFactory(TSShellModelFactory* AFactory) { InstalledFactory = AFactory; }

TSShellModelFactory& ShellModelFactory() {
  static TSShellModelFactory defaultFactory;
  return InstalledFactory ? *InstalledFactory : defaultFactory;
}
