// Text comparisons with the rules that codes and captions use: ordinal, or ordinal
// with only the ASCII letters folded, so that results never depend on a locale.
#pragma once

#include <QStringView>

// Ordinal comparison of UTF-16 code units: <0, 0 or >0.
int CompareStr(QStringView A, QStringView B);
// As CompareStr, with a-z folded to A-Z first; other characters compare as they are.
int CompareTextAscii(QStringView A, QStringView B);
bool SameTextAscii(QStringView A, QStringView B);
