// The user's toolbar preferences taken over by the bars of every window.
#pragma once

class TSToolBarPrefs;

// Copies the preferences into the settings every bar manager reads; the managers take
// them at their next ApplyPrefs (RefreshBarManagers rebuilds the bars at once).
void ApplyToolBarPrefs(const TSToolBarPrefs& APrefs);
