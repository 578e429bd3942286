// The product settings and their start-up.
#include "foundation/product.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

#include "foundation/guiservices.h"
#include "foundation/helpers.h"
#include "foundation/identity.h"
#include "foundation/legacyfileext.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/registry.h"

namespace {

// The product that Product() hands out, held as a plain pointer and not owned. While it is null,
// callers get a built-in set of defaults instead. A started program fills its product through
// Init, which sets defaults, then brings over earlier registry keys, then reads the settings
// stored under them.
TSProduct* GInstalled = nullptr;

const QString ProductBaseKey = QStringLiteral("SOFTWARE\\Tolvar\\Velkor");
const QString SuiteBaseKey = QStringLiteral("SOFTWARE\\Tolvar\\Tolvar");
// Appended to both base keys, so the product key becomes "SOFTWARE\\Tolvar\\Velkor7". A new suffix
// here needs the old one added at the head of EarlierKeySuffixes, or its settings are not brought
// over.
const QString CurrentKeySuffix = QStringLiteral("7");
// Where an earlier release kept its key, newest first.
const QString EarlierKeySuffixes[] = {QStringLiteral("6"), QStringLiteral("5"), QString()};

// Preference values that earlier releases wrote under other names.
const struct {
  const char16_t* OldName;
  const char16_t* NewName;
} RenamedPreferences[] = {
    {u"ExportPrefs", u"ResponseSheetExportPrefs"},
    {u"LookupSheetReportPrefs", u"ListSheetReportPrefs"},
};

// This table and the two below are indexed by the ordinal of their enumeration, so their order
// must follow it.
constexpr const char16_t* CustomFileExts[] = {u"sqry", u"spkg", u"swrk"};
constexpr const char16_t* PatternObjectExts[] = {u"schs", u"scvs", u"sflt", u"sppp",
                                                 u"spps", u"ssps", u"sshs", u"ssql"};
constexpr const char16_t* ProductFileExts[] = {u"conn", u"conf", u"pref", u"ctlg", u"dict", u"info", u"log"};
// These checks catch a missing or surplus entry but not two entries that changed places.
static_assert(std::size(CustomFileExts) == EnumCount<TSCustomFileKind>());
static_assert(std::size(PatternObjectExts) == EnumCount<TSPatternObjectKind>());
static_assert(std::size(ProductFileExts) == EnumCount<TSProductFileKind>());

QString Ext(const char16_t* AExt, bool AWithDot) {
  const QString ext = QString::fromUtf16(AExt);
  return AWithDot ? u'.' + ext : ext;
}

// The key of the current release; when missing, a copy of the newest earlier one.
QString MigrateKey(const QString& ABase, bool& AMigrated) {
  const QString key = ABase + CurrentKeySuffix;
  TSRegistry registry;
  // A current key ends the search, so settings already in use are not overwritten by older ones.
  if (registry.KeyExists(key)) return key;
  for (const QString& suffix : EarlierKeySuffixes) {
    if (!registry.KeyExists(ABase + suffix)) continue;
    // Only the newest earlier key is tried, even if its copy fails. The flag is set but not
    // cleared here, which lets two calls share it.
    if (registry.CopyKey(ABase + suffix, key)) AMigrated = true;
    break;
  }
  // The current key is returned even when nothing was copied, so the caller gets a name whose key
  // may not exist yet.
  return key;
}

bool ToInt(const QString& AText, int& AValue) {
  bool ok = false;
  AValue = AText.toInt(&ok);
  return ok;
}

}  // namespace

QString TSProductHost::ExecutableFolder() const {
  // Qt knows the folder only once an application object exists; without one the text is empty.
  return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// With false, SaveToRegistry writes no position, and the one stored earlier stays.
bool TSProductHost::GetMainFormState(int&, int&, int&, QRect&) const { return false; }

TSProduct::TSProduct(TSProductHost* AHost) : FHost(AHost) {}

void TSProduct::InitDefaults() {
  static TSProductHost defaultHost;
  TSProductHost& host = FHost ? *FHost : defaultHost;
  // Set before HomePath, which falls back to it at the end.
  AppPath = LocalPathToUNCPath(CombinePath(host.ExecutableFolder()), true);
  Release = ProgramRelease();
  Build = ProgramBuild();
  // Fills FormatSettings and the accelerator letters as well, and tells the host if there is one.
  SetLocaleID(LocaleItalian);
  ProductName = QStringLiteral("Tolvar Ulmaro");
  CompanyName = QStringLiteral("Tolvar");
  CompanySignature = QStringLiteral("Tolvar");
  ProductCode = QStringLiteral("Velkor");
  DatamartsFolder = QStringLiteral("/Datamarts");
  DataFolder = QStringLiteral("/Data");
  PublicFolder = QStringLiteral("/Public");
  SystemFolder = QStringLiteral("/System");
  // Only names are composed here and the registry is not touched. MigrateRegistryKeys sets the
  // same two fields again.
  FCurrentUserProductRegistryKey = ProductBaseKey + CurrentKeySuffix;
  FCurrentUserSuiteRegistryKey = SuiteBaseKey + CurrentKeySuffix;
  const QString home = qEnvironmentVariable("ULMARO_HOME");
  // ULMARO_HOME moves the home folder; unset or empty, it stays at the program's own folder.
  HomePath = home.isEmpty() ? AppPath : NormalizePath(home);
}

void InstallSettingsStoreMessages() {
  SetUnreadableStoreHook([](const QString& AFilePath, const QString& AKeptPath) {
    // A file left in its place is never written over: what the user changes is lost.
    if (AKeptPath == AFilePath) NotifyEvent(9908, {AFilePath});
    else NotifyEvent(9997, {AFilePath, AKeptPath});
  });
  // Whatever the user changes afterwards is lost too: said once, not at every change.
  SetUnwritableStoreHook([](const QString& AFilePath) { NotifyEvent(9978, {AFilePath}); });
}

void TSProduct::Init() {
  static TSProductHost defaultHost;
  TSProductHost& host = FHost ? *FHost : defaultHost;
  if (host.HandOverToRunningInstance()) {
    // Start-up ends here with no defaults set and no registry read. The zero locale is what
    // remains to tell this outcome from a normal start.
    FLocaleID = 0;
    return;
  }
  host.SetHintPause(600);
  InitDefaults();
  // The store is read first here: a file of it that cannot be read is told of as the
  // program's other messages are, and the user knows why the settings are the defaults.
  InstallSettingsStoreMessages();
  // Must come before ReadRegistry, which opens the key whose name is settled here.
  MigrateRegistryKeys();
  ReadRegistry();
  ClientKind = DetectClientKind(host.Environment());
  // The splash comes once its texts are known and the main window's monitor remembered:
  // it shows the product's name and release, on the screen the window will take.
  if (!host.HasCommandLineParameters()) host.ShowSplash();
}

void TSProduct::MigrateRegistryKeys() {
  bool migrated = false;
  FCurrentUserProductRegistryKey = MigrateKey(ProductBaseKey, migrated);
  FCurrentUserSuiteRegistryKey = MigrateKey(SuiteBaseKey, migrated);
  // Old value names can only arrive with a copied key, so without a copy there is nothing to
  // rename.
  if (!migrated) return;
  TSRegistry registry;
  if (!registry.OpenKey(RegistryKey(TSProductRegistryKey::prkPreferences), false)) return;
  for (const auto& r : RenamedPreferences)
    if (registry.ValueExists(QString::fromUtf16(r.OldName)))
      registry.RenameValue(QString::fromUtf16(r.OldName), QString::fromUtf16(r.NewName));
}

void TSProduct::ReadRegistry() {
  static TSProductHost defaultHost;
  TSProductHost& host = FHost ? *FHost : defaultHost;
  TSMainFormPosition& position = RememberedMainFormPosition();
  position.Reset();
  // Defaults go in before the key is opened, so a missing or unreadable key leaves a complete
  // state and a reset window position.
  RegistryRelease = DefaultRegistryRelease;
  DemoAdminPassword = DefaultDemoAdminPassword();
  TSRegistry registry;
  if (!registry.OpenKeyReadOnly(FCurrentUserProductRegistryKey)) return;
  RegistryRelease = registry.ReadInteger(QStringLiteral("Release"), DefaultRegistryRelease);
  DemoAdminPassword = registry.ReadString(QStringLiteral("DemoAdminPassword"), DefaultDemoAdminPassword());
  ParseMainFormPosition(registry.ReadString(QStringLiteral("MainFormPosition")), host.MonitorCount(),
                        host.ScreenPixelsPerInch(), position);
}

void TSProduct::SaveToRegistry() {
  static TSProductHost defaultHost;
  TSProductHost& host = FHost ? *FHost : defaultHost;
  TSRegistry registry;
  if (!registry.OpenKey(FCurrentUserProductRegistryKey, true)) return;
  // The running program's release is written, whereas ReadRegistry loads this value into
  // RegistryRelease. After a start that field therefore tells which release last saved here.
  registry.WriteInteger(QStringLiteral("Release"), Release);
  int monitor = 0, ppi = 0, state = 0;
  QRect rect;
  if (host.GetMainFormState(monitor, ppi, state, rect))
    registry.WriteString(QStringLiteral("MainFormPosition"), FormatMainFormPosition(monitor, ppi, state, rect));
}

// Preferences and suite toolbars lie under the suite key, the rest under the product key.
// Favorites share the product key itself, with no subkey of their own.
QString TSProduct::RegistryKey(TSProductRegistryKey AKey) const {
  const QString& product = FCurrentUserProductRegistryKey;
  const QString& suite = FCurrentUserSuiteRegistryKey;
  switch (AKey) {
    case TSProductRegistryKey::prkConnectionModes: return product + QStringLiteral("\\ConnectionModes");
    case TSProductRegistryKey::prkFavorites: return product;
    case TSProductRegistryKey::prkLogins: return product + QStringLiteral("\\Logins");
    case TSProductRegistryKey::prkProductToolbars: return product + QStringLiteral("\\Toolbars");
    case TSProductRegistryKey::prkPreferences: return suite + QStringLiteral("\\Preferences");
    case TSProductRegistryKey::prkProduct: return product;
    case TSProductRegistryKey::prkRecentFileList: return product + QStringLiteral("\\Recent File List");
    case TSProductRegistryKey::prkSuite: return suite;
    case TSProductRegistryKey::prkSuiteToolbars: return suite + QStringLiteral("\\Toolbars");
  }
  return product;
}

void TSProduct::SetLocaleID(int ALocaleID) {
  FLocaleID = ALocaleID;
  FormatSettings = GetLocaleFormatSettings(ALocaleID);
  InitAcceleratorLetters(ALocaleID);
  // The host is told last, when the format settings and accelerator letters already match the new
  // locale.
  if (FHost) FHost->LocaleChanged(ALocaleID);
}

QString TSProduct::GetCustomFileExt(TSCustomFileKind AKind, bool AWithDot) {
  return Ext(CustomFileExts[Ord(AKind)], AWithDot);
}

QString TSProduct::GetPatternObjectExt(TSPatternObjectKind AKind, bool AWithDot) {
  return Ext(PatternObjectExts[Ord(AKind)], AWithDot);
}

QString TSProduct::GetProductFileExt(TSProductFileKind AKind, bool AWithDot) {
  return Ext(ProductFileExts[Ord(AKind)], AWithDot);
}

bool TSProduct::FileNameToCustomFileKind(const QString& AFileName, TSCustomFileKind& AKind) {
  // Folders are dropped first, so a dot in a folder name does not count as an extension.
  const QString name = QFileInfo(AFileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return false;
  // The extension keeps its dot and starts at the last one: "a.b.ZQF" gives ".ZQF", which matches
  // the legacy extension of cfkQuery whatever the case. AKind is left as it was when nothing
  // matches.
  const QString ext = name.mid(dot);
  for (const TSCustomFileKind kind : EnumValues<TSCustomFileKind>()) {
    const QString legacy = LegacyCustomFileExt(kind);
    if (ext.compare(GetCustomFileExt(kind, true), Qt::CaseInsensitive) == 0 ||
        (!legacy.isEmpty() && ext.compare(legacy, Qt::CaseInsensitive) == 0)) {
      AKind = kind;
      return true;
    }
  }
  return false;
}

QString LegacyCustomFileExt(TSCustomFileKind AKind) {
  // The previous major version's documents carry .zqf (queries) and .zqp (packages).
  switch (AKind) {
    case TSCustomFileKind::cfkQuery: return QStringLiteral(".zqf");
    case TSCustomFileKind::cfkPackage: return QStringLiteral(".zqp");
    // Work areas have no legacy extension; the empty result makes FileNameToCustomFileKind skip
    // that comparison.
    case TSCustomFileKind::cfkWorkArea: break;
  }
  return {};
}

QString LegacyVersionCaption() { return QStringLiteral("Pellam 3.x"); }

TSClientKind TSProduct::DetectClientKind(const QProcessEnvironment& AEnvironment) {
  // One non-empty variable is enough to count as a remote session; one that is set but empty does
  // not.
  for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION"})
    if (!AEnvironment.value(QString::fromLatin1(name)).isEmpty()) return TSClientKind::ckTerminal;
  // A display on another host ("server:0"); a local one is ":0" or "unix:0".
  const QString display = AEnvironment.value(QStringLiteral("DISPLAY"));
  // The part before the first colon is the host: "server:0" gives "server" and a terminal, ":0"
  // gives nothing and a workstation. A name starting with a slash is a local socket path, and a
  // display without a colon counts as local.
  const QString host = display.section(u':', 0, 0);
  if (display.contains(u':') && !host.isEmpty() && host != u"unix" && !host.startsWith(u'/'))
    return TSClientKind::ckTerminal;
  return TSClientKind::ckWorkstation;
}

TSProduct& Product() {
  if (GInstalled) return *GInstalled;
  // Built once, on first use, by InitDefaults alone, so it holds no settings from the registry.
  static TSProduct defaults = [] {
    TSProduct p;
    p.InitDefaults();
    return p;
  }();
  return defaults;
}

// The product must outlive its installation, since only the pointer is kept. Passing nullptr
// brings the defaults back, and references taken from Product() earlier do not follow the change.
void InstallProduct(TSProduct* AProduct) { GInstalled = AProduct; }

const TFormatSettings& UserFormatSettings() { return Product().FormatSettings; }

void ParseMainFormPosition(const QString& AText, int AMonitorCount, int ACurrentPixelsPerInch,
                           TSMainFormPosition& APosition) {
  // Reset comes first and the fields are filled only after the last check, so a rejected text
  // leaves the reset position and not a half-read one.
  APosition.Reset();
  if (AText.isEmpty()) return;
  const QStringList items = AText.split(u',');
  int monitor = 0;
  // A missing item reads as an empty text, which is no number, so a text that is too short is
  // rejected here or in the loop below.
  if (!ToInt(items.value(0), monitor)) return;
  // A monitor that is no longer connected makes the whole position void.
  if (monitor < 0 || monitor >= AMonitorCount) return;
  int values[6];
  for (int i = 0; i < 6; ++i)
    if (!ToInt(items.value(i + 1), values[i])) return;
  const int savedPpi = values[0];
  if (savedPpi <= 0 || ACurrentPixelsPerInch <= 0) return;
  const int left = values[2], top = values[3], right = values[4], bottom = values[5];
  // An empty rectangle is no place a window was shown at.
  if (right <= left || bottom <= top) return;
  // Scaled as a whole-number multiply and divide, rounded half away from zero.
  const auto scale = [&](int AValue) {
    // The product is formed in floating point, so it cannot overflow an int. Saved at 96 and shown
    // at 144, a height of 601 gives 901.5 and becomes 902.
    return static_cast<int>(std::lround(static_cast<double>(AValue) * ACurrentPixelsPerInch / savedPpi));
  };
  APosition.Monitor = monitor;
  APosition.PixelsPerInch = savedPpi;
  // A stored state of 1 is turned into 0; other values pass unchanged.
  APosition.WindowState = values[1] == 1 ? 0 : values[1];
  // Only the size is scaled, the corner stays: "0,96,0,100,50,900,650" read at 144 gives left 100,
  // top 50, width 1200 and height 900.
  APosition.NormalRect = QRect(left, top, scale(right - left), scale(bottom - top));
}

QString FormatMainFormPosition(int AMonitor, int APixelsPerInch, int AWindowState, const QRect& ANormalRect) {
  // The order is the one ParseMainFormPosition reads: monitor, pixels per inch, state, left, top,
  // right, bottom. Right and bottom are left plus width and top plus height, because
  // QRect::right() and bottom() lie one less and each save and load would shrink the window.
  return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
      .arg(AMonitor)
      .arg(APixelsPerInch)
      .arg(AWindowState)
      .arg(ANormalRect.left())
      .arg(ANormalRect.top())
      .arg(ANormalRect.left() + ANormalRect.width())
      .arg(ANormalRect.top() + ANormalRect.height());
}
