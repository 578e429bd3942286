// Small helpers shared across the program: text splitting, the password rule, Boolean
// display formats, URL encoding, base-36 numbers, release numbers and memory trimming.
#pragma once

#include <QString>
#include <QStringList>

struct TFormatSettings;

// Every CR LF pair becomes one blank.
QString RemoveLineBreaks(const QString& AText);
// Appends every part between separators, empty parts included.
void SplitText(const QString& AText, QStringList& AList, QChar ASeparator);

// At least 8 characters; with AComplex also a digit, an upper-case and a lower-case
// ASCII letter and a character that is none of these.
bool IsValidPassword(const QString& APassword, bool AComplex);

// A Boolean display format is "false text;true text"; either part may be quoted with
// " or ' (a ";" inside quotes does not separate). Missing or empty parts take the first
// Boolean words of the settings (by default the user's).
void ParseBooleanFormat(const QString& AFormat, QString& AFalseText, QString& ATrueText,
                        const TFormatSettings* ASettings = nullptr);
QString FormatBoolean(const QString& AFormat, bool AValue, const TFormatSettings* ASettings = nullptr);

// Percent-encoding of the text's UTF-8 bytes: letters, digits and ' ( ) * - . _ stay.
QString URLEncode(const QString& AText);
// A non-negative value in base 36 with digits 0-9 and a-z.
QString IntToBase36(quint64 AValue);

// The release of this program: major * 1000000 + minor * 1000 + patch, and its build.
int ProgramRelease();
int ProgramBuild();
// The release and build of an executable file: this program's for its own file, 0 and 0
// for any other (files here carry no version records).
void GetFileRelease(const QString& AFileName, int& ARelease, int& ABuild);
// "7.1.4" for 7001004; "Non disponibile" for 0.
QString FormatRelease(int ARelease);

// Hands memory the process no longer uses back to the system.
void TrimWorkingSet();
