// The program's own resources as the report pages read them: a UTF-16 text
// compiled into the program, found by number and type, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "campaign/shell/ModuleResources.h"

namespace {

// The little-endian UTF-16 of a text of the Basic Multilingual Plane,
// after the byte-order signature.
std::string Utf16LeWithSignature(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

}  // namespace

TEST(ModuleResources, AnEmbeddedFileComesBackWholeAndStaysPut) {
  std::size_t size = 0;
  const unsigned char* bytes = nullptr;
  ASSERT_TRUE(tide::LoadModuleResource(9001, tide::kHtmlResourceType, size, bytes));
  const std::string expected =
      Utf16LeWithSignature(u"$(function(){ $(\"table.list\").show(); }); // \u00e9\n");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), expected);
  // A zero follows, so a text can be read in place.
  EXPECT_EQ(bytes[size], 0);
  const unsigned char* again = nullptr;
  ASSERT_TRUE(tide::LoadModuleResource(9001, tide::kHtmlResourceType, size, again));
  EXPECT_EQ(again, bytes) << "the module keeps the bytes";
}

TEST(ModuleResources, MissingIdsTypesAndSecondRegistrationsAreAnswered) {
  struct SCase {
    unsigned id, type;
    bool found;
    std::size_t size;
  };
  const SCase cases[] = {
      {9002, tide::kHtmlResourceType, true, 0},  // an empty file
      {9001, 258, false, 0},                     // another type
      {292, tide::kHtmlResourceType, false, 0},  // not in this program
      {0, 0, false, 0},
  };
  for (const SCase& c : cases) {
    std::size_t size = 99;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>("x");
    EXPECT_EQ(tide::LoadModuleResource(c.id, c.type, size, bytes), c.found)
        << c.id << "/" << c.type;
    EXPECT_EQ(size, c.size) << c.id;
    if (!c.found) {
      EXPECT_EQ(bytes, nullptr) << c.id;
    }
  }
  static const unsigned char other[] = {1, 2, 3};
  EXPECT_FALSE(tide::RegisterModuleResource(9001, tide::kHtmlResourceType, other, sizeof other));
  EXPECT_FALSE(tide::RegisterModuleResource(9003, tide::kHtmlResourceType, nullptr, 4));
  EXPECT_TRUE(tide::RegisterModuleResource(9003, tide::kHtmlResourceType, other, sizeof other));
  std::size_t size = 0;
  const unsigned char* bytes = nullptr;
  ASSERT_TRUE(tide::LoadModuleResource(9003, tide::kHtmlResourceType, size, bytes));
  EXPECT_EQ(bytes, other);
  EXPECT_EQ(size, 3u);
}
