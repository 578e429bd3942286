// The template filler.
#include "foundation/textformat.h"

// Fills a template in one pass, copying plain characters and replacing placeholders from AArgs;
// any error discards the partial result and gives nullopt.
std::optional<QString> FormatTemplate(QStringView ATemplate, const QStringList& AArgs) {
  QString result;
  result.reserve(ATemplate.size());
  qsizetype next = 0;
  for (qsizetype i = 0; i < ATemplate.size(); ++i) {
    const QChar c = ATemplate[i];
    if (c != u'%') {
      result += c;
      continue;
    }
    if (++i >= ATemplate.size()) return std::nullopt;
    if (ATemplate[i] == u'%') {
      result += u'%';
      continue;
    }
    // Optional argument index: digits followed by ':'.
    qsizetype j = i;
    // The index counts from zero and has at most three digits, so "%0:s" takes the first argument.
    qsizetype index = 0;
    while (j < ATemplate.size() && ATemplate[j].isDigit() && j - i < 3) index = index * 10 + ATemplate[j++].digitValue();
    if (j > i) {
      if (j >= ATemplate.size() || ATemplate[j] != u':') return std::nullopt;
      // An index also moves the running position: after "%1:s", a plain "%s" takes argument 2.
      next = index;
      i = j + 1;
      if (i >= ATemplate.size()) return std::nullopt;
    }
    if (next >= AArgs.size()) return std::nullopt;
    const QString& arg = AArgs[next++];
    switch (ATemplate[i].toLower().unicode()) {
      case u's':
        result += arg;
        break;
      case u'd':
      case u'u': {
        bool ok = false;
        const qlonglong value = arg.trimmed().toLongLong(&ok);
        if (!ok || (ATemplate[i].toLower() == u'u' && value < 0)) return std::nullopt;
        // The parsed number is written, not the argument's text, so " 007 " comes out as "7".
        result += QString::number(value);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return result;
}
