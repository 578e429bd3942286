// The filter dialogs' base: bars, check boxes, caption, copy and paste, pattern files.
#include "designer/filterform.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "formats/filterpattern.h"
#include "foundation/messages.h"
#include "gui/barmanager.h"
#include "gui/barpictures.h"
#include "gui/menus.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/value.h"
#include "shell/filedialogs.h"
#include "shell/filtercopylist.h"

namespace {

// Gives filter dialogs their common commands and moves a filter between the controls, the copy
// list and pattern files. LinkFilter sets FFilter, the filter being edited, and ties
// FFilterPattern to it. On the way out, ApplyToFilter brings the controls' state into a target
// filter, and its false result stops copying, saving or checking. On the way in, paste and open
// assign to FFilter and then refresh the controls and the layout. The form's changed flag and the
// pattern's file path together decide whether Save is enabled and whether closing asks a question.
constexpr int FilterPatternOtherValueMessage = 9381;
constexpr int FilterPatternSaveQuestion = 7902;
// A pattern that could not be written: the file is named, the old one is left whole.
constexpr int FilterPatternWriteFailedMessage = 9115;

// Finds a copied filter on the same value object, compared by pointer. The cast relies on
// FilterCopyList holding nothing but filters. The result still belongs to the list and must not be
// used after the list is cleared.
const TSFilter* FilterFormCopyOn(const TSValue* AValue) {
  if (!AValue) return nullptr;
  for (TSObject* item : FilterCopyList())
    if (auto* filter = static_cast<TSFilter*>(item); filter->GetValue() == AValue) return filter;
  return nullptr;
}

}  // namespace

TfrmFilterForm::TfrmFilterForm(QWidget* AParent) : TfrmDesignForm(AParent) {
  // Created before the commands because the Save handler, UpdateCaption and UpdateBar use it
  // without a null test.
  FFilterPattern = std::make_unique<TSFilterPattern>();
  SetCanApply(false);

  cbExcludeItems = new QCheckBox(QStringLiteral("Filtro a &esclusione"), pnlButtons);
  cbExcludeItems->setObjectName(QStringLiteral("cbExcludeItems"));
  cbAllowNulls = new QCheckBox(QStringLiteral("Ammetti valori &NULL"), pnlButtons);
  cbAllowNulls->setObjectName(QStringLiteral("cbAllowNulls"));
  auto* buttons = static_cast<QHBoxLayout*>(pnlButtons->layout());
  // Both boxes go in at index 0, so the one inserted last stands first: exclusion, then NULL
  // values, then what the panel already held.
  buttons->insertWidget(0, cbAllowNulls);
  buttons->insertWidget(0, cbExcludeItems);
  // clicked comes from the user and not from setChecked, so filling the boxes from code does not
  // mark the form as changed.
  for (QCheckBox* box : {cbExcludeItems, cbAllowNulls})
    connect(box, &QCheckBox::clicked, this, [this] { SetFormChanged(true); });

  bmFilter = new TSBarManager(this);
  const auto button = [this](const QString& AName, const QString& ACaption, const QKeySequence& AShortcut) {
    auto* b = new TSBarButton(this);
    b->setObjectName(AName);
    b->setText(ACaption);
    // The tooltip is the caption without mnemonic and dots: "&Apri..." gives "Apri".
    b->setToolTip(QString(ACaption).remove(u'&').remove(QStringLiteral("...")));
    if (!AShortcut.isEmpty()) b->setShortcut(AShortcut);
    // Added to the form itself, so a shortcut does not depend on the action being in a menu or
    // toolbar.
    addAction(b);
    return b;
  };
  mniOpen = button(QStringLiteral("mniOpen"), QStringLiteral("&Apri..."), QKeySequence(Qt::CTRL | Qt::Key_F12));
  mniSave = button(QStringLiteral("mniSave"), QStringLiteral("&Salva"), QKeySequence(Qt::SHIFT | Qt::Key_F12));
  mniSaveAs = button(QStringLiteral("mniSaveAs"), QStringLiteral("Salva con &nome..."), {});
  mniViewMode = button(QStringLiteral("mniViewMode"), QStringLiteral("Visualizza"), QKeySequence(Qt::Key_F7));
  mniEditMode = button(QStringLiteral("mniEditMode"), QStringLiteral("&Modifica"), QKeySequence(Qt::Key_F8));
  mniPrintoutProperties = button(QStringLiteral("mniPrintoutProperties"), QStringLiteral("I&mposta stampa..."), {});
  mniPrintoutPreview = button(QStringLiteral("mniPrintoutPreview"), QStringLiteral("Antep&rima di stampa..."), {});
  mniPrintoutPrint = button(QStringLiteral("mniPrintoutPrint"), QStringLiteral("&Stampa..."),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
  mniFilterDelete = button(QStringLiteral("mniFilterDelete"), QStringLiteral("&Elimina"), {});
  mniFilterCopy = button(QStringLiteral("mniFilterCopy"), QStringLiteral("&Copia"), {});
  mniFilterPaste = button(QStringLiteral("mniFilterPaste"), QStringLiteral("&Incolla"), {});
  mniScan = button(QStringLiteral("mniScan"), QStringLiteral("Cerca nei &dati..."), {});
  mniExportProperties = button(QStringLiteral("mniExportProperties"), QStringLiteral("&Esporta..."), {});
  mniToExcel = button(QStringLiteral("mniToExcel"), QStringLiteral("Invia ad E&xcel..."), {});
  mniShowCode = button(QStringLiteral("mniShowCode"), QStringLiteral("&Codice"), {});
  mniShowDescription = button(QStringLiteral("mniShowDescription"), QStringLiteral("&Descrizione"), {});
  mniShowCode->setData(0);
  mniShowDescription->setData(2);
  // "Visualizza" and "Modifica" are one choice of two.
  for (TSBarButton* mode : {mniViewMode, mniEditMode}) {
    mode->SetButtonStyle(TSBarButtonStyle::bsChecked);
    mode->setCheckable(true);
  }
  for (TSBarButton* column : {mniShowCode, mniShowDescription}) column->setCheckable(true);

  mbFilter = new QMenuBar(this);
  mnuFile = mbFilter->addMenu(QStringLiteral("&File"));
  mnuFile->addActions({mniOpen, mniSave, mniSaveAs});
  mnuFile->addSeparator();
  mnuFile->addActions({mniViewMode, mniEditMode});
  mnuFile->addSeparator();
  mnuFile->addActions({mniPrintoutProperties, mniPrintoutPreview, mniPrintoutPrint});
  mnuFilter = mbFilter->addMenu(QStringLiteral("Fil&tro"));
  mnuFilter->addActions({mniFilterDelete, mniFilterCopy, mniFilterPaste});
  mnuFilter->addSeparator();
  mnuFilter->addAction(mniScan);
  mnuTools = mbFilter->addMenu(QStringLiteral("&Strumenti"));
  mnuTools->addActions({mniExportProperties, mniToExcel});

  tbStandard = new QToolBar(QStringLiteral("Standard"), this);
  tbStandard->addActions({mniOpen, mniSave});
  tbStandard->addSeparator();
  tbStandard->addActions({mniViewMode, mniEditMode});
  tbStandard->addSeparator();
  tbStandard->addActions({mniFilterDelete, mniFilterCopy, mniFilterPaste});
  tbStandard->addSeparator();
  tbStandard->addAction(mniScan);
  tbStandard->addSeparator();
  tbStandard->addActions({mniPrintoutProperties, mniPrintoutPreview, mniPrintoutPrint});
  tbStandard->addSeparator();
  tbStandard->addActions({mniExportProperties, mniToExcel});
  const std::pair<TSBarButton*, QStringView> pictures[] = {
      {mniOpen, u"open"},
      {mniSave, u"save"},
      {mniViewMode, u"browse-mode"},
      {mniEditMode, u"edit-mode"},
      {mniFilterDelete, u"filters-delete"},
      {mniFilterCopy, u"filters-copy"},
      {mniFilterPaste, u"filters-paste"},
      {mniScan, u"scan"},
      {mniPrintoutProperties, u"printout-properties"},
      {mniPrintoutPreview, u"printout-preview"},
      {mniPrintoutPrint, u"printout-print"},
      {mniExportProperties, u"export"},
      {mniToExcel, u"to-excel"},
  };
  for (const auto& [item, picture] : pictures) SetBarPicture(*item, picture);
  ShowBarPictures(*tbStandard);

  pmListSheet = new QMenu(this);
  mnuView = pmListSheet->addMenu(QStringLiteral("&Visualizza"));
  mnuView->addActions({mniShowCode, mniShowDescription});

  FMainLayout->setMenuBar(mbFilter);
  FMainLayout->insertWidget(0, tbStandard);

  connect(mniOpen, &QAction::triggered, this, [this] { mniOpenClick(); });
  // Save and Save As share one method. Save passes the path the pattern has at the moment of the
  // click; an empty path, which Save As passes on purpose, makes the method ask for a file.
  connect(mniSave, &QAction::triggered, this, [this] { SaveFilterPattern(FFilterPattern->FilePath); });
  connect(mniSaveAs, &QAction::triggered, this, [this] { SaveFilterPattern({}); });
  connect(mniFilterCopy, &QAction::triggered, this, [this] { mniFilterCopyClick(); });
  connect(mniFilterPaste, &QAction::triggered, this, [this] { mniFilterPasteClick(); });
}

TfrmFilterForm::~TfrmFilterForm() = default;

void TfrmFilterForm::HideListCommands() {
  for (TSBarButton* command : {mniViewMode, mniEditMode, mniPrintoutProperties, mniPrintoutPreview, mniPrintoutPrint,
                               mniExportProperties, mniToExcel, mniShowCode, mniShowDescription})
    command->setVisible(false);
  // The menu holds just the two export commands hidden above, so its title would otherwise open an
  // empty menu.
  mnuTools->menuAction()->setVisible(false);
}

QString TfrmFilterForm::FilterCaption() const { return QStringLiteral("Impostazione filtro"); }

// A null filter only resets FFilter; the pattern and the backup stay as they were. The other
// methods test FFilter before using it.
void TfrmFilterForm::LinkFilter(TSFilter* AFilter) {
  FFilter = AFilter;
  if (!AFilter) return;
  FFilterPattern->Link(*AFilter);
  BackupObject(AFilter);
}

void TfrmFilterForm::UpdateCaption() {
  const TSValue* value = FFilter ? FFilter->GetValue() : nullptr;
  QString caption = FilterCaption() + QStringLiteral(": ") + (value ? value->GetDescription() : QString());
  // The pattern is named only when it has a file, in parentheses after the value's description.
  if (!FFilterPattern->FilePath.isEmpty()) caption += QStringLiteral(" (") + FFilterPattern->GetCaption() + u')';
  setWindowTitle(caption);
}

void TfrmFilterForm::UpdateBar() {
  if (!mniSave) return;  // before the bars exist
  // Without a file Save stays enabled even with no changes, since it then asks for a name. With a
  // file it needs something changed.
  mniSave->setEnabled(FormChanged() || FFilterPattern->FilePath.isEmpty());
  // Paste needs a copy made on this filter's own value; a copy on another value leaves it
  // disabled.
  mniFilterPaste->setEnabled(FFilter && FilterFormCopyOn(FFilter->GetValue()));
}

// Works on a separate filter, so edits not yet confirmed are copied while FFilter stays as it is.
// The list is cleared only after ApplyToFilter succeeds, so a refused copy keeps the previous one.
// release hands the new filter to the list, which then holds just this one.
void TfrmFilterForm::mniFilterCopyClick() {
  if (!FFilter) return;
  auto copy = std::make_unique<TSFilter>(FFilter->GetDatamart());
  copy->Assign(FFilter);
  if (!ApplyToFilter(*copy, true)) return;
  FilterCopyList().Clear();
  FilterCopyList().Add(copy.release());
  UpdateBar();
}

void TfrmFilterForm::mniFilterPasteClick() {
  // The copy is looked up again here and not taken from the button's state, because the list may
  // have changed since UpdateBar last ran.
  const TSFilter* copied = FFilter ? FilterFormCopyOn(FFilter->GetValue()) : nullptr;
  if (!copied) return;
  // Pasting writes into FFilter at once, so the controls must be refreshed from it; otherwise the
  // next ApplyToFilter would put the old choices back.
  FFilter->Assign(copied);
  UpdateFilterControls();
  UpdateLayout();
  SetFormChanged(true);
}

void TfrmFilterForm::mniOpenClick() {
  if (!FFilter) return;
  TSWaitScope wait(true);
  QString path;
  if (!ExecuteOpenPatternDialog(TSPatternObjectKind::pokFilter, path)) return;
  // Cleared only after a file was chosen, so cancelling the dialog keeps the present pattern.
  FFilterPattern->Clear();
  if (FFilterPattern->LoadFromFile(path)) {
    // A pattern is accepted only if its filter is on the same value object as FFilter. Otherwise
    // FFilter is not touched, and the pattern is cleared again so that the form does not go on
    // with a filter on another value.
    if (FFilterPattern->Filter && FFilterPattern->Filter->GetValue() == FFilter->GetValue()) {
      FFilter->Assign(FFilterPattern->Filter.get());
      SetFormChanged(false);
      UpdateFilterControls();
      UpdateLayout();
    } else {
      ShowEventMessage(FilterPatternOtherValueMessage, {}, false);
      FFilterPattern->Clear();
    }
  }
  // Runs after success and failure alike, because the pattern was cleared in both cases and the
  // caption and Save depend on its path.
  UpdateCaption();
  UpdateBar();
}

// Returns true only when the file was written. A missing filter, a cancelled dialog, refused input
// and a failed write all give false, and CanCloseWith then keeps the dialog open.
bool TfrmFilterForm::SaveFilterPattern(const QString& APath) {
  if (!FFilter) return false;
  TSWaitScope wait(true);
  QString path = APath;
  if (path.isEmpty() && !ExecuteSavePatternDialog(*FFilterPattern, path)) return false;
  if (path.isEmpty()) return false;
  // SaveToFile writes the pattern, so it needs a filter of its own to receive the controls' state.
  if (!FFilterPattern->Filter) FFilterPattern->Link(*FFilter);
  TSFilter& patternFilter = *FFilterPattern->Filter;
  if (!ApplyToFilter(patternFilter, true)) return false;
  patternFilter.CheckValueTable();
  if (!FFilterPattern->SaveToFile(path)) {
    ShowEventMessage(FilterPatternWriteFailedMessage, {path}, false);
    return false;
  }
  // Reached only after a successful write. After a failure the changes stay marked, so closing
  // still asks about them.
  SetFormChanged(false);
  UpdateCaption();
  return true;
}

// More than a test: the controls' state goes into FFilter itself, whereas copying uses a separate
// filter.
bool TfrmFilterForm::CheckData() { return FFilter && ApplyToFilter(*FFilter, true); }

// The way of closing makes no difference, so cancelling asks too. The question comes only for a
// changed form whose pattern has a file. Yes closes if the save succeeds, No closes without
// saving, and another answer keeps the dialog open.
bool TfrmFilterForm::CanCloseWith(int AModalResult) {
  Q_UNUSED(AModalResult);
  if (!FormChanged() || FFilterPattern->FilePath.isEmpty()) return true;
  const QString name = QFileInfo(FFilterPattern->FilePath).fileName();
  const int answer = ShowEventMessage(FilterPatternSaveQuestion, {name}, false);
  if (answer == TSMsgAnswer::Yes) return SaveFilterPattern(FFilterPattern->FilePath);
  if (answer == TSMsgAnswer::No) {
    // With the path gone, the first test lets a repeated call pass without asking again.
    FFilterPattern->FilePath.clear();
    return true;
  }
  return false;
}

// The cast is valid because the type was tested first. Returning true marks the request as
// handled; other events go on to the base class.
bool TfrmFilterForm::event(QEvent* AEvent) {
  if (AEvent->type() == SearchRequestEventType) {
    SearchRequest(static_cast<TSSearchRequestEvent*>(AEvent)->Kind);
    return true;
  }
  return TfrmDesignForm::event(AEvent);
}
