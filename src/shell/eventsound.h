// The event sounds: "DRILL" on a drill-down, "EXECUTE" when a query runs, "SHEET" when
// the sheet shown changes. They play asynchronously, only while the user's preferences
// ask for sounds; without a sound device nothing is heard and nothing is reported.
#pragma once

#include <QString>

#include <functional>

// Plays the sound of that name when the GUI preference gpoPlaySounds is set.
void PlayEventSound(const QString& ASoundName);

// What plays a sound by name; tests record the names. nullptr: the desktop's sound
// service (libcanberra) plays the program's own sounds.
using TSEventSoundPlayer = std::function<void(const QString& ASoundName)>;
void SetEventSoundPlayer(TSEventSoundPlayer APlayer);
