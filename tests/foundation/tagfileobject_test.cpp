// The persistent object base, shown on one example class: round trips, copies,
// comparisons, defaults, files, registry images, failures, style sharing, patterns
// and locale strings.
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

#include "foundation/localestring.h"
#include "foundation/messages.h"
#include "foundation/style.h"
#include "foundation/tagfileobject.h"
#include "platform/registry.h"
#include "support/scriptedui.h"

namespace {

// ---- the example ---------------------------------------------------------------------
//
// How a persistent class is written. Every property has a tag of its own; WriteTags
// writes one record per property and ReadTag reads the same values, in the same order,
// for the same tag. Everything else (the end tag 9, the reading loop, skipping unknown
// tags, collecting failures, copies, comparisons, files) comes from TSTagFileObject.
class TSExampleShape : public TSTagFileObject {
  // The class's name (for default copies, registry values and creation by name) and its
  // virtual constructor; `inherited` names the parent for the calls below.
  TS_TAGFILE_CLASS(TSExampleShape, TSTagFileObject)

 public:
  // The tags of the class, from the program-wide numbering.
  enum : int { tagCode = 760, tagWidth = 761, tagRatio = 762, tagCreated = 763, tagOrder = 764,
               tagStates = 765, tagFont = 766, tagTitle = 767, tagNotes = 768, tagChild = 769 };

  QString FCode;
  qint32 FWidth = 10;  // defaults are set here, by the constructor
  double FRatio = 0.5;
  TDateTime FCreated = NullDateTime;
  TSSortOrder FOrder = TSSortOrder::soNone;
  TSObjectStates FFlags;
  TSFontParams FFont;
  TSLocaleString FTitle;
  QStringList FNotes;
  std::unique_ptr<TSExampleShape> FChild;  // a nested object, present or not

  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  void SetDescription(const QString&) override {}

  // Back to the defaults: a copy (Assign, paste) reads into a cleared object.
  void Clear() override {
    inherited::Clear();
    FCode.clear();
    FWidth = 10;
    FRatio = 0.5;
    FCreated = NullDateTime;
    FOrder = TSSortOrder::soNone;
    FFlags.Clear();
    FFont = {};
    FTitle.Clear();
    FNotes.clear();
    FChild.reset();
  }

 protected:
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendString(tagCode, FCode);
    ATagFile.AppendInteger(tagWidth, FWidth);
    ATagFile.AppendDouble(tagRatio, FRatio);
    ATagFile.AppendDateTime(tagCreated, FCreated);
    ATagFile.AppendEnum(tagOrder, FOrder);
    ATagFile.AppendSet(tagStates, FFlags);
    ATagFile.AppendFontParams(tagFont, FFont);
    ATagFile.AppendLocaleString(tagTitle, &FTitle);  // nothing at all when empty
    ATagFile.AppendStringList(tagNotes, FNotes);
    ATagFile.AppendTagFileObject(tagChild, FChild.get());  // nothing at all when none
    inherited::WriteTags(ATagFile);
  }

  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    switch (AFileTag) {
      case tagCode: FCode = ATagFile.NextString(); return true;
      case tagWidth: FWidth = ATagFile.NextInteger(); return true;
      case tagRatio: FRatio = ATagFile.NextDouble(); return true;
      case tagCreated: FCreated = ATagFile.NextDateTime(); return true;
      // An unknown name keeps the default.
      case tagOrder: FOrder = ATagFile.NextEnum<TSSortOrder>().value_or(TSSortOrder::soNone); return true;
      case tagStates: FFlags = ATagFile.NextSet<TSObjectState>(); return true;
      case tagFont: FFont = ATagFile.NextFontParams(); return true;
      case tagTitle: FTitle.ReadFromTagFile(ATagFile); return true;
      case tagNotes: FNotes = ATagFile.NextStringList(); return true;
      case tagChild:
        FChild = std::make_unique<TSExampleShape>();
        return ATagFile.NextTagFileObject(*FChild);
      default: return inherited::ReadTag(ATagFile, AFileTag);
    }
  }

};
TS_REGISTER_TAGFILE_CLASS(TSExampleShape);

void FillShape(TSExampleShape& s) {
  s.FCode = QStringLiteral("SHAPE_1");
  s.FWidth = -2147483647 - 1;
  s.FRatio = 7e25;
  s.FCreated = 45000.5;
  s.FOrder = TSSortOrder::soDescending;
  s.FFlags = {TSObjectState::osHidden, TSObjectState::osPublic};
  s.FFont = {0x102030, QStringLiteral("DejaVu Sans"), 12, {TFontStyle::fsItalic}};
  s.FTitle.Add(1, QStringLiteral("neutro"));
  s.FTitle.Add(1040, QStringLiteral("titolo"));
  s.FNotes = {QStringLiteral("a"), QStringLiteral("b")};
  s.FChild = std::make_unique<TSExampleShape>();
  s.FChild->FCode = QStringLiteral("CHILD");
  s.FChild->FRatio = MaxDateTime;
}

// Another class, for comparisons across classes and the registry value name.
class TSGUIPrefs : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSGUIPrefs, TSTagFileObject)
 public:
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
};

// A record that fails to read: its tag comes first in the reported tags.
// The failure of record 1004: a damaged value, or the user refusing to go on (as when
// asked for an object that no longer exists).
bool FailingPartAborts = false;

class TSFailingPart : public TSExampleShape {
  TS_TAGFILE_CLASS(TSFailingPart, TSExampleShape)
 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    if (AFileTag == 1004 && FailingPartAborts) throw EAbort();
    if (AFileTag == 1004) throw TSReadError("bad value");
    if (AFileTag == 979) {
      TSFailingPart inner;
      return ATagFile.NextTagFileObject(inner);
    }
    return inherited::ReadTag(ATagFile, AFileTag);
  }
};

QString DialogText(const TSMsgBoxRequest& ARequest) { return ARequest.Text + u'|' + ARequest.ExpandedText; }

// ---- the protocol -----------------------------------------------------------------------

TEST(TagFileObject, WritingAndReadingBackGivesAnEqualObject) {
  TSExampleShape source;
  FillShape(source);
  TSExampleShape copy;
  copy.Assign(&source);
  EXPECT_TRUE(copy.IsEqual(&source));
  EXPECT_EQ(copy.FCode, u"SHAPE_1");
  EXPECT_EQ(copy.FWidth, -2147483647 - 1);
  EXPECT_EQ(copy.FRatio, 7e25);
  EXPECT_EQ(copy.FCreated, 45000.5);
  EXPECT_EQ(copy.FFlags, source.FFlags);
  EXPECT_EQ(copy.FFont, source.FFont);
  EXPECT_EQ(copy.FTitle, source.FTitle);
  ASSERT_TRUE(copy.FChild);
  EXPECT_EQ(copy.FChild->FRatio, MaxDateTime);  // beyond the decimal form, kept exactly
  copy.FChild->FWidth = 11;
  EXPECT_FALSE(copy.IsEqual(&source));
  // Copies start from Clear: what the source does not hold does not survive.
  TSExampleShape plain;
  copy.Assign(&plain);
  EXPECT_FALSE(copy.FChild);
  EXPECT_TRUE(copy.FTitle.IsEmpty());
}

TEST(TagFileObject, AssignAndIsEqualEdgeCases) {
  TSExampleShape shape;
  FillShape(shape);
  shape.Assign(&shape);
  EXPECT_EQ(shape.FCode, u"SHAPE_1");
  shape.Assign(nullptr);
  EXPECT_EQ(shape.FCode, QString());
  EXPECT_EQ(shape.FWidth, 10);
  TSGUIPrefs prefs;
  EXPECT_FALSE(shape.IsEqual(nullptr));
  EXPECT_FALSE(shape.IsEqual(&prefs));
  EXPECT_TRUE(shape.IsEqual(&shape));
}

TEST(TagFileObject, UnknownTagsAreSkippedAndTheEndTagIsRequired) {
  TSTagFile701 w;
  w.AppendInteger(TSExampleShape::tagWidth, 42);
  w.AppendString(999, u"from a newer release");
  w.AppendDouble(TSExampleShape::tagRatio, 1.25);
  w.AppendFileTag(EndFileTag);
  TSExampleShape s;
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  EXPECT_TRUE(s.ReadFromTagFile(*r));
  EXPECT_EQ(s.FWidth, 42);
  EXPECT_EQ(s.FRatio, 1.25);

  // Without the end tag: false and no message, what was read stays.
  ulmaro::test::TSScriptedMessageUI ui;
  TSTagFile701 cut;
  cut.AppendInteger(TSExampleShape::tagWidth, 7);
  QTemporaryDir dir;
  ASSERT_TRUE(cut.SaveToFile(dir.filePath("cut.shp"), true));
  TSExampleShape t;
  EXPECT_FALSE(t.LoadFromFile(dir.filePath("cut.shp")));
  EXPECT_EQ(t.FWidth, 7);
  DrainDeferredMessages();
  EXPECT_TRUE(ui.Dialogs.isEmpty());
}

TEST(TagFileObject, FilesThatCannotBeLoadedChangeNothing) {
  ulmaro::test::TSScriptedMessageUI ui;
  QTemporaryDir dir;
  QFile damaged(dir.filePath("damaged.shp"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("PK\x03\x04 this is no packed tag file");
  damaged.close();
  TSExampleShape s;
  FillShape(s);
  EXPECT_FALSE(s.LoadFromFile(dir.filePath("missing.shp")));
  EXPECT_FALSE(s.LoadFromFile(dir.filePath("damaged.shp")));
  EXPECT_EQ(s.FCode, u"SHAPE_1");
  DrainDeferredMessages();
  EXPECT_TRUE(ui.Dialogs.isEmpty());
}

TEST(TagFileObject, AFailureIsReportedOnceWithTheTagsFromInnermostOut) {
  // A document reads its part under tag 303; the part holds an object under 979 whose
  // record 1004 cannot be read.
  TSTagFile701 w;
  w.AppendInteger(TSExampleShape::tagWidth, 5);
  w.AppendFileTag(303);
  w.AppendFileTag(979);
  w.AppendInteger(1004, 1);
  w.AppendFileTag(EndFileTag);
  w.AppendFileTag(EndFileTag);
  w.AppendFileTag(EndFileTag);
  QTemporaryDir dir;
  ASSERT_TRUE(w.SaveToFile(dir.filePath("doc.shp"), true));

  class TSDocument : public TSExampleShape {
    TS_TAGFILE_CLASS(TSDocument, TSExampleShape)
   protected:
    bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
      if (AFileTag == 303) {
        TSFailingPart part;
        return ATagFile.NextTagFileObject(part);
      }
      return inherited::ReadTag(ATagFile, AFileTag);
    }
  };
  // A refusal of the user is told in the user's words, never in the exception's English.
  for (const auto& [aborts, message] : {std::pair(false, u"Messaggio: 'bad value'."),
                                        std::pair(true, u"Messaggio: 'Lettura annullata dall'utente.'.")}) {
    SCOPED_TRACE(aborts);
    FailingPartAborts = aborts;
    ulmaro::test::TSScriptedMessageUI ui;
    TSDocument doc;
    EXPECT_FALSE(doc.LoadFromFile(dir.filePath("doc.shp")));
    FailingPartAborts = false;
    EXPECT_EQ(doc.FWidth, 5);  // read before the failure
    DrainDeferredMessages();
    ASSERT_EQ(ui.Dialogs.size(), 1);
    const QString text = DialogText(ui.Dialogs[0]);
    EXPECT_TRUE(text.contains(u"Errore in lettura file 'doc.shp'.")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf16(message))) << text.toStdString();
    EXPECT_FALSE(text.contains(u"aborted", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Tag: 1004-979-303.")) << text.toStdString();
  }
}

TEST(TagFileObject, DamagedRecordInsideAnObjectIsAFailureNotACrash) {
  TSTagFile701 w;
  w.AppendInteger(TSExampleShape::tagWidth, 5);
  QByteArray image = w.Image() + QByteArray::fromHex("FF02FAD1FD00000010");  // tag 761, then a size beyond the end
  TSExampleShape s;
  auto r = TSTagFile::CreateTagFileFromStream(image, false);
  ASSERT_TRUE(r);
  EXPECT_THROW(s.ReadFromTagFile(*r), TSTagFileAbort);
  EXPECT_EQ(r->ErrorFileTags.join(u'-'), u"761");
  EXPECT_EQ(s.FWidth, 5);
}

TEST(TagFileObject, FilesStreamsAndDataStreams) {
  QTemporaryDir dir;
  TSExampleShape source;
  FillShape(source);
  ASSERT_TRUE(source.SaveToFile(dir.filePath("shape.shp")));
  TSExampleShape loaded;
  ASSERT_TRUE(loaded.LoadFromFile(dir.filePath("shape.shp")));
  EXPECT_TRUE(loaded.IsEqual(&source));
  QByteArray stream;
  ASSERT_TRUE(source.SaveToStream(stream));
  TSExampleShape fromStream;
  ASSERT_TRUE(fromStream.LoadFromStream(stream));
  EXPECT_TRUE(fromStream.IsEqual(&source));
  TSDataStream701 data;
  data.AppendBytes("old content");
  source.WriteToDataStream(data);
  EXPECT_TRUE(data.Bytes().startsWith("ZFFVERSION_SIGNATURE00701\xFF"));
  EXPECT_EQ(data.Bytes(), source.WriteToRegistryImage());
  EXPECT_FALSE(TSExampleShape().LoadFromResource(QStringLiteral("NO_SUCH_RESOURCE")));
}

TEST(TagFileObject, RegistryImages) {
  TSGUIPrefs prefs;
  EXPECT_EQ(prefs.GetRegistryValue(), u"GUIPrefs");
  TSExampleShape source;
  FillShape(source);
  const QByteArray image = source.WriteToRegistryImage();
  EXPECT_EQ(image.left(25), "ZFFVERSION_SIGNATURE00701");
  TSExampleShape back;
  ASSERT_TRUE(back.ReadFromRegistryImage(image, CurrentFileFormatVersion));
  EXPECT_TRUE(back.IsEqual(&source));
  EXPECT_FALSE(TSExampleShape().ReadFromRegistryImage(QByteArray("ZFFVERSION_SIGNATURE00701\xFF\x05", 27), CurrentFileFormatVersion));
  EXPECT_FALSE(TSExampleShape().ReadFromRegistryImage({}, CurrentFileFormatVersion));

  // Through the registry store: the binary value named after the class.
  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("SOFTWARE\\Tolvar\\Velkor7\\Test"), true));
  ASSERT_TRUE(source.WriteToRegistry(registry));
  EXPECT_EQ(registry.ReadBinaryData(QStringLiteral("ExampleShape")), image);
  TSExampleShape fromRegistry;
  ASSERT_TRUE(fromRegistry.ReadFromRegistry(registry, 7001004));
  EXPECT_TRUE(fromRegistry.IsEqual(&source));
  ASSERT_TRUE(prefs.WriteToRegistry(registry, QStringLiteral("Other")));
  EXPECT_TRUE(registry.ValueExists(QStringLiteral("Other")));
  EXPECT_FALSE(TSGUIPrefs().ReadFromRegistry(registry, 7001004));  // no value "GUIPrefs"
  registry.WriteString(QStringLiteral("GUIPrefs"), QStringLiteral("text"));
  EXPECT_FALSE(TSGUIPrefs().ReadFromRegistry(registry, 7001004));
}

TEST(TagFileObject, DefaultCopiesAndCreationByName) {
  TSExampleShape model;
  FillShape(model);
  TSExampleShape target;
  target.AssignDefault();  // no default yet: unchanged
  EXPECT_EQ(target.FWidth, 10);
  model.SaveDefault();
  target.AssignDefault();
  EXPECT_TRUE(target.IsEqual(&model));
  model.FWidth = 3;
  model.SaveDefault();  // replaces the earlier one
  TSExampleShape other;
  other.AssignDefault(QStringLiteral("TSExampleShape"));
  EXPECT_EQ(other.FWidth, 3);
  TSTagFileObject::ClearDefaultClipboardFiles();
  auto created = CreateTagFileObject(QStringLiteral("TSExampleShape"));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->ClassName(), u"TSExampleShape");
  EXPECT_FALSE(CreateTagFileObject(QStringLiteral("TSNoSuchClass")));
  EXPECT_EQ(model.NewInstance()->ClassName(), u"TSExampleShape");
}

TEST(TagFileObject, LoadsFromTheProgramsResources) {
  // A packed file compiled into a resource bundle, as the built-in styles are.
  QTemporaryDir dir;
  TSExampleShape source;
  FillShape(source);
  ASSERT_TRUE(source.SaveToFile(dir.filePath("shape.pack")));
  QFile qrc(dir.filePath("test.qrc"));
  ASSERT_TRUE(qrc.open(QIODevice::WriteOnly));
  qrc.write("<RCC><qresource prefix=\"/rcdata\"><file alias=\"SHEETSTYLE_TEST\">shape.pack</file></qresource></RCC>");
  qrc.close();
  const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
  if (!QFile::exists(rcc)) GTEST_SKIP() << "rcc is not installed";
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.start(rcc, {QStringLiteral("--binary"), QStringLiteral("-o"), QStringLiteral("test.rcc"), QStringLiteral("test.qrc")});
  ASSERT_TRUE(p.waitForFinished());
  ASSERT_TRUE(QResource::registerResource(dir.filePath("test.rcc")));
  TSExampleShape loaded;
  EXPECT_TRUE(loaded.LoadFromResource(QStringLiteral("SHEETSTYLE_TEST")));
  EXPECT_TRUE(loaded.IsEqual(&source));
  EXPECT_FALSE(loaded.LoadFromResource(QStringLiteral("SHEETSTYLE_MISSING")));
  QResource::unregisterResource(dir.filePath("test.rcc"));
}

// ---- styles ---------------------------------------------------------------------------

class TSExampleStyle : public TSStyle {
  TS_TAGFILE_CLASS(TSExampleStyle, TSStyle)
 public:
  enum : int { tagCode = 780, tagColor = 781 };
  qint32 FColor = 0;
  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokSheetStyle; }
  void Clear() override {
    inherited::Clear();
    FColor = 0;
  }

 protected:
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendString(tagCode, GetCode());
    ATagFile.AppendColor(tagColor, FColor);
    inherited::WriteTags(ATagFile);
  }
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    switch (AFileTag) {
      case tagCode: SetCode(ATagFile.NextString()); return true;
      case tagColor: FColor = ATagFile.NextColor(); return true;
      default: return inherited::ReadTag(ATagFile, AFileTag);
    }
  }
};

// A document holding styles under tags 790 and 791.
class TSStyledDocument : public TSExampleShape {
  TS_TAGFILE_CLASS(TSStyledDocument, TSExampleShape)
 public:
  TSExampleStyle FFirst, FSecond;
  bool FStylesRead = true;

 protected:
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendStyle(790, FFirst);
    ATagFile.AppendStyle(791, FSecond);
    inherited::WriteTags(ATagFile);
  }
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    if (AFileTag == 790) return FStylesRead &= ATagFile.NextStyle(FFirst);
    if (AFileTag == 791) return FStylesRead &= ATagFile.NextStyle(FSecond);
    return inherited::ReadTag(ATagFile, AFileTag);
  }
};

class TSScriptedStyles : public TSRegisteredStyles {
 public:
  TSScriptedStyles() { SetRegisteredStyles(this); }
  ~TSScriptedStyles() override { SetRegisteredStyles(nullptr); }
  QList<TSStyle*> StylesOfClass(const QString& AClassName) const override {
    return AClassName == u"TSExampleStyle" ? Styles : QList<TSStyle*>();
  }
  QList<TSStyle*> Styles;
};

TEST(Style, EqualStylesAreWrittenOnceAndReadBackEqual) {
  TSStyledDocument doc;
  doc.FFirst.SetCode(QStringLiteral("GRID"));
  doc.FFirst.FColor = 0x00FF00;
  doc.FSecond.Assign(&doc.FFirst);
  TSTagFile701 w;
  w.Flags.Include(TSTagFileFlag::tffUseStyleCache);
  doc.WriteToTagFile(w);
  // After the signature: the record of tag 790, then the inline copy, whose first field
  // (its tag 780) is at offset 30; the record of 791, then a tag-6 record with offset 30.
  const QByteArray& image = w.Image();
  EXPECT_EQ(image.mid(25, 8), QByteArray::fromHex("FF020319FF02030F"));
  EXPECT_TRUE(image.contains(QByteArray::fromHex("FF02031AFF0106011EFF")));
  EXPECT_EQ(image.count(QByteArray::fromHex("FF02030F")), 1);
  auto r = TSTagFile::CreateTagFileFromStream(image, false);
  r->Flags.Include(TSTagFileFlag::tffUseStyleCache);
  TSStyledDocument back;
  ASSERT_TRUE(back.ReadFromTagFile(*r));
  EXPECT_TRUE(back.FStylesRead);
  EXPECT_TRUE(back.FSecond.IsEqual(&doc.FFirst));
  EXPECT_TRUE(back.IsEqual(&doc));
}

TEST(Style, RegisteredStylesAreReferredToByCode) {
  TSScriptedStyles registered;
  TSExampleStyle blue;
  blue.SetCode(QStringLiteral("BLUE"));
  blue.FColor = 0xFF0000;
  TSExampleStyle fromFile;
  fromFile.Assign(&blue);
  fromFile.FilePath = QStringLiteral("/styles/Blue.sst");  // registered styles from files are not referred to
  registered.Styles = {&fromFile, &blue};
  TSStyledDocument doc;
  doc.FFirst.Assign(&blue);
  doc.FSecond.FColor = 7;
  TSTagFile701 w;
  w.Flags.Include(TSTagFileFlag::tffUseStyleCache);
  doc.WriteToTagFile(w);
  // 790, then tag 5 with the code "BLUE".
  EXPECT_EQ(w.Image().mid(25, 16), QByteArray::fromHex("FF020319FF01050842004C0055004500"));
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  r->Flags.Include(TSTagFileFlag::tffUseStyleCache);
  TSStyledDocument back;
  ASSERT_TRUE(back.ReadFromTagFile(*r));
  EXPECT_TRUE(back.FStylesRead);
  EXPECT_EQ(back.FFirst.FColor, 0xFF0000);
  EXPECT_EQ(back.FSecond.FColor, 7);
  // Read where BLUE is no longer registered: the style stays unread and the reading says so.
  registered.Styles = {&fromFile};
  auto again = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  again->Flags.Include(TSTagFileFlag::tffUseStyleCache);
  TSStyledDocument lost;
  lost.ReadFromTagFile(*again);
  EXPECT_FALSE(lost.FStylesRead);
  EXPECT_EQ(lost.FFirst.FColor, 0);
}

TEST(Style, ReferencesOnlyToEarlierRecords) {
  // A tag-6 record pointing at itself, forward, into the signature, or at a byte that
  // is no record start is refused as a read failure.
  for (int offset : {0, 20, 27, 30, 31, 34, 1000}) {
    SCOPED_TRACE(offset);
    TSTagFile701 w;
    w.AppendFileTag(790);
    w.AppendInteger(StylePositionFileTag, offset);
    w.AppendFileTag(EndFileTag);
    auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
    r->Flags.Include(TSTagFileFlag::tffUseStyleCache);
    TSStyledDocument doc;
    EXPECT_THROW(doc.ReadFromTagFile(*r), TSTagFileAbort);
    EXPECT_EQ(r->ErrorFileTags.join(u'-'), u"790");
  }
}

// ---- pattern objects and locale strings --------------------------------------------

TEST(PatternObject, CaptionsAndCodesFromTheFile) {
  QTemporaryDir dir;
  TSExampleStyle style;
  style.FColor = 5;
  const QString path = dir.filePath("Blue grid.sst");
  ASSERT_TRUE(style.SaveToFile(path));
  EXPECT_EQ(style.FilePath, path);
  TSExampleStyle loaded;
  EXPECT_EQ(loaded.EditCaption(), u"Nuovo");
  EXPECT_FALSE(loaded.CanDelete());
  loaded.SetState(TSObjectState::osInternal, true);
  EXPECT_EQ(loaded.EditCaption(), u"Personalizzato");
  ASSERT_TRUE(loaded.LoadFromFile(path));
  EXPECT_EQ(loaded.FColor, 5);
  EXPECT_EQ(loaded.GetCaption(), u"Blue grid");
  EXPECT_EQ(loaded.GetCode(), u"@BLUE GRID");
  EXPECT_EQ(loaded.EditCaption(), u"Blue grid");
  EXPECT_TRUE(loaded.CanDelete());
  loaded.SetDescription(QStringLiteral("Mine"));
  EXPECT_EQ(loaded.GetCaption(), u"Mine");
  // Assign starts from Clear, which forgets the file; AssignWithFilePath keeps it.
  TSExampleStyle copy;
  copy.Assign(&loaded);
  EXPECT_TRUE(copy.FilePath.isEmpty());
  copy.AssignWithFilePath(&loaded);
  EXPECT_EQ(copy.FilePath, path);
  // An empty path saves to the remembered one.
  loaded.FColor = 6;
  ASSERT_TRUE(loaded.SaveToFile({}));
  TSExampleStyle again;
  ASSERT_TRUE(again.LoadFromFile(path));
  EXPECT_EQ(again.FColor, 6);
}

TEST(LocaleString, FallbackAndEditing) {
  TSLocaleString::SetProductLocaleId(1040);
  TSLocaleString s;
  s.Add(1, QStringLiteral("neutral"));
  s.Add(1040, QStringLiteral("italiano"));
  EXPECT_EQ(s.GetString(), u"italiano");
  EXPECT_EQ(s.GetString(1033, true), u"italiano");  // the default locale stands in first
  TSLocaleString::SetProductLocaleId(1033);
  EXPECT_EQ(s.GetString(0, true), u"neutral");
  EXPECT_EQ(s.GetString(0, false), QString());
  TSLocaleString::SetProductLocaleId(1040);
  s.Add(1040, QStringLiteral("second"));
  EXPECT_EQ(s.GetString(1040), u"italiano");
  s.SetString({}, 1040);
  EXPECT_EQ(s.GetString(1040, false), u"second");
  s.SetString(QStringLiteral("x"), 2057);
  EXPECT_EQ(s.GetIndex(2057), 2);
  EXPECT_FALSE(s.IsDefaultString(QStringLiteral("neutral")));
  TSLocaleString d;
  d.SetDefaultString(QStringLiteral("neutral"));
  EXPECT_TRUE(d.IsDefaultString(QStringLiteral("neutral")));
  TSLocaleString::SetProductLocaleId(2057);
  EXPECT_EQ(s.GetString(), u"x");
  TSLocaleString::SetProductLocaleId(1040);
}

TEST(LocaleString, TagFileForms) {
  TSLocaleString s;
  s.Add(1, QStringLiteral("a"));
  s.Add(1033, QStringLiteral("b"));
  TSTagFile701 w;
  w.AppendLocaleString(500, &s);
  w.AppendFileTag(501);
  w.AddInteger(1040);
  w.AddString(u"");  // empty texts are not taken
  w.AddInteger(1033);
  w.AddString(u"c");
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  r->NextFileTag();
  TSLocaleString back;
  back.ReadFromTagFile(*r);
  EXPECT_EQ(back, s);
  r->Next();
  r->NextFileTag();
  back.ReadFromTagFile(*r);
  ASSERT_EQ(back.LocaleRecords.size(), 1u);
  EXPECT_EQ(back.GetString(1033, false), u"c");
  // Version 6000000: one text, for Italian.
  auto old = TSTagFile::CreateTagFileFromStream(QByteArray("500\x01" "ciao\x02"), false);
  ASSERT_EQ(old->FileFormatVersion(), 6000000);
  old->NextFileTag();
  back.ReadFromTagFile(*old);
  ASSERT_EQ(back.LocaleRecords.size(), 1u);
  EXPECT_EQ(back.GetString(1040, false), u"ciao");
  TSLocaleString pair;
  auto pairs = TSTagFile::CreateTagFileFromStream(QByteArray("500\x01" "2057\x01hello\x02"), false);
  pairs->NextFileTag();
  pair.ReadFromTagFile6XX(*pairs);
  EXPECT_EQ(pair.GetString(2057, false), u"hello");
}

}  // namespace
