// The slices a variables list is indexed in on several threads: where each starts, and the threads that take them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "database/list_reads.h"

namespace tolvmm {

// The slice that reaches to the end of the source ends here.
constexpr std::uint64_t kSourceEnd = UINT64_MAX;

// Where the slices of about slice_size bytes start, each one after the first just after the first line feed at or
// after its nominal start: the very places a read of the whole file starts at. Slices left empty (a line longer than
// a slice) are dropped, and so is one that would start at the end of the file. starts gets the starts, then
// kSourceEnd. False at a read error: the file is then to be read from its top in one pass.
bool find_slice_starts(const ListSource& source, std::uint64_t slice_size, std::vector<std::uint64_t>& starts);

// Runs work(0) to work(count - 1), each once, on at most threads threads, the calling one among them. A thread that
// cannot be started leaves its share to the others. work must not throw.
void run_on_threads(unsigned threads, std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace tolvmm
