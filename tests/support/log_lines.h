#pragma once
// The program's log as the tests read it: one entry per line, with or
// without its time stamp.

#include <string>
#include <utility>
#include <vector>

#include "session/log.h"

namespace yz::test {

// The log's lines as (time stamp, text).
inline std::vector<std::pair<std::string, std::string>> StampedLogLines() {
  std::vector<std::pair<std::string, std::string>> lines;
  const std::string text = LogText();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::size_t arrow = line.find("->");
    if (arrow == std::string::npos) {
      lines.emplace_back("", line);
    } else {
      lines.emplace_back(line.substr(0, arrow), line.substr(arrow + 2));
    }
    start = end + 2;
  }
  return lines;
}

// The log's lines without their time stamps.
inline std::vector<std::string> LogLineTexts() {
  std::vector<std::string> texts;
  for (const auto& [stamp, text] : StampedLogLines()) texts.push_back(text);
  return texts;
}

}  // namespace yz::test
