// Test fixtures: iNES images, deterministic bytes and the menu ROM put together by hand.
#include "support/images.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace fixtures {

Bytes make_bytes(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  // Xorshift never leaves a state of zero, and the added constant keeps seed 0 from starting
  // there. The same seed gives the same bytes on every platform.
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return bytes;
}

Bytes make_ines(int mapper, int prg_banks, int chr_banks, std::uint32_t seed, std::size_t extra) {
  // The mapper number is split over two bytes, each holding its half in the high four bits: mapper
  // 66 (0x42) gives 0x20, then 0x40.
  Bytes image = {'N', 'E', 'S', 0x1A, static_cast<unsigned char>(prg_banks), static_cast<unsigned char>(chr_banks),
                 static_cast<unsigned char>((mapper & 0x0F) << 4), static_cast<unsigned char>(mapper & 0xF0)};
  image.resize(16, 0);
  // The extra bytes follow the banks and are not counted in the header.
  const Bytes body = make_bytes(static_cast<std::size_t>(prg_banks) * 16384 + static_cast<std::size_t>(chr_banks) * 8192 + extra, seed);
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

void append_aligned(Bytes& out, const Bytes& data) {
  out.insert(out.end(), data.begin(), data.end());
  // The whole buffer is padded, not just the data: 5 bytes in all become 8.
  out.resize((out.size() + 3) / 4 * 4, 0);
}

void append_entry_header(Bytes& out, const std::string& title, std::uint32_t size, std::int32_t var1,
                         std::int32_t var2) {
  Bytes field(32, 0);
  // At most 29 characters are copied, so the last three bytes of the field stay zero and end the
  // title.
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 29), field.begin());
  out.insert(out.end(), field.begin(), field.end());
  // Four little-endian words bring the header to 48 bytes; a negative value goes in as two's
  // complement.
  for (const std::uint32_t v : {size, static_cast<std::uint32_t>(var1), static_cast<std::uint32_t>(var2), 0u})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void append_entry(Bytes& rom, const std::string& title, const Bytes& image, std::int32_t var1, std::int32_t var2) {
  // The size recorded includes the padding, 12 for a 10-byte image. It matches what append_aligned
  // adds only if rom's length is a multiple of 4 beforehand.
  append_entry_header(rom, title, static_cast<std::uint32_t>((image.size() + 3) / 4 * 4), var1, var2);
  append_aligned(rom, image);
}

std::string crc_hex_after_header(const Bytes& image) {
  uLong c = ::crc32(0L, Z_NULL, 0);
  // An image of 16 bytes or fewer has nothing to sum and gives "00000000".
  if (image.size() > 16) c = ::crc32(c, image.data() + 16, static_cast<uInt>(image.size() - 16));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(c));
  return hex;
}

void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
  // The low half goes first, which keeps the whole number little-endian.
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

void put64(Bytes& b, std::uint64_t v) {
  put32(b, static_cast<std::uint32_t>(v));
  put32(b, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace fixtures
