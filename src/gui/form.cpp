// The base form: remembered bounds, default bounds, edit menus and density changes.
#include "gui/form.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QWindow>

#include <cmath>
#include <map>
#include <memory>
#include <typeindex>

#include "foundation/messages.h"
#include "gui/controlhelpers.h"
#include "gui/frame.h"
#include "gui/menus.h"
#include "gui/statusbar.h"

namespace {

// Process-wide, in memory only: a window reopens where the last one of its class closed.
std::map<std::type_index, std::unique_ptr<TSFormBounds>>& BoundsDictionary() {
  // The map is built on first use. References handed out by AcquireFormBounds point into these
  // entries, so they dangle once the entry is erased or ClearFormBounds runs.
  static std::map<std::type_index, std::unique_ptr<TSFormBounds>> dictionary;
  return dictionary;
}

// A null widget, such as the calling form of a window opened when none was active, falls back to
// the primary screen.
QScreen* ScreenOf(const QWidget* AWidget) {
  QScreen* screen = AWidget ? AWidget->screen() : nullptr;
  return screen ? screen : QGuiApplication::primaryScreen();
}

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundHalfEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

bool IsMdiChild(const QWidget* AForm) { return qobject_cast<QMdiSubWindow*>(AForm->parentWidget()) != nullptr; }

}  // namespace

TfrmForm::TfrmForm(QWidget* AParent) : QDialog(AParent) {
  // The most recently active window calls this one; its monitor places it.
  FCallingForm = QApplication::activeWindow();
  if (FCallingForm == this) FCallingForm = nullptr;
  ApplyDefaultFont(this);
  // The baseline that ScreenChanged compares against to tell a density change from a mere change
  // of monitor.
  FLastPixelsPerInch = PixelsPerInch();
}

TfrmForm::~TfrmForm() = default;

void TfrmForm::SetBorderStyle(TSBorderStyle AStyle) {
  FBorderStyle = AStyle;
  setSizeGripEnabled(false);
  // Qt hides a visible window when its flags change, so the style belongs before the form is
  // shown.
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, !IsSizeable());
}

bool TfrmForm::IsSizeable() const {
  return FBorderStyle == TSBorderStyle::bsSizeable || FBorderStyle == TSBorderStyle::bsSizeToolWin;
}

int TfrmForm::PixelsPerInch() const { return ControlPixelsPerInch(this); }

int TfrmForm::ScaledPixels(int APixels) const { return ScaleControlPixels(this, APixels); }

void TfrmForm::SetFormChanged(bool AValue) {
  FFormChanged = AValue;
  UpdateBar();
}

// Centres the form in the work area of the calling form's screen. For a sizeable form with ratios
// of 0.8, a work area of 1920 x 1040 at 0,0 and a factor of 1, this gives 1536 x 832 at 192,104.
QRect TfrmForm::GetDefaultBounds() const {
  QScreen* screen = ScreenOf(FCallingForm);
  // The form's density relative to that screen's; the lower limit of 1.0 keeps the division from
  // failing on a screen that reports zero.
  const double a = static_cast<double>(PixelsPerInch()) / std::max(1.0, screen->logicalDotsPerInchY());
  const QRect work = screen->availableGeometry();
  int left = 0, top = 0, width = 0, height = 0;
  if (IsSizeable()) {
    // A ratio of 0 keeps the form's current size in that direction.
    const int w = DefaultWidthRatio() == 0 ? this->width() : RoundHalfEven(work.width() * DefaultWidthRatio());
    const int h = DefaultHeightRatio() == 0 ? this->height() : RoundHalfEven(work.height() * DefaultHeightRatio());
    left = work.left() + (work.width() - w) / 2;
    top = work.top() + (work.height() - h) / 2;
    width = RoundHalfEven(w * a);
    height = RoundHalfEven(h * a);
  } else {
    width = this->width();
    height = this->height();
    // A fixed-size form keeps its size and is only centred: at 400 x 300 in the same work area it
    // lands at 760,370.
    left = work.left() + (work.width() - RoundHalfEven(width / a)) / 2;
    top = work.top() + (work.height() - RoundHalfEven(height / a)) / 2;
  }
  return QRect(left, top, width, height);
}

TSFormBounds& TfrmForm::AcquireFormBounds(TfrmForm& AForm) {
  auto& dictionary = BoundsDictionary();
  // typeid looks at the object's real class, so each derived form class has its own entry, shared
  // by its instances.
  const std::type_index key(typeid(AForm));
  auto found = dictionary.find(key);
  // The whole rectangle has to lie on the calling form's screen; one that sticks out over an edge
  // is dropped too. An entry that no longer follows the calling form is kept wherever it lies.
  if (found != dictionary.end() && found->second->FollowCallingForm &&
      !ScreenOf(AForm.FCallingForm)->geometry().contains(found->second->BoundsRect)) {
    dictionary.erase(found);
    // Erasing invalidates the iterator; setting it to the end sends control on to the creation
    // below.
    found = dictionary.end();
  }
  if (found != dictionary.end()) {
    TSFormBounds& bounds = *found->second;
    if (AForm.IsSizeable()) {
      const int ppi = AForm.PixelsPerInch();
      if (ppi != bounds.PixelsPerInch) {
        bounds.BoundsRect.setWidth(MulDiv(bounds.BoundsRect.width(), ppi, bounds.PixelsPerInch));
        bounds.BoundsRect.setHeight(MulDiv(bounds.BoundsRect.height(), ppi, bounds.PixelsPerInch));
      }
    } else {
      // A fixed-size form only remembers its position.
      bounds.BoundsRect.setSize(AForm.size());
    }
    return bounds;
  }
  auto bounds = std::make_unique<TSFormBounds>();
  bounds->BoundsRect = AForm.GetDefaultBounds();
  bounds->FollowCallingForm = true;
  bounds->PixelsPerInch = AForm.PixelsPerInch();
  return *dictionary.emplace(key, std::move(bounds)).first->second;
}

// A pure lookup: unlike AcquireFormBounds it neither creates, drops nor rescales an entry, and
// gives nullptr for a class without one.
const TSFormBounds* TfrmForm::FindFormBounds(const TfrmForm& AForm) {
  const auto found = BoundsDictionary().find(std::type_index(typeid(AForm)));
  return found == BoundsDictionary().end() ? nullptr : found->second.get();
}

void TfrmForm::ClearFormBounds() { BoundsDictionary().clear(); }

void TfrmForm::showEvent(QShowEvent* AEvent) {
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window. They must not clear the changed flag or move the form.
  if (!AEvent->spontaneous()) {
    if (!FLoaded) {
      FLoaded = true;
      // Done at the first show rather than in the constructor, because derived constructors have
      // by then created their controls and the native window can exist.
      InstallEditContextMenus(this);
      if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, [this] { ScreenChanged(); });
    }
    DoShow();
  }
  QDialog::showEvent(AEvent);
}

void TfrmForm::DoShow() {
  // Runs at every show by the program, so a form that is reused starts unchanged again. The bounds
  // come before UpdateLayout, which can then work with the final size.
  SetFormChanged(false);
  UpdateCaption();
  if (KeepsBounds() && !IsMdiChild(this)) SetNormalBounds(this, AcquireFormBounds(*this).BoundsRect);
  UpdateLayout();
}

void TfrmForm::done(int AResult) {
  // Set before DoClose so that overrides can already read ModalResult(); it stays set when the
  // close fails.
  setResult(AResult);
  try {
    DoClose(AResult);
  } catch (const std::exception& e) {
    // A failed close keeps the window open; the failure is reported like any other.
    NotifyException(e);
    return;
  }
  QDialog::done(AResult);
}

// QDialog sends Escape and the close box here, so those ways out also run DoClose and remember the
// bounds.
void TfrmForm::reject() { done(TSModalResult::mrCancel); }

void TfrmForm::DoClose(int AResult) {
  Q_UNUSED(AResult);
  // A form that was never shown has no place of its own to remember.
  if (!FLoaded || !KeepsBounds() || IsMdiChild(this)) return;
  TSFormBounds& bounds = AcquireFormBounds(*this);
  bounds.BoundsRect = geometry();
  // Can only turn the flag off. Once a form closes on another screen than its calling form's, its
  // place is kept there; without a calling form the primary screen is compared.
  if (bounds.FollowCallingForm) bounds.FollowCallingForm = ScreenOf(this) == ScreenOf(FCallingForm);
  bounds.PixelsPerInch = PixelsPerInch();
}

void TfrmForm::InstallEditContextMenus(QWidget* AParent) {
  // Walks the tree one level at a time and recurses, so that a combo box handled here can keep its
  // inner widgets out of the walk.
  for (QWidget* child : AParent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool edit = qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
                      qobject_cast<QPlainTextEdit*>(child) || qobject_cast<QTextEdit*>(child);
    // A control whose policy was already changed keeps its own menu, and a second pass does not
    // connect twice.
    if (edit && child->contextMenuPolicy() == Qt::DefaultContextMenu) {
      child->setContextMenuPolicy(Qt::CustomContextMenu);
      // With the child as context object the connection ends when it is destroyed, so the captured
      // pointer is not used afterwards.
      connect(child, &QWidget::customContextMenuRequested, child, [child](const QPoint& APos) {
        bool handled = false;
        Menus().CustomEditContextPopup(child, APos, handled);
      });
      if (auto* combo = qobject_cast<QComboBox*>(child)) {
        // The combo box's own edit menu is never shown: its line edit asks the combo's.
        if (QLineEdit* line = combo->lineEdit()) {
          line->setContextMenuPolicy(Qt::CustomContextMenu);
          connect(line, &QWidget::customContextMenuRequested, combo, [combo](const QPoint& APos) {
            bool handled = false;
            Menus().CustomEditContextPopup(combo, APos, handled);
          });
        }
        continue;
      }
    }
    if (qobject_cast<TSFrame*>(child)) child->setFocusPolicy(Qt::NoFocus);
    InstallEditContextMenus(child);
  }
}

bool TfrmForm::event(QEvent* AEvent) {
  if (AEvent->type() == UpdateBarEventType) {
    UpdateBar();
    return true;
  }
  return QDialog::event(AEvent);
}

void TfrmForm::ScreenChanged() {
  const int ppi = PixelsPerInch();
  if (ppi == FLastPixelsPerInch) return;
  const int old = FLastPixelsPerInch;
  // Stored before the handlers run, so a further screen signal at the same density during the
  // resize returns early.
  FLastPixelsPerInch = ppi;
  FormBeforeMonitorDpiChanged(old, ppi);
  FormAfterMonitorDpiChanged(old, ppi);
}

void TfrmForm::FormBeforeMonitorDpiChanged(int AOldDPI, int ANewDPI) {
  Q_UNUSED(AOldDPI);
  Q_UNUSED(ANewDPI);
  // The wait state and the suspended painting last until FormAfterMonitorDpiChanged ends them, so
  // the two calls must come as a pair.
  BeginWait();
  SetRedraw(this, false);
}

void TfrmForm::FormAfterMonitorDpiChanged(int AOldDPI, int ANewDPI) {
  // Undoes the Before step in reverse order on leaving the method, also when a step below throws.
  struct EndOnExit {
    QWidget* Form;
    ~EndOnExit() {
      SetRedraw(Form, true);
      EndWait();
    }
  } end{this};
  ApplyDefaultFont(this);
  ApplyMonitorDpiChange(this, AOldDPI, ANewDPI, QRect());
  // findChildren searches the whole tree, so nested frames are told as well, before the form's own
  // layout is computed.
  for (TSFrame* frame : findChildren<TSFrame*>()) frame->UpdatePixelsPerInch(AOldDPI, ANewDPI);
  UpdateLayout();
}
