// Option groups of the user preferences: records, defaults, and the names and seeds of
// older versions.
#include "formats/optionprefs.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/guiservices.h"
#include "foundation/identity.h"
#include "foundation/storednumber.h"

// Holds the user's preferences in groups, each with program defaults and its own tagged records.
// Reading goes record by record, and several groups adjust what they read by the file's format
// version, so that files from before an option existed still give sensible settings. These
// adjustments happen while the option set is read, which makes the order of records matter: a
// value stored after the set replaces what the adjustment put there. The file group also works out
// the folders in which dialogs start, and the sheet group owns a format and a look that are stored
// as nested objects.
TS_REGISTER_TAGFILE_CLASS(TSCardPrefs);
TS_REGISTER_TAGFILE_CLASS(TSPellamPrefs);
TS_REGISTER_TAGFILE_CLASS(TSFilePrefs);
TS_REGISTER_TAGFILE_CLASS(TSGUIPrefs);
TS_REGISTER_TAGFILE_CLASS(TSQueryPrefs);
TS_REGISTER_TAGFILE_CLASS(TSSheetPrefs);
TS_REGISTER_TAGFILE_CLASS(TSToolBarPrefs);

namespace {

// The documents folder (the special folder number 5) with the program's folder in it.
constexpr int DocumentsFolder = 5;

// Has a side effect: the folder is created along with any missing parents. Without a documents
// folder the home directory takes its place, so "/home/x" gives "/home/x/Tolvar". The path is
// returned whether or not it could be created.
QString DefaultFilesFolder() {
  QString folder = GetSpecialFolderPath(DocumentsFolder);
  if (folder.isEmpty()) folder = QDir::homePath();
  folder += QStringLiteral("/Tolvar");
  QDir().mkpath(folder);
  return folder;
}

// One set serves both the program defaults and the reading of older files, so the two cannot drift
// apart.
const TSDisplayKinds& DefaultOptionDisplayKinds() {
  static const TSDisplayKinds kinds{TSDisplayKind::dkCum, TSDisplayKind::dkCumPerc, TSDisplayKind::dkPerc,
                                    TSDisplayKind::dkPercPivot, TSDisplayKind::dkPercTotal};
  return kinds;
}

}  // namespace

// ---- window tabs

void TSCardPrefs::SetProgramDefaults() {
  Options = {TSCardPrefsOption::cpoShowCards, TSCardPrefsOption::cpoShowTabCloseButtons,
             TSCardPrefsOption::cpoShowTabIcons};
  TabMaxWidth = 200;
}

void TSCardPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendSet(164, Options);
  ATagFile.AppendInteger(165, TabMaxWidth);
}

bool TSCardPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 164:
      Options = ATagFile.NextSet<TSCardPrefsOption>();
      // Older tabs showed inactive windows always and had no width of their own; a 165
      // record that follows sets the width.
      if (ATagFile.FileFormatVersion() < Version7000000) {
        Options.Exclude(TSCardPrefsOption::cpoShowNotActiveTabs);
        TabMaxWidth = 200;
      }
      return true;
    // In a file older than Version7000000, a 164 record followed by a 165 record of 150 first sets
    // 200 and then ends at 150.
    case 165: TabMaxWidth = NextIntegerIn(ATagFile, 0, 400); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- main window

void TSPellamPrefs::SetProgramDefaults() {
  Options = {TSPellamPrefsOption::epoShowCustomFormMaximized, TSPellamPrefsOption::epoShowDataUpdateDescriptions};
}

void TSPellamPrefs::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendSet(430, Options); }

bool TSPellamPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 430) return inherited::ReadTag(ATagFile, AFileTag);
  Options = ATagFile.NextSet<TSPellamPrefsOption>();
  return true;
}

// ---- files

QString TSFilePrefs::CustomFilesFolder() const {
  // An empty field means that no folder has been chosen. The first call fills it, although the
  // method is const, and may create the folder on disk; later calls return the kept path.
  if (FCustomFilesFolder.isEmpty()) FCustomFilesFolder = DefaultFilesFolder();
  return FCustomFilesFolder;
}

QString TSFilePrefs::PatternFilesFolder() const {
  // Kept apart from the custom folder, though both start from the same default.
  if (FPatternFilesFolder.isEmpty()) FPatternFilesFolder = DefaultFilesFolder();
  return FPatternFilesFolder;
}

QString TSFilePrefs::CustomFilesInitialDir() const {
  if (Options.Contains(TSFilePrefsOption::fpoForceCustomFilesFolder)) return CustomFilesFolder();
  // The working folder is set only when a 475 record names an existing directory; until then the
  // process's current folder serves.
  return FWorkingFolder.isEmpty() ? QDir::currentPath() : FWorkingFolder;
}

QString TSFilePrefs::PatternFilesInitialDir() const {
  if (Options.Contains(TSFilePrefsOption::fpoForceCustomFilesFolder)) return PatternFilesFolder();
  // Uses the same working folder as the custom files, since reading a pattern folder from a 477
  // record does not change it.
  return FWorkingFolder.isEmpty() ? QDir::currentPath() : FWorkingFolder;
}

void TSFilePrefs::SetProgramDefaults() {
  Options = {TSFilePrefsOption::fpoForceCustomFilesFolder, TSFilePrefsOption::fpoShowRecentFileList};
  RecentFileListCount = 8;
}

void TSFilePrefs::WriteTags(TSTagFile& ATagFile) const {
  // Goes through the getter, so an unset folder is resolved to the default, and if need be
  // created, before it is stored. The same holds for the pattern folder below.
  ATagFile.AppendString(475, CustomFilesFolder());
  ATagFile.AppendSet(476, Options);
  ATagFile.AppendString(477, PatternFilesFolder());
  ATagFile.AppendInteger(478, RecentFileListCount);
}

bool TSFilePrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 475:
      FCustomFilesFolder = ATagFile.NextString();
      // Dialogs that are not forced into the folder start there, as they would after
      // the user last worked in it; the process's own current folder stays.
      if (!FCustomFilesFolder.isEmpty() && QFileInfo(FCustomFilesFolder).isDir()) FWorkingFolder = FCustomFilesFolder;
      return true;
    case 476: Options = ATagFile.NextSet<TSFilePrefsOption>(); return true;
    case 477: FPatternFilesFolder = ATagFile.NextString(); return true;
    case 478: RecentFileListCount = NextIntegerIn(ATagFile, 0, 9); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- general options

void TSGUIPrefs::SetProgramDefaults() {
  Options = {TSGUIPrefsOption::gpoCheckPrintoutPageCountLimit, TSGUIPrefsOption::gpoControlPanelShowStateIcons,
             TSGUIPrefsOption::gpoNotifyProtections,           TSGUIPrefsOption::gpoOpenExportFileAfterCreation,
             TSGUIPrefsOption::gpoOpenPackageAfterCreation,    TSGUIPrefsOption::gpoPlaySounds,
             TSGUIPrefsOption::gpoShowVisualEffects,           TSGUIPrefsOption::gpoUpdateAllSheets,
             TSGUIPrefsOption::gpoUpdateSameGroupKinds,        TSGUIPrefsOption::gpoUpdateSameMeasurements};
  PrintoutPageCountLimit = 50;
}

void TSGUIPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendStringList(509, SharedCustomColors());
  ATagFile.AppendSet(510, Options);
  ATagFile.AppendInteger(511, PrintoutPageCountLimit);
}

bool TSGUIPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // Replaces the whole list behind SharedCustomColors(); colours held there before are not
    // merged in.
    case 509: SharedCustomColors() = ATagFile.NextStringList(); return true;
    case 510: {
      const int version = ATagFile.FileFormatVersion();
      Options.Clear();
      // Flags for older files go in before the stored set is added. As that step only adds, an
      // older file ends up with them switched on even though its set lacks them.
      if (version < Version5000000) Options.Include(TSGUIPrefsOption::gpoUpdateSameGroupKinds);
      if (version < Version6000000) Options.Include(TSGUIPrefsOption::gpoShowVisualEffects);
      Options |= ATagFile.NextSet<TSGUIPrefsOption>();
      // Has to follow the union, because it works on the flags just read. An older file with
      // gpoCheckUpdates comes out with gpoCheckDataUpdates in its place, while a newer one keeps
      // its flags as stored.
      if (version < Version7000000) {
        Options.Exclude(TSGUIPrefsOption::gpoUseHTMLHelp);
        if (Options.Contains(TSGUIPrefsOption::gpoCheckUpdates))
          Options.Exclude(TSGUIPrefsOption::gpoCheckUpdates).Include(TSGUIPrefsOption::gpoCheckDataUpdates);
      }
      return true;
    }
    // A limit of 0 is within the bounds, as is the program default of 50.
    case 511: PrintoutPageCountLimit = NextIntegerIn(ATagFile, 0, 1000); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- query design

void TSQueryPrefs::SetProgramDefaults() {
  MaxFilterDescriptionLineCount = 4;
  Options = {TSQueryPrefsOption::qpoFastFilterEdit, TSQueryPrefsOption::qpoShowDataWarnings,
             TSQueryPrefsOption::qpoShowFilterDescriptions};
}

void TSQueryPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(750, MaxFilterDescriptionLineCount);
  ATagFile.AppendSet(751, Options);
}

bool TSQueryPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 750: MaxFilterDescriptionLineCount = NextIntegerIn(ATagFile, 0, 16); return true;
    case 751:
      Options.Clear();
      // A file older than Version6000000 gets the data warnings switched on whatever its set says,
      // because the stored set is only added to this start.
      if (ATagFile.FileFormatVersion() < Version6000000) Options.Include(TSQueryPrefsOption::qpoShowDataWarnings);
      Options |= ATagFile.NextSet<TSQueryPrefsOption>();
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- sheets

TSSheetPrefs::TSSheetPrefs() : SheetFormat(std::make_unique<TSSheetFormat>()), SheetLook(std::make_unique<TSSheetLook>()) {}

TSSheetPrefs::~TSSheetPrefs() = default;

// Both objects are cleared in place and not replaced, so pointers to them stay good, and reading
// and writing can go on using them without a null test.
void TSSheetPrefs::Clear() {
  SheetFormat->Clear();
  SheetLook->Clear();
}

void TSSheetPrefs::SetProgramDefaults() {
  OptionDisplayKinds = DefaultOptionDisplayKinds();
  Options = {TSSheetPrefsOption::spoAutoHideTabSet,       TSSheetPrefsOption::spoFastDrillDown,
             TSSheetPrefsOption::spoMarkTextColor,        TSSheetPrefsOption::spoShowSheetPeriodSlide,
             TSSheetPrefsOption::spoSmartDrillDown,       TSSheetPrefsOption::spoUseSheetCustomization};
  SheetFormat->AssignDefault();
  SheetLook->AssignDefault();
}

void TSSheetPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendSet(875, Options);
  ATagFile.AppendTagFileObject(876, SheetFormat.get());
  ATagFile.AppendTagFileObject(877, SheetLook.get());
  // Stays behind the 875 record, since reading that one from an older file sets the display kinds
  // to the default and would otherwise undo this value.
  ATagFile.AppendSet(1111, OptionDisplayKinds);
}

bool TSSheetPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 875:
      Options.Clear();
      // Put in before the stored flags are added, so an older file shows the period slide even
      // though its set does not name it.
      if (ATagFile.FileFormatVersion() < Version6000000) Options.Include(TSSheetPrefsOption::spoShowSheetPeriodSlide);
      Options |= ATagFile.NextSet<TSSheetPrefsOption>();
      // Older versions offered these display kinds without storing them; a 1111 record
      // that follows replaces them.
      if (ATagFile.FileFormatVersion() < Version7000000) OptionDisplayKinds = DefaultOptionDisplayKinds();
      return true;
    // Reads into the object the constructor made, as the next case does for the look; neither is
    // allocated anew.
    case 876: ATagFile.NextTagFileObject(*SheetFormat); return true;
    case 877: ATagFile.NextTagFileObject(*SheetLook); return true;
    case 1111: OptionDisplayKinds = ATagFile.NextSet<TSDisplayKind>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- toolbars

void TSToolBarPrefs::SetProgramDefaults(int AScreenWidth) {
  BlendedDisabledValue = 60;
  BlendedEnabledValue = 160;
  GrayScaleValue = 150;
  // A width of exactly 1280 still gives small icons; 1281 gives medium ones.
  IconKind = AScreenWidth <= 1280 ? TSIconKind::ikSmall : TSIconKind::ikMedium;
  MenuAnimations = TSBarMenuAnimation::maNone;
  Options = {TSToolBarPrefsOption::tpoShowShortCuts, TSToolBarPrefsOption::tpoShowToolTips};
}

void TSToolBarPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(950, BlendedDisabledValue);
  ATagFile.AppendInteger(951, BlendedEnabledValue);
  ATagFile.AppendInteger(952, GrayScaleValue);
  ATagFile.AppendEnum(953, IconKind);
  ATagFile.AppendEnum(954, MenuAnimations);
  ATagFile.AppendSet(955, Options);
}

bool TSToolBarPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  // The bounds are those of a quint8, so a value within them survives the cast unchanged. Each
  // call takes one number from the file, so it must be called once per record.
  const auto byte = [&ATagFile] { return static_cast<quint8>(NextIntegerIn(ATagFile, 0, 255)); };
  switch (AFileTag) {
    case 950: BlendedDisabledValue = byte(); return true;
    case 951: BlendedEnabledValue = byte(); return true;
    case 952: GrayScaleValue = byte(); return true;
    case 953: NextEnumInto(ATagFile, IconKind); return true;
    case 954: NextEnumInto(ATagFile, MenuAnimations); return true;
    case 955:
      Options = ATagFile.NextSet<TSToolBarPrefsOption>();
      // Older preferences had one flag for large icons.
      if (Options.Contains(TSToolBarPrefsOption::tpoLargeIcons)) {
        // WriteTags puts the 955 record after the icon kind of 953, so here the old flag wins over
        // a kind already read. Dropping the flag afterwards means that the next save carries the
        // choice in 953 alone, and a later change of IconKind is not overridden on reading.
        IconKind = TSIconKind::ikLarge;
        Options.Exclude(TSToolBarPrefsOption::tpoLargeIcons);
      }
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
