// A blocking TCP connection over POSIX sockets with time-outs on each wait, usable from
// several threads under the caller's lock, and breakable from any thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// Called between slices of every wait of the thread that installed it, so that the thread
// can do other work while the service is silent (the GUI thread keeps its window alive);
// an empty function removes it. Waits of other threads never call it.
using TSSocketWaitHook = std::function<void()>;
void SetSocketWaitHook(TSSocketWaitHook AHook);

class TSTCPSocket {
 public:
  TSTCPSocket() = default;
  // Takes a connected descriptor (one end of a socket pair in tests and fuzzing).
  explicit TSTCPSocket(int ADescriptor) : FDescriptor(ADescriptor) {}
  // Closes the connection it had and takes the descriptor instead.
  void Adopt(int ADescriptor) {
    Close();
    FInterrupted = false;
    FDescriptor.store(ADescriptor);
  }
  ~TSTCPSocket() { Close(); }
  TSTCPSocket(const TSTCPSocket&) = delete;
  TSTCPSocket& operator=(const TSTCPSocket&) = delete;

  // Connects to a host name or address within ATimeoutMSecs; false with ErrorText.
  bool Connect(const QString& AHost, quint16 APort, int ATimeoutMSecs);
  bool IsOpen() const { return FDescriptor.load() >= 0; }
  // Only the thread that holds the connection's lock closes it.
  void Close();
  // Wakes every wait of another thread at once (they fail), the wait for a connect included;
  // the descriptor stays until Close, so its number cannot be reused meanwhile. Close and
  // Shutdown exclude each other: a shutdown never reaches a number that a close has just given
  // back, which the process may already have reused for another file. Every wait fails from
  // then on until the next Connect.
  void Shutdown();
  // Whether a Shutdown came since the last Connect: a failure since then is that interruption.
  bool Interrupted() const { return FInterrupted.load(); }

  // Milliseconds a read waits for the next bytes: silence, not the whole transfer.
  int ReadTimeoutMSecs = 300000;
  // The last failure, in Italian, for messages.
  QString ErrorText;

  bool WriteAll(const QByteArray& ABytes);
  // One line without its CR LF; false on failure, silence or a line longer than AMaxBytes.
  bool ReadLine(QByteArray& ALine, qsizetype AMaxBytes, int ATimeoutMSecs = -1);
  // Exactly ACount bytes appended to ADest, which grows only as they arrive; AProgress
  // (when given) hears the bytes read so far after each arrival.
  bool ReadExact(QByteArray& ADest, qint64 ACount, const std::function<void(qint64)>& AProgress = {});

 private:
  // Waits for bytes and reads what came into FBuffer; false on failure or silence.
  bool Fill(int ATimeoutMSecs);
  bool Fail(const QString& AText);

  std::atomic<int> FDescriptor{-1};
  std::atomic<bool> FInterrupted{false};
  std::mutex FCloseLock;
  QByteArray FBuffer;
  qsizetype FBufferStart = 0;
};
