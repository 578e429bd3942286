// TSCustomFormFile, a document that opens in a window (queries and packages): its header
// records (creation and last-edit stamps, document preferences, print preferences per
// report kind), permissions, captions, protection notices and the lookup of its data
// warehouse and datamart; TSCustomFormFilePrefs, the document preferences.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "formats/customfile.h"
#include "foundation/datetime.h"

class TSMergeTagStringProvider;
class TSPrintPrefs;
class TSReport;
class TSRepositoryList;
class TSRepositoryObject;
class TSKernelObject;
class TSUser;
struct TSXMLNode;

TS_ENUM(TSCustomFormFilePrefsOption,
        cffpoForceDatamartInput, cffpoForceDatawarehouseInput)
using TSCustomFormFilePrefsOptions = TSSet<TSCustomFormFilePrefsOption>;

inline constexpr int CreationDateTimeFileTag = 304;
inline constexpr int CreationUserCaptionFileTag = 305;
inline constexpr int CreationUserCodeFileTag = 306;
inline constexpr int CreationUserDescriptionFileTag = 307;
inline constexpr int CustomFormFilePrefsFileTag = 308;
inline constexpr int ObsoleteHeaderStringFileTag = 309;
inline constexpr int LastEditDateTimeFileTag = 311;
inline constexpr int LastEditUserCaptionFileTag = 312;
inline constexpr int LastEditUserCodeFileTag = 313;
inline constexpr int LastEditUserDescriptionFileTag = 314;
inline constexpr int PrintPrefsFileTag = 315;
inline constexpr int ProductReleaseFileTag = 316;
inline constexpr int OpenModeFileTag = 317;
inline constexpr int OpenModeReportKindFileTag = 318;
inline constexpr int CustomFormFilePrefsOptionsFileTag = 319;
inline constexpr int PermissionsFileTag = 320;

// All seven permissions.
TSPermissions AllPermissions();
// The caption of a protectable part, as protection notices name it.
QString ProtectionKindCaption(TSProtectionKind AKind);

// What a document lets other users do with it, and how it opens.
class TSCustomFormFilePrefs : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSCustomFormFilePrefs, TSTagFileObject)

 public:
  TSOpenMode OpenMode = TSOpenMode::omDesign;
  TSReportKind OpenModeReportKind = TSReportKind::rkResponseSheet;
  TSCustomFormFilePrefsOptions Options;
  TSPermissions Permissions = AllPermissions();

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSCustomFormFile : public TSCustomFile {
  TS_TAGFILE_ABSTRACT_CLASS(TSCustomFormFile, TSCustomFile)

 public:
  explicit TSCustomFormFile(TSObject* AOwner = nullptr);
  ~TSCustomFormFile() override;

  // Not owned: when set, the datamart to use instead of looking one up by code.
  TSDatamart* CloneDatamart = nullptr;
  TDateTime CreationDateTime = NullDateTime;
  TDateTime LastEditDateTime = NullDateTime;
  // Not owned: the resolved users, nullptr when not resolved.
  TSUser* CreationUser = nullptr;
  TSUser* LastEditUser = nullptr;
  std::unique_ptr<TSCustomFormFilePrefs> CustomFormFilePrefs;
  std::array<std::unique_ptr<TSPrintPrefs>, 3> PrintPrefs;

  TSDatamart* GetDatamart() const override { return FDatamart; }
  void SetDatamart(TSDatamart* ADatamart) override { FDatamart = ADatamart; }
  TSDatawarehouse* GetDatawarehouse() const override;
  TSPrintPrefs& GetPrintPrefs(TSReportKind AKind) const { return *PrintPrefs[static_cast<size_t>(AKind)]; }

  QString FormCaption() const { return FFormCaption; }
  void SetFormCaption(const QString& ACaption) { FFormCaption = ACaption; }
  QString CreationUserCaption() const;
  QString CreationUserCode() const;
  QString CreationUserDescription() const;
  QString LastEditUserCaption() const;
  QString LastEditUserCode() const;
  QString LastEditUserDescription() const;
  // The stored texts, as the file holds them.
  const QString& StoredLastEditUserCaption() const { return FLastEditUserCaption; }
  const QString& StoredLastEditUserCode() const { return FLastEditUserCode; }
  const QString& StoredLastEditUserDescription() const { return FLastEditUserDescription; }
  // Records the author of a document made on a user's behalf (a package of a query).
  void SetStoredCreationUser(const QString& ACode, const QString& ACaption, const QString& ADescription) {
    FCreationUserCode = ACode;
    FCreationUserCaption = ACaption;
    FCreationUserDescription = ADescription;
  }
  // Records another user as the last editor, for a content rebuilt on that user's behalf.
  void SetStoredLastEditUser(const QString& ACode, const QString& ACaption, const QString& ADescription) {
    FLastEditUserCode = ACode;
    FLastEditUserCaption = ACaption;
    FLastEditUserDescription = ADescription;
  }

  virtual TDateTime GetDataUpdateDateTime() const { return NullDateTime; }
  virtual TDateTime GetExecutionDateTime() const { return NullDateTime; }
  virtual quint32 GetExecutionTicks() const { return 0; }
  // The template or theme the document's query reads through; none here.
  virtual TSKernelObject* GetKernelObject() const { return nullptr; }
  virtual bool CanDesign() const = 0;
  virtual TSReportKind DefaultReportKind() const { return TSReportKind::rkResponseSheet; }
  // Whether the document offers reports of the kind; none here.
  virtual bool HasReportKind(TSReportKind AKind) const {
    Q_UNUSED(AKind);
    return false;
  }
  // Runs the document's query; nothing to run here.
  virtual bool Execute() { return false; }
  // The report of the kind that the document shows now (not owned); none here.
  virtual TSReport* GetCurrentReport(TSReportKind AKind) {
    Q_UNUSED(AKind);
    return nullptr;
  }
  // Prints the document's reports of the kind; AOpenMode omPrint when it was opened only
  // for that. Nothing to print here.
  virtual bool Print(TSReportKind AKind, TSOpenMode AOpenMode) {
    Q_UNUSED(AKind);
    Q_UNUSED(AOpenMode);
    return false;
  }
  virtual bool IsAdministrator() const { return false; }
  virtual bool IsCreator() const { return false; }
  // The creation stamp once, the last-edit stamp every time, with the playground user.
  virtual void UpdateEditStamps();

  void SetFilePath(const QString& AFilePath) override;
  // cffFavorite follows the favourites tree.
  void UpdateFavorite();
  // Only a document that may be saved changes its modified state; a set mark on a saved
  // document also makes it unwritten.
  void SetModified(bool AValue) override;
  bool HasPermission(TSPermission APermission) const override;
  // Locks the file when the document may be saved; without peSave no lock and true.
  bool LockFile() override;
  TSOpenMode CheckOpenMode(TSOpenMode AOpenMode) const;
  // False when AKind is among AProtectionKinds; then, when asked and the user wants
  // protection notices, message 8412 (the document may be unprotected) or 8411.
  bool CheckProtection(const TSCaptionObject* AProtectedObject, TSProtectionKinds AProtectionKinds,
                       TSProtectionKind AKind, bool ANotify) const;
  // With a file path, the provider's file-name and file-folder texts become the file's
  // name and folder; otherwise they stay as they are.
  void InitMergeTagStringProvider(TSMergeTagStringProvider& AProvider) const;
  // The file name without extension; without a file, the description of the kernel object,
  // after the datamart's and " - " when the user's preferences ask for it.
  QString GetDescription() const override;
  QString GetFormCaption() const;
  bool SaveToFile(const QString& AFilePath) override;

  // A new document on a template or theme: its datamart, its kernel object, every permission.
  bool LoadFromKernelObject(TSKernelObject* AKernelObject);
  // Opens the document an XML request asks for; false after the message of its failure.
  bool LoadFromXML(const QString& AXML);
  virtual bool OpenKernelObject(TSKernelObject* AKernelObject) {
    Q_UNUSED(AKernelObject);
    return false;
  }
  // The request's parameters; a package cannot be opened so.
  virtual bool ApplyXMLParams(const TSXMLNode& ASource) {
    Q_UNUSED(ASource);
    return false;
  }

  // AConnectionName, when the file records it, is the name of the connection the document
  // was saved through: among data warehouses sharing the code it picks the one; without it,
  // or when none of them has it, the user chooses.
  TSDatawarehouse* FindDatawarehouse(const QString& ACode, bool AForceInput, const QString& AUserCode = {},
                                     const QString& APassword = {},
                                     const std::optional<QString>& AConnectionName = std::nullopt);
  TSDatamart* FindDatamart(TSDatawarehouse* ADatawarehouse, const QString& ACode, bool AForceInput);

 protected:
  void ResetPermissions();
  TSRepositoryObject* ResolveObjectByCode(const QString& ACode, TSRepositoryObjectKind AKind, TSRepositoryList& AList,
                                          bool AForceInput);
  void ReadHeader(TSTagFile& ATagFile) override;
  bool ReadContent(TSTagFile& ATagFile) override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSUser* FindUser(const QString& ACode) const;
  // The choice among data warehouses sharing the code ACode; none when cancelled.
  TSDatawarehouse* ChooseSharedDatawarehouse(const QString& ACode, const QList<TSDatawarehouse*>& ASharing);

  QString FCreationUserCaption;
  QString FCreationUserCode;
  QString FCreationUserDescription;
  TSDatamart* FDatamart = nullptr;
  QString FFormCaption;
  QString FLastEditUserCaption;
  QString FLastEditUserCode;
  QString FLastEditUserDescription;
};
