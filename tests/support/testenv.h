// Helpers that keep tests away from the real user's files.
#pragma once

#include <QString>

namespace ulmaro::test {

// Points HOME, the XDG folders and ULMARO_HOME at folders under ARoot (created).
void PointEnvironmentAt(const QString& ARoot);

// The folder of the tests' data files (tests/data).
QString TestDataPath(const QString& AName = {});

}  // namespace ulmaro::test
