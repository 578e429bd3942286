// Writes the demo's tables and rows.
#include "demodata.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QStringList>

#include "foundation/dialect.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "democontent.h"
#include "demonames.h"

using namespace Qt::StringLiterals;

namespace {

// A fixed-seed generator (splitmix64): the same numbers on every machine and compiler,
// which the standard distributions do not promise.
class TSDemoRandom {
 public:
  // The state moves on by a fixed odd step and a mixed copy of it is returned, so the sequence
  // depends on nothing but the seed and the number of calls. The unsigned arithmetic wraps at 64
  // bits by definition, which the method relies on.
  quint64 Next() {
    quint64 z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. ACount - 1.
  int Below(int ACount) { return int(Next() % quint64(ACount)); }
  // ALow .. AHigh, both included.
  int Between(int ALow, int AHigh) { return ALow + Below(AHigh - ALow + 1); }
  // An index drawn with the given weights.
  template <typename Weights>
  int Weighted(const Weights& AWeights) {
    // With the channel shares 20, 45, 30 and 5 the total is 100. A draw of 70 passes the first (70
    // - 20 = 50) and the second (50 - 45 = 5), and 5 < 30 gives index 2. A weight of zero is never
    // chosen; the total must be positive, since Below divides by it.
    int total = 0;
    for (int weight : AWeights) total += weight;
    int draw = Below(total);
    int index = 0;
    for (int weight : AWeights) {
      if (draw < weight) return index;
      draw -= weight;
      ++index;
    }
    // Not reached with weights of zero or more, as the draw is below their sum; it gives the
    // function a result on every path.
    return index - 1;
  }

 private:
  // One generator serves all steps of the writer, so a draw added or removed anywhere shifts the
  // values of everything written after it.
  quint64 FState = 20111231;
};

// A text literal of the demo's own content.
QString Text(const QString& AText) {
  // A copy, because replace works in place. Doubling the quote keeps it inside the literal: Valle
  // d'Aosta becomes 'Valle d''Aosta'.
  QString text = AText;
  return u'\'' + text.replace(u'\'', u"''"_s) + u'\'';
}

QString Text(const char16_t* AText) { return Text(QString::fromUtf16(AText)); }

// Gives a quoted year-month-day text, which the database converts to the column's date type.
QString Date(QDate ADate) { return u'\'' + ADate.toString(Qt::ISODate) + u'\''; }

// Cents as a decimal literal: the digits with at least one before the point.
QString Money(qint64 ACents) {
  // Padding to three digits guarantees one before the point: 5 becomes 005 and then 0.05. The sign
  // is left out until the end, otherwise it would count as one of the three characters: -5 gives
  // -0.05.
  QString text = QString::number(ACents < 0 ? -ACents : ACents).rightJustified(3, u'0');
  text.insert(text.size() - 2, u'.');
  if (ACents < 0) text.prepend(u'-');
  return text;
}

// Names are quoted, so that every DBMS keeps them in capitals as the model spells them.
QString Quoted(const TSDatabaseEngine& AEngine, const QString& AName) {
  return QuoteDBMSName(AEngine.Database()->DBMSKind, AName);
}

// "A, B" or "A TYPE, B TYPE" with each leading name quoted.
QString QuotedColumns(const TSDatabaseEngine& AEngine, const QString& AColumns) {
  // The split takes every comma as the end of a column, so a definition must not contain one
  // itself; a type such as DECIMAL(10,2) would be cut in two and its second half quoted as a name.
  QStringList columns;
  for (const QString& column : AColumns.split(u',')) {
    const QString definition = column.trimmed();
    // The first space ends the name. What follows, space included, is type and constraints and
    // stays unquoted.
    const qsizetype space = definition.indexOf(u' ');
    columns << (space < 0 ? Quoted(AEngine, definition)
                          : Quoted(AEngine, definition.left(space)) + definition.mid(space));
  }
  return columns.join(u", "_s);
}

// Both kinds share one dialect here: rows sent in blocks, no explicit transaction, and a catalogue
// lookup before a table is dropped.
bool IsFirebird(const TSDatabaseEngine& AEngine) {
  const TSDBMSKind kind = AEngine.Database()->DBMSKind;
  return kind == TSDBMSKind::dbFirebird || kind == TSDBMSKind::dbInterbase;
}

// Rows go to the database a few hundred at a time, in multi-row INSERTs, which the embedded
// engine and most servers take. Firebird has none, and compiles every statement of a block
// afresh: a block of a few hundred INSERTs costs a third of a second, and the demo's rows
// took minutes. There the rows travel as text in the block's own variables, and one INSERT
// in a loop cuts them into fields, converted by the column's type as they are assigned
// (rows end with character 30, fields with 31; 29 stands for a null).
class TSBatchInsert {
 public:
  // ATable and AColumns are plain names, quoted here once for the whole life of the batch. The
  // number of columns is taken from AColumns, and each row added must have as many values in the
  // same order.
  TSBatchInsert(TSDatabaseEngine& AEngine, const QString& ATable, const QString& AColumns)
      : FEngine(AEngine),
        FBlock(IsFirebird(AEngine)),
        FColumnCount(int(AColumns.split(u',').size())),
        FPrefix(u"INSERT INTO "_s + Quoted(AEngine, ATable) + u" ("_s + QuotedColumns(AEngine, AColumns) +
                u") VALUES "_s),
        FStatement(FPrefix) {}

  // Takes values that are already SQL literals (from Text, Date, Money or a plain number) and
  // holds them back until a batch is full. True therefore means accepted, not yet stored; an error
  // shows up in the call that sends the batch. The caller must end with Flush, as no destructor
  // sends the remainder.
  bool Add(const QStringList& AValues) {
    if (!FBlock) {
      // The statement is written in place and keeps its room from one batch to the next.
      FStatement += FRowCount ? u",("_s : u"("_s;
      for (qsizetype i = 0; i < AValues.size(); ++i) {
        if (i) FStatement += u',';
        FStatement += AValues[i];
      }
      FStatement += u')';
      // The 400th row sends the statement at once, so the result of that call is the database's
      // answer for the whole batch.
      return ++FRowCount < BatchSize || Flush();
    }
    QString row;
    for (int i = 0; i < AValues.size(); ++i) row += BlockField(AValues[i]) + QChar(i + 1 < AValues.size() ? 31 : 30);
    // The chunk becomes one quoted literal in the block, so the apostrophes that BlockField
    // reduced to one are doubled again, now for the outer literal.
    row.replace(u'\'', u"''"_s);
    // Measured after the doubling, since this is the room the row takes in the statement's text.
    const qsizetype bytes = row.toUtf8().size();
    // A new chunk when this one is full, and the block sent when the statement would be.
    if (FRows.isEmpty() || FRows.last().size() + row.size() > ChunkCharacters) {
      if (FRows.size() == MaxChunks || FSize + bytes + ChunkOverhead > BlockBytes) {
        if (!Flush()) return false;
      }
      // After a Flush the list is empty and this chunk becomes the first of a new block.
      FRows << QString();
      FSize += ChunkOverhead;
    }
    // A row goes into one chunk whole, so every chunk ends with character 30; the loop that cuts
    // it up relies on this.
    FRows.last() += row;
    FSize += bytes;
    return true;
  }
  // Sends what is waiting, and succeeds without touching the database when nothing is.
  bool Flush() {
    if (FBlock ? FRows.isEmpty() : FRowCount == 0) return true;
    const bool done = FEngine.ExecCommand(FBlock ? BlockStatement() : FStatement);
    // The waiting rows are dropped whether or not the command succeeded: a failed batch is not
    // sent again by a later call.
    FRows.clear();
    FSize = 0;
    // Cuts back to the prefix, ready for the first row of the next batch.
    FStatement.truncate(FPrefix.size());
    FRowCount = 0;
    return done;
  }

 private:
  // A field's text from its literal: a quoted text without its quotes, NULL as character 29.
  static QString BlockField(const QString& ALiteral) {
    // Tested on the bare word, so a text whose content is NULL arrives here as 'NULL' with its
    // quotes and remains a text.
    if (ALiteral == u"NULL"_s) return QString(QChar(29));
    // Undoes what Text did: 'Valle d''Aosta' is again Valle d'Aosta, the form in which the
    // variables must hold it.
    if (ALiteral.startsWith(u'\'')) return ALiteral.mid(1, ALiteral.size() - 2).replace(u"''"_s, u"'"_s);
    return ALiteral;
  }
  // Builds the block: K counts the chunks, D holds the current one, P is where the next field
  // starts and Q where its end mark stands. For a chunk A<31>B<30>, P = 1 finds Q = 2 and cuts A,
  // P = 3 finds Q = 4 and cuts B, and P = 5 is beyond the length of 4, which ends the loop. One
  // INSERT follows each row cut.
  QString BlockStatement() const {
    QString text = u"EXECUTE BLOCK AS DECLARE D VARCHAR(8000); DECLARE P INTEGER; DECLARE Q INTEGER; "
                   u"DECLARE K INTEGER = 0; "_s;
    // The chunks are separate variables that cannot be addressed by a number, so DECODE chooses
    // among them: DECODE(K, 0, D0, 1, D1) gives D1 when K is 1.
    QString decode = u"D = DECODE(K"_s, values;
    for (int c = 0; c < FRows.size(); ++c) {
      // The row text is put in last, so a percent sign followed by a digit inside it is not taken
      // for a place to fill.
      text += u"DECLARE D%1 VARCHAR(8000) = '%2'; "_s.arg(c).arg(FRows[c]);
      decode += u", %1, D%1"_s.arg(c);
    }
    QString cut;
    for (int f = 0; f < FColumnCount; ++f) {
      text += u"DECLARE F%1 VARCHAR(1000); "_s.arg(f);
      // The last column looks for character 30, the others for 31. This is why a row with more or
      // fewer values than columns would throw the cutting out of step.
      cut += u"Q = POSITION(ASCII_CHAR(%1), D, P); F%2 = SUBSTRING(D FROM P FOR Q - P); P = Q + 1; "_s
                 .arg(f + 1 < FColumnCount ? 31 : 30)
                 .arg(f);
      // A field holding just character 29 becomes a null, while an empty field stays an empty
      // text.
      values += (f ? u", "_s : QString()) + u"NULLIF(:F%1, ASCII_CHAR(29))"_s.arg(f);
    }
    // P returns to 1 for each chunk, because positions count from the start of D.
    return text + u"BEGIN WHILE (K < %1) DO BEGIN "_s.arg(FRows.size()) + decode + u"); P = 1; "_s +
           u"WHILE (P <= CHAR_LENGTH(D)) DO BEGIN "_s + cut + FPrefix + u'(' + values + u"); END K = K + 1; END END"_s;
  }

  // Rows in one multi-row INSERT; blocks are limited by size instead.
  static constexpr int BatchSize = 400;
  // A chunk fills one text variable (8000 characters of UTF-8 stay below its 32 KB); the
  // block's statement stays below the server's 64 KB with its frame.
  static constexpr qsizetype ChunkCharacters = 8000;
  // Allowance for the text around a chunk: its declaration and its DECODE branch take about 38
  // characters with a one-digit number.
  static constexpr qsizetype ChunkOverhead = 64;
  static constexpr qsizetype BlockBytes = 56000;
  // Also bounds the variables declared in a block, D0 to D7.
  static constexpr qsizetype MaxChunks = 8;
  TSDatabaseEngine& FEngine;
  bool FBlock;
  int FColumnCount;
  // Declared ahead of FStatement, which is initialised as a copy of it; members are built in the
  // order of their declaration.
  QString FPrefix;
  // Multi-row INSERTs: the statement and the rows it holds; a block: its chunks of row texts.
  QString FStatement;
  // Counts for the multi-row form alone; in block form it stays 0 and FRows tells whether rows are
  // waiting.
  int FRowCount = 0;
  QStringList FRows;
  // UTF-8 bytes of the waiting rows plus the overhead of each open chunk, compared with
  // BlockBytes.
  qsizetype FSize = 0;
};

// Shared by both sales tables, so that one prepared row can go into either unchanged.
const QString SalesColumns = u"GIORNO DATE NOT NULL, NUM_DOCUMENTO INTEGER NOT NULL, RIGA INTEGER NOT NULL, "
                             u"COD_ARTICOLO VARCHAR(10) NOT NULL, COD_CLIENTE VARCHAR(10) NOT NULL, "
                             u"COD_AGENTE VARCHAR(10) NOT NULL, COD_CANALE VARCHAR(10) NOT NULL, "
                             u"QUANTITA INTEGER NOT NULL, PREZZO_UNITARIO DOUBLE PRECISION NOT NULL, IMPORTO DOUBLE PRECISION NOT NULL, "
                             u"COSTO DOUBLE PRECISION NOT NULL, SCONTO DOUBLE PRECISION NOT NULL"_s;

// The tables, in the order they are created; dropped in the reverse order.
struct TSTableDefinition {
  const char16_t* Name;
  QString Columns;
};

// Three users depend on this list: Write creates from it, DropDemoData drops from it, and the
// edition name hashes it. A change to a name or a column here thus makes existing demo data count
// as outdated, and EnsureDemoData builds it anew.
const QList<TSTableDefinition>& TableDefinitions() {
  using namespace demo;
  static const QList<TSTableDefinition> tables = {
      {Categories, u"COD_CATEGORIA VARCHAR(10) PRIMARY KEY, DES_CATEGORIA VARCHAR(60) NOT NULL"_s},
      {Subcategories, u"COD_SOTTOCATEGORIA VARCHAR(10) PRIMARY KEY, DES_SOTTOCATEGORIA VARCHAR(60) NOT NULL, "
                      u"COD_CATEGORIA VARCHAR(10) NOT NULL"_s},
      {Articles, u"COD_ARTICOLO VARCHAR(10) PRIMARY KEY, DES_ARTICOLO VARCHAR(60) NOT NULL, "
                 u"COD_SOTTOCATEGORIA VARCHAR(10) NOT NULL, PREZZO_LISTINO DOUBLE PRECISION NOT NULL, "
                 u"COSTO_STANDARD DOUBLE PRECISION NOT NULL"_s},
      {Regions, u"COD_REGIONE VARCHAR(10) PRIMARY KEY, DES_REGIONE VARCHAR(60) NOT NULL, AREA VARCHAR(20) NOT NULL"_s},
      {Provinces, u"COD_PROVINCIA VARCHAR(10) PRIMARY KEY, DES_PROVINCIA VARCHAR(60) NOT NULL, "
                  u"COD_REGIONE VARCHAR(10) NOT NULL"_s},
      {Agents, u"COD_AGENTE VARCHAR(10) PRIMARY KEY, DES_AGENTE VARCHAR(60) NOT NULL"_s},
      {Channels, u"COD_CANALE VARCHAR(10) PRIMARY KEY, DES_CANALE VARCHAR(60) NOT NULL"_s},
      {Customers, u"COD_CLIENTE VARCHAR(10) PRIMARY KEY, RAGIONE_SOCIALE VARCHAR(80) NOT NULL, "
                  u"COD_PROVINCIA VARCHAR(10) NOT NULL, COD_AGENTE VARCHAR(10) NOT NULL, "
                  u"COD_CANALE VARCHAR(10) NOT NULL, TELEFONO VARCHAR(20)"_s},
      {Days, u"GIORNO DATE PRIMARY KEY, SETTIMANA DATE NOT NULL, MESE DATE NOT NULL, TRIMESTRE DATE NOT NULL, "
             u"SEMESTRE DATE NOT NULL, ANNO DATE NOT NULL, ANNO_FISCALE DATE NOT NULL"_s},
      {Months, u"MESE DATE PRIMARY KEY, TRIMESTRE DATE NOT NULL, SEMESTRE DATE NOT NULL, ANNO DATE NOT NULL, "
               u"ANNO_FISCALE DATE NOT NULL"_s},
      {Sales, SalesColumns},
      {LastYearSales, SalesColumns},
      {Budget, u"MESE DATE NOT NULL, COD_SOTTOCATEGORIA VARCHAR(10) NOT NULL, COD_REGIONE VARCHAR(10) NOT NULL, "
               u"IMPORTO_BUDGET DOUBLE PRECISION NOT NULL, QUANTITA_BUDGET INTEGER NOT NULL"_s},
      {DataRanges, u"COD_FACT VARCHAR(30) NOT NULL, DAT_BEGIN TIMESTAMP, DAT_END TIMESTAMP"_s},
      {DataUpdates, u"COD_FAMILY VARCHAR(30) NOT NULL, DAT_UPDATE TIMESTAMP"_s},
      {HookDays, u"COD_HOOKDAY VARCHAR(30) NOT NULL, DAT_HOOKDAY TIMESTAMP"_s},
      {TableSets, u"COD_DIMENSION VARCHAR(30) NOT NULL, COD_FULL_TABLE VARCHAR(30) NOT NULL, "
                  u"COD_SPAN_TABLE VARCHAR(30) NOT NULL, DAT_BEGIN TIMESTAMP, DAT_END TIMESTAMP"_s},
  };
  return tables;
}

// Fixed holidays on which nobody orders; Sundays too.
bool IsWorkingDay(QDate ADate) {
  // Pairs of month and day, the same every year.
  static const QList<QPair<int, int>> holidays = {{1, 1}, {1, 6}, {4, 25}, {5, 1}, {6, 2},
                                                   {8, 15}, {11, 1}, {12, 8}, {12, 25}, {12, 26}};
  return ADate.dayOfWeek() != Qt::Sunday && !holidays.contains({ADate.month(), ADate.day()});
}

// Integer division gives the quarter: for August (8 - 1) / 3 = 2, and 2 * 3 + 1 = 7, so the first
// of July.
QDate QuarterBegin(QDate ADate) { return QDate(ADate.year(), (ADate.month() - 1) / 3 * 3 + 1, 1); }
QDate HalfBegin(QDate ADate) { return QDate(ADate.year(), ADate.month() <= 6 ? 1 : 7, 1); }
QDate FiscalYearBegin(QDate ADate) {
  // A fiscal year is named by the date it begins. Months before the begin month still belong to
  // the one started in the previous calendar year: with a begin in July, March falls in the year
  // that began the July before.
  const int year = ADate.month() >= demo::FiscalBeginMonth ? ADate.year() : ADate.year() - 1;
  return QDate(year, demo::FiscalBeginMonth, 1);
}

// An article and a customer carry their code's literal, written into each of their sales.
struct TSArticle {
  QString Code;
  // Index into CategoryContent.
  int Category;
  int Subcategory;  // index over all subcategories
  // Price of the first year; WriteSales raises it by PriceIndex for the later ones.
  qint64 ListCents;
  qint64 CostCents;
  // Left out of the braces when an article is made, so it is computed from Code, which must be
  // declared before it. Changing Code later would not change the literal.
  QString Literal = Text(Code);
};

struct TSCustomer {
  QString Code;
  // This and the next two are indexes into RegionContent, AgentContent and ChannelContent.
  int Region;
  int Agent;
  int Channel;
  QString Literal = Text(Code);
};

// Prices rise each year by these percentages of the first year's.
constexpr int PriceIndex[] = {100, 102, 105};
// Orders a day, in percent of the first year's.
constexpr int VolumeIndex[] = {100, 106, 111};
// The start of the daily count. In the second year 58 * 106 / 100 gives 61, and the daily factor
// of 85 to 115 % makes that 51 to 70; a Saturday takes half, 25 to 35. Each division drops its
// fraction.
constexpr int OrdersADay = 58;

// Fills the tables step by step and remembers what later steps need: articles and customers for
// the sales, the totals sold for the budget. An object is meant for one run, since its lists and
// its generator carry on from where they are.
class TSDemoWriter {
 public:
  TSDemoWriter(TSDatabaseEngine& AEngine, TSDemoTotals& ATotals) : FEngine(AEngine), FTotals(ATotals) {}

  // Expects none of the tables to exist, because a plain CREATE TABLE fails on one that does.
  // Tables are created before the transaction opens, and indexes after the commit, so the rows are
  // loaded without indexes of their own to maintain.
  bool Write() {
    for (const TSTableDefinition& table : TableDefinitions())
      if (!FEngine.ExecCommand(u"CREATE TABLE "_s + Quoted(FEngine, QString::fromUtf16(table.Name)) + u" ("_s +
                               QuotedColumns(FEngine, table.Columns) + u')'))
        return false;
    // Firebird knows no BEGIN: its engine commits each block as it runs.
    const bool transaction = !IsFirebird(FEngine);
    // The chain stops at the first failure, leaving the error message and the open transaction to
    // WriteDemoData. Its order is binding: sales draw from the articles and customers, the budget
    // reads the sums of the sales, and all draws come from one sequence.
    return (!transaction || FEngine.ExecCommand(u"BEGIN"_s)) && WriteProducts() && WriteGeography() &&
           WriteCustomers() && WriteCalendar() && WriteSales() && WriteBudget() && WriteSystemTables() &&
           (!transaction || FEngine.ExecCommand(u"COMMIT"_s)) && WriteIndexes();
  }

 private:
  bool WriteProducts() {
    TSBatchInsert categories(FEngine, QString::fromUtf16(demo::Categories), u"COD_CATEGORIA, DES_CATEGORIA"_s);
    TSBatchInsert subcategories(FEngine, QString::fromUtf16(demo::Subcategories),
                                u"COD_SOTTOCATEGORIA, DES_SOTTOCATEGORIA, COD_CATEGORIA"_s);
    TSBatchInsert articles(FEngine, QString::fromUtf16(demo::Articles),
                           u"COD_ARTICOLO, DES_ARTICOLO, COD_SOTTOCATEGORIA, PREZZO_LISTINO, COSTO_STANDARD"_s);
    // Runs on across the categories, 0 to 23, and equals the position of the code in
    // FSubcategoryCodes; the budget relies on the two agreeing.
    int subcategoryIndex = 0;
    for (int c = 0; c < int(demo::CategoryContent.size()); ++c) {
      const auto& category = demo::CategoryContent[c];
      if (!categories.Add({Text(category.Code), Text(category.Description)})) return false;
      for (const auto& subcategory : category.Subcategories) {
        if (!subcategories.Add({Text(subcategory.Code), Text(subcategory.Description), Text(category.Code)}))
          return false;
        for (int a = 0; a < int(subcategory.Articles.size()); ++a) {
          TSArticle article{QString::fromUtf16(subcategory.Code) + QString::number(a + 1).rightJustified(2, u'0'),
                            c, subcategoryIndex, FRandom.Between(60, 1800), 0};
          // Needs the list price drawn just before. The cost is 55 to 75 % of it, so 1000 cents at
          // 60 % cost 600, which leaves a margin even after the largest discount on average costs.
          article.CostCents = article.ListCents * FRandom.Between(55, 75) / 100;
          if (!articles.Add({article.Literal, Text(subcategory.Articles[a]), Text(subcategory.Code),
                             Money(article.ListCents), Money(article.CostCents)}))
            return false;
          // Appended in the order of the content, which is what lets WriteSales compute an
          // article's position.
          FArticles << article;
        }
        FSubcategoryCodes << QString::fromUtf16(subcategory.Code);
        ++subcategoryIndex;
      }
    }
    FTotals.Articles = FArticles.size();
    // These tables may hold fewer rows than a batch, so it can be here that their rows are first
    // sent.
    return categories.Flush() && subcategories.Flush() && articles.Flush();
  }

  // Draws no random numbers, so its place in the chain does not influence the other rows.
  bool WriteGeography() {
    TSBatchInsert regions(FEngine, QString::fromUtf16(demo::Regions), u"COD_REGIONE, DES_REGIONE, AREA"_s);
    TSBatchInsert provinces(FEngine, QString::fromUtf16(demo::Provinces),
                            u"COD_PROVINCIA, DES_PROVINCIA, COD_REGIONE"_s);
    TSBatchInsert agents(FEngine, QString::fromUtf16(demo::Agents), u"COD_AGENTE, DES_AGENTE"_s);
    TSBatchInsert channels(FEngine, QString::fromUtf16(demo::Channels), u"COD_CANALE, DES_CANALE"_s);
    for (const auto& region : demo::RegionContent) {
      if (!regions.Add({Text(region.Code), Text(region.Description), Text(region.Area)})) return false;
      for (const auto& province : region.Provinces)
        if (province.Code && !provinces.Add({Text(province.Code), Text(province.Description), Text(region.Code)}))
          return false;
    }
    // Only code and name are stored; area, discount and share steer the writer and do not reach
    // the tables.
    for (const auto& agent : demo::AgentContent)
      if (!agents.Add({Text(agent.Code), Text(agent.Description)})) return false;
    for (const auto& channel : demo::ChannelContent)
      if (!channels.Add({Text(channel.Code), Text(channel.Description)})) return false;
    return regions.Flush() && provinces.Flush() && agents.Flush() && channels.Flush();
  }

  bool WriteCustomers() {
    TSBatchInsert customers(FEngine, QString::fromUtf16(demo::Customers),
                            u"COD_CLIENTE, RAGIONE_SOCIALE, COD_PROVINCIA, COD_AGENTE, COD_CANALE, TELEFONO"_s);
    QList<int> regionWeights, channelShares;
    for (const auto& region : demo::RegionContent) regionWeights << region.Weight;
    for (const auto& channel : demo::ChannelContent) channelShares << channel.Share;
    for (int i = 0; i < CustomerCount; ++i) {
      // Two draws in one statement are allowed here because a braced list is evaluated from left
      // to right: region first, then channel. The agent stays 0 until the region is known. Codes
      // run from C0001 to C0600.
      TSCustomer customer{u"C"_s + QString::number(i + 1).rightJustified(4, u'0'), FRandom.Weighted(regionWeights),
                          0, FRandom.Weighted(channelShares)};
      const auto& region = demo::RegionContent[customer.Region];
      // Counts the filled places, so that the draw below cannot land on an empty one.
      int provinceCount = 0;
      for (const auto& province : region.Provinces) provinceCount += province.Code ? 1 : 0;
      const auto& province = region.Provinces[FRandom.Below(provinceCount)];
      // Agents whose area text equals the region's. The list must not be empty, as the draw from
      // it divides by its size.
      QList<int> areaAgents;
      for (int a = 0; a < int(demo::AgentContent.size()); ++a)
        if (QString::fromUtf16(demo::AgentContent[a].Area) == QString::fromUtf16(region.Area)) areaAgents << a;
      customer.Agent = areaAgents[FRandom.Below(int(areaAgents.size()))];
      const auto& kinds = demo::CustomerKinds[customer.Channel];
      // One draw a statement: the operands of + have no fixed order of evaluation, so draws
      // inside one sum would give each compiler other names. The order is the one the demo's
      // rows were first written in, last part first.
      const int form = FRandom.Below(int(demo::CustomerForms.size()));
      const int surname = FRandom.Below(int(demo::CustomerNames.size()));
      const int kind = FRandom.Below(int(kinds.size()));
      const QString name = QString::fromUtf16(kinds[kind]) + u' ' + QString::fromUtf16(demo::CustomerNames[surname]) +
                           QString::fromUtf16(demo::CustomerForms[form]);
      // Some customers left no telephone number, so that null labels have something to show.
      QString phone = u"NULL"_s;
      // One customer in ten keeps the bare NULL. The two draws for the number happen only for the
      // others, so this condition also decides how far the random sequence moves.
      if (FRandom.Below(10) != 0) {
        // The number is drawn before the prefix although it is written after it; swapping the two
        // lines would change the later rows.
        const int number = FRandom.Between(100000, 9999999);
        const int prefix = FRandom.Between(10, 99);
        phone = Text(u"0"_s + QString::number(prefix) + u' ' + QString::number(number));
      }
      if (!customers.Add({customer.Literal, Text(name), Text(province.Code),
                          Text(demo::AgentContent[customer.Agent].Code),
                          Text(demo::ChannelContent[customer.Channel].Code), phone}))
        return false;
      FCustomers << customer;
    }
    FTotals.Customers = FCustomers.size();
    return customers.Flush();
  }

  // Covers whole calendar years with every day, Sundays and holidays included, unlike the sales.
  bool WriteCalendar() {
    TSBatchInsert days(FEngine, QString::fromUtf16(demo::Days),
                       u"GIORNO, SETTIMANA, MESE, TRIMESTRE, SEMESTRE, ANNO, ANNO_FISCALE"_s);
    TSBatchInsert months(FEngine, QString::fromUtf16(demo::Months),
                         u"MESE, TRIMESTRE, SEMESTRE, ANNO, ANNO_FISCALE"_s);
    for (QDate day(demo::FirstCalendarYear, 1, 1); day.year() <= demo::LastCalendarYear; day = day.addDays(1)) {
      const QDate month(day.year(), day.month(), 1);
      // Ordered from month to fiscal year, which is at once a complete row of the months' table
      // and the tail of a day's row.
      const QStringList coarser = {Date(month), Date(QuarterBegin(day)), Date(HalfBegin(day)),
                                   Date(QDate(day.year(), 1, 1)), Date(FiscalYearBegin(day))};
      // The week is named by its Monday: dayOfWeek is 3 on a Wednesday, so 1 - 3 goes back two
      // days. At the start of January this may be a date of the year before.
      if (!days.Add(QStringList{Date(day), Date(day.addDays(1 - day.dayOfWeek()))} + coarser)) return false;
      // The first of a month stands for the month, so each is written once.
      if (day.day() == 1 && !months.Add(coarser)) return false;
    }
    return days.Flush() && months.Flush();
  }

  // Goes through the working days and makes orders, each with one customer and several lines.
  // While writing it also gathers the totals and the sums by month, subcategory and region that
  // WriteBudget plans from.
  bool WriteSales() {
    const QString columns =
        u"GIORNO, NUM_DOCUMENTO, RIGA, COD_ARTICOLO, COD_CLIENTE, COD_AGENTE, COD_CANALE, QUANTITA, PREZZO_UNITARIO, IMPORTO, "
        u"COSTO, SCONTO"_s;
    TSBatchInsert sales(FEngine, QString::fromUtf16(demo::Sales), columns);
    TSBatchInsert lastYear(FEngine, QString::fromUtf16(demo::LastYearSales), columns);
    for (QDate day(demo::FirstYear, 1, 1); day.year() <= demo::LastYear; day = day.addDays(1)) {
      if (!IsWorkingDay(day)) continue;
      // Index into PriceIndex and VolumeIndex, which have three entries; the sales years may not
      // span more.
      const int yearIndex = day.year() - demo::FirstYear;
      if (day.year() != FDocumentYear) FDocument = 0, FDocumentYear = day.year();
      // The literals of a day, an order's customer and an article are made once, not for
      // each of their lines.
      const QString dayLiteral = Date(day);
      // One weight per category for the day's month, in the order of CategoryContent.
      QList<int> seasons;
      for (const auto& category : demo::CategoryContent) seasons << category.Season[day.month() - 1];
      // Saturdays are half days.
      const int orders = OrdersADay * VolumeIndex[yearIndex] / 100 * FRandom.Between(85, 115) / 100 /
                         (day.dayOfWeek() == Qt::Saturday ? 2 : 1);
      for (int o = 0; o < orders; ++o) {
        // Customers are equally likely, so regions and channels sell in proportion to the
        // customers they were given.
        const TSCustomer& customer = FCustomers[FRandom.Below(int(FCustomers.size()))];
        const auto& channel = demo::ChannelContent[customer.Channel];
        const QString agentLiteral = Text(demo::AgentContent[customer.Agent].Code);
        const QString channelLiteral = Text(channel.Code);
        ++FDocument;
        const int lines = FRandom.Between(1, 9);
        for (int line = 1; line <= lines; ++line) {
          const int category = FRandom.Weighted(seasons);
          // 20 is the 4 subcategories times 5 articles of a category. Category 2 covers the
          // positions 40 to 59.
          const TSArticle& article = FArticles[category * 20 + FRandom.Below(20)];
          // The first channel buys in multiples of four, from 4 to 96 pieces; the others buy 1 to
          // 24.
          const int quantity = FRandom.Between(1, 24) * (customer.Channel == 0 ? 4 : 1);
          const qint64 list = article.ListCents * PriceIndex[yearIndex] / 100;
          const qint64 cost = article.CostCents * PriceIndex[yearIndex] / 100;
          // Channel discount and a further 0 to 5 % are added, then taken off once. With a list
          // price of 1000, a discount of 1200 and a draw of 300, 1000 * 8500 / 10000 = 850 cents.
          const qint64 price = list * (10000 - channel.DiscountBasisPoints - FRandom.Between(0, 500)) / 10000;
          // Multiplies the price already cut to whole cents, so amount equals price times quantity
          // exactly in every row.
          const qint64 amount = price * quantity;
          // Same order as the column list above. The last value is the discount in money: ten
          // pieces at 850 instead of 1000 give 10000 - 8500 = 1500 cents.
          const QStringList row = {dayLiteral,
                                   QString::number(FDocument),
                                   QString::number(line),
                                   article.Literal,
                                   customer.Literal,
                                   agentLiteral,
                                   channelLiteral,
                                   QString::number(quantity),
                                   Money(price),
                                   Money(amount),
                                   Money(cost * quantity),
                                   Money(list * quantity - amount)};
          if (!sales.Add(row)) return false;
          // The last year's rows are written twice, to the full table and to the one that holds
          // that year alone, so both answer alike for its dates.
          if (day.year() == demo::LastYear && !lastYear.Add(row)) return false;
          ++FTotals.SalesLines;
          FTotals.SalesAmountCents[day.year()] += amount;
          // Year and month are packed into one number, year * 100 + month, the form WriteBudget
          // uses to look the sums up.
          const BudgetKey key{day.year() * 100 + day.month(), article.Subcategory, customer.Region};
          // The first use of a key creates its entry with zeros.
          FActual[key].AmountCents += amount;
          FActual[key].Quantity += quantity;
        }
      }
    }
    return sales.Flush() && lastYear.Flush();
  }

  // The plan: each month, subcategory and region gets what it sold, give or take a
  // tenth, rounded to euros; the year after the sales plans the last year's month plus 5%.
  bool WriteBudget() {
    // Writes a line for each combination, sold or not: 12 months * 24 subcategories * 20 regions
    // make 5760 lines a year.
    TSBatchInsert budget(FEngine, QString::fromUtf16(demo::Budget),
                         u"MESE, COD_SOTTOCATEGORIA, COD_REGIONE, IMPORTO_BUDGET, QUANTITA_BUDGET"_s);
    for (int year = demo::FirstYear; year <= demo::LastBudgetYear; ++year)
      for (int month = 1; month <= 12; ++month)
        for (int s = 0; s < int(FSubcategoryCodes.size()); ++s)
          for (int r = 0; r < int(demo::RegionContent.size()); ++r) {
            // Years beyond the sales have no sums of their own and take those of the last sales
            // year.
            const int sourceYear = qMin(year, demo::LastYear);
            // Gives zeros for a key without sales and adds nothing to the hash.
            const TSActual actual = FActual.value(BudgetKey{sourceYear * 100 + month, s, r});
            const int growth = year > demo::LastYear ? 105 : 100;
            // Drawn once and used for both amount and quantity, so that the two deviate in the
            // same direction.
            const int noise = FRandom.Between(90, 110);
            // 123456 cents with growth 105 become 129628, with noise 90 then 116665; dividing by
            // 100 and multiplying again drops the cents and leaves 116600, or 1166.00 euros.
            const qint64 amount = actual.AmountCents * growth / 100 * noise / 100 / 100 * 100;
            // Divides once at the end to lose less of small quantities: 37 * 105 * 90 / 10000
            // gives 34.
            const qint64 quantity = qint64(actual.Quantity) * growth * noise / 10000;
            if (!budget.Add({Date(QDate(year, month, 1)), Text(FSubcategoryCodes[s]),
                             Text(demo::RegionContent[r].Code), Money(amount), QString::number(quantity)}))
              return false;
            ++FTotals.BudgetLines;
          }
    return budget.Flush();
  }

  bool WriteSystemTables() {
    using namespace demo;
    // A single-row INSERT, which works on each engine, so these few rows need no batch. The values
    // must already be literals.
    const auto insert = [&](const char16_t* ATable, const QString& AColumns, const QStringList& AValues) {
      return FEngine.ExecCommand(u"INSERT INTO "_s + Quoted(FEngine, QString::fromUtf16(ATable)) + u" ("_s +
                                 QuotedColumns(FEngine, AColumns) + u") VALUES ("_s + AValues.join(u',') + u')');
    };
    const QString salesEnd = Date(QDate(LastYear, 12, 31));
    // The ranges must agree with what the other steps wrote: sales stop with the last sales year,
    // the budget runs on to its own last year, and the last row declares LastYearSales as the
    // table for just the year that WriteSales copied.
    return insert(DataRanges, u"COD_FACT, DAT_BEGIN, DAT_END"_s,
                  {Text(SalesFact), Date(QDate(FirstYear, 1, 1)), salesEnd}) &&
           insert(DataRanges, u"COD_FACT, DAT_BEGIN, DAT_END"_s,
                  {Text(BudgetFact), Date(QDate(FirstYear, 1, 1)), Date(QDate(LastBudgetYear, 12, 31))}) &&
           insert(DataUpdates, u"COD_FAMILY, DAT_UPDATE"_s, {Text(SalesFamily), u"'2011-12-31 23:30:00'"_s}) &&
           insert(DataUpdates, u"COD_FAMILY, DAT_UPDATE"_s, {Text(BudgetFamily), u"'2011-12-15 09:00:00'"_s}) &&
           insert(HookDays, u"COD_HOOKDAY, DAT_HOOKDAY"_s, {Text(ClosingHookDay), Date(QDate(LastYear, 11, 30))}) &&
           insert(HookDays, u"COD_HOOKDAY, DAT_HOOKDAY"_s, {Text(LastLoadHookDay), salesEnd}) &&
           insert(TableSets, u"COD_DIMENSION, COD_FULL_TABLE, COD_SPAN_TABLE, DAT_BEGIN, DAT_END"_s,
                  {Text(SalesTimeDimension), Text(Sales), Text(LastYearSales), Date(QDate(LastYear, 1, 1)), salesEnd});
  }

  // Runs outside the transaction. Index names are put together from table and column, so each pair
  // may occur only once in the list.
  bool WriteIndexes() {
    static const QList<QPair<const char16_t*, const char16_t*>> indexes = {
        {demo::Sales, u"GIORNO"},         {demo::Sales, u"COD_ARTICOLO"},  {demo::Sales, u"COD_CLIENTE"},
        {demo::LastYearSales, u"GIORNO"}, {demo::Budget, u"MESE"},         {demo::Days, u"MESE"}};
    for (const auto& [table, column] : indexes) {
      const QString name = u"IX_"_s + QString::fromUtf16(table) + u'_' + QString::fromUtf16(column);
      if (!FEngine.ExecCommand(u"CREATE INDEX "_s + Quoted(FEngine, name) + u" ON "_s +
                               Quoted(FEngine, QString::fromUtf16(table)) + u" ("_s +
                               Quoted(FEngine, QString::fromUtf16(column)) + u')'))
        return false;
    }
    return true;
  }

  // The sums' grain. Subcategory and Region are the running indexes, not codes.
  struct BudgetKey {
    int Month;
    int Subcategory;
    int Region;
    bool operator==(const BudgetKey&) const = default;
  };
  // Uses the same three fields as the comparison, as a hash must: equal keys have to give equal
  // values. Defined as a friend in the class so that QHash finds it through the key's type.
  friend size_t qHash(const BudgetKey& AKey, size_t ASeed) {
    return qHashMulti(ASeed, AKey.Month, AKey.Subcategory, AKey.Region);
  }
  struct TSActual {
    qint64 AmountCents = 0;
    int Quantity = 0;
  };

  // The code pads to four digits, enough for 9999 customers of equal code length.
  static constexpr int CustomerCount = 600;
  TSDatabaseEngine& FEngine;
  // The caller's object, counted up while rows are queued; after a failure it holds the part
  // reached.
  TSDemoTotals& FTotals;
  TSDemoRandom FRandom;
  QList<TSArticle> FArticles;
  QStringList FSubcategoryCodes;
  QList<TSCustomer> FCustomers;
  QHash<BudgetKey, TSActual> FActual;
  // Document numbers start again each year.
  int FDocument = 0;
  // Year of the last document number given; when the day's year differs, numbering starts again at
  // 1.
  int FDocumentYear = 0;
};

}  // namespace

// Gives the same rows on each call, since each writer starts from the same seed. On failure it
// rolls back the rows, but tables created before the transaction may remain, which is why
// EnsureDemoData drops everything before writing.
bool WriteDemoData(TSDatabaseEngine& AEngine, TSDemoTotals& ATotals) {
  // The writer adds to some of the totals, so they must start from zero.
  ATotals = {};
  TSDemoWriter writer(AEngine, ATotals);
  if (writer.Write()) return true;
  // Kept aside because the ROLLBACK is a command too and may replace the message that explains the
  // failure.
  const QString error = AEngine.ErrorMessage;
  if (!IsFirebird(AEngine)) AEngine.ExecCommand(u"ROLLBACK"_s);
  AEngine.ErrorMessage = error;
  return false;
}

namespace {

// Not part of TableDefinitions, so it is created and dropped by the stamp functions alone and does
// not enter its own hash.
const QString DemoStampTable = u"DEMO_STAMP"_s;

// Raise it whenever the writer's rows change without a change of the tables' definitions.
constexpr int DemoDataEdition = 1;

// Identifies the data by the edition number and a hash of all names and column definitions. The
// result is the number, a colon and 32 hexadecimal digits, 34 characters with a one-digit edition,
// within the column's 64. Differences in the rows themselves go unnoticed unless the edition is
// raised.
QString DemoDataEditionName() {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (const TSTableDefinition& table : TableDefinitions())
    hash.addData((QString::fromUtf16(table.Name) + u'(' + table.Columns + u')').toUtf8());
  return QString::number(DemoDataEdition) + u':' + QString::fromLatin1(hash.result().toHex().left(32));
}

// Reports nothing: a table that could not be dropped shows later, when creating it fails. In the
// block the whole DROP statement is a text literal, so Text doubles its apostrophes.
void DropDemoTable(TSDatabaseEngine& AEngine, const QString& AName) {
  // Firebird 3 has no DROP TABLE IF EXISTS: the block asks its catalogue first.
  AEngine.ExecCommand(IsFirebird(AEngine)
                          ? u"EXECUTE BLOCK AS BEGIN IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "_s +
                                Text(AName) + u")) THEN EXECUTE STATEMENT "_s +
                                Text(u"DROP TABLE "_s + Quoted(AEngine, AName)) + u"; END"_s
                          : u"DROP TABLE IF EXISTS "_s + Quoted(AEngine, AName));
}

}  // namespace

void DropDemoData(TSDatabaseEngine& AEngine) {
  // The stamp goes first, so an interrupted drop does not leave a stamp that vouches for
  // incomplete tables.
  UnstampDemoData(AEngine);
  const auto& tables = TableDefinitions();
  for (auto table = tables.rbegin(); table != tables.rend(); ++table) DropDemoTable(AEngine, QString::fromUtf16(table->Name));
}

bool DemoDataStamped(TSDatabaseEngine& AEngine) {
  // A missing table is an answer, not an error to show.
  if (!AEngine.ExecSelect(u"SELECT "_s + Quoted(AEngine, u"EDITION"_s) + u" FROM "_s + Quoted(AEngine, DemoStampTable), false))
    return false;
  // Starts as true so that a stamp table without a row counts as not stamped.
  bool isNull = true;
  const QString edition = AEngine.Eof ? QString() : AEngine.GetString(0, isNull);
  // Closed before the comparison returns, because the caller may go on to drop this very table.
  AEngine.CloseSelect();
  return !isNull && edition == DemoDataEditionName();
}

// Call it only after the rows are written, since the stamp is what later lets EnsureDemoData skip
// the work. An older stamp is removed first, as CREATE TABLE would fail on it and a single row is
// expected.
bool StampDemoData(TSDatabaseEngine& AEngine) {
  UnstampDemoData(AEngine);
  return AEngine.ExecCommand(u"CREATE TABLE "_s + Quoted(AEngine, DemoStampTable) + u" ("_s +
                             Quoted(AEngine, u"EDITION"_s) + u" VARCHAR(64) NOT NULL)"_s) &&
         AEngine.ExecCommand(u"INSERT INTO "_s + Quoted(AEngine, DemoStampTable) + u" ("_s +
                             Quoted(AEngine, u"EDITION"_s) + u") VALUES ("_s + Text(DemoDataEditionName()) + u')');
}

void UnstampDemoData(TSDatabaseEngine& AEngine) { DropDemoTable(AEngine, DemoStampTable); }

// Leaves matching data untouched and otherwise replaces all of it. As the stamp is written last, a
// failure on the way leaves none, and the next call starts again from the drop.
bool EnsureDemoData(TSDatabaseEngine& AEngine) {
  if (DemoDataStamped(AEngine)) return true;
  DropDemoData(AEngine);
  // Required by the writer; the counts are not passed on.
  TSDemoTotals totals;
  return WriteDemoData(AEngine, totals) && StampDemoData(AEngine);
}
