// Closing the databases before the machine sleeps and reopening them after.
#include "shell/powerevents.h"

#include <QWidget>

#include <algorithm>
#include <utility>

#include "foundation/product.h"
#include "platform/sleepwatcher.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/remoteaccess.h"
#include "shell/heldoperation.h"

namespace {

// The opened datamarts' databases of an opened data warehouse in LAN mode.
template <class F>
void ForEachLanDatabase(TSDatawarehouse& ADatawarehouse, F AAction) {
  // The connection mode is not tested here; the callers do that first. The cast relies on
  // Datamarts holding nothing but TSDatamart objects.
  for (TSObject* item : ADatawarehouse.Datamarts) {
    auto* datamart = static_cast<TSDatamart*>(item);
    if (datamart->States.Contains(TSObjectState::osOpened) && datamart->Database) AAction(*datamart->Database);
  }
}

// Accepts null entries, and guarantees the callers a Connection they can dereference.
bool IsOpened(const TSDatawarehouse* ADatawarehouse) {
  return ADatawarehouse && ADatawarehouse->States.Contains(TSObjectState::osOpened) && ADatawarehouse->Connection;
}

}  // namespace

void TSPowerEvents::Suspend(const QList<TSDatawarehouse*>& ADatawarehouses) {
  for (TSDatawarehouse* datawarehouse : ADatawarehouses) {
    if (!IsOpened(datawarehouse)) continue;
    TSConnection& connection = *datawarehouse->Connection;
    if (connection.ConnectionMode() == TSConnectionMode::cmLan) {
      ForEachLanDatabase(*datawarehouse, [this](TSDatabase& ADatabase) {
        // A database already closed gets no mark, so Resume won't open what was closed before the
        // sleep. A second Suspend with no Resume between them keeps the earlier marks for the same
        // reason.
        if (!ADatabase.Opened()) return;
        FReopen.insert(&ADatabase);
        ADatabase.Close();
      });
    } else if (connection.ConnectionMode() == TSConnectionMode::cmSocket) {
      if (TSRemoteAccessClient* client = connection.RemoteAccessClient()) client->Disconnect();
    }
  }
}

void TSPowerEvents::Resume(const QList<TSDatawarehouse*>& ADatawarehouses) {
  for (TSDatawarehouse* datawarehouse : ADatawarehouses) {
    if (!IsOpened(datawarehouse)) continue;
    TSConnection& connection = *datawarehouse->Connection;
    if (connection.ConnectionMode() == TSConnectionMode::cmLan) {
      ForEachLanDatabase(*datawarehouse, [this](TSDatabase& ADatabase) {
        // The mark is removed first, whether or not the database has been opened in the meantime,
        // so a database reached through two datamarts is opened at most once.
        if (FReopen.remove(&ADatabase) && !ADatabase.Opened()) ADatabase.Open();
      });
    } else if (connection.ConnectionMode() == TSConnectionMode::cmSocket) {
      if (TSRemoteAccessClient* client = connection.RemoteAccessClient()) client->CheckConnection(true);
    }
  }
  // Marks whose databases went meanwhile are forgotten.
  FReopen.clear();
}

TSMachineSleep::TSMachineSleep(QObject* AParent, std::function<QList<TSDatawarehouse*>()> ADatawarehouses,
                               const QString& ABusAddress)
    : QObject(AParent), FWatcher(new TSSleepWatcher(this, ABusAddress)), FDatawarehouses(std::move(ADatawarehouses)) {
  // The texts and the handler are set before UpdateDelayLock, which may ask for the lock at once
  // if a data warehouse is already open. It also calls ADatawarehouses, so that function must be
  // usable during construction.
  FWatcher->DelayLockWho = Product().ProductName;
  FWatcher->DelayLockWhy = QStringLiteral("Chiusura dei database prima della sospensione");
  FWatcher->OnPrepareForSleep = [this](bool ASleeping) { Announced(ASleeping); };
  UpdateDelayLock();
}

bool TSMachineSleep::Listening() const { return FWatcher->Listening(); }

bool TSMachineSleep::DelayLockHeld() const { return FWatcher->SleepDelayHeld(); }

void TSMachineSleep::UpdateDelayLock() {
  const QList<TSDatawarehouse*> datawarehouses = FDatawarehouses();
  // One data warehouse is enough to hold the lock. One still opening counts, so the lock is there
  // before its databases are; one that is closing no longer counts, even while still marked as
  // opened.
  const bool open = std::any_of(datawarehouses.cbegin(), datawarehouses.cend(), [](const TSDatawarehouse* AItem) {
    return AItem && (AItem->States.Contains(TSObjectState::osOpened) || AItem->States.Contains(TSObjectState::osOpening)) &&
           !AItem->States.Contains(TSObjectState::osClosing);
  });
  // Between the sleep and the wake there is nothing more to hold back.
  FWatcher->HoldSleepDelay(open && !FAsleep);
}

void TSMachineSleep::Announced(bool ASleeping) {
  FAnnounced << ASleeping;
  // Only the first entry schedules CarryOut; later ones join the list it will take. A sleep and a
  // wake announced during one long operation leave {true, false}, and a single CarryOut suspends,
  // then resumes.
  if (FAnnounced.size() == 1) AfterHeldOperation(this, [this] { CarryOut(); });
}

void TSMachineSleep::CarryOut() {
  // The list is emptied before the work starts, so an announcement arriving during the loop finds
  // it empty, schedules its own CarryOut and does not alter the list being walked.
  for (const bool sleeping : std::exchange(FAnnounced, {})) {
    // Set before UpdateDelayLock below, which depends on it: Suspend does not itself clear the
    // opened state of the data warehouses, so without this flag the lock would still be held after
    // the databases are closed.
    FAsleep = sleeping;
    if (sleeping)
      FEvents.Suspend(FDatawarehouses());
    else
      FEvents.Resume(FDatawarehouses());
    // The lock goes once the databases are closed, and comes back after the wake.
    UpdateDelayLock();
  }
}

// Looks at direct children only, which is where WatchMachineSleep puts the watch by making the
// window its parent. A watch parented deeper would not be updated.
void UpdateSleepDelayLocks(QObject* AMainForm) {
  for (TSMachineSleep* sleep : AMainForm->findChildren<TSMachineSleep*>(Qt::FindDirectChildrenOnly))
    sleep->UpdateDelayLock();
}

TSMachineSleep* WatchMachineSleep(QWidget* AMainForm, std::function<QList<TSDatawarehouse*>()> ADatawarehouses,
                                  const QString& ABusAddress) {
  return new TSMachineSleep(AMainForm, std::move(ADatawarehouses), ABusAddress);
}
