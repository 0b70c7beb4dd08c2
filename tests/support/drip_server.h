#pragma once
// A server on 127.0.0.1 that sends one file as an attachment: the first
// bytes at once, the rest only as the test tells it to. It runs on the
// thread that made it, so it answers while that thread's event loop runs
// (also inside a box's loop). A file it names as one that can be resumed
// (with a tag and a date) is kept unfinished by the engine when the
// connection drops for good, to be resumed later.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <string>
#include <utility>

namespace yz::test {

class DripServer {
 public:
  DripServer(std::string name, int size, int first, bool resumable = false)
      : name_(std::move(name)), size_(size), first_(first) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this, resumable] {
      client_ = server_.nextPendingConnection();
      QObject::connect(client_, &QTcpSocket::readyRead, client_, [this, resumable] {
        client_->readAll();
        const std::string resume =
            resumable ? "Accept-Ranges: bytes\r\nETag: \"drip\"\r\nLast-Modified: Tue, 01 Dec 2026 00:00:00 GMT\r\n"
                      : "";
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
            "filename=\"" +
            name_ + "\"\r\nContent-Length: " + std::to_string(size_) + "\r\n" + resume + "\r\n";
        client_->write(head.c_str(), static_cast<qint64>(head.size()));
        Send(first_);
      });
    });
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/" + name_; }
  // Sends the next bytes of the file (no more than it holds).
  void Send(int bytes) {
    bytes = std::min(bytes, size_ - sent_);
    if (!client_ || bytes <= 0) return;
    client_->write(std::string(static_cast<std::size_t>(bytes), 'd').c_str(), bytes);
    client_->flush();
    sent_ += bytes;
  }
  int sent() const { return sent_; }
  int size() const { return size_; }

 private:
  std::string name_;
  int size_;
  int first_;
  int sent_ = 0;
  QTcpServer server_;
  QPointer<QTcpSocket> client_;
};

}  // namespace yz::test
