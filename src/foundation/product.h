// TSProduct, the settings of the running program: whether this start is a second
// instance, its folders, its registry keys (migrated from earlier releases), the main
// window's remembered place, the kind of session, the locale with its format settings,
// and the names and extensions of its file kinds.
#pragma once

#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include "foundation/formatsettings.h"
#include "foundation/types.h"

// Whether the program runs in a remote session or at the machine.
TS_ENUM(TSClientKind, ckTerminal, ckWorkstation)
// Kinds of repository product file.
TS_ENUM(TSProductFileKind, pfkConnection, pfkConfiguration, pfkDatamartPrefs, pfkDBMSCatalog, pfkDictionary,
        pfkInformation, pfkLog)
// Registry keys of the current user that the program uses.
TS_ENUM(TSProductRegistryKey, prkConnectionModes, prkFavorites, prkLogins, prkProductToolbars, prkPreferences,
        prkProduct, prkRecentFileList, prkSuite, prkSuiteToolbars)

// What the start-up needs of the program around it; the application fills it, tests script it.
class TSProductHost {
 public:
  virtual ~TSProductHost() = default;
  // Looks for a running instance of the program; when there is one, asks it to come to
  // the front and answers true (this start then ends).
  virtual bool HandOverToRunningInstance() { return false; }
  virtual bool HasCommandLineParameters() const { return false; }
  virtual void ShowSplash() {}
  virtual void SetHintPause(int AMilliseconds) { Q_UNUSED(AMilliseconds); }
  // The folder of the program's executable.
  virtual QString ExecutableFolder() const;
  virtual int MonitorCount() const { return 1; }
  virtual int ScreenPixelsPerInch() const { return 96; }
  // The main window as it closes: its monitor's number, pixels per inch, window state
  // (0 normal, 1 minimised, 2 maximised) and its normal rectangle; false without one.
  virtual bool GetMainFormState(int& AMonitor, int& APixelsPerInch, int& AWindowState, QRect& ANormalRect) const;
  virtual QProcessEnvironment Environment() const { return QProcessEnvironment::systemEnvironment(); }
  // The locale changed: what the program shows around the model follows it.
  virtual void LocaleChanged(int ALocaleID) { Q_UNUSED(ALocaleID); }
};

class TSProduct {
 public:
  // AHost is not owned; nullptr stands for a host with no running instance, no splash
  // and one 96-dpi screen.
  explicit TSProduct(TSProductHost* AHost = nullptr);

  // The start-up sequence; LocaleID() is 0 afterwards when this start is a second instance.
  void Init();
  // The folders, locale and fixed texts without asking for a running instance or reading
  // the registry: what a product made for tools and tests needs.
  void InitDefaults();

  QString RegistryKey(TSProductRegistryKey AKey) const;
  // Writes "Release" and "MainFormPosition" into the product key (made when missing).
  void SaveToRegistry();

  int LocaleID() const { return FLocaleID; }
  void SetLocaleID(int ALocaleID);

  QString DemoPath() const { return HomePath + QStringLiteral("/Demo"); }
  // The password of the demo data warehouse's "Admin": a setting (value "DemoAdminPassword"
  // of the product key), so that a site that rebuilds the demo's user store can change it.
  static QString DefaultDemoAdminPassword() { return QStringLiteral("Demo-2011!"); }
  QString DemoAdminPassword = DefaultDemoAdminPassword();
  static QString PlatformCode() { return QStringLiteral("64"); }
  static QString PlatformDescription() { return PlatformCode() + QStringLiteral(" bit"); }

  static QString GetCustomFileExt(TSCustomFileKind AKind, bool AWithDot);
  static QString GetPatternObjectExt(TSPatternObjectKind AKind, bool AWithDot);
  static QString GetProductFileExt(TSProductFileKind AKind, bool AWithDot);
  static bool FileNameToCustomFileKind(const QString& AFileName, TSCustomFileKind& AKind);
  // Terminal when the environment shows a remote session (SSH, a remote X display, RDP).
  static TSClientKind DetectClientKind(const QProcessEnvironment& AEnvironment);

  QString AppPath;
  int Build = 0;
  TSClientKind ClientKind = TSClientKind::ckWorkstation;
  QString CompanyName;
  QString CompanySignature;
  QString DatamartsFolder;
  QString DataFolder;
  TFormatSettings FormatSettings;
  QString HomePath;
  QString ProductCode;
  QString ProductName;
  QString PublicFolder;
  int RegistryRelease = DefaultRegistryRelease;
  int Release = 0;
  QString SystemFolder;

  // The release assumed for a product key that has no "Release" value.
  static constexpr int DefaultRegistryRelease = 4000000;

 private:
  void MigrateRegistryKeys();
  void ReadRegistry();

  QString FCurrentUserProductRegistryKey;
  QString FCurrentUserSuiteRegistryKey;
  TSProductHost* FHost;
  int FLocaleID = 0;
};

// The process-wide product settings: the installed ones, else defaults made on first use.
TSProduct& Product();
// Installs the program's product settings (not owned); nullptr goes back to the defaults.
void InstallProduct(TSProduct* AProduct);
// Has the settings store's failures shown as messages: a file that cannot be read (at each
// reading), one that cannot be written (once per run). The start installs it.
void InstallSettingsStoreMessages();
// "The user's default format": the format settings of the product's locale.
const TFormatSettings& UserFormatSettings();
// Parses "MainFormPosition" into APosition, scaled to ACurrentPixelsPerInch; a malformed
// text or a monitor beyond AMonitorCount leaves no monitor remembered.
struct TSMainFormPosition;
void ParseMainFormPosition(const QString& AText, int AMonitorCount, int ACurrentPixelsPerInch,
                           TSMainFormPosition& APosition);
QString FormatMainFormPosition(int AMonitor, int APixelsPerInch, int AWindowState, const QRect& ANormalRect);
