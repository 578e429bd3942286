// Bar managers and buttons: layouts in the settings store, glyph sizes, check mode, the
// font-size box.
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "gui/barmanager.h"
#include "gui/resources.h"
#include "platform/registry.h"

using namespace Qt::StringLiterals;

namespace {

// A window with two toolbars and its manager.
struct TSBarWindow {
  QMainWindow Window;
  QToolBar* Query;
  QToolBar* Tools;
  // The tests take this pointer from the struct and nothing here deletes it. It is created after
  // both bars exist, so it finds them in the window from the start.
  TSBarManager* Manager;
  TSBarWindow() {
    Query = Window.addToolBar(u"Query"_s);
    // ResetOldLayout is given this object name in a test below, so the name here and the name
    // there must stay the same.
    Query->setObjectName(u"barQuery"_s);
    Tools = Window.addToolBar(u"Strumenti"_s);
    Tools->setObjectName(u"barTools"_s);
    Window.setCentralWidget(new QWidget);
    Manager = new TSBarManager(&Window);
    // Each TSBarWindow uses the same key, so a layout saved by one window can be loaded by the
    // next. A test that needs a missing layout must therefore choose a value name that is written
    // nowhere else.
    Manager->RegistryPath = u"SOFTWARE\\Tolvar\\Velkor7\\Toolbars"_s;
    // Captured while both bars are shown in the top area, before a test can hide or move one; the
    // reset test counts on getting this state back.
    Manager->CaptureDesignedLayout();
    Window.resize(600, 400);
    Window.show();
  }
};

TEST(BarManager, LayoutIsSavedAndRestoredUnderItsValueName) {
  {
    // The inner block destroys the first window before the second is built, so what the second one
    // shows can only come from the store.
    TSBarWindow w;
    // Adding a bar that the window already has moves it to the given area; it does not create a
    // second one.
    w.Window.addToolBar(Qt::LeftToolBarArea, w.Tools);
    w.Query->hide();
    EXPECT_TRUE(w.Manager->SaveLayoutToRegistry());
    w.Manager->RegistryValue = u"Main"_s;
    // Only the visibility of Query differs between the two saves, so the checks on Query below
    // tell the unnamed layout from "Main".
    w.Query->show();
    EXPECT_TRUE(w.Manager->SaveLayoutToRegistry());
  }
  TSBarWindow again;
  EXPECT_TRUE(again.Manager->LoadLayoutFromRegistry());
  EXPECT_TRUE(again.Query->isHidden());
  EXPECT_EQ(again.Window.toolBarArea(again.Tools), Qt::LeftToolBarArea);
  again.Manager->RegistryValue = u"Main"_s;  // an independent layout
  EXPECT_TRUE(again.Manager->LoadLayoutFromRegistry());
  EXPECT_FALSE(again.Query->isHidden());
}

TEST(BarManager, MissingOrDamagedLayoutChangesNothing) {
  TSBarWindow w;
  w.Manager->RegistryValue = u"Nessuno"_s;
  EXPECT_FALSE(w.Manager->LoadLayoutFromRegistry());
  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKey(w.Manager->RegistryPath, true));
  registry.WriteBinaryData(u"Rotto"_s, QByteArray("not a layout"));
  w.Manager->RegistryValue = u"Rotto"_s;
  EXPECT_FALSE(w.Manager->LoadLayoutFromRegistry());
  EXPECT_FALSE(w.Query->isHidden());
}

TEST(BarManager, OldLayoutsAreResetByRelease) {
  TSBarWindow w;
  w.Query->hide();
  w.Tools->hide();
  // Only the bar in the list comes back: Query is shown again and Tools stays hidden. The second
  // call, with an empty list and the other release number, brings Tools back, and its check rests
  // on Tools alone because Query is already visible.
  w.Manager->ResetOldLayout(6500000, {u"barQuery"_s});
  EXPECT_FALSE(w.Query->isHidden());
  EXPECT_TRUE(w.Tools->isHidden());
  w.Manager->ResetOldLayout(5000000, {});
  EXPECT_FALSE(w.Tools->isHidden());
}

TEST(BarManager, TopBarsHeightAndPrefs) {
  QMainWindow empty;
  TSBarManager none(&empty);
  EXPECT_EQ(none.GetTopBarsHeight(), 0);
  TSBarWindow w;
  EXPECT_GT(w.Manager->GetTopBarsHeight(), 0);
  // BarSettings gives access to one object that outlives this test. It is set back to the defaults
  // below, or later tests would start with large icons.
  BarSettings().IconKind = TSIconKind::ikLarge;
  w.Manager->ApplyPrefs();
  EXPECT_EQ(w.Query->iconSize(), QSize(32, 32));
  BarSettings() = TSBarSettings();
  EXPECT_TRUE(BarManagers().contains(w.Manager));
}

TEST(BarManager, GlyphSizeFollowsTheTextHeight) {
  QWidget form;
  TSBarManager manager(&form);
  int glyph = 0, text = 0;
  QFont font = form.font();
  font.setPixelSize(12);
  form.setFont(font);
  // Both numbers are results: 12-pixel text measures below 22 and gets a glyph of 16, while
  // 30-pixel text measures 22 or more and gets 24.
  manager.PrepareGlyphs(&form, glyph, text);
  EXPECT_LT(text, 22);
  EXPECT_EQ(glyph, 16);
  font.setPixelSize(30);
  form.setFont(font);
  manager.PrepareGlyphs(&form, glyph, text);
  EXPECT_GE(text, 22);
  EXPECT_EQ(glyph, 24);
}

TEST(BarButton, ImagesAndCheckMode) {
  TSBarButton button;
  EXPECT_FALSE(button.HasImage());
  button.SetImages(Resources().CollectionPng(0, 5), Resources().CollectionPng(1, 5), {});
  EXPECT_TRUE(button.HasImage());
  EXPECT_FALSE(button.icon().isNull());
  EXPECT_TRUE(TSBarButton::CreateAtRunTime(&button, false)->icon().isNull());

  button.SetButtonStyle(TSBarButtonStyle::bsDropDown);
  // In check mode the drop-down follows the checked state: the first click checks the button and
  // enables it, the second does the reverse, and both raise triggered.
  button.SetCheckMode(true);
  int triggered = 0;
  QObject::connect(&button, &QAction::triggered, [&] { ++triggered; });
  button.Click();
  EXPECT_TRUE(button.Checked());
  EXPECT_TRUE(button.DropDownEnabled());
  button.Click();
  EXPECT_FALSE(button.Checked());
  EXPECT_FALSE(button.DropDownEnabled());
  EXPECT_EQ(triggered, 2);
  int drops = 0;
  button.OnDropDown = [&](int, int) { ++drops; };
  button.DropDown(0, 0);  // disabled while unchecked
  button.SetChecked(true);
  button.DropDown(0, 0);
  EXPECT_EQ(drops, 1);

  TSBarButton plain;
  plain.SetChecked(true);  // neither checked style nor check mode: ignored
  EXPECT_FALSE(plain.Checked());
}

TEST(FontSizeComboBox, RefusesSizesOutOfRangeAndLetters) {
  TSFontSizeComboBox box;
  // The accepted range ends at 491: 0 and 492 fall just outside what is allowed, and an empty text
  // is refused like a letter.
  for (const QString& bad : {u"0"_s, u"492"_s, u"a"_s, u""_s}) EXPECT_FALSE(box.SetText(bad)) << bad.toStdString();
  EXPECT_TRUE(box.SetText(u"491"_s));
  EXPECT_EQ(box.FontSize(), 491);
  // A size out of range is ignored and the last good one stays.
  box.SetFontSize(0);
  EXPECT_EQ(box.FontSize(), 491);
  EXPECT_FALSE(TSFontSizeComboBox::IsFontSizeKey(QChar(13)));
  EXPECT_FALSE(TSFontSizeComboBox::IsFontSizeKey(u'x'));
  EXPECT_TRUE(TSFontSizeComboBox::IsFontSizeKey(QChar(8)));
  box.SetFontName(u"DejaVu Sans"_s);
  EXPECT_GT(box.count(), 0);
}

}  // namespace

namespace {

TEST(BarButton, ArrowOfADropDownWithoutMenuRaisesTheEventBelowTheButton) {
  QMainWindow window;
  QToolBar* bar = window.addToolBar(u"Barra"_s);
  auto* button = new TSBarButton(&window);
  button->setText(u"Tabella"_s);
  button->SetButtonStyle(TSBarButtonStyle::bsDropDown);
  bar->addAction(button);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* control = qobject_cast<QToolButton*>(bar->widgetForAction(button));
  ASSERT_NE(control, nullptr);
  // Starts at (0, 0), so a handler that is never called shows up as a wrong position.
  QPoint where;
  button->OnDropDown = [&](int AX, int AY) { where = QPoint(AX, AY); };
  control->showMenu();  // returns once the empty menu closed itself
  EXPECT_EQ(where, control->mapToGlobal(control->rect().bottomLeft()));
}

}  // namespace
