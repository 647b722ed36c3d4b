// The embedded program icons through the image object.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/ProgramResources.h"

using duvodi::CImageCP;

namespace {

// Every identifier the lists and panes load.
const std::set<std::int32_t>& IdsInUse() {
  // Built on the first call and shared afterwards.
  static const std::set<std::int32_t> ids = [] {
    std::set<std::int32_t> s = {398, 395, 415, 400, 401, 412, 407, 405, 411, 410, 409, 393, 414, 403, 416, 397, 408,
                                404, 413, 417, 402, 396, 399, 394, 406, 386, 385, 374, 366, 379, 387, 376, 1107, 382,
                                372, 371, 370, 388, 367, 375, 381, 380, 373, 377, 368, 389, 391, 390, 392, 425, 420,
                                423, 418, 426, 430, 424, 419, 429, 428, 427, 431, 433, 432, 421};
    return s;
  }();
  return ids;
}

}  // namespace

TEST(ProgramResources, EveryIconInUseLoadsAt16By16AndIsNotBlank) {
  auto embedded = duvodi::PngResourceIds();
  for (std::int32_t id : IdsInUse()) {
    SCOPED_TRACE(id);
    // binary_search only works if PngResourceIds returns its ids in ascending order.
    EXPECT_TRUE(std::binary_search(embedded.begin(), embedded.end(), id));
    CImageCP image;
    // A failure here ends the whole test, so later ids go unchecked; the EXPECT lines let the loop
    // go on.
    ASSERT_TRUE(image.LoadResource(id, CImageCP::kPng)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetHeight(), 16);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        auto c = image.GetPixelColor(x, y);
        // Packs a colour into one number, so that (1, 2, 3) becomes 0x010203 and the set counts
        // distinct colours.
        colours.insert(static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue);
      }
    EXPECT_GE(colours.size(), 2u) << "a blank icon";
  }
}

// Catches the same image embedded under two successive ids. Equal icons further apart in the list
// are not compared.
TEST(ProgramResources, NeighbouringIconsDiffer) {
  auto ids = duvodi::PngResourceIds();
  ASSERT_GE(ids.size(), 2u);
  for (std::size_t i = 1; i < ids.size(); ++i) {
    duvodi::ProgramResource a, b;
    ASSERT_TRUE(duvodi::FindPngResource(ids[i - 1], a));
    ASSERT_TRUE(duvodi::FindPngResource(ids[i], b));
    // The sizes are compared first, so std::equal reads b only when it is as long as a.
    EXPECT_FALSE(a.size == b.size && std::equal(a.data, a.data + a.size, b.data)) << ids[i];
  }
}

// Two failures are kept apart by their text: an id that is not embedded, and a type that cannot be
// loaded from resources. Id 398 does load as PNG in the first test, so its failures here come from
// the type alone. The unknown type 77 gets the same text as the known kBmp and kTiff.
TEST(ProgramResources, MissingIdOrUnsupportedTypeFailsWithATextAndKeepsThePicture) {
  struct Case {
    std::int32_t id;
    std::int32_t type;
    const char* error;
  } cases[] = {
      {9999, CImageCP::kPng, "Unable to load resource!"},
      {0, CImageCP::kPng, "Unable to load resource!"},
      {-398, CImageCP::kGif, "Unable to load resource!"},
      {398, CImageCP::kBmp, "Unsupported operation for this format"},
      {398, CImageCP::kTiff, "Unsupported operation for this format"},
      {398, 77, "Unsupported operation for this format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CImageCP image;
    // Gives the object a 3x2 picture first, since an empty one could not show that a failed load
    // keeps what was there.
    ASSERT_NE(image.Create(3, 2, 24), nullptr);
    EXPECT_FALSE(image.LoadResource(c.id, c.type));
    EXPECT_EQ(image.GetLastError(), c.error);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
  }
  // Bytes of the wrong format: the decoder's own error, the picture kept.
  CImageCP image;
  ASSERT_NE(image.Create(3, 2, 24), nullptr);
  // The id exists and kGif is an accepted type, so this gets past both checks above and fails in
  // the decoder. No exact text is expected, only some text.
  EXPECT_FALSE(image.LoadResource(398, CImageCP::kGif));
  EXPECT_FALSE(image.GetLastError().empty());
  EXPECT_EQ(image.GetWidth(), 3);
}
