// The program icons as wxWidgets bitmaps, masked icons and image lists.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include "authoring/screens/images/ProgramIcons.h"

TEST(ProgramIcons, ListsGetEveryIconAt16By16) {
  // 26 is only the initial capacity; the list must grow to hold 24 + 25 = 49 images. Each call
  // returns how many it added, not the new total.
  wxImageList list(16, 16, true, 26);
  EXPECT_EQ(duvodi::AddQuestionTreeIcons(list), 24);
  EXPECT_EQ(duvodi::AddQuestionTypeIcons(list), 25);
  EXPECT_EQ(list.GetImageCount(), 49);
  wxSize size = list.GetSize();
  EXPECT_EQ(size, wxSize(16, 16));
}

// Alpha must survive both the loading and the conversion back to wxImage.
TEST(ProgramIcons, BitmapsKeepTheirAlphaAndHaveOpaqueAndClearPixels) {
  for (std::int32_t id : duvodi::kQuestionTypeIconIds) {
    SCOPED_TRACE(id);
    wxBitmap bitmap = duvodi::LoadPngBitmap(id);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetSize(), wxSize(16, 16));
    wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    int opaque = 0, clear = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) (image.GetAlpha(x, y) == 255 ? opaque : clear)++;
    EXPECT_GT(opaque, 8);
    EXPECT_GT(clear, 8);
    wxIcon icon = duvodi::LoadPngIcon(id);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 16);
  }
}

// A missing id gives an invalid object, so callers must test IsOk before use.
TEST(ProgramIcons, MissingIdGivesNoBitmapAndNoIcon) {
  EXPECT_FALSE(duvodi::LoadPngBitmap(9999).IsOk());
  EXPECT_FALSE(duvodi::LoadPngIcon(9999).IsOk());
}

TEST(ProgramIcons, Alpha192IsTransparentAnd193Opaque) {
  wxImage image(4, 1);
  image.InitAlpha();
  const unsigned char alphas[] = {0, 192, 193, 255};
  for (int x = 0; x < 4; ++x) {
    // All four pixels share one colour, so only alpha tells them apart. A wxImage mask is a single
    // colour, so MaskByAlpha must recolour the hidden pixels or pixels 2 and 3 would vanish with
    // them.
    image.SetRGB(x, 0, 10, 20, 30);
    image.SetAlpha(x, 0, alphas[x]);
  }
  wxImage masked = duvodi::MaskByAlpha(image);
  ASSERT_TRUE(masked.HasMask());
  // With the alpha gone, IsTransparent answers from the mask alone.
  EXPECT_FALSE(masked.HasAlpha());
  EXPECT_TRUE(masked.IsTransparent(0, 0));
  EXPECT_TRUE(masked.IsTransparent(1, 0));
  EXPECT_FALSE(masked.IsTransparent(2, 0));
  EXPECT_FALSE(masked.IsTransparent(3, 0));
  EXPECT_EQ(masked.GetRed(2, 0), 10);
}
