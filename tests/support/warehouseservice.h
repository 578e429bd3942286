// The test service serving a data warehouse folder written by the program's writers: its
// configuration and dictionaries as stored, logins against its user store, and commands
// and selects on its datamart's real DBMS through a LAN engine, rows written as the
// result row stream.
#pragma once

#include <QFile>

#include <memory>
#include <mutex>

#include "data/enginechoice.h"
#include "foundation/datastream.h"
#include "foundation/product.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/datawarehouse.h"
#include "repository/login.h"
#include "repository/userstore.h"
#include "support/remoteaccessservice.h"

namespace ulmaro::test {

// Ten minutes: longer than any select a test holds.
inline constexpr qint32 ServiceExecTimeOutMSecs = 600000;

class TSWarehouseService {
 public:
  // Serves the folder AHome; ADatabase (configured by the caller) is the DBMS the selects
  // run on. Error is empty when the service serves.
  TSWarehouseService(const QString& AHome, std::unique_ptr<TSDatabase> ADatabase) : Database(std::move(ADatabase)) {
    TSDatawarehouse reader;
    reader.Connection->HomePath = AHome;
    QFile configuration(reader.GetProductFilePath(TSProductFileKind::pfkConfiguration));
    if (!configuration.open(QIODevice::ReadOnly)) {
      Error = QStringLiteral("no configuration in ") + AHome;
      return;
    }
    Service.Configuration = configuration.readAll();
    const QString datamarts = reader.Connection->DatamartsPath();
    Service.Dictionary = [datamarts](const QString& ACode) {
      QFile file(datamarts + u'/' + ACode + TSProduct::GetProductFileExt(TSProductFileKind::pfkDictionary, true));
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    Store = std::make_unique<TSFileUserStore>(GetUserStorePath(reader.Connection->SystemPath()));
    Service.Authenticate = [this](const QString& AUserCode, const QString& APassword) {
      TSUserStoreEntry entry;
      return Store->ReadUser(AUserCode, entry) == 0 && VerifyPasswordHash(entry.PasswordHash, APassword);
    };
    Engine = CreateLanEngine(Database.get());
    // The service stands for another process: its engine must not watch this process's
    // break key, which is the client's (it would cancel the select itself and answer an
    // error before the client's break is seen). A time-out beyond any test's select puts
    // its watcher on the clock; a select is broken here only through Break.
    Engine->SetExecTimeOut(ServiceExecTimeOutMSecs);
    Service.Select = [this](const QString&, const QString& ASelect) {
      TSRemoteAccessService::TSSelectAnswer answer;
      std::lock_guard lock(Lock);
      if (!Engine->ExecSelect(ASelect, false)) {
        answer.Reply = {781, Engine->ErrorMessage};
        return answer;
      }
      answer.Tag = FormatDataTypesTag(Engine->DataTypes);
      TSDataStream701 rows;
      Engine->WriteToDataStream(rows);
      Engine->CloseSelect();
      answer.Rows = rows.Bytes();
      return answer;
    };
    Service.Command = [this](const QString&, const QString& ACommand) {
      std::lock_guard lock(Lock);
      return Engine->ExecCommand(ACommand) ? TSRemoteAccessService::TSReply{}
                                           : TSRemoteAccessService::TSReply{781, Engine->ErrorMessage};
    };
  }

  // Points the connection at the service, in socket mode only.
  void Reach(TSConnection& AConnection) {
    AConnection.SetConnectionModeParams(QStringLiteral("010"));
    AConnection.IPAddress = QStringLiteral("127.0.0.1");
    AConnection.IPPort = Service.Port();
  }

  QString Error;
  std::unique_ptr<TSFileUserStore> Store;
  std::unique_ptr<TSDatabase> Database;
  std::unique_ptr<TSDatabaseEngine> Engine;
  // One select or command at a time on the engine, whichever connection asks.
  std::mutex Lock;
  // Declared last: its connections end before the engine they use goes.
  TSRemoteAccessService Service;
};

}  // namespace ulmaro::test
