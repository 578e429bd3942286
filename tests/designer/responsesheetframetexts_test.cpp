// Editing the texts of a response sheet over the demo's amounts by region, province and
// customer: column headers, the title, the totals' band header and the tab caption, through
// the text-setting dialog driven by the test.
#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "designer/scriptform.h"
#include "formats/sheetoptions.h"
#include "gui/buttonedit.h"
#include "query/band.h"
#include "query/column.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/section.h"
#include "query/slice.h"
#include "responsesheetframefixture.h"

using namespace ulmaro::test;

namespace {

// The dialog as the commands make it: its modal loop types the test's text (empty: the
// automatic text) and presses Ok, or Cancel.
class TfrmTypedScript : public TfrmScript {
 public:
  std::optional<QString> Text;  // nullopt: Cancel
  bool SameScripts = false, AllSheets = false;
  int* Opened = nullptr;

 protected:
  int RunModalLoop() override {
    if (Opened) ++*Opened;
    if (!Text) {
      SetModalResult(TSModalResult::mrCancel);
      return TSModalResult::mrCancel;
    }
    (Text->isEmpty() ? frameScript->rbAutomatic : frameScript->rbCustom)->click();
    frameScript->txtCustom->setText(*Text);
    cbUpdateSameScripts->setChecked(SameScripts);
    cbUpdateAllSheets->setChecked(AllSheets);
    pbOkClick();
    return result();
  }
};

// Every grid cell, in the order of the grid's rows.
void CollectTextCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
  for (const auto& child : ALayer.Children) CollectTextCells(*child, ACells);
}

class ResponseSheetTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    TSSheetFormat& format = F.Sheet().AcquireSheetFormat(true);
    for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders,
                                       TSSheetFormatOption::sfoShowTitle})
      format.Options.Include(option);
    F.ShowFrame();
    SetScriptFormMaker([this] {
      auto form = std::make_unique<TfrmTypedScript>();
      form->Text = NextText;
      form->SameScripts = SameScripts;
      form->AllSheets = AllSheets;
      form->Opened = &Opened;
      return form;
    });
  }
  void TearDown() override { SetScriptFormMaker(nullptr); }

  std::vector<TSGridCell*> Cells() const {
    std::vector<TSGridCell*> cells;
    CollectTextCells(*F.Frame->grGrid->GridStrip, cells);
    return cells;
  }
  // The sheet object a cell shows; level captions and backgrounds show levels.
  static TSSheetObject* SheetObjectOf(TSGridCell* ACell) {
    if (!ACell->Data || dynamic_cast<TSCaptionGridCell*>(ACell) || dynamic_cast<TSBackGroundGridCell*>(ACell))
      return nullptr;
    return static_cast<TSSheetObject*>(ACell->Data);
  }
  // The first header cell that shows a column of the quantity (the amounts).
  TSGridCell* QuantityHeaderCell() const {
    for (TSGridCell* cell : Cells()) {
      auto* column = dynamic_cast<TSColumn*>(SheetObjectOf(cell));
      if (column && column->GetKind() == TSColumnKind::ckQuantity && dynamic_cast<TSHeaderGridCell*>(cell))
        return cell;
    }
    return nullptr;
  }
  QStringList ShownTexts() const {
    QStringList texts;
    for (TSGridCell* cell : Cells())
      if (auto* text = dynamic_cast<TSTextGridCell*>(cell)) texts << text->Text();
    return texts;
  }

  TSResponseSheetFrameFixture F;
  std::optional<QString> NextText;
  bool SameScripts = false, AllSheets = false;
  int Opened = 0;
};

TEST_F(ResponseSheetTextsTest, CancelOnAHeaderWithoutScriptLeavesNoScript) {
  TSGridCell* cell = QuantityHeaderCell();
  ASSERT_NE(cell, nullptr);
  auto* column = static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data));
  ASSERT_EQ(column->ColumnOption->HeaderScript, nullptr);
  F.Frame->EditGridCell(cell);
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(column->ColumnOption->HeaderScript, nullptr);
  EXPECT_EQ(F.Frame->grGrid->PopupGridCell(), nullptr);
  // Ok with the automatic text leaves none either.
  NextText = QString();
  F.Frame->EditGridCell(QuantityHeaderCell());
  EXPECT_EQ(column->ColumnOption->HeaderScript, nullptr);
}

TEST_F(ResponseSheetTextsTest, AnEditedColumnHeaderIsShownAndKeptInItsOption) {
  TSGridCell* cell = QuantityHeaderCell();
  ASSERT_NE(cell, nullptr);
  auto* column = static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data));
  NextText = QStringLiteral("Fatturato & resi");
  F.Frame->EditGridCell(cell);
  ASSERT_NE(column->ColumnOption->HeaderScript, nullptr);
  EXPECT_EQ(column->ColumnOption->HeaderScript->GetSourceCode(), QStringLiteral("Fatturato & resi"));
  // The grid was built again with the new header, shown as plain text.
  EXPECT_TRUE(ShownTexts().contains(QStringLiteral("Fatturato & resi")));
  // Back to the automatic text: the script goes.
  NextText = QString();
  F.Frame->EditGridCell(QuantityHeaderCell());
  EXPECT_EQ(column->ColumnOption->HeaderScript, nullptr);
  EXPECT_FALSE(ShownTexts().contains(QStringLiteral("Fatturato & resi")));
}

// The edited header is written with the query: the query file read again and executed shows
// it in a new frame on the reopened sheet.
TEST_F(ResponseSheetTextsTest, AnEditedHeaderSavedInTheQueryFileShowsAgainReopened) {
  TSGridCell* cell = QuantityHeaderCell();
  ASSERT_NE(cell, nullptr);
  NextText = QStringLiteral("Fatturato & resi");
  F.Frame->EditGridCell(cell);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("intestazioni.sqry"));
  ASSERT_TRUE(F.Query->SaveToFile(path));

  TSQuery reopened(F.Sheet().GetDatamart()->PlayGroundGrant);
  ASSERT_TRUE(reopened.LoadFromFile(path));
  ASSERT_TRUE(reopened.Open());
  ASSERT_EQ(reopened.Response->ResponseSheets.Count(), 1);
  auto& sheet = *static_cast<TSResponseSheet*>(reopened.Response->ResponseSheets[0]);
  if (!sheet.Opened()) {
    ASSERT_TRUE(reopened.Request->Check(false)) << F.Ui.DialogTexts().join(u'|').toStdString();
    ASSERT_TRUE(reopened.Execute());
  }
  ASSERT_TRUE(sheet.Opened());
  sheet.RefreshLevels(true);
  auto owner = std::make_unique<TSTestResponseFrameOwner>();
  owner->resize(1000, 700);
  auto* frame = new TSResponseSheetFrame(owner.get());
  frame->resize(owner->size());
  frame->Sheet = &sheet;
  frame->ApplySheetLook();
  frame->Clear();
  frame->CreateGridLevels();
  frame->ApplySheetFormat();
  owner->show();
  frame->UpdateView();
  std::vector<TSGridCell*> cells;
  CollectTextCells(*frame->grGrid->GridStrip, cells);
  QStringList texts;
  for (TSGridCell* shown : cells)
    if (auto* text = dynamic_cast<TSTextGridCell*>(shown)) texts << text->Text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Fatturato & resi"))) << texts.join(u'|').toStdString();
  owner.reset();
  reopened.Close();
}

TEST_F(ResponseSheetTextsTest, TheTitleCellEditsTheSheetsTitleScript) {
  TSGridCell* title = nullptr;
  for (TSGridCell* cell : Cells())
    if (!cell->Data && dynamic_cast<TSCaptionGridCell*>(cell)) title = cell;
  ASSERT_NE(title, nullptr);
  NextText = QStringLiteral("Vendite 2011");
  F.Frame->EditGridCell(title);
  ASSERT_NE(F.Sheet().TitleScript, nullptr);
  EXPECT_EQ(F.Sheet().GetTitle(), QStringLiteral("Vendite 2011"));
  EXPECT_TRUE(ShownTexts().contains(QStringLiteral("Vendite 2011")));
}

// A band's header (the totals' pivot header in pivot mode) takes the text in the band's own
// option, which the band's header shows; any band goes the same way.
TEST_F(ResponseSheetTextsTest, ABandHeaderEditsTheBandsOwnScript) {
  TSBand* band = F.Sheet().TotalBand ? F.Sheet().TotalBand : F.Sheet().ItemBand;
  ASSERT_NE(band, nullptr);
  TSGridCell* cell = QuantityHeaderCell();
  ASSERT_NE(cell, nullptr);
  cell->Data = static_cast<TSSheetObject*>(band);
  NextText = QStringLiteral("Totale generale");
  F.Frame->EditGridCell(cell);
  EXPECT_EQ(Opened, 1);
  TSBandObjectOption* option = band->GetBandObjectOption();
  ASSERT_NE(option, nullptr);
  ASSERT_NE(option->HeaderScript, nullptr);
  EXPECT_EQ(option->HeaderScript->GetSourceCode(), QStringLiteral("Totale generale"));
  EXPECT_EQ(band->GetHeader(), QStringLiteral("Totale generale"));
}

// With "the same kind", a header text reaches every column of the value shown at the same
// level, comparisons and plain values alike; without, only the edited column.
TEST_F(ResponseSheetTextsTest, SameKindReachesTheColumnsOfTheSameValueAndLevel) {
  TSGridCell* cell = QuantityHeaderCell();
  ASSERT_NE(cell, nullptr);
  auto* column = static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data));
  TSColumnOption& edited = *column->ColumnOption;
  TSSheetCustomization& customization = *F.Sheet().SheetCustomization;
  // A twin that differs only by being a comparison, and one of another display kind.
  auto* comp = new TSColumnOption(&customization);
  comp->Value = edited.Value;
  comp->LevelEntity = edited.LevelEntity;
  comp->IsLabel = edited.IsLabel;
  comp->DisplayKind = edited.DisplayKind == TSDisplayKind::dkNone ? TSDisplayKind::dkComp : TSDisplayKind::dkNone;
  auto* other = new TSColumnOption(&customization);
  other->Value = edited.Value;
  other->LevelEntity = edited.LevelEntity;
  other->DisplayKind = TSDisplayKind::dkPerc;
  NextText = QStringLiteral("Importo");
  F.Frame->EditGridCell(cell);
  EXPECT_NE(edited.HeaderScript, nullptr);
  EXPECT_EQ(comp->HeaderScript, nullptr);
  SameScripts = true;
  NextText = QStringLiteral("Importo netto");
  F.Frame->EditGridCell(QuantityHeaderCell());
  ASSERT_NE(comp->HeaderScript, nullptr);
  EXPECT_EQ(comp->HeaderScript->GetSourceCode(), QStringLiteral("Importo netto"));
  EXPECT_EQ(edited.HeaderScript->GetSourceCode(), QStringLiteral("Importo netto"));
  EXPECT_EQ(other->HeaderScript, nullptr);
}

TEST_F(ResponseSheetTextsTest, TheTabCaptionIsEditedUnlessTheSheetsNameIsProtected) {
  NextText = QStringLiteral("Nord & Sud");
  F.Frame->EditTabCaption();
  EXPECT_EQ(F.Sheet().GetTabCaption(), QStringLiteral("Nord & Sud"));
  F.Sheet().ProtectionKinds.Include(TSProtectionKind::prkResponseSheetName);
  NextText = QStringLiteral("Centro");
  F.Frame->EditTabCaption();
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(F.Sheet().GetTabCaption(), QStringLiteral("Nord & Sud"));
}

}  // namespace
