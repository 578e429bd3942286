// The repository root: data warehouses listed from the connection files of the program's,
// the user's and all users' folders, the default connection, the default data warehouse of
// the home folder, and the demo.
#include <QDir>
#include <QFile>

#include "repository/connection.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Gives each test its own program, home, user's and all users' folders: SetUp points the product's
// paths and two environment variables below Path(), WriteConnection fills those folders with
// connection files, and the test opens a TSRepository on them and reads back its list. These
// paths, variables and the demo activation belong to the whole process, so SetUp saves the first
// two kinds and TearDown puts them back; a test that left them changed would alter the next one's
// list.
class RepositoryRootTest : public RepositoryTest {
 protected:
  void SetUp() override {
    savedAppPath = Product().AppPath;
    savedHomePath = Product().HomePath;
    Product().AppPath = Path(u"program"_s);
    Product().HomePath = Path(u"home"_s);
    for (const QString& folder : {u"program"_s, u"home"_s, u"allusers/Tolvar"_s}) QDir().mkpath(Path(folder));
    // The home folder holds a data warehouse: its configuration.
    QDir().mkpath(Path(u"home/System"_s));
    // The file stays empty. Its presence alone makes the home folder count as a data warehouse,
    // and the test that removes it sees the home folder vanish from the list.
    QFile configuration(Path(u"home/System/Datawarehouse.conf"_s));
    EXPECT_TRUE(configuration.open(QIODevice::WriteOnly));
    // Read before the qputenv calls below, which overwrite both variables.
    savedHome = qEnvironmentVariable("HOME");
    savedConfigDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    qputenv("HOME", Path(u"user"_s).toLocal8Bit());
    QDir().mkpath(Path(u"user"_s));
    qputenv("XDG_CONFIG_DIRS", Path(u"allusers"_s).toLocal8Bit());
  }
  void TearDown() override {
    Product().AppPath = savedAppPath;
    Product().HomePath = savedHomePath;
    qputenv("HOME", savedHome.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", savedConfigDirs.toLocal8Bit());
    // The activation is static and outlives the repository of the test that set it. Left in place,
    // it could add the demo to a later test's count.
    TSRepository::SetDemoActivation(nullptr);
  }

  // A connection file: its home path and whether it allows LAN and socket mode.
  void WriteConnection(const QString& AFolder, const QString& AName, const QString& AHomePath, bool ALan = true,
                       bool ASocket = false) {
    // The code is the upper case of AName while the file keeps its case: "sales" gives the code
    // SALES in sales.conn. The ASSERT at the end leaves only this helper, so after a failed save
    // the test still runs on, with the failure recorded.
    TSConnection connection;
    connection.SetCode(AName.toUpper());
    connection.HomePath = AHomePath;
    // Starts from no modes, so that the two flags alone decide: false, true gives a connection
    // with socket mode only.
    connection.ConnectionModes.Clear();
    if (ALan) connection.ConnectionModes.Include(TSConnectionMode::cmLan);
    if (ASocket) connection.ConnectionModes.Include(TSConnectionMode::cmSocket);
    ASSERT_TRUE(connection.SaveToProductFile(TSProductFileKind::pfkConnection, Path(AFolder) + u'/' + AName + u".conn"_s));
  }

  // Finds a listed connection by file name, whatever its position. The first match wins, so it
  // suits only names used once in a test, unlike the two sales.conn below. A missing name throws,
  // which ends the test as a failure instead of handing back a null. Fetch the reference again
  // after Close, which empties the list.
  TSConnection& ConnectionOf(const TSRepository& ARepository, const QString& AFileName) {
    for (TSObject* item : ARepository.Datawarehouses) {
      TSConnection& connection = *static_cast<TSDatawarehouse*>(item)->Connection;
      if (connection.FileName() == AFileName) return connection;
    }
    throw std::runtime_error("no such connection");
  }

  // Filled by SetUp before it changes anything, read only by TearDown.
  QString savedAppPath;
  QString savedHomePath;
  QString savedHome;
  QString savedConfigDirs;
};

}  // namespace

// No file is written here, yet the entry carries the file name Datawarehouse.conn and the default
// option: the repository makes this connection itself from the home folder.
TEST_F(RepositoryRootTest, WithoutConnectionFilesTheHomeFolderIsTheDefault) {
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  ASSERT_EQ(repository.Datawarehouses.Count(), 1);
  const TSConnection& connection = *static_cast<TSDatawarehouse*>(repository.Datawarehouses.Item(0))->Connection;
  EXPECT_EQ(connection.FileName(), u"Datawarehouse.conn"_s);
  EXPECT_EQ(connection.Options, TSConnectionOptions{TSConnectionOption::coDefault});
  EXPECT_EQ(connection.HomePath, Path(u"home"_s));
  repository.Close();
  EXPECT_EQ(repository.Datawarehouses.Count(), 0);
}

TEST_F(RepositoryRootTest, AHomeFolderWithoutADatawarehouseIsNotListed) {
  // The program's folder of a build holds only the demo: the demo alone is listed.
  ASSERT_TRUE(QFile::remove(Path(u"home/System/Datawarehouse.conf"_s)));
  // The demo gets a System folder but no configuration file, and is listed all the same.
  QDir().mkpath(Product().DemoPath() + u"/System"_s);
  TSRepository::SetDemoActivation([] { return true; });
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  ASSERT_EQ(repository.Datawarehouses.Count(), 1);
  EXPECT_TRUE(static_cast<TSDatawarehouse*>(repository.Datawarehouses.Item(0))->IsDemo);
}

TEST_F(RepositoryRootTest, TheFirstLanConnectionOfTheHomeFolderIsTheDefault) {
  // The same file name in the program folder and the user's: two data warehouses.
  WriteConnection(u"program"_s, u"sales"_s, Path(u"home"_s));
  // This path differs from the home folder's only in case.
  WriteConnection(u"user"_s, u"sales"_s, Path(u"HOME"_s));
  WriteConnection(u"user"_s, u"remote"_s, {}, false, true);
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  // Three files give three entries. The home folder's own data warehouse is not added as a fourth,
  // since the program's sales.conn already stands for it.
  ASSERT_EQ(repository.Datawarehouses.Count(), 3);
  int defaults = 0;
  for (TSObject* item : repository.Datawarehouses) {
    const TSConnection& connection = *static_cast<TSDatawarehouse*>(item)->Connection;
    if (connection.Options.Contains(TSConnectionOption::coDefault)) ++defaults;
  }
  EXPECT_EQ(defaults, 1);
  // The checks by index rely on the listing order: the program folder's files come first, then the
  // user's at 1 and 2.
  const TSConnection& program = *static_cast<TSDatawarehouse*>(repository.Datawarehouses.Item(0))->Connection;
  EXPECT_EQ(program.Options, (TSConnectionOptions{TSConnectionOption::coDefault, TSConnectionOption::coLegacy}));
  // The user's files know where they live.
  for (int i = 1; i < 3; ++i) {
    const TSConnection& user = *static_cast<TSDatawarehouse*>(repository.Datawarehouses.Item(i))->Connection;
    EXPECT_TRUE(user.Options.Contains(TSConnectionOption::coUserHomePath));
    EXPECT_FALSE(user.Options.Contains(TSConnectionOption::coDefault));
  }
}

// An empty home path on a LAN connection is filled with the home folder, and the connection takes
// the default's place, so the count stays at the two files written. Its options become exactly the
// default one, without coUserHomePath, although the file lies in the user's folder.
TEST_F(RepositoryRootTest, ALanConnectionWithoutHomeBecomesTheDefault) {
  WriteConnection(u"user"_s, u"remote"_s, {}, false, true);
  WriteConnection(u"user"_s, u"nohome"_s, {});
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  EXPECT_EQ(repository.Datawarehouses.Count(), 2);
  const TSConnection& socket = ConnectionOf(repository, u"remote.conn"_s);
  EXPECT_FALSE(socket.Options.Contains(TSConnectionOption::coDefault));
  const TSConnection& lan = ConnectionOf(repository, u"nohome.conn"_s);
  EXPECT_EQ(lan.Options, TSConnectionOptions{TSConnectionOption::coDefault});
  EXPECT_EQ(lan.HomePath, Path(u"home"_s));
}

// Socket-only connections are never the default, not even one that names the program's home
// folder first: the home folder's own data warehouse is added after them.
TEST_F(RepositoryRootTest, ASocketOnlyConnectionNeverBecomesTheDefault) {
  WriteConnection(u"program"_s, u"remote"_s, Path(u"home"_s), false, true);
  WriteConnection(u"user"_s, u"remote2"_s, {}, false, true);
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  // Two files plus the entry added for the home folder.
  ASSERT_EQ(repository.Datawarehouses.Count(), 3);
  for (const QString& name : {u"remote.conn"_s, u"remote2.conn"_s}) {
    const TSConnection& socket = ConnectionOf(repository, name);
    EXPECT_FALSE(socket.Options.Contains(TSConnectionOption::coDefault)) << name.toStdString();
  }
  // The home path is filled in only for the connection that becomes the default; this one stays
  // empty.
  EXPECT_TRUE(ConnectionOf(repository, u"remote2.conn"_s).HomePath.isEmpty());
  EXPECT_EQ(ConnectionOf(repository, u"Datawarehouse.conn"_s).Options,
            TSConnectionOptions{TSConnectionOption::coDefault});
}

TEST_F(RepositoryRootTest, UnreadableAndUntrustedConnectionFilesAreSkipped) {
  QFile damaged(Path(u"program/damaged.conn"_s));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a connection");
  // Closed before the repository opens, so that the bytes are on disk when it reads the file.
  damaged.close();
  WriteConnection(u"allusers/Tolvar"_s, u"shared"_s, Path(u"elsewhere"_s));
  // Others may write to the folder now. The connection file is written before this, and is itself
  // well formed: the folder's permissions alone keep it out of the list.
  QFile::setPermissions(Path(u"allusers/Tolvar"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                       QFileDevice::WriteOther | QFileDevice::ExeOther);
  TSRepository repository;
  // Skipped files do not make Open fail.
  ASSERT_TRUE(repository.Open());
  // Only the home folder's own data warehouse: a folder anyone can write plants nothing.
  ASSERT_EQ(repository.Datawarehouses.Count(), 1);
  EXPECT_EQ(ConnectionOf(repository, u"Datawarehouse.conn"_s).HomePath, Path(u"home"_s));

  // Takes away only the others' right to write. The same file is then listed after a new Open,
  // which shows that the permissions were what hid it.
  QFile::setPermissions(Path(u"allusers/Tolvar"_s),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther);
  repository.Close();
  ASSERT_TRUE(repository.Open());
  const TSConnection& shared = ConnectionOf(repository, u"shared.conn"_s);
  EXPECT_EQ(shared.Options,
            (TSConnectionOptions{TSConnectionOption::coUserHomePath, TSConnectionOption::coAllUsersHomePath}));
}

// The demo needs both its folder and an activation that answers true. The steps try the folder
// alone (1 entry), both (2, the demo last) and the activation alone (1 again).
TEST_F(RepositoryRootTest, TheDemoIsListedWhenTheUserWantsIt) {
  QDir().mkpath(Product().DemoPath());
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  EXPECT_EQ(repository.Datawarehouses.Count(), 1);
  repository.Close();
  TSRepository::SetDemoActivation([] { return true; });
  ASSERT_TRUE(repository.Open());
  ASSERT_EQ(repository.Datawarehouses.Count(), 2);
  const auto* demo = static_cast<TSDatawarehouse*>(repository.Datawarehouses.Item(1));
  EXPECT_TRUE(demo->IsDemo);
  EXPECT_EQ(demo->GetCode(), u"DEMO"_s);
  EXPECT_EQ(demo->GetDescription(), u"Demo"_s);
  EXPECT_EQ(demo->Connection->GetCode(), u"DEMO"_s);
  EXPECT_EQ(demo->Connection->ConnectionModes, TSConnectionModes{TSConnectionMode::cmLan});
  EXPECT_EQ(demo->Connection->HomePath, Product().HomePath + u"/Demo"_s);
  repository.Close();
  // Without its folder there is no demo.
  QDir(Product().DemoPath()).removeRecursively();
  ASSERT_TRUE(repository.Open());
  EXPECT_EQ(repository.Datawarehouses.Count(), 1);
}

// A name is looked for in the data warehouse, then in its connection, and the code at last in the
// company signature. The code goes from the signature to CONN to DW as each level is filled. No
// repository is opened.
TEST_F(RepositoryRootTest, DatawarehouseNamesFallBackToItsConnection) {
  TSDatawarehouse datawarehouse;
  EXPECT_EQ(datawarehouse.GetCode(), Product().CompanySignature.toUpper());
  datawarehouse.Connection->SetCode(u"CONN"_s);
  datawarehouse.Connection->SetName(u"Connessione vendite"_s);
  EXPECT_EQ(datawarehouse.GetCode(), u"CONN"_s);
  EXPECT_EQ(datawarehouse.GetDescription(), u"Connessione vendite"_s);
  datawarehouse.SetCode(u"DW"_s);
  datawarehouse.SetName(u"Vendite"_s);
  EXPECT_EQ(datawarehouse.GetCode(), u"DW"_s);
  EXPECT_EQ(datawarehouse.GetCaption(), u"Vendite"_s);
  datawarehouse.Connection->SetFileName(u"vendite-2024.conn"_s);
  // The file name now wins over the data warehouse's own name, without its extension:
  // vendite-2024.conn gives vendite-2024 instead of Vendite.
  datawarehouse.Connection->UseFileName = true;
  EXPECT_EQ(datawarehouse.GetCaption(), u"vendite-2024"_s);
}
