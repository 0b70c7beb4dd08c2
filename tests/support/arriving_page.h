#pragma once
// A page that arrives as slowly as the test says: a server on 127.0.0.1
// that answers every request with the head of an HTML page at once and then
// sends only the pieces the test hands it, in order, to every connection,
// until the test ends the page or goes. Widget tests only: it runs on the
// GUI thread, so it answers while that thread's event loop runs.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <string>
#include <vector>

namespace yz::test {

class ArrivingPage : public QObject {
 public:
  ArrivingPage() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRequest(socket); });
      }
    });
  }

  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }
  int port() const { return server_.serverPort(); }
  // Requests that have been answered with the head.
  int requests() const { return requests_; }

  // Sends a piece of the page to every reader, now and later.
  void Send(const std::string& piece) {
    sent_ += QByteArray::fromStdString(piece);
    for (const QPointer<QTcpSocket>& reader : readers_) {
      if (reader) reader->write(QByteArray::fromStdString(piece));
    }
  }
  // The page is whole: every reader's connection ends.
  void End() {
    ended_ = true;
    for (const QPointer<QTcpSocket>& reader : readers_) {
      if (reader) reader->disconnectFromHost();
    }
  }

 private:
  void OnRequest(QTcpSocket* socket) {
    request_[socket] += socket->readAll();
    if (!request_[socket].contains("\r\n\r\n") || answered_.contains(socket)) return;
    answered_.push_back(socket);
    ++requests_;
    // No length: the page ends with the connection.
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
        "Connection: close\r\n\r\n");
    socket->write(sent_);
    readers_.push_back(socket);
    if (ended_) socket->disconnectFromHost();
  }

  QTcpServer server_;
  QByteArray sent_;
  bool ended_ = false;
  int requests_ = 0;
  QHash<QTcpSocket*, QByteArray> request_;
  QList<QTcpSocket*> answered_;
  std::vector<QPointer<QTcpSocket>> readers_;
};

}  // namespace yz::test
