// The main window's document area: tabs, placing, arranging and closing sets of document
// windows with the answers for all, recording them in a work area, the commands they
// enable, and the main window's own close.
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/guiservices.h"
#include "foundation/product.h"
#include "foundation/messages.h"
#include "formats/userprefs.h"
#include "formats/workareafile.h"
#include "gui/chrometabs.h"
#include "gui/controlhelpers.h"
#include "shellfixture.h"

namespace {

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

class DocumentArea : public testing::Test {
 protected:
  void SetUp() override {
    DocumentLog().clear();
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    // New windows cascade unless a test maximises them (a new user's windows open maximised).
    Form->UserPrefs().PellamPrefs.Options.Exclude(TSPellamPrefsOption::epoShowCustomFormMaximized);
    // A normal window of a known size, whatever place a first start gives it.
    Form->show();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    SetAnswerToAllMode(0);
    Form.reset();
    FlushDeletes();
  }
  TfrmTestCustom* Show(const QString& AName, bool AModified = false, const QString& APath = {}) {
    auto document = std::make_unique<TSTestDocument>(AName, APath, AModified);
    document->Folder = Dir.path();
    auto* window = new TfrmTestCustom(std::move(document));
    EXPECT_TRUE(window->Open());
    Form->ShowCustomForm(window, false, {}, Qt::WindowNoState);
    return window;
  }
  QStringList TabTexts() const {
    QStringList texts;
    for (int i = 0; i < Form->ctCardsBar->count(); ++i) texts << Form->ctCardsBar->tabText(i);
    return texts;
  }
  QStringList DialogTexts() const {
    return Ui.DialogTexts();
  }

  TSScriptedMessageUI Ui;
  QStringList Log;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmTestPellam> Form;
};

// The title names the product once, also as the window system shows it (Qt adds an
// application display name to a title that does not end with it), and a maximised
// document's window gives its name in brackets; the windows carry icons of the program,
// never the toolkit's own logo.
TEST_F(DocumentArea, TheTitleNamesTheProductOnceAndWindowsCarryTheProgramsIcons) {
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  TfrmTestCustom* a = Show("Vendite e budget");
  EXPECT_FALSE(a->windowIcon().isNull());
  a->showMaximized();
  QCoreApplication::processEvents();
  const QString title = Form->windowTitle();
  QString shown = title;
  const QString display = QGuiApplication::applicationDisplayName();
  if (display != QCoreApplication::applicationName() && !title.endsWith(display)) shown += u" \u2014 "_s + display;
  EXPECT_EQ(shown.count(Product().ProductName), 1) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u"[Vendite e budget]"_s)) << shown.toStdString();
}

// On a screen 1280 pixels wide the shown toolbars lie in rows, each bar whole (no button behind the
// extension arrow), and their buttons show the icon set's pictures.
TEST_F(DocumentArea, EveryShownToolbarIsWholeAt1280PixelsAndShowsIcons) {
  // A first start's window on a screen 1280 pixels wide.
  Form->resize(1152, 720);
  QCoreApplication::processEvents();
  int shown = 0;
  for (QToolBar* bar : Form->ToolBars()) {
    if (bar->isHidden()) continue;
    ++shown;
    SCOPED_TRACE(bar->objectName().toStdString());
    EXPECT_LE(bar->geometry().right(), Form->width());
    EXPECT_GE(bar->width(), bar->sizeHint().width());
    const auto* extension = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
    EXPECT_TRUE(!extension || extension->isHidden());
    for (QAction* action : bar->actions())
      if (!action->isSeparator()) EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
  }
  EXPECT_GE(shown, 4);
}

TEST_F(DocumentArea, TheStripShowsOneTabPerWindowOnlyWhileThereIsOne) {
  EXPECT_FALSE(Form->ctCardsBar->isVisible());
  TfrmTestCustom* a = Show("A");
  EXPECT_TRUE(Form->ctCardsBar->isVisible());
  EXPECT_EQ(TabTexts(), QStringList({"A"}));
  EXPECT_TRUE(a->States.Contains(TSObjectState::osActive));
  EXPECT_EQ(a->windowTitle(), u"A");
  Show("B");
  EXPECT_EQ(TabTexts(), QStringList({"A", "B"}));
  EXPECT_EQ(Form->ctCardsBar->currentIndex(), 1);
  // Choosing a tab brings its window forward; activating a window chooses its tab.
  Form->ctCardsBar->setCurrentIndex(0);
  EXPECT_EQ(Form->mdiArea->activeSubWindow(), a);
  EXPECT_EQ(Form->CurrentCustomForm(), a);
  // The work area lies below the strip.
  EXPECT_GE(Form->WorkAreaRect().top(), Form->ctCardsBar->mapTo(Form.get(), QPoint(0, 0)).y() +
                                            Form->ctCardsBar->height());

  Form->UserPrefs().CardPrefs.Options.Exclude(TSCardPrefsOption::cpoShowCards);
  Form->ApplyCardPrefs();
  EXPECT_FALSE(Form->ctCardsBar->isVisible());
  Form->UserPrefs().CardPrefs.Options.Include(TSCardPrefsOption::cpoShowCards);
  Form->ApplyCardPrefs();
  EXPECT_TRUE(Form->CloseCustomForms(CustomForms()));
  FlushDeletes();
  EXPECT_FALSE(Form->ctCardsBar->isVisible());
  EXPECT_TRUE(CustomForms().isEmpty());
}

TEST(CascadeRect, MovesBy16WhileAWindowHasTheCornerUpToHalfTheArea) {
  const QRect area(0, 0, 800, 600);
  EXPECT_EQ(TfrmPellam::CascadeRect(area, {}), QRect(QPoint(8, 8), QPoint(791, 591)));
  // The fourth window of an empty area starts 48 pixels right and down of the first.
  EXPECT_EQ(TfrmPellam::CascadeRect(area, {{8, 8}, {24, 24}, {40, 40}}).topLeft(), QPoint(56, 56));
  // Right and bottom edges stay.
  EXPECT_EQ(TfrmPellam::CascadeRect(area, {{8, 8}}).bottomRight(), QPoint(791, 591));
  // Past half the area the corner is reused.
  QList<QPoint> corners;
  for (int p = 8; p < 400; p += 16) corners << QPoint(p, p);
  const QPoint last = TfrmPellam::CascadeRect(area, corners).topLeft();
  EXPECT_GT(last.y(), 592 / 2);
  EXPECT_LE(last.y() - 16, 592 / 2);
  EXPECT_TRUE(corners.contains(last));
}

TEST_F(DocumentArea, NewWindowsCascadeOrOpenMaximisedAsThePreferenceSays) {
  TfrmTestCustom* a = Show("A");
  TfrmTestCustom* b = Show("B");
  EXPECT_EQ(b->NormalBounds().topLeft() - a->NormalBounds().topLeft(), QPoint(16, 16));
  Form->MaximizeCustomForms();
  EXPECT_TRUE(b->isMaximized());
  EXPECT_TRUE(Form->UserPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowCustomFormMaximized));
  TfrmTestCustom* c = Show("C");
  EXPECT_TRUE(c->isMaximized());
  // A double click on a maximised window's tab restores it; new windows open restored.
  Q_EMIT Form->ctCardsBar->tabBarDoubleClicked(2);
  EXPECT_FALSE(c->isMaximized());
  EXPECT_FALSE(Form->UserPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowCustomFormMaximized));
  Form->ArrangeCustomForms(1);
  EXPECT_EQ(a->geometry().top(), b->geometry().top());
  EXPECT_LT(a->geometry().right(), b->geometry().left() + 1);
  Form->ArrangeCustomForms(0);
  EXPECT_EQ(a->geometry().left(), b->geometry().left());
  EXPECT_LT(a->geometry().bottom(), b->geometry().top() + 1);
}

// File > Chiudi shows Ctrl+W beside it, and the key closes the current document through
// that command, once; no other binding of the key makes it ambiguous.
TEST_F(DocumentArea, ChiudiShowsCtrlWAndTheKeyClosesTheCurrentDocument) {
  QAction* close = Form->Command(u"mniFileClose"_s);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
  QMenu* file = Form->findChild<QMenu*>(u"mniFile"_s);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->actions().contains(close));
  Show("A");
  QPointer<TfrmTestCustom> b = Show("B");
  Form->UpdateBar();
  ASSERT_TRUE(close->isEnabled());
  QApplication::setActiveWindow(Form.get());
  b->widget()->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : b->widget(), Qt::Key_W, Qt::ControlModifier);
  FlushDeletes();
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(DocumentLog().count(u"closed B"_s), 1);
  EXPECT_EQ(TabTexts(), QStringList({"A"}));
}

// A document opened alone, not maximised, lies within the document area: no scroll bars,
// nothing of it below or right of the area, 8 pixels in from its top-left corner.
TEST_F(DocumentArea, ADocumentOpenedAloneFitsTheDocumentArea) {
  TfrmTestCustom* a = Show("A");
  QCoreApplication::processEvents();
  ASSERT_FALSE(a->isMaximized());
  const QRect area = Form->mdiArea->viewport()->rect();
  EXPECT_TRUE(area.contains(a->geometry())) << a->geometry().bottom() << " below " << area.bottom();
  EXPECT_EQ(a->geometry().topLeft(), QPoint(8, 8));
  EXPECT_FALSE(Form->mdiArea->verticalScrollBar()->isVisible());
  EXPECT_FALSE(Form->mdiArea->horizontalScrollBar()->isVisible());
}

// Finestra > Disponi > Sovrapposte: every window of one useful size (two thirds of the
// area), each one title bar's height down the diagonal from the one before, the active one
// in front and last on the diagonal, all within the area.
TEST_F(DocumentArea, CascadedWindowsShareOneUsefulSizeDownTheDiagonal) {
  for (const int count : {2, 9}) {
    SCOPED_TRACE(count);
    QList<TfrmTestCustom*> windows;
    for (int i = 0; i < count; ++i) windows << Show(QString::number(i));
    // A window of its own size and another maximised, the second one active.
    windows[0]->SetNormalBounds(QRect(300, 200, 120, 80));
    windows.back()->SetWindowStateQuietly(Qt::WindowMaximized);
    Form->mdiArea->setActiveSubWindow(windows[1]);
    Form->UpdateBar();
    QAction* cascade = Form->Command(u"mniWindowCascade"_s);
    ASSERT_TRUE(cascade->isEnabled());
    cascade->trigger();
    QCoreApplication::processEvents();
    const QRect area = Form->mdiArea->viewport()->rect();
    // A restored document window's title bar: the top of its frame above the document.
    const int title = windows[0]->contentsMargins().top();
    ASSERT_GT(title, 8);
    const QList<QMdiSubWindow*> stacking = Form->mdiArea->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stacking.size(), count);
    EXPECT_EQ(stacking.back(), windows[1]);
    EXPECT_EQ(Form->mdiArea->activeSubWindow(), windows[1]);
    const QSize size = stacking.front()->size();
    EXPECT_GE(size.width(), area.width() * 2 / 3 - 1);
    EXPECT_GE(size.height(), area.height() * 2 / 3 - 1);
    for (int i = 0; i < count; ++i) {
      QMdiSubWindow* window = stacking[i];
      SCOPED_TRACE(window->windowTitle().toStdString());
      EXPECT_FALSE(window->isMaximized());
      EXPECT_EQ(window->size(), size);
      EXPECT_TRUE(area.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y();
      // Down the diagonal by a title bar, or back at the corner once the area is crossed.
      const QPoint step = i == 0 ? window->pos() : window->pos() - stacking[i - 1]->pos();
      if (i > 0 && step != QPoint(title, title)) EXPECT_EQ(window->pos(), QPoint(0, 0));
    }
    if (count == 2) EXPECT_EQ(stacking[1]->pos() - stacking[0]->pos(), QPoint(title, title));
    EXPECT_FALSE(Form->UserPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowCustomFormMaximized));
    EXPECT_TRUE(Form->CloseCustomForms(CustomForms()));
    FlushDeletes();
  }
}

TEST_F(DocumentArea, WindowsKeepTheirPlaceInProportionWhenTheDensityChanges) {
  TfrmTestCustom* a = Show("A");
  TfrmTestCustom* b = Show("B");
  b->SetWindowStateQuietly(Qt::WindowMaximized);
  a->SetNormalBounds(QRect(QPoint(100, 60), QPoint(299, 159)));
  const QRect before = Form->WorkAreaRect();
  Form->FormBeforeMonitorDpiChanged(96, 144);
  Form->resize(Form->width() / 2, Form->height() / 2);  // the work area the new density leaves
  const QRect after = Form->WorkAreaRect();
  Form->FormAfterMonitorDpiChanged(96, 144);
  const double x = double(after.width()) / before.width(), y = double(after.height()) / before.height();
  ASSERT_LT(x, 0.6);
  EXPECT_EQ(a->NormalBounds(), QRect(QPoint(qRound(100 * x), qRound(60 * y)),
                                     QPoint(qRound(300 * x) - 1, qRound(160 * y) - 1)));
  EXPECT_TRUE(b->isMaximized());
  EXPECT_EQ(Form->MDIRedrawCounter(), 0);
  EXPECT_TRUE(Form->updatesEnabled());
}

TEST_F(DocumentArea, ARightClickOnATabActivatesItsWindowBeforeTheMenu) {
  TfrmTestCustom* a = Show("A");
  Show("B");
  QTest::mousePress(Form->ctCardsBar, Qt::RightButton, {}, Form->ctCardsBar->tabRect(0).center());
  EXPECT_EQ(Form->mdiArea->activeSubWindow(), a);
  EXPECT_TRUE(Form->pmCardTab->isVisible());
  Form->pmCardTab->hide();
}

TEST_F(DocumentArea, UnchangedWindowsCloseFromTheRightmostTabWithoutQuestions) {
  Show("A");
  Show("B");
  Show("C");
  EXPECT_TRUE(Form->CloseCustomForms(CustomForms()));
  EXPECT_TRUE(Ui.Dialogs.isEmpty());
  // The windows close, then their documents, at once and in the same order.
  EXPECT_EQ(DocumentLog(), QStringList({"closed C", "closed B", "closed A", "close C", "close B", "close A"}));
  EXPECT_EQ(AnswerToAllMode(), 0);
}

TEST_F(DocumentArea, NoToAllClosesEveryModifiedWindowWithoutSaving) {
  Show("A", true);
  Show("B", true);
  Show("C");
  Ui.QueueAnswer(TSMsgAnswer::NoToAll);
  EXPECT_TRUE(Form->CloseCustomForms(CustomForms()));
  ASSERT_EQ(Ui.Dialogs.size(), 1);
  EXPECT_EQ(Ui.Dialogs[0].Text, GetEventMessage(7900, {"B"}));
  // The question offered the answers for all.
  EXPECT_EQ(Ui.Dialogs[0].Buttons.size(), 5);
  // The windows close, then their documents, at once and in the same order.
  EXPECT_EQ(DocumentLog(), QStringList({"closed C", "closed B", "closed A", "close C", "close B", "close A"}));
  EXPECT_TRUE(CustomForms().isEmpty());
  EXPECT_EQ(AnswerToAllMode(), 0);
}

TEST_F(DocumentArea, CancelAtTheFirstModifiedWindowKeepsBothAndFails) {
  TfrmTestCustom* a = Show("A", true);
  TfrmTestCustom* b = Show("B", true);
  Ui.QueueAnswer(TSMsgAnswer::Cancel);
  EXPECT_FALSE(Form->CloseCustomForms(CustomForms()));
  EXPECT_EQ(Ui.Dialogs.size(), 1);
  EXPECT_EQ(CustomForms(), QList<TfrmCustom*>({a, b}));
  EXPECT_EQ(TabTexts(), QStringList({"A", "B"}));
  EXPECT_FALSE(b->States.Contains(TSObjectState::osClosing));
  // Closing it later works, with its own question.
  Ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_TRUE(b->close());
  EXPECT_EQ(TabTexts(), QStringList({"A"}));
}

TEST_F(DocumentArea, YesToAllSavesTheRestWhenTheMainWindowCloses) {
  const QString pathA = Dir.filePath("a.sqry"), pathB = Dir.filePath("b.sqry");
  Show("A", true, pathA);
  Show("B", true, pathB);
  Ui.QueueAnswer(TSMsgAnswer::YesToAll);
  EXPECT_TRUE(Form->close());
  EXPECT_EQ(Ui.Dialogs.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(pathA));
  EXPECT_TRUE(QFileInfo::exists(pathB));
  EXPECT_TRUE(Form->Closing());
}

TEST_F(DocumentArea, AWindowActivatedDuringABatchLeavesThePrimaryAndTheTab) {
  TSDatawarehouse* first = Form->TestRepository().AddDatawarehouse();
  TSDatawarehouse* second = Form->TestRepository().AddDatawarehouse();
  TSDatamart* mart = new TSDatamart(first);  // joins the data warehouse's datamarts
  for (TSDatawarehouse* warehouse : {first, second}) warehouse->States.Include(TSObjectState::osOpened);
  Form->UpdateDatawarehouses();
  TfrmTestCustom* a = Show("A");
  a->Document()->Datamart = mart;
  Show("B");
  Form->SetPrimaryDatawarehouse(second);
  SetAnswerToAllMode(AnswerToAllSeries);
  Form->mdiArea->setActiveSubWindow(a);
  EXPECT_EQ(Form->ctCardsBar->currentIndex(), 1);
  EXPECT_EQ(Form->PrimaryDatawarehouse(), second);
  SetAnswerToAllMode(0);
  Form->mdiArea->setActiveSubWindow(nullptr);
  Form->mdiArea->setActiveSubWindow(a);
  EXPECT_EQ(Form->ctCardsBar->currentIndex(), 0);
  EXPECT_EQ(Form->PrimaryDatawarehouse(), first);
  // Closing the documents of a data warehouse closes only its windows.
  EXPECT_TRUE(Form->CloseCustomForms(first));
  EXPECT_EQ(TabTexts(), QStringList({"B"}));
}

TEST_F(DocumentArea, AWorkAreaRecordsEveryClosedWindowInTabOrder) {
  Show("A", false, Dir.filePath("a.sqry"));
  Show("B", true, Dir.filePath("b.sqry"));
  Show("C", false, Dir.filePath("c.sqry"));
  Form->MaximizeCustomForms();
  TSWorkAreaFile workArea;
  Ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_TRUE(Form->CloseCustomForms(CustomForms(), &workArea));
  // Closed C, A, then B; recorded in tab order, each as the maximised set it belonged to.
  // The windows close, then their documents, at once and in the same order.
  EXPECT_EQ(DocumentLog(), QStringList({"closed C", "closed A", "closed B", "close C", "close A", "close B"}));
  ASSERT_EQ(workArea.WorkAreaItems.Count(), 3);
  QStringList items;
  for (int i = 0; i < workArea.WorkAreaItems.Count(); ++i) {
    const TSWorkAreaItem* item = workArea.Item(i);
    items << item->GetCode() + " " + QFileInfo(item->FilePath).fileName();
    EXPECT_EQ(item->WindowState, TSWindowState::wsMaximized);
    // These documents are files: no image of them is kept.
    EXPECT_FALSE(item->ClipboardFile);
  }
  EXPECT_EQ(items, QStringList({"0000000 a.sqry", "0000001 b.sqry", "0000002 c.sqry"}));
}

TEST_F(DocumentArea, TabsAreOutlinedInTheStripsColoursWithTheAddButtonBesideThem) {
  Show("A");
  Show("B");
  const QColor active(0x7B, 0x96, 0xB0), inactive(0x96, 0xB3, 0xCE);
  EXPECT_EQ(Form->ctCardsBar->ActiveOutlineColor, active);
  EXPECT_EQ(Form->ctCardsBar->InactiveOutlineColor, inactive);
  EXPECT_EQ(Form->ctCardsBar->BaseLineColor, active);
  // B is the active tab, A not; the strip draws their outlines and its base line.
  const QImage strip = Form->ctCardsBar->grab().toImage();
  const QRect a = Form->ctCardsBar->tabRect(0), b = Form->ctCardsBar->tabRect(1);
  EXPECT_EQ(strip.pixelColor(a.center().x(), a.top()), inactive);
  EXPECT_EQ(strip.pixelColor(b.center().x(), b.top()), active);
  EXPECT_EQ(strip.pixelColor(strip.width() - 2, strip.height() - 1), active);

  QToolButton* add = Form->ctCardsBar->AddButton();
  EXPECT_TRUE(add->isVisible());
  EXPECT_GT(add->geometry().left(), b.right());
  // Without a visible tab there is nothing to copy.
  Form->ctCardsBar->setTabVisible(0, false);
  Form->ctCardsBar->setTabVisible(1, false);
  Form->CheckCardsBarVisibility();
  EXPECT_FALSE(add->isVisible());
  Form->ctCardsBar->setTabVisible(1, true);
  Form->CheckCardsBarVisibility();
  EXPECT_TRUE(add->isVisible());
}

// With many documents the strip scrolls: at every size of the window the strip and its "+"
// stand whole inside it, the "+" clear of the scroll arrows and of the tabs in sight, and
// the arrows bring every tab wholly into sight.
TEST_F(DocumentArea, EveryTabCanBeReachedAndThePlusStandsWholeAtEverySize) {
  TSChromeTabs* tabs = Form->ctCardsBar;
  QToolButton* add = tabs->AddButton();
  for (int count = 1; count <= 12; ++count) {
    Show(QStringLiteral("Vendite per regione e provincia %1").arg(count));
    if (count != 1 && count != 3 && count != 7 && count != 9 && count != 12) continue;
    for (const QSize size : {QSize(400, 300), QSize(640, 480), QSize(900, 700), QSize(1280, 800)}) {
      SCOPED_TRACE(QStringLiteral("%1 documents at %2 x %3").arg(count).arg(size.width()).arg(size.height()).toStdString());
      Form->resize(size);
      QCoreApplication::processEvents();
      ASSERT_TRUE(tabs->isVisible());
      ASSERT_TRUE(add->isVisible());
      const auto inForm = [this](const QWidget* AWidget, const QRect& ARect) {
        return QRect(AWidget->mapTo(Form.get(), ARect.topLeft()), ARect.size());
      };
      const QRect window = Form->rect();
      const QRect strip = inForm(tabs, tabs->rect());
      const QRect plus = inForm(add, add->rect());
      EXPECT_TRUE(window.contains(strip)) << strip.x() << "+" << strip.width() << " in " << window.width();
      EXPECT_TRUE(window.contains(plus)) << plus.x() << "+" << plus.width() << " in " << window.width();
      // The scroll arrows, and the part of the strip where tabs are in sight.
      QList<QToolButton*> arrows;
      int sightRight = strip.right() + 1;
      for (QToolButton* button : tabs->findChildren<QToolButton*>())
        if (button != add && button->isVisible() && !button->objectName().isEmpty()) {
          arrows << button;
          EXPECT_FALSE(inForm(button, button->rect()).intersects(plus));
          sightRight = std::min(sightRight, inForm(button, button->rect()).left());
        }
      for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = inForm(tabs, tabs->tabRect(i));
        if (tab.left() < sightRight && tab.right() >= strip.left()) EXPECT_FALSE(tab.intersects(plus)) << i;
      }
      // Without arrows every tab is in sight already.
      ASSERT_TRUE(arrows.isEmpty() || arrows.size() == 2);
      QToolButton* left = arrows.isEmpty() ? nullptr : arrows[0]->x() < arrows[1]->x() ? arrows[0] : arrows[1];
      QToolButton* right = arrows.isEmpty() ? nullptr : left == arrows[0] ? arrows[1] : arrows[0];
      for (int i = 0; i < tabs->count(); ++i) {
        for (int clicks = 0; clicks < 20 && left && left->isEnabled(); ++clicks) QTest::mouseClick(left, Qt::LeftButton);
        bool reached = false;
        for (int clicks = 0; clicks < 20 && !reached; ++clicks) {
          const QRect tab = inForm(tabs, tabs->tabRect(i));
          reached = tab.left() >= std::max(strip.left(), 0) && tab.right() < std::min(sightRight, plus.left());
          if (!reached && right && right->isEnabled()) QTest::mouseClick(right, Qt::LeftButton);
        }
        EXPECT_TRUE(reached) << "tab " << i;
      }
    }
  }
}

TEST_F(DocumentArea, ANewDensitySetsTheNarrowestSheetColumn) {
  EXPECT_EQ(MinColumnWidth(), MulDiv(16, Form->logicalDpiY(), 96));
  Form->FormBeforeMonitorDpiChanged(96, 144);
  Form->FormAfterMonitorDpiChanged(96, 144);
  EXPECT_EQ(MinColumnWidth(), 24);
  Form->FormBeforeMonitorDpiChanged(144, 120);
  Form->FormAfterMonitorDpiChanged(144, 120);
  EXPECT_EQ(MinColumnWidth(), 20);
  SetMinColumnWidth(16);
}

TEST_F(DocumentArea, SaveIsOfferedForNewOrChangedDocumentsOnly) {
  TfrmTestCustom* saved = Show("A", false, Dir.filePath("a.sqry"));
  Form->UpdateBar();
  EXPECT_FALSE(Form->mniFileSave->isEnabled());
  EXPECT_TRUE(Form->mniFileSaveAs->isEnabled());
  EXPECT_TRUE(Form->mniFileSaveWorkArea->isEnabled());
  EXPECT_TRUE(Form->mniCloneCustomForm->isEnabled());
  EXPECT_FALSE(Form->mniReversePackage->isVisible());
  saved->Document()->IsModified = true;
  Form->UpdateBar();
  EXPECT_TRUE(Form->mniFileSave->isEnabled());
  saved->Document()->IsModified = false;
  Show("B");
  Form->UpdateBar();
  EXPECT_TRUE(Form->mniFileSave->isEnabled());
}

TEST_F(DocumentArea, TheStatusShowsUnwrittenDocumentsAndTheProgress) {
  TfrmTestCustom* a = Show("A");
  EXPECT_EQ(Form->GetStatusFlags() & 1, 0);
  a->Document()->IsModified = true;
  EXPECT_EQ(Form->GetStatusFlags() & 1, 1);
  Form->ShowProgressBar(0, 200, 6513);
  EXPECT_TRUE(Form->pbProgress->isVisible());
  EXPECT_EQ(Form->pbProgress->maximum(), 200);
  Form->HideProgressBar();
  EXPECT_FALSE(Form->pbProgress->isVisible());
  EXPECT_EQ(Form->pbProgress->value(), 200);
  a->Document()->IsModified = false;
}

}  // namespace
