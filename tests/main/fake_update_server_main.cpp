// yz_fake_update_server: the tests' fake update server as a program of its
// own, for driving the start-up update by hand. It listens on 127.0.0.1,
// answers the update check with a list of data files that it serves, each
// with its signature beside it unless told otherwise, and prints the
// [Update] section of Setting/WebSet.ini that points the program at it and
// holds its public key, then a time-stamped line for every request.
//
//   --port N        the port to listen on (default 0: the system picks one)
//   --files N       how many files the list names (default 2)
//   --unsigned      serve the files without their signatures
//   --must-update   a compulsory update: the program asks nothing first
//   --program KIND  the list names a new program file (yz.exe, 1.0.5) after
//                   the data files: "good", a script that starts and ends;
//                   "unstartable", signed bytes that no system can start;
//                   "refused", whose signature holds for the download and
//                   fails at the hand-over
//
// docs/architecture.md ("Driving the program by hand") gives the steps.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "main/hand_driven_server.h"
#include "support/fake_update_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  yz::test::AddServerOptions(parser,
                             QStringLiteral("A fake update server on 127.0.0.1 for driving the program by hand."));
  parser.addOption(
      {QStringLiteral("files"), QStringLiteral("Files the list names."), QStringLiteral("N"), QStringLiteral("2")});
  parser.addOption({QStringLiteral("unsigned"), QStringLiteral("Serve the files without their signatures.")});
  parser.addOption({QStringLiteral("must-update"), QStringLiteral("A compulsory update.")});
  parser.addOption({QStringLiteral("program"),
                    QStringLiteral("A new program file as well: good, unstartable or refused."),
                    QStringLiteral("KIND")});
  parser.process(app);

  bool portOk = false;
  bool filesOk = false;
  const int port = parser.value(QStringLiteral("port")).toInt(&portOk);
  const int files = parser.value(QStringLiteral("files")).toInt(&filesOk);
  const std::string program = parser.value(QStringLiteral("program")).toStdString();
  if (!portOk || port < 0 || port > 65535 || !filesOk || files < 1 || files > 100 ||
      !(program.empty() || program == "good" || program == "unstartable" || program == "refused")) {
    std::fprintf(stderr, "--port wants 0..65535, --files 1..100 and --program good, unstartable or refused\n");
    return 2;
  }
  yz::test::FakeUpdateServer server(port);
  if (server.http().port() == 0) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  const bool signedFiles = !parser.isSet(QStringLiteral("unsigned"));
  std::string list;
  for (int i = 1; i <= files; ++i) {
    const std::string name = "update-" + std::to_string(i) + ".dat";
    const std::string bytes = "the bytes of " + name + "\n";
    const std::string url =
        signedFiles ? server.ServeFile("/" + name, bytes) : server.ServeFile("/" + name, bytes, std::nullopt);
    list += name + "$1$" + std::to_string(bytes.size()) + "$" + url + "$0\r\n";
  }
  if (!program.empty()) {
    const std::string bytes = program == "unstartable" ? "signed, but no program\n" : "#!/bin/sh\nexit 0\n";
    const std::string url = server.ServeFile("/yz.exe", bytes);
    if (program == "refused") {
      // The download's own fetch of the signature, then the hand-over's.
      auto fetches = std::make_shared<int>(0);
      server.http().SetHandler("/yz.exe.sig", [&server, bytes, fetches](const yz::test::FakeHttpServer::Request&) {
        yz::test::FakeHttpServer::Response response;
        response.body = server.signer().Sign(++*fetches % 2 == 1 ? bytes : "other bytes");
        return response;
      });
    }
    list += "yz.exe$1.0.5$" + std::to_string(bytes.size()) + "$" + url + "$0\r\n";
  }
  server.reply.mustUpdate = parser.isSet(QStringLiteral("must-update")) ? "1" : "0";
  server.reply.updateinfo = list;

  std::printf("[Update]\n");
  for (int i = 0; i < 4; ++i) std::printf("Server%d=%s\n", i + 1, server.endpoint(i).c_str());
  std::printf("CipherKey=%s\nEnvelopeAlphabet=%s\nPublicKey=%s\n\n", yz::test::FakeUpdateServer::kKey,
              yz::test::FakeUpdateServer::kAlphabet, server.signer().PublicKeyBase64().c_str());
  std::fflush(stdout);
  // What came in, once a second.
  std::size_t told = 0;
  QTimer requests;
  QObject::connect(&requests, &QTimer::timeout, [&] {
    const auto& all = server.http().requests();
    for (; told < all.size(); ++told) yz::test::PrintStamped(all[told].method + " " + all[told].path);
  });
  requests.start(1000);
  return QCoreApplication::exec();
}
