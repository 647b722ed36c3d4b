// Byte fixtures written by hand from the stored layouts, and archive round
// trips through memory, for the table tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "nuvcmn/ArchiveVersion.h"

namespace zizuzoz::test {

class CBytes {
 public:
  CBytes& I8(std::uint8_t v) {
    m_bytes += static_cast<char>(v);
    return *this;
  }
  CBytes& I16(std::int32_t v) { return Le(static_cast<std::uint32_t>(v), 2); }
  CBytes& I32(std::int64_t v) { return Le(static_cast<std::uint64_t>(v), 4); }
  CBytes& F64(double v) {
    std::uint64_t u;
    static_assert(sizeof u == sizeof v);
    std::memcpy(&u, &v, sizeof u);
    return Le(u, 8);
  }
  // The single-byte form of older files (Windows-1252, short lengths).
  CBytes& Ansi(const std::string& s) {
    I8(static_cast<std::uint8_t>(s.size()));
    m_bytes += s;
    return *this;
  }
  // The Unicode form CArchiveVersion writes (ASCII texts here).
  CBytes& Text(const std::string& s) {
    I8(0xFF).I16(0xFFFE);
    if (s.size() < 0xFF)
      I8(static_cast<std::uint8_t>(s.size()));
    else if (s.size() < 0xFFFE)
      I8(0xFF).I16(static_cast<std::int32_t>(s.size()));
    else
      I8(0xFF).I16(0xFFFF).I32(static_cast<std::int64_t>(s.size()));
    for (char c : s) I8(static_cast<std::uint8_t>(c)).I8(0);
    return *this;
  }
  CBytes& Count(std::uint32_t n) {
    return n < 0xFFFF ? I16(static_cast<std::int32_t>(n)) : I16(0xFFFF).I32(n);
  }
  CBytes& Raw(const std::string& s) {
    m_bytes += s;
    return *this;
  }
  const std::string& Get() const { return m_bytes; }

 private:
  CBytes& Le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) m_bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  std::string m_bytes;
};

inline std::string Store(int version, const std::function<void(CArchiveVersion&)>& write) {
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar.SetVersion(version);
    write(ar);
    ar.Close();
  }
  return stream.GetBytes();
}

// False with the archive's reason on a damaged stream; `consumed` tells
// whether every byte was read.
inline bool Load(const std::string& bytes, int version,
                 const std::function<void(CArchiveVersion&)>& read, std::string* error = nullptr) {
  try {
    CMemoryArchiveStream stream(bytes);
    CArchiveVersion ar(&stream, CArchiveVersion::load);
    ar.SetVersion(version);
    read(ar);
    return true;
  } catch (const CArchiveException& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace zizuzoz::test
