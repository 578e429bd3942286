// The SQL trace window on engines made here: the captions and buttons by engine kind, the
// stop button, the menu, the dialect colouring and the passwords it never shows.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "data/dataengine.h"
#include "designer/sqleditorframe.h"
#include "designer/sqltrace.h"
#include "gui/menus.h"
#include "gui/virtualtree.h"
#include "query/listdataengine.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/loginsecret.h"
#include "support/scriptedui.h"

using namespace ulmaro::test;

namespace {

// The window whose modal loop records what it shows, then presses a button.
class TfrmScriptedTrace : public TfrmTrace {
 public:
  // The button that ends the scripted loop; it stays set between openings until a test changes it.
  enum class TSButton { Ok, Cancel, Stop };
  TSButton Press = TSButton::Ok;
  // Runs after the state has been recorded and before the button is pressed, so what it does to
  // the form does not show in the recorded members.
  std::function<void(TfrmScriptedTrace&)> Steps;
  // Counts the modal loops entered, which tells an opening that was shown from one that returned
  // at once.
  int Shown = 0;
  QString Caption, Text;
  bool StopEnabled = false, CancelEnabled = false, EditorVisible = false, TreeVisible = false;

 protected:
  // Takes the place of the blocking loop, so Open runs to its end without a user. Each call
  // overwrites the recorded state, and the members describe the latest showing only.
  int RunModalLoop() override {
    ++Shown;
    Caption = windowTitle();
    Text = frameSQLEditor->seSQLEditor->toPlainText();
    StopEnabled = pbApply->isEnabled();
    CancelEnabled = pbCancel->isEnabled();
    // isVisibleTo tells whether the child would show if the form did, so the answer does not
    // depend on the form being on screen.
    EditorVisible = frameSQLEditor->isVisibleTo(this);
    TreeVisible = vtvDictionary->isVisibleTo(this);
    if (Steps) Steps(*this);
    switch (Press) {
      case TSButton::Ok: pbOkClick(); break;
      // click() does nothing on a disabled button, so this choice needs a form whose stop button
      // is enabled.
      case TSButton::Stop: pbApply->click(); break;
      // Returns the cancel result directly, without going through the button; the other two leave
      // it to the form's own handlers to set result().
      case TSButton::Cancel: return TSModalResult::mrCancel;
    }
    return result();
  }
};

// An engine of a kind, with its SQL given.
class TSTraceTestEngine : public TSDataEngine {
 public:
  explicit TSTraceTestEngine(TSDataEngineKind AKind) : FKind(AKind) {}
  TSDataEngineKind Kind() const override { return FKind; }
  QString GetDescription() const override { return Description; }
  QString Description;

 private:
  TSDataEngineKind FKind;
};

class SQLTraceTest : public ::testing::Test {
 protected:
  // The database starts without osOpened, and tests that need it open include that state
  // themselves. The SQL Server kind is what the colouring test relies on.
  SQLTraceTest() {
    Datamart.Database = std::make_unique<TSDatabase>(&Datamart);
    Datamart.Database->DBMSKind = TSDBMSKind::dbSQLServer;
  }
  // The traced kinds and the remembered login secrets outlive a test, so both are emptied here to
  // keep one test from changing the next.
  ~SQLTraceTest() override {
    TracedDataEngineKinds() = {};
    ForgetLoginSecrets();
  }
  TSScriptedMessageUI Ui;
  TSDatamart Datamart;
};

TEST(SQLTraceKinds, ToggleAddsAnAbsentKindAndRemovesAPresentOne) {
  // There is no fixture here, so the test sets its own starting kinds; its last toggle leaves the
  // set empty again.
  TracedDataEngineKinds() = {TSDataEngineKind::dekScan};
  ToggleTraceDataEngineKind(TSDataEngineKind::dekShot);
  EXPECT_EQ(TracedDataEngineKinds(), TSDataEngineKinds({TSDataEngineKind::dekScan, TSDataEngineKind::dekShot}));
  ToggleTraceDataEngineKind(TSDataEngineKind::dekScan);
  EXPECT_EQ(TracedDataEngineKinds(), TSDataEngineKinds({TSDataEngineKind::dekShot}));
  ToggleTraceDataEngineKind(TSDataEngineKind::dekShot);
  EXPECT_TRUE(TracedDataEngineKinds().IsEmpty());
}

TEST(SQLTraceSecrets, PasswordsAreBlankedWhereverTheyStandWhole) {
  // Only this password is handed over. The word "altro" in the cases is not in the list and is
  // blanked for its place alone: after Password=, PWD =, IDENTIFIED BY or PASSWORD. The mask has
  // eight stars whatever the length, so five letters also become eight stars.
  const QStringList secrets = {QStringLiteral("s3gr3t0!")};
  const struct {
    const char16_t* Text;
    const char16_t* Shown;
  } cases[] = {
      {u"SELECT 's3gr3t0!' AS P FROM T", u"SELECT '********' AS P FROM T"},
      {u"WHERE X = s3gr3t0!", u"WHERE X = ********"},
      {u"WHERE \"s3gr3t0!\" = 1", u"WHERE \"********\" = 1"},
      // Part of a longer word or literal is no password.
      {u"SELECT 'xs3gr3t0!' FROM s3gr3t0!x", u"SELECT 'xs3gr3t0!' FROM s3gr3t0!x"},
      {u"SELECT 'Server=db;Password=altro;Uid=u' AS C", u"SELECT 'Server=db;Password=********;Uid=u' AS C"},
      {u"SELECT 'PWD = altro' AS C", u"SELECT 'PWD = ********' AS C"},
      {u"SELECT 'Password=\"a b\";x=1'", u"SELECT 'Password=\"********\";x=1'"},
      {u"CREATE USER u IDENTIFIED BY altro", u"CREATE USER u IDENTIFIED BY ********"},
      {u"ALTER USER u IDENTIFIED BY 'al''tro'", u"ALTER USER u IDENTIFIED BY '********'"},
      {u"CREATE ROLE u LOGIN PASSWORD 'altro'", u"CREATE ROLE u LOGIN PASSWORD '********'"},
      // A column called PASSWORD stays: only a value after it is one.
      {u"SELECT PASSWORD, NOME FROM UTENTI", u"SELECT PASSWORD, NOME FROM UTENTI"},
      {u"SELECT 'it''s' FROM T", u"SELECT 'it''s' FROM T"},
      {u"SELECT 'aperta", u"SELECT 'aperta"},
  };
  // The last two cases must come back unchanged: a doubled quote inside a literal, and a literal
  // that is never closed.
  for (const auto& c : cases)
    EXPECT_EQ(MaskSQLSecrets(QString::fromUtf16(c.Text), secrets), QString::fromUtf16(c.Shown))
        << QString::fromUtf16(c.Text).toStdString();
  // The login password is known only by its digest.
  EXPECT_EQ(MaskSQLSecrets(QStringLiteral("SELECT 'accesso9' FROM T"), {}), QStringLiteral("SELECT 'accesso9' FROM T"));
  // The same word passed unmasked just before; once remembered it is blanked both inside quotes
  // and bare, with the list of secrets still empty.
  RememberLoginSecret(QStringLiteral("accesso9"));
  EXPECT_EQ(MaskSQLSecrets(QStringLiteral("SELECT 'accesso9', accesso9 FROM T"), {}),
            QStringLiteral("SELECT '********', ******** FROM T"));
  // No fixture clears the secret here, so the test forgets it itself.
  ForgetLoginSecrets();
}

TEST(SQLEditorDialects, EachDBMSKindColoursTheWordsOfItsDialect) {
  // Own is a word that the kind's dialect must colour. Several kinds may share a dialect, as
  // Firebird and Interbase do.
  const struct {
    TSDBMSKind Kind;
    TSSQLDialect Dialect;
    const char16_t* Own;
  } cases[] = {
      {TSDBMSKind::dbFirebird, TSSQLDialect::sqlInterbase6, u"GEN_ID"},
      {TSDBMSKind::dbInterbase, TSSQLDialect::sqlInterbase6, u"CONTAINING"},
      {TSDBMSKind::dbMySQL, TSSQLDialect::sqlMySQL, u"STRAIGHT_JOIN"},
      {TSDBMSKind::dbOracle, TSSQLDialect::sqlOracle, u"ROWNUM"},
      {TSDBMSKind::dbSQLServer, TSSQLDialect::sqlMSSQL2K, u"NOLOCK"},
      {TSDBMSKind::dbSQLServerExpress, TSSQLDialect::sqlMSSQL2K, u"TOP"},
      {TSDBMSKind::dbSybase, TSSQLDialect::sqlSybase, u"HOLDLOCK"},
      {TSDBMSKind::dbPostgreSQL, TSSQLDialect::sqlStandard, u"INTERVAL"},
      {TSDBMSKind::dbSQLite, TSSQLDialect::sqlStandard, u"LIMIT"},
  };
  for (const auto& c : cases) {
    const QString own = QString::fromUtf16(c.Own);
    EXPECT_EQ(SQLDialectOfDBMSKind(c.Kind), c.Dialect) << own.toStdString();
    EXPECT_TRUE(SQLDialectKeywords(c.Dialect).contains(own)) << own.toStdString();
    EXPECT_TRUE(SQLDialectKeywords(c.Dialect).contains(QStringLiteral("SELECT")));
    // The standard dialect is left out because its own words were just required to be in that very
    // list.
    if (c.Dialect != TSSQLDialect::sqlStandard) {
      EXPECT_FALSE(SQLDialectKeywords(TSSQLDialect::sqlStandard).contains(own)) << own.toStdString();
    }
  }
}

// Whether the character at AColumn of the editor's first line is drawn as a keyword.
bool SQLEditorBoldAt(const TSSQLEditorFrame& AFrame, int AColumn) {
  // The highlighter puts its colours in the block's layout, not in the text's own character
  // formats, so the layout is what has to be read.
  const QTextBlock block = AFrame.seSQLEditor->document()->firstBlock();
  for (const QTextLayout::FormatRange& range : block.layout()->formats())
    if (AColumn >= range.start && AColumn < range.start + range.length)
      return range.format.fontWeight() == QFont::Bold;
  // A column that no range covers is drawn plain.
  return false;
}

TEST_F(SQLTraceTest, TheEditorColoursByTheDatamartsDialect) {
  TSSQLEditorFrame frame;
  // The columns checked below count from this text: TOP starts at 7 and the comment's word at 25.
  // In the third line the comment closes at column 8 and the second SELECT starts at 10.
  frame.seSQLEditor->setPlainText(QStringLiteral("SELECT TOP 5 X FROM T -- ultimi\n/* nota\nSELECT */ SELECT"));
  frame.Link(nullptr);
  EXPECT_EQ(frame.shSQLEditor->Dialect(), TSSQLDialect::sqlStandard);
  EXPECT_TRUE(SQLEditorBoldAt(frame, 0));
  EXPECT_FALSE(SQLEditorBoldAt(frame, 7));
  // Linking another datamart must colour the text already there anew: TOP was plain under the
  // standard dialect and turns bold without the text being set again.
  frame.Link(&Datamart);
  EXPECT_EQ(frame.shSQLEditor->Dialect(), TSSQLDialect::sqlMSSQL2K);
  EXPECT_TRUE(SQLEditorBoldAt(frame, 7));
  // Comments, also over several lines, are no keywords.
  EXPECT_FALSE(SQLEditorBoldAt(frame, 25));
  const QTextBlock third = frame.seSQLEditor->document()->findBlockByNumber(2);
  // The SELECT at column 0 is still inside the comment opened on the line before, so only ranges
  // from column 10 on may be bold.
  for (const QTextLayout::FormatRange& range : third.layout()->formats())
    EXPECT_EQ(range.format.fontWeight() == QFont::Bold, range.start >= 10) << range.start;
  // The command is the selection when there is one.
  EXPECT_EQ(frame.SQLCommand(), frame.SQLText());
  QTextCursor cursor = frame.seSQLEditor->textCursor();
  cursor.setPosition(0);
  // Positions 0 to 12 cover exactly "SELECT TOP 5".
  cursor.setPosition(12, QTextCursor::KeepAnchor);
  frame.seSQLEditor->setTextCursor(cursor);
  EXPECT_EQ(frame.SQLCommand(), QStringLiteral("SELECT TOP 5"));
}

TEST_F(SQLTraceTest, CaptionsAndButtonsFollowTheEngineKindAndTheDatabase) {
  // Declared before the engines that are given its address, so it outlives them.
  TSDimension agent;
  agent.SetDescription(QStringLiteral("Agenti di vendita"));
  const struct {
    TSDataEngineKind Kind;
    const char16_t* Caption;
  } cases[] = {
      {TSDataEngineKind::dekLookup, u"Analizza: decodifica Agenti di vendita"},
      {TSDataEngineKind::dekScan, u"Analizza: cerca nei dati Agenti di vendita"},
      {TSDataEngineKind::dekShelf, u"Analizza: modalità virtuale Agenti di vendita"},
      {TSDataEngineKind::dekShot, u"Analizza: query"},
  };
  // The closed round must come first, since the opened state stays on the shared datamart once
  // included.
  for (const bool opened : {false, true}) {
    if (opened) Datamart.Database->States.Include(TSObjectState::osOpened);
    for (const auto& c : cases) {
      // Lookup and scan engines are the real classes, which take the level entity itself; the
      // other kinds use the test engine with a plain description. The query's caption leaves that
      // description out.
      std::unique_ptr<TSDataEngine> engine;
      if (c.Kind == TSDataEngineKind::dekLookup) {
        auto lookup = std::make_unique<TSLookup>(nullptr);
        lookup->SetLevelEntity(&agent);
        engine = std::move(lookup);
      } else if (c.Kind == TSDataEngineKind::dekScan) {
        auto scan = std::make_unique<TSScan>(nullptr);
        scan->SetLevelEntity(&agent);
        engine = std::move(scan);
      } else {
        auto own = std::make_unique<TSTraceTestEngine>(c.Kind);
        // The shelf's engine names its level entity in its description.
        own->Description = agent.GetDescription();
        engine = std::move(own);
      }
      engine->Datamart = &Datamart;
      engine->SelectCommand << QStringLiteral("SELECT 1");
      // A new form for each engine starts the count of showings at zero.
      TfrmScriptedTrace form;
      // Tree mode is for the query's own engine only: the others go on unseen.
      EXPECT_EQ(form.Open(*engine, true), TSModalResult::mrOk);
      // An opening that is not shown must still answer mrOk, or the work being traced would stop.
      EXPECT_EQ(form.Shown, c.Kind == TSDataEngineKind::dekShot ? 1 : 0);
      const int shownBefore = form.Shown;
      EXPECT_EQ(form.Open(*engine, false), TSModalResult::mrOk);
      EXPECT_EQ(form.Shown, shownBefore + 1);
      EXPECT_EQ(form.Caption, QString::fromUtf16(c.Caption));
      // The stop button depends on the database being open, the cancel button on the engine being
      // the query's own; neither condition affects the other.
      EXPECT_EQ(form.StopEnabled, opened);
      EXPECT_EQ(form.CancelEnabled, c.Kind == TSDataEngineKind::dekShot);
      EXPECT_TRUE(form.EditorVisible);
      EXPECT_FALSE(form.TreeVisible);
      EXPECT_EQ(form.Text, QStringLiteral("SELECT 1\n"));
    }
  }
}

TEST_F(SQLTraceTest, TheStopButtonRemovesOnlyItsKindAndGoesOn) {
  // With the database closed the stop button is disabled and the scripted click would have no
  // effect.
  Datamart.Database->States.Include(TSObjectState::osOpened);
  // Two kinds are traced so that removing one can be told from clearing the whole set.
  TracedDataEngineKinds() = {TSDataEngineKind::dekLookup, TSDataEngineKind::dekShot};
  TSTraceTestEngine engine(TSDataEngineKind::dekShot);
  engine.Datamart = &Datamart;
  TfrmScriptedTrace form;
  form.Press = TfrmScriptedTrace::TSButton::Stop;
  // Stopping the trace is no cancel: the result is mrOk and the command goes ahead.
  EXPECT_EQ(form.Open(engine, false), TSModalResult::mrOk);
  EXPECT_EQ(TracedDataEngineKinds(), TSDataEngineKinds({TSDataEngineKind::dekLookup}));
  form.Press = TfrmScriptedTrace::TSButton::Cancel;
  EXPECT_EQ(form.Open(engine, false), TSModalResult::mrCancel);
}

TEST_F(SQLTraceTest, TheMenuCopiesAndSelectsAndNoPasswordReachesTheEditor) {
  // The two passwords reach the masking by different ways: this one through the engine's datamart,
  // the other through the remembered login secrets.
  Datamart.Database->Password = QStringLiteral("Pa55-db");
  RememberLoginSecret(QStringLiteral("login-7"));
  TSTraceTestEngine engine(TSDataEngineKind::dekShot);
  engine.Datamart = &Datamart;
  engine.PreCommands.push_back(std::make_unique<TSSQLCommandStringList>());
  *engine.PreCommands.back() << QStringLiteral("CREATE TABLE TMP (A INT)");
  // The database password stands here both as a literal of its own and inside a connection string,
  // where only the value after pwd= may be blanked.
  engine.SelectCommand << QStringLiteral("SELECT A, 'Pa55-db' AS K, 'login-7' AS L")
                       << QStringLiteral("FROM (SELECT 'Driver=x;pwd=Pa55-db;' AS C) V");
  engine.PostCommands.push_back(std::make_unique<TSSQLCommandStringList>());
  *engine.PostCommands.back() << QStringLiteral("DROP TABLE TMP");
  QStringList enabled;
  QString copied;
  TfrmScriptedTrace form;
  // With this hook in place the menu does not open and wait for a choice, while its items are
  // still enabled or disabled for the selection.
  Menus().ShowMenu = [](QMenu*, const QPoint&) {};
  form.Steps = [&](TfrmScriptedTrace& AForm) {
    QPlainTextEdit* editor = AForm.frameSQLEditor->seSQLEditor;
    const auto popup = [&] {
      // Sending the editor's signal takes the path of a right click without needing a mouse.
      Q_EMIT editor->customContextMenuRequested(QPoint(5, 5));
      // Two digits for each opening of the menu: copy first, then select all.
      enabled << QStringLiteral("%1%2").arg(AForm.mniSQLCopy->isEnabled()).arg(AForm.mniSQLSelectAll->isEnabled());
    };
    popup();
    AForm.mniSQLSelectAll->trigger();
    // The menu is opened again before copying because the first opening left the copy item
    // disabled, and a disabled action ignores trigger().
    popup();
    AForm.mniSQLCopy->trigger();
    copied = QApplication::clipboard()->text();
  };
  form.Open(engine, false);
  // The hook is shared by all menus, so it is taken away before the next test.
  Menus().ShowMenu = nullptr;
  // Nothing selected: only select all; all selected: only copy.
  EXPECT_EQ(enabled, QStringList({QStringLiteral("01"), QStringLiteral("10")}));
  // A blank line parts the commands, in the order before, select, after; the lines of one command
  // are joined by a single break.
  EXPECT_EQ(form.Text, QStringLiteral("CREATE TABLE TMP (A INT)\n\nSELECT A, '********' AS K, '********' AS L\n"
                                      "FROM (SELECT 'Driver=x;pwd=********;' AS C) V\n\nDROP TABLE TMP\n"));
  // The shown text was recorded before the steps ran, so equality means that select all and copy
  // took the whole masked text.
  EXPECT_EQ(copied, form.Text);
  for (const char* secret : {"Pa55-db", "login-7"}) EXPECT_FALSE(copied.contains(QString::fromLatin1(secret)));
}

}  // namespace
