#pragma once
// Receiving from the game server: the bytes of every arrival are added to the
// session's receive buffer, cut into packets by their length fields, decoded
// and routed. A packet whose action is the one a request waits for ends that
// wait; the packet then goes to the reply dispatcher registered for its
// module.

#include <QByteArray>
#include <cstdint>
#include <string_view>

namespace yz {

struct SessionContext;

// A packet's length field may announce 2 bytes (module and action id) up to
// this many; anything else is a protocol error that ends the connection.
inline constexpr int32_t kMinPacketLength = 2;
inline constexpr int32_t kMaxPacketLength = 16 << 20;

// The data-arrived event of a game client. Arrivals of a client that is not
// the current session's are ignored. The bytes are only added to the receive
// buffer here; the cutting and routing run as a queued call, so that a reply
// handler that sends a request and waits gets its reply (the socket does not
// report new data while its own event is still being handled).
void OnGameClientDataArrived(uint64_t clientIdentity, const QByteArray& bytes);
// A game client opened a connection: bytes left from its previous connection
// are not the start of a packet of this one.
void OnGameClientOpened(uint64_t clientIdentity);

// Adds bytes to the receive buffer, then routes every complete packet at its
// front, in order. Between two packets the window's events run when 8 ms
// have gone by since they last ran (in this pass or in a handler's wait);
// the clock is read after runs of quick packets, so a run of up to 64 of
// them may follow before the events run.
// The buffer is read anew after every packet, since a handler that waits lets
// nested arrivals be cut meanwhile. Cut packets are passed over by an offset
// and dropped from the buffer once, when the pass ends, so a burst costs
// time in proportion to its size; a buffer that grew for a large packet then
// gives its memory back. A length field outside 2 .. 16 MiB is logged,
// empties the buffer and closes the session's client. Once the program is
// quitting no further packet is routed: the bytes stay in the buffer.
void SplitReceivedPackets(SessionContext& session, std::string_view bytes);

// Decodes one packet (the bytes after its length field) and routes it; the
// bytes are read in full before any dispatcher runs, so they may lie in the
// receive buffer that a dispatcher's wait lets grow. An
// unknown module or action is dropped. A packet whose action name equals the
// pending action ends the wait, whatever its module; chat packets go no
// further, the others reach their module's dispatcher, and after a player
// packet the status panel is redrawn: at once outside a cutting pass, and
// inside one before the window's events next run (in the pass or in a
// handler's wait), before a broken length drops the connection, and when
// the pass ends, once for all the player packets routed in between.
void RoutePacket(SessionContext& session, std::string_view packetBytes);

}  // namespace yz
