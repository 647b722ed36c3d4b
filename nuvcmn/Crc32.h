// CCrc32: the CRC-32 (zlib's polynomial) of bytes and files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CCrc32 {
 public:
  static std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);
  // The file's CRC-32; `ok` false (and 0) when it cannot be read.
  static std::uint32_t FileCrc32Win32(const std::string& path, bool* ok = nullptr);
};
