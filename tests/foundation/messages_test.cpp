#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/textformat.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using ulmaro::test::TSScriptedMessageUI;

namespace {

TEST(MessageCatalogue, EveryLineIsWellFormedAndInOrder) {
  QFile file(QStringLiteral(ULMARO_SOURCE_DIR "/src/foundation/messages.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QRegularExpression line(u"^(\\d{4})\\t(\\S.*)$"_s);
  int previous = 0;
  int lineNo = 0;
  for (const QString& text : QString::fromUtf8(file.readAll()).split(u'\n')) {
    ++lineNo;
    if (text.isEmpty() || text.startsWith(u'#')) continue;
    const auto m = line.match(text);
    ASSERT_TRUE(m.hasMatch()) << "line " << lineNo << ": " << text.toStdString();
    const int id = m.captured(1).toInt();
    EXPECT_GT(id, previous) << "line " << lineNo << " is out of order or repeats a number";
    previous = id;
    EXPECT_EQ(CatalogueText(id), m.captured(2).replace(u"\\n"_s, u"\n"_s)) << id;
    // A text that cannot be filled would show the fallback instead of itself.
    const QStringList many(10, u"x"_s);
    EXPECT_TRUE(FormatTemplate(CatalogueText(id), many).has_value() || CatalogueText(id).contains(u"%d"_s))
        << id << " has a placeholder the formatter does not know";
  }
}

// Every message number the sources name must have its text, or the user reads the
// fallback instead of the refusal. Numbers are found where the program names messages:
// the arguments of the message calls and the constants and variables named for messages.
TEST(MessageCatalogue, HasEveryNumberTheSourcesUse) {
  const QRegularExpression call(
      u"\\b(?:NotifyEvent|ShowEventMessage|NotifyStatus|GetEventMessage|ShowEventText|CatalogueText|"
      "NotifyControlMessage|LogEvent|Fail|refuse|ConfirmPageCount|BeginTaskProgress|BeginProgress|"
      "ShowProgressBar)\\(([^;{]*)"_s);
  const QRegularExpression named(u"\\b\\w*(?:EventId|MessageId|Message|Question|QuestionId|Id|refusal|question)\\s*=\\s*([^;]*);"_s);
  // A four-digit number of the message ranges, not part of a name, a decimal or a base to add to.
  const QRegularExpression number(u"(?<![\\w.])([6-9]\\d{3})(?![\\w.])(?!\\s*\\+)"_s);
  const QRegularExpression lineComment(u"//[^\\n]*"_s);
  QMap<int, QString> missing;
  int seen = 0;
  QDirIterator it(QStringLiteral(ULMARO_SOURCE_DIR "/src"), {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll()).remove(lineComment);
    for (const QRegularExpression* form : {&call, &named}) {
      for (auto m = form->globalMatch(text); m.hasNext();) {
        for (auto n = number.globalMatch(m.next().captured(1)); n.hasNext();) {
          const int id = n.next().captured(1).toInt();
          ++seen;
          if (CatalogueText(id).isEmpty()) missing.insert(id, path.mid(path.indexOf(u"/src/"_s) + 1));
        }
      }
    }
  }
  EXPECT_GT(seen, 100) << "the scan no longer finds the message calls";
  for (auto i = missing.cbegin(); i != missing.cend(); ++i)
    ADD_FAILURE() << "message " << i.key() << " (" << i.value().toStdString() << ") is not in messages.txt";
}

TEST(MessageText, FillsPlaceholdersAndFallsBack) {
  EXPECT_EQ(GetEventMessage(9741, {u"2"_s}),
            u"Accesso non autorizzato. Utente o password non validi; tentativi di autenticazione rimanenti: 2."_s);
  // Without arguments the text is not formatted at all.
  EXPECT_EQ(GetEventMessage(9002), u"Errore imprevisto (%s)."_s);
  const QString fallback = u"Nessuna informazione disponibile."_s;
  EXPECT_EQ(GetEventMessage(5), fallback);               // no such message
  EXPECT_EQ(GetEventMessage(9002, {}), u"Errore imprevisto (%s)."_s);
  EXPECT_EQ(GetEventMessage(9741, {u"a"_s, u"b"_s}).left(9), u"Accesso n"_s);  // extra arguments are ignored
  EXPECT_EQ(GetEventMessage(6500, {u"x"_s}), u"Pronto"_s);
}

TEST(MessageText, EscapesLineFeedsAndApostrophes) {
  EXPECT_EQ(GetEventMessage(9720, {}, true), u"Accesso non autorizzato. Utente non abilitato all\\'accesso remoto."_s);
}

TEST(TemplateFiller, NeverReadsPastItsArguments) {
  struct Case {
    const char16_t* Template;
    QStringList Args;
    std::optional<QString> Expected;
  } cases[] = {
      {u"a %s b", {u"x"_s}, u"a x b"_s},
      {u"%s%s", {u"1"_s, u"2"_s}, u"12"_s},
      {u"%d rows", {u"42"_s}, u"42 rows"_s},
      {u"%1:s-%0:s", {u"a"_s, u"b"_s}, u"b-a"_s},
      {u"100%%", {}, u"100%"_s},
      {u"%s %s", {u"x"_s}, std::nullopt},     // one argument too few
      {u"%n", {u"x"_s}, std::nullopt},        // unknown placeholder
      {u"%x %p", {u"1"_s, u"2"_s}, std::nullopt},
      {u"%d", {u"abc"_s}, std::nullopt},      // not a number
      {u"trailing %", {u"x"_s}, std::nullopt},
      {u"%9:s", {u"x"_s}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTemplate(QStringView(c.Template), c.Args), c.Expected) << QString::fromUtf16(c.Template).toStdString();
}

TEST(MessageKind, FollowsTheNumberRange) {
  const std::pair<int, TSEventKind> cases[] = {
      {5999, TSEventKind::ekError},    {6000, TSEventKind::ekInfo},     {6999, TSEventKind::ekInfo},
      {7000, TSEventKind::ekQuestion}, {7999, TSEventKind::ekQuestion}, {8000, TSEventKind::ekWarning},
      {8999, TSEventKind::ekWarning},  {9000, TSEventKind::ekError},    {10000, TSEventKind::ekError},
  };
  for (auto [id, kind] : cases) EXPECT_EQ(GetEventKind(id), kind) << id;
}

class MessageDialog : public testing::Test {
 protected:
  TSScriptedMessageUI ui;
};

TEST(MessageMarkup, SplitsIntoMainTextDetailsAndCheckBox) {
  const TSMessageMarkup m = SplitMessageMarkup(u"§A§§B§§§C§§§§D"_s);
  EXPECT_EQ(m.Text, u"A"_s);
  EXPECT_EQ(m.Details, u"B\n\nC"_s);
  EXPECT_EQ(m.Verification, u"D"_s);
  const TSMessageMarkup plain = SplitMessageMarkup(u"A§§B"_s);  // no leading "§": no markup
  EXPECT_EQ(plain.Text, u"A§§B"_s);
  EXPECT_TRUE(plain.Details.isEmpty());
  const TSMessageMarkup front = SplitMessageMarkup(u"§A§§B"_s);
  EXPECT_EQ(front.Details, u"B"_s);
}

TEST_F(MessageDialog, ErrorsCarryTheirNumberAndCopyLongDetails) {
  // 9373-like texts come later; an access refusal is an error without details.
  NotifyEvent(9716, {}, false);
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, u"Accesso non autorizzato. Utente o password non validi."_s);
  EXPECT_EQ(ui.Dialogs[0].ExpandedText, u"Codice errore: 9716."_s);
  EXPECT_EQ(ui.Dialogs[0].Icon, TSMsgFlag::IconError);
  EXPECT_EQ(ui.Dialogs[0].Buttons.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Caption, u"Tolvar Ulmaro"_s);
}

TEST_F(MessageDialog, LongErrorDetailsGoToTheClipboard) {
  const QString details2000(2000, u'x'), details2001(2001, u'x');
  ShowEventText(9100, u"§Errore.§§"_s + details2000, false);
  EXPECT_TRUE(ui.Clipboard.isEmpty());
  EXPECT_EQ(ui.Dialogs.back().ExpandedText,
            details2000 + u"\n\nCodice errore: 9100.\n\nPremere Ctrl+c per copiare il messaggio negli appunti."_s);
  ShowEventText(9100, u"§Errore.§§"_s + details2001, false);
  EXPECT_EQ(ui.Clipboard, details2001);
  EXPECT_EQ(ui.Dialogs.back().ExpandedText,
            u"Il testo del messaggio è stato copiato negli appunti.\n\nCodice errore: 9100."_s);
}

TEST_F(MessageDialog, ErrorsEndingInAQuestionMarkAskYesOrNo) {
  ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_EQ(ShowEventText(9100, u"Continuare?"_s), TSMsgAnswer::No);  // shown at once, never queued
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Buttons.size(), 2);
}

TEST_F(MessageDialog, QuestionsAndCheckBoxesAreNeverDeferred) {
  ShowEventText(7100, u"Procedere?"_s);
  ShowEventText(7950, u"Salvare?"_s);
  ShowEventText(6100, u"§Fatto.§§§§Non mostrare più"_s);
  ASSERT_EQ(ui.Dialogs.size(), 3);
  EXPECT_EQ(ui.Dialogs[0].Buttons.size(), 2);
  EXPECT_EQ(ui.Dialogs[1].Buttons.size(), 3);
  EXPECT_EQ(ui.Dialogs[2].VerificationText, u"Non mostrare più"_s);
  EXPECT_EQ(ui.Dialogs[2].Icon, TSMsgFlag::IconInformation);
}

TEST_F(MessageDialog, PlainMessagesWaitForTheIdleTurn) {
  const int before = ShownMessageCount();
  EXPECT_EQ(NotifyEvent(9733), TSMsgAnswer::OK);
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  EXPECT_EQ(ui.QueuedSignals, 1);
  EXPECT_EQ(ShownMessageCount(), before + 1);
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, u"Accesso non autorizzato. Password non valida."_s);
  DrainDeferredMessages();
  EXPECT_EQ(ui.Dialogs.size(), 1);  // shown once only
}

TEST_F(MessageDialog, MessagesQueuedWhileDrainingAreShownOnceAndNotLost) {
  NotifyEvent(9726);
  NotifyEvent(9727);
  int nested = 0;
  ui.DuringDialog = [&] {
    // A dialog's nested event loop runs the idle handler again and more messages arrive.
    if (nested++ == 0) NotifyEvent(9732);
    DrainDeferredMessages();
  };
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 3);
  EXPECT_TRUE(ui.Dialogs[0].Text.endsWith(u"Utente disabilitato."_s));
  EXPECT_TRUE(ui.Dialogs[1].Text.endsWith(u"Diritti utente insufficienti."_s));
  EXPECT_TRUE(ui.Dialogs[2].Text.endsWith(u"Login manuale disabilitato."_s));
  EXPECT_EQ(DeferredMessageCount(), 0);
}

TEST_F(MessageDialog, AnswerToAllEndsTheSeries) {
  SetAnswerToAllMode(AnswerToAllSeries);
  ui.QueueAnswer(TSMsgAnswer::NoToAll);
  EXPECT_EQ(ShowMessageBox(u"Salvare?"_s, {}, {}, TSMsgFlag::YesNoCancel | TSMsgFlag::IconQuestion), TSMsgAnswer::No);
  ASSERT_EQ(ui.Dialogs.size(), 1);
  ASSERT_EQ(ui.Dialogs[0].Buttons.size(), 5);
  EXPECT_EQ(ui.Dialogs[0].Buttons[3].Caption, u"Sì a &tutti"_s);
  EXPECT_EQ(ui.Dialogs[0].Buttons[4].Caption, u"No a t&utti"_s);
  EXPECT_EQ(ui.Dialogs[0].Icon, TSMsgFlag::IconWarning);
  EXPECT_EQ(ShowMessageBox(u"Salvare?"_s, {}, {}, TSMsgFlag::YesNoCancel), TSMsgAnswer::No);
  EXPECT_EQ(ui.Dialogs.size(), 1);  // answered for all: nothing more is shown
  SetAnswerToAllMode(AnswerToAllSeries);
  ui.QueueAnswer(TSMsgAnswer::Cancel);
  EXPECT_EQ(ShowMessageBox(u"Salvare?"_s, {}, {}, TSMsgFlag::YesNoCancel), TSMsgAnswer::Cancel);
  EXPECT_EQ(AnswerToAllMode(), 0);
}

TEST_F(MessageDialog, ButtonsFollowTheFlags) {
  using namespace TSMsgAnswer;
  const std::pair<int, QList<int>> cases[] = {
      {TSMsgFlag::OK, {OK}},           {TSMsgFlag::OKCancel, {OK, Cancel}},
      {TSMsgFlag::AbortRetryIgnore, {Retry, Close}}, {TSMsgFlag::YesNoCancel, {Yes, No, Cancel}},
      {TSMsgFlag::YesNo, {Yes, No}},   {TSMsgFlag::RetryCancel, {Retry, Cancel}},
  };
  for (const auto& [flags, answers] : cases) {
    ui.Dialogs.clear();
    ShowMessageBox(u"t"_s, {}, {}, flags);
    QList<int> shown;
    for (const TSMsgButton& b : ui.Dialogs.at(0).Buttons) shown << b.Answer;
    EXPECT_EQ(shown, answers) << flags;
  }
}

TEST_F(MessageDialog, TickedCheckBoxNegatesTheAnswer) {
  ui.QueueAnswer(TSMsgAnswer::Yes, true);
  EXPECT_EQ(ShowMessageBox(u"t"_s, {}, u"Non chiedere più"_s, TSMsgFlag::YesNo), -TSMsgAnswer::Yes);
}

TEST_F(MessageDialog, AccessErrorsCarryTheAccessArgument) {
  SetAccessArgument(u"2"_s);
  NotifyAccessError(TSValidateResult::vrInvalidLoginWarning);
  SetAccessArgument({});
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.endsWith(u"tentativi di autenticazione rimanenti: 2."_s));
}

TEST_F(MessageDialog, ExceptionsBecomeMessage9002ButAbortsAreSilent) {
  NotifyException(EAbort());
  NotifyException(u"EConvertError"_s, u"bad"_s);
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, u"Errore imprevisto (EConvertError: \"bad\")."_s);
}

TEST_F(MessageDialog, StatusTextIsSetOnlyWhenItChanges) {
  NotifyReady();
  NotifyReady();
  EXPECT_EQ(ui.StatusTexts, QStringList{u"Pronto"_s});
}

TEST_F(MessageDialog, WaitsNestAndEndWithReady) {
  BeginWait();
  BeginWait();
  EndWait();
  EXPECT_TRUE(ui.StatusTexts.isEmpty());
  EndWait();
  EXPECT_EQ(ui.StatusTexts, QStringList{u"Pronto"_s});
  EXPECT_EQ(HourGlassCount(), 0);
}

TEST_F(MessageDialog, DialogsTakeTheHourglassHookAwayWhileOpen) {
  InstallHourglassHook();
  bool hookedDuringDialog = true;
  ui.DuringDialog = [&] { hookedDuringDialog = HourglassHookInstalled(); };
  ShowMessageBox(u"t"_s, {}, {}, TSMsgFlag::OK);
  EXPECT_FALSE(hookedDuringDialog);
  EXPECT_TRUE(RemoveHourglassHook());
  EXPECT_FALSE(RemoveHourglassHook());
}

}  // namespace
