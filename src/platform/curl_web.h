#pragma once
// What every transfer of ours tells libcurl: http and https only, redirects
// too (at most five), no signals, and no proxy from the environment.

#include <curl/curl.h>

namespace yz {

inline void SetWebOnlyOptions(CURL* curl, const char* url) {
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Requests go straight to the server; proxy variables of the environment
  // are not consulted.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
}

}  // namespace yz
