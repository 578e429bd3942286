// The style editor base: working copy, undo history, commands and the save question.
#include "dialogs/styleform.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "dialogs/undomanager.h"
#include "foundation/kindcaptions.h"
#include "foundation/messages.h"
#include "foundation/style.h"
#include "gui/barmanager.h"
#include "gui/dialogform.h"
#include "shell/filedialogs.h"

namespace {
// Builds the shared shell of the style editors and runs an edit from opening to closing. Open
// fills a working copy that this form owns, and LinkStyle attaches the undo history and the
// controls to it, so the caller's object is not touched. Derived editors report finished changes
// through RecordChange, while undo and redo change the copy and refill the controls. SaveStyle
// writes the copy out and tells the listener, and CanCloseWith decides whether the form may close.
// The copy's path and its osUnwritten state together tell a file style, a new style and a custom
// style apart.
TSBarButton* NewStyleCommand(QObject* AOwner, const char* AName, const QString& ACaption, const QString& AHint,
                             const QKeySequence& AShortcut = {}) {
  auto* button = new TSBarButton(AOwner);
  button->setObjectName(QLatin1String(AName));
  button->setText(ACaption);
  button->setToolTip(AHint);
  button->setShortcut(AShortcut);
  return button;
}
}  // namespace

// The same action objects go into the menus, the tool bar and the cell menu, so enabling or
// disabling one in UpdateBar shows in each place. They must exist before the menus are filled.
TfrmStyle::TfrmStyle(QWidget* AParent) : TfrmDesignForm(AParent), FUndoManager(std::make_unique<TSUndoManager>(this)) {
  bmPatternObject = new TSBarManager(this);
  mniOpen = NewStyleCommand(this, "mniOpen", QStringLiteral("&Apri..."), QStringLiteral("Apri"),
                            QKeySequence(Qt::CTRL | Qt::Key_F12));
  mniSave = NewStyleCommand(this, "mniSave", QStringLiteral("&Salva"), QStringLiteral("Salva"),
                            QKeySequence(Qt::SHIFT | Qt::Key_F12));
  mniSaveAs = NewStyleCommand(this, "mniSaveAs", QStringLiteral("Salva con &nome..."), QStringLiteral("Salva con nome"));
  mniUndo = NewStyleCommand(this, "mniUndo", QStringLiteral("&Annulla"), QStringLiteral("Annulla"),
                            QKeySequence(Qt::CTRL | Qt::Key_Z));
  mniRedo = NewStyleCommand(this, "mniRedo", QStringLiteral("&Ripeti"), QStringLiteral("Ripeti"),
                            QKeySequence(Qt::CTRL | Qt::Key_Y));
  mniCopy = NewStyleCommand(this, "mniCopy", QStringLiteral("&Copia"), QStringLiteral("Copia"),
                            QKeySequence(Qt::CTRL | Qt::Key_C));
  mniPaste = NewStyleCommand(this, "mniPaste", QStringLiteral("&Incolla"), QStringLiteral("Incolla"),
                             QKeySequence(Qt::CTRL | Qt::Key_V));
  mniPreview = NewStyleCommand(this, "mniPreview", QStringLiteral("Anteprima"), QStringLiteral("Anteprima"));
  mniPreview->setCheckable(true);
  mniPreview->SetCheckMode(true);

  // The menu bar above the standard tool bar, both fixed: the editors offer no customising.
  mbMenu = new QMenuBar(this);
  mbMenu->setObjectName(QStringLiteral("Barra dei menu"));
  mniFile = mbMenu->addMenu(QStringLiteral("&File"));
  mniFile->setObjectName(QStringLiteral("mniFile"));
  mniFile->addAction(mniOpen);
  mniFile->addSeparator();
  mniFile->addAction(mniSave);
  mniFile->addAction(mniSaveAs);
  mniEdit = mbMenu->addMenu(QStringLiteral("&Modifica"));
  mniEdit->setObjectName(QStringLiteral("mniEdit"));
  mniEdit->addAction(mniUndo);
  mniEdit->addAction(mniRedo);
  mniEdit->addSeparator();
  mniEdit->addAction(mniCopy);
  mniEdit->addAction(mniPaste);
  tbStandard = new QToolBar(QStringLiteral("Standard"), this);
  tbStandard->setObjectName(QStringLiteral("Standard"));
  tbStandard->setMovable(false);
  tbStandard->setFloatable(false);
  tbStandard->addAction(mniOpen);
  tbStandard->addAction(mniSave);
  tbStandard->addSeparator();
  tbStandard->addAction(mniUndo);
  tbStandard->addAction(mniRedo);
  tbStandard->addSeparator();
  tbStandard->addAction(mniPreview);
  // The layout keeps the menu bar above its items, and index 0 puts the tool bar above whatever
  // the base form already laid out.
  FMainLayout->setMenuBar(mbMenu);
  FMainLayout->insertWidget(0, tbStandard);
  pmGridCell = new QMenu(this);
  pmGridCell->setObjectName(QStringLiteral("pmGridCell"));
  pmGridCell->addAction(mniCopy);
  pmGridCell->addAction(mniPaste);

  connect(mniOpen, &QAction::triggered, this, &TfrmStyle::mniOpenClick);
  connect(mniSave, &QAction::triggered, this, &TfrmStyle::mniSaveClick);
  connect(mniSaveAs, &QAction::triggered, this, &TfrmStyle::mniSaveAsClick);
  connect(mniUndo, &QAction::triggered, this, &TfrmStyle::mniUndoClick);
  connect(mniRedo, &QAction::triggered, this, &TfrmStyle::mniRedoClick);
}

// Defined here because the header only forward-declares the style and undo classes, and unique_ptr
// needs the complete types to delete them.
TfrmStyle::~TfrmStyle() = default;

// Creates the working copy on first use. The constructor could not do it, because StyleClass is
// pure virtual and the derived editor does not exist yet at that point.
TSStyle& TfrmStyle::AcquireStyle() {
  if (!FStyle) FStyle = StyleClass();
  Q_ASSERT(FStyle);  // every editor names a style class
  return *FStyle;
}

QString TfrmStyle::StyleFilePath() const { return FStyle ? FStyle->FilePath : QString(); }

int TfrmStyle::Open(TSStyle* AStyle) {
  TSStyle& style = AcquireStyle();
  // Set for a new style only. Without a file, this state alone separates "Nuovo" from
  // "Personalizzato" and decides whether closing may ask about saving.
  style.SetState(TSObjectState::osUnwritten, !AStyle);
  if (AStyle) {
    style.Assign(AStyle);
    style.FilePath = AStyle->FilePath;
  } else {
    style.AssignDefault();
    style.FilePath.clear();
  }
  BackupObject(&style);
  // Passing the working copy itself makes LinkStyle skip the copying and just attach the history
  // and refresh the form.
  LinkStyle(&style);
  return ShowModal();
}

void TfrmStyle::LinkStyle(TSStyle* AStyle) {
  TSStyle& style = AcquireStyle();
  if (AStyle && AStyle != &style) {
    style.Assign(AStyle);
    style.FilePath = AStyle->FilePath;
  }
  // The history is linked before UpdateBar runs, since the undo and redo buttons are set from it.
  FUndoManager->Link(&style);
  LinkStyleControls();
  UpdateStyleControls();
  UpdateCaption();
  UpdateBar();
}

void TfrmStyle::RecordChange() {
  FUndoManager->Add();
  UpdateBar();
}

// The path is tested first: a style with a file shows its caption, one without shows "Nuovo" while
// osUnwritten is set and "Personalizzato" otherwise.
QString TfrmStyle::EditedStyleName() const {
  if (!FStyle) return {};
  if (!FStyle->FilePath.isEmpty()) return FStyle->GetCaption();
  return FStyle->States.Contains(TSObjectState::osUnwritten) ? QStringLiteral("Nuovo") : QStringLiteral("Personalizzato");
}

void TfrmStyle::UpdateCaption() {
  if (!FStyle) return;
  // The captions are indexed by the kind's ordinal, so that table must follow the enum's order. A
  // new style reads as its kind followed by "(Nuovo)".
  setWindowTitle(PatternObjectKindCaptions()[Ord(FStyle->PatternObjectKind())] + QStringLiteral(" (") +
                 EditedStyleName() + QStringLiteral(")"));
}

void TfrmStyle::UpdateBar() {
  if (!FStyle || !FUndoManager) return;
  // A style without a file can be saved even when unchanged; one with a file only after a change.
  mniSave->setEnabled(FormChanged() || FStyle->FilePath.isEmpty());
  mniUndo->setEnabled(FUndoManager->CanUndo());
  mniRedo->setEnabled(FUndoManager->CanRedo());
}

bool TfrmStyle::CanCloseWith(int AModalResult) {
  Q_UNUSED(AModalResult);
  if (!FStyle) return true;
  // A custom style that belongs to no file is simply kept by the caller.
  if (FStyle->FilePath.isEmpty() && !FStyle->States.Contains(TSObjectState::osUnwritten)) return true;
  if (!FormChanged()) return true;
  // A new style has no caption of its own yet: the question names it as the title does.
  switch (NotifyEvent(7903, {EditedStyleName()}, false)) {
    case TSMsgAnswer::Yes:
      // For a new style the path is empty, so this asks for one. Cancelling that dialog or failing
      // to write returns false and keeps the editor open.
      return SaveStyle(FStyle->FilePath);
    case TSMsgAnswer::No:
      // The changes stay in the working copy but no longer match the file. Without a path the
      // picker keeps them as its custom style instead of updating the registered one.
      FStyle->FilePath.clear();
      return true;
    default:
      return false;
  }
}

bool TfrmStyle::SaveStyle(const QString& APath) {
  TSStyle& style = AcquireStyle();
  const TSWaitScope wait(true);
  QString path = APath;
  // The dialog runs only when no path was given; accepting it with an empty path counts as
  // cancelling.
  if (path.isEmpty() && (!ExecuteSavePatternDialog(style, path) || path.isEmpty())) return false;
  // The pattern's own save reports nothing; a failed write leaves the old file whole.
  if (!style.SaveToFile(path)) {
    NotifyEvent(9115, {path}, false);
    return false;
  }
  // The flag is cleared before UpdateBar, which reads it to decide whether Save stays enabled.
  SetFormChanged(false);
  FUndoManager->Link(&style);
  UpdateCaption();
  UpdateBar();
  if (OnStyleSaved) OnStyleSaved(style);
  return true;
}

void TfrmStyle::mniOpenClick() {
  TSStyle& style = AcquireStyle();
  {
    const TSWaitScope wait(true);
    QString path;
    if (ExecuteOpenPatternDialog(style.PatternObjectKind(), path)) {
      // Loading into a separate object leaves the working copy as it was when the file cannot be
      // read. LinkStyle copies the content, so the loaded object may go at the end of the block.
      const std::unique_ptr<TSStyle> loaded = StyleClass();
      if (loaded->LoadFromFile(path)) LinkStyle(loaded.get());
    }
  }
  UpdateBar();
}

void TfrmStyle::mniUndoClick() {
  FUndoManager->Undo();
  // The history changes the style, not the controls, so they are refilled from it before the
  // buttons are set.
  UpdateStyleControls();
  UpdateBar();
}

void TfrmStyle::mniRedoClick() {
  FUndoManager->Redo();
  UpdateStyleControls();
  UpdateBar();
}
