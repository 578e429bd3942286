/*
 * Checks the message catalogue, the filling of its texts and the dialogs that show them. Besides
 * calling the functions, it reads the program's own source text with a small scanner, collects the
 * message numbers used there and looks each one up in the catalogue. The scanner works in layers:
 * brackets, items between brackets, calls, functions, and finally the numbers that flow through
 * them. The dialog tests run against a scripted user interface that records what would be shown
 * and gives the answers queued beforehand. A message may wait in a queue until the idle turn, so
 * those tests drain the queue before they look at the dialogs.
 */
#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/textformat.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <map>
#include <set>
#include <vector>

#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using ulmaro::test::TSScriptedMessageUI;

namespace {

TEST(MessageCatalogue, EveryLineIsWellFormedAndInOrder) {
  QFile file(QStringLiteral(ULMARO_SOURCE_DIR "/src/foundation/messages.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Four digits, a tab, then a text that does not start with white space.
  const QRegularExpression line(u"^(\\d{4})\\t(\\S.*)$"_s);
  int previous = 0;
  int lineNo = 0;
  for (const QString& text : QString::fromUtf8(file.readAll()).split(u'\n')) {
    // Counted before blank lines and remarks are skipped, so the number reported is the one an
    // editor shows.
    ++lineNo;
    if (text.isEmpty() || text.startsWith(u'#')) continue;
    const auto m = line.match(text);
    ASSERT_TRUE(m.hasMatch()) << "line " << lineNo << ": " << text.toStdString();
    const int id = m.captured(1).toInt();
    EXPECT_GT(id, previous) << "line " << lineNo << " is out of order or repeats a number";
    previous = id;
    // The file writes a line feed as a backslash and "n"; the catalogue returns the real
    // character.
    EXPECT_EQ(CatalogueText(id), m.captured(2).replace(u"\\n"_s, u"\n"_s)) << id;
    // A text that cannot be filled would show the fallback instead of itself.
    const QStringList many(10, u"x"_s);
    // Ten arguments are enough for the texts to find theirs, but "x" is no number, so texts with
    // %d fail to fill here and are let through by the second condition.
    EXPECT_TRUE(FormatTemplate(CatalogueText(id), many).has_value() || CatalogueText(id).contains(u"%d"_s))
        << id << " has a placeholder the formatter does not know";
  }
}

// ---- where the sources pass message numbers

// The sources' text without line comments, by path from "src/".
struct TSMessageScanSource {
  QString Path;
  QString Text;
};

std::vector<TSMessageScanSource> MessageScanSources() {
  static const QRegularExpression lineComment(u"//[^\\n]*"_s);
  std::vector<TSMessageScanSource> sources;
  QDirIterator it(QStringLiteral(ULMARO_SOURCE_DIR "/src"), {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    // The path is cut to begin with "src/", the form in which the header with the catalogue
    // functions is recognised later.
    sources.push_back({path.mid(path.indexOf(u"/src/"_s) + 1), QString::fromUtf8(file.readAll()).remove(lineComment)});
  }
  return sources;
}

// The position just past the bracket that closes the one at AOpen; -1 when it never closes.
qsizetype MessageScanClose(const QString& AText, qsizetype AOpen) {
  // AOpen must point at an opening bracket: the loop starts there and raises the depth to 1. For
  // "f(a, g(b))" and AOpen = 1 the inner pair goes to 2 and back, and the result is 10, just past
  // the last bracket.
  int depth = 0;
  // A null character means that the scan is outside a literal; otherwise this holds the quote that
  // ends it.
  QChar quote;
  for (qsizetype i = AOpen; i < AText.size(); ++i) {
    const QChar c = AText[i];
    if (!quote.isNull()) {
      // The character after a backslash is skipped, so an escaped quote does not end the literal.
      if (c == u'\\') ++i;
      else if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'') quote = c;
    else if (c == u'(' || c == u'{' || c == u'[') ++depth;
    else if ((c == u')' || c == u'}' || c == u']') && --depth == 0) return i + 1;
  }
  return -1;
}

// The top-level items between the bracket at AOpen and its closing one.
QStringList MessageScanItems(const QString& AText, qsizetype AOpen) {
  const qsizetype end = MessageScanClose(AText, AOpen);
  QStringList items;
  // A bracket that does not close gives no items, the same as an empty pair.
  if (end < 0) return items;
  int depth = 0;
  qsizetype start = AOpen + 1;
  QChar quote;
  // The end lies past the closing bracket, so stopping at end - 1 leaves that bracket out.
  for (qsizetype i = AOpen + 1; i < end - 1; ++i) {
    const QChar c = AText[i];
    if (!quote.isNull()) {
      if (c == u'\\') ++i;
      else if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'') quote = c;
    else if (c == u'(' || c == u'{' || c == u'[') ++depth;
    else if (c == u')' || c == u'}' || c == u']') --depth;
    else if (c == u',' && depth == 0) {
      // A comma counts only at depth 0: "(a, f(b, c))" gives "a" and "f(b, c)". Angle brackets do
      // not raise the depth, so a comma between template arguments separates items too.
      items << AText.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  const QString last = AText.mid(start, end - 1 - start).trimmed();
  // An empty pair of brackets gives no item, while "(a,)" gives "a" and an empty one.
  if (!last.isEmpty() || !items.isEmpty()) items << last;
  return items;
}

// Every call in AText by the name called: the items of each call's brackets.
std::multimap<QString, QStringList> MessageScanCalls(const QString& AText) {
  // A word before an opening bracket is all that is asked for, so definitions and statements such
  // as "if (" are collected as well; they matter only when their name is that of a message
  // function.
  static const QRegularExpression call(u"\\b(\\w+)\\s*\\("_s);
  std::multimap<QString, QStringList> calls;
  for (auto m = call.globalMatch(AText); m.hasNext();) {
    const auto match = m.next();
    // A match ends at the opening bracket, so the search goes on inside the arguments and finds
    // nested calls: f(g(x)) gives both f and g.
    calls.emplace(match.captured(1), MessageScanItems(AText, match.capturedEnd() - 1));
  }
  return calls;
}

// A function, constructor or named lambda with a body: its name, its parameters' names and
// its body (a constructor's initialisers included).
struct TSMessageScanFunction {
  QString Name;
  // A parameter without a name is kept as an empty string, so that an index here equals the place
  // of the argument in a call.
  QStringList Params;
  QString Body;
  std::multimap<QString, QStringList> Calls;  // in the body
};

std::vector<TSMessageScanFunction> MessageScanFunctions(const QString& AText) {
  // The first group catches a lambda assigned to a name, the second the name in front of an
  // ordinary parameter list.
  static const QRegularExpression head(u"(?:\\b(\\w+)\\s*=\\s*\\[[^\\]]*\\]\\s*|\\b(\\w+)\\s*)\\("_s);
  // What may stand between the parameter list and the body, such as const, override or a trailing
  // return type.
  static const QRegularExpression between(u"^\\s*(?:const|override|final|noexcept|mutable|->\\s*[\\w:<>]+|\\s)*"_s);
  // The name is the last word of the parameter, not counting array brackets and a default value;
  // the default may run over several lines.
  static const QRegularExpression paramName(u"(\\w+)\\s*(?:\\[\\s*\\])?\\s*(?:=.*)?$"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
  std::vector<TSMessageScanFunction> functions;
  for (auto m = head.globalMatch(AText); m.hasNext();) {
    const auto match = m.next();
    const qsizetype open = match.capturedEnd() - 1;
    const qsizetype close = MessageScanClose(AText, open);
    if (close < 0) continue;
    // A window of 200 characters is searched for the qualifiers, which avoids copying the rest of
    // the file for each match.
    qsizetype at = close + between.match(AText.mid(close, 200)).capturedLength();
    // A constructor's initialisers: names each with their bracketed value.
    if (at < AText.size() && AText[at] == u':' && (at + 1 >= AText.size() || AText[at + 1] != u':')) {
      ++at;
      // Each round skips one name and its bracketed value. In ": A(1), B{2} {" the comma after
      // A(1) leads to another round; after B{2} there is none, so the position stops at the brace
      // of the body.
      while (true) {
        while (at < AText.size() && (AText[at].isLetterOrNumber() || AText[at] == u'_' || AText[at].isSpace() ||
                                      AText[at] == u':' || AText[at] == u'<' || AText[at] == u'>'))
          ++at;
        if (at >= AText.size() || (AText[at] != u'(' && AText[at] != u'{')) break;
        const qsizetype next = MessageScanClose(AText, at);
        if (next < 0) break;
        qsizetype after = next;
        while (after < AText.size() && AText[after].isSpace()) ++after;
        if (after < AText.size() && AText[after] == u',') {
          at = after + 1;
          continue;
        }
        at = after;
        break;
      }
    }
    // Without an opening brace this is a call or a declaration, not a definition.
    if (at >= AText.size() || AText[at] != u'{') continue;
    const qsizetype end = MessageScanClose(AText, at);
    if (end < 0) continue;
    TSMessageScanFunction function;
    function.Name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    static const QStringList statements{u"if"_s,    u"for"_s,    u"while"_s,  u"switch"_s,
                                        u"catch"_s, u"return"_s, u"sizeof"_s, u"decltype"_s};
    // Statements such as "if (...) {" have the same shape as a function with a body and are
    // dropped by name.
    if (statements.contains(function.Name)) continue;
    for (const QString& param : MessageScanItems(AText, open)) {
      const auto name = paramName.match(param);
      // A name needs a type in front of it, hence a space; a lone word is taken for a type and
      // leaves the name empty.
      function.Params << (name.hasMatch() && param.contains(u' ') ? name.captured(1) : QString());
    }
    // Starting right after the parameter list keeps the initialisers in, so a number stored by a
    // constructor is seen.
    function.Body = AText.mid(close, end - close);
    function.Calls = MessageScanCalls(function.Body);
    functions.push_back(std::move(function));
  }
  return functions;
}

// Every number the sources pass to something that takes a message number, with the file it
// is in. What takes one: the catalogue's functions (their first parameter, "AId"); every
// function, constructor or lambda that passes a parameter on to one of those in that place,
// or keeps it in a field or variable named for messages; a function whose result a message
// call shows; a table whose entries keep a message number in a field named for messages;
// a field or variable named for messages.
QMultiMap<int, QString> MessageNumbersTheSourcesUse() {
  // Whole numbers from 6000 to 9999. Digits that belong to a longer word or a decimal are refused,
  // and so is a number followed by "+", which is the base of a sum and not a message itself.
  static const QRegularExpression number(u"(?<![\\w.])([6-9]\\d{3})(?![\\w.])(?!\\s*\\+)"_s);
  static const QRegularExpression catalogue(u"\\b(\\w+)\\(int AId\\b"_s);
  static const QRegularExpression namedField(u"\\w*(?:EventId|MessageId)$"_s);
  // The whole expression up to the semicolon is captured, so both numbers of a conditional value
  // are found.
  static const QRegularExpression named(
      u"\\b\\w*(?:EventId|MessageId|Message|Question|QuestionId|Id|refusal|question)\\s*=\\s*([^;]*);"_s);
  const std::vector<TSMessageScanSource> sources = MessageScanSources();
  QMultiMap<int, QString> found;
  const auto take = [&found](const QString& AText, const QString& APath) {
    for (auto n = number.globalMatch(AText); n.hasNext();) found.insert(n.next().captured(1).toInt(), APath);
  };

  // The message functions and the place of their number.
  std::map<QString, std::set<int>> takers;
  // The pointers lead into the vector of sources, which is constant and therefore does not move
  // its elements.
  std::vector<std::pair<const TSMessageScanSource*, TSMessageScanFunction>> functions;
  // Runs parallel to the sources: index s means the same file in both.
  std::vector<std::multimap<QString, QStringList>> sourceCalls;
  for (const TSMessageScanSource& source : sources) {
    sourceCalls.push_back(MessageScanCalls(source.Text));
    if (source.Path == u"src/foundation/messages.h")
      for (auto m = catalogue.globalMatch(source.Text); m.hasNext();) takers[m.next().captured(1)].insert(0);
    for (TSMessageScanFunction& function : MessageScanFunctions(source.Text)) functions.emplace_back(&source, std::move(function));
  }
  // A function that passes its parameter on becomes a taker itself, which may make its own callers
  // takers. The rounds therefore repeat until one adds nothing. They must end, since entries are
  // only added and there are finitely many functions and parameters.
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [source, function] : functions) {
      for (int i = 0; i < function.Params.size(); ++i) {
        const QString& param = function.Params[i];
        if (param.isEmpty()) continue;
        // A place already known is skipped; otherwise it would count as growth in every round and
        // the loop would not end.
        if (const auto known = takers.find(function.Name); known != takers.end() && known->second.count(i)) continue;
        bool passes = false;
        for (const auto& [name, call] : function.Calls) {
          const auto taker = takers.find(name);
          if (taker == takers.end()) continue;
          // The argument must be exactly the parameter's name. A call may also have fewer
          // arguments than places, when defaults are left out.
          for (int place : taker->second) passes = passes || (place < call.size() && call[place] == param);
        }
        // Kept in a field or variable named for messages.
        if (!passes && (function.Body.contains(u"EventId"_s) || function.Body.contains(u"MessageId"_s))) {
          // Fits both "FEventId = id" and "FEventId(id)". A bracket or dot after the name is
          // refused, since then the value kept is that of a call or a member and not the
          // parameter.
          const QRegularExpression kept(u"\\b\\w*(?:EventId|MessageId)\\s*(?:=\\s*|[({]\\s*)"_s +
                                        QRegularExpression::escape(param) + u"\\b(?!\\s*[(.])"_s);
          passes = kept.match(function.Body).hasMatch();
        }
        if (passes) {
          takers[function.Name].insert(i);
          grown = true;
        }
      }
    }
  }
  // Functions whose result a message call shows, directly or through a variable.
  std::set<QString> returners;
  static const QRegularExpression resultCall(u"(\\w+)\\s*\\([^()]*\\)\\s*$"_s);
  for (std::size_t s = 0; s < sources.size(); ++s)
    for (const auto& [name, call] : sourceCalls[s]) {
      const auto taker = takers.find(name);
      if (taker == takers.end()) continue;
      for (int place : taker->second) {
          if (place >= call.size()) continue;
          const QString argument = call[place];
          // The argument ends in a call, so the numbers are in the return statements of the
          // function called.
          if (const auto direct = resultCall.match(argument); direct.hasMatch()) returners.insert(direct.captured(1));
          static const QRegularExpression identifier(u"^\\w+$"_s);
          if (!identifier.match(argument).hasMatch()) continue;
          // The argument is a variable: look for the functions assigned to it, taking the last
          // name of a chain such as "a.b->c(". The whole file is searched, so variables of the
          // same name elsewhere in it count too.
          const QRegularExpression assigned(u"\\b"_s + argument + u"\\s*=\\s*(?:[\\w:]+(?:\\.|->))*(\\w+)\\s*\\("_s);
          for (auto m = assigned.globalMatch(sources[s].Text); m.hasNext();) returners.insert(m.next().captured(1));
      }
    }
  static const QRegularExpression returned(u"\\breturn\\s+([^;]*);"_s);
  // Functions are matched by name alone, so the return values of all overloads are collected.
  for (const auto& [source, function] : functions)
    if (returners.count(function.Name))
      for (auto m = returned.globalMatch(function.Body); m.hasNext();) take(m.next().captured(1), source->Path);
  // The calls.
  for (std::size_t s = 0; s < sources.size(); ++s) {
    const TSMessageScanSource& source = sources[s];
    for (const auto& [name, call] : sourceCalls[s]) {
      const auto taker = takers.find(name);
      if (taker == takers.end()) continue;
      for (int place : taker->second)
        if (place < call.size()) take(call[place], source.Path);
    }
    for (auto m = named.globalMatch(source.Text); m.hasNext();) take(m.next().captured(1), source.Path);
    // Tables of structures with a field named for messages.
    static const QRegularExpression structure(u"\\bstruct\\s+(\\w+)\\s*\\{([^{}]*)\\}"_s);
    for (auto m = structure.globalMatch(source.Text); m.hasNext();) {
      const auto match = m.next();
      // The fields are counted by their semicolons, which gives the column of the message number
      // in each table entry. With fields "int A; int MessageId" the place is 1, and the entry {3,
      // 8521} yields 8521.
      const QStringList fields = match.captured(2).split(u';', Qt::SkipEmptyParts);
      int place = -1;
      for (int i = 0; i < fields.size(); ++i) {
        // A default value is cut off so that the name stands at the end, where the expression
        // looks for it.
        const QString field = fields[i].trimmed().section(u'=', 0, 0).trimmed();
        if (namedField.match(field).hasMatch()) place = i;
      }
      if (place < 0) continue;
      const QRegularExpression table(u"\\b"_s + match.captured(1) + u"\\s+\\w+\\s*\\[\\s*\\w*\\s*\\]\\s*=\\s*\\{"_s);
      for (auto t = table.globalMatch(source.Text); t.hasNext();)
        for (const QString& entry : MessageScanItems(source.Text, t.next().capturedEnd() - 1)) {
          // Entries without braces of their own have no columns to count and are passed over.
          if (!entry.startsWith(u'{')) continue;
          const QStringList values = MessageScanItems(entry, 0);
          if (place < values.size()) take(values[place], source.Path);
        }
    }
  }
  return found;
}

// Every message number the sources pass to something that takes one must have its text, or
// the user reads the fallback instead of the message.
TEST(MessageCatalogue, HasEveryNumberTheSourcesUse) {
  const QMultiMap<int, QString> used = MessageNumbersTheSourcesUse();
  // If the expressions stopped matching, the set of numbers would be nearly empty and the test
  // below would pass without checking anything.
  EXPECT_GT(used.size(), 100) << "the scan no longer finds the message calls";
  // Numbers that reach their message only through a helper: a check's report, a parser's
  // exception, an export's limit, a refused password, a script's compile error, a result
  // shown by its caller. The scan must see each.
  for (int helperOnly : {8521, 8501, 9801, 9825, 9200, 9865, 9867, 7355, 7356, 6060, 6061, 6062, 9891, 9229, 7403})
    EXPECT_TRUE(used.contains(helperOnly)) << helperOnly << " is used but the scan does not see it";
  // Keyed by number, so a text used in many places is reported once, with one of the files that
  // use it.
  QMap<int, QString> missing;
  for (auto i = used.cbegin(); i != used.cend(); ++i)
    if (CatalogueText(i.key()).isEmpty()) missing.insert(i.key(), i.value());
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
  // An empty list of arguments counts as none: the placeholder stays in the text.
  EXPECT_EQ(GetEventMessage(9002, {}), u"Errore imprevisto (%s)."_s);
  EXPECT_EQ(GetEventMessage(9741, {u"a"_s, u"b"_s}).left(9), u"Accesso n"_s);  // extra arguments are ignored
  EXPECT_EQ(GetEventMessage(6500, {u"x"_s}), u"Pronto"_s);
}

TEST(MessageText, EscapesLineFeedsAndApostrophes) {
  // The third argument puts a backslash before the apostrophe; the doubled one here is its
  // spelling in C++.
  EXPECT_EQ(GetEventMessage(9720, {}, true), u"Accesso non autorizzato. Utente non abilitato all\\'accesso remoto."_s);
}

// A template that cannot be filled completely gives no value at all instead of a partly filled
// text. The index in "%1:s" counts from zero, so "%1:s-%0:s" with "a" and "b" becomes "b-a".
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

// The thousands decide the kind, so each border is tried from both sides; numbers below 6000 and
// from 9000 upwards are errors.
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
  // The tests do not pass this object on; the message functions reach it by themselves.
  TSScriptedMessageUI ui;
};

TEST(MessageMarkup, SplitsIntoMainTextDetailsAndCheckBox) {
  // The number of marks tells the parts apart: one opens the main text, two the details, three a
  // further paragraph of the details and four the check box caption.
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
  // The error number is added to the details, and as this text has none, it is all they contain.
  EXPECT_EQ(ui.Dialogs[0].ExpandedText, u"Codice errore: 9716."_s);
  EXPECT_EQ(ui.Dialogs[0].Icon, TSMsgFlag::IconError);
  EXPECT_EQ(ui.Dialogs[0].Buttons.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Caption, u"Tolvar Ulmaro"_s);
}

TEST_F(MessageDialog, LongErrorDetailsGoToTheClipboard) {
  // One text at the limit and one just above it: 2000 characters are still shown in the dialog,
  // 2001 go to the clipboard and a notice takes their place.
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

// The number 9100 lies in the range of errors, yet the question mark at the end of the text gives
// the dialog two buttons.
TEST_F(MessageDialog, ErrorsEndingInAQuestionMarkAskYesOrNo) {
  ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_EQ(ShowEventText(9100, u"Continuare?"_s), TSMsgAnswer::No);  // shown at once, never queued
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Buttons.size(), 2);
}

// These messages need an answer from the user, so they appear without draining the queue. The
// check box alone has the same effect on an information message.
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
  // The counter runs on from one test to the next, so only the difference can be checked.
  const int before = ShownMessageCount();
  // The caller gets OK at once, before the user has seen anything.
  EXPECT_EQ(NotifyEvent(9733), TSMsgAnswer::OK);
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  EXPECT_EQ(ui.QueuedSignals, 1);
  // The message counts as shown from the moment it is queued.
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
  // Only the first dialog adds a message, otherwise the series would not end, but each dialog
  // drains again. The late message must come after the one that was already waiting, and none may
  // appear twice.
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
  // The answer for all is reduced to the plain answer, so callers need to know only No. The dialog
  // shows the warning icon although a question icon was passed.
  EXPECT_EQ(ShowMessageBox(u"Salvare?"_s, {}, {}, TSMsgFlag::YesNoCancel | TSMsgFlag::IconQuestion), TSMsgAnswer::No);
  ASSERT_EQ(ui.Dialogs.size(), 1);
  // The three usual buttons plus the two that answer for all.
  ASSERT_EQ(ui.Dialogs[0].Buttons.size(), 5);
  EXPECT_EQ(ui.Dialogs[0].Buttons[3].Caption, u"Sì a &tutti"_s);
  EXPECT_EQ(ui.Dialogs[0].Buttons[4].Caption, u"No a t&utti"_s);
  EXPECT_EQ(ui.Dialogs[0].Icon, TSMsgFlag::IconWarning);
  EXPECT_EQ(ShowMessageBox(u"Salvare?"_s, {}, {}, TSMsgFlag::YesNoCancel), TSMsgAnswer::No);
  EXPECT_EQ(ui.Dialogs.size(), 1);  // answered for all: nothing more is shown
  // The mode has to be set again, or the earlier answer would still apply and no dialog would
  // appear.
  SetAnswerToAllMode(AnswerToAllSeries);
  ui.QueueAnswer(TSMsgAnswer::Cancel);
  EXPECT_EQ(ShowMessageBox(u"Salvare?"_s, {}, {}, TSMsgFlag::YesNoCancel), TSMsgAnswer::Cancel);
  // Cancelling also ends the series.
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
    // Without this the first dialog would still be that of the previous case.
    ui.Dialogs.clear();
    ShowMessageBox(u"t"_s, {}, {}, flags);
    QList<int> shown;
    for (const TSMsgButton& b : ui.Dialogs.at(0).Buttons) shown << b.Answer;
    EXPECT_EQ(shown, answers) << flags;
  }
}

TEST_F(MessageDialog, TickedCheckBoxNegatesTheAnswer) {
  ui.QueueAnswer(TSMsgAnswer::Yes, true);
  // The sign carries the state of the check box and the value the button, so a caller must look at
  // both.
  EXPECT_EQ(ShowMessageBox(u"t"_s, {}, u"Non chiedere più"_s, TSMsgFlag::YesNo), -TSMsgAnswer::Yes);
}

TEST_F(MessageDialog, AccessErrorsCarryTheAccessArgument) {
  SetAccessArgument(u"2"_s);
  NotifyAccessError(TSValidateResult::vrInvalidLoginWarning);
  // The argument is cleared before the message is displayed, yet the text still holds the 2: it
  // must be filled in when the error is reported, not when the dialog opens.
  SetAccessArgument({});
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.endsWith(u"tentativi di autenticazione rimanenti: 2."_s));
}

TEST_F(MessageDialog, ExceptionsBecomeMessage9002ButAbortsAreSilent) {
  // This adds nothing to the queue, so the single dialog below belongs to the second call.
  NotifyException(EAbort());
  NotifyException(u"EConvertError"_s, u"bad"_s);
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, u"Errore imprevisto (EConvertError: \"bad\")."_s);
}

// The second call brings the same text and must not reach the status bar again.
TEST_F(MessageDialog, StatusTextIsSetOnlyWhenItChanges) {
  NotifyReady();
  NotifyReady();
  EXPECT_EQ(ui.StatusTexts, QStringList{u"Pronto"_s});
}

TEST_F(MessageDialog, WaitsNestAndEndWithReady) {
  BeginWait();
  BeginWait();
  // This closes the inner wait alone; the ready text may appear only when the outer one ends too.
  EndWait();
  EXPECT_TRUE(ui.StatusTexts.isEmpty());
  EndWait();
  EXPECT_EQ(ui.StatusTexts, QStringList{u"Pronto"_s});
  EXPECT_EQ(HourGlassCount(), 0);
}

TEST_F(MessageDialog, DialogsTakeTheHourglassHookAwayWhileOpen) {
  InstallHourglassHook();
  // Starts as true so that the test also fails if the dialog does not run the callback.
  bool hookedDuringDialog = true;
  ui.DuringDialog = [&] { hookedDuringDialog = HourglassHookInstalled(); };
  ShowMessageBox(u"t"_s, {}, {}, TSMsgFlag::OK);
  EXPECT_FALSE(hookedDuringDialog);
  // The result tells whether the hook was there. True shows that it was put back after the dialog,
  // and removing it leaves nothing behind for the tests that follow.
  EXPECT_TRUE(RemoveHourglassHook());
  EXPECT_FALSE(RemoveHourglassHook());
}

}  // namespace
