// The view page of a demo query: sheets added as duplicates and deleted after 7301 by the
// rules for the current tab, the refresh that runs the query again on the same frames, the
// request panel with the design page's borrowed controls and its auto-hiding timer, and
// what the protection dialog lists for the page.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

#include "data/dataengine.h"
#include "designer/controlpanel.h"
#include "designer/pageframeprotection.h"
#include "designer/querypopupmenus.h"
#include "designer/responsesheetframe.h"
#include "designer/scriptform.h"
#include "gui/buttonedit.h"
#include "gui/chrometabs.h"
#include "gui/gradientpaintbox.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "gui/periodslide.h"
#include "gui/smalldialogs.h"
#include "gui/virtualtree.h"
#include "printing/sheetreportservices.h"
#include "query/band.h"
#include "query/column.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"
#include "repository/datawarehouse.h"
#include "pivotcells.h"
#include "querywindowfixture.h"
#include "support/ctrlkeyui.h"
#include "support/packagewriter.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

constexpr int ResponseFrameTestYes = 6;
constexpr int ResponseFrameTestNo = 7;

// The fixture's query on its view page.
struct TSViewPageFixture : TSQueryWindowFixture {
  TSViewPageFixture() {
    if (!Ready()) return;
    Frame().SetPageMode(TSPageMode::pmView);
    Designer.Ui.Dialogs.clear();
  }
  bool OnViewPage() const { return Ready() && Frame().PageMode() == TSPageMode::pmView; }
  TSResponseFrame& Page() const { return *Frame().ResponseFrame; }
  TSResponseSheet* Sheet(int AIndex) const { return Page().TabSheets().value(AIndex); }
};

// The texts of every cell of a sheet, keyed by what the cell shows.
std::map<QString, QString> ResponseFrameTestCellTexts(TSResponseSheet& ASheet) {
  std::map<QString, QString> texts;
  for (const auto& [key, entry] : TSResponseSheetReader(ASheet).Read()) texts[key] = entry.second.Text;
  return texts;
}

// The text cells of a grid layer and of the layers within it that show AColumn.
void ResponseFrameTestColumnCells(const TSGridLayer& ALayer, const TSColumn* AColumn, std::vector<TSTextGridCell*>& ACells) {
  if (const auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells)
        if (auto* text = dynamic_cast<TSTextGridCell*>(cell.get()); text && cell->Data == AColumn) ACells.push_back(text);
  for (const auto& child : ALayer.Children) ResponseFrameTestColumnCells(*child, AColumn, ACells);
}

// File → Protezione... on the page: the branches the dialog lists, and with ALockAll
// "Completa" ticked and Ok, else Annulla.
QStringList ResponseFrameTestProtect(TSPageFrame& APage, bool ALockAll) {
  QStringList branches;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto* form = dynamic_cast<TfrmPageFrameProtection*>(&AForm);
    if (!form) return;
    TSVirtualTreeModel& model = form->vtvProtectionKinds->Model();
    TSVirtualNode* complete = model.Root()->Child(0);
    for (const auto& branch : complete->Children) branches << branch->Texts.value(0);
    if (!ALockAll) return form->reject();
    model.SetCheckState(complete, Qt::Checked);
    form->pbOkClick();
  });
  APage.OpenPageFrameProtectionForm();
  SetDialogFormScript(nullptr);
  return branches;
}

}  // namespace

// A sheet's frame, as the view page makes it, measures its columns before it first fills the
// grid: each amount column is as wide as its texts, and its cells show them whole.
TEST(ResponseFrame, ANewSheetsAmountColumnsAreAsWideAsTheirTexts) {
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  auto* frame = qobject_cast<TSResponseSheetFrame*>(f.Page().CurrentResponseSheetFrame());
  ASSERT_NE(frame, nullptr);
  frame->resize(1000, 600);
  frame->UpdateView();
  TSResponseSheet& sheet = *f.Page().CurrentResponseSheet();
  std::vector<TSColumn*> amounts;
  for (const auto& section : sheet.DataBand->Sections)
    for (const auto& slice : section->Slices)
      if (TSSliceSector* sector = slice->Sector(sheet.BottomLevel->Id))
        for (TSColumn* column : sector->VisibleColumns)
          if (column->GetKind() == TSColumnKind::ckQuantity) amounts.push_back(column);
  ASSERT_FALSE(amounts.empty());
  int shown = 0;
  for (TSColumn* column : amounts) {
    EXPECT_GT(column->GetGridWidth(), 0);
    std::vector<TSTextGridCell*> cells;
    ResponseFrameTestColumnCells(*frame->grGrid->GridStrip, column, cells);
    for (TSTextGridCell* cell : cells) {
      if (cell->Text().isEmpty()) continue;
      ++shown;
      EXPECT_GE(cell->Width(), cell->TextExtent()) << cell->Text().toStdString();
    }
  }
  EXPECT_GT(shown, 0) << "no amount is shown";
}

TEST(ResponseFrame, AddingDuplicatesTheCurrentSheetUnderANewCode) {
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  TSResponseFrame& page = f.Page();
  ASSERT_EQ(page.ctSheetTabs->count(), 1);
  TSResponseSheet* first = f.Sheet(0);
  const std::map<QString, QString> figures = ResponseFrameTestCellTexts(*first);
  ASSERT_FALSE(figures.empty());
  f.Window->CustomFormFile()->SetModified(false);

  page.AddResponseSheetFrame();
  ASSERT_EQ(page.ctSheetTabs->count(), 2);
  TSResponseSheet* copy = f.Sheet(1);
  EXPECT_EQ(page.CurrentResponseSheet(), copy);
  EXPECT_EQ(f.Response().CurrentResponseSheet, copy);
  EXPECT_NE(copy->GetCode(), first->GetCode());
  EXPECT_EQ(copy->DataStack, first->DataStack) << "the duplicate shows the same data";
  EXPECT_TRUE(copy->Opened());
  EXPECT_EQ(ResponseFrameTestCellTexts(*copy), figures);
  EXPECT_EQ(copy->TabIndex, 1);
  ASSERT_NE(page.CurrentResponseSheetFrame(), nullptr);
  EXPECT_EQ(page.CurrentResponseSheetFrame()->Sheet, copy);
  EXPECT_TRUE(page.CurrentResponseSheetFrame()->isVisible());
  EXPECT_TRUE(page.ctSheetTabs->isVisible());
  EXPECT_TRUE(f.Window->CustomFormFile()->Modified());

  // The add button does the same; every sheet keeps a code of its own.
  Q_EMIT page.ctSheetTabs->AddButtonClick();
  ASSERT_EQ(page.ctSheetTabs->count(), 3);
  QStringList codes;
  for (TSResponseSheet* sheet : page.TabSheets()) codes << sheet->GetCode();
  codes.removeDuplicates();
  EXPECT_EQ(codes.size(), 3);

  // A right click chooses the tab under the mouse.
  const QPoint onFirst = page.ctSheetTabs->tabRect(0).center();
  QMouseEvent press(QEvent::MouseButtonPress, onFirst, page.ctSheetTabs->mapToGlobal(onFirst), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(page.ctSheetTabs, &press);
  EXPECT_EQ(page.CurrentResponseSheet(), first);
  EXPECT_EQ(f.Response().CurrentResponseSheet, first);

  // A protected response adds nothing.
  f.Response().ProtectionKinds.Include(TSProtectionKind::prkResponseSheets);
  page.AddResponseSheetFrame();
  EXPECT_EQ(page.ctSheetTabs->count(), 3);
  EXPECT_EQ(f.Response().ResponseSheets.Count(), 3);
}

// The tab text dialog as the commands open it: its loop types the next text and presses Ok.
class TfrmTabCaptionScript : public TfrmScript {
 public:
  QString Text;

 protected:
  int RunModalLoop() override {
    frameScript->rbCustom->click();
    frameScript->txtCustom->setText(Text);
    pbOkClick();
    return result();
  }
};

// A double click on a tab and "Imposta testo..." of the tab's menu both set that sheet's tab
// text; a protected response offers neither.
TEST(ResponseFrame, ATabsTextIsSetByADoubleClickOrTheTabMenu) {
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  TSResponseFrame& page = f.Page();
  page.AddResponseSheetFrame();
  ASSERT_EQ(page.ctSheetTabs->count(), 2);
  int opened = 0;
  QString next;
  SetScriptFormMaker([&opened, &next] {
    ++opened;
    auto form = std::make_unique<TfrmTabCaptionScript>();
    form->Text = next;
    return form;
  });
  QMenu* shown = nullptr;
  Menus().ShowMenu = [&shown](QMenu* AMenu, const QPoint&) { shown = AMenu; };
  const auto doubleClick = [&page](int AIndex) {
    const QPoint at = page.ctSheetTabs->tabRect(AIndex).center();
    QMouseEvent press(QEvent::MouseButtonDblClick, at, page.ctSheetTabs->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.ctSheetTabs, &press);
  };
  TSResponseSheet* first = f.Sheet(0);
  TSResponseSheet* second = f.Sheet(1);

  // The double-clicked tab's sheet takes the text, the other keeps its own.
  next = u"Nord"_s;
  doubleClick(1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(second->GetTabCaption(), u"Nord"_s);
  EXPECT_EQ(page.ctSheetTabs->tabText(1), u"Nord"_s);
  EXPECT_NE(first->GetTabCaption(), u"Nord"_s);

  // The tab menu of the first tab.
  next = u"Sud"_s;
  Q_EMIT page.ctSheetTabs->customContextMenuRequested(page.ctSheetTabs->tabRect(0).center());
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  ASSERT_EQ(shown, menus.pmSheetTab);
  ASSERT_TRUE(menus.mniEditTabCaption->isEnabled());
  menus.mniEditTabCaption->trigger();
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(first->GetTabCaption(), u"Sud"_s);
  EXPECT_EQ(second->GetTabCaption(), u"Nord"_s);

  // A protected response: no dialog either way.
  f.Response().ProtectionKinds.Include(TSProtectionKind::prkResponseSheets);
  next = u"Ovest"_s;
  doubleClick(0);
  shown = nullptr;
  Q_EMIT page.ctSheetTabs->customContextMenuRequested(page.ctSheetTabs->tabRect(0).center());
  ASSERT_EQ(shown, menus.pmSheetTab);
  EXPECT_FALSE(menus.mniEditTabCaption->isEnabled());
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(first->GetTabCaption(), u"Sud"_s);
  SetScriptFormMaker(nullptr);
  FreeQueryPopupMenus();
  FreeMenus();
}

TEST(ResponseFrame, DeletingAsksAndMakesTheTabAtTheSamePlaceCurrent) {
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  TSResponseFrame& page = f.Page();
  auto& ui = f.Designer.Ui;
  // One sheet is never deleted: nothing is asked.
  page.DeleteResponseSheetFrame(page.CurrentResponseSheetFrame());
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  EXPECT_EQ(page.ctSheetTabs->count(), 1);
  page.AddResponseSheetFrame();
  page.AddResponseSheetFrame();
  page.AddResponseSheetFrame();
  ASSERT_EQ(page.ctSheetTabs->count(), 4);
  const QList<TSResponseSheet*> sheets = page.TabSheets();

  // No keeps everything; the question names the tab.
  ui.QueueAnswer(ResponseFrameTestNo);
  page.DeleteResponseSheetFrame(page.ResponseSheetFrameOf(sheets[3]));
  ASSERT_EQ(ui.DialogTexts(), QStringList{GetEventMessage(7301, {page.ctSheetTabs->tabText(3)})});
  EXPECT_EQ(page.TabSheets(), sheets);

  const struct {
    const char* Name;
    int Current;  // the tab made current before the deletion
    int Deleted;
    QList<int> Rest;  // indexes into sheets
    int NewCurrent;
  } cases[] = {
      {"the last tab, current: the now-last one follows", 3, 3, {0, 1, 2}, 2},
      {"the first tab, current: the new first one follows", 0, 0, {1, 2}, 1},
      {"a tab that is not current: the current one stays", 2, 1, {2}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ui.Dialogs.clear();
    f.Window->CustomFormFile()->SetModified(false);
    page.SetCurrentResponseSheet(sheets[c.Current]);
    ui.QueueAnswer(ResponseFrameTestYes);
    if (c.Deleted == 1)
      Q_EMIT page.ctSheetTabs->tabCloseRequested(page.TabSheets().indexOf(sheets[c.Deleted]));  // the close button
    else
      page.DeleteResponseSheetFrame(page.ResponseSheetFrameOf(sheets[c.Deleted]));
    EXPECT_EQ(ui.Dialogs.size(), 1);
    QList<TSResponseSheet*> rest;
    for (int i : c.Rest) rest << sheets[i];
    EXPECT_EQ(page.TabSheets(), rest);
    EXPECT_EQ(f.Response().ResponseSheets.Count(), rest.size()) << "the sheet goes with its tab";
    EXPECT_EQ(page.ResponseSheetFrames.size(), rest.size());
    EXPECT_EQ(page.CurrentResponseSheet(), sheets[c.NewCurrent]);
    EXPECT_EQ(f.Response().CurrentResponseSheet, sheets[c.NewCurrent]);
    ASSERT_NE(page.CurrentResponseSheetFrame(), nullptr);
    EXPECT_TRUE(page.CurrentResponseSheetFrame()->isVisible());
    for (int i = 0; i < rest.size(); ++i) EXPECT_EQ(rest[i]->TabIndex, i);
    EXPECT_TRUE(f.Window->CustomFormFile()->Modified());
  }
  EXPECT_FALSE(page.CanDeleteSheet());
  // The one left still shows its figures.
  EXPECT_FALSE(ResponseFrameTestCellTexts(*page.TabSheets()[0]).empty());
}

TEST(ResponseFrame, RefreshRunsTheQueryAgainOnTheSameFrames) {
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  TSResponseFrame& page = f.Page();
  page.AddResponseSheetFrame();
  const QList<TSSheetFrame*> frames = page.ResponseSheetFrames;
  TSResponseSheet* current = page.CurrentResponseSheet();
  EXPECT_TRUE(page.CanRefresh());
  EXPECT_TRUE(page.PrepareRefresh()) << "a query that is not packaged asks nothing";
  EXPECT_TRUE(f.Designer.Ui.Dialogs.isEmpty());
  f.Sounds.clear();
  const qsizetype runs = f.Runs();

  EXPECT_TRUE(page.Refresh());
  EXPECT_EQ(f.Runs(), runs + 1);
  EXPECT_EQ(f.Sounds, (QStringList{u"EXECUTE"_s, u"SHEET"_s}));
  EXPECT_EQ(page.ResponseSheetFrames, frames) << "the frames stay and show the new data";
  EXPECT_EQ(page.CurrentResponseSheet(), current);
  EXPECT_TRUE(f.Response().ResponseStates.Contains(TSResponseState::rsResponseFrameLinked));
  EXPECT_TRUE(TraceEnabled());
  EXPECT_FALSE(IsModalBusy());
  EXPECT_TRUE(f.Designer.Ui.Dialogs.isEmpty());

  // A run that fails leaves the frames and says 9471 after the run's own message, which is
  // shown (and closed) first: queued, it would come up over 9471 from inside its dialog.
  TSDatawarehouse& warehouse = *f.Designer.Datamart->GetDatawarehouse();
  warehouse.States.Include(TSObjectState::osUpdating);
  EXPECT_FALSE(page.Refresh());
  warehouse.States.Exclude(TSObjectState::osUpdating);
  EXPECT_EQ(DeferredMessageCount(), 0);
  EXPECT_EQ(f.Designer.Ui.DialogTexts(), (QStringList{GetEventMessage(9003), GetEventMessage(9471)}));
  EXPECT_EQ(page.ResponseSheetFrames, frames);
  EXPECT_TRUE(TraceEnabled());
  EXPECT_FALSE(IsModalBusy());

  // A run the user breaks says it was stopped and that the query's results are gone (its
  // response closed before it ran), never 9471; the frames stay.
  f.Designer.Ui.Dialogs.clear();
  {
    TSCtrlKeyUI keys;
    keys.Break = true;
    EXPECT_FALSE(page.Refresh());
  }
  DrainDeferredMessages();
  EXPECT_EQ(f.Designer.Ui.DialogTexts(), QStringList{GetEventMessage(9918)});
  EXPECT_EQ(page.ResponseSheetFrames, frames);
  EXPECT_TRUE(TraceEnabled());
  EXPECT_FALSE(IsModalBusy());

  // Without a data warehouse open there is nothing to refresh from.
  f.Host.Warehouses.clear();
  EXPECT_FALSE(page.CanRefresh());
}

TEST(ResponseFrame, TheRequestPanelBorrowsTheSceneryButtonsAndTheSlider) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSQueryFrame& frame = f.Frame();
  TSRequestFrame& design = *frame.RequestFrame;
  TSResponseFrame& page = *frame.ResponseFrame;
  f.Prefs.SheetPrefs.Options.Include(TSSheetPrefsOption::spoShowSheetPeriodSlide);
  f.Prefs.SheetPrefs.Options.Exclude(TSSheetPrefsOption::spoAutoHideSheetPeriodSlide);
  frame.ApplyUserPrefs();
  ASSERT_TRUE(page.CanShowRequestPanel());
  EXPECT_FALSE(page.AutoHideSheetPeriodSlide());

  frame.SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView);
  EXPECT_TRUE(page.pnlRequest->isVisible());
  EXPECT_EQ(design.psTime->parentWidget(), page.pnlResponsePeriodSlide);
  EXPECT_EQ(design.rbPrimaryScenery->parentWidget(), page.pnlResponseSceneries);
  EXPECT_EQ(design.pbPrimaryScenery->parentWidget(), page.pnlResponseSceneries);
  EXPECT_FALSE(design.IsDesigning);
  EXPECT_TRUE(design.psTime->isVisible());
  EXPECT_EQ(page.pnlRequest->height(), page.pnlResponseSceneries->height() + page.pnlResponsePeriodSlide->height());
  EXPECT_EQ(design.psTime->y(), design.Margin());
  EXPECT_EQ(page.gpbGradient->geometry().bottom(), page.pnlResponseSceneries->height() - 1);

  // The design page takes them back.
  frame.SetPageMode(TSPageMode::pmDesign);
  EXPECT_EQ(design.psTime->parentWidget(), design.pnlRequestPeriodSlide);
  EXPECT_EQ(design.rbPrimaryScenery->parentWidget(), design.pnlRequestSceneries);
  EXPECT_TRUE(design.IsDesigning);
  EXPECT_TRUE(design.psTime->isVisible());

  // Without the option the panel never shows.
  f.Prefs.SheetPrefs.Options.Exclude(TSSheetPrefsOption::spoShowSheetPeriodSlide);
  frame.ApplyUserPrefs();
  frame.SetPageMode(TSPageMode::pmView);
  EXPECT_FALSE(page.CanShowRequestPanel());
  EXPECT_FALSE(page.pnlRequest->isVisible());
  EXPECT_FALSE(page.AutoHideSheetPeriodSlide());

  // Closed on the view page, the query gives the design page its controls back.
  EXPECT_EQ(design.psTime->parentWidget(), page.pnlResponsePeriodSlide);
  frame.Close();
  EXPECT_EQ(design.psTime->parentWidget(), design.pnlRequestPeriodSlide);
  EXPECT_EQ(design.rbSecondaryScenery->parentWidget(), design.pnlRequestSceneries);
}

TEST(ResponseFrame, TheAutoHidingPanelShowsAfterTheMouseRestedAndHidesAfterItLeft) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSQueryFrame& frame = f.Frame();
  TSResponseFrame& page = *frame.ResponseFrame;
  f.Prefs.SheetPrefs.Options.Include(TSSheetPrefsOption::spoShowSheetPeriodSlide);
  f.Prefs.SheetPrefs.Options.Include(TSSheetPrefsOption::spoAutoHideSheetPeriodSlide);
  frame.ApplyUserPrefs();
  ASSERT_TRUE(page.AutoHideSheetPeriodSlide());
  frame.SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView);
  EXPECT_FALSE(page.pnlRequest->isVisible());
  QApplication::setActiveWindow(f.Window->window());
  ASSERT_NE(QApplication::activeWindow(), nullptr);

  auto* sheetFrame = dynamic_cast<TSResponseSheetFrame*>(page.CurrentResponseSheetFrame());
  ASSERT_NE(sheetFrame, nullptr);
  TSGrid& grid = *sheetFrame->grGrid;
  // A point of the grid's top with no cell or a background cell under it, where the grid
  // stands now.
  const auto restPoint = [&] {
    QApplication::processEvents();
    const QRect area = sheetFrame->RequestPanelRect;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); x += 4) {
        const QPoint global = sheetFrame->mapToGlobal(QPoint(x, y));
        const QPoint local = grid.mapFromGlobal(global);
        const TSGridCell* cell = grid.GetGridCell(local);
        if (grid.rect().contains(local) && (!cell || cell->IsBackground())) return global;
      }
    return QPoint(-1, -1);
  };
  ASSERT_FALSE(sheetFrame->RequestPanelRect.isEmpty());
  const QPoint rest = restPoint();
  ASSERT_GE(rest.x(), 0) << "no free place at the grid's top";
  // Far from the top, wherever the panel pushes the sheets.
  const QPoint below = page.mapToGlobal(QPoint(page.width() / 2, page.height() - 4));
  QPoint mouse = rest;
  page.CursorPosition = [&mouse] { return mouse; };
  const auto moveTo = [&](const QPoint& AGlobal) {
    mouse = AGlobal;
    const QPointF local = grid.mapFromGlobal(AGlobal);
    QMouseEvent move(QEvent::MouseMove, local, QPointF(AGlobal), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &move);
  };
  const auto ticks = [&](int ACount) {
    for (int i = 0; i < ACount; ++i) page.RequestPanelTimerTick();
  };

  // Resting at the top: the timer starts, the panel shows on the third tick.
  moveTo(rest);
  EXPECT_TRUE(page.tmrRequestPanel->isActive());
  EXPECT_EQ(page.tmrRequestPanel->interval(), 100);
  ticks(2);
  EXPECT_FALSE(page.pnlRequest->isVisible());
  ticks(1);
  EXPECT_TRUE(page.pnlRequest->isVisible());
  EXPECT_TRUE(page.tmrRequestPanel->isActive()) << "it now watches for the mouse leaving";

  // Inside the panel nothing counts; leaving it, the third tick hides it and stops.
  mouse = page.pnlRequest->mapToGlobal(page.pnlRequest->rect().center());
  ticks(5);
  EXPECT_TRUE(page.pnlRequest->isVisible());
  mouse = below;
  ticks(2);
  EXPECT_TRUE(page.pnlRequest->isVisible());
  ticks(1);
  EXPECT_FALSE(page.pnlRequest->isVisible());
  EXPECT_FALSE(page.tmrRequestPanel->isActive());
  EXPECT_EQ(page.RequestPanelTicks, 0);

  // A move out of the rectangle before the panel showed: the timer gives up.
  moveTo(restPoint());
  ticks(1);
  mouse = below;
  ticks(1);
  EXPECT_FALSE(page.tmrRequestPanel->isActive());
  EXPECT_FALSE(page.pnlRequest->isVisible());

  // A menu open over the shown panel keeps it up, and for five ticks after it closed.
  moveTo(restPoint());
  ticks(3);
  ASSERT_TRUE(page.pnlRequest->isVisible());
  QMenu menu;
  menu.addAction(u"x"_s);
  menu.popup(page.pnlRequest->mapToGlobal(QPoint(2, 2)));
  if (QApplication::activePopupWidget()) {
    mouse = below;
    ticks(6);
    EXPECT_TRUE(page.pnlRequest->isVisible());
    menu.close();
    ticks(4);
    EXPECT_TRUE(page.pnlRequest->isVisible());
    ticks(1);
    EXPECT_FALSE(page.pnlRequest->isVisible());
  }
}

TEST(ResponseFrame, TheProtectionDialogListsTheCurrentSheetAndTheResponse) {
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  TSResponseFrame& page = f.Page();
  const auto* protection = dynamic_cast<const TSProtectionPage*>(static_cast<TSPageFrame*>(&page));
  ASSERT_NE(protection, nullptr);
  EXPECT_EQ(protection->ProtectionHelpContext(), 900);
  const std::vector<TSProtectedObject*> objects = protection->ProtectedObjects();
  ASSERT_GE(objects.size(), 2u);
  EXPECT_EQ(objects.front(), page.CurrentResponseSheet());
  EXPECT_EQ(objects.back(), &f.Response());
  for (TSProtectedObject* object : objects) EXPECT_NE(object, nullptr);
  // Without a chart the sheet has no chart branch.
  ASSERT_EQ(page.CurrentResponseSheet()->Chart, nullptr);
  for (TSProtectedObject* object : objects) EXPECT_NE(object->ProtectionFamily(), TSProtectionFamily::prfChart);

  // Locked, the response is protected and its tabs offer no editing.
  EXPECT_FALSE(page.IsProtected());
  f.Response().ProtectionKinds.Include(TSProtectionKind::prkResponseSheets);
  page.UpdateProtection();
  EXPECT_TRUE(page.IsProtected());
  EXPECT_FALSE(page.CanAddSheet());
  EXPECT_FALSE(page.CanEditSheetTabCaption());
}

TEST(ResponseFrame, APackageRefreshNeverLeavesAFrameOnAReplacedSheet) {
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  TSDatamart& source = *f.Designer.Datamart;
  const QString path = f.Folder.filePath(u"regioni.spkg"_s);
  ASSERT_TRUE(WritePackageFile(path, source, *f.Frame().Query()));
  auto file = std::make_unique<TSPackageFile>();
  ASSERT_TRUE(file->LoadFromFile(path));
  TSPackageFile& package = *file;
  auto* window = new TfrmPackage(std::make_unique<TSFormFileDocument>(std::move(file)));
  const std::unique_ptr<TfrmPackage> windowOwner(window);
  ASSERT_TRUE(window->Open()) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  window->show();
  TSQueryFrame& frame = *window->QueryFrame;
  frame.SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView);
  TSResponseFrame& page = *frame.ResponseFrame;
  ASSERT_GT(page.ctSheetTabs->count(), 0);
  const int tabs = page.ctSheetTabs->count();
  const auto framesOnTheFilesSheets = [&] {
    const TSResponse& response = *package.GetQuery()->Response;
    if (page.ResponseSheetFrames.size() != response.ResponseSheets.Count()) return false;
    for (TSSheetFrame* sheetFrame : page.ResponseSheetFrames)
      if (!response.ResponseSheets.Contains(sheetFrame->Sheet)) return false;
    return page.Response == &response;
  };
  auto& ui = f.Designer.Ui;
  ui.Dialogs.clear();
  f.Sounds.clear();
  const qsizetype runs = f.Runs();

  // No to 7321: nothing runs, nothing changes.
  ui.QueueAnswer(ResponseFrameTestNo);
  EXPECT_FALSE(page.PrepareRefresh());
  EXPECT_EQ(ui.DialogTexts(), QStringList{GetEventMessage(7321, {u"regioni.spkg"_s})});
  EXPECT_EQ(f.Runs(), runs);
  ui.QueueAnswer(ResponseFrameTestYes);
  ASSERT_TRUE(page.PrepareRefresh());
  EXPECT_EQ(package.GetSourceDatamart(), &source);

  // Building the new content fails: the package, its file and the frames stay as they
  // were, and the refresh says 9471.
  ui.Dialogs.clear();
  const QList<TSSheetFrame*> frames = page.ResponseSheetFrames;
  SetPackageContentBuilder([](TSQuery&, TSPackage&) { return false; });
  EXPECT_FALSE(page.Refresh());
  DrainDeferredMessages();
  EXPECT_EQ(ui.DialogTexts(), QStringList{GetEventMessage(9471)});
  EXPECT_EQ(f.Runs(), runs + 1);
  EXPECT_TRUE(package.States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(page.ctSheetTabs->count(), tabs);
  EXPECT_EQ(page.ResponseSheetFrames, frames);
  EXPECT_TRUE(framesOnTheFilesSheets());
  EXPECT_NE(page.CurrentResponseSheetFrame(), nullptr);

  // Built from the fresh run, the package's content is replaced and the frames follow.
  ui.Dialogs.clear();
  f.Sounds.clear();
  package.SetModified(false);
  const QString fresh = f.Folder.filePath(u"fresh.spkg"_s);
  SetPackageContentBuilder([&](TSQuery& AQuery, TSPackage& APackage) {
    TSPackageFile built;
    if (!WritePackageFile(fresh, source, AQuery) || !built.LoadFromFile(fresh)) return false;
    APackage.Assign(built.Package.get());
    return true;
  });
  EXPECT_TRUE(page.Refresh()) << ui.DialogTexts().join(u'\n').toStdString();
  SetPackageContentBuilder(nullptr);
  EXPECT_EQ(f.Runs(), runs + 2);
  EXPECT_EQ(f.Sounds, (QStringList{u"EXECUTE"_s, u"SHEET"_s}));
  EXPECT_TRUE(framesOnTheFilesSheets());
  EXPECT_EQ(page.ctSheetTabs->count(), tabs);
  EXPECT_TRUE(package.Modified());
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  auto* shown = dynamic_cast<TSResponseSheetFrame*>(page.CurrentResponseSheetFrame());
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(ResponseFrameTestCellTexts(*shown->ResponseSheet()).empty());
}

// Locked by "Completa" on the view page, the sheet refuses a level unticked in the control
// panel and a level header dragged onto the columns, each time with the notice that names
// the locked part while the preference asks for notices, and silently once it does not.
TEST(ResponseFrame, ALockOnTheViewPageRefusesWithItsNotice) {
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  const auto uninstall = qScopeGuard([] { FreeControlPanel(); });
  TSResponseFrame& page = f.Page();
  ResponseFrameTestProtect(page, true);
  TSResponseSheet& sheet = *page.CurrentResponseSheet();
  ASSERT_TRUE(sheet.IsProtected(TSProtectionKind::prkResponseSheetLevels));
  auto* frame = qobject_cast<TSResponseSheetFrame*>(page.CurrentResponseSheetFrame());
  ASSERT_NE(frame, nullptr);
  const QString notice =
      u"Protezione attiva: per effettuare le modifiche è necessario deselezionare la voce 'Foglio - Livelli' "
      u"(menu 'File - Protezione')."_s;

  // F9, and the region's box unticked in the panel.
  frame->LinkResponseSheetTools(false);
  TfrmControlPanel& panel = ControlPanel();
  panel.Open();
  TSVirtualNode* region = nullptr;
  for (const auto& node : panel.vtvLevels->RootNode()->Children)
    if (const TSQueryNode* queryNode = panel.QueryNodeOf(node.get());
        queryNode && queryNode->LocalizedObject->GetCode() == u"REGIONE"_s)
      region = node.get();
  ASSERT_NE(region, nullptr);
  TSPivotCells cells;
  TSLevel* regionLevel = nullptr;
  for (const auto& level : sheet.Levels)
    if (level->LevelEntity() && level->LevelEntity()->GetCode() == u"REGIONE"_s) regionLevel = level.get();
  ASSERT_NE(regionLevel, nullptr);
  for (const bool notify : {true, false}) {
    SCOPED_TRACE(notify ? "notices on" : "notices off");
    f.Host.Notify = notify;
    f.Designer.Ui.TakeShownTexts();
    TSVirtualTreeModel& model = panel.vtvLevels->Model();
    model.setData(model.IndexOf(region), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(region->CheckState, Qt::Checked);
    EXPECT_EQ(f.Designer.Ui.TakeShownTexts(), notify ? QStringList{notice} : QStringList{});

    // The region's header dragged onto the columns.
    TSDropPosition position{};
    EXPECT_FALSE(DragGridCell(*frame, cells.Caption(regionLevel), cells.Header(sheet.DataBand), position, true));
    EXPECT_EQ(f.Designer.Ui.TakeShownTexts(), notify ? QStringList{notice} : QStringList{});
  }
  EXPECT_EQ(sheet.LevelEntities.Count(), 1);
}

// Protezione on a view page lists the sheet, its report and the response, also before the
// report was ever set up; a lock set there holds for the report.
TEST(ResponseFrame, TheProtectionDialogListsTheSheetsReportBeforeItWasSetUp) {
  InstallSheetReportServices();
  const auto uninstall = qScopeGuard([] { UninstallSheetReportServices(); });
  TSViewPageFixture f;
  ASSERT_TRUE(f.OnViewPage()) << f.Designer.Failure.toStdString();
  TSResponseSheet& sheet = *f.Page().CurrentResponseSheet();
  ASSERT_EQ(sheet.Chart, nullptr);
  ASSERT_EQ(sheet.SheetReport, nullptr) << "Imposta stampa was never opened";
  EXPECT_EQ(ResponseFrameTestProtect(f.Page(), false), (QStringList{u"Foglio"_s, u"Report"_s, u"Cartella di lavoro"_s}));
  EXPECT_EQ(ResponseFrameTestProtect(f.Page(), true), (QStringList{u"Foglio"_s, u"Report"_s, u"Cartella di lavoro"_s}));
  ASSERT_NE(sheet.SheetReport, nullptr);
  for (const TSProtectionKind kind : {TSProtectionKind::prkReportParams, TSProtectionKind::prkReportFormat,
                                      TSProtectionKind::prkReportLook, TSProtectionKind::prkReportCoverPrefs,
                                      TSProtectionKind::prkReportPaperPrefs})
    EXPECT_TRUE(sheet.SheetReport->IsProtected(kind)) << EnumName(kind).toStdString();
}
