// The request log.
#include "shell/requestlog.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "foundation/datetime.h"
#include "foundation/dialect.h"
#include "foundation/product.h"

namespace {

constexpr char16_t MaskedPassword[] = u"********";

}  // namespace

// Copies the text token by token into a writer that indents. The result reaches AIndented only if
// the reader ends without an error, so a partly copied text is not returned.
bool TSRequestLog::IndentMasked(const QString& AText, QString& AIndented) {
  AIndented.clear();
  QString written;
  QXmlStreamReader reader(AText);
  QXmlStreamWriter writer(&written);
  writer.setAutoFormatting(true);
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartDocument: writer.writeStartDocument(); break;
      case QXmlStreamReader::EndDocument: writer.writeEndDocument(); break;
      case QXmlStreamReader::StartElement: {
        writer.writeStartElement(reader.qualifiedName().toString());
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
          const QString name = attribute.qualifiedName().toString();
          // name() leaves out the namespace prefix, so x:password is masked too, while the
          // qualified name is written back.
          if (attribute.name().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            writer.writeAttribute(name, QString::fromUtf16(MaskedPassword));
          else
            writer.writeAttribute(name, attribute.value().toString());
        }
        break;
      }
      case QXmlStreamReader::EndElement: writer.writeEndElement(); break;
      case QXmlStreamReader::Characters:
        // Text of white space alone is the old indentation, which would mix with the writer's own.
        if (!reader.isWhitespace()) writer.writeCharacters(reader.text().toString());
        break;
      case QXmlStreamReader::Comment: writer.writeComment(reader.text().toString()); break;
      // Other tokens, such as a DTD or a processing instruction, are left out of the log.
      default: break;
    }
  }
  if (reader.hasError()) return false;
  AIndented = written;
  return true;
}

bool TSRequestLog::Add(const QString& AText, const QDateTime& AWhen) {
  const TFormatSettings& settings = Product().FormatSettings;
  const TDateTime when = FromQDateTime(AWhen);
  QString entry = FormatDateTimeMask(settings.ShortDateFormat + QStringLiteral(" hh:nn:ss"), when);
  QString indented;
  const bool wellFormed = IndentMasked(AText, indented);
  // After a parse error the text is empty, so a request whose passwords could not be masked leaves
  // only its time stamp.
  entry += QStringLiteral("\r\n") + indented;
  // New entries go in front, so trimming from the end drops the oldest: the 101st request pushes
  // out the first.
  FEntries.prepend(entry);
  while (FEntries.size() > MaxEntries) FEntries.removeLast();
  return wellFormed;
}

TSRequestLog& RequestLog() {
  static TSRequestLog log;
  return log;
}
