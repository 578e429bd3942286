// The sheet object style dialogs and the pivot styles dialog on the demo sheet: a table of
// paths (a style or "Automatico", the item or the object, Ok, Cancel or Ok untouched),
// after each of which every shared style counts exactly the options that name it and the
// customization written and read back gives each option the same style; the cell style
// dialog; the pivot pickers.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "dialogs/gridcellstyleform.h"
#include "dialogs/gridcellstyleframe.h"
#include "dialogs/sheetformatforms.h"
#include "dialogs/sheetstyleoptionforms.h"
#include "formats/look.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/responsesheet.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "formats/sheetoptions.h"
#include "foundation/gridcellstyle.h"
#include "sheetdialogfixture.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;

void PickStyle(TSStyleFrame& APicker, const QString& ACaption) {
  const int index = APicker.cmbStyles->findText(ACaption);
  ASSERT_GE(index, 0) << ACaption.toStdString();
  APicker.cmbStyles->setCurrentIndex(index);
  Q_EMIT APicker.cmbStyles->activated(index);
}

class SheetStyleOptionFormsTest : public TSSheetDialogFixture {
 protected:
  void SetUp() override {
    TSSheetDialogFixture::SetUp();
    Wide = AddStyleFile(u"largo"_s, 3);
    Narrow = AddStyleFile(u"stretto"_s, 2);
    for (TSSheetObjectOption* option : Customization().SectionOptions)
      if (auto* section = dynamic_cast<TSSectionOption*>(option); section && !Option) Option = section;
    ASSERT_NE(Option, nullptr);
    Item = new TSItemOption(&Customization());
    Automatic = Sheet().AcquireSheetLook(true).SheetStyle(TSBandKind::bkItem);
  }
  // Every style-carrying option of the customization, in list order.
  static std::vector<const TSSheetStyleObjectOption*> StyleOptions(TSSheetCustomization& ACustomization) {
    std::vector<const TSSheetStyleObjectOption*> result;
    for (TSListOf<TSSheetObjectOption>* list :
         {&ACustomization.BandOptions, &ACustomization.ColumnOptions, &ACustomization.LevelOptions,
          &ACustomization.SectionOptions, &ACustomization.SeriesOptions, &ACustomization.SliceOptions})
      for (TSSheetObjectOption* option : *list)
        if (auto* styled = dynamic_cast<TSSheetStyleObjectOption*>(option)) result.push_back(styled);
    for (TSItemOption* item : ACustomization.ItemOptions) {
      result.push_back(item);
      for (TSItemSheetStyleOption* option : item->ItemSheetStyleOptions) result.push_back(option);
    }
    return result;
  }
  // Each shared style counts the options that name it.
  void ExpectCountersMatch() {
    const auto options = StyleOptions(Customization());
    for (const TSSheetStyle* style : Customization().SheetStyles) {
      int naming = 0;
      for (const TSSheetStyleObjectOption* option : options) naming += option->GetSheetStyle() == style ? 1 : 0;
      EXPECT_EQ(style->ClientCounter, naming);
    }
  }
  // The customization written and read back gives each option an equal style.
  void ExpectStylesSurviveTheFile() {
    TSSheetCustomization copy(&Sheet());
    copy.IsResponseSheet = Customization().IsResponseSheet;
    copy.PasteFromClipboardFile(*Customization().CopyToClipboardFile());
    std::vector<const TSSheetStyle*> written, read;
    for (const TSSheetStyleObjectOption* option : StyleOptions(Customization()))
      if (option->GetSheetStyle()) written.push_back(option->GetSheetStyle());
    for (const TSSheetStyleObjectOption* option : StyleOptions(copy))
      if (option->GetSheetStyle()) read.push_back(option->GetSheetStyle());
    ASSERT_EQ(written.size(), read.size());
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_TRUE(written[i]->IsEqual(read[i]));
  }

  TSSectionOption* Option = nullptr;
  TSItemOption* Item = nullptr;
  TSSheetStyle* Automatic = nullptr;
  TSSheetStyle* Wide = nullptr;
  TSSheetStyle* Narrow = nullptr;
};

TEST_F(SheetStyleOptionFormsTest, SharedStylesCountTheirOptionsOnEveryPath) {
  struct TSPath {
    const char* Style;  // the entry picked
    bool ItemOnly;      // "Applica solo all'item selezionato" checked
    const char* End;    // "ok", "cancel" or "untouched"
  };
  const TSPath paths[] = {
      {"largo", false, "ok"},        {"stretto", true, "ok"},      {"Automatico", false, "ok"},
      {"largo", true, "cancel"},     {"stretto", false, "cancel"}, {"largo", false, "untouched"},
      {"stretto", true, "ok"},       {"largo", false, "ok"},       {"Automatico", true, "ok"},
  };
  for (const TSPath& path : paths) {
    SCOPED_TRACE(std::string(path.Style) + (path.ItemOnly ? " item " : " object ") + path.End);
    const auto optionBefore = Image(*Option);
    const auto itemBefore = Image(*Item);
    const QString end = QString::fromLatin1(path.End);
    Scripts.On<TfrmSheetStyleObjectOption>([&](TfrmSheetStyleObjectOption& AForm) {
      EXPECT_TRUE(AForm.cbIsItem->isEnabled());
      EXPECT_FALSE(AForm.cbIsItem->isHidden());
      if (end != u"untouched"_s) {
        if (AForm.cbIsItem->isChecked() != path.ItemOnly) AForm.cbIsItem->click();
        PickStyle(*AForm.frameSheetStyleObjectOption, QString::fromLatin1(path.Style));
      }
      (end == u"cancel"_s ? AForm.pbCancel : AForm.pbOk)->click();
    });
    TfrmSheetStyleObjectOption form;
    const int result = form.Open(F.Frame, Option, Item, Automatic, Automatic, false);
    ExpectCountersMatch();
    ExpectStylesSurviveTheFile();
    if (end == u"cancel"_s) {
      EXPECT_EQ(result, TSModalResult::mrCancel);
      EXPECT_TRUE(SameImage(*Option, *optionBefore));
      EXPECT_TRUE(SameImage(*Item, *itemBefore));
      continue;
    }
    if (end == u"untouched"_s) {
      EXPECT_EQ(result, TSModalResult::mrIgnore);
      continue;
    }
    const TSSheetStyle* picked = path.Style == std::string("largo")     ? Wide
                                 : path.Style == std::string("stretto") ? Narrow
                                                                        : nullptr;
    const TSSheetStyleObjectOption& chosen = path.ItemOnly ? static_cast<TSSheetStyleObjectOption&>(*Item) : *Option;
    if (picked) {
      ASSERT_NE(chosen.GetSheetStyle(), nullptr);
      EXPECT_TRUE(chosen.GetSheetStyle()->IsEqual(picked));
    } else {
      EXPECT_EQ(chosen.GetSheetStyle(), nullptr);
    }
    // The object as a whole keeps its style when only the item changes; the item follows
    // the object again when the whole object changes.
    if (path.ItemOnly)
      EXPECT_TRUE(SameImage(*Option, *optionBefore));
    else
      EXPECT_EQ(Item->GetSheetStyle(), nullptr);
  }
}

// The same paths through the frame's launcher: on a section for the object as a whole, and
// on the data band for its first pivot item, where the item option the launcher makes stays
// only while it holds a style of its own that differs from the one it would inherit.
TEST_F(SheetStyleOptionFormsTest, TheLauncherKeepsItemOptionsOnlyWithAStyleOfTheirOwn) {
  // The launcher makes the item options it needs.
  Customization().ItemOptions.Delete(Customization().ItemOptions.IndexOf(Item));
  Item = nullptr;
  TSSection* section = Option->Section;
  ASSERT_NE(section, nullptr);
  TSBand* band = Sheet().DataBand;
  ASSERT_NE(band, nullptr);
  struct TSPath {
    bool OnItem;        // the data band's first item, else the section
    const char* Style;  // the entry picked
    const char* End;    // "ok", "cancel" or "untouched"
    bool ItemKept;      // an item option of the data band's first item afterwards
  };
  const TSPath paths[] = {
      {false, "largo", "ok", false},     {false, "stretto", "cancel", false}, {false, "Automatico", "ok", false},
      {true, "stretto", "cancel", false}, {true, "largo", "ok", true},        {true, "largo", "untouched", true},
      {true, "stretto", "cancel", true},  {true, "Automatico", "ok", false},  {false, "stretto", "ok", false},
  };
  for (const TSPath& path : paths) {
    SCOPED_TRACE(std::string(path.OnItem ? "item " : "section ") + path.Style + " " + path.End);
    const QString end = QString::fromLatin1(path.End);
    const auto optionBefore = Image(*Option);
    const TSItemOption* itemBefore = Sheet().ItemOption(TSBandKind::bkData, 0);
    const int itemsBefore = Customization().ItemOptions.Count();
    Scripts.On<TfrmSheetStyleObjectOption>([&](TfrmSheetStyleObjectOption& AForm) {
      EXPECT_EQ(AForm.windowTitle(), path.OnItem ? u"Stile item"_s : u"Stile sezione"_s);
      EXPECT_EQ(AForm.cbIsItem->isHidden(), !path.OnItem);
      if (path.OnItem) EXPECT_TRUE(AForm.cbIsItem->isChecked());
      if (end != u"untouched"_s) PickStyle(*AForm.frameSheetStyleObjectOption, QString::fromLatin1(path.Style));
      (end == u"cancel"_s ? AForm.pbCancel : AForm.pbOk)->click();
    });
    const int result = path.OnItem ? F.Frame->OpenSheetStyleObjectOptionForm(band, nullptr, 0, true, u"Stile item"_s)
                                   : F.Frame->OpenSheetStyleObjectOptionForm(section, nullptr, 0, false,
                                                                              u"Stile sezione"_s);
    EXPECT_EQ(result, end == u"cancel"_s      ? TSModalResult::mrCancel
                      : end == u"untouched"_s ? TSModalResult::mrIgnore
                                              : TSModalResult::mrOk);
    ExpectCountersMatch();
    ExpectStylesSurviveTheFile();
    TSItemOption* item = Sheet().ItemOption(TSBandKind::bkData, 0);
    EXPECT_EQ(item != nullptr, path.ItemKept);
    EXPECT_EQ(Customization().ItemOptions.Count(), itemsBefore + (item ? 1 : 0) - (itemBefore ? 1 : 0));
    if (end == u"cancel"_s) {
      EXPECT_TRUE(SameImage(*Option, *optionBefore));
      EXPECT_EQ(item, itemBefore);
      continue;
    }
    if (end == u"untouched"_s) continue;
    const TSSheetStyle* picked = path.Style == std::string("largo")     ? Wide
                                 : path.Style == std::string("stretto") ? Narrow
                                                                        : nullptr;
    const TSSheetStyleObjectOption* chosen = path.OnItem ? static_cast<TSSheetStyleObjectOption*>(item) : Option;
    if (picked) {
      ASSERT_NE(chosen, nullptr);
      ASSERT_NE(chosen->GetSheetStyle(), nullptr);
      EXPECT_TRUE(chosen->GetSheetStyle()->IsEqual(picked));
    } else if (chosen) {
      EXPECT_EQ(chosen->GetSheetStyle(), nullptr);
    }
    if (path.OnItem) EXPECT_TRUE(SameImage(*Option, *optionBefore));
  }
}

// A cell of a band object opens the object's cell style dialog; a cell of no object waits
// for the plain cell style dialog and changes nothing while it is not there.
TEST_F(SheetStyleOptionFormsTest, TheCellStyleLauncherChoosesTheDialogByTheCellsObject) {
  ASSERT_GE(Automatic->GridCellStyles().Count(), 2);
  TSGridCellStyle* cellStyle = Automatic->GridCellStyles()[1];
  Scripts.On<TfrmSheetStyleObjectOptionGridCellStyle>([](TfrmSheetStyleObjectOptionGridCellStyle& AForm) {
    EXPECT_TRUE(AForm.rbAutomatic->isChecked());
    EXPECT_TRUE(AForm.cbIsItem->isHidden());
    AForm.rbCustom->click();
    AForm.frameGridCellStyle->cbLeftBorder->click();
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenGridCellStyleForm(cellStyle, Option->Section, 0), TSModalResult::mrOk);
  ASSERT_NE(Option->GetSheetStyle(), nullptr);
  EXPECT_FALSE(Option->GetSheetStyle()->GridCellStyles()[1]->IsEqual(cellStyle));
  ExpectCountersMatch();

  // Cancel after a live change gives the option its style back.
  const auto before = Image(*Option);
  Scripts.On<TfrmSheetStyleObjectOptionGridCellStyle>([](TfrmSheetStyleObjectOptionGridCellStyle& AForm) {
    EXPECT_TRUE(AForm.rbCustom->isChecked());
    AForm.rbAutomatic->click();
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenGridCellStyleForm(cellStyle, Option->Section, 0), TSModalResult::mrCancel);
  EXPECT_TRUE(SameImage(*Option, *before));
  ExpectCountersMatch();

  // Without a band object the cell style dialog opens on the style alone.
  bool opened = false;
  Scripts.On<TfrmGridCellStyle>([&opened](TfrmGridCellStyle& AForm) {
    opened = true;
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenGridCellStyleForm(cellStyle, nullptr, 0), TSModalResult::mrCancel);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(SameImage(*Option, *before));
}

// The first cell of the frame's grid that shows a column.
TSGridCell* ColumnCell(TSGridLayer& ALayer) {
  if (auto* row = dynamic_cast<TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells)
        if (cell->Data && dynamic_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data))) return cell.get();
  for (const auto& child : ALayer.Children)
    if (TSGridCell* cell = ColumnCell(*child)) return cell;
  return nullptr;
}

// The cell menu's style commands: a column's cell opens its style dialog captioned from
// the menu item, and its cell style dialog on the cell's own style.
TEST_F(SheetStyleOptionFormsTest, TheCellCommandsOpenTheStylesOfTheCellsObject) {
  TSGridCell* cell = ColumnCell(*F.Frame->grGrid->GridStrip);
  ASSERT_NE(cell, nullptr);
  auto* column = static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data));
  ASSERT_NE(column->GetDisplayColumn(), nullptr);
  TSBandObjectOption* option = column->GetDisplayColumn()->AcquireBandObjectOption(true, true);
  ASSERT_NE(option, nullptr);
  Scripts.On<TfrmSheetStyleObjectOption>([&](TfrmSheetStyleObjectOption& AForm) {
    EXPECT_EQ(AForm.windowTitle(), u"Stile colonna"_s);
    PickStyle(*AForm.frameSheetStyleObjectOption, u"largo"_s);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenCellObjectStyleForm(cell, u"S&tile colonna..."_s), TSModalResult::mrOk);
  ASSERT_NE(option->GetSheetStyle(), nullptr);
  EXPECT_TRUE(option->GetSheetStyle()->IsEqual(Wide));

  cell = ColumnCell(*F.Frame->grGrid->GridStrip);  // the grid was built again
  ASSERT_NE(cell, nullptr);
  int shownId = -1;
  Scripts.On<TfrmSheetStyleObjectOptionGridCellStyle>([&](TfrmSheetStyleObjectOptionGridCellStyle& AForm) {
    EXPECT_TRUE(AForm.rbCustom->isChecked());
    shownId = cell->GridCellStyle ? cell->GridCellStyle->Id : -1;
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenCellGridCellStyleForm(cell), TSModalResult::mrCancel);
  EXPECT_GE(shownId, 0);
  EXPECT_TRUE(option->GetSheetStyle()->IsEqual(Wide));
  ExpectCountersMatch();
}

// Without an item option the box is hidden and the object takes the choice; forced onto
// the item it is checked and cannot be changed.
TEST_F(SheetStyleOptionFormsTest, TheItemBoxFollowsTheOptionsAndTheForce) {
  Scripts.On<TfrmSheetStyleObjectOption>([&](TfrmSheetStyleObjectOption& AForm) {
    EXPECT_TRUE(AForm.cbIsItem->isHidden());
    PickStyle(*AForm.frameSheetStyleObjectOption, u"largo"_s);
    AForm.pbOk->click();
  });
  TfrmSheetStyleObjectOption plain;
  EXPECT_EQ(plain.Open(F.Frame, Option, nullptr, Automatic, nullptr, false), TSModalResult::mrOk);
  ASSERT_NE(Option->GetSheetStyle(), nullptr);
  EXPECT_TRUE(Option->GetSheetStyle()->IsEqual(Wide));

  Scripts.On<TfrmSheetStyleObjectOption>([&](TfrmSheetStyleObjectOption& AForm) {
    EXPECT_TRUE(AForm.cbIsItem->isChecked());
    EXPECT_FALSE(AForm.cbIsItem->isEnabled());
    PickStyle(*AForm.frameSheetStyleObjectOption, u"stretto"_s);
    AForm.pbOk->click();
  });
  TfrmSheetStyleObjectOption forced;
  EXPECT_EQ(forced.Open(F.Frame, Option, Item, Automatic, Automatic, true), TSModalResult::mrOk);
  ASSERT_NE(Item->GetSheetStyle(), nullptr);
  EXPECT_TRUE(Item->GetSheetStyle()->IsEqual(Narrow));
  EXPECT_TRUE(Option->GetSheetStyle()->IsEqual(Wide));
  ExpectCountersMatch();
}

// A custom cell style is the automatic style with only that cell changed; "Automatico"
// takes the option's style away.
TEST_F(SheetStyleOptionFormsTest, ACustomCellStyleStartsFromTheAutomaticStyle) {
  ASSERT_GE(Automatic->GridCellStyles().Count(), 2);
  const int id = 1;
  Scripts.On<TfrmSheetStyleObjectOptionGridCellStyle>([](TfrmSheetStyleObjectOptionGridCellStyle& AForm) {
    EXPECT_FALSE(AForm.frameGridCellStyle->cbLeftBorder->isEnabled());
    AForm.rbCustom->click();
    EXPECT_TRUE(AForm.frameGridCellStyle->cbLeftBorder->isEnabled());
    AForm.frameGridCellStyle->cbLeftBorder->click();
    AForm.pbOk->click();
  });
  TfrmSheetStyleObjectOptionGridCellStyle custom;
  EXPECT_EQ(custom.Open(F.Frame, id, Option, nullptr, Automatic, nullptr, true, false), TSModalResult::mrOk);
  const TSSheetStyle* style = Option->GetSheetStyle();
  ASSERT_NE(style, nullptr);
  for (int i = 0; i < Automatic->GridCellStyles().Count(); ++i)
    EXPECT_EQ(style->GridCellStyles()[i]->IsEqual(Automatic->GridCellStyles()[i]), i != id) << i;
  ExpectCountersMatch();

  Scripts.On<TfrmSheetStyleObjectOptionGridCellStyle>([](TfrmSheetStyleObjectOptionGridCellStyle& AForm) {
    EXPECT_TRUE(AForm.rbCustom->isChecked());
    AForm.rbAutomatic->click();
    AForm.pbOk->click();
  });
  TfrmSheetStyleObjectOptionGridCellStyle automatic;
  EXPECT_EQ(automatic.Open(F.Frame, id, Option, nullptr, Automatic, nullptr, false, false), TSModalResult::mrOk);
  EXPECT_EQ(Option->GetSheetStyle(), nullptr);
  ExpectCountersMatch();
}

// From the look dialog: a picked style becomes the look's alternate-item style at once,
// "Automatico" removes the totals style, Cancel of the look gives everything back.
TEST_F(SheetStyleOptionFormsTest, PivotPickersSetAndRemoveTheLooksStyles) {
  TSSheetLook& look = Sheet().AcquireSheetLook(true);
  look.AcquireGridStyle(TSBandKind::bkTotal).Assign(Narrow);
  const auto before = Image(look);
  Scripts.On<TfrmPivotGridStyles>([&](TfrmPivotGridStyles& AForm) {
    EXPECT_FALSE(AForm.CanApply());
    EXPECT_TRUE(AForm.frameDataGridStyle->pbNew->isHidden());
    EXPECT_FALSE(AForm.frameDataGridStyle->pbEdit->isHidden());
    EXPECT_EQ(AForm.frameDataGridStyle->cmbStyles->currentText(), u"Automatico"_s);
    PickStyle(*AForm.frameDataGridStyle, u"largo"_s);
    ASSERT_NE(look.SheetStyle(TSBandKind::bkData), nullptr);
    EXPECT_TRUE(look.SheetStyle(TSBandKind::bkData)->IsEqual(Wide));
    PickStyle(*AForm.frameTotalGridStyle, u"Automatico"_s);
    EXPECT_EQ(look.SheetStyle(TSBandKind::bkTotal), nullptr);
    AForm.pbOk->click();
  });
  Scripts.On<TfrmSheetLook>([](TfrmSheetLook& AForm) {
    AForm.pbPivotGridStyles->click();
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenSheetLookForm(), TSModalResult::mrCancel);
  EXPECT_TRUE(Scripts.Opened.contains(u"TfrmPivotGridStyles"_s));
  EXPECT_TRUE(SameImage(look, *before));
}

// ---- pivot mode

// The demo sheet pivoted (the provinces across), so that the data band's objects have an
// item for each pivot column.
class SheetStyleOptionPivotTest : public SheetStyleOptionFormsTest {
 protected:
  void SetUp() override {
    SheetStyleOptionFormsTest::SetUp();
    F.Frame->ToggleSheetMode(TSSheetMode::smPivot);
    F.Frame->UpdateSheet(true);
    ASSERT_TRUE(Sheet().PivotMode);
    ASSERT_NE(Sheet().DataBand, nullptr);
    ASSERT_GT(Sheet().DataBand->PivotCount, 2);
    // The launcher makes the item options it needs.
    Customization().ItemOptions.Delete(Customization().ItemOptions.IndexOf(Item));
    Item = nullptr;
  }
  // A section of the data band, which the pivot repeats for every pivot item.
  TSSection* DataSection() {
    TSBand* band = Sheet().DataBand;
    return band && !band->Sections.empty() ? band->Sections.front().get() : nullptr;
  }
  // The style the section has for the pivot item, through the item's own option.
  TSItemSheetStyleOption* SectionItemStyle(int APivotIndex) {
    TSItemOption* item = Sheet().ItemOption(TSBandKind::bkData, APivotIndex);
    if (!item) return nullptr;
    for (TSItemSheetStyleOption* option : item->ItemSheetStyleOptions)
      if (option->SheetObjectKind == TSSheetObjectKind::sokSection) return option;
    return nullptr;
  }
};

// A data-band section opened for pivot item 1: limited to the item, the style goes to an
// item style of that item only and the section keeps its own; for the whole section the
// item style goes again; Cancel leaves nothing made; opened again on a styled item, the
// choice is forced onto the item, and "Automatico" there removes the item's option.
TEST_F(SheetStyleOptionPivotTest, ThePivotItemOrTheWholeSectionTakesTheStyle) {
  TSSection* section = DataSection();
  ASSERT_NE(section, nullptr);
  TSSheetStyleObjectOption* sectionOption = section->SectionOption;
  ASSERT_NE(sectionOption, nullptr);
  const int pivot = 1;
  struct TSPath {
    bool ItemOnly;      // "Applica solo all'item selezionato" checked
    const char* Style;  // the entry picked
    bool Ok;            // else Cancel
    bool Forced;        // the box is checked and greyed at opening
    const TSSheetStyle* ItemStyle;     // the item's style for the section afterwards
    const TSSheetStyle* SectionStyle;  // the section's own afterwards
  };
  const TSPath paths[] = {
      {true, "largo", false, false, nullptr, nullptr},  {true, "largo", true, false, Wide, nullptr},
      {true, "stretto", true, true, Narrow, nullptr},   {true, "Automatico", true, true, nullptr, nullptr},
      {false, "stretto", true, false, nullptr, Narrow}, {true, "largo", true, false, Wide, Narrow},
  };
  for (const TSPath& path : paths) {
    SCOPED_TRACE(std::string(path.ItemOnly ? "item " : "section ") + path.Style + (path.Ok ? " ok" : " cancel"));
    const int itemsBefore = Customization().ItemOptions.Count();
    Scripts.On<TfrmSheetStyleObjectOption>([&](TfrmSheetStyleObjectOption& AForm) {
      EXPECT_FALSE(AForm.cbIsItem->isHidden());
      EXPECT_EQ(AForm.cbIsItem->isChecked(), path.Forced);
      EXPECT_EQ(AForm.cbIsItem->isEnabled(), !path.Forced);
      if (AForm.cbIsItem->isChecked() != path.ItemOnly) AForm.cbIsItem->click();
      PickStyle(*AForm.frameSheetStyleObjectOption, QString::fromLatin1(path.Style));
      (path.Ok ? AForm.pbOk : AForm.pbCancel)->click();
    });
    const int result = F.Frame->OpenSheetStyleObjectOptionForm(section, nullptr, pivot, false, u"Stile sezione"_s);
    EXPECT_EQ(result, path.Ok ? TSModalResult::mrOk : TSModalResult::mrCancel);
    ExpectCountersMatch();
    ExpectStylesSurviveTheFile();
    if (!path.Ok) {
      EXPECT_EQ(Customization().ItemOptions.Count(), itemsBefore);
    }
    const TSItemSheetStyleOption* itemStyle = SectionItemStyle(pivot);
    if (path.ItemStyle) {
      ASSERT_NE(itemStyle, nullptr);
      ASSERT_NE(itemStyle->GetSheetStyle(), nullptr);
      EXPECT_TRUE(itemStyle->GetSheetStyle()->IsEqual(path.ItemStyle));
    } else {
      EXPECT_EQ(itemStyle, nullptr);
      EXPECT_EQ(Sheet().ItemOption(TSBandKind::bkData, pivot), nullptr) << "an empty item option goes";
    }
    if (path.SectionStyle) {
      ASSERT_NE(sectionOption->GetSheetStyle(), nullptr);
      EXPECT_TRUE(sectionOption->GetSheetStyle()->IsEqual(path.SectionStyle));
    } else {
      EXPECT_EQ(sectionOption->GetSheetStyle(), nullptr);
    }
    // No other pivot item was given anything.
    EXPECT_EQ(SectionItemStyle(0), nullptr);
  }
}

}  // namespace
}  // namespace ulmaro::test
