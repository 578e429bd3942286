// TfrmFavorites ("Preferiti"), the work window of the user's favourite documents: a working
// copy of the favourites tree arranged in folders, saved into the user preferences on
// request; Ok returns the paths of the selected favourites for the caller to open.
#pragma once

#include <QStringList>
#include <QUrl>

#include <memory>

#include "gui/designform.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class TSBarManager;
class TSCustomTreeFrame;
class TSCustomTreeRoot;
class TSFavoritesTreeItem;

class TfrmFavorites : public TfrmWorkForm {
  Q_OBJECT

 public:
  explicit TfrmFavorites(QWidget* AParent = nullptr);
  ~TfrmFavorites() override;

  TSCustomTreeFrame* frameFavorites = nullptr;
  TSBarManager* bmFavorites = nullptr;
  QMenuBar* mnbFavorites = nullptr;
  QMenu* mniFile = nullptr;
  QMenu* mniOptions = nullptr;
  QToolBar* tbStandard = nullptr;
  QMenu* pmFavorites = nullptr;
  QAction* mniOpen = nullptr;
  QAction* mniOpenFilePath = nullptr;
  QAction* mniSave = nullptr;
  QAction* mniFavoritesAdd = nullptr;
  QAction* mniFavoritesDelete = nullptr;
  QAction* mniFolderNew = nullptr;
  QAction* mniRename = nullptr;
  QAction* mniShowFavoritesFilePath = nullptr;

  // The result: the paths of the favourites selected when the window closed with Ok.
  QStringList SelectedFavorites;
  // The working copy of the user preferences' favourites.
  TSCustomTreeRoot& FavoritesRoot() const { return *FFavoritesRoot; }

  // The working copy takes the user's favourites, then the window shows modally.
  int Open();
  void UpdateBar() override;
  // Ok with unsaved changes asks 7901: Cancel keeps the window, Yes saves first.
  bool CanCloseWith(int AModalResult) override;
  void InternalApply() override;
  bool IsChangedFromBackup() override { return !SelectedFavorites.isEmpty(); }
  bool NeedsApplication() override { return false; }

  // Writes the working copy into the user preferences and the settings store.
  void mniSaveClick();
  // Favourites of the files the user picks, in the current folder.
  void mniFavoritesAddClick();
  void mniOpenFilePathClick();
  void mniShowFavoritesFilePathClick();
  // Files dropped on the window: new favourites at the root for the local document files
  // not yet among them.
  void DropFiles(const QList<QUrl>& AUrls);

 protected:
  // Folders opened or closed without other edits are remembered without a question.
  void DoClose(int AResult) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  void BuildBars();
  // The favourite of a path in the working copy (the path compared ignoring case).
  TSFavoritesTreeItem* FindFavorite(const QString& APath) const;
  void OpenSelected();

  std::unique_ptr<TSCustomTreeRoot> FFavoritesRoot;
  // A folder was opened or closed since the working copy was taken or saved.
  bool FExpansionChanged = false;
};
