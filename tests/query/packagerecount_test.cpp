// The distinct counts a package shows above its detail: the demo's documents (a count of
// distinct documents) by region and category, plain and pivoted on the categories, executed
// live, packaged and opened where there is no database at all, equal at every level of every
// stack what COUNT(DISTINCT) gave on the database; a
// package written before the recounts were kept still opens, those counts blank; damaged
// recount rows leave them blank with one numbered message. On the embedded database and
// the PostgreSQL twin.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "../demo/demotarget.h"
#include "data/datablock.h"
#include "data/datacell.h"
#include "data/datastack.h"
#include "data/enginechoice.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/dataenginestream.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/package.h"
#include "query/packageservices.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "support/databaseturn.h"
#include "support/demohome.h"
#include "support/packagewriter.h"
#include "support/scripteddocumenthost.h"
#include "support/scriptedui.h"
#include "support/stacktext.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// (region, category) -> documents; "" where the level is not split.
using TSRecountDocuments = std::map<std::pair<QString, QString>, double>;
// The same read from a stack; no value for a count left undefined.
using TSShownDocuments = std::map<std::pair<QString, QString>, std::optional<double>>;

// COUNT(DISTINCT) of the documents of 2011: in total, by region, by category and by region
// and category.
TSRecountDocuments RecountDocumentsBySQL(TSDatabaseEngine& AEngine) {
  TSRecountDocuments counts;
  const std::pair<QString, QString> groupings[] = {{u"''"_s, u"''"_s},
                                                   {u"P.\"COD_REGIONE\""_s, u"''"_s},
                                                   {u"''"_s, u"S.\"COD_CATEGORIA\""_s},
                                                   {u"P.\"COD_REGIONE\""_s, u"S.\"COD_CATEGORIA\""_s}};
  for (const auto& [region, category] : groupings) {
    QStringList groupBy;
    for (const QString& key : {region, category})
      if (key != u"''"_s) groupBy << key;
    QString select = u"select "_s + region + u", "_s + category +
                     u", count(distinct V.\"NUM_DOCUMENTO\") from \"VENDITE\" V "
                     u"join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
                     u"join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
                     u"join \"ARTICOLI\" A on A.\"COD_ARTICOLO\" = V.\"COD_ARTICOLO\" "
                     u"join \"SOTTOCATEGORIE\" S on S.\"COD_SOTTOCATEGORIA\" = A.\"COD_SOTTOCATEGORIA\" "
                     u"where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01'"_s;
    if (!groupBy.isEmpty()) select += u" group by "_s + groupBy.join(u", "_s);
    if (!AEngine.ExecSelect(select, false)) {
      ADD_FAILURE() << AEngine.ErrorMessage.toStdString() << "\n" << select.toStdString();
      continue;
    }
    for (; !AEngine.Eof; AEngine.NextRecord()) {
      bool isNull = false;
      counts[{AEngine.GetString(0, isNull).trimmed(), AEngine.GetString(1, isNull).trimmed()}] =
          AEngine.GetDouble(2, isNull, false);
    }
  }
  return counts;
}

// The documents of each record of a stack of the totals and two levels, the regions and the
// categories in either order.
TSShownDocuments ShownDocuments(const TSDataStack& AStack) {
  TSShownDocuments shown;
  if (AStack.DataBlocks.size() != 3 || !AStack.DataBlocks[1]->LevelEntity) {
    ADD_FAILURE() << AStack.DataBlocks.size() << " blocks";
    return shown;
  }
  const auto documents = [](const TSDataBlock& ABlock, int ARecord) -> std::optional<double> {
    const quint8* record = ABlock.GetRecordAddress(ARecord);
    for (const auto& cell : ABlock.DataCells) {
      const TSDataColumn* column = cell->DataColumn;
      if (cell.get() == ABlock.KeyDataCell || !column || column->DraftKind != TSDraftKind::drfkData) continue;
      if (ABlock.IsUndefined(record, cell->Id) || ABlock.IsNull(record, cell->Id)) return std::nullopt;
      return cell->GetDouble(record);
    }
    return std::nullopt;
  };
  const TSDataBlock& total = *AStack.DataBlocks[0];
  const TSDataBlock& upper = *AStack.DataBlocks[1];
  const TSDataBlock& lower = *AStack.DataBlocks[2];
  const bool regionsFirst = upper.LevelEntity->GetCode() == u"REGIONE"_s;
  const auto key = [&](const QString& AUpper, const QString& ALower) {
    return regionsFirst ? std::pair(AUpper, ALower) : std::pair(ALower, AUpper);
  };
  if (total.RecordCount == 1) shown[{}] = documents(total, 0);
  for (int r = 0; r < upper.RecordCount; ++r) {
    const QString item = StackKeyText(upper, upper.GetRecordAddress(r)).trimmed();
    shown[key(item, {})] = documents(upper, r);
    for (int c = upper.GetChildFirstRecordIndex(r); c <= upper.GetChildLastRecordIndex(r) && c >= 0; ++c)
      shown[key(item, StackKeyText(lower, lower.GetRecordAddress(c)).trimmed())] = documents(lower, c);
  }
  return shown;
}

// The LAN engines that the packages' opening asked for: none is the answer.
int GRecountLanEngines = 0;
std::unique_ptr<TSDatabaseEngine> CountRecountLanEngine(TSDatabase*) {
  ++GRecountLanEngines;
  return nullptr;
}

class PackageRecount : public ::testing::TestWithParam<int> {
 protected:
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
  }
  void TearDown() override {
    SetPackageServices(nullptr);
    InstallDataAccess();
    Demo.Close();
  }

  // Executes the documents by region and category live, keeps what the database counts
  // and writes the package to Path.
  void WriteDocumentsPackage(bool APivot = false) {
    TSDemoTarget& demo = WrittenDemoTarget(Target());
    ASSERT_TRUE(demo.Claim(Turn)) << demo.Error.toStdString();
    TSDatamart* datamart = Demo.OpenDatamart(demo.Folder.path());
    ASSERT_NE(datamart, nullptr);
    auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    ASSERT_NE(tpl, nullptr);
    auto query = std::make_unique<TSQuery>(datamart->PlayGroundGrant);
    query->KernelObject = tpl;
    ASSERT_TRUE(query->Open());
    for (const QString& code : {u"REGIONE"_s, u"CATEGORIA"_s}) {
      TSObject* level = datamart->Library->Dimensions.FindByCode(code);
      ASSERT_NE(level, nullptr) << code.toStdString();
      query->Request->LevelEntities.Add(level);
    }
    query->Request->QuantityEntities.Add(datamart->Library->Measures.FindByCode(u"NUM_DOCUMENTI"_s));
    query->Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
    ASSERT_TRUE(query->Request->Check(false));
    if (APivot) {
      query->Response->CheckHasResponseSheets();
      ASSERT_GT(query->Response->ResponseSheets.Count(), 0);
      static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0])->SheetModes.Include(TSSheetMode::smPivot);
    }
    ASSERT_TRUE(query->Execute());
    EXPECT_EQ(Ui.TakeShownTexts(), QStringList());
    Counted = RecountDocumentsBySQL(*datamart->Database->DatabaseEngine());
    ASSERT_GT(Counted.size(), 10u);
    LiveStacks = int(query->Response->Shot->DataStacks.size());
    ASSERT_TRUE(WritePackageFile(Path, *datamart, *query));
    query->Close();
    query.reset();
    Demo.Close();
    Turn.reset();
  }

  // The package at Path read with nothing else around; AAlter changes the streams read
  // before it opens. False when it does not open.
  bool OpenPackage(TSPackageFile& APackage, const std::function<void(TSDataEngineStream&)>& AAlter = {}) {
    Product().HomePath = Empty.path();
    TSRepository::SetDemoActivation(nullptr);
    TSDatabase::SetLanEngineCreate(&CountRecountLanEngine);
    if (!APackage.LoadFromFile(Path)) return false;
    if (AAlter)
      for (const auto& stream : APackage.Package->DataEngineStreams)
        if (stream->DataEngineKind == TSDataEngineKind::dekShot) AAlter(*stream);
    return APackage.Open();
  }

  // What each stack of the opened package shows, compared with the database: every count
  // equal, or (ABlankAbove) those above the lower level undefined and the lower level's
  // equal. Returns the number of stacks.
  int ExpectShownAsCounted(TSPackageFile& APackage, bool ABlankAbove) {
    TSQuery& query = *APackage.GetQuery();
    if (!query.Response || !query.Response->Shot) {
      ADD_FAILURE() << "no shot";
      return 0;
    }
    for (const auto& stack : query.Response->Shot->DataStacks) {
      const TSShownDocuments shown = ShownDocuments(*stack);
      EXPECT_GT(shown.size(), 10u);
      for (const auto& [key, count] : shown) {
        SCOPED_TRACE(key.first.toStdString() + "/" + key.second.toStdString());
        const auto found = Counted.find(key);
        if (found == Counted.end()) {
          ADD_FAILURE() << "not counted";
          continue;
        }
        if (ABlankAbove && (key.first.isEmpty() || key.second.isEmpty()))
          EXPECT_FALSE(count.has_value());
        else
          EXPECT_EQ(count, std::optional<double>(found->second));
      }
    }
    EXPECT_EQ(GRecountLanEngines, 0);
    return int(query.Response->Shot->DataStacks.size());
  }

  std::optional<TSDatabaseTurn> Turn;
  TSDemoSession Demo;
  TSScriptedMessageUI Ui;
  TSScriptedDocumentHost Host;
  QTemporaryDir Folder;
  QTemporaryDir Empty;
  QString Path = Folder.filePath(u"documenti.spkg"_s);
  TSRecountDocuments Counted;
  int LiveStacks = 0;
};

TEST_P(PackageRecount, APackageShowsTheDistinctCountsOfEveryLevelWithoutADatabase) {
  ULMARO_REQUIRE_TARGET(Target());
  WriteDocumentsPackage();
  if (HasFatalFailure()) return;
  GRecountLanEngines = 0;
  const QString again = Folder.filePath(u"documenti-2.spkg"_s);
  {
    TSPackageFile package;
    ASSERT_TRUE(OpenPackage(package));
    EXPECT_EQ(ExpectShownAsCounted(package, false), LiveStacks);
    EXPECT_EQ(Ui.TakeShownTexts(), QStringList());
    // Written again from the opened package, the counts go with it.
    TSTestAssembly assembly;
    SetPackageServices(&assembly);
    ASSERT_TRUE(package.SaveToFile(again));
    SetPackageServices(nullptr);
  }
  Path = again;
  TSPackageFile reopened;
  ASSERT_TRUE(OpenPackage(reopened));
  ExpectShownAsCounted(reopened, false);
  EXPECT_EQ(Ui.TakeShownTexts(), QStringList());
}

TEST_P(PackageRecount, APackageWithoutRecountsOpensWithTheCountsAboveItsDetailBlank) {
  ULMARO_REQUIRE_TARGET(Target());
  WriteDocumentsPackage();
  if (HasFatalFailure()) return;
  GRecountLanEngines = 0;
  TSPackageFile package;
  ASSERT_TRUE(OpenPackage(package, [](TSDataEngineStream& AStream) {
    EXPECT_FALSE(AStream.Recounts.empty());
    AStream.Recounts.clear();
  }));
  ExpectShownAsCounted(package, true);
  EXPECT_EQ(Ui.TakeShownTexts(), QStringList());
}

// Rows of another layout than the recount's, and bytes that are no rows at all: the package
// opens, its detail as counted, the counts above it blank after one message 9531.
TEST_P(PackageRecount, DamagedRecountRowsLeaveTheCountsBlankWithOneMessage) {
  ULMARO_REQUIRE_TARGET(Target());
  WriteDocumentsPackage();
  if (HasFatalFailure()) return;
  const QString refused = SplitMessageMarkup(GetEventMessage(9531, {u"x"_s, u"x"_s})).Text.section(u'\'', 0, 0);
  const std::function<QByteArray(const QByteArray&)> damages[] = {
      [](const QByteArray& ARows) { return QByteArray("\x01X") + ARows; },
      [](const QByteArray& ARows) { return QByteArray(ARows.size() + 7, '\xff'); },
  };
  for (const auto& damage : damages) {
    GRecountLanEngines = 0;
    TSPackageFile package;
    ASSERT_TRUE(OpenPackage(package, [&](TSDataEngineStream& AStream) {
      for (TSStoredRecount& recount : AStream.Recounts) recount.Rows = damage(recount.Rows);
    }));
    ExpectShownAsCounted(package, true);
    const QStringList shown = Ui.TakeShownTexts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.front().startsWith(refused)) << shown.front().toStdString();
  }
}

// Pivoted on the categories, the sheet's stacks put them first: the package recounts them
// by category alone as the database counts them.
TEST_P(PackageRecount, APivotedPackageShowsTheDistinctCountsOfItsColumns) {
  ULMARO_REQUIRE_TARGET(Target());
  WriteDocumentsPackage(true);
  if (HasFatalFailure()) return;
  ASSERT_GT(LiveStacks, 1);
  GRecountLanEngines = 0;
  TSPackageFile package;
  ASSERT_TRUE(OpenPackage(package));
  EXPECT_EQ(ExpectShownAsCounted(package, false), LiveStacks);
  int categoriesFirst = 0;
  for (const auto& stack : package.GetQuery()->Response->Shot->DataStacks)
    categoriesFirst += stack->LevelEntities.front()->GetCode() == u"CATEGORIA"_s;
  EXPECT_GT(categoriesFirst, 0);
  EXPECT_EQ(Ui.TakeShownTexts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Targets, PackageRecount, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
