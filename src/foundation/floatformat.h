// Number masks of the display formats: "0" a digit always written, "#" a digit written
// when significant, "." the decimal point, "," digit grouping, quoted text copied, and
// up to three sections (positive; negative; zero) separated by ";".
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

struct TFormatSettings;

// A mask read once, to format many numbers.
class TSFloatMask {
 public:
  TSFloatMask() = default;
  explicit TSFloatMask(QStringView AMask);

  // Rounds on the value's 15-significant-digit decimal form, halves away from zero,
  // so that 2.675 with two decimals gives 2.68. A value that rounds to zero takes the
  // zero section and no sign. An empty mask writes the shortest general form.
  QString Format(double AValue, const TFormatSettings& ASettings) const;
  void Format(QString& AResult, double AValue, const TFormatSettings& ASettings) const;
  bool IsEmpty() const { return FSections.empty(); }

 private:
  struct Element {
    enum Kind { Literal, Digit, DecimalPoint } Kind = Literal;
    bool Zero = false;  // "0" rather than "#"
    QString Text;       // of a literal
  };
  struct Section {
    std::vector<Element> Elements;
    int Decimals = 0;        // decimal placeholders
    int IntegerDigits = 0;   // integer placeholders
    int FirstIntegerZero = -1;  // index (from the left) of the first integer "0"
    int LastDecimalZero = -1;   // index of the last decimal "0"
    bool Grouping = false;
    bool Blank = true;  // nothing at all between the separators
  };
  static Section ReadSection(QStringView AText);
  void FormatSection(QString& AResult, const Section& ASection, bool ANegativeSign, const char* ADigits, int ADigitCount,
                     int AExponent, const TFormatSettings& ASettings) const;

  std::vector<Section> FSections;
};

QString FormatFloat(QStringView AMask, double AValue, const TFormatSettings& ASettings);
