#include "foundation/datatable.h"

#include "foundation/messages.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using DT = TSDataType;

namespace {

// Adds a record (integer or null, text) to a table of dtInteger and dtWideVarChar.
void AddRow(TSDataTable& ATable, std::optional<qint32> ANumber, const QString& AText) {
  auto record = std::make_unique<TSDataRecord>(true);
  record->AddInteger(ANumber.value_or(0), !ANumber);
  record->AddString(AText, DT::dtWideVarChar);
  ATable.DataRecords().AddOwned(std::move(record));
}

QString Rows(const TSDataTable& ATable) {
  QStringList rows;
  for (const TSDataRecord* r : ATable.DataRecords()) {
    QStringList fields;
    for (std::size_t i = 0; i < ATable.DataTypes().size(); ++i) {
      bool isNull = false;
      const QString text = r->AsString(ATable.DataTypes()[i], static_cast<int>(i), isNull, StampFormatSettings());
      fields << (isNull ? u"null"_s : text);
    }
    rows << u'(' + fields.join(u',') + u')';
  }
  return rows.join(u' ');
}

QString Expanded(const TSMsgBoxRequest& ARequest) { return ARequest.Text + u'|' + ARequest.ExpandedText; }

const std::vector<DT> IntAndText = {DT::dtInteger, DT::dtWideVarChar};

TEST(DataTable, EveryTypeWrittenAndReadBack) {
  std::vector<DT> types;
  for (DT t : EnumValues<DT>()) types.push_back(t);
  TSDataTable table(types);
  auto full = std::make_unique<TSDataRecord>(true);
  full->AddBoolean(true);
  full->AddString(u"Char €", DT::dtChar);
  full->AddDate(45356);
  full->AddDateTime(45356.75);
  full->AddDouble(-12.125);
  full->AddInteger(-2000000000);
  full->AddString(QString(300, u'é'), DT::dtLongVarChar);
  full->AddSmallInt(-32768);
  full->AddString(QString(255, u'v'), DT::dtVarChar);
  full->AddString(u"日本", DT::dtWideChar);
  full->AddString(u"", DT::dtWideVarChar);
  table.DataRecords().AddOwned(std::move(full));
  auto nulls = std::make_unique<TSDataRecord>(true);
  for (DT t : types) nulls->AddData(nullptr, t);
  table.DataRecords().AddOwned(std::move(nulls));
  auto nullDate = std::make_unique<TSDataRecord>(true);
  for (DT t : types) nullDate->AddData(nullptr, t);
  const TDateTime null = NullDateTime;
  nullDate->SetData(3, &null, DT::dtDateTime);
  table.DataRecords().AddOwned(std::move(nullDate));

  QTemporaryDir dir;
  const QString path = dir.filePath(u"table.tag"_s);
  ASSERT_TRUE(table.SaveToFile(path));
  TSDataTable back;
  ASSERT_TRUE(back.LoadFromFile(path));
  EXPECT_EQ(back.DataTypes(), types);
  ASSERT_EQ(back.DataRecords().Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.CompareDataRecords(*back.DataRecords()[i], *table.DataRecords()[i]), 0) << i;
  EXPECT_TRUE(back.DataRecords()[1]->IsNull(0));
  // The null date is a value, not a null field.
  EXPECT_FALSE(back.DataRecords()[2]->IsNull(3));
  EXPECT_EQ(back.DataRecords()[2]->GetDateTime(3), NullDateTime);
  EXPECT_EQ(back.DataRecords()[0]->GetText(DT::dtChar, 1), u"Char €");
  EXPECT_TRUE(back.IsEqual(&table));
}

TEST(DataTable, IntegerAndTextRoundTripKeepsOrderAndTypes) {
  TSDataTable table(IntAndText);
  AddRow(table, 3, u"c"_s);
  AddRow(table, std::nullopt, u"n"_s);
  AddRow(table, 1, u"a"_s);
  TSDataTable copy;
  copy.Assign(&table);
  EXPECT_EQ(copy.DataTypes(), IntAndText);
  EXPECT_EQ(Rows(copy), u"(3,c) (null,n) (1,a)");
}

TEST(DataTable, SortSearchAndUniqueViews) {
  TSDataTable table(IntAndText);
  int index = -1;
  TSDataRecord probe;
  probe.AddInteger(1);
  probe.AddString(u"a", DT::dtWideVarChar);
  EXPECT_FALSE(table.LocateDataRecord(probe, index));
  EXPECT_EQ(index, 0);

  AddRow(table, 5, u"b"_s);
  AddRow(table, 1, u"b"_s);
  AddRow(table, std::nullopt, u"z"_s);
  AddRow(table, 1, u"a"_s);
  table.Sort();
  EXPECT_EQ(Rows(table), u"(null,z) (1,a) (1,b) (5,b)");
  EXPECT_TRUE(table.LocateDataRecord(probe, index));
  EXPECT_EQ(index, 1);

  TSDataRecord fresh;
  fresh.AddInteger(2);
  fresh.AddString(u"x", DT::dtWideVarChar);
  bool isNew = false;
  EXPECT_EQ(table.AddUnique(fresh, isNew), 3);
  EXPECT_TRUE(isNew);
  EXPECT_EQ(table.DataRecords()[3]->Buffer(0), fresh.Buffer(0));  // a view of fresh's values
  EXPECT_EQ(table.AddUnique(probe, isNew), 1);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(Rows(table), u"(null,z) (1,a) (1,b) (2,x) (5,b)");
  table.DataRecords().Delete(3);  // the view frees nothing of fresh
  EXPECT_EQ(fresh.GetInteger(0), 2);
}

TEST(DataTable, RemoveDuplicates) {
  TSDataTable table(IntAndText);
  AddRow(table, 1, u"a"_s);
  AddRow(table, std::nullopt, u"b"_s);
  AddRow(table, 1, u"a"_s);
  table.RemoveDuplicates();
  EXPECT_EQ(Rows(table), u"(null,b) (1,a)");
}

TEST(DataTable, CheckDataTypes) {
  TSDataTable table({DT::dtInteger});
  TSDataRecord r;
  r.AddInteger(12);
  table.ImportDataRecord(r);
  EXPECT_FALSE(table.CheckDataTypes({DT::dtWideVarChar}, false, false));
  EXPECT_EQ(table.DataTypes()[0], DT::dtInteger);
  EXPECT_FALSE(table.CheckDataTypes({DT::dtInteger, DT::dtInteger}, true, false));
  EXPECT_TRUE(table.CheckDataTypes({DT::dtInteger}, false, false));
  EXPECT_TRUE(table.CheckDataTypes({DT::dtWideVarChar}, true, false));
  EXPECT_EQ(table.DataTypes()[0], DT::dtWideVarChar);
  EXPECT_EQ(table.DataRecords()[0]->GetString(0), u"12");

  TSDataRecord text;
  text.AddString(u"no number", DT::dtWideVarChar);
  table.ImportDataRecord(text);
  EXPECT_FALSE(table.CheckDataTypes({DT::dtInteger}, true, false));
  // Nothing of the column changed: the failing value stopped the conversion before it began.
  EXPECT_EQ(table.DataTypes()[0], DT::dtWideVarChar);
  EXPECT_EQ(Rows(table), u"(12) (no number)");
  EXPECT_FALSE(table.CheckDataTypes({DT::dtInteger}, true, true));
  EXPECT_EQ(table.DataRecords().Count(), 0);
  EXPECT_EQ(table.DataTypes(), std::vector<DT>{DT::dtInteger});
}

TEST(DataTable, ImportsOwnCopies) {
  TSDataTable source(IntAndText);
  AddRow(source, 7, u"seven"_s);
  TSDataTable other({DT::dtInteger});
  other.ImportDataTable(source);
  EXPECT_EQ(other.DataRecords().Count(), 0);

  TSDataTable target(IntAndText);
  target.ImportDataTable(source);
  source.Clear();
  ASSERT_EQ(target.DataRecords().Count(), 1);
  EXPECT_TRUE(target.DataRecords()[0]->OwnsData());
  EXPECT_EQ(Rows(target), u"(7,seven)");
}

TEST(DataArray, EqualityAndRoundTrip) {
  TSDataArray a, b;
  const qint32 day = 45356;
  const char text[] = "a long text";
  a.AddData(&day, DT::dtDate);
  a.AddData(text, DT::dtLongVarChar);
  a.AddData(nullptr, DT::dtDouble);
  b.AddData(&day, DT::dtDate);
  b.AddData(text, DT::dtLongVarChar);
  b.AddData(nullptr, DT::dtDouble);
  EXPECT_TRUE(a.IsEqual(&b));
  const double zero = 0;
  TSDataArray c;
  c.AddData(&day, DT::dtDate);
  c.AddData(text, DT::dtLongVarChar);
  c.AddData(&zero, DT::dtDouble);
  EXPECT_FALSE(a.IsEqual(&c));  // null differs from 0
  TSDataArray d;
  d.AddData(&day, DT::dtInteger);
  d.AddData(text, DT::dtLongVarChar);
  d.AddData(nullptr, DT::dtDouble);
  EXPECT_FALSE(a.IsEqual(&d));  // same bytes, other type

  TSDataArray back;
  back.Assign(&a);
  EXPECT_TRUE(back.IsEqual(&a));
  EXPECT_EQ(back.DataRecord().GetDate(0), day);
  back.ClearBuffers();
  EXPECT_EQ(back.DataTypes().size(), 3u);
  EXPECT_TRUE(back.DataRecord().IsNull(1));
}

TEST(DataTable, DatesOfOldFilesAreDateTimes) {
  TSTagFile701 w;
  w.AppendFileTag(TSDataObject::DataTypeFileTag);
  w.AddAnsiString(u"dtDate");
  w.AppendFileTag(TSDataObject::DataRecordFileTag);
  w.AddDateTime(45356.75);
  w.AppendFileTag(EndFileTag);
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  ASSERT_TRUE(r);
  r->SetFileFormatVersion(6999999);
  TSDataTable table;
  ASSERT_TRUE(table.ReadFromTagFile(*r));
  ASSERT_EQ(table.DataRecords().Count(), 1);
  EXPECT_EQ(table.DataRecords()[0]->GetDate(0), 45356);
}

// Damaged tables: each gives message 9373 naming the record's tag, and the records read
// before the damage stay.
TEST(DataTable, DamagedFilesGiveMessage9373) {
  struct Damage {
    const char* Name;
    const char16_t* TypeName;
    std::function<void(TSTagFile701&)> Field;
    const char16_t* Tags;
  };
  const Damage damages[] = {
      {"unknown type", u"dtNothing", [](TSTagFile701& w) { w.AddInteger(1); }, u"375"},
      {"fewer fields than types", u"dtInteger", [](TSTagFile701&) {}, u"374"},
      {"long counted string", u"dtVarChar", [](TSTagFile701& w) { w.AddAnsiString(QString(256, u'x')); }, u"374"},
      {"long char string", u"dtChar", [](TSTagFile701& w) { w.AddAnsiString(QString(300, u'x')); }, u"374"},
      {"small integer out of range", u"dtSmallint", [](TSTagFile701& w) { w.AddInteger(40000); }, u"374"},
  };
  QTemporaryDir dir;
  for (const Damage& d : damages) {
    TSTagFile701 w;
    w.AppendFileTag(TSDataObject::DataTypeFileTag);
    w.AddAnsiString(u"dtWideVarChar");
    w.AppendFileTag(TSDataObject::DataTypeFileTag);
    w.AddAnsiString(d.TypeName);
    w.AppendFileTag(TSDataObject::DataRecordFileTag);  // a sound first record...
    w.AddString(u"first");
    w.AddNull();
    w.AppendFileTag(TSDataObject::DataRecordFileTag);  // ...then the damaged one
    w.AddString(u"second");
    d.Field(w);
    w.AppendFileTag(EndFileTag);
    const QString path = dir.filePath(u"damaged.tag"_s);
    ASSERT_TRUE(w.SaveToFile(path, true));

    ulmaro::test::TSScriptedMessageUI ui;
    TSDataTable table;
    EXPECT_FALSE(table.LoadFromFile(path)) << d.Name;
    DrainDeferredMessages();
    ASSERT_EQ(ui.Dialogs.size(), 1) << d.Name;
    const QString text = Expanded(ui.Dialogs[0]);
    EXPECT_TRUE(text.contains(u"Errore in lettura file 'damaged.tag'.")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Tag: "_s + QStringView(d.Tags).toString() + u'.')) << d.Name << ": " << text.toStdString();
    if (QStringView(d.Tags) == u"374") {
      ASSERT_EQ(table.DataRecords().Count(), 1) << d.Name;
      EXPECT_EQ(table.DataRecords()[0]->GetString(0), u"first");
    }
  }
}

// The data-table seed of the fuzz corpus is written by tools/fuzz_seeds.py from the byte
// rules alone: our reader takes its records as the script meant them.
TEST(DataTable, ReadsAnImageWrittenFromTheByteRules) {
  QFile file(ulmaro::test::TestDataPath(u"../fuzz/corpus/tagfile/datatable"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto r = TSTagFile::CreateTagFileFromStream(file.readAll(), false);
  ASSERT_TRUE(r);
  TSDataTable table;
  ASSERT_TRUE(table.ReadFromTagFile(*r));
  EXPECT_EQ(table.DataTypes(), (std::vector<DT>{DT::dtInteger, DT::dtWideVarChar, DT::dtVarChar}));
  EXPECT_EQ(Rows(table), u"(5,ab,cd) (null,null,null)");
}

// Damaged images of every kind (bytes changed, cut or repeated) end in a failure or a
// table, never in a crash or a read outside the image (the sanitizers watch).
TEST(DataTable, MangledImagesNeverCrash) {
  std::vector<DT> types;
  for (DT t : EnumValues<DT>()) types.push_back(t);
  TSDataTable table(types);
  for (int row = 0; row < 3; ++row) {
    auto record = std::make_unique<TSDataRecord>(true);
    record->AddBoolean(row % 2 == 0);
    record->AddString(u"abc", DT::dtChar);
    record->AddDate(45000 + row);
    record->AddDateTime(45000.5 + row);
    record->AddDouble(row * 1.5);
    record->AddInteger(-row);
    record->AddString(u"long", DT::dtLongVarChar);
    record->AddSmallInt(static_cast<qint16>(row));
    record->AddString(QString(row * 100, u'v'), DT::dtVarChar);
    record->AddString(u"w", DT::dtWideChar);
    record->AddString(u"wide", DT::dtWideVarChar, row == 1);
    table.DataRecords().AddOwned(std::move(record));
  }
  TSTagFile701 w;
  table.WriteToTagFile(w);
  const QByteArray image = w.Image();
  quint32 seed = 2024;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 3000; ++round) {
    QByteArray mangled = image;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits && !mangled.isEmpty(); ++e) {
      const qsizetype at = static_cast<qsizetype>(next() % static_cast<quint32>(mangled.size()));
      switch (next() % 3) {
        case 0: mangled[at] = static_cast<char>(next() >> 24); break;
        case 1: mangled.truncate(at); break;
        default: mangled.insert(at, mangled.mid(at, 1 + static_cast<qsizetype>(next() % 8))); break;
      }
    }
    auto r = TSTagFile::CreateTagFileFromStream(mangled, false);
    if (!r) continue;
    TSDataTable back;
    try {
      back.ReadFromTagFile(*r);
    } catch (const TSTagFileAbort&) {
    } catch (const TSReadError&) {
    }
    // Whatever was read can be sorted and written again.
    back.RemoveDuplicates();
    TSTagFile701 again;
    back.WriteToTagFile(again);
  }
}

// Records must match the types: a type after a record, a second record of an array, or an
// array record that fails halfway are read failures with the tag (message 9373), and no
// value is left that does not match its type.
TEST(DataObject, RecordsThatDoNotMatchTheTypesAreReadFailures) {
  auto typeTag = [](TSTagFile701& w, const char16_t* AName) {
    w.AppendFileTag(TSDataObject::DataTypeFileTag);
    w.AddAnsiString(AName);
  };
  auto record = [](TSTagFile701& w, qint32 ANumber, const QString& AText) {
    w.AppendFileTag(TSDataObject::DataRecordFileTag);
    w.AddInteger(ANumber);
    w.AddAnsiString(AText);
  };
  const struct {
    const char* Name;
    bool Array;
    std::function<void(TSTagFile701&)> Tail;
    const char* Tag;
    int Values;  // the values the array or the table's first record keeps
  } cases[] = {
      {"type after a table's record", false, [&](TSTagFile701& w) { typeTag(w, u"dtDouble"); }, "375", 2},
      {"type after an array's record", true, [&](TSTagFile701& w) { typeTag(w, u"dtDouble"); }, "375", 2},
      {"second record of an array", true, [&](TSTagFile701& w) { record(w, 8, u"due"_s); }, "374", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSTagFile701 w;
    typeTag(w, u"dtInteger");
    typeTag(w, u"dtVarChar");
    record(w, 7, u"uno"_s);
    c.Tail(w);
    w.AppendFileTag(EndFileTag);
    auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
    ASSERT_TRUE(r);
    TSDataArray array;
    TSDataTable table;
    TSDataObject& object = c.Array ? static_cast<TSDataObject&>(array) : table;
    EXPECT_THROW(object.ReadFromTagFile(*r), TSTagFileAbort);
    EXPECT_EQ(r->ErrorFileTags, QStringList{QString::fromLatin1(c.Tag)});
    EXPECT_EQ(object.DataTypes().size(), 2u);
    const TSDataRecord& kept = c.Array ? array.DataRecord() : *table.DataRecords()[0];
    EXPECT_EQ(kept.BufferCount(), c.Values);
    EXPECT_EQ(kept.GetInteger(0), 7);
  }

  // An array whose only record fails halfway keeps no values at all.
  TSTagFile701 w;
  typeTag(w, u"dtInteger");
  typeTag(w, u"dtVarChar");
  record(w, 7, QString(300, u'x'));
  w.AppendFileTag(EndFileTag);
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  ASSERT_TRUE(r);
  TSDataArray array;
  EXPECT_THROW(array.ReadFromTagFile(*r), TSTagFileAbort);
  EXPECT_EQ(r->ErrorFileTags, QStringList{u"374"_s});
  EXPECT_EQ(array.DataRecord().BufferCount(), 0);
}

// A damaged data array the fuzzer found: read as the fuzzer reads it (again and again into
// one array) it left an integer where its types said counted string, and writing it back
// read past the integer. Now the reading fails and what is written back reads again.
TEST(DataObject, DamagedArrayFromTheFuzzerFailsAndWritesBackSoundly) {
  QFile file(ulmaro::test::TestDataPath(u"../fuzz/corpus/tagfile/mismatchedrecord"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto r = TSTagFile::CreateTagFileFromStream(file.readAll(), false);
  ASSERT_TRUE(r);
  TSDataArray array;
  bool failed = false;
  try {
    while (!r->IsEOF()) {
      array.ReadFromTagFile(*r);
      r->Next();
    }
  } catch (const TSTagFileAbort&) {
    failed = true;
  } catch (const TSReadError&) {
    failed = true;
  }
  EXPECT_TRUE(failed);
  // Values only as a whole record of the types.
  const int values = array.DataRecord().BufferCount();
  EXPECT_TRUE(values == 0 || values == int(array.DataTypes().size())) << values;
  TSTagFile701 again;
  array.WriteToTagFile(again);
  auto back = TSTagFile::CreateTagFileFromStream(again.Image(), false);
  ASSERT_TRUE(back);
  TSDataArray reread;
  EXPECT_TRUE(reread.ReadFromTagFile(*back));
  TSTagFile701 twice;
  reread.WriteToTagFile(twice);
  EXPECT_EQ(twice.Image(), again.Image());
}

// A value stored with a type other than its column's is written converted to the column's
// type, or as null when it does not convert; never read as the column's type.
TEST(DataTable, WriterConvertsAValueStoredWithAnotherType) {
  TSDataTable table({DT::dtVarChar, DT::dtInteger, DT::dtInteger});
  auto row = std::make_unique<TSDataRecord>(true);
  row->AddInteger(1234567);                     // an integer in a counted-string column
  row->AddString(u"42", DT::dtWideVarChar);     // a text that converts
  row->AddString(u"tre", DT::dtWideVarChar);    // a text that does not
  table.DataRecords().AddOwned(std::move(row));
  TSTagFile701 w;
  table.WriteToTagFile(w);
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  ASSERT_TRUE(r);
  TSDataTable back;
  ASSERT_TRUE(back.ReadFromTagFile(*r));
  EXPECT_EQ(Rows(back), u"(1234567,42,null)");

  // Imported records take the table's types the same way.
  TSDataTable imported({DT::dtVarChar, DT::dtInteger, DT::dtInteger});
  imported.ImportDataRecord(*table.DataRecords()[0]);
  EXPECT_EQ(Rows(imported), u"(1234567,42,null)");
}

}  // namespace
