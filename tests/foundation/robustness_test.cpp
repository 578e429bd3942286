// Formula texts, number masks and duration formats come from repository files: any
// text must give a result or the parser's error, never a crash or a read out of bounds
// (this program runs under the address sanitizer). Fixed seeds keep failures repeatable.
#include <cmath>
#include <random>

#include "foundation/dataformatter.h"
#include "foundation/expressionparser.h"
#include "foundation/floatformat.h"
#include "foundation/formatsettings.h"

namespace {

// Each random text is tried with the optimizer on and off, 8000 runs in all, since the two
// settings may take different paths. Any exception other than EParserException escapes the handler
// and fails the test.
TEST(Robustness, RandomFormulasCompileOrFailCleanly) {
  static const char* const tokens[] = {
      "(", ")", ",", "+", "-", "*", "/", "^", "%", "not", "and", "or", "1", "2.5", "0", "$ff", "'a'", "'b'",
      "x", "y", "max", "min", "if", "sqrt", "isnull", "null", "=", "<>", "<=", ">", "div", "mod", "random",
      "roundto", "curr", "1e3", "samevalue", "ensurerange", "unknown", "\t", "2e", ".", "$", "'",
  };
  std::mt19937 random(20240517);
  std::uniform_int_distribution<int> pick(0, std::size(tokens) - 1);
  std::uniform_int_distribution<int> length(1, 12);
  // The parser gets the addresses of these variables, so they are declared outside the loops and
  // outlive every parser.
  double x = 1.5, y = -2;
  int compiled = 0;
  for (int i = 0; i < 4000; ++i) {
    QString text;
    // The space after each token keeps neighbours apart; otherwise "1" and "2.5" would join into
    // one number.
    for (int n = length(random); n > 0; --n) text += QString::fromLatin1(tokens[pick(random)]) + u' ';
    for (bool optimize : {true, false}) {
      TExpressionParser parser;
      parser.SetOptimize(optimize);
      parser.DefineVariable(QStringLiteral("x"), &x);
      parser.DefineVariable(QStringLiteral("y"), &y);
      try {
        parser.AddExpression(text);
        parser.EvaluateCurrent();
        ++compiled;
      } catch (const EParserException& e) {
        // A rejected text must say why, by message number or by words.
        EXPECT_TRUE(e.MessageId() != 0 || !e.Text().isEmpty()) << text.toStdString();
      }
    }
  }
  EXPECT_GT(compiled, 100);  // the soup is not all errors
}

TEST(Robustness, RandomMasksAndDurationFormats) {
  static const char16_t chars[] = u"0#.,;'\" h-%E";
  std::mt19937 random(7001004);
  // The array holds 12 characters and the closing null, so 13 - 2 = 11 is the index of the last
  // real one.
  std::uniform_int_distribution<int> pick(0, std::size(chars) - 2);
  std::uniform_int_distribution<int> length(0, 14);
  std::uniform_real_distribution<double> magnitude(-12, 16);
  const TFormatSettings& settings = GetLocaleFormatSettings(LocaleItalian);
  TSSystemStringArray captions;
  captions.fill(QStringLiteral("u"));
  const TSDataFormatType durations[] = {TSDataFormatType::dftWeeks, TSDataFormatType::dftDays, TSDataFormatType::dftHours,
                                        TSDataFormatType::dftMinutes, TSDataFormatType::dftSeconds};
  for (int i = 0; i < 3000; ++i) {
    QString format;
    for (int n = length(random); n > 0; --n) format += QChar(chars[pick(random)]);
    // Odd rounds are negative, and sizes run from 1e-12 to 1e16.
    const double value = (i % 2 ? -1 : 1) * std::pow(10.0, magnitude(random));
    const QString text = TSFloatMask(format).Format(value, settings);
    EXPECT_LT(text.size(), 400) << format.toStdString();
    // The remainders by 5 and 3 pair every unit with both settings of the flag within 15 rounds.
    const TSTimeFormatter duration(format, &settings, captions, durations[i % 5], i % 3 == 0);
    duration.FormatNumber(value);
    // A power of ten here is never 0, so zero needs a call of its own.
    duration.FormatNumber(0);
  }
}

}  // namespace
