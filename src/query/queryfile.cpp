// Query and package documents: the query document's records with the lookup of its data
// warehouse and datamart, and the package document that keeps its package as read.
#include "query/queryfile.h"

#include <QFileInfo>

#include "formats/documenthost.h"
#include "formats/packageprefs.h"
#include "formats/xmlrequest.h"
#include "repository/kernelobject.h"
#include "foundation/messages.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/filelocation.h"
#include "repository/script.h"
#include "repository/user.h"

TS_REGISTER_TAGFILE_CLASS(TSQueryFile);
TS_REGISTER_TAGFILE_CLASS(TSPackageFile);

namespace {

bool ForceObjectInputFlag = false;

[[maybe_unused]] const bool QueryFileRegistered =
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSQueryFile>(); });
[[maybe_unused]] const bool PackageFileRegistered =
    RegisterCustomFileClass(TSCustomFileKind::cfkPackage, [] { return std::make_unique<TSPackageFile>(); });

// The first header record of every window document: where a package's own records end.
bool StartsDocumentHeader(TSTagFile& ATagFile) {
  return ATagFile.FieldCount() > 0 && ATagFile.GetFileTag(0) == CreationDateTimeFileTag;
}

}  // namespace

bool ForceObjectInput() { return ForceObjectInputFlag; }
void SetForceObjectInput(bool AValue) { ForceObjectInputFlag = AValue; }

// ---- TSResponseFile -------------------------------------------------------------------

TSResponse* TSResponseFile::GetResponse() const {
  TSQuery* query = GetQuery();
  return query ? query->Response.get() : nullptr;
}

bool TSResponseFile::Execute() {
  TSQuery* query = GetQuery();
  return query && query->Request->Check(false) && query->Execute();
}

// ---- TSQueryFile ----------------------------------------------------------------------

TSQueryFile::TSQueryFile(TSObject* AOwner)
    : TSResponseFile(AOwner),
      PackageFileLocation(std::make_unique<TSFileLocation>(this)),
      PackagePrefs(std::make_unique<TSPackagePrefs>()) {
  ResetPermissions();
}

TSQueryFile::~TSQueryFile() { Clear(); }

void TSQueryFile::SetDatamart(TSDatamart* ADatamart) {
  TSResponseFile::SetDatamart(ADatamart);
  if (!ADatamart) return;
  // The query finds its datamart through the document.
  FQuery = std::make_unique<TSQuery>(this);
}

bool TSQueryFile::HasPermission(TSPermission APermission) const {
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (!datawarehouse) return true;
  return TSResponseFile::HasPermission(APermission) && DocumentHost().HasPermission(datawarehouse, APermission);
}

bool TSQueryFile::IsAdministrator() const {
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  return datawarehouse && DocumentHost().PlaygroundUserKind(datawarehouse) == TSUserKind::ukAdministrator;
}

bool TSQueryFile::IsCreator() const {
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (!datawarehouse) return true;
  return CreationUser && CreationUser == DocumentHost().PlaygroundUser(datawarehouse);
}

bool TSQueryFile::OpenKernelObject(TSKernelObject* AKernelObject) {
  if (!FQuery || !AKernelObject || !AKernelObject->Open()) return false;
  FQuery->KernelObject = AKernelObject;
  return true;
}

bool TSQueryFile::ApplyXMLParams(const TSXMLNode& ASource) {
  static const QString parameters[] = {u"scaleperiod"_qs, u"times"_qs,          u"levels"_qs,     u"values"_qs,
                                       u"lookupfilters"_qs, u"scalarfilters"_qs, u"sheettitles"_qs};
  for (const QString& name : parameters) {
    const TSXMLNode* child = nullptr;
    if (FindXMLChild(ASource, name, false, child)) {
      NotifyEvent(9199);
      return false;
    }
  }
  return FQuery && FQuery->Open();
}

bool TSQueryFile::SaveToFile(const QString& AFilePath) {
  const TSStructuralOpenScope saving;
  return TSResponseFile::SaveToFile(AFilePath);
}

void TSQueryFile::Clear() {
  if (FQuery) FQuery->Clear();
  FQuery.reset();
  if (PackageFileLocation) PackageFileLocation->Clear();
  TSResponseFile::Clear();
}

bool TSQueryFile::ReadContent(TSTagFile& ATagFile) {
  if (ForceObjectInput()) States.Include(TSObjectState::osModified);
  return TSResponseFile::ReadContent(ATagFile);
}

bool TSQueryFile::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case QueryFileDatawarehouseFileTag: {
      const QString code = ATagFile.NextString();
      TSDatawarehouse* datawarehouse = nullptr;
      if (CloneDatamart)
        datawarehouse = CloneDatamart->GetDatawarehouse();
      else
        datawarehouse = FindDatawarehouse(code, code.isEmpty() || ForceObjectInput());
      // A clone brings its own datamart; only a looked-up one needs its data warehouse.
      if (!datawarehouse && !CloneDatamart) {
        // The user has been told or has cancelled: no read error on top.
        FReadFailureReported = true;
        throw TSTagFileAbort();
      }
      FFoundDatawarehouse = datawarehouse;
      if (ATagFile.FileFormatVersion() <= 4999999) CustomFormFilePrefs->Permissions.Include(TSPermission::peDesign);
      return true;
    }
    case QueryFileDatamartFileTag: {
      const QString code = ATagFile.NextString();
      TSDatamart* datamart = CloneDatamart;
      if (!datamart) datamart = FindDatamart(FFoundDatawarehouse, code, code.isEmpty() || ForceObjectInput());
      if (!datamart) {
        FReadFailureReported = true;
        throw TSTagFileAbort();
      }
      SetDatamart(datamart);
      return true;
    }
    case QueryFilePackageFileLocationFileTag:
      if (!ATagFile.NextTagFileObject(*PackageFileLocation)) ATagFile.AddException({}, AFileTag);
      return true;
    case QueryFilePackagePrefsFileTag:
      if (!ATagFile.NextTagFileObject(*PackagePrefs)) ATagFile.AddException({}, AFileTag);
      return true;
    case LegacyPackageFileNameScriptFileTag:
      PackageFileLocation->AcquireScript(PackageFileLocation->FileNameScript)->ReadFromTagFile(ATagFile);
      return true;
    case LegacyPackageFolderPathFileTag:
      PackageFileLocation->FolderPath = ATagFile.NextString();
      return true;
    case LegacyPackageFilePathFileTag: {
      // A Windows path of an older version: its separators are backslashes.
      const QString path = QString(ATagFile.NextString()).replace(u'\\', u'/');
      const QFileInfo info(path);
      PackageFileLocation->SetScriptSourceCode(PackageFileLocation->FileNameScript, {});
      PackageFileLocation->AcquireScript(PackageFileLocation->FileNameScript)->SetSourceCode(info.completeBaseName(), 1040);
      const int slash = path.lastIndexOf(u'/');
      PackageFileLocation->FolderPath = slash > 0 ? path.left(slash) : QString();
      return true;
    }
    case QueryFileQueryFileTag:
      if (!FQuery) ATagFile.AddException(QStringLiteral("Datamart mancante"), AFileTag);
      if (!ATagFile.NextTagFileObject(*FQuery)) ATagFile.AddException({}, AFileTag);
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSQueryFile::WriteTags(TSTagFile& ATagFile) const {
  const TSCustomFormFilePrefsOptions& options = CustomFormFilePrefs->Options;
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  ATagFile.AppendString(QueryFileDatawarehouseFileTag,
                        options.Contains(TSCustomFormFilePrefsOption::cffpoForceDatawarehouseInput) || !datawarehouse
                            ? QString()
                            : datawarehouse->GetCode());
  ATagFile.AppendString(QueryFileDatamartFileTag,
                        options.Contains(TSCustomFormFilePrefsOption::cffpoForceDatamartInput) || !GetDatamart()
                            ? QString()
                            : GetDatamart()->GetCode());
  ATagFile.AppendTagFileObject(QueryFilePackageFileLocationFileTag, PackageFileLocation.get());
  ATagFile.AppendTagFileObject(QueryFilePackagePrefsFileTag, PackagePrefs.get());
  if (FQuery) ATagFile.AppendTagFileObject(QueryFileQueryFileTag, FQuery.get());
  inherited::WriteTags(ATagFile);
}

bool TSQueryFile::InternalOpen() {
  if (!FQuery || !FQuery->Open()) {
    Clear();
    return false;
  }
  const QString fileName = QFileInfo(GetFilePath()).fileName();
  if (GetFilePath().isEmpty()) return true;
  if (FQuery->Request->States.Contains(TSObjectState::osInvalid)) {
    SetModified(true);
    NotifyEvent(8424, {fileName});
  }
  return true;
}

void TSQueryFile::InternalClose() {
  if (FQuery) FQuery->Close();
  Clear();
}

// ---- TSPackageFile --------------------------------------------------------------------

TSPackageFile::TSPackageFile(TSObject* AOwner) : TSResponseFile(AOwner) { ResetPermissions(); }

bool TSPackageFile::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != PackageFilePackageFileTag) return inherited::ReadTag(ATagFile, AFileTag);
  // The package's records run up to the document header, which always starts with the
  // creation stamp; they are kept byte for byte, each with its leading separator.
  TSDataStream& stream = ATagFile.DataStream();
  const qint64 begin = stream.EndOfLineAddress();
  qint64 lastSeparator = begin;
  while (true) {
    const qint64 separator = stream.EndOfLineAddress();
    ATagFile.Next();
    if (ATagFile.IsEOF()) ATagFile.AddException(QStringLiteral("Package senza intestazione"), AFileTag);
    if (StartsDocumentHeader(ATagFile)) {
      FPackageRecords = stream.Bytes().mid(begin, separator - begin);
      // Back onto the package's last record, so that the reading loop moves to the header.
      stream.SetEndOfLineAddress(lastSeparator);
      ATagFile.Next();
      return true;
    }
    lastSeparator = separator;
  }
}

void TSPackageFile::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendFileTag(PackageFilePackageFileTag);
  ATagFile.DataStream().AppendBytes(FPackageRecords);
  inherited::WriteTags(ATagFile);
}

bool TSPackageFile::InternalOpen() { return false; }
