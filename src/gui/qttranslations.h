// Qt's own texts (the file dialog's labels and buttons, standard buttons, a message box's
// details button) in the language of the program's locale, from Qt's translation files.
#pragma once

// Replaces the translation of Qt's texts with the one of the language of ALocaleID; false
// when Qt has none for it (its texts then stay in English, the language they are written in).
bool InstallQtTranslations(int ALocaleID);
