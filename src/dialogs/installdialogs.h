// What the settings dialogs and style editors install at start-up; the program and the
// tests call InstallDialogs once, as they install the displays.
#pragma once

void InstallDialogs();
