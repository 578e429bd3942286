// The calculated-fields list dialog: filling, the buttons, copy and paste with fresh codes
// and free descriptions; pasted fields are checked like edited ones.
#include "designer/customvaluesform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "designer/customvalueform.h"
#include "designer/customvaluecycles.h"
#include "designer/responsesheetframe.h"
#include "formats/sheetcustomization.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/tagfile.h"
#include "gui/dialogform.h"
#include "gui/virtualtree.h"
#include "query/responsesheet.h"
#include "repository/customvalue.h"

namespace {

constexpr int CustomValuesCircularMessage = 9838;

// Gives null when the frame, its sheet or the sheet's customization is missing, so callers test
// one result instead of three. The customization stays owned by the sheet.
TSSheetCustomization* CustomValuesCustomization(const TSResponseSheetFrame* AFrame) {
  const TSResponseSheet* sheet = AFrame ? AFrame->ResponseSheet() : nullptr;
  return sheet ? sheet->SheetCustomization.get() : nullptr;
}

// "Disponibile": active, valid and opened.
bool CustomValueAvailable(const TSCustomValue& AValue) {
  return !AValue.States.Contains(TSObjectState::osOpenFailed) && AValue.States.Contains(TSObjectState::osActive) &&
         !AValue.States.Contains(TSObjectState::osInvalid);
}

}  // namespace

// The static list belongs to no dialog: what one instance copies, another can paste after the
// first has closed. The vector owns the images, so clearing it frees them.
std::vector<std::unique_ptr<TSClipboardFile>>& CustomValueCopyList() {
  static std::vector<std::unique_ptr<TSClipboardFile>> copies;
  return copies;
}

QString PastedCustomValueDescription(const QString& ADescription, const QStringList& ATaken) {
  if (!ATaken.contains(ADescription)) return ADescription;
  const QString copy = ADescription + QStringLiteral(" - ") + QStringLiteral("Copia");
  QString result = copy;
  // With "Costo" and "Costo - Copia" both taken, the loop tries "Costo - Copia (2)", then "(3)",
  // and stops at the first free text. The suffix goes on whatever description came in, so a second
  // paste of "Costo - Copia" can become "Costo - Copia - Copia".
  for (int n = 2; ATaken.contains(result); ++n) result = copy + QStringLiteral(" (") + QString::number(n) + u')';
  return result;
}

TfrmCustomValues::TfrmCustomValues(QWidget* AParent) : TfrmResponseSheetForm(AParent) {
  setWindowTitle(QStringLiteral("Campi calcolati"));
  setProperty("helpContext", 1400);
  auto* layout = new QHBoxLayout(ClientArea());
  vtvCustomValues = new TSVirtualTree(ClientArea());
  vtvCustomValues->Mode = TSVirtualTreeMode::vtmListView;
  vtvCustomValues->Model().SetColumns({QStringLiteral("Descrizione"), QStringLiteral("Stato")});
  vtvCustomValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vtvCustomValues->DefaultHeaderClick(1);
  // A field the sheet cannot show stands out in grey.
  vtvCustomValues->OnGetTextColor = [](const TSVirtualNode* ANode, int) {
    const auto* value = ANode->DataObject<TSCustomValue>();
    return value && !CustomValueAvailable(*value) ? QColor(Qt::gray) : QColor();
  };
  vtvCustomValues->OnNodeDblClick = [this](TSVirtualTree*, TSVirtualNode*, bool& AHandled) {
    AHandled = true;
    // Double click follows the state of the button, so it edits only when exactly one field is
    // selected, as UpdateButtons decides.
    if (pbEdit->isEnabled()) pbEditClick();
  };
  layout->addWidget(vtvCustomValues, 1);
  auto* buttons = new QVBoxLayout;
  // Creates a button, adds it to the column in call order and connects its handler. A null AClick
  // leaves it unconnected, which pbClose uses because its handler is a lambda.
  const auto button = [this, buttons](const QString& ACaption, void (TfrmCustomValues::*AClick)()) {
    auto* result = new QPushButton(ACaption, ClientArea());
    buttons->addWidget(result);
    if (AClick) connect(result, &QPushButton::clicked, this, AClick);
    return result;
  };
  pbNew = button(QStringLiteral("&Nuovo..."), &TfrmCustomValues::pbNewClick);
  pbEdit = button(QStringLiteral("&Modifica..."), &TfrmCustomValues::pbEditClick);
  pbDelete = button(QStringLiteral("&Elimina"), &TfrmCustomValues::pbDeleteClick);
  pbCopy = button(QStringLiteral("&Copia"), &TfrmCustomValues::pbCopyClick);
  pbPaste = button(QStringLiteral("&Incolla"), &TfrmCustomValues::pbPasteClick);
  buttons->addStretch();
  pbClose = button(QStringLiteral("C&hiudi"), nullptr);
  // Every command applies at once: closing ends the dialog with nothing left to apply.
  connect(pbClose, &QPushButton::clicked, this, [this] { SetModalResult(TSModalResult::mrIgnore); });
  layout->addLayout(buttons);
  // Connected only after the buttons exist, since UpdateButtons dereferences them. The connection
  // is to the selection model the view has now; giving the view another model would replace it and
  // lose the signal.
  connect(vtvCustomValues->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
  // The buttons inherited from the base form have no use here, as each command applies by itself.
  // Any of them may be null.
  for (QPushButton* hidden : {pbOk, pbCancel, pbApply})
    if (hidden) hidden->hide();
}

void TfrmCustomValues::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  FResponseSheetFrame = AResponseSheetFrame;
  FillCustomValues();
}

// The failed opening is tested first because CustomValueAvailable is false for it too. A field
// that is inactive or has osInvalid, but opened without failure, reads "Non disponibile", not "Non
// valido".
QString TfrmCustomValues::CustomValueStateText(const TSCustomValue& AValue) {
  if (AValue.States.Contains(TSObjectState::osOpenFailed)) return QStringLiteral("Non valido");
  if (CustomValueAvailable(AValue)) return QStringLiteral("Disponibile");
  return QStringLiteral("Non disponibile");
}

// Rebuilds all rows from the customization; without one the list stays empty. The old nodes and
// their selection go, so a caller that wants a selection afterwards must set it again.
void TfrmCustomValues::FillCustomValues() {
  vtvCustomValues->BeginUpdate();
  vtvCustomValues->Clear();
  if (const TSSheetCustomization* customization = CustomValuesCustomization(FResponseSheetFrame))
    for (TSCodeObject* item : customization->CustomValues) {
      auto* value = static_cast<TSCustomValue*>(item);
      TSVirtualNode* node = vtvCustomValues->AddChild(nullptr, {value->GetDescription(), CustomValueStateText(*value)});
      // The row refers to the field itself, not to a copy. The commands get it back through
      // DataObject, and SelectCustomValues compares these pointers.
      node->SetDataObject(value);
    }
  vtvCustomValues->EndUpdate();
  vtvCustomValues->UpdateSort();
  FitColumnsToTexts();
  UpdateButtons();
}

void TfrmCustomValues::FitColumnsToTexts() {
  // Each column as wide as its widest text or caption; the list as wide as its columns, so
  // that the dialog opens with every description whole.
  int total = 0;
  for (int c = 0; c < vtvCustomValues->Model().columnCount(); ++c) {
    vtvCustomValues->resizeColumnToContents(c);
    total += vtvCustomValues->columnWidth(c);
  }
  const QStyle& style = *vtvCustomValues->style();
  // Room is added for the frame on both sides and for a vertical scroll bar, which would otherwise
  // cover part of the last column. Columns of 200 and 90 with a frame of 1 and a bar of 16 give
  // 290 + 2 + 16 = 308.
  vtvCustomValues->setMinimumWidth(total + 2 * vtvCustomValues->frameWidth() +
                                   style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vtvCustomValues));
}

QList<TSCustomValue*> TfrmCustomValues::ListedCustomValues() const {
  QList<TSCustomValue*> result;
  const TSVirtualNode* root = vtvCustomValues->RootNode();
  for (int i = 0; i < root->ChildCount(); ++i) result.append(root->Child(i)->DataObject<TSCustomValue>());
  return result;
}

QList<TSCustomValue*> TfrmCustomValues::SelectedCustomValues() const {
  QList<TSCustomValue*> result;
  const TSVirtualNode* root = vtvCustomValues->RootNode();
  for (int i = 0; i < root->ChildCount(); ++i)
    if (vtvCustomValues->IsSelected(root->Child(i))) result.append(root->Child(i)->DataObject<TSCustomValue>());
  return result;
}

// Sets the state of every row, so fields not in AValues are deselected and an empty list clears
// the selection.
void TfrmCustomValues::SelectCustomValues(const QList<TSCustomValue*>& AValues) {
  const TSVirtualNode* root = vtvCustomValues->RootNode();
  for (int i = 0; i < root->ChildCount(); ++i)
    vtvCustomValues->SetSelected(root->Child(i), AValues.contains(root->Child(i)->DataObject<TSCustomValue>()));
  UpdateButtons();
}

void TfrmCustomValues::UpdateButtons() {
  const int selected = int(SelectedCustomValues().size());
  pbEdit->setEnabled(selected == 1);
  pbCopy->setEnabled(selected >= 1);
  pbDelete->setEnabled(selected >= 1);
  // Paste depends on the copy list alone, not on the selection, so it also works in an empty
  // sheet.
  pbPaste->setEnabled(!CustomValueCopyList().empty());
}

void TfrmCustomValues::InternalApply() {
  if (FResponseSheetFrame) FResponseSheetFrame->FrameChanged();
  FResponseSheetUpdateActions.Include(TSResponseSheetUpdateAction::rsuaReopenSheet);
}

void TfrmCustomValues::pbNewClick() {
  if (!FResponseSheetFrame) return;
  // The null field asks the frame for a new one. The list is refilled only when the frame reports
  // success.
  if (FResponseSheetFrame->OpenCustomValueForm(nullptr, 0, TSSectionKind::sckPrimary)) FillCustomValues();
}

void TfrmCustomValues::pbEditClick() {
  const QList<TSCustomValue*> selected = SelectedCustomValues();
  if (selected.isEmpty() || !FResponseSheetFrame) return;
  const TSWaitScope wait(true);
  TfrmCustomValue form(this);
  if (form.Open(FResponseSheetFrame, selected.first()) != TSModalResult::mrOk) return;
  FillCustomValues();
  // The refill made new rows, so the edited field is selected again. This relies on the edit
  // having kept the same object, because rows are matched by pointer.
  SelectCustomValues({selected.first()});
  FResponseSheetFrame->FrameChanged();
}

// The selection is gathered first and handed over in one call, so a single answer from the frame
// decides whether the list is refilled.
void TfrmCustomValues::pbDeleteClick() {
  TSList list(false);
  for (TSCustomValue* value : SelectedCustomValues()) list.Add(value);
  if (FResponseSheetFrame && FResponseSheetFrame->DeleteCustomValues(nullptr, list)) FillCustomValues();
}

void TfrmCustomValues::pbCopyClick() {
  // The former copies go before the new ones are taken. Called with nothing selected, this would
  // leave the list empty and paste disabled; the button prevents that by being enabled only with a
  // selection.
  CustomValueCopyList().clear();
  for (const TSCustomValue* value : SelectedCustomValues()) CustomValueCopyList().push_back(value->CopyToClipboardFile());
  // Copying does not change the selection, so no signal would enable pbPaste without this call.
  UpdateButtons();
}

// Works in two passes: first every image becomes a field with its own code and description, then,
// after Apply, each new field is checked for cycles. The images stay in the copy list for further
// pastes.
void TfrmCustomValues::pbPasteClick() {
  TSSheetCustomization* customization = CustomValuesCustomization(FResponseSheetFrame);
  if (!customization) return;
  QList<TSCustomValue*> pasted;
  for (const auto& image : CustomValueCopyList()) {
    auto* value = new TSCustomValue(customization);
    value->PasteFromClipboardFile(*image);
    // Set after the image is read, so that a code brought by the image is replaced by a fresh one
    // from this customization.
    value->SetCode(customization->AcquireCustomValueCode());
    QStringList taken;
    for (const TSCodeObject* item : customization->CustomValues)
      if (item != value) taken << static_cast<const TSCustomValue*>(item)->GetDescription();
    value->SetDescription(PastedCustomValueDescription(value->GetDescription(), taken));
    pasted.append(value);
  }
  Apply();
  // A pasted field passes the circular-reference check of an edited one (cycles elsewhere
  // are the other fields' own); one that fails is marked not valid once the sheet has
  // opened it, and its formula, which reads itself, is never evaluated.
  for (TSCustomValue* value : pasted) {
    QList<const TSSheetValueVariable*> variables;
    for (const TSSheetValueVariable* variable : value->SheetValueVariables) variables.append(variable);
    QStringList path;
    // No cycle means nothing to mark. When there is one, path holds the chain that the error
    // message shows, joined with the user's list separator.
    if (!FindCustomValueCycle(customization->CustomValues, value, variables, path, true)) continue;
    value->States.Include(TSObjectState::osOpenFailed);
    value->ExpressionError =
        GetEventMessage(CustomValuesCircularMessage, {path.join(QString(UserFormatSettings().ListSeparator))});
  }
  // Refilled after the marks are set, so that a rejected field already appears in grey with "Non
  // valido".
  FillCustomValues();
}

void InstallCustomValuesForm() {
  InstallCustomValueForm();
  RegisterResponseSheetDialog(QStringLiteral("TfrmCustomValues"), [] { return std::make_unique<TfrmCustomValues>(); });
}
