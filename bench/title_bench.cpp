// Micro-benchmark: the menu title of one game, with every switch on and with none.
#include <benchmark/benchmark.h>

#include "builder/title.h"

using namespace tolvmm;

namespace {

void BM_build_title(benchmark::State& state) {
  Settings settings;
  settings.cleanlist = settings.number = settings.showsmall = state.range(0) != 0;
  const std::string name = "Legend of Zelda, The (U) (PRG1) [!].nes";
  for (auto _ : state) {
    benchmark::DoNotOptimize(build_title(name, 12, 131072, settings));
  }
}
BENCHMARK(BM_build_title)->ArgName("switches")->Arg(1)->Arg(0);

}  // namespace
