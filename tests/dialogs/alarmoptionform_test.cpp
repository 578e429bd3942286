// The cell style and alarm dialogs of a response sheet, on the demo's amounts by region in
// alarm mode: the alarm inputs and what they store, the cells drawn in an alarm style
// against the DBMS's sums, the samples and the cell style dialog they open, and Cancel (also
// after "Applica").
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include "chartdialogfixture.h"
#include "dialogs/alarmoptionform.h"
#include "dialogs/gridcellstyleform.h"
#include "designer/querypopupmenus.h"
#include "designer/sheetframe.h"
#include "dialogs/gridcellstyleframe.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/sheetstyle.h"
#include "foundation/color.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "foundation/textconvert.h"
#include "gui/colorpicker.h"
#include "gui/frame.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sheetstyleprovider.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/localization.h"
#include "repository/measure.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The page the sheet stands on, switched into edit mode by the test.
class TSAlarmTestViewFrame : public TSViewFrame {
 public:
  TSAlarmTestViewFrame() : TSViewFrame(nullptr) {}
  void UpdateContent() override {}
  void FrameChanged() override { ++Changes; }
  int Changes = 0;
};

void CollectAlarmTestCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
  for (const auto& child : ALayer.Children) CollectAlarmTestCells(*child, ACells);
}

// How many pixels of the image are near the colour (the grid lightens alternate rows).
int CountColor(const QImage& AImage, const QColor& AColor) {
  const QImage image = AImage.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      count += std::abs(qRed(pixel) - AColor.red()) < 48 && std::abs(qGreen(pixel) - AColor.green()) < 48 &&
               std::abs(qBlue(pixel) - AColor.blue()) < 48;
    }
  return count;
}

class AlarmOptionFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    InstallDialogs();
    F.Sheet().SheetModes.Include(TSSheetMode::smAlarm);
    F.ShowFrame();
    F.Frame->ViewFrame = &View;
    for (const auto& level : F.Sheet().Levels)
      if (level->LevelKind != TSLevelKind::lvTotal)
        for (TSDisplayColumn* column : level->DisplayColumns)
          if (auto* quantity = dynamic_cast<TSQuantityColumn*>(column); quantity && !Quantity) Quantity = quantity;
    ASSERT_NE(Quantity, nullptr);
  }
  void TearDown() override {
    FreeQueryPopupMenus();
    Menus().ShowMenu = nullptr;
    if (F.Frame) F.Frame->ViewFrame = nullptr;
    SetColorDialogRunner(nullptr);
  }

  // A cell of the style as the sheet's painter draws it (offscreen the grid widget
  // itself cannot be captured).
  static QImage PaintedCell(const TSGridCellStyle& AStyle) {
    QImage image(40, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (const TSGridCellPainter* cellPainter = AStyle.Painter())
      cellPainter->PaintBackGround(painter, image.rect(), nullptr, false, false, false, false);
    return image;
  }
  TSAlarmOption* Option() const { return Quantity->AlarmOption; }
  // Removes the column's alarm option, as its menu's "Elimina" does.
  void DropOption() {
    if (Option()) F.Frame->DeleteAlarmOption(Option());
  }
  TSUnitOfMeasurement* PercentageUnit() const {
    return static_cast<TSUnitOfMeasurement*>(
        F.Sheet().GetDatamart()->AcquireSystemObject(TSSystemObjectKind::sokPercUnitOfMeasurement));
  }
  // The column's cells in the grid, with the style each is drawn in.
  std::vector<TSGridCell*> QuantityCells() const {
    std::vector<TSGridCell*> cells, result;
    CollectAlarmTestCells(*F.Frame->grGrid->GridStrip, cells);
    for (TSGridCell* cell : cells)
      if (cell->Data == static_cast<void*>(static_cast<TSSheetObject*>(Quantity))) result.push_back(cell);
    return result;
  }

  TSResponseSheetFrameFixture F{{u"REGIONE"_s}, 1000, 700, {u"IMPORTO"_s}};
  TSDialogScripts Scripts;
  TSAlarmTestViewFrame View;
  TSQuantityColumn* Quantity = nullptr;
};

TEST_F(AlarmOptionFormTest, InputsStoreTheirThresholdOrAreRefused) {
  using AO = TSAlarmOperator;
  const QChar dot = Product().FormatSettings.DecimalSeparator;
  struct TSCase {
    bool Ticked;
    AO Operator;
    QString Limit;
    bool Percentage;
    int Message;    // 0: stored
    double Stored;  // the limit stored
  };
  const TSCase cases[] = {
      {true, AO::aoGreater, u"1500"_s, false, 0, 1500},
      {true, AO::aoSmallerOrEqual, u"-12"_s + dot + u"5"_s, false, 0, -12.5},
      {true, AO::aoGreaterOrEqual, u"30"_s, true, 0, 0.3},
      {true, AO::aoSmaller, u"2"_s + dot + u"5"_s, true, 0, 0.025},
      // An unticked row stores 0 and keeps its display format, whatever its limit says.
      {false, AO::aoSmaller, u"x"_s, false, 0, 0},
      {true, AO::aoGreater, QString(), false, 9882, 0},
      {true, AO::aoGreater, u"-"_s, false, 9881, 0},
      {true, AO::aoGreater, u"1e999"_s, false, 9881, 0},
      {true, AO::aoGreater, u"1,2,3"_s, false, 9881, 0},
      {true, AO::aoGreater, u"1.2.3"_s, false, 9881, 0},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Limit.toStdString() + (c.Percentage ? " %" : ""));
    DropOption();
    if (c.Percentage) Quantity->AcquireAlarmOption()->UnitOfMeasurement = PercentageUnit();
    QString focused;
    bool percentage = false;
    Scripts.On<TfrmAlarmOption>([&](TfrmAlarmOption& AForm) {
      AForm.show();
      percentage = AForm.IsPercentage();
      if (AForm.cbHighHigh->isChecked() != c.Ticked) AForm.cbHighHigh->click();
      EXPECT_EQ(AForm.txtHighHighLimit->isEnabled(), c.Ticked);
      AForm.cmbHighHigh->setCurrentIndex(AForm.cmbHighHigh->findData(Ord(c.Operator)));
      AForm.txtHighHighLimit->setText(c.Limit);
      AForm.txtHighHighDisplayFormat->setText(u"0.0"_s);
      // The second row keeps the option alive when the first is unticked.
      if (!AForm.cbHigh->isChecked()) AForm.cbHigh->click();
      AForm.txtHighLimit->setText(u"1"_s);
      F.Ui.Dialogs.clear();
      AForm.pbOkClick();
      focused = AForm.focusWidget() ? AForm.focusWidget()->objectName() : QString();
    });
    const int result = F.Frame->OpenAlarmOptionForm(Quantity, 0);
    EXPECT_EQ(percentage, c.Percentage);
    if (c.Message != 0) {
      EXPECT_EQ(result, TSModalResult::mrCancel);
      ASSERT_EQ(F.Ui.Dialogs.size(), 1);
      EXPECT_EQ(F.Ui.Dialogs[0].Text, GetEventMessage(c.Message));
      EXPECT_EQ(focused, u"txtHighHighLimit"_s);
      // Cancelled, nothing applied: the option had no active threshold and is gone.
      EXPECT_EQ(Option(), nullptr);
      continue;
    }
    EXPECT_EQ(result, TSModalResult::mrOk);
    EXPECT_TRUE(F.Ui.Dialogs.isEmpty()) << F.Ui.DialogTexts().join(u'\n').toStdString();
    ASSERT_NE(Option(), nullptr);
    const TSAlarmThreshold& threshold = Option()->Threshold(TSAlarmKind::akHighHigh);
    EXPECT_EQ(threshold.Active, c.Ticked);
    EXPECT_EQ(threshold.AlarmOperator, c.Operator);
    EXPECT_DOUBLE_EQ(threshold.Limit, c.Stored);
    EXPECT_EQ(threshold.GetDisplayFormat(), u"0.0"_s);
    EXPECT_TRUE(Option()->Threshold(TSAlarmKind::akHigh).Active);
  }

  // A stored percentage shows as a hundred times itself; a stored number as itself.
  DropOption();
  TSAlarmOption* option = Quantity->AcquireAlarmOption();
  option->UnitOfMeasurement = PercentageUnit();
  option->Threshold(TSAlarmKind::akLow).Active = true;
  option->Threshold(TSAlarmKind::akLow).Limit = 0.25;
  option->Threshold(TSAlarmKind::akLow).AlarmOperator = TSAlarmOperator::aoSmallerOrEqual;
  QStringList shown;
  Scripts.On<TfrmAlarmOption>([&](TfrmAlarmOption& AForm) {
    shown << AForm.txtLowLimit->text() << AForm.cmbLow->currentText() << AForm.cmbHighHigh->currentText();
    for (int i = 0; i < AForm.cmbUnitOfMeasurements->count(); ++i) shown << AForm.cmbUnitOfMeasurements->itemText(i);
    EXPECT_TRUE(AForm.cbLow->isChecked());
    EXPECT_FALSE(AForm.txtHighLimit->isEnabled());
  });
  EXPECT_EQ(F.Frame->OpenAlarmOptionForm(Quantity, 0), TSModalResult::mrCancel);
  ASSERT_GE(shown.size(), 4);
  EXPECT_EQ(shown.mid(0, 3), QStringList({u"25"_s, u"Minore o uguale a"_s, u"Maggiore di"_s}));
  EXPECT_TRUE(shown.contains(PercentageUnit()->GetDescription()));
  DropOption();
}

// A custom unit is the only entry of the unit list, and the one selected.
TEST_F(AlarmOptionFormTest, ACustomUnitIsTheOnlyEntry) {
  TSDatamart& datamart = *F.Sheet().GetDatamart();
  ASSERT_NE(datamart.CustomMeasurement, nullptr);
  auto* custom = new TSUnitOfMeasurement(datamart.CustomMeasurement.get());
  custom->SetDescription(u"Su misura"_s);
  ASSERT_TRUE(custom->IsCustom());
  DropOption();
  Quantity->AcquireAlarmOption()->UnitOfMeasurement = custom;
  QStringList listed;
  QString selected;
  Scripts.On<TfrmAlarmOption>([&](TfrmAlarmOption& AForm) {
    for (int i = 0; i < AForm.cmbUnitOfMeasurements->count(); ++i) listed << AForm.cmbUnitOfMeasurements->itemText(i);
    selected = AForm.cmbUnitOfMeasurements->currentText();
  });
  F.Frame->OpenAlarmOptionForm(Quantity, 0);
  EXPECT_EQ(listed, QStringList({u"Su misura"_s}));
  EXPECT_EQ(selected, u"Su misura"_s);
  DropOption();
}

// After OK the cells of the amounts drawn in the alarm style are exactly the regions whose
// sum, by the DBMS's GROUP BY, passes the limit; a dialog closed with no active threshold
// leaves no alarm option.
TEST_F(AlarmOptionFormTest, AlarmedCellsAreTheRegionsBeyondTheLimit) {
  // The column's own days (one monthly interval of the sheet).
  const TSSection* section = Quantity->GetSection();
  ASSERT_NE(section, nullptr);
  const QString first = ToQDate(section->TimeRange.BeginDateTime).toString(u"yyyy-MM-dd"_s);
  const QString after = ToQDate(section->TimeRange.EndDateTime).addDays(1).toString(u"yyyy-MM-dd"_s);
  TSDatabaseEngine& engine = *F.Sheet().GetDatamart()->Database->DatabaseEngine();
  const QString select = uR"(select P."COD_REGIONE", sum(V."IMPORTO") from "VENDITE" V
  join "CLIENTI" C on C."COD_CLIENTE" = V."COD_CLIENTE" join "PROVINCE" P on P."COD_PROVINCIA" = C."COD_PROVINCIA"
  where V."GIORNO" >= '%1' and V."GIORNO" < '%2' group by P."COD_REGIONE")"_s.arg(first, after);
  ASSERT_TRUE(engine.ExecSelect(select, false)) << engine.ErrorMessage.toStdString();
  std::vector<double> sums;
  for (; !engine.Eof; engine.NextRecord()) {
    bool isNull = false;
    sums.push_back(engine.GetDouble(1, isNull, false));
  }
  ASSERT_GT(sums.size(), 3u);
  std::vector<double> sorted = sums;
  std::sort(sorted.begin(), sorted.end());
  // Between two sums, so that rounding decides nothing.
  const double limit = (sorted[sorted.size() / 2] + sorted[sorted.size() / 2 - 1]) / 2;
  const auto beyond = std::count_if(sums.begin(), sums.end(), [limit](double ASum) { return ASum > limit; });

  Scripts.On<TfrmAlarmOption>([&](TfrmAlarmOption& AForm) {
    AForm.cbHighHigh->click();
    AForm.txtHighHighLimit->setText(FloatToStr(limit, Product().FormatSettings));
    AForm.pbOkClick();
  });
  ASSERT_EQ(F.Frame->OpenAlarmOptionForm(Quantity, 0), TSModalResult::mrOk);
  ASSERT_NE(Option(), nullptr);
  TSSheetStyle* style = F.Sheet().SheetStyleProvider->GetSheetStyle(Quantity);
  ASSERT_NE(style, nullptr);
  const TSGridCellStyle* alarmStyle = style->AlarmGridCellStyle(TSAlarmKind::akHighHigh, TSGridRowKind::grkBottom);
  int alarmed = 0, plain = 0;
  for (const TSGridCell* cell : QuantityCells()) (cell->GridCellStyle == alarmStyle ? alarmed : plain)++;
  EXPECT_EQ(alarmed, beyond);
  EXPECT_EQ(alarmed + plain, int(sums.size()));

  // Unticked in the dialog and closed with OK: the option goes.
  Scripts.On<TfrmAlarmOption>([](TfrmAlarmOption& AForm) {
    AForm.cbHighHigh->click();
    AForm.pbOkClick();
  });
  F.Frame->OpenAlarmOptionForm(Quantity, 0);
  EXPECT_EQ(Option(), nullptr);
  for (const TSGridCell* cell : QuantityCells()) EXPECT_NE(cell->GridCellStyle, alarmStyle);
}

// "Applica" and then Annulla: the column's alarm and the cells it marks come back as they
// were before the dialog opened (every region beyond a limit of 0, none beyond the applied one).
TEST_F(AlarmOptionFormTest, ApplyThenCancelGivesBackTheAlarmAndItsCells) {
  Scripts.On<TfrmAlarmOption>([](TfrmAlarmOption& AForm) {
    AForm.cbHighHigh->click();
    AForm.txtHighHighLimit->setText(u"0"_s);
    AForm.pbOkClick();
  });
  ASSERT_EQ(F.Frame->OpenAlarmOptionForm(Quantity, 0), TSModalResult::mrOk);
  ASSERT_NE(Option(), nullptr);
  const auto alarmed = [this] {
    const TSSheetStyle* style = F.Sheet().SheetStyleProvider->GetSheetStyle(Quantity);
    const TSGridCellStyle* alarm =
        style ? style->AlarmGridCellStyle(TSAlarmKind::akHighHigh, TSGridRowKind::grkBottom) : nullptr;
    int count = 0;
    for (const TSGridCell* cell : QuantityCells()) count += cell->GridCellStyle == alarm ? 1 : 0;
    return count;
  };
  const int before = alarmed();
  ASSERT_GT(before, 0);
  const auto optionBefore = Option()->CopyToClipboardFile();
  bool canApply = false;
  int applied = -1;
  Scripts.On<TfrmAlarmOption>([&](TfrmAlarmOption& AForm) {
    canApply = AForm.CanApply();
    AForm.txtHighHighLimit->setText(u"1000000000000"_s);
    AForm.pbApply->click();
    applied = alarmed();
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenAlarmOptionForm(Quantity, 0), TSModalResult::mrCancel);
  EXPECT_TRUE(canApply) << "the dialog shows Applica";
  EXPECT_EQ(applied, 0) << "Applica reaches the sheet at once";
  ASSERT_NE(Option(), nullptr);
  EXPECT_TRUE(Option()->CopyToClipboardFile()->IsEqual(*optionBefore));
  EXPECT_EQ(alarmed(), before);
}

// Outside edit mode a sample opens nothing; in it the cell style dialog opens on the
// sample's style, each change shows at once on the sample and the sheet, and Cancel puts
// the style and the painted cells back.
TEST_F(AlarmOptionFormTest, SamplesOpenTheCellStyleDialogInEditMode) {
  const QColor green(0, 255, 0);
  SetColorDialogRunner([](QWidget*, TColor& AColor, TSCustomColorArray&) {
    AColor = RGBToColor(0, 255, 0);
    return true;
  });
  TSAlarmOption* option = Quantity->AcquireAlarmOption();
  // Every region is beyond 0: all their cells are drawn in the first alarm style.
  option->Threshold(TSAlarmKind::akHighHigh).Active = true;
  Quantity->UpdateAlarmOption();
  F.Frame->ApplySheetLook();
  F.Frame->UpdateView();
  TSSheetStyle* style = F.Sheet().SheetStyleProvider->GetSheetStyle(Quantity);
  ASSERT_NE(style, nullptr);
  TSGridCellStyle* alarmStyle = style->AlarmGridCellStyle(TSAlarmKind::akHighHigh, TSGridRowKind::grkBottom);
  ASSERT_NE(alarmStyle, nullptr);
  const auto alarmedCells = [&] {
    int count = 0;
    for (const TSGridCell* cell : QuantityCells()) count += cell->GridCellStyle == alarmStyle;
    return count;
  };
  ASSERT_GT(alarmedCells(), 0);
  const auto before = alarmStyle->CopyToClipboardFile();
  EXPECT_EQ(CountColor(PaintedCell(*alarmStyle), green), 0);

  for (const bool editMode : {false, true}) {
    SCOPED_TRACE(editMode);
    View.SetEditMode(editMode);
    Scripts.Opened.clear();
    int sampleGreen = -1, sheetGreen = -1;
    bool hand = false;
    TfrmAlarmOption* alarmForm = nullptr;
    Scripts.On<TfrmGridCellStyle>([&](TfrmGridCellStyle& ACellForm) {
      EXPECT_EQ(ACellForm.windowTitle(), u"Aspetto cella"_s);
      EXPECT_FALSE(ACellForm.CanApply());
      ACellForm.frameGridCellStyle->rbBackGroundColor->click();
      ACellForm.frameGridCellStyle->cpBackGroundColor->click();
      sampleGreen = CountColor(alarmForm->pbHighHigh->grab().toImage(), green);
      // The sheet was filled again with the style, its painter made with the new colour.
      sheetGreen = alarmedCells() > 0 ? CountColor(PaintedCell(*alarmStyle), green) : 0;
    });
    Scripts.On<TfrmAlarmOption>([&](TfrmAlarmOption& AForm) {
      alarmForm = &AForm;
      AForm.show();
      EXPECT_EQ(AForm.pbHighHigh->property("tag").toInt(), 4);
      EXPECT_EQ(AForm.pbLowLow->property("tag").toInt(), 1);
      hand = AForm.pbHighHigh->cursor().shape() == Qt::PointingHandCursor;
      QTest::mouseClick(AForm.pbHighHigh, Qt::RightButton);
      EXPECT_FALSE(Scripts.Opened.contains(u"TfrmGridCellStyle"_s));
      QTest::mouseClick(AForm.pbHighHigh, Qt::LeftButton);
      // The cell style dialog was cancelled: its style and the sheet are as before.
      EXPECT_TRUE(alarmStyle->CopyToClipboardFile()->IsEqual(*before));
      EXPECT_EQ(CountColor(PaintedCell(*alarmStyle), green), 0);
      AForm.pbOkClick();
    });
    F.Frame->OpenAlarmOptionForm(Quantity, 0);
    EXPECT_EQ(hand, editMode);
    EXPECT_EQ(Scripts.Opened.contains(u"TfrmGridCellStyle"_s), editMode);
    if (!editMode) continue;
    EXPECT_GT(sampleGreen, 0);
    EXPECT_GT(sheetGreen, 0);
  }
  View.SetEditMode(false);
}

// The frame's launcher: the cell style dialog on one cell style, OK marking the change.
TEST_F(AlarmOptionFormTest, TheCellStyleLauncherMarksTheChangeOnOk) {
  TSSheetStyle* style = F.Sheet().SheetStyleProvider->GetSheetStyle(Quantity);
  ASSERT_NE(style, nullptr);
  TSGridCellStyle* cellStyle = style->AlarmGridCellStyle(TSAlarmKind::akLow, TSGridRowKind::grkTop);
  ASSERT_NE(cellStyle, nullptr);
  SetColorDialogRunner([](QWidget*, TColor& AColor, TSCustomColorArray&) {
    AColor = RGBToColor(1, 2, 3);
    return true;
  });
  const struct {
    bool Change;
    int Result;
  } cases[] = {{false, TSModalResult::mrIgnore}, {true, TSModalResult::mrOk}};
  for (const auto& c : cases) {
    View.Changes = 0;
    Scripts.On<TfrmGridCellStyle>([&](TfrmGridCellStyle& AForm) {
      if (c.Change) {
        AForm.frameGridCellStyle->rbBackGroundColor->click();
        AForm.frameGridCellStyle->cpBackGroundColor->click();
      }
      AForm.pbOkClick();
    });
    EXPECT_EQ(F.Frame->OpenGridCellStyleForm(cellStyle, nullptr, 0), c.Result);
    EXPECT_EQ(View.Changes, c.Change ? 1 : 0);
  }
  EXPECT_EQ(cellStyle->BackgroundColor, RGBToColor(1, 2, 3));
}

// The grid's menus open both dialogs on what was clicked: the alarm menu's item of an
// amount the alarm dialog on its column, "Aspetto cella..." of the title the cell style
// dialog on the title's style.
TEST_F(AlarmOptionFormTest, TheGridMenusOpenBothDialogs) {
  F.Sheet().AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowTitle);
  F.Frame->Clear();
  F.Frame->CreateGridLevels();
  F.Frame->ApplySheetFormat();
  F.Frame->UpdateView();
  View.SetEditMode(true);
  QMenu* shown = nullptr;
  Menus().ShowMenu = [&shown](QMenu* AMenu, const QPoint&) { shown = AMenu; };
  // Found again for each click: a dialog's OK may rebuild the grid.
  const auto findCell = [this](bool ATitle) -> TSGridCell* {
    std::vector<TSGridCell*> cells;
    CollectAlarmTestCells(*F.Frame->grGrid->GridStrip, cells);
    for (TSGridCell* cell : cells) {
      if (ATitle && !cell->Data && dynamic_cast<TSCaptionGridCell*>(cell)) return cell;
      if (!ATitle && cell->Data == static_cast<void*>(static_cast<TSSheetObject*>(Quantity)) && IsItemGridCell(cell))
        return cell;
    }
    return nullptr;
  };
  TfrmQueryPopupMenus& menus = QueryPopupMenus();

  DropOption();
  Scripts.On<TfrmAlarmOption>([](TfrmAlarmOption& AForm) {
    AForm.cbHighHigh->click();
    AForm.txtHighHighLimit->setText(u"10"_s);
    AForm.pbOkClick();
  });
  TSGridCell* amount = findCell(false);
  ASSERT_NE(amount, nullptr);
  menus.LinkSheetFrame(F.Frame, amount, nullptr, nullptr);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(menus.mniEditAlarm->isEnabled());
  menus.mniEditAlarm->trigger();
  ASSERT_NE(Option(), nullptr) << "the dialog stored the clicked column's alarm";
  EXPECT_TRUE(Option()->Threshold(TSAlarmKind::akHighHigh).Active);
  EXPECT_DOUBLE_EQ(Option()->Threshold(TSAlarmKind::akHighHigh).Limit, 10);

  TSSheetStyle* style = F.Sheet().SheetStyleProvider->GetSheetStyle(Quantity);
  ASSERT_NE(style, nullptr);
  SetColorDialogRunner([](QWidget*, TColor& AColor, TSCustomColorArray&) {
    AColor = RGBToColor(7, 8, 9);
    return true;
  });
  Scripts.On<TfrmGridCellStyle>([](TfrmGridCellStyle& AForm) {
    AForm.frameGridCellStyle->rbBackGroundColor->click();
    AForm.frameGridCellStyle->cpBackGroundColor->click();
    AForm.pbOkClick();
  });
  shown = nullptr;
  TSGridCell* title = findCell(true);
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(title->GridCellStyle, style->TitleGridCellStyle());
  menus.LinkSheetFrame(F.Frame, title, nullptr, nullptr);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(menus.mniCellStyle->isEnabled());
  menus.mniCellStyle->trigger();
  EXPECT_EQ(style->TitleGridCellStyle()->BackgroundColor, RGBToColor(7, 8, 9));
  EXPECT_EQ(View.Changes, 2) << "each dialog's OK marked the page changed";
  DropOption();
}

// Regions over provinces, drilled down into the first region: the regions' level is a
// master level above the bottom one, so its amount is an alarm of top rows; the
// provinces' amount, at the bottom, one of bottom rows. The dialog's samples show those
// rows' alarm styles, and after OK the grid draws the provinces' alarmed cells in them.
class AlarmOptionLevelsTest : public ::testing::Test {
 protected:
  TSResponseSheetFrameFixture F{{u"REGIONE"_s, u"PROVINCIA"_s}, 1000, 700, {u"IMPORTO"_s}};
  TSDialogScripts Scripts;
};

TEST_F(AlarmOptionLevelsTest, AnUpperMasterLevelUsesTheTopRowStyles) {
  ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
  InstallDialogs();
  F.Sheet().SheetModes.Include(TSSheetMode::smAlarm);
  F.ShowFrame();
  std::vector<std::pair<const TSLevel*, TSQuantityColumn*>> columns;
  for (const auto& level : F.Sheet().Levels) {
    if (level->LevelKind == TSLevelKind::lvTotal) continue;
    for (TSDisplayColumn* column : level->DisplayColumns)
      if (auto* quantity = dynamic_cast<TSQuantityColumn*>(column)) {
        columns.emplace_back(level.get(), quantity);
        break;
      }
  }
  ASSERT_EQ(columns.size(), 2u);
  F.Frame->DrillDown(F.Frame->GridLevel(columns[0].first->Id), true, false, true);
  F.Frame->UpdateView();
  EXPECT_EQ(columns[0].first->LevelKind, TSLevelKind::lvMaster);
  EXPECT_NE(columns[0].first->Id, F.Frame->BottomLevelId());
  EXPECT_EQ(columns[1].first->Id, F.Frame->BottomLevelId());

  // The first alarm's top and bottom styles told apart by their backgrounds.
  TSSheetStyle* style = F.Sheet().SheetStyleProvider->GetSheetStyle(columns[0].second);
  ASSERT_NE(style, nullptr);
  const std::pair<TSGridRowKind, QColor> looks[] = {{TSGridRowKind::grkTop, QColor(0, 200, 0)},
                                                    {TSGridRowKind::grkBottom, QColor(0, 0, 200)}};
  for (const auto& [rowKind, colour] : looks) {
    TSGridCellStyle* cellStyle = style->AlarmGridCellStyle(TSAlarmKind::akHighHigh, rowKind);
    cellStyle->Options.Exclude(TSGridCellStyleOption::gcsoTransparent);
    cellStyle->Options.Exclude(TSGridCellStyleOption::gcsoDrawGradient);
    cellStyle->BackgroundColor = QColorToColor(colour);
  }
  F.Frame->ApplySheetLook();

  for (std::size_t i = 0; i < columns.size(); ++i) {
    const auto& [rowKind, colour] = looks[i];
    SCOPED_TRACE(int(i));
    TSQuantityColumn* column = columns[i].second;
    TSGridRowKind shownKind = TSGridRowKind::grkTotals;
    QColor sample;
    Scripts.On<TfrmAlarmOption>([&](TfrmAlarmOption& AForm) {
      AForm.show();
      shownKind = AForm.GridRowKind();
      const QImage image = AForm.pbHighHigh->grab().toImage();
      sample = image.pixelColor(image.width() / 2, image.height() / 2);
      // Every amount is beyond a negative limit.
      AForm.cbHighHigh->click();
      AForm.txtHighHighLimit->setText(u"-1"_s);
      AForm.pbOkClick();
    });
    ASSERT_EQ(F.Frame->OpenAlarmOptionForm(column, 0), TSModalResult::mrOk);
    EXPECT_EQ(shownKind, rowKind);
    EXPECT_EQ(sample, colour);
    // The drilled region's row stands among the top levels, outside the grid's rows.
    if (rowKind == TSGridRowKind::grkTop) continue;
    std::vector<TSGridCell*> cells;
    CollectAlarmTestCells(*F.Frame->grGrid->GridStrip, cells);
    const TSGridCellStyle* expected = style->AlarmGridCellStyle(TSAlarmKind::akHighHigh, rowKind);
    int drawn = 0;
    for (const TSGridCell* cell : cells)
      if (cell->Data == static_cast<void*>(static_cast<TSSheetObject*>(column))) {
        EXPECT_EQ(cell->GridCellStyle, expected);
        ++drawn;
      }
    EXPECT_GT(drawn, 0);
  }
}

}  // namespace
}  // namespace ulmaro::test
