// The option groups of the user preferences: window tabs, main window, files, general
// options, query design, sheets and toolbars. Each keeps a set of options stored by value
// name, a few values, and the defaults a member gets when it could not be read.
#pragma once

#include <QStringList>

#include <memory>

#include "formats/formatobject.h"
#include "formats/formats.h"
#include "formats/look.h"

TS_ENUM(TSCardPrefsOption,
        cpoAdjustTabWidths, cpoShowCards, cpoShowNotActiveTabs, cpoShowInTitleBar, cpoShowTabCloseButtons,
        cpoShowTabIcons)
using TSCardPrefsOptions = TSSet<TSCardPrefsOption>;
TS_ENUM(TSPellamPrefsOption,
        epoAdvancedLogin, epoShowCustomFormMaximized, epoShowDataUpdateDescriptions, epoShowFavoritesFilePath)
using TSPellamPrefsOptions = TSSet<TSPellamPrefsOption>;
TS_ENUM(TSFilePrefsOption,
        fpoForceCustomFilesFolder, fpoIgnoreCustomFileOpenMode, fpoShowCustomFilePath, fpoShowRecentFileList)
using TSFilePrefsOptions = TSSet<TSFilePrefsOption>;
TS_ENUM(TSGUIPrefsOption,
        gpoActivateDemo, gpoAddDatamartDescription, gpoCheckDataUpdates, gpoCheckPrintoutPageCountLimit,
        gpoCheckUpdates, gpoControlPanelShowAllColumns, gpoControlPanelShowCheckedOnly,
        gpoControlPanelShowStateIcons, gpoNotifyProtections, gpoOpenExportFileAfterCreation,
        gpoOpenExportFolderAfterCreation, gpoOpenInEditMode, gpoOpenPackageAfterCreation,
        gpoOpenPackageFolderAfterCreation, gpoPlaySounds, gpoShowDescriptionAttributes, gpoShowVisualEffects,
        gpoSkipLoginOnStartup, gpoUpdateAllSections, gpoUpdateAllSheets, gpoUpdateSameGroupKinds,
        gpoUpdateSameMeasurements, gpoUpdateSameScripts, gpoUpdateSameUnitOfMeasurements, gpoUseLocalHTMLHelp,
        gpoUseHTMLHelp)
using TSGUIPrefsOptions = TSSet<TSGUIPrefsOption>;
TS_ENUM(TSQueryPrefsOption,
        qpoFastEntitySelection, qpoFastFilterEdit, qpoFreeMode, qpoResetLevelEntities, qpoShowDataWarnings,
        qpoShowDesignWarnings, qpoShowFilterDescriptions)
using TSQueryPrefsOptions = TSSet<TSQueryPrefsOption>;
TS_ENUM(TSSheetPrefsOption,
        spoAutoHideSheetPeriodSlide, spoAutoHideTabSet, spoCustomSheetStyle, spoKeepMultipleUpdateOptions,
        spoFastDrillDown, spoMarkTextColor, spoShowLevelScrollBars, spoShowSheetPeriodSlide,
        spoShowTabCloseButtonOnActiveOnly, spoShowTabCloseButtons, spoSmartDrillDown, spoUseSheetCustomization)
using TSSheetPrefsOptions = TSSet<TSSheetPrefsOption>;
TS_ENUM(TSToolBarPrefsOption,
        tpoLargeIcons, tpoShowFullMenusAfterDelay, tpoShowRecentItemsFirst, tpoShowShortCuts, tpoShowToolTips)
using TSToolBarPrefsOptions = TSSet<TSToolBarPrefsOption>;

// Switches one option of a set as SetOptionMode does; an option beyond the set's stored
// width (AWidth members) is ignored.
template <TSEnumeration E>
void SetPrefsOption(TSSet<E>& AOptions, E AOption, int AValue, int AWidth = 8) {
  if (Ord(AOption) < 0 || Ord(AOption) >= AWidth) return;
  SetOptionMode(AOptions, AOption, AValue);
}
inline void SetCardPrefsOption(TSCardPrefsOptions& AOptions, TSCardPrefsOption AOption, int AValue) {
  SetPrefsOption(AOptions, AOption, AValue);
}
inline void SetPellamPrefsOption(TSPellamPrefsOptions& AOptions, TSPellamPrefsOption AOption, int AValue) {
  SetPrefsOption(AOptions, AOption, AValue);
}
inline void SetFilePrefsOption(TSFilePrefsOptions& AOptions, TSFilePrefsOption AOption, int AValue) {
  SetPrefsOption(AOptions, AOption, AValue);
}
inline void SetGUIPrefsOption(TSGUIPrefsOptions& AOptions, TSGUIPrefsOption AOption, int AValue) {
  SetPrefsOption(AOptions, AOption, AValue, 32);
}
inline void SetQueryPrefsOption(TSQueryPrefsOptions& AOptions, TSQueryPrefsOption AOption, int AValue) {
  SetPrefsOption(AOptions, AOption, AValue);
}
inline void SetSheetPrefsOption(TSSheetPrefsOptions& AOptions, TSSheetPrefsOption AOption, int AValue) {
  SetPrefsOption(AOptions, AOption, AValue, 16);
}

// The window tabs of the main window.
class TSCardPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSCardPrefs, TSFormatObject)

 public:
  TSCardPrefsOptions Options;
  qint32 TabMaxWidth = 0;  // pixels

  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// The main window.
class TSPellamPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSPellamPrefs, TSFormatObject)

 public:
  TSPellamPrefsOptions Options;

  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// Folders and file options. Reading never changes the process's current folder: the
// folder read is remembered as the one file dialogs start in.
class TSFilePrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSFilePrefs, TSFormatObject)

 public:
  TSFilePrefsOptions Options;
  qint32 RecentFileListCount = 0;

  // The stored folders; an empty one becomes the user's documents folder + "/Tolvar",
  // which is created with its parents and stored.
  QString CustomFilesFolder() const;
  void SetCustomFilesFolder(const QString& AValue) { FCustomFilesFolder = AValue; }
  QString PatternFilesFolder() const;
  void SetPatternFilesFolder(const QString& AValue) { FPatternFilesFolder = AValue; }
  // Where file dialogs start: the folder itself when fpoForceCustomFilesFolder is set, else
  // the working folder (the custom-files folder last read, when it existed, or the
  // process's current folder).
  QString CustomFilesInitialDir() const;
  QString PatternFilesInitialDir() const;
  // The working folder file dialogs start in without fpoForceCustomFilesFolder; the GUI
  // sets it after the user picked a file elsewhere.
  void SetWorkingFolder(const QString& AFolder) { FWorkingFolder = AFolder; }

  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  mutable QString FCustomFilesFolder;
  mutable QString FPatternFilesFolder;
  QString FWorkingFolder;
};

// General options.
class TSGUIPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSGUIPrefs, TSFormatObject)

 public:
  TSGUIPrefsOptions Options;
  qint32 PrintoutPageCountLimit = 0;

  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// Query design options.
class TSQueryPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSQueryPrefs, TSFormatObject)

 public:
  qint32 MaxFilterDescriptionLineCount = 0;
  TSQueryPrefsOptions Options;

  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// Sheet options, with the default sheet format and look.
class TSSheetPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSSheetPrefs, TSFormatObject)

 public:
  TSSheetPrefs();
  ~TSSheetPrefs() override;

  // The display kinds offered as column options.
  TSDisplayKinds OptionDisplayKinds;
  TSSheetPrefsOptions Options;
  std::unique_ptr<TSSheetFormat> SheetFormat;
  std::unique_ptr<TSSheetLook> SheetLook;

  void Clear() override;
  // The options and display kinds of the table; the format and the look take their class
  // defaults.
  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// Toolbar and menu look.
class TSToolBarPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSToolBarPrefs, TSFormatObject)

 public:
  quint8 BlendedDisabledValue = 0;
  quint8 BlendedEnabledValue = 0;
  quint8 GrayScaleValue = 0;
  TSIconKind IconKind = TSIconKind::ikSmall;
  TSBarMenuAnimation MenuAnimations = TSBarMenuAnimation::maNone;
  TSToolBarPrefsOptions Options;

  // AScreenWidth decides the icon size: small up to 1280 pixels, medium above.
  void SetProgramDefaults(int AScreenWidth);

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
