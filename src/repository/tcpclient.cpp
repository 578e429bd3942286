// The remote access line protocol's client side.
#include "repository/tcpclient.h"

#include <QtEndian>

#include <algorithm>

#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "foundation/zipcrypt.h"
#include "repository/dataaccessui.h"

using namespace Qt::StringLiterals;

QString TCPClientKindServiceName(TSTCPClientKind AKind) {
  return AKind == TSTCPClientKind::tckRemoteAccess ? u"Accesso remoto"_s : u"Controllo remoto"_s;
}

// ---- the connection ---------------------------------------------------------------------

QString TSTCPClient::GetDescription() const { return Host + u':' + QString::number(Port); }

void TSTCPClient::Say(int AId, const QStringList& AArgs) const {
  if (!Quiet) NotifyEvent(AId, AArgs);
}

// The server speaks first: its greeting line is the code of the service it offers. Only the code
// of this client's own Kind leaves the socket open; otherwise it is closed and the reason is said.
bool TSTCPClient::Connect() {
  Socket.ReadTimeoutMSecs = ReadTimeOut;
  QByteArray greeting;
  if (!Socket.Connect(Host, Port, ConnectTimeOut) || !Socket.ReadLine(greeting, MaxTCPLineBytes)) {
    // A wait the user ended is said by whoever asked for the break, once.
    const bool interrupted = Socket.Interrupted();
    Socket.Close();
    if (!interrupted) Say(9091, {GetDescription(), Socket.ErrorText});
    return false;
  }
  const QString code = QString::fromUtf8(greeting);
  if (code == TCPClientKindToCode(Kind)) return true;
  Socket.Close();
  TSTCPClientKind other;
  if (code == u"699"_s) {
    Say(9771);
  } else if (CodeToTCPClientKind(code, other)) {
    Say(Kind == TSTCPClientKind::tckRemoteAccess ? 9772 : 9773,
                {QString::number(Port), TCPClientKindServiceName(other), TCPClientKindServiceName(Kind)});
  } else {
    Say(9093, {GetDescription()});
  }
  return false;
}

// ---- framing ----------------------------------------------------------------------------

TSAgentClient::~TSAgentClient() {
  // Done before the lock is taken: joining while holding CriticalSection would hang if a watchdog
  // check were waiting for it.
  StopWatchDog();
  std::lock_guard lock(CriticalSection);
  Socket.Close();
}

// Returns false in all cases, so callers can end a failed step with it in one expression. The code
// 0 it leaves tells NotifyEventId that there was no valid reply.
bool TSAgentClient::Lost(const QString& AWhy) {
  // An exchange broken halfway leaves the stream somewhere inside a frame: only a new
  // connection can speak again.
  LastReplyCode = 0;
  LastReplyText = AWhy;
  Socket.Close();
  return false;
}

bool TSAgentClient::SendLine(const QByteArray& ALine) {
  return Socket.WriteAll(ALine + "\r\n") || Lost(Socket.ErrorText);
}

bool TSAgentClient::SendCommand(TSTCPCommandKind ACommand) { return SendLine(EnumName(ACommand).toUtf8()); }

bool TSAgentClient::SendArgument(const QString& AText) {
  // One value per line: a line break inside would start the next argument.
  QString text = AText;
  // Each character is replaced separately, so a CR LF pair becomes two spaces.
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return SendLine(text.toUtf8());
}

bool TSAgentClient::SendPayload(const QByteArray& ABytes) {
  // A payload is preceded by its size as four bytes, high byte first: 300 bytes are announced as
  // 00 00 01 2C.
  QByteArray frame(4, Qt::Uninitialized);
  qToBigEndian<quint32>(quint32(ABytes.size()), frame.data());
  return Socket.WriteAll(frame + ABytes) || Lost(Socket.ErrorText);
}

// Collects lines until one without "-" in fourth place, joining their texts. "701-one" followed by
// "701 two" gives code 701 and the text "one", line break, "two". The code of the last line read
// is the one kept.
bool TSAgentClient::ReadReply() {
  QStringList texts;
  // The limit ends a reply whose lines go on without a closing one.
  for (int lines = 0; lines < MaxTCPReplyLines; ++lines) {
    QByteArray line;
    if (!Socket.ReadLine(line, MaxTCPLineBytes)) return Lost(Socket.ErrorText);
    const bool digits = line.size() >= 3 && std::all_of(line.begin(), line.begin() + 3, [](char c) {
      return c >= '0' && c <= '9';
    });
    // A line of just three digits is a complete reply with an empty text.
    if (!digits || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
      Lost(u"Risposta del server non valida"_s);
      return false;
    }
    LastReplyCode = line.left(3).toInt();
    texts << QString::fromUtf8(line.mid(4));
    // A reply of several lines goes on while the fourth character is "-".
    if (line.size() <= 3 || line[3] != '-') {
      LastReplyText = texts.join(u'\n');
      return true;
    }
  }
  return Lost(u"Risposta del server troppo lunga"_s);
}

// Reads one line and confirms it with 700. When the confirmation cannot be sent the result is
// false although ALine is already filled.
bool TSAgentClient::ReceiveLine(QString& ALine) {
  QByteArray line;
  if (!Socket.ReadLine(line, MaxTCPLineBytes)) return Lost(Socket.ErrorText);
  ALine = QString::fromUtf8(line);
  return SendLine("700");
}

// InputStream is emptied first, so a failed transfer does not leave the previous payload to be
// taken for the new one.
bool TSAgentClient::ReceivePayload() {
  InputStream.Clear();
  QByteArray count;
  if (!Socket.ReadExact(count, 4)) return Lost(Socket.ErrorText);
  const quint32 size = qFromBigEndian<quint32>(count.constData());
  // Checked before any of the content is read, so an announced size alone cannot claim the memory.
  // The unread bytes would be taken for the next reply, hence the connection is given up.
  if (qint64(size) > MaxUnpackedSize()) return Lost(u"Dati ricevuti dal server troppo grandi"_s);
  QByteArray bytes;
  BeginRead(size);
  const bool ok = Socket.ReadExact(bytes, size, [this](qint64 ARead) { ReadProgress(ARead); });
  // Called before the result is looked at, so that the progress begun above also ends after a
  // failure.
  EndRead();
  if (!ok) return Lost(Socket.ErrorText);
  InputStream.SetBytes(std::move(bytes));
  return SendLine("700");
}

// Returns true when the server's code names an event that the caller still has to handle: with a
// code of 712 above TCPReplySuccess, EventId becomes 9712. Failures below success, or without a
// reply, are said here and give false; success itself says nothing.
bool TSAgentClient::NotifyEventId() {
  if (LastReplyCode > TCPReplySuccess) {
    EventId = quint16(9000 + LastReplyCode);
    return true;
  }
  // Without a reply (the connection failed) there is no code to show: only what went wrong,
  // unless the user ended the wait, which whoever asked for the break says.
  if (LastReplyCode == 0) {
    if (!Socket.Interrupted()) Say(9914, {LastReplyText});
  } else if (LastReplyCode < TCPReplySuccess) {
    Say(9777, {QString::number(LastReplyCode), LastReplyText});
  }
  return false;
}

// ---- connection, login, liveness -----------------------------------------------------------

bool TSAgentClient::Connect() {
  std::lock_guard lock(CriticalSection);
  if (!TSTCPClient::Connect()) return false;
  if (SendCommand(TSTCPCommandKind::tckConnect) && ReadReply() && LastReplyCode == TCPReplySuccess) return true;
  // Only the codes turned into an EventId remain to be said; NotifyEventId has dealt with the
  // others.
  if (NotifyEventId()) Say(EventId);
  Socket.Close();
  return false;
}

// Returns 0 for a login that succeeded, the distance of the reply code from TCPReplySuccess for a
// refusal, and 5 when the exchange fails. The lock covers the whole exchange, including the answer
// read after the reply, so that no other command can slip in between.
int TSAgentClient::SendLoginCommand(TSTCPCommandKind ATCPCommandKind) {
  int result = 5;
  {
    std::lock_guard lock(CriticalSection);
    OutputStream.Clear();
    TSTagFile701 login;
    WriteLoginRecord(login);
    QByteArray packed;
    // The record holds the password: it lives in these buffers only for the exchange.
    if (login.SaveToStream(packed, true) && SendCommand(ATCPCommandKind) && SendPayload(packed) && ReadReply()) {
      if (LastReplyCode == TCPReplySuccess) {
        if (ATCPCommandKind == TSTCPCommandKind::tckRestoreLogin) result = 0;
        else if (ATCPCommandKind == TSTCPCommandKind::tckValidateLogin) result = ReadLoginAnswer();
      } else if (NotifyEventId()) {
        result = LastReplyCode - TCPReplySuccess;
      }
    } else {
      NotifyEventId();
    }
    packed.fill('\0');
  }
  // Called after the lock is released, because it may join the watchdog thread.
  SetConnected(result == 0);
  return result;
}

bool TSAgentClient::Noop() {
  QByteArray answer;
  if (!Socket.IsOpen() || !SendCommand(TSTCPCommandKind::tckNoop)) return false;
  // The answer is the bare code of the service, as in the greeting, so ReadReply does not apply.
  // The separate time limit governs how long this check may wait.
  if (!Socket.ReadLine(answer, MaxTCPLineBytes, TCPNoopTimeoutMSecs)) return Lost(Socket.ErrorText);
  return answer == TCPClientKindToCode(Kind).toUtf8() ||
         Lost(u"Risposta del server non valida al controllo della connessione"_s);
}

bool TSAgentClient::CheckConnection(bool DoReconnect) {
  if (Connected()) {
    bool alive = false;
    {
      std::lock_guard lock(CriticalSection);
      alive = Noop();
      if (!alive) Socket.Close();
    }
    if (!alive) SetConnected(false);
  }
  // A new connection alone does not count as connected: SendLoginCommand sets that state once the
  // login is restored, and the result below reflects it.
  if (DoReconnect && !Connected() && Connect()) SendLoginCommand(TSTCPCommandKind::tckRestoreLogin);
  return Connected();
}

void TSAgentClient::Disconnect() {
  if (!Connected()) return;
  {
    std::lock_guard lock(CriticalSection);
    // The reply is read but its code is ignored, as the socket is closed either way.
    if (Socket.IsOpen() && SendCommand(TSTCPCommandKind::tckDisconnect)) ReadReply();
    Socket.Close();
  }
  SetConnected(false);
}

void TSAgentClient::SetConnected(bool AValue) {
  // The exchange sets and compares in one step, so of two threads reporting the same change only
  // one starts or stops the watchdog.
  if (FConnected.exchange(AValue) == AValue) return;
  if (AValue) {
    // A watchdog that ended by itself is joined before the next one starts.
    StopWatchDog();
    FWatchDogThread = std::jthread([this](std::stop_token AStop) { WatchDog(AStop); });
  } else if (std::this_thread::get_id() == FWatchDogThread.get_id()) {
    // The watchdog found the connection lost: it ends after this check.
    FWatchDogThread.request_stop();
  } else {
    StopWatchDog();
  }
  if (TSDataAccessUI* ui = DataAccessUI()) ui->UpdateBars();
}

void TSAgentClient::StopWatchDog() {
  if (!FWatchDogThread.joinable()) return;
  FWatchDogThread.request_stop();
  // A thread cannot join itself; the request to stop is enough, and the join is left to a later
  // call from another thread.
  if (std::this_thread::get_id() == FWatchDogThread.get_id()) return;
  FWatchDog.notify_all();
  FWatchDogThread.join();
}

void TSAgentClient::WatchDog(std::stop_token AStop) {
  for (;;) {
    {
      std::unique_lock lock(FWatchDogMutex);
      // The condition is always false, so the wait ends only when the interval has passed or a
      // stop is requested. The mutex is released before the check runs.
      FWatchDog.wait_for(lock, AStop, std::chrono::milliseconds(WatchDogInterval), [] { return false; });
    }
    if (AStop.stop_requested()) return;
    OnWatchDog();
    // The check itself may have found the connection lost and asked this thread to stop.
    if (AStop.stop_requested()) return;
  }
}
