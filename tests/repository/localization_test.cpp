// Localizations, languages and guides: system strings, the texts of system objects, and
// the older layouts of localized texts.
#include <QtCore/qstringliteral.h>

#include "foundation/systemstrings.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/presentation.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;
using SK = TSSystemStringKind;

namespace {

QString Text(const TSLanguage& ALanguage, SK AKind) { return SystemString(ALanguage.SystemStrings, AKind); }

// A system object that keeps its description per locale, as measurements do.
class TSTestMeasurement : public TSGuideObject {
  TS_TAGFILE_CLASS(TSTestMeasurement, TSGuideObject)

 public:
  using TSGuideObject::TSGuideObject;
  // The kind is all this class has to supply, since guides and descriptions come from the base
  // class.
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokMeasurement; }
};

// A system object that also takes a display format and a symbol, as units do.
class TSTestUnit : public TSLocalizedObject {
  TS_TAGFILE_CLASS(TSTestUnit, TSLocalizedObject)

 public:
  using TSLocalizedObject::TSLocalizedObject;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokUnitOfMeasurement; }
  void UpdateSystemTexts(const TSSystemObjectTexts& ATexts, quint32 ALocaleId) override {
    // The base call stores the description. Without it the format and symbol would be recorded but
    // the descriptions checked later would be missing.
    TSLocalizedObject::UpdateSystemTexts(ATexts, ALocaleId);
    Formats[ALocaleId] = ATexts.DisplayFormat;
    Symbols[ALocaleId] = ATexts.Symbol;
  }
  // Kept per locale so that a test can tell the calls apart. A locale that was never updated gives
  // an empty string.
  QMap<quint32, QString> Formats, Symbols;
};

}  // namespace

TEST(Language, StartsWithTheDefaultsOfItsLocaleAndReadsOnlyTheNamedStrings) {
  TSDatawarehouse datawarehouse;
  TSLanguage* language = datawarehouse.AcquireLanguage(1040);
  EXPECT_EQ(language->GetCode(), u"1040"_s);
  TSSystemStringArray defaults;
  GetDefaultSystemStrings(defaults, 1040);
  EXPECT_EQ(language->SystemStrings, defaults);
  // Asking again for the same locale returns the same object, so changes made through one pointer
  // are seen by all who ask later.
  EXPECT_EQ(datawarehouse.AcquireLanguage(1040), language);

  TSClipboardFile file;
  file.AppendEnum(1103, SK::sskBandTotal);
  file.AddString(u"Somma"_s);
  // The kind is unknown, but its text still has to be read past, or the reader would take it for
  // the next tag.
  file.AppendString(1103, u"sskNoSuchKind"_s);
  file.AddString(u"x"_s);
  file.AppendFileTag(9);
  ASSERT_TRUE(language->ReadFromTagFile(*Reread(file)));
  EXPECT_EQ(Text(*language, SK::sskBandTotal), u"Somma"_s);
  // Reading changes just the strings the file names. One that is not mentioned keeps the default
  // of the locale.
  EXPECT_EQ(Text(*language, SK::sskBandItem), SystemString(defaults, SK::sskBandItem));

  TSClipboardFile written;
  language->WriteToTagFile(written);
  const QList<int> tags = RecordTags(written);
  // All strings are written, not just the changed one: 39 records and the end tag make 40.
  EXPECT_EQ(tags.size(), 40);
  EXPECT_EQ(tags.count(1103), 39);
  EXPECT_EQ(tags.back(), 9);
  EXPECT_FALSE(GetLocaleLanguageName(1040).isEmpty());
  EXPECT_NE(GetLocaleLanguageName(1040), GetLocaleLanguageName(2057));
}

TEST(Localization, OlderFilesSetTheSystemStringsOfTheDataWarehouseLanguage) {
  TSDatawarehouse datawarehouse;
  auto* datamart = new TSDatamart(&datawarehouse);
  TSLocalization* localization = datamart->AcquireLocalization(1040);
  EXPECT_EQ(localization->GetCode(), u"1040"_s);
  EXPECT_EQ(localization->GetCaption(), GetLocaleLanguageName(1040));
  TSClipboardFile file;
  // Each of these records is a tag, the kind's name as 8-bit text and then the string. They are
  // read by a localization but land in the data warehouse's language of the same locale.
  file.AppendFileTag(2900100);
  file.AddAnsiString(u"sskTotal"_s);  // an older kind name
  file.AddString(u"Totale generale"_s);
  file.AppendFileTag(2900100);
  file.AddAnsiString(u"sskProgPerc"_s);
  file.AddString(u"Percentuale montante"_s);  // renamed since: the default replaces it
  file.AppendFileTag(2900100);
  file.AddAnsiString(u"sskUnknown"_s);
  file.AddString(u"x"_s);
  file.AppendFileTag(9);
  // The version number matters here, because older names and replaced texts are handled for older
  // files. "sskTotal" ends up as sskBandTotal with its text, "sskProgPerc" as sskQuantityCumPerc
  // with the default, and the unknown name is ignored.
  ASSERT_TRUE(localization->ReadFromTagFile(*Reread(file, 6000000)));
  TSLanguage* language = datawarehouse.AcquireLanguage(1040);
  EXPECT_EQ(Text(*language, SK::sskBandTotal), u"Totale generale"_s);
  EXPECT_EQ(Text(*language, SK::sskQuantityCumPerc), GetDefaultSystemString(1040, SK::sskQuantityCumPerc));

  TSClipboardFile current;
  current.AppendFileTag(2900100);
  current.AddAnsiString(u"sskSeriesMomentum"_s);
  current.AddString(u"Momentum"_s);  // kept as it is in current files
  current.AppendFileTag(9);
  ASSERT_TRUE(localization->ReadFromTagFile(*Reread(current)));
  EXPECT_EQ(Text(*language, SK::sskSeriesMomentum), u"Momentum"_s);

  TSClipboardFile written;
  localization->WriteToTagFile(written);
  // The strings belong to the language, so the localization writes none of them back and just the
  // end tag remains.
  EXPECT_EQ(RecordTags(written), QList<int>{9});
}

TEST(Localization, SystemObjectsTakeTheTextsOfEachLocalization) {
  TSDatamart datamart;
  TSLocalization* italian = datamart.AcquireLocalization(1040);
  TSLocalization* english = datamart.AcquireLocalization(2057);
  datamart.SetDefaultLocalization(english);
  TSTestUnit unit(&datamart);
  TSTestMeasurement measurement(&datamart);
  TSTestMeasurement hookDay(&datamart);
  // The array is indexed by the position of the kind in its enumeration. The test puts its own
  // objects in three slots to see what the update hands to each.
  datamart.SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokPercUnitOfMeasurement))] = &unit;
  datamart.SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokTimeMeasurement))] = &measurement;
  datamart.SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokTodayHookDay))] = &hookDay;
  // English, the default, goes first and Italian second. If Italian also wrote to the hook day, it
  // would leave a second record there, which the size check below would catch.
  for (TSLocalization* localization : {english, italian})
    for (const TSSystemObjectKind kind : EnumValues<TSSystemObjectKind>()) localization->UpdateSystemObject(kind);
  EXPECT_EQ(unit.DescriptionPlayGroundString->GetString(2057, false), u"Percentage"_s);
  EXPECT_EQ(unit.DescriptionPlayGroundString->GetString(1040, false), u"Percentuale"_s);
  // The pattern is the same in both locales, although Italian writes numbers with the separators
  // the other way round.
  EXPECT_EQ(unit.Formats.value(1040), u"#,##0.00"_s);
  EXPECT_EQ(unit.Formats.value(2057), u"#,##0.00"_s);
  EXPECT_EQ(unit.Symbols.value(1040), u"%"_s);
  EXPECT_EQ(measurement.DescriptionPlayGroundString->GetString(1040, false), u"Tempo"_s);
  // Hook days take the text of the default localization only.
  ASSERT_EQ(hookDay.DescriptionPlayGroundString->LocaleRecords.size(), 1u);
  EXPECT_EQ(hookDay.GetDescription(), u"Today"_s);
  // Some system objects have no texts at all, and HasTexts tells them apart from objects whose
  // texts happen to be empty.
  EXPECT_FALSE(GetSystemObjectTexts(TSSystemObjectKind::sokHookDaysSystemTable, 1040).HasTexts);
  EXPECT_EQ(GetSystemObjectCode(TSSystemObjectKind::sokYesterdayHookday), u"@HOOKDAY_YESTERDAY"_s);
}

TEST(GuideObject, GuidesInEveryLanguageAndTheOlderLayouts) {
  TSDatamart datamart;
  datamart.SetDefaultLocalization(datamart.AcquireLocalization(1040));
  TSTestMeasurement object(&datamart);
  TSClipboardFile none;
  // Without a guide no guide record is written, so the object comes down to its end tag.
  object.WriteToTagFile(none);
  EXPECT_EQ(RecordTags(none), QList<int>{9});

  TSClipboardFile file;
  // One record holds every language as pairs of locale id and text. There is no count in front,
  // and the next tag ends the list.
  file.AppendFileTag(508);
  file.AddInteger(1040);
  file.AddString(u"Guida"_s);
  file.AddInteger(1033);
  file.AddString(u"Guide"_s);
  file.AppendFileTag(9);
  ASSERT_TRUE(object.ReadFromTagFile(*Reread(file)));
  // With no locale named, the guide is that of the default localization, 1040. The other text is
  // reached through its locale id.
  EXPECT_EQ(object.GetGuide(), u"Guida"_s);
  EXPECT_EQ(object.GuidePlayGroundString->GetString(1033, false), u"Guide"_s);

  // Version 5: pairs of locale id and 8-bit text, empty texts left out.
  TSClipboardFile old;
  old.AppendFileTag(60);
  old.AddInteger(1040);
  old.AddAnsiString(u"Vecchia"_s);
  old.AddInteger(1033);
  old.AddAnsiString({});
  old.AppendFileTag(9);
  TSTestMeasurement older(&datamart);
  ASSERT_TRUE(older.ReadFromTagFile(*Reread(old, 5000000)));
  EXPECT_EQ(older.GetGuide(), u"Vecchia"_s);
  // Two pairs were in the file but one record is kept, because the text for 1033 was empty.
  EXPECT_EQ(older.GuidePlayGroundString->LocaleRecords.size(), 1u);

  // Clearing the sole guide removes the whole object that held it, so code that uses
  // GuidePlayGroundString must expect null.
  older.SetGuide({});
  EXPECT_EQ(older.GuidePlayGroundString, nullptr);
}
