// What the request check reads of the user's query preferences, kept apart because the
// query model's own preference interface shares a class name with the stored preferences.
#pragma once

// qpoShowDesignWarnings: the check lists its errors. qpoShowDataWarnings: its warnings.
// Both off while no preferences are installed.
bool CheckShowsDesignWarnings();
bool CheckShowsDataWarnings();
