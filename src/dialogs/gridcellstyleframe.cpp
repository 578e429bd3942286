// The cell style frame's controls and their mapping to a grid cell style.
#include "dialogs/gridcellstyleframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/gridstyleframe.h"
#include "foundation/gridcellstyle.h"
#include "foundation/kindcaptions.h"
#include "gui/colorpicker.h"
#include "gui/controlhelpers.h"
#include "gui/fontcombobox.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"
#include "gui/statusbar.h"

namespace {
// What a colour picker's tag names.
enum TSCellColorTag {
  // These numbers tag the pickers and are unrelated to the ordinals of TSGridCellBorderKind: the
  // left border is tag 5 here but border kind 0. A tag therefore has to go through the switch in
  // ColorChanged and must not be cast to a border kind.
  cctBackground = 0,
  cctBottomBorder = 1,
  cctFont = 2,
  cctGradientFrom = 3,
  cctGradientTo = 4,
  cctLeftBorder = 5,
  cctRightBorder = 6,
  cctTopBorder = 7
};

// Sets the object name and hands the same pointer back with its type kept, so a control can be
// created, named and stored in one expression. Ownership stays with the parent given to the
// constructor.
template <class T>
T* NamedCellControl(T* AControl, const char* AName) {
  AControl->setObjectName(QLatin1String(AName));
  return AControl;
}

// The tag is stored as a dynamic property and read back in ColorChanged, where it decides which
// colour of the style the picker writes.
TSColorPicker* NewCellColorPicker(QWidget* AParent, const char* AName, int ATag) {
  auto* picker = NamedCellControl(new TSColorPicker(AParent), AName);
  picker->setProperty("Tag", ATag);
  return picker;
}

QGroupBox* NewCellGroup(QWidget* AParent, const char* AName, const QString& ACaption) {
  return NamedCellControl(new QGroupBox(ACaption, AParent), AName);
}

// Appends a row at the end of the grid. Qt counts one row in a new grid layout, so the first call
// fills row 1 and the second row 2, with row 0 left empty. AControl must already have its parent,
// because the label is created inside that same widget; as its buddy, the control takes the focus
// when the caption's mnemonic is pressed.
void AddCellRow(QGridLayout* ALayout, const QString& ACaption, QWidget* AControl, QWidget* AExtra = nullptr) {
  const int row = ALayout->rowCount();
  auto* label = new QLabel(ACaption, AControl->parentWidget());
  label->setBuddy(AControl);
  ALayout->addWidget(label, row, 0);
  ALayout->addWidget(AControl, row, 1);
  if (AExtra) ALayout->addWidget(AExtra, row, 2);
}
}  // namespace

// Builds the groups and fills the lists first, then connects the signals at the end. In between,
// adding the first item to a combo box moves its index from -1 to 0, and a handler already
// connected would take that for a user's choice.
TSGridCellStyleFrame::TSGridCellStyleFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  // Background.
  gbBackGround = NewCellGroup(this, "gbBackGround", QStringLiteral(" Sfondo "));
  rbBackGroundColor = NamedCellControl(new QRadioButton(QStringLiteral("T&inta unita:"), gbBackGround), "rbBackGroundColor");
  cpBackGroundColor = NewCellColorPicker(gbBackGround, "cpBackGroundColor", cctBackground);
  rbGradient = NamedCellControl(new QRadioButton(QStringLiteral("S&fumatura:"), gbBackGround), "rbGradient");
  cpGradientFromColor = NewCellColorPicker(gbBackGround, "cpGradientFromColor", cctGradientFrom);
  cpGradientToColor = NewCellColorPicker(gbBackGround, "cpGradientToColor", cctGradientTo);
  cmbGradientKind = NamedCellControl(new TSOwnerDrawComboBox(gbBackGround), "cmbGradientKind");
  // The ordinal is stored as item data, which LinkControls searches. BackgroundChanged and Apply
  // cast the row index itself to the kind, so the rows must stay in ordinal order starting at 0,
  // without gaps or sorting.
  for (TSGradientKind kind : EnumValues<TSGradientKind>()) cmbGradientKind->addItem(EnumName(kind), Ord(kind));
  cmbGradientKind->OnMeasureItem = [this](int AIndex) {
    int height = cmbGradientKind->fontMetrics().height() + 4;
    MeasureItemHeight(cmbGradientKind, AIndex, height, 1.2);
    return height;
  };
  // Items are painted with the two gradient colours picked at that moment. Nothing is cached here,
  // so whoever changes either picker must also repaint the combo box, as ColorChanged and
  // LinkControls do.
  cmbGradientKind->OnDrawItem = [this](QPainter& APainter, int AIndex, const QRect& ARect, bool) {
    DrawGradientKindItem(cmbGradientKind, APainter, AIndex, ARect, cpGradientFromColor->SelectedColor(),
                         cpGradientToColor->SelectedColor());
  };
  rbTransparent = NamedCellControl(new QRadioButton(QStringLiteral("T&rasparente"), gbBackGround), "rbTransparent");
  auto* background = new QGridLayout(gbBackGround);
  background->addWidget(rbBackGroundColor, 0, 0);
  background->addWidget(cpBackGroundColor, 0, 1);
  background->addWidget(rbGradient, 1, 0);
  background->addWidget(cpGradientFromColor, 1, 1);
  background->addWidget(cpGradientToColor, 1, 2);
  background->addWidget(cmbGradientKind, 1, 3);
  background->addWidget(rbTransparent, 2, 0);

  // Font.
  gbFont = NewCellGroup(this, "gbFont", QStringLiteral(" Carattere "));
  cmbFontName = NamedCellControl(new TSFontNameComboBox(gbFont), "cmbFontName");
  txtFontSize = NamedCellControl(new TSSpinEdit(gbFont), "txtFontSize");
  txtFontSize->setRange(6, 16);
  cmbFontStyle = NamedCellControl(new TSFontStyleComboBox(gbFont), "cmbFontStyle");
  cbFontUnderline = NamedCellControl(new QCheckBox(QStringLiteral("S&ottolineato"), gbFont), "cbFontUnderline");
  cpFontColor = NewCellColorPicker(gbFont, "cpFontColor", cctFont);
  auto* font = new QGridLayout(gbFont);
  AddCellRow(font, QStringLiteral("&Tipo:"), cmbFontName, cpFontColor);
  AddCellRow(font, QStringLiteral("Di&mensione:"), txtFontSize);
  AddCellRow(font, QStringLiteral("&Stile:"), cmbFontStyle, cbFontUnderline);

  // Borders: each check box carries its border kind as its tag.
  gbBorders = NewCellGroup(this, "gbBorders", QStringLiteral(" Bordi "));
  cbLeftBorder = NamedCellControl(new QCheckBox(QStringLiteral("Si&nistro"), gbBorders), "cbLeftBorder");
  cbTopBorder = NamedCellControl(new QCheckBox(QStringLiteral("S&uperiore"), gbBorders), "cbTopBorder");
  cbRightBorder = NamedCellControl(new QCheckBox(QStringLiteral("&Destro"), gbBorders), "cbRightBorder");
  cbBottomBorder = NamedCellControl(new QCheckBox(QStringLiteral("Inf&eriore"), gbBorders), "cbBottomBorder");
  cpLeftBorderColor = NewCellColorPicker(gbBorders, "cpLeftBorderColor", cctLeftBorder);
  cpTopBorderColor = NewCellColorPicker(gbBorders, "cpTopBorderColor", cctTopBorder);
  cpRightBorderColor = NewCellColorPicker(gbBorders, "cpRightBorderColor", cctRightBorder);
  cpBottomBorderColor = NewCellColorPicker(gbBorders, "cpBottomBorderColor", cctBottomBorder);
  auto* borders = new QGridLayout(gbBorders);
  // The position i serves three purposes: grid row, tag of the check box and ordinal of the border
  // kind. The click handler casts the tag straight back to TSGridCellBorderKind.
  for (int i = 0; i < 4; ++i) {
    BorderCheckBoxes()[i]->setProperty("Tag", i);
    borders->addWidget(BorderCheckBoxes()[i], i, 0);
    borders->addWidget(BorderColorPickers()[i], i, 1);
  }
  // Pins the two ends of the enum to the array order. The top and right kinds between them are not
  // checked, so reordering those two would compile and still swap their check boxes and colours.
  static_assert(Ord(TSGridCellBorderKind::gcbkLeft) == 0 && Ord(TSGridCellBorderKind::gcbkBottom) == 3);

  // Margins and alignment.
  gbMargins = NewCellGroup(this, "gbMargins", QStringLiteral(" Margini "));
  txtHorizontalMargin = NamedCellControl(new TSSpinEdit(gbMargins), "txtHorizontalMargin");
  txtVerticalMargin = NamedCellControl(new TSSpinEdit(gbMargins), "txtVerticalMargin");
  txtHorizontalMargin->setRange(1, 8);
  txtVerticalMargin->setRange(1, 8);
  auto* margins = new QGridLayout(gbMargins);
  AddCellRow(margins, QStringLiteral("Orizzonta&le:"), txtHorizontalMargin);
  AddCellRow(margins, QStringLiteral("Verti&cale:"), txtVerticalMargin);
  gbAlignment = NewCellGroup(this, "gbAlignment", QStringLiteral(" Allineamento "));
  cmbHorizontalAlignment = NamedCellControl(new QComboBox(gbAlignment), "cmbHorizontalAlignment");
  // "Automatico" first, then the alignments in their order.
  cmbHorizontalAlignment->addItem(QStringLiteral("Automatico"));
  // The leading entry shifts the alignments by one: ordinal 0 sits at index 1, ordinal 1 at index
  // 2. Readers of the index subtract one and LinkControls adds it.
  for (const QString& caption : HorizontalAlignmentCaptions()) cmbHorizontalAlignment->addItem(caption);
  cmbVerticalAlignment = NamedCellControl(new QComboBox(gbAlignment), "cmbVerticalAlignment");
  for (const QString& caption : VerticalAlignmentCaptions()) cmbVerticalAlignment->addItem(caption);
  auto* alignment = new QGridLayout(gbAlignment);
  AddCellRow(alignment, QStringLiteral("Ori&zzontale:"), cmbHorizontalAlignment);
  AddCellRow(alignment, QStringLiteral("&Verticale:"), cmbVerticalAlignment);

  auto* layout = new QGridLayout(this);
  layout->addWidget(gbBackGround, 0, 0, 1, 2);
  layout->addWidget(gbFont, 1, 0, 1, 2);
  // The borders group spans rows 2 and 3 on the left, so that margins and alignment can be stacked
  // beside it.
  layout->addWidget(gbBorders, 2, 0, 2, 1);
  layout->addWidget(gbMargins, 2, 1);
  layout->addWidget(gbAlignment, 3, 1);

  using Style = TSGridCellStyle;
  // The clicked signal comes from the user's action and not from setChecked, so filling the
  // buttons from a style does not start this handler. It also fires once per choice, where toggled
  // would fire for both the button gaining the mark and the one losing it.
  for (QRadioButton* button : {rbBackGroundColor, rbGradient, rbTransparent})
    connect(button, &QRadioButton::clicked, this, [this] { BackgroundChanged(false); });
  // Unlike clicked, currentIndexChanged also fires when code sets the index, which is why
  // LinkControls blocks this combo box while filling it.
  connect(cmbGradientKind, &QComboBox::currentIndexChanged, this, [this] { BackgroundChanged(true); });
  for (TSColorPicker* picker : {cpBackGroundColor, cpFontColor, cpLeftBorderColor, cpTopBorderColor,
                                cpRightBorderColor, cpBottomBorderColor, cpGradientFromColor, cpGradientToColor})
    picker->OnChange = [this, picker] { ColorChanged(picker); };
  for (QCheckBox* box : BorderCheckBoxes())
    connect(box, &QCheckBox::clicked, this, [this, box] {
      // Changes this one border kind and leaves the rest of each set alone, so selected styles
      // with different borders keep their other differences. EnableControls then lets the colour
      // picker follow the tick.
      const auto kind = TSGridCellBorderKind(box->property("Tag").toInt());
      const bool ticked = box->isChecked();
      WriteSelected([&](Style& AStyle) { AStyle.BorderKinds.Set(kind, ticked); });
      EnableControls();
      DoChange();
    });
  connect(cmbFontName, &TSFontNameComboBox::Change, this, [this] {
    WriteSelected([&](Style& AStyle) { AStyle.FontParams.Name = cmbFontName->FontName(); });
    DoChange();
  });
  connect(txtFontSize, &TSSpinEdit::valueChanged, this, [this] {
    WriteSelected([&](Style& AStyle) { AStyle.FontParams.Size = static_cast<qint16>(txtFontSize->AsInteger()); });
    DoChange();
  });
  // Underline has its own check box, so the full style is put together from both controls. Sharing
  // one handler keeps them consistent: with bold in the list and the box ticked, either change
  // writes bold plus underline.
  auto fontStyle = [this] {
    TFontStyles styles = cmbFontStyle->FontStyle();
    if (cbFontUnderline->isChecked()) styles.Include(TFontStyle::fsUnderline);
    WriteSelected([&](Style& AStyle) { AStyle.FontParams.Style = styles; });
    DoChange();
  };
  connect(cmbFontStyle, &TSFontStyleComboBox::Change, this, fontStyle);
  connect(cbFontUnderline, &QCheckBox::clicked, this, fontStyle);
  // Both margins are written whichever one changed, so a multiple selection takes over the two
  // values shown.
  auto writeMargins = [this] {
    WriteSelected([&](Style& AStyle) {
      AStyle.HorizontalMargin = static_cast<quint8>(txtHorizontalMargin->AsInteger());
      AStyle.VerticalMargin = static_cast<quint8>(txtVerticalMargin->AsInteger());
    });
    DoChange();
  };
  connect(txtHorizontalMargin, &TSSpinEdit::valueChanged, this, writeMargins);
  connect(txtVerticalMargin, &TSSpinEdit::valueChanged, this, writeMargins);
  connect(cmbHorizontalAlignment, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    WriteSelected(
        [&](Style& AStyle) {
          // Index 0, or -1 for no current item, turns the automatic option on and keeps the stored
          // alignment. Index 2 turns it off and stores the alignment with ordinal 1. The false
          // argument leaves the painters untouched.
          AStyle.Options.Set(TSGridCellStyleOption::gcsoAutoHorizontalAlignment, AIndex <= 0);
          if (AIndex > 0) AStyle.HorizontalAlignment = TSHorizontalAlignment(AIndex - 1);
        },
        false);
    DoChange();
  });
  connect(cmbVerticalAlignment, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    // With no current item the index is -1; the lower bound turns that into the first alignment
    // instead of an invalid enum value.
    WriteSelected([&](Style& AStyle) { AStyle.VerticalAlignment = TSVerticalAlignment(std::max(0, AIndex)); }, false);
    DoChange();
  });
}

// AWrite runs once per selected style, before this method returns, so the callers' lambdas may
// capture locals by reference. An early return skips the writing alone: the callers still go on to
// DoChange, which is how a frame without a sample reports its changes.
void TSGridCellStyleFrame::WriteSelected(const std::function<void(TSGridCellStyle&)>& AWrite, bool APainters) {
  if (!GridStyleFrame || UpdatingControls()) return;
  for (TSGridCellStyle* style : GridStyleFrame->SelectedGridCellStyles) {
    // The old painter is given up before the fields change and a new one is acquired afterwards,
    // so that it matches the new values. Keep the three steps in this order.
    if (APainters) style->ReleasePainter();
    AWrite(*style);
    if (APainters) GridStyleFrame->AcquireGridCellStylePainter(*style);
  }
}

// A click on a radio button passes false and updates the enabled states and the transparent option
// as well. A new gradient kind passes true and skips both. The gradient option is written in
// either case.
void TSGridCellStyleFrame::BackgroundChanged(bool AKindOnly) {
  if (!AKindOnly) {
    EnableControls();
    const bool transparent = rbTransparent->isChecked();
    WriteSelected([&](TSGridCellStyle& AStyle) { AStyle.Options.Set(TSGridCellStyleOption::gcsoTransparent, transparent); });
  }
  const bool gradient = rbGradient->isChecked();
  const auto kind = TSGradientKind(std::max(0, cmbGradientKind->currentIndex()));
  // Choosing the gradient with row 2 current sets the option and stores the kind with ordinal 2.
  // Choosing a plain or transparent background clears the option but keeps the stored kind, so it
  // is still there when the gradient is chosen again.
  WriteSelected([&](TSGridCellStyle& AStyle) {
    AStyle.Options.Set(TSGridCellStyleOption::gcsoDrawGradient, gradient);
    if (gradient) AStyle.GradientKind = kind;
  });
  DoChange();
}

// The picker's tag selects the single field to write, so the other colours of the selected styles
// stay as they are. A tag outside the enum writes nothing.
void TSGridCellStyleFrame::ColorChanged(TSColorPicker* APicker) {
  const TColor color = APicker->SelectedColor();
  const int tag = APicker->property("Tag").toInt();
  WriteSelected([&](TSGridCellStyle& AStyle) {
    switch (tag) {
      case cctBackground: AStyle.BackgroundColor = color; break;
      case cctBottomBorder: AStyle.BorderColors[Ord(TSGridCellBorderKind::gcbkBottom)] = color; break;
      case cctFont: AStyle.FontParams.Color = color; break;
      case cctGradientFrom: AStyle.GradientFromColor = color; break;
      case cctGradientTo: AStyle.GradientToColor = color; break;
      case cctLeftBorder: AStyle.BorderColors[Ord(TSGridCellBorderKind::gcbkLeft)] = color; break;
      case cctRightBorder: AStyle.BorderColors[Ord(TSGridCellBorderKind::gcbkRight)] = color; break;
      case cctTopBorder: AStyle.BorderColors[Ord(TSGridCellBorderKind::gcbkTop)] = color; break;
      default: break;
    }
  });
  // The items of the gradient list are painted in these two colours and would otherwise keep
  // showing the old ones.
  if (tag == cctGradientFrom || tag == cctGradientTo) cmbGradientKind->update();
  DoChange();
}

// The index in this array is also the border kind's ordinal, used for tags, BorderKinds and
// BorderColors. BorderColorPickers must follow the same order, or a tick and its colour would land
// on different borders.
std::array<QCheckBox*, 4> TSGridCellStyleFrame::BorderCheckBoxes() const {
  return {cbLeftBorder, cbTopBorder, cbRightBorder, cbBottomBorder};
}

std::array<TSColorPicker*, 4> TSGridCellStyleFrame::BorderColorPickers() const {
  return {cpLeftBorderColor, cpTopBorderColor, cpRightBorderColor, cpBottomBorderColor};
}

// The pointer is kept, not copied from, and is read again at each refill, so the style must stay
// alive while linked. Linking null leaves the controls showing their previous values, because
// LinkControls returns at once.
void TSGridCellStyleFrame::Link(TSGridCellStyle* AGridCellStyle) {
  fGridCellStyle = AGridCellStyle;
  UpdateControls();
}

void TSGridCellStyleFrame::LinkControls() {
  if (!fGridCellStyle) return;
  const TSGridCellStyle& style = *fGridCellStyle;
  cmbFontName->SetFontName(style.FontParams.Name);
  cmbFontStyle->SetFontStyle(style.FontParams.Style);
  txtFontSize->InitValue(style.FontParams.Size);
  SetCheckedSilent(cbFontUnderline, style.FontParams.Style.Contains(TFontStyle::fsUnderline));
  cpFontColor->SetSelectedColor(style.FontParams.Color);
  {
    // Setting an index would run the connected handlers, which call DoChange even when
    // WriteSelected declines to write. The blockers last until the closing brace, so the user's
    // later choices get through.
    const QSignalBlocker horizontal(cmbHorizontalAlignment), vertical(cmbVerticalAlignment), kind(cmbGradientKind);
    // The automatic option wins over the stored alignment. Without it, an alignment with ordinal 1
    // selects index 2, which Apply turns back into 1.
    cmbHorizontalAlignment->setCurrentIndex(style.Options.Contains(TSGridCellStyleOption::gcsoAutoHorizontalAlignment)
                                                ? 0
                                                : Ord(style.HorizontalAlignment) + 1);
    cmbVerticalAlignment->setCurrentIndex(Ord(style.VerticalAlignment));
    // The row is looked up by its data. A kind not in the list gives -1 and so no current item,
    // which the writing side reads as kind 0.
    cmbGradientKind->setCurrentIndex(cmbGradientKind->findData(Ord(style.GradientKind)));
  }
  // If a style carries both options, the gradient takes precedence over transparency. The buttons
  // share one parent and are therefore exclusive, so checking the right one clears the other two.
  QRadioButton* background = style.Options.Contains(TSGridCellStyleOption::gcsoDrawGradient) ? rbGradient
                             : style.Options.Contains(TSGridCellStyleOption::gcsoTransparent) ? rbTransparent
                                                                                               : rbBackGroundColor;
  SetCheckedSilent(background, true);
  cpBackGroundColor->SetSelectedColor(style.BackgroundColor);
  cpGradientFromColor->SetSelectedColor(style.GradientFromColor);
  cpGradientToColor->SetSelectedColor(style.GradientToColor);
  for (int i = 0; i < 4; ++i) {
    BorderColorPickers()[i]->SetSelectedColor(style.BorderColors[static_cast<std::size_t>(i)]);
    SetCheckedSilent(BorderCheckBoxes()[i], style.BorderKinds.Contains(TSGridCellBorderKind(i)));
  }
  txtHorizontalMargin->InitValue(style.HorizontalMargin);
  txtVerticalMargin->InitValue(style.VerticalMargin);
  // The combo box got its index before the gradient pickers got their colours, so it is repainted
  // now that both are in place.
  cmbGradientKind->update();
  EnableControls();
}

// Reads the controls and not the linked style, so the target may be any cell style. The painter is
// released before the first field changes.
void TSGridCellStyleFrame::Apply(TSGridCellStyle& AGridCellStyle) const {
  AGridCellStyle.ReleasePainter();
  // Starts from an empty set, so an option that no control here represents does not survive. At
  // most one background option is added back; a plain colour is the absence of both.
  AGridCellStyle.Options.Clear();
  if (rbTransparent->isChecked()) {
    AGridCellStyle.Options.Include(TSGridCellStyleOption::gcsoTransparent);
  } else if (rbGradient->isChecked()) {
    AGridCellStyle.Options.Include(TSGridCellStyleOption::gcsoDrawGradient);
    AGridCellStyle.GradientKind = TSGradientKind(std::max(0, cmbGradientKind->currentIndex()));
  }
  // Index 0 or below restores the automatic option and leaves the target's HorizontalAlignment as
  // it was. Index 3 stores the alignment with ordinal 2.
  const int horizontal = cmbHorizontalAlignment->currentIndex();
  if (horizontal <= 0)
    AGridCellStyle.Options.Include(TSGridCellStyleOption::gcsoAutoHorizontalAlignment);
  else
    AGridCellStyle.HorizontalAlignment = TSHorizontalAlignment(horizontal - 1);
  AGridCellStyle.FontParams.Name = cmbFontName->FontName();
  AGridCellStyle.FontParams.Size = static_cast<qint16>(txtFontSize->AsInteger());
  AGridCellStyle.FontParams.Style = cmbFontStyle->FontStyle();
  // Added after the assignment from the style list, which would otherwise overwrite it.
  if (cbFontUnderline->isChecked()) AGridCellStyle.FontParams.Style.Include(TFontStyle::fsUnderline);
  AGridCellStyle.FontParams.Color = cpFontColor->SelectedColor();
  AGridCellStyle.BorderKinds.Clear();
  // Colours are stored for unticked borders too, so a border that is switched on later comes back
  // with the colour last picked.
  for (int i = 0; i < 4; ++i) {
    if (BorderCheckBoxes()[i]->isChecked()) AGridCellStyle.BorderKinds.Include(TSGridCellBorderKind(i));
    AGridCellStyle.BorderColors[static_cast<std::size_t>(i)] = BorderColorPickers()[i]->SelectedColor();
  }
  AGridCellStyle.HorizontalMargin = static_cast<quint8>(txtHorizontalMargin->AsInteger());
  AGridCellStyle.VerticalMargin = static_cast<quint8>(txtVerticalMargin->AsInteger());
  AGridCellStyle.VerticalAlignment = TSVerticalAlignment(std::max(0, cmbVerticalAlignment->currentIndex()));
  // All three background colours are written whichever background is chosen, so switching between
  // plain and gradient loses none of them.
  AGridCellStyle.BackgroundColor = cpBackGroundColor->SelectedColor();
  AGridCellStyle.GradientFromColor = cpGradientFromColor->SelectedColor();
  AGridCellStyle.GradientToColor = cpGradientToColor->SelectedColor();
}

// A picker is usable when its radio button or check box is both marked and enabled. The second
// test matters when a whole group is disabled: its marks remain, but the pickers must not become
// usable.
void TSGridCellStyleFrame::EnableControls() {
  EnableControl(cpBackGroundColor, rbBackGroundColor->isChecked() && rbBackGroundColor->isEnabled());
  // The call below needs its leading colons, because this method's name hides the free function
  // that takes a list of controls.
  const bool gradient = rbGradient->isChecked() && rbGradient->isEnabled();
  ::EnableControls({cpGradientFromColor, cpGradientToColor, cmbGradientKind}, gradient);
  for (int i = 0; i < 4; ++i)
    EnableControl(BorderColorPickers()[i], BorderCheckBoxes()[i]->isChecked() && BorderCheckBoxes()[i]->isEnabled());
}
