// User preferences: creation of the built-in styles and class defaults, loading from and
// saving to the registry store, favourites, recent files and the user's style files.
#include "formats/userprefs.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <utility>

#include "foundation/paths.h"
#include "foundation/product.h"
#include "formats/builtinstyles.h"
#include "formats/datamartprefs.h"
#include "formats/favorites.h"
#include "formats/recentfilesave.h"
#include "formats/paperprefs.h"
#include "formats/printprefs.h"
#include "platform/registry.h"

namespace {

// Builds the program's styles and class defaults, lays the user's stored preferences, favourites,
// recent files and style files over them, and writes the preferences, favourites and recent files
// back. CreateObjects has to run before LoadFromRegistry, since a member that cannot be read falls
// back on defaults saved there. Loading reads the members first, because the length of the
// recent-file list and the folder of the style files come from them. Favourites and recent files
// have registry keys of their own and can be saved without the rest. The pointer below is the one
// installed object that UserPrefs hands out, and it does not own it.
TSUserPrefs* InstalledUserPrefs = nullptr;

// The registry copy of preferences that hold a password: the password stays in memory.
template <class T>
void WriteWithoutPassword(TSRegistry& ARegistry, const T& APrefs) {
  // The password is cleared in a copy, so the preferences in use keep theirs for the session.
  T copy;
  copy.Assign(&APrefs);
  // Chosen while compiling: a class with a PasswordHash field has that cleared, and another class
  // must have a Password field or the template does not compile.
  if constexpr (requires { copy.PasswordHash; }) copy.PasswordHash.clear();
  else copy.Password.clear();
  copy.WriteToRegistry(ARegistry);
}

// "File" and a number from 1, the names of the recent-file values.
const QRegularExpression& RecentFileValueName() {
  // At most nine digits, so the number always fits the conversion to a 64-bit integer. "File10"
  // gives 10, while "File0" and "File01" do not match and are left alone by both loading and
  // saving.
  static const QRegularExpression pattern(QStringLiteral("^File([1-9][0-9]{0,8})$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// Two paths that differ only in case count as the same file, as they do on Windows.
bool ContainsIgnoringCase(const QStringList& AList, const QString& AText) {
  return std::any_of(AList.begin(), AList.end(), [&AText](const QString& s) { return s.compare(AText, Qt::CaseInsensitive) == 0; });
}

}  // namespace

TSUserPrefs* UserPrefs() { return InstalledUserPrefs; }

// The caller keeps ownership; nullptr uninstalls.
void InstallUserPrefs(TSUserPrefs* AUserPrefs) {
  InstalledUserPrefs = AUserPrefs;
  // Comes before the datamart preferences, which need the registered styles.
  SetRegisteredStyles(AUserPrefs);
  // Datamarts keep their users' preferences, which start from the built-in styles above.
  InstallDatamartPrefs(AUserPrefs != nullptr);
  if (AUserPrefs) TSFavoritesTreeItem::InstallFactory();
}

TSUserPrefs::TSUserPrefs() {
  // Favourites are read while the preferences load, installed or not.
  TSFavoritesTreeItem::InstallFactory();
}

TSUserPrefs::~TSUserPrefs() {
  // Uninstalled first, while the lists still exist, so that neither UserPrefs nor the registered
  // styles point at an object being destroyed.
  if (InstalledUserPrefs == this) InstallUserPrefs(nullptr);
  // The references to built-in styles die with the lists that own them.
  for (TSCoverStyle* style : CoverStyles)
    if (DefaultCoverStyle == style) DefaultCoverStyle = nullptr;
  // The default is shared by all preferences objects and may by now come from another one, so it
  // is cleared only if it is found in this object's list.
  for (TSPaperStyle* style : PaperStyles)
    if (DefaultPaperStyle == style) DefaultPaperStyle = nullptr;
  for (TSSheetStyle* style : SheetStyles)
    if (SystemSheetStyle == style) SystemSheetStyle = nullptr;
}

// Gives a list that can be changed even from a const object, hence the casts. A class name other
// than the five gives nullptr; CreateObjects and LoadStyleFiles do not test for it because they
// pass just these five classes.
TSList* TSUserPrefs::StyleList(const QString& AClassName) const {
  TSList* list = nullptr;
  if (AClassName == TSChartStyle::StaticClassName()) list = const_cast<TSListOf<TSChartStyle>*>(&ChartStyles);
  else if (AClassName == TSCoverStyle::StaticClassName()) list = const_cast<TSListOf<TSCoverStyle>*>(&CoverStyles);
  else if (AClassName == TSPaperStyle::StaticClassName()) list = const_cast<TSListOf<TSPaperStyle>*>(&PaperStyles);
  else if (AClassName == TSSheetPrintoutStyle::StaticClassName())
    list = const_cast<TSListOf<TSSheetPrintoutStyle>*>(&SheetPrintoutStyles);
  else if (AClassName == TSSheetStyle::StaticClassName()) list = const_cast<TSListOf<TSSheetStyle>*>(&SheetStyles);
  return list;
}

// The styles still belong to their list, so the pointers hold only as long as the list keeps them.
// An unknown class gives an empty result.
QList<TSStyle*> TSUserPrefs::StylesOfClass(const QString& AClassName) const {
  QList<TSStyle*> result;
  if (const TSList* list = StyleList(AClassName))
    for (int i = 0; i < list->Count(); ++i) result.append(static_cast<TSStyle*>(list->GetObject(i)));
  return result;
}

// ---- built-in styles and class defaults

void TSUserPrefs::CreateObjects() {
  // Samples that tell the creating code which class to make; they are not added to any list
  // themselves.
  const TSChartStyle chartClass;
  const TSSheetStyle sheetClass;
  const TSSheetPrintoutStyle printoutClass;
  const TSCoverStyle coverClass;
  const TSPaperStyle paperClass;

  // Creates the built-in style of the table's row AIndex and appends it to its list.
  const auto create = [this](const TSStyle* AClass, TSPatternObjectKind AKind, int AIndex) -> TSStyle* {
    // The index is not checked, so the table of each kind needs at least its default in row 0.
    const TSBuiltInStyle& entry = BuiltInStyles(AKind)[AIndex];
    std::unique_ptr<TSStyle> style = CreateBuiltInStyle(*AClass, entry.Code, entry.Caption, entry.FromResource);
    // A style that cannot be created is left out of its list, and the steps below have to cope
    // with a nullptr default.
    if (!style) return nullptr;
    // The list takes ownership; the pointer returned is for use, not for deleting.
    return static_cast<TSStyle*>(StyleList(AClass->ClassName())->AddOwned(std::move(style)));
  };
  const auto count = [](TSPatternObjectKind AKind) { return static_cast<int>(BuiltInStyles(AKind).size()); };

  // 1. The defaults of every kind.
  auto* defaultChart = static_cast<TSChartStyle*>(create(&chartClass, TSPatternObjectKind::pokChartStyle, 0));
  // The palette and the style both become class defaults here. If the style is missing, this and
  // the later copies of it are skipped.
  if (defaultChart) {
    defaultChart->ColorPalette.SaveDefault();
    defaultChart->SaveDefault();
  }
  // The cover and paper defaults are remembered as pointers, because step 6 links the cover and
  // paper preferences to them; it must therefore come later.
  DefaultCoverStyle = static_cast<TSCoverStyle*>(create(&coverClass, TSPatternObjectKind::pokCoverStyle, 0));
  DefaultPaperStyle = static_cast<TSPaperStyle*>(create(&paperClass, TSPatternObjectKind::pokPaperStyle, 0));
  auto* defaultSheet = static_cast<TSSheetStyle*>(create(&sheetClass, TSPatternObjectKind::pokSheetStyle, 0));
  if (defaultSheet) defaultSheet->SaveDefault();
  auto* defaultPrintout =
      static_cast<TSSheetPrintoutStyle*>(create(&printoutClass, TSPatternObjectKind::pokSheetPrintoutStyle, 0));
  if (defaultPrintout) defaultPrintout->SaveDefault();

  // 2. The other chart styles and the sheet styles up to the system one.
  for (int i = 1; i < count(TSPatternObjectKind::pokChartStyle); ++i)
    create(&chartClass, TSPatternObjectKind::pokChartStyle, i);
  // The last row of the table is the system style, so the loop stops before it: with six rows it
  // creates 1 to 4 and step 3 creates 5. The table needs at least two rows, or row 0 would be
  // created twice.
  const int sheetCount = count(TSPatternObjectKind::pokSheetStyle);
  for (int i = 1; i < sheetCount - 1; ++i) create(&sheetClass, TSPatternObjectKind::pokSheetStyle, i);
  // 3. The system style, filled from the platform's colours rather than a resource.
  SystemSheetStyle = static_cast<TSSheetStyle*>(create(&sheetClass, TSPatternObjectKind::pokSheetStyle, sheetCount - 1));
  // The style is already in its list at this point; its colours are filled in place.
  if (SystemSheetStyle) UpdateSystemSheetStyle(*SystemSheetStyle);
  // 4. The other sheet-printout styles.
  for (int i = 1; i < count(TSPatternObjectKind::pokSheetPrintoutStyle); ++i)
    create(&printoutClass, TSPatternObjectKind::pokSheetPrintoutStyle, i);

  // 5. The preferences' own looks take the default styles.
  if (defaultChart) ChartPrefs.ChartLook.ChartStyle.Assign(defaultChart);
  // The style goes to the item band of the look, and AcquireGridStyle supplies the object to
  // assign to.
  if (defaultSheet) SheetPrefs.SheetLook->AcquireGridStyle(TSBandKind::bkItem).Assign(defaultSheet);
  if (defaultPrintout)
    for (TSSheetPrintoutLook* look : {&ChartReportPrefs.SheetPrintoutLook, &ListSheetReportPrefs.SheetPrintoutLook,
                                      &ResponseSheetReportPrefs.SheetPrintoutLook})
      look->AcquireGridStyle(TSBandKind::bkItem).Assign(defaultPrintout);

  // 6. The class defaults, in order; each from a temporary object.
  const auto saveDefault = [](auto&& AObject, auto&& ASetValues) {
    // The values must be in place before SaveDefault, since the object's state at that moment
    // becomes the default of its class and the temporary then goes.
    ASetValues(AObject);
    AObject.SaveDefault();
  };
  // Links to the cover style of step 1, which is nullptr if that style could not be created.
  saveDefault(TSCoverPrefs(), [](TSCoverPrefs& o) { o.Link(nullptr, DefaultCoverStyle); });
  saveDefault(TSPaperPrefs(), [](TSPaperPrefs& o) { o.Link(nullptr, DefaultPaperStyle); });
  saveDefault(TSPrintAreaPrefs(), [](TSPrintAreaPrefs& o) { o.SetProgramDefaults(); });
  saveDefault(TSSheetPrintoutPrefs(), [](TSSheetPrintoutPrefs& o) { o.SetProgramDefaults(); });
  saveDefault(TSChartPrintoutPrefs(), [](TSChartPrintoutPrefs& o) { o.SetProgramDefaults(); });
  // Step 7 assigns this default to the sheet preferences, so it has to be saved before then.
  saveDefault(TSSheetFormat(), [](TSSheetFormat& o) { o.SetProgramDefaults(); });
  saveDefault(TSListSheetExportPrefs(), [](TSListSheetExportPrefs& o) { o.SetProgramDefaults(); });
  saveDefault(TSResponseSheetExportPrefs(), [](TSResponseSheetExportPrefs& o) { o.SetProgramDefaults(); });
  saveDefault(TSChartFormat(), [](TSChartFormat& o) { o.SetProgramDefaults(); });
  saveDefault(TSChartLayout(), [](TSChartLayout& o) { o.SetProgramDefaults(); });
  saveDefault(TSChartLook(), [defaultChart](TSChartLook& o) {
    // The program defaults come first, so that the built-in style assigned after them is the one
    // that stays.
    o.SetProgramDefaults();
    if (defaultChart) o.ChartStyle.Assign(defaultChart);
  });
  saveDefault(TSChartPrintoutLook(), [](TSChartPrintoutLook& o) { o.SetProgramDefaults(); });
  saveDefault(TSChartReportFormat(), [](TSChartReportFormat& o) { o.SetProgramDefaults(); });
  saveDefault(TSSheetLook(), [defaultSheet](TSSheetLook& o) {
    // The same order as for the chart look: program defaults, then the built-in style for the item
    // band.
    o.SetProgramDefaults();
    if (defaultSheet) o.AcquireGridStyle(TSBandKind::bkItem).Assign(defaultSheet);
  });
  saveDefault(TSSheetPrintoutFormat(), [](TSSheetPrintoutFormat& o) { o.SetProgramDefaults(); });
  saveDefault(TSChartSheetPrintoutFormat(), [](TSChartSheetPrintoutFormat& o) { o.SetProgramDefaults(); });
  saveDefault(TSSheetPrintoutLook(), [defaultPrintout](TSSheetPrintoutLook& o) {
    o.SetProgramDefaults();
    if (defaultPrintout) o.AcquireGridStyle(TSBandKind::bkItem).Assign(defaultPrintout);
  });

  // 7. Until preferences are loaded, a new sheet takes the program's format, as a user
  // without stored preferences gets it: a view, an export, a print or a task of a sheet
  // shows its header rows alike whether or not preferences were read.
  SheetPrefs.SheetFormat->AssignDefault();
}

// ---- registry

void TSUserPrefs::ApplyDefaults(TSTagFileObject& AMember) {
  // A member is recognised by its address, so this works for the fields of this very object; a
  // copy of one would fall through to the last branch and take its plain class default.
  if (&AMember == &CardPrefs) CardPrefs.SetProgramDefaults();
  else if (&AMember == &PellamPrefs) PellamPrefs.SetProgramDefaults();
  else if (&AMember == &PackagePrefs)
    PackagePrefs.Permissions = {TSPermission::peExport, TSPermission::pePrint, TSPermission::peProtect,
                                TSPermission::peSave, TSPermission::peShelfMode};
  else if (&AMember == &ChartPrefs) {
    // Both take class defaults that CreateObjects saved, the look including the built-in chart
    // style.
    ChartPrefs.ChartFormat.AssignDefault();
    ChartPrefs.ChartLook.AssignDefault();
  } else if (&AMember == &ChartReportPrefs) ChartReportPrefs.AssignDefaults();
  else if (&AMember == &FilePrefs) FilePrefs.SetProgramDefaults();
  else if (&AMember == &GUIPrefs) {
    // Comes before the option below is included, so that setting the defaults cannot undo it.
    GUIPrefs.SetProgramDefaults();
    // A user without general preferences yet meets the demo data warehouse first.
    GUIPrefs.Options.Include(TSGUIPrefsOption::gpoActivateDemo);
  }
  else if (&AMember == &ListSheetReportPrefs) ListSheetReportPrefs.AssignDefaults();
  else if (&AMember == &ResponseSheetReportPrefs) ResponseSheetReportPrefs.AssignDefaults();
  else if (&AMember == &QueryPrefs) QueryPrefs.SetProgramDefaults();
  else if (&AMember == &SheetPrefs) SheetPrefs.SetProgramDefaults();
  else if (&AMember == &ToExcelFormat)
    ToExcelFormat.Options = {TSExportFormatOption::efoMergeCells, TSExportFormatOption::efoMultiLineText,
                             TSExportFormatOption::efoMultiRowHeaders};
  else if (&AMember == &ToolBarPrefs) ToolBarPrefs.SetProgramDefaults(PrimaryScreenSize().width());
  else AMember.AssignDefault();  // the export preferences
}

// A missing key, value or member is no error: defaults fill the gap and loading goes on.
void TSUserPrefs::LoadFromRegistry() {
  TSRegistry registry;
  const bool opened = registry.OpenKeyReadOnly(Product().RegistryKey(TSProductRegistryKey::prkPreferences));
  // The type is tested before reading, so a missing value or one of another type gives
  // MissingFileFormatVersion instead of a misread number.
  const int version = opened && registry.GetDataType(QStringLiteral("FileFormatVersion")) == TSRegDataType::rdInteger
                          ? registry.ReadInteger(QStringLiteral("FileFormatVersion"))
                          : MissingFileFormatVersion;
  // A new preferences member needs an entry here, a write in SaveToRegistry and, unless its class
  // default will do, a branch in ApplyDefaults.
  TSTagFileObject* const members[] = {&CardPrefs,    &PellamPrefs,          &PackagePrefs,
                                      &ChartPrefs,   &ChartReportPrefs,     &FilePrefs,
                                      &GUIPrefs,     &ListSheetExportPrefs, &ListSheetReportPrefs,
                                      &QueryPrefs,   &ResponseSheetExportPrefs, &ResponseSheetReportPrefs,
                                      &SheetPrefs,   &ToExcelFormat,        &ToolBarPrefs};
  // Members fall back one by one: if one cannot be read, it alone takes its defaults and the
  // others keep what was stored. Without the key, all of them take defaults.
  for (TSTagFileObject* member : members)
    if (!opened || !member->ReadFromRegistry(registry, version)) ApplyDefaults(*member);
  registry.CloseKey();

  if (registry.OpenKeyReadOnly(Product().RegistryKey(TSProductRegistryKey::prkFavorites))) {
    // A missing value, or one that is not binary, leaves the favourites as they are; they are
    // cleared only once there is something to read.
    if (registry.GetDataType(QStringLiteral("Favorites")) == TSRegDataType::rdBinary) {
      FavoritesRoot.Clear();
      // Favourites are saved after every change, so they may exist before the other
      // preferences were ever saved: without a preferences key they are this version's.
      FavoritesRoot.ReadFromRegistry(registry, opened ? version : FileFormatVersion, QStringLiteral("Favorites"));
    }
    registry.CloseKey();
  }

  if (registry.OpenKeyReadOnly(Product().RegistryKey(TSProductRegistryKey::prkRecentFileList))) {
    // By number, not by the store's order, which puts "File10" before "File2".
    QList<std::pair<qint64, QString>> entries;
    for (const QString& name : registry.GetValueNames()) {
      // Values with other names are skipped. The number is kept beside the full name, which is
      // needed to read the value.
      const QRegularExpressionMatch match = RecentFileValueName().match(name);
      if (match.hasMatch()) entries.append({match.captured(1).toLongLong(), name});
    }
    // Pairs compare by number first, so 2 comes before 10.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
      const QString path = registry.ReadString(entry.second);
      // Of two equal paths the one with the lower number stays. The list is not cleared before
      // loading, so paths already in it keep their places at the front.
      if (!ContainsIgnoringCase(RecentFileList, path)) RecentFileList.append(path);
    }
    registry.CloseKey();
    // Uses the count in FilePrefs, which has been read or set to its default above.
    ResizeRecentFileList();
  }

  // Comes last, as the folder to search is taken from FilePrefs.
  LoadStyleFiles();
}

void TSUserPrefs::LoadStyleFiles() {
  const TSChartStyle chartClass;
  const TSSheetStyle sheetClass;
  const TSSheetPrintoutStyle printoutClass;
  const TSCoverStyle coverClass;
  const TSPaperStyle paperClass;
  // Pairs each class with the kind that decides its file extension.
  const std::pair<const TSStyle*, TSPatternObjectKind> kinds[] = {
      {&chartClass, TSPatternObjectKind::pokChartStyle},
      {&coverClass, TSPatternObjectKind::pokCoverStyle},
      {&paperClass, TSPatternObjectKind::pokPaperStyle},
      {&printoutClass, TSPatternObjectKind::pokSheetPrintoutStyle},
      {&sheetClass, TSPatternObjectKind::pokSheetStyle}};
  const QString folder = FilePrefs.PatternFilesFolder();
  for (const auto& [styleClass, kind] : kinds) {
    QStringList files;
    // Searches by extension, so the kind of a style comes from the file's name and not from its
    // content.
    FindFiles(files, folder + QStringLiteral("/*") + TSProduct::GetPatternObjectExt(kind, true), true);
    files.sort();  // the same order on every file system
    for (const QString& file : files) {
      // The sample creates an object of its own class, which makes the cast valid.
      std::unique_ptr<TSStyle> style(static_cast<TSStyle*>(styleClass->NewInstance().release()));
      // A file that cannot be loaded is dropped with its object, and the next one is tried. Loaded
      // styles go after the built-in ones, and nothing is removed first, so a second call would
      // add them all again.
      if (style->LoadFromFile(file)) StyleList(styleClass->ClassName())->AddOwned(std::move(style));
    }
  }
}

void TSUserPrefs::SaveToRegistry() {
  TSRegistry registry;
  if (registry.OpenKey(Product().RegistryKey(TSProductRegistryKey::prkPreferences), true)) {
    // LoadFromRegistry hands this number to every member it reads, so it has to match the form the
    // members are written in below.
    registry.WriteInteger(QStringLiteral("FileFormatVersion"), FileFormatVersion);
    CardPrefs.WriteToRegistry(registry);
    PellamPrefs.WriteToRegistry(registry);
    // The three preferences that hold a password go through the copying helper; writing them
    // directly would put the password into the registry.
    WriteWithoutPassword(registry, PackagePrefs);
    // Opens a registry object of its own, so the key open here stays the current one for the
    // writes that follow.
    SaveFavorites();
    ChartPrefs.WriteToRegistry(registry);
    ChartReportPrefs.WriteToRegistry(registry);
    FilePrefs.WriteToRegistry(registry);
    GUIPrefs.WriteToRegistry(registry);
    WriteWithoutPassword(registry, ListSheetExportPrefs);
    ListSheetReportPrefs.WriteToRegistry(registry);
    QueryPrefs.WriteToRegistry(registry);
    WriteWithoutPassword(registry, ResponseSheetExportPrefs);
    ResponseSheetReportPrefs.WriteToRegistry(registry);
    SheetPrefs.WriteToRegistry(registry);
    ToExcelFormat.WriteToRegistry(registry);
    ToolBarPrefs.WriteToRegistry(registry);
    registry.CloseKey();
  }
  // Outside the test above, so the recent files are saved even if the preferences key cannot be
  // opened.
  SaveRecentFileList(RecentFileList);
}

void SaveRecentFileList(const QStringList& APaths) {
  TSRegistry registry;
  if (registry.OpenKey(Product().RegistryKey(TSProductRegistryKey::prkRecentFileList), true)) {
    // Values count from 1 in list order, which is the order loading restores.
    for (int i = 0; i < APaths.size(); ++i)
      registry.WriteString(QStringLiteral("File%1").arg(i + 1), APaths[i]);
    // Entries the user removed must not come back at the next start.
    for (const QString& name : registry.GetValueNames()) {
      // After three paths are saved, File1 to File3 stay and File4 and higher are deleted; an
      // empty list deletes them all. Values with other names are not touched.
      const QRegularExpressionMatch match = RecentFileValueName().match(name);
      if (match.hasMatch() && match.captured(1).toLongLong() > APaths.size()) registry.DeleteValue(name);
    }
    registry.CloseKey();
  }
}

void TSUserPrefs::SaveFavorites() {
  TSRegistry registry;
  // Without the key nothing is saved and the caller is not told.
  if (!registry.OpenKey(Product().RegistryKey(TSProductRegistryKey::prkFavorites), true)) return;
  FavoritesRoot.WriteToRegistry(registry, QStringLiteral("Favorites"));
  registry.CloseKey();
}

void TSUserPrefs::ResizeRecentFileList() {
  // A negative count is taken as 0, which empties the list.
  const qsizetype count = std::max<qint32>(FilePrefs.RecentFileListCount, 0);
  // Cuts from the end, so the entries at the front survive.
  if (RecentFileList.size() > count) RecentFileList.resize(count);
  // Blank paths go after the cut and are not made up for: with a count of 4 and five entries, the
  // second of them blank, three remain.
  RecentFileList.removeIf([](const QString& APath) { return APath.trimmed().isEmpty(); });
}
