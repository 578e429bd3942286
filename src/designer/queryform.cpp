// The query and package document windows.
#include "designer/queryform.h"

#include <QLayout>

#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "query/queryfile.h"

// Puts one query frame inside a document window and routes the window's opening, activation,
// saving, full screen and closing to it. The derived windows differ in how they find the query:
// each casts the document's file to its own type and reads the query from there. CreateQueryForm
// picks the window by document kind, once InstallQueryForms has registered it with the shell.
TfrmQueryFrame::TfrmQueryFrame(std::unique_ptr<TSCustomFormDocument> ADocument, QWidget* AParent)
    : TfrmCustom(std::move(ADocument), AParent) {
  QueryFrame = new TSQueryFrame(this);
  QueryFrame->CustomFormFile = CustomFormFile();
  setWidget(QueryFrame);
  QueryFrame->Init();
}

TfrmQueryFrame::~TfrmQueryFrame() {
  // The frame goes before the document file that its pages show.
  delete QueryFrame;
  QueryFrame = nullptr;
}

TSCustomFrame* TfrmQueryFrame::GetCustomFrame() const { return QueryFrame; }

void TfrmQueryFrame::DoActivate() {
  TfrmCustom::DoActivate();
  // The control panel and the find window follow the sheet in front of the active window.
  if (QueryFrame->PageMode() != TSPageMode::pmView) return;
  // The cast gives null when there is no current sheet frame or it is of another type; the tools
  // then stay as they are.
  if (auto* frame = dynamic_cast<TSResponseSheetFrame*>(QueryFrame->ResponseFrame->CurrentResponseSheetFrame()))
    frame->LinkResponseSheetTools(false);
}

bool TfrmQueryFrame::CanShowFullScreen() const { return QueryFrame && QueryFrame->PageMode() == TSPageMode::pmView; }

bool TfrmQueryFrame::SaveAs() {
  if (!TfrmCustom::SaveAs()) return false;
  // Reached only after a successful save, so a refused or failed one leaves the cached scripts
  // alone.
  QueryFrame->ResponseFrame->ClearCachedScripts();
  return true;
}

bool TfrmQueryFrame::InternalOpen() {
  TSCustomFormDocument* document = CustomFormFile();
  TSCustomFormFile* file = document ? document->FormFile() : nullptr;
  // The file must open before Query() is asked, because the query is taken from that file.
  if (!file || !file->Open()) return false;
  return QueryFrame->Open(Query());
}

void TfrmQueryFrame::EnterFullScreen(QWidget* AFullScreenForm) {
  TSResponseFrame* page = QueryFrame->ResponseFrame;
  // Qt hides a widget when its parent changes, hence the show() at the end.
  page->setParent(AFullScreenForm);
  if (QLayout* layout = AFullScreenForm->layout()) layout->addWidget(page);
  page->show();
}

void TfrmQueryFrame::LeaveFullScreen(QWidget* AFullScreenForm) {
  Q_UNUSED(AFullScreenForm);
  TSResponseFrame* page = QueryFrame->ResponseFrame;
  // AdoptPage returns the page to the grid cell it shares with the design page; focus comes last,
  // when the page is shown again.
  QueryFrame->AdoptPage(page);
  page->show();
  page->AcquireFocus();
}

void TfrmQueryFrame::CloseFrame() { QueryFrame->Close(); }

TSQueryFile* TfrmQuery::QueryFile() const {
  return CustomFormFile() ? dynamic_cast<TSQueryFile*>(CustomFormFile()->FormFile()) : nullptr;
}

TSQuery* TfrmQuery::Query() const {
  const TSQueryFile* file = QueryFile();
  return file ? file->GetQuery() : nullptr;
}

TSPackageFile* TfrmPackage::PackageFile() const {
  return CustomFormFile() ? dynamic_cast<TSPackageFile*>(CustomFormFile()->FormFile()) : nullptr;
}

TSQuery* TfrmPackage::Query() const {
  const TSPackageFile* file = PackageFile();
  // The package keeps ownership; callers get a borrowed pointer, or null if the file, its package
  // or the query is absent.
  return file && file->Package ? file->Package->Query.get() : nullptr;
}

bool TfrmPackage::CanClose(TSPlayGroundObject* AObject, bool& ADoClose) {
  Q_UNUSED(AObject);
  ADoClose = false;
  return true;
}

TfrmCustom* CreateQueryForm(std::unique_ptr<TSCustomFormDocument> ADocument) {
  if (!ADocument) return nullptr;
  switch (ADocument->Kind()) {
    case TSCustomFileKind::cfkQuery:
      return new TfrmQuery(std::move(ADocument));
    case TSCustomFileKind::cfkPackage:
      return new TfrmPackage(std::move(ADocument));
    default:
      // The document came in by value, so for a kind without a window it is destroyed on return.
      return nullptr;
  }
}

void InstallQueryForms() { SetCustomFormCreator(&CreateQueryForm); }

void UninstallQueryForms() { SetCustomFormCreator(nullptr); }
