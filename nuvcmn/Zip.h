// The zip functions: writing a zip to a file or to memory, and reading the
// items of one. Each answers 0 on success (ZR_OK) and an error code otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using ZRESULT = std::uint32_t;
inline constexpr ZRESULT ZR_OK = 0;
inline constexpr ZRESULT ZR_NOFILE = 0x00000200;   // cannot open or create the file
inline constexpr ZRESULT ZR_NOTFOUND = 0x00000500; // no such item
inline constexpr ZRESULT ZR_WRITE = 0x00000400;    // cannot write
inline constexpr ZRESULT ZR_CORRUPT = 0x00000700;  // damaged zip
inline constexpr ZRESULT ZR_ARGS = 0x00010000;     // bad arguments
inline constexpr ZRESULT ZR_MORE = 0x00000600;     // the buffer held only part of the item
inline constexpr ZRESULT ZR_MEMSIZE = 0x00080000;  // the memory zip outgrew its room
inline constexpr ZRESULT ZR_TOOLARGE = 0x00000800; // an item unpacks past 200 x the zip size + 1 MB

struct HZIP__;
using HZIP = HZIP__*;

// An item of a zip being read.
struct ZIPENTRY {
  int index = -1;
  std::string name;           // "/" separated
  std::uint64_t unc_size = 0; // unpacked size
  std::uint32_t crc = 0;
};

// Writing. CreateZipZ to a file (written beside it and renamed on close), or
// into memory with room for `maxMemory` bytes (0 = no limit).
HZIP CreateZipZ(const std::string& path);
HZIP CreateZipZ(std::size_t maxMemory);
ZRESULT ZipAdd(HZIP zip, std::string_view entryName, std::string_view data);
ZRESULT ZipAddFile(HZIP zip, std::string_view entryName, const std::string& sourcePath);
// The bytes of a memory zip (valid after every item is added; closes the archive part).
ZRESULT ZipGetMemory(HZIP zip, std::string& bytes);
ZRESULT CloseZipZ(HZIP zip);

// Reading from a file or from bytes.
HZIP OpenZipU(const std::string& path);
HZIP OpenZipU(std::string_view bytes, bool fromMemory);
// index -1 gives the item count in `entry.index`.
ZRESULT GetZipItemW(HZIP zip, int index, ZIPENTRY& entry);
ZRESULT FindZipItemW(HZIP zip, std::string_view name, ZIPENTRY& entry);
// The whole item into `data`; with a `maxBytes` limit a longer item gives
// its first bytes and ZR_MORE (callers count that as success). Without one,
// an item unpacking past 200 x the zip's size + 1 MB gives ZR_TOOLARGE and
// `data` is left as it was.
ZRESULT UnzipItem(HZIP zip, int index, std::string& data, std::size_t maxBytes = 0);
// An item read piece by piece, for parts too large to hold whole: up to
// `size` bytes a call, 0 at its end, -1 when it does not unpack or its bytes
// end short of or past its declared size.
struct HZIPITEM__;
using HZIPITEM = HZIPITEM__*;
HZIPITEM OpenZipItem(HZIP zip, int index);
long long ReadZipItem(HZIPITEM item, char* buffer, std::size_t size);
void CloseZipItem(HZIPITEM item);
// Into a file under `folder`; names leaving the folder are refused (ZR_ARGS).
ZRESULT UnzipItemToFolder(HZIP zip, int index, const std::string& folder);
ZRESULT CloseZipU(HZIP zip);
// A text for an error code.
std::string FormatZipMessage(ZRESULT code);
