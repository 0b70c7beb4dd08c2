// Side-by-side measurements of the wire format, with the limits they must
// keep:
//  - decoding a bag-list reply of 300 records through the packet codec must
//    be at least twice as fast as json-c parsing the same values written as
//    JSON text;
//  - loading a 5 MB game database must take no more than 1.25 times what
//    zlib and json-c alone need to inflate and parse those bytes;
//  - cutting one arrival of 200,000 ten-byte packets must take no more than
//    1.5 times as long per packet as cutting one of 10,000 (the receive path
//    is linear in the size of a burst).
// The program prints the ratios after the benchmark table and exits non-zero
// when a limit is missed.
#include <benchmark/benchmark.h>
#include <json-c/json.h>
#include <zlib.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "ratio_reporter.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/connection/receiving.h"
#include "session/gamedb/game_database.h"
#include "session/globals.h"
#include "session/protocol/protocol.h"

namespace {

using namespace yz;

// ---- The bag-list reply ------------------------------------------------------

struct BagReply {
  std::string packet;    // module id, action id, body
  std::string jsonText;  // the same values as JSON text
};

const BagReply& Bag() {
  static const BagReply reply = [] {
    InitWireTypeNames();
    InstallProtocolDescription(Json(), false);
    std::mt19937 rng(7);
    ByteStream body;
    body.WriteInt(300);  // bag capacity
    body.WriteInt(300);
    body.WriteShort(300);
    for (int r = 0; r < 300; ++r) {
      body.WriteInt(1000000 + static_cast<int32_t>(rng() % 9000000));  // player item id
      body.WriteInt(static_cast<int32_t>(rng() % 2000));               // item id
      body.WriteInt(r + 1);                                            // grid
      for (int k = 0; k < 6; ++k) body.WriteInt(static_cast<int32_t>(rng() % 100));
      body.WriteByte(static_cast<int32_t>(rng() % 2));
    }
    BagReply out;
    out.packet = std::string("\xA6\x04", 2) + body.GetData();  // Mod_Item_Base, get_player_pack_item_list
    const DecodedPacket decoded = DecodePacket(out.packet);
    if (decoded.actionName != "get_player_pack_item_list" || decoded.body.At(2).Size() != 300) {
      std::fprintf(stderr, "bench: the bag reply did not decode\n");
      std::exit(2);
    }
    out.jsonText = decoded.body.ToText();
    return out;
  }();
  return reply;
}

void BM_DecodeBagListPacket(benchmark::State& state) {
  const BagReply& bag = Bag();
  for (auto _ : state) {
    DecodedPacket decoded = DecodePacket(bag.packet);
    benchmark::DoNotOptimize(decoded.body.Raw());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bag.packet.size()));
}
BENCHMARK(BM_DecodeBagListPacket);

void BM_JsonCParseBagListText(benchmark::State& state) {
  const BagReply& bag = Bag();
  for (auto _ : state) {
    json_tokener* tok = json_tokener_new();
    json_object* obj = json_tokener_parse_ex(tok, bag.jsonText.data(), static_cast<int>(bag.jsonText.size()));
    benchmark::DoNotOptimize(obj);
    json_object_put(obj);
    json_tokener_free(tok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bag.jsonText.size()));
}
BENCHMARK(BM_JsonCParseBagListText);

// ---- The game database -------------------------------------------------------

// About 5 MB of database text in the game's own form: sixteen tables of rows
// keyed by id, with Chinese names (UTF-8 here) and small numbers. `varied`
// draws the values at random; otherwise they follow the id, so that the text
// compresses below 300,000 bytes as the game's own file does.
std::string DatabaseText(std::size_t targetBytes, bool varied) {
  std::mt19937 rng(11);
  static const char* kWords[] = {"青铜", "白银", "黄金", "灵石", "仙丹", "宝剑", "战甲", "长靴", "药草", "符咒"};
  std::string text = "// game data\r\nDataBaseVer = \"2013120301\";\r\n";
  const std::size_t perTable = targetBytes / kGameTableCount;
  for (const char* name : kGameTableNames) {
    text += name;
    text += ":Object = {";
    const std::size_t start = text.size();
    for (int id = 1; text.size() - start < perTable; ++id) {
      const unsigned a = varied ? static_cast<unsigned>(rng()) : static_cast<unsigned>(id / 70);
      const unsigned b = varied ? static_cast<unsigned>(rng()) : static_cast<unsigned>(id / 500);
      // Appended piece by piece (g++ 12 warns falsely about a chain of +).
      if (id > 1) text += ',';
      text += '"';
      text += std::to_string(id);
      text += "\":[\"";
      text += kWords[a % 10];
      text += kWords[b % 10];
      text += "\",";
      text += std::to_string(a % 12);
      text += ',';
      text += std::to_string(b % 200);
      text += ",0,1,";
      text += std::to_string(varied ? rng() % 5000 : 100u * (b % 7));
      text += ",\"";
      if (varied) {
        text += kWords[id % 10];
      } else {
        text += "可在商店出售，也可用于合成更高级的物品。每日限用十次。";
      }
      text += "\"]";
    }
    text += "};\r\n";
  }
  return text;
}

std::string Compress(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), 9);
  out.resize(size);
  return out;
}

struct DatabaseFiles {
  std::string text;
  std::string compressed;  // the file form below 300,000 bytes
  std::string plain;       // the file form of 300,000 bytes and more
  std::string dir;
};

const DatabaseFiles& Files() {
  static const DatabaseFiles files = [] {
    DatabaseFiles f;
    f.text = DatabaseText(5u << 20, false);
    f.compressed = Compress(f.text);
    f.plain = DatabaseText(5u << 20, true);
    if (f.compressed.size() >= 300000) {
      std::fprintf(stderr, "bench: the compressed database is %zu bytes, not below 300,000\n", f.compressed.size());
      std::exit(2);
    }
    f.dir = (std::filesystem::temp_directory_path() / "yz-bench-home").string();
    std::filesystem::create_directories(f.dir);
    SetRunDirectory(f.dir);
    return f;
  }();
  return files;
}

void WriteDatabase(const std::string& bytes) {
  std::ofstream out(RunPath("zidevi.dll"), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// What zlib and json-c alone do with the same bytes: inflate into the
// program's buffer of 100 times the input (when compressed) and parse each
// table's object, keeping the sixteen tables as a load must, then release
// them.
void InflateAndParseAlone(const std::string& bytes) {
  std::string inflated;
  std::string_view text = bytes;
  if (bytes.size() < 300000) {
    uLongf size = static_cast<uLongf>(bytes.size()) * 100;
    inflated.resize(size);
    if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                   static_cast<uLong>(bytes.size())) != Z_OK) {
      std::exit(3);
    }
    inflated.resize(size);
    text = inflated;
  }
  json_object* tables[kGameTableCount] = {};
  for (std::size_t i = 0; i < kGameTableCount; ++i) {
    const std::string marker = std::string(kGameTableNames[i]) + ":Object = ";
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) continue;
    const std::size_t start = at + marker.size();
    const std::size_t end = text.find("};", start);
    json_tokener* tok = json_tokener_new();
    tables[i] = json_tokener_parse_ex(tok, text.data() + start, static_cast<int>(end + 1 - start));
    json_tokener_free(tok);
  }
  benchmark::DoNotOptimize(tables);
  for (json_object* table : tables) json_object_put(table);
}

// The program's load, its tables released at the end of each round as the
// baseline releases its own.
void LoadAndRelease() {
  LoadGameDatabase();
  if (G().gameDatabase.Table("PetExp").Size() == 0) std::exit(4);
  for (Json& table : G().gameDatabase.tables) table = Json();
}

void BM_ZlibAndJsonCAlone_Compressed(benchmark::State& state) {
  const DatabaseFiles& f = Files();
  for (auto _ : state) InflateAndParseAlone(f.compressed);
  state.counters["text_MB"] = static_cast<double>(f.text.size()) / 1048576.0;
  state.counters["file_kB"] = static_cast<double>(f.compressed.size()) / 1024.0;
}
BENCHMARK(BM_ZlibAndJsonCAlone_Compressed)->Unit(benchmark::kMillisecond);

void BM_LoadGameDatabase_Compressed(benchmark::State& state) {
  const DatabaseFiles& f = Files();
  WriteDatabase(f.compressed);
  for (auto _ : state) LoadAndRelease();
  if (G().appInfo.dataVersion != "2013120301") std::exit(4);
}
BENCHMARK(BM_LoadGameDatabase_Compressed)->Unit(benchmark::kMillisecond);

void BM_ZlibAndJsonCAlone_Plain(benchmark::State& state) {
  const DatabaseFiles& f = Files();
  for (auto _ : state) InflateAndParseAlone(f.plain);
}
BENCHMARK(BM_ZlibAndJsonCAlone_Plain)->Unit(benchmark::kMillisecond);

void BM_LoadGameDatabase_Plain(benchmark::State& state) {
  const DatabaseFiles& f = Files();
  WriteDatabase(f.plain);
  for (auto _ : state) LoadAndRelease();
}
BENCHMARK(BM_LoadGameDatabase_Plain)->Unit(benchmark::kMillisecond);

// For information: the game's own file is GBK, which the load decodes to
// UTF-8 first; zlib and json-c alone would not.
void BM_LoadGameDatabase_PlainGbk(benchmark::State& state) {
  const DatabaseFiles& f = Files();
  WriteDatabase(Utf8ToGb18030(f.plain));
  for (auto _ : state) LoadAndRelease();
}
BENCHMARK(BM_LoadGameDatabase_PlainGbk)->Unit(benchmark::kMillisecond);

// ---- The receive path --------------------------------------------------------

// One arrival of `count` heartbeat replies (length 6, module 0, action 22,
// one integer), cut and routed as the data-arrived event does it.
void BM_SplitReceivedPackets(benchmark::State& state) {
  InitWireTypeNames();
  InstallProtocolDescription(Json(), false);
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  std::string arrival;
  arrival.reserve(count * 10);
  for (std::size_t i = 0; i < count; ++i) arrival.append("\x00\x00\x00\x06\x00\x16\x52\x8B\x2D\x00", 10);
  SessionContext session;
  for (auto _ : state) {
    SplitReceivedPackets(session, arrival);
    if (!session.connection.receiveBuffer.empty()) {
      std::fprintf(stderr, "bench: the burst was not cut whole\n");
      std::exit(2);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SplitReceivedPackets)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The cutting processes the event loop's pending events between packets.
  QCoreApplication app(argc, argv);
  const std::map<std::string, double> times = yz::bench::RunBenchmarks(argc, argv);

  bool ok = true;
  auto ratio = [&](const char* what, const std::string& slow, const std::string& fast, double limit, bool atLeast) {
    const auto s = times.find(slow), f = times.find(fast);
    if (s == times.end() || f == times.end()) return;
    const double r = s->second / f->second;
    const bool pass = atLeast ? r >= limit : r <= limit;
    ok = ok && pass;
    std::printf("%-58s %6.2f  (limit %s %.2f)  %s\n", what, r, atLeast ? ">=" : "<=", limit, pass ? "PASS" : "FAIL");
  };
  std::printf("\n");
  ratio("json-c text parse / packet decode (bag list, 300 records)", "BM_JsonCParseBagListText",
        "BM_DecodeBagListPacket", 2.0, true);
  ratio("game database load / zlib+json-c alone (compressed file)", "BM_LoadGameDatabase_Compressed",
        "BM_ZlibAndJsonCAlone_Compressed", 1.25, false);
  ratio("game database load / zlib+json-c alone (plain 5 MB file)", "BM_LoadGameDatabase_Plain",
        "BM_ZlibAndJsonCAlone_Plain", 1.25, false);
  // Per packet: the larger burst is twenty times the smaller one.
  const auto small = times.find("BM_SplitReceivedPackets/10000");
  const auto large = times.find("BM_SplitReceivedPackets/200000");
  if (small != times.end() && large != times.end()) {
    const double perSmall = small->second / 10000.0, perLarge = large->second / 200000.0;
    const double r = perLarge / perSmall;
    const bool pass = r <= 1.5;
    ok = ok && pass;
    std::printf("%-58s %6.2f  (limit <= 1.50)  %s   [%.1f ns / %.1f ns per packet]\n",
                "cutting per packet: 200,000 in one arrival / 10,000", r, pass ? "PASS" : "FAIL", perLarge * 1e9,
                perSmall * 1e9);
  }
  const auto gbk = times.find("BM_LoadGameDatabase_PlainGbk");
  const auto alone = times.find("BM_ZlibAndJsonCAlone_Plain");
  if (gbk != times.end() && alone != times.end()) {
    std::printf("%-58s %6.2f  (information: GBK decoding included)\n", "game database load / json-c alone (GBK file)",
                gbk->second / alone->second);
  }
  return ok ? 0 : 1;
}
