// The response-sheet frame's modes and sheet update on the demo's amounts by region,
// province and customer: the mark and shelf matrix, level modes under protection, the
// positions UpdateSheet keeps, a reopen that fails, and filters saved from grid cells.
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "designer/blanklevelentitiesform.h"
#include "designer/scriptform.h"
#include "foundation/datetime.h"
#include "foundation/formatsettings.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "support/responsesheetreader.h"
#include "foundation/systemstrings.h"
#include "designer/responsesheetforms.h"
#include "gui/virtualtree.h"
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include "formats/filterpattern.h"
#include "formats/leveloption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "repository/customvalue.h"
#include "query/shot.h"
#include "repository/filter.h"
#include "responsesheetframefixture.h"
#include "support/filesizelimit.h"
#include "shell/customform.h"
#include "shell/filtercopylist.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "gui/gridlayer.h"

using namespace ulmaro::test;

namespace {

// Gives each test its own frame fixture, so modes, options and levels changed by one test do not
// reach the next. The fixture is built as a member before SetUp runs, and SetUp checks that this
// worked before it touches the sheet.
class ResponseSheetFrameModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the frame
    // and the sheet without checking them again.
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    // The totals option is set before ShowFrame, so the frame is already first shown with it.
    F.Sheet().AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowTotals);
    F.ShowFrame();
  }
  TSResponseSheetFrame& Frame() { return *F.Frame; }
  TSResponseSheetFrameFixture F;
};

TEST_F(ResponseSheetFrameModesTest, MarkAndShelfModesExcludeEachOtherAndReopenOnlyForShelves) {
  using SM = TSSheetMode;
  // Each row gives the modes before, the mode toggled, the modes expected after and whether the
  // sheet must reopen. Third row: from shelves, toggling mark drops smShelf, sets smMark and
  // reopens, because the shelves went away.
  const struct {
    TSSheetModes Before;
    SM Toggled;
    TSSheetModes After;
    // True in exactly the rows where smShelf is in Before or in After; switching mark or alarm
    // alone keeps the open sheet.
    bool Reopened;
  } cases[] = {
      {{SM::smMark}, SM::smMark, {}, false},
      {{}, SM::smMark, {SM::smMark}, false},
      {{SM::smShelf}, SM::smMark, {SM::smMark}, true},
      {{}, SM::smShelf, {SM::smShelf}, true},
      {{SM::smMark}, SM::smShelf, {SM::smShelf}, true},
      {{SM::smShelf}, SM::smShelf, {}, true},
      {{}, SM::smAlarm, {SM::smAlarm}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EnumName(c.Toggled).toStdString() + " from " + std::to_string(c.Before.ToBits()));
    TSResponseSheet& sheet = F.Sheet();
    // The starting modes are written straight into the sheet, not toggled, so this step reopens
    // nothing and each row starts from its own Before, whatever the previous row left.
    sheet.SheetModes = c.Before;
    sheet.IsMarked = c.Before.Contains(SM::smMark);
    // The level's address is the evidence of a reopen: new grid levels are built, so the pointer
    // differs afterwards. It is compared and not dereferenced, since the toggle may have destroyed
    // the level it points to.
    const TSGridLevel* before = Frame().GridLevel(1);
    Frame().ToggleSheetMode(c.Toggled);
    EXPECT_EQ(sheet.SheetModes, c.After);
    EXPECT_EQ(Frame().GridLevel(1) != before, c.Reopened);
    EXPECT_TRUE(sheet.Opened());
    // Fatal, because the next row asks for GridLevel(1) again and needs a filled grid.
    ASSERT_GT(Frame().GridLevelCount(), 0);
    // Leaving mark mode, directly or for shelves, forgets the marks.
    if (c.Before.Contains(SM::smMark) && !c.After.Contains(SM::smMark)) {
      // Reached by the first row (mark to nothing) and the fifth (mark to shelves).
      EXPECT_FALSE(sheet.IsMarked);
    }
  }
}

// Tries the same icon with the top mode protected and then unprotected. The expected values are
// relative to the mode's starting value, so the test does not depend on the sheet's default.
TEST_F(ResponseSheetFrameModesTest, ALevelModeIconTogglesOnlyWhatTheSheetAllows) {
  TSLevel& provinces = F.Level(2);
  ASSERT_NE(provinces.LevelOption, nullptr);
  // This reference is read only until the first, refused toggle. After the accepted one the level
  // and its option are fetched again, so the check does not rely on the old objects surviving.
  TSLevelModes& modes = provinces.LevelOption->LevelModes;
  const bool top = modes.TopMode;
  F.Sheet().ProtectionKinds.Include(TSProtectionKind::prkResponseSheetTopMode);
  Frame().ToggleLevelMode(&provinces, TSResponseSheetFrame::TopModeImageTag);
  EXPECT_EQ(modes.TopMode, top);
  F.Sheet().ProtectionKinds.Exclude(TSProtectionKind::prkResponseSheetTopMode);
  Frame().ToggleLevelMode(&provinces, TSResponseSheetFrame::TopModeImageTag);
  ASSERT_NE(F.Level(2).LevelOption, nullptr);
  EXPECT_EQ(F.Level(2).LevelOption->LevelModes.TopMode, !top);
  // An image tag without a mode changes nothing.
  Frame().ToggleLevelMode(&F.Level(2), 7);
  EXPECT_EQ(F.Level(2).LevelOption->LevelModes.TopMode, !top);
}

TEST_F(ResponseSheetFrameModesTest, UpdateSheetKeepsTopRowsWhereTheRowCountStayed) {
  // Drilled into the first region: the provinces are at the bottom.
  Frame().GridLevel(1)->FocusedRowIndex = 0;
  // The drill follows the row focused just above, so that index has to be set first.
  Frame().DrillDown(Frame().GridLevel(1), true, false, true);
  Frame().UpdateView();
  ASSERT_EQ(Frame().BottomGridLevel()->Level, &F.Level(2));
  const int provinces = F.Level(2).RowCount();
  // With a single province, top row 1 would not exist and a limit of one would not change the row
  // count, so both halves of the test need at least two.
  ASSERT_GT(provinces, 1);
  // Scrolled to row 1 because a lost position would show as 0; the regions stay at 0.
  Frame().GridLevel(2)->TopRowIndex = 1;
  Frame().GridLevel(1)->TopRowIndex = 0;
  ASSERT_TRUE(Frame().UpdateSheet(true));
  EXPECT_EQ(F.Level(2).RowCount(), provinces);
  EXPECT_EQ(Frame().GridLevel(2)->TopRowIndex, 1);
  // Keeping only the first province changes the row count: that level starts at the top.
  TSLevelModes& modes = F.Level(2).LevelOption->LevelModes;
  // The four settings only change the level's option; the rows follow at the next UpdateSheet.
  // With more than one province before, a limit of 1 must alter the count, and the position 1 kept
  // by the first update has to fall back to 0.
  modes.TopModeKind = TSTopModeKind::tmkCount;
  modes.TopModeLimit = 1;
  modes.PackKind = TSPackKind::pkNone;
  modes.TopMode = true;
  ASSERT_TRUE(Frame().UpdateSheet(true));
  EXPECT_NE(F.Level(2).RowCount(), provinces);
  EXPECT_EQ(Frame().GridLevel(2)->TopRowIndex, 0);
}

TEST_F(ResponseSheetFrameModesTest, AFailedReopenLeavesAnEmptyGridAndNoStackBehind) {
  TSResponseSheet& sheet = F.Sheet();
  // A copy of the level entities taken while the sheet is open. Both updates receive it, so the
  // second one can rebuild the sheet although the first left it closed.
  TSList levels(false);
  levels.Assign(&sheet.LevelEntities);
  // Without its shot the response has no data stack to give.
  std::unique_ptr<TSShot> shot = std::move(sheet.Response->Shot);
  EXPECT_FALSE(Frame().UpdateSheet(true, &levels));
  // Put back right after the failing call. The expectation above is not fatal, so the shot returns
  // to the response even when that check fails.
  sheet.Response->Shot = std::move(shot);
  EXPECT_FALSE(sheet.Opened());
  EXPECT_EQ(Frame().GridLevelCount(), 0);
  // Checks the grid itself as well as the frame's list of levels: no row set of the old levels may
  // stay in the strip.
  EXPECT_TRUE(F.Frame->grGrid->GridStrip->Children.empty());
  // Nothing is compared here; the call has to get through a frame without levels.
  Frame().UpdateView();
  // The request's levels bring the sheet back.
  EXPECT_TRUE(Frame().UpdateSheet(true, &levels));
  EXPECT_TRUE(sheet.Opened());
  EXPECT_GT(Frame().GridLevelCount(), 0);
}

TEST_F(ResponseSheetFrameModesTest, AFilterFromCellsGoesToTheCopyListOrToAPatternFile) {
  // Only the level is set and the other fields keep their defaults, so the filter is made from the
  // region level and not from a chosen row.
  TSSheetFilterCell cell;
  cell.Level = &F.Level(1);
  std::unique_ptr<TSFilter> filter = F.Sheet().CreateFilter(cell);
  ASSERT_NE(filter, nullptr);
  // Noted now because the filter is moved away below; the pattern read back from the file must
  // have the same number of items.
  const int items = filter->GetItemCount();
  ASSERT_GT(items, 0);
  // The copy replaces the filters copied before.
  FilterCopyList().Clear();
  // Two filters are put in first so that replacing can be told from adding: adding would end with
  // three, replacing ends with one.
  FilterCopyList().Add(new TSFilter);
  FilterCopyList().Add(new TSFilter);
  // The raw address outlives the move of the unique_ptr. Finding it in the list shows that the
  // list took this very object and not a duplicate.
  TSFilter* copied = filter.get();
  Frame().SaveFilter(std::move(filter), true);
  ASSERT_EQ(FilterCopyList().Count(), 1);
  EXPECT_EQ(FilterCopyList()[0], copied);
  FilterCopyList().Clear();

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("regioni.sflt"));
  QString asked;
  // Stands in for the save dialog: returning true means accepted, the chosen name goes back
  // through AFileName, and the extension offered is noted for the check below.
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString& ADefaultExt, const QString&) {
    asked = ADefaultExt;
    AFileName = path;
    return true;
  });
  Frame().SaveFilter(F.Sheet().CreateFilter(cell), false);
  // The handler refers to locals of this test, so it is taken out as soon as the save is done.
  SetSaveDialogHandler(nullptr);
  EXPECT_EQ(asked, QStringLiteral("sflt"));
  TSFilterPattern pattern;
  pattern.Datamart = F.Sheet().GetDatamart();
  ASSERT_TRUE(pattern.LoadFromFile(path));
  ASSERT_NE(pattern.Filter, nullptr);
  EXPECT_EQ(pattern.Filter->GetItemCount(), items);
  // A cancelled dialog writes nothing.
  SetSaveDialogHandler([](QString&, const QString&, const QString&, const QString&) { return false; });
  Frame().SaveFilter(F.Sheet().CreateFilter(cell), false);
  SetSaveDialogHandler(nullptr);
  // The one file is regioni.sflt from the accepted save; a second would mean that the cancelled
  // dialog wrote something.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
  // A write that fails says so, naming the file, and leaves the file already there whole.
  const QByteArray before = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    AFileName = path;
    return true;
  });
  // Drops dialogs recorded earlier, so the comparison below covers the whole list and proves that
  // exactly one message appeared.
  F.Ui.Dialogs.clear();
  {
    // The block confines the limit to this one save; it is over before the file is opened again
    // for reading.
    TSFileSizeLimit full(1);
    Frame().SaveFilter(F.Sheet().CreateFilter(cell), false);
  }
  SetSaveDialogHandler(nullptr);
  EXPECT_EQ(F.Ui.DialogTexts(),
            QStringList{QStringLiteral("Impossibile accedere a '") + path +
                        QStringLiteral("'. Il file potrebbe essere aperto da un altro utente.")});
  QFile after(path);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  // Byte for byte equality shows that the failed write did not truncate or partly overwrite the
  // earlier file.
  EXPECT_EQ(after.readAll(), before);
}

// The view page above the frame: it counts the changes the frame reports.
class TSCountingViewFrame : public TSViewFrame {
 public:
  // Tests create this view on the stack and lend its address to the frame, so they must set
  // ViewFrame back to nullptr before it goes out of scope.
  TSCountingViewFrame() : TSViewFrame(nullptr) {}
  // Left empty because there is no page content to refresh behind this view.
  void UpdateContent() override {}
  void FrameChanged() override { ++Changes; }
  int Changes = 0;
};

// What a scripted dialog answers and saw.
struct TSScriptedDialogScript {
  // Cancel is the default, so a script reset with {} closes the next dialog without applying
  // anything.
  int Answer = TSModalResult::mrCancel;
  // Object and Level are filled in when a scripted dialog is opened. They stay nullptr until then,
  // which shows whether the launcher passed its argument on.
  TSSheetObject* Object = nullptr;
  TSLevel* Level = nullptr;
  int Applied = 0;
  // Run while the alarm dialog is open.
  std::function<void(TSQuantityColumn*)> OnAlarm;
};
// The registered makers take no arguments, so a test cannot hand data to the dialog they build;
// this one shared object carries it both ways. It lives as long as the program, so a test has to
// reset it before relying on its values.
TSScriptedDialogScript& DialogScript() {
  static TSScriptedDialogScript script;
  return script;
}

// The modal loop presses Ok (the dialog counting as changed) or ends with the answer.
template <class TBase>
class TfrmScriptedResponseSheetDialog : public TBase {
 protected:
  // Replaces the real apply step: the call is counted and nothing is written to the sheet.
  void InternalApply() override { ++DialogScript().Applied; }
  // Takes the place of waiting for a user. Any answer but Ok is returned directly, without
  // touching the dialog. Ok goes through the dialog's own click handler and returns the result
  // that handler set, so applying and closing are exercised too.
  int RunModalLoop() override {
    if (DialogScript().Answer != TSModalResult::mrOk) return DialogScript().Answer;
    // Comes before the click, since the button's result is what makes the dialog count as changed.
    // The this-> is required because the members belong to a base that depends on TBase and would
    // not be found otherwise.
    this->SetOkButtonModalResult(TSModalResult::mrOk);
    this->pbOkClick();
    return this->result();
  }
};

// Records the object it was opened on without calling the base's opening step, so the test sees
// exactly what the launcher passed.
class TfrmScriptedSheetObject : public TfrmScriptedResponseSheetDialog<TfrmSheetObjectForm> {
 protected:
  void InternalOpenSheetObject(TSResponseSheetFrame*, TSSheetObject* AObject) override { DialogScript().Object = AObject; }
};
// Opened for the frame as a whole, so there is no argument to record.
class TfrmScriptedFrameDialog : public TfrmScriptedResponseSheetDialog<TfrmResponseSheetForm> {};
class TfrmScriptedTopMode : public TfrmScriptedResponseSheetDialog<TfrmLevelForm> {
 protected:
  void InternalOpenLevel(TSResponseSheetFrame*, TSLevel* ALevel) override { DialogScript().Level = ALevel; }
};
// Hands the column to the script's hook as the dialog opens, which lets a test change the column's
// alarm before Ok or Cancel is answered. The style is ignored.
class TfrmScriptedAlarm : public TfrmScriptedResponseSheetDialog<TfrmAlarmOptionForm> {
 protected:
  void InternalOpenAlarmOption(TSResponseSheetFrame*, TSQuantityColumn* AColumn, TSSheetStyle*) override {
    if (DialogScript().OnAlarm) DialogScript().OnAlarm(AColumn);
  }
};


// The grid's in-place editor never opens: in edit mode, with the format not protected, the
// frame's own text dialog edits the cell instead.
TEST_F(ResponseSheetFrameModesTest, TheGridNeverEditsInPlace) {
  // The text dialog is cancelled at once: only its opening counts.
  class TfrmCancelledScript : public TfrmScript {
   protected:
    int RunModalLoop() override { return TSModalResult::mrCancel; }
  };
  int opened = 0;
  // Counts when the frame asks for the dialog, so an opening is noticed even though the dialog
  // closes at once.
  SetScriptFormMaker([&opened] {
    ++opened;
    return std::make_unique<TfrmCancelledScript>();
  });
  TSCountingViewFrame view;
  Frame().ViewFrame = &view;
  // A section's header: its text is edited in the frame's dialog.
  TSGrid grid;
  TSGridCellStyle style;
  // Builds by hand the smallest chain the handler needs, row set, row, sector and header cell, so
  // the cell can be passed to it without laying out the sheet.
  TSGridRowSet* set = TSGridRowSet::Create(grid.GridStrip.get(), 0, 1, {}, -1);
  TSGridSector* sector = TSGridSector::Create(TSGridRow::Create(set, 0), grid.GridBand.get(), &style);
  TSGridCell* cell = TSGridCell::Create<TSHeaderGridCell>(sector, -1, 40, 0, 0);
  // Ties the cell to the data band's first section, whose text the dialog would edit.
  cell->Data = static_cast<TSSheetObject*>(F.Sheet().DataBand->Sections.front().get());
  // The dialog opens only in the last row: outside edit mode, or with the format protected, the
  // count stays 0.
  const struct {
    bool EditMode;
    bool Protected;
    int Opened;
  } cases[] = {{false, false, 0}, {true, true, 0}, {true, false, 1}};
  for (const auto& c : cases) {
    opened = 0;
    view.SetEditMode(c.EditMode);
    F.Sheet().ProtectionKinds.Set(TSProtectionKind::prkResponseSheetFormat, c.Protected);
    // Starts as true so that the handler has to refuse by itself; a handler that left the value
    // alone would fail the next check.
    bool canEdit = true;
    Frame().grGridCellCanEdit(cell, canEdit);
    EXPECT_FALSE(canEdit);
    EXPECT_EQ(opened, c.Opened) << c.EditMode << c.Protected;
  }
  SetScriptFormMaker(nullptr);
  // The view is a local of this test, so the frame must let go of it before it is destroyed.
  Frame().ViewFrame = nullptr;
}

TEST_F(ResponseSheetFrameModesTest, EnteringTheGridFocusesTheBottomLevelOnce) {
  // Starts with no focused level and no active control, so whatever is focused later comes from
  // grGridEnter.
  Frame().SetFocusedGridLevel(nullptr);
  Frame().FrameActiveControl = nullptr;
  // A row other than the first, so that a focus which ignored the level's own index would show.
  Frame().BottomGridLevel()->FocusedRowIndex = 2;
  Frame().PrepareGrid(-1, -1);
  Frame().grGridEnter();
  EXPECT_EQ(Frame().FrameActiveControl, Frame().grGrid);
  EXPECT_EQ(Frame().FocusedGridLevel(), Frame().BottomGridLevel());
  // The focus is kept in both the frame and the grid. The level, its row set and the row at
  // position 2, the index set above, must agree.
  EXPECT_EQ(Frame().grGrid->FocusedGridRowSet(), Frame().BottomGridLevel()->GridRowSet);
  ASSERT_NE(Frame().grGrid->FocusedGridRow(), nullptr);
  EXPECT_EQ(Frame().grGrid->FocusedGridRow()->Position, 2);
  // A level already focused stays.
  TSGridLevel* root = Frame().GridLevel(F.Sheet().RootRowLevel->Id);
  // Another level is focused by hand before entering again; if entering picked the bottom level
  // each time, this choice would be lost.
  Frame().SetFocusedGridLevel(root);
  Frame().grGridEnter();
  EXPECT_EQ(Frame().FocusedGridLevel(), root);
  // The same bottom level id changes nothing, the grid keeps its tab stop.
  Frame().SetBottomLevelId(Frame().BottomLevelId());
  EXPECT_NE(Frame().grGrid->focusPolicy(), Qt::NoFocus);
}

// A customer's code cell makes a filter; saved to a pattern file and opened in a new
// request on the same datamart, it selects exactly that customer's sales.
TEST(ResponseSheetFrameFilterFile, AFilterFromACustomersCellSelectsExactlyItsSales) {
  // Builds its own fixture, with customers as the only level and the row count as the only
  // measure, instead of using the shared set-up.
  TSResponseSheetFrameFixture f({QStringLiteral("CLIENTE")}, 1000, 700, {QStringLiteral("NUM_RIGHE")});
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  TSGridRowSet* customers = f.Frame->BottomGridRowSet();
  ASSERT_NE(customers, nullptr);
  // The search below uses Children[3], so at least four rows must be shown.
  ASSERT_GT(customers->Children.size(), 3u);
  // The code cell of the fourth customer shown: an item cell that makes a filter.
  TSGridCell* code = nullptr;
  for (const auto& sector : static_cast<TSGridRow*>(customers->Children[3].get())->GridSectors)
    for (const auto& cell : sector->GridCells) {
      const TSSheetFilterCell filterCell = f.Frame->GridCellFilterCell(cell.get());
      // Keeps the first cell that matches and lets the loops run out. FocusedRow must be 3 so that
      // the filter cell means the same customer as the row being searched.
      if (!code && filterCell.IsItem && filterCell.FocusedRow == 3 && f.Sheet().CanCreateFilter(filterCell))
        code = cell.get();
    }
  ASSERT_NE(code, nullptr);
  std::unique_ptr<TSFilter> made = f.Sheet().CreateFilter(f.Frame->GridCellFilterCell(code));
  ASSERT_NE(made, nullptr);
  // One item means one customer; with more, the comparison with a single customer's sales would
  // not hold.
  ASSERT_EQ(made->GetItemCount(), 1);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("cliente.sflt"));
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    AFileName = path;
    return true;
  });
  f.Frame->SaveFilter(std::move(made), false);
  SetSaveDialogHandler(nullptr);

  TSDatamart* datamart = f.Sheet().GetDatamart();
  TSFilterPattern pattern;
  pattern.Datamart = datamart;
  ASSERT_TRUE(pattern.LoadFromFile(path));
  ASSERT_NE(pattern.Filter, nullptr);
  ASSERT_EQ(pattern.Filter->ValueTable->DataTable->DataRecords().Count(), 1);
  bool isNull = false;
  // Reads the customer's code as text from the first column of the only record. It comes from the
  // filter loaded from the file, not from the cell, so the query below checks what was really
  // saved.
  const QString customer = pattern.Filter->ValueTable->DataTable->DataRecords()[0]->AsString(
      pattern.Filter->GetValue()->GetDataType(), 0, isNull, StampFormatSettings());
  ASSERT_FALSE(customer.isEmpty());

  // A new request by region and the rows sold, with the filter opened from the file.
  TSQuery query(datamart->PlayGroundGrant);
  // The new query shares the kernel object of the query already shown, and its period settings are
  // copied below.
  query.KernelObject = f.Query->KernelObject;
  ASSERT_TRUE(query.Open());
  TSRequest& r = *query.Request;
  TSLibrary& library = *datamart->Library;
  // The level is the region although the filter is on a customer, so the filter has to narrow the
  // figures through an entity that the new sheet does not show.
  r.LevelEntities.Add(library.Dimensions.FindByCode(QStringLiteral("REGIONE")));
  r.QuantityEntities.Add(library.Measures.FindByCode(QStringLiteral("NUM_RIGHE")));
  const TSRequest& shown = *f.Query->Request;
  r.SetScalePeriod(shown.GetScalePeriod());
  r.IntervalPeriod = shown.IntervalPeriod;
  r.IntervalCount = 1;
  // Dates are day numbers with the time as a fraction. Adding 0.99999 of a day, about 86399 of
  // 86400 seconds, moves the end to 23:59:59 and so takes in all of 31 December.
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
  // release() gives the filter up to the request; pattern.Filter is null from here on, so the
  // customer's code had to be read before.
  r.AddFilter(nullptr, pattern.Filter.release());
  query.Response->CheckHasResponseSheets();
  ASSERT_TRUE(r.Check(false));
  ASSERT_TRUE(query.Execute());
  auto& sheet = *static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
  std::map<QString, qint64> rows;
  // Leaves one figure for each region: non-blank data cells of the row count with a single row
  // key, in the primary section, with no season and for the request's own interval. Totals, whose
  // row key is not one region, stay out.
  for (const auto& [key, entry] : TSResponseSheetReader(sheet).Read(false)) {
    const auto& [cellKey, cell] = entry;
    if (cellKey.Band == TSBandKind::bkData && cellKey.Row.size() == 1 && !cell.Blank() &&
        cellKey.Value == QStringLiteral("NUM_RIGHE") && cellKey.DisplayKind == TSDisplayKind::dkDataCell &&
        cellKey.SectionKind == TSSectionKind::sckPrimary && cellKey.SeasonId == 0 &&
        cellKey.IntervalKind == TSIntervalKind::ikRequest && cellKey.IntervalId == 0)
      rows[cellKey.Row[0]] = qRound64(cell.Number);
  }
  // The period the sheet's primary section shows.
  const TSSection* primary = nullptr;
  // Takes the first primary section. The dates come from the sheet and not from the selection
  // above, so both sides count over the period actually shown.
  for (const auto& section : sheet.DataBand->Sections)
    if (!primary && section->Kind == TSSectionKind::sckPrimary) primary = section.get();
  ASSERT_NE(primary, nullptr);
  const QString first = ToQDate(primary->TimeRange.BeginDateTime).toString(QStringLiteral("yyyy-MM-dd"));
  // The upper bound is the day after the end and is excluded. An end of 31 December 2011 at
  // 23:59:59 gives '2012-01-01', so sales at any time on the 31st still count.
  const QString after = ToQDate(primary->TimeRange.EndDateTime).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
  TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
  // Counts the same sales straight from the tables, going from customer to province to region, so
  // the expected figures do not pass through the sheet's own calculation. The three values are put
  // in by a single arg call, so text inserted for one marker is not searched for the next.
  const QString select = QStringLiteral(
      R"(select P."COD_REGIONE", count(*) from "VENDITE" V join "CLIENTI" C on C."COD_CLIENTE" = V."COD_CLIENTE"
      join "PROVINCE" P on P."COD_PROVINCIA" = C."COD_PROVINCIA"
      where V."COD_CLIENTE" = '%1' and V."GIORNO" >= '%2' and V."GIORNO" < '%3'
      group by P."COD_REGIONE")").arg(customer, first, after);
  ASSERT_TRUE(engine.ExecSelect(select, false)) << engine.ErrorMessage.toStdString();
  std::map<QString, qint64> expected;
  for (; !engine.Eof; engine.NextRecord()) expected[engine.GetString(0, isNull)] = engine.GetInteger(1, isNull);
  engine.CloseSelect();
  // A customer belongs to one province and so to one region. The check also rules out two empty
  // maps, which would compare as equal and prove nothing.
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(rows, expected);
  query.Close();
}

// Runs each launcher with Ok, Cancel and Ignore and compares three things: the answer returned,
// the changes reported to the view and the times a dialog applied.
TEST_F(ResponseSheetFrameModesTest, LaunchersMarkTheChangeOnlyOnOk) {
  TSCountingViewFrame view;
  Frame().ViewFrame = &view;
  RegisterResponseSheetDialog(QStringLiteral("TfrmSheetFormat"), [] { return std::make_unique<TfrmScriptedFrameDialog>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmDisplayFormat"), [] { return std::make_unique<TfrmScriptedSheetObject>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmTopMode"), [] { return std::make_unique<TfrmScriptedTopMode>(); });
  TSSheetObject* column = F.Level(1).DisplayColumns.front();
  for (const int answer : {TSModalResult::mrOk, TSModalResult::mrCancel, TSModalResult::mrIgnore}) {
    SCOPED_TRACE(answer);
    // Reset for each answer, so an object, a level or a count from the previous round cannot
    // satisfy this round's checks.
    DialogScript() = {};
    DialogScript().Answer = answer;
    view.Changes = 0;
    EXPECT_EQ(Frame().OpenSheetFormatForm(), answer);
    EXPECT_EQ(Frame().OpenSheetObjectForm(column, QStringLiteral("TfrmDisplayFormat")), answer);
    EXPECT_EQ(DialogScript().Object, column);
    // Two launchers ran, and each reports one change on Ok, which makes 2; the other answers
    // report none.
    EXPECT_EQ(view.Changes, answer == TSModalResult::mrOk ? 2 : 0);
    // Checked before the top-mode launcher runs, because that scripted dialog adds to the same
    // count when it applies.
    EXPECT_EQ(DialogScript().Applied, answer == TSModalResult::mrOk ? 2 : 0);
    // The top-mode launcher hands the result back and marks nothing.
    EXPECT_EQ(Frame().OpenTopModeForm(&F.Level(2)), answer);
    EXPECT_EQ(DialogScript().Level, &F.Level(2));
    // Still 2 on Ok, not 3, although a third dialog has been accepted by now.
    EXPECT_EQ(view.Changes, answer == TSModalResult::mrOk ? 2 : 0);
  }
  // A dialog nobody registered changes nothing and answers Cancel.
  view.Changes = 0;
  // The script still holds mrIgnore from the last round, so the mrCancel expected here comes from
  // the launcher and not from a scripted dialog.
  EXPECT_EQ(Frame().OpenSheetLookForm(), TSModalResult::mrCancel);
  // This name is registered, but its maker builds a dialog that is not a TfrmSheetObjectForm. It
  // cannot be opened on a column, and the launcher answers Cancel here as well.
  EXPECT_EQ(Frame().OpenSheetObjectForm(column, QStringLiteral("TfrmSheetFormat")), TSModalResult::mrCancel);
  EXPECT_EQ(view.Changes, 0);
  // A null maker takes the registration out again, so the scripted dialogs do not stay behind for
  // later tests.
  for (const char* name : {"TfrmSheetFormat", "TfrmDisplayFormat", "TfrmTopMode"})
    RegisterResponseSheetDialog(QString::fromLatin1(name), nullptr);
  Frame().ViewFrame = nullptr;
}

TEST_F(ResponseSheetFrameModesTest, AnAlarmWithoutActiveThresholdIsNeverKept) {
  TSLevel& regions = F.Level(1);
  // Ends on the first quantity column. A column of another kind sets the pointer back to nullptr,
  // so if none is found the assertion below catches it.
  TSQuantityColumn* quantity = nullptr;
  for (TSDisplayColumn* column : regions.DisplayColumns)
    if ((quantity = dynamic_cast<TSQuantityColumn*>(column))) break;
  ASSERT_NE(quantity, nullptr);
  ASSERT_NE(regions.LevelOption, nullptr);
  const int before = regions.LevelOption->AlarmOptions.Count();
  RegisterResponseSheetDialog(QStringLiteral("TfrmAlarmOption"), [] { return std::make_unique<TfrmScriptedAlarm>(); });
  // Neither answer activates a threshold, so even Ok must leave the level's alarms as they were
  // and the column without one.
  for (const int answer : {TSModalResult::mrOk, TSModalResult::mrCancel}) {
    DialogScript() = {};
    DialogScript().Answer = answer;
    Frame().OpenAlarmOptionForm(quantity, 0);
    EXPECT_EQ(regions.LevelOption->AlarmOptions.Count(), before) << answer;
    EXPECT_EQ(quantity->AlarmOption, nullptr);
  }
  DialogScript() = {};
  DialogScript().Answer = TSModalResult::mrOk;
  // The column had no alarm option before the launch, so this hook relies on the launcher
  // attaching one, with at least one threshold, before it opens the dialog. One active threshold
  // is enough for Ok to keep it.
  DialogScript().OnAlarm = [](TSQuantityColumn* AColumn) {
    AColumn->AlarmOption->AlarmThresholds[0]->Active = true;
  };
  Frame().OpenAlarmOptionForm(quantity, 0);
  EXPECT_EQ(regions.LevelOption->AlarmOptions.Count(), before + 1);
  EXPECT_NE(quantity->AlarmOption, nullptr);
  RegisterResponseSheetDialog(QStringLiteral("TfrmAlarmOption"), nullptr);
  // Drops the hook, which would otherwise run in the next test that opens the scripted alarm
  // dialog.
  DialogScript() = {};
}

// The section of the data band whose option has the season; nullptr for none.
TSSection* SectionOfSeason(TSResponseSheet& ASheet, int ASeasonId) {
  if (!ASheet.DataBand) return nullptr;
  for (const auto& section : ASheet.DataBand->Sections)
    if (section->SectionOption && section->SectionOption->SeasonId == ASeasonId) return section.get();
  return nullptr;
}

// Custom sections take negative season ids counting down: the first gets -1, the next -2, and -128
// is the last one possible.
TEST_F(ResponseSheetFrameModesTest, CustomSectionsTakeSeasonsDownToTheLimitAndGoAgain) {
  TSResponseSheet& sheet = F.Sheet();
  ASSERT_NE(sheet.DataBand, nullptr);
  ASSERT_FALSE(sheet.DataBand->Sections.empty());
  TSSheetCustomization& customization = *sheet.SheetCustomization;
  ASSERT_TRUE(Frame().AddCustomSection(sheet.DataBand->Sections.front().get()));
  ASSERT_NE(SectionOfSeason(sheet, -1), nullptr);
  EXPECT_GT(SectionOfSeason(sheet, -1)->SectionOption->ScreenTextExtent, 0);
  // Added starting from the first custom section, which must still give the next free id, -2, and
  // a place to its right.
  ASSERT_TRUE(Frame().AddCustomSection(SectionOfSeason(sheet, -1)));
  TSSection* second = SectionOfSeason(sheet, -2);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(second->SectionOption->LeftPosition, SectionOfSeason(sheet, -1)->SectionOption->LeftPosition);
  // A section without fields goes without a question.
  const int options = customization.SectionOptions.Count();
  // An empty list with a section given means deleting the section itself; its option leaves the
  // customization with it.
  EXPECT_TRUE(Frame().DeleteCustomValues(second, TSList(false)));
  EXPECT_EQ(customization.SectionOptions.Count(), options - 1);
  EXPECT_EQ(SectionOfSeason(sheet, -2), nullptr);
  EXPECT_TRUE(F.Ui.Dialogs.isEmpty());

  // A section with a field asks first; No keeps both.
  auto* field = new TSCustomValue(&customization);
  // The season id is what ties the field to the section. The field was not added to any list here;
  // constructing it with the customization was enough, as the Contains check further down shows.
  field->SeasonId = -1;
  // Queued before the call, because the question is asked and answered inside it.
  F.Ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_FALSE(Frame().DeleteCustomValues(SectionOfSeason(sheet, -1), TSList(false)));
  ASSERT_EQ(F.Ui.DialogTexts().size(), 1);
  EXPECT_EQ(F.Ui.DialogTexts().last(), GetEventMessage(7305));
  EXPECT_NE(SectionOfSeason(sheet, -1), nullptr);
  // Deleting fields asks 7335 for one, 7336 for several.
  F.Ui.QueueAnswer(TSMsgAnswer::No);
  Frame().DeleteCustomValue(field);
  EXPECT_EQ(F.Ui.DialogTexts().last(), GetEventMessage(7335));
  TSList two(false);
  two.Add(field);
  // The same field twice is enough to make the count two and bring up the plural question. The
  // answer is No, so nothing is deleted twice.
  two.Add(field);
  F.Ui.QueueAnswer(TSMsgAnswer::No);
  // Without a section the call concerns the listed fields alone.
  EXPECT_FALSE(Frame().DeleteCustomValues(nullptr, two));
  EXPECT_EQ(F.Ui.DialogTexts().last(), GetEventMessage(7336));
  EXPECT_TRUE(customization.CustomValues.Contains(field));

  // Once season -128 is taken no further custom section is made.
  auto* last = new TSSectionOption(&customization);
  last->SectionKind = TSSectionKind::sckPrimary;
  // Takes the last id directly instead of adding every section in between. The limit depends on
  // this id being in use and not on how many sections exist: of the custom ones made above, only
  // -1 is left.
  last->SeasonId = -128;
  // Counted after the option for -128 was made, so an unchanged count means that the refused call
  // added nothing.
  const int before = customization.SectionOptions.Count();
  EXPECT_FALSE(Frame().AddCustomSection(SectionOfSeason(sheet, -1)));
  EXPECT_EQ(customization.SectionOptions.Count(), before);
  EXPECT_EQ(F.Ui.DialogTexts().last(), QStringLiteral("Raggiunto il numero massimo di sezioni personalizzate."));
}

// The blank-levels dialog with its modal loop scripted.
class TfrmScriptedBlankLevels : public TfrmBlankLevelEntities {
 public:
  // Has to be set before the dialog runs, since the loop calls it without a check. The steps must
  // press Ok or Cancel themselves, because the loop then returns whatever result the dialog holds.
  std::function<void(TfrmScriptedBlankLevels&)> Steps;

 protected:
  int RunModalLoop() override {
    Steps(*this);
    return result();
  }
};

TEST_F(ResponseSheetFrameModesTest, BlankLevelsAreTheUncheckedOnesAndCancelRestoresThem) {
  TSLevel& regions = F.Level(1);
  TSQuantityColumn* quantity = nullptr;
  for (TSDisplayColumn* column : regions.DisplayColumns)
    if ((quantity = dynamic_cast<TSQuantityColumn*>(column))) break;
  ASSERT_NE(quantity, nullptr);
  TSColumnOption* option = quantity->ColumnOption;
  ASSERT_NE(option, nullptr);
  TfrmScriptedBlankLevels* current = nullptr;
  // The maker copies the current value into each new form, so giving steps a new value scripts the
  // next dialog without registering again. Both this and current are captured by reference, so the
  // registration has to end before the test does.
  std::function<void(TfrmScriptedBlankLevels&)> steps;
  RegisterResponseSheetDialog(QStringLiteral("TfrmBlankLevelEntities"), [&] {
    auto form = std::make_unique<TfrmScriptedBlankLevels>();
    form->Steps = steps;
    current = form.get();
    return form;
  });
  // Shown only at the total and the regions: blank at the provinces and the customers.
  steps = [](TfrmScriptedBlankLevels& AForm) {
    EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Livelli di visualizzazione"));
    EXPECT_EQ(AForm.property("helpContext").toInt(), 6800);
    // The column is not blanked yet, so the tree of levels stays disabled until the blanked choice
    // is made.
    EXPECT_FALSE(AForm.vtvLevelEntities->isEnabled());
    AForm.rbIsBlanked->setChecked(true);
    EXPECT_TRUE(AForm.vtvLevelEntities->isEnabled());
    TSVirtualNode* root = AForm.vtvLevelEntities->RootNode();
    // The four nodes are the grand total, the regions, the provinces and the customers, so a
    // node's index matches the level's number: child 2 is Level(2) and child 3 is Level(3).
    ASSERT_EQ(root->ChildCount(), 4);
    EXPECT_EQ(AForm.vtvLevelEntities->OnGetText(root->Child(0), 0), GetDefaultSystemString(LocaleItalian, TSSystemStringKind::sskLabelGrandTotal));
    root->Child(2)->CheckState = Qt::Unchecked;
    root->Child(3)->CheckState = Qt::Unchecked;
    AForm.SetOkButtonModalResult(TSModalResult::mrOk);
    AForm.pbOkClick();
  };
  EXPECT_EQ(Frame().OpenSheetObjectForm(quantity, QStringLiteral("TfrmBlankLevelEntities")), TSModalResult::mrOk);
  EXPECT_TRUE(option->OptionFlags.Contains(TSOptionFlag::ofBlanked));
  ASSERT_NE(option->BlankLevelEntities, nullptr);
  // Two nodes were unchecked, so two entities are stored, in the order of the tree. The levels
  // left checked are not listed.
  ASSERT_EQ(option->BlankLevelEntities->Count(), 2);
  EXPECT_EQ((*option->BlankLevelEntities)[0], F.Level(2).LevelEntity());
  EXPECT_EQ((*option->BlankLevelEntities)[1], F.Level(3).LevelEntity());

  // Showing it everywhere, applied and then cancelled, leaves the blank levels as they were.
  steps = [](TfrmScriptedBlankLevels& AForm) {
    // The second dialog must start from what the first one stored: the blanked choice on and the
    // provinces unchecked.
    EXPECT_TRUE(AForm.rbIsBlanked->isChecked());
    EXPECT_EQ(AForm.vtvLevelEntities->RootNode()->Child(2)->CheckState, Qt::Unchecked);
    AForm.rbIsNotBlanked->setChecked(true);
    AForm.pbApply->click();
    // Apply writes to the column while the dialog is still open, removing both the flag and the
    // list. Without this check, Cancel might have had nothing to undo.
    EXPECT_FALSE(AForm.ColumnOption()->OptionFlags.Contains(TSOptionFlag::ofBlanked));
    EXPECT_EQ(AForm.ColumnOption()->BlankLevelEntities, nullptr);
    AForm.pbCancel->click();
  };
  EXPECT_EQ(Frame().OpenSheetObjectForm(quantity, QStringLiteral("TfrmBlankLevelEntities")), TSModalResult::mrCancel);
  // Fetched again, because restoring on Cancel may give the column another option object than the
  // one read at the start.
  option = quantity->ColumnOption;
  EXPECT_TRUE(option->OptionFlags.Contains(TSOptionFlag::ofBlanked));
  ASSERT_NE(option->BlankLevelEntities, nullptr);
  EXPECT_EQ(option->BlankLevelEntities->Count(), 2);
  RegisterResponseSheetDialog(QStringLiteral("TfrmBlankLevelEntities"), nullptr);
  Q_UNUSED(current);
}

}  // namespace
