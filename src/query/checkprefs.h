// What the request check reads of the user's query preferences.
#pragma once

// qpoShowDesignWarnings: the check lists its errors. qpoShowDataWarnings: its warnings.
// Both off while no preferences are installed.
bool CheckShowsDesignWarnings();
bool CheckShowsDataWarnings();
