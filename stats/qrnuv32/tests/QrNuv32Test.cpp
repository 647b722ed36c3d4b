// The about picture, painted, against Pillow's decoding of the same file.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/Files.h"
#include "platform/process/tests/Python.h"
#include "stats/qrnuv32/QrNuv32.h"

namespace {

// Paints on a black background and returns the pixels, checking on the way that the context keeps
// its pen and font. Black matters to the caller, which expects 0 outside the picture.
wxImage Paint(int w, int h) {
  wxBitmap bmp(w, h, 24);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  const wxPen pen = dc.GetPen();
  const wxFont font = dc.GetFont();
  EXPECT_NE(stx::QRApropos(dc), 0);
  EXPECT_TRUE(dc.GetPen() == pen);
  EXPECT_TRUE(dc.GetFont() == font);
  // Releases the bitmap so that it can be converted.
  dc.SelectObject(wxNullBitmap);
  return bmp.ConvertToImage();
}

}  // namespace

TEST(QrNuv32, PaintsTheBitmapPixelForPixelAsPillowDecodesIt) {
  auto bytes = stx::QRImageApropos();
  ASSERT_GT(bytes.size(), 54u);
  // The built-in picture is the one the script draws into the project.
  const char* source = std::getenv("NUV_SOURCE_DIR");
  // The comparison with the project's file is made only when NUV_SOURCE_DIR is set.
  if (source != nullptr && *source != '\0') {
    std::string file;
    ASSERT_TRUE(platform::files::ReadFile(std::string(source) + "/stats/qrnuv32/101.bmp", file));
    EXPECT_EQ(file, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  const std::string python = nuvtest::PythonWith("PIL");
  if (python.empty()) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && *ci != '\0')
      FAIL() << "Pillow is missing (python3-pil, scripts/install-deps)";
    GTEST_SKIP() << "Pillow is missing";
  }
  const std::string dir = platform::files::CreateTempFolder("qrnuv32-") + "/";
  {
    FILE* f = std::fopen((dir + "101.bmp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // The script writes raw RGB bytes to its second argument, and the size and mode to standard
  // error, which the shell sends to the info file. Mode P means that Pillow sees a palette image.
  const std::string cmd = "'" + python + "'" +
                          " -c \"from PIL import Image; import sys; im = Image.open(sys.argv[1]); "
                          "print(im.size, im.mode, file=sys.stderr); "
                          "open(sys.argv[2], 'wb').write(im.convert('RGB').tobytes())\" '" +
                          dir + "101.bmp' '" + dir + "rgb' 2>'" + dir + "info'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string rgb, info;
  ASSERT_TRUE(platform::files::ReadFile(dir + "rgb", rgb));
  ASSERT_TRUE(platform::files::ReadFile(dir + "info", info));
  EXPECT_EQ(info, "(412, 394) P\n");
  ASSERT_EQ(rgb.size(), 412u * 394u * 3u);

  // On a larger context the picture sits at (0, 0) and leaves the rest alone.
  const wxImage first = Paint(450, 420);
  // The second painting uses the image decoded for the first, so it must give the same pixels.
  const wxImage second = Paint(450, 420);
  // The two buffers have different row lengths, 450 and 412 pixels, so they are compared pixel by
  // pixel.
  std::size_t differences = 0;
  for (int y = 0; y < 394; ++y)
    for (int x = 0; x < 412; ++x)
      if (std::memcmp(first.GetData() + (y * 450 + x) * 3, rgb.data() + (y * 412 + x) * 3, 3) != 0)
        ++differences;
  EXPECT_EQ(differences, 0u);
  EXPECT_EQ(std::memcmp(first.GetData(), second.GetData(), 450 * 420 * 3), 0);
  // The point 440,410 is outside in both directions; 411,400 is in the picture's last column but
  // below its last row, 393.
  EXPECT_EQ(first.GetRed(440, 410), 0);
  EXPECT_EQ(first.GetRed(411, 400), 0);
  const char* shots = std::getenv("NUV_SCREENSHOT_DIR");
  if (shots != nullptr && *shots != '\0')
    first.SaveFile(std::string(shots) + "/qrnuv32-about.png", wxBITMAP_TYPE_PNG);
  platform::files::RemoveFolder(dir);
}
