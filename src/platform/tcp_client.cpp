#include "platform/tcp_client.h"

#include <QHostAddress>

#include "platform/pump.h"

namespace yz {
namespace {
uint64_t g_nextIdentity = 1;
}

TcpClient::TcpClient(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)), identity_(g_nextIdentity++) {
  connect(socket_, &QTcpSocket::connected, this, &TcpClient::Opened);
  connect(socket_, &QTcpSocket::readyRead, this, &TcpClient::OnReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &TcpClient::OnDisconnected);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (socket_->state() == QAbstractSocket::UnconnectedState) OnDisconnected();
  });
}

TcpClient::~TcpClient() {
  // No events from a client that is going away.
  socket_->disconnect(this);
  socket_->abort();
}

bool TcpClient::Connect(const std::string& host, int port, int timeoutMs) {
  if (port <= 0 || port > 65535) return false;
  if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->abort();
  closedReported_ = true;  // a failed attempt is not a close of a live connection
  socket_->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
  QPointer<QTcpSocket> socket = socket_;
  WaitPumpingUntil(
      [&] {
        return !socket || socket->state() == QAbstractSocket::ConnectedState ||
               socket->state() == QAbstractSocket::UnconnectedState;
      },
      timeoutMs, 10);
  if (!socket) return false;
  if (socket->state() != QAbstractSocket::ConnectedState) {
    socket->abort();
    return false;
  }
  // Requests are small and each waits for its answer: none may sit behind
  // the acknowledgement of the one before (Nagle's algorithm).
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  closedReported_ = false;
  return true;
}

bool TcpClient::Send(const QByteArray& bytes) {
  if (socket_->state() != QAbstractSocket::ConnectedState) return false;
  const qint64 written = socket_->write(bytes);
  if (written != bytes.size()) return false;
  socket_->flush();
  return true;
}

void TcpClient::Close() {
  if (socket_->state() == QAbstractSocket::UnconnectedState) return;
  socket_->abort();
  OnDisconnected();
}

bool TcpClient::IsConnected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

void TcpClient::OnReadyRead() {
  const QByteArray bytes = socket_->readAll();
  if (!bytes.isEmpty()) Q_EMIT DataArrived(bytes);
}

void TcpClient::OnDisconnected() {
  if (closedReported_) return;
  closedReported_ = true;
  Q_EMIT Closed();
}

std::shared_ptr<TcpClient> MakeSharedTcpClient() {
  return std::shared_ptr<TcpClient>(new TcpClient, [](TcpClient* client) {
    // Nobody listens to a client that is let go; its connection ends now,
    // its object once control is back in the event loop.
    QObject::disconnect(client, nullptr, nullptr, nullptr);
    client->Close();
    client->deleteLater();
  });
}

}  // namespace yz
