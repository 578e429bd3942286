// The list filter on the demo's customers: the search frame ticks a filter's items and keeps
// the values the list lacks as additional codes (also on a list that is no decoding table),
// the written filter selects on the DBMS exactly the rows its WHERE ... IN selects (typed
// codes bound as values, on SQLite and PostgreSQL), the search fills its page and survives
// a sort, a code that cannot be stored keeps the page. The dialog: its commands follow the
// document's permissions, also when the print and search requests arrive as events; the
// columns, "&Elimina", the small variant, the shell's filter routine, and the print without
// a printer written as a PDF that lists the items.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "../demo/demotarget.h"
#include "data/datablock.h"
#include "data/datastack.h"
#include "data/sqlwriter.h"
#include "designer/filterform.h"
#include "designer/listfilter.h"
#include "designer/listsheetframe.h"
#include "designer/listsheetsearchframe.h"
#include "designer/valuetableframe.h"
#include "enginetargets.h"
#include "export/reportpdfexport.h"
#include "formats/exportprefs.h"
#include "formats/printerdevice.h"
#include "formats/userprefs.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/dialect.h"
#include "gui/barmanager.h"
#include "gui/dbgrid.h"
#include "gui/form.h"
#include "gui/grid.h"
#include "query/column.h"
#include "gui/gridlayer.h"
#include "gui/gridcell.h"
#include "gui/menus.h"
#include "gui/smalldialogs.h"
#include "platform/printers.h"
#include "printing/report.h"
#include "query/display.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/slice.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "shell/customform.h"
#include "shell/exportlaunchers.h"
#include "shell/filtercopylist.h"
#include "shell/formlaunchers.h"
#include "shell/printpreview.h"
#include "support/demohome.h"
#include "support/gridreader.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A query document whose permissions the test sets (an administrator holds them all).
class TSListFilterFile : public TSQueryFile {
 public:
  bool HasPermission(TSPermission APermission) const override { return Granted.Contains(APermission); }
  TSSet<TSPermission> Granted{TSPermission::pePrint, TSPermission::peExport};
};

class TSListFilterNoPrinters : public TSPrinterQuery {
 public:
  QStringList PrinterNames() const override { return {}; }
  QString DefaultPrinterName() const override { return {}; }
  std::optional<TSPrinterDescription> Describe(const QString&) const override { return std::nullopt; }
  QMarginsF MinimumMargins(const QString&, int, bool) const override { return {}; }
};

// The application's PDF routine: the report exported into the test's folder.
class TSListFilterPdfShell : public TSPrintPreviewShell {
 public:
  int OpenReportPropertiesForm(TSCustomFormFile*, TSReport*) override { return ++PropertiesOpened, 2; }
  bool SavePDFPrintout(TSCustomFormFile* AFile, TSReport* AReport) override {
    ++Saved;
    TSExportPrefs prefs;
    return AFile && AReport && ExportReportToPDF(*AFile, *AReport, Folder.path(), u"elenco"_s, prefs);
  }
  QTemporaryDir Folder;
  int Saved = 0;
  int PropertiesOpened = 0;
};

class ListFilterDemo : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
    Prefs.CreateObjects();
    InstallUserPrefs(&Prefs);
    FilterCopyList().Clear();
    ULMARO_REQUIRE_TARGET(Target());
    if (GetParam() == 0) {
      TSDemoHome& home = SQLiteHome();
      ASSERT_TRUE(home.Written) << home.Error.toStdString();
      Datamart = Demo.OpenDatamart(home.Folder.path());
    } else {
      TSDemoTarget& demo = WrittenDemoTarget(Target());
      ASSERT_TRUE(demo.Claim(Turn)) << demo.Error.toStdString();
      Datamart = Demo.OpenDatamart(demo.Folder.path());
    }
    ASSERT_NE(Datamart, nullptr) << Ui.DialogTexts().join(u'|').toStdString();
    ASSERT_TRUE(Datamart->Database->Open());
    Customer = static_cast<TSDimension*>(Datamart->Library->Dimensions.FindByCode(u"CLIENTE"_s));
    ASSERT_NE(Customer, nullptr);
    Lookup = AcquireValueLookup(Customer->GetValue());
    ASSERT_NE(Lookup, nullptr);
    ASSERT_TRUE(Lookup->Open()) << Lookup->LastError().toStdString();
    AllCodes = Codes(u""_s);
    ASSERT_GT(AllCodes.size(), 10);
  }
  void TearDown() override {
    Form.reset();
    FrameOwner.reset();
    File.reset();
    SetDialogFormScript(nullptr);
    UninstallFilterForms();
    SetPrintPreviewShell(nullptr);
    SetExportPropertiesLauncher({});
    SetPrinterQuery(nullptr);
    ResetGlobalPrintoutDevices();
    FilterCopyList().Clear();
    Demo.Close();
    InstallUserPrefs(nullptr);
  }

  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  QString Q(const QString& AName) const { return QuoteDBMSName(Datamart->Database->DBMSKind, AName); }
  TSDatabaseEngine& Engine() const { return *Datamart->Database->DatabaseEngine(); }

  // The customers' codes the DBMS selects with a condition, in code order.
  QStringList Codes(const QString& AWhere, const QString& AColumn = u"COD_CLIENTE"_s) {
    return Column(u"SELECT "_s + Q(AColumn) + u" FROM "_s + Q(QString::fromUtf16(demo::Customers)) +
                  (AWhere.isEmpty() ? QString() : u" WHERE "_s + AWhere) + u" ORDER BY "_s + Q(u"COD_CLIENTE"_s));
  }
  // The first column of a select's rows, as texts.
  QStringList Column(const QString& ASelect) {
    QStringList codes;
    const QString& select = ASelect;
    if (!Engine().ExecSelect(select, false)) {
      ADD_FAILURE() << Engine().ErrorMessage.toStdString() << "\n" << select.toStdString();
      return codes;
    }
    bool isNull = false;
    for (; !Engine().Eof; Engine().NextRecord()) codes << Engine().GetString(0, isNull);
    Engine().CloseSelect();
    return codes;
  }
  // The codes the filter selects, and those its items select through a plain IN list.
  QStringList Selected(const TSFilter& AFilter) {
    return Codes(TSSQLWriter::FilterCondition(AFilter, Q(u"COD_CLIENTE"_s), {}));
  }
  QStringList SelectedByIn(const QStringList& AItems) {
    QStringList literals;
    for (const QString& item : AItems) literals << FormatDBMSString(item);
    return Codes(Q(u"COD_CLIENTE"_s) + u" IN ("_s + literals.join(u", "_s) + u')');
  }

  std::unique_ptr<TSFilter> CustomerFilter(const QStringList& ACodes) {
    auto filter = std::make_unique<TSFilter>(Datamart);
    filter->SetValue(Customer->GetValue());
    const TSDataType type = filter->ValueTable->DataTable->DataTypes().at(0);
    for (const QString& code : ACodes) {
      auto* record = new TSDataRecord(true);
      record->AddString(code, type, false);
      filter->ValueTable->DataTable->DataRecords().Add(record);
    }
    filter->FilterOperator = ACodes.isEmpty() ? TSFilterOperator::foNotDefined : TSFilterOperator::foEqual;
    return filter;
  }
  static QStringList Items(const TSFilter& AFilter) {
    QStringList items;
    bool isNull = false;
    for (int i = 0; i < AFilter.GetItemCount(); ++i) items << AFilter.AsString(0, i, isNull);
    items.sort();
    return items;
  }

  TSListSheetSearchFrame& LinkedFrame(TSListDataEngine& AEngine, TSFilter& AFilter) {
    // The page is a child of its document frame, which frees it.
    FrameOwner = std::make_unique<TSCustomFrame>();
    Frame = new TSListSheetSearchFrame(FrameOwner.get(), nullptr);
    Frame->resize(600, 400);
    Frame->Link(AEngine.AcquireListSheet(), &AFilter);
    FrameOwner->show();
    Frame->show();
    return *Frame;
  }
  // The customers' codes at the positions of a track.
  QStringList KeysOf(const TSTrack& ATrack, const TSListSheetSearchFrame* AFrame = nullptr) const {
    QStringList keys;
    TSLevel* level = (AFrame ? AFrame : Frame)->frameListSheet->BottomGridLevel()->Level;
    for (int row : ATrack.Indexes) {
      level->GotoRow(row, false, false);
      auto* key = static_cast<TSDisplay*>(level->DataBlock()->KeyDisplay);
      key->Unfetch();
      keys << key->AsText();
    }
    return keys;
  }

  // The document on the demo's template, for the dialog.
  TSListFilterFile& Document() {
    if (!File) {
      File = std::make_unique<TSListFilterFile>();
      auto* tpl = static_cast<TSTemplate*>(Datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
      EXPECT_TRUE(tpl && File->LoadFromKernelObject(tpl));
    }
    return *File;
  }
  TfrmListFilter& PreparedForm(TSCustomFormFile* AFile, TSFilter& AFilter, TSListDataEngine& AEngine) {
    Form = AFile ? std::make_unique<TfrmListFilter>() : std::make_unique<TfrmSmallListFilter>();
    EXPECT_TRUE(Form->Prepare(AFile, &AFilter, &AEngine));
    return *Form;
  }

  TSScriptedMessageUI Ui;
  TSScriptedShell Shell;
  TSUserPrefs Prefs;
  TSDemoSession Demo;
  std::optional<TSDatabaseTurn> Turn;
  TSDatamart* Datamart = nullptr;
  TSDimension* Customer = nullptr;
  TSLookup* Lookup = nullptr;
  QStringList AllCodes;
  std::unique_ptr<TSCustomFrame> FrameOwner;
  TSListSheetSearchFrame* Frame = nullptr;  // owned by FrameOwner
  std::unique_ptr<TSListFilterFile> File;
  std::unique_ptr<TfrmListFilter> Form;
};

// Three customers, one the list lacks: two ticks and one additional code, on the decoding
// table and on the scan of the sales (no decoding table: the code is kept all the same and
// the table shows because it holds it). Written back, the filter selects on the DBMS what its
// items' IN list selects, a code typed with quotes included.
TEST_P(ListFilterDemo, FilterValuesMissingFromTheListBecomeAdditionalCodes) {
  for (TSObject* item : Datamart->Library->Facts) ASSERT_TRUE(static_cast<TSFact*>(item)->Open());
  TSScan* scan = AcquireScan(nullptr, Customer);
  ASSERT_NE(scan, nullptr);
  ASSERT_TRUE(scan->Open()) << scan->LastError().toStdString();
  // Two customers who bought something, so that the scan lists them.
  const QStringList sold = Column(u"SELECT DISTINCT "_s + Q(u"COD_CLIENTE"_s) + u" FROM "_s +
                                  Q(QString::fromUtf16(demo::Sales)) + u" ORDER BY 1"_s);
  ASSERT_GE(sold.size(), 5);
  const QStringList scanned = {sold[1], sold[4]};
  const QString missing = u"Z'Z9"_s;
  for (TSListDataEngine* engine : {static_cast<TSListDataEngine*>(Lookup), static_cast<TSListDataEngine*>(scan)}) {
    const bool lookup = engine == Lookup;
    SCOPED_TRACE(lookup ? "lookup" : "scan");
    const QStringList present = lookup ? QStringList{AllCodes[1], AllCodes[7]} : scanned;
    auto filter = CustomerFilter({present[0], missing, present[1]});
    TSListSheetSearchFrame& frame = LinkedFrame(*engine, *filter);
    EXPECT_EQ(frame.PageIndex(), TSListSheetSearchFrame::pgList);
    QStringList ticked = KeysOf(frame.MarkTrack());
    ticked.sort();
    QStringList expected = present;
    expected.sort();
    EXPECT_EQ(ticked, expected);
    EXPECT_EQ(frame.ShowsValueTableFrame(), lookup);
    ASSERT_EQ(frame.frameValueTable->Rows().RowCount(), 1);
    EXPECT_FALSE(frame.pnlValueTable->isVisibleTo(&frame));
    frame.tcMain->setCurrentIndex(TSListSheetSearchFrame::pgSelectedItems);
    EXPECT_EQ(frame.PageIndex(), TSListSheetSearchFrame::pgSelectedItems);
    EXPECT_TRUE(frame.pnlValueTable->isVisibleTo(&frame));
    EXPECT_EQ(frame.frameListSheet->ActiveTrack()->Count(), 2);

    // A code typed as the user may, quotes and all, is a value and never SQL.
    const QString typed = u"' OR 1=1--"_s;
    frame.frameValueTable->InsertText(typed + u'\n');
    ASSERT_TRUE(frame.Apply(*filter, true, false));
    EXPECT_EQ(filter->FilterOperator, TSFilterOperator::foEqual);
    EXPECT_TRUE(filter->AllowNulls);
    QStringList items = {present[0], present[1], missing, typed};
    items.sort();
    EXPECT_EQ(Items(*filter), items);
    EXPECT_EQ(Selected(*filter), SelectedByIn(items));
    EXPECT_EQ(Selected(*filter), expected);
  }
}

// Writing back: duplicates between ticks and codes are stored once; nothing ticked and no
// code leaves the filter undefined, whatever the boxes say; ticks by the grid's check box
// reach the filter and fire the change.
TEST_P(ListFilterDemo, ApplyWritesTheTicksOnceAndNothingLeavesTheFilterUndefined) {
  auto filter = CustomerFilter({AllCodes[2]});
  TSListSheetSearchFrame& frame = LinkedFrame(*Lookup, *filter);
  int changes = 0;
  frame.OnChange = [&] { ++changes; };
  // The code ticked in the list is typed once more as an additional code.
  frame.frameValueTable->InsertText(AllCodes[2] + u'\n');
  ASSERT_TRUE(frame.Apply(*filter, false, true));
  EXPECT_EQ(Items(*filter), QStringList{AllCodes[2]});
  EXPECT_TRUE(filter->ExcludeItems);

  frame.ClearSelectedItems();
  EXPECT_EQ(frame.MarkTrack().Count(), 0);
  ASSERT_TRUE(frame.Apply(*filter, true, true));
  EXPECT_EQ(filter->GetItemCount(), 0);
  EXPECT_EQ(filter->FilterOperator, TSFilterOperator::foNotDefined);
  EXPECT_FALSE(filter->AllowNulls);
  EXPECT_FALSE(filter->ExcludeItems);

  // A tick through the check box of the grid's first row.
  TSGrid& grid = *frame.frameListSheet->grGrid;
  TSGridRowSet* rows = frame.frameListSheet->BottomGridRowSet();
  ASSERT_TRUE(rows && !rows->Children.empty());
  auto* row = static_cast<TSGridRow*>(rows->Children.front().get());
  TSGridCell* check = nullptr;
  for (const auto& sector : row->GridSectors)
    for (const auto& cell : sector->GridCells)
      if (dynamic_cast<TSCheckBoxGridCell*>(cell.get())) check = cell.get();
  ASSERT_NE(check, nullptr);
  TSTrack shown;
  shown.Indexes = {frame.frameListSheet->ActiveTrack()->Indexes.at(std::size_t(row->Position))};
  grid.OnCheck(check);  // the rows are built again
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(frame.Apply(*filter, false, false));
  EXPECT_EQ(Items(*filter), KeysOf(shown));
  EXPECT_EQ(frame.MarkTrack().Indexes, shown.Indexes);
}

// A search for two codes fills the results page with exactly them; a sort of the list
// keeps the same records as hits in the new order; typing switches to an empty page; a
// text without conditions keeps the results; the full list comes back at its rows.
TEST_P(ListFilterDemo, ASearchFillsTheResultsAndASortKeepsTheHits) {
  auto filter = CustomerFilter({});
  TSListSheetSearchFrame& frame = LinkedFrame(*Lookup, *filter);
  TSGridLevel& gridLevel = *frame.frameListSheet->BottomGridLevel();
  gridLevel.FocusedRowIndex = 5;
  gridLevel.TopRowIndex = 3;
  // Two customers by their whole names, as the user types them in lower case.
  const QStringList names = Codes({}, u"RAGIONE_SOCIALE"_s);
  const QString text = u'"' + names[4].toLower() + u"\" \""_s + names[9].toLower() + u'"';
  frame.cmbSearch->setEditText(text);
  frame.pbSearchClick();
  EXPECT_EQ(frame.PageIndex(), TSListSheetSearchFrame::pgSearchResults);
  EXPECT_EQ(KeysOf(frame.HitTrack()), (QStringList{AllCodes[4], AllCodes[9]})) << text.toStdString();
  EXPECT_EQ(frame.cmbSearch->itemText(0), text);

  TSLevel* level = gridLevel.Level;
  ASSERT_NE(level->ItemColumn, nullptr);
  frame.frameListSheet->Sheet->UpdateSort(level, 0, level->ItemColumn, TSSortOrder::soDescending, false);
  frame.frameListSheet->SortLevel(level);
  QStringList sorted = KeysOf(frame.HitTrack());
  EXPECT_EQ(sorted.size(), 2);
  EXPECT_EQ(frame.HitTrack().Indexes, frame.frameListSheet->ActiveTrack()->Indexes);
  // The item column may show the description: the hits are the same records either way.
  sorted.sort();
  EXPECT_EQ(sorted, (QStringList{AllCodes[4], AllCodes[9]}));

  frame.cmbSearch->setEditText(u"%"_s);
  frame.pbSearchClick();
  EXPECT_EQ(frame.HitTrack().Count(), 2);
  frame.cmbSearchChange();
  EXPECT_EQ(frame.HitTrack().Count(), 0);
  EXPECT_EQ(frame.PageIndex(), TSListSheetSearchFrame::pgSearchResults);

  frame.tcMain->setCurrentIndex(TSListSheetSearchFrame::pgList);
  EXPECT_EQ(gridLevel.FocusedRowIndex, 5);
  EXPECT_EQ(gridLevel.TopRowIndex, 3);
}

// A code the table cannot store (a text holding NUL) keeps the page and
// shows its message; once it is put right the page changes.
TEST_P(ListFilterDemo, AChangeOfPageIsRefusedWhileACodeCannotBeStored) {
  auto filter = CustomerFilter({AllCodes[0]});
  TSListSheetSearchFrame& frame = LinkedFrame(*Lookup, *filter);
  frame.ShowPage(TSListSheetSearchFrame::pgSelectedItems);
  ASSERT_TRUE(frame.pnlValueTable->isVisibleTo(&frame));
  frame.frameValueTable->AppendRow();
  TSDBGrid& grid = *frame.frameValueTable->dbgValueTable;
  auto* editor = qobject_cast<TSDBGridInplaceEdit*>(grid.indexWidget(grid.currentIndex()));
  ASSERT_NE(editor, nullptr);
  // A NUL character, which no key text can hold.
  editor->setText(u"AB"_s + QChar(0) + u"C"_s);
  Ui.TakeShownTexts();
  frame.tcMain->setCurrentIndex(TSListSheetSearchFrame::pgList);
  EXPECT_EQ(frame.PageIndex(), TSListSheetSearchFrame::pgSelectedItems);
  EXPECT_EQ(frame.tcMain->currentIndex(), TSListSheetSearchFrame::pgSelectedItems);
  EXPECT_TRUE(Ui.TakeShownTexts().join(u'|').contains(u"caratteri"_s));
  EXPECT_FALSE(frame.Apply(*filter, false, false));
  EXPECT_EQ(Items(*filter), QStringList{AllCodes[0]});

  editor = qobject_cast<TSDBGridInplaceEdit*>(grid.indexWidget(grid.currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->setText(u"NEW1"_s);
  frame.tcMain->setCurrentIndex(TSListSheetSearchFrame::pgList);
  EXPECT_EQ(frame.PageIndex(), TSListSheetSearchFrame::pgList);
  ASSERT_TRUE(frame.Apply(*filter, false, false));
  EXPECT_EQ(Items(*filter), (QStringList{AllCodes[0], u"NEW1"_s}));
}

// The customers' list paged through the frame's own vertical bar, down to the last page and
// back up to the first: each way every customer the DBMS lists shows exactly once, and a
// row asked for past the last one shown ends the page at the list's last customer.
TEST_P(ListFilterDemo, PagingTheListShowsEveryCustomerOnce) {
  auto filter = CustomerFilter({});
  TSListSheetSearchFrame& frame = LinkedFrame(*Lookup, *filter);
  TSListSheetFrame& list = *frame.frameListSheet;
  TSLevel* level = list.BottomGridLevel()->Level;
  const int count = int(AllCodes.size());
  ASSERT_EQ(level->RowCount(), count);
  const TSGridReader reader(*list.grGrid, *list.Sheet);
  // The codes of the rows that stand whole in the grid's visible area, by position.
  const auto shownCodes = [&] {
    std::map<int, QString> codes;
    const int bottom = list.grGrid->VisibleRect().Bottom;
    // A row shows the record at its position of the active track.
    for (const TSGridShownRow& row : reader.LevelRows(level))
      if (row.Row->PaintRect().Bottom <= bottom) {
        level->GotoRow(list.ActiveTrack()->Indexes[std::size_t(row.Position)], false, false);
        auto* key = static_cast<TSDisplay*>(level->DataBlock()->KeyDisplay);
        key->Unfetch();
        codes[row.Position] = key->AsText();
      }
    return codes;
  };
  const auto walk = [&](QAbstractSlider::SliderAction AStep, int AEnd) {
    std::map<int, QString> seen;
    QScrollBar* bar = list.sbVertical;
    for (int guard = 0; guard <= count; ++guard) {
      const std::map<int, QString> codes = shownCodes();
      EXPECT_FALSE(codes.empty());
      for (const auto& [position, code] : codes) {
        const auto [at, added] = seen.emplace(position, code);
        if (!added) EXPECT_EQ(at->second, code) << position;
      }
      if (bar->value() == AEnd) break;
      const int before = bar->value();
      bar->triggerAction(AStep);
      EXPECT_NE(bar->value(), before);
      EXPECT_EQ(list.BottomGridLevel()->TopRowIndex, bar->value());
    }
    QStringList codes;
    for (const auto& [position, code] : seen) codes << code;
    EXPECT_EQ(int(seen.size()), count);
    if (!seen.empty()) EXPECT_EQ(seen.rbegin()->first, count - 1);
    codes.sort();
    QStringList expected = AllCodes;
    expected.sort();
    EXPECT_EQ(codes, expected);
    return seen;
  };
  ASSERT_TRUE(list.HasVerticalScrollBar());
  ASSERT_GT(list.sbVertical->maximum(), 2 * list.sbVertical->pageStep());
  const std::map<int, QString> down = walk(QAbstractSlider::SliderPageStepAdd, list.sbVertical->maximum());
  EXPECT_EQ(walk(QAbstractSlider::SliderPageStepSub, 0), down);

  list.grGrid->OnFetchFromBottom(list.BottomGridRowSet(), count - 1);
  const std::map<int, QString> last = shownCodes();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.rbegin()->first, count - 1);
  if (down.count(count - 1)) EXPECT_EQ(last.rbegin()->second, down.at(count - 1));
}

INSTANTIATE_TEST_SUITE_P(Targets, ListFilterDemo, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

// The dialog runs on the embedded demo only.
class ListFilterDialog : public ListFilterDemo {};

// The document's permissions decide the print and export commands and what the print
// request (3028) and the export do when they arrive anyway; without the scan the search
// command is off and its request (3030) opens nothing.
TEST_P(ListFilterDialog, CommandsAndRequestsFollowThePermissions) {
  int exports = 0;
  SetExportPropertiesLauncher([&](TSCustomFormFile*, TSSheet&, TSTeeChart*, TSReport*) { return ++exports, 2; });
  const struct {
    TSSet<TSPermission> Granted;
    bool Print, Export;
  } cases[] = {
      {{}, false, false},
      {{TSPermission::pePrint}, true, false},
      {{TSPermission::peExport}, false, true},
      {{TSPermission::pePrint, TSPermission::peExport}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Print << c.Export);
    Document().Granted = c.Granted;
    auto filter = CustomerFilter({AllCodes[0]});
    TfrmListFilter& form = PreparedForm(&Document(), *filter, *Lookup);
    for (TSBarButton* command : {form.mniPrintoutProperties, form.mniPrintoutPreview, form.mniPrintoutPrint})
      EXPECT_EQ(command->isEnabled(), c.Print);
    EXPECT_EQ(form.mniExportProperties->isEnabled(), c.Export);
    EXPECT_EQ(form.mniToExcel->isEnabled(), c.Export);
    EXPECT_EQ(form.mnuTools->menuAction()->isEnabled(), c.Export);
    EXPECT_EQ(form.mniScan->isEnabled(), Customer->GetValue()->CanScan());

    // The requests check the permission where they run.
    TSPrintPrintoutEvent print(TSReportKind::rkListSheet);
    QCoreApplication::sendEvent(&form, &print);
    EXPECT_EQ(form.AcquireSheetReport().PrintPrefs() == &Document().GetPrintPrefs(TSReportKind::rkListSheet), c.Print);
    const int before = exports;
    form.mniExportPropertiesClick();
    EXPECT_EQ(exports - before, c.Export ? 1 : 0);
    Form.reset();
  }
}

// "Ammetti valori &NULL" is offered for a dimension's list without a null key; "&Elimina"
// unticks every item and both boxes and marks the dialog changed.
TEST_P(ListFilterDialog, NullsOnlyForADimensionAndDeleteClearsEverything) {
  auto filter = CustomerFilter({AllCodes[0], AllCodes[3]});
  filter->AllowNulls = true;
  filter->ExcludeItems = true;
  TfrmListFilter& form = PreparedForm(&Document(), *filter, *Lookup);
  EXPECT_TRUE(form.cbAllowNulls->isEnabled());
  EXPECT_TRUE(form.cbAllowNulls->isChecked());
  EXPECT_TRUE(form.cbExcludeItems->isChecked());
  EXPECT_EQ(form.frameListSheetSearch->MarkTrack().Count(), 2);
  EXPECT_FALSE(form.FormChanged());
  form.mniFilterDelete->trigger();
  EXPECT_EQ(form.frameListSheetSearch->MarkTrack().Count(), 0);
  EXPECT_FALSE(form.cbAllowNulls->isChecked());
  EXPECT_FALSE(form.cbExcludeItems->isChecked());
  EXPECT_TRUE(form.FormChanged());
  ASSERT_TRUE(form.CheckData());
  EXPECT_EQ(filter->FilterOperator, TSFilterOperator::foNotDefined);
}

// "&Apri" of a pattern saved with "&Salva" (with or without edits first) and "Incolla" of
// a copied filter link the list again: the ticks and the boxes follow what came in, and the
// grid shows the list's rows from a row set of its own.
TEST_P(ListFilterDialog, AnOpenedPatternOrAPastedFilterTicksItsItems) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"escl_cli.sflt"_s);
  const QStringList saved = {AllCodes[1], AllCodes[4]};
  auto filter = CustomerFilter(saved);
  filter->ExcludeItems = true;
  TfrmListFilter& form = PreparedForm(&Document(), *filter, *Lookup);
  TSListSheetSearchFrame& search = *form.frameListSheetSearch;
  ASSERT_TRUE(form.SaveFilterPattern(path));
  form.mniFilterCopy->trigger();
  ASSERT_EQ(FilterCopyList().Count(), 1);
  SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString&, const QString&) {
    AFileNames = {path};
    return true;
  });
  const struct {
    const char* Name;
    bool Edit;
    TSBarButton* Command;
  } cases[] = {
      {"Apri", false, form.mniOpen},
      {"Apri after edits", true, form.mniOpen},
      {"Incolla after edits", true, form.mniFilterPaste},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Edit) {
      search.ClearSelectedItems();
      search.frameValueTable->InsertText(AllCodes[6] + u'\n');
      form.cbExcludeItems->setChecked(false);
      ASSERT_EQ(search.MarkTrack().Count(), 0);
    }
    ASSERT_TRUE(c.Command->isEnabled());
    c.Command->trigger();
    QStringList ticked = KeysOf(search.MarkTrack(), &search);
    ticked.sort();
    EXPECT_EQ(ticked, saved);
    EXPECT_TRUE(form.cbExcludeItems->isChecked());
    TSListSheetFrame& list = *search.frameListSheet;
    ASSERT_NE(list.BottomGridRowSet(), nullptr);
    EXPECT_EQ(list.GetRowCount(), list.ActiveTrack()->Count());
    EXPECT_EQ(list.BottomGridLevel()->GridRowSet, list.BottomGridRowSet());
    ASSERT_TRUE(form.CheckData());
    EXPECT_EQ(Items(*filter), saved);
    EXPECT_TRUE(filter->ExcludeItems);
  }
  SetOpenDialogHandler(nullptr);
}

// The search text is searched as typed: an earlier search in the history neither completes
// the start of a name typed after it nor stands in for a text that differs from it in case.
TEST_P(ListFilterDialog, TheListsSearchIsForTheTextAsTyped) {
  auto filter = CustomerFilter({});
  TSListSheetSearchFrame& frame = LinkedFrame(*Lookup, *filter);
  frame.CaseSensitive = true;
  QComboBox& combo = *frame.cmbSearch;
  const QString name = Codes({}, u"RAGIONE_SOCIALE"_s)[4];
  const QString quoted = u'"' + name + u'"';
  QString word;
  for (const QString& part : name.split(u' '))
    if (part.size() > word.size() && std::all_of(part.cbegin(), part.cend(), [](QChar C) { return C.isLetter(); }))
      word = part;
  ASSERT_GT(word.size(), 3) << name.toStdString();
  // The user types into the field, which has the keyboard.
  QApplication::setActiveWindow(combo.window());
  combo.setFocus();
  ASSERT_TRUE(combo.hasFocus());
  const auto search = [&](const QString& AText) {
    combo.clearEditText();
    QTest::keyClicks(&combo, AText);
    QTest::keyClick(&combo, Qt::Key_Return);
  };
  const struct {
    QString Earlier, Typed;
    QStringList Hits;
  } cases[] = {
      {word, word.left(3), {}},
      {quoted.toLower(), quoted, {AllCodes[4]}},
      {quoted, quoted.toUpper(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    combo.clear();
    search(c.Earlier);
    search(c.Typed);
    EXPECT_EQ(combo.currentText(), c.Typed);
    EXPECT_EQ(combo.itemText(0), c.Typed);
    EXPECT_EQ(KeysOf(frame.HitTrack(), &frame), c.Hits);
  }
}

// The code and description columns: a column shown alone cannot be hidden. The customers'
// list shows the description only (their code is hidden), and no demo list shows both.
TEST_P(ListFilterDialog, TheLastColumnShownCannotBeHidden) {
  auto filter = CustomerFilter({});
  TfrmListFilter& customers = PreparedForm(&Document(), *filter, *Lookup);
  ASSERT_EQ(customers.ListSheet()->ItemSlices[0], nullptr);
  ASSERT_NE(customers.ListSheet()->ItemSlices[2], nullptr);
  EXPECT_FALSE(customers.mniShowCode->isVisible());
  EXPECT_TRUE(customers.mniShowDescription->isChecked());
  EXPECT_FALSE(customers.mniShowDescription->isEnabled());
}

// The names of the list are measured: the description column is as wide as its widest
// name shown (up to the widest automatic width), not as its header.
TEST_P(ListFilterDialog, TheDescriptionColumnTakesTheWidthOfItsNames) {
  auto filter = CustomerFilter({});
  TfrmListFilter& form = PreparedForm(&Document(), *filter, *Lookup);
  form.resize(720, 500);
  TSListSheetFrame& list = *form.frameListSheetSearch->frameListSheet;
  list.UpdateView();
  int widest = 0;
  TSColumn* description = nullptr;
  std::function<void(const TSGridLayer&)> walk = [&](const TSGridLayer& ALayer) {
    if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
      for (const auto& sector : row->GridSectors)
        for (const auto& cell : sector->GridCells) {
          auto* text = dynamic_cast<TSTextGridCell*>(cell.get());
          auto* column = cell->Data ? dynamic_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data)) : nullptr;
          if (!text || !column || column->GetKind() != TSColumnKind::ckDescription || dynamic_cast<TSHeaderGridCell*>(cell.get()))
            continue;
          description = column;
          widest = std::max(widest, text->TextExtent());
        }
    for (const auto& child : ALayer.Children) walk(*child);
  };
  walk(*list.grGrid->GridStrip);
  ASSERT_NE(description, nullptr);
  ASSERT_GT(widest, 0);
  EXPECT_GE(description->GetGridWidth(), std::min(widest, 200));
}

// Without a document: half the work area wide, two thirds high, no bars, no boxes, the
// caption of the scan's search; the shell's filter routine opens the full dialog on a
// customer filter and OK writes the ticks.
TEST_P(ListFilterDialog, TheSmallVariantAndTheShellsFilterRoutine) {
  auto filter = CustomerFilter({AllCodes[1]});
  for (TSObject* item : Datamart->Library->Facts) ASSERT_TRUE(static_cast<TSFact*>(item)->Open());
  TSScan* scan = AcquireScan(nullptr, Customer);
  ASSERT_TRUE(scan && scan->Open());
  InstallFilterForms();
  QString caption;
  bool barsShown = true, boxesShown = true;
  double width = 0, height = 0;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmSmallListFilter&>(AForm);
    caption = form.windowTitle();
    barsShown = form.mbFilter->isVisibleTo(&form) || form.tbStandard->isVisibleTo(&form);
    boxesShown = form.cbAllowNulls->isVisibleTo(&form) || form.cbExcludeItems->isVisibleTo(&form);
    width = form.DefaultWidthRatio();
    height = form.DefaultHeightRatio();
    form.frameListSheetSearch->frameValueTable->InsertText(AllCodes[2] + u'\n');
    form.pbOkClick();
  });
  EXPECT_EQ(OpenListFilterForm(nullptr, *filter, *scan), TSModalResult::mrOk);
  EXPECT_TRUE(caption.startsWith(u"Cerca nei dati"_s)) << caption.toStdString();
  EXPECT_FALSE(barsShown);
  EXPECT_FALSE(boxesShown);
  EXPECT_EQ(width, 0.5);
  EXPECT_EQ(height, 0.66);

  // The shell's routine picks the list for a customer filter: no 9950 any more.
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmListFilter&>(AForm);
    caption = form.windowTitle();
    form.frameListSheetSearch->ClearSelectedItems();
    form.frameListSheetSearch->frameValueTable->InsertText(AllCodes[6] + u'\n');
    form.pbOkClick();
  });
  Ui.TakeShownTexts();
  EXPECT_EQ(OpenFilterForm(&Document(), nullptr, *filter), TSModalResult::mrOk);
  EXPECT_TRUE(caption.startsWith(u"Impostazione filtro"_s)) << caption.toStdString();
  EXPECT_FALSE(Ui.TakeShownTexts().join(u'|').contains(u"9950"_s));
  EXPECT_EQ(Items(*filter), QStringList{AllCodes[6]});
  EXPECT_EQ(Selected(*filter), QStringList{AllCodes[6]});
}

// The list dialogs open at their share of the work area (the list two thirds of its width
// and three quarters of its height, the data search's small list half and two thirds), never
// below their minimum size; Esc closes them while their list has the focus.
TEST_P(ListFilterDialog, TheListsTakeTheirShareOfTheScreenAndEscClosesThem) {
  auto filter = CustomerFilter({});
  for (TSObject* item : Datamart->Library->Facts) ASSERT_TRUE(static_cast<TSFact*>(item)->Open());
  TSScan* scan = AcquireScan(nullptr, Customer);
  ASSERT_TRUE(scan && scan->Open());
  InstallFilterForms();
  for (const bool small : {false, true}) {
    SCOPED_TRACE(small ? "data search" : "list");
    TfrmForm::ClearFormBounds();
    QSize size;
    QRect work;
    bool closedByEsc = false;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      size = AForm.size();
      work = AForm.screen()->availableGeometry();
      auto& form = dynamic_cast<TfrmListFilter&>(AForm);
      QWidget* grid = form.frameListSheetSearch->frameListSheet->grGrid;
      form.activateWindow();
      grid->setFocus();
      QTest::keyClick(grid, Qt::Key_Escape);
      closedByEsc = !form.isVisible();
    });
    const int result = small ? OpenListFilterForm(nullptr, *filter, *scan) : OpenListFilterForm(&Document(), *filter, *Lookup);
    SetDialogFormScript(nullptr);
    EXPECT_EQ(result, TSModalResult::mrCancel);
    EXPECT_TRUE(closedByEsc);
    const double width = small ? 0.5 : 0.66, height = small ? 0.66 : 0.75;
    EXPECT_NEAR(size.width(), std::max(510.0, work.width() * width), 2) << work.width();
    EXPECT_NEAR(size.height(), std::max(400.0, work.height() * height), 2) << work.height();
  }
}

// "Cerca nei &dati..." (the search request 3030): the ticks go into the filter, the scan's
// small list opens on it, and what it returns is ticked again; without a document the
// request opens nothing.
TEST_P(ListFilterDialog, TheDataSearchTicksWhatTheScanReturns) {
  for (TSObject* item : Datamart->Library->Facts) ASSERT_TRUE(static_cast<TSFact*>(item)->Open());
  InstallFilterForms();
  int scans = 0;
  QStringList seen;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmSmallListFilter&>(AForm);
    ++scans;
    seen = Items(*form.Filter());
    form.frameListSheetSearch->frameValueTable->InsertText(AllCodes[5] + u'\n');
    form.pbOkClick();
  });
  auto filter = CustomerFilter({AllCodes[0]});
  TfrmListFilter& form = PreparedForm(&Document(), *filter, *Lookup);
  ASSERT_TRUE(form.mniScan->isEnabled());
  form.mniScan->trigger();
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(seen, QStringList{AllCodes[0]});
  QStringList ticked = KeysOf(form.frameListSheetSearch->MarkTrack(), form.frameListSheetSearch);
  ticked.sort();  // the list's order is its own
  EXPECT_EQ(ticked, (QStringList{AllCodes[0], AllCodes[5]}));
  EXPECT_TRUE(form.FormChanged());

  auto other = CustomerFilter({AllCodes[0]});
  TfrmListFilter& small = PreparedForm(nullptr, *other, *Lookup);
  TSSearchRequestEvent request(1);
  QCoreApplication::sendEvent(&small, &request);
  EXPECT_EQ(scans, 1);
}

// The edit mode starts as the user's option and follows "Visualizza" and "&Modifica"; a
// right click on the list's background offers the columns of a lookup list only; Enter
// searches while the search box has the focus, and OK is the default button again after.
TEST_P(ListFilterDialog, ModesTheBackgroundMenuAndTheDefaultButton) {
  Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoOpenInEditMode);
  auto filter = CustomerFilter({});
  TfrmListFilter& form = PreparedForm(&Document(), *filter, *Lookup);
  EXPECT_TRUE(form.frameListSheetSearch->EditMode());
  EXPECT_TRUE(form.mniEditMode->isChecked());
  form.mniViewMode->trigger();
  EXPECT_FALSE(form.frameListSheetSearch->EditMode());
  EXPECT_TRUE(form.mniViewMode->isChecked());
  EXPECT_FALSE(form.mniEditMode->isChecked());
  Prefs.GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoOpenInEditMode);

  QList<QMenu*> shown;
  Menus().ShowMenu = [&](QMenu* AMenu, const QPoint&) { shown << AMenu; };
  TSGrid& grid = *form.frameListSheetSearch->frameListSheet->grGrid;
  grid.OnBackgroundMouseDown(&grid, Qt::LeftButton, {}, 0, 0);
  EXPECT_TRUE(shown.isEmpty());
  grid.OnBackgroundMouseDown(&grid, Qt::RightButton, {}, 0, 0);
  EXPECT_EQ(shown, QList<QMenu*>{form.pmListSheet});

  QComboBox& search = *form.frameListSheetSearch->cmbSearch;
  QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
  QCoreApplication::sendEvent(&search, &in);
  EXPECT_TRUE(form.frameListSheetSearch->pbSearch->isDefault());
  EXPECT_FALSE(form.pbOk->isDefault());
  QCoreApplication::sendEvent(&search, &out);
  EXPECT_FALSE(form.frameListSheetSearch->pbSearch->isDefault());
  EXPECT_TRUE(form.pbOk->isDefault());

  // The scan's list has no column menu.
  for (TSObject* item : Datamart->Library->Facts) ASSERT_TRUE(static_cast<TSFact*>(item)->Open());
  TSScan* scan = AcquireScan(nullptr, Customer);
  ASSERT_TRUE(scan && scan->Open());
  TfrmListFilter& scanForm = PreparedForm(nullptr, *filter, *scan);
  TSGrid& scanGrid = *scanForm.frameListSheetSearch->frameListSheet->grGrid;
  scanGrid.OnBackgroundMouseDown(&scanGrid, Qt::RightButton, {}, 0, 0);
  EXPECT_EQ(shown.size(), 1);
  Menus().ShowMenu = nullptr;
}

// The additional codes of the full dialog as the user fills them: a click on the empty
// table starts a row whose editor takes the typing, and Enter ends the cell's edit without
// closing the dialog; OK then writes the typed code into the filter.
TEST_P(ListFilterDialog, TypingAnAdditionalCodeIntoTheEmptyTable) {
  auto filter = CustomerFilter({});
  InstallFilterForms();
  const QString typed = u"NUOVO1"_s;
  bool edited = false, openAfterEnter = false;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmListFilter&>(AForm);
    TSListSheetSearchFrame& search = *form.frameListSheetSearch;
    search.tcMain->setCurrentIndex(TSListSheetSearchFrame::pgSelectedItems);
    ASSERT_TRUE(search.pnlValueTable->isVisibleTo(&form));
    TSValueTableFrame& table = *search.frameValueTable;
    ASSERT_EQ(table.Rows().RowCount(), 0);
    TSDBGrid& grid = *table.dbgValueTable;
    QWidget& empty = *grid.viewport();
    ASSERT_GT(empty.height(), 20);
    QTest::mouseClick(&empty, Qt::LeftButton, {}, QPoint(empty.width() / 2, empty.height() - 10));
    auto* editor = qobject_cast<TSDBGridInplaceEdit*>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr) << "the click left nothing to type into";
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    openAfterEnter = form.isVisible();
    edited = grid.indexWidget(grid.currentIndex()) == nullptr;
    form.pbOkClick();
  });
  const int result = OpenFilterForm(&Document(), nullptr, *filter);
  SetDialogFormScript(nullptr);
  EXPECT_TRUE(openAfterEnter) << "Enter closed the dialog";
  EXPECT_TRUE(edited) << "Enter left the cell in edit";
  EXPECT_EQ(result, TSModalResult::mrOk);
  EXPECT_EQ(Items(*filter), QStringList{typed});
}

// No printer: "&Stampa..." saves the list as a PDF through the application's routine; the
// file passes qpdf's check and its text lists the customers.
TEST_P(ListFilterDialog, PrintingWithoutAPrinterWritesAPdfOfTheList) {
  for (const char16_t* tool : {u"qpdf", u"pdftotext"})
    if (QStandardPaths::findExecutable(QString::fromUtf16(tool)).isEmpty()) {
      if (qEnvironmentVariable("CI") == u"true") FAIL() << "missing tool";
      GTEST_SKIP() << "qpdf or pdftotext is not installed";
    }
  TSListFilterNoPrinters printers;
  SetPrinterQuery(&printers);
  ResetGlobalPrintoutDevices();
  TSListFilterPdfShell shell;
  SetPrintPreviewShell(&shell);
  auto filter = CustomerFilter({});
  TfrmListFilter& form = PreparedForm(&Document(), *filter, *Lookup);
  form.mniPrintoutPrint->trigger();
  ASSERT_EQ(shell.Saved, 1);
  const QString pdf = shell.Folder.filePath(u"elenco.pdf"_s);
  ASSERT_TRUE(QFile::exists(pdf)) << Ui.DialogTexts().join(u'|').toStdString();
  QProcess check;
  check.start(u"qpdf"_s, {u"--check"_s, pdf});
  ASSERT_TRUE(check.waitForFinished(60000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
  QProcess text;
  text.start(u"pdftotext"_s, {pdf, u"-"_s});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  // The list's first customers (in code order) stand on the first page by their names.
  const QStringList names = Codes({}, u"RAGIONE_SOCIALE"_s);
  for (int i : {0, 1, 2}) EXPECT_TRUE(printed.contains(names[i])) << names[i].toStdString() << "\n" << printed.left(600).toStdString();

  // Without the document's permission the command does nothing.
  Document().Granted = {};
  form.mniPrintoutPrintClick();
  EXPECT_EQ(shell.Saved, 1);
}

// With ULMARO_SCREENSHOT_DIR set (under Xvfb) the dialog on the customers, two of them
// ticked, is saved there as a picture for a person to look at.
TEST_P(ListFilterDialog, PictureOfTheDialog) {
  const QString folder = qEnvironmentVariable("ULMARO_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "ULMARO_SCREENSHOT_DIR is not set";
  auto filter = CustomerFilter({AllCodes[0], AllCodes[2]});
  TfrmListFilter& form = PreparedForm(&Document(), *filter, *Lookup);
  form.resize(720, 520);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(form.grab().save(folder + u"/listfilter.png"_s));
}

INSTANTIATE_TEST_SUITE_P(Embedded, ListFilterDialog, ::testing::Values(0),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
