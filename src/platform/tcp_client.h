#pragma once
// A TCP client with the operations the game connection needs: connect,
// a send that succeeds only when every byte was accepted, a data-arrived
// event that delivers the bytes readable at that moment, a closed event, a
// text tag and close. Each client has an identity of its own, so events of a
// client left over from an earlier session can be told apart even when its
// tag matches.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <cstdint>
#include <memory>
#include <string>

namespace yz {

class TcpClient : public QObject {
  Q_OBJECT
 public:
  explicit TcpClient(QObject* parent = nullptr);
  ~TcpClient() override;

  // Connects, waiting with the event loop running until connected, refused
  // or timeoutMs passed. Returns whether the client is connected.
  bool Connect(const std::string& host, int port, int timeoutMs = 10000);
  // Queues every byte for sending; false when not connected or when the
  // socket did not take all of them.
  bool Send(const QByteArray& bytes);
  void Close();
  bool IsConnected() const;

  void SetTag(const std::string& tag) { tag_ = tag; }
  const std::string& Tag() const { return tag_; }
  uint64_t Identity() const { return identity_; }

 Q_SIGNALS:
  // A connection was opened (each successful Connect, before any of its
  // bytes arrive).
  void Opened();
  // The bytes readable at this moment, without framing.
  void DataArrived(QByteArray bytes);
  // The connection closed (by the peer, an error, or Close()).
  void Closed();

 private:
  void OnReadyRead();
  void OnDisconnected();

  QTcpSocket* socket_;
  std::string tag_;
  uint64_t identity_;
  bool closedReported_ = true;
};

// A client owned by shared pointers. When the last owner lets go, the client
// falls silent and closes at once, and the object itself is deleted later by
// the event loop, so an owner may let go even inside one of its signals.
std::shared_ptr<TcpClient> MakeSharedTcpClient();

}  // namespace yz
