// TSDatamartPrefs: what the logged-in user keeps per datamart: the cover and the paper of
// each kind of report and the customization of each kind of sheet, loaded when the datamart
// opens and saved when it closes (a file in the user's folder, or the remote service).
#pragma once

#include <array>
#include <memory>

#include "foundation/list.h"
#include "formats/paperprefs.h"
#include "formats/sheetcustomization.h"
#include "repository/datamart.h"

class TSConnection;
class TSDatamartPrefs;

// The remote access client's part: the preferences of a connection without LAN mode travel
// through the service instead of a file. Installed by the remote client; none by default.
class TSDatamartPrefsRemote {
 public:
  virtual ~TSDatamartPrefsRemote() = default;
  virtual bool OpenDatamartPrefs(TSDatamartPrefs& APrefs) = 0;
  virtual void CloseDatamartPrefs(const TSDatamartPrefs& APrefs) = 0;
};
void SetDatamartPrefsRemote(TSDatamartPrefsRemote* ARemote);

// Makes every datamart created from now on own its preferences, and lets FindStyleByCode
// find the cover and paper styles of a datamart's presentation; false undoes both.
void InstallDatamartPrefs(bool AInstall);

class TSDatamartPrefs : public TSDatamartPrefsObject {
  TS_TAGFILE_CLASS(TSDatamartPrefs, TSDatamartPrefsObject)

 public:
  static constexpr int ReportKindCount = static_cast<int>(EnumCount<TSReportKind>());
  static constexpr int SheetKindCount = static_cast<int>(EnumCount<TSSheetKind>());

  // With its datamart as owner.
  explicit TSDatamartPrefs(TSObject* AOwner = nullptr);
  ~TSDatamartPrefs() override;

  std::array<std::unique_ptr<TSCoverPrefs>, ReportKindCount> CoverPrefs;
  // Not owning: the styles of the presentation's covers, filled on open.
  TSListOf<TSCoverStyle> CoverStyles{false};
  std::array<std::unique_ptr<TSPaperPrefs>, ReportKindCount> PaperPrefs;
  TSListOf<TSPaperStyle> PaperStyles{false};
  std::array<std::unique_ptr<TSSheetCustomization>, SheetKindCount> SheetCustomizations;

  // Where the preferences live, taken on open from the data warehouse of the datamart that
  // owns them: its connection (not owned) and the caption of the user who logged in, whose
  // file it is even while another play-ground user is active.
  const TSConnection* Connection = nullptr;
  QString LoginUserCaption;

  TSCoverPrefs& GetCoverPrefs(TSReportKind AKind) const { return *CoverPrefs[Ord(AKind)]; }
  TSPaperPrefs& GetPaperPrefs(TSReportKind AKind) const { return *PaperPrefs[Ord(AKind)]; }
  TSSheetCustomization& GetSheetCustomization(TSSheetKind AKind) const { return *SheetCustomizations[Ord(AKind)]; }

  // The user's file of this datamart; empty for a connection without LAN mode. The user's
  // caption and the datamart's code become file names without separators or other
  // characters a file name cannot hold.
  QString GetFilePath() const;

  // The three sheet customizations forget the object; the preferences are then saved on close.
  void RemoveDatamartObject(TSRepositoryObject* ADatamartObject) override;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  // The style lists emptied, the covers and papers back to the built-in ones, the
  // customizations cleared, and no state left (osModified neither).
  void Clear() override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
