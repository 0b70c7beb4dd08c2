// The session's own client: how it goes away and what a new connection of
// the same client does to the receive buffer.

#include <QPointer>

#include "connection_test_fixture.h"
#include "platform/pump.h"
#include "session/connection/receiving.h"

namespace yz::test {
namespace {

using GameClientTest = ConnectionTest;

TEST_F(GameClientTest, AClientLetGoInsideItsOwnEventClosesAtOnceAndIsDeletedLater) {
  Connect();
  QPointer<TcpClient> watched = CurrentSession().connection.gameClient.get();
  int closed = 0;
  QObject::connect(watched.data(), &TcpClient::Closed, [&closed] { ++closed; });
  bool aliveAfterLettingGo = false;
  QObject::connect(watched.data(), &TcpClient::DataArrived, [&] {
    // A new login replaces the session while the old client is still
    // delivering its bytes.
    InstallSession(SessionContext{});
    aliveAfterLettingGo = !watched.isNull();
  });
  server->Play(server->NewScript().Raw(HexBytes("00 00 00 06 00 16 52 8B 2D 00")));
  EXPECT_TRUE(WaitPumpingUntil([&] { return watched.isNull(); }, 1000, 10));
  EXPECT_TRUE(aliveAfterLettingGo);
  EXPECT_EQ(closed, 0);  // nobody hears a client that was let go
  EXPECT_TRUE(WaitPumpingUntil([&] { return !server->Connected(); }, 1000, 10));
  EXPECT_TRUE(events.empty());
}

TEST_F(GameClientTest, OpeningTheConnectionAgainDropsTheBytesOfTheOldOne) {
  const std::shared_ptr<TcpClient> client = Connect();
  server->Play(server->NewScript().Raw(HexBytes("00 00 00 06 00 16 52")));
  Pump(100);
  EXPECT_EQ(CurrentSession().connection.receiveBuffer.size(), 7u);

  client->Close();
  ASSERT_TRUE(client->Connect("127.0.0.1", server->port()));
  EXPECT_TRUE(CurrentSession().connection.receiveBuffer.empty());
  ASSERT_TRUE(WaitPumpingUntil([&] { return server->connections() == 2 && server->Connected(); }, 1000, 10));
  server->Play(server->NewScript().Raw(HexBytes("00 00 00 06 00 16 00 00 00 09")));
  Pump(100);
  EXPECT_EQ(events, (std::vector<std::string>{"Mod_Player_Base.server_time [9]", "refresh"}));
}

TEST_F(GameClientTest, AClientOfAnEarlierSessionStaysSilentEvenWithTheSamePlayerName) {
  const std::shared_ptr<TcpClient> old = Connect();
  SessionContext fresh;
  fresh.connection.serverIp = "127.0.0.1";
  fresh.connection.loginParams.playerName = "tester";
  fresh.player.playerId = 7;
  InstallSession(std::move(fresh));
  // The old client's connection is still up (the test holds it) and its
  // bytes are valid packets.
  server->Play(server->NewScript().Raw(HexBytes("00 00 00 06 00 16 52 8B 2D 00")));
  Pump(100);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(CurrentSession().connection.receiveBuffer.empty());
}

}  // namespace
}  // namespace yz::test
