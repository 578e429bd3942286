/*
 * Walks the numbered records of an old package's tag file in order and fills the package, its
 * datamart and its query from them. The password in the first line is checked before the rest;
 * then a loop hands each record to a dispatcher by its leading number. The definition record
 * builds the library in which the lookup, hook day and query records find their objects, so those
 * records depend on it. Hook days alone may come earlier, because they are collected and applied
 * once the library is there. A refusal unwinds as an exception that the entry function turns into
 * false.
 */
#include "legacy/legacypackage.h"

#include <cmath>
#include <exception>
#include <vector>

#include "formats/packageprefs.h"
#include "foundation/datastream.h"
#include "foundation/periodcalendar.h"
#include "foundation/tagfile.h"
#include "legacy/legacyconversion.h"
#include "legacy/legacymart.h"
#include "legacy/legacyquery.h"
#include "query/dataenginestream.h"
#include "query/package.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/dimension.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/localization.h"
#include "repository/playground.h"

namespace {

constexpr quint32 LegacyLocaleId = 1040;
// The format the embedded query was written in.
constexpr int LegacyQueryFileFormatVersion = 4000000;

// Ends the reading without a message of its own.
struct TSLegacyPackageAbort {};

struct TSLegacyHookDay {
  QString Code;
  QString Description;
  TDateTime Date = NullDateTime;
};

class TSLegacyPackageReader {
 public:
  TSLegacyPackageReader(TSPackageFile& AFile, TSTagFile& ATagFile)
      : FFile(AFile), FPackage(*AFile.Package), FDatamart(*AFile.Package->GetDatamart()), FTagFile(ATagFile) {}

  // The first line is read by field index and is not dispatched, since the loop begins with Next.
  // Lines whose number is null are passed over.
  void Read() {
    FTagFile.BeginOfFile();
    const QString password = FTagFile.GetAnsiString(2);
    if (!password.isEmpty()) {
      TSPackagePrefs& prefs = *FFile.PackagePrefs;
      prefs.Options.Include(TSPackagePrefsOption::ppoPassword);
      // The prefs keep only its hash: the next save writes no form of it.
      prefs.SetPassword(password);
      // Checked before the loop, so a refused password ends the reading before the datamart or the
      // query is touched.
      if (!FFile.CheckPassword()) throw TSLegacyPackageAbort{};
    }
    for (FTagFile.Next(); !FTagFile.IsEOF(); FTagFile.Next()) {
      FTagFile.BeginOfLine();
      bool isNull = false;
      const int code = FTagFile.NextInteger(&isNull);
      if (!isNull) ReadRecord(code);
    }
    // Hook days read after the definition get their dates too.
    ApplyHookDays();
    FDatamart.SetActiveLocaleIds(LegacyLocaleId, LegacyLocaleId);
    FPackage.DatabaseEngineFileFormatVersion = FTagFile.FileFormatVersion();
  }

 private:
  // The caller has consumed field 0, the number, so the Next calls here go on from field 1 and
  // their order is the field order of the record.
  void ReadRecord(int ACode) {
    switch (ACode) {
      case 1100: {
        FDatamart.SetDescription(FTagFile.NextAnsiString());
        // Field 2 is passed over, which puts the execution date at field 3 and the data update at
        // field 4.
        FTagFile.IncNextIndex();
        FPackage.ExecutionDateTime = FTagFile.NextDateTime();
        FPackage.DataUpdateDateTime = FTagFile.NextDateTime();
        return;
      }
      case 1500: {
        TSLegacyHookDay hookDay;
        hookDay.Code = FTagFile.NextAnsiString();
        hookDay.Description = FTagFile.NextAnsiString();
        const TDateTime date = FTagFile.NextDateTime();
        // A damaged date (no number, or a day no calendar holds) leaves the hook day as the
        // definition has it: the package keeps whole days only.
        if (!ulmaro::calendar::IsValidDayNumber(date)) return;
        hookDay.Date = std::floor(date);
        FHookDays.push_back(hookDay);
        return;
      }
      case 2000: return ReadDatamart();
      case 3000: return ReadQuery();
      case 4000: {
        const TDateTime begin = FTagFile.NextDateTime();
        const TDateTime end = FTagFile.NextDateTime();
        TSQuery* query = FPackage.Query.get();
        // The range belongs to the query's kernel object; without a query bound to one, the two
        // dates are dropped and the reading goes on.
        if (TSDataRange* range = query && query->KernelObject ? query->KernelObject->AcquireDataRange() : nullptr) {
          range->BeginDate = begin;
          range->EndDate = end;
        }
        return;
      }
      case 6000: {
        const QString code = FTagFile.NextAnsiString();
        auto* dimension = FDatamart.Library ? static_cast<TSDimension*>(FDatamart.Library->Dimensions.FindByCode(code))
                                            : nullptr;
        if (!dimension) return;
        AddStream(TSDataEngineKind::dekLookup, {dimension});
        return;
      }
      case 7000: return AddStream(TSDataEngineKind::dekShot, {});
      default: return;
    }
  }

  void AddStream(TSDataEngineKind AKind, std::vector<TSLevelEntity*> ALevelEntities) {
    QByteArray block;
    FTagFile.NextStream(block);
    auto stream = std::make_unique<TSDataEngineStream>(&FPackage, FTagFile.FileFormatVersion());
    stream->DataEngineKind = AKind;
    stream->DataStream = TSTagFile::CreateDataStream(FTagFile.FileFormatVersion());
    stream->DataStream->SetBytes(block);
    stream->LevelEntities = std::move(ALevelEntities);
    FPackage.DataEngineStreams.push_back(std::move(stream));
  }

  void ReadDatamart() {
    QByteArray block;
    FTagFile.NextStream(block);
    TQMart mart;
    if (!mart.Load(nullptr, QString(), &block, false)) {
      if (mart.NotifyLoadError(FFile.GetCaption())) FFile.SetReadFailureReported();
      throw TSLegacyPackageAbort{};
    }
    PrepareLegacyDatamart(FDatamart);
    FDefinitionRead = true;
    // Needs the flag set above, or it returns at once. The days read before the definition are
    // thus in place ahead of the conversion.
    ApplyHookDays();
    try {
      if (!ConvertLegacyMart(FDatamart, mart, nullptr)) throw TSLegacyPackageAbort{};
    } catch (const TSLegacyConversionError&) {
      throw TSLegacyPackageAbort{};
    }
    FDatamart.States.Include(TSObjectState::osOpened);
    if (!FDatamart.PlayGround->Open()) throw TSLegacyPackageAbort{};
    if (FDatamart.DatamartPrefs) FDatamart.DatamartPrefs->Open();
    // Set by PrepareLegacyDatamart, the legacy state lasts through conversion and opening and is
    // taken off only when both have succeeded.
    FDatamart.States.Exclude(TSObjectState::osLegacy);
  }

  // The hook days collected so far, once the datamart's library is there.
  void ApplyHookDays() {
    if (!FDefinitionRead) return;
    for (const TSLegacyHookDay& collected : FHookDays) {
      TSHookDay* hookDay = nullptr;
      // The today hook day is a system object and is acquired by its kind; the others are found by
      // code or created.
      if (collected.Code == QStringView(LegacyTodayHookDayCode)) {
        hookDay = static_cast<TSHookDay*>(FDatamart.AcquireSystemObject(TSSystemObjectKind::sokTodayHookDay));
      } else {
        hookDay = static_cast<TSHookDay*>(FDatamart.Library->HookDays.FindByCode(collected.Code));
        // The collected description serves only a hook day created here; one already in the
        // library keeps its own and takes just the date.
        if (!hookDay) {
          hookDay = new TSHookDay(FDatamart.Library.get());
          hookDay->SetCode(collected.Code);
          hookDay->SetDescription(collected.Description);
        }
      }
      if (!hookDay) continue;
      hookDay->HookDate = collected.Date;
      FPackage.HookDayDates.push_back({hookDay->GetCode(), qint32(collected.Date)});
    }
    // Emptied so that the call at the end of Read handles only the days read since and does not
    // list the earlier ones twice.
    FHookDays.clear();
  }

  void ReadQuery() {
    QByteArray block;
    FTagFile.NextStream(block);
    auto query = TSTagFile::Create(TSTagFileClass::tfc400, nullptr, LegacyQueryFileFormatVersion);
    if (!query->LoadFromStream(block, false)) throw TSLegacyPackageAbort{};
    query->BeginOfFile();
    // Past the embedded query's header.
    query->Next();
    if (!ReadLegacyQuery(FFile, *query)) throw TSLegacyPackageAbort{};
    TSPermissions& permissions = FFile.PackagePrefs->Permissions;
    // Only what both grant remains: load, save and print against load, print and export leaves
    // load and print.
    permissions = permissions & FFile.CustomFormFilePrefs->Permissions;
  }

  TSPackageFile& FFile;
  TSPackage& FPackage;
  TSDatamart& FDatamart;
  TSTagFile& FTagFile;
  std::vector<TSLegacyHookDay> FHookDays;
  bool FDefinitionRead = false;
};

}  // namespace

void PrepareLegacyDatamart(TSDatamart& ADatamart) {
  ADatamart.AcquireSystemObjects();
  TSLocalization* localization = ADatamart.AcquireLocalization(LegacyLocaleId);
  ADatamart.SetDefaultLocalization(localization);
  for (TSSystemObjectKind kind : EnumValues<TSSystemObjectKind>()) localization->UpdateSystemObject(kind);
  ADatamart.SetActiveLocalization(localization);
  ADatamart.States.Include(TSObjectState::osLegacy);
}

// The handlers are empty because the three kinds of failure they catch all end in the same false.
bool ReadLegacyPackage(TSPackageFile& AFile, TSTagFile& ATagFile) {
  try {
    TSLegacyPackageReader(AFile, ATagFile).Read();
    return true;
  } catch (const TSLegacyPackageAbort&) {
  } catch (const TSTagFileAbort&) {
  } catch (const std::exception&) {
  }
  return false;
}
