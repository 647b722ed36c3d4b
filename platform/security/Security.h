// Security identifiers, access lists and security descriptors kept as the
// system lays them out in memory, so files and messages that carry them
// read and write the same bytes. Linux has no Windows accounts and no
// Windows access lists on its objects: the account lookup and the merging
// of access entries return ERROR_NOT_SUPPORTED and change nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace NuvInitSecurityDescriptor {

inline constexpr std::uint32_t ERROR_SUCCESS_CODE = 0;
inline constexpr std::uint32_t ERROR_NOT_SUPPORTED_CODE = 50;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER_CODE = 87;

// The well-known identifiers the kind constructor builds.
enum ESidKind : unsigned {
  kSidNobody, kSidEveryone, kSidCreatorOwner, kSidCreatorGroup, kSidInteractive,
  kSidLocalUsers, kSidLocalAdministrators, kSidLocalGuests, kSidPowerUsers,
};

class CSid {
 public:
  CSid() = default;
  explicit CSid(unsigned kind);  // any other kind leaves it empty
  virtual ~CSid() = default;

  // authority: six bytes, most significant first; 1 to 8 sub-authorities
  // (the first `count` of `subAuthorities` are used).
  bool Create(const std::array<std::uint8_t, 6>& authority, unsigned count,
              const std::array<std::uint32_t, 8>& subAuthorities);
  // A plain block for an account lookup; the buffer size follows (0 on failure).
  std::uint8_t* AllocateBuffer(std::uint32_t size);
  // No accounts to look up here: ERROR_NOT_SUPPORTED, nothing changed.
  std::uint32_t LookupAccount(const std::string* systemName, const std::string& accountName, std::string* domain,
                              std::uint32_t* domainSize, int* use);
  // Takes the bytes of a SID; they are released as the previous SID's origin says.
  void Attach(std::vector<std::uint8_t> sid);
  void Free();

  bool Empty() const { return m_sid.empty(); }
  const std::vector<std::uint8_t>& Bytes() const { return m_sid; }
  std::uint32_t Length() const { return static_cast<std::uint32_t>(m_sid.size()); }
  std::uint32_t BufferSize() const { return m_bufferSize; }
  bool AllocatedBySystem() const { return m_allocatedBySystem; }
  // "S-1-5-32-544"; empty when there is no valid SID.
  std::string ToString() const;

 private:
  bool m_allocatedBySystem = false;
  std::uint32_t m_bufferSize = 0;
  std::vector<std::uint8_t> m_sid;
};

class CAcl {
 public:
  virtual ~CAcl() = default;
  // 8 for the header plus, per SID, its length and the entry size less the
  // SID's first word, which lies inside the entry.
  static std::uint32_t GetRequiredSize(std::size_t count, const CSid* sids, std::uint32_t entrySize);
  // An empty list of revision 2 in a block of `size` bytes (8 to 65535).
  bool Initialize(std::uint32_t size);
  // No Windows access lists here: ERROR_NOT_SUPPORTED, the list stays.
  std::uint32_t SetEntries(std::size_t count, const void* entries);

  const std::vector<std::uint8_t>& Bytes() const { return m_acl; }

 private:
  std::vector<std::uint8_t> m_acl;
};

class CSecurityDescriptor {
 public:
  // An absolute descriptor of revision 1 with nothing set: 20 bytes.
  CSecurityDescriptor();
  explicit CSecurityDescriptor(std::vector<std::uint8_t> descriptor) : m_descriptor(std::move(descriptor)) {}
  virtual ~CSecurityDescriptor() = default;

  const std::vector<std::uint8_t>& Bytes() const { return m_descriptor; }

 private:
  std::vector<std::uint8_t> m_descriptor;
};

}  // namespace NuvInitSecurityDescriptor
