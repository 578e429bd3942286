// Bar managers, bar buttons and the small bar items.
#include "gui/barmanager.h"

#include <QApplication>
#include <QBuffer>
#include <QSignalBlocker>

#include <climits>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QCursor>
#include <QScreen>
#include <QToolBar>
#include <QTreeView>

#include "gui/controlhelpers.h"
#include "platform/registry.h"

// Keeps a form's tool bars, menus and bar buttons in step with one shared set of bar preferences,
// and stores the window layout with the menus' usage data. A manager enters the global list when
// built, copies the shared settings in ApplyPrefs and pushes them on through Refresh, which finds
// bars, buttons and menus among the form's children each time. Buttons keep up to three PNG
// pictures and build their icon anew for each glyph size asked for. The designed layout has to be
// captured before a stored one is restored, because ResetOldLayout goes back to it. The remaining
// classes are small items for bars: a widget container, a tree combo and a font size box.
int IconKindSize(TSIconKind AKind) { return 16 + 8 * Ord(AKind); }

// Built on the first call; callers all get the same object by reference, so a change reaches a
// manager only once its ApplyPrefs copies it.
TSBarSettings& BarSettings() {
  static TSBarSettings settings;
  return settings;
}

namespace {
// A static inside the function exists from its first use, so a manager can register whatever the
// order in which other statics are built.
QList<TSBarManager*>& ManagerList() {
  static QList<TSBarManager*> list;
  return list;
}
// Layouts carry their format version, so that a layout of another build is refused
// instead of half applied.
constexpr int LayoutVersion = 1;
// The menus' usage data sits beside the layout, under the layout's value name and this.
constexpr QLatin1String UsageValueSuffix("Usage");
}  // namespace

const QList<TSBarManager*>& BarManagers() { return ManagerList(); }

void RefreshBarManagers() {
  for (TSBarManager* manager : ManagerList()) manager->Refresh();
}

// ---- manager --------------------------------------------------------------------------------

TSBarManager::TSBarManager(QWidget* AForm) : QObject(AForm), FForm(AForm) {
  if (AForm) FFont = AForm->font();
  ManagerList().append(this);
}

// Leaving the list here keeps RefreshBarManagers from calling a destroyed manager.
TSBarManager::~TSBarManager() { ManagerList().removeOne(this); }

QMainWindow* TSBarManager::MainWindow() const { return qobject_cast<QMainWindow*>(FForm.data()); }

// Searched afresh on each call, so bars added later are found too; without a form the list is
// empty.
QList<QToolBar*> TSBarManager::Bars() const {
  return FForm ? FForm->findChildren<QToolBar*>() : QList<QToolBar*>();
}

QList<TSBarButton*> TSBarManager::Buttons() const {
  return FForm ? FForm->findChildren<TSBarButton*>() : QList<TSBarButton*>();
}

void TSBarManager::ApplyPrefs() {
  if (FForm) FFont = FForm->font();
  const TSBarSettings& settings = BarSettings();
  IconKind = settings.IconKind;
  ShowFullMenusAfterDelay = settings.ShowFullMenusAfterDelay;
  MenusShowRecentItemsFirst = settings.MenusShowRecentItemsFirst;
  ShowShortCutInHint = settings.ShowShortCutInHint;
  ShowHint = settings.ShowHint;
  MenuAnimations = settings.MenuAnimations;
  // Attached menus hold a pointer to MenuUsage and read these flags when they are about to show,
  // so menus attached earlier follow the new settings too.
  MenuUsage.ShowRecentItemsFirst = MenusShowRecentItemsFirst;
  MenuUsage.ShowFullMenusAfterDelay = ShowFullMenusAfterDelay;
  Refresh();
}

void TSBarManager::Refresh() {
  // Attaching does nothing for a menu that already has its adaptive state, so repeated refreshes
  // add no second one; menus created since the last refresh are picked up here.
  if (FForm)
    for (QMenu* menu : FForm->findChildren<QMenu*>()) AttachAdaptiveMenu(menu, &MenuUsage);
  const int size = GlyphSize();
  for (QToolBar* bar : Bars()) {
    bar->setIconSize(QSize(size, size));
    bar->setFont(FFont);
    bar->setToolTipDuration(ShowHint ? -1 : 0);
  }
  for (TSBarButton* button : Buttons()) {
    button->PrepareGlyph(size);
    // The caption's mnemonic mark must not show in the hint: "&Save" with the shortcut Ctrl+S
    // becomes "Save (Ctrl+S)".
    QString tip = button->text().remove(u'&');
    if (ShowShortCutInHint && !button->shortcut().isEmpty())
      tip += QStringLiteral(" (") + button->shortcut().toString(QKeySequence::NativeText) + u')';
    button->setToolTip(ShowHint ? tip : QString());
  }
}

void TSBarManager::CaptureDesignedLayout() {
  if (QMainWindow* window = MainWindow()) FDesignedLayout = window->saveState(LayoutVersion);
}

bool TSBarManager::LoadLayoutFromRegistry() {
  QMainWindow* window = MainWindow();
  if (!window || RegistryPath.isEmpty()) return false;
  // Last chance to record the design: the restoreState below overwrites the arrangement the form
  // was built with.
  if (FDesignedLayout.isEmpty()) CaptureDesignedLayout();
  TSRegistry registry;
  if (!registry.OpenKeyReadOnly(RegistryPath) || !registry.ValueExists(RegistryValue)) return false;
  const QByteArray layout = registry.ReadBinaryData(RegistryValue);
  const QString usage = registry.ReadString(RegistryValue + UsageValueSuffix);
  // An empty or absent usage value leaves the commands recorded so far in place.
  if (!usage.isEmpty()) {
    const QStringList used = usage.split(u';', Qt::SkipEmptyParts);
    MenuUsage.Used = QSet<QString>(used.begin(), used.end());
  }
  // restoreState checks the stream and refuses it whole when it does not fit.
  return window->restoreState(layout, LayoutVersion);
}

bool TSBarManager::SaveLayoutToRegistry() {
  QMainWindow* window = MainWindow();
  if (!window || RegistryPath.isEmpty()) return false;
  TSRegistry registry;
  if (!registry.OpenKey(RegistryPath, true)) return false;
  // A QSet has no fixed order; sorting makes the same set of commands give the same stored string.
  QStringList used(MenuUsage.Used.begin(), MenuUsage.Used.end());
  used.sort();
  // The usage string is written only when the layout was, and the result is true only when both
  // succeeded.
  return registry.WriteBinaryData(RegistryValue, window->saveState(LayoutVersion)) &&
         registry.WriteString(RegistryValue + UsageValueSuffix, used.join(u';'));
}

// Acts by the release that wrote the settings: 5999999 brings the whole designed layout back,
// 6000000 to 6999999 only the bars named in AResetBelow7, and 7000000 or later nothing. Without a
// captured design it does nothing.
void TSBarManager::ResetOldLayout(int ARegistryRelease, const QStringList& AResetBelow7) {
  QMainWindow* window = MainWindow();
  if (!window || FDesignedLayout.isEmpty() || ARegistryRelease >= 7000000) return;
  if (ARegistryRelease < 6000000) {
    window->restoreState(FDesignedLayout, LayoutVersion);
    return;
  }
  // Only the named bars go back: restore the designed layout, then give every other bar
  // its loaded place again.
  const QByteArray loaded = window->saveState(LayoutVersion);
  struct TSPlace {
    Qt::ToolBarArea Area;
    bool Visible;
  };
  QHash<QToolBar*, TSPlace> designed;
  // The window takes on the designed layout just long enough to read each bar's area and
  // visibility, then returns to the loaded one.
  window->restoreState(FDesignedLayout, LayoutVersion);
  // isHidden() tells the bar's own state; isVisible() would also be false for every bar while the
  // window itself is not shown.
  for (QToolBar* bar : Bars()) designed.insert(bar, {window->toolBarArea(bar), !bar->isHidden()});
  window->restoreState(loaded, LayoutVersion);
  for (QToolBar* bar : Bars()) {
    if (!AResetBelow7.contains(bar->objectName())) continue;
    const TSPlace place = designed.value(bar);
    // For a bar the window already has, this moves it to the given area instead of adding it
    // twice.
    window->addToolBar(place.Area, bar);
    bar->setVisible(place.Visible);
  }
}

int TSBarManager::GetTopBarsHeight() const {
  QMainWindow* window = MainWindow();
  if (!window) return 0;
  // The first bar that counts replaces both extremes. With none, bottom stays below top, so the
  // test at the end gives 0 and the extremes are never subtracted.
  int top = INT_MAX, bottom = INT_MIN;
  for (QToolBar* bar : Bars()) {
    if (bar->isHidden() || window->toolBarArea(bar) != Qt::TopToolBarArea) continue;
    top = std::min(top, bar->geometry().top());
    bottom = std::max(bottom, bar->geometry().top() + bar->geometry().height());
  }
  return bottom > top ? bottom - top + 1 : 0;
}

void TSBarManager::RepaintBars() {
  for (QToolBar* bar : Bars())
    if (bar->isVisible()) bar->update();
}

void TSBarManager::RepaintMenuBar() {
  if (!FForm) return;
  for (QMenuBar* bar : FForm->findChildren<QMenuBar*>()) {
    if (!bar->isVisible()) continue;
    bar->update();
    // Stops at the first visible menu bar; hidden ones before it are passed over.
    return;
  }
}

// Both results are left untouched when AForm is null. The text is measured on AForm, while the
// glyphs are set on the buttons of the manager's own form.
void TSBarManager::PrepareGlyphs(QWidget* AForm, int& AGlyphSize, int& ATextHeight) {
  if (!AForm) return;
  ATextHeight = QFontMetrics(AForm->font()).boundingRect(QStringLiteral("Qq")).height();
  // A text height of 21 still gives 16-pixel glyphs, 22 gives 24.
  AGlyphSize = ATextHeight < 22 ? 16 : 24;
  for (TSBarButton* button : Buttons()) button->PrepareGlyph(AGlyphSize);
}

// ---- buttons ------------------------------------------------------------------------------------

TSBarButton::TSBarButton(QObject* AOwner) : QAction(AOwner) {}

// The drop-down menu is a member and is freed before the QAction base is destroyed, so the action
// has to let go of it first.
TSBarButton::~TSBarButton() {
  if (FDropDownMenu) setMenu(nullptr);
}

TSBarButton* TSBarButton::CreateAtRunTime(QObject* AOwner, bool AHasImage) {
  auto* button = new TSBarButton(AOwner);
  button->FHasImage = AHasImage;
  return button;
}

// Replaces one size's picture. Empty or undecodable bytes leave that slot empty, and the icon is
// rebuilt at the shared settings' size either way.
void TSBarButton::SetImage(TSIconKind AKind, const QByteArray& APng) {
  QByteArray& slot = FImages[Ord(AKind)];
  slot.clear();
  if (!APng.isEmpty()) {
    // Gamma chunks make the same picture look different across viewers; the copy is
    // written back without one.
    QImage image;
    if (image.loadFromData(APng, "PNG")) {
      QBuffer buffer(&slot);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
    }
  }
  FHasImage = !FImages[0].isEmpty();
  PrepareGlyph(IconKindSize(BarSettings().IconKind));
}

void TSBarButton::SetImages(const QByteArray& ASmall, const QByteArray& AMedium, const QByteArray& ALarge) {
  SetImage(TSIconKind::ikSmall, ASmall);
  SetImage(TSIconKind::ikMedium, AMedium);
  SetImage(TSIconKind::ikLarge, ALarge);
}

void TSBarButton::SetButtonStyle(TSBarButtonStyle AStyle) {
  FButtonStyle = AStyle;
  // The button's own menu is only a placeholder whose opening signals a drop-down; a menu set from
  // outside is kept, and a second call makes no new one.
  if (AStyle == TSBarButtonStyle::bsDropDown && !menu()) {
    FDropDownMenu = std::make_unique<QMenu>();
    setMenu(FDropDownMenu.get());
    QObject::connect(FDropDownMenu.get(), &QMenu::aboutToShow, this, [this] {
      // aboutToShow comes before the menu is on screen, so closing it directly would come too
      // early; the queued call runs once control is back in an event loop.
      QMetaObject::invokeMethod(FDropDownMenu.get(), &QMenu::close, Qt::QueuedConnection);
      const QPoint point = DropDownPoint();
      DropDown(point.x(), point.y());
    });
  }
  // A drop-down button becomes checkable here only if FCheckMode was set before this call.
  setCheckable(AStyle == TSBarButtonStyle::bsChecked || (AStyle == TSBarButtonStyle::bsDropDown && FCheckMode));
}

// A checked-style button keeps its state in QAction, a check-mode button in FChecked; other
// buttons always read as unchecked.
bool TSBarButton::Checked() const {
  if (FButtonStyle == TSBarButtonStyle::bsChecked) return isChecked();
  if (FCheckMode) return FChecked;
  return false;
}

void TSBarButton::SetChecked(bool AValue) {
  if (FButtonStyle == TSBarButtonStyle::bsChecked) {
    setChecked(AValue);
  } else if (FButtonStyle == TSBarButtonStyle::bsDropDown && FCheckMode) {
    FChecked = AValue;
    setCheckable(true);
    setChecked(AValue);
    // In check mode the drop-down works only while the button is checked; DropDown tests this
    // flag.
    FDropDownEnabled = AValue;
  }
  Q_EMIT changed();
}

void TSBarButton::Click() {
  if (FCheckMode && FButtonStyle == TSBarButtonStyle::bsDropDown) {
    SetChecked(!FChecked);
    // The state is ours; trigger() must not toggle the checkable action once more.
    const bool checkable = isCheckable();
    // With FChecked false, SetChecked has just made it true; a trigger() on a checkable action
    // would flip QAction's state back to false while FChecked stayed true. Handlers should read
    // Checked(), which relies on FChecked.
    setCheckable(false);
    trigger();
    setCheckable(checkable);
    return;
  }
  trigger();
}

// Uses the first bar on which the button is visible: the menu point is beside the button on a
// vertical bar and below it on a horizontal one. A button on no visible bar gets the mouse
// position.
QPoint TSBarButton::DropDownPoint() const {
  for (QObject* link : associatedObjects()) {
    auto* bar = qobject_cast<QToolBar*>(link);
    QWidget* control = bar ? bar->widgetForAction(const_cast<TSBarButton*>(this)) : nullptr;
    if (!control || !control->isVisible()) continue;
    const QRect r = control->rect();
    return control->mapToGlobal(bar->orientation() == Qt::Vertical ? r.topRight() : r.bottomLeft());
  }
  return QCursor::pos();
}

void TSBarButton::DropDown(int AX, int AY) {
  if (menu() && menu() != FDropDownMenu.get()) return;  // a real menu opens the usual way
  if (FCheckMode && !FDropDownEnabled) return;
  if (OnDropDown) OnDropDown(AX, AY);
}

QIcon TSBarButton::MakeIcon(int AGlyphSize) const {
  // Picks the largest picture kind not above the wanted size: 16 gives 0, 24 gives 1, 32 gives 2,
  // and 31 still gives 1.
  const int kind = AGlyphSize >= 32 ? 2 : AGlyphSize >= 24 ? 1 : 0;
  QByteArray png = FImages[kind];
  // Falls back to smaller pictures only. For size 32 with just small and medium set, slot 2 is
  // empty, slot 1 is taken and then scaled up to 32.
  for (int k = kind; png.isEmpty() && k >= 0; --k) png = FImages[k];
  if (png.isEmpty()) return {};
  QImage image;
  if (!image.loadFromData(png, "PNG")) return {};
  if (image.width() != AGlyphSize)
    image = image.scaled(AGlyphSize, AGlyphSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const TSBarSettings& settings = BarSettings();
  // Fading and greying work on copies, because the unchanged image is still needed for the Active
  // and Selected modes.
  QImage normal = image;
  SetPngOpacity(normal, settings.BlendedEnabledValue);
  QImage disabled = image;
  SetPngOpacity(disabled, settings.BlendedDisabledValue);
  SetPngGreyscale(disabled, settings.GrayScaleValue);
  QIcon icon;
  // Resting buttons are faded and light up under the mouse; disabled ones are grey.
  icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(image), QIcon::Active);
  icon.addPixmap(QPixmap::fromImage(image), QIcon::Selected);
  icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
  return icon;
}

// A button without a usable picture gets an empty icon, which also clears the one it had.
void TSBarButton::PrepareGlyph(int AGlyphSize) { setIcon(MakeIcon(AGlyphSize)); }

// ---- small items --------------------------------------------------------------------------------

void TSBarControlContainerItem::SetControl(QWidget* AControl) {
  setDefaultWidget(AControl);
  // The filter is what lets eventFilter see the control being hidden.
  if (AControl) AControl->installEventFilter(this);
}

bool TSBarControlContainerItem::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (AEvent->type() == QEvent::Hide) {
    // Hidden while the mouse is over a menu: the control was closed by a choice in it.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    // Set anew on each hide. The window is tested as well because the pointer may be over a widget
    // embedded in a menu; with no widget of this application under it the result is false.
    Clicked = under && (qobject_cast<QMenu*>(under) || qobject_cast<QMenu*>(under->window()));
  }
  return QWidgetAction::eventFilter(AObject, AEvent);
}

TSBarTreeViewCombo::TSBarTreeViewCombo(QWidget* AParent) : QComboBox(AParent), FTreeView(new QTreeView) {
  FTreeView->setHeaderHidden(true);
  FTreeView->setItemsExpandable(true);
  setView(FTreeView);  // the combo takes the view over
}

TSFontSizeComboBox::TSFontSizeComboBox(QWidget* AParent) : QComboBox(AParent) {
  setEditable(true);
  // A typed size that is not in the list, such as 13, must not be added to it on Enter.
  setInsertPolicy(QComboBox::NoInsert);
}

void TSFontSizeComboBox::SetFontName(const QString& AName) {
  FFontName = AName;
  FillFontSizes();
}

// Gives 0 for an empty or non-numeric text; whether the number is a valid size is not checked
// here.
int TSFontSizeComboBox::FontSize() const {
  bool ok = false;
  const int size = currentText().toInt(&ok);
  return ok ? size : 0;
}

// An invalid size is ignored silently, whereas SetText beeps and returns false; both leave the
// current text as it was.
void TSFontSizeComboBox::SetFontSize(int ASize) {
  if (IsValidFontSize(ASize)) setEditText(QString::number(ASize));
}

bool TSFontSizeComboBox::SetText(const QString& AText) {
  bool ok = false;
  const int size = AText.toInt(&ok);
  if (!ok || !IsValidFontSize(size)) {
    QApplication::beep();
    return false;
  }
  setEditText(AText);
  return true;
}

// Besides digits, control characters such as Backspace (8) pass, but not carriage return (13).
bool TSFontSizeComboBox::IsFontSizeKey(QChar AChar) {
  return (AChar >= u'0' && AChar <= u'9') || (AChar.unicode() < 32 && AChar.unicode() != 13);
}

void TSFontSizeComboBox::keyPressEvent(QKeyEvent* AEvent) {
  const QString text = AEvent->text();
  // Keys that produce no text, such as the arrows, go on to the combo box. A refused key is
  // accepted so that it does not travel on to the parent.
  if (text.size() == 1 && !IsFontSizeKey(text[0])) {
    QApplication::beep();
    AEvent->accept();
    return;
  }
  QComboBox::keyPressEvent(AEvent);
}

void TSFontSizeComboBox::FillFontSizes() {
  const QString current = currentText();
  // Clearing and refilling changes the index and text several times; listeners must not take that
  // for a choice by the user.
  const QSignalBlocker blocker(this);
  clear();
  if (!FFontName.isEmpty()) {
    FPixelsPerInch = QGuiApplication::primaryScreen() ? qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) : 96;
    QList<int> sizes;
    if (QFontDatabase::isSmoothlyScalable(FFontName))
      sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    else
      sizes = QFontDatabase::pointSizes(FFontName);
    for (int size : sizes) addItem(QString::number(size));
  }
  // A size the new font does not list gives index -1, which empties the edit field, so the text
  // has to be put back after this and not before.
  setCurrentIndex(findText(current));
  setEditText(current);
}
