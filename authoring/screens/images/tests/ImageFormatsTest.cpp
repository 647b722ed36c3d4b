/*
 * Exercises the readers and writers of CImageCP format by format, mostly by saving a patterned
 * picture into bytes and loading it back. Where our own writer cannot produce the input, or should
 * not be its own judge, libpng, libtiff and libjpeg are called directly or the file is put
 * together byte by byte. The remaining tests cover failing writes and the mapping of a picture
 * onto a given palette.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>

#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/tests/ImageTestUtil.h"

using duvodi::CImageCP;
using duvodi::RgbQuad;
using imagetest::Bytes;

namespace {

// libpng as the oracle: the palette entries a PNG file holds, -1 without a palette.
int PngPaletteEntries(const Bytes& bytes) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  // Returns -2 for bytes libpng cannot open, so an unreadable file is told apart from one without
  // a palette. Only the header is read; png_image_free then releases the reader, because no
  // finishing call is made.
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return -2;
  int n = (img.format & PNG_FORMAT_FLAG_COLORMAP) ? static_cast<int>(img.colormap_entries) : -1;
  png_image_free(&img);
  return n;
}

// A PNG written straight through libpng's simplified interface.
Bytes WritePng(int width, int height, png_uint_32 format, const std::vector<std::uint8_t>& pixels) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(width);
  img.height = static_cast<png_uint_32>(height);
  img.format = format;
  png_alloc_size_t size = 0;
  // The first call has no buffer and only reports the size needed; the second one writes. A row
  // stride of 0 means tightly packed rows.
  png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A TIFF of `pages` 8-bit grey pages, each through libtiff with the compression given.
Bytes WriteTiff(int width, int height, int pages, std::uint16_t compression) {
  char path[] = "/tmp/nuvtiffXXXXXX";
  // mkstemp replaces the X's in path with a unique name and creates the file, so test runs side by
  // side do not share one. libtiff then opens it by name.
  int fd = ::mkstemp(path);
  ::close(fd);
  TIFF* t = TIFFOpen(path, "w");
  for (int p = 0; p < pages; ++p) {
    // The fields belong to one directory, so they are set again for each page.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Three rows to a strip split a 7-row page into strips of 3, 3 and 1, so the reader meets
    // several strips and a short last one.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
      // Adding the page number makes each page differ from the others, so reading the wrong page
      // is noticed.
      for (int x = 0; x < width; ++x) row[x] = static_cast<std::uint8_t>(x * 7 + y * 13 + p);
      TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    // Completes the current page; the fields set after this belong to the next one.
    TIFFWriteDirectory(t);
  }
  // Closing writes out what libtiff still holds, so it must come before the file is read back.
  TIFFClose(t);
  Bytes out;
  std::FILE* f = std::fopen(path, "rb");
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<std::uint8_t>(c));
  std::fclose(f);
  std::remove(path);
  return out;
}

}  // namespace

// GIF and ICO have no 24-bit case because they are written from palette pictures here.
TEST(ImageFormats, EveryLosslessFormatReadsBackWhatItWrote) {
  struct Case {
    std::int32_t type;
    int bpp;
  } cases[] = {{CImageCP::kBmp, 1},  {CImageCP::kBmp, 4},  {CImageCP::kBmp, 8},  {CImageCP::kBmp, 24},
               {CImageCP::kPng, 1},  {CImageCP::kPng, 4},  {CImageCP::kPng, 8},  {CImageCP::kPng, 24},
               {CImageCP::kIco, 1},  {CImageCP::kIco, 4},  {CImageCP::kIco, 8},  {CImageCP::kGif, 1},
               {CImageCP::kGif, 4},  {CImageCP::kGif, 8},  {CImageCP::kTiff, 1}, {CImageCP::kTiff, 4},
               {CImageCP::kTiff, 8}, {CImageCP::kTiff, 24}};
  for (const Case& c : cases)
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      // The three seeds give 38 by 12, 14 by 23 and 51 by 5, so wide and tall pictures and several
      // row paddings are covered.
      int w = 1 + static_cast<int>(seed * 37 % 61), h = 1 + static_cast<int>(seed * 11 % 29);
      CImageCP image = imagetest::Patterned(w, h, c.bpp, seed);
      Bytes bytes;
      ASSERT_TRUE(imagetest::SaveBytes(image, c.type, bytes)) << c.type << "/" << c.bpp << " " << image.GetLastError();
      CImageCP back;
      ASSERT_TRUE(imagetest::LoadBytes(back, bytes, c.type)) << c.type << "/" << c.bpp << " seed " << seed;
      EXPECT_TRUE(imagetest::SamePixels(image, back)) << c.type << "/" << c.bpp << " seed " << seed;
    }
}

// JPEG is lossy, so the largest difference in one channel is measured instead of comparing for
// equality. The gradients end at 248 and 240 and do not wrap.
TEST(ImageFormats, JpegReadsBackCloseToWhatItWrote) {
  CImageCP image(32, 16, 24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) image.SetPixelColor(x, y, RgbQuad{static_cast<std::uint8_t>(x * 8), 90, static_cast<std::uint8_t>(y * 16), 0});
  image.SetJpegQuality(95);
  Bytes bytes;
  ASSERT_TRUE(imagetest::SaveBytes(image, CImageCP::kJpeg, bytes));
  CImageCP back;
  ASSERT_TRUE(imagetest::LoadBytes(back, bytes, CImageCP::kJpeg));
  ASSERT_EQ(back.GetBpp(), 24);
  int worst = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      RgbQuad p = image.GetPixelColor(x, y), q = back.GetPixelColor(x, y);
      worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
    }
  EXPECT_LT(worst, 24);
  CImageCP memory;
  ASSERT_TRUE(memory.LoadFromMemory(bytes.data(), bytes.size(), CImageCP::kJpeg));
  // Decoding the same bytes through LoadFromMemory must give exactly the same pixels, since the
  // loss happened when writing.
  EXPECT_TRUE(imagetest::SamePixels(memory, back));
}

// The file is made with libjpeg itself to get a single grey component. The pixels are all black
// because only the depth and the palette matter here.
TEST(ImageFormats, GreyJpegReadsAsEightBitsWithAGreyRamp) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // libjpeg allocates this buffer and leaves it to the caller, which is why mem is freed
  // separately after jpeg_destroy_compress.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = 8;
  c.image_height = 8;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on the input colour space, so in_color_space has to be set before this
  // call.
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::uint8_t row[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int y = 0; y < 8; ++y) {
    JSAMPROW r[1] = {row};
    jpeg_write_scanlines(&c, r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes bytes(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  CImageCP image;
  ASSERT_TRUE(imagetest::LoadBytes(image, bytes, CImageCP::kJpeg));
  EXPECT_EQ(image.GetBpp(), 8);
  EXPECT_EQ(image.GetNumColors(), 256u);
  // In a grey ramp entry i has the value i in each channel; entry 200 stands for the rest.
  EXPECT_EQ(image.GetPaletteColor(200).green, 200);
}

// The count is read back by libpng, so a full 256-entry table written for a 1-bit picture would
// show up as 256 instead of 2.
TEST(ImageFormats, PalettePngKeepsTheImagesOwnEntryCount) {
  for (auto [bpp, entries] : {std::pair{1, 2}, {4, 16}, {8, 256}}) {
    CImageCP image = imagetest::Patterned(13, 5, bpp, 7);
    Bytes bytes;
    ASSERT_TRUE(imagetest::SaveBytes(image, CImageCP::kPng, bytes));
    EXPECT_EQ(PngPaletteEntries(bytes), entries) << bpp;
  }
}

TEST(ImageFormats, PngWithAlphaIsComposedOntoBlueAndSixteenBitsAreStripped) {
  // Two RGBA pixels: one transparent, one opaque red.
  Bytes rgba = WritePng(2, 1, PNG_FORMAT_RGBA, {0, 0, 0, 0, 255, 0, 0, 255});
  CImageCP image;
  ASSERT_TRUE(imagetest::LoadBytes(image, rgba, CImageCP::kPng));
  ASSERT_EQ(image.GetBpp(), 24);
  // RgbQuad lists blue, green, red. The fully transparent pixel therefore takes on the background
  // of red 31, green 127, blue 255, while the opaque one below keeps its pure red.
  EXPECT_EQ(image.GetPixelColor(0, 0), (RgbQuad{255, 127, 31, 0}));
  EXPECT_EQ(image.GetPixelColor(1, 0), (RgbQuad{0, 0, 255, 0}));
  std::vector<std::uint8_t> wide(2 * 3 * 2);
  // Two pixels of three 16-bit samples are 12 bytes. Both bytes of a sample are equal, so the
  // machine's byte order makes no difference.
  for (std::size_t i = 0; i < wide.size(); i += 2) wide[i] = wide[i + 1] = 0x80;  // 0x8080 in each sample
  Bytes sixteen = WritePng(2, 1, PNG_FORMAT_LINEAR_RGB, wide);
  CImageCP sixteenBits;
  ASSERT_TRUE(imagetest::LoadBytes(sixteenBits, sixteen, CImageCP::kPng));
  EXPECT_EQ(sixteenBits.GetBpp(), 24);
}

TEST(ImageFormats, BmpWithoutFileHeaderAndOs2Headers) {
  CImageCP image = imagetest::Patterned(5, 3, 8, 9);
  Bytes file;
  ASSERT_TRUE(imagetest::SaveBytes(image, CImageCP::kBmp, file));
  // Dropping the 14-byte file header also drops the offset of the pixels, so the reader has to
  // work it out from the info header and the palette.
  Bytes bare(file.begin() + 14, file.end());
  CImageCP fromBare;
  ASSERT_TRUE(imagetest::LoadBytes(fromBare, bare, CImageCP::kBmp));
  EXPECT_TRUE(imagetest::SamePixels(image, fromBare));

  // OS/2: 12-byte header and 3-byte colour entries.
  Bytes os2{'B', 'M'};
  // File size 36: the headers of 14 and 12 bytes, two colours of 3 bytes and one row of 4. The
  // pixels start at 32.
  imagetest::Le32(os2, 14 + 12 + 6 + 4);
  imagetest::Le32(os2, 0);
  imagetest::Le32(os2, 14 + 12 + 6);
  imagetest::Le32(os2, 12);
  // Width 2, height 1, one plane and 1 bit per pixel, each in 16 bits as the 12-byte header has
  // it.
  imagetest::Le16(os2, 2);
  imagetest::Le16(os2, 1);
  imagetest::Le16(os2, 1);
  imagetest::Le16(os2, 1);
  os2.insert(os2.end(), {10, 20, 30, 200, 100, 50});
  // The bits of 0x40 are 01 from the top, so the left pixel has index 0 and the right one index 1.
  // The zeros pad the row to four bytes.
  os2.insert(os2.end(), {0x40, 0, 0, 0});
  CImageCP fromOs2;
  ASSERT_TRUE(imagetest::LoadBytes(fromOs2, os2, CImageCP::kBmp)) << fromOs2.GetLastError();
  EXPECT_EQ(fromOs2.GetPixelColor(0, 0), (RgbQuad{10, 20, 30, 0}));
  EXPECT_EQ(fromOs2.GetPixelColor(1, 0), (RgbQuad{200, 100, 50, 0}));
}

TEST(ImageFormats, IconEntriesAndFrames) {
  // Three 4-bit entries of different sizes, one after the other.
  Bytes ico;
  imagetest::Le16(ico, 0);
  imagetest::Le16(ico, 1);
  imagetest::Le16(ico, 3);
  std::vector<CImageCP> images;
  // The image data begins after the 6-byte directory and three entries of 16 bytes, at 54.
  std::uint32_t offset = 6 + 3 * 16;
  Bytes data;
  for (int i = 0; i < 3; ++i) {
    images.push_back(imagetest::Patterned(4 + 4 * i, 4 + 2 * i, 4, static_cast<std::uint32_t>(i)));
    Bytes one;
    ASSERT_TRUE(imagetest::SaveBytes(images.back(), CImageCP::kIco, one));
    // In a file with one icon, bytes 6 to 21 are its entry and the data starts at 22. The entry is
    // reused, but its offset is only right for that file.
    Bytes entry(one.begin() + 6, one.begin() + 22);
    std::uint32_t at = offset + static_cast<std::uint32_t>(data.size());
    // Bytes 12 to 15 of an entry hold the data offset, low byte first. The first entry gets 54,
    // and each later one adds the data collected so far.
    for (int b = 0; b < 4; ++b) entry[12 + b] = static_cast<std::uint8_t>(at >> (8 * b));
    ico.insert(ico.end(), entry.begin(), entry.end());
    data.insert(data.end(), one.begin() + 22, one.end());
  }
  ico.insert(ico.end(), data.begin(), data.end());
  CImageCP image;
  ASSERT_TRUE(imagetest::LoadBytes(image, ico, CImageCP::kIco, 2)) << image.GetLastError();
  // The three pictures measure 4 by 4, 8 by 6 and 12 by 8, so taking the wrong entry cannot pass.
  EXPECT_TRUE(imagetest::SamePixels(image, images[2]));
  CImageCP third;
  third.SetFrame(2);
  // Frames count from 0, so 3 is one past the last of the three entries.
  EXPECT_FALSE(imagetest::LoadBytes(third, ico, CImageCP::kIco, 3));
  EXPECT_FALSE(third.GetLastError().empty());

  CImageCP colour = imagetest::Patterned(4, 4, 24, 1);
  Bytes out;
  EXPECT_FALSE(imagetest::SaveBytes(colour, CImageCP::kIco, out));
  // The error text is compared literally; changing it in the icon writer means changing it here.
  EXPECT_EQ(colour.GetLastError(), "Can't save this image as icon");
}

TEST(ImageFormats, TiffPagesAndLzwCompression) {
  for (std::uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS}) {
    Bytes tiff = WriteTiff(11, 7, 3, compression);
    CImageCP image;
    ASSERT_TRUE(imagetest::LoadBytes(image, tiff, CImageCP::kTiff, 1)) << compression << " " << image.GetLastError();
    EXPECT_EQ(image.GetNumFrames(), 3);
    ASSERT_EQ(image.GetBpp(), 8);
    // Picture row 2 of page 1 is stored row 4.
    EXPECT_EQ(image.GetPixelIndex(5, 4), static_cast<std::uint8_t>(5 * 7 + 2 * 13 + 1)) << compression;
    CImageCP missing;
    EXPECT_FALSE(imagetest::LoadBytes(missing, tiff, CImageCP::kTiff, 5));
    EXPECT_EQ(missing.GetLastError(), "Error: page not present in TIFF file");
  }
}

TEST(ImageFormats, AFailedWriteIsReportedWithAText) {
  for (std::int32_t type : {CImageCP::kBmp, CImageCP::kTiff, CImageCP::kPng, CImageCP::kGif, CImageCP::kIco,
                            CImageCP::kJpeg}) {
    // /dev/full takes the bytes into the buffer and refuses them on the flush.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    CImageCP image = imagetest::Patterned(64, 64, type == CImageCP::kJpeg ? 24 : 8, 5);
    // The stream is closed only after the checks, so Save must notice the refused bytes itself and
    // not leave that to fclose.
    EXPECT_FALSE(image.Save(full, type)) << type;
    EXPECT_FALSE(image.GetLastError().empty()) << type;
    std::fclose(full);
  }
}

TEST(ImageFormats, AdaptingToAPaletteKeepsEachPixelsNearestColour) {
  CImageCP image = imagetest::Patterned(9, 4, 8, 3);
  std::vector<RgbQuad> palette{{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
  // AdaptToPalette changes the picture in place, so the original colours have to be copied first.
  CImageCP before(image);
  ASSERT_TRUE(duvodi::CImageBMP::AdaptToPalette(image, palette));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) {
      RgbQuad was = before.GetPixelColor(x, y), now = image.GetPixelColor(x, y);
      auto distance = [&](RgbQuad p) {
        return (p.red - was.red) * (p.red - was.red) + (p.green - was.green) * (p.green - was.green) +
               (p.blue - was.blue) * (p.blue - was.blue);
      };
      // Distance is the sum of the squared channel differences. The new colour must be at least as
      // near as each palette entry, so either of two equally near entries is accepted.
      for (const RgbQuad& p : palette) EXPECT_LE(distance(now), distance(p)) << x << "," << y;
    }
  CImageCP small = imagetest::Patterned(3, 3, 1, 1);
  EXPECT_FALSE(duvodi::CImageBMP::AdaptToPalette(small, palette));  // four colours do not fit one bit
  CImageCP colour = imagetest::Patterned(3, 3, 24, 1);
  // A 24-bit picture is refused as well, whatever the size of the palette.
  EXPECT_FALSE(duvodi::CImageBMP::AdaptToPalette(colour, palette));
}
