// The search on a response-sheet frame over the demo's amounts by region, province and
// customer (each level shows its names): going from one found row to the next, the question
// at the end and the search again from the top, marking every matching row, and a table of
// search texts whose customers an independent oracle reads from the demo database.
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "designer/sheetfindform.h"
#include "designer/sheetsearch.h"
#include "formats/leveloption.h"
#include "foundation/hourglass.h"
#include "query/leveltrack.h"
#include "query/marksbuffer.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "responsesheetframefixture.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/testenv.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

class ResponseSheetFrameSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    F.ShowFrame();
  }
  TSResponseSheetFrame& Frame() { return *F.Frame; }

  bool Search(const QString& AText, TSLevelEntity* AEntity, bool AFromTop, bool ASetMarks, bool& AMarksChanged) {
    TSSearchConditionList list;
    ParseSearchConditions(list, AText, false);
    return Frame().Search(AEntity, list, false, AFromTop, ASetMarks, AMarksChanged);
  }
  bool Search(const QString& AText, bool AFromTop) {
    bool changed = false;
    return Search(AText, nullptr, AFromTop, false, changed);
  }
  // The row the search showed: the bottom level's focused row, by its name.
  QString FoundName() {
    TSGridLevel* bottom = Frame().BottomGridLevel();
    bottom->Level->GotoRow(bottom->FocusedRowIndex, true, false);
    return SearchColumnTexts(*bottom->Level).value(0);
  }

  TSResponseSheetFrameFixture F;
};

// The marked rows of the three levels, and the regions and provinces that hold a marked
// customer, by name (some customers share theirs).
struct TSMarkedRows {
  std::set<QString> Regions, Provinces, RegionsOfCustomers, ProvincesOfCustomers;
  std::multiset<QString> Customers;
};

TSMarkedRows ReadMarkedRows(TSResponseSheetFrameFixture& F) {
  TSMarkedRows result;
  TSLevel &regions = F.Level(1), &provinces = F.Level(2), &customers = F.Level(3);
  const auto code = [](TSLevel& ALevel) { return SearchColumnTexts(ALevel).value(0); };
  for (int r = 0; r < regions.RowCount(); ++r) {
    regions.GotoRow(r, true, false);
    if (regions.IsMarkedRow()) result.Regions.insert(code(regions));
    regions.SynchronizeChildLevel(true);
    for (int p = 0; p < provinces.RowCount(); ++p) {
      provinces.GotoRow(p, true, false);
      if (provinces.IsMarkedRow()) result.Provinces.insert(code(provinces));
      provinces.SynchronizeChildLevel(true);
      for (int c = 0; c < customers.RowCount(); ++c) {
        customers.GotoRow(c, true, false);
        if (!customers.IsMarkedRow()) continue;
        result.Customers.insert(code(customers));
        result.RegionsOfCustomers.insert(code(regions));
        result.ProvincesOfCustomers.insert(code(provinces));
      }
    }
  }
  return result;
}

void ClearAllMarks(TSResponseSheet& ASheet) {
  for (const auto& level : ASheet.Levels) {
    TSLevelTrack* track = level->MarkLevelTrack();
    track->MarkBits.SetBits(false);
    track->PackRowMarkBits.SetBits(false);
    track->IsPackRowMarked = false;
  }
  ASheet.IsMarked = false;
}

}  // namespace

// "bar+russo" is one customer of Campania: the search drills to it and shows it; the next
// search finds nothing after it and asks 7271, No stops, Yes finds it again from the top
// and returns that result.
TEST_F(ResponseSheetFrameSearchTest, FindsTheNextRowAndStartsAgainFromTheTopOnYes) {
  ASSERT_TRUE(Search(u"bar+russo"_s, true));
  EXPECT_EQ(Frame().BottomLevelId(), 3);
  EXPECT_EQ(Frame().FocusedGridLevel(), Frame().BottomGridLevel());
  EXPECT_EQ(FoundName(), u"Bar Russo S.p.A."_s);
  // The found row is shown flagged as the search result; the flag is gone from the levels
  // once the view was built.
  bool flagged = false;
  for (const auto& child : Frame().BottomGridRowSet()->Children)
    flagged = flagged || child->States.Contains(TSGridLayerState::glsSearchResult);
  EXPECT_TRUE(flagged);
  for (const auto& level : F.Sheet().Levels) EXPECT_EQ(level->SearchRowIndex, -1);
  EXPECT_TRUE(F.Ui.StatusTexts.contains(u"Ricerca..."_s));
  EXPECT_EQ(HourGlassCount(), 0);
  // The search's status text goes with it.
  EXPECT_EQ(F.Ui.StatusTexts.last(), GetEventMessage(6500));

  F.Ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_FALSE(Search(u"bar+russo"_s, false));
  ASSERT_EQ(F.Ui.Dialogs.size(), 1);
  EXPECT_EQ(F.Ui.Dialogs[0].Text, u"Ricerca terminata. Vuoi ricominciare la ricerca dall'inizio?"_s);
  EXPECT_EQ(FoundName(), u"Bar Russo S.p.A."_s);

  F.Ui.QueueAnswer(TSMsgAnswer::Yes);
  EXPECT_TRUE(Search(u"bar+russo"_s, false));
  EXPECT_EQ(F.Ui.Dialogs.size(), 2);
  EXPECT_EQ(FoundName(), u"Bar Russo S.p.A."_s);

  // From the top, a text found nowhere ends with the plain notice.
  EXPECT_FALSE(Search(u"zzzz"_s, true));
  DrainDeferredMessages();
  ASSERT_EQ(F.Ui.Dialogs.size(), 3);
  EXPECT_EQ(F.Ui.Dialogs[2].Text, u"Ricerca terminata."_s);
  // An empty or invalid text searches nothing and says nothing.
  EXPECT_FALSE(Search(u"%"_s, true));
  EXPECT_FALSE(Search(u"  "_s, false));
  DrainDeferredMessages();
  EXPECT_EQ(F.Ui.Dialogs.size(), 3);
}

// Going on from each found row visits the matching rows of every level in drill order, each
// once, and only them.
TEST_F(ResponseSheetFrameSearchTest, RepeatedSearchesVisitEveryMatchOnce) {
  // Every customer of Campania's provinces and the region itself: "campania" matches the
  // region's name, "%russo%" some customers.
  std::vector<QString> visited;
  ASSERT_TRUE(Search(u"%russo%"_s, true));
  visited.push_back(FoundName());
  for (int guard = 0; guard < 200; ++guard) {
    F.Ui.QueueAnswer(TSMsgAnswer::No);
    if (!Search(u"%russo%"_s, false)) break;
    visited.push_back(FoundName());
  }
  // The customers whose name holds "russo", read from the levels by a plain walk.
  std::multiset<QString> expected;
  TSLevel &regions = F.Level(1), &provinces = F.Level(2), &customers = F.Level(3);
  for (int r = 0; r < regions.RowCount(); ++r) {
    regions.GotoRow(r, true, false);
    regions.SynchronizeChildLevel(true);
    for (int p = 0; p < provinces.RowCount(); ++p) {
      provinces.GotoRow(p, true, false);
      provinces.SynchronizeChildLevel(true);
      for (int c = 0; c < customers.RowCount(); ++c) {
        customers.GotoRow(c, true, false);
        if (SearchColumnTexts(customers).join(u' ').contains(u"russo"_s, Qt::CaseInsensitive))
          expected.insert(SearchColumnTexts(customers).value(0));
      }
    }
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(std::multiset<QString>(visited.begin(), visited.end()), expected);
  EXPECT_EQ(F.Ui.Dialogs.size(), 1);
}

// Marking every customer named "Bar ..." marks them, their provinces and regions, reports
// the count, flags the marks for saving and leaves the rows the user sees.
TEST_F(ResponseSheetFrameSearchTest, MarkingMarksTheMatchingRowsAndTheirAncestors) {
  F.Sheet().SheetModes.Include(TSSheetMode::smMark);
  const int focusedRegion = Frame().GridLevel(1)->FocusedRowIndex;
  bool changed = false;
  ASSERT_TRUE(Search(u"bar"_s, F.Level(3).LevelEntity(), true, true, changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(F.Sheet().IsMarked);
  ASSERT_NE(F.Sheet().MarksBuffer, nullptr);
  EXPECT_TRUE(F.Sheet().MarksBuffer->States.Contains(TSObjectState::osModified));
  EXPECT_EQ(Frame().GridLevel(1)->FocusedRowIndex, focusedRegion);
  const TSMarkedRows marked = ReadMarkedRows(F);
  DrainDeferredMessages();
  ASSERT_EQ(F.Ui.Dialogs.size(), 1);
  EXPECT_EQ(F.Ui.Dialogs[0].Text,
            u"Ricerca terminata. Sono stati evidenziati %1 item."_s.arg(marked.Customers.size()));
  EXPECT_GT(marked.Customers.size(), 1u);
  for (const QString& name : marked.Customers) EXPECT_TRUE(name.startsWith(u"Bar "_s)) << name.toStdString();
  EXPECT_EQ(marked.Provinces, marked.ProvincesOfCustomers);
  EXPECT_EQ(marked.Regions, marked.RegionsOfCustomers);

  // The same search again marks nothing new; one customer gives the singular notice.
  ASSERT_TRUE(Search(u"bar"_s, F.Level(3).LevelEntity(), true, true, changed));
  EXPECT_FALSE(changed);
  ASSERT_TRUE(Search(u"bar+russo"_s, F.Level(3).LevelEntity(), true, true, changed));
  ASSERT_FALSE(Search(u"zzzz"_s, nullptr, true, true, changed));
  DrainDeferredMessages();
  ASSERT_EQ(F.Ui.Dialogs.size(), 4);
  EXPECT_EQ(F.Ui.Dialogs[2].Text, u"Ricerca terminata. E' stato evidenziato 1 item."_s);
  EXPECT_EQ(F.Ui.Dialogs[3].Text, u"Ricerca terminata. Non è stato trovato alcun item."_s);
}

// Each text of the table marks exactly the customers that the oracle computes from the
// demo database, and the marked provinces and regions are those holding them.
TEST_F(ResponseSheetFrameSearchTest, MarkedCustomersEqualTheOracle) {
  QProcess oracle;
  oracle.start(u"python3"_s, {QString::fromUtf8(ULMARO_SOURCE_DIR) + u"/tools/search_oracle.py"_s,
                              SQLiteHome().Demo() + u"/Data/Demo.db"_s, TestDataPath(u"designer/search_cases.txt"_s)});
  ASSERT_TRUE(oracle.waitForFinished(60000));
  ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(oracle.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 20);
  F.Sheet().SheetModes.Include(TSSheetMode::smMark);
  for (const QString& line : lines) {
    const QString text = line.section(u'\t', 0, 0);
    const QStringList names = line.section(u'\t', 1).split(u'|', Qt::SkipEmptyParts);
    SCOPED_TRACE(text.toStdString());
    ClearAllMarks(F.Sheet());
    bool changed = false;
    EXPECT_EQ(Search(text, F.Level(3).LevelEntity(), true, true, changed), !names.isEmpty());
    const TSMarkedRows marked = ReadMarkedRows(F);
    EXPECT_EQ(marked.Customers, std::multiset<QString>(names.begin(), names.end()));
    EXPECT_EQ(marked.Provinces, marked.ProvincesOfCustomers);
    EXPECT_EQ(marked.Regions, marked.RegionsOfCustomers);
  }
}

// "Navigazione avanzata" on, a region drilled into, then Trova finds another region and the
// sheet goes to virtual mode and back: the categories shown under the region on top are
// always that region's own, with the amounts the database sums for them.
TEST(ResponseSheetFrameSearchDrill, AfterASearchAndAModeSwitchTheRowsAreThoseOfTheRegionShown) {
  TSResponseSheetFrameFixture f({u"REGIONE"_s, u"CATEGORIA"_s}, 1000, 700, {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser),
                                false, {}, "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Prefs.SheetPrefs.Options.Include(TSSheetPrefsOption::spoSmartDrillDown);
  f.ShowFrame();
  const auto free = qScopeGuard([] { FreeSheetFind(); });
  TSResponseSheetFrame& frame = *f.Frame;
  TSResponseSheet& sheet = f.Sheet();
  // The sheet's levels are made again when it reopens: each is looked up when needed.
  const auto levelOf = [&](const QString& ACode) -> TSLevel* {
    for (const auto& level : sheet.Levels)
      if (level->LevelEntity() && level->LevelEntity()->GetCode() == ACode) return level.get();
    return nullptr;
  };
  const auto regions = [&] { return levelOf(u"REGIONE"_s); };
  const auto categories = [&] { return levelOf(u"CATEGORIA"_s); };
  ASSERT_TRUE(regions() && categories());

  // The amounts of 2011 by region and category, summed by the database.
  TSDatabaseEngine& engine = *sheet.GetDatamart()->Database->DatabaseEngine();
  std::map<QString, std::map<QString, double>> sums;
  ASSERT_TRUE(engine.ExecSelect(
      u"select R.\"DES_REGIONE\", K.\"DES_CATEGORIA\", sum(V.\"IMPORTO\") from \"VENDITE\" V "
      u"join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
      u"join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
      u"join \"REGIONI\" R on R.\"COD_REGIONE\" = P.\"COD_REGIONE\" "
      u"join \"ARTICOLI\" A on A.\"COD_ARTICOLO\" = V.\"COD_ARTICOLO\" "
      u"join \"SOTTOCATEGORIE\" S on S.\"COD_SOTTOCATEGORIA\" = A.\"COD_SOTTOCATEGORIA\" "
      u"join \"CATEGORIE\" K on K.\"COD_CATEGORIA\" = S.\"COD_CATEGORIA\" "
      u"where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01' group by 1, 2"_s,
      false))
      << engine.ErrorMessage.toStdString();
  for (bool isNull = false; !engine.Eof; engine.NextRecord())
    sums[engine.GetString(0, isNull).trimmed()][engine.GetString(1, isNull).trimmed()] = engine.GetDouble(2, isNull, false);
  engine.CloseSelect();
  ASSERT_TRUE(sums.count(u"Abruzzo"_s) && sums.count(u"Lazio"_s));

  const auto name = [](const TSGridShownRow& ARow, const TSLevel* ALevel) {
    for (const TSGridShownCell& cell : ARow.Cells)
      if (cell.Column && cell.Column->GetLevel() == ALevel && cell.Column->GetKind() == TSColumnKind::ckDescription)
        return cell.Text;
    return QString();
  };
  // The region the drill path goes through (the row shown on top of its categories).
  const auto regionOnTop = [&] {
    TSLevel* level = regions();
    level->GotoRow(frame.GetGridLevel(level)->FocusedRowIndex, true, false);
    for (const QString& text : SearchColumnTexts(*level))
      if (sums.count(text)) return text;
    return QString();
  };
  // The categories the grid shows, with their amounts, against the database's for ARegion.
  const auto expectCategoriesOf = [&](const QString& ARegion) {
    ASSERT_EQ(frame.BottomGridLevel()->Level, categories());
    std::map<QString, QString> amounts, expected;
    const TSGridReader reader(*frame.grGrid, sheet);
    for (const TSGridShownRow& row : reader.LevelRows(categories()))
      for (const TSGridShownCell& cell : row.Cells)
        if (cell.Column && cell.Column->GetKind() == TSColumnKind::ckQuantity) {
          amounts[name(row, categories())] = cell.Text;
          break;
        }
    for (const auto& [category, sum] : sums[ARegion]) expected[category] = ItalianNumber(sum, 2);
    EXPECT_EQ(amounts, expected) << ARegion.toStdString();
  };
  // A double click on the region's row among the regions shown.
  const auto doubleClick = [&](const QString& ARegion) {
    ASSERT_EQ(frame.BottomGridLevel()->Level, regions());
    const TSGridReader reader(*frame.grGrid, sheet);
    TSGridRow* target = nullptr;
    for (const TSGridShownRow& row : reader.LevelRows(regions()))
      if (name(row, regions()) == ARegion) target = row.Row;
    ASSERT_NE(target, nullptr) << ARegion.toStdString();
    frame.grGrid->OnRowDblClick(target);
  };

  ASSERT_NO_FATAL_FAILURE(doubleClick(u"Abruzzo"_s));
  EXPECT_EQ(regionOnTop(), u"Abruzzo"_s);
  expectCategoriesOf(u"Abruzzo"_s);

  // Trova: "Lazio" at the level of the regions.
  frame.LinkResponseSheetTools(false);
  TfrmSheetFind& find = SheetFind();
  find.Open();
  find.cmbSearch->setEditText(u"Lazio"_s);
  find.cmbLevels->setCurrentIndex(find.cmbLevels->findText(regions()->LevelEntity()->GetDescription()));
  ASSERT_GT(find.cmbLevels->currentIndex(), 0);
  f.Ui.TakeShownTexts();
  find.pbOk->click();
  ASSERT_EQ(f.Ui.TakeShownTexts(), QStringList{});
  ASSERT_EQ(regionOnTop(), u"Lazio"_s);

  // Virtual mode and back: the region found stays the one the user is on, and whatever the
  // grid shows under it is its own; a double click on it shows its own categories.
  for (const char* step : {"virtual mode", "back"}) {
    SCOPED_TRACE(step);
    frame.ToggleSheetMode(TSSheetMode::smShelf);
    EXPECT_EQ(regionOnTop(), u"Lazio"_s);
    if (frame.BottomGridLevel()->Level == regions()) ASSERT_NO_FATAL_FAILURE(doubleClick(u"Lazio"_s));
    expectCategoriesOf(u"Lazio"_s);
  }
}
