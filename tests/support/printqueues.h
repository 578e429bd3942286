// The queues of the private print server that tests/servers/start runs, and the jobs it
// holds on them for inspection.
#pragma once

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace ulmaro::test {

// The queues the server offers; none when the test runs without it.
inline QStringList PrintServerQueues() {
  return qEnvironmentVariable("ULMARO_CUPS_QUEUES").split(u' ', Qt::SkipEmptyParts);
}

// The newest job held on a queue (0 for none).
inline int NewestPrintJob(const QString& AQueue) {
  QProcess lpstat;
  lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), AQueue});
  lpstat.waitForFinished(30000);
  int newest = 0;
  const QRegularExpression id(QStringLiteral("^") + QRegularExpression::escape(AQueue) + QStringLiteral("-(\\d+)\\s"),
                              QRegularExpression::MultilineOption);
  for (auto it = id.globalMatch(QString::fromUtf8(lpstat.readAllStandardOutput())); it.hasNext();)
    newest = qMax(newest, it.next().captured(1).toInt());
  return newest;
}

// A job's attributes as the server reports them.
inline QMap<QString, QString> PrintJobAttributes(int AJob) {
  QProcess ipptool;
  const QString uri = QStringLiteral("ipp://") +
                      QString::fromLatin1(QUrl::toPercentEncoding(qEnvironmentVariable("CUPS_SERVER"))) +
                      QStringLiteral("/jobs/%1").arg(AJob);
  ipptool.start(QStringLiteral("ipptool"), {QStringLiteral("-tv"), uri, QStringLiteral("get-job-attributes.test")});
  ipptool.waitForFinished(30000);
  static const QRegularExpression line(QStringLiteral("^\\s+([a-z0-9-]+) \\([^)]*\\) = (.*)$"));
  QMap<QString, QString> result;
  for (const QString& text : QString::fromUtf8(ipptool.readAllStandardOutput()).split(u'\n')) {
    const QRegularExpressionMatch match = line.match(text);
    if (match.hasMatch()) result.insert(match.captured(1), match.captured(2));
  }
  return result;
}

}  // namespace ulmaro::test
