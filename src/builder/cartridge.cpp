// The cartridge's size as a user writes it and as the log names it.
#include "builder/cartridge.h"

#include <charconv>

namespace tolvmm {

namespace {

constexpr std::uint64_t kMiB = 1048576;

}  // namespace

bool parse_cart_size(std::string_view text, std::uint64_t& bytes) {
  const bool mebibytes = !text.empty() && text.back() == 'M';
  if (mebibytes) text.remove_suffix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be digits by now: "8MB" keeps its suffix, parsing stops at the M and it is
  // refused, as is a number too large for 64 bits.
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  if (mebibytes) {
    // Checked before multiplying, so a huge count cannot wrap into range: 33554432 / 1048576 is
    // 32, and "33M" fails here.
    if (n > kCartridgeBytes / kMiB) return false;
    n *= kMiB;
  }
  if (n == 0 || n > kCartridgeBytes) return false;
  // Written only on success; a refused text leaves the caller's value untouched.
  bytes = n;
  return true;
}

std::string cart_size_text(std::uint64_t bytes) {
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace tolvmm
