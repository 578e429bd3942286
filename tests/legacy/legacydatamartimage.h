// A converted datamart as lines of text, one an object (kind, code, description, key
// fields), in the form of tests/data/legacy/mart_expected.txt.
#pragma once

#include <QStringList>

class TSDatamart;

namespace ulmaro::test {

QStringList LegacyDatamartImage(TSDatamart& ADatamart);

}  // namespace ulmaro::test
