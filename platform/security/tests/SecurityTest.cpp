/*
 * Checks the byte layouts, string forms, size limits and error returns of the security types. The
 * cases compare whole byte vectors or exact lengths where the layout matters, and they also cover
 * refused counts, refused sizes and the calls that answer with an unsupported code.
 */
#include "platform/security/Security.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace NuvInitSecurityDescriptor;

namespace {

TEST(Security, WellKnownIdentifiersReadInTheirStringFormAndSize) {
  struct Case {
    unsigned kind;
    const char* text;
    std::uint32_t length;
  };
  // Twelve bytes are the 8-byte head and one sub-authority, sixteen the head and two. Kind 9 is
  // one past the last table row and must give an empty SID.
  const Case cases[] = {
      {kSidNobody, "S-1-0-0", 12},          {kSidEveryone, "S-1-1-0", 12},
      {kSidCreatorOwner, "S-1-3-0", 12},    {kSidCreatorGroup, "S-1-3-1", 12},
      {kSidInteractive, "S-1-5-4", 12},     {kSidLocalUsers, "S-1-5-32-545", 16},
      {kSidLocalAdministrators, "S-1-5-32-544", 16}, {kSidLocalGuests, "S-1-5-32-546", 16},
      {kSidPowerUsers, "S-1-5-32-547", 16}, {9, "", 0},
  };
  for (const auto& c : cases) {
    const CSid sid(c.kind);
    EXPECT_EQ(sid.ToString(), c.text) << c.kind;
    EXPECT_EQ(sid.Length(), c.length) << c.kind;
    EXPECT_EQ(sid.Empty(), c.length == 0) << c.kind;
  }
  // The bytes as the system lays them out: revision, count, authority big-endian, words little-endian.
  const std::vector<std::uint8_t> administrators = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0};
  // 544 is 0x0220, so its word reads 20 02 00 00 with the low byte first.
  EXPECT_EQ(CSid(kSidLocalAdministrators).Bytes(), administrators);
}

TEST(Security, CreateTakesOneToEightSubAuthoritiesAndALargeAuthority) {
  CSid sid;
  EXPECT_FALSE(sid.Create({0, 0, 0, 0, 0, 5}, 0, {}));
  EXPECT_FALSE(sid.Create({0, 0, 0, 0, 0, 5}, 9, {}));
  EXPECT_TRUE(sid.Empty());
  // The last value is the largest 32-bit number; it shows that ToString treats sub-authorities as
  // unsigned.
  ASSERT_TRUE(sid.Create({0, 0, 0, 0, 0, 5}, 8, {21, 1, 2, 3, 4, 5, 6, 4294967295u}));
  EXPECT_EQ(sid.ToString(), "S-1-5-21-1-2-3-4-5-6-4294967295");
  EXPECT_EQ(sid.Length(), 8u + 32u);
  // The 1 stands third from the right, so the authority is 1 * 65536, which a reader of only the
  // last byte would miss.
  ASSERT_TRUE(sid.Create({0, 0, 0, 1, 0, 0}, 1, {7}));
  EXPECT_EQ(sid.ToString(), "S-1-65536-7");
}

TEST(Security, ABufferAfterASystemSidIsAPlainBlockAndAttachKeepsTheOrigin) {
  CSid sid(kSidEveryone);
  EXPECT_TRUE(sid.AllocatedBySystem());
  ASSERT_NE(sid.AllocateBuffer(28), nullptr);
  EXPECT_FALSE(sid.AllocatedBySystem());
  EXPECT_EQ(sid.BufferSize(), 28u);
  EXPECT_EQ(sid.Length(), 28u);
  EXPECT_EQ(sid.AllocateBuffer(0), nullptr);
  EXPECT_EQ(sid.BufferSize(), 0u);
  // The object held a plain block before, so the flag must stay false although the attached bytes
  // come from a SID that Create built.
  sid.Attach(CSid(kSidLocalGuests).Bytes());
  EXPECT_FALSE(sid.AllocatedBySystem());
  EXPECT_EQ(sid.ToString(), "S-1-5-32-546");
  std::uint32_t domainSize = 0;
  EXPECT_EQ(sid.LookupAccount(nullptr, "martin", nullptr, &domainSize, nullptr), ERROR_NOT_SUPPORTED_CODE);
  EXPECT_EQ(sid.ToString(), "S-1-5-32-546");
  sid.Free();
  EXPECT_TRUE(sid.Empty());
  // Bytes that are not a SID have no string form.
  sid.Attach({1, 5, 0, 0});
  // Four bytes are fewer than the 8-byte head, so ToString stops before it looks at the count of
  // 5.
  EXPECT_EQ(sid.ToString(), "");
}

TEST(Security, ListSizesHeaderAndEntriesThatCannotBeMerged) {
  CSid twelve(kSidEveryone);
  EXPECT_EQ(CAcl::GetRequiredSize(1, &twelve, 12), 28u);
  const CSid two[] = {CSid(kSidEveryone), CSid(kSidLocalAdministrators)};
  // Each entry adds its SID length plus 12 - 4 = 8, giving 8 + 20 + 24 = 52.
  EXPECT_EQ(CAcl::GetRequiredSize(2, two, 12), 8u + (12 + 8) + (16 + 8));
  EXPECT_EQ(CAcl::GetRequiredSize(0, nullptr, 12), 8u);

  CAcl acl;
  EXPECT_FALSE(acl.Initialize(7));
  // 0x10000 is the first size that no longer fits the 16-bit field.
  EXPECT_FALSE(acl.Initialize(0x10000));
  ASSERT_TRUE(acl.Initialize(300));
  // 0x2C + 0x01 * 256 = 44 + 256 = 300.
  const std::vector<std::uint8_t> header = {2, 0, 0x2C, 0x01, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(acl.Bytes().begin(), acl.Bytes().begin() + 8), header);
  EXPECT_EQ(acl.Bytes().size(), 300u);
  const int entry = 0;
  EXPECT_EQ(acl.SetEntries(1, &entry), ERROR_NOT_SUPPORTED_CODE);
  EXPECT_EQ(acl.Bytes().size(), 300u);  // the old list stays
}

TEST(Security, ADescriptorIsTwentyBytesOfRevisionOne) {
  const CSecurityDescriptor descriptor;
  std::vector<std::uint8_t> expected(20, 0);
  expected[0] = 1;
  EXPECT_EQ(descriptor.Bytes(), expected);
  const CSecurityDescriptor taken(std::vector<std::uint8_t>{1, 0, 4, 0x80});
  EXPECT_EQ(taken.Bytes().size(), 4u);
}

}  // namespace
