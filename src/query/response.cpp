// The response: opening runs the shot, fills the time ranges and prepares the sheets;
// sheet codes, data stacks in use, the time-frame text and the file form.
#include "query/response.h"

#include "foundation/exceptiontext.h"
#include "query/listdataengine.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

#include "data/datablock.h"
#include "data/datastack.h"
#include "foundation/messages.h"
#include "foundation/perioddate.h"
#include "foundation/periodcalendar.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "query/shelf.h"
#include "query/shot.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/period.h"
#include "repository/value.h"
#include "repository/theme.h"

// Runs a query's request and keeps its answer. Opening follows a fixed order: period filters and
// shelves are brought up to date, the shot is opened, TimeRanges is filled, and each sheet then
// gets one of the shot's stacks and is opened. The stacks belong to the shot and the sheets only
// point at them, so closing and destruction deal with the sheets first. Reading and writing walk
// the same list of sheets, whose records have to stand before the inherited part.
TS_REGISTER_TAGFILE_CLASS(TSResponse);

TSResponse::TSResponse(TSObject* AOwner) : TSQueryObject(AOwner), Shot(std::make_unique<TSShot>(this)) {}

// Members are destroyed in reverse order of declaration, which would take Shot before
// ResponseSheets. Clearing the sheets by hand keeps their stacks alive until the last sheet is
// gone.
TSResponse::~TSResponse() {
  // The sheets hold stacks of the shot.
  ResponseSheets.Clear();
  Shot.reset();
}

void TSResponse::Clear() {
  inherited::Clear();
  // The pointer does not own its sheet, so it is dropped before the list deletes what it points
  // to.
  CurrentResponseSheet = nullptr;
  ResponseSheets.Clear();
}

// Codes are compared as text, and gaps are filled: with sheets 1 and 3 the new one gets 2. The
// sheet's constructor adds it to ResponseSheets, so the caller must not delete the result.
TSResponseSheet* TSResponse::CreateResponseSheet() {
  int code = 1;
  const auto taken = [this](int ACode) {
    const QString text = QString::number(ACode);
    for (TSObject* item : ResponseSheets)
      if (static_cast<TSResponseSheet*>(item)->GetCode() == text) return true;
    return false;
  };
  while (taken(code)) ++code;
  auto* sheet = new TSResponseSheet(this);
  sheet->SetCode(QString::number(code));
  return sheet;
}

void TSResponse::CheckHasResponseSheets() {
  if (ResponseSheets.IsEmpty()) CreateResponseSheet();
}

void TSResponse::CheckCurrentResponseSheet() {
  if (!CurrentResponseSheet) CurrentResponseSheet = static_cast<TSResponseSheet*>(ResponseSheets.FirstObject());
}

bool TSResponse::InternalOpen() {
  TSQuery* query = GetQuery();
  TSRequest* request = GetRequest();
  // A response that is not attached to a query and a request cannot open; nothing has been changed
  // at this point.
  if (!query || !request) return false;
  // A lookup or scan whose open failed in an earlier execution may succeed now; within
  // one execution it is not tried again.
  if (const TSDatamart* datamart = GetDatamart()) RetryFailedListDataEngines(datamart->PlayGroundGrant);
  // Has to run before the shot opens, because the shot seeks by the day lists built here.
  UpdatePeriodFilters();
  // The shelves stay in the grant's list for the other queries; this one forgets them.
  if (ResponseStates.Contains(TSResponseState::rsClearShelves)) {
    query->Shelves.Clear();
  } else if (ResponseStates.Contains(TSResponseState::rsClearTemporalShelves)) {
    // Walks backwards so that a deletion does not shift the entries still to be visited.
    for (int i = query->Shelves.Count() - 1; i >= 0; --i) {
      const TSLevelEntity* level = static_cast<TSShelf*>(query->Shelves[i])->GetLevelEntity();
      if (level && level->GetTemporal()) query->Shelves.Delete(i);
    }
  }
  // Both requests are used up whichever branch ran, since clearing all the shelves covers the
  // temporal ones too. Left set, they would drop the shelves again at the next open.
  ResponseStates.Exclude(TSResponseState::rsClearShelves);
  ResponseStates.Exclude(TSResponseState::rsClearTemporalShelves);

  ExecutionTicks = 0;
  QElapsedTimer timer;
  timer.start();
  // A structural open still opens the shot, so that the sheets can be prepared, but tells it to
  // skip the execution.
  Shot->SkipExecution = StructuralOpen();
  if (!Shot->Open()) return false;
  // Taken before the sheets are prepared, so the time spent on them is not counted. When the shot
  // fails to open, the value stays at the 0 set above.
  ExecutionTicks = quint32(timer.elapsed());
  FillTimeRanges();
  PrepareResponseSheets();
  return true;
}

void TSResponse::UpdatePeriodFilters() {
  TSRequest& request = *GetRequest();
  // The comparison scenery keeps its own: it follows the primary one.
  TSScenery* const sceneries[] = {request.PrimaryScenery(), request.SecondaryScenery()};
  // Emptied first, since the loop below only adds: without this, a second execution would list the
  // same filter twice.
  for (TSScenery* scenery : sceneries)
    if (scenery) scenery->PeriodFilters.Clear();
  for (TSObject* item : request.Filters) {
    auto* filter = static_cast<TSFilter*>(item);
    if (!filter->Active) continue;
    // Cleared before the kind of value is checked, so an active filter that no longer selects
    // periods does not keep the days of an earlier execution.
    filter->PeriodKeyList.Clear();
    const TSValue* value = filter->GetValue();
    if (!value || value->Kind() != TSValueKind::vkItem || !dynamic_cast<const TSPeriod*>(value->GetEntity())) continue;
    // The days of the selected periods, which the shot seeks while it reads.
    for (int i = 0; i < filter->GetItemCount(); ++i) {
      bool isNull = false;
      const TDateTime date = filter->AsDateTime(0, i, isNull);
      // Truncation drops the time of day: a date value of 45000.75 is listed as day 45000. Null
      // items add no day.
      if (!isNull) filter->PeriodKeyList.Add(qint64(std::trunc(date)));
    }
    filter->PeriodKeyList.SetSortOrder(TSSortOrder::soAscending);
    for (TSScenery* scenery : sceneries)
      if (scenery && scenery->Filters.Contains(filter)) scenery->PeriodFilters.Add(filter);
  }
}

void TSResponse::FillTimeRanges() {
  const TSRequest& request = *GetRequest();
  const TSKernel* kernel = GetKernel();
  const TSQuery* query = GetQuery();
  const TSKernelObject* object = query ? query->KernelObject : nullptr;
  const int seasons = std::max(request.SeasonCount, 1);
  const int intervals = std::max(request.IntervalCount, 1);
  // Both counts are at least 1, so the entry [0][0] that GetTimeFrame reads exists after every
  // successful open. The assignment also discards the ranges of the previous one.
  TimeRanges.assign(std::size_t(seasons), std::vector<TSResponseTimeRange>(std::size_t(intervals)));
  const TSPeriod* scale = request.GetScalePeriod();
  const TSPeriod* split = request.IntervalPeriod;
  const auto first = [](TDateTime ADate, const TSPeriod* APeriod) {
    return FirstDateOfPeriod(ADate, APeriod->PeriodScale, APeriod->GetBeginMonth(), APeriod->GetBeginOfWeek());
  };
  const auto last = [](TDateTime ADate, const TSPeriod* APeriod) {
    return LastDateOfPeriod(ADate, APeriod->PeriodScale, APeriod->GetBeginMonth(), APeriod->GetBeginOfWeek());
  };
  const TSScenery* sceneries[2] = {request.PrimaryScenery(), request.SecondaryScenery()};
  for (int s = 0; s < 2; ++s) {
    if (!sceneries[s]) continue;
    for (int j = 0; j < seasons; ++j) {
      const TSTimeRange r = sceneries[s]->TimeSet->GetRequestTimeRange(j);
      for (int k = 0; k < intervals; ++k) {
        TSTimeRange& range = TimeRanges[std::size_t(j)][std::size_t(k)][std::size_t(s)][Ord(TSIntervalKind::ikRequest)];
        if (kernel && kernel->IsHistorical()) {
          // Without a scale period there is nothing to split by, so each interval gets the
          // season's whole range.
          if (!scale) {
            range = r;
            continue;
          }
          // Intervals are cut from the season's range and clipped to it. With a yearly scale from
          // January, a monthly split and a range from 15 January to 31 December, k = 0 starts at 1
          // January, is raised to 15 January and ends on 31 January; k = 2 moves on two months and
          // gives 1 to 31 March.
          TDateTime start = first(r.BeginDateTime, scale);
          if (split && k > 0) start = first(IncPeriod(start, k, split->PeriodScale), split);
          range.BeginDateTime = std::max(r.BeginDateTime, start);
          const TDateTime stop = split ? last(range.BeginDateTime, split) : last(r.EndDateTime, scale);
          range.EndDateTime = std::min(r.EndDateTime, stop);
        } else {
          // A kernel that is not historical answers for a single moment, so the range begins and
          // ends at the same time: the shot's execution time for live data, else the object's last
          // update, or null without an object.
          const bool live = object && object->GetDataUpdateKind() == TSDataUpdateKind::dukLive;
          const TDateTime at = live ? Shot->ExecutionDateTime : object ? object->GetDataUpdateDateTime() : NullDateTime;
          range = {at, at};
        }
      }
      if (split)
        for (const TSIntervalKind kind : EnumValues<TSIntervalKind>()) {
          // These two kinds are filled by the statements before and after this block.
          if (kind == TSIntervalKind::ikRequest || kind == TSIntervalKind::ikTotal) continue;
          const TSPeriod* period = request.IntervalPeriods[std::size_t(Ord(kind))];
          if (!request.IntervalKinds.Contains(kind) || !period || IsNullDateTime(r.BeginDateTime)) continue;
          // Only the intervals the answer has are written.
          TDateTime u = first(r.BeginDateTime, period);
          // Whole periods are written here, not clipped to the request. For quarters and a range
          // from 10 February to 20 May, the first entry is January to March and the second April
          // to June; the next start, 1 July, is past the end and stops the loop. Entries beyond
          // that keep their default value.
          for (int k = 0; u < r.EndDateTime && k < intervals; ++k) {
            const TDateTime end = last(u, period);
            TimeRanges[std::size_t(j)][std::size_t(k)][std::size_t(s)][Ord(kind)] = {u, end};
            // The time of day is cut from the end before a day is added, so the next period starts
            // at midnight of the following day.
            u = DateOf(end) + 1;
          }
        }
      // The total is stored only under interval 0, so readers must look for it there.
      TimeRanges[std::size_t(j)][0][std::size_t(s)][Ord(TSIntervalKind::ikTotal)] = r;
    }
  }
}

namespace {

// A sheet's levels after the request's levels changed from AOldRequestEntities: the levels
// the request keeps stay in the sheet's own order (the one the user pivoted or moved them
// into), a level the request dropped goes, and a level new to the request comes before the
// sheet's level that follows it in the request (last when none does).
void FollowRequestLevelEntities(TSList& ASheetEntities, const TSList& AOldRequestEntities,
                                const TSList& ARequestEntities) {
  for (int i = ASheetEntities.Count() - 1; i >= 0; --i)
    if (!ARequestEntities.Contains(ASheetEntities[i])) ASheetEntities.Delete(i);
  // Goes from last to first so that a new level's followers are already in place. If the request
  // goes from A, C to A, B, C, D and the sheet shows C, A, then D finds no follower and is
  // appended, and B goes in front of C: B, C, A, D.
  for (int i = ARequestEntities.Count() - 1; i >= 0; --i) {
    TSObject* entity = ARequestEntities[i];
    // A level the old request already had but the sheet lacks was taken out of the sheet, so it is
    // not put back.
    if (ASheetEntities.Contains(entity) || AOldRequestEntities.Contains(entity)) continue;
    int at = ASheetEntities.Count();
    // A position equal to the count means that no follower has been found yet; the first one found
    // ends the search.
    for (int j = i + 1; j < ARequestEntities.Count() && at == ASheetEntities.Count(); ++j)
      if (const int index = ASheetEntities.IndexOf(ARequestEntities[j]); index >= 0) at = index;
    ASheetEntities.Insert(at, entity);
  }
}

}  // namespace

void TSResponse::PrepareResponseSheets() {
  if (!StructuralOpen()) NotifyStatus(6555);
  CheckHasResponseSheets();
  const TSRequest& request = *GetRequest();
  // The reset needs the pending state, the user's preference and a response that is not packaged.
  const bool reset = ResponseStates.Contains(TSResponseState::rsResetLevelEntities) && QueryPrefs() &&
                     QueryPrefs()->ResetLevelEntities() && !GetIsPackaged();
  for (TSObject* item : ResponseSheets) {
    auto* sheet = static_cast<TSResponseSheet*>(item);
    if (!request.LevelEntities.IsEqual(&sheet->RequestLevelEntities, false)) {
      // The sheet's order goes back to the request's only when the user asks for it.
      if (reset || sheet->LevelEntities.IsEmpty())
        sheet->LevelEntities.Assign(&request.LevelEntities);
      else
        FollowRequestLevelEntities(sheet->LevelEntities, sheet->RequestLevelEntities, request.LevelEntities);
      // Must follow the merge above, which needs the old request levels to tell new ones from
      // those the sheet left out.
      sheet->RequestLevelEntities.Assign(&request.LevelEntities);
      sheet->States.Include(TSObjectState::osModified);
    } else if (reset) {
      // Every sheet whose levels the user changed goes back to the request's.
      sheet->RequestLevelEntities.Assign(&request.LevelEntities);
      if (!sheet->LevelEntities.IsEqual(&request.LevelEntities, true)) {
        sheet->LevelEntities.Assign(&request.LevelEntities);
        sheet->States.Include(TSObjectState::osModified);
      }
    }
  }
  // The request for a reset is dropped even when the preference or packaging kept it from taking
  // effect.
  ResponseStates.Exclude(TSResponseState::rsResetLevelEntities);
  // The sheets with the most levels get their stacks first: the others derive from them.
  TSList sorted(false);
  // Sorting a list that does not own the sheets leaves the order of ResponseSheets, and so the
  // order in the file, untouched.
  sorted.Assign(&ResponseSheets);
  sorted.Sort([](TSObject* A, TSObject* B) {
    return static_cast<TSResponseSheet*>(A)->LevelEntities.Count() - static_cast<TSResponseSheet*>(B)->LevelEntities.Count();
  });
  // The sort is ascending, hence the walk from the end to meet the sheets with the most levels
  // first.
  for (int i = sorted.Count() - 1; i >= 0; --i) {
    auto* sheet = static_cast<TSResponseSheet*>(sorted[i]);
    sheet->DataStack = Shot->AcquireDataStack(sheet->LevelEntities);
    sheet->Open();
    ReleaseDataStacks();
  }
}

void TSResponse::ReleaseDataStacks() {
  std::vector<const TSDataStack*> used;
  const auto use = [&used](const TSDataStack* AStack) {
    if (AStack && std::find(used.begin(), used.end(), AStack) == used.end()) used.push_back(AStack);
  };
  // The shot's main stack is kept even when no sheet shows it.
  use(Shot->DataStack);
  for (TSObject* item : ResponseSheets) {
    const auto* sheet = static_cast<TSResponseSheet*>(item);
    use(sheet->DataStack);
    use(sheet->PivotAuxDataStack);
    // The pivot's rows move the blocks of their distinct-count stacks record by record.
    if (const TSDataStack* aux = sheet->PivotAuxDataStack)
      for (const auto& block : aux->DataBlocks) use(block->CountDistinctDataStack);
  }
  auto& stacks = Shot->DataStacks;
  // Erasing destroys the stack, so a new kind of pointer into the shot's stacks must be added to
  // the used list above or it will dangle.
  for (std::size_t i = stacks.size(); i-- > 0;)
    if (std::find(used.begin(), used.end(), stacks[i].get()) == used.end()) stacks.erase(stacks.begin() + std::ptrdiff_t(i));
}

QString TSResponse::GetTimeFrame(const QString& ADisplayFormat, const QString& ASeparator) const {
  if (TimeRanges.empty() || TimeRanges[0].empty()) return {};
  const TSRequest& request = *GetRequest();
  const TSResponseTimeRange& ranges = TimeRanges[0][0];
  const TFormatSettings& settings = GetDatamartFormatSettings(this);
  const TSPeriod* scale = request.GetScalePeriod();
  // Without a scale the primary scenery's requested range is formatted by day; otherwise the total
  // range is used, with the scale's own format unless the caller gives one.
  if (!scale) {
    const QString format = ADisplayFormat.isEmpty() ? GetShortDateTimeFormat(settings, false) : ADisplayFormat;
    return FormatTimeRange(format, ranges[0][Ord(TSIntervalKind::ikRequest)], TSPeriodScale::psDay, 1, 1, settings);
  }
  const QString format = ADisplayFormat.isEmpty() ? scale->GetDisplayFormat() : ADisplayFormat;
  const auto text = [&](int AScenery) {
    return FormatTimeRange(format, ranges[std::size_t(AScenery)][Ord(TSIntervalKind::ikTotal)], scale->PeriodScale,
                           scale->GetBeginMonth(), scale->GetBeginOfWeek(), settings);
  };
  const QString primary = text(0);
  if (request.PeriodMode == TSPeriodMode::pmSimple) return primary;
  const QString secondary = text(1);
  // Two sceneries that read the same are shown once, so the separator appears only between
  // different texts.
  return secondary == primary ? primary : primary + ASeparator + secondary;
}

// The sheets close while the shot's stacks still exist. Emptying TimeRanges afterwards makes
// GetTimeFrame return an empty text.
void TSResponse::InternalClose() {
  for (TSObject* item : ResponseSheets) static_cast<TSResponseSheet*>(item)->Close();
  Shot->Close();
  ResponseStates.Exclude(TSResponseState::rsResponseFrameLinked);
  TimeRanges.clear();
}

bool TSResponse::ReadFromTagFile(TSTagFile& ATagFile) {
  while (!ATagFile.IsEOF()) {
    int fileTag = -1;
    try {
      fileTag = ATagFile.NextFileTag();
      if (fileTag == EndFileTag) return true;
      if (fileTag != ResponseSheetFileTag) {
        // The rest belongs to the protected-object part.
        ATagFile.BeginOfLine();
        return inherited::ReadFromTagFile(ATagFile);
      }
      // The sheet is in the list before its record is read, so it stays there, with its
      // provisional code, if reading fails early. The error is noted under the tag and the loop
      // goes on to the next record.
      ATagFile.NextTagFileObject(*CreateResponseSheet());
      ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(ExceptionText(e), fileTag);
    }
  }
  return true;
}

void TSResponse::WriteToTagFile(TSTagFile& ATagFile) const {
  // Settles a current sheet first, because each sheet writes whether it is the current one.
  const_cast<TSResponse*>(this)->CheckCurrentResponseSheet();
  // The sheets must be written before the inherited part: on reading, the first tag of another
  // kind hands the rest of the record over to the base class.
  for (TSObject* item : ResponseSheets) ATagFile.AppendTagFileObject(ResponseSheetFileTag, static_cast<TSResponseSheet*>(item));
  inherited::WriteToTagFile(ATagFile);
}
