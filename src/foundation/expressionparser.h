// The expression parser: compiles numeric formula texts once into flat instruction
// arrays and evaluates them many times while the caller's variables change.
// NaN is the null of every evaluation.
#pragma once

#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <vector>

#include "foundation/exprcollection.h"
#include "foundation/exprword.h"

// One compiled formula: records run in order, the last one's Res is the value.
class TSCompiledExpression {
 public:
  explicit TSCompiledExpression(std::vector<TExpressionRec> ARecords) : FRecords(std::move(ARecords)) {}
  TSCompiledExpression(const TSCompiledExpression&) = delete;
  TSCompiledExpression& operator=(const TSCompiledExpression&) = delete;

  double Evaluate() {
    for (TExpressionRec& rec : FRecords) rec.Oper(&rec);
    return FRecords.back().Res;
  }
  std::vector<TExpressionRec>& Records() { return FRecords; }
  int RecordCount() const { return static_cast<int>(FRecords.size()); }

 private:
  // Never resized after compiling: records point at each other's Res.
  std::vector<TExpressionRec> FRecords;
};

// A compilation error as callers outside the parser take it: the message number to show
// with its arguments; errors without a number of their own come as 9203 with their text.
struct TSParserError {
  int MessageId = 0;
  QStringList Args;
  QString Text;
};

class TCustomExpressionParser {
 public:
  TCustomExpressionParser();
  virtual ~TCustomExpressionParser();
  TCustomExpressionParser(const TCustomExpressionParser&) = delete;
  TCustomExpressionParser& operator=(const TCustomExpressionParser&) = delete;

  bool GetOptimize() const { return FOptimize; }
  void SetOptimize(bool AValue) { FOptimize = AValue; }

  // Binds a name to the caller's double, which must outlive the expressions using it.
  void DefineVariable(const QString& AVarName, PDouble AValue);
  // Adds a word to the table (which owns it), replacing one of the same name in the
  // table and in every compiled expression.
  void AddReplaceExprWord(std::unique_ptr<TExprWord> AExprWord);

  // Compiles a text and makes it current; raises EParserException on errors.
  virtual int AddExpression(const QString& AnExpression);
  // AddExpression without the exception: false and the error to show.
  bool TryAddExpression(const QString& AnExpression, int& AIndex, TSParserError& AError);
  virtual QString CurrentExpressionText() const;
  virtual void ClearExpressions();

  // The value of the current expression; NaN when there is none. Allocates nothing;
  // "roundto" with digits outside -20..20 raises EParserException.
  double EvaluateCurrent() { return FCurrent ? FCurrent->Evaluate() : std::numeric_limits<double>::quiet_NaN(); }

  const TExpressList& WordsList() const { return FWordsList; }
  // The compiled form of the current expression; nullptr when there is none.
  const TSCompiledExpression* CurrentExpression() const { return FCurrent; }

 protected:
  virtual void SubstituteWord(TExprWord* AOldWord, TExprWord* ANewWord);
  // Rebinds one compiled expression from one word to another.
  static void SubstituteInExpression(TSCompiledExpression& AExpression, TExprWord* AOldWord, TExprWord* ANewWord);
  void RegisterWords();
  std::unique_ptr<TSCompiledExpression> Compile(const QString& AText);

  TSCompiledExpression* FCurrent = nullptr;

 private:
  struct TSExprNode;
  void Tokenise(const QString& AText, TExprCollection& AWords);
  void CheckArguments(TExprCollection& AWords);
  std::unique_ptr<TSExprNode> MakeTree(const TExprCollection& AWords, int AFirst, int AEnd);
  void FoldTree(std::unique_ptr<TSExprNode>& ANode);
  std::unique_ptr<TSCompiledExpression> LinkTree(const TSExprNode& ARoot);
  TExprWord* AddConstant(std::unique_ptr<TExprWord> AWord);
  TExprWord* TableWord(const char16_t* AName) const;

  TOCollection<TExprWord> FConstantsList;
  std::unique_ptr<TSCompiledExpression> FBaseExpression;
  QString FBaseExpressionText;
  bool FOptimize = true;
  TExpressList FWordsList;
};

// Keeps every compiled text with its chain, one of them current.
class TExpressionParser : public TCustomExpressionParser {
 public:
  TExpressionParser() = default;
  ~TExpressionParser() override;

  // Empty text: no current index (-1); a text compiled before (letter case ignored)
  // becomes current again without compiling.
  int AddExpression(const QString& AnExpression) override;
  QString CurrentExpressionText() const override;
  void ClearExpressions() override;

  int GetCurrentIndex() const { return FCurrentIndex; }
  QString GetExpression(int AIndex) const { return FExpressions[AIndex].Text; }
  int ExpressionCount() const { return static_cast<int>(FExpressions.size()); }

 protected:
  void SubstituteWord(TExprWord* AOldWord, TExprWord* ANewWord) override;

 private:
  struct TSStoredExpression {
    QString Text;
    std::unique_ptr<TSCompiledExpression> Chain;
  };
  int FCurrentIndex = -1;
  std::vector<TSStoredExpression> FExpressions;
};

// The parser of the repository's entity expressions.
class TSExpressionParser : public TExpressionParser {};
