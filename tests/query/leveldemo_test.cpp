// Levels over the demo's shot stacks, on the embedded database and on the PostgreSQL twin,
// against the same groups computed by SQL: the side layer's flat rows against a listing
// in byte order, sorting by values against ORDER BY, the count, share and threshold cuts
// against ROW_NUMBER() and running SUM() OVER, and the top filter against an ORDER BY that
// puts its members first.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <memory>

#include "../demo/demotarget.h"
#include "data/datacell.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "data/displayfactory.h"
#include "data/shotplan.h"
#include "enginetargets.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "demonames.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/datetime.h"
#include "foundation/dialect.h"
#include "query/scenery.h"
#include "query/sheet.h"
#include "repository/fact.h"
#include "repository/measure.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/sqlengine.h"
#include "repository/theme.h"
#include "support/databaseturn.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A data engine planned from a request-shaped input over one year of one scenery.
class TSLevelDemoEngine : public TSDataEngine {
 public:
  // What the test asks the shot for; PlanShot reads it in CreateSeeds, so it has to be filled
  // before Open.
  TSShotPlanInput Input;
  // First and last day of the sales read, both included. They must match the dates in SalesFrom,
  // or the levels and the SQL would sum different days.
  TDateTime Begin = 0, End = 0;
  // Filled by PlanShot with the reason when the plan fails, and passed on as the parameter of the
  // event.
  QString PlanError;

  // Hands the whole planning to PlanShot. On failure the relational flag set there picks which of
  // the two events carries PlanError, and the false result stops the seeds from being accepted.
  bool CreateSeeds() override {
    qint8 first = 0;
    bool relational = false;
    if (PlanShot(*this, Input, first, PlanError, relational)) return true;
    NotifyEvent(relational ? 9522 : 9521, {PlanError});
    return false;
  }
  bool HasTotals() const override { return true; }
  // The union is ignored: one condition serves the whole request. BETWEEN keeps both end days, so
  // 2011-01-01 and 2011-12-31 are both counted.
  QString GetTimeConditionText(const TSUnion&, const QString& AExpression) const override {
    return AExpression + u" BETWEEN "_s + FormatDBMSDate(DBMSKind(), Begin) + u" AND "_s +
           FormatDBMSDate(DBMSKind(), End);
  }
};

// Levels of a test sheet over a loaded stack: one level per block with its key display and
// the first quantity of the block.
struct TSDemoLevels {
  // Builds one level, one layer and one option per data block, in block order, so that a block's
  // index is also the index into Levels, Quantities, Keys and QuantityColumns. The display factory
  // must be in place first, because the blocks create their displays through it. Several instances
  // may be built over one stack in turn; each overwrites the Level and KeyDisplay links the former
  // one left in the blocks.
  explicit TSDemoLevels(TSDataStack& AStack) : Stack(AStack) {
    InstallDisplays();
    // The quantity of the block above. It starts null because the first block has nothing over it.
    TSQuantityDisplay* parent = nullptr;
    for (int b = 0; b < int(AStack.DataBlocks.size()); ++b) {
      TSDataBlock* block = AStack.DataBlock(b);
      TSQuantityDisplay* quantity = nullptr;
      for (const auto& cell : block->DataCells) {
        const TSDataColumn* column = cell->DataColumn;
        // The key cell is passed over, and so are cells without a column, without a plot, or whose
        // column is not plain data: what is left carries a real measure.
        if (cell.get() == block->KeyDataCell || !column || column->DraftKind != TSDraftKind::drfkData || !column->Plot)
          continue;
        quantity = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(cell.get()));
        quantity->SetValue(column->Plot->Seed->Value);
        // Links the quantity to the same measure one level up, which gives the chain from category
        // to region to total.
        quantity->SetParentDisplay(parent);
        break;
      }
      parent = quantity;
      // Pushed even when null, so that the index stays in step with the blocks.
      Quantities.push_back(quantity);
      TSLevel* level = Sheet.AddLevel();
      level->LevelTrack->SetDataBlock(block);
      block->Level = level;
      level->LevelKind = block->LevelKind;
      // A level alone in its layer is its own left and right end; SideLayer widens this to a pair.
      level->LeftLevel = level->RightLevel = level;
      TSLayer* layer = Sheet.AddLayer();
      layer->Levels = {level};
      level->Layer = layer;
      // The level keeps a raw pointer to its option, so options are held by unique_ptr: the vector
      // may grow without moving them.
      Options.push_back(std::make_unique<TSLevelOption>());
      level->LevelOption = Options.back().get();
      // A block without a key or an entity, such as the total, gets no key display; a null takes
      // its place in Keys.
      if (block->KeyDataCell && block->LevelEntity) {
        auto* key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
        // Codes rather than descriptions, since the SQL side groups and orders by the code
        // columns.
        key->SetColumnKind(TSColumnKind::ckCode);
        key->SetValue(block->LevelEntity->GetValue());
        block->KeyDisplay = key;
        Keys.push_back(key);
        Options.back()->LevelEntity = block->LevelEntity;
      } else {
        Keys.push_back(nullptr);
      }
    }
    // One item band: a code slice and the quantity's slice, a sector per level in each.
    TSSection* section = Sheet.CreateSection(Sheet.CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0,
                                             TSIntervalKind::ikRequest, 0);
    TSSlice* codes = Sheet.CreateSlice(section, TSSliceKind::slkCode, nullptr);
    // The quantity slice is made for a single value: that of the first block which has a quantity.
    TSValue* value = nullptr;
    for (TSQuantityDisplay* quantity : Quantities)
      if (quantity && !value) value = quantity->GetValue();
    TSSlice* quantities = Sheet.CreateSlice(section, TSSliceKind::slkQuantity, value);
    // One column per block in the block's own sector. A missing quantity leaves a null column, so
    // QuantityColumns[1] is the region's column whatever the total has.
    for (int b = 0; b < int(AStack.DataBlocks.size()); ++b) {
      if (Keys[std::size_t(b)])
        Level(b)->ItemColumn = Sheet.CreateDisplayColumn(codes, codes->Sector(b), Keys[std::size_t(b)], false);
      TSQuantityDisplay* quantity = Quantities[std::size_t(b)];
      QuantityColumns.push_back(quantity ? Sheet.CreateDisplayColumn(quantities, quantities->Sector(b), quantity, false)
                                         : nullptr);
    }
    // Rows start below the total, at level 1. This needs at least two blocks, which is why the
    // tests check the block count before they build the levels.
    Sheet.RootRowLevel = Sheet.Levels[1].get();
  }
  // Takes the display factory away again. It is set through a free function and not per instance,
  // so an older instance still alive can't count on it after this.
  ~TSDemoLevels() { SetDataBlockDisplayFactory(nullptr); }

  // No range check: AId must be an existing block index.
  TSLevel* Level(int AId) const { return Sheet.Levels[std::size_t(AId)].get(); }
  // The key of the block's current record as text, in the form Select gives the same code, so both
  // sides compare as strings. The level must have been moved to a row first.
  QString KeyText(int ALevel) const {
    TSDataBlock* block = Stack.DataBlock(ALevel);
    // The virtual record is tested before its address is used for a key; "~" sets it apart from a
    // real code and from a null.
    if (block->CurrentRecordIndex == -3) return u"~"_s;
    const quint8* record = block->CurrentRecordAddress;
    if (block->IsNullKey(record)) return u"#NULL"_s;
    const quint8* a = block->GetKeyAddress(record);
    switch (block->KeyDataType()) {
      case TSDataType::dtChar:
      // The first byte is the length and the text follows it: the bytes 3, 'L', 'O', 'M' give
      // "LOM". The long and wide kinds below have no length byte and end at a zero.
      case TSDataType::dtVarChar: return QString::fromLatin1(reinterpret_cast<const char*>(a) + 1, a[0]);
      case TSDataType::dtLongVarChar: return QString::fromLatin1(reinterpret_cast<const char*>(a));
      case TSDataType::dtWideChar:
      case TSDataType::dtWideVarChar: return QString::fromUtf16(reinterpret_cast<const char16_t*>(a));
      default: return QString::number(block->KeyDataCell->GetDouble(record));
    }
  }
  // The rows of a level in its order, as key texts; the pack row as "*".
  QStringList Rows(int ALevel) {
    QStringList rows;
    TSLevel* level = Level(ALevel);
    for (int r = 0; r < level->RowCount(); ++r) {
      // Moving the level moves its block's current record, which KeyText then reads. The level is
      // left on its last row afterwards.
      level->GotoRow(r, false, false);
      rows << (level->IsPackRow() ? u"*"_s : KeyText(ALevel));
    }
    return rows;
  }
  // Puts levels 1 and 2 side by side in one layer, so that a row of the right level is a pair of
  // both keys. It suits only a sheet of three layers and must run before RefreshLevels.
  void SideLayer() {
    TSLevel* left = Level(1);
    TSLevel* right = Level(2);
    Sheet.Layers[1]->Levels = {left, right};
    // The last layer was level 2's own. Once it is gone, level 2's Layer must be pointed at the
    // shared layer, which the loop below does, and the child link above is cleared.
    Sheet.Layers.pop_back();
    Sheet.Layers[1]->ChildLayer = nullptr;
    for (TSLevel* level : {left, right}) {
      level->Layer = Sheet.Layers[1].get();
      level->LeftLevel = left;
      level->RightLevel = right;
    }
    left->IsSideLeftLevel = true;
    right->IsSideRightLevel = true;
  }

  // Not owned: the engine holds the stack and has to outlive this object.
  TSDataStack& Stack;
  std::vector<TSQuantityDisplay*> Quantities;
  std::vector<TSItemDisplay*> Keys;
  std::vector<std::unique_ptr<TSLevelOption>> Options;
  std::vector<TSDisplayColumn*> QuantityColumns;
  // Declared last so that it is destroyed first, while the options its levels point to still
  // exist.
  TSSheet Sheet;
};

// Runs each test once per engine. The stack comes from the data engine and the expected rows from
// SQL on the same open database, so neither side relies on fixed figures.
class LevelDemoTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    InstallKernelObjectModel();
    // Written once per program; on a server each test takes its turn on the demo's tables.
    TSDemoTarget* target = &WrittenDemoTarget(GetParam());
    // A fatal failure here keeps the test body from running, but TearDown still runs; that is fine
    // with no engine made.
    ASSERT_TRUE(target->Ready) << target->Error.toStdString();
    ASSERT_TRUE(target->Claim(Turn)) << target->Error.toStdString();
    Datamart = Demo.OpenDatamart(target->Folder.path());
    ASSERT_NE(Datamart, nullptr);
    ASSERT_TRUE(Datamart->Database->Open());
    // Decides the collation in Bytes.
    PostgreSQL = GetParam().Name == u"PostgreSQL"_s;
  }
  // The engine works on the datamart that the session opened, so it goes before the session
  // closes. The turn on the tables is held longer still, until the fixture itself is destroyed.
  void TearDown() override {
    Engine.reset();
    Demo.Close();
  }

  QString Q(const QString& AName) const { return QuoteDBMSName(Datamart->Database->DBMSKind, AName); }
  // Byte order of texts on either DBMS.
  QString Bytes(const QString& AExpression) const {
    // Without an explicit collation the server's locale could order the codes differently from the
    // levels, which compare bytes. "C" and BINARY both mean plain byte order.
    return AExpression + (PostgreSQL ? u" COLLATE \"C\""_s : u" COLLATE BINARY"_s);
  }

  // Loads the sales amount of 2011 by region and category; the engine's main stack.
  TSDataStack* RunRegionsByCategory() {
    Engine = std::make_unique<TSLevelDemoEngine>();
    Engine->Datamart = Datamart;
    Engine->Input.Sceneries[0] = &Primary;
    Engine->Begin = EncodeDate(2011, 1, 1);
    Engine->End = EncodeDate(2011, 12, 31);
    Engine->Input.Historical = true;
    TSLibrary& library = *Datamart->Library;
    auto* fact = static_cast<TSFact*>(library.Facts.FindByCode(QString::fromUtf16(demo::SalesFact)));
    // The order counts: the fact is opened before its time dimension is looked at.
    if (!fact || !fact->Open() || !fact->TimeDimension) return nullptr;
    Engine->Input.Facts.push_back(fact);
    Engine->Input.ScalePeriodValue = fact->TimeDimension->GetValue();
    // The order of the codes is the order of the blocks: 0 is the total, 1 the regions, 2 the
    // categories within a region.
    for (const QString& code : {u"REGIONE"_s, u"CATEGORIA"_s}) {
      // The cast gives null both for an unknown code and for a dimension that is not a level.
      auto* level = dynamic_cast<TSLevelEntity*>(library.Dimensions.FindByCode(code));
      if (!level) return nullptr;
      Engine->Input.ShotLevelEntities.push_back(level);
    }
    Engine->Input.QuantityEntities.push_back(static_cast<TSEntity*>(library.Measures.FindByCode(u"IMPORTO"_s)));
    if (!Engine->Open()) return nullptr;
    return Engine->DataStack;
  }

  // The sales of 2011 joined to their regions and categories.
  QString SalesFrom() const {
    const TSDBMSKind kind = Datamart->Database->DBMSKind;
    // All nine place markers are filled by one call, which leaves none for the dates; they are
    // appended instead.
    return u" FROM %1 V, %2 C, %3 P, %4 A, %5 S WHERE C.%6 = V.%6 AND P.%7 = C.%7 AND A.%8 = V.%8 AND S.%9 = A.%9"_s
               .arg(Q(u"VENDITE"_s), Q(u"CLIENTI"_s), Q(u"PROVINCE"_s), Q(u"ARTICOLI"_s), Q(u"SOTTOCATEGORIE"_s),
                    Q(u"COD_CLIENTE"_s), Q(u"COD_PROVINCIA"_s), Q(u"COD_ARTICOLO"_s), Q(u"COD_SOTTOCATEGORIA"_s)) +
           u" AND V."_s + Q(u"GIORNO"_s) + u" BETWEEN "_s + FormatDBMSDate(kind, EncodeDate(2011, 1, 1)) + u" AND "_s +
           FormatDBMSDate(kind, EncodeDate(2011, 12, 31));
  }
  // The rows of a select, their fields joined by "/".
  QStringList Select(const QString& ASelect) {
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    QStringList rows;
    EXPECT_TRUE(engine.ExecSelect(ASelect, false)) << engine.ErrorMessage.toStdString() << " " << ASelect.toStdString();
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord()) {
      QStringList fields;
      for (int f = 0; f < engine.FieldCount; ++f) {
        // The null flag belongs to the field just read, so it is looked at right after GetString.
        const QString text = engine.GetString(f, isNull);
        fields << (isNull ? u"#NULL"_s : text);
      }
      rows << fields.join(u'/');
    }
    // The engine is shared by all selects of a test, so each one is closed before the next.
    engine.CloseSelect();
    return rows;
  }

  TSDatamart* Datamart = nullptr;
  // Filled by Claim; declared before Demo, so it is released after the session is gone.
  std::optional<TSDatabaseTurn> Turn;
  TSDemoSession Demo;
  std::unique_ptr<TSLevelDemoEngine> Engine;
  // The engine's input keeps the address of this member, one more reason for TearDown to drop the
  // engine first.
  TSScenery Primary{nullptr, TSSceneryKind::scPrimary};
  bool PostgreSQL = false;
  TSScriptedMessageUI ui;
  TSScriptedShell shell;

};

TEST_P(LevelDemoTest, SideRowsAreTheFlatListingInByteOrder) {
  TSDataStack* stack = RunRegionsByCategory();
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->DataBlocks.size(), 3u);
  TSDemoLevels s(*stack);
  // The layers are joined before the first refresh, so the rows are built for the pair and not for
  // two nested levels.
  s.SideLayer();
  s.Sheet.RefreshLevels(false);
  const QString region = u"P."_s + Q(u"COD_REGIONE"_s), category = u"S."_s + Q(u"COD_CATEGORIA"_s);
  // Grouping by both codes lists only pairs that have sales, which are the rows the side layer
  // should show.
  const QStringList expected = Select(u"SELECT "_s + region + u", "_s + category + SalesFrom() + u" GROUP BY "_s +
                                      region + u", "_s + category + u" ORDER BY "_s + Bytes(region) + u", "_s +
                                      Bytes(category));
  ASSERT_FALSE(expected.isEmpty());
  TSLevel* right = s.Level(2);
  QStringList flat;
  for (int r = 0; r < right->RowCount(); ++r) {
    // Only the right level is moved, yet both keys are read: the move must bring the left level to
    // the matching region too.
    right->GotoRow(r, false, true);
    flat << s.KeyText(1) + u'/' + s.KeyText(2);
  }
  EXPECT_EQ(flat, expected);
  // Out of range the right level stands on its virtual record.
  right->GotoRow(right->RowCount(), false, true);
  EXPECT_EQ(s.Stack.DataBlock(2)->CurrentRecordIndex, -3);
}

TEST_P(LevelDemoTest, SortingByValuesIsTheOrderByOfTheSums) {
  TSDataStack* stack = RunRegionsByCategory();
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->DataBlocks.size(), 3u);
  const QString region = u"P."_s + Q(u"COD_REGIONE"_s), amount = u"SUM(V."_s + Q(u"IMPORTO"_s) + u')';
  for (const TSSortOrder order : {TSSortOrder::soAscending, TSSortOrder::soDescending}) {
    SCOPED_TRACE(EnumName(order).toStdString());
    // Fresh levels for each order, so that the sort option of the former pass does not stay on.
    TSDemoLevels s(*stack);
    s.Sheet.CreateSortOption(s.Level(1)->LevelOption, 0, s.QuantityColumns[1], order);
    s.Sheet.RefreshLevels(true);
    // The item key breaks ties, always ascending.
    const QString direction = order == TSSortOrder::soDescending ? u" DESC"_s : u""_s;
    // The direction applies to the sum alone. Two regions with equal sums stand in rising code
    // order in both passes.
    const QStringList expected = Select(u"SELECT "_s + region + SalesFrom() + u" GROUP BY "_s + region +
                                        u" ORDER BY "_s + amount + direction + u", "_s + Bytes(region));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(s.Rows(1), expected);
    // And by the key itself.
    TSDemoLevels k(*stack);
    // Here the key is the sorted column itself, so the direction does apply to it and no tie is
    // left to break.
    k.Sheet.CreateSortOption(k.Level(1)->LevelOption, 0, k.Level(1)->ItemColumn, order);
    k.Sheet.RefreshLevels(true);
    EXPECT_EQ(k.Rows(1), Select(u"SELECT "_s + region + SalesFrom() + u" GROUP BY "_s + region + u" ORDER BY "_s +
                                Bytes(region) + direction));
  }
}

TEST_P(LevelDemoTest, TopCutsAreTheWindowFunctionsOfTheSums) {
  TSDataStack* stack = RunRegionsByCategory();
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->DataBlocks.size(), 3u);
  const QString region = u"P."_s + Q(u"COD_REGIONE"_s), amount = u"SUM(V."_s + Q(u"IMPORTO"_s) + u')';
  // The code after the sum makes the order total, so ROW_NUMBER() and the running sum can't vary
  // among equal sums.
  const QString window = u"ORDER BY "_s + amount + u" DESC, "_s + Bytes(region);
  // Each region in sort order with its running share of the total.
  const QStringList running =
      Select(u"SELECT ROW_NUMBER() OVER ("_s + window + u"), "_s + amount + u", SUM("_s + amount + u") OVER ("_s +
             window + u" ROWS UNBOUNDED PRECEDING) / SUM("_s + amount + u") OVER ()"_s + SalesFrom() +
             u" GROUP BY "_s + region + u" ORDER BY 1"_s);
  // The threshold cut reads the third row.
  ASSERT_GE(running.size(), 3);
  const auto field = [&](int ARow, int AField) { return running[ARow].split(u'/')[AField].toDouble(); };
  // Builds fresh levels sorted by descending sum, applies one top mode and returns how many rows
  // fall in the top. The mode has to be set before RefreshLevels, which works out the cut.
  const auto cut = [&](TSTopModeKind AKind, double ALimit) {
    TSDemoLevels s(*stack);
    s.Sheet.CreateSortOption(s.Level(1)->LevelOption, 0, s.QuantityColumns[1], TSSortOrder::soDescending);
    if (AKind == TSTopModeKind::tmkPerc) {
      TSDataBlock* block = s.Stack.DataBlock(1);
      // The percentage display has to exist before it can be looked up. If it is not found, the -1
      // returned matches no expected count.
      block->CreateStatDisplays(s.Quantities[1]);
      auto* perc = static_cast<TSStatDisplay*>(FindDisplay(block, nullptr, s.Quantities[1]->GetValue(),
                                                           s.Quantities[1]->GetSectionKind(), 0,
                                                           s.Quantities[1]->GetIntervalKind(), 0, TSDisplayKind::dkPerc));
      if (!perc) return -1;
      perc->SumDisplay = s.Quantities[0];  // the share of the grand total
    }
    s.Level(1)->LevelOption->LevelModes.TopModeKind = AKind;
    s.Level(1)->LevelOption->LevelModes.TopModeLimit = ALimit;
    s.Level(1)->TopMode = true;
    s.Sheet.RefreshLevels(true);
    return s.Level(1)->TopModeRowCount();
  };
  EXPECT_EQ(cut(TSTopModeKind::tmkCount, 2), 2);
  // The share: the first row whose running share reaches it.
  for (const double limit : {30.0, 60.0, 90.0}) {
    // With running shares 0.25, 0.45 and 0.70, a limit of 60 is first reached in row 3, so the top
    // has 3 rows. If no row reached it, all rows would count. The limit is a percentage and the
    // share a fraction, hence the division; the 1e-12 absorbs rounding in the sum.
    int expected = int(running.size());
    for (int r = 0; r < running.size(); ++r)
      if (field(r, 2) >= limit / 100 - 1e-12) {
        expected = r + 1;
        break;
      }
    EXPECT_EQ(cut(TSTopModeKind::tmkPerc, limit), expected) << limit;
  }
  // The threshold: descending, the first row at or below it ends the top.
  // The sums come back as text: a hair above the third one keeps it out.
  const double third = field(2, 1);
  // For a third sum of 2000 the limit is 2000.000002: the third row lies below it and two rows
  // remain. The absolute value makes the step go upwards for a negative sum too.
  EXPECT_EQ(cut(TSTopModeKind::tmkThreshold, third + std::fabs(third) * 1e-9), 2);
  // A limit above the largest sum ends the top before its first row.
  EXPECT_EQ(cut(TSTopModeKind::tmkThreshold, field(0, 1) + 1), 0);
}

TEST_P(LevelDemoTest, TheTopFilterKeepsItsRegionsFirstInSortOrder) {
  TSDataStack* stack = RunRegionsByCategory();
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->DataBlocks.size(), 3u);
  const QString region = u"P."_s + Q(u"COD_REGIONE"_s), amount = u"SUM(V."_s + Q(u"IMPORTO"_s) + u')';
  const QStringList regions =
      Select(u"SELECT "_s + region + SalesFrom() + u" GROUP BY "_s + region + u" ORDER BY "_s + Bytes(region));
  // Index 3 must exist, and with five regions both passes leave rows outside the top to be merged.
  ASSERT_GE(regions.size(), 5);
  // Two regions with sales, one of them listed twice, and a code without any.
  const QString first = regions[1], second = regions[3];
  // The repeated code and the one without sales are left out here, as neither changes which
  // regions IN selects.
  const QString listed = FormatDBMSString(first) + u", "_s + FormatDBMSString(second);
  for (const bool exclude : {false, true}) {
    SCOPED_TRACE(exclude ? "excluding" : "including");
    TSDemoLevels s(*stack);
    s.Sheet.CreateSortOption(s.Level(1)->LevelOption, 0, s.QuantityColumns[1], TSSortOrder::soDescending);
    TSLevelModes& modes = s.Level(1)->LevelOption->LevelModes;
    modes.TopModeKind = TSTopModeKind::tmkFilter;
    auto filter = std::make_unique<TSFilter>(Datamart);
    filter->SetValue(stack->DataBlock(1)->LevelEntity->GetValue());
    filter->ExcludeItems = exclude;
    // Four records but two regions: a count of records instead of matching rows would show up as
    // 4.
    for (const QString& code : {first, second, first, u"ZZZ"_s}) {
      auto* record = new TSDataRecord(true);
      // The code is stored in the data type of the filter's own value, so it can be compared with
      // the keys.
      record->AddString(code, filter->GetValue()->GetDataType(), false);
      filter->ValueTable->DataTable->DataRecords().Add(record);
    }
    // The modes own the filter from here on; the local pointer is empty afterwards.
    modes.TopModeFilter = std::move(filter);
    s.Level(1)->TopMode = true;
    s.Sheet.RefreshLevels(true);
    // The rows the filter keeps come first, each part by the sums, ties by the key's bytes.
    const QString kept = region + (exclude ? u" NOT IN ("_s : u" IN ("_s) + listed + u')';
    const QStringList expected =
        Select(u"SELECT "_s + region + SalesFrom() + u" GROUP BY "_s + region + u" ORDER BY CASE WHEN "_s + kept +
               u" THEN 0 ELSE 1 END, "_s + amount + u" DESC, "_s + Bytes(region));
    ASSERT_EQ(expected.size(), regions.size());
    // With 8 regions, including keeps 2 and excluding keeps 6.
    const int top = exclude ? int(regions.size()) - 2 : 2;
    EXPECT_EQ(s.Level(1)->TopModeFilterHitsCount(), top);
    EXPECT_EQ(s.Level(1)->TopModeRowCount(), top);
    // The rest is one merged pack row.
    EXPECT_EQ(s.Rows(1), expected.mid(0, top) + QStringList{u"*"_s});
  }
}

// The system counts of the shot's blocks, read through the levels, and the counters that
// show them, against COUNT(DISTINCT) over the same sales.
TEST_P(LevelDemoTest, SystemCountsAreTheDistinctCountsOfTheSales) {
  TSDataStack* stack = RunRegionsByCategory();
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->DataBlocks.size(), 3u);
  TSDemoLevels s(*stack);
  std::vector<TSCounterDisplay*> counters;
  for (const auto& block : stack->DataBlocks) {
    // Every system display and counter is made and given its fetcher before RefreshLevels, so that
    // the refresh already knows of them when they are read later.
    for (TSSystemDisplayKind kind : EnumValues<TSSystemDisplayKind>())
      (new TSSystemDisplay(block.get(), kind))->AcquireFetcher();
    counters.push_back(new TSCounterDisplay(block.get()));
    counters.back()->AcquireFetcher();
  }
  s.Sheet.RefreshLevels(false);
  // Fetches afresh for the block's current record. A display without a value reads as "-", which
  // can't pass for a count.
  const auto read = [](TSDisplay* ADisplay) {
    ADisplay->Fetch(false, false, true);
    return ADisplay->CanRead() ? QString::number(ADisplay->AsDouble()) : u"-"_s;
  };
  // Finds the display made in the loop above, by block and kind.
  const auto system = [&](int ABlock, TSSystemDisplayKind AKind) {
    return read(FindSystemDisplay(stack->DataBlock(ABlock), AKind));
  };
  const QString region = u"P."_s + Q(u"COD_REGIONE"_s), category = u"S."_s + Q(u"COD_CATEGORIA"_s);
  // The total: its regions, and its pairs of region and category at the detail level.
  const QStringList regions = Select(u"SELECT COUNT(DISTINCT "_s + region + u')' + SalesFrom());
  // COUNT(DISTINCT) is used with one expression, so the pairs are made distinct in a subquery and
  // then counted.
  const QStringList pairs = Select(u"SELECT COUNT(*) FROM (SELECT DISTINCT "_s + region + u", "_s + category +
                                   SalesFrom() + u") X"_s);
  ASSERT_EQ(regions.size(), 1);
  ASSERT_EQ(pairs.size(), 1);
  EXPECT_EQ(system(0, TSSystemDisplayKind::sdkDownRecordCount), regions[0]);
  EXPECT_EQ(read(counters[0]), regions[0]);
  EXPECT_EQ(system(0, TSSystemDisplayKind::sdkLowerRecordCount), pairs[0]);
  EXPECT_EQ(system(1, TSSystemDisplayKind::sdkRowCount), regions[0]);
  // The peers of a category row are counted over the whole level, across regions, so the figure
  // equals the number of pairs.
  EXPECT_EQ(system(2, TSSystemDisplayKind::sdkPeerRecordCount), pairs[0]);
  // Each region, in byte order: its categories, counted alike by its system display and
  // its counter, and its row number.
  const QStringList expected = Select(u"SELECT "_s + region + u", COUNT(DISTINCT "_s + category + u")"_s +
                                      SalesFrom() + u" GROUP BY "_s + region + u" ORDER BY "_s + Bytes(region));
  ASSERT_FALSE(expected.isEmpty());
  QStringList down, counted, numbers;
  TSLevel* level = s.Level(1);
  for (int r = 0; r < level->RowCount(); ++r) {
    // The displays follow the current record, so the row is set before any of them is read.
    level->GotoRow(r, false, false);
    down << s.KeyText(1) + u'/' + system(1, TSSystemDisplayKind::sdkDownRecordCount);
    counted << s.KeyText(1) + u'/' + read(counters[1]);
    numbers << system(1, TSSystemDisplayKind::sdkRowNumber);
  }
  EXPECT_EQ(down, expected);
  EXPECT_EQ(counted, expected);
  // Also makes sure that the list is not empty before its last element is taken.
  ASSERT_EQ(numbers.size(), expected.size());
  // Row numbers start at 1: with 5 regions the last one reads "5".
  EXPECT_EQ(numbers.back(), QString::number(expected.size()));
}

// Keeps the two engines whose collations Bytes knows; another one would need its own there.
std::vector<TSEngineTarget> LevelDemoTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"SQLite"_s || t.Name == u"PostgreSQL"_s) targets.push_back(t);
  return targets;
}

// The engine's name becomes part of the test name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, LevelDemoTest, ::testing::ValuesIn(LevelDemoTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
