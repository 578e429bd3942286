// The log of the XML open requests other programs hand over (copy-data requests), newest
// first: a time stamp and the request re-indented, every password attribute masked. The
// log keeps the last MaxEntries; a text that is not well-formed XML is logged without it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TSRequestLog {
 public:
  static constexpr int MaxEntries = 100;

  // Logs a request received at AWhen; answers whether the text is well-formed XML.
  bool Add(const QString& AText, const QDateTime& AWhen);
  const QStringList& Entries() const { return FEntries; }
  bool IsEmpty() const { return FEntries.isEmpty(); }
  void Clear() { FEntries.clear(); }

  // The text written again with indented nodes and every attribute named "password" (in
  // any case) masked; false, with an empty text, when it is not well-formed XML.
  static bool IndentMasked(const QString& AText, QString& AIndented);

 private:
  QStringList FEntries;
};

// The process-wide log.
TSRequestLog& RequestLog();
