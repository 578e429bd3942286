// The home folder: an empty, unset, relative or root HOME gives way to the account's home,
// and the settings store never writes below "/".
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/account.h"
#include "platform/registry.h"

using namespace Qt::StringLiterals;

namespace {

// Puts an environment variable back as it was when the scope ends.
class TSEnvironmentScope {
 public:
  // An unset variable and an empty one both read as an empty value, so whether it was set is kept
  // apart. The name is held as a pointer and must outlive the scope, as a literal does.
  explicit TSEnvironmentScope(const char* AName)
      : FName(AName), FWasSet(qEnvironmentVariableIsSet(AName)), FValue(qgetenv(AName)) {}
  ~TSEnvironmentScope() {
    if (FWasSet)
      qputenv(FName, FValue);
    else
      qunsetenv(FName);
  }

 private:
  const char* FName;
  bool FWasSet;
  QByteArray FValue;
};

// Each row gives HOME, the account's home and the choice. "//" counts as root and "ada" as
// relative, so both yield to the account; when the account's home is "/" or empty too, the answer
// is empty.
TEST(HomeFolder, TheEnvironmentsWhenUsableElseTheAccounts) {
  const struct {
    const char* Environment;
    const char* Account;
    const char* Expected;
  } cases[] = {
      {"/home/ada", "/home/bob", "/home/ada"}, {"", "/root", "/root"},  {"/", "/home/bob", "/home/bob"},
      {"//", "/home/bob", "/home/bob"},        {"ada", "/home/bob", "/home/bob"}, {"", "/", ""},
      {"", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ulmaro::platform::ChooseHomeFolder(QString::fromUtf8(c.Environment), QString::fromUtf8(c.Account)),
              QString::fromUtf8(c.Expected))
        << c.Environment << " / " << c.Account;
}

TEST(HomeFolder, AnEmptyOrUnsetHomeBecomesTheAccountsHome) {
  const QString account = ulmaro::platform::AccountHomeFolder();
  if (!ulmaro::platform::IsUsableHomeFolder(account)) GTEST_SKIP() << "the account has no home of its own";
  // Made before the first change, so HOME comes back however the test ends.
  const TSEnvironmentScope home("HOME");
  for (const bool unset : {false, true}) {
    if (unset)
      qunsetenv("HOME");
    else
      qputenv("HOME", "");
    EXPECT_EQ(ulmaro::platform::SettleHomeFolder(), account);
    EXPECT_EQ(qEnvironmentVariable("HOME"), account);
    // Qt returns the home path cleaned, so the account's path is cleaned before comparing.
    EXPECT_EQ(QDir::homePath(), QDir::cleanPath(account));
  }
  // A usable HOME stays as it is.
  qputenv("HOME", "/tmp/elsewhere");
  EXPECT_EQ(ulmaro::platform::SettleHomeFolder(), u"/tmp/elsewhere"_s);
  EXPECT_EQ(qEnvironmentVariable("HOME"), u"/tmp/elsewhere"_s);
}

TEST(HomeFolder, WithoutAHomeTheSettingsStoreWritesNothing) {
  const TSEnvironmentScope home("HOME"), config("XDG_CONFIG_HOME");
  // With this variable set the store would not depend on HOME at all. Unset, it has only "/" to go
  // by, and the empty folder name is the sign that there is no store.
  qunsetenv("XDG_CONFIG_HOME");
  qputenv("HOME", "/");
  ASSERT_TRUE(TSRegistry::StoreFolder().isEmpty());
  TSRegistry registry;
  // Asking to create the key must fail as well, and leave no folder at the root.
  EXPECT_FALSE(registry.OpenKey(u"SOFTWARE\\Tolvar\\Velkor7"_s, true));
  EXPECT_FALSE(QFileInfo::exists(u"/.config/Tolvar"_s));
}

}  // namespace
