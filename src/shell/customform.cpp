// Document windows: activation, the close question, saving, full screen, and the
// process-wide list.
#include "shell/customform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>

#include <climits>
#include <unistd.h>

#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/product.h"
#include "formats/customformfile.h"
#include "gui/controlhelpers.h"
#include "gui/dialogform.h"
#include "gui/frame.h"
#include "gui/guihelpers.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "formats/userprefs.h"
#include "shell/fullscreen.h"
#include "shell/pellam.h"
#include "shell/recentfilelist.h"
#include "shell/shellapplication.h"

namespace {

QList<TfrmCustom*>& TheCustomForms() {
  static QList<TfrmCustom*> forms;
  return forms;
}

TSCustomFormCreator& TheCreator() {
  static TSCustomFormCreator creator;
  return creator;
}

TSSaveDialogHandler& TheSaveDialogHandler() {
  static TSSaveDialogHandler handler;
  return handler;
}

// Ends a bar-update lock when the scope ends.
struct TSUpdateBarScope {
  TSUpdateBarScope() { BeginUpdateBar(); }
  ~TSUpdateBarScope() { EndUpdateBar(true); }
};

}  // namespace

TfrmCustom::TfrmCustom(std::unique_ptr<TSCustomFormDocument> ADocument, QWidget* AParent)
    : QMdiSubWindow(AParent), FCustomFormFile(std::move(ADocument)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Ctrl+W belongs to the main window's Chiudi, which closes the current document: the
  // window's own menu keeps no second binding, which would leave the key ambiguous.
  if (QMenu* menu = systemMenu())
    for (QAction* action : menu->actions())
      if (!action->shortcuts().isEmpty() && action->shortcuts() == QKeySequence::keyBindings(QKeySequence::Close))
        action->setShortcuts({});
  TheCustomForms().append(this);
}

TfrmCustom::~TfrmCustom() {
  // A window freed without closing (its open failed, or the program ends) leaves the lists.
  if (TfrmPellam* main = PellamForm()) main->ForgetCustomForm(this);
  RemoveFromCustomForms(this);
  if (FCustomFormFile) FCustomFormFile->Close();
  FCustomFormFile.reset();
  TrimWorkingSet();
}

std::unique_ptr<TSCustomFormDocument> TfrmCustom::DetachCustomFormFile() { return std::move(FCustomFormFile); }

void TfrmCustom::DoActivate() {
  if (TfrmApplication* main = MainForm(); main && FCustomFormFile)
    main->SetPrimaryDatawarehouse(FCustomFormFile->GetDatawarehouse());
}

void TfrmCustom::ApplyUserPrefs() {
  UpdateCaption();
  if (TSCustomFrame* frame = GetCustomFrame()) frame->ApplyUserPrefs();
}

bool TfrmCustom::CanClose(TSPlayGroundObject* AObject, bool& ADoClose) {
  ADoClose = false;
  TSDatamart* datamart = FCustomFormFile ? FCustomFormFile->GetDatamart() : nullptr;
  if (auto* asDatamart = dynamic_cast<TSDatamart*>(AObject); asDatamart && asDatamart != datamart) return true;
  if (auto* asDatawarehouse = dynamic_cast<TSDatawarehouse*>(AObject);
      asDatawarehouse && (!datamart || asDatawarehouse != datamart->GetDatawarehouse()))
    return true;
  ADoClose = true;
  return FormCloseQuery();
}

void TfrmCustom::UpdateCaption() {
  if (!FCustomFormFile) return;
  setWindowTitle(FCustomFormFile->FormCaption());
  if (TfrmPellam* main = PellamForm()) main->UpdateTabText(this, FCustomFormFile->Description());
  if (!States.Contains(TSObjectState::osClosing))
    if (TSCustomFrame* frame = GetCustomFrame()) frame->UpdateView();
}

bool TfrmCustom::Open() {
  TSWaitScope wait(true);
  return InternalOpen();
}

bool TfrmCustom::Save() {
  if (!FCustomFormFile) return false;
  const QString path = FCustomFormFile->FilePath();
  if (FCustomFormFile->Legacy() || path.isEmpty()) return SaveAs();
  if (FCustomFormFile->Readonly()) {
    NotifyEvent(8021, {QFileInfo(path).fileName()}, false);
    return SaveAs();
  }
  return SaveToPath(path);
}

bool TfrmCustom::SaveAs() {
  if (!FCustomFormFile) return false;
  TSCustomFormDocument& document = *FCustomFormFile;
  const QString extension = TSProduct::GetCustomFileExt(document.Kind(), false);
  const QString path = document.FilePath();
  QString name;
  if (!document.Readonly()) {
    if (document.Legacy())
      name = QFileInfo(ForceFileExtension(path, extension)).fileName();
    else if (!path.isEmpty())
      name = QFileInfo(path).fileName();
    else
      name = ProposedFileName(windowTitle(), extension);
    QString checked = name;
    if (name.size() > 255 || !IsValidFileName(checked, false, false)) name.clear();
  }
  bool saved = false;
  if (RunSaveDialog(name, document.InitialDir(), extension, GetCustomFileFilter(document.Kind()))) {
    name = ForceFileExtension(name, extension);
    if (!QFileInfo::exists(name)) {
      saved = SaveToPath(name);
    } else if (!document.Readonly() || name != path) {
      TfrmCustom* other = FindCustomFormByPath(name);
      if (other && other != this)
        NotifyEvent(8011, {}, false);
      else
        saved = SaveToPath(name);
    } else {
      NotifyEvent(8012, {QFileInfo(name).fileName()}, false);
    }
  }
  if (saved)
    document.SetLegacy(false);
  else
    SetAnswerToAllMode(0);  // a closing sequence in progress stops here
  return saved;
}

bool TfrmCustom::SaveToPath(const QString& APath) {
  if (!FCustomFormFile) return false;
  TSWaitScope wait(true);
  TSUpdateBarScope bars;
  const QString previous = FCustomFormFile->FilePath();
  if (!FCustomFormFile->SaveToFile(APath)) return false;
  const QString current = FCustomFormFile->FilePath();
  const bool changed = previous != current;
  if (changed) UpdateCaption();
  if (TfrmApplication* main = MainForm()) {
    if (changed && !previous.isEmpty()) main->RecentFiles().Add(previous, nullptr, true);
    main->RecentFiles().Add(current, this, changed);
    main->UpdateRecentFileList();
  }
  return true;
}

void TfrmCustom::ShowFullScreen() {
  TSWaitScope wait(true);
  TSUpdateBarScope bars;
  TfrmFullScreen fullScreen(MainForm());
  QScreen* screen = MainForm() ? MainForm()->screen() : QGuiApplication::primaryScreen();
  fullScreen.setGeometry(screen->geometry());
  EnterFullScreen(&fullScreen);
  fullScreen.exec();
  if (MainForm()) MainForm()->update();
  setUpdatesEnabled(false);
  LeaveFullScreen(&fullScreen);
  setUpdatesEnabled(true);
}

void TfrmCustom::FormActivate() {
  update();
  if (!States.Contains(TSObjectState::osActive) || States.Contains(TSObjectState::osClosing) || !FCustomFormFile ||
      AnswerToAllMode() != 0)
    return;
  TSUpdateBarScope bars;
  DoActivate();
  if (TfrmPellam* main = PellamForm()) main->ActivateTabOf(this);
}

bool TfrmCustom::FormCloseQuery() {
  if (!FCustomFormFile || !FCustomFormFile->Modified()) return true;
  // Asked by the system to end: the unsaved changes are left unsaved, unasked.
  if (TerminationSignalled()) return true;
  const QString path = FCustomFormFile->FilePath();
  // The question names the file, not the caption, which may carry the read-only mark or
  // the whole path.
  const QString name = path.isEmpty() ? windowTitle() : QFileInfo(path).fileName();
  const int answer = NotifyEvent(path.isEmpty() ? 7900 : 7902, {name}, false);
  bool close = false;
  if (answer == TSMsgAnswer::Yes) {
    TSWaitScope wait(true);
    close = Save();
  } else if (answer == TSMsgAnswer::No) {
    close = true;
  }
  if (!close) States.Exclude(TSObjectState::osClosing);
  return close;
}

void TfrmCustom::FormClose() {
  TSWaitScope wait(true);
  TSUpdateBarScope bars;
  States.Include(TSObjectState::osClosing);
  // The window goes when the event loop it was closed in resumes, which may be long after
  // (a dialog's loop): its file is free at once for the document opened next on it.
  if (TSCustomFormFile* file = FCustomFormFile ? FCustomFormFile->FormFile() : nullptr) file->UnlockFile();
  if (TfrmPellam* main = PellamForm()) main->RemoveCustomForm(this);
}

void TfrmCustom::CloseDocument() {
  States.Include(TSObjectState::osClosing);
  CloseFrame();
  if (FCustomFormFile) FCustomFormFile->Close();
}

void TfrmCustom::closeEvent(QCloseEvent* AEvent) {
  if (!FormCloseQuery()) {
    AEvent->ignore();
    return;
  }
  FormClose();
  QMdiSubWindow::closeEvent(AEvent);
  if (AEvent->isAccepted()) CloseFrame();
}

void TfrmCustom::SetWindowStateQuietly(Qt::WindowStates AState) {
  FQuietState = true;
  setWindowState(AState);
  FQuietState = false;
}

void TfrmCustom::changeEvent(QEvent* AEvent) {
  ++FStateChangeDepth;
  QMdiSubWindow::changeEvent(AEvent);
  --FStateChangeDepth;
  if (AEvent->type() != QEvent::WindowStateChange) return;
  // The area restored the window to the bounds it had when maximised, after the state
  // changes it sends on the way: the bounds kept for now replace them.
  if (FNormalBoundsOnFirstRestore && FStateChangeDepth == 0 &&
      !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
    SetNormalBounds(std::exchange(FNormalBoundsOnFirstRestore, {})());
  // Nobody can click a window while the main window is not shown yet.
  if (FQuietState || !isVisible()) return;
  // The user minimised, restored or maximised the window: new windows follow.
  if (TSUserPrefs* prefs = UserPrefs())
    prefs->PellamPrefs.Options.Set(TSPellamPrefsOption::epoShowCustomFormMaximized, isMaximized());
}

void TfrmCustom::SetNormalBounds(const QRect& ARect) {
  FNormalBoundsOnFirstRestore = {};
  FNormalBounds = ARect;
  if (isMinimized()) return;
  if (isMaximized()) {
    // The area keeps its own place to restore a maximised window to: a restore and a
    // maximise nobody sees set it, so that Ripristina returns to these bounds.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    SetWindowStateQuietly(Qt::WindowNoState);
    setGeometry(ARect);
    SetWindowStateQuietly(Qt::WindowMaximized);
    setUpdatesEnabled(updates);
    FNormalBounds = ARect;
    return;
  }
  setGeometry(ARect);
}

void TfrmCustom::moveEvent(QMoveEvent* AEvent) {
  QMdiSubWindow::moveEvent(AEvent);
  if (!isMaximized() && !isMinimized()) FNormalBounds = geometry();
}

void TfrmCustom::resizeEvent(QResizeEvent* AEvent) {
  QMdiSubWindow::resizeEvent(AEvent);
  if (!isMaximized() && !isMinimized()) FNormalBounds = geometry();
}

const QList<TfrmCustom*>& CustomForms() { return TheCustomForms(); }

void RemoveFromCustomForms(TfrmCustom* AWindow) { TheCustomForms().removeAll(AWindow); }

TfrmCustom* FindCustomFormByPath(const QString& APath) {
  for (TfrmCustom* form : TheCustomForms())
    if (form->CustomFormFile() && form->CustomFormFile()->FilePath() == APath) return form;
  return nullptr;
}

void ApplyUserPrefsToCustomForms() {
  for (TfrmCustom* form : TheCustomForms()) form->ApplyUserPrefs();
}

void SetCustomFormCreator(TSCustomFormCreator ACreator) { TheCreator() = std::move(ACreator); }

TfrmCustom* CreateCustomForm(std::unique_ptr<TSCustomFormDocument> ADocument) {
  if (!TheCreator() || !ADocument) return nullptr;
  return TheCreator()(std::move(ADocument));
}

namespace {

TSOpenDialogHandler& TheOpenDialogHandler() {
  static TSOpenDialogHandler handler;
  return handler;
}

}  // namespace

void SetOpenDialogHandler(TSOpenDialogHandler AHandler) { TheOpenDialogHandler() = std::move(AHandler); }

bool RunOpenDialog(QStringList& AFileNames, const QString& AInitialDir, const QString& AFilter,
                   const QString& ATitle) {
  if (TheOpenDialogHandler()) return TheOpenDialogHandler()(AFileNames, AInitialDir, AFilter, ATitle);
  TSOpenDialog dialog(MainForm());
  dialog.setWindowTitle(ATitle);
  dialog.setNameFilters(ToNameFilters(AFilter));
  dialog.setDirectory(AInitialDir);
  if (!AFileNames.isEmpty() && !AFileNames.constFirst().isEmpty()) dialog.selectFile(AFileNames.constFirst());
  if (!dialog.Execute() || dialog.selectedFiles().isEmpty()) return false;
  AFileNames = dialog.selectedFiles();
  return true;
}

QString ForceFileExtension(const QString& APath, const QString& AExtension) {
  const QFileInfo info(APath);
  const QString suffix = info.suffix();
  QString base = APath;
  if (!suffix.isEmpty() && !info.fileName().startsWith(u'.')) base.chop(suffix.size() + 1);
  return base + u'.' + AExtension;
}

void SetSaveDialogHandler(TSSaveDialogHandler AHandler) { TheSaveDialogHandler() = std::move(AHandler); }

QString ProposedFileName(const QString& ATitle, const QString& AExtension) {
  // A title is no path: a separator, or another character no file name takes, becomes "_".
  QString name = ATitle;
  IsValidFileName(name, true, true);
  const qsizetype room = AExtension.isEmpty() ? 255 : 255 - AExtension.size() - 1;
  name.truncate(room);
  if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
  return AExtension.isEmpty() ? name : name + u'.' + AExtension;
}

QString FitFileNameToFileSystem(const QString& AName, const QString& AFolder, const QString& AExtension) {
  const qsizetype slash = AName.lastIndexOf(u'/');
  const QString name = AName.mid(slash + 1);
  const QString folder = slash >= 0 ? AName.left(slash + 1) : QString();
  const QString where = slash >= 0 ? folder : AFolder;
  long limit = where.isEmpty() ? -1 : pathconf(QFile::encodeName(where).constData(), _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;
  // The dialog adds the extension to a name without it.
  const QString suffix = u'.' + AExtension;
  // The extension stays: the name before it is cut, in bytes as the file system counts.
  const bool hasSuffix = !AExtension.isEmpty() && name.endsWith(suffix, Qt::CaseInsensitive);
  const qsizetype reserve = AExtension.isEmpty() ? 0 : QFile::encodeName(suffix).size();
  QString fitted = hasSuffix ? name.chopped(suffix.size()) : name;
  while (!fitted.isEmpty() && QFile::encodeName(fitted).size() + reserve > limit) {
    fitted.chop(1);
    // Never half a character.
    if (!fitted.isEmpty() && fitted.back().isHighSurrogate()) fitted.chop(1);
  }
  return folder + fitted + (hasSuffix ? name.right(suffix.size()) : QString());
}

bool RunSaveDialog(QString& AFileName, const QString& AInitialDir, const QString& ADefaultExt,
                   const QString& AFilter) {
  // A proposed name longer than the file system takes would leave the dialog's Salva
  // greyed without a word: it is cut to fit.
  AFileName = FitFileNameToFileSystem(AFileName, AInitialDir, ADefaultExt);
  if (TheSaveDialogHandler()) return TheSaveDialogHandler()(AFileName, AInitialDir, ADefaultExt, AFilter);
  TSSaveDialog dialog(MainForm());
  dialog.setDefaultSuffix(ADefaultExt);
  dialog.setNameFilters(ToNameFilters(AFilter));
  dialog.setDirectory(AInitialDir);
  if (!AFileName.isEmpty()) dialog.selectFile(AFileName);
  if (!dialog.Execute() || dialog.selectedFiles().isEmpty()) return false;
  AFileName = dialog.selectedFiles().constFirst();
  return true;
}
