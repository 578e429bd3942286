// Datamart preferences: construction linked to the defaults, the user's file, opening and
// closing, and their records.
#include "formats/datamartprefs.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/product.h"
#include "formats/builtinstyles.h"
#include "formats/paper.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/presentation.h"
#include "repository/remoteaccess.h"
#include "repository/repositoryhelpers.h"
#include "repository/user.h"

TS_REGISTER_TAGFILE_CLASS(TSDatamartPrefs);

namespace {

TSDatamartPrefsRemote* Remote = nullptr;

// A name that stays one file name inside the user's folder.
QString SafeFileName(QString AName) {
  IsValidFileName(AName, true, true);
  if (AName == u"." || AName == u"..") AName = QStringLiteral("_");
  return AName;
}

}  // namespace

void SetDatamartPrefsRemote(TSDatamartPrefsRemote* ARemote) { Remote = ARemote; }

namespace {

// The preferences through the connection's remote access client, in socket mode.
class TSDatamartPrefsRemoteClient : public TSDatamartPrefsRemote {
 public:
  bool OpenDatamartPrefs(TSDatamartPrefs& APrefs) override {
    TSRemoteAccessClient* client = APrefs.Connection ? APrefs.Connection->RemoteAccessClient() : nullptr;
    const TSDatamart* datamart = APrefs.GetDatamart();
    if (!client || !datamart) return true;
    QByteArray packed;
    if (!client->OpenDatamartPrefs(datamart->GetCode(), packed)) {
      // No preferences yet is a first opening; a failed exchange aborts the open.
      return client->LastReplyCode == TCPReplySuccess && client->Socket.IsOpen();
    }
    if (APrefs.LoadFromStream(packed)) return true;
    if (NotifyEvent(7061, {datamart->GetCode()}) != TSMsgAnswer::Yes) return false;
    APrefs.Clear();
    return true;
  }
  void CloseDatamartPrefs(const TSDatamartPrefs& APrefs) override {
    TSRemoteAccessClient* client = APrefs.Connection ? APrefs.Connection->RemoteAccessClient() : nullptr;
    const TSDatamart* datamart = APrefs.GetDatamart();
    QByteArray packed;
    if (client && datamart && APrefs.SaveToStream(packed)) client->CloseDatamartPrefs(datamart->GetCode(), packed);
  }
};

}  // namespace

void InstallDatamartPrefs(bool AInstall) {
  static TSDatamartPrefsRemoteClient remote;
  if (!AInstall) {
    SetDatamartPrefsCreate(nullptr);
    SetDatamartStylesProvider(nullptr);
    SetDatamartPrefsRemote(nullptr);
    return;
  }
  SetDatamartPrefsRemote(&remote);
  SetDatamartPrefsCreate([](TSDatamart& ADatamart) -> std::unique_ptr<TSDatamartPrefsObject> {
    return std::make_unique<TSDatamartPrefs>(&ADatamart);
  });
  SetDatamartStylesProvider([](const TSDatamart* ADatamart, TSPatternObjectKind AKind) {
    QList<TSStyle*> styles;
    const auto* prefs = ADatamart ? dynamic_cast<const TSDatamartPrefs*>(ADatamart->DatamartPrefs.get()) : nullptr;
    if (!prefs) return styles;
    if (AKind == TSPatternObjectKind::pokCoverStyle)
      for (TSCoverStyle* style : prefs->CoverStyles) styles << style;
    else if (AKind == TSPatternObjectKind::pokPaperStyle)
      for (TSPaperStyle* style : prefs->PaperStyles) styles << style;
    return styles;
  });
}

TSDatamartPrefs::TSDatamartPrefs(TSObject* AOwner) : TSDatamartPrefsObject(AOwner) {
  for (int i = 0; i < ReportKindCount; ++i) {
    // No cover or paper of the presentation is chosen yet: the built-in defaults serve.
    CoverPrefs[i] = std::make_unique<TSCoverPrefs>(this);
    CoverPrefs[i]->Link(nullptr, DefaultCoverStyle);
    PaperPrefs[i] = std::make_unique<TSPaperPrefs>(this);
    PaperPrefs[i]->Link(nullptr, DefaultPaperStyle);
  }
  for (auto& customization : SheetCustomizations) customization = std::make_unique<TSSheetCustomization>(this);
}

TSDatamartPrefs::~TSDatamartPrefs() = default;

QString TSDatamartPrefs::GetFilePath() const {
  const TSDatamart* datamart = GetDatamart();
  if (!Connection || !datamart) return {};
  return Connection->GetUserFilePath(SafeFileName(LoginUserCaption), SafeFileName(datamart->GetCode()),
                                     TSProductFileKind::pfkDatamartPrefs);
}

void TSDatamartPrefs::RemoveDatamartObject(TSRepositoryObject* ADatamartObject) {
  for (auto& customization : SheetCustomizations) customization->RemoveDatamartObject(ADatamartObject);
  SetState(TSObjectState::osModified, true);
}

void TSDatamartPrefs::Clear() {
  CoverStyles.Clear();
  PaperStyles.Clear();
  // Back to the state of a new object, so that a datamart opened again starts from the
  // built-in cover and paper rather than from empty ones.
  for (auto& prefs : CoverPrefs) prefs->Link(nullptr, DefaultCoverStyle);
  for (auto& prefs : PaperPrefs) prefs->Link(nullptr, DefaultPaperStyle);
  for (auto& customization : SheetCustomizations) customization->Clear();
  States.Clear();
}

bool TSDatamartPrefs::InternalOpen() {
  try {
    const TSDatamart* datamart = GetDatamart();
    if (const TSDatawarehouse* datawarehouse = datamart ? datamart->GetDatawarehouse() : nullptr) {
      Connection = datawarehouse->Connection.get();
      const TSUser* loginUser = datawarehouse->GetLoginUser();
      LoginUserCaption = loginUser ? loginUser->GetCaption() : QString();
    }
    if (const TSPresentation* presentation = datamart ? datamart->Presentation.get() : nullptr) {
      // A user without a file of his own prints with the presentation's default cover and paper.
      for (auto& prefs : CoverPrefs) prefs->Link(presentation->GetDefaultCover(), DefaultCoverStyle);
      for (auto& prefs : PaperPrefs) prefs->Link(presentation->GetDefaultPaper(), DefaultPaperStyle);
      for (TSObject* item : presentation->Covers) CoverStyles.Add(&static_cast<TSCover*>(item)->CoverStyle);
      for (TSObject* item : presentation->Papers) PaperStyles.Add(&static_cast<TSPaper*>(item)->PaperStyle);
    }
    if (!GetIsPackaged()) {
      if (Connection && Connection->ConnectionModes.Contains(TSConnectionMode::cmLan)) {
        const QString path = GetFilePath();
        // A missing file is a first opening: the defaults stay. A damaged one shows its
        // message and keeps what was read before the damage.
        if (!path.isEmpty() && QFileInfo(path).isFile()) LoadFromFile(path);
      } else if (Remote && !Remote->OpenDatamartPrefs(*this)) {
        return false;
      }
    }
    for (auto& customization : SheetCustomizations) customization->Open();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TSDatamartPrefs::InternalClose() {
  if (!GetIsPackaged() && States.Contains(TSObjectState::osModified)) {
    if (Connection && Connection->ConnectionModes.Contains(TSConnectionMode::cmLan)) {
      const QString path = GetFilePath();
      if (!path.isEmpty() && QDir().mkpath(QFileInfo(path).path())) SaveToFile(path);
    } else if (Remote) {
      Remote->CloseDatamartPrefs(*this);
    }
  }
  for (auto& customization : SheetCustomizations) customization->Close();
  Clear();
}

void TSDatamartPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(220, CurrentFileFormatVersion);
  for (TSReportKind kind : EnumValues<TSReportKind>()) {
    ATagFile.AppendEnum(370, kind);
    GetCoverPrefs(kind).WriteToTagFile(ATagFile);
  }
  for (TSReportKind kind : EnumValues<TSReportKind>()) {
    ATagFile.AppendEnum(372, kind);
    GetPaperPrefs(kind).WriteToTagFile(ATagFile);
  }
  for (TSSheetKind kind : EnumValues<TSSheetKind>()) {
    ATagFile.AppendEnum(373, kind);
    GetSheetCustomization(kind).WriteToTagFile(ATagFile);
  }
}

bool TSDatamartPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 220: {
      const int version = ATagFile.NextInteger();
      ATagFile.SetFileFormatVersion(version);
      // Rewritten in the current form at the next close, changed or not.
      if (version != CurrentFileFormatVersion) SetState(TSObjectState::osModified, true);
      return true;
    }
    case 370:
    case 372: {
      // A kind this build does not know is read into a scratch object and dropped.
      const std::optional<TSReportKind> kind = NextReportKind(ATagFile);
      if (AFileTag == 370) {
        TSCoverPrefs scratch(this);
        ATagFile.NextTagFileObject(kind ? GetCoverPrefs(*kind) : scratch);
      } else {
        TSPaperPrefs scratch(this);
        ATagFile.NextTagFileObject(kind ? GetPaperPrefs(*kind) : scratch);
      }
      return true;
    }
    case 373: {
      const std::optional<TSSheetKind> kind = ATagFile.NextEnum<TSSheetKind>();
      TSSheetCustomization scratch(this);
      ATagFile.NextTagFileObject(kind ? GetSheetCustomization(*kind) : scratch);
      return true;
    }
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
