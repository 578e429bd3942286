// The response-sheet oracle cases of tests/data/responsesheet/cases.txt: each a demo
// request (levels, measures, days, monthly intervals, a compared year, a pivot, sheet
// settings) and the oracles its sheet's columns are checked against, each a select over
// the raw fact rows written by hand, per DBMS where their SQL differs.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <map>
#include <vector>

#include "foundation/enumeration.h"
#include "foundation/types.h"
#include "formats/formattypes.h"
#include "formats/leveloption.h"

namespace ulmaro::test {

// One column kind of the sheet checked against one select.
struct TSSheetOracle {
  TSBandKind Band = TSBandKind::bkData;
  TSDisplayKind DisplayKind = TSDisplayKind::dkDataCell;
  QString Value;
  TSSectionKind SectionKind = TSSectionKind::sckPrimary;
  int SeasonId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  // -1: the select's first column is the interval id.
  int IntervalId = 0;
  // The select gives the pivot key after the row keys.
  bool Pivot = false;
  // Whether counts compare exactly.
  bool Exact = false;
  // Only the rows of this many row keys (-1: every row).
  int Depth = -1;
  // Pack rows are left out.
  bool Items = false;
  // The sheet may have no column of the kind: every cell it has is blank.
  bool Absent = false;
  // The sheet has no row that the select lacks (else such a row must only be blank).
  bool Rows = false;
  // Waits for a known fault to be mended: only the pending test checks it.
  bool Pending = false;
  // The select per DBMS name ("" for every DBMS).
  std::map<QString, QString> Selects;
  int Line = 0;
  QString Select(const QString& ADBMS) const {
    const auto own = Selects.find(ADBMS.toLower());
    if (own != Selects.end()) return own->second;
    const auto any = Selects.find(QString());
    return any != Selects.end() ? any->second : QString();
  }
};

// A variable of a calculated field: a measure (or an earlier field) at a placement.
struct TSSheetFieldVariable {
  QString Value;
  int SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckPrimary;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  int IntervalId = 0;
};

// A calculated field of the sheet: its expression over [V0], [V1], ... and its placement.
struct TSSheetField {
  QString Code;
  QString Expression;
  QStringList Options;  // the TSCustomValueOption names
  int SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckPrimary;
  std::vector<TSSheetFieldVariable> Variables;
};

// A level's rows sorted by a value of its own, the item key breaking ties.
struct TSSheetSort {
  QString Level;
  QString Value;
  bool Descending = false;
};

// A level's top mode: its first rows in sort order and a pack row of the rest.
struct TSSheetTop {
  QString Level;
  // The row count, or the percentage of the level's total for tmkPerc.
  int Count = 0;
  TSPackKind PackKind = TSPackKind::pkMerged;
  TSTopModeKind Kind = TSTopModeKind::tmkCount;
};

struct TSSheetCase {
  QString Name;
  QStringList Levels;
  QStringList Measures;
  QString Begin, End;
  // Monthly intervals (0: one interval over the days).
  int Months = 0;
  // The same days of the year before as the secondary scenery.
  QString CompareBegin, CompareEnd;
  // Seasons of a year each, the request's days in the latest.
  int Seasons = 1;
  bool Pivot = false;
  // Read as the grid shows the rows, not through a read of all levels.
  bool AsShown = false;
  // Ratios without the compare delta: A / B instead of (A - B) / B.
  bool NoCompareDelta = false;
  QStringList IntervalKinds;
  QStringList Settings;
  QStringList ClearedSettings;
  QStringList RequestOptions;
  std::vector<TSSheetField> Fields;
  std::vector<TSSheetSort> Sorts;
  std::vector<TSSheetTop> Tops;
  // Measures of the demo given another function kind for the case: (code, kind name).
  std::vector<std::pair<QString, QString>> Functions;
  // Row keys of the selects: the levels not on the pivot.
  int RowKeys() const { return int(Levels.size()) - (Pivot ? 1 : 0); }
  std::vector<TSSheetOracle> Oracles;
};

template <typename E>
bool ParseSheetCaseEnum(const QString& AName, E& AValue) {
  for (int i = 0; i < int(EnumCount<E>()); ++i)
    if (EnumName(E(i)) == AName) {
      AValue = E(i);
      return true;
    }
  return false;
}

// Reads the cases; AError names the line of the first fault.
inline std::vector<TSSheetCase> ReadSheetCases(const QString& APath, QString& AError) {
  std::vector<TSSheetCase> cases;
  QFile file(APath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    AError = QStringLiteral("cannot read ") + APath;
    return cases;
  }
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  QString* select = nullptr;
  int line = 0;
  const auto fail = [&](const QString& AText) {
    AError = QStringLiteral("%1:%2: %3").arg(APath).arg(line).arg(AText);
    cases.clear();
  };
  while (!in.atEnd()) {
    const QString raw = in.readLine();
    ++line;
    const QString text = raw.trimmed();
    if (text.startsWith(u'#')) continue;
    if (text.isEmpty()) {
      select = nullptr;
      continue;
    }
    // A select runs to a blank line or to the next select.
    if (select && text != u"sql" && !text.startsWith(u"sql ")) {
      *select += raw + u'\n';
      continue;
    }
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    const QString head = words.takeFirst();
    if (head == u"case") {
      cases.emplace_back();
      cases.back().Name = words.join(u' ');
      continue;
    }
    if (cases.empty()) return fail(QStringLiteral("no case yet")), cases;
    TSSheetCase& c = cases.back();
    if (head == u"levels") c.Levels = words;
    else if (head == u"measures") c.Measures = words;
    else if (head == u"days" && words.size() == 2) c.Begin = words[0], c.End = words[1];
    else if (head == u"months" && words.size() == 1) c.Months = words[0].toInt();
    else if (head == u"compare" && words.size() == 2) c.CompareBegin = words[0], c.CompareEnd = words[1];
    else if (head == u"seasons" && words.size() == 1) c.Seasons = words[0].toInt();
    else if (head == u"pivot") c.Pivot = true;
    else if (head == u"read" && words == QStringList{QStringLiteral("grid")}) c.AsShown = true;
    else if (head == u"groups") c.IntervalKinds = words;
    else if (head == u"set") c.Settings << words;
    else if (head == u"unset") c.ClearedSettings << words;
    else if (head == u"function" && words.size() == 2) c.Functions.push_back({words[0], words[1]});
    else if (head == u"request") c.RequestOptions << words;
    else if (head == u"sort" && words.size() == 3 && (words[2] == u"asc" || words[2] == u"desc"))
      c.Sorts.push_back({words[0], words[1], words[2] == u"desc"});
    else if (head == u"delta" && words == QStringList{QStringLiteral("off")}) c.NoCompareDelta = true;
    else if (head == u"top" && (words.size() == 3 || words.size() == 4)) {
      TSSheetTop top{words[0], words[1].toInt()};
      if (top.Count <= 0 || !ParseSheetCaseEnum(words[2], top.PackKind) ||
          (words.size() == 4 && !ParseSheetCaseEnum(words[3], top.Kind)))
        return fail(QStringLiteral("bad top")), cases;
      c.Tops.push_back(top);
    }
    else if (head == u"field" && words.size() >= 2) {
      TSSheetField field;
      field.Code = words.takeFirst();
      field.Expression = words.takeFirst();
      for (const QString& word : words) {
        const QString name = word.section(u'=', 0, 0), value = word.section(u'=', 1);
        bool ok = true;
        if (name == u"season") field.SeasonId = value.toInt(&ok);
        else if (name == u"section") ok = ParseSheetCaseEnum(value, field.SectionKind);
        else field.Options << word;
        if (!ok) return fail(QStringLiteral("bad field word ") + word), cases;
      }
      c.Fields.push_back(field);
    } else if (head == u"var" && !words.isEmpty()) {
      if (c.Fields.empty()) return fail(QStringLiteral("var without field")), cases;
      TSSheetFieldVariable variable;
      variable.Value = words.takeFirst();
      for (const QString& word : words) {
        const QString name = word.section(u'=', 0, 0), value = word.section(u'=', 1);
        bool ok = true;
        if (name == u"season") variable.SeasonId = value.toInt(&ok);
        else if (name == u"section") ok = ParseSheetCaseEnum(value, variable.SectionKind);
        else if (name == u"group") ok = ParseSheetCaseEnum(value, variable.IntervalKind);
        else if (name == u"interval") variable.IntervalId = value.toInt(&ok);
        else ok = false;
        if (!ok) return fail(QStringLiteral("bad var word ") + word), cases;
      }
      c.Fields.back().Variables.push_back(variable);
    }
    else if (head == u"oracle") {
      TSSheetOracle oracle;
      oracle.Line = line;
      for (const QString& word : words) {
        const QString name = word.section(u'=', 0, 0), value = word.section(u'=', 1);
        bool ok = true;
        if (name == u"band") ok = ParseSheetCaseEnum(value, oracle.Band);
        else if (name == u"kind") ok = ParseSheetCaseEnum(value, oracle.DisplayKind);
        else if (name == u"value") oracle.Value = value;
        else if (name == u"section") ok = ParseSheetCaseEnum(value, oracle.SectionKind);
        else if (name == u"season") oracle.SeasonId = value.toInt(&ok);
        else if (name == u"interval") oracle.IntervalId = value == u"*" ? -1 : value.toInt(&ok);
        else if (name == u"group") ok = ParseSheetCaseEnum(value, oracle.IntervalKind);
        else if (word == u"pivot") oracle.Pivot = true;
        else if (word == u"exact") oracle.Exact = true;
        else if (word == u"items") oracle.Items = true;
        else if (word == u"rows") oracle.Rows = true;
        else if (word == u"absent") oracle.Absent = true;
        else if (word == u"pending") oracle.Pending = true;
        else if (name == u"depth") oracle.Depth = value.toInt(&ok);
        else ok = false;
        if (!ok) return fail(QStringLiteral("bad oracle word ") + word), cases;
      }
      if (oracle.Value.isEmpty()) return fail(QStringLiteral("oracle without value")), cases;
      c.Oracles.push_back(oracle);
    } else if (head == u"sql") {
      if (c.Oracles.empty()) return fail(QStringLiteral("sql without oracle")), cases;
      select = &c.Oracles.back().Selects[words.isEmpty() ? QString() : words[0].toLower()];
    } else {
      return fail(QStringLiteral("unknown line ") + text), cases;
    }
  }
  for (const TSSheetCase& c : cases)
    if (c.Levels.isEmpty() || c.Measures.isEmpty() || c.Begin.isEmpty() || c.Oracles.empty()) {
      AError = QStringLiteral("%1: case %2 lacks levels, measures, days or oracles").arg(APath, c.Name);
      return {};
    }
  return cases;
}

}  // namespace ulmaro::test
