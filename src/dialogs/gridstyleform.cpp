// The grid style editor base and its preview window.
#include "dialogs/gridstyleform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/gridcellstyleframe.h"
#include "dialogs/gridstyleframe.h"
#include "dialogs/undomanager.h"
#include "formats/gridstyle.h"
#include "gui/barmanager.h"
#include "gui/grid.h"
#include "gui/menus.h"

// ------------------------------------------------------------------------------ preview

TfrmGridStylePreview::TfrmGridStylePreview(QWidget* AOwner, std::unique_ptr<TSGridStyle> AGridStyle,
                                           TSGridStyleFrame* AFrame)
    : TfrmForm(AOwner), FGridStyle(std::move(AGridStyle)), FGridStyleFrame(AFrame) {
  setWindowTitle(QStringLiteral("Anteprima"));
  // The flags are set before the window is first shown, because changing them on a visible window
  // hides it.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The frame is created by the caller; as a child it is now deleted with this window. The style
  // is a member and is destroyed before the child widgets, so the frame's destructor must not read
  // it.
  FGridStyleFrame->setParent(this);
  layout->addWidget(FGridStyleFrame);
  // The preview shows the style only: nothing in it can be selected.
  FGridStyleFrame->CanSelect = false;
  // A disabled widget receives no mouse input, so the frame's grid handlers are not reached
  // either.
  FGridStyleFrame->grGrid->setEnabled(false);
  FGridStyleFrame->Link(FGridStyle.get());
  resize(480, 360);
}

// Defaulted here and not in the header, where TSGridStyle is only declared: unique_ptr needs the
// complete type to delete it.
TfrmGridStylePreview::~TfrmGridStylePreview() = default;

// The style is prepared before the sample is rebuilt from it. The caller must have filled this
// window's copy first, as UpdatePreview does.
void TfrmGridStylePreview::UpdateGrid() {
  FGridStyle->Prepare(1, logicalDpiY(), 3, true, false, FGridStyle->CollapseBorders());
  FGridStyleFrame->PrepareGrid(true);
}

// Ignoring the event keeps the window and its style copy alive for the next showing; hide() then
// leads to hideEvent.
void TfrmGridStylePreview::closeEvent(QCloseEvent* AEvent) {
  AEvent->ignore();
  hide();
}

// Reached both from the close button and from the menu item, so the owner's check mark follows
// either way.
void TfrmGridStylePreview::hideEvent(QHideEvent* AEvent) {
  TfrmForm::hideEvent(AEvent);
  RefreshOwnerBar();
}

void TfrmGridStylePreview::changeEvent(QEvent* AEvent) {
  TfrmForm::changeEvent(AEvent);
  // ActivationChange arrives on gaining and on losing activation; only the loss refreshes the
  // owner.
  if (AEvent->type() == QEvent::ActivationChange && !isActiveWindow()) RefreshOwnerBar();
}

// Does nothing when the window has no parent or the parent is not a TfrmForm.
void TfrmGridStylePreview::RefreshOwnerBar() {
  if (auto* owner = qobject_cast<TfrmForm*>(parentWidget())) owner->UpdateBar();
}

// ------------------------------------------------------------------------------ editor

TfrmGridStyle::TfrmGridStyle(QWidget* AParent) : TfrmStyle(AParent) {
  auto* client = new QVBoxLayout(ClientArea());
  client->setContentsMargins(0, 0, 0, 0);
  // The holder stays empty for now: GridStyleFrame() is pure virtual and cannot be called from
  // this constructor. InitGridStyleFrame fills it later.
  FSampleHolder = new QWidget(ClientArea());
  auto* sample = new QVBoxLayout(FSampleHolder);
  sample->setContentsMargins(0, 0, 0, 0);
  client->addWidget(FSampleHolder, 1);

  tcGridStyle = new QTabWidget(ClientArea());
  tcGridStyle->setObjectName(QStringLiteral("tcGridStyle"));
  client->addWidget(tcGridStyle);
  // Created without a parent, like pnlOptions below; addTab takes both over.
  pnlGridCellStyle = new QWidget;
  pnlGridCellStyle->setObjectName(QStringLiteral("pnlGridCellStyle"));
  lblGridCellStyles = new QLabel(QStringLiteral("&Elemento:"), pnlGridCellStyle);
  cmbGridCellStyles = new QComboBox(pnlGridCellStyle);
  cmbGridCellStyles->setObjectName(QStringLiteral("cmbGridCellStyles"));
  cmbGridCellStyles->setMaxVisibleItems(16);
  lblGridCellStyles->setBuddy(cmbGridCellStyles);
  frameGridCellStyle = new TSGridCellStyleFrame(pnlGridCellStyle);
  frameGridCellStyle->setObjectName(QStringLiteral("frameGridCellStyle"));
  auto* page = new QVBoxLayout(pnlGridCellStyle);
  auto* element = new QHBoxLayout;
  element->addWidget(lblGridCellStyles);
  element->addWidget(cmbGridCellStyles, 1);
  page->addLayout(element);
  page->addWidget(frameGridCellStyle);
  pnlOptions = new QWidget;
  pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
  tcGridStyle->addTab(pnlGridCellStyle, QString());
  tcGridStyle->addTab(pnlOptions, QString());

  // The activated signal comes from the user's choice only, so selecting an entry from code does
  // not come back here.
  connect(cmbGridCellStyles, &QComboBox::activated, this, [this] { GridCellStyleChosen(); });
  // The frame has already written the change into the selected cell styles.
  frameGridCellStyle->OnChange = [this](TSPrefsFrame*) { StyleChanged(); };
  connect(mniCopy, &QAction::triggered, this, &TfrmGridStyle::mniCopyClick);
  connect(mniPaste, &QAction::triggered, this, &TfrmGridStyle::mniPasteClick);
  connect(mniPreview, &QAction::triggered, this, &TfrmGridStyle::mniPreviewClick);
}

TfrmGridStyle::~TfrmGridStyle() = default;

void TfrmGridStyle::InitGridStyleFrame() {
  TSGridStyleFrame* frame = GridStyleFrame();
  frame->setParent(FSampleHolder);
  FSampleHolder->layout()->addWidget(frame);
  frame->Init();
  frame->CanSelect = true;
  // Replaces the handler the frame installed for itself. The form's handler must therefore call
  // the frame's own, or clicks would stop selecting.
  frame->grGrid->OnCellMouseDown = [this](TSGridCell* ACell, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                          int AX, int AY) { grGridCellMouseDown(ACell, AButton, AShift, AX, AY); };
}

// The cast is unchecked: derived editors must supply a TSGridStyle as their style.
TSGridStyle* TfrmGridStyle::GridStyle() const { return static_cast<TSGridStyle*>(Style()); }

// Finds the insertion point by a linear scan without regard to case. With "Dettaglio" and "Titolo"
// listed, "Pivot" stops at index 1. Equal captions go after those already there, because the
// comparison passes over 0.
void TfrmGridStyle::AddGridCellStyleEntry(const QString& ACaption, TSGridCellStyle* AGridCellStyle) {
  int index = 0;
  while (index < cmbGridCellStyles->count() &&
         QString::compare(cmbGridCellStyles->itemText(index), ACaption, Qt::CaseInsensitive) <= 0)
    ++index;
  // The pointer is stored as void*, and SelectedEntry and SetGridCellStyle must read it back as
  // exactly that type. The list does not own the style.
  cmbGridCellStyles->insertItem(index, ACaption, QVariant::fromValue(static_cast<void*>(AGridCellStyle)));
}

// With no current entry the data is an invalid variant and the result is null.
TSGridCellStyle* TfrmGridStyle::SelectedEntry() const {
  return static_cast<TSGridCellStyle*>(cmbGridCellStyles->currentData().value<void*>());
}

void TfrmGridStyle::SetGridCellStyle(TSGridCellStyle* AGridCellStyle) {
  fGridCellStyle = AGridCellStyle;
  {
    // Keeps the list silent while its index is set to match a style picked elsewhere.
    const QSignalBlocker blocker(cmbGridCellStyles);
    for (int i = 0; i < cmbGridCellStyles->count(); ++i)
      if (cmbGridCellStyles->itemData(i).value<void*>() == AGridCellStyle) {
        // A style listed under several captions shows the first of them.
        cmbGridCellStyles->setCurrentIndex(i);
        break;
      }
  }
  frameGridCellStyle->Link(AGridCellStyle);
}

// Carries a choice from the list to the sample. SelectGridCellStyle calls the frame's own mouse
// handler, not the form's, so control does not return to the list.
void TfrmGridStyle::GridCellStyleChosen() {
  TSGridCellStyle* style = SelectedEntry();
  if (!style) return;
  SetGridCellStyle(style);
  GridStyleFrame()->SelectGridCellStyle(style);
}

// Linking for the first time shows the first entry but does not pick it in the sample; this does
// so when the form appears.
void TfrmGridStyle::DoShow() {
  TfrmStyle::DoShow();
  GridCellStyleChosen();
}

void TfrmGridStyle::PrepareGridStyle() {
  TSGridStyle* style = GridStyle();
  style->Prepare(1, logicalDpiY(), 3, true, false, style->CollapseBorders());
}

void TfrmGridStyle::LinkStyleControls() {
  TSGridStyleFrame* frame = GridStyleFrame();
  frameGridCellStyle->GridStyleFrame = frame;
  // The style must be prepared before the sample is built from it.
  PrepareGridStyle();
  frame->Link(GridStyle());
  if (cmbGridCellStyles->count() > 0) {
    // A later link (another file opened): the entries still name this working copy's
    // cell styles.
    frame->PrepareGrid(false);
    // The list kept its position, so the same place is picked again in the rebuilt sample.
    TSGridCellStyle* style = SelectedEntry();
    SetGridCellStyle(style);
    frame->SelectGridCellStyle(style);
  } else {
    frame->PrepareGrid(false);
    // The list is filled from the styles found in the sample's cells, so the grid has to be built
    // first.
    FillGridCellStyles(frame->SampleGridCellStyles());
    cmbGridCellStyles->setCurrentIndex(0);
    SetGridCellStyle(SelectedEntry());
  }
  frame->SetShowSelection(true);
}

void TfrmGridStyle::UpdateSampleGrid() {
  PrepareGridStyle();
  GridStyleFrame()->PrepareGrid(true);
}

// Also false when the editor has no preview window.
bool TfrmGridStyle::PreviewVisible() const {
  return GridStylePreviewForm() && GridStylePreviewForm()->isVisible();
}

void TfrmGridStyle::UpdatePreview(bool AFromSnapshot) {
  TfrmGridStylePreview* preview = GridStylePreviewForm();
  if (!preview) return;
  const TSUndoManager* history = UndoManager();
  // A snapshot is read only when the history's index lies in 0 to Count() - 1; otherwise the
  // working copy is assigned directly.
  if (AFromSnapshot && history && history->Index() >= 0 && history->Index() < history->Count())
    history->RestoreSnapshotInto(history->Index(), *preview->GridStyle());
  else
    preview->GridStyle()->Assign(GridStyle());
  preview->UpdateGrid();
}

// Redraws without recording anything, and the preview copies the working style instead of a
// snapshot.
void TfrmGridStyle::UpdateStyleControls() {
  UpdateSampleGrid();
  if (PreviewVisible()) UpdatePreview();
}

void TfrmGridStyle::StyleChanged() {
  // Recording comes first because UpdatePreview(true) below reads the snapshot just made.
  RecordChange();
  UpdateSampleGrid();
  if (PreviewVisible()) UpdatePreview(true);
}

void TfrmGridStyle::UpdateBar() {
  TfrmStyle::UpdateBar();
  mniPaste->setEnabled(FClipboardGridCellStyle != nullptr);
  // The mark follows the window's real state, not the last click on the item.
  mniPreview->setChecked(PreviewVisible());
}

void TfrmGridStyle::mniUndoClick() {
  TfrmStyle::mniUndoClick();
  // Linking again makes the cell style frame reread the values that undo has put back.
  SetGridCellStyle(SelectedEntry());
}

void TfrmGridStyle::mniRedoClick() {
  TfrmStyle::mniRedoClick();
  SetGridCellStyle(SelectedEntry());
}

void TfrmGridStyle::mniCopyClick() {
  // Copy reads the grid's context cell, not the selection, so just one style is taken even from a
  // multiple selection.
  TSGridCellStyle* source = TSGridStyleFrame::CellStyleOf(GridStyleFrame()->grGrid->ContextGridCell());
  if (!source) return;
  // Created on the first copy and reused afterwards; its existence is what enables paste.
  if (!FClipboardGridCellStyle) FClipboardGridCellStyle = std::make_unique<TSGridCellStyle>();
  FClipboardGridCellStyle->Assign(source);
  UpdateBar();
}

void TfrmGridStyle::mniPasteClick() {
  if (!FClipboardGridCellStyle) return;
  TSGridStyleFrame* frame = GridStyleFrame();
  for (TSGridCellStyle* style : frame->SelectedGridCellStyles) {
    style->Assign(FClipboardGridCellStyle.get());
    // The painter is acquired again once the new values are in place, since it depends on them.
    frame->AcquireGridCellStylePainter(*style);
  }
  // The pointer is unchanged, but linking it again shows the pasted values.
  SetGridCellStyle(fGridCellStyle);
  // Called once after the loop, so a paste over several styles is one undo step.
  StyleChanged();
}

void TfrmGridStyle::mniPreviewClick() {
  TfrmGridStylePreview* preview = GridStylePreviewForm();
  if (!preview) return;
  if (mniPreview->isChecked()) {
    // Refreshed before showing, because changes made while it was hidden did not reach it.
    UpdatePreview();
    if (!preview->isVisible()) {
      const QRect main = window()->geometry();
      // Centres a hidden preview on the editor. With the centre at (500, 400) and a size of 480 by
      // 360, it goes to (260, 220). A visible one stays where it was moved.
      preview->move(main.center() - QPoint(preview->width() / 2, preview->height() / 2));
    }
    preview->show();
  } else {
    preview->hide();
  }
  UpdateBar();
}

void TfrmGridStyle::grGridCellMouseDown(TSGridCell* AGridCell, Qt::MouseButton AButton,
                                        Qt::KeyboardModifiers AShift, int AX, int AY) {
  TSGridStyleFrame* frame = GridStyleFrame();
  frame->SetShowSelection(true);
  frame->grGridCellMouseDown(AGridCell, AButton, AShift, AX, AY);
  // The front is the style selected longest, so after a Ctrl click it need not be the clicked one.
  // When Ctrl empties the selection, the last shown style stays linked.
  if (!frame->SelectedGridCellStyles.empty()) SetGridCellStyle(frame->SelectedGridCellStyles.front());
  UpdateBar();
  // Opened last, when the selection and the menu items' states are already up to date.
  if (AButton == Qt::RightButton) Menus().PopupBarMenu(frame->grGrid, pmGridCell);
}
