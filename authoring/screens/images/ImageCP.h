// The raster image of the screens: a packed device-independent bitmap (our
// fixed 40-byte header, the colour table and bottom-up rows in one block),
// read and written by one class per file format. Headless; drawing on a
// device context lives in ImageDraw.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace duvodi {

// Field for field the header the block starts with.
struct BitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// Blue, green, red, reserved: one colour-table entry.
struct RgbQuad {
  std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  bool operator==(const RgbQuad& o) const {
    return blue == o.blue && green == o.green && red == o.red;
  }
};

// Red in the low byte, as the drawing calls take colours.
using ColorRef = std::uint32_t;
constexpr ColorRef MakeRgb(int r, int g, int b) {
  return static_cast<ColorRef>(r & 0xFF) | (static_cast<ColorRef>(g & 0xFF) << 8) |
         (static_cast<ColorRef>(b & 0xFF) << 16);
}

// What any decoder may allocate: a larger picture is refused before memory is touched.
constexpr std::int32_t kMaxImageSide = 32767;
constexpr std::uint64_t kMaxImageBytes = 256ull << 20;

class CImageCP {
 public:
  enum Type : std::int32_t { kNone = -1, kBmp = 0, kGif = 1, kJpeg = 2, kPng = 3, kIco = 4, kTiff = 5 };

  CImageCP();
  explicit CImageCP(std::int32_t type);
  CImageCP(const std::string& path, std::int32_t type);
  CImageCP(std::int32_t width, std::int32_t height, int bitsPerPixel);
  CImageCP(const CImageCP& other);
  // A packed bitmap in memory (the clipboard's form).
  explicit CImageCP(const std::vector<std::uint8_t>& packed);
  CImageCP& operator=(const CImageCP& other);
  virtual ~CImageCP();

  virtual void Clear();
  virtual bool Load(std::FILE* file, std::int32_t type);
  virtual bool Save(std::FILE* file, std::int32_t type);

  // Null when the block cannot be allocated or the size is refused (error text set).
  std::uint8_t* Create(std::int32_t width, std::int32_t height, int bitsPerPixel);
  bool Copy(const CImageCP& source);
  bool CopyTo(CImageCP& target) const { return target.Copy(*this); }
  void Transfer(CImageCP& source);
  void Ghost(const CImageCP& source);
  std::vector<std::uint8_t> CopyToHandle() const;

  bool Load(const std::string& path, std::int32_t type);
  bool Save(const std::string& path, std::int32_t type);
  // Type 0: a BMP file image; type 2: a JPEG file image; anything else: false.
  bool LoadFromMemory(const std::uint8_t* data, std::size_t size, std::int32_t type);
  // One of the program's embedded PNG resources, decoded as GIF, JPEG, PNG or ICO.
  bool LoadResource(std::int32_t resourceId, std::int32_t type);

  bool IsEmpty() const { return m_block == nullptr; }
  std::uint32_t GetSize() const;
  std::uint8_t* GetBits() const { return m_bits; }
  RgbQuad* GetPalette() const;
  const std::uint8_t* GetBlock() const { return m_block; }
  const BitmapInfoHeader& GetHeader() const { return m_header; }

  std::int32_t GetWidth() const { return m_header.biWidth; }
  std::int32_t GetHeight() const { return m_header.biHeight; }
  int GetBpp() const { return m_header.biBitCount; }
  std::uint32_t GetNumColors() const { return m_header.biClrUsed; }
  std::uint32_t GetEffWidth() const { return m_effWidth; }
  std::uint8_t GetColorType() const { return m_colorType; }
  std::int32_t GetType() const { return m_type; }
  std::int32_t GetTransIndex() const { return m_transIndex; }
  void SetTransIndex(std::int32_t index) { m_transIndex = index; }
  const std::string& GetLastError() const { return m_lastError; }
  std::int32_t GetFrame() const { return m_frame; }
  void SetFrame(std::int32_t frame) { m_frame = frame; }
  std::int32_t GetNumFrames() const { return m_numFrames; }
  std::int32_t GetFrameDelay() const { return m_frameDelay; }
  void SetFrameDelay(std::int32_t delay) { m_frameDelay = delay; }
  std::uint8_t GetJpegQuality() const { return m_jpegQuality; }
  void SetJpegQuality(std::uint8_t q) { m_jpegQuality = q > 100 ? 100 : q; }

  bool IsInside(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < m_header.biWidth && y < m_header.biHeight;
  }
  std::uint8_t GetPixelIndex(std::int32_t x, std::int32_t y) const;
  void SetPixelIndex(std::int32_t x, std::int32_t y, std::uint8_t index);
  RgbQuad GetPixelColor(std::int32_t x, std::int32_t y) const;
  void SetPixelColor(std::int32_t x, std::int32_t y, RgbQuad colour);
  void SetPixelColor(std::int32_t x, std::int32_t y, ColorRef colour);
  std::uint8_t GetNearestIndex(RgbQuad colour) const;
  std::int32_t GetColorIndex(ColorRef colour) const;
  bool SetTransparentColor(ColorRef colour);
  bool SetPaletteColor(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  RgbQuad GetPaletteColor(std::uint8_t index) const;
  void SetPalette(const RgbQuad* entries, std::uint32_t count);
  void SetGrayPalette();
  void Fill(std::uint8_t value);
  void Negative();
  void GrayScale();
  bool Flip();
  bool Mirror();
  static void SwapRedBlue(std::uint8_t* bytes, std::size_t length);
  // Palette from separate components (green defaults to red, blue to green), from
  // red-green-blue triples, or moves every entry towards a colour by a percentage.
  void SetPalette(std::uint32_t count, const std::uint8_t* red, const std::uint8_t* green = nullptr,
                  const std::uint8_t* blue = nullptr);
  void SetPaletteRgb(const std::uint8_t* rgb, std::uint32_t count);
  void BlendPalette(ColorRef colour, int percent);
  // Exchanges two colours (pixels of a colour image, entries of a palette image);
  // -1 gives black for the first and white for the second.
  void SwapColors(std::int64_t from, std::int64_t to);
  // Turns the picture by `angle` degrees into a picture of the turned size.
  bool Rotate(double angle);
  // Hue, saturation and lightness on 0 to 240; a grey has saturation 0 and hue 160.
  static RgbQuad RGBtoHSL(RgbQuad colour);  // hue in red, saturation in green, lightness in blue
  static RgbQuad HSLtoRGB(RgbQuad hsl);

  // For the format classes.
  void SetLastError(std::string text);
  BitmapInfoHeader& HeaderRef() { return m_header; }
  void SyncHeaderToBlock();

 protected:
  void Init();
  static std::uint32_t StrideFor(std::int32_t width, int bpp) {
    return static_cast<std::uint32_t>(((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4);
  }

  std::uint8_t* m_block = nullptr;
  std::unique_ptr<std::uint8_t[]> m_owned;
  BitmapInfoHeader m_header;
  std::uint32_t m_effWidth = 0;
  std::uint8_t* m_bits = nullptr;
  const CImageCP* m_owner = nullptr;
  std::int32_t m_type = kNone;
  std::uint8_t m_colorType = 0;
  std::string m_lastError;
  std::int32_t m_transIndex = -1;
  std::uint8_t m_jpegQuality = 75;
  std::int32_t m_frame = 0;
  std::int32_t m_numFrames = 0;
  std::int32_t m_frameDelay = 0;
};

// Walks the rows from the top of the picture (the last stored row) down.
class CImageIterator {
 public:
  explicit CImageIterator(CImageCP& image) : m_image(image) {}
  void Upset();
  bool PrevRow();
  void SetY(std::int32_t y);
  bool ItOK() const { return m_y >= 0 && m_y < m_image.GetHeight(); }
  // Copies at most one row; a negative count means the image width.
  void SetRow(const std::uint8_t* bytes, std::int64_t count);
  void GetRow(std::uint8_t* bytes, std::int64_t count) const;
  std::uint8_t* Row() const;
  std::int32_t Y() const { return m_y; }

 private:
  CImageCP& m_image;
  std::int32_t m_y = 0;
};

// One class per file format; each is only a temporary inside Load and Save.
class CImageBMP : public CImageCP {
 public:
  // Re-expresses a palette image in the given palette: each entry goes to the
  // palette's nearest colour and the pixels follow. False without a picture or
  // palette, or for a palette larger than the image's depth holds.
  static bool AdaptToPalette(CImageCP& image, const std::vector<RgbQuad>& palette);
  bool Decode(std::FILE* file);
  bool DecodeMemory(const std::uint8_t* data, std::size_t size);
  bool Encode(std::FILE* file);
};
class CImageIcon : public CImageCP {
 public:
  bool Decode(std::FILE* file);
  bool Encode(std::FILE* file);
};
class CImagePNG : public CImageCP {
 public:
  bool Decode(std::FILE* file);
  bool Encode(std::FILE* file);
};
class CImageJPEG : public CImageCP {
 public:
  // From the file, or from the memory when the file is null.
  bool Decode(std::FILE* file, const std::uint8_t* data = nullptr, std::size_t size = 0);
  bool Encode(std::FILE* file);
};
class CImageTIFF : public CImageCP {
 public:
  bool Decode(std::FILE* file);
  bool Encode(std::FILE* file);
};
class CImageGIF : public CImageCP {
 public:
  bool Decode(std::FILE* file);
  bool Encode(std::FILE* file);
};

// The file's size from its current position, for checks made before allocating.
std::int64_t RemainingBytes(std::FILE* file);

}  // namespace duvodi

namespace duvodi {

// The format code of a picture file by its extension (.jpg/.jpeg, .gif, .png,
// .bmp; case ignored), -1 for any other.
std::int32_t ImageTypeForPath(const std::string& path);
// Loads a picture file by its extension; true with a picture of non-zero size.
// On failure `out` is left as it was; with showMessage the user is told
// (string 63495) through the prompter.
bool LoadImageFile(const std::string& path, std::unique_ptr<CImageCP>& out, bool showMessage);
// The same from the file's bytes held in memory, the format taken from `path`.
bool LoadImageBytes(const std::string& path, const std::string& bytes, std::unique_ptr<CImageCP>& out);

}  // namespace duvodi
