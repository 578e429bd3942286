// The causes of a server's failures and the text that says them.
#include "data/serverfault.h"

#include <QRegularExpression>
#include <QStringList>

#include <cerrno>

#include "foundation/messages.h"

using namespace Qt::StringLiterals;

namespace {

// One sentence per cause, shared by every engine.
struct TSServerFaultSentence {
  TSServerFault Fault;
  int EventId;
};

// sfOther has no row here, so ServerFaultSentence falls through to an empty string for it, and
// ServerFailureText then shows the server's words alone.
constexpr TSServerFaultSentence ServerFaultSentences[] = {
    {TSServerFault::sfRefused, 9987},
    {TSServerFault::sfLost, 9988},
    {TSServerFault::sfTimedOut, 9990},
    {TSServerFault::sfLoginRefused, 9991},
};

constexpr int ServerWordsEventId = 9992;

}  // namespace

QString ServerFaultSentence(TSServerFault AFault) {
  for (const TSServerFaultSentence& sentence : ServerFaultSentences)
    if (sentence.Fault == AFault) return GetEventMessage(sentence.EventId);
  return {};
}

QString PlainServerText(const QString& AText) {
  static const QRegularExpression blanks(u"[ \\t\\f\\v]+"_s);
  QStringList lines;
  // A text such as "a\t b\r\n\r\n c" splits into three parts, loses the blank one and comes back
  // as "a b\nc".
  for (QString line : AText.split(QRegularExpression(u"\\r\\n|\\r|\\n"_s))) {
    line = line.replace(blanks, u" "_s).trimmed();
    if (!line.isEmpty()) lines << line;
  }
  return lines.join(u'\n');
}

QString ServerFailureText(const QString& ACause, const QString& AServerText) {
  const QString words = PlainServerText(AServerText);
  // With both parts empty this returns an empty text, so no stray line break is left.
  if (ACause.isEmpty()) return words;
  if (words.isEmpty()) return ACause;
  return ACause + u'\n' + GetEventMessage(ServerWordsEventId, {words});
}

TSServerFault SocketErrorFault(int AErrno) {
  // Unreachable hosts and networks count as refused because no connection was made; a reset, an
  // abort or a broken pipe ends one that existed.
  switch (AErrno) {
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH: return TSServerFault::sfRefused;
    case ETIMEDOUT: return TSServerFault::sfTimedOut;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE: return TSServerFault::sfLost;
    default: return TSServerFault::sfOther;
  }
}
