// yz_fake_game_server: the tests' fake game server as a program of its own,
// for driving the real program by hand. It listens on 127.0.0.1, speaks the
// protocol of the program's own description source, lets every login in
// (player id 12345 unless --player-id says otherwise), answers nothing else,
// and prints a time-stamped line for every connection, request (with its
// values: the login's player and key among them) and close (its own after
// --close-after, and the client's).
//
//   --port N          the port to listen on (default 0: the system picks one)
//   --close-after N   close every connection right after it has had N
//                     requests (default 0: never)
//   --close-times N   close only the first N connections so (default 0:
//                     for ever)
//   --player-id N     the player id that the login reply gives
//
// docs/architecture.md ("Driving the program by hand") gives the steps to
// run the program against it: a game page served on 127.0.0.1, a run
// folder whose Setting/WebSet.ini takes that host for a game host, and a
// login started from the browser window.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main/hand_driven_server.h"
#include "support/fake_game_server.h"

namespace {

int NumberOption(const QCommandLineParser& parser, const QString& name) {
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  if (!ok || value < 0) {
    std::fprintf(stderr, "--%s wants a number of 0 or more\n", qPrintable(name));
    std::exit(2);
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  yz::test::AddServerOptions(parser,
                             QStringLiteral("A fake game server on 127.0.0.1 for driving the program by hand."));
  parser.addOption({QStringLiteral("close-after"), QStringLiteral("Close each connection after N requests (0: never)."),
                    QStringLiteral("N"), QStringLiteral("0")});
  parser.addOption({QStringLiteral("close-times"), QStringLiteral("Close only the first N connections (0: all)."),
                    QStringLiteral("N"), QStringLiteral("0")});
  parser.addOption({QStringLiteral("player-id"), QStringLiteral("Player id of the login reply."), QStringLiteral("N"),
                    QStringLiteral("12345")});
  parser.process(app);

  const int port = NumberOption(parser, QStringLiteral("port"));
  if (port > 65535) {
    std::fprintf(stderr, "--port wants 0..65535\n");
    return 2;
  }
  yz::test::FakeGameServer server({}, nullptr, port);
  if (server.port() == 0) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  server.SetEventLog(yz::test::PrintStamped);
  server.CloseAfter(NumberOption(parser, QStringLiteral("close-after")),
                    NumberOption(parser, QStringLiteral("close-times")));
  const int playerId = NumberOption(parser, QStringLiteral("player-id"));
  server.On("login").Reply("Mod_Player_Base", "login", "[0," + std::to_string(playerId) + ",0,0,0,0,0]");
  yz::test::PrintStamped("listening on 127.0.0.1:" + std::to_string(server.port()));
  return QCoreApplication::exec();
}
