#pragma once
// The session's own TCP client to the game server. Its events reach the
// session only while it is the current session's client: a client is
// recognised by its identity, so a client left over from an earlier session
// stays silent even when it carries the same player name as its tag.

#include <cstdint>
#include <memory>

namespace yz {

class TcpClient;
struct SessionContext;

// A new client whose arrivals and openings go to the receiving code. It is
// owned by shared pointers and deleted by the event loop once the last owner
// lets it go (the connection closes at that moment). The connect code hooks
// up the closed event itself.
std::shared_ptr<TcpClient> MakeGameClient();

// Whether the client of this identity is the session's own client.
bool IsCurrentGameClient(const SessionContext& session, uint64_t clientIdentity);

}  // namespace yz
