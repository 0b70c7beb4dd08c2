#pragma once
// The short names of the thirteen Flex messaging classes, and one name no
// class has.

#include <string_view>

namespace yz::fuzz {

inline constexpr std::string_view kFlexShortNames[] = {
    "AbstractMessage",       "AsyncMessage",   "AsyncMessageExt",   "AcknowledgeMessage",
    "AcknowledgeMessageExt", "CommandMessage", "CommandMessageExt", "ErrorMessage",
    "ArrayCollection",       "ArrayList",      "ObjectProxy",       "ManagedObjectProxy",
    "SerializationProxy",    "Unknown",
};

}  // namespace yz::fuzz
