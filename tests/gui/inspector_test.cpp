// The property grid: its model under Qt's model tester, the divider and indent for the
// captions and the density, the pick editor's Ctrl+arrows, and the rules of the row kinds
// (item cycling, description caption and offset, spin value, float text, button widths).
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/product.h"
#include "foundation/textconvert.h"
#include "gui/inspector.h"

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

}  // namespace
