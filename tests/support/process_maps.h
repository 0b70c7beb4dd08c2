#pragma once
// What this process has mapped where, from /proc/self/maps.

#include <string>

namespace yz::test {

// The line of /proc/self/maps whose address range holds the address, or "".
std::string MappingOf(const void* address);

}  // namespace yz::test
