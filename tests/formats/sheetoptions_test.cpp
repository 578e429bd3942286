// The stored forms of the sheet model's options inside a customization: round trips with
// value references, what list and response sheets store, and older files.
#include "formats/sheetoptions.h"
#include "formatstest.h"
#include "repository/playground.h"
#include "repository/repositoryhelpers.h"

using namespace ulmaro::test;

namespace {

// Values stand for themselves by address here: the references never look inside them.
int DatamartValueSlot, CustomValueSlot;
// The two slots give distinct addresses that are not null, which is all the tests compare. These
// pointers must never be dereferenced, since no TSValue lies behind them.
TSValue* const DatamartValue = reinterpret_cast<TSValue*>(&DatamartValueSlot);
TSValue* const CustomValue = reinterpret_cast<TSValue*>(&CustomValueSlot);

// Stands in for the sheet's values: it turns the two pointers into stored text and back. A custom
// value travels as its code and a datamart value as the string QTA, so a round trip that works
// returns the very same pointer.
class TestValueReferences : public TSSheetValueReferences {
 public:
  bool IsCustom(const TSValue* AValue) const override { return AValue == CustomValue; }
  QString CustomValueCode(const TSValue*) const override { return QStringLiteral("@FIELD_1"); }
  // The code is compared without regard to case, so the @FIELD_1 written above finds the value
  // again. Any other code gives null, which means the reference is not resolved.
  TSValue* FindCustomValue(const QString& ACode) const override {
    return ACode.compare(QStringLiteral("@field_1"), Qt::CaseInsensitive) == 0 ? CustomValue : nullptr;
  }
  void WriteDatamartValue(TSTagFile& ATagFile, const TSValue*) const override { ATagFile.AddString(u"QTA"); }
  // Must take exactly what WriteDatamartValue adds, one string, or the fields after it would be
  // read out of step.
  TSValue* ReadDatamartValue(TSTagFile& ATagFile, TSTagFileObject*) override {
    return ATagFile.NextString() == QStringLiteral("QTA") ? DatamartValue : nullptr;
  }
};

// Lists the tags of the option records directly under the customization, in file order, so a test
// can compare what was stored with a short list. With AClipboard it examines a whole copy,
// otherwise a normal write.
QList<int> OptionTags(const TSSheetCustomization& ACustomization, bool AClipboard) {
  std::unique_ptr<TSTagFile> file;
  if (AClipboard) {
    file = ACustomization.CopyToClipboardFile();
  } else {
    auto plain = std::make_unique<TSTagFile701>();
    ACustomization.WriteToTagFile(*plain);
    file = ReaderOf(*plain);
  }
  // Starts the scan at the first record, whichever branch made the file.
  file->BeginOfFile();
  QList<int> tags;
  int depth = 0;  // option records are the customization's own, one level down
  for (; !file->IsEOF(); file->Next()) {
    const int tag = file->GetFileTag(0);
    // A record is listed only at depth 0, before the depth is raised for it. For example, 856 is
    // listed and raises the depth to 1, and its end tag brings it back to 0. The customization's
    // own end tag comes at depth 0 and is left alone by the guard below. The range also takes in
    // 863, the sheet styles, so a customization with styles would list those as well.
    if (depth == 0 && tag >= 855 && tag <= 865) tags.append(tag);
    if (tag >= 855 && tag <= 865) ++depth;
    else if (tag == EndFileTag && depth > 0) --depth;
  }
  return tags;
}

}  // namespace

TEST(SheetOptions, EveryOptionRoundTripsInItsCustomization) {
  TestValueReferences references;
  TSSheetCustomization customization;
  // Needed for the full round trip: a list sheet would leave out the slice below, whose value is a
  // custom one.
  customization.IsResponseSheet = true;
  customization.ValueReferences = &references;
  auto* band = new TSBandOption(&customization);
  band->BandKind = TSBandKind::bkTotal;
  // AcquireScript makes the script when the band has none yet and stores it in HeaderScript. The
  // text is filed under 1040 and must be asked for with the same number after reading.
  band->AcquireScript(band->HeaderScript)->SetSourceCode(QStringLiteral("Totale"), 1040);
  auto* section = new TSSectionOption(&customization);
  section->SectionKind = TSSectionKind::sckSecondary;
  // A negative id has to survive the file unchanged.
  section->SeasonId = -1;
  section->IntervalKind = TSIntervalKind::ikMonth;
  section->IntervalId = 3;
  section->GridBandKind = TSGridBandKind::gbkSecondary;
  section->DisplayFormat = QStringLiteral("mmm yy");
  auto* slice = new TSSliceOption(&customization);
  slice->SliceKind = TSSliceKind::slkQuantity;
  slice->Value = CustomValue;
  slice->SetVisible(true);
  auto* column = new TSColumnOption(&customization);
  column->Value = DatamartValue;
  column->DisplayKind = TSDisplayKind::dkPerc;
  column->DisplayType = TSDisplayType::dtStat;
  column->TopPosition = 2;
  column->OptionFlags.Include(TSOptionFlag::ofBlanked);
  column->SetVisible(true);
  auto* value = new TSValueOption(&customization);
  value->Value = DatamartValue;
  value->OptionFlags.Include(TSOptionFlag::ofCompareDelta);

  TSTagFile701 w;
  customization.WriteToTagFile(w);
  TSSheetCustomization read;
  read.IsResponseSheet = true;
  // Reading needs the references as much as writing does; the last part of this test shows what
  // happens without them.
  read.ValueReferences = &references;
  const auto reader = ReaderOf(w);
  ASSERT_TRUE(read.ReadFromTagFile(*reader));
  // Checked apart from the result of the read, which can be true even for a file with unresolved
  // references.
  EXPECT_FALSE(reader->HasErrors());
  ASSERT_EQ(read.BandOptions.Count(), 1);
  ASSERT_EQ(read.SectionOptions.Count(), 1);
  ASSERT_EQ(read.SliceOptions.Count(), 1);
  ASSERT_EQ(read.ColumnOptions.Count(), 1);
  ASSERT_EQ(read.ValueOptions.Count(), 1);
  const auto* readBand = static_cast<TSBandOption*>(read.BandOptions[0]);
  EXPECT_EQ(readBand->BandKind, TSBandKind::bkTotal);
  ASSERT_TRUE(readBand->HeaderScript);
  EXPECT_EQ(readBand->HeaderScript->GetString(1040), QStringLiteral("Totale"));
  const auto* readSection = static_cast<TSSectionOption*>(read.SectionOptions[0]);
  EXPECT_EQ(readSection->SeasonId, -1);
  EXPECT_EQ(readSection->IntervalKind, TSIntervalKind::ikMonth);
  EXPECT_EQ(readSection->IntervalId, 3);
  EXPECT_EQ(readSection->GridBandKind, TSGridBandKind::gbkSecondary);
  EXPECT_EQ(readSection->DisplayFormat, QStringLiteral("mmm yy"));
  // The same address comes back only if the slice was stored by its code and looked up again
  // through FindCustomValue.
  EXPECT_EQ(static_cast<TSSliceOption*>(read.SliceOptions[0])->Value, CustomValue);
  const auto* readColumn = static_cast<TSColumnOption*>(read.ColumnOptions[0]);
  EXPECT_EQ(readColumn->Value, DatamartValue);
  EXPECT_EQ(readColumn->DisplayKind, TSDisplayKind::dkPerc);
  EXPECT_EQ(readColumn->TopPosition, 2);
  EXPECT_TRUE(readColumn->OptionFlags.Contains(TSOptionFlag::ofBlanked));
  EXPECT_TRUE(readColumn->GetVisible());
  const auto* readValue = static_cast<TSValueOption*>(read.ValueOptions[0]);
  EXPECT_EQ(readValue->Value, DatamartValue);
  EXPECT_TRUE(readValue->OptionFlags.Contains(TSOptionFlag::ofCompareDelta));
  // Compares the two customizations as wholes, since the checks above pass over some of the fields
  // set, such as the slice's kind and the column's display type.
  EXPECT_TRUE(read.IsEqual(&customization));

  // A reference that resolves to nothing marks the option and the file invalid.
  TSSheetCustomization withoutReferences;
  // The first reader has already gone through the file, so this read gets a fresh one over the
  // same bytes.
  const auto again = ReaderOf(w);
  // The read itself still succeeds. The missing values show only in the file's flag and in the
  // state of the options concerned, so a caller has to look at those.
  ASSERT_TRUE(withoutReferences.ReadFromTagFile(*again));
  EXPECT_TRUE(again->Flags.Contains(TSTagFileFlag::tffInvalid));
  EXPECT_TRUE(withoutReferences.ColumnOptions[0]->States.Contains(TSObjectState::osInvalid));
}

TEST(SheetOptions, WhatListAndResponseSheetsStore) {
  TestValueReferences references;
  TSSheetCustomization list;
  list.ValueReferences = &references;
  auto* custom = new TSColumnOption(&list);
  custom->Value = CustomValue;
  custom->SetVisible(true);
  auto* plain = new TSColumnOption(&list);
  plain->Value = DatamartValue;
  plain->SetVisible(true);
  auto* hidden = new TSColumnOption(&list);
  // SetVisible is never called on this column, so it counts as hidden.
  hidden->Value = DatamartValue;
  // A list sheet never stores the options of calculated fields, nor hidden columns
  // except in a whole copy.
  EXPECT_EQ(OptionTags(list, false), (QList<int>{856}));
  // The whole copy adds the hidden column to the plain one, which makes two. The column of the
  // calculated field is still left out.
  EXPECT_EQ(OptionTags(list, true), (QList<int>{856, 856}));

  TSSheetCustomization response;
  response.IsResponseSheet = true;
  response.ValueReferences = &references;
  auto* unused = new TSColumnOption(&response);
  unused->Value = DatamartValue;
  auto* used = new TSColumnOption(&response);
  used->Value = DatamartValue;
  used->SetVisible(true);
  // Opened is a state of each option as well as of the customization. This is the only option here
  // that has it, and it decides what is stored once the customization is opened too.
  used->SetState(TSObjectState::osOpened, true);
  auto* section = new TSSectionOption(&response);
  (void)section;
  // Not opened, a response sheet's customization stores everything...
  EXPECT_EQ(OptionTags(response, false), (QList<int>{856, 856, 861}));
  // ... opened, only the options used in the session, unless copied whole.
  response.SetState(TSObjectState::osOpened, true);
  // The unused column and the section were never opened, so only one column is left of the three
  // records.
  EXPECT_EQ(OptionTags(response, false), (QList<int>{856}));
  EXPECT_EQ(OptionTags(response, true), (QList<int>{856, 856, 861}));
  // This switch is set outside any customization, so it affects every copy made until it is reset.
  // It must be turned off again below, or later tests would see their whole copies cut down in the
  // same way.
  SetStructuralOpen(true);  // a copy made while a query is saved is a save
  EXPECT_EQ(OptionTags(response, true), (QList<int>{856}));
  SetStructuralOpen(false);
}

TEST(SheetOptions, OlderFiles) {
  {  // Slices of files before 7 hide invalid items; sections of version 4 take their band from the kind.
    TSSheetCustomization customization;
    customization.IsResponseSheet = true;  // not opened: stores everything
    auto* slice = new TSSliceOption(&customization);
    auto* section = new TSSectionOption(&customization);
    section->SectionKind = TSSectionKind::sckSeasonCompare;
    TSTagFile701 w;
    customization.WriteToTagFile(w);
    TSSheetCustomization read;
    // The bytes come from the current writer; only the version given to the reader makes this an
    // older file. The same bytes are read again below without it, so the differences come from the
    // version alone.
    ASSERT_TRUE(read.ReadFromTagFile(*ReaderOf(w, 4000000)));
    EXPECT_TRUE(read.SliceOptions[0]->OptionFlags.Contains(TSOptionFlag::ofHideInvalid));
    // The band follows from sckSeasonCompare, the section kind set above, and not from the band
    // kind stored in the file.
    EXPECT_EQ(static_cast<TSSectionOption*>(read.SectionOptions[0])->GridBandKind, TSGridBandKind::gbkCompare);
    TSSheetCustomization current;
    ASSERT_TRUE(current.ReadFromTagFile(*ReaderOf(w)));
    EXPECT_FALSE(current.SliceOptions[0]->OptionFlags.Contains(TSOptionFlag::ofHideInvalid));
    (void)slice;
  }
  {  // A column of a version-6 file converts its old display type.
    TSTagFile701 w;
    // The section kind is part of the record because the conversion of the display type depends on
    // it; the same kind is passed to the conversion below.
    w.AppendEnum(10701100, TSSectionKind::sckPrimary);
    w.AppendEnum(10700400, TSDisplayType6XXXXXX::dtPerc);
    w.AppendEnum(10700630, TSGroupKind6XXXXXX::gk3Months);
    w.AppendFileTag(EndFileTag);
    // The column is read on its own, with no customization as owner.
    TSColumnOption column;
    ASSERT_TRUE(column.ReadFromTagFile(*ReaderOf(w, 6000000)));
    TSDisplayType type = TSDisplayType::dtNone;
    TSDisplayKind kind = TSDisplayKind::dkNone;
    // The expected values come from the conversion itself. This checks that the reader applies it
    // to the stored section kind and display type, not which values it yields.
    ConvertLegacyDisplayType(TSSectionKind::sckPrimary, TSDisplayType6XXXXXX::dtPerc, type, kind);
    EXPECT_EQ(column.DisplayType, type);
    EXPECT_EQ(column.DisplayKind, kind);
    // The interval kind comes from the old group kind, so gk3Months becomes ik3Months.
    EXPECT_EQ(column.IntervalKind, TSIntervalKind::ik3Months);
  }
}

TEST(SheetOptions, ColumnsAndSlicesShownByThemselvesOrByDefault) {
  using K = TSColumnKind;
  // Each row gives five settings and then two expected answers: whether the column is visible by
  // its own setting, and whether it is shown by default. A quantity is shown by default as dtValue
  // but not as dtStat, although both rows leave it hidden.
  const struct {
    K Kind;
    TSDisplayType Type;
    bool IsLabel;
    bool Visible;
    bool DisplayColumnVisible;
    bool ColumnVisible;
    bool DefaultVisible;
  } cases[] = {
      {K::ckCode, TSDisplayType::dtValue, false, false, false, false, true},
      {K::ckCounter, TSDisplayType::dtCounter, false, false, false, false, true},
      {K::ckDescription, TSDisplayType::dtValue, false, false, false, false, true},
      {K::ckOptional, TSDisplayType::dtValue, false, false, false, false, false},
      {K::ckOptional, TSDisplayType::dtValue, false, true, false, true, false},
      {K::ckQuantity, TSDisplayType::dtValue, false, false, false, false, true},
      {K::ckQuantity, TSDisplayType::dtStat, false, false, false, false, false},
      {K::ckNone, TSDisplayType::dtNone, false, false, false, false, false},
      // A label is never shown by default, and visible only beside a visible display column.
      {K::ckCode, TSDisplayType::dtValue, true, true, false, false, false},
      {K::ckCode, TSDisplayType::dtValue, true, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString() + (c.IsLabel ? " label" : ""));
    TSColumnOption option;
    option.ColumnKind = c.Kind;
    option.DisplayType = c.Type;
    option.IsLabel = c.IsLabel;
    option.SetVisible(c.Visible);
    // The flag matters only for labels. The visible optional column has it off and is still
    // visible, while a visible label with it off is not.
    option.OptionFlags.Set(TSOptionFlag::ofDisplayColumnVisible, c.DisplayColumnVisible);
    EXPECT_EQ(option.IsColumnVisible(), c.ColumnVisible);
    EXPECT_EQ(option.IsDefaultVisible(), c.DefaultVisible);
    // Either answer is enough: a hidden code column is shown by default, and a visible optional
    // one by its own setting.
    EXPECT_EQ(option.IsShown(), c.ColumnVisible || c.DefaultVisible);
  }
  // Without a datamart to say so, code slices are not shown by default.
  const std::pair<TSSliceKind, bool> slices[] = {{TSSliceKind::slkCode, false},
                                                 {TSSliceKind::slkCounter, false},
                                                 {TSSliceKind::slkDescription, true},
                                                 {TSSliceKind::slkQuantity, true}};
  for (const auto& [kind, shown] : slices) {
    TSSliceOption option;
    option.SliceKind = kind;
    EXPECT_EQ(option.IsDefaultVisible(), shown) << EnumName(kind).toStdString();
    // A slice made visible is shown whatever its default, which matters here for slkCode and
    // slkCounter.
    option.SetVisible(true);
    EXPECT_TRUE(option.IsShown());
  }

  // A list sheet stores a hidden column that is shown by default, not one that is not.
  TestValueReferences references;
  TSSheetCustomization list;
  list.ValueReferences = &references;
  // Neither this column nor the next is made visible, so only the default can get one of them
  // stored.
  auto* quantity = new TSColumnOption(&list);
  quantity->Value = DatamartValue;
  quantity->ColumnKind = K::ckQuantity;
  auto* statistic = new TSColumnOption(&list);
  statistic->Value = DatamartValue;
  statistic->ColumnKind = K::ckQuantity;
  statistic->DisplayType = TSDisplayType::dtStat;
  // The quantity keeps the display type it was made with and is shown by default, while the dtStat
  // one is not, so one record is expected of the two.
  EXPECT_EQ(OptionTags(list, false), (QList<int>{856}));
}
