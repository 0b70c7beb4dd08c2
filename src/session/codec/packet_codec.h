#pragma once
// The game packet, the same in both directions: a big-endian 32-bit length of
// what follows, the module id byte, the action id byte and the body, whose
// values follow the action's "request" or "response" type list of the
// installed protocol description, back to back and untagged. An incoming
// packet whose bytes start 78 9C is one zlib stream of the rest.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace yz {

class ByteStream;

// Above these the codec refuses rather than cuts (house rules).
inline constexpr std::size_t kMaxWireCount = 65535;
// Nested type lists deeper than this are not followed: such a list is
// treated as a type outside the table (no bytes, no value).
inline constexpr int kMaxTypeDepth = 16;

// Keeps alive the names that decoded packets refer to. The names belong to
// the codec's index of the installed description; when another description
// is installed while decoded packets live (a handler waiting for a reply may
// see a new login), the old index is kept until the last of them is gone.
// Decoding runs on the GUI thread only, so the count is a plain one.
class PacketNamesHold {
 public:
  PacketNamesHold() noexcept { ++alive_; }
  PacketNamesHold(const PacketNamesHold&) noexcept : PacketNamesHold() {}
  PacketNamesHold& operator=(const PacketNamesHold&) noexcept { return *this; }
  ~PacketNamesHold() {
    if (--alive_ == 0 && retired_) ReleaseRetired();
  }

  // Whether an index must be kept rather than dropped when it is replaced.
  static bool AnyAlive() { return alive_ > 0; }
  static void MarkRetired() { retired_ = true; }

 private:
  static void ReleaseRetired();
  static inline int alive_ = 0;
  static inline bool retired_ = false;
};

// One packet as the installed description names it. The names stay as they
// were for as long as the packet lives.
struct DecodedPacket {
  const std::string& moduleName;  // "" when the module id is unknown
  const std::string& actionName;  // "" when the module or the action id is unknown
  Json body;                      // an array; empty when the packet was not recognised
  PacketNamesHold hold;
};

// What a decoded body may cost in memory: 32 times the bytes it was read
// from, and never less than 1 MiB, so that the small replies of everyday
// play are never cut. Once it is spent no further records are made.
inline constexpr int64_t kDecodeAllowancePerByte = 32;
inline constexpr int64_t kMinDecodeAllowance = int64_t{1} << 20;

enum class EncodeRefusal {
  None,
  DoesNotFit,     // the values do not match the type list in count or kind
  CountTooLarge,  // a text or list counts more than 65,535
};

struct EncodedBody {
  std::string bytes;  // empty unless refusal is None
  EncodeRefusal refusal = EncodeRefusal::None;
};

// The complete packet for module, action and an argument text in JSON array
// syntax in which "'" stands for a double quote ("[]", "[3]", "['name',5]",
// "[[[5]]]"). Gives nothing when the packet must not be sent: the installed
// description lacks the action (logged once per action), the values do not
// fit the action's request type list in count or kind (logged once per
// action), or a text or list counts more than 65,535 (logged). An argument
// text that does not parse counts as no values.
std::optional<std::string> BuildRequestPacket(std::string_view moduleName, std::string_view actionName,
                                              std::string_view argumentText);

// The bytes of values by a type list. Every position takes a value of its
// wire type's kind (null stands for 0 or the empty text; a logical is no
// number and a number no text), a nested list an array of records that fit
// the nested list in turn; JSONUtil and names outside the table take any
// value and write nothing.
EncodedBody EncodeTypedValues(const Json& values, const Json& types);
// A request body: its values by the action's "request" list, with nothing
// written before the first value.
inline EncodedBody EncodeRequestBody(const Json& values, const Json& types) { return EncodeTypedValues(values, types); }

// The bytes of one packet after its length field, read where they lie.
DecodedPacket DecodePacket(std::string_view bytes);

// Values of a type list read from the stream's position, one array element
// per type except JSONUtil and names outside the table; list positions of one
// type list share their arrays (one list accumulator per type list).
// Records are not made once the bytes have run out, nor once the decoded
// values would cost more memory than the allowance above.
Json DecodeTypedValues(ByteStream& stream, const Json& types);
// A reply body: its values by the action's "response" list.
inline Json DecodeResponseBody(ByteStream& stream, const Json& types) { return DecodeTypedValues(stream, types); }

// Tests only: forgets which refused actions were already logged.
void ResetRequestRefusalLog();

// What a packet's module and action id name in the installed description:
// the module's name ("" when no "Mod" key gives the id), the action's name
// ("" when the module has no action of that id) and the action's "response"
// type list. The first "Mod" key (in the description's order) whose number
// cuts to the module id wins, and in its module the first action whose
// "action" lies within 1e-7 of the action id (a missing "action" reads 0).
struct PacketNames {
  std::string moduleName;
  std::string actionName;
  Json response;
};
// By the index that the codec keeps of the installed description: made at
// the first packet after a description is installed (or after the tables in
// G().protocol are replaced), then two array loads per packet.
PacketNames NamesOfIds(int moduleId, int actionId);
// By walking the description as it stands; what the index must agree with.
PacketNames NamesOfIdsBySearch(int moduleId, int actionId);
// Counts the indexes made so far. Within one index a name is told by its
// address: a decoded packet's moduleName refers to one string per module.
namespace detail {
inline uint64_t g_protocolIndexGeneration = 0;
}
inline uint64_t ProtocolIndexGeneration() { return detail::g_protocolIndexGeneration; }
// Drops the index; the next packet indexes the installed description anew.
// Installing a description and setting the wire type names call this.
void ResetProtocolIndex();

}  // namespace yz
