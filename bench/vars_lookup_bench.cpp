// Micro-benchmark: reading the 3,000-entry variables list into its index, and one lookup in it, found or not.
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"
#include "database/vars_list.h"

using namespace tolvmm;

namespace {

// A CRC that no entry of the list carries.
constexpr std::uint32_t kUnknownCrc = 0;

std::uint32_t crc_for(std::int64_t entry) { return entry < 0 ? kUnknownCrc : bench::entry_crc(static_cast<int>(entry)); }

template <void (*Lookup)(VarsList&, std::uint32_t, DatabaseEntry&), bool DatabaseEntry::*Found>
void BM_lookup(benchmark::State& state) {
  Settings settings;
  settings.varsfile = bench::vars_list_path();
  VarsList list;
  LogText log;
  if (!open_list(settings, list, log)) {
    state.SkipWithError("the variables list did not open");
    return;
  }
  const std::uint32_t crc = crc_for(state.range(0));
  DatabaseEntry entry;
  for (auto _ : state) {
    entry = DatabaseEntry{};
    Lookup(list, crc, entry);
    benchmark::DoNotOptimize(entry);
  }
  close_list(list);
  if (entry.*Found != (state.range(0) >= 0)) state.SkipWithError("the lookup did not find what the list holds");
}

// What a run pays once: opening the list and reading it whole into the index at the first lookup.
void BM_open_and_index(benchmark::State& state) {
  Settings settings;
  settings.varsfile = bench::vars_list_path();
  LogText log;
  for (auto _ : state) {
    VarsList list;
    if (!open_list(settings, list, log)) {
      state.SkipWithError("the variables list did not open");
      return;
    }
    DatabaseEntry entry;
    lookup_variables(list, kUnknownCrc, entry);
    benchmark::DoNotOptimize(entry);
    close_list(list);
  }
}
BENCHMARK(BM_open_and_index);

BENCHMARK(BM_lookup<lookup_variables, &DatabaseEntry::in_database>)
    ->Name("BM_lookup_variables")
    ->ArgName("entry")
    ->Arg(0)
    ->Arg(1500)
    ->Arg(-1);
BENCHMARK(BM_lookup<lookup_name, &DatabaseEntry::name_found>)
    ->Name("BM_lookup_name")
    ->ArgName("entry")
    ->Arg(1500)
    ->Arg(-1);

}  // namespace
