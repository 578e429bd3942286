// TSUserPrefs: every setting a user can change for his own work, whatever the data
// warehouse: the option groups, the default formats, looks, printing and export
// preferences, the package preferences for new packages, the styles he can choose (the
// built-in ones, then his style files), the favourites and the recent files. One instance
// per run, kept in the current user's registry store.
#pragma once

#include <QStringList>

#include "foundation/list.h"
#include "foundation/style.h"
#include "formats/chartstyle.h"
#include "formats/customtree.h"
#include "formats/exportprefs.h"
#include "formats/optionprefs.h"
#include "formats/packageprefs.h"
#include "formats/paperstyle.h"
#include "formats/printoutprefs.h"
#include "formats/sheetstyle.h"

class TSRegistry;

class TSUserPrefs : public TSRegisteredStyles {
 public:
  // The version of the values the preferences write, and the one assumed without it.
  static constexpr int FileFormatVersion = 7001004;
  static constexpr int MissingFileFormatVersion = 5000000;

  // Every member, empty: no default is applied yet (CreateObjects, then LoadFromRegistry).
  TSUserPrefs();
  ~TSUserPrefs() override;

  // Owning; built-in styles first, then the user's style files. Declared first so that
  // they outlive every object that may refer to them.
  TSListOf<TSChartStyle> ChartStyles;
  TSListOf<TSCoverStyle> CoverStyles;
  TSListOf<TSPaperStyle> PaperStyles;
  TSListOf<TSSheetPrintoutStyle> SheetPrintoutStyles;
  TSListOf<TSSheetStyle> SheetStyles;

  TSCardPrefs CardPrefs;
  TSPellamPrefs PellamPrefs;
  TSCustomTreeRoot FavoritesRoot;
  // Copied into every new query document.
  TSPackagePrefs PackagePrefs;
  // Document paths, most recent first.
  QStringList RecentFileList;
  TSChartPrefs ChartPrefs;
  TSChartReportPrefs ChartReportPrefs;
  TSFilePrefs FilePrefs;
  TSGUIPrefs GUIPrefs;
  TSListSheetExportPrefs ListSheetExportPrefs;
  TSListSheetReportPrefs ListSheetReportPrefs;
  TSQueryPrefs QueryPrefs;
  TSResponseSheetExportPrefs ResponseSheetExportPrefs;
  TSResponseSheetReportPrefs ResponseSheetReportPrefs;
  TSSheetPrefs SheetPrefs;
  // The options of sending a sheet to a spreadsheet.
  TSExportFormat ToExcelFormat;
  TSToolBarPrefs ToolBarPrefs;

  // Creates the built-in styles and saves the class defaults; once, right after creation.
  void CreateObjects();
  // Members that cannot be read get their defaults; then the favourites, the recent files
  // and the user's style files of the pattern-files folder.
  void LoadFromRegistry();
  // Writes every member (never a password), the favourites and the recent files.
  void SaveToRegistry();
  void SaveFavorites();
  // Trims the list to RecentFileListCount entries and drops blank ones.
  void ResizeRecentFileList();

  // The styles of a style class, for the styles that look for their registered copies.
  QList<TSStyle*> StylesOfClass(const QString& AClassName) const override;
  // The user's style list for a style class; nullptr for another class.
  TSList* StyleList(const QString& AClassName) const;

 private:
  void ApplyDefaults(TSTagFileObject& AMember);
  void LoadStyleFiles();
};

// The process-wide preferences: the installed ones, nullptr before.
TSUserPrefs* UserPrefs();
// Installs them (not owned), with their styles as the registered ones; nullptr uninstalls.
void InstallUserPrefs(TSUserPrefs* AUserPrefs);
