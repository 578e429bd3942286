// A start on a settings store that cannot be read: the program says so once, keeps the
// unreadable file beside the new one, and what the user changes in the session is saved.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

#include "foundation/messages.h"
#include "foundation/product.h"
#include "formats/userprefs.h"
#include "gui/producthost.h"
#include "platform/registry.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;

// The program's own host, without the channel to a running instance and the splash.
class TSUnreadableStoreHost : public TSGuiProductHost {
 public:
  bool HandOverToRunningInstance() override { return false; }
  bool HasCommandLineParameters() const override { return true; }
};

class UnreadableSettings : public testing::Test {
 protected:
  void SetUp() override {
    InstallProduct(&Product);
    Product.InitDefaults();  // the keys' names
  }
  void TearDown() override {
    InstallProduct(nullptr);
    QDir(TSRegistry::StoreFolder()).removeRecursively();
  }
  // The tab width the user's preferences hold, as the next start reads them.
  static int StoredTabMaxWidth() {
    TSUserPrefs stored;
    stored.CreateObjects();
    stored.LoadFromRegistry();
    return stored.CardPrefs.TabMaxWidth;
  }

  TSUnreadableStoreHost Host;
  TSProduct Product{&Host};
  TSScriptedMessageUI Ui;
};

}  // namespace

TEST_F(UnreadableSettings, TheStartSaysSoOnceKeepsTheFileAndSavesWhatTheUserChanges) {
  const QString store = TSRegistry::StoreFolder() + QStringLiteral("/software.ini");
  QDir(TSRegistry::StoreFolder()).removeRecursively();
  const int defaultWidth = [] {
    TSUserPrefs defaults;
    defaults.CreateObjects();
    defaults.LoadFromRegistry();
    return defaults.CardPrefs.TabMaxWidth;
  }();
  ASSERT_NE(defaultWidth, 321);
  enum class TSDamage { Cut, Noise, Oversized };
  const struct {
    const char* Name;
    TSDamage Damage;
  } cases[] = {{"cut short", TSDamage::Cut}, {"random bytes", TSDamage::Noise}, {"beyond the size bound", TSDamage::Oversized}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(TSRegistry::StoreFolder()).removeRecursively();
    // What the previous session saved, then damaged.
    {
      TSUserPrefs saved;
      saved.CreateObjects();
      saved.LoadFromRegistry();
      saved.CardPrefs.TabMaxWidth = 321;
      saved.SaveToRegistry();
    }
    ASSERT_EQ(StoredTabMaxWidth(), 321);
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    switch (c.Damage) {
      case TSDamage::Cut: {
        // Within a line, as a write that stopped half-way leaves it.
        const QByteArray bytes = file.readAll();
        qint64 cut = bytes.size() / 2;
        while (bytes[cut - 1] == '\n') ++cut;
        ASSERT_TRUE(file.resize(cut));
        break;
      }
      case TSDamage::Noise: {
        std::mt19937 random(5);
        QByteArray noise(8192, '\0');
        for (char& byte : noise) byte = char(random());
        ASSERT_TRUE(file.resize(0));
        file.write(noise);
        break;
      }
      case TSDamage::Oversized:
        // Sparse: no disk is filled.
        ASSERT_TRUE(file.resize(64 * 1024 * 1024 + 1));
        break;
    }
    file.close();
    const qint64 damagedSize = QFileInfo(store).size();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damagedHead = file.read(1 << 16);
    file.close();

    // The start: the program says once that the settings could not be read.
    Product.Init();
    QStringList log;
    {
      TfrmTestPellam form(&log);
      ASSERT_TRUE(form.Init());
      ASSERT_TRUE(form.Open());
      EXPECT_EQ(Ui.TakeShownTexts(),
                QStringList{SplitMessageMarkup(GetEventMessage(9997, {store, store + QStringLiteral(".unreadable")})).Text});
      EXPECT_EQ(form.UserPrefs().CardPrefs.TabMaxWidth, defaultWidth);
      // The user's change in the session is saved when the window closes.
      form.UserPrefs().CardPrefs.TabMaxWidth = 322;
      form.close();
    }
    EXPECT_TRUE(Ui.TakeShownTexts().isEmpty());
    EXPECT_EQ(StoredTabMaxWidth(), 322);
    // The unreadable file lies beside the new one as it was.
    QFile kept(store + QStringLiteral(".unreadable"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.size(), damagedSize);
    EXPECT_EQ(kept.read(1 << 16), damagedHead);
    kept.close();

    // The next start reads the new store without a word.
    Product.Init();
    EXPECT_TRUE(Ui.TakeShownTexts().isEmpty());
  }
}

// A folder where the settings file belongs: the start says once that the settings cannot be
// read. Moved aside, it stays whole and what the user changes is saved; when it cannot be
// moved, the message says that changes will not be kept, and the folder stays as it was.
TEST_F(UnreadableSettings, AFolderInPlaceOfTheStoreIsToldOfAndNeverWrittenOver) {
  const QString store = TSRegistry::StoreFolder() + QStringLiteral("/software.ini");
  const QString kept = store + QStringLiteral(".unreadable");
  for (const bool movable : {true, false}) {
    SCOPED_TRACE(movable ? "moved aside" : "kept in place");
    QDir(TSRegistry::StoreFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/Velkor7")));
    // Every name the folder could be moved aside under is taken.
    if (!movable)
      for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(QFile(kept + (i > 1 ? u'.' + QString::number(i) : QString())).open(QIODevice::WriteOnly));

    Product.Init();
    {
      QStringList log;
      TfrmTestPellam form(&log);
      ASSERT_TRUE(form.Init());
      ASSERT_TRUE(form.Open());
      const QString said = movable ? SplitMessageMarkup(GetEventMessage(9997, {store, kept})).Text
                                   : SplitMessageMarkup(GetEventMessage(9908, {store})).Text;
      EXPECT_EQ(Ui.TakeShownTexts(), QStringList{said});
      form.UserPrefs().CardPrefs.TabMaxWidth = 323;
      form.close();
    }
    EXPECT_TRUE(Ui.TakeShownTexts().isEmpty());
    if (movable) {
      EXPECT_EQ(StoredTabMaxWidth(), 323);
      EXPECT_TRUE(QFileInfo(kept + QStringLiteral("/Velkor7")).isDir());
      // The next start reads the new store without a word.
      Product.Init();
      EXPECT_TRUE(Ui.TakeShownTexts().isEmpty());
    } else {
      EXPECT_NE(StoredTabMaxWidth(), 323);
      EXPECT_TRUE(QFileInfo(store + QStringLiteral("/Velkor7")).isDir());
      EXPECT_EQ(QFileInfo(kept).size(), 0);
    }
  }
}
