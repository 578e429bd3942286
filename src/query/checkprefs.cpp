// The user's query preferences as the request check reads them.
#include "query/checkprefs.h"

#include "formats/userprefs.h"

bool CheckShowsDesignWarnings() {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->QueryPrefs.Options.Contains(TSQueryPrefsOption::qpoShowDesignWarnings);
}

bool CheckShowsDataWarnings() {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->QueryPrefs.Options.Contains(TSQueryPrefsOption::qpoShowDataWarnings);
}
