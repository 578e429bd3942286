// The datawarehouse connection: modes, folders, persistence and the choice of mode.
#include "data/connection.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/identity.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"

using namespace Qt::StringLiterals;

// Decides how the datawarehouse is reached, builds the file paths that depend on that and saves
// the settings as tags. Open wraps InternalOpen, which picks LAN or socket mode from the allowed
// ConnectionModes and the home folder, and records the outcome in States. The path methods look at
// the allowed modes, not at the mode InternalOpen picked, so they do not need an open connection.
// WriteTags and ReadTag must stay in step, with the modes packed into one short string of digits.
TS_REGISTER_TAGFILE_CLASS(TSConnection);

TSConnection::TSConnection() : DefaultLanguageLocaleId(Product().LocaleID()) {}

TSConnection::~TSConnection() = default;

// completeBaseName drops the folder and only the last suffix: "a/sales.north.dat" gives
// "sales.north".
QString TSConnection::GetCaption() const {
  if (UseFileName) return QFileInfo(FFileName).completeBaseName();
  return GetDescription();
}

// The digits stand for LAN, socket and forced input, in that order: "101" is LAN allowed, socket
// not, input forced. SetConnectionModeParams reads them by position, so the order is part of the
// stored format.
QString TSConnection::ConnectionModeParams() const {
  const auto digit = [](bool AOn) { return AOn ? u'1' : u'0'; };
  return QString(digit(ConnectionModes.Contains(TSConnectionMode::cmLan))) +
         digit(ConnectionModes.Contains(TSConnectionMode::cmSocket)) + digit(ForceConnectionModeInput);
}

// Missing digits count as off, so "11" allows both modes without forced input. The third digit
// counts only when the string is exactly three long.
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
  if (!ConnectionModes.Contains(TSConnectionMode::cmLan)) return {};
  return PublicPath() + u'/' + AUserCaption;
}

QString TSConnection::GetUserFilePath(const QString& AUserCaption, const QString& ADatamartCode,
                                      TSProductFileKind AProductFileKind) const {
  // Tested here as well, since an empty folder path would otherwise still yield a path starting at
  // the root.
  if (!ConnectionModes.Contains(TSConnectionMode::cmLan)) return {};
  return GetUserFolderPath(AUserCaption) + u'/' + ADatamartCode + TSProduct::GetProductFileExt(AProductFileKind, true);
}

QString TSConnection::GetProductFilePath() const {
  QString folder = Product().AppPath;
  // coAllUsersHomePath has an effect only together with coUserHomePath; without the latter the
  // file lies in AppPath.
  if (Options.Contains(TSConnectionOption::coUserHomePath))
    folder = Options.Contains(TSConnectionOption::coAllUsersHomePath) ? GetAllUsersProfilePath() : GetUserHomePath();
  return folder + u'/' + FFileName;
}

bool TSConnection::Open() {
  if (Opened()) return true;
  States.Include(TSObjectState::osOpening);
  const bool ok = InternalOpen();
  States.Exclude(TSObjectState::osOpening);
  if (ok) {
    States.Include(TSObjectState::osOpened);
    States.Exclude(TSObjectState::osOpenFailed);
  } else {
    // Close does nothing unless osOpened is set, so whatever a failed attempt left behind is
    // released here.
    InternalClose();
    States.Include(TSObjectState::osOpenFailed);
  }
  return ok;
}

void TSConnection::Close() {
  if (!Opened()) return;
  InternalClose();
  States.Exclude(TSObjectState::osOpened);
}

bool TSConnection::InternalOpen() {
  const bool lanAllowed = ConnectionModes.Contains(TSConnectionMode::cmLan);
  const bool socketAllowed = ConnectionModes.Contains(TSConnectionMode::cmSocket);
  TSDataAccessUI* ui = DataAccessUI();
  bool ok = false;
  if (lanAllowed && socketAllowed && (ForceConnectionModeInput || (ui && ui->IsCtrlKeyPressed()))) {
    TSConnectionMode mode = FConnectionMode;
    // FConnectionMode keeps its earlier value, and Open still sets osOpenFailed.
    if (!ui || !ui->InputConnectionMode(mode)) return false;  // cancelled: no message
    FConnectionMode = mode;
    ok = mode == TSConnectionMode::cmSocket || CheckHomePath();
  } else {
    if (socketAllowed) {
      FConnectionMode = TSConnectionMode::cmSocket;
      ok = true;
    }
    // Tested after socket so that LAN wins when both are allowed and the home folder exists.
    if (lanAllowed && CheckHomePath()) {
      FConnectionMode = TSConnectionMode::cmLan;
      ok = true;
    }
  }
  // The remote access client comes with its own part of the program; until then socket
  // mode cannot connect.
  if (ok && FConnectionMode == TSConnectionMode::cmSocket) ok = false;
  if (!ok) NotifyEvent(9012, {GetDatawarehouseDescription()});
  return ok;
}

void TSConnection::Clear() {
  inherited::Clear();
  UserCode.clear();
  Password.clear();
}

void TSConnection::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(tagDefaultLanguageLocaleId, DefaultLanguageLocaleId);
  // A default connection stores no home path, so reading its tags leaves HomePath as it was.
  if (!Options.Contains(TSConnectionOption::coDefault)) ATagFile.AppendString(tagHomePath, HomePath);
  ATagFile.AppendString(tagIPAddress, IPAddress);
  ATagFile.AppendInteger(tagIPPort, IPPort);
  ATagFile.AppendString(tagConnectionModeParams, ConnectionModeParams());
  ATagFile.AppendBoolean(tagUseFileName, UseFileName);
  inherited::WriteTags(ATagFile);
}

bool TSConnection::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case tagDefaultLanguageLocaleId: DefaultLanguageLocaleId = ATagFile.NextInteger(); return true;
    case tagHomePath: HomePath = ATagFile.NextString(); return true;
    case tagIPAddress: IPAddress = ATagFile.NextString(); return true;
    case tagIPPort: IPPort = quint16(ATagFile.NextInteger()); return true;
    case tagConnectionModeParams: SetConnectionModeParams(ATagFile.NextString()); return true;
    case tagUseFileName: UseFileName = ATagFile.NextBoolean(); return true;
    // Tags not known here go to the base class, whose result tells the caller whether the tag was
    // taken.
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
