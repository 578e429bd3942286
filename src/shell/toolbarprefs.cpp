// The toolbar preferences applied to the bar settings.
#include "shell/toolbarprefs.h"

#include "formats/optionprefs.h"
#include "gui/barmanager.h"
#include "gui/menueffects.h"

// Overwrites the shared bar settings in place, through the reference that BarSettings() returns.
// Plain values are copied, while the four flags come from membership in the option set, so an
// option left out turns its setting off. The menu animation is stored and also handed on to
// ApplyMenuAnimation.
void ApplyToolBarPrefs(const TSToolBarPrefs& APrefs) {
  TSBarSettings& settings = BarSettings();
  settings.BlendedDisabledValue = APrefs.BlendedDisabledValue;
  settings.BlendedEnabledValue = APrefs.BlendedEnabledValue;
  settings.GrayScaleValue = APrefs.GrayScaleValue;
  settings.IconKind = APrefs.IconKind;
  settings.MenuAnimations = APrefs.MenuAnimations;
  ApplyMenuAnimation(APrefs.MenuAnimations);
  settings.ShowFullMenusAfterDelay = APrefs.Options.Contains(TSToolBarPrefsOption::tpoShowFullMenusAfterDelay);
  settings.MenusShowRecentItemsFirst = APrefs.Options.Contains(TSToolBarPrefsOption::tpoShowRecentItemsFirst);
  settings.ShowShortCutInHint = APrefs.Options.Contains(TSToolBarPrefsOption::tpoShowShortCuts);
  settings.ShowHint = APrefs.Options.Contains(TSToolBarPrefsOption::tpoShowToolTips);
}
