// Query and package documents: the query document's records with the lookup of its data
// warehouse and datamart, and the package document with its package.
#include "query/queryfile.h"

#include <QDir>
#include <QFileInfo>

#include "formats/documenthost.h"
#include "formats/packageprefs.h"
#include "formats/printprefs.h"
#include "formats/xmlrequest.h"
#include "repository/kernelobject.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/product.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/hook.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/scenery.h"
#include "query/sheetservices.h"
#include "query/shot.h"
#include "query/xmlparams.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/filelocation.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/period.h"
#include "repository/script.h"
#include "repository/theme.h"
#include "repository/tagfilerecords.h"
#include "repository/user.h"

// Reads, opens, changes and writes the two documents that hold a query. A query document is built
// up as its tags are read: the data warehouse is looked up first, the datamart from it, and
// SetDatamart then makes the query that the stored query record is read into, so the order of the
// tags matters. A package document holds its package from construction and takes query and
// datamart from it. Execution, reports, printing and the binding of sheet scripts are shared, and
// reach the query through GetQuery, which is null in a query document without a datamart.
TS_REGISTER_TAGFILE_CLASS(TSQueryFile);
TS_REGISTER_TAGFILE_CLASS(TSPackageFile);

namespace {

// One flag for the whole process, read while a query document loads. Nothing here turns it off
// again, so whoever sets it for one opening must also reset it.
bool ForceObjectInputFlag = false;

// The constant exists for its initializer, which registers the factory during static
// initialization; its value is never read, hence maybe_unused.
[[maybe_unused]] const bool QueryFileRegistered =
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSQueryFile>(); });
[[maybe_unused]] const bool PackageFileRegistered =
    RegisterCustomFileClass(TSCustomFileKind::cfkPackage, [] { return std::make_unique<TSPackageFile>(); });

}  // namespace

bool ForceObjectInput() { return ForceObjectInputFlag; }
void SetForceObjectInput(bool AValue) { ForceObjectInputFlag = AValue; }

// The folder is trusted only as an absolute path, and the name only for its last part. For example
// "..\..\Sales. " becomes "../../Sales. ", then "Sales.", then "Sales", and the result is that
// name plus the package extension inside AFolder.
QString PackageFilePath(const QString& AFolder, const QString& AFileName) {
  const QString folder = QDir::cleanPath(NormalizePath(AFolder));
  // Tested after cleaning, so a relative folder can't make the result depend on the current
  // directory.
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return {};
  // Whatever folders the name holds, in either separator, only its last part is a name.
  QString name = QString(AFileName).replace(u'\\', u'/');
  name = name.mid(name.lastIndexOf(u'/') + 1).trimmed();
  // Trailing dots and blanks make names that other systems cannot hold; "." and ".." go too.
  while (name.endsWith(u'.') || name.endsWith(u' ')) name.chop(1);
  const QString ext = TSProduct::GetCustomFileExt(TSCustomFileKind::cfkPackage, true);
  // Cut before the extension is added, so that name and extension together stay within 255
  // characters: a five-character extension leaves 250 for the name.
  name.truncate(255 - ext.size());
  if (!IsValidFileName(name, false, true)) return {};
  return CombinePath(folder, name + ext);
}

bool ConfirmPackageFileOverwrite(const QString& AFilePath) {
  // A free path returns before any question is asked; otherwise an answer other than Yes counts as
  // a refusal.
  if (!QFileInfo::exists(AFilePath)) return true;
  return NotifyEvent(7115, {QFileInfo(AFilePath).fileName()}) == TSMsgAnswer::Yes;
}

// ---- TSResponseFile -------------------------------------------------------------------

TSResponse* TSResponseFile::GetResponse() const {
  TSQuery* query = GetQuery();
  return query ? query->Response.get() : nullptr;
}

// The request's check comes first and the evaluation stops at the first false, so a request that
// fails it never reaches the query's own Execute.
bool TSResponseFile::Execute() {
  TSQuery* query = GetQuery();
  return query && query->Request->Check(false) && query->Execute();
}

TSKernelObject* TSResponseFile::GetKernelObject() const {
  TSQuery* query = GetQuery();
  return query ? query->KernelObject : nullptr;
}

// Null has several causes: no query, no report services installed, no current sheet, or the list
// sheet kind. Callers must test the result.
TSReport* TSResponseFile::GetCurrentReport(TSReportKind AKind) {
  TSResponse* response = GetResponse();
  TSSheetReportServices* services = SheetReportServices();
  if (!response || !services || !response->CurrentResponseSheet) return nullptr;
  switch (AKind) {
    case TSReportKind::rkResponseSheet: return services->AcquireSheetReport(*response->CurrentResponseSheet);
    case TSReportKind::rkChart: return services->AcquireChartReport(*response->CurrentResponseSheet);
    case TSReportKind::rkListSheet: return nullptr;
  }
  return nullptr;
}

// Dereferences the report services without a test, so it may only be called once they are known to
// exist; Print checks that before its first call.
bool TSResponseFile::PrintSheet(TSResponseSheet& ASheet, TSReportKind AKind) {
  TSSheetReportServices& services = *SheetReportServices();
  const TSSheetChartServices* charts = SheetChartServices();
  // True rather than false, because Print stops at the first false: one sheet without a chart
  // would otherwise keep the sheets after it from being printed.
  if (AKind == TSReportKind::rkChart && !(charts && charts->HasOpenedChart(ASheet))) return true;
  TSReport* report =
      AKind == TSReportKind::rkChart ? services.AcquireChartReport(ASheet) : services.AcquireSheetReport(ASheet);
  return report && services.PrintReport(*report, *this);
}

bool TSResponseFile::Print(TSReportKind AKind, TSOpenMode AOpenMode) {
  TSResponse* response = GetResponse();
  if (!response || !SheetReportServices() || AKind == TSReportKind::rkListSheet) return false;
  if (AOpenMode == TSOpenMode::omPrint) {
    // The current sheet is checked before it is read, and still tested for null afterwards, since
    // there may be none.
    response->CheckCurrentResponseSheet();
    if (response->CurrentResponseSheet) response->CurrentResponseSheet->PrepareForPrint();
  }
  // Without the folder option a missing current sheet makes the result false. With it the sheets
  // go out in list order, and an empty list returns true.
  if (!GetPrintPrefs(AKind).Options.Contains(TSPrintPrefsOption::ppoPrintFolder))
    return response->CurrentResponseSheet && PrintSheet(*response->CurrentResponseSheet, AKind);
  for (TSObject* item : response->ResponseSheets)
    if (!PrintSheet(*static_cast<TSResponseSheet*>(item), AKind)) return false;
  return true;
}

// The base class updates its stamps first and does so even without a response; marks and scripts
// are touched only when there is one.
void TSResponseFile::UpdateEditStamps() {
  TSCustomFormFile::UpdateEditStamps();
  TSResponse* response = GetResponse();
  if (!response) return;
  for (TSObject* item : response->ResponseSheets) static_cast<TSResponseSheet*>(item)->SaveMarks();
  BindSheetScripts();
}

// Hands each sheet a pointer to this document. It runs after opening, and again from
// UpdateEditStamps, which also reaches sheets added since then. Without a response it does
// nothing.
void TSResponseFile::BindSheetScripts() {
  if (TSResponse* response = GetResponse())
    for (TSObject* item : response->ResponseSheets) static_cast<TSResponseSheet*>(item)->SetScriptFile(this);
}

// ---- TSQueryFile ----------------------------------------------------------------------

TSQueryFile::TSQueryFile(TSObject* AOwner)
    : TSResponseFile(AOwner),
      PackageFileLocation(std::make_unique<TSFileLocation>(this)),
      PackagePrefs(std::make_unique<TSPackagePrefs>()) {
  ResetPermissions();
}

// Within a destructor the call resolves to this class's Clear, so the query is destroyed while the
// document's other members and its base are still alive.
TSQueryFile::~TSQueryFile() { Clear(); }

// A null datamart leaves the present query in place. Any other call, even with the same datamart,
// replaces the query together with its request and response, so pointers taken from GetQuery
// before the call must not be used after it.
void TSQueryFile::SetDatamart(TSDatamart* ADatamart) {
  TSResponseFile::SetDatamart(ADatamart);
  if (!ADatamart) return;
  // The query works under the user's grant, so that what the user may not see never enters
  // it; without a grant it finds its datamart through the document, and cannot open.
  TSObject* owner = ADatamart->PlayGroundGrant ? static_cast<TSObject*>(ADatamart->PlayGroundGrant) : this;
  FQuery = std::make_unique<TSQuery>(owner);
}

// Without a data warehouse there is nobody to ask and the answer is yes. With one, both the
// document's own permissions and the host's for that data warehouse must agree.
bool TSQueryFile::HasPermission(TSPermission APermission) const {
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (!datawarehouse) return true;
  return TSResponseFile::HasPermission(APermission) && DocumentHost().HasPermission(datawarehouse, APermission);
}

bool TSQueryFile::CheckPermissions() {
  TSResponse* response = GetResponse();
  if (HasPermission(TSPermission::peShelfMode) || !response) return true;
  for (TSObject* item : response->ResponseSheets)
    if (static_cast<TSResponseSheet*>(item)->IsInShelfMode()) return false;
  return true;
}

// Only a batch-updated object has an update time of its own. For the others the data is as recent
// as the last run, so the result can be null when there is no shot yet.
TDateTime TSQueryFile::GetDataUpdateDateTime() const {
  const TSKernelObject* kernelObject = GetKernelObject();
  if (!kernelObject) return NullDateTime;
  return kernelObject->GetDataUpdateKind() == TSDataUpdateKind::dukBatch ? kernelObject->GetDataUpdateDateTime()
                                                                          : GetExecutionDateTime();
}

TDateTime TSQueryFile::GetExecutionDateTime() const {
  const TSResponse* response = GetResponse();
  return response && response->Shot ? response->Shot->ExecutionDateTime : NullDateTime;
}

quint32 TSQueryFile::GetExecutionTicks() const {
  const TSResponse* response = GetResponse();
  return response ? response->ExecutionTicks : 0;
}

bool TSQueryFile::IsAdministrator() const {
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  return datawarehouse && DocumentHost().PlaygroundUserKind(datawarehouse) == TSUserKind::ukAdministrator;
}

// Without a data warehouse the answer is true, the opposite of IsAdministrator. Once there is one,
// a document with no CreationUser has no creator, even if the host returns no user either.
bool TSQueryFile::IsCreator() const {
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (!datawarehouse) return true;
  return CreationUser && CreationUser == DocumentHost().PlaygroundUser(datawarehouse);
}

// Checks the user's right, opens the object, then copies its stored query by writing it to an
// image and reading that back into the document's query. The stored query itself is left as it
// was. An object with nothing stored returns true early, with the object set but the document's
// query not opened here.
bool TSQueryFile::OpenKernelObject(TSKernelObject* AKernelObject) {
  if (!FQuery || !AKernelObject) return false;
  // The document's query works under the user's grant, whatever rights the object's
  // stored query was made with.
  const TSGrant* grant = FQuery->GetGrant();
  // Tested before Open, so that an object the user has no right on is not even opened; a query
  // without a grant is refused in the same way.
  if (!grant || !grant->HasRightOn(AKernelObject)) {
    NotifyEvent(9452, {AKernelObject->GetCode()});
    return false;
  }
  if (!AKernelObject->Open()) return false;
  FQuery->KernelObject = AKernelObject;
  // A template's stored query: live once made, else its records as read.
  TSClipboardFile image;
  // A live query comes before the records, which are used only when no query has been made from
  // the object yet.
  if (const TSQuery* stored = AKernelObject->GetQuery())
    image.AppendTagFileObject(TemplateQueryFileTag, stored);
  else if (const auto* tpl = dynamic_cast<const TSTemplate*>(AKernelObject); tpl && tpl->QueryRecords)
    tpl->QueryRecords->WriteToTagFile(image, TemplateQueryFileTag);
  else
    return true;
  // The copy is read under the document's grant, so that its opening checks what it
  // names against the user's rights, not the full rights it was stored with.
  FQuery->Clear();
  // Set again after Clear and before the records are read, so that the query has its object
  // whatever Clear resets.
  FQuery->KernelObject = AKernelObject;
  bool copied = false;
  try {
    image.BeginOfFile();
    // Reading one object is not enough: an error tag or an exception message noted on the way also
    // counts as failure, so a partly read query is never kept.
    copied = image.NextTagFileObject(*FQuery) && image.ErrorFileTags.isEmpty() && image.ExceptionMessage.isEmpty();
  } catch (const std::exception&) {
    copied = false;
  }
  if (!copied) {
    // A copy that fails leaves the document an empty query on the object.
    FQuery->Clear();
    FQuery->KernelObject = AKernelObject;
  }
  // The result is that of the opening, whether the query holds the copy or was left empty on the
  // object.
  return FQuery->Open();
}

// Works in three stages: it records the request's present state, reads and checks the parameters
// against it, and only then changes the request. Parameters that are absent leave their part of
// the request as it was.
bool TSQueryFile::ApplyXMLParams(const TSXMLNode& ASource) {
  if (!FQuery || !FQuery->Open()) return false;
  TSRequest& request = *FQuery->Request;
  TSKernel* kernel = request.GetKernel();
  if (!kernel) return false;
  const bool custom = request.PeriodMode == TSPeriodMode::pmCustom;
  const bool isDouble = request.FilterMode == TSFilterMode::fmDouble;
  TSXMLRequestState state;
  for (TSObject* period : request.ScalePeriods) state.ScalePeriods << static_cast<TSPeriod*>(period);
  state.ScalePeriod = request.GetScalePeriod();
  const auto manual = [&request](int AIndex) {
    return request.Hook(AIndex) && request.Hook(AIndex)->Kind == TSHookKind::hkManual;
  };
  // Times may be set when hook 0 is manual, or, in custom period mode only, when hook 1 is. With
  // hook 1 manual and hook 0 not, custom mode gives true and the other modes false.
  state.ManualTime = manual(0) || (custom && manual(1));
  state.DoubleFilterMode = isDouble;
  for (TSObject* level : request.LevelEntities) state.LevelEntities << static_cast<TSEntity*>(level);
  for (TSObject* quantity : request.QuantityEntities) state.QuantityEntities << static_cast<TSEntity*>(quantity);
  TSXMLQueryParams params;
  if (!ReadXMLQueryParams(ASource, *kernel, GetDatamart(), state, params)) return false;
  // A request from outside carries texts, never scripts: a title that would run is refused
  // before anything changes.
  for (const TSXMLSheetTitle& title : params.SheetTitles)
    if (title.Title.startsWith(u'=')) {
      NotifyEvent(9199);
      return false;
    }

  if (params.ScalePeriod) request.SetScalePeriod(params.ScalePeriod);
  const TSXMLNode* times = nullptr;
  // Both conditions guard the whole step: without a "times" node in the source the present
  // selections stay, and UpdateSecondaryTime isn't called.
  if (state.ManualTime && FindXMLChild(ASource, u"times"_qs, false, times)) {
    TSScenery* primary = request.PrimaryScenery();
    TSScenery* secondary = custom ? request.SecondaryScenery() : nullptr;
    for (const TSXMLTimeParam& time : params.Times) {
      // Kind 1 reaches only the primary scenery, kind 2 only the secondary, any other value both.
      // Outside custom mode the secondary is null, so kind 2 sets nothing and kind 0 only the
      // primary.
      if (time.SceneryKind != 2 && primary) primary->TimeSet->SetSelection(time.Begin, time.End, true);
      if (time.SceneryKind != 1 && secondary) secondary->TimeSet->SetSelection(time.Begin, time.End, true);
    }
    request.UpdateSecondaryTime();
  }
  // Absent and empty differ: an absent list keeps the request's levels, while a list that is
  // present but empty removes them all. The quantities follow the same rule.
  if (params.LevelEntities) {
    request.LevelEntities.Clear();
    for (TSEntity* level : *params.LevelEntities) request.LevelEntities.Add(level);
  }
  if (params.QuantityEntities) {
    request.QuantityEntities.Clear();
    for (TSEntity* quantity : *params.QuantityEntities) request.QuantityEntities.Add(quantity);
  }
  for (auto* filters : {&params.LookupFilters, &params.ScalarFilters})
    for (TSXMLFilterParam& param : *filters) {
      // 0 the request's own filters; 1 the primary scenery's, which are the request's own
      // unless each scenery has its set; 2 the secondary's (only then).
      TSScenery* scenery = param.SceneryKind == 2   ? request.SecondaryScenery()
                           : param.SceneryKind == 1 && isDouble ? request.PrimaryScenery()
                                                                : nullptr;
      // A null scenery stands for the request's own filters, here and in DeleteFilter and
      // AddFilter below. Kind 1 without double filter mode therefore works on the request's list.
      const TSList& list = scenery ? scenery->Filters : request.Filters;
      for (TSObject* item : list)
        if (auto* filter = static_cast<TSFilter*>(item); filter->GetValue() == param.Value) {
          // The loop must end here, since the deletion changes the list being walked. At most one
          // filter with the same value is removed for each parameter.
          request.DeleteFilter(scenery, filter);
          break;
        }
      // A parameter with a value but no filter is a removal: the old filter on that value is gone
      // and nothing takes its place.
      if (!param.Filter) continue;
      // Released because the request takes the filter over; left in the parameter, it would be
      // destroyed with params while the request still uses it.
      TSFilter* filter = param.Filter.release();
      request.AddFilter(scenery, filter);
      UpdateFilterDescription(*filter);
    }
  // Comes after all the changes above, so that periods, levels, quantities and filters are judged
  // together and not in a half-changed state.
  if (!request.CheckSavedParams()) return false;
  if (request.States.Contains(TSObjectState::osInvalid)) {
    NotifyEvent(9199);
    return false;
  }
  if (TSResponse* response = GetResponse()) {
    response->CheckHasResponseSheets();
    // Index 0 titles every sheet; 1 to the sheet count titles that sheet; others are ignored.
    for (const TSXMLSheetTitle& title : params.SheetTitles)
      for (int i = 0; i < response->ResponseSheets.Count(); ++i)
        if (title.SheetIndex == 0 || title.SheetIndex == i + 1) {
          auto* sheet = static_cast<TSResponseSheet*>(response->ResponseSheets[i]);
          // The text can't begin with "=", as such titles were refused above. Titles apply in
          // their given order, so one for index 0 followed by one for index 2 leaves the second
          // sheet with the latter.
          sheet->AcquireScript(sheet->TitleScript)->SetSourceCode(title.Title, 0);
        }
  }
  return true;
}

bool TSQueryFile::SaveToFile(const QString& AFilePath) {
  // Has to be a named local: the mode then lasts until the save has returned or thrown, whereas an
  // unnamed temporary would end it before the save began.
  const TSStructuralOpenScope saving;
  return TSResponseFile::SaveToFile(AFilePath);
}

// Also destroys the query, so GetQuery returns null until SetDatamart makes a new one. The tests
// for null let it run more than once, as happens when a closed document is destroyed.
void TSQueryFile::Clear() {
  if (FQuery) FQuery->Clear();
  FQuery.reset();
  if (PackageFileLocation) PackageFileLocation->Clear();
  TSResponseFile::Clear();
}

bool TSQueryFile::ReadContent(TSTagFile& ATagFile) {
  // The user will choose the data warehouse and datamart, which may differ from those in the file,
  // so the document counts as modified from the start.
  if (ForceObjectInput()) States.Include(TSObjectState::osModified);
  // The connection tag is optional. Without this reset, a file that lacks it would be looked up
  // with the name left by an earlier read.
  FSavedConnectionName.reset();
  return TSResponseFile::ReadContent(ATagFile);
}

// Relies on the order WriteTags uses: connection, data warehouse, datamart, then the query. Each
// of the lookups uses what the tag before it has stored.
bool TSQueryFile::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case QueryFileConnectionFileTag:
      FSavedConnectionName = ATagFile.NextString();
      return true;
    case QueryFileDatawarehouseFileTag: {
      const QString code = ATagFile.NextString();
      TSDatawarehouse* datawarehouse = nullptr;
      if (CloneDatamart)
        datawarehouse = CloneDatamart->GetDatawarehouse();
      else
        datawarehouse = FindDatawarehouse(code, code.isEmpty() || ForceObjectInput(), {}, {}, FSavedConnectionName);
      // A clone brings its own datamart; only a looked-up one needs its data warehouse.
      if (!datawarehouse && !CloneDatamart) {
        // The user has been told or has cancelled: no read error on top.
        FReadFailureReported = true;
        throw TSTagFileAbort();
      }
      // Kept for the datamart tag, which follows. It may be null when reading a clone, where
      // CloneDatamart makes the lookup unnecessary.
      FFoundDatawarehouse = datawarehouse;
      // Files up to format version 4999999 get the design permission added; from 5000000 on, the
      // permissions stay as they are.
      if (ATagFile.FileFormatVersion() <= 4999999) CustomFormFilePrefs->Permissions.Include(TSPermission::peDesign);
      return true;
    }
    case QueryFileDatamartFileTag: {
      const QString code = ATagFile.NextString();
      TSDatamart* datamart = CloneDatamart;
      // An empty code, which WriteTags stores when the input is to be forced, has the same effect
      // here as ForceObjectInput.
      if (!datamart) datamart = FindDatamart(FFoundDatawarehouse, code, code.isEmpty() || ForceObjectInput());
      if (!datamart) {
        FReadFailureReported = true;
        throw TSTagFileAbort();
      }
      // Makes the query that the query tag reads into, so this must happen before that tag is
      // reached.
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
    // Splits one stored path into file name script and folder: "C:\Out\Sales.v2.pkg" gives
    // "Sales.v2" and "C:/Out", as completeBaseName drops only the last extension.
    case LegacyPackageFilePathFileTag: {
      // A Windows path of an older version: its separators are backslashes.
      const QString path = QString(ATagFile.NextString()).replace(u'\\', u'/');
      const QFileInfo info(path);
      PackageFileLocation->SetScriptSourceCode(PackageFileLocation->FileNameScript, {});
      PackageFileLocation->AcquireScript(PackageFileLocation->FileNameScript)->SetSourceCode(info.completeBaseName(), 1040);
      // Only a slash after the first character yields a folder. "Sales.pkg" (-1) and "/Sales.pkg"
      // (0) both leave it empty.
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

// The connection name is left out for a packaged data warehouse and when the input is forced, but
// the two codes are written in any case, if need be as empty strings, because reading depends on
// their tags. The base class's tags come last.
void TSQueryFile::WriteTags(TSTagFile& ATagFile) const {
  const TSCustomFormFilePrefsOptions& options = CustomFormFilePrefs->Options;
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (datawarehouse && !datawarehouse->GetIsPackaged() &&
      !options.Contains(TSCustomFormFilePrefsOption::cffpoForceDatawarehouseInput))
    ATagFile.AppendString(QueryFileConnectionFileTag, datawarehouse->ConnectionName());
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

// A query that fails to open leaves the document cleared, not half open. The messages concern the
// file, so a document without a path returns before them.
bool TSQueryFile::InternalOpen() {
  if (!FQuery || !FQuery->Open()) {
    Clear();
    return false;
  }
  // The sheets read from the file name it in their scripts (tab captions, titles) before
  // the document is ever saved again.
  BindSheetScripts();
  const QString fileName = QFileInfo(GetFilePath()).fileName();
  if (GetFilePath().isEmpty()) return true;
  // Tested before the invalid state: a query that is both gets only message 8421 and isn't marked
  // as modified here.
  if (FQuery->Request->Flags.Contains(TSRequestFlag::rfReadonly)) {
    // The saved query lost what the user may not see: saving it over its file would take
    // that from every other user, so the document lets the file go.
    UnlockFile();
    NotifyEvent(8421, {fileName});
  } else if (FQuery->Request->States.Contains(TSObjectState::osInvalid)) {
    SetModified(true);
    NotifyEvent(8424, {fileName});
  }
  return true;
}

void TSQueryFile::InternalClose() {
  // Closed before Clear, which destroys the query.
  if (FQuery) FQuery->Close();
  Clear();
}

// ---- TSPackageFile --------------------------------------------------------------------

TSPackageFile::TSPackageFile(TSObject* AOwner)
    : TSResponseFile(AOwner), Package(std::make_unique<TSPackage>(this)), PackagePrefs(Package->PackagePrefs.get()) {
  ResetPermissions();
}

TSPackageFile::~TSPackageFile() {
  // The package's objects refer to the document's users: the package goes first.
  if (Package->States.Contains(TSObjectState::osOpened)) Package->Close();
  // From here on GetQuery and the other accessors that go through Package must not be called, as
  // they dereference it without a test.
  Package.reset();
}

QString TSPackageFile::PackageDatawarehouseCode() const { return Package->GetDatawarehouse()->GetCode(); }

QString TSPackageFile::PackageDatamartCode() const { return Package->GetDatamart()->GetCode(); }

bool TSPackageFile::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != PackageFilePackageFileTag) return inherited::ReadTag(ATagFile, AFileTag);
  if (!ATagFile.NextTagFileObject(*Package)) ATagFile.AddException({}, AFileTag);
  // The datamart comes from the package just read, not from a lookup in the repository, which is
  // why opening a package needs no live data warehouse.
  SetDatamart(Package->GetDatamart());
  return true;
}

void TSPackageFile::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(PackageFilePackageFileTag, Package.get());
  inherited::WriteTags(ATagFile);
}

bool TSPackageFile::LoadFromFile(const QString& AFilePath) {
  if (TSResponseFile::LoadFromFile(AFilePath)) return true;
  Package->GetDatamart()->Close();
  return false;
}

bool TSPackageFile::SaveToFile(const QString& AFilePath) {
  const QString fileName = QFileInfo(AFilePath).fileName();
  // Streams of an older format (an imported package's) would be read back as current ones:
  // the package opens first, and its streams are stored again in the current format.
  if (Package->DatabaseEngineFileFormatVersion != PackageStreamFormatVersion &&
      !Package->States.Contains(TSObjectState::osOpened) && !Open()) {
    NotifyEvent(9976, {fileName});
    return false;
  }
  // Asked before the base class starts the save, so that a package whose streams can't be written
  // leaves the target file untouched.
  if (!Package->CanWriteDataEngineStreams()) {
    NotifyEvent(9976, {fileName});
    return false;
  }
  // An exception during the save becomes message 9976 and false. A plain false from the base class
  // is passed on without a message from here.
  try {
    return TSResponseFile::SaveToFile(AFilePath);
  } catch (const std::exception&) {
    NotifyEvent(9976, {fileName});
    return false;
  }
}

bool TSPackageFile::CheckPassword() {
  if (!PackagePrefs->Options.Contains(TSPackagePrefsOption::ppoPassword)) return true;
  const TSPackagePrefs& prefs = *PackagePrefs;
  BeginWait();
  // The host gets only a function that tests an entry, not the password or the preferences. The
  // result is kept in a variable so that EndWait runs before the return.
  const bool result =
      DocumentHost().InputFilePassword([&prefs](const QString& APassword) { return prefs.VerifyPassword(APassword); });
  EndWait();
  return result;
}

bool TSPackageFile::UpdateSourceDatamart() {
  // Reset first, so that a failed lookup leaves null and not the datamart of an earlier call. The
  // datamart is looked up only once its data warehouse has been found.
  FSourceDatamart = nullptr;
  if (TSDatawarehouse* datawarehouse = FindDatawarehouse(PackageDatawarehouseCode(), false))
    FSourceDatamart = FindDatamart(datawarehouse, PackageDatamartCode(), false);
  return FSourceDatamart;
}

// The author must be in place before the package opens, because the opening runs as the data
// warehouse's playground user.
bool TSPackageFile::InternalOpen() {
  // The author lives only in the package's own data warehouse, whose user manager owns it.
  TSDatawarehouse* datawarehouse = Package->GetDatawarehouse();
  auto* user = new TSUser(datawarehouse->UserManager.get());
  user->SetCode(StoredLastEditUserCode());
  const QString caption = StoredLastEditUserCaption();
  // A leading "@" marks a caption that holds a Windows user: "@user1" gives the name "user1", with
  // the stored description beside it. Any other caption is only tested here and not stored; the
  // user then gets just code and description.
  if (caption.startsWith(u'@')) {
    user->WinUser.Name = caption.mid(1);
    user->WinUser.Description = StoredLastEditUserDescription();
    user->WinUser.SID = QStringLiteral("@");
  } else {
    user->SetDescription(StoredLastEditUserDescription());
  }
  LastEditUser = user;
  datawarehouse->SetPlaygroundUser(user);
  if (!Package->Open()) return false;
  // As a query's: the package's own file is what its scripts name.
  BindSheetScripts();
  return true;
}

void TSPackageFile::InternalClose() {
  Package->Close();
  // The document doesn't own this user, which belongs to the package's user manager, so the
  // pointer is dropped once the package is closed.
  LastEditUser = nullptr;
}
