// The details a file dialog lists (sizes, types and modification dates) in the program's
// locale rather than the machine's.
#pragma once

class QFileDialog;

// Lets ADialog's list write sizes and dates as the program's locale writes them: Qt's own
// list asks the machine's locale for them, while types and captions follow the program's.
void ShowFileDetailsInProgramLocale(QFileDialog& ADialog);
