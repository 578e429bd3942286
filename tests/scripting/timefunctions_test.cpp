// TimeRange and TimeFrame on response sheets: arguments checked one by one on a historical
// kernel, the context's defaults, the sections the sheet model finds, and sheets that are
// no response sheets.
#include "query/band.h"
#include "query/kernel.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "scriptfixture.h"
#include "scripting/sheetaccess.h"

using namespace ulmaro::test;

namespace {

// The sections of the sheet model, answered from their keys: a section of season s,
// interval kind k and interval i begins on 1 (s + 1) 2000 + k, plus i days; secondary ones
// last ten days. There is no section of season 1.
bool FindTestSection(const TSResponseSheet&, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind,
                     int AIntervalId, TSTimeRange& ARange) {
  if (ASeasonId == 1) return false;
  ARange.BeginDateTime = EncodeDate(2000 + Ord(AIntervalKind), ASeasonId + 1, 1) + AIntervalId;
  ARange.EndDateTime = ARange.BeginDateTime + (AKind == TSSectionKind::sckSecondary ? 9 : 0);
  return true;
}

bool SheetShowsMonths(const TSResponseSheet&, TSIntervalKind AKind) { return AKind == TSIntervalKind::ikMonth; }

bool TestSectionTimeFrame(const TSCaptionObject& ASection, const QString& AFormat, const QString& ASeparator,
                          QString& ATimeFrame) {
  ATimeFrame = ASection.GetCode() + u'[' + AFormat + u'|' + ASeparator + u']';
  return true;
}

class ScriptTimeFunctions : public ScriptTest {
 protected:
  ScriptTimeFunctions() {
    SavedSheetAccess = ScriptSheetAccess();
    ScriptSheetAccess() = {TestSectionTimeFrame, FindTestSection, SheetShowsMonths};
    auto kernel = std::make_unique<TSKernel>(Theme);
    Kernel = kernel.get();
    Kernel->HistoryKind = TSHistoryKind::hkFull;
    Theme->SetKernel(std::move(kernel));
    Query.Request->SeasonCount = 3;
    Query.Request->IntervalCount = 2;
    Stack.Sheet = Query.Response->CreateResponseSheet();
  }
  ~ScriptTimeFunctions() override { ScriptSheetAccess() = SavedSheetAccess; }
  // The begin of TimeRange(AArguments) and its day count, or the error in check mode.
  QString Range(const QString& AArguments) {
    const QString range = QStringLiteral("TimeRange(") + AArguments + u')';
    return Run(QStringLiteral("=FormatDateTime('yyyy-m-d', ") + range + QStringLiteral(".BeginDateTime) + ' ' + ") +
                   QStringLiteral("FormatFloat('0', ") + range + QStringLiteral(".DayCount)"),
               true);
  }
  TSKernel* Kernel = nullptr;
  // The sheet model's access, given back when the test ends.
  TSScriptSheetAccess SavedSheetAccess;
};

}  // namespace

TEST_F(ScriptTimeFunctions, ArgumentsAreCheckedOneByOne) {
  ASSERT_TRUE(Query.Request->PrimaryScenery());
  ASSERT_FALSE(Query.Request->Scenery(TSSceneryKind::scSecondary));
  const std::pair<const char*, const char*> cases[] = {
      {"", "2000-1-1 1"},
      {"0, 0, 0, 0", "2000-1-1 1"},
      {"1", "2000-1-1 1"},
      {"3", "!9250 Funzione TimeRange, parametro 1"},
      {"-1", "!9250 Funzione TimeRange, parametro 1"},
      // No secondary scenery in the request.
      {"2", "!9250 Funzione TimeRange, parametro 1"},
      {"1, 3", "2000-3-1 1"},
      {"1, 4", "!9250 Funzione TimeRange, parametro 2"},
      {"0, 2", "!9250 Funzione TimeRange, parametro 4"},
      {"0, 0, 1", "2000-1-1 1"},
      {"0, 0, 5", "2004-1-1 1"},
      {"0, 0, 2", "!9250 Funzione TimeRange, parametro 3"},
      {"0, 0, 12", "!9250 Funzione TimeRange, parametro 3"},
      {"0, 0, 0, 2", "2000-1-2 1"},
      {"0, 0, 0, 3", "!9250 Funzione TimeRange, parametro 4"},
      {"0, 0, 0, -1", "!9250 Funzione TimeRange, parametro 4"},
  };
  for (const auto& [arguments, expected] : cases)
    EXPECT_EQ(Range(QString::fromLatin1(arguments)), QString::fromUtf8(expected)) << arguments;
  Query.Request->Sceneries[Ord(TSSceneryKind::scSecondary)] = std::make_unique<TSScenery>(Query.Request.get(), TSSceneryKind::scSecondary);
  EXPECT_EQ(Range(QStringLiteral("2")), QStringLiteral("2000-1-1 10"));
}

TEST_F(ScriptTimeFunctions, DefaultsComeFromTheContext) {
  Stack.SeasonId = 2;
  Stack.IntervalKind = 4;
  Stack.IntervalId = 1;
  EXPECT_EQ(Range({}), QStringLiteral("2004-3-2 1"));
  EXPECT_EQ(Range(QStringLiteral("0, 1")), QStringLiteral("2004-1-2 1"));
  // A comparison section's range is none.
  Stack.SceneryKind = 2;
  EXPECT_EQ(Run(QStringLiteral("=FormatTimeRange('yyyy', TimeRange)")), QStringLiteral("Non disponibile"));
  // Without history every argument is ignored.
  Kernel->HistoryKind = TSHistoryKind::hkNone;
  EXPECT_EQ(Range(QStringLiteral("3, 9, 99, 99")), QStringLiteral("2000-1-1 1"));
}

TEST_F(ScriptTimeFunctions, OtherSheetsGiveNoRangeAndNoTimeFrame) {
  Stack.Sheet = &Sheet;
  EXPECT_EQ(Run(QStringLiteral("=FormatTimeRange('yyyy', TimeRange(3, 9))"), true), QStringLiteral("Non disponibile"));
  EXPECT_EQ(Run(QStringLiteral("=TimeFrame('yyyy', ' - ')")), QStringLiteral(" "));
}

TEST_F(ScriptTimeFunctions, TimeFrameOfTheSectionOrTheResponse) {
  Stack.Section = &Section;
  EXPECT_EQ(Run(QStringLiteral("=TimeFrame")), QStringLiteral("SEZ[| / ]"));
  EXPECT_EQ(Run(QStringLiteral("=TimeFrame('yyyy', '-')")), QStringLiteral("SEZ[yyyy|-]"));
  Stack.Section = nullptr;
  Query.Response->TimeRanges = {{TSResponseTimeRange{}}};
  TSTimeRange& range = Query.Response->TimeRanges[0][0][0][Ord(TSIntervalKind::ikRequest)];
  range.BeginDateTime = EncodeDate(2024, 1, 1);
  range.EndDateTime = EncodeDate(2024, 3, 15);
  const QString expected = Query.Response->GetTimeFrame(QStringLiteral("dd/mm/yyyy"), QStringLiteral(" / "));
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(Run(QStringLiteral("=TimeFrame('dd/mm/yyyy')")), expected);
}

namespace {

// The same functions over the sheet model's own sections: a historical kernel and a
// response sheet whose data band has two monthly sections of the primary scenery.
class ScriptSheetSections : public ScriptTest {
 protected:
  ScriptSheetSections() {
    auto kernel = std::make_unique<TSKernel>(Theme);
    kernel->HistoryKind = TSHistoryKind::hkFull;
    Theme->SetKernel(std::move(kernel));
    Query.Request->SeasonCount = 1;
    Query.Request->IntervalCount = 2;
    Sheet = Query.Response->CreateResponseSheet();
    Sheet->IntervalKinds.Include(TSIntervalKind::ikMonth);
    TSBand* band = Sheet->CreateBand(TSBandKind::bkData);
    for (int id = 0; id < 2; ++id) {
      TSSection* section =
          Sheet->CreateSection(band, TSSectionKind::sckPrimary, 0, TSIntervalKind::ikMonth, id);
      section->TimeRange.BeginDateTime = EncodeDate(2024, id + 1, 1);
      section->TimeRange.EndDateTime = EncodeDate(2024, id + 2, 1) - 1;
    }
    Stack.Sheet = Sheet;
  }
  TSResponseSheet* Sheet = nullptr;
};

}  // namespace

TEST_F(ScriptSheetSections, TimeRangeFindsTheSectionOfItsArguments) {
  const QString kind = QString::number(Ord(TSIntervalKind::ikMonth) + 1);
  EXPECT_EQ(Run(QStringLiteral("=FormatDateTime('d/m', TimeRange(1, 1, ") + kind +
                QStringLiteral(", 2).BeginDateTime) + ' ' + FormatFloat('0', TimeRange(0, 0, ") + kind +
                QStringLiteral(", 2).DayCount)"),
                true),
            QStringLiteral("1/2 29"));
  // The context's defaults: the section that fills the stack.
  TSSection* january = Sheet->DataBand->Sections[0].get();
  EXPECT_EQ(Run(QStringLiteral("=FormatTimeRange('d mmmm', TimeRange)"), true, january, &Sheet->ScriptStack),
            QStringLiteral("1 gennaio - 31 gennaio"));
  // A kind the sheet does not show, and an interval without section.
  const QString week = QString::number(Ord(TSIntervalKind::ikWeek) + 1);
  EXPECT_EQ(Run(QStringLiteral("=TimeRange(0, 0, ") + week + QStringLiteral(").DayCount"), true),
            QStringLiteral("!9250 Funzione TimeRange, parametro 3"));
  Sheet->IntervalKinds.Include(TSIntervalKind::ikWeek);
  EXPECT_EQ(Run(QStringLiteral("=TimeRange(0, 0, ") + week + QStringLiteral(").DayCount"), true),
            QStringLiteral("!9250 Funzione TimeRange, parametro 4"));
}

TEST_F(ScriptSheetSections, TimeFrameIsTheBoundSectionsOwn) {
  TSSection* february = Sheet->DataBand->Sections[1].get();
  Stack.Section = february;
  EXPECT_EQ(Run(QStringLiteral("=TimeFrame('yyyy', ' - ')")), february->GetTimeFrame(QStringLiteral("yyyy"), QStringLiteral(" - ")));
}
