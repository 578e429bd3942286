// The control panel on the demo's response sheet (amounts of 2011 by region, province and
// customer): its trees and their check rules, the state icons, the checks of "Conferma"
// with their messages, and a confirmed edit whose sheet shows what the database's own
// GROUP BY gives; the top-mode dialog from the panel and from the sheet, and the display
// format dialog, each through its scripted modal loop.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <functional>
#include <set>

#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/serieshelper.h"
#include "formats/seriesoption.h"
#include "charts/teechart.h"
#include "designer/controlpanel.h"
#include "designer/displayformatform.h"
#include "designer/querynode.h"
#include "designer/sheetfindform.h"
#include "designer/sheetframeseams.h"
#include "designer/topmodeform.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "gui/barmanager.h"
#include "gui/sectioncolors.h"
#include "query/column.h"
#include "query/section.h"
#include "query/series.h"
#include "query/sheetservices.h"
#include "query/slice.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/measure.h"
#include "responsesheetframefixture.h"
#include "support/responsesheetreader.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

class ControlPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    F.ShowFrame();
    F.Frame->LinkResponseSheetTools(false);
    Panel().Open();
  }
  void TearDown() override {
    FreeControlPanel();
    FreeSheetFind();
    SetSheetFrameClock(nullptr);
  }
  static TfrmControlPanel& Panel() { return ControlPanel(); }
  // The levels-tree node of a demo dimension.
  TSVirtualNode* LevelNode(const QString& ACode) const {
    for (const auto& node : Panel().vtvLevels->RootNode()->Children) {
      const TSQueryNode* queryNode = Panel().QueryNodeOf(node.get());
      if (queryNode && queryNode->LocalizedObject->GetCode() == ACode) return node.get();
    }
    return nullptr;
  }
  // A click on a check box, as the tree passes it on.
  static void Click(TSVirtualTree* ATree, TSVirtualNode* ANode, bool AChecked) {
    ATree->Model().setData(ATree->Model().IndexOf(ANode), AChecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  static bool IsChecked(const TSVirtualNode* ANode) { return ANode->CheckState == Qt::Checked; }
  QStringList ShownLevels() const {
    QStringList codes;
    for (int i = 0; i < F.Sheet().LevelEntities.Count(); ++i)
      codes << static_cast<TSLocalizedObject*>(F.Sheet().LevelEntities[i])->GetCode();
    return codes;
  }
  TSResponseSheetFrameFixture F;
};

}  // namespace

TEST_F(ControlPanelTest, TheTreesShowTheSheetAndLoadOnlyWhenOpen) {
  // A closed panel only marks its pages; opening loads them.
  Panel().close();
  Panel().LinkResponseSheetFrame(F.Frame, true);
  EXPECT_EQ(Panel().ModifiedPages.Contains(TSControlPanelPage::cppLevels), true);
  Panel().Open();
  EXPECT_TRUE(Panel().ModifiedPages.IsEmpty());
  EXPECT_EQ(Panel().windowTitle(), u"Pannello comandi"_s);
  // Without chart mode there is no series page.
  EXPECT_FALSE(Panel().VisiblePages().Contains(TSControlPanelPage::cppSerieses));
  for (TSVirtualTree* tree : {Panel().vtvLevels, Panel().vtvColumns, Panel().vtvSerieses})
    QAbstractItemModelTester tester(&tree->Model(), QAbstractItemModelTester::FailureReportingMode::Warning);

  QStringList levels;
  for (const auto& node : Panel().vtvLevels->RootNode()->Children) {
    levels << Panel().vtvLevels->Model().Text(node.get(), 0);
    EXPECT_TRUE(IsChecked(node.get()));
    EXPECT_EQ(node->CheckType, TSCheckType::ctCheckBox);
  }
  ASSERT_EQ(levels.size(), 3) << levels.join(u", "_s).toStdString();
  // Each level node works on its own copy of the level's modes.
  const TSQueryNode* provinces = Panel().QueryNodeOf(LevelNode(u"PROVINCIA"_s));
  ASSERT_NE(provinces, nullptr);
  ASSERT_NE(provinces->LevelModes(), nullptr);
  EXPECT_NE(provinces->LevelModes(), &provinces->LevelOption()->LevelModes);
  EXPECT_EQ(Panel().GetLevel(provinces), &F.Level(2));

  // The columns tree: the items section and the data band's sections, each with its slices.
  const TSVirtualNode* columnsRoot = Panel().vtvColumns->RootNode();
  ASSERT_EQ(columnsRoot->ChildCount(), 1 + int(F.Sheet().DataBand->Sections.size()));
  EXPECT_EQ(columnsRoot->Child(0)->DataObject<TSSection>(), F.Sheet().ItemsSection());
  for (const auto& node : columnsRoot->Children) {
    const auto* section = node->DataObject<TSSection>();
    EXPECT_EQ(node->ChildCount(), int(section->Slices.size()));
    EXPECT_EQ(IsChecked(node.get()), section->GetVisible());
  }
}

TEST_F(ControlPanelTest, CheckRulesOfTheLevelsAndColumnsTrees) {
  TSVirtualTree* levels = Panel().vtvLevels;
  // Hiding the level that starts a group hands the start on to the next shown level.
  TSVirtualNode* regions = LevelNode(u"REGIONE"_s);
  TSVirtualNode* provinces = LevelNode(u"PROVINCIA"_s);
  Panel().QueryNodeOf(provinces)->LevelModes()->BreakMode = false;
  Click(levels, regions, false);
  EXPECT_TRUE(Panel().QueryNodeOf(provinces)->LevelModes()->BreakMode);
  EXPECT_TRUE(Panel().FormChanged());
  EXPECT_TRUE(Panel().mniPost->isEnabled());
  // "Annulla" reloads the panel from the sheet.
  Panel().mniCancelClick();
  EXPECT_FALSE(Panel().FormChanged());
  EXPECT_TRUE(IsChecked(LevelNode(u"REGIONE"_s)));
  EXPECT_EQ(Panel().QueryNodeOf(LevelNode(u"PROVINCIA"_s))->LevelModes()->BreakMode,
            F.Level(2).LevelOption->LevelModes.BreakMode);

  // An attribute shown brings its level with it.
  for (const auto& top : levels->RootNode()->Children) {
    if (top->Children.empty()) continue;
    Click(levels, top.get(), false);
    Click(levels, top->Child(0), true);
    EXPECT_TRUE(IsChecked(top.get())) << Panel().QueryNodeOf(top.get())->LocalizedObject->GetCode().toStdString();
  }
  Panel().CancelEdit();

  // Columns: a slice left without a checked column goes, and its section with it; a section
  // checked with nothing below shows its first slice and that slice's first column.
  TSVirtualTree* columns = Panel().vtvColumns;
  TSVirtualNode* slice = nullptr;
  for (const auto& section : columns->RootNode()->Children)
    for (const auto& child : section->Children)
      if (!slice && child->ChildCount() > 0 && section->ChildCount() == 1) slice = child.get();
  ASSERT_NE(slice, nullptr) << "a section with one quantity slice";
  TSVirtualNode* section = slice->Parent;
  for (const auto& column : slice->Children) Click(columns, column.get(), false);
  EXPECT_FALSE(IsChecked(slice));
  EXPECT_FALSE(IsChecked(section));
  Click(columns, section, true);
  EXPECT_TRUE(IsChecked(slice));
  EXPECT_TRUE(IsChecked(slice->Child(0)));
  EXPECT_TRUE(Panel().ModifiedPages.Contains(TSControlPanelPage::cppColumns));
}

TEST_F(ControlPanelTest, ConfirmRefusesWhatCannotBeShown) {
  // Each case: the edit, then the message "Conferma" shows and its text's arguments.
  struct TSConfirmCase {
    const char* Name;
    std::function<void()> Edit;
    int Message;
    QStringList Arguments;
  };
  const auto uncheckAll = [](TSVirtualTree* ATree) {
    for (const auto& node : ATree->RootNode()->Children) Click(ATree, node.get(), false);
  };
  const QString regions = Panel().QueryNodeOf(LevelNode(u"REGIONE"_s))->LocalizedObject->GetDescription();
  const QString provinces = Panel().QueryNodeOf(LevelNode(u"PROVINCIA"_s))->LocalizedObject->GetDescription();
  auto* regionEntity = static_cast<TSLevelEntity*>(Panel().QueryNodeOf(LevelNode(u"REGIONE"_s))->LocalizedObject);
  auto* provinceEntity = static_cast<TSLevelEntity*>(Panel().QueryNodeOf(LevelNode(u"PROVINCIA"_s))->LocalizedObject);
  ASSERT_FALSE(provinceEntity->HasAsParent(regionEntity));
  // Gives a level a parent for as long as it lives.
  struct TSParentLink {
    TSParentLink(TSLevelEntity* AChild, TSLevelEntity* AParent) : Child(AChild) {
      Child->AcquireParentEntities().AddUnique(AParent);
    }
    ~TSParentLink() { Child->ReleaseParentEntities(); }
    TSLevelEntity* Child;
  };
  std::optional<TSParentLink> regionsOfProvinces;
  const TSConfirmCase cases[] = {
      {"no level", [&] { uncheckAll(Panel().vtvLevels); }, 9831, {}},
      {"no column", [&] { uncheckAll(Panel().vtvColumns); }, 9832, {}},
      {"pivot without row levels",
       [&] {
         Click(Panel().vtvLevels, LevelNode(u"CLIENTE"_s), false);
         Panel().QueryNodeOf(LevelNode(u"PROVINCIA"_s))->LevelModes()->BreakMode = false;
         Panel().mniPivotMode->setChecked(true);
         Panel().mniPivotModeClick();
       },
       9836, {}},
      {"pivot splitting a dimension",
       [&] {
         // The demo's provinces name no parent level: here they have the regions as parent.
         regionsOfProvinces.emplace(provinceEntity, regionEntity);
         Panel().mniPivotMode->setChecked(true);
         Panel().mniPivotModeClick();
       },
       9837, {regions, provinces, regions, provinces}},
  };
  for (const TSConfirmCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Panel().CancelEdit();
    F.Ui.Dialogs.clear();
    const QStringList before = ShownLevels();
    c.Edit();
    Panel().mniPostClick();
    ASSERT_EQ(F.Ui.Dialogs.size(), 1);
    EXPECT_EQ(F.Ui.Dialogs[0].Text, GetEventMessage(c.Message, c.Arguments));
    EXPECT_EQ(ShownLevels(), before);
    // The refused edits stay in the panel, the pivot mode the user chose too.
    EXPECT_TRUE(Panel().FormChanged());
    if (c.Message >= 9836) {
      EXPECT_TRUE(Panel().PivotMode);
    }
    Panel().mniPivotMode->setChecked(false);
    Panel().mniPivotModeClick();
  }
}

TEST_F(ControlPanelTest, AConfirmedEditShowsWhatTheDatabaseGroups) {
  // The clock moves on while the data is fetched again, 1500 ms at the first rebuild.
  qint64 now = 0;
  qint64 fetchTime = 1500;
  SetSheetFrameClock([&now] { return now; });
  SetEventSoundPlayer([&](const QString& AName) {
    F.Sounds << AName;
    if (AName == u"EXECUTE"_s) now += fetchTime;
  });
  // Hiding the customers: the sheet shows regions and provinces.
  Click(Panel().vtvLevels, LevelNode(u"CLIENTE"_s), false);
  EXPECT_EQ(ShownLevels(), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}));
  Panel().mniPostClick();
  ASSERT_TRUE(F.Ui.Dialogs.isEmpty()) << F.Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_EQ(ShownLevels(), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s}));
  EXPECT_EQ(F.Sounds, (QStringList{u"EXECUTE"_s, u"SHEET"_s}));
  EXPECT_FALSE(Panel().FormChanged());
  ASSERT_TRUE(F.Sheet().Opened());
  EXPECT_GT(F.Frame->GridLevelCount(), 0);
  // The panel was reloaded from the rebuilt sheet.
  EXPECT_FALSE(IsChecked(LevelNode(u"CLIENTE"_s)));

  const TSSection* primary = nullptr;
  for (const auto& section : F.Sheet().DataBand->Sections)
    if (!primary && section->Kind == TSSectionKind::sckPrimary) primary = section.get();
  ASSERT_NE(primary, nullptr);
  const QString first = ToQDate(primary->TimeRange.BeginDateTime).toString(u"yyyy-MM-dd"_s);
  const QString after = ToQDate(primary->TimeRange.EndDateTime).addDays(1).toString(u"yyyy-MM-dd"_s);
  TSDatabaseEngine& engine = *F.Sheet().GetDatamart()->Database->DatabaseEngine();
  const QString select = uR"(select P."COD_REGIONE", P."COD_PROVINCIA", sum(V."IMPORTO") from "VENDITE" V
  join "CLIENTI" C on C."COD_CLIENTE" = V."COD_CLIENTE" join "PROVINCE" P on P."COD_PROVINCIA" = C."COD_PROVINCIA"
  where V."GIORNO" >= '%1' and V."GIORNO" < '%2' group by P."COD_REGIONE", P."COD_PROVINCIA")"_s.arg(first, after);
  ASSERT_TRUE(engine.ExecSelect(select, false)) << engine.ErrorMessage.toStdString();
  std::map<QStringList, qint64> expected;
  for (; !engine.Eof; engine.NextRecord()) {
    bool isNull = false;
    expected[{engine.GetString(0, isNull), engine.GetString(1, isNull)}] =
        qRound64(engine.GetDouble(2, isNull, false) * 100);
  }
  engine.CloseSelect();
  ASSERT_GT(expected.size(), 5u);
  std::map<QStringList, qint64> shown;
  for (const auto& [key, entry] : TSResponseSheetReader(F.Sheet()).Read(false)) {
    const auto& [cellKey, cell] = entry;
    if (cellKey.Band != TSBandKind::bkData || cellKey.Row.size() != 2 || cell.Blank()) continue;
    // The period's own amount, not those of its seasons or intervals.
    if (cellKey.Value != u"IMPORTO"_s || cellKey.SectionKind != TSSectionKind::sckPrimary ||
        cellKey.DisplayKind != TSDisplayKind::dkDataCell || cellKey.SeasonId != 0 ||
        cellKey.IntervalKind != TSIntervalKind::ikRequest || cellKey.IntervalId != 0)
      continue;
    shown[cellKey.Row] = qRound64(cell.Number * 100);
  }
  EXPECT_EQ(shown, expected);

  // Showing them again from the level menu: a quick rebuild plays no "SHEET".
  F.Sounds.clear();
  fetchTime = 400;
  Panel().ToggleLevelVisibility(static_cast<TSLevelEntity*>(Panel().QueryNodeOf(LevelNode(u"CLIENTE"_s))->LocalizedObject));
  EXPECT_EQ(ShownLevels(), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}));
  EXPECT_EQ(F.Sounds, (QStringList{u"EXECUTE"_s}));
}

TEST_F(ControlPanelTest, StateIconsToggleTheWorkingModesOnly) {
  TSLevelModes& stored = F.Level(2).LevelOption->LevelModes;
  stored.TopModeKind = TSTopModeKind::tmkCount;
  stored.TopModeLimit = 3;
  stored.TopMode = true;
  F.Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoControlPanelShowStateIcons);
  Panel().LinkResponseSheetFrame(F.Frame, true);
  TSVirtualTree* tree = Panel().vtvLevels;
  ASSERT_FALSE(tree->isColumnHidden(3));
  Panel().resize(500, 400);
  QApplication::processEvents();
  TSVirtualNode* provinces = LevelNode(u"PROVINCIA"_s);
  const TSLevelModes& working = *Panel().QueryNodeOf(provinces)->LevelModes();
  const QRect icon = tree->visualRect(tree->Model().IndexOf(provinces, 3));
  ASSERT_TRUE(icon.isValid());
  tree->clearSelection();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, icon.center());
  EXPECT_FALSE(working.TopMode);
  EXPECT_TRUE(stored.TopMode);
  // The click neither selected the node nor was taken as a check.
  EXPECT_FALSE(tree->IsSelected(provinces));
  EXPECT_TRUE(IsChecked(provinces));
  // A level without a limit has no icon to click.
  TSVirtualNode* regions = LevelNode(u"REGIONE"_s);
  EXPECT_FALSE(Panel().CanClickStateIcon(regions, 3));
  // A protected sheet without notification: no hand, no change.
  F.Sheet().ProtectionKinds.Include(TSProtectionKind::prkResponseSheetTopMode);
  F.Prefs.GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoNotifyProtections);
  EXPECT_FALSE(Panel().CanClickStateIcon(provinces, 3));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, icon.center());
  EXPECT_FALSE(working.TopMode);
  F.Sheet().ProtectionKinds.Exclude(TSProtectionKind::prkResponseSheetTopMode);
  // Confirmed, the working modes reach the level's option.
  Panel().mniPostClick();
  EXPECT_FALSE(F.Sheet().Levels[2]->LevelOption->LevelModes.TopMode);
}

// What is shown is drawn bold in the panel's blue, what is not in grey; sections and
// slices in the colours of their section kinds; the state pictures only for shown levels.
TEST_F(ControlPanelTest, ShownNodesAreBoldAndBlueTheOthersGreyWithTheirStatePictures) {
  TSLevelModes& stored = F.Level(2).LevelOption->LevelModes;
  stored.TopModeKind = TSTopModeKind::tmkCount;
  stored.TopModeLimit = 3;
  stored.TopMode = false;
  F.Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoControlPanelShowStateIcons);
  Panel().LinkResponseSheetFrame(F.Frame, true);
  TSVirtualTree* levels = Panel().vtvLevels;
  const QColor blue(24, 87, 156);
  const QColor grey = levels->palette().color(QPalette::Disabled, QPalette::Text);
  const auto color = [](TSVirtualTree* ATree, const TSVirtualNode* ANode) {
    return ATree->Model().data(ATree->Model().IndexOf(ANode), Qt::ForegroundRole).value<QColor>();
  };
  const auto bold = [](TSVirtualTree* ATree, const TSVirtualNode* ANode) {
    return ATree->Model().data(ATree->Model().IndexOf(ANode), Qt::FontRole).value<QFont>().bold();
  };
  const auto picture = [](TSVirtualTree* ATree, const TSVirtualNode* ANode, int AColumn) {
    bool ghosted = false;
    const int image = ATree->OnGetImageIndex(ANode, AColumn, ghosted);
    return std::pair{image, ghosted};
  };
  TSVirtualNode* customers = LevelNode(u"CLIENTE"_s);
  TSVirtualNode* provinces = LevelNode(u"PROVINCIA"_s);
  ASSERT_TRUE(customers && provinces);
  EXPECT_EQ(color(levels, customers), blue);
  EXPECT_TRUE(bold(levels, customers));
  // State pictures of a shown level: shelf 13 (no shelf); the limited level shows its
  // top-mode picture, ghosted while top mode is off; a level without limit none.
  EXPECT_EQ(picture(levels, customers, 1), std::pair(13, false));
  EXPECT_EQ(picture(levels, provinces, 3), std::pair(87, true));
  EXPECT_EQ(picture(levels, customers, 3).first, -1) << "no limit, no picture";
  EXPECT_FALSE(levels->Model().data(levels->Model().IndexOf(customers, 1), Qt::DecorationRole).isNull());
  // Hidden: grey, plain, ghosted picture and no state pictures.
  Click(levels, customers, false);
  EXPECT_EQ(color(levels, customers), grey);
  EXPECT_FALSE(bold(levels, customers));
  EXPECT_TRUE(picture(levels, customers, 0).second);
  EXPECT_EQ(picture(levels, customers, 1).first, -1);
  EXPECT_TRUE(levels->Model().data(levels->Model().IndexOf(customers, 1), Qt::DecorationRole).isNull());

  // The columns tree: sections and slices in their kinds' colours, columns blue, hidden grey.
  TSVirtualTree* columns = Panel().vtvColumns;
  int checkedColumns = 0;
  std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* ANode) {
    for (const auto& child : ANode->Children) {
      const auto* object = child->DataObject<TSSheetObject>();
      if (const auto* section = dynamic_cast<const TSSection*>(object); section && IsChecked(child.get()))
        EXPECT_EQ(color(columns, child.get()), SectionKindColor(section->Kind)) << section->GetCaption().toStdString();
      if (dynamic_cast<const TSColumn*>(object) && IsChecked(child.get()) && IsChecked(child->Parent) &&
          IsChecked(child->Parent->Parent)) {
        EXPECT_EQ(color(columns, child.get()), blue);
        EXPECT_TRUE(bold(columns, child.get()));
        ++checkedColumns;
      }
      walk(child.get());
    }
  };
  walk(columns->RootNode());
  EXPECT_GT(checkedColumns, 0);
  TSVirtualNode* section = columns->RootNode()->Child(0);
  Click(columns, section, false);
  EXPECT_EQ(color(columns, section), grey);
  ASSERT_GT(section->ChildCount(), 0);
  EXPECT_EQ(color(columns, section->Child(0)), grey) << "below a hidden section";
}

namespace {

// The top-mode dialog with its modal loop scripted: the steps, then OK.
class TfrmPanelScriptedTopMode : public TfrmTopMode {
 public:
  static inline std::function<void(TfrmTopMode&)> Steps;
  static inline bool FromPanel = false;

 protected:
  int RunModalLoop() override {
    FromPanel = IsControlPanel();
    if (Steps) Steps(*this);
    pbOkClick();
    return result();
  }
};

// The rows of a level under each row of the level above it.
std::map<QString, int> RowsByParent(TSSheet& ASheet, int ADepth) {
  std::map<QString, int> rows;
  std::set<QStringList> seen;
  for (const auto& [key, entry] : TSResponseSheetReader(ASheet).Read(false)) {
    const TSSheetCellKey& cellKey = entry.first;
    if (cellKey.Row.size() != ADepth || !seen.insert(cellKey.Row).second) continue;
    ++rows[cellKey.Row.mid(0, ADepth - 1).join(u'/')];
  }
  return rows;
}

}  // namespace

TEST_F(ControlPanelTest, TheTopModeDialogEditsThePanelsCopyOrTheSheet) {
  RegisterResponseSheetDialog(u"TfrmTopMode"_s, [] { return std::make_unique<TfrmPanelScriptedTopMode>(); });
  struct TSUnregister {
    ~TSUnregister() {
      RegisterResponseSheetDialog(u"TfrmTopMode"_s, {});
      TfrmPanelScriptedTopMode::Steps = nullptr;
    }
  } unregister;
  // The first two provinces of each region, nothing gathered.
  TfrmPanelScriptedTopMode::Steps = [](TfrmTopMode& AForm) {
    EXPECT_FALSE(AForm.txtCount->isEnabled());
    AForm.rbCount->click();
    EXPECT_TRUE(AForm.txtCount->isEnabled());
    EXPECT_TRUE(AForm.cbUsePacks->isEnabled());
    AForm.txtCount->setValue(2);
    AForm.cbUsePacks->setChecked(false);
  };
  TSVirtualTree* levels = Panel().vtvLevels;
  TSVirtualNode* provinces = LevelNode(u"PROVINCIA"_s);
  levels->clearSelection();
  levels->SetSelected(provinces, true);
  levels->selectionModel()->setCurrentIndex(levels->Model().IndexOf(provinces), QItemSelectionModel::NoUpdate);
  Panel().pmLevelsNodePopup();
  ASSERT_TRUE(Panel().mniTopMode->isEnabled());
  const std::map<QString, int> before = RowsByParent(F.Sheet(), 2);
  ASSERT_GT(std::max_element(before.begin(), before.end(), [](auto& A, auto& B) { return A.second < B.second; })->second,
            2);
  Panel().mniTopModeClick();
  EXPECT_TRUE(TfrmPanelScriptedTopMode::FromPanel);
  // Only the panel's working modes changed, until "Conferma".
  const TSLevelModes& working = *Panel().QueryNodeOf(LevelNode(u"PROVINCIA"_s))->LevelModes();
  EXPECT_EQ(working.TopModeKind, TSTopModeKind::tmkCount);
  EXPECT_EQ(working.TopModeLimit, 2);
  EXPECT_EQ(working.PackKind, TSPackKind::pkNone);
  EXPECT_EQ(F.Level(2).LevelOption->LevelModes.TopModeKind, TSTopModeKind::tmkAll);
  EXPECT_EQ(RowsByParent(F.Sheet(), 2), before);
  EXPECT_TRUE(Panel().FormChanged());
  Panel().mniPostClick();
  EXPECT_EQ(F.Level(2).LevelOption->LevelModes.TopModeKind, TSTopModeKind::tmkCount);
  for (const auto& [region, count] : RowsByParent(F.Sheet(), 2)) {
    SCOPED_TRACE(region.toStdString());
    EXPECT_EQ(count, std::min(2, before.at(region)));
  }

  // From the sheet the level's own modes change and the sheet is reopened: two regions.
  TfrmPanelScriptedTopMode::Steps = [](TfrmTopMode& AForm) {
    AForm.rbCount->click();
    AForm.txtCount->setValue(2);
    AForm.cbUsePacks->setChecked(false);
  };
  EXPECT_EQ(F.Frame->OpenTopModeForm(&F.Level(1)), TSModalResult::mrOk);
  EXPECT_FALSE(TfrmPanelScriptedTopMode::FromPanel);
  EXPECT_EQ(F.Level(1).LevelOption->LevelModes.TopModeKind, TSTopModeKind::tmkCount);
  EXPECT_EQ(RowsByParent(F.Sheet(), 1).at(QString()), 2);
}

namespace {

// The display format dialog with its modal loop scripted: the steps, then OK.
class TfrmPanelScriptedDisplayFormat : public TfrmDisplayFormat {
 public:
  static inline std::function<void(TfrmDisplayFormat&)> Steps;

 protected:
  int RunModalLoop() override {
    if (Steps) Steps(*this);
    pbOkClick();
    return result();
  }
};

}  // namespace

TEST_F(ControlPanelTest, ADisplayFormatShowsInTheSheetsCells) {
  RegisterResponseSheetDialog(u"TfrmDisplayFormat"_s, [] { return std::make_unique<TfrmPanelScriptedDisplayFormat>(); });
  struct TSUnregister {
    ~TSUnregister() {
      RegisterResponseSheetDialog(u"TfrmDisplayFormat"_s, {});
      TfrmPanelScriptedDisplayFormat::Steps = nullptr;
    }
  } unregister;
  TSDisplayColumn* amounts = nullptr;
  for (const auto& section : F.Sheet().DataBand->Sections)
    for (const auto& slice : section->Slices)
      if (!amounts && section->Kind == TSSectionKind::sckPrimary && slice->Kind == TSSliceKind::slkQuantity &&
          !slice->IndipendentDisplayColumns.empty())
        amounts = slice->IndipendentDisplayColumns.front();
  ASSERT_NE(amounts, nullptr);
  ASSERT_NE(amounts->ColumnOption, nullptr);
  const auto amountTexts = [this] {
    QStringList texts;
    for (const auto& [key, entry] : TSResponseSheetReader(F.Sheet()).Read(true)) {
      const auto& [cellKey, cell] = entry;
      // A customer without sales in the period shows a blank cell, whatever the format.
      if (cellKey.Band == TSBandKind::bkData && cellKey.Value == u"IMPORTO"_s && !cell.Blank() && cell.Number != 0 &&
          cellKey.SectionKind == TSSectionKind::sckPrimary && cellKey.DisplayKind == TSDisplayKind::dkDataCell &&
          cellKey.SeasonId == 0 && cellKey.IntervalKind == TSIntervalKind::ikRequest && cellKey.IntervalId == 0)
        texts << cell.Text;
    }
    return texts;
  };
  // Each case: the format typed (empty: "Predefinito"), the option's format afterwards and
  // what every amount shows.
  struct TSFormatCase {
    const char* Name;
    QString Typed;
    QString Stored;
    QRegularExpression Shown;
  };
  const TSFormatCase cases[] = {
      {"four decimals", u"#,##0.0000"_s, u"#,##0.0000"_s, QRegularExpression(u"[.,]\\d{4}$"_s)},
      // No digit placeholder: the text is shown as typed, never read as a printf format.
      {"printf-like text", u"%s%n%x"_s, u"%s%n%x"_s, QRegularExpression(u"^%s%n%x$"_s)},
      {"default", QString(), QString(), QRegularExpression(u"^[^%]*$"_s)},
  };
  for (const TSFormatCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrmPanelScriptedDisplayFormat::Steps = [&c](TfrmDisplayFormat& AForm) {
      // A column without a compare shows no delta box; with a unit the unit box shows.
      EXPECT_TRUE(AForm.cbCompareDelta->isHidden());
      EXPECT_TRUE(AForm.cbUpdateSameGroupKinds->isHidden());
      if (c.Typed.isEmpty()) {
        AForm.rbDefaultDisplayFormat->click();
        EXPECT_FALSE(AForm.txtDisplayFormat->isEnabled());
        return;
      }
      AForm.rbCustomDisplayFormat->click();
      ASSERT_TRUE(AForm.txtDisplayFormat->isEnabled());
      AForm.txtDisplayFormat->setText(c.Typed);
    };
    F.Frame->OpenSheetObjectForm(amounts, u"TfrmDisplayFormat"_s);
    EXPECT_EQ(amounts->ColumnOption->DisplayFormat, c.Stored);
    const QStringList texts = amountTexts();
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts) EXPECT_TRUE(c.Shown.match(text).hasMatch()) << '"' << text.toStdString() << '"';
  }
}

TEST_F(ControlPanelTest, AColumnHiddenInTheGridUnticksItsBox) {
  TSVirtualTree* columns = Panel().vtvColumns;
  TSVirtualNode* node = nullptr;
  for (const auto& section : columns->RootNode()->Children)
    for (const auto& slice : section->Children)
      if (!node && slice->ChildCount() > 0) node = slice->Child(0);
  ASSERT_NE(node, nullptr);
  auto* column = static_cast<TSDisplayColumn*>(node->DataObject<TSSheetObject>());
  ASSERT_TRUE(IsChecked(node));
  // An unconfirmed edit elsewhere in the panel goes: the sheet changed under it.
  Click(Panel().vtvLevels, LevelNode(u"CLIENTE"_s), false);
  F.Frame->ToggleBandObjectVisibility(column);
  EXPECT_FALSE(column->GetVisible());
  EXPECT_FALSE(IsChecked(node));
  EXPECT_TRUE(IsChecked(LevelNode(u"CLIENTE"_s)));
  EXPECT_FALSE(Panel().FormChanged());
}

namespace {

// The panel on a chart of amounts, quantities and sold rows: the series checks of "Conferma".
class ControlPanelSeriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShowChartFrame(F);
    ASSERT_FALSE(HasFatalFailure());
    F.Frame->LinkResponseSheetTools(false);
    ControlPanel().Open();
  }
  void TearDown() override {
    FreeControlPanel();
    FreeSheetFind();
    UninstallChartServices();
  }
  // The data series of the first section that charts all three values, one per value.
  std::vector<TSVirtualNode*> DataSeriesNodes() const {
    for (const auto& section : ControlPanel().vtvSerieses->RootNode()->Children) {
      std::vector<TSVirtualNode*> nodes;
      for (const auto& slice : section->Children)
        for (const auto& node : slice->Children) {
          const auto* series = node->DataObject<TSSeries>();
          if (series && series->Kind == TSSeriesKind::skData) nodes.push_back(node.get());
        }
      if (nodes.size() == 3) return nodes;
    }
    return {};
  }
  // Ticks exactly the nodes given, as clicks.
  static void TickOnly(const std::vector<TSVirtualNode*>& ANodes) {
    TSVirtualTree* tree = ControlPanel().vtvSerieses;
    std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* ANode) {
      for (const auto& child : ANode->Children) {
        if (child->CheckType == TSCheckType::ctCheckBox) {
          const bool wanted = std::find(ANodes.begin(), ANodes.end(), child.get()) != ANodes.end();
          // Twice, so the page is modified even where the box already stands so.
          tree->Model().setData(tree->Model().IndexOf(child.get()), wanted ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
          tree->Model().setData(tree->Model().IndexOf(child.get()), wanted ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
        walk(child.get());
      }
    };
    walk(tree->RootNode());
  }
  // Declared before the fixture: the sheet's value options point at them until it closes.
  std::array<TSUnitOfMeasurement, 3> Units;
  TSResponseSheetFrameFixture F{{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s},
                                1000,
                                700,
                                {u"IMPORTO"_s, u"QUANTITA"_s, u"NUM_RIGHE"_s}};
};

}  // namespace

TEST_F(ControlPanelSeriesTest, ConfirmChecksTheShownSeriesAndTheirUnits) {
  TfrmControlPanel& panel = ControlPanel();
  ASSERT_TRUE(panel.VisiblePages().Contains(TSControlPanelPage::cppSerieses));
  std::vector<TSVirtualNode*> data = DataSeriesNodes();
  ASSERT_EQ(data.size(), 3u);
  // Each value in a unit of its own: three distinct units.
  std::set<const TSUnitOfMeasurement*> units;
  for (std::size_t i = 0; i < data.size(); ++i) {
    TSValueOption* option = data[i]->DataObject<TSSeries>()->Slice->ValueOption;
    ASSERT_NE(option, nullptr);
    option->SetUnitOfMeasurement(&Units[i]);
    units.insert(option->GetUnitOfMeasurement());
  }
  ASSERT_EQ(units.size(), 3u);

  // Each case: the data series ticked (by value), the pivot button, the chart kind, and the
  // message "Conferma" shows (0: accepted). Accepted cases come last: they rebuild the sheet.
  struct TSSeriesCase {
    const char* Name;
    std::vector<int> Ticked;
    bool Pivot;
    TSChartKind Kind;
    int Message;
    std::size_t WithUnit = 3;  // the first values that have a unit; the others have none
  };
  const TSSeriesCase cases[] = {
      {"no series", {}, false, TSChartKind::ckVertical, 9833},
      {"two series in pivot mode", {0, 1}, true, TSChartKind::ckVertical, 9834},
      {"three units on bars", {0, 1, 2}, false, TSChartKind::ckVertical, 9835},
      {"three units on pies", {0, 1, 2}, false, TSChartKind::ckPies, 0},
      // Values without a unit (the count of rows) stand on an axis of their own: beside two
      // units the chart could not draw them, and the check says so.
      {"two units and no unit on bars", {0, 1, 2}, false, TSChartKind::ckVertical, 9835, 2},
      {"amounts in euro, quantities and a count on bars", {0, 1, 2}, false, TSChartKind::ckVertical, 0, 0},
      {"two units on bars", {0, 1}, false, TSChartKind::ckVertical, 0},
  };
  TSChart* chart = GetChart(F.Sheet());
  ASSERT_NE(chart, nullptr);
  for (const TSSeriesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // As the chart kind commands change it: the control draws the new kind's series.
    F.Frame->PrepareChart(c.Kind);
    panel.mniCancelClick();  // reloads the trees for the chart's kind
    F.Ui.Dialogs.clear();
    data = DataSeriesNodes();
    ASSERT_EQ(data.size(), 3u);
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i]->DataObject<TSSeries>()->Slice->ValueOption->SetUnitOfMeasurement(i < c.WithUnit ? &Units[i] : nullptr);
    std::vector<TSVirtualNode*> ticked;
    for (int i : c.Ticked) ticked.push_back(data[std::size_t(i)]);
    TickOnly(ticked);
    if (c.Pivot) {
      panel.mniPivotMode->setChecked(true);
      panel.mniPivotModeClick();
    }
    panel.mniPostClick();
    if (c.Message) {
      ASSERT_EQ(F.Ui.Dialogs.size(), 1);
      EXPECT_EQ(F.Ui.Dialogs[0].Text, GetEventMessage(c.Message));
      // A refused series check keeps the edits.
      EXPECT_TRUE(panel.FormChanged());
    } else {
      EXPECT_TRUE(F.Ui.Dialogs.isEmpty()) << F.Ui.DialogTexts().join(u'\n').toStdString();
      EXPECT_FALSE(panel.FormChanged());
      for (int i = 0; i < 3; ++i) {
        const bool shown = std::find(c.Ticked.begin(), c.Ticked.end(), i) != c.Ticked.end();
        EXPECT_EQ(data[std::size_t(i)]->DataObject<TSSeries>()->GetVisible(), shown) << i;
      }
    }
    if (c.Pivot) {
      panel.mniPivotMode->setChecked(false);
      panel.mniPivotModeClick();
    }
  }
}

// A second measure's series ticked in the panel ("Assoluto" under the measure) and
// confirmed is drawn beside the first: the chart shows both series.
TEST_F(ControlPanelSeriesTest, ASeriesTickedAndConfirmedIsDrawn) {
  TfrmControlPanel& panel = ControlPanel();
  TSTeeChart& chart = *F.Frame->TeeChartControl();
  const auto shownMeasures = [&] {
    F.Frame->TeeChart->grab();
    QStringList codes;
    for (int i = 0; i < chart.SeriesCount(); ++i) {
      const TSChartSeriesHelper* helper = chart.Helper(chart.Series(i));
      const TSSeries* series = helper && helper->SeriesOption ? helper->SeriesOption->Series : nullptr;
      if (series && chart.IsChartSeriesShown(chart.Series(i))) codes << series->Slice->Value->GetCode();
    }
    return codes;
  };
  ASSERT_EQ(shownMeasures(), QStringList{u"IMPORTO"_s});
  std::vector<TSVirtualNode*> data = DataSeriesNodes();
  ASSERT_EQ(data.size(), 3u);
  TSVirtualNode* quantities = nullptr;
  for (TSVirtualNode* node : data)
    if (node->DataObject<TSSeries>()->Slice->Value->GetCode() == u"QUANTITA") quantities = node;
  ASSERT_NE(quantities, nullptr);
  TSVirtualTree* tree = panel.vtvSerieses;
  tree->expand(tree->Model().IndexOf(quantities->Parent));
  tree->Model().setData(tree->Model().IndexOf(quantities), Qt::Checked, Qt::CheckStateRole);
  ASSERT_TRUE(panel.mniPost->isEnabled());
  panel.mniPost->trigger();
  EXPECT_TRUE(F.Ui.Dialogs.isEmpty()) << F.Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_FALSE(panel.FormChanged());
  EXPECT_EQ(shownMeasures(), (QStringList{u"IMPORTO"_s, u"QUANTITA"_s}));
}

// The salesman's panel offers no agent, cost or margin, also with every column listed; the
// administrator's, asked for the margin too, lists it (so the texts looked for are right).
TEST(ControlPanelGrantTest, TheSalesmanIsOfferedNoAgentCostOrMargin) {
  const QStringList confidential = {u"Agente"_s, u"Costo"_s, u"Margine"_s};
  for (const char16_t* user : {DemoAdminUser, DemoRestrictedUser}) {
    const bool admin = user == DemoAdminUser;
    SCOPED_TRACE(QString::fromUtf16(user).toStdString());
    const QStringList quantities = admin ? QStringList{u"IMPORTO"_s, u"MARGINE"_s} : QStringList{u"IMPORTO"_s};
    TSResponseSheetFrameFixture f({u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 1000, 700, quantities,
                                  QString::fromUtf16(user));
    ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
    f.ShowFrame();
    f.Frame->LinkResponseSheetTools(false);
    TfrmControlPanel& panel = ControlPanel();
    panel.Open();
    for (const bool all : {false, true}) {
      SCOPED_TRACE(all ? "all columns" : "listable columns");
      if (all) panel.mniShowAllColumnsClick();
      ASSERT_EQ(panel.mniShowAllColumns->Checked(), all);
      QStringList texts;
      for (TSVirtualTree* tree : {panel.vtvLevels, panel.vtvColumns}) {
        std::function<void(const TSVirtualNode*)> walk = [&](const TSVirtualNode* ANode) {
          for (const auto& child : ANode->Children) {
            texts << tree->Model().Text(child.get(), 0);
            walk(child.get());
          }
        };
        walk(tree->RootNode());
      }
      ASSERT_FALSE(texts.isEmpty());
      bool anyConfidential = false;
      for (const QString& text : texts)
        for (const QString& word : confidential)
          if (text.contains(word, Qt::CaseInsensitive)) anyConfidential = true;
      EXPECT_EQ(anyConfidential, admin) << texts.join(u" | "_s).toStdString();
    }
    FreeControlPanel();
    FreeSheetFind();
  }
}

// A shown series drawn as one chart series gets its legend symbol beside its name; a hidden
// one gets none.
TEST_F(ControlPanelSeriesTest, AShownSeriesShowsItsChartSymbol) {
  TfrmControlPanel& panel = ControlPanel();
  std::vector<TSVirtualNode*> data = DataSeriesNodes();
  ASSERT_EQ(data.size(), 3u);
  TSVirtualTree* tree = panel.vtvSerieses;
  ASSERT_TRUE(tree->OnAfterCellPaint);
  const auto painted = [tree](const TSVirtualNode* ANode) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      tree->OnAfterCellPaint(painter, ANode, 0, QRect(4, 4, 16, 16));
    }
    const QColor base = tree->palette().color(QPalette::Base);
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, y)) != Qt::white && QColor(image.pixel(x, y)) != base) ++marked;
    return marked;
  };
  TSVirtualNode* shown = nullptr;
  TSVirtualNode* hidden = nullptr;
  for (TSVirtualNode* node : data) (node->CheckState == Qt::Checked ? shown : hidden) = node;
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(painted(shown), 0);
  if (hidden) EXPECT_EQ(painted(hidden), 0);
  // Bold and in the series blue; the section in its kind's colour.
  EXPECT_TRUE(tree->Model().data(tree->Model().IndexOf(shown), Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(tree->Model().data(tree->Model().IndexOf(shown), Qt::ForegroundRole).value<QColor>(), QColor(24, 87, 156));
}

namespace {

// The panel on regions and product categories: two levels of no hierarchy, free to swap.
class ControlPanelDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    F.ShowFrame();
    F.Frame->LinkResponseSheetTools(false);
    ControlPanel().Open();
    ControlPanel().resize(500, 400);
    QApplication::processEvents();
  }
  void TearDown() override {
    TSVirtualTree::NodeDragRunner() = nullptr;
    FreeControlPanel();
    FreeSheetFind();
  }
  static TSVirtualNode* LevelNode(const QString& ACode) {
    for (const auto& node : ControlPanel().vtvLevels->RootNode()->Children)
      if (ControlPanel().QueryNodeOf(node.get())->LocalizedObject->GetCode() == ACode) return node.get();
    return nullptr;
  }
  static QStringList TreeOrder() {
    QStringList codes;
    for (const auto& node : ControlPanel().vtvLevels->RootNode()->Children)
      codes << ControlPanel().QueryNodeOf(node.get())->LocalizedObject->GetCode();
    return codes;
  }
  QStringList ShownLevels() const {
    QStringList codes;
    for (int i = 0; i < F.Sheet().LevelEntities.Count(); ++i)
      codes << static_cast<TSLocalizedObject*>(F.Sheet().LevelEntities[i])->GetCode();
    return codes;
  }
  TSResponseSheetFrameFixture F{{u"REGIONE"_s, u"CATEGORIA"_s}};
};

}  // namespace

// A level dragged inside the panel by its label moves in the tree and marks the panel
// changed; "Conferma" then shows the levels in the new order. A protected sheet starts no drag.
TEST_F(ControlPanelDragTest, ALevelDraggedInThePanelMovesAndConfirmShowsTheNewOrder) {
  TSVirtualTree* levels = ControlPanel().vtvLevels;
  ASSERT_EQ(TreeOrder().mid(0, 2), (QStringList{u"REGIONE"_s, u"CATEGORIA"_s}));
  bool dropped = false;
  TSVirtualTree::NodeDragRunner() = [&](TSVirtualTree* ATree) {
    // Over the regions' row, in its upper quarter: above it.
    const QRect row = ATree->visualRect(ATree->Model().IndexOf(LevelNode(u"REGIONE"_s)));
    TSVirtualNode* target = nullptr;
    EXPECT_EQ(ATree->NodeDropModeAt({row.left() + 5, row.top() + 1}, target), TSDropMode::dmAbove);
    EXPECT_EQ(ATree->NodeDropModeAt({row.left() + 5, row.center().y()}, target), TSDropMode::dmOnNode);
    EXPECT_EQ(ATree->NodeDropModeAt({row.left() + 5, row.bottom()}, target), TSDropMode::dmBelow);
    EXPECT_TRUE(ControlPanel().QueryNodesDragObject()) << "a drag object while the drag runs";
    dropped = ATree->NodeDropAt({row.left() + 5, row.top() + 1});
  };
  levels->clearSelection();
  levels->SetSelected(LevelNode(u"CATEGORIA"_s), true);
  ASSERT_TRUE(levels->StartNodeDrag());
  EXPECT_TRUE(dropped);
  EXPECT_EQ(ControlPanel().QueryNodesDragObject(), nullptr) << "the drag object went with the drag";
  EXPECT_EQ(TreeOrder().mid(0, 2), (QStringList{u"CATEGORIA"_s, u"REGIONE"_s}));
  EXPECT_TRUE(ControlPanel().FormChanged());
  ControlPanel().mniPostClick();
  EXPECT_EQ(ShownLevels(), (QStringList{u"CATEGORIA"_s, u"REGIONE"_s}));

  // Protected levels without notice: the drag does not start.
  F.Sheet().ProtectionKinds.Include(TSProtectionKind::prkResponseSheetLevels);
  F.Prefs.GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoNotifyProtections);
  dropped = false;
  levels->SetSelected(LevelNode(u"REGIONE"_s), true);
  EXPECT_FALSE(levels->StartNodeDrag());
  EXPECT_FALSE(dropped);
}

// The menu key and Shift+F10 open the menu of each panel tree's focused node, at that node,
// where a right click on it opens the same menu.
TEST_F(ControlPanelTest, TheMenuKeysOpenTheFocusedNodesMenu) {
  const std::pair<TSVirtualTree*, QMenu*> trees[] = {{Panel().vtvLevels, Panel().pmLevelsNode},
                                                     {Panel().vtvColumns, Panel().pmColumnsNode}};
  for (const auto& [tree, menu] : trees) {
    Panel().pcControlPanel->setCurrentWidget(tree->parentWidget());
    QApplication::setActiveWindow(tree->window());
    tree->setFocus();
    ASSERT_TRUE(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_Down);
    const QModelIndex current = tree->currentIndex();
    ASSERT_TRUE(current.isValid());
    const QRect place(tree->viewport()->mapToGlobal(tree->visualRect(current).topLeft()), tree->visualRect(current).size());
    for (const auto& [key, shift] : {std::pair(Qt::Key_Menu, Qt::KeyboardModifiers()),
                                     std::pair(Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier))}) {
      SCOPED_TRACE(key);
      QTest::keyClick(tree, key, shift);
      ASSERT_EQ(QApplication::activePopupWidget(), menu);
      EXPECT_TRUE(place.contains(menu->pos())) << menu->pos().x() << "," << menu->pos().y();
      menu->close();
      // The right click on the node.
      const QPoint at = tree->visualRect(current).center();
      QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
      QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
      QApplication::sendEvent(tree->viewport(), &click);
      QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
      EXPECT_EQ(QApplication::activePopupWidget(), menu);
      menu->close();
      EXPECT_EQ(tree->currentIndex(), current);
    }
  }
}
