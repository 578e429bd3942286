// The repository root: the data warehouses listed from connection files, the default one
// of the program's home folder and the demo.
#include "repository/repository.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include "foundation/identity.h"
#include "repository/connection.h"
#include "repository/datawarehouse.h"

// Builds the list of data warehouses a user can choose from when the repository opens, and empties
// it on closing. Connection files are gathered from the program's folder, the user's home and the
// folder of all users, in that order, and each one that loads becomes a listed data warehouse. The
// first suitable LAN connection becomes the default; when none qualifies, one is made from the
// program's home folder. The demo comes last, if a process-wide callback agrees to it. Opening
// must start from an empty list, and closing closes the data warehouses before freeing them.
TS_REGISTER_TAGFILE_CLASS(TSRepository);

namespace {

// The static lives inside the function so that it is constructed on first use, and a callback can
// be installed at any point of start-up.
std::function<bool()>& DemoActivation() {
  static std::function<bool()> activation;
  return activation;
}

// The folders connection files are looked up in, by number: the program's, the user's
// home and all users' folder.
enum TSConnectionFolder { cfProgram = 0, cfUserHome = 1, cfAllUsers = 2 };

struct TSConnectionFile {
  QString FilePath;
  TSConnectionFolder Folder;
};

QList<TSConnectionFile> CollectConnectionFiles() {
  const QString pattern = u'*' + TSProduct::GetProductFileExt(TSProductFileKind::pfkConnection, true);
  QList<TSConnectionFile> result;
  // Indexed by TSConnectionFolder, so the order here must follow the numbers of that enumeration.
  // It also decides precedence, as InternalOpen gives the default to the first suitable file.
  const QString folders[] = {Product().AppPath, GetUserHomePath(), GetAllUsersProfilePath()};
  for (int folder = cfProgram; folder <= cfAllUsers; ++folder) {
    // An empty path would make QDir look in the current directory.
    if (folders[folder].isEmpty()) continue;
    const QDir dir(folders[folder]);
    // The folder is checked as well as each file, because whoever can write to a folder can
    // replace the files in it.
    if (folder == cfAllUsers && !IsTrustedSharedFile(dir.path())) continue;
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Unsorted)) {
      const QString path = dir.filePath(name);
      if (folder == cfAllUsers && !IsTrustedSharedFile(path)) continue;
      result.append({path, TSConnectionFolder(folder)});
    }
  }
  return result;
}

// Compares the text only, without looking at the disk: "/Data/home/" and "/data/x/../home" count
// as the same.
bool SamePath(const QString& APath1, const QString& APath2) {
  return QDir::cleanPath(APath1).compare(QDir::cleanPath(APath2), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool IsTrustedSharedFile(const QString& AFilePath) {
  const QFileInfo info(AFilePath);
  if (!info.exists()) return false;
  // A file with mode 0644 owned by the administrator passes; with mode 0664 the group's write bit
  // rejects it, whoever the owner is.
  const uint owner = info.ownerId();
  if (owner != 0 && owner != uint(geteuid())) return false;
  return !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

TSRepository::TSRepository(TSObject* AOwner) : TSRepositoryObject(AOwner) {}

// Closes here, while Datawarehouses still exists and virtual calls still reach this class's
// overrides.
TSRepository::~TSRepository() { Close(); }

void TSRepository::SetDemoActivation(std::function<bool()> AActivation) { DemoActivation() = std::move(AActivation); }

// Without an installed callback the first operand is false, and nothing is called.
bool TSRepository::DemoActivated() { return DemoActivation() && DemoActivation()(); }

void TSRepository::Clear() {
  inherited::Clear();
  Datawarehouses.Clear();
}

bool TSRepository::InternalOpen() {
  try {
    // An exception below leaves the data warehouses added so far in the list, so each opening
    // starts by dropping them.
    Datawarehouses.Clear();
    const TSProduct& product = Product();
    bool searching = true;
    for (const TSConnectionFile& file : CollectConnectionFiles()) {
      auto datawarehouse = std::make_unique<TSDatawarehouse>();
      TSConnection& connection = *datawarehouse->Connection;
      int version = 0;
      if (!connection.LoadFromProductFile(TSProductFileKind::pfkConnection, version, file.FilePath)) continue;
      connection.SetFileName(QFileInfo(file.FilePath).fileName());
      // The options tell the connection which folder its file lives in.
      switch (file.Folder) {
        case cfProgram:
          connection.Options.Clear();
          break;
        case cfUserHome:
          connection.Options.Include(TSConnectionOption::coUserHomePath);
          break;
        case cfAllUsers:
          connection.Options.Include(TSConnectionOption::coUserHomePath);
          connection.Options.Include(TSConnectionOption::coAllUsersHomePath);
          break;
      }
      TSDatawarehouse* added = Datawarehouses.AddOwned(std::move(datawarehouse));
      TSConnection& listed = *added->Connection;
      // Once a default is found, later files are still listed but their home path and options stay
      // as they are.
      if (!searching || !listed.ConnectionModes.Contains(TSConnectionMode::cmLan)) continue;
      // A LAN connection that names no home folder takes the program's.
      if (listed.HomePath.isEmpty()) {
        listed.HomePath = LocalPathToUNCPath(product.HomePath, false);
        listed.Options = TSConnectionOptions{TSConnectionOption::coDefault};
      } else if (SamePath(LocalPathToUNCPath(listed.HomePath, false), LocalPathToUNCPath(product.HomePath, false)) ||
                 SamePath(UNCPathToLocalPath(listed.HomePath), UNCPathToLocalPath(product.HomePath))) {
        // The connection names the program's home folder itself. Both the UNC and the local forms
        // are compared, since the two paths may be written differently.
        listed.Options = TSConnectionOptions{TSConnectionOption::coDefault, TSConnectionOption::coLegacy};
      }
      if (listed.Options.Contains(TSConnectionOption::coDefault)) searching = false;
    }
    if (searching) {
      QString homePath = product.HomePath;
      if (!QDir(homePath).exists()) homePath = UNCPathToLocalPath(homePath);
      if (!homePath.isEmpty() && QDir(homePath).exists()) {
        auto datawarehouse = std::make_unique<TSDatawarehouse>();
        TSConnection& connection = *datawarehouse->Connection;
        connection.HomePath = homePath;
        connection.ConnectionModes = TSConnectionModes{TSConnectionMode::cmLan};
        connection.SetFileName(datawarehouse->GetFileName(TSProductFileKind::pfkConnection));
        connection.Options = TSConnectionOptions{TSConnectionOption::coDefault};
        // A connection file already there is found at the next start. A home folder without
        // a data warehouse's configuration (the program's folder of a build, which holds
        // only the demo) offers nothing that could open, and would hide the demo from the
        // automatic opening at start-up.
        const bool configured =
            QFileInfo::exists(datawarehouse->GetProductFilePath(TSProductFileKind::pfkConfiguration));
        if (configured && !QFileInfo::exists(connection.GetProductFilePath()))
          Datawarehouses.AddOwned(std::move(datawarehouse));
      }
    }
    // Independent of the search above, so the demo can be listed beside a default or alone.
    if (DemoActivated() && QDir(product.DemoPath()).exists()) Datawarehouses.AddOwned(CreateDemoDatawarehouse());
    // An empty list is still a successful opening; only an exception makes it fail.
    return true;
  } catch (...) {
    return false;
  }
}

void TSRepository::InternalClose() {
  Datawarehouses.CloseObjects();
  Clear();
}
