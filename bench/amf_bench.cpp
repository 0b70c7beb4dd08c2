// AMF0 and AMF3 against json-c on the same values: 1,000 records, each with
// numbers, texts, a logical, a nested object and an array. Decoding is
// compared with json_tokener_parse of the values as JSON text, encoding with
// json-c writing them (JSON_C_TO_STRING_PLAIN). The aim is each codec at
// least 1.5 times as fast as its json-c counterpart; the ratios are printed
// after the table, and a miss is reported but does not fail the run: the
// codecs' limits (allowance, depth) are never traded for speed.
#include <benchmark/benchmark.h>
#include <json-c/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "serialization/dictionary/dictionary.h"
#include "serialization/object_stream.h"

namespace {

using namespace yz;

constexpr int kRecords = 1000;

struct Data {
  Variant records;
  json_object* tree = nullptr;
  std::string amf0;
  std::string amf3;
  std::string json;
};

// One record, built once as a Dictionary and once as a json-c object.
void AddRecord(int i, std::vector<Variant>& records, json_object* array) {
  const std::string name = "player_" + std::to_string(i);
  const double power = 1000.5 + i * 3.25;
  Dictionary position;
  position.SetNumber("x", i % 97);
  position.SetNumber("y", i % 89);
  position.SetText("town", "town " + std::to_string(i % 7));
  Dictionary record;
  record.SetNumber("id", 100000 + i);
  record.SetText("name", name);
  record.SetNumber("level", i % 120);
  record.SetNumber("power", power);
  record.SetBoolean("online", i % 3 == 0);
  record.SetDictionary("position", position);
  record.SetNumberArray("items", {static_cast<double>(i), static_cast<double>(i * 2), static_cast<double>(i * 3)});
  records.push_back(record.ToVariant());

  json_object* pos = json_object_new_object();
  json_object_object_add(pos, "x", json_object_new_int(i % 97));
  json_object_object_add(pos, "y", json_object_new_int(i % 89));
  json_object_object_add(pos, "town", json_object_new_string(("town " + std::to_string(i % 7)).c_str()));
  json_object* items = json_object_new_array();
  for (int k = 1; k <= 3; ++k) json_object_array_add(items, json_object_new_int(i * k));
  json_object* rec = json_object_new_object();
  json_object_object_add(rec, "id", json_object_new_int(100000 + i));
  json_object_object_add(rec, "name", json_object_new_string(name.c_str()));
  json_object_object_add(rec, "level", json_object_new_int(i % 120));
  json_object_object_add(rec, "power", json_object_new_double(power));
  json_object_object_add(rec, "online", json_object_new_boolean(i % 3 == 0));
  json_object_object_add(rec, "position", pos);
  json_object_object_add(rec, "items", items);
  json_object_array_add(array, rec);
}

const Data& TheData() {
  static const Data data = [] {
    Data d;
    std::vector<Variant> records;
    d.tree = json_object_new_array();
    for (int i = 0; i < kRecords; ++i) AddRecord(i, records, d.tree);
    d.records = Variant::Array(Variant::Kind::VariantArray, std::move(records));
    d.amf0 = WriteObjectBytes(d.records, false, 0);
    d.amf3 = WriteObjectBytes(d.records, false, 3);
    d.json = json_object_to_json_string_ext(d.tree, JSON_C_TO_STRING_PLAIN);
    if (ReadObjectAt(d.amf3, 0, false, 3).value.ArraySize() != kRecords) {
      std::fprintf(stderr, "bench: the AMF3 records did not read back\n");
      std::exit(2);
    }
    return d;
  }();
  return data;
}

void DecodeAmf0() { benchmark::DoNotOptimize(ReadObjectAt(TheData().amf0, 0, false, 0)); }
void DecodeAmf3() { benchmark::DoNotOptimize(ReadObjectAt(TheData().amf3, 0, false, 3)); }
void ParseJson() {
  json_object* parsed = json_tokener_parse(TheData().json.c_str());
  benchmark::DoNotOptimize(parsed);
  json_object_put(parsed);
}
void EncodeAmf0() { benchmark::DoNotOptimize(WriteObjectBytes(TheData().records, false, 0)); }
void EncodeAmf3() { benchmark::DoNotOptimize(WriteObjectBytes(TheData().records, false, 3)); }
void WriteJson() {
  // json-c keeps the text in the tree and rewrites it on every call.
  benchmark::DoNotOptimize(json_object_to_json_string_ext(TheData().tree, JSON_C_TO_STRING_PLAIN));
}

struct Case {
  const char* name;
  void (*run)();
  std::size_t (*bytes)();
};

const Case kCases[] = {
    {"Amf0Decode", DecodeAmf0, [] { return TheData().amf0.size(); }},
    {"Amf3Decode", DecodeAmf3, [] { return TheData().amf3.size(); }},
    {"JsonCParse", ParseJson, [] { return TheData().json.size(); }},
    {"Amf0Encode", EncodeAmf0, [] { return TheData().amf0.size(); }},
    {"Amf3Encode", EncodeAmf3, [] { return TheData().amf3.size(); }},
    {"JsonCWrite", WriteJson, [] { return TheData().json.size(); }},
};

// Best of several rounds, in seconds per call.
double BestTime(void (*run)()) {
  double best = 1e9;
  for (int round = 0; round < 7; ++round) {
    constexpr int kCalls = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / kCalls);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) {
      for (auto _ : state) c.run();
      state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.bytes()));
    })->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const Data& d = TheData();
  std::printf("\n%d records: AMF0 %zu bytes, AMF3 %zu bytes, JSON text %zu bytes\n", kRecords, d.amf0.size(),
              d.amf3.size(), d.json.size());
  const struct {
    const char* what;
    void (*ours)();
    void (*theirs)();
  } pairs[] = {
      {"json-c parse / AMF0 decode", DecodeAmf0, ParseJson},
      {"json-c parse / AMF3 decode", DecodeAmf3, ParseJson},
      {"json-c write / AMF0 encode", EncodeAmf0, WriteJson},
      {"json-c write / AMF3 encode", EncodeAmf3, WriteJson},
  };
  for (const auto& p : pairs) {
    const double ratio = BestTime(p.theirs) / BestTime(p.ours);
    std::printf("%-30s %5.2f  (aim >= 1.50)  %s\n", p.what, ratio, ratio >= 1.5 ? "met" : "MISSED");
  }
  json_object_put(d.tree);
  return 0;
}
