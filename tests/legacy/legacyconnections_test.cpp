// The previous version's connections, from keys the test writes where its registry keys
// stand: which are imported, where their files land, and what a fresh repository lists.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "foundation/product.h"
#include "legacy/legacyconnections.h"
#include "platform/registry.h"
#include "repository/connection.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"

using namespace Qt::StringLiterals;

namespace {

const QString ConnectionsKey = u"\\SOFTWARE\\Tolvar\\Pellam\\Connections"_s;

// One value of a connection key: a string, or an integer when Text is null.
struct TSLegacyValue {
  const char* Name;
  const char* Text;
  int Integer = 0;
};

class LegacyConnections : public testing::Test {
 protected:
  void SetUp() override {
    TSRegistry().DeleteKey(u"\\SOFTWARE\\Tolvar\\Pellam"_s);
    for (const QString& name : QDir::home().entryList({u"*.conn"_s, u"*.hist"_s}, QDir::Files))
      QFile::remove(QDir::home().filePath(name));
  }
  static void WriteConnection(const QString& ACode, std::initializer_list<TSLegacyValue> AValues) {
    TSRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ConnectionsKey + u'\\' + ACode, true));
    for (const TSLegacyValue& v : AValues) {
      if (v.Text)
        registry.WriteString(QString::fromUtf8(v.Name), QString::fromUtf8(v.Text));
      else
        registry.WriteInteger(QString::fromUtf8(v.Name), v.Integer);
    }
  }
  static QStringList Codes(const TSList& AList) {
    QStringList codes;
    for (const TSObject* object : AList) codes << static_cast<const TSDatawarehouse*>(object)->Connection->GetCode();
    return codes;
  }
  static QStringList HomeFiles() { return QDir::home().entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  static QByteArray StoreBytes() {
    QFile file(TSRegistry::StoreFolder() + u"/software.ini"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(LegacyConnections, WithoutThePreviousVersionsKeyNothingHappens) {
  TSList list;
  EXPECT_TRUE(ImportLegacyConnections(list));
  EXPECT_TRUE(list.IsEmpty());
  // Its product key without connections is the same.
  ASSERT_TRUE(TSRegistry().OpenKey(u"\\SOFTWARE\\Tolvar\\Pellam"_s, true));
  EXPECT_TRUE(ImportLegacyConnections(list));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(HomeFiles().isEmpty());
}

TEST_F(LegacyConnections, ImportsWhatThePreviousVersionCouldReachIntoTheHomeFolder) {
  const QByteArray appPath = Product().AppPath.toUtf8();
  const QByteArray appPathOtherCase = Product().AppPath.toUpper().toUtf8() + '/';
  WriteConnection(u"VENDITE"_s, {{"Description", "Vendite Nord"}, {"Modes", "11"}, {"Home", "/srv/vendite"},
                                 {"IP Address", "10.0.0.5"}, {"IP Port", nullptr, 7000}});
  WriteConnection(u"ZERO"_s, {{"Kind", nullptr, 0}, {"Description", "Solo LAN"}, {"Home", "/srv/zero"}});
  WriteConnection(u"SERVIZIO"_s, {{"Kind", nullptr, 1}, {"Description", "Servizio"}, {"Modes", "11"}});
  WriteConnection(u"TESTO"_s, {{"Kind", "0"}, {"Description", "Tipo in testo"}});
  WriteConnection(u"ANONIMA"_s, {{"Modes", "11"}, {"Home", "/srv/anonima"}});
  WriteConnection(u"NESSUNA"_s, {{"Description", "Nessuna modalita"}, {"Modes", "00"}});
  WriteConnection(u"PROGRAMMA"_s, {{"Description", "Programma"}, {"Modes", "10"}, {"Home", appPath.constData()}});
  WriteConnection(u"REMOTA"_s,
                  {{"Description", "Programma remoto"}, {"Modes", "01"}, {"Home", appPathOtherCase.constData()}});
  WriteConnection(u"GIA"_s, {{"Description", "Gia elencata"}});
  WriteConnection(u"FUGA"_s, {{"Description", "../../fuori/evil"}, {"Modes", "10"}, {"Home", "/srv/fuga"}});
  WriteConnection(u"PORTA"_s, {{"Description", "Porta"}, {"Modes", "01"}, {"IP Port", nullptr, 70000}});
  WriteConnection(u"DOPPIA"_s, {{"Description", "Vendite Nord"}, {"Modes", "10"}});

  TSList list;
  auto listed = std::make_unique<TSDatawarehouse>();
  listed->Connection->SetCode(u"GIA"_s);
  list.AddOwned(std::move(listed));
  const QByteArray store = StoreBytes();
  EXPECT_TRUE(ImportLegacyConnections(list));

  EXPECT_EQ(Codes(list), QStringList({"GIA", "VENDITE", "ZERO", "REMOTA", "FUGA"}));
  // No file is written until the user confirms; then, as the connection list's Ok does.
  EXPECT_TRUE(HomeFiles().isEmpty());
  for (int i = 1; i < list.Count(); ++i)
    EXPECT_TRUE(static_cast<TSDatawarehouse*>(list[i])->Connection->SaveToProductFile(TSProductFileKind::pfkConnection));
  // A name made safe names no hidden file.
  EXPECT_EQ(HomeFiles(), QStringList({"Programma remoto.conn", "Solo LAN.conn", "Vendite Nord.conn",
                                      "___.._fuori_evil.conn"}));
  // The previous version's keys are only read.
  EXPECT_EQ(StoreBytes(), store);
  // Nothing goes to the all-users folder.
  EXPECT_TRUE(QDir(qEnvironmentVariable("XDG_CONFIG_DIRS")).isEmpty());

  const auto* vendite = static_cast<const TSDatawarehouse*>(list[1]);
  const TSConnection& connection = *vendite->Connection;
  EXPECT_EQ(connection.GetDescription(), u"Vendite Nord");
  EXPECT_EQ(connection.HomePath, u"/srv/vendite");
  EXPECT_EQ(connection.IPAddress, u"10.0.0.5");
  EXPECT_EQ(connection.IPPort, 7000);
  EXPECT_EQ(connection.ConnectionModeParams().left(2), u"11");
  EXPECT_EQ(connection.Options, TSConnectionOptions{TSConnectionOption::coUserHomePath});
  EXPECT_EQ(connection.GetProductFilePath(), QDir::home().filePath(u"Vendite Nord.conn"_s));
  const auto* zero = static_cast<const TSDatawarehouse*>(list[2]);
  EXPECT_EQ(zero->Connection->ConnectionModeParams().left(2), u"10");
  EXPECT_EQ(zero->Connection->IPPort, 0);
  EXPECT_TRUE(zero->Connection->IPAddress.isEmpty());

  // A fresh repository lists them from their files, as the user's own connections.
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  QStringList found;
  for (const TSObject* object : repository.Datawarehouses) {
    const TSConnection& c = *static_cast<const TSDatawarehouse*>(object)->Connection;
    if (c.Options.Contains(TSConnectionOption::coUserHomePath)) found << c.GetCode();
  }
  found.sort();
  EXPECT_EQ(found, QStringList({"FUGA", "REMOTA", "VENDITE", "ZERO"}));

  // Importing into the repository's list skips every code it lists: only the connection
  // that was listed before, and not in the repository, is new.
  const QStringList files = HomeFiles();
  EXPECT_TRUE(ImportLegacyConnections(repository.Datawarehouses));
  ASSERT_EQ(repository.Datawarehouses.Count(), 5);
  EXPECT_EQ(static_cast<TSDatawarehouse*>(repository.Datawarehouses.Item(4))->Connection->GetProductFilePath(),
            QDir::home().filePath(u"Gia elencata.conn"_s));
  EXPECT_EQ(HomeFiles(), files);
}

}  // namespace
