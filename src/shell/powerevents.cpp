// Closing the databases before the machine sleeps and reopening them after.
#include "shell/powerevents.h"

#include <QWidget>

#include <memory>

#include "platform/sleepwatcher.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/remoteaccess.h"

namespace {

// The opened datamarts' databases of an opened data warehouse in LAN mode.
template <class F>
void ForEachLanDatabase(TSDatawarehouse& ADatawarehouse, F AAction) {
  for (TSObject* item : ADatawarehouse.Datamarts) {
    auto* datamart = static_cast<TSDatamart*>(item);
    if (datamart->States.Contains(TSObjectState::osOpened) && datamart->Database) AAction(*datamart->Database);
  }
}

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
        if (FReopen.remove(&ADatabase) && !ADatabase.Opened()) ADatabase.Open();
      });
    } else if (connection.ConnectionMode() == TSConnectionMode::cmSocket) {
      if (TSRemoteAccessClient* client = connection.RemoteAccessClient()) client->CheckConnection(true);
    }
  }
  // Marks whose databases went meanwhile are forgotten.
  FReopen.clear();
}

void WatchMachineSleep(QWidget* AMainForm, std::function<QList<TSDatawarehouse*>()> ADatawarehouses,
                       const QString& ABusAddress) {
  auto* watcher = new TSSleepWatcher(AMainForm, ABusAddress);
  auto events = std::make_shared<TSPowerEvents>();
  watcher->OnPrepareForSleep = [events, datawarehouses = std::move(ADatawarehouses)](bool ASleeping) {
    if (ASleeping)
      events->Suspend(datawarehouses());
    else
      events->Resume(datawarehouses());
  };
}
