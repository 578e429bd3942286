// The response frame's edits of its sheets (a duplicate added, a sheet deleted), the
// objects its protection dialog lists, and the refresh: the query run again, or a
// package's data rebuilt from a fresh run on its source datamart.
#include <QFileInfo>
#include <QStackedLayout>

#include <algorithm>

#include "designer/querybreak.h"
#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/packageprefs.h"
#include "foundation/messages.h"
#include "gui/chrometabs.h"
#include "gui/dialogform.h"
#include "gui/guihelpers.h"
#include "printing/report.h"
#include "query/package.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/user.h"
#include "shell/customdocument.h"
#include "shell/eventsound.h"

namespace {

TSPackageContentBuilder& PackageContentBuilderSlot() {
  static TSPackageContentBuilder builder;
  return builder;
}

constexpr int ResponseFrameYes = 6;

// Ends one level of the bar-update lock when the scope ends, also by an exception.
struct TSResponseFrameBarLock {
  TSResponseFrameBarLock() { BeginUpdateBar(); }
  ~TSResponseFrameBarLock() { EndUpdateBar(true); }
};

// A failed run was stopped by the user: its select was broken, or the break key came
// between two statements.
bool ResponseFrameExecBroken(const TSQuery& AQuery, const TSQueryRunBreak& ARunBreak) {
  const TSDatamart* datamart = AQuery.GetDatamart();
  const TSDatabaseEngine* engine = datamart && datamart->Database ? datamart->Database->DatabaseEngine() : nullptr;
  return ARunBreak.Requested() || (engine && engine->ExecBroken());
}

}  // namespace

void SetPackageContentBuilder(TSPackageContentBuilder ABuilder) { PackageContentBuilderSlot() = std::move(ABuilder); }

void TSResponseFrame::AddResponseSheetFrame() {
  TSResponseSheet* current = CurrentResponseSheet();
  if (!CanAddSheet() || !current) return;
  const TSWaitScope wait(true);
  const TSResponseFrameBarLock bar;
  TSResponseSheet* sheet = Response->CreateResponseSheet();
  const QString code = sheet->GetCode();
  // The copy takes everything, its code too: the new sheet gets its own back and shows
  // the current sheet's data.
  sheet->Assign(current);
  sheet->Close();
  sheet->SetCode(code);
  sheet->DataStack = current->DataStack;
  sheet->Open();
  ctSheetTabs->BeginUpdate();
  CreateResponseSheetFrame(*sheet);
  SetCurrentResponseSheet(sheet);
  AcquireFocus();
  ctSheetTabs->EndUpdate();
  UpdateSheetTabsIndexes();
  UpdateSheetTabsVisibility();
  FrameChanged();
}

void TSResponseFrame::DeleteResponseSheetFrame(TSSheetFrame* AResponseSheetFrame) {
  if (!AResponseSheetFrame || !CanDeleteSheet()) return;
  const int index = TabSheets().indexOf(static_cast<TSResponseSheet*>(AResponseSheetFrame->Sheet));
  const QString caption = index >= 0 ? ctSheetTabs->tabText(index) : QString();
  if (NotifyEvent(7301, {caption}, false) != ResponseFrameYes) return;
  // The question let events through: the frame may be gone meanwhile.
  if (!ResponseSheetFrames.contains(AResponseSheetFrame)) return;
  RemoveSheetAndFrame(static_cast<TSResponseSheet*>(AResponseSheetFrame->Sheet));
}

void TSResponseFrame::DeleteResponseSheet(TSResponseSheet* ASheet) {
  if (TSSheetFrame* frame = ResponseSheetFrameOf(ASheet)) return DeleteResponseSheetFrame(frame);
  const int index = TabSheets().indexOf(ASheet);
  if (index < 0 || !CanDeleteSheet()) return;
  if (NotifyEvent(7301, {ctSheetTabs->tabText(index)}, false) != ResponseFrameYes) return;
  if (!TabSheets().contains(ASheet)) return;
  RemoveSheetAndFrame(ASheet);
}

void TSResponseFrame::RemoveSheetAndFrame(TSResponseSheet* ASheet) {
  const TSWaitScope wait(true);
  const TSResponseFrameBarLock bar;
  TSSheetFrame* frame = ResponseSheetFrameOf(ASheet);
  if (auto* sheetFrame = dynamic_cast<TSResponseSheetFrame*>(frame))
    sheetFrame->Close();
  else
    ASheet->Close();
  const int index = TabSheets().indexOf(ASheet);
  ctSheetTabs->BeginUpdate();
  FUpdatingTabs = true;
  ctSheetTabs->DeleteChromeTab(index);
  FUpdatingTabs = false;
  // The tab now at the same place, or the last one when the deleted tab was the last.
  const QList<TSResponseSheet*> rest = TabSheets();
  SetCurrentResponseSheet(rest.isEmpty() ? nullptr : rest[std::min<qsizetype>(index, rest.size() - 1)]);
  ctSheetTabs->EndUpdate();
  // The frame goes before its sheet: it never outlives what it shows.
  if (frame) {
    ResponseSheetFrames.removeOne(frame);
    FSheetsLayout->removeWidget(frame);
    delete frame;
  }
  Response->ResponseSheets.Delete(Response->ResponseSheets.IndexOf(ASheet));
  if (Response->Shot) Response->ReleaseDataStacks();
  UpdateSheetTabsIndexes();
  UpdateSheetTabsVisibility();
  AcquireFocus();
  FrameChanged();
}

std::vector<TSProtectedObject*> TSResponseFrame::ProtectedObjects() const {
  std::vector<TSProtectedObject*> objects;
  TSSheetFrame* frame = CurrentResponseSheetFrame();
  auto* sheet = frame ? static_cast<TSResponseSheet*>(frame->Sheet) : nullptr;
  if (sheet) {
    objects.push_back(sheet);
    TSProtectedObject* chart = sheet->Chart.get();
    if (chart) objects.push_back(chart);
    // The sheet's reports, made now when the print settings were never opened: their
    // locks belong to the sheet whether or not the user printed it yet.
    if (TSSheetReportServices* reports = SheetReportServices()) {
      objects.push_back(reports->AcquireSheetReport(*sheet));
      if (chart) objects.push_back(reports->AcquireChartReport(*sheet));
    }
  }
  if (Response) objects.push_back(Response);
  // An object that does not exist gets no branch.
  objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
  return objects;
}

// ---- refresh

namespace {

TSPackageFile* ResponseFramePackageFile(const TSCustomFrame* AFrame) {
  return AFrame ? dynamic_cast<TSPackageFile*>(FormFileOf(AFrame->CustomFormFile)) : nullptr;
}

}  // namespace

bool TSResponseFrame::PrepareRefresh() {
  const TSQuery* query = Response ? Response->GetQuery() : nullptr;
  if (!query || !query->GetIsPackaged()) return true;
  TSPackageFile* file = ResponseFramePackageFile(CustomFrame());
  if (!file) return false;
  if (NotifyEvent(7321, {QFileInfo(file->GetFilePath()).fileName()}, false) != ResponseFrameYes) return false;
  return file->UpdateSourceDatamart();
}

bool TSResponseFrame::InternalRefresh() {
  if (!Response) return false;
  bool result = false;
  const bool packaged = Response->GetQuery()->GetIsPackaged();
  {
    BeginModalBusy(false);
    struct TSResponseFrameBusyEnd {
      ~TSResponseFrameBusyEnd() { EndModalBusy(false); }
    } busyEnd;
    // A press of the break key is kept for the whole run.
    const TSQueryRunBreak runBreak;
    result = packaged ? RefreshPackage(runBreak) : RefreshQuery(runBreak);
  }
  if (!result) {
    // A stopped run says so. A package keeps what it showed until a run succeeded; a query's
    // response was closed before it ran again.
    if (RefreshBroken) NotifyEvent(packaged ? 9913 : 9918, {}, false);
    return false;
  }
  if (auto* frame = dynamic_cast<TSResponseSheetFrame*>(CurrentResponseSheetFrame())) {
    frame->AcquireFocus(nullptr);
    frame->UpdateView();
  }
  PlayEventSound(QStringLiteral("SHEET"));
  return true;
}

bool TSResponseFrame::RefreshQuery(const TSQueryRunBreak& ARunBreak) {
  if (!RequestFrame || !RequestFrame->CheckRequest()) return false;
  PlayEventSound(QStringLiteral("EXECUTE"));
  TSQuery& query = *Response->GetQuery();
  if (!query.Execute()) {
    RefreshBroken = ResponseFrameExecBroken(query, ARunBreak);
    return false;
  }
  if (!AcquireResponseSheetFrames()) return false;
  // The frames kept their sheet: the next show need not select one again.
  Response->ResponseStates.Include(TSResponseState::rsResponseFrameLinked);
  return true;
}

bool TSResponseFrame::RefreshPackage(const TSQueryRunBreak& ARunBreak) {
  TSPackageFile* file = ResponseFramePackageFile(CustomFrame());
  TSDatamart* source = file ? file->GetSourceDatamart() : nullptr;
  const TSPackageContentBuilder& builder = PackageContentBuilderSlot();
  if (!file || !file->Package || !source || !source->PlayGroundGrant || !builder) return false;
  TSPackage& oldPackage = *file->Package;

  // A copy of the package's query runs on the source datamart; the package stays as it is
  // until that succeeded.
  auto query = std::make_unique<TSQuery>(source->PlayGroundGrant);
  struct TSResponseFrameQueryEnd {
    TSQuery& Query;
    ~TSResponseFrameQueryEnd() { Query.Close(); }
  } queryEnd{*query};
  query->Assign(oldPackage.Query.get());
  if (!query->Open() || !query->Request->Check(false)) return false;
  PlayEventSound(QStringLiteral("EXECUTE"));
  if (!query->Execute()) {
    RefreshBroken = ResponseFrameExecBroken(*query, ARunBreak);
    return false;
  }

  // The new content is built while the package and its frames stand as they are, so that
  // a failure leaves them untouched.
  auto package = std::make_unique<TSPackage>();
  struct TSResponseFramePackageEnd {
    TSPackage& Package;
    // Marked opened, closing releases what building opened.
    ~TSResponseFramePackageEnd() {
      Package.States.Include(TSObjectState::osOpened);
      Package.Close();
    }
  } packageEnd{*package};
  package->PackagePrefs->Permissions = oldPackage.PackagePrefs->Permissions;
  TSDatawarehouse* newWarehouse = package->GetDatawarehouse();
  newWarehouse->SetDefaultLanguage(
      newWarehouse->AcquireLanguage(oldPackage.GetDatawarehouse()->GetDefaultLanguageLocaleId()));
  if (!builder(*query, *package)) return false;

  // The frames let go of the package's sheets before the file closes: the copy replaces
  // them, and no frame may keep a sheet that it freed.
  const int currentIndex = ctSheetTabs->currentIndex();
  ClearResponseSheetFrames();
  Response = nullptr;
  file->Close();
  oldPackage.Assign(package.get());
  if (const TSUser* user = query->GetDatawarehouse() ? query->GetDatawarehouse()->GetPlaygroundUser() : nullptr)
    file->SetStoredLastEditUser(user->GetCode(), user->GetCaption(), user->GetDescription());

  // The file opens again on the new content and the frames are rebuilt on it. When it
  // does not open, the view stays empty: no tab, no frame.
  if (!file->Open()) return false;
  Response = file->GetQuery() ? file->GetQuery()->Response.get() : nullptr;
  if (!Response || !AcquireResponseSheetFrames()) return false;
  const QList<TSResponseSheet*> sheets = TabSheets();
  if (!sheets.isEmpty()) SetCurrentResponseSheet(sheets[std::clamp<qsizetype>(currentIndex, 0, sheets.size() - 1)]);
  UpdateSheetTabsVisibility();
  Response->ResponseStates.Include(TSResponseState::rsResponseFrameLinked);
  FrameChanged();
  return true;
}
