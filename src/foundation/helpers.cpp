// Small shared helpers.
#include "foundation/helpers.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <malloc.h>

#include "foundation/formatsettings.h"
#include "foundation/product.h"

// Text and number helpers that keep no state between calls. The Boolean functions fall back on the
// user's format settings when none are passed, and GetFileRelease also looks at the path of the
// running program. FormatBoolean lets ParseBooleanFormat work out both texts and then picks one.
// GetFileRelease yields the numbers that FormatRelease can show, with 0 standing for no known
// release.
QString RemoveLineBreaks(const QString& AText) {
  QString text = AText;
  // A lone CR or LF stays in the text.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return text;
}

void SplitText(const QString& AText, QStringList& AList, QChar ASeparator) {
  // The list keeps what it already held, and an empty text still adds one empty entry.
  AList.append(AText.split(ASeparator, Qt::KeepEmptyParts));
}

bool IsValidPassword(const QString& APassword, bool AComplex) {
  if (APassword.size() < 8) return false;
  if (!AComplex) return true;
  bool digit = false, upper = false, lower = false, other = false;
  for (QChar c : APassword) {
    const char16_t u = c.unicode();
    // Only ASCII ranges are tested, so an accented letter counts as the other character.
    if (u >= u'0' && u <= u'9') digit = true;
    else if (u >= u'A' && u <= u'Z') upper = true;
    else if (u >= u'a' && u <= u'z') lower = true;
    else other = true;
  }
  return digit && upper && lower && other;
}

void ParseBooleanFormat(const QString& AFormat, QString& AFalseText, QString& ATrueText,
                        const TFormatSettings* ASettings) {
  const TFormatSettings& settings = ASettings ? *ASettings : UserFormatSettings();
  AFalseText = settings.FalseBoolStrs.value(0);
  ATrueText = settings.TrueBoolStrs.value(0);
  QString parts[2];
  int count = 0;
  QString part;
  QChar quote;
  // A final ";" is implied, so the last part ends with the text.
  const QString format = AFormat.endsWith(u';') ? AFormat : AFormat + u';';
  for (QChar c : format) {
    if (count == 2) break;
    // Inside quotes even the implied final ";" is plain text, so a part whose quote is never
    // closed is not stored and its default stays.
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else part += c;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      parts[count++] = part;
      part.clear();
    } else {
      part += c;
    }
  }
  // A part quoted as "" is empty too and keeps the default: "No;" gives "No" and the settings'
  // true word.
  if (!parts[0].isEmpty()) AFalseText = parts[0];
  if (!parts[1].isEmpty()) ATrueText = parts[1];
}

QString FormatBoolean(const QString& AFormat, bool AValue, const TFormatSettings* ASettings) {
  QString falseText, trueText;
  ParseBooleanFormat(AFormat, falseText, trueText, ASettings);
  return AValue ? trueText : falseText;
}

QString URLEncode(const QString& AText) {
  static const char hex[] = "0123456789ABCDEF";
  const QByteArray bytes = AText.toUtf8();
  QString result;
  result.reserve(bytes.size());
  for (char ch : bytes) {
    // Where char is signed, bytes above 127 would be negative and index before the table; é
    // becomes %C3%A9.
    const auto b = static_cast<unsigned char>(ch);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '\'' ||
                      b == '(' || b == ')' || b == '*' || b == '-' || b == '.' || b == '_';
    if (keep) {
      result += QLatin1Char(ch);
    } else {
      result += u'%';
      result += QLatin1Char(hex[b >> 4]);
      result += QLatin1Char(hex[b & 15]);
    }
  }
  return result;
}

QString IntToBase36(quint64 AValue) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QString result;
  // The body runs once even for 0, which gives "0"; 36 gives "10".
  do {
    result.prepend(QLatin1Char(digits[AValue % 36]));
    AValue /= 36;
  } while (AValue);
  return result;
}

int ProgramRelease() { return ULMARO_RELEASE; }
int ProgramBuild() { return ULMARO_BUILD; }

void GetFileRelease(const QString& AFileName, int& ARelease, int& ABuild) {
  ARelease = 0;
  ABuild = 0;
  // Qt needs the application object to know the program's path.
  if (!QCoreApplication::instance()) return;
  const QFileInfo own(QCoreApplication::applicationFilePath());
  // Canonical paths resolve links, so a link to the program matches; a missing file gives an empty
  // path.
  if (QFileInfo(AFileName).canonicalFilePath() != own.canonicalFilePath()) return;
  ARelease = ProgramRelease();
  ABuild = ProgramBuild();
}

QString FormatRelease(int ARelease) {
  if (ARelease == 0) return QStringLiteral("Non disponibile");
  // For 7001004, 7001004 / 1000 is 7001, whose remainder by 1000 is the middle number 1.
  return QStringLiteral("%1.%2.%3").arg(ARelease / 1000000).arg(ARelease / 1000 % 1000).arg(ARelease % 1000);
}

void TrimWorkingSet() { malloc_trim(0); }
