/*
 * Checks how a path is turned into an image format and how LoadImageFile uses that to read a
 * picture. The first test needs names only; the second saves real files into a temporary folder
 * and follows one owning pointer through a successful load and two refused ones.
 */
#include <gtest/gtest.h>

#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/tests/ImageTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CImageCP;

// Case does not matter, and a dot in a folder name does not count as an extension. Names ending in
// .tif or .ico give -1 although CImageCP has constants for both formats.
TEST(ImageFile, TheExtensionChoosesTheFormat) {
  struct Case {
    const char* path;
    std::int32_t type;
  } cases[] = {{"a.jpg", CImageCP::kJpeg}, {"b.JPEG", CImageCP::kJpeg}, {"c.Gif", CImageCP::kGif},
               {"d.png", CImageCP::kPng},  {"e.bmp", CImageCP::kBmp},   {"f.tif", -1},
               {"g.ico", -1},              {"noext", -1},               {"dir.png/file", -1}};
  for (const Case& c : cases) EXPECT_EQ(duvodi::ImageTypeForPath(c.path), c.type) << c.path;
}

TEST(ImageFile, LoadsAPictureOrTellsTheUser) {
  nuvtest::CTempFolder folder;
  CImageCP image = imagetest::Patterned(6, 4, 24, 2);
  ASSERT_TRUE(image.Save(folder.File("p.png"), CImageCP::kPng));
  std::unique_ptr<CImageCP> out;
  ASSERT_TRUE(duvodi::LoadImageFile(folder.File("p.png"), out, true));
  EXPECT_TRUE(imagetest::SamePixels(*out, image));
  // A PNG named .gif is refused; the picture already there stays.
  ASSERT_TRUE(image.Save(folder.File("wrong.gif"), CImageCP::kPng));
  // The raw pointer is kept to prove that the very same object survives the refusal, not merely an
  // equal picture.
  CImageCP* before = out.get();
  EXPECT_FALSE(duvodi::LoadImageFile(folder.File("wrong.gif"), out, false));
  EXPECT_EQ(out.get(), before);
  // The text is the program's string table entry; this program carries no table.
  nuvtest::Prompter().AnswerMessage(IDOK);
  // With true as the last argument the failure is also shown to the user, so the answer has to be
  // queued before this call.
  EXPECT_FALSE(duvodi::LoadImageFile(folder.File("wrong.gif"), out, true));
}
