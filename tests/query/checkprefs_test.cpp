// The query preferences the request check lists its findings by, set for the check's tests.
#include <gtest/gtest.h>

#include "formats/userprefs.h"
#include "query/checkprefs.h"

// Installs preferences listing errors and/or warnings; both false uninstalls them.
void InstallCheckPrefs(bool AErrors, bool AWarnings) {
  static std::unique_ptr<TSUserPrefs> prefs;
  InstallUserPrefs(nullptr);
  prefs.reset();
  if (!AErrors && !AWarnings) return;
  prefs = std::make_unique<TSUserPrefs>();
  if (AErrors) prefs->QueryPrefs.Options.Include(TSQueryPrefsOption::qpoShowDesignWarnings);
  if (AWarnings) prefs->QueryPrefs.Options.Include(TSQueryPrefsOption::qpoShowDataWarnings);
  if (!AErrors) prefs->QueryPrefs.Options.Exclude(TSQueryPrefsOption::qpoShowDesignWarnings);
  if (!AWarnings) prefs->QueryPrefs.Options.Exclude(TSQueryPrefsOption::qpoShowDataWarnings);
  InstallUserPrefs(prefs.get());
}

TEST(CheckPrefs, TheCheckReadsTheUsersQueryPreferences) {
  EXPECT_FALSE(CheckShowsDesignWarnings());
  InstallCheckPrefs(true, false);
  EXPECT_TRUE(CheckShowsDesignWarnings());
  EXPECT_FALSE(CheckShowsDataWarnings());
  InstallCheckPrefs(false, false);
  EXPECT_FALSE(CheckShowsDataWarnings());
}
