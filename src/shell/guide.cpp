// The dictionary guide window.
#include "shell/guide.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/inspector.h"
#include "repository/kernelobject.h"
#include "repository/localizedobject.h"
#include "repository/measure.h"
#include "repository/theme.h"

namespace {
// One accessor serves reading and setting, since it returns the pointer by reference. The object
// is not owned: whoever sets it must clear or replace it before the object is destroyed.
TSGuideObject*& GuideObject() {
  static TSGuideObject* object = nullptr;
  return object;
}
}  // namespace

TSGuideObject* CurrentGuideObject() { return GuideObject(); }
void SetCurrentGuideObject(TSGuideObject* AObject) { GuideObject() = AObject; }

TfrmGuide::TfrmGuide(QWidget* AParent) : TfrmDialogForm(AParent) {
  setObjectName(QStringLiteral("frmGuide"));
  setWindowTitle(QStringLiteral("Guida dizionario"));
  setProperty("helpContext", 100200);
  // The guide may be long: the window can grow.
  setWindowFlags(windowFlags() & ~Qt::MSWindowsFixedSizeDialogHint);
  setSizeGripEnabled(true);
  // Qt holds back the resize event of a hidden window until it is shown, so resizeEvent does not
  // run here before the inspector and its rows exist.
  resize(480, 360);
  auto* layout = new QVBoxLayout(this);
  iGuide = new TSInspector(this);
  iGuide->setObjectName(QStringLiteral("iGuide"));
  layout->addWidget(iGuide, 1);
  TSInspectorModel& model = *iGuide->Model();
  // Each row is made read-only and handed to the model, which owns it from then on; the member
  // keeps a plain pointer of the row's own class, so that txtGuide, a memo row, still offers
  // VerticalScrollBar.
  const auto addRow = [&model](auto row) {
    row->ReadOnly = true;
    return static_cast<decltype(row.get())>(model.AddRow(std::move(row)));
  };
  txtDescription = addRow(std::make_unique<TSInspectorRow>(QStringLiteral("txtDescription"), QStringLiteral("Descrizione")));
  txtCode = addRow(std::make_unique<TSInspectorRow>(QStringLiteral("txtCode"), QStringLiteral("Codice")));
  txtGuide = addRow(std::make_unique<TSInspectorMemoRow>(QStringLiteral("txtGuide"), QStringLiteral("Guida")));
  txtGuide->VerticalScrollBar = true;
  iGuide->OnDrawCaption = DrawSharedInspectorCaption;
  connect(iGuide, &TSInspector::ResolutionAdjusted, this, &TfrmGuide::FormResize);
  txtDataUpdateTimeFrame =
      addRow(std::make_unique<TSInspectorRow>(QStringLiteral("txtDataUpdateTimeFrame"), QStringLiteral("Aggiornamento dati")));
  txtExpression = addRow(std::make_unique<TSInspectorMemoRow>(QStringLiteral("txtExpression"), QStringLiteral("Espressione")));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  pbOk = new QPushButton(QStringLiteral("Ok"), this);
  pbOk->setObjectName(QStringLiteral("pbOk"));
  pbOk->setDefault(true);
  buttons->addWidget(pbOk);
  layout->addLayout(buttons);
  connect(pbOk, &QPushButton::clicked, this, [this] { done(TSModalResult::mrOk); });
}

// Fills the rows from the current object, or answers false and leaves them untouched when there is
// none. Visibility is set on each call, so a row hidden for one object can return for the next.
bool TfrmGuide::Link() {
  TSGuideObject* object = CurrentGuideObject();
  if (!object) return false;
  txtCode->Text = object->GetCode();
  txtDescription->Text = object->GetDescription();

  const auto* measure = dynamic_cast<const TSMeasure*>(object);
  txtExpression->Visible = measure && measure->GetCalculated();
  // Visible is true only when the object is a measure, so testing it also guards the pointer used
  // here.
  txtExpression->Text = txtExpression->Visible ? measure->CalcParams->Expression : QString();

  const auto* kernel = dynamic_cast<const TSKernelObject*>(object);
  txtDataUpdateTimeFrame->Visible = kernel != nullptr;
  txtDataUpdateTimeFrame->Text = kernel ? kernel->GetDataUpdateTimeFrame() : QString();

  QString guide = object->GetGuide();
  // The theme's guide comes first: a theme with "A" and a template with "B" show "A", a line break
  // and "B". An empty theme guide adds no blank line.
  if (const auto* tpl = dynamic_cast<const TSTemplate*>(object); tpl && tpl->Theme && !tpl->Theme->GetGuide().isEmpty())
    guide = tpl->Theme->GetGuide() + u'\n' + guide;
  txtGuide->Text = guide;
  iGuide->Model()->RowsChanged();
  // This must follow the visibility settings above, because only visible rows count towards the
  // height left for the guide.
  FormResize();
  // The guide's own editor, read-only, scrolls a long text.
  const QModelIndex guideIndex = iGuide->Model()->IndexOf(txtGuide, 1);
  // Opening a persistent editor where one is already open would keep the old one, so it is closed
  // first; closing when there is none does nothing.
  iGuide->closePersistentEditor(guideIndex);
  iGuide->openPersistentEditor(guideIndex);
  return true;
}

int TfrmGuide::Open() {
  // Without a current object no window appears and the answer is the same as a cancel.
  if (!Link()) return TSModalResult::mrCancel;
  return ShowModal();
}

// The guide row gets whatever height the other visible rows leave, so it is kept out of the sum.
void TfrmGuide::FormResize() {
  FRowsHeight = 0;
  for (const TSInspectorRow* row : iGuide->Model()->AllRows())
    if (row->Visible && row != txtGuide) FRowsHeight += iGuide->RowHeight(row);
  const int line = iGuide->fontMetrics().height() + 4;
  // With a viewport of 300 and other rows of 80 the guide gets 220. With 290 taken, the 10 left
  // are raised to one text line, so the row never shrinks to nothing or below zero.
  txtGuide->Height = std::max(line, iGuide->viewport()->height() - FRowsHeight);
  // The model has to announce the new height, since assigning the field alone tells the view
  // nothing.
  iGuide->Model()->RowsChanged();
}

void TfrmGuide::resizeEvent(QResizeEvent* AEvent) {
  TfrmDialogForm::resizeEvent(AEvent);
  FormResize();
}

void OpenGuideForm() {
  const TSWaitScope wait(true);
  TfrmGuide form;
  // The result is not needed: the window only shows texts, and without a current object the call
  // ends at once.
  form.Open();
}
