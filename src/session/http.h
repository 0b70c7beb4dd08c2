#pragma once
// The program's one HTTP operation. The request runs on a worker thread while
// the caller waits with the event loop running, up to an absolute deadline.

#include <cstddef>
#include <string>
#include <string_view>

namespace yz {

// What a response body may hold unless a request names its own limit.
inline constexpr std::size_t kDefaultHttpBodyLimit = std::size_t{64} << 20;  // 64 MiB

// GET when method is "" or "GET", POST for "POST" (any letter case); another
// method sends nothing. timeoutSeconds 0 means 90. Returns the response body
// (an error page is a body like any other), or "" on any failure, when the
// deadline passed, or when the body runs past maxBodyBytes. Once the program
// is quitting it starts no transfer and returns "".
std::string HttpRequest(std::string_view url, std::string_view method = "", std::string_view body = "",
                        int timeoutSeconds = 0, std::size_t maxBodyBytes = kDefaultHttpBodyLimit);

std::string GetUrlHost(std::string_view url, bool keepPort);
std::string GetUrlPath(std::string_view url);
int GetUrlPort(std::string_view url);

// The User-Agent of every request.
void SetDefaultUserAgent();
void PickUserAgent();
extern const char* const kUserAgents[10];

}  // namespace yz
