#pragma once
// A port on 127.0.0.1 whose connects never complete: its listening socket
// takes no more than one connection waiting to be accepted, one is made at
// once and none is ever accepted, so the kernel answers no further connect
// attempt and a client waits until it gives up.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace yz::test {

class StalledListener {
 public:
  StalledListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 0) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    filler_ = socket(AF_INET, SOCK_STREAM, 0);
    if (filler_ >= 0 && connect(filler_, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~StalledListener() {
    if (filler_ >= 0) close(filler_);
    if (listener_ >= 0) close(listener_);
  }
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  // 0 when the socket could not be set up.
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

}  // namespace yz::test
