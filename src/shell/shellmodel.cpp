// The default model factory: an empty repository and preferences kept in memory only.
#include "shell/shellmodel.h"

namespace {

// Opening succeeds and the list stays empty, so a caller sees an open repository without data
// rather than a failed one.
class TSEmptyRepository : public TSShellRepository {
 public:
  bool Open() override { return true; }
  void Close() override {}
  QList<TSDatawarehouse*> Datawarehouses() const override { return {}; }
};

// Not owned, so the factory must outlive its installation; null selects the default.
TSShellModelFactory* InstalledFactory = nullptr;

}  // namespace

std::unique_ptr<TSShellRepository> TSShellModelFactory::CreateRepository() {
  return std::make_unique<TSEmptyRepository>();
}

std::unique_ptr<TSShellUserPrefs> TSShellModelFactory::CreateUserPrefs() {
  return std::make_unique<TSShellUserPrefs>();
}

void SetShellModelFactory(TSShellModelFactory* AFactory) { InstalledFactory = AFactory; }

TSShellModelFactory& ShellModelFactory() {
  static TSShellModelFactory defaultFactory;
  // Chosen anew at each call: installing another factory leaves objects already created untouched.
  return InstalledFactory ? *InstalledFactory : defaultFactory;
}
