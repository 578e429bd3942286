// The bars of a window: TSBarManager (one per window: the user's layout in the settings
// store, glyph sizes from the window's text, the process-wide BarSettings), TSBarButton
// (a command with its own pictures in three sizes, check mode and drop-down event) and
// the small items that host controls in a bar.
#pragma once

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidgetAction>

#include <array>
#include <functional>
#include <memory>

#include "foundation/enumeration.h"
#include "gui/adaptivemenus.h"
#include "foundation/types.h"

class QMainWindow;
class QMenu;
class QToolBar;
class QTreeView;

TS_ENUM(TSBarButtonStyle, bsDefault, bsChecked, bsDropDown)

// 16, 24 or 32 pixels.
int IconKindSize(TSIconKind AKind);

// What the user's toolbar preferences set for every bar of the program.
struct TSBarSettings {
  int BlendedDisabledValue = 60;
  int BlendedEnabledValue = 160;
  int GrayScaleValue = 150;
  TSIconKind IconKind = TSIconKind::ikMedium;
  TSBarMenuAnimation MenuAnimations = TSBarMenuAnimation::maNone;
  bool ShowFullMenusAfterDelay = false;
  bool MenusShowRecentItemsFirst = false;
  bool ShowShortCutInHint = true;
  bool ShowHint = true;
};
TSBarSettings& BarSettings();

class TSBarButton;

class TSBarManager : public QObject {
  Q_OBJECT

 public:
  // AForm is the window whose bars the manager keeps; the manager lives as its child.
  explicit TSBarManager(QWidget* AForm);
  ~TSBarManager() override;

  QWidget* Form() const { return FForm; }
  QMainWindow* MainWindow() const;

  QString RegistryPath;
  QString RegistryValue = QStringLiteral("Layout");
  TSIconKind IconKind = TSIconKind::ikMedium;
  TSBarMenuAnimation MenuAnimations = TSBarMenuAnimation::maNone;
  bool ShowFullMenusAfterDelay = false;
  bool MenusShowRecentItemsFirst = false;
  bool ShowShortCutInHint = true;
  bool ShowHint = true;
  // The commands chosen in the window's menus, which adaptive menus show first; kept with
  // the layout.
  TSMenuUsage MenuUsage;
  void ResetUsageData() { MenuUsage.Used.clear(); }
  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& AFont) { FFont = AFont; }
  int GlyphSize() const { return IconKindSize(IconKind); }

  // Takes the form's font and the BarSettings; toolbars take the icon size.
  void ApplyPrefs();
  // The layout of the bars (docking, order, visibility) from the settings store; a missing
  // key or value, or a layout that does not fit, changes nothing.
  bool LoadLayoutFromRegistry();
  bool SaveLayoutToRegistry();
  // Puts bars of a layout saved by an older release back to their designed state: every
  // bar below release 6000000, the named bars below 7000000.
  void ResetOldLayout(int ARegistryRelease, const QStringList& AResetBelow7);
  // The designed layout, kept when the manager is first prepared, for ResetOldLayout.
  void CaptureDesignedLayout();

  // The height of the bars docked at the top (0 without any).
  int GetTopBarsHeight() const;
  void RepaintBars();
  void RepaintMenuBar();
  // Glyph size from the form's text height ("Qq" below 22 pixels: 16, else 24); every
  // button takes its picture of that size.
  void PrepareGlyphs(QWidget* AForm, int& AGlyphSize, int& ATextHeight);
  // Rebuilds the bars with the current settings; the form's menus become adaptive.
  void Refresh();

  QList<TSBarButton*> Buttons() const;
  QList<QToolBar*> Bars() const;

 private:
  QPointer<QWidget> FForm;
  QFont FFont;
  QByteArray FDesignedLayout;
};

// The live managers, in order of creation.
const QList<TSBarManager*>& BarManagers();
void RefreshBarManagers();

class TSBarButton : public QAction {
  Q_OBJECT

 public:
  explicit TSBarButton(QObject* AOwner = nullptr);
  ~TSBarButton() override;
  // A run-time item: without pictures unless AHasImage.
  static TSBarButton* CreateAtRunTime(QObject* AOwner, bool AHasImage);

  // PNG bytes of the 16, 24 and 32 pixel pictures; empty for none.
  const QByteArray& Image(TSIconKind AKind) const { return FImages[Ord(AKind)]; }
  void SetImage(TSIconKind AKind, const QByteArray& APng);
  void SetImages(const QByteArray& ASmall, const QByteArray& AMedium, const QByteArray& ALarge);
  bool HasImage() const { return FHasImage; }

  TSBarButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TSBarButtonStyle AStyle);
  bool CheckMode() const { return FCheckMode; }
  void SetCheckMode(bool AValue) { FCheckMode = AValue; }
  bool Checked() const;
  void SetChecked(bool AValue);
  // The drop-down part of a drop-down button is enabled only while a check-mode button is
  // checked.
  bool DropDownEnabled() const { return FDropDownEnabled; }

  // Raised instead of opening a drop-down menu, with the screen point below the button.
  std::function<void(int AX, int AY)> OnDropDown;
  // A click: a check-mode drop-down button toggles, then the action triggers.
  void Click();
  void DropDown(int AX, int AY);
  // The screen point below the button's control on a toolbar (right of it on a vertical
  // bar), where a drop-down opens.
  QPoint DropDownPoint() const;

  // The icon for a glyph size: pictures faded by state as BarSettings say.
  QIcon MakeIcon(int AGlyphSize) const;
  void PrepareGlyph(int AGlyphSize);

 private:
  std::array<QByteArray, 3> FImages;
  bool FHasImage = false;
  bool FCheckMode = false;
  bool FChecked = false;
  bool FDropDownEnabled = true;
  TSBarButtonStyle FButtonStyle = TSBarButtonStyle::bsDefault;
  // The arrow part of a drop-down button without menu opens this empty menu, which never
  // shows: it raises OnDropDown instead.
  std::unique_ptr<QMenu> FDropDownMenu;
};

// An item that hosts a control in a bar; Clicked tells, when the control was hidden,
// whether it was closed by a choice inside it (a click) or dismissed.
class TSBarControlContainerItem : public QWidgetAction {
 public:
  explicit TSBarControlContainerItem(QObject* AParent = nullptr) : QWidgetAction(AParent) {}
  bool Clicked = false;

  // The hosted control (the item takes it over).
  void SetControl(QWidget* AControl);

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;
};

// A combo box whose drop-down list is a tree.
class TSBarTreeViewCombo : public QComboBox {
 public:
  explicit TSBarTreeViewCombo(QWidget* AParent = nullptr);
  QTreeView* TreeView() const { return FTreeView; }

 private:
  QTreeView* FTreeView;
};

// The font-size box: digits only, sizes 1 to 491, filled with the sizes of its font.
class TSFontSizeComboBox : public QComboBox {
 public:
  explicit TSFontSizeComboBox(QWidget* AParent = nullptr);

  const QString& FontName() const { return FFontName; }
  void SetFontName(const QString& AName);
  int FontSize() const;
  void SetFontSize(int ASize);
  // Accepts a text that is a valid size; otherwise the text stays and the bell sounds.
  bool SetText(const QString& AText);
  void FillFontSizes();

  static bool IsValidFontSize(int ASize) { return ASize >= 1 && ASize <= 491; }
  static bool IsFontSizeKey(QChar AChar);

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  QString FFontName;
  int FPixelsPerInch = 96;
};
