// JSON export and import of the largest configuration the editors allow: 100 programs, 25 on each
// input, whose output PIDs fill the four input maps (44 each), with subtitles on every data stream.
// Run: <build>/bin/json_bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "config/RecordOps.h"
#include "json/ConfigurationJson.h"
#include "json/JsonText.h"

namespace {

using Json = nlohmann::ordered_json;

Json Stream(const char* type, int in, int out) { return Json{{"type", type}, {"in", in}, {"out", out}}; }

// Each input's 25 programs: 10 with video and audio, 9 with audio and a subtitled data stream, 6 with
// audio only: 44 output PIDs, the most an input map holds.
Json LargestDocument() {
  Json programs = Json::array();
  for (int k = 0; k < kMaxPrograms; ++k) {
    const int base = 40 + 80 * k;
    Json program{{"name", "Service " + std::to_string(k)},
                 {"provider", "Bench"},
                 {"input", 1 + k / 25},
                 {"service_id", k + 1},
                 {"pmt_pid", base},
                 {"pcr", {{"in", 100}, {"out", base + 1}}}};
    program["audio"] = Json::array({Stream("AC3", 101, base + 2)});
    if (k % 25 < 10) program["video"] = Stream("H.264", 100, base + 1);
    if (k % 25 >= 10 && k % 25 < 19) {
      Json data = Stream("0x06", 102, base + 3);
      data["subtitle"] = {{"language", "eng"}, {"type", "0x10"}};
      program["data"] = Json::array({data});
    }
    programs.push_back(std::move(program));
  }
  return Json{{"format", kJsonFormatName}, {"version", kJsonFormatVersion}, {"network_name", "Bench"},
              {"transport_stream_id", 1},  {"bit_rate", 60000000},          {"mode", "byte"},
              {"programs", programs},      {"ghosts", Json::array()}};
}

std::unique_ptr<ConfigurationImport> Imported(const std::string& text) {
  auto imported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(text));
  if (!imported->Imported()) {
    for (const JsonProblem& problem : imported->problems) std::fprintf(stderr, "%s\n", ProblemLine(problem).c_str());
    std::abort();
  }
  for (int16_t input = 1; input <= kAsiInputs; ++input)
    if (OutputPidsOnInput(imported->record, imported->record.B.GhostTable, input) != kMaxPidsPerInput) std::abort();
  return imported;
}

void BM_Export(benchmark::State& state) {
  const auto imported = Imported(LargestDocument().dump());
  for (auto _ : state) benchmark::DoNotOptimize(JsonText(ConfigurationToJson(imported->record)));
}
BENCHMARK(BM_Export)->Unit(benchmark::kMicrosecond);

void BM_Import(benchmark::State& state) {
  const std::string text = JsonText(ConfigurationToJson(Imported(LargestDocument().dump())->record));
  for (auto _ : state) benchmark::DoNotOptimize(ConfigurationFromJson(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Import)->Unit(benchmark::kMicrosecond);

}  // namespace
