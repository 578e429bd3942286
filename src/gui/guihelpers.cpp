// The GUI helper routines: busy state, bar refresh lock, checks, silent setters, texts.
#include "gui/guihelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <vector>

#include "foundation/formatsettings.h"
#include "foundation/hourglass.h"
#include "foundation/identity.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/systemstrings.h"
#include "foundation/thread.h"
#include "gui/controlhelpers.h"
#include "gui/eventloops.h"

using namespace Qt::StringLiterals;

// ---- busy state ------------------------------------------------------------------------

namespace {

// State of one busy period. Count is the nesting depth; the other fields are filled by the
// outermost BeginModalBusy and reset by the matching EndModalBusy. Widgets are held through
// QPointer because they may be destroyed while the program is busy, and then read as null.
struct TSBusyState {
  int Count = 0;
  QPointer<QWidget> Form;
  QPointer<QWidget> ActiveControl;
  bool RememberFocus = false;
  QList<QPointer<QWidget>> DisabledWindows;
  bool DisabledForm = false;
};

TSBusyState Busy;

// Records each widget it disables, so that EnableBusyForm turns back on only those. A second call
// adds nothing, since disabled windows are skipped.
void DisableBusyForm() {
  QWidget* form = Busy.Form;
  if (!form) return;
  if (form->isModal() || QApplication::activeModalWidget() == form) {
    // A modal form stands alone: disabling it is enough to stop input.
    if (form->isEnabled()) {
      // Reached only if the form was enabled, so a form that someone else had disabled is not
      // enabled at the end.
      form->setEnabled(false);
      Busy.DisabledForm = true;
    }
    return;
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // A non-modal busy form stays enabled itself; only the other visible windows are blocked.
    // Hidden or already disabled ones are left out of the list and so keep their state.
    if (window == form || !window->isVisible() || !window->isEnabled()) continue;
    window->setEnabled(false);
    Busy.DisabledWindows.append(window);
  }
}

// Undoes what DisableBusyForm recorded and then forgets it, which makes a repeated call harmless,
// for instance EnableBusyWindows followed by EndModalBusy.
void EnableBusyForm() {
  if (Busy.DisabledForm && Busy.Form) Busy.Form->setEnabled(true);
  Busy.DisabledForm = false;
  for (const QPointer<QWidget>& window : std::as_const(Busy.DisabledWindows))
    if (window) window->setEnabled(true);
  Busy.DisabledWindows.clear();
}

// Drops the keyboard and mouse input that reached the form while it was busy.
class TSInputDropper : public QObject {
 public:
  explicit TSInputDropper(QWidget* AForm) : FForm(AForm) {}
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    const auto type = AEvent->type();
    const bool input = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::MouseButtonPress ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick ||
                       type == QEvent::MouseMove || type == QEvent::Wheel;
    auto* widget = qobject_cast<QWidget*>(AObject);
    // Returning true stops the event. isAncestorOf looks only within one window, so a dialog whose
    // parent is the form still gets its input.
    return input && widget && FForm && (widget == FForm || FForm->isAncestorOf(widget));
  }

 private:
  QPointer<QWidget> FForm;
};

}  // namespace

void BeginModalBusy(bool ARememberFocus) {
  // A nested call only raises the count: the form, the focus and ARememberFocus come from the
  // outermost call.
  if (Busy.Count++ > 0) return;
  Busy.Form = QApplication::activeWindow();
  // With no active window nothing is disabled or hooked, but the count stays raised, so
  // EndModalBusy must still be called.
  if (!Busy.Form) return;
  Busy.RememberFocus = ARememberFocus;
  if (ARememberFocus) Busy.ActiveControl = Busy.Form->focusWidget();
  DisableBusyForm();
  InstallHourglassHook();
}

// Only the call that brings the count to zero does the work; a call without a matching begin is
// ignored. The windows are enabled first, because a control inside a disabled form cannot take the
// focus back further down.
void EndModalBusy(bool ADiscardInput) {
  if (Busy.Count == 0) return;
  if (--Busy.Count > 0) return;
  QPointer<QWidget> form = Busy.Form;
  if (form) {
    EnableBusyForm();
    if (ADiscardInput) {
      TSInputDropper dropper(form);
      qApp->installEventFilter(&dropper);
      // Delivers the input still waiting in the queue while the filter is installed, so it is
      // swallowed here instead of reaching the form after the busy period.
      ProcessEventsHoldingTimers(QEventLoop::AllEvents);
      qApp->removeEventFilter(&dropper);
    }
    RemoveHourglassHook();
    // The form is tested again because the events just processed may have destroyed it. It is
    // activated only if no other window of the program is active, so as not to pull the user away
    // from one.
    if (form && !QApplication::activeWindow()) form->activateWindow();
    if (form && Busy.RememberFocus && Busy.ActiveControl && form->isVisible() && CanFocus(Busy.ActiveControl))
      Busy.ActiveControl->setFocus();
  }
  // Runs without a form too, so the next outermost begin starts from the defaults.
  Busy = TSBusyState();
}

// Lets the user work with the windows in the middle of a busy period. The count is untouched, so
// IsModalBusy still answers true; DisableBusyWindows blocks them again, picking the windows that
// are visible at that moment.
void EnableBusyWindows() {
  if (Busy.Form) EnableBusyForm();
}

void DisableBusyWindows() {
  if (Busy.Form) DisableBusyForm();
}

bool IsModalBusy() { return Busy.Count > 0; }

// ---- command-bar refresh ------------------------------------------------------------------

namespace {
// Nesting depth of BeginUpdateBar; NotifyUpdateBar sends nothing while it is above zero.
int UpdateBarLock = 0;
TSUpdateBarHandler UpdateBarHandler;
}  // namespace

void SetMainFormUpdateBarHandler(TSUpdateBarHandler AHandler) { UpdateBarHandler = std::move(AHandler); }

// Until a handler is set the messages are simply dropped.
void SendUpdateBarMessage(int AWParam, int ALParam) {
  if (UpdateBarHandler) UpdateBarHandler(AWParam, ALParam);
}

void BeginUpdateBar() {
  // The old value is tested, so only the outermost begin sends the (0, 0) message.
  if (UpdateBarLock++ == 0) SendUpdateBarMessage(0, 0);
}

// After two begins, EndUpdateBar(true) lowers the lock to 1 and sends nothing, then
// EndUpdateBar(false) sends (1, 0): the ARepaint of the outermost end is the one that counts.
// Without a begin the lock stays at 0 and the message is still sent.
void EndUpdateBar(bool ARepaint) {
  if (UpdateBarLock > 0) --UpdateBarLock;
  NotifyUpdateBar(ARepaint);
}

void NotifyUpdateBar(bool ARepaint) {
  if (UpdateBarLock == 0) SendUpdateBarMessage(1, ARepaint ? 1 : 0);
}

int UpdateBarLockCount() { return UpdateBarLock; }

// ---- checks, focus and messages -----------------------------------------------------------

QString GetControlLabelCaption(const QWidget* AControl) {
  if (!AControl || !AControl->parentWidget()) return {};
  // The label must be a sibling of the control and have it as its buddy; a label that merely
  // stands beside it is not found.
  for (const QLabel* label : AControl->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (label->buddy() != AControl) continue;
    QString caption = label->text();
    // Only the first colon and the first ampersand go: "&Nome:" becomes "Nome".
    const qsizetype colon = caption.indexOf(u':');
    if (colon >= 0) caption.remove(colon, 1);
    const qsizetype amp = caption.indexOf(u'&');
    if (amp >= 0) caption.remove(amp, 1);
    return caption;
  }
  return {};
}

namespace {

// Answers false, leaving AText alone, for a control that is not one of these editors. Combo boxes
// are among those, which is why CheckControlText handles them on its own.
bool ControlText(const QWidget* AControl, QString& AText) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(AControl)) {
    AText = edit->text();
    return true;
  }
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(AControl)) {
    AText = memo->toPlainText();
    return true;
  }
  if (const auto* memo = qobject_cast<const QTextEdit*>(AControl)) {
    AText = memo->toPlainText();
    return true;
  }
  return false;
}

// Always false, so that a check can notify and return in one statement.
bool Fail(QWidget* AControl, int AId, const QStringList& AArgs = {}) {
  NotifyControlMessage(AControl, AId, AArgs);
  return false;
}

}  // namespace

// The flags are tested in a fixed order and the first failure is shown and ends the check, so the
// user sees one message at a time. Combo boxes know only the Required flag; a control of another
// kind passes.
bool CheckControlText(QWidget* AControl, int AFlags) {
  using namespace TSCheckFlag;
  const bool allowEmpty = !(AFlags & Required);
  QString text;
  if (ControlText(AControl, text)) {
    if ((AFlags & Required) && text.isEmpty()) {
      const QString caption = GetControlLabelCaption(AControl);
      return caption.isEmpty() ? Fail(AControl, 9882) : Fail(AControl, 9878, {caption});
    }
    if (AFlags & ValidFileName) {
      // The check gets a copy, so the message quotes the text as typed.
      QString name = text;
      if (!IsValidFileName(name, allowEmpty, false)) return Fail(AControl, 9106, {text});
    }
    if (AFlags & ValidPath) {
      const QFileInfo info(text);
      // "report/giugno.pdf" gives the folder "report" and the name "giugno.pdf". A text without a
      // slash gives an empty folder, where QFileInfo::path() would answer ".".
      const QString folder = text.contains(u'/') ? info.path() : QString();
      if (!NetDirectoryExists(folder, allowEmpty)) return Fail(AControl, 9110, {folder});
      QString name = info.fileName();
      if (!IsValidFileName(name, allowEmpty, false)) return Fail(AControl, 9106, {name});
    }
    if ((AFlags & ExistingFile) && !NetFileExists(text, allowEmpty)) return Fail(AControl, 9101, {text});
    if ((AFlags & ExistingFolder) && !NetDirectoryExists(text, allowEmpty)) return Fail(AControl, 9103, {text});
    if ((AFlags & MinLength8) && text.size() < 8) return Fail(AControl, 9151);
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(AControl)) {
    if ((AFlags & Required) && combo->currentText().isEmpty()) {
      const QString caption = GetControlLabelCaption(AControl);
      return caption.isEmpty() ? Fail(AControl, 9886) : Fail(AControl, 9879, {caption});
    }
  }
  return true;
}

void NotifyControlMessage(QWidget* AControl, int AMessageId, const QStringList& AArgs) {
  // Comes before the message, so that the control is in view while the user reads about it. An
  // AMessageId of 0 reveals the control without a message.
  RevealControl(AControl);
  if (AMessageId != 0) ShowEventMessage(AMessageId, AArgs, false);
  auto* combo = qobject_cast<QComboBox*>(AControl);
  // The list drops down only if the combo box really got the focus and is not open already.
  if (combo && combo->hasFocus() && combo->view() && !combo->view()->isVisible()) combo->showPopup();
}

bool CanFocus(const QWidget* AControl) {
  // isVisible() is false when an ancestor is hidden, so a control on a tab page that is not the
  // current one cannot take the focus.
  return AControl && AControl->isEnabled() && AControl->isVisible() && AControl->focusPolicy() != Qt::NoFocus;
}

void RevealControl(QWidget* AControl) {
  if (!AControl) return;
  // QTabWidget keeps its pages in an inner QStackedWidget. Climbing from the control, the child
  // found directly under such a stack is therefore the page to show; the climb ends at the first
  // tab widget. A stack outside a tab widget is passed over.
  for (QWidget* child = AControl; child && child->parentWidget(); child = child->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
    if (!stack) continue;
    if (auto* pages = qobject_cast<QTabWidget*>(stack->parentWidget())) {
      pages->setCurrentWidget(child);
      break;
    }
  }
  // Tested after the page switch, since until then the control counts as invisible.
  if (CanFocus(AControl)) AControl->setFocus();
}

void TrySetFocus(QWidget* AControl, bool AFocus) {
  if (AFocus && CanFocus(AControl)) AControl->setFocus();
}

// A refused key is also set to the null character, so the caller can pass AKey on without looking
// at the result. Signs are accepted at any place, as only the single key is seen here.
bool FilterNumericKey(QChar& AKey, bool AAllowDecimal) {
  const QChar backspace(8);
  if (AKey.isDigit() || AKey == backspace || AKey == u'+' || AKey == u'-') return true;
  if (AAllowDecimal && AKey == UserFormatSettings().DecimalSeparator) return true;
  AKey = QChar(0);
  return false;
}

namespace {

// Follows the keys held down in every window of the program; Qt reads no key state of
// its own.
class TSKeyTracker : public QObject {
 public:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(AEvent);
      // A key held down repeats as release and press pairs, which would make it drop out of the
      // set for a moment.
      if (!key->isAutoRepeat()) {
        if (AEvent->type() == QEvent::KeyPress)
          Down.insert(key->key());
        else
          Down.remove(key->key());
      }
    } else if (AEvent->type() == QEvent::ApplicationDeactivate) {
      // Once another program is active, the releases go there; without this the keys would stay
      // down here for good.
      Down.clear();
    }
    // The base filter answers false, so the events go on to their targets.
    return QObject::eventFilter(AObject, AEvent);
  }
  QSet<int> Down;
};

// Needs the application object, which becomes the tracker's parent and deletes it. Installed on
// the application, the filter sees the events of all its widgets.
TSKeyTracker& KeyTracker() {
  static TSKeyTracker* tracker = [] {
    auto* t = new TSKeyTracker;
    t->setParent(qApp);
    qApp->installEventFilter(t);
    return t;
  }();
  return *tracker;
}

}  // namespace

bool IsCtrlKeyPressed(QChar AKey) {
  const QSet<int>& down = KeyTracker().Down;  // following from the first question on
  // Asks the platform for the present state of the modifiers, which may be newer than the last
  // event handled.
  if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) return false;
  // Qt's key codes for Latin letters are those of the capitals: 'c' (0x63) is looked up as 'C'
  // (0x43), the value of Key_C.
  return down.contains(AKey.toUpper().unicode()) || down.contains(AKey.unicode());
}

// A quote of the other kind inside a literal is plain text: "l'ora" in double quotes is valid,
// while a lone apostrophe outside them leaves the literal open. An empty format answers ADefault.
bool IsValidDateTimeFormat(const QString& AFormat, const TFormatSettings& ASettings, bool ADefault) {
  Q_UNUSED(ASettings);
  if (AFormat.isEmpty()) return ADefault;
  // The date formatter's only failure is a quoted literal that is never closed.
  QChar quote;
  for (const QChar c : AFormat) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    }
  }
  return quote.isNull();
}

// With "-" as the date separator, "dd/mm/yyyy" becomes "dd-MM-yyyy".
QString DatePickerFormat(const TFormatSettings& ASettings) {
  // Months are "m" in the settings' formats and "M" in the picker's; "/" stands for the
  // settings' date separator.
  QString format;
  for (const QChar c : ASettings.ShortDateFormat) {
    if (c == u'm' || c == u'M') format += u'M';
    else if (c == u'/' && !ASettings.DateSeparator.isNull()) format += ASettings.DateSeparator;
    else format += c;
  }
  return format;
}

QWidget* FindFirstTabControl(QWidget* AContainer) {
  if (!AContainer) return nullptr;
  // The tab chain runs through the whole window; the first focusable widget after the
  // container that lies inside it is its first control.
  QWidget* w = AContainer->nextInFocusChain();
  // The focus chain is a ring, so the search ends when it comes back to the container.
  while (w && w != AContainer) {
    // isHidden() rather than isVisible() lets this work on a container not yet shown, whose
    // controls are not visible but not explicitly hidden either.
    if (AContainer->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden())
      return w;
    w = w->nextInFocusChain();
  }
  return nullptr;
}

// Walks the ring of the focus chain until it is back at AControl; if nothing suits, the focus
// stays where it is. AWithin widens or narrows the search, which otherwise covers the control's
// parent.
void FocusNextControl(QWidget* AControl, bool AForward, bool ACheckTabStop, QWidget* AWithin) {
  if (!AControl || !AControl->parentWidget()) return;
  QWidget* parent = AWithin ? AWithin : AControl->parentWidget();
  QWidget* w = AForward ? AControl->nextInFocusChain() : AControl->previousInFocusChain();
  while (w && w != AControl) {
    // The control's own children are skipped, otherwise the focus could land on an inner part of
    // the same control.
    if (parent->isAncestorOf(w) && !AControl->isAncestorOf(w) && w->isEnabled() && w->isVisible() &&
        (!ACheckTabStop || (w->focusPolicy() & Qt::TabFocus))) {
      w->setFocus(AForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
    w = AForward ? w->nextInFocusChain() : w->previousInFocusChain();
  }
}

bool IsControlWithin(const QWidget* AContainer, const QWidget* AControl) {
  return AContainer && AControl && AContainer != AControl && AContainer->isAncestorOf(AControl);
}

namespace {
// Counts steps along the focus chain from the window, so each call may walk the whole ring. The
// window itself answers -1.
int TabPosition(QWidget* AControl) {
  QWidget* window = AControl->window();
  int position = 0;
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain(), ++position)
    if (w == AControl) return position;
  return -1;
}
}  // namespace

// Negative when A comes first: positions 2 and 5 give -3. Both must be in the same window, since
// positions are counted per window.
int CompareTabOrder(QWidget* A, QWidget* B) {
  if (A == B) return 0;
  return TabPosition(A) - TabPosition(B);
}

// ---- silent setters ---------------------------------------------------------------------------

bool SetCheckedSilent(QWidget* AControl, bool AChecked) {
  if (auto* button = qobject_cast<QAbstractButton*>(AControl)) {
    // Holds back the button's signals until the end of the block, so handlers do not take the
    // change for a click by the user.
    const QSignalBlocker blocker(button);
    button->setChecked(AChecked);
  }
  return AChecked;
}

void SetEditTextSilent(QLineEdit* AEdit, const QString& AText) {
  if (!AEdit) return;
  const QSignalBlocker blocker(AEdit);
  AEdit->setText(AText);
}

void SetTrackBarPositionSilent(QAbstractSlider* ATrackBar, int APosition) {
  if (!ATrackBar) return;
  const QSignalBlocker blocker(ATrackBar);
  ATrackBar->setValue(APosition);
}

// A selection already made is kept; the search runs only while nothing is current. An item without
// pointer data reads as null and so matches a null AObject.
void SelectComboBoxObject(QComboBox* ACombo, const void* AObject) {
  if (!ACombo || ACombo->currentIndex() >= 0) return;
  for (int i = 0; i < ACombo->count(); ++i) {
    if (ACombo->itemData(i).value<void*>() == AObject) {
      ACombo->setCurrentIndex(i);
      return;
    }
  }
}

void AddComboBoxHistory(QComboBox* ACombo) {
  if (!ACombo) return;
  // Read before the removal, which may change the current text. With A, B, C and B chosen, the
  // list becomes B, A, C.
  const QString text = ACombo->currentText();
  const int found = ACombo->findText(text, Qt::MatchExactly);
  if (found >= 0) ACombo->removeItem(found);
  ACombo->insertItem(0, text);
  ACombo->setCurrentIndex(0);
}

void FillFontSizeComboBox(QComboBox* ACombo, bool AWithAutomatic) {
  if (!ACombo) return;
  ACombo->clear();
  // This entry shifts the others by one: "Normali" is at index 4 with it and at 3 without, so an
  // index has meaning only together with AWithAutomatic.
  if (AWithAutomatic) ACombo->addItem(QStringLiteral("Automatici"));
  ACombo->addItems({QStringLiteral("Molto più piccoli"), QStringLiteral("Più piccoli"), QStringLiteral("Un pò più piccoli"),
                    QStringLiteral("Normali"), QStringLiteral("Un pò più grandi"), QStringLiteral("Più grandi"),
                    QStringLiteral("Molto più grandi")});
}

void SetScrollBarParams(QScrollBar* AScrollBar, int AMin, int AMax, int APageSize, int APosition) {
  if (!AScrollBar) return;
  if (AMax - AMin < AScrollBar->pageStep()) AScrollBar->setPageStep(0);
  // The range comes before the value, because setValue() clamps to it: going from 0..10 to 0..100,
  // position 50 would otherwise end at 10.
  AScrollBar->setRange(AMin, AMax);
  AScrollBar->setValue(APosition);
  AScrollBar->setPageStep(APageSize);
}

void SetCalendarFirstDayOfWeek(QDateTimeEdit* ACalendar, int ABeginOfWeek) {
  // Days run from 1 for Monday to 7 for Sunday, as in Qt::DayOfWeek; other values are ignored.
  if (!ACalendar || ABeginOfWeek < 1 || ABeginOfWeek > 7) return;
  // A QDateTimeEdit has no calendar widget until its popup is turned on.
  if (!ACalendar->calendarWidget()) ACalendar->setCalendarPopup(true);
  ACalendar->calendarWidget()->setFirstDayOfWeek(static_cast<Qt::DayOfWeek>(ABeginOfWeek));
}

void ResetMemoFormatRect(QPlainTextEdit* AMemo) {
  if (!AMemo) return;
  AMemo->document()->setDocumentMargin(0);
  AMemo->viewport()->update();
}

// Goes down through all levels; the container itself keeps its state.
void EnableChildControls(QWidget* AContainer, bool AEnabled) {
  if (!AContainer) return;
  for (QWidget* child : AContainer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->setEnabled(AEnabled);
    const bool hasChildren = !child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
    // EnableControl is for the controls without children. A line edit is named apart because it
    // can hold child widgets, such as its clear button.
    if (qobject_cast<QLineEdit*>(child) || !hasChildren) EnableControl(child, AEnabled, false, true);
    EnableChildControls(child, AEnabled);
  }
}

void UpdatePageControlHelpContext(QTabWidget* APageControl) {
  if (!APageControl) return;
  QWidget* page = APageControl->currentWidget();
  // Copies the current page's value, so it must be called again after each change of page. A page
  // without the property gives 0.
  APageControl->setProperty("helpContext", page ? page->property("helpContext").toInt() : 0);
}

// ---- texts and filters --------------------------------------------------------------------------

QString GetSeparatorCaption(QChar AChar) {
  if (AChar.unicode() == 0) return QStringLiteral("{nessuno}");
  if (AChar == u'\t') return QStringLiteral("{tabulatore}");
  if (AChar == u' ') return QStringLiteral("{spazio}");
  return QString(AChar);
}

QString GetLongDayName(int ADay) {
  if (ADay < 1 || ADay > 7) return {};
  // Day 7 reads entry 0 of the names, days 1 to 6 read the entry of their own number.
  return Capitalize(UserFormatSettings().LongDayNames[ADay % 7], true);
}

QString GetLongMonthName(int AMonth) {
  if (AMonth < 1 || AMonth > 12) return {};
  return Capitalize(UserFormatSettings().LongMonthNames[AMonth - 1], true);
}

QString GetFileKindCaption(const QString& AKind) {
  return Capitalize(JoinWords(QStringLiteral("File"), AKind, Product().LocaleID()), false);
}

QString FormatFileFilter(const QString& ACaption, const QString& AMask) {
  // The mask is written twice, once for the reader and once after the bar as the pattern. Both
  // values are filled in by one call, so a "%2" inside the caption stays as it is.
  return QStringLiteral("%1 (%2)|%2").arg(ACaption, AMask);
}

QString GetFileFilter(const QString& ACaption, const QString& AMask) { return FormatFileFilter(ACaption, AMask); }

QString GetMultiMaskFileFilter(const QString& ACaption, const QStringList& AMasks) {
  return GetFileFilter(ACaption, AMasks.join(u';'));
}

QString CustomFileKindCaption(TSCustomFileKind AKind) {
  // Indexed by the enumeration's ordinal: the texts must follow its order, and a new kind needs
  // its text here or the read runs past the end. The same holds for the tables of
  // PatternObjectKindCaption and GetCustomFileImageIndex.
  static const char16_t* const Captions[] = {u"Query", u"Package", u"Area di lavoro"};
  return QString::fromUtf16(Captions[Ord(AKind)]);
}

QString PatternObjectKindCaption(TSPatternObjectKind AKind) {
  static const char16_t* const Captions[] = {u"Stile grafico", u"Copertina",    u"Filtro",      u"Intestazione",
                                             u"Intestazione/piè di pagina", u"Stile report", u"Stile foglio",
                                             u"Query SQL"};
  return QString::fromUtf16(Captions[Ord(AKind)]);
}

QString GetCustomFileFilter(TSCustomFileKind AKind) {
  return GetFileFilter(GetFileKindCaption(CustomFileKindCaption(AKind).toLower()),
                       u"*"_s + TSProduct::GetCustomFileExt(AKind, true));
}

QString GetCustomFilesFilter() {
  QStringList masks;
  for (TSCustomFileKind kind : EnumValues<TSCustomFileKind>())
    masks << u"*"_s + TSProduct::GetCustomFileExt(kind, true);
  // The first entry takes the masks of all kinds together; one entry for each kind follows.
  QString filter = GetMultiMaskFileFilter(GetFileKindCaption(Product().ProductName), masks);
  for (TSCustomFileKind kind : EnumValues<TSCustomFileKind>()) filter += u'|' + GetCustomFileFilter(kind);
  return filter;
}

QString GetPatternFileFilter(TSPatternObjectKind AKind) {
  return GetFileFilter(GetFileKindCaption(PatternObjectKindCaption(AKind).toLower()),
                       u"*"_s + TSProduct::GetPatternObjectExt(AKind, true));
}

QString GetPictureFilesFilter() {
  return QStringLiteral(
      "Tutte le immagini (*.bmp;*.emf;*.gif;*.ico;*.jpg;*.jpeg;*.png;*.wmf)|*.bmp;*.emf;*.gif;*.ico;*.jpg;*.jpeg;*.png;*.wmf"
      "|Bitmap di Windows (*.bmp)|*.bmp"
      "|Enhanced metafile di Windows (*.emf)|*.emf"
      "|File GIF (Graphics Interchange Format) (*.gif)|*.gif"
      "|File icona (*.ico)|*.ico"
      "|File di interscambio JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg"
      "|File PNG (Portable Network Graphics) (*.png)|*.png"
      "|Metafile di Windows (*.wmf)|*.wmf"
      "|Tutti i file (*.*)|*.*");
}

// Turns "caption|masks" pairs into Qt's filters: "Testo (*.txt;*.csv)|*.txt;*.csv" becomes "Testo
// (*.txt *.csv)".
QStringList ToNameFilters(const QString& AFilter) {
  const QStringList parts = AFilter.split(u'|');
  QStringList filters;
  // A last part without its masks is ignored, so an empty filter gives an empty list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // Qt reads the patterns from the caption's last parentheses, separated by spaces: the
    // caption's own list (separated by ";") gives way to the entry's masks in that form.
    QStringList masks;
    for (const QString& mask : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QString trimmed = mask.trimmed();
      // "All files" takes also the names without an extension.
      if (!trimmed.isEmpty()) masks << (trimmed == u"*.*" ? u"*"_s : trimmed);
    }
    QString caption = parts[i].trimmed();
    const qsizetype open = caption.lastIndexOf(u'(');
    // Only closing parentheses that hold a pattern are cut: "File GIF (Graphics Interchange
    // Format) (*.gif)" keeps the first pair.
    if (open > 0 && caption.endsWith(u')') && caption.sliced(open).contains(u'*'))
      caption = caption.left(open).trimmed();
    filters << caption + u" ("_s + masks.join(u' ') + u')';
  }
  return filters;
}

QString GetPageCaption(int APage, int APageCount) {
  const auto number = [](int AValue) {
    QString digits = QString::number(std::abs(AValue));
    // Goes from right to left so that the places still to come do not shift: 1234567 gets its
    // separators at 4 and then at 1. The test i > 0 keeps one from standing before the first
    // digit, and the minus is added afterwards for the same reason.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, UserFormatSettings().ThousandSeparator);
    return AValue < 0 ? u'-' + digits : digits;
  };
  return QStringLiteral("Pagina ") + number(APage) + QStringLiteral(" di ") + number(APageCount);
}

QString GetCaptionWithDescription(const QString& ACaption, const QString& ADescription) {
  return ADescription.isEmpty() ? ACaption : ACaption + QStringLiteral(" (") + ADescription + u')';
}

int GetCustomFileImageIndex(TSCustomFileKind AKind) {
  static constexpr int Indexes[] = {68, 57, 92};
  return Indexes[Ord(AKind)];
}

// ---- files and the desktop -------------------------------------------------------------------

void OpenExternalLink(const QString& ATarget) {
  BeginWait();
  struct EndOnExit {
    // The destructor ends the wait on both ways out, the early return for a refused target
    // included.
    ~EndOnExit() { EndWait(); }
  } endOnExit;
  NotifyStatus(6531, {ATarget});
  // The target is opened whole: splitting "program?arguments" would let data run programs.
  const TSShellTarget target = ClassifyShellTarget(ATarget, {});
  if (target.Kind == TSShellTargetKind::stkRefused) {
    const QFileInfo info(ATarget);
    if (ATarget.startsWith(u'/') && !info.exists())
      ShowEventMessage(9101, {ATarget}, false);
    else
      ShowEventMessage(9111, {ATarget}, false);
    return;
  }
  ShellExecuteInThread(ATarget, {});
}

void ShowFileInExplorer(const QString& AFolder, const QString& AFileName) {
  // A path that is not an existing folder is passed over without a message.
  if (!QFileInfo(AFolder).isDir()) return;
  // The file manager is opened on the folder; naming the file to select would need a
  // command line, which the program never builds.
  ShellExecuteInThread(QFileInfo(AFolder).absoluteFilePath(), {});
  Q_UNUSED(AFileName);
}

bool DeleteFileOrNotify(const QString& AFileName) {
  // Removing a file that does not exist fails as well and shows the message.
  if (QFile::remove(AFileName)) return true;
  ShowEventMessage(9116, {AFileName}, false);
  return false;
}

bool MoveFileOrNotify(const QString& AOldName, const QString& ANewName) {
  // QFile::rename() does not overwrite: an existing ANewName makes it fail, and the message names
  // the old file.
  if (QFile::rename(AOldName, ANewName)) return true;
  ShowEventMessage(9117, {AOldName}, false);
  return false;
}

QString UNCToDrivePath(const QString& APath) { return APath; }
