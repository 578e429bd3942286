// The response-sheet frame on the demo, read off the grid as a user sees it: the amounts,
// quantities, average prices and distinct documents of 2011 by region, province and
// customer, walked page by page through the frame's own scroll bar and by drilling into
// every region and province, equal the sheet's own texts and, independently, the DBMS's
// GROUP BY over the raw sales written as an Italian reader writes numbers; on the embedded
// database and the PostgreSQL twin. A salesman sees no cost, margin or agent anywhere.
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "../demo/demotarget.h"
#include "data/datablock.h"
#include "foundation/datetime.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/section.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/value.h"
#include "responsesheetframefixture.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

const QStringList FrameDemoMeasures = {u"IMPORTO"_s, u"QUANTITA"_s, u"PREZZO_MEDIO"_s, u"NUM_DOCUMENTI"_s};

// The measure a value column shows, for the primary section's plain data cells; empty for
// every other cell.
QString FrameDemoMeasureOf(const TSColumn* AColumn) {
  if (!AColumn || AColumn->GetKind() != TSColumnKind::ckQuantity) return {};
  const auto* column = static_cast<const TSDisplayColumn*>(AColumn);
  const TSSection* section = column->GetSection();
  if (!column->Display || column->Display->Kind != TSDisplayKind::dkDataCell || !section ||
      section->Kind != TSSectionKind::sckPrimary)
    return {};
  const TSValue* value = column->Display->GetValue();
  if (!value) return {};
  return value->GetEntity() ? value->GetEntity()->GetCode() : value->GetCode();
}

// A figure as the sheet writes it: amounts and prices with two decimals, quantities and
// counts whole (a measure without a unit included); zero shows nothing.
bool FrameDemoTextMatches(const QString& AText, const QString& AMeasure, double ANumber) {
  return ItalianNumberMatches(AText, ANumber, AMeasure == u"IMPORTO"_s || AMeasure == u"PREZZO_MEDIO"_s ? 2 : 0);
}

// What the grid showed of one item: per measure the text and the column that showed it.
struct TSFrameDemoItem {
  std::map<QString, std::pair<QString, TSDisplayColumn*>> Values;
};
using TSFrameDemoItems = std::map<QString, TSFrameDemoItem>;  // item code ("" for the totals) -> values

// The row's item is told by the level's key at the row's index; its figures are read off
// the grid.
void AddFrameDemoRow(const TSGridShownRow& ARow, TSLevel* ALevel, TSFrameDemoItems& AItems) {
  QString code;
  if (ALevel->Id > 0) {
    ALevel->GotoRow(ARow.Position, true, false);
    code = TSResponseSheetReader::KeyOf(*ALevel).trimmed();
  }
  TSFrameDemoItem& item = AItems[code];
  for (const TSGridShownCell& cell : ARow.Cells) {
    const QString measure = FrameDemoMeasureOf(cell.Column);
    if (measure.isEmpty()) continue;
    EXPECT_FALSE(item.Values.count(measure)) << code.toStdString() << " shows " << measure.toStdString() << " twice";
    item.Values[measure] = {cell.Text, static_cast<TSDisplayColumn*>(cell.Column)};
  }
}

// The DBMS's own figures of one grouping: item code -> parent code and one number per measure.
struct TSFrameDemoGroup {
  QString Parent;
  std::map<QString, double> Values;
};
using TSFrameDemoGroups = std::map<QString, TSFrameDemoGroup>;

// ADepth 0: the whole year; 1 by region; 2 by province (parent the region); 3 by customer
// (parent the province).
TSFrameDemoGroups FrameDemoGroupBy(TSDatabaseEngine& AEngine, int ADepth) {
  static const char16_t* const parents[] = {u"''", u"''", u"P.\"COD_REGIONE\"", u"C.\"COD_PROVINCIA\""};
  static const char16_t* const codes[] = {u"''", u"P.\"COD_REGIONE\"", u"C.\"COD_PROVINCIA\"", u"V.\"COD_CLIENTE\""};
  const QString parent = QString::fromUtf16(parents[ADepth]), code = QString::fromUtf16(codes[ADepth]);
  QString select = u"select %1, %2, sum(V.\"IMPORTO\"), sum(V.\"QUANTITA\"), avg(V.\"PREZZO_UNITARIO\"), "
                   u"count(distinct V.\"NUM_DOCUMENTO\") from \"VENDITE\" V "
                   u"join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
                   u"join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
                   u"where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01'"_s.arg(parent, code);
  // A constant parent is left out of the grouping (PostgreSQL refuses one).
  if (ADepth == 1) select += u" group by %1"_s.arg(code);
  if (ADepth > 1) select += u" group by %1, %2"_s.arg(parent, code);
  TSFrameDemoGroups rows;
  if (!AEngine.ExecSelect(select, false)) {
    ADD_FAILURE() << AEngine.ErrorMessage.toStdString();
    return rows;
  }
  for (; !AEngine.Eof; AEngine.NextRecord()) {
    bool isNull = false;
    TSFrameDemoGroup row;
    row.Parent = AEngine.GetString(0, isNull).trimmed();
    const QString key = AEngine.GetString(1, isNull).trimmed();
    for (int i = 0; i < int(FrameDemoMeasures.size()); ++i)
      row.Values[FrameDemoMeasures[i]] = AEngine.GetDouble(2 + i, isNull, false);
    rows[ADepth == 0 ? QString() : key] = row;
  }
  return rows;
}

class ResponseSheetFrameDemo : public ::testing::TestWithParam<int> {
 protected:
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  TSDemoOpener Opener() {
    if (Target().Name == u"SQLite"_s) return {};
    return [this](TSDemoSession& ASession, const QString& AUser) -> TSDatamart* {
      TSDemoTarget& demo = WrittenDemoTarget(Target());
      if (!demo.Claim(Turn)) return nullptr;
      return ASession.OpenDatamart(demo.Folder.path(), {}, AUser);
    };
  }
  std::optional<TSDatabaseTurn> Turn;
};

// Shows the sheet with totals, headers and level labels on a 1600 x 1000 frame.
void ShowFrameDemo(TSResponseSheetFrameFixture& F) {
  TSSheetFormat& format = F.Sheet().AcquireSheetFormat(true);
  for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders,
                                     TSSheetFormatOption::sfoShowLevelLabels, TSSheetFormatOption::sfoShowLevelHeaders})
    format.Options.Include(option);
  format.MaxTopLevelsCount = 8;
  F.ShowFrame();
}

// The same in pivot mode.
void ShowPivotFrameDemo(TSResponseSheetFrameFixture& F) {
  ShowFrameDemo(F);
  F.Frame->ToggleSheetMode(TSSheetMode::smPivot);
  F.Frame->UpdateSheet(true);
}

// The bottom level's rows, page by page through the frame's vertical bar from the top to
// the last page, then back to the top. Every row of the level is seen.
TSFrameDemoItems WalkFrameDemoRows(TSResponseSheetFrame& AFrame, const TSGridReader& AReader, int* APages = nullptr) {
  TSLevel* level = AFrame.BottomGridLevel()->Level;
  QScrollBar* bar = AFrame.sbVertical;
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  TSFrameDemoItems items;
  std::set<int> positions;
  int pages = 0;
  for (;;) {
    ++pages;
    for (const TSGridShownRow& row : AReader.LevelRows(level)) {
      positions.insert(row.Position);
      AddFrameDemoRow(row, level, items);
    }
    if (!AFrame.HasVerticalScrollBar() || bar->value() >= bar->maximum() || pages > level->RowCount()) break;
    const int before = bar->value();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(bar->value(), before);
    EXPECT_EQ(AFrame.BottomGridLevel()->TopRowIndex, bar->value());
  }
  EXPECT_EQ(int(positions.size()), level->RowCount());
  if (!positions.empty()) EXPECT_EQ(*positions.rbegin(), level->RowCount() - 1);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  if (APages) *APages = pages;
  return items;
}

// The sheet's own texts and numbers of the primary data cells, by the item's code.
using TSFrameDemoSheetTexts = std::map<std::pair<QString, QString>, TSSheetCell>;  // (item code, measure) -> cell

TSFrameDemoSheetTexts FrameDemoSheetTexts(TSResponseSheet& ASheet) {
  TSFrameDemoSheetTexts texts;
  for (const auto& [key, entry] : TSResponseSheetReader(ASheet).Read()) {
    const auto& [cellKey, cell] = entry;
    if (cellKey.Band != TSBandKind::bkData || cellKey.DisplayKind != TSDisplayKind::dkDataCell ||
        cellKey.SectionKind != TSSectionKind::sckPrimary)
      continue;
    texts[{cellKey.Row.isEmpty() ? QString() : cellKey.Row.last().trimmed(), cellKey.Value}] = cell;
  }
  return texts;
}

// Compares the items shown with the DBMS's rows of AParent (all rows when null) and the
// sheet's texts: the same items, each figure the DBMS's number in the column's format.
void ExpectFrameDemoEqual(const TSFrameDemoItems& AShown, const TSFrameDemoGroups& ARows, const QString* AParent,
                      const TSFrameDemoSheetTexts& ASheetTexts, const char* AWhat) {
  SCOPED_TRACE(AWhat);
  std::set<QString> expected, shown;
  for (const auto& [code, row] : ARows)
    if (!AParent || row.Parent == *AParent) expected.insert(code);
  for (const auto& [code, item] : AShown) shown.insert(code);
  EXPECT_EQ(shown, expected);
  for (const auto& [code, item] : AShown) {
    const auto found = ARows.find(code);
    if (found == ARows.end()) continue;
    EXPECT_EQ(int(item.Values.size()), int(FrameDemoMeasures.size())) << code.toStdString();
    for (const auto& [measure, shownValue] : item.Values) {
      const auto& [text, column] = shownValue;
      const double number = found->second.Values.at(measure);
      EXPECT_TRUE(FrameDemoTextMatches(text, measure, number))
          << text.toStdString() << " " << code.toStdString() << " " << measure.toStdString() << " " << number;
      // The sheet's own text, and its number.
      const auto sheetCell = ASheetTexts.find({code, measure});
      if (sheetCell == ASheetTexts.end()) {
        ADD_FAILURE() << "the sheet has no " << measure.toStdString() << " of " << code.toStdString();
        continue;
      }
      EXPECT_EQ(text, sheetCell->second.Text) << code.toStdString() << " " << measure.toStdString();
      EXPECT_NEAR(sheetCell->second.Number, number, 1e-9 * std::max(1.0, std::abs(number)))
          << code.toStdString() << " " << measure.toStdString();
    }
  }
}

// Drills into the row APosition of the grid level AIndex, as a click on its content does.
void FrameDemoDrillInto(TSResponseSheetFrame& AFrame, int AIndex, int APosition) {
  TSGridLevel* gridLevel = AFrame.GridLevel(AIndex);
  gridLevel->FocusedRowIndex = APosition;
  AFrame.DrillDown(gridLevel, true, false, true);
  AFrame.UpdateView();
}

// Back up to the grid level AIndex: its rows at the bottom again.
void FrameDemoBackUpTo(TSResponseSheetFrame& AFrame, int AIndex) {
  AFrame.DrillDown(AFrame.GridLevel(AIndex), false, false, true);
  AFrame.UpdateView();
}

TEST_P(ResponseSheetFrameDemo, EveryRowShownEqualsTheSheetAndTheGroupBy) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 1600, 1000, FrameDemoMeasures,
                                QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  ShowFrameDemo(f);
  TSResponseSheetFrame& frame = *f.Frame;
  TSResponseSheet& sheet = f.Sheet();
  ASSERT_EQ(sheet.Levels.size(), 4u);
  TSDatabaseEngine& engine = *sheet.GetDatamart()->Database->DatabaseEngine();
  const TSFrameDemoGroups total = FrameDemoGroupBy(engine, 0), regions = FrameDemoGroupBy(engine, 1), provinces = FrameDemoGroupBy(engine, 2),
                    customers = FrameDemoGroupBy(engine, 3);
  ASSERT_EQ(regions.size(), 20u);
  ASSERT_GT(customers.size(), provinces.size());
  const TSFrameDemoSheetTexts sheetTexts = FrameDemoSheetTexts(sheet);
  const TSGridReader reader(*frame.grGrid, sheet);

  // The totals row: the one row of the first level's sets that shows figures.
  TSFrameDemoItems totals;
  for (const TSGridShownRowSet& set : reader.Read())
    if (set.Level == &f.Level(0))
      for (const TSGridShownRow& row : set.Rows)
        for (const TSGridShownCell& cell : row.Cells)
          if (!FrameDemoMeasureOf(cell.Column).isEmpty()) {
            AddFrameDemoRow(row, &f.Level(0), totals);
            break;
          }
  ExpectFrameDemoEqual(totals, total, nullptr, sheetTexts, "totals");

  // The regions at the bottom, every one of them.
  ASSERT_EQ(frame.BottomGridLevel()->Level, &f.Level(1));
  ExpectFrameDemoEqual(WalkFrameDemoRows(frame, reader), regions, nullptr, sheetTexts, "regions");

  // Into each region: its row above, its provinces below; into each province: its customers.
  std::set<QString> customersSeen;
  int mostPages = 0;
  for (int r = 0; r < f.Level(1).RowCount(); ++r) {
    FrameDemoDrillInto(frame, 1, r);
    ASSERT_EQ(frame.BottomGridLevel()->Level, &f.Level(2));
    TSFrameDemoItems region;
    for (const TSGridShownRow& row : reader.LevelRows(&f.Level(1))) AddFrameDemoRow(row, &f.Level(1), region);
    ASSERT_EQ(region.size(), 1u);
    const QString regionCode = region.begin()->first;
    ASSERT_TRUE(regions.count(regionCode)) << regionCode.toStdString();
    ExpectFrameDemoEqual(region, {{regionCode, regions.at(regionCode)}}, nullptr, sheetTexts, "the region drilled");
    ExpectFrameDemoEqual(WalkFrameDemoRows(frame, reader), provinces, &regionCode, sheetTexts, "a region's provinces");
    for (int p = 0; p < f.Level(2).RowCount(); ++p) {
      FrameDemoDrillInto(frame, 2, p);
      ASSERT_EQ(frame.BottomGridLevel()->Level, &f.Level(3));
      TSFrameDemoItems province;
      for (const TSGridShownRow& row : reader.LevelRows(&f.Level(2))) AddFrameDemoRow(row, &f.Level(2), province);
      ASSERT_EQ(province.size(), 1u);
      const QString provinceCode = province.begin()->first;
      ASSERT_TRUE(provinces.count(provinceCode)) << provinceCode.toStdString();
      EXPECT_EQ(provinces.at(provinceCode).Parent, regionCode);
      int pages = 0;
      const TSFrameDemoItems shown = WalkFrameDemoRows(frame, reader, &pages);
      mostPages = std::max(mostPages, pages);
      ExpectFrameDemoEqual(shown, customers, &provinceCode, sheetTexts, "a province's customers");
      for (const auto& [code, item] : shown) EXPECT_TRUE(customersSeen.insert(code).second) << code.toStdString();
      FrameDemoBackUpTo(frame, 2);
      ASSERT_EQ(frame.BottomGridLevel()->Level, &f.Level(2));
    }
    FrameDemoBackUpTo(frame, 1);
    ASSERT_EQ(frame.BottomGridLevel()->Level, &f.Level(1));
  }
  EXPECT_EQ(customersSeen.size(), customers.size());
  Q_UNUSED(mostPages);
}

// As the salesman: the regions, a region's provinces and a province's customers show no
// cost, margin or agent in any cell, header, level label or hint; neither the names of
// those measures and of the agents, nor the regions' costs as the amounts are written.
TEST_P(ResponseSheetFrameDemo, ASalesmanSeesNoCostMarginOrAgent) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 1600, 1000, FrameDemoMeasures,
                                u"Commerciale"_s, false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  ShowFrameDemo(f);
  TSResponseSheetFrame& frame = *f.Frame;
  TSResponseSheet& sheet = f.Sheet();
  TSDatabaseEngine& engine = *sheet.GetDatamart()->Database->DatabaseEngine();
  QStringList forbidden = {u"COSTO"_s, u"Costo"_s, u"Margine"_s, u"MARGINE"_s, u"Agente"_s, u"AGENTE"_s};
  ASSERT_TRUE(engine.ExecSelect(u"select \"DES_AGENTE\" from \"AGENTI\""_s, false)) << engine.ErrorMessage.toStdString();
  for (bool isNull = false; !engine.Eof; engine.NextRecord()) forbidden << engine.GetString(0, isNull).trimmed();
  ASSERT_GT(forbidden.size(), 7);
  // The regions' costs, written as the amounts are.
  const TSGridReader reader(*frame.grGrid, sheet);
  TSDisplayColumn* amounts = nullptr;
  for (const TSGridShownRow& row : reader.LevelRows(&f.Level(1)))
    for (const TSGridShownCell& cell : row.Cells)
      if (FrameDemoMeasureOf(cell.Column) == u"IMPORTO"_s) amounts = static_cast<TSDisplayColumn*>(cell.Column);
  ASSERT_NE(amounts, nullptr);
  ASSERT_TRUE(engine.ExecSelect(u"select sum(V.\"COSTO\") from \"VENDITE\" V join \"CLIENTI\" C on "
                                u"C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" join \"PROVINCE\" P on "
                                u"P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" where V.\"GIORNO\" >= '2011-01-01' "
                                u"and V.\"GIORNO\" < '2012-01-01' group by P.\"COD_REGIONE\""_s,
                                false))
      << engine.ErrorMessage.toStdString();
  for (bool isNull = false; !engine.Eof; engine.NextRecord())
    forbidden << amounts->Display->FormatDouble(engine.GetDouble(0, isNull, false));

  const auto expectNone = [&](const char* AWhere) {
    const QStringList texts = reader.AllTexts();
    EXPECT_GT(texts.size(), 20) << AWhere;
    for (const QString& text : texts)
      for (const QString& word : forbidden)
        EXPECT_FALSE(text.contains(word)) << AWhere << ": \"" << text.toStdString() << "\" shows "
                                          << word.toStdString();
  };
  expectNone("regions");
  FrameDemoDrillInto(frame, 1, 0);
  expectNone("a region's provinces");
  FrameDemoDrillInto(frame, 2, 0);
  ASSERT_EQ(frame.BottomGridLevel()->Level, &f.Level(3));
  expectNone("a province's customers");
  // The row hint of a dragged thumb names only the row.
  EXPECT_EQ(TSSheetFrame::ScrollHintWindow()->text().contains(u"Agente"_s), false);
}

// Whether a cell's text shows whole in the cell as the grid paints it: each line (wrapped at
// spaces when the cell wraps) within the content's width, and every line within its height.
QString FrameDemoCutText(const TSGridShownCell& ACell) {
  auto* cell = dynamic_cast<TSTextGridCell*>(ACell.Cell);
  const TSGridCellPainter* painter = cell ? cell->Painter() : nullptr;
  // A cell of no width is a column collapsed on purpose: it shows nothing at all.
  if (!painter || ACell.Text.isEmpty() || cell->Width() <= 0) return {};
  const TSGridFont& font = *painter->GridFont;
  const QFontMetrics fm(font.Font);
  const TRect& content = cell->ContentRect();
  int width = content.Width();
  if (font.UseDrawTextParams) width -= font.DrawTextParams.LeftMargin + font.DrawTextParams.RightMargin;
  auto* alpha = dynamic_cast<TSAlphaNumericTextGridCell*>(cell);
  const bool wraps = alpha && (alpha->TextFlags() & tfWordBreak);
  QStringList lines;
  if (!wraps) {
    lines << ACell.Text;
  } else {
    QString line;
    for (const QString& word : ACell.Text.split(u' ', Qt::SkipEmptyParts)) {
      const QString longer = line.isEmpty() ? word : line + u' ' + word;
      if (!line.isEmpty() && fm.horizontalAdvance(longer) > width) {
        lines << line;
        line = word;
      } else {
        line = longer;
      }
    }
    lines << line;
  }
  for (const QString& line : lines)
    if (fm.horizontalAdvance(line) > width)
      return u"\"%1\": %2 px in %3 px"_s.arg(line).arg(fm.horizontalAdvance(line)).arg(width);
  if (int(lines.size()) * font.FontHeight() > content.Height())
    return u"\"%1\": %2 lines in %3 px"_s.arg(ACell.Text).arg(lines.size()).arg(content.Height());
  return {};
}

// The first widths of a new query's columns fit their captions (a long measure's caption
// wrapped on two lines included) and every region's name, in the grid's own fonts.
TEST_P(ResponseSheetFrameDemo, FirstColumnWidthsFitCaptionsAndRegions) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 1280, 1000, FrameDemoMeasures,
                                QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  // A new query's sheet: the program's own format, slice headers and wrapped headers included.
  f.Sheet().AcquireSheetFormat(true).SetProgramDefaults();
  f.ShowFrame();
  TSResponseSheetFrame& frame = *f.Frame;
  TSResponseSheet& sheet = f.Sheet();
  const TSGridReader reader(*frame.grGrid, sheet);
  TSLevel& regions = f.Level(1);
  std::set<QString> captions, regionNames;
  for (const TSGridShownRowSet& set : reader.Read())
    for (const TSGridShownRow& row : set.Rows)
      for (const TSGridShownCell& cell : row.Cells) {
        if (!set.CanFocus && cell.Object) captions.insert(cell.Text);
        if (set.Level == &regions && cell.Column && cell.Column->GetKind() == TSColumnKind::ckDescription)
          regionNames.insert(cell.Text);
        const QString cut = FrameDemoCutText(cell);
        EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
      }
  // The long captions and names that were cut are among those read.
  EXPECT_TRUE(captions.count(u"Documenti emessi"_s)) << QStringList(captions.begin(), captions.end()).join(u" | "_s).toStdString();
  EXPECT_TRUE(regionNames.count(u"Emilia-Romagna"_s)) << QStringList(regionNames.begin(), regionNames.end()).join(u" | "_s).toStdString();
}

// MESE a fourth level of the request, the first, on the columns: one header cell per month on the
// screen, and each region's cell of a month the DBMS's sum of that region and month.
TEST_P(ResponseSheetFrameDemo, PivotedMonthsShowEachRegionsMonthlySums) {
  ULMARO_REQUIRE_TARGET(Target());
  // The first level of the request goes on the columns. The pivots built are those that fit
  // the frame's screen: the frame is no wider than that screen.
  const int width = std::min(1600, QGuiApplication::primaryScreen()->geometry().width());
  TSResponseSheetFrameFixture f({u"MESE"_s, u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, width, 1000,
                                {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  ShowPivotFrameDemo(f);
  TSResponseSheetFrame& frame = *f.Frame;
  TSResponseSheet& sheet = f.Sheet();
  ASSERT_TRUE(sheet.PivotMode);
  ASSERT_NE(sheet.PivotLevel, nullptr);
  TSLevel& months = *sheet.PivotLevel;
  // The regions at the bottom, below the totals; the months' level stands on the columns.
  TSLevel& regions = *frame.BottomGridLevel()->Level;
  ASSERT_NE(&regions, &months);

  // The month of each pivot index, from the pivot level's key.
  TSBand& band = *sheet.DataBand;
  ASSERT_EQ(band.PivotCount, 12);
  std::map<int, int> monthOf;
  for (int p = 0; p < band.PivotCount; ++p) {
    months.GotoPivot(TSBandKind::bkData, p, true);
    auto* key = static_cast<TSDisplay*>(months.DataBlock()->KeyDisplay);
    key->Fetch(false, false, false);
    const QVariant value = key->AsVariant({});
    const QDate date = value.typeId() == QMetaType::QDate       ? value.toDate()
                       : value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                                                                : ToQDate(value.toDouble());
    monthOf[p] = date.month();
  }
  std::set<int> allMonths;
  for (const auto& [p, month] : monthOf) allMonths.insert(month);
  EXPECT_EQ(allMonths.size(), 12u);

  // The DBMS's sums by region and month.
  TSDatabaseEngine& engine = *sheet.GetDatamart()->Database->DatabaseEngine();
  const bool embedded = Target().Name == u"SQLite"_s;
  const QString month = embedded ? u"cast(substr(V.\"GIORNO\", 6, 2) as integer)"_s
                                 : u"cast(extract(month from V.\"GIORNO\") as integer)"_s;
  ASSERT_TRUE(engine.ExecSelect(
      u"select P.\"COD_REGIONE\", %1, sum(V.\"IMPORTO\") from \"VENDITE\" V join \"CLIENTI\" C on "
      u"C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
      u"where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01' group by P.\"COD_REGIONE\", %1"_s.arg(month),
      false))
      << engine.ErrorMessage.toStdString();
  std::map<std::pair<QString, int>, double> sums;
  for (bool isNull = false; !engine.Eof; engine.NextRecord())
    sums[{engine.GetString(0, isNull).trimmed(), int(engine.GetDouble(1, isNull, false))}] =
        engine.GetDouble(2, isNull, false);
  ASSERT_GT(sums.size(), 200u);

  // Page by page across through the frame's horizontal bar: each page shows one header
  // cell per month it holds, whole within the grid; every month's header and every
  // region's cell of a month are seen, each cell the DBMS's sum in the column's format.
  const TSGridReader reader(*frame.grGrid, sheet);
  std::set<int> headed;
  std::map<std::pair<QString, int>, QString> shown;
  QScrollBar* bar = frame.sbHorizontal;
  int pages = 0;
  for (;;) {
    ++pages;
    const int right = frame.grGrid->VisibleRect().Right;
    std::map<int, int> headers;  // month -> header cells on this page
    for (const TSGridShownRowSet& set : reader.Read())
      for (const TSGridShownRow& row : set.Rows)
        for (const TSGridShownCell& cell : row.Cells)
          if (cell.Column && cell.Column->GetLevel() == &months && cell.Column->GetKind() != TSColumnKind::ckQuantity &&
              cell.Cell->PaintRect().Right <= right && cell.Cell->PaintRect().Right > cell.Cell->PaintRect().Left)
            ++headers[monthOf.at(cell.PivotIndex)];
    for (const auto& [m, cells] : headers) {
      EXPECT_EQ(cells, 1) << "month " << m;
      headed.insert(m);
    }
    for (const TSGridShownRow& row : reader.LevelRows(&regions)) {
      regions.GotoRow(row.Position, true, false);
      const QString region = TSResponseSheetReader::KeyOf(regions).trimmed();
      for (const TSGridShownCell& cell : row.Cells) {
        if (FrameDemoMeasureOf(cell.Column) != u"IMPORTO"_s || cell.Column->GetBand() != &band) continue;
        const std::pair<QString, int> key{region, monthOf.at(cell.PivotIndex)};
        const auto [at, added] = shown.emplace(key, cell.Text);
        if (!added) EXPECT_EQ(at->second, cell.Text) << region.toStdString() << " " << key.second;
        const auto found = sums.find(key);
        if (found == sums.end()) {
          EXPECT_TRUE(cell.Text.isEmpty()) << region.toStdString() << " " << key.second;
          continue;
        }
        EXPECT_TRUE(ItalianNumberMatches(cell.Text, found->second, 2))
            << cell.Text.toStdString() << " " << region.toStdString() << " month " << key.second;
      }
    }
    if (!frame.HasHorizontalScrollBar() || bar->value() >= bar->maximum() || pages > 24) break;
    const int before = bar->value();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_GT(bar->value(), before);
  }
  EXPECT_EQ(headed.size(), 12u);
  for (const auto& [key, sum] : sums) EXPECT_TRUE(shown.count(key)) << key.first.toStdString() << " " << key.second;
}

// The regions on the columns, a section per month: wherever the dragged thumb stands, every
// month's column and amount of a region lies under that region's header, and some region's
// amounts are on the screen.
// (The column bands made inside a pivot's band once stayed put while its header scrolled.)
TEST(ResponseSheetFramePivotScroll, EveryColumnOfARegionLiesUnderItsHeaderAtEveryBarPosition) {
  TSResponseSheetFrameFixture f({u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 1000, 700);
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  ShowPivotFrameDemo(f);
  TSResponseSheetFrame& frame = *f.Frame;
  TSResponseSheet& sheet = f.Sheet();
  ASSERT_TRUE(sheet.PivotMode);
  ASSERT_TRUE(frame.HasHorizontalScrollBar());
  const TSGridReader reader(*frame.grGrid, sheet);
  QScrollBar* bar = frame.sbHorizontal;
  const int right = frame.grGrid->VisibleRect().Right;
  for (const int position : {0, bar->maximum() / 4, bar->maximum() / 2, 3 * bar->maximum() / 4, bar->maximum()}) {
    // As a dragged thumb moves it.
    bar->setSliderPosition(position);
    bar->triggerAction(QAbstractSlider::SliderMove);
    SCOPED_TRACE(position);
    ASSERT_EQ(-sheet.LeftOffset, position);
    std::map<int, std::pair<int, int>> headers;  // pivot index -> left, right of its region header
    std::vector<TSGridShownCell> columns;
    for (const TSGridShownRowSet& set : reader.Read())
      for (const TSGridShownRow& row : set.Rows)
        for (const TSGridShownCell& cell : row.Cells) {
          if (!cell.Column || cell.Column->GetBand() != sheet.DataBand) continue;
          if (cell.Column->GetLevel() == sheet.PivotLevel && cell.Column->GetKind() != TSColumnKind::ckQuantity)
            headers[cell.PivotIndex] = {cell.Cell->PaintRect().Left, cell.Cell->PaintRect().Right};
          else
            columns.push_back(cell);
        }
    ASSERT_FALSE(headers.empty());
    int amountsOnScreen = 0;
    for (const TSGridShownCell& cell : columns) {
      const auto header = headers.find(cell.PivotIndex);
      ASSERT_NE(header, headers.end()) << "pivot " << cell.PivotIndex;
      const int left = cell.Cell->PaintRect().Left, cellRight = cell.Cell->PaintRect().Right;
      EXPECT_GE(left, header->second.first) << cell.Text.toStdString() << " pivot " << cell.PivotIndex;
      EXPECT_LE(cellRight, header->second.second) << cell.Text.toStdString() << " pivot " << cell.PivotIndex;
      if (FrameDemoMeasureOf(cell.Column) == u"IMPORTO"_s && !cell.Text.isEmpty() && cellRight > 0 && left < right)
        ++amountsOnScreen;
    }
    EXPECT_GT(amountsOnScreen, 0);
  }
}

// Every month's amount column of a pivot sheet is about as wide as the others, whether the
// months are the pivots (MESE on the columns) or a section each under the regions on the
// columns: the widths of the amount cells on screen, at every page of the horizontal bar.
TEST(ResponseSheetFramePivotWidths, EveryMonthsAmountColumnIsAsWideAsTheOthers) {
  const struct {
    QStringList Levels;
    const char* Interval;
  } cases[] = {{{u"MESE"_s, u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, "ANNO"},
               {{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, "MESE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Levels.join(u' ').toStdString());
    TSResponseSheetFrameFixture f(c.Levels, 1000, 700, {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser), false, {},
                                  c.Interval);
    ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
    ShowPivotFrameDemo(f);
    TSResponseSheetFrame& frame = *f.Frame;
    TSResponseSheet& sheet = f.Sheet();
    ASSERT_TRUE(sheet.PivotMode);
    const TSGridReader reader(*frame.grGrid, sheet);
    QScrollBar* bar = frame.sbHorizontal;
    std::map<std::pair<int, const TSColumn*>, int> widths;  // pivot and column -> width on screen
    for (int page = 0; page < 40; ++page) {
      for (const TSGridShownRowSet& set : reader.Read())
        for (const TSGridShownRow& row : set.Rows)
          for (const TSGridShownCell& cell : row.Cells)
            if (FrameDemoMeasureOf(cell.Column) == u"IMPORTO"_s && cell.Column->GetBand() == sheet.DataBand)
              widths[{cell.PivotIndex, cell.Column}] = cell.Cell->PaintRect().Right - cell.Cell->PaintRect().Left;
      if (!frame.HasHorizontalScrollBar() || bar->value() >= bar->maximum()) break;
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    ASSERT_GE(widths.size(), 12u);
    const auto [narrowest, widest] = std::minmax_element(
        widths.begin(), widths.end(), [](const auto& A, const auto& B) { return A.second < B.second; });
    EXPECT_GT(narrowest->second, 0);
    EXPECT_LE(widest->second, narrowest->second + 16)
        << "pivot " << widest->first.first << " is " << widest->second << " px wide against "
        << narrowest->second << " px";
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ResponseSheetFrameDemo, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
