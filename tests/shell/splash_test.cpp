// The splash window: its font, texts and cross of strips, and when it is shown at all.
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include "foundation/helpers.h"
#include "foundation/product.h"
#include "gui/gradientpaintbox.h"
#include "shell/splash.h"

namespace {

// Checks how the splash window picks its font, lays itself out and comes and goes at start-up. The
// font choice takes a predicate, so it needs no installed fonts, and the layout is read from a
// window built directly. The start-up tests run TSProduct's Init with a host that counts the
// requests for a splash. The splash shown that way is shared, so each of them frees it before
// going on.
TEST(Splash, TakesTheFirstPreferredFontTheSystemHas) {
  // Preference runs Calibri, Segoe UI, Tahoma, Arial, whatever the order of the installed list:
  // the third case names Arial first and still expects Tahoma. When none is there, the fallback
  // argument is returned.
  const struct {
    QStringList Installed;
    const char* Expected;
  } cases[] = {
      {{"Calibri", "Segoe UI", "Arial"}, "Calibri"},
      {{"Segoe UI", "Tahoma"}, "Segoe UI"},
      {{"Arial", "Tahoma"}, "Tahoma"},
      {{"Arial"}, "Arial"},
      {{"DejaVu Sans"}, "Icon Font"},
  };
  for (const auto& c : cases) {
    const auto has = [&](const QString& AName) { return c.Installed.contains(AName); };
    EXPECT_EQ(TfrmSplash::ChooseFontName(has, "Icon Font"), QString::fromLatin1(c.Expected)) << c.Expected;
  }
}

TEST(Splash, ShowsMakerProductReleaseAndPlatformAboveACross) {
  TfrmSplash splash;
  const QString product = splash.lblProduct->text();
  EXPECT_TRUE(product.startsWith(Product().CompanyName + u'\n')) << product.toStdString();
  EXPECT_TRUE(product.endsWith(u" 7")) << product.toStdString();
  EXPECT_TRUE(splash.lblRelease->text().startsWith(u"release "));
  EXPECT_EQ(splash.lblPlatform->text(), u"versione 64 bit");
  EXPECT_EQ(splash.lblProduct->font().family(), splash.lblRelease->font().family());

  // The strips meet at one point: the separator line G, H above the bottom edge.
  const int g = splash.lblRelease->y() - splash.ScaledPixels(4);
  const int h = splash.height() - g;
  // The corner right of X and below G is a square of side H: in a window 400 by 300 with G at 220,
  // H is 80 and X is 320.
  const int x = splash.width() - h;
  EXPECT_EQ(splash.lblPlatform->geometry().bottom() + 1 + splash.ScaledPixels(8), splash.height());
  // QRect's right and bottom are the last pixels inside, so one is added to get the edge where the
  // next strip starts.
  EXPECT_EQ(splash.gpbLeft->geometry().right() + 1, x);
  EXPECT_EQ(splash.gpbRight->pos(), QPoint(x, g));
  EXPECT_EQ(splash.gpbBottom->pos(), QPoint(x, g));
  EXPECT_EQ(splash.gpbTop->geometry().bottom() + 1, g);
  EXPECT_TRUE(splash.gpbLeft->Horizontal());
  EXPECT_FALSE(splash.gpbTop->Horizontal());
  EXPECT_GT(x, splash.lblProduct->geometry().right());
}

class ScriptedHost : public TSProductHost {
 public:
  bool CommandLine = false;
  int Splashes = 0;
  bool HasCommandLineParameters() const override { return CommandLine; }
  // Counts the request, then shows the real splash. The leading :: is needed, as the plain name
  // would call this method again without end.
  void ShowSplash() override {
    ++Splashes;
    ::ShowSplash();
  }
};

TEST(Splash, ShowsTheProductsNameAndReleaseFromTheStart) {
  // The program's own start: its product settings are installed before they are made.
  ScriptedHost host;
  TSProduct product(&host);
  InstallProduct(&product);
  product.Init();
  ASSERT_NE(Splash(), nullptr);
  EXPECT_EQ(Splash()->lblProduct->text(), u"Tolvar\nUlmaro 7");
  EXPECT_EQ(Splash()->lblRelease->text(), QStringLiteral("release ") + FormatRelease(ProgramRelease()));
  EXPECT_NE(Splash()->lblRelease->text(), u"release Non disponibile");
  EXPECT_EQ(Splash()->lblPlatform->text(), u"versione 64 bit");
  // The splash is freed and the product uninstalled while the local product and host still exist.
  FreeSplash();
  InstallProduct(nullptr);
}

TEST(Splash, ShownOnlyWhenStartedWithoutArguments) {
  for (const bool commandLine : {true, false}) {
    ScriptedHost host;
    host.CommandLine = commandLine;
    TSProduct product(&host);
    product.Init();
    // Init asks for the splash exactly once without arguments, and not at all with them.
    EXPECT_EQ(host.Splashes, commandLine ? 0 : 1);
    EXPECT_EQ(Splash() != nullptr, !commandLine);
    if (Splash()) {
      const QRect screen = Splash()->screen()->availableGeometry();
      EXPECT_EQ(Splash()->geometry().center().x(), screen.center().x());
    }
    FreeSplash();  // what the first show of the main window does
    EXPECT_EQ(Splash(), nullptr);
  }
}

}  // namespace
