// Ordinal and ASCII-folded text comparisons.
#include "foundation/textcompare.h"

#include <algorithm>

namespace {

// Compares texts by UTF-16 code unit, either as they stand or with a-z folded to A-Z, without
// consulting a locale.
char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

}  // namespace

int CompareStr(QStringView A, QStringView B) {
  return A.compare(B, Qt::CaseSensitive);
}

int CompareTextAscii(QStringView A, QStringView B) {
  const qsizetype n = std::min(A.size(), B.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t a = FoldAscii(A[i].unicode());
    const char16_t b = FoldAscii(B[i].unicode());
    if (a != b) return a < b ? -1 : 1;
  }
  // With no difference in the common part, the shorter text sorts first: "AB" comes before "abc".
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool SameTextAscii(QStringView A, QStringView B) {
  // Folding keeps lengths, so unequal sizes settle the answer without a scan.
  return A.size() == B.size() && CompareTextAscii(A, B) == 0;
}
