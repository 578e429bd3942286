// Editing the texts of a response sheet over the demo's amounts by region, province and
// customer: column headers, the title, the totals' band header and the tab caption, through
// the text-setting dialog driven by the test.
#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "designer/scriptform.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "gui/buttonedit.h"
#include "query/band.h"
#include "query/column.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/section.h"
#include "query/slice.h"
#include "querywindowfixture.h"
#include "responsesheetframefixture.h"
#include "scripting/scripter.h"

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

  TSGridCell* TitleCell() const {
    for (TSGridCell* cell : Cells())
      if (!cell->Data && dynamic_cast<TSCaptionGridCell*>(cell)) return cell;
    return nullptr;
  }
  QString TitleText() const {
    auto* title = dynamic_cast<TSTextGridCell*>(TitleCell());
    return title ? title->Text() : QString();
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
  TSGridCell* title = TitleCell();
  ASSERT_NE(title, nullptr);
  NextText = QStringLiteral("Vendite 2011");
  F.Frame->EditGridCell(title);
  ASSERT_NE(F.Sheet().TitleScript, nullptr);
  EXPECT_EQ(F.Sheet().GetTitle(), QStringLiteral("Vendite 2011"));
  EXPECT_TRUE(ShownTexts().contains(QStringLiteral("Vendite 2011")));
}

// Title scripts run in the real scripter. What a script gives is shown as it is, markup and
// "&" included. A script that fails its check in the dialog is refused with the scripter's
// message and the title stays; one that fails when the sheet shows it (a document's stored
// script) shows the scripter's error text in its place.
TEST_F(ResponseSheetTextsTest, TitleScriptsShowTheirTextPlainAndFailuresAsTheScripterSays) {
  InstallScripting();
  struct TSScriptingEnd {
    ~TSScriptingEnd() { UninstallScripting(); }
  } end;
  ASSERT_NE(TitleCell(), nullptr);
  const QString automatic = TitleText();
  NextText = QStringLiteral("='<b>Nord</b> & ' + 'Sud'");
  F.Frame->EditGridCell(TitleCell());
  EXPECT_EQ(TitleText(), QStringLiteral("<b>Nord</b> & Sud"));
  EXPECT_TRUE(F.Ui.Dialogs.empty());

  // Refused in the dialog: one message, the script and the title as they were.
  NextText = QStringLiteral("='Vendite ' +");
  F.Frame->EditGridCell(TitleCell());
  EXPECT_EQ(F.Ui.Dialogs.size(), 1u);
  ASSERT_NE(F.Sheet().TitleScript, nullptr);
  EXPECT_EQ(F.Sheet().TitleScript->GetSourceCode(), QStringLiteral("='<b>Nord</b> & ' + 'Sud'"));
  EXPECT_EQ(TitleText(), QStringLiteral("<b>Nord</b> & Sud"));

  // Stored failing scripts: the error text, the frame rebuilt as often as asked.
  for (const QString& source : {QStringLiteral("='Vendite ' + Nessuno.Campo"), QStringLiteral("=Sheet.Title")}) {
    F.Ui.Dialogs.clear();
    F.Sheet().SetScriptSourceCode(F.Sheet().TitleScript, source);
    F.Sheet().ScriptStack.ClearCachedScripts();
    F.Frame->UpdateView();
    EXPECT_EQ(TitleText(), QString::fromUtf16(ScriptErrorResult)) << source.toStdString();
    F.Frame->UpdateSheet(true);
    EXPECT_EQ(TitleText(), QString::fromUtf16(ScriptErrorResult)) << source.toStdString();
    EXPECT_TRUE(F.Ui.Dialogs.empty()) << source.toStdString();
  }
  // Back to the automatic title.
  NextText = QString();
  F.Frame->EditGridCell(TitleCell());
  EXPECT_EQ(F.Sheet().TitleScript, nullptr);
  EXPECT_EQ(TitleText(), automatic);
}

// A title is drawn whole where its row has room: measured in the bold it is drawn in, and
// painted by the same measure, it shows no ellipsis and needs no hint.
TEST_F(ResponseSheetTextsTest, ATitleIsDrawnWholeWhereItsRowHasRoom) {
  for (const QString& title : {QStringLiteral("Documento calc1.sqry"),
                               QStringLiteral("Vendite e budget per regione e categoria gennaio")}) {
    SCOPED_TRACE(title.toStdString());
    F.Sheet().SetScriptSourceCode(F.Sheet().TitleScript, title);
    F.Sheet().ScriptStack.ClearCachedScripts();
    F.Frame->UpdateView();
    auto* cell = dynamic_cast<TSTextGridCell*>(TitleCell());
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->Text(), title);
    F.Frame->grGrid->repaint();
    EXPECT_LT(cell->ContentRect().Right, F.Frame->grGrid->width()) << "the row has room";
    EXPECT_EQ(cell->HintText(), QString());
  }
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

namespace {

// A query window's view page with two sheets, the second a copy of the first, each with a
// custom section beside its primary one and the section headers shown.
struct TSTwoSheetsTextsFixture : TSQueryWindowFixture {
  TSTwoSheetsTextsFixture() {
    if (!Ready()) return;
    Frame().SetPageMode(TSPageMode::pmView);
    Page().AddResponseSheetFrame();
    if (Page().TabSheets().size() != 2) return;
    for (TSResponseSheet* sheet : Page().TabSheets()) {
      sheet->AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowSectionHeaders);
      TSResponseSheetFrame& frame = SheetFrame(sheet);
      frame.resize(900, 500);
      if (!CustomSection(sheet)) frame.AddCustomSection(PrimarySection(sheet));
      frame.UpdateSheet(true);
    }
    Designer.Ui.Dialogs.clear();
  }
  ~TSTwoSheetsTextsFixture() { SetScriptFormMaker(nullptr); }

  bool HasTwoSheets() const {
    if (!Ready() || Page().TabSheets().size() != 2) return false;
    for (TSResponseSheet* sheet : Page().TabSheets())
      if (!CustomSection(sheet) || !PrimarySection(sheet)) return false;
    return true;
  }
  TSResponseFrame& Page() const { return *Frame().ResponseFrame; }
  TSResponseSheetFrame& SheetFrame(const TSResponseSheet* ASheet) const {
    return *qobject_cast<TSResponseSheetFrame*>(Page().ResponseSheetFrameOf(ASheet));
  }
  static TSSection* Section(const TSResponseSheet* ASheet, bool ACustom) {
    for (const auto& section : ASheet->DataBand->Sections)
      if (section->SectionOption && section->Kind == TSSectionKind::sckPrimary && (section->SeasonId < 0) == ACustom)
        return section.get();
    return nullptr;
  }
  static TSSection* PrimarySection(const TSResponseSheet* ASheet) { return Section(ASheet, false); }
  static TSSection* CustomSection(const TSResponseSheet* ASheet) { return Section(ASheet, true); }
  // The header cell of ASection on its frame's grid.
  TSGridCell* HeaderCell(TSResponseSheet* ASheet, TSSection* ASection) const {
    std::vector<TSGridCell*> cells;
    CollectTextCells(*SheetFrame(ASheet).grGrid->GridStrip, cells);
    for (TSGridCell* cell : cells)
      if (cell->Data == static_cast<TSSheetObject*>(ASection) && dynamic_cast<TSHeaderGridCell*>(cell)) return cell;
    return nullptr;
  }
  // The header script's source of the section of ASheet, empty when it has none.
  static QString HeaderSource(TSSection* ASection) {
    const TSSectionOption* option = ASection ? ASection->SectionOption : nullptr;
    return option && option->HeaderScript ? option->HeaderScript->GetSourceCode() : QString();
  }
};

// With "apply to all sheets" a real section's header reaches the same section of every
// sheet, but a custom section exists only in the sheet it was made in: its header changes
// only there, though the other sheet has a custom section of the same season id.
TEST(ResponseSheetTextsAllSheets, ACustomSectionsHeaderChangesOnlyWhereItWasEdited) {
  TSTwoSheetsTextsFixture f;
  ASSERT_TRUE(f.HasTwoSheets()) << f.Designer.Failure.toStdString();
  TSResponseSheet* edited = f.Page().TabSheets()[0];
  TSResponseSheet* other = f.Page().TabSheets()[1];
  ASSERT_EQ(TSTwoSheetsTextsFixture::CustomSection(edited)->SeasonId,
            TSTwoSheetsTextsFixture::CustomSection(other)->SeasonId);
  QString next;
  SetScriptFormMaker([&next] {
    auto form = std::make_unique<TfrmTypedScript>();
    form->Text = next;
    form->AllSheets = true;
    return form;
  });
  const struct {
    bool Custom;
    const char* Text;
    bool ReachesTheOtherSheet;
  } cases[] = {{true, "Budget", false}, {false, "Consuntivo", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    next = QString::fromUtf8(c.Text);
    const QString otherBefore = TSTwoSheetsTextsFixture::HeaderSource(TSTwoSheetsTextsFixture::Section(other, c.Custom));
    TSGridCell* cell = f.HeaderCell(edited, TSTwoSheetsTextsFixture::Section(edited, c.Custom));
    ASSERT_NE(cell, nullptr);
    f.SheetFrame(edited).EditGridCell(cell);
    EXPECT_TRUE(f.Prefs.GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoUpdateAllSheets));
    EXPECT_EQ(TSTwoSheetsTextsFixture::HeaderSource(TSTwoSheetsTextsFixture::Section(edited, c.Custom)), next);
    EXPECT_EQ(TSTwoSheetsTextsFixture::HeaderSource(TSTwoSheetsTextsFixture::Section(other, c.Custom)),
              c.ReachesTheOtherSheet ? next : otherBefore);
    // The other kind of section keeps its header in both sheets.
    for (TSResponseSheet* sheet : {edited, other})
      EXPECT_NE(TSTwoSheetsTextsFixture::HeaderSource(TSTwoSheetsTextsFixture::Section(sheet, !c.Custom)), next);
  }
  // The custom section's header on the other sheet's grid is still its own.
  f.SheetFrame(other).UpdateView();
  TSGridCell* otherCustom = f.HeaderCell(other, TSTwoSheetsTextsFixture::CustomSection(other));
  ASSERT_NE(otherCustom, nullptr);
  EXPECT_NE(static_cast<TSTextGridCell*>(otherCustom)->Text(), QStringLiteral("Budget"));
}

}  // namespace
