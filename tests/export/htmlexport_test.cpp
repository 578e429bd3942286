// Web sites of demo (SQLite) sheets, read back by html5lib in strict mode: the amounts
// equal the database's own sums, the drill pages follow the master rows, texts from data
// stay text, and a cancel or a failed write leaves an existing site as it was.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "data/displayfactory.h"
#include "data/enginechoice.h"
#include "export/exporttask.h"
#include "export/htmlcss.h"
#include "export/htmlexport.h"
#include "formats/exportprefs.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/datetime.h"
#include "foundation/dialect.h"
#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "query/band.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/sheetstyleprovider.h"
#include "query/task.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demoexportsheet.h"
#include "support/filesizelimit.h"
#include "support/scriptedshell.h"
#include "support/scriptedtasksink.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QJsonObject ReadSite(const QString& AFolder) {
  QProcess python;
  python.start(u"/usr/bin/python3"_s, {TestDataPath(u"export/readsite.py"_s), AFolder});
  EXPECT_TRUE(python.waitForFinished(60000));
  const QJsonObject site = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  EXPECT_FALSE(site.isEmpty()) << python.readAllStandardError().toStdString();
  return site;
}

// Every file under a folder with its bytes, hidden ones included.
std::map<QString, QByteArray> FolderBytes(const QString& AFolder) {
  std::map<QString, QByteArray> files;
  QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    files[QDir(AFolder).relativeFilePath(path)] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>");
  }
  return files;
}

// A displayed amount ("12.473.258" or "1.234,50") as a number.
bool ParseAmount(QString AText, double& AValue) {
  static const QRegularExpression number(u"^-?[0-9.]+(,[0-9]+)?$"_s);
  if (!number.match(AText).hasMatch()) return false;
  AText.remove(u'.').replace(u',', u'.');
  bool ok = false;
  AValue = AText.toDouble(&ok);
  return ok;
}

QStringList Texts(const QJsonArray& ARow) {
  QStringList texts;
  for (const QJsonValue& cell : ARow) texts << cell[u"text"].toString();
  return texts;
}

class HtmlExport : public TSDemoExportTest {
 protected:
  // The 2011 amounts by the dimensions given.
  TSResponseSheet* SalesSheet(const QStringList& ADimensions, TSDemoHome& AHome = SQLiteHome()) {
    TSDemoSheetCase sales;
    sales.Levels = ADimensions;
    return DemoSheet(sales, AHome);
  }

  // Description and 2011 amount of each member of a level, as the database sums them:
  // the regions, or the provinces of one region.
  std::map<QString, qint64> DatabaseSums(const QString& ARegionCode = {}) {
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    const TSDBMSKind kind = Datamart->Database->DBMSKind;
    const auto q = [kind](const char16_t* AName) { return QuoteDBMSName(kind, QString::fromUtf16(AName)); };
    const bool provinces = !ARegionCode.isEmpty();
    QString select =
        u"SELECT D.%1, SUM(V.%2) FROM %3 V, %4 C, %5 P, %6 D WHERE C.%7 = V.%7 AND P.%8 = C.%8 AND V.%9 BETWEEN %10 AND %11"_s
            .arg(q(provinces ? u"DES_PROVINCIA" : u"DES_REGIONE"), q(u"IMPORTO"), q(u"VENDITE"), q(u"CLIENTI"),
                 q(u"PROVINCE"), q(provinces ? u"PROVINCE" : u"REGIONI"), q(u"COD_CLIENTE"), q(u"COD_PROVINCIA"),
                 q(u"GIORNO"))
            .arg(FormatDBMSDate(kind, EncodeDate(2011, 1, 1)), FormatDBMSDate(kind, EncodeDate(2011, 12, 31)));
    if (provinces)
      select += u" AND D.%1 = P.%1 AND P.%2 = '%3' GROUP BY D.%4"_s.arg(q(u"COD_PROVINCIA"), q(u"COD_REGIONE"),
                                                                         ARegionCode, q(u"DES_PROVINCIA"));
    else
      select += u" AND D.%1 = P.%1 GROUP BY D.%2"_s.arg(q(u"COD_REGIONE"), q(u"DES_REGIONE"));
    std::map<QString, qint64> sums;
    if (!engine.ExecSelect(select, false)) return ADD_FAILURE() << engine.ErrorMessage.toStdString(), sums;
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord())
      sums[engine.GetString(0, isNull)] = qRound64(engine.GetString(1, isNull).toDouble());
    engine.CloseSelect();
    return sums;
  }

  // The rows of a page whose texts hold a name of ANames, with the last amount of the row.
  static std::map<QString, qint64> PageSums(const QJsonObject& APage, const std::map<QString, qint64>& ANames) {
    std::map<QString, qint64> sums;
    for (const QJsonValue& row : APage[u"rows"].toArray()) {
      const QStringList texts = Texts(row.toArray());
      for (const auto& [name, sum] : ANames) {
        if (!texts.contains(name)) continue;
        double value = 0;
        for (const QString& text : texts) ParseAmount(text, value);
        sums[name] = qRound64(value);
      }
    }
    return sums;
  }
};

// Checks that hold for every site: each page parses, every link and picture reaches its
// file, each row of a page is as wide as the others, and every style a cell names has its
// rule in the style sheet.
void ExpectSoundSite(const QJsonObject& ASite) {
  EXPECT_TRUE(ASite[u"problems"].toArray().isEmpty()) << QJsonDocument(ASite[u"problems"].toArray()).toJson().toStdString();
  QSet<QString> selectors;
  for (const QJsonValue& selector : ASite[u"selectors"].toArray()) selectors.insert(selector.toString());
  const QJsonObject pages = ASite[u"pages"].toObject();
  EXPECT_FALSE(pages.isEmpty());
  for (auto page = pages.begin(); page != pages.end(); ++page) {
    SCOPED_TRACE(page.key().toStdString());
    const QJsonObject p = page.value().toObject();
    EXPECT_TRUE(p[u"bom"].toBool());
    EXPECT_TRUE(p[u"crlf"].toBool());
    EXPECT_EQ(p[u"scripts"].toInt(), 0);
    QSet<int> widths;
    for (const QJsonValue& width : p[u"widths"].toArray()) widths.insert(width.toInt());
    EXPECT_EQ(widths.size(), 1) << "rows of different widths";
    // Style hooks are classes: an id would name many elements.
    EXPECT_TRUE(p[u"ids"].toArray().isEmpty()) << QJsonDocument(p[u"ids"].toArray()).toJson().toStdString();
    int hooks = 0;
    for (const QJsonValue& row : p[u"rows"].toArray())
      for (const QJsonValue& cell : row.toArray())
        for (const QJsonValue& hook : cell[u"hooks"].toArray()) {
          const QString name = hook.toString();
          EXPECT_TRUE(selectors.contains(u'.' + name + u'.' + name)) << "no rule for " << name.toStdString();
          ++hooks;
        }
    EXPECT_GT(hooks, 0);
  }
  const QJsonObject pictures = ASite[u"pictures"].toObject();
  for (const char16_t* name : {u"bun.png", u"bdn.png"}) EXPECT_EQ(pictures[QString::fromUtf16(name)].toArray(), (QJsonArray{34, 17}));
  for (const char16_t* name : {u"bud.png", u"bdd.png"}) EXPECT_EQ(pictures[QString::fromUtf16(name)].toArray(), (QJsonArray{17, 17}));
  for (const char16_t* name : {u"extlnk.png", u"empty.png"}) EXPECT_EQ(pictures[QString::fromUtf16(name)].toArray(), (QJsonArray{16, 16}));
}

TEST_F(HtmlExport, RegionSiteCarriesTheDatabaseSums) {
  TSResponseSheet* sheet = SalesSheet({u"REGIONE"_s});
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {};
  // An extension of the file name is not part of the folder's name.
  ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), u"vendite.htm"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  const QString folder = Dir.filePath(u"vendite"_s);
  EXPECT_EQ(prefs.OpenFilePath, folder + u"/index.htm"_s);
  // The site and nothing else: no folder of work stays beside it.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"vendite"_s});
  const QJsonObject site = ReadSite(folder);
  ExpectSoundSite(site);
  const QJsonObject pages = site[u"pages"].toObject();
  EXPECT_EQ(pages.keys(), QStringList{u"index.htm"_s});
  const std::map<QString, qint64> expected = DatabaseSums();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(PageSums(pages[u"index.htm"].toObject(), expected), expected);
  EXPECT_EQ(site[u"css_lines"].toArray().first().toString(), u"@charset \"UTF-8\";"_s);
}

TEST_F(HtmlExport, DrillPagesFollowTheMasterRows) {
  TSResponseSheet* sheet = SalesSheet({u"REGIONE"_s, u"PROVINCIA"_s});
  ASSERT_NE(sheet, nullptr);
  const std::map<QString, qint64> regions = DatabaseSums();
  ASSERT_GT(regions.size(), 10u) << "the eleventh page is named a.htm";
  for (const bool quoted : {true, false}) {
    SCOPED_TRACE(quoted ? "quoted attributes" : "bare attributes");
    TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
    prefs.Options = {};
    prefs.HTMExportFormat.EntryPageName = u"vendite"_s;
    prefs.HTMExportFormat.Options = {};
    if (quoted) prefs.HTMExportFormat.Options.Include(TSExportFormatOption::efoQuoteHTMLAttributes);
    const QString name = quoted ? u"quoted"_s : u"bare"_s;
    ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), name, prefs)) << ui.DialogTexts().join(u'|').toStdString();
    const QString folder = Dir.filePath(name);
    const QJsonObject site = ReadSite(folder);
    ExpectSoundSite(site);
    const QJsonObject pages = site[u"pages"].toObject();
    // The entry page and one page per region, named by the row's index in base 36.
    ASSERT_EQ(pages.size(), qsizetype(regions.size() + 1));
    EXPECT_TRUE(pages.contains(u"a.htm"_s));
    const QJsonObject entry = pages[u"vendite.htm"].toObject();
    EXPECT_EQ(PageSums(entry, regions), regions);

    // Each region's page: the up and down buttons by its place among its siblings, the
    // region's row again with a link back, and its provinces with their sums.
    const int last = int(regions.size()) - 1;
    for (int j = 0; j <= last; ++j) {
      const QString pageName = IntToBase36(quint64(j)) + u".htm"_s;
      SCOPED_TRACE(pageName.toStdString());
      const QJsonObject page = pages[pageName].toObject();
      QStringList ids, hrefs;
      for (const QJsonValue& link : page[u"links"].toArray()) {
        ids << link[u"id"].toString();
        hrefs << link[u"href"].toString();
      }
      const QString html = [&] {
        QFile file(QDir(folder).filePath(pageName));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
      }();
      EXPECT_EQ(html.contains(u"class=\"f x-bud\""_s), j == 0);
      EXPECT_EQ(html.contains(u"class=\"f x-bdd\""_s), j == last);
      EXPECT_EQ(hrefs.contains(IntToBase36(quint64(j - 1)) + u".htm"_s), j > 0);
      EXPECT_EQ(hrefs.contains(IntToBase36(quint64(j + 1)) + u".htm"_s), j < last);
      EXPECT_TRUE(hrefs.contains(u"vendite.htm"_s));
      // Attribute values quoted or bare as asked; link targets always in double quotes.
      EXPECT_EQ(html.contains(u"<table class=sheet>"_s), !quoted);
      EXPECT_EQ(html.contains(u"<table class=\"sheet\">"_s), quoted);
      EXPECT_TRUE(html.contains(u" href=\"vendite.htm\""_s));
    }
    // The provinces of the first region in its own page.
    QString regionName, regionCode;
    {
      TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
      const TSDBMSKind kind = Datamart->Database->DBMSKind;
      const QJsonObject first = pages[u"0.htm"].toObject();
      for (const auto& [region, sum] : regions)
        for (const QJsonValue& row : first[u"rows"].toArray())
          if (Texts(row.toArray()).contains(region) && regionName.isEmpty()) regionName = region;
      ASSERT_FALSE(regionName.isEmpty());
      ASSERT_TRUE(engine.ExecSelect(u"SELECT %1 FROM %2 WHERE %3 = '%4'"_s.arg(
                                        QuoteDBMSName(kind, u"COD_REGIONE"_s), QuoteDBMSName(kind, u"REGIONI"_s),
                                        QuoteDBMSName(kind, u"DES_REGIONE"_s), QString(regionName).replace(u"'"_s, u"''"_s)),
                                    false));
      bool isNull = false;
      regionCode = engine.GetString(0, isNull);
      engine.CloseSelect();
    }
    const std::map<QString, qint64> provinces = DatabaseSums(regionCode);
    ASSERT_FALSE(provinces.empty());
    EXPECT_EQ(PageSums(pages[u"0.htm"].toObject(), provinces), provinces);
  }
}

// A start page named as a region's drill page ("0", or "A" on a file system that ignores
// case) would replace that page: the export is refused with a message naming it, and the
// site written before stays as it was. Names no drill page of the site takes are kept.
TEST_F(HtmlExport, AStartPageNeverTakesADrillPagesName) {
  TSResponseSheet* sheet = SalesSheet({u"REGIONE"_s, u"PROVINCIA"_s});
  ASSERT_NE(sheet, nullptr);
  ASSERT_GT(DatabaseSums().size(), 10u) << "the eleventh region's page is a.htm";
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {};
  prefs.HTMExportFormat.EntryPageName = u"index"_s;
  ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), u"vendite"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  const struct {
    const char16_t* EntryPage;
    bool Refused;
  } cases[] = {{u"0", true}, {u"a", true}, {u"A", true}, {u"0_0", false}, {u"inizio", false}};
  for (const auto& c : cases) {
    const QString entry = QString::fromUtf16(c.EntryPage);
    SCOPED_TRACE(entry.toStdString());
    const auto before = FolderBytes(Dir.path());
    ui.Dialogs.clear();
    prefs.HTMExportFormat.EntryPageName = entry;
    const QString name = c.Refused ? u"vendite"_s : u"sito_"_s + entry;
    EXPECT_EQ(ExportSheetToHTM(*sheet, Dir.path(), name, prefs), !c.Refused);
    DrainDeferredMessages();
    if (c.Refused) {
      EXPECT_EQ(ui.DialogTexts(), QStringList{GetEventMessage(9985, {entry})});
      EXPECT_TRUE(FolderBytes(Dir.path()) == before);
      continue;
    }
    EXPECT_TRUE(ui.DialogTexts().isEmpty()) << ui.DialogTexts().join(u'|').toStdString();
    const QJsonObject site = ReadSite(Dir.filePath(name));
    ExpectSoundSite(site);
    const QJsonObject pages = site[u"pages"].toObject();
    EXPECT_EQ(pages.size(), qsizetype(DatabaseSums().size() + 1));
    EXPECT_TRUE(pages.contains(entry + u".htm"_s));
  }
}

TEST_F(HtmlExport, TextsFromDataStayText) {
  // A private copy of the demo whose first region is named with markup.
  TSDemoHome home(ConfigureDemoSQLite);
  ASSERT_TRUE(home.Written && PutDemoDatabase(home.Demo(), home.Error)) << home.Error.toStdString();
  const QString hostile = u"<script>alert(1)</script> & \"Q\" 'A' <b>x</b>"_s;
  QProcess python;
  python.start(u"/usr/bin/python3"_s,
               {u"-c"_s,
                u"import sqlite3, sys\n"
                u"db = sqlite3.connect(sys.argv[1])\n"
                u"db.execute('UPDATE REGIONI SET DES_REGIONE = ? WHERE COD_REGIONE = (SELECT MIN(COD_REGIONE) FROM REGIONI)', (sys.argv[2],))\n"
                u"db.commit()\n"_s,
                DemoDatabasePath(home.Demo()), hostile});
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  TSResponseSheet* sheet = SalesSheet({u"REGIONE"_s, u"PROVINCIA"_s}, home);
  ASSERT_NE(sheet, nullptr);
  // A font name that would end its declaration and its rule.
  if (!sheet->SheetStyleProvider->BandSheetStyles[std::size_t(Ord(TSBandKind::bkItem))]) sheet->PrepareSheetLook(96);
  TSSheetStyle* style = sheet->SheetStyleProvider->BandSheetStyles[std::size_t(Ord(TSBandKind::bkItem))];
  ASSERT_NE(style, nullptr);
  QStringList fontNames;
  for (TSGridCellStyle* cellStyle : style->GridCellStyles()) {
    fontNames << cellStyle->FontParams.Name;
    cellStyle->FontParams.Name = u"Evil\"; } body { color: red"_s;
  }
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {};
  const bool exported = ExportSheetToHTM(*sheet, Dir.path(), u"vendite"_s, prefs);
  // The style may be the look's own, which other sheets share.
  for (TSGridCellStyle* cellStyle : style->GridCellStyles()) cellStyle->FontParams.Name = fontNames.takeFirst();
  ASSERT_TRUE(exported) << ui.DialogTexts().join(u'|').toStdString();
  const QJsonObject site = ReadSite(Dir.filePath(u"vendite"_s));
  ExpectSoundSite(site);
  int shown = 0;
  const QJsonObject pages = site[u"pages"].toObject();
  for (auto page = pages.begin(); page != pages.end(); ++page)
    for (const QJsonValue& row : page.value()[u"rows"].toArray())
      for (const QJsonValue& cell : row.toArray()) shown += cell[u"text"].toString() == hostile;
  // In the entry page and in its own page, as the text it is.
  EXPECT_GE(shown, 2);
  int fonts = 0;
  for (const QJsonValue& line : site[u"css_lines"].toArray()) {
    const QString text = line.toString();
    if (!text.startsWith(u"font-family: \"Evil"_s)) continue;
    ++fonts;
    EXPECT_EQ(text, u"font-family: \"Evil\\22 ; } body { color: red\";"_s);
  }
  EXPECT_GT(fonts, 0);
  // The name opened no rule of its own.
  int bodies = 0;
  for (const QJsonValue& selector : site[u"selectors"].toArray()) bodies += selector.toString() == u"body";
  EXPECT_EQ(bodies, 1);
}

// Sales of 2011 with the regions on the pivot and the categories on the rows: the pivot
// row heads the blocks with every region's name and the total band's caption; every amount
// of the page (each region's and the total of each category, and the totals row) is one
// of the database's sums.
TEST_F(HtmlExport, PivotPagesHeadTheBlocksWithTheRegions) {
  TSDemoSheetCase pivot;
  pivot.Levels = {u"REGIONE"_s, u"CATEGORIA"_s};
  pivot.Pivot = true;
  TSResponseSheet* sheet = DemoSheet(pivot);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->PivotMode);
  // The totals of each category beside the blocks, as the user shows them.
  sheet->AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowPivotTotals);
  ASSERT_NE(sheet->TotalBand, nullptr);
  sheet->TotalBand->CheckVisibility();
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {};
  ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), u"pivot"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  const QJsonObject site = ReadSite(Dir.filePath(u"pivot"_s));
  ExpectSoundSite(site);
  const QJsonObject pages = site[u"pages"].toObject();
  // No row level above the body: one page.
  ASSERT_EQ(pages.keys(), QStringList{u"index.htm"_s});
  const QJsonArray rows = pages[u"index.htm"].toObject()[u"rows"].toArray();

  const std::map<QString, qint64> regions = DatabaseSums();
  ASSERT_GT(regions.size(), 1u);
  ASSERT_TRUE(sheet->TotalBand->GetVisible());
  bool headed = false;
  for (const QJsonValue& row : rows) {
    const QStringList texts = Texts(row.toArray());
    bool all = true;
    for (const auto& [region, sum] : regions) all = all && texts.contains(region);
    if (!all) continue;
    headed = true;
    // The total band's caption after the last block (band separators have no text).
    QStringList shownTexts = texts;
    shownTexts.removeAll(QString());
    EXPECT_EQ(shownTexts.back().toStdString(), sheet->TotalBand->GetHeader().toStdString());
  }
  EXPECT_TRUE(headed);

  const QString from =
      u" FROM VENDITE V, CLIENTI C, PROVINCE P, ARTICOLI A, SOTTOCATEGORIE S WHERE C.COD_CLIENTE = V.COD_CLIENTE"
      " AND P.COD_PROVINCIA = C.COD_PROVINCIA AND A.COD_ARTICOLO = V.COD_ARTICOLO"
      " AND S.COD_SOTTOCATEGORIA = A.COD_SOTTOCATEGORIA AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'"_s;
  std::multiset<qint64> expected;
  const auto add = [&](const QString& AGroupBy) {
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    ASSERT_TRUE(engine.ExecSelect(u"SELECT SUM(V.IMPORTO)"_s + from + AGroupBy, false)) << engine.ErrorMessage.toStdString();
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord()) {
      // Only amounts of a thousand and more are told apart from row numbers and captions.
      const qint64 sum = qRound64(engine.GetString(0, isNull).toDouble());
      if (sum >= 1000) expected.insert(sum);
    }
    engine.CloseSelect();
  };
  // The blocks of the categories' rows, then the total band's column; the totals row
  // below the headers sums each block and the total band.
  add(u" GROUP BY P.COD_REGIONE, S.COD_CATEGORIA"_s);
  add(u" GROUP BY S.COD_CATEGORIA"_s);
  if (sheet->AcquireSheetFormat(true).Options.Contains(TSSheetFormatOption::sfoShowTotals)) {
    add(u" GROUP BY P.COD_REGIONE"_s);
    add(QString());
  }
  std::multiset<qint64> shown;
  for (const QJsonValue& row : rows)
    for (const QString& text : Texts(row.toArray())) {
      double value = 0;
      // Amounts of a thousand and more show their separators; captions like "2011" do not.
      if (text.contains(u'.') && ParseAmount(text, value) && qRound64(value) >= 1000) shown.insert(qRound64(value));
    }
  std::vector<qint64> missing, extra;
  std::set_difference(expected.begin(), expected.end(), shown.begin(), shown.end(), std::back_inserter(missing));
  std::set_difference(shown.begin(), shown.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  EXPECT_TRUE(missing.empty() && extra.empty()) << testing::PrintToString(missing) << " / " << testing::PrintToString(extra);
}

// A lookup's list sheet of the regions whose area is their link: no navigation column and
// no head rows of a response sheet, the column headers above the rows, every region. Only
// web and mail targets become links, opened apart; a javascript: target in the data gives
// no link, only the empty place.
TEST_F(HtmlExport, AListSheetLinksOnlyWebAndMailTargetsFromItsData) {
  TSDemoHome home(ConfigureDemoSQLite);
  ASSERT_TRUE(home.Written && PutDemoDatabase(home.Demo(), home.Error)) << home.Error.toStdString();
  // Within the 20 characters of the area's column.
  const QStringList targets{u"javascript:alert(1)"_s, u"https://ex.com/a&b"_s, u" JaVaScRiPt:void(0)"_s,
                            u"mailto:a@ex.com"_s};
  QProcess python;
  python.start(u"/usr/bin/python3"_s,
               QStringList{u"-c"_s,
                           u"import sqlite3, sys\n"
                           u"db = sqlite3.connect(sys.argv[1])\n"
                           u"codes = [r[0] for r in db.execute('SELECT COD_REGIONE FROM REGIONI ORDER BY COD_REGIONE')]\n"
                           u"for code, target in zip(codes, sys.argv[2:]):\n"
                           u"    db.execute('UPDATE REGIONI SET AREA = ? WHERE COD_REGIONE = ?', (target, code))\n"
                           u"db.commit()\n"_s,
                           DemoDatabasePath(home.Demo())} +
                   targets);
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

  Datamart = Demo.OpenDatamart(home.Folder.path());
  ASSERT_NE(Datamart, nullptr);
  auto* region = static_cast<TSDimension*>(Datamart->Library->Dimensions.FindByCode(u"REGIONE"_s));
  ASSERT_NE(region, nullptr);
  bool linked = false;
  for (TSObject* item : region->DimensionAttributes) {
    auto* attribute = static_cast<TSDimensionAttribute*>(item);
    if (attribute->Attribute && attribute->Attribute->GetCode() == u"AREA"_s && attribute->DimensionTableField) {
      attribute->DimensionTableField->Options.Include(TSDimensionTableFieldOption::dtfoAsLink);
      linked = true;
    }
  }
  ASSERT_TRUE(linked);
  TSLookup* lookup = AcquireLookup(region);
  ASSERT_NE(lookup, nullptr);
  ASSERT_TRUE(lookup->Open());
  TSListSheet* sheet = lookup->AcquireListSheet();
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {};
  const bool exported = ExportSheetToHTM(*sheet, Dir.path(), u"regioni"_s, prefs);
  const bool title = sheet->AcquireSheetFormat(true).Options.Contains(TSSheetFormatOption::sfoShowTitle);
  std::map<QString, QString> areas;  // region name -> area
  {
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    ASSERT_TRUE(engine.ExecSelect(u"SELECT DES_REGIONE, AREA FROM REGIONI"_s, false));
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord()) areas[engine.GetString(0, isNull)] = engine.GetString(1, isNull);
    engine.CloseSelect();
  }
  lookup->Close();
  ASSERT_TRUE(exported) << ui.DialogTexts().join(u'|').toStdString();

  const QJsonObject site = ReadSite(Dir.filePath(u"regioni"_s));
  ExpectSoundSite(site);
  const QJsonObject pages = site[u"pages"].toObject();
  ASSERT_EQ(pages.keys(), QStringList{u"index.htm"_s});
  const QJsonObject page = pages[u"index.htm"].toObject();
  const QJsonArray rows = page[u"rows"].toArray();
  // One row per region, each with the link place its area gives.
  int regionRows = 0, firstRegionRow = -1;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const QJsonArray cells = rows[r].toArray();
    for (const QJsonValue& cell : cells) {
      EXPECT_FALSE(cell[u"class"].toString().split(u' ').contains(u"t"_s)) << "a navigation column";
      for (const QJsonValue& hook : cell[u"hooks"].toArray())
        EXPECT_FALSE(QStringList({u"x-bun"_s, u"x-bdn"_s, u"x-bud"_s, u"x-bdd"_s}).contains(hook.toString()));
      const auto area = areas.find(cell[u"text"].toString());
      if (area == areas.end()) continue;
      ++regionRows;
      if (firstRegionRow < 0) firstRegionRow = int(r);
      const QJsonArray hooks = cell[u"hooks"].toArray();
      const bool safe = IsSafeLinkTarget(area->second.trimmed());
      EXPECT_EQ(hooks.contains(u"x-extlnk"_s), safe) << area->second.toStdString();
      EXPECT_EQ(hooks.contains(u"x-empty"_s), !safe) << area->second.toStdString();
    }
  }
  EXPECT_EQ(regionRows, int(areas.size()));
  // Above the rows the title, when the format shows it, and the column headers; no head
  // rows of a response sheet.
  ASSERT_EQ(firstRegionRow, title ? 2 : 1);
  if (title) EXPECT_EQ(rows[0][0][u"class"].toString(), u"x-j"_s);
  EXPECT_TRUE(Texts(rows[firstRegionRow - 1].toArray()).contains(u"Descrizione"_s));
  QStringList hrefs;
  for (const QJsonValue& link : page[u"links"].toArray()) {
    hrefs << link[u"href"].toString();
    EXPECT_EQ(link[u"class"].toString(), u"K x-extlnk"_s);
    EXPECT_EQ(link[u"target"].toString(), u"_blank"_s);
    EXPECT_EQ(link[u"rel"].toString(), u"noopener noreferrer"_s);
  }
  EXPECT_EQ(hrefs, QStringList({targets[1], targets[3]}));
}

// What the page writer lets through from data.
TEST(HtmlExportTexts, EscapingAndLinkTargets) {
  const struct {
    const char16_t* Text;
    const char16_t* Html;
  } texts[] = {
      {u"<script>alert(1)</script>", u"&lt;script&gt;alert(1)&lt;/script&gt;"},
      {u"A & B", u"A &amp; B"},
      {u"\"quoted\" 'single'", u"&quot;quoted&quot; &#39;single&#39;"},
      {u"&amp;", u"&amp;amp;"},
      {u"Città d'Italia €", u"Città d&#39;Italia €"},
  };
  for (const auto& c : texts) EXPECT_EQ(HtmlText(QString::fromUtf16(c.Text)), QString::fromUtf16(c.Html));

  const struct {
    const char16_t* Target;
    bool Safe;
  } targets[] = {
      {u"http://example.com/a?b=1&c=2", true},
      {u"https://example.com", true},
      {u"HTTPS://EXAMPLE.COM/x", true},
      {u"mailto:vendite@example.com", true},
      {u"javascript:alert(1)", false},
      {u"JaVaScRiPt:alert(1)", false},
      {u" javascript:alert(1)", false},
      {u"vbscript:msgbox(1)", false},
      {u"data:text/html,<script>alert(1)</script>", false},
      {u"file:///etc/passwd", false},
      {u"index.htm", false},
      {u"//example.com/x", false},
      {u"http://", false},
      {u"mailto:", false},
      {u"", false},
  };
  for (const auto& c : targets)
    EXPECT_EQ(IsSafeLinkTarget(QString::fromUtf16(c.Target)), c.Safe) << QString::fromUtf16(c.Target).toStdString();

  EXPECT_EQ(CssString(u"Liberation Sans"_s), u"\"Liberation Sans\""_s);
  EXPECT_EQ(CssString(u"a\"b\\c</style>"_s), u"\"a\\22 b\\5c c\\3c /style\\3e \""_s);
}

TEST_F(HtmlExport, ZippedSiteHoldsEveryFileBehindThePassword) {
  TSResponseSheet* sheet = SalesSheet({u"REGIONE"_s, u"PROVINCIA"_s});
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {TSExportPrefsOption::epoCompressed, TSExportPrefsOption::epoPassword};
  prefs.Password = u"Segreto-1"_s;
  ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), u"vendite"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  const QString zip = Dir.filePath(u"vendite.zip"_s);
  EXPECT_EQ(prefs.OpenFilePath, zip);
  // One archive and no folder beside it.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"vendite.zip"_s});
  QProcess wrong;
  wrong.start(u"7z"_s, {u"t"_s, u"-pwrong"_s, zip});
  ASSERT_TRUE(wrong.waitForFinished(60000));
  EXPECT_NE(wrong.exitCode(), 0);
  QTemporaryDir out;
  QProcess extract;
  extract.start(u"7z"_s, {u"x"_s, u"-pSegreto-1"_s, u"-o"_s + out.path(), zip});
  ASSERT_TRUE(extract.waitForFinished(60000));
  ASSERT_EQ(extract.exitCode(), 0) << extract.readAllStandardOutput().toStdString();
  const QJsonObject site = ReadSite(out.path());
  ExpectSoundSite(site);
  EXPECT_EQ(site[u"pages"].toObject().size(), qsizetype(DatabaseSums().size() + 1));
}

TEST_F(HtmlExport, ACancelOrAFailedWriteLeavesTheOldSiteAsItWas) {
  TSResponseSheet* sheet = SalesSheet({u"REGIONE"_s, u"PROVINCIA"_s});
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {};
  prefs.HTMExportFormat.Options = {TSExportFormatOption::efoQuoteHTMLAttributes};
  ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), u"vendite"_s, prefs));
  const QString folder = Dir.filePath(u"vendite"_s);
  // A file of the user's own in the site's folder.
  {
    QFile notes(QDir(folder).filePath(u"note.txt"_s));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("appunti");
  }
  const auto before = FolderBytes(Dir.path());
  prefs.HTMExportFormat.Options = {};

  {
    SCOPED_TRACE("cancel confirmed after a few pages");
    TSScriptedTaskSink sink;
    sink.AbortAt(3);
    ui.QueueAnswer(TSMsgAnswer::Yes);
    EXPECT_FALSE(ExportSheetToHTM(*sheet, Dir.path(), u"vendite"_s, prefs));
    EXPECT_TRUE(ui.DialogTexts().contains(GetEventMessage(7402)));
    EXPECT_EQ(sink.Ends, 1);
    EXPECT_TRUE(FolderBytes(Dir.path()) == before);
  }
  {
    SCOPED_TRACE("a page that cannot be written");
    ui.Dialogs.clear();
    {
      TSFileSizeLimit limit(2000);
      EXPECT_FALSE(ExportSheetToHTM(*sheet, Dir.path(), u"vendite"_s, prefs));
    }
    DrainDeferredMessages();
    EXPECT_EQ(ui.DialogTexts().size(), 1);
    EXPECT_TRUE(ui.DialogTexts().join(u'|').contains(Dir.path())) << ui.DialogTexts().join(u'|').toStdString();
    EXPECT_TRUE(FolderBytes(Dir.path()) == before);
  }
  // Written in full, the site replaces the folder as a whole (the dialog asked 7117 first):
  // no file of the earlier folder stays, and nothing is left beside it.
  ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), u"vendite"_s, prefs));
  const auto after = FolderBytes(Dir.path());
  EXPECT_EQ(after.count(u"vendite/note.txt"_s), 0u);
  EXPECT_NE(after.at(u"vendite/index.htm"_s), before.at(u"vendite/index.htm"_s));
  EXPECT_EQ(after.size(), before.size() - 1);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"vendite"_s});
}

TEST_F(HtmlExport, RefusedTargetsChangeNothing) {
  TSResponseSheet* sheet = SalesSheet({u"REGIONE"_s});
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {};
  {
    QFile plain(Dir.filePath(u"vendite"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a folder");
  }
  const struct {
    const char16_t* FileName;
    const char16_t* EntryPage;
    int Message;
  } cases[] = {
      {u"vendite", u"index", 9122},       // a file stands where the folder would go
      {u"../fuori", u"index", 9106},      // the name leaves the chosen folder
      {u"sito", u"../../fuori", 9106},    // so does the entry page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.FileName).toStdString());
    const auto before = FolderBytes(Dir.path());
    ui.Dialogs.clear();
    prefs.HTMExportFormat.EntryPageName = QString::fromUtf16(c.EntryPage);
    EXPECT_FALSE(ExportSheetToHTM(*sheet, Dir.path(), QString::fromUtf16(c.FileName), prefs));
    DrainDeferredMessages();
    ASSERT_EQ(ui.DialogTexts().size(), 1);
    EXPECT_TRUE(ui.DialogTexts().front().startsWith(GetEventMessage(c.Message).left(9)))
        << ui.DialogTexts().front().toStdString();
    EXPECT_TRUE(FolderBytes(Dir.path()) == before);
  }
}

TEST_F(HtmlExport, TheExportTaskRunsTheExporterOfItsKind) {
  TSResponseSheet* sheet = SalesSheet({u"REGIONE"_s});
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.Options = {};
  prefs.SetExportKind(TSExportMode::emSheet, TSExportKind::ekHTM);
  prefs.ExportMode = TSExportMode::emSheet;
  TSTaskInputs inputs;
  inputs.Sheet = sheet;
  inputs.ExportFolderPath = Dir.path();
  inputs.ExportFileName = u"compito"_s;
  ASSERT_TRUE(ExportTask(inputs));
  EXPECT_TRUE(QFile::exists(Dir.filePath(u"compito/index.htm"_s)));
}

}  // namespace
