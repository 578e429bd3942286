/*
 * Compiles formulas and evaluates them, comparing values, errors and the number of compiled
 * records. AddExpression compiles a text or finds it among the stored ones and makes it current;
 * EvaluateCurrent then runs the current chain. Variables are bound by address, so a double given
 * to DefineVariable must live as long as expressions read it, and a change to it shows at the next
 * evaluation. TExpressionParser reports errors by exception, TSExpressionParser's TryAddExpression
 * by a false result with a message number, and TCustomExpressionParser keeps a single expression.
 */
#include <QFile>
#include <QTextStream>

#include <cmath>
#include <limits>

#include "foundation/expressionparser.h"
#include "support/testenv.h"

namespace {

// Null is represented by NaN, both as a variable's value and as a result.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Value counts only when Failed is false; MessageId and Text are filled only on failure.
struct Outcome {
  bool Failed = false;
  double Value = 0;
  int MessageId = 0;
  QString Text;
};

// Compiling and evaluating share one try block, so a parser error from either step ends up in the
// outcome. Exceptions of other types pass through and fail the test.
Outcome Compute(TExpressionParser& AParser, const QString& AFormula) {
  Outcome result;
  try {
    AParser.AddExpression(AFormula);
    result.Value = AParser.EvaluateCurrent();
  } catch (const EParserException& e) {
    result.Failed = true;
    result.MessageId = e.MessageId();
    result.Text = e.Text();
  }
  return result;
}

// The table of formulas in tests/data/expressions/formulas.txt, with and without folding.
TEST(ExpressionParser, FormulaTable) {
  QFile file(ulmaro::test::TestDataPath(QStringLiteral("expressions/formulas.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  int cases = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    // The last tab separates formula and result, so the formula may contain tabs itself. A
    // position of -1 (no tab) or 0 (no formula) stops the test. For "a + b", a tab and "5", the
    // tab is at 5 and the expected result is "5".
    const int tab = line.lastIndexOf(u'\t');
    ASSERT_GT(tab, 0) << line.toStdString();
    const QString formula = line.left(tab);
    const QString expected = line.mid(tab + 1);
    // Folding must not change a result, so each formula has to meet the same expectation both
    // ways. The parser is new each time, so that no chain compiled under the other setting is
    // reused.
    for (bool optimize : {true, false}) {
      TExpressionParser parser;
      parser.SetOptimize(optimize);
      double a = 2, b = 3, c = -4, n = NaN;
      parser.DefineVariable(QStringLiteral("a"), &a);
      parser.DefineVariable(QStringLiteral("b"), &b);
      parser.DefineVariable(QStringLiteral("c"), &c);
      parser.DefineVariable(QStringLiteral("n"), &n);
      const Outcome got = Compute(parser, formula);
      const std::string where = formula.toStdString() + (optimize ? " (folded)" : " (not folded)");
      // The prefix has six characters: "error 9200" leaves 9200 to compare with the message
      // number.
      if (expected.startsWith(u"error ")) {
        EXPECT_TRUE(got.Failed) << where << " gave " << got.Value;
        EXPECT_EQ(got.MessageId, expected.mid(6).toInt()) << where << ": " << got.Text.toStdString();
      } else if (expected.startsWith(u"text: ")) {
        // These errors have no number of their own, so they arrive with 0 and are told apart by
        // their text.
        EXPECT_TRUE(got.Failed) << where;
        EXPECT_EQ(got.MessageId, 0) << where;
        EXPECT_EQ(got.Text, expected.mid(6)) << where;
      } else if (expected == u"null") {
        EXPECT_FALSE(got.Failed) << where << ": " << got.Text.toStdString();
        // NaN is unequal even to itself, so a null result cannot be checked by EXPECT_EQ.
        EXPECT_TRUE(std::isnan(got.Value)) << where << " gave " << got.Value;
      } else {
        EXPECT_FALSE(got.Failed) << where << ": " << got.Text.toStdString();
        const double want = expected.toDouble();
        // The tolerance is relative for results above 1 and absolute below: 1e-9 for 1000, but
        // 1e-12 for 0.001.
        EXPECT_NEAR(got.Value, want, std::max(1.0, std::fabs(want)) * 1e-12) << where;
      }
    }
    ++cases;
  }
  // Guards against a table that opens but holds hardly any formulas.
  EXPECT_GT(cases, 50);
}

TEST(ExpressionParser, FoldsConstantsAndKeepsVariablesLive) {
  TExpressionParser parser;
  double x = 1;
  parser.DefineVariable(QStringLiteral("x"), &x);
  parser.AddExpression(QStringLiteral("2 * 3 + x"));
  ASSERT_NE(parser.CurrentExpression(), nullptr);
  EXPECT_EQ(parser.CurrentExpression()->RecordCount(), 1);  // only the addition is left to run
  EXPECT_EQ(parser.EvaluateCurrent(), 7);
  // Only the variable changes; the compiled chain reads it again through its address, so 6 + 10
  // gives 16 without a new compilation.
  x = 10;
  EXPECT_EQ(parser.EvaluateCurrent(), 16);

  // random is evaluated every time, so it is never folded away.
  parser.AddExpression(QStringLiteral("random + 0 * 2"));
  // The constant part adds 0, so the sum keeps random's range, from 0 up to but not including 1.
  for (int i = 0; i < 20; ++i) {
    const double r = parser.EvaluateCurrent();
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 1);
  }
  parser.AddExpression(QStringLiteral("rnd(10)"));
  const double r = parser.EvaluateCurrent();
  // Equality with its truncated value shows a whole number, so rnd(10) gives 0 to 9.
  EXPECT_EQ(r, std::trunc(r));
  EXPECT_GE(r, 0);
  EXPECT_LT(r, 10);
}

TEST(ExpressionParser, WithoutFoldingEveryOperatorRuns) {
  TExpressionParser parser;
  parser.SetOptimize(false);
  double x = 1;
  parser.DefineVariable(QStringLiteral("x"), &x);
  parser.AddExpression(QStringLiteral("2 * 3 + x"));
  // The multiplication and the addition each keep a record; with folding on, the same text leaves
  // one.
  EXPECT_EQ(parser.CurrentExpression()->RecordCount(), 2);
  EXPECT_EQ(parser.EvaluateCurrent(), 7);
  parser.AddExpression(QStringLiteral("x"));
  // A lone variable has no operator, yet it still needs one record to be evaluated.
  EXPECT_EQ(parser.CurrentExpression()->RecordCount(), 1);
}

TEST(ExpressionParser, StoresTextsAndSelectsThemAgain) {
  TExpressionParser parser;
  double x = 3;
  parser.DefineVariable(QStringLiteral("x"), &x);
  EXPECT_EQ(parser.AddExpression(QStringLiteral("x + 1")), 0);
  EXPECT_EQ(parser.AddExpression(QStringLiteral("x * 2")), 1);
  EXPECT_EQ(parser.AddExpression(QStringLiteral("X + 1")), 0);  // found again, letter case ignored
  EXPECT_EQ(parser.ExpressionCount(), 2);
  // Finding a stored text also makes it current: 3 + 1 gives 4, where the text added second would
  // give 6.
  EXPECT_EQ(parser.EvaluateCurrent(), 4);
  // The spelling stored first is kept; the capital X of the later request is not.
  EXPECT_EQ(parser.CurrentExpressionText(), QStringLiteral("x + 1"));
  EXPECT_EQ(parser.GetExpression(1), QStringLiteral("x * 2"));

  // An empty text selects nothing but leaves the last chain in place.
  EXPECT_EQ(parser.AddExpression(QString()), -1);
  EXPECT_EQ(parser.GetCurrentIndex(), -1);
  EXPECT_EQ(parser.EvaluateCurrent(), 4);

  // A failed compilation adds nothing and leaves the current expression usable.
  parser.AddExpression(QStringLiteral("x * 2"));
  // Index 1 is selected beforehand so that the checks after the throw can tell an untouched
  // selection from one that was reset.
  EXPECT_THROW(parser.AddExpression(QStringLiteral("x +")), EParserException);
  EXPECT_EQ(parser.GetCurrentIndex(), 1);
  EXPECT_EQ(parser.ExpressionCount(), 2);
  EXPECT_EQ(parser.EvaluateCurrent(), 6);

  parser.ClearExpressions();
  EXPECT_EQ(parser.GetCurrentIndex(), -1);
  // Clearing drops the last chain too, unlike selecting an empty text, so nothing is left to
  // evaluate but null.
  EXPECT_TRUE(std::isnan(parser.EvaluateCurrent()));
}

TEST(ExpressionParser, RedefinedVariablesRebindCompiledExpressions) {
  TExpressionParser parser;
  double first = 1;
  double second = 100;
  parser.DefineVariable(QStringLiteral("v"), &first);
  parser.AddExpression(QStringLiteral("v + 1"));
  parser.AddExpression(QStringLiteral("v"));  // the whole expression is one variable
  // Names ignore letter case, so "V" redefines v. Expressions already compiled must move to the
  // new address, or they would go on reading first.
  parser.DefineVariable(QStringLiteral("V"), &second);
  EXPECT_EQ(parser.EvaluateCurrent(), 100);
  parser.AddExpression(QStringLiteral("v + 1"));
  // This text was compiled while v was bound to first; 101 instead of 2 shows that the stored
  // chain was rebound too, not just the current one.
  EXPECT_EQ(parser.EvaluateCurrent(), 101);

  // An unknown name stays in the table; defining it afterwards makes the text compile.
  EXPECT_THROW(parser.AddExpression(QStringLiteral("w * 2")), EParserException);
  ASSERT_NE(parser.WordsList().Find(QStringLiteral("w")), nullptr);
  double w = 5;
  parser.DefineVariable(QStringLiteral("w"), &w);
  parser.AddExpression(QStringLiteral("w * 2"));
  EXPECT_EQ(parser.EvaluateCurrent(), 10);

  // A function cannot be replaced by a variable: the argument counts differ.
  try {
    parser.DefineVariable(QStringLiteral("sqrt"), &w);
    FAIL() << "replacing a function by a variable succeeded";
  } catch (const EParserException& e) {
    EXPECT_EQ(e.Text(), QStringLiteral("Error in math expression: Cannot replace variable/function NFuntionArg doesn't match"));
  }
  // The refused definition must leave the function in the table and still working.
  parser.AddExpression(QStringLiteral("sqrt(16)"));
  EXPECT_EQ(parser.EvaluateCurrent(), 4);
}

TEST(ExpressionParser, ErrorsReachCallersAsMessageNumbers) {
  TSExpressionParser parser;
  // The start value 7 differs from the index expected on success, so the 0 checked at the end must
  // have been written by the call.
  int index = 7;
  TSParserError error;
  EXPECT_FALSE(parser.TryAddExpression(QStringLiteral("(1 + 2"), index, error));
  EXPECT_EQ(error.MessageId, 9200);
  EXPECT_TRUE(error.Text.isEmpty());

  // Errors without a number of their own are shown as a syntax error, with their text.
  EXPECT_FALSE(parser.TryAddExpression(QStringLiteral("'a' + 'b'"), index, error));
  EXPECT_EQ(error.MessageId, 9203);
  EXPECT_EQ(error.Text, QStringLiteral("+ is not a valid string operand"));

  EXPECT_TRUE(parser.TryAddExpression(QStringLiteral("1 + 1"), index, error));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(parser.EvaluateCurrent(), 2);
}

// Brackets and calls nest as deep as a script may, no deeper: a formula of forty thousand
// pairs is refused at once instead of being peeled pair by pair.
TEST(ExpressionParser, NestingStopsAtTheScriptsDepth) {
  // A depth of 2 gives ((1)).
  const auto brackets = [](int ADepth) { return QString(ADepth, u'(') + u'1' + QString(ADepth, u')'); };
  // A depth of 2 gives abs(abs(-1)). The innermost value is negative, so a result of 1 shows that
  // the calls really ran.
  const auto calls = [](int ADepth) {
    QString text = QStringLiteral("-1");
    for (int i = 0; i < ADepth; ++i) text = QStringLiteral("abs(") + text + u')';
    return text;
  };
  // The limit is tested on both sides, 256 accepted and 257 refused, for brackets and for calls.
  // The last case is deeper than the limit and unbalanced as well: it must report 9200, so the
  // balance has to be checked before the depth.
  const struct {
    const char* Name;
    QString Formula;
    int Message;  // 0: compiles to 1
  } cases[] = {
      {"256 brackets", brackets(256), 0},
      {"257 brackets", brackets(257), 9998},
      {"256 calls", calls(256), 0},
      {"257 calls", calls(257), 9998},
      {"40,000 brackets", brackets(40000), 9998},
      {"unbalanced first", QString(300, u'(') + u'1', 9200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSExpressionParser parser;
    int index = -1;
    TSParserError error;
    // Message 0 marks the formulas that must compile; for the others the call must return false
    // and set the number.
    EXPECT_EQ(parser.TryAddExpression(c.Formula, index, error), c.Message == 0);
    if (c.Message == 0) EXPECT_EQ(parser.EvaluateCurrent(), 1);
    else EXPECT_EQ(error.MessageId, c.Message);
  }
}

TEST(ExpressionParser, BaseParserKeepsOneExpression) {
  TCustomExpressionParser parser;
  EXPECT_EQ(parser.AddExpression(QStringLiteral("1 + 1")), 0);
  // The index is 0 again because the second expression takes the place of the first, where
  // TExpressionParser would give 1.
  EXPECT_EQ(parser.AddExpression(QStringLiteral("2 + 2")), 0);
  EXPECT_EQ(parser.EvaluateCurrent(), 4);
  EXPECT_EQ(parser.CurrentExpressionText(), QStringLiteral("2 + 2"));
  EXPECT_EQ(parser.AddExpression(QString()), -1);
  parser.ClearExpressions();
  EXPECT_TRUE(std::isnan(parser.EvaluateCurrent()));
}

TEST(ExpressionParser, WordTableHasDescriptionsAndPrecedences) {
  TExpressionParser parser;
  // The cast gives null both for a word that is not found and for one that is no TFunction, so the
  // assertion below covers both before the pointer is used.
  const auto* ifWord = dynamic_cast<const TFunction*>(parser.WordsList().Find(QStringLiteral("IF")));
  ASSERT_NE(ifWord, nullptr);
  EXPECT_EQ(ifWord->Description(), QStringLiteral("if x=True(or 1) then y else z"));
  EXPECT_EQ(ifWord->NFunctionArg(), 3);
  EXPECT_FALSE(ifWord->IsOper());
  const auto* power = dynamic_cast<const TFunction*>(parser.WordsList().Find(QStringLiteral("^")));
  ASSERT_NE(power, nullptr);
  EXPECT_TRUE(power->IsOper());
  EXPECT_EQ(power->OperPrec(), 20);
  EXPECT_EQ(parser.WordsList().Find(QStringLiteral(">="))->VarType(), TVarType::vtBoolean);
  // This mark separates random from words with a fixed value; the folding test relies on random
  // being evaluated anew each time.
  EXPECT_TRUE(parser.WordsList().Find(QStringLiteral("random"))->CanVary());
  // The word null is stored as a value, and its pointer leads to a NaN.
  EXPECT_TRUE(std::isnan(*parser.WordsList().Find(QStringLiteral("null"))->AsPointer()));
}

}  // namespace
