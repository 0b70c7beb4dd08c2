#pragma once
// What the fake servers that are run by hand share: a command line with
// --help and --port, and a time-stamped line on the standard output.

#include <QCommandLineParser>
#include <QDateTime>
#include <QString>
#include <cstdio>
#include <string>

namespace yz::test {

inline void AddServerOptions(QCommandLineParser& parser, const QString& description) {
  parser.setApplicationDescription(description);
  parser.addHelpOption();
  parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on (0: any)."), QStringLiteral("N"),
                    QStringLiteral("0")});
}

inline void PrintStamped(const std::string& line) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
  std::printf("%s %s\n", qPrintable(stamp), line.c_str());
  std::fflush(stdout);
}

}  // namespace yz::test
