// What the user typed at login, kept only as salted digests, so that texts shown to the
// user (the SQL trace) can blank it out without the clear password staying in memory.
#pragma once

#include <QString>
#include <QStringView>

// Remembers APassword for IsLoginSecret (nothing for an empty one).
void RememberLoginSecret(const QString& APassword);
// True when AText is exactly a password remembered since start (or since the last forget).
bool IsLoginSecret(QStringView AText);
void ForgetLoginSecrets();
