/*
 * Finds the line of /proc/self/maps whose address range holds an address, reading the file line by
 * line.
 */
#include "support/process_maps.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace yz::test {

std::string MappingOf(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;
    // Ranges are half-open: the start is inside the range and the end is not.
    if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && from <= at && at < to) return line;
  }
  return {};
}

}  // namespace yz::test
