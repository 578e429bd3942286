// The numbered-message service: catalogue, kinds, markup, deferral and dialogs.
#include "foundation/messages.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "foundation/hourglass.h"
#include "foundation/product.h"
#include "foundation/statushint.h"
#include "foundation/textformat.h"

// Turns message numbers into texts and shows them as dialogs or status lines. GetEventMessage
// takes the text from the catalogue and fills in its arguments, ShowEventText splits its markup
// and picks icon and buttons by the number's range, and ShowMessageBox asks the interface set by
// SetMessageUI. Without an interface, a box gets a cautious answer at once. Plain OK messages may
// instead wait in a locked queue until DrainDeferredMessages shows them. AnswerToAll carries one
// answer over a series of boxes.
extern const std::string_view MessageCatalogueText;

using namespace Qt::StringLiterals;

namespace {

// Error details longer than this go to the clipboard instead of the dialog.
constexpr qsizetype MaxDialogDetails = 2000;

TSMessageUI* UI = nullptr;
std::atomic<int> ShownCount{0};
// 0 asks each time, AnswerToAllSeries adds the to-all buttons to Yes/No/Cancel boxes, and Yes or
// No answers each box without showing it.
int AnswerToAll = 0;
QString Access;
// The last status text sent to the interface, kept so that NotifyStatus can skip a repeat.
QString LastStatus;

// Guards Deferred; it must not be held while the interface is called.
QMutex DeferredLock;
std::vector<TSMsgBoxItem> Deferred;
bool Draining = false;

// Turns backslash and n into a line break; any other character after a backslash stands for
// itself, so a doubled backslash gives one. A lone backslash at the very end is kept.
QString Unescape(QStringView AText) {
  QString result;
  result.reserve(AText.size());
  for (qsizetype i = 0; i < AText.size(); ++i) {
    if (AText[i] == u'\\' && i + 1 < AText.size()) {
      const QChar n = AText[++i];
      result += n == u'n' ? QChar(u'\n') : n;
    } else {
      result += AText[i];
    }
  }
  return result;
}

QHash<int, QString> ParseCatalogue() {
  QHash<int, QString> texts;
  const QString all = QString::fromUtf8(MessageCatalogueText.data(), qsizetype(MessageCatalogueText.size()));
  for (QStringView line : QStringView(all).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    // Skips a line with no tab or with nothing before it.
    if (tab <= 0) continue;
    bool ok = false;
    const int id = line.left(tab).toInt(&ok);
    // Unescaped after the split into lines, since a line break made earlier would cut the entry in
    // two. A number listed twice keeps its last text.
    if (ok) texts.insert(id, Unescape(line.mid(tab + 1)));
  }
  return texts;
}

const QHash<int, QString>& Catalogue() {
  // Parsed on the first look-up and then kept, so the reference stays valid.
  static const QHash<int, QString> texts = ParseCatalogue();
  return texts;
}

QList<TSMsgButton> ButtonsFor(int AFlags) {
  using namespace TSMsgAnswer;
  const TSMsgButton ok{u"OK"_s, OK}, cancel{u"Annulla"_s, Cancel}, retry{u"&Riprova"_s, Retry},
      close{u"&Chiudi"_s, Close}, yes{u"&Sì"_s, Yes}, no{u"&No"_s, No};
  // A button set matches when all its bits are present, and a later match below replaces an
  // earlier one. The order of the tests therefore decides between sets that share bits.
  const auto has = [AFlags](int bits) { return (AFlags & bits) == bits; };
  QList<TSMsgButton> buttons{ok};
  if (has(TSMsgFlag::OKCancel)) buttons = {ok, cancel};
  if (has(TSMsgFlag::AbortRetryIgnore)) buttons = {retry, close};
  if (has(TSMsgFlag::YesNoCancel)) {
    buttons = {yes, no, cancel};
    if (AnswerToAll == AnswerToAllSeries) buttons += {{u"Sì a &tutti"_s, YesToAll}, {u"No a t&utti"_s, NoToAll}};
  }
  if (has(TSMsgFlag::YesNo)) buttons = {yes, no};
  if (has(TSMsgFlag::RetryCancel)) buttons = {retry, cancel};
  return buttons;
}

int IconFor(int AFlags) {
  switch (AFlags & TSMsgFlag::IconMask) {
    case TSMsgFlag::IconError: return TSMsgFlag::IconError;
    case TSMsgFlag::IconQuestion:
    // Questions carry the warning icon.
    case TSMsgFlag::IconWarning: return TSMsgFlag::IconWarning;
    case TSMsgFlag::IconInformation: return TSMsgFlag::IconInformation;
    default: return 0;
  }
}

// What a dialog answers when no interface can show it: the most cautious button.
int UnattendedAnswer(const QList<TSMsgButton>& AButtons) {
  // The order of preference matters: Yes/No/Cancel answers Cancel, Yes/No answers No, Retry/Close
  // answers Close, and a lone OK falls through to the first button.
  for (int answer : {TSMsgAnswer::Cancel, TSMsgAnswer::No, TSMsgAnswer::Close})
    for (const TSMsgButton& b : AButtons)
      if (b.Answer == answer) return answer;
  return AButtons.front().Answer;
}

void Queue(TSMsgBoxItem AItem) {
  {
    QMutexLocker lock(&DeferredLock);
    Deferred.push_back(std::move(AItem));
  }
  // Called after the lock is released: a handler that drains or counts the queue at once would
  // otherwise block on the mutex.
  if (UI) UI->MessagesQueued();
}

}  // namespace

TSMessageMarkup SplitMessageMarkup(const QString& AText) {
  TSMessageMarkup m;
  if (!AText.startsWith(u"§")) {
    m.Text = AText;
    return m;
  }
  QString rest = AText.mid(1);
  const auto cut = [&rest](QStringView marker, QString& into) {
    const qsizetype at = rest.indexOf(marker);
    if (at < 0) return false;
    into = rest.mid(at + marker.size());
    rest.truncate(at);
    return true;
  };
  // The longest marker is cut first, because a shorter one would also match inside it.
  // "§A§§B§§§C§§§§D" gives Verification D, then Details C, then B in front of it, and leaves A as
  // the text.
  cut(u"§§§§", m.Verification);
  cut(u"§§§", m.Details);
  QString front;
  if (cut(u"§§", front)) m.Details = m.Details.isEmpty() ? front : front + u"\n\n"_s + m.Details;
  m.Text = rest;
  return m;
}

void SetMessageUI(TSMessageUI* AUI) {
  UI = AUI;
  // Forgotten so that a new interface receives its first status text even when the old one already
  // showed the same.
  LastStatus.clear();
}

TSMessageUI* MessageUI() { return UI; }

int AnswerToAllMode() { return AnswerToAll; }
void SetAnswerToAllMode(int AMode) { AnswerToAll = AMode; }

QString CatalogueText(int AId) { return Catalogue().value(AId); }

QString GetEventMessage(int AId, const QStringList& AArgs, bool AEscape) {
  QString text = CatalogueText(AId);
  // A failed formatting gives an empty text, which the next line replaces with the fallback
  // message. Without arguments the text is used as it stands.
  if (!AArgs.isEmpty() && !text.isEmpty()) text = FormatTemplate(text, AArgs).value_or(QString());
  if (text.isEmpty()) text = CatalogueText(FallbackMessageId);
  if (AEscape) text.replace(u'\n', u"\\n"_s).replace(u'\'', u"\\'"_s);
  return text;
}

TSEventKind GetEventKind(int AId) {
  if (AId >= 6000 && AId <= 6999) return TSEventKind::ekInfo;
  if (AId >= 7000 && AId <= 7999) return TSEventKind::ekQuestion;
  if (AId >= 8000 && AId <= 8999) return TSEventKind::ekWarning;
  // Numbers outside the three ranges count as errors, so 9002 is one while 6500 is information.
  return TSEventKind::ekError;
}

int NotifyEvent(int AId, const QStringList& AArgs, bool ADefer) { return ShowEventMessage(AId, AArgs, ADefer); }

int ShowEventMessage(int AId, const QStringList& AArgs, bool ADefer) {
  return ShowEventText(AId, GetEventMessage(AId, AArgs), ADefer);
}

int ShowEventText(int AId, const QString& AText, bool ADefer) {
  // Counts in a destructor so that each way out is covered, queued messages included. Draining
  // goes straight to ShowMessageBox, so a queued message is not counted twice.
  struct CountOnExit {
    ~CountOnExit() { ++ShownCount; }
  } counter;
  TSMessageMarkup m = SplitMessageMarkup(AText);
  int flags = 0;
  switch (GetEventKind(AId)) {
    case TSEventKind::ekWarning:
      flags = TSMsgFlag::IconWarning | TSMsgFlag::OK;
      break;
    case TSEventKind::ekInfo:
      flags = TSMsgFlag::IconInformation | TSMsgFlag::OK;
      break;
    case TSEventKind::ekQuestion:
      // 7000 to 7899 ask Yes or No; 7900 to 7999 also offer Cancel.
      flags = TSMsgFlag::IconQuestion | (AId <= 7899 ? TSMsgFlag::YesNo : TSMsgFlag::YesNoCancel);
      break;
    case TSEventKind::ekError: {
      // An error whose text ends in a question mark needs an answer, so it gets Yes and No and is
      // never deferred.
      flags = TSMsgFlag::IconError | (m.Text.endsWith(u'?') ? TSMsgFlag::YesNo : TSMsgFlag::OK);
      const QString errorLine = u"Codice errore: %1."_s.arg(AId);
      if (m.Details.isEmpty()) {
        m.Details = errorLine;
      } else if (m.Details.size() > MaxDialogDetails) {
        if (UI) UI->SetClipboardText(m.Details);
        m.Details = u"Il testo del messaggio è stato copiato negli appunti.\n\n"_s + errorLine;
      } else {
        m.Details += u"\n\n"_s + errorLine + u"\n\nPremere Ctrl+c per copiare il messaggio negli appunti."_s;
      }
      break;
    }
  }
  // Deferring answers OK before anyone has seen the box, so it is limited to boxes with no choice
  // to make and no check box to read.
  if ((flags & TSMsgFlag::ButtonMask) == TSMsgFlag::OK && m.Verification.isEmpty() && ADefer) {
    Queue({m.Details, flags, m.Text, m.Verification});
    return TSMsgAnswer::OK;
  }
  return ShowMessageBox(m.Text, m.Details, m.Verification, flags);
}

int ShowMessageBox(const QString& AText, const QString& AExpandedText, const QString& AVerificationText,
                   int AFlags) {
  // A series already answered with Yes or No to all silences each box, plain messages included.
  if (AnswerToAll == TSMsgAnswer::Yes || AnswerToAll == TSMsgAnswer::No) return AnswerToAll;
  const TSMsgBoxRequest request{Product().ProductName, AText, AExpandedText, AVerificationText, IconFor(AFlags),
                                ButtonsFor(AFlags)};
  if (!UI) return UnattendedAnswer(request.Buttons);
  // The dialog wants the ordinary cursor; the hook would turn it into the hourglass.
  const bool hooked = RemoveHourglassHook();
  UI->Beep();
  const TSMsgBoxResult result = UI->ShowDialog(request);
  // Restored only if it was installed before, so the hook's state is the same after the dialog.
  if (hooked) InstallHourglassHook();
  int answer = result.Answer;
  // Cancel ends the series and later boxes ask normally. A to-all answer is stored as plain Yes or
  // No, which the test at the top then gives to the boxes that follow.
  if (AnswerToAll == AnswerToAllSeries) {
    if (answer == TSMsgAnswer::Cancel) AnswerToAll = 0;
    if (answer == TSMsgAnswer::NoToAll) answer = AnswerToAll = TSMsgAnswer::No;
    if (answer == TSMsgAnswer::YesToAll) answer = AnswerToAll = TSMsgAnswer::Yes;
  }
  // The sign carries the check box: Yes with the box ticked comes back as -Yes, so callers that
  // pass a verification text must look at both signs.
  return result.Checked ? -answer : answer;
}

void NotifyException(const QString& AClassName, const QString& AMessage) {
  NotifyEvent(9002, {AClassName + u": \""_s + AMessage + u'"'});
}

void NotifyException(const std::exception& AException) {
  // EAbort ends an operation silently.
  if (dynamic_cast<const EAbort*>(&AException)) return;
  NotifyException(QString::fromLatin1(typeid(AException).name()), QString::fromLocal8Bit(AException.what()));
}

void NotifyAccessError(TSValidateResult AResult, bool ADefer) {
  if (AResult == TSValidateResult::vrSuccess) return;
  // Only the refusals of the login have a text of their own among 9700 + code: a service
  // may refuse with any other code, whose neighbour in that range is an unrelated message
  // (a datamart, SQL or spreadsheet error), so the generic refusal names the code.
  const auto& known = EnumValues<TSValidateResult>();
  if (std::find(known.begin(), known.end(), AResult) == known.end()) {
    NotifyEvent(9954, {QString::number(Ord(AResult))}, ADefer);
    return;
  }
  QStringList args;
  // With no access text the argument list stays empty, and GetEventMessage then skips the
  // formatting.
  if (!Access.isEmpty()) args << Access;
  NotifyEvent(9700 + Ord(AResult), args, ADefer);
}

void SetAccessArgument(const QString& AText) { Access = AText; }
QString AccessArgument() { return Access; }

namespace {
QString StatusHint;
}  // namespace

void SetStatusHint(const QString& AHint) { StatusHint = AHint; }

void NotifyStatus(int AId, const QStringList& AArgs) {
  if (!UI) return;
  QString text = GetEventMessage(AId, AArgs);
  // A text that already names the hint's key keeps its own words.
  if (!StatusHint.isEmpty() && AId != 6500 && !text.contains(StatusHint.section(u' ', 0, 0)))
    text += u' ' + StatusHint;
  if (text == LastStatus) return;
  LastStatus = text;
  UI->SetStatusText(text);
}

void NotifyReady() { NotifyStatus(6500); }

void BeginWait() { BeginHourGlass(); }

void EndWait() {
  if (EndHourGlass()) NotifyReady();
}

int ShownMessageCount() { return ShownCount; }

void DrainDeferredMessages() {
  // A dialog runs a nested event loop, in which the idle handler may call us again:
  // that inner call leaves the queue to this one, which loops until it is empty.
  if (Draining) return;
  Draining = true;
  for (;;) {
    std::vector<TSMsgBoxItem> items;
    {
      QMutexLocker lock(&DeferredLock);
      // Swapped out under the lock and shown without it, so messages can be queued while a dialog
      // is open; the next round picks them up.
      items.swap(Deferred);
    }
    if (items.empty()) break;
    for (const TSMsgBoxItem& item : items)
      ShowMessageBox(item.Text, item.ExpandedText, item.VerificationText, item.Flags);
  }
  Draining = false;
}

// Messages already taken out by a running drain are not counted, even if their dialogs are still
// to come.
int DeferredMessageCount() {
  QMutexLocker lock(&DeferredLock);
  return int(Deferred.size());
}
