// PNG resources as images, bitmaps and icons: greying, the icon's alpha
// threshold, sizes, failures, and the 27 question icons of the image list.
#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/mstream.h>

#include <vector>

#include "campaign/shell/ModuleResources.h"
#include "campaign/shell/PngImages.h"

namespace {

constexpr unsigned kProbe = 9201;    // the pixels below
constexpr unsigned kDamaged = 9202;  // not a PNG
constexpr unsigned kEmpty = 9203;

// Registers the test's own PNG resources once; the bytes stay for the
// program's life as the registry asks.
void RegisterProbeImages() {
  // The initialiser of a static runs once per process, so later tests reuse its result. A repeat
  // would be refused, since an id and type that are already registered make RegisterModuleResource
  // return false.
  static const bool registered = [] {
    // SaveFile below needs a PNG handler. wxImage owns the handler it is given, hence the bare
    // new.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(16, 16);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        image.SetRGB(x, y, 30, 60, 90);
        image.SetAlpha(x, y, 255);
      }
    // Row 0 carries the special cases: white, black, alpha 192 and 193 on either side of the icon
    // threshold, and fully clear. The rest stays opaque 30, 60, 90.
    image.SetRGB(1, 0, 255, 255, 255);
    image.SetRGB(2, 0, 0, 0, 0);
    image.SetAlpha(3, 0, 192);
    image.SetAlpha(4, 0, 193);
    image.SetAlpha(5, 0, 0);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    // Static because the registry hands back the registered pointer itself, not a copy.
    static std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    // Begins with the first four bytes of the PNG signature, so it is found as a resource and
    // fails only when decoded.
    static const unsigned char damaged[] = "\x89PNG not really";
    static const unsigned char empty[] = "";
    return tide::RegisterModuleResource(kProbe, tide::kPngResourceType, bytes.data(), bytes.size()) &&
           tide::RegisterModuleResource(kDamaged, tide::kPngResourceType, damaged, sizeof damaged) &&
           tide::RegisterModuleResource(kEmpty, tide::kPngResourceType, empty, 0);
  }();
  ASSERT_TRUE(registered);
}

}  // namespace

TEST(PngImages, GreyIsTheLightenedMean) {
  // The values fit 102 plus three fifths of the mean, fraction dropped: 30, 60, 90 has mean 60 and
  // gives 102 + 36 = 138, while 1, 1, 2 stays at 102.
  struct Case {
    unsigned char r, g, b, grey;
  } cases[] = {{30, 60, 90, 138}, {255, 255, 255, 255}, {0, 0, 0, 102}, {1, 1, 2, 102}};
  for (const Case& c : cases) EXPECT_EQ(tide::GreyLevel(c.r, c.g, c.b), c.grey) << int(c.r);

  RegisterProbeImages();
  wxImage colour, grey;
  ASSERT_TRUE(tide::LoadPngResource(kProbe, false, colour));
  ASSERT_TRUE(tide::LoadPngResource(kProbe, true, grey));
  EXPECT_EQ(colour.GetRed(0, 0), 30);
  EXPECT_EQ(colour.GetBlue(0, 0), 90);
  EXPECT_EQ(grey.GetRed(0, 0), 138);
  EXPECT_EQ(grey.GetGreen(0, 0), 138);
  EXPECT_EQ(grey.GetBlue(0, 0), 138);
  EXPECT_EQ(grey.GetRed(1, 0), 255);
  EXPECT_EQ(grey.GetRed(2, 0), 102);
  ASSERT_TRUE(grey.HasAlpha());
  EXPECT_EQ(grey.GetAlpha(3, 0), 192);  // alpha unchanged
}

TEST(PngImages, IconsAreOpaqueFromAlpha193) {
  RegisterProbeImages();
  wxIcon icon = tide::LoadPngIcon(kProbe, false, 0, 0);
  ASSERT_TRUE(icon.IsOk());
  EXPECT_EQ(icon.GetWidth(), 16);
  EXPECT_EQ(icon.GetHeight(), 16);
  wxBitmap bitmap;
  bitmap.CopyFromIcon(icon);
  const wxImage pixels = bitmap.ConvertToImage();
  // IsTransparent on its own cuts alpha at 128, so 192 reads as clear only because the icon was
  // built with the higher threshold.
  EXPECT_TRUE(pixels.IsTransparent(3, 0));   // 192
  EXPECT_FALSE(pixels.IsTransparent(4, 0));  // 193
  EXPECT_TRUE(pixels.IsTransparent(5, 0));
  EXPECT_FALSE(pixels.IsTransparent(0, 0));

  // A zero side keeps the image's own size and does not follow the other side: 32 by 0 gives 32 by
  // 16.
  wxBitmap scaled = tide::LoadPngBitmap(kProbe, true, 32, 0);
  ASSERT_TRUE(scaled.IsOk());
  EXPECT_EQ(scaled.GetWidth(), 32);
  EXPECT_EQ(scaled.GetHeight(), 16);
  EXPECT_TRUE(scaled.ConvertToImage().HasAlpha());

  wxImage none;
  // Undecodable, zero-length and unregistered resources must all fail alike in the three loaders.
  for (unsigned id : {kDamaged, kEmpty, 9299u}) {
    EXPECT_FALSE(tide::LoadPngResource(id, false, none)) << id;
    EXPECT_FALSE(tide::LoadPngBitmap(id, false, 0, 0).IsOk()) << id;
    EXPECT_FALSE(tide::LoadPngIcon(id, true, 16, 16).IsOk()) << id;
  }
}

TEST(PngImages, TheQuestionImageListHoldsTwentySevenIcons) {
  wxImageList images(16, 16, true);
  // The list starts empty, so the indexes below follow the order in which the icons are added.
  EXPECT_EQ(tide::BuildQuestionImageList(images), 27);
  ASSERT_EQ(images.GetImageCount(), 27);
  for (int i = 0; i < 27; ++i) {
    const wxBitmap bitmap = images.GetBitmap(i);
    ASSERT_TRUE(bitmap.IsOk()) << i;
    EXPECT_EQ(bitmap.GetWidth(), 16) << i;
  }
  // Index 3 is resource 295, drawn as a green circle: corners clear, centre
  // coloured.
  const wxImage closed = images.GetBitmap(3).ConvertToImage();
  EXPECT_TRUE(closed.IsTransparent(0, 0));
  EXPECT_FALSE(closed.IsTransparent(8, 8));
  EXPECT_EQ(closed.GetGreen(8, 8), 160);
}
