// TfrmCustom, the base of the document windows: a child window of the main window's
// document area that owns the document file it shows, keeps its tab, asks to save when it
// closes, saves and saves as, and tells the main window when it is activated or closed.
// Also the process-wide list of document windows and the making of the right window for
// a document.
#pragma once

#include <QMdiSubWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

#include "foundation/types.h"
#include "shell/customdocument.h"

class TSCustomFrame;
class TSPlayGroundObject;

class TfrmCustom : public QMdiSubWindow {
  Q_OBJECT

 public:
  // The window owns ADocument: it is closed and freed with the window.
  explicit TfrmCustom(std::unique_ptr<TSCustomFormDocument> ADocument, QWidget* AParent = nullptr);
  ~TfrmCustom() override;

  TSCustomFormDocument* CustomFormFile() const { return FCustomFormFile.get(); }
  // Gives the document up (a window that failed to open is freed without it).
  std::unique_ptr<TSCustomFormDocument> DetachCustomFormFile();
  TSObjectStates States;
  // Set while the window has a tab in the main window's strip.
  bool HasChromeTab = false;

  virtual TSCustomFrame* GetCustomFrame() const = 0;
  // Makes the document's data warehouse the main window's primary one.
  virtual void DoActivate();
  virtual void ApplyUserPrefs();
  // Whether the window may go when AObject (a datamart or a data warehouse) closes:
  // ADoClose tells whether the window is concerned, the result whether it agreed.
  virtual bool CanClose(TSPlayGroundObject* AObject, bool& ADoClose);
  virtual bool CanShowFullScreen() const { return false; }
  virtual bool SaveAs();
  virtual void UpdateCaption();

  // Opens the content for the document within a wait level.
  bool Open();
  bool Save();
  bool SaveToPath(const QString& APath);
  void ShowFullScreen();

  // Activation by the document area: updates the shell once the window was shown, and
  // never again once the window closes.
  void FormActivate();
  // The main window closes: the content frame lets go of the document, which then closes,
  // and the window is never brought forward again while the windows go.
  void CloseDocument();
  // The close question: false keeps the window open.
  bool FormCloseQuery();
  // Changes the window state without touching the "open maximised" preference.
  void SetWindowStateQuietly(Qt::WindowStates AState);
  // The rectangle of the window in its normal state, also while maximised or minimised.
  QRect NormalBounds() const { return FNormalBounds; }
  void SetNormalBounds(const QRect& ARect);
  // For a window maximised before the area had its size: the first time the window shows
  // in its normal state it takes the bounds APlace gives then. Bounds set before end it.
  void SetNormalBoundsOnFirstRestore(std::function<QRect()> APlace) { FNormalBoundsOnFirstRestore = std::move(APlace); }

 protected:
  virtual bool InternalOpen() = 0;
  // Closes the content frame once the window closes, before its document goes.
  virtual void CloseFrame() {}
  virtual void EnterFullScreen(QWidget* AFullScreenForm) { Q_UNUSED(AFullScreenForm); }
  virtual void LeaveFullScreen(QWidget* AFullScreenForm) { Q_UNUSED(AFullScreenForm); }
  void closeEvent(QCloseEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void moveEvent(QMoveEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  void FormClose();

  std::unique_ptr<TSCustomFormDocument> FCustomFormFile;
  bool FQuietState = false;
  QRect FNormalBounds;
  std::function<QRect()> FNormalBoundsOnFirstRestore;
  int FStateChangeDepth = 0;
};

// The live document windows, in order of creation.
const QList<TfrmCustom*>& CustomForms();
void RemoveFromCustomForms(TfrmCustom* AWindow);
// The window whose document has exactly this path (case-sensitive), or nullptr.
TfrmCustom* FindCustomFormByPath(const QString& APath);
void ApplyUserPrefsToCustomForms();

// Makes the window of a document's kind; the windows of the query and package documents
// register their maker. nullptr when no maker is registered.
using TSCustomFormCreator = std::function<TfrmCustom*(std::unique_ptr<TSCustomFormDocument> ADocument)>;
void SetCustomFormCreator(TSCustomFormCreator ACreator);
TfrmCustom* CreateCustomForm(std::unique_ptr<TSCustomFormDocument> ADocument);

// The save dialog of documents: AProposedName and AInitialDir in, the chosen path out.
// Tests replace it.
using TSSaveDialogHandler = std::function<bool(QString& AFileName, const QString& AInitialDir,
                                               const QString& ADefaultExt, const QString& AFilter)>;
void SetSaveDialogHandler(TSSaveDialogHandler AHandler);
// The open dialog of documents and files: AFileNames holds the proposed name (a file name
// or a full path) when it is not empty, and the chosen paths out. Tests replace it.
using TSOpenDialogHandler = std::function<bool(QStringList& AFileNames, const QString& AInitialDir,
                                               const QString& AFilter, const QString& ATitle)>;
void SetOpenDialogHandler(TSOpenDialogHandler AHandler);
bool RunOpenDialog(QStringList& AFileNames, const QString& AInitialDir, const QString& AFilter,
                   const QString& ATitle);
// The path with its extension replaced by AExtension (given without dot), or added.
QString ForceFileExtension(const QString& APath, const QString& AExtension);
// The name a save dialog proposes for a title: no folder separator or other character a
// file name cannot hold, within 255 characters with the extension (when given).
QString ProposedFileName(const QString& ATitle, const QString& AExtension);
// AFileName cut to what the file system of its folder (else AFolder's) takes in one name,
// room kept for ".AExtension", which a name that ends in it keeps.
QString FitFileNameToFileSystem(const QString& AFileName, const QString& AFolder, const QString& AExtension);
bool RunSaveDialog(QString& AFileName, const QString& AInitialDir, const QString& ADefaultExt,
                   const QString& AFilter);
