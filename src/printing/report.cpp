// TSReport: settings, file form, preparing and printing.
#include "printing/report.h"

#include <QScopeGuard>

#include <limits>

#include "formats/datamartprefs.h"
#include "formats/mergetags.h"
#include "formats/paperprefs.h"
#include "formats/printerdevice.h"
#include "formats/printoutprefs.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "printing/printout.h"
#include "printing/printtask.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/script.h"
#include "repository/user.h"

namespace {

// The user preferences a report kind starts its print area and printout options from;
// none without installed preferences.
struct TSReportKindDefaults {
  // Points into the installed user preferences and is not owned; AssignKindDefaults uses it at
  // once and does not keep it.
  const TSPrintAreaPrefs* PrintAreaPrefs = nullptr;
  const TSPrintoutPrefs* PrintoutPrefs = nullptr;
};

TSReportKindDefaults ReportKindDefaults(TSReportKind AKind) {
  const TSUserPrefs* prefs = UserPrefs();
  if (!prefs) return {};
  // A kind without a case falls through to the empty result, which leaves new prefs as they were
  // constructed.
  switch (AKind) {
    case TSReportKind::rkResponseSheet:
      return {&prefs->ResponseSheetReportPrefs.PrintAreaPrefs, &prefs->ResponseSheetReportPrefs.PrintoutPrefs};
    case TSReportKind::rkChart: return {&prefs->ChartReportPrefs.PrintAreaPrefs, &prefs->ChartReportPrefs.PrintoutPrefs};
    case TSReportKind::rkListSheet:
      return {&prefs->ListSheetReportPrefs.PrintAreaPrefs, &prefs->ListSheetReportPrefs.PrintoutPrefs};
  }
  return {};
}

const TSDatamartPrefs* ReportDatamartPrefs(const TSReport& AReport) {
  const TSDatamart* datamart = AReport.GetDatamart();
  // The result is nullptr without a datamart, and also when its prefs are of another class, so
  // callers must test it.
  return datamart ? dynamic_cast<const TSDatamartPrefs*>(datamart->DatamartPrefs.get()) : nullptr;
}

}  // namespace

TSReport::TSReport(TSObject* AOwner) : TSProtectedObject(AOwner) {}

TSReport::~TSReport() = default;

TSPrintout& TSReport::Printout() {
  // Created at the first request and then kept, so settings such as the printer name survive
  // between layouts.
  if (!FPrintout) FPrintout = AcquirePrintout();
  return *FPrintout;
}

void TSReport::PrepareForDevice() {
  TSPrintout& printout = Printout();
  // PrintoutDevice must already be set; Prepare assigns it just before calling this.
  printout.PixelsPerInchX = printout.PrintoutDevice->GetPixelsPerInchX();
  printout.PixelsPerInchY = printout.PrintoutDevice->GetPixelsPerInchY();
  // A 1200 dpi device gives 12.5 and a 96 dpi one gives 1.
  printout.Resolution = printout.PixelsPerInchX / 96.0;
}

// Makes sure that the prefs and the title script exist; prefs already there keep their values.
void TSReport::AcquireObjects() {
  AcquireCoverPrefs(true);
  AcquirePaperPrefs(true);
  AcquirePrintAreaPrefs(true);
  AcquirePrintoutPrefs(true);
  AcquireScript(TitleScript);
}

void TSReport::InitMergeTagStringProvider(TSMergeTagStringProvider& AMergeTagStringProvider) const {
  AMergeTagStringProvider.Datamart = GetDatamart();
  AMergeTagStringProvider.TagString(TSMergeTagKind::mtkTitle) = GetTitle();
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  // Without a datawarehouse or a user the code field becomes empty, which also replaces the text
  // of an earlier call.
  const TSUser* user = datawarehouse ? datawarehouse->GetPlaygroundUser() : nullptr;
  AMergeTagStringProvider.TagString(TSMergeTagKind::mtkUserCode) = user ? user->GetCaption() : QString();
}

void TSReport::Clear() {
  inherited::Clear();
  ReleaseScript(TitleScript, false);
}

void TSReport::SetPrintPrefs(TSPrintPrefs* AValue) {
  FPrintPrefs = AValue;
  // Passing nullptr detaches the prefs but keeps the layout and the last printer name and quality.
  if (!AValue) return;
  TSPrintout& printout = Printout();
  const QString printerName = AValue->GetPrinterName();
  const qint32 quality = AValue->GetPrintQuality();
  // The same printer and quality keep the pages already laid out; a change in either drops them
  // through Unprepare below.
  if (printerName == printout.PrinterName && quality == printout.PrintQuality) return;
  printout.PrinterName = printerName;
  printout.PrintQuality = quality;
  Unprepare();
}

void TSReport::AssignKindDefaults(TSTagFileObject& APrefs) const {
  const TSTagFileObject* source = nullptr;
  // The prefs are recognised by address, so the caller must have stored the new object in its
  // member first, as the Acquire methods do; otherwise no source is found.
  if (&APrefs == PrintAreaPrefs.get()) {
    source = ReportKindDefaults(Kind()).PrintAreaPrefs;
  } else if (&APrefs == PrintoutPrefs.get()) {
    source = ReportKindDefaults(Kind()).PrintoutPrefs;
  } else if (const TSDatamartPrefs* prefs = ReportDatamartPrefs(*this)) {
    if (&APrefs == CoverPrefs.get()) source = &prefs->GetCoverPrefs(Kind());
    if (&APrefs == PaperPrefs.get()) source = &prefs->GetPaperPrefs(Kind());
  }
  if (source) APrefs.Assign(source);
}

TSCoverPrefs& TSReport::AcquireCoverPrefs(bool ASetDefault) {
  // ASetDefault matters just when the object is created here; existing prefs are returned
  // unchanged whatever it says. The other Acquire methods for prefs follow the same rule.
  if (!CoverPrefs) {
    CoverPrefs = std::make_unique<TSCoverPrefs>(this);
    if (ASetDefault) AssignKindDefaults(*CoverPrefs);
  }
  return *CoverPrefs;
}

TSPaperPrefs& TSReport::AcquirePaperPrefs(bool ASetDefault) {
  if (!PaperPrefs) {
    PaperPrefs = std::make_unique<TSPaperPrefs>(this);
    if (ASetDefault) AssignKindDefaults(*PaperPrefs);
  }
  return *PaperPrefs;
}

TSPrintAreaPrefs& TSReport::AcquirePrintAreaPrefs(bool ASetDefault) {
  if (!PrintAreaPrefs) {
    PrintAreaPrefs = std::make_unique<TSPrintAreaPrefs>();
    if (ASetDefault) AssignKindDefaults(*PrintAreaPrefs);
  }
  return *PrintAreaPrefs;
}

TSPrintoutPrefs& TSReport::AcquirePrintoutPrefs(bool ASetDefault) {
  if (!PrintoutPrefs) {
    PrintoutPrefs = std::make_unique<TSPrintoutPrefs>();
    if (ASetDefault) AssignKindDefaults(*PrintoutPrefs);
  }
  return *PrintoutPrefs;
}

bool TSReport::PreparePrintArea(TSPrintoutDevice& APrintoutDevice) {
  // Linking must not give the printer's defaults back to prefs the user set.
  APrintoutDevice.LinkPrintPrefs(FPrintPrefs, false);
  return APrintoutDevice.LinkPrintAreaPrefs(&AcquirePrintAreaPrefs(true));
}

// Sets up the device, resolution and print area but lays out no pages; that is left to
// TSPrintout::Prepare.
void TSReport::Prepare(TSPrintoutDevice& APrintoutDevice) {
  TSPrintout& printout = Printout();
  if (IsPrepared()) {
    // Pages laid out for one device (the preview's, 1200 dpi) are never played unscaled
    // on another (the printer): the report is laid out again for the new device.
    if (printout.PrintoutDevice == &APrintoutDevice) return;
    Unprepare();
  }
  NotifyStatus(6549);
  // The order matters: the resolution is read from this device, and the print area then converts
  // its margins with that resolution.
  printout.PrintoutDevice = &APrintoutDevice;
  PrepareForDevice();
  printout.CalculatePrintArea();
  // Set last, so a report whose preparation threw is not taken for a prepared one.
  States.Include(TSObjectState::osPrepared);
}

void TSReport::Unprepare() {
  // Besides saving work, this keeps Printout() from creating a printout just to clear it.
  if (!IsPrepared()) return;
  Printout().Clear();
  States.Exclude(TSObjectState::osPrepared);
}

// Answers false without print prefs or when nothing was printed, and throws EAbort when the user
// declines or the layout fails.
bool TSReport::Print() {
  if (!FPrintPrefs) return false;
  TSPrintAreaPrefs& printAreaPrefs = AcquirePrintAreaPrefs(true);
  // Linking the prefs to a printer may replace their paper size: they are given back as
  // they were whatever happens.
  const std::unique_ptr<TSClipboardFile> savedPrintArea = printAreaPrefs.CopyToClipboardFile();
  // Guards run in reverse order, so the print area prefs come back after the guard below has
  // dropped the pages laid out with the printer's values.
  const auto restorePrintArea = qScopeGuard([&] { printAreaPrefs.PasteFromClipboardFile(*savedPrintArea); });

  TSPrinterDevice& device = GlobalPrinterDevice();
  if (!PreparePrintArea(device) && ShowEventMessage(7401) != TSMsgAnswer::Yes) throw EAbort();

  TSPrintout& printout = Printout();
  // Installed before Prepare, so the layout and the limit are also reset when a later step throws.
  const auto unprepare = qScopeGuard([&] {
    printout.PageCountLimit = 0;
    Unprepare();
  });
  Prepare(device);

  printout.PageCountLimit = 0;
  if (const TSUserPrefs* userPrefs = UserPrefs();
      userPrefs && userPrefs->GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoCheckPrintoutPageCountLimit)) {
    const bool printPages = FPrintPrefs->Options.Contains(TSPrintPrefsOption::ppoPrintPages);
    // A range from 5 to 12 expects 8 pages, computed in 64 bits to avoid overflow. Without a
    // range, a printout not yet laid out counts as the largest number, so the limit applies.
    const qint64 expected = printPages ? qint64(FPrintPrefs->GetPrintPageTo()) - FPrintPrefs->GetPrintPageFrom() + 1
                            : printout.IsPrepared() ? printout.FPageCount
                                                    : std::numeric_limits<qint32>::max();
    // The limit is passed on if the expected pages exceed it: with a limit of 100, a range of 8
    // pages raises no question.
    if (userPrefs->GUIPrefs.PrintoutPageCountLimit < expected)
      printout.PageCountLimit = userPrefs->GUIPrefs.PrintoutPageCountLimit;
  }
  if (!printout.Prepare()) throw EAbort();

  // A stored first page below 1 counts as 1. A range that starts after its end or after
  // the last page prints nothing and is not reported as printed.
  const int pageCount = printout.FPageCount;
  int first = 0;
  int last = pageCount - 1;
  if (FPrintPrefs->Options.Contains(TSPrintPrefsOption::ppoPrintPages)) {
    // The stored range counts from 1 and the task from 0: pages 3 to 50 of a 10-page printout
    // become 2 to 9.
    first = qMax(FPrintPrefs->GetPrintPageFrom(), 1) - 1;
    last = qMin(FPrintPrefs->GetPrintPageTo() - 1, pageCount - 1);
  }
  bool printed = false;
  TSPrintTask* task = PrintTask();
  // An empty printout has a last index of -1 and fails the first comparison.
  if (task && first <= last && first < pageCount) {
    // The task is a shared object that outlives this call, so its pointer to the report is removed
    // even if Open throws.
    const auto freeTask = qScopeGuard([task] { task->Report = nullptr; });
    task->Copies = FPrintPrefs->GetCopies();
    task->FirstPageIndex = first;
    task->LastPageIndex = last;
    task->Report = this;
    printed = task->Open(TSTaskKind::tkPrintReport) == 1;
  }
  // Prefs that are not kept read the printer's defaults again next time.
  FPrintPrefs->States.Exclude(TSObjectState::osModified);
  return printed;
}

bool TSReport::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  // For files older than ReportDefaultsVersion, prefs created while reading start from the kind's
  // defaults, and the stored tags are read over them.
  const bool setDefault = ATagFile.FileFormatVersion() < ReportDefaultsVersion;
  switch (AFileTag) {
    case ReportCoverPrefsFileTag: ATagFile.NextTagFileObject(AcquireCoverPrefs(setDefault)); return true;
    case ReportPaperPrefsFileTag: ATagFile.NextTagFileObject(AcquirePaperPrefs(setDefault)); return true;
    case ReportPrintAreaPrefsFileTag: ATagFile.NextTagFileObject(AcquirePrintAreaPrefs(setDefault)); return true;
    case ReportPrintoutPrefsFileTag: ATagFile.NextTagFileObject(AcquirePrintoutPrefs(setDefault)); return true;
    case ReportOptionsFileTag:
      // The stored options replace the current ones instead of being added to them.
      Options.Clear();
      while (ATagFile.NextIndex() < ATagFile.FieldCount()) {
        const std::optional<TSReportOption> option = ATagFile.NextEnum<TSReportOption>();
        // A value that gives no option is skipped and the loop goes on with the next field.
        if (!option) continue;
        // This option is not simply included like the others; its own method handles it.
        if (*option == TSReportOption::roCustomLayers)
          ReadCustomLayersOption();
        else
          Options.Include(*option);
      }
      return true;
    case ReportTitleScriptFileTag: AcquireScript(TitleScript)->ReadFromTagFile(ATagFile); return true;
    // Tags not listed here belong to the base class, whose answer is passed on.
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// Reads the members directly instead of through the Acquire methods, so writing a report does not
// create prefs it never had.
void TSReport::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(ReportCoverPrefsFileTag, CoverPrefs.get());
  ATagFile.AppendLocaleString(ReportTitleScriptFileTag, TitleScript.get());
  ATagFile.AppendSet(ReportOptionsFileTag, Options);
  ATagFile.AppendTagFileObject(ReportPaperPrefsFileTag, PaperPrefs.get());
  ATagFile.AppendTagFileObject(ReportPrintAreaPrefsFileTag, PrintAreaPrefs.get());
  ATagFile.AppendTagFileObject(ReportPrintoutPrefsFileTag, PrintoutPrefs.get());
  inherited::WriteTags(ATagFile);
}
