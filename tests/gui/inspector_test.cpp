// The property grid: its model under Qt's model tester, the divider and indent for the
// captions and the density, the pick editor's Ctrl+arrows, and the rules of the row kinds
// (item cycling, description caption and offset, spin value, float text, button widths);
// the editors' own pieces: the pick list's width and descriptions, the grey description
// over an editing value, the pick editor's ellipsis beside its arrow, the memo editor's own
// buttons, the popup row's Delete key, the image preview; caption colours.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAbstractItemView>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "foundation/product.h"
#include "foundation/textconvert.h"
#include "gui/inspector.h"
#include "gui/resources.h"

namespace {

QFont FixedInspectorFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  return font;
}

TEST(Inspector, TheModelIsATreeOfCaptionsAndValues) {
  TSInspectorModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.AddRow(std::make_unique<TSInspectorRow>(QStringLiteral("txtCode"), QStringLiteral("Codice")));
  TSInspectorRow* category = model.AddRow(std::make_unique<TSInspectorRow>(QStringLiteral("catData"), QStringLiteral("Dati")));
  category->Category = true;
  TSInspectorRow* child = model.AddRow(std::make_unique<TSInspectorMemoRow>(QStringLiteral("txtGuide"), QStringLiteral("Guida")), category);
  child->Text = QStringLiteral("riga 1\nriga 2");
  child->ReadOnly = true;
  model.RowsChanged();

  ASSERT_EQ(model.rowCount(), 2);
  const QModelIndex childValue = model.IndexOf(child, 1);
  EXPECT_EQ(model.parent(childValue), model.IndexOf(category, 0));
  EXPECT_EQ(childValue.data().toString(), child->Text);
  EXPECT_EQ(model.IndexOf(child, 0).data().toString(), QStringLiteral("Guida"));
  // A category has no value; read-only values are not edited through the model.
  EXPECT_FALSE(model.IndexOf(category, 1).data().isValid());
  EXPECT_FALSE(model.flags(childValue) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(childValue, QStringLiteral("x"), Qt::EditRole));
  const QModelIndex code = model.index(0, 1);
  EXPECT_TRUE(model.flags(code) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(code, QStringLiteral("VENDITE"), Qt::EditRole));
  EXPECT_EQ(model.FindRow(QStringLiteral("txtCode"))->Text, QStringLiteral("VENDITE"));
  EXPECT_EQ(model.FindRow(QStringLiteral("nessuna")), nullptr);
}

TEST(Inspector, TheDividerFollowsTheWidestShownCaptionAndItsLevel) {
  TSInspector inspector;
  inspector.setFont(FixedInspectorFont());
  TSInspectorModel& model = *inspector.Model();
  model.AddRow(std::make_unique<TSInspectorRow>(QStringLiteral("a"), QStringLiteral("Codice")));
  model.AddRow(std::make_unique<TSInspectorRow>(QStringLiteral("b"), QStringLiteral("Descrizione")));
  const QFontMetrics metrics(FixedInspectorFont());
  const int widest = metrics.horizontalAdvance(QStringLiteral("Descrizione")) + 15;
  inspector.AdjustDivider();
  EXPECT_FALSE(inspector.AdjustmentPending());
  EXPECT_EQ(inspector.ExpandButtonSize(), 9);
  EXPECT_EQ(inspector.DividerPosition(), widest + 6);
  EXPECT_EQ(inspector.indentation(), 4);

  // A child row is indented one level more, and counts only while its parent is expanded.
  TSInspectorRow* parent = model.AddRow(std::make_unique<TSInspectorRow>(QStringLiteral("c"), QStringLiteral("Dati")));
  model.AddRow(std::make_unique<TSInspectorRow>(QStringLiteral("d"), QStringLiteral("Aggiornamento dati")), parent);
  inspector.collapse(model.IndexOf(parent, 0));
  inspector.AdjustDivider();
  EXPECT_EQ(inspector.DividerPosition(), widest + 6);
  EXPECT_EQ(inspector.indentation(), 4 + 2 + 9);
  inspector.expand(model.IndexOf(parent, 0));
  inspector.AdjustDivider();
  EXPECT_EQ(inspector.DividerPosition(), metrics.horizontalAdvance(QStringLiteral("Aggiornamento dati")) + 30 + 6);

  // A hidden row does not count; a new density asks for the sizes again at the next paint.
  model.FindRow(QStringLiteral("d"))->Visible = false;
  inspector.ResolutionChanged();
  EXPECT_TRUE(inspector.AdjustmentPending());
  inspector.resize(300, 200);
  inspector.grab();
  EXPECT_FALSE(inspector.AdjustmentPending());
  EXPECT_EQ(inspector.DividerPosition(), widest + 6);
  EXPECT_TRUE(inspector.isRowHidden(0, model.IndexOf(parent, 0)));
}

TEST(Inspector, CtrlArrowsCycleThePickItemsAndReportTheEdit) {
  struct TSCase {
    QStringList Items;
    const char* Text;
    int Delta;
    int Expected;
  };
  const QStringList three{QStringLiteral("Alto"), QStringLiteral("Medio"), QStringLiteral("Basso")};
  const std::vector<TSCase> cases = {
      {{QStringLiteral("Solo")}, "Solo", 1, 0},  // one item stays
      {three, "Basso", 1, 0},                     // past the last wraps
      {three, "medio", 1, 2},                     // found ignoring case
      {three, "Alto", -1, 0},                     // before the first stays
      {three, "Altro", 1, 0},                     // not in the list: the first
      {three, "Alto", 7, 0},                      // a page past the end wraps
      {three, "Basso", -7, 0},
      {{}, "x", 1, -1},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " " + std::to_string(c.Delta));
    EXPECT_EQ(CyclePickItem(c.Items, QString::fromUtf8(c.Text), c.Delta), c.Expected);
  }

  TSInspector inspector;
  auto pick = std::make_unique<TSInspectorTextPickRow>(QStringLiteral("txtLevel"), QStringLiteral("Livello"));
  pick->Items = three;
  pick->Text = QStringLiteral("Medio");
  int edited = 0;
  pick->OnEdited = [&](TSInspectorRow&) { ++edited; };
  TSInspectorTextPickRow* row = static_cast<TSInspectorTextPickRow*>(inspector.Model()->AddRow(std::move(pick)));
  inspector.resize(300, 200);
  inspector.show();
  const QModelIndex value = inspector.Model()->IndexOf(row, 1);
  inspector.setCurrentIndex(value);
  inspector.edit(value);
  auto* editor = qobject_cast<QComboBox*>(inspector.indexWidget(value));
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(row->Text, QStringLiteral("Basso"));
  QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(row->Text, QStringLiteral("Alto"));
  EXPECT_EQ(edited, 2);
  EXPECT_FALSE(editor->view()->isVisible());
}

TEST(Inspector, DescriptionsStandAtTheirOffsetAndEndWithEllipsisWhenTooWide) {
  TSInspector inspector;
  inspector.setFont(FixedInspectorFont());
  const QFontMetrics metrics(FixedInspectorFont());
  EXPECT_EQ(inspector.GetDescriptionOffset(QString(), 60), 60);
  const QString wide = QStringLiteral("Vendite per regione e provincia");
  EXPECT_EQ(inspector.GetDescriptionOffset(wide, 60), metrics.horizontalAdvance(wide) + 16);

  const QString description = QStringLiteral("Una descrizione piuttosto lunga");
  EXPECT_EQ(DescriptionCaption(metrics, description, 1000), description);
  const QString cut = DescriptionCaption(metrics, description, metrics.horizontalAdvance(description) - 1);
  EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
  EXPECT_TRUE(description.startsWith(cut.chopped(3)));
  EXPECT_LE(metrics.horizontalAdvance(cut), metrics.horizontalAdvance(description) - 1);

  // A pick row describes a value by its position in the items, or by its event.
  TSInspectorTextPickRow row(QStringLiteral("p"), QStringLiteral("P"));
  row.Items = {QStringLiteral("A"), QStringLiteral("B")};
  row.Descriptions = {QStringLiteral("Primo")};
  EXPECT_EQ(row.GetDescription(QStringLiteral("A")), QStringLiteral("Primo"));
  EXPECT_TRUE(row.GetDescription(QStringLiteral("B")).isEmpty());
  row.OnGetDescription = [](TSInspectorRow&, const QString& AText, QString& ADescription) { ADescription = AText + u'!'; };
  EXPECT_EQ(row.GetDescription(QStringLiteral("B")), QStringLiteral("B!"));
  row.Text = wide;
  row.SetShowDescription(true, &inspector);
  EXPECT_EQ(row.DescriptionOffset, metrics.horizontalAdvance(wide) + 16);
}

TEST(Inspector, SpinAndFloatValuesOfTypedTexts) {
  const TFormatSettings& settings = UserFormatSettings();
  struct TSCase {
    QString Text;
    double RowValue;
    bool IsFloat;
    double Expected;
  };
  const std::vector<TSCase> cases = {
      {QString(), 5, false, 5},     // the row's value, within the limits
      {QString(), 50, false, 2.5},  // outside them: the minimum
      {QStringLiteral("7"), 0, false, 7},
      {QStringLiteral("abc"), 0, false, 2},  // the minimum truncated
      {QStringLiteral("abc"), 0, true, 2.5},
      {FloatToStr(3.25, settings), 0, true, 3.25},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    EXPECT_DOUBLE_EQ(SpinEditValue(c.Text, c.RowValue, 2.5, 10, c.IsFloat, settings), c.Expected);
  }

  TSInspectorFloatTextRow row(QStringLiteral("f"), QStringLiteral("F"));
  EXPECT_EQ(row.EditedValue(), 0.0);
  row.Nullable = true;
  EXPECT_FALSE(row.EditedValue().has_value());
  row.Text = QStringLiteral("non un numero");
  EXPECT_EQ(row.EditedValue(), 0.0);
  row.Text = FloatToStr(1.5, settings);
  EXPECT_EQ(row.EditedValue(), 1.5);
  // The text stays as typed.
  EXPECT_EQ(row.DisplayText(), FloatToStr(1.5, settings));
}

TEST(Inspector, ButtonWidthsComeFromTheScrollBarOfTheSystem) {
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_EQ(InspectorBasicButtonWidth(nullptr, nullptr), extent);
  struct TSCase {
    int Basic;
    bool Flat;
    int Spin;
  };
  for (const TSCase& c : {TSCase{16, false, 17}, TSCase{16, true, 16}, TSCase{10, false, 13}, TSCase{13, true, 12}})
    EXPECT_EQ(SpinButtonWidth(c.Basic, c.Flat), c.Spin) << c.Basic << c.Flat;
  EXPECT_EQ(PickButtonsWidth(16, false), 17);
  EXPECT_EQ(PickButtonsWidth(16, true), 33);
}

// An inspector on screen with one row, its value being edited.
struct TSEditedRow {
  template <typename TRow>
  TRow* Add(std::unique_ptr<TRow> ARow) {
    auto* row = static_cast<TRow*>(Inspector.Model()->AddRow(std::move(ARow)));
    Inspector.setFont(FixedInspectorFont());
    Inspector.resize(400, 200);
    Inspector.show();
    return row;
  }
  QWidget* Edit(const TSInspectorRow* ARow) {
    const QModelIndex value = Inspector.Model()->IndexOf(ARow, 1);
    Inspector.setCurrentIndex(value);
    Inspector.edit(value);
    return Inspector.indexWidget(value);
  }
  TSInspector Inspector;
};

TEST(InspectorEditors, ThePickListIsWideEnoughForItsItemsAndTheDescriptions) {
  const QFontMetrics metrics(FixedInspectorFont());
  const QStringList items{QStringLiteral("A"), QStringLiteral("Una voce lunga")};
  const int widest = metrics.horizontalAdvance(QStringLiteral("Una voce lunga")) + 16;
  EXPECT_EQ(PickListWidth(metrics, items, 0), widest);
  EXPECT_EQ(PickListWidth(metrics, items, widest + 40), widest + 40);
  EXPECT_EQ(PickListWidth(metrics, {}, 5), 16);

  TSEditedRow e;
  auto pick = std::make_unique<TSInspectorTextPickRow>(QStringLiteral("p"), QStringLiteral("Livello"));
  pick->Items = items;
  pick->Text = QStringLiteral("A");
  pick->DescriptionOffset = widest + 40;
  int edited = 0;
  pick->OnEdited = [&](TSInspectorRow&) { ++edited; };
  auto* row = e.Add(std::move(pick));
  auto* combo = qobject_cast<QComboBox*>(e.Edit(row));
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  EXPECT_EQ(combo->view()->minimumWidth(), widest + 40);
  // Choosing another item from the list passes it to the row at once; the same item does not.
  Q_EMIT combo->activated(1);
  EXPECT_EQ(row->Text, QStringLiteral("Una voce lunga"));
  Q_EMIT combo->activated(1);
  EXPECT_EQ(edited, 1);
  combo->hidePopup();
}

TEST(InspectorEditors, TheDescriptionFollowsTheEditedValueInGrey) {
  TSEditedRow e;
  auto pick = std::make_unique<TSInspectorTextPickRow>(QStringLiteral("p"), QStringLiteral("Livello"));
  pick->Items = {QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("L")};
  pick->Descriptions = {QStringLiteral("Nord"), QStringLiteral("Regione con un nome davvero molto lungo da tagliare"),
                        QStringLiteral("Lazio")};
  pick->Text = QStringLiteral("N");
  auto* row = e.Add(std::move(pick));
  row->SetShowDescription(true, &e.Inspector);
  auto* combo = qobject_cast<QComboBox*>(e.Edit(row));
  ASSERT_NE(combo, nullptr);
  combo->resize(120, 24);
  auto* label = combo->findChild<QLabel*>(QStringLiteral("lblDescription"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Nord"));
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->geometry().left(), row->DescriptionOffset + 2);
  EXPECT_EQ(label->geometry().top(), 3);
  EXPECT_EQ(label->geometry().height(), combo->height() - 6);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), combo->palette().color(QPalette::Dark));
  // Typing another value: its description, cut to the room left before the buttons.
  combo->setEditText(QStringLiteral("R"));
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("..."))) << label->text().toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  combo->setEditText(QStringLiteral("X"));
  EXPECT_TRUE(label->text().isEmpty());
  // A double click on the description moves to the next item, as on the editor.
  combo->setEditText(QStringLiteral("R"));
  QTest::mouseDClick(label, Qt::LeftButton);
  EXPECT_EQ(row->Text, QStringLiteral("L"));
  EXPECT_EQ(label->text(), QStringLiteral("Lazio"));

  // Without the description there is nothing over the editor.
  TSEditedRow plain;
  auto other = std::make_unique<TSInspectorTextPickRow>(QStringLiteral("q"), QStringLiteral("Altro"));
  other->Items = {QStringLiteral("N")};
  auto* otherRow = plain.Add(std::move(other));
  EXPECT_EQ(plain.Edit(otherRow)->findChild<QLabel*>(QStringLiteral("lblDescription")), nullptr);
}

// With ShowEllipsis the pick editor has a second button after its drop-down arrow: the
// arrow stays visible and opens the list, the ellipsis raises the row's button event.
TEST(InspectorEditors, ThePickEllipsisStandsBesideTheDropDownArrow) {
  TSEditedRow e;
  auto pick = std::make_unique<TSInspectorTextPickRow>(QStringLiteral("p"), QStringLiteral("Livello"));
  pick->Items = {QStringLiteral("Nord"), QStringLiteral("Sud")};
  pick->Text = QStringLiteral("Nord");
  pick->ShowEllipsis = true;
  QList<int> clicked;
  pick->OnButtonClick = [&](TSInspectorRow&, int AButton) { clicked << AButton; };
  auto* row = e.Add(std::move(pick));
  auto* combo = qobject_cast<QComboBox*>(e.Edit(row));
  ASSERT_NE(combo, nullptr);
  combo->resize(200, 24);
  auto* ellipsis = combo->findChild<QToolButton*>(QStringLiteral("btnEllipsis"));
  ASSERT_NE(ellipsis, nullptr);
  EXPECT_TRUE(ellipsis->isVisible());
  EXPECT_EQ(ellipsis->geometry().right(), combo->width() - 1);
  EXPECT_EQ(ellipsis->height(), combo->height());
  // Between the text and the ellipsis there is room for the arrow, and a click there opens
  // the list.
  const int textRight = combo->lineEdit()->geometry().right();
  ASSERT_GE(ellipsis->geometry().left() - textRight, 8);
  QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint((textRight + ellipsis->geometry().left()) / 2, combo->height() / 2));
  EXPECT_TRUE(combo->view()->isVisible());
  combo->hidePopup();
  EXPECT_TRUE(clicked.isEmpty());
  // The ellipsis is the row's second button; the value stays as it was.
  QTest::mouseClick(ellipsis, Qt::LeftButton);
  EXPECT_EQ(clicked, QList<int>{1});
  EXPECT_FALSE(combo->view()->isVisible());
  EXPECT_EQ(row->Text, QStringLiteral("Nord"));

  // Without ShowEllipsis the editor has no such button.
  TSEditedRow plain;
  auto other = std::make_unique<TSInspectorTextPickRow>(QStringLiteral("q"), QStringLiteral("Altro"));
  other->Items = {QStringLiteral("N")};
  auto* otherRow = plain.Add(std::move(other));
  EXPECT_EQ(plain.Edit(otherRow)->findChild<QToolButton*>(QStringLiteral("btnEllipsis")), nullptr);
}

TEST(InspectorEditors, MemoButtonsDrawTheirEllipsisAndClickWhereThePressWasReleased) {
  struct TSCase {
    QRect Button;
    std::array<QRect, 3> Squares;
  };
  const TSCase cases[] = {
      {{0, 0, 17, 40}, {QRect(3, 19, 2, 2), QRect(7, 19, 2, 2), QRect(11, 19, 2, 2)}},
      {{100, 10, 32, 20}, {QRect(108, 18, 3, 3), QRect(114, 18, 3, 3), QRect(120, 18, 3, 3)}},
      {{0, 0, 15, 15}, {QRect(5, 7, 1, 1), QRect(7, 7, 1, 1), QRect(9, 7, 1, 1)}},
  };
  for (const TSCase& c : cases) EXPECT_EQ(MemoEllipsisSquares(c.Button), c.Squares) << c.Button.width();
  EXPECT_EQ(MemoButtonRect(QRect(50, 0, 34, 60), 17, 1), QRect(67, 0, 17, 60));

  TSEditedRow e;
  auto memo = std::make_unique<TSInspectorMemoButtonRow>(QStringLiteral("m"), QStringLiteral("Espressione"));
  memo->Text = QStringLiteral("SELECT 1");
  memo->Buttons = 2;
  memo->Height = 60;
  QList<int> clicked;
  memo->OnButtonClick = [&](TSInspectorRow&, int AButton) { clicked << AButton; };
  auto* row = e.Add(std::move(memo));
  QWidget* editor = e.Edit(row);
  ASSERT_NE(editor, nullptr);
  editor->resize(300, 60);
  auto* strip = editor->findChild<QWidget*>(QStringLiteral("memoButtons"));
  ASSERT_NE(strip, nullptr);
  // Right of the text, as high as it, with no child buttons: the editor draws them.
  EXPECT_EQ(strip->geometry().right(), editor->width() - 1);
  EXPECT_EQ(strip->height(), editor->height());
  EXPECT_TRUE(strip->findChildren<QToolButton*>().isEmpty());
  const int width = strip->width() / 2;
  const auto squareColour = [&](int AButton) {
    const QRect square = MemoEllipsisSquares(MemoButtonRect(strip->rect(), width, AButton))[1];
    return strip->grab().toImage().pixel(square.topLeft());
  };
  // As the 8-bit picture holds them.
  const QRgb shadow = strip->palette().color(QPalette::Dark).rgb();
  const QRgb text = strip->palette().color(QPalette::ButtonText).rgb();
  ASSERT_NE(shadow, text);
  EXPECT_EQ(squareColour(0), shadow);
  EXPECT_EQ(squareColour(1), shadow);
  // The button under the mouse draws its ellipsis in the button-text colour.
  const QPoint first = MemoButtonRect(strip->rect(), width, 0).center();
  const QPoint second = MemoButtonRect(strip->rect(), width, 1).center();
  QTest::mouseMove(strip, second);
  EXPECT_EQ(squareColour(0), shadow);
  EXPECT_EQ(squareColour(1), text);
  // Pressed on one button and released over the other: no click.
  QTest::mousePress(strip, Qt::LeftButton, {}, first);
  EXPECT_EQ(squareColour(0), text);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, second);
  EXPECT_TRUE(clicked.isEmpty());
  QTest::mousePress(strip, Qt::LeftButton, {}, second);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, second);
  EXPECT_EQ(clicked, QList<int>{1});
  // The text keeps the room left of the buttons.
  auto* edit = qobject_cast<QPlainTextEdit*>(editor);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->viewport()->geometry().right() + 1, strip->geometry().left());
}

TEST(InspectorEditors, DeleteReplacesAPopupTextOnlyWhenTheRowAllowsIt) {
  struct TSCase {
    bool CanEdit;
    bool CanDelete;
    const char* Expected;
  };
  for (const TSCase& c : {TSCase{false, true, "nessuno"}, TSCase{false, false, "Rosso"}, TSCase{true, true, "Rosso"}}) {
    SCOPED_TRACE(std::to_string(c.CanEdit) + std::to_string(c.CanDelete));
    TSEditedRow e;
    auto popup = std::make_unique<TSInspectorTextPopupRow>(QStringLiteral("c"), QStringLiteral("Colore"));
    popup->Text = QStringLiteral("Rosso");
    popup->CanEditText = c.CanEdit;
    popup->CanDeleteText = c.CanDelete;
    popup->OnDeleteText = [](TSInspectorRow&, QString& AText) { AText = QStringLiteral("nessuno"); };
    auto* row = e.Add(std::move(popup));
    auto* edit = qobject_cast<QLineEdit*>(e.Edit(row));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->isReadOnly(), !c.CanEdit);
    // An editable text keeps Delete for the character after the cursor.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.Expected));
  }
}

TEST(InspectorEditors, TheImagePreviewIsCentredInsideItsMarginsAndButtons) {
  struct TSCase {
    QRect Client;
    int Buttons;
    QSize Picture;
    QRect Expected;
  };
  const std::vector<TSCase> cases = {
      {{0, 0, 100, 40}, 20, {10, 10}, {35, 15, 10, 10}},  // centred in the 72 × 32 inside (4,4)-(75,35)
      {{0, 0, 100, 40}, 20, {200, 10}, {4, 15, 72, 10}},  // wider than the room: clipped
      {{0, 0, 100, 40}, 0, {92, 32}, {4, 4, 92, 32}},     // exactly the room
      {{0, 0, 10, 10}, 0, {5, 5}, {4, 4, 2, 2}},          // two pixels of room
      {{0, 0, 8, 8}, 0, {5, 5}, {}},                      // no room at all
      {{0, 0, 100, 40}, 0, {0, 0}, {}},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Picture.width());
    EXPECT_EQ(ImagePreviewRect(c.Client, c.Buttons, c.Picture), c.Expected);
  }
  using S = TSInspectorButtonStyle;
  struct TSWidth {
    int Glyph;
    S Style;
    int Expected;
  };
  for (const TSWidth& w : {TSWidth{16, S::Standard, 18}, TSWidth{16, S::Flat, 19}, TSWidth{16, S::UltraFlat, 19},
                           TSWidth{16, S::Raised, 20}, TSWidth{0, S::Standard, 17}, TSWidth{0, S::Flat, 16}})
    EXPECT_EQ(ImagePreviewButtonWidth(w.Glyph, 17, w.Style), w.Expected) << w.Glyph << static_cast<int>(w.Style);

  // The grid draws the picture in the value cell, the editor inside the room its button leaves.
  TSEditedRow e;
  auto image = std::make_unique<TSInspectorImagePreviewRow>(QStringLiteral("i"), QStringLiteral("Immagine"));
  image->Picture = QImage(12, 8, QImage::Format_RGB32);
  image->Picture.fill(Qt::red);
  image->Height = 40;
  auto* row = e.Add(std::move(image));
  e.Inspector.AdjustDivider();
  const QRect cell = e.Inspector.visualRect(e.Inspector.Model()->IndexOf(row, 1));
  const QImage shot = e.Inspector.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(ImagePreviewRect(cell, 0, {12, 8}).center()), QColor(Qt::red));
  QWidget* editor = e.Edit(row);
  ASSERT_NE(editor, nullptr);
  editor->resize(200, 40);
  const QImage editing = editor->grab().toImage();
  const int buttons = editor->width() - editor->findChild<QToolButton*>()->geometry().left();
  const QRect place = ImagePreviewRect(editor->rect(), buttons, {12, 8});
  EXPECT_EQ(editing.pixelColor(place.center()), QColor(Qt::red));
}

TEST(InspectorEditors, CaptionCellsTakeTheSharedCaptionColour) {
  TSEditedRow e;
  auto* row = e.Add(std::make_unique<TSInspectorRow>(QStringLiteral("c"), QStringLiteral("Codice")));
  e.Inspector.OnDrawCaption = DrawSharedInspectorCaption;
  e.Inspector.AdjustDivider();
  const QRect caption = e.Inspector.visualRect(e.Inspector.Model()->IndexOf(row, 0));
  const QImage shot = e.Inspector.viewport()->grab().toImage();
  // Right of the caption's text, left of the divider.
  EXPECT_EQ(shot.pixelColor(caption.right() - 3, caption.center().y()), TdmResources::InspectorCaptionColor());
  QColor background, text;
  DrawSharedInspectorCaption(*row, background, text);
  EXPECT_EQ(text, QApplication::palette().color(QPalette::WindowText));
}

}  // namespace
