// The property grid, its rows and their editors.
#include "gui/inspector.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/product.h"
#include "foundation/textconvert.h"
#include "gui/buttonedit.h"
#include "gui/controlhelpers.h"
#include "gui/flatborder.h"
#include "gui/resources.h"

// ---- rows -----------------------------------------------------------------------------

TSInspectorRow::TSInspectorRow(QString AName, QString ACaption) : Name(std::move(AName)), Caption(std::move(ACaption)) {}
TSInspectorRow::~TSInspectorRow() = default;

// Takes ownership and links the row to its parent. The returned pointer stays good as long as the
// row lives: the list holds unique pointers, so its growth moves those pointers and leaves the
// rows in place. The model stores the same addresses in its indexes.
TSInspectorRow* TSInspectorRow::AddChild(std::unique_ptr<TSInspectorRow> ARow) {
  ARow->FParent = this;
  FChildren.push_back(std::move(ARow));
  return FChildren.back().get();
}

// Counts the ancestors: a top-level row gives 0, its child 1, that child's child 2. AdjustDivider
// turns the result into the caption's indent.
int TSInspectorRow::Level() const {
  int level = 0;
  for (const TSInspectorRow* row = FParent; row; row = row->FParent) ++level;
  return level;
}

// The delegate edits in three steps: CreateEditor makes the widget, SetEditorData puts Text into
// it and SetModelData takes the result back. The casts in the last two must match the widget made
// here, or they silently do nothing, so a row type whose editor is no QLineEdit has to override
// them too.
QWidget* TSInspectorRow::CreateEditor(QWidget* AParent) const {
  auto* edit = new QLineEdit(AParent);
  edit->setFrame(false);
  return edit;
}

void TSInspectorRow::SetEditorData(QWidget* AEditor) const {
  if (auto* edit = qobject_cast<QLineEdit*>(AEditor)) edit->setText(Text);
}

void TSInspectorRow::SetModelData(QWidget* AEditor) {
  if (auto* edit = qobject_cast<QLineEdit*>(AEditor)) Text = edit->text();
}

namespace {
// Shared by the plain memo row and the memo row with buttons. The horizontal scroll bar stays off
// even without word wrap; a long line is then reached by moving the caret.
void ConfigureMemo(QPlainTextEdit& AMemo, const TSInspectorMemoRow& ARow) {
  AMemo.setFrameShape(QFrame::NoFrame);
  AMemo.setReadOnly(ARow.ReadOnly);
  AMemo.setLineWrapMode(ARow.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  AMemo.setVerticalScrollBarPolicy(ARow.VerticalScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  AMemo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
}  // namespace

QWidget* TSInspectorMemoRow::CreateEditor(QWidget* AParent) const {
  auto* memo = new QPlainTextEdit(AParent);
  ConfigureMemo(*memo, *this);
  return memo;
}

void TSInspectorMemoRow::SetEditorData(QWidget* AEditor) const {
  auto* memo = qobject_cast<QPlainTextEdit*>(AEditor);
  // setPlainText resets the caret and the undo history, so equal text is left alone. This matters
  // because a dataChanged signal can bring the view back here while the editor is open.
  if (memo && memo->toPlainText() != Text) memo->setPlainText(Text);
}

void TSInspectorMemoRow::SetModelData(QWidget* AEditor) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(AEditor)) Text = memo->toPlainText();
}

QWidget* TSInspectorTextButtonRow::CreateEditor(QWidget* AParent) const {
  auto* edit = new TSButtonEdit(AParent);
  edit->setFrame(false);
  // The handler receives the row itself, which this const method can pass on only through the
  // cast. The row's handler is looked up at the click, so one assigned after the editor opened
  // still runs. The lambda holds a bare pointer: the row must outlive the editor.
  auto* self = const_cast<TSInspectorTextButtonRow*>(this);
  edit->OnButtonClick = [self] {
    if (self->OnButtonClick) self->OnButtonClick(*self, 0);
  };
  return edit;
}

QString TSInspectorDescriptionRow::GetDescription(const QString& AText) {
  // A handler replaces the row's own description completely: if it leaves the string empty, the
  // result is empty and OwnDescription is not asked.
  if (OnGetDescription) {
    QString description;
    OnGetDescription(*this, AText, description);
    return description;
  }
  return OwnDescription(AText);
}

void TSInspectorDescriptionRow::SetShowDescription(bool AValue, const TSInspector* AInspector) {
  ShowDescription = AValue;
  // The offset is measured once, from the text shown at this moment; a later change of the text
  // does not move it. Without an inspector, or when switching off, the old offset stays.
  if (AValue && AInspector) DescriptionOffset = AInspector->GetDescriptionOffset(DisplayText(), MinDescriptionOffset);
}

TSInspectorTextPickRow::TSInspectorTextPickRow(QString AName, QString ACaption)
    : TSInspectorDescriptionRow(std::move(AName), std::move(ACaption)) {}

QString TSInspectorTextPickRow::OwnDescription(const QString& AText) const {
  // The match is exact, including case, unlike the one in CyclePickItem. With duplicate items the
  // first one decides. Descriptions may be shorter than Items; an item beyond its end simply has
  // no description.
  const qsizetype i = Items.indexOf(AText);
  return i >= 0 && i < Descriptions.size() ? Descriptions[i] : QString();
}

namespace {

// The description over the right part of a pick or spin editor while it edits: grey on the
// edit colour, following the typed text.
class TSDescriptionOverlay : public QLabel {
 public:
  TSDescriptionOverlay(TSInspectorDescriptionRow* ARow, QWidget* AEditor, int AButtonsWidth)
      : QLabel(AEditor), FRow(ARow), FEditor(AEditor), FButtonsWidth(AButtonsWidth) {
    setObjectName(QStringLiteral("lblDescription"));
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, AEditor->palette().color(QPalette::Base));
    colours.setColor(QPalette::WindowText, AEditor->palette().color(QPalette::Dark));
    setPalette(colours);
    // The label sits in no layout, so the editor's resize event is its only sign that the place
    // and the cut of the text have to be worked out again.
    AEditor->installEventFilter(this);
  }
  // A double click on the description is one on the editor.
  std::function<void()> OnDoubleClick;

  void Follow(const QString& AText) {
    // The full description is kept, so that Place can cut it to a new width after a resize without
    // asking the row again.
    FDescription = FRow->GetDescription(AText);
    Place();
  }

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    if (AObject == FEditor && AEvent->type() == QEvent::Resize) Place();
    return QLabel::eventFilter(AObject, AEvent);
  }
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override {
    if (OnDoubleClick) OnDoubleClick();
    AEvent->accept();
  }

 private:
  void Place() {
    // The 2 pixels match the left margin with which the delegate draws values, so the description
    // keeps its offset when the editor opens. With an offset of 60, an editor 200 wide and 18 for
    // the buttons, the label starts at 62 and is 120 wide. In an editor too narrow the width
    // becomes 0 instead of negative.
    const int left = FRow->DescriptionOffset + 2;
    const QRect area(left, 3, std::max(0, FEditor->width() - left - FButtonsWidth), std::max(0, FEditor->height() - 6));
    setGeometry(area);
    setText(DescriptionCaption(fontMetrics(), FDescription, area.width()));
  }

  TSInspectorDescriptionRow* FRow;
  QWidget* FEditor;
  int FButtonsWidth;
  QString FDescription;
};

// The pick list's items, each with its description at the row's description offset.
class TSPickListDelegate : public QStyledItemDelegate {
 public:
  TSPickListDelegate(TSInspectorTextPickRow* ARow, QObject* AParent) : QStyledItemDelegate(AParent), FRow(ARow) {}

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    // The base class has drawn the item's text already; the description goes on top of it,
    // starting at the same offset as in the grid. It is looked up by the item's text, so a
    // description handler on the row also serves the list.
    const QString description = FRow->GetDescription(AIndex.data().toString());
    if (description.isEmpty()) return;
    const bool selected = AOption.state & QStyle::State_Selected;
    APainter->save();
    APainter->setPen(AOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Dark));
    const QRect area = AOption.rect.adjusted(FRow->DescriptionOffset, 0, 0, 0);
    APainter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                       DescriptionCaption(AOption.fontMetrics, description, area.width()));
    APainter->restore();
  }

 private:
  TSInspectorTextPickRow* FRow;
};

// The pick editor: Ctrl+arrows and Ctrl+pages move through the items without the list.
class TSInplacePickEdit : public QComboBox {
 public:
  TSInplacePickEdit(TSInspectorTextPickRow* ARow, QWidget* AParent) : QComboBox(AParent), FRow(ARow) {
    setEditable(true);
    setFrame(false);
    addItems(ARow->Items);
    view()->setItemDelegate(new TSPickListDelegate(ARow, view()));
    // Button widths are measured at the moment the editor is made, against the control that has
    // the focus then, or the active window when none has.
    const int basic = InspectorBasicButtonWidth(QApplication::focusWidget(), QApplication::activeWindow());
    if (ARow->ShowDescription) {
      FOverlay = new TSDescriptionOverlay(ARow, this, PickButtonsWidth(basic, ARow->ShowEllipsis));
      FOverlay->OnDoubleClick = [this] {
        if (FRow->Revertable) Move(1);
      };
      QObject::connect(this, &QComboBox::editTextChanged, this, [this](const QString& AText) { FOverlay->Follow(AText); });
      // The items already put the first one in the edit, which no change will announce.
      FOverlay->Follow(currentText());
    }
    // Closing the list on another item passes the value to the row at once.
    QObject::connect(this, &QComboBox::activated, this, [this](int AIndex) {
      // Choosing the value that the row already holds is no edit and calls no handler. The range
      // check also covers an index that is not in the row's list.
      if (AIndex < 0 || AIndex >= FRow->Items.size() || FRow->Items[AIndex] == FRow->Text) return;
      Edited(FRow->Items[AIndex]);
    });
  }

  void showPopup() override {
    view()->setMinimumWidth(PickListWidth(fontMetrics(), FRow->Items, FRow->DescriptionOffset));
    QComboBox::showPopup();
  }

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override {
    if (AEvent->modifiers() & Qt::ControlModifier) {
      // A page is one row less than the list shows, so one item stays in common between two pages:
      // 8 rows give steps of 7. With one row or none the step is still 1, since a delta of 0 would
      // count as no move.
      const int page = std::max(1, FRow->DropDownRows - 1);
      int delta = 0;
      switch (AEvent->key()) {
        case Qt::Key_Up: delta = -1; break;
        case Qt::Key_Down: delta = 1; break;
        case Qt::Key_PageUp: delta = -page; break;
        case Qt::Key_PageDown: delta = page; break;
        default: break;
      }
      if (delta != 0) {
        Move(delta);
        return;
      }
    }
    QComboBox::keyPressEvent(AEvent);
  }
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override {
    if (FRow->Revertable) {
      Move(1);
      return;
    }
    QComboBox::mouseDoubleClickEvent(AEvent);
  }

 private:
  void Move(int ADelta) {
    // The starting point is the text in the edit, not the combo's current index, because the user
    // may have typed something else. A negative answer means that there are no items, and nothing
    // changes.
    const int next = CyclePickItem(FRow->Items, currentText(), ADelta);
    if (next < 0) return;
    setCurrentIndex(next);
    setEditText(FRow->Items[next]);
    Edited(FRow->Items[next]);
  }
  void Edited(const QString& AText) {
    // The row's text is set before the handler runs, so the handler sees the new value. It also
    // makes SetModelData find equal texts when the editor closes, so the same change is not
    // reported twice.
    FRow->Text = AText;
    if (FRow->OnEdited) FRow->OnEdited(*FRow);
  }

  TSInspectorTextPickRow* FRow;
  TSDescriptionOverlay* FOverlay = nullptr;
};

// The pick editor with an ellipsis button after the drop-down button. The combo box lays
// out, paints and hit-tests itself in the room the button leaves, so the arrow stays where
// it can be seen and clicked.
class TSInplacePickEditEx : public TSInplacePickEdit {
 public:
  TSInplacePickEditEx(TSInspectorTextPickRow* ARow, QWidget* AParent)
      : TSInplacePickEdit(ARow, AParent),
        FButtonWidth(InspectorBasicButtonWidth(QApplication::focusWidget(), QApplication::activeWindow())) {
    FEllipsis = new QToolButton(this);
    FEllipsis->setObjectName(QStringLiteral("btnEllipsis"));
    FEllipsis->setText(QStringLiteral("..."));
    // A click on the button leaves the keyboard focus in the edit.
    FEllipsis->setFocusPolicy(Qt::NoFocus);
    // The drop-down button is the first of the row's buttons.
    QObject::connect(FEllipsis, &QToolButton::clicked, FEllipsis, [ARow] {
      if (ARow->OnButtonClick) ARow->OnButtonClick(*ARow, 1);
    });
  }

 protected:
  void initStyleOption(QStyleOptionComboBox* AOption) const override {
    TSInplacePickEdit::initStyleOption(AOption);
    // The style computes the arrow and the edit field from this rectangle, so taking the button's
    // width off its right side moves both left. In a combo 200 wide with a button of 17, the right
    // edge becomes 182 instead of 199.
    AOption->rect.setRight(AOption->rect.right() - FButtonWidth);
  }
  void resizeEvent(QResizeEvent* AEvent) override {
    TSInplacePickEdit::resizeEvent(AEvent);
    FEllipsis->setGeometry(width() - FButtonWidth, 0, FButtonWidth, height());
  }

 private:
  int FButtonWidth;
  QToolButton* FEllipsis;
};

}  // namespace

QWidget* TSInspectorTextPickRow::CreateEditor(QWidget* AParent) const {
  // The editor writes to the row while it is open, through Text and OnEdited, which is why the
  // constness is cast away. It keeps the bare pointer, so the row has to outlive it.
  auto* row = const_cast<TSInspectorTextPickRow*>(this);
  if (ShowEllipsis) return new TSInplacePickEditEx(row, AParent);
  return new TSInplacePickEdit(row, AParent);
}

void TSInspectorTextPickRow::SetEditorData(QWidget* AEditor) const {
  // Setting the edit text rather than an index keeps a value that is not among the items. The
  // change signal it raises also brings the description overlay up to date.
  if (auto* combo = qobject_cast<QComboBox*>(AEditor)) combo->setEditText(Text);
}

void TSInspectorTextPickRow::SetModelData(QWidget* AEditor) {
  auto* combo = qobject_cast<QComboBox*>(AEditor);
  // Leaving the editor without a change, or after a pick that Edited has already passed on, ends
  // here and does not call OnEdited.
  if (!combo || combo->currentText() == Text) return;
  Text = combo->currentText();
  if (OnEdited) OnEdited(*this);
}

namespace {

// The popup editor: a text that cannot be edited may still be deleted, the row saying what
// the Delete key leaves.
class TSInspectorPopupEdit : public TSButtonEdit {
 public:
  TSInspectorPopupEdit(TSInspectorTextPopupRow* ARow, QWidget* AParent) : TSButtonEdit(AParent), FRow(ARow) {}

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override {
    // A read-only line edit ignores the Delete key, so it is handled before the base class sees
    // it. The modifiers must be empty: combinations such as Shift+Delete go the usual way. Only
    // the editor's text changes here; the row gets it through SetModelData.
    if (AEvent->key() == Qt::Key_Delete && AEvent->modifiers() == Qt::NoModifier && !FRow->CanEditText &&
        FRow->CanDeleteText) {
      setText(FRow->DeletedText());
      return;
    }
    TSButtonEdit::keyPressEvent(AEvent);
  }

 private:
  TSInspectorTextPopupRow* FRow;
};

}  // namespace

QWidget* TSInspectorTextPopupRow::CreateEditor(QWidget* AParent) const {
  auto* edit = new TSInspectorPopupEdit(const_cast<TSInspectorTextPopupRow*>(this), AParent);
  edit->setFrame(false);
  edit->setReadOnly(!CanEditText);
  return edit;
}

// Without a handler the text left after deletion is empty.
QString TSInspectorTextPopupRow::DeletedText() {
  QString text;
  if (OnDeleteText) OnDeleteText(*this, text);
  return text;
}

TSInspectorTextSpinRow::TSInspectorTextSpinRow(QString AName, QString ACaption)
    : TSInspectorDescriptionRow(std::move(AName), std::move(ACaption)) {
  // The flag is set directly, not through SetShowDescription, so no offset is measured here.
  ShowDescription = true;
}

QWidget* TSInspectorTextSpinRow::CreateEditor(QWidget* AParent) const {
  QAbstractSpinBox* editor = nullptr;
  if (IsFloat) {
    auto* spin = new QDoubleSpinBox(AParent);
    // The range has to be in place before SetEditorData, since setValue clamps to it.
    spin->setRange(MinValue, MaxValue);
    editor = spin;
  } else {
    auto* spin = new QSpinBox(AParent);
    // The limits lose their fractions here: a range of 0.5 to 9.5 becomes 0 to 9.
    spin->setRange(static_cast<int>(MinValue), static_cast<int>(MaxValue));
    editor = spin;
  }
  editor->setFrame(false);
  if (ShowDescription) {
    const int basic = InspectorBasicButtonWidth(QApplication::focusWidget(), QApplication::activeWindow());
    auto* self = const_cast<TSInspectorTextSpinRow*>(this);
    auto* overlay = new TSDescriptionOverlay(self, editor, SpinButtonWidth(basic, false) + 1);
    overlay->OnDoubleClick = [editor] { editor->selectAll(); };
    // The inner line edit is watched, not the value, so the description follows what is being
    // typed before the spin box accepts it. The overlay is the context object, which ends the
    // connection when the overlay is destroyed.
    QObject::connect(editor->findChild<QLineEdit*>(), &QLineEdit::textChanged, overlay,
                     [overlay](const QString& AText) { overlay->Follow(AText); });
    overlay->Follow(editor->text());
  }
  return editor;
}

void TSInspectorTextSpinRow::SetEditorData(QWidget* AEditor) const {
  // The text has priority over the stored Value, which counts only when the text is empty. Just
  // one of the two casts below succeeds, depending on the widget that CreateEditor chose.
  const double value = SpinEditValue(Text, Value, MinValue, MaxValue, IsFloat, UserFormatSettings());
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor)) spin->setValue(value);
  if (auto* spin = qobject_cast<QSpinBox*>(AEditor)) spin->setValue(static_cast<int>(value));
}

void TSInspectorTextSpinRow::SetModelData(QWidget* AEditor) {
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor)) Value = spin->value();
  if (auto* spin = qobject_cast<QSpinBox*>(AEditor)) Value = spin->value();
  // Text is rebuilt from the number, with the same format settings that SpinEditValue uses to read
  // it, so the text written here can be read back when the editor opens again.
  Text = IsFloat ? FloatToStr(Value, UserFormatSettings()) : QString::number(static_cast<qint64>(Value));
}

std::optional<double> TSInspectorFloatTextRow::EditedValue() const {
  // Blank text means "no value" for a nullable row and 0 for the others.
  if (Text.trimmed().isEmpty()) return Nullable ? std::nullopt : std::optional<double>(0.0);
  double value = 0;
  // Text that is no number gives 0 even in a nullable row; only blank text gives the empty result.
  return TryStrToFloat(Text.trimmed(), value, UserFormatSettings()) ? value : 0.0;
}

namespace {

// The buttons of the memo editor, drawn by the editor itself in the margin right of its
// text: each tracks the mouse (hot), shows pressed while the mouse pressed on it is over
// it, and clicks when the mouse is released over the button it was pressed on. Qt grabs
// the mouse for the strip while a button is held.
class TSMemoButtonStrip : public QWidget {
 public:
  TSMemoButtonStrip(TSInspectorMemoButtonRow* ARow, int AButtonWidth, QWidget* AParent)
      : QWidget(AParent), FRow(ARow), FButtonWidth(AButtonWidth) {
    setObjectName(QStringLiteral("memoButtons"));
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int i = 0; i < FRow->Buttons; ++i) {
      const bool pressed = i == FPressed && i == FHot;
      // While a button is held, the others do not light up. Press button 0 and drag to button 1:
      // FPressed is 0 and FHot is 1, so neither is drawn pressed or hot. Moving back to button 0
      // shows it pressed again.
      const bool hot = i == FHot && (FPressed < 0 || pressed);
      DrawMemoButton(painter, MemoButtonRect(rect(), FButtonWidth, i), hot, pressed);
    }
  }
  void mouseMoveEvent(QMouseEvent* AEvent) override { SetHot(ButtonAt(AEvent->position().toPoint())); }
  void leaveEvent(QEvent*) override { SetHot(-1); }
  void mousePressEvent(QMouseEvent* AEvent) override {
    if (AEvent->button() != Qt::LeftButton) return;
    // A press beside the buttons stores -1, and the release then does nothing.
    FPressed = ButtonAt(AEvent->position().toPoint());
    SetHot(FPressed);
    // The pressed button is usually hot already, so SetHot returns without repainting; without
    // this call the pressed look would not appear.
    update();
  }
  void mouseReleaseEvent(QMouseEvent* AEvent) override {
    if (AEvent->button() != Qt::LeftButton || FPressed < 0) return;
    // The pressed state is cleared and a repaint requested before the handler is called, so a
    // handler that opens a dialog does not leave the button drawn as pressed. The old value is
    // kept for comparison with the button under the mouse.
    const int pressed = std::exchange(FPressed, -1);
    const int released = ButtonAt(AEvent->position().toPoint());
    SetHot(released);
    update();
    if (released == pressed && FRow->OnButtonClick) FRow->OnButtonClick(*FRow, pressed);
  }

 private:
  int ButtonAt(const QPoint& APoint) const {
    for (int i = 0; i < FRow->Buttons; ++i)
      if (MemoButtonRect(rect(), FButtonWidth, i).contains(APoint)) return i;
    return -1;
  }
  void SetHot(int AButton) {
    // Mouse moves inside the same button end here and cause no repaint.
    if (AButton == FHot) return;
    FHot = AButton;
    update();
  }
  void DrawMemoButton(QPainter& APainter, const QRect& AButton, bool AHot, bool APressed) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = AButton;
    option.state |= APressed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (AHot) option.state |= QStyle::State_MouseOver;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &APainter, this);
    const QColor colour = palette().color(AHot || APressed ? QPalette::ButtonText : QPalette::Dark);
    for (const QRect& square : MemoEllipsisSquares(AButton)) APainter.fillRect(square, colour);
  }

  TSInspectorMemoButtonRow* FRow;
  int FButtonWidth;
  int FHot = -1;
  int FPressed = -1;
};

// The memo with buttons: the text, and the row's buttons right of it.
class TSInplaceMemoButtonEdit : public QPlainTextEdit {
 public:
  TSInplaceMemoButtonEdit(TSInspectorMemoButtonRow* ARow, QWidget* AParent) : QPlainTextEdit(AParent) {
    const int width = InspectorBasicButtonWidth(QApplication::focusWidget(), QApplication::activeWindow());
    // The strip must exist before the margins are set: changing them moves or resizes the
    // viewport, and those events lead to PlaceButtons, which uses the strip. The strip is a child
    // of the edit and not of the viewport, so it does not scroll with the text.
    FButtons = new TSMemoButtonStrip(ARow, width, this);
    // The margin reserves the strip's room: two buttons of 17 pixels take 34. PlaceButtons reads
    // the strip's width back from this margin.
    setViewportMargins(0, 0, std::max(0, ARow->Buttons) * width, 0);
  }

 protected:
  // The viewport moves when the edit is resized or a scroll bar comes or goes.
  bool viewportEvent(QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Move) PlaceButtons();
    return QPlainTextEdit::viewportEvent(AEvent);
  }
  void resizeEvent(QResizeEvent* AEvent) override {
    QPlainTextEdit::resizeEvent(AEvent);
    PlaceButtons();
  }

 private:
  void PlaceButtons() {
    const QRect text = viewport()->geometry();
    // QRect::right is the last pixel inside the rectangle, so the strip starts one further. Taking
    // the position from the viewport keeps the strip between the text and a visible vertical
    // scroll bar.
    FButtons->setGeometry(text.right() + 1, text.top(), viewportMargins().right(), text.height());
  }

  TSMemoButtonStrip* FButtons;
};

}  // namespace

QWidget* TSInspectorMemoButtonRow::CreateEditor(QWidget* AParent) const {
  auto* memo = new TSInplaceMemoButtonEdit(const_cast<TSInspectorMemoButtonRow*>(this), AParent);
  ConfigureMemo(*memo, *this);
  return memo;
}

namespace {

// The image-preview editor: the row's picture over the text, inside the area its buttons
// leave.
class TSInspectorImagePreviewEdit : public TSButtonEdit {
 public:
  TSInspectorImagePreviewEdit(const TSInspectorImagePreviewRow* ARow, QWidget* AParent)
      : TSButtonEdit(AParent), FRow(ARow) {}

 protected:
  void paintEvent(QPaintEvent* AEvent) override {
    TSButtonEdit::paintEvent(AEvent);
    if (FRow->Picture.isNull()) return;
    // Everything from the button's left edge to the editor's right edge is kept free of the
    // picture.
    const int buttons = width() - GetButtonRect().left();
    const QRect place = ImagePreviewRect(rect(), buttons, FRow->Picture.size());
    QPainter painter(this);
    // The background is filled first, so that the text drawn by the base class does not show
    // through transparent parts of the picture.
    painter.fillRect(place, palette().color(QPalette::Base));
    // The source starts at the picture's corner and has the size of the place, so the picture is
    // never scaled; one that is too large loses its right and bottom parts.
    painter.drawImage(place.topLeft(), FRow->Picture, QRect(QPoint(0, 0), place.size()));
  }

 private:
  const TSInspectorImagePreviewRow* FRow;
};

}  // namespace

QWidget* TSInspectorImagePreviewRow::CreateEditor(QWidget* AParent) const {
  auto* edit = new TSInspectorImagePreviewEdit(this, AParent);
  edit->setFrame(false);
  auto* self = const_cast<TSInspectorImagePreviewRow*>(this);
  edit->OnButtonClick = [self] {
    if (self->OnButtonClick) self->OnButtonClick(*self, 0);
  };
  return edit;
}

// ---- rules ----------------------------------------------------------------------------

int CyclePickItem(const QStringList& AItems, const QString& AText, int ADelta) {
  // The only case that answers -1, so callers can use any other result as an index without
  // checking it.
  if (AItems.isEmpty()) return -1;
  int current = -1;
  for (int i = 0; i < AItems.size(); ++i)
    if (AItems[i].compare(AText, Qt::CaseInsensitive) == 0) {
      current = i;
      break;
    }
  // A text that is not in the list leads to the first item, whatever the direction and size of the
  // step.
  if (current < 0) return 0;
  const int next = current + ADelta;
  if (next < 0) return 0;
  // Past the end the search starts again at the first item, while before the start it stays there.
  // With four items, a step of 3 from index 2 gives 5 and so 0; a step of -3 from index 1 gives -2
  // and also 0.
  if (next >= AItems.size()) return AItems.size() > 1 ? 0 : static_cast<int>(AItems.size()) - 1;
  return next;
}

QString DescriptionCaption(const QFontMetrics& AMetrics, const QString& ADescription, int AWidth) {
  if (AMetrics.horizontalAdvance(ADescription) <= AWidth) return ADescription;
  const QString ellipsis = QStringLiteral("...");
  // Each shorter cut is measured together with its dots, because characters differ in width. At
  // least one character has to remain: where not even that fits, the result is empty rather than
  // bare dots.
  for (qsizetype n = ADescription.size() - 1; n > 0; --n) {
    const QString cut = ADescription.left(n) + ellipsis;
    if (AMetrics.horizontalAdvance(cut) <= AWidth) return cut;
  }
  return {};
}

double SpinEditValue(const QString& AText, double ARowValue, double AMin, double AMax, bool AIsFloat,
                     const TFormatSettings& ASettings) {
  const QString text = AText.trimmed();
  // Empty text falls back on the row's value if that is in range. For a range of 1 to 10, a row
  // value of 5 gives 5 and one of 20 gives 1.
  if (text.isEmpty()) return ARowValue >= AMin && ARowValue <= AMax ? ARowValue : AMin;
  if (AIsFloat) {
    double value = 0;
    return TryStrToFloat(text, value, ASettings) ? value : AMin;
  }
  bool ok = false;
  // Whole numbers are read without the user's format settings, so "1,000" or "12.5" fail and give
  // the minimum without its fraction. A readable number outside the range is returned as it is;
  // the spin box clamps it.
  const qlonglong value = text.toLongLong(&ok);
  return ok ? static_cast<double>(value) : std::trunc(AMin);
}

int InspectorBasicButtonWidth(const QWidget* AActiveControl, const QWidget* AMainForm) {
  // The active control has priority over the form. With neither there is no resolution to scale
  // by, and the style's scroll-bar extent is returned as it is.
  const QWidget* reference = AActiveControl ? AActiveControl : AMainForm;
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, reference);
  if (!reference) return extent;
  // An extent of 16 stays 16 at 96 pixels per inch and becomes 24 at 144.
  return MulDiv(extent, ControlPixelsPerInch(reference), 96);
}

int SpinButtonWidth(int ABasicWidth, bool AFlat) {
  // Setting the lowest bit makes the width odd: 16 and 17 both give 17, and the least is 13. The
  // flat form is one pixel narrower, so 17 becomes 16.
  int width = std::max(13, ABasicWidth | 1);
  return AFlat ? width - 1 : width;
}

void DrawSharedInspectorCaption(const TSInspectorRow& ARow, QColor& ABackground, QColor& ATextColor) {
  // The row is not looked at: all captions get the same two colours. The parameters are those the
  // delegate passes to OnDrawCaption, so the routine can be assigned there.
  Q_UNUSED(ARow);
  ABackground = TdmResources::InspectorCaptionColor();
  ATextColor = QApplication::palette().color(QPalette::WindowText);
}

// One button of 17 takes 18 pixels, and a drop-down button with an ellipsis takes 35; the extra
// pixel is added once, not per button.
int PickButtonsWidth(int ABasicWidth, bool AShowEllipsis) { return (AShowEllipsis ? 2 : 1) * ABasicWidth + 1; }

int PickListWidth(const QFontMetrics& AMetrics, const QStringList& AItems, int ADescriptionOffset) {
  int widest = 0;
  for (const QString& item : AItems) widest = std::max(widest, AMetrics.horizontalAdvance(item));
  // The list is at least as wide as the description offset. Items up to 50 wide give 66, but with
  // an offset of 80 the answer is 80.
  return std::max(widest + 16, ADescriptionOffset);
}

QRect MemoButtonRect(const QRect& AArea, int AButtonWidth, int AIndex) {
  // Buttons stand side by side from the left edge without gaps and over the full height. Painting
  // and hit-testing both use this routine, so a button is clicked exactly where it is drawn.
  return QRect(AArea.left() + AIndex * AButtonWidth, AArea.top(), AButtonWidth, AArea.height());
}

std::array<QRect, 3> MemoEllipsisSquares(const QRect& AButton) {
  // The squares grow with the button. A width of 17 gives a side of 2; the group of three squares
  // and two gaps is 10 wide and starts 3 pixels in, so the squares begin at 3, 7 and 11.
  const int side = AButton.width() / 16 + 1;
  // The squares one side apart, the three together centred in the button.
  const int left = AButton.left() + (AButton.width() - 5 * side) / 2;
  const int top = AButton.top() + (AButton.height() - side) / 2;
  return {QRect(left, top, side, side), QRect(left + 2 * side, top, side, side),
          QRect(left + 4 * side, top, side, side)};
}

QRect ImagePreviewRect(const QRect& AClient, int AButtonsWidth, const QSize& APicture) {
  // A border of 4 pixels and the buttons' room come off first. A client of 100 by 24 with 17 for
  // buttons leaves 75 by 16 pixels, where a 16 by 16 picture lands at (34, 4). Nothing is drawn
  // when no room is left or the picture is empty.
  const QRect area = AClient.adjusted(4, 4, -4 - AButtonsWidth, -4);
  if (area.isEmpty() || APicture.isEmpty()) return {};
  QRect place(QPoint(0, 0), APicture);
  place.moveCenter(area.center());
  // A picture larger than the area is centred first and then cut to it, so the result can be
  // smaller than the picture.
  return place.intersected(area);
}

int ImagePreviewButtonWidth(int AGlyphWidth, int ABasicWidth, TSInspectorButtonStyle AStyle) {
  const bool flat = AStyle == TSInspectorButtonStyle::Flat || AStyle == TSInspectorButtonStyle::UltraFlat;
  // Without a glyph the basic width counts, one pixel less for the two flat styles. With a glyph
  // of 16 the result is 18, for the flat styles 19 and for Raised 20.
  if (AGlyphWidth <= 0) return flat ? ABasicWidth - 1 : ABasicWidth;
  int width = AGlyphWidth + 2;
  if (flat) width += 1;
  if (AStyle == TSInspectorButtonStyle::Raised) width += 2;
  return width;
}

// ---- model ----------------------------------------------------------------------------

TSInspectorModel::TSInspectorModel(QObject* AParent) : QAbstractItemModel(AParent) {}
TSInspectorModel::~TSInspectorModel() = default;

namespace {
const std::vector<std::unique_ptr<TSInspectorRow>>& SiblingsOf(const TSInspectorRow* AParent,
                                                                const std::vector<std::unique_ptr<TSInspectorRow>>& ATop) {
  return AParent ? AParent->Children() : ATop;
}
}  // namespace

TSInspectorRow* TSInspectorModel::AddRow(std::unique_ptr<TSInspectorRow> ARow, TSInspectorRow* AParent) {
  // A null parent means the top level, which Qt expresses as an invalid index. The parent must
  // already be in this model, or its index is invalid too and the view is told of the wrong place.
  const QModelIndex parent = AParent ? IndexOf(AParent, 0) : QModelIndex();
  const int position = static_cast<int>(SiblingsOf(AParent, FRows).size());
  // Qt requires this announcement before the list changes, with the position the new row will
  // have. Rows are always appended, so that is the current count of siblings.
  beginInsertRows(parent, position, position);
  TSInspectorRow* row = AParent ? AParent->AddChild(std::move(ARow)) : (FRows.push_back(std::move(ARow)), FRows.back().get());
  endInsertRows();
  return row;
}

TSInspectorRow* TSInspectorModel::Row(const QModelIndex& AIndex) const {
  // Indexes carry the row's address, which is valid only as long as the row exists.
  return AIndex.isValid() ? static_cast<TSInspectorRow*>(AIndex.internalPointer()) : nullptr;
}

TSInspectorRow* TSInspectorModel::FindRow(const QString& AName) const {
  // The search is linear and case-sensitive, and takes the first match in the order of AllRows, so
  // a repeated name hides the later rows.
  for (TSInspectorRow* row : AllRows())
    if (row->Name == AName) return row;
  return nullptr;
}

std::vector<TSInspectorRow*> TSInspectorModel::AllRows() const {
  std::vector<TSInspectorRow*> rows;
  // Parents come before their children, and siblings in their order. Collapsed and invisible rows
  // are included; callers have to filter them. The lambda is held in a std::function because it
  // calls itself.
  std::function<void(const std::vector<std::unique_ptr<TSInspectorRow>>&)> add = [&](const auto& AList) {
    for (const auto& row : AList) {
      rows.push_back(row.get());
      add(row->Children());
    }
  };
  add(FRows);
  return rows;
}

QModelIndex TSInspectorModel::IndexOf(const TSInspectorRow* ARow, int AColumn) const {
  // A null row gives the invalid index, so passing the parent of a top-level row yields the root,
  // as AdjustDivider relies on. A row that its parent's list does not hold gives the same result.
  if (!ARow) return {};
  const auto& siblings = SiblingsOf(ARow->Parent(), FRows);
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == ARow) return createIndex(static_cast<int>(i), AColumn, const_cast<TSInspectorRow*>(ARow));
  return {};
}

void TSInspectorModel::RowsChanged() {
  // The layout signals make the view lay its rows out again, and the inspector marks its divider
  // for a new calculation on layoutChanged.
  Q_EMIT layoutAboutToBeChanged();
  Q_EMIT layoutChanged();
  const int count = rowCount();
  if (count > 0) Q_EMIT dataChanged(index(0, 0), index(count - 1, 1));
}

QModelIndex TSInspectorModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  // Only the caption column has children, following Qt's convention for trees; rowCount applies
  // the same rule, and parent always answers with column 0.
  if (AColumn < 0 || AColumn > 1 || (AParent.isValid() && AParent.column() != 0)) return {};
  const auto& siblings = SiblingsOf(Row(AParent), FRows);
  if (ARow < 0 || ARow >= static_cast<int>(siblings.size())) return {};
  return createIndex(ARow, AColumn, siblings[ARow].get());
}

QModelIndex TSInspectorModel::parent(const QModelIndex& AIndex) const {
  const TSInspectorRow* row = Row(AIndex);
  return row && row->Parent() ? IndexOf(row->Parent(), 0) : QModelIndex();
}

int TSInspectorModel::rowCount(const QModelIndex& AParent) const {
  if (AParent.isValid() && AParent.column() != 0) return 0;
  return static_cast<int>(SiblingsOf(Row(AParent), FRows).size());
}

int TSInspectorModel::columnCount(const QModelIndex& AParent) const {
  Q_UNUSED(AParent);
  return 2;
}

QVariant TSInspectorModel::data(const QModelIndex& AIndex, int ARole) const {
  const TSInspectorRow* row = Row(AIndex);
  if (!row || (ARole != Qt::DisplayRole && ARole != Qt::EditRole && ARole != Qt::ToolTipRole)) return {};
  // The caption column has no tooltip. The value column offers its displayed text as one, which
  // helps when the cell is too narrow for it.
  if (AIndex.column() == 0) return ARole == Qt::ToolTipRole ? QVariant() : QVariant(row->Caption);
  if (row->Category) return {};
  // The edit role gives the stored text and the other roles the displayed one.
  return ARole == Qt::EditRole ? row->Text : row->DisplayText();
}

bool TSInspectorModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TSInspectorRow* row = Row(AIndex);
  if (!row || AIndex.column() != 1 || ARole != Qt::EditRole || row->ReadOnly) return false;
  // This way in sets the text directly and calls no row handler; the inspector's own editors go
  // through the delegate and the row's SetModelData instead.
  row->Text = AValue.toString();
  Q_EMIT dataChanged(AIndex, AIndex);
  return true;
}

Qt::ItemFlags TSInspectorModel::flags(const QModelIndex& AIndex) const {
  const TSInspectorRow* row = Row(AIndex);
  if (!row) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (AIndex.column() == 1 && !row->ReadOnly && !row->Category) flags |= Qt::ItemIsEditable;
  return flags;
}

// ---- delegate -------------------------------------------------------------------------

TSInspectorDelegate::TSInspectorDelegate(TSInspector* AInspector) : QStyledItemDelegate(AInspector), FInspector(AInspector) {}

QWidget* TSInspectorDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                           const QModelIndex& AIndex) const {
  Q_UNUSED(AOption);
  TSInspectorRow* row = FInspector->Model()->Row(AIndex);
  // A read-only memo still opens, to scroll and copy its text.
  if (!row || AIndex.column() != 1 || row->Category) return nullptr;
  if (row->ReadOnly && !dynamic_cast<TSInspectorMemoRow*>(row)) return nullptr;
  return row->CreateEditor(AParent);
}

void TSInspectorDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
  if (const TSInspectorRow* row = FInspector->Model()->Row(AIndex)) row->SetEditorData(AEditor);
}

void TSInspectorDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const {
  TSInspectorRow* row = FInspector->Model()->Row(AIndex);
  if (!row || row->ReadOnly) return;
  row->SetModelData(AEditor);
  // The row changed its text itself, without the model's setData, so the view has to be told here.
  Q_EMIT AModel->dataChanged(AIndex, AIndex);
}

void TSInspectorDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  auto* row = FInspector->Model()->Row(AIndex);
  if (!row) return;
  QStyleOptionViewItem option = AOption;
  initStyleOption(&option, AIndex);
  if (AIndex.column() == 0) {
    if (row->Category) option.font.setBold(true);
    if (FInspector->OnDrawCaption) {
      // The handler may leave the background invalid, and then the cell keeps the usual one. The
      // text colour is preset, so a handler that sets nothing changes nothing there.
      QColor background;
      QColor text = option.palette.color(QPalette::Text);
      FInspector->OnDrawCaption(*row, background, text);
      if (background.isValid()) APainter->fillRect(option.rect, background);
      option.palette.setColor(QPalette::Text, text);
      option.palette.setColor(QPalette::HighlightedText, text);
      // The caption cell keeps its colour when its row is current.
      option.state &= ~QStyle::State_Selected;
    }
    QStyledItemDelegate::paint(APainter, option, AIndex);
    return;
  }
  // Values are drawn 2 pixels right and 1 down, memos wrapped over their lines.
  QStyledItemDelegate::paint(APainter, [&] {
    QStyleOptionViewItem background = option;
    background.text.clear();
    return background;
  }(), AIndex);
  // All parts of the value, the text and the description alike, are placed from this rectangle.
  const QRect area = option.rect.adjusted(2, 1, -2, 0);
  QColor color = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
  auto* described = dynamic_cast<TSInspectorDescriptionRow*>(row);
  // The handler can change only the colour; the text itself is drawn below.
  if (described && described->OnDrawValue) described->OnDrawValue(*row, color);
  APainter->save();
  APainter->setFont(option.font);
  APainter->setPen(color);
  const bool memo = dynamic_cast<TSInspectorMemoRow*>(row) != nullptr;
  APainter->drawText(area, memo ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap : Qt::AlignLeft | Qt::AlignVCenter,
                     row->DisplayText());
  if (const auto* image = dynamic_cast<const TSInspectorImagePreviewRow*>(row); image && !image->Picture.isNull()) {
    // A row that is not being edited shows no buttons, so the picture may use the whole cell.
    const QRect place = ImagePreviewRect(option.rect, 0, image->Picture.size());
    APainter->fillRect(place, option.palette.color(QPalette::Base));
    APainter->drawImage(place.topLeft(), image->Picture, QRect(QPoint(0, 0), place.size()));
  }
  if (described && described->ShowDescription) {
    // The room runs from the description's offset in the value column to the right edge of the
    // viewport. A viewport of 300, a divider at 120 and an offset of 60 leave 120 pixels for the
    // cut; a negative room counts as 0.
    const int free = FInspector->viewport()->width() - FInspector->DividerPosition() - described->DescriptionOffset;
    const QString caption =
        DescriptionCaption(QFontMetrics(option.font), described->GetDescription(row->Text), std::max(0, free));
    APainter->setPen(option.palette.color(QPalette::Dark));
    APainter->drawText(area.adjusted(described->DescriptionOffset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
  }
  APainter->restore();
}

QSize TSInspectorDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
  // The width comes from the base class, but the height is the inspector's own, so that fixed
  // heights and memo lines take effect.
  if (const TSInspectorRow* row = FInspector->Model()->Row(AIndex)) size.setHeight(FInspector->RowHeight(row));
  return size;
}

// ---- inspector ------------------------------------------------------------------------

TSInspector::TSInspector(QWidget* AParent) : QTreeView(AParent), FModel(new TSInspectorModel(this)) {
  setModel(FModel);
  setItemDelegate(new TSInspectorDelegate(this));
  header()->hide();
  header()->setStretchLastSection(true);
  setFrameShape(QFrame::Box);
  PaintFlatBorder(*this);
  // Memo rows and rows with a fixed height differ from the rest, so the view must ask for each
  // row's height.
  setUniformRowHeights(false);
  setRootIsDecorated(true);
  // With CurrentChanged the editor opens as soon as a row becomes current, without a further click
  // or key.
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
  // New rows only set a flag. The measuring waits for the next paint, so adding a hundred rows
  // costs one pass and not a hundred.
  connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { FAdjustmentPending = true; });
  connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { FAdjustmentPending = true; });
}

int TSInspector::GetDescriptionOffset(const QString& AText, int AMinDescriptionOffset) const {
  // The 16 pixels separate the text from its description: a text 50 wide gives 66, while one 10
  // wide with a minimum of 40 gives 40.
  return std::max(AMinDescriptionOffset, fontMetrics().horizontalAdvance(AText) + 16);
}

int TSInspector::DividerPosition() const { return columnWidth(0); }

int TSInspector::RowHeight(const TSInspectorRow* ARow) const {
  // A height set on the row wins over the font. Otherwise a font height of 15 gives 19 for a line
  // and 57 for a memo of three lines.
  if (ARow->Height > 0) return ARow->Height;
  const int line = fontMetrics().height() + 4;
  if (const auto* memo = dynamic_cast<const TSInspectorMemoRow*>(ARow)) return line * std::max(1, memo->LineCount);
  return line;
}

void TSInspector::AdjustDivider() {
  const int ppi = ControlPixelsPerInch(this);
  // The sizes are given for 96 pixels per inch and scaled with integer division. At 96 the expand
  // button is 9 and the step 15; at 144 they are 13 and 22.
  FExpandButtonSize = 8 * ppi / 96 + 1;
  const QFontMetrics metrics(font());
  const int step = 15 * ppi / 96;
  int widest = 0;
  bool hasChildren = false;
  for (const TSInspectorRow* row : FModel->AllRows()) {
    // This is noted before the row is filtered, so a category with children also makes room for
    // the expand buttons.
    if (!row->Children().empty()) hasChildren = true;
    if (!row->Visible || row->Category) continue;
    bool shown = true;
    // A row counts only if every ancestor is expanded, so long captions in closed branches do not
    // widen the column.
    for (const TSInspectorRow* parent = row->Parent(); parent && shown; parent = parent->Parent())
      shown = isExpanded(FModel->IndexOf(parent, 0));
    if (!shown) continue;
    widest = std::max(widest, metrics.horizontalAdvance(row->Caption) + (row->Level() + 1) * step);
  }
  // At 96 pixels per inch the indent is 4 for a flat list and 4 + 2 + 9 = 15 as soon as any row
  // has children.
  int indent = 4 * ppi / 96;
  if (hasChildren) indent += 2 * ppi / 96 + FExpandButtonSize;
  setIndentation(indent);
  setColumnWidth(0, widest + 6 * ppi / 96);
  // The view does not know the rows' Visible flag; it is carried over here, so a changed flag
  // shows only after the next adjustment. The view wants the position among the siblings together
  // with the parent's index.
  for (const TSInspectorRow* row : FModel->AllRows())
    setRowHidden(FModel->IndexOf(row, 0).row(), FModel->IndexOf(row->Parent(), 0), !row->Visible);
  FAdjustmentPending = false;
}

void TSInspector::ResolutionChanged() {
  // An open editor measured its buttons at the old resolution. It is closed, and the next one is
  // made with fresh widths.
  if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::NoHint);
  FAdjustmentPending = true;
  viewport()->update();
  Q_EMIT ResolutionAdjusted();
}

void TSInspector::showEvent(QShowEvent* AEvent) {
  QTreeView::showEvent(AEvent);
  // The native window handle may be missing before the window is shown, so the connection waits
  // for a show event that finds one. The flag prevents a second connection, which would run
  // ResolutionChanged twice per change.
  if (FScreenWatched || !window()->windowHandle()) return;
  FScreenWatched = true;
  connect(window()->windowHandle(), &QWindow::screenChanged, this, [this] { ResolutionChanged(); });
}

void TSInspector::paintEvent(QPaintEvent* AEvent) {
  // The adjustment has to come before the base class paints, so that the rows already use the new
  // column width and indent.
  if (FAdjustmentPending) AdjustDivider();
  QTreeView::paintEvent(AEvent);
}

void TSInspector::drawRow(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  // The cells are painted first, since their backgrounds would cover the grid lines.
  QTreeView::drawRow(APainter, AOption, AIndex);
  // The grid: a line under every row and the divider.
  APainter->save();
  APainter->setPen(QColor::fromRgb(GridColor));
  const QRect rect = AOption.rect;
  APainter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  // The divider is drawn on the last pixel column of the captions, one left of where the values
  // begin.
  const int divider = columnViewportPosition(1);
  APainter->drawLine(divider - 1, rect.top(), divider - 1, rect.bottom());
  APainter->restore();
}
