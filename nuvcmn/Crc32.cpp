/*
 * Feeds memory or a file through zlib's crc32 in pieces, each call continuing from the value the
 * last one returned.
 */
#include "nuvcmn/Crc32.h"

#include <zlib.h>

#include <fstream>
#include <vector>

std::uint32_t CCrc32::Crc32(std::string_view bytes, std::uint32_t crc) {
  uLong c = crc;
  while (!bytes.empty()) {
    // zlib takes the length as a uInt, so 2.5 GiB goes in as 1, 1 and 0.5 GiB.
    uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
    c = crc32(c, reinterpret_cast<const Bytef*>(bytes.data()), n);
    bytes.remove_prefix(n);
  }
  return static_cast<std::uint32_t>(c);
}

std::uint32_t CCrc32::FileCrc32Win32(const std::string& path, bool* ok) {
  if (ok) *ok = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::vector<char> buffer(1 << 16);
  std::uint32_t crc = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    crc = Crc32(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())), crc);
  }
  // The short read at the end sets eof and fail as well, so only bad means a read error.
  if (in.bad()) return 0;
  if (ok) *ok = true;
  return crc;
}
