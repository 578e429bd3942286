/*
 * Tests the product object from start-up to saved settings: registry migration, locale, window
 * position, file extensions and client kind. A scripted host answers for the screens, a running
 * instance, the command line and the environment, so a test sets its fields first and then calls
 * Init, which takes its answers from there. Tests that need earlier settings write them to the
 * registry store before Init, because migration and the window position are settled during that
 * call. The store and the installed product outlive a single test, so the fixture resets both.
 */
#include "foundation/guiservices.h"
#include "foundation/product.h"
#include "platform/registry.h"

#include <QDir>

namespace {

// A start-up scripted by the test: screens, a running instance, command line, environment.
class TScriptedHost : public TSProductHost {
 public:
  bool HandOverToRunningInstance() override { return RunningInstance; }
  bool HasCommandLineParameters() const override { return Parameters; }
  void ShowSplash() override { ++Splashes; }
  void SetHintPause(int AMilliseconds) override { HintPause = AMilliseconds; }
  QString ExecutableFolder() const override { return QStringLiteral("/opt/tolvar/bin/"); }
  int MonitorCount() const override { return Monitors; }
  int ScreenPixelsPerInch() const override { return Ppi; }
  // Leaves the out parameters untouched when there is no main form. Otherwise it reports one fixed
  // state, which the save test finds again in the registry: the rectangle at 5, 6 with sides 700
  // and 500 is stored as the edges 5, 6, 705, 506.
  bool GetMainFormState(int& AMonitor, int& APixelsPerInch, int& AWindowState, QRect& ANormalRect) const override {
    if (!HasMainForm) return false;
    AMonitor = 1;
    APixelsPerInch = 120;
    AWindowState = 2;
    ANormalRect = QRect(5, 6, 700, 500);
    return true;
  }
  QProcessEnvironment Environment() const override { return Env; }

  bool RunningInstance = false;
  bool Parameters = false;
  bool HasMainForm = false;
  int Splashes = 0;
  int HintPause = 0;
  int Monitors = 1;
  int Ppi = 96;
  QProcessEnvironment Env;
};

// The true passed to OpenKey lets the key be made, since the store starts out empty. A failed
// ASSERT leaves only this helper; the calling test runs on.
void WriteKey(const QString& AKey, const QString& AName, const QString& AValue) {
  TSRegistry r;
  ASSERT_TRUE(r.OpenKey(AKey, true));
  ASSERT_TRUE(r.WriteString(AName, AValue));
}

// Gives two different marks, so that a test can tell a missing key from a key that lacks the
// value.
QString ReadKey(const QString& AKey, const QString& AName) {
  TSRegistry r;
  return r.OpenKeyReadOnly(AKey) ? r.ReadString(AName, QStringLiteral("<none>")) : QStringLiteral("<no key>");
}

class ProductTest : public testing::Test {
 protected:
  // Clears what an aborted run may have left behind; the first-start and migration tests depend on
  // an empty store.
  void SetUp() override { QDir(TSRegistry::StoreFolder()).removeRecursively(); }
  void TearDown() override {
    // A test may install a product that lives in its own body and is gone by now, so the default
    // has to be back before another test asks for Product().
    InstallProduct(nullptr);
    QDir(TSRegistry::StoreFolder()).removeRecursively();
  }
  // The test framework builds a new fixture for each test, so the script starts again from the
  // defaults above.
  TScriptedHost Host;
};

TEST_F(ProductTest, FirstStartSettings) {
  TSProduct product(&Host);
  product.Init();
  EXPECT_EQ(product.LocaleID(), 1040);
  EXPECT_EQ(product.FormatSettings.DecimalSeparator, u',');
  EXPECT_EQ(product.FormatSettings.TrueBoolStrs.first(), u"Sì");
  EXPECT_EQ(AcceleratorLetters(), u"YXWKJZQBFHGVMPUDCSLTRNOIAE");
  EXPECT_EQ(Host.Splashes, 1);
  EXPECT_EQ(Host.HintPause, 600);
  EXPECT_EQ(product.AppPath, u"/opt/tolvar/bin");
  // The expected value comes from the real environment of the process, not from the scripted
  // Host.Env.
  EXPECT_EQ(product.HomePath, qEnvironmentVariable("ULMARO_HOME"));
  EXPECT_EQ(product.DemoPath(), product.HomePath + "/Demo");
  EXPECT_EQ(product.ProductName, u"Tolvar Ulmaro");
  EXPECT_EQ(product.CompanyName, u"Tolvar");
  EXPECT_EQ(product.DataFolder, u"/Data");
  EXPECT_EQ(product.DatamartsFolder, u"/Datamarts");
  EXPECT_EQ(product.Release, 7001004);
  // With nothing saved the registry counts as release 4000000. After SaveToRegistry the next start
  // finds 7001004 instead.
  EXPECT_EQ(product.RegistryRelease, 4000000);
  EXPECT_EQ(TSProduct::PlatformDescription(), u"64 bit");
  EXPECT_EQ(product.ClientKind, TSClientKind::ckWorkstation);
  EXPECT_EQ(RememberedMainFormPosition().Monitor, -1);
  // A start with parameters shows no splash.
  Host.Parameters = true;
  TSProduct(&Host).Init();
  EXPECT_EQ(Host.Splashes, 1);
  // AcceleratorLetters is a free function, yet it follows the locale set on this object: the
  // letters are shared state and change together with FormatSettings.
  product.SetLocaleID(2057);
  EXPECT_EQ(AcceleratorLetters(), u"ZXJQKVBGPWYUCFMLDSHRINOATE");
  EXPECT_EQ(product.FormatSettings.TrueBoolStrs.first(), u"Yes");
}

TEST_F(ProductTest, SecondInstanceStopsAtOnce) {
  Host.RunningInstance = true;
  TSProduct product(&Host);
  product.Init();
  EXPECT_EQ(product.LocaleID(), 0);
  EXPECT_EQ(Host.Splashes, 0);
  // SetUp removed the folder, so its absence shows that Init returned before anything made the
  // store. The locale of 0 above shows the same for the settings.
  EXPECT_FALSE(QDir(TSRegistry::StoreFolder()).exists());
}

// The newest earlier key is copied with its subkeys and stays in place itself. The product key and
// the suite key are migrated separately, and the suite preferences also get new names in the copy.
TEST_F(ProductTest, RegistryKeysMigrateFromTheNewestEarlierRelease) {
  WriteKey("SOFTWARE\\Tolvar\\Velkor5", "MainFormPosition", "0,96,0,1,2,3,4");
  WriteKey("SOFTWARE\\Tolvar\\Velkor5\\Logins", "User", "mario");
  // The key without a number loses to Velkor5. Keys are not merged, so this value must not turn up
  // under Velkor7.
  WriteKey("SOFTWARE\\Tolvar\\Velkor", "Oldest", "x");
  // Two of these three values are renamed in the copy: ExportPrefs to ResponseSheetExportPrefs and
  // LookupSheetReportPrefs to ListSheetReportPrefs. GridPrefs keeps its name, and the old key
  // keeps the old names.
  WriteKey("SOFTWARE\\Tolvar\\Tolvar5\\Preferences", "ExportPrefs", "e");
  WriteKey("SOFTWARE\\Tolvar\\Tolvar5\\Preferences", "LookupSheetReportPrefs", "l");
  WriteKey("SOFTWARE\\Tolvar\\Tolvar5\\Preferences", "GridPrefs", "g");
  TSProduct product(&Host);
  product.Init();
  EXPECT_EQ(product.RegistryKey(TSProductRegistryKey::prkProduct), u"SOFTWARE\\Tolvar\\Velkor7");
  EXPECT_EQ(ReadKey("SOFTWARE\\Tolvar\\Velkor7\\Logins", "User"), u"mario");
  EXPECT_EQ(ReadKey("SOFTWARE\\Tolvar\\Velkor7", "Oldest"), u"<none>");
  EXPECT_EQ(ReadKey("SOFTWARE\\Tolvar\\Velkor5\\Logins", "User"), u"mario");  // the old key stays
  const QString prefs = product.RegistryKey(TSProductRegistryKey::prkPreferences);
  EXPECT_EQ(prefs, u"SOFTWARE\\Tolvar\\Tolvar7\\Preferences");
  EXPECT_EQ(ReadKey(prefs, "ResponseSheetExportPrefs"), u"e");
  EXPECT_EQ(ReadKey(prefs, "ListSheetReportPrefs"), u"l");
  EXPECT_EQ(ReadKey(prefs, "ExportPrefs"), u"<none>");
  EXPECT_EQ(ReadKey(prefs, "GridPrefs"), u"g");
  EXPECT_EQ(ReadKey("SOFTWARE\\Tolvar\\Tolvar5\\Preferences", "ExportPrefs"), u"e");
  EXPECT_EQ(RememberedMainFormPosition().Monitor, 0);  // read from the copied key
}

// The two keys are decided one by one: Velkor7 exists and blocks the copy from Velkor6, while
// Tolvar7 is absent and is made from Tolvar6.
TEST_F(ProductTest, AnExistingCurrentKeyIsNeverReplaced) {
  WriteKey("SOFTWARE\\Tolvar\\Velkor7", "Mine", "7");
  WriteKey("SOFTWARE\\Tolvar\\Velkor6", "Mine", "6");
  WriteKey("SOFTWARE\\Tolvar\\Tolvar6\\Preferences", "ExportPrefs", "e");
  TSProduct product(&Host);
  product.Init();
  EXPECT_EQ(ReadKey("SOFTWARE\\Tolvar\\Velkor7", "Mine"), u"7");
  // The suite key was migrated (from 6), so its preferences were renamed too.
  EXPECT_EQ(ReadKey("SOFTWARE\\Tolvar\\Tolvar7\\Preferences", "ResponseSheetExportPrefs"), u"e");
  // Without any earlier key nothing is made.
  QDir(TSRegistry::StoreFolder()).removeRecursively();
  TSProduct(&Host).Init();
  EXPECT_FALSE(TSRegistry().KeyExists("SOFTWARE\\Tolvar\\Velkor7"));
}

TEST_F(ProductTest, RegistryKeyTable) {
  TSProduct product(&Host);
  // InitDefaults is enough to build the paths; no start-up runs and no key has to exist.
  product.InitDefaults();
  const struct {
    TSProductRegistryKey Key;
    const char* Path;
  } cases[] = {
      {TSProductRegistryKey::prkConnectionModes, "SOFTWARE\\Tolvar\\Velkor7\\ConnectionModes"},
      {TSProductRegistryKey::prkFavorites, "SOFTWARE\\Tolvar\\Velkor7"},
      {TSProductRegistryKey::prkLogins, "SOFTWARE\\Tolvar\\Velkor7\\Logins"},
      {TSProductRegistryKey::prkProductToolbars, "SOFTWARE\\Tolvar\\Velkor7\\Toolbars"},
      {TSProductRegistryKey::prkPreferences, "SOFTWARE\\Tolvar\\Tolvar7\\Preferences"},
      {TSProductRegistryKey::prkProduct, "SOFTWARE\\Tolvar\\Velkor7"},
      {TSProductRegistryKey::prkRecentFileList, "SOFTWARE\\Tolvar\\Velkor7\\Recent File List"},
      {TSProductRegistryKey::prkSuite, "SOFTWARE\\Tolvar\\Tolvar7"},
      {TSProductRegistryKey::prkSuiteToolbars, "SOFTWARE\\Tolvar\\Tolvar7\\Toolbars"},
  };
  // A new enumerator makes this fail until it gets a row in the table.
  ASSERT_EQ(std::size(cases), EnumCount<TSProductRegistryKey>());
  for (const auto& c : cases) EXPECT_EQ(product.RegistryKey(c.Key), QString::fromLatin1(c.Path));
}

// The text holds monitor, pixels per inch, window state, then left, top, right and bottom. Sides
// are scaled to the current screen while the corner stays: 10 to 810 saved at 144 is 800 wide and
// becomes 800 * 96 / 144 = 533 at 96. A missing field, a non-number, a density of 0 or a monitor
// that is not there drops the whole text.
TEST_F(ProductTest, MainFormPositionParsing) {
  const struct {
    const char* Text;
    int Monitors;
    int Ppi;
    int Monitor;  // -1: ignored
    int State;
    QRect Rect;
  } cases[] = {
      {"0,144,2,10,20,810,620", 1, 96, 0, 2, QRect(10, 20, 533, 400)},
      {"2,96,0,10,20,810,620", 1, 96, -1, 0, QRect()},
      {"1,96,0,10,20,810,620", 2, 96, 1, 0, QRect(10, 20, 800, 600)},
      {"0,96,1,0,0,100,50", 1, 144, 0, 0, QRect(0, 0, 150, 75)},  // minimised comes back normal
      {"0,96,0,-1920,0,-1120,600", 1, 96, 0, 0, QRect(-1920, 0, 800, 600)},
      {"0,96,0,10,20,810", 1, 96, -1, 0, QRect()},
      {"0,96,0,10,x,810,620", 1, 96, -1, 0, QRect()},
      {"0,0,0,10,20,810,620", 1, 96, -1, 0, QRect()},
      {"-1,96,0,10,20,810,620", 1, 96, -1, 0, QRect()},
      {"", 1, 96, -1, 0, QRect()},
  };
  for (const auto& c : cases) {
    TSMainFormPosition p;
    // Starts from a value no row expects, so a rejected text passes only if the parser itself
    // writes -1.
    p.Monitor = 5;
    ParseMainFormPosition(QString::fromLatin1(c.Text), c.Monitors, c.Ppi, p);
    EXPECT_EQ(p.Monitor, c.Monitor) << c.Text;
    if (c.Monitor < 0) continue;
    EXPECT_EQ(p.WindowState, c.State) << c.Text;
    EXPECT_EQ(p.NormalRect, c.Rect) << c.Text;
  }
}

TEST_F(ProductTest, SavedPositionComesBackScaledAtTheNextStart) {
  Host.HasMainForm = true;
  Host.Monitors = 2;
  TSProduct product(&Host);
  product.Init();
  product.SaveToRegistry();
  // Right and bottom are saved as left plus width and top plus height (5 + 700, 6 + 500), one more
  // than QRect::right() and bottom() would give.
  EXPECT_EQ(ReadKey("SOFTWARE\\Tolvar\\Velkor7", "MainFormPosition"), u"1,120,2,5,6,705,506");
  Host.Ppi = 96;
  TSProduct next(&Host);
  next.Init();
  EXPECT_EQ(next.RegistryRelease, 7001004);
  const TSMainFormPosition& p = RememberedMainFormPosition();
  EXPECT_EQ(p.Monitor, 1);
  EXPECT_EQ(p.WindowState, 2);
  // Saved at 120 and shown at 96, the sides shrink by 96 / 120: 700 to 560 and 500 to 400.
  EXPECT_EQ(p.NormalRect, QRect(5, 6, 560, 400));
  // The same settings on a machine with one screen: the window takes its default place.
  Host.Monitors = 1;
  // The saved monitor index 1 needs at least two screens, so with one the position is dropped.
  TSProduct(&Host).Init();
  EXPECT_EQ(RememberedMainFormPosition().Monitor, -1);
}

TEST_F(ProductTest, FileKindsAndExtensions) {
  const struct {
    const char* Name;
    bool Known;
    TSCustomFileKind Kind;
  } cases[] = {
      {"/data/Vendite.SQRY", true, TSCustomFileKind::cfkQuery},
      {"report.zqf", true, TSCustomFileKind::cfkQuery},
      {"pacchetto.spkg", true, TSCustomFileKind::cfkPackage},
      {"old.ZQP", true, TSCustomFileKind::cfkPackage},
      {"area.swrk", true, TSCustomFileKind::cfkWorkArea},
      {"notes.txt", false, {}},
      {"sqry", false, {}},
      {"dir.sqry/file", false, {}},
      {"archive.sqry.bak", false, {}},
  };
  for (const auto& c : cases) {
    TSCustomFileKind kind = TSCustomFileKind::cfkWorkArea;
    EXPECT_EQ(TSProduct::FileNameToCustomFileKind(QString::fromLatin1(c.Name), kind), c.Known) << c.Name;
    if (c.Known) {
      EXPECT_EQ(kind, c.Kind) << c.Name;
    }
  }
  // The flag decides whether the extension comes with its dot.
  EXPECT_EQ(TSProduct::GetProductFileExt(TSProductFileKind::pfkLog, true), u".log");
  EXPECT_EQ(TSProduct::GetProductFileExt(TSProductFileKind::pfkDBMSCatalog, false), u"ctlg");
  EXPECT_EQ(TSProduct::GetPatternObjectExt(TSPatternObjectKind::pokSQLQuery, true), u".ssql");
  EXPECT_EQ(TSProduct::GetPatternObjectExt(TSPatternObjectKind::pokSheetPrintoutStyle, false), u"ssps");
  EXPECT_EQ(TSProduct::GetCustomFileExt(TSCustomFileKind::cfkWorkArea, true), u".swrk");
}

// A display without a host name, or with "unix" before the colon, is local; "buildhost:10.0" names
// another machine and makes a terminal.
TEST_F(ProductTest, RemoteSessionsAreTerminals) {
  const struct {
    const char* Variable;
    const char* Value;
    TSClientKind Kind;
  } cases[] = {
      {"DISPLAY", ":0", TSClientKind::ckWorkstation},
      {"DISPLAY", "unix:0", TSClientKind::ckWorkstation},
      {"WAYLAND_DISPLAY", "wayland-0", TSClientKind::ckWorkstation},
      {"DISPLAY", "buildhost:10.0", TSClientKind::ckTerminal},
      {"SSH_CONNECTION", "10.0.0.2 5022 10.0.0.1 22", TSClientKind::ckTerminal},
      {"XRDP_SESSION", "1", TSClientKind::ckTerminal},
  };
  for (const auto& c : cases) {
    // Starts empty, so each row tests its one variable whatever session the tests run in.
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(c.Variable), QString::fromLatin1(c.Value));
    EXPECT_EQ(TSProduct::DetectClientKind(env), c.Kind) << c.Variable << "=" << c.Value;
  }
  Host.Env.insert("SSH_CLIENT", "10.0.0.2 5022 22");
  TSProduct product(&Host);
  product.Init();
  EXPECT_EQ(product.ClientKind, TSClientKind::ckTerminal);
}

TEST_F(ProductTest, ProcessWideSettingsCanBeReplacedForATest) {
  // Without an installed product this gives a default one, already set to locale 1040.
  TSProduct& defaults = Product();
  EXPECT_EQ(defaults.LocaleID(), 1040);
  EXPECT_EQ(UserFormatSettings().DecimalSeparator, u',');
  TSProduct mine(&Host);
  mine.InitDefaults();
  mine.SetLocaleID(1033);
  // Only the address is handed over: mine stays owned by this test and must be uninstalled before
  // it goes out of scope. UserFormatSettings then follows it, from comma to point.
  InstallProduct(&mine);
  EXPECT_EQ(&Product(), &mine);
  EXPECT_EQ(UserFormatSettings().DecimalSeparator, u'.');
  InstallProduct(nullptr);
  EXPECT_EQ(&Product(), &defaults);
}

}  // namespace
