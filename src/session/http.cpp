#include "session/http.h"

#include <algorithm>
#include <cstdint>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/http_worker.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/text_helpers.h"

namespace yz {

const char* const kUserAgents[10] = {
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)",
    "Mozilla/5.0 (Windows NT 6.1; rv:21.0) Gecko/20100101 Firefox/21.0",
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0; qihu theworld)",
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/28.0.1500.95 Safari/537.36",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
    "Mozilla/5.0 (compatible; MSIE 7.0; Windows NT 6.1; Trident/5.0)",
    "Mozilla/5.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/5.0)",
    "Mozilla/4.0 (Windows NT 5.0; rv:21.0) Gecko/20100101 Firefox/21.0",
    "Mozilla/4.0 (Windows NT 6.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/28.0.1500.95 Safari/537.36",
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; Trident/5.0)",
};

namespace {

// Where the host part of a URL begins: behind the first "http://" (exact
// letter case), else at the URL's first character.
std::size_t HostStart(std::string_view url) {
  const std::size_t scheme = url.find("http://");
  return scheme == std::string_view::npos ? 0 : scheme + 7;
}

}  // namespace

std::string GetUrlHost(std::string_view url, bool keepPort) {
  const std::size_t start = HostStart(url);
  std::size_t end = url.find('/', start);
  if (end == std::string_view::npos) end = url.size();
  std::string_view host = url.substr(start, end - start);
  if (!keepPort) {
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) host = host.substr(0, colon);
  }
  return AsciiToLower(host);
}

std::string GetUrlPath(std::string_view url) {
  // The host is looked for behind the scheme: a short host such as "t" must
  // not be matched inside "http://" itself.
  const std::string host = GetUrlHost(url, false);
  if (host.empty()) return "/";
  const std::size_t at = FindText(url, host, HostStart(url) + 1, true);
  if (at == 0) return "/";
  const std::size_t slash = url.find('/', at - 1 + host.size());
  if (slash == std::string_view::npos) return "/";
  return std::string(url.substr(slash));
}

int GetUrlPort(std::string_view url) {
  const std::string host = GetUrlHost(url, true);
  const std::size_t colon = host.find(':');
  if (colon == std::string::npos) return 80;
  // Leading decimal digits only; anything else, or a number beyond any port,
  // reads as 0 (no port) rather than overflowing.
  int64_t port = 0;
  for (std::size_t i = colon + 1; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) {
    port = port * 10 + (host[i] - '0');
    if (port > 65535) return 0;
  }
  return static_cast<int>(port);
}

void SetDefaultUserAgent() {
  if (G().userAgent.empty()) G().userAgent = kUserAgents[0];
}

void PickUserAgent() { G().userAgent = kUserAgents[CurrentRandom().Between(1, 10) - 1]; }

std::string HttpRequest(std::string_view url, std::string_view method, std::string_view body, int timeoutSeconds,
                        std::size_t maxBodyBytes) {
  // Once the user chose to end the program nothing more goes out, as with
  // the game server's requests: no transfer starts.
  if (IsQuitting()) return {};
  const std::string verb = AsciiToLower(method);
  if (!verb.empty() && verb != "get" && verb != "post") return {};
  if (timeoutSeconds <= 0) timeoutSeconds = CurrentTiming().httpDefaultSeconds;
  // A day is far beyond any caller's budget and keeps the milliseconds in range.
  timeoutSeconds = std::min(timeoutSeconds, 86400);

  HttpCall call;
  call.url = std::string(url);
  call.post = verb == "post";
  call.userAgent = G().userAgent;
  call.timeoutMs = timeoutSeconds * 1000;
  call.maxBodyBytes = maxBodyBytes;
  call.headers = {
      "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
      "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*",
      "Referer: " + call.url,
      "Accept-Language: zh-cn",
      "Cache-Control: no-cache",
      "Pragma: no-cache",
      "Expect:",
  };
  if (call.post) {
    if (!body.empty()) {
      call.body = std::string(body);
      call.headers.push_back("Content-Type: application/x-www-form-urlencoded");
      call.headers.push_back("Content-Length: " + std::to_string(body.size()));
    } else {
      // An empty POST carries neither header.
      call.headers.push_back("Content-Type:");
      call.headers.push_back("Content-Length:");
    }
  }

  std::shared_ptr<HttpTransfer> transfer = StartHttpTransfer(std::move(call));
  const bool finished = WaitPumpingUntil([&] { return transfer->done.load(std::memory_order_acquire); },
                                         timeoutSeconds * 1000, CurrentTiming().httpPollMs);
  if (!finished) {
    transfer->cancel.store(true);
    return {};
  }
  return transfer->ok ? transfer->response : std::string();
}

}  // namespace yz
