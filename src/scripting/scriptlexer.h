// The tokens of the script language, Pascal's way: identifiers in any letter case, integer,
// decimal and exponent numbers (and $hex integers), strings in single quotes with '' for a
// quote and #nn for a character, comments in { }, (* *) and after //.
#pragma once

#include <QString>
#include <QStringView>

enum class TSScriptTokenKind : quint8 { stEnd, stIdentifier, stInteger, stFloat, stString, stSymbol, stError };

struct TSScriptToken {
  TSScriptTokenKind Kind = TSScriptTokenKind::stEnd;
  // Where the token lies in the source.
  qsizetype Position = 0;
  qsizetype Length = 0;
  // An identifier or symbol as written; a string's value.
  QString Text;
  qint64 Integer = 0;
  double Float = 0;

  bool Is(TSScriptTokenKind AKind, QStringView AText) const;
  bool IsSymbol(QStringView AText) const { return Is(TSScriptTokenKind::stSymbol, AText); }
  // An identifier equal to AWord in any letter case.
  bool IsWord(QStringView AWord) const { return Is(TSScriptTokenKind::stIdentifier, AWord); }
};

class TSScriptLexer {
 public:
  explicit TSScriptLexer(QStringView ASource) : FSource(ASource) {}
  // The next token; stError for text that is no token (an unclosed string or comment, a
  // stray character), stEnd at the end.
  TSScriptToken Next();

 private:
  bool SkipBlanksAndComments();
  TSScriptToken ReadNumber();
  TSScriptToken ReadString();
  QStringView FSource;
  qsizetype FPosition = 0;
};
