// CRC-32 and raw inflate through libdeflate where the build has it (faster at both), through zlib elsewhere.
#include "platform/deflate.h"

#include <zlib.h>
#ifdef TOLVMM_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>

namespace tolvmm::platform {
namespace {

// zlib counts in uInt: larger buffers go in steps.
constexpr std::size_t kZlibStep = std::size_t{1} << 30;

#ifndef TOLVMM_HAVE_LIBDEFLATE
std::uint32_t zlib_crc32(std::uint32_t crc, const unsigned char* data, std::size_t size) {
  uLong value = crc;
  while (size > 0) {
    const uInt step = static_cast<uInt>(std::min(size, kZlibStep));
    value = ::crc32(value, data, step);
    data += step;
    size -= step;
  }
  return static_cast<std::uint32_t>(value);
}
#endif

InflateResult zlib_inflate_raw(const unsigned char* in, std::size_t in_size, unsigned char* out, std::size_t out_size,
                               std::size_t& produced) {
  produced = 0;
  z_stream stream{};
  if (::inflateInit2(&stream, -MAX_WBITS) != Z_OK) return InflateResult::Bad;
  stream.next_in = const_cast<Bytef*>(in);
  stream.next_out = out;
  std::size_t in_left = in_size;
  std::size_t out_left = out_size;
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.avail_in == 0) {
      stream.avail_in = static_cast<uInt>(std::min(in_left, kZlibStep));
      in_left -= stream.avail_in;
    }
    if (stream.avail_out == 0) {
      stream.avail_out = static_cast<uInt>(std::min(out_left, kZlibStep));
      out_left -= stream.avail_out;
    }
    status = ::inflate(&stream, Z_NO_FLUSH);
    // No progress is possible once one side is used up for good.
    if (status == Z_BUF_ERROR || (status == Z_OK && ((stream.avail_in == 0 && in_left == 0) ||
                                                     (stream.avail_out == 0 && out_left == 0)))) {
      status = Z_BUF_ERROR;
    }
  }
  produced = static_cast<std::size_t>(stream.next_out - out);
  ::inflateEnd(&stream);
  if (status == Z_STREAM_END) return InflateResult::Complete;
  if (status == Z_BUF_ERROR && produced == out_size) return InflateResult::OutputFull;
  return InflateResult::Bad;
}

#ifdef TOLVMM_HAVE_LIBDEFLATE
// libdeflate leaves out undefined when the stream is longer than out; zlib fills it, as minizip's own inflating
// did, so that rare case is handed to zlib.
InflateResult libdeflate_inflate_raw(const unsigned char* in, std::size_t in_size, unsigned char* out,
                                     std::size_t out_size, std::size_t& produced) {
  produced = 0;
  libdeflate_decompressor* decompressor = ::libdeflate_alloc_decompressor();
  if (decompressor == nullptr) return zlib_inflate_raw(in, in_size, out, out_size, produced);
  const libdeflate_result result =
      ::libdeflate_deflate_decompress(decompressor, in, in_size, out, out_size, &produced);
  ::libdeflate_free_decompressor(decompressor);
  if (result == LIBDEFLATE_SUCCESS) return InflateResult::Complete;
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return zlib_inflate_raw(in, in_size, out, out_size, produced);
  produced = 0;
  return InflateResult::Bad;
}
#endif

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const unsigned char* data, std::size_t size) {
#ifdef TOLVMM_HAVE_LIBDEFLATE
  return static_cast<std::uint32_t>(::libdeflate_crc32(crc, data, size));
#else
  return zlib_crc32(crc, data, size);
#endif
}

InflateResult inflate_raw(const unsigned char* in, std::size_t in_size, unsigned char* out, std::size_t out_size,
                          std::size_t& produced) {
  // zlib refuses a null buffer even when nothing is to go into it.
  unsigned char none = 0;
  if (out == nullptr) {
    out = &none;
    out_size = 0;
  }
#ifdef TOLVMM_HAVE_LIBDEFLATE
  return libdeflate_inflate_raw(in, in_size, out, out_size, produced);
#else
  return zlib_inflate_raw(in, in_size, out, out_size, produced);
#endif
}

}  // namespace tolvmm::platform
