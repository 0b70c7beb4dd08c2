/*
 * Makes game clients whose arrivals and openings reach the receiving code tagged with the client's
 * identity, and tells whether an identity is the session's current client.
 */
#include "session/connection/game_client.h"

#include "platform/tcp_client.h"
#include "session/connection/receiving.h"
#include "session/globals.h"

namespace yz {

std::shared_ptr<TcpClient> MakeGameClient() {
  std::shared_ptr<TcpClient> client = MakeSharedTcpClient();
  // The handlers carry only this identity, so the receiving code can check it against the
  // session's client.
  const uint64_t identity = client->Identity();
  QObject::connect(client.get(), &TcpClient::DataArrived, client.get(),
                   [identity](const QByteArray& bytes) { OnGameClientDataArrived(identity, bytes); });
  QObject::connect(client.get(), &TcpClient::Opened, client.get(), [identity] { OnGameClientOpened(identity); });
  return client;
}

bool IsCurrentGameClient(const SessionContext& session, uint64_t clientIdentity) {
  const std::shared_ptr<TcpClient>& client = session.connection.gameClient;
  // A session without a client matches no identity.
  return client && client->Identity() == clientIdentity;
}

}  // namespace yz
