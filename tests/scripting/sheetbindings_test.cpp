// The sheet's objects in scripts, over a sheet opened on a stack (a totals level, a master
// level "Cliente" and a detail level "Prodotto", one layer each): the sheet's titles,
// layers and levels, a layer's neighbours, the headers and units of columns, labels,
// sections and values, an axis and a report, bound, unbound and skipped, in and out of
// check mode; and a title reading a column header that is a script.
#include "charts/axis.h"
#include "formats/sheetoptions.h"
#include "opensheetfixture.h"
#include "printing/printout.h"
#include "printing/report.h"
#include "query/slice.h"
#include "repository/measure.h"
#include "scriptfixture.h"

using namespace ulmaro::test;

namespace {

class TSScriptTestSheet : public TSTestSheet {
 public:
  using TSTestSheet::TSTestSheet;
  QString GetTitle() const override { return QStringLiteral("Vendite per cliente"); }
  QString GetTabCaption() const override { return QStringLiteral("Vendite"); }
};

// A value named as a measure would name it.
class TSScriptTestValue : public TSTestQuantityValue {
 public:
  TSScriptTestValue() : TSTestQuantityValue(TSValueStates{TSValueState::vsSummable}) {}
  QString GetDescription() const override { return QStringLiteral("Fatturato"); }
};

class TSScriptTestReport : public TSReport {
  TS_TAGFILE_CLASS(TSScriptTestReport, TSReport)

 public:
  QString GetAutomaticTitle() const override { return QStringLiteral("Stampa vendite"); }
  QString GetTitle() const override { return CustomTitle.isEmpty() ? GetAutomaticTitle() : CustomTitle; }
  TSReportKind Kind() const override { return TSReportKind::rkResponseSheet; }
  int ProtectionImageIndex() const override { return 0; }
  QString CustomTitle;

 protected:
  std::unique_ptr<TSPrintout> AcquirePrintout() override { return nullptr; }
};

void SetHeaderScript(TSBandObjectOption* AOption, const QString& ASource) {
  ASSERT_NE(AOption, nullptr);
  AOption->HeaderScript = std::make_unique<TSScript>();
  AOption->HeaderScript->SetSourceCode(ASource);
}

class ScriptSheetBindings : public ScriptTest {
 protected:
  ScriptSheetBindings() : Open(FourMasters()) {
    Open.Master.SetDescription(QStringLiteral("Cliente"));
    Open.Detail.SetDescription(QStringLiteral("Prodotto"));
    Money.SetDescription(QStringLiteral("Valuta"));
    Euro->SetDescription(QStringLiteral("Euro"));
    Thousands->SetDescription(QStringLiteral("Migliaia di euro"));
    auto value = std::make_unique<TSScriptTestValue>();
    value->Unit = Euro;
    Open.Sheet = std::make_unique<TSScriptTestSheet>(Open.Sum, value.get(),
                                                     std::vector<TSLevelEntity*>{&Open.Master, &Open.Detail});
    Open.Value = std::move(value);
    EXPECT_TRUE(Open.Loaded);
    EXPECT_TRUE(Open.Open());
    TSSheet& sheet = *Open.Sheet;
    sheet.GrandTotalDescription = QStringLiteral("Totale generale");
    MasterColumn = Open.Sheet->QuantityColumns[1];
    Label = new TSLabelColumn(Open.Sheet->CodeSlice, MasterColumn);
    Axis.UnitOfMeasurement = Euro;
    SetHeaderScript(sheet.ItemsSection()->GetBandObjectOption(), QStringLiteral("Voci"));
  }
  ~ScriptSheetBindings() override { UnbindSheet(); }

  // The sheet's stack with every object of the sheet bound: the master layer, its quantity
  // column, the label of that column, the item section and the quantity slice.
  void BindSheet() {
    TSScriptStack& stack = SheetStack();
    stack.Sheet = Open.Sheet.get();
    stack.Layer = Open.Sheet->Layers[1].get();
    stack.DisplayColumn = MasterColumn;
    stack.LabelColumn = Label;
    stack.Section = Open.Sheet->ItemsSection();
    stack.Slice = Open.Sheet->QuantitySlice;
    stack.Axis = &Axis;
    stack.Report = &Report;
  }
  void UnbindSheet() {
    TSScriptStack& stack = SheetStack();
    for (TSCaptionObject** field : {&stack.Sheet, &stack.Layer, &stack.DisplayColumn, &stack.LabelColumn,
                                    &stack.Section, &stack.Slice, &stack.Axis, &stack.Report})
      *field = nullptr;
  }
  TSScriptStack& SheetStack() { return Open.Sheet->ScriptStack; }
  QString RunOnSheet(const QString& ASource, bool ACheckMode = false) {
    return Run(ASource, ACheckMode, nullptr, &SheetStack());
  }

  // The units outlive the sheet, whose value and options name them.
  TSMeasurement Money;
  TSUnitOfMeasurement* Euro = new TSUnitOfMeasurement(&Money);
  TSUnitOfMeasurement* Thousands = new TSUnitOfMeasurement(&Money);
  TSOpenSheet Open;
  TSDisplayColumn* MasterColumn = nullptr;
  TSLabelColumn* Label = nullptr;  // owned by the code slice
  TSAxis Axis;
  TSScriptTestReport Report;
};

}  // namespace

TEST_F(ScriptSheetBindings, ObjectsReadTheirContext) {
  for (const QStringList& row : ScriptTable(QStringLiteral("sheet.txt"))) {
    ASSERT_EQ(row.size(), 4);
    UnbindSheet();
    for (const auto& object : MainScripter()->ScriptObjects()) object->SkipNotifyContextError = false;
    TSSheet& sheet = *Open.Sheet;
    TSLevel* pivot = nullptr;
    TSLevel* rootRow = sheet.RootRowLevel;
    if (row[1] == u"bound" || row[1] == u"detail" || row[1] == u"pivot") BindSheet();
    else if (row[1] == u"skipped") SkipContextErrors();
    else ASSERT_EQ(row[1], u"unbound");
    if (row[1] == u"detail") SheetStack().Layer = sheet.Layers[2].get();
    // The master level shown as columns, the detail level as rows.
    if (row[1] == u"pivot") {
      pivot = Open.Level(1);
      rootRow = Open.Level(2);
    }
    std::swap(sheet.PivotLevel, pivot);
    std::swap(sheet.RootRowLevel, rootRow);
    const QString result = RunOnSheet(row[0], row[2] == u"check");
    EXPECT_EQ(result, row[3]) << row[0].toStdString() << ' ' << row[1].toStdString() << ": " << result.toStdString();
    std::swap(sheet.PivotLevel, pivot);
    std::swap(sheet.RootRowLevel, rootRow);
  }
}

TEST_F(ScriptSheetBindings, ValuesShowTheUnitTheirOptionChose) {
  BindSheet();
  EXPECT_EQ(RunOnSheet(QStringLiteral("=Value.UnitOfMeasurement + ' / ' + Column.UnitOfMeasurement")),
            QStringLiteral("Euro / Euro"));
  TSValueOption* option = Open.Sheet->QuantitySlice->ValueOption;
  ASSERT_NE(option, nullptr);
  option->SetUnitOfMeasurement(Thousands);
  EXPECT_EQ(RunOnSheet(QStringLiteral("=Value.UnitOfMeasurement + ' / ' + Value.Measurement")),
            QStringLiteral("Migliaia di euro / Valuta"));
  // Without unit both are empty.
  option->SetUnitOfMeasurement(nullptr);
  Open.Value->Unit = nullptr;
  Axis.UnitOfMeasurement = nullptr;
  EXPECT_EQ(RunOnSheet(QStringLiteral("='[' + Value.Measurement + Column.UnitOfMeasurement + Axis.Measurement + ']'")),
            QStringLiteral("[]"));
}

TEST_F(ScriptSheetBindings, LabelsAndReportsAnswerTheirModel) {
  BindSheet();
  EXPECT_EQ(RunOnSheet(QStringLiteral("=Label.Header")), Label->GetHeader());
  EXPECT_EQ(RunOnSheet(QStringLiteral("=label + '|' + Label.Description")),
            Label->GetHeader() + u'|' + MasterColumn->GetDescription());
  EXPECT_EQ(RunOnSheet(QStringLiteral("=report")), QStringLiteral("Stampa vendite"));
  Report.CustomTitle = QStringLiteral("Fatturato per cliente");
  EXPECT_EQ(RunOnSheet(QStringLiteral("=Report.Title")), QStringLiteral("Fatturato per cliente"));
}

TEST_F(ScriptSheetBindings, ATitleReadsAColumnHeaderThatIsAScript) {
  // The header runs nested, on the sheet's stack, with the column it belongs to; the column
  // empties the stack after it, so each run binds it again.
  const auto run = [this](const QString& ASource, bool ACheckMode = false) {
    BindSheet();
    return RunOnSheet(ASource, ACheckMode);
  };
  SetHeaderScript(MasterColumn->ColumnOption, QStringLiteral("=Value.Description + ' (' + Column.UnitOfMeasurement + ')'"));
  EXPECT_EQ(run(QStringLiteral("=sheet + ': ' + column")), QStringLiteral("Vendite per cliente: Fatturato (Euro)"));
  EXPECT_EQ(run(QStringLiteral("=Column.Header"), true), QStringLiteral("Fatturato (Euro)"));
  EXPECT_EQ(SheetStack().DisplayColumn, nullptr);
  // The column fills the layer of its level: the header can name it.
  SetHeaderScript(MasterColumn->ColumnOption, QStringLiteral("=layer + ' - ' + Layer.DownLayer"));
  EXPECT_EQ(run(QStringLiteral("=Column.Header")), QStringLiteral("Cliente - Prodotto"));
  // A header reading its own header is circular.
  SetHeaderScript(MasterColumn->ColumnOption, QStringLiteral("='x' + Column.Header"));
  EXPECT_EQ(run(QStringLiteral("=Column.Header"), true), QStringLiteral("!9223"));
  // Outside check mode the header's own run fails, and gives the error text alone.
  EXPECT_EQ(run(QStringLiteral("=Column.Header")), QStringLiteral("~ERR~"));
}

TEST_F(ScriptSheetBindings, HigherLayersBeginAtTheRootLevel) {
  BindSheet();
  EXPECT_EQ(RunOnSheet(QStringLiteral("=Layer.HigherLayers")), QStringLiteral(" "));
  // On a sheet whose stack has no totals block the first level is the root, and above
  // the second one.
  Open.Sheet->RootLevelId = 0;
  EXPECT_EQ(RunOnSheet(QStringLiteral("=Layer.HigherLayers + ' / ' + Sheet.Levels(1)")),
            QStringLiteral("Totale generale / Totale generale"));
  Open.Sheet->RootLevelId = 1;
}
