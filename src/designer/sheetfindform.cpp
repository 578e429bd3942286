// The find window: the search text with its history, the level to search, the options,
// and the search on the linked response-sheet frame.
#include "designer/sheetfindform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include "designer/responsesheetframe.h"
#include "gui/guihelpers.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "repository/entity.h"

namespace {

// Only a guarded pointer is static, never the window: a program that ends without
// destroying its application object leaves the window alone instead of destroying a
// widget after the application is gone.
QPointer<TfrmSheetFind>& SheetFindInstance() {
  static QPointer<TfrmSheetFind> instance;
  return instance;
}

}  // namespace

TfrmSheetFind& SheetFind() {
  auto& instance = SheetFindInstance();
  if (!instance) {
    instance = new TfrmSheetFind;
    // A widget must go before the application object does.
    qAddPostRoutine(FreeSheetFind);
  }
  return *instance;
}

TfrmSheetFind* SheetFindIfMade() { return SheetFindInstance().data(); }

void FreeSheetFind() { delete SheetFindInstance().data(); }

TfrmSheetFind::TfrmSheetFind(QWidget* AParent) : TfrmResponseSheetTool(AParent) {
  setWindowTitle(QStringLiteral("Trova"));
  setProperty("helpContext", 1200);
  lblSearch = new QLabel(QStringLiteral("&Cerca:"), this);
  cmbSearch = new QComboBox(this);
  cmbSearch->setEditable(true);
  cmbSearch->setInsertPolicy(QComboBox::NoInsert);
  cmbSearch->lineEdit()->setMaxLength(MaxSearchTextLength);
  // The text is searched as typed: a completer from the history would finish a word the
  // user has not typed, or put an entry that differs in case in place of the text.
  cmbSearch->setCompleter(nullptr);
  lblSearch->setBuddy(cmbSearch);
  lblLevels = new QLabel(QStringLiteral("&Livello:"), this);
  cmbLevels = new QComboBox(this);
  lblLevels->setBuddy(cmbLevels);
  cbFromTop = new QCheckBox(QStringLiteral("Ricerca dall'&inizio"), this);
  cbCaseSensitive = new QCheckBox(QStringLiteral("&Maiuscole/minuscole"), this);
  cbSetMarks = new QCheckBox(QStringLiteral("&Evidenzia"), this);
  pbOk = new QPushButton(QStringLiteral("Ok"), this);
  pbOk->setDefault(true);
  pbCancel = new QPushButton(QStringLiteral("Annulla"), this);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(ScaledPixels(8), ScaledPixels(8), ScaledPixels(8), ScaledPixels(8));
  grid->addWidget(lblSearch, 0, 0);
  grid->addWidget(cmbSearch, 0, 1);
  grid->addWidget(pbOk, 0, 2);
  grid->addWidget(lblLevels, 1, 0);
  grid->addWidget(cmbLevels, 1, 1);
  grid->addWidget(pbCancel, 1, 2);
  auto* options = new QHBoxLayout;
  options->addWidget(cbFromTop);
  options->addWidget(cbCaseSensitive);
  options->addWidget(cbSetMarks);
  options->addStretch();
  grid->addLayout(options, 2, 0, 1, 3);
  // A word is found whole; the user is told how to find a part of one.
  lblHint = new QLabel(QStringLiteral("Parte di una parola: Pug% (inizio), %lia (fine), %ugl% (ovunque)."), this);
  lblHint->setWordWrap(true);
  grid->addWidget(lblHint, 3, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  resize(ScaledPixels(460), ScaledPixels(115));
  // Unlike the other tool windows, this one is there to be typed into.
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  setFocusProxy(cmbSearch);

  connect(pbOk, &QPushButton::clicked, this, &TfrmSheetFind::pbOkClick);
  connect(pbCancel, &QPushButton::clicked, this, &TfrmSheetFind::pbCancelClick);
  connect(cmbSearch, &QComboBox::editTextChanged, this, &TfrmSheetFind::cmbSearchChange);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  installEventFilter(this);
}

TfrmSheetFind::~TfrmSheetFind() = default;

bool TfrmSheetFind::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_F3 &&
      static_cast<QKeyEvent*>(AEvent)->modifiers() == Qt::NoModifier) {
    pbOk->click();
    return true;
  }
  return TfrmResponseSheetTool::eventFilter(AWatched, AEvent);
}

void TfrmSheetFind::InternalOpened() {
  raise();
  activateWindow();
  cmbSearch->setFocus(Qt::ActiveWindowFocusReason);
  cmbSearch->lineEdit()->selectAll();
}

void TfrmSheetFind::InternalLinkResponseSheet(TSResponseSheet* ASheet, bool AForce) {
  TfrmResponseSheetTool::InternalLinkResponseSheet(ASheet, AForce);
  if (!ASheet) cmbLevels->clear();
}

void TfrmSheetFind::InternalUpdateData() {
  if (!Opened()) return;
  const void* selected = cmbLevels->currentIndex() > 0 ? cmbLevels->currentData().value<void*>() : nullptr;
  cmbLevels->clear();
  cmbLevels->addItem(QStringLiteral("Tutti i livelli"), QVariant::fromValue<void*>(nullptr));
  TSResponseSheet* sheet = ResponseSheet();
  if (sheet && sheet->RootRowLevel)
    for (std::size_t id = std::size_t(sheet->RootRowLevel->Id); id < sheet->Levels.size(); ++id) {
      TSLevel& level = *sheet->Levels[id];
      TSLevelEntity* entity = level.LevelEntity();
      if (level.IsSideLeftLevel || !entity) continue;
      cmbLevels->addItem(entity->GetDescription(), QVariant::fromValue<void*>(entity));
    }
  int index = 0;
  for (int i = 1; selected && i < cmbLevels->count(); ++i)
    if (cmbLevels->itemData(i).value<void*>() == selected) index = i;
  cmbLevels->setCurrentIndex(index);
}

bool TfrmSheetFind::Search() {
  ParseSearchConditions(FSearchConditions, cmbSearch->currentText(), cbCaseSensitive->isChecked());
  auto* entity = static_cast<TSLevelEntity*>(cmbLevels->currentData().value<void*>());
  TSResponseSheetFrame* frame = ResponseSheetFrame();
  TSResponseSheet* sheet = ResponseSheet();
  bool found = false;
  if (frame && sheet) {
    // Marking needs the sheet's mark mode (a sheet in shelf mode leaves it and reopens).
    if (cbSetMarks->isChecked() && !sheet->SheetModes.Contains(TSSheetMode::smMark))
      frame->ToggleSheetMode(TSSheetMode::smMark);
    bool marksChanged = false;
    found = frame->Search(entity, FSearchConditions, cbCaseSensitive->isChecked(), cbFromTop->isChecked(),
                          cbSetMarks->isChecked(), marksChanged);
    if (found && marksChanged) frame->FrameChanged();
  }
  // The next search goes on from the row found.
  SetCheckedSilent(cbFromTop, false);
  CanFindAgain = true;
  return found;
}

void TfrmSheetFind::pbOkClick() {
  BeginUpdateBar();
  struct TSFindBarLock {
    TfrmSheetFind* Form;
    ~TSFindBarLock() {
      // The text searched goes to the top of the history; the move is no new text.
      const QSignalBlocker blocker(Form->cmbSearch);
      AddComboBoxHistory(Form->cmbSearch);
      EndUpdateBar(false);
    }
  } lock{this};
  Search();
}

void TfrmSheetFind::pbCancelClick() { close(); }

void TfrmSheetFind::cmbSearchChange() {
  // A new text is searched from the first row.
  SetCheckedSilent(cbFromTop, true);
  if (CanFindAgain) {
    CanFindAgain = false;
    NotifyUpdateBar(false);
  }
}
