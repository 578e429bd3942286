// The document preferences and the window documents: header records, stamps, permissions,
// the lock rule, captions, protection notices, and finding the data warehouse and datamart
// a document names.
#include "formats/customformfile.h"

#include <QFileInfo>

#include <algorithm>

#include "formats/documenthost.h"
#include "formats/mergetags.h"
#include "formats/printprefs.h"
#include "formats/xmlrequest.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/kernelobject.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositorykind.h"
#include "repository/repositorylist.h"
#include "repository/user.h"

// Gives window documents their preferences, edit stamps, print settings and rights, and finds the
// data warehouse and datamart they belong to. The stored permissions decide whether a document may
// be locked, marked as modified or designed, though administrators and the creator pass
// regardless. Stored user codes are resolved through the current datamart while the records are
// read, so the datamart has to be set before that; otherwise the stored texts stand in. An XML
// request runs through the same searches in sequence: data warehouse, datamart, then the template
// or theme to open.
TS_REGISTER_TAGFILE_CLASS(TSCustomFormFilePrefs);

namespace {

// Messages 9455 and 9456, as the query model shows them for any missing object.
void NotifyMissingRepositoryObject(const QString& ACode, TSRepositoryObjectKind AKind) {
  // An empty code gives the message that names just the kind, since there is no code to show.
  const QString caption = GetRepositoryObjectKindCaption(AKind);
  if (ACode.isEmpty()) NotifyEvent(9456, {caption});
  else NotifyEvent(9455, {caption, ACode});
}

}  // namespace

TSPermissions AllPermissions() {
  TSPermissions result;
  // Walks the enumeration by number, so a permission added to it is included without a change
  // here; the values must stay contiguous from 0.
  for (int i = 0; i < int(EnumCount<TSPermission>()); ++i) result.Include(static_cast<TSPermission>(i));
  return result;
}

QString ProtectionKindCaption(TSProtectionKind AKind) {
  // Indexed by the enumeration's value, so the order must follow TSProtectionKind. The assertion
  // catches a wrong count but not a wrong order; the repeated words belong to different kinds.
  static const QString captions[] = {
      u"Serie"_qs, u"Formato"_qs, u"Aspetto"_qs, u"Parametri"_qs, u"Formato"_qs, u"Aspetto"_qs,
      u"Copertina"_qs, u"Intestazione/piè di pagina"_qs, u"Scenario"_qs, u"Barra del tempo"_qs,
      u"Modalità estesa"_qs, u"Livelli"_qs, u"Valori"_qs, u"Filtri"_qs, u"Fogli"_qs, u"Livelli"_qs,
      u"Colonne"_qs, u"Allarmi"_qs, u"Ordinamento"_qs, u"Limitazione item"_qs, u"Modalità virtuale"_qs,
      u"Campi calcolati"_qs, u"Grafico"_qs, u"Nome"_qs, u"Formato"_qs, u"Aspetto"_qs};
  static_assert(std::size(captions) == EnumCount<TSProtectionKind>());
  return captions[static_cast<int>(AKind)];
}

// ---- TSCustomFormFilePrefs ------------------------------------------------------------

bool TSCustomFormFilePrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case OpenModeFileTag:
      // An unreadable value keeps the current mode, and the tag still counts as handled.
      if (const auto mode = ATagFile.NextEnum<TSOpenMode>()) OpenMode = *mode;
      return true;
    case OpenModeReportKindFileTag:
      if (const auto kind = NextReportKind(ATagFile)) OpenModeReportKind = *kind;
      return true;
    case CustomFormFilePrefsOptionsFileTag:
      Options = ATagFile.NextSet<TSCustomFormFilePrefsOption>();
      return true;
    case PermissionsFileTag: {
      // Older documents implied rights their files do not list.
      TSPermissions seed;
      // Version 4900000 gains both rights, 5000500 only peShelfMode, and 5001001 neither. The seed
      // is joined with the stored set, so it can add rights but never remove one. It depends on
      // the version record having been read before this one.
      if (ATagFile.FileFormatVersion() < 5000000) seed.Include(TSPermission::peDesign);
      if (ATagFile.FileFormatVersion() < 5001001) seed.Include(TSPermission::peShelfMode);
      Permissions = seed | ATagFile.NextSet<TSPermission>();
      return true;
    }
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSCustomFormFilePrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(OpenModeFileTag, OpenMode);
  ATagFile.AppendEnum(OpenModeReportKindFileTag, OpenModeReportKind);
  ATagFile.AppendSet(CustomFormFilePrefsOptionsFileTag, Options);
  ATagFile.AppendSet(PermissionsFileTag, Permissions);
  inherited::WriteTags(ATagFile);
}

// ---- TSCustomFormFile -----------------------------------------------------------------

TSCustomFormFile::TSCustomFormFile(TSObject* AOwner)
    : TSCustomFile(AOwner), CustomFormFilePrefs(std::make_unique<TSCustomFormFilePrefs>()) {
  for (auto& prefs : PrintPrefs) prefs = std::make_unique<TSPrintPrefs>();
}

// Defined here because deleting what the unique_ptr members own needs the complete types.
TSCustomFormFile::~TSCustomFormFile() = default;

void TSCustomFormFile::ResetPermissions() {
  CustomFormFilePrefs->OpenModeReportKind = DefaultReportKind();
  // Grants everything first and then takes design away, so the order of these two lines matters.
  CustomFormFilePrefs->Permissions = AllPermissions();
  if (!CanDesign()) CustomFormFilePrefs->Permissions.Exclude(TSPermission::peDesign);
}

TSDatawarehouse* TSCustomFormFile::GetDatawarehouse() const {
  // The datamart is the one link to a data warehouse: without it there is no warehouse, and
  // UpdateEditStamps finds no user.
  return FDatamart ? FDatamart->GetDatawarehouse() : nullptr;
}

QString TSCustomFormFile::CreationUserCaption() const {
  // A resolved user supplies the present caption; otherwise the text read from the file is shown,
  // and WriteTags writes that text back. The other stamp getters follow the same rule.
  return CreationUser ? CreationUser->GetCaption() : FCreationUserCaption;
}
QString TSCustomFormFile::CreationUserCode() const { return CreationUser ? CreationUser->GetCode() : FCreationUserCode; }
QString TSCustomFormFile::CreationUserDescription() const {
  return CreationUser ? CreationUser->GetDescription() : FCreationUserDescription;
}
QString TSCustomFormFile::LastEditUserCaption() const {
  return LastEditUser ? LastEditUser->GetCaption() : FLastEditUserCaption;
}
QString TSCustomFormFile::LastEditUserCode() const { return LastEditUser ? LastEditUser->GetCode() : FLastEditUserCode; }
QString TSCustomFormFile::LastEditUserDescription() const {
  return LastEditUser ? LastEditUser->GetDescription() : FLastEditUserDescription;
}

void TSCustomFormFile::UpdateEditStamps() {
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  TSUser* user = datawarehouse ? DocumentHost().PlaygroundUser(datawarehouse) : nullptr;
  const TDateTime now = FromQDateTime(QDateTime::currentDateTime());
  // A null date marks a document never stamped, so creation is recorded once. Both stamps share
  // one clock reading, which makes them equal on the first save.
  if (CreationDateTime == NullDateTime) {
    CreationDateTime = now;
    CreationUser = user;
  }
  LastEditUser = user;
  LastEditDateTime = now;
}

void TSCustomFormFile::SetFilePath(const QString& AFilePath) {
  TSCustomFile::SetFilePath(AFilePath);
  // The favourite flag depends on the path, so it is worked out again at each change of path,
  // including the one LoadFromFile makes.
  UpdateFavorite();
}

void TSCustomFormFile::UpdateFavorite() {
  const bool favorite = !GetFilePath().isEmpty() && DocumentHost().IsFavorite(GetFilePath());
  Flags.Set(TSCustomFileFlag::cffFavorite, favorite);
}

void TSCustomFormFile::SetModified(bool AValue) {
  // Without the save right the modified state never changes, and an equal value changes nothing
  // either.
  if (HasPermission(TSPermission::peSave) && AValue != Modified()) {
    // osUnwritten is set only when the document has a path, so a new document that was never saved
    // becomes modified without it. Clearing the modified state clears both.
    if (!AValue)
      States.Exclude(TSObjectState::osUnwritten);
    else if (!GetFilePath().isEmpty())
      States.Include(TSObjectState::osUnwritten);
    SetState(TSObjectState::osModified, AValue);
  }
  // The bar is refreshed even when the state stayed the same.
  DocumentHost().UpdateBar();
}

bool TSCustomFormFile::HasPermission(TSPermission APermission) const {
  return IsAdministrator() || IsCreator() || CustomFormFilePrefs->Permissions.Contains(APermission);
}

bool TSCustomFormFile::LockFile() {
  // Whoever may not save takes no lock: the base version releases what is held and answers true,
  // so LoadFromFile asks no question and the document opens as Readonly().
  if (!HasPermission(TSPermission::peSave)) return TSCustomFile::LockFile();
  // An empty path answers false without trying a lock; LoadFromFile and SaveToFile set the path
  // before they call this.
  return !GetFilePath().isEmpty() && FileHandle.Lock(GetFilePath());
}

TSOpenMode TSCustomFormFile::CheckOpenMode(TSOpenMode AOpenMode) const {
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  switch (AOpenMode) {
    case TSOpenMode::omPrint:
      // Printing needs the host to offer the preferred report kind for this data warehouse; if it
      // does not, the document opens for viewing.
      if (!DocumentHost().OffersReportKind(datawarehouse, CustomFormFilePrefs->OpenModeReportKind))
        return TSOpenMode::omView;
      return AOpenMode;
    case TSOpenMode::omDesign:
      // A packaged data warehouse turns design into view. With no data warehouse at all, design is
      // kept.
      return datawarehouse && datawarehouse->GetIsPackaged() ? TSOpenMode::omView : AOpenMode;
    case TSOpenMode::omView:
      return AOpenMode;
  }
  // Reached only by a value outside the three cases, which is passed through unchanged.
  return AOpenMode;
}

bool TSCustomFormFile::CheckProtection(const TSCaptionObject* AProtectedObject, TSProtectionKinds AProtectionKinds,
                                       TSProtectionKind AKind, bool ANotify) const {
  // True means the change may go ahead. A protected kind answers false even for a user with
  // peProtect; that right merely selects the more detailed message.
  if (!AProtectionKinds.Contains(AKind)) return true;
  // Both the caller and the host must want the notice; when either does not, the refusal is
  // silent.
  if (ANotify && DocumentHost().NotifyProtections()) {
    const int answer =
        HasPermission(TSPermission::peProtect)
            ? NotifyEvent(8412, {AProtectedObject ? AProtectedObject->ClassCaption() : QString(),
                                 ProtectionKindCaption(AKind)},
                          false)
            : NotifyEvent(8411, {}, false);
    // A ticked "do not show again" comes back as the negated answer.
    if (answer < 0) DocumentHost().ClearNotifyProtections();
  }
  return false;
}

void TSCustomFormFile::InitMergeTagStringProvider(TSMergeTagStringProvider& AProvider) const {
  // Without a path the provider keeps whatever strings it already has.
  if (GetFilePath().isEmpty()) return;
  const QFileInfo info(GetFilePath());
  AProvider.TagString(TSMergeTagKind::mtkFileName) = info.fileName();
  // The folder alone, since absolutePath leaves out the file name.
  AProvider.TagString(TSMergeTagKind::mtkFilePath) = info.absolutePath();
}

QString TSCustomFormFile::GetDescription() const {
  // completeBaseName drops just the last suffix: a.b.c becomes a.b.
  if (!GetFilePath().isEmpty()) return QFileInfo(GetFilePath()).completeBaseName();
  const TSKernelObject* kernelObject = GetKernelObject();
  if (!kernelObject) return {};
  // Reached only while the document has no path, so the datamart prefix never appears on a saved
  // document.
  if (FDatamart && DocumentHost().AddDatamartDescription())
    return FDatamart->GetDescription() + u" - "_qs + kernelObject->GetDescription();
  return kernelObject->GetDescription();
}

QString TSCustomFormFile::GetFormCaption() const {
  // A caption given by an XML request wins over path and description, and gets no read-only
  // suffix.
  if (!FFormCaption.isEmpty()) return FFormCaption;
  if (GetFilePath().isEmpty()) return GetDescription();
  QString result = DocumentHost().ShowCustomFilePath() ? GetFilePath() : QFileInfo(GetFilePath()).fileName();
  // Readonly() follows the lock, so the suffix also appears when the user chose to open a file
  // locked elsewhere.
  if (Readonly()) result += u" (Sola lettura)"_qs;
  return result;
}

bool TSCustomFormFile::SaveToFile(const QString& AFilePath) {
  // Stamped before writing because WriteTags stores these values; a save that fails still leaves
  // the new stamps in memory.
  UpdateEditStamps();
  return TSCustomFile::SaveToFile(AFilePath);
}

TSUser* TSCustomFormFile::FindUser(const QString& ACode) const {
  // A package's users are its own: only a live datamart resolves stored users.
  if (!FDatamart || FDatamart->GetIsPackaged()) return nullptr;
  TSDatawarehouse* datawarehouse = FDatamart->GetDatawarehouse();
  // A null result is normal: the stamp getters then fall back to the stored text.
  if (!datawarehouse || !datawarehouse->UserManager) return nullptr;
  return static_cast<TSUser*>(datawarehouse->UserManager->Users.FindByCode(ACode));
}

bool TSCustomFormFile::ReadContent(TSTagFile& ATagFile) {
  // The constructor put the running program's release here. Clearing it keeps a file that lacks
  // the release record from passing as written by this release.
  ProductRelease = 0;
  return TSCustomFile::ReadContent(ATagFile);
}

bool TSCustomFormFile::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case CreationDateTimeFileTag: CreationDateTime = ATagFile.NextDateTime(); return true;
    case CreationUserCaptionFileTag: FCreationUserCaption = ATagFile.NextString(); return true;
    case CreationUserCodeFileTag:
      FCreationUserCode = ATagFile.NextString();
      // Resolved at once against the datamart set at this moment; with none, or a packaged one,
      // CreationUser becomes null.
      CreationUser = FindUser(FCreationUserCode);
      return true;
    case CreationUserDescriptionFileTag: FCreationUserDescription = ATagFile.NextString(); return true;
    case CustomFormFilePrefsFileTag:
      if (!ATagFile.NextTagFileObject(*CustomFormFilePrefs)) ATagFile.AddException(u"document preferences"_qs, AFileTag);
      return true;
    // The string is read and dropped, so old files that still carry it load without the tag being
    // unknown.
    case ObsoleteHeaderStringFileTag: ATagFile.NextString(); return true;
    case LastEditDateTimeFileTag: LastEditDateTime = ATagFile.NextDateTime(); return true;
    case LastEditUserCaptionFileTag: FLastEditUserCaption = ATagFile.NextString(); return true;
    case LastEditUserCodeFileTag:
      FLastEditUserCode = ATagFile.NextString();
      LastEditUser = FindUser(FLastEditUserCode);
      return true;
    case LastEditUserDescriptionFileTag: FLastEditUserDescription = ATagFile.NextString(); return true;
    case PrintPrefsFileTag: {
      // The report kind comes first in the record and selects which preferences object the rest is
      // read into, matching the order in WriteTags.
      const auto kind = NextReportKind(ATagFile);
      if (!kind) ATagFile.AddException(u"report kind"_qs, AFileTag);
      if (!ATagFile.NextTagFileObject(GetPrintPrefs(*kind))) ATagFile.AddException(u"print preferences"_qs, AFileTag);
      return true;
    }
    case ProductReleaseFileTag: ProductRelease = ATagFile.NextInteger(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// Starts on the 310 record itself, because ReadFromTagFile went back to its beginning. The section
// has no end mark of its own: the first tag outside the cases below ends it.
void TSCustomFormFile::ReadHeader(TSTagFile& ATagFile) {
  try {
    while (!ATagFile.IsEOF()) {
      const int fileTag = ATagFile.NextFileTag();
      switch (fileTag) {
        case CustomFileOldHeaderFileTag:
          // The old section carries the version in its opening record, so it has to reach the tag
          // file before the preferences below are read, as their rights depend on it.
          FileFormatVersion = ATagFile.NextInteger();
          ATagFile.SetFileFormatVersion(FileFormatVersion);
          break;
        case LastEditUserCaptionFileTag:
          FLastEditUserCaption = ATagFile.NextString();
          // The caption serves as the description too; a separate description record is not among
          // these cases and would end the section.
          FLastEditUserDescription = FLastEditUserCaption;
          break;
        case CreationDateTimeFileTag: case CreationUserCaptionFileTag: case CreationUserCodeFileTag:
        case CustomFormFilePrefsFileTag: case ObsoleteHeaderStringFileTag: case LastEditDateTimeFileTag:
        case LastEditUserCodeFileTag: case PrintPrefsFileTag:
          ReadTag(ATagFile, fileTag);
          break;
        default:
          // Back to the start of the record, so that ReadContent sees the tag that ended the
          // section.
          ATagFile.BeginOfLine();
          return;
      }
      ATagFile.Next();
    }
  } catch (...) {
    // The old section ends silently; what follows is read as content.
    ATagFile.ErrorFileTags.clear();
    // LoadFromFile calls NotifyError even after a successful reading, so text left here could be
    // reported. It would also keep a later exception's text from being stored.
    ATagFile.ExceptionMessage.clear();
  }
}

void TSCustomFormFile::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendDateTime(CreationDateTimeFileTag, CreationDateTime);
  ATagFile.AppendString(CreationUserCaptionFileTag, CreationUserCaption());
  ATagFile.AppendString(CreationUserCodeFileTag, CreationUserCode());
  ATagFile.AppendString(CreationUserDescriptionFileTag, CreationUserDescription());
  ATagFile.AppendTagFileObject(CustomFormFilePrefsFileTag, CustomFormFilePrefs.get());
  ATagFile.AppendDateTime(LastEditDateTimeFileTag, LastEditDateTime);
  ATagFile.AppendString(LastEditUserCaptionFileTag, LastEditUserCaption());
  ATagFile.AppendString(LastEditUserCodeFileTag, LastEditUserCode());
  ATagFile.AppendString(LastEditUserDescriptionFileTag, LastEditUserDescription());
  for (int i = 0; i < int(EnumCount<TSReportKind>()); ++i) {
    const auto kind = static_cast<TSReportKind>(i);
    // Files hold only the persistent settings, while a clipboard image carries those of each
    // report kind.
    if (!GetPrintPrefs(kind).IsPersistent() && !ATagFile.IsClipboard()) continue;
    // The kind opens the record and the object is added to that same record, as ReadTag expects.
    ATagFile.AppendEnum(PrintPrefsFileTag, kind);
    ATagFile.AddTagFileObject(&GetPrintPrefs(kind));
  }
  ATagFile.AppendInteger(ProductReleaseFileTag, Product().Release);
  // Keeps the value in memory equal to the one just written. The cast works only on an object not
  // itself defined as const.
  const_cast<TSCustomFormFile*>(this)->ProductRelease = Product().Release;
  inherited::WriteTags(ATagFile);
}

// ---- finding the data warehouse and the datamart --------------------------------------

TSRepositoryObject* TSCustomFormFile::ResolveObjectByCode(const QString& ACode, TSRepositoryObjectKind AKind,
                                                          TSRepositoryList& AList, bool AForceInput) {
  TSRepositoryObject* result = nullptr;
  // An alias stands for an earlier choice for this code and is taken without asking, even when
  // AForceInput is set.
  if (AList.Aliases) {
    const int index = AList.Aliases->IndexOf(ACode);
    if (index >= 0) result = static_cast<TSRepositoryObject*>(AList.Aliases->Objects(index));
  }
  if (!result) {
    QList<TSRepositoryObject*> current, opened;
    for (int i = 0; i < AList.Count(); ++i) {
      TSRepositoryObject* object = AList.Item(i);
      // Legacy objects are never offered, so a list holding nothing else counts as empty and ends
      // in the missing-object message.
      if (object->States.Contains(TSObjectState::osLegacy)) continue;
      current << object;
      if (object->States.Contains(TSObjectState::osOpened)) opened << object;
    }
    if (current.isEmpty()) {
      NotifyMissingRepositoryObject(ACode, AKind);
      return nullptr;
    }
    // The form's preselection: the single opened object, else the single object there is. Three
    // objects with one opened give the opened one; three with none or two opened give no
    // preselection.
    TSRepositoryObject* candidate = opened.size() == 1 ? opened[0] : current.size() == 1 ? current[0] : nullptr;
    // A forced input goes straight to the form; otherwise the user must first agree to pick a
    // replacement.
    if (!AForceInput) {
      const int question = AKind == TSRepositoryObjectKind::rokDatamart ? 7182 : 7181;
      if (NotifyEvent(question, {ACode}, false) != TSMsgAnswer::Yes) return nullptr;
    }
    if (!DocumentHost().OpenObjectRefInputForm(ACode, AList, candidate, AForceInput, result) || !result) return nullptr;
  }
  // A replacement makes the document differ from its file, so it is marked as modified. The
  // comparison is case-sensitive, and an alias counts as a replacement as well.
  if (!AForceInput && result->GetCode() != ACode) SetModified(true);
  return result;
}

TSDatawarehouse* TSCustomFormFile::ChooseSharedDatawarehouse(const QString& ACode,
                                                             const QList<TSDatawarehouse*>& ASharing) {
  TSDocumentHost& host = DocumentHost();
  TSRepositoryList* repository = host.DatawarehouseList();
  // A choice the user asked to keep for the session.
  if (repository && repository->Aliases) {
    const int index = repository->Aliases->IndexOf(ACode);
    auto* kept = index >= 0 ? static_cast<TSDatawarehouse*>(repository->Aliases->Objects(index)) : nullptr;
    // A kept choice counts only while it is still among the data warehouses that share the code.
    if (kept && ASharing.contains(kept)) return kept;
  }
  TSRepositoryList list(false, TSRepositoryObjectKind::rokDatawarehouse);
  TSDatawarehouse* candidate = nullptr;
  int opened = 0;
  for (TSDatawarehouse* datawarehouse : ASharing) {
    list.Add(datawarehouse);
    // The counter rises only for opened data warehouses, so the first opened one becomes the
    // candidate; the test after the loop drops it when there are others.
    if (datawarehouse->States.Contains(TSObjectState::osOpened) && ++opened == 1) candidate = datawarehouse;
  }
  if (opened != 1) candidate = nullptr;
  TSRepositoryObject* chosen = nullptr;
  if (!host.OpenObjectRefInputForm(ACode, list, candidate, true, chosen) || !chosen) return nullptr;
  // The temporary list ends with this call, so a choice to be kept moves to the repository's list,
  // where the look-up at the top finds it next time.
  if (list.Aliases && repository) {
    if (!repository->Aliases) repository->Aliases = std::make_unique<TSStringList>();
    const int index = repository->Aliases->IndexOf(ACode);
    // The former entry goes first, or IndexOf could keep finding the old choice for this code.
    if (index >= 0) repository->Aliases->Delete(index);
    repository->Aliases->AddObject(ACode, chosen);
  }
  return static_cast<TSDatawarehouse*>(chosen);
}

TSDatawarehouse* TSCustomFormFile::FindDatawarehouse(const QString& ACode, bool AForceInput, const QString& AUserCode,
                                                     const QString& APassword,
                                                     const std::optional<QString>& AConnectionName) {
  TSDocumentHost& host = DocumentHost();
  TSDatawarehouse* result = nullptr;
  // A copy, so sorting it below leaves the host's order alone.
  QList<TSDatawarehouse*> datawarehouses = host.Datawarehouses();
  if (!AForceInput) {
    // Copies of one home folder share the code: the connection tells them apart.
    QList<TSDatawarehouse*> sharing;
    for (TSDatawarehouse* datawarehouse : datawarehouses)
      if (datawarehouse->GetCode().compare(ACode, Qt::CaseInsensitive) == 0 &&
          !datawarehouse->States.Contains(TSObjectState::osLegacy))
        sharing << datawarehouse;
    // The connection name matters only among several data warehouses with the same code; a single
    // match is taken whatever its connection.
    if (sharing.size() > 1 && AConnectionName)
      for (TSDatawarehouse* datawarehouse : std::as_const(sharing))
        if (datawarehouse->ConnectionName().compare(*AConnectionName, Qt::CaseInsensitive) == 0) {
          result = datawarehouse;
          break;
        }
    if (!result && sharing.size() == 1) result = sharing.first();
    // Cancelling this choice ends the search instead of falling through to the general question.
    if (!result && sharing.size() > 1 && !(result = ChooseSharedDatawarehouse(ACode, sharing))) return nullptr;
  }
  if (!result) {
    std::sort(datawarehouses.begin(), datawarehouses.end(),
              [](auto* a, auto* b) { return a->GetCode().compare(b->GetCode(), Qt::CaseInsensitive) < 0; });
    // The repository's own list keeps a choice the user asks to remember for the session.
    TSRepositoryList sorted(false, TSRepositoryObjectKind::rokDatawarehouse);
    for (TSDatawarehouse* datawarehouse : datawarehouses) sorted.Add(datawarehouse);
    TSRepositoryList* list = host.DatawarehouseList();
    // The sorted list serves only when the host has no list of its own.
    result = static_cast<TSDatawarehouse*>(ResolveObjectByCode(ACode, TSRepositoryObjectKind::rokDatawarehouse,
                                                               list ? *list : sorted, AForceInput));
    if (!result) return nullptr;
  }
  BeginWait();
  const bool opened = host.OpenDatawarehouse(result, AUserCode, APassword);
  EndWait();
  // Finding the object is not enough: one that could not be opened counts as not found, so callers
  // can use a non-null result directly.
  return opened ? result : nullptr;
}

TSDatamart* TSCustomFormFile::FindDatamart(TSDatawarehouse* ADatawarehouse, const QString& ACode, bool AForceInput) {
  if (!ADatawarehouse) return nullptr;
  TSDatamart* result = nullptr;
  // A forced input skips the look-up by code, so the user chooses even when the code exists.
  if (!AForceInput) result = static_cast<TSDatamart*>(ADatawarehouse->Datamarts.FindByCode(ACode));
  if (!result) {
    // The host's list for this data warehouse is preferred; without one, all its datamarts are
    // offered.
    TSRepositoryList* list = DocumentHost().PlaygroundDatamarts(ADatawarehouse);
    if (!list) list = &ADatawarehouse->Datamarts;
    result = static_cast<TSDatamart*>(ResolveObjectByCode(ACode, TSRepositoryObjectKind::rokDatamart, *list, AForceInput));
    if (!result) return nullptr;
  }
  BeginWait();
  const bool opened = DocumentHost().OpenDatamart(result);
  EndWait();
  return opened ? result : nullptr;
}

// ---- new documents on a template or theme, and XML open requests ----------------------

bool TSCustomFormFile::LoadFromKernelObject(TSKernelObject* AKernelObject) {
  if (!AKernelObject) return false;
  // The datamart is set before the object is opened, so that GetDatawarehouse already works during
  // the opening.
  SetDatamart(AKernelObject->GetDatamart());
  if (!OpenKernelObject(AKernelObject)) return false;
  // A new document has no stored rights, so it starts with the full set before CheckPermissions
  // decides.
  CustomFormFilePrefs->Permissions = AllPermissions();
  if (!CheckPermissions()) {
    NotifyEvent(9046, {AKernelObject->GetDescription()});
    return false;
  }
  return true;
}

bool TSCustomFormFile::LoadFromXML(const QString& AXML) {
  const std::unique_ptr<TSXMLNode> root = ParseXMLRequest(AXML);
  if (!root) {
    NotifyEvent(9180);
    return false;
  }
  const TSXMLNode* datawarehouseNode = nullptr;
  QString datawarehouseCode;
  if (!FindXMLChild(*root, u"datawarehouse"_qs, true, datawarehouseNode) ||
      !ReadXMLString(*datawarehouseNode, u"objectcode"_qs, true, datawarehouseCode))
    return false;
  QString userCode, password;
  const TSXMLNode* userNode = nullptr;
  // The user element is optional, but one that is present and cannot be read stops the request.
  if (FindXMLChild(*datawarehouseNode, u"user"_qs, false, userNode) &&
      (!ReadXMLString(*userNode, u"objectcode"_qs, false, userCode) ||
       !ReadXMLString(*userNode, u"password"_qs, false, password)))
    return false;
  TSDatawarehouse* datawarehouse = FindDatawarehouse(datawarehouseCode, false, userCode, password);
  if (!datawarehouse) return false;

  const TSXMLNode* datamartNode = nullptr;
  QString datamartCode;
  if (!FindXMLChild(*datawarehouseNode, u"datamart"_qs, true, datamartNode) ||
      !ReadXMLString(*datamartNode, u"objectcode"_qs, true, datamartCode))
    return false;
  TSDatamart* datamart = FindDatamart(datawarehouse, datamartCode, false);
  if (!datamart) return false;

  const TSXMLNode* source = nullptr;
  QString sourceCode;
  int sourceKind = 0;
  if (!FindXMLChild(*datamartNode, u"source"_qs, true, source) ||
      !ReadXMLString(*source, u"objectcode"_qs, true, sourceCode) ||
      !ReadXMLInteger(*source, u"objectkind"_qs, true, sourceKind))
    return false;
  TSRepositoryList* list = nullptr;
  TSRepositoryObjectKind kind = TSRepositoryObjectKind::rokTemplate;
  // Kind 4 means a template, 5 a theme. If the datamart lacks the part that holds them, the list
  // stays null and the request ends as a missing object.
  if (sourceKind == 4 && datamart->Presentation) list = &datamart->Presentation->Templates;
  if (sourceKind == 5 && datamart->Library) {
    list = &datamart->Library->Themes;
    kind = TSRepositoryObjectKind::rokTheme;
  }
  // An unknown number is reported as an invalid value, apart from the message for an object that
  // was not found.
  if (sourceKind != 4 && sourceKind != 5) {
    NotifyXMLValueInvalid(u"source"_qs, u"objectkind"_qs, QString::number(sourceKind));
    return false;
  }
  auto* kernelObject = list ? dynamic_cast<TSKernelObject*>(list->FindByCode(sourceCode)) : nullptr;
  // An object the user has no right on gives the same message as one that does not exist.
  if (!kernelObject || !DocumentHost().HasRightOn(datamart, kernelObject)) {
    NotifyMissingRepositoryObject(sourceCode, kind);
    return false;
  }
  // Must come before the open mode and permissions below, because it resets the permissions to the
  // full set.
  if (!LoadFromKernelObject(kernelObject)) return false;

  QString caption;
  if (ReadXMLString(*source, u"caption"_qs, false, caption)) FFormCaption = caption;
  // View is the default when the attribute is absent.
  int openMode = 1;
  if (source->Attribute(u"openmode"_qs) && !ReadXMLInteger(*source, u"openmode"_qs, false, openMode)) return false;
  switch (openMode) {
    case 0: CustomFormFilePrefs->OpenMode = TSOpenMode::omDesign; break;
    case 1: CustomFormFilePrefs->OpenMode = TSOpenMode::omView; break;
    case 2:
    case 3:
      CustomFormFilePrefs->OpenMode = TSOpenMode::omPrint;
      // Modes 2 and 3 both print; they differ in the report kind, response sheet or chart.
      CustomFormFilePrefs->OpenModeReportKind = openMode == 2 ? TSReportKind::rkResponseSheet : TSReportKind::rkChart;
      break;
    default:
      NotifyXMLValueInvalid(u"source"_qs, u"openmode"_qs, QString::number(openMode));
      return false;
  }
  int permissionBits = 0;
  if (source->Attribute(u"permissions"_qs)) {
    if (!ReadXMLInteger(*source, u"permissions"_qs, false, permissionBits)) return false;
    static const std::pair<int, TSPermission> bits[] = {{1, TSPermission::peDesign},  {2, TSPermission::peExport},
                                                        {4, TSPermission::pePrint},   {8, TSPermission::peProtect},
                                                        {16, TSPermission::peSave}};
    // Loading and shelf mode are granted whatever the number says. For example, 18 is 2 + 16 and
    // adds export and save; 0 adds nothing, and bits outside the table are ignored.
    TSPermissions permissions{TSPermission::peLoad, TSPermission::peShelfMode};
    for (const auto& [bit, permission] : bits)
      if (permissionBits & bit) permissions.Include(permission);
    CustomFormFilePrefs->Permissions = permissions;
  } else {
    // No attribute means all rights, unlike an attribute of 0.
    CustomFormFilePrefs->Permissions = AllPermissions();
  }
  // Parameters are applied last, to a document that is already open, and their result decides the
  // whole request.
  return ApplyXMLParams(*source);
}
