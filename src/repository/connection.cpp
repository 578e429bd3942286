// The datawarehouse connection: modes, folders, persistence and the choice of mode.
#include "repository/connection.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/identity.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "repository/datawarehouse.h"
#include "repository/remoteaccess.h"
#include "repository/repositorykind.h"

using namespace Qt::StringLiterals;

// Decides how a datawarehouse is reached, through a home folder (cmLan) or a remote access client
// (cmSocket), and keeps the settings for it in a connection file. ConnectionModes says what is
// allowed, while FConnectionMode holds what InternalOpen chose. In socket mode InternalOpen also
// creates the client, which InternalClose disconnects and frees. UpdateFile copies the
// datawarehouse's code, name and language into the connection and saves it when they differ.
TS_REGISTER_TAGFILE_CLASS(TSConnection);

TSConnection::TSConnection(TSObject* AOwner)
    : TSDatawarehouseNameObject(AOwner), DefaultLanguageLocaleId(Product().LocaleID()) {}

TSConnection::~TSConnection() { Close(); }

QString TSConnection::GetDescription() const {
  const QString name = GetName();
  return name.isEmpty() ? GetRepositoryObjectKindCaption(TSRepositoryObjectKind::rokConnection) : name;
}

QString TSConnection::GetDatawarehouseDescription() const {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  return datawarehouse ? datawarehouse->GetDescription() : GetDescription();
}

// Only the last extension is dropped: a file named "sales.north.abc" gives "sales.north".
QString TSConnection::GetCaption() const {
  if (UseFileName) return QFileInfo(FFileName).completeBaseName();
  return GetDescription();
}

// Three digits in fixed order: LAN, socket, forced choice. LAN alone gives "100", both modes with
// a forced choice "111". SetConnectionModeParams reads the same positions.
QString TSConnection::ConnectionModeParams() const {
  const auto digit = [](bool AOn) { return AOn ? u'1' : u'0'; };
  return QString(digit(ConnectionModes.Contains(TSConnectionMode::cmLan))) +
         digit(ConnectionModes.Contains(TSConnectionMode::cmSocket)) + digit(ForceConnectionModeInput);
}

// Shorter strings are accepted and missing digits count as off: "11" allows both modes without
// forcing the choice. The third digit counts only when the length is exactly three.
void TSConnection::SetConnectionModeParams(const QString& AParams) {
  ConnectionModes.Clear();
  if (AParams.size() >= 1 && AParams[0] == u'1') ConnectionModes.Include(TSConnectionMode::cmLan);
  if (AParams.size() >= 2 && AParams[1] == u'1') ConnectionModes.Include(TSConnectionMode::cmSocket);
  ForceConnectionModeInput = AParams.size() == 3 && AParams[2] == u'1';
}

bool TSConnection::CheckHomePath() {
  if (!HomePath.isEmpty() && QDir(HomePath).exists()) return true;
  // The local form of a network path is the path itself here: nothing else to try.
  return false;
}

QString TSConnection::GetUserFolderPath(const QString& AUserCaption) const {
  // Tests the allowed modes, not the one in use, so a connection opened by socket still gives a
  // path if LAN is allowed too.
  if (!ConnectionModes.Contains(TSConnectionMode::cmLan)) return {};
  return PublicPath() + u'/' + AUserCaption;
}

QString TSConnection::GetUserFilePath(const QString& AUserCaption, const QString& ADatamartCode,
                                      TSProductFileKind AProductFileKind) const {
  // Repeated here because an empty folder from GetUserFolderPath would otherwise yield a path
  // starting at the root.
  if (!ConnectionModes.Contains(TSConnectionMode::cmLan)) return {};
  return GetUserFolderPath(AUserCaption) + u'/' + ADatamartCode + TSProduct::GetProductFileExt(AProductFileKind, true);
}

QString TSConnection::GetProductFilePath() const {
  QString folder = Product().AppPath;
  // coAllUsersHomePath has an effect only together with coUserHomePath; without the latter the
  // application's folder is used.
  if (Options.Contains(TSConnectionOption::coUserHomePath))
    folder = Options.Contains(TSConnectionOption::coAllUsersHomePath) ? GetAllUsersProfilePath() : GetUserHomePath();
  return folder + u'/' + FFileName;
}

QString TSConnection::GetProductFilePath(TSProductFileKind AProductFileKind, const QString& AFileName) const {
  if (AProductFileKind != TSProductFileKind::pfkConnection) return {};
  if (AFileName.isEmpty()) return GetProductFilePath();
  const QString path = GetProductFilePath();
  // Swaps the last part of the path and keeps the slash: "/data/a.x" with "b.x" becomes
  // "/data/b.x".
  return path.left(path.lastIndexOf(u'/') + 1) + AFileName;
}

QString TSConnection::GetFileName(TSProductFileKind AProductFileKind) const {
  return AProductFileKind == TSProductFileKind::pfkConnection ? FFileName : QString();
}

// True also when there is nothing to save, so false means that the save itself failed.
bool TSConnection::UpdateFile() {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (!datawarehouse || datawarehouse->IsDemo) return true;
  const quint32 localeId = datawarehouse->GetDefaultLanguageLocaleId();
  // Descriptions are compared rather than names, so an unnamed connection is compared by its
  // kind's caption. A connection marked coLegacy is saved even when everything matches.
  if (GetCode() == datawarehouse->GetCode() && GetDescription() == datawarehouse->GetDescription() &&
      quint32(DefaultLanguageLocaleId) == localeId && !Options.Contains(TSConnectionOption::coLegacy))
    return true;
  SetCode(datawarehouse->GetCode());
  SetName(datawarehouse->GetName());
  DefaultLanguageLocaleId = qint32(localeId);
  return SaveToProductFile(TSProductFileKind::pfkConnection);
}

bool TSConnection::InternalOpen() {
  const bool lanAllowed = ConnectionModes.Contains(TSConnectionMode::cmLan);
  const bool socketAllowed = ConnectionModes.Contains(TSConnectionMode::cmSocket);
  TSDataAccessUI* ui = DataAccessUI();
  bool ok = false;
  if (lanAllowed && socketAllowed && (ForceConnectionModeInput || (ui && ui->IsCtrlKeyPressed()))) {
    // The dialog works on a copy, so cancelling leaves FConnectionMode as it was.
    TSConnectionMode mode = FConnectionMode;
    if (!ui || !ui->InputConnectionMode(GetDatawarehouse(), mode)) return false;  // cancelled: no message
    FConnectionMode = mode;
    // A LAN choice made by hand does not fall back to the socket when the home folder is missing;
    // it ends in the message below.
    ok = mode == TSConnectionMode::cmSocket || CheckHomePath();
  } else {
    if (socketAllowed) {
      FConnectionMode = TSConnectionMode::cmSocket;
      ok = true;
    }
    // Tested second so that LAN wins when both modes are allowed and the home folder exists. If
    // the folder is missing, the socket chosen above stands; with LAN alone, ok remains false.
    if (lanAllowed && CheckHomePath()) {
      FConnectionMode = TSConnectionMode::cmLan;
      ok = true;
    }
  }
  if (!ok) {
    NotifyEvent(9012, {GetDatawarehouseDescription()});
    return false;
  }
  if (FConnectionMode == TSConnectionMode::cmSocket) {
    // The client shows why it could not connect.
    FRemoteAccessClient = std::make_unique<TSRemoteAccessClient>(GetDatawarehouse());
    if (!FRemoteAccessClient->Connect()) {
      // Dropped on failure, so that a client is held only after a successful Connect and
      // InternalClose has nothing to disconnect.
      FRemoteAccessClient.reset();
      return false;
    }
  }
  return true;
}

// Does nothing in LAN mode or when called twice, as there is no client then.
void TSConnection::InternalClose() {
  if (!FRemoteAccessClient) return;
  FRemoteAccessClient->Disconnect();
  FRemoteAccessClient.reset();
}

void TSConnection::Clear() {
  inherited::Clear();
  Credentials = {};
}

void TSConnection::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendInteger(tagDefaultLanguageLocaleId, DefaultLanguageLocaleId);
  // With coDefault the tag is left out, and reading such a file leaves HomePath at the value it
  // already has.
  if (!Options.Contains(TSConnectionOption::coDefault)) ATagFile.AppendString(tagHomePath, HomePath);
  ATagFile.AppendString(tagIPAddress, IPAddress);
  ATagFile.AppendInteger(tagIPPort, IPPort);
  ATagFile.AppendString(tagConnectionModeParams, ConnectionModeParams());
  ATagFile.AppendBoolean(tagUseFileName, UseFileName);
  // The login credentials stay in memory: the password typed at login is never stored.
}

bool TSConnection::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case tagDefaultLanguageLocaleId: DefaultLanguageLocaleId = ATagFile.NextInteger(); return true;
    case tagHomePath: HomePath = ATagFile.NextString(); return true;
    case tagIPAddress: IPAddress = ATagFile.NextString(); return true;
    case tagIPPort: IPPort = quint16(ATagFile.NextInteger()); return true;
    case tagConnectionModeParams: SetConnectionModeParams(ATagFile.NextString()); return true;
    case tagUseFileName: UseFileName = ATagFile.NextBoolean(); return true;
    default: return false;
  }
}
