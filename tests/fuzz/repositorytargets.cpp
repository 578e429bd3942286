// Fuzz targets of the product-file reader and of the user store's reader.
#include "fuzz/repositorytargets.h"

#include <QByteArray>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "foundation/zipcrypt.h"

#include "foundation/messages.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/streamengine.h"
#include "repository/tcpclient.h"
#include "repository/userstore.h"

using namespace Qt::StringLiterals;

// The three loads get the same bytes, and their outcomes are not looked at: an input fails only by
// a crash or by an exception that escapes a reader.
int FuzzProductFile(const uint8_t* AData, size_t ASize) {
  const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  int version = 0;
  // A new warehouse for each kind, so that what the configuration load leaves behind cannot reach
  // the connection load.
  for (const TSProductFileKind kind : {TSProductFileKind::pfkConfiguration, TSProductFileKind::pfkConnection}) {
    TSDatawarehouse datawarehouse;
    datawarehouse.LoadFromDataStream(kind, version, bytes);
  }
  TSDatamart datamart;
  datamart.LoadFromDataStream(TSProductFileKind::pfkDictionary, version, bytes);
  // The header's messages would otherwise pile up for an idle turn that never comes.
  DrainDeferredMessages();
  return 0;
}

// Input the parser refuses is no failure. For the rest the entries are compared, not the text, so
// the written form may differ from the input.
int FuzzUserStore(const uint8_t* AData, size_t ASize) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  TSFileUserStore::TSEntries entries;
  if (!TSFileUserStore::ParseUserStore(bytes, entries)) return 0;
  TSFileUserStore::TSEntries again;
  if (!TSFileUserStore::ParseUserStore(TSFileUserStore::FormatUserStore(entries), again) || again != entries) abort();
  return 0;
}

namespace {

// Shared by FuzzResultStream and FuzzRemoteClient; a stream that does not link with the tag is
// passed over.
void ReadEveryGetter(TSStreamEngine& AEngine, TSDataStream& AStream, const QString& ATag) {
  if (!AEngine.LinkDataStream(&AStream, ATag)) return;
  try {
    for (; !AEngine.Eof; AEngine.NextRecord()) {
      // Both ends lie outside zero-based columns on purpose: with FieldCount 3 the getters are
      // asked for -1, 0, 1, 2 and 3.
      for (int i = -1; i <= AEngine.FieldCount; ++i) {
        bool isNull = false;
        AEngine.IsNull(i);
        AEngine.GetBoolean(i, isNull);
        AEngine.GetByte(i, isNull);
        AEngine.GetDateTime(i, isNull);
        AEngine.GetDouble(i, isNull, true);
        AEngine.GetShortString(i, isNull);
        AEngine.GetAnsiString(i, isNull);
        // Damaged numbers and odd wide texts raise, as every reader of outside bytes.
        try {
          // The first of these four that raises skips the others for this column only; the loop
          // then goes on with the next column.
          AEngine.GetDate(i, isNull);
          AEngine.GetInteger(i, isNull);
          AEngine.GetSmallint(i, isNull);
          AEngine.GetString(i, isNull);
        } catch (const TSReadError&) {
        }
      }
    }
  } catch (const TSReadError&) {
    // Reached when NextRecord or a getter outside the inner try raises. The engine must then stand
    // at its end, or a caller's loop would go on over a damaged stream.
    if (!AEngine.Eof) abort();
  }
}

}  // namespace

int FuzzResultStream(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return 0;
  // Bounded by the bytes left, so that the size computed below cannot wrap. A first byte of 35
  // asks for 35 % 16 = 3 columns; with ASize 3 only 2 follow, so there are 2 columns and an empty
  // stream.
  const std::size_t columns = std::min<std::size_t>(AData[0] % 16, ASize - 1);
  QList<TSDataType> types;
  for (std::size_t i = 0; i < columns; ++i) types << TSDataType(AData[1 + i] % EnumCount<TSDataType>());
  const QString tag = FormatDataTypesTag(types);
  const QByteArray bytes(reinterpret_cast<const char*>(AData) + 1 + columns, qsizetype(ASize - 1 - columns));
  for (int format : {400, 600, 700}) {
    // A new stream for each engine, as reading moves its position. The formats become versions
    // 4000000, 6000000 and 7000000.
    TSDataStream701 stream;
    stream.SetBytes(bytes);
    const std::unique_ptr<TSStreamEngine> engine = CreatePackageStreamEngine(nullptr, format * 10000);
    ReadEveryGetter(*engine, stream, tag);
  }
  return 0;
}

namespace {

// The login of a remote access client, reading what the service answers.
class TSFuzzAgentClient : public TSAgentClient {
 public:
  TSFuzzAgentClient() : TSAgentClient(TSTCPClientKind::tckRemoteAccess) { WatchDogInterval = 3600000; }

 protected:
  // Fixed values do, since the service's end reads this record and drops it.
  void WriteLoginRecord(TSTagFile& ATagFile) override {
    ATagFile.Append();
    ATagFile.AddString(u"password");
    ATagFile.AddString(u"Admin");
    ATagFile.AddInteger(7001004);
  }
  // The payload is read only after the line arrived; FuzzRemoteClient goes on only when the login
  // gives 0.
  int ReadLoginAnswer() override {
    QString stamp;
    return ReceiveLine(stamp) && ReceivePayload() ? 0 : 5;
  }
};

}  // namespace

// The client runs on the calling thread and the service's end on a second one, so neither blocks
// the other when a socket buffer fills. A step that fails skips the later ones and goes straight
// to closing the socket.
int FuzzRemoteClient(const uint8_t* AData, size_t ASize) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  // The service's end sends the bytes, then reads whatever the client says until it closes.
  std::thread service([&] {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
      // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
      // closed early into an error that ends it, instead of a SIGPIPE that would kill the process.
      const ssize_t n = ::send(pair[1], bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += n;
    }
    ::shutdown(pair[1], SHUT_WR);
    // With the sending side shut, a client reading past the input meets the end of the stream.
    // Draining what it says keeps its own sends from blocking.
    char sink[4096];
    while (::read(pair[1], sink, sizeof sink) > 0) {
    }
  });
  {
    TSFuzzAgentClient client;
    client.Socket.Adopt(pair[0]);
    client.Socket.ReadTimeoutMSecs = 1000;
    QByteArray greeting;
    if (client.Socket.ReadLine(greeting, MaxTCPLineBytes) &&
        client.SendLoginCommand(TSTCPCommandKind::tckValidateLogin) == 0) {
      // Held from the command to its payload, so that nothing else taking this lock gets in
      // between.
      std::lock_guard lock(client.CriticalSection);
      QString tag;
      if (client.SendCommand(TSTCPCommandKind::tckExecSelect) && client.SendArgument(u"DM"_s) &&
          client.SendArgument(u"1"_s) && client.SendArgument(u"SELECT 1"_s) && client.ReadReply() &&
          client.LastReplyCode == TCPReplySuccess && client.ReceiveLine(tag) && client.ReceivePayload()) {
        QByteArray image;
        if (TSZipCrypt().UnzipStreamToStream(client.InputStream.Bytes(), image, TagFileKey)) {
          TSDataStream701 rows;
          // The rows begin after the signature; an image no longer than it gives an empty stream.
          rows.SetBytes(image.mid(TagFileSignatureLength));
          TSStreamEngine700 engine(nullptr);
          ReadEveryGetter(engine, rows, tag);
        }
      }
    }
    // Must come before the join: the service's read loop ends only once this end is closed.
    client.Socket.Close();
  }
  // The thread uses bytes and pair by reference, so it has to end before they go.
  service.join();
  DrainDeferredMessages();
  return 0;
}
