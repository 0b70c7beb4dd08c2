// What a burst of pushed player notices costs the main window: 1,000
// "update_player_data" packets in one arrival, cut and routed as the data
// arrival does it, with the real main window shown (offscreen unless a
// platform is named). Prints the wall time until the window is idle again,
// the widget repaints, and the longest stretch without a round of events,
// for several rounds, and whether the best round meets the aims. Nothing
// fails on them.
//   ninja -C build/bench yz_bench_notices && build/bench/bench/yz_bench_notices [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "event_rounds.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/connection/receiving.h"
#include "session/globals.h"
#include "session/protocol/protocol.h"
#include "shell/main_window.h"
#include "shell/registration.h"

namespace {

using namespace yz;
using yz::bench::EventRoundWatch;

constexpr int kNotices = 1000;
constexpr double kAimWallMs = 60;
constexpr int kAimRepaints = 100;
constexpr double kAimStretchMs = 8;

// Counts the paint events of every widget.
class PaintCounter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  int paints = 0;
};

// The player-data notice that sets the coins: one entry, key 3, as the
// built-in description's status constants name it.
std::string NoticeBurst() {
  const Json entry = G().protocol.moduleTable.Get("Mod_Player_Base").Get("Object").Get("update_player_data");
  const int64_t coinsKey = G().protocol.statusCodeTable.Get("Player.PLAYER_COINS").AsInt64();
  std::string burst;
  for (int i = 0; i < kNotices; ++i) {
    const std::string values = "[[[" + std::to_string(coinsKey) + "," + std::to_string(100000 + i) + "]]]";
    const EncodedBody body = EncodeTypedValues(Json::Parse(values), entry.Get("response"));
    if (body.refusal != EncodeRefusal::None) std::abort();
    ByteStream packet;
    packet.WriteInt(static_cast<int32_t>(2 + body.bytes.size()));
    packet.WriteByte(entry.Get("module").AsInt32());
    packet.WriteByte(entry.Get("action").AsInt32());
    packet.WriteBytes(body.bytes);
    burst += packet.GetData();
  }
  return burst;
}

struct Round {
  double wallMs = 0;
  int repaints = 0;
  double longestStretchMs = 0;
};

Round RunRound(QApplication& app, const std::string& burst, PaintCounter& counter, EventRoundWatch& watch,
               const QElapsedTimer& clock) {
  // Settle: nothing pending from the round before.
  for (int i = 0; i < 5; ++i) app.processEvents();
  Round round;
  counter.paints = 0;
  bool cut = false;
  qint64 cutStart = 0, cutEnd = 0;
  // The arrival, queued as the data-arrived event queues its cutting.
  QMetaObject::invokeMethod(
      &app,
      [&] {
        cutStart = clock.nsecsElapsed();
        SplitReceivedPackets(CurrentSession(), burst);
        cutEnd = clock.nsecsElapsed();
        cut = true;
      },
      Qt::QueuedConnection);
  const qint64 start = clock.nsecsElapsed();
  watch.Start();
  while (!cut) app.processEvents();
  // The repaints the burst left pending.
  app.processEvents();
  app.processEvents();
  watch.Stop();
  round.wallMs = static_cast<double>(clock.nsecsElapsed() - start) / 1e6;
  round.repaints = counter.paints;
  round.longestStretchMs = watch.LongestStretchMs(cutStart, cutEnd);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  AllocateGlobals();
  InitWireTypeNames();
  InstallProtocolDescription(Json(), false);
  RegisterAll();

  MainWindow window;
  window.show();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) app.processEvents();

  PaintCounter counter;
  app.installEventFilter(&counter);
  EventRoundWatch watch(clock);
  const std::string burst = NoticeBurst();

  std::vector<Round> results;
  std::printf("%d pushed player notices in one arrival, main window shown\n", kNotices);
  std::printf("%8s %12s %10s %22s\n", "round", "wall ms", "repaints", "longest stretch ms");
  for (int i = 0; i < rounds; ++i) {
    const Round r = RunRound(app, burst, counter, watch, clock);
    results.push_back(r);
    std::printf("%8d %12.2f %10d %22.2f\n", i + 1, r.wallMs, r.repaints, r.longestStretchMs);
  }
  std::printf("coins after the last notice: %lld\n", static_cast<long long>(CurrentSession().player.coins));
  std::sort(results.begin(), results.end(), [](const Round& a, const Round& b) { return a.wallMs < b.wallMs; });
  const Round& median = results[results.size() / 2];
  const auto aim = [](bool met) { return met ? "aim met" : "aim missed"; };
  std::printf("\nmedian round\n");
  std::printf("%-40s %8.2f ms   (aim <= %.0f)  %s\n", "wall time until the window is idle", median.wallMs, kAimWallMs,
              aim(median.wallMs <= kAimWallMs));
  std::printf("%-40s %8d      (aim <= %d)  %s\n", "widget repaints", median.repaints, kAimRepaints,
              aim(median.repaints <= kAimRepaints));
  std::printf("%-40s %8.2f ms   (aim <= %.0f + one packet)  %s\n", "longest stretch without events",
              median.longestStretchMs, kAimStretchMs, aim(median.longestStretchMs <= kAimStretchMs + 1));
  return 0;
}
