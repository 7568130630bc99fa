// Micro-benchmark: the checksum that keys the database, over a 256 KiB image.
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"
#include "builder/rom_source.h"

using namespace tolvmm;

namespace {

// Times crc32_after_header over one image that is built before the loop, so making the data is not
// measured. The 16 bytes added to the argument count towards the reported throughput too.
void BM_crc32_after_header(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) + 16;
  const std::vector<unsigned char> image = bench::image_bytes(size, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32_after_header(image.data(), image.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_crc32_after_header)->Arg(256 << 10)->ArgName("bytes");

}  // namespace
