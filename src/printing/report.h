// TSReport, the printable form of one document part (a response sheet, a list sheet or a
// chart): the settings it prints with (cover, paper, print area, printout options, title),
// their file form, its printout, and preparing and printing that printout.
#pragma once

#include <memory>

#include "query/protectedobject.h"

class TSCoverPrefs;
class TSMergeTagStringProvider;
class TSPaperPrefs;
class TSPrintAreaPrefs;
class TSPrintout;
class TSPrintoutDevice;
class TSPrintoutPrefs;
class TSPrintPrefs;
class TSScript;

TS_ENUM(TSReportOption, roCustomLayout, roCustomLayers, roCustomTitle)
using TSReportOptions = TSSet<TSReportOption>;
TS_ENUM(TSZoomState, zsZoomOther, zsZoomToWidth, zsZoomToHeight, zsZoomToFit)

inline constexpr int ReportCoverPrefsFileTag = 761;
inline constexpr int ReportOptionsFileTag = 762;
inline constexpr int ReportPaperPrefsFileTag = 763;
inline constexpr int ReportPrintAreaPrefsFileTag = 764;
inline constexpr int ReportPrintoutPrefsFileTag = 765;
inline constexpr int ReportTitleScriptFileTag = 766;
// Files older than this start their report prefs from the kind's defaults.
inline constexpr int ReportDefaultsVersion = 7001004;

class TSReport : public TSProtectedObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSReport, TSProtectedObject)

 public:
  explicit TSReport(TSObject* AOwner = nullptr);
  ~TSReport() override;

  std::unique_ptr<TSCoverPrefs> CoverPrefs;
  std::unique_ptr<TSPaperPrefs> PaperPrefs;
  std::unique_ptr<TSPrintAreaPrefs> PrintAreaPrefs;
  std::unique_ptr<TSPrintoutPrefs> PrintoutPrefs;
  TSReportOptions Options;
  // The print preview's zoom in percent and zoom state; never stored.
  qint32 PreviewZoom = 100;
  TSZoomState PreviewZoomState = TSZoomState::zsZoomToFit;
  std::unique_ptr<TSScript> TitleScript;

  // A report is known by the document part it prints, not by a code or a description.
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  TSProtectionFamily ProtectionFamily() const override { return TSProtectionFamily::prfPrintout; }
  // The title made from the document part.
  virtual QString GetAutomaticTitle() const = 0;
  virtual QString GetTitle() const { return GetAutomaticTitle(); }
  // Takes the device's resolution; the kinds' reports extend it to lay out for the device.
  virtual void PrepareForDevice();
  // Every prefs object with the kind's defaults, and the title script.
  virtual void AcquireObjects();
  virtual bool CanPrintBanner() const { return false; }
  virtual bool CanPrintCover() const { return false; }
  virtual bool CanPrintPaper() const { return true; }
  // The datamart, the title and the user's caption.
  virtual void InitMergeTagStringProvider(TSMergeTagStringProvider& AMergeTagStringProvider) const;
  virtual TSReportKind Kind() const = 0;

  void Clear() override;

  // The printout, made on first use.
  TSPrintout& Printout();
  QString AutomaticTitle() const { return GetAutomaticTitle(); }
  QString Title() const { return GetTitle(); }
  TSPrintPrefs* PrintPrefs() const { return FPrintPrefs; }
  // Takes the prefs (not owned); another printer or quality than the printout's
  // unprepares the report.
  void SetPrintPrefs(TSPrintPrefs* AValue);

  // Each answers the existing object, or makes it (with the kind's defaults when asked).
  TSCoverPrefs& AcquireCoverPrefs(bool ASetDefault);
  TSPaperPrefs& AcquirePaperPrefs(bool ASetDefault);
  TSPrintAreaPrefs& AcquirePrintAreaPrefs(bool ASetDefault);
  TSPrintoutPrefs& AcquirePrintoutPrefs(bool ASetDefault);

  // Links the print prefs and the print-area prefs into the device; false when the device
  // cannot honour the paper size or the margins.
  bool PreparePrintArea(TSPrintoutDevice& APrintoutDevice);
  // Makes the printout ready for the device: its resolution, layout and print area. A
  // report prepared on another device is prepared again.
  void Prepare(TSPrintoutDevice& APrintoutDevice);
  void Unprepare();
  bool IsPrepared() const { return States.Contains(TSObjectState::osPrepared); }
  // Prints on the global printer through the installed print task; true when it finished.
  // Raises the silent abort when the user stops it or the printout cannot be laid out.
  bool Print();

 protected:
  // Creates the kind's printout.
  virtual std::unique_ptr<TSPrintout> AcquirePrintout() = 0;
  // An older file's roCustomLayers: sheet reports print totals on custom layers instead.
  virtual void ReadCustomLayersOption() {}

  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  void AssignKindDefaults(TSTagFileObject& APrefs) const;

  TSPrintPrefs* FPrintPrefs = nullptr;
  std::unique_ptr<TSPrintout> FPrintout;
};
