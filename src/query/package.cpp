// The package: its own data warehouse, datamart and query, its records, and the replay of
// its stored streams.
#include "query/package.h"

#include <QElapsedTimer>

#include <cmath>
#include <stdexcept>

#include "formats/packageprefs.h"
#include "foundation/datastream.h"
#include "foundation/exceptiontext.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "query/dataenginestream.h"
#include "query/kernel.h"
#include "query/listdataengine.h"
#include "query/packageservices.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/datawarehouse.h"
#include "repository/entity.h"
#include "repository/grant.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/localization.h"
#include "repository/playground.h"
#include "repository/streamengine.h"

// Loads a package from tagged records, opens it by replaying each stored stream through the
// datamart's stream engine, and writes it back. ReadFromTagFile fills the datamart, preferences,
// query and stream list; InternalOpen then opens the database and hands the streams one by one to
// ReplayDataEngineStream, which links a stream to the engine and opens the lookup, shelf or
// response fed from it. DatabaseEngineFileFormatVersion carries the streams' format from reading
// to opening. Closing empties the stream list, so a closed package must be filled again before it
// has anything to replay.
TS_REGISTER_TAGFILE_CLASS(TSPackage);

TSPackage::TSPackage(TSObject* AOwner)
    : TSPlayGroundObject(AOwner),
      PackagePrefs(std::make_unique<TSPackagePrefs>()),
      FDatawarehouse(std::make_unique<TSDatawarehouse>(this)) {
  // FDatamart is a plain pointer the package never deletes itself; the destructor only drops it,
  // just before releasing the warehouse it was built on.
  FDatamart = new TSDatamart(FDatawarehouse.get());
  // The datamart and the query both work under the datamart's own full rights grant, so the grant
  // must exist before the query is built.
  FDatamart->PlayGroundGrant = FDatamart->FullRightsGrant.get();
  Query = std::make_unique<TSQuery>(FDatamart->FullRightsGrant.get());
  Query->Package = this;
}

TSPackage::~TSPackage() {
  // The query and the streams work on the datamart: they go first.
  Query.reset();
  DataEngineStreams.clear();
  FDatamart = nullptr;
  FDatawarehouse.reset();
}

// Returns false and leaves the list unchanged when the engine does not open. The stream is filled
// before it joins the list, so an exception during Fill leaves no half-filled stream behind.
bool TSPackage::AddDataEngineStream(TSDataEngine& AEngine, bool ARecordHitsOnly) {
  if (!AEngine.Open()) return false;
  auto stream = std::make_unique<TSDataEngineStream>(this, PackageStreamFormatVersion);
  stream->Fill(AEngine, ARecordHitsOnly);
  DataEngineStreams.push_back(std::move(stream));
  return true;
}

// Empties the contents but keeps the query, datamart and warehouse objects, so pointers to them
// stay valid. The preferences and the two package dates are not touched.
void TSPackage::Clear() {
  Query->Clear();
  Query->KernelObject = nullptr;
  DataEngineStreams.clear();
  FDatamart->Clear();
  HookDayDates.clear();
}

// ---- opening --------------------------------------------------------------------------

bool TSPackage::InternalOpen() {
  QElapsedTimer timer;
  timer.start();
  try {
    // The stream engine is chosen by the streams' format when the database opens.
    FDatawarehouse->PackageFileFormatVersion = DatabaseEngineFileFormatVersion;
    if (!FDatamart->Database->Open()) return false;
    if (!FDatamart->PlayGroundGrant || !FDatamart->PlayGroundGrant->Open()) return false;
    // A failed replay is kept in a flag instead of returning at once, because the engine must let
    // go of its stream in that case too.
    bool ok = true;
    for (const auto& stream : DataEngineStreams)
      if (!ReplayDataEngineStream(*stream)) {
        ok = false;
        break;
      }
    // The engine keeps no pointer into a stream the package may free.
    if (auto* engine = dynamic_cast<TSStreamEngine*>(FDatamart->Database->DatabaseEngine())) {
      engine->DataStream = nullptr;
      engine->CloseSelect();
    }
    if (!ok) return false;
    // Elapsed milliseconds, covering the database, the grant and all replays; a failed opening
    // leaves the former value.
    ExecutionTicks = quint32(timer.elapsed());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Adds to a shelf stream's list the request's levels that the kernel ranks above its last one.
// Walking backwards and inserting at the front keeps the request's order: with request levels A,
// B, C, D and a stream holding only C, the loop visits B, then A, and ends with A, B, C if both
// rank higher.
void TSPackage::CompleteShelfLevels(TSDataEngineStream& AStream) const {
  if (AStream.LevelEntities.empty() || !Query->Open()) return;
  const TSKernel* kernel = Query->Request->GetKernel();
  TSLevelEntity* last = AStream.LevelEntities.back();
  const TSList& levels = Query->Request->LevelEntities;
  if (!kernel) return;
  for (int i = levels.IndexOf(last) - 1; i >= 0; --i) {
    auto* level = static_cast<TSLevelEntity*>(levels[i]);
    if (kernel->IsHigherEntity(last, level, false)) AStream.LevelEntities.insert(AStream.LevelEntities.begin(), level);
  }
}

// False stops the opening of the whole package; true lets the next stream follow, even where the
// query did not open.
bool TSPackage::ReplayDataEngineStream(TSDataEngineStream& AStream) {
  if (AStream.DataEngineKind == TSDataEngineKind::dekShelf && AStream.FileFormatVersion < PackageStreamFormat700Version)
    CompleteShelfLevels(AStream);
  auto* engine = dynamic_cast<TSStreamEngine*>(FDatamart->Database->DatabaseEngine());
  if (!engine) return false;
  // The deepest level of the stream, or null when it names none; the event below then falls back
  // on the query's description.
  TSLevelEntity* last = AStream.LevelEntities.empty() ? nullptr : AStream.LevelEntities.back();
  // Linking comes before the switch because what is opened there takes its data from the engine's
  // current stream.
  if (!engine->LinkDataStream(AStream.DataStream.get(), {})) {
    // A damaged stream is never read as an empty answer.
    NotifyEvent(9531, {last ? last->GetDescription() : Query->GetDescription(), engine->ErrorMessage});
    return false;
  }
  switch (AStream.DataEngineKind) {
    case TSDataEngineKind::dekLookup: {
      TSLookup* lookup = AcquireLookup(last);
      return lookup && lookup->Open();
    }
    case TSDataEngineKind::dekShelf: {
      // A shelf follows the request's filters and sceneries: the query opens first.
      if (!Query->Open()) return true;
      TSList levels(false);
      for (TSLevelEntity* level : AStream.LevelEntities) levels.Add(level);
      Query->AcquireShelf(levels, true);
      return true;
    }
    case TSDataEngineKind::dekShot:
      // A query that does not open or pass its check leaves the package without a response.
      if (Query->Open() && Query->Request->Check(false)) return Query->Response->Open();
      return true;
    // A scan stream is linked but opens nothing here.
    case TSDataEngineKind::dekScan:
      return true;
  }
  return true;
}

// Closes from the dependent objects down: the query before the datamart it works on, the datamart
// before its warehouse. Clear comes last and also drops the streams and hook day dates.
void TSPackage::InternalClose() {
  Query->Close();
  Query->Clear();
  Query->KernelObject = nullptr;
  FDatamart->Close();
  FDatawarehouse->Close();
  Clear();
}

// ---- records --------------------------------------------------------------------------

bool TSPackage::ReadFromTagFile(TSTagFile& ATagFile) {
  // The version of the file being read, which is distinct from DatabaseEngineFileFormatVersion,
  // the format of the streams inside it.
  const int version = ATagFile.FileFormatVersion();
  while (!ATagFile.IsEOF()) {
    // Stays -1 if reading the tag itself fails, and the exception is then recorded under that
    // value.
    int fileTag = -1;
    try {
      fileTag = ATagFile.NextFileTag();
      switch (fileTag) {
        case EndFileTag:
          return true;
        case PackageFormatVersionFileTag:
          DatabaseEngineFileFormatVersion = ATagFile.NextInteger();
          break;
        case PackageDataEngineStreamFileTag: {
          // Before format 700 the streams share the file's own version, which therefore replaces
          // any value set earlier.
          if (version < PackageStreamFormat700Version) DatabaseEngineFileFormatVersion = version;
          auto stream = std::make_unique<TSDataEngineStream>(this, DatabaseEngineFileFormatVersion);
          ATagFile.NextTagFileObject(*stream);
          DataEngineStreams.push_back(std::move(stream));
          break;
        }
        case PackageDatamartFileTag:
          // The errors thrown in this switch do not leave the method: the handlers below record
          // them in the tag file under the current tag.
          if (!ATagFile.NextTagFileObject(*FDatamart)) throw TSReadError("Datamart non leggibile");
          FDatamart->States.Include(TSObjectState::osOpened);
          if (!FDatamart->PlayGround->Open()) throw TSReadError("Datamart non apribile");
          if (FDatamart->DatamartPrefs) FDatamart->DatamartPrefs->Open();
          break;
        case PackageDatamartPrefsFileTag:
          if (FDatamart->DatamartPrefs) ATagFile.NextTagFileObject(*FDatamart->DatamartPrefs);
          break;
        case PackageDataUpdateDateTimeFileTag:
          DataUpdateDateTime = ATagFile.NextDateTime();
          break;
        case PackageExecutionDateTimeFileTag:
          ExecutionDateTime = ATagFile.NextDateTime();
          break;
        case PackageDatawarehouseCodeFileTag:
          FDatawarehouse->SetCode(ATagFile.NextString());
          break;
        case PackageHookDayDateFileTag: {
          const QString code = ATagFile.NextString();
          const qint32 date = ATagFile.NextInteger();
          // The code is looked up in the datamart's library, so the datamart record must come
          // before this one.
          auto* hookDay = static_cast<TSHookDay*>(FDatamart->Library->HookDays.FindByCode(code));
          if (!hookDay) throw TSReadError(QStringLiteral("Giorno di riferimento '%1' non trovato").arg(code).toStdString());
          hookDay->HookDate = date;
          hookDay->States.Include(TSObjectState::osUpdated);
          // The pair is kept because WriteToTagFile writes hook days from this list, not from the
          // library.
          HookDayDates.push_back({code, date});
          break;
        }
        case PackagePackagePrefsFileTag:
          ATagFile.NextTagFileObject(*PackagePrefs);
          FDatamart->SetActiveLocaleIds(PackagePrefs->LocalizationLocaleId, PackagePrefs->LocalizationLocaleId);
          // Older files get their default language from the active localization, so the locale ids
          // must be set first. Their language option is turned into the localization option.
          if (version < PackageStreamFormat700Version) {
            if (const TSLocalization* localization = FDatamart->GetActiveLocalization())
              FDatawarehouse->SetDefaultLanguage(FDatawarehouse->AcquireLanguage(localization->GetLocaleId()));
            if (PackagePrefs->Options.Contains(TSPackagePrefsOption::ppoLanguage)) {
              PackagePrefs->Options.Exclude(TSPackagePrefsOption::ppoLanguage);
              PackagePrefs->Options.Include(TSPackagePrefsOption::ppoLocalization);
            }
          }
          FDatawarehouse->PackagePermissions = PackagePrefs->Permissions;
          break;
        case PackageQueryFileTag:
          ATagFile.NextTagFileObject(*Query);
          break;
        case PackageDataRangeFileTag: {
          // Both dates are read even when the query has no kernel object to take them; they are
          // then dropped.
          const TDateTime begin = ATagFile.NextDateTime();
          const TDateTime end = ATagFile.NextDateTime();
          if (TSDataRange* range = Query->KernelObject ? Query->KernelObject->AcquireDataRange() : nullptr) {
            range->BeginDate = begin;
            range->EndDate = end;
          }
          break;
        }
        case PackageLanguageFileTag: {
          TSLanguage* language = FDatawarehouse->AcquireLanguage(quint32(ATagFile.NextInteger()));
          FDatawarehouse->SetDefaultLanguage(language);
          ATagFile.NextTagFileObject(*language);
          break;
        }
        // Records with an unknown tag are skipped.
        default:
          break;
      }
      ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(ExceptionText(e), fileTag);
    }
  }
  // The records ran out before an end tag.
  return false;
}

// A package that is not open can write the streams it holds; an open one needs the package
// services to store them anew.
bool TSPackage::CanWriteDataEngineStreams() const {
  return !States.Contains(TSObjectState::osOpened) || PackageServices();
}

void TSPackage::WriteToTagFile(TSTagFile& ATagFile) const {
  // Writing an open package renews its streams and their format version, hence the cast in a const
  // method. The throw below comes before the first record is appended.
  auto* self = const_cast<TSPackage*>(this);
  if (States.Contains(TSObjectState::osOpened)) {
    TSPackageServices* services = PackageServices();
    if (!services || !services->StoreDataEngineStreams(*Query, *self))
      throw std::runtime_error("the package's data cannot be stored again");
    // The streams are the current format's now, whatever the package was read from.
    self->DatabaseEngineFileFormatVersion = PackageStreamFormatVersion;
  }
  // Goes ahead of the streams, since the reader builds each one with the version known by then.
  ATagFile.AppendInteger(PackageFormatVersionFileTag, PackageStreamFormatVersion);
  ATagFile.AppendString(PackageDatawarehouseCodeFileTag, FDatawarehouse->GetCode());
  if (const TSLanguage* language = FDatawarehouse->GetDefaultLanguage()) {
    // The locale id comes first so that the reader can acquire the language before filling it. The
    // signed cast is undone by the reader's quint32 cast, so ids above 2147483647 survive too.
    ATagFile.AppendInteger(PackageLanguageFileTag, qint32(language->GetLocaleId()));
    language->WriteToTagFile(ATagFile);
  }
  // The datamart precedes the hook days, preferences and query, whose reading relies on it.
  ATagFile.AppendTagFileObject(PackageDatamartFileTag, FDatamart);
  ATagFile.AppendTagFileObject(PackageDatamartPrefsFileTag, FDatamart->DatamartPrefs.get());
  ATagFile.AppendDateTime(PackageDataUpdateDateTimeFileTag, DataUpdateDateTime);
  ATagFile.AppendDateTime(PackageExecutionDateTimeFileTag, ExecutionDateTime);
  for (const TSHookDayDate& hookDay : HookDayDates) {
    // Code and date share one record: Append starts it and Add puts the second field into it, in
    // the order the reader takes them.
    ATagFile.AppendString(PackageHookDayDateFileTag, hookDay.Code);
    ATagFile.AddInteger(hookDay.Date);
  }
  ATagFile.AppendTagFileObject(PackagePackagePrefsFileTag, PackagePrefs.get());
  // A query without its theme or template could not be read back: a package without one
  // (only ever an empty one) keeps no query.
  if (Query->KernelObject) ATagFile.AppendTagFileObject(PackageQueryFileTag, Query.get());
  // Written after the query, because the reader stores the dates in the query's kernel object.
  if (const TSDataRange* range = Query->KernelObject ? Query->KernelObject->GetDataRange() : nullptr) {
    ATagFile.AppendDateTime(PackageDataRangeFileTag, range->BeginDate);
    ATagFile.AddDateTime(range->EndDate);
  }
  for (const auto& stream : DataEngineStreams) ATagFile.AppendTagFileObject(PackageDataEngineStreamFileTag, stream.get());
  // Without this tag the reader would run to the end of the file and return false.
  ATagFile.AppendFileTag(EndFileTag);
}
