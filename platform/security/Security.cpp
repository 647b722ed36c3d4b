/*
 * Builds and reads the byte forms of security identifiers, access lists and descriptors, held in
 * plain vectors. The kind constructor feeds Create from a table, while AllocateBuffer and Attach
 * fill the same vector directly, so ToString checks the layout before it reads a number out of it.
 * Create, AllocateBuffer and Attach start with Free, which drops the bytes held before.
 */
#include "platform/security/Security.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace NuvInitSecurityDescriptor {

namespace {

struct CWellKnown {
  std::uint8_t authority;
  unsigned count;
  std::uint32_t sub0, sub1;
};

// Indexed by ESidKind, so the rows must stay in the order of that enum. Row 6, {5, 2, 32, 544},
// reads back as S-1-5-32-544.
constexpr CWellKnown kWellKnown[] = {
    {0, 1, 0, 0}, {1, 1, 0, 0}, {3, 1, 0, 0}, {3, 1, 1, 0}, {5, 1, 4, 0},
    {5, 2, 32, 545}, {5, 2, 32, 544}, {5, 2, 32, 546}, {5, 2, 32, 547},
};

}  // namespace

CSid::CSid(unsigned kind) {
  if (kind >= std::size(kWellKnown)) return;
  const CWellKnown& w = kWellKnown[kind];
  Create({0, 0, 0, 0, 0, w.authority}, w.count, {w.sub0, w.sub1, 0, 0, 0, 0, 0, 0});
}

// Revision 1, the count, the authority big-endian, then each sub-authority
// as a little-endian 32-bit word.
bool CSid::Create(const std::array<std::uint8_t, 6>& authority, unsigned count,
                  const std::array<std::uint32_t, 8>& subAuthorities) {
  // Freed before the count is checked, so a refused call leaves the SID empty.
  Free();
  if (count < 1 || count > 8) return false;
  std::vector<std::uint8_t> sid = {1, static_cast<std::uint8_t>(count)};
  sid.insert(sid.end(), authority.begin(), authority.end());
  for (unsigned i = 0; i < count; ++i)
    for (int shift = 0; shift < 32; shift += 8) sid.push_back(static_cast<std::uint8_t>(subAuthorities[i] >> shift));
  m_sid = std::move(sid);
  m_allocatedBySystem = true;
  return true;
}

// The pointer leads into m_sid and is valid only until the next call that replaces or frees those
// bytes.
std::uint8_t* CSid::AllocateBuffer(std::uint32_t size) {
  Free();
  m_allocatedBySystem = false;
  if (size == 0) {
    m_bufferSize = 0;
    return nullptr;
  }
  m_sid.assign(size, 0);
  m_bufferSize = size;
  return m_sid.data();
}

std::uint32_t CSid::LookupAccount(const std::string*, const std::string&, std::string*, std::uint32_t*, int*) {
  return ERROR_NOT_SUPPORTED_CODE;
}

void CSid::Attach(std::vector<std::uint8_t> sid) {
  const bool origin = m_allocatedBySystem;
  Free();
  m_sid = std::move(sid);
  m_allocatedBySystem = origin;
}

void CSid::Free() {
  m_sid.clear();
  m_sid.shrink_to_fit();
}

std::string CSid::ToString() const {
  if (m_sid.size() < 8 || m_sid[0] != 1) return {};
  const unsigned count = m_sid[1];
  // Two sub-authorities need 8 + 4 * 2 = 16 bytes. Extra bytes after them are ignored.
  if (count < 1 || count > 15 || m_sid.size() < 8 + 4 * static_cast<std::size_t>(count)) return {};
  std::uint64_t authority = 0;
  for (int i = 2; i < 8; ++i) authority = authority << 8 | m_sid[static_cast<std::size_t>(i)];
  std::string text = "S-1-" + std::to_string(authority);
  for (unsigned i = 0; i < count; ++i) {
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b) value = value << 8 | m_sid[8 + 4 * i + static_cast<unsigned>(b)];
    text += "-" + std::to_string(value);
  }
  return text;
}

std::uint32_t CAcl::GetRequiredSize(std::size_t count, const CSid* sids, std::uint32_t entrySize) {
  std::uint32_t size = 8;
  // A 12-byte SID with an entry size of 12 adds 20, so a list of one needs 28 bytes.
  for (std::size_t i = 0; i < count; ++i) size += sids[i].Length() + entrySize - 4;
  return size;
}

// Revision, a zero byte, the size (16 bits), the entry count (16 bits) and two zero bytes.
bool CAcl::Initialize(std::uint32_t size) {
  m_acl.clear();
  if (size < 8 || size > 0xFFFF) return false;
  m_acl.assign(size, 0);
  m_acl[0] = 2;
  // The size field has 16 bits, hence the upper limit above; 300 is 0x012C and is stored as 2C 01.
  m_acl[2] = static_cast<std::uint8_t>(size);
  m_acl[3] = static_cast<std::uint8_t>(size >> 8);
  return true;
}

std::uint32_t CAcl::SetEntries(std::size_t, const void*) { return ERROR_NOT_SUPPORTED_CODE; }

CSecurityDescriptor::CSecurityDescriptor() : m_descriptor(20, 0) { m_descriptor[0] = 1; }

}  // namespace NuvInitSecurityDescriptor
