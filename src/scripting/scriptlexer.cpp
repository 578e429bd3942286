// The script language's tokens.
#include "scripting/scriptlexer.h"

#include <cmath>
#include <limits>

namespace {

// Cuts a script source into tokens, one for each call of Next. Next skips blanks and comments,
// chooses by the first character how to read on, and leaves FPosition just past the token, where
// the following call starts. Malformed text comes back as an stError token instead of an
// exception, so the caller must test for that kind. Names are made of ASCII letters, digits and
// underscores, and other letters outside strings and comments give errors.
bool IsScriptLetter(QChar AChar) {
  const char16_t c = AChar.unicode();
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool IsScriptDigit(QChar AChar) { return AChar.unicode() >= u'0' && AChar.unicode() <= u'9'; }
// Gives -1 for any other character, which the readers use as their end test.
int ScriptHexDigit(QChar AChar) {
  const char16_t c = AChar.unicode();
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

bool TSScriptToken::Is(TSScriptTokenKind AKind, QStringView AText) const {
  return Kind == AKind && QStringView(Text).compare(AText, Qt::CaseInsensitive) == 0;
}

// False means an unclosed "{" or "(*" comment, with FPosition left at its opening; Next makes an
// error token of the rest.
bool TSScriptLexer::SkipBlanksAndComments() {
  const qsizetype n = FSource.size();
  while (FPosition < n) {
    const QChar c = FSource[FPosition];
    // Control characters count as blanks, line breaks and tabs included.
    if (c.unicode() <= u' ') {
      ++FPosition;
    } else if (c == u'{') {
      const qsizetype end = FSource.indexOf(u'}', FPosition + 1);
      if (end < 0) return false;
      FPosition = end + 1;
    } else if (c == u'(' && FPosition + 1 < n && FSource[FPosition + 1] == u'*') {
      // The search starts after the star, so "(*)" does not close itself.
      const qsizetype end = FSource.indexOf(u"*)", FPosition + 2);
      if (end < 0) return false;
      FPosition = end + 2;
    } else if (c == u'/' && FPosition + 1 < n && FSource[FPosition + 1] == u'/') {
      // A line comment may end with the text, so a missing line break is no error.
      const qsizetype end = FSource.indexOf(u'\n', FPosition + 2);
      FPosition = end < 0 ? n : end + 1;
    } else {
      break;
    }
  }
  return true;
}

TSScriptToken TSScriptLexer::Next() {
  TSScriptToken token;
  if (!SkipBlanksAndComments()) {
    token.Kind = TSScriptTokenKind::stError;
    token.Position = FPosition;
    token.Length = FSource.size() - FPosition;
    // Moving to the end makes the next call report the end instead of the same error.
    FPosition = FSource.size();
    return token;
  }
  token.Position = FPosition;
  const qsizetype n = FSource.size();
  if (FPosition >= n) return token;
  const QChar c = FSource[FPosition];
  if (IsScriptLetter(c)) {
    qsizetype end = FPosition + 1;
    while (end < n && (IsScriptLetter(FSource[end]) || IsScriptDigit(FSource[end]))) ++end;
    token.Kind = TSScriptTokenKind::stIdentifier;
    token.Text = FSource.mid(FPosition, end - FPosition).toString();
    FPosition = end;
  } else if (IsScriptDigit(c) || c == u'$') {
    token = ReadNumber();
  } else if (c == u'\'' || c == u'#') {
    token = ReadString();
  } else {
    static constexpr char16_t Pairs[][3] = {u"<>", u"<=", u">=", u":=", u".."};
    static constexpr char16_t Singles[] = u"+-*/=<>(),.;:[]^@";
    token.Kind = TSScriptTokenKind::stSymbol;
    qsizetype length = 0;
    // Pairs are tried before single characters, or "<=" would come out as "<" and "=".
    for (const auto& pair : Pairs)
      if (FSource.mid(FPosition).startsWith(QStringView(pair))) length = 2;
    if (length == 0 && QStringView(Singles).contains(c)) length = 1;
    if (length == 0) {
      token.Kind = TSScriptTokenKind::stError;
      // An unknown character still takes up one place, so each call moves on.
      length = 1;
    }
    token.Text = FSource.mid(FPosition, length).toString();
    FPosition += length;
  }
  // The readers set only Position; the length of their tokens comes from here.
  token.Length = FPosition - token.Position;
  return token;
}

TSScriptToken TSScriptLexer::ReadNumber() {
  TSScriptToken token;
  token.Position = FPosition;
  const qsizetype n = FSource.size();
  if (FSource[FPosition] == u'$') {
    qsizetype end = FPosition + 1;
    quint64 value = 0;
    bool overflow = false;
    for (; end < n && ScriptHexDigit(FSource[end]) >= 0; ++end) {
      // Tests the four bits about to be shifted out. Sixteen F digits still fit and give -1 as a
      // signed integer; a seventeenth is an overflow. Leading zeros do no harm.
      if (value >> 60) overflow = true;
      value = value << 4 | quint64(ScriptHexDigit(FSource[end]));
    }
    token.Kind = end == FPosition + 1 || overflow ? TSScriptTokenKind::stError : TSScriptTokenKind::stInteger;
    token.Integer = qint64(value);
    FPosition = end;
    return token;
  }
  qsizetype end = FPosition;
  while (end < n && IsScriptDigit(FSource[end])) ++end;
  bool real = false;
  // The dot belongs to the number only if a digit follows, so "1..5" reads as 1, ".." and 5.
  if (end + 1 < n && FSource[end] == u'.' && IsScriptDigit(FSource[end + 1])) {
    real = true;
    for (++end; end < n && IsScriptDigit(FSource[end]);) ++end;
  }
  if (end < n && (FSource[end] == u'e' || FSource[end] == u'E')) {
    qsizetype exponent = end + 1;
    if (exponent < n && (FSource[exponent] == u'+' || FSource[exponent] == u'-')) ++exponent;
    // Without a digit the exponent is not taken: "2e" is the integer 2 and then the name e, while
    // "2e+3" is the float 2000.
    if (exponent < n && IsScriptDigit(FSource[exponent])) {
      real = true;
      for (end = exponent; end < n && IsScriptDigit(FSource[end]);) ++end;
    }
  }
  const QString text = FSource.mid(FPosition, end - FPosition).toString();
  FPosition = end;
  bool ok = false;
  // An integer too large for 64 bits falls through and becomes a float, as 9223372036854775808
  // does.
  if (!real) {
    token.Integer = text.toLongLong(&ok);
    if (ok) {
      token.Kind = TSScriptTokenKind::stInteger;
      return token;
    }
  }
  token.Float = text.toDouble(&ok);
  // A value beyond the range of a double, such as 1e999, is an error and not an infinity.
  token.Kind = ok && std::isfinite(token.Float) ? TSScriptTokenKind::stFloat : TSScriptTokenKind::stError;
  return token;
}

TSScriptToken TSScriptLexer::ReadString() {
  TSScriptToken token;
  token.Kind = TSScriptTokenKind::stString;
  token.Position = FPosition;
  const qsizetype n = FSource.size();
  // Quoted parts and character codes follow each other without blanks: 'a'#13#10'b'.
  while (FPosition < n) {
    if (FSource[FPosition] == u'\'') {
      qsizetype i = FPosition + 1;
      for (;;) {
        if (i >= n) {
          token.Kind = TSScriptTokenKind::stError;
          FPosition = n;
          return token;
        }
        if (FSource[i] == u'\'') {
          // Two quotes in a row stand for one, so 'it''s' gives it's; a single quote closes the
          // part.
          if (i + 1 < n && FSource[i + 1] == u'\'') {
            token.Text += u'\'';
            i += 2;
            continue;
          }
          break;
        }
        token.Text += FSource[i++];
      }
      FPosition = i + 1;
    } else if (FSource[FPosition] == u'#') {
      qsizetype i = FPosition + 1;
      const bool hex = i < n && FSource[i] == u'$';
      if (hex) ++i;
      const qsizetype first = i;
      quint32 code = 0;
      for (; i < n && (hex ? ScriptHexDigit(FSource[i]) >= 0 : IsScriptDigit(FSource[i])); ++i) {
        code = code * (hex ? 16 : 10) + quint32(hex ? ScriptHexDigit(FSource[i]) : FSource[i].unicode() - u'0');
        // Stopping here keeps the code small enough for the next multiplication not to overflow,
        // however many digits follow.
        if (code > 0xFFFF) break;
      }
      if (i == first || code > 0xFFFF) {
        token.Kind = TSScriptTokenKind::stError;
        FPosition = i;
        return token;
      }
      // Each code adds one UTF-16 unit: #65 and #$41 both give A.
      token.Text += QChar(char16_t(code));
      FPosition = i;
    } else {
      break;
    }
  }
  return token;
}
