// User preferences: option groups and their older names, the registry round trip with the
// defaults of a first start, passwords kept out of the store, recent files, favourites,
// built-in styles and class defaults, and the user's style files.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <limits>

#include "formats/builtinstyles.h"
#include "formats/favorites.h"
#include "formats/paperprefs.h"
#include "formats/userprefs.h"
#include "repository/datamart.h"
#include "repository/repositoryhelpers.h"
#include "foundation/guiservices.h"
#include "foundation/product.h"
#include "formatstest.h"
#include "platform/registry.h"

using namespace ulmaro::test;

namespace {

// Exercises the preferences from single option groups up to a whole store. The group tests feed
// hand-written tag records stamped with a chosen file version to the readers, and so pin down
// seeding, renaming and dropping of older option names. The registry tests act as successive
// program starts: they change preferences, save them, then load a second object and compare. The
// later tests cover the built-in style lists, class defaults, style files and lookup by code.
// Style registration, the datamart style provider, custom colours and clipboard files are
// process-wide state, so tests that change them put them back.
QString PrefsKey() { return Product().RegistryKey(TSProductRegistryKey::prkPreferences); }
QString RecentKey() { return Product().RegistryKey(TSProductRegistryKey::prkRecentFileList); }

// Every test starts from an empty store, as on a first start.
class UserPrefsTest : public ::testing::Test {
 protected:
  // Removes the whole tree, not just the preferences key, because the recent-file list lives under
  // a key of its own. The clipboard files are static state that the registry does not hold, so
  // they are cleared separately, here and again in TearDown.
  void SetUp() override {
    TSRegistry registry;
    registry.DeleteKey(QStringLiteral("\\SOFTWARE"));
    TSTagFileObject::ClearDefaultClipboardFiles();
  }
  void TearDown() override { TSTagFileObject::ClearDefaultClipboardFiles(); }

  // Preferences as the main window makes them: created, built-in objects, loaded.
  static std::unique_ptr<TSUserPrefs> Started() {
    // The order matters: CreateObjects puts the built-in styles in place before stored values and
    // the user's own style files are expected. Because the store is read anew here, a second call
    // after a save plays the part of the next program start.
    auto prefs = std::make_unique<TSUserPrefs>();
    prefs->CreateObjects();
    prefs->LoadFromRegistry();
    return prefs;
  }

  // Writes the values in the order given, so a test can make the order of writing differ from the
  // numbers in the names. An entry {3, path} becomes the value "File3". The helper returns void
  // because ASSERT_TRUE needs that; a failure leaves this helper but not the calling test.
  static void WriteRecentFiles(const QList<std::pair<int, QString>>& AEntries) {
    TSRegistry registry;
    ASSERT_TRUE(registry.OpenKey(RecentKey(), true));
    for (const auto& [number, path] : AEntries) registry.WriteString(QStringLiteral("File%1").arg(number), path);
  }
};

// A reader over one record of AFileTag with ANames, then more records, as a file of AVersion.
std::unique_ptr<TSTagFile> Records(const std::function<void(TSTagFile&)>& AWrite, int AVersion) {
  // One writer serves all calls, so it must be cleared first, or the records of an earlier call
  // would stand in front of the new ones.
  static TSTagFile701 writer;
  writer.Clear();
  AWrite(writer);
  // The end tag is added here, so the callbacks write just the records under test.
  writer.AppendFileTag(EndFileTag);
  return ReaderOf(writer, AVersion);
}

// An empty ANames still writes the tag. The reader then meets an option record without names,
// which is how the tests below tell options seeded by version from options read by name.
void AppendNames(TSTagFile& AFile, int AFileTag, const QStringList& ANames) {
  AFile.AppendFileTag(AFileTag);
  for (const QString& name : ANames) AFile.AddAnsiString(name);
}

}  // namespace

// ---- option groups

TEST(OptionPrefs, GroupsRoundTripWithTheirDefaults) {
  TSCardPrefs card;
  card.SetProgramDefaults();
  ExpectRoundTrip(card);
  // The number is checked on the copy that was read back, which pins the default itself and not
  // just the equality of both sides.
  EXPECT_EQ(RoundTrip(card)->TabMaxWidth, 200);
  TSPellamPrefs pellam;
  pellam.SetProgramDefaults();
  ExpectRoundTrip(pellam);
  TSGUIPrefs gui;
  gui.SetProgramDefaults();
  gui.Options.Include(TSGUIPrefsOption::gpoUseHTMLHelp);  // the current version keeps it
  ExpectRoundTrip(gui);
  EXPECT_EQ(RoundTrip(gui)->PrintoutPageCountLimit, 50);
  TSQueryPrefs query;
  query.SetProgramDefaults();
  ExpectRoundTrip(query);
  TSToolBarPrefs toolbar;
  // The argument decides the icon size: 1920 gives medium icons and 1280 small ones. The second
  // call, on the same object, shows that the defaults replace an earlier IconKind.
  toolbar.SetProgramDefaults(1920);
  EXPECT_EQ(toolbar.IconKind, TSIconKind::ikMedium);
  toolbar.MenuAnimations = TSBarMenuAnimation::maFade;
  ExpectRoundTrip(toolbar);
  toolbar.SetProgramDefaults(1280);
  EXPECT_EQ(toolbar.IconKind, TSIconKind::ikSmall);
  TSSheetPrefs sheet;
  sheet.SetProgramDefaults();
  sheet.OptionDisplayKinds.Include(TSDisplayKind::dkMax);
  // SheetFormat is a nested object reached by pointer; the value 7 shows that its fields are
  // written and read along with the group.
  sheet.SheetFormat->MaxCellLinesCount = 7;
  ExpectRoundTrip(sheet);
  EXPECT_EQ(RoundTrip(sheet)->SheetFormat->MaxCellLinesCount, 7);
  EXPECT_TRUE(RoundTrip(sheet)->OptionDisplayKinds.Contains(TSDisplayKind::dkMax));
}

TEST(OptionPrefs, OlderGeneralOptionsAreSeededAndRenamed) {
  // The rows show what the file version changes. At 6000000 the name gpoCheckUpdates means
  // gpoCheckDataUpdates and gpoUseHTMLHelp is dropped, while at 7000000 both names stand for
  // themselves. At 5500000 an empty record still yields gpoShowVisualEffects, and 4000000 adds
  // gpoUpdateSameGroupKinds as well. A name that is not known, such as gpoFromTheFuture, is
  // skipped without failing the read.
  const struct {
    int Version;
    QStringList Names;
    TSGUIPrefsOptions Expected;
  } cases[] = {
      {6000000, {"gpoCheckUpdates", "gpoUseHTMLHelp", "gpoPlaySounds"},
       {TSGUIPrefsOption::gpoCheckDataUpdates, TSGUIPrefsOption::gpoPlaySounds}},
      {5500000, {}, {TSGUIPrefsOption::gpoShowVisualEffects}},
      {4000000, {"gpoFromTheFuture"}, {TSGUIPrefsOption::gpoUpdateSameGroupKinds, TSGUIPrefsOption::gpoShowVisualEffects}},
      {7000000, {"gpoCheckUpdates", "gpoUseHTMLHelp"}, {TSGUIPrefsOption::gpoCheckUpdates, TSGUIPrefsOption::gpoUseHTMLHelp}},
  };
  for (const auto& c : cases) {
    TSGUIPrefs gui;
    gui.Options = {TSGUIPrefsOption::gpoActivateDemo};  // a record starts the set anew
    ASSERT_TRUE(gui.ReadFromTagFile(*Records([&](TSTagFile& f) { AppendNames(f, 510, c.Names); }, c.Version)));
    // The version is printed on failure because it identifies the row.
    EXPECT_EQ(gui.Options, c.Expected) << c.Version;
  }
}

// Tag 164 holds the option names and tag 165 the tab width. At version 6000000 the width becomes
// 200 when 164 stands alone, and a following 165 with 120 overrides that. At 7001004 neither
// adjustment applies: the inactive-tabs option stays and the width keeps the 0 of a new object.
TEST(OptionPrefs, OlderCardsLoseInactiveTabsAndGetAWidthUnlessOneFollows) {
  const QStringList names{"cpoShowCards", "cpoShowNotActiveTabs"};
  TSCardPrefs withoutWidth;
  ASSERT_TRUE(withoutWidth.ReadFromTagFile(*Records([&](TSTagFile& f) { AppendNames(f, 164, names); }, 6000000)));
  EXPECT_EQ(withoutWidth.Options, TSCardPrefsOptions{TSCardPrefsOption::cpoShowCards});
  EXPECT_EQ(withoutWidth.TabMaxWidth, 200);
  TSCardPrefs withWidth;
  ASSERT_TRUE(withWidth.ReadFromTagFile(*Records(
      [&](TSTagFile& f) {
        AppendNames(f, 164, names);
        f.AppendInteger(165, 120);
      },
      6000000)));
  EXPECT_EQ(withWidth.TabMaxWidth, 120);
  TSCardPrefs current;
  ASSERT_TRUE(current.ReadFromTagFile(*Records([&](TSTagFile& f) { AppendNames(f, 164, names); }, 7001004)));
  EXPECT_TRUE(current.Options.Contains(TSCardPrefsOption::cpoShowNotActiveTabs));
  EXPECT_EQ(current.TabMaxWidth, 0);
}

// The old name has no member in the option set any more. It is turned into IconKind, so the set
// ends up with the tool-tip option alone. This happens at 7001004 too, so the conversion does not
// depend on an older file version.
TEST(OptionPrefs, LargeIconsFlagBecomesTheIconKind) {
  TSToolBarPrefs toolbar;
  ASSERT_TRUE(toolbar.ReadFromTagFile(*Records(
      [](TSTagFile& f) { AppendNames(f, 955, {"tpoLargeIcons", "tpoShowToolTips"}); }, 7001004)));
  EXPECT_EQ(toolbar.IconKind, TSIconKind::ikLarge);
  EXPECT_EQ(toolbar.Options, TSToolBarPrefsOptions{TSToolBarPrefsOption::tpoShowToolTips});
}

TEST(OptionPrefs, OlderSheetAndQueryOptionsAreSeeded) {
  TSSheetPrefs sheet;
  ASSERT_TRUE(sheet.ReadFromTagFile(*Records([](TSTagFile& f) { AppendNames(f, 875, {"spoFastDrillDown"}); }, 5000000)));
  EXPECT_EQ(sheet.Options, (TSSheetPrefsOptions{TSSheetPrefsOption::spoShowSheetPeriodSlide,
                                                TSSheetPrefsOption::spoFastDrillDown}));
  // The record under tag 875 names no display kinds, so these five come from the version alone.
  EXPECT_EQ(sheet.OptionDisplayKinds.Count(), 5u);
  // A display-kind record after the options replaces the seeded kinds.
  TSSheetPrefs replaced;
  ASSERT_TRUE(replaced.ReadFromTagFile(*Records(
      [](TSTagFile& f) {
        AppendNames(f, 875, {});
        // The order of the two records is the point: the kinds seeded on reading 875 must give way
        // to the record 1111. If they were merged instead, the result would hold more than dkAvg.
        AppendNames(f, 1111, {"dkAvg"});
      },
      6500000)));
  EXPECT_EQ(replaced.OptionDisplayKinds, TSDisplayKinds{TSDisplayKind::dkAvg});
  TSQueryPrefs query;
  // The record is empty, so the data-warnings option can come only from the file version.
  ASSERT_TRUE(query.ReadFromTagFile(*Records([](TSTagFile& f) { AppendNames(f, 751, {}); }, 5999999)));
  EXPECT_EQ(query.Options, TSQueryPrefsOptions{TSQueryPrefsOption::qpoShowDataWarnings});
}

// The third argument selects the action: 1 includes, 0 excludes and -1 toggles. The toggle below
// finds the option already in the set and so takes it out, leaving the set empty.
TEST(OptionPrefs, OptionSettersIncludeExcludeToggleAndIgnoreWhatDoesNotFit) {
  TSGUIPrefsOptions gui;
  SetGUIPrefsOption(gui, TSGUIPrefsOption::gpoUseHTMLHelp, 1);  // ordinal 25, inside 32
  EXPECT_TRUE(gui.Contains(TSGUIPrefsOption::gpoUseHTMLHelp));
  SetGUIPrefsOption(gui, TSGUIPrefsOption::gpoUseHTMLHelp, -1);
  EXPECT_TRUE(gui.IsEmpty());
  TSSheetPrefsOptions sheet;
  SetSheetPrefsOption(sheet, TSSheetPrefsOption::spoUseSheetCustomization, 1);  // ordinal 11, inside 16
  EXPECT_TRUE(sheet.Contains(TSSheetPrefsOption::spoUseSheetCustomization));
  SetSheetPrefsOption(sheet, TSSheetPrefsOption::spoUseSheetCustomization, 0);
  EXPECT_TRUE(sheet.IsEmpty());
  TSQueryPrefsOptions query;
  // The last argument is the width of the set in options. With a width of 4 this option's ordinal
  // lies outside, so the call leaves the set as it was instead of failing.
  SetPrefsOption(query, TSQueryPrefsOption::qpoShowFilterDescriptions, 1, 4);  // beyond a narrower width
  EXPECT_TRUE(query.IsEmpty());
}

TEST(OptionPrefs, FileFoldersDefaultToTheDocumentsFolderAndReadingKeepsTheCurrentFolder) {
  TSFilePrefs files;
  // Both folders share one default under the user's documents. The existence check below shows
  // that the folder is there on disk afterwards, so callers can write into it without making it
  // first.
  const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Tolvar";
  EXPECT_EQ(files.CustomFilesFolder(), expected);
  EXPECT_EQ(files.PatternFilesFolder(), expected);
  EXPECT_TRUE(QDir(expected).exists());

  // The current folder belongs to the whole process. It is noted before reading, both to prove
  // that reading a stored folder does not switch to it and to serve as the expected fallback
  // further down.
  const QString before = QDir::currentPath();
  QTemporaryDir other;
  TSFilePrefs read;
  ASSERT_TRUE(read.ReadFromTagFile(*Records([&](TSTagFile& f) { f.AppendString(475, other.path()); }, 7001004)));
  EXPECT_EQ(QDir::currentPath(), before);
  EXPECT_EQ(read.CustomFilesInitialDir(), other.path());  // not forced: where the user last worked
  read.Options.Include(TSFilePrefsOption::fpoForceCustomFilesFolder);
  EXPECT_EQ(read.CustomFilesInitialDir(), other.path());
  EXPECT_EQ(read.PatternFilesInitialDir(), expected);  // forced into its own, defaulted folder

  TSFilePrefs missing;
  // A stored folder that does not exist is not handed out. The read still succeeds, and the
  // initial folder falls back to the current one, which is still the one noted above.
  ASSERT_TRUE(missing.ReadFromTagFile(*Records([](TSTagFile& f) { f.AppendString(475, u"/no/such/folder"); }, 7001004)));
  EXPECT_EQ(missing.CustomFilesInitialDir(), before);
}

// ---- favourites

TEST(Favorites, ItemsTakeKindAndCaptionFromTheirPath) {
  TSFavoritesTreeItem item;
  // The extra dot in the name shows that just the last extension is cut for the caption:
  // "vendite.2026" keeps its "2026". The argument false asks for the extension without its dot,
  // which the literal already supplies.
  item.SetFilePath(QStringLiteral("/docs/vendite.2026.") + TSProduct::GetCustomFileExt(TSCustomFileKind::cfkPackage, false));
  EXPECT_EQ(item.CustomFileKind(), TSCustomFileKind::cfkPackage);
  EXPECT_EQ(item.GetCaption(), QStringLiteral("vendite.2026"));
  item.SetFilePath(QStringLiteral("/docs/appunti.txt"));
  EXPECT_EQ(item.CustomFileKind(), TSCustomFileKind::cfkPackage);  // unknown extension: kept
  EXPECT_EQ(item.GetCaption(), QStringLiteral("appunti"));
  // The code of an item is its full path, while the caption is for display. A description takes
  // the place of the caption derived from the path.
  EXPECT_EQ(item.GetCode(), QStringLiteral("/docs/appunti.txt"));
  item.SetDescription(QStringLiteral("Appunti di marzo"));
  EXPECT_EQ(item.GetCaption(), QStringLiteral("Appunti di marzo"));
}

// ---- the preferences in the registry

TEST_F(UserPrefsTest, FirstStartGivesTheDefaultsAndSavingWritesEveryMember) {
  const auto prefs = Started();
  EXPECT_EQ(prefs->CardPrefs.TabMaxWidth, 200);
  EXPECT_EQ(prefs->FilePrefs.RecentFileListCount, 8);
  EXPECT_TRUE(prefs->FilePrefs.Options.Contains(TSFilePrefsOption::fpoForceCustomFilesFolder));
  EXPECT_EQ(prefs->GUIPrefs.PrintoutPageCountLimit, 50);
  // A new user sees the demo; once the general options are stored, they decide.
  EXPECT_TRUE(prefs->GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoActivateDemo));
  EXPECT_EQ(prefs->QueryPrefs.MaxFilterDescriptionLineCount, 4);
  EXPECT_EQ(prefs->ToolBarPrefs.GrayScaleValue, 150);
  EXPECT_EQ(prefs->PackagePrefs.Permissions.Count(), 5u);
  EXPECT_EQ(prefs->ToExcelFormat.Options.Count(), 3u);
  // The two sheet export groups are told apart by their report kind, so the next two checks would
  // catch a default set up for the wrong one.
  EXPECT_EQ(prefs->ListSheetExportPrefs.GetExportKind(TSExportMode::emChart), TSExportKind::ekPNG);
  EXPECT_EQ(prefs->ListSheetExportPrefs.ExportModeReportKind, TSReportKind::rkListSheet);
  EXPECT_EQ(prefs->ResponseSheetExportPrefs.ExportModeReportKind, TSReportKind::rkResponseSheet);
  EXPECT_EQ(prefs->ChartPrefs.ChartFormat.Angle, 45);
  EXPECT_EQ(prefs->ChartReportPrefs.PrintoutPrefs.Options,
            (TSPrintoutPrefsOptions{TSPrintoutPrefsOption::ppoPrintHigherLevels, TSPrintoutPrefsOption::ppoPrintPaper}));
  EXPECT_EQ(prefs->ListSheetReportPrefs.PrintAreaPrefs.PaperSize, 9);
  EXPECT_EQ(prefs->SheetPrefs.SheetFormat->MaxTopLevelsCount, 8);
  EXPECT_EQ(prefs->SheetPrefs.SheetLook->FontSizeAdjustment, 3);
  EXPECT_EQ(prefs->SheetPrefs.OptionDisplayKinds.Count(), 5u);

  prefs->SaveToRegistry();
  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(PrefsKey()));
  EXPECT_EQ(registry.ReadInteger("FileFormatVersion"), 7001004);
  // Only binary values are gathered, which leaves out FileFormatVersion, stored as an integer.
  QStringList binaries;
  for (const QString& name : registry.GetValueNames())
    if (registry.GetDataType(name) == TSRegDataType::rdBinary) binaries << name;
  // Sorting makes the comparison independent of the order in which the registry lists its values,
  // so the expected names must stay in alphabetical order. There are fifteen, one for each member
  // compared in the next test; ToExcelFormat is the one stored under a different name,
  // "ExportFormat".
  binaries.sort();
  EXPECT_EQ(binaries, (QStringList{"CardPrefs", "ChartPrefs", "ChartReportPrefs", "ExportFormat", "FilePrefs",
                                   "GUIPrefs", "ListSheetExportPrefs", "ListSheetReportPrefs", "PackagePrefs",
                                   "PellamPrefs", "QueryPrefs", "ResponseSheetExportPrefs",
                                   "ResponseSheetReportPrefs", "SheetPrefs", "ToolBarPrefs"}));
}

// Each group gets a change before saving, so a group that was not written or not read would come
// back with its defaults and fail the comparison. A new member of the preferences needs a change
// here and a row in the table below.
TEST_F(UserPrefsTest, EveryMemberComesBackAsSaved) {
  auto prefs = Started();
  prefs->CardPrefs.TabMaxWidth = 321;
  prefs->PellamPrefs.Options = {TSPellamPrefsOption::epoAdvancedLogin};
  prefs->PackagePrefs.Options = {TSPackagePrefsOption::ppoLanguage};
  prefs->ChartPrefs.ChartFormat.Depth = 33;
  prefs->ChartReportPrefs.ChartReportFormat.InternalMargin = 9;
  prefs->FilePrefs.RecentFileListCount = 7;
  // A first start turns this option on, so it is taken out here to show that stored options win
  // over that default.
  prefs->GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoActivateDemo);
  prefs->GUIPrefs.Options.Include(TSGUIPrefsOption::gpoUseLocalHTMLHelp);
  prefs->ListSheetExportPrefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  prefs->ListSheetReportPrefs.PrintAreaPrefs.LeftMargin = 17;
  prefs->QueryPrefs.MaxFilterDescriptionLineCount = 2;
  prefs->ResponseSheetExportPrefs.CSVExportFormat.UnicodeText = true;
  prefs->ResponseSheetReportPrefs.SheetPrintoutLook.FontSizeAdjustment = 2;
  prefs->SheetPrefs.Options.Include(TSSheetPrefsOption::spoShowLevelScrollBars);
  prefs->ToExcelFormat.Options.Include(TSExportFormatOption::efoFreezePanes);
  prefs->ToolBarPrefs.BlendedEnabledValue = 201;
  prefs->SaveToRegistry();

  const auto loaded = Started();
  // The pointers refer to members inside the two preference objects, so both objects must live
  // until the loop is done. The common base class lets one loop compare groups of different types.
  const std::pair<const TSTagFileObject*, const TSTagFileObject*> members[] = {
      {&prefs->CardPrefs, &loaded->CardPrefs},
      {&prefs->PellamPrefs, &loaded->PellamPrefs},
      {&prefs->PackagePrefs, &loaded->PackagePrefs},
      {&prefs->ChartPrefs, &loaded->ChartPrefs},
      {&prefs->ChartReportPrefs, &loaded->ChartReportPrefs},
      {&prefs->FilePrefs, &loaded->FilePrefs},
      {&prefs->GUIPrefs, &loaded->GUIPrefs},
      {&prefs->ListSheetExportPrefs, &loaded->ListSheetExportPrefs},
      {&prefs->ListSheetReportPrefs, &loaded->ListSheetReportPrefs},
      {&prefs->QueryPrefs, &loaded->QueryPrefs},
      {&prefs->ResponseSheetExportPrefs, &loaded->ResponseSheetExportPrefs},
      {&prefs->ResponseSheetReportPrefs, &loaded->ResponseSheetReportPrefs},
      {&prefs->SheetPrefs, &loaded->SheetPrefs},
      {&prefs->ToExcelFormat, &loaded->ToExcelFormat},
      {&prefs->ToolBarPrefs, &loaded->ToolBarPrefs}};
  // The class name in the message tells which kind of group differs, as the loop itself gives no
  // hint.
  for (const auto& [saved, read] : members) EXPECT_TRUE(read->IsEqual(saved)) << qPrintable(saved->ClassName());
}

// Numbers in the store beyond what the preference dialogs allow load as the dialogs' bounds:
// tab width 25 to 400, recent files 1 to 9, page count limit 10 to 1000, filter lines 1 to
// 16, graphs per page 1 to 3 each way, picture sides 1 to 5000, compression 1 to 100; below
// them as far as the 0 of preferences never set.
TEST_F(UserPrefsTest, NumbersBeyondTheDialogsLoadAsTheirBounds) {
  // The extremes of 32 bits test the bounds with values far outside them on either side.
  constexpr qint32 high = std::numeric_limits<qint32>::max(), low = std::numeric_limits<qint32>::min();
  auto prefs = Started();
  prefs->CardPrefs.TabMaxWidth = low;
  prefs->FilePrefs.RecentFileListCount = high;
  prefs->GUIPrefs.PrintoutPageCountLimit = low;
  prefs->QueryPrefs.MaxFilterDescriptionLineCount = high;
  // 65536 has nothing but zeros in its lower 16 bits, so a narrowing to 16 bits would give 0,
  // whereas the bound is 3. The height goes below the range and stops at the 0 of a value never
  // set, giving QSize(3, 0).
  prefs->ChartReportPrefs.ChartReportFormat.GraphPageSize = QSize(65536, low);
  prefs->ResponseSheetExportPrefs.IMGExportFormat.ImageSize = QSize(high, low);
  prefs->ResponseSheetExportPrefs.IMGExportFormat.CompressionFactor = low;
  prefs->SaveToRegistry();

  const auto loaded = Started();
  EXPECT_EQ(loaded->CardPrefs.TabMaxWidth, 0);
  EXPECT_EQ(loaded->FilePrefs.RecentFileListCount, 9);
  EXPECT_EQ(loaded->GUIPrefs.PrintoutPageCountLimit, 0);
  EXPECT_EQ(loaded->QueryPrefs.MaxFilterDescriptionLineCount, 16);
  EXPECT_EQ(loaded->ChartReportPrefs.ChartReportFormat.GraphPageSize, QSize(3, 0));
  // Picture sides and compression stop at 1 and not at 0, unlike the tab width, the page count
  // limit and the graphs per page above.
  EXPECT_EQ(loaded->ResponseSheetExportPrefs.IMGExportFormat.ImageSize, QSize(5000, 1));
  EXPECT_EQ(loaded->ResponseSheetExportPrefs.IMGExportFormat.CompressionFactor, 1);
}

TEST_F(UserPrefsTest, PasswordsStayInMemoryAndNeverReachTheStore) {
  auto prefs = Started();
  prefs->PackagePrefs.SetPassword(QStringLiteral("pacchetto"));
  prefs->ListSheetExportPrefs.Password = QStringLiteral("zip-1");
  prefs->ResponseSheetExportPrefs.Password = QStringLiteral("zip-2");
  prefs->SaveToRegistry();
  // Saving must not strip the password from the object in use: it still verifies after the save,
  // although the store holds no trace of it.
  EXPECT_TRUE(prefs->PackagePrefs.VerifyPassword(QStringLiteral("pacchetto")));

  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(PrefsKey()));
  for (const QString& name : registry.GetValueNames()) {
    const QByteArray value = registry.ReadBinaryData(name);
    // The last entry is the prefix of an encoded Argon2id hash. Searching for it makes sure that
    // the hash of the package password is kept out of the store as well as the plain text.
    for (const char* secret : {"pacchetto", "zip-1", "zip-2", "$argon2id$"}) {
      EXPECT_FALSE(value.contains(QString::fromLatin1(secret).toUtf8())) << qPrintable(name);
      const QString text = QString::fromLatin1(secret);
      // The text is also searched for as UTF-16, since strings may be stored in that form. The
      // length is given explicitly, two bytes per code unit, because Latin letters have a zero
      // byte in UTF-16 that would end a plain C string at once.
      EXPECT_FALSE(value.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
          << qPrintable(name);
    }
  }
  const auto loaded = Started();
  // The next start has neither the hash nor the export password, so the user has to enter them
  // again.
  EXPECT_TRUE(loaded->PackagePrefs.PasswordHash.isEmpty());
  EXPECT_TRUE(loaded->ListSheetExportPrefs.Password.isEmpty());
}

TEST_F(UserPrefsTest, UnreadableValueGivesItsMemberTheDefaultsAndOthersAreRead) {
  {
    auto prefs = Started();
    // 9 differs from the default of 4, so finding it again below proves that this group was read
    // from the store and not reset along with its damaged neighbours.
    prefs->QueryPrefs.MaxFilterDescriptionLineCount = 9;
    prefs->SaveToRegistry();
  }
  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKey(PrefsKey(), false));
  // Two kinds of damage are covered: a value of the right type with useless content, and one of
  // the wrong registry type. Both must cost just their own group, without an exception that stops
  // the rest of the load.
  registry.WriteBinaryData("GUIPrefs", QByteArray("not a tag file"));
  registry.WriteString("CardPrefs", "text where an image belongs");
  const auto loaded = Started();
  EXPECT_EQ(loaded->GUIPrefs.PrintoutPageCountLimit, 50);
  EXPECT_EQ(loaded->CardPrefs.TabMaxWidth, 200);
  EXPECT_EQ(loaded->QueryPrefs.MaxFilterDescriptionLineCount, 9);
}

// ---- recent files

TEST_F(UserPrefsTest, RecentFilesKeepTheirNumericOrder) {
  QList<std::pair<int, QString>> entries;
  // The entries run from 12 down to 1, so keeping the order of writing would give a wrong list,
  // just as sorting the names as text would.
  for (int i = 12; i >= 1; --i) entries.append({i, QStringLiteral("/docs/q%1.qry").arg(i)});
  WriteRecentFiles(entries);
  {
    TSRegistry registry;
    ASSERT_TRUE(registry.OpenKey(PrefsKey(), true));  // a preferences key that keeps nine, the most
    registry.CloseKey();
  }
  // This object is not loaded from the registry, so its recent list is empty. It is here to store
  // the count of 9; with the default of 8 the ninth file would be cut off on loading.
  auto prefs = std::make_unique<TSUserPrefs>();
  prefs->CreateObjects();
  prefs->FilePrefs.RecentFileListCount = 9;
  prefs->SaveToRegistry();
  WriteRecentFiles(entries);  // the save above wrote its empty list over them
  // "File10" to "File12" sort after "File9", not after "File1": the nine kept are the first.
  const auto loaded = Started();
  ASSERT_EQ(loaded->RecentFileList.size(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(loaded->RecentFileList[i], QStringLiteral("/docs/q%1.qry").arg(i + 1));
}

TEST_F(UserPrefsTest, RecentFilesAreTrimmedDeduplicatedAndRemovedOnesStayRemoved) {
  WriteRecentFiles({{1, "/a.qry"}, {2, "/B.qry"}, {3, "   "}, {4, "/b.QRY"}, {5, "/c.qry"}, {6, "/d.qry"},
                    {7, "/e.qry"}, {8, "/f.qry"}, {9, "/g.qry"}, {10, "/h.qry"}});
  auto prefs = Started();  // eight entries by default
  // Ten entries give seven files. The blank File3 takes up no place, but File4, which repeats
  // File2 in other letter case, still uses one of the eight: /g.qry is the eighth non-blank entry
  // and /h.qry falls outside. The first spelling, /B.qry, is the one kept.
  EXPECT_EQ(prefs->RecentFileList, (QStringList{"/a.qry", "/B.qry", "/c.qry", "/d.qry", "/e.qry", "/f.qry", "/g.qry"}));

  prefs->FilePrefs.RecentFileListCount = 5;
  // Changing the count does not by itself shorten the list; this call does. Five files remain,
  // /a.qry to /e.qry, and index 1 below is /B.qry.
  prefs->ResizeRecentFileList();
  prefs->RecentFileList.removeAt(1);  // the user removes one
  prefs->SaveToRegistry();
  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(RecentKey()));
  // Ten values were in the store and four files are saved, so the save must also delete the values
  // left over. Otherwise the removed files would return on the next start.
  EXPECT_EQ(registry.GetValueNames().size(), 4);
  const auto loaded = Started();
  EXPECT_EQ(loaded->RecentFileList, (QStringList{"/a.qry", "/c.qry", "/d.qry", "/e.qry"}));
}

// ---- favourites in the registry

TEST_F(UserPrefsTest, FavouritesComeBackWithFoldersAndItems) {
  auto prefs = Started();
  // Passing the parent to the constructor is what places a node in the tree; there is no separate
  // call that adds it.
  auto* folder = new TSCustomTreeFolder(&prefs->FavoritesRoot);
  folder->SetDescription("Vendite");
  auto* item = new TSFavoritesTreeItem(folder);
  item->SetFilePath("/docs/marzo." + TSProduct::GetCustomFileExt(TSCustomFileKind::cfkQuery, false));
  auto* described = new TSFavoritesTreeItem(&prefs->FavoritesRoot);
  described->SetFilePath("/docs/area." + TSProduct::GetCustomFileExt(TSCustomFileKind::cfkWorkArea, false));
  described->SetDescription("La mia area");
  // Favourites are written by a call of their own, without SaveToRegistry, yet they are read back
  // by the ordinary load.
  prefs->SaveFavorites();

  const auto loaded = Started();
  ASSERT_EQ(loaded->FavoritesRoot.Children.Count(), 2);
  // The casts check that folders and items come back as their own types, and the fixed indexes
  // check that the order of siblings is kept.
  const auto* readFolder = dynamic_cast<TSCustomTreeFolder*>(loaded->FavoritesRoot.Children[0]);
  ASSERT_TRUE(readFolder);
  ASSERT_EQ(readFolder->Children.Count(), 1);
  const auto* readItem = dynamic_cast<TSFavoritesTreeItem*>(readFolder->Children[0]);
  ASSERT_TRUE(readItem);
  EXPECT_EQ(readItem->GetCaption(), QStringLiteral("marzo"));
  EXPECT_EQ(readItem->CustomFileKind(), TSCustomFileKind::cfkQuery);
  const auto* readDescribed = dynamic_cast<TSFavoritesTreeItem*>(loaded->FavoritesRoot.Children[1]);
  ASSERT_TRUE(readDescribed);
  EXPECT_EQ(readDescribed->GetCaption(), QStringLiteral("La mia area"));
  EXPECT_EQ(readDescribed->CustomFileKind(), TSCustomFileKind::cfkWorkArea);
  // Favourites are found by path without regard to letter case, unlike styles, whose codes must
  // match exactly.
  EXPECT_TRUE(loaded->FavoritesRoot.CustomTreeItemByCode(readDescribed->FilePath().toUpper()));
}

TEST_F(UserPrefsTest, CustomColoursTravelWithTheGeneralOptions) {
  SharedCustomColors() = QStringList{"ColorA=8080FF", "ColorB=00FF00"};
  // The load inside Started runs on an empty store and must leave the shared colours alone, or the
  // save that follows would have none to write.
  Started()->SaveToRegistry();
  // The shared list would otherwise still hold the colours and the check would pass without the
  // load. It is cleared again at the end so that later tests do not inherit them.
  SharedCustomColors().clear();
  Started();
  EXPECT_EQ(SharedCustomColors(), (QStringList{"ColorA=8080FF", "ColorB=00FF00"}));
  SharedCustomColors().clear();
}

// ---- built-in styles and class defaults

TEST_F(UserPrefsTest, BuiltInStylesJoinTheirListsInOrder) {
  TSUserPrefs prefs;
  prefs.CreateObjects();
  ASSERT_EQ(prefs.SheetStyles.Count(), 14);
  EXPECT_EQ(prefs.SheetStyles[0]->GetCode(), QStringLiteral("DEFAULT"));
  EXPECT_EQ(prefs.SheetStyles[13]->GetCode(), QStringLiteral("SYSTEM"));
  // The global pointers refer to the objects in the lists and not to copies, so they must not be
  // used once the preferences that own those objects are gone.
  EXPECT_EQ(SystemSheetStyle, prefs.SheetStyles[13]);
  EXPECT_EQ(prefs.ChartStyles.Count(), 3);
  EXPECT_EQ(prefs.SheetPrintoutStyles.Count(), 11);
  EXPECT_EQ(prefs.SheetPrintoutStyles[3]->GetCode(), QStringLiteral("GRID"));
  ASSERT_EQ(prefs.CoverStyles.Count(), 1);
  ASSERT_EQ(prefs.PaperStyles.Count(), 1);
  EXPECT_EQ(DefaultCoverStyle, prefs.CoverStyles[0]);
  EXPECT_EQ(DefaultPaperStyle, prefs.PaperStyles[0]);
  // The registered styles are the preferences' own.
  InstallUserPrefs(&prefs);
  EXPECT_EQ(TSSheetStyle().UserPrefsList().size(), 14);
  // The installed preferences are a local object here, so the registration has to be withdrawn
  // before it goes out of scope. Without installed preferences the list of styles is empty.
  InstallUserPrefs(nullptr);
  EXPECT_TRUE(TSSheetStyle().UserPrefsList().isEmpty());
}

TEST_F(UserPrefsTest, ClassDefaultsAreTheProgramDefaults) {
  TSUserPrefs prefs;
  // The built-in styles must exist before the checks below, because several class defaults are
  // copies of them. InstallUserPrefs is not called in this test.
  prefs.CreateObjects();
  TSPrintAreaPrefs area;
  // An unusual value is set first so that the 5 found afterwards shows a real reset.
  area.LeftMargin = 40;
  area.AssignDefault();
  EXPECT_EQ(area.LeftMargin, 5);
  EXPECT_EQ(area.BottomMargin, 5);
  EXPECT_EQ(area.PaperSize, 9);
  EXPECT_EQ(area.PrinterOrientation, TPrinterOrientation::poPortrait);
  EXPECT_TRUE(area.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation));

  // No paper chosen, and a copy of the built-in paper as its own style.
  TSPaperPrefs paper;
  paper.AssignDefault();
  EXPECT_FALSE(paper.GetPaper());
  EXPECT_EQ(paper.OwnPaperStyle().FooterPattern.DataStream, prefs.PaperStyles[0]->FooterPattern.DataStream);
  // Two empty streams would also compare equal, so this makes sure that the built-in paper did
  // supply a footer.
  EXPECT_FALSE(paper.OwnPaperStyle().FooterPattern.DataStream.isEmpty());
  TSCoverPrefs cover;
  cover.AssignDefault();
  EXPECT_EQ(cover.OwnCoverStyle().BodyPattern.DataStream, prefs.CoverStyles[0]->BodyPattern.DataStream);

  TSChartLook look;
  look.AssignDefault();
  EXPECT_EQ(look.FontSizeAdjustment, 3);
  EXPECT_TRUE(look.ChartStyle.ColorPalette.Colors == prefs.ChartStyles[0]->ColorPalette.Colors);
  TSColorPalette palette;
  palette.AssignDefault();
  EXPECT_EQ(palette.Colors, prefs.ChartStyles[0]->ColorPalette.Colors);
  TSSheetLook sheetLook;
  sheetLook.AssignDefault();
  // The style is checked for null before it is dereferenced in the next line.
  ASSERT_TRUE(sheetLook.SheetStyle(TSBandKind::bkItem));
  EXPECT_TRUE(sheetLook.SheetStyle(TSBandKind::bkItem)->IsEqual(prefs.SheetStyles[0]));
  TSSheetPrintoutLook printoutLook;
  printoutLook.AssignDefault();
  EXPECT_EQ(printoutLook.FontSizeAdjustment, -1);
  TSChartPrintoutLook chartPrintoutLook;
  chartPrintoutLook.AssignDefault();
  EXPECT_TRUE(chartPrintoutLook.IsAutomaticStyle());
  // The preferences' own looks carry the default styles.
  EXPECT_TRUE(prefs.ChartPrefs.ChartLook.ChartStyle.IsEqual(prefs.ChartStyles[0]));
  EXPECT_TRUE(prefs.ListSheetReportPrefs.SheetPrintoutLook.SheetPrintoutStyle(TSBandKind::bkItem)->IsEqual(
      prefs.SheetPrintoutStyles[0]));
}

TEST_F(UserPrefsTest, StyleFilesOfThePatternFolderFollowTheBuiltInOnes) {
  // These files go to the real pattern folder on disk, which the fixture does not empty. They are
  // removed at the end, or later loads of the preferences would pick them up.
  const QString folder = TSFilePrefs().PatternFilesFolder();
  TSSheetStyle mine;
  FillSheetStyle(mine, *SheetStylePalette("NUT"));
  mine.SetDescription("Mio");
  const QString ext = TSProduct::GetPatternObjectExt(TSPatternObjectKind::pokSheetStyle, true);
  ASSERT_TRUE(mine.SaveToFile(folder + "/mio" + ext));
  // This file has the right extension but no valid content. It is left out of the list without
  // stopping the load: the count below is 15, the fourteen built-in styles and the one good file,
  // and not 16.
  QFile broken(folder + "/rotto" + ext);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a style");
  broken.close();

  const auto prefs = Started();
  ASSERT_EQ(prefs->SheetStyles.Count(), 15);
  // The built-in styles take indexes 0 to 13, so the user's style comes at 14. Its code starts
  // with '@', which sets it apart from built-in codes such as "DEFAULT".
  EXPECT_EQ(prefs->SheetStyles[14]->FilePath, folder + "/mio" + ext);
  EXPECT_TRUE(prefs->SheetStyles[14]->GetCode().startsWith(u'@'));
  QFile::remove(folder + "/mio" + ext);
  QFile::remove(folder + "/rotto" + ext);
}

TEST_F(UserPrefsTest, StylesAreFoundByExactCodeInThePreferencesThenInTheDatamart) {
  TSUserPrefs prefs;
  prefs.CreateObjects();
  InstallUserPrefs(&prefs);
  EXPECT_EQ(FindStyleByCode(nullptr, TSPatternObjectKind::pokSheetStyle, "AUTUMN"), prefs.SheetStyles[1]);
  EXPECT_EQ(FindStyleByCode(nullptr, TSPatternObjectKind::pokSheetPrintoutStyle, "GRID"), prefs.SheetPrintoutStyles[3]);
  EXPECT_EQ(FindStyleByCode(nullptr, TSPatternObjectKind::pokChartStyle, "CLASSIC"), prefs.ChartStyles[1]);
  EXPECT_EQ(FindStyleByCode(nullptr, TSPatternObjectKind::pokCoverStyle, "DEFAULT"), DefaultCoverStyle);
  // The built-in code is "AUTUMN", so lower case finds nothing. An empty code gives null too, and
  // so does a kind that is not a style, even with a code that other lists contain.
  EXPECT_FALSE(FindStyleByCode(nullptr, TSPatternObjectKind::pokSheetStyle, "autumn"));
  EXPECT_FALSE(FindStyleByCode(nullptr, TSPatternObjectKind::pokSheetStyle, ""));
  EXPECT_FALSE(FindStyleByCode(nullptr, TSPatternObjectKind::pokFilter, "DEFAULT"));

  // A paper of the datamart's presentation, found after the preferences' own.
  TSDatamart datamart;
  TSPaperStyle presentationPaper;
  presentationPaper.SetCode("CARTA_INTESTATA");
  // The provider captures the datamart and the paper by reference, so it must be taken out again
  // before these locals go. It answers for just this datamart and for paper styles; the two
  // failing lookups below each miss one of these conditions.
  SetDatamartStylesProvider([&](const TSDatamart* ADatamart, TSPatternObjectKind AKind) {
    return ADatamart == &datamart && AKind == TSPatternObjectKind::pokPaperStyle ? QList<TSStyle*>{&presentationPaper}
                                                                                 : QList<TSStyle*>{};
  });
  EXPECT_EQ(FindStyleByCode(&datamart, TSPatternObjectKind::pokPaperStyle, "CARTA_INTESTATA"), &presentationPaper);
  EXPECT_FALSE(FindStyleByCode(nullptr, TSPatternObjectKind::pokPaperStyle, "CARTA_INTESTATA"));
  EXPECT_FALSE(FindStyleByCode(&datamart, TSPatternObjectKind::pokSheetStyle, "CARTA_INTESTATA"));
  SetDatamartStylesProvider(nullptr);
  InstallUserPrefs(nullptr);
}
