// Micro-benchmark: one lookup in the 3,000-entry variables list, found early, half way, or not at all.
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"
#include "database/vars_list.h"

using namespace tolvmm;

namespace {

// A CRC that no entry of the list carries: the lookup reads the whole list.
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
  // Every lookup reads the preamble and the header line again, then entries up to the one it looks for.
  const double lines = bench::kPreambleLines + static_cast<double>(state.range(0) < 0 ? bench::kListEntries
                                                                                     : state.range(0) + 1);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
}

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
