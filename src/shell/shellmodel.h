// What the main window needs of the process-wide repository and user preferences, kept
// behind small interfaces: the program installs a factory of the model's own objects,
// tests a factory of scripted ones.
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "shell/recentfilelist.h"

class TSDatamart;
class TSDatawarehouse;

// The repository: the data warehouses described by the connection files.
class TSShellRepository {
 public:
  virtual ~TSShellRepository() = default;
  // Reads the connection files; false when the repository cannot be opened.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Not owned: the data warehouses, once open.
  virtual QList<TSDatawarehouse*> Datawarehouses() const = 0;
  // Whether the logged-in user may be offered the datamart.
  virtual bool CanShow(TSDatamart* ADatamart) const {
    Q_UNUSED(ADatamart);
    return true;
  }
};

// The user preferences that the shell reads and sets; the preference objects of the
// model keep them in the settings store.
class TSShellUserPrefs {
 public:
  virtual ~TSShellUserPrefs() = default;

  // Builds the preference objects and style lists.
  virtual void CreateObjects() {}
  virtual void LoadFromRegistry() {}
  virtual void SaveToRegistry() {}

  // Card preferences: the strip of document tabs.
  bool AdjustTabWidths = true;
  bool ShowCards = true;
  bool ShowInTitleBar = false;
  bool ShowNotActiveTabs = true;
  bool ShowTabCloseButtons = true;
  bool ShowTabIcons = true;
  int TabMaxWidth = 240;
  // Main window: new document windows open maximised.
  bool ShowCustomFormMaximized = false;
  // GUI: skip the automatic login at start-up; use a local copy of the help.
  bool SkipLoginOnStartup = false;
  bool UseLocalHTMLHelp = false;
  // Files: show the recent file list in the menu; where documents are kept.
  bool ShowRecentFileList = true;
  QString CustomFilesFolder;
  TSRecentFileList RecentFileList;
};

class TSShellModelFactory {
 public:
  virtual ~TSShellModelFactory() = default;
  virtual std::unique_ptr<TSShellRepository> CreateRepository();
  virtual std::unique_ptr<TSShellUserPrefs> CreateUserPrefs();
};

// The installed factory (not owned); nullptr goes back to the default, which gives an
// empty repository and preferences that are not stored.
void SetShellModelFactory(TSShellModelFactory* AFactory);
TSShellModelFactory& ShellModelFactory();
