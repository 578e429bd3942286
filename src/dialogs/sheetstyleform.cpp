// The sheet style editor.
#include "dialogs/sheetstyleform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTabWidget>

#include "dialogs/gridstyleelements.h"
#include "dialogs/sheetstyleframe.h"
#include "foundation/color.h"
#include "formats/sheetstyle.h"
#include "formats/storedranges.h"
#include "gui/colorpicker.h"
#include "gui/grid.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"
#include "gui/virtualtree.h"

namespace {
// Entry i is the caption of the colour whose Ord is i, so the strings must stay in the order in
// which TSSheetStyleColor declares its values. A string too many fails to compile, but one too few
// compiles and leaves the last caption empty.
const std::array<QString, EnumCount<TSSheetStyleColor>()>& SheetColorCaptions() {
  static const std::array<QString, EnumCount<TSSheetStyleColor>()> captions{
      QStringLiteral("Sfondo"),
      QStringLiteral("Testo descrizione"),
      QStringLiteral("Testo drill-down"),
      QStringLiteral("Testo riga evidenziata"),
      QStringLiteral("Testo riga non evidenziata"),
      QStringLiteral("Sfondo selezione"),
      QStringLiteral("Testo selezione"),
      QStringLiteral("Simboli ordinamento")};
  return captions;
}

// AMin and AMax are both allowed values. addRow makes a label with the edit as its buddy, so a "&"
// in ACaption gives the key that moves the focus to the edit.
TSSpinEdit* NewSheetNumber(QWidget* AParent, QFormLayout* ALayout, const char* AName, const QString& ACaption,
                           int AMin, int AMax) {
  auto* edit = new TSSpinEdit(AParent);
  edit->setObjectName(QLatin1String(AName));
  edit->setRange(AMin, AMax);
  ALayout->addRow(ACaption, edit);
  return edit;
}

// AName is more than a label here: the constructor of TfrmSheetStyle works out the box's option
// from the object name, so renaming a box unbinds it.
QCheckBox* NewSheetOption(QWidget* AParent, QFormLayout* ALayout, const char* AName, const QString& ACaption) {
  auto* box = new QCheckBox(ACaption, AParent);
  box->setObjectName(QLatin1String(AName));
  ALayout->addRow(box);
  return box;
}
}  // namespace

// Delegating lets one new frame reach both the base class, which takes it as a plain grid style
// frame, and the typed frameSheetStyle field.
TfrmSheetStylePreview::TfrmSheetStylePreview(QWidget* AOwner) : TfrmSheetStylePreview(AOwner, new TSSheetStyleFrame) {}

TfrmSheetStylePreview::TfrmSheetStylePreview(QWidget* AOwner, TSSheetStyleFrame* AFrame)
    : TfrmGridStylePreview(AOwner, std::make_unique<TSSheetStyle>(), AFrame), frameSheetStyle(AFrame) {
  frameSheetStyle->setObjectName(QStringLiteral("frameSheetStyle"));
}

// The unchecked cast holds because the constructor gives the base class a TSSheetStyle.
TSSheetStyle* TfrmSheetStylePreview::SheetStyle() const { return static_cast<TSSheetStyle*>(GridStyle()); }

TfrmSheetStyle::TfrmSheetStyle(QWidget* AParent) : TfrmGridStyle(AParent) {
  setProperty("helpContext", 2000);
  tcGridStyle->setTabText(0, QStringLiteral("Cella"));
  tcGridStyle->setTabText(1, QStringLiteral("Foglio"));
  // GridStyleFrame() returns this field, so it has to be set before InitGridStyleFrame() runs. The
  // base constructor could not do this step itself, as overrides of this class are not reached
  // while it runs.
  frameSheetStyle = new TSSheetStyleFrame;
  frameSheetStyle->setObjectName(QStringLiteral("frameSheetStyle"));
  InitGridStyleFrame();
  FSheetStylePreviewForm = new TfrmSheetStylePreview(this);

  gbColors = new QGroupBox(QStringLiteral(" Colori "), pnlOptions);
  gbColors->setObjectName(QStringLiteral("gbColors"));
  vtvColors = new TSVirtualTree(gbColors);
  vtvColors->setObjectName(QStringLiteral("vtvColors"));
  vtvColors->Mode = TSVirtualTreeMode::vtmListBox;
  vtvColors->setSelectionMode(QAbstractItemView::SingleSelection);
  vtvColors->Init();
  // Rows are added in enum order under the root, and ColorNode() finds a row by that position
  // alone. Sorting, removing or inserting rows would make colours land on the wrong entries.
  for (TSSheetStyleColor color : EnumValues<TSSheetStyleColor>()) {
    TSVirtualNode* node = vtvColors->AddChild(nullptr, {SheetColorCaptions()[Ord(color)]});
    node->Data = Ord(color);
  }
  (new QVBoxLayout(gbColors))->addWidget(vtvColors);
  // A double click that hits no row leaves AHandled as it came.
  vtvColors->OnNodeDblClick = [this](TSVirtualTree*, TSVirtualNode* ANode, bool& AHandled) {
    if (!ANode) return;
    AHandled = true;
    EditSelectedColor();
  };
  // Mouse events of a scroll area go to its viewport, so the filter is installed there and not on
  // the tree.
  vtvColors->viewport()->installEventFilter(this);
  // Without tracking, Qt sends move events only while a button is held, and eventFilter() could
  // not update the cursor on a plain hover.
  vtvColors->viewport()->setMouseTracking(true);

  grOptions = new QGroupBox(QStringLiteral(" Opzioni "), pnlOptions);
  grOptions->setObjectName(QStringLiteral("grOptions"));
  auto* options = new QFormLayout(grOptions);
  txtBandSeparatorWidth = NewSheetNumber(grOptions, options, "txtBandSeparatorWidth",
                                         QStringLiteral("&Larghezza separatore bande pivot:"), 0, MaxSheetSeparator);
  txtRowSeparatorHeight = NewSheetNumber(grOptions, options, "txtRowSeparatorHeight",
                                         QStringLiteral("&Altezza separatore righe multilinea:"), 0, MaxSheetSeparator);
  // Both light adjustments are stored as qint8 by NumbersChanged(), so any wider range must stay
  // within -128 to 127.
  txtRowLightAdjustment = NewSheetNumber(grOptions, options, "txtRowLightAdjustment",
                                         QStringLiteral("Luminosità lettura &facilitata:"), -32, 32);
  txtBandLightAdjustment = NewSheetNumber(grOptions, options, "txtBandLightAdjustment",
                                          QStringLiteral("Luminosità &raggruppamenti:"), -32, 32);
  txtBorderWidth = NewSheetNumber(grOptions, options, "txtBorderWidth", QStringLiteral("&Spessore bordi:"), 1, 3);
  cbCutBandHeaderCorner =
      NewSheetOption(grOptions, options, "cbCutBandHeaderCorner", QStringLiteral("Sm&ussa angolo intestazioni"));
  cbUseDescriptionTextColor =
      NewSheetOption(grOptions, options, "cbUseDescriptionTextColor", QStringLiteral("Evidenzia &descrizioni"));
  cbCollapseBorders = NewSheetOption(grOptions, options, "cbCollapseBorders", QStringLiteral("Sovrapponi &bordi"));
  auto* page = new QHBoxLayout(pnlOptions);
  page->addWidget(gbColors);
  page->addWidget(grOptions);

  // Each option box is bound to the option its name gives ("cb" replaced by "sso").
  for (QCheckBox* box : OptionCheckBoxes()) {
    // For example "cbCollapseBorders" loses its first two letters and becomes
    // "ssoCollapseBorders", which is looked up among the enum's names.
    const auto option =
        EnumFromName<TSSheetStyleOption>(QStringLiteral("sso") + box->objectName().mid(2));
    // -1 marks a box whose name matches no option; OptionClicked() ignores such a box.
    box->setProperty("Tag", option ? Ord(*option) : -1);
    // clicked comes from the user's action and not from setChecked, so loading a style into the
    // boxes does not write back to it.
    connect(box, &QCheckBox::clicked, this, [this, box] { OptionClicked(box); });
  }
  for (TSSpinEdit* edit : {txtBandSeparatorWidth, txtRowSeparatorHeight, txtRowLightAdjustment,
                           txtBandLightAdjustment, txtBorderWidth})
    connect(edit, &TSSpinEdit::valueChanged, this, [this] { NumbersChanged(); });

  // The sample's background: no marks, the background colour row chosen.
  frameSheetStyle->grGrid->OnBackgroundMouseDown = [this](TSGrid*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                          int) {
    frameSheetStyle->SetShowSelection(false);
    vtvColors->setCurrentIndex(vtvColors->Model().IndexOf(ColorNode(TSSheetStyleColor::sscBackground)));
    UpdateBar();
  };
  // EditSelectedColor() works on the focused row, so the background row is made current first.
  frameSheetStyle->grGrid->OnBackGroundDblClick = [this](TSGrid*) {
    vtvColors->setCurrentIndex(vtvColors->Model().IndexOf(ColorNode(TSSheetStyleColor::sscBackground)));
    EditSelectedColor();
  };
}

TfrmSheetStyle::~TfrmSheetStyle() = default;

// The caller owns the fresh style it gets.
std::unique_ptr<TSStyle> TfrmSheetStyle::StyleClass() const { return std::make_unique<TSSheetStyle>(); }

TSSheetStyle* TfrmSheetStyle::SheetStyle() const { return static_cast<TSSheetStyle*>(Style()); }

TSGridStyleFrame* TfrmSheetStyle::GridStyleFrame() const { return frameSheetStyle; }

// The constructor binds and UpdateStyleControls() refreshes just the boxes listed here, so a new
// option box must be added to this list and the array size raised. The pointers are set only once
// the constructor has made the boxes.
std::array<QCheckBox*, 3> TfrmSheetStyle::OptionCheckBoxes() const {
  return {cbCutBandHeaderCorner, cbUseDescriptionTextColor, cbCollapseBorders};
}

// Relies on the rows standing in enum order directly under the root.
TSVirtualNode* TfrmSheetStyle::ColorNode(TSSheetStyleColor AColor) const {
  return vtvColors->RootNode()->Child(Ord(AColor));
}

void TfrmSheetStyle::FillGridCellStyles(const std::vector<TSGridCellStyle*>& AGridCellStyles) {
  for (const TSGridStyleElement& element : SheetStyleElements(*SheetStyle(), AGridCellStyles))
    AddGridCellStyleEntry(element.Caption, element.GridCellStyle);
}

// Carries the style into the controls, the reverse of WriteColors(), NumbersChanged() and
// OptionClicked(). The sheet's own controls are filled before the base class updates the rest.
void TfrmSheetStyle::UpdateStyleControls() {
  const TSSheetStyle& style = *SheetStyle();
  for (TSSheetStyleColor color : EnumValues<TSSheetStyleColor>()) {
    ColorNode(color)->LegendColor = ColorToQColor(style.Color(color));
    vtvColors->Model().NodeChanged(ColorNode(color));
  }
  // NumbersChanged() reads all five edits at once, so a change signal raised between these lines
  // would put values not yet loaded back into the style.
  txtBandSeparatorWidth->InitValue(style.BandSeparatorWidth);
  txtRowSeparatorHeight->InitValue(style.RowSeparatorHeight);
  txtRowLightAdjustment->InitValue(style.RowLightAdjustment);
  txtBandLightAdjustment->InitValue(style.BandLightAdjustment);
  txtBorderWidth->InitValue(style.BorderWidth);
  for (QCheckBox* box : OptionCheckBoxes())
    SetCheckedSilent(box, style.Options.Contains(TSSheetStyleOption(box->property("Tag").toInt())));
  TfrmGridStyle::UpdateStyleControls();
}

// The colour squares of the rows act as the working copy and all of them are written, not just an
// edited one. The rows must therefore have been loaded from this same style first, or their old
// colours would replace its own.
void TfrmSheetStyle::WriteColors() {
  TSSheetStyle& style = *SheetStyle();
  for (TSSheetStyleColor color : EnumValues<TSSheetStyleColor>())
    style.SetColor(color, QColorToColor(ColorNode(color)->LegendColor));
}

// The colours go into the style first, so that the base class draws the sample with what the rows
// show.
void TfrmSheetStyle::UpdateSampleGrid() {
  WriteColors();
  TfrmGridStyle::UpdateSampleGrid();
}

void TfrmSheetStyle::EditSelectedColor() {
  TSVirtualNode* node = vtvColors->FocusedNode();
  if (!node) return;
  // The dialog changes this local copy, so a cancel leaves the row and the style as they were.
  TColor color = QColorToColor(node->LegendColor);
  if (!ExecuteColorDialog(color)) return;
  node->LegendColor = ColorToQColor(color);
  vtvColors->Model().NodeChanged(node);
  // The style must hold the new colour before StyleChanged() reports the change.
  WriteColors();
  StyleChanged();
}

// Any one edit that changes sends all five values to the style; the other four are simply written
// again.
void TfrmSheetStyle::NumbersChanged() {
  TSSheetStyle& style = *SheetStyle();
  style.BandSeparatorWidth = txtBandSeparatorWidth->AsInteger();
  style.RowSeparatorHeight = txtRowSeparatorHeight->AsInteger();
  // The edit's range of -32 to 32 fits in a qint8, so the cast loses nothing.
  style.RowLightAdjustment = static_cast<qint8>(txtRowLightAdjustment->AsInteger());
  style.BandLightAdjustment = static_cast<qint8>(txtBandLightAdjustment->AsInteger());
  style.BorderWidth = txtBorderWidth->AsInteger();
  StyleChanged();
}

void TfrmSheetStyle::OptionClicked(QCheckBox* ABox) {
  const int tag = ABox->property("Tag").toInt();
  if (tag < 0) return;
  // clicked is emitted after the box has toggled, so isChecked() is already the new state.
  SheetStyle()->Options.Set(TSSheetStyleOption(tag), ABox->isChecked());
  PrepareGridStyle();
  StyleChanged();
}

// Mouse moves are only observed and go on to the base class; a press is swallowed only when it
// hits a colour square.
bool TfrmSheetStyle::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == vtvColors->viewport()) {
    if (AEvent->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
      vtvColors->CheckLegendCursor(p.x(), p.y());
    } else if (AEvent->type() == QEvent::MouseButtonPress) {
      // A click on a colour square edits that row's colour at once.
      const QPoint p = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
      TSVirtualNode* node = vtvColors->GetVirtualNodeAt(p.x(), p.y());
      // The event position, the row lookup and the square all use viewport coordinates, so they
      // can be compared without mapping.
      if (node && vtvColors->GetLegendRect(node, false).contains(p)) {
        // Returning true keeps the press from the tree, which therefore cannot select the row
        // itself; it is made current here because EditSelectedColor() edits the focused row.
        vtvColors->setCurrentIndex(vtvColors->Model().IndexOf(node));
        EditSelectedColor();
        return true;
      }
    }
  }
  return TfrmGridStyle::eventFilter(AWatched, AEvent);
}
