// The style picker frame and the look frame.
#include "dialogs/stylepickerframe.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

#include "dialogs/chartstyleform.h"
#include "dialogs/paperstyleform.h"
#include "dialogs/sheetprintoutstyleform.h"
#include "dialogs/sheetstyleform.h"
#include "dialogs/textinputform.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/style.h"
#include "formats/userprefs.h"
#include "gui/controlhelpers.h"
#include "gui/dialogform.h"
#include "gui/guihelpers.h"
#include "repository/datamartstyles.h"
#include "repository/repositoryhelpers.h"

namespace {
// Lets the user pick a style from a combo box and manage the style files behind it. Init comes
// first, since it creates the class object, the custom style and the working copy;
// PrepareStylesList then fills the list and SelectStyle chooses an entry. Entries carry plain
// pointers to styles owned elsewhere, and a null pointer stands for the parent style. A button
// action changes the list or the selection, after which UpdateStyle copies the shown style into
// the working copy and sets the buttons, and listeners are told where needed. The look frame adds
// a font size list to the same grid.
const QString AutomaticCaption = QStringLiteral("Automatico");
const QString CustomCaption = QStringLiteral("Personalizzato");
// The characters of a usual style name, which the list is sized for.
constexpr int StyleNameLength = 24;

QPushButton* NewPickerButton(QWidget* AParent, const char* AName, const QString& ACaption) {
  auto* button = new QPushButton(ACaption, AParent);
  button->setObjectName(QLatin1String(AName));
  return button;
}
}  // namespace

TSStyleComboBox::TSStyleComboBox(QWidget* AParent) : QComboBox(AParent) {
  // The width follows the minimum length set below and not the longest entry, so a long style name
  // cannot widen the dialog.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(StyleNameLength);
}

QString TSStyleComboBox::ShownText() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Two pixels are held back from the edit field's width, and max keeps a very narrow box from
  // giving a negative width.
  return fontMetrics().elidedText(currentText(), Qt::ElideRight, std::max(0, room.width() - 2));
}

void TSStyleComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // initStyleOption puts the full text in the option; it is replaced before the label is drawn, so
  // the frame and arrow come from the style and only the text is shortened.
  option.currentText = ShownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

TSStyleFrame::TSStyleFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  lblStyle = new QLabel(QStringLiteral("&Stile:"), this);
  cmbStyles = new TSStyleComboBox(this);
  cmbStyles->setObjectName(QStringLiteral("cmbStyles"));
  cmbStyles->setMaxVisibleItems(24);
  lblStyle->setBuddy(cmbStyles);
  pbNew = NewPickerButton(this, "pbNew", QStringLiteral("&Nuovo..."));
  pbEdit = NewPickerButton(this, "pbEdit", QStringLiteral("&Modifica..."));
  pbRename = NewPickerButton(this, "pbRename", QStringLiteral("&Rinomina..."));
  pbDelete = NewPickerButton(this, "pbDelete", QStringLiteral("&Elimina"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(lblStyle, 0, 0);
  layout->addWidget(cmbStyles, 0, 1, 1, 4);
  layout->addWidget(pbNew, 1, 1);
  layout->addWidget(pbEdit, 1, 2);
  layout->addWidget(pbRename, 1, 3);
  layout->addWidget(pbDelete, 1, 4);
  // The activated signal comes from the user's choice and not from setCurrentIndex, so selecting
  // in code does not report a change.
  connect(cmbStyles, &QComboBox::activated, this, [this] {
    UpdateStyle();
    DoChange();
  });
  connect(pbNew, &QPushButton::clicked, this, [this] { RunAction(&TSStyleFrame::AddStyle, true); });
  connect(pbEdit, &QPushButton::clicked, this, [this] { RunAction(&TSStyleFrame::EditStyle, true); });
  connect(pbRename, &QPushButton::clicked, this, [this] { RunAction(&TSStyleFrame::RenameStyle, false); });
  connect(pbDelete, &QPushButton::clicked, this, [this] { RunAction(&TSStyleFrame::DeleteStyle, true); });
}

TSStyleFrame::~TSStyleFrame() = default;

// An action that returns false, such as a cancelled dialog, ends here without refresh or event.
// Otherwise the working copy is refreshed first, so that listeners of DoChange read the new style.
void TSStyleFrame::RunAction(bool (TSStyleFrame::*AAction)(), bool ANotify) {
  if (!(this->*AAction)()) return;
  UpdateStyle();
  if (ANotify) DoChange();
}

// Needs FStyleClass, so it may run only after Init has set it. The cast relies on the class object
// being a TSStyle, which makes its new instances styles too.
std::unique_ptr<TSStyle> TSStyleFrame::NewStyle() const {
  return std::unique_ptr<TSStyle>(static_cast<TSStyle*>(FStyleClass->NewInstance().release()));
}

void TSStyleFrame::Init(const TSStyle& AStyleClass, const TSStyle* AStyle) {
  // The frame keeps its own instance of the class, so the caller's object need not outlive this
  // call.
  FStyleClass.reset(static_cast<TSStyle*>(AStyleClass.NewInstance().release()));
  FCustomStyle = NewStyle();
  if (AStyle)
    FCustomStyle->Assign(AStyle);
  else
    FCustomStyle->AssignDefault();
  // The caption and state are set after the content is filled in, so the entry reads
  // "Personalizzato" whatever style was copied.
  FCustomStyle->SetDescription(CustomCaption);
  FCustomStyle->SetState(TSObjectState::osInternal, true);
  // Left without content here; UpdateStyle fills it once something is shown.
  fStyle = NewStyle();
}

TSStyle* TSStyleFrame::EntryObject(int AIndex) const {
  // The pointer must be stored as a void* made from a TSStyle*, as AppendEntry does, for this cast
  // back to be valid. An index outside the list gives null, the same as the parent entry.
  return static_cast<TSStyle*>(cmbStyles->itemData(AIndex).value<void*>());
}

// Compares addresses, not content. A null style finds the parent entry when the list has one,
// otherwise the result is -1.
int TSStyleFrame::IndexOfObject(const TSStyle* AStyle) const {
  for (int i = 0; i < cmbStyles->count(); ++i)
    if (EntryObject(i) == AStyle) return i;
  return -1;
}

// Adds at the end without sorting, so a style registered or renamed later stands last until the
// list is prepared again. The list does not own the style.
void TSStyleFrame::AppendEntry(const QString& ACaption, TSStyle* AStyle) {
  cmbStyles->addItem(ACaption, QVariant::fromValue(static_cast<void*>(AStyle)));
  cmbStyles->setItemData(cmbStyles->count() - 1, ACaption, Qt::ToolTipRole);
}

void TSStyleFrame::RemoveEntry(int AIndex) {
  // Removing the current entry makes the combo box choose another by itself. Signals are held
  // back, and the caller sets the intended selection afterwards.
  const QSignalBlocker blocker(cmbStyles);
  cmbStyles->removeItem(AIndex);
}

void TSStyleFrame::PrepareStylesList(TSStyle* AAutomaticStyle, bool AAddParent, TSStyle* AParentStyle) {
  FAutomaticStyle = AAutomaticStyle;
  FParentStyle = AParentStyle;
  const QSignalBlocker blocker(cmbStyles);
  // This also drops the custom entry, which SelectStyle adds again when needed.
  cmbStyles->clear();
  QList<TSStyle*> styles = fStyle->UserPrefsList();
  const TSPatternObjectKind kind = fStyle->PatternObjectKind();
  if (kind == TSPatternObjectKind::pokCoverStyle || kind == TSPatternObjectKind::pokPaperStyle)
    styles += DatamartStyles(Datamart, kind);
  // The sort ignores case and is stable, so among equal captions the user's styles stay ahead of
  // the datamart's.
  std::stable_sort(styles.begin(), styles.end(), [](const TSStyle* A, const TSStyle* B) {
    return QString::compare(A->GetCaption(), B->GetCaption(), Qt::CaseInsensitive) < 0;
  });
  for (TSStyle* style : styles) AppendEntry(style->GetCaption(), style);
  // The parent entry holds a null object, for which UpdateStyle shows FParentStyle; the automatic
  // entry holds the style itself. With both offered, the parent entry wins. Inserting at 0 shifts
  // the current entry, so SelectStyle should follow.
  if (AAddParent)
    cmbStyles->insertItem(0, AutomaticCaption, QVariant::fromValue(static_cast<void*>(nullptr)));
  else if (FAutomaticStyle)
    cmbStyles->insertItem(0, AutomaticCaption, QVariant::fromValue(static_cast<void*>(FAutomaticStyle)));
}

void TSStyleFrame::SelectStyle(TSStyle* AStyle, bool AIsAutomatic) {
  // The position of the custom entry is noted first, because it is left out of the content search
  // and may have to be removed at the end.
  int custom = IndexOfObject(FCustomStyle.get());
  int found = -1;
  if (AIsAutomatic && FAutomaticStyle) {
    found = IndexOfObject(FAutomaticStyle);
  } else {
    found = IndexOfObject(AStyle);
    // Runs only when the object itself is not listed, for example when a dialog holds its own copy
    // of a registered style. Automatic styles are passed over, so equal content does not select
    // "Automatico".
    for (int i = 0; found < 0 && AStyle && i < cmbStyles->count(); ++i) {
      if (i == custom) continue;
      const TSStyle* object = EntryObject(i);
      if (object && !object->States.Contains(TSObjectState::osAutomatic) && object->IsEqual(AStyle)) found = i;
    }
  }
  const QSignalBlocker blocker(cmbStyles);
  if (found >= 0) {
    cmbStyles->setCurrentIndex(found);
  } else {
    if (custom < 0) {
      // The custom style is not assigned to itself when it is the one being selected.
      if (AStyle && AStyle != FCustomStyle.get()) FCustomStyle->Assign(AStyle);
      FCustomStyle->SetDescription(CustomCaption);
      FCustomStyle->SetState(TSObjectState::osInternal, true);
      AppendEntry(CustomCaption, FCustomStyle.get());
      custom = cmbStyles->count() - 1;
    }
    cmbStyles->setCurrentIndex(custom);
  }
  // Removed only after the new selection is in place. If the custom entry was at 5 and the
  // selection is now 2, entry 5 goes; if the custom entry is selected, it stays.
  if (custom >= 0 && custom != cmbStyles->currentIndex()) RemoveEntry(custom);
}

TSStyle* TSStyleFrame::GetStyle() const {
  const int index = cmbStyles->currentIndex();
  return index < 0 ? nullptr : EntryObject(index);
}

TSStyle* TSStyleFrame::AcquireStyle(const TSStyle& AStyle) {
  // A style already registered under this code is updated in place, so list entries and other
  // holders of its pointer stay valid.
  if (TSStyle* registered = FindStyleByCode(Datamart, AStyle.PatternObjectKind(), AStyle.GetCode())) {
    registered->AssignWithFilePath(&AStyle);
    registered->ForgetCacheClipboardFile();
    return registered;
  }
  std::unique_ptr<TSStyle> style = NewStyle();
  style->AssignWithFilePath(&AStyle);
  TSStyle* result = style.get();
  TSList* list = UserPrefs() ? UserPrefs()->StyleList(style->ClassName()) : nullptr;
  // Checked before release, so without a list to take it the new style is freed by its unique_ptr
  // and the caller gets null.
  if (!list) return nullptr;
  list->Add(style.release());
  AppendEntry(result->GetCaption(), result);
  return result;
}

void TSStyleFrame::UpdateStyle() {
  const TSStyle* shown = GetStyle();
  // With the parent entry or no selection, the parent style is shown instead, and it can be opened
  // for editing as well.
  if (!shown) shown = FParentStyle;
  if (shown && fStyle) fStyle->AssignWithFilePath(shown);
  EnableControl(pbNew, CanEdit);
  const bool edit = CanEdit && shown;
  // Rename and delete work on a file, so a custom style, which has no path, leaves both buttons
  // disabled.
  const bool fromFile = edit && fStyle && !fStyle->FilePath.isEmpty();
  EnableControl(pbEdit, edit);
  EnableControl(pbRename, fromFile);
  EnableControl(pbDelete, fromFile);
}

void TSStyleFrame::UpdatePixelsPerInch(int AOldPixelsPerInch, int ANewPixelsPerInch) {
  TSPrefsFrame::UpdatePixelsPerInch(AOldPixelsPerInch, ANewPixelsPerInch);
  // The scale may change before Init has created the working copy; there is nothing to refresh
  // then.
  if (fStyle) UpdateStyle();
}

// Uses the working copy's kind, so Init must have run. Chart, cover and paper editors also receive
// settings from this frame before they open; a kind without an editor gives null, which the
// callers treat as nothing done.
std::unique_ptr<TfrmStyle> TSStyleFrame::CreateStyleForm() const {
  switch (fStyle->PatternObjectKind()) {
    case TSPatternObjectKind::pokChartStyle: {
      auto editor = std::make_unique<TfrmChartStyle>(window());
      editor->IsChartReport = FAutomaticStyle != nullptr;
      return editor;
    }
    case TSPatternObjectKind::pokCoverStyle: {
      auto editor = std::make_unique<TfrmCoverStyle>(window());
      editor->PrintAreaPrefs = PrintAreaPrefs;
      return editor;
    }
    case TSPatternObjectKind::pokPaperStyle: {
      auto editor = std::make_unique<TfrmPaperStyle>(window());
      editor->PrintAreaPrefs = PrintAreaPrefs;
      return editor;
    }
    case TSPatternObjectKind::pokSheetStyle: return std::make_unique<TfrmSheetStyle>(window());
    case TSPatternObjectKind::pokSheetPrintoutStyle: return std::make_unique<TfrmSheetPrintoutStyle>(window());
    default: return nullptr;
  }
}

std::unique_ptr<TfrmStyle> TSStyleFrame::OpenEditor() const {
  std::unique_ptr<TfrmStyle> editor = CreateStyleForm();
  // What the editor writes is registered at once, selection unchanged: a later edit of the
  // registered copy then starts from the saved content.
  if (editor)
    editor->OnStyleSaved = [this](const TSStyle& AStyle) { const_cast<TSStyleFrame*>(this)->AcquireStyle(AStyle); };
  return editor;
}

bool TSStyleFrame::AddStyle() {
  const TSWaitScope wait(true);
  std::unique_ptr<TfrmStyle> editor = OpenEditor();
  // On cancel the selection stays as it was, though a style saved while the editor was open
  // remains registered through OnStyleSaved.
  if (!editor || editor->Open(nullptr) != TSModalResult::mrOk) return false;
  SelectEditedStyle(*editor->Style());
  return true;
}

bool TSStyleFrame::EditStyle() {
  const TSWaitScope wait(true);
  TSStyle* style = GetStyle();
  // With "Automatico" standing for a parent, the parent's style is the starting point. The editor
  // works on a copy, so the parent itself is not changed.
  if (!style) style = FParentStyle;
  if (!style) return false;
  std::unique_ptr<TfrmStyle> editor = OpenEditor();
  if (!editor || editor->Open(style) != TSModalResult::mrOk) return false;
  SelectEditedStyle(*editor->Style());
  return true;
}

void TSStyleFrame::SelectEditedStyle(const TSStyle& AEdited) {
  if (!AEdited.FilePath.isEmpty()) {
    SelectStyle(AcquireStyle(AEdited), false);
    return;
  }
  // Kept without a file, new or edited alike: the work stays as "Personalizzato".
  FCustomStyle->Assign(&AEdited);
  // The path is cleared so that the custom style is not taken for a file style, which would enable
  // rename and delete.
  FCustomStyle->FilePath.clear();
  FCustomStyle->SetDescription(CustomCaption);
  FCustomStyle->SetState(TSObjectState::osInternal, true);
  SelectStyle(FCustomStyle.get(), false);
}

bool TSStyleFrame::RenameStyle() {
  TSStyle* style = GetStyle();
  if (!style || style->FilePath.isEmpty()) return false;
  TfrmTextInput input(window());
  // A name is required (an empty one would make a hidden file named by its extension) and
  // may hold no folder part, so the file stays in the pattern files folder.
  if (input.Open(style->GetCaption(), TSCheckFlag::ValidFileName | TSCheckFlag::Required, false, QString(),
                 QString(), 255) != TSModalResult::mrOk)
    return false;
  const QString folder = UserPrefs() ? UserPrefs()->FilePrefs.PatternFilesFolder() : QString();
  const QString extension = TSProduct::GetPatternObjectExt(style->PatternObjectKind(), true);
  // A name typed with the style's extension keeps one extension only.
  QString name = input.Input();
  // A name made up of the extension alone is left whole, since chopping it would leave nothing.
  if (name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size())
    name.chop(extension.size());
  const QString path = QDir(folder).filePath(name + extension);
  // The same name again: there is nothing to rename.
  if (QFileInfo(path).absoluteFilePath() == QFileInfo(style->FilePath).absoluteFilePath()) return false;
  // The file moves first; if that fails, the style, its path and its entry stay unchanged.
  if (!MoveFileOrNotify(style->FilePath, path)) return false;
  style->FilePath = path;
  style->ForgetCacheClipboardFile();  // its code follows the new name
  // The entry is replaced to show the new caption. The style object is the same, so it can be
  // selected again by its pointer.
  RemoveEntry(cmbStyles->currentIndex());
  AppendEntry(style->GetCaption(), style);
  SelectStyle(style, false);
  return true;
}

bool TSStyleFrame::DeleteStyle() {
  TSStyle* style = GetStyle();
  if (!style || style->FilePath.isEmpty()) return false;
  if (NotifyEvent(7001, {style->GetCaption()}, false) != TSMsgAnswer::Yes) return false;
  // The file goes first, so a failed deletion leaves both the entry and the registration in place.
  if (!DeleteFileOrNotify(style->FilePath)) return false;
  RemoveEntry(cmbStyles->currentIndex());
  {
    const QSignalBlocker blocker(cmbStyles);
    // Falls back to the first entry, which is "Automatico" when it is offered, or to no selection
    // when the list is empty.
    cmbStyles->setCurrentIndex(cmbStyles->count() > 0 ? 0 : -1);
  }
  // Done last, because the style's path and class name are read up to this point; the pointer is
  // not used afterwards.
  if (TSList* list = UserPrefs() ? UserPrefs()->StyleList(style->ClassName()) : nullptr) list->Remove(style);
  return true;
}

// ------------------------------------------------------------------------------ look

TSLookFrame::TSLookFrame(QWidget* AParent) : TSStyleFrame(AParent) {
  lblFontSizeAdjustment = new QLabel(QStringLiteral("&Caratteri:"), this);
  cmbFontSizeAdjustments = new QComboBox(this);
  cmbFontSizeAdjustments->setObjectName(QStringLiteral("cmbFontSizeAdjustments"));
  lblFontSizeAdjustment->setBuddy(cmbFontSizeAdjustments);
  // The cast relies on the base constructor having installed a grid. Rows 0 and 1 hold the list
  // and the buttons, so the font size goes in row 2.
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(lblFontSizeAdjustment, 2, 0);
  grid->addWidget(cmbFontSizeAdjustments, 2, 1, 1, 4);
  connect(cmbFontSizeAdjustments, &QComboBox::activated, this, [this] { cmbFontSizeAdjustmentsChange(); });
}

void TSLookFrame::SetFontSizeAdjustment(int AFontSizeAdjustment, bool AHasAutomatic) {
  FFontSizeAdjustment = static_cast<qint8>(AFontSizeAdjustment);
  FHasAutomaticFontSizeAdjustment = AHasAutomatic;
  const QSignalBlocker blocker(cmbFontSizeAdjustments);
  FillFontSizeComboBox(cmbFontSizeAdjustments, AHasAutomatic);
  // The automatic entry takes index 0 and moves the sizes down by one: 3 selects index 4 with it
  // and index 3 without, and -1 selects index 0. A value of -1 therefore needs AHasAutomatic;
  // without it nothing is selected.
  cmbFontSizeAdjustments->setCurrentIndex(AHasAutomatic ? AFontSizeAdjustment + 1 : AFontSizeAdjustment);
}

void TSLookFrame::cmbFontSizeAdjustmentsChange() {
  const int index = cmbFontSizeAdjustments->currentIndex();
  // Reverses the shift made in SetFontSizeAdjustment: with the automatic entry, index 0 gives -1
  // and index 4 gives 3. The value is stored before UpdateStyle, which is virtual, and before the
  // change event, so both see the new size.
  FFontSizeAdjustment = static_cast<qint8>(FHasAutomaticFontSizeAdjustment ? index - 1 : index);
  UpdateStyle();
  DoChange();
}
