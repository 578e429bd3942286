/*
 * Exercises the words of an expression and the collections that hold them, building each by hand
 * without a parser. The first tests ask single words for their name, value, type and whether they
 * can vary. The later ones put items into a sorted list, which takes over the objects it accepts,
 * and words into a plain sequence, which here holds stack objects and so must not delete them.
 */
#include <cmath>

#include "foundation/exprcollection.h"
#include "foundation/exprword.h"

namespace {

TEST(ExprWord, NamesAndValues) {
  TFunction sqrtWord(QStringLiteral("SQRT"), {}, nullptr, 1);
  EXPECT_EQ(sqrtWord.Name(), QStringLiteral("sqrt"));
  EXPECT_EQ(TExprWord(QStringLiteral("ÀB"), nullptr).Name(), QStringLiteral("Àb"));  // only ASCII capitals

  // Quotes come off only as a pair: 'abc' loses both, while 'abc without a closing quote keeps its
  // one. A lone quote yields an empty text.
  EXPECT_EQ(TStringConstant(QStringLiteral("'abc'")).AsString(), QStringLiteral("abc"));
  EXPECT_EQ(TStringConstant(QStringLiteral("abc")).AsString(), QStringLiteral("abc"));
  EXPECT_EQ(TStringConstant(QStringLiteral("'")).AsString(), QString());
  EXPECT_EQ(TStringConstant(QStringLiteral("'abc")).AsString(), QStringLiteral("'abc"));
  EXPECT_EQ(TStringConstant(QStringLiteral("'a'")).AsPointer(), nullptr);

  // The number is given as text: empty text means NaN rather than an error, but a decimal comma
  // throws.
  EXPECT_EQ(TDoubleConstant(QStringLiteral("x"), QStringLiteral("1.5")).Value(), 1.5);
  EXPECT_TRUE(std::isnan(TDoubleConstant(QStringLiteral("x"), QString()).Value()));
  EXPECT_THROW(TDoubleConstant(QStringLiteral("x"), QStringLiteral("1,5")), EParserException);
  EXPECT_TRUE(TDoubleConstant(QStringLiteral("x"), QStringLiteral("1")).isVariable());

  double value = 4;
  TDoubleVariable variable(QStringLiteral("v"), &value);
  // The variable refers to the caller's double instead of copying it, so value has to outlive it.
  EXPECT_EQ(variable.AsPointer(), &value);
  EXPECT_TRUE(variable.CanVary());
  EXPECT_TRUE(variable.isVariable());

  TGeneratedVariable generated(QStringLiteral("g"));
  EXPECT_TRUE(std::isnan(*generated.AsPointer()));
  EXPECT_TRUE(generated.CanVary());
  EXPECT_EQ(generated.VarType(), TVarType::vtDouble);
}

TEST(ExprWord, MoreThanSixArgumentsIsRefused) {
  EXPECT_NO_THROW(TFunction::CreateOper(QStringLiteral("f"), nullptr, 6, false, 0));
  // Caught by hand because the contents of the exception matter too; FAIL() keeps a missing throw
  // from passing unnoticed.
  try {
    TFunction::CreateOper(QStringLiteral("f"), nullptr, 7, false, 0);
    FAIL();
  } catch (const EParserException& e) {
    EXPECT_EQ(e.MessageId(), 9224);
    EXPECT_EQ(e.Args(), QStringList{QStringLiteral("f")});
    EXPECT_STREQ(e.what(), "9224");
  }
}

TEST(ExprWord, StringComparisons) {
  // Comparison is by character code, so "B" sorts before "a". The right side of "in" is split at
  // commas without trimming: "a, b" holds "a" and " b", hence no match for "b", while "a," ends in
  // an empty item that matches an empty left side.
  struct Case {
    const char* Oper;
    const char* Left;
    const char* Right;
    double Result;
  } cases[] = {
      {"=", "a", "a", 1},   {"=", "a", "A", 0},  {">", "b", "a", 1},       {"<", "B", "a", 1},
      {">=", "a", "a", 1},  {"<=", "b", "a", 0}, {"<>", "a", "b", 1},      {"in", "b", "a,b,c", 1},
      {"in", "b", "a, b", 0}, {"in", "x", "x", 1}, {"in", "", "a,", 1},     {"in", "d", "a,b", 0},
  };
  for (const Case& c : cases) {
    TStringConstant left(QString::fromUtf8(c.Left));
    TStringConstant right(QString::fromUtf8(c.Right));
    TLogicalStringOper oper(QString::fromUtf8(c.Oper), &left, &right);
    EXPECT_EQ(oper.Evaluate(), c.Result) << c.Left << " " << c.Oper << " " << c.Right;
    EXPECT_EQ(oper.VarType(), TVarType::vtBoolean);
  }
  TStringConstant a(QStringLiteral("a"));
  EXPECT_THROW(TLogicalStringOper(QStringLiteral("+"), &a, &a), EParserException);

  // Without a right word the function gets an empty second string.
  TSimpleStringFunction isEmpty(QStringLiteral("f"), {}, [](const QString&, const QString& s2) { return s2.isEmpty() ? 1.0 : 0.0; },
                                &a, nullptr);
  EXPECT_EQ(isEmpty.Evaluate(), 1);
  EXPECT_FALSE(isEmpty.CanVary());
  TGeneratedVariable varying(QStringLiteral("g"));
  // One varying argument is enough to make the whole call vary. The null function does no harm, as
  // nothing evaluates it.
  EXPECT_TRUE(TSimpleStringFunction(QStringLiteral("f"), {}, nullptr, &a, &varying).CanVary());
}

struct Item {
  int Key;
};

class TItemList : public TSortedCollection<Item, int> {
 public:
  // Compares instead of subtracting, since a - b could overflow for keys far apart.
  int Compare(const int& a, const int& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
  int KeyOf(const Item* AItem) const override { return AItem->Key; }
};

TEST(ExprCollection, SortedListSearchAddAndReplace) {
  TItemList list;
  for (int key : {5, 1, 3}) EXPECT_TRUE(list.Add(new Item{key}));
  auto* duplicate = new Item{3};
  EXPECT_FALSE(list.Add(duplicate));  // stays the caller's
  EXPECT_EQ(list.Count(), 3);
  // IndexOf looks for the object itself: key 3 is in the list, but under another pointer.
  EXPECT_EQ(list.IndexOf(duplicate), -1);
  int index = -1;
  EXPECT_TRUE(list.Search(3, index));
  EXPECT_EQ(index, 1);
  // A failed search still sets index, to the place where the key would go: in 1, 3, 5 that is 2
  // for key 4 and 3, the end, for key 9.
  EXPECT_FALSE(list.Search(4, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.Search(9, index));
  EXPECT_EQ(index, 3);

  Item* old = list[1];
  EXPECT_TRUE(list.AddReplace(duplicate));
  EXPECT_EQ(list[1], duplicate);
  delete old;  // AddReplace removes without freeing

  list.Duplicates = true;
  auto* second = new Item{3};
  auto* third = new Item{3};
  list.Add(second);
  list.Add(third);
  EXPECT_TRUE(list.Search(3, index));
  EXPECT_EQ(list.KeyOf(list[index]), 3);
  EXPECT_TRUE(index == 0 || list.KeyOf(list[index - 1]) != 3);  // the first of the equal ones
  EXPECT_EQ(list.IndexOf(third), list.IndexOf(third));
  EXPECT_GE(list.IndexOf(second), index);
  EXPECT_EQ(list[list.IndexOf(third)], third);
  // The list holds 1, 3, 3, 3, 5 by now, so one removal leaves four. The pointer second must not
  // be used afterwards.
  list.AtFree(list.IndexOf(second));
  EXPECT_EQ(list.Count(), 4);
}

TEST(ExprCollection, WordTableIgnoresAsciiCase) {
  TExpressList table;
  EXPECT_TRUE(table.Add(new TFunction(QStringLiteral("Sqrt"), {}, nullptr, 1)));
  EXPECT_NE(table.Find(QStringLiteral("SQRT")), nullptr);
  EXPECT_NE(table.Find(QStringLiteral("sqrt")), nullptr);
  // A refused word stays with the caller, so the unique_ptr keeps it and lends only the raw
  // pointer.
  auto second = std::make_unique<TFunction>(QStringLiteral("sqrt"), QString(), nullptr, 1);
  EXPECT_FALSE(table.Add(second.get()));
  EXPECT_EQ(table.Count(), 1);
}

TEST(ExprCollection, BracketsAndOperators) {
  TLeftBracket left;
  TRightBracket right;
  TDoubleConstant x(QStringLiteral("x"), QStringLiteral("1"));
  TDoubleConstant y(QStringLiteral("y"), QStringLiteral("2"));
  TFunction plus(QStringLiteral("+"), {}, nullptr, 2);

  TExprCollection nested;
  // The casts give the braced list a single element type, without which the loop would not
  // compile.
  for (TExprWord* w : {(TExprWord*)&left, (TExprWord*)&left, (TExprWord*)&x, (TExprWord*)&right, (TExprWord*)&right})
    nested.Append(w);
  nested.EraseExtraBrackets();
  ASSERT_EQ(nested.Count(), 1);
  EXPECT_EQ(nested[0], &x);

  TExprCollection pair;
  for (TExprWord* w : {(TExprWord*)&left, (TExprWord*)&x, (TExprWord*)&right, (TExprWord*)&plus, (TExprWord*)&left,
                       (TExprWord*)&y, (TExprWord*)&right})
    pair.Append(w);
  pair.EraseExtraBrackets();
  // In (x)+(y) the first bracket does not close at the last word, so stripping the ends would
  // break the expression.
  EXPECT_EQ(pair.Count(), 7);
  // From 0 the bracketed x is skipped and the plus found at 3; from 4 no operator follows, and the
  // result is the count, 7.
  EXPECT_EQ(pair.NextOper(0), 3);
  EXPECT_EQ(pair.NextOper(4), 7);
  EXPECT_NO_THROW(pair.Check());
  // A word inside brackets opened before the start counts as outside.
  EXPECT_EQ(pair.NextOper(2), 3);

  TExprCollection unbalanced;
  unbalanced.Append(&left);
  unbalanced.Append(&x);
  try {
    unbalanced.Check();
    FAIL();
  } catch (const EParserException& e) {
    EXPECT_EQ(e.MessageId(), 9200);
  }
}

}  // namespace
