// Script functions of texts: the system library's string routines kept for captions,
// FormatFloat, Capitalize and ChangeFileExt.
#include <algorithm>

#include "foundation/floatformat.h"
#include "scripting/scriptlibrary.h"

namespace {

// Implements the script functions on texts. Each handler reads its arguments by zero-based index
// from the call and returns a new value, so no state passes between calls. A table pairs script
// names with declarations and handlers, and the registration constant at the end hands it to the
// library. Positions a script sees count from 1, those of QString from 0, and the handlers convert
// between them.
char16_t ScriptAsciiUpper(char16_t AChar) { return AChar >= u'a' && AChar <= u'z' ? char16_t(AChar - 32) : AChar; }
char16_t ScriptAsciiLower(char16_t AChar) { return AChar >= u'A' && AChar <= u'Z' ? char16_t(AChar + 32) : AChar; }

// Letters A-Z only change case.
TSScriptVariant ScriptCapitalize(const TSScriptCall& ACall) {
  QString text = ACall.String(0);
  // True also lowers the rest: "hELLO wORLD" becomes "Hello world". False changes the first letter
  // only and gives "HELLO wORLD".
  const bool firstCharOnly = ACall.Boolean(1);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (i == 0) text[i] = QChar(ScriptAsciiUpper(c));
    else if (firstCharOnly) text[i] = QChar(ScriptAsciiLower(c));
  }
  return ScriptText(text);
}

// The extension begins at the last "." after the last folder separator.
TSScriptVariant ScriptChangeFileExt(const TSScriptCall& ACall) {
  const QString name = ACall.String(0);
  qsizetype dot = -1;
  // Scanning from the end stops at a separator before it can meet a dot in a folder name:
  // "a.b/file" with ".txt" becomes "a.b/file.txt", and "x.tar.gz" becomes "x.tar.txt". An empty
  // name never enters the loop.
  for (qsizetype i = name.size(); i-- > 0;) {
    if (name[i] == u'/' || name[i] == u'\\' || name[i] == u':') break;
    if (name[i] == u'.') {
      dot = i;
      break;
    }
  }
  return ScriptText((dot < 0 ? name : name.left(dot)) + ACall.String(1));
}

TSScriptVariant ScriptCopy(const TSScriptCall& ACall) {
  const QString text = ACall.String(0);
  // An index below 1 is read as 1 without shortening the count, so Copy('abcdef', 0, 2) gives
  // "ab".
  const qint64 index = std::max<qint64>(ACall.Integer(1), 1);
  const qint64 count = ACall.Integer(2);
  if (count <= 0 || index > text.size()) return ScriptText({});
  // The count is cut to the text's length before the cast, and mid stops at the end: Copy('abcd',
  // 3, 10) asks for 4 units from offset 2 and gives "cd".
  return ScriptText(text.mid(qsizetype(index - 1), qsizetype(std::min<qint64>(count, text.size()))));
}

// Counts UTF-16 code units, so a character outside the basic plane counts as 2.
TSScriptVariant ScriptLength(const TSScriptCall& ACall) { return TSScriptVariant::FromInteger(ACall.String(0).size()); }

TSScriptVariant ScriptPos(const TSScriptCall& ACall) {
  const QString part = ACall.String(0);
  // indexOf finds an empty text at offset 0, which would come out as position 1; the rule here is
  // 0.
  if (part.isEmpty()) return TSScriptVariant::FromInteger(0);
  // The 1 added turns an offset into a position and the -1 of a failed search into 0: Pos('lo',
  // 'hello') is 3 + 1 = 4.
  return TSScriptVariant::FromInteger(ACall.String(1).indexOf(part, 0, Qt::CaseSensitive) + 1);
}

TSScriptVariant ScriptLowerCase(const TSScriptCall& ACall) { return ScriptText(ACall.String(0).toLower()); }
// Unlike Capitalize, the case functions follow Unicode, and the length may change: "ß" becomes
// "SS".
TSScriptVariant ScriptUpperCase(const TSScriptCall& ACall) { return ScriptText(ACall.String(0).toUpper()); }

// Tabs, line breaks and other control characters count as blanks; a no-break space does not.
bool IsScriptTrimmed(QChar AChar) { return AChar.unicode() <= u' '; }

TSScriptVariant ScriptTrimText(const TSScriptCall& ACall, bool ALeft, bool ARight) {
  const QString text = ACall.String(0);
  qsizetype begin = 0, end = text.size();
  if (ALeft)
    while (begin < end && IsScriptTrimmed(text[begin])) ++begin;
  // For a text of blanks only, the first loop has already moved begin up to end, so this one stops
  // at once and the result is empty.
  if (ARight)
    while (end > begin && IsScriptTrimmed(text[end - 1])) --end;
  return ScriptText(text.mid(begin, end - begin));
}
TSScriptVariant ScriptTrim(const TSScriptCall& ACall) { return ScriptTrimText(ACall, true, true); }
TSScriptVariant ScriptTrimLeft(const TSScriptCall& ACall) { return ScriptTrimText(ACall, true, false); }
TSScriptVariant ScriptTrimRight(const TSScriptCall& ACall) { return ScriptTrimText(ACall, false, true); }

TSScriptVariant ScriptFormatFloat(const TSScriptCall& ACall) {
  return ScriptText(FormatFloat(ACall.String(0), ACall.Args[1].AsDouble(ACall.Settings()), ACall.Settings()));
}

void RegisterTextScriptFunctions(TSScriptLibrary& ALibrary) {
  struct TSFunction {
    const char* Name;
    const char* Declaration;
    TSScriptHandler Handler;
  };
  // The order of parameters in a declaration has to match the indexes its handler reads.
  static constexpr TSFunction Functions[] = {
      {"Capitalize", "S: string; FirstCharOnly: boolean = True", ScriptCapitalize},
      {"ChangeFileExt", "FileName: string; Extension: string = ''", ScriptChangeFileExt},
      {"Copy", "S: string; Index: integer; Count: integer", ScriptCopy},
      {"FormatFloat", "Format: string; Value: double", ScriptFormatFloat},
      {"Length", "S: string", ScriptLength},
      {"LowerCase", "S: string", ScriptLowerCase},
      {"Pos", "SubStr: string; S: string", ScriptPos},
      {"Trim", "S: string", ScriptTrim},
      {"TrimLeft", "S: string", ScriptTrimLeft},
      {"TrimRight", "S: string", ScriptTrimRight},
      {"UpperCase", "S: string", ScriptUpperCase},
  };
  for (const TSFunction& function : Functions)
    ALibrary.AddFunction(QString::fromLatin1(function.Name), QString::fromLatin1(function.Declaration),
                         function.Handler);
}

const TSScriptRegistration TextScriptFunctionsRegistration(RegisterTextScriptFunctions);

}  // namespace
