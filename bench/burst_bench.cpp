// What the receive path costs next to copying the same bytes:
//  - routing a 16 MiB burst of small packets (heartbeat replies, 10 bytes
//    each) that arrives at once, and beside it what making and freeing the
//    json-c bodies of those replies costs by itself;
//  - decoding the largest packet the receive path lets through (16 MiB) of
//    the bag-list reply, whose records are the bulk of everyday traffic.
// Each is set beside memcpy of the same number of bytes, and the program
// prints the ratios after the table, with the aim where there is one, and
// the longest stretch in which a burst kept the event loop from running.
// Nothing here fails on them.
#include <benchmark/benchmark.h>
#include <json-c/json.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "event_rounds.h"
#include "ratio_reporter.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/connection/receiving.h"
#include "session/globals.h"
#include "session/protocol/protocol.h"

namespace {

using namespace yz;

constexpr std::size_t kBurstBytes = std::size_t{16} << 20;

void InstallOnce() {
  static const bool done = [] {
    AllocateGlobals();
    InitWireTypeNames();
    InstallProtocolDescription(Json(), false);
    return true;
  }();
  (void)done;
}

const std::string& Burst() {
  static const std::string burst = [] {
    std::string bytes;
    bytes.reserve(kBurstBytes);
    while (bytes.size() + 10 <= kBurstBytes) bytes.append("\x00\x00\x00\x06\x00\x16\x52\x8B\x2D\x00", 10);
    return bytes;
  }();
  return burst;
}

// The bag-list reply (module 166, action 4) filled to the largest length a
// packet may announce: two counts, then 41-byte records.
const std::string& LargestPacket() {
  static const std::string packet = [] {
    ByteStream body;
    body.WriteByte(166);
    body.WriteByte(4);
    body.WriteInt(300);
    body.WriteInt(300);
    const std::size_t records = (static_cast<std::size_t>(kMaxPacketLength) - 12) / 41;
    body.WriteShort(static_cast<int32_t>(std::min<std::size_t>(records, kMaxWireCount)));
    std::string record;
    {
      ByteStream one;
      for (int k = 0; k < 10; ++k) one.WriteInt(1000 + k * 37);
      one.WriteByte(1);
      record = one.GetData();
    }
    std::string bytes = body.GetData();
    while (bytes.size() + record.size() <= static_cast<std::size_t>(kMaxPacketLength)) bytes += record;
    return bytes;
  }();
  return packet;
}

// memcpy of the same bytes, the measure of the two below.
void CopyBytes(benchmark::State& state, const std::string& bytes) {
  std::vector<char> target(bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_MemcpyBurst(benchmark::State& state) { CopyBytes(state, Burst()); }
BENCHMARK(BM_MemcpyBurst)->Unit(benchmark::kMillisecond);

void BM_RouteBurst(benchmark::State& state) {
  InstallOnce();
  const std::string& burst = Burst();
  SessionContext session;
  for (auto _ : state) {
    // The burst stands in the receive buffer, as the data-arrived events
    // leave it, before the clock runs: what is measured is cutting and
    // routing, not the first touch of a fresh 16 MiB buffer.
    state.PauseTiming();
    session.connection.receiveBuffer = burst;
    state.ResumeTiming();
    SplitReceivedPackets(session, {});
    if (!session.connection.receiveBuffer.empty()) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(burst.size()));
}
BENCHMARK(BM_RouteBurst)->Unit(benchmark::kMillisecond);

// What routing cannot go below while each reply's values are json-c nodes:
// making and letting go of the same bodies (an array holding one integer)
// that the burst decodes to, and nothing else.
void BM_JsonBodiesAlone(benchmark::State& state) {
  const std::size_t packets = Burst().size() / 10;
  for (auto _ : state) {
    for (std::size_t i = 0; i < packets; ++i) {
      json_object* body = json_object_new_array_ext(2);
      json_object_array_add(body, json_object_new_int64(0x528B2D00));
      benchmark::DoNotOptimize(body);
      json_object_put(body);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Burst().size()));
}
BENCHMARK(BM_JsonBodiesAlone)->Unit(benchmark::kMillisecond);

void BM_MemcpyLargestPacket(benchmark::State& state) { CopyBytes(state, LargestPacket()); }
BENCHMARK(BM_MemcpyLargestPacket)->Unit(benchmark::kMillisecond);

void BM_DecodeLargestPacket(benchmark::State& state) {
  InstallOnce();
  const std::string& packet = LargestPacket();
  std::size_t records = 0;
  for (auto _ : state) {
    const DecodedPacket decoded = DecodePacket(packet);
    records = decoded.body.At(2).Size();
    benchmark::DoNotOptimize(decoded.body.Raw());
  }
  state.counters["records"] = static_cast<double>(records);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packet.size()));
}
BENCHMARK(BM_DecodeLargestPacket)->Unit(benchmark::kMillisecond);

// One burst routed from the event loop, as an arrival is, with the rounds of
// events watched: the longest stretch without one, in ms.
double LongestStretchOfABurst(QCoreApplication& app) {
  InstallOnce();
  QElapsedTimer clock;
  clock.start();
  yz::bench::EventRoundWatch watch(clock);
  SessionContext session;
  // The arrival's bytes are in the buffer before the cutting runs, as the
  // data-arrived event leaves them.
  session.connection.receiveBuffer = Burst();
  qint64 start = 0, end = 0;
  bool done = false;
  QMetaObject::invokeMethod(
      &app,
      [&] {
        start = clock.nsecsElapsed();
        SplitReceivedPackets(session, {});
        end = clock.nsecsElapsed();
        done = true;
      },
      Qt::QueuedConnection);
  watch.Start();
  while (!done) app.processEvents();
  watch.Stop();
  app.processEvents();
  return watch.LongestStretchMs(start, end);
}

}  // namespace

int main(int argc, char** argv) {
  // The cutting lets the event loop's pending events run between packets.
  QCoreApplication app(argc, argv);
  const std::map<std::string, double> times = yz::bench::RunBenchmarks(argc, argv);
  // aim 0: printed for information only.
  const auto ratio = [&](const char* what, const char* slow, const char* fast, double aim) {
    const auto s = times.find(slow), f = times.find(fast);
    if (s == times.end() || f == times.end()) return;
    const double r = s->second / f->second;
    if (aim > 0) {
      std::printf("%-52s %8.1f x memcpy  (aim <= %.0f)  %s\n", what, r, aim, r <= aim ? "aim met" : "aim missed");
    } else {
      std::printf("%-52s %8.1f x memcpy\n", what, r);
    }
  };
  std::printf("\n");
  ratio("routing a 16 MiB burst of 10-byte packets", "BM_RouteBurst", "BM_MemcpyBurst", 150);
  ratio("  of which the json-c bodies alone", "BM_JsonBodiesAlone", "BM_MemcpyBurst", 0);
  ratio("decoding a 16 MiB bag-list packet", "BM_DecodeLargestPacket", "BM_MemcpyLargestPacket", 0);
  const double stretch = LongestStretchOfABurst(app);
  std::printf("%-52s %8.2f ms      (aim <= 8 + one packet)  %s\n", "longest stretch without events in a burst", stretch,
              stretch <= 9 ? "aim met" : "aim missed");
  return 0;
}
