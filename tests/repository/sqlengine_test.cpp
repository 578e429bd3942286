// The datamart's SQL settings: literals of its DBMS kind, stored queries that follow a
// change of kind, and their records.
#include <gtest/gtest.h>

#include "foundation/tagfile.h"
#include "repository/database.h"
#include "repository/sqlengine.h"

using namespace Qt::StringLiterals;

namespace {

// Checks how SQL settings follow their database. Literals are formatted for the kind the database
// has at the moment of the call, whereas stored query texts are rewritten when
// UpdateSQLQueryDBMSKind is called after a change. Queries built on an engine enter its SQLQueries
// list and leave it when destroyed. The record tests then save settings and queries to a byte
// image and load them into fresh objects.
TEST(SQLEngine, LiteralsFollowTheDatabase) {
  TSDatabase database;
  database.DBMSKind = TSDBMSKind::dbOracle;
  TSSQLEngine engine(&database);
  EXPECT_EQ(engine.SQLQueryDBMSKind, TSDBMSKind::dbOracle);
  EXPECT_EQ(engine.FormatBoolean(true), u"1"_s);
  EXPECT_EQ(engine.FormatDate(EncodeDate(2024, 3, 5)), u"'20240305000000'"_s);
  // Changing the database alone is enough for literals: the same engine now writes TRUE where it
  // wrote 1.
  database.DBMSKind = TSDBMSKind::dbPostgreSQL;
  EXPECT_EQ(engine.FormatBoolean(true), u"TRUE"_s);
  EXPECT_EQ(engine.FormatDateTime(EncodeDate(2024, 3, 5) + EncodeTime(13, 7, 9, 0)), u"'2024-03-05 13:07:09'"_s);
  EXPECT_EQ(engine.FormatNumber(1234.5), u"1234.5"_s);
  EXPECT_EQ(engine.FormatString(u"l'a"_s), u"'l''a'"_s);
}

TEST(SQLEngine, StoredQueriesFollowTheKind) {
  TSDatabase database;
  database.DBMSKind = TSDBMSKind::dbSQLServer;
  TSSQLEngine engine(&database);
  TSSQLQuery view(&engine);
  // The brackets in 'a[1]' are part of a string literal and not name quotes, so they must survive
  // the conversion in both directions.
  view.SQLCommand = u"SELECT [A].[B] FROM [T] WHERE X = 'a[1]'"_s;
  {
    TSSQLQuery other(&engine);
    EXPECT_EQ(engine.SQLQueries.size(), 2);
  }
  EXPECT_EQ(engine.SQLQueries.size(), 1);  // a destroyed query leaves the list
  database.DBMSKind = TSDBMSKind::dbOracle;
  engine.UpdateSQLQueryDBMSKind();
  EXPECT_EQ(view.SQLCommand, u"SELECT \"A\".\"B\" FROM \"T\" WHERE X = 'a[1]'"_s);
  EXPECT_EQ(engine.SQLQueryDBMSKind, TSDBMSKind::dbOracle);
  engine.UpdateSQLQueryDBMSKind();  // the same kind: nothing changes
  EXPECT_EQ(view.SQLCommand, u"SELECT \"A\".\"B\" FROM \"T\" WHERE X = 'a[1]'"_s);
  database.DBMSKind = TSDBMSKind::dbSQLServer;
  engine.UpdateSQLQueryDBMSKind();
  EXPECT_EQ(view.SQLCommand, u"SELECT [A].[B] FROM [T] WHERE X = 'a[1]'"_s);
}

TEST(SQLEngine, RoundTrip) {
  TSDatabase database;
  database.DBMSKind = TSDBMSKind::dbSQLite;
  TSSQLEngine written(&database);
  written.Options.Clear();
  written.SQLJoinKind = TSSQLJoinKind::sjkOuter;
  written.SQLKind = TSSQLKind::skSQL2;
  QByteArray image;
  ASSERT_TRUE(written.SaveToStream(image));
  // This engine has no database, so the SQLite kind expected below can only come from the image.
  TSSQLEngine read;
  ASSERT_TRUE(read.LoadFromStream(image));
  EXPECT_TRUE(read.IsEqual(&written));
  EXPECT_FALSE(read.Options.Contains(TSSQLEngineOption::seUseTempTables));
  EXPECT_EQ(read.SQLQueryDBMSKind, TSDBMSKind::dbSQLite);
}

TEST(SQLQuery, Records) {
  TSSQLQuery written;
  written.SQLCommand = u"SELECT 1"_s;
  QByteArray image;
  ASSERT_TRUE(written.SaveToStream(image));
  TSSQLQuery read;
  ASSERT_TRUE(read.LoadFromStream(image));
  EXPECT_EQ(read.SQLCommand, u"SELECT 1"_s);

  // The older record is always taken, the current one only when it holds a text.
  TSTagFile701 w;
  // The old text comes first and an empty current record follows. Taking the empty one would wipe
  // out SELECT OLD. The skipped tag and the unknown 777 must not disturb the text either.
  w.AppendString(TSSQLQuery::tagOldSQLCommand, u"SELECT OLD");
  w.AppendString(TSSQLQuery::tagSQLCommand, u"");
  w.AppendString(TSSQLQuery::tagSkipped, u"x");
  w.AppendString(777, u"unknown");
  w.AppendFileTag(EndFileTag);
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  ASSERT_TRUE(r);
  TSSQLQuery old;
  ASSERT_TRUE(old.ReadFromTagFile(*r));
  EXPECT_EQ(old.SQLCommand, u"SELECT OLD"_s);
}

}  // namespace
