// The style editors' undo history, driven by the table of cases in
// tests/data/dialogs/undo_cases.txt on a small pattern object.
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include "dialogs/undomanager.h"
#include "foundation/patternobject.h"
#include "foundation/tagfile.h"
#include "gui/form.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

// A pattern object whose own state is one integer, so a test can tell from a single number which
// snapshot an undo or redo brought back.
class TSUndoTestPattern : public TSPatternObject {
  TS_TAGFILE_CLASS(TSUndoTestPattern, TSPatternObject)

 public:
  qint32 State = 0;
  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokFilter; }

 protected:
  // Takes only the tag that WriteTags writes for State and passes every other tag to the base
  // class, so the two methods must keep using the same number.
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    if (AFileTag != 30001) return inherited::ReadTag(ATagFile, AFileTag);
    State = ATagFile.NextInteger();
    return true;
  }
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendInteger(30001, State);
    inherited::WriteTags(ATagFile);
  }
};

// One line of the table: the step with its argument, then what must hold once the step has run.
// Equals and Path are the State and FilePath expected of the object chosen by the last link step.
struct TSUndoStep {
  int Line = 0;
  QString Step, Argument;
  int Index = 0, Count = 0;
  bool CanUndo = false, CanRedo = false, FormChanged = false;
  int Equals = 0;
  QString Path;
};

struct TSUndoCase {
  QString Name;
  QList<TSUndoStep> Steps;
};

// A line "case NAME" starts a case, and each other line adds a step to the latest one. For
// example, "add | 1 2 yes no yes 1 -" expects index 1, count 2, undo possible, redo not, the form
// changed, State 1 and an empty path.
QList<TSUndoCase> ReadUndoCases() {
  QFile file(TestDataPath(QStringLiteral("dialogs/undo_cases.txt")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QList<TSUndoCase> cases;
  int lineNumber = 0;
  QTextStream stream(&file);
  while (!stream.atEnd()) {
    const QString line = stream.readLine().trimmed();
    // Counted before blank and comment lines are skipped, so that a failure names the line as an
    // editor shows it.
    ++lineNumber;
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1String("case "))) {
      cases.append({line.mid(5), {}});
      continue;
    }
    const QStringList halves = line.split(QLatin1Char('|'));
    // A step without an argument gets an empty one, because value() returns an empty string past
    // the end of the list.
    const QStringList step = halves.value(0).simplified().split(QLatin1Char(' '));
    const QStringList expected = halves.value(1).simplified().split(QLatin1Char(' '));
    EXPECT_FALSE(cases.isEmpty());
    EXPECT_EQ(expected.size(), 7) << "line " << lineNumber;
    // The expectations above only report a bad line; skipping it here keeps the indexing below
    // within the seven columns.
    if (cases.isEmpty() || expected.size() != 7) continue;
    auto yes = [](const QString& AText) { return AText == QLatin1String("yes"); };
    cases.back().Steps.append({lineNumber, step.value(0), step.value(1), expected[0].toInt(), expected[1].toInt(),
                               yes(expected[2]), yes(expected[3]), yes(expected[4]), expected[5].toInt(),
                               expected[6] == QLatin1String("-") ? QString() : expected[6]});
  }
  return cases;
}

TEST(UndoManagerTest, CasesOfTheTable) {
  const QList<TSUndoCase> cases = ReadUndoCases();
  // An unreadable or nearly empty table would otherwise pass without checking anything.
  ASSERT_GE(cases.size(), 5);
  for (const TSUndoCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TfrmForm form;
    TSUndoManager manager(&form);
    TSUndoTestPattern a, b;
    // Set apart from the small numbers the add steps give to the other object, so the State shows
    // which object is current.
    b.State = 100;
    TSUndoTestPattern* current = &a;
    int changes = 0;
    for (const TSUndoStep& s : c.Steps) {
      SCOPED_TRACE("line " + std::to_string(s.Line));
      if (s.Step == QLatin1String("link")) {
        current = s.Argument == QLatin1String("B") ? &b : &a;
        manager.Link(current);
      } else if (s.Step == QLatin1String("add")) {
        // The counter does not go back on undo: after add, add, undo, the next add writes 3, not
        // 2, so no two snapshots of added states look alike.
        a.State = ++changes;
        manager.Add();
      } else if (s.Step == QLatin1String("undo")) {
        manager.Undo();
      } else if (s.Step == QLatin1String("redo")) {
        manager.Redo();
      } else if (s.Step == QLatin1String("relink")) {
        manager.Link(current);
      } else if (s.Step == QLatin1String("path")) {
        current->FilePath = s.Argument;
      } else if (s.Step == QLatin1String("clear")) {
        manager.Clear();
      } else {
        ADD_FAILURE() << "unknown step " << s.Step.toStdString();
      }
      EXPECT_EQ(manager.Index(), s.Index);
      EXPECT_EQ(manager.Count(), s.Count);
      EXPECT_EQ(manager.CanUndo(), s.CanUndo);
      EXPECT_EQ(manager.CanRedo(), s.CanRedo);
      EXPECT_EQ(form.FormChanged(), s.FormChanged);
      EXPECT_EQ(current->State, s.Equals);
      EXPECT_EQ(current->FilePath, s.Path);
    }
  }
}

TEST(UndoManagerTest, SnapshotsCostTheObjectsImage) {
  TSUndoManager manager(nullptr);
  TSUndoTestPattern pattern;
  manager.Link(&pattern);
  for (int i = 1; i <= 100; ++i) {
    pattern.State = i;
    manager.Add();
  }
  const qint64 image = pattern.CopyToClipboardFile()->DataStream().Size();
  // Link takes the first snapshot and the loop adds 100 more. The product is exact only while
  // every State from 0 to 100 takes the same number of bytes.
  EXPECT_EQ(manager.SnapshotBytes(), 101 * image);
  // Each snapshot is a full state, restorable on its own.
  TSUndoTestPattern restored;
  // Snapshot 0 is the one taken by Link with State 0, so index 37 holds the State of the 37th add.
  manager.RestoreSnapshotInto(37, restored);
  EXPECT_EQ(restored.State, 37);
}

}  // namespace
}  // namespace ulmaro::test
