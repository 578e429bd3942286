// A formatter that writes numbers plainly with a tag of its own, so that a test tells
// which formatter made a text; and one that fails.
#pragma once

#include <stdexcept>

#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"

namespace ulmaro::test {

inline const TFormatSettings& TestFormatSettings() {
  static const TFormatSettings settings{};
  return settings;
}

class TSTaggedFormatter : public TSDataFormatter {
 public:
  explicit TSTaggedFormatter(const QString& ATag) : TSDataFormatter(ATag, &TestFormatSettings()) {}
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkNumber; }
  QString FormatNumber(double ADouble) const override { return Format + QString::number(ADouble); }
};

class TSFailingFormatter : public TSDataFormatter {
 public:
  TSFailingFormatter() : TSDataFormatter({}, &TestFormatSettings()) {}
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkNumber; }
  QString FormatNumber(double) const override { throw std::runtime_error("format"); }
};

}  // namespace ulmaro::test
