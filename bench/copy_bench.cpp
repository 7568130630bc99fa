// Micro-benchmark: the copy loop, one 256 KiB entry (header and image) appended to the menu ROM.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_fixtures.h"
#include "builder/menu_writer.h"

using namespace tolvmm;

namespace {

// Times writer_add_entry for each pairing of a source (archive member in memory or loose file)
// with a target (/dev/null or a real file). Everything is prepared once before the timed loop: the
// image, the source with its first chunk already loaded, and the open output. Each iteration then
// only puts the read and write positions back and copies the same entry again. A failed setup or
// copy marks the run as skipped with an error.
constexpr std::size_t kImageSize = (256 << 10) + 16;

enum class From { Member, LooseFile };
enum class To { DevNull, TempFile };

void BM_writer_add_entry(benchmark::State& state, From from, To to) {
  const std::vector<unsigned char> image = bench::image_bytes(kImageSize, 2);
  RomSource source;
  source.name = "Bench Game (U).nes";
  source.length = image.size();
  // Rounds up to a multiple of 4. The 262,160 bytes used here are one already, so size equals
  // length.
  source.size = static_cast<std::uint32_t>((image.size() + 3) & ~std::size_t{3});
  source.first_chunk.assign(image.begin(), image.begin() + kChunkSize);
  if (from == From::Member) {
    source.is_archive = true;
    source.member.assign(image.begin(), image.end());
  } else {
    const std::string path = bench::scratch_dir() + "image.nes";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
      state.SkipWithError("cannot write the image file");
      return;
    }
    source.file = std::fopen(path.c_str(), "rb");
  }

  MenuWriter writer;
  // The copy writes nothing to the log unless it fails.
  struct : Reporter {
    void report(const Event&) override {}
  } log;
  writer.romfile = "bench.gba";
  writer.output.out = std::fopen(to == To::DevNull ? "/dev/null" : (bench::scratch_dir() + "menu.gba").c_str(), "wb");
  if (writer.output.out == nullptr || (from == From::LooseFile && source.file == nullptr)) {
    state.SkipWithError("cannot open the files");
    return;
  }
  MenuEntryHeader header;
  header.size = source.size;

  for (auto _ : state) {
    // The first kChunkSize bytes are already in first_chunk, so each pass resumes behind them,
    // both in position and in the file. Without this, the second pass would start where the first
    // one stopped.
    source.position = source.first_chunk.size();
    if (source.file != nullptr) std::fseek(source.file, static_cast<long>(kChunkSize), SEEK_SET);
    // Overwrites the same entry each time; otherwise the file would grow by one image per
    // iteration and could fill the disk.
    if (to == To::TempFile) std::fseek(writer.output.out, 0, SEEK_SET);
    if (!writer_add_entry(writer, header, source, log)) {
      state.SkipWithError("writer_add_entry failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kImageSize));
  if (writer.output.out != nullptr) std::fclose(writer.output.out);
  writer.output.out = nullptr;
  close_source(source);
}
BENCHMARK_CAPTURE(BM_writer_add_entry, member_to_devnull, From::Member, To::DevNull);
BENCHMARK_CAPTURE(BM_writer_add_entry, file_to_devnull, From::LooseFile, To::DevNull);
BENCHMARK_CAPTURE(BM_writer_add_entry, member_to_file, From::Member, To::TempFile);
BENCHMARK_CAPTURE(BM_writer_add_entry, file_to_file, From::LooseFile, To::TempFile);

}  // namespace
