// The main window's place: a first start, maximise and restore, the next start, and
// remembered rectangles that are no place to show a window at.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/guiservices.h"
#include "gui/producthost.h"
#include "platform/registry.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;

// The program's own host, without the channel to a running instance and the splash.
class TSAloneHost : public TSGuiProductHost {
 public:
  bool HandOverToRunningInstance() override { return false; }
  bool HasCommandLineParameters() const override { return true; }
};

class MainWindowPlace : public testing::Test {
 protected:
  void SetUp() override {
    InstallProduct(&Product);
    Product.InitDefaults();  // the keys' names
    SetStoredPosition({});
    Product.Init();
  }
  void TearDown() override {
    Host.SetMainForm(nullptr);
    InstallProduct(nullptr);
    RememberedMainFormPosition().Reset();
  }
  void SetStoredPosition(const QString& AText) {
    TSRegistry registry;
    ASSERT_TRUE(registry.OpenKey(::Product().RegistryKey(TSProductRegistryKey::prkProduct), true));
    if (AText.isEmpty())
      registry.DeleteValue(QStringLiteral("MainFormPosition"));
    else
      registry.WriteString(QStringLiteral("MainFormPosition"), AText);
  }
  static QString StoredPosition() {
    TSRegistry registry;
    if (!registry.OpenKeyReadOnly(::Product().RegistryKey(TSProductRegistryKey::prkProduct))) return {};
    return registry.ReadString(QStringLiteral("MainFormPosition"));
  }
  // A window shown as the program shows it, once its start-up ran.
  std::unique_ptr<TfrmTestPellam> Start() {
    auto form = std::make_unique<TfrmTestPellam>(&Log);
    Host.SetMainForm(form.get());
    EXPECT_TRUE(form->Init());
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  static bool Settles(QWidget& AForm, const QRect& AGeometry) {
    return QTest::qWaitFor([&] { return AForm.geometry() == AGeometry; }, 2000);
  }
  static QRect DefaultNormalRect() {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const int dx = static_cast<int>(work.width() * 0.05), dy = static_cast<int>(work.height() * 0.05);
    return work.adjusted(dx, dy, -dx, -dy);
  }

  TSAloneHost Host;
  TSProduct Product{&Host};
  QStringList Log;
};

TEST_F(MainWindowPlace, FirstStartMaximisesOverARealNormalRectangleThatRestoreAndRestartKeep) {
  const QRect moved = DefaultNormalRect().adjusted(20, 10, -120, -80);
  {
    auto form = Start();
    // Nothing remembered: maximised, over the primary screen's work area less 5 % a side.
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->normalGeometry(), DefaultNormalRect());
    form->showNormal();
    EXPECT_TRUE(Settles(*form, DefaultNormalRect()));
    // The user moves it, maximises it and restores it: it comes back where it was.
    form->setGeometry(moved);
    ASSERT_TRUE(Settles(*form, moved));
    form->showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->geometry() != moved; }, 2000));
    form->showNormal();
    EXPECT_TRUE(Settles(*form, moved));
    form->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->geometry() != moved; }, 2000));
    form->close();
  }
  TSMainFormPosition stored;
  ParseMainFormPosition(StoredPosition(), 1, 96, stored);
  EXPECT_EQ(stored.Monitor, 0) << StoredPosition().toStdString();
  EXPECT_EQ(stored.WindowState, 2);
  EXPECT_EQ(stored.NormalRect, moved);

  // The next start opens maximised again, and restoring gives the same rectangle.
  Product.Init();
  auto form = Start();
  EXPECT_TRUE(form->isMaximized());
  form->showNormal();
  EXPECT_TRUE(Settles(*form, moved));
  EXPECT_GE(form->width(), form->minimumWidth());
}

TEST_F(MainWindowPlace, AnEmptyOrOffScreenRectangleIsNeitherAppliedNorSaved) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  const QString offScreen = FormatMainFormPosition(0, 96, 0, QRect(work.right() + 500, 40, 600, 400));
  for (const QString& text : {QStringLiteral("0,96,2,0,0,-1,-1"), offScreen}) {
    SCOPED_TRACE(text.toStdString());
    SetStoredPosition(text);
    Product.Init();
    auto form = Start();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->normalGeometry(), DefaultNormalRect());
    form->close();
    // Nothing worse than the default was written back.
    TSMainFormPosition stored;
    ParseMainFormPosition(StoredPosition(), 1, 96, stored);
    EXPECT_EQ(stored.NormalRect, DefaultNormalRect());
  }
  // A window that lies beyond every screen when it closes leaves the stored place alone.
  SetStoredPosition(FormatMainFormPosition(0, 96, 0, QRect(30, 30, 500, 300)));
  Product.Init();
  {
    auto form = Start();
    form->showNormal();
    form->setGeometry(QRect(work.right() + 500, 40, 600, 400));
    ASSERT_TRUE(Settles(*form, QRect(work.right() + 500, 40, 600, 400)));
    int monitor = 0, ppi = 0, state = 0;
    QRect rect;
    EXPECT_FALSE(Host.GetMainFormState(monitor, ppi, state, rect));
    form->close();
  }
  EXPECT_EQ(StoredPosition(), FormatMainFormPosition(0, 96, 0, QRect(30, 30, 500, 300)));
}

}  // namespace
